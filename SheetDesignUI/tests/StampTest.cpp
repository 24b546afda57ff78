// The stamp commands driven as a user drives them on a 100 x 50 wall, 2 thick: what a pick places and
// with which values, what a failed placement leaves behind, and the bridge's orientation arrow.
#include "SheetDesignUI/QorSheTools.h"
#include "QorSheStampUI.h"

#include "QorIPunch.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShfFactory.h"
#include "QorIStamp.h"

#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathCurves.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfPositions.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"

#include "QorTestSupport.h"

#include <gtest/gtest.h>

#include "SheSessionTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <string>

namespace {
class SheStampTest : public SheSessionTest {
protected:
  void SetUp() override
  {
    SheSessionTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(FirstWall());
  }
  int Members() const
  {
    QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
    QorListValQorBaseUnknown_var* members = container->ListMembers("QorISpecObject");
    const int n = members ? members->Size() : 0;
    delete members;
    return n;
  }
  // The punch of the stamp being made or edited (the part's current feature).
  QorIPunch_var Punch() const
  {
    QorISpecObject_var punch;
    if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(Current())}) stamp->GetPunch(punch);
    return QorIPunch_var(static_cast<QorBaseUnknown*>(punch));
  }
  // The origin of the punch's positioning sketch.
  QorMathPoint SketchOrigin() const
  {
    QorISpecObject_var sketch;
    if (QorIPunch_var punch = Punch()) punch->GetSketch(sketch);
    QorMathPoint origin(-1e9, -1e9, -1e9);
    QorMathDirection u, v;
    if (QorISketch_var positioning{static_cast<QorBaseUnknown*>(sketch)}) positioning->GetAbsoluteAxis(origin, u, v);
    return origin;
  }
  // "PartBody/Face.N" of the first face of the part body's result that the test accepts.
  template <class Test>
  std::string FaceOfBody(Test iAccept) const
  {
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    QorISpecObject_var body(prt ? QorISpecObject_var(prt->GetMainTool()) : QorISpecObject_var());
    QorISpecObject_var result = QorMMUIResultAccess::GetToolResultFeature(body);
    QorBody* solid = result ? QorMfGetResultBody(result) : nullptr;
    if (!solid) return "";
    // Numbered as the paths number them (a result put together from pieces numbers its cells by identity).
    const std::vector<QorCell*> faces = QorMfPositionsOf(result, solid, 2);
    for (size_t i = 0; i < faces.size(); ++i)
      if (iAccept(static_cast<QorFace*>(faces[i]))) return "PartBody/Face." + std::to_string(i + 1);
    return "";
  }
};

// A planar face whose edges are two circles.
bool IsAnnulus(QorFace* iFace)
{
  if (!dynamic_cast<QorPlane*>(iFace->GetSurface())) return false;
  int circles = 0, edges = 0;
  for (int l = 1; l <= iFace->GetNumberOfLoops(); ++l)
    for (int i = 1; i <= iFace->GetLoop(l)->GetNumberOfCells(); ++i, ++edges)
      if (auto* edge = dynamic_cast<QorEdge*>(iFace->GetLoop(l)->GetCell(i)))
        if (edge->GetCurve() && dynamic_cast<QorCircle*>(edge->GetCurve()->GetCurve3D())) ++circles;
  return edges == 2 && circles == 2;
}

// A new sheet part of one 100 × 50 wall, the user stamp command started on its top face.
void StartUserStampOnAWall(QorUISession& ioSession, QorISpecObject_var& oPart)
{
  ASSERT_TRUE(ioSession.NewDocument("QorPart"));
  oPart = QorISpecObject_var(ioSession.GetDocument()->GetRoots()[1].Ptr());
  ASSERT_EQ(ioSession.EnterWorkbench("SheWorkshop"), "");
  ASSERT_EQ(ioSession.StartHeader("ShePart"), "");
  ASSERT_EQ(ioSession.Dialog("PartPanel").OK(), "");
  ASSERT_EQ(ioSession.Sketch("xy", {{"rect", {0, 0, 100, 50}}}), "");
  ASSERT_EQ(ioSession.StartHeader("Wall"), "");
  ASSERT_EQ(ioSession.Pick("PartBody/Sketch.1"), "");
  ASSERT_EQ(ioSession.Dialog("WallPanel").OK(), "");
  ASSERT_EQ(ioSession.StartHeader("UserStamp"), "");
  const double at[3] = {50, 25, 2};
  ASSERT_EQ(ioSession.Pick("PartBody/Face.2", at), "");
}
}  // namespace

