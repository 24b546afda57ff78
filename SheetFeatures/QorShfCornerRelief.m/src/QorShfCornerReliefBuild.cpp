// The corner relief's build: the relief computed in the flat pattern (a circle, rectangle or triangle
// in the plane of the reference wall, extruded through the thickness) from the unmerged flat pattern of
// the bend that builds it, stored as the relief's result, then carried onto the folded bend through the
// bend's transformations and stored in the relief's dual shape. The relief answers its results from the
// one or the other by the part's current view.
#include "QorShfInternal.h"
#include "QorShfBuild.h"
#include "QorShfCornerReliefTools.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfPrism.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmManageView.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmPart.h"
#include "QorShmMapNegAuxFeat.h"
#include "QorShmTopoTools.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

// Build runs FlatStep, then FoldingStep, then CutAgain. The first stores the flat body on the
// relief, the second reads it back and stores its folded copy in the dual shape, and the third
// asks for another pass when the bend has to cut the relief again. The fields hold what a step has
// not yet stored, so that Clean can undo a step that failed halfway.
class QorShfCornerReliefBuild : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfCornerReliefBuild)
public:
  QorShfCornerReliefBuild() = default;
  ~QorShfCornerReliefBuild() override { Clean(); }
  int Build() override;
  QorListValQorBaseUnknown_var* GetImplementationValue(const char* iType) override;
  // Closes a report left open and removes from the factory the bodies the build still holds; 1.
  int Clean();

private:
  void FlatStep();
  void FoldingStep();
  void CutAgain();
  // Runs a step; a platform error becomes the relief's update error, thrown with the line given.
  void Step(void (QorShfCornerReliefBuild::*iStep)(), int iLine);

  // A body held here still belongs to the build, and Clean removes it from its factory. Once a
  // body is stored as a result its handle must be emptied, or Clean would delete the result.
  QorBody_var _wire, _flat, _folded, _spare1, _spare2;
  // 1 while a step runs, which makes GetImplementationValue answer from the relief's own flat
  // result whatever the current view.
  int _building = 0;
};

QOR_IMPLEMENT_CLASS(QorShfCornerReliefBuild, QorMfShapeFeature, QorKindDataExtension, "CornerRelief", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfCornerReliefBuild)

namespace {
struct Frame {
  QorIContainer_var container, scopes;
  QorGeoFactory* factory = nullptr;
};

// Throws when no geometric factory is found, so the steps use the factory without testing it.
Frame FrameOf(const QorISpecObject_var& iFeature)
{
  Frame f;
  f.container = QorIContainer_var(iFeature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(f.container));
  if (part) {
    f.scopes = part->GetScopeContainer();
    f.factory = part->GetGeometricContainer();
  }
  if (!f.factory) (new QorMfErrNullPointerAccess("QorGeoFactory"))->Throw(__FILE__, __LINE__);
  return f;
}

// The bend's result of a view (its flat-pattern component's for the unmerged views) as a single body.
QorBody_var BendBody(const QorISpecObject_var& iBend, QorShmViewKind iView)
{
  QorISpecObject_var result;
  // Component 1 is asked for both unmerged views, the folded one included. Component 0, the bend's
  // folded build, is used in CutAgain.
  QorIShmComponent_var component(static_cast<QorBaseUnknown*>(QorShfComponent(iBend, 1)));
  if (component) component->GetResultOUT(iView, result);
  return QorShfSingleBody(result);
}

// While positive, reliefs answer their own flat-pattern result whatever the view.
int gOwnResult = 0;

[[noreturn]] void Fail(const char* iText) { QOR_SHF_UPDATE_FAIL(iText); }

// Never returns null. A relief held by two bends fails just like one held by none, since
// GetBuildingBend gives no bend in either case.
QorISpecObject_var BuildingBend(const QorICornerRelief_var& iRelief)
{
  QorISpecObject_var bend;
  if (!iRelief || !iRelief->GetBuildingBend(bend) || !bend) Fail("Build of Corner Relief : No building bend.");
  return bend;
}
}  // namespace

