// Topological journals: items, nested lists, searches, tidy and the journal checker.
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorGeometricObjects/QorBody.h"
#include "Kernbase/QorTrace.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

// Any change of any journal: the search indexes compare it with the one they were made at.
static unsigned long gJournalGeneration = 1;
// Must follow whatever changes what a search could see. One counter serves all journals, so a
// change inside a nested list also outdates the indexes of the lists around it. A missed call
// would leave an index giving old answers or pointing at deleted items.
static void Changed() { ++gJournalGeneration; }

QorTpkJournal::~QorTpkJournal() = default;

void QorTpkJournal::SetActiveMode(int iActive)
{
  int a = iActive ? 1 : 0;
  // Setting the mode an item or list already has leaves the counter alone, so the existing indexes
  // stay usable.
  if (a != _active) {
    _active = a;
    Changed();
  }
}

// ---------------------------------------------------------------------------------------------------
// Items.

static void Hold(QorListPtrQorGeometry& dst, const QorListPtrQorGeometry& src)
{
  // Takes one reference per entry, which Drop or ForgetIn gives back later. Null entries are left
  // out, so the loops over an item's lists can use their pointers unchecked.
  dst.Reserve(src.Size());
  for (QorGeometry* g : src)
    if (g) {
      g->AddRef();
      dst.Append(g);
    }
}

static void Drop(QorListPtrQorGeometry& l)
{
  for (QorGeometry* g : l) g->Release();
  l.RemoveAll();
}

// The item takes over iInfo and deletes it in its destructor, so one info object must not be given
// to two items. The geometry objects are shared by reference count.
QorTpkJournalItem::QorTpkJournalItem(int iType, const QorListPtrQorGeometry& iFirst, const QorListPtrQorGeometry& iSecond,
                                     QorTpkJournalInfo* iInfo)
    : _type(iType), _info(iInfo)
{
  Hold(_first, iFirst);
  // A deletion's second list carries nothing.
  if (iType != QorTpkDeletion) Hold(_second, iSecond);
  Changed();
}

QorTpkJournalItem::~QorTpkJournalItem()
{
  Drop(_first);
  Drop(_second);
  delete _info;
  // Indexes keep plain pointers to items. Moving the counter on here makes the next search rebuild
  // its index before it touches this address.
  Changed();
}

void QorTpkJournalItem::GetConstructionObjects(QorListPtrQorGeometry& oList) const
{
  if (_type == QorTpkCreation) oList.Append(_first);
}

QorGeometry* QorTpkJournalItem::GetConstructedObject() const
{
  // These lists are numbered from 1, so [1] is the first entry. A creation reported without an
  // object has an empty second list and answers null.
  return _type == QorTpkCreation && _second.Size() ? _second[1] : nullptr;
}

void QorTpkJournalItem::GetOldObjects(QorListPtrQorGeometry& oList) const
{
  // The range test relies on the type codes from QorTpkModification to QorTpkMerge being
  // consecutive. The same test is in GetNewObjects and in the search index, so a new type code
  // affects all three.
  if (_type >= QorTpkModification && _type <= QorTpkMerge) oList.Append(_first);
}

void QorTpkJournalItem::GetNewObjects(QorListPtrQorGeometry& oList) const
{
  if (_type >= QorTpkModification && _type <= QorTpkMerge) oList.Append(_second);
}

void QorTpkJournalItem::GetDeletedObjects(QorListPtrQorGeometry& oList) const
{
  if (_type == QorTpkDeletion) oList.Append(_first);
}

QorGeometry* QorTpkJournalItem::GetKeptObject() const
{
  return _type == QorTpkKeep && _first.Size() ? _first[1] : nullptr;
}

void QorTpkJournalItem::SetAssociatedInfo(QorTpkJournalInfo* iInfo)
{
  // Without this test, passing the info already held would delete it and then store the dangling
  // pointer. No call to Changed is needed, as the index holds nothing taken from the info.
  if (iInfo == _info) return;
  delete _info;
  _info = iInfo;
}

// Answers the number of entries removed, not of distinct objects: forgetting a in the list a b a
// gives 2 and leaves b. Kept entries carry their reference over to the new list, so only the
// removed ones are released.
static int ForgetIn(QorListPtrQorGeometry& l, const std::unordered_set<const QorGeometry*>& forget)
{
  int n = 0;
  QorListPtrQorGeometry kept;
  for (QorGeometry* g : l) {
    if (forget.count(g)) {
      g->Release();
      ++n;
    } else {
      kept.Append(g);
    }
  }
  if (n) l = kept;
  return n;
}

