// The unmerged and dual views of a negative feature, derived from its result in its definition view.
#include "QorShfBuildPocket.h"
#include "QorShfBuild.h"
#include "QorShfTools.h"

#include "QorISheetMetalParameters.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMember.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmMapNegAuxFeat.h"
#include "QorShmMapTools.h"
#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorMfStoredBuilds.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

QorShfBuildPocket::~QorShfBuildPocket() = default;

namespace {
[[noreturn]] void RaiseMissing(QorShmViewKind iView, const char* iWhat)
{
  QOR_SHF_UPDATE_FAIL(
      ("Build of Cut Out : No " + std::string(iWhat) + " in view " + std::to_string(int(iView)) + ".").c_str());
}

// The body of a result feature when it holds exactly one.
QorBody* SingleBody(const QorISpecObject_var& iResult)
{
  if (!iResult) return nullptr;
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iResult);
  return bodies.Size() == 1 ? dynamic_cast<QorBody*>(bodies[1].Ptr()) : nullptr;
}

// What the feature removed from its input: null when it removed nothing.
QorBody_var Removed(QorGeoFactory* iFactory, QorBody* iInput, QorBody* iOutput)
{
  QorDynCreateBoolean difference(iFactory, QorBooleanSubtraction, iInput, iOutput, nullptr);
  if (difference.Run() != 0 || !difference.GetResult()) return QorBody_var();
  QorBody_var removed(difference.GetResult());
  if (removed->GetNumberOfDomains() > 0 && removed->GetVolume() > iFactory->GetResolution()) return removed;
  iFactory->Remove(removed);
  return QorBody_var();
}

// What a pattern removed when its copies of the tool lie whole in its input and apart from each other (the
// volume removed is the copies' volume): the copies, made as its build placed them, without a boolean of its
// input less its output. Null otherwise, or when the feature is no pattern. iInputVolume: the input's volume.
QorBody_var PatternRemoved(const QorISpecObject_var& iFeature, QorGeoFactory* iFactory, double iInputVolume,
                           QorBody* iOutput)
{
  if (!QorIPrtPattern_var(static_cast<QorBaseUnknown*>(iFeature))) return QorBody_var();
  QorBody* made = QorPrtPatternCopies(iFeature);
  if (!made) return QorBody_var();
  QorBody_var copies(made);
  const double removed = iInputVolume - iOutput->GetVolume(), copied = copies->GetVolume();
  if (copies->GetNumberOfDomains() > 0 && copied > iFactory->GetResolution() &&
      std::fabs(removed - copied) <= 1e-9 * std::max(1.0, std::fabs(iInputVolume)))
    return copies;
  iFactory->Remove(copies);
  return QorBody_var();
}

// Whether the tool lies inside the pieces: cutting them by each of its solids at once (as the mapping cuts a
// support by copies) removes all of its volume. The cut is kept with its journal in oCut (null when the tool does
// not lie inside).
bool LiesInside(QorShmMapNegAuxFeat& ioNegative, QorBody* iPieces, QorBody* iTool, QorBody_var& oCut,
                std::shared_ptr<QorTpkJournalList>& oJournal)
{
  oCut = QorBody_var();
  oJournal.reset();
  if (!iPieces || !iTool || iTool->GetNumberOfDomains() == 0) return false;
  auto journal = std::make_shared<QorTpkJournalList>();
  QorBody_var rest = ioNegative.CutByEachDomain(iPieces, iTool, journal.get());
  if (!rest) return false;
  const double before = iPieces->GetVolume(), removed = before - rest->GetVolume();
  if (std::fabs(removed - iTool->GetVolume()) > 1e-9 * std::max(1.0, std::fabs(before))) {
    rest->GetGeoFactory()->Remove(rest.Ptr());
    return false;
  }
  oCut = rest;
  oJournal = std::move(journal);
  return true;
}

