/*
 * Gives every kind of point one way to report its position, the virtual GetMathPoint, whatever the
 * point stores. A Cartesian point returns the coordinates it holds, while a point on an edge curve
 * keeps a curve and a parameter instead. Laws share only the QorGeometry base with points and hold
 * a value with two limits.
 */
#pragma once
// Points of a factory and laws.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeometry.h"
#include "QorMathematics/QorMathPoint.h"

class QorPoint : public QorGeometry {
  QOR_DECLARE_CLASS(QorPoint)
public:
  int IsAPoint() const override { return 1; }
  int IsATypeOf(unsigned int iType) const override;
  int GetDimension() const override { return 0; }
  virtual QorMathPoint GetMathPoint() const = 0;
  void GetCoord(double& oX, double& oY, double& oZ) const;
  // Overriding this overload alone would hide the base's form that returns a box by value; the
  // using declaration keeps both callable on a point.
  void GetBoundingBox(QorMathBox& oBox) const override;
  using QorGeometry::GetBoundingBox;

protected:
  explicit QorPoint(QorGeoFactory* iFactory) : QorGeometry(iFactory) {}
};
QOR_DECLARE_GEO_HANDLE(QorPoint, QorGeometry_var)

class QorCartesianPoint : public QorPoint {
  QOR_DECLARE_CLASS(QorCartesianPoint)
public:
  QorCartesianPoint(QorGeoFactory* iFactory, const QorMathPoint& iPoint) : QorPoint(iFactory), _p(iPoint) {}
  QorMathPoint GetMathPoint() const override { return _p; }
  // Changes the position in place: the object stays the same, so every holder reads the new
  // position from GetMathPoint.
  void SetMathPoint(const QorMathPoint& iPoint) { _p = iPoint; }
  int ApplyTransformation(const QorMathTransformation& iTransformation) override;

private:
  QorMathPoint _p;
};
QOR_DECLARE_GEO_HANDLE(QorCartesianPoint, QorPoint_var)

// A point lying on an edge curve at a parameter.
class QorPointOnEdgeCurve : public QorPoint {
  QOR_DECLARE_CLASS(QorPointOnEdgeCurve)
public:
  QorPointOnEdgeCurve(QorGeoFactory* iFactory, QorEdgeCurve* iCurve, double iParam);
  ~QorPointOnEdgeCurve() override;
  QorMathPoint GetMathPoint() const override;
  // Adds no reference, so a caller keeping the curve beyond the point's life must take its own.
  QorEdgeCurve* GetEdgeCurve() const { return _curve; }
  double GetParam() const { return _t; }
  QorCrvParam GetCrvParam() const { return QorCrvParam(_t); }
  void GetAllLinks(QorListPtrQorGeometry& oLinks) const override;

private:
  QorEdgeCurve* _curve; // one reference
  double _t;
};
QOR_DECLARE_GEO_HANDLE(QorPointOnEdgeCurve, QorPoint_var)

// A law of one variable; the platform makes constant laws.
class QorLaw : public QorGeometry {
  QOR_DECLARE_CLASS(QorLaw)
public:
  QorLaw(QorGeoFactory* iFactory, double iValue, double iLow, double iHigh);
  int IsATypeOf(unsigned int iType) const override;
  // Value at t (the constant).
  double Evaluate(double t) const;
  void GetLimits(double& oLow, double& oHigh) const { oLow = _low; oHigh = _high; }
  double GetConstantValue() const { return _value; }

private:
  // No setter exists for these, so another value or range means another law object.
  double _value, _low, _high;
};
QOR_DECLARE_GEO_HANDLE(QorLaw, QorGeometry_var)
#pragma GCC visibility pop
