#pragma once
// The support edge of a wall on edge as it stands in the part before it, and the numbers of its profile.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathVector.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

struct QorShfEdgeAtWall {
  QorBody_var body;             // the part's solid the edge lies in
  QorEdge* edge = nullptr;      // its first cell there
  QorMathPoint start, end;      // the ends of the run of its cells
  bool straight = false;
  bool hasSkin = false, hasSide = false;
  QorMathVector skinNormal, sideNormal;  // away from the matter
};

struct QorWallOnEdgeEnds {
  QorMathPoint e1, e2;
  bool found = false;
};

// The projections of the support edge in a profile sketch, in creation order.
QorListValQorBaseUnknown_var QorShfWallOnEdgeProjections(const QorISpecObject_var& iSketch);
class QorI2DOperator_var;
// Projects again, the element resolved in the input result.
void QorShfRefreshProjection(const QorI2DOperator_var& iProjection, const QorISpecObject_var& iInput);
// The folded input result of a wall on edge: the part before it.
QorISpecObject_var QorShfWallOnEdgeFoldedInput(const QorISpecObject_var& iWallOnEdge);
// The edge feature in a result; 0 when it designates no edge of the result's one body.
int QorShfWallOnEdgeEdge(const QorISpecObject_var& iEdge, const QorISpecObject_var& iResult, QorShfEdgeAtWall& oEdge);
// Which ends of the edge measure from a bend point, and those points.
struct QorWallOnEdgeBendCode {
  bool atStart = false, atEnd = false;
  QorMathPoint start, end;
};
// The bend points given to the ends of the edge: one bend point behind the start is the start's, ahead
// of it the end's; with two, the first goes to the start unless it lies ahead of it.
QorWallOnEdgeBendCode QorShfAssignBendPoints(const QorWallOnEdgeEnds& iEnds, bool iFirst, const QorMathPoint& iX1,
                                             bool iSecond, const QorMathPoint& iX2);
// |X - P|, negative when the reference X and the folded end E lie on opposite sides of P (E at P: when X
// lies outside the edge, away from its other extremity iOther).
double QorShfSignedOffset(const QorMathPoint& iP, const QorMathPoint& iE, const QorMathPoint& iX,
                          const QorMathPoint& iOther);
// The first two bends before the wall on edge that join the support wall and have a boundary line in the
// folded view.
void QorAdjacentBends(const QorISpecObject_var& iWallOnEdge, const QorISpecObject_var& iSupport,
                      QorISpecObject_var& oFirst, QorISpecObject_var& oSecond);
// Same feature (both set).
bool QorShfSameFeature(const QorISpecObject_var& iA, const QorISpecObject_var& iB);
// The height the profile is drawn to: the wall's height less the thickness measured on the outside
// (OML 0, drawn on the side of the angle), plus it measured inside on the mirror side (OML set, direction 1).
double QorShfProfileHeight(double iHeight, double iThickness, int iOML, int iSketchDirection);
class QorPathElement;
class QorBaseUnknown_var;
// The destination of a paste onto an edge: the edge of the path made a feature (S_OK); S_FALSE when the
// path holds no edge, E_FAIL when its edge cannot be made a feature.
HRESULT QorShfEdgeDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination);
#pragma GCC visibility pop
