#pragma once
// Geometry of the corner reliefs: the boundary lines of two bend zones in the flat pattern, their middle
// lines and the points of the three relief profiles (circle, rectangle, triangle), the closed profile wire
// in the reference plane and the relief solid extruded from it through the thickness. Also the making of
// a corner relief feature where two bends meet and the relief two bends share.
//
// Every operation answers 1; a case it cannot compute (fewer than two bends, a bend without boundary
// lines in the plane, middle lines that do not cross, a radius not above zero) raises the update error
// whose diagnostic names it. Curves and intermediate bodies are removed from the factory before return.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

#include "Kernbase/QorList.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorCurve;
class QorGeoFactory;
class QorPlane;
class QorTpkJournalList;
using QorListPtrQorCurve = QorListPtr<QorCurve>;

class QorShfCornerReliefTools {
public:
  QorShfCornerReliefTools() = default;
  virtual ~QorShfCornerReliefTools();

  // An infinite line.
  struct Line {
    QorMathPoint origin;
    QorMathDirection direction;
  };

  // Type 1: the crossing of the two bends' middle lines.
  static int ComputeRoundRelief(QorGeoFactory* iFactory, QorBody* iFlatBendBody, const QorPlane* iPlane,
                                const QorListValQorISpecObject_var& iBends, QorMathPoint& oCentre);
  // Type 2: the crossing, and each bend's developed length and middle-line direction.
  static int ComputeRectangleRelief(QorGeoFactory* iFactory, QorBody* iFlatBendBody, const QorPlane* iPlane,
                                    const QorListValQorISpecObject_var& iBends, QorMathPoint& oCentre, double& oL1,
                                    QorMathDirection& oD1, double& oL2, QorMathDirection& oD2);
  // Type 3: the apex where the inner boundary lines cross, the leg length and the two leg directions.
  static int ComputeTriangleRelief(QorGeoFactory* iFactory, QorBody* iFlatBendBody, const QorPlane* iPlane,
                                   const QorListValQorISpecObject_var& iBends, QorMathPoint& oApex, double& oLeg,
                                   QorMathDirection& oU1, QorMathDirection& oU2);

  // Joins lines that touch end to end and are collinear, again until no pair joins; the lines made are
  // also appended to oCreated (the caller removes them).
  static int MergeCollinearLines(QorGeoFactory* iFactory, QorListPtrQorCurve& ioLines, QorListPtrQorCurve& oCreated);
  // The line halfway between the longest line's group and the parallel group offset from it.
  static int ComputeMiddleLine(QorGeoFactory* iFactory, const QorListPtrQorCurve& iLines, Line& oMiddle,
                               QorListPtrQorCurve& oCollinear, QorListPtrQorCurve& oOffset);
  static int ComputeTriangleApex(QorGeoFactory* iFactory, const Line& iMiddle1, const QorListPtrQorCurve& iCollinear1,
                                 const QorListPtrQorCurve& iOffset1, const Line& iMiddle2,
                                 const QorListPtrQorCurve& iCollinear2, const QorListPtrQorCurve& iOffset2,
                                 QorMathPoint& oApex, QorMathPoint& oEnd1, QorMathPoint& oEnd2);

  // Closed wires in the plane.
  static int CreateCircleWire(QorGeoFactory* iFactory, const QorPlane* iPlane, const QorMathPoint& iCentre,
                              double iRadius, QorBody_var& oWire, QorTpkJournalList* iJournal);
  static int CreateRectangleWire(QorGeoFactory* iFactory, const QorPlane* iPlane, const QorMathPoint& iCentre,
                                 double iL1, const QorMathDirection& iD1, double iL2, const QorMathDirection& iD2,
                                 QorBody_var& oWire, QorTpkJournalList* iJournal);
  static int CreateTriangleWire(QorGeoFactory* iFactory, const QorPlane* iPlane, const QorMathPoint& iApex,
                                double iLeg, const QorMathDirection& iU1, const QorMathDirection& iU2,
                                QorBody_var& oWire, QorTpkJournalList* iJournal);
  // The face bounded by the wire extruded along the plane's normal from 0 to the thickness.
  static int CreateReliefSolid(QorGeoFactory* iFactory, QorPlane* iPlane, const QorBody_var& iWire, double iThickness,
                               QorBody_var& oSolid, QorTpkJournalList* iJournal);

  // The corner relief found in one bend's "CornerRelieves" whose "Bends" hold the other; oRelief is left
  // as it is when there is none.
  static int GetCommonCornerRelief(const QorISpecObject_var& iBend1, const QorISpecObject_var& iBend2,
                                   QorISpecObject_var& oRelief);
  static int RemoveFromList(const QorISpecObject_var& iObject, QorListValQorISpecObject_var& ioList);
  static int CountCommonElements(const QorListValQorISpecObject_var& iList1, const QorListValQorISpecObject_var& iList2,
                                 int& oCount);

  // The relief's own flat-pattern solid, whatever the part's current view (what the relief answers as
  // its result follows the view); empty when it has none.
  static QorBody_var FlatBody(const QorISpecObject_var& iRelief);

  // A new corner relief where the bend meets the other bend: its type and radius parameters valued from
  // the bend's corner-relief settings (else the part's), its bends (the bend, then the other), in the
  // "CornerRelieves" of both bends and in the "BuildCornerRelieves" of the bend, which builds it.
  static int CreateCornerRelief(const QorISpecObject_var& iBend, const QorISpecObject_var& iOther,
                                QorISpecObject_var& oRelief);
};
#pragma GCC visibility pop
