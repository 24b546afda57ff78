// The sheet-metal workshop reached through the dictionary as the frame reaches it: its factory, its
// headers and workbench, and its initialisation on parts made of fixture bodies and features.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorTestSupport.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>

// ---------------------------------------------------------------------------------------------------
// Fixture parts: specification objects of test late types whose part, body and feature interfaces
// answer what each case sets.

namespace {
// One record shape serves parts, bodies and features, and the type of the object decides which
// links matter: current, currentBody and mainBody for a part, last for a solid body, holder for a
// feature, brought for a boolean.
struct FixtureLinks {
  QorISpecObject_var current, currentBody, mainBody, last, holder, brought;
};
// Keyed by the address of the implementation, so a leftover entry could be met by a later object
// at the same address. SetUp and TearDown both clear it, and TearDown does so before the session
// goes, as the values are handles on objects of its document.
std::map<QorBaseUnknown*, FixtureLinks> gLinks;
// Going through GetImpl makes a handle on the object and the extension answering for it reach the
// same entry. The first request creates an entry whose links are all null, so a case sets just the
// links it needs. The object itself must not be null.
FixtureLinks& Links(QorBaseUnknown* iObject) { return gLinks[iObject->GetImpl()]; }

QorIBasicTool_var Tool(const QorISpecObject_var& iBody) { return QorIBasicTool_var(static_cast<QorBaseUnknown*>(iBody)); }
}  // namespace

// A single implementation of the part, body and feature methods, shared by the fixture types. They
// differ in the interfaces tied to them below, and that is what tells the workshop a solid body
// from a geometric set: SheFixSolid answers QorIMechanicalTool, SheFixSet does not. Methods
// without a link behind them return null, zero or E_NOTIMPL.
class SheFixtureExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(SheFixtureExt)
public:
  FixtureLinks& L() { return Links(GetImpl()); }
  // Part
  QorISpecObject_var GetCurrentFeature() { return L().current; }
  // Kept apart from the main body, so that a case can make a geometric set current while the main
  // body stays solid.
  QorIBasicTool_var GetCurrentTool() { return Tool(L().currentBody); }
  QorIBasicTool_var GetMainTool() { return Tool(L().mainBody); }
  HRESULT GetBodies(QorListValQorISpecObject_var&) { return E_NOTIMPL; }
  QorISpecObject_var CreateBody(const QorUnicodeString&) { return {}; }
  // Writes the link that the cases read back after entering the workshop, which is how they see
  // the feature it chose. SheFixBarePart inherits this method too but has no QorIPrtManagement
  // tie.
  HRESULT SetCurrentFeature(const QorISpecObject_var& iFeature)
  {
    L().current = iFeature;
    return S_OK;
  }
  // Solid body
  QorISpecObject_var GetFirstFeature() { return {}; }
  // Null stands for an empty body.
  QorISpecObject_var GetLastFeature() { return L().last; }
  QorISpecAttribute_var GetResultAttribute() { return {}; }
  QorISpecObject_var GetResultShapeFeature() { return {}; }
  // Mechanical feature
  QorISpecObject_var GetPart() { return {}; }
  // Stays null unless a case sets it. The wireframe features of the cases have no holder, so there
  // the current body has to decide.
  QorISpecObject_var GetMechanicalFather() { return L().holder; }
  HRESULT SetMechanicalFather(const QorISpecObject_var&) { return E_NOTIMPL; }
  QorISpecObject_var GetPreviousFeature() { return {}; }
  HRESULT SetUsedBy(const QorISpecObject_var&) { return E_NOTIMPL; }
  QorISpecObject_var GetUsedBy() { return {}; }
  // Shape feature
  QorISpecObject_var GetResultOUT() { return {}; }
  int SetBodyOUT(const QorBaseUnknown_var&) { return 0; }
  int SetBodyOUT(QorListValQorBaseUnknown_var*) { return 0; }
  QorListValQorBaseUnknown_var* GetBodyIN(const char*) { return nullptr; }
  QorListValQorBaseUnknown_var* GetShape(const char*) { return nullptr; }
  void SetShape(const QorBaseUnknown_var&) {}
  QorISpecObject_var GetPreviousShape() { return {}; }
  QorISpecObject_var GetNextShape() { return {}; }
  QorISpecObject_var GetFeature() { return {}; }
  // Boolean operation
  QorISpecObject_var GetBroughtBody() { return L().brought; }
};
QOR_IMPLEMENT_CLASS_NOCREATE(SheFixtureExt, QorExtensionAdapter, QorKindClass, "QorNull", "SheetDesignUI")

