// The part-design commands driven as a user would: the pocket and pattern commands from a pick
// through their panels to OK or Cancel, the part update and its errors, the edit command with and
// without sub-command, the look of feature nodes and the commands this build does not provide.
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorUIDriver/QorUISession.h"

#include "QorPrtTestSketches.h"

#include <gtest/gtest.h>

namespace {
class PartDesignUITest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    QorIContainer* c = session->GetDocument()->GetSpecContainer();
    cont = c;
    c->Release();
    part = QorISpecObject_var(session->GetDocument()->GetRoots()[1].Ptr());
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    ASSERT_TRUE(prt);
    body = QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
    // The commands are reached through headers naming their library and class.
    new QorCommandHeader("PrtPocket", "QorPartDesignUI", "QorPrtCreatePocketCom", nullptr, 0);
    new QorCommandHeader("PrtRectPattern", "QorPartDesignUI", "QorPrtCreateRectangularPatternCommand", nullptr, 0);
    new QorCommandHeader("PrtCircPattern", "QorPartDesignUI", "QorPrtCreateCircularPatternCommand", nullptr, 0);
    new QorMMUIModelHeader("PrtFillet", "QorPartDesignUI", "QorPrtCreateFilletCommand", nullptr, 40);
  }
  void TearDown() override
  {
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }

  // A 40 x 30 x 10 block padded from a sketch at z = 0, and a 4 x 5 rectangle sketched at (5, 5) on
  // the block's bottom face; committed as the user's starting point.
  void MakeBlock(bool iWithPad = true, double iX0 = 0.0, double iY0 = 0.0)
  {
    if (iWithPad) {
      QorISpecObject_var s = Sketch(iX0, iY0, 40, 30);
      QorISpecObject_var pad = Factory()->CreatePad(s, 10, 0);
      ASSERT_TRUE(pad);
      ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
    }
    hole = Sketch(5, 5, 4, 5);
    QorMfUpdatePart(part);
    QorUndoLog::Commit();
  }
  QorISpecObject_var Sketch(double x0, double y0, double w, double h)
  {
    QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, y0, w, h);
    QorISketch_var(static_cast<QorBaseUnknown*>(s))->CloseEdition(0);
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
    return s;
  }
  QorIPrtFactory_var Factory() { return QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont)); }
  QorISpecObject_var Find(const char* iName)
  {
    QorISpecObject* f = cont->FindMemberByName(iName);
    QorISpecObject_var r(f);
    if (f) f->Release();
    return r;
  }
  // The volume of the body's result as it stands (no update).
  double Volume()
  {
    QorBody* b = QorMfGetResultBody(body);
    return b ? b->GetVolume() : -1.0;
  }
  std::string Pick(const QorISpecObject_var& iObject)
  {
    QorPathElement* p = session->PathTo(static_cast<QorBaseUnknown*>(iObject));
    std::string r = session->Pick(p);
    p->Release();
    return r;
  }
  static int Int(const QorISpecObject_var& f, const char* n)
  {
    QorISpecAttribute* a = f->GetAttribute(n);
    int v = a ? a->GetInteger(0) : -1;
    if (a) a->Release();
    return v;
  }
  std::string LastMessage() const { return session->Messages().empty() ? "" : session->Messages().back().text; }

  // Starts the pocket command and picks the rectangle: the pocket exists and its panel is shown.
  void RunPocketToPanel()
  {
    ASSERT_EQ(session->StartHeader("PrtPocket"), "");
    ASSERT_EQ(session->Commands(), "QorPrtCreatePocketCom QorPrtCreatePocketCom state=ProfileState\n");
    ASSERT_EQ(Pick(hole), "");
    ASSERT_TRUE(Find("Pocket"));
    std::string cmds = session->Commands();
    EXPECT_NE(cmds.find("QorPrtCreatePocketCom QorPrtCreatePocketCom state=ModifyState"), std::string::npos) << cmds;
    EXPECT_NE(cmds.find("QorPrtModifyPanelCom QorPrtModifyPanelCom state=ModifyState"), std::string::npos) << cmds;
    EXPECT_TRUE(session->Dialog("PocketPanel").IsVisible("PocketPanel"));
  }

  QorUISession* session = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part, body, hole;
};