// A point stamp picked on the top face at (30, 20, 2): the kind's remembered values, a positioning
// sketch on the face with its origin at the pick and its normal out of the face, no support face and
// no reference plane on the punch; OK builds it.
TEST_F(SheStampTest, PointStampPickedOnTheTopFace)
{
  ASSERT_EQ(session->StartHeader("PointStamp"), "");
  const double at[3] = {30, 20, 2};
  ASSERT_EQ(session->Pick("PartBody/Face.2", at), "");
  QorISpecObject_var stamp = Current();
  ASSERT_TRUE(stamp && stamp->IsSubTypeOf("Stamp"));
  QorISpecObject_var punchFeature, support, plane, sketch;
  QorIStamp_var(static_cast<QorBaseUnknown*>(stamp))->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  ASSERT_TRUE(punch);
  int type = 0;
  punch->GetType(type);
  EXPECT_EQ(type, 1);
  double h = 0, r1 = 0, r2 = 0, a1 = 0, a2 = -1, l1 = 0, l2 = -1;
  punch->GetHeight(h), punch->GetRadius1(r1), punch->GetRadius2(r2), punch->GetAngle1(a1);
  punch->GetAngle2(a2), punch->GetLength1(l1), punch->GetLength2(l2);
  EXPECT_DOUBLE_EQ(h, 8);
  EXPECT_DOUBLE_EQ(r1, 2);
  EXPECT_DOUBLE_EQ(r2, 2);
  EXPECT_DOUBLE_EQ(a1, 80);
  EXPECT_DOUBLE_EQ(a2, 0);
  EXPECT_DOUBLE_EQ(l1, 8);
  EXPECT_DOUBLE_EQ(l2, 0);
  punch->GetSupport(support);
  punch->GetRefPlane(plane);
  punch->GetSketch(sketch);
  EXPECT_FALSE(support);
  EXPECT_FALSE(plane);
  QorISketch_var positioning(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(positioning);
  QorMathPoint origin;
  QorMathDirection u, v;
  positioning->GetAbsoluteAxis(origin, u, v);
  EXPECT_NEAR(origin.DistanceTo(QorMathPoint(30, 20, 2)), 0, 1e-9);
  const QorMathVector normal = u.GetVector().Cross(v.GetVector());
  EXPECT_NEAR(normal.GetZ(), 1, 1e-9);
  QorListValQorBaseUnknown_var points;
  positioning->GetGeometry("QorI2DPoint", points);
  ASSERT_EQ(points.Size(), 1);
  double pu = 1, pv = 1;
  QorI2DPoint_var(points[1].Ptr())->GetCoordinates(pu, pv);
  EXPECT_NEAR(pu, 0, 1e-9);
  EXPECT_NEAR(pv, 0, 1e-9);
  EXPECT_EQ(QorIPointGraphicProperties_var(points[1].Ptr())->GetSymbol(), 7);
  ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
}

// The orientation arrow of a bridge: d = sin(angle) n + cos(angle) e with n = e x a normalised; an
// edge along the stamping axis orients nothing.
TEST(SheStampArrow, BridgeArrowFollowsTheOrientationAngle)
{
  struct Case {
    double angle, x, y, z;
  } cases[] = {{0, 1, 0, 0}, {30, 0.8660254, -0.5, 0}, {90, 0, -1, 0}, {180, -1, 0, 0}};
  for (const Case& c : cases) {
    QorMathDirection d;
    ASSERT_TRUE(QorSheModifyBridgeStampCom::ArrowDirection(QorMathDirection(1, 0, 0), QorMathDirection(0, 0, 1),
                                                           c.angle, d));
    EXPECT_NEAR(d.GetX(), c.x, 1e-6) << c.angle;
    EXPECT_NEAR(d.GetY(), c.y, 1e-6) << c.angle;
    EXPECT_NEAR(d.GetZ(), c.z, 1e-6) << c.angle;
  }
  QorMathDirection d;
  EXPECT_FALSE(QorSheModifyBridgeStampCom::ArrowDirection(QorMathDirection(0, 0, 1), QorMathDirection(0, 0, -1), 30, d));
}

// Without a pick point the stamp goes to the mean of the ends of the face's edges: the middle of the
// rectangle. On the end face of an extruded hole's collar, an annulus between two circles, it goes to
// their centre wherever the face was picked.
TEST_F(SheStampTest, PlacementWithoutPickAndOnAnAnnulus)
{
  ASSERT_EQ(session->StartHeader("PointStamp"), "");
  ASSERT_EQ(session->Pick("PartBody/Face.2"), "");
  EXPECT_NEAR(SketchOrigin().DistanceTo(QorMathPoint(50, 25, 2)), 0, 1e-9);
  ASSERT_EQ(session->Dialog("StampPanel").Cancel(), "");

  ASSERT_EQ(session->StartHeader("ExtrudedHole"), "");
  const double hole[3] = {30, 40, 2};
  ASSERT_EQ(session->Pick("PartBody/Face.2", hole), "");
  ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  const std::string annulus = FaceOfBody(IsAnnulus);
  ASSERT_NE(annulus, "");
  ASSERT_EQ(session->StartHeader("PointStamp"), "");
  const double off[3] = {33, 41, -4};
  ASSERT_EQ(session->Pick(annulus, off), "");
  const QorMathPoint origin = SketchOrigin();
  EXPECT_NEAR(origin.GetX(), 30, 1e-6);
  EXPECT_NEAR(origin.GetY(), 40, 1e-6);
  ASSERT_EQ(session->Dialog("StampPanel").Cancel(), "");
}

// A stiffening rib sits on a bend (picked on its inner face, Face.9): a reference plane tangent to the
// face at the projected pick carries the positioning sketch; the bend is the punch's bend.
TEST_F(SheStampTest, RibOnABendGetsATangentReferencePlane)
{
  ASSERT_NO_FATAL_FAILURE(SideWall());
  ASSERT_EQ(session->Preselect({"PartBody/Wall.1", "PartBody/Wall.2"}), "");
  ASSERT_EQ(session->StartHeader("Bend"), "");
  ASSERT_EQ(session->Dialog("BendPanel").OK(), "");
  ASSERT_EQ(session->StartHeader("StiffnessStamp"), "");
  const double at[3] = {3, 25, 3};
  ASSERT_EQ(session->Pick("PartBody/Face.9", at), "");
  QorIPunch_var punch = Punch();
  ASSERT_TRUE(punch);
  QorISpecObject_var plane, sketch, bend;
  punch->GetRefPlane(plane);
  punch->GetSketch(sketch);
  punch->GetBend(bend);
  ASSERT_TRUE(plane);
  EXPECT_TRUE(bend && bend->IsSubTypeOf("Bend"));
  QorISketch_var positioning(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(positioning);
  EXPECT_TRUE(positioning->GetSupport() == plane);
  // The sketch stands where the pick was along the bend.
  QorMathPoint origin;
  QorMathDirection u, v;
  positioning->GetAbsoluteAxis(origin, u, v);
  EXPECT_NEAR(origin.GetY(), 25, 1e-6);
  ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
}

// On a part whose reference wall is a rolled wall every stamp header shows "SheInp23" and ends before
// any pick.
using SheStampRolled = SheSessionTest;
TEST_F(SheStampRolled, EveryStampEndsOnARolledReferenceWall)
{
  ASSERT_NO_FATAL_FAILURE(StartSheetMetal());
  ASSERT_NO_FATAL_FAILURE(SketchXY());
  const QorISpecObject_var rolled = SheRolledWall(*session, part);
  ASSERT_TRUE(rolled);
  for (const char* header : {"PointStamp", "ExtrudedHole", "CurveStamp", "SurfaceStamp", "BridgeStamp", "LouverStamp",
                             "StiffnessStamp", "UserStamp"}) {
    SCOPED_TRACE(header);
    ASSERT_NO_FATAL_FAILURE(ExpectRefused(header, "SheInp23"));
  }
}

// A user stamp takes its punch body from a body of another part (the part-design fixture's padded
// block) and its orientation from a straight edge of the wall; OK waits for the edge and then builds
// the stamp. The panel shows the body and the counts of the faces chosen.
TEST(SheUserStamp, BodyOfAnotherPartAndAnEdge)
{
  QorUndoLog::Clear();
  QorUISession session;
  ASSERT_TRUE(session.NewDocument("QorPart"));
  QorISpecObject_var punchPart(session.GetDocument()->GetRoots()[1].Ptr());
  ASSERT_EQ(session.EnterWorkbench("PrtUIFixtureWorkshop"), "");
  ASSERT_EQ(session.StartHeader("PrtFixtureBlock"), "");
  QorISpecObject_var body(QorIPrtPart_var(static_cast<QorBaseUnknown*>(punchPart))->GetMainTool());
  ASSERT_TRUE(body);

  QorISpecObject_var part;
  ASSERT_NO_FATAL_FAILURE(StartUserStampOnAWall(session, part));
  EXPECT_EQ(session.Dialog("StampPanel").GetValue("_Radius1_FrameSpinner"), "value=1 mm range=[0,99999]");
  EXPECT_NE(session.Dialog("StampPanel").OK(), "");  // no edge yet
  ASSERT_EQ(session.Dialog("StampPanel").Select("_Body_Editor", "0"), "");
  QorPathElement* inOther = new QorPathElement(punchPart);
  inOther->AddChildElement(static_cast<QorBaseUnknown*>(body));
  ASSERT_EQ(session.Pick(inOther), "");
  inOther->Release();
  EXPECT_EQ(session.Dialog("StampPanel").GetValue("_Body_Editor"), "lines=[PartBody]");
  ASSERT_EQ(session.Dialog("StampPanel").Select("_Edge_Editor", "0"), "");
  ASSERT_EQ(session.Pick("PartBody/Wall.1/Edge.1"), "");
  QorISpecObject_var stamp;
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  QorIPunch_var punch;
  {
    QorISpecObject_var punchFeature;
    QorIStamp_var(static_cast<QorBaseUnknown*>(prt->GetCurrentFeature()))->GetPunch(punchFeature);
    punch = QorIPunch_var(static_cast<QorBaseUnknown*>(punchFeature));
  }
  ASSERT_TRUE(punch);
  QorISpecObject_var held, edge;
  punch->GetBody(held);
  punch->GetEdge(edge);
  EXPECT_TRUE(held == body);
  EXPECT_TRUE(edge);
  ASSERT_EQ(session.Dialog("StampPanel").OK(), "");
  EXPECT_EQ(session.Commands(), "none\n");

  // The build brings the body into the part as a result of its own and presses it into the wall: the
  // folded volume changes, the flat pattern keeps the wall's.
  QorIUpdateError_var punchError(static_cast<QorBaseUnknown*>(punch));
  ASSERT_TRUE(punchError);
  EXPECT_FALSE(punchError->IsInError());
  QorIUpdateError_var stampError(static_cast<QorBaseUnknown*>(prt->GetCurrentFeature()));
  ASSERT_TRUE(stampError);
  EXPECT_FALSE(stampError->IsInError());
  QorListValQorISpecObject_var bodies;
  prt->GetBodies(bodies);
  EXPECT_EQ(bodies.Size(), 2);
  const double folded = SheVolume(session);
  EXPECT_NEAR(folded, 11700.995514, 1e-3);
  ASSERT_EQ(session.StartHeader("Unfold"), "");
  EXPECT_NEAR(SheVolume(session), 10000, 1e-3);
  ASSERT_EQ(session.StartHeader("Unfold"), "");
  EXPECT_NEAR(SheVolume(session), folded, 1e-3);
  // A rebuild of the punch refreshes the body it pasted instead of pasting another one.
  QorISpecObject_var(static_cast<QorBaseUnknown*>(punch))->SetUpToDate(0);
  ASSERT_EQ(session.StartHeader("UpdateHeader"), "");
  EXPECT_FALSE(punchError->IsInError());
  EXPECT_NEAR(SheVolume(session), folded, 1e-3);
  QorListValQorISpecObject_var after;
  prt->GetBodies(after);
  EXPECT_EQ(after.Size(), 2);
}

// A user stamp saved with the part whose body it takes, and reopened: the punch's next build refreshes
// the body it pasted before the save instead of pasting a second one.
TEST(SheUserStamp, ReopenedPunchRefreshesTheBodyItPasted)
{
  TempDir dir;
  const std::string blockFile = dir.File("Block.QorPart"), sheetFile = dir.File("Sheet.QorPart");
  auto bodiesOf = [](QorISpecObject_var iPart) {
    QorListValQorISpecObject_var bodies;
    if (QorIPrtPart_var prt{static_cast<QorBaseUnknown*>(iPart)}) prt->GetBodies(bodies);
    return bodies.Size();
  };
  auto punchOf = [](QorISpecObject_var iPart) {
    QorISpecObject_var punch;
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(iPart));
    // The stamp is the part's current feature.
    if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(prt ? prt->GetCurrentFeature() : QorISpecObject_var())})
      stamp->GetPunch(punch);
    return punch;
  };
  double folded = 0;
  {
    QorUndoLog::Clear();
    QorUISession session;
    QorFrmEditor* blockEditor = session.NewDocument("QorPart");
    ASSERT_TRUE(blockEditor);
    QorISpecObject_var punchPart(session.GetDocument()->GetRoots()[1].Ptr());
    ASSERT_EQ(session.EnterWorkbench("PrtUIFixtureWorkshop"), "");
    ASSERT_EQ(session.StartHeader("PrtFixtureBlock"), "");
    QorISpecObject_var body(QorIPrtPart_var(static_cast<QorBaseUnknown*>(punchPart))->GetMainTool());
    ASSERT_TRUE(body);
    ASSERT_EQ(session.SaveAs(blockFile), "");

    QorISpecObject_var part;
    ASSERT_NO_FATAL_FAILURE(StartUserStampOnAWall(session, part));
    ASSERT_EQ(session.Dialog("StampPanel").Select("_Body_Editor", "0"), "");
    QorPathElement* inOther = new QorPathElement(punchPart);
    inOther->AddChildElement(static_cast<QorBaseUnknown*>(body));
    ASSERT_EQ(session.Pick(inOther), "");
    inOther->Release();
    ASSERT_EQ(session.Dialog("StampPanel").Select("_Edge_Editor", "0"), "");
    ASSERT_EQ(session.Pick("PartBody/Wall.1/Edge.1"), "");
    ASSERT_EQ(session.Dialog("StampPanel").OK(), "");
    ASSERT_EQ(bodiesOf(part), 2);
    folded = SheVolume(session);
    EXPECT_NEAR(folded, 11700.995514, 1e-3);
    ASSERT_EQ(session.SaveAs(sheetFile), "");
  }

  QorUndoLog::Clear();
  QorUISession session;
  std::string error;
  ASSERT_TRUE(session.OpenDocument(sheetFile, &error)) << error;
  QorISpecObject_var part(session.GetDocument()->GetRoots()[1].Ptr());
  ASSERT_EQ(bodiesOf(part), 2);
  QorISpecObject_var punch = punchOf(part);
  ASSERT_TRUE(punch);
  QorISpecObject_var held;
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->GetBody(held);
  ASSERT_TRUE(held);  // the block's body, its document opened through the link
  // Two rebuilds: the first after the reopen, then one more of the same session.
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    punch->SetUpToDate(0);
    ASSERT_EQ(session.StartHeader("UpdateHeader"), "");
    EXPECT_FALSE(QorIUpdateError_var(static_cast<QorBaseUnknown*>(punch))->IsInError());
    EXPECT_EQ(bodiesOf(part), 2);
    EXPECT_NEAR(SheVolume(session), folded, 1e-3);
  }
}

