// The plant-layout workbench reached through the dictionary as the frame reaches it: its factory, its
// headers, workbench, custom interfaces and traces.
#include "QorIHixCfgAddin.h"

#include "QorApplicationFrame/QorArrWkbHeaders.h"
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIArrSelectMove3D.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {
// Enters the plant-layout workbench in a real UI session and checks what that leaves in the frame:
// the headers made, the workbench tree, the custom interfaces and the trace output. Each test
// starts with a fresh session on a product document. Factory asks the frame for the configuration
// factory by interface name, and the factory makes the configuration objects. The frame and its
// header log outlive a single test, so checks on the log look only at what was added since a
// remembered position.
class HixConfigurationTest : public ::testing::Test {
protected:
  // The undo log is shared by the process and is emptied before the document is created, so
  // entries of an earlier test do not show up here. If the document cannot be made, the test body
  // is skipped but TearDown still runs.
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorProduct"));
  }
  // The session goes first, while its documents are still open; then the documents are closed, and
  // the undo log is cleared last so that nothing recorded during closing remains.
  void TearDown() override
  {
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  // On failure the pointer is set back to null, so the caller gets an empty handle to test. On
  // success the handle adopts the reference that QueryInterface handed out.
  QorIGenericFactory_var Factory()
  {
    void* p = nullptr;
    if (FAILED(QorApplicationFrame::GetFrame()->QueryInterface("QorIHixConfigurationFactory", &p))) p = nullptr;
    return QorIGenericFactory_var(static_cast<QorBaseUnknown*>(p), QorAdopt);
  }
  QorUISession* session = nullptr;
};

// The workbench: three toolbars with their icon boxes, the menu bar.
const char* const kWorkbench = R"(Workbench HixConfiguration priority=99
  Container HIXToolBar001 view(0,3) customer=PlantLayoutToolBar
    Starter LayoutAreaButton -> AreaHdr [LayoutArea:QorLayoutAreaCmd]
    Container Systems customer=HixSystemsCmdCont
      Starter ArrBoundarySystemButton -> BoundarySystemHdr [QorArrNet:QorArrNetCmd]
      Starter ArrPathwaySystemButton -> PathwaySystemHdr [QorArrNet:QorArrNetCmd]
    Container Route customer=HixRouteCmdCont
      Starter ArrPathwayButton -> PathwayHdr [ArrRoute:QorArrRouteCmd]
      Starter ArrBdyLnHdrButton -> BdyLnHdr [ArrRoute:QorArrRouteCmd]
    Starter ArrVolumeButton -> VolumeHdr [ArrVolume:QorArrVolCmd]
    Starter ArrGridButton -> GridHdr [QorArrGrid:QorArrGridCmd]
  Container ArrHixGenDesignTB view(1,3) customer=GenDesignToolBar
    Container Align customer=ArrAlignCmdCont
      Starter ArrSnapSideButton -> SnapSideHdr [ArrAlign:QorArrSnapSideCmd]
      Starter ArrSnapPointButton -> SnapPointHdr [ArrAlign:QorArrSnapPointCmd]
      Starter ArrRotateSideButton -> RotateSideHdr [ArrAlign:QorArrRotateSideCmd]
      Starter ArrDistributeButton -> DistributeHdr [ArrAlign:QorArrDistributeCmd]
    Starter ArrMirrorButton -> MirrorHdr [ArrAlign:QorArrMirrorCmd]
    Starter ArrTransferButton -> TransferHdr [QorArrTransfer:QorArrTransferCmd]
    Starter AsmUpdateButton -> UpdateHeaderAsm
  Container ArrHixGenEnvTB view(2,1) customer=GenEnvToolBar
    Starter ArrSetLocalAxisButton -> SetLocalAxisHdr [ArrEnv:QorArrSetLocalAxisCmd]
    Starter ArrSetEdgePlaneButton -> SetEdgePlaneHdr [ArrEnv:QorArrSetEdgePlaneCmd]
    Starter ArrSnapModeButton -> SnapModeHdr
    Starter ArrCurrentStepValue -> CurrentStepValueHdr
    Starter ArrDimModeButton -> ArrDimModeHdr
    Container ActiveObject customer=ArrActiveObjectCmdCont
      Starter ArrUp1LevelButton -> Up1LevelHdr [ArrEnv:QorArrUp1LevelCmd]
      Starter ArrSetAreaCurButton -> SetAreaCurHdr [ArrEnv:QorArrSetAreaCurCmd]
  MenuBar
    Container ArrMenu
      Container EDIT
        Starter ArrDefinitionId -> ArrEditDefinitionHdr [Plantpick:QorArrDefinitionCmd]
      Container TOOLS
      Container ANALYZE customer=ArrANALYZE anchor=WINDOW
        Starter QorArrAnalyzeNetworkButton -> ArrNetworkAnalHdr [QorAruAnalysis:QorAECBNetWorkDiaEng]
)";
}  // namespace

