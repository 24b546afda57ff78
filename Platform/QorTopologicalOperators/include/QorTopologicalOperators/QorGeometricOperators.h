#pragma once
// Projections, intersections, distances and the point-on-face position. Skill values are accepted
// and ignored. Points these operators create in the factory belong to the caller (removed by it).
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorTopologicalOperators/QorTopOperator.h"
#include <vector>

// Base of the operators answering numbers and points rather than bodies.
class QorGeoOperator {
public:
  explicit QorGeoOperator(QorGeoFactory* iFactory);
  virtual ~QorGeoOperator();
  // 0 on success.
  virtual int Run() = 0;
  QorGeoFactory* GetFactory() const { return _factory; }

private:
  QorGeoFactory* _factory; // one reference
};

// Orthogonal projection of a curve (between its limits) on a surface.
class QorProjectionOperator : public QorGeoOperator {
public:
  QorProjectionOperator(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface, const QorSurLimits* iLimits);
  ~QorProjectionOperator() override;
  int Run() override;
  // The projected curve (a curve of the factory, the caller's once read); null when none.
  QorCurve* GetCurve();
  // 1 when the images of the curve's start and end come in reverse parameter order.
  int IsReversed() const { return _reversed; }

private:
  QorCurve* _curve;
  QorSurface* _surface;
  QorCurve* _result = nullptr;
  bool _taken = false;
  int _reversed = 0;
};
QorProjectionOperator* CreateProjection(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface,
                                        const QorSurLimits* iLimits = nullptr, const QorMathDirection* iDirection = nullptr,
                                        int iSkill = 0);

// Points where a line from a point along a direction meets a surface.
class QorProjectionInDirection : public QorGeoOperator {
public:
  QorProjectionInDirection(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface,
                           const QorMathDirection& iDirection);
  ~QorProjectionInDirection() override;
  int Run() override;
  int GetNumberOfSolutions() const { return static_cast<int>(_sol.size()); }
  // Solution i from 1: point, surface parameter, signed distance along the direction.
  int GetSolution(int iIndex, QorMathPoint& oPoint, QorSurParam& oParam, double& oDistance) const;

private:
  struct Sol {
    QorMathPoint p;
    QorSurParam uv;
    double d;
  };
  QorMathPoint _p;
  QorSurface* _surface;
  QorMathDirection _dir;
  std::vector<Sol> _sol;
};
QorProjectionInDirection* CreateProjectionInDirectionPtSur(QorGeoFactory* iFactory, const QorMathPoint& iPoint,
                                                           QorSurface* iSurface, const QorMathDirection& iDirection);

// Intersection points of a curve with a surface, or of two curves (within their limits; curves meet
// where they come within the resolution).
class QorIntersectionOperator : public QorGeoOperator {
public:
  QorIntersectionOperator(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface);
  QorIntersectionOperator(QorGeoFactory* iFactory, QorCurve* iCurve, QorCurve* iOther);
  ~QorIntersectionOperator() override;
  int Run() override;
  int GetNumberOfPoints() const { return static_cast<int>(_points.size()); }
  QorMathPoint GetPoint(int iIndex) const;
  // Parameter on the (first) curve of point i.
  double GetParam(int iIndex) const;

private:
  QorCurve* _curve;
  QorSurface* _surface = nullptr;
  QorCurve* _other = nullptr;
  std::vector<QorMathPoint> _points;
  std::vector<double> _params;
};
QorIntersectionOperator* CreateIntersection(QorGeoFactory* iFactory, QorCurve* iCurve, QorSurface* iSurface, int iSkill = 0);
QorIntersectionOperator* CreateIntersection(QorGeoFactory* iFactory, QorCurve* iCurve, QorCurve* iOther, int iSkill = 0);

// Position of a point with respect to a face: -1 inside, 0 on the boundary (within resolution), 1 outside.
int QorPointOnFacePosition(const QorMathPoint& iPoint, QorFace* iFace);

