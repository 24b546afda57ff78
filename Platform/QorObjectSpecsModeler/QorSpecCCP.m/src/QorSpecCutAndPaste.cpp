// Copy, cut, paste and deletion of specification objects.
#include "QorSpecStorage.h"

#include "QorObjectSpecsModeler/QorCutAndPaste.h"

#include <algorithm>
#include <map>
#include <unordered_set>

using namespace QorSpm;

// ---------------------------------------------------------------------------------------------
QorFormat* QorFormat::Get(const char* iName)
{
  // One format object exists per name and is kept for the life of the process, so callers may hold
  // the pointer without owning it, and equal names give equal pointers.
  static auto* formats = new std::map<std::string, QorFormat*>;
  // A null name is looked up as the empty string.
  std::string n = iName ? iName : "";
  auto it = formats->find(n);
  if (it != formats->end()) return it->second;
  auto* f = new QorFormat(n.c_str());
  (*formats)[n] = f;
  return f;
}

// The name has to match the one that Extract tests, or links would be kept instead of broken.
QorFormat* QorFormat::BreakLink() { return Get("QorSpecBreakLink"); }

QorBaseUnknown_Associations::QorBaseUnknown_Associations() = default;

// Add took one reference on each side of a pair; both are given back here.
QorBaseUnknown_Associations::~QorBaseUnknown_Associations()
{
  for (auto& p : _pairs) {
    if (p.first) p.first->Release();
    if (p.second) p.second->Release();
  }
}

// Pairs are stored by implementation object, so a later lookup works from any interface of the
// same object. A null pasted object is ignored, while a null source is kept as "no source known".
void QorBaseUnknown_Associations::Add(QorBaseUnknown* iPasted, QorBaseUnknown* iSource)
{
  QorBaseUnknown* a = iPasted ? iPasted->GetImpl() : nullptr;
  QorBaseUnknown* b = iSource ? iSource->GetImpl() : nullptr;
  if (!a) return;
  a->AddRef();
  if (b) b->AddRef();
  _pairs.emplace_back(a, b);
}

// The result is borrowed: no reference is added for the caller. Null can mean either an object
// that was not pasted or a pasted one without a known source.
QorBaseUnknown* QorBaseUnknown_Associations::WasAssociatedTo(QorBaseUnknown* iPasted) const
{
  QorBaseUnknown* a = iPasted ? iPasted->GetImpl() : nullptr;
  for (auto& p : _pairs)
    if (p.first == a) return p.second;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// A detached copy of a boundary: the objects written in the document format, the objects outside
// the boundary that the copy keeps pointing at, and the source objects.
class QorSpecExtract : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorSpecExtract)
public:
  std::string body;
  // WriteBody receives this list when the extract is made and ReadBody receives it again at paste
  // time, so its order must not change in between. The references keep the objects alive
  // meanwhile.
  std::vector<Ref<Obj>> externals;
  std::map<std::pair<uint32_t, uint32_t>, Ref<Obj>> sources;  // (container index, tag) -> source object
  // This is a plain pointer that does not keep the document alive. ForgetDocumentInClipboard
  // clears it for the extract on the clipboard.
  QorDocData* document = nullptr;
  bool breakLinks = false;
  Ref<Obj> first;  // the first object of the boundary (its copy/paste extension pastes)
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSpecExtract, QorBaseUnknown, QorKindClass, "QorNull", "QorObjectSpecsModeler")

