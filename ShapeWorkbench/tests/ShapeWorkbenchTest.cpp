// The shape-design workbench reached through the dictionary as the frame reaches it: its factory, its
// headers by version and environment, and its two layouts.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorShapeDesignUI.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorSettingRepository.h"
#include "Kernbase/QorString.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <unistd.h>

namespace {
// Writes the version into the settings, or removes it for 0, which brings back the default of 4.
// Zero therefore cannot be stored through this helper; the test of the setting writes it directly.
void SetVersion(int iVersion)
{
  // The repository the workbench's settings class reads too, so a change here takes effect at the
  // next question for the version.
  QorSettingRepository* r = QorSettingRepository::GetRepository("ShapeDesign");
  if (iVersion) ASSERT_EQ(r->WriteSetting("Version", &iVersion), S_OK);
  else r->RemoveSetting("Version");
}

// Asks the frame for the interface by name, the way the frame's extensions are found through the
// dictionary. The result is a null handle when the query fails.
QorIGenericFactory_var Factory()
{
  void* p = nullptr;
  // The pointer is reset on failure so that the handle below is built from null and not from
  // whatever the query left behind.
  if (FAILED(QorApplicationFrame::GetFrame()->QueryInterface("QorIShapeDesignWorkshopFactory", &p))) p = nullptr;
  return QorIGenericFactory_var(static_cast<QorBaseUnknown*>(p), QorAdopt);
}

// Gives a new configuration per call, since the factory creates one each time, or a null handle
// when there is no factory. Callers check the handle before they use it.
QorIPrtWksConfiguration_var Configuration()
{
  QorIGenericFactory_var f = Factory();
  return f ? QorIPrtWksConfiguration_var(f->Create("ShapeWorkbench"), QorAdopt) : QorIPrtWksConfiguration_var();
}

// The names of the headers one CreateCommands makes.
std::vector<std::string> CreateCommands(const QorIPrtWksConfiguration_var& iConfig)
{
  // The log is taken by reference and grows while the headers are made. Its former length marks
  // where the new names begin, so headers of earlier calls are left out and names made twice
  // appear twice.
  const std::vector<std::string>& log = QorApplicationFrame::GetFrame()->GetHeaderLog();
  size_t before = log.size();
  iConfig->CreateCommands();
  return std::vector<std::string>(log.begin() + long(before), log.end());
}

// The tree returned by CreateWorkbench belongs to the caller, so it is released once its text has
// been taken. "none" stands for a missing tree and matches no layout.
std::string Dump(const QorIPrtWksConfiguration_var& iConfig)
{
  QorCmdWorkbench* wb = iConfig->CreateWorkbench();
  std::string text = wb ? wb->Dump() : "none";
  if (wb) wb->Release();
  return text;
}

// One line per fact of the workbench that the environment changes, for versions 4 and 3.
// The headers of a tree's starters.
void StarterHeaders(QorCmdAccess* iItem, std::vector<std::string>& oHeaders)
{
  // Goes through the siblings and down into each container, so the headers come out in tree order,
  // with repeats where a header has several starters.
  for (QorCmdAccess* a = iItem; a; a = a->GetNext()) {
    if (auto* s = dynamic_cast<QorCmdStarter*>(a)) oHeaders.push_back(s->GetCommand().ToStdString());
    if (auto* c = dynamic_cast<QorCmdContainer*>(a)) StarterHeaders(c->GetChild(), oHeaders);
    // The menu bar hangs on the workbench apart from its children, so it needs a branch of its
    // own. A workbench is a container as well and passes through the branch above too, which
    // covers the toolbars.
    if (auto* w = dynamic_cast<QorCmdWorkbench*>(a)) StarterHeaders(w->GetMenu(), oHeaders);
  }
}

// Describes the workbench as lines of text, first for version 4, then for version 3, and last a
// header count with the variables set late. The environment test edits its expected text from top
// to bottom, so the order of the lines is part of the agreement between the two.
std::string Summary()
{
  QorIPrtWksConfiguration_var config = Configuration();
  if (!config) return "no configuration";
  // Taken before the first CreateCommands, so the set holds the headers that exist without the
  // workbench. Collected later it would contain the workbench's own headers and hide unbound
  // starters.
  std::set<std::string> platform;
  for (QorCommandHeader* h : QorApplicationFrame::GetFrame()->ListHeaders()) platform.insert(h->GetName().ToStdString());
  std::string text;
  for (int version : {4, 3}) {
    SetVersion(version);
    std::string v = "v" + std::to_string(version) + " ";
    std::vector<std::string> made = CreateCommands(config);
    // Two counts, because some headers are made twice. Without variables version 4 makes 77 with
    // 75 names, as ShowGrid and SnapGrid come twice; version 3 makes 64 with 63 names, as just
    // ShowGrid does.
    text += v + "headers=" + std::to_string(made.size()) +
            " names=" + std::to_string(std::set<std::string>(made.begin(), made.end()).size()) + "\n";
    QorCmdWorkbench* wb = config->CreateWorkbench();
    // Starters name headers of this version and environment, or the platform's.
    std::vector<std::string> bound;
    // Toolbars and menus are both searched, starting from the workbench itself.
    StarterHeaders(wb, bound);
    // Collects headers that a starter names but that neither the platform nor this version's
    // CreateCommands provides. The expected text has nothing after "unbound:" in both versions, so
    // a starter added without its header shows up here by name.
    std::string unbound;
    for (const std::string& h : bound)
      if (!platform.count(h) && std::find(made.begin(), made.end(), h) == made.end()) unbound += " " + h;
    text += v + "unbound:" + unbound + "\n";
    // Joins the names of one level with commas and does not go down into containers.
    auto names = [](QorCmdAccess* iFirst) {
      std::string s;
      for (QorCmdAccess* a = iFirst; a; a = a->GetNext()) s += (s.empty() ? "" : ",") + a->GetName().ToStdString();
      return s;
    };
    // Finds a direct child by name. The result is null when there is no such item or when it is
    // not a container, which the loop over the optional menus relies on.
    auto child = [](QorCmdContainer* c, const char* n) -> QorCmdContainer* {
      for (QorCmdAccess* a : c->ListItems())
        if (a->GetName() == n) return dynamic_cast<QorCmdContainer*>(a);
      return nullptr;
    };
    text += v + "toolbars=" + names(wb->GetChild()) + "\n";
    // The result of child is used without a check, so the select and modification toolbars have to
    // exist in both versions; the optional boxes further down are tested first.
    text += v + "select=" + names(child(wb, "ShapeDesignToolBarSelect")->GetChild()) + "\n";
    text += v + "modif=" + names(child(wb, "ShapeDesignToolBarModif")->GetChild()) + "\n";
    QorCmdContainer* insert = child(wb->GetMenu(), "INSERT");
    text += v + "insert=" + names(insert->GetChild()) + "\n";
    text += v + "modif-menu=" + names(child(insert, "ShapeDesignModif")->GetChild()) + "\n";
    // These menus depend on version and variables, so a line is written just where the menu
    // exists. Without variables neither line appears.
    for (const char* box : {"ShapeDesignTemplate", "ShapeDesignUdf"})
      if (QorCmdContainer* c = child(insert, box)) text += v + box + "=" + names(c->GetChild()) + "\n";
    // The tree is released before the next version is set; the names needed from it are already in
    // the text.
    wb->Release();
  }
  // A variable defined once the library has looked is not seen.
  SetVersion(4);
  // Both variables are now defined, but the library has looked them up during the loop above. The
  // count must stay what version 4 gave before, for instance 77 in a process started without them.
  ScopedEnv tarvosen("TARVOSEN", "");
  ScopedEnv demo("USERFEATURE_DEMO", "");
  text += "set late: headers=" + std::to_string(CreateCommands(config).size()) + "\n";
  return text;
}

// Gives each test a session with an open part document and puts the version setting back at the
// end.
class ShapeWorkbenchTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    // A part must be open for the layout test, which enters the workbench on it.
    ASSERT_TRUE(session->NewDocument("QorPart"));
  }
  void TearDown() override
  {
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
    // Removes the setting whatever the test wrote, so the next one starts from the default and no
    // value stays in the repository.
    SetVersion(0);
  }
  QorUISession* session = nullptr;
};
}  // namespace

