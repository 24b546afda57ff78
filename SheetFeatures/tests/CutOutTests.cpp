// Cut-outs and their patterns in a sheet-metal part: the factory's cut-out through the sheet, part design's
// build with its failures passed on, the profile that misses the part, the patterns' item dispatch.
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIPunch.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfSolid.h"
#include "QorIShmFeature.h"
#include "QorIShmFeatureView.h"
#include "QorIShmManageView.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIShmUpdateError.h"
#include "QorShmMapTools.h"

#include "Kernbase/QorCrc32.h"
#include "Kernbase/QorPathElement.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorPrtTestSketches.h"
#include "QorTestSupport.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class ShfCutOutTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    MakeShePart();
    body = QorISpecObject_var(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
    geometry = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));
  }
  // A new part whose first wall is a plate 100 x 50 (a case of a table starts afresh).
  QorISpecObject_var FreshPlateWall()
  {
    ShfCutOutTest::TearDown();
    ShfCutOutTest::SetUp();
    QorISpecObject_var wall;
    if (factory->CreateWall(part, Sketch(0, 0, 100, 50, 0), wall, 0) != 1) ADD_FAILURE() << "no plate wall";
    return wall;
  }
  // A wall 100 x 60 and a cut-out 10 x 10 at 10,10 on it, on a new part for each case of a table after the first.
  QorISpecObject_var WallAndCutOut(bool& ioFirst)
  {
    if (!ioFirst) {
      ShfCutOutTest::TearDown();
      ShfCutOutTest::SetUp();
    }
    ioFirst = false;
    QorISpecObject_var wall;
    if (factory->CreateWall(part, Sketch(0, 0, 100, 60, 0), wall, 0) != 1) ADD_FAILURE() << "no wall";
    return CutOut(Sketch(10, 10, 10, 10, 0));
  }
  // A w x h rectangle at (x0, y0) on the plane z, inserted.
  QorISpecObject_var Sketch(double x0, double y0, double w, double h, double z)
  {
    QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, y0, w, h, z);
    QorISketch_var(static_cast<QorBaseUnknown*>(s))->CloseEdition(0);
    Insert(s);
    return s;
  }
  // A circle of radius r about (x, y) on the plane z = 0, inserted.
  QorISpecObject_var Circle(double x, double y, double r)
  {
    QorISpecObject_var circle = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                    ->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), QorISpecObject_var());
    QorISketch_var edit(static_cast<QorBaseUnknown*>(circle));
    edit->OpenEdition();
    edit->CreateCircle(x, y, r);
    edit->CloseEdition(0);
    Insert(circle);
    return circle;
  }
  static void Insert(const QorISpecObject_var& iFeature)
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(iFeature))->Insert(QorISpecObject_var()), S_OK);
  }
  // A part-design plate of 100 x 50 x 2: no sheet-metal support precedes what follows it.
  void Plate()
  {
    QorISpecObject_var pad =
        QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(Sketch(0, 0, 100, 50, 0), 2, 0);
    Insert(pad);
  }
  QorISpecObject_var CutOut(const QorISpecObject_var& iProfile)
  {
    QorISpecObject_var pocket;
    EXPECT_EQ(factory->CreatePocket(part, iProfile, pocket, 0), 1);
    return pocket;
  }
  // The diagnostic of the update error the part's update raises, "" when it succeeds.
  std::string Update()
  {
    try {
      QorMfUpdatePart(part);
    } catch (QorMfErrUpdate* error) {
      std::string text = error->GetDiagnostic().ToUtf8();
      error->Flush();
      return text.empty() ? "update error" : text;
    } catch (QorError* error) {
      error->Flush();
      return "error";
    }
    return "";
  }
  double Volume(const QorISpecObject_var& iFeature)
  {
    QorBody* result = QorMfGetResultBody(iFeature);
    return result ? result->GetVolume() : -1.0;
  }
  double BodyVolume() { return Volume(body); }
  // The body the feature holds in the view's output, -1 when it holds none.
  double ViewVolume(const QorISpecObject_var& iFeature, QorShmViewKind iView)
  {
    QorISpecObject_var out;
    QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iFeature))->GetExistingResultOUT(iView, out);
    return out ? Volume(out) : -1.0;
  }
  // The factory's rectangular pattern of the item (2 x 1, step 20), or its circular pattern made four
  // instances a quarter turn apart about the vertical axis through (50, 25).
  QorISpecObject_var Pattern(const QorISpecObject_var& iItem, bool iCircular)
  {
    QorISpecObject_var pattern;
    if (!iCircular) {
      EXPECT_EQ(factory->CreateRectangularPattern(part, iItem, pattern), 1);
      return pattern;
    }
    EXPECT_EQ(factory->CreateCircularPattern(part, iItem, pattern), 1);
    QorIPrtFactory_var prt(static_cast<QorBaseUnknown*>(cont));
    QorMfAttr(pattern, "Direction")->SetSpecObject(prt->CreateAxis(QorMathPoint(50, 25, 0), QorMathVector(0, 0, 1)), 0, 0, 0);
    QorMfAttr(pattern, "AngularNumber")->SetInteger(4, 0);
    QorMfAttr(pattern, "CompleteCrown")->SetInteger(1, 0);
    return pattern;
  }
  // The part's sheet thickness parameter, and the thickness set through it as code sets it.
  QorISpecObject_var ThicknessParm()
  {
    QorISpecObject_var parameters = QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->GetSheetMetalParametersFeature();
    QorISpecObject_var parm;
    QorISheetMetalParameters_var(static_cast<QorBaseUnknown*>(parameters))->GetThicknessParm(parm);
    return parm;
  }
  void SetThickness(double iThickness)
  {
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(ThicknessParm()))->SetStoredValue(iThickness);
  }
  static int InError(const QorISpecObject_var& iFeature)
  {
    return QorIShmUpdateError_var(static_cast<QorBaseUnknown*>(iFeature))->HasUpdateError();
  }

  QorISpecObject_var body;
  QorGeoFactory* geometry = nullptr;
};

