// Contextual sub-menus of geometry features and bodies, as the frame's contextual menu shows them, on
// objects of test types derived from the shape-design geometry and body types.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorPathElement.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>

namespace {
// State queries of the imports and visualisation groups, by object.
std::map<QorBaseUnknown*, int> gState;
}  // namespace

// One set of answers for several interfaces. The classes made by WSM_FIXTURE inherit it, and each
// ties just the interfaces its test type should offer, so what an object offers is decided by its
// ties and not by this class. Apart from State, the answers are fixed and mostly empty.
class WsmFixtureExt : public QorExtIEdit {
  QOR_DECLARE_CLASS(WsmFixtureExt)
public:
  // Looks the object up by its implementation pointer, the same key the tests store. An object
  // without an entry is inserted with 0, so the default is not synchronized and not collapsed.
  int State() { return gState[GetImpl()]; }
  // Import
  QorBaseUnknown_var GetSource() { return {}; }
  QorUnicodeString GetSourceDocumentName() { return {}; }
  HRESULT SetSource(const QorBaseUnknown_var&) { return E_NOTIMPL; }
  // A fixed 1, so among these fixtures the imports differ by their synchronized state alone.
  int IsLinkActive() { return 1; }
  HRESULT SetLinkActive(int) { return E_NOTIMPL; }
  // Shares its value with IsCollapsed, which works because no test type ties both the import and
  // the group interface.
  int IsSynchronized() { return State(); }
  HRESULT Synchronize() { return E_NOTIMPL; }
  // Visualisation group
  QorISpecObject_var GetGroup() { return {}; }
  int IsCollapsed() { return State(); }
  HRESULT SetCollapsed(int) { return E_NOTIMPL; }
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
};
QOR_IMPLEMENT_CLASS_NOCREATE(WsmFixtureExt, QorExtIEdit, QorKindClass, "QorNull", "ShapeWorkbench")

#define WSM_FIXTURE(Class, LateType)                                                            \
  class Class : public WsmFixtureExt {                                                          \
    QOR_DECLARE_CLASS(Class)                                                                    \
  };                                                                                            \
  QOR_IMPLEMENT_CLASS(Class, WsmFixtureExt, QorKindDataExtension, LateType, "ShapeWorkbench")

WSM_FIXTURE(WsmFixtureEditable, "WsmFixEditGeom")
QOR_TIE(QorIEdit, WsmFixtureEditable)
WSM_FIXTURE(WsmFixtureShape, "WsmFixShapeGeom")
QOR_TIE(QorIEdit, WsmFixtureShape)
QOR_TIE(QorIShapeFeatureBody, WsmFixtureShape)
WSM_FIXTURE(WsmFixtureImport, "WsmFixImport")
QOR_TIE(QorIMechanicalImport, WsmFixtureImport)
WSM_FIXTURE(WsmFixtureEditImport, "WsmFixEditImport")
QOR_TIE(QorIEdit, WsmFixtureEditImport)
QOR_TIE(QorIMechanicalImport, WsmFixtureEditImport)
WSM_FIXTURE(WsmFixtureGroupBody, "WsmFixGroupBody")
QOR_TIE(QorIVisuGroupManage, WsmFixtureGroupBody)

namespace {
// Opens a part document for each test and offers helpers to build objects below it and to read
// their contextual menu.
class ContextualSubMenuTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    // The map is keyed by raw pointers; entries left from an earlier test could match a new object
    // at the same address.
    gState.clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    // In a fresh part document the UI-active object is the part itself, which serves as the root
    // father of the test objects.
    part = QorISpecObject_var(session->GetEditor()->GetUIActivePath().GetLeaf());
    ASSERT_TRUE(part);
  }
  void TearDown() override
  {
    gState.clear();
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  // A new object of a test type under a father, in the current document.
  QorISpecObject_var Make(const char* iType, const char* iParentType, const char* iName,
                          const QorISpecObject_var& iFather)
  {
    // QorAdopt makes the handle take over the reference the call returned instead of adding one.
    QorIContainer_var c(session->GetDocument()->GetSpecContainer(), QorAdopt);
    // The start-up of a type is looked up first and created when missing, so iParentType matters
    // just for the first object of a type in a document.
    QorISpecObject_var startUp(FindStartUp("QorISpecObject", iType, iType, c), QorAdopt);
    if (!startUp)
      startUp = QorISpecObject_var(CreateStartUp(iType, iType, "QorISpecObject", c, iParentType, QorISpecObject_var()),
                                   QorAdopt);
    QorISpecObject_var o(startUp->Instanciate(iName, c, 0), QorAdopt);
    // Objects are linked below the father when it offers QorIDescendants; the menu paths such as
    // "GeoSet.1/Line.1" follow this tree.
    QorIDescendants_var d(static_cast<QorBaseUnknown*>(iFather));
    if (d && o) d->Append(o);
    return o;
  }
  QorISpecObject_var Geom(const char* iType, const char* iName, const QorISpecObject_var& iFather)
  {
    return Make(iType, "WsmGeom", iName, iFather);
  }
  QorISpecObject_var Body(const char* iType, const char* iName, const QorISpecObject_var& iFather)
  {
    return Make(iType, "WsmTool", iName, iFather);
  }
  // The sub-menu's items after the platform's, as the contextual menu lists them.
  std::vector<std::string> SubMenu(const std::string& iPath)
  {
    // The error text is checked here, so a wrong path fails with its name even when the item lists
    // would agree.
    std::string err;
    std::vector<std::string> items = session->ContextMenu(iPath, &err);
    EXPECT_EQ(err, "") << iPath;
    const size_t platform = 5;  // Cut, Copy, Paste, Delete, Properties
    // A list that can match no expected case, and it keeps the iterator below from running past
    // the end. A menu of seven items, in contrast, yields its last two.
    if (items.size() < platform) return {"too short"};
    return std::vector<std::string>(items.begin() + platform, items.end());
  }

  QorUISession* session = nullptr;
  // The part of the first document; it stays the same when a test opens a second one.
  QorISpecObject_var part;
};
}  // namespace