// In a process started by the environment test: prints the summary before any test and ends.
class ShapeWorkbenchProbe : public ::testing::Environment {
public:
  // Global environments are set up before the first test, so a process started as a probe never
  // gets as far as the test its filter names.
  void SetUp() override
  {
    // In an ordinary run the variable is missing and nothing happens here.
    if (!QorGetEnv("SHAPE_WORKBENCH_PROBE")) return;
    std::string summary;
    {
      // The inner block ends the session before the process is left, because _Exit runs no
      // destructors.
      QorUISession session;
      summary = Summary();
    }
    // The marks let the parent cut the summary out of whatever else the process prints.
    std::printf("<<<%s>>>\n", summary.c_str());
    // _Exit does not flush the standard streams, so without this the summary could stay in the
    // buffer when the output is a pipe.
    std::fflush(stdout);
    // Status 0 and an immediate end: no tests run and no exit handlers are called.
    std::_Exit(0);
  }
};
// Registered while static objects are initialised, before the tests are run. GoogleTest takes
// ownership of the object, so it is not deleted here.
const ::testing::Environment* const gProbe = ::testing::AddGlobalTestEnvironment(new ShapeWorkbenchProbe);

namespace {
// The text with each replacement made at the first place after the former one ("no <text>" when a
// text to replace is missing).
std::string Edited(std::string iText, const std::vector<std::pair<std::string, std::string>>& iReplacements)
{
  // The place where the next search starts. It moves forward only, so the replacements must be
  // listed in the order in which they occur in the text. That is also what lets the same search
  // text appear twice, once for version 4 and once for version 3.
  size_t from = 0;
  for (auto& r : iReplacements) {
    size_t at = iText.find(r.first, from);
    // Returned in place of the edited text, so the comparison fails and shows which piece was not
    // found.
    if (at == std::string::npos) return "no " + r.first;
    iText.replace(at, r.first.size(), r.second);
    // Continues after the inserted text, so a replacement that contains its own search text is not
    // replaced again. An empty replacement removes the piece and the search goes on at the same
    // place.
    from = at + r.second.size();
  }
  return iText;
}

// The layouts of versions 4 and 3 with the headers of the same version made, without environment variables.
const char* const kLayout4 = R"(Workbench ShapeWorkbench priority=55 title="Shape Design Workbench"
  Container ShapeDesignToolBarSelect view(1,3)
    Starter Select -> SelectHeader
    Separator QorCmdSeparatorSelect2Separator title=" "
    Starter Sketch -> SketchHeader
  Container ShapeDesignToolBarWireFrame view(1,3)
    Container ContainerPoint
      Starter Point -> QorShapeDesignPoint [QorGuiPoint:QorWsmUIPoint]
      Starter MultiplePoint -> QorShapeDesignMultiplePoint [QorGuiMultiple:QorWsmUIMultiplePoint]
    Starter Line -> QorShapeDesignLine [QorGuiLine:QorWsmUILine]
    Starter Plane -> QorShapeDesignPlane [QorGuiPlane:QorWsmUIPlane]
    Separator QorCmdSeparatorWire10Separator title=" "
    Starter Projection -> QorShapeDesignProject [QorGuiProject:QorWsmUIProject]
    Starter Intersection -> QorShapeDesignIntersect [QorGuiIntersect:QorWsmUIIntersect]
    Separator QorCmdSeparatorWire4Separator title=" "
    Starter Circle -> QorShapeDesignCircle [QorGuiCircle:QorWsmUICircle]
    Container Curve
      Starter Curve -> QorShapeDesignCurve [QorGuiCurve:QorWsmUICurve]
      Starter Helix -> QorShapeDesignHelix [QorGuiHelix:QorWsmUIHelix]
    Container Connection
      Starter Corner -> QorShapeDesignCorner [QorGuiCorner:QorWsmUICorner]
      Starter Connect -> QorShapeDesignConnect [QorGuiConnect:QorWsmUIConnect]
    Starter Parallel -> QorShapeDesignParallel [QorGuiCurvePar:QorWsmUICurvePar]
    Starter Boundary -> QorShapeDesignBoundary [QorGuiBoundary:QorGuiBoundary]
  Container ShapeDesignToolBarSurf view(1,3)
    Starter Extrude -> QorShapeDesignExtrude [QorGuiExtrude:QorWsmUIExtrude]
    Starter Revol -> QorShapeDesignRevol [QorGuiRevol:QorWsmUIRevol]
    Starter Offset -> QorShapeDesignOffset [QorGuiOffset:QorWsmUIOffset]
    Starter Sweep -> QorShapeDesignSweep [QorGuiSweep:QorWsmUISweep]
    Starter Fill -> QorShapeDesignFill [QorGuiFill:QorWsmUIFill]
    Starter Loft -> QorShapeDesignLoft [QorGuiLoft:QorWsmUILoft]
    Starter Extract -> QorShapeDesignExtractSolide [QorGuiExtractSolide:QorGuiExtractSolide]
  Container ShapeDesignToolBarModif view(1,3)
    Starter Assemble -> QorShapeDesignAssemble [QorGuiAssemble:QorWsmUIAssemble]
    Container TrimSplit
      Starter Split -> QorShapeDesignSplit [QorGuiSplit:QorWsmUISplit]
      Starter Trim -> QorShapeDesignTrim [QorGuiTrim:QorWsmUITrim]
    Container FilletAll
      Starter Fillet -> QorShapeDesignFillet [QorGuiFillet:QorWsmUIFillet]
      Starter FilletE -> QorShapeDesignFilletEdge [QorPartDesignUI:QorPrtCreateFilletCommand]
      Starter FilletV -> QorShapeDesignFilletVar [QorPartDesignUI:QorPrtCreateVarFilletCommand]
      Starter FilletFace -> QorShapeDesignFilletFace [QorPartDesignUI:QorPrtCreateFaceFilletCommand]
      Starter FilletTritangent -> QorShapeDesignTriFillet [QorPartDesignUI:QorPrtCreateTriFilletCommand]
    Container Transfor
      Starter Translate -> QorShapeDesignTranslate [QorGuiTranslate:QorWsmUITranslate]
      Starter Rotate -> QorShapeDesignRotate [QorGuiRotate:QorWsmUIRotate]
      Starter Symmetry -> QorShapeDesignSymmetry [QorGuiSymmetry:QorWsmUISymmetry]
      Starter Scaling -> QorShapeDesignScaling [QorGuiScaling:QorWsmUIScaling]
      Starter Affinity -> QorShapeDesignAffinity [QorGuiAffinity:QorWsmUIAffinity]
    Starter Extrapol -> QorShapeDesignExtrapol [QorGuiExtrapol:QorWsmUIExtrapol]
  Container ShapeDesignToolBarTools view(1,1)
    Starter Update -> UpdateHeader [QorPartDesignUI:QorPrtUpdateHeaderCom]
    Starter Graph -> QorShapeDesignAddGraph
    Container Grid
      Starter OnSupport -> QorShapeDesignShowGrid
      Starter SnapGrid -> QorShapeDesignSnapGrid
    Starter DatumMode -> QorShapeDesignDatumMode
    Starter UdfCata -> QorShapeDesignUdf4 [QorCuiBrowser:QorCuiSelectionCmd]
  Container ShapeDesignToolBarConstraint view(1,1)
    Starter CreateConstraint -> CreateConstraint
    Starter ConstraintWithPanel -> ConstraintWithPanel
  Container ShapeDesignToolBarAnalyse view(1,1)
    Container Analyse
      Starter ConnectChecker -> QorShapeDesignConnectChecker [QorSacUIConnectChk:QorStCmdConnectChecker]
      Separator QorCmdSeparatorAnalyse2Separator title=" "
      Starter DraftAnalysisHead -> QorShapeDesignDraftAnalysis [QorSacUIGaussian:QorStCmdAnaDraftGauss]
      Starter GaussCurvatureHead -> QorShapeDesignGaussCurvature [QorSacUIGaussian:QorStCmdAnaDraftGauss]
  MenuBar
    Container PartMenu
      Container EDIT anchor=TOOLS
        Separator QorCmdSeparator4101Separator anchor=NewSeparator001 title=" "
        Starter Update -> UpdateHeader [QorPartDesignUI:QorPrtUpdateHeaderCom] customer=PrtUpdate anchor=NewSeparator001
        Separator QorCmdSeparator4103Separator anchor=Property title=" "
        Starter ActiveObject -> SetCurrentFeature [QorPartDesignUI:QorPrtSetCurrentFeatureCom] customer=PrtActiveObject
      Container VIEW anchor=TOOLS
      Container INSERT anchor=TOOLS
        Starter ShapeDesignBody -> QorShapeDesignCreateBody [QorGuiBodyManage:QorGuiWsmToolInsert] customer=WsmBody
        Separator QorCmdSeparator4303Separator title=" "
        Starter Sketch -> SketchHeader customer=PrtSketch
        Separator QorCmdSeparator4305Separator title=" "
        Container ShapeDesignWireFrame customer=ShapeDesignWireFrame
          Starter Point -> QorShapeDesignPoint [QorGuiPoint:QorWsmUIPoint] customer=QorShapeDesignPoint
          Starter MultiplePoint -> QorShapeDesignMultiplePoint [QorGuiMultiple:QorWsmUIMultiplePoint] customer=QorShapeDesignMultiplePoint
          Starter Line -> QorShapeDesignLine [QorGuiLine:QorWsmUILine] customer=QorShapeDesignLine
          Starter Plane -> QorShapeDesignPlane [QorGuiPlane:QorWsmUIPlane] customer=QorShapeDesignPlane
          Separator QorCmdSeparator430611Separator title=" "
          Starter Project -> QorShapeDesignProject [QorGuiProject:QorWsmUIProject] customer=QorShapeDesignProject
          Starter Intersect -> QorShapeDesignIntersect [QorGuiIntersect:QorWsmUIIntersect] customer=QorShapeDesignIntersect
          Separator QorCmdSeparator43064Separator title=" "
          Starter Circle -> QorShapeDesignCircle [QorGuiCircle:QorWsmUICircle] customer=QorShapeDesignCircle
          Starter Curve -> QorShapeDesignCurve [QorGuiCurve:QorWsmUICurve] customer=QorShapeDesignCurve
          Starter Helix -> QorShapeDesignHelix [QorGuiHelix:QorWsmUIHelix] customer=QorShapeDesignHelix
          Starter Corner -> QorShapeDesignCorner [QorGuiCorner:QorWsmUICorner] customer=QorShapeDesignCorner
          Starter Connect -> QorShapeDesignConnect [QorGuiConnect:QorWsmUIConnect] customer=QorShapeDesignConnect
          Starter Parallel -> QorShapeDesignParallel [QorGuiCurvePar:QorWsmUICurvePar] customer=QorShapeDesignParallel
          Starter Boundary -> QorShapeDesignBoundary [QorGuiBoundary:QorGuiBoundary] customer=QorShapeDesignBoundary
        Container ShapeDesignSurfac customer=ShapeDesignSurfac
          Starter Extrude -> QorShapeDesignExtrude [QorGuiExtrude:QorWsmUIExtrude] customer=QorShapeDesignExtrude
          Starter Revol -> QorShapeDesignRevol [QorGuiRevol:QorWsmUIRevol] customer=QorShapeDesignRevol
          Starter Offset -> QorShapeDesignOffset [QorGuiOffset:QorWsmUIOffset] customer=QorShapeDesignOffset
          Starter Sweep -> QorShapeDesignSweep [QorGuiSweep:QorWsmUISweep] customer=QorShapeDesignSweep
          Starter Fill -> QorShapeDesignFill [QorGuiFill:QorWsmUIFill] customer=QorShapeDesignFill
          Starter Loft -> QorShapeDesignLoft [QorGuiLoft:QorWsmUILoft] customer=QorShapeDesignLoft
          Starter Extract -> QorShapeDesignExtractSolide [QorGuiExtractSolide:QorGuiExtractSolide] customer=QorShapeDesignExtractSolide
        Container ShapeDesignModif customer=ShapeDesignModif
          Starter Assemble -> QorShapeDesignAssemble [QorGuiAssemble:QorWsmUIAssemble] customer=QorShapeDesignAssemble
          Starter Split -> QorShapeDesignSplit [QorGuiSplit:QorWsmUISplit] customer=QorShapeDesignSplit
          Starter Trim -> QorShapeDesignTrim [QorGuiTrim:QorWsmUITrim] customer=QorShapeDesignTrim
          Separator QorCmdSeparator43084Separator title=" "
          Starter Fillet -> QorShapeDesignFillet [QorGuiFillet:QorWsmUIFillet] customer=QorShapeDesignFillet
          Starter FilletE -> QorShapeDesignFilletEdge [QorPartDesignUI:QorPrtCreateFilletCommand] customer=QorShapeDesignFilletEdge
          Starter FilletV -> QorShapeDesignFilletVar [QorPartDesignUI:QorPrtCreateVarFilletCommand] customer=QorShapeDesignFilletVar
          Starter FilletFace -> QorShapeDesignFilletFace [QorPartDesignUI:QorPrtCreateFaceFilletCommand] customer=QorShapeDesignFilletFace
          Starter FilletTritangent -> QorShapeDesignTriFillet [QorPartDesignUI:QorPrtCreateTriFilletCommand] customer=QorShapeDesignTriFillet
          Separator QorCmdSeparator43087Separator title=" "
          Starter Translate -> QorShapeDesignTranslate [QorGuiTranslate:QorWsmUITranslate] customer=QorShapeDesignTranslate
          Starter Rotate -> QorShapeDesignRotate [QorGuiRotate:QorWsmUIRotate] customer=QorShapeDesignRotate
          Starter Symmetry -> QorShapeDesignSymmetry [QorGuiSymmetry:QorWsmUISymmetry] customer=QorShapeDesignSymmetry
          Starter Scaling -> QorShapeDesignScaling [QorGuiScaling:QorWsmUIScaling] customer=QorShapeDesignScaling
          Starter Affinity -> QorShapeDesignAffinity [QorGuiAffinity:QorWsmUIAffinity] customer=QorShapeDesignAffinity
          Separator QorCmdSeparator430813Separator title=" "
          Starter Extrapol -> QorShapeDesignExtrapol [QorGuiExtrapol:QorWsmUIExtrapol] customer=QorShapeDesignExtrapol
          Starter Inverse -> QorShapeDesignInverse [QorGuiInverse:QorGuiInverse] customer=QorShapeDesignInverse
          Starter Near -> QorShapeDesignNear [QorGuiNearest:QorWsmUINear] customer=QorShapeDesignNear
        Separator QorCmdSeparator43085Separator title=" "
        Container ShapeDesignConstraint customer=ShapeDesignConstraint
          Starter CreateConstraint -> CreateConstraint
          Starter ConstraintWithPanel -> ConstraintWithPanel
        Container ShapeDesignAnalyse customer=ShapeDesignAnalyse
          Starter ConnectChecker -> QorShapeDesignConnectChecker [QorSacUIConnectChk:QorStCmdConnectChecker]
          Separator QorCmdSeparator430952Separator title=" "
          Starter DraftAnalysisHead -> QorShapeDesignDraftAnalysis [QorSacUIGaussian:QorStCmdAnaDraftGauss]
          Starter GaussCurvatureHead -> QorShapeDesignGaussCurvature [QorSacUIGaussian:QorStCmdAnaDraftGauss]
        Separator QorCmdSeparator43010Separator title=" "
        Container ShapeDesignAdvance customer=ShapeDesignAdvance
          Starter ShapeDesignMultiplePoint -> QorShapeDesignMultiplePoint [QorGuiMultiple:QorWsmUIMultiplePoint] customer=QorShapeDesignMultiplePoint
          Starter ShapeDesignMultiple -> QorShapeDesignMultiple [QorGuiMultiple:QorWsmUIMultiple] customer=QorShapeDesignMultiple
          Separator QorCmdSeparator43014Separator title=" "
          Starter DuplicateBody -> QorShapeDesignDuplicateBody [QorUdfCommands:QorUdfFeatureInstanciateSelect] customer=QorShapeDesignDuplicateBody
          Separator QorCmdSeparator43016Separator title=" "
          Starter CreatePowerCopy -> QorShapeDesignTemplate1 [QorUdfCommands:QorUdfDefineMainCmd] customer=QorShapeDesignTemplate1
          Starter InstPowerCopy -> QorShapeDesignTemplate2 [QorUdfCommands:QorUdfFeatureInstanciateFile] customer=QorShapeDesignTemplate2
          Starter UdfSave -> QorShapeDesignUdf3 [QorUdfCommands:QorUdfFeatureSave] customer=CUSTOMIZE
      Container TOOLS anchor=TOOLS
        Starter ParentChildren -> ParentChildren customer=PrtParentChildren anchor=CUSTOMIZE
        Access QorCmdAccess4402Access anchor=CUSTOMIZE
        Starter ShapeDesignEditor -> QorShapeDesignAddGraph anchor=CUSTOMIZE
        Starter ShapeDesignOnSupport -> QorShapeDesignShowGrid anchor=CUSTOMIZE
        Starter ShapeDesignSnapGrid -> QorShapeDesignSnapGrid anchor=CUSTOMIZE
        Starter UdfCata -> QorShapeDesignUdf4 [QorCuiBrowser:QorCuiSelectionCmd] anchor=CUSTOMIZE
        Separator QorCmdSeparator4407Separator anchor=CUSTOMIZE title=" "
      Container WINDOW anchor=HELP
)";
// The old layout: the new one with the changes of versions below 4.
std::string Layout3()
{
  // The edits follow the dump from top to bottom, toolbars first and then the menus; a change to
  // kLayout4 in one of these places needs the same change here. The two constraint starters are
  // left alone, as just the containers around them differ. ShowGrid gains a library and a class
  // because its header is a command in version 3, and the Advance menu goes without a replacement
  // because the older layout has templates just when a variable is set.
  return Edited(kLayout4,
      {{"    Container ContainerPoint\n"
        "      Starter Point -> QorShapeDesignPoint [QorGuiPoint:QorWsmUIPoint]\n"
        "      Starter MultiplePoint -> QorShapeDesignMultiplePoint [QorGuiMultiple:QorWsmUIMultiplePoint]\n",
        "    Starter Point -> QorShapeDesignPoint [QorGuiPoint:QorWsmUIPoint]\n"},
       {"    Container Curve\n"
        "      Starter Curve -> QorShapeDesignCurve [QorGuiCurve:QorWsmUICurve]\n"
        "      Starter Helix -> QorShapeDesignHelix [QorGuiHelix:QorWsmUIHelix]\n",
        "    Starter Curve -> QorShapeDesignCurve [QorGuiCurve:QorWsmUICurve]\n"},
       {"    Container Grid\n"
        "      Starter OnSupport -> QorShapeDesignShowGrid\n"
        "      Starter SnapGrid -> QorShapeDesignSnapGrid\n",
        "    Starter OnSupport -> QorShapeDesignShowGrid [QorGuiOnSupport:QorWsmUIOnSupport]\n"},
       {"    Starter UdfCata -> QorShapeDesignUdf4 [QorCuiBrowser:QorCuiSelectionCmd]\n"
        "  Container ShapeDesignToolBarConstraint view(1,1)\n",
        "  Container ShapeDesignToolBarConstraintAnalyse view(1,1)\n"},
       {"  Container ShapeDesignToolBarAnalyse view(1,1)\n",
        "    Separator QorCmdSeparatorConstraint3Separator title=\" \"\n"},
       {"      Starter ConnectChecker -> QorShapeDesignConnectChecker [QorSacUIConnectChk:QorStCmdConnectChecker]\n"
        "      Separator QorCmdSeparatorAnalyse2Separator title=\" \"\n"
        "      Starter DraftAnalysisHead -> QorShapeDesignDraftAnalysis [QorSacUIGaussian:QorStCmdAnaDraftGauss]\n"
        "      Starter GaussCurvatureHead -> QorShapeDesignGaussCurvature [QorSacUIGaussian:QorStCmdAnaDraftGauss]\n",
        "      Starter ConnectChecker -> ConnectCheckerHead\n"
        "      Separator QorCmdSeparatorAnalyse6Separator title=\" \"\n"
        "      Starter DraftAnalysisHead -> DraftAnalysisHead\n"
        "      Starter GaussCurvatureHead -> GaussCurvatureHead\n"},
       {"          Starter MultiplePoint -> QorShapeDesignMultiplePoint [QorGuiMultiple:QorWsmUIMultiplePoint] "
        "customer=QorShapeDesignMultiplePoint\n",
        ""},
       {"          Starter Helix -> QorShapeDesignHelix [QorGuiHelix:QorWsmUIHelix] customer=QorShapeDesignHelix\n", ""},
       {"        Separator QorCmdSeparator43085Separator title=\" \"\n"
        "        Container ShapeDesignConstraint customer=ShapeDesignConstraint\n",
        "        Container ShapeDesignConstraintAnalyse customer=ShapeDesignConstraintAnalyse\n"},
       {"        Container ShapeDesignAnalyse customer=ShapeDesignAnalyse\n"
        "          Starter ConnectChecker -> QorShapeDesignConnectChecker [QorSacUIConnectChk:QorStCmdConnectChecker]\n"
        "          Separator QorCmdSeparator430952Separator title=\" \"\n",
        "          Separator QorCmdSeparator43093Separator title=\" \"\n"
        "          Starter ConnectChecker -> ConnectCheckerHead\n"
        "          Separator QorCmdSeparator43095Separator title=\" \"\n"},
       {"          Starter DraftAnalysisHead -> QorShapeDesignDraftAnalysis [QorSacUIGaussian:QorStCmdAnaDraftGauss]\n"
        "          Starter GaussCurvatureHead -> QorShapeDesignGaussCurvature [QorSacUIGaussian:QorStCmdAnaDraftGauss]\n",
        "          Starter DraftAnalysisHead -> DraftAnalysisHead\n"
        "          Starter GaussCurvatureHead -> GaussCurvatureHead\n"},
       {"        Separator QorCmdSeparator43010Separator title=\" \"\n", ""},
       {"        Container ShapeDesignAdvance customer=ShapeDesignAdvance\n", ""},
       {"          Starter ShapeDesignMultiplePoint -> QorShapeDesignMultiplePoint [QorGuiMultiple:QorWsmUIMultiplePoint] "
        "customer=QorShapeDesignMultiplePoint\n"
        "          Starter ShapeDesignMultiple -> QorShapeDesignMultiple [QorGuiMultiple:QorWsmUIMultiple] "
        "customer=QorShapeDesignMultiple\n"
        "          Separator QorCmdSeparator43014Separator title=\" \"\n"
        "          Starter DuplicateBody -> QorShapeDesignDuplicateBody [QorUdfCommands:QorUdfFeatureInstanciateSelect] "
        "customer=QorShapeDesignDuplicateBody\n"
        "          Separator QorCmdSeparator43016Separator title=\" \"\n"
        "          Starter CreatePowerCopy -> QorShapeDesignTemplate1 [QorUdfCommands:QorUdfDefineMainCmd] "
        "customer=QorShapeDesignTemplate1\n"
        "          Starter InstPowerCopy -> QorShapeDesignTemplate2 [QorUdfCommands:QorUdfFeatureInstanciateFile] "
        "customer=QorShapeDesignTemplate2\n"
        "          Starter UdfSave -> QorShapeDesignUdf3 [QorUdfCommands:QorUdfFeatureSave] customer=CUSTOMIZE\n",
        ""},
       {"        Starter ShapeDesignOnSupport -> QorShapeDesignShowGrid anchor=CUSTOMIZE\n"
        "        Starter ShapeDesignSnapGrid -> QorShapeDesignSnapGrid anchor=CUSTOMIZE\n"
        "        Starter UdfCata -> QorShapeDesignUdf4 [QorCuiBrowser:QorCuiSelectionCmd] anchor=CUSTOMIZE\n"
        "        Separator QorCmdSeparator4407Separator anchor=CUSTOMIZE title=\" \"\n",
        "        Starter ShapeDesignOnSupport -> QorShapeDesignShowGrid [QorGuiOnSupport:QorWsmUIOnSupport] "
        "anchor=CUSTOMIZE\n"
        "        Separator QorCmdSeparator4406Separator anchor=CUSTOMIZE title=\" \"\n"}});
}

