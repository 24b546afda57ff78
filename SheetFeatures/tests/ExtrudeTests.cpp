// The extruded wall's data: lengths in model units over parameters in metres, the thickness side, the
// profile kind, the prism limits made on first use; the same operations on the rolled wall.
#include "ShfTestFixture.h"

#include "QorIExtrude.h"
#include "QorShmTraces.h"

#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmPart.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include <memory>
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorSketcherInterfaces/QorSketcher.h"

// Checks the data behind the extruded wall without updating the part. SetUp makes one extrude with
// no profile and kind 0, and the tests share that feature and its data interface. Values go in
// through the interface and are read back both through it and from the parameters, attributes and
// limits underneath, so conversion, range checks and creation on first use are seen separately.
// The last two tests go beyond this feature's own data, to a rolled wall answering the same
// interface and to the isolation of generated walls.
class ShfExtrudeTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    MakeShePart();
    factory->CreateExtrude(part, QorISpecObject_var(), 0, feature);
    extrude = QorIExtrude_var(static_cast<QorBaseUnknown*>(feature));
    // A fatal failure in SetUp skips the test body, so the tests use the handle without checking
    // it again.
    ASSERT_TRUE(extrude);
  }
  // The prism limits aggregated under the extruded wall.
  int Limits()
  {
    QorIDescendants_var children(static_cast<QorBaseUnknown*>(feature));
    // The returned list belongs to the caller, hence the owning pointer; a null list counts as no
    // limits.
    std::unique_ptr<QorListValQorBaseUnknown_var> limits(children->ListDescendants("QorIPrismLimit"));
    return limits ? limits->Size() : 0;
  }
  QorISpecObject_var feature;
  QorIExtrude_var extrude;
};

TEST_F(ShfExtrudeTest, LengthsAreSetInModelUnitsAndKeptInMetres)
{
  EXPECT_EQ(extrude->SetExtrudeLength1(20.0), 1);
  EXPECT_EQ(extrude->SetExtrudeLength2(-5.0), 1);
  EXPECT_NEAR(Parm(feature, "ExtrudeLength1")->GetValue(), 0.02, 1e-15);
  // A negative length is accepted and keeps its sign: -5 in model units is stored as -0.005.
  EXPECT_NEAR(Parm(feature, "ExtrudeLength2")->GetValue(), -0.005, 1e-15);
  double l1 = 0, l2 = 0;
  extrude->GetExtrudeLength1(l1);
  extrude->GetExtrudeLength2(l2);
  EXPECT_NEAR(l1, 20.0, 1e-12);
  EXPECT_NEAR(l2, -5.0, 1e-12);
  QorISpecObject_var parm;
  extrude->GetExtrudeLength1Parm(parm);
  // The parameter handed out is the one the feature holds, not a copy, so changing it changes the
  // wall.
  EXPECT_TRUE(parm == Held(feature, "ExtrudeLength1"));
  // The factory's length formula is made inactive; activating it is reported.
  unsigned char active = 9;
  // The start value 9 is neither answer, so a call that wrote nothing would fail the check.
  extrude->IsExtrudeLengthFormulaActive(active);
  EXPECT_EQ(active, 0);
  // The formula is the first relation that has the second length as its output; relation lists are
  // indexed from 1.
  Parm(feature, "ExtrudeLength2")->ListRelations(QorRweRelationsOutput)[1]->Activate();
  extrude->IsExtrudeLengthFormulaActive(active);
  EXPECT_EQ(active, 1);
}

