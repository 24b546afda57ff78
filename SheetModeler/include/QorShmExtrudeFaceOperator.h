#pragma once
// The geometry of an extruded wall from one edge: the edge swept across the thickness to a strip, the strip
// extruded along the wall direction between two limits (lengths, or up to a plane or surface) into a thin
// solid (the light result); the result is that solid's face on the edge's side, trimmed to the projection
// of the opposite face. Faces and edges made on the limits are numbered in the journal 1 (start limit) and
// 2 (end limit).
//
// Extrude types: 1 the strip centred on the edge (from +thickness/2 to -thickness/2 along the thickness
// direction), 2 on one side (from +thickness to 0), 3 the same with the thickness direction reversed. The
// thickness direction is the wall direction x the edge's chord (in the edge's orientation).
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

using QorShfExtrudeType = int;

class QorShmExtrudeFaceOperator {
public:
  QorShmExtrudeFaceOperator(const QorGeoFactory_var& iFactory, const QorEdge_var& iEdge, short iOrientation,
                            QorShfExtrudeType iType, const QorIPrismLimit_var& iStartLimit,
                            const QorIPrismLimit_var& iEndLimit, const QorMathDirection& iDirection, double iThickness,
                            double iFirstLength, double iSecondLength, QorTpkJournalList* iJournal);
  QorShmExtrudeFaceOperator(const QorGeoFactory_var& iFactory, const QorEdge_var& iEdge, short iOrientation,
                            QorShfExtrudeType iType, const QorMathDirection& iDirection, double iThickness,
                            double iFirstLength, double iSecondLength, QorTpkJournalList* iJournal);
  QorShmExtrudeFaceOperator(const QorShmExtrudeFaceOperator&) = default;
  QorShmExtrudeFaceOperator& operator=(const QorShmExtrudeFaceOperator&) = default;
  virtual ~QorShmExtrudeFaceOperator() = default;

  long SetStartLimit(const QorIPrismLimit_var& iLimit);
  long SetEndLimit(const QorIPrismLimit_var& iLimit);
  // Both answer 0; platform errors pass to the caller; a creation item on a limit that is neither limit's
  // raises QorShmTopoError "ShmTopoErr1".
  long Run();
  long RunLight();
  // The trimmed face (empty when the intersection is empty) and the thin solid; the caller's bodies.
  QorBody_var GetResult() const { return _result; }
  QorBody_var GetResultLight() const { return _light; }
  long GetThicknessDirection(QorMathDirection& oDirection) const;
  // The limit faces' report in the journal, for the given limits.
  long reportEdgesFromPrismOperator(const QorIPrismLimit_var& iStartLimit, const QorIPrismLimit_var& iEndLimit,
                                    QorTpkJournalList* iJournal);

private:
  struct Limit {
    int type = 0, propagation = 0;
    bool hasPlane = false;
    QorMathPlane plane;
    QorListPtrQorCell cells;
    QorBody* body = nullptr;
    QorPlane* surface = nullptr; // the plane given to the prism
  };
  void ComputeThicknessDirection();
  void ComputeLimit(const QorIPrismLimit_var& iLimit, Limit& oLimit, bool iNarrow) const;
  void ReportLimitFaces(const Limit& iStart, const Limit& iEnd, QorTpkJournalList* iJournal) const;

  QorTpkJournalList* _journal;
  QorGeoFactory_var _factory;
  QorMathDirection _direction;
  QorMathDirection _thicknessDirection;
  short _orientation;
  QorIPrismLimit_var _startLimit, _endLimit;
  QorShfExtrudeType _type;
  double _firstLength, _secondLength, _thickness;
  QorEdge_var _edge;
  QorBody_var _result, _light;
  QorTpkJournalList* _stripJournal = nullptr;
  QorTpkJournalList* _prismJournal = nullptr;
  QorTpkJournalList* _projectionJournal = nullptr;
  QorTpkJournalList* _skinJournal = nullptr;
  QorTpkJournalList* _combinedJournal = nullptr;
  QorTpkJournalList* _intersectionJournal = nullptr;
};
#pragma GCC visibility pop
