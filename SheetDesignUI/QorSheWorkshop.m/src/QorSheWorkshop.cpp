// The sheet-metal workshop: its factory on the frame, its configuration (command headers and
// workbench), its command header class and its initialisation.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

#include <set>

// ---------------------------------------------------------------------------------------------------
// Interfaces of the workshop: its factory, and the interface its addins implement.

#define QorISheWorkshopFactory_OPS(X)
// The operation list is empty, so the interface adds no methods to QorIGenericFactory. What it
// contributes is its own type and identifier, by which SheWorkshopFactory is tied to this
// workshop.
QOR_DECLARE_INTERFACE(QorISheWorkshopFactory, QorIGenericFactory, QorISheWorkshopFactory_OPS)
QOR_IMPLEMENT_INTERFACE(QorISheWorkshopFactory, QorIGenericFactory, "{A4EB4F18-56D8-11D2-ADFB-00805F9BC2DC}",
                        "SheetDesignUI")

#define QorISheetMetalWorkshopAddin_OPS(X)
QOR_DECLARE_INTERFACE(QorISheetMetalWorkshopAddin, QorIWorkbenchAddin, QorISheetMetalWorkshopAddin_OPS)
QOR_IMPLEMENT_INTERFACE(QorISheetMetalWorkshopAddin, QorIWorkbenchAddin, "{3194A0A0-D800-11D3-BA96-0004AC961C7C}",
                        "SheetDesignUI")

// ---------------------------------------------------------------------------------------------------
// The header class of every header of the workshop.

class QorSheCommandHeader : public QorMMUIModelHeader {
  QOR_DECLARE_CLASS(QorSheCommandHeader)
public:
  QorSheCommandHeader(const QorString& iName, const QorString& iLibrary, const QorString& iCommandClass,
                      void* iArgument, int iStateFlags)
      : QorMMUIModelHeader(iName, iLibrary, iCommandClass, iArgument, iStateFlags)
  {
  }
  ~QorSheCommandHeader() override = default;

  // The workshop's resource file first, then the base header's files.
  QorString GetResourceFile(int iIndex) override
  {
    // The string is built on the first call and shared by every header afterwards.
    static const QorString file("QorSheCommandHeader");
    // Index 0 gives the workshop's file and higher indices are shifted down by one for the base
    // class: 1 asks the base for its 0, 2 for its 1. Without the shift the base's first file would
    // be skipped.
    return iIndex > 0 ? QorMMUIModelHeader::GetResourceFile(iIndex - 1) : file;
  }
  QorString GetFW() override { return "SheetDesignUI"; }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCommandHeader, QorMMUIModelHeader, QorKindClass, "QorNull", "SheetDesignUI")

// ---------------------------------------------------------------------------------------------------
// The configuration: headers and workbench.