int QorTpkJournalItem::ForgetObjects(const QorListPtrQorGeometry& iObjects)
{
  return Forget(std::unordered_set<const QorGeometry*>(iObjects.begin(), iObjects.end()));
}

int QorTpkJournalItem::Forget(const std::unordered_set<const QorGeometry*>& iObjects)
{
  int n = ForgetIn(_first, iObjects) + ForgetIn(_second, iObjects);
  if (n) Changed();
  return n;
}

// The creation itself stays. With its origins gone, a Firsts search that follows creations finds
// no source for the object and answers an empty list, not the object itself.
void QorTpkJournalItem::ForgetConstructionObjects()
{
  if (_type != QorTpkCreation || !_first.Size()) return;
  Drop(_first);
  Changed();
}

QorTpkJournalItem* QorTpkJournalItem::Copy() const
{
  // The constructor takes its own references on the objects, and the info is copied because both
  // items will delete theirs. The active mode is not a constructor argument, so it is set
  // afterwards.
  QorTpkJournalItem* c = new QorTpkJournalItem(_type, _first, _second, _info ? _info->Copy() : nullptr);
  c->SetActiveMode(GetActiveMode());
  return c;
}

static void DumpList(std::ostream& os, const QorListPtrQorGeometry& l)
{
  os << "[";
  bool first = true;
  for (QorGeometry* g : l) {
    os << (first ? "" : " ") << g->IsA() << "#" << g->GetPersistentTag();
    first = false;
  }
  os << "]";
}

void QorTpkJournalItem::Dump(std::ostream& os) const
{
  os << _type << (IsActive() ? " " : " (inactive) ");
  DumpList(os, _first);
  os << " -> ";
  DumpList(os, _second);
  if (_info) os << " info " << _info->GetNumber();
  os << "\n";
}

// ---------------------------------------------------------------------------------------------------
// Search index of a journal: its visible items in order, by object.

class QorTpkJournalListIndex {
public:
  std::vector<const QorTpkJournalItem*> items;
  std::unordered_map<const QorGeometry*, std::vector<int>> byFirst, bySecond;
  std::unordered_set<const QorGeometry*> deleted;

  // Walks nested lists depth first, so the positions in items follow the reading order of the
  // whole journal. An inactive list is skipped before it is entered, which hides its content
  // whatever the mode of the items inside.
  void Add(const QorTpkJournalList* l)
  {
    for (QorTpkJournal* e : l->_elements) {
      if (!e->IsActive()) continue;
      if (QorTpkJournalList* sub = e->CastToReportList()) {
        Add(sub);
        continue;
      }
      const QorTpkJournalItem* it = e->CastToReportItem();
      if (!it) continue;
      int t = it->GetType();
      if (t == QorTpkDeletion) {
        // Deleted objects go into a set without a position, so a deletion counts for the whole
        // journal, wherever it stands among the other items.
        for (QorGeometry* g : it->GetFirstObjs()) deleted.insert(g);
        continue;
      }
      if (t != QorTpkCreation && (t < QorTpkModification || t > QorTpkMerge) && t != QorTpkKeep) continue;
      int idx = static_cast<int>(items.size());
      items.push_back(it);
      for (QorGeometry* g : it->GetFirstObjs()) {
        auto& v = byFirst[g];
        // An object listed twice in one item would otherwise record that item twice. Comparing
        // with the last position is enough, because positions only grow.
        if (v.empty() || v.back() != idx) v.push_back(idx);
      }
      for (QorGeometry* g : it->GetLastObjs()) {
        auto& v = bySecond[g];
        if (v.empty() || v.back() != idx) v.push_back(idx);
      }
    }
  }
};

namespace
{
// State of one search. With request 0 it follows modifications and keepings; from 1 on it follows
// creations too; with 2 it also ignores objects whose dimension differs from that of the starting
// object. The memo depends on the request and the dimension, so a Search must not be reused for
// others.
struct Search {
  const QorTpkJournalListIndex& ix;
  int request;
  int dim;
  std::unordered_map<const QorGeometry*, std::vector<QorGeometry*>> memo;
  std::unordered_set<const QorGeometry*> active;

  bool Allowed(const QorGeometry* g) const { return request != 2 || g->GetDimension() == dim; }

