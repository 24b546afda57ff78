// The stamp's trace in the unmerged and flattened views and the developed hole of an extruded hole.
#include "QorShfStampTrace.h"

#include "QorIPunch.h"
#include "QorIRelief.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIStamp.h"
#include "QorShfPunchRules.h"
#include "QorShfStampPlacement.h"
#include "QorShfTools.h"
#include "QorIWall.h"
#include "QorShmJournalTools.h"
#include "QorShmMapNegAuxFeat.h"
#include "QorShmMapTools.h"
#include "QorShmTechnoPunchOperators.h"
#include "QorShmTechnoStampingOperator.h"
#include "QorShmTopoTools.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <memory>

namespace {
// Runs an operator once and hands its result to the run; null when it fails.
QorBody* RunOnce(QorShfFlatRun& ioRun, QorTopOperator* iOperator)
{
  // The unique_ptr deletes the operator on every way out, so callers may pass a fresh `new` or a
  // factory call without storing it. The result is taken out and adopted by the run before the
  // operator goes.
  std::unique_ptr<QorTopOperator> op(iOperator);
  if (!op || op->Run() != 0) return nullptr;
  QorBody* result = ioRun.Adopt(op->GetResult());
  if (result) result->Complete();
  return result;
}

// Null means the split failed, and callers then leave their view as it was. iBody is used at once
// for its factory, so it must not be null. The journal stays the caller's.
QorBody* Split(QorShfFlatRun& ioRun, QorBody* iBody, QorBody* iOutline, QorTpkJournalList* iJournal)
{
  QorHybDisconnect* split = CreateHybDisconnectShell(iBody->GetGeoFactory(), iBody, iOutline, iJournal);
  split->SetQueryMode(0);
  return RunOnce(ioRun, split);
}

// The body's domains not marked with the wall, then the split domains marked with it.
QorBody* ReplaceWallDomains(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                            QorBody* iBody, QorBody* iSplit)
{
  // The order of domains changes here: with four domains of which the second is the wall's, the
  // result holds 1, 3, 4 and then the split ones. Every domain marked with the wall is dropped, so
  // iSplit must come from all of them, which is what WallDomains gathers.
  QorBody_var result(ioRun.NewBody());
  const QorBody_var source(iBody), split(iSplit);
  for (int i = 1; i <= iBody->GetNumberOfDomains(); ++i) {
    const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, iBody->GetDomain(i));
    if (!(mark == iWall)) QorShmMapTools::AddDomain(source, i, result, mark, nullptr);
  }
  for (int i = 1; i <= iSplit->GetNumberOfDomains(); ++i) QorShmMapTools::AddDomain(split, i, result, iWall, nullptr);
  result->Complete();
  return result.Ptr();
}

// The domains of the body marked with the wall, as a body of their own.
QorBody* WallDomains(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                     QorBody* iBody)
{
  // Splitting this body instead of the whole view keeps the outline from cutting domains that
  // belong to other features. ReplaceWallDomains later puts the split result back among the rest.
  QorBody_var own(ioRun.NewBody());
  QorShmMapTools::GetBody(iContainer, iWall, QorBody_var(iBody), own, 0);
  own->Complete();
  return own.Ptr();
}

// Of the two pieces a face was split into, the one inside the outline.
QorCell* InsidePiece(QorFace* iFirst, QorFace* iSecond)
{
  // Loop 1 is taken as the outer border and further loops as holes. A closed outline in a plain
  // face leaves a ring with two loops and a disc with one, so the piece without a hole is the
  // inside one. When neither piece has a hole the first is returned.
  const bool firstHoled = iFirst->GetNumberOfLoops() > 1, secondHoled = iSecond->GetNumberOfLoops() > 1;
  if (!firstHoled) return iFirst;
  if (!secondHoled) return iSecond;
  // Both holed: the second lies inside when it bounds one of the first's holes.
  for (int l = 2; l <= iFirst->GetNumberOfLoops(); ++l) {
    QorLoop* loop = iFirst->GetLoop(l);
    // The case arises when the wall already had a hole within the outline: the inside piece then
    // has two loops as well. An edge of one of the first piece's holes that also borders the
    // second piece settles it.
    for (int k = 1; loop && k <= loop->GetNumberOfCells(); ++k)
      if (auto* edge = dynamic_cast<QorEdge*>(loop->GetCell(k)); edge && edge->IsBoundingFace(iSecond)) return iSecond;
  }
  return iFirst;
}

// Of the pieces a face was split into by several closed outlines, the one the others (each of one loop)
// hole; null when the pieces are not so.
QorFace* HoledByAllOthers(const QorListPtrQorGeometry& iPieces)
{
  // Exactly one piece may have a loop count other than one. A second such piece makes the case
  // ambiguous and gives null, and the caller then falls back to comparing two pieces.
  QorFace* outer = nullptr;
  for (QorGeometry* g : iPieces) {
    auto* face = dynamic_cast<QorFace*>(g);
    if (!face) return nullptr;
    if (face->GetNumberOfLoops() == 1) continue;
    if (outer) return nullptr;
    outer = face;
  }
  // The outer piece needs its own border plus one hole for each other piece. Three outlines in one
  // face give four pieces, so the outer one must have at least 1 + 3 = 4 loops; a hole the face
  // already had only raises that count.
  if (!outer || outer->GetNumberOfLoops() < iPieces.Size()) return nullptr;
  for (QorGeometry* g : iPieces)
    if (g != outer && InsidePiece(outer, static_cast<QorFace*>(g)) != g) return nullptr;
  return outer;
}

