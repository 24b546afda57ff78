// Turn geometry of segments strings.
#include "QorRouTurnGeometry.h"

#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathVector.h"

#include <cmath>

namespace {
const double kNullCross = 1.0e-12;     // below this a cross product has no direction (parallel segments)
const double kShortestLine = 1.0e-6;  // shorter line vectors cannot be made

// True only when no coordinate is NaN or infinite; the builders below use it to refuse bad input
// before writing any result.
bool Finite(const QorMathVector& v) { return std::isfinite(v.GetX()) && std::isfinite(v.GetY()) && std::isfinite(v.GetZ()); }
bool Finite(const QorMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }
}  // namespace

// Gives a line along iD whose length is the distance between the two points. The start is the
// point that lies behind along iD: with iP1 at x=0, iP2 at x=10 and iD pointing to -x, the dot
// product is -10, so the line starts at iP2 and runs back to iP1.
bool QorRouLimitedLine(const QorMathDirection& iD, const QorMathPoint& iP1, const QorMathPoint& iP2,
                       QorMathLine& oLine)
{
  const QorMathVector chord = iP2 - iP1;
  const double length = chord.Norm();
  // The negated comparison also catches a NaN length, which would pass a plain "less than" test.
  // On false, oLine keeps its previous value.
  if (!(length >= kShortestLine) || !std::isfinite(length) || !Finite(iP1)) return false;
  oLine = QorMathLine(chord.Dot(iD) > 0.0 ? iP1 : iP2, length * iD);
  return true;
}

bool QorRouTurnLimitedLine(const QorMathDirection& iD, const QorMathPoint& iT1, const QorMathPoint& iT2,
                           QorMathLine& oLine)
{
  const QorMathVector chord = iT2 - iT1;
  const double h = chord.Dot(iD);
  // Tangent points in reverse order along iD leave no straight part between the two turns, so they
  // are refused.
  if (!(h >= 0.0) || !Finite(chord) || !Finite(iT1)) return false;
  // Coincident tangent points still yield a line: a stub 0.001 long along iD, because the chord
  // itself is too short to be made into one.
  oLine = QorMathLine(iT1, chord.Norm() < kShortestLine ? 0.001 * iD : chord);
  return true;
}

// The arc starts at the tangent point, and startDirection points from the centre to it. At the
// first node it is run backwards from the iD2 side, hence the swapped cross product. Example away
// from the first node: iD1 = x, iD2 = y, tangent point at the origin, radius 2 give normal z,
// startDirection -y, centre (0,2,0) and an endAngle of pi/2.
QorRouTurnArc QorRouNodeArc(const QorMathDirection& iD1, const QorMathDirection& iD2, bool iAtFirstNode,
                            const QorMathPoint& iTangentPoint, double iRadius)
{
  QorRouTurnArc arc;
  // Set before the checks, so a degenerate arc still has its centre on the tangent point.
  arc.center = iTangentPoint;
  const QorMathVector cross = iAtFirstNode ? iD2.Cross(iD1) : iD1.Cross(iD2);
  // Straight on (or straight back) the turn has no plane: the arc stays degenerate instead of raising.
  if (!(cross.Norm() > kNullCross) || !Finite(iTangentPoint) || !std::isfinite(iRadius)) return arc;
  arc.normal = QorMathDirection(cross);
  arc.startDirection =
      iAtFirstNode ? QorMathDirection(arc.normal.Cross(iD2)) : QorMathDirection(iD1.Cross(arc.normal));
  arc.radius = iRadius;
  arc.center = iTangentPoint - iRadius * arc.startDirection;
  arc.endAngle = iD2.GetVector().AngleTo(iD1) * QorDegreeToRadian;
  return arc;
}

// Radius of the bend measured at the support line when iRadius is measured at the centre line.
// With radius 100 and a centre line offset 10 from the support towards the inside of the turn, the
// result is 110; offset 10 to the outside, it is 90. Unusable input or parallel supports give 0.
double QorRouSupportBendRadius(const QorMathLine& iSupport1, const QorMathLine& iSupport2,
                               const QorMathLine& iCenter1, double iRadius)
{
  if (!(iRadius > 0.0) || !std::isfinite(iRadius)) return 0.0;
  const QorMathVector d1 = iSupport1.GetVector(), d2 = iSupport2.GetVector();
  if (!Finite(d1) || !Finite(d2) || !Finite(iCenter1.GetOrigin()) || !Finite(iSupport1.GetOrigin())) return 0.0;
  const QorMathVector n = d1.Cross(d2);
  if (!(n.Norm() > kNullCross) || d1.IsParallel(d2)) return 0.0;
  // Unit vector in the plane of the turn, square to the first support and pointing to the side the
  // second one turns to.
  const QorMathVector v = QorMathDirection(QorMathDirection(n).Cross(d1)).GetVector();
  const QorMathPoint centre = iCenter1.GetOrigin() + iRadius * v;
  // Only the component along v counts, so where the origins sit along the first line does not
  // matter.
  return std::fabs((iSupport1.GetOrigin() - centre).Dot(v));
}

