// Bend data: the DIN K-factor, the allowance and the developed length of the bend zone, the bend table,
// wall orientations, the bend axis and angle, the extremity codes and the corner-relief lists.
#include "ShfTestFixture.h"
#include "ShmGeoFixture.h"

#include "QorShfBendData.h"
#include "QorShfCornerReliefLibrary.h"

#include "QorIBend.h"
#include "QorIBendExtremity.h"
#include "QorICornerRelief.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfPrism.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorShmTraces.h"
#include "QorTestSupport.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>

namespace {
// Forwards its arguments unchanged to ShfRectangleSketch. The order of iH and iV matters to the
// walls made from it: iH x iV is the side their thickness grows to, so swapping the two flips the
// wall.
QorISpecObject_var Rectangle(const QorIContainer_var& iContainer, const QorMathPoint& iOrigin, const QorMathDirection& iH,
                             const QorMathDirection& iV, double iWidth, double iHeight)
{
  return ShfRectangleSketch(iContainer, iOrigin, iH, iV, iWidth, iHeight);
}

// Gives a parameter a fixed value by first switching off every relation that outputs to it. A
// relation left active could compute the parameter again and replace iValue.
void SetStored(const QorIRweParm_var& iParm, double iValue)
{
  QorListValQorIRweRelation_var relations = iParm->ListRelations(QorRweRelationsOutput);
  // The library's lists count from 1, so the loop runs up to and including Size(); the other list
  // accesses in these tests follow the same rule.
  for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(iParm))->SetStoredValue(iValue);
}
}  // namespace

// Fixture with one part, its sheet parameters and one bend that has no walls yet. Tests that need
// walls call Walls() or create their own, and those that depend on given dimensions call Sheet()
// first.
class ShfBendDataTest : public ShfPartTest {
protected:
  // ASSERT failures here are fatal, so GoogleTest does not run the test body and the tests can use
  // data and samples without checking them again.
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
    ASSERT_EQ(factory->CreateBend(part, bend, 1), 1);
    data = QorIBend_var(static_cast<QorBaseUnknown*>(bend));
    samples = QorIShfBreakSamples_var(static_cast<QorBaseUnknown*>(bend));
    ASSERT_TRUE(data);
    ASSERT_TRUE(samples);
  }
  // Chooses where the bend's K-factor comes from. True puts the DIN formula on the sheet
  // parameters; false switches off whatever drives the sheet's KFactor, after which GetKFactor
  // answers with the bend's own parameter.
  void DinFormula(bool iActive)
  {
    QorIShePart_var parameters(static_cast<QorBaseUnknown*>(shePart));
    if (iActive) {
      parameters->ActivateDINKFactorFormula();
    } else {
      QorListValQorIRweRelation_var relations = Parm(shePart, "KFactor")->ListRelations(QorRweRelationsOutput);
      for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
    }
  }
  // The thickness is the part's, shared by the bend.
  void Sheet(double iRadius, double iThickness)
  {
    SetStored(Parm(shePart, "Thickness"), iThickness);
    SetStored(Parm(bend, "BendRadius"), iRadius);
  }
  // The L-bracket's walls: a base 100 x 50 on z = 0 (thickness up) and a side wall 50 wide and 40 high at
  // x = 100 (thickness towards -x).
  void Walls()
  {
    // Here iH x iV is (1,0,0) x (0,1,0) = +z, so the base thickens upwards. A failed ASSERT in
    // this helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(factory->CreateWall(part, Rectangle(cont, QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                  QorMathDirection(0, 1, 0), 100, 50),
                                  wall1, 0),
              1);
    // iH is z and iV is y, so iH x iV is -x and the side wall thickens back over the base. With
    // thickness 2 its inner face lies at x = 98.
    ASSERT_EQ(factory->CreateWall(part, Rectangle(cont, QorMathPoint(100, 0, 0), QorMathDirection(0, 0, 1),
                                                  QorMathDirection(0, 1, 0), 40, 50),
                                  wall2, 0),
              1);
    ASSERT_EQ(data->SetWall1(wall1), 1);
    ASSERT_EQ(data->SetWall2(wall2), 1);
  }

  // wall1 and wall2 stay empty until a test creates them, and creating them is not enough: the
  // bend knows them only after SetWall1 and SetWall2.
  QorISpecObject_var shePart, bend, wall1, wall2;
  // data and samples are two interfaces of the same bend object, so an angle set through samples
  // is what data computes with, and an allowance computed through data is read back through
  // samples.
  QorIBend_var data;
  QorIShfBreakSamples_var samples;
};

