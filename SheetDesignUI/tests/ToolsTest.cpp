// The shared user-interface classes of the sheet-metal commands: the error table, the preconditions on
// parts with and without sheet-metal parameters, the error panel, the translator's snapping, the axis
// arrow's look and notifications, the selector and the notification classes.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShfFactory.h"

#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorManipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {
// The key of the sheet-metal error the call raises ("" when none; "other" for another class).
std::string RaisedKey(const std::function<void()>& iCall)
{
  try {
    iCall();
  } catch (QorSheError* e) {
    std::string key = e->GetMsgId();
    e->Flush();
    return key;
  } catch (QorError* e) {
    e->Flush();
    return "other";
  }
  return "";
}

class SheToolsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    part = QorISpecObject_var(session->GetDocument()->GetRoots()[1].Ptr());
  }
  void TearDown() override { delete session; }

  // The part's sheet-metal parameters, made by the feature factory of its container.
  QorISpecObject_var MakeShePart()
  {
    QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    QorISpecObject_var shePart;
    if (factory) factory->CreateShePart(part, shePart);
    return shePart;
  }

  QorUISession* session = nullptr;
  QorISpecObject_var part;
};

// Records the classes of the notifications a sender delivers.
class Recorder : public QorCommand {
public:
  Recorder() : QorCommand("Recorder") {}
  void Heard(QorCommand*, QorNotification* iNotification, void*) { heard.push_back(iNotification->IsA()); }
  std::vector<std::string> heard;
};
}  // namespace

TEST(SheError, TableHoldsTheTwentyOneIdsWhoseDigitsSpellTheKeys)
{
  QorSheError error(0x20001, "SheInp1", "QorSheErrorMsg");
  unsigned int count = 0;
  const QorErrDsc* table = nullptr;
  error.GetErrorTable(&count, &table);
  ASSERT_EQ(count, 21u);
  for (unsigned int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "SheInp%x", table[i].id - 0x20000);
    EXPECT_STREQ(table[i].key, key);
  }
  EXPECT_EQ(table[9].id, 0x20010u);
  EXPECT_EQ(table[20].id, 0x20024u);
  EXPECT_STREQ(table[20].key, "SheInp24");
  QorError* clone = error.CloneSelf();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsAKindOf("QorSheError"));
  EXPECT_TRUE(clone->IsAKindOf("QorInputError"));
  EXPECT_STREQ(clone->GetMsgId(), "SheInp1");
  clone->Flush();
  QorSheError* made = QorSheError::Make(QorSheErrReferenceExists);
  EXPECT_STREQ(made->GetMsgId(), "SheInp24");
  EXPECT_STREQ(made->GetMsgCatalog(), "QorSheErrorMsg");
  made->Flush();
}

// Without a part, or on a part without sheet-metal parameters, no check dereferences an empty part:
// the first three say "no sheet-metal part"; the reference-wall check passes.
TEST_F(SheToolsTest, ChecksOnPartsWithoutParametersOrWithoutPart)
{
  {
    QorSheConditionCheck check;
    ASSERT_TRUE(check.GetPart());
    EXPECT_EQ(RaisedKey([&] { check.PartCreated(); }), "SheInp1");
    EXPECT_EQ(RaisedKey([&] { check.CurrentView(0); }), "");
    EXPECT_EQ(check.CheckReferenceWallType("RolledWall"), 1);
    EXPECT_EQ(check.CheckReferenceWallType("ShmRoot"), 1);
  }
  // A path without part: an editor on another document type.
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  QorSheConditionCheck none;
  EXPECT_FALSE(none.GetPart());
  EXPECT_EQ(RaisedKey([&] { none.PartCreated(); }), "SheInp1");
  EXPECT_EQ(RaisedKey([&] { none.CurrentView(0); }), "SheInp1");
  EXPECT_EQ(RaisedKey([&] { none.CurrentToolNotEmpty(); }), "SheInp1");
  EXPECT_EQ(none.CheckReferenceWallType("RolledWall"), 1);
}