  static void Merge(std::vector<QorGeometry*>& dst, std::unordered_set<const QorGeometry*>& seen,
                    const std::vector<QorGeometry*>& src)
  {
    for (QorGeometry* g : src)
      if (seen.insert(g).second) dst.push_back(g);
  }

  // Follows the journal forward from x to the objects nothing replaces further. If A is modified
  // into B and C, and C into D, then B answers itself, C answers D, and Lasts(A) gives B, D. The
  // memo spares a second walk when several paths meet in one object.
  const std::vector<QorGeometry*>& Lasts(QorGeometry* x)
  {
    auto m = memo.find(x);
    if (m != memo.end()) return m->second;
    static const std::vector<QorGeometry*> none;
    if (!active.insert(x).second) return none; // a cycle: nothing more along it
    std::vector<QorGeometry*> out;
    std::unordered_set<const QorGeometry*> seen;
    std::vector<QorGeometry*> mods, made;
    auto f = ix.byFirst.find(x);
    if (f != ix.byFirst.end())
      for (int i : f->second) {
        const QorTpkJournalItem* it = ix.items[i];
        int t = it->GetType();
        // A keeping counts as a replacement of x by itself, so x stays in the answer even when
        // another item also turns it into something else.
        if (t == QorTpkKeep) mods.push_back(x);
        else if (t == QorTpkCreation) {
          if (request >= 1)
            for (QorGeometry* g : it->GetLastObjs())
              if (Allowed(g)) made.push_back(g);
        } else {
          for (QorGeometry* g : it->GetLastObjs())
            if (Allowed(g)) mods.push_back(g);
        }
      }
    // A deletion overrides modifications and keepings of x, but what was created from x is still
    // followed below. A deleted object with no followed creation gives an empty answer, which the
    // checker relies on.
    if (!ix.deleted.count(x)) {
      if (mods.empty()) {
        seen.insert(x);
        out.push_back(x);
      } else {
        for (QorGeometry* g : mods) {
          // x is still marked active here, so calling Lasts(x) would take the cycle exit and lose
          // it. It is added directly instead.
          if (g == x) {
            if (seen.insert(x).second) out.push_back(x);
          } else {
            std::vector<QorGeometry*> sub = Lasts(g);
            Merge(out, seen, sub);
          }
        }
      }
    }
    for (QorGeometry* g : made) {
      std::vector<QorGeometry*> sub = Lasts(g);
      Merge(out, seen, sub);
    }
    active.erase(x);
    return memo[x] = std::move(out);
  }

  // The mirror of Lasts, walking from new objects back to old ones through bySecond. Deletions
  // play no part in this direction.
  const std::vector<QorGeometry*>& Firsts(QorGeometry* x)
  {
    auto m = memo.find(x);
    if (m != memo.end()) return m->second;
    static const std::vector<QorGeometry*> none;
    if (!active.insert(x).second) return none;
    std::vector<QorGeometry*> out;
    std::unordered_set<const QorGeometry*> seen;
    std::vector<QorGeometry*> olds, origins;
    bool created = false;
    auto b = ix.bySecond.find(x);
    if (b != ix.bySecond.end())
      for (int i : b->second) {
        const QorTpkJournalItem* it = ix.items[i];
        int t = it->GetType();
        if (t == QorTpkKeep) olds.push_back(x);
        else if (t == QorTpkCreation) {
          if (request >= 1) {
            // Noted even when the creation has no origins: the object is then known to be made
            // from nothing, and the answer is empty. With request 0 creations are passed over, and
            // a created object answers itself.
            created = true;
            for (QorGeometry* g : it->GetFirstObjs())
              if (Allowed(g)) origins.push_back(g);
          }
        } else {
          for (QorGeometry* g : it->GetFirstObjs())
            if (Allowed(g)) olds.push_back(g);
        }
      }
    if (olds.empty() && !created) {
      out.push_back(x);
    } else {
      for (QorGeometry* g : olds) {
        if (g == x) {
          if (seen.insert(x).second) out.push_back(x);
        } else {
          std::vector<QorGeometry*> sub = Firsts(g);
          Merge(out, seen, sub);
        }
      }
      for (QorGeometry* g : origins) {
        std::vector<QorGeometry*> sub = Firsts(g);
        Merge(out, seen, sub);
      }
    }
    active.erase(x);
    return memo[x] = std::move(out);
  }
};
} // namespace

// ---------------------------------------------------------------------------------------------------
// Lists.

QorTpkJournalList::QorTpkJournalList() = default;