TEST_F(HixConfigurationTest, TheFactoryServesTheConfigurationNameOnly)
{
  QorIGenericFactory_var factory = Factory();
  ASSERT_TRUE(factory);
  // The name must match exactly: a change of case or an added suffix is refused, and so is the
  // empty name.
  struct {
    const char* name;
    unsigned char supported;
  } cases[] = {{"HixConfiguration", 1}, {"", 0}, {"hixconfiguration", 0}, {"HixConfiguration_trans", 0},
               {"SheWorkshop", 0}};
  for (auto& c : cases) EXPECT_EQ(factory->Support(c.name), c.supported) << c.name;
  // Each call makes a new object, as the comparison of the two implementations below shows. The
  // handles adopt the references returned by Create.
  QorIPRDWorkshopConfiguration_var a(factory->Create("HixConfiguration"), QorAdopt);
  QorIPRDWorkshopConfiguration_var b(factory->Create("HixConfiguration"), QorAdopt);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->GetImpl(), b->GetImpl());
  EXPECT_STREQ(a->GetAddinInterface(), "QorIHixCfgAddin");
  // The configuration returns the addin interface as a name, so that name must also be known to
  // the dictionary and lead to the same identifier as the compiled constant.
  ASSERT_TRUE(QorFindInterfaceId("QorIHixCfgAddin"));
  EXPECT_EQ(*QorFindInterfaceId("QorIHixCfgAddin"), IID_QorIHixCfgAddin);
  // A name that the factory does not support gives null, not a default object.
  EXPECT_EQ(factory->Create("ShapeWorkbench"), nullptr);
  // The custom interfaces go to the lists given.
  QorListOfIID l1, l2;
  // Either list may be null when the caller does not want it. The second list gets the Arr variant
  // of select-and-move, the first the general one; each holds exactly one entry, at index 1.
  a->GetCustomInterfaces(nullptr, &l2);
  ASSERT_EQ(l2.Size(), 1);
  EXPECT_EQ(l2[1], IID_QorIArrSelectMove3D);
  a->GetCustomInterfaces(&l1, nullptr);
  ASSERT_EQ(l1.Size(), 1);
  EXPECT_EQ(l1[1], IID_QorISelectMove3D);
  // With neither list given the call must simply return.
  a->GetCustomInterfaces(nullptr, nullptr);
}

