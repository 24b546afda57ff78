// Paths of objects and the pick intersection element.
#include "Kernbase/QorPathElement.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <cstdio>

QOR_IMPLEMENT_CLASS(QorPathElement, QorBaseUnknown, QorKindClass, "QorNull", "QorApplicationFrame")

QOR_IMPLEMENT_INTERFACE(QorIPathAccess, QorBaseUnknown, "{6D3F4E1C-8B1A-4C52-9E8F-2A7C1D5B3E01}",
                        "QorApplicationFrame")
QOR_IMPLEMENT_INTERFACE(QorIUIActivate, QorBaseUnknown, "{0E5B7A92-3C4D-4F61-8A2B-9D1E6C7F4A02}",
                        "QorApplicationFrame")

QorPathElement::QorPathElement() = default;

// A null object gives an empty path.
QorPathElement::QorPathElement(QorBaseUnknown* iObject)
{
  AddChildElement(iObject);
}

// Adding the elements one by one gives this path its own reference to each. The other path's
// cursor is not copied.
QorPathElement::QorPathElement(const QorPathElement& iOther) : QorBaseUnknown()
{
  for (QorBaseUnknown* o : iOther._objects) AddChildElement(o);
}

QorPathElement& QorPathElement::operator=(const QorPathElement& iOther)
{
  if (this == &iOther) return *this;
  std::vector<QorBaseUnknown*> old;
  old.swap(_objects);
  // New elements are referenced before the old ones are released, because both paths may hold the
  // same object and its last reference could otherwise go.
  for (QorBaseUnknown* o : iOther._objects) AddChildElement(o);
  for (QorBaseUnknown* o : old) o->Release();
  _cursor = 0;
  return *this;
}

QorPathElement::~QorPathElement() { Clear(); }

void QorPathElement::Clear()
{
  std::vector<QorBaseUnknown*> old;
  // The list is emptied before any Release, so code that runs during a release sees an empty path
  // and not dying objects.
  old.swap(_objects);
  for (QorBaseUnknown* o : old) o->Release();
  _cursor = 0;
}

// Positions count from 1: the top is 1 and the leaf is the size. Positions 0 and size + 1 give
// null, and the cursor uses them as its places before the top and after the leaf.
QorBaseUnknown* QorPathElement::operator[](int iPosition) const
{
  if (iPosition < 1 || iPosition > int(_objects.size())) return nullptr;
  return _objects[iPosition - 1];
}

QorBaseUnknown* QorPathElement::GetTop() const { return _objects.empty() ? nullptr : _objects.front(); }
QorBaseUnknown* QorPathElement::GetLeaf() const { return _objects.empty() ? nullptr : _objects.back(); }

// The path takes its own reference; null is ignored.
void QorPathElement::AddChildElement(QorBaseUnknown* iObject)
{
  if (!iObject) return;
  iObject->AddRef();
  _objects.push_back(iObject);
}

void QorPathElement::AddFatherElement(QorBaseUnknown* iObject)
{
  if (!iObject) return;
  iObject->AddRef();
  _objects.insert(_objects.begin(), iObject);
  // Every element has moved up one position, so a cursor on an element has to move too in order to
  // stay on it.
  ++_cursor;
}

// Removes every entry with the same implementation, not just the first. The result is 1 or 0, not
// the number removed.
int QorPathElement::RemoveElement(QorBaseUnknown* iObject)
{
  if (!iObject) return 0;
  QorBaseUnknown* impl = iObject->GetImpl();
  int removed = 0;
  for (size_t i = 0; i < _objects.size();) {
    if (_objects[i]->GetImpl() == impl) {
      QorBaseUnknown* o = _objects[i];
      // The entry leaves the list before its release. The index stays put because the next element
      // has moved into this slot.
      _objects.erase(_objects.begin() + long(i));
      o->Release();
      ++removed;
    } else {
      ++i;
    }
  }
  return removed ? 1 : 0;
}

void QorPathElement::RemoveLeafElement()
{
  if (_objects.empty()) return;
  QorBaseUnknown* o = _objects.back();
  _objects.pop_back();
  o->Release();
}

// Places the cursor one past the leaf, so the first NextFatherElement returns the leaf. With three
// elements it starts at 4, and the calls give 3, 2, 1 and then null.
void QorPathElement::InitToLeafElement() { _cursor = int(_objects.size()) + 1; }
// Position 0 lies before the top, so the first NextChildElement returns the top.
void QorPathElement::InitToTopElement() { _cursor = 0; }

QorBaseUnknown* QorPathElement::NextFatherElement()
{
  if (_cursor > 0) --_cursor;
  return CurrentElement();
}

QorBaseUnknown* QorPathElement::NextChildElement()
{
  // Stops at size + 1, so further calls keep returning null and NextFatherElement can still turn
  // back to the leaf.
  if (_cursor <= int(_objects.size())) ++_cursor;
  return CurrentElement();
}

QorBaseUnknown* QorPathElement::CurrentElement() const { return (*this)[_cursor]; }