TEST_F(ShfCutOutTest, FactoryMakesAThroughCutOutInTheViewShown)
{
  QorISpecObject_var sketch = Sketch(10, 10, 10, 10, 0);
  const int members = MemberCount();
  QorISpecObject_var pocket = CutOut(sketch);
  ASSERT_TRUE(pocket);
  EXPECT_EQ(pocket->GetType().ToUtf8(), "ShePocket");
  EXPECT_GT(MemberCount(), members);
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(pocket));
  ASSERT_TRUE(prism);
  EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), 2.0);
  EXPECT_DOUBLE_EQ(prism->GetSecondLimitLength(), 0.0);
  EXPECT_TRUE(prism->GetSketch() == sketch);
  EXPECT_TRUE(prism->GetDirectionAxis());
  QorIShmMember_var member(static_cast<QorBaseUnknown*>(pocket));
  ASSERT_TRUE(member);
  EXPECT_EQ(member->GetDefinitionView(), 0);

  // Made while the part shows its flat pattern, the cut-out belongs to that view.
  QorIShmManageView_var view(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(view && view->SwapView());
  QorISpecObject_var flat = CutOut(Sketch(30, 10, 10, 10, 0));
  ASSERT_TRUE(flat);
  EXPECT_EQ(QorIShmMember_var(static_cast<QorBaseUnknown*>(flat))->GetDefinitionView(), 1);
}

TEST_F(ShfCutOutTest, FactoryNeedsTheSheetMetalParameters)
{
  ShfPartTest::TearDown();
  ShfPartTest::SetUp();
  QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 10, 10, 0);
  const int members = MemberCount();
  QorISpecObject_var pocket;
  EXPECT_NE(RaisedKey([&] { factory->CreatePocket(part, sketch, pocket, 0); }), "");
  EXPECT_FALSE(pocket);
  EXPECT_EQ(MemberCount(), members);
}

// Without a wall, bend or other support before it, the cut-out is part design's pocket alone: its other
// views are not touched. The profile may lie on either face of the sheet.
TEST_F(ShfCutOutTest, WithoutSupportOnlyPartDesignsResultChanges)
{
  Plate();
  ASSERT_EQ(Update(), "");
  ASSERT_NEAR(BodyVolume(), 10000, 1e-6);
  QorISpecObject_var below = CutOut(Sketch(10, 10, 10, 10, 0));
  QorISpecObject_var above = CutOut(Sketch(40, 10, 10, 10, 2));
  ASSERT_EQ(Update(), "");
  EXPECT_NEAR(Volume(below), 9800, 1e-6);
  EXPECT_NEAR(BodyVolume(), 9600, 1e-6);
  for (const QorISpecObject_var& pocket : {below, above}) {
    EXPECT_EQ(InError(pocket), 0);
    for (QorShmViewKind v : {1, 2, 3}) EXPECT_EQ(ViewVolume(pocket, v), -1.0) << "view " << v;
  }
}

