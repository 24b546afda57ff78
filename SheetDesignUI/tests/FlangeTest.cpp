// The flange commands driven as a user drives them: the values each kind starts with, the guide
// edges picked; and what the bend commands refuse on a part whose reference wall is rolled.
#include "SheetDesignUI/QorSheTools.h"

#include "../QorSheBendUI.m/src/QorSheBendUI.h"

#include "QorIBend.h"
#include "QorICornerRelief.h"
#include "QorIFlange.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIShfFactory.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"

#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorUIDriver/QorUIManipulation.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIVisu.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include "SheSessionTest.h"

#include <cmath>
#include <malloc.h>
#include <memory>
#include <string>

#include "QorTestSupport.h"

namespace {
struct EditUndone;
class SheFlangeTest : public SheSessionTest {
protected:
  // Edits of a feature of a stamped wall validated then undone, pair after pair.
  void EditsUndoneAgainAndAgain(const EditUndone& iCase);
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartSheetMetal());
    ASSERT_NO_FATAL_FAILURE(SketchXY());
  }
  void MakeWall() { WallOn(); }
  // The box of a named edge of a result ("PartBody/Wall.1/Edge.2").
  QorMathBox EdgeBox(const std::string& iPath) const
  {
    QorMathBox box;
    QorPathElement* path = session->PathTo(iPath);
    if (!path) return box;
    QorIBRepAccess_var access(path->GetLeaf());
    path->Release();
    QorListPtr<QorCell> cells;
    if (access) access->GetCells(cells);
    if (cells.Size()) cells[1]->GetBoundingBox(box);
    return box;
  }
};

struct Values {
  double angle = -1, radius = -1, length = -1;
  int direction = -1, kind = -1;
};
Values GeneratorValues(const QorISpecObject_var& iFlange)
{
  Values v;
  QorIFlange_var flange(static_cast<QorBaseUnknown*>(iFlange));
  QorISpecObject_var profile;
  if (flange) flange->GetProfileSketch(profile);
  QorIFlangeSketchGenerator_var generator(static_cast<QorBaseUnknown*>(profile));
  if (!generator) return v;
  generator->GetSketchGeneratorAngle(v.angle);
  generator->GetSketchGeneratorRadius(v.radius);
  generator->GetSketchGeneratorLength(v.length);
  generator->GetSketchGeneratorDirection(v.direction);
  generator->GetSketchGeneratorType(v.kind);
  return v;
}
}  // namespace

// The edges the scripts pick on the 100 x 50 x 2 wall: Edge.6 is the 50-long edge at x = 100 on its
// top face, Edge.7 the 100-long one at y = 50 meeting it.
TEST_F(SheFlangeTest, TheScriptsEdgesLieWhereTheySay)
{
  MakeWall();
  struct Case {
    int edge;
    double low[3], high[3];
  } cases[] = {{6, {100, 0, 2}, {100, 50, 2}}, {7, {0, 50, 2}, {100, 50, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    QorMathBox b = EdgeBox("PartBody/Wall.1/Edge." + std::to_string(c.edge));
    double low[3], high[3];
    b.GetLow().GetCoord(low);
    b.GetHigh().GetCoord(high);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(low[i], c.low[i], 1e-6);
      EXPECT_NEAR(high[i], c.high[i], 1e-6);
    }
  }
}

// The volume of the solids of a STEP file (-1 when unreadable).
double StepVolume(const std::string& iPath)
{
  STEPControl_Reader reader;
  if (reader.ReadFile(iPath.c_str()) != IFSelect_RetDone || reader.TransferRoots() < 1) return -1;
  double volume = 0;
  for (TopExp_Explorer x(reader.OneShape(), TopAbs_SOLID); x.More(); x.Next()) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(x.Current(), props);
    volume += props.Mass();
  }
  return volume;
}

