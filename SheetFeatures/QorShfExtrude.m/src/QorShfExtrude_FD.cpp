// The extruded wall's generator: one wall per straight segment of the simplified profile, each on its own
// rectangle sketch in the plane through the segment and the extrusion direction, matched again at every
// update through references to the profile's edges; one rolled wall on a rolled profile; a placeholder wall
// when nothing is generated, after which the whole profile is swept into one thin solid recognised into walls.
#include "QorShfExtrude_FD.h"
#include "QorShfFactories.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIExtrude.h"
#include "QorIShePart.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmPart.h"
#include "QorIShmUpdateError.h"
#include "QorIWall.h"
#include "QorShmRecognition.h"
#include "QorShmSimplifWireLoopOperator.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorIShmFeature.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketchSolver.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Build runs Initialise, picks ProfilePath or ThinSolidPath by what the first existing result
// looks like, and ends in CleanUp, so the fields are working data of a single build. On the
// profile path _edges is the shared worklist: UpdateExistingWalls takes out the edges that walls
// already stand on, and CreateWalls builds on what is left, so the two must run in that order. On
// the solid path one recognition operator plays the same part, first asked about the faces of
// known walls and then for further ones. The generator's result list is what carries walls from
// one build to the next.
QOR_IMPLEMENT_CLASS(QorShfExtrude_FD, QorShfFoldedBuild, QorKindDataExtension, "Extrude", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfExtrude_FD)

namespace {
// Short name for the shared attribute table, whose entries name the reference lists kept on walls
// and sketches.
const auto& Keys() { return ShfAttributeNameTable; }
// One attribute per rectangle side, in the order DrawRectangle draws them. Changing the order
// would hand a side's stored identifier to another side at the next redraw.
const char* const LineKeys[4] = {"FirstLine", "SecondLine", "ThirdLine", "FourthLine"};

QorMathVector Vector(const QorMathDirection& iDirection)
{
  return QorMathVector(iDirection.GetX(), iDirection.GetY(), iDirection.GetZ());
}

// The first cell an edge reference designates in the profile sketch.
QorCell* Resolved(const QorISpecObject_var& iReference, const QorISpecObject_var& iProfileSketch)
{
  if (!iReference) return nullptr;
  // The reference is built before it is asked for cells, so that it answers for the current
  // profile.
  iReference->Build();
  QorIMfWireRedge_var edge(static_cast<QorBaseUnknown*>(iReference));
  QorListPtrQorCell cells;
  if (!edge || !edge->IsResolvable(iProfileSketch) || FAILED(edge->GetCells(iProfileSketch, cells)) || cells.Size() == 0)
    return nullptr;
  // These lists count from 1, so this is the first cell.
  return cells[1];
}
}  // namespace

QorShfExtrude_FD::QorShfExtrude_FD() = default;

// _simplification is a plain owned pointer, so the destructor needs CleanUp to delete it.
QorShfExtrude_FD::~QorShfExtrude_FD() { CleanUp(); }

// ----------------------------------------------------------------------------------------------------------
int QorShfExtrude_FD::Build()
{
  QorIShmUpdateError_var updateError(GetImpl());
  int result = 0;
  try {
    // Clears the error left by an earlier build; if this one fails too, the catch block sets a new
    // one.
    if (updateError) updateError->UnsetUpdateError();
    Initialise();
    // A failing path does not end the build here: the results are still listed, updated or
    // replaced by a placeholder, and the failure shows in the return value.
    if ((_solidMode ? ThinSolidPath() : ProfilePath()) != 0) result = 1;
    QorListValQorISpecObject_var results;
    // Read again from the generator, because _results holds the walls as they were before the path
    // added and removed some.
    if (_generator) _generator->ListResults(QorIShmFeature::ClassName(), results);
    if (results.Size() == 0) {
      // The local list is not read again afterwards, so the loop below does not touch the
      // placeholder.
      AddPlaceholder();
    } else if (_resetReference && _parameters) {
      // Done after the path has finished, when the first wall of the new result is known.
      _parameters->SetReferenceFeature(results[1]);
    }
    // The part's update leaves the generator's tool to the generator: its walls are built here. The
    // placeholder has nothing to build on.
    for (int i = 1; i <= results.Size(); ++i) {
      QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(results[i]));
      // A wall qualifies by having a sketch, as on the profile path, or by carrying the RShapeFD
      // attribute, as walls recognised from the solid may.
      if ((prism && prism->HasSketch()) || QorShfGetObject(results[i], Keys().RShapeFD))
        results[i]->Update(QorIDomain_var());
    }
    QorShfBuildDone(QorISpecObject_var(GetImpl()));
  } catch (QorError* error) {
    // With nothing generated the part keeps a wall to build on; the error stays on the feature either way.
    QorListValQorISpecObject_var results;
    try {
      if (_generator) _generator->ListResults(QorIShmFeature::ClassName(), results);
      // Must come before CleanUp, which drops the factory, the generator and the part that
      // AddPlaceholder works with.
      if (results.Size() == 0) AddPlaceholder();
    } catch (QorError* second) {
      // A second error is discarded so that the first, which tells why the build failed, is the
      // one reported.
      second->Flush();
    }
    CleanUp();
    // Relaunch and cycle errors steer the update itself, so they go on unchanged instead of being
    // recorded on the feature.
    if (error->IsAKindOf("QorMfErrRelaunchUpdate") || error->IsAKindOf("QorMfErrUpdateCycle") || !updateError)
      error->Throw();
    QorError* caught = error;
    QorMfErrUpdate* raised = updateError->SetUpdateError(caught);
    // If no update error comes back from recording, the original is thrown, so the failure still
    // reaches the caller.
    if (!raised) error->Throw();
    raised->Throw(__FILE__, __LINE__);
  } catch (...) {
    CleanUp();
    throw;
  }
  CleanUp();
  return result;
}

