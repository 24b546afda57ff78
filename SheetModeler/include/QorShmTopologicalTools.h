#pragma once
// Static tools over feature results: cells bounded by a cell, orientation of a cell through the sheet's
// top and bottom faces, the nearest cell, and bodies of wires and domains built, extended, reversed and
// decomposed. Results 1 or 0 unless stated; handles given as inputs must exist.
#pragma GCC visibility push(default)
#include "QorShmTopoTools.h"

class QorShmTopologicalTools {
public:
  QorShmTopologicalTools& operator=(const QorShmTopologicalTools&) = default;

  // The edges (with their orientations) that an edge reference designates in the element's result; 1
  // when there is one.
  static int GetEdges(const QorISpecObject_var& iEdgeFeature, const QorISpecObject_var& iElement,
                      QorListPtrQorCell& oCells, QorRawCollint& oOrientations);
  // The sheet-metal feature owning the one top or bottom face that the edge bounds in the body (the other
  // face a side face): the creating feature of that face's boundary reference, or its father when it is a
  // component of a sheet-metal feature. 0 unless exactly one such feature is found.
  static int GetSupport(const QorIContainer_var& iContainer, const QorCell_var& iEdge, const QorBody_var& iBody,
                        const QorISpecObject_var& iElement, QorISpecObject_var& ioFeature);
  // The cells the cell bounds in the body (with its orientation in each); 0 when the body does not use it.
  static int GetBoundedCells(const QorCell_var& iCell, const QorBody_var& iBody, QorListPtrQorCell& oCells);
  static int GetBoundedCells(const QorCell_var& iCell, const QorBody_var& iBody, QorListPtrQorCell& oCells,
                             QorRawCollint& oOrientations);
  // Faces of another class than top or bottom (for the feature) removed from the list. Answers 1.
  static int KeepTopBottom(const QorISpecObject_var& iFeature, QorListPtrQorCell& ioCells);
  // The product of the orientations met climbing from the cell through its top or bottom faces to the
  // volume; 0 with 2 when a step meets several cells.
  static int GetOrientation(const QorBody_var& iBody, const QorISpecObject_var& iFeature, const QorCell_var& iCell,
                            short& oOrientation);
  static int GetOrientation(const QorBody_var& iBody, const QorISpecObject_var& iFeature, const QorListPtrQorCell& iCells,
                            QorRawCollint& oOrientations);
  // The first candidate closer to the cell than the resolution, with the point on it (a factory point
  // handed to the caller, whose former point is removed). A nearest cell given on entry ends the search.
  static int GetNearest(const QorGeoFactory_var& iFactory, const QorCell_var& iCell, const QorListPtrQorCell& iCandidates,
                        QorCell_var& ioNearest, QorPoint*& ioPoint);
  // Each domain cut into wire bodies beginning at its first edge and at every circular edge.
  static int Decomposition(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, QorListPtrQorBody& oBodies);
  // A body built from the cells and their orientations; 0 when nothing was built.
  static int Creation(const QorGeoFactory_var& iFactory, const QorListPtrQorCell& iCells,
                      const QorRawCollint& iOrientations, QorBody_var& oBody);
  // Every domain of the source appended to the target (a frozen target is replaced by a new, completed
  // one holding its old domains first; the old one is removed from the factory). Answers 1.
  static int Append(const QorGeoFactory_var& iFactory, const QorBody_var& iSource, QorBody_var& ioTarget);
  static int Append(const QorGeoFactory_var& iFactory, const QorDomain_var& iDomain, QorBody_var& ioTarget);
  static int Append(const QorGeoFactory_var& iFactory, const QorDomain_var& iDomain, QorBody_var& ioTarget,
                    QorDomain_var& oNewDomain);
  static int Append(const QorGeoFactory_var& iFactory, const QorDomain_var& iSource, const QorDomain_var& iTarget);
  // Same vertex, or closer than the resolution.
  static unsigned char IsIdentical(const QorGeoFactory_var& iFactory, QorVertex* iFirst, QorVertex* iSecond);
  // The body's wires reversed, appended to the target as new domains. Answers 1.
  static int Reverse(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, QorBody_var& ioTarget);
  // The wire's edges from the last to the first with reversed orientations (a new wire of the body when
  // the handle is empty, not added to the body). Answers 1.
  static int Reverse(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, const QorWire_var& iWire,
                     QorWire_var& ioReversed);
};
#pragma GCC visibility pop
