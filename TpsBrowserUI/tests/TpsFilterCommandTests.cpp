// The filter command on a legacy model: Apply and OK change the current chain and tell the browser once per
// change, refining appends, Cancel restores the chain saved at the last OK; the display follows the marks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Kernbase/QorMsgCatalog.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorUIDriver/QorUISession.h"
#include "TpsBrowserUI/QorTPSCmdFilter.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

struct FilterCommand : ::testing::Test {
  std::string savedMsgPath;
  bool hadMsgPath = false;
  QorUISession* session = nullptr;
  QorEventSubscriber* spy = nullptr;
  int events = 0;

  void SetUp() override
  {
    if (const char* path = std::getenv("QOR_MSG_PATH")) savedMsgPath = path, hadMsgPath = true;
    setenv("QOR_MSG_PATH", QOR_TPS_TEST_MSG_DIR ":" QOR_TPS_BROWSER_MSG_DIR, 1);
    QorMsgCatalog::ReloadCatalogs();
    Lgv::Session::Get().CloseAll();
    session = new QorUISession;
    std::string error;
    ASSERT_NE(session->OpenDocument(QOR_TPS_QORHOST_DIR "/annotated.model", &error), nullptr) << error;
    spy = new QorEventSubscriber;
    QorAddCallback(spy, QorFrmLayout::GetCurrentLayout()->GetCallbackManager(), QorTPSFilterModifEvent::ClassName(),
                   [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++events; }, nullptr);
  }
  void TearDown() override
  {
    QorRemoveSubscriberCallbacks(spy, nullptr);
    spy->Release();
    delete session;
    Lgv::Session::Get().CloseAll();
    if (hadMsgPath) setenv("QOR_MSG_PATH", savedMsgPath.c_str(), 1);
    else unsetenv("QOR_MSG_PATH");
    QorMsgCatalog::ReloadCatalogs();
  }

  QorUIDialog Dialog() const { return session->Dialog("Filter_Wnd"); }
  std::string Text(const char* iEditor) const
  {
    QorDialog* dialog = Dialog().Get();
    auto* editor = dynamic_cast<QorDlgEditor*>(dialog ? dialog->FindChild(iEditor) : nullptr);
    return editor ? editor->GetText().ToUtf8() : "<none>";
  }
  void Start() { ASSERT_EQ(session->StartCommand("TpsBrowserUI", "QorTPSCmdFilter"), ""); }
  void Choose(const char* iChoice, const char* iDetail = nullptr)
  {
    ASSERT_EQ(Dialog().Select("_ComboFilterChoice", iChoice), "");
    if (iDetail) {
      ASSERT_EQ(Dialog().Select("_ComboFilterDetail", iDetail), "");
    }
  }
  int ChainSize() const
  {
    return QorTPSFilter::LISTE_DE_FILTRES_COURANT ? QorTPSFilter::LISTE_DE_FILTRES_COURANT->Size() : -1;
  }
  int Mark(int32_t iElement) const
  {
    QorBaseUnknown_var object(QorIABindInterface(iElement, "QorBaseUnknown", 1), QorAdopt);
    QorITPSFilteredElement_var mark(object.Ptr());
    return !!mark ? mark->IsFiltered() : -1;
  }
};

}  // namespace

TEST_F(FilterCommand, ApplyTellsOncePerChangeAndRefiningAppends)
{
  Start();
  EXPECT_EQ(Text("_EditorNombreTotal"), "5");
  EXPECT_EQ(Text("_EditorCurrentFilter"), "NoCurrentFilter");
  Choose("Type");
  EXPECT_EQ(Dialog().IsSensitive("_ComboFilterDetail"), 1);
  EXPECT_EQ(Dialog().IsSensitive("_EditorValeur"), 0);
  Choose("Type", "Flatness");

  ASSERT_EQ(Dialog().Apply(), "");
  ASSERT_EQ(Dialog().Apply(), "");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(ChainSize(), 1);
  EXPECT_EQ(Text("_EditorNombre"), "1");
  EXPECT_EQ(Mark(11), 1);  // the flatness passes
  EXPECT_EQ(Mark(16), 0);  // the dimension does not

  ASSERT_EQ(Dialog().SetState("_CBRefine", 1), "");
  ASSERT_EQ(Dialog().Apply(), "");  // the same filter at the end of the chain changes nothing
  EXPECT_EQ(events, 1);
  Choose("Super type", "Form");
  ASSERT_EQ(Dialog().Apply(), "");
  EXPECT_EQ(events, 2);
  EXPECT_EQ(ChainSize(), 2);
  EXPECT_EQ(Text("_EditorCurrentFilter"),
            "_FrameGlobal._FrameDefinition._EditorCurrentFilter.Type Flatness + "
            "_FrameGlobal._FrameDefinition._EditorCurrentFilter.Supertype Form");

  // Cancel brings back the chain saved at the last OK (none yet) and tells once more; the command ends,
  // and with it the browser context, which shows every tolerance again.
  ASSERT_EQ(Dialog().Cancel(), "");
  EXPECT_EQ(events, 3);
  EXPECT_EQ(QorTPSBrowserCommand::GetActiveCount(), 0);
  EXPECT_EQ(Mark(16), 1);
}