#define SHE_FIXTURE(Class, LateType)                                                            \
  class Class : public SheFixtureExt {                                                          \
    QOR_DECLARE_CLASS(Class)                                                                    \
  };                                                                                            \
  QOR_IMPLEMENT_CLASS(Class, SheFixtureExt, QorKindDataExtension, LateType, "SheetDesignUI")

SHE_FIXTURE(SheFixturePart, "SheFixPart")
QOR_TIE(QorIPrtPart, SheFixturePart)
QOR_TIE(QorIPrtManagement, SheFixturePart)
SHE_FIXTURE(SheFixtureBarePart, "SheFixBarePart")
QOR_TIE(QorIPrtPart, SheFixtureBarePart)
SHE_FIXTURE(SheFixtureSolid, "SheFixSolid")
QOR_TIE(QorIBasicTool, SheFixtureSolid)
QOR_TIE(QorIMechanicalTool, SheFixtureSolid)
QOR_TIE(QorIMechanicalFeature, SheFixtureSolid)
SHE_FIXTURE(SheFixtureSet, "SheFixSet")
QOR_TIE(QorIBasicTool, SheFixtureSet)
QOR_TIE(QorIMechanicalFeature, SheFixtureSet)
SHE_FIXTURE(SheFixtureShape, "SheFixShape")
QOR_TIE(QorIShapeFeatureBody, SheFixtureShape)
QOR_TIE(QorIMechanicalFeature, SheFixtureShape)
SHE_FIXTURE(SheFixtureBoolean, "SheFixBoolean")
QOR_TIE(QorIShapeFeatureBody, SheFixtureBoolean)
QOR_TIE(QorIMechanicalFeature, SheFixtureBoolean)
QOR_TIE(QorIPrtBooleanOperation, SheFixtureBoolean)
SHE_FIXTURE(SheFixtureWire, "SheFixWire")
QOR_TIE(QorIMechanicalFeature, SheFixtureWire)

namespace {
// Make and serial have to be public: the build functions of the cases reach them through a
// WorkshopTest reference, and C++ does not let a derived test class use protected members that
// way.
class WorkshopTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    gLinks.clear();
    session = new QorUISession;
    editor = session->NewDocument("QorPart");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use editor without
    // checking it. TearDown still runs and deletes the session.
    ASSERT_TRUE(editor);
  }
  // The order matters: the links let go of their handles first, then the session is deleted, then
  // the documents still open are closed. The undo log is cleared last, so that nothing recorded on
  // the way reaches the next test.
  void TearDown() override
  {
    gLinks.clear();
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }

public:
  // A new object of a fixture type in the document.
  QorISpecObject_var Make(const char* iType, const char* iName)
  {
    QorIContainer_var c(session->GetDocument()->GetSpecContainer(), QorAdopt);
    // The start-up of a type is looked for first and created when the container has none, so later
    // objects of the type in the same document are instances of the same start-up.
    QorISpecObject_var startUp(FindStartUp("QorISpecObject", iType, iType, c), QorAdopt);
    if (!startUp) startUp = QorISpecObject_var(CreateStartUp(iType, iType, "QorISpecObject", c, "", QorISpecObject_var()), QorAdopt);
    // In the third case Pad.1 becomes "Pad.1#3", which keeps it apart from the Pad.1 of earlier
    // cases in the same document. Within one case the names given must differ by themselves.
    std::string name = std::string(iName) + "#" + std::to_string(serial);
    return QorISpecObject_var(startUp->Instanciate(name.c_str(), c, 0), QorAdopt);
  }
  // The name given to Make.
  std::string NameOf(const QorISpecObject_var& iObject) const
  {
    // A missing feature gets a readable name, so a failed comparison prints "none" instead of
    // dereferencing a null handle.
    if (!iObject) return "none";
    std::string name = iObject->GetName().CastToCharPtr();
    // Without a '#', find returns npos and substr keeps the whole name.
    return name.substr(0, name.find('#'));
  }
  int serial = 0;  // names of a case are unique within the document
  // The factory of the workshop, on the frame.
  QorIGenericFactory_var Factory()
  {
    void* p = nullptr;
    // The pointer is set back to null on failure, so that the handle below comes out empty and the
    // caller's ASSERT_TRUE reports it.
    if (FAILED(QorApplicationFrame::GetFrame()->QueryInterface("QorISheWorkshopFactory", &p))) p = nullptr;
    return QorIGenericFactory_var(static_cast<QorBaseUnknown*>(p), QorAdopt);
  }