// Minimum distances.
class QorDistanceOperator : public QorGeoOperator {
public:
  // Point to surface (parameter of the projection), point to curve, cell to cell (points on each cell
  // created in the factory when iPoints is 1), vertex to vertex.
  QorDistanceOperator(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface, int iFlag = 1);
  QorDistanceOperator(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorCurve* iCurve);
  QorDistanceOperator(QorGeoFactory* iFactory, QorCell* iFirst, QorCell* iSecond, int iPoints = 1);
  ~QorDistanceOperator() override;
  int Run() override;
  double GetDistance() const { return _distance; }
  QorSurParam GetSurParam() const { return _uv; }
  QorCrvParam GetCrvParam() const { return QorCrvParam(_t); }
  // Points on the first and the second object (factory points; the caller removes them).
  QorPoint* GetFirstPoint() const { return _p1; }
  QorPoint* GetSecondPoint() const { return _p2; }
  QorMathPoint GetFirstMathPoint() const { return _m1; }
  QorMathPoint GetSecondMathPoint() const { return _m2; }

private:
  int _form;
  QorMathPoint _point;
  QorSurface* _surface = nullptr;
  QorCurve* _curve = nullptr;
  QorCell* _c1 = nullptr;
  QorCell* _c2 = nullptr;
  int _points;
  double _distance = 0.0, _t = 0.0;
  QorSurParam _uv;
  QorMathPoint _m1, _m2;
  QorPoint* _p1 = nullptr;
  QorPoint* _p2 = nullptr;
};
QorDistanceOperator* CreateDistanceMin(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface,
                                       int iFlag = 1, int iSkill = 0);
QorDistanceOperator* CreateDistanceMin(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorCurve* iCurve, int iSkill = 0);
QorDistanceOperator* CreateDistanceMin(QorGeoFactory* iFactory, QorCell* iFirst, QorCell* iSecond, int iSkill = 1,
                                       int iPoints = 1);

// Point to surface, as the mechanical modeler asks it: a factory object (the caller frees it with the
// factory's Remove), computed when created; the closest point is a factory point the caller removes.
class QorDistanceMinPtSur : public QorGeometry {
  QOR_DECLARE_CLASS(QorDistanceMinPtSur)
public:
  QorDistanceMinPtSur(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface);
  ~QorDistanceMinPtSur() override;
  // 0 on success.
  int Run();
  double GetDistance() const { return _distance; }
  QorSurParam GetSurParam() const { return _uv; }
  void GetSurParam(QorSurParam& oParam) const { oParam = _uv; }
  QorMathPoint GetClosestPoint() const { return _closest; }
  // The closest point as a point of the factory (made on first request; the caller removes it).
  QorPoint* GetResultPoint();

private:
  QorMathPoint _point, _closest;
  QorSurface* _surface;
  QorSurParam _uv;
  double _distance = 0.0;
  QorPoint* _result = nullptr;
};
class QorDynCreateDistanceMin {
public:
  // From a point (math or factory point) to a surface; options accepted (1, 0 in the system's use).
  static QorDistanceMinPtSur* Create(QorGeoFactory* iFactory, const QorMathPoint& iPoint, QorSurface* iSurface,
                                     int iOption1 = 1, int iOption2 = 0);
  static QorDistanceMinPtSur* Create(QorGeoFactory* iFactory, QorPoint* iPoint, QorSurface* iSurface, int iOption1 = 1,
                                     int iOption2 = 0);
};

// Minimum distance between two bodies with the support cells and points on each.
class QorDistanceTopoOperator : public QorGeoOperator {
public:
  QorDistanceTopoOperator(QorGeoFactory* iFactory, QorBody* iFirst, QorBody* iSecond, int iPointMode = 1);
  ~QorDistanceTopoOperator() override;
  int Run() override;
  double GetDistance() const { return _distance; }
  // Support cells (a vertex, an edge or a face of each body).
  QorCell* GetFirstSupport() const { return _s1; }
  QorCell* GetSecondSupport() const { return _s2; }
  // Points: a point on an edge curve when the support is an edge; the caller removes them.
  QorPoint* GetFirstPoint() const { return _p1; }
  QorPoint* GetSecondPoint() const { return _p2; }

private:
  QorBody* _b1;
  QorBody* _b2;
  int _mode;
  double _distance = 0.0;
  QorCell* _s1 = nullptr;
  QorCell* _s2 = nullptr;
  QorPoint* _p1 = nullptr;
  QorPoint* _p2 = nullptr;
};
QorDistanceTopoOperator* CreateDistanceMinTopo(QorGeoFactory* iFactory, QorBody* iFirst, QorBody* iSecond, int iPointMode = 1);
#pragma GCC visibility pop