TEST_F(ContextualSubMenuTest, GeometryFeaturesGetTheirItemsByWhatTheyOffer)
{
  QorISpecObject_var set = Body("WsmFixBody", "GeoSet.1", part);
  // A father that does not derive from the body type, made to show that Line.2 below it gets no
  // change-body and no reset item.
  QorISpecObject_var solid = Make("WsmFixOtherFather", "", "Other.1", part);
  Geom("WsmFixGeom", "Point.1", part);
  Geom("WsmFixEditGeom", "Line.1", set);
  Geom("WsmFixShapeGeom", "Fill.1", set);
  Geom("WsmFixEditGeom", "Line.2", solid);
  QorISpecObject_var imported = Geom("WsmFixImport", "Import.1", part);
  QorISpecObject_var synced = Geom("WsmFixImport", "Import.2", part);
  // Import.2 counts as synchronized and so loses PrtUpdateLink; Import.1 has no entry, reads 0 and
  // keeps it.
  gState[synced->GetImpl()] = 1;
  Geom("WsmFixEditImport", "Import.3", set);
  // The cases vary one thing at a time. Types with QorIEdit start with a separator "-", the shape
  // feature gets PrtReorder in place of PrtIsolate, and a body as father adds the change-body and
  // reset items. Import.3 combines edit, import and body father.
  struct {
    const char* path;
    std::vector<std::string> items;
  } cases[] = {
      {"Point.1", {"PrtActivate", "PrtIsolate"}},
      {"GeoSet.1/Line.1", {"-", "PrtActivate", "PrtIsolate", "QorShapeDesignChangeBody", "PrtResetProp"}},
      {"GeoSet.1/Fill.1", {"-", "PrtActivate", "PrtReorder", "QorShapeDesignChangeBody", "PrtResetProp"}},
      {"Other.1/Line.2", {"-", "PrtActivate", "PrtIsolate"}},
      {"Import.1", {"PrtActivate", "PrtIsolate", "PrtUpdateLink"}},
      {"Import.2", {"PrtActivate", "PrtIsolate"}},
      {"GeoSet.1/Import.3",
       {"-", "PrtActivate", "PrtIsolate", "QorShapeDesignChangeBody", "PrtUpdateLink", "PrtResetProp"}},
  };
  for (auto& c : cases) EXPECT_EQ(SubMenu(c.path), c.items) << c.path;
  // The items start their headers: the reset header of the platform, the change-body command refused.
  EXPECT_EQ(session->StartMenuItem("GeoSet.1/Line.1", "PrtResetProp"), "");
  // The item is offered before its header exists; the header is made when the workbench is entered
  // below, and the answer then changes to the missing library.
  EXPECT_EQ(session->StartMenuItem("GeoSet.1/Line.1", "QorShapeDesignChangeBody"), "no header QorShapeDesignChangeBody");
  ASSERT_EQ(session->EnterWorkbench("ShapeWorkbench"), "");
  EXPECT_EQ(session->StartMenuItem("GeoSet.1/Line.1", "QorShapeDesignChangeBody"),
            "header QorShapeDesignChangeBody started nothing: the library QorGuiBodyManage of the command class "
            "QorWsmChangeBody is not there");
}

