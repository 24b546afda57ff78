#pragma once
// 3D visualisation extensions of routable objects (QorI3DGeoVisu), each building one 3D bag:
//   QorRouSegmentsStringVis  "RoutableSegmentsString": section bodies mitred at the turns, bends as mitre
//                            pieces, or lines and arcs in line display; marks where segments do not meet
//   QorRouPrismVis           "RoutablePrism": one prism body per positive contour between the bottom and
//                            top planes, or a slab of thickness 1 in flat display
//   QorRouRectangleVis       "RoutableRectangle": the rectangle's four edges as lines
// The representations made by the last BuildRep are listed (the bag owns them).
#pragma GCC visibility push(default)
#include "QorVisualization/QorAsmPart3DView.h"

#include <vector>

class QorRep;
class Qor3DBagRep;
class QorMathPlane;
class QorMathPoint;
class QorMathVector;
#include "QorIRouSection.h"
#include "QorIRouSegment.h"

class QorRouSegmentsStringVis : public QorAsmPart3DView {
  QOR_DECLARE_CLASS(QorRouSegmentsStringVis)
public:
  QorRouSegmentsStringVis();
  ~QorRouSegmentsStringVis() override;
  QorRep* BuildRep() override;
  // The base behaviour, then the object's colour on every section body.
  void SetGraphicAttribut() override;
  // Height of a rectangular body in flat display.
  virtual double GetThicknessForFlatVisualization();
  // The section bodies made by the last BuildRep.
  const std::vector<QorRep*>& GetLastReps() const { return _reps; }

private:
  QorRep* Create3DSegmentRep(const QorIRouSegment_var& iSegment, const QorIRouSection_var& iSection,
                             const QorMathPlane& iVisuPlane, const QorMathVector& iDirection,
                             const QorMathPlane& iPlaneA, const QorMathPlane& iPlaneB, unsigned char iCapAtStart,
                             unsigned char iCapAtEnd);
  static double ComputeDefaultSag(double iSize);
  static QorRep* Create3DArcRep(const QorMathPoint& iP, const QorMathVector& iU, const QorMathVector& iV,
                                double iRadius, double iAngleDegrees);
  static void DrawSmartRoute(const QorMathPoint& iP1, const QorMathVector& iD1, const QorMathPoint& iP2,
                             const QorMathVector& iD2, Qor3DBagRep* ioBag);
  static void DrawSuprtCntrLines(const QorMathLine& iSupport, const QorMathLine& iCentre, Qor3DBagRep* ioBag);
  static void DrawLine(const QorMathPoint& iP1, const QorMathPoint& iP2, Qor3DBagRep* ioBag);
  static void DrawCircles(const QorIRouSection_var& iSection, const QorMathPoint& iP1, const QorMathPlane& iPlane1,
                          const QorMathPoint& iP2, const QorMathPlane& iPlane2, Qor3DBagRep* ioBag, double& oSize);

  std::vector<QorRep*> _reps;
  int _mode = 2;
};

class QorRouPrismVis : public QorAsmPart3DView {
  QOR_DECLARE_CLASS(QorRouPrismVis)
public:
  QorRouPrismVis();
  ~QorRouPrismVis() override;
  QorRep* BuildRep() override;
  // Thickness of the slab shown in flat display.
  virtual double GetThicknessForFlatVisualization();
  const std::vector<QorRep*>& GetLastReps() const { return _reps; }

private:
  std::vector<QorRep*> _reps;
};

class QorRouRectangleVis : public QorAsmPart3DView {
  QOR_DECLARE_CLASS(QorRouRectangleVis)
public:
  QorRouRectangleVis();
  ~QorRouRectangleVis() override;
  QorRep* BuildRep() override;
  // The base behaviour, then the object's colour on every line.
  void SetGraphicAttribut() override;
  const std::vector<QorRep*>& GetLastReps() const { return _reps; }

private:
  std::vector<QorRep*> _reps;
};
#pragma GCC visibility pop