// Undo and redo of the flange's edit bring back its length and the part built from it, which the export
// writes: a quarter ring of radii 5 and 7 and a 10 (20) x 2 leg over 50 on the 100 x 50 x 2 wall.
TEST_F(SheFlangeTest, AnUndoneEditExportsThePartOfTheValuesItBringsBack)
{
  MakeWall();
  ASSERT_EQ(session->StartHeader("NumFlange"), "");
  ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.6"), "");
  ASSERT_EQ(session->Dialog("FlangePanel").OK(), "");
  QorISpecObject_var flange = Current();
  ASSERT_EQ(session->Edit("PartBody/Flange.1"), "");
  ASSERT_EQ(session->Dialog("FlangePanel").SetValue("LengthFrameSpinner", 20), "");
  ASSERT_EQ(session->Dialog("FlangePanel").OK(), "");
  TempDir dir;
  const double before = 10000 + 50 * (M_PI / 2 * (49 - 25) / 2 + 20), after = before + 50 * 10 * 2;
  struct Step {
    const char* action;
    double length, volume;
  } steps[] = {{"edited", 20, after}, {"undone", 10, before}, {"redone", 20, after}, {"undone again", 10, before}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    if (s.action[0] == 'u') {
      ASSERT_EQ(session->Undo(), "");
    } else if (s.action[0] == 'r') {
      ASSERT_EQ(session->Redo(), "");
    }
    EXPECT_NEAR(GeneratorValues(flange).length, s.length, 1e-9);
    const std::string step = dir.File("flange.step");
    ASSERT_EQ(session->ExportStep(step, "PartBody"), "");
    EXPECT_NEAR(StepVolume(step), s.volume, 1e-3);
  }
}

// Edits on a wall carrying a stamp, each validated then undone, again and again: of its flange's length, of the
// radius of its bend to a side wall; each also with the part's volume read between the OK and the undo (the views
// that read puts together). The part built again after each undo is not kept for good in the step before (the undo
// log holds as many entries after the pairs as before them), and what each undone edit built goes once the next
// edit drops it from the redo history. Neither what the builds made for their own use (curves, points, laws and
// planes of the part's geometry), nor the solids their booleans met, nor the views read stay behind: once warmed
// up, the heap grows by less than 12 KB a pair (those made 18 KB for the flange, 95 KB for the bend; 240 and 160 KB
// with the volume read).
namespace {
struct EditUndone {
  const char* feature;
  const char* panel;
  const char* control;
  double values[2];
  bool readAfterOK;
};
}  // namespace

void SheFlangeTest::EditsUndoneAgainAndAgain(const EditUndone& c)
{
  MakeWall();
  ASSERT_EQ(session->StartHeader("PointStamp"), "");
  const double at[3] = {30, 20, 2};
  ASSERT_EQ(session->Pick("PartBody/Face.2", at), "");
  ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  if (std::string(c.panel) == "FlangePanel") {
    ASSERT_EQ(session->StartHeader("NumFlange"), "");
    ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.6"), "");
    ASSERT_EQ(session->Dialog("FlangePanel").OK(), "");
  } else {
    // The stamp's positioning sketch is Sketch.2.
    ASSERT_EQ(session->Sketch("yz", {{"rect", {0, 0, 50, 40}}}), "");
    ASSERT_NO_FATAL_FAILURE(WallOn("PartBody/Sketch.3"));
    ASSERT_EQ(session->Preselect({"PartBody/Wall.1", "PartBody/Wall.2"}), "");
    ASSERT_EQ(session->StartHeader("Bend"), "");
    ASSERT_EQ(session->Dialog("BendPanel").OK(), "");
  }
  const double volume = SheVolume(*session);
  auto pair = [&](int i) {
    ASSERT_EQ(session->Edit(c.feature), "");
    ASSERT_EQ(session->Dialog(c.panel).SetValue(c.control, c.values[i % 2]), "");
    ASSERT_EQ(session->Dialog(c.panel).OK(), "");
    if (c.readAfterOK) {
      ASSERT_GT(SheVolume(*session), 0);
    }
    ASSERT_EQ(session->Undo(), "");
    // Read as the view draws it after each undo.
    ASSERT_NEAR(SheVolume(*session), volume, 1e-6);
  };
  for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(pair(i));
  const long entries = QorUndoLog::GetEntryCount();
  const size_t heap = mallinfo2().uordblks;
  constexpr int kPairs = 50;
  for (int i = 0; i < kPairs; ++i) ASSERT_NO_FATAL_FAILURE(pair(i));
  EXPECT_EQ(QorUndoLog::GetEntryCount(), entries);
  const double grown = (double(mallinfo2().uordblks) - double(heap)) / kPairs;
  EXPECT_LT(grown, 12e3) << "bytes kept per pair";
}