// Fills the working fields from the feature's father and container. It throws when the part
// container, the extruded feature or its extrusion data is missing; later code uses _extrude and
// _prism without testing them. The sheet metal parameters and the generator may stay null and are
// tested where that matters.
void QorShfExtrude_FD::Initialise()
{
  QorISpecObject_var self(GetImpl());
  _extrudeFeature = QorShmFather(self);
  _container = QorIContainer_var(self->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(_container));
  if (!part || !_extrudeFeature) (new QorMfErrNullPointerAccess("QorShfExtrude_FD: no extruded wall"))->Throw(__FILE__, __LINE__);
  _scopeContainer = part->GetScopeContainer();
  _part = part->GetPart();
  _geometry = part->GetGeometricContainer();
  _extrude = QorIExtrude_var(static_cast<QorBaseUnknown*>(_extrudeFeature));
  _prism = QorIShfPrism_var(static_cast<QorBaseUnknown*>(_extrudeFeature));
  if (!_extrude || !_prism) (new QorMfErrNullPointerAccess("QorShfExtrude_FD: no extrusion data"))->Throw(__FILE__, __LINE__);
  _thickness = 0.0;
  _prism->GetThickness(_thickness);
  _factory = QorIShfFactory_var(static_cast<QorBaseUnknown*>(_container));
  _prism->GetSketch(_profileSketch);
  QorShfTools::GetBody(_profileSketch, _profileBody);
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(_part));
  _parameters = QorIShePart_var(static_cast<QorBaseUnknown*>(shmPart ? shmPart->GetSheetMetalParametersFeature()
                                                                      : QorISpecObject_var()));
  _generator = QorIShmGenerativeFeature_var(GetImpl());
  _results = QorListValQorISpecObject_var();
  // Snapshot of the walls from the last build. The update loops walk this list while they remove
  // walls from the generator's own.
  if (_generator) _generator->ListResults(QorIShmFeature::ClassName(), _results);
  // The extrusion direction is the normal of the profile's sketch plane; X stands in when the
  // sketch gives no plane.
  _direction = QorMathVector(1, 0, 0);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(_profileSketch));
  if (QorPlane* plane = sketch ? sketch->GetPlane() : nullptr) _direction = Vector(plane->GetMathPlane().GetNormal());
  _side = 1;
  _extrude->GetExtrudeType(_side);
  _solidMode = false;
  if (_results.Size() > 0) {
    QorIShfPrism_var first(static_cast<QorBaseUnknown*>(_results[1]));
    // A first wall without a sketch was not made by the profile path, so the build stays with the
    // solid. With no results at all the profile path is taken.
    _solidMode = first && !first->HasSketch();
  }
  _resetReference = false;
}

// Releases what Initialise and the paths have set. Build calls it on success and on failure, so no
// reference to the document's objects or geometry outlives a build. It can be called repeatedly,
// since the journal pointer is reset after the delete.
void QorShfExtrude_FD::CleanUp()
{
  _scopeContainer = _container = QorIContainer_var();
  _extrudeFeature = _part = _profileSketch = QorISpecObject_var();
  _extrude = QorIExtrude_var();
  _prism = QorIShfPrism_var();
  _factory = QorIShfFactory_var();
  _parameters = QorIShePart_var();
  _generator = QorIShmGenerativeFeature_var();
  _results = QorListValQorISpecObject_var();
  _profileBody = _simplified = _solid = QorBody_var();
  // The geometry container belongs to the part, so the pointer is just dropped.
  _geometry = nullptr;
  _edges = QorListValQorShmEdgeContainer();
  if (_simplification) {
    delete _simplification;
    _simplification = nullptr;
  }
}