int QorShfCornerReliefBuild::Clean()
{
  _building = 0;
  QorIMfProcReport_var report(GetImpl());
  // Both steps open a report on the same feature, so one left open by an early return or an error
  // is closed before the next begins.
  if (report && report->IsProcReportOpen()) report->EndProcReport();
  for (QorBody_var* b : {&_wire, &_flat, &_folded, &_spare1, &_spare2}) {
    // Emptying the handle alone would leave the body in the factory. The wire is removed this way
    // even after a successful step, because it serves to build the solid and is not stored itself.
    if (*b && (*b)->GetGeoFactory()) (*b)->GetGeoFactory()->Remove(b->Ptr());
    *b = QorBody_var();
  }
  return 1;
}

int QorShfCornerReliefBuild::Build()
{
  QorIUpdateError_var error(GetImpl());
  // The error of an earlier build is cleared first, so a build that now succeeds does not keep
  // showing it.
  if (error) error->UnsetUpdateError();
  Step(&QorShfCornerReliefBuild::FlatStep, 310);
  // Must follow FlatStep, whose stored body it reads back from the relief.
  Step(&QorShfCornerReliefBuild::FoldingStep, 465);
  // Called outside Step and after both results are stored, so its relaunch leaves them in place.
  CutAgain();
  return 0;
}

// The bend cuts its reliefs in its folded build. A relief built while that build is up to date was changed
// on its own (its type or radius): the folded build runs again in a relaunched pass to cut it.
void QorShfCornerReliefBuild::CutAgain()
{
  QorICornerRelief_var relief(GetImpl());
  QorISpecObject_var folded = QorShfComponent(BuildingBend(relief), 0);
  // A folded build that is already out of date will cut the relief when it runs. This also stops a
  // loop: if the relief is built again before the bend in the relaunched pass, it returns here
  // instead of throwing a second time.
  if (!folded || !folded->IsUpToDate(QorIDomain_var())) return;
  // Has to come before the throw, otherwise the next pass would again find the folded build up to
  // date and relaunch without end.
  folded->SetUpToDate(0);
  (new QorMfErrRelaunchUpdate())->Throw(__FILE__, __LINE__);
}

void QorShfCornerReliefBuild::Step(void (QorShfCornerReliefBuild::*iStep)(), int iLine)
{
  try {
    // Each way out of the step passes through Clean, which sets the flag back to 0.
    _building = 1;
    (this->*iStep)();
    Clean();
  } catch (QorError* caught) {
    Clean();
    // These two steer the update itself and must reach it unchanged. Wrapped as an ordinary update
    // error, a relaunch would show up as a failed relief.
    if (caught->IsAKindOf("QorMfErrRelaunchUpdate") || caught->IsAKindOf("QorMfErrUpdateCycle")) caught->Throw();
    auto* raised = new QorMfErrUpdate();
    QorMfErrUpdate* update = dynamic_cast<QorMfErrUpdate*>(caught);
    // An update error passes on its own diagnostic, any other platform error its message. Both are
    // read before the caught error is flushed on the next line.
    raised->SetDiagnostic(1, update ? update->GetDiagnostic() : caught->GetNLSMessage());
    caught->Flush();
    QorIUpdateError_var error(GetImpl());
    if (error) error->SetUpdateError(raised);
    raised->Throw(__FILE__, iLine);
  } catch (...) {
    // Exceptions of other kinds get the same cleanup but pass on as they are, with no update error
    // set on the relief.
    Clean();
    throw;
  }
}

