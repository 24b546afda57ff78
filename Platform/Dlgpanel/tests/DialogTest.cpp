// The dialog library read back: dumps, resource titles, lists, check states, sensitivity,
// visibility, file dialogs, grid constraints; and user input refused where a user could not act.
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorMsgCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
// The tests build controls under a fresh panel, set them up through program calls and compare the
// text they give back with fixed strings. Calls named User... stand for a person's actions: they
// answer an empty string when done and a reason when refused, so both outcomes are checked by
// text. The panel also receives callbacks, and its events list shows which control sent one and
// how often. The message log and the engine services are shared by the whole process, so the
// fixture clears the log before a test and resets the services after it.
class QorDlgTestPanel : public QorDlgDialog {
public:
  QorDlgTestPanel() : QorDlgDialog(nullptr, "TestPanel", 0x1040C01) {}
  // Index 0 or below names this class's own resource. Higher indexes go to the base class less
  // one, so index 1 here is the base's index 0 and the panel's own titles come first.
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorDlgTestPanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
  }
  void OnModify(QorCommand* iSender, QorNotification*, void*) { events.push_back(iSender->GetName().ToStdString()); }
  std::vector<std::string> events;
};

class DialogTest : public ::testing::Test {
protected:
  // Runs once before the tests of the suite. The test directory goes in front of an existing path:
  // with "/a" set before, the variable becomes the test directory, a colon, then "/a".
  static void SetUpTestSuite()
  {
    std::string path = QOR_DLG_TEST_MSG_DIR;
    // The old value is copied into path before setenv runs, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv("QOR_MSG_PATH")) path += std::string(":") + old;
    setenv("QOR_MSG_PATH", path.c_str(), 1);
    // Must follow setenv, so that the reload sees the new path.
    QorMsgCatalog::ReloadCatalogs();
  }
  void SetUp() override
  {
    // Entries left by an earlier test would upset the entry count and the entry numbers read
    // below.
    QorMessageLog::Get().Clear();
    panel = new QorDlgTestPanel;
  }
  void TearDown() override
  {
    panel->Release();
    QorDiaEngineServices::Reset();
  }
  QorDlgTestPanel* panel = nullptr;
};
}  // namespace

TEST_F(DialogTest, APanelDumpsItsControlsInCreationOrderWithResourceTitles)
{
  auto* frame = new QorDlgFrame(panel, "_Frame", 0x40001);
  frame->SetGridConstraints(0, 0, 1, 1, 30);
  auto* label = new QorDlgLabel(frame, "_Label", 0);
  label->SetGridConstraints(0, 0, 1, 1, 126);
  auto* editor = new QorDlgEditor(frame, "_Editor", 0);
  editor->SetText("abc");
  editor->SetGridConstraints(0, 1, 1, 1, 30);
  auto* push = new QorDlgPushButton(panel, "_Push", 0);
  auto* none = new QorDlgLabel(panel, "_NoTitle", 0);
  // Dump shows a control's own visibility: this label is marked hidden, while _Push carries no
  // mark although the panel around it is hidden.
  none->SetVisibility(QorDlgHidden);
  auto* check = new QorDlgCheckButton(panel, "_Check", 0);
  check->SetState(QorDlgCheckOn, 0);
  check->SetSensitivity(QorDlgInsensitive);
  auto* spinner = new QorDlgSpinner(panel, "_Spinner", 0);
  spinner->SetRange(0, 10);
  spinner->SetUnit("mm");
  spinner->SetValue(2.5);
  panel->SetGridRowResizable(1);
  panel->SetGridColumnResizable(0);
  frame->SetGridRowResizable(0);
  // Depth is shown by two spaces a level, and settings left at their defaults are not printed. The
  // titles "Test Panel", "Dotted Label" and "Push Me" are never set in this test; they come from
  // resources, and a control without one shows an empty title.
  EXPECT_EQ(panel->Dump(),
            "DialogBox TestPanel \"Test Panel\" hidden rows(1) columns(0)\n"
            "  Frame _Frame \"\" grid(0,0,1,1,30) rows(0)\n"
            "    Label _Label \"Dotted Label\" grid(0,0,1,1,126)\n"
            "    Editor _Editor \"\" text=\"abc\" grid(0,1,1,1,30)\n"
            "  PushButton _Push \"Push Me\"\n"
            "  Label _NoTitle \"\" hidden\n"
            "  CheckButton _Check \"\" on insensitive\n"
            "  Spinner _Spinner \"\" value=2.5 mm range=[0,10]\n");
  QorUnicodeString text;
  EXPECT_EQ(panel->GetResourceValueFromKey("Title", text), 1);
  EXPECT_EQ(text, "Test Panel");
  EXPECT_EQ(panel->GetResourceValueFromKey("Missing", text), 0);
  // An explicit title wins.
  push->SetTitle("Explicit");
  EXPECT_EQ(push->GetTitle(), "Explicit");
  // A window is found by name even while hidden, as the panel is throughout this test.
  EXPECT_EQ(QorDialog::FindWindow("TestPanel"), panel);
}