// A profile that misses the sheet would leave it uncut: an update error on the cut-out, the part keeps its
// last good result and no body of the failed run stays in the geometry.
TEST_F(ShfCutOutTest, ProfileOffThePartIsAnUpdateError)
{
  Plate();
  QorISpecObject_var sketch = Sketch(10, 10, 10, 10, 0);
  QorISpecObject_var pocket = CutOut(sketch);
  ASSERT_EQ(Update(), "");
  ASSERT_NEAR(BodyVolume(), 9800, 1e-6);
  const int bodies = geometry->GetNumberOfBodies();

  struct Case {
    const char* name;
    QorMathPoint origin;
  } cases[] = {{"beside the plate", QorMathPoint(500, 0, 0)}, {"above the plate", QorMathPoint(0, 0, 30)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorISketch_var(static_cast<QorBaseUnknown*>(sketch))
        ->SetAbsoluteAxis(c.origin, QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
    EXPECT_EQ(Update(), "Build of Cut Out : The profile does not cut the part.");
    EXPECT_EQ(InError(pocket), 1);
    EXPECT_NEAR(BodyVolume(), 9800, 1e-6);
    EXPECT_EQ(geometry->GetNumberOfBodies(), bodies);
  }
  // Back on the plate, the cut-out builds again and its error is gone.
  QorISketch_var(static_cast<QorBaseUnknown*>(sketch))
      ->SetAbsoluteAxis(QorMathPoint(20, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(InError(pocket), 0);
  EXPECT_NEAR(BodyVolume(), 9800, 1e-6);
}

// A failure of the cut-out's or a pattern's part-design build is its update error, not a success.
TEST_F(ShfCutOutTest, PartDesignFailureIsPassedOn)
{
  QorISpecObject_var pocket = CutOut(Sketch(10, 10, 10, 10, 0));
  EXPECT_EQ(Update(), "Build of Cut Out : There is no material to cut.");
  EXPECT_EQ(InError(pocket), 1);

  ShfCutOutTest::TearDown();
  ShfCutOutTest::SetUp();
  Plate();
  pocket = CutOut(Sketch(10, 10, 10, 10, 0));
  QorISpecObject_var pattern = Pattern(pocket, false);
  QorMfAttr(pattern, "Nb1")->SetInteger(QorPrtMaxPatternInstances + 1, 0);
  EXPECT_NE(Update().find("more than " + std::to_string(QorPrtMaxPatternInstances) + " instances"), std::string::npos);
  EXPECT_EQ(InError(pattern), 1);
  EXPECT_NEAR(BodyVolume(), 9800, 1e-6);
}

// Patterns of a cut-out near the plate's edge: every instance sits where the grid puts it, counted from
// the item's own position (an instance shifted off the grid would fall off the plate and cut nothing).
TEST_F(ShfCutOutTest, PatternsOfACutOutRemoveEachInstance)
{
  struct Case {
    const char* name;
    bool circular;
    double volume;
  } cases[] = {{"rectangular 2 x 1, step 20", false, 10000 - 2 * 200},
               {"circular, four a quarter turn apart", true, 10000 - 4 * 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShfCutOutTest::TearDown();
    ShfCutOutTest::SetUp();
    Plate();
    QorISpecObject_var pocket = CutOut(Sketch(60, 5, 10, 10, 0));
    ASSERT_EQ(Update(), "");
    QorISpecObject_var pattern = Pattern(pocket, c.circular);
    ASSERT_TRUE(pattern);
    ASSERT_EQ(Update(), "");
    EXPECT_NEAR(BodyVolume(), c.volume, 1e-6);
    EXPECT_EQ(InError(pattern), 0);
  }
}

// A stamp item goes to the stamp patterning: the default 2 x 1 grid stamps one more instance, 20 away,
// which changes the solid as much as the stamp itself did.
TEST_F(ShfCutOutTest, PatternOfAStampStampsTheOtherInstance)
{
  Plate();
  ASSERT_EQ(Update(), "");
  const double plate = BodyVolume();
  QorISpecObject_var punch, stamp, pattern;
  factory->CreatePunch(part, punch);
  // A point stamp's punch positioned on the plate's top.
  QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                                  ->CreateSketch(QorMathPoint(0, 0, 2), QorMathDirection(1, 0, 0),
                                                 QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  edit->CreatePoint(30, 20);
  edit->CloseEdition(0);
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetType(1);
  QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->AttachSketch(sketch);
  factory->CreateStamp(part, punch, stamp);
  ASSERT_EQ(Update(), "");
  const double once = BodyVolume();
  EXPECT_GT(std::abs(once - plate), 1.0);
  ASSERT_EQ(factory->CreateRectangularPattern(part, stamp, pattern), 1);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(InError(pattern), 0);
  EXPECT_NEAR(BodyVolume() - once, once - plate, 1e-3 * std::abs(once - plate));
}

// Copy/paste of a cut-out and its patterns: the sheet-metal paste context is asked before part design's
// rule (outside its definition view a cut-out goes onto a body only), and the destination is the nearest
// sheet-metal member of the path rather than its leaf.
TEST_F(ShfCutOutTest, PasteFollowsTheSheetMetalRulesFirst)
{
  Plate();
  QorISpecObject_var pad = QorIMechanicalTool_var(static_cast<QorBaseUnknown*>(body))->GetLastFeature();
  QorISpecObject_var pocket = CutOut(Sketch(10, 10, 10, 10, 0));
  QorISpecObject_var rect, circ;
  ASSERT_EQ(factory->CreateRectangularPattern(part, pocket, rect), 1);
  ASSERT_EQ(factory->CreateCircularPattern(part, pocket, circ), 1);
  QorPathElement onPart(static_cast<QorBaseUnknown*>(part)), onBody(static_cast<QorBaseUnknown*>(part));
  onBody.AddChildElement(body);
  onBody.AddChildElement(pocket);
  onBody.AddChildElement(pad);
  QorIShmManageView_var view(static_cast<QorBaseUnknown*>(part));
  for (const QorISpecObject_var& feature : {pocket, rect, circ}) {
    SCOPED_TRACE(feature->GetType().ToUtf8());
    QorIMechanicalCCP_var ccp(static_cast<QorBaseUnknown*>(feature));
    ASSERT_TRUE(ccp);
    EXPECT_EQ(ccp->IsElementValidForPaste(&onPart), 1);
    QorBaseUnknown_var destination;
    EXPECT_EQ(QorIMfShapeCCP_var(static_cast<QorBaseUnknown*>(feature))->SearchShapeFeatureDestination(&onBody, destination),
              S_OK);
    EXPECT_TRUE(QorISpecObject_var(destination.Ptr()) == pocket);
    ASSERT_TRUE(view->SwapView());
    EXPECT_EQ(ccp->IsElementValidForPaste(&onPart), 0);
    EXPECT_EQ(ccp->IsElementValidForPaste(&onBody), 1);
    ASSERT_TRUE(view->SwapView());
  }
}

// The part's features up to one of them, by late type or all.
TEST_F(ShfCutOutTest, FeaturesOfTheMainBodyUpToAFeature)
{
  Plate();
  QorISpecObject_var first = CutOut(Sketch(10, 10, 10, 10, 0));
  QorISpecObject_var second = CutOut(Sketch(40, 10, 10, 10, 0));
  auto types = [](const QorListValQorISpecObject_var& iList) {
    std::string s;
    for (int i = 1; i <= iList.Size(); ++i) s += (i > 1 ? " " : "") + iList[i]->GetType().ToUtf8();
    return s;
  };
  EXPECT_EQ(types(QorShfTools::GetFeaturesService("ShePocket", second)), "ShePocket ShePocket");
  EXPECT_EQ(types(QorShfTools::GetFeaturesService("ShePocket", first)), "ShePocket");
  const QorListValQorISpecObject_var all = QorShfTools::GetFeaturesService(QorUnicodeString(), second);
  ASSERT_GE(all.Size(), 3);
  EXPECT_TRUE(all[all.Size()] == second);
  EXPECT_EQ(types(QorShfTools::GetFeaturesService("Pad", second)), "Pad");
}

// A 10 x 10 cut-out through a 100 x 50 x 2 reference wall: the sheet-metal views of the cut-out all lose
// the hole; made in the folded view, views 2, 3 and 1 are derived, made flattened, views 3, 2 and 0. The cut-out
// cuts the pieces: both merged views are its pieces put together when read, which changes nothing of the part.
TEST_F(ShfCutOutTest, CutOutThroughTheReferenceWallInEveryView)
{
  struct Case {
    const char* name;
    bool flattened;
  } cases[] = {{"made folded", false}, {"made flattened", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorISpecObject_var wall = FreshPlateWall();
    ASSERT_TRUE(wall);
    ASSERT_EQ(Update(), "");
    if (c.flattened) {
      ASSERT_TRUE(QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->SwapView());
      ASSERT_EQ(Update(), "");
    }
    QorISpecObject_var pocket = CutOut(Sketch(20, 20, 10, 10, c.flattened ? 0 : 2));
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(QorIShmMember_var(static_cast<QorBaseUnknown*>(pocket))->GetDefinitionView(), c.flattened ? 1 : 0);
    QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(pocket));
    for (QorShmViewKind v : {0, 1}) EXPECT_TRUE(QorMfIsMadeWhenRead(results->GetResultOUT(v))) << "view " << v;
    const unsigned long long changes = doc->GetChangeCount();
    for (QorShmViewKind v : {0, 2, 3, 1}) EXPECT_NEAR(ViewVolume(pocket, v), 9800, 1e-6) << "view " << v;
    EXPECT_EQ(doc->GetChangeCount(), changes);
    EXPECT_EQ(InError(pocket), 0);
    // Deactivated, the cut-out removes nothing: no view keeps the hole of its last build.
    if (c.flattened) continue;
    QorIMechanicalProperties_var(static_cast<QorBaseUnknown*>(pocket))->InActivate();
    ASSERT_EQ(Update(), "");
    for (QorShmViewKind v : {0, 2, 3, 1}) EXPECT_NEAR(ViewVolume(pocket, v), 10000, 1e-6) << "inactive, view " << v;
  }
}

// Patterns of a cut-out through the reference wall: every instance removes 200 in each view, the copies of the
// cut-out's prism cutting the pieces, both merged views put together when read.
TEST_F(ShfCutOutTest, PatternsOfACutOutThroughTheReferenceWallInEveryView)
{
  struct Case {
    const char* name;
    bool circular;
    int instances;
    bool flattened;
  } cases[] = {{"rectangular 2 x 1, step 20", false, 2, false},
               {"circular, four a quarter turn apart", true, 4, false},
               {"circular, made flattened", true, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorISpecObject_var wall = FreshPlateWall(), pattern;
    ASSERT_TRUE(wall);
    ASSERT_EQ(Update(), "");
    if (c.flattened) {
      ASSERT_TRUE(QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->SwapView());
    }
    QorISpecObject_var pocket = CutOut(Sketch(60, 5, 10, 10, 0));
    ASSERT_EQ(Update(), "");
    pattern = Pattern(pocket, c.circular);
    ASSERT_TRUE(pattern);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(InError(pattern), 0);
    QorIShmShapeFeatureBody_var results(static_cast<QorBaseUnknown*>(pattern));
    for (QorShmViewKind v : {0, 1}) EXPECT_TRUE(QorMfIsMadeWhenRead(results->GetResultOUT(v))) << "view " << v;
    for (QorShmViewKind v : {0, 2, 3, 1})
      EXPECT_NEAR(ViewVolume(pattern, v), 10000 - 200 * c.instances, 1e-6) << "view " << v;
  }
}

// A round cut-out on a 500 x 500 wall patterned into 40 x 25 holes: the folded result and the flat pattern
// each carry every hole, a circle on both faces of the sheet about each of the 1,000 centres.
TEST_F(ShfCutOutTest, AThousandHolePatternCarriesEveryHoleIntoTheFlatPattern)
{
  QorISpecObject_var wall, pattern;
  ASSERT_EQ(factory->CreateWall(part, Sketch(0, 0, 500, 500, 0), wall, 0), 1);
  QorISpecObject_var pocket = CutOut(Circle(6.25, 10, 3));
  ASSERT_EQ(factory->CreateRectangularPattern(part, pocket, pattern), 1);
  QorMfAttr(pattern, "Nb1")->SetInteger(40, 0);
  QorMfAttr(pattern, "Nb2")->SetInteger(25, 0);
  QorMfAttr(pattern, "Step1")->SetDouble(12.5, 0);
  QorMfAttr(pattern, "Step2")->SetDouble(20, 0);
  ASSERT_EQ(Update(), "");
  const double volume = 500 * 500 * 2 - 1000 * M_PI * 9 * 2;
  for (QorShmViewKind v : {0, 1}) {
    SCOPED_TRACE(v);
    QorISpecObject_var out;
    QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pattern))->GetExistingResultOUT(v, out);
    QorBody* result = out ? QorMfGetResultBody(out) : nullptr;
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->GetVolume(), volume, 1e-3 * volume);
    // Circles of radius 3 by centre and face of the sheet.
    std::set<std::tuple<long, long, long>> circles;
    QorListPtrQorCell edges;
    result->GetAllCells(edges, 1);
    for (QorCell* cell : edges) {
      QorEdgeCurve* curve = static_cast<QorEdge*>(cell)->GetCurve();
      auto* c = curve ? dynamic_cast<QorCircle*>(curve->GetCurve3D()) : nullptr;
      if (!c || std::fabs(c->GetRadius() - 3) > 1e-6) continue;
      const QorMathPoint centre = c->GetCenter();
      circles.insert({std::lround(centre.GetX() * 100), std::lround(centre.GetY() * 100), std::lround(centre.GetZ())});
    }
    EXPECT_EQ(circles.size(), 2000u);
    std::set<std::pair<long, long>> centres;
    for (const auto& c : circles) centres.insert({std::get<0>(c), std::get<1>(c)});
    EXPECT_EQ(centres.size(), 1000u);
  }
}

// A cut-out patterned on a plate and on the base of a bent part: every view of the pattern and of its item
// holds the same faces and edges, by position and with the same identities, build after build (digests of the
// names: the item's merged views its pieces put together, named from them; on the bent part, the flattened
// views derive from the last bend's flattened result, its pieces put together; the identities carry the
// features' tags, which count the objects tagged before, builds' transient ones included).
TEST_F(ShfCutOutTest, PatternViewsNameTheirCellsTheSameBuildAfterBuild)
{
  struct Case {
    const char* name;
    bool bent, circular, flattened;
    unsigned long long names;
  } cases[] = {{"plate, rectangular 4 x 3 of round holes", false, false, false, 0x7c7e90a4cd182991ull},
               {"plate, circular, made flattened", false, true, true, 0xd9094d0b845074b5ull},
               {"base of a part with two flaps bent up, rectangular 4 x 3", true, false, false, 0xffbb328bb6ab6077ull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorISpecObject_var wall = FreshPlateWall();
    ASSERT_TRUE(wall);
    for (int flap = 0; c.bent && flap < 2; ++flap) {
      // Flaps 30 high along the front and back edges, their thickness inwards, each bent to the base.
      QorISpecObject_var sketch =
          flap == 0 ? ShfTray::Rectangle(cont, QorMathPoint(20, 0, 0), QorMathK, QorMathI, 30, 40)
                    : ShfTray::Rectangle(cont, QorMathPoint(20, 50, 0), QorMathI, QorMathK, 40, 30);
      QorISpecObject_var flapWall, bend;
      ASSERT_EQ(factory->CreateWall(part, sketch, flapWall, 0), 1);
      factory->CreateBend(part, bend, 0);
      QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
      data->SetWall1(wall);
      data->SetWall2(flapWall);
      data->ComputeOrientations();
    }
    ASSERT_EQ(Update(), "");
    if (c.flattened) {
      ASSERT_TRUE(QorIShmManageView_var(static_cast<QorBaseUnknown*>(part))->SwapView());
    }
    QorISpecObject_var pocket = CutOut(Circle(c.circular ? 70 : 15, c.circular ? 25 : 12, 3));
    ASSERT_EQ(Update(), "");
    QorISpecObject_var pattern = Pattern(pocket, c.circular);
    ASSERT_TRUE(pattern);
    if (!c.circular) {
      QorMfAttr(pattern, "Nb1")->SetInteger(4, 0);
      QorMfAttr(pattern, "Nb2")->SetInteger(3, 0);
      QorMfAttr(pattern, "Step1")->SetDouble(20, 0);
      QorMfAttr(pattern, "Step2")->SetDouble(12, 0);
    }
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(InError(pattern), 0);
    const int holes = c.circular ? 4 : 12;
    ShfTray::Names all;
    for (const QorISpecObject_var& feature : {pocket, pattern})
      for (QorShmViewKind v : {0, 1, 2, 3}) {
        QorISpecObject_var out;
        QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(feature))->GetExistingResultOUT(v, out);
        ASSERT_TRUE(out) << "view " << v;
        if (feature == pattern && !c.bent) {
          EXPECT_NEAR(Volume(out), 10000 - holes * M_PI * 9 * 2, 1e-3) << "view " << v;
        }
        const ShfTray::Names n = ShfTray::NamesOf(out);
        all.Add(std::to_string(n.faces) + "/" + std::to_string(n.edges) + "/" + std::to_string(n.digest));
      }
    EXPECT_EQ(all.digest, c.names)
        << std::hex << all.digest;
  }
}

// A 4 x 3 pattern of round cut-outs on a plate edited to 5 x 3, the edit undone and redone: every view of
// the pattern comes back with the volume and the names it had (its flat views share the cut's cells).
TEST_F(ShfCutOutTest, UndoAndRedoOfAPatternEditGiveBackEveryViewAndItsNames)
{
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateWall(part, Sketch(0, 0, 100, 50, 0), wall, 0), 1);
  QorISpecObject_var pocket = CutOut(Circle(10, 12, 3));
  QorISpecObject_var pattern = Pattern(pocket, false);
  ASSERT_TRUE(pattern);
  QorMfAttr(pattern, "Nb1")->SetInteger(4, 0);
  QorMfAttr(pattern, "Nb2")->SetInteger(3, 0);
  QorMfAttr(pattern, "Step1")->SetDouble(20, 0);
  QorMfAttr(pattern, "Step2")->SetDouble(12, 0);
  ASSERT_EQ(Update(), "");
  // Volumes and names of the four views.
  struct Views {
    double volume[4];
    std::uint64_t names[4];
  };
  auto measure = [&] {
    Views m{};
    for (QorShmViewKind v : {0, 1, 2, 3}) {
      QorISpecObject_var out;
      QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pattern))->GetExistingResultOUT(v, out);
      m.volume[v] = out ? Volume(out) : -1;
      m.names[v] = ShfTray::NamesOf(out).digest;
    }
    return m;
  };
  auto expectSame = [](const Views& a, const Views& b, double iVolume) {
    for (int v = 0; v < 4; ++v) {
      EXPECT_NEAR(a.volume[v], iVolume, 1e-3) << "view " << v;
      EXPECT_NEAR(b.volume[v], iVolume, 1e-3) << "view " << v;
      EXPECT_EQ(a.names[v], b.names[v]) << "view " << v;
    }
  };
  const Views before = measure();
  QorUndoLog::Commit();
  QorUndoLog::Begin();
  QorMfAttr(pattern, "Nb1")->SetInteger(5, 0);
  ASSERT_EQ(Update(), "");
  QorUndoLog::End();
  const Views edited = measure();
  const double hole = M_PI * 9 * 2;
  EXPECT_NEAR(edited.volume[1], 10000 - 15 * hole, 1e-3);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  expectSame(measure(), before, 10000 - 12 * hole);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  expectSame(measure(), edited, 10000 - 15 * hole);
}

// The top and bottom faces a wall's folded build named in its result, asked of the build; a wall not yet
// built has none.
TEST_F(ShfCutOutTest, TopAndBottomFacesOfAWallsResult)
{
  QorISpecObject_var wall, unbuilt;
  ASSERT_EQ(factory->CreateWall(part, Sketch(0, 0, 100, 50, 0), wall, 0), 1);
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(factory->CreateWall(part, QorISpecObject_var(), unbuilt, 1), 1);
  QorISpecObject_var folded;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(wall))->GetComponent(0, folded);
  QorIShfSolid_var solid(static_cast<QorBaseUnknown*>(folded));
  ASSERT_TRUE(solid);
  int view = 0;
  QorListPtrQorFace faces;
  auto area = [&] {
    double a = 0;
    for (QorFace* f : faces) a += f->GetArea();
    return a;
  };
  EXPECT_EQ(solid->GetTopFaces(wall, view, faces), 1);
  EXPECT_EQ(faces.Size(), 1);
  EXPECT_NEAR(area(), 5000, 1e-6);
  EXPECT_EQ(solid->GetBottomFaces(wall, view, faces), 1);
  EXPECT_EQ(faces.Size(), 1);
  EXPECT_NEAR(area(), 5000, 1e-6);
  EXPECT_EQ(solid->GetBottomFacesOfFeatures(wall, view, faces), 1);
  EXPECT_EQ(faces.Size(), 2);
  EXPECT_EQ(solid->GetTopFaces(unbuilt, view, faces), 1);
  EXPECT_EQ(faces.Size(), 0);
}

