// Static tools over cells, domains, journals and sheet-metal faces.
#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTopBodyTools.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"

// ---------------------------------------------------------------------------------------------------
// Orientation and insertion.

int QorShmTopoTools::GetOrientation(const QorCell_var& iCell, const QorBody_var& iBody, short& oOrientation)
{
  // The domain overload gathers into oOrientation and takes the unknown value as "no use found
  // yet", so it has to be set before the loop. A cell not found ends as unknown with result 1.
  oOrientation = QorOrientUnknown;
  int result = 1;
  for (int i = 1; result == 1 && i <= iBody->GetNumberOfDomains(); ++i)
    result *= GetOrientation(iCell, QorDomain_var(iBody->GetDomain(i)), oOrientation);
  return result;
}

// Looks for uses of the cell in the domain and below it, and returns 0 at a second use. It does
// not reset oOrientation, because the recursion and the body overload share it; a direct caller
// must set it to unknown first. An edge between two faces gets the orientation of its first use
// and the result 0.
int QorShmTopoTools::GetOrientation(const QorCell_var& iCell, const QorDomain_var& iDomain, short& oOrientation)
{
  int result = 1;
  const int n = iDomain->GetNumberOfCells();
  for (int i = 1; result == 1 && i <= n; ++i) {
    short oc = QorOrientUnknown;
    QorCell* c = iDomain->GetCell(i, &oc);
    if (!c) continue;
    // The cell can only lie further down, so the search goes through the bounding domains of each
    // cell. The orientation found is the one in the domain that directly holds the cell, not
    // combined with those above it.
    if (iCell->GetDimension() < iDomain->GetDimension()) {
      for (int k = 1; result == 1 && k <= c->GetNumberOfBoundingDomains(); ++k)
        result = GetOrientation(iCell, QorDomain_var(c->GetBoundingDomain(k)), oOrientation);
    } else if (c == iCell.Ptr()) {
      if (oOrientation == QorOrientUnknown)
        oOrientation = oc;
      else
        result = 0;
    }
  }
  return result;
}