protected:
  // Owned by the fixture: made in SetUp, deleted in TearDown. The editor comes from it and is not
  // deleted here.
  QorUISession* session = nullptr;
  QorFrmEditor* editor = nullptr;
};

// The command class a workshop header is expected to name: QorSheCreate<header>Com but for a few.
std::string ClassOf(const std::string& iHeader)
{
  // Exceptions to the naming pattern: "Wall" gives "QorSheCreateWallCom" by the pattern, while
  // "Unfold" gives "QorSheUnfoldCom" from this table. Being local to the function, the table is
  // built at the first call, which already happens while the constants below are initialised.
  static const std::map<std::string, std::string> others = {
      {"Unfold", "QorSheUnfoldCom"}, {"Auto", "QorSheAutoCom"}, {"AutoB", "QorSheAutoBCom"},
      {"SheRectangularPattern", "QorSheCreateSheRectPattCom"}, {"SheCircularPattern", "QorSheCreateSheCircPattCom"}};
  auto other = others.find(iHeader);
  return other != others.end() ? other->second : "QorSheCreate" + iHeader + "Com";
}

// The starters of walls, flanges, bends, stamps, pocket and patterns, which the Sheetmetal toolbar and
// the INSERT menu share (at the toolbar's depth), each naming its header and the header's class.
std::string SheetMetalStarters()
{
  std::string text;
  // Appends one line per header in the format of WorkbenchDump, for example "Starter Wall -> Wall
  // [SheetDesignUI:QorSheCreateWallCom]" after the indent. Four spaces is the depth of a toolbar's
  // own items, six that of items in a container inside it.
  auto starters = [&](std::initializer_list<std::string> iHeaders, const char* iIndent) {
    for (const std::string& h : iHeaders)
      text += iIndent + ("Starter " + h + " -> " + h + " [SheetDesignUI:" + ClassOf(h) + "]\n");
  };
  starters({"Wall", "WallPer", "Extrude"}, "    ");
  text += "    Container Sweep customer=Sweep\n";
  starters({"NumFlange", "Hem", "TearDrop", "UsrFlange"}, "      ");
  // Unfold comes last here, although its header is created before Auto and AutoB. The dump is
  // compared as text, so this order has to be that of the toolbar and not that of the headers.
  starters({"Bend", "Auto", "AutoB", "Unfold"}, "    ");
  text += "    Container Stamp customer=Stamp\n";
  starters({"PointStamp", "ExtrudedHole", "CurveStamp", "SurfaceStamp", "BridgeStamp", "LouverStamp", "StiffnessStamp"},
           "      ");
  text += "    Separator NewSeparator001\n";
  starters({"ShePocket"}, "    ");
  text += "    Container ShePattern customer=ShePattern\n";
  starters({"SheRectangularPattern", "SheCircularPattern"}, "      ");
  return text;
}
// Must stay above kWorkbench: constants of one source file are initialised in the order of their
// definitions, and kWorkbench copies this text while it is being built.
const std::string kSheetMetalStarters = SheetMetalStarters();

