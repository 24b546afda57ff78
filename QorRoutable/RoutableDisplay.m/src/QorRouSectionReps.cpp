// Rectangular and round section bodies.
#include "QorRouSectionReps.h"
#include "Kernbase/QorMetaClass.h"
#include "QorMathematics/QorMathConstants.h"

#include <cmath>

// Describes rectangular and round sections as contours of (u, v) points and gives the strips and
// fans that fill their end caps. CreateSection and TriangulateSection are a pair: the outer
// contour runs counter-clockwise and the inner one clockwise, so that inner points are found by
// counting back from n - 1, and the cap lists are built on that numbering. Changing the point
// order or the count per corner in one requires the same change in the other. The last level of
// detail gets no caps.
QOR_IMPLEMENT_CLASS_NOCREATE(QorRouRoundSectionRep, QorRouShapePrismRep, QorKindClass, "QorNull", "QorRoutable")

namespace {
void Point(QorRouShapePrismRep::Section& s, double u, double v)
{
  s.uv.push_back(u);
  s.uv.push_back(v);
}

void AddContour(QorRouShapePrismRep::Section& s, std::initializer_list<int> iPointsPerEdge)
{
  // Each edge's count includes both its ends, which it shares with its neighbours, so {2, 2, 2, 2}
  // describes 4 points, not 8.
  ++s.contours;
  s.edgesPerContour.push_back(int(iPointsPerEdge.size()));
  s.closed.push_back(1);
  for (int p : iPointsPerEdge) s.pointsPerEdge.push_back(p);
  s.edges += int(iPointsPerEdge.size());
}

void Strip(QorRouShapePrismRep::CapLists& c, const std::vector<int>& iPoints)
{
  for (int p : iPoints) c.strips.push_back(3 * p);
  c.stripLengths.push_back(int(iPoints.size()));
}

void Fan(QorRouShapePrismRep::CapLists& c, const std::vector<int>& iPoints)
{
  for (int p : iPoints) c.fans.push_back(3 * p);
  c.fanLengths.push_back(int(iPoints.size()));
}

// Half the distance between vertex 0 and the vertex across the section (point n/2, of the second block
// when extruded), and their midpoint.
void AcrossSphere(const std::vector<float>& v, int iFlat, int n, double& oRadius, QorMathPointf& oCentre)
{
  // For a solid rectangle n is 4: a flat section uses point 2, the corner diagonally across, and
  // an extruded one uses point 4 + 2 = 6, the same corner in the second block.
  int far = iFlat ? n / 2 : n + n / 2;
  if (3 * far + 2 >= int(v.size())) {
    oRadius = 0.0;
    oCentre = QorMathPointf();
    return;
  }
  float a[3] = {v[0], v[1], v[2]}, b[3] = {v[size_t(3 * far)], v[size_t(3 * far + 1)], v[size_t(3 * far + 2)]};
  oCentre = QorMathPointf((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
  float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  oRadius = double(std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0f);
}
}  // namespace

// Rectangle.
QorRouRectSectionRep::QorRouRectSectionRep(double iD, double iBf, double iT, double iR1, double iOffsetU,
                                           double iOffsetV, const QorMathPlane& iSectionPlane,
                                           const QorMathVector& iExtrusion, double iReserved,
                                           const QorMathPlane& iEndPlane, const QorMathPlane& iStartPlane,
                                           unsigned char iCapAtStart, unsigned char iCapAtEnd)
    : QorRouShapePrismRep(iOffsetU, iOffsetV, iSectionPlane, iExtrusion, iReserved, iEndPlane, iStartPlane,
                          iCapAtStart, iCapAtEnd),
      _d(iD), _bf(iBf), _t(iT), _r1(iR1), _hollow(iT != 0.0 ? 1 : 0)
{
  // Only a rounded section gets a second level, since CornerPoints and CreateSection square the
  // corners above level 0.
  if (_r1 > 0.0) {
    SetNumberOfLOD(2);
    SetLODsag(1, 0.875);
    SetLODsag(2, 0.99);
  } else {
    SetNumberOfLOD(1);
    SetLODsag(1, 200.0);
  }
}

QorRouRectSectionRep::~QorRouRectSectionRep() {}

int QorRouRectSectionRep::CornerPoints(int iLevel) const
{
  double r = (iLevel > 0 && _r1 > 0.0) ? 0.0 : _r1;
  // Must give the same k as CreateSection, because the cap lists index the arcs by it; 0 stands
  // for sharp corners.
  return r > 0.0 ? ComputeDiscretisationAngle(r, QorPI / 2.0, 1.0) : 0;
}

QorRouShapePrismRep::Section QorRouRectSectionRep::CreateSection(int iLevel)
{
  Section s;
  const double F = _bf / 2.0, I = _d / 2.0;
  const double r = (iLevel > 0 && _r1 > 0.0) ? 0.0 : _r1;
  const bool inner = _hollow && iLevel != GetLevelCount() - 1;
  if (r > 0.0) {
    const int k = ComputeDiscretisationAngle(r, QorPI / 2.0, 1.0);
    AddContour(s, {k, 2, k, 2, k, 2, k, 2});
    // Arc centres, starting at positive u and negative v and going counter-clockwise. With a width
    // of 10, a height of 6 and r = 1 the first centre is (4, -2) and its arc runs from (4, -3) to
    // (5, -2).
    const double cu[4] = {F - r, F - r, r - F, r - F}, cv[4] = {r - I, I - r, I - r, r - I};
    for (int q = 0; q < 4; ++q) {
      const double start = -QorPI / 2.0 + q * QorPI / 2.0;
      for (int j = 0; j < k; ++j) {
        // Dividing by k - 1 puts points on both ends of the quarter turn; it needs k to be at
        // least 2.
        double a = start + (QorPI / 2.0) * j / (k - 1);
        Point(s, cu[q] + r * std::cos(a), cv[q] + r * std::sin(a));
      }
    }
  } else {
    AddContour(s, {2, 2, 2, 2});
    Point(s, F, -I);
    Point(s, F, I);
    Point(s, -F, I);
    Point(s, -F, -I);
  }
  if (inner) {
    AddContour(s, {2, 2, 2, 2});
    // The inside of the wall has sharp corners even when the outside is rounded, and runs
    // clockwise from the corner at negative u and negative v.
    Point(s, _t - F, _t - I);
    Point(s, _t - F, I - _t);
    Point(s, F - _t, I - _t);
    Point(s, F - _t, _t - I);
  }
  s.points = int(s.uv.size() / 2);
  return s;
}

QorRouShapePrismRep::CapLists QorRouRectSectionRep::TriangulateSection(int iLevel, const Section& iSection)
{
  CapLists c;
  if (iLevel == GetLevelCount() - 1) return c;
  const int n = iSection.points;
  const int k = CornerPoints(iLevel);
  if (!_hollow || iSection.contours < 2) {
    std::vector<int> strip;
    // Zigzags across the section from both ends of the numbering: n = 4 gives 3, 0, 2, 1.
    for (int i = 0; i < n / 2; ++i) {
      strip.push_back(n - 1 - i);
      strip.push_back(i);
    }
    Strip(c, strip);
  } else if (k > 0) {
    // Each inner corner is the centre of a fan over its outer arc, taken backwards. The strips
    // below fill the straight walls between the fans, the last one wrapping round to point 0.
    for (int e = 0; e < 4; ++e) {
      std::vector<int> fan{n - 1 - e};
      for (int p = k * (e + 1) - 1; p >= k * e; --p) fan.push_back(p);
      Fan(c, fan);
    }
    for (int i = 1; i <= 3; ++i) Strip(c, {i * k - 1, n - i, i * k, n - 1 - i});
    Strip(c, {4 * k - 1, n - 4, 0, n - 1});
  } else {
    // Pairs each outer corner with the inner corner beside it, 0 with 7, 1 with 6 and so on for n
    // = 8, and repeats the first pair to close the ring.
    Strip(c, {0, n - 1, 1, n - 2, 2, n - 3, 3, n - 4, 0, n - 1});
  }
  return c;
}

void QorRouRectSectionRep::ComputeBoundingSphere(int iFlat, int iPointCount, double& oRadius, QorMathPointf& oCentre)
{
  AcrossSphere(GetVertexArray(0), iFlat, iPointCount, oRadius, oCentre);
}

// Circle.
QorRouRoundSectionRep::QorRouRoundSectionRep(double iDiameter, double iT, double iOffsetU, double iOffsetV,
                                             const QorMathPlane& iSectionPlane, const QorMathVector& iExtrusion,
                                             double iReserved, const QorMathPlane& iEndPlane,
                                             const QorMathPlane& iStartPlane, unsigned char iCapAtStart,
                                             unsigned char iCapAtEnd)
    : QorRouShapePrismRep(iOffsetU, iOffsetV, iSectionPlane, iExtrusion, iReserved, iEndPlane, iStartPlane,
                          iCapAtStart, iCapAtEnd),
      _diameter(iDiameter), _t(iT), _hollow(iT != 0.0 ? 1 : 0)
{
  SetNumberOfLOD(1);
  SetLODsag(1, 200.0);
}

QorRouRoundSectionRep::~QorRouRoundSectionRep() {}

QorRouShapePrismRep::Section QorRouRoundSectionRep::CreateSection(int iLevel)
{
  Section s;
  const double rho = _diameter / 2.0;
  const double f = iLevel == 2 ? 4.0 : iLevel == 3 ? 8.0 : 1.0;
  const int k = ComputeDiscretisationAngle(rho, QorPI, f);
  // k points cover a half circle with both its ends, so the whole circle has 2k - 2: k = 5 gives
  // steps of 45 degrees and 8 points.
  const double delta = QorPI / (k - 1);
  AddContour(s, {k, k});
  for (int g = 0; g <= 2 * k - 3; ++g) Point(s, rho * std::cos(g * delta), rho * std::sin(g * delta));
  if (_hollow && iLevel != 3) {
    AddContour(s, {k, k});
    // Starts one step clockwise and ends at a full turn, so the last inner point has the same
    // angle as outer point 0, its partner in the cap strip.
    for (int j = 1; j <= 2 * k - 2; ++j)
      Point(s, (rho - _t) * std::cos(-j * delta), (rho - _t) * std::sin(-j * delta));
  }
  s.points = int(s.uv.size() / 2);
  return s;
}

QorRouShapePrismRep::CapLists QorRouRoundSectionRep::TriangulateSection(int iLevel, const Section& iSection)
{
  CapLists c;
  if (iLevel == GetLevelCount() - 1) return c;
  const int n = iSection.points;
  std::vector<int> strip;
  for (int i = 0; i < n / 2; ++i) {
    strip.push_back(i);
    strip.push_back(n - 1 - i);
  }
  if (iSection.contours > 1) {
    strip.push_back(0);
    strip.push_back(n - 1);
  }
  Strip(c, strip);
  return c;
}

void QorRouRoundSectionRep::ComputeBoundingSphere(int iFlat, int iPointCount, double& oRadius,
                                                  QorMathPointf& oCentre)
{
  AcrossSphere(GetVertexArray(0), iFlat, iPointCount, oRadius, oCentre);
}