// The faces inside the outline, forgotten by their split items; then the inside faces recorded as made
// from the formed sheet's cells, and the journal handed to the view's.
void TieInsideFaces(QorTpkJournalList* iSplitJournal, QorBody* iFollowed, QorTpkJournalList* ioViewJournal)
{
  // Ownership of the split journal is taken here and given away at the end to the view's journal,
  // so the caller must release its pointer and not touch it again.
  std::unique_ptr<QorTpkJournalList> journal(iSplitJournal);
  journal->Tass();
  QorListPtrQorGeometry inside;
  journal->Reset();
  while (QorTpkJournal* element = journal->Next()) {
    QorTpkJournalItem* item = element->CastToReportItem();
    // Only split items with two or more resulting objects say that the outline divided something.
    // Other items stay in the journal unchanged.
    if (!item || item->GetType() != QorTpkSplit || item->GetLastObjs().Size() < 2) continue;
    const QorListPtrQorGeometry& pieces = item->GetLastObjs();
    auto* first = dynamic_cast<QorFace*>(pieces[1]);
    auto* second = dynamic_cast<QorFace*>(pieces[2]);
    if (!first || !second) continue;
    if (QorFace* outer = pieces.Size() > 2 ? HoledByAllOthers(pieces) : nullptr) {
      // Several outlines in one face: every piece but the one they hole is inside.
      for (QorGeometry* piece : pieces)
        if (piece != outer) inside.Append(piece);
    } else {
      inside.Append(InsidePiece(first, second));
    }
    // Without this an inside face would have two origins, the wall's face it was split from and
    // the formed sheet reported below. The list grows from item to item, so later items are also
    // asked to forget faces found earlier, which they do not hold.
    item->ForgetObjects(inside);
  }
  journal->Tass();
  QorListPtrQorGeometry followed;
  // With no formed sheet the list of origins stays empty, but the inside faces are still reported,
  // and they have already lost their link to the wall's face.
  if (iFollowed) QorShmJournalTools::GetFollowedCells(iFollowed, followed);
  if (inside.Size() > 0) journal->Report(QorTpkModification, followed, inside);
  journal->Tass();
  ioViewJournal->InsertJournal(journal.release());
}
}  // namespace

namespace {
// The sheet-metal feature an element belongs to: a result's build component's father, or the element.
QorISpecObject_var OwnerOf(QorISpecObject_var iElement)
{
  // At most two steps up are taken to reach a component or a feature, then one more when it is a
  // component. A result directly under a build component thus goes up once to the component and
  // once more to the feature. If neither kind is met, the element reached after the two steps is
  // returned, not the one given.
  for (int up = 0; up < 2 && iElement && !QorIShmComponent_var(static_cast<QorBaseUnknown*>(iElement)) &&
                   !QorIShmFeature_var(static_cast<QorBaseUnknown*>(iElement));
       ++up)
    iElement = QorShmFather(iElement);
  if (QorIShmComponent_var(static_cast<QorBaseUnknown*>(iElement))) iElement = QorShmFather(iElement);
  return iElement;
}
}  // namespace

QorISpecObject_var QorShfFeatureUnderSketch(const QorISpecObject_var& iSketch)
{
  // A null sketch, or a sketch whose support is not a face of a solid, ends in a null face and a
  // null answer. Callers read that as having no wall to trace on.
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  QorIMfBRep_var face(static_cast<QorBaseUnknown*>(sketch ? sketch->GetSupport() : QorISpecObject_var()));
  if (!face) return QorISpecObject_var();
  // The feature whose result holds the face; when that is no wall (a face picked on the part's result
  // after later features), the wall among the features that made the face.
  const QorISpecObject_var holder = OwnerOf(face->GetGeometricalElement());
  if (QorIWall_var(static_cast<QorBaseUnknown*>(holder))) return holder;
  QorListValQorISpecObject_var makers;
  if (QorIMove_var move{static_cast<QorBaseUnknown*>(face)}) move->GetFeatures(makers);
  for (const QorISpecObject_var& maker : makers)
    if (const QorISpecObject_var owner = OwnerOf(maker); QorIWall_var(static_cast<QorBaseUnknown*>(owner))) return owner;
  // No wall was found among the makers, so the holder is returned although it is not a wall.
  // QorShfWallUnderSketch filters this out, so use that function where only a wall will do.
  return holder;
}

QorISpecObject_var QorShfWallUnderSketch(const QorISpecObject_var& iSketch)
{
  const QorISpecObject_var element = QorShfFeatureUnderSketch(iSketch);
  return QorIWall_var(static_cast<QorBaseUnknown*>(element)) ? element : QorISpecObject_var();
}

