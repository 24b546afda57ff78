// Selection sets.
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Keeps an ordered set of paths, holding one reference to each, and tells listeners when it
// changes. Additions and removals go through Changed, which either dispatches at once or records
// the change in _pending. Callers that pass 0 for notification finish with EndAddElements to
// publish the batch. Reset drops both the paths and a pending notification.
QOR_IMPLEMENT_CLASS_NOCREATE(QorCSO, QorBaseUnknown, QorKindClass, "QorNull", "QorApplicationFrame")

QorCSO::QorCSO(Kind iKind) : _kind(iKind) {}

QorCSO::~QorCSO()
{
  for (QorPathElement* p : _paths) p->Release();
}

void QorCSO::Changed(int iNotify)
{
  if (!iNotify) {
    _pending = 1;
    return;
  }
  // Cleared before dispatching, so a silent change made by a callback stays pending.
  _pending = 0;
  if (_kind == CSO) QorDispatchCallbacks(this, "QorCSOChangeNotification", new QorCSOChangeNotification(-1), nullptr);
  QorDispatchCallbacks(this, "QorSelectionSetChanged", nullptr, nullptr);
}

void QorCSO::AddElement(QorPathElement* iPath, int iNotify)
{
  if (!iPath) return;
  for (QorPathElement* p : _paths)
    if (p->IsEqualPath(iPath)) return;
  iPath->AddRef();
  _paths.push_back(iPath);
  Changed(iNotify);
}

void QorCSO::AddElement(QorBaseUnknown* iObject, int iNotify)
{
  if (!iObject) return;
  if (auto* p = dynamic_cast<QorPathElement*>(iObject)) {
    AddElement(p, iNotify);
    return;
  }
  auto* p = new QorPathElement(iObject);
  AddElement(p, iNotify);
  // The set has its own reference if it kept the path; a duplicate is let go here.
  p->Release();
}

void QorCSO::EndAddElements()
{
  if (_pending) Changed(1);
}

int QorCSO::RemoveElement(QorBaseUnknown* iPathOrObject, int iNotify)
{
  if (!iPathOrObject) return 0;
  auto* path = dynamic_cast<QorPathElement*>(iPathOrObject);
  for (size_t i = 0; i < _paths.size(); ++i) {
    QorPathElement* p = _paths[i];
    // A bare object matches only a path of size 1, whereas IsInSet also accepts it as the leaf of
    // a longer path.
    bool same = path ? p->IsEqualPath(path) : (p->GetSize() == 1 && p->GetLeaf()->GetImpl() == iPathOrObject->GetImpl());
    if (!same) continue;
    _paths.erase(_paths.begin() + long(i));
    p->Release();
    Changed(iNotify);
    return 1;
  }
  return 0;
}

void QorCSO::UpdateElement(QorBaseUnknown*) { ++_updates; }

void QorCSO::Empty()
{
  if (_paths.empty()) return;
  Reset();
  Changed(1);
}

void QorCSO::Reset()
{
  std::vector<QorPathElement*> old;
  // Swapping first leaves the set already empty if a release leads back into it.
  old.swap(_paths);
  for (QorPathElement* p : old) p->Release();
  _pending = 0;
}

QorPathElement* QorCSO::GetElement(int iPosition) const
{
  // With two paths, positions 1 and 2 are valid; 0 and 3 give null.
  if (iPosition < 1 || iPosition > int(_paths.size())) return nullptr;
  return _paths[iPosition - 1];
}

int QorCSO::IsInSet(QorBaseUnknown* iPathOrObject) const
{
  if (!iPathOrObject) return 0;
  auto* path = dynamic_cast<QorPathElement*>(iPathOrObject);
  for (QorPathElement* p : _paths) {
    if (path ? p->IsEqualPath(path) : (p->GetLeaf() && p->GetLeaf()->GetImpl() == iPathOrObject->GetImpl())) return 1;
  }
  return 0;
}

std::string QorCSO::GetText() const
{
  if (_paths.empty()) return "empty";
  std::string s;
  for (QorPathElement* p : _paths) {
    if (!s.empty()) s += "\n";
    s += p->GetText();
  }
  return s;
}