namespace {
// Entries that are not specification objects are dropped silently, so the result can be shorter
// than the list. The pointers are borrowed from the list.
std::vector<Obj*> Objects(const QorListValQorBaseUnknown_var& list)
{
  std::vector<Obj*> r;
  for (auto& h : list)
    if (Obj* o = AsObj(h.Ptr())) r.push_back(o);
  return r;
}

// A null list counts as empty. The search is linear and compares objects, not interface pointers.
bool Contains(const QorListValQorBaseUnknown_var* list, Obj* o)
{
  if (!list) return false;
  for (auto& h : *list)
    if (AsObj(h.Ptr()) == o) return true;
  return false;
}

void AppendOnce(QorListValQorBaseUnknown_var& list, Obj* o)
{
  if (!Contains(&list, o)) list.Append(QorBaseUnknown_var(o));
}

// A destination can be a container, an object (its container is used) or a document (its first
// container is used), tried in that order. Null means that nothing suitable was found, and DoPaste
// then refuses.
QorSpecContainer* DestinationOf(QorBaseUnknown* d)
{
  QorSpecContainer* c = AsContainer(d);
  if (!c)
    if (Obj* o = AsObj(d)) c = o->Data()->container;
  if (!c)
    if (QorDocument* doc = AsDocument(d))
      if (!doc->Data()->containers.empty()) c = doc->Data()->containers.front();
  // Nothing is pasted into a catalogue or a root container: a catalogue gives way to its owner,
  // then a root to the first container of the document. The order matters, as the owner may itself
  // be a root.
  if (c && c->IsCatalog()) c = c->Owner();
  if (c && c->IsRoot() && c->Doc() && !c->Doc()->containers.empty()) c = c->Doc()->containers.front();
  return c;
}

// The returned interface carries a reference, so the callers wrap it with QorAdopt instead of
// adding another.
QorICutAndPastable* CCPOf(QorBaseUnknown* p)
{
  if (!p) return nullptr;
  void* ccp = nullptr;
  if (FAILED(p->QueryInterface(IID_QorICutAndPastable, &ccp))) return nullptr;
  return static_cast<QorICutAndPastable*>(ccp);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(ObjectCCP_SPEC, QorExtensionAdapter, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorICutAndPastable, ObjectCCP_SPEC)

ObjectCCP_SPEC::ObjectCCP_SPEC() = default;
ObjectCCP_SPEC::~ObjectCCP_SPEC() = default;

QorListPtrQorFormat ObjectCCP_SPEC::ListExtractFormats()
{
  QorListPtrQorFormat r;
  r.Append(QorFormat::BreakLink());
  return r;
}

// Pasting offers the same formats as extraction, while linking and removal offer none.
QorListPtrQorFormat ObjectCCP_SPEC::ListPasteFormats() { return ListExtractFormats(); }
QorListPtrQorFormat ObjectCCP_SPEC::ListLinkFormats() { return QorListPtrQorFormat(); }
QorListPtrQorFormat ObjectCCP_SPEC::ListRemoveFormats() { return QorListPtrQorFormat(); }

// The return value 0 means "not refused"; QorSpecCopy gives up the whole copy on any other value.
// An unattached object adds nothing but does not refuse either.
int ObjectCCP_SPEC::BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects,
                                    const QorListValQorBaseUnknown_var* iAlreadyInBoundary, const QorFormat*)
{
  Obj* o = AsObj(GetImpl());
  if (!o || !o->Data()->attached) return 0;
  std::vector<Obj*> closure;
  std::vector<Obj*> start{o};
  // What is aggregated under the object goes with it (instances of it do not).
  std::vector<Obj*> stack{o};
  std::unordered_set<Obj*> seen;
  while (!stack.empty()) {
    Obj* x = stack.back();
    stack.pop_back();
    // An object reached twice is taken only once, which also ends the walk if the children form a
    // cycle.
    if (!seen.insert(x).second) continue;
    closure.push_back(x);
    std::vector<Obj*> kids;
    ChildrenOf(x, kids);
    // Children are pushed in reverse so that they are popped in their own order: for children A
    // and B, B is pushed first, and A with everything below it is visited before B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  // Objects already in the boundary are left out, except the object itself, which is offered
  // again; AppendOnce then prevents a duplicate.
  for (Obj* x : closure)
    if (!Contains(iAlreadyInBoundary, x) || x == o) AppendOnce(ioObjects, x);
  return 0;
}

QorBaseUnknown* ObjectCCP_SPEC::Extract(QorListValQorBaseUnknown_var& ioBoundary, const QorFormat* iFormat)
{
  std::vector<Obj*> objs = Objects(ioBoundary);
  if (objs.empty()) return nullptr;
  // The first object decides the source document. Objects of other documents are left out further
  // down.
  QorDocData* doc = DocOf(objs.front());
  if (!doc) return nullptr;
  std::vector<Obj*> list;
  std::unordered_set<Obj*> in;
  // Startups made in the document's containers that the copied objects derive from go first.
  std::vector<Obj*> startups;
  auto addStartup = [&](Obj* s) {
    std::vector<Obj*> chain;
    // The climb from a startup to its parents stops at a catalogue, at another document or at a
    // startup already taken.
    for (; s; s = s->Data()->def->parent.Get()) {
      QorSpecContainer* c = s->Data()->container;
      if (!c || c->IsCatalog() || DocOf(s) != doc || in.count(s)) break;
      chain.push_back(s);
    }
    // The chain was collected from the derived startup upwards and is added in reverse, so each
    // parent is written before what derives from it. If s derives from p and p from q, the order
    // is q, p, s.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      if (in.insert(*it).second) startups.push_back(*it);
  };
  std::vector<Obj*> closure;
  // This is the same closure that BoundaryRemove computes, so a cut copies along with the given
  // objects what their deletion takes away.
  BoundaryRemoveClosure(objs, closure);
  for (Obj* o : closure) {
    if (DocOf(o) != doc || !o->Data()->attached) continue;
    // A startup brings itself and its parents; any other object brings the startup it was made
    // from, if it has one.
    if (IsStartUp(o)) addStartup(o);
    else addStartup(o->Data()->startup.Get());
  }
  // Startups are listed ahead of the objects, and the second loop skips startups because they were
  // dealt with above.
  for (Obj* s : startups) list.push_back(s);
  for (Obj* o : closure)
    if (DocOf(o) == doc && o->Data()->attached && !IsStartUp(o) && in.insert(o).second) list.push_back(o);

  auto* ex = new QorSpecExtract;
  ex->document = doc;
  ex->breakLinks = iFormat && iFormat->IsNamed("QorSpecBreakLink");
  ex->first = objs.front();
  SaveScope scope;
  scope.doc = doc;
  // Without the break-link format, links to objects outside the copy are kept, through the
  // externals list.
  scope.policy = ex->breakLinks ? SaveScope::Break : SaveScope::Keep;
  scope.objects = list;
  scope.externals = &ex->externals;
  scope.roots = false;
  uint32_t records = 0;
  ex->body = WriteBody(scope, records);
  // The key is the container's index and the object's tag, the same pair that reading the body
  // reports for each created object. DoPaste uses it to find the source again. A negative index is
  // stored as 0, since the conversion to unsigned would make it a huge number.
  for (Obj* o : list)
    ex->sources[{uint32_t(std::max(0, o->Data()->container->IndexInDocument())), o->Data()->tag}] = o;
  return ex;
}

namespace {
// Pastes; the new objects (features and early objects) and, per object, its source.
bool DoPaste(QorSpecExtract* ex, QorBaseUnknown* iDestination, std::vector<Obj*>& pasted, std::vector<Obj*>& sources)
{
  QorSpecContainer* dest = DestinationOf(iDestination);
  // The callers pass the result of a dynamic_cast, so an extract of a foreign type arrives here as
  // null and is refused.
  if (!ex || !dest) return false;
  LoadTarget t;
  t.mode = LoadTarget::Paste;
  t.destination = dest;
  t.externals = &ex->externals;
  t.path = QorUnicodeString("(extract)");
  try {
    // Each paste reads the stored body again, so one extract can be pasted several times.
    ReadBody(reinterpret_cast<const uint8_t*>(ex->body.data()), ex->body.size(), t);
  } catch (QorError* e) {
    // A reading error is traced and consumed here; callers see only false, with both output
    // vectors still empty.
    Trace(1, "paste refused: " + e->GetNLSMessage().ToUtf8());
    e->Flush();
    return false;
  }
  for (size_t i = 0; i < t.created.size(); ++i) {
    Obj* o = t.created[i];
    // Startups created along the way support the pasted objects but are not reported as pasted.
    if (IsStartUp(o)) continue;
    pasted.push_back(o);
    auto it = ex->sources.find(t.sources[i]);
    // A missing source is stored as null instead of being skipped, because the two vectors are
    // matched by index.
    sources.push_back(it == ex->sources.end() ? nullptr : it->second.Get());
  }
  return true;
}
}  // namespace

// Null means that the paste failed. Otherwise the caller owns the new list, which can be empty.
QorListValQorBaseUnknown_var* ObjectCCP_SPEC::Paste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination,
                                                     const QorFormat*, QorBaseUnknown*)
{
  auto* ex = dynamic_cast<QorSpecExtract*>(iExtract);
  std::vector<Obj*> pasted, sources;
  if (!DoPaste(ex, iDestination, pasted, sources)) return nullptr;
  auto* r = new QorListValQorBaseUnknown_var;
  for (Obj* o : pasted) r->Append(QorBaseUnknown_var(o));
  return r;
}

// Here 1 means success and 0 failure, unlike the boundary methods, where 0 means no objection. New
// objects are added after whatever the list already holds.
int ObjectCCP_SPEC::Create(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat*,
                           QorListValQorBaseUnknown_var& oCreated)
{
  auto* ex = dynamic_cast<QorSpecExtract*>(iExtract);
  std::vector<Obj*> pasted, sources;
  if (!DoPaste(ex, iDestination, pasted, sources)) return 0;
  for (Obj* o : pasted) oCreated.Append(QorBaseUnknown_var(o));
  return 1;
}

int ObjectCCP_SPEC::Update(QorBaseUnknown_Associations&, const QorFormat*, QorListValQorBaseUnknown_var&) { return 1; }

int ObjectCCP_SPEC::Link(QorBaseUnknown*, QorBaseUnknown*, const QorFormat*) { return 0; }

// With no list given, the object of this extension is the starting point; with an empty list there
// is none, and the boundary stays unchanged. Objects that are not attached are left out, as they
// have no place to be removed from.
int ObjectCCP_SPEC::BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary,
                                   const QorListValQorBaseUnknown_var* iObjects, const QorFormat*)
{
  std::vector<Obj*> objs;
  if (iObjects) objs = Objects(*iObjects);
  else if (Obj* o = AsObj(GetImpl())) objs.push_back(o);
  std::vector<Obj*> closure;
  BoundaryRemoveClosure(objs, closure);
  for (Obj* o : closure)
    if (o->Data()->attached) AppendOnce(ioBoundary, o);
  return 0;
}

