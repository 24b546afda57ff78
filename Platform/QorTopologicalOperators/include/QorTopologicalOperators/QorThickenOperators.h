#pragma once
// Thickening of skins. QorThickenOp: the solid between the skin offset by offset 1 and by offset 2
// along each face's oriented normal (one offset o means (0, o)). Journal: the face at offset 1
// ([skin face] -> face, information 1), at offset 2 (information 2), lateral faces ([skin boundary
// edge] -> face, information 0). The skin itself is not part of the result.
// Planar and cylindrical skin faces (and skins whose faces meet tangentially) are built exactly; a face on
// another kind of surface lying in a plane (a developed spline) is thickened as a planar one; a face on any
// other tangent-continuous surface lies on its offset surfaces, its lateral faces ruled between the levels.
// A skin whose offset would fold over (an offset reaching a centre of curvature), or whose solid on offset
// surfaces the kernel finds invalid, is left unthickened: Run answers 1 without result.
#pragma GCC visibility push(default)
#include "QorTopologicalOperators/QorTopOperator.h"

class QorThickenData;

class QorThickenOp : public QorTopOperator {
public:
  QorThickenOp(QorGeoFactory* iFactory, QorBody* iSkin, double iOffset, QorTpkJournalList* iJournal = nullptr);
  QorThickenOp(QorGeoFactory* iFactory, QorBody* iSkin, double iOffset1, double iOffset2,
               QorTpkJournalList* iJournal = nullptr);
  ~QorThickenOp() override;
  // The lateral face built on a boundary edge lies on the given surface (the solid is trimmed by it).
  // Edges not on the skin's boundary are ignored.
  int SetSurfaceForEdge(QorEdge* iEdge, QorSurface* iSurface);
  int Run() override;

private:
  QorBody* _skin;
  double _o1, _o2;
  QorThickenData* _d;
};
#pragma GCC visibility pop