double QorRouTurnAngle(const QorMathDirection& iD1, const QorMathDirection& iD2)
{
  // Returned as AngleTo gives it, without the radian conversion that QorRouNodeArc applies.
  return iD1.GetVector().AngleTo(iD2, iD1.Cross(iD2));
}

namespace {
const double kMeet = 0.01;  // lines closer than this meet; points closer than this coincide

QorMathPoint Foot(const QorMathPoint& iPoint, const QorMathLine& iLine)
{
  QorMathPoint foot;
  iLine.Projection(iPoint, &foot);
  return foot;
}

// One segment or none: the node's point projected on the line of the segment there is.
QorRouNodeGeomStatus AtExtremity(const QorMathLine* iLine1, const QorMathLine* iLine2, const QorMathPoint& iNodePoint,
                                 QorMathPoint& oPoint1, QorMathPoint& oPoint2)
{
  const QorMathLine* line = iLine1 ? iLine1 : iLine2;
  // With neither line, both output points keep the caller's values.
  if (line) oPoint1 = oPoint2 = Foot(iNodePoint, *line);
  return ExtremityNodeConnected;
}
}  // namespace

QorRouNodeGeomStatus QorRouSupportLinesPoint(const QorMathLine* iSupport1, const QorMathLine* iSupport2,
                                             const QorMathPoint& iNodePoint, bool iBroken, QorMathPoint& oPoint1,
                                             QorMathPoint& oPoint2)
{
  if (!iSupport1 || !iSupport2) return AtExtremity(iSupport1, iSupport2, iNodePoint, oPoint1, oPoint2);
  double s1 = 0.0, s2 = 0.0;
  int g = 0;
  const double d = iSupport1->Distance(*iSupport2, s1, s2, g);
  // Coincident lines have no single meeting point, so the node's own point serves and iBroken
  // alone decides the status.
  if (g == 2) {
    oPoint1 = oPoint2 = iNodePoint;
    return iBroken ? SuprtLinesSkew : SuprtLinesInt;
  }
  if (g == 0) {
    oPoint1 = Foot(iNodePoint, *iSupport1);
    oPoint2 = Foot(iNodePoint, *iSupport2);
    if (oPoint1.DistanceTo(oPoint2) >= kMeet) return SuprtLinesSkew;
    oPoint2 = oPoint1;
    return SuprtLinesInt;
  }
  if (d >= kMeet) {
    oPoint1 = iSupport1->EvalPoint(s1);
    oPoint2 = iSupport2->EvalPoint(s2);
    return SuprtLinesSkew;
  }
  // The shared point lies on the first support and may be off the second by less than kMeet.
  oPoint1 = oPoint2 = iSupport1->EvalPoint(s1);
  return SuprtLinesInt;
}

QorRouNodeGeomStatus QorRouCenterLinesPoint(const QorMathLine* iSupport1, const QorMathLine* iCenter1,
                                            const QorMathLine* iSupport2, const QorMathLine* iCenter2,
                                            const QorMathPoint& iNodePoint, QorMathPoint& oPoint1,
                                            QorMathPoint& oPoint2)
{
  // A centre line is used here only if its own support exists.
  if (!iSupport1 || !iCenter1 || !iSupport2 || !iCenter2)
    return AtExtremity(iSupport1 ? iCenter1 : nullptr, iSupport2 ? iCenter2 : nullptr, iNodePoint, oPoint1, oPoint2);
  double s1 = 0.0, s2 = 0.0, c1 = 0.0, c2 = 0.0;
  int gSL = 0, gCL = 0;
  const double dSL = iSupport1->Distance(*iSupport2, s1, s2, gSL);
  const double dCL = iCenter1->Distance(*iCenter2, c1, c2, gCL);
  // The supports decide skewness first, but the points returned are always on the centre lines.
  if (dSL >= kMeet) {
    if (gSL == 1) {
      oPoint1 = iCenter1->EvalPoint(c1);
      oPoint2 = iCenter2->EvalPoint(c2);
    } else {
      oPoint1 = Foot(iNodePoint, *iCenter1);
      oPoint2 = Foot(iNodePoint, *iCenter2);
    }
    return SuprtLinesSkew;
  }
  if (dCL >= kMeet) {
    oPoint1 = Foot(iNodePoint, *iCenter1);
    oPoint2 = Foot(iNodePoint, *iCenter2);
    return SuprtLinesIntAndCntrLinesSkew;
  }
  if (gCL == 1) {
    oPoint1 = oPoint2 = iCenter1->EvalPoint(c1);
    return SuprtLinesIntAndCntrLinesInt;
  }
  // The centre lines are within kMeet but have no single crossing, so the node's projection picks
  // the point along them.
  oPoint1 = oPoint2 = Foot(iNodePoint, *iCenter1);
  return SuprtLinesColinearAndCntrLinesColinear;
}
