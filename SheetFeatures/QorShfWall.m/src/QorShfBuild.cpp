// The frame of the folded and flat-pattern builds: protected block, operator member, report, journal check,
// discard lists, update errors.
#include "QorShfBuild.h"
#include "QorShfHeldForm.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfWallLike.h"

#include "QorIBend.h"
#include "QorIRolledWall.h"
#include "QorIShfPrism.h"
#include "QorIShmAutoFeature.h"
#include "QorIShmComponent.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIShmFeature.h"
#include "QorIStamp.h"
#include "QorShmTraces.h"
#include "QorShmMapTools.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorMfSideResult.h"
#include "QorMechanicalModeler/QorMfStoredBuilds.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSolidCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

QOR_IMPLEMENT_CLASS_NOCREATE(QorShfFoldedBuild, QorMfShapeFeature, QorKindDataExtension, "QorNull", "SheetFeatures")

void QorShfRaiseUpdate(const char* iText, const char* iFile, int iLine)
{
  QorMfErrUpdate* error = new QorMfErrUpdate();
  error->SetDiagnostic(1, QorUnicodeString(iText));
  error->Throw(iFile, iLine);
}

void QorShfRaiseLostReference(const QorISpecObject_var& iFeature, const std::string& iWhat, const char* iFile,
                              int iLine)
{
  QorShfRaiseUpdate(QorMfLostReferenceDiagnostic(iFeature, iWhat).c_str(), iFile, iLine);
}

void QorShfSketchOnItsFace(const QorISpecObject_var& iFeature, const QorISpecObject_var& iSketch,
                           const QorISpecObject_var& iContext)
{
  if (SUCCEEDED(QorSketchFollowSupport(iSketch, iContext))) return;
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  std::string what;
  QorMfIsLostReference(sketch->GetSupport(), iContext, &what);
  QorShfRaiseLostReference(iFeature, what, __FILE__, __LINE__);
}

bool QorShfJournalCheckOn() { return QorGetEnvValue("SH_CHECK_JOURNAL", nullptr) == 0; }

int QorShfCheckJournal(QorTpkJournalList* iJournal, QorBody* iResult,
                       std::initializer_list<std::pair<QorBody*, int>> iInputs)
{
  if (!QorShfJournalCheckOn() || !iJournal || !iResult) return 0;
  QorTopCheckJournal checker(iJournal, iResult);
  for (const auto& [body, type] : iInputs)
    if (body) checker.AddInputBody(body, type);
  return checker.Check();
}

void QorShfKeepSheetFacesOfMerges(QorTpkJournalList* ioJournal, const std::function<bool(QorFace*)>& iSheet)
{
  if (!ioJournal) return;
  ioJournal->Tass();
  const int count = ioJournal->GetNumberOfElements();
  for (int i = 1; i <= count; ++i) {
    QorTpkJournalItem* item = ioJournal->GetElement(i)->CastToReportItem();
    if (!item || item->GetType() != QorTpkMerge) continue;
    QorListPtrQorGeometry old;
    item->GetOldObjects(old);
    QorListPtrQorGeometry sheet, others;
    for (QorGeometry* g : old) {
      auto* cell = dynamic_cast<QorCell*>(g);
      if (!cell || cell->GetDimension() != 2) continue;
      if (iSheet(static_cast<QorFace*>(cell))) sheet.Append(g);
      else others.Append(g);
    }
    if (sheet.Size() == 0 || others.Size() == 0) continue;
    item->ForgetObjects(others);
    ioJournal->Report(QorTpkDeletion, others, QorListPtrQorGeometry());
  }
}

void QorShfAssemblyJournalAsTheUnions(QorTpkJournalList* ioJournal, const QorISpecObject_var& iPieces)
{
  QorShfKeepSheetFacesOfMerges(ioJournal, [&](QorFace* iFace) {
    unsigned char sheet = 0;
    QorShfTools::IsATopBottomFace(iFace, iPieces, sheet);
    return sheet != 0;
  });
}

namespace {
// A generated wall's union with the recognised solid drops from its journal the faces of that solid no
// sheet-metal feature made: among the pieces, the faces that the pieces' scope (iPieces) does not give a
// sheet-metal maker are reported deleted, so that the result's faces carry the sheet-metal features' names only.
void ForgetFacesNoSheetMetalMade(QorTpkJournalList* ioJournal, const QorISpecObject_var& iPieces, QorBody* iBody)
{
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  QorListPtrQorGeometry foreign;
  for (QorCell* face : faces) {
    unsigned char named = 0, bySheetMetal = 0, topBottom = 0;
    QorShfTools::analyseFace(static_cast<QorFace*>(face), iPieces, named, bySheetMetal, topBottom);
    if (!bySheetMetal) foreign.Append(face);
  }
  if (foreign.Size() == 0) return;
  ioJournal->Tass();
  // What such faces alone became is made by the wall, from nothing: named after it.
  const std::unordered_set<const QorGeometry*> dropped(foreign.begin(), foreign.end());
  QorListPtrQorGeometry made;
  for (int i = 1; i <= ioJournal->GetNumberOfElements(); ++i) {
    QorTpkJournalItem* item = ioJournal->GetElement(i)->CastToReportItem();
    if (!item || !item->IsActive() || item->GetType() == QorTpkCreation || item->GetType() == QorTpkDeletion) continue;
    const QorListPtrQorGeometry& from = item->GetFirstObjs();
    if (from.Size() == 0 || !std::all_of(from.begin(), from.end(), [&](QorGeometry* g) { return dropped.count(g) > 0; }))
      continue;
    item->GetLastObjs(made);
    item->SetActiveMode(0);
  }
  ioJournal->ForgetObjects(foreign);
  ioJournal->Report(QorTpkDeletion, foreign, QorListPtrQorGeometry());
  for (QorGeometry* g : made) ioJournal->ReportCreation(QorListPtrQorGeometry(), g);
  ioJournal->Tass();
}

// A wall without a sketch of its own: made from a recognised face set.
bool GeneratedWall(const QorISpecObject_var& iBuild)
{
  if (!iBuild || !iBuild->IsSubTypeOf("Wall_FD")) return false;
  const QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iBuild));
  return prism && !prism->HasSketch();
}
}  // namespace

