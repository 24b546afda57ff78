// The property dialog driven as a user would: editors found through the editor manager's factories,
// pages built, OK commits, Cancel and the close box leave the objects as they were; the graphic page;
// selections that show nothing and faulty page descriptions are reported.
#include "QorPropertyTestEditors.h"

#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElement.h"
#include "QorUIDriver/QorUIProperties.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
// Drives the property dialog by control name through a QorUISession and then reads the objects
// back through their interfaces. The dialog cases share one path: Make creates an object with its
// path, EditProperties opens the dialog, Set or Select changes controls, and OK, Cancel or Close
// ends it. The test editors append their calls to the shared PropTestLog, which shows an order
// that the objects' values cannot show. The message path must be set and the catalogs reloaded
// before the first dialog is built.
const char* const kDialog = "QorPropertyDialog";

// Owns the session, the objects and the paths of one test. Make adds to both lists, and TearDown
// gives up the references, so a test must not release what Make returns.
class PropertyDialogTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    // The test directory goes in front of an existing value, so an old "/a" becomes "<test
    // dir>:/a". The reload comes after setenv in order to run with the new path.
    std::string path = QOR_DLG_TEST_MSG_DIR;
    if (const char* old = std::getenv("QOR_MSG_PATH")) path += std::string(":") + old;
    setenv("QOR_MSG_PATH", path.c_str(), 1);
    QorMsgCatalog::ReloadCatalogs();
  }
  void SetUp() override
  {
    session = std::make_unique<QorUISession>();
    // The log is one static list for the whole process, so entries of an earlier test would
    // otherwise stay in it.
    PropTestLog().clear();
  }
  void TearDown() override
  {
    // The session goes first, while the paths and objects that an open dialog may still refer to
    // are alive. The paths then go before the objects they lead to.
    session.reset();
    for (QorPathElement* p : paths) p->Release();
    for (QorBaseUnknown* o : objects) o->Release();
  }
  // A path to a new object of a late type.
  QorPathElement* Make(const char* iLateType)
  {
    QorBaseUnknown* o = QorCreateLateTypedObject(iLateType);
    objects.push_back(o);
    auto* p = new QorPathElement(o);
    paths.push_back(p);
    return p;
  }
  // The leaf must implement QorIPropTestValue, as there is no null check; of the test types,
  // "PropTestTarget" does.
  static std::string TextOf(QorPathElement* iPath) { return QorIPropTestValue_var(iPath->GetLeaf())->GetText().ToStdString(); }
  // Answers red, green, blue, line type, thickness and show mode in that order. The variables
  // start at -1, so a getter that leaves its argument untouched shows up as -1 in the comparison.
  static std::vector<int> LineicOf(QorPathElement* iPath)
  {
    QorILineicGraphicProperties_var l(iPath->GetLeaf());
    int r = -1, g = -1, b = -1, type = -1, thick = -1, show = -1;
    l->GetColor(r, g, b);
    l->GetLineType(type);
    l->GetThickness(thick);
    l->GetShowMode(show);
    return {r, g, b, type, thick, show};
  }
  static int ShowStateOf(QorPathElement* iPath) { return QorIGraphicProperties_var(iPath->GetLeaf())->GetShowState(); }
  // Looks the dialog up anew at each call. Get() on the result is null when no dialog of that name
  // is open.
  QorUIDialog Dialog() const { return session->Dialog(kDialog); }

  std::unique_ptr<QorUISession> session;
  std::vector<QorBaseUnknown*> objects;
  std::vector<QorPathElement*> paths;
};
}  // namespace

TEST_F(PropertyDialogTest, FactoriesOfTheEditorManagerComeFromTheDictionary)
{
  auto* manager = new QorEditorManager;
  std::vector<std::string> f = manager->ListFactoryInterfaces();
  // The names are already copied into f, so the manager can go before they are checked.
  manager->Release();
  for (const char* expected : {"QorIGraphicPropertiesEditorFactory", "QorIPropTestValueEditorFactory",
                               "QorIPropTestInfoPageFactory"})
    EXPECT_NE(std::find(f.begin(), f.end(), expected), f.end()) << expected;
}