// Puts the cell alone in a new domain of the target, with its orientation in the source. A cell
// not found in the source adds nothing and still returns 1. A cell used more than once is added
// with its first orientation, but the result is 0.
int QorShmTopoTools::AddCell(const QorCell_var& iCell, const QorBody_var& iSource, const QorBody_var& iTarget)
{
  short o = QorOrientUnknown;
  const int result = GetOrientation(iCell, iSource, o);
  if (o != QorOrientUnknown) {
    QorDomain* d = iTarget->CreateDomain(iCell->GetDimension(), 3, 3);
    iTarget->AddDomain(d);
    d->AddCell(iCell, o);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------------
// Journals.

int QorShmTopoTools::InactiveTpkJournal(QorTpkJournalList* iJournal)
{
  // Only the top-level elements change; items inside a nested list keep their own mode while their
  // list is switched off.
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) iJournal->GetElement(i)->SetActiveMode(0);
  return 1;
}

// The copy is flat: items of nested lists are reported directly into iTarget, in the order of the
// walk.
int QorShmTopoTools::CopyTpkJournal(QorTpkJournalList* iSource, QorTpkJournalList* iTarget)
{
  int result = 1;
  for (int i = 1; result == 1 && i <= iSource->GetNumberOfElements(); ++i)
    result *= CopyTpkJournal(iSource->GetElement(i), iTarget);
  return result;
}

int QorShmTopoTools::CopyTpkJournal(QorTpkJournal* iElement, QorTpkJournalList* iTarget)
{
  if (QorTpkJournalItem* item = iElement->CastToReportItem()) return CopyTpkJournalLine(item, iTarget);
  if (QorTpkJournalList* list = iElement->CastToReportList()) return CopyTpkJournal(list, iTarget);
  // An element that is neither item nor list is passed over as a success.
  return 1;
}

// Copies the type and the objects only; neither the item's information nor its active mode is
// carried over.
int QorShmTopoTools::CopyTpkJournalLine(QorTpkJournalItem* iItem, QorTpkJournalList* iTarget)
{
  int type = 0;
  QorListPtrQorGeometry first, second;
  const int result = ReadTpkJournalLine(iItem, type, first, second, nullptr);
  iTarget->Report(type, first, second, nullptr);
  return result;
}

// Brings an item to one form, origins in oFirst and results in oSecond. Some cases append and
// others assign, so both lists should be empty on entry. The information argument is not filled.
int QorShmTopoTools::ReadTpkJournalLine(QorTpkJournalItem* iItem, int& oType, QorListPtrQorGeometry& oFirst,
                                        QorListPtrQorGeometry& oSecond, QorTpkJournalInfo*)
{
  oType = iItem->GetType();
  switch (oType) {
  case QorTpkCreation:
    // The second side of a creation is the constructed object, not the list of last objects.
    if (QorGeometry* g = iItem->GetConstructedObject()) oSecond.Append(g);
    oFirst = iItem->GetFirstObjs();
    break;
  case QorTpkModification:
  case QorTpkSplit:
  case QorTpkMerge:
    oFirst = iItem->GetFirstObjs();
    oSecond = iItem->GetLastObjs();
    break;
  case QorTpkDeletion:
    oFirst = iItem->GetFirstObjs();
    break;
  case QorTpkKeep:
    // A keep puts the same object on both sides; without a kept object both lists stay as they
    // were.
    if (QorGeometry* g = iItem->GetKeptObject()) {
      oFirst.Append(g);
      oSecond.Append(g);
    }
    break;
  default:
    break;
  }
  return 1;
}

// QorExtractLasts goes forward to what the object became, QorExtractFirsts goes back to what it
// came from. For another sense nothing is searched, and the result is still 1.
int QorShmTopoTools::FindFromTpkJournal(const QorGeometry_var& iObject, QorTpkJournalList* iJournal,
                                        QorListPtrQorGeometry& oFound, QorTpkJournalRequest iRequest,
                                        QorExtractSens iSens)
{
  if (iSens == QorExtractLasts)
    iJournal->FindLasts(iObject, oFound, iRequest);
  else if (iSens == QorExtractFirsts)
    iJournal->FindFirsts(iObject, oFound, iRequest);
  return 1;
}

// Searches object by object and joins the answers in the order of iObjects. Null entries are
// skipped. Two objects that lead to the same geometry give it twice, since nothing is filtered
// here.
int QorShmTopoTools::FindFromTpkJournal(const QorListPtrQorGeometry& iObjects, QorTpkJournalList* iJournal,
                                        QorListPtrQorGeometry& oFound, QorTpkJournalRequest iRequest,
                                        QorExtractSens iSens)
{
  int result = 1;
  for (QorGeometry* g : iObjects) {
    if (!g) continue;
    QorListPtrQorGeometry found;
    result *= FindFromTpkJournal(QorGeometry_var(g), iJournal, found, iRequest, iSens);
    oFound.Append(found);
  }
  return result;
}

// Only turns the cells into a list of geometries for the overload above, which also drops the null
// ones.
int QorShmTopoTools::FindFromTpkJournal(const QorListPtrQorCell& iCells, QorTpkJournalList* iJournal,
                                        QorListPtrQorGeometry& oFound, QorTpkJournalRequest iRequest,
                                        QorExtractSens iSens)
{
  QorListPtrQorGeometry objects;
  for (QorCell* c : iCells) objects.Append(c);
  return FindFromTpkJournal(objects, iJournal, oFound, iRequest, iSens);
}

int QorShmTopoTools::RecordEdgesFromFaces(const QorBody_var& iFaces, const QorBody_var& iOther,
                                          QorTpkJournalList* iJournal)
{
  QorListPtrQorCell faces;
  iFaces->GetAllCells(faces, 2);
  int result = 1;
  for (QorCell* f : faces) result *= RecordEdgesFromFaces(QorCell_var(f), iOther, iJournal);
  return result;
}

// Reports each edge of the face as created from the face across that edge in iOther. Without such
// a neighbour the creation has no origin. A cell that is not a face is passed over with 1. An edge
// that occurs in the loops of two faces is reported once for each when both are recorded.
int QorShmTopoTools::RecordEdgesFromFaces(const QorCell_var& iFace, const QorBody_var& iOther,
                                          QorTpkJournalList* iJournal)
{
  QorFace* face = dynamic_cast<QorFace*>(iFace.Ptr());
  if (!face) return 1;
  for (int i = 1; i <= face->GetNumberOfBoundingDomains(); ++i) {
    QorDomain* loop = face->GetBoundingDomain(i);
    for (int k = 1; k <= loop->GetNumberOfCells(); ++k) {
      QorEdge* e = dynamic_cast<QorEdge*>(loop->GetCell(k));
      if (!e) continue;
      QorListPtrQorGeometry from, made;
      if (QorFace* n = face->GetNeighbourFace(e, iOther, 0)) from.Append(n);
      made.Append(e);
      iJournal->Report(QorTpkCreation, from, made, nullptr);
    }
  }
  return 1;
}

// Collects the second side of each item, so modified and kept objects come along with the created
// ones, while deletions add nothing. Nested lists are not entered: the first one ends the call
// with 0, and what was gathered before stays in oGeometries.
int QorShmTopoTools::RetrieveNewGeometries(QorTpkJournalList* iJournal, QorListPtrQorGeometry& oGeometries)
{
  int result = 1;
  for (int i = 1; result == 1 && i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournalItem* item = iJournal->GetElement(i)->CastToReportItem();
    if (!item) return 0;
    int type = 0;
    QorListPtrQorGeometry first, second;
    result = ReadTpkJournalLine(item, type, first, second, nullptr);
    oGeometries.Append(second);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------------
// Copies.

int QorShmTopoTools::Copy(const QorDomain_var& iDomain, const QorBody_var& iBody, QorDomain_var& oDomain)
{
  const int n = iDomain->GetNumberOfCells();
  // An empty domain succeeds without creating anything; oDomain keeps its former value, so a
  // caller that needs the copy has to test for this.
  if (n == 0) return 1;
  int dim = 0, k1 = 3, k2 = 3;
  iDomain->GetDefinition(dim, k1, k2);
  QorDomain* d = iBody->CreateDomain(dim, k1, k2);
  oDomain = d;
  for (int i = 1; i <= n; ++i) {
    short o = QorOrientUnknown;
    QorCell* c = iDomain->GetCell(i, &o);
    // Only the domain is new. The cells are the same objects as in the source, with their
    // orientations, so a change made to a cell shows in both.
    d->AddCell(c, o);
  }
  iBody->AddDomain(d);
  return 1;
}

int QorShmTopoTools::Copy(const QorDomain_var& iDomain, const QorBody_var& iBody)
{
  QorDomain_var d;
  return Copy(iDomain, iBody, d);
}

// A null target is created in the source's factory; a given one keeps its domains and receives the
// source's after them. Empty domains of the source are not repeated.
int QorShmTopoTools::CopyBody(const QorBody_var& iSource, QorBody_var& ioTarget)
{
  if (!ioTarget) ioTarget = iSource->GetGeoFactory()->CreateBody();
  for (int i = 1; i <= iSource->GetNumberOfDomains(); ++i) Copy(QorDomain_var(iSource->GetDomain(i)), ioTarget);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Extraction.

int QorShmTopoTools::ExtractCell(const QorCell_var& iCell, QorListPtrQorCell& oCells, short iDimension)
{
  const int dim = iCell->GetDimension();
  // A cell of the wanted dimension is taken itself, a higher one is searched through its boundary,
  // and a lower one adds nothing but still succeeds. Repeats are kept: asking a box volume for
  // dimension 1 gives 24 entries for its 12 edges, four from each of its six faces.
  if (dim == iDimension) {
    oCells.Append(iCell.Ptr());
    return 1;
  }
  int result = 1;
  if (dim > iDimension)
    for (int i = 1; result == 1 && i <= iCell->GetNumberOfBoundingDomains(); ++i)
      result *= ExtractCell(QorDomain_var(iCell->GetBoundingDomain(i)), oCells, iDimension);
  return result;
}

int QorShmTopoTools::ExtractCell(const QorDomain_var& iDomain, QorListPtrQorCell& oCells, short iDimension)
{
  // The cells of a lower domain can hold nothing of the wanted dimension, so the walk ends early.
  // An equal dimension goes on, because the domain's own cells are then the answer.
  if (iDomain->GetDimension() < iDimension) return 1;
  int result = 1;
  for (int i = 1; result == 1 && i <= iDomain->GetNumberOfCells(); ++i)
    result *= ExtractCell(QorCell_var(iDomain->GetCell(i)), oCells, iDimension);
  return result;
}

int QorShmTopoTools::ExtractCell(QorBody* iBody, QorListPtrQorCell& oCells, short iDimension)
{
  int result = 1;
  for (int i = 1; result == 1 && i <= iBody->GetNumberOfDomains(); ++i)
    result *= ExtractCell(QorDomain_var(iBody->GetDomain(i)), oCells, iDimension);
  return result;
}

int QorShmTopoTools::ExtractCell(const QorBody_var& iBody, QorListPtrQorCell& oCells, short iDimension)
{
  return ExtractCell(iBody.Ptr(), oCells, iDimension);
}

int QorShmTopoTools::ExtractCell(const QorGeometry_var& iObject, QorListPtrQorCell& oCells, short iDimension)
{
  // The object is sent to the overload for its kind; an object that is neither domain nor cell
  // adds nothing and returns 1.
  if (iObject->IsADomain()) return ExtractCell(QorDomain_var(iObject.Ptr()), oCells, iDimension);
  if (iObject->IsACell()) return ExtractCell(QorCell_var(iObject.Ptr()), oCells, iDimension);
  return 1;
}

int QorShmTopoTools::ExtractCell(const QorListPtrQorGeometry& iObjects, QorListPtrQorCell& oCells, short iDimension)
{
  int result = 1;
  for (int i = 1; result == 1 && i <= iObjects.Size(); ++i)
    result *= ExtractCell(QorGeometry_var(iObjects[i]), oCells, iDimension);
  return result;
}

int QorShmTopoTools::ExtractCell(const QorListPtrQorCell& iCells, QorListPtrQorCell& oCells, short iDimension)
{
  int result = 1;
  for (int i = 1; result == 1 && i <= iCells.Size(); ++i)
    result *= ExtractCell(QorCell_var(iCells[i]), oCells, iDimension);
  return result;
}

// Copies into the target the domains of the wanted dimension, for instance the loops of faces for
// dimension 1. The search stops at a match and does not look below it. A domain reached through
// two cells is copied twice, and the copies share their cells with the source.
int QorShmTopoTools::ExtractDomain(const QorDomain_var& iDomain, const QorBody_var& iTarget, short iDimension)
{
  const int dim = iDomain->GetDimension();
  if (dim == iDimension) return Copy(iDomain, iTarget);
  if (dim > iDimension)
    for (int i = 1; i <= iDomain->GetNumberOfCells(); ++i) {
      QorCell* c = iDomain->GetCell(i);
      for (int k = 1; k <= c->GetNumberOfBoundingDomains(); ++k)
        ExtractDomain(QorDomain_var(c->GetBoundingDomain(k)), iTarget, iDimension);
    }
  return 1;
}

int QorShmTopoTools::ExtractDomain(const QorBody_var& iSource, const QorBody_var& iTarget, short iDimension)
{
  for (int i = 1; i <= iSource->GetNumberOfDomains(); ++i)
    ExtractDomain(QorDomain_var(iSource->GetDomain(i)), iTarget, iDimension);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Removal.

namespace
{
// Number of uses of the cell removed from the domain and, below it, from its cells' bounding domains.
int RemoveUses(QorCell* iCell, QorDomain* iDomain)
{
  const int dim = iDomain->GetDimension();
  // A domain of lower dimension cannot hold the cell, neither directly nor further down.
  if (dim < iCell->GetDimension()) return 0;
  if (dim == iCell->GetDimension()) return iDomain->RemoveCell(iCell);
  int removed = 0;
  for (int i = 1; i <= iDomain->GetNumberOfCells(); ++i) {
    QorCell* c = iDomain->GetCell(i);
    // Below the top level the removal changes the boundary of the cell c itself. Since copied
    // bodies share their cells, other bodies that hold c see the change as well.
    for (int k = 1; k <= c->GetNumberOfBoundingDomains(); ++k) removed += RemoveUses(iCell, c->GetBoundingDomain(k));
  }
  return removed;
}
} // namespace

int QorShmTopoTools::RemoveCell(const QorCell_var& iCell, const QorDomain_var& iDomain)
{
  return RemoveUses(iCell, iDomain) > 0 ? 1 : 0;
}

// Goes on after the first hit, so all uses in all domains of the body are removed; the result only
// tells whether there was one.
int QorShmTopoTools::RemoveCell(const QorCell_var& iCell, const QorBody_var& iBody)
{
  int removed = 0;
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) removed += RemoveUses(iCell, iBody->GetDomain(i));
  return removed > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Queries.

unsigned char QorShmTopoTools::WireIsValid(const QorWire_var& iWire)
{
  return iWire && iWire->IsValid() ? 1 : 0;
}

unsigned char QorShmTopoTools::WireBodyIsValid(const QorBody_var& iBody)
{
  // Exactly one domain is asked for, so a body with two wires is refused even when each of them is
  // valid.
  if (!iBody || iBody->GetNumberOfDomains() != 1) return 0;
  return WireIsValid(QorWire_var(iBody->GetDomain(1)));
}

// Appends to oDomains without clearing it or filtering repeats; the merge of two line segments
// relies on this to gather the domains of both edges in one list. The return value is 0 in each
// case.
long QorShmTopoTools::getBoundedDomains(const QorCell_var& iCell, const QorBody_var& iBody,
                                        QorListPtrQorDomain& oDomains)
{
  QorListPtrQorCell bounded;
  iCell->GetBoundedCells(iBody, bounded);
  if (bounded.Size() > 0) {
    for (QorCell* c : bounded)
      for (int i = 1; i <= c->GetNumberOfBoundingDomains(); ++i) oDomains.Append(c->GetBoundingDomain(i));
  } else {
    // A cell that bounds nothing, such as an edge of a plain wire body, lies directly in the body,
    // so the body's own domains are given.
    for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) oDomains.Append(iBody->GetDomain(i));
  }
  return 0;
}

// Fills two lists in step: oOrientations[i] belongs to oCurves[i]. Domains that are not wires,
// cells that are not edges and edges without a curve are left out of both. Returns 0 only for a
// null body.
int QorShmTopoTools::GetCurves(const QorBody_var& iWireBody, QorListPtrQorCurve& oCurves, QorRawCollint& oOrientations)
{
  if (!iWireBody) return 0;
  for (int i = 1; i <= iWireBody->GetNumberOfDomains(); ++i) {
    QorWire* w = dynamic_cast<QorWire*>(iWireBody->GetDomain(i));
    if (!w) continue;
    for (int k = 1; k <= w->GetNumberOfCells(); ++k) {
      short ow = 1;
      QorEdge* e = dynamic_cast<QorEdge*>(w->GetCell(k, &ow));
      if (!e) continue;
      short oc = 1;
      QorEdgeCurve* c = e->GetCurve(&oc);
      if (!c) continue;
      // Takes a reference for the list, so the caller has to release each curve, as
      // GetProfileOrientation does.
      c->AddRef();
      oCurves.Append(c);
      // Combines the sense of the curve on the edge with that of the edge in the wire: -1 and -1
      // give 1, so the curve runs along the wire.
      oOrientations.Append(oc * ow);
    }
  }
  return 1;
}

int QorShmTopoTools::GetFacesSupportedTheEdge(const QorEdge_var& iEdge, const QorBody_var& iBody,
                                              QorListPtrQorCell& oFaces)
{
  iEdge->GetBoundedCells(iBody, oFaces);
  return 1;
}

// Takes the first volume that the face bounds in the body, also when it lies between two. Without
// one the result is 0 and oVolume is unchanged.
int QorShmTopoTools::GetVoluneOfTheFaceSupportedTheEdge(const QorFace_var& iFace, const QorBody_var& iBody,
                                                        QorVolume_var& oVolume)
{
  QorListPtrQorCell cells;
  iFace->GetBoundedCells(iBody, cells);
  for (QorCell* c : cells)
    if (QorVolume* v = dynamic_cast<QorVolume*>(c)) {
      oVolume = v;
      return 1;
    }
  return 0;
}

// Returns 1 even when no volume was found, so the caller has to test oVolume.
int QorShmTopoTools::GetVoluneFromFace(const QorFace_var& iFace, const QorBody_var& iBody, QorVolume_var& oVolume)
{
  GetVoluneOfTheFaceSupportedTheEdge(iFace, iBody, oVolume);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Faces, edges and profiles of sheet-metal results.

int QorShmTopoTools::IsATopBottomFace(const QorFace_var& iFace, const QorBrpScope* iScope, QorShFaceType& oType)
{
  oType = QorShUnknownFace;
  if (!iScope) return 0;
  for (const std::string& label : iScope->GetLabels(iFace)) {
    // One label starting with 1 or 2 decides for the whole face, whatever the order: a side label
    // before it is overruled, and one after it changes nothing. A face without labels stays
    // unknown, though the result is 1.
    if (!label.empty() && (label[0] == '1' || label[0] == '2'))
      oType = QorShTopBottomFace;
    else if (oType != QorShTopBottomFace)
      oType = QorShSideFace;
  }
  return 1;
}

int QorShmTopoTools::IsATopBottomFace(const QorFace_var& iFace, const QorISpecObject_var& iFeature, QorShFaceType& oType)
{
  oType = QorShUnknownFace;
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(iFeature));
  QorBrpScope* scope = element ? element->GetScope() : nullptr;
  // The pieces a result keeps beside it are named by the side result's scope.
  QorBrpScope* side = iFace && element ? QorMfFindSideScopeOf(iFeature) : nullptr;
  // The side scope takes over only when it knows this face; otherwise the feature's own scope
  // names it. If the feature has no scope either, the overload above returns 0 with the type
  // unknown.
  if (side && !side->IdentitiesOf(iFace.Ptr()).empty()) scope = side;
  return IsATopBottomFace(iFace, scope, oType);
}

// Gives the first top or bottom face among the faces bounded by the edge. Side and unknown faces
// are passed over, so an edge between two side faces returns 0 and leaves oFace unchanged.
int QorShmTopoTools::GetFaceSupportedTheEdge(const QorEdge_var& iEdge, const QorBody_var& iBody,
                                             const QorISpecObject_var& iFeature, QorFace_var& oFace)
{
  if (!iBody) return 0;
  QorListPtrQorCell cells;
  iEdge->GetBoundedCells(iBody, cells);
  for (QorCell* c : cells) {
    QorFace* f = dynamic_cast<QorFace*>(c);
    QorShFaceType type = QorShUnknownFace;
    if (f && IsATopBottomFace(QorFace_var(f), iFeature, type) && type == QorShTopBottomFace) {
      oFace = f;
      return 1;
    }
  }
  return 0;
}

namespace
{
// Orientation of the first use of a cell in the first of the domains that holds it; 0 when none does.
int FirstUse(QorCell* iCell, QorCell* iOwner, short& oOrientation)
{
  for (int i = 1; i <= iOwner->GetNumberOfBoundingDomains(); ++i) {
    int position = 0;
    short o = QorOrientUnknown;
    // The position is tested as well as the result, since a position of 0 means that the domain
    // does not hold the cell.
    if (iOwner->GetBoundingDomain(i)->GetCellPosition(iCell, position, o) && position > 0) {
      oOrientation = o;
      return 1;
    }
  }
  return 0;
}
} // namespace

// The edge is read from its top or bottom face and not from just any neighbour, because two faces
// meeting at an edge can use it in opposite senses. Returns 0, with oOrientation unchanged, when
// no such face or no volume behind it is found.
int QorShmTopoTools::GetStabilisedOrientationOfEdge(const QorEdge_var& iEdge, QorBody_var iBody,
                                                    QorISpecObject_var iFeature, short& oOrientation)
{
  QorFace_var face;
  if (!GetFaceSupportedTheEdge(iEdge, iBody, iFeature, face)) return 0;
  short oe = QorOrientUnknown, of = QorOrientUnknown;
  if (!FirstUse(iEdge, face, oe)) return 0;
  QorVolume_var volume;
  if (!GetVoluneOfTheFaceSupportedTheEdge(face, iBody, volume)) return 0;
  if (!FirstUse(face, volume, of)) return 0;
  // Brings the edge's sense from the face to the volume: -1 in a face that is itself used with -1
  // gives 1.
  oOrientation = static_cast<short>(of * oe);
  return 1;
}

int QorShmTopoTools::FindCommonEdgeGuideWithOriginProfile(QorGeoFactory* iFactory, const QorBody_var& iGuide,
                                                          const QorMathPoint& iPoint, QorEdge_var& oEdge,
                                                          short& oOrientation)
{
  // A point closer to the curve than the factory's resolution counts as lying on it; a distance
  // equal to it does not.
  const double r = iFactory->GetResolution(0);
  oEdge = QorEdge_var();
  if (!iGuide || iGuide->GetNumberOfDomains() < 1) return 0;
  // Only the first domain of the guide is searched, and the first edge close enough wins.
  QorDomain* d = iGuide->GetDomain(1);
  for (int i = 1; i <= d->GetNumberOfCells(); ++i) {
    short o = QorOrientUnknown;
    QorEdge* e = dynamic_cast<QorEdge*>(d->GetCell(i, &o));
    // Written for each cell before the tests, so after a return of 0 it can hold the orientation
    // of a cell that did not match.
    oOrientation = o;
    if (!e || !e->GetCurve()) continue;
    QorDistanceOperator* dist = CreateDistanceMin(iFactory, iPoint, e->GetCurve(), 0);
    dist->Run();
    const double distance = dist->GetDistance();
    delete dist;
    if (distance < r) {
      oEdge = e;
      return 1;
    }
  }
  return 0;
}

int QorShmTopoTools::GetProfileOrientation(QorGeoFactory* iFactory, const QorBody_var& iGuide,
                                           const QorBody_var& iProfile, QorEdge_var& oEdge, short& oOrientation,
                                           short& oEnd)
{
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  GetCurves(iProfile, curves, orientations);
  int result = 0;
  if (curves.Size() > 0) {
    QorCurve* first = curves[1];
    QorCurve* last = curves[curves.Size()];
    const QorCrvLimits l1 = first->GetLimits(), l2 = last->GetLimits();
    // The profile starts at the low limit of its first curve only if that curve runs along the
    // wire; with -1 it starts at the high limit. The end of the last curve is chosen the opposite
    // way.
    const QorMathPoint start = first->EvalPoint(orientations[1] == 1 ? l1.GetStart() : l1.GetEnd());
    const QorMathPoint end = last->EvalPoint(orientations[curves.Size()] == 1 ? l2.GetEnd() : l2.GetStart());
    // oEnd tells which end of the profile touches the guide: -1 for the start, tried first, and 1
    // for the end. If neither touches, it is left at 1 with result 0; for a profile without curves
    // it is not written.
    oEnd = -1;
    result = FindCommonEdgeGuideWithOriginProfile(iFactory, iGuide, start, oEdge, oOrientation);
    if (!result) {
      oEnd = 1;
      result = FindCommonEdgeGuideWithOriginProfile(iFactory, iGuide, end, oEdge, oOrientation);
    }
  }
  // Gives back the references taken by GetCurves. It has to come after the end points are
  // evaluated, and it is reached on success and failure alike.
  for (QorCurve* c : curves) c->Release();
  curves.RemoveAll();
  return result;
}

int QorShmTopoTools::GetVectorInverseMatter(const QorFace_var& iFace, const QorMathPoint& iPoint,
                                            const QorBody_var& iBody, QorMathDirection& oDirection)
{
  QorVolume_var volume;
  GetVoluneFromFace(iFace, iBody, volume);
  // Without a volume the face counts as used forward. Otherwise its sense is read from the first
  // bounding domain of the volume only.
  short os = 1;
  if (volume && volume->GetNumberOfBoundingDomains() > 0) {
    int position = 0;
    volume->GetBoundingDomain(1)->GetCellPosition(iFace, position, os);
  }
  short of = 1;
  QorSurface* surface = iFace->GetSurface(&of);
  QorSurParam uv;
  // The normal is evaluated at surface parameters, so the point is first projected: the nearest
  // point on the surface gives them.
  QorDistanceOperator* dist = CreateDistanceMin(iFace->GetFactory(), iPoint, surface, 1, 0);
  dist->Run();
  uv = dist->GetSurParam();
  delete dist;
  QorMathVector n(1.0, 0.0, 0.0);
  n = surface->EvalNormal(uv);
  // Both senses are needed to turn the surface normal to the volume's side. With os = 1 and of =
  // -1 the product is -1 and the direction is the normal itself; with both at 1 it is the reversed
  // normal.
  const QorMathVector away = -(double(os * of)) * n;
  // A normal of zero length has no direction, so oDirection then keeps the caller's value.
  if (away.Norm() > 0.0) oDirection = QorMathDirection(away);
  return 1;
}

int QorShmTopoTools::CreatePerpendicularPlaneFromEdge(const QorGeoFactory_var&, const QorEdge_var& iEdge,
                                                      const QorBody_var& iBody, const QorISpecObject_var& iFeature,
                                                      double oOrigin[3], double oFirst[3], double oSecond[3])
{
  // Sets defined values first, because an edge without a curve returns below with 1 and nothing
  // computed.
  for (int i = 0; i < 3; ++i) {
    oOrigin[i] = 0.0;
    oFirst[i] = oSecond[i] = i == 0 ? 1.0 : 0.0;
  }
  QorFace_var top, side;
  // An edge of another result (a wall's own, where the part is its pieces put together and holds copies of
  // their cells) stands for the body's edge of the same geometry.
  QorEdge_var edge = iEdge;
  if (iBody && !iBody->Contains(iEdge.Ptr())) {
    const QorMfSignature want = QorMfSignatureOf(iEdge.Ptr());
    const double size = QorMfSignatureSize(iBody.Ptr());
    QorListPtrQorCell edges;
    iBody->GetAllCells(edges, 1);
    // The first edge with an equal signature is taken; if there is none, iEdge itself is used
    // further on.
    for (QorCell* e : edges)
      if (QorMfCompareSignatures(QorMfSignatureOf(e), want, size) == 0) {
        edge = QorEdge_var(static_cast<QorEdge*>(e));
        break;
      }
  }
  QorListPtrQorCell cells;
  edge->GetBoundedCells(iBody, cells);
  for (QorCell* c : cells) {
    QorFace* f = dynamic_cast<QorFace*>(c);
    if (!f) continue;
    QorShFaceType type = QorShUnknownFace;
    IsATopBottomFace(QorFace_var(f), iFeature, type);
    // A face that is not top or bottom, even an unknown one, counts as the side. If both faces are
    // of one kind, the later one replaces the earlier.
    if (type == QorShTopBottomFace)
      top = f;
    else
      side = f;
  }
  // The curve and its limits come from iEdge, not from the edge standing for it; both have the
  // same geometry, and only the faces have to come from the body.
  QorEdgeCurve* curve = iEdge->GetCurve();
  if (!curve) return 1;
  const double t0 = iEdge->GetStartParam().GetParam(), t1 = iEdge->GetEndParam().GetParam();
  // The middle is taken in the curve's parameter: limits 2 and 6 give 4. On a curve of uneven
  // speed this is not half the length.
  const QorMathPoint middle = curve->EvalPoint(QorCrvParam(t0 + 0.5 * (t1 - t0)));
  QorMathDirection dt, ds;
  if (top) GetVectorInverseMatter(top, middle, iBody, dt);
  if (side) GetVectorInverseMatter(side, middle, iBody, ds);
  middle.GetCoord(oOrigin);
  // The first direction comes from the side face and the second from the top or bottom face. Where
  // a face is missing, the direction's default value is written.
  ds.GetCoord(oFirst);
  dt.GetCoord(oSecond);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Wires from boundary references.

int QorShmTopoTools::CreateAListOfEdgesFromListSpecObjects(const QorListValQorISpecObject_var& iReferences,
                                                           QorISpecObject_var iFeature, QorListPtrQorCell& oCells)
{
  for (int i = 1; i <= iReferences.Size(); ++i) {
    QorIMfBRep_var reference(static_cast<QorBaseUnknown*>(iReferences[i]));
    // A new list for each reference, so that the test below sees the cells of this reference
    // alone. One without cells ends the call with 0, and the cells of those before it stay in
    // oCells.
    QorListPtr<QorCell> cells;
    if (reference) reference->GetCells(iFeature, cells);
    if (cells.Size() == 0) return 0;
    for (QorCell* c : cells) oCells.Append(c);
  }
  return 1;
}

namespace
{
// The folded input result of a sheet-metal feature, and its one body (empty when it has not exactly one).
QorISpecObject_var FoldedInput(const QorISpecObject_var& iFeature, QorBody_var& oBody)
{
  QorIShmShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(iFeature));
  // Each missing link passes on as null: a feature without the interface has no input, no element
  // and therefore no body.
  QorISpecObject_var input = shape ? shape->GetResultIN(0) : QorISpecObject_var();
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(input));
  if (element) {
    QorListValQorBaseUnknown_var bodies = element->GetBodies();
    if (bodies.Size() == 1) oBody = QorBody_var(bodies[1]);
  }
  return input;
}
} // namespace

int QorShmTopoTools::CreateAWireFromList(const QorGeoFactory_var& iFactory, const QorISpecObject_var& iFeature,
                                         const QorListValQorISpecObject_var& iReferences, QorBody_var& oBody)
{
  // The references are resolved on the folded input, and the orientations are read from its body,
  // so both must come from the same input.
  QorBody_var body;
  QorISpecObject_var input = FoldedInput(iFeature, body);
  QorListPtrQorCell edges;
  CreateAListOfEdgesFromListSpecObjects(iReferences, input, edges);
  QorRawCollint orientations;
  for (QorCell* e : edges) {
    short o = QorOrientUnknown;
    // The orientations go in step with the edges. One edge without a stable orientation gives up
    // the whole wire, and oBody is not touched.
    if (!GetStabilisedOrientationOfEdge(QorEdge_var(e), body, input, o)) return 0;
    orientations.Append(o);
  }
  if (edges.Size() == 0) return 0;
  oBody = QorTopBodyTools::BuildBody(iFactory, edges, orientations, 1);
  return 1;
}

// Here the caller gives the orientations and the input's body is not consulted; the input serves
// only to resolve the references. As one reference can give several cells, the orientations go
// with the edges found, not with the references.
int QorShmTopoTools::CreateAWireFromList(const QorGeoFactory_var& iFactory, const QorISpecObject_var& iFeature,
                                         const QorListValQorISpecObject_var& iReferences, QorRawCollint iOrientations,
                                         QorBody_var& oBody)
{
  QorBody_var body;
  QorISpecObject_var input = FoldedInput(iFeature, body);
  QorListPtrQorCell edges;
  CreateAListOfEdgesFromListSpecObjects(iReferences, input, edges);
  if (edges.Size() == 0 || iOrientations.Size() == 0) return 0;
  oBody = QorTopBodyTools::BuildBody(iFactory, edges, iOrientations, 1);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Sketch from a planar face.

long QorShmTopoTools::createSketchFromFace(const QorIContainer_var& iContainer, const QorFace_var& iFace,
                                           const QorBody_var& iBody, const QorISpecObject_var& iFeature,
                                           short& oOrientation, QorListValQorISpecObject_var& oEdges,
                                           QorISpecObject_var& oSketch)
{
  // Cleared first, so that a refusal before the sketch is created leaves a null oSketch.
  oSketch = QorISpecObject_var();
  QorISketchFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  if (!factory) return E_FAIL;
  QorSurface* surface = iFace->GetSurface(&oOrientation);
  // The base surface is tested, so that a plane lying under another surface is accepted as well. A
  // face that is not planar is refused before the sketch is created.
  QorSurface* base = surface ? surface->GetBaseSurface() : nullptr;
  QorPlane* plane = dynamic_cast<QorPlane*>(base);
  if (!plane || !base->IsATypeOf(QorPlaneType)) return E_FAIL;
  QorMathPoint origin;
  QorMathDirection h, v;
  plane->GetAxis(origin, h, v);
  oSketch = factory->CreateSketch(origin, h, v, QorISpecObject_var());
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(oSketch));
  if (!sketch) return E_FAIL;
  // The projections and constraints below are made between opening and closing the edition, so no
  // return may be added in between without closing it.
  sketch->OpenEdition();
  QorI2DWFFactory_var wf = sketch->GetWFFactory();

  // The distinct edges of the face's loops, as edge features of the feature's result.
  oEdges.RemoveAll();
  for (int i = 1; i <= iFace->GetNumberOfLoops(); ++i) {
    QorLoop* loop = iFace->GetLoop(i);
    for (int k = 1; k <= loop->GetNumberOfCells(); ++k) {
      QorIFeaturize_var access(QorBRepDecode(iContainer, loop->GetCell(k), iBody.Ptr()).Ptr());
      QorISpecObject_var edge = access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
      // An edge that cannot be made a feature is left out, and the sketch is made without it.
      if (!edge) continue;
      bool known = false;
      for (int j = 1; !known && j <= oEdges.Size(); ++j) {
        QorIMfRedge_var reference(static_cast<QorBaseUnknown*>(oEdges[j]));
        // Compares what the features refer to through IsSame and not by pointer, so an edge met
        // twice in the loops is projected once.
        known = reference && reference->IsSame(QorBaseUnknown_var(edge.Ptr()));
      }
      if (!known) oEdges.Append(edge);
    }
  }
  // Without a wireframe factory nothing is projected; oEdges is still filled, and the empty sketch
  // is returned with S_OK.
  for (int j = 1; wf && j <= oEdges.Size(); ++j) {
    QorListValQorBaseUnknown_var outputs;
    wf->CreateProjection(oEdges[j], outputs, 0);
  }
  // Comes after the projections, so that their geometry is already in the sketch when the
  // constraints are made.
  if (wf) wf->CreateAutoConstraints(QorI2DCurve_var(), 255, 1);
  sketch->CloseEdition(0);
  return S_OK;
}