namespace {
// The scar's outer loop as one wire, moved by iMove; null when there is none.
QorBody* ScarOutline(QorShfFlatRun& ioRun, QorBody* iScar, const QorMathTransformation& iMove)
{
  // Only the first cell of the scar's first domain is read, and only its loop 1; holes and further
  // faces add nothing to the outline. Each missing level turns the next pointer null, so one test
  // on the loop covers them all.
  QorDomain* scarDomain = iScar && iScar->GetNumberOfDomains() > 0 ? iScar->GetDomain(1) : nullptr;
  auto* scarFace = scarDomain ? dynamic_cast<QorFace*>(scarDomain->GetCell(1)) : nullptr;
  QorLoop* loop = scarFace && scarFace->GetNumberOfLoops() > 0 ? scarFace->GetLoop(1) : nullptr;
  if (!loop) return nullptr;
  QorBody* outline = ioRun.NewBody();
  QorDomain* wire = outline->CreateDomain(1, 3, 3);
  for (int k = 1; k <= loop->GetNumberOfCells(); ++k) {
    // The orientation each edge has in the loop is carried over to the wire, so that the edges
    // still follow one another in one direction and the wire stays closed.
    short orientation = 1;
    QorCell* edge = loop->GetCell(k, &orientation);
    wire->AddCell(edge, orientation);
  }
  outline->AddDomain(wire);
  outline->Complete();
  // For the identity the operator is skipped and the outline keeps the scar's own edges. Otherwise
  // the moved copy replaces it, and its journal is thrown away, so the moved edges have no
  // recorded link to the scar. A failed move gives a null outline.
  if (iMove != QorMathTransformation()) {
    QorTpkJournalList scratch;
    auto* move = new QorDynCreateTransformation(outline->GetGeoFactory(), outline, &scratch);
    move->SetMode(1);
    move->SetTransformation(iMove);
    outline = RunOnce(ioRun, move);
  }
  return outline;
}

// The wall's own domains of view 2 split along the outline (a body of closed wires), the pieces inside tied to
// the formed sheet.
void TraceInUnmergedFolded(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                           QorBody* outline, QorBody* iFollowed, QorShfFlatViews& ioViews)
{
  auto splitJournal = std::make_unique<QorTpkJournalList>();
  // View 2 and its journal change only when the split succeeds. On failure the unique_ptr still
  // owns the split journal and deletes it, so nothing half done reaches the view.
  if (QorBody* split = Split(ioRun, WallDomains(ioRun, iContainer, iWall, ioViews.body[0]), outline, splitJournal.get())) {
    ioViews.body[0] = ReplaceWallDomains(ioRun, iContainer, iWall, ioViews.body[0], split);
    TieInsideFaces(splitJournal.release(), iFollowed, ioViews.journal[0]);
  }
}

// The wall's faces split along the outline in the three views (view 2 when iFolded), the pieces inside tied to
// the formed sheet.
void TraceOutline(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                  const QorIShmMapTransfo_var& iTransfo, QorBody* outline, QorBody* iFollowed, QorShfFlatViews& ioViews,
                  bool iFolded = true)
{
  if (iFolded) TraceInUnmergedFolded(ioRun, iContainer, iWall, outline, iFollowed, ioViews);
  // Without a transformation there is no way to carry the outline to where the wall is flat, so
  // the two other views stay untouched while view 2 may already have its trace.
  if (!iTransfo) return;
  auto splitJournal = std::make_unique<QorTpkJournalList>();

  // Views 3 and 1: the outline moved where the wall lies flat.
  auto transformation = std::make_unique<QorTpkJournalList>();
  QorBody_var moved;
  // One moved outline serves both remaining views. The journal of the move is collected apart, as
  // it is handed to only one of them further down.
  iTransfo->GetResultBody(QorShmViewFolded, QorBody_var(outline), moved, transformation.get(), nullptr, nullptr,
                          nullptr, nullptr);
  if (!moved) return;
  ioRun.Adopt(moved.Ptr());
  moved->Complete();
  // This split writes straight into the view's journal and TieInsideFaces is not called, so in
  // this view the inside faces stay recorded as pieces of the wall's face. Only the wall's domains
  // are split, as in view 2.
  if (QorBody* split = Split(ioRun, WallDomains(ioRun, iContainer, iWall, ioViews.body[1]), moved, ioViews.journal[1]))
    ioViews.body[1] = ReplaceWallDomains(ioRun, iContainer, iWall, ioViews.body[1], split);
  // The move's journal goes in before the split's, so that the moved edges are explained before
  // the items that name them.
  ioViews.journal[2]->InsertJournal(transformation.release());
  splitJournal = std::make_unique<QorTpkJournalList>();
  // The merged view is split as a whole, not by the wall's domains, so the split body simply takes
  // the view's place and ReplaceWallDomains has no part here.
  if (QorBody* split = Split(ioRun, ioViews.body[2], moved, splitJournal.get())) {
    ioViews.body[2] = split;
    TieInsideFaces(splitJournal.release(), iFollowed, ioViews.journal[2]);
  }
}
}  // namespace

void QorShfTraceScar(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                     const QorIShmMapTransfo_var& iTransfo, QorBody* iScar, const QorMathTransformation& iMove,
                     QorBody* iFollowed, QorShfFlatViews& ioViews, bool iFolded)
{
  // A scar without a wall, or without a face that has a loop, leaves the three views as they are
  // and raises no error.
  if (!iWall) return;
  if (QorBody* outline = ScarOutline(ioRun, iScar, iMove))
    TraceOutline(ioRun, iContainer, iWall, iTransfo, outline, iFollowed, ioViews, iFolded);
}

void QorShfCutDevelopedHole(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorIShmMapRequirements_var& iRequirements, double iRadius, double iThickness,
                            const QorMathPoint& iOrigin, const QorMathDirection& iDirection,
                            QorShfFlatViews& ioViews)
{
  // The radius is checked before the factory, with 1.0e-3 as the resolution when there is none, so
  // a bad radius is reported even when there is no view to cut. Writing the test as a negated
  // comparison makes a NaN radius fail too.
  QorGeoFactory* factory = ioViews.body[0] ? ioViews.body[0]->GetGeoFactory() : nullptr;
  const double resolution = factory ? factory->GetResolution() : 1.0e-3;
  if (!(iRadius > resolution)) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Invalid developed hole.");
  if (!factory) return;

  // The disc through the sheet: a circle about the axis on the plane normal to it, its face, its prism.
  QorTpkJournalList scratch;
  QorPlane* plane = factory->CreatePlane(QorMathPlane(iOrigin, iDirection.GetVector()));
  // The circle is placed by the plane's own surface parameters, so the origin is turned into U and
  // V by the plane instead of being taken as (0, 0).
  QorSurParam centre;
  plane->GetParam(iOrigin, centre);
  QorCurve* circle = factory->CreateCircle(plane, iRadius, centre.GetU(), centre.GetV(), 0.0, 2.0 * QorPI);
  const int forward = 1;
  auto* wireOperator = new QorWireOperator(factory, 1, &circle, &forward, nullptr, 1, &scratch);
  // The circle runs from 0 to 2 pi, so its two ends fall on the same point. They have to be joined
  // for the wire to count as closed, which the face built next depends on.
  wireOperator->ForceWireClosure();
  QorBody* wire = RunOnce(ioRun, wireOperator);
  QorBody* face = wire ? RunOnce(ioRun, CreateShellFromClosedWire(factory, wire, plane, &scratch)) : nullptr;
  QorBody* prism = face ? RunOnce(ioRun, new QorTopCreatePrism(factory, face, iDirection, iThickness, 0.0, &scratch))
                        : nullptr;
  // A failed wire gives a null face and a null face gives a null prism, so this one test reports
  // the failure of any of the three steps.
  if (!prism) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Invalid developed hole.");

  QorShmMapNegAuxFeat negative(iContainer, factory);
  QorBody_var out[3];
  QorListPtrQorFace faces1, faces2;
  // One call cuts all three views from the prism as it stands in the folded view, each with its
  // own journal. A view for which no body comes back keeps the one it had.
  negative.Flat(iRequirements, QorShmViewFolded, QorBody_var(prism), QorBody_var(ioViews.body[0]), out[0],
                ioViews.journal[0], QorBody_var(ioViews.body[1]), out[1], ioViews.journal[1],
                QorBody_var(ioViews.body[2]), out[2], ioViews.journal[2], &faces1, &faces2);
  for (int i = 0; i < 3; ++i)
    if (out[i]) {
      out[i]->Complete();
      ioViews.body[i] = ioRun.Adopt(out[i].Ptr());
    }
}

