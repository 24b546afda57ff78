// The stamp's trace in the unmerged and flattened views and the developed hole of an extruded hole.
#include "QorShfStampTrace.h"

#include "QorIPunch.h"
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
#include "QorShmTopoTools.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <memory>

namespace {
// Runs an operator once and hands its result to the run; null when it fails.
QorBody* RunOnce(QorShfFlatRun& ioRun, QorTopOperator* iOperator)
{
  std::unique_ptr<QorTopOperator> op(iOperator);
  if (!op || op->Run() != 0) return nullptr;
  QorBody* result = ioRun.Adopt(op->GetResult());
  if (result) result->Complete();
  return result;
}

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
  QorBody_var own(ioRun.NewBody());
  QorShmMapTools::GetBody(iContainer, iWall, QorBody_var(iBody), own, 0);
  own->Complete();
  return own.Ptr();
}

// Of the two pieces a face was split into, the one inside the outline.
QorCell* InsidePiece(QorFace* iFirst, QorFace* iSecond)
{
  const bool firstHoled = iFirst->GetNumberOfLoops() > 1, secondHoled = iSecond->GetNumberOfLoops() > 1;
  if (!firstHoled) return iFirst;
  if (!secondHoled) return iSecond;
  // Both holed: the second lies inside when it bounds one of the first's holes.
  for (int l = 2; l <= iFirst->GetNumberOfLoops(); ++l) {
    QorLoop* loop = iFirst->GetLoop(l);
    for (int k = 1; loop && k <= loop->GetNumberOfCells(); ++k)
      if (auto* edge = dynamic_cast<QorEdge*>(loop->GetCell(k)); edge && edge->IsBoundingFace(iSecond)) return iSecond;
  }
  return iFirst;
}

// Of the pieces a face was split into by several closed outlines, the one the others (each of one loop)
// hole; null when the pieces are not so.
QorFace* HoledByAllOthers(const QorListPtrQorGeometry& iPieces)
{
  QorFace* outer = nullptr;
  for (QorGeometry* g : iPieces) {
    auto* face = dynamic_cast<QorFace*>(g);
    if (!face) return nullptr;
    if (face->GetNumberOfLoops() == 1) continue;
    if (outer) return nullptr;
    outer = face;
  }
  if (!outer || outer->GetNumberOfLoops() < iPieces.Size()) return nullptr;
  for (QorGeometry* g : iPieces)
    if (g != outer && InsidePiece(outer, static_cast<QorFace*>(g)) != g) return nullptr;
  return outer;
}

// The faces inside the outline, forgotten by their split items; then the inside faces recorded as made
// from the formed sheet's cells, and the journal handed to the view's.
void TieInsideFaces(QorTpkJournalList* iSplitJournal, QorBody* iFollowed, QorTpkJournalList* ioViewJournal)
{
  std::unique_ptr<QorTpkJournalList> journal(iSplitJournal);
  journal->Tass();
  QorListPtrQorGeometry inside;
  journal->Reset();
  while (QorTpkJournal* element = journal->Next()) {
    QorTpkJournalItem* item = element->CastToReportItem();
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
    item->ForgetObjects(inside);
  }
  journal->Tass();
  QorListPtrQorGeometry followed;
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
  QorDomain* scarDomain = iScar && iScar->GetNumberOfDomains() > 0 ? iScar->GetDomain(1) : nullptr;
  auto* scarFace = scarDomain ? dynamic_cast<QorFace*>(scarDomain->GetCell(1)) : nullptr;
  QorLoop* loop = scarFace && scarFace->GetNumberOfLoops() > 0 ? scarFace->GetLoop(1) : nullptr;
  if (!loop) return nullptr;
  QorBody* outline = ioRun.NewBody();
  QorDomain* wire = outline->CreateDomain(1, 3, 3);
  for (int k = 1; k <= loop->GetNumberOfCells(); ++k) {
    short orientation = 1;
    QorCell* edge = loop->GetCell(k, &orientation);
    wire->AddCell(edge, orientation);
  }
  outline->AddDomain(wire);
  outline->Complete();
  if (iMove != QorMathTransformation()) {
    QorTpkJournalList scratch;
    auto* move = new QorDynCreateTransformation(outline->GetGeoFactory(), outline, &scratch);
    move->SetMode(1);
    move->SetTransformation(iMove);
    outline = RunOnce(ioRun, move);
  }
  return outline;
}