// What is compared about a header, copied out so that it outlives the header when another
// version's CreateCommands puts a new one under the same name.
struct HeaderFacts {
  std::string header, library, commandClass;
  // Kept as a bare pointer and compared by identity. Depending on the header it leads to a state
  // object, a template object or a string, or carries a number, so it must not be followed without
  // knowing which.
  void* argument;
};
// Reads the headers as they are registered now, so it has to be called before CreateCommands runs
// for another version. A name made twice gives one entry.
std::map<std::string, HeaderFacts> Facts(const std::vector<std::string>& iNames)
{
  std::map<std::string, HeaderFacts> facts;
  for (const std::string& n : iNames) {
    // The names come from the header log, so a registered header is expected; the result is used
    // without a check.
    QorCommandHeader* h = QorApplicationFrame::GetFrame()->GetHeader(n.c_str());
    facts[n] = {h->IsA(), h->GetLibrary().ToStdString(), h->GetCommandClass().ToStdString(), h->GetArgument()};
  }
  return facts;
}
}  // namespace

// Also checks what a configuration tells the frame apart from its layout: the add-in interface and
// the custom interface lists.
TEST_F(ShapeWorkbenchTest, TheFactoryServesTheWorkbenchNameOnly)
{
  QorIGenericFactory_var factory = Factory();
  ASSERT_TRUE(factory);
  // Besides the right name, the cases try the empty name, a difference in case and two names of
  // other workbenches, all of which must give 0.
  struct {
    const char* name;
    unsigned char supported;
  } cases[] = {{"ShapeWorkbench", 1}, {"", 0}, {"shapeworkbench", 0}, {"SheWorkshop", 0}, {"HixConfiguration", 0}};
  for (auto& c : cases) EXPECT_EQ(factory->Support(c.name), c.supported) << c.name;
  QorIPrtWksConfiguration_var a = Configuration(), b = Configuration();
  ASSERT_TRUE(a && b);
  // Compares the implementation objects, since two handles could differ and still lead to the same
  // object.
  EXPECT_NE(a->GetImpl(), b->GetImpl());
  EXPECT_STREQ(a->GetAddinInterface(), "QorIShapeDesignWorkshopAddin");
  // The toolbar interface has no operations, and its registration is the one thing to check. The
  // factory above has already brought the library in.
  EXPECT_TRUE(QorFindInterfaceId("QorIShapeDesignWorkshopToolbar"));
  QorListOfIID l1, l2;
  a->GetCustomInterfaces(&l1, &l2);
  // Both lists start empty and must stay so.
  EXPECT_EQ(l1.Size() + l2.Size(), 0);
  // Create refuses an unsupported name by itself; callers need not have asked Support first.
  EXPECT_EQ(factory->Create("SheWorkshop"), nullptr);
}