QorBody_var QorShfSingleBody(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return QorBody_var();
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iFeature);
  return bodies.Size() == 1 ? QorBody_var(dynamic_cast<QorBody*>(bodies[1].Ptr())) : QorBody_var();
}

bool QorShfPieceStandsApart(const QorIContainer_var& iContainer, QorDomain* iPiece, QorShmViewKind iView)
{
  if (iView != QorShmViewUnmergedFlat && iView != QorShmViewFlat) return false;
  const QorIRolledWall_var rolled(static_cast<QorBaseUnknown*>(QorShmMapTools::GetFeature(iContainer, iPiece)));
  return bool(rolled);
}

bool QorShfIsNegativePiece(const QorIContainer_var& iContainer, QorDomain* iPiece)
{
  const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, iPiece);
  // A negative shape's feature is held by the bend's folded build, which it belongs to.
  const QorISpecObject_var holder = QorShmFather(mark);
  if (!holder || !QorIBend_var(static_cast<QorBaseUnknown*>(holder))) return false;
  for (const QorUnicodeString* key : {&ShfAttributeNameTable.NegShapeWall1, &ShfAttributeNameTable.NegShapeWall2}) {
    const QorISpecObject_var negative = QorShfGetObject(holder, *key);
    if (negative && negative->IsEqual(mark)) return true;
  }
  return false;
}

namespace {
constexpr const char* kPiecesStore = "_ShfPieces";

// A flat-pattern component that holds no result of its own: its own result is its store.
bool StoresInItself(const QorISpecObject_var& iOwner)
{
  return iOwner && (iOwner->IsSubTypeOf("Stamp_FP") || iOwner->IsSubTypeOf("Wall_FP") || iOwner->IsSubTypeOf("Bend_FP"));
}

// A piece of no sheet-metal feature's: what is left of a solid no sheet-metal feature made, marked with the
// automatic feature that starts from it or with the feature that made it.
bool ForeignMark(const QorISpecObject_var& iMark)
{
  return iMark && (!QorIShmFeature_var(static_cast<QorBaseUnknown*>(iMark)) ||
                   QorIShmAutoFeature_var(static_cast<QorBaseUnknown*>(iMark)));
}

// The positions of a body's domains by the feature each is marked with (its implementation), in order; unmarked
// ones left out.
using QorShfDomainsByMark = std::unordered_map<const void*, std::vector<int>>;
QorShfDomainsByMark DomainsByMark(const QorIContainer_var& iContainer, QorBody* iBody)
{
  QorShfDomainsByMark r;
  for (int i = 1; iBody && i <= iBody->GetNumberOfDomains(); ++i)
    if (const QorISpecObject_var mark = QorShmMapTools::GetFeature(iContainer, iBody->GetDomain(i)))
      r[mark->GetImpl()].push_back(i);
  return r;
}

// Whether the domains of iA at iAt are those of iB at iBt: the same cells, in the same order and orientations.
bool SameDomains(QorBody* iA, const std::vector<int>& iAt, QorBody* iB, const std::vector<int>& iBt)
{
  if (iAt.size() != iBt.size()) return false;
  for (std::size_t k = 0; k < iAt.size(); ++k) {
    QorDomain *a = iA->GetDomain(iAt[k]), *b = iB->GetDomain(iBt[k]);
    if (a->GetNumberOfCells() != b->GetNumberOfCells()) return false;
    for (int c = 1; c <= a->GetNumberOfCells(); ++c) {
      short oa = 1, ob = 1;
      if (a->GetCell(c, &oa) != b->GetCell(c, &ob) || oa != ob) return false;
    }
  }
  return true;
}
}  // namespace

QorISpecObject_var QorShfPiecesStore(const QorISpecObject_var& iOwner, bool iMake)
{
  if (!iOwner) return QorISpecObject_var();
  if (StoresInItself(iOwner)) return iOwner;
  if (!iMake) return QorMfHeld(QorMfAttr(iOwner, kPiecesStore));
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iOwner));
  QorISpecObject_var store;
  if (results) results->GetResult(QorUnicodeString(kPiecesStore), store);
  return store;
}

void QorShfDropPiecesStore(const QorISpecObject_var& iOwner)
{
  const QorISpecObject_var store = QorShfPiecesStore(iOwner, false);
  if (store && QorMfGetResultBodies(store).Size() > 0) QorMfSetResultBodies(store, QorListValQorBaseUnknown_var());
}

QorISpecObject_var QorShfPiecesOf(const QorISpecObject_var& iUnmergedFolded)
{
  if (!iUnmergedFolded) return iUnmergedFolded;
  const QorISpecObject_var store = QorShfPiecesStore(QorShmFather(iUnmergedFolded), false);
  return store && QorShfSingleBody(store) ? store : iUnmergedFolded;
}

namespace {
// The single body of a holder's side result; empty when it keeps none.
QorBody_var SideBody(const QorISpecObject_var& iHolder)
{
  const QorListValQorBaseUnknown_var bodies = QorMfGetSideResultBodies(iHolder);
  return bodies.Size() == 1 ? QorBody_var(dynamic_cast<QorBody*>(bodies[1].Ptr())) : QorBody_var();
}
}  // namespace