// The text with every line indented iMore spaces further.
std::string Indented(const std::string& iText, size_t iMore)
{
  std::string out;
  bool lineStart = true;
  for (char c : iText) {
    // The indent is written with the first character of a line and not right after the newline, so
    // a text ending in a newline gets no stray spaces at its end. With iMore 4, the toolbar's
    // depth of 4 becomes the depth of 8 that items of INSERT have.
    if (lineStart) out.append(iMore, ' ');
    out += c;
    lineStart = c == '\n';
  }
  return out;
}

// The workshop's workbench: toolbars, icon boxes, starters with their headers, menus.
const std::string kWorkbench = R"(Workbench SheWorkshop priority=50 title="Sheet Metal Design"
  Container Sheetmetal view(1,3)
    Starter Select -> SelectHeader
    Separator SelectSeparator
    Starter ShePart -> ShePart [SheetDesignUI:QorSheCreateShePartCom]
    Separator ShePartSeparator
    Starter Sketch -> SketchHeader customer=PrtSketch
    Separator SketchSeparator
)" + kSheetMetalStarters + R"(  Container SheTools view(0,1)
    Starter Update -> UpdateHeader [QorPartDesignUI:QorPrtUpdateHeaderCom] customer=PrtUpdate
  Container ShmConstraint view(1,3)
    Starter ConstraintWithPanel -> ConstraintWithPanel customer=PrtConstraintWithPanel
    Starter Constraint -> CreateConstraint customer=PrtConstraint
  Container SheWireframe1 view(-1,3)
    Starter Point -> QorHybridPartPoint customer=PrtPoint
    Starter Line -> QorHybridPartLine customer=PrtLine
    Starter Plane -> QorHybridPartPlane customer=PrtPlane
  Container SheWireframe2 view(-1,3)
    Container ContainerWire customer=PrtContainerWire
      Starter Point -> QorHybridPartPoint customer=PrtPoint
      Starter Line -> QorHybridPartLine customer=PrtLine
      Starter Plane -> QorHybridPartPlane customer=PrtPlane
  MenuBar
    Container SheMenu
      Container EDIT anchor=TOOLS
        Separator NewSeparator003 anchor=NewSeparator001
        Starter Update -> UpdateHeader [QorPartDesignUI:QorPrtUpdateHeaderCom] customer=PrtUpdate anchor=NewSeparator001
        Separator NewSeparator005 anchor=Property
        Starter ActiveObject -> SetCurrentFeature [QorPartDesignUI:QorPrtSetCurrentFeatureCom] customer=PrtActiveObject
      Container VIEW anchor=TOOLS
      Container INSERT anchor=TOOLS
        Container ShmConstraint
          Starter Constraint -> CreateConstraint customer=PrtConstraint
          Starter ConstraintWithPanel -> ConstraintWithPanel customer=PrtConstraintWithPanel
        Starter ShePart -> ShePart [SheetDesignUI:QorSheCreateShePartCom]
        Separator ShePartSeparator
        Starter Sketch -> SketchHeader customer=PrtSketch
        Separator NewSeparator001
)" +
                               Indented(kSheetMetalStarters, 4) + R"(      Container TOOLS anchor=TOOLS
      Container WINDOW anchor=HELP
)";
// The header of every starter of a tree, in order.
void CollectHeaders(QorCmdAccess* iItem, std::vector<std::string>& oHeaders)
{
  // Walks the siblings through GetNext and goes down into a container before its next sibling, so
  // the headers come out in the order the dump shows them. Separators add nothing, and a null
  // first item, as of an empty container, ends the walk at once.
  for (QorCmdAccess* a = iItem; a; a = a->GetNext()) {
    if (auto* s = dynamic_cast<QorCmdStarter*>(a)) oHeaders.push_back(s->GetCommand().ToStdString());
    if (auto* c = dynamic_cast<QorCmdContainer*>(a)) CollectHeaders(c->GetChild(), oHeaders);
  }
}

QorCmdContainer* Item(QorCmdContainer* iContainer, const char* iName)
{
  // Looks at the direct items only. The result is null both when no item has the name and when the
  // item found is not a container.
  for (QorCmdAccess* a : iContainer->ListItems())
    if (a->GetName() == iName) return dynamic_cast<QorCmdContainer*>(a);
  return nullptr;
}
}  // namespace