// The wall's faces split along the outline (a body of closed wires) in the three views, the pieces inside
// tied to the formed sheet.
void TraceOutline(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                  const QorIShmMapTransfo_var& iTransfo, QorBody* outline, QorBody* iFollowed, QorShfFlatViews& ioViews)
{
  // View 2: the wall's own domains split.
  auto splitJournal = std::make_unique<QorTpkJournalList>();
  if (QorBody* split = Split(ioRun, WallDomains(ioRun, iContainer, iWall, ioViews.body[0]), outline, splitJournal.get())) {
    ioViews.body[0] = ReplaceWallDomains(ioRun, iContainer, iWall, ioViews.body[0], split);
    TieInsideFaces(splitJournal.release(), iFollowed, ioViews.journal[0]);
  }
  if (!iTransfo) return;

  // Views 3 and 1: the outline moved where the wall lies flat.
  auto transformation = std::make_unique<QorTpkJournalList>();
  QorBody_var moved;
  iTransfo->GetResultBody(QorShmViewFolded, QorBody_var(outline), moved, transformation.get(), nullptr, nullptr,
                          nullptr, nullptr);
  if (!moved) return;
  ioRun.Adopt(moved.Ptr());
  moved->Complete();
  if (QorBody* split = Split(ioRun, WallDomains(ioRun, iContainer, iWall, ioViews.body[1]), moved, ioViews.journal[1]))
    ioViews.body[1] = ReplaceWallDomains(ioRun, iContainer, iWall, ioViews.body[1], split);
  ioViews.journal[2]->InsertJournal(transformation.release());
  splitJournal = std::make_unique<QorTpkJournalList>();
  if (QorBody* split = Split(ioRun, ioViews.body[2], moved, splitJournal.get())) {
    ioViews.body[2] = split;
    TieInsideFaces(splitJournal.release(), iFollowed, ioViews.journal[2]);
  }
}
}  // namespace

void QorShfTraceScar(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                     const QorIShmMapTransfo_var& iTransfo, QorBody* iScar, const QorMathTransformation& iMove,
                     QorBody* iFollowed, QorShfFlatViews& ioViews)
{
  if (!iWall) return;
  if (QorBody* outline = ScarOutline(ioRun, iScar, iMove))
    TraceOutline(ioRun, iContainer, iWall, iTransfo, outline, iFollowed, ioViews);
}