// Creates a generated wall from a recognised object of type 'e', with no faces behind it. At the
// next build on the solid path it finds no matching faces and gives way to the recognised walls.
void QorShfExtrude_FD::AddPlaceholder()
{
  if (!_factory || !_generator) return;
  QorShmRecognizedObject empty('e');
  QorISpecObject_var wall;
  _factory->CreateGeneratedWall(_part, empty, wall);
  if (wall) _generator->AppendToResult(wall);
}

// ----------------------------------------------------------------------------------------------------------
int QorShfExtrude_FD::ProfilePath()
{
  if (!_profileBody || !_geometry)
    QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : No Topological Spec.");
  double l1 = 0.0, l2 = 0.0, resolution = 0.0;
  _extrude->GetExtrudeLength1(l1);
  _extrude->GetExtrudeLength2(l2);
  _prism->GetResolution(resolution);
  // The wall reaches from -L2 to L1, so its height is the sum: L1 = 10 with L2 = -10 gives no
  // height although neither length is zero.
  if (std::fabs(l1 + l2) <= resolution) QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : Zero Extent.");

  // The journal links the profile's edges with the simplified ones. EdgeIndex and SourceEdges read
  // it for the rest of the build, so it is kept until CleanUp.
  _simplification = new QorTpkJournalList();
  QorShmSimplifWireLoopOperator simplify(_geometry, _profileBody, _simplification);
  simplify.Run();
  _simplified = QorBody_var(simplify.GetResult());
  _simplification->Tass();
  // Without a simplified body the profile serves as its own, and the edge lookups fall back to the
  // edge itself.
  if (!_simplified) _simplified = _profileBody;

  _edges = QorListValQorShmEdgeContainer();
  for (int d = 1; d <= _simplified->GetNumberOfDomains(); ++d) {
    QorDomain* domain = _simplified->GetDomain(d);
    for (int c = 1; domain && c <= domain->GetNumberOfCells(); ++c) {
      short orientation = 1;
      QorCell* cell = domain->GetCell(c, &orientation);
      // Only edges go on the worklist, with the orientation they have in their domain, which
      // SegmentOf needs to tell start from end.
      if (cell && cell->GetDimension() == 1)
        _edges.Append(QorShmEdgeContainer(QorEdge_var(static_cast<QorEdge*>(cell)), orientation));
    }
  }

  // What the profile kind accepts, checked before any wall changes.
  int kind = 0;
  const bool hasKind = _extrude->GetExtrudeSketchType(kind) != 0;
  // Drops whatever the failed call may have written, so an extrusion without a kind is treated as
  // kind 0.
  if (!hasKind) kind = 0;
  // Kind 0 needs at least one straight segment and kind 1 a circle in the profile sketch. Any
  // other value passes unchecked, and CreateWalls makes nothing for it.
  if (kind == 0) {
    bool straight = false;
    for (int i = 1; i <= _edges.Size() && !straight; ++i) {
      Segment s;
      straight = SegmentOf(_edges[i], s);
    }
    if (!straight) QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : The Profile Has No Straight Segment.");
  } else if (kind == 1) {
    QorIShfSketch_var curves(static_cast<QorBaseUnknown*>(_profileSketch));
    unsigned char found = 0;
    QorI2DCircle_var circle;
    if (curves) curves->FindCircle(found, circle);
    if (!found) QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : The Rolled Profile Is No Arc.");
  }

  _resetReference = false;
  // Existing walls claim their edges first; the other way round, CreateWalls would put a second
  // wall on edges already occupied.
  UpdateExistingWalls();
  CreateWalls(kind);
  return 0;
}