TEST_F(WorkshopTest, TheFactoryServesTheWorkshopNameOnly)
{
  QorIGenericFactory_var factory = Factory();
  ASSERT_TRUE(factory);
  struct {
    const char* name;
    unsigned char supported;
  } cases[] = {{"SheWorkshop", 1}, {"", 0}, {"sheworkshop", 0}, {"SheWorkshop ", 0}, {"ShapeWorkbench", 0}};
  // The name has to match exactly: another case, a trailing space or an empty name is refused.
  for (auto& c : cases) EXPECT_EQ(factory->Support(c.name), c.supported) << c.name;
  // Each Create makes a new configuration, found by the name it serves.
  QorIPrtWksConfiguration_var a(factory->Create("SheWorkshop"), QorAdopt);
  QorIPrtWksConfiguration_var b(factory->Create("SheWorkshop"), QorAdopt);
  ASSERT_TRUE(a && b);
  // Compares the implementations rather than the interface handles, which proves that there are
  // two objects and not two handles on one.
  EXPECT_NE(a->GetImpl(), b->GetImpl());
  EXPECT_STREQ(a->GetImpl()->IsA(), "SheWorkshop");
  EXPECT_STREQ(a->GetAddinInterface(), "QorISheetMetalWorkshopAddin");
  EXPECT_TRUE(QorFindInterfaceId("QorISheetMetalWorkshopAddin"));
  QorListOfIID l1, l2;
  a->GetCustomInterfaces(&l1, &l2);
  // Sizes are not negative, so a sum of zero means that both lists are empty.
  EXPECT_EQ(l1.Size() + l2.Size(), 0);
  // A name the configuration is not.
  QorBaseUnknown* none = factory->Create("ShapeWorkbench");
  EXPECT_EQ(none, nullptr);
  // Reached with an object only when the expectation above has failed; the release then keeps the
  // failing run from leaking it.
  if (none) none->Release();
}