void QorShfStampInFlatViews(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorISpecObject_var& iStamp, const std::vector<QorMathTransformation>& iPlaces,
                            QorBody* iFollowed, QorShfFlatViews& ioViews, const QorShfStampedPiece* iStamped)
{
  // A null piece becomes an empty list, not a list holding a null. The other overload depends on
  // that: it takes a non-empty list to mean a stamped view and dereferences each entry.
  std::vector<const QorShfStampedPiece*> stamped;
  if (iStamped) stamped.push_back(iStamped);
  QorShfStampInFlatViews(ioRun, iContainer, iStamp, iPlaces, iFollowed, ioViews, stamped);
}

void QorShfStampInFlatViews(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorISpecObject_var& iStamp, const std::vector<QorMathTransformation>& iPlaces,
                            QorBody* iFollowed, QorShfFlatViews& ioViews,
                            const std::vector<const QorShfStampedPiece*>& iStamped)
{
  // The pieces with the stamped pieces take neither the trace nor the hole: they hold the form. View 2 takes the
  // trace after the hole, so that views 3 and 1 are carried from the wall's faces as they stand before the stamp.
  const bool anyStamped = !iStamped.empty();
  QorISpecObject_var tracedWall;
  std::vector<QorBody*> outlines;
  // Captured by reference and called at each exit, this sees the wall and outlines gathered in the
  // meantime. It does the view 2 trace that TraceOutline was told to skip, then puts the stamped
  // pieces in. Every return of the function has to go through it, or a stamped stamp would lose
  // both.
  auto stampedView = [&] {
    if (iStamped.empty()) return;
    for (QorBody* outline : outlines) TraceInUnmergedFolded(ioRun, iContainer, tracedWall, outline, iFollowed, ioViews);
    if (!ioViews.pieces) return;
    QorBody* pieces = ioViews.pieces;
    // Each turn starts from the body the turn before made, so several stamped pieces add up in one
    // body instead of overwriting one another.
    for (const QorShfStampedPiece* one : iStamped) pieces = QorShfWithStampedPiece(ioRun, iContainer, pieces, *one);
    ioViews.pieces = pieces;
    ioViews.piecesJournal->Clear();
    for (const QorShfStampedPiece* one : iStamped) one->journal.Duplicate(ioViews.piecesJournal);
    // The flag makes QorShfFlatViewsPass store the pieces apart, even where the input did not keep
    // them so.
    ioViews.piecesOwn = true;
  };
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(iStamp));
  QorISpecObject_var punchFeature, sketch, support;
  if (stamp) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  if (!punch) return stampedView();
  punch->GetSketch(sketch);
  QorShfTools().GetPreviousSupport(iStamp, support);
  const QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(support));

  // The trace, when the punch's sketch lies on a face of a wall.
  if (const QorISpecObject_var wall = QorShfWallUnderSketch(sketch)) {
    QorISpecObject_var scarFeature;
    stamp->GetFoldedScar(scarFeature);
    const QorListValQorBaseUnknown_var scars = scarFeature ? QorMfGetResultBodies(scarFeature) : QorListValQorBaseUnknown_var();
    // Anything but exactly one result body counts as no scar. ScarOutline then returns null for
    // every place and no trace is drawn, while the developed hole below is still cut.
    auto* scar = scars.Size() == 1 ? dynamic_cast<QorBody*>(scars[1].Ptr()) : nullptr;
    QorIShmMapTransfo_var transfo;
    if (requirements) requirements->GetTransfo(wall, transfo);
    tracedWall = wall;
    if (iPlaces.size() < 2) {
      for (const QorMathTransformation& place : iPlaces)
        if (QorBody* outline = ScarOutline(ioRun, scar, place)) {
          TraceOutline(ioRun, iContainer, wall, transfo, outline, iFollowed, ioViews, !anyStamped);
          outlines.push_back(outline);
        }
    } else {
      // Every instance's outline in one body of wires: each view split once.
      QorBody* all = ioRun.NewBody();
      for (const QorMathTransformation& place : iPlaces) {
        QorBody* outline = ScarOutline(ioRun, scar, place);
        // A place whose outline could not be made is passed over and the others still get their
        // trace. If none could be made, the body has no domain and no split is tried.
        for (int d = 1; outline && d <= outline->GetNumberOfDomains(); ++d) {
          QorDomain* source = outline->GetDomain(d);
          QorDomain* wire = all->CreateDomain(1, 3, 3);
          for (int k = 1; k <= source->GetNumberOfCells(); ++k) {
            short orientation = 1;
            QorCell* edge = source->GetCell(k, &orientation);
            wire->AddCell(edge, orientation);
          }
          all->AddDomain(wire);
        }
      }
      all->Complete();
      if (all->GetNumberOfDomains() > 0) {
        TraceOutline(ioRun, iContainer, wall, transfo, all, iFollowed, ioViews, !anyStamped);
        outlines.push_back(all);
      }
    }
  }

  // The developed hole of an extruded hole.
  int type = 0;
  punch->GetType(type);
  if (type != QorShfExtrudedHole) return stampedView();
  double height = 0.0, length1 = 0.0, angle1 = 0.0;
  punch->GetHeight(height);
  punch->GetLength1(length1);
  punch->GetAngle1(angle1);
  QorMathPoint origin(0, 0, 0);
  QorMathDirection direction(1, 0, 0);
  punch->GetStampingAxis(origin, direction);
  const double thickness = QorShfStampPlacement::Thickness(iStamp);
  // Each cut works on the bodies the cut before left in ioViews, so the holes add up. The axis
  // moves with the place while radius and thickness are the same for all. Any trace drawn above is
  // already in the faces being cut.
  for (const QorMathTransformation& place : iPlaces)
    QorShfCutDevelopedHole(ioRun, iContainer, requirements, QorShfDevelopedHoleRadius(length1, height, angle1),
                           thickness, place * origin, place * direction, ioViews);
  stampedView();
}

