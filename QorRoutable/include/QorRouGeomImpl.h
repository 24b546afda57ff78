#pragma once
// Skeletons of a geometric object and of a plane (exported by RoutableModel for derivation): every
// operation is unsupported; it reports the misuse (the "QorRouGeomImpl" trace channel, or an abort in a
// debug build) and answers its neutral value (null, 0, a default value; outputs untouched). Check answers
// 0. Their metaobjects create no object.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeometry.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"

class QorRouGeomImpl : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouGeomImpl)
public:
  QorRouGeomImpl() = default;
  QorRouGeomImpl(const QorRouGeomImpl&) = default;
  QorRouGeomImpl& operator=(const QorRouGeomImpl&) = default;
  ~QorRouGeomImpl() override = default;

  virtual void* GetAttribute(int iKey, int& oValue);
  virtual QorTpkAttribute* GetAttribute(const QorTpkAttrId& iId);
  virtual int PutAttribute(int iKey, void* iPointer, int iValue, int iReserved);
  virtual HRESULT PutAttribute(QorTpkAttribute* iAttribute);
  virtual HRESULT ReleaseAttribute(QorTpkAttribute* iAttribute);
  virtual void GetListAttribute(QorListPtrQorTpkAttribute& oList, const QorTpkAttrId* iId);
  virtual void GetNextAttribute(QorTpkAttribute* iAttribute, QorTpkAttribute*& oNext);
  virtual void GetBoundingBox(QorMathBox& oBox);
  virtual QorMathBox GetBoundingBox();
  virtual void ApplyTransformation(const QorMathTransformation& iTransformation);
  virtual int DeleteAttribute(int iKey);
  virtual void DeleteAllAttribute();
  virtual QorITpkObject* Clone(QorCloneManager* iManager);
  virtual void GetLinks(QorListPtrQorGeometry& oLinks, int iLinkType, QorRawCollint* oIntegers);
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
  virtual void EvalSecondDeriv(const QorSurParam& iParam, QorMathVector& oDuu, QorMathVector& oDuv, QorMathVector& oDvv);
  virtual QorMathDirection EvalNormal(const QorSurParam& iParam);
  virtual void EvalNormal(const QorSurParam& iParam, QorMathDirection& oNormal);
  virtual QorCurve* ExtractIsoParametricCurve(int iDirection, double iValue);
  virtual int IsClosedU();
  virtual int IsClosedV();
  virtual short GetOrientation();
  virtual void SetOrientation(short iOrientation);
  virtual int IsConfused(QorSurface* iOther);
  virtual QorSurParam CreateParam(double iU, double iV);
  virtual void CreateParam(double iU, double iV, QorSurParam& oParam);
  virtual QorSurLimits GetLimits();
  virtual void GetLimits(QorSurLimits& oLimits);
  virtual QorSurLimits GetMaxLimits();
  virtual void GetMaxLimits(QorSurLimits& oLimits);
  virtual void SetLimits(const QorSurLimits& iLimits);
  virtual int GetParam(const QorMathPoint& iPoint, QorSurParam& oParam, const QorSurLimits& iLimits);
  virtual int GetParam(const QorMathPoint& iPoint, QorSurParam& oParam);
  virtual int IsLinear();
  virtual int IsCircular();
  virtual QorSurface* GetGeometricRep();
  virtual QorSurface* CreateOffset(double iOffset);
  virtual void Lock();
  virtual void Unlock();
};
#pragma GCC visibility pop