TEST_F(WorkshopTest, EnteringTheWorkshopMakesItsHeadersAndWorkbench)
{
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  // The log belongs to the frame and may already hold headers, so only the entries added from here
  // on are compared.
  size_t before = frame->GetHeaderLog().size();
  ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
  EXPECT_EQ(frame->GetAddinInterface(), "QorISheetMetalWorkshopAddin");

  // The headers in the order of creation, with the class ClassOf names and the flags 40 (ShePart's 41,
  // Auto's 2).
  const char* const headers[] = {"ShePart", "Wall", "WallPer", "Extrude", "NumFlange", "Hem", "TearDrop", "UsrFlange",
                                 "Bend", "Unfold", "Auto", "AutoB", "PointStamp", "ExtrudedHole", "CurveStamp",
                                 "SurfaceStamp", "BridgeStamp", "LouverStamp", "StiffnessStamp", "UserStamp",
                                 "SheRectangularPattern", "SheCircularPattern", "ShePocket"};
  auto flagsOf = [](const std::string& iHeader) { return iHeader == "ShePart" ? 41 : iHeader == "Auto" ? 2 : 40; };
  std::vector<std::string> made(frame->GetHeaderLog().begin() + long(before), frame->GetHeaderLog().end());
  // Has to be fatal: the loop below indexes headers by the size of made, and a longer log would
  // read past the end of the array.
  ASSERT_EQ(made.size(), std::size(headers));
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i], headers[i]) << i;
    QorCommandHeader* h = frame->GetHeader(headers[i]);
    ASSERT_TRUE(h) << headers[i];
    EXPECT_STREQ(h->IsA(), "QorSheCommandHeader");
    EXPECT_TRUE(h->IsAKindOf("QorMMUIModelHeader"));
    EXPECT_EQ(h->GetLibrary(), "SheetDesignUI") << headers[i];
    EXPECT_EQ(h->GetCommandClass(), ClassOf(headers[i])) << headers[i];
    EXPECT_EQ(h->GetStateFlags(), flagsOf(headers[i])) << headers[i];
    EXPECT_EQ(h->GetArgument(), nullptr);
    EXPECT_EQ(h->GetFW(), "SheetDesignUI");
  }
  // Resources: the workshop's file first, then the base header's files.
  QorCommandHeader* wall = frame->GetHeader("Wall");
  // A header of the base class, built with the arguments expected of Wall, supplies the base
  // files, so their names need not be written here. The workshop's own file takes index 0 and also
  // answers negative indices, which moves the base files up by one: index 1 of Wall is index 0 of
  // the base.
  QorMMUIModelHeader base("ShmResourceProbe", "SheetDesignUI", "QorSheCreateWallCom", nullptr, 40);
  struct {
    int index;
    QorString file;
  } files[] = {{0, "QorSheCommandHeader"}, {-1, "QorSheCommandHeader"}, {-7, "QorSheCommandHeader"},
               {1, base.GetResourceFile(0)}, {2, base.GetResourceFile(1)}};
  for (auto& f : files) EXPECT_EQ(wall->GetResourceFile(f.index), f.file) << f.index;

  // The workbench, item by item.
  EXPECT_EQ(session->WorkbenchDump(), kWorkbench);

  // Every header but UserStamp has a starter in the Sheetmetal toolbar and in the INSERT menu.
  QorCmdWorkbench* wb = frame->GetWorkbench("SheWorkshop");
  ASSERT_TRUE(wb);
  std::vector<std::string> inBar, inInsert;
  // The walk enters nested containers, so Hem is found although it sits in Sweep and not directly
  // in the toolbar.
  CollectHeaders(Item(wb, "Sheetmetal")->GetChild(), inBar);
  CollectHeaders(Item(wb->GetMenu(), "INSERT")->GetChild(), inInsert);
  for (const char* h : headers) {
    // The count must be exactly one, so a starter present twice fails like a missing one.
    size_t expected = std::string(h) == "UserStamp" ? 0 : 1;
    EXPECT_EQ(size_t(std::count(inBar.begin(), inBar.end(), h)), expected) << h;
    EXPECT_EQ(size_t(std::count(inInsert.begin(), inInsert.end(), h)), expected) << h;
  }
}

TEST_F(WorkshopTest, ItsHeadersStartTheirCommandOrAreRefusedNamingTheClass)
{
  ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  // A set, so the headers are started in alphabetical order and a name listed twice would count
  // once; the 23 expected are distinct names.
  std::set<std::string> names;
  for (QorCommandHeader* h : frame->ListHeaders())
    if (h->GetLibrary() == "SheetDesignUI") names.insert(h->GetName().ToStdString());
  ASSERT_EQ(names.size(), 23u);
  int refused = 0;
  for (const std::string& name : names) {
    QorCommandHeader* h = frame->GetHeader(name.c_str());
    std::string result = session->StartHeader(name);
    // An empty result means that the command started. Otherwise the text is the refusal, and it
    // has to name the command class so that the reader can tell what was not found.
    if (!result.empty()) {
      ++refused;
      EXPECT_NE(result.find(h->GetCommandClass().ToStdString()), std::string::npos) << result;
    }
    // Empties the dialog engine while the transaction is open, so that a command just started is
    // not still there when the next header starts.
    QorDiaTransaction t;
    QorDiaNoEngine::GetCurrent()->Empty();
  }
  // Without the sheet-metal design library every start is refused, by its header or its starter.
  if (!QorLoadLibrary("SheetDesignUI")) {
    EXPECT_EQ(refused, 23);
    QorCmdStarter* wall = QorFindStarter(frame->GetWorkbench("SheWorkshop"), "Wall");
    ASSERT_TRUE(wall);
    QorDiaTransaction t;
    // Start can only answer null, so the reason is read from the header, which keeps it as its
    // start error.
    EXPECT_EQ(wall->Start(), nullptr);
    EXPECT_EQ(frame->GetHeader("Wall")->GetStartError(),
              "the library SheetDesignUI of the command class QorSheCreateWallCom is not there");
  }
}