TEST_F(ShapeWorkbenchTest, TheVersionSettingDefaultsToFour)
{
  QorSettingRepository* r = QorSettingRepository::GetRepository("ShapeDesign");
  QorWsmUISettings* settings = QorWsmUISettings::GetWsmUISettings();
  // The settings object is shared, so two calls give the same pointer.
  ASSERT_EQ(settings, QorWsmUISettings::GetWsmUISettings());
  // Without a stored value the answer is 4, the newer workbench.
  r->RemoveSetting("Version");
  EXPECT_EQ(settings->GetShapeDesignVersion(), 4);
  // Stored numbers come back unchanged, even 0, which shows that a stored 0 differs from a missing
  // setting. SetVersion cannot be used for this, as it removes the setting for 0.
  for (int v : {3, 5, 0}) {
    ASSERT_EQ(r->WriteSetting("Version", &v), S_OK);
    EXPECT_EQ(settings->GetShapeDesignVersion(), v);  // read afresh at each call
  }
  QorString text("three");
  // A value of the wrong type counts like a missing one and gives 4.
  ASSERT_EQ(r->WriteSetting("Version", &text), S_OK);
  EXPECT_EQ(settings->GetShapeDesignVersion(), 4);
}

// Follows one configuration through versions 4, 3 and 4 again and compares the names made, what
// the headers carry, and the argument objects they share.
TEST_F(ShapeWorkbenchTest, HeadersFollowTheVersion)
{
  // Either variable would lengthen the lists below; their effect is checked in separate processes
  // by the environment test.
  if (QorGetEnv("TARVOSEN") || QorGetEnv("USERFEATURE_DEMO")) GTEST_SKIP() << "the environment adds headers";
  QorIPrtWksConfiguration_var config = Configuration();
  ASSERT_TRUE(config);
  // The order of creation: version 4, then version 3.
  SetVersion(4);
  std::vector<std::string> made4 = CreateCommands(config);
  // The full list in order of creation, 77 entries. ShowGrid and SnapGrid stand in it twice, once
  // before DatumMode and once after the datum headers, so the comparison fixes the repeats as well
  // as the order.
  std::vector<std::string> expected4 = {
      "QorShapeDesignCreateBody", "QorShapeDesignChangeBody", "QorShapeDesignRemoveBody", "QorShapeDesignPoint",
      "QorShapeDesignLine", "QorShapeDesignPlane", "QorShapeDesignCurve", "QorShapeDesignCircle",
      "QorShapeDesignBoundary", "QorShapeDesignConnect", "QorShapeDesignCorner", "QorShapeDesignIntersect",
      "QorShapeDesignParallel", "QorShapeDesignProject", "QorShapeDesignHelix", "QorShapeDesignExtrude",
      "QorShapeDesignRevol", "QorShapeDesignOffset", "QorShapeDesignFill", "QorShapeDesignLoft",
      "QorShapeDesignSweep", "QorShapeDesignExtractSolide", "QorShapeDesignAssemble", "QorShapeDesignSplit",
      "QorShapeDesignTrim", "QorShapeDesignExtrapol", "QorShapeDesignDuplicateBody", "QorShapeDesignTemplate1",
      "QorShapeDesignTemplate2", "QorShapeDesignUdf3", "QorShapeDesignUdf4", "QorShapeDesignInverse",
      "QorShapeDesignNear", "QorShapeDesignFillet", "QorShapeDesignAffinity", "QorShapeDesignRotate",
      "QorShapeDesignSymmetry", "QorShapeDesignScaling", "QorShapeDesignTranslate", "QorShapeDesignFilletEdge",
      "QorShapeDesignFilletVar", "QorShapeDesignFilletFace", "QorShapeDesignTriFillet", "QorShapeDesignAddGraph",
      "QorShapeDesignVisuGroupCreate", "QorShapeDesignVisuGroupEdit", "QorShapeDesignVisuGroupExpand",
      "QorShapeDesignVisuGroupCollapse", "QorShapeDesignShow", "QorShapeDesignHide", "QorShapeDesignShowGrid",
      "QorShapeDesignSnapGrid", "QorShapeDesignDatumMode", "QorShapeDesignMultiple", "QorShapeDesignMultiplePoint",
      "QorWsdPointDatum", "QorWsdLineDatum", "QorWsdPlaneDatum", "QorWsdCircleDatum", "QorWsdBoundaryDatum",
      "QorWsdParallelDatum", "QorWsdIntersectDatum", "QorWsdCornerDatum", "QorWsdProjectDatum",
      "QorWsdAssembleDatum", "QorWsdSplitDatum", "QorWsdTrimDatum", "QorWsdAffinityDatum", "QorWsdRotateDatum",
      "QorWsdSymmetryDatum", "QorWsdScalingDatum", "QorWsdTranslateDatum", "QorShapeDesignShowGrid",
      "QorShapeDesignSnapGrid", "QorShapeDesignConnectChecker", "QorShapeDesignGaussCurvature",
      "QorShapeDesignDraftAnalysis"};
  EXPECT_EQ(made4, expected4);
  // Taken now, because version 3 registers a different header under QorShapeDesignShowGrid.
  std::map<std::string, HeaderFacts> facts4 = Facts(made4);
  // Version 3: no helix, template, user-feature, multiple or analysis header; ShowGrid once per grid step.
  SetVersion(3);
  std::vector<std::string> made3 = CreateCommands(config);
  // Version 3 keeps the order of version 4, so its list is got by leaving names out.
  std::vector<std::string> expected3;
  for (const std::string& n : expected4) {
    static const std::set<std::string> newOnly = {
        "QorShapeDesignHelix",        "QorShapeDesignDuplicateBody",  "QorShapeDesignTemplate1",
        "QorShapeDesignTemplate2",    "QorShapeDesignUdf3",           "QorShapeDesignUdf4",
        "QorShapeDesignSnapGrid",     "QorShapeDesignMultiple",       "QorShapeDesignMultiplePoint",
        "QorShapeDesignConnectChecker", "QorShapeDesignGaussCurvature", "QorShapeDesignDraftAnalysis"};
    // Twelve names are left out, but SnapGrid occurs twice in the list, so 13 entries go and 77
    // become 64. ShowGrid is kept both times.
    if (!newOnly.count(n)) expected3.push_back(n);
  }
  EXPECT_EQ(made3, expected3);
  EXPECT_EQ(made3.size(), 64u);
  // A second snapshot, for comparing the two kinds of ShowGrid further down.
  std::map<std::string, HeaderFacts> facts3 = Facts(made3);

  // Header classes, libraries, command classes and arguments.
  auto* state = static_cast<QorWsmUIStateCmdInfo*>(facts4["QorShapeDesignPoint"].argument);
  // The datum headers have an argument object of their own. It is of the same class as the one of
  // the ordinary commands but has datum mode 1 instead of 0.
  auto* datum = static_cast<QorWsmUIStateCmdInfo*>(facts4["QorWsdPointDatum"].argument);
  // The rows below compare against these two pointers, so a null here would let a missing argument
  // pass as correct.
  ASSERT_TRUE(state && datum);
  EXPECT_EQ(state->GetDatumMode(), 0);
  EXPECT_EQ(datum->GetDatumMode(), 1);
  auto* templ = static_cast<QorUdfCmdHeaderInfo*>(facts4["QorShapeDesignTemplate1"].argument);
  ASSERT_TRUE(templ);
  EXPECT_EQ(templ->GetHeaderType(), 0);
  // Follows the argument as a QorString, so it may be used just for headers that carry one: the
  // edge fillet, the two curvature and draft analyses, and Udf4.
  auto text = [&](const char* n) { return *static_cast<QorString*>(facts4[n].argument); };
  // One or two headers of each kind. Boundary and Near must carry the very same state object as
  // Point, and the edge fillet the same string as the variable one. The connect checker's argument
  // is the number 16 stored in the pointer, not an address.
  struct {
    const char* name;
    HeaderFacts facts;
  } rows[] = {
      {"QorShapeDesignCreateBody", {"QorShapeDesignCommandHeader", "QorGuiBodyManage", "QorGuiWsmToolInsert", nullptr}},
      {"QorShapeDesignBoundary", {"QorShapeDesignCommandHeader", "QorGuiBoundary", "QorGuiBoundary", state}},
      {"QorShapeDesignNear", {"QorShapeDesignCommandHeader", "QorGuiNearest", "QorWsmUINear", state}},
      {"QorShapeDesignFilletEdge",
       {"QorShapeDesignCommandHeader", "QorPartDesignUI", "QorPrtCreateFilletCommand", facts4["QorShapeDesignFilletVar"].argument}},
      {"QorShapeDesignAddGraph", {"QorShapeDesignCheckHeader", "", "", nullptr}},
      {"QorShapeDesignShowGrid", {"QorShapeDesignCheckHeader", "", "", nullptr}},
      {"QorShapeDesignSnapGrid", {"QorShapeDesignCheckHeader", "", "", nullptr}},
      {"QorShapeDesignDatumMode", {"QorGuiCheckHeader", "", "", nullptr}},
      {"QorShapeDesignMultiplePoint", {"QorShapeDesignCommandHeader", "QorGuiMultiple", "QorWsmUIMultiplePoint", nullptr}},
      {"QorWsdTranslateDatum", {"QorShapeDesignCommandHeader", "QorGuiTranslate", "QorWsmUITranslate", datum}},
      {"QorShapeDesignUdf3", {"QorShapeDesignCommandHeader", "QorUdfCommands", "QorUdfFeatureSave", nullptr}},
      {"QorShapeDesignConnectChecker",
       {"QorShapeDesignCommandHeader", "QorSacUIConnectChk", "QorStCmdConnectChecker", reinterpret_cast<void*>(16)}},
  };
  // The name is added to each message, since the row number would not show which header failed.
  for (auto& r : rows) {
    const HeaderFacts& f = facts4[r.name];
    EXPECT_EQ(f.header, r.facts.header) << r.name;
    EXPECT_EQ(f.library, r.facts.library) << r.name;
    EXPECT_EQ(f.commandClass, r.facts.commandClass) << r.name;
    EXPECT_EQ(f.argument, r.facts.argument) << r.name;
  }
  // The rows compared this argument by address; here the text behind it is checked.
  EXPECT_EQ(text("QorShapeDesignFilletEdge"), "SHAPE");
  EXPECT_EQ(text("QorShapeDesignGaussCurvature"), "Gaussian");
  EXPECT_EQ(text("QorShapeDesignDraftAnalysis"), "Draft");
  EXPECT_EQ(text("QorShapeDesignUdf4"), "QorUdfCommands!QorUdfFeatureInstanciateCatalog");
  // Version 3's ShowGrid starts the on-support command and does not repeat.
  QorCommandHeader* grid = QorApplicationFrame::GetFrame()->GetHeader("QorShapeDesignShowGrid");
  // In version 4 the same name belongs to a QorShapeDesignCheckHeader without library or class, as
  // the rows above show.
  EXPECT_EQ(facts3["QorShapeDesignShowGrid"].header, "QorShapeDesignCommandHeader");
  // The header was fetched while version 3's set was the last one made, so these values are those
  // of the old command.
  EXPECT_EQ(grid->GetLibrary(), "QorGuiOnSupport");
  EXPECT_EQ(grid->GetCommandClass(), "QorWsmUIOnSupport");
  EXPECT_EQ(grid->GetRepeatability(), 0);
  EXPECT_EQ(grid->GetStateFlags(), 1);
  EXPECT_EQ(grid->GetFW(), "ShapeWorkbench");

  // A second call hands out the very same argument objects.
  SetVersion(4);
  // Makes the headers of version 4 a second time and reads them again.
  std::map<std::string, HeaderFacts> again = Facts(CreateCommands(config));
  // Equal addresses show that the argument objects are made once and shared by later headers, so
  // code that changes such an object affects the headers of both calls.
  for (auto& f : facts4) EXPECT_EQ(again[f.first].argument, f.second.argument) << f.first;

  // Resources come from the workbench's file first; a clone keeps the five values.
  QorCommandHeader* point = QorApplicationFrame::GetFrame()->GetHeader("QorShapeDesignPoint");
  // A plain platform header with the same library and class as the point header. It shows which
  // resource files the platform would give, without writing their names into the test.
  QorCommandHeader base("ShapeResourceProbe", "QorGuiPoint", "QorWsmUIPoint", nullptr, 1);
  // The workbench's file takes index 0 and also answers for -1. The platform's files move up by
  // one, so index 1 gives the base's file 0 and index 3 its file 2.
  struct {
    int index;
    QorString file;
  } files[] = {{0, "QorShapeDesignCommandHeader"}, {-1, "QorShapeDesignCommandHeader"},
               {1, base.GetResourceFile(0)}, {3, base.GetResourceFile(2)}};
  for (auto& f : files) EXPECT_EQ(point->GetResourceFile(f.index), f.file) << f.index;
  QorCommandHeader* clone = point->Clone();
  // The clone must keep its derived class; a clone of the base class would lose the workbench's
  // resource file.
  EXPECT_STREQ(clone->IsA(), "QorShapeDesignCommandHeader");
  EXPECT_EQ(clone->GetName(), point->GetName());
  EXPECT_EQ(clone->GetLibrary(), point->GetLibrary());
  EXPECT_EQ(clone->GetCommandClass(), point->GetCommandClass());
  // The argument is shared with the clone, not duplicated.
  EXPECT_EQ(clone->GetArgument(), point->GetArgument());
  EXPECT_EQ(clone->GetStateFlags(), point->GetStateFlags());
  EXPECT_EQ(QorApplicationFrame::GetFrame()->GetHeader("QorShapeDesignPoint"), point);  // the clone is not registered
  // The caller owns the clone, and since the frame does not know it, nobody else would release it.
  clone->Release();
}