// The stamp panel of each kind: its dimension rows (grid rows of the parameters frame) and its further
// frame.
TEST_F(SheStampTest, StampPanelRowsOfEachKind)
{
  ASSERT_EQ(session->Sketch("PartBody/Face.2", {{"line", {20, 20, 60, 20}}}), "");
  ASSERT_EQ(session->Sketch("PartBody/Face.2", {{"rect", {20, 10, 50, 30}}}), "");
  struct Case {
    const char* header;
    const char* pick;  // a sketch, else the top face at (30, 20, 2)
    std::vector<int> rows;
    const char* frame;
  } cases[] = {{"PointStamp", nullptr, {0, 1, 2, 3, 4}, nullptr},
               {"ExtrudedHole", nullptr, {0, 1, 2, 4}, nullptr},
               {"BridgeStamp", nullptr, {0, 1, 2, 3, 4, 5}, "_Position_Frame"},
               {"CurveStamp", "PartBody/Sketch.2", {0, 1, 2, 3, 4}, "_Sketch_Frame"},
               {"SurfaceStamp", "PartBody/Sketch.3", {0, 1, 2, 3}, "_Sketch_Frame"},
               {"LouverStamp", "PartBody/Sketch.3", {0, 1, 2, 3, 4}, "_Sketch_Frame"},
               {"UserStamp", nullptr, {1}, "_Position_Frame"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    ASSERT_EQ(session->StartHeader(c.header), "");
    const double at[3] = {30, 20, 2};
    ASSERT_EQ(c.pick ? session->Pick(c.pick) : session->Pick("PartBody/Face.2", at), "");
    const std::string dump = session->Dialog("StampPanel").Dump();
    // The spinners of the parameters frame (up to the next frame of the panel), at their rows.
    std::vector<int> rows;
    std::string frame = dump.substr(dump.find("_Parameters_Frame"));
    frame = frame.substr(0, frame.find("\n  Frame "));
    const std::string spinner = "FrameSpinner \"\" grid(";
    for (size_t at = frame.find(spinner); at != std::string::npos; at = frame.find(spinner, at + 1))
      rows.push_back(std::stoi(frame.substr(at + spinner.size())));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows) << dump;
    if (c.frame) {
      EXPECT_NE(dump.find(c.frame), std::string::npos) << dump;
    }
    ASSERT_EQ(session->Dialog("StampPanel").Cancel(), "");
    EXPECT_EQ(session->Commands(), "none\n");
  }
}


