// The punch: the rules its dimensions follow by type, the rib and developed-hole formulas, its data on
// the punch feature (owned supports and face lists, user access by type, the user punch's body) and
// its stamping axis from the sketch.
#include "ShfTestFixture.h"

#include "QorIMatrix.h"
#include "QorIPunch.h"
#include "QorShfPunchRules.h"
#include "QorShmTechnoPunchOperators.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// Tests the punch at two levels: plain functions that judge dimensions and compute formulas, then
// punch and die features living in a real part. The feature tests share a fixture that creates one
// new punch, and a derived fixture also attaches a sketch whose point and plane give the stamping
// axis. Setters fill the feature, UpdateStampingDirection or a full update derives results from
// it, and getters, container membership or body volumes show the outcome. Failures are compared by
// their exact diagnostic, so a changed message breaks these tests.
TEST(ShfPunchRules, DimensionsByTypeAgainstTheResolutionAndThickness)
{
  // t 2, r 0.001, the factory's defaults: L1 4, L2 10, H 4, A1 80, A2 0, R1 0, R2 0.
  auto values = [](int type) {
    // Only the fields assigned below are chosen here; angle2 and smallestArc keep what
    // QorShfPunchValues gives them, and the rows that need them set them.
    QorShfPunchValues v;
    v.type = type;
    v.height = 4, v.length1 = 4, v.length2 = 10, v.angle1 = 80, v.radius1 = 0, v.radius2 = 0;
    v.resolution = 0.001, v.thickness = 2;
    return v;
  };
  // One row holds a complete set of values and the verdict expected from the rules; the name
  // appears in the failure message.
  struct Case {
    const char* name;
    QorShfPunchValues v;
    bool valid;
  };
  // Builds a row from fresh defaults of the given type and applies one change to that copy, so no
  // row can influence another.
  auto with = [&](int type, auto change) {
    QorShfPunchValues v = values(type);
    change(v);
    return v;
  };
  // Comparisons with NaN are false, so a rule that merely looks for a height below r would let it
  // through; the NaN row demands a refusal.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rows sit on both sides of a limit where they can. Point: 2.5 + 2 = 4.5 exceeds H 4. Bridge: 2
  // * 4 - 0.001 = 7.999 exceeds L2 7. Extruded hole at 45 degrees: 4 / 2 - 4 / tan 45 = -2, no
  // radius left. The curve stamp behaves alike with its arc: 2 - 4 = -2 at 45 degrees, about 1.29
  // at 80. An unknown type passes here, so this function does not check the type's range.
  const Case cases[] = {
      {"new punch (type 0)", values(0), true},
      {"point", values(1), true},
      {"point, H = r", with(1, [](auto& v) { v.height = 0.001; }), true},
      {"point, H below r", with(1, [](auto& v) { v.height = 0.0009; }), false},
      {"point, R1 + R2 > H", with(1, [](auto& v) { v.radius1 = 2.5, v.radius2 = 2; }), false},
      {"point, NaN height", with(1, [&](auto& v) { v.height = nan; }), false},
      {"extruded hole", values(2), true},
      {"extruded hole, H 2, A1 90", with(2, [](auto& v) { v.height = 2, v.angle1 = 90; }), false},
      {"extruded hole, H 2, A1 89", with(2, [](auto& v) { v.height = 2, v.angle1 = 89; }), true},
      {"extruded hole, A1 45: developed radius -2", with(2, [](auto& v) { v.angle1 = 45; }), false},
      {"extruded hole, A1 0", with(2, [](auto& v) { v.angle1 = 0; }), false},
      {"curve stamp, arc radius 2, A1 80", with(3, [](auto& v) { v.smallestArc = 2; }), true},
      {"curve stamp, arc radius 2, A1 45", with(3, [](auto& v) { v.smallestArc = 2, v.angle1 = 45; }), false},
      {"surface stamp without arcs, A1 45", with(4, [](auto& v) { v.angle1 = 45; }), true},
      {"bridge", values(5), true},
      {"bridge, 2 R2 - r > L2", with(5, [](auto& v) { v.radius2 = 4, v.length2 = 7; }), false},
      {"louver", values(6), true},
      {"louver, A2 above 90", with(6, [](auto& v) { v.angle2 = 91; }), false},
      {"rib, R1 0", values(7), false},
      {"rib, R1 1", with(7, [](auto& v) { v.radius1 = 1; }), true},
      {"user stamp, R1 above H", with(8, [](auto& v) { v.radius1 = 5; }), false},
      {"unknown type", values(12), true},
  };
  for (const Case& c : cases) EXPECT_EQ(QorShfPunchRulesHold(c.v), c.valid) << c.name;
}

