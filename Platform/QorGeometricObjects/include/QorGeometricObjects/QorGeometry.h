#pragma once
// Base of every object of a geometry factory (points, curves, surfaces, laws, cells, domains, bodies):
// its persistent tag, its factory, its kind, its attributes, and the interfaces it answers.
//
// Objects are reference counted (QorBaseUnknown). A factory keeps one reference on the objects it was
// asked to create until they are removed from it; cells and domains are held by the domains and
// bodies that use them, and by the journals that name them.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeoTypes.h"
#include "Kernbase/QorTie.h"
#include "QorMathematics/QorMathBox.h"

// A persistent object of a geometry container.
#define QorITpkObject_OPS(X)                                                      \
  X(unsigned long, GetPersistentTag, (), (), const)                               \
  X(QorGeoFactory*, GetContainer, (), (), const)                                  \
  X(unsigned long, GetUseCount, (), (), const)
QOR_DECLARE_INTERFACE(QorITpkObject, QorBaseUnknown, QorITpkObject_OPS)

// A geometry container: finds its objects by persistent tag (0 or an unknown tag finds nothing).
#define QorITpkContainer_OPS(X)                                                   \
  X(QorITpkObject*, FindObjectFromTag, (unsigned long iTag), (iTag), const)       \
  X(const char*, GetContainerType, (), (), const)
QOR_DECLARE_INTERFACE(QorITpkContainer, QorBaseUnknown, QorITpkContainer_OPS)

// Orientation of a face (or a surface) with respect to a body: s such that s x (surface normal) is the
// outward normal of the matter. Callers take 1 for an object that does not answer the interface.
#define QorIOrientation_OPS(X) X(int, GetOrientation, (QorBody* iBody), (iBody), const)
QOR_DECLARE_INTERFACE(QorIOrientation, QorBaseUnknown, QorIOrientation_OPS)

// Naming flag kept on an element: 0 in use by a connector, 1 released.
#define QorIGenericNamed_OPS(X)                                                   \
  X(int, GetNamingFlag, (), (), const)                                            \
  X(void, SetNamingFlag, (int iFlag), (iFlag), )
QOR_DECLARE_INTERFACE(QorIGenericNamed, QorBaseUnknown, QorIGenericNamed_OPS)

class QorGeometryData;

class QorGeometry : public QorITpkObject {
  QOR_DECLARE_CLASS(QorGeometry)
public:
  ~QorGeometry() override;

  // QorITpkObject.
  unsigned long GetPersistentTag() const override;
  QorGeoFactory* GetContainer() const override;
  unsigned long GetUseCount() const override;
  QorGeoFactory* GetFactory() const { return GetContainer(); }

  // Kind tests.
  virtual int IsACell() const { return 0; }
  virtual int IsADomain() const { return 0; }
  virtual int IsABody() const { return 0; }
  virtual int IsACurve() const { return 0; }
  virtual int IsASurface() const { return 0; }
  virtual int IsAPoint() const { return 0; }
  // Type test against the identifiers of QorGeoTypeId (a class answers its own and its ancestors').
  virtual int IsATypeOf(unsigned int iType) const;
  // Dimension: cells and domains 0 to 3; points 0, curves 1, surfaces 2; bodies and laws -1.
  virtual int GetDimension() const { return -1; }

  // Attributes: the object owns what is put on it (released with it, or by ReleaseAttribute).
  // The keyed form stores a plain pointer with two integers under an integer key.
  virtual void* GetAttribute(int iKey, int& oValue) const;
  virtual QorTpkAttribute* GetAttribute(const QorTpkAttrId& iId) const;
  virtual int PutAttribute(int iKey, void* iPointer, int iValue, int iReserved);
  virtual HRESULT PutAttribute(QorTpkAttribute* iAttribute);
  // Takes the attribute off the object and releases it.
  virtual HRESULT ReleaseAttribute(QorTpkAttribute* iAttribute);
  // Appends the attributes of that identity (every attribute when iId is null).
  virtual void GetListAttribute(QorListPtrQorTpkAttribute& oList, const QorTpkAttrId* iId = nullptr) const;
  // The attribute after iAttribute (the first when null); null at the end.
  virtual void GetNextAttribute(QorTpkAttribute* iAttribute, QorTpkAttribute*& oNext) const;
  virtual int DeleteAttribute(int iKey);
  virtual void DeleteAllAttribute();
  int GetAttributeCount() const;

  // Bounding box (tight, not enlarged by tolerances); empty for objects without extent.
  virtual void GetBoundingBox(QorMathBox& oBox) const;
  virtual QorMathBox GetBoundingBox() const;
  // Applies the transformation in place (points, curves, surfaces that no cell uses): 0 when refused.
  virtual int ApplyTransformation(const QorMathTransformation& iTransformation);
  // A copy made by the clone manager (see QorCloneManager).
  virtual QorITpkObject* Clone(QorCloneManager* iManager);
  // Objects this one refers to (curve of an edge, surface of a face, cells of a domain ...).
  virtual void GetAllLinks(QorListPtrQorGeometry& oLinks) const;
  // The same, for one link type (every link for the types the platform knows).
  virtual void GetLinks(QorListPtrQorGeometry& oLinks, int iLinkType, QorRawCollint* oIntegers = nullptr) const;
  // Explicit objects are the ones a caller made on purpose (kept as a flag).
  virtual void SetExplicit();
  virtual long IsExplicit() const;
  // First own operation / preparation for storage: 1 (bodies complete themselves).
  virtual int Completed(unsigned char iMode = 0, const char* iName = "");
  // 0 when the object takes no more changes (frozen bodies).
  virtual int IsModifiable() const { return 1; }
  // Moves the object in place by the manager's transformation (0 when refused); a moved copy made by it.
  virtual int Move3D(QorTransfoManager* iManager);
  virtual QorGeometry* CloneAndMove3D(QorTransfoManager* iManager);
  // 1 when the other object is this one's image by the manager's transformation.
  virtual int IsDeepConfused(QorTransfoManager* iManager, const QorGeometry* iOther) const;
  virtual void SetMode(QorTpkMode iMode);
  QorTpkMode GetMode() const;
  // Integrity check of the object: number of problems found.
  virtual int Check() const { return 0; }

  // Internal state (the platform's own sources).
  QorGeometryData* GetGeometryData() const { return _gd; }

protected:
  QorGeometry();
  explicit QorGeometry(QorGeoFactory* iFactory);
  QorGeometry(const QorGeometry&) = delete;
  QorGeometry& operator=(const QorGeometry&) = delete;

private:
  friend class QorGeoFactory;
  QorGeometryData* _gd;
};
QOR_DECLARE_GEO_HANDLE(QorGeometry, QorBaseUnknown_var)
#pragma GCC visibility pop