// Measures a straight edge and gives the origin, direction and length of its wall's sketch. It
// returns false for a missing edge or vertex, a curve that is no line, or zero length, and
// oSegment must not be used then.
bool QorShfExtrude_FD::SegmentOf(const QorShmEdgeContainer& iEdge, Segment& oSegment) const
{
  QorEdge* edge = iEdge.Ptr();
  if (!edge) return false;
  const short o = iEdge.GetOrientation();
  // An edge running against its domain has its vertices swapped, so that the segment follows the
  // profile.
  QorVertex* start = edge->GetVertex(o == 1 ? 0 : 1);
  QorVertex* end = edge->GetVertex(o == 1 ? 1 : 0);
  short c = 2;
  QorEdgeCurve* curve = edge->GetCurve(&c);
  if (!curve || !dynamic_cast<QorLine*>(curve->GetCurve3D()) || !start || !end) return false;
  oSegment.start = start->GetMathPoint();
  const QorMathPoint e = end->GetMathPoint();
  oSegment.length = oSegment.start.DistanceTo(e);
  if (oSegment.length <= 0) return false;
  // Along the segment from its start to its end.
  oSegment.direction = (1.0 / oSegment.length) * QorMathVector(e.GetX() - oSegment.start.GetX(),
                                                                e.GetY() - oSegment.start.GetY(),
                                                                e.GetZ() - oSegment.start.GetZ());
  // For side 1 the sketch origin moves half a thickness sideways, along segment direction ×
  // extrusion direction. With thickness 2, segment (1,0,0) and extrusion (0,0,1), the product is
  // (0,-1,0) and the start moves by -1 in Y. The length is already measured and does not change.
  if (_side == 1) {
    QorMathVector u = oSegment.direction.Cross(_direction);
    const double norm = u.Norm();
    // A segment parallel to the extrusion direction has a zero product and no sideways direction;
    // the test avoids dividing by zero.
    if (norm > 0) oSegment.start = oSegment.start + (_thickness / 2 / norm) * u;
  }
  return true;
}

// Draws the wall's outline in sketch axes where X runs along the segment and Y along the
// extrusion. On a new sketch it stores the identifier of each line; on a redraw, with iRestoreIds
// set, it gives the stored identifiers to the new lines, so that what refers to a side by
// identifier finds it again.
void QorShfExtrude_FD::DrawRectangle(const QorISpecObject_var& iSketch, double iLength, bool iRestoreIds)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  if (!sketch) return;
  double l1 = 0.0, l2 = 0.0;
  _extrude->GetExtrudeLength1(l1);
  _extrude->GetExtrudeLength2(l2);
  sketch->OpenEdition();
  QorI2DWFFactory_var lines = sketch->GetWFFactory();
  // With L1 = 30, L2 = 10 and length 100 the outline runs (0,30), (100,30), (100,-10), (0,-10) and
  // back. The fifth entry repeats the first so that the loop below can close the rectangle without
  // a special case.
  const double corner[5][2] = {{0, l1}, {iLength, l1}, {iLength, -l2}, {0, -l2}, {0, l1}};
  QorI2DLine_var made[4];
  for (int i = 0; i < 4; ++i)
    made[i] = lines->CreateLine(corner[i][0], corner[i][1], corner[i + 1][0], corner[i + 1][1]);
  for (int i = 0; i < 4; ++i) {
    QorI2DGeomReport_var report(static_cast<QorBaseUnknown*>(made[i]));
    if (!report) continue;
    if (iRestoreIds) {
      QorISpecAttribute_var stored = QorShmAttr(iSketch, LineKeys[i]);
      // Without a stored identifier the line keeps the one it was created with.
      if (!stored) continue;
      QorRawCollint ids;
      ids.Append(stored->GetInteger(0));
      report->SetIdentifiers(ids);
    } else {
      QorRawCollint ids;
      report->GetIdentifiers(ids);
      QorShfAttrOrAdd(iSketch, LineKeys[i], 28, 0);
      if (ids.Size() > 0) QorShfSetInteger(iSketch, LineKeys[i], ids[1]);
    }
  }
  lines->CreateAutoConstraints(QorI2DCurve_var(), 255, 1);
  for (int i = 0; i < 4; ++i)
    lines->CreateConstraint(QorBaseUnknown_var(made[i].Ptr()), QorBaseUnknown_var(), QorBaseUnknown_var(),
                            i % 2 == 0 ? QorSkHorizontal : QorSkVertical, 0, 0);
  sketch->CloseEdition(0);
  // Built after the edition is closed, so that the wall finds the new outline.
  iSketch->Build();
}

// Turns the wall to the side of the profile that the extrusion type asks for. Sides 1 and 2 want a
// normal of -1 and side 3 a normal of 1; a wall already standing that way is left alone, so
// repeated builds do not flip it back and forth.
void QorShfExtrude_FD::ApplySide(const QorISpecObject_var& iWall, int iOrientedNormal)
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iWall));
  if (!prism) return;
  if ((_side == 2 && iOrientedNormal == 1) || (_side == 3 && iOrientedNormal == -1) ||
      (_side == 1 && iOrientedNormal == 1))
    prism->InvertDirection();
}

