// Segment-string services: smart route, closest point, projection, mirror move, turn-radius check.
#include "QorRouSegmentsStringServices.h"
#include "QorIRouNode.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorMathematics/QorMathConstants.h"
#include <cmath>
#include <vector>

namespace {
constexpr double kCoincide = 0.01;  // two points coincide, a point lies on a plane

// The entry points use these overloads to turn away NaN and infinite input before any geometry is
// computed.
bool Finite(double v) { return std::isfinite(v); }
bool Finite(const QorMathPoint& p) { return Finite(p.GetX()) && Finite(p.GetY()) && Finite(p.GetZ()); }
bool Finite(const QorMathVector& v) { return Finite(v.GetX()) && Finite(v.GetY()) && Finite(v.GetZ()); }

// The unit vector of diff is aligned with dir when their scalar product lies strictly within
// (0.9999, 1.0001); a null difference is never aligned.
bool Aligned(const QorMathVector& diff, const QorMathVector& dir)
{
  double n = diff.Norm();
  if (!(n > QorMathNullVectorLength)) return false;
  // For dir (1,0,0), a diff of (10,0.1,0) gives 0.99995 and is aligned, while (10,0.2,0) gives
  // 0.9998 and is not. An opposite diff gives -1 and is not aligned either.
  double c = diff.Dot(dir) / n;
  return c > 0.9999 && c < 1.0001;
}

QorMathPoint Middle(const QorMathPoint& a, const QorMathPoint& b) { return a + 0.5 * (b - a); }

// Side direction chosen by a route mode: 1 the plane's second direction, otherwise its first.
QorMathVector SideDirection(const QorMathPlane& plane, int mode)
{
  // Modes 0 and 2 both end at the first direction; the shortened route of mode 2 is made by the
  // caller.
  return mode == 1 ? plane.GetSecondDirection().GetVector() : plane.GetFirstDirection().GetVector();
}

// K1 and K2 are the points where the two lines come nearest to each other. If both lie ahead of
// their ends, they alone form the route and the result is 1: P1 (0,0,0) along (1,0,0) and P2
// (100,50,0) along (0,-1,0) give the single point (100,0,0). Otherwise the route goes round and
// the result is 2.
int RouteAcrossCrossingLines(const QorMathPoint& P1, const QorMathDirection& D1, const QorMathPoint& P2,
                             const QorMathDirection& V, const QorMathPoint& K1, const QorMathPoint& K2, int startFlag,
                             const int* modes, double d, std::vector<QorMathPoint>& route)
{
  // An end also counts as pointing away when the nearest point falls on it, since no run would be
  // left between them.
  bool startAway = P1.DistanceTo(K1) <= kCoincide || Aligned(P1 - K1, D1);
  bool endAway = P2.DistanceTo(K2) <= kCoincide || Aligned(P2 - K2, V);
  bool apart = K1.DistanceTo(K2) > kCoincide;
  if (!startAway && !endAway) {
    if (apart) route.push_back(K1);
    route.push_back(K2);
    return 1;
  }
  double q = d / 4.0;
  QorMathPoint Q1 = P1 + q * D1, Q2 = P2 + q * V;
  // With another start flag Q1 is left out of the route, but it still shapes the points that
  // follow.
  if (startFlag == 0) route.push_back(Q1);
  if (modes[0] == 0) {
    QorMathPlane plane(Q2, V.GetVector());
    // Example with d 40: P1 (0,0,0) along (-1,0,0) and P2 (100,50,0) along (0,-1,0) give Q1
    // (-10,0,0) and Q2 (100,40,0). The plane is y = 40, so the route is Q1, (-10,40,0), Q2.
    route.push_back(Q1.Projection(plane));
    if (apart) route.push_back(K1.Projection(plane));
  } else {
    QorMathPlane plane(Q1, D1.GetVector());
    if (apart) route.push_back(K2.Projection(plane));
    route.push_back(Q2.Projection(plane));
    // Mode 2 keeps just the first point, so with Q2 the route has two points.
    if (modes[0] == 2 && route.size() > 1) route.resize(1);
  }
  route.push_back(Q2);
  return 2;
}

// Lays a plane across the runs, projects the ends onto it as A and B and joins these by a dogleg.
// For P1 (0,0,0) along (1,0,0), P2 (100,50,0) along (-1,0,0) and start flag 0, the plane is x =
// 50, A is (50,0,0) and B is (50,50,0).
int RouteBetweenParallelLines(const QorMathPoint& P1, const QorMathDirection& D1, const QorMathPoint& P2,
                              const QorMathDirection& V, int startFlag, const int* modes, double d,
                              std::vector<QorMathPoint>& route)
{
  int result = 1;
  // Working plane across the runs.
  QorMathPoint O = startFlag == 0 ? Middle(P1, P2) : P1;
  QorMathPlane plane(O, V.GetVector());
  // A plane through P2 would leave no run at that end. SetOrigin only shifts the plane, so the
  // side directions used below stay the same.
  if (plane.Distance(P2) <= kCoincide) plane.SetOrigin(O + (d / 4.0) * D1);
  QorMathPoint A = P1.Projection(plane), B = P2.Projection(plane);
  bool startBehind = false, endBehind = false, cut = false;
  // The start would have to run backwards to reach the plane, so the plane moves a quarter of d
  // ahead of P1 and both projections are taken again.
  if (startFlag == 0 && Aligned(P1 - A, D1)) {
    startBehind = true;
    plane.SetOrigin(P1 + (d / 4.0) * D1);
    A = P1.Projection(plane);
    B = P2.Projection(plane);
  }
  // The same test for the other end. If both ends point away, the first A enters the route and a
  // side step of half d leads past before the plane moves ahead of P2.
  if (Aligned(P2 - B, V)) {
    endBehind = true;
    plane.SetOrigin(P2 + (d / 4.0) * V);
    if (startBehind) {
      route.push_back(A);
      QorMathVector e;
      if (modes[0] == 2)
        cut = true;  // no side step
      else
        e = SideDirection(plane, modes[0]);
      // The side step must lead towards the second line, so e is reversed when the foot of A on
      // that line lies on the other side.
      QorMathPoint foot = A.Projection(QorMathLine(P2, V));
      if ((foot - A).Dot(e) < 0.0) e = -e;
      A = A + (d / 2.0) * e;
      route.push_back(A);
    }
    // A and B have to follow the moved plane, or the dogleg would not lie in it.
    A = A.Projection(plane);
    B = B.Projection(plane);
  }
  route.push_back(A);
  // Dogleg side.
  int mode = modes[0];
  if (startBehind && endBehind) {
    mode = modes[1];
    result = 3;
  }
  QorMathVector e = SideDirection(plane, mode);
  if (mode == 2) cut = true;
  // C carries the part of the way from A to B that runs along e: A (0,0,0), B (30,40,0) and e
  // (1,0,0) give C (30,0,0). A corner that falls on A or B is left out.
  QorMathPoint C = A + ((B - A).Dot(e)) * e;
  if (C.DistanceTo(A) > kCoincide && C.DistanceTo(B) > kCoincide) route.push_back(C);
  // Mode 2 drops the corners and joins the first point straight to B.
  if (cut) route.resize(1);
  if (A.DistanceTo(B) > kCoincide) route.push_back(B);
  if (route.size() >= 2) {
    // A chord along an axis of the working plane makes a direct route; a null chord does not.
    QorMathVector g = route.front() - route.back();
    result = 2;
    if (g.Normalize()) {
      for (const QorMathDirection* axis : {&plane.GetFirstDirection(), &plane.GetSecondDirection(), &plane.GetNormal()}) {
        double c = std::fabs(g.Dot(*axis));
        if (c > 0.999 && c < 1.001) result = 1;
      }
    }
  } else if (route.front().DistanceTo(P1) <= kCoincide || route.front().DistanceTo(P2) <= kCoincide) {
    // A lone point on one of the ends would give a run of no length, so it is replaced by a point
    // half of d out of P1.
    route.front() = P1 + (d / 2.0) * D1;
  }
  return result;
}

// Ends that face each other need one point: P1 (0,0,0) along (1,0,0) and P2 (100,0,0) along
// (-1,0,0) with d 20 give (10,0,0) and the result 1. Otherwise four points lead out of P1,
// sideways by half of d, back parallel to the line and into P2, with the result 2.
int RouteAlongOneLine(const QorMathPoint& P1, const QorMathDirection& D1, const QorMathPoint& P2,
                      const QorMathDirection& V, const int* modes, double d, std::vector<QorMathPoint>& route)
{
  bool startAway = Aligned(P1 - P2, D1);
  bool endAway = Aligned(P2 - P1, V);
  double h = d / 2.0;
  if (!startAway && !endAway) {
    route.push_back(P1 + h * D1);
    return 1;
  }
  QorMathPoint M = P1 + h * D1;
  QorMathPlane plane(M, D1.GetVector());
  // Unlike in SideDirection, mode 2 takes the second direction here.
  QorMathVector e = modes[0] == 0 ? plane.GetFirstDirection().GetVector() : plane.GetSecondDirection().GetVector();
  QorMathPoint end = P2 + h * V;
  route.push_back(M);
  route.push_back(M + h * e);
  route.push_back(end + h * e);
  route.push_back(end);
  return 2;
}
}  // namespace

