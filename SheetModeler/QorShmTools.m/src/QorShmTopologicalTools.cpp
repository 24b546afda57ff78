// Topological tools of feature results.
#include "QorShmTopologicalTools.h"

#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorTopBodyTools.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"
#include "QorIShmComponent.h"
#include "QorMechanicalModeler/QorMfNaming.h"

// Answers topological questions about the cells of a body, and builds or edits bodies from domains
// and oriented cells. The queries climb from a cell to the cells it bounds, such as from an edge
// to its faces, and a filter on top and bottom faces narrows the path. The editing methods read
// each domain cell by cell together with its orientation, and the Append overloads do the copying
// for body Reverse as well. Lists, cells and domains are all indexed from 1.
int QorShmTopologicalTools::GetBoundedCells(const QorCell_var& iCell, const QorBody_var& iBody, QorListPtrQorCell& oCells)
{
  if (!iBody->Contains(iCell)) return 0;
  iCell->GetBoundedCells(iBody, oCells);
  return 1;
}

// Entry i of oOrientations belongs to cell i of oCells. Both lists stay untouched when the body
// does not contain the cell.
int QorShmTopologicalTools::GetBoundedCells(const QorCell_var& iCell, const QorBody_var& iBody,
                                            QorListPtrQorCell& oCells, QorRawCollint& oOrientations)
{
  if (!iBody->Contains(iCell)) return 0;
  iCell->GetBoundedCells(iBody, oCells, &oOrientations);
  return 1;
}

namespace
{
// Cells that are not faces pass, so the filter drops only faces that are not top or bottom. Since
// type starts as unknown, a face that the check leaves unclassified is dropped too.
bool IsTopBottom(QorCell* iCell, const QorISpecObject_var& iFeature)
{
  QorFace* f = dynamic_cast<QorFace*>(iCell);
  if (!f) return true;
  QorShFaceType type = QorShUnknownFace;
  QorShmTopoTools::IsATopBottomFace(QorFace_var(f), iFeature, type);
  return type == QorShTopBottomFace;
}
} // namespace

int QorShmTopologicalTools::KeepTopBottom(const QorISpecObject_var& iFeature, QorListPtrQorCell& ioCells)
{
  QorListPtrQorCell kept;
  for (QorCell* c : ioCells)
    if (IsTopBottom(c, iFeature)) kept.Append(c);
  // The result is gathered in a separate list because ioCells must not change while the loop runs
  // over it.
  ioCells = kept;
  return 1;
}

// Climbs from the cell through the single top or bottom path above it and multiplies the
// orientations met on the way. A vertex used with -1 by its only edge, which is used with -1 by
// its only kept face, gives 1 * -1 * -1 = 1. A cell that bounds nothing keeps the starting value 1
// and counts as success.
int QorShmTopologicalTools::GetOrientation(const QorBody_var& iBody, const QorISpecObject_var& iFeature,
                                           const QorCell_var& iCell, short& oOrientation)
{
  oOrientation = 1;
  QorCell* c = iCell;
  while (c) {
    QorListPtrQorCell cells;
    QorRawCollint orientations;
    c->GetBoundedCells(iBody, cells, &orientations);
    QorListPtrQorCell kept;
    // Filtered in step with kept, so that index 1 of both lists still describes the same cell.
    QorRawCollint keptOrientations;
    for (int i = 1; i <= cells.Size(); ++i)
      if (IsTopBottom(cells[i], iFeature)) {
        kept.Append(cells[i]);
        keptOrientations.Append(orientations[i]);
      }
    // Nothing further is bounded, so the top of the path is reached and the product is final.
    if (kept.Size() == 0) {
      c = nullptr;
    } else if (kept.Size() == 1) {
      oOrientation = static_cast<short>(oOrientation * keptOrientations[1]);
      c = kept[1];
    } else {
      // With two or more kept cells the sign would depend on the branch taken, so the product so
      // far is discarded.
      oOrientation = QorOrientUnknown;
      return 0;
    }
  }
  return 1;
}

int QorShmTopologicalTools::GetOrientation(const QorBody_var& iBody, const QorISpecObject_var& iFeature,
                                           const QorListPtrQorCell& iCells, QorRawCollint& oOrientations)
{
  for (QorCell* c : iCells) {
    short o = QorOrientUnknown;
    // The return code can be ignored: an ambiguous cell yields the unknown orientation, which is
    // still appended so that the output gains one entry per input cell.
    GetOrientation(iBody, iFeature, QorCell_var(c), o);
    oOrientations.Append(o);
  }
  return 1;
}