// Finds the worklist entry that a profile edge ended up in after simplification, or 0 if there is
// none. If two collinear edges were merged, both lead to the same entry. The answer is 0 as well
// once a wall has taken the entry, and it holds only until the next removal from _edges, since
// later entries move up.
int QorShfExtrude_FD::EdgeIndex(QorCell* iSource) const
{
  if (!iSource) return 0;
  QorGeometry* simplified = iSource;
  QorListPtrQorGeometry forward;
  if (_simplification && _simplification->FindLasts(iSource, forward) && forward.Size() > 0) simplified = forward[1];
  for (int i = 1; i <= _edges.Size(); ++i)
    if (static_cast<QorGeometry*>(_edges[i].Ptr()) == simplified) return i;
  return 0;
}

// The way back from EdgeIndex: the profile edges that a simplified edge came from, or the edge
// itself when the journal knows no origin.
QorListPtrQorGeometry QorShfExtrude_FD::SourceEdges(QorEdge* iEdge) const
{
  QorListPtrQorGeometry sources;
  if (_simplification) _simplification->FindFirsts(iEdge, sources);
  if (sources.Size() == 0) sources.Append(iEdge);
  return sources;
}

void QorShfExtrude_FD::AppendConstructionEdges(const QorISpecObject_var& iHolder, const QorListPtrQorGeometry& iSources)
{
  // Makes sure the list exists on the holder even when no source edge can be referenced.
  QorShfAttrOrAdd(iHolder, Keys().ConstructionEdges, 25, 0, 23);
  for (QorGeometry* g : iSources) {
    QorCell* cell = dynamic_cast<QorCell*>(g);
    // References are made to cells of the original profile body, not the simplified one, because
    // the simplified body is made anew at each build.
    QorIFeaturize_var access(QorBRepDecode(_container, cell, _profileBody.Ptr()).Ptr());
    QorISpecObject_var reference = access ? access->FeaturizeIn(QorBaseUnknown_var(_profileSketch.Ptr()),
                                                                  QorBaseUnknown_var())
                                          : QorISpecObject_var();
    if (reference) QorShfAppendObject(iHolder, Keys().ConstructionEdges, reference);
  }
}

// The entry of the edge list a wall stands on: the one its middle construction edge leads to.
int QorShfExtrude_FD::WallEdge(const QorISpecObject_var& iHolder) const
{
  QorISpecAttribute_var list = QorShmAttr(iHolder, Keys().ConstructionEdges);
  const int n = list ? list->Size() : 0;
  if (n == 0) return 0;
  // (n + 1) / 2 counts from 1: one edge gives 1, two give 1, three give 2, four give 2.
  QorISpecObject_var middle(list->GetSpecObject((n + 1) / 2), QorAdopt);
  return EdgeIndex(Resolved(middle, _profileSketch));
}

// Brings the holder's references in line with the edges now behind its segment: references that no
// longer resolve or lead to another segment are deleted, and missing source edges are added. iEdge
// must still be in _edges, so this has to run before Redraw removes it.
void QorShfExtrude_FD::RefreshConstructionEdges(const QorISpecObject_var& iHolder, int iEdge)
{
  QorISpecAttribute_var list = QorShfAttrOrAdd(iHolder, Keys().ConstructionEdges, 25, 0, 23);
  std::vector<QorCell*> kept;
  for (int i = 1; list && i <= list->Size(); ++i) {
    QorISpecObject_var reference(list->GetSpecObject(i), QorAdopt);
    QorCell* cell = Resolved(reference, _profileSketch);
    if (cell && EdgeIndex(cell) == iEdge) {
      kept.push_back(cell);
      continue;
    }
    // Stepping back keeps the next entry from being skipped: after position 2 of 3 is removed, the
    // former third is at 2 and is looked at next. The reference is taken off the list before it is
    // deleted.
    list->RemovePosition(i--);
    QorShfDelete(reference);
  }
  // Appends just the sources without a reference yet, so a wall that still fits keeps its old
  // references and gets no duplicates.
  QorListPtrQorGeometry missing;
  for (QorGeometry* g : SourceEdges(_edges[iEdge].Ptr()))
    if (std::find(kept.begin(), kept.end(), g) == kept.end()) missing.Append(g);
  AppendConstructionEdges(iHolder, missing);
}