TEST_F(HixConfigurationTest, EnteringMakesTheHeadersAndTheWorkbench)
{
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  // The log only grows, so its length before entering marks where the headers of this run begin.
  size_t before = frame->GetHeaderLog().size();
  ASSERT_EQ(session->EnterWorkbench("HixConfiguration"), "");
  std::vector<std::string> made(frame->GetHeaderLog().begin() + long(before), frame->GetHeaderLog().end());
  // The order is part of the check. The list has 56 entries for 53 different names, because
  // GridHdr, AttachViewHdr and ConnectHdr are in it twice.
  const std::vector<std::string> expected = {
      "AreaHdr", "GridHdr", "AttachViewHdr", "DetachViewHdr", "InclusionHdr", "ConnectHdr", "RecenterAxisHdr",
      "BoundarySystemHdr", "LogicalLineSystemHdr", "PathwaySystemHdr", "RouteHdr", "PathwayHdr", "BdyLnHdr",
      "VolumeHdr", "GridHdr", "SurroundingBoxHdr", "AdjustProductToBoxHdr", "AttachViewHdr", "ArrDefinitionHdr",
      "DeleteHdr", "DuplicateHdr", "SplitHdr", "MergeHdr", "RunNodeShowHdr", "RunNodeNoShowHdr", "ConnectHdr",
      "DeleteBendHdr", "InsertBendHdr", "ArrCatAddNodeHdr", "ArrCatPartHdr", "ArrCatExpCtrHdr", "ConcatenateHdr",
      "SnapSideHdr", "SnapPointHdr", "RotateSideHdr", "DistributeHdr", "MirrorHdr", "TransferHdr", "FlipHdr",
      "DbgWrongInstHdr", "DbgPositionHdr", "SetLocalAxisHdr", "SetEdgePlaneHdr", "SnapToDeltaHdr", "SnapToPointHdr",
      "SnapToXYHdr", "SnapToXYZHdr", "SnapToElevatHdr", "SnapToSElemHdr", "SnapModeHdr", "Up1LevelHdr",
      "SetAreaCurHdr", "CurrentStepValueHdr", "ArrDimModeHdr", "ArrNetworkAnalHdr", "ArrEditDefinitionHdr"};
  EXPECT_EQ(made, expected);
  EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), 53u);
  // Made twice: the last one stays; the grid starter loads QorArrGrid.
  for (const char* twice : {"GridHdr", "AttachViewHdr", "ConnectHdr"}) EXPECT_EQ(frame->GetHeaderCount(twice), 2);
  EXPECT_EQ(frame->GetHeader("GridHdr")->GetLibrary(), "QorArrGrid");

  // A null argument in a row means that the header must carry none. An empty library and command
  // class belong to headers that do not start a command: the snap mode, the step value and the
  // dimension mode. Several headers share one command class and are told apart by their argument
  // alone, such as the three of QorArrNetCmd.
  struct {
    const char* header;
    const char* headerClass;
    const char* library;
    const char* commandClass;
    const char* argument;
  } rows[] = {
      {"AreaHdr", "QorArrCommandHeader", "LayoutArea", "QorLayoutAreaCmd", nullptr},
      {"InclusionHdr", "QorArrCommandHeader", "LayoutSpaceAnalysis", "QorHixInclusionCmd", nullptr},
      {"BoundarySystemHdr", "QorArrCommandHeader", "QorArrNet", "QorArrNetCmd", "BoundarySystem"},
      {"LogicalLineSystemHdr", "QorArrCommandHeader", "QorArrNet", "QorArrNetCmd", "LogicalLineSystem"},
      {"PathwaySystemHdr", "QorArrCommandHeader", "QorArrNet", "QorArrNetCmd", "PathwaySystem"},
      {"RouteHdr", "QorArrCommandHeader", "ArrRoute", "QorArrRouteCmd", "RunCommand"},
      {"PathwayHdr", "QorArrCommandHeader", "ArrRoute", "QorArrRouteCmd", "PathwayCommand"},
      {"BdyLnHdr", "QorArrCommandHeader", "ArrRoute", "QorArrRouteCmd", "BoundaryCommand"},
      {"TransferHdr", "QorArrCommandHeaderCSO", "QorArrTransfer", "QorArrTransferCmd", nullptr},
      {"ArrEditDefinitionHdr", "QorArrCommandHeaderCSO", "Plantpick", "QorArrDefinitionCmd", nullptr},
      {"ArrNetworkAnalHdr", "QorArrCommandHeader", "QorAruAnalysis", "QorAECBNetWorkDiaEng", nullptr},
      {"SnapModeHdr", "QorArrSnapModeHeader", "", "", nullptr},
      {"CurrentStepValueHdr", "QorArrHeaderStepValue", "", "", nullptr},
      {"ArrDimModeHdr", "QorArrDimModeOptHeader", "", "", nullptr},
  };
  // Keeps the addresses of the arguments, not their texts, for the comparison after the second
  // CreateCommands.
  std::map<std::string, void*> arguments;
  for (auto& r : rows) {
    QorCommandHeader* h = frame->GetHeader(r.header);
    ASSERT_TRUE(h) << r.header;
    EXPECT_STREQ(h->IsA(), r.headerClass) << r.header;
    EXPECT_EQ(h->GetLibrary(), r.library) << r.header;
    EXPECT_EQ(h->GetCommandClass(), r.commandClass) << r.header;
    if (r.argument) {
      ASSERT_TRUE(h->GetArgument()) << r.header;
      // The argument is passed as an untyped pointer, so reading it relies on every text argument
      // being a QorString; another type would make this cast invalid.
      EXPECT_EQ(*static_cast<QorString*>(h->GetArgument()), r.argument) << r.header;
    } else {
      EXPECT_EQ(h->GetArgument(), nullptr) << r.header;
    }
    arguments[r.header] = h->GetArgument();
  }
  // Only the radio header has items, and the cast gives null if SnapModeHdr is of another class.
  auto* snap = dynamic_cast<QorFrmRadioHeader*>(frame->GetHeader("SnapModeHdr"));
  ASSERT_TRUE(snap);
  std::vector<std::string> items;
  for (const QorString& i : snap->GetItems()) items.push_back(i.ToStdString());
  // The order of the choices is not the order of creation: SnapToDeltaHdr is made before
  // SnapToPointHdr, yet the list begins with SnapToPointHdr.
  EXPECT_EQ(items, (std::vector<std::string>{"SnapToPointHdr", "SnapToDeltaHdr", "SnapToXYHdr", "SnapToXYZHdr",
                                             "SnapToElevatHdr", "SnapToSElemHdr"}));
  EXPECT_EQ(dynamic_cast<QorArrDimModeOptHeader*>(frame->GetHeader("ArrDimModeHdr"))->GetIcon(), "I_ArrDimMode");
  // The CSO headers are available while the current set holds something.
  EXPECT_EQ(frame->GetHeader("TransferHdr")->IsAvailable(), 0);
  EXPECT_EQ(frame->GetHeader("AreaHdr")->IsAvailable(), 1);

  // The workbench, item by item; its TOOLS menu is empty.
  EXPECT_EQ(session->WorkbenchDump(), kWorkbench);
  // The frame recorded the custom interfaces for select-and-move.
  EXPECT_EQ(frame->GetCustomInterfaces(1), std::vector<IID>{IID_QorISelectMove3D});
  EXPECT_EQ(frame->GetCustomInterfaces(2), std::vector<IID>{IID_QorIArrSelectMove3D});

  // A second CreateCommands hands out the same text arguments.
  QorIPRDWorkshopConfiguration_var config(Factory()->Create("HixConfiguration"), QorAdopt);
  // Called on a new configuration object, so equal addresses below mean that the text arguments
  // are shared between configurations and must outlive each of them. Headers without an argument
  // must stay without one.
  config->CreateCommands();
  for (auto& a : arguments) EXPECT_EQ(frame->GetHeader(a.first.c_str())->GetArgument(), a.second) << a.first;
}