QorBody_var QorShfPiecesBody(const QorISpecObject_var& iPieces)
{
  if (!iPieces) return QorBody_var();
  if (QorBody_var side = SideBody(iPieces)) return side;
  return QorShfSingleBody(iPieces);
}

bool QorShfKeepsPiecesApart(const QorISpecObject_var& iUnmergedFolded)
{
  return iUnmergedFolded && (!(QorShfPiecesOf(iUnmergedFolded) == iUnmergedFolded) || SideBody(iUnmergedFolded));
}

void QorShfKeepPiecesApart(const QorISpecObject_var& iFeature, const QorISpecObject_var& iIn,
                           const QorISpecObject_var& iOut, const QorShfGivenView* iView)
{
  if (!iFeature || !iOut) return;
  // The store: the feature itself, else the output's side result.
  const bool inItself = StoresInItself(iFeature);
  const auto drop = [&] {
    if (inItself) QorShfDropPiecesStore(iFeature);
    else QorMfSetSideResult(iOut, QorListValQorBaseUnknown_var(), nullptr);
  };
  const QorBody_var pieces = QorShfSingleBody(iOut);
  QorGeoFactory* factory = pieces ? pieces->GetGeoFactory() : nullptr;
  QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(iFeature));
  if (!factory || !report) {
    if (iView && iView->body && iView->body->GetGeoFactory()) iView->body->GetGeoFactory()->Remove(iView->body.Ptr());
    return drop();
  }
  const QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
  // The view before the feature, where its pieces stand apart from it.
  const QorBody_var viewIn = QorShfKeepsPiecesApart(iIn) ? QorShfSingleBody(iIn) : QorBody_var();
  const QorBody_var piecesIn = viewIn ? QorShfPiecesBody(QorShfPiecesOf(iIn)) : QorBody_var();
  // Without a view before apart from its pieces, only a negative or foreign piece stands apart: none, no store.
  if (!viewIn && !iView) {
    bool any = false;
    for (int i = 1; !any && i <= pieces->GetNumberOfDomains(); ++i) {
      QorDomain* domain = pieces->GetDomain(i);
      const QorISpecObject_var mark = QorShmMapTools::GetFeature(container, domain);
      any = mark && (QorShfIsNegativePiece(container, domain) || ForeignMark(mark));
    }
    if (!any) return drop();
  }
  QorShfDomainsByMark now, before, piecesBefore;
  if (viewIn && !iView) {
    now = DomainsByMark(container, pieces.Ptr());
    before = DomainsByMark(container, viewIn.Ptr());
    piecesBefore = DomainsByMark(container, piecesIn.Ptr());
  }
  QorBody_var view(iView ? iView->body : QorBody_var(factory->CreateBody()));
  QorTpkJournalList heldJournal;  // the cuts of forms the view before held otherwise than the pieces
  bool apart = iView != nullptr;
  std::unordered_set<const void*> taken;  // the marks whose domains the view before gave
  for (int i = 1; !iView && i <= pieces->GetNumberOfDomains(); ++i) {
    QorDomain* domain = pieces->GetDomain(i);
    const QorISpecObject_var mark = QorShmMapTools::GetFeature(container, domain);
    if (mark && (QorShfIsNegativePiece(container, domain) || ForeignMark(mark))) {
      apart = true;
      continue;
    }
    if (mark && viewIn) {
      const void* key = mark->GetImpl();
      if (taken.count(key)) continue;
      // A piece the feature left as it was before it stands in the view as the view before held it.
      const auto held = before.find(key);
      if (held != before.end() && SameDomains(pieces.Ptr(), now[key], piecesIn.Ptr(), piecesBefore[key]) &&
          !SameDomains(pieces.Ptr(), now[key], viewIn.Ptr(), held->second)) {
        taken.insert(key);
        for (int d : held->second) QorShmMapTools::AddDomain(viewIn, d, view, mark, nullptr);
        apart = true;
        continue;
      }
      // A piece the feature changed that the view before held otherwise: that form, changed alike.
      const auto was = piecesBefore.find(key);
      if (held != before.end() && was != piecesBefore.end() &&
          !SameDomains(piecesIn.Ptr(), was->second, viewIn.Ptr(), held->second)) {
        QorBody_var form;
        const QorShfHeldFormOutcome outcome = QorShfHeldFormTrimmed(piecesIn.Ptr(), was->second, pieces.Ptr(), now[key],
                                                                    viewIn.Ptr(), held->second, form, heldJournal);
        if (outcome != QorShfHeldFormOutcome::failed) {
          taken.insert(key);
          if (form) {
            QorShmMapTools::AddDomains(QorIContainer_var(), form, view, mark, nullptr);
            factory->Remove(form.Ptr());
          } else {
            for (int d : held->second) QorShmMapTools::AddDomain(viewIn, d, view, mark, nullptr);
          }
          apart = true;
          continue;
        }
      }
    }
    QorShmMapTools::AddDomain(pieces, i, view, mark, nullptr);
  }
  QorBrpScope* const piecesScope = QorMfFindScopeOf(iOut);
  if (!apart || (inItself ? !QorMfPassResultOn(iFeature, iOut) : !piecesScope)) {
    factory->Remove(view.Ptr());
    return drop();
  }
  if (!inItself) {
    QorListValQorBaseUnknown_var kept;
    kept.Append(QorBaseUnknown_var(pieces.Ptr()));
    QorMfSetSideResult(iOut, kept, piecesScope);
  }
  view->Complete();
  // Its cells are the pieces' and the view's before it, named as those name them.
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  inputs.Append(inItself ? iFeature : iOut), keys.Append(MfKeyNone());
  if (iIn) inputs.Append(iIn), keys.Append(MfKeyNone());
  if (iView)
    for (const QorISpecObject_var& input : iView->inputs)
      if (input) inputs.Append(input), keys.Append(MfKeyNone());
  report->CreateProcReport(inputs, keys, 0, QorISpecObject_var());
  const QorTpkJournalList* made = iView ? iView->journal : &heldJournal;
  if (QorTpkJournalList* journal = made && made->GetNumberOfElements() > 0 ? report->GetProcJournal() : nullptr)
    made->Duplicate(journal);
  if (FAILED(report->StoreProcReport(view.Ptr(), 0, 2, iOut))) {
    report->EndProcReport();
    factory->Remove(view.Ptr());
    drop();
    QOR_SHF_UPDATE_FAIL("Build of Flat Pattern : Result not stored.");
  }
  report->EndProcReport();
}