TEST_F(ShfExtrudeTest, ThicknessSideOutsideOneToThreeIsStoredAsZeroAndReadAsOne)
{
  const struct {
    // The setter takes any integer and still returns 1: 5 is stored as 0, and that 0 is read back
    // as 1.
    int set, stored, read;
  } cases[] = {{3, 3, 3}, {1, 1, 1}, {2, 2, 2}, {5, 0, 1}, {0, 0, 1}, {-1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(extrude->SetExtrudeType(c.set), 1);
    EXPECT_EQ(QorShmAttr(feature, "ExtrudeType")->GetInteger(0), c.stored);
    int type = -7;
    extrude->GetExtrudeType(type);
    EXPECT_EQ(type, c.read);
  }
  // Writing the attribute directly goes round the setter, so the 4 really is stored; reading it as
  // 1 shows that the getter checks the range too.
  QorShmAttr(feature, "ExtrudeType")->SetInteger(4, 0);
  int type = 0;
  extrude->GetExtrudeType(type);
  EXPECT_EQ(type, 1);
  QorISpecAttribute_var attribute;
  extrude->GetExtrudeTypeAttribute(attribute);
  EXPECT_EQ(attribute->GetName().ToUtf8(), "ExtrudeType");

  int kind = -1;
  EXPECT_EQ(extrude->GetExtrudeSketchType(kind), 1);
  // Kind 0 is what SetUp passed to the factory.
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(extrude->SetExtrudeSketchType(1), 1);
  extrude->GetExtrudeSketchType(kind);
  EXPECT_EQ(kind, 1);
}

TEST_F(ShfExtrudeTest, LimitsAreMadeOnFirstUseAndCopiedOnlyWhenTheyArePrismLimits)
{
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(feature));
  QorISpecObject_var folded;
  shm->GetComponent(0, folded);
  ASSERT_TRUE(folded);
  EXPECT_FALSE(QorShmAttr(feature, "StartLimit"));
  QorISpecObject_var limit;
  // Asking for the limit is itself the first use: it adds the attribute to the feature and to its
  // folded component, and returns 1 although no limit exists yet. The end limit's attribute is
  // left unmade.
  EXPECT_EQ(extrude->GetStartLimit(limit), 1);
  EXPECT_FALSE(limit);
  ASSERT_TRUE(QorShmAttr(feature, "StartLimit"));
  ASSERT_TRUE(QorShmAttr(folded, "StartLimit"));
  EXPECT_FALSE(QorShmAttr(feature, "EndLimit"));

  int type = -1;
  extrude->GetStartLimitType(type);
  // Without a limit the type reads as 0, not as the -1 passed in.
  EXPECT_EQ(type, 0);
  extrude->SetStartLimitType(3);  // no limit yet: nothing happens

  extrude->CreateStartLimit(QorISpecObject_var());
  extrude->GetStartLimit(limit);
  QorIPrismLimit_var made(static_cast<QorBaseUnknown*>(limit));
  ASSERT_TRUE(made);
  // Still 0, so the type 3 set before the limit existed was not remembered.
  EXPECT_EQ(made->GetType(), 0);
  EXPECT_EQ(made->GetLength(), 0.0);
  EXPECT_FALSE(made->GetLimitingElement());
  // The folded component sees the feature's limit.
  EXPECT_TRUE(Held(folded, "StartLimit") == limit);

  // A second creation keeps the limit and sets the element.
  QorISpecObject_var element = Held(feature, "ExtrudeLength1");
  // Any feature serves as the limiting element here. The same length parameter is used below as
  // the object that is not a prism limit.
  extrude->CreateStartLimit(element);
  QorISpecObject_var again;
  extrude->GetStartLimit(again);
  EXPECT_TRUE(again == limit);
  EXPECT_TRUE(made->GetLimitingElement() == element);
  extrude->SetStartLimitType(4);
  extrude->GetStartLimitType(type);
  EXPECT_EQ(type, 4);

  // Not a prism limit: nothing changes. A prism limit replaces the held one, which is deleted.
  extrude->CopyStartLimit(element);
  extrude->GetStartLimit(again);
  EXPECT_TRUE(again == limit);
  extrude->CreateEndLimit(QorISpecObject_var());
  QorISpecObject_var end;
  extrude->GetEndLimit(end);
  ASSERT_TRUE(end);
  // One start limit and one end limit, both under the extruded wall.
  EXPECT_EQ(Limits(), 2);
  extrude->CopyStartLimit(end);
  extrude->GetStartLimit(again);
  // The start now holds the same object as the end, not a duplicate. The count therefore drops
  // from 2 to 1, and a later change to this limit affects both ends.
  EXPECT_TRUE(again == end);
  EXPECT_EQ(Limits(), 1);
  // The handle still reaches the replaced limit, which no longer has a father.
  EXPECT_FALSE(QorISpecObject_var(limit->GetFather(), QorAdopt));
}