TEST_F(FilterCommand, OKSavesTheChainThatALaterCancelKeeps)
{
  Start();
  ASSERT_EQ(session->StartCommand("TpsBrowserUI", "QorTPSCmdVisu3D"), "");
  Choose("None");
  ASSERT_EQ(Dialog().OK(), "");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(Mark(11), 0);
  ASSERT_EQ(QorTPSServices::_LISTEDEFILTRES->Size(), 1);

  Start();
  EXPECT_EQ(Text("_EditorCurrentFilter"), "_FrameGlobal._FrameDefinition._EditorCurrentFilter.Aucun");
  Choose("All");
  ASSERT_EQ(Dialog().Apply(), "");
  EXPECT_EQ(events, 2);
  EXPECT_EQ(Mark(11), 1);
  ASSERT_EQ(Dialog().Cancel(), "");
  EXPECT_EQ(events, 3);
  EXPECT_EQ(Mark(11), 0);
  ASSERT_EQ(ChainSize(), 1);
  EXPECT_EQ(static_cast<QorTPSFilter*>((*QorTPSFilter::LISTE_DE_FILTRES_COURANT)[1])->GetChoice(), QorTPSFilterChoiceNone);

  // OK then Cancel on a new dialog changes nothing.
  Start();
  ASSERT_EQ(Dialog().Cancel(), "");
  EXPECT_EQ(events, 3);
  // The browser context ends with the last command: every tolerance shown again.
  EXPECT_EQ(session->EndCommand("QorTPSCmdVisu3D"), "");
  EXPECT_EQ(QorTPSBrowserCommand::GetActiveCount(), 0);
  EXPECT_EQ(Mark(11), 1);
}

TEST_F(FilterCommand, DetailsFollowTheChoice)
{
  Start();
  struct Case {
    const char* choice;
    const char* lines;
    int value;
  };
  const Case cases[] = {
      {"Value", "[*>,<,=,>=,<=]", 1},
      {"Super type", "[*Form]", 0},
      {"All", "[*Not available]", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    Choose(c.choice);
    std::string dump = Dialog().Get()->Dump();
    EXPECT_NE(dump.find(std::string("_ComboFilterDetail \"\" lines=") + c.lines), std::string::npos) << dump;
    EXPECT_EQ(Dialog().IsSensitive("_EditorValeur"), c.value);
  }
  // Neither default tolerances nor legacy views in the model: those choices are not offered.
  EXPECT_EQ(Dialog().Get()->Dump().find("Default tolerance"), std::string::npos);
  ASSERT_EQ(Dialog().Cancel(), "");
}

TEST_F(FilterCommand, APickMakesAFeatureFilterOfThePickedTolerance)
{
  Start();
  ASSERT_EQ(session->Preselect({"Element.11"}), "");
  QorTPSCmdFilter* command = dynamic_cast<QorTPSCmdFilter*>(session->GetStartedCommand());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetFeatures().Size(), 1);
  QorDlgCombo* choice = dynamic_cast<QorDlgCombo*>(Dialog().Get()->FindChild("_ComboFilterChoice"));
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->GetLine(choice->GetSelect()).ToUtf8(), "Feature");
  ASSERT_EQ(Dialog().Apply(), "");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(Text("_EditorNombre"), "1");
  EXPECT_EQ(Mark(11), 1);
  EXPECT_EQ(Mark(16), 0);
  // An empty selection keeps the picked features.
  session->GetEditor()->GetCSO()->Empty();
  EXPECT_EQ(command->GetFeatures().Size(), 1);
  ASSERT_EQ(Dialog().Cancel(), "");
}