// Takes the first candidate closer than the factory resolution, not the closest of them all, so
// the order of iCandidates matters. If ioNearest is already set on entry, no candidate is tested
// and the result is 1.
int QorShmTopologicalTools::GetNearest(const QorGeoFactory_var& iFactory, const QorCell_var& iCell,
                                       const QorListPtrQorCell& iCandidates, QorCell_var& ioNearest,
                                       QorPoint*& ioPoint)
{
  for (int i = 1; !ioNearest && i <= iCandidates.Size(); ++i) {
    QorDistanceOperator* d = CreateDistanceMin(iFactory, iCell, iCandidates[i], 1, 1);
    d->Run();
    if (iFactory->GetResolution(0) > d->GetDistance()) {
      ioNearest = iCandidates[i];
      // The caller's earlier point is removed from the factory before its pointer is overwritten.
      // On success only the second point, the one on the candidate, is kept.
      if (ioPoint) iFactory->Remove(ioPoint, 0);
      if (d->GetFirstPoint()) iFactory->Remove(d->GetFirstPoint(), 0);
      ioPoint = d->GetSecondPoint();
    } else {
      // A miss leaves no use for either point. They are removed through the factory, separately
      // from the operator deleted below.
      if (d->GetFirstPoint()) iFactory->Remove(d->GetFirstPoint(), 0);
      if (d->GetSecondPoint()) iFactory->Remove(d->GetSecondPoint(), 0);
    }
    delete d;
  }
  return ioNearest ? 1 : 0;
}

// Splits the edges of each domain into single-wire bodies. A new body starts at the first edge of
// a domain and at every circle, while other edges extend the current wire: line, line, circle,
// circle gives three bodies.
int QorShmTopologicalTools::Decomposition(const QorGeoFactory_var& iFactory, const QorBody_var& iBody,
                                          QorListPtrQorBody& oBodies)
{
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
    QorDomain* d = iBody->GetDomain(i);
    QorWire* current = nullptr;
    for (int k = 1; k <= d->GetNumberOfCells(); ++k) {
      short o = QorOrientUnknown;
      QorEdge* e = dynamic_cast<QorEdge*>(d->GetCell(k, &o));
      // A cell that is not an edge ends the whole split, but bodies appended before it stay in
      // oBodies.
      if (!e) return 0;
      QorEdgeCurve* curve = e->GetCurve();
      const bool circle = curve && dynamic_cast<QorCircle*>(curve->GetCurve3D());
      if (circle || !current) {
        QorBody* b = iFactory->CreateBody();
        current = b->CreateWire();
        b->AddDomain(current);
        oBodies.Append(b);
      }
      current->AddCell(e, o);
    }
  }
  return 1;
}

int QorShmTopologicalTools::Creation(const QorGeoFactory_var& iFactory, const QorListPtrQorCell& iCells,
                                     const QorRawCollint& iOrientations, QorBody_var& oBody)
{
  oBody = QorTopBodyTools::BuildBody(iFactory, iCells, iOrientations, 1, nullptr);
  return oBody ? 1 : 0;
}

// Adds all domains of iSource to ioTarget. A target that can no longer be modified is rebuilt as a
// new body first, so ioTarget may refer to a different body afterwards.
int QorShmTopologicalTools::Append(const QorGeoFactory_var& iFactory, const QorBody_var& iSource, QorBody_var& ioTarget)
{
  QorBody_var old;
  if (ioTarget && !ioTarget->IsModifiable()) {
    old = ioTarget;
    ioTarget = QorBody_var();
    // The first call finds ioTarget null and creates the replacement body.
    for (int i = 1; i <= old->GetNumberOfDomains(); ++i) Append(iFactory, QorDomain_var(old->GetDomain(i)), ioTarget);
  }
  for (int i = 1; i <= iSource->GetNumberOfDomains(); ++i) Append(iFactory, QorDomain_var(iSource->GetDomain(i)), ioTarget);
  if (old) {
    // Completion happens only for a rebuilt target, once the source domains are in. A target that
    // was modifiable, or created here from null, is left for the caller to complete.
    if (ioTarget) ioTarget->Complete();
    iFactory->Remove(old, 0);
  }
  return 1;
}

int QorShmTopologicalTools::Append(const QorGeoFactory_var& iFactory, const QorDomain_var& iDomain, QorBody_var& ioTarget)
{
  QorDomain_var d;
  return Append(iFactory, iDomain, ioTarget, d);
}

int QorShmTopologicalTools::Append(const QorGeoFactory_var& iFactory, const QorDomain_var& iDomain, QorBody_var& ioTarget,
                                   QorDomain_var& oNewDomain)
{
  // A null target is allowed and gets a new body, which lets callers build up a body from nothing
  // by repeated calls.
  if (!ioTarget) ioTarget = iFactory->CreateBody();
  int dim = 0, k1 = 3, k2 = 3;
  // The new domain takes its dimension and location values from the source, so a wire stays a
  // wire; its cells follow after it has joined the body.
  iDomain->GetDefinition(dim, k1, k2);
  QorDomain* d = ioTarget->CreateDomain(dim, k1, k2);
  oNewDomain = d;
  const int result = ioTarget->AddDomain(d);
  Append(iFactory, iDomain, oNewDomain);
  return result;
}