namespace {
// How the builds treat a holder's side result: QorShfKeepPiecesApart gives one at each build, kept or dropped, to the
// unmerged folded output of a flange's flat-pattern build, of a cut-out and of a pattern of cut-outs; a build passing
// its input on passes that view's side result on to its own (QorShfFlatPassThrough); no other holder keeps one.
QorMfSideResultUse SideResultUse(const QorISpecObject_var& iHolder)
{
  const QorISpecObject_var owner(iHolder ? iHolder->GetFather() : nullptr, QorAdopt);
  if (!owner || !(QorMfHeld(QorMfAttr(owner, "ResultOUT_ShmUMFD")) == iHolder)) return QorMfSideResultUse::none;
  if (StoresInItself(owner)) return QorMfSideResultUse::passed;
  bool given = owner->IsSubTypeOf("Flange_FP") || owner->IsSubTypeOf("ShePocket");
  if (!given && (owner->IsSubTypeOf("SheRectPatt") || owner->IsSubTypeOf("SheCircPatt")))
    if (QorIPrtPattern_var pattern{static_cast<QorBaseUnknown*>(owner)})
      given = !QorIStamp_var(static_cast<QorBaseUnknown*>(pattern->GetItem()));
  return given ? QorMfSideResultUse::given : QorMfSideResultUse::passed;
}
const bool kSideResultsGiven = QorMfSetSideResultsGiven(&SideResultUse);
}  // namespace

namespace {
// QorShfAssemblePieces; iName, when given, is called with the result and the journal from the pieces' cells to
// its cells.
QorBody* AssemblePieces(const QorIContainer_var& iContainer, QorBody* iPieces, QorShmViewKind iView, int* oGlued,
                        const std::function<void(QorBody*, QorTpkJournalList*)>& iName,
                        const std::shared_ptr<QorTopAssemblyKept>& iKept = {}, int* oFusedAgain = nullptr)
{
  if (oFusedAgain) *oFusedAgain = -1;
  if (oGlued) *oGlued = 0;
  if (!iPieces || !iPieces->GetGeoFactory()) return nullptr;
  QorGeoFactory* factory = iPieces->GetGeoFactory();
  const QorBody_var pieces(iPieces);
  QorBody_var fused = factory->CreateBody(), apart = factory->CreateBody(), negatives = factory->CreateBody();
  for (int i = 1; i <= iPieces->GetNumberOfDomains(); ++i) {
    QorDomain* piece = iPieces->GetDomain(i);
    QorBody_var& to = QorShfPieceStandsApart(iContainer, piece, iView)                                 ? apart
                      : iView == QorShmViewUnmergedFolded && QorShfIsNegativePiece(iContainer, piece) ? negatives
                                                                                                       : fused;
    QorShmMapTools::AddDomain(pieces, i, to, QorISpecObject_var(), nullptr);
  }
  std::unique_ptr<QorTpkJournalList> journal(iName ? new QorTpkJournalList() : nullptr);
  QorBody* result = nullptr;
  bool failed = false;
  if (fused->GetNumberOfDomains() > 0) {
    fused->Complete();
    const bool cut = negatives->GetNumberOfDomains() > 0;
    if (cut) negatives->Complete();
    // The operator runs on copies of the pieces: they stay as they were.
    QorDynCreateAssembly op(factory, {fused.Ptr()}, journal.get());
    op.SetJoiningSplitEdges(1);
    // The outlines traced inside the flattened pieces' faces (a stamp's trace) stay in the flat pattern.
    if (iView == QorShmViewUnmergedFlat) op.SetKeepingTraces(1);
    if (cut) op.SetNegatives({negatives.Ptr()});
    if (iKept) op.SetKept(iKept);
    result = op.Run() == 0 ? op.GetResult() : nullptr;
    failed = result == nullptr;
    if (oGlued) *oGlued = op.WasGlued();
    if (oFusedAgain) *oFusedAgain = op.PiecesFusedAgain();
  }
  // The pieces that stand apart, as solids of their own beside the assembly.
  if (!failed && apart->GetNumberOfDomains() > 0) {
    apart->Complete();
    QorBody_var all = factory->CreateBody();
    if (result) QorShmMapTools::AddDomains(QorIContainer_var(), QorBody_var(result), all, QorISpecObject_var(), nullptr);
    QorShmMapTools::AddDomains(QorIContainer_var(), apart, all, QorISpecObject_var(), nullptr);
    all->Complete();
    if (result) factory->Remove(result);
    result = all.Ptr();
  }
  if (result && journal) {
    journal->Tass();
    iName(result, journal.get());
  }
  factory->Remove(fused.Ptr());
  factory->Remove(apart.Ptr());
  factory->Remove(negatives.Ptr());
  return result;
}
}  // namespace

QorBody* QorShfAssemblePieces(const QorIContainer_var& iContainer, QorBody* iPieces, QorShmViewKind iView, int* oGlued)
{
  return AssemblePieces(iContainer, iPieces, iView, oGlued, {});
}