const double kBlock = 40.0 * 30.0 * 10.0;
const double kHole = 4.0 * 5.0;
}  // namespace

TEST_F(PartDesignUITest, PocketCommandPicksTheSketchEditsItsLengthAndOKUpdatesThePart)
{
  MakeBlock();
  ASSERT_NEAR(Volume(), kBlock, 1e-6);
  RunPocketToPanel();
  QorUIDialog panel = session->Dialog("PocketPanel");
  EXPECT_EQ(panel.GetValue("_FirstLengthFrameSpinner").rfind("value=20 mm", 0), 0u)
      << panel.GetValue("_FirstLengthFrameSpinner");
  EXPECT_EQ(panel.SetValue("_FirstLengthFrameSpinner", 3), "");
  EXPECT_EQ(panel.SetValue("_FirstLengthFrameSpinner", -2), "out of range");
  EXPECT_DOUBLE_EQ(QorIPrism_var(static_cast<QorBaseUnknown*>(Find("Pocket")))->GetFirstLimitLength(), 3.0);
  EXPECT_EQ(panel.OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_TRUE(session->Messages().empty()) << LastMessage();
  // OK updated the part: the pocket removed 3 mm of the rectangle from the bottom face.
  EXPECT_NEAR(Volume(), kBlock - kHole * 3, 1e-3);
  // The pocket consumes its sketch: the tree shows the sketch under it.
  QorISpecObject_var pocket = Find("Pocket");
  auto* node = new QorNavigInstance(static_cast<QorBaseUnknown*>(pocket));
  ASSERT_EQ(node->GetChildren().size(), 1u);
  EXPECT_EQ(node->GetChildren()[0]->GetObject()->GetImpl(), hole->GetImpl());
  EXPECT_EQ(node->GetCurrentMark(), 1);
  node->Release();
  // The whole command is one undo step.
  EXPECT_EQ(session->Undo(), "");
  EXPECT_FALSE(Find("Pocket"));
}

TEST_F(PartDesignUITest, CancelInThePocketPanelUndoesThePocket)
{
  MakeBlock();
  RunPocketToPanel();
  EXPECT_EQ(session->Dialog("PocketPanel").SetValue("_FirstLengthFrameSpinner", 3), "");
  EXPECT_EQ(session->Dialog("PocketPanel").Cancel(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_FALSE(Find("Pocket"));
  QorMfUpdatePart(part);
  EXPECT_NEAR(Volume(), kBlock, 1e-3);
  QorIMechanicalFeature_var m(static_cast<QorBaseUnknown*>(hole));
  EXPECT_FALSE(m->GetUsedBy());
}

TEST_F(PartDesignUITest, AnUpdateFailureReachesTheCreatorAsAnUpdateError)
{
  // No pad: a pocket has nothing to remove.
  MakeBlock(false);
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 5, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  {
    QorDiaTransaction t;
    bool caught = false;
    try {
      new QorPrtUpdateCom(pocket, 1, 0, 1);
    } catch (QorMfErrUpdate* e) {
      caught = true;
      EXPECT_EQ(std::string(e->GetDiagnostic().ToUtf8()), "Pocket : there is no material to remove.");
      e->Flush();
    } catch (QorError* e) {
      ADD_FAILURE() << "another error: " << e->GetNLSMessage().ToUtf8();
      e->Flush();
    }
    EXPECT_TRUE(caught);
  }
  // A successful update ends by itself: no command is left running.
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Remove();
  {
    QorDiaTransaction t;
    new QorPrtUpdateCom(hole, 1, 0, 1);
  }
  EXPECT_EQ(session->Commands(), "none\n");
}

TEST_F(PartDesignUITest, TheCommandsOKShowsAnUpdateFailureAndKeepsWhatWasCreated)
{
  MakeBlock(false);
  ASSERT_EQ(session->StartHeader("PrtPocket"), "");
  ASSERT_EQ(Pick(hole), "");
  ASSERT_TRUE(Find("Pocket"));
  EXPECT_EQ(session->Dialog("PocketPanel").OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  ASSERT_EQ(session->Messages().size(), 1u);
  EXPECT_EQ(LastMessage(), "Pocket : there is no material to remove.");
  EXPECT_TRUE(Find("Pocket"));
}

TEST_F(PartDesignUITest, RectangularPatternCommandCreatesThePatternAndItsPanelEditsTheCounts)
{
  MakeBlock();
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 3, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  QorUndoLog::Commit();
  ASSERT_NEAR(Volume(), kBlock - kHole * 3, 1e-3);

  ASSERT_EQ(session->StartHeader("PrtRectPattern"), "");
  EXPECT_EQ(session->Commands(),
            "QorPrtCreateRectangularPatternCommand QorPrtCreateRectangularPatternCommand state=ItemState\n");
  // A sketch is no shape feature: its pick values nothing.
  EXPECT_EQ(Pick(hole), "");
  EXPECT_EQ(session->Commands(),
            "QorPrtCreateRectangularPatternCommand QorPrtCreateRectangularPatternCommand state=ItemState\n");
  EXPECT_FALSE(Find("RectPattern"));
  ASSERT_EQ(Pick(pocket), "");
  QorISpecObject_var pattern = Find("RectPattern");
  ASSERT_TRUE(pattern);
  QorUIDialog panel = session->Dialog("RectPatternPanel");
  ASSERT_TRUE(panel.Get());
  struct {
    const char* control;
    double value;
  } edits[] = {{"_Nb1FrameSpinner", 3}, {"_Step1FrameSpinner", 10}, {"_Nb2FrameSpinner", 2}, {"_Step2FrameSpinner", 12}};
  for (auto& e : edits) EXPECT_EQ(panel.SetValue(e.control, e.value), "") << e.control;
  EXPECT_EQ(panel.SetValue("_Nb1FrameSpinner", 0), "out of range");
  EXPECT_EQ(Int(pattern, "Nb1"), 3);
  EXPECT_EQ(Int(pattern, "Nb2"), 2);
  EXPECT_EQ(panel.OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_TRUE(session->Messages().empty()) << LastMessage();
  EXPECT_NEAR(Volume(), kBlock - 6 * kHole * 3, 1e-3);

  // The edit command shows the same panel on the pattern; Cancel leaves it as it was.
  QorPathElement* path = session->PathTo(static_cast<QorBaseUnknown*>(pattern));
  std::string chain = path->GetText();
  path->Release();
  ASSERT_EQ(session->Edit(chain.substr(chain.find('/') + 1)), "");
  EXPECT_EQ(session->Dialog("RectPatternPanel").GetValue("_Nb1FrameSpinner").rfind("value=3", 0), 0u);
  EXPECT_EQ(session->Dialog("RectPatternPanel").SetValue("_Nb1FrameSpinner", 1), "");
  EXPECT_EQ(session->Dialog("RectPatternPanel").Cancel(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(Int(pattern, "Nb1"), 3);
  // Edited and confirmed: one row of two instances is left.
  ASSERT_EQ(session->Edit(chain.substr(chain.find('/') + 1)), "");
  EXPECT_EQ(session->Dialog("RectPatternPanel").SetValue("_Nb1FrameSpinner", 1), "");
  EXPECT_EQ(session->Dialog("RectPatternPanel").OK(), "");
  EXPECT_EQ(Int(pattern, "Nb1"), 1);
  EXPECT_NEAR(Volume(), kBlock - 2 * kHole * 3, 1e-3);
}

TEST_F(PartDesignUITest, CircularPatternCommandBuildsTheCrownOnOKAndCancelUndoesIt)
{
  // The block is centred on the sketch origin: the crown about the sketch normal stays inside it.
  MakeBlock(true, -20, -15);
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 3, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  QorUndoLog::Commit();
  struct {
    bool ok;
    double removed;
  } cases[] = {{false, kHole * 3}, {true, 3 * kHole * 3}};
  for (auto& c : cases) {
    ASSERT_EQ(session->StartHeader("PrtCircPattern"), "");
    ASSERT_EQ(Pick(pocket), "");
    ASSERT_TRUE(Find("CircPattern"));
    QorUIDialog panel = session->Dialog("CircPatternPanel");
    EXPECT_EQ(panel.GetValue("_AngularStepFrameSpinner").rfind("value=90 deg", 0), 0u)
        << panel.GetValue("_AngularStepFrameSpinner");
    EXPECT_EQ(panel.SetValue("_AngularNumberFrameSpinner", 3), "");
    EXPECT_EQ(c.ok ? panel.OK() : panel.Cancel(), "");
    EXPECT_EQ(session->Commands(), "none\n");
    EXPECT_EQ(bool(Find("CircPattern")), c.ok);
    QorMfUpdatePart(part);
    EXPECT_NEAR(Volume(), kBlock - c.removed, 1e-3) << (c.ok ? "OK" : "Cancel");
  }
}

TEST_F(PartDesignUITest, EditCommandRunsItsSubCommandAndEndsWithIt)
{
  MakeBlock();
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 3, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  QorUndoLog::Commit();
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(pocket));
  auto start = [](QorCommand* c) {
    QorDiaTransaction t;
    QorDiaNoEngine::GetCurrent()->Start(c);
  };

  // Without sub-command: it ends at once.
  start(new QorPrtEditCmd(pocket));
  EXPECT_EQ(session->Commands(), "none\n");

  // With one: it runs until the sub-command ends; a cancelled sub-command cancels it and undoes.
  struct {
    bool ok;
    double expected;
  } cases[] = {{false, 3.0}, {true, 7.0}};
  for (auto& c : cases) {
    auto* edit = new QorPrtEditCmd(pocket);
    edit->SetSubCommand(QorPrtCreateModifyPanelCommand(pocket));
    start(edit);
    EXPECT_EQ(session->Commands(),
              "QorPrtEditCmd QorPrtEditCmd state=InitialState\nQorPrtModifyPanelCom QorPrtModifyPanelCom "
              "state=ModifyState\n");
    QorUIDialog panel = session->Dialog("PocketPanel");
    EXPECT_EQ(panel.SetValue("_FirstLengthFrameSpinner", 7), "");
    EXPECT_EQ(c.ok ? panel.OK() : panel.Cancel(), "");
    EXPECT_EQ(session->Commands(), "none\n");
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), c.expected) << (c.ok ? "OK" : "Cancel");
  }
  EXPECT_NEAR(Volume(), kBlock - kHole * 7, 1e-3);

  // Mode 0: starting an edit cancels the running exclusive command with its changes.
  ASSERT_EQ(session->StartHeader("PrtPocket"), "");
  ASSERT_EQ(Pick(hole), "");
  ASSERT_TRUE(Find("Pocket.1"));
  start(new QorPrtEditPocketCom(pocket));
  EXPECT_FALSE(Find("Pocket.1"));
  EXPECT_EQ(session->Commands(),
            "QorPrtEditPocketCom QorPrtEditPocketCom state=InitialState\nQorPrtModifyPanelCom QorPrtModifyPanelCom "
            "state=ModifyState\n");
  EXPECT_EQ(session->Dialog("PocketPanel").OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
}

TEST_F(PartDesignUITest, TheNodeLookMarksTheCurrentFeatureAndAnInactiveOne)
{
  MakeBlock();
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 3, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  ASSERT_EQ(prt->GetCurrentFeature()->GetImpl(), pocket->GetImpl());

  auto look = [](const QorISpecObject_var& f) {
    auto* node = new QorNavigInstance(static_cast<QorBaseUnknown*>(f));
    node->UpdateLook();
    std::string r = std::string(node->GetIcon().ToUtf8()) + "|" + node->GetMask().ToUtf8() + "|" +
                    std::to_string(node->GetCurrentMark());
    node->Release();
    return r;
  };
  EXPECT_EQ(look(pocket), "Pocket||1");
  EXPECT_EQ(look(Find("Pad")), "Pad||0");
  // A feature without node look keeps the platform default.
  EXPECT_EQ(look(hole).substr(look(hole).size() - 3), "|-1");

  QorIPrtManagement_var(static_cast<QorBaseUnknown*>(part))->SetCurrentFeature(Find("Pad"));
  EXPECT_EQ(look(Find("Pad")), "Pad||1");
  EXPECT_EQ(look(pocket), "Pocket||0");

  QorIMechanicalProperties_var props(static_cast<QorBaseUnknown*>(pocket));
  ASSERT_TRUE(props);
  props->InActivate();
  EXPECT_EQ(look(pocket), "Pocket|I_MaskInactive|0");
}

TEST_F(PartDesignUITest, TheNodeShowsTheFeaturesAlias)
{
  MakeBlock();
  QorISpecObject_var pad = Find("Pad");
  auto text = [](const QorISpecObject_var& f) {
    auto* node = new QorNavigInstance(static_cast<QorBaseUnknown*>(f));
    node->UpdateLook();
    std::string r = node->GetText().ToUtf8();
    node->Release();
    return r;
  };
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(pad));
  ASSERT_TRUE(alias);
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Pad");
  alias->SetAlias("Base block");
  EXPECT_EQ(text(pad), "Base block");
  EXPECT_EQ(pad->GetName().ToUtf8(), "Pad");
  alias->SetAlias("");
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Pad");
  EXPECT_EQ(text(pad), "Pad");
}

TEST_F(PartDesignUITest, FilletCommandsAreNamedButNotAvailable)
{
  EXPECT_EQ(session->StartHeader("PrtFillet"), "");
  ASSERT_EQ(session->Messages().size(), 1u);
  EXPECT_EQ(session->Messages()[0].dialog, "QorPrtNotAvailable");
  EXPECT_EQ(LastMessage(), "The command QorPrtCreateFilletCommand is not available.");
  EXPECT_EQ(session->Commands(), "none\n");
  for (const char* c : {"QorPrtCreateVarFilletCommand", "QorPrtCreateFaceFilletCommand", "QorPrtCreateTriFilletCommand"}) {
    EXPECT_EQ(session->StartCommand("QorPartDesignUI", c), "");
    EXPECT_EQ(LastMessage(), std::string("The command ") + c + " is not available.");
    EXPECT_EQ(session->Commands(), "none\n");
  }
}

namespace {
// A pocket command whose creation refuses the first profile with an error, or makes a pocket and
// answers empty.
class ScriptedPocketCom : public QorPrtCreatePocketCom {
public:
  explicit ScriptedPocketCom(bool iEmpty) : _emptyResult(iEmpty) {}
  QorISpecObject_var CreatePocketFeature(const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile) override
  {
    if (!_emptyResult && _calls++ == 0) {
      auto* e = new QorMfErrUpdate();
      e->SetDiagnostic(1, "Profile refused.");
      e->Throw(__FILE__, __LINE__);
    }
    QorISpecObject_var made = QorPrtCreatePocketCom::CreatePocketFeature(iPart, iProfile);
    return _emptyResult ? QorISpecObject_var() : made;
  }

private:
  bool _emptyResult;
  int _calls = 0;
};
}  // namespace

TEST_F(PartDesignUITest, ACreationErrorIsShownAndAnEmptyCreationEndsTheCommandWithUndo)
{
  MakeBlock();
  // The error is shown and the profile is asked again; the next pick creates the pocket.
  {
    QorDiaTransaction t;
    QorDiaNoEngine::GetCurrent()->Start(new ScriptedPocketCom(false));
  }
  ASSERT_EQ(Pick(hole), "");
  ASSERT_EQ(session->Messages().size(), 1u);
  EXPECT_EQ(LastMessage(), "Profile refused.");
  EXPECT_EQ(session->Commands(), "QorPrtCreatePocketCom QorPrtCreatePocketCom state=ProfileState\n");
  EXPECT_FALSE(Find("Pocket"));
  ASSERT_EQ(Pick(hole), "");
  EXPECT_TRUE(Find("Pocket"));
  EXPECT_EQ(session->Dialog("PocketPanel").Cancel(), "");
  EXPECT_FALSE(Find("Pocket"));

  // An empty result: the command ends and what the creation made is undone.
  {
    QorDiaTransaction t;
    QorDiaNoEngine::GetCurrent()->Start(new ScriptedPocketCom(true));
  }
  ASSERT_EQ(Pick(hole), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_FALSE(Find("Pocket"));
  QorIMechanicalFeature_var m(static_cast<QorBaseUnknown*>(hole));
  EXPECT_FALSE(m->GetUsedBy());
  // Left with its panel open: closing the session cancels the command and its sub-command.
  ASSERT_EQ(session->StartHeader("PrtPocket"), "");
  ASSERT_EQ(Pick(hole), "");
  EXPECT_TRUE(session->Dialog("PocketPanel").Get());
}

namespace {
// The path chain of an object below the UI-active part, as scripts and preselections name it.
std::string ChainOf(QorUISession* iSession, const QorISpecObject_var& iObject)
{
  QorPathElement* p = iSession->PathTo(static_cast<QorBaseUnknown*>(iObject));
  std::string chain = p->GetText();
  p->Release();
  return chain.substr(chain.find('/') + 1);
}
}  // namespace

TEST_F(PartDesignUITest, SetCurrentFeatureHeaderTakesTheSelectedOrPickedFeature)
{
  MakeBlock();
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 3, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  QorUndoLog::Commit();
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  ASSERT_EQ(prt->GetCurrentFeature()->GetImpl(), pocket->GetImpl());
  QorISpecObject_var pad = Find("Pad");

  // A selected feature is taken at once: the command ends.
  ASSERT_EQ(session->Preselect({ChainOf(session, pad)}), "");
  ASSERT_EQ(session->StartHeader("SetCurrentFeature"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(prt->GetCurrentFeature()->GetImpl(), pad->GetImpl());
  EXPECT_TRUE(session->Messages().empty()) << LastMessage();
  // One undo step gives the former current feature back.
  EXPECT_EQ(session->Undo(), "");
  EXPECT_EQ(prt->GetCurrentFeature()->GetImpl(), pocket->GetImpl());

  // Without selection it waits for a pick.
  session->GetEditor()->GetCSO()->Empty();
  ASSERT_EQ(session->StartHeader("SetCurrentFeature"), "");
  EXPECT_EQ(session->Commands(), "QorPrtSetCurrentFeatureCom QorPrtSetCurrentFeatureCom state=FeatureState\n");
  ASSERT_EQ(Pick(pad), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(prt->GetCurrentFeature()->GetImpl(), pad->GetImpl());

  // A sketch outside the bodies cannot be current: said, and the pick is asked again.
  QorISketchFactory_var f(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var loose = f->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                             QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorUndoLog::Commit();
  session->GetEditor()->GetCSO()->Empty();
  ASSERT_EQ(session->StartHeader("SetCurrentFeature"), "");
  ASSERT_EQ(Pick(loose), "");
  ASSERT_EQ(session->Messages().size(), 1u);
  EXPECT_EQ(session->Messages()[0].dialog, "QorPrtSetCurrentFeature");
  EXPECT_EQ(session->Commands(), "QorPrtSetCurrentFeatureCom QorPrtSetCurrentFeatureCom state=FeatureState\n");
  EXPECT_EQ(prt->GetCurrentFeature()->GetImpl(), pad->GetImpl());
  ASSERT_EQ(Pick(pocket), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(prt->GetCurrentFeature()->GetImpl(), pocket->GetImpl());
}

TEST_F(PartDesignUITest, UpdateHeaderUpdatesTheCurrentPartAndShowsAnUpdateError)
{
  MakeBlock();
  QorISpecObject_var pocket = Factory()->CreatePocket(hole, 3, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pocket))->Insert(QorISpecObject_var()), S_OK);
  QorUndoLog::Commit();
  // Not updated yet: the body has no pocketed result until the header runs.
  ASSERT_GT(std::abs(Volume() - (kBlock - kHole * 3)), 1.0);
  ASSERT_EQ(session->StartHeader("UpdateHeader"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_TRUE(session->Messages().empty()) << LastMessage();
  EXPECT_NEAR(Volume(), kBlock - kHole * 3, 1e-3);

  // The pad removed: the pocket has nothing to cut, and the update error is shown.
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(Find("Pad")))->Remove(), S_OK);
  QorUndoLog::Commit();
  ASSERT_EQ(session->StartHeader("UpdateHeader"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  ASSERT_EQ(session->Messages().size(), 1u);
  EXPECT_EQ(LastMessage(), "Pocket : there is no material to remove.");
}