// The objects are removed in a single call, after the list has been turned into plain object
// pointers.
int ObjectCCP_SPEC::Remove(QorListValQorBaseUnknown_var& iObjects, const QorFormat*)
{
  std::vector<Obj*> objs = Objects(iObjects);
  if (!objs.empty()) RemoveObjects(objs);
  return 0;
}

// ---------------------------------------------------------------------------------------------
QOR_IMPLEMENT_CLASS(ObjectCCP_ASM, ObjectCCP_SPEC, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
ObjectCCP_ASM::ObjectCCP_ASM() = default;
ObjectCCP_ASM::~ObjectCCP_ASM() = default;

int ObjectCCP_ASM::BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects,
                                   const QorListValQorBaseUnknown_var* iAlreadyInBoundary, const QorFormat* iFormat)
{
  // The base method runs first, and its result is returned unchanged, so a refusal there still
  // reaches QorSpecCopy.
  int r = ObjectCCP_SPEC::BoundaryExtract(ioObjects, iAlreadyInBoundary, iFormat);
  // A product goes with the objects its reference holds for it.
  Obj* o = AsObj(GetImpl());
  if (o && o->Data()->reference && !IsStartUp(o->Data()->reference.Get())) AppendOnce(ioObjects, o);
  return r;
}

QorListValQorBaseUnknown_var* ObjectCCP_ASM::Paste(QorBaseUnknown* e, QorBaseUnknown* d, const QorFormat* f,
                                                    QorBaseUnknown* p)
{
  return ObjectCCP_SPEC::Paste(e, d, f, p);
}