TEST_F(PropertyDialogTest, EachEditorBuildsItsPageAndOKCommitsTheValue)
{
  QorPathElement* target = Make("PropTestTarget");
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{target}), "");
  QorUIDialog d = Dialog();
  ASSERT_TRUE(d.Get());
  EXPECT_EQ(d.GetTitle(""), "Properties");
  // The dialog as the user sees it: the graphic page built from its description, titled by its resources.
  EXPECT_EQ(d.Dump(),
            "DialogBox QorPropertyDialog \"Properties\" rows(0) columns(0)\n"
            "  TabContainer _Tabs \"\" page=QorGraphicPropertiesEditor grid(0,0,1,1,126)\n"
            "    TabPage QorGraphicPropertiesEditor \"Graphic\"\n"
            "      Frame QorGraphicPropertiesPage \"\" grid(0,0,1,1,126)\n"
            "        Frame _FrameLineic \"Lines and colour\" grid(0,0,1,1,126)\n"
            "          Label _ColorLabel \"Colour (red green blue)\" grid(0,0,1,1,2)\n"
            "          Editor _ColorEditor \"\" text=\"255 255 255\" grid(0,1,1,1,30)\n"
            "          Label _LineTypeLabel \"Line type\" grid(1,0,1,1,2)\n"
            "          Combo _LineTypeCombo \"\" lines=[*1,2,3,4,5,6,7,8] grid(1,1,1,1,30)\n"
            "          Label _ThicknessLabel \"Thickness\" grid(2,0,1,1,2)\n"
            "          Combo _ThicknessCombo \"\" lines=[*1,2,3,4,5,6,7,8] grid(2,1,1,1,30)\n"
            "        CheckButton _ShowCheck \"Shown\" on grid(1,0,1,1,2)\n"
            "    TabPage PropTestValueEditor \"Value\"\n"
            "      Frame _ValueFrame \"\" grid(0,0,1,1,30)\n"
            "        Label _ValueLabel \"\" grid(0,0,1,1,2)\n"
            "        Editor _ValueEditor \"\" text=\"initial\" grid(0,1,1,1,30)\n"
            "    TabPage PropTestInfoPage \"Info\"\n"
            "      Frame _InfoFrame \"\"\n"
            "        Editor _InfoEditor \"\" text=\"initial\" read-only\n");
  // One page per editor that has a factory, in the object's order, titled by its editor.
  EXPECT_EQ(d.GetValue("_Tabs"), "page=QorGraphicPropertiesEditor");
  // The titles come by two routes: "Value" from the GetEditorTitle override, "Info" from GetTitle
  // of the page interface.
  EXPECT_EQ(d.GetTitle("QorGraphicPropertiesEditor"), "Graphic");
  EXPECT_EQ(d.GetTitle("PropTestValueEditor"), "Value");
  EXPECT_EQ(d.GetTitle("PropTestInfoPage"), "Info");
  EXPECT_EQ(d.Dump().find("PropTestNoSuchEditor"), std::string::npos) << "a name no factory supports has no page";
  // The editors' protocols, in order: a QorEditor is asked for the page interface first.
  EXPECT_EQ(PropTestLog(), (std::vector<std::string>{"value Create QorIEditProperties", "value Create QorEditor",
                                                     "value Extract 1", "value Build", "value Set",
                                                     "info Create QorIEditProperties", "info Filter 1",
                                                     "info BuildPage", "info SetEdited 1"}));
  // Both pages show the object's text, but the value editor receives it in SetPropertyValue and
  // the info page in SetEditedObjects.
  EXPECT_EQ(d.GetValue("_ValueEditor"), "text=\"initial\"");
  EXPECT_EQ(d.GetValue("_InfoEditor"), "text=\"initial\" read-only");
  EXPECT_EQ(d.GetTitle("_ColorLabel"), "Colour (red green blue)");

  // Drops the entries made while the pages were built, so that the comparison after OK holds
  // commit and close calls alone.
  PropTestLog().clear();
  EXPECT_EQ(d.Set("_ValueEditor", "changed"), "");
  EXPECT_EQ(TextOf(target), "initial") << "nothing is written before OK";
  EXPECT_EQ(d.OK(), "");
  EXPECT_EQ(TextOf(target), "changed");
  // Both commits come before the first close. The order matters: closing makes the value editor
  // forget its control, and a commit after that would write an empty text.
  EXPECT_EQ(PropTestLog(), (std::vector<std::string>{"value Commit", "info Commit", "value Close", "info Close"}));
  EXPECT_FALSE(Dialog().Get()) << "the dialog goes with its command";
  EXPECT_EQ(QorMessageLog::Get().GetCount(), 0);
}