// Saved and loaded again, a part with a cut-out and its circular pattern updates to the same results in
// every view, and a move of the cut-out's profile still reaches every view of the pattern.
TEST_F(ShfCutOutTest, SavedCutOutAndPatternLoadAndUpdateToTheSameResults)
{
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateWall(part, Sketch(0, 0, 100, 50, 0), wall, 0), 1);
  QorISpecObject_var pocket = CutOut(Sketch(60, 5, 10, 10, 0));
  QorISpecObject_var pattern = Pattern(pocket, true);
  ASSERT_EQ(Update(), "");
  TempDir dir;
  const QorISpecObject_var loaded = SaveAndReopen(dir.File("CutOut.QorPart"), "SheCircPatt");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(Update(), "");
  for (QorShmViewKind v : {0, 2, 3, 1}) EXPECT_NEAR(ViewVolume(loaded, v), 10000 - 4 * 200, 1e-6) << "view " << v;
  // The cut-out moved 30 along x: two of the four instances now fall off the wall, in every view.
  QorISpecObject_var item = QorIPrtPattern_var(static_cast<QorBaseUnknown*>(loaded))->GetItem();
  QorISpecObject_var sketch = QorIPrism_var(static_cast<QorBaseUnknown*>(item))->GetSketch();
  ASSERT_TRUE(sketch);
  QorISketch_var(static_cast<QorBaseUnknown*>(sketch))
      ->SetAbsoluteAxis(QorMathPoint(30, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  ASSERT_EQ(Update(), "");
  for (QorShmViewKind v : {0, 2, 3, 1}) EXPECT_NEAR(ViewVolume(loaded, v), 10000 - 2 * 200, 1e-6) << "moved, view " << v;
}


// A cut-out made through the sheet goes through it whatever sets the thickness: the thickness parameter set
// from code, or a formula from another parameter; a thicker sheet has no skin under the hole, and every view
// of the part, volumes and names, is the one made at the new thickness. Undone, the depth and the part come
// back. A depth the user gave another value stays.
TEST_F(ShfCutOutTest, ACutOutThroughTheSheetFollowsTheThicknessWhateverSetsIt)
{
  struct Views {
    double volume[4];
    std::uint64_t names[4];
  };
  auto measure = [&](const QorISpecObject_var& iPocket) {
    Views m{};
    for (QorShmViewKind v : {0, 1, 2, 3}) {
      QorISpecObject_var out;
      QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iPocket))->GetExistingResultOUT(v, out);
      m.volume[v] = out ? Volume(out) : -1;
      m.names[v] = ShfTray::NamesOf(out).digest;
    }
    return m;
  };
  // A new part: a 100 x 60 wall of the thickness, a 10 x 10 cut-out through it made at that thickness, then
  // its depth set to iDepth when given.
  auto wallWithCutOut = [&](double iThickness, double iDepth) {
    ShfCutOutTest::TearDown();
    ShfCutOutTest::SetUp();
    SetThickness(iThickness);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, Sketch(0, 0, 100, 60, 0), wall, 0), 1);
    QorISpecObject_var pocket = CutOut(Sketch(10, 10, 10, 10, 0));
    if (iDepth > 0) QorIPrism_var(static_cast<QorBaseUnknown*>(pocket))->SetFirstLimitLength(iDepth);
    EXPECT_EQ(Update(), "");
    return pocket;
  };
  // The thickness set from code, or through a formula of another parameter (the gauge, half the thickness).
  enum How { kParameter, kFormula };
  struct Case {
    How how;
    double thickness;
    double depth;  // the user's depth, 0: made through the sheet
  } cases[] = {{kParameter, 3, 0}, {kParameter, 1.5, 0}, {kFormula, 3, 0}, {kFormula, 1.5, 0},
               {kParameter, 3, 1}, {kFormula, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.how) + " " + std::to_string(c.thickness) + " " + std::to_string(c.depth));
    QorISpecObject_var pocket = wallWithCutOut(2, c.depth);
    QorIPrism_var prism(static_cast<QorBaseUnknown*>(pocket));
    QorIRweParm_var gauge;
    if (c.how == kFormula) {
      gauge = QorIRweParmFactory_var(static_cast<QorBaseUnknown*>(cont))->CreateLength("Gauge", 0.001);
      QorListValQorBaseUnknown_var inputs;
      inputs.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(gauge)));
      QorIRweRelationExp_var formula = QorIRweParmFactory_var(static_cast<QorBaseUnknown*>(cont))
                                           ->CreateFormula("SheetGauge", "", "", ThicknessParm(), inputs, "2*a1",
                                                           nullptr, QorRwe::False);
      ASSERT_TRUE(formula);
      formula->Activate();
      ASSERT_EQ(Update(), "");
    }
    const double made = c.depth > 0 ? c.depth : 2;
    const double skin = c.depth > 0 && c.depth < 2 ? 100 * (2 - c.depth) : 0;
    ASSERT_NEAR(BodyVolume(), 12000 - 200 + skin, 1e-6);
    const Views before = measure(pocket);

    QorUndoLog::Commit();
    QorUndoLog::Begin();
    if (c.how == kParameter) SetThickness(c.thickness);
    else gauge->Valuate(c.thickness / 2000);
    ASSERT_EQ(Update(), "");
    // The depth the build changed asks for no other build.
    const unsigned long long built = QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(pocket));
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(pocket)), built);
    QorUndoLog::End();
    const double t = c.thickness;
    ASSERT_DOUBLE_EQ(Stored(QorIShmPart_var(static_cast<QorBaseUnknown*>(part))->GetSheetMetalParametersFeature(),
                            "Thickness"),
                     t);
    const double depth = c.depth > 0 ? c.depth : t;
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), depth);
    const double hole = 100 * std::min(depth, t);
    EXPECT_NEAR(BodyVolume(), 6000 * t - hole, 1e-6);
    const Views edited = measure(pocket);
    for (int v = 0; v < 4; ++v) EXPECT_NEAR(edited.volume[v], 6000 * t - hole, 1e-6) << "view " << v;

    ASSERT_EQ(QorUndoLog::Undo(), 1);
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), made);
    EXPECT_NEAR(BodyVolume(), 12000 - 200 + skin, 1e-6);
    const Views undone = measure(pocket);
    for (int v = 0; v < 4; ++v) {
      EXPECT_NEAR(undone.volume[v], before.volume[v], 1e-6) << "view " << v;
      EXPECT_EQ(undone.names[v], before.names[v]) << "view " << v;
    }
    if (c.depth > 0) continue;
    // The same part made at the new thickness: every view named alike.
    prism = QorIPrism_var();
    pocket = QorISpecObject_var();
    gauge = QorIRweParm_var();
    const Views fresh = measure(wallWithCutOut(t, 0));
    for (int v = 0; v < 4; ++v) {
      EXPECT_NEAR(fresh.volume[v], edited.volume[v], 1e-6) << "view " << v;
      EXPECT_EQ(fresh.names[v], edited.names[v]) << "view " << v;
    }
  }
}

