// Representation base: attributes, hierarchy, ownership and identificators.
#include "QorVisualization/QorRep.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisCollector.h"
#include "QorVisualization/QorExtIVisu.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Keeps the graph of representations, with links stored at both ends so that either side can undo
// them. An owning link, made by AttachChild, holds a reference on the child; a recorded link, made
// by AddParent, holds none. Destroy unlinks a representation and gives up its existence reference,
// while the destructor does the unlinking for one deleted directly. A shared map from model
// objects to the representations naming them lets QorVisForgetObject clear those names.
QOR_IMPLEMENT_CLASS(QorRep, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")

namespace
{
// Live representations whose identificator names an object (main thread only).
std::unordered_map<QorBaseUnknown*, std::unordered_set<QorRep*>>& Named()
{
  // Keys and members are plain pointers without references, so a representation must be taken out
  // before it is deleted.
  static std::unordered_map<QorBaseUnknown*, std::unordered_set<QorRep*>> m;
  return m;
}
void Unname(QorRep* rep, QorBaseUnknown* object)
{
  if (!object) return;
  auto& m = Named();
  auto it = m.find(object);
  if (it == m.end()) return;
  it->second.erase(rep);
  if (it->second.empty()) m.erase(it);
}
} // namespace

QorModelIdentificator::QorModelIdentificator(QorBaseUnknown* iObject) : _object(nullptr), _set(true)
{
  SetObject(iObject);
}

void QorModelIdentificator::SetObject(QorBaseUnknown* iObject)
{
  QorBaseUnknown* impl = iObject ? iObject->GetImpl() : nullptr;
  // Prefers the implementation object, so that an object and its extensions lead to the same key
  // in the map.
  _object = impl ? impl : iObject;
  _set = true;
}

void QorVisForgetObject(QorBaseUnknown* iObject)
{
  if (!iObject) return;
  QorBaseUnknown* impl = iObject->GetImpl() ? iObject->GetImpl() : iObject;
  auto& m = Named();
  auto it = m.find(impl);
  if (it == m.end()) return;
  std::unordered_set<QorRep*> reps;
  // The set is moved out and its entry erased before the loop, because SetModelIdentificator calls
  // Unname, which would otherwise modify the set being iterated.
  reps.swap(it->second);
  m.erase(it);
  // The identificators stay set (to no object) so that no extension names them again.
  QorModelIdentificator gone;
  gone.SetObject(nullptr);
  for (QorRep* r : reps) r->SetModelIdentificator(gone);
}

QorRep::QorRep() {}

QorRep::~QorRep()
{
  Unname(this, _ident.GiveObject());
  if (_keeper) {
    QorExtIVisu* k = _keeper;
    // Cleared before the call, so that anything ForgetRep triggers finds no keeper left to notify.
    _keeper = nullptr;
    k->ForgetRep(this);
  }
  // Deleted without Destroy: parents that still list it must forget it (they hold no reference then).
  for (const ParentLink& p : _parents) {
    if (p.owning) {
      auto& c = p.rep->_children;
      c.erase(std::remove(c.begin(), c.end(), this), c.end());
    } else {
      auto& c = p.rep->_recordedChildren;
      c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
  }
  _parents.clear();
  // Recorded children hold a plain pointer to this parent, which would dangle if their links
  // stayed.
  for (QorRep* r : _recordedChildren) {
    auto& ps = r->_parents;
    ps.erase(std::remove_if(ps.begin(), ps.end(), [this](const ParentLink& l) { return l.rep == this; }), ps.end());
  }
  _recordedChildren.clear();
  DropChildren();
}

void QorRep::Destroy()
{
  if (_destroyed) return;
  _destroyed = true;
  // Detaching from the parents releases their references, and this one keeps the object alive
  // until the end of the method. Other holders may keep it longer, but _destroyed then bars it
  // from new links.
  AddRef();
  if (_keeper) {
    QorExtIVisu* k = _keeper;
    _keeper = nullptr;
    k->ForgetRep(this);
  }
  LeaveParents();
  DropChildren();
  Release(); // the guard above
  Release(); // the existence reference
}

void QorRep::LeaveParents()
{
  while (!_parents.empty()) {
    // Copied because the link is erased while it is still in use: DetachChild removes it from
    // _parents, which is also what makes the loop advance.
    ParentLink p = _parents.back();
    if (p.owning) {
      p.rep->DetachChild(this);
    } else {
      _parents.pop_back();
      auto& c = p.rep->_recordedChildren;
      c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
  }
  for (QorRep* r : _recordedChildren) {
    auto& ps = r->_parents;
    ps.erase(std::remove_if(ps.begin(), ps.end(), [this](const ParentLink& l) { return l.rep == this; }), ps.end());
  }
  _recordedChildren.clear();
}

void QorRep::DropChildren()
{
  std::vector<QorRep*> children;
  // Emptied first, so that calls made while children are destroyed do not meet a list being
  // iterated.
  children.swap(_children);
  for (QorRep* c : children) {
    auto& ps = c->_parents;
    auto it = std::find_if(ps.begin(), ps.end(), [this](const ParentLink& l) { return l.rep == this && l.owning; });
    if (it != ps.end()) ps.erase(it);
    // A child nobody else owns goes with its bag.
    if (!c->_destroyed && c->OwningParentCount() == 0 && !c->_keeper) c->Destroy();
    // Gives back the reference taken by AttachChild; it comes last because it may delete the
    // child.
    c->Release();
  }
}

int QorRep::OwningParentCount() const
{
  return int(std::count_if(_parents.begin(), _parents.end(), [](const ParentLink& l) { return l.owning; }));
}

void QorRep::SetGraphicAttributeSet(const QorGraphicAttributeSet& iAttributes) { _attr = iAttributes; }

void QorRep::SetShowMode(int iHidden, int) { _attr.SetHidden(iHidden); }

QorRep* QorRep::GetParent(int iPosition) const
{
  // Positions start at 1 and run over owning and recorded parents alike.
  if (iPosition < 1 || iPosition > int(_parents.size())) return nullptr;
  return _parents[std::size_t(iPosition - 1)].rep;
}

void QorRep::AddParent(QorRep* iParent)
{
  if (!iParent || iParent == this || _destroyed || iParent->_destroyed) return;
  // A parent already linked in either way is left as it is.
  for (const ParentLink& l : _parents)
    if (l.rep == iParent) return;
  _parents.push_back({iParent, false});
  iParent->_recordedChildren.push_back(this);
}

// Removes a recorded link only; an owning one has to go through DetachChild, which also releases
// the child.
void QorRep::RemoveParent(QorRep* iParent)
{
  auto it = std::find_if(_parents.begin(), _parents.end(),
                         [iParent](const ParentLink& l) { return l.rep == iParent && !l.owning; });
  if (it == _parents.end()) return;
  _parents.erase(it);
  auto& c = iParent->_recordedChildren;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

QorRep* QorRep::GetChild(int iPosition) const
{
  if (iPosition < 1 || iPosition > int(_children.size())) return nullptr;
  return _children[std::size_t(iPosition - 1)];
}

int QorRep::HasChild(const QorRep* iRep) const
{
  return std::find(_children.begin(), _children.end(), iRep) != _children.end() ? 1 : 0;
}

void QorRep::SetModelIdentificator(const QorModelIdentificator& iIdent)
{
  // Must precede the assignment, since the old object is the key under which this representation
  // is filed.
  Unname(this, _ident.GiveObject());
  _ident = iIdent;
  if (!_destroyed && _ident.GiveObject()) Named()[_ident.GiveObject()].insert(this);
}

int QorRep::AttachChild(QorRep* iChild)
{
  if (!iChild || iChild == this || _destroyed || iChild->_destroyed) return 0;
  if (HasChild(iChild)) return 0;
  // A bag cannot hold one of its ancestors.
  std::vector<const QorRep*> todo{this};
  while (!todo.empty()) {
    const QorRep* r = todo.back();
    todo.pop_back();
    if (r == iChild) return 0;
    for (const ParentLink& l : r->_parents) todo.push_back(l.rep);
  }
  iChild->AddRef();
  _children.push_back(iChild);
  iChild->_parents.push_back({this, true});
  return 1;
}

int QorRep::DetachChild(QorRep* iChild)
{
  auto it = std::find(_children.begin(), _children.end(), iChild);
  if (it == _children.end()) return 0;
  // Both ends are unlinked before Release, which may delete the child. Unlike DropChildren, this
  // does not call Destroy on a child left without parents.
  _children.erase(it);
  auto& ps = iChild->_parents;
  auto pit = std::find_if(ps.begin(), ps.end(), [this](const ParentLink& l) { return l.rep == this && l.owning; });
  if (pit != ps.end()) ps.erase(pit);
  iChild->Release();
  return 1;
}

void QorRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  CollectChildren(ioCollector);
  ioCollector.Leave();
}

void QorRep::CollectChildren(QorVisCollector& ioCollector) const
{
  for (QorRep* c : _children) c->Collect(ioCollector);
}