TEST_F(PropertyDialogTest, CancelAndTheCloseBoxLeaveTheObjectUnchanged)
{
  // The loop variable is a std::string so that the comparison with "Cancel" below compares
  // characters and not pointers.
  for (const std::string how : {"Cancel", "Close"}) {
    SCOPED_TRACE(how);
    QorPathElement* target = Make("PropTestTarget");
    ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{target}), "");
    QorUIDialog d = Dialog();
    PropTestLog().clear();
    EXPECT_EQ(d.Set("_ValueEditor", "discarded"), "");
    EXPECT_EQ(d.Set("_ColorEditor", "1 2 3"), "");
    EXPECT_EQ(how == "Cancel" ? d.Cancel() : d.Close(), "");
    EXPECT_EQ(TextOf(target), "initial");
    EXPECT_EQ(LineicOf(target), (std::vector<int>{255, 255, 255, 1, 1, 1}));
    // No Commit entry appears, so the two edits above stay in the controls. Both editors hear
    // Cancel before either is closed.
    EXPECT_EQ(PropTestLog(), (std::vector<std::string>{"value Cancel", "info Cancel", "value Close", "info Close"}));
    EXPECT_FALSE(Dialog().Get());
  }
}

TEST_F(PropertyDialogTest, TheGraphicPageWritesColourLineTypeThicknessAndShow)
{
  QorPathElement* target = Make("PropTestTarget");
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{target}), "");
  QorUIDialog d = Dialog();
  EXPECT_EQ(d.GetValue("_ColorEditor"), "text=\"255 255 255\"");
  EXPECT_EQ(d.GetValue("_ShowCheck"), "on");
  // A malformed colour blocks OK until mended; nothing is written meanwhile.
  for (const char* bad : {"12 300 4", "1 2", "red", "1 2 3 4", "-1 0 0"}) {
    // Set takes the malformed text without complaint; the refusal shows only at OK. The five texts
    // cover a component above 255, too few numbers, a word, too many numbers and a negative
    // component.
    EXPECT_EQ(d.Set("_ColorEditor", bad), "");
    EXPECT_EQ(d.OK(), "OK is insensitive") << bad;
  }
  // Commas separate the components as well as spaces do, and a valid colour makes OK available
  // again.
  EXPECT_EQ(d.Set("_ColorEditor", "255,0,0"), "");
  EXPECT_EQ(d.Select("_LineTypeCombo", "3"), "");
  EXPECT_EQ(d.Select("_ThicknessCombo", "4"), "");
  EXPECT_EQ(d.Set("_ShowCheck", "off"), "");
  EXPECT_EQ(LineicOf(target), (std::vector<int>{255, 255, 255, 1, 1, 1}));
  EXPECT_EQ(d.OK(), "");
  // The last 0 is the show mode: switching the check button off reaches both the lineic show mode
  // and the object's show state.
  EXPECT_EQ(LineicOf(target), (std::vector<int>{255, 0, 0, 3, 4, 0}));
  EXPECT_EQ(ShowStateOf(target), 0);

  // Reopened, the page shows what was written; showing it again writes show state 1.
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{target}), "");
  // The earlier dialog ended with its OK, so the handle has to be fetched again.
  d = Dialog();
  EXPECT_EQ(d.GetValue("_ColorEditor"), "text=\"255 0 0\"");
  EXPECT_EQ(d.GetValue("_ShowCheck"), "off");
  EXPECT_EQ(d.Set("_ShowCheck", "on"), "");
  EXPECT_EQ(d.OK(), "");
  EXPECT_EQ(ShowStateOf(target), 1);
  EXPECT_EQ(LineicOf(target), (std::vector<int>{255, 0, 0, 3, 4, 1}));
}

TEST_F(PropertyDialogTest, WithSeveralObjectsOnlyTheChangedValuesAreWritten)
{
  QorPathElement* a = Make("PropTestTarget");
  QorPathElement* b = Make("PropTestTarget");
  // The two objects now differ in colour and show state but agree in line type and thickness,
  // which gives the page both mixed and common values.
  QorILineicGraphicProperties_var(b->GetLeaf())->SetColor(0, 0, 255);
  QorIGraphicProperties_var(b->GetLeaf())->SetShowState(0);
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{a, b}), "");
  QorUIDialog d = Dialog();
  // Where the objects disagree the page shows no value: an empty text for the colour, an
  // undetermined state for the check button.
  EXPECT_EQ(d.GetValue("_ColorEditor"), "text=\"\"");
  EXPECT_EQ(d.GetValue("_ShowCheck"), "undetermined");
  EXPECT_EQ(d.Select("_LineTypeCombo", "2"), "");
  // The empty colour of a mixed selection does not block OK, unlike the malformed texts of the
  // graphic page test.
  EXPECT_EQ(d.OK(), "");
  EXPECT_EQ(LineicOf(a), (std::vector<int>{255, 255, 255, 2, 1, 1}));
  // Object b keeps its own 0 0 255 and takes only the new line type 2. Its show mode stays 1 while
  // its show state stays 0, because the check button was not touched.
  EXPECT_EQ(LineicOf(b), (std::vector<int>{0, 0, 255, 2, 1, 1}));
  EXPECT_EQ(ShowStateOf(a), 1);
  EXPECT_EQ(ShowStateOf(b), 0);
}