int ObjectCCP_ASM::Create(QorBaseUnknown* e, QorBaseUnknown* d, const QorFormat* f, QorListValQorBaseUnknown_var& o)
{
  return ObjectCCP_SPEC::Create(e, d, f, o);
}

int ObjectCCP_ASM::Update(QorBaseUnknown_Associations& a, const QorFormat* f, QorListValQorBaseUnknown_var& p)
{
  return ObjectCCP_SPEC::Update(a, f, p);
}

QOR_IMPLEMENT_CLASS(ObjectCCP_EARLYSPEC, ObjectCCP_SPEC, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorICutAndPastable, ObjectCCP_EARLYSPEC)
ObjectCCP_EARLYSPEC::ObjectCCP_EARLYSPEC() = default;
ObjectCCP_EARLYSPEC::~ObjectCCP_EARLYSPEC() = default;

int ObjectCCP_EARLYSPEC::Create(QorBaseUnknown* e, QorBaseUnknown* d, const QorFormat* f,
                                QorListValQorBaseUnknown_var& o)
{
  return ObjectCCP_SPEC::Create(e, d, f, o);
}

int ObjectCCP_EARLYSPEC::Update(QorBaseUnknown_Associations& a, const QorFormat* f, QorListValQorBaseUnknown_var& p)
{
  return ObjectCCP_SPEC::Update(a, f, p);
}