TEST_F(SheToolsTest, ChecksOnASheetMetalPartFollowItsViewAndBody)
{
  ASSERT_TRUE(MakeShePart());
  QorSheConditionCheck check;
  EXPECT_EQ(check.PartCreated(), 1);
  EXPECT_EQ(check.CurrentView(0), 1);
  EXPECT_EQ(RaisedKey([&] { check.CurrentView(1); }), "SheInp4");
  EXPECT_EQ(RaisedKey([&] { check.CurrentToolNotEmpty(); }), "SheInp5");
}

TEST_F(SheToolsTest, ErrorPanelShowsAndConsumesTheError)
{
  QorSheErrorPanel* panel = new QorSheErrorPanel;
  EXPECT_EQ(panel->GetVisibility(), QorDlgHidden);
  const size_t before = session->Messages().size();
  QorError* error = QorSheError::Make(QorSheErrNoSwap);
  panel->DisplayError(error);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(panel->GetVisibility(), QorDlgHidden);
  ASSERT_EQ(session->Messages().size(), before + 1);
  EXPECT_EQ(session->Messages().back().dialog, "QorSheErrorPanel");
  EXPECT_EQ(session->Messages().back().text, "SheInp6");
  QorError* none = nullptr;
  panel->DisplayError(none);
  EXPECT_EQ(session->Messages().size(), before + 1);
  panel->Release();
}