// Edited inside an assembly, the pick comes in the assembly's frame: it is brought back into the
// part's frame before the stamp is placed.
TEST_F(SheStampTest, APickInTheAssemblysFrameIsPlacedInThePartsFrame)
{
  QorFrmEditor* product = session->NewDocument("QorProduct");
  ASSERT_TRUE(product);
  ASSERT_EQ(session->StartCommand("QorUITestFixture", "QorUIFixtureAssemblyCom"), "");
  ASSERT_EQ(session->EditInContext("Inst.1/Sub.1"), "");
  QorBaseUnknown* found = product->GetUIActivePath().SearchObject("QorInPlace3DSite");
  auto* site = dynamic_cast<QorInPlace3DSite*>(found);
  ASSERT_TRUE(site);
  const QorMathTransformation position = site->GetTransformation();
  found->Release();
  const QorMathPoint inAssembly = position * QorMathPoint(30, 20, 2);
  ASSERT_EQ(session->StartCommand("SheetDesignUI", "QorSheCreatePointStampCom"), "");
  const double at[3] = {inAssembly.GetX(), inAssembly.GetY(), inAssembly.GetZ()};
  ASSERT_EQ(session->Pick("PartBody/Face.2", at), "");
  EXPECT_NEAR(SketchOrigin().DistanceTo(QorMathPoint(30, 20, 2)), 0, 1e-9);
  ASSERT_EQ(session->Dialog("StampPanel").Cancel(), "");
}

