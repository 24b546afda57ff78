// Planar-wall and rolled-wall solid builders.
#include "QorShmTechnoWallOperators.h"

#include "QorShmOperatorSteps.h"
#include "QorShmThickenOp.h"
#include "QorShmTopoTools.h"

#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

// ---------------------------------------------------------------------------------------------------
// Planar wall.

QorShmTechnoPrismOperator::QorShmTechnoPrismOperator(QorGeoFactory_var& iFactory, QorBody_var& iProfile,
                                                     double iThickness, QorSurface_var& iSupport, short iOrientation,
                                                     QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _profile(iProfile), _thickness(iThickness), _orientation(iOrientation),
      _support(iSupport)
{
}

// Run() frees its own operator and temporary bodies before it returns, so this matters only when
// Run() was left early. The operator goes first because it was built on the bodies that are
// removed next.
QorShmTechnoPrismOperator::~QorShmTechnoPrismOperator()
{
  delete _operator;
  _operator = nullptr;
  RemoveTemporaries();
}

void QorShmTechnoPrismOperator::RemoveTemporaries()
{
  // Walks over the addresses of the handles so that the members themselves are reset. Empty
  // handles are skipped, which makes a second call do nothing.
  for (QorBody_var* b : {&_shells, &_wire, &_shell})
    if (*b) {
      (*b)->GetGeoFactory()->Remove(*b, 0);
      *b = QorBody_var();
    }
}

// Returns 1 on success and 0 on failure, the reverse of the nested operators, whose Run() gives 0
// on success. It first gathers one shell per usable profile domain in _shells, then thickens them
// all in a single operation.
int QorShmTechnoPrismOperator::Run()
{
  QorGeoFactory* factory = GetFactory();
  _shells = factory->CreateBody();
  const int n = _profile->GetNumberOfDomains();
  int status = n > 0 ? 1 : 0;
  for (int i = 1; status == 1 && i <= n; ++i) {
    QorDomain_var domain(_profile->GetDomain(i));
    QorWire_var wire(domain.Ptr());
    // A wire that fails the validity test falls through to the shell test below. A domain that is
    // neither a valid wire nor a shell is passed over without failing the run.
    if (wire && QorShmTopoTools::WireIsValid(wire)) {
      _wire = factory->CreateBody();
      // Multiplying keeps status at 0 once any step has failed, and the loop condition then stops
      // the iteration.
      status *= QorShmTopoTools::Copy(domain, _wire);
      if (status == 1) {
        _operator = CreateShellFromClosedWire(factory, _wire, _support, GetJournal());
        if (_operator->Run() != 0)
          status = 0;
        else
          _shell = _operator->GetResult();
      }
      // Reached on success and on failure alike, so each pass starts with no operator and no wire
      // body left from the one before.
      delete _operator;
      _operator = nullptr;
      factory->Remove(_wire, 0);
      _wire = QorBody_var();
      // The shell is copied into the collecting body first, since its own body is removed just
      // after.
      if (status == 1 && _shell) status *= QorShmTopoTools::CopyBody(_shell, _shells);
      if (_shell) {
        factory->Remove(_shell, 0);
        _shell = QorBody_var();
      }
    } else if (domain->IsAShell()) {
      status *= QorShmTopoTools::Copy(domain, _shells);
    }
  }
  // Catches a profile whose domains were all passed over: nothing was gathered, so there is
  // nothing to thicken.
  status *= _shells->GetNumberOfDomains() > 0 ? 1 : 0;
  if (status == 1) {
    // The orientation scales the offset: a thickness of 2 with orientation -1 gives an offset of
    // -2.
    _operator = new QorThickenOp(factory, _shells, _orientation * _thickness, GetJournal());
    if (_operator->Run() != 0) {
      status = 0;
    } else if (QorBody* result = _operator->GetResult()) {
      result->Complete();
      SetResult(result);
      // The faces must be listed while _shells still exists. They belong to a temporary body, so
      // the journal records them as deleted.
      const QorListPtrQorGeometry faces = QorShmOperatorSteps::CellsOf(_shells, 2);
      if (GetJournal()) GetJournal()->Report(QorTpkDeletion, faces, faces, nullptr);
    } else {
      status = 0;
    }
  }
  delete _operator;
  _operator = nullptr;
  factory->Remove(_shells, 0);
  _shells = QorBody_var();
  if (status == 1 && GetJournal()) {
    GetJournal()->Tass();
    QorShmOperatorSteps::ForgetOffsetFaceOrigins(GetJournal());
  }
  return status;
}

// ---------------------------------------------------------------------------------------------------
// Rolled wall.

QorShmTechnoRolledWallOperator::QorShmTechnoRolledWallOperator(QorGeoFactory_var& iFactory, const QorBody_var& iProfile,
                                                               QorMathDirection& iDirection, double iLength1,
                                                               double iLength2, double iOffset1, double iOffset2,
                                                               QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _profile(iProfile), _direction(&iDirection), _length1(iLength1),
      _length2(iLength2), _offset1(iOffset1), _offset2(iOffset2)
{
}

// Only the two operators are owned. _direction is the address of the caller's object, which must
// therefore stay alive until Run() has used it.
QorShmTechnoRolledWallOperator::~QorShmTechnoRolledWallOperator()
{
  delete _prism;
  delete _thicken;
  _prism = nullptr;
  _thicken = nullptr;
  _direction = nullptr;
}

int QorShmTechnoRolledWallOperator::Run()
{
  // Orders the limits so that the first one given to the prism is not below the second. With
  // lengths 10 and 5, 10 > -5 holds, the members become -5 and -10, and the prism receives 10 and
  // -5.
  if (_length1 > -_length2) {
    const double l1 = _length1;
    _length1 = -_length2;
    _length2 = -l1;
  }
  QorGeoFactory_var factory(GetFactory());
  _prism = new QorTopCreatePrism(factory, _profile, *_direction, -_length2, _length1, GetJournal());
  _prism->Run();
  _surface = _prism->GetResult();
  if (GetJournal()) GetJournal()->Tass();
  int built = 0;
  if (_surface) {
    // The second offset is measured the opposite way, hence the sign: offsets 3 and 1 are passed
    // as 3 and -1.
    _thicken = new QorShmThickenOp(factory, _surface, _offset1, -_offset2, GetJournal());
    const int code = _thicken->Run();
    QorBody* result = _thicken->GetResult();
    factory->Remove(_surface, 0);
    _surface = QorBody_var();
    if (result) {
      result->Complete();
      SetResult(result);
    }
    // Success needs both a zero code and a body, although the body is set as the result whatever
    // the code is.
    built = code == 0 && result ? 1 : 0;
  }
  delete _thicken;
  delete _prism;
  _thicken = nullptr;
  _prism = nullptr;
  return built;
}
