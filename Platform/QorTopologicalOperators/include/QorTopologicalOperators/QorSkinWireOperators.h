#pragma once
// Skins (one-face shells) and wires. Journals: a skin face ([curves or wire edges] -> face); a wire
// operator writes nothing for the edges it makes from curves (each edge keeps its curve as its source);
// an assembly reports each piece edge replaced by its edge in the assembled wire (23).
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathBox.h"
#include <vector>
#include "QorTopologicalOperators/QorTopOperator.h"

class QorSkinOperator : public QorTopOperator {
public:
  // A skin on the whole surface (planes: the surface's limits, or a square of 2.0e4 mm about the origin
  // when they are infinite).
  QorSkinOperator(QorGeoFactory* iFactory, QorSurface* iSurface, QorBody* iBody = nullptr, int iFreeze = 1,
                  QorTpkJournalList* iJournal = nullptr);
  // A planar face covering the box (its projection on the plane, enlarged by a tenth), added to the
  // target body as a new shell (the target is the result; made when null).
  QorSkinOperator(QorGeoFactory* iFactory, QorPlane* iPlane, const QorMathBox& iBox, QorBody* iTarget, int iFreeze = 0,
                  QorTpkJournalList* iJournal = nullptr);
  // A planar face bounded by the curves (with their limits and orientations).
  QorSkinOperator(QorGeoFactory* iFactory, const QorListPtrQorCurve& iCurves, const QorCrvLimits* iLimits,
                  const QorRawCollint& iOrientations, int iFreeze = 1, QorTpkJournalList* iJournal = nullptr);
  ~QorSkinOperator() override;
  int Run() override;
  // The shell made (of the result body).
  QorShell* GetShell() const { return _shell; }

private:
  int _form;
  QorSurface* _surface = nullptr;
  QorBody* _target = nullptr;
  QorMathBox _box;
  QorListPtrQorCurve _curves;
  std::vector<QorCrvLimits> _limits;
  QorRawCollint _orientations;
  QorShell* _shell = nullptr;
};

// One face on the surface bounded by the wire(s) of the body (several closed wires: the largest is the
// outer one, the others holes), oriented along the surface normal.
class QorShellFromWireOperator : public QorTopOperator {
public:
  QorShellFromWireOperator(QorGeoFactory* iFactory, QorBody* iWires, QorSurface* iSurface, QorTpkJournalList* iJournal);
  ~QorShellFromWireOperator() override;
  int Run() override;

private:
  QorBody* _wires;
  QorSurface* _surface;
};
QorShellFromWireOperator* CreateShellFromClosedWire(QorGeoFactory* iFactory, QorBody* iWires, QorSurface* iSurface,
                                                    QorTpkJournalList* iJournal);

class QorWireOperator : public QorTopOperator {
public:
  // One wire through the curves in order, each over its limits, reversed where its orientation is -1.
  // Given a body of wires, the result holds that body's wires and the new one (each edge keeping its
  // source curve).
  QorWireOperator(QorGeoFactory* iFactory, int iCount, QorCurve* const* iCurves, const int* iOrientations,
                  QorBody* iBody = nullptr, int iFreeze = 1, QorTpkJournalList* iJournal = nullptr);
  QorWireOperator(QorGeoFactory* iFactory, const QorListPtrQorCurve& iCurves, const QorRawCollint& iOrientations,
                  QorBody* iBody = nullptr, int iFreeze = 1, QorTpkJournalList* iJournal = nullptr);
  // One curve between limits.
  QorWireOperator(QorGeoFactory* iFactory, QorCurve* iCurve, const QorCrvLimits& iLimits, int iOrientation,
                  QorBody* iBody = nullptr, int iFreeze = 1, QorTpkJournalList* iJournal = nullptr);
  ~QorWireOperator() override;
  // Gaps are bridged and a missing last segment added so that the wire closes.
  void ForceWireClosure(int iForce = 1) { _close = iForce; }
  int Run() override;

private:
  std::vector<QorCurve*> _curves; // one reference each
  std::vector<QorCrvLimits> _limits;
  std::vector<int> _orientations;
  int _close = 0;
  QorBody* _into = nullptr;  // one reference
};

// One wire joining wire bodies end to end.
class QorWireAssemblyOperator : public QorTopOperator {
public:
  QorWireAssemblyOperator(QorGeoFactory* iFactory, const QorListPtrQorBody& iWires, QorTpkJournalList* iJournal);
  ~QorWireAssemblyOperator() override;
  int Run() override;

private:
  std::vector<QorBody*> _wires;
};
QorWireAssemblyOperator* CreateHybWireAssembly(QorGeoFactory* iFactory, const QorListPtrQorBody& iWires,
                                               QorTpkJournalList* iJournal);

// A wire offset on a planar skin by a law's value, towards N x t (side +1) or the other way (-1), N the
// skin's oriented normal and t the wire's tangent. Open wires stay open. Journal: ([source edge] -> edge).
class QorParallelOperator : public QorTopOperator {
public:
  QorParallelOperator(QorGeoFactory* iFactory, QorBody* iWire, QorBody* iSkin, QorLaw* iLaw, int iSide,
                      QorTpkJournalList* iJournal);
  ~QorParallelOperator() override;
  int Run() override;

private:
  QorBody* _wire;
  QorBody* _skin;
  QorLaw* _law;
  int _side;
};
QorParallelOperator* CreateTopParallel(QorGeoFactory* iFactory, QorBody* iWire, QorBody* iSkin, QorLaw* iLaw, int iSide,
                                       QorTpkJournalList* iJournal = nullptr);
QorParallelOperator* CreateTopOpParallel(QorGeoFactory* iFactory, QorBody* iWire, QorBody* iSkin, QorLaw* iLaw, int iSide,
                                         QorTpkJournalList* iJournal = nullptr);
#pragma GCC visibility pop