namespace {
// A point stamp whose first placement fails once its punch and stamp exist.
class SheFailingPointStampCom : public QorSheCreateStampCom {
public:
  explicit SheFailingPointStampCom(QorSheStampValues* iValues)
      : QorSheCreateStampCom("SheFailingPointStampCom", 1, 0, iValues, new QorSheModifyPointStampCom)
  {
  }
  void CreatePositioningSketch(const QorISpecObject_var& iStamp, const QorMathPoint& iPosition,
                               QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                               QorISpecObject_var& oSketch) override
  {
    QorSheCreateStampCom::CreatePositioningSketch(iStamp, iPosition, ioFace, oPlane, oSketch);
    if (failures-- > 0) QOR_RAISE(new QorPrtInputError(0x20001, "PrtInp1"));
  }
  int failures = 1;
};
}  // namespace

// A placement that fails after the punch and the stamp were made takes back all it made: the part
// holds what it held, the command waits for another face, and the next pick makes one stamp.
TEST_F(SheStampTest, AFailedPlacementLeavesNothingBehind)
{
  const int before = Members();
  const std::string tree = session->TreeDump();
  QorSheStampValues values{QorSheStampValues::Height | QorSheStampValues::Length1, 8, 2, 2, 80, 0, 8, 0, 0};
  {
    QorDiaTransaction t;
    ASSERT_EQ(QorDiaNoEngine::GetCurrent()->Start(new SheFailingPointStampCom(&values)), 1);
  }
  const size_t messages = session->Messages().size();
  const double at[3] = {30, 20, 2};
  ASSERT_EQ(session->Pick("PartBody/Face.2", at), "");
  ASSERT_EQ(session->Messages().size(), messages + 1);
  EXPECT_EQ(session->Messages().back().text, "The selected element cannot be used for this feature.");
  EXPECT_EQ(Members(), before);
  EXPECT_EQ(session->TreeDump(), tree);
  EXPECT_EQ(session->Commands(), "QorSheCreateStampCom SheFailingPointStampCom state=SurfState\n");
  ASSERT_EQ(session->Pick("PartBody/Face.2", at), "");
  ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  EXPECT_EQ(session->Commands(), "none\n");
  int stamps = 0;
  QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
  QorListValQorBaseUnknown_var* members = container->ListMembers("QorISpecObject");
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var o{(*members)[i].Ptr()}; o && !o->IsStartUp() && o->IsSubTypeOf("Stamp")) ++stamps;
  delete members;
  EXPECT_EQ(stamps, 1);
}