void QorShfCornerReliefBuild::FlatStep()
{
  const QorISpecObject_var self(GetImpl());
  const Frame f = FrameOf(self);
  QorMfDeleteScope(f.scopes, self);

  QorIMechanicalFeature_var mechanical(GetImpl());
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(mechanical ? mechanical->GetPart() : QorISpecObject_var()));
  QorISheetMetalParameters_var parameters(
      static_cast<QorBaseUnknown*>(part ? part->GetSheetMetalParametersFeature() : QorISpecObject_var()));
  double thickness = 0.0;
  QorISpecObject_var reference;
  if (parameters) {
    parameters->GetThickness(thickness);
    parameters->GetReferenceFeature(reference);
  }
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(reference));
  QorPlane_var plane;
  if (prism) prism->GetPlane(plane);
  if (!plane) Fail("Build of Corner Relief : No reference plane.");
  // Written as a negated comparison so that a thickness that is not a number fails as well as zero
  // or a negative one.
  if (!(thickness > 0.0)) Fail("Build of Corner Relief : Thickness <= 0.");

  QorICornerRelief_var relief(GetImpl());
  const QorISpecObject_var bend = BuildingBend(relief);
  QorBody_var bendBody = BendBody(bend, QorShmViewUnmergedFlat);
  // Without a flat body for the bend the step ends quietly and stores no relief.
  if (!bendBody) return;

  int type = 1;
  relief->GetCornerReliefType(type);
  QorListValQorISpecObject_var bends;
  relief->GetBends(bends);
  QorMathPoint point(0, 0, 0);
  // The type decides which of these are filled: a round relief needs just the point, a rectangle
  // two lengths with their directions, a triangle one length and two directions.
  double l1 = 0.0, l2 = 0.0;
  QorMathDirection d1(1, 0, 0), d2(1, 0, 0);
  if (type == 1) QorShfCornerReliefTools::ComputeRoundRelief(f.factory, bendBody, plane, bends, point);
  if (type == 2) QorShfCornerReliefTools::ComputeRectangleRelief(f.factory, bendBody, plane, bends, point, l1, d1, l2, d2);
  if (type == 3) QorShfCornerReliefTools::ComputeTriangleRelief(f.factory, bendBody, plane, bends, point, l1, d1, d2);

  QorIMfProcReport_var report(GetImpl());
  if (!report) (new QorMfErrNullPointerAccess("QorIMfProcReport"))->Throw(__FILE__, __LINE__);
  // Opened after the geometry has been computed, so an error in those computations leaves no
  // report to close.
  report->CreateProcReport(QorListValQorISpecObject_var(), QorListValQorUnicodeString(), 0, QorISpecObject_var());
  QorTpkJournalList* journal = report->GetProcJournal();
  if (type == 1) {
    double radius = 0.0;
    relief->GetCornerReliefRadius(radius);
    QorShfCornerReliefTools::CreateCircleWire(f.factory, plane, point, radius, _wire, journal);
  } else if (type == 2) {
    QorShfCornerReliefTools::CreateRectangleWire(f.factory, plane, point, l1, d1, l2, d2, _wire, journal);
  } else if (type == 3) {
    QorShfCornerReliefTools::CreateTriangleWire(f.factory, plane, point, l1, d1, d2, _wire, journal);
  }
  // Leaves with the report still open; Clean closes it when Step regains control.
  if (!_wire) return;
  QorShfCornerReliefTools::CreateReliefSolid(f.factory, plane, _wire, thickness, _flat, journal);
  QorListPtrQorCell edges;
  QorShmTopoTools::ExtractCell(_wire, edges, 1);
  if (journal) {
    QorListPtrQorGeometry deleted;
    for (QorCell* e : edges) deleted.Append(e);
    // The wire's edges were journalled while it was made, but the wire is removed later. Reporting
    // them as deleted keeps the journal in line with what is stored.
    journal->Report(QorTpkDeletion, deleted, deleted);
    journal->Tass();
  }
  if (FAILED(report->StoreProcReport(_flat.Ptr(), 1, 0)))
    (new QorMfErrNullPointerAccess("corner relief not stored"))->Throw(__FILE__, __LINE__);
  // The body is now the relief's result, so the handle is emptied to keep Clean from removing it.
  // When the store fails, the throw comes first and Clean still removes the body.
  _flat = QorBody_var();
}