// A wall marked with an update error leaves the result.
bool QorShfExtrude_FD::DroppedInError(QorISpecObject_var& ioWall)
{
  QorIShmUpdateError_var error(static_cast<QorBaseUnknown*>(ioWall));
  if (!error || !error->HasUpdateError()) return false;
  // The wall's edge stays on the worklist, because the callers skip the rest of their loop, so a
  // new wall can be made for it.
  _generator->RemoveFromResult(ioWall);
  return true;
}

// A removed wall that was the part's reference hands the part's reference to the first wall at the end.
void QorShfExtrude_FD::NoteReferenceRemoval(const QorISpecObject_var& iWall)
{
  QorISpecObject_var reference;
  if (_parameters) _parameters->GetReferenceFeature(reference);
  // Just a note: the new first wall is not known until the path has finished, and Build sets it
  // then.
  if (reference && reference == iWall) _resetReference = true;
}

void QorShfExtrude_FD::RemoveWall(QorISpecObject_var ioWall, const QorISpecObject_var& iHolder)
{
  // The reference is compared while the wall still is in the result; afterwards its edge
  // references go, then the wall itself.
  NoteReferenceRemoval(ioWall);
  QorShfDeleteReferences(QorShmAttr(iHolder, Keys().ConstructionEdges));
  _generator->RemoveFromResult(ioWall);
}

void QorShfExtrude_FD::UpdateExistingWalls()
{
  for (int i = 1; i <= _results.Size(); ++i) {
    QorISpecObject_var wall = _results[i];
    if (DroppedInError(wall)) continue;
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(wall));
    QorISpecObject_var sketch;
    if (prism) prism->GetSketch(sketch);
    // A rolled wall stands on the profile sketch itself: its references are its own, its sketch the user's.
    const bool rolled = sketch && sketch == _profileSketch;
    const QorISpecObject_var holder = rolled ? wall : sketch;
    // The index is looked up anew for each wall, as Redraw shortens _edges. If two walls lead to
    // the same edge, the first takes it and the second gets 0 and is removed.
    const int edge = holder ? WallEdge(holder) : 0;
    if (edge == 0) {
      RemoveWall(wall, holder);
      continue;
    }
    RefreshConstructionEdges(holder, edge);
    if (rolled) {
      // One rolled wall takes the whole profile.
      _edges = QorListValQorShmEdgeContainer();
      continue;
    }
    int normal = 1;
    // Read before the redraw, so the side is judged by how the wall stood until now.
    prism->GetOrientedNormal(normal);
    Redraw(sketch, edge);
    if (QorIWall_var(static_cast<QorBaseUnknown*>(wall))) ApplySide(wall, normal);
  }
}

void QorShfExtrude_FD::Redraw(const QorISpecObject_var& iSketch, int iEdge)
{
  Segment s;
  if (SegmentOf(_edges[iEdge], s)) {
    QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
    const QorMathVector n = _direction;
    // Puts the sketch on the segment's present place with the same axes that CreateWalls gives a
    // new one, so the rectangle's coordinates mean the same in both cases.
    sketch->SetAbsoluteAxis(s.start, QorMathDirection(s.direction), QorMathDirection(n));
    QorListValQorBaseUnknown_var curves;
    sketch->GetGeometry("QorI2DCurve", curves);
    for (int i = 1; i <= curves.Size(); ++i) {
      const int id = QorSkElementIdOf(curves[i].Ptr());
      // The old curves must go before the new ones are drawn, or the sketch would hold two
      // outlines. Elements without an identifier are left in place.
      if (id) sketch->RemoveElement(id);
    }
    DrawRectangle(iSketch, s.length, true);
  }
  // Takes the edge off the worklist. Indexes found earlier no longer hold: with edges 1 to 3 and a
  // wall on 1, the former 2 and 3 become 1 and 2.
  _edges.RemovePosition(iEdge);
}