namespace {
// The document file's header said to be of format 2.0 (the format of the versions before cut-outs kept the record of
// the thickness they go through), its checksum made right.
void WrittenAsFormat20(const std::string& iPath)
{
  std::string bytes;
  {
    std::ifstream in(iPath, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GE(bytes.size(), 40u);
  bytes[10] = 0, bytes[11] = 0;
  const uint32_t crc = QorCrc32(bytes.data(), 36);
  for (int i = 0; i < 4; ++i) bytes[size_t(36 + i)] = char(uint8_t(crc >> (8 * i)));
  std::ofstream(iPath, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

// The thickness a cut-out goes through is saved with the part: opened again, the cut-out goes through a thicker
// sheet set from code. A through cut-out saved and reopened, then the sheet made thicker from code: it goes through
// the new thickness, saved with its record or by a version before cut-outs kept one (a file of format 2.0, the
// record dropped before saving). A depth other than the thickness, saved by such a version (deeper or shallower
// than the sheet), was typed: it is read as saved and stays, also when the thickness comes to it on the way; both
// the same in the file the part is saved to at once. A cut-out saved by this version deeper than the sheet, without
// the record, keeps the depth typed.
TEST_F(ShfCutOutTest, TheThicknessACutOutGoesThroughIsSavedWithIt)
{
  const struct {
    const char* saved;
    bool record;
    double depth;        // the depth saved; 0: the thickness
    bool former;         // written as format 2.0
    double met;          // a thickness set before 3 (0: none)
    double reopened;     // the depth once the sheet is 3 thick
    bool atOnce = false; // opened, saved at once and opened again before
  } cases[] = {{"with the record", true, 0, false, 0, 3},
               {"without the record, by a former version", false, 0, true, 0, 3},
               {"without the record, by a former version, saved at once", false, 0, true, 0, 3, true},
               {"without the record, deeper than the sheet, by a former version", false, 2.5, true, 0, 2.5},
               {"without the record, shallower than the sheet, by a former version", false, 1.5, true, 0, 1.5},
               {"deeper than the sheet, by a former version, the thickness made its depth on the way", false, 2.5, true,
                2.5, 2.5},
               {"the same, saved at once", false, 2.5, true, 2.5, 2.5, true},
               {"deeper than the sheet, by this version", true, 2.5, false, 0, 2.5}};
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    const QorISpecObject_var cut = WallAndCutOut(first);
    ASSERT_EQ(Update(), "");
    if (!c.record) {
      QorISpecAttribute_var record = QorMfAttr(cut, "ThroughThickness");
      ASSERT_TRUE(record && record->IsValuated());
      record->Unset();
    }
    if (c.depth > 0) {
      QorIPrism_var(static_cast<QorBaseUnknown*>(cut))->SetFirstLimitLength(c.depth);
      ASSERT_EQ(Update(), "");
      QorISpecAttribute_var record = QorMfAttr(cut, "ThroughThickness");
      ASSERT_FALSE(record && record->IsValuated());
    }
    TempDir dir;
    QorISpecObject_var loaded =
        SaveAndReopen(dir.File("Through.QorPart"), "ShePocket", c.former ? WrittenAsFormat20 : nullptr);
    if (c.atOnce) loaded = SaveAndReopen(dir.File("AtOnce.QorPart"), "ShePocket");
    ASSERT_TRUE(loaded);
    const QorIPrism_var prism(static_cast<QorBaseUnknown*>(loaded));
    // Read as saved.
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), c.depth > 0 ? c.depth : 2);
    if (c.met > 0) {
      SetThickness(c.met);
      ASSERT_EQ(Update(), "");
    }
    SetThickness(3);
    ASSERT_EQ(Update(), "");
    EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), c.reopened);
    const QorIPrtPart_var opened(static_cast<QorBaseUnknown*>(part));
    EXPECT_NEAR(Volume(QorISpecObject_var(static_cast<QorBaseUnknown*>(opened->GetMainTool()))),
                18000 - 100 * c.reopened, 1e-6);
  }
}