// Entering the workshop puts the part's current feature in a solid body: one case per part layout.
TEST_F(WorkshopTest, EnteringPutsTheCurrentFeatureInASolidBody)
{
  struct Case {
    const char* name;
    const char* partType;
    // Receives a part with no links set and fills them in; a link left alone stays null for the
    // workshop.
    std::function<void(WorkshopTest&, const QorISpecObject_var& part)> build;
    const char* current;  // the current feature afterwards
    int refreshes;        // header refreshes asked
  };
  // Solid body "name" holding the given last feature.
  auto solid = [](WorkshopTest& t, const char* name, const QorISpecObject_var& last) {
    QorISpecObject_var b = t.Make("SheFixSolid", name);
    Links(b).last = last;
    // Ties the feature back to its body, since the workshop may ask from either side. An empty
    // body has no last feature, and Links must not be given a null object.
    if (last) Links(last).holder = b;
    return b;
  };
  auto boolean = [](WorkshopTest& t, const char* name, const QorISpecObject_var& brought) {
    QorISpecObject_var f = t.Make("SheFixBoolean", name);
    // The holder is not set here: solid sets it when the boolean becomes the last feature of a
    // body.
    Links(f).brought = brought;
    return f;
  };
  std::vector<Case> cases = {
      {"shape feature in a solid body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         QorISpecObject_var pad = t.Make("SheFixShape", "Pad.1");
         Links(p).mainBody = Links(p).currentBody = solid(t, "PartBody", pad);
         Links(p).current = pad;
       },
       "Pad.1", 0},
      {"wireframe current, solid current body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         // The wireframe feature has no holder, but the current body is solid, so the current
         // feature is left alone and no refresh is asked.
         Links(p).mainBody = Links(p).currentBody = solid(t, "PartBody", t.Make("SheFixShape", "Pad.1"));
         Links(p).current = t.Make("SheFixWire", "Point.1");
       },
       "Point.1", 0},
      {"wireframe current, geometric set current body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         Links(p).mainBody = solid(t, "PartBody", t.Make("SheFixShape", "Pad.1"));
         // A geometric set is no solid body, so the choice falls on the main body and its last
         // feature, Pad.1.
         Links(p).currentBody = t.Make("SheFixSet", "GeoSet.1");
         Links(p).current = t.Make("SheFixWire", "Point.1");
       },
       "Pad.1", 1},
      {"wireframe current, no current body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         Links(p).mainBody = solid(t, "PartBody", t.Make("SheFixShape", "Pad.1"));
         Links(p).current = t.Make("SheFixWire", "Point.1");
       },
       "Pad.1", 1},
      {"shape feature held by a geometric set", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         Links(p).mainBody = Links(p).currentBody = solid(t, "PartBody", t.Make("SheFixShape", "Pad.1"));
         QorISpecObject_var fill = t.Make("SheFixShape", "Fill.1");
         // For a shape feature its own holder counts: Fill.1 is replaced by Pad.1 even though the
         // current body is solid, unlike the wireframe feature in the second case.
         Links(fill).holder = t.Make("SheFixSet", "GeoSet.1");
         Links(p).current = fill;
       },
       "Pad.1", 1},
      {"empty main body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         // With no last feature to choose, the main body itself becomes current.
         Links(p).mainBody = solid(t, "PartBody", QorISpecObject_var());
         Links(p).current = t.Make("SheFixWire", "Point.1");
       },
       "PartBody", 1},
      {"main body ends with a boolean bringing in a body ending with a pad", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         // The part has no current feature at all here, which leads to the reset as well. The walk
         // goes from Add.1, last in PartBody, to Body.1 and ends at its last feature, Pad.2.
         QorISpecObject_var b1 = solid(t, "Body.1", t.Make("SheFixShape", "Pad.2"));
         Links(p).mainBody = solid(t, "PartBody", boolean(t, "Add.1", b1));
       },
       "Pad.2", 1},
      {"the boolean brings in an empty body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         // Body.1 offers no feature, so the boolean already found stays the choice. The empty body
         // is not chosen, unlike an empty main body.
         QorISpecObject_var b1 = solid(t, "Body.1", QorISpecObject_var());
         Links(p).mainBody = solid(t, "PartBody", boolean(t, "Add.1", b1));
       },
       "Add.1", 1},
      {"two levels of booleans", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         // The walk is PartBody, Add.1, Body.1, Remove.1, Body.2, Pocket.1, so it has to repeat
         // and not stop after one boolean.
         QorISpecObject_var b2 = solid(t, "Body.2", t.Make("SheFixShape", "Pocket.1"));
         QorISpecObject_var b1 = solid(t, "Body.1", boolean(t, "Remove.1", b2));
         Links(p).mainBody = solid(t, "PartBody", boolean(t, "Add.1", b1));
       },
       "Pocket.1", 1},
      // The walk ends with the candidate found when a boolean brings in no body, or a geometric set.
      {"the boolean brings in nothing", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         QorISpecObject_var b1 = solid(t, "Body.1", boolean(t, "Remove.1", QorISpecObject_var()));
         Links(p).mainBody = solid(t, "PartBody", boolean(t, "Add.1", b1));
       },
       "Remove.1", 1},
      {"the boolean brings in a geometric set", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         Links(p).mainBody = solid(t, "PartBody", boolean(t, "Add.1", t.Make("SheFixSet", "GeoSet.1")));
       },
       "Add.1", 1},
      {"a boolean brings in its own body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         QorISpecObject_var add = boolean(t, "Add.1", QorISpecObject_var());
         Links(p).mainBody = solid(t, "PartBody", add);
         // Closes the loop, which can be done only once the body exists: Add.1 brings in PartBody,
         // whose last feature is Add.1 again. The walk has to notice this and end.
         Links(add).brought = Links(p).mainBody;
       },
       "Add.1", 1},
      // A main body that is no solid body ends the reset quietly: nothing changes.
      {"the main body is a geometric set", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         Links(p).mainBody = t.Make("SheFixSet", "GeoSet.1");
         Links(p).current = t.Make("SheFixWire", "Point.1");
       },
       "Point.1", 0},
      {"no main body", "SheFixPart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) { Links(p).current = t.Make("SheFixWire", "Point.1"); },
       "Point.1", 0},
      {"a part that cannot change its current feature", "SheFixBarePart",
       [=](WorkshopTest& t, const QorISpecObject_var& p) {
         // The layout would lead to Pad.1 on a SheFixPart. Without QorIPrtManagement the current
         // feature stays, and no refresh is asked either.
         Links(p).mainBody = solid(t, "PartBody", t.Make("SheFixShape", "Pad.1"));
         Links(p).current = t.Make("SheFixWire", "Point.1");
       },
       "Point.1", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Set before the first Make of the case, so the part and everything built for it share the
    // number.
    serial = ++n;
    QorISpecObject_var part = Make(c.partType, "Part");
    c.build(*this, part);
    QorPathElement path(static_cast<QorBaseUnknown*>(part));
    editor->SetUIActiveObject(&path);
    // Read after the active object is set, so a refresh caused by that step is not counted as the
    // workshop's.
    int refreshes = editor->GetHeaderRefreshCount();
    // The session stays the same for all cases, so this relies on each entry running the
    // initialisation again, even with the workshop entered in the case before.
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "") << c.name;
    EXPECT_EQ(NameOf(Links(part).current), c.current) << c.name;
    EXPECT_EQ(editor->GetHeaderRefreshCount() - refreshes, c.refreshes) << c.name;
    // Without a refresh in this case, the last refreshed part would be that of an earlier one.
    if (c.refreshes) {
      EXPECT_EQ(editor->GetLastHeaderRefreshPart(), part->GetImpl()) << c.name;
    }
  }
  // A path without a part: nothing is asked.
  QorISpecObject_var wire = Make("SheFixWire", "Point.9");
  QorPathElement path(static_cast<QorBaseUnknown*>(wire));
  editor->SetUIActiveObject(&path);
  int refreshes = editor->GetHeaderRefreshCount();
  ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
  EXPECT_EQ(editor->GetHeaderRefreshCount(), refreshes);
}