QorRouSegmentsStringServices::QorRouSegmentsStringServices() = default;
QorRouSegmentsStringServices::QorRouSegmentsStringServices(const QorRouSegmentsStringServices& other) = default;
QorRouSegmentsStringServices& QorRouSegmentsStringServices::operator=(const QorRouSegmentsStringServices& other) = default;
QorRouSegmentsStringServices::~QorRouSegmentsStringServices() = default;

// Picks the routine by how the two lines lie to each other. Points are appended to ioRoute and
// those already there stay; bad input or an unknown diagnostic returns 1 with nothing appended.
// iModes must hold at least two values, as the parallel case reads the second.
int QorRouSegmentsStringServices::SmartRoute(QorMathPoint iP1, QorMathDirection iD1, QorMathPoint iP2,
                                             QorMathDirection iD2, int iStartFlag, const int* iModes,
                                             double iReferenceLength, QorListValQorMathPoint& ioRoute)
{
  if (!iModes || !Finite(iP1) || !Finite(iP2) || !Finite(iD1.GetVector()) || !Finite(iD2.GetVector()) ||
      !Finite(iReferenceLength))
    return 1;
  QorMathDirection V = iD2;
  // Directions within about 8 degrees of opposite are made exactly opposite, so the lines count as
  // parallel instead of crossing at some far-off point.
  if (iD2.Dot(iD1) < -0.99) V = iD1.Reversed();
  double t1 = 0.0, t2 = 0.0;
  int diagnostic = -1;
  QorMathLine L1(iP1, iD1), L2(iP2, V);
  L1.Distance(L2, t1, t2, diagnostic);
  std::vector<QorMathPoint> route;
  int result = 1;
  switch (diagnostic) {
    case 1:
      result = RouteAcrossCrossingLines(iP1, iD1, iP2, V, L1.EvalPoint(t1), L2.EvalPoint(t2), iStartFlag, iModes,
                                        iReferenceLength, route);
      break;
    case 0:
      result = RouteBetweenParallelLines(iP1, iD1, iP2, V, iStartFlag, iModes, iReferenceLength, route);
      break;
    case 2:
      result = RouteAlongOneLine(iP1, iD1, iP2, V, iModes, iReferenceLength, route);
      break;
    default:
      return 1;
  }
  for (const QorMathPoint& p : route) ioRoute.Append(p);
  return result;
}