// A file of this format whose cut-out stores a thickness it goes through ("ThroughThickness") or a depth of its
// last build ("BuiltDepth") that no sheet can have (not a number, negative, 0, infinite), checksums right: the part
// opens as saved, and edits give the part the file gives with that value true. A through cut-out follows the sheet
// made thicker and keeps a depth typed then; a cut-out typed deeper than the sheet keeps its depth when the
// thickness comes to it and goes on.
TEST_F(ShfCutOutTest, ACutOutsStoredDepthThatCannotBeTrueLeavesItsPartAsTheTrueOneWouldAndEditable)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* cut;
    double depth;                    // the depth typed; 0: made through (the thickness, 2)
    std::vector<double> thicknesses; // set one after the other
    double edited;                   // the depth then
  } cuts[] = {{"through", 0, {4}, 4}, {"typed deeper", 2.5, {2.5, 3}, 2.5}};
  bool first = true;
  for (const auto& c : cuts)
    for (const char* attribute : {"ThroughThickness", "BuiltDepth"})
      for (const double value : {nan, -1.0, 0.0, inf, -inf})
        for (const bool typeDepth : {false, true}) {
          if (c.depth > 0 && std::string(attribute) == "ThroughThickness") continue; // such a cut-out holds none
          SCOPED_TRACE(std::string(c.cut) + " " + attribute + " " + std::to_string(value) +
                       (typeDepth ? ", depth typed 1.5" : ", thickness edited"));
          const QorISpecObject_var cut = WallAndCutOut(first);
          if (c.depth > 0) QorIPrism_var(static_cast<QorBaseUnknown*>(cut))->SetFirstLimitLength(c.depth);
          ASSERT_EQ(Update(), "");
          QorISpecAttribute_var stored = QorMfAttr(cut, attribute);
          ASSERT_TRUE(stored && stored->IsValuated());
          stored->SetDouble(value, 0);
          TempDir dir;
          const QorISpecObject_var loaded = SaveAndReopen(dir.File("Crafted.QorPart"), "ShePocket");
          ASSERT_TRUE(loaded);
          const QorIPrism_var prism(static_cast<QorBaseUnknown*>(loaded));
          const QorIPrtPart_var opened(static_cast<QorBaseUnknown*>(part));
          const QorISpecObject_var body(static_cast<QorBaseUnknown*>(opened->GetMainTool()));
          const double made = c.depth > 0 ? c.depth : 2;
          EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), made);
          EXPECT_NEAR(Volume(body), 12000 - 100 * std::min(made, 2.0), 1e-6);
          double t = 2, depth = made;
          if (typeDepth) {
            prism->SetFirstLimitLength(1.5);
            ASSERT_EQ(Update(), "");
            depth = 1.5;
            EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), depth);
            SetThickness(t = 5);
          } else {
            for (double thickness : c.thicknesses) {
              SetThickness(t = thickness);
              ASSERT_EQ(Update(), "");
            }
            depth = c.edited;
          }
          ASSERT_EQ(Update(), "");
          EXPECT_DOUBLE_EQ(prism->GetFirstLimitLength(), depth);
          EXPECT_NEAR(Volume(body), 6000 * t - 100 * std::min(depth, t), 1e-6);
        }
}

