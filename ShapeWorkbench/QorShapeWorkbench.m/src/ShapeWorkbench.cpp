// The shape-design workbench: its factory on the frame, its configuration and its layout (the newer
// one from version 4 on, the older one before).
#include "QorShapeWorkbenchInternal.h"

#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorShapeDesignUI.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorMetaClass.h"

#include <string>

// Builds the shape-design workbench for the frame. The frame is queried for the factory interface,
// the factory answers a workbench name with a configuration object, and that object first makes
// the command headers and then the tree of toolbars and menus. Starters refer to headers by name,
// so a layout is complete when the headers of the same version and environment have been made. The
// version is read once per layout and handed down as a flag to the builders whose content depends
// on it. Order in the code is order on screen, because items are chained as they are added.
#define QorIShapeDesignWorkshopFactory_OPS(X)
// The operation list is empty, so the interface adds no method to QorIGenericFactory; it exists to
// be asked for by its own name and identifier.
QOR_DECLARE_INTERFACE(QorIShapeDesignWorkshopFactory, QorIGenericFactory, QorIShapeDesignWorkshopFactory_OPS)
QOR_IMPLEMENT_INTERFACE(QorIShapeDesignWorkshopFactory, QorIGenericFactory, "{89D6ECE4-4E38-0000-0280-020C71000000}",
                        "ShapeWorkbench")

#define QorIShapeDesignWorkshopToolbar_OPS(X)
QOR_DECLARE_INTERFACE(QorIShapeDesignWorkshopToolbar, QorIWorkbench, QorIShapeDesignWorkshopToolbar_OPS)
QOR_IMPLEMENT_INTERFACE(QorIShapeDesignWorkshopToolbar, QorIWorkbench, "{89D6E9FD-4DF9-0000-0280-020C71000000}",
                        "ShapeWorkbench")

using namespace QorShapeWorkbench;