// Compares both layouts as text and then lets the session enter the workbench and start headers of
// several kinds.
TEST_F(ShapeWorkbenchTest, TheLayoutFollowsTheVersion)
{
  // OPENFEATURE_ZEB3 matters here too, unlike in the header test, because it adds an item to the
  // layout but no header.
  if (QorGetEnv("TARVOSEN") || QorGetEnv("USERFEATURE_DEMO") || QorGetEnv("OPENFEATURE_ZEB3"))
    GTEST_SKIP() << "the environment adds items";
  QorIPrtWksConfiguration_var config = Configuration();
  ASSERT_TRUE(config);
  // The older layout is derived from the newer one by Layout3, so an item common to both is
  // written down once.
  struct {
    int version;
    std::string layout;
  } cases[] = {{4, kLayout4}, {3, Layout3()}};
  for (auto& c : cases) {
    SetVersion(c.version);
    // Has to come before the dump and under the same version, because the text in brackets behind
    // a starter is the library and class of the header registered at that moment. ShowGrid has no
    // brackets in version 4 and [QorGuiOnSupport:QorWsmUIOnSupport] in version 3.
    config->CreateCommands();
    EXPECT_EQ(Dump(config), c.layout) << c.version;
  }
  // The frame enters it on a part.
  SetVersion(4);
  // Here the frame makes the headers and the layout by itself; the dump must equal the one from
  // the direct calls above.
  ASSERT_EQ(session->EnterWorkbench("ShapeWorkbench"), "");
  EXPECT_EQ(session->WorkbenchDump(), kLayout4);
  // The frame has taken the add-in interface name from the configuration.
  EXPECT_EQ(QorApplicationFrame::GetFrame()->GetAddinInterface(), "QorIShapeDesignWorkshopAddin");
  // A platform header starts; an outside command is refused, naming its class.
  EXPECT_EQ(session->StartHeader("UpdateHeader"), "");
  // A missing command library is reported in the returned text and does not stop the session.
  EXPECT_EQ(session->StartHeader("QorShapeDesignPoint"),
            "header QorShapeDesignPoint started nothing: the library QorGuiPoint of the command class QorWsmUIPoint "
            "is not there");
  // The part-design fillet command tells it is not available.
  EXPECT_EQ(session->StartHeader("QorShapeDesignFilletEdge"), "");
  // Needed before back() below, which must not be called on an empty list.
  ASSERT_FALSE(session->Messages().empty());
  // The fillet command starts without an error, so the refusal is found in the message it shows,
  // recognised by the class name in it.
  EXPECT_NE(session->Messages().back().text.find("QorPrtCreateFilletCommand"), std::string::npos);
  // A toggle toggles.
  EXPECT_EQ(session->StartHeader("QorShapeDesignShowGrid"), "");
  // The toggle starts unchecked in a newly entered workbench, so one start leaves it at 1.
  EXPECT_EQ(QorApplicationFrame::GetFrame()->GetHeader("QorShapeDesignShowGrid")->GetCheck(), 1);
}