int QorShmTopologicalTools::Append(const QorGeoFactory_var&, const QorDomain_var& iSource, const QorDomain_var& iTarget)
{
  for (int i = 1; i <= iSource->GetNumberOfCells(); ++i) {
    short o = QorOrientUnknown;
    QorCell* c = iSource->GetCell(i, &o);
    iTarget->AddCell(c, o);
  }
  return 1;
}

// Two null vertices count as identical, a single null one does not. Distinct vertices match when
// their distance is strictly below the resolution.
unsigned char QorShmTopologicalTools::IsIdentical(const QorGeoFactory_var& iFactory, QorVertex* iFirst, QorVertex* iSecond)
{
  if (iFirst == iSecond) return 1;
  if (!iFirst || !iSecond) return 0;
  return iFirst->GetMathPoint().DistanceTo(iSecond->GetMathPoint()) < iFactory->GetResolution(0) ? 1 : 0;
}

int QorShmTopologicalTools::Reverse(const QorGeoFactory_var& iFactory, const QorBody_var& iBody, QorBody_var& ioTarget)
{
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
    QorWire_var wire(iBody->GetDomain(i));
    if (!wire) continue;
    // Declared inside the loop so that it is null each time and the wire overload creates a new
    // wire; otherwise the cells of successive wires would pile up in one.
    QorWire_var reversed;
    Reverse(iFactory, iBody, wire, reversed);
    Append(iFactory, QorDomain_var(reversed.Ptr()), ioTarget);
  }
  return 1;
}

// Walks the cells backwards and flips each sign, so A(1), B(1), C(-1) becomes C(1), B(-1), A(-1).
// Any orientation other than 1, unknown included, turns into 1. A wire passed in is extended
// rather than replaced.
int QorShmTopologicalTools::Reverse(const QorGeoFactory_var&, const QorBody_var& iBody, const QorWire_var& iWire,
                                    QorWire_var& ioReversed)
{
  if (!ioReversed) ioReversed = iBody->CreateWire();
  for (int i = iWire->GetNumberOfCells(); i >= 1; --i) {
    short o = QorOrientUnknown;
    QorCell* c = iWire->GetCell(i, &o);
    ioReversed->AddCell(c, o == 1 ? -1 : 1);
  }
  return 1;
}

int QorShmTopologicalTools::GetEdges(const QorISpecObject_var& iEdgeFeature, const QorISpecObject_var& iElement,
                                     QorListPtrQorCell& oCells, QorRawCollint& oOrientations)
{
  QorIMfRedge_var reference(static_cast<QorBaseUnknown*>(iEdgeFeature));
  if (reference) {
    QorListPtr<QorCell> cells;
    reference->GetCells(iElement, cells, oOrientations);
    for (QorCell* c : cells)
      if (dynamic_cast<QorEdge*>(c)) oCells.Append(c);
  }
  return oCells.Size() > 0 ? 1 : 0;
}

// Finds the feature behind the one top or bottom face next to an edge. The edge must bound exactly
// two faces, of which exactly one is top or bottom; the other is skipped.
int QorShmTopologicalTools::GetSupport(const QorIContainer_var& iContainer, const QorCell_var& iEdge,
                                       const QorBody_var& iBody, const QorISpecObject_var& iElement,
                                       QorISpecObject_var& ioFeature)
{
  QorListPtrQorCell faces;
  iEdge->GetBoundedCells(iBody, faces);
  if (faces.Size() != 2) return 0;
  for (QorCell* c : faces) {
    QorFace* face = dynamic_cast<QorFace*>(c);
    if (!face) return 0;
    QorShFaceType type = QorShUnknownFace;
    QorShmTopoTools::IsATopBottomFace(QorFace_var(face), iElement, type);
    if (type != QorShTopBottomFace) continue;
    // A feature already set means a second top or bottom face, so the support is ambiguous. For
    // the same reason callers must pass ioFeature in as null.
    if (ioFeature) return 0;
    QorIBRepAccess_var access = QorBRepDecode(iContainer, face, iElement);
    QorISpecObject_var creator = access ? access->GetFeature() : QorISpecObject_var();
    if (!creator) return 0;
    QorISpecObject_var father(creator->GetFather(), QorAdopt);
    if (!father) return 0;
    // A creator that is a sheet-metal component lies directly below the wanted feature; any other
    // creator lies one level deeper, so its grandfather is taken.
    if (QorIShmComponent_var(static_cast<QorBaseUnknown*>(creator))) {
      ioFeature = father;
    } else {
      QorISpecObject_var grandFather(father->GetFather(), QorAdopt);
      if (!grandFather) return 0;
      ioFeature = grandFather;
    }
  }
  return ioFeature ? 1 : 0;
}
