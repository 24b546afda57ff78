#pragma once
// Turn geometry of segments strings (exported by RoutableModel): a segment's line cut to its nodes or to
// the tangent points of its turns, the arc of a turn, the turn radius seen from the support line, and the
// length of a run of turns. Model lengths; angles of arcs in radians. No function raises.
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPoint.h"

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