// Builds on the edges left by UpdateExistingWalls. Kind 1 gives one rolled wall on the profile
// sketch for all of them together; kind 0 gives a sketch and a wall per straight segment.
void QorShfExtrude_FD::CreateWalls(int iKind)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(_container));
  if (iKind == 1) {
    if (_edges.Size() == 0) return;  // the rolled wall stands already
    QorISpecObject_var l1, l2;
    QorISpecAttribute_var type;
    _extrude->GetExtrudeLength1Parm(l1);
    _extrude->GetExtrudeLength2Parm(l2);
    _extrude->GetExtrudeTypeAttribute(type);
    QorISpecObject_var rolled;
    _factory->CreateRolledWallWithLimits(_part, _profileSketch, l1, l2, type, rolled, 1);
    if (!rolled) return;
    QorListPtrQorGeometry sources;
    // The one wall refers to the source edges of the whole profile, kept on the wall itself, where
    // UpdateExistingWalls looks for them.
    for (int i = 1; i <= _edges.Size(); ++i)
      for (QorGeometry* g : SourceEdges(_edges[i].Ptr())) sources.Append(g);
    AppendConstructionEdges(rolled, sources);
    _generator->AppendToResult(rolled);
    return;
  }
  if (iKind != 0 || !sketches) return;
  for (int i = 1; i <= _edges.Size(); ++i) {
    Segment s;
    // Curved edges get no wall of their own; the walls on either side are made regardless.
    if (!SegmentOf(_edges[i], s)) continue;
    QorISpecObject_var sketch = sketches->CreateSketch(s.start, QorMathDirection(s.direction),
                                                       QorMathDirection(_direction), QorISpecObject_var());
    if (!sketch) continue;
    DrawRectangle(sketch, s.length, false);
    // Stored on the wall's sketch, which is how the next build leads this wall back to its
    // segment.
    AppendConstructionEdges(sketch, SourceEdges(_edges[i].Ptr()));
    QorISpecObject_var wall;
    _factory->CreateWall(_part, sketch, wall, 1);
    if (!wall) continue;
    int normal = 1;
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(wall));
    if (prism) prism->GetOrientedNormal(normal);
    // The fresh wall's own normal decides whether it has to be turned, by the same rule as for an
    // existing wall.
    ApplySide(wall, normal);
    _generator->AppendToResult(wall);
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(sketch));
    if (mechanical) mechanical->SetUsedBy(wall);
  }
}

// ----------------------------------------------------------------------------------------------------------
int QorShfExtrude_FD::ThinSolidPath()
{
  // Sweeps first; whether it worked is judged by the body found on the feature below.
  ThinSolid();
  QorIShapeFeatureBody_var shape(GetImpl());
  QorListValQorBaseUnknown_var* shapes = shape ? shape->GetShape("QorBody") : nullptr;
  QorBaseUnknown_var first;
  if (!QorShfTools::GetFirstElementFromList(shapes, first)) {
    delete shapes;
    return E_FAIL;
  }
  _solid = QorBody_var(dynamic_cast<QorBody*>(first.Ptr()));
  if (!_solid) return E_FAIL;
  // The sheet thickness goes to the recognition, which works on the solid swept with that same
  // thickness.
  QorShmFacesRecognizeOperator recognise(QorGeoFactory_var(_geometry), _solid, -1, _thickness);
  recognise.Run();
  _resetReference = false;
  // Both calls share the operator: known walls are matched to their faces first, then nextWall is
  // asked for further ones.
  UpdateGeneratedWalls(recognise);
  CreateGeneratedWalls(recognise);
  return 0;
}

// The whole profile swept from -L2 to L1 into one solid of the sheet thickness, the build feature's result.
int QorShfExtrude_FD::ThinSolid()
{
  int stored = 0;
  Protected(__FILE__, [&](QorShfBuildContext& c) {
    Initialise();
    QorMfDeleteScope(c.scopeContainer, c.feature);
    double d[3] = {1, 0, 0};
    _prism->GetDirection(d);
    double l1 = 0.0, l2 = 0.0, resolution = 0.0;
    _extrude->GetExtrudeLength1(l1);
    _extrude->GetExtrudeLength2(l2);
    _prism->GetResolution(resolution);
    if (!_profileBody) QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : No Topological Spec.");
    // Same extent test as on the profile path, since the sweep runs between the same limits.
    if (std::fabs(l1 + l2) <= resolution) QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : Zero Extent.");
    c.OpenReport({{_profileSketch, MfKeyExtrudedFrom()}}, 0);
    // The sweep starts at -L2 and ends at L1, the same span as the rectangles of the profile path.
    auto* prism = Hold(new QorAdvancedPrism(c.factory, _profileBody.Ptr(), QorMathDirection(d[0], d[1], d[2]), -l2,
                                            l1, c.Journal()));
    prism->SetThinSolidMode(1);
    const double t = _thickness;
    // The two offsets add up to the thickness. With t = 2, side 1 gives 1 and 1, side 2 gives 2
    // and 0, and any other side 0 and 2.
    prism->SetOffsetValues(_side == 1 ? t / 2 : _side == 2 ? t : 0.0, _side == 1 ? t / 2 : _side == 2 ? 0.0 : t);
    QorSweep::Run(prism);
    QorBody* body = TakeResult();
    if (!body) QOR_SHF_UPDATE_FAIL("Build of Extrude Folded : Topological Problem.");
    if (QorTpkJournalList* journal = c.Journal()) journal->Tass();
    QorIShapeFeatureBody_var shape(static_cast<QorBaseUnknown*>(c.feature));
    // ThinSolidPath fetches the body from here for the recognition.
    if (shape) shape->SetShape(QorBaseUnknown_var(body));
    Store(c, body, 1, 0);
    CleanOperator();
    // Reached when the sweep and the storing went through; otherwise the return value stays 0.
    stored = 1;
  });
  return stored;
}