TEST_F(SheFlangeTest, EditsUndoneAgainAndAgainPileNothingUp)
{
  EditsUndoneAgainAndAgain({"PartBody/Flange.1", "FlangePanel", "LengthFrameSpinner", {12, 13}, false});
}

TEST_F(SheFlangeTest, BendEditsUndoneAgainAndAgainPileNothingUp)
{
  EditsUndoneAgainAndAgain({"PartBody/Bend.1", "BendPanel", "_RadiusFrameSpinner", {3, 4}, false});
}

TEST_F(SheFlangeTest, EditsUndoneAgainAndAgainWithTheVolumeReadPileNothingUp)
{
  EditsUndoneAgainAndAgain({"PartBody/Flange.1", "FlangePanel", "LengthFrameSpinner", {12, 13}, true});
}

TEST_F(SheFlangeTest, BendEditsUndoneAgainAndAgainWithTheVolumeReadPileNothingUp)
{
  EditsUndoneAgainAndAgain({"PartBody/Bend.1", "BendPanel", "_RadiusFrameSpinner", {3, 4}, true});
}

// A user flange starts with the same values whatever came before; its profile sketch, once chosen,
// is its one child in the tree.
TEST_F(SheFlangeTest, AUserFlangeStartsTheSameAndShowsItsSketch)
{
  MakeWall();
  ASSERT_EQ(session->Sketch("zx", {{"line", {2, 100, 2, 110}}}), "");
  ASSERT_EQ(session->StartHeader("UpdateHeader"), "");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(session->StartHeader("UsrFlange"), "");
    const QorISpecObject_var flange = Current();
    ASSERT_TRUE(flange && flange->IsSubTypeOf("Flange"));
    const Values v = GeneratorValues(flange);
    EXPECT_EQ(v.kind, 4);
    EXPECT_DOUBLE_EQ(v.angle, 90.0);
    EXPECT_DOUBLE_EQ(v.radius, 5.0);
    EXPECT_DOUBLE_EQ(v.length, 10.0);
    EXPECT_EQ(v.direction, 1);
    QorINavigateObject_var tree(static_cast<QorBaseUnknown*>(flange));
    ASSERT_TRUE(tree);
    std::unique_ptr<QorListValQorBaseUnknown_var> children(tree->GetChildren());
    EXPECT_EQ(children ? children->Size() : -1, 0);
    ASSERT_EQ(session->Pick("PartBody/Sketch.2"), "");
    ASSERT_EQ(session->Pick("PartBody/Wall.1/Edge.6"), "");
    children.reset(tree->GetChildren());
    ASSERT_TRUE(children && children->Size() == 1);
    QorISpecObject_var child((*children)[1].Ptr());
    EXPECT_TRUE(child && child->GetName().ToUtf8() == "Sketch.2") << (child ? child->GetName().ToUtf8() : "");
    if (run == 0) {
      // Changed values are not kept for the next user flange.
      QorISpecObject_var profile;
      QorIFlange_var(static_cast<QorBaseUnknown*>(flange))->GetProfileSketch(profile);
      QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(profile))->SetSketchGeneratorRadius(3.0);
      ASSERT_EQ(session->Dialog("FlangePanel").OK(), "");
      EXPECT_EQ(session->Commands(), "none\n");
    } else {
      ASSERT_EQ(session->Dialog("FlangePanel").Cancel(), "");
    }
  }
}