// Returns 1 when the projected point lies within AB, and oDistance is then the distance of P from
// the line. Otherwise it returns 0 with the nearer end, and oDistance is the overshoot. For A
// (0,0,0), B (10,0,0) and mode 0, P (4,3,0) gives (4,0,0), 3 and 1, while P (13,4,0) gives B, 3
// and 0. Input that is not finite leaves the outputs unchanged.
int QorRouSegmentsStringServices::ProjectToLine(const int& iMode, const QorMathPoint& iP, const QorMathPoint& iA,
                                                const QorMathPoint& iB, const QorMathDirection& iD,
                                                QorMathPoint& oPoint, double& oDistance)
{
  if (!Finite(iP) || !Finite(iA) || !Finite(iB) || !Finite(iD.GetVector())) return 0;
  double length = iA.DistanceTo(iB);
  if (length < QorMathLengthTolerance) {
    // A point-like segment: its only point.
    oPoint = iA;
    oDistance = iP.DistanceTo(iA);
    return 1;
  }
  QorMathLine ab(iA, iB);
  QorMathPoint Q;
  if (iMode == 0) {
    Q = iP.Projection(ab);
  } else {
    // Nearest the line through P along D; for a D along AB, the foot of P.
    double tP = 0.0, tAB = 0.0;
    int diagnostic = 0;
    QorMathLine(iP, iD).Distance(ab, tP, tAB, diagnostic);
    Q = ab.EvalPoint(tAB);
  }
  double toA = Q.DistanceTo(iA), toB = Q.DistanceTo(iB);
  // Q lies on the line, so it is between the ends exactly when neither distance exceeds the
  // length.
  if (length >= toA && length >= toB) {
    oPoint = Q;
    oDistance = ab.Distance(iP);
    return 1;
  }
  const QorMathPoint& end = toA > toB ? iB : iA;
  oPoint = end;
  oDistance = Q.DistanceTo(end);
  return 0;
}