namespace {
// Each stored scope of the container rewritten as the rule before the current one spelled it, and marked with that
// rule (4): an edge the cut-out iCut named by the faces it lies between ("T<cut>||(face)(face)#N") was ranked among
// the cells no journal records ("T<cut>||#M"); each scope written as text, one line per named cell.
void WriteUnderTheRankedEdgesRule(const QorIContainer_var& iContainer, unsigned int iCut)
{
  const std::string key = "T" + std::to_string(iCut) + "||";
  std::vector<QorISpecObject_var> holders;
  std::unique_ptr<QorListValQorBaseUnknown_var> members(iContainer->ListMembers("QorISpecObject"));
  for (auto& m : *members) {
    QorISpecObject_var f(m.Ptr());
    QorISpecAttribute_var result = f && !f->IsStartUp() ? QorMfAttr(f, "_MfResult") : QorISpecAttribute_var();
    if (result && result->IsValuated() && QorMfGetResultBody(f) && QorMfFindScopeOf(f)) holders.push_back(f);
  }
  // The cut's edges named by their faces, each given a rank past those its scopes already hold.
  std::map<std::string, std::string> ranked;
  int next = 0;
  for (const QorISpecObject_var& h : holders)
    for (auto& [cell, ids] : QorMfFindScopeOf(h)->Nodes())
      for (const std::string& id : *ids)
        if (id.rfind(key + "#", 0) == 0) next = std::max(next, std::atoi(id.c_str() + key.size() + 1) + 1);
        else if (id.rfind(key + "(", 0) == 0) ranked.emplace(id, std::string());
  for (auto& [id, rank] : ranked) rank = key + "#" + std::to_string(next++);
  for (const QorISpecObject_var& h : holders) {
    QorBody* first = QorMfGetResultBody(h);
    QorBrpScope* scope = QorMfFindScopeOf(h);
    std::string text;
    for (int dim : {2, 1, 0}) {
      QorListPtrQorCell cells;
      first->GetAllCells(cells, dim);
      for (int k = 1; k <= cells.Size(); ++k) {
        const std::vector<std::string> ids = scope->GetIdentities(cells[k]);
        if (ids.empty()) continue;
        text += std::to_string(dim) + ' ' + std::to_string(k);
        for (std::string id : ids) {
          for (auto& [from, to] : ranked)
            for (size_t at = id.find(from); at != std::string::npos; at = id.find(from, at + to.size()))
              id.replace(at, from.size(), to);
          text += '\t' + id;
        }
        text += '\n';
      }
    }
    QorMfEnsureAttr(h, "_MfScope", tk_string)->SetString(QorUnicodeString(text.c_str()), 0);
    QorMfEnsureAttr(h, "_MfNaming", tk_integer)->SetInteger(4, 0);
  }
}
} // namespace

