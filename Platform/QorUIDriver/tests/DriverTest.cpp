// The headless user end to end: the fixture command (reached through its workshop, never linked)
// from a refused pick to OK or Cancel, with its panel's parameter spinner.
#include "QorUIDriver/QorUISession.h"

#include "Dlgpanel/QorDialog.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorPixelImage.h"
#include "QorVisualization/QorViewer.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathBox.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include "QorTestSupport.h"

namespace {
std::vector<std::string> gLog;

class DriverTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    gLog.clear();
    QorAddCallback(nullptr, QorApplicationFrame::GetFrame(), "UIFixtureLog",
                   [](QorCallbackEvent, void* text, QorNotification*, void*, QorCallback) {
                     gLog.push_back(static_cast<const char*>(text));
                   },
                   nullptr);
    ASSERT_TRUE(session->NewDocument("QorPart"));
    ASSERT_EQ(session->EnterWorkbench("UIFixtureWorkshop"), "");
    ASSERT_EQ(session->StartHeader("FixtureSetup"), "");
  }
  void TearDown() override
  {
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }

  QorISpecObject_var Find(const char* iName)
  {
    QorIContainer* c = session->GetDocument()->GetSpecContainer();
    QorISpecObject* f = c->FindMemberByName(iName);
    c->Release();
    QorISpecObject_var r(f);
    if (f) f->Release();
    return r;
  }
  double StoredLength()
  {
    QorISpecObject_var made = Find("Made");
    QorISpecAttribute* a = made->GetAttribute("Length");
    QorISpecObject* p = a->GetSpecObject(0);
    a->Release();
    double v = QorIParmAsStored_var(static_cast<QorBaseUnknown*>(p))->GetStoredValue();
    p->Release();
    return v;
  }
  // Starts the command and brings it to its panel: the first pick is refused.
  void RunToPanel()
  {
    ASSERT_EQ(session->StartHeader("FixtureCreate"), "");
    ASSERT_EQ(session->Commands(), "QorUIFixtureCreateCom QorUIFixtureCreateCom state=PickState\n");
    ASSERT_EQ(session->Pick("Target.1"), "");
    ASSERT_EQ(session->Messages().size(), 1u);
    EXPECT_EQ(session->Messages()[0].dialog, "FixtureErrorPanel");
    EXPECT_EQ(session->Messages()[0].key, "FixInp1");
    EXPECT_EQ(session->Messages()[0].text,
              "The fixture's create command refuses the first target picked in a run: pick the target again.");
    EXPECT_EQ(session->Commands(), "QorUIFixtureCreateCom QorUIFixtureCreateCom state=PickState\n");
    EXPECT_FALSE(Find("Made"));
    double at[3] = {1, 2, 3};
    ASSERT_EQ(session->Pick("Target.1/Face.1", at), "");
    ASSERT_TRUE(Find("Made"));
    EXPECT_EQ(gLog.back(), "made from " + session->GetEditor()->GetUIActivePath().GetText() + "/Target.1/Face.1");
    EXPECT_EQ(session->Commands(),
              "QorUIFixtureCreateCom QorUIFixtureCreateCom state=ModifState\n");
  }
  QorUISession* session = nullptr;
};
}  // namespace