int ObjectCCP_EARLYSPEC::BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary,
                                        const QorListValQorBaseUnknown_var* iObjects, const QorFormat* iFormat)
{
  return ObjectCCP_SPEC::BoundaryRemove(ioBoundary, iObjects, iFormat);
}

// ---------------------------------------------------------------------------------------------
// Drivers.
QorBaseUnknown_var QorSpecCopy(const QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat)
{
  QorListValQorBaseUnknown_var boundary;
  for (auto& h : iObjects) {
    QorICutAndPastable_var ccp(CCPOf(h.Ptr()), QorAdopt);
    if (!ccp) continue;
    // A snapshot is passed because the boundary itself grows during the call; the extension can
    // then tell what earlier objects contributed from what it adds.
    QorListValQorBaseUnknown_var already = boundary;
    if (ccp->BoundaryExtract(boundary, &already, iFormat)) return QorBaseUnknown_var();
  }
  if (!boundary.Size()) return QorBaseUnknown_var();
  // The list counts from 1. The first object's extension extracts the whole boundary, whatever the
  // types of the others.
  QorICutAndPastable_var ccp(CCPOf(boundary[1].Ptr()), QorAdopt);
  if (!ccp) return QorBaseUnknown_var();
  return QorBaseUnknown_var(ccp->Extract(boundary, iFormat), QorAdopt);
}

HRESULT QorSpecPaste(QorBaseUnknown* iExtract, QorBaseUnknown* iDestination, const QorFormat* iFormat,
                     QorListValQorBaseUnknown_var& oPasted)
{
  // The output is emptied before the checks, so a failed paste leaves no old entries behind.
  oPasted.RemoveAll();
  auto* ex = dynamic_cast<QorSpecExtract*>(iExtract);
  if (!ex) return E_FAIL;
  std::vector<Obj*> pasted, sources;
  if (!DoPaste(ex, iDestination, pasted, sources)) return E_FAIL;
  // All pairs are entered before the first Update runs, so an extension can look up the source of
  // any object of the same paste, including those updated after it.
  QorBaseUnknown_Associations assoc;
  for (size_t i = 0; i < pasted.size(); ++i) {
    oPasted.Append(QorBaseUnknown_var(pasted[i]));
    assoc.Add(pasted[i], sources[i]);
  }
  // The loop runs over the separate vector because Update receives oPasted and may change it while
  // the loop is under way.
  for (Obj* o : pasted) {
    QorICutAndPastable_var ccp(CCPOf(o), QorAdopt);
    if (ccp) ccp->Update(assoc, iFormat, oPasted);
  }
  return S_OK;
}

