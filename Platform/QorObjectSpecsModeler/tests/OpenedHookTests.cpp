// The opened hooks: run once a document read from its file has joined the session, after its loaded hooks. What
// such a hook writes is a change the update engine sees (the object's change stamp moves), yet no undo step
// records it and the document is not modified by it; a hidden document does not run them.
#include "QorTestSupport.h"
#include "SpecTestSupport.h"

#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"

#include <fstream>
#include <string>
#include <vector>

namespace {
struct OpenedHookRun {
  bool active = false;                // the hooks act in this test only
  std::vector<std::string> order;     // "loaded", "opened", as they ran
  bool stampMoved = false;            // the opened hook's write moved the object's change stamp
  std::string builtAgain;             // what the opened hook says it built again, when not empty
  bool warns = false;                 // the opened hook gives its own warning
};
OpenedHookRun& OpenedHookState()
{
  static OpenedHookRun run;
  return run;
}

// The object named "Hooked" of the document.
QorISpecObject_var HookedObject(QorDocument* iDocument)
{
  QorIContainer_var c(iDocument->GetSpecContainer(), QorAdopt);
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  QorISpecObject_var found;
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var o{(*members)[i]})
      if (!o->IsStartUp() && o->GetName().ToUtf8() == "Hooked") found = o;
  delete members;
  return found;
}

void LoadedForTheTest(QorDocument*)
{
  if (OpenedHookState().active) OpenedHookState().order.push_back("loaded");
}

void OpenedForTheTest(QorDocument* iDocument)
{
  OpenedHookRun& run = OpenedHookState();
  if (!run.active) return;
  run.order.push_back("opened");
  if (!run.builtAgain.empty()) QorSpecNoteBuiltAgainWhenOpened(iDocument, QorUnicodeString(run.builtAgain.c_str()));
  if (run.warns)
    QorSpecSetOpenWarning(iDocument, "SpmFileDamaged", "QorObjectSpecsModeler", {"Hooked.QorPart", "the hook's reason"});
  QorISpecObject_var o = HookedObject(iDocument);
  if (!o) return;
  const unsigned long long before = QorSpecGetChangeStamp(static_cast<QorBaseUnknown*>(o));
  QorISpecAttribute_var a(o->GetAttribute("n"), QorAdopt);
  a->SetInteger(7, 0);
  run.stampMoved = QorSpecGetChangeStamp(static_cast<QorBaseUnknown*>(o)) > before;
}

const bool kOpenedHooksForTheTest =
    (QorDocumentServices::AddLoadedHook(&LoadedForTheTest), QorDocumentServices::AddOpenedHook(&OpenedForTheTest), true);

}  // namespace

class OpenedHookTest : public SpecTest {
protected:
  // A part holding one object of the hooks' type ("SpmHooked" with n = 1).
  QorDocument* HookedPart(QorIContainer_var& oContainer)
  {
    QorDocument* part = NewPart(oContainer);
    QorISpecObject_var startup = StartUp(oContainer, "SpmHooked");
    Add(startup, "n", tk_integer);
    Attr(New(startup, oContainer, "Hooked"), "n")->SetInteger(1, 0);
    return part;
  }
};

TEST_F(OpenedHookTest, RunsAfterTheLoadedHooksAsAChangeNoStepRecordsAndNotForAHiddenDocument)
{
  ASSERT_TRUE(kOpenedHooksForTheTest);
  TempDir dir;
  QorIContainer_var c;
  QorDocument* part = HookedPart(c);
  const std::string path = dir.File("Hooked.QorPart"), copy = dir.File("Copy.QorPart");
  QorDocumentServices::SaveAs(part, QorUnicodeString(path.c_str()));
  QorDocumentServices::WriteCopy(part, QorUnicodeString(copy.c_str()));
  Reset();

  OpenedHookState() = OpenedHookRun();
  OpenedHookState().active = true;
  QorDocument* opened = QorDocumentServices::Open(QorUnicodeString(path.c_str()));
  ASSERT_TRUE(opened);
  EXPECT_EQ(OpenedHookState().order, (std::vector<std::string>{"loaded", "opened"}));
  EXPECT_EQ(Attr(HookedObject(opened), "n")->GetInteger(0), 7);
  EXPECT_TRUE(OpenedHookState().stampMoved);
  EXPECT_EQ(QorUndoLog::GetEntryCount(), 0);
  EXPECT_EQ(QorUndoLog::CanUndo(), 0);
  EXPECT_FALSE(opened->IsModified());

  OpenedHookState().order.clear();
  QorDocument* hidden = QorDocumentServices::OpenHidden(QorUnicodeString(copy.c_str()));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(OpenedHookState().order, (std::vector<std::string>{"loaded"}));
  EXPECT_EQ(Attr(HookedObject(hidden), "n")->GetInteger(0), 1);
  OpenedHookState() = OpenedHookRun();
}