// A part saved under the rule before the current one, a cut-out notching its wall and no reference to one of the
// cut-out's ranked edges, opens with its results as stored. A flange picked then on the notch's bottom edge (its stored
// name a rank) stays on that edge when the cut-out is built again at a thickness change, spelled otherwise: the part is
// the one made afresh at that thickness; undone and redone; saved and opened again.
TEST_F(ShfCutOutTest, AFlangeOnACutOutsEdgePickedInAPartSavedUnderTheRuleBeforeFollowsTheCutOutsNextBuild)
{
  QorISpecObject_var pocket;
  auto out = [&] { return QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pocket))->GetResultOUT(); };
  // The notch's bottom edge on the top face of a sheet of that thickness.
  auto bottomEdge = [&](double iThickness) -> QorCell* {
    QorBody* result = QorMfGetResultBody(out());
    QorListPtrQorCell edges;
    if (result) result->GetAllCells(edges, 1);
    for (int k = 1; k <= edges.Size(); ++k) {
      QorMathBox b;
      edges[k]->GetBoundingBox(b);
      if (std::fabs(b.GetCenter().GetX() - 50) < 1e-6 && std::fabs(b.GetCenter().GetY() - 10) < 1e-6 &&
          std::fabs(b.GetCenter().GetZ() - iThickness) < 1e-6)
        return edges[k];
    }
    return nullptr;
  };
  // A 100 x 60 wall of the thickness, notched 20 x 10 at its front edge.
  auto notched = [&](double iThickness) {
    ShfCutOutTest::TearDown();
    ShfCutOutTest::SetUp();
    SetThickness(iThickness);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, Sketch(0, 0, 100, 60, 0), wall, 0), 1);
    pocket = CutOut(Sketch(40, -5, 20, 15, 0));
    EXPECT_EQ(Update(), "");
  };
  // A flange (radius 1, length 4, square) on the edge; the part updated.
  QorISpecObject_var reference, flange;
  auto flangeOn = [&](QorCell* iEdge) {
    ASSERT_TRUE(iEdge);
    reference =
        QorIFeaturize_var(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, iEdge, pocket)))->Featurize(MfPermanentBody);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(SquareFlange(1, reference, flange) && flange);
    ASSERT_EQ(Update(), "");
  };
  notched(2);
  ASSERT_NEAR(BodyVolume(), 12000 - 400, 1e-6);
  const unsigned int cutTag = QorMfGetDiezele(pocket);
  TempDir dir;
  ASSERT_TRUE(SaveAndReopen(dir.File("current.QorPart"), "ShePocket"));
  WriteUnderTheRankedEdgesRule(cont, cutTag);
  pocket = SaveAndReopen(dir.File("former.QorPart"), "ShePocket");
  ASSERT_TRUE(pocket);
  body = QorISpecObject_var(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  ASSERT_NEAR(BodyVolume(), 12000 - 400, 1e-6);
  const unsigned long long opened = QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(pocket));
  QorCell* edge = bottomEdge(2);
  ASSERT_TRUE(edge);
  const std::vector<std::string> stored = QorMfFindScopeOf(out())->GetIdentities(edge);
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0].rfind("T" + std::to_string(cutTag) + "||#", 0), 0u) << stored[0];  // a rank, as stored
  ASSERT_NO_FATAL_FAILURE(flangeOn(edge));
  EXPECT_EQ(QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(pocket)), opened);  // not built again
  QorUndoLog::Commit();

  // The volumes the part shows, by thickness, each time.
  std::map<double, std::vector<double>> shown;
  auto follows = [&](const char* iWhen, double iThickness) {
    SCOPED_TRACE(iWhen);
    shown[iThickness].push_back(BodyVolume());
    EXPECT_EQ(ErrorOf(flange), "");
    QorListPtrQorCell found;
    QorRawCollint orientations;
    QorIMfRedge_var(static_cast<QorBaseUnknown*>(reference))->GetCells(pocket, found, orientations);
    ASSERT_EQ(found.Size(), 1);
    EXPECT_EQ(found[1], bottomEdge(iThickness));
  };
  follows("opened", 2);
  QorUndoLog::Begin();
  SetThickness(3);
  EXPECT_EQ(Update(), "");
  QorUndoLog::End();
  follows("thickness 3", 3);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  follows("undone", 2);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  follows("redone", 3);
  const std::string flangeName = flange->GetName().ToUtf8(), referenceName = reference->GetName().ToUtf8();
  flange = reference = QorISpecObject_var();
  pocket = SaveAndReopen(dir.File("picked.QorPart"), "ShePocket");
  ASSERT_TRUE(pocket);
  body = QorISpecObject_var(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  flange = QorISpecObject_var(cont->FindMemberByName(flangeName.c_str()), QorAdopt);
  reference = QorISpecObject_var(cont->FindMemberByName(referenceName.c_str()), QorAdopt);
  ASSERT_TRUE(flange && reference);
  follows("saved and opened again", 3);

  // The same part made afresh at each thickness.
  for (auto& [t, volumes] : shown) {
    SCOPED_TRACE(t);
    notched(t);
    ASSERT_NO_FATAL_FAILURE(flangeOn(bottomEdge(t)));
    ASSERT_GT(BodyVolume(), 6000 * t - 200 * t);
    for (double v : volumes) EXPECT_NEAR(v, BodyVolume(), 1e-6);
  }
}