TEST_F(DialogTest, ListsInsertOneBasedReadZeroBasedAndAReplacedLineIsDeselected)
{
  // Adding counts positions from one and -1 appends, so "b" at 2 turns [a,c] into [a,b,c].
  // Selecting counts from zero, so 1 is "b".
  auto* combo = new QorDlgCombo(panel, "_Combo", 0);
  combo->SetLine("a", -1, QorDlgLineAdd);
  combo->SetLine("c", -1, QorDlgLineAdd);
  combo->SetLine("b", 2, QorDlgLineAdd);  // before the current second line
  combo->SetSelect(1, 0);
  EXPECT_EQ(combo->GetValueText(), "lines=[a,*b,c]");
  EXPECT_EQ(combo->GetFieldText(), "b");
  // Replacing counts from zero, unlike adding: 1 is the selected "b", and with it the selection
  // goes, leaving -1.
  combo->SetLine("B", 1, QorDlgLineReplace);
  EXPECT_EQ(combo->GetSelect(), -1);

  // This style makes a multiple list: the second SetSelect adds to the first, so both x and z are
  // starred.
  auto* list = new QorDlgSelectorList(panel, "_List", 0x40000);
  list->SetLine("x", 1, QorDlgLineAdd);
  list->SetLine("y", -1, 64);
  list->SetLine("z", -1, 64);
  list->SetSelect(0, 0);
  list->SetSelect(2, 0);
  EXPECT_EQ(list->GetValueText(), "lines=[*x,y,*z]");
  list->SetLine(0, "X", QorDlgLineReplace);
  EXPECT_EQ(list->GetValueText(), "lines=[X,y,*z]");
  int sel[4];
  EXPECT_EQ(list->GetSelect(sel, 4), 1);
  EXPECT_EQ(sel[0], 2);
  // A user click toggles a line of a multiple list; a single list selects.
  panel->SetVisibility(QorDlgShown);
  // From [X,y,*z], the click on 1 selects y and the click on 2 clears z.
  EXPECT_EQ(list->UserSelect(1), "");
  EXPECT_EQ(list->UserSelect(2), "");
  EXPECT_EQ(list->GetValueText(), "lines=[X,*y,z]");
  EXPECT_EQ(combo->UserSelect(7), "no line 7");
  EXPECT_EQ(combo->UserSelect(QorUnicodeString("c")), "");
  EXPECT_EQ(combo->GetSelect(), 2);
}

TEST_F(DialogTest, CheckStatesUndeterminedAndUserChanges)
{
  panel->SetVisibility(QorDlgShown);
  EXPECT_EQ(panel->AddAnalyseNotificationCB(nullptr, nullptr, &QorDlgTestPanel::OnModify, nullptr), 0);  // no sender
  auto* check = new QorDlgCheckButton(panel, "_Check", 0);
  panel->AddAnalyseNotificationCB(check, check->GetChkBModifyNotification(), &QorDlgTestPanel::OnModify, nullptr);
  check->SetState(QorDlgUndetermined, 0);
  check->SetSensitivity(QorDlgUndetermined);
  EXPECT_EQ(check->GetValueText(), "undetermined");
  EXPECT_EQ(check->GetSensitivity(), QorDlgUndetermined);
  // Setting a state with 0 as the second argument, or changing the sensitivity, sends no
  // notification.
  EXPECT_TRUE(panel->events.empty());
  // The user's change clears the undetermined state and makes the control sensitive.
  EXPECT_EQ(check->UserSetState(1), "");
  EXPECT_EQ(check->GetState(), QorDlgCheckOn);
  EXPECT_EQ(check->GetSensitivity(), QorDlgSensitive);
  EXPECT_EQ(panel->events, std::vector<std::string>{"_Check"});
  check->SetState(QorDlgCheckOff, 1);  // with notification
  EXPECT_EQ(panel->events.size(), 2u);
  // The toggle starts from the off state just set, so it ends on.
  EXPECT_EQ(check->UserToggle(), "");
  EXPECT_EQ(check->GetState(), QorDlgCheckOn);
}

