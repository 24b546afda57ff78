// The plant-layout workbench: its factory on the frame, its configuration (command headers, workbench,
// addin and custom interfaces) and the trace of the switches into it.
#include "QorIHixCfgAddin.h"

#include "QorApplicationFrame/QorArrWkbHeaders.h"
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorVisualization/QorIArrSelectMove3D.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"

// Supplies the plant-layout workbench to the application frame. A factory recognises the
// configuration by name and creates it; the configuration then makes the command headers from
// tables and builds the toolbars and menu bar that start them. Headers and starters are joined
// only by the header's name as text, so both sides must be changed together. A separate extension
// traces workbench switches and leaves their handling to its base class. The tie macros connect
// these classes to the interfaces through which they are called.
QOR_IMPLEMENT_INTERFACE(QorIHixCfgAddin, QorIWorkbenchAddin, "{978FBCE6-895F-11D2-B506-006094EB6E57}",
                        "QorPlantArrangementUI")

#define QorIHixConfigurationFactory_OPS(X)
QOR_DECLARE_INTERFACE(QorIHixConfigurationFactory, QorIGenericFactory, QorIHixConfigurationFactory_OPS)
QOR_IMPLEMENT_INTERFACE(QorIHixConfigurationFactory, QorIGenericFactory, "{E349B9D0-9D90-11D1-B5C1-006097BD9DA3}",
                        "QorPlantArrangementUI")