TEST_F(ShfExtrudeTest, RolledWallAnswersTheSameLengthsAndLimits)
{
  QorISpecObject_var sketch = DrawSketch(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                         [](QorISketch* s) { s->CreateCircle(0, 0, 10); });
  QorISpecObject_var wall;
  factory->CreateRolledWall(part, sketch, wall, 1);
  QorIExtrude_var rolled(static_cast<QorBaseUnknown*>(wall));
  ASSERT_TRUE(rolled);
  rolled->SetExtrudeLength1(30.0);
  double l1 = 0;
  rolled->GetExtrudeLength1(l1);
  EXPECT_NEAR(l1, 30.0, 1e-12);
  // The conversion is the same as on the extruded wall: 30 in model units is kept as 0.03.
  EXPECT_NEAR(Parm(wall, "ExtrudeLength1")->GetValue(), 0.03, 1e-15);
  QorISpecObject_var limit;
  rolled->CreateEndLimit(QorISpecObject_var());
  rolled->GetEndLimit(limit);
  EXPECT_TRUE(QorIPrismLimit_var(static_cast<QorBaseUnknown*>(limit)));
  // The rolled wall's extrusion has no sketch-kind attribute.
  int kind = 7;
  // The call returns 0 for the missing attribute but still writes its output, turning the 7 into
  // 0.
  EXPECT_EQ(rolled->GetExtrudeSketchType(kind), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(rolled->SetExtrudeSketchType(1), 0);
}

TEST_F(ShfExtrudeTest, IsolationLeavesTheGeneratedWallsInPlaceAndDeletesTheExtrudedWall)
{
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(feature));
  QorISpecObject_var folded;
  shm->GetComponent(0, folded);
  QorIShmGenerativeFeature_var generator(static_cast<QorBaseUnknown*>(folded));
  ASSERT_TRUE(generator);
  QorISpecObject_var walls[2];
  for (QorISpecObject_var& w : walls) {
    QorISpecObject_var sketch = DrawSketch(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                           [](QorISketch* s) {
                                             s->CreateLine(0, 0, 10, 0);
                                             s->CreateLine(10, 0, 10, 10);
                                             s->CreateLine(10, 10, 0, 0);
                                           });
    ASSERT_EQ(factory->CreateWall(part, sketch, w, 1), 1);
    // The walls are put into the result by hand, as a build would do, because this test never
    // updates the part.
    ASSERT_EQ(generator->AppendToResult(w), 1);
  }
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(part));
  // The first wall made becomes the reference wall; isolation must not change that.
  ASSERT_TRUE(shmPart->GetReferenceFeature() == walls[0]);
  QorIPrtPart_var prtPart(static_cast<QorBaseUnknown*>(part));
  // Taken before isolation, which deletes this feature and moves the current one.
  const QorISpecObject_var current = prtPart->GetCurrentFeature();

  QorIIsolate_var isolate(static_cast<QorBaseUnknown*>(feature));
  ASSERT_TRUE(isolate);
  // Isolation returns 0 on success, unlike the interface's setters and the factory calls, where
  // success is 1.
  EXPECT_EQ(isolate->Isolate(), 0);

  // The walls are ordinary features now, in result order, the first still the reference wall.
  for (const QorISpecObject_var& w : walls) {
    QorIShmFeature_var member(static_cast<QorBaseUnknown*>(w));
    EXPECT_FALSE(member->GetGeneratorFeature());
  }
  // The second wall directly follows the first, so the result order has become the order in the
  // part.
  EXPECT_TRUE(QorIMechanicalFeature_var(static_cast<QorBaseUnknown*>(walls[1]))->GetPreviousFeature() == walls[0]);
  EXPECT_TRUE(shmPart->GetReferenceFeature() == walls[0]);
  // No father means that the extruded wall has left the part.
  EXPECT_FALSE(QorISpecObject_var(feature->GetFather(), QorAdopt));
  // The extruded wall was current: the last isolated wall is.
  ASSERT_TRUE(current == feature);
  EXPECT_TRUE(prtPart->GetCurrentFeature() == walls[1]);
}