QorTpkJournalList::~QorTpkJournalList()
{
  // The list owns its elements, nested lists included, so deleting the outer list frees the whole
  // tree.
  for (QorTpkJournal* e : _elements) delete e;
  delete _index;
  Changed();
}

QorTpkJournalItem* QorTpkJournalList::Report(int iType, const QorListPtrQorGeometry& iFirst,
                                             const QorListPtrQorGeometry& iSecond, QorTpkJournalInfo* iInfo)
{
  QorTpkJournalItem* it = new QorTpkJournalItem(iType, iFirst, iSecond, iInfo);
  // The item's constructor has already moved the generation on, and no search runs between that
  // and this line, so no further call to Changed is needed.
  _elements.push_back(it);
  return it;
}

QorTpkJournalItem* QorTpkJournalList::Report(int iType, QorGeometry* iFirst, QorGeometry* iSecond, QorTpkJournalInfo* iInfo)
{
  QorListPtrQorGeometry a, b;
  // A null object becomes an empty list, not a list with a null entry.
  if (iFirst) a.Append(iFirst);
  if (iSecond) b.Append(iSecond);
  return Report(iType, a, b, iInfo);
}

QorTpkJournalItem* QorTpkJournalList::ReportCreation(const QorListPtrQorGeometry& iOrigins, QorGeometry* iObject,
                                                     QorTpkJournalInfo* iInfo)
{
  QorListPtrQorGeometry b;
  if (iObject) b.Append(iObject);
  return Report(QorTpkCreation, iOrigins, b, iInfo);
}

// Makes one item per object, all with the same origins. Since an item deletes its info, three
// objects get three copies, and the original is deleted here, also when iObjects is empty. Answers
// the last item made, or null if there was none.
QorTpkJournalItem* QorTpkJournalList::ReportCreation(const QorListPtrQorGeometry& iOrigins,
                                                     const QorListPtrQorGeometry& iObjects, QorTpkJournalInfo* iInfo)
{
  QorTpkJournalItem* last = nullptr;
  for (QorGeometry* g : iObjects) last = ReportCreation(iOrigins, g, iInfo ? iInfo->Copy() : nullptr);
  delete iInfo;
  return last;
}

void QorTpkJournalList::ReportKeeping(QorGeometry* iObject)
{
  // The object goes into both lists, so forward and backward searches both find the keeping.
  if (iObject) Report(QorTpkKeep, iObject, iObject);
}

void QorTpkJournalList::ReportKeeping(const QorListPtrQorGeometry& iObjects)
{
  for (QorGeometry* g : iObjects) ReportKeeping(g);
}

QorTpkJournalItem* QorTpkJournalList::ReportDeletion(const QorListPtrQorGeometry& iObjects)
{
  return Report(QorTpkDeletion, iObjects, QorListPtrQorGeometry());
}

int QorTpkJournalList::GetNumberOfElements() const { return static_cast<int>(_elements.size()); }

QorTpkJournal* QorTpkJournalList::GetElement(int iPosition) const
{
  if (iPosition < 1 || iPosition > static_cast<int>(_elements.size())) return nullptr;
  return _elements[iPosition - 1];
}

// Walks the direct elements with a cursor kept in the list. With two elements, four calls give the
// first, the second, null, then the first again. A loop left before the null resumes where it
// stopped.
QorTpkJournal* QorTpkJournalList::Next()
{
  if (_cursor >= static_cast<int>(_elements.size())) {
    _cursor = 0;
    return nullptr;
  }
  return _elements[_cursor++];
}

// Counts items through all nested lists, inactive ones included, whereas GetNumberOfElements
// counts a nested list as one.
int QorTpkJournalList::GetNumberOfItems() const
{
  int n = 0;
  for (QorTpkJournal* e : _elements) {
    if (QorTpkJournalList* l = e->CastToReportList()) n += l->GetNumberOfItems();
    else ++n;
  }
  return n;
}

void QorTpkJournalList::InsertJournal(QorTpkJournalList* iJournal)
{
  if (!iJournal || iJournal == this) return;
  // From here on this list owns the inserted journal and will delete it, so the caller must not
  // delete it or insert it elsewhere.
  _elements.push_back(iJournal);
  Changed();
}