TEST_F(ContextualSubMenuTest, BodiesGetTheirItemsByNestingAndGroup)
{
  QorISpecObject_var top = Body("WsmFixBody", "GeoSet.1", part);
  QorISpecObject_var nested = Body("WsmFixGroupBody", "GeoSet.2", top);
  QorISpecObject_var expanded = Body("WsmFixGroupBody", "GeoSet.3", top);
  // Collapsed, so GeoSet.2 is offered Expand; GeoSet.3 has no entry and is offered Collapse. Both
  // lie in another body, which brings the remove item that GeoSet.1 lacks.
  gState[nested->GetImpl()] = 1;
  struct {
    const char* path;
    std::vector<std::string> items;
  } cases[] = {
      {"GeoSet.1", {"QorShapeDesignChangeBody", "QorShapeDesignVisuGroupCreate", "PrtResetProp"}},
      {"GeoSet.1/GeoSet.2",
       {"QorShapeDesignChangeBody", "QorShapeDesignRemoveBody", "QorShapeDesignVisuGroupExpand",
        "QorShapeDesignVisuGroupEdit", "PrtResetProp"}},
      {"GeoSet.1/GeoSet.3",
       {"QorShapeDesignChangeBody", "QorShapeDesignRemoveBody", "QorShapeDesignVisuGroupCollapse",
        "QorShapeDesignVisuGroupEdit", "PrtResetProp"}},
  };
  for (auto& c : cases) EXPECT_EQ(SubMenu(c.path), c.items) << c.path;

  // A second chain replaces the first one, every item of which goes.
  QorIContextualSubMenu_var menu(static_cast<QorBaseUnknown*>(top));
  ASSERT_TRUE(menu);
  std::vector<QorCmdAccess*> first;
  for (QorCmdAccess* a = menu->GetSubMenu(); a; a = a->GetNext()) first.push_back(a);
  ASSERT_EQ(first.size(), 3u);
  // An extra reference keeps the items alive past the next GetSubMenu, so that they can still be
  // looked at after the menu has let go of them.
  for (QorCmdAccess* a : first) a->AddRef();
  QorCmdAccess* second = menu->GetSubMenu();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetName(), "QorShapeDesignChangeBody");
  for (QorCmdAccess* a : first) {
    EXPECT_EQ(a->GetNext(), nullptr);
    // A count of 0 shows that the test held the last reference, so the menu has dropped its own.
    EXPECT_EQ(a->Release(), 0u);
  }
}

TEST_F(ContextualSubMenuTest, PreconditionsAskTheUIActiveObject)
{
  // Made before the second document is opened, because Make works in the session's current
  // document.
  QorISpecObject_var set = Body("WsmFixBody", "GeoSet.1", part);
  QorISpecObject_var point = Geom("WsmFixGeom", "Point.1", set);
  QorFrmEditor* first = session->GetEditor();
  // Objects of another part document.
  ASSERT_TRUE(session->NewDocument("QorPart"));
  QorFrmEditor* second = session->GetEditor();
  QorISpecObject_var otherPart(second->GetUIActivePath().GetLeaf());
  QorISpecObject_var otherSet = Body("WsmFixBody", "GeoSet.9", otherPart);
  using PreCond = int (*)(QorBaseUnknown*, const IID&);
  // Has to come before the search below, which looks for a library already in memory.
  ASSERT_TRUE(QorLoadLibrary("ShapeWorkbench"));
  void* library = nullptr;
  // RTLD_NOLOAD gives a handle to a resident library and loads nothing, so the functions found are
  // those of the copy in use. The first folder that matches wins.
  for (const std::string& folder : QorDictionaryFolders())
    if (!library) library = dlopen((folder + "/libShapeWorkbench.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_TRUE(library);
  auto toolPre = reinterpret_cast<PreCond>(dlsym(library, "WsmToolFeatureContextualSubMenuPreCond"));
  auto geomPre = reinterpret_cast<PreCond>(dlsym(library, "WsmGeomFeatureContextualSubMenuPreCond"));
  ASSERT_TRUE(toolPre && geomPre);
  const IID& iid = IID_QorIContextualSubMenu;
  auto obj = [](const QorISpecObject_var& o) { return static_cast<QorBaseUnknown*>(o); };
  // The second part is UI-active.
  EXPECT_EQ(toolPre(obj(otherSet), iid), 1);
  // The body is of the right type but belongs to the first part, while the second one is
  // UI-active. Making the first editor current turns the same calls to 1.
  EXPECT_EQ(toolPre(obj(set), iid), 0);
  EXPECT_EQ(geomPre(obj(point), iid), 0);
  session->SetCurrentEditor(first);
  EXPECT_EQ(toolPre(obj(set), iid), 1);
  EXPECT_EQ(geomPre(obj(point), iid), 1);
  // A UI-active object that is no part.
  QorPathElement notAPart(obj(set));
  // The former path is copied before it is replaced, and put back before the next check, so that
  // the editor does not keep pointing at the local notAPart.
  QorPathElement former = first->GetUIActivePath();
  first->SetUIActiveObject(&notAPart);
  EXPECT_EQ(toolPre(obj(set), iid), 0);
  first->SetUIActiveObject(&former);
  // An object that is no feature.
  QorPathElement path(obj(part));
  // The path element itself is passed as the object, not the part it leads to.
  EXPECT_EQ(toolPre(&path, iid), 0);
  // Without a current editor, no body sub-menu.
  QorApplicationFrame::GetFrame()->SetCurrentEditor(nullptr);
  // Makes sure the editor is really gone, so the two zeros below come from that and not from a
  // wrong active object.
  ASSERT_EQ(QorFrmEditor::GetCurrentEditor(), nullptr);
  EXPECT_EQ(toolPre(obj(set), iid), 0);
  EXPECT_EQ(geomPre(obj(point), iid), 0);
}
