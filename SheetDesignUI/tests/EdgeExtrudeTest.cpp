// The wall-normal-to-face, wall-on-edge and extruded-wall commands where a script cannot look: a
// curved edge refused, a rolled reference wall refusing the commands, the wall-on-edge arrow and
// outline, and the extruded wall's length rules.
#include "../QorSheExtrudeUI.m/src/QorSheExtrudeUI.h"
#include "../QorSheWallUI.m/src/QorSheWallOnEdgeUI.h"

#include "QorIExtrude.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmPart.h"
#include "QorIWallOnEdge.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorUIDriver/QorUIManipulation.h"
#include "QorVisualization/QorManipulator.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

#include "SheSessionTest.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
class SheEdgeTest : public SheSessionTest {
protected:
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartSheetMetal());
  }
  void MakeWall(const std::vector<QorUISketchElement>& iElements)
  {
    ASSERT_NO_FATAL_FAILURE(SketchXY(iElements));
    WallOn();
  }
  std::string LastMessage() const { return session->Messages().empty() ? "" : session->Messages().back().key; }
  // The number of the first edge of the body's result that is no straight line (0 when none).
  int CurvedEdge()
  {
    for (int n = 1; n <= 200; ++n) {
      QorPathElement* path = session->PathTo("PartBody/Edge." + std::to_string(n));
      if (!path) return 0;
      QorIREdge_var edge(path->GetLeaf());
      path->Release();
      QorListPtr<QorCell> cells;
      if (edge) edge->GetCells(cells);
      auto* cell = cells.Size() ? dynamic_cast<QorEdge*>(cells[1]) : nullptr;
      QorEdgeCurve* curve = cell ? cell->GetCurve() : nullptr;
      if (curve && !dynamic_cast<QorLine*>(curve->GetCurve3D()) &&
          !dynamic_cast<QorLine*>(static_cast<QorCurve*>(curve)))
        return n;
    }
    return 0;
  }
};
} // namespace

// A curved edge (here one of a bend's) is refused with "SheInp3"; the command waits and makes nothing.
TEST_F(SheEdgeTest, WallPerRefusesACurvedEdgeAndWaits)
{
  MakeWall({{"rect", {0, 0, 100, 60}}});
  ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheCreateWallOnEdgeCom"), "");
  ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.5"), "");
  const QorUIDialog panel = session->Dialog("QorSheCreateWallOnEdgePanel");
  ASSERT_EQ(panel.Set("_HeightFrameSpinner", "20"), "");
  ASSERT_EQ(panel.SetState("_WithBendCheckButton", 1), "");
  ASSERT_EQ(panel.OK(), "");
  const int curved = CurvedEdge();
  ASSERT_GT(curved, 0);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  const QorISpecObject_var current = prt->GetCurrentFeature();
  ASSERT_EQ(session->StartHeader("WallPer"), "");
  session->Pick("PartBody/Edge." + std::to_string(curved));
  EXPECT_EQ(LastMessage(), "SheInp3");
  EXPECT_NE(session->Commands().find("QorSheCreateWallPerCom state=EdgeState"), std::string::npos)
      << session->Commands();
  ASSERT_EQ(session->EndCommand("QorSheCreateWallPerCom"), "");
  EXPECT_TRUE(prt->GetCurrentFeature() == current);
}

// A rolled reference wall refuses the wall-on-edge and extruded-wall commands, which end making nothing.
TEST_F(SheEdgeTest, RolledReferenceWallEndsTheCommands)
{
  ASSERT_EQ(session->Sketch("xy", {{"arc", {0, 0, 50, 50, 100, 0}}}), "");
  const QorISpecObject_var rolled = SheRolledWall(*session, part);
  ASSERT_TRUE(rolled);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  const QorISpecObject_var current = prt->GetCurrentFeature();
  for (const char* command : {"QorSheCreateWallOnEdgeCom", "QorSheCreateExtrudeCom"}) {
    SCOPED_TRACE(command);
    const size_t before = session->Messages().size();
    ASSERT_EQ(session->StartCommand("SheetDesignUI", command), "");
    EXPECT_EQ(session->Commands(), "none\n");
    ASSERT_EQ(session->Messages().size(), before + 1);
    EXPECT_EQ(LastMessage(), "SheInp23");
    EXPECT_TRUE(prt->GetCurrentFeature() == current);
  }
}

namespace {
class SheWallOnEdgeTest : public SheEdgeTest {
protected:
  void SetUp() override
  {
    SheEdgeTest::SetUp();
    MakeWall({{"rect", {0, 0, 100, 60}}});
    ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheCreateWallOnEdgeCom"), "");
    auto* create = dynamic_cast<QorSheCreateWallOnEdgeCom*>(session->GetStartedCommand());
    ASSERT_TRUE(create);
    modify = create->GetModify();
  }
  QorSheModifyWallOnEdgeCom* modify = nullptr;
};
} // namespace