// The expected values fit K = 0.25 * (1 + log10(2R/T)) held between 0 and 0.5. R 1, T 2 gives
// log10(1) = 0 and K 0.25; R 2, T 1 gives 0.25 * 1.60206 = 0.400515. R 0.05, T 2 comes out
// negative and is raised to 0, while R 20, T 1 gives 0.65 and is cut to 0.5. Only the ratio
// counts, so R 4, T 2 equals R 2, T 1.
TEST_F(ShfBendDataTest, DinKFactorFollowsRadiusAndThicknessAndOtherwiseTheBendsOwn)
{
  DinFormula(true);
  struct Case {
    double radius, thickness, k;
  } cases[] = {{1, 2, 0.25}, {0.05, 2, 0.0}, {20, 1, 0.5}, {2, 1, 0.400515}, {4, 2, 0.400515}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.radius << " T " << c.thickness);
    Sheet(c.radius, c.thickness);
    // Starts outside the range 0 to 0.5, so a getter that writes nothing cannot pass, not even in
    // the case that expects 0.
    double k = -1;
    EXPECT_EQ(data->GetKFactor(k), 1);
    EXPECT_NEAR(k, c.k, 5e-7);
    EXPECT_NEAR(QorShfDinKFactor(c.radius, c.thickness), c.k, 5e-7);
  }
  DinFormula(false);
  // The sheet still has R 4 and T 2, for which the DIN formula gives 0.400515, so reading 0.33
  // shows that the formula no longer takes part.
  SetStored(Parm(bend, "KFactor"), 0.33);
  double k = -1;
  data->GetKFactor(k);
  EXPECT_DOUBLE_EQ(k, 0.33);
}

// R 2, T 1, K 0.5. A negative stored angle develops as its absolute value, not as 270 degrees.
TEST_F(ShfBendDataTest, AllowanceAndDevelopedLengthFollowTheAngle)
{
  DinFormula(false);
  Sheet(2, 1);
  SetStored(Parm(bend, "KFactor"), 0.5);
  QorISpecObject_var allowanceParm;
  samples->GetAllowanceParm(allowanceParm);
  ASSERT_TRUE(allowanceParm);
  // With a the absolute angle, open = 180 - a and length = open in radians * (R + K * T), here *
  // 2.5. For 90 that is 1.5708 * 2.5 = 3.92699. The allowance takes off 2 * (R + T) * tan(open /
  // 2): at 120, 2.61799 - 6 * tan(30) = -0.84611. Above an open angle of 90 the deduction is 2 *
  // (R + T) without the tangent, so 30 gives 6.54498 - 6 = 0.54498.
  struct Case {
    double angle, allowance, length, open;
  } cases[] = {{90, -2.07301, 3.92699, 90}, {30, 0.54498, 6.54498, 150}, {120, -0.84611, 2.61799, 60},
               {-90, -2.07301, 3.92699, 90}, {180, 0.0, 0.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    samples->SetAngle(c.angle);
    EXPECT_EQ(data->ComputeAllowance(), 1);
    double allowance = 0, length = 0, open = 0;
    samples->GetAllowance(allowance);
    EXPECT_NEAR(allowance, c.allowance, 5e-6);
    EXPECT_EQ(data->GetBendLength(length), 1);
    EXPECT_NEAR(length, c.length, 5e-6);
    data->GetOpenAngle(open);
    EXPECT_NEAR(open, c.open, 1e-9);
    // The unfolding side asks for the bend length through this second interface and must get the
    // same developed length as QorIBend gives.
    QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(bend));
    double mapped = 0;
    requirements->GetBendLength(mapped);
    EXPECT_NEAR(mapped, c.length, 5e-6);
  }
}

