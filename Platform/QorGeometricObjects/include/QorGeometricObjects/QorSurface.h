#pragma once
// Surfaces of a factory. The normal of a surface is its own (u-derivative x v-derivative), not the
// oriented normal of a face using it.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeometry.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"
#include <memory>

class QorSurfaceData;

class QorSurface : public QorGeometry {
  QOR_DECLARE_CLASS(QorSurface)
public:
  ~QorSurface() override;
  int IsASurface() const override { return 1; }
  int IsATypeOf(unsigned int iType) const override;
  int GetDimension() const override { return 2; }

  // Parameter box in use (planes: the box given at creation, by default +-QorMathInfinite).
  virtual void GetLimits(QorSurLimits& oLimits) const;
  QorSurLimits GetLimits() const;
  virtual void SetLimits(const QorSurLimits& iLimits);
  virtual QorMathPoint EvalPoint(const QorSurParam& iParam) const;
  virtual void EvalPoint(const QorSurParam& iParam, QorMathPoint& oPoint) const;
  // First derivatives along u and v.
  virtual void EvalFirstDeriv(const QorSurParam& iParam, QorMathVector& oDu, QorMathVector& oDv) const;
  // Unit normal (du x dv); (0, 0, 0) where it is not defined.
  virtual QorMathVector EvalNormal(const QorSurParam& iParam) const;
  virtual void EvalNormal(const QorSurParam& iParam, QorMathDirection& oNormal) const;
  // Parameter of the orthogonal projection of a point (1 on success; distance in oDistance when asked).
  virtual int GetParam(const QorMathPoint& iPoint, QorSurParam& oParam, double* oDistance = nullptr) const;
  // The surface this one is built on (itself for elementary surfaces).
  virtual QorSurface* GetBaseSurface() const;
  // The reference surface (itself).
  virtual QorSurface* GetReferenceSurface() const;
  virtual int IsConfused(const QorSurface* iOther) const;
  void GetBoundingBox(QorMathBox& oBox) const override;
  using QorGeometry::GetBoundingBox;
  int ApplyTransformation(const QorMathTransformation& iTransformation) override;

  QorSurfaceData* GetSurfaceData() const { return _sd.get(); }

protected:
  QorSurface(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData);
  std::unique_ptr<QorSurfaceData> _sd;
};
QOR_DECLARE_GEO_HANDLE(QorSurface, QorGeometry_var)

// Plane: its frame is a QorMathPlane (origin, first and second direction); u and v are lengths along them.
class QorPlane : public QorSurface {
  QOR_DECLARE_CLASS(QorPlane)
public:
  QorPlane(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData);
  // "QorPlaneTpk".
  const char* IsA() const override { return "QorPlaneTpk"; }
  int IsAKindOf(const char* iName) const override;
  int IsATypeOf(unsigned int iType) const override;
  QorMathPlane GetAxis() const;
  void GetAxis(QorMathPlane& oPlane) const { oPlane = GetAxis(); }
  void GetAxis(QorMathPoint& oOrigin, QorMathDirection& oFirst, QorMathDirection& oSecond) const;
  QorMathPlane GetMathPlane() const { return GetAxis(); }
  QorMathPoint GetOrigin() const;
  QorMathDirection GetNormal() const;
  void GetNormal(QorMathPoint& oOrigin, QorMathVector& oNormal) const;
  // Replaces the plane's geometry (refused, answering 0, while a face uses it).
  int SetAxis(const QorMathPlane& iPlane);
};
QOR_DECLARE_GEO_HANDLE(QorPlane, QorSurface_var)

// Circular cylinder: u is the angle (radians) about the axis from the first direction, v the length
// along the third direction.
class QorCylinder : public QorSurface {
  QOR_DECLARE_CLASS(QorCylinder)
public:
  QorCylinder(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData);
  int IsATypeOf(unsigned int iType) const override;
  double GetRadius() const;
  // Origin on the axis, first and second direction of the section, third along the axis.
  QorMathAxis GetAxis() const;
};
QOR_DECLARE_GEO_HANDLE(QorCylinder, QorSurface_var)

// Any other surface (cones, tori, splines, ruled and swept surfaces ...).
class QorGenericSurface : public QorSurface {
  QOR_DECLARE_CLASS(QorGenericSurface)
public:
  QorGenericSurface(QorGeoFactory* iFactory, std::unique_ptr<QorSurfaceData> iData);
};
QOR_DECLARE_GEO_HANDLE(QorGenericSurface, QorSurface_var)
#pragma GCC visibility pop