TEST(ShfPunchRules, RibHeightAndDevelopedHoleRadius)
{
  // The heights fit L1 / 2 * tan(A / 2) - R * (1 / cos(A / 2) - 1). For 10, 1, 120: 5 * 1.732051 -
  // 1 * (2 - 1) = 7.660254. For 4, 4, 90: 2 - 4 * 0.414214 = 0.343146.
  struct {
    double length1, bendRadius, openAngle, height;
  } ribs[] = {{4, 4, 90, 0.343146}, {10, 1, 90, 4.585786}, {10, 1, 120, 7.660254}};
  for (auto& r : ribs) EXPECT_NEAR(QorShfPunchRibHeight(r.length1, r.bendRadius, r.openAngle), r.height, 1e-6);
  // The flat pattern's degree factor is 3.14159 / 180: not exactly 5.
  EXPECT_NEAR(QorShfDevelopedHoleRadius(20, 5, 45), 4.9999934, 1e-7);
  // The radius is half the first length less height / tan(angle): 2 - 4 / tan 80, about 1.29469.
  // The tolerance of 1e-7 is tight enough to notice a more exact degree factor, which would shift
  // the result by about 5e-6.
  EXPECT_NEAR(QorShfDevelopedHoleRadius(4, 4, 80), 1.2946872, 1e-7);
}

// Gives each test its own part with one new punch in it, still at its default type and dimensions.
class ShfPunchTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    // The base fixture has to be ready first, as the part and the factory used below come from it.
    ShfPartTest::SetUp();
    MakeShePart();
    ASSERT_EQ(factory->CreatePunch(part, punchFeature), 1);
    punch = QorIPunch_var(static_cast<QorBaseUnknown*>(punchFeature));
    ASSERT_TRUE(punch);
  }
  // Makes a simple object to serve as a support or face where a test is about ownership and not
  // geometry. Different x values give distinct objects.
  QorISpecObject_var Axis(double x)
  {
    return QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreateAxis(QorMathPoint(x, 0, 0), QorMathVector(0, 0, 1));
  }
  // Whether the object is still a member of the part's container.
  bool Alive(const QorISpecObject_var& iObject)
  {
    // The returned list belongs to this function, which deletes it below. A null list counts as
    // not found, because the loop tests the pointer before its size. The list is counted from 1.
    QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
    bool found = false;
    for (int i = 1; members && i <= members->Size() && !found; ++i)
      found = QorISpecObject_var(static_cast<QorBaseUnknown*>((*members)[i])) == iObject;
    delete members;
    return found;
  }
  // Both handles refer to the same feature: this one for its parameters and updates, the next for
  // the punch's own data.
  QorISpecObject_var punchFeature;
  QorIPunch_var punch;
};

