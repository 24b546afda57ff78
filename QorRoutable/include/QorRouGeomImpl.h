/*
 * Gives derived geometry classes a full set of virtual operations to start from, so a class
 * overrides what it supports and inherits a stub for the rest. The general type covers attributes,
 * links, boxes, transformation and cloning; the plane type inherits these and adds evaluation,
 * parameters, limits and equations. No operation is pure virtual, so a forgotten override still
 * compiles and shows up at run time, when a call reaches the stub. Neither type declares a data
 * member, so an axis or limits must be stored by the derived class.
 */
#pragma once
// Skeletons of a geometric object and of a plane (exported by RoutableModel for derivation): every
// operation is unsupported; it fails the platform assertion (condition "0", naming the skeleton's source
// and the operation's line) and answers its neutral value (null, 0, a default value; outputs untouched).
// Check answers 0. Their metaobjects create no object.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeometry.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"

#include <string>
#include <vector>

// The operations are declared here rather than overridden from QorBaseUnknown, and none is const.
// A derived signature that differs in a const or a parameter type becomes a new function and
// leaves the stub in place; writing override there makes the compiler catch it.
class QorRouGeomImpl : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouGeomImpl)
public:
  QorRouGeomImpl() = default;
  QorRouGeomImpl(const QorRouGeomImpl&) = default;
  QorRouGeomImpl& operator=(const QorRouGeomImpl&) = default;
  ~QorRouGeomImpl() override = default;

  // Overloads share a name but not an implementation: overriding one in a derived class hides the
  // others from calls on that class unless a using declaration brings them back.
  virtual void* GetAttribute(int iKey, int& oValue);
  virtual QorTpkAttribute* GetAttribute(const QorTpkAttrId& iId);
  virtual int PutAttribute(int iKey, void* iPointer, int iValue, int iReserved);
  virtual HRESULT PutAttribute(QorTpkAttribute* iAttribute);
  virtual HRESULT ReleaseAttribute(QorTpkAttribute* iAttribute);
  virtual void GetListAttribute(QorListPtrQorTpkAttribute& oList, const QorTpkAttrId* iId);
  // Because the stub leaves oNext as it was, a loop walking the attributes should set it to null
  // before each call, or it would go on with a stale pointer.
  virtual void GetNextAttribute(QorTpkAttribute* iAttribute, QorTpkAttribute*& oNext);
  virtual void GetBoundingBox(QorMathBox& oBox);
  // Separate virtual from the form with an output argument; override both, so that callers of
  // either get the same box.
  virtual QorMathBox GetBoundingBox();
  virtual void ApplyTransformation(const QorMathTransformation& iTransformation);
  virtual int DeleteAttribute(int iKey);
  virtual void DeleteAllAttribute();
  virtual QorITpkObject* Clone(QorCloneManager* iManager);
  virtual void GetLinks(QorListPtrQorGeometry& oLinks, int iLinkType, QorRawCollint* oIntegers,
                        std::vector<std::string>* oNames);
  virtual void GetAllLinks(QorListPtrQorGeometry& oLinks);
  virtual unsigned int GetUseCount();
  virtual unsigned int GetPersistentTag();
  virtual QorGeoFactory* GetContainer();
  virtual void SetExplicit();
  virtual long IsExplicit();
  virtual void Completed(unsigned char iMode, const char* iName);
  virtual int Check();
  virtual unsigned char IsModifiable();
  virtual void Move3D(QorTransfoManager* iManager);
  virtual QorGeometry* CloneAndMove3D(QorTransfoManager* iManager);
  virtual int IsATypeOf(unsigned int iType);
  virtual unsigned char IsDeepConfused(QorTransfoManager* iManager, QorGeometry* iOther);
  virtual void SetMode(QorTpkMode iMode);
};

// Derived classes elsewhere depend on the order of these virtual functions: inserting, removing or
// reordering one shifts the table slots, so they must be rebuilt with this header.
class QorRouPlaneImpl : public QorRouGeomImpl {
  QOR_DECLARE_CLASS(QorRouPlaneImpl)
public:
  QorRouPlaneImpl() = default;
  QorRouPlaneImpl(const QorRouPlaneImpl&) = default;
  QorRouPlaneImpl& operator=(const QorRouPlaneImpl&) = default;
  ~QorRouPlaneImpl() override = default;