// One view the derivation fills: its input and target result features, the input body, the new body and
// the journal from the one to the other.
struct Target {
  QorShmViewKind view = 0;
  QorISpecObject_var in, out;
  QorBody_var input, output;
  std::unique_ptr<QorTpkJournalList> journal{new QorTpkJournalList};
};

// A copy of the input where the mapping made nothing: unmerged views keep their domains' marks.
void CopyInput(const QorIContainer_var& iContainer, QorGeoFactory* iFactory, Target& ioTarget)
{
  ioTarget.output = QorBody_var(iFactory->CreateBody());
  if (!ioTarget.input) return;
  if (ioTarget.view == QorShmViewFlat || ioTarget.view == QorShmViewFolded) {
    QorShmTopoTools::CopyBody(ioTarget.input, ioTarget.output);
  } else {
    QorShmMapTools::AddDomains(iContainer, ioTarget.input, ioTarget.output, QorISpecObject_var(), nullptr);
    ioTarget.output->Complete();
  }
}
}  // namespace

namespace {
// BuildNegativeFeature: iTool, when given, is the feature's tool cutting the pieces (taken over), its merged views
// made when read; else the tool is what the feature removed in its definition view.
int Derive(const QorISpecObject_var& feature, QorBody* iTool)
{
  // The tool given is removed on every way out: by the cleanup below once it is the run's tool.
  QorBody_var given(iTool);
  struct Given {
    QorBody_var& body;
    ~Given()
    {
      if (body && body->GetGeoFactory()) body->GetGeoFactory()->Remove(body.Ptr());
    }
  } givenGuard{given};
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(feature));
  QorIMfProcReport_var report(static_cast<QorBaseUnknown*>(feature));
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(feature));
  if (!results || !report || !member) return 0;
  QorIContainer_var container(feature->GetFeatContainer(), QorAdopt);
  QorIPrtContainer_var part(static_cast<QorBaseUnknown*>(container));
  QorGeoFactory* factory = part ? part->GetGeometricContainer() : nullptr;
  if (!factory) return 0;
  const QorIContainer_var scopes = part->GetScopeContainer();

  const bool flattened = member->GetDefinitionView() == QorShmViewFlat;
  const QorShmViewKind d = flattened ? QorShmViewFlat : QorShmViewFolded;
  QorISpecObject_var support;
  QorShfTools().GetPreviousSupport(feature, support);
  if (!support) return 0;
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(support));

  // Stored in this order: unmerged counterpart, the dual's unmerged counterpart, the dual.
  Target targets[3];
  targets[0].view = flattened ? QorShmViewUnmergedFlat : QorShmViewUnmergedFolded;
  targets[1].view = flattened ? QorShmViewUnmergedFolded : QorShmViewUnmergedFlat;
  targets[2].view = flattened ? QorShmViewFolded : QorShmViewFlat;
  const bool pieces = given.Ptr() != nullptr;
  // On the pieces, neither merged view is read: both are put together when read.
  QorBody* definitionInput = pieces ? nullptr : SingleBody(results->GetResultIN(d));
  if (!pieces && !definitionInput) RaiseMissing(d, "input body");
  QorBody* definitionOutput = pieces ? nullptr : SingleBody(results->GetResultOUT(d));
  if (!pieces && !definitionOutput) RaiseMissing(d, "result");
  for (Target& t : targets) {
    t.in = results->GetResultIN(t.view);
    if (t.view == QorShmViewUnmergedFolded) t.in = QorShfPiecesOf(t.in);
    t.out = results->GetResultOUT(t.view);
    if (pieces && &t == &targets[2]) {
      if (!t.out) RaiseMissing(t.view, "result");
      continue;
    }
    t.input = t.view == QorShmViewUnmergedFolded ? QorShfPiecesBody(t.in) : QorBody_var(SingleBody(t.in));
    // The dual's unmerged input may be missing; the others are needed.
    if (!t.input && &t != &targets[1]) RaiseMissing(t.view, "input body");
    if (!t.out) RaiseMissing(t.view, "result");
  }

  // Bodies of this run not stored when it ends are removed from the factory.
  const double inputVolume = definitionInput ? definitionInput->GetVolume() : 0.0;
  QorBody_var tool = pieces ? given : PatternRemoved(feature, factory, inputVolume, definitionOutput);
  given = QorBody_var();
  const bool copies = !pieces && tool.Ptr() != nullptr;
  if (!pieces && !copies) tool = Removed(factory, definitionInput, definitionOutput);
  struct Cleanup {
    QorGeoFactory* factory;
    QorBody_var& tool;
    Target* targets;
    bool stored = false;
    ~Cleanup()
    {
      if (tool) factory->Remove(tool);
      for (int i = 0; i < 3 && !stored; ++i)
        if (targets[i].output && targets[i].output.Ptr() != targets[i].input.Ptr()) factory->Remove(targets[i].output);
    }
  } cleanup{factory, tool, targets};

  QorISpecObject_var uncarried;
  if (tool) {
    QorShmMapNegAuxFeat negative(container, factory);
    // The tool was taken from the folded input: it lies inside the unmerged folded input when both hold as much.
    const double volume = inputVolume, tolerance = 1e-9 * std::max(1.0, std::fabs(volume));
    negative.SetToolCopies(copies || (pieces && tool->GetNumberOfDomains() > 1));
    // Derived, the tool is what was removed from the input: it lies inside the pieces when both hold as much.
    // Given, it lies inside them when cutting them removes all of its volume.
    QorBody_var toolCut;
    std::shared_ptr<QorTpkJournalList> toolCutJournal;
    negative.SetToolInside(pieces ? LiesInside(negative, targets[0].input, tool, toolCut, toolCutJournal)
                                  : targets[0].input && std::fabs(targets[0].input->GetVolume() - volume) <= tolerance);
    if (toolCut) negative.SetToolCut(toolCut, toolCutJournal);
    // On the pieces, a flattened view of one piece is that piece: it stands for the flattened part, so that the
    // flattened view of a rigid support is its folded cut moved (the flattened part so made is not kept).
    const QorBody_var flatPart = !pieces ? targets[2].input
                                 : targets[1].input && targets[1].input->GetNumberOfDomains() == 1 ? targets[1].input
                                                                                                   : QorBody_var();
    QorListPtrQorFace faces1, faces2;
    negative.Flat(requirements, d, tool, targets[0].input, targets[0].output, targets[0].journal.get(),
                  targets[1].input, targets[1].output, targets[1].journal.get(), flatPart, targets[2].output,
                  targets[2].journal.get(), &faces1, &faces2);
    if (const QorBody_var& unused = negative.GetToolCut()) factory->Remove(unused.Ptr());
    // A hole the mapping could not carry into the other view: that view keeps its input, uncut, and the build
    // fails once the views are stored (the part keeps a solid in both views).
    if (!negative.GetUncarriedSupports().empty()) {
      uncarried = negative.GetUncarriedSupports().front();
      for (Target* t : {&targets[1], &targets[2]}) {
        if (t->output && t->output.Ptr() != t->input.Ptr()) factory->Remove(t->output);
        t->output = QorBody_var();
        t->journal.reset(new QorTpkJournalList);
      }
    }
  }
  if (pieces && targets[2].output) {
    factory->Remove(targets[2].output);
    targets[2].output = QorBody_var();
  }
  for (Target& t : targets)
    if (!t.output && !(pieces && &t == &targets[2])) CopyInput(container, factory, t);

  // The edges the cut keeps of the tool are named by the faces they lie between, as the edges it cuts.
  const QorMfCutNaming cutNaming(feature);
  for (Target& t : targets) {
    if (pieces && &t == &targets[2]) {
      QorMfStoreResultWhenRead(t.out);
      continue;
    }
    QorShfCheckJournal(t.journal.get(), t.output, {{t.input, 1}, {tool, &t == &targets[0] ? 1 : 0}});
    QorListValQorISpecObject_var inputs;
    QorListValQorUnicodeString keys;
    if (t.in) inputs.Append(t.in), keys.Append(MfKeyNone());
    inputs.Append(feature);
    keys.Append(MfKeyNone());
    report->CreateProcReport(inputs, keys, 2, t.out);
    QorMfDeleteScope(scopes, t.out);
    if (QorTpkJournalList* current = report->GetProcJournal()) current->InsertJournal(t.journal.release());
    report->StoreProcReport(t.output.Ptr(), 0, 2, t.out);
  }
  cleanup.stored = true;
  // The unmerged folded view: the view before with the hole cut; the pieces cut stand beside it.
  for (Target& t : targets)
    if (t.view == QorShmViewUnmergedFolded) QorShfKeepPiecesApart(feature, results->GetResultIN(t.view), t.out);
  if (pieces) QorMfStoreResultWhenRead(results->GetResultOUT(d));
  // The hole could not be carried onto that support in the other view.
  if (uncarried)
    QorShfRaiseUserError("ShfCutOutNotCarried", {feature ? feature->GetName() : QorUnicodeString(), uncarried->GetName()},
                         __FILE__, __LINE__);
  return 1;
}
}  // namespace