// The pass runs in three stages: copy the inputs into working bodies, let iStep change them, then
// store each body with its journal under its output. The step may replace the body pointers in the
// views, but has to leave bodies and journals that the run can still hand over.
void QorShfFlatViewsPass(QorShfFlatRun& ioRun, const QorISpecObject_var& iFeature, const QorISpecObject_var iIn[3],
                         const QorISpecObject_var iOut[3], const QorISpecObject_var& iSource,
                         const std::function<void(QorShfFlatViews&)>& iStep, const QorISpecObject_var& iPieceTool)
{
  QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(iFeature));
  QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  if (!report || !part) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : No part.");
  const QorIContainer_var scopes = part->GetScopeContainer();

  // The views and the pieces are named one after the other, mostly from the same cells.
  const QorMfSignaturesKept signatures;
  // Each view starts from its input's domains.
  QorShfFlatViews views;
  for (int i = 0; i < 3; ++i) {
    QorBody_var body(ioRun.NewBody());
    const QorListValQorBaseUnknown_var inputs = iIn[i] ? QorMfGetResultBodies(iIn[i]) : QorListValQorBaseUnknown_var();
    // An input that is missing or has more than one result body gives an empty body, so the step
    // finds a body and a journal for each of the three views whatever the inputs are.
    if (auto* input = inputs.Size() == 1 ? dynamic_cast<QorBody*>(inputs[1].Ptr()) : nullptr) {
      if (i == 2) QorShmTopoTools::CopyBody(QorBody_var(input), body);
      else QorShmMapTools::AddDomains(container, QorBody_var(input), body, QorISpecObject_var(), nullptr);
      body->Complete();
    }
    views.body[i] = body.Ptr();
    views.journal[i] = ioRun.NewJournal();
  }
  // The pieces before the feature, where the merged folded view takes them from.
  const QorISpecObject_var piecesIn = QorShfPiecesOf(iIn[0]);
  if (const QorBody_var input = QorShfPiecesBody(piecesIn)) {
    QorBody_var pieces(ioRun.NewBody());
    QorShmMapTools::AddDomains(container, input, pieces, QorISpecObject_var(), nullptr);
    views.pieces = pieces.Ptr();
    views.pieces->Complete();
    views.piecesJournal = ioRun.NewJournal();
  }
  iStep(views);

  // The pieces go to the store when they are not view 2.
  if (views.pieces && (views.piecesOwn || QorShfKeepsPiecesApart(iIn[0]))) {
    const QorISpecObject_var store = QorShfPiecesStore(iFeature, true);
    if (!store) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Result not stored.");
    QorListValQorISpecObject_var operands;
    QorListValQorUnicodeString keys;
    // Operands and keys are parallel lists, so each operand added brings one key with it. The
    // second operand is the piece tool only when the pieces were changed on their own and a tool
    // was given; otherwise it is the source.
    operands.Append(piecesIn), keys.Append(MfKeyNone());
    if (const QorISpecObject_var& tool = views.piecesOwn && iPieceTool ? iPieceTool : iSource)
      operands.Append(tool), keys.Append(MfKeyNone());
    report->CreateProcReport(operands, keys, 2, QorISpecObject_var());
    // The former result under the store is deleted before the new one is written. The body is
    // marked as kept only after storing succeeds, so on a failure it still belongs to the run.
    QorMfDeleteScope(scopes, store);
    if (QorTpkJournalList* current = report->GetProcJournal()) {
      current->InsertJournal(views.piecesJournal);
      ioRun.Keep(views.piecesJournal);
    }
    // The store may be the feature itself, and then the report is stored on it directly instead of
    // on a separate result object.
    const bool own = store->IsEqual(iFeature);
    if (FAILED(own ? report->StoreProcReport(views.pieces, 1, 0) : report->StoreProcReport(views.pieces, 0, 2, store)))
      QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Result not stored.");
    ioRun.Keep(views.pieces);
  } else {
    QorShfDropPiecesStore(iFeature);
  }

  for (int i = 0; i < 3; ++i) {
    if (!iOut[i]) continue;
    QorListValQorISpecObject_var operands;
    QorListValQorUnicodeString keys;
    if (iIn[i]) operands.Append(iIn[i]), keys.Append(MfKeyNone());
    // The second view takes only its input as operand. This goes with TraceOutline, which does not
    // tie that view's inside faces to the formed sheet.
    if (i != 1 && iSource) operands.Append(iSource), keys.Append(MfKeyNone());
    report->CreateProcReport(operands, keys, 2, QorISpecObject_var());
    QorMfDeleteScope(scopes, iOut[i]);
    if (QorTpkJournalList* current = report->GetProcJournal()) {
      current->InsertJournal(views.journal[i]);
      ioRun.Keep(views.journal[i]);
    }
    if (FAILED(report->StoreProcReport(views.body[i], 0, 2, iOut[i])))
      QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Result not stored.");
    ioRun.Keep(views.body[i]);
    // The merged view is its input's, put together from pieces, with the traces: numbered by identity as it
    // is, so that its cells' order does not hang on how that input was put together.
    if (i == 2 && iIn[i] && QorMfIsOrderedByIdentity(iIn[i])) QorMfMarkOrderedByIdentity(iOut[i]);
  }
}