namespace {
// The configuration's channels (standard error) and the transition's (standard output).
QorTrace HixWkbCfg1("HixWkbCfg1", "HixWkbCfg1 Trace ", 0, "STDERR", 1024);
QorTrace HixWkbCfg2("HixWkbCfg2", "HixWkbCfg2 Trace ", 0, "STDERR", 1024);
QorTrace HixWkbCfg3("HixWkbCfg3", "HixWkbCfg3 Trace ", 0, "STDERR", 1024);
QorTrace HixWkbCfgON1("HixWkbCfgON1", "HixWkbCfgON1 Trace ", 0, "STDOUT", 1024);
QorTrace HixWkbCfgON2("HixWkbCfgON2", "HixWkbCfgON2 Trace ", 0, "STDOUT", 1024);
QorTrace HixWkbCfgON3("HixWkbCfgON3", "HixWkbCfgON3 Trace ", 0, "STDOUT", 1024);

// Chooses the header class in Make: CSO rows become QorArrCommandHeaderCSO, Plain rows
// QorArrCommandHeader. Both take the same four arguments.
enum Kind { Plain, CSO };
// One row describes one command header. Make passes the fields on in this order, so adding a plain
// command needs a row here and, to be shown, a starter in CreateWorkbench.
struct HeaderRow {
  // The key by which starters and the snap mode refer to the header. The compiler cannot check it,
  // since both sides are plain text.
  const char* name;
  const char* library;
  const char* commandClass;
  // Must be one of the texts known to TextArgument. Rows that share a command class, such as the
  // three of QorArrNetCmd, differ in this text.
  const char* argument;  // a text handed to the command, or null
  Kind kind;
};

// The command headers before the snap mode, in the order of creation.
const HeaderRow kCommands[] = {
    {"AreaHdr", "LayoutArea", "QorLayoutAreaCmd", nullptr, Plain},
    {"GridHdr", "ArrGrid", "QorArrGridCmd", nullptr, Plain},
    {"AttachViewHdr", "LayoutArea", "QorArrImportDrwViewCmd", nullptr, Plain},
    {"DetachViewHdr", "LayoutArea", "QorArrDetachDrwViewCmd", nullptr, Plain},
    {"InclusionHdr", "LayoutSpaceAnalysis", "QorHixInclusionCmd", nullptr, Plain},
    {"ConnectHdr", "ArrRoute", "QorArrConnectCmd", nullptr, Plain},
    {"RecenterAxisHdr", "LayoutArea", "QorArrCenterAreaAxisCmd", nullptr, Plain},
    {"BoundarySystemHdr", "QorArrNet", "QorArrNetCmd", "BoundarySystem", Plain},
    {"LogicalLineSystemHdr", "QorArrNet", "QorArrNetCmd", "LogicalLineSystem", Plain},
    {"PathwaySystemHdr", "QorArrNet", "QorArrNetCmd", "PathwaySystem", Plain},
    {"RouteHdr", "ArrRoute", "QorArrRouteCmd", "RunCommand", Plain},
    {"PathwayHdr", "ArrRoute", "QorArrRouteCmd", "PathwayCommand", Plain},
    {"BdyLnHdr", "ArrRoute", "QorArrRouteCmd", "BoundaryCommand", Plain},
    {"VolumeHdr", "ArrVolume", "QorArrVolCmd", nullptr, Plain},
    {"GridHdr", "QorArrGrid", "QorArrGridCmd", nullptr, Plain},
    {"SurroundingBoxHdr", "ArrVolume", "QorArrSurroundingBoxCmd", nullptr, Plain},
    {"AdjustProductToBoxHdr", "ArrVolume", "QorArrProductToBoxCmd", nullptr, Plain},
    {"AttachViewHdr", "LayoutArea", "QorArrImportDrwViewCmd", nullptr, Plain},
    {"ArrDefinitionHdr", "Plantpick", "QorArrDefinitionCmd", nullptr, Plain},
    {"DeleteHdr", "Plantpick", "QorArrDeleteCmd", nullptr, Plain},
    {"DuplicateHdr", "Plantpick", "QorArrDuplicateCmd", nullptr, Plain},
    {"SplitHdr", "Plantpick", "QorArrSplitCmd", nullptr, Plain},
    {"MergeHdr", "Plantpick", "QorArrMergeCmd", nullptr, Plain},
    {"RunNodeShowHdr", "Plantpick", "QorArrRunNodeShowCmd", nullptr, Plain},
    {"RunNodeNoShowHdr", "Plantpick", "QorArrRunNodeNoShowCmd", nullptr, Plain},
    {"ConnectHdr", "ArrRoute", "QorArrConnectCmd", nullptr, Plain},
    {"DeleteBendHdr", "Plantpick", "QorArrRunDeleteBendCmd", nullptr, Plain},
    {"InsertBendHdr", "Plantpick", "QorArrRunInsertBendCmd", nullptr, Plain},
    {"ArrCatAddNodeHdr", "ArrEnv", "QorArrInclusionCmd", nullptr, Plain},
    {"ArrCatPartHdr", "ArrEnv", "QorArrInclusionCmd", nullptr, Plain},
    {"ArrCatExpCtrHdr", "ArrEnv", "QorArrInclusionCmd", nullptr, Plain},
    {"ConcatenateHdr", "ArrRoute", "QorArrConcatenateCmd", nullptr, Plain},
    {"SnapSideHdr", "ArrAlign", "QorArrSnapSideCmd", nullptr, Plain},
    {"SnapPointHdr", "ArrAlign", "QorArrSnapPointCmd", nullptr, Plain},
    {"RotateSideHdr", "ArrAlign", "QorArrRotateSideCmd", nullptr, Plain},
    {"DistributeHdr", "ArrAlign", "QorArrDistributeCmd", nullptr, Plain},
    {"MirrorHdr", "ArrAlign", "QorArrMirrorCmd", nullptr, Plain},
    {"TransferHdr", "QorArrTransfer", "QorArrTransferCmd", nullptr, CSO},
    {"FlipHdr", "QorTovPartPlace", "QorTovFlipCmd", nullptr, Plain},
    {"DbgWrongInstHdr", "ArrEnv", "QorArrDbgWrongInstCmd", nullptr, Plain},
    {"DbgPositionHdr", "ArrEnv", "QorArrDbgPositionCmd", nullptr, Plain},
    {"SetLocalAxisHdr", "ArrEnv", "QorArrSetLocalAxisCmd", nullptr, Plain},
    {"SetEdgePlaneHdr", "ArrEnv", "QorArrSetEdgePlaneCmd", nullptr, Plain},
    {"SnapToDeltaHdr", "ArrMode", "QorArrSnapToDeltaCmd", nullptr, Plain},
    {"SnapToPointHdr", "ArrMode", "QorArrSnapToPointCmd", nullptr, Plain},
    {"SnapToXYHdr", "ArrMode", "QorArrSnapToXYCmd", nullptr, Plain},
    {"SnapToXYZHdr", "ArrMode", "QorArrSnapToXYZCmd", nullptr, Plain},
    {"SnapToElevatHdr", "ArrMode", "QorArrSnapToElevatCmd", nullptr, Plain},
    {"SnapToSElemHdr", "ArrMode", "QorArrSnapToSElemCmd", nullptr, Plain},
};

// The commands after the snap mode, around the step value and the dimension mode.
const HeaderRow kActiveObject[] = {
    {"Up1LevelHdr", "ArrEnv", "QorArrUp1LevelCmd", nullptr, Plain},
    {"SetAreaCurHdr", "ArrEnv", "QorArrSetAreaCurCmd", nullptr, Plain},
};
// ArrEditDefinitionHdr runs the same command class as ArrDefinitionHdr in kCommands but through
// the CSO header class. The EDIT menu starts this one.
const HeaderRow kAnalysis[] = {
    {"ArrNetworkAnalHdr", "QorAruAnalysis", "QorAECBNetWorkDiaEng", nullptr, Plain},
    {"ArrEditDefinitionHdr", "Plantpick", "QorArrDefinitionCmd", nullptr, CSO},
};

// The text arguments: made on the first call, kept until the library goes.
void* TextArgument(const char* iText)
{
  // The headers receive the address of one of these strings, not a copy made here. Static storage
  // keeps that address valid after the call returns, which a local string would not.
  static const QorString boundary("BoundarySystem"), logical("LogicalLineSystem"), pathwaySystem("PathwaySystem"),
      run("RunCommand"), pathway("PathwayCommand"), boundaryLine("BoundaryCommand");
  // Compares by content and answers the address of the match, so "RunCommand" gives the address of
  // `run`. The cast drops const because the header's argument is an untyped, non-const pointer.
  for (const QorString* s : {&boundary, &logical, &pathwaySystem, &run, &pathway, &boundaryLine})
    if (*s == iText) return const_cast<QorString*>(s);
  // An unknown text gives null, just like a row without an argument. A new argument text in a
  // table therefore also needs its own string above, or the command silently gets none.
  return nullptr;
}

// Taking the array by reference lets the compiler deduce the row count, 2 for kActiveObject for
// example. Rows can be added without a count to maintain, but a plain pointer to rows will not
// compile.
template <size_t N>
void Make(const HeaderRow (&iRows)[N])
{
  for (const HeaderRow& r : iRows) {
    void* argument = r.argument ? TextArgument(r.argument) : nullptr;
    // The new header's pointer is not kept: the rest of this code refers to headers by name.
    // Headers are made in row order.
    if (r.kind == CSO) new QorArrCommandHeaderCSO(r.name, r.library, r.commandClass, argument);
    else new QorArrCommandHeader(r.name, r.library, r.commandClass, argument);
  }
}

// Adds a toolbar to the workbench's chain and gives it its view number and position. The container
// is returned so that the caller can open a chain of its own on it and fill it; the three toolbars
// use the views 0, 1 and 2.
QorCmdContainer* Toolbar(QorCmdAccessChain& ioBars, const char* iName, const char* iCustomer, int iView,
                         ComponentPosition iPosition)
{
  QorCmdContainer* bar = ioBars.Container(iName, iCustomer);
  bar->AddView(iView, iPosition);
  return bar;
}
}  // namespace