namespace {
// Named puts this before an item name to get its header name, so it must match the way the headers
// are registered.
const std::string kPrefix = "QorShapeDesign";

// Items of the layout: separators carry a blank title; starters of the INSERT menu's containers carry
// their header's name as customer name.
class Items : public QorCmdAccessChain {
public:
  // Wraps one container; what is added through this object becomes a child of that container, in
  // call order. With iCustomers set, starters added by Bound and Named also get a customer name.
  explicit Items(QorCmdContainer* iContainer, bool iCustomers = false)
      : QorCmdAccessChain(iContainer), _customers(iCustomers)
  {
  }
  // For items whose own name differs from the end of their header name, such as Extract, which
  // starts QorShapeDesignExtractSolide.
  QorCmdStarter* Bound(const char* iName, const std::string& iHeader)
  {
    // A null customer name leaves the starter without one, as on the toolbars. Calls that go
    // straight to Starter bypass this choice and give their own customer name or none.
    return Starter(iName, iHeader.c_str(), _customers ? iHeader.c_str() : nullptr);
  }
  // Bound to "QorShapeDesign" followed by its own name.
  void Named(std::initializer_list<const char*> iNames)
  {
    // "Extrude" becomes an item Extrude bound to QorShapeDesignExtrude, so the short names listed
    // by callers have to be exact header endings.
    for (const char* n : iNames) Bound(n, kPrefix + n);
  }
  QorCmdSeparator* Blank(const char* iName, const char* iAnchor = nullptr)
  {
    QorCmdSeparator* s = Separator(iName, iAnchor);
    s->SetTitle(" ", 0);
    return s;
  }
  // A container inside the INSERT menu: its own name as customer name.
  QorCmdContainer* Menu(const char* iName) { return Container(iName, iName); }

private:
  bool _customers;
};

// Adds a toolbar to the workbench and gives it a view with first argument 1 at the given position.
// With position 3 the layout dump shows view(1,3).
QorCmdContainer* Toolbar(Items& ioBars, const char* iName, ComponentPosition iPosition)
{
  QorCmdContainer* bar = ioBars.Container(iName);
  bar->AddView(1, iPosition);
  return bar;
}

// Same content in both versions; only the environment changes it.
void SelectToolbar(Items& ioBars)
{
  Items t(Toolbar(ioBars, "ShapeDesignToolBarSelect", 3));
  t.Starter("Select", "SelectHeader");
  t.Blank("QorCmdSeparatorSelect2Separator");
  // A return of 0 means the variable was found, whatever its value, so even an empty
  // OPENFEATURE_ZEB3 adds the item. It lands between the separator and Sketch because of its place
  // here.
  if (QorGetEnvValue("OPENFEATURE_ZEB3", nullptr) == 0) t.Starter("ExitWorkbench", "QorExitWorkbench");
  t.Starter("Sketch", "SketchHeader");
}

// The newer layout groups the point and curve starters in boxes of two. The older one has single
// starters, since version 3 makes neither the multiple-point nor the helix header and a starter
// for them would name nothing.
void WireFrameToolbar(Items& ioBars, bool iNew)
{
  Items t(Toolbar(ioBars, "ShapeDesignToolBarWireFrame", 3));
  if (iNew) {
    Items box(t.Container("ContainerPoint"));
    box.Bound("Point", "QorShapeDesignPoint");
    box.Bound("MultiplePoint", "QorShapeDesignMultiplePoint");
  } else {
    t.Bound("Point", "QorShapeDesignPoint");
  }
  t.Bound("Line", "QorShapeDesignLine");
  t.Bound("Plane", "QorShapeDesignPlane");
  t.Blank("QorCmdSeparatorWire10Separator");
  // The toolbar calls this item Projection while the INSERT menu calls it Project; both start the
  // same header, so a renamed header has to be changed in both places.
  t.Bound("Projection", "QorShapeDesignProject");
  t.Bound("Intersection", "QorShapeDesignIntersect");
  t.Blank("QorCmdSeparatorWire4Separator");
  t.Bound("Circle", "QorShapeDesignCircle");
  if (iNew) {
    // The box and its first starter share the name Curve. They sit on different levels of the
    // tree, so looking up Curve among the toolbar's own children finds the box.
    Items box(t.Container("Curve"));
    box.Bound("Curve", "QorShapeDesignCurve");
    box.Bound("Helix", "QorShapeDesignHelix");
  } else {
    t.Bound("Curve", "QorShapeDesignCurve");
  }
  Items connection(t.Container("Connection"));
  connection.Bound("Corner", "QorShapeDesignCorner");
  connection.Bound("Connect", "QorShapeDesignConnect");
  t.Bound("Parallel", "QorShapeDesignParallel");
  t.Bound("Boundary", "QorShapeDesignBoundary");
}

void SurfaceToolbar(Items& ioBars)
{
  Items t(Toolbar(ioBars, "ShapeDesignToolBarSurf", 3));
  t.Named({"Extrude", "Revol", "Offset", "Sweep", "Fill", "Loft"});
  t.Bound("Extract", "QorShapeDesignExtractSolide");
}

// Shared by the FilletAll box and the modification menu, which keeps their order and headers
// equal. Customer names follow the Items passed in: none on the toolbar, the header names in the
// menu.
void Fillets(Items& ioItems)
{
  ioItems.Bound("Fillet", "QorShapeDesignFillet");
  ioItems.Bound("FilletE", "QorShapeDesignFilletEdge");
  ioItems.Bound("FilletV", "QorShapeDesignFilletVar");
  ioItems.Bound("FilletFace", "QorShapeDesignFilletFace");
  ioItems.Bound("FilletTritangent", "QorShapeDesignTriFillet");
}

void ModificationToolbar(Items& ioBars)
{
  Items t(Toolbar(ioBars, "ShapeDesignToolBarModif", 3));
  t.Bound("Assemble", "QorShapeDesignAssemble");
  Items trim(t.Container("TrimSplit"));
  trim.Named({"Split", "Trim"});
  Items fillets(t.Container("FilletAll"));
  Fillets(fillets);
  Items transform(t.Container("Transfor"));
  transform.Named({"Translate", "Rotate", "Symmetry", "Scaling", "Affinity"});
  t.Bound("Extrapol", "QorShapeDesignExtrapol");
  // The two headers behind these starters exist when TARVOSEN is defined, so the box depends on
  // the same test.
  if (IsTarvosenSet()) {
    Items box(t.Container("Tarvosen"));
    box.Named({"Develop", "Extremum"});
  }
}

void ToolsToolbar(Items& ioBars, bool iNew)
{
  Items t(Toolbar(ioBars, "ShapeDesignToolBarTools", 1));
  t.Starter("Update", "UpdateHeader");
  t.Bound("Graph", "QorShapeDesignAddGraph");
  if (iNew) {
    Items grid(t.Container("Grid"));
    grid.Bound("OnSupport", "QorShapeDesignShowGrid");
    grid.Bound("SnapGrid", "QorShapeDesignSnapGrid");
  } else {
    // Item and header names are the same as in the newer grid box, but in version 3 the header
    // behind them is a command and not a toggle.
    t.Bound("OnSupport", "QorShapeDesignShowGrid");
  }
  t.Bound("DatumMode", "QorShapeDesignDatumMode");
  if (iNew) t.Bound("UdfCata", "QorShapeDesignUdf4");
}

// Both starters use platform headers named like the items, without the workbench's prefix, so
// Bound and Named do not fit here.
void Constraints(Items& ioItems)
{
  ioItems.Starter("CreateConstraint", "CreateConstraint");
  ioItems.Starter("ConstraintWithPanel", "ConstraintWithPanel");
}

// The analysis starters: the workbench's headers in the newer workbench, the platform's before.
void Analyses(Items& ioItems, bool iNew, const char* iSeparator)
{
  // Item names stay the same in both versions and just the header changes. The caller supplies the
  // separator name because toolbar and menu use different ones.
  ioItems.Starter("ConnectChecker", iNew ? "QorShapeDesignConnectChecker" : "ConnectCheckerHead");
  ioItems.Blank(iSeparator);
  ioItems.Starter("DraftAnalysisHead", iNew ? "QorShapeDesignDraftAnalysis" : "DraftAnalysisHead");
  ioItems.Starter("GaussCurvatureHead", iNew ? "QorShapeDesignGaussCurvature" : "GaussCurvatureHead");
}

// Version 4 has two toolbars, while the older layout puts the constraints, a separator and the
// Analyse box on one.
void ConstraintAndAnalysisToolbars(Items& ioBars, bool iNew)
{
  if (iNew) {
    Items constraint(Toolbar(ioBars, "ShapeDesignToolBarConstraint", 1));
    Constraints(constraint);
    Items analyse(Toolbar(ioBars, "ShapeDesignToolBarAnalyse", 1));
    Items box(analyse.Container("Analyse"));
    Analyses(box, true, "QorCmdSeparatorAnalyse2Separator");
  } else {
    Items t(Toolbar(ioBars, "ShapeDesignToolBarConstraintAnalyse", 1));
    Constraints(t);
    t.Blank("QorCmdSeparatorConstraint3Separator");
    Items box(t.Container("Analyse"));
    Analyses(box, false, "QorCmdSeparatorAnalyse6Separator");
  }
}

void EditMenu(Items& ioMenus)
{
  Items m(ioMenus.Container("EDIT", nullptr, "TOOLS"));
  m.Blank("QorCmdSeparator4101Separator", "NewSeparator001");
  // The arguments are item name, header, customer name and anchor; this starter shares its anchor
  // with the separator above it.
  m.Starter("Update", "UpdateHeader", "PrtUpdate", "NewSeparator001");
  m.Blank("QorCmdSeparator4103Separator", "Property");
  m.Starter("ActiveObject", "SetCurrentFeature", "PrtActiveObject");
}

void InsertMenu(Items& ioMenus, bool iNew)
{
  Items m(ioMenus.Container("INSERT", nullptr, "TOOLS"));
  m.Starter("ShapeDesignBody", "QorShapeDesignCreateBody", "WsmBody");
  m.Blank("QorCmdSeparator4303Separator");
  m.Starter("Sketch", "SketchHeader", "PrtSketch");
  m.Blank("QorCmdSeparator4305Separator");

  Items wire(m.Menu("ShapeDesignWireFrame"), true);
  wire.Named({"Point"});
  // Named is called in pieces so that MultiplePoint can come between Point and Line without a
  // second copy of the list.
  if (iNew) wire.Named({"MultiplePoint"});
  wire.Named({"Line", "Plane"});
  wire.Blank("QorCmdSeparator430611Separator");
  wire.Named({"Project", "Intersect"});
  wire.Blank("QorCmdSeparator43064Separator");
  wire.Named({"Circle", "Curve"});
  if (iNew) wire.Named({"Helix"});
  wire.Named({"Corner", "Connect", "Parallel", "Boundary"});

  Items surface(m.Menu("ShapeDesignSurfac"), true);
  surface.Named({"Extrude", "Revol", "Offset", "Sweep", "Fill", "Loft"});
  surface.Bound("Extract", "QorShapeDesignExtractSolide");

  Items modif(m.Menu("ShapeDesignModif"), true);
  modif.Named({"Assemble", "Split", "Trim"});
  modif.Blank("QorCmdSeparator43084Separator");
  Fillets(modif);
  modif.Blank("QorCmdSeparator43087Separator");
  modif.Named({"Translate", "Rotate", "Symmetry", "Scaling", "Affinity"});
  modif.Blank("QorCmdSeparator430813Separator");
  // Inverse and Near appear in this menu and on no toolbar.
  modif.Named({"Extrapol", "Inverse", "Near"});
  if (IsTarvosenSet()) modif.Named({"Develop", "Extremum"});

  // In the newer layout just demo matters, because the template starters are always in its Advance
  // menu; the older one adds them when either variable is set.
  const int tarvosen = IsTarvosenSet(), demo = IsUserFeatureDemoSet();
  if (iNew) {
    m.Blank("QorCmdSeparator43085Separator");
    Items constraint(m.Menu("ShapeDesignConstraint"));
    Constraints(constraint);
    Items analyse(m.Menu("ShapeDesignAnalyse"));
    Analyses(analyse, true, "QorCmdSeparator430952Separator");
    m.Blank("QorCmdSeparator43010Separator");
    Items advance(m.Menu("ShapeDesignAdvance"), true);
    // The second place of this header in the INSERT menu; the longer item name sets it apart from
    // MultiplePoint in the wire-frame menu.
    advance.Bound("ShapeDesignMultiplePoint", "QorShapeDesignMultiplePoint");
    advance.Bound("ShapeDesignMultiple", "QorShapeDesignMultiple");
    advance.Blank("QorCmdSeparator43014Separator");
    advance.Bound("DuplicateBody", "QorShapeDesignDuplicateBody");
    advance.Blank("QorCmdSeparator43016Separator");
    advance.Bound("CreatePowerCopy", "QorShapeDesignTemplate1");
    advance.Bound("InstPowerCopy", "QorShapeDesignTemplate2");
    advance.Starter("UdfSave", "QorShapeDesignUdf3", "CUSTOMIZE");
    // Two starters are enough here, as Udf3 is in the Advance menu and Udf4 on the tools toolbar
    // and in the TOOLS menu.
    if (demo) {
      Items udf(m.Menu("ShapeDesignUdf"), true);
      udf.Bound("CreateUdf", "QorShapeDesignUdf1");
      udf.Bound("InstUdf", "QorShapeDesignUdf2");
    }
    // What follows is the older layout's end of the menu.
    return;
  }
  Items analyse(m.Menu("ShapeDesignConstraintAnalyse"));
  Constraints(analyse);
  analyse.Blank("QorCmdSeparator43093Separator");
  analyse.Starter("ConnectChecker", "ConnectCheckerHead");
  analyse.Blank("QorCmdSeparator43095Separator");
  analyse.Starter("DraftAnalysisHead", "DraftAnalysisHead");
  analyse.Starter("GaussCurvatureHead", "GaussCurvatureHead");
  // One separator and one template menu serve both variables, so setting both does not double
  // them.
  if (tarvosen || demo) {
    m.Blank("QorCmdSeparator4309Separator");
    Items templates(m.Menu("ShapeDesignTemplate"), true);
    templates.Bound("CreateTemplate", "QorShapeDesignTemplate1");
    templates.Bound("InstTemplate", "QorShapeDesignTemplate2");
    templates.Blank("QorCmdSeparator43103Separator");
    templates.Bound("DuplicateBody", "QorShapeDesignDuplicateBody");
  }
  if (demo) {
    Items udf(m.Menu("ShapeDesignUdf"), true);
    udf.Bound("CreateUdf", "QorShapeDesignUdf1");
    udf.Bound("InstUdf", "QorShapeDesignUdf2");
    // In the older layout Udf3 and Udf4 have no other place than this menu.
    udf.Bound("UdfSave", "QorShapeDesignUdf3");
    udf.Bound("UdfCata", "QorShapeDesignUdf4");
  }
}

void ToolsMenu(Items& ioMenus, bool iNew)
{
  Items m(ioMenus.Container("TOOLS", nullptr, "TOOLS"));
  m.Starter("ParentChildren", "ParentChildren", "PrtParentChildren", "CUSTOMIZE");
  // A plain access that is neither starter, separator nor container, so it is built by hand and
  // its anchor set before it joins the chain.
  auto* access = new QorCmdAccess("QorCmdAccess4402Access", 1, 0);
  access->SetAnchorName("CUSTOMIZE");
  m.Add(access);
  // The null customer name is passed just to reach the anchor argument.
  m.Starter("ShapeDesignEditor", "QorShapeDesignAddGraph", nullptr, "CUSTOMIZE");
  m.Starter("ShapeDesignOnSupport", "QorShapeDesignShowGrid", nullptr, "CUSTOMIZE");
  if (iNew) {
    m.Starter("ShapeDesignSnapGrid", "QorShapeDesignSnapGrid", nullptr, "CUSTOMIZE");
    m.Starter("UdfCata", "QorShapeDesignUdf4", nullptr, "CUSTOMIZE");
  }
  m.Blank(iNew ? "QorCmdSeparator4407Separator" : "QorCmdSeparator4406Separator", "CUSTOMIZE");
}
}  // namespace