namespace {
// One row gives the arguments of one QorSheCommandHeader. CreateCommands supplies the rest, which
// are the same for all rows: the library "SheetDesignUI" and a null argument.
struct HeaderRow {
  // Toolbars and menus refer to a header by this string, so a rename must also be made in the name
  // lists below and in CreateWorkbench.
  const char* name;
  // The command class is given as text, so a misspelt name still compiles.
  const char* commandClass;
  int flags;
};

// In the order of creation.
const HeaderRow kHeaders[] = {
    {"ShePart", "QorSheCreateShePartCom", 41},
    {"Wall", "QorSheCreateWallCom", 40},
    {"WallPer", "QorSheCreateWallPerCom", 40},
    {"Extrude", "QorSheCreateExtrudeCom", 40},
    {"NumFlange", "QorSheCreateNumFlangeCom", 40},
    {"Hem", "QorSheCreateHemCom", 40},
    {"TearDrop", "QorSheCreateTearDropCom", 40},
    {"UsrFlange", "QorSheCreateUsrFlangeCom", 40},
    {"Bend", "QorSheCreateBendCom", 40},
    {"Unfold", "QorSheUnfoldCom", 40},
    {"Auto", "QorSheAutoCom", 2},
    {"AutoB", "QorSheAutoBCom", 40},
    {"PointStamp", "QorSheCreatePointStampCom", 40},
    {"ExtrudedHole", "QorSheCreateExtrudedHoleCom", 40},
    {"CurveStamp", "QorSheCreateCurveStampCom", 40},
    {"SurfaceStamp", "QorSheCreateSurfaceStampCom", 40},
    {"BridgeStamp", "QorSheCreateBridgeStampCom", 40},
    {"LouverStamp", "QorSheCreateLouverStampCom", 40},
    {"StiffnessStamp", "QorSheCreateStiffnessStampCom", 40},
    {"UserStamp", "QorSheCreateUserStampCom", 40},
    {"SheRectangularPattern", "QorSheCreateSheRectPattCom", 40},
    {"SheCircularPattern", "QorSheCreateSheCircPattCom", 40},
    {"ShePocket", "QorSheCreateShePocketCom", 40},
};

// The array order is the order in which Box adds the commands to the "Sweep" container.
const char* const kFlanges[] = {"NumFlange", "Hem", "TearDrop", "UsrFlange"};
const char* const kStamps[] = {"PointStamp",  "ExtrudedHole", "CurveStamp",    "SurfaceStamp",
                               "BridgeStamp", "LouverStamp",  "StiffnessStamp"};
const char* const kPatterns[] = {"SheRectangularPattern", "SheCircularPattern"};

// The array is taken by reference so that N is deduced from it. A name added to a list is picked
// up without a separate count, and a plain pointer is rejected at compile time.
template <size_t N>
void Starters(QorCmdAccessChain& ioChain, const char* const (&iNames)[N])
{
  for (const char* n : iNames) ioChain.Starter(n);
}

// Adds a nested container to the chain and fills it. For example, "ShePattern" with kPatterns
// gives one container holding the rectangular and the circular pattern.
template <size_t N>
void Box(QorCmdAccessChain& ioChain, const char* iName, const char* const (&iNames)[N])
{
  // The starters go through a second chain built on the new container. Adding them to ioChain
  // would put them beside the box instead of inside it.
  QorCmdAccessChain box(ioChain.Container(iName, iName));
  Starters(box, iNames);
}

// Returns the new bar so that the caller can open a chain on it and fill it, while ioBars stays
// the chain on which the next toolbar is added.
QorCmdContainer* Toolbar(QorCmdAccessChain& ioBars, const char* iName, int iView, ComponentPosition iPosition)
{
  QorCmdContainer* bar = ioBars.Container(iName);
  bar->AddView(iView, iPosition);
  return bar;
}

// The walls, flanges, bends and stamps shared by the toolbar and the INSERT menu.
void SheetMetalItems(QorCmdAccessChain& ioChain)
{
  // The calls below fix the visible order: the three walls, the "Sweep" box, the four bend
  // commands, the "Stamp" box, a separator, the pocket and the "ShePattern" box. A change here
  // shows in both the toolbar and the INSERT menu.
  const char* const walls[] = {"Wall", "WallPer", "Extrude"};
  const char* const bends[] = {"Bend", "Auto", "AutoB", "Unfold"};
  Starters(ioChain, walls);
  Box(ioChain, "Sweep", kFlanges);
  Starters(ioChain, bends);
  Box(ioChain, "Stamp", kStamps);
  ioChain.Separator("NewSeparator001");
  ioChain.Starter("ShePocket");
  Box(ioChain, "ShePattern", kPatterns);
}

// These headers are not rows of kHeaders, so CreateCommands does not make them; the starters only
// refer to them by name.
void WireframeStarters(QorCmdAccessChain& ioChain)
{
  ioChain.Starter("Point", "QorHybridPartPoint", "PrtPoint");
  ioChain.Starter("Line", "QorHybridPartLine", "PrtLine");
  ioChain.Starter("Plane", "QorHybridPartPlane", "PrtPlane");
}
}  // namespace

// Supplies the workshop's configuration through its tie to QorIPrtWksConfiguration. CreateCommands
// makes the headers, and CreateWorkbench arranges starters that refer to them by name, so the two
// must agree on those names.
class SheWorkshop : public QorBaseUnknown {
  QOR_DECLARE_CLASS(SheWorkshop)
public:
  void CreateCommands()
  {
    // The pointer is not kept, so nothing in this class can reach or delete a header after it is
    // made.
    for (const HeaderRow& h : kHeaders) new QorSheCommandHeader(h.name, "SheetDesignUI", h.commandClass, nullptr, h.flags);
  }