TEST_F(ShfPunchTest, NewPunchDataAndUserAccessByType)
{
  // The start values differ from the expected ones, so a getter that leaves its argument untouched
  // is noticed.
  int type = -1, valid = 0;
  punch->GetType(type);
  EXPECT_EQ(type, 0);
  punch->CheckParameters(valid);
  EXPECT_EQ(valid, 1);
  double l1 = 0, a1 = 0;
  punch->GetLength1(l1);
  punch->GetAngle1(a1);
  EXPECT_NEAR(l1, 4, 1e-9);
  EXPECT_NEAR(a1, 80, 1e-9);
  punch->SetHeight(6.5);
  double h = 0;
  punch->GetHeight(h);
  EXPECT_NEAR(h, 6.5, 1e-9);

  auto access = [&](const char* iName) { return Parm(punchFeature, iName)->GetUserAccess(); };
  // The access level is taken while the type is still 0, and the used parameters are compared with
  // it after the change. Only the 0 of an unused parameter is a fixed number here.
  const int before = access("Length1");
  punch->SetType(2);
  punch->GetType(type);
  EXPECT_EQ(type, 2);
  for (const char* unused : {"Length2", "Angle2", "Radius2"}) EXPECT_EQ(access(unused), 0) << unused;
  for (const char* used : {"Length1", "Height", "Angle1", "Radius1"}) EXPECT_EQ(access(used), before) << used;
  // The rib check fails on its default Radius1 0.
  punch->SetType(7);
  // valid still holds the 1 from the first check, so a 0 must have been written by this call.
  punch->CheckParameters(valid);
  EXPECT_EQ(valid, 0);
}

TEST_F(ShfPunchTest, ReplacedSupportsAndFacesAreDeletedUnlessStillHeld)
{
  // The local handles outlive the removal from the part, so they cannot show a deletion
  // themselves; Alive looks in the container instead.
  QorISpecObject_var a = Axis(1), b = Axis(2);
  punch->SetSupport(a);
  QorISpecObject_var held;
  punch->GetSupport(held);
  EXPECT_TRUE(held == a);
  // Setting the object already held keeps it.
  punch->SetSupport(a);
  EXPECT_TRUE(Alive(a));
  punch->SetSupport(b);
  EXPECT_FALSE(Alive(a));
  // An empty handle clears the support and deletes the old one, just as a replacement does.
  punch->SetSupport(QorISpecObject_var());
  EXPECT_FALSE(Alive(b));
  punch->GetSupport(held);
  EXPECT_FALSE(held);

  // Face lists: replaced values are deleted, values kept in the new list stay.
  QorISpecObject_var f1 = Axis(3), f2 = Axis(4), f3 = Axis(5);
  QorListValQorISpecObject_var first, second, read;
  first.Append(f1);
  first.Append(f2);
  punch->SetOpenedFaces(first);
  // f2 stands in both lists. The setter therefore has to compare old and new values: deleting the
  // whole old list first would destroy a face the new list needs.
  second.Append(f2);
  second.Append(f3);
  punch->SetOpenedFaces(second);
  EXPECT_FALSE(Alive(f1));
  EXPECT_TRUE(Alive(f2));
  punch->GetOpenedFaces(read);
  ASSERT_EQ(read.Size(), 2);
  EXPECT_TRUE(read[1] == f2 && read[2] == f3);
  // An empty handle adds nothing.
  punch->AddUserCuttingFace(QorISpecObject_var());
  // read still holds two faces from the previous getter, so a size of 0 also shows that the getter
  // empties the list it is given.
  punch->GetUserCuttingFaces(read);
  EXPECT_EQ(read.Size(), 0);
}