// The operator is built but not run, and the caller owns it. Each missing or wrong value stops
// with its own message, so a returned operator is never null. The journals may be null when it is
// built only to check the values.
std::unique_ptr<QorShmTechnoStampingOperator> QorShfStampOperator(const QorISpecObject_var& iFoldedBuild,
                                                                  QorGeoFactory* iFactory, QorBody* iInput,
                                                                  const QorISpecObject_var& iInputResult,
                                                                  QorTpkJournalList* iJournal,
                                                                  QorTpkJournalList* iBooleanJournal,
                                                                  QorTpkJournalList* iCreationJournal,
                                                                  QorISpecObject_var* oPunch)
{
  const double t = QorShfStampPlacement::Thickness(iFoldedBuild);
  if (!(t > 0.0)) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Thickness <= 0.");
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(iFoldedBuild));
  QorISpecObject_var punchFeature;
  if (stamp) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  if (!punch) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : No Punch defined.");
  int type = 0;
  punch->GetType(type);
  QorBody_var punchBody = QorShfSingleBody(punchFeature);
  if (!punchBody) QOR_SHF_UPDATE_FAIL("Build Folded of Stamp : Cannot find the associated Punch...");
  QorMathPoint origin(0, 0, 0);
  QorMathDirection direction(1, 0, 0);
  punch->GetStampingAxis(origin, direction);
  // The dot product of the direction with itself is its squared length, so this catches a null
  // vector only; any other direction goes on to the operator.
  if (direction.GetVector().Dot(direction.GetVector()) == 0.0)
    QOR_SHF_UPDATE_FAIL("Build Folded of Stamp : Cannot find the Stamping Direction...");

  // The faces that open the stamp: the user's when chosen, else the punch's own.
  QorListPtrQorCell opened = QorShfStampPlacement::OpenedCells(punchFeature);
  QorISpecObject_var reliefFeature;
  if (stamp) stamp->GetRelief(reliefFeature);
  // The relief is the one optional feature here: when the stamp has none, the null handle goes to
  // the operator as it is.
  QorIRelief_var relief(static_cast<QorBaseUnknown*>(reliefFeature));
  double height = 0.0, radius = 0.0;
  punch->GetHeight(height);
  punch->GetRadius1(radius);
  QorBody_var input(iInput);
  if (!input) QOR_SHF_UPDATE_FAIL("Build Folded of Stamp : Cannot find the Body of the ResultIN...");
  // Filled only after every check has passed, so a caller that gets the operator back can use the
  // punch without testing it again.
  if (oPunch) *oPunch = punchFeature;
  QorGeoFactory_var factory(iFactory);
  QorShfPunchType kind = QorShfPunchType(type);
  QorISpecObject_var inputResult = iInputResult;
  return std::make_unique<QorShmTechnoStampingOperator>(factory, kind, punchBody, input, inputResult, direction, t,
                                                        height, opened, iJournal, iBooleanJournal, iCreationJournal,
                                                        relief, radius);
}

namespace {
// Dimension 2 means faces, so a common that is empty or has shrunk to edges or points does not
// count as the punch entering a piece.
bool HasFaces(QorBody* iBody) { return iBody && iBody->GetNumberOfCells(2) > 0; }

// The cells come in the order of the domains and then of the cells in each. QorShfStampedFromThese
// compares two such lists directly, so the order matters as well as the content.
std::vector<QorCell_var> VolumesOf(QorBody* iBody, const std::vector<int>& iDomains)
{
  std::vector<QorCell_var> cells;
  for (int d : iDomains) {
    QorDomain* domain = iBody->GetDomain(d);
    for (int k = 1; domain && k <= domain->GetNumberOfCells(); ++k) cells.emplace_back(domain->GetCell(k));
  }
  return cells;
}

std::vector<int> AllDomains(QorBody* iBody)
{
  std::vector<int> all;
  for (int d = 1; iBody && d <= iBody->GetNumberOfDomains(); ++d) all.push_back(d);
  return all;
}

// The pieces of the unmerged folded view the stamp's tool meets: those whose box meets the punch's, widened
// by the thickness the formed sheet adds; where several do, those the punch enters (a common with it), the
// wall under the punch's sketch always. Negative pieces are no one's matter: passed over.
std::vector<int> TouchedPieces(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, QorBody* iPieces,
                               QorBody* iPunch, double iThickness, const QorISpecObject_var& iWall,
                               const QorMathTransformation& iMove = QorMathTransformation())
{
  const bool moving = iMove != QorMathTransformation();
  QorMathBox tool, punchBox;
  iPunch->GetBoundingBox(punchBox);
  if (!moving) tool = punchBox;
  else
    for (int k = 0; k < 8; ++k) {
      // The three bits of k choose low or high for each axis; k = 5, binary 101, gives high X, low
      // Y, high Z. The box around the eight moved corners encloses the moved punch, though it can
      // be larger than needed after a rotation.
      const QorMathPoint &l = punchBox.GetLow(), &h = punchBox.GetHigh();
      tool.Add(iMove * QorMathPoint(k & 1 ? h.GetX() : l.GetX(), k & 2 ? h.GetY() : l.GetY(), k & 4 ? h.GetZ() : l.GetZ()));
    }
  // With a thickness of 2 and a resolution of 0.001, a piece up to 2.001 away from the punch's box
  // is still a candidate.
  const double margin = iThickness + iFactory->GetResolution(0);
  std::vector<int> near;
  for (int d = 1; d <= iPieces->GetNumberOfDomains(); ++d) {
    QorDomain* piece = iPieces->GetDomain(d);
    if (QorShfIsNegativePiece(iContainer, piece)) continue;
    QorMathBox box;
    piece->GetBoundingBox(box);
    if (box.Meets(tool, margin)) near.push_back(d);
  }
  // A single candidate is taken on its box alone, and so is an empty list. The booleans below are
  // costly and serve only to choose between several.
  if (near.size() < 2) return near;
  std::vector<int> touched;
  const QorBody_var pieces(iPieces);
  // The punch where the instance stands.
  QorBody_var punch(iPunch), moved;
  if (moving) {
    QorTpkJournalList scratch;
    QorDynCreateTransformation move(iFactory, punch, &scratch);
    move.SetMode(1);
    move.SetTransformation(iMove);
    if (move.Run() == 0) moved = QorBody_var(move.GetResult());
    // If the punch cannot be moved the common cannot be tried, so all candidates by box are
    // returned.
    if (!moved) return near;
    punch = moved;
  }
  for (int d : near) {
    if (iWall && QorShmMapTools::GetFeature(iContainer, iPieces->GetDomain(d)) == iWall) {
      touched.push_back(d);
      continue;
    }
    QorBody_var one(iFactory->CreateBody());
    QorShmMapTools::AddDomain(pieces, d, one, QorISpecObject_var(), nullptr);
    one->Complete();
    QorTpkJournalList scratch;
    QorDynCreateBoolean common(iFactory, QorBooleanIntersection, one, punch, &scratch);
    QorBody* shared = common.Run() == 0 ? common.GetResult() : nullptr;
    if (HasFaces(shared)) touched.push_back(d);
    if (shared) iFactory->Remove(shared);
    // This body is made from the view's own piece, so it is removed with the argument 0, unlike
    // the common, which is new geometry and goes with the default.
    iFactory->Remove(one.Ptr(), 0);
  }
  if (moved) iFactory->Remove(moved.Ptr());
  // If the punch enters none of the candidates they are all kept, so the caller gets an empty list
  // only when no box was met.
  return touched.empty() ? near : touched;
}

// The stamp's punch sketch's wall.
QorISpecObject_var WallUnderPunch(const QorISpecObject_var& iPunch)
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(iPunch));
  QorISpecObject_var sketch;
  if (punch) punch->GetSketch(sketch);
  return QorShfWallUnderSketch(sketch);
}
}  // namespace