void QorShfCornerReliefBuild::FoldingStep()
{
  const QorISpecObject_var self(GetImpl());
  const Frame f = FrameOf(self);
  QorICornerRelief_var relief(GetImpl());
  QorISpecObject_var dual;
  relief->GetDualShape(dual);
  // The dual shape must already exist; this step fills it but does not create it.
  if (!dual) (new QorMfErrNullPointerAccess("dual shape"))->Throw(__FILE__, __LINE__);
  QorMfDeleteScope(f.scopes, dual);

  const QorISpecObject_var bend = BuildingBend(relief);
  QorIGeometricalElement_var element(GetImpl());
  QorBody_var flat = element ? QorBody_var(element->GetBody()) : QorBody_var();
  QorBody_var unmergedFlat = BendBody(bend, QorShmViewUnmergedFlat);
  if (!unmergedFlat) return;
  QorBody_var unmergedFolded = BendBody(bend, QorShmViewUnmergedFolded);
  // All three bodies are needed: the flat relief to carry over, and the bend flat and folded to
  // carry it between.
  if (!unmergedFolded || !flat) return;
  QorListPtrQorFace faces1, faces2;  // the mapping reads no face list

  QorIMfProcReport_var report(GetImpl());
  if (!report) (new QorMfErrNullPointerAccess("QorIMfProcReport"))->Throw(__FILE__, __LINE__);
  QorListValQorISpecObject_var inputs;
  // The folded copy derives from the flat relief, so the relief itself is the input here, with one
  // key for that one input. The flat step declares no input.
  inputs.Append(self);
  QorListValQorUnicodeString keys;
  keys.Append(MfKeyNone());
  report->CreateProcReport(inputs, keys, 2, QorISpecObject_var());
  QorTpkJournalList* journal = report->GetProcJournal();
  QorShmMapNegAuxFeat mapping(f.container, f.factory);
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(bend));
  mapping.Flat(requirements, QorShmViewFlat, flat, _folded, journal, unmergedFlat, unmergedFolded, &faces1, &faces2);
  // When the mapping yields nothing, an empty body stands in, so the journal check and the store
  // below still have one to work on.
  if (!_folded) _folded = QorBody_var(f.factory->CreateBody());
  QorShfCheckJournal(journal, _folded.Ptr(), {{flat.Ptr(), 0}});
  // The last argument directs the result into the dual shape. FlatStep leaves it out and stores on
  // the relief itself, so the two results do not overwrite each other.
  if (FAILED(report->StoreProcReport(_folded.Ptr(), 1, 2, dual)))
    (new QorMfErrNullPointerAccess("folded corner relief not stored"))->Throw(__FILE__, __LINE__);
  _folded = QorBody_var();
}

QorListValQorBaseUnknown_var* QorShfCornerReliefBuild::GetImplementationValue(const char* iType)
{
  // Stays in force when the part offers no view manager, and then, outside a build, the dual shape
  // answers.
  QorShmViewKind view = QorShmViewNotChosen;
  QorIMechanicalFeature_var mechanical(GetImpl());
  QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(mechanical ? mechanical->GetPart() : QorISpecObject_var()));
  if (manager) manager->GetCurrentView(view);
  // In a folded view with no build running, the answer comes from the dual shape. During a step,
  // or inside FlatBody, the same call gives the flat result. Without the first test the folding
  // step could read the dual shape it is about to fill.
  if (_building == 1 || gOwnResult > 0 || view == QorShmViewFlat) return QorMfShapeFeature::GetImplementationValue(iType);
  QorICornerRelief_var relief(GetImpl());
  QorISpecObject_var dual;
  if (relief) relief->GetDualShape(dual);
  return dual ? dual->GetImplementationValue(iType) : nullptr;
}

// Raises the counter while the body is fetched, so the flat relief is returned even in a folded
// view. The local object lowers it again on return and on an exception. Being a counter, it allows
// nesting: it goes 0, 1, 2, 1, 0, and the inner exit does not end the outer call's request.
QorBody_var QorShfCornerReliefTools::FlatBody(const QorISpecObject_var& iRelief)
{
  struct Own {
    Own() { ++gOwnResult; }
    ~Own() { --gOwnResult; }
  } own;
  return QorShfSingleBody(iRelief);
}