int QorShfBuildPocket::BuildNegativeFeature(QorISpecObject_var& ioFeature) { return Derive(ioFeature, nullptr); }

int QorShfBuildPocket::BuildNegativeFeature(QorISpecObject_var& ioFeature, QorBody* iTool)
{
  return Derive(ioFeature, iTool);
}

QorBody* QorShfBuildPocket::PiecesToCut(const QorISpecObject_var& iFeature)
{
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(iFeature));
  QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(iFeature));
  if (!member || !results) return nullptr;
  QorISpecObject_var support;
  QorShfTools().GetPreviousSupport(iFeature, support);
  if (!support) return nullptr;
  const QorShmViewKind unmerged =
      member->GetDefinitionView() == QorShmViewFlat ? QorShmViewUnmergedFlat : QorShmViewUnmergedFolded;
  QorISpecObject_var in = results->GetResultIN(unmerged);
  QorBody* pieces = unmerged == QorShmViewUnmergedFolded ? QorShfPiecesBody(QorShfPiecesOf(in)).Ptr() : SingleBody(in);
  return pieces && pieces->GetNumberOfDomains() > 0 ? pieces : nullptr;
}

namespace {
// The cut-out's record of the sheet's thickness its depth goes through (mm).
const char kThroughThicknessAttr[] = "ThroughThickness";
// The cut-out's depth at its last build (mm): only a depth just given, not one the thickness came to, is made
// through the sheet.
const char kBuiltDepthAttr[] = "BuiltDepth";

bool SameDepth(double iA, double iB)
{
  return std::isfinite(iA) && std::isfinite(iB) && std::fabs(iA - iB) <= 1e-9 * std::max(std::fabs(iA), std::fabs(iB));
}

// The length the attribute stores, 0 when it stores none; iInstead when its value is no length a sheet or a depth can
// have (not a positive finite number).
double StoredLength(const QorISpecAttribute_var& iAttribute, double iInstead)
{
  if (!iAttribute || !iAttribute->IsValuated()) return 0.;
  const double value = iAttribute->GetDouble(0);
  return std::isfinite(value) && value > 0. ? value : iInstead;
}

// The sheet's thickness of the part holding the cut-out; 0 when it has none.
double SheetThickness(const QorISpecObject_var& iCutOut)
{
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(iCutOut)));
  double thickness = 0.;
  if (!parameters || !parameters->GetThickness(thickness) || !(thickness > 0.)) return 0.;
  return thickness;
}