// Returns the projected point when it lies clear of both ends. Otherwise it returns the middle of
// AB and moves P to match: for A (0,0,0), B (10,0,0), P (13,4,0) and mode 0 the result is (5,0,0)
// and oMovedPoint is (5,4,0).
QorMathPoint QorRouSegmentsStringServices::GetClosestPoint(const int& iMode, const QorMathPoint& iP,
                                                           const QorMathPoint& iA, const QorMathPoint& iB,
                                                           const QorMathDirection& iD, QorMathPoint& oMovedPoint)
{
  oMovedPoint = iP;
  QorMathPoint Q = iP;
  double distance = 0.0;
  if (!Finite(iP) || !Finite(iA) || !Finite(iB) || !Finite(iD.GetVector())) return iP;
  // The return value is not needed: a projection outside the segment comes back as one of its
  // ends, which the next test catches.
  ProjectToLine(iMode, iP, iA, iB, iD, Q, distance);
  if (Q.DistanceTo(iA) > kCoincide && Q.DistanceTo(iB) > kCoincide) return Q;
  QorMathPoint M = Middle(iA, iB);
  QorMathVector ab = iA - iB;
  if (!ab.Normalize()) return M;  // a point-like segment: no plane to move onto
  if (iMode == 0) {
    oMovedPoint = iP.Projection(QorMathPlane(M, ab));
  } else {
    // The plane through M holds iD and the common normal of iD and the segment, so the line along
    // iD through the moved point comes nearest to the segment at M.
    QorMathVector side = iD.Cross(ab);
    // A direction along the segment spans no plane with it: the plane normal to the segment instead.
    if (side.Norm() > QorMathAngularTolerance)
      oMovedPoint = iP.Projection(QorMathPlane(M, iD, QorMathDirection(side)));
    else
      oMovedPoint = iP.Projection(QorMathPlane(M, ab));
  }
  return M;
}

// Lines and points are read, mirrored and written in iAxis, so the mirror plane must be given in
// that axis too. An element that cannot be read stays where it was while the others move.
void QorRouSegmentsStringServices::SymmetryMove(const QorIRouSegmentsString_var& iString, const QorMathPlane& iMirror,
                                                const QorIMovable_var& iAxis)
{
  if (!iString) return;
  QorMathTransformation mirror(iMirror);
  QorListValQorIRouSegment_var segments;
  iString->ListSegments(segments);
  QorListValQorIRouNode_var nodes;
  iString->ListNodes(nodes);
  for (int i = 1; i <= segments.Size(); ++i) {
    const QorIRouSegment_var& segment = segments[i];
    QorMathLine line;
    // A line that could not be read is not written back (it would replace the geometry by a default).
    if (segment && SUCCEEDED(segment->GetSupportLine(iAxis, line))) segment->SetSupportLine(iAxis, mirror * line);
  }
  for (int i = 1; i <= nodes.Size(); ++i) {
    const QorIRouNode_var& node = nodes[i];
    QorMathPoint point;
    if (node && SUCCEEDED(node->GetPoint(iAxis, point))) node->SetPoint(iAxis, mirror * point);
  }
}

// The lines act as segments from parameter 0 to 1, and the turn joins the end of the first to the
// start of the second. The outputs start as these two corners and keep them when the input is
// rejected.
QorRouNodeGeomStatus QorRouSegmentsStringServices::CheckTurnRadius(const QorMathLine& iLine1, const QorMathLine& iLine2,
                                                                   const double& iRadius, QorMathPoint& oTangentPoint1,
                                                                   QorMathPoint& oTangentPoint2)
{
  const QorMathPoint end1 = iLine1.EvalPoint(1.0), start2 = iLine2.EvalPoint(0.0);
  oTangentPoint1 = end1;
  oTangentPoint2 = start2;
  if (!(Finite(iRadius) && iRadius >= 0.0) || !Finite(end1) || !Finite(start2) || !Finite(iLine1.GetVector()) ||
      !Finite(iLine2.GetVector()))
    return TurnDoesNotFit;
  QorMathDirection u1 = iLine1.GetDirection(), u2 = iLine2.GetDirection();
  double tangentLength = 0.0;
  if (u1.GetVector().IsParallel(u2)) {
    // Straight on: no turn. Back along the first line: no turn of a positive radius fits.
    if (u1.Dot(u2) < 0.0 && iRadius > 0.0) return TurnDoesNotFit;
  } else if (u1.GetVector().IsOrthogonal(u2)) {
    tangentLength = iRadius;
  } else {
    double a = u1.GetVector().AngleTo(u2, u1.Cross(u2));  // in (0, 180), never 90
    // For a radius of 100 and a turn of 60 degrees this is 100 / tan(60) = 57.7. At 90 degrees the
    // formula would give the radius itself, as in the branch above.
    tangentLength = iRadius / std::tan((180.0 - a) * QorDegreeToRadian / 2.0);
  }
  oTangentPoint1 = end1 - tangentLength * u1;
  oTangentPoint2 = start2 + tangentLength * u2;
  double p1 = 0.0, p2 = 0.0;
  // A tangent point outside the parameter range -1..2 lies before the first line or after the second.
  if (!iLine1.GetParam(oTangentPoint1, kCoincide, -1.0, 2.0, p1) || p1 < 0.0) return TurnDoesNotFit;
  if (!iLine2.GetParam(oTangentPoint2, kCoincide, -1.0, 2.0, p2) || p2 > 1.0) return TurnDoesNotFit;
  return TurnFits;
}
