#pragma once
// Curves of a factory. A curve keeps its own parametrisation; its limits are the parameter range in
// use (the trimming of the edge that uses it). Edge curves are the geometry of edges: their 3D curve
// first, then the curves on the adjacent surfaces.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeometry.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include <memory>

class QorCurveData;

class QorCurve : public QorGeometry {
  QOR_DECLARE_CLASS(QorCurve)
public:
  ~QorCurve() override;
  int IsACurve() const override { return 1; }
  int IsATypeOf(unsigned int iType) const override;
  int GetDimension() const override { return 1; }

  // Parameter range in use.
  virtual void GetLimits(QorCrvLimits& oLimits) const;
  QorCrvLimits GetLimits() const;
  void GetLimits(QorCrvParam& oStart, QorCrvParam& oEnd) const;
  virtual void SetLimits(const QorCrvLimits& iLimits);
  // Point (and first derivative) at a parameter.
  virtual QorMathPoint EvalPoint(const QorCrvParam& iParam) const;
  virtual void Eval(const QorCrvParam& iParam, QorMathPoint& oPoint, QorMathVector& oFirstDeriv) const;
  // Parameter of the projection of a point (1 on success); the distance in oDistance when asked.
  virtual int GetParam(const QorMathPoint& iPoint, QorCrvParam& oParam, double* oDistance = nullptr) const;
  // Length between the limits.
  virtual double GetLength() const;
  // The math curve (QorMathCircle for circles); null when there is none.
  virtual std::unique_ptr<QorMathCurve> GetMathCurve() const;
  // 1 when both are the same geometric curve (identity, or equal definition within resolution).
  virtual int IsConfused(const QorCurve* iOther) const;
  void GetBoundingBox(QorMathBox& oBox) const override;
  using QorGeometry::GetBoundingBox;
  int ApplyTransformation(const QorMathTransformation& iTransformation) override;

  QorCurveData* GetCurveData() const { return _cd.get(); }

protected:
  QorCurve(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData);
  std::unique_ptr<QorCurveData> _cd;
};
QOR_DECLARE_GEO_HANDLE(QorCurve, QorGeometry_var)

class QorLine : public QorCurve {
  QOR_DECLARE_CLASS(QorLine)
public:
  QorLine(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData);
  int IsATypeOf(unsigned int iType) const override;
  QorMathPoint GetOrigin() const;
  QorMathDirection GetDirection() const;
  // Point at the start limit and at the end limit.
  QorMathPoint GetStartPoint() const;
  QorMathPoint GetEndPoint() const;
};
QOR_DECLARE_GEO_HANDLE(QorLine, QorCurve_var)

class QorConic : public QorCurve {
  QOR_DECLARE_CLASS(QorConic)
public:
  QorConic(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData);
  int IsATypeOf(unsigned int iType) const override;
  // 1 circle, 2 ellipse, 3 parabola, 4 hyperbola.
  virtual int GetConicType() const;
};
QOR_DECLARE_GEO_HANDLE(QorConic, QorCurve_var)

class QorCircle : public QorConic {
  QOR_DECLARE_CLASS(QorCircle)
public:
  QorCircle(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData);
  int IsATypeOf(unsigned int iType) const override;
  int GetConicType() const override { return 1; }
  double GetRadius() const;
  QorMathPoint GetCenter() const;
  // Axis of the circle (the normal of its plane).
  QorMathDirection GetAxis() const;
  std::unique_ptr<QorMathCurve> GetMathCurve() const override;
};
QOR_DECLARE_GEO_HANDLE(QorCircle, QorConic_var)

// Any other 3D curve (splines, offsets, ...).
class QorGenericCurve : public QorCurve {
  QOR_DECLARE_CLASS(QorGenericCurve)
public:
  QorGenericCurve(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData);
};
QOR_DECLARE_GEO_HANDLE(QorGenericCurve, QorCurve_var)

// A curve lying on a surface, given in the surface's parameters (a line between two parameters, or an arc).
class QorPCurve : public QorCurve {
  QOR_DECLARE_CLASS(QorPCurve)
public:
  QorPCurve(QorGeoFactory* iFactory, std::unique_ptr<QorCurveData> iData, QorSurface* iSurface);
  ~QorPCurve() override;
  int IsATypeOf(unsigned int iType) const override;
  QorSurface* GetSurface() const { return _surface; }
  // Surface parameter at a curve parameter.
  QorSurParam EvalSurParam(const QorCrvParam& iParam) const;
  void GetAllLinks(QorListPtrQorGeometry& oLinks) const override;

private:
  QorSurface* _surface; // one reference
};
QOR_DECLARE_GEO_HANDLE(QorPCurve, QorCurve_var)

class QorPLine : public QorPCurve {
  QOR_DECLARE_CLASS(QorPLine)
public:
  using QorPCurve::QorPCurve;
};
QOR_DECLARE_GEO_HANDLE(QorPLine, QorPCurve_var)

class QorPCircle : public QorPCurve {
  QOR_DECLARE_CLASS(QorPCircle)
public:
  using QorPCurve::QorPCurve;
  double GetRadius() const;
};
QOR_DECLARE_GEO_HANDLE(QorPCircle, QorPCurve_var)

// The geometry of an edge: its 3D curve, then the curves on the surfaces of the faces around it. The
// edge curve is parametrised like its 3D curve; its limits are the edge's range.
class QorEdgeCurve : public QorCurve {
  QOR_DECLARE_CLASS(QorEdgeCurve)
public:
  QorEdgeCurve(QorGeoFactory* iFactory, QorCurve* iCurve3D, const QorCrvLimits& iLimits);
  ~QorEdgeCurve() override;
  int IsATypeOf(unsigned int iType) const override;
  // Number of curves (1 + curves on surfaces), and curve i from 1 (1 is the 3D curve, type QorCurve3DType).
  int GetNumberOfCurves() const;
  QorCurve* GetCurve(int iIndex) const;
  QorCurve* GetCurve3D() const { return _curve3D; }
  void AddCurveOnSurface(QorPCurve* iCurve);
  QorCrvParam GetStartParam() const;
  QorCrvParam GetEndParam() const;
  std::unique_ptr<QorMathCurve> GetMathCurve() const override;
  void GetAllLinks(QorListPtrQorGeometry& oLinks) const override;

private:
  QorCurve* _curve3D;            // one reference
  QorListPtrQorCurve _onSurfaces; // one reference each
};
QOR_DECLARE_GEO_HANDLE(QorEdgeCurve, QorCurve_var)
#pragma GCC visibility pop