TEST_F(PropertyDialogTest, ASelectionWithNothingToShowIsReportedAndOpensNoDialog)
{
  // A dialog already open stays; it does not pass for the dialog of the later requests.
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{Make("PropTestTarget")}), "");
  // Kept so that the loop can check that the very same dialog is still open after each refused
  // request.
  QorDialog* open = Dialog().Get();
  struct Case {
    const char* lateType;
    const char* reason;
  };
  // The first type has no properties at all; the second has the generic ones, yet no page comes of
  // them.
  for (const Case& c : {Case{"PropTestBare", "PropTestBare has no properties"},
                        Case{"PropTestPlain", "no property page for PropTestPlain"}}) {
    SCOPED_TRACE(c.lateType);
    // Cleared for each case, so that the count of 1 below belongs to this request.
    QorMessageLog::Get().Clear();
    std::string why = EditProperties(*session, std::vector<QorPathElement*>{Make(c.lateType)});
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    ASSERT_EQ(QorMessageLog::Get().GetCount(), 1);
    EXPECT_EQ(QorMessageLog::Get().GetEntry(1).dialog, kDialog);
    // The reason is returned to the caller and logged in the same words. Log entries are numbered
    // from 1.
    EXPECT_EQ(QorMessageLog::Get().GetEntry(1).text, why);
    EXPECT_EQ(Dialog().Get(), open);
  }
  EXPECT_EQ(EditProperties(*session, std::vector<QorPathElement*>{}), "nothing selected");
  // An empty answer shows that the first dialog can still be used after the refused requests.
  EXPECT_EQ(Dialog().Cancel(), "");
}

TEST_F(PropertyDialogTest, AFaultyPageDescriptionIsReportedWithItsFileAndLine)
{
  TempDir dir;
  // The first two lines have 9 fields, counting the keyword. The third stops after 7, which is
  // neither 4 nor 9, so it is the line reported.
  dir.Write("QorGraphicPropertiesPage.dlg", "frame _FrameLineic - 0x40001 0 0 1 1 126\n"
                                            "label _ColorLabel _FrameLineic 0 0 0 1 1 2\n"
                                            "editor _ColorEditor _FrameLineic 0 0 1 1\n");
  // The temporary directory comes first, so its description is found ahead of the regular one. The
  // variable is certain to be set here, because SetUpTestSuite sets it.
  std::string path = dir.Path() + ":" + std::getenv("QOR_MSG_PATH");
  ScopedEnv env("QOR_MSG_PATH", path.c_str());
  QorPathElement* target = Make("PropTestTarget");
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{target}), "");
  ASSERT_EQ(QorMessageLog::Get().GetCount(), 1);
  EXPECT_EQ(QorMessageLog::Get().GetEntry(1).dialog, kDialog);
  EXPECT_EQ(QorMessageLog::Get().GetEntry(1).text,
            "QorGraphicPropertiesPage.dlg line 3: 4 or 9 fields expected");
  // The page keeps what was built; the missing controls are simply not there, and OK still works.
  QorUIDialog d = Dialog();
  EXPECT_EQ(d.GetTitle("_ColorLabel"), "Colour (red green blue)");
  // A non-empty answer is the driver's report that it could not set the control, which the faulty
  // line left unbuilt.
  EXPECT_NE(d.Set("_ColorEditor", "1 2 3"), "");
  EXPECT_EQ(d.Set("_ValueEditor", "kept"), "");
  EXPECT_EQ(d.OK(), "");
  EXPECT_EQ(TextOf(target), "kept");
  // Without its controls the graphic page has nothing to write, so the object keeps its initial
  // values while the value page commits as usual.
  EXPECT_EQ(LineicOf(target), (std::vector<int>{255, 255, 255, 1, 1, 1}));
}