namespace {
// A loaded hook that registers another as a library loaded by what it reads does, and an opened hook that tells the
// user what it did; both act in their test only.
bool gLateHooksActive = false;
std::vector<std::string> gLateOrder;

void RegisteredLate(QorDocument*)
{
  if (gLateHooksActive) gLateOrder.push_back("registered while the hooks ran");
}

void RegistersAnother(QorDocument*)
{
  if (!gLateHooksActive) return;
  gLateOrder.push_back("registering");
  QorDocumentServices::AddLoadedHook(&RegisteredLate);
}

void Warns(QorDocument* iDocument)
{
  if (gLateHooksActive) QorSpecSetOpenWarning(iDocument, "SpmTestWarning", "QorObjectSpecsModeler", {"Hooked.QorPart"});
}

const bool kLateHooksForTheTest =
    (QorDocumentServices::AddLoadedHook(&RegistersAnother), QorDocumentServices::AddOpenedHook(&Warns), true);
}  // namespace

// A hook registered while the loaded hooks run (a library that a hook's reading loads) runs on that document too,
// after them. An opened hook's warning is the document's open warning, given by the non-raising open, until the
// document is saved.
TEST_F(OpenedHookTest, AHookRegisteredWhileTheyRunSeesTheDocumentAndAnOpenedHookMayWarn)
{
  ASSERT_TRUE(kLateHooksForTheTest);
  TempDir dir;
  QorIContainer_var c;
  QorDocument* part = NewPart(c);
  const std::string path = dir.File("Hooked.QorPart");
  QorDocumentServices::SaveAs(part, QorUnicodeString(path.c_str()));
  Reset();

  gLateHooksActive = true;
  gLateOrder.clear();
  QorDocument* opened = nullptr;
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), opened, &message), S_OK);
  ASSERT_TRUE(opened);
  EXPECT_EQ(gLateOrder, (std::vector<std::string>{"registering", "registered while the hooks ran"}));
  EXPECT_FALSE(message.IsEmpty());
  QorInputError* warning = opened->GetOpenWarning();
  ASSERT_TRUE(warning);
  EXPECT_STREQ(warning->GetMsgId(), "SpmTestWarning");
  ASSERT_EQ(warning->GetNLSParameters().size(), 1u);
  EXPECT_EQ(warning->GetNLSParameters()[0].ToUtf8(), "Hooked.QorPart");
  warning->Flush();
  EXPECT_FALSE(opened->IsModified());
  gLateHooksActive = false;
  QorDocumentServices::Save(opened);
  EXPECT_EQ(opened->GetOpenWarning(), nullptr);
}

// An opened hook that built again what the file stores in a form it cannot read says so: the document opens
// modified, its open warning "SpmFileBuiltAgain" names the file and each thing built again, the non-raising open
// answers its text; saved, the document has no warning any more.
TEST_F(OpenedHookTest, WhatAnOpenedHookBuiltAgainIsTheOpenWarningUntilSaved)
{
  TempDir dir;
  QorIContainer_var c;
  QorDocument* part = HookedPart(c);
  const std::string path = dir.File("Rebuilt.QorPart");
  QorDocumentServices::SaveAs(part, QorUnicodeString(path.c_str()));
  EXPECT_FALSE(part->GetOpenWarning());
  Reset();

  OpenedHookState() = OpenedHookRun();
  OpenedHookState().active = true;
  OpenedHookState().builtAgain = "Pad.1, its stored result";
  QorDocument* opened = nullptr;
  QorUnicodeString message;
  ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), opened, &message), S_OK);
  ASSERT_TRUE(opened);
  const std::string text = "The document file \"" + opened->GetStorageName().ToUtf8() +
                           "\" stores results that cannot be read: Pad.1, its stored result. They were built again "
                           "from their features as the document opened; save it to keep them.";
  EXPECT_EQ(message.ToUtf8(), text);
  QorInputError* warning = opened->GetOpenWarning();
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->GetNLSMessage().ToUtf8(), text);
  warning->Flush();
  EXPECT_TRUE(opened->IsModified());
  EXPECT_EQ(QorUndoLog::CanUndo(), 0);
  OpenedHookState() = OpenedHookRun();

  QorDocumentServices::Save(opened);
  EXPECT_FALSE(opened->GetOpenWarning());
  EXPECT_FALSE(opened->IsModified());
}

