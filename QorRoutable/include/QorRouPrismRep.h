#pragma once
// Display representation of a prism whose section is one or more planar polygons given as 3D points:
// the points are projected onto the section plane, the polygon through all of them (in order) is
// triangulated for the caps, and the base extrudes it between the two clipping planes.
//
// The caller's three arrays (edges per contour, points per edge, points) are not copied: they must stay
// valid until Create has returned. Every contour is closed; a contour of n straight edges has n points and
// n entries 2 in the points-per-edge array.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMath2D.h"
#include "QorRouShapePrismRep.h"

class QorRouPrismRep : public QorRouShapePrismRep {
public:
  QorRouPrismRep(const QorMathPlane& iSectionPlane, int iContourCount, const int* iEdgesPerContour, int iEdgeCount,
                 int iPointCount, const int* iPointsPerEdge, const QorMathPoint* iPoints,
                 const QorMathVector& iExtrusion, const QorMathPlane& iEndPlane, const QorMathPlane& iStartPlane,
                 unsigned char iCapAtStart, unsigned char iCapAtEnd);
  ~QorRouPrismRep() override;
  QorRouPrismRep(const QorRouPrismRep&) = delete;
  QorRouPrismRep& operator=(const QorRouPrismRep&) = delete;

  // Triangles covering the polygon through the points in order (edge i joins point i and point i + 1 mod n):
  // 3 point indices per triangle, each counter-clockwise. Nothing for fewer than 3 points.
  static std::vector<int> TriangulatePolygon(const std::vector<QorMathPoint2D>& iPoints);

private:
  Section CreateSection(int iLevel) override;
  CapLists TriangulateSection(int iLevel, const Section& iSection) override;

  QorMathPlane _plane;
  int _contours;
  const int* _edgesPerContour;
  int _edges;
  int _points;
  const int* _pointsPerEdge;
  const QorMathPoint* _input;
};
#pragma GCC visibility pop