// Moves the items of the whole tree into oItems, whose holder then owns them. Nested lists
// disappear, so an inactive one passes its mode down to its items; otherwise they would become
// visible to searches.
void QorTpkJournalList::Detach(std::vector<QorTpkJournal*>& oItems, bool iInactive)
{
  for (QorTpkJournal* e : _elements) {
    if (QorTpkJournalList* sub = e->CastToReportList()) {
      sub->Detach(oItems, iInactive || !sub->IsActive());
      // The recursive call has emptied sub, so its destructor deletes no item that was just moved
      // out.
      delete sub;
    } else {
      if (iInactive) e->SetActiveMode(0);
      oItems.push_back(e);
    }
  }
  _elements.clear();
}

// Flattens the list in place and deletes items that are empty, such as those emptied by
// ForgetObjects. The list's own mode is not pushed onto its items, since the list itself remains.
// Pointers to former nested lists are invalid afterwards.
void QorTpkJournalList::Tass()
{
  std::vector<QorTpkJournal*> flat;
  Detach(flat, false);
  std::vector<QorTpkJournal*> kept;
  kept.reserve(flat.size());
  for (QorTpkJournal* e : flat) {
    QorTpkJournalItem* it = e->CastToReportItem();
    if (it && it->IsEmpty()) delete it;
    else kept.push_back(e);
  }
  _elements.swap(kept);
  _cursor = 0;
  Changed();
}

int QorTpkJournalList::ForgetObjects(const QorListPtrQorGeometry& iObjects)
{
  // One set for every item: a journal of thousands of items forgets thousands of objects in linear time.
  return Forget(std::unordered_set<const QorGeometry*>(iObjects.begin(), iObjects.end()));
}

int QorTpkJournalList::Forget(const std::unordered_set<const QorGeometry*>& iObjects)
{
  int n = 0;
  for (QorTpkJournal* e : _elements) {
    if (QorTpkJournalList* l = e->CastToReportList()) n += l->Forget(iObjects);
    else if (QorTpkJournalItem* it = e->CastToReportItem()) n += it->Forget(iObjects);
  }
  return n;
}

// Appends copies of the items to the target, flattened: nested lists become plain items that keep
// the effect of an inactive list. Copying a list into itself is refused, because appending would
// disturb the loop over the same vector.
void QorTpkJournalList::Duplicate(QorTpkJournalList* iTarget) const
{
  if (!iTarget || iTarget == this) return;
  for (QorTpkJournal* e : _elements) {
    if (QorTpkJournalList* l = e->CastToReportList()) {
      QorTpkJournalList tmp;
      l->Duplicate(&tmp);
      bool inactive = !l->IsActive();
      for (QorTpkJournal* c : tmp._elements) {
        if (inactive) c->SetActiveMode(0);
        iTarget->_elements.push_back(c);
      }
      // The copies now belong to the target. Without this, the destructor of tmp would delete
      // them.
      tmp._elements.clear();
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      iTarget->_elements.push_back(it->Copy());
    }
  }
  Changed();
}

// Counts direct elements, a nested list being one. With five elements, KeepFirst(3) deletes the
// fourth and fifth. A negative count, or one not below the size, changes nothing.
void QorTpkJournalList::KeepFirst(int iCount)
{
  if (iCount < 0 || static_cast<std::size_t>(iCount) >= _elements.size()) return;
  for (std::size_t i = static_cast<std::size_t>(iCount); i < _elements.size(); ++i) delete _elements[i];
  _elements.resize(static_cast<std::size_t>(iCount));
  _cursor = 0;
  Changed();
}

void QorTpkJournalList::Clear()
{
  for (QorTpkJournal* e : _elements) delete e;
  _elements.clear();
  _cursor = 0;
  Changed();
}

static const QorTpkJournalListIndex& IndexOf(const QorTpkJournalList* l, QorTpkJournalListIndex*& ix, unsigned long& gen)
{
  // The index is made at the first search and remade when the counter has moved, so a run of
  // searches with no change between them shares one index. The returned reference lasts until the
  // next rebuild or the end of the list.
  if (!ix || gen != gJournalGeneration) {
    delete ix;
    ix = new QorTpkJournalListIndex;
    ix->Add(l);
    gen = gJournalGeneration;
  }
  return *ix;
}

// Appends to oList without emptying it and answers the number added. The objects get no extra
// reference here.
int QorTpkJournalList::FindLasts(QorGeometry* iObject, QorListPtrQorGeometry& oList, int iRequest) const
{
  if (!iObject) return 0;
  const QorTpkJournalListIndex& ix = IndexOf(this, _index, _indexGeneration);
  Search s{ix, iRequest, iObject->GetDimension(), {}, {}};
  std::vector<QorGeometry*> r = s.Lasts(iObject);
  for (QorGeometry* g : r) oList.Append(g);
  return static_cast<int>(r.size());
}