TEST_F(ShfPunchTest, UserPunchHeightIsTheBodysLargestExtentAndABodyWithoutResultIsRefused)
{
  // The rectangle of 10 x 20 is padded by 5, so the body measures 10 x 20 x 5 and its largest
  // extent, 20, is the expected height.
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var sketch = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                     QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  edit->CreateLine(0, 0, 10, 0);
  edit->CreateLine(10, 0, 10, 20);
  edit->CreateLine(10, 20, 0, 20);
  edit->CreateLine(0, 20, 0, 0);
  edit->CloseEdition(0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(sketch, 5, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  // The body needs a built result before it is handed to the punch; SetBody refuses one that has
  // none.
  QorMfUpdatePart(part);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  QorISpecObject_var body(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
  ASSERT_TRUE(body);

  // The type comes before the body, so that the punch is already a user punch when it receives
  // one.
  punch->SetType(8);
  punch->SetBody(body);
  double h = 0;
  punch->GetHeight(h);
  EXPECT_NEAR(h, 20, 1e-6);
  punch->SetHeight(3);  // ignored for a user punch
  punch->GetHeight(h);
  EXPECT_NEAR(h, 20, 1e-6);

  // A body without a result is refused and the former one kept.
  QorISpecObject_var empty = prt->CreateBody("Empty");
  std::string diagnostic;
  // The error is thrown as a pointer and released by the handler. If nothing is thrown, diagnostic
  // stays empty and the comparison below fails.
  try {
    punch->SetBody(empty);
  } catch (QorMfErrUpdate* e) {
    diagnostic = e->GetDiagnostic().ToUtf8();
    e->Release();
  }
  EXPECT_EQ(diagnostic, "Set Body Punch : Cannot find the associated Body...");
  // The refusal must come before the stored body is touched, or the punch would lose a usable body
  // to a bad one.
  QorISpecObject_var held;
  punch->GetBody(held);
  EXPECT_TRUE(held == body);
}

TEST_F(ShfPunchTest, StampingAxisFromTheSketchPointAndPlane)
{
  // A positioning sketch on the plane z = 2 with its point at (30, 20).
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  // The sketch axes are parallel to x and y and its origin is at z = 2, so the 2D point (30, 20)
  // becomes (30, 20, 2) and the normal is +z.
  QorISpecObject_var sketch = sketches->CreateSketch(QorMathPoint(0, 0, 2), QorMathDirection(1, 0, 0),
                                                     QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
  edit->OpenEdition();
  edit->CreatePoint(30, 20);
  edit->CloseEdition(0);
  punch->SetType(1);
  punch->AttachSketch(sketch);
  // The support is set after the sketch and is present when the update starts, so its absence
  // afterwards is the update's work.
  punch->SetSupport(Axis(9));  // a sketch with a plane replaces the support
  punch->UpdateStampingDirection();
  QorMathPoint o;
  QorMathDirection d;
  punch->GetStampingAxis(o, d);
  EXPECT_NEAR(o.GetX(), 30, 1e-9);
  EXPECT_NEAR(o.GetY(), 20, 1e-9);
  EXPECT_NEAR(o.GetZ(), 2, 1e-9);
  EXPECT_NEAR(d.GetZ(), -1, 1e-9);  // pressed against the plane's normal
  QorISpecObject_var support;
  punch->GetSupport(support);
  EXPECT_FALSE(support);

  // Moving the sketch's point: without a support only its coordinates change.
  punch->MoveSketchToPoint(QorMathPoint(50, 25, 2));
  punch->UpdateStampingDirection();
  punch->GetStampingAxis(o, d);
  EXPECT_NEAR(o.GetX(), 50, 1e-9);
  EXPECT_NEAR(o.GetY(), 25, 1e-9);

  // A sketch without a 2D point: "PrtInt3", the sketch left out of edition.
  QorISpecObject_var bare = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                   QorMathDirection(0, 1, 0), QorISpecObject_var());
  punch->AttachSketch(bare);
  // The point is missing, so the move has nothing to change and must raise an error. The edition
  // state is checked next because a failed move could leave the sketch open.
  EXPECT_EQ(RaisedKey([&] { punch->MoveSketchToPoint(QorMathPoint(1, 1, 0)); }), "PrtInt3");
  EXPECT_EQ(QorISketch_var(static_cast<QorBaseUnknown*>(bare))->IsInEdition(), 0);
}

// The die replaces its support as the punch does, deleting the former one, but differs in the
// update: a sketch that has merely a plane does not displace the support.
TEST_F(ShfPunchTest, TheDieReferencesItsSupportAndKeepsItWhenTheSketchSitsOnNoResultFace)
{
  QorISpecObject_var startUp = startUps->GetMatrixStartUp();
  ASSERT_TRUE(startUp);
  QorISpecObject_var dieFeature(startUp->Instanciate("", cont, 0), QorAdopt);
  QorIMatrix_var die(static_cast<QorBaseUnknown*>(dieFeature));
  ASSERT_TRUE(die);
  QorISpecObject_var a = Axis(1), b = Axis(2);
  die->SetSupport(a);
  QorINewDescendants_var children(static_cast<QorBaseUnknown*>(dieFeature));
  // A die without the descendants interface counts as having no children. Either way the support
  // is referenced and not held as a child.
  EXPECT_EQ(children ? children->GetChildrenCount() : 0, 0);
  die->SetSupport(b);
  EXPECT_FALSE(Alive(a));
  EXPECT_TRUE(Alive(b));

  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var sketch = sketches->CreateSketch(QorMathPoint(0, 0, 2), QorMathDirection(1, 0, 0),
                                                     QorMathDirection(0, 1, 0), QorISpecObject_var());
  die->SetSketch(sketch);
  die->UpdateStampingDirection();
  QorISpecObject_var support;
  // The same kind of sketch made the punch drop its support; here b has to remain.
  die->GetSupport(support);
  EXPECT_TRUE(support == b);
}

namespace {
// The diagnostic of the update error a feature's update raises, "" when none.
std::string UpdateOf(const QorISpecObject_var& iFeature)
{
  // The two error kinds get different texts, so a test expecting an update diagnostic cannot pass
  // on another error. Texts are copied into strings before Flush, after which the error is not
  // used.
  try {
    iFeature->Update(QorIDomain_var());
  } catch (QorMfErrUpdate* e) {
    std::string text = e->GetDiagnostic().ToUtf8();
    e->Flush();
    // An error with an empty diagnostic gets a text of its own, since "" is reserved for a
    // successful update.
    return text.empty() ? "update error" : text;
  } catch (QorError* e) {
    std::string key = e->GetMsgId();
    e->Flush();
    return "other error " + key;
  }
  return "";
}

// Returns -1 unless the feature has exactly one result and it is a QorBody, so a missing or split
// result cannot match a positive expected volume.
double VolumeOf(const QorISpecObject_var& iFeature)
{
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iFeature);
  auto* body = bodies.Size() == 1 ? dynamic_cast<QorBody*>(static_cast<QorBaseUnknown*>(bodies[1])) : nullptr;
  return body ? body->GetVolume() : -1;
}
}  // namespace

// Adds the positioning sketch to the new punch, which lets the types that need nothing more be
// built by an update.
class ShfPunchBuildTest : public ShfPunchTest {
protected:
  void SetUp() override
  {
    ShfPunchTest::SetUp();
    // The positioning sketch on the top face's plane z = 2 of a 2 mm sheet, its point at (30, 20).
    QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
    sketch = sketches->CreateSketch(QorMathPoint(0, 0, 2), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                    QorISpecObject_var());
    QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
    edit->OpenEdition();
    edit->CreatePoint(30, 20);
    // The sketch is closed before it is attached, so the punch receives the finished point.
    edit->CloseEdition(0);
    punch->AttachSketch(sketch);
  }
  // Kept for tests that give the same sketch to another feature, such as the die.
  QorISpecObject_var sketch;
};

TEST_F(ShfPunchBuildTest, ToolBodiesOfThePointKindsAtTheStampingAxis)
{
  // Both types run on the same punch, one after the other, so faces stored for type 1 would show
  // up in the count for type 2.
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    punch->SetType(type);
    ASSERT_EQ(UpdateOf(punchFeature), "");
    // The same tool made by the operator itself at (30, 20, 2) pressing down.
    QorGeoFactory_var f(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part)));
    QorShfPunchType kind = QorShfPunchType(type);
    QorMathPoint p(30, 20, 2);
    QorMathDirection d(0, 0, -1);
    QorTpkJournalList journal;
    // These numbers repeat the new punch's default dimensions; if a default changes, they must
    // follow or the volumes will differ.
    QorShmTechnoPointPunchOperator op(f, kind, 2.0, 4.0, 4.0, 80.0, 0.0, p, d, &journal);
    ASSERT_EQ(op.Run(), 1);
    // Volume and opened faces are taken while the body exists. Once it is removed from the
    // factory, the face list is used only for its count.
    const double expected = op.GetResult()->GetVolume();
    QorListPtrQorFace opened;
    op.GetOpenedFaces(opened);
    f->Remove(op.GetResult());
    // The tolerance below is relative to this volume, so zero would make the comparison
    // meaningless.
    EXPECT_GT(expected, 0);
    EXPECT_NEAR(VolumeOf(punchFeature), expected, 1e-6 * expected);
    QorListValQorISpecObject_var stored;
    punch->GetOpenedFaces(stored);
    // The opened faces are those of this build: none left over from an earlier type.
    EXPECT_EQ(stored.Size(), opened.Size());
  }
}