// Whether the cut-out's depth is its one limit, a length.
bool OneLength(const QorIPrism_var& iPrism)
{
  QorIPrismLimit_var limit(static_cast<QorBaseUnknown*>(iPrism->GetFirstLimit()));
  return (!limit || limit->GetType() == 0) && iPrism->GetSecondLimitLength() == 0.;
}
}  // namespace

void QorShfBuildPocket::FollowTheThickness(const QorISpecObject_var& iCutOut)
{
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(iCutOut));
  const double thickness = SheetThickness(iCutOut);
  if (!prism || !(thickness > 0.)) return;
  const QorISpecObject_var first = prism->GetFirstLimit();
  const bool oneLength = OneLength(prism);
  double depth = prism->GetFirstLimitLength();
  // A stored value that is no length: the depth of the last build is read as the depth stored, and a record still
  // says that the cut-out was made through, at that depth.
  QorISpecAttribute_var built = QorMfAttr(iCutOut, kBuiltDepthAttr);
  const double builtDepth = StoredLength(built, depth);
  QorISpecAttribute_var record = QorMfAttr(iCutOut, kThroughThicknessAttr);
  const bool recorded = record && record->IsValuated();
  const double through = StoredLength(record, builtDepth > 0. ? builtDepth : depth);
  if (oneLength && recorded && SameDepth(depth, through) && !SameDepth(depth, thickness)) {
    prism->SetFirstLimitLength(thickness);
    // The limit brought up to date at once: changed inside the cut-out's build, it must not ask for another.
    if (first && !first->IsUpToDate(QorIDomain_var())) first->Update(QorIDomain_var());
    depth = thickness;
  }
  const bool depthKept = builtDepth > 0. && SameDepth(builtDepth, depth);
  if (!oneLength || !SameDepth(depth, thickness)) {
    if (recorded) record->Unset();
  } else if (!recorded && depthKept) {
    // The sheet was made as thick as a depth given before: the depth stays as given.
  } else if (!recorded || !(record->GetDouble(0) == thickness)) {
    if (!record) record = QorMfEnsureAttr(iCutOut, kThroughThicknessAttr, tk_double);
    if (record) record->SetDouble(thickness, 0);
  }
  if (!built || !built->IsValuated() || !(built->GetDouble(0) == depth)) {
    if (!built) built = QorMfEnsureAttr(iCutOut, kBuiltDepthAttr, tk_double);
    if (built) built->SetDouble(depth, 0);
  }
}