namespace {
// The assemblies kept for the views made last, the latest first: one per feature naming the view and view, in
// the geometry of the feature's document.
struct QorShfKeptView {
  const QorGeoFactory* factory = nullptr;
  const void* namer = nullptr;
  QorShmViewKind view = QorShmViewUnmergedFolded;
  std::shared_ptr<QorTopAssemblyKept> kept;
};
constexpr std::size_t kKeptViews = 8;
std::list<QorShfKeptView>& KeptViews()
{
  static auto* views = new std::list<QorShfKeptView>;  // kernel shapes, let go with the process
  return *views;
}

// Kept by a factory while views of its document are kept: dropped with the factory (the document closed), it
// lets them go, so that no feature of another document at the same address meets them.
class QorShfKeptViewsOf : public QorGeoFactory::Kept {
public:
  explicit QorShfKeptViewsOf(const QorGeoFactory* iFactory) : _factory(iFactory) {}
  ~QorShfKeptViewsOf() override
  {
    KeptViews().remove_if([this](const QorShfKeptView& v) { return v.factory == _factory; });
  }

private:
  const QorGeoFactory* _factory;
};
const char kKeptViewsKey = 0;

// A new assembly, not kept, when the factory keeps nothing.
std::shared_ptr<QorTopAssemblyKept> KeptView(QorGeoFactory* iFactory, const QorISpecObject_var& iNamer,
                                             QorShmViewKind iView)
{
  if (!iFactory->GetKept(&kKeptViewsKey)) iFactory->SetKept(&kKeptViewsKey, std::make_unique<QorShfKeptViewsOf>(iFactory));
  if (!iFactory->GetKept(&kKeptViewsKey)) return QorTopNewAssemblyKept();
  std::list<QorShfKeptView>& views = KeptViews();
  const void* namer = iNamer->GetImpl();
  auto it = std::find_if(views.begin(), views.end(), [&](const QorShfKeptView& v) {
    return v.factory == iFactory && v.namer == namer && v.view == iView;
  });
  if (it != views.end()) {
    views.splice(views.begin(), views, it);
    return views.front().kept;
  }
  views.push_front({iFactory, namer, iView, QorTopNewAssemblyKept()});
  if (views.size() > kKeptViews) views.pop_back();
  return views.front().kept;
}
}  // namespace

void QorShfForgetKeptAssemblies() { KeptViews().clear(); }

std::size_t QorShfKeptAssemblyCount() { return KeptViews().size(); }

QorBody* QorShfAssembleViewFrom(const std::shared_ptr<QorTopAssemblyKept>& ioKept, const QorISpecObject_var& iPieces,
                                QorShmViewKind iView, const QorISpecObject_var& iNamer, QorBrpScope*& oScope,
                                int* oFusedAgain, QorTpkJournalList* oJournal)
{
  oScope = nullptr;
  if (oFusedAgain) *oFusedAgain = -1;
  const QorBody_var pieces = iView == QorShmViewUnmergedFolded ? QorShfPiecesBody(iPieces) : QorShfSingleBody(iPieces);
  if (!pieces || !iNamer) return nullptr;
  const QorIContainer_var container(iPieces->GetFeatContainer(), QorAdopt);
  return AssemblePieces(
      container, pieces.Ptr(), iView, nullptr,
      [&](QorBody* iResult, QorTpkJournalList* iJournal) {
        if (iView == QorShmViewUnmergedFolded && GeneratedWall(iNamer))
          ForgetFacesNoSheetMetalMade(iJournal, iPieces, pieces.Ptr());
        if (iView == QorShmViewUnmergedFolded) QorShfAssemblyJournalAsTheUnions(iJournal, iPieces);
        if (oJournal) iJournal->Duplicate(oJournal);
        QorListValQorISpecObject_var inputs;
        inputs.Append(iPieces);
        oScope = QorMfMakeScope(iNamer, iResult, iJournal, inputs);
      },
      ioKept, oFusedAgain);
}

QorBody* QorShfAssembleView(const QorISpecObject_var& iPieces, QorShmViewKind iView, const QorISpecObject_var& iNamer,
                            QorBrpScope*& oScope)
{
  oScope = nullptr;
  const QorBody_var pieces = iView == QorShmViewUnmergedFolded ? QorShfPiecesBody(iPieces) : QorShfSingleBody(iPieces);
  if (!pieces || !pieces->GetGeoFactory() || !iNamer) return nullptr;
  return QorShfAssembleViewFrom(KeptView(pieces->GetGeoFactory(), iNamer, iView), iPieces, iView, iNamer, oScope);
}

