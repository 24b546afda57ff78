#pragma once
// Paths of objects from the top (root) to the leaf, with a walk cursor.
//
// Positions run from 1 (top) to n (leaf). InitToLeafElement puts the cursor at n + 1 and each
// NextFatherElement moves it one towards the top and answers the object there (null past the top);
// InitToTopElement puts it at 0 and NextChildElement moves it towards the leaf. CurrentElement answers
// the object at the cursor (null outside 1..n). The path holds one reference per object. Two paths
// are equal when they hold the same implementations in the same order.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorTie.h"

#include <string>
#include <vector>

class QorPathElement : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorPathElement)
public:
  QorPathElement();
  // A path holding one object (none when null).
  explicit QorPathElement(QorBaseUnknown* iObject);
  QorPathElement(const QorPathElement& iOther);
  QorPathElement& operator=(const QorPathElement& iOther);
  ~QorPathElement() override;

  int GetSize() const { return int(_objects.size()); }
  // Object at a 1-based position (no reference added); null outside the path.
  QorBaseUnknown* operator[](int iPosition) const;
  QorBaseUnknown* GetTop() const;
  QorBaseUnknown* GetLeaf() const;

  // Adds a new leaf / a new top (null is ignored).
  void AddChildElement(QorBaseUnknown* iObject);
  void AddFatherElement(QorBaseUnknown* iObject);
  // Removes every occurrence of the object (compared by implementation); 1 when one was removed.
  int RemoveElement(QorBaseUnknown* iObject);
  // Removes the leaf.
  void RemoveLeafElement();
  void Clear();

  // Cursor walk.
  void InitToLeafElement();
  void InitToLeafObject() { InitToLeafElement(); }
  void InitToTopElement();
  QorBaseUnknown* NextFatherElement();
  QorBaseUnknown* NextChildElement();
  QorBaseUnknown* CurrentElement() const;

  // The object nearest the leaf that answers the interface (or class) name, as that interface with
  // one reference; null when none.
  QorBaseUnknown* SearchObject(const char* iInterfaceName) const;
  // The same by identifier: S_OK and one reference, else E_FAIL.
  HRESULT Search(const IID& iIid, void** oObject) const;
  // 1-based position of the object (compared by implementation), 0 when absent.
  int FindElement(QorBaseUnknown* iObject) const;

  int IsEqual(QorBaseUnknown* iOther) const override;
  int IsEqualPath(const QorPathElement* iOther) const;

  // Alias chain of the path: "Part1/PartBody/Wall.1", a pick leaf as "@(x,y,z)".
  std::string GetText() const;

private:
  std::vector<QorBaseUnknown*> _objects;
  int _cursor = 0;
};

// The element a pick on a surface appends as the leaf of the picked path: a 3D point.
class QorGraphicElementIntersection : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorGraphicElementIntersection)
public:
  QorGraphicElementIntersection(double iX = 0., double iY = 0., double iZ = 0.);
  ~QorGraphicElementIntersection() override;
  void GetPoint(double oPoint[3]) const;
  void SetPoint(const double iPoint[3]);

private:
  double _point[3];
};

// The path element of an object (objects that know their own path).
#define QorIPathAccess_OPS(X) X(QorPathElement*, GetPathElement, (), (), )
QOR_DECLARE_INTERFACE(QorIPathAccess, QorBaseUnknown, QorIPathAccess_OPS)

// Marks the objects that can be UI-active (parts, products).
QOR_DECLARE_INTERFACE(QorIUIActivate, QorBaseUnknown, QOR_NO_OPS)

// Display name of one object of a path: its alias (the name the alias hook gives it) when it has one,
// else the name the naming hook gives it under its parent (sub-elements named by their area), else its
// class name.
std::string QorPathObjectName(QorBaseUnknown* iObject, QorBaseUnknown* iParent = nullptr);
// Gives an object's alias (empty: none); set by the library whose objects carry names, the
// specification modeler, when it loads.
void QorSetPathAliasHook(std::string (*iHook)(QorBaseUnknown* iObject));
// Names objects that have no specification name (an empty answer: no name).
void QorSetPathNamingHook(std::string (*iHook)(QorBaseUnknown* iParent, QorBaseUnknown* iChild));
#pragma GCC visibility pop