  virtual QorMathPlane GetAxis();
  virtual void GetAxis(QorMathPoint& oOrigin, QorMathDirection& oFirst, QorMathDirection& oSecond);
  virtual void GetAxis(QorMathPlane& oPlane);
  virtual void GetNormal(QorMathPoint& oPoint, QorMathVector& oNormal);
  virtual void SetAxis(const QorMathPlane& iPlane);
  virtual void GetBox(const QorSurLimits& iLimits, QorMathBox& oBox);
  virtual QorMathPoint EvalPoint(const QorSurParam& iParam);
  virtual void EvalPoint(const QorSurParam& iParam, QorMathPoint& oPoint);
  virtual void EvalFirstDeriv(const QorSurParam& iParam, QorMathVector& oDu, QorMathVector& oDv);
  // The three outputs have the same type, so swapping the mixed derivative with a pure one
  // compiles without a message; keep the order uu, uv, vv.
  virtual void EvalSecondDeriv(const QorSurParam& iParam, QorMathVector& oDuu, QorMathVector& oDuv, QorMathVector& oDvv);
  virtual void EvalThirdDeriv(const QorSurParam& iParam, QorMathVector& oDuuu, QorMathVector& oDuuv, QorMathVector& oDuvv,
                              QorMathVector& oDvvv);
  virtual QorMathDirection EvalNormal(const QorSurParam& iParam);
  virtual void EvalNormal(const QorSurParam& iParam, QorMathDirection& oNormal);
  // Grids of iCountU x iCountV points and normals over the limits.
  virtual void Eval(const QorSurLimits& iLimits, int iCountU, int iCountV, std::vector<QorMathPoint>& oPoints,
                    std::vector<QorMathVector>& oNormals);
  virtual void EvalMultiple(const std::vector<QorSurParam>& iParams, std::vector<QorMathPoint>& oPoints);
  // Derivatives up to iOrder at a parameter.
  virtual void EvalLocal(const QorSurParam& iParam, int iOrder, std::vector<QorMathVector>& oDerivatives);
  virtual QorCurve* ExtractIsoParametricCurve(int iDirection, double iValue);
  virtual int IsClosedU();
  virtual int IsClosedV();
  virtual QorLaw* GetMappingU();
  virtual QorLaw* GetMappingV();
  virtual short GetOrientation();
  virtual void SetOrientation(short iOrientation);
  virtual unsigned char IsInvariant(QorTransfoManager* iManager);
  virtual int IsConfused(QorSurface* iOther);
  // The stub answers null, so test the pointer before reading knots.
  virtual const std::vector<double>* GetKnotVectorU();
  virtual const std::vector<double>* GetKnotVectorV();
  virtual QorSurParam CreateParam(double iU, double iV);
  virtual QorSurParam CreateParam(const QorCrvParam& iU, const QorCrvParam& iV);
  virtual void CreateParam(double iU, double iV, QorSurParam& oParam);
  virtual void CreateParam(const QorCrvParam& iU, const QorCrvParam& iV, QorSurParam& oParam);
  virtual QorSurface* GetParamReference();
  virtual QorSurParam GetStartLimit();
  virtual void GetStartLimit(QorSurParam& oParam);
  virtual QorSurParam GetEndLimit();
  virtual void GetEndLimit(QorSurParam& oParam);
  virtual QorSurLimits GetLimits();
  virtual void GetLimits(QorSurLimits& oLimits);
  virtual QorSurLimits GetMaxLimits();
  virtual void GetMaxLimits(QorSurLimits& oLimits);
  virtual QorSurLimits GetInternalLimits();
  virtual void GetInternalLimits(QorSurLimits& oLimits);
  virtual QorSurLimits GetInternalMaxLimits();
  virtual void GetInternalMaxLimits(QorSurLimits& oLimits);
  virtual void SetLimits(const QorSurLimits& iLimits);
  // The neutral answer is an empty vector, so check its size before indexing it.
  virtual std::vector<long> GetNumberOfComponent();
  virtual void GetNumberOfComponent(long& oCountU, long& oCountV);
  virtual void OpenEquation();
  virtual void CloseEquation();
  // Plane equation a x + b y + c z + d = 0 (local and in the global frame), implicit quadric coefficients.
  virtual void GetEquation(double oCoefficients[4]);
  // Example: the local plane z = 5 has coefficients 0, 0, 1, -5; with the local frame raised by 2
  // along z it is z = 7 globally, giving 0, 0, 1, -7.
  virtual void GetGlobalEquation(double oCoefficients[4]);
  // An array parameter is passed as a plain pointer, so the compiler does not check its size: the
  // caller must provide room for 10 doubles, against 4 for the plane equations.
  virtual void GetImplicitEquation(double oCoefficients[10]);
  virtual int HasImplicitEquation();
  virtual QorMathCurve* GetMathCurve(int iDirection, double iValue);
  virtual int HasMathCurve();
  virtual QorMathBox GetInternalBoundingBox();
  virtual void GetInternalBoundingBox(QorMathBox& oBox);
  virtual QorMathBox GetInternalMaxBoundingBox();
  virtual void GetInternalMaxBoundingBox(QorMathBox& oBox);
  virtual void GetDirBox(const QorSurLimits& iLimits, QorMathBox& oNormals);
  virtual void GetInternalDirBox(const QorSurLimits& iLimits, QorMathBox& oNormals);
  // Solution diagnostics: 0 none found.
  virtual int GetParam(const QorMathPoint& iPoint, QorSurParam& oParam, const QorSurLimits& iLimits);
  // The stub's 0 reads the same as no solution found, and oParam then holds no result; test the
  // answer before using it.
  virtual int GetParam(const QorMathPoint& iPoint, QorSurParam& oParam);
  virtual int Compare(QorSurface* iOther);
  virtual int IsLinear();
  virtual int IsCircular();
  virtual QorSurface* GetGeometricRep();
  virtual QorSurface* CreateOffset(double iOffset);
  virtual void Lock();
  virtual void Unlock();
  virtual int GetParamOnIsopar(const QorMathPoint& iPoint, int iDirection, double iValue, QorSurParam& oParam);
};
#pragma GCC visibility pop