TEST_F(DriverTest, TheCommandRunsFromARefusedPickThroughItsPanelToOK)
{
  RunToPanel();
  QorUIDialog panel = session->Dialog("FixturePanel");
  EXPECT_TRUE(panel.IsVisible("FixturePanel"));
  EXPECT_EQ(panel.GetValue("_LengthFrameSpinner"), "value=20 mm range=[1,100]");

  // The spinner edits the parameter; its change callback runs.
  EXPECT_EQ(panel.SetValue("_LengthFrameSpinner", 35), "");
  EXPECT_DOUBLE_EQ(StoredLength(), 35.0);
  EXPECT_EQ(panel.GetTitle("_StatusLabel"), "length 35");
  EXPECT_EQ(gLog.back(), "length 35");
  // Outside the range: refused, nothing written, no callback.
  size_t logged = gLog.size();
  EXPECT_EQ(panel.SetValue("_LengthFrameSpinner", 500), "out of range");
  EXPECT_DOUBLE_EQ(StoredLength(), 35.0);
  EXPECT_EQ(gLog.size(), logged);
  EXPECT_EQ(panel.Spin("_LengthFrameSpinner", 2), "");
  EXPECT_DOUBLE_EQ(StoredLength(), 36.0);
  // A change made elsewhere (here: an undo-free write) shows in the spinner.
  EXPECT_EQ(panel.Push("_InvertPushButton"), "");
  EXPECT_EQ(gLog.back(), "invert pushed");
  EXPECT_NE(panel.Dump().find("  Frame _Frame \"\" grid(0,0,1,1,30)\n"), std::string::npos);

  EXPECT_EQ(panel.OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_TRUE(Find("Made"));
  EXPECT_DOUBLE_EQ(StoredLength(), 36.0);
  EXPECT_EQ(gLog.back(), "destroyed");
  // The panel went with its command.
  EXPECT_EQ(panel.Push("_InvertPushButton"), "no dialog FixturePanel");
  // The command is one undo step.
  EXPECT_EQ(session->Undo(), "");
  EXPECT_FALSE(Find("Made"));
  EXPECT_EQ(session->Redo(), "");
  EXPECT_TRUE(Find("Made"));
}

TEST_F(DriverTest, CancelUndoesTheCommandsChanges)
{
  RunToPanel();
  EXPECT_EQ(session->Dialog("FixturePanel").SetValue("_LengthFrameSpinner", 35), "");
  EXPECT_EQ(session->Dialog("FixturePanel").Cancel(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_FALSE(Find("Made"));
  EXPECT_TRUE(Find("Target.1"));
}

TEST_F(DriverTest, AnExclusiveStartCancelsTheRunningCommandWithItsChanges)
{
  RunToPanel();
  ASSERT_EQ(session->StartHeader("FixtureCreate"), "");  // a new run: the first one is cancelled
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "cancel 1"), gLog.end());
  EXPECT_FALSE(Find("Made"));
  EXPECT_EQ(session->Commands(), "QorUIFixtureCreateCom QorUIFixtureCreateCom state=PickState\n");
}

TEST_F(DriverTest, APreselectedTargetValuesTheAgentAtStartAndInputsAreCheckedLikeAUsersOnes)
{
  ASSERT_EQ(session->Preselect({"Target.2"}), "");
  EXPECT_EQ(session->CSO(), session->GetEditor()->GetUIActivePath().GetText() + "/Target.2");
  ASSERT_EQ(session->StartHeader("FixtureCreate"), "");
  // The current set valued the agent at once: the first check refused it.
  ASSERT_EQ(session->Messages().size(), 1u);
  ASSERT_EQ(session->Pick("Target.2"), "");
  ASSERT_TRUE(Find("Made"));
  QorUIDialog panel = session->Dialog("FixturePanel");
  // A hidden panel and an insensitive control refuse input.
  QorDialog* w = panel.Get();
  ASSERT_TRUE(w);
  w->FindChild("_InvertPushButton")->SetSensitivity(0x10);
  EXPECT_EQ(panel.Push("_InvertPushButton"), "insensitive");
  w->SetVisibility(4);
  EXPECT_EQ(panel.SetValue("_LengthFrameSpinner", 30), "in a hidden dialog");
  EXPECT_EQ(panel.OK(), "hidden");
  w->SetVisibility(2);
  EXPECT_EQ(panel.Set("_LengthFrameSpinner", "abc"), "a number is expected");
  const std::string noObject = session->Pick("NoSuchObject");
  EXPECT_EQ(noObject.substr(0, noObject.find(';')),
            "no object NoSuchObject under " + session->GetEditor()->GetUIActivePath().GetText());
  EXPECT_NE(noObject.find("; names there: "), std::string::npos) << noObject;
  EXPECT_EQ(panel.OK(), "");
}

// A refusal explained says which object hides the control or makes it insensitive, and what an
// insensitive OK waits for.
TEST_F(DriverTest, ExplainedRefusalsNameWhatHidesTheControlAndWhatOKWaitsFor)
{
  RunToPanel();
  QorUIDialog panel = session->Dialog("FixturePanel");
  QorDialog* w = panel.Get();
  ASSERT_TRUE(w);
  const std::string running = "running: QorUIFixtureCreateCom (state ModifState)";
  struct Case {
    const char* what;
    std::function<void()> set;    // makes the control unreachable
    std::function<std::string()> act;
    std::string control;
    std::string said;
  };
  const Case cases[] = {
      {"insensitive control", [&] { w->FindChild("_InvertPushButton")->SetSensitivity(0x10); },
       [&] { return panel.Push("_InvertPushButton"); }, "_InvertPushButton",
       "_InvertPushButton in FixturePanel is insensitive"},
      {"hidden frame", [&] { w->FindChild("_Frame")->SetVisibility(4); },
       [&] { return panel.SetValue("_LengthFrameSpinner", 30); }, "_LengthFrameSpinner",
       "_LengthFrameSpinner is in _Frame, which is hidden"},
      {"insensitive frame", [&] { w->FindChild("_Frame")->SetSensitivity(0x10); },
       [&] { return panel.Spin("_LengthFrameSpinner", 1); }, "_LengthFrameSpinner",
       "_LengthFrameSpinner is in _Frame, which is insensitive"},
      {"hidden dialog", [&] { w->SetVisibility(4); }, [&] { return panel.OK(); }, "FixturePanel",
       "the dialog FixturePanel is hidden; " + running},
      {"insensitive OK", [&] { dynamic_cast<QorDlgDialog*>(w)->SetOKSensitivity(0x10); }, [&] { return panel.OK(); },
       "FixturePanel", "OK of FixturePanel is insensitive; " + running},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    const std::string why = c.act();
    EXPECT_NE(why, "");
    EXPECT_EQ(panel.Explain(c.control, why), c.said);
    for (QorDialog* d : {w, w->FindChild("_Frame"), w->FindChild("_InvertPushButton")}) {
      d->SetVisibility(2);
      d->SetSensitivity(8);
    }
    dynamic_cast<QorDlgDialog*>(w)->SetOKSensitivity(8);
  }
  // Other refusals are answered as they are.
  EXPECT_EQ(panel.Explain("_LengthFrameSpinner", "a number is expected"), "a number is expected");
  EXPECT_EQ(panel.OK(), "");
}

TEST_F(DriverTest, SaveAndRender)
{
  RunToPanel();
  EXPECT_EQ(session->Dialog("FixturePanel").OK(), "");
  EXPECT_EQ(session->Save(), "the document was never saved: use save-as");
  TempDir tmp;
  std::string path = tmp.File("ui-driver-save.QorPart");
  EXPECT_EQ(session->SaveAs(path), "");
  EXPECT_EQ(session->Save(), "");
  EXPECT_TRUE(session->GetDocument()->IsSaved());
  EXPECT_EQ(session->SetView("top"), "");
  EXPECT_EQ(session->SetView("sideways"), "no view sideways");
  std::string png = tmp.File("ui-driver.png");
  std::string r = session->RenderImage(png, 64, 48);
  // The part has no representation: its targets (which have one) are drawn.
  EXPECT_EQ(r, "");
  EXPECT_EQ(session->GetRenderNote(), "");
  QorPixelImage* image = QorPixelImage::Read(png.c_str());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 64);
  EXPECT_EQ(image->GetHeight(), 48);
  int dark = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      int rr, g, b;
      image->GetPixel(x, y, rr, g, b);
      dark += (rr + g + b) < 600;
    }
  EXPECT_GT(dark, 0);
  image->Release();
  std::remove(path.c_str());
  std::remove(png.c_str());
}