  QorCmdWorkbench* CreateWorkbench()
  {
    // The same name is tested in SheWorkshopFactory::Support and begins the late type
    // "SheWorkshop_init" that QorSheWorkshopInit extends, so the three must change together.
    auto* wb = new QorCmdWorkbench("SheWorkshop", 1);
    wb->SetPriority(50);
    wb->SetTitle("Sheet Metal Design", 0);
    QorCmdAccessChain bars(wb);

    QorCmdAccessChain sheet(Toolbar(bars, "Sheetmetal", 1, 3));
    sheet.Starter("Select", "SelectHeader");
    sheet.Separator("SelectSeparator");
    sheet.Starter("ShePart");
    sheet.Separator("ShePartSeparator");
    sheet.Starter("Sketch", "SketchHeader", "PrtSketch");
    sheet.Separator("SketchSeparator");
    SheetMetalItems(sheet);

    QorCmdAccessChain tools(Toolbar(bars, "SheTools", 0, 1));
    tools.Starter("Update", "UpdateHeader", "PrtUpdate");

    QorCmdAccessChain constraint(Toolbar(bars, "ShmConstraint", 1, 3));
    constraint.Starter("ConstraintWithPanel", "ConstraintWithPanel", "PrtConstraintWithPanel");
    constraint.Starter("Constraint", "CreateConstraint", "PrtConstraint");

    // The wireframe commands are offered twice, with the same view value: directly on the first
    // bar, and grouped in one container on the second.
    QorCmdAccessChain wire1(Toolbar(bars, "SheWireframe1", -1, 3));
    WireframeStarters(wire1);
    QorCmdAccessChain wire2(Toolbar(bars, "SheWireframe2", -1, 3));
    QorCmdAccessChain wireBox(wire2.Container("ContainerWire", "PrtContainerWire"));
    WireframeStarters(wireBox);

    // The menu bar is built as a separate tree and belongs to the workbench only once SetMenu is
    // called at the end.
    auto* menuBar = new QorCmdContainer("SheMenu", 1);
    QorCmdAccessChain menus(menuBar);
    QorCmdAccessChain edit(menus.Container("EDIT", nullptr, "TOOLS"));
    edit.Separator("NewSeparator003", "NewSeparator001");
    edit.Starter("Update", "UpdateHeader", "PrtUpdate", "NewSeparator001");
    edit.Separator("NewSeparator005", "Property");
    edit.Starter("ActiveObject", "SetCurrentFeature", "PrtActiveObject");
    // The result is dropped because no item is added to this menu here; the same holds for TOOLS
    // and WINDOW below.
    menus.Container("VIEW", nullptr, "TOOLS");
    QorCmdAccessChain insert(menus.Container("INSERT", nullptr, "TOOLS"));
    QorCmdAccessChain constraints(insert.Container("ShmConstraint"));
    constraints.Starter("Constraint", "CreateConstraint", "PrtConstraint");
    constraints.Starter("ConstraintWithPanel", "ConstraintWithPanel", "PrtConstraintWithPanel");
    insert.Starter("ShePart");
    insert.Separator("ShePartSeparator");
    insert.Starter("Sketch", "SketchHeader", "PrtSketch");
    insert.Separator("NewSeparator001");
    SheetMetalItems(insert);
    menus.Container("TOOLS", nullptr, "TOOLS");
    menus.Container("WINDOW", nullptr, "HELP");
    wb->SetMenu(menuBar);
    return wb;
  }

  // The name is taken from the interface class itself, so it cannot drift from the interface that
  // addins implement.
  const char* GetAddinInterface() { return QorISheetMetalWorkshopAddin::ClassName(); }
  // Both lists are left as the caller passed them.
  void GetCustomInterfaces(QorListOfIID*, QorListOfIID*) {}
};
QOR_IMPLEMENT_CLASS_NOCREATE(SheWorkshop, QorBaseUnknown, QorKindClass, "QorNull", "SheetDesignUI")
QOR_TIE(QorIPrtWksConfiguration, SheWorkshop)

class SheWorkshopFactory : public QorWorkshopFactory {
  QOR_DECLARE_CLASS(SheWorkshopFactory)
public:
  // Answers 1 for "SheWorkshop" and 0 for any other name.
  unsigned char Support(const QorUnicodeString& iName) { return iName == "SheWorkshop" ? 1 : 0; }
  // Each call makes a new SheWorkshop. The name is not compared with Support's here, only passed
  // on to QorAnswerByName.
  QorBaseUnknown* Create(const QorUnicodeString& iName) { return QorAnswerByName(new SheWorkshop, iName); }
};
QOR_IMPLEMENT_CLASS(SheWorkshopFactory, QorWorkshopFactory, QorKindDataExtension, "QorApplicationFrame",
                    "SheetDesignUI")