// Nearest multiple of the step (halves away from zero), then at least the minimum away from zero on
// the side of the distance.
TEST(SheTranslator, SnapsToTheStepAndKeepsTheSideOfTheMinimum)
{
  struct Case {
    double step, min, d, expected;
  } cases[] = {
      {1, 0, 2.4, 2},      {1, 0, 2.5, 3},     {1, 0, -0.7, -1},  {1, 0, -1.2, -1},   {1, 0, -1.6, -2},
      {1, 0, 3.0, 3},      {0, 0, 0.37, 0.37}, {0, 0, -0.37, -0.37}, {0, 2, 0.5, 2},  {0, 2, -0.5, -2},
      {1, 0.5, 0.2, 1},    {1, 0.5, -0.2, -1}, {0.5, 0, -1.3, -1.5}, {1, 3, -2.4, -3}, {1, 3, 7.6, 8},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(QorSheTranslator::Snap(c.d, c.step, c.min), c.expected)
        << "step " << c.step << " min " << c.min << " d " << c.d;
}

TEST_F(SheToolsTest, TranslatorMovesThePointOnlyWhenSnapped)
{
  QorSheTranslator* translator = new QorSheTranslator(nullptr);
  translator->SetLocationPoint(QorMathPoint(10, 0, 0));
  translator->SetLineDirection(QorMathDirection(0, 1, 0));
  translator->SetStep(1);
  translator->SetMinDistance(0.5);
  translator->SetDistance(3.0);
  EXPECT_DOUBLE_EQ(translator->GetDistance(), 3.0);
  EXPECT_DOUBLE_EQ(translator->GetPoint().GetY(), 3.0);
  translator->SetAbsDistance(-0.2);
  EXPECT_DOUBLE_EQ(translator->GetDistance(), -1.0);
  EXPECT_DOUBLE_EQ(translator->GetPoint().GetY(), -1.0);
  EXPECT_DOUBLE_EQ(translator->GetPoint().GetX(), 10.0);
  translator->Release();
}

TEST_F(SheToolsTest, AxisArrowLookAndItsNotificationByNumber)
{
  QorSheAxis* axis = new QorSheAxis;
  EXPECT_EQ(axis->GetLength(), 15.0);
  EXPECT_EQ(axis->GetColor(), 251);
  EXPECT_EQ(axis->GetNum(), 0);
  const QorMathDirection start = axis->GetFirstAxis();
  axis->Invert();
  axis->Invert();
  EXPECT_EQ(axis->GetFirstAxis().GetX(), start.GetX());

  struct Case {
    int num, color, drawnColor;
    const char* text;
    const char* sent;
  } cases[] = {{0, 251, 251, nullptr, "QorSheAxisSelNotification"},
               {2, 300, 253, " 2", "QorSheAxisSelNotification2"},
               {5, 12, 12, " 5", nullptr}};
  for (const Case& c : cases) {
    QorSheAxis* agent = new QorSheAxis;
    Recorder* father = new Recorder;
    agent->SetFather(father);
    father->AddAnalyseNotificationCB(agent, nullptr, &Recorder::Heard, nullptr);
    agent->SetNum(c.num);
    agent->SetColor(c.color);
    auto* rep = dynamic_cast<Qor3DCustomRep*>(agent->BuildSpec3DRep());
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(rep->GetGPCount(), c.text ? 2 : 1);
    EXPECT_EQ(rep->GetGPAttributes(1)->GetColorIndex(), c.drawnColor);
    EXPECT_EQ(rep->GetGPAttributes(1)->GetThickness(), 3);
    EXPECT_EQ(static_cast<Qor3DFixedArrowGP*>(rep->GetGP(1))->GetLength(), 15);
    if (c.text) {
      EXPECT_EQ(static_cast<Qor3DAnnotationTextGP*>(rep->GetGP(2))->GetText(), c.text);
    }
    rep->Destroy();
    // The manipulator is attached to the first bag only, and a click sends the number's notification.
    Qor3DBagRep* bag = agent->BuildSpec3DBagRep();
    Qor3DBagRep* second = agent->BuildSpec3DBagRep();
    ASSERT_EQ(agent->GetManipulator()->GetRepCount(), 1);
    EXPECT_EQ(agent->GetManipulator()->GetRep(), bag);
    agent->GetManipulator()->Click();
    if (c.sent) {
      EXPECT_EQ(father->heard, std::vector<std::string>{c.sent}) << c.num;
    } else {
      EXPECT_TRUE(father->heard.empty()) << c.num;
    }
    second->Destroy();
    bag->Destroy();
    agent->Release();
    father->Release();
  }
  axis->Release();
}

TEST(SheNotifications, KindsOfTheSharedAndTheDirectNotifications)
{
  QorNotification* shared = new QorSheAxisSelNotification2;
  QorNotification* direct = new QorSheModifNotification;
  EXPECT_TRUE(shared->IsAKindOf("QorSheNotification"));
  EXPECT_TRUE(shared->IsAKindOf("QorNotification"));
  EXPECT_FALSE(direct->IsAKindOf("QorSheNotification"));
  EXPECT_TRUE(direct->IsAKindOf("QorNotification"));
  EXPECT_EQ(shared->GetMode(), -1);
  EXPECT_EQ(direct->GetMode(), 0);
  shared->Release();
  direct->Release();
}

// A selector owns its rename subscription: a copy would remove it twice.
static_assert(!std::is_copy_constructible_v<QorSheSelector> && !std::is_copy_assignable_v<QorSheSelector>);

TEST_F(SheToolsTest, SelectorShowsTheFeatureAndFollowsItsRenaming)
{
  QorDlgFrame* panel = new QorDlgFrame(nullptr, "Holder");
  QorSheSelector* bare = new QorSheSelector(panel, "Bare", 0, 0, 0);
  EXPECT_EQ(bare->GetLabel(), nullptr);
  EXPECT_EQ(bare->FindChild("Lab"), nullptr);
  QorSheSelector* selector = new QorSheSelector(panel, "Limit", 0, 1, 0);
  ASSERT_NE(selector->GetLabel(), nullptr);
  EXPECT_EQ(std::string(selector->GetEditor()->GetLine(0).CastToCharPtr()), "No Selection");
  QorISpecObject_var shePart = MakeShePart();
  ASSERT_TRUE(shePart);
  selector->SetFeature(shePart);
  const QorCallback first = selector->GetRenameCallback();
  EXPECT_NE(first, 0u);
  selector->SetFeature(shePart);
  EXPECT_EQ(selector->GetRenameCallback(), first);
  shePart->SetName("Renamed");
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_TRUE(alias);
  EXPECT_EQ(std::string(selector->GetEditor()->GetLine(0).CastToCharPtr()),
            std::string(alias->GetAlias().CastToCharPtr()));
  selector->SetSelectList();
  EXPECT_EQ(selector->GetEditor()->GetSelectCount(), 1);
  selector->SetFeature(QorISpecObject_var());
  EXPECT_EQ(selector->GetRenameCallback(), 0u);
  EXPECT_EQ(std::string(selector->GetEditor()->GetLine(0).CastToCharPtr()), "No Selection");
  panel->Release();
}