// The configuration object the factory hands out. It holds no data of its own, so the headers and
// the layout depend on the settings and environment at the time of the calls.
class ShapeWorkbench : public QorBaseUnknown {
  QOR_DECLARE_CLASS(ShapeWorkbench)
public:
  // The qualified name is needed: a bare CreateCommands() would find this method and recurse
  // without end.
  void CreateCommands() { QorShapeWorkbench::CreateCommands(); }

  // Builds a new tree per call and returns it to the caller, who releases it. CreateCommands
  // should have run under the same version, or starters may name headers that do not exist.
  QorCmdWorkbench* CreateWorkbench()
  {
    auto* wb = new QorCmdWorkbench("ShapeWorkbench", 1);
    wb->SetPriority(55);
    wb->SetTitle("Shape Design Workbench", 0);
    // Read once so that toolbars and menus of one tree agree even if the setting changes between
    // two calls.
    const bool isNew = IsNewVersion();
    Items bars(wb);
    SelectToolbar(bars);
    WireFrameToolbar(bars, isNew);
    SurfaceToolbar(bars);
    ModificationToolbar(bars);
    ToolsToolbar(bars, isNew);
    ConstraintAndAnalysisToolbars(bars, isNew);

    auto* menuBar = new QorCmdContainer("PartMenu", 1);
    Items menus(menuBar);
    EditMenu(menus);
    // VIEW and WINDOW get no items from this workbench; they are there as empty containers at
    // their place in the bar.
    menus.Container("VIEW", nullptr, "TOOLS");
    InsertMenu(menus, isNew);
    ToolsMenu(menus, isNew);
    menus.Container("WINDOW", nullptr, "HELP");
    wb->SetMenu(menuBar);
    return wb;
  }