// The arrow stands halfway up the profile: h/2 + t/2 along the turned sketch axis with the outer line
// against the sketch direction, h/2 - t/2 with the inner line along it; colour 247.
TEST_F(SheWallOnEdgeTest, ArrowFollowsHeightDimensionModeAndSketchDirection)
{
  ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.5"), "");
  const QorUIDialog panel = session->Dialog("QorSheCreateWallOnEdgePanel");
  ASSERT_EQ(panel.Set("_HeightFrameSpinner", "20"), "");
  QorISpecObject_var feature = QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetCurrentFeature();
  QorIWallOnEdge_var data(static_cast<QorBaseUnknown*>(feature));
  ASSERT_TRUE(data);
  auto expectAt = [&](double iHalf, int iDirection) {
    double offset = 0, o[3], u[3], d[3];
    ASSERT_EQ(data->ComputeSketchAxis(offset, o, u, d), 1);
    const double sign = iDirection == 1 ? -1. : 1.;
    const QorMathPoint at = modify->GetAxis()->GetOrigin();
    EXPECT_NEAR(at.GetX(), o[0] + sign * iHalf * d[0], 1e-9);
    EXPECT_NEAR(at.GetY(), o[1] + sign * iHalf * d[1], 1e-9);
    EXPECT_NEAR(at.GetZ(), o[2] + sign * iHalf * d[2], 1e-9);
    EXPECT_EQ(modify->GetAxis()->GetColor(), 247);
  };
  int oml = -1, direction = -1;
  data->GetOML(oml);
  data->GetSketchDirection(direction);
  ASSERT_EQ(oml, 0);
  ASSERT_EQ(direction, 0);
  expectAt(9, 0);
  ASSERT_EQ(panel.Select("_CotationIconBox", "1"), "");
  ASSERT_EQ(panel.Push("_SketchDirectionPushButton"), "");
  data->GetOML(oml);
  data->GetSketchDirection(direction);
  ASSERT_EQ(oml, 1);
  ASSERT_EQ(direction, 1);
  expectAt(11, 1);
  // The matter side twice: the side and the arrow as they were.
  const QorMathDirection first = modify->GetAxis()->GetFirstAxis();
  ASSERT_EQ(panel.Push("_MatterSidePushButton"), "");
  EXPECT_NEAR(modify->GetAxis()->GetFirstAxis().GetX(), -first.GetX(), 1e-12);
  ASSERT_EQ(panel.Push("_MatterSidePushButton"), "");
  int side = -1;
  data->GetMatterSide(side);
  EXPECT_EQ(side, 1);
  EXPECT_NEAR(modify->GetAxis()->GetFirstAxis().GetY(), first.GetY(), 1e-12);
  EXPECT_NEAR(modify->GetAxis()->GetFirstAxis().GetZ(), first.GetZ(), 1e-12);
  // The reference icons write "RefCotation" as their index.
  for (int icon : {1, 2, 0}) {
    ASSERT_EQ(panel.Select("_ReferenceIconBox", std::to_string(icon)), "");
    int reference = -1;
    data->GetRefCotation(reference);
    EXPECT_EQ(reference, icon);
  }
  ASSERT_EQ(panel.Cancel(), "");
}

// The outline: empty until a support edge is picked, then four segments over the edge between its
// set-backs, following the first length.
TEST_F(SheWallOnEdgeTest, OutlineStandsOnTheEdgeBetweenTheSetBacks)
{
  EXPECT_TRUE(modify->GetOutlineAgent()->GetOutline().empty());
  ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.5"), "");
  const std::vector<double>& outline = modify->GetOutlineAgent()->GetOutline();
  ASSERT_EQ(outline.size(), 24u);
  const QorUIDialog panel = session->Dialog("QorSheCreateWallOnEdgePanel");
  auto baseLength = [&] {
    const std::vector<double>& o = modify->GetOutlineAgent()->GetOutline();
    return QorMathPoint(o[0], o[1], o[2]).DistanceTo(QorMathPoint(o[3], o[4], o[5]));
  };
  EXPECT_NEAR(baseLength(), 100, 1e-9);
  ASSERT_EQ(panel.Set("_Length1FrameSpinner", "10"), "");
  EXPECT_NEAR(baseLength(), 90, 1e-9);
  ASSERT_EQ(panel.Set("_Length2FrameSpinner", "15"), "");
  EXPECT_NEAR(baseLength(), 75, 1e-9);
  ASSERT_TRUE(modify->GetMarker(1) && modify->GetMarker(2));
  EXPECT_NEAR(modify->GetMarker(1)->GetPoint().DistanceTo(modify->GetMarker(2)->GetPoint()), 100, 1e-9);
  ASSERT_EQ(panel.Cancel(), "");
}