void QorShfCutDevelopedHole(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorIShmMapRequirements_var& iRequirements, double iRadius, double iThickness,
                            const QorMathPoint& iOrigin, const QorMathDirection& iDirection,
                            QorShfFlatViews& ioViews)
{
  QorGeoFactory* factory = ioViews.body[0] ? ioViews.body[0]->GetGeoFactory() : nullptr;
  const double resolution = factory ? factory->GetResolution() : 1.0e-3;
  if (!(iRadius > resolution)) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Invalid developed hole.");
  if (!factory) return;

  // The disc through the sheet: a circle about the axis on the plane normal to it, its face, its prism.
  QorTpkJournalList scratch;
  QorPlane* plane = factory->CreatePlane(QorMathPlane(iOrigin, iDirection.GetVector()));
  QorSurParam centre;
  plane->GetParam(iOrigin, centre);
  QorCurve* circle = factory->CreateCircle(plane, iRadius, centre.GetU(), centre.GetV(), 0.0, 2.0 * QorPI);
  const int forward = 1;
  auto* wireOperator = new QorWireOperator(factory, 1, &circle, &forward, nullptr, 1, &scratch);
  wireOperator->ForceWireClosure();
  QorBody* wire = RunOnce(ioRun, wireOperator);
  QorBody* face = wire ? RunOnce(ioRun, CreateShellFromClosedWire(factory, wire, plane, &scratch)) : nullptr;
  QorBody* prism = face ? RunOnce(ioRun, new QorTopCreatePrism(factory, face, iDirection, iThickness, 0.0, &scratch))
                        : nullptr;
  if (!prism) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : Invalid developed hole.");

  QorShmMapNegAuxFeat negative(iContainer, factory);
  QorBody_var out[3];
  QorListPtrQorFace faces1, faces2;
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
                            QorBody* iFollowed, QorShfFlatViews& ioViews)
{
  QorIStamp_var stamp(static_cast<QorBaseUnknown*>(iStamp));
  QorISpecObject_var punchFeature, sketch, support;
  if (stamp) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  if (!punch) return;
  punch->GetSketch(sketch);
  QorShfTools().GetPreviousSupport(iStamp, support);
  const QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(support));

  // The trace, when the punch's sketch lies on a face of a wall.
  if (const QorISpecObject_var wall = QorShfWallUnderSketch(sketch)) {
    QorISpecObject_var scarFeature;
    stamp->GetFoldedScar(scarFeature);
    const QorListValQorBaseUnknown_var scars = scarFeature ? QorMfGetResultBodies(scarFeature) : QorListValQorBaseUnknown_var();
    auto* scar = scars.Size() == 1 ? dynamic_cast<QorBody*>(scars[1].Ptr()) : nullptr;
    QorIShmMapTransfo_var transfo;
    if (requirements) requirements->GetTransfo(wall, transfo);
    if (iPlaces.size() < 2) {
      for (const QorMathTransformation& place : iPlaces)
        QorShfTraceScar(ioRun, iContainer, wall, transfo, scar, place, iFollowed, ioViews);
    } else {
      // Every instance's outline in one body of wires: each view split once.
      QorBody* outlines = ioRun.NewBody();
      for (const QorMathTransformation& place : iPlaces) {
        QorBody* outline = ScarOutline(ioRun, scar, place);
        for (int d = 1; outline && d <= outline->GetNumberOfDomains(); ++d) {
          QorDomain* source = outline->GetDomain(d);
          QorDomain* wire = outlines->CreateDomain(1, 3, 3);
          for (int k = 1; k <= source->GetNumberOfCells(); ++k) {
            short orientation = 1;
            QorCell* edge = source->GetCell(k, &orientation);
            wire->AddCell(edge, orientation);
          }
          outlines->AddDomain(wire);
        }
      }
      outlines->Complete();
      if (outlines->GetNumberOfDomains() > 0) TraceOutline(ioRun, iContainer, wall, transfo, outlines, iFollowed, ioViews);
    }
  }

  // The developed hole of an extruded hole.
  int type = 0;
  punch->GetType(type);
  if (type != QorShfExtrudedHole) return;
  double height = 0.0, length1 = 0.0, angle1 = 0.0;
  punch->GetHeight(height);
  punch->GetLength1(length1);
  punch->GetAngle1(angle1);
  QorMathPoint origin(0, 0, 0);
  QorMathDirection direction(1, 0, 0);
  punch->GetStampingAxis(origin, direction);
  const double thickness = QorShfStampPlacement::Thickness(iStamp);
  for (const QorMathTransformation& place : iPlaces)
    QorShfCutDevelopedHole(ioRun, iContainer, requirements, QorShfDevelopedHoleRadius(length1, height, angle1),
                           thickness, place * origin, place * direction, ioViews);
}

void QorShfFlatViewsPass(QorShfFlatRun& ioRun, const QorISpecObject_var& iFeature, const QorISpecObject_var iIn[3],
                         const QorISpecObject_var iOut[3], const QorISpecObject_var& iSource,
                         const std::function<void(QorShfFlatViews&)>& iStep)
{
  QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(iFeature));
  QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  if (!report || !part) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : No part.");
  const QorIContainer_var scopes = part->GetScopeContainer();

  // Each view starts from its input's domains.
  QorShfFlatViews views;
  for (int i = 0; i < 3; ++i) {
    QorBody_var body(ioRun.NewBody());
    const QorListValQorBaseUnknown_var inputs = iIn[i] ? QorMfGetResultBodies(iIn[i]) : QorListValQorBaseUnknown_var();
    if (auto* input = inputs.Size() == 1 ? dynamic_cast<QorBody*>(inputs[1].Ptr()) : nullptr) {
      if (i == 2) QorShmTopoTools::CopyBody(QorBody_var(input), body);
      else QorShmMapTools::AddDomains(container, QorBody_var(input), body, QorISpecObject_var(), nullptr);
      body->Complete();
    }
    views.body[i] = body.Ptr();
    views.journal[i] = ioRun.NewJournal();
  }
  iStep(views);

  for (int i = 0; i < 3; ++i) {
    if (!iOut[i]) continue;
    QorListValQorISpecObject_var operands;
    QorListValQorUnicodeString keys;
    if (iIn[i]) operands.Append(iIn[i]), keys.Append(MfKeyNone());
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
  }
}