TEST_F(DialogTest, HiddenOrInsensitiveControlsRefuseUserInput)
{
  auto* frame = new QorDlgFrame(panel, "_Frame", 0);
  auto* push = new QorDlgPushButton(frame, "_Push", 0);
  auto* editor = new QorDlgEditor(frame, "_Editor", 0x4000000);  // display only
  auto* spinner = new QorDlgSpinner(frame, "_Spinner", 0);
  spinner->SetRange(1, 5);
  // One step of the table: setup changes the controls, act performs the user's action, and
  // expected is its answer, empty when accepted.
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<std::string()> act;
    std::string expected;
  };
  // The cases run in this order on the same controls, and what one sets up stays for the next. The
  // panel shown by the second case is what lets the later actions through, so moving a case can
  // change its answer.
  std::vector<Case> cases = {
      {"hidden dialog", [&] { panel->SetVisibility(QorDlgHidden); }, [&] { return push->UserPush(); },
       "in a hidden dialog"},
      {"shown dialog", [&] { panel->SetVisibility(QorDlgShown); }, [&] { return push->UserPush(); }, ""},
      {"insensitive frame", [&] { frame->SetSensitivity(QorDlgInsensitive); }, [&] { return push->UserPush(); },
       "in an insensitive dialog"},
      {"insensitive control",
       [&] {
         // The frame is made sensitive again first, so that the refusal can only come from the
         // button itself.
         frame->SetSensitivity(QorDlgSensitive);
         push->SetSensitivity(0x10);
       },
       [&] { return push->UserPush(); }, "insensitive"},
      {"display-only editor", [] {}, [&] { return editor->UserSetText("x"); }, "read-only"},
      {"spinner below range", [] {}, [&] { return spinner->UserSetValue(0.5); }, "out of range"},
      {"spinner within range", [] {}, [&] { return spinner->UserSetValue(5); }, ""},
      {"spin clamps", [] {}, [&] { return spinner->UserSpin(3); }, ""},
      {"OK insensitive", [&] { panel->SetOKSensitivity(0x10); }, [&] { return panel->UserOK(); }, "OK is insensitive"},
      {"no Apply", [] {}, [&] { return panel->UserApply(); }, "no Apply button"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to a failure message, as the checks share one line.
    SCOPED_TRACE(c.name);
    c.setup();
    EXPECT_EQ(c.act(), c.expected);
  }
  // The range is 1 to 5: 0.5 was refused, 5 was accepted as the upper limit, and spinning up by 3
  // was accepted but stayed at 5.
  EXPECT_EQ(spinner->GetValue(), 5);
}

TEST_F(DialogTest, FileDialogsAndNotifyWindows)
{
  auto* file = new QorDlgFile(panel, "PartSamplesPanel", 0);
  QorUnicodeString titles[2] = {"Tables", "All"};
  QorUnicodeString patterns[2] = {"*.txt", "*"};
  file->SetFilterStrings(titles, patterns, 2);
  // Filters count from zero, so 1 is "All", the one starred in the value text below.
  file->SetActiveFilter(1);
  EXPECT_EQ(file->UserChoose("/tmp/x.txt"), "hidden");
  // Showing the file dialog itself is enough: its parent panel stays hidden in this test and the
  // choice is still accepted.
  file->SetVisibility(QorDlgShown);
  int oks = 0;
  // A bare command that receives the callback. count has no initial value and must be set before
  // the first OK arrives.
  struct Counter : QorCommand {
    int* count;
    void OnOK(QorCommand*, QorNotification*, void*) { ++*count; }
  };
  auto* counter = new Counter;
  counter->count = &oks;
  counter->AddAnalyseNotificationCB(file, file->GetDiaOKNotification(), &Counter::OnOK, nullptr);
  EXPECT_EQ(file->UserChoose("/tmp/x.txt"), "");
  EXPECT_EQ(oks, 1);
  QorUnicodeString chosen;
  file->GetSelection(chosen);
  EXPECT_EQ(chosen, "/tmp/x.txt");
  EXPECT_EQ(file->GetValueText(), "filters=[Tables:*.txt,*All:*] selection=\"/tmp/x.txt\"");

  // A blocking notify window logs its text and answers OK unless an answer was queued.
  auto* notify = new QorFrmNotify(panel, "ErrorPanel", 0x8100200);
  EXPECT_EQ(notify->DisplayBlocked("SheInp1", "Error"), 1);
  QorMessageLog::Get().QueueAnswer(2);
  EXPECT_EQ(notify->DisplayBlocked("Again", "Question"), 2);
  // Stops the test when entries are missing, since entry 2 is read below. Entries count from one.
  ASSERT_EQ(QorMessageLog::Get().GetCount(), 2);
  EXPECT_EQ(QorMessageLog::Get().GetEntry(1).dialog, "ErrorPanel");
  EXPECT_EQ(QorMessageLog::Get().GetEntry(1).text, "SheInp1");
  EXPECT_EQ(QorMessageLog::Get().GetEntry(2).style, 0x8100200);
  // The counter was not made under the panel, so the test releases it itself.
  counter->Release();
}