// An empty list stands both for missing input and for a stamp that meets no piece. iMove places
// the punch for one instance; the pieces themselves are not moved.
std::vector<int> QorShfPiecesUnderStamp(const QorISpecObject_var& iStamp, const QorIContainer_var& iContainer,
                                        QorGeoFactory* iFactory, QorBody* iPieces, const QorMathTransformation& iMove)
{
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(iStamp));
  QorISpecObject_var punchFeature;
  if (stamp) stamp->GetPunch(punchFeature);
  const QorBody_var punchBody = QorShfSingleBody(punchFeature);
  if (!punchBody || !iPieces || !iFactory) return {};
  return TouchedPieces(iContainer, iFactory, iPieces, punchBody.Ptr(), QorShfStampPlacement::Thickness(iStamp),
                       WallUnderPunch(punchFeature), iMove);
}

QorBody_var QorShfPiecesAsOne(QorGeoFactory* iFactory, QorBody* iPieces, const std::vector<int>& iDomains,
                              QorTpkJournalList* ioBooleanJournal)
{
  const QorBody_var pieces(iPieces);
  // The list must hold at least one domain, since its front is read without a test. With just one,
  // no boolean is run and the journal stays as it was. The caller has to remove the returned body.
  QorBody_var input(iFactory->CreateBody());
  QorShmMapTools::AddDomain(pieces, iDomains.front(), input, QorISpecObject_var(), nullptr);
  input->Complete();
  for (size_t i = 1; i < iDomains.size(); ++i) {
    QorBody_var next(iFactory->CreateBody());
    QorShmMapTools::AddDomain(pieces, iDomains[i], next, QorISpecObject_var(), nullptr);
    next->Complete();
    // The fuse opens the boolean journal: the operator finds the pieces' faces (which the view's scope
    // classes as sheet or side faces) through it.
    auto* fuse = new QorTpkJournalList();
    // Handing the journal over before the operator runs means it has an owner even if the fuse
    // fails.
    ioBooleanJournal->InsertJournal(fuse);
    QorDynCreateBoolean op(iFactory, QorBooleanUnion, input, next, fuse);
    QorBody* fused = op.Run() == 0 ? op.GetResult() : nullptr;
    // Both operands are removed before the result is tested, so a failure leaves neither behind.
    // Three pieces A, B and C take two fuses, A with B and then that result with C.
    iFactory->Remove(next.Ptr(), 0);
    iFactory->Remove(input.Ptr(), 0);
    if (!fused) QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
    fused->Complete();
    input = QorBody_var(fused);
  }
  return input;
}

void QorShfStampedFrom(const QorIContainer_var& iContainer, QorBody* iPieces, const std::vector<int>& iDomains,
                       QorBody* iPunch, const QorISpecObject_var& iWall, QorShfStampedPiece& ioStamped)
{
  ioStamped.from = VolumesOf(iPieces, iDomains);
  ioStamped.punch = iPunch ? VolumesOf(iPunch, AllDomains(iPunch)) : std::vector<QorCell_var>();
  // The mark is that of the first piece unless the wall's own piece is among them, in which case
  // the wall wins wherever it stands in the list. The list must not be empty.
  ioStamped.mark = QorShmMapTools::GetFeature(iContainer, iPieces->GetDomain(iDomains.front()));
  for (int d : iDomains)
    if (iWall && QorShmMapTools::GetFeature(iContainer, iPieces->GetDomain(d)) == iWall) ioStamped.mark = iWall;
}

QorISpecObject_var QorShfWallUnderStamp(const QorISpecObject_var& iStamp)
{
  QorISpecObject_var punchFeature;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iStamp)}) stamp->GetPunch(punchFeature);
  return WallUnderPunch(punchFeature);
}

bool QorShfStampedFromThese(const QorShfStampedPiece& iStamped, QorBody* iPieces, QorBody* iPunch)
{
  // Cells are compared by identity, not by shape: a punch or piece rebuilt with equal geometry but
  // new cells does not match. Further pieces in the view do no harm, but all the recorded ones
  // must still be there.
  if (!iPieces || !iPunch || iStamped.from.empty()) return false;
  QorListPtrQorCell volumes;
  iPieces->GetAllCells(volumes, 3);
  for (const QorCell_var& cell : iStamped.from) {
    bool found = false;
    for (QorCell* volume : volumes) found = found || volume == cell.Ptr();
    if (!found) return false;
  }
  return VolumesOf(iPunch, AllDomains(iPunch)) == iStamped.punch;
}

QorShfStampedPiece::~QorShfStampedPiece()
{
  // The stamped body lives as long as this object, so whoever holds the object decides when the
  // body leaves the factory.
  if (piece && piece->GetGeoFactory()) piece->GetGeoFactory()->Remove(piece.Ptr());
}