HRESULT QorSpecDelete(const QorListValQorBaseUnknown_var& iObjects)
{
  // Per container: its BoundaryRemove (each object's own rules), then Remove.
  std::vector<std::pair<QorSpecContainer*, QorListValQorBaseUnknown_var>> groups;
  // Objects that are not attached are skipped. The rest are grouped by container, in the order in
  // which the containers first appear.
  for (auto& h : iObjects) {
    Obj* o = AsObj(h.Ptr());
    if (!o || !o->Data()->attached) continue;
    QorSpecContainer* c = o->Data()->container;
    auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == c; });
    if (it == groups.end()) {
      groups.emplace_back(c, QorListValQorBaseUnknown_var());
      // The iterator is taken again because emplace_back may have moved the vector's elements.
      it = groups.end() - 1;
    }
    it->second.Append(QorBaseUnknown_var(o));
  }
  std::vector<std::pair<QorICutAndPastable_var, QorListValQorBaseUnknown_var>> plans;
  bool refused = false;
  // Every boundary is worked out before anything is removed. With two containers of which the
  // second refuses, the objects of the first are still untouched when E_FAIL is returned.
  for (auto& g : groups) {
    QorICutAndPastable_var ccp(CCPOf(g.first), QorAdopt);
    if (!ccp) continue;
    QorListValQorBaseUnknown_var boundary;
    if (ccp->BoundaryRemove(boundary, &g.second, nullptr)) refused = true;
    plans.emplace_back(ccp, boundary);
  }
  if (refused) return E_FAIL;
  for (auto& p : plans) p.first->Remove(p.second, nullptr);
  return S_OK;
}

HRESULT QorSpecCut(const QorListValQorBaseUnknown_var& iObjects, const QorFormat* iFormat, QorBaseUnknown_var& oExtract)
{
  // The output is cleared first, so a failed cut leaves it null.
  oExtract.Release();
  // The copy has to come before the deletion, since extraction takes only attached objects.
  QorBaseUnknown_var ex = QorSpecCopy(iObjects, iFormat);
  if (!ex) return E_FAIL;
  // A refused deletion is a failed cut: the objects stay where they are and no copy is given.
  if (FAILED(QorSpecDelete(iObjects))) {
    Trace(1, "cut refused: an object refuses its deletion");
    return E_FAIL;
  }
  oExtract = ex;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Clipboard.
namespace {
struct Clipboard {
  Ref<QorBaseUnknown> content;
  bool open = false;
  // Tells whether content was set since the clipboard was last opened; QorCloseClipboard decides
  // by it.
  bool filled = false;
};
Clipboard& Clip()
{
  static auto* c = new Clipboard;
  return *c;
}
}  // namespace

// Opening leaves the old content in place; only closing or setting changes it.
void QorOpenClipboard()
{
  Clip().open = true;
  Clip().filled = false;
}

void QorCloseClipboard()
{
  Clipboard& c = Clip();
  // Opening and closing without a set in between empties the clipboard. A close without an open
  // changes nothing.
  if (c.open && !c.filled) c.content.Reset();
  c.open = false;
}

// The clipboard does not have to be open for this; the new content replaces the old one at once.
void QorSetClipboard(QorBaseUnknown* iExtract)
{
  Clip().content.Reset(iExtract);
  Clip().filled = true;
}

// The pointer is borrowed from the clipboard, so a caller that keeps it beyond the next change
// needs its own reference.
QorBaseUnknown* QorGetClipboard() { return Clip().content.Get(); }

namespace QorSpm {
// Only the link to the document is cut. The extract stays on the clipboard, and pasting does not
// use this pointer.
void ForgetDocumentInClipboard(QorDocData* d)
{
  auto* ex = dynamic_cast<QorSpecExtract*>(Clip().content.Get());
  if (ex && ex->document == d) ex->document = nullptr;
}
}  // namespace QorSpm

// The answer is 1 only for an extract whose document is still known and is the given one; it
// becomes 0 once ForgetDocumentInClipboard has run for that document.
int QorClipIsDocSource(QorDocument* iDocument)
{
  auto* ex = dynamic_cast<QorSpecExtract*>(Clip().content.Get());
  return ex && iDocument && ex->document && ex->document->self == iDocument ? 1 : 0;
}
