#pragma once
// The folded solid of a swept flange: the profile swept along the guide (a chain of edges of the existing
// sheet) keeping its attitude to the sheet's face at the guide, thickened into a sheet of the part's
// thickness on the side that continues the matter of the sheet it is attached to, and ended along the guide
// on the surfaces of the sheet's side faces there. Run writes the thickness side (+1 or -1) into the flange
// and computes the sweep direction. Failures raise the update error with its diagnostic.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathDirection.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorTopologicalOperators/QorTopOperator.h"

#include "QorIFlange.h"

class QorFrFSweepOperator;
class QorThickenOp;

class QorShmTechnoFlangeOperator : public QorDynOperator {
public:
  QorShmTechnoFlangeOperator(const QorGeoFactory_var& iFactory, const QorBody_var& iGuide, const QorBody_var& iProfile,
                             const double& iThickness, QorIFlange_var iFlange, const QorBody_var& iInputShape,
                             const QorISpecObject_var& iInputFeature, QorTpkJournalList* iJournal);
  QorShmTechnoFlangeOperator(const QorShmTechnoFlangeOperator&) = delete;
  QorShmTechnoFlangeOperator& operator=(const QorShmTechnoFlangeOperator&) = delete;
  ~QorShmTechnoFlangeOperator() override;
  // 1 when the solid is built; raises QorMfErrUpdate "Error in the Build of the Folded Shape of Flange (...)."
  int Run() override;
  QorMathDirection GetSweepDir() const { return _sweepDirection; }

private:
  short GetThicknessOrientation();
  int GetSurfaceReference(QorBody_var& oReference);
  int GetGuideFacesLaterales(QorListPtrQorCell& oEdges, QorListPtrQorCell& oFaces);
  QorMathDirection ComputeSweepDir(const QorBody_var& iSwept) const;
  // The guide edge touching the profile, its support face: 0 when none.
  int ProfileContact(QorEdge_var& oEdge, short& oGuideOrientation, short& oEnd, QorFace_var& oSupport);

  QorBody_var _guide, _profile, _inputShape;
  QorISpecObject_var _inputFeature;
  QorIFlange_var _flange;
  double _thickness;
  QorFrFSweepOperator* _sweep = nullptr;
  QorThickenOp* _thicken = nullptr;
  QorMathDirection _sweepDirection;
  QorBody_var _swept;
  QorBody_var _reference;
  QorTpkJournalList* _journal = nullptr;
};
#pragma GCC visibility pop