// The merged views builds store to be made when read (QorMfStoreResultWhenRead): each is the unmerged view of
// its side, held by the flat-pattern build, put together. The folded view of a folded build is made from its
// flat-pattern build's pieces: the part's update brings that build up to date (PrepareResult), and so does a
// read that comes first. When that build cannot be brought up to date (a feature before it fails: edited so,
// or in error when the part was saved and built again once opened), the view is its pieces as they stand,
// those of its last build, as the part showed it.
class QorEShfViewsOnRead : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfViewsOnRead)
public:
  HRESULT MakeResult(const QorISpecObject_var& iHolder, QorListValQorBaseUnknown_var& oBodies, QorBrpScope*& oScope)
  {
    oScope = nullptr;
    QorISpecObject_var pieces;
    QorShmViewKind unmerged = QorShmViewUnmergedFlat;
    HRESULT prepared = E_FAIL;
    try {
      prepared = PrepareResult(iHolder, &pieces, &unmerged);
    } catch (QorMfErrUpdate* error) {
      // A relaunch belongs to the update that asked: it goes through. The error stays on the feature that failed.
      if (error->IsAKindOf("QorMfErrRelaunchUpdate")) throw;
      error->Flush();
      prepared = PrepareResult(iHolder, &pieces, &unmerged, false);
    }
    if (FAILED(prepared)) return E_FAIL;
    QorBody* body = QorShfAssembleView(pieces, unmerged, QorISpecObject_var(GetImpl()), oScope);
    if (!body) {
      NotPutTogether(QorShfUnionFailure(QorISpecObject_var(GetImpl())));
      return E_FAIL;
    }
    // A view that is no valid solid (a shell open or turned inside out, solids nested wrongly) is no part: the
    // feature that put it together carries the failure (the caller lets the scope go).
    if (!QorTopSolidsValid(body)) {
      if (const char* text = QorShfInvalidSolidFailure(QorISpecObject_var(GetImpl()))) {
        if (QorGeoFactory* factory = body->GetGeoFactory()) factory->Remove(body);
        NotPutTogether(text);
        return E_FAIL;
      }
    }
    oBodies.Append(QorBaseUnknown_var(body));
    return S_OK;
  }
  // A wall's, a flange's or a bend's pieces that cannot be put together with the part's other pieces, or that make
  // no valid solid: the feature carries the failure's text, unless it is in error already (as a failed build leaves
  // it). Nothing of the document changes: the update error is no stored value.
  void NotPutTogether(const char* text)
  {
    const QorISpecObject_var self(GetImpl());
    const QorISpecObject_var feature = text ? QorShmFather(self) : QorISpecObject_var();
    QorIUpdateError_var carrier(static_cast<QorBaseUnknown*>(feature));
    if (!carrier || carrier->IsInError()) return;
    QorMfErrUpdate error;
    error.AddSickFeature(feature);
    error.SetDiagnostic(1, QorUnicodeString(text));
    carrier->SetUpdateError(&error);
  }
  // The flat-pattern build holding the pieces of the holder's view brought up to date (as it stands when not
  // iUpdate); the pieces and their view.
  HRESULT PrepareResult(const QorISpecObject_var& iHolder, QorISpecObject_var* oPieces = nullptr,
                        QorShmViewKind* oUnmerged = nullptr, bool iUpdate = true)
  {
    const QorISpecObject_var self(GetImpl());
    const QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(self));
    if (!results || !iHolder) return E_FAIL;
    for (QorShmViewKind view : {QorShmViewFlat, QorShmViewFolded}) {
      QorISpecObject_var merged, flat = self, pieces;
      if (FAILED(results->GetExistingResultOUT(view, merged)) || !merged || !merged->IsEqual(iHolder)) continue;
      if (view == QorShmViewFolded)
        if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(self)}) component->GetDual(flat);
      const QorShmViewKind unmerged = view == QorShmViewFlat ? QorShmViewUnmergedFlat : QorShmViewUnmergedFolded;
      const QorIShmShapeFeatureBody_var flatResults(static_cast<QorBaseUnknown*>(flat));
      if (!flatResults) return E_FAIL;
      // In an update the engine answers at once for a build done in this pass, where asking first whether it is
      // up to date would walk everything it reads.
      if (iUpdate && !flat->IsEqual(self)) flat->Update(QorIDomain_var());
      if (FAILED(flatResults->GetExistingResultOUT(unmerged, pieces)) || !pieces) return E_FAIL;
      if (oPieces) *oPieces = unmerged == QorShmViewUnmergedFolded ? QorShfPiecesOf(pieces) : pieces;
      if (oUnmerged) *oUnmerged = unmerged;
      return S_OK;
    }
    return E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorEShfViewsOnRead, QorExtensionAdapter, QorKindCodeExtension, "Bend_FP", "SheetFeatures")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "Wall_FP")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "Flange_FP")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "Bend_FD")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "Wall_FD")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "Stamp_FD")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "Flange_FD")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "ShePocket")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "SheRectPatt")
QOR_EXTENSION_OF(QorEShfViewsOnRead, "SheCircPatt")
QOR_TIE(QorIMfResultOnRead, QorEShfViewsOnRead)

void QorShfRaiseUserError(const char* iKey, std::initializer_list<QorUnicodeString> iParameters, const char* iFile,
                          int iLine)
{
  auto* error = new QorMfErrUpdate("SheetFeaturesMsg", iKey);
  const std::vector<QorUnicodeString> parameters(iParameters);
  error->SetNLSParameters(int(parameters.size()), parameters.data());
  error->SetDiagnostic(1, error->QorError::GetNLSMessage());
  error->Throw(iFile, iLine);
}

namespace {
// Each view of a flat-pattern build takes its input's bodies: every view, or (iWhereEmpty) those holding no
// result and not made when read.
void PassInputsOn(const QorISpecObject_var& iBuild, bool iWhereEmpty)
{
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(iBuild));
  if (!component) return;
  for (QorShmViewKind view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    QorISpecObject_var in, out;
    component->GetResultIN(view, in), component->GetResultOUT(view, out);
    if (!out || (iWhereEmpty && QorMfHasResult(out))) continue;
    // A pass holds the view before it; the pieces before it go to its store, where it keeps one in itself, else
    // to its output's side result.
    if (view == QorShmViewUnmergedFolded) {
      const QorISpecObject_var pieces = QorShfPiecesOf(in);
      QorListValQorBaseUnknown_var side;
      QorBrpScope* sideScope = nullptr;
      if (!(pieces == in) && StoresInItself(iBuild)) {
        if (!QorMfPassResultOn(iBuild, pieces)) QorMfSetResultBodies(iBuild, QorMfGetResultBodies(pieces));
      } else if (!(pieces == in)) {
        side = QorMfGetResultBodies(pieces), sideScope = QorMfFindScopeOf(pieces);
      } else if (in) {
        side = QorMfGetSideResultBodies(in), sideScope = QorMfFindSideScopeOf(in);
      }
      QorMfSetSideResult(out, side, sideScope);
    }
    QorMfSetResultBodies(out, in ? QorMfGetResultBodies(in) : QorListValQorBaseUnknown_var());
  }
}
}  // namespace