// A rolled reference wall refuses the bend and the automatic bends: each command ends, nothing is made.
TEST_F(SheFlangeTest, ARolledReferenceWallRefusesBends)
{
  const QorISpecObject_var rolled = SheRolledWall(*session, part);
  ASSERT_TRUE(rolled);
  const QorISpecObject_var before = Current();
  for (const char* header : {"Bend", "AutoB"}) {
    SCOPED_TRACE(header);
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(header, "SheInp23"));
    EXPECT_TRUE(Current() == before);
  }
}

// The bend's arrows: shown while both walls are set, hidden once a wall is taken out; a click on the
// arrow of wall 1 flips the bend's first orientation only.
TEST_F(SheFlangeTest, TheBendArrowsFollowTheWalls)
{
  MakeWall();
  ASSERT_NO_FATAL_FAILURE(SideWall());
  ASSERT_EQ(session->Preselect({"PartBody/Wall.1", "PartBody/Wall.2"}), "");
  ASSERT_EQ(session->StartHeader("Bend"), "");
  QorDialog* panel = session->Dialog("BendPanel").Get();
  ASSERT_TRUE(panel);
  auto* modify = static_cast<QorSheModifyBendCom*>(panel->GetFather());
  QorIBend_var bend(static_cast<QorBaseUnknown*>(Current()));
  ASSERT_TRUE(bend);
  EXPECT_EQ(session->ISO(), "QorSheObjectAgent\nQorSheObjectAgent");
  int before1 = 0, before2 = 0, after1 = 0, after2 = 0;
  bend->GetOrientation1(before1);
  bend->GetOrientation2(before2);
  // The arrow is clicked once the display has built it.
  QorI3DGeoVisu_var display(static_cast<QorBaseUnknown*>(modify->GetAxis(1)));
  ASSERT_TRUE(display && display->GetRep());
  ASSERT_EQ(QorUIClickRep(*session, modify->GetAxis(1)), "");
  bend->GetOrientation1(after1);
  bend->GetOrientation2(after2);
  EXPECT_EQ(after1, -before1);
  EXPECT_EQ(after2, before2);
  ASSERT_EQ(session->Pick("PartBody/Wall.1"), "");
  EXPECT_EQ(session->ISO(), "empty");
  ASSERT_EQ(session->Dialog("BendPanel").Cancel(), "");
}

namespace {
// A part without sheet-metal parameters holding an L solid padded 100 along x from a profile in the
// yz plane: legs 50 along y and 40 along z, 1.5 thick, the corner rounded with radii 3 and 4.5.
class SheAutoTest : public SheSessionTest {
protected:
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    const double c = 4.5, s = std::sqrt(0.5);
    std::string name;
    ASSERT_EQ(session->Sketch("yz",
                              {{"line", {0, 40, 0, c}},
                               {"arc", {0, c, c - c * s, c - c * s, c, 0}},
                               {"line", {c, 0, 50, 0}},
                               {"line", {50, 0, 50, 1.5}},
                               {"line", {50, 1.5, c, 1.5}},
                               {"arc", {c, 1.5, c - 3 * s, c - 3 * s, 1.5, c}},
                               {"line", {1.5, c, 1.5, 40}},
                               {"line", {1.5, 40, 0, 40}}},
                              &name),
              "");
    QorPathElement* path = session->PathTo("PartBody/" + name);
    ASSERT_TRUE(path);
    QorISpecObject_var sketch(path->GetLeaf());
    path->Release();
    QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
    QorIPrtFactory_var factory(static_cast<QorBaseUnknown*>(container));
    ASSERT_TRUE(factory);
    QorISpecObject_var pad = factory->CreatePad(sketch, 100, 0);
    ASSERT_TRUE(pad);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
    ASSERT_EQ(session->StartHeader("UpdateHeader"), "");
    ASSERT_NEAR(SheVolume(*session), kSolid, 1e-3);
  }
  QorISpecObject_var Parameters() const
  {
    QorIShmPart_var shm(static_cast<QorBaseUnknown*>(part));
    return shm ? shm->GetSheetMetalParametersFeature() : QorISpecObject_var();
  }
  static constexpr double kSolid = 100 * (1.5 * (50 - 4.5) + 1.5 * (40 - 4.5) + M_PI / 4 * (4.5 * 4.5 - 9));
};
}  // namespace