  const char* GetAddinInterface() { return QorIShapeDesignWorkshopAddin::ClassName(); }
  // Leaves both lists as they are, so no custom interfaces are announced.
  void GetCustomInterfaces(QorListOfIID*, QorListOfIID*) {}
};
QOR_IMPLEMENT_CLASS_NOCREATE(ShapeWorkbench, QorBaseUnknown, QorKindClass, "QorNull", "ShapeWorkbench")
QOR_TIE_PLAIN(QorIPrtWksConfiguration, ShapeWorkbench)

class ShapeWorkbenchFactory : public QorWorkshopFactory {
  QOR_DECLARE_CLASS(ShapeWorkbenchFactory)
public:
  // The comparison is exact, case included: "shapeworkbench" gives 0.
  unsigned char Support(const QorUnicodeString& iName) { return iName == "ShapeWorkbench" ? 1 : 0; }
  // Makes a new configuration per call and lets QorAnswerByName decide by the name; for another
  // name such as "SheWorkshop" the caller gets null.
  QorBaseUnknown* Create(const QorUnicodeString& iName) { return QorAnswerByName(new ShapeWorkbench, iName); }
};
// Declared as a data extension of QorApplicationFrame, which is why querying the frame for the
// factory interface arrives here.
QOR_IMPLEMENT_CLASS(ShapeWorkbenchFactory, QorWorkshopFactory, QorKindDataExtension, "QorApplicationFrame",
                    "ShapeWorkbench")
QOR_TIE_PLAIN(QorIShapeDesignWorkshopFactory, ShapeWorkbenchFactory)