bool QorShfFlatPassThroughWhenInactive(QorMfShapeFeature& iBuild)
{
  if (!iBuild.IsInactive()) return false;
  QorShfDropPiecesStore(QorISpecObject_var(iBuild.GetImpl()));
  PassInputsOn(QorISpecObject_var(iBuild.GetImpl()), false);
  return true;
}

void QorShfFlatPassThrough(const QorISpecObject_var& iBuild)
{
  QorShfDropPiecesStore(iBuild);
  PassInputsOn(iBuild, false);
}

void QorShfBuildDone(const QorISpecObject_var& iBuildFeature)
{
  QorShfTools::UpdateDimOf(iBuildFeature);
  QorIModelEvents_var events(static_cast<QorBaseUnknown*>(iBuildFeature));
  if (events)
    events->Dispatch(new QorModify(static_cast<QorBaseUnknown*>(iBuildFeature), QorModify::ClassId(), 1));
}

void QorShfBuildContext::OpenReport(std::initializer_list<std::pair<QorISpecObject_var, QorUnicodeString>> iInputs,
                                    int iMode)
{
  if (!report) (new QorMfErrNullPointerAccess("QorIMfProcReport"))->Throw(__FILE__, __LINE__);
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  for (const auto& [input, key] : iInputs) {
    inputs.Append(input);
    keys.Append(key);
  }
  report->CreateProcReport(inputs, keys, iMode, QorISpecObject_var());
}

QorTpkJournalList* QorShfBuildContext::Journal() const { return report ? report->GetProcJournal() : nullptr; }

namespace {
QorShfBuildContext ContextOf(const QorISpecObject_var& iFeature)
{
  QorShfBuildContext c;
  c.feature = iFeature;
  c.report = QorIMfProcReport_var(static_cast<QorBaseUnknown*>(iFeature));
  c.updateError = QorIShmUpdateError_var(static_cast<QorBaseUnknown*>(iFeature));
  return c;
}

void TakeContainers(QorShfBuildContext& ioContext)
{
  ioContext.container = QorIContainer_var(ioContext.feature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(ioContext.container));
  if (part) {
    ioContext.scopeContainer = part->GetScopeContainer();
    ioContext.factory = part->GetGeometricContainer();
  }
  if (!ioContext.factory) ioContext.factory = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(ioContext.feature));
  if (!ioContext.factory) (new QorMfErrNullPointerAccess("QorGeoFactory"))->Throw(__FILE__, __LINE__);
}

// Relaunch requests and update cycles belong to the update engine: they go through unchanged.
bool ForTheEngine(QorError* iError)
{
  return iError->IsAKindOf("QorMfErrRelaunchUpdate") || iError->IsAKindOf("QorMfErrUpdateCycle");
}

[[noreturn]] void Attach(QorShfBuildContext& ioContext, QorError* iError, const char* iFile, int iLine)
{
  if (ForTheEngine(iError) || !ioContext.updateError) iError->Throw();
  QorError* caught = iError;
  QorMfErrUpdate* raised = ioContext.updateError->SetUpdateError(caught);
  if (!raised) iError->Throw();
  raised->Throw(iFile, iLine);
}
}  // namespace

QorShfFoldedBuild::QorShfFoldedBuild() = default;

QorShfFoldedBuild::~QorShfFoldedBuild() { CleanOperator(); }

int QorShfFoldedBuild::CleanOperator()
{
  delete _operator;
  _operator = nullptr;
  return 1;
}

QorBody* QorShfFoldedBuild::TakeResult()
{
  QorBody* body = _operator ? _operator->GetResult() : nullptr;
  if (body) _taken = body;
  return body;
}

void QorShfFoldedBuild::Store(QorShfBuildContext& ioContext, QorBody* iBody, int iNewShape, int iDestination,
                              const QorISpecObject_var& iTarget)
{
  if (!ioContext.report) (new QorMfErrNullPointerAccess("QorIMfProcReport"))->Throw(__FILE__, __LINE__);
  const HRESULT stored = iTarget ? ioContext.report->StoreProcReport(iBody, iNewShape, iDestination, iTarget)
                                 : ioContext.report->StoreProcReport(iBody, iNewShape, iDestination);
  if (FAILED(stored))
    (new QorMfErrNullPointerAccess("QorShfFoldedBuild: result not stored"))->Throw(__FILE__, __LINE__);
  if (iBody == _taken) _taken = nullptr;
}

QorISpecObject_var QorShfFoldedBuild::FoldedResultIN()
{
  QorIShmComponent_var component(GetImpl());
  QorISpecObject_var result;
  if (component) component->GetResultIN(QorShmViewFolded, result);
  return result;
}

QorISpecObject_var QorShfFoldedBuild::FoldedResultOUT()
{
  QorIShmComponent_var component(GetImpl());
  QorISpecObject_var result;
  if (component) component->GetResultOUT(QorShmViewFolded, result);
  return result;
}

int QorShfFoldedBuild::PassThroughWhenInactive()
{
  if (!IsInactive()) return 0;
  QorISpecObject_var out = FoldedResultOUT(), in = FoldedResultIN();
  if (out) QorMfSetResultBodies(out, in ? QorMfGetResultBodies(in) : QorListValQorBaseUnknown_var());
  return 1;
}