// Matches each wall of the last build with the new solid through its stored faces. A match
// refreshes the references and the wall; a wall without one loses its references and leaves the
// result. A nonzero answer from a wall's update ends the loop at once.
long QorShfExtrude_FD::UpdateGeneratedWalls(QorShmFacesRecognizeOperator& ioOperator)
{
  QorISpecObject_var self(GetImpl());
  QorIMfProcReport_var report(GetImpl());
  QorShfWallFactory walls;
  for (int i = 1; i <= _results.Size(); ++i) {
    QorISpecObject_var wall = _results[i];
    if (DroppedInError(wall)) continue;
    QorISpecAttribute_var bottom = QorShmAttr(wall, Keys().BottomFacesList);
    QorISpecAttribute_var top = QorShmAttr(wall, Keys().TopFacesList);
    QorISpecAttribute_var base = QorShmAttr(wall, Keys().RShapeFD);
    // A fresh object per wall, so a match of the previous wall cannot be taken for this one's.
    QorShmRecognizedObject object('u');
    bool found = false;
    CheckFaces(bottom, object, ioOperator, found);
    // Shares object and found with the bottom faces: if those have already identified the wall,
    // this call just tidies the top list.
    CheckFaces(top, object, ioOperator, found);
    if (object.getType() == 'w') {
      object.bRepDecodeModify(base, bottom, top, _container, report, _solid, self);
      const long updated = walls.updateGeneratedWall(_container, wall, object);
      if (updated != 0) return updated;
      continue;
    }
    // No wall of the solid stands for this one any more.
    QorShfDeleteReferences(top);
    QorShfDeleteReferences(bottom);
    NoteReferenceRemoval(wall);
    _generator->RemoveFromResult(wall);
  }
  return 0;
}

// Looks for a recognised wall behind a list of face references. The first face that yields type
// 'w' settles it and sets ioFound; the remaining references are still resolved, so that dead ones
// are removed from the list and deleted.
long QorShfExtrude_FD::CheckFaces(const QorISpecAttribute_var& iFaces, QorShmRecognizedObject& ioObject,
                                  QorShmFacesRecognizeOperator& ioOperator, bool& ioFound)
{
  QorIGeometricalElement_var element(GetImpl());
  const QorISpecObject_var self(GetImpl());
  for (int i = 1; iFaces && i <= iFaces->Size(); ++i) {
    QorISpecObject_var reference(iFaces->GetSpecObject(i), QorAdopt);
    QorIMfRsur_var face(static_cast<QorBaseUnknown*>(reference));
    QorListPtrQorCell cells;
    if (reference) reference->Build();
    if (face && face->IsResolvable(self) && SUCCEEDED(face->GetCells(self, cells)) && cells.Size() > 0) {
      if (!ioFound) {
        const long answer = ioOperator.updateWall(QorFace_var(static_cast<QorFace*>(cells[1])), ioObject);
        if (answer != 0) return answer;
        if (ioObject.getType() == 'w') ioFound = true;
      }
      continue;
    }
    // Stepping back with the removal makes the loop look at the entry that moved into this place.
    iFaces->RemovePosition(i--);
    QorShfDelete(reference);
  }
  return 0;
}

long QorShfExtrude_FD::CreateGeneratedWalls(QorShmFacesRecognizeOperator& ioOperator)
{
  QorISpecObject_var self(GetImpl());
  QorIMfProcReport_var report(GetImpl());
  QorShmRecognizedObject object('u');
  long answer = 0;
  while ((answer = ioOperator.nextWall(object)) == 0) {
    // An answer of 0 without type 'w' means that there are no more walls, which is the normal end.
    if (object.getType() != 'w') return 0;
    // Makes the object's references to the solid's faces before the factory builds the wall from
    // it.
    object.bRepDecodeCreate(_container, report, _solid, self);
    QorISpecObject_var wall;
    _factory->CreateGeneratedWall(_part, object, wall);
    if (wall) _generator->AppendToResult(wall);
    // Cleared for the next call; a 'w' left over would pass the test above even if nextWall set no
    // type.
    object.setType('u');
  }
  return answer;
}