int QorTpkJournalList::FindFirsts(QorGeometry* iObject, QorListPtrQorGeometry& oList, int iRequest) const
{
  if (!iObject) return 0;
  const QorTpkJournalListIndex& ix = IndexOf(this, _index, _indexGeneration);
  Search s{ix, iRequest, iObject->GetDimension(), {}, {}};
  std::vector<QorGeometry*> r = s.Firsts(iObject);
  for (QorGeometry* g : r) oList.Append(g);
  return static_cast<int>(r.size());
}

static void DumpList(std::ostream& os, const QorTpkJournalList* l, int depth)
{
  for (int i = 1; i <= l->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = l->GetElement(i);
    os << std::string(2 * depth, ' ');
    if (QorTpkJournalList* sub = e->CastToReportList()) {
      os << "journal" << (sub->IsActive() ? "" : " (inactive)") << "\n";
      DumpList(os, sub, depth + 1);
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      it->Dump(os);
    }
  }
}

void QorTpkJournalList::Dump(std::ostream& os) const { DumpList(os, this, 0); }
void QorTpkJournalList::Dump() const { Dump(std::cout); }

// ---------------------------------------------------------------------------------------------------
// Checker.

QorTopCheckJournal::QorTopCheckJournal(QorTpkJournalList* iJournal, QorBody* iResult) : _journal(iJournal), _result(iResult) {}
QorTopCheckJournal::~QorTopCheckJournal() = default;

void QorTopCheckJournal::AddInputBody(QorBody* iBody, int iType)
{
  if (iBody) _inputs.emplace_back(iBody, iType);
}

// Makes two tests and answers the number of faces that fail: result faces must come from an input
// or a creation, and faces of type 1 inputs must survive or be deleted. Without a journal or a
// result it answers 0 with nothing tested.
int QorTopCheckJournal::Check()
{
  static QorTrace trace("TopCheckJournal");
  if (!_journal || !_result) return 0;
  int problems = 0;
  std::unordered_set<const QorGeometry*> reachable, constructed;
  for (auto& in : _inputs) {
    QorListPtrQorCell faces;
    in.first->GetAllCells(faces, 2);
    for (QorCell* f : faces) {
      // The input face counts as a source itself, so a result that reuses it unchanged passes even
      // if the journal says nothing of it.
      reachable.insert(f);
      QorListPtrQorGeometry lasts;
      _journal->FindLasts(f, lasts, 1);
      for (QorGeometry* g : lasts) reachable.insert(g);
    }
  }
  QorTpkJournalList flat;
  // The flattened copy lets one plain loop reach creations in nested lists. It owns its items and
  // frees them on return, leaving the journal as it was.
  _journal->Duplicate(&flat);
  for (int i = 1; i <= flat.GetNumberOfElements(); ++i)
    if (QorTpkJournalItem* it = flat.GetElement(i)->CastToReportItem())
      if (it->GetType() == QorTpkCreation)
        for (QorGeometry* g : it->GetLastObjs()) constructed.insert(g);
  QorListPtrQorCell resultFaces;
  _result->GetAllCells(resultFaces, 2);
  std::unordered_set<const QorGeometry*> inResult(resultFaces.begin(), resultFaces.end());
  for (QorCell* f : resultFaces)
    if (!reachable.count(f) && !constructed.count(f)) {
      ++problems;
      std::ostringstream os;
      os << "result face #" << f->GetPersistentTag() << " comes from nothing the journal tells";
      trace.TraPrint(1, os.str());
    }
  for (auto& in : _inputs) {
    // Inputs of other types serve as sources in the first test but need leave no image in the
    // result.
    if (in.second != 1) continue;
    QorListPtrQorCell faces;
    in.first->GetAllCells(faces, 2);
    for (QorCell* f : faces) {
      QorListPtrQorGeometry lasts;
      // Request 0 leaves creations out, so a face merely used to create something does not count
      // as having an image. A face the journal does not mention answers itself, and so passes only
      // if the result holds it.
      _journal->FindLasts(f, lasts, 0);
      bool ok = lasts.Size() == 0; // deleted
      for (QorGeometry* g : lasts)
        if (inResult.count(g)) ok = true;
      if (!ok) {
        ++problems;
        std::ostringstream os;
        os << "input face #" << f->GetPersistentTag() << " has no image in the result and is not deleted";
        trace.TraPrint(1, os.str());
      }
    }
  }
  return problems;
}
