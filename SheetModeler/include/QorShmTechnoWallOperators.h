#pragma once
// Solid builders of walls: the planar wall (a closed profile on its sketch plane made a sheet of the
// thickness on the side of the orientation) and the rolled wall (a profile extruded between two limits and
// thickened on one or both sides).
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorTopologicalOperators/QorTopOperator.h"

class QorShmThickenOp;
class QorTopCreatePrism;

class QorShmTechnoPrismOperator : public QorDynOperator {
public:
  // The profile holds closed wires and/or shells; the matter goes on the side orientation (+1 or -1)
  // x the support's normal.
  QorShmTechnoPrismOperator(QorGeoFactory_var& iFactory, QorBody_var& iProfile, double iThickness,
                            QorSurface_var& iSupport, short iOrientation, QorTpkJournalList* iJournal);
  // Copies copy the members one by one (the operators it holds exist only inside Run).
  QorShmTechnoPrismOperator(const QorShmTechnoPrismOperator& iOther) = default;
  QorShmTechnoPrismOperator& operator=(const QorShmTechnoPrismOperator& iOther) = default;
  ~QorShmTechnoPrismOperator() override;
  // 1 when the solid was built; 0 for a profile giving no face, a failed copy, face or thicken.
  int Run() override;

private:
  void RemoveTemporaries();
  QorBody_var _profile;
  double _thickness;
  short _orientation;
  QorSurface_var _support;
  QorTopOperator* _operator = nullptr;
  QorBody_var _shells, _wire, _shell;
};

class QorShmTechnoRolledWallOperator : public QorDynOperator {
public:
  // The direction is not copied: it must live until Run has returned.
  QorShmTechnoRolledWallOperator(QorGeoFactory_var& iFactory, const QorBody_var& iProfile, QorMathDirection& iDirection,
                                 double iLength1, double iLength2, double iOffset1, double iOffset2,
                                 QorTpkJournalList* iJournal);
  // Copies copy the members one by one (the operators it holds exist only inside Run).
  QorShmTechnoRolledWallOperator(const QorShmTechnoRolledWallOperator& iOther) = default;
  QorShmTechnoRolledWallOperator& operator=(const QorShmTechnoRolledWallOperator& iOther) = default;
  ~QorShmTechnoRolledWallOperator() override;
  // Extrusion from -length2 to length1 (the limits ordered so that -length2 >= length1), then thickening by
  // (offset1, -offset2). 1 when the solid was built; 0 when the extrusion or the thickening failed (the
  // result then stays empty), as the planar wall's operator answers.
  int Run() override;

private:
  QorBody_var _profile;
  QorMathDirection* _direction;
  double _length1, _length2, _offset1, _offset2;
  QorTopCreatePrism* _prism = nullptr;
  QorShmThickenOp* _thicken = nullptr;
  QorBody_var _surface;
};
#pragma GCC visibility pop