// Holds no data of its own: the methods work on the tables above and on what they create.
// CreateCommands provides the names that the starters of CreateWorkbench use, so the two methods
// have to be read and changed as a pair.
class HixConfiguration : public QorBaseUnknown {
  QOR_DECLARE_CLASS(HixConfiguration)
public:
  HixConfiguration() { HixWkbCfg1.TraPrint(1, "-> HixConfiguration::HixConfiguration"); }
  ~HixConfiguration() override { HixWkbCfg1.TraPrint(2, "-> HixConfiguration: ~HixConfiguration"); }

  // Keeps a fixed order: the general commands, the snap mode, the active-object commands, the step
  // value, the dimension mode and last the analysis commands. The tables are split where a header
  // of a special class comes between them.
  void CreateCommands()
  {
    HixWkbCfg1.TraPrint(2, "HixConfiguration: CreateCommands");
    Make(kCommands);
    // Groups the six SnapTo headers, which the table pass just before has already created, under
    // one header. They are named here as text, so renaming one in kCommands means renaming it here
    // too.
    auto* snap = new QorArrSnapModeHeader("SnapModeHdr");
    snap->BeginItem("SnapToPointHdr");
    snap->AddItem("SnapToDeltaHdr");
    snap->AddItem("SnapToXYHdr");
    snap->AddItem("SnapToXYZHdr");
    snap->AddItem("SnapToElevatHdr");
    // EndItem carries the last entry itself and closes the list. A further snap mode belongs
    // before it as another AddItem.
    snap->EndItem("SnapToSElemHdr");
    Make(kActiveObject);
    new QorArrHeaderStepValue("CurrentStepValueHdr");
    new QorArrDimModeOptHeader("ArrDimModeHdr", "I_ArrDimMode");
    Make(kAnalysis);
  }