// The length rules, step 1: the extent never comes closer to 0 than one step; on exactly 0 the side
// is the one the length moved towards since the rule's last result.
TEST(SheExtrudeRules, ExtentStaysAStepAwayFromZero)
{
  const struct {
    double l1, l2, last, expected;
  } first[] = {{0.4, 0, 0, 1}, {-0.4, 0, 0, -1}, {5, 0, 0, 5}, {-3, 3, -4, -2}, {-3, 3, -2, -4}, {0, 0, -1, 1}},
    second[] = {{10, -9.5, 0, -9}, {10, -10.5, 0, -11}, {10, -10, -11, -9}, {10, -10, -9, -11}, {10, 3, 0, 3}};
  for (const auto& c : first) {
    SCOPED_TRACE(testing::Message() << "L1 " << c.l1 << " L2 " << c.l2 << " last " << c.last);
    EXPECT_DOUBLE_EQ(QorSheModifyExtrudeCom::RuleLength1(c.l1, c.l2, 1, c.last), c.expected);
  }
  for (const auto& c : second) {
    SCOPED_TRACE(testing::Message() << "L1 " << c.l1 << " L2 " << c.l2 << " last " << c.last);
    EXPECT_DOUBLE_EQ(QorSheModifyExtrudeCom::RuleLength2(c.l1, c.l2, 1, c.last), c.expected);
  }
}

namespace {
class SheExtrudeTest : public SheEdgeTest {
protected:
  void SetUp() override
  {
    SheEdgeTest::SetUp();
    ASSERT_EQ(session->Sketch("xy", {{"line", {0, 50, 0, 0}}, {"line", {0, 0, 100, 0}}, {"line", {100, 0, 100, 50}}}),
              "");
    ASSERT_EQ(session->StartHeader("Extrude"), "");
    auto* create = dynamic_cast<QorSheCreateExtrudeCom*>(session->GetStartedCommand());
    ASSERT_TRUE(create);
    modify = create->GetModify();
    ASSERT_EQ(session->Pick("PartBody/Sketch.1"), "");
    extrude = QorIExtrude_var(
        static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetCurrentFeature()));
    ASSERT_TRUE(extrude)
        << session->Commands() << LastMessage()
        << QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetCurrentFeature()->GetName().ToUtf8();
  }
  int Type() const
  {
    int type = 0;
    extrude->GetExtrudeType(type);
    return type;
  }
  QorSheModifyExtrudeCom* modify = nullptr;
  QorIExtrude_var extrude;
};
} // namespace

// Invert swaps the one-sided types 2 and 3; symmetric centres the thickness (type 1, double arrows)
// and off again gives back the side last inverted to.
TEST_F(SheExtrudeTest, SymmetricAndInvertChooseTheThicknessSide)
{
  const QorUIDialog panel = session->Dialog("ExtrudePanel");
  auto arrowsShown = [&] { return modify->GetArrow(0)->GetVisibility() == QorAgentVisible; };
  EXPECT_EQ(Type(), 2);
  EXPECT_FALSE(arrowsShown());
  ASSERT_EQ(panel.Push("_InvertPushButton"), "");
  EXPECT_EQ(Type(), 3);
  ASSERT_EQ(panel.Push("_InvertPushButton"), "");
  EXPECT_EQ(Type(), 2);
  EXPECT_EQ(modify->IsInverted(), 0);
  ASSERT_EQ(panel.SetState("_SymetricButton", 1), "");
  EXPECT_EQ(Type(), 1);
  EXPECT_TRUE(arrowsShown());
  EXPECT_EQ(modify->GetAxis(1)->GetVisibility(), QorAgentHidden);
  EXPECT_FALSE(panel.IsSensitive("_InvertPushButton"));
  ASSERT_EQ(panel.SetState("_SymetricButton", 0), "");
  EXPECT_EQ(Type(), 2);
  EXPECT_FALSE(arrowsShown());
  ASSERT_EQ(panel.Push("_InvertPushButton"), "");
  ASSERT_EQ(panel.SetState("_SymetricButton", 1), "");
  EXPECT_EQ(Type(), 1);
  ASSERT_EQ(panel.SetState("_SymetricButton", 0), "");
  EXPECT_EQ(Type(), 3);
  ASSERT_EQ(panel.Cancel(), "");
}

