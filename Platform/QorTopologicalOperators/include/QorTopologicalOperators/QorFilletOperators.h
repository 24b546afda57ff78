#pragma once
// Fillets: edge fillets of a body, and the face-to-face fillet ribbon between two sets of support faces.
// A fillet that cannot be built throws a QorError (QorInternalError "TopOpeFailure", or
// "FaceFaceRibbonSupports" for supports the ribbon does not handle); callers catch it and go on. An edge fillet
// that would change a face away from its edges (neither along one nor at one of their vertices: a radius too
// large for the faces it runs between, rolled over onto a further face) or leave an invalid solid is not built.
//
// Face-to-face ribbon (plane against plane, plane against cylinder with its axis parallel to the plane):
// the fillet is the cylinder of the given radius tangent to both supports on the side their oriented
// normals point to (orientation 1; -1 the other side). Each support's faces between the sharp line and
// the tangent line (its replaced piece), and the fillet face between the two tangent lines, over the
// ribbon's extent along the fillet axis, make one sewn shell per ribbon. Replaced pieces keep the
// supports' orientation; the fillet face's normal points away from the fillet axis.
// Extent: relimitation mode 1, the overlap of the supports' extents along the axis, each end closed by
// the ending shells the callback returns; mode 0 with max option 0, their union, ends closed by the
// callback; max option 1 or 2, the overlap closed by planes, the wider support's piece extended beyond
// each end by the triangle (1) or the quarter disc (2) of the radius; segmentation mode 1, the union
// without ending shells, and supports already ending at the tangent lines give the fillet face alone.
// Ending-shell callback: called at each end (start, then end along the axis) once per support side
// (relimitation mode 1: the sides extending beyond that end, side 1 when neither does) with the end
// point of that side's tangent line, the unit vector in the support plane from the tangent line towards
// the sharp line, the support's oriented normal, flag 1 when normal x first vector points into the
// ribbon's extent, the union of the supports (sizing body) and a work body (target). The returned shell
// is a plane (out vector = first vector) ending the ribbon there, or a relief prism (out vector the
// reversed first vector, or along the ribbon's axis) whose trace adds the notch it encloses with the end
// line to that side's piece. No shell: a plane ends the ribbon.
// Journal: support face -> its piece (23, 24 for several pieces), cut support edges -> their part (23),
// fillet face ([every support face it touches] -> face), tangent edge of side k ([support face of side
// k] -> edge), end edges ([fillet face] -> edge), support edges left out (26).
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathVector.h"
#include "QorTopologicalOperators/QorTopOperator.h"
#include <vector>

class QorDynFilletRadius {
public:
  explicit QorDynFilletRadius(double iValue, QorCell* iCell = nullptr, const QorCrvParam* iParam = nullptr)
      : _value(iValue)
  {
    (void)iCell;
    (void)iParam;
  }
  double GetValue() const { return _value; }

private:
  double _value;
};
using QorListPtrQorDynFilletRadius = QorListPtr<QorDynFilletRadius>;

typedef void (*QorCreateEndingShell)(const QorMathPoint& iPoint, const QorMathVector& iFirst, const QorMathVector& iSecond,
                                     unsigned char iFlag, QorBody* iSizingBody, QorBody* iTargetBody, QorShell*& oShell,
                                     QorFace*& oFace, QorSurParam& oParam, QorMathVector& oVector);

class QorDynFilletRibbon {
public:
  virtual ~QorDynFilletRibbon() = default;
  // 1 sewing of the result faces (the default).
  void SetSewingOption(int iOption) { _sewing = iOption; }
  void SetEdgeReportingOption(int iOption) { _edgeReporting = iOption; }

protected:
  double _radius = 0.0;
  int _sewing = 1;
  int _edgeReporting = 1;
  friend class QorDynCreateFillet;
};

// Fillet of edges (and their tangent continuations when propagation is 1) with one radius.
class QorDynEdgeFilletRibbon : public QorDynFilletRibbon {
public:
  QorDynEdgeFilletRibbon(const QorListPtrQorCell& iEdges, const QorListPtrQorDynFilletRadius& iRadii, int iPropagation = 1,
                         const QorListPtrQorCell* iExcluded = nullptr, int iCrossing = 0);
  ~QorDynEdgeFilletRibbon() override;

private:
  std::vector<QorEdge*> _edges; // one reference each
  int _propagation;
  friend class QorDynCreateFillet;
};

class QorFaceFaceRibbonData;

class QorDynFaceFaceFilletRibbon : public QorDynFilletRibbon {
public:
  QorDynFaceFaceFilletRibbon(QorBody* iBody1, QorDomain* iShell1, int iOrientation1, const QorListPtrQorFace& iFaces1,
                             QorBody* iBody2, QorDomain* iShell2, int iOrientation2, const QorListPtrQorFace& iFaces2,
                             const QorListPtrQorDynFilletRadius& iRadii);
  ~QorDynFaceFaceFilletRibbon() override;
  void SetSegmentationMode(int iMode) { _segmentation = iMode; }
  void SetRelimitationMode(int iMode) { _relimitation = iMode; }
  void SetMaxOption(int iOption) { _maxOption = iOption; }
  void SetQorCreateEndingShell(QorCreateEndingShell iCallback) { _callback = iCallback; }

private:
  QorBody* _b1;
  QorBody* _b2;
  int _o1, _o2;
  std::vector<QorFace*> _f1, _f2; // one reference each
  int _segmentation = 0, _relimitation = 0, _maxOption = 0;
  QorCreateEndingShell _callback = nullptr;
  friend class QorDynCreateFillet;
  friend class QorFaceFaceRibbonData;
};

class QorDynCreateFillet : public QorTopOperator {
public:
  // Face-to-face fillets.
  QorDynCreateFillet(QorGeoFactory* iFactory, QorTpkJournalList* iJournal);
  // Edge fillets of a body.
  QorDynCreateFillet(QorGeoFactory* iFactory, QorBody* iBody, QorTpkJournalList* iJournal);
  ~QorDynCreateFillet() override;
  // The operator takes the ribbon (deleted with it).
  void Append(QorDynFilletRibbon* iRibbon);
  // 0 on success; throws a QorError when the fillet cannot be built.
  int Run() override;

private:
  int RunEdges();
  int RunFaceFace(QorDynFaceFaceFilletRibbon* iRibbon);
  QorBody* _body = nullptr;
  std::vector<QorDynFilletRibbon*> _ribbons;
};
#pragma GCC visibility pop