// A bend-table row within 2.5 degrees of the bend's angle owns the allowance: the formula writes nothing
// and the row's value stays.
TEST_F(ShfBendDataTest, BendTableRowLeavesTheAllowanceToTheTable)
{
  TempDir dir;
  dir.Write("allow.txt", "Thickness;BendRadius;OpenAngle;Allowance\n2;4;1.6126800;-4.4\n");  // 92.4 degrees
  // The row for radius 4 carries K-factor 0.4 and the path of the allowance file, so the bend
  // table is reached through the radius table and not set on the bend directly.
  dir.Write("radius.txt", "BendRadius;KFactor;BendTable\n4;0.4;" + dir.File("allow.txt") + "\n");
  Parm(shePart, "RadiusTableParm")->ValuateString(dir.File("radius.txt").c_str());
  // The radius table has to be read first, because its row names the file that UpdateFromBendTable
  // then reads.
  ASSERT_EQ(samples->UpdateFromRadiusTable(), 1);
  ASSERT_EQ(samples->UpdateFromBendTable(), 1);
  // The row stands at 92.4 degrees. 90 and 94.8 are both 2.4 away and keep -4.4; 95 is 2.6 away
  // and 80 is 12.4 away, so both go to the formula. The table cases come first, which means that
  // 95 must also overwrite the -4.4 left in the parameter.
  struct Case {
    double angle;
    bool fromTable;
  } cases[] = {{90, true}, {94.8, true}, {95, false}, {80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    samples->SetAngle(c.angle);
    data->ComputeAllowance();
    double allowance = 0, k = 0;
    samples->GetAllowance(allowance);
    data->GetKFactor(k);
    // The formula's expected value uses the K-factor the bend reports at that moment, so this
    // checks who owns the allowance and not a fixed K.
    EXPECT_NEAR(allowance, c.fromTable ? -4.4 : QorShfBendAllowance(4, 2, k, c.angle), 1e-9);
  }
}

// The orientation setters answer 0 and so does InvertOrientation1; InvertOrientation2 answers 1. Each
// writes its value, and inverting twice gives it back.
TEST_F(ShfBendDataTest, OrientationSettersAnswers)
{
  int o1 = 0, o2 = 0;
  EXPECT_EQ(data->SetOrientation1(-1), 0);
  EXPECT_EQ(data->SetOrientation2(1), 0);
  data->GetOrientation1(o1);
  data->GetOrientation2(o2);
  EXPECT_EQ(o1, -1);
  EXPECT_EQ(o2, 1);
  EXPECT_EQ(data->InvertOrientation1(), 0);
  EXPECT_EQ(data->InvertOrientation2(), 1);
  data->GetOrientation1(o1);
  data->GetOrientation2(o2);
  EXPECT_EQ(o1, 1);
  EXPECT_EQ(o2, -1);
  EXPECT_EQ(data->InvertOrientation1(), 0);
  EXPECT_EQ(data->InvertOrientation2(), 1);
  data->GetOrientation1(o1);
  data->GetOrientation2(o2);
  EXPECT_EQ(o1, -1);
  EXPECT_EQ(o2, 1);
}

TEST_F(ShfBendDataTest, OrientationsAxisAndAngleOfTwoPerpendicularWalls)
{
  Walls();
  Sheet(4, 2);
  // Both orientations and the angle start at values that are wrong for these walls, so the 1, 1
  // and 90 expected below can only come from the computation.
  data->SetOrientation1(-1);
  data->SetOrientation2(-1);
  samples->SetAngle(30);
  ASSERT_EQ(data->ComputeOrientations(), 1);
  int o1 = 0, o2 = 0;
  data->GetOrientation1(o1);
  data->GetOrientation2(o2);
  EXPECT_EQ(o1, 1);   // +z towards the side wall
  EXPECT_EQ(o2, 1);   // -x towards the base
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(bend));
  int s1 = 0, s2 = 0;
  requirements->GetFirstOrientation(s1);
  requirements->GetSecondOrientation(s2);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(s2, 1);

  // Both orientations are 1, so each wall's plane moves by R + T = 6 to its thickness side: z = 0
  // goes to z = 6 and x = 100 goes to x = 94. The axis is where the two moved planes meet.
  // ComputeOrientations has to run before this, since the stored signs choose the offsets.
  QorMathAxis axis;
  ASSERT_EQ(data->GetBendAxis(axis), 1);
  // The centre of the bend: the inner corner (98, 2) moved by R into the bend.
  EXPECT_NEAR(axis.GetOrigin().GetX(), 94, 1e-9);
  EXPECT_NEAR(axis.GetOrigin().GetZ(), 6, 1e-9);
  EXPECT_NEAR(axis.GetFirstDirection().GetZ(), -1, 1e-12);
  EXPECT_NEAR(axis.GetSecondDirection().GetX(), 1, 1e-12);
  // The frame is right-handed: the first direction crossed with the second, (0,0,-1) x (1,0,0),
  // gives (0,-1,0), which is the direction of the bend line.
  EXPECT_NEAR(axis.GetThirdDirection().GetY(), -1, 1e-12);
  ASSERT_EQ(data->ComputeAngle(), 1);
  double angle = 0;
  samples->GetAngle(angle);
  EXPECT_NEAR(angle, 90, 1e-9);

  // Read on the folded build: the walls are the bend's, the orientation the build's own.
  QorISpecObject_var folded;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(bend))->GetComponent(0, folded);
  QorIBend_var onFolded(static_cast<QorBaseUnknown*>(folded));
  ASSERT_TRUE(onFolded);
  QorISpecObject_var w;
  EXPECT_EQ(onFolded->GetWall1(w), 1);
  EXPECT_TRUE(w == wall1);
}