TEST_F(ShfPunchBuildTest, InvalidInputsFailBeforeAnyOperatorAndLeaveNoBody)
{
  QorGeoFactory* f = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));
  QorListPtrQorBody before;
  // Counted once before the first case, so a body left behind by one failing build shows in that
  // case and the later ones.
  f->GetBodies(before);
  struct Case {
    const char* name;
    // The setters act on one shared punch and their effects add up, so the order matters. Radius1
    // stays 1 after the second row, and the row that detaches the sketch is last because nothing
    // attaches it again. A rib with radius 1 satisfies the dimension rules, so the second row
    // fails for its missing bend. Type 9 likewise fails in the build, as the rules accept unknown
    // types.
    std::function<void()> set;
  } cases[] = {
      {"rib without radius", [&] { punch->SetType(7); }},
      {"rib without bend", [&] { punch->SetType(7); punch->SetRadius1(1); }},
      {"bridge without edge", [&] { punch->SetType(5); }},
      {"type outside 1 to 8", [&] { punch->SetType(9); }},
      {"no sketch", [&] { punch->SetType(1); punch->AttachSketch(QorISpecObject_var()); }},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(UpdateOf(punchFeature), "Build of Folded Punch : Invalid parameters.") << c.name;
    QorListPtrQorBody after;
    f->GetBodies(after);
    EXPECT_EQ(after.Size(), before.Size()) << c.name;
  }
}