// A pick on no body leaves the command waiting and the part as it was; Escape ends it, nothing made.
TEST_F(SheAutoTest, APickOnNoBodyChangesNothing)
{
  ASSERT_EQ(session->StartHeader("Auto"), "");
  EXPECT_NE(session->Commands().find("QorSheAutoCom state=SelectFace"), std::string::npos) << session->Commands();
  session->Pick("PartBody/Sketch.1");
  EXPECT_NE(session->Commands().find("SelectFace"), std::string::npos) << session->Commands();
  ASSERT_EQ(session->EndCommand("QorSheAutoCom"), "");
  EXPECT_FALSE(Parameters());
  EXPECT_NEAR(SheVolume(*session), kSolid, 1e-3);
}

namespace {
// A box corner through the workshop (t 1, R 2, K 0.5 typed in the parameters panel): the base, a wall
// at x = 0 and one at y = 0, each bent to the base; the second bend carries circular corner-relief
// settings, so that the part's update makes the relief where the bends meet.
class SheCornerReliefTest : public SheSessionTest {
protected:
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    QorUIDialog panel = session->Dialog("PartPanel");
    ASSERT_EQ(panel.Set("_ThicknessFrameSpinner", "1"), "");
    ASSERT_EQ(panel.Set("_BendRadiusFrameSpinner", "2"), "");
    ASSERT_EQ(panel.Select("_MainContainer", "_BendAlowanceTabPage"), "");
    ASSERT_EQ(panel.Set("_KFactorFrameSpinner", "0.5"), "");
    ASSERT_EQ(panel.OK(), "");
    const char* planes[] = {"xy", "yz", "zx"};
    const std::vector<double> rects[] = {{0, 0, 100, 50}, {0, 0, 50, 40}, {0, 0, 40, 100}};
    for (int i = 0; i < 3; ++i) {
      std::string name;
      ASSERT_EQ(session->Sketch(planes[i], {{"rect", rects[i]}}, &name), "");
      ASSERT_EQ(session->StartHeader("Wall"), "");
      ASSERT_EQ(session->Pick("PartBody/" + name), "");
      ASSERT_EQ(session->Dialog("WallPanel").OK(), "");
    }
    for (const char* wall : {"PartBody/Wall.2", "PartBody/Wall.3"}) {
      ASSERT_EQ(session->StartHeader("Bend"), "");
      // The walls of the selection fill the slots: the second one is replaced by the wall wanted.
      QorUIDialog bend = session->Dialog("BendPanel");
      auto slot = [&](const char* iEditor) {
        const std::string v = bend.GetValue(iEditor);
        const size_t at = v.find("text=\"");
        return at == std::string::npos ? std::string() : v.substr(at + 6, v.find('"', at + 6) - at - 6);
      };
      if (slot("_Wall2Editor") != "") {
        ASSERT_EQ(session->Pick("PartBody/" + slot("_Wall2Editor")), "");
      }
      if (slot("_Wall1Editor") != "Wall.1") {
        if (slot("_Wall1Editor") != "") {
          ASSERT_EQ(session->Pick("PartBody/" + slot("_Wall1Editor")), "");
        }
        ASSERT_EQ(session->Pick("PartBody/Wall.1"), "");
      }
      ASSERT_EQ(session->Pick(wall), "");
      ASSERT_EQ(bend.OK(), "");
      ASSERT_EQ(session->Commands(), "none\n");
    }
    QorPathElement* path = session->PathTo("PartBody/Bend.2");
    ASSERT_TRUE(path);
    QorISpecObject_var second(path->GetLeaf());
    path->Release();
    QorIContainer_var container(second->GetFeatContainer(), QorAdopt);
    QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(container));
    ASSERT_TRUE(parms);
    radius = parms->CreateLength("CornerReliefRadius", 0);
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(radius))->SetStoredValue(3);
    struct Setting {
      const char* key;
      QorIRweParm_var parm;
    } settings[] = {{"CornerReliefType", parms->CreateInteger("CornerReliefType", 2)},
                    {"CornerRelievesMode", parms->CreateInteger("CornerRelievesMode", 2)},
                    {"CornerReliefRadius", radius}};
    for (const Setting& s : settings) {
      QorISpecAttribute_var a(second->AddAttribute(s.key, 23, 0), QorAdopt);
      ASSERT_TRUE(a);
      a->SetSpecObject(QorISpecObject_var(static_cast<QorBaseUnknown*>(s.parm)), 0, 0, 0);
    }
    // Settings added to a built bend: its folded build, which reads them, is out of date, as the relief
    // command marks it.
    QorISpecObject_var folded;
    QorIShmFeature_var(static_cast<QorBaseUnknown*>(second))->GetComponent(0, folded);
    ASSERT_TRUE(folded);
    folded->SetUpToDate(0);
    ASSERT_EQ(session->StartHeader("UpdateHeader"), "");
    ASSERT_EQ(session->Messages().size(), 0u) << session->Messages().back().text;
  }
  QorIRweParm_var radius;
};
}  // namespace