// The walls and the transformation list a bend keeps between questions answer every change at the next
// question: a wall set, the attribute written directly, an undo and a redo, a list put in the list's place.
TEST_F(ShfBendDataTest, KeptWallsAndListFollowEveryChange)
{
  Walls();
  // Asks the bend again on each call, so every check below goes through whatever the bend has kept
  // from the question before.
  auto wall = [&](int iSide) {
    QorISpecObject_var w;
    EXPECT_EQ(iSide == 1 ? data->GetWall1(w) : data->GetWall2(w), 1);
    return w;
  };
  EXPECT_TRUE(wall(1) == wall1);
  EXPECT_TRUE(wall(2) == wall2);
  // Closes what came before, so that the step recorded next holds the SetWall1 alone and one Undo
  // brings wall1 back.
  QorUndoLog::Commit();
  QorUndoLog::Begin();
  ASSERT_EQ(data->SetWall1(wall2), 1);
  QorUndoLog::End();
  EXPECT_TRUE(wall(1) == wall2);
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_TRUE(wall(1) == wall1);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_TRUE(wall(1) == wall2);
  // Writes the attribute without going through SetWall2. A kept wall that is refreshed only in the
  // setters would still answer wall2 here.
  ASSERT_TRUE(SUCCEEDED(QorShmAttr(bend, QorUnicodeString("Wall2"))->SetSpecObject(wall1, 0, 0, 0)));
  EXPECT_TRUE(wall(2) == wall1);

  QorIShmMapListTransfo_var own, other, now;
  ASSERT_EQ(data->GetListTransfo(own), 1);
  ASSERT_EQ(QorIShmMapRequirements_var(static_cast<QorBaseUnknown*>(wall1))->GetListTransfo(other), 1);
  // The two lists must be different objects, otherwise the check after the replacement would pass
  // without any change being noticed.
  ASSERT_TRUE(own && other && !(own == other));
  ASSERT_TRUE(SUCCEEDED(QorShmAttr(bend, QorUnicodeString("ListTransfo"))->SetSpecObject(other, 0, 0, 0)));
  data->GetListTransfo(now);
  EXPECT_TRUE(now == other);
}

// A plane moves by (R + T) along s D when s = 1, by R when s = -1; parallel walls have no axis.
TEST(ShfBendAxis, PlanesMoveByTheOrientedOffset)
{
  // Builds a wall frame by hand, with no part or feature, so the axis computation is tested on its
  // own. The direction and the plane's normal are the same vector, and the sign tells which way
  // along it the bend lies.
  auto frame = [](const QorMathVector& iDirection, const QorMathPoint& iOrigin, int iSign) {
    QorShfWallFrame f;
    f.valid = f.hasPlane = true;
    f.direction = iDirection;
    f.plane = QorMathPlane(iOrigin, iDirection);
    f.sign = iSign;
    return f;
  };
  // R is 4 and T is 2. The first frame is the plane z = 0, so s1 decides z; the second is x = 0,
  // so s2 decides x. With s1 = -1 and s2 = 1 the planes move to z = -4 and x = 6.
  struct Case {
    int s1, s2;
    double x, z;
  } cases[] = {{1, 1, 6, 6}, {-1, 1, 6, -4}, {1, -1, -4, 6}, {-1, -1, -4, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s1 << " " << c.s2);
    QorMathAxis axis;
    ASSERT_EQ(QorShfComputeBendAxis(frame(QorMathVector(0, 0, 1), QorMathPoint(), c.s1),
                                    frame(QorMathVector(1, 0, 0), QorMathPoint(), c.s2), 4, 2, axis),
              1);
    EXPECT_NEAR(axis.GetOrigin().GetZ(), c.z, 1e-9);
    EXPECT_NEAR(axis.GetOrigin().GetX(), c.x, 1e-9);
  }
  // The planes z = 0 and z = 5 never meet, so the answer is 0 and the caller's axis must keep its
  // origin at 7, 7, 7.
  QorMathAxis untouched(QorMathPoint(7, 7, 7), QorMathI, QorMathJ, QorMathK);
  EXPECT_EQ(QorShfComputeBendAxis(frame(QorMathVector(0, 0, 1), QorMathPoint(), 1),
                                  frame(QorMathVector(0, 0, -1), QorMathPoint(0, 0, 5), 1), 4, 2, untouched),
            0);
  EXPECT_NEAR(untouched.GetOrigin().GetX(), 7, 0);
}

TEST_F(ShfBendDataTest, CoplanarOrMissingWallsGiveNoAxisAndKeepTheAngle)
{
  samples->SetAngle(33);
  QorMathAxis axis;
  EXPECT_EQ(data->GetBendAxis(axis), 0);
  // No walls are set yet. ComputeAngle still answers 1, so its return value does not tell whether
  // an angle was found; only the unchanged 33 shows that nothing was written.
  EXPECT_EQ(data->ComputeAngle(), 1);
  // Two walls side by side in z = 0. Both exist and are valid, but their planes coincide and give
  // no line of intersection.
  ASSERT_EQ(factory->CreateWall(part, Rectangle(cont, QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 50, 50), wall1, 0), 1);
  ASSERT_EQ(factory->CreateWall(part, Rectangle(cont, QorMathPoint(50, 0, 0), QorMathI, QorMathJ, 50, 50), wall2, 0), 1);
  data->SetWall1(wall1);
  data->SetWall2(wall2);
  EXPECT_EQ(data->GetBendAxis(axis), 0);
  data->ComputeAngle();
  double angle = 0;
  samples->GetAngle(angle);
  EXPECT_DOUBLE_EQ(angle, 33);
}

