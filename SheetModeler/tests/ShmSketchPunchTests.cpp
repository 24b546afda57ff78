// On a part: tool bodies of the sketch-based punches (surface stamp, curve stamp, louver) and the decoding
// of a recognised wall into references of the part's result.
#include "ShmGeoFixture.h"

#include "QorShmRecognition.h"
#include "QorShmTechnoPunchOperators.h"

#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorPrtTestSketches.h"

#include <cmath>

class ShmSketchPunch : public ShmGeoTest {
protected:
  void SetUp() override
  {
    QorSession::GetPtrSession()->CloseAll();
    QorDocument* doc = QorDocumentServices::New("QorPart");
    cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
    ShmGeoTest::SetUp();
    f = QorGeoFactory_var(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(cont)));
  }
  void TearDown() override { QorSession::GetPtrSession()->CloseAll(); }
  // The sketch inserted and the part updated, so that the sketch has its result body.
  QorISpecObject_var Updated(const QorISpecObject_var& iSketch)
  {
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(iSketch))->Insert(QorISpecObject_var()), S_OK);
    QorMfUpdatePart(QorMfGetPart(static_cast<QorBaseUnknown*>(cont)));
    return iSketch;
  }
  QorISpecObject_var Circle(double r)
  {
    QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
    QorISpecObject_var s = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                  QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
    sk->OpenEdition();
    sk->CreateCircle(0, 0, r);
    sk->CloseEdition(0);
    return Updated(s);
  }
  QorIContainer_var cont;
};

TEST_F(ShmSketchPunch, SurfaceStampOfARectangle)
{
  QorISpecObject_var rect = Updated(QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 20, 10));
  ASSERT_TRUE(rect);
  QorMathDirection z(0, 0, 1);
  QorShfPunchType type = QorShfSurfaceStamp;
  QorShfPunchLimitsOption limits = static_cast<QorShfPunchLimitsOption>(0);
  {
    // A 90: no draft; top edges filleted with R, bottom grown by t/2.
    QorShmTechnoSurfacePunchOperator op(f, type, 2.0, 0.0, 5.0, 90.0, 1.0, rect, z, limits, nullptr);
    ASSERT_EQ(op.Run(), 1);
    QorBody* tool = op.GetResult();
    ASSERT_TRUE(tool);
    QorMathBox b;
    tool->GetBoundingBox(b);
    EXPECT_NEAR(b.GetLow().GetZ(), -1.0, 1e-6);
    EXPECT_NEAR(b.GetHigh().GetZ(), 5.0, 1e-6);
    EXPECT_NEAR(b.GetDx(), 20.0, 1e-6);
    // The prism with its top edges rounded: 4 edges of (1 - pi/4) R^2 along the perimeter, corners aside.
    const double edge = (1.0 - M_PI / 4.0);
    EXPECT_NEAR(tool->GetVolume(), 20.0 * 10.0 * 6.0 - edge * 2.0 * (18.0 + 8.0), 2.0);
    QorListPtrQorFace opened;
    op.GetOpenedFaces(opened);
    ASSERT_EQ(opened.Size(), 1);
  }
  {
    // A 60: the sides drafted inwards, the top smaller than the base.
    QorShmTechnoSurfacePunchOperator op(f, type, 2.0, 0.0, 5.0, 60.0, 1.0, rect, z, limits, nullptr);
    ASSERT_EQ(op.Run(), 1);
    QorBody* tool = op.GetResult();
    ASSERT_TRUE(tool);
    EXPECT_LT(tool->GetVolume(), 20.0 * 10.0 * 5.0);
    EXPECT_GT(tool->GetVolume(), 0.5 * 20.0 * 10.0 * 5.0);
  }
}

TEST_F(ShmSketchPunch, CurveStampRingAlongAClosedCurve)
{
  // A closed sketch curve gives a ring-shaped band of width W: radii 8 and 12 about a circle of radius 10.
  QorISpecObject_var round = Circle(10.0);
  QorMathDirection z(0, 0, 1);
  QorShfPunchType type = QorShfCurveStamp;
  QorShfPunchLimitsOption straight = QorShfStraightEnds;
  QorTpkJournalList j;
  QorShmTechnoSurfacePunchOperator op(f, type, 2.0, 4.0, 4.0, 90.0, 0.5, round, z, straight, &j);
  ASSERT_EQ(op.Run(), 1);
  QorBody* tool = op.GetResult();
  ASSERT_TRUE(tool);
  QorMathBox b;
  tool->GetBoundingBox(b);
  EXPECT_NEAR(b.GetDx(), 24.0, 1e-3);
  EXPECT_NEAR(b.GetLow().GetZ(), -1.0, 1e-6);
  // The ring 4 high over the sketch plus its bottom grown by t/2, less the rounded top edges.
  const double ring = M_PI * (144.0 - 64.0);
  EXPECT_NEAR(tool->GetVolume(), ring * 5.0, 0.01 * ring * 5.0);
  QorListPtrQorFace opened;
  op.GetOpenedFaces(opened);
  EXPECT_EQ(opened.Size(), 1);
}