// The environment variables count by their presence, looked up once per library: each case runs the
// workbench in a process of its own.
TEST(ShapeWorkbenchEnvironment, VariablesCountByPresenceOnce)
{
  // Receives the path of this test program, which is started again as the probe.
  char self[4096];
  // readlink writes no terminating zero, so one byte is kept free and the zero is set at the
  // returned length. A failure gives -1 and ends the test at the next line.
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  // The summary of a process without any of the three variables. The other cases are edits of this
  // text, so a change of the layout is entered here once, and the edits need care just where their
  // search texts change.
  const std::string none =
      "v4 headers=77 names=75\n"
      "v4 unbound:\n"
      "v4 toolbars=ShapeDesignToolBarSelect,ShapeDesignToolBarWireFrame,ShapeDesignToolBarSurf,ShapeDesignToolBarModif,"
      "ShapeDesignToolBarTools,ShapeDesignToolBarConstraint,ShapeDesignToolBarAnalyse\n"
      "v4 select=Select,QorCmdSeparatorSelect2Separator,Sketch\n"
      "v4 modif=Assemble,TrimSplit,FilletAll,Transfor,Extrapol\n"
      "v4 insert=ShapeDesignBody,QorCmdSeparator4303Separator,Sketch,QorCmdSeparator4305Separator,"
      "ShapeDesignWireFrame,ShapeDesignSurfac,ShapeDesignModif,QorCmdSeparator43085Separator,ShapeDesignConstraint,"
      "ShapeDesignAnalyse,QorCmdSeparator43010Separator,ShapeDesignAdvance\n"
      "v4 modif-menu=Assemble,Split,Trim,QorCmdSeparator43084Separator,Fillet,FilletE,FilletV,FilletFace,"
      "FilletTritangent,QorCmdSeparator43087Separator,Translate,Rotate,Symmetry,Scaling,Affinity,"
      "QorCmdSeparator430813Separator,Extrapol,Inverse,Near\n"
      "v3 headers=64 names=63\n"
      "v3 unbound:\n"
      "v3 toolbars=ShapeDesignToolBarSelect,ShapeDesignToolBarWireFrame,ShapeDesignToolBarSurf,ShapeDesignToolBarModif,"
      "ShapeDesignToolBarTools,ShapeDesignToolBarConstraintAnalyse\n"
      "v3 select=Select,QorCmdSeparatorSelect2Separator,Sketch\n"
      "v3 modif=Assemble,TrimSplit,FilletAll,Transfor,Extrapol\n"
      "v3 insert=ShapeDesignBody,QorCmdSeparator4303Separator,Sketch,QorCmdSeparator4305Separator,"
      "ShapeDesignWireFrame,ShapeDesignSurfac,ShapeDesignModif,ShapeDesignConstraintAnalyse\n"
      "v3 modif-menu=Assemble,Split,Trim,QorCmdSeparator43084Separator,Fillet,FilletE,FilletV,FilletFace,"
      "FilletTritangent,QorCmdSeparator43087Separator,Translate,Rotate,Symmetry,Scaling,Affinity,"
      "QorCmdSeparator430813Separator,Extrapol,Inverse,Near\n"
      "set late: headers=77\n";
  // Anchors: the end of each version's modification menu, the old layout's INSERT end.
  const std::string end4 = "Near\n", end3 = "Near\n";
  const std::string oldInsertEnd = "ShapeDesignConstraintAnalyse\n";
  // Written for version 3 when either variable is set. In version 4 the same headers are in the
  // Advance menu and there is no template menu.
  const std::string templates =
      "v3 ShapeDesignTemplate=CreateTemplate,InstTemplate,QorCmdSeparator43103Separator,DuplicateBody\n";
  // Used for both versions, since the Tarvosen box comes last on the modification toolbar in each.
  const std::string tarvosenBar = "Transfor,Extrapol,Tarvosen\n";
  // TARVOSEN adds 2 headers in version 4 and 5 in version 3, where the three template headers come
  // with it. USERFEATURE_DEMO adds 2 and 7, the same three included. Together they give 4 and 9,
  // because 5 + 7 counts those three twice: 64 + 9 = 73. OPENFEATURE_ZEB3 changes one line per
  // version and no count. The values are empty, 0 and yes, to show that presence alone decides.
  struct {
    const char* variables;
    std::string summary;
  } cases[] = {
      {"", none},
      {"TARVOSEN=",
       Edited(none, {{"v4 headers=77 names=75", "v4 headers=79 names=77"},
                   {"Transfor,Extrapol\n", tarvosenBar},
                   {end4, "Near,Develop,Extremum\n"},
                   {"v3 headers=64 names=63", "v3 headers=69 names=68"},
                   {"Transfor,Extrapol\n", tarvosenBar},
                   {oldInsertEnd, "ShapeDesignConstraintAnalyse,QorCmdSeparator4309Separator,ShapeDesignTemplate\n"},
                   {end3, "Near,Develop,Extremum\n" + templates},
                   {"late: headers=77", "late: headers=79"}})},
      {"USERFEATURE_DEMO=0",
       Edited(none, {{"v4 headers=77 names=75", "v4 headers=79 names=77"},
                   {"ShapeDesignAdvance\n", "ShapeDesignAdvance,ShapeDesignUdf\n"},
                   {end4, "Near\nv4 ShapeDesignUdf=CreateUdf,InstUdf\n"},
                   {"v3 headers=64 names=63", "v3 headers=71 names=70"},
                   {oldInsertEnd,
                    "ShapeDesignConstraintAnalyse,QorCmdSeparator4309Separator,ShapeDesignTemplate,ShapeDesignUdf\n"},
                   {end3, "Near\n" + templates + "v3 ShapeDesignUdf=CreateUdf,InstUdf,UdfSave,UdfCata\n"},
                   {"late: headers=77", "late: headers=79"}})},
      {"TARVOSEN=yes USERFEATURE_DEMO=",
       Edited(none, {{"v4 headers=77 names=75", "v4 headers=81 names=79"},
                   {"Transfor,Extrapol\n", tarvosenBar},
                   {"ShapeDesignAdvance\n", "ShapeDesignAdvance,ShapeDesignUdf\n"},
                   {end4, "Near,Develop,Extremum\nv4 ShapeDesignUdf=CreateUdf,InstUdf\n"},
                   {"v3 headers=64 names=63", "v3 headers=73 names=72"},
                   {"Transfor,Extrapol\n", tarvosenBar},
                   {oldInsertEnd,
                    "ShapeDesignConstraintAnalyse,QorCmdSeparator4309Separator,ShapeDesignTemplate,ShapeDesignUdf\n"},
                   {end3, "Near,Develop,Extremum\n" + templates + "v3 ShapeDesignUdf=CreateUdf,InstUdf,UdfSave,UdfCata\n"},
                   {"late: headers=77", "late: headers=81"}})},
      {"OPENFEATURE_ZEB3=",
       Edited(none, {{"v4 select=Select,QorCmdSeparatorSelect2Separator,Sketch",
                    "v4 select=Select,QorCmdSeparatorSelect2Separator,ExitWorkbench,Sketch"},
                   {"v3 select=Select,QorCmdSeparatorSelect2Separator,Sketch",
                    "v3 select=Select,QorCmdSeparatorSelect2Separator,ExitWorkbench,Sketch"}})},
  };
  for (auto& c : cases) {
    // The three variables are removed first, so the parent's environment cannot leak into a case,
    // and the case's own ones are then set. The filter names one short test in case the probe
    // should not end the process. The program path is quoted for the shell.
    std::string command = std::string("env -u TARVOSEN -u USERFEATURE_DEMO -u OPENFEATURE_ZEB3 SHAPE_WORKBENCH_PROBE=1 ") +
                          c.variables + " '" + self + "' --gtest_filter=ShapeWorkbenchTest.TheVersionSettingDefaultsToFour 2>&1";
    // Runs the command through the shell and reads its output, with the error stream joined in, so
    // that a failing probe can be shown in full.
    FILE* out = popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string text;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof(buffer), out)) text.append(buffer, got);
    pclose(out);
    // Other output may surround the summary, from the test framework or the libraries, so just the
    // part between the marks counts.
    size_t from = text.find("<<<"), to = text.find(">>>");
    // If a mark is missing the probe did not reach its end; the message then holds all it printed.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
    // Both marks are three characters long: the summary starts 3 after the first and is to - from
    // - 3 long.
    EXPECT_EQ(text.substr(from + 3, to - from - 3), c.summary) << c.variables;
  }
}
