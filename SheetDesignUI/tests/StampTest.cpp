// The stamp commands driven as a user drives them on a 100 x 50 wall, 2 thick: what a pick places and
// with which values, what a failed placement leaves behind, and the bridge's orientation arrow.
#include "SheetDesignUI/QorSheTools.h"
#include "QorSheStampUI.h"

#include "QorIPunch.h"
#include "QorIStamp.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
class SheStampTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorUndoLog::Clear();
    session = new QorUISession;
    ASSERT_TRUE(session->NewDocument("QorPart"));
    part = QorISpecObject_var(session->GetDocument()->GetRoots()[1].Ptr());
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
    ASSERT_EQ(session->Sketch("xy", {{"rect", {0, 0, 100, 50}}}), "");
    ASSERT_EQ(session->StartHeader("Wall"), "");
    ASSERT_EQ(session->Pick("PartBody/Sketch.1"), "");
    ASSERT_EQ(session->Dialog("WallPanel").OK(), "");
  }
  void TearDown() override { delete session; }
  QorISpecObject_var Current() const
  {
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    return prt ? prt->GetCurrentFeature() : QorISpecObject_var();
  }
  int Members() const
  {
    QorIContainer_var container(session->GetDocument()->GetSpecContainer(), QorAdopt);
    QorListValQorBaseUnknown_var* members = container->ListMembers("QorISpecObject");
    const int n = members ? members->Size() : 0;
    delete members;
    return n;
  }
  QorUISession* session = nullptr;
  QorISpecObject_var part;
};
}  // namespace

// A point stamp picked on the top face at (30, 20, 2): the kind's remembered values, a positioning
// sketch on the face with its origin at the pick and its normal out of the face, no support face and
// no reference plane on the punch; OK builds it.
TEST_F(SheStampTest, PointStampPickedOnTheTopFace)
{
  ASSERT_EQ(session->StartHeader("PointStamp"), "");
  const double at[3] = {30, 20, 2};
  ASSERT_EQ(session->Pick("PartBody/Face.1", at), "");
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