// Codes 1 to 6 are types 0 to 5; setting a type switches the default's formula off.
TEST_F(ShfBendDataTest, ExtremityTypeCodes)
{
  QorListValQorISpecObject_var extremities;
  ASSERT_EQ(data->GetBendExtremities(extremities), 1);
  ASSERT_EQ(extremities.Size(), 2);
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(extremities[1]));
  QorIRweParm_var code = Parm(extremities[1], "BendExtremityType");
  ASSERT_TRUE(extremity);
  ASSERT_TRUE(code);
  // Reading takes 1 off a code from 1 to 6, so 6 is type 5 and 3 is type 2. The codes 7, 0 and -3
  // lie outside the range and read as type 0.
  struct Stored {
    int code, type;
  } stored[] = {{7, 0}, {1, 0}, {6, 5}, {0, 0}, {-3, 0}, {3, 2}};
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.code);
    code->ValuateInteger(s.code);
    int type = -1;
    extremity->GetBendExtremityType(type);
    EXPECT_EQ(type, s.type);
  }
  // Taken before any type is set, so the same relation can be examined once the setter has
  // switched it off.
  QorIRweRelation_var formula = code->ListRelations(QorRweRelationsOutput)[1];
  ASSERT_TRUE(formula);
  // Writing adds 1 to a type from 0 to 5. A type outside that range is stored as code 0 and the
  // setter still answers 1; code 0 then reads back as type 0.
  struct Set {
    int type, code;
  } sets[] = {{6, 0}, {-1, 0}, {0, 1}, {5, 6}, {2, 3}};
  for (const Set& s : sets) {
    SCOPED_TRACE(s.type);
    EXPECT_EQ(extremity->SetBendExtremityType(s.type), 1);
    EXPECT_EQ(code->GetIntegerValue(), s.code);
  }
  EXPECT_FALSE(formula->IsActivated());
  // The sheet's default changes to 5, but the code keeps the 3 from the last set, because the
  // formula that carried the default is off.
  Parm(shePart, "BendExtremityType")->ValuateInteger(5);
  EXPECT_EQ(code->GetIntegerValue(), 3);
}

// An extremity without its parameters: the parameter getters answer 1 with an empty handle, the values
// read 0; a type cannot be stored, which the setter reports (0) rather than a success.
TEST_F(ShfBendDataTest, ExtremityWithoutParameters)
{
  // Instantiated directly from the start-up and not by the bend factory, which is why it has no
  // parameters. QorAdopt lets the handle take over the reference that Instanciate returns.
  QorISpecObject_var bare(StartUp("BendExtremity")->Instanciate("", cont, 0), QorAdopt);
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(bare));
  ASSERT_TRUE(extremity);
  using Getter = int (QorIBendExtremity::*)(QorISpecObject_var&);
  for (Getter getter : {&QorIBendExtremity::GetBendExtremityTypeParm, &QorIBendExtremity::GetReliefRadialLengthParm,
                        &QorIBendExtremity::GetReliefAxialLengthParm}) {
    // Filled with another object beforehand, so a getter that answers 1 but leaves the handle
    // alone is caught.
    QorISpecObject_var parm = shePart;  // emptied by the getter
    EXPECT_EQ((extremity.operator->()->*getter)(parm), 1);
    EXPECT_FALSE(parm);
  }
  int type = 4;
  EXPECT_EQ(extremity->GetBendExtremityType(type), 1);
  EXPECT_EQ(type, 0);
  double axial = 9;
  EXPECT_EQ(extremity->GetReliefAxialLength(axial), 1);
  EXPECT_EQ(axial, 0);
  EXPECT_EQ(extremity->SetBendExtremityType(2), 0);
  EXPECT_EQ(extremity->GetBendExtremityType(type), 1);
  EXPECT_EQ(type, 0);
  // With its parameter the getter gives it.
  QorListValQorISpecObject_var extremities;
  data->GetBendExtremities(extremities);
  QorISpecObject_var parm;
  EXPECT_EQ(QorIBendExtremity_var(static_cast<QorBaseUnknown*>(extremities[1]))->GetBendExtremityTypeParm(parm), 1);
  EXPECT_TRUE(parm == Held(extremities[1], "BendExtremityType"));
}