TEST_F(ShmSketchPunch, CurveStampBandAlongAnOpenLine)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var s = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  sk->CreateLine(0, 0, 30, 0);
  sk->CloseEdition(0);
  Updated(s);
  QorMathDirection z(0, 0, 1);
  QorShfPunchType type = QorShfCurveStamp;
  struct Case {
    QorShfPunchLimitsOption limits;
    double dx;
  };
  // Straight ends keep the band's length; arc ends add half a width at each end.
  for (const Case& c : {Case{QorShfStraightEnds, 30.0}, Case{QorShfArcEnds, 36.0}}) {
    QorShfPunchLimitsOption limits = c.limits;
    QorShmTechnoSurfacePunchOperator op(f, type, 2.0, 6.0, 4.0, 90.0, 0.5, s, z, limits, nullptr);
    ASSERT_EQ(op.Run(), 1) << c.limits;
    QorBody* tool = op.GetResult();
    ASSERT_TRUE(tool);
    QorMathBox b;
    tool->GetBoundingBox(b);
    EXPECT_NEAR(b.GetDx(), c.dx, 1e-3) << c.limits;
    EXPECT_NEAR(b.GetDy(), 6.0, 1e-3) << c.limits;
    EXPECT_GT(tool->GetVolume(), 0.9 * 30.0 * 6.0 * 5.0) << c.limits;
  }
}

TEST_F(ShmSketchPunch, LouverOpenAlongAnEdgeAndRefusedWithoutOne)
{
  QorISpecObject_var rect = Updated(QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 20, 10));
  QorMathDirection z(0, 0, 1);
  QorTpkJournalList j;
  QorShmTechnoLouverPunchOperator louver(f, 2.0, 5.0, 60.0, 0.0, 0.0, rect, z, &j);
  ASSERT_EQ(louver.Run(), 1);
  EXPECT_NEAR(louver.GetRadius(), 0.01, 1e-12);
  QorBody* tool = louver.GetResult();
  ASSERT_TRUE(tool);
  // The top turned about the face on the open edge: the hood rises to H there and falls away from it.
  EXPECT_LT(tool->GetVolume(), 20.0 * 10.0 * 5.0);
  EXPECT_GT(tool->GetVolume(), 0.0);
  QorMathBox b;
  tool->GetBoundingBox(b);
  EXPECT_NEAR(b.GetHigh().GetZ(), 5.0, 1e-3);
  QorListPtrQorFace opened;
  louver.GetOpenedFaces(opened);
  EXPECT_EQ(opened.Size(), 2);

  // A circle has no edge with sharp corners: no neutral face, no louver.
  QorISpecObject_var round = Circle(5.0);
  QorShmTechnoLouverPunchOperator none(f, 2.0, 5.0, 60.0, 0.0, 0.0, round, z, nullptr);
  EXPECT_EQ(none.Run(), 0);
  EXPECT_FALSE(none.GetResult());
}

TEST_F(ShmSketchPunch, RecognisedWallOfAPadDecodedIntoReferences)
{
  // A 100 x 50 pad 2 thick: one wall whose faces become references of the pad's result.
  QorISpecObject_var s = Updated(QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 100, 50));
  QorIPrtFactory_var parts(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var pad = parts->CreatePad(s, 2, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(QorMfGetPart(static_cast<QorBaseUnknown*>(cont)));
  QorBody_var body(QorMfGetResultBody(pad));
  ASSERT_TRUE(body);
  QorShmFacesRecognizeOperator op(f, body, -1, 2.0);
  ASSERT_EQ(op.Run(), S_OK);
  QorShmRecognizedObject wall;
  ASSERT_EQ(op.nextWall(wall), S_OK);
  ASSERT_EQ(wall.getType(), 'w');
  EXPECT_EQ(wall.bRepDecodeCreate(cont, QorIMfProcReport_var(), body, pad), 0);
  const QorListValQorISpecObject_var tops = wall.getTopListSpec(), bottoms = wall.getBottomListSpec();
  ASSERT_EQ(tops.Size(), 1);
  ASSERT_EQ(bottoms.Size(), 1);
  EXPECT_TRUE(tops[1]);
  EXPECT_TRUE(bottoms[1]);
  EXPECT_TRUE(wall.getBaseFaceSpec());
  // The reference designates the top face in the pad's result.
  QorIMfRsur_var top(static_cast<QorBaseUnknown*>(tops[1]));
  ASSERT_TRUE(top);
  QorListPtr<QorCell> cells;
  ASSERT_EQ(top->GetCells(pad, cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_EQ(cells[1], wall.getTopList()[1].Ptr());

  // Rebuilt: the top face keeps the reference the pad already holds in its third attribute; the bottom
  // face gets a new one.
  QorISpecAttribute_var none(pad->AddAttribute("ShmTestNone", tk_list, tk_specobject, QorAttrNeutral), QorAdopt);
  QorISpecAttribute_var held(pad->AddAttribute("ShmTestHeld", tk_list, tk_specobject, QorAttrNeutral), QorAdopt);
  ASSERT_EQ(held->SetSpecObject(tops[1].Ptr(), 1, 0, 0), S_OK);
  EXPECT_EQ(wall.bRepDecodeModify(none, none, held, cont, QorIMfProcReport_var(), body, pad), 0);
  ASSERT_EQ(wall.getTopListSpec().Size(), 1);
  EXPECT_EQ(wall.getTopListSpec()[1].Ptr(), tops[1].Ptr());
  ASSERT_EQ(wall.getBottomListSpec().Size(), 1);
  EXPECT_NE(wall.getBottomListSpec()[1].Ptr(), bottoms[1].Ptr());
}