// Searches from leaf to top, so the deepest element that supports the interface wins. The result
// carries the reference added by QueryInterface, which the caller must release.
QorBaseUnknown* QorPathElement::SearchObject(const char* iInterfaceName) const
{
  if (!iInterfaceName) return nullptr;
  for (auto it = _objects.rbegin(); it != _objects.rend(); ++it) {
    void* p = nullptr;
    if (SUCCEEDED((*it)->QueryInterface(iInterfaceName, &p)) && p) return static_cast<QorBaseUnknown*>(p);
  }
  return nullptr;
}

// Same leaf-to-top order as SearchObject, by identifier. The output is null whenever the search
// fails.
HRESULT QorPathElement::Search(const IID& iIid, void** oObject) const
{
  if (!oObject) return E_POINTER;
  *oObject = nullptr;
  for (auto it = _objects.rbegin(); it != _objects.rend(); ++it)
    if (SUCCEEDED((*it)->QueryInterface(iIid, oObject)) && *oObject) return S_OK;
  *oObject = nullptr;
  return E_FAIL;
}

// Returns the position from 1 that operator[] accepts, or 0 if absent. If the object occurs twice,
// the one nearer the top is found.
int QorPathElement::FindElement(QorBaseUnknown* iObject) const
{
  if (!iObject) return 0;
  QorBaseUnknown* impl = iObject->GetImpl();
  for (size_t i = 0; i < _objects.size(); ++i)
    if (_objects[i]->GetImpl() == impl) return int(i) + 1;
  return 0;
}

int QorPathElement::IsEqualPath(const QorPathElement* iOther) const
{
  if (!iOther || iOther->_objects.size() != _objects.size()) return 0;
  for (size_t i = 0; i < _objects.size(); ++i) {
    QorBaseUnknown* a = _objects[i];
    QorBaseUnknown* b = iOther->_objects[i];
    if (a->GetImpl() == b->GetImpl()) continue;
    // Two pick points at the same place are equal.
    auto* ia = dynamic_cast<QorGraphicElementIntersection*>(a);
    auto* ib = dynamic_cast<QorGraphicElementIntersection*>(b);
    if (!ia || !ib) return 0;
    double pa[3], pb[3];
    ia->GetPoint(pa);
    ib->GetPoint(pb);
    // Coordinates are compared exactly, without a tolerance.
    if (pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2]) return 0;
  }
  return 1;
}

// Anything that isn't a path, null included, goes to the base class comparison.
int QorPathElement::IsEqual(QorBaseUnknown* iOther) const
{
  if (auto* p = dynamic_cast<QorPathElement*>(iOther)) return IsEqualPath(p);
  return QorBaseUnknown::IsEqual(iOther);
}

namespace {
std::string (*gAliasHook)(QorBaseUnknown*) = nullptr;
std::string (*gNamingHook)(QorBaseUnknown*, QorBaseUnknown*) = nullptr;
}

void QorSetPathAliasHook(std::string (*iHook)(QorBaseUnknown*)) { gAliasHook = iHook; }
void QorSetPathNamingHook(std::string (*iHook)(QorBaseUnknown*, QorBaseUnknown*)) { gNamingHook = iHook; }

// The first source with an answer wins: the coordinates of a pick point, the alias hook, the
// naming hook, then the class name. An empty string from a hook means it has no name to offer. A
// pick at 1, 2.5, 0 becomes "@(1,2.5,0)".
std::string QorPathObjectName(QorBaseUnknown* iObject, QorBaseUnknown* iParent)
{
  if (!iObject) return "";
  if (auto* gi = dynamic_cast<QorGraphicElementIntersection*>(iObject)) {
    double p[3];
    gi->GetPoint(p);
    char buf[128];
    std::snprintf(buf, sizeof buf, "@(%g,%g,%g)", p[0], p[1], p[2]);
    return buf;
  }
  if (gAliasHook) {
    std::string n = gAliasHook(iObject);
    if (!n.empty()) return n;
  }
  if (gNamingHook && iParent) {
    std::string n = gNamingHook(iParent, iObject);
    if (!n.empty()) return n;
  }
  return iObject->IsA();
}

// Joins the names from top to leaf, as in "A/B/C". Each element is named relative to the one
// before it; the top has no parent, so the naming hook is not asked about it.
std::string QorPathElement::GetText() const
{
  std::string s;
  QorBaseUnknown* parent = nullptr;
  for (QorBaseUnknown* o : _objects) {
    if (!s.empty()) s += "/";
    s += QorPathObjectName(o, parent);
    parent = o;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorGraphicElementIntersection, QorBaseUnknown, QorKindClass, "QorNull",
                             "QorApplicationFrame")

QorGraphicElementIntersection::QorGraphicElementIntersection(double iX, double iY, double iZ) : _point{iX, iY, iZ} {}
QorGraphicElementIntersection::~QorGraphicElementIntersection() = default;

void QorGraphicElementIntersection::GetPoint(double oPoint[3]) const
{
  for (int i = 0; i < 3; ++i) oPoint[i] = _point[i];
}

void QorGraphicElementIntersection::SetPoint(const double iPoint[3])
{
  for (int i = 0; i < 3; ++i) _point[i] = iPoint[i];
}