std::unique_ptr<QorShfStampedPiece> QorShfStampPiece(const QorISpecObject_var& iFoldedBuild,
                                                     const QorIContainer_var& iContainer, QorGeoFactory* iFactory,
                                                     const QorISpecObject_var& iPiecesResult, QorBody* iPieces,
                                                     QorShfStampSheet* ioSheet)
{
  // Null is returned for no pieces, and later for a stamp that meets none of them; neither is an
  // error. A bad punch, a bad value or a failed operator stops the update instead.
  if (!iPieces || iPieces->GetNumberOfDomains() == 0) return nullptr;
  auto made = std::make_unique<QorShfStampedPiece>();
  QorTpkJournalList formedJournal, booleanJournal, scarJournal;
  QorTpkJournalList* creation = ioSheet && ioSheet->scarJournal ? ioSheet->scarJournal : &scarJournal;
  // The operator is made first on the whole view: it checks the punch and its values before the pieces.
  QorISpecObject_var punchFeature;
  std::unique_ptr<QorShmTechnoStampingOperator> check =
      QorShfStampOperator(iFoldedBuild, iFactory, iPieces, iPiecesResult, nullptr, nullptr, nullptr, &punchFeature);
  // This operator is never run. It is dropped once its checks have passed and it has given the
  // punch feature, and a second one is made below on the chosen pieces only.
  check.reset();
  const QorBody_var punchBody = QorShfSingleBody(punchFeature);
  const QorISpecObject_var wall = WallUnderPunch(punchFeature);
  std::vector<int> touched = TouchedPieces(iContainer, iFactory, iPieces, punchBody.Ptr(),
                                           QorShfStampPlacement::Thickness(iFoldedBuild), wall);
  if (touched.empty()) return nullptr;
  QorShfStampedFrom(iContainer, iPieces, touched, punchBody.Ptr(), wall, *made);

  // The operator's input: the piece's cells, or the pieces fused.
  QorBody_var input = QorShfPiecesAsOne(iFactory, iPieces, touched, &booleanJournal);

  // The caller's journal is opened only now, when it is known that some piece is stamped, so the
  // null returns above leave it unopened. If opening gives nothing, the local journal is used.
  QorTpkJournalList* journal = ioSheet && ioSheet->open ? ioSheet->open() : &formedJournal;
  if (!journal) journal = &formedJournal;
  std::unique_ptr<QorShmTechnoStampingOperator> op = QorShfStampOperator(
      iFoldedBuild, iFactory, input.Ptr(), iPiecesResult, journal, &booleanJournal, creation);
  int ran = 0;
  try {
    ran = op->Run();
  } catch (...) {
    // The operator works on the input body, so it is destroyed first and the input removed after
    // it. The exception then goes on to the caller.
    op.reset();
    iFactory->Remove(input.Ptr(), 0);
    throw;
  }
  // The results have to be taken out before the operator is reset. A run that returns 0 leaves all
  // three null and ends in the failure below.
  QorBody* formed = ran ? op->GetResult() : nullptr;
  QorBody* stamped = ran ? op->GetBooleanResult() : nullptr;
  QorBody_var scar;
  if (ran) op->GetScar(scar);
  op.reset();
  iFactory->Remove(input.Ptr(), 0);
  QorBody_var formedHandle(formed);
  // Formed sheet, stamped piece and scar are needed together. When one is missing, those that were
  // made are removed before stopping, so no stray body stays in the factory.
  if (!formed || !stamped || !scar) {
    for (QorBody* body : {formed, stamped, scar.Ptr()})
      if (body) iFactory->Remove(body);
    QOR_SHF_UPDATE_FAIL("Build of Folded Stamp : Topological Problem.");
  }
  made->piece = QorBody_var(stamped);
  // The journal from the pieces' and the punch's cells: the sheet's making, then the booleans (the fuse first).
  journal->Duplicate(&made->journal);
  booleanJournal.Duplicate(&made->journal);
  made->journal.Tass();
  if (ioSheet) {
    // With a sheet given, the formed body and the scar become the caller's to remove; only the
    // stamped piece belongs to the returned object in both cases.
    ioSheet->formed = formedHandle;
    ioSheet->scar = scar;
  } else {
    // The journal keeps the cells it names alive.
    iFactory->Remove(formed);
    iFactory->Remove(scar.Ptr());
  }
  return made;
}

const QorShfStampedPiece* QorShfStampPieceFor(const QorISpecObject_var& iFoldedBuild, const QorIContainer_var& iContainer,
                                              QorGeoFactory* iFactory, const QorISpecObject_var& iPiecesResult,
                                              QorBody* iPieces, std::unique_ptr<QorShfStampedPiece>& oMade)
{
  if (!iFoldedBuild || !iPieces || !iFactory) return nullptr;
  // A piece kept in the factory under this feature is reused if it still fits, which spares
  // running the stamping operator again. oMade then stays untouched and the pointer belongs to the
  // factory, valid only until another piece is kept in its place.
  if (auto* kept = dynamic_cast<QorShfStampedPiece*>(iFactory->GetKept(iFoldedBuild->GetImpl()))) {
    // The same pieces: every cell it replaces is still a volume of the view, and the same punch.
    QorISpecObject_var punchFeature;
    if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iFoldedBuild)}) stamp->GetPunch(punchFeature);
    if (QorShfStampedFromThese(*kept, iPieces, QorShfSingleBody(punchFeature).Ptr())) return kept;
  }
  // Here the caller owns the piece through oMade, and the returned pointer must not outlive it.
  // Null means the stamp meets no piece.
  oMade = QorShfStampPiece(iFoldedBuild, iContainer, iFactory, iPiecesResult, iPieces, nullptr);
  return oMade.get();
}

void QorShfKeepStampedPiece(const QorISpecObject_var& iFoldedBuild, QorGeoFactory* iFactory,
                             std::unique_ptr<QorShfStampedPiece> iStamped)
{
  // Ownership passes to the factory. With no feature or no factory the piece is destroyed on
  // return, and its body is removed with it.
  if (iFoldedBuild && iFactory) iFactory->SetKept(iFoldedBuild->GetImpl(), std::move(iStamped));
}

QorBody* QorShfWithStampedPiece(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, QorBody* iPieces,
                                const QorShfStampedPiece& iStamped)
{
  QorBody_var result(ioRun.NewBody());
  const QorBody_var source(iPieces), stamped(iStamped.piece);
  bool placed = false;
  for (int d = 1; d <= iPieces->GetNumberOfDomains(); ++d) {
    QorDomain* domain = iPieces->GetDomain(d);
    // One cell among those recorded is enough to count the whole domain as replaced. The others
    // are copied with the feature they were marked with.
    bool replaced = false;
    for (int k = 1; domain && k <= domain->GetNumberOfCells(); ++k)
      for (const QorCell_var& cell : iStamped.from) replaced = replaced || domain->GetCell(k) == cell.Ptr();
    if (!replaced) {
      QorShmMapTools::AddDomain(source, d, result, QorShmMapTools::GetFeature(iContainer, domain), nullptr);
    } else if (!placed) {
      // The stamped piece takes the place of the first domain it replaces, and later ones are only
      // left out. From A, B, C, D with B and D stamped together comes A, stamped piece, C. If no
      // domain matches, it is not added at all.
      placed = true;
      for (int i = 1; i <= stamped->GetNumberOfDomains(); ++i)
        QorShmMapTools::AddDomain(stamped, i, result, iStamped.mark, nullptr);
    }
  }
  result->Complete();
  return result.Ptr();
}