QOR_TIE_PLAIN(QorISheWorkshopFactory, SheWorkshopFactory)

// ---------------------------------------------------------------------------------------------------
// Entering the workshop puts the part's current feature in a solid body.

class QorSheWorkshopInit : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSheWorkshopInit)
public:
  // Leaves the current feature alone where it can. It is reset in two cases: when neither the
  // current feature nor the current tool answers the interfaces asked of them, or when the current
  // feature is a mechanical one whose father is not a QorIMechanicalTool.
  void Init()
  {
    QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
    if (!editor) return;
    QorPathElement path = editor->GetUIActivePath();
    // The part is sought on the UI-active path, so it is the one being edited. When the path holds
    // no part, nothing is changed.
    QorIPrtPart_var part(path.SearchObject(QorIPrtPart::ClassName()), QorAdopt);
    if (!part) return;
    QorIShapeFeatureBody_var feature(static_cast<QorBaseUnknown*>(part->GetCurrentFeature()));
    QorIMechanicalTool_var currentBody(static_cast<QorBaseUnknown*>(part->GetCurrentTool()));
    // Both must be missing: a current body without a current shape feature is a valid place to
    // work and is kept by the next test.
    if (!feature && !currentBody) {
      ResetCurrentFeature(editor, part);
      return;
    }
    if (!feature) return;
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(feature));
    if (!mechanical) return;
    // The father decides whether the feature already sits in a body. If it answers
    // QorIMechanicalTool, the user's current feature stays.
    QorIMechanicalTool_var holder(static_cast<QorBaseUnknown*>(mechanical->GetMechanicalFather()));
    if (!holder) ResetCurrentFeature(editor, part);
  }
  // Nothing is undone on leaving: a current feature chosen by Init remains current.
  void Exit() {}

private:
  // The last feature of the main body, followed down through the bodies that its trailing boolean
  // operations bring in, becomes current (the main body itself when it is empty).
  void ResetCurrentFeature(QorFrmEditor* iEditor, const QorIPrtPart_var& iPart)
  {
    QorIBasicTool_var mainBody = iPart->GetMainTool();
    QorIMechanicalTool_var solid(static_cast<QorBaseUnknown*>(mainBody));
    if (!solid) return;
    QorISpecObject_var last = solid->GetLastFeature();
    // candidate is the feature being examined, while last keeps the latest non-empty one. If a
    // brought body is empty, candidate becomes empty and ends the loop, and last still holds the
    // boolean that brought it.
    QorISpecObject_var candidate = last;
    // Holds the booleans already followed, by implementation pointer, so that one feature reached
    // through different interface pointers counts once. Without it, bodies that bring each other
    // in would loop forever.
    std::set<QorBaseUnknown*> walked;
    while (candidate) {
      // If the main body ends with boolean A, which brings in body B ending with pad P, the first
      // pass moves from A to P. The second finds that P is not a boolean and stops, so P becomes
      // current.
      QorIPrtBooleanOperation_var boolean(static_cast<QorBaseUnknown*>(candidate));
      // A boolean already passed brings the walk back: it ends there.
      if (!boolean || !walked.insert(candidate->GetImpl()).second) break;
      QorIMechanicalTool_var brought(static_cast<QorBaseUnknown*>(boolean->GetBroughtBody()));
      if (!brought) break;
      candidate = brought->GetLastFeature();
      if (candidate) last = candidate;
    }
    QorIPrtManagement_var management(static_cast<QorBaseUnknown*>(iPart));
    if (!management) return;
    // last is empty only when the main body has no last feature. The explicit conversion gives
    // both branches of the conditional the same type.
    management->SetCurrentFeature(last ? last : QorISpecObject_var(static_cast<QorBaseUnknown*>(mainBody)));
    // The headers are refreshed after the current feature is set, so that they are evaluated
    // against the new one. An editor without this interface simply skips the refresh.
    QorIMMUICmdHeaderManager_var headers(static_cast<QorBaseUnknown*>(iEditor));
    if (headers) headers->UpdateHeaders(static_cast<QorBaseUnknown*>(iPart));
  }
};
QOR_IMPLEMENT_CLASS(QorSheWorkshopInit, QorExtensionAdapter, QorKindDataExtension, "SheWorkshop_init", "SheetDesignUI")
QOR_TIE(QorIWorkbenchInitialization, QorSheWorkshopInit)