TEST_F(ShfPunchBuildTest, ADieWithoutInputsBuildsNothingAndOneWithoutASingleBodyFails)
{
  QorISpecObject_var dieFeature(startUps->GetMatrixStartUp()->Instanciate("", cont, 0), QorAdopt);
  QorIMatrix_var die(static_cast<QorBaseUnknown*>(dieFeature));
  ASSERT_TRUE(die);
  // A die with no inputs at all is not an error: its update succeeds and yields no body.
  EXPECT_EQ(UpdateOf(dieFeature), "");
  EXPECT_EQ(QorMfGetResultBodies(dieFeature).Size(), 0);
  // Sketch and edge set, a body feature whose tool has no result.
  die->SetSketch(sketch);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  QorISpecObject_var empty = prt->CreateBody("Empty");
  // An axis serves as the edge, so that the sketch and edge are both set and the empty body is
  // what remains to fail.
  QorISpecObject_var line = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))
                                ->CreateAxis(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0));
  die->SetEdge(line);
  die->SetBody(empty);
  const std::string text = UpdateOf(dieFeature);
  // Either diagnostic is accepted, so the test does not fix which check refuses the die first; it
  // does require an error and, below, no result.
  EXPECT_TRUE(text == "Build of Folded Matrix : Cannot find the associated Body..." ||
              text == "Build of Folded Matrix : Invalid parameters.")
      << text;
  EXPECT_EQ(QorMfGetResultBodies(dieFeature).Size(), 0);
}