namespace {
std::string ReadAll(const std::string& iPath)
{
  std::ifstream f(iPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
}  // namespace

// A document opened repaired, with things built again and with an opened hook's warning, in any two or three of
// these: its open warning names each, in that order, the non-raising open answers its text, and once saved it has
// none. One alone is its own warning, as before.
TEST_F(OpenedHookTest, TheOpenWarningNamesTheRepairWhatWasBuiltAgainAndTheHooksWarningEachThere)
{
  TempDir dir;
  QorIContainer_var c;
  QorDocument* part = HookedPart(c);
  const std::string hooked = dir.File("Hooked.QorPart"), former = dir.File("Former.QorPart");
  QorDocumentServices::SaveAs(part, QorUnicodeString(hooked.c_str()));
  Reset();
  {
    const std::string bytes = ReadAll(QOR_SPM_TEST_DATA "/former-undo-redo.QorPart");
    ASSERT_FALSE(bytes.empty());
    std::ofstream(former, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  const std::string repaired = "which wrote 1 attribute twice. The copies the document no longer used were dropped";
  const std::string builtAgain = "stores results that cannot be read: Pad.1, its stored result.";
  const std::string warned = "is damaged: the hook's reason.";
  struct Case {
    bool former, builds, warns;
    const char* key;
  } cases[] = {
      {true, true, false, "SpmFileOpenWarnings"},  {true, false, true, "SpmFileOpenWarnings"},
      {false, true, true, "SpmFileOpenWarnings"},  {true, true, true, "SpmFileOpenWarnings"},
      {true, false, false, "SpmFileRepaired"},     {false, true, false, "SpmFileBuiltAgain"},
      {false, false, true, "SpmFileDamaged"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.former ? "repaired " : "") + (k.builds ? "built again " : "") + (k.warns ? "warned" : ""));
    OpenedHookState() = OpenedHookRun();
    OpenedHookState().active = true;
    if (k.builds) OpenedHookState().builtAgain = "Pad.1, its stored result";
    OpenedHookState().warns = k.warns;
    QorDocument* opened = nullptr;
    QorUnicodeString message;
    const std::string path = k.former ? former : hooked;
    ASSERT_EQ(QorDocumentServices::Open(QorUnicodeString(path.c_str()), opened, &message), S_OK);
    ASSERT_TRUE(opened);
    QorInputError* warning = opened->GetOpenWarning();
    ASSERT_TRUE(warning);
    EXPECT_STREQ(warning->GetMsgId(), k.key);
    const std::string text = warning->GetNLSMessage().ToUtf8();
    warning->Flush();
    EXPECT_EQ(message.ToUtf8(), text);
    // Each one there is named, in order: the repair, what was built again, the hook's warning.
    size_t at = 0;
    for (const auto& [there, what] : {std::pair<bool, std::string>{k.former, repaired}, {k.builds, builtAgain},
                                      {k.warns, warned}}) {
      const size_t found = text.find(what);
      if (!there) {
        EXPECT_EQ(found, std::string::npos) << what << "\n" << text;
        continue;
      }
      ASSERT_NE(found, std::string::npos) << what << "\n" << text;
      EXPECT_GE(found, at) << what << "\n" << text;
      at = found;
    }
    OpenedHookState() = OpenedHookRun();
    QorDocumentServices::SaveAs(opened, QorUnicodeString(dir.File("Saved.QorPart").c_str()));
    EXPECT_FALSE(opened->GetOpenWarning());
    Reset();
  }
}