  // Builds the tree from the top down: a chain on the workbench takes toolbars, a chain on a
  // toolbar takes starters and sub-containers, and a chain on a sub-container takes its starters.
  // The finished workbench is handed to the caller as a plain pointer.
  QorCmdWorkbench* CreateWorkbench()
  {
    HixWkbCfg1.TraPrint(2, "HixConfiguration: CreateWorkbench()");
    // The name equals the one that HixConfigurationFactory::Support accepts. A rename has to cover
    // both places.
    auto* wb = new QorCmdWorkbench("HixConfiguration", 1);
    wb->SetPriority(99);
    QorCmdAccessChain bars(wb);

    QorCmdAccessChain layout(Toolbar(bars, "HIXToolBar001", "PlantLayoutToolBar", 0, 3));
    layout.Starter("LayoutAreaButton", "AreaHdr");
    // The two starters in this group run the same command class, QorArrNetCmd. Only the text
    // argument in their table rows, "BoundarySystem" or "PathwaySystem", tells the command which
    // is meant.
    QorCmdAccessChain systems(layout.Container("Systems", "HixSystemsCmdCont"));
    systems.Starter("ArrBoundarySystemButton", "BoundarySystemHdr");
    systems.Starter("ArrPathwaySystemButton", "PathwaySystemHdr");
    QorCmdAccessChain route(layout.Container("Route", "HixRouteCmdCont"));
    // PathwayHdr and BdyLnHdr likewise share QorArrRouteCmd and are told apart by "PathwayCommand"
    // and "BoundaryCommand".
    route.Starter("ArrPathwayButton", "PathwayHdr");
    route.Starter("ArrBdyLnHdrButton", "BdyLnHdr");
    layout.Starter("ArrVolumeButton", "VolumeHdr");
    layout.Starter("ArrGridButton", "GridHdr");

    QorCmdAccessChain design(Toolbar(bars, "ArrHixGenDesignTB", "GenDesignToolBar", 1, 3));
    QorCmdAccessChain align(design.Container("Align", "ArrAlignCmdCont"));
    align.Starter("ArrSnapSideButton", "SnapSideHdr");
    align.Starter("ArrSnapPointButton", "SnapPointHdr");
    align.Starter("ArrRotateSideButton", "RotateSideHdr");
    align.Starter("ArrDistributeButton", "DistributeHdr");
    design.Starter("ArrMirrorButton", "MirrorHdr");
    design.Starter("ArrTransferButton", "TransferHdr");
    // UpdateHeaderAsm is the one header started in this method that CreateCommands does not make,
    // so it will not be found in the tables above.
    design.Starter("AsmUpdateButton", "UpdateHeaderAsm");

    // This toolbar is given position 1, while the other two are given 3.
    QorCmdAccessChain environment(Toolbar(bars, "ArrHixGenEnvTB", "GenEnvToolBar", 2, 1));
    environment.Starter("ArrSetLocalAxisButton", "SetLocalAxisHdr");
    environment.Starter("ArrSetEdgePlaneButton", "SetEdgePlaneHdr");
    // This starter and the next two point at headers that CreateCommands builds one by one with
    // classes of their own, not from table rows.
    environment.Starter("ArrSnapModeButton", "SnapModeHdr");
    environment.Starter("ArrCurrentStepValue", "CurrentStepValueHdr");
    environment.Starter("ArrDimModeButton", "ArrDimModeHdr");
    // Holds the two commands of kActiveObject.
    QorCmdAccessChain active(environment.Container("ActiveObject", "ArrActiveObjectCmdCont"));
    active.Starter("ArrUp1LevelButton", "Up1LevelHdr");
    active.Starter("ArrSetAreaCurButton", "SetAreaCurHdr");

    // The menu bar is created on its own and not through the chain on the workbench, so it belongs
    // to the workbench only once SetMenu is called at the end.
    auto* menuBar = new QorCmdContainer("ArrMenu", 1);
    QorCmdAccessChain menus(menuBar);
    QorCmdAccessChain edit(menus.Container("EDIT"));
    edit.Starter("ArrDefinitionId", "ArrEditDefinitionHdr");
    // The returned container is not used: TOOLS gets no starter from this workbench.
    menus.Container("TOOLS");
    QorCmdAccessChain analyze(menus.Container("ANALYZE", "ArrANALYZE", "WINDOW"));
    analyze.Starter("QorArrAnalyzeNetworkButton", "ArrNetworkAnalHdr");
    // Comes after the menus are filled. Without this call the menu tree would be built but never
    // attached to the workbench.
    wb->SetMenu(menuBar);
    return wb;
  }