TEST_F(ShfBendDataTest, CornerReliefListsKeepOrderAndRemoveEveryOccurrence)
{
  QorListValQorISpecObject_var relieves;
  int manage = 7;
  // On a bend without any corner relief setting the getters answer 0, yet the manage value is
  // still written: 7 becomes 0. Removing all from nothing is a success, while removing an empty
  // handle is not.
  EXPECT_EQ(data->GetCornerRelieves(relieves), 0);
  EXPECT_EQ(data->GetManageCornerRelieves(manage), 0);
  EXPECT_EQ(manage, 0);
  EXPECT_EQ(data->RemoveAllCornerRelieves(), 1);
  EXPECT_EQ(data->RemoveCornerRelief(QorBaseUnknown_var()), 0);

  std::vector<QorISpecObject_var> r;
  for (int i = 0; i < 3; ++i)
    r.push_back(Rectangle(cont, QorMathPoint(0, 0, 10.0 * i), QorMathI, QorMathJ, 1, 1));
  // Each call appends, and duplicates are kept: r0, r1, r1, r2, r1 makes five entries. Removing r1
  // once takes out all three of its entries and leaves r0, r2 in their order.
  for (const QorISpecObject_var& x : {r[0], r[1], r[1], r[2], r[1]}) data->SetCornerRelieves(x);
  ASSERT_EQ(data->GetCornerRelieves(relieves), 1);
  ASSERT_EQ(relieves.Size(), 5);
  EXPECT_EQ(data->RemoveCornerRelief(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(r[1]))), 1);
  data->GetCornerRelieves(relieves);
  ASSERT_EQ(relieves.Size(), 2);
  EXPECT_TRUE(relieves[1] == r[0]);
  EXPECT_TRUE(relieves[2] == r[2]);

  data->SetBuildCornerRelieves(r[2]);
  EXPECT_EQ(QorShmAttr(bend, "BuildCornerRelieves")->GetQuality(), 1);
  EXPECT_EQ(QorShmAttr(bend, "CornerRelieves")->GetQuality(), 0);
  ASSERT_EQ(data->GetBuildCornerRelieves(relieves), 1);
  EXPECT_EQ(relieves.Size(), 1);

  // The value is kept as a flag: 5 reads back as 1, and 0 as 0.
  data->SetManageCornerRelieves(5);
  EXPECT_EQ(data->GetManageCornerRelieves(manage), 1);
  EXPECT_EQ(manage, 1);
  data->SetManageCornerRelieves(0);
  data->GetManageCornerRelieves(manage);
  EXPECT_EQ(manage, 0);
}

TEST_F(ShfBendDataTest, TransformationListAndNegativeShapesAreMadeOnce)
{
  QorIShmMapListTransfo_var first, second;
  ASSERT_EQ(data->GetListTransfo(first), 1);
  ASSERT_TRUE(first);
  // The first question creates the list; the second must return the same object, since
  // transformations stored in a replaced list would be lost to the bend.
  data->GetListTransfo(second);
  EXPECT_TRUE(first == second);
  QorISpecObject_var folded;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(bend))->GetComponent(0, folded);
  QorIBend_var onFolded(static_cast<QorBaseUnknown*>(folded));
  QorISpecObject_var left, again, none;
  ASSERT_EQ(onFolded->GetNegativeShapeFeature(1, left), 1);
  ASSERT_TRUE(left);
  onFolded->GetNegativeShapeFeature(1, again);
  EXPECT_TRUE(left == again);
  // Side 1 has a negative shape feature, but 3 is not a side and gives an empty handle.
  onFolded->GetNegativeShapeFeature(3, none);
  EXPECT_FALSE(none);
  QorBody_var body;
  // Answer 1 means that the feature for the side exists, not that it has a shape, so callers must
  // test the body as well.
  EXPECT_EQ(onFolded->GetNegativeShape(1, body), 1);
  EXPECT_FALSE(body);  // not built yet
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(bend));
  int type = 0;
  requirements->GetTransfoType(type);
  EXPECT_EQ(type, 3);
}

namespace {
// The operator tests' box maker on the part's geometry.
struct PartGeometry : ShmGeoTest {
  explicit PartGeometry(const QorIContainer_var& iContainer)
  {
    f = QorGeoFactory_var(QorIPrtContainer_var(static_cast<QorBaseUnknown*>(iContainer))->GetGeometricContainer());
  }
  // TestBody is pure virtual in testing::Test, so the struct could not be instantiated without
  // this empty override.
  void TestBody() override {}
  using ShmGeoTest::Box;
};

// Asks the bend for its axis lines under the given request and returns them by value. It uses
// EXPECT because ASSERT returns without a value and cannot be used in a function that returns one.
std::vector<QorMathLine> Axes(const QorISpecObject_var& iBend, const char* iRequest)
{
  QorIGenFeatureRequest_var request(static_cast<QorBaseUnknown*>(iBend));
  EXPECT_TRUE(request);
  QorListPtr<QorMathLine> lines;
  if (request) {
    EXPECT_EQ(request->GetAdditionalAxis(iRequest, lines), S_OK);
  }
  std::vector<QorMathLine> out;
  // The request hands over lines allocated on the heap; each is copied and then deleted here, so
  // callers have nothing to release.
  for (QorMathLine* l : lines) {
    out.push_back(*l);
    delete l;
  }
  return out;
}
}  // namespace

