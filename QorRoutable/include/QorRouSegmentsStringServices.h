#pragma once
// Geometric services on runs of segments: the route between two segment ends, the closest point of a
// segment, the mirror move of a whole string and the turn-radius check at a node. Static and stateless;
// no service raises. Lengths in model units; 0.01 is the coincidence tolerance throughout.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

class QorRouSegmentsStringServices : public QorBaseUnknown {
public:
  QorRouSegmentsStringServices();
  QorRouSegmentsStringServices(const QorRouSegmentsStringServices& other);
  QorRouSegmentsStringServices& operator=(const QorRouSegmentsStringServices& other);
  ~QorRouSegmentsStringServices() override;

  // Route from P1 leaving along D1 to P2 leaving along D2 (both directions point into the route),
  // appended to ioRoute. iModes points to two ints choosing the side of the detours (0 first axis,
  // 1 second axis, 2 cut the detour back); iReferenceLength (d) scales the offsets (d/4, d/2).
  // Answers 1 for a direct route, 2 for a detour, 3 for a detour around two ends both behind.
  // The callers pass the two support lines' ends, start flag 0, modes {2, 0} and d = |P2 - P1|.
  // Non-finite input or a null iModes leaves the route unchanged and answers 1.
  static int SmartRoute(QorMathPoint iP1, QorMathDirection iD1, QorMathPoint iP2, QorMathDirection iD2,
                        int iStartFlag, const int* iModes, double iReferenceLength, QorListValQorMathPoint& ioRoute);

  // Point of the segment AB nearest P (mode 0: orthogonal projection; other modes: nearest the line
  // through P along D). When it falls within 0.01 of an end, answers the middle M of AB and moves
  // oMovedPoint onto a plane through M (normal AB for mode 0, else spanned by D and D x AB);
  // otherwise answers that point and oMovedPoint is P.
  static QorMathPoint GetClosestPoint(const int& iMode, const QorMathPoint& iP, const QorMathPoint& iA,
                                      const QorMathPoint& iB, const QorMathDirection& iD, QorMathPoint& oMovedPoint);

  // 1 when the candidate point Q (as for GetClosestPoint) lies between A and B: oPoint = Q and oDistance
  // the distance from P to the line AB. 0 otherwise: oPoint the end nearer Q and oDistance |Q - end|.
  // A segment shorter than 1.0e-6 answers 1 with A and |P - A|; non-finite input answers 0 and writes
  // nothing.
  static int ProjectToLine(const int& iMode, const QorMathPoint& iP, const QorMathPoint& iA, const QorMathPoint& iB,
                           const QorMathDirection& iD, QorMathPoint& oPoint, double& oDistance);

  // Mirrors every segment's support line and then every node's point of the string through the plane
  // (in the frame of iAxis). Nothing for an empty handle; a segment or node whose geometry cannot be
  // read is left as it is.
  static void SymmetryMove(const QorIRouSegmentsString_var& iString, const QorMathPlane& iMirror,
                           const QorIMovable_var& iAxis);

  // Whether a turn of radius R fits between line 1 (ending at its parameter 1) and line 2 (starting at
  // its parameter 0): TurnFits or TurnDoesNotFit, with the two tangent points. A negative or
  // non-finite radius, or line 2 running back along line 1 with R > 0, does not fit (tangent points at
  // the two line ends).
  static QorRouNodeGeomStatus CheckTurnRadius(const QorMathLine& iLine1, const QorMathLine& iLine2,
                                              const double& iRadius, QorMathPoint& oTangentPoint1,
                                              QorMathPoint& oTangentPoint2);
};
#pragma GCC visibility pop
