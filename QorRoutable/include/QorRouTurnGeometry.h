#pragma once
// Turn geometry of segments strings (exported by RoutableModel): a segment's line cut to its nodes or to
// the tangent points of its turns, the arc of a turn, the turn radius seen from the support line, the turn
// angle and where the lines of a node's two segments meet. Model lengths; arc angles in radians. No
// function raises.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorRouTypes.h"

// Arc of one turn as seen from one of its segments. Rotating the start direction about the normal by a
// positive angle runs along the arc away from that segment. Degenerate (centre at the tangent point, K,
// radius 0, I, angles 0) at an extremity or when the two segments run on in the same line.
struct QorRouTurnArc {
  QorMathPoint center;
  QorMathDirection normal = QorMathK;
  double radius = 0.0;
  QorMathDirection startDirection = QorMathI;
  double startAngle = 0.0;
  double endAngle = 0.0;
};

// The segment between node points P1 and P2 along D: from P1 when (P2 - P1).D > 0, else from P2, with
// the vector |P2 - P1| D. False, the line untouched, when the points coincide (no line can be made).
bool QorRouLimitedLine(const QorMathDirection& iD, const QorMathPoint& iP1, const QorMathPoint& iP2,
                       QorMathLine& oLine);

// The piece of a segment along D between its turns' tangent points T1 and T2. False when the turns
// overlap ((T2 - T1).D < 0), the line untouched; when they meet (closer than a line can be) the line
// carries the token vector 0.001 D.
bool QorRouTurnLimitedLine(const QorMathDirection& iD, const QorMathPoint& iT1, const QorMathPoint& iT2,
                           QorMathLine& oLine);

// Arc of the turn from d1 (segment ending at the node) to d2 (segment starting there), seen from the
// segment that starts at the node (iAtFirstNode) or from the one that ends there, T being the tangent
// point on that segment.
QorRouTurnArc QorRouNodeArc(const QorMathDirection& iD1, const QorMathDirection& iD2, bool iAtFirstNode,
                            const QorMathPoint& iTangentPoint, double iRadius);

// Turn radius measured from support line 1 for a turn of radius R about centre line 1 between support
// lines 1 and 2; 0 when R is not positive, the lines are parallel or the input is not finite.
double QorRouSupportBendRadius(const QorMathLine& iSupport1, const QorMathLine& iSupport2,
                               const QorMathLine& iCenter1, double iRadius);

// Signed angle in degrees from d1 to d2 about d1 x d2: 0 straight on, 90 at a right angle.
double QorRouTurnAngle(const QorMathDirection& iD1, const QorMathDirection& iD2);

// Where the lines of a node's two segments meet. A missing segment is a null line (segment 1 is the one
// ending at the node, segment 2 the one starting there). Points 1 and 2 lie on the lines of segments 1
// and 2; the node's point P stands in where the lines give no single meeting point. 0.01 decides.
//   Support lines: coinciding, both P, SuprtLinesSkew when the node is broken else SuprtLinesInt;
//   parallel, P projected on each, SuprtLinesInt (point 2 = point 1) when the feet are closer than 0.01
//   else SuprtLinesSkew; otherwise the closest points, SuprtLinesSkew when 0.01 or more apart else
//   SuprtLinesInt with point 2 = point 1.
//   Centre lines: SuprtLinesSkew when the support lines pass each other (the closest points of the centre
//   lines when they cross, else P projected on each); SuprtLinesIntAndCntrLinesSkew when the centre lines
//   pass each other (P projected on each); SuprtLinesIntAndCntrLinesInt at their single meeting point;
//   else SuprtLinesColinearAndCntrLinesColinear with P projected on centre line 1.
//   One segment: ExtremityNodeConnected, P projected on its line. None: ExtremityNodeConnected, points
//   untouched.
QorRouNodeGeomStatus QorRouSupportLinesPoint(const QorMathLine* iSupport1, const QorMathLine* iSupport2,
                                             const QorMathPoint& iNodePoint, bool iBroken, QorMathPoint& oPoint1,
                                             QorMathPoint& oPoint2);
QorRouNodeGeomStatus QorRouCenterLinesPoint(const QorMathLine* iSupport1, const QorMathLine* iCenter1,
                                            const QorMathLine* iSupport2, const QorMathLine* iCenter2,
                                            const QorMathPoint& iNodePoint, QorMathPoint& oPoint1,
                                            QorMathPoint& oPoint2);
#pragma GCC visibility pop