namespace {
// A part of one 110 × 70 wall with a point stamp at (80, 35) on its top face.
class SheStampOnAWall : public SheSessionTest {
protected:
  // The sheet-metal features, their build components, punches and sketches of the current document that are
  // out of date, by name ("" when none); asks only, builds nothing.
  std::string OutOfDate() const
  {
    std::string names;
    QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
    QorListValQorBaseUnknown_var* members = container->ListMembers("QorISpecObject");
    for (int i = 1; members && i <= members->Size(); ++i) {
      QorISpecObject_var o((*members)[i].Ptr());
      if (!o || o->IsStartUp()) continue;
      QorBaseUnknown* u = static_cast<QorBaseUnknown*>(o);
      if (!QorIShmFeature_var(u) && !QorIShmComponent_var(u) && !QorIPunch_var(u) && !QorISketch_var(u)) continue;
      if (!o->IsUpToDate(QorIDomain_var())) names += (names.empty() ? "" : ", ") + o->GetName().ToUtf8();
    }
    delete members;
    return names;
  }
  void SheetValues(double iThickness, double iRadius)
  {
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").SetValue("_ThicknessFrameSpinner", iThickness), "");
    ASSERT_EQ(session->Dialog("PartPanel").SetValue("_BendRadiusFrameSpinner", iRadius), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
  }
  void StampedWall(double iThickness)
  {
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_NO_FATAL_FAILURE(SheetValues(iThickness, 2));
    ASSERT_NO_FATAL_FAILURE(SketchXY({{"rect", {0, 0, 110, 70}}}));
    ASSERT_NO_FATAL_FAILURE(WallOn());
    ASSERT_EQ(session->StartHeader("PointStamp"), "");
    const double at[3] = {80, 35, iThickness};
    ASSERT_EQ(session->Pick("PartBody/Wall.1/Face.2", at), "");
    ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  }
};
}  // namespace

// The update after a thickness edit of a part whose last feature is a point stamp leaves every feature current
// (the stamp's punch follows the top face within it): a read after it builds nothing, and the part is the one
// built at that thickness from the start. The sheet made thicker, then thinner.
TEST_F(SheStampOnAWall, AThicknessEditLeavesEveryFeatureCurrent)
{
  for (const double thickness : {1.5, 1.0}) {
    SCOPED_TRACE(thickness);
    ASSERT_TRUE(session->NewDocument("QorPart"));
    ASSERT_NO_FATAL_FAILURE(StampedWall(1.2));
    EXPECT_EQ(OutOfDate(), "");
    ASSERT_NO_FATAL_FAILURE(SheetValues(thickness, 2));
    EXPECT_EQ(OutOfDate(), "");
    const double edited = SheVolume(*session);
    EXPECT_EQ(OutOfDate(), "");

    ASSERT_TRUE(session->NewDocument("QorPart"));
    ASSERT_NO_FATAL_FAILURE(StampedWall(thickness));
    EXPECT_NEAR(edited, SheVolume(*session), 1e-6);
  }
}