// The relief edited from the tree: its bends listed last first, a child of both bends in the tree; the
// circular type shows its radius, the others hide it; no standard button for a type without formula;
// Cancel leaves the part as it was, OK updates it without error and cuts the circle in place of the
// square in both views; the relief is edited in either view.
TEST_F(SheCornerReliefTest, TheReliefPanelChoosesTheTypeAndRadius)
{
  const double square = SheVolume(*session);
  ASSERT_GT(square, 0);
  ASSERT_EQ(session->StartHeader("Unfold"), "");
  const double squareFlat = SheVolume(*session);
  ASSERT_GT(squareFlat, 0);
  ASSERT_EQ(session->StartHeader("Unfold"), "");
  QorPathElement* path = session->PathTo("PartBody/Bend.2/CornerRelief.1");
  ASSERT_TRUE(path);
  QorISpecObject_var relief(path->GetLeaf());
  path->Release();
  for (const char* bend : {"PartBody/Bend.1", "PartBody/Bend.2"}) {
    path = session->PathTo(bend);
    ASSERT_TRUE(path);
    QorINavigateObject_var tree(path->GetLeaf());
    path->Release();
    ASSERT_TRUE(tree);
    std::unique_ptr<QorListValQorBaseUnknown_var> children(tree->GetChildren());
    ASSERT_TRUE(children && children->Size() == 1) << bend;
    EXPECT_TRUE(QorISpecObject_var((*children)[1].Ptr()) == relief) << bend;
  }

  ASSERT_EQ(session->Edit("PartBody/Bend.2/CornerRelief.1"), "");
  EXPECT_NE(session->Commands().find("QorSheModifyCornerReliefCom state=ModifState"), std::string::npos)
      << session->Commands();
  QorUIDialog panel = session->Dialog("CornerReliefPanel");
  ASSERT_TRUE(panel.Get());
  EXPECT_EQ(panel.GetValue("_BendsCombo"), "lines=[*Bend.1,Bend.2]");
  EXPECT_EQ(panel.GetValue("_CornerRelievesIconBox"), "select=1");
  EXPECT_EQ(panel.IsVisible("_CornerReliefRadiusFrameSpinner"), 0);
  EXPECT_EQ(panel.IsVisible("_StandardCornerReliefButton"), 0);
  ASSERT_EQ(panel.Select("_CornerRelievesIconBox", "0"), "");
  EXPECT_EQ(panel.IsVisible("_CornerReliefRadiusFrameSpinner"), 1);
  EXPECT_EQ(panel.GetValue("_CornerReliefRadiusFrameSpinner"), "value=3 mm");
  ASSERT_EQ(panel.Select("_CornerRelievesIconBox", "2"), "");
  EXPECT_EQ(panel.IsVisible("_CornerReliefRadiusFrameSpinner"), 0);
  EXPECT_EQ(panel.IsVisible("_StandardCornerReliefButton"), 0);
  ASSERT_EQ(panel.Cancel(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  int type = 0;
  QorICornerRelief_var(static_cast<QorBaseUnknown*>(relief))->GetCornerReliefType(type);
  EXPECT_EQ(type, 2);
  EXPECT_NEAR(SheVolume(*session), square, 1e-6);

  ASSERT_EQ(session->Edit("PartBody/Bend.2/CornerRelief.1"), "");
  ASSERT_EQ(panel.Select("_CornerRelievesIconBox", "0"), "");
  ASSERT_EQ(panel.OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  for (const QorMessageEntry& m : session->Messages()) ADD_FAILURE() << m.text;
  QorICornerRelief_var(static_cast<QorBaseUnknown*>(relief))->GetCornerReliefType(type);
  EXPECT_EQ(type, 1);
  // The circle of radius 3 (28.27) cut in place of the square (15.42), from the first bend's zone and the
  // end of the second's, which abuts it at the corner: the part loses 9.11 folded (its curved faces as this
  // volume measures them) and 10.05 flat.
  EXPECT_NEAR(square - SheVolume(*session), 9.112, 0.1);
  // A relief is edited in either view.
  ASSERT_EQ(session->StartHeader("Unfold"), "");
  EXPECT_NEAR(squareFlat - SheVolume(*session), 10.055, 1e-2);
  ASSERT_EQ(session->Edit("PartBody/Bend.2/CornerRelief.1"), "");
  EXPECT_NE(session->Commands().find("QorSheModifyCornerReliefCom"), std::string::npos) << session->Commands();
  ASSERT_EQ(panel.Cancel(), "");
}
// A face of the L solid picked: the part gets its parameters from the measured thickness (bend
// radius twice it) and the solid is turned into two walls and a bend, flattened along its legs.
TEST_F(SheAutoTest, ARecognisedSolidGetsItsParameters)
{
  ASSERT_EQ(session->StartHeader("Auto"), "");
  const size_t shown = session->Messages().size();
  ASSERT_EQ(session->Pick("PartBody/Face.1"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  for (size_t i = shown; i < session->Messages().size(); ++i) ADD_FAILURE() << session->Messages()[i].text;
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(Parameters()));
  ASSERT_TRUE(parameters);
  double thickness = 0;
  parameters->GetThickness(thickness);
  EXPECT_NEAR(thickness, 1.5, 1e-6);
  QorISpecObject_var radiusParm;
  QorIShfBreakSamples_var(static_cast<QorBaseUnknown*>(Parameters()))->GetBendRadiusParm(radiusParm);
  QorIParmAsStored_var radius(static_cast<QorBaseUnknown*>(radiusParm));
  ASSERT_TRUE(radius);
  EXPECT_NEAR(radius->GetStoredValue(), 3.0, 1e-6);
  const std::string tree = session->TreeDump();
  for (const char* made : {"Recognize.1", "Wall.1", "Wall.2", "Bend.1"})
    EXPECT_NE(tree.find(made), std::string::npos) << made << "\n" << tree;
  // Folded, the solid's volume within a few mm3; flat, the legs and the bend zone along z.
  EXPECT_NEAR(SheVolume(*session), kSolid, 5);
  ASSERT_EQ(session->StartHeader("Unfold"), "");
  QorPathElement* path = session->PathTo("PartBody");
  ASSERT_TRUE(path);
  QorIUIBox_var box(path->GetLeaf());
  path->Release();
  ASSERT_TRUE(box);
  double e[3] = {0, 0, 0};
  ASSERT_TRUE(SUCCEEDED(box->GetBoxExtents(e)));
  EXPECT_NEAR(e[0], 100, 1e-6);
  EXPECT_NEAR(e[1], 1.5, 1e-6);
  EXPECT_NEAR(e[2], 45.5 + 35.5 + (3 + 0.400515 * 1.5) * M_PI / 2, 0.02);
}

// A part that has its parameters keeps them: the command gives them no bend radius of its own.
TEST_F(SheAutoTest, APartWithParametersKeepsThem)
{
  ASSERT_EQ(session->StartHeader("ShePart"), "");
  ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
  const QorISpecObject_var before = Parameters();
  ASSERT_TRUE(before);
  ASSERT_EQ(session->StartHeader("Auto"), "");
  ASSERT_EQ(session->Pick("PartBody/Face.1"), "");
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_TRUE(Parameters() == before);
  // The command leaves the bend radius as it was (the recognition follows the solid's thickness).
  QorISpecObject_var radiusParm;
  QorIShfBreakSamples_var(static_cast<QorBaseUnknown*>(Parameters()))->GetBendRadiusParm(radiusParm);
  QorIParmAsStored_var radius(static_cast<QorBaseUnknown*>(radiusParm));
  ASSERT_TRUE(radius);
  EXPECT_NEAR(radius->GetStoredValue(), 4.0, 1e-9);
  EXPECT_NE(session->TreeDump().find("Recognize.1"), std::string::npos);
}

// A face across which no parallel face lies (a cylinder's side) gives no thickness: the recognition's
// update error is shown and the command takes back what it made, the recognition and the new
// parameters.
TEST(SheAuto, AFailedRecognitionLeavesNothing)
{
  QorUndoLog::Clear();
  QorUISession session;
  ASSERT_TRUE(session.NewDocument("QorPart"));
  ASSERT_EQ(session.EnterWorkbench("SheWorkshop"), "");
  std::string name;
  ASSERT_EQ(session.Sketch("xy", {{"circle", {0, 0, 10}}}, &name), "");
  QorPathElement* path = session.PathTo("PartBody/" + name);
  ASSERT_TRUE(path);
  QorISpecObject_var sketch(path->GetLeaf());
  path->Release();
  QorIContainer_var container(session.GetDocument()->GetSpecContainer(), QorAdopt);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(container))->CreatePad(sketch, 20, 0);
  ASSERT_TRUE(pad);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  ASSERT_EQ(session.StartHeader("UpdateHeader"), "");
  const std::string tree = session.TreeDump();
  ASSERT_EQ(session.StartHeader("Auto"), "");
  ASSERT_EQ(session.Pick("PartBody/Face.1"), "");
  EXPECT_EQ(session.Commands(), "none\n");
  ASSERT_EQ(session.Messages().size(), 1u);
  EXPECT_EQ(session.Messages()[0].text,
            "Build of Recognize : The Thickness Cannot Be Measured From The Reference Face.");
  EXPECT_EQ(session.TreeDump(), tree);
  QorIShmPart_var shm(session.GetDocument()->GetRoots()[1].Ptr());
  ASSERT_TRUE(shm);
  EXPECT_FALSE(shm->GetSheetMetalParametersFeature());
}