// The extent of the axis is the extent of the folded result's vertices along it, for an oblique axis too.
TEST_F(ShfBendDataTest, AxisRequestSpansTheFoldedResultAlongTheAxis)
{
  QorISpecObject_var folded;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(bend))->GetComponent(0, folded);
  EXPECT_TRUE(Axes(bend, "").empty());  // no folded result yet

  const double s = std::sqrt(0.5);
  ASSERT_EQ(factory->CreateWall(part, Rectangle(cont, QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 10, 10), wall1, 0), 1);
  // This wall stands upright on the diagonal of the first, so the bend axis runs along (1, 1, 0),
  // oblique to the box's edges.
  ASSERT_EQ(factory->CreateWall(part, Rectangle(cont, QorMathPoint(0, 0, 0), QorMathDirection(s, s, 0), QorMathK, 10, 10),
                                wall2, 0),
            1);
  data->SetWall1(wall1);
  data->SetWall2(wall2);
  PartGeometry geometry(cont);
  QorListValQorBaseUnknown_var bodies;
  bodies.Append(QorBaseUnknown_var(geometry.Box(0, 0, 0, 10, 10, 10)));
  QorMfSetResultBodies(folded, bodies);

  // Request names are matched with their case: "unfolded" is answered like the empty request, with
  // the folded axis, and only "Unfolded" asks for the flat one.
  for (const char* request : {"", "unfolded"}) {
    SCOPED_TRACE(request);
    std::vector<QorMathLine> lines = Axes(bend, request);
    ASSERT_EQ(lines.size(), 1u);
    // Along (s, s, 0) the box's vertices project from 0 to 10s + 10s = 14.142, so the line's
    // vector is 10 in x and 10 in y, up to its sense.
    QorMathVector d = lines[0].GetVector();
    EXPECT_NEAR(d.Norm(), 20 * s, 1e-9);  // the box's diagonal along (1, 1, 0), not a box around the box
    EXPECT_NEAR(std::fabs(d.GetX()), 10, 1e-9);
    EXPECT_NEAR(d.GetZ(), 0, 1e-9);
  }
  // Unfolded without any stored transformation of the first wall: nothing.
  EXPECT_TRUE(Axes(bend, "Unfolded").empty());
}

TEST_F(ShfBendDataTest, BendIsNeverCopiedAndAUserBendMayBeDeleted)
{
  QorIMechanicalCCP_var mechanical(static_cast<QorBaseUnknown*>(bend));
  QorICCPable_var ccp(static_cast<QorBaseUnknown*>(bend));
  ASSERT_TRUE(mechanical);
  ASSERT_TRUE(ccp);
  EXPECT_EQ(mechanical->CanBeCopied(), 0);
  QorListValQorBaseUnknown_var objects;
  objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(bend)));
  int answer = 7;
  QorUnicodeString message("x");
  // The refusal is in the answer, not in the return code, which stays S_OK. The message is emptied
  // too, so the caller has no text to show.
  EXPECT_EQ(ccp->CanBeCopied(objects, answer, message), S_OK);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(message.ToUtf8(), "");
  answer = 0;
  ccp->CanBeDeleted(objects, answer, message);
  EXPECT_EQ(answer, 1);
}

