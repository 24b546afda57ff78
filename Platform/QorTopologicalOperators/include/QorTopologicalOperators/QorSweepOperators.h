#pragma once
// Prisms, revolutions and sweeps. Journals (creation items, information numbers):
//   prism: start cap 1, end cap 2 ([profile face] -> cap, or [profile edge] -> cap edge for a wire
//   profile), lateral faces 0 ([generating edge] -> face, or [the edge's source curve] -> face when a
//   wire operator made the edge from a caller's curve); a cap made on an up-to limit has no information
//   ([limiting cell or surface] -> face).
//   revolution: lateral faces 0, caps 1 and 2 when the angle is not 360.
//   sweep: swept faces ([profile edge] -> face), no information.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorTopologicalOperators/QorTopOperator.h"

class QorSweepData;

class QorTopCreatePrism : public QorTopOperator {
public:
  // Extrusion of a wire, shell or face body along the direction, from the start offset to the end
  // offset (either order).
  QorTopCreatePrism(QorGeoFactory* iFactory, QorBody* iProfile, const QorMathDirection& iDirection, double iStart,
                    double iEnd, QorTpkJournalList* iJournal = nullptr);
  ~QorTopCreatePrism() override;
  // Limit of one end (iWhich 0 start, 1 end). Kinds: 0 offset (iOffset), 2 up to the first encounter
  // with iBody, 3 up to a geometry (iGeometry: a plane or other surface), 4 up to cells of iBody (use
  // SetLimitCells). iFlag 1 adds iOffset beyond a limit. iPropagation and iReserved are accepted.
  // E_INVALIDARG for another iWhich.
  [[nodiscard]] HRESULT SetLimit(int iWhich, int iKind, int iFlag, double iOffset, QorGeometry* iGeometry,
                                 QorBody* iBody, int iPropagation = 0, int iReserved = 0);
  // Kind 4: up to the given cells of a body.
  [[nodiscard]] HRESULT SetLimitCells(int iWhich, const QorListPtrQorCell& iCells, QorBody* iBody,
                                      int iPropagation = 0);
  int Run() override;

private:
  QorBody* _profile;
  QorMathDirection _dir;
  double _start, _end;
  QorSweepData* _d;
};

class QorTopCreateRevol : public QorTopOperator {
public:
  // Revolution about the third direction of the axis system from angle iStart to iEnd (degrees).
  QorTopCreateRevol(QorGeoFactory* iFactory, QorBody* iProfile, const QorMathAxis& iAxis, double iStart, double iEnd,
                    QorTpkJournalList* iJournal = nullptr);
  ~QorTopCreateRevol() override;
  int Run() override;

private:
  QorBody* _profile;
  QorMathAxis _axis;
  double _start, _end;
};

// Surface swept by a profile along a guide keeping its attitude to a reference surface.
class QorFrFSweepOperator : public QorTopOperator {
public:
  QorFrFSweepOperator(QorGeoFactory* iFactory, QorBody* iGuide, QorBody* iProfile, QorTpkJournalList* iJournal);
  ~QorFrFSweepOperator() override;
  // The option (4 in the system's use) is accepted.
  void SetOption(int iOption) { _option = iOption; }
  // A face body whose surface fixes the attitude of the profile along the guide.
  void SetReferenceSurface(QorBody* iFaceBody);
  int Run() override;

private:
  QorBody* _guide;
  QorBody* _profile;
  QorBody* _reference = nullptr;
  int _option = 0;
};
QorFrFSweepOperator* CreateFrFTopologicalSweep(QorGeoFactory* iFactory, QorBody* iGuide, QorBody* iProfile, int iSkill,
                                               QorTpkJournalList* iJournal);

// Thin solid of an open profile extruded between two extents, thickened on each side of the profile.
// For a profile edge of tangent t extruded along d, the first offset lies on the side d x t.
class QorAdvancedPrism : public QorTopOperator {
public:
  QorAdvancedPrism(QorGeoFactory* iFactory, QorBody* iProfile, const QorMathDirection& iDirection, double iFirstExtent,
                   double iSecondExtent, QorTpkJournalList* iJournal = nullptr);
  ~QorAdvancedPrism() override;
  void SetThinSolidMode(int iMode) { _thin = iMode; }
  void SetOffsetValues(double iFirst, double iSecond)
  {
    _o1 = iFirst;
    _o2 = iSecond;
  }
  int Run() override;

private:
  QorBody* _profile;
  QorMathDirection _dir;
  double _e1, _e2;
  int _thin = 0;
  double _o1 = 0.0, _o2 = 0.0;
};

// Runs an advanced prism (the system's name for the call).
class QorSweep {
public:
  static int Run(QorAdvancedPrism* iPrism) { return iPrism ? iPrism->Run() : 1; }
  static QorBody* GetResult(QorAdvancedPrism* iPrism) { return iPrism ? iPrism->GetResult() : nullptr; }
};
#pragma GCC visibility pop