namespace {
// A part saved before cut-outs kept the depth of their last build (a file of a format before 2.1): a cut-out whose
// one limit, a length, is the thickness read was made through the sheet and follows the thickness; any other depth
// was typed and stays, also when a thickness edit comes to it. As the part is read, each cut-out without a record
// gets the records that say so (the thickness it goes through, the depth it was built at), so that it follows the
// thickness whatever sets it next, not only the parameters panel, and a file saved at once means the same. The
// depth read is never changed.
void RecordCutOutsThroughTheSheet(QorDocument* iDocument)
{
  if (!QorSpecReadFromFormatBefore(iDocument, 2, 1)) return;
  QorIContainer_var container(iDocument ? iDocument->GetSpecContainer() : nullptr, QorAdopt);
  std::unique_ptr<QorListValQorBaseUnknown_var> members(container ? container->ListMembers("QorISpecObject") : nullptr);
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var cutOut((*members)[i].Ptr());
    if (!cutOut || cutOut->IsStartUp() || !cutOut->IsSubTypeOf("ShePocket")) continue;
    // One saved with a record (by a version that kept it) follows the thickness by its own build.
    QorISpecAttribute_var record = QorMfAttr(cutOut, kThroughThicknessAttr);
    if (StoredLength(record, -1.) > 0.) continue;
    // Without a record no depth changes: the records change nothing the cut-out's build makes at the thickness
    // read, so the result the file stores still answers it and no update builds it again.
    QorMfWriteKeepingSignature(cutOut, [&] {
      if (record) record->Unset();
      if (QorISpecAttribute_var built = QorMfAttr(cutOut, kBuiltDepthAttr)) built->Unset();
      QorShfBuildPocket::FollowTheThickness(cutOut);
    });
  }
}
const bool kRecordsWhenRead = (QorDocumentServices::AddLoadedHook(&RecordCutOutsThroughTheSheet), true);
}  // namespace