TEST_F(DriverTest, TheViewerDumpShowsTheRepresentationsWithTheirLooks)
{
  // The part has no representation: each target's square of red lines is shown, pickable.
  const std::string line = "  Qor3DLineRep color=255 rgba=200,0,0,255 type=0 transparency=- show=shown pick=1 highlight=0\n";
  const std::string bag = "Qor3DBagRep color=255 type=0 transparency=- show=shown pick=1 highlight=0\n" + line + line +
                          line + line;
  EXPECT_EQ(session->ViewerDump(), bag + bag);
  // Nothing stays attached: a second dump builds the same.
  EXPECT_EQ(session->ViewerDump(), bag + bag);
}

TEST_F(DriverTest, TheViewerDumpReadsTheCurrentWindowsViewerOnceItShowsSomething)
{
  // The part's window shows nothing (the part has no representation): the dump builds its own.
  QorFrmWindow* window = QorFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  ASSERT_TRUE(window);
  ASSERT_EQ(window->GetEditor(), session->GetEditor());
  QorViewer* viewer = window->GetViewer();
  ASSERT_TRUE(viewer);
  const std::string built = session->ViewerDump();
  EXPECT_NE(built.find("Qor3DBagRep"), std::string::npos);
  // What the window shows, marks included, after drawing it.
  auto* shown = new Qor3DBagRep;
  shown->SetHighlightMode(1);
  ASSERT_TRUE(viewer->AddRep(shown));
  const int draws = viewer->GetDrawCount();
  EXPECT_EQ(session->ViewerDump(), "Qor3DBagRep color=255 type=0 transparency=- show=shown pick=1 highlight=1\n");
  EXPECT_EQ(viewer->GetDrawCount(), draws + 1);
  viewer->RemoveRep(shown);
  shown->Destroy();
  EXPECT_EQ(session->ViewerDump(), built);
}

TEST_F(DriverTest, ExportStepWritesTheBodiesOfTheDocumentsGeometry)
{
  TempDir tmp;
  std::string path = tmp.File("ui-driver.stp");
  // A part exports the solids of its bodies: the fixture's part has none.
  EXPECT_NE(session->ExportStep(path), "");
  // Another document exports the bodies of its geometry, here the factory its root holds with one face.
  ASSERT_TRUE(session->NewDocument("QorProduct"));
  EXPECT_EQ(session->ExportStep(path), "export-step: the document holds no geometry");
  auto* factory = new QorGeoFactory;
  QorPlane* plane = factory->CreatePlane(QorMathPlane());
  QorSkinOperator skin(factory, plane, QorMathBox(QorMathPoint(0, 0, 0), QorMathPoint(10, 10, 0)), nullptr);
  ASSERT_EQ(skin.Run(), 0);
  QorListValQorBaseUnknown_var roots = session->GetDocument()->GetRoots();
  QorISpecObject_var root(roots[1].Ptr());
  QorListValQorBaseUnknown_var values;
  values.Append(QorBaseUnknown_var(factory));
  root->SetImplementationValue(values);
  factory->Release();
  std::vector<std::string> names;
  EXPECT_EQ(session->ExportStep(path, &names), "");
  EXPECT_EQ(names, std::vector<std::string>{"body.1"});
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("ISO-10303-21", 0), 0u);
  std::remove(path.c_str());
}