#include "Dlgpanel/QorDlgBuilder.h"

TEST_F(DialogTest, TheBuilderMakesAFramesControlsFromADescription)
{
  auto* page = new QorDlgFrame(panel, "_Page", 0);
  QorDlgBuilder builder;
  // Stops here on failure, because the controls looked up next are dereferenced.
  ASSERT_EQ(builder.Build(page, "QorDlgTestPage"), 1) << builder.GetError();
  ASSERT_TRUE(builder.GetControl("_Filter"));
  EXPECT_STREQ(builder.GetControl("_Filter")->GetKindName(), "Combo");
  EXPECT_EQ(builder.GetControl("_Filter")->GetParentDialog(), builder.GetControl("_FrameGlobal"));
  EXPECT_EQ(page->Dump(),
            "Frame _Page \"\"\n"
            "  Frame _FrameGlobal \"\" grid(0,0,1,1,30)\n"
            "    Label _FilterLabel \"\" grid(0,0,1,1,2)\n"
            "    Combo _Filter \"\" lines=[] grid(0,1,1,1,30)\n"
            "  CheckButton _Check \"\" off\n");
  struct Case {
    const char* text;
    const char* error;
  };
  for (const Case& c : {Case{"bogus _X - 0", "line 1: unknown kind bogus"},
                        Case{"label _Y _Nowhere 0", "line 1: unknown parent _Nowhere"},
                        Case{"label _Z - 0 1 2", "line 1: 4 or 9 fields expected"},
                        Case{"label _W - 0x1FFFFFFFF", "line 1: bad style 0x1FFFFFFFF"},
                        Case{"label _V - 0 0 0 1 1 99999999999", "line 1: bad grid value 99999999999"},
                        Case{"\n\nlabel _U - 0 # ok\nlabel _U - 0", "line 4: control _U made twice"}}) {
    // A new builder for each text, so that an error or a control name from one case cannot affect
    // the next.
    QorDlgBuilder b;
    EXPECT_EQ(b.BuildFromText(page, c.text), 0);
    EXPECT_EQ(b.GetError(), c.error);
  }
  // A faulty line of a description file is named with its file and line; the lines before it are built.
  auto* bad = new QorDlgFrame(panel, "_BadPage", 0);
  QorDlgBuilder faulty;
  EXPECT_EQ(faulty.Build(bad, "QorDlgBadPage"), 0);
  EXPECT_EQ(faulty.GetError(), "QorDlgBadPage.dlg line 4: unknown kind slider");
  EXPECT_TRUE(faulty.GetControl("_GoodLabel"));
  EXPECT_FALSE(faulty.GetControl("_After"));
  // The same builder is used again after a failure: a new build starts from no controls.
  EXPECT_EQ(faulty.Build(bad, "QorDlgTestPage"), 1);
  EXPECT_FALSE(faulty.GetControl("_GoodLabel")) << "controls of an earlier build are forgotten";
  QorDlgBuilder missing;
  EXPECT_EQ(missing.Build(page, "../QorDlgTestPage"), 0);
  EXPECT_EQ(missing.Build(page, "NoSuchPage"), 0);
  // The error is that of the latest build, not of the "../" one before it.
  EXPECT_EQ(missing.GetError(), "no description NoSuchPage.dlg");
}