TEST_F(HixConfigurationTest, OutsideCommandsAreRefusedNamingTheirClass)
{
  ASSERT_EQ(session->EnterWorkbench("HixConfiguration"), "");
  // The header exists although its command's library is absent: the library is looked for only
  // when the header is started, and the message names both the library and the class.
  EXPECT_EQ(session->StartHeader("FlipHdr"),
            "header FlipHdr started nothing: the library QorTovPartPlace of the command class QorTovFlipCmd is not "
            "there");
  // In a build where the LayoutArea library can be loaded the header would start its command, so
  // the message is expected only without it.
  if (!QorLoadLibrary("LayoutArea")) {
    EXPECT_EQ(session->StartHeader("AreaHdr"),
              "header AreaHdr started nothing: the library LayoutArea of the command class QorLayoutAreaCmd is not "
              "there");
  }
  // The update starter names the platform's header.
  EXPECT_EQ(session->StartHeader("UpdateHeaderAsm"), "");
  // A part editor does not take the product workbench.
  ASSERT_TRUE(session->NewDocument("QorPart"));
  EXPECT_EQ(session->EnterWorkbench("HixConfiguration"),
            "workbench HixConfiguration cannot be entered from a document of type QorPart");
}

TEST_F(HixConfigurationTest, TheConfigurationAndTheTransitionTrace)
{
  // Trace activation is global, so the former setting is kept and put back before the first
  // assertion; a failure then cannot leave tracing on for later tests.
  std::string former = QorTrace::GetActivation();
  // The star covers both trace names in play, HixWkbCfg1 of the configuration and HixWkbCfgON1 of
  // the transition.
  QorTrace::SetActivation("HixWkbCfg*");
  // Both captures must begin before the workbench is entered and are ended right after it, so the
  // texts hold the output of this one call.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::string result = session->EnterWorkbench("HixConfiguration");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  QorTrace::SetActivation(former.c_str());
  ASSERT_EQ(result, "");
  // The transition writes to standard output. Its origin is empty because no workbench was active
  // before, and its destructor line shows that the object is gone before EnterWorkbench returns.
  EXPECT_EQ(out,
            "HixWkbCfgON1 Trace --> QorEHixWkbTransition::QorEHixWkbTransition()\n"
            "HixWkbCfgON1 Trace --> QorEHixWkbTransition::DoTransition\n"
            "HixWkbCfgON1 Trace iFromWS is \n"
            "HixWkbCfgON1 Trace iFromWB is \n"
            "HixWkbCfgON1 Trace iToWS is PRDWorkshop\n"
            "HixWkbCfgON1 Trace iToWB is HixConfiguration\n"
            "HixWkbCfgON1 Trace <00 QorEHixWkbTransition::DoTransition\n"
            "HixWkbCfgON1 Trace --> QorEHixWkbTransition::~QorEHixWkbTransition()\n");
  // The configuration writes to standard error, which fixes the order of the frame's calls:
  // commands before the workbench that refers to them, then the addin interface, then the custom
  // interfaces. The destructor line shows that the frame releases the configuration before the
  // call ends.
  EXPECT_EQ(err,
            "HixWkbCfg1 Trace -> HixConfiguration::HixConfiguration\n"
            "HixWkbCfg1 Trace HixConfiguration: CreateCommands\n"
            "HixWkbCfg1 Trace HixConfiguration: CreateWorkbench()\n"
            "HixWkbCfg1 Trace <-> HixConfiguration: GetAddinInterface()\n"
            "HixWkbCfg1 Trace <-> HixConfiguration::GetCustomInterfaces\n"
            "HixWkbCfg1 Trace -> HixConfiguration: ~HixConfiguration\n");
}