// Corner-relief settings on a bend: type codes 1 to 3, mode stored as 1 or 2, the bends met, the building
// bend.
TEST_F(ShfBendDataTest, CornerReliefSettingsAndBends)
{
  QorICornerRelief_var relief(static_cast<QorBaseUnknown*>(bend));
  ASSERT_TRUE(relief);
  int type = 0, mode = 7;
  // Without the setting the getter answers 0 but still writes a usable default: type 1, and mode 0
  // below.
  EXPECT_EQ(relief->GetCornerReliefType(type), 0);  // no setting on this bend yet
  EXPECT_EQ(type, 1);
  EXPECT_EQ(relief->GetCornerRelievesMode(mode), 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(relief->ClearBends(), 0);
  EXPECT_EQ(relief->RemoveBend(QorBaseUnknown_var()), 0);

  QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(cont));
  // Adds the two settings to the bend by hand, as an attribute pointing to an integer parameter;
  // from here on the getters answer 1.
  for (const char* key : {"CornerReliefType", "CornerRelievesMode"}) {
    bend->AddAttribute(key, 23, 0);
    QorIRweParm_var parm = parms->CreateInteger(key, 1);
    QorShmAttr(bend, key)->SetSpecObject(parm, 0, 0, 0);
  }
  QorIRweParm_var typeParm = Parm(bend, "CornerReliefType"), modeParm = Parm(bend, "CornerRelievesMode");
  // Type codes 1 to 3 read as themselves and others as 1. For the mode only a stored 2 reads as 1;
  // everything else, 0 and 4 included, reads as 0.
  struct Code {
    int stored, type, mode;
  } codes[] = {{0, 1, 0}, {1, 1, 0}, {2, 2, 1}, {3, 3, 0}, {4, 1, 0}};
  for (const Code& c : codes) {
    SCOPED_TRACE(c.stored);
    typeParm->ValuateInteger(c.stored);
    modeParm->ValuateInteger(c.stored);
    EXPECT_EQ(relief->GetCornerReliefType(type), 1);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(relief->GetCornerRelievesMode(mode), 1);
    EXPECT_EQ(mode, c.mode);
  }
  // A type outside 1 to 3 is stored as 0 and the setter still answers 1; reading that 0 later
  // gives type 1.
  for (const auto& [set, stored] : std::vector<std::pair<int, int>>{{5, 0}, {2, 2}, {-1, 0}}) {
    EXPECT_EQ(relief->SetCornerReliefType(set), 1);
    EXPECT_EQ(typeParm->GetIntegerValue(), stored);
  }

  // A change of mode drops the bend's corner reliefs; the same mode again keeps them.
  std::vector<QorISpecObject_var> r;
  for (int i = 0; i < 2; ++i) r.push_back(Rectangle(cont, QorMathPoint(0, 0, 10.0 * i), QorMathI, QorMathJ, 1, 1));
  // A stored 1 is mode 0, so setting mode 0 changes nothing and the relief r[0] stays. Setting
  // mode 1 stores 2, which is a real change and empties the list.
  modeParm->ValuateInteger(1);
  data->SetCornerRelieves(r[0]);
  EXPECT_EQ(relief->SetCornerRelievesMode(0), 1);
  QorListValQorISpecObject_var held;
  data->GetCornerRelieves(held);
  EXPECT_EQ(held.Size(), 1);
  EXPECT_EQ(relief->SetCornerRelievesMode(1), 1);
  EXPECT_EQ(modeParm->GetIntegerValue(), 2);
  data->GetCornerRelieves(held);
  EXPECT_EQ(held.Size(), 0);

  // "Bends": appended in order, every occurrence removed.
  QorISpecObject_var other, third;
  factory->CreateBend(part, other, 1);
  factory->CreateBend(part, third, 1);
  QorListValQorISpecObject_var bends;
  for (const QorISpecObject_var& b : {other, third, third, other, third}) bends.Append(b);
  relief->CreateBends(bends);
  EXPECT_EQ(QorShmAttr(bend, "Bends")->GetQuality(), 1);
  EXPECT_EQ(relief->RemoveBend(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(third))), 1);
  relief->GetBends(bends);
  ASSERT_EQ(bends.Size(), 2);
  EXPECT_TRUE(bends[1] == other);
  EXPECT_TRUE(bends[2] == other);
  EXPECT_EQ(relief->ClearBends(), 1);
  relief->GetBends(bends);
  EXPECT_EQ(bends.Size(), 0);

  // The building bend: the one bend whose "BuildCornerRelieves" holds the relief.
  QorICornerRelief_var onRelief(static_cast<QorBaseUnknown*>(other));
  QorISpecObject_var building;
  EXPECT_EQ(onRelief->GetBuildingBend(building), 0);
  data->SetBuildCornerRelieves(other);
  EXPECT_EQ(onRelief->GetBuildingBend(building), 1);
  EXPECT_TRUE(building == bend);
  // With two bends holding the same relief the owner is ambiguous: the answer is 0 and the handle,
  // which still held the first bend, is emptied.
  QorIBend_var(static_cast<QorBaseUnknown*>(third))->SetBuildCornerRelieves(other);
  EXPECT_EQ(onRelief->GetBuildingBend(building), 0);
  EXPECT_FALSE(building);
}

TEST(ShfCornerReliefLibrary, MadeByItsExtensionAndAddsNothing)
{
  QorShfCornerReliefExt ext;
  EXPECT_EQ(ext.CreateInstance(nullptr), E_POINTER);
  void* made = nullptr;
  ASSERT_EQ(ext.CreateInstance(&made), S_OK);
  ASSERT_TRUE(made);
  // A cast from void* is not checked, so the type named here has to be exactly the one
  // CreateInstance stored.
  auto* library = static_cast<QorShfCornerReliefLibrary*>(made);
  // Each call returns a new empty list that the caller owns and deletes. A shared list would be
  // deleted twice below.
  QorListValQorBaseUnknown_var* first = library->AddLibrary();
  QorListValQorBaseUnknown_var* second = library->AddLibrary();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->Size(), 0);
  delete first;
  delete second;
  library->Release();
  EXPECT_EQ(QorShfCornerReliefPropPreCond(nullptr, IID_QorICornerRelief), 1);
  EXPECT_EQ(QorShfCornerReliefSlaveCond(nullptr, IID_QorICornerRelief), 0);
}