void QorShfFoldedBuild::Discard(QorShfBuildContext* iContext)
{
  if (iContext && iContext->report && iContext->report->IsProcReportOpen()) {
    iContext->report->EndProcReport();
    if (_operator) {
      QorBody* result = _operator->GetResult();
      if (result && result != _taken && result->GetGeoFactory()) result->GetGeoFactory()->Remove(result);
    }
  }
  if (_taken && _taken->GetGeoFactory()) _taken->GetGeoFactory()->Remove(_taken);
  _taken = nullptr;
  CleanOperator();
}

void QorShfFoldedBuild::KeepSolidOnFailure()
{
  try {
    QorISpecObject_var out = FoldedResultOUT();
    // A result made when read is kept as it was shown (once made, when it is being made): the part saved then
    // shows it again when reopened.
    QorMfKeepResultMadeWhenRead(out);
    if (!out || QorMfHasResult(out)) return;
    QorISpecObject_var in = FoldedResultIN();
    if (in) QorMfSetResultBodies(out, QorMfGetResultBodies(in));
  } catch (QorError* error) {
    error->Flush();
  }
}

void QorShfFoldedBuild::Protected(const char* iFile, const std::function<void(QorShfBuildContext&)>& iStep,
                                  bool iClearError)
{
  QorShfBuildContext c = ContextOf(Self());
  try {
    if (iClearError && c.updateError) c.updateError->UnsetUpdateError();
    TakeContainers(c);
    // A feature reading a reference that names no cell fails, keeping the solid it showed.
    const QorISpecObject_var shown = QorMfShownFeature(c.feature);
    if (std::string lost; QorMfReadsLostReference(shown, &lost)) QorShfRaiseLostReference(shown, lost, iFile, __LINE__);
    iStep(c);
    CleanOperator();
  } catch (QorError* error) {
    Discard(&c);
    if (!ForTheEngine(error)) KeepSolidOnFailure();
    Attach(c, error, iFile, __LINE__);
  } catch (...) {
    Discard(&c);
    KeepSolidOnFailure();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
QorShfFlatRun::~QorShfFlatRun() { Discard(); }

QorBody* QorShfFlatRun::NewBody()
{
  QorBody* body = _factory ? _factory->CreateBody() : nullptr;
  if (body) _bodies.push_back(body);
  return body;
}

QorTpkJournalList* QorShfFlatRun::NewJournal()
{
  auto* journal = new QorTpkJournalList();
  _journals.push_back(journal);
  return journal;
}

QorBody* QorShfFlatRun::Adopt(QorBody* iBody)
{
  if (iBody) _bodies.push_back(iBody);
  return iBody;
}

void QorShfFlatRun::Keep(QorBody* iBody) { std::erase(_bodies, iBody); }

void QorShfFlatRun::Keep(QorTpkJournalList* iJournal) { std::erase(_journals, iJournal); }

void QorShfFlatRun::Discard()
{
  for (QorBody* body : _bodies)
    if (QorGeoFactory* factory = body->GetGeoFactory()) factory->Remove(body);
  _bodies.clear();
  for (QorTpkJournalList* journal : _journals) delete journal;
  _journals.clear();
}

namespace {
// A failed flat-pattern build keeps the views the part showed: a view it never built (a new feature's) passes
// its input on, so that the merged views put together from its pieces are the part before the feature. A view
// holding a result, or made when read, stays as it is.
void KeepViewsOnFailure(const QorISpecObject_var& iBuildFeature)
{
  try {
    PassInputsOn(iBuildFeature, true);
  } catch (QorError* error) {
    error->Flush();
  }
}
}  // namespace

void QorShfFlatProtected(const QorISpecObject_var& iBuildFeature, const char* iFile,
                         const std::function<void(QorShfBuildContext&)>& iStep, bool iClearError)
{
  QorShfBuildContext c = ContextOf(iBuildFeature);
  try {
    if (iClearError && c.updateError) c.updateError->UnsetUpdateError();
    TakeContainers(c);
    iStep(c);
  } catch (QorError* error) {
    if (c.report) c.report->EndProcReport();
    if (!ForTheEngine(error)) KeepViewsOnFailure(iBuildFeature);
    Attach(c, error, iFile, __LINE__);
  } catch (...) {
    if (c.report) c.report->EndProcReport();
    KeepViewsOnFailure(iBuildFeature);
    throw;
  }
}

namespace {
// The results of bends (those walls on edge and bend creators make too) and of stamps (a pattern of stamps' too)
// stored under a former naming rule were made by builds that put the part together otherwise: a bend cut the part
// at the corners where bends meet otherwise than the features' order builds them, and held in its unmerged folded
// view the view before with its zone; a stamp's unmerged folded view held its stamped forms where it now holds its
// input with the traces cut. A part holding one is built again as it opens.
bool MadeOtherwiseBefore(const QorISpecObject_var& iHolder)
{
  // The holder, or the feature (or its folded or flat component) that holds it.
  QorISpecObject_var f = iHolder;
  for (int up = 0; f && up < 4; ++up, f = QorShmFather(f)) {
    for (const char* type :
         {"Bend", "Bend_FD", "Bend_FP", "WallOnEdge", "BendCreator", "Stamp", "Stamp_FD", "Stamp_FP"})
      if (f->IsSubTypeOf(type)) return true;
    if (QorIPrtPattern_var pattern{static_cast<QorBaseUnknown*>(f)})
      return static_cast<bool>(QorIStamp_var(static_cast<QorBaseUnknown*>(pattern->GetItem())));
  }
  return false;
}
const bool kBuildsFormerBendsAndStampsAgain = QorMfAddBuiltOtherwiseCheck(&MadeOtherwiseBefore);
}  // namespace