// The preview follows the lengths. A dragged handle writes its length once per step: the length never passes through 0,
// and a handle dropped on the other one is put a step beyond it.
TEST_F(SheExtrudeTest, DraggedLengthIsSetInOneChange)
{
  const QorUIDialog panel = session->Dialog("ExtrudePanel");
  ASSERT_EQ(panel.Set("_Length1FrameSpinner", "30"), "");
  ASSERT_EQ(panel.Set("_Length2FrameSpinner", "0"), "");
  // The preview: one side line of the extent's length through each of the profile's four vertices.
  const std::vector<double>& lines = modify->GetPreview()->GetSideLines();
  ASSERT_EQ(lines.size(), 24u);
  for (size_t i = 0; i < lines.size(); i += 6)
    EXPECT_NEAR(QorMathPoint(lines[i], lines[i + 1], lines[i + 2])
                    .DistanceTo(QorMathPoint(lines[i + 3], lines[i + 4], lines[i + 5])),
                30, 1e-9);
  QorISpecObject_var parm;
  extrude->GetExtrudeLength1Parm(parm);
  QorIParmEvents_var events(static_cast<QorBaseUnknown*>(parm));
  ASSERT_TRUE(events);
  std::vector<double> written;
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(parm));
  const QorCallback id = QorAddCallback(
      nullptr, QorISpecObject_var(parm)->GetImpl(), events->GetChangeNotification(),
      [&](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
        written.push_back(stored->GetStoredValue());
      },
      nullptr);
  QorSheTranslator* handle = modify->GetTranslator(1);
  ASSERT_TRUE(handle && handle->GetManipulator());
  const QorMathPoint location = handle->GetPoint();
  double d[3] = {0, 0, 1};
  QorIShfPrism_var(static_cast<QorBaseUnknown*>(extrude))->GetDirection(d);
  const QorMathVector direction(d[0], d[1], d[2]);
  // From 30 to 20, then onto the other handle (at 0): one step beyond it.
  ASSERT_EQ(QorUIDrag(*session, handle->GetManipulator(),
                      std::vector<QorMathPoint>{location - direction * 10, location - direction * 30}),
            "");
  QorRemoveCallback(QorISpecObject_var(parm)->GetImpl(), id);
  double l1 = 0;
  extrude->GetExtrudeLength1(l1);
  EXPECT_DOUBLE_EQ(l1, 1);
  ASSERT_FALSE(written.empty());
  for (double v : written) EXPECT_NE(v, 0.) << "a transient 0 was written";
  // Mirrored, the second length follows the first and its handle is not shown.
  ASSERT_EQ(panel.SetState("_MirrorButton", 1), "");
  double l2 = 0;
  extrude->GetExtrudeLength2(l2);
  EXPECT_DOUBLE_EQ(l2, 1);
  EXPECT_EQ(modify->GetTranslator(2)->GetManipulator()->GetRepCount(), 0);
  ASSERT_EQ(panel.SetState("_MirrorButton", 0), "");
  EXPECT_GT(modify->GetTranslator(2)->GetManipulator()->GetRepCount(), 0);
  ASSERT_EQ(panel.Cancel(), "");
}

namespace {
// The object's contextual menu without the platform's own items.
std::vector<std::string> SubMenu(QorUISession& iSession, const std::string& iChain)
{
  const std::vector<std::string> platform = {"Cut", "Copy", "Paste", "Delete", "Properties"};
  std::vector<std::string> menu = iSession.ContextMenu(iChain);
  if (menu.size() >= platform.size() && std::equal(platform.begin(), platform.end(), menu.begin()))
    menu.erase(menu.begin(), menu.begin() + platform.size());
  return menu;
}
} // namespace

// The contextual sub-menus: edit parameters, the edit-component entries, a separator, isolate, a
// separator, reorder; built again, the same (the wall on edge has no component to edit, the extruded
// wall its sketch).
TEST_F(SheWallOnEdgeTest, SubMenuListsEditIsolateAndReorder)
{
  ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.5"), "");
  ASSERT_EQ(session->Dialog("QorSheCreateWallOnEdgePanel").OK(), "");
  const std::vector<std::string> expected = {"PrtEditParm", "-", "PrtIsolate", "-", "PrtReorder"};
  EXPECT_EQ(SubMenu(*session, "PartBody/WallOnEdge.1"), expected);
  EXPECT_EQ(SubMenu(*session, "PartBody/WallOnEdge.1"), expected);
}

TEST_F(SheExtrudeTest, SubMenuListsEditComponentsIsolateAndReorder)
{
  ASSERT_EQ(session->Dialog("ExtrudePanel").Set("_Length1FrameSpinner", "30"), "");
  ASSERT_EQ(session->Dialog("ExtrudePanel").OK(), "");
  const std::vector<std::string> expected = {"PrtEditParm", "PrtEditComponent", "-", "PrtIsolate", "-", "PrtReorder"};
  EXPECT_EQ(SubMenu(*session, "PartBody/EvolutiveExtrude.1"), expected);
  EXPECT_EQ(SubMenu(*session, "PartBody/EvolutiveExtrude.1"), expected);
}