  // Answers the name of the interface implemented at the top, derived from QorIWorkbenchAddin.
  // Taking it from ClassName keeps the answer in step with the interface if that is renamed.
  const char* GetAddinInterface()
  {
    HixWkbCfg1.TraPrint(1, "<-> HixConfiguration: GetAddinInterface()");
    return QorIHixCfgAddin::ClassName();
  }

  // Either list may be null and is then skipped without affecting the other. The identifiers are
  // appended, so entries already in a list stay.
  void GetCustomInterfaces(QorListOfIID* oList1, QorListOfIID* oList2)
  {
    HixWkbCfg1.TraPrint(1, "<-> HixConfiguration::GetCustomInterfaces");
    if (oList1) oList1->Append(IID_QorISelectMove3D);
    if (oList2) oList2->Append(IID_QorIArrSelectMove3D);
  }
};
// Declared without a creation function; the instances come from HixConfigurationFactory::Create.
QOR_IMPLEMENT_CLASS_NOCREATE(HixConfiguration, QorBaseUnknown, QorKindClass, "QorNull", "QorPlantArrangementUI")
QOR_TIE(QorIPRDWorkshopConfiguration, HixConfiguration)

class HixConfigurationFactory : public QorWorkshopConfigurationFactory {
  QOR_DECLARE_CLASS(HixConfigurationFactory)
public:
  // Answers 1 for the configuration's exact name and 0 for others.
  unsigned char Support(const QorUnicodeString& iName) { return iName == "HixConfiguration" ? 1 : 0; }
  // The object is created before the name is looked at, so QorAnswerByName also receives a new one
  // for a name that Support would refuse.
  QorBaseUnknown* Create(const QorUnicodeString& iName) { return QorAnswerByName(new HixConfiguration, iName); }
};
// Registered as a data extension of QorApplicationFrame, which is how the frame comes to answer
// the factory interface tied below.
QOR_IMPLEMENT_CLASS(HixConfigurationFactory, QorWorkshopConfigurationFactory, QorKindDataExtension,
                    "QorApplicationFrame", "QorPlantArrangementUI")
QOR_TIE_PLAIN(QorIHixConfigurationFactory, HixConfigurationFactory)

// Traces each switch into the workbench.
class QorEHixWkbTransition : public QorExtIWorkbenchTransition {
  QOR_DECLARE_CLASS(QorEHixWkbTransition)
public:
  // Creation and destruction are traced at level 1, the switches themselves at level 2. The output
  // goes to standard output, unlike the configuration's own trace.
  QorEHixWkbTransition() { HixWkbCfgON1.TraPrint(1, "--> QorEHixWkbTransition::QorEHixWkbTransition()"); }
  ~QorEHixWkbTransition() override { HixWkbCfgON1.TraPrint(1, "--> QorEHixWkbTransition::~QorEHixWkbTransition()"); }
  // Adds trace lines only: the four names reach the base class unchanged, and its answer is
  // returned as it is.
  int DoTransition(const QorString& iFromWS, const QorString& iFromWB, const QorString& iToWS,
                   const QorString& iToWB) override
  {
    HixWkbCfgON1.TraPrint(2, "--> QorEHixWkbTransition::DoTransition");
    HixWkbCfgON1.TraPrint(2, "iFromWS is " + iFromWS.ToStdString());
    HixWkbCfgON1.TraPrint(2, "iFromWB is " + iFromWB.ToStdString());
    HixWkbCfgON1.TraPrint(2, "iToWS is " + iToWS.ToStdString());
    HixWkbCfgON1.TraPrint(2, "iToWB is " + iToWB.ToStdString());
    // The closing line is printed before the base class runs, so it marks the end of the tracing
    // and says nothing about the outcome of the switch.
    HixWkbCfgON1.TraPrint(2, "<00 QorEHixWkbTransition::DoTransition");
    return QorExtIWorkbenchTransition::DoTransition(iFromWS, iFromWB, iToWS, iToWB);
  }
};
// The extended name is the workbench's name with "_trans" added, so a rename of the workbench
// concerns this text as well.
QOR_IMPLEMENT_CLASS(QorEHixWkbTransition, QorExtIWorkbenchTransition, QorKindDataExtension, "HixConfiguration_trans",
                    "QorPlantArrangementUI")
QOR_TIE(QorIWorkbenchTransition, QorEHixWkbTransition)
