// The feature factory: walls, bends with their formulas and extremities, punches, stamps, and the checks
// made before anything is created.
#include "ShfTestFixture.h"

#include "QorIBendExtremity.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmPart.h"

#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorTestSupport.h"

using ShfFactoryTest = ShfPartTest;

// Both walls must hold the part's own Thickness parameter, not a copy of its value, so the test
// compares the held objects before it compares any number.
TEST_F(ShfFactoryTest, FirstWallIsTheReferenceAndSharesThePartThickness)
{
  // The sheet-metal parameters have to exist before the first creation, since the factory raises
  // without them.
  QorISpecObject_var shePart = MakeShePart();
  QorISpecObject_var first, second;
  ASSERT_EQ(factory->CreateWall(part, QorISpecObject_var(), first, 0), 1);
  ASSERT_EQ(factory->CreateWall(part, QorISpecObject_var(), second, 1), 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetType().ToUtf8(), "Wall");
  QorISpecObject_var reference;
  QorIShePart_var(static_cast<QorBaseUnknown*>(shePart))->GetReferenceFeature(reference);
  EXPECT_TRUE(reference == first);
  EXPECT_TRUE(Held(first, "Thickness") == Held(shePart, "Thickness"));
  EXPECT_TRUE(Held(second, "Thickness") == Held(shePart, "Thickness"));
  // One write through the part is read back through the second wall with no update in between,
  // which works only while the parameter is shared.
  Parm(shePart, "Thickness")->Valuate(0.003);
  EXPECT_DOUBLE_EQ(Parm(second, "Thickness")->GetValue(), 0.003);
  // No sketch was passed to CreateWall, so the attribute must hold nothing.
  EXPECT_FALSE(Held(first, "Sketch"));
}

TEST_F(ShfFactoryTest, NewBendAllowanceFollowsItsAngle)
{
  QorISpecObject_var shePart = MakeShePart();
  QorISpecObject_var bend;
  ASSERT_EQ(factory->CreateBend(part, bend, 1), 1);
  ASSERT_TRUE(bend);
  EXPECT_TRUE(Held(bend, "Thickness") == Held(shePart, "Thickness"));
  EXPECT_DOUBLE_EQ(Parm(bend, "Angle")->GetValue(), QorPI / 2);
  EXPECT_NEAR(Parm(bend, "KFactor")->GetValue(), 0.4005150, 5e-8);
  EXPECT_DOUBLE_EQ(Parm(bend, "BendRadius")->GetValue(), 0.004);

  // These are millimetres, as Stored returns them, whereas GetValue gives the same radius as
  // 0.004.
  const double r = 4.0, t = 2.0, k = Parm(bend, "KFactor")->GetValue();
  struct Case {
    double degrees;
    double allowance;
    double length;
  } cases[] = {{90, -4.458560, 7.541440},
               {120, -1.900576, 5.027627},
               {60, -1.944746, 10.055254},
               {30, 0.569067, 12.569067},
               {180, 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    // Valuate takes radians. The allowance is read straight afterwards without an update, so its
    // formula has to follow the angle by itself.
    Parm(bend, "Angle")->Valuate(c.degrees * QorDegreeToRadian);
    EXPECT_NEAR(Stored(bend, "Allowance"), c.allowance, 5e-7);
    EXPECT_NEAR((r + k * t) * (QorPI - c.degrees * QorDegreeToRadian), c.length, 5e-7);
  }

  QorISpecAttribute_var extremities(bend->GetAttribute("BendExtremity"), QorAdopt);
  ASSERT_TRUE(extremities);
  ASSERT_EQ(extremities->Size(), 2);
  QorISpecObject_var extremity(extremities->GetSpecObject(1), QorAdopt);
  EXPECT_EQ(extremity->GetType().ToUtf8(), "BendExtremity");
  // Starts at a value that the check below refuses, so a call that writes nothing is noticed.
  int type = -1;
  QorIBendExtremity_var(static_cast<QorBaseUnknown*>(extremity))->GetBendExtremityType(type);
  EXPECT_EQ(type, 1);
  // The part's defaults reach the extremities through their formulas.
  Parm(shePart, "ReliefRadialLength")->Valuate(0.0015);
  EXPECT_DOUBLE_EQ(Parm(extremity, "ReliefRadialLength")->GetValue(), 0.0015);
  // The bend follows the part's radius through its default formula.
  Parm(shePart, "BendRadius")->Valuate(0.005);
  EXPECT_DOUBLE_EQ(Parm(bend, "BendRadius")->GetValue(), 0.005);
}

TEST_F(ShfFactoryTest, BendTableSampleMatchesWithinTheAngleToleranceAndTheLengthTolerance)
{
  TempDir dir;
  // For an angle of 90 the tolerance must admit 2.4 degrees and refuse 2.5. The refused row stands
  // before the good one of the same thickness, so the search has to carry on past it.
  dir.Write("allow.txt", "Thickness;BendRadius;OpenAngle;Allowance\n"
                         "0.72;4;1.6126800;-3.1\n"     // 92.4 degrees
                         "2;4;1.6144296;-4.5\n"        // 92.5 degrees
                         "2;4;1.6126800;-4.4\n");      // 92.4 degrees
  // The BendTable cell is the only place that gives the bend the path of allow.txt, so the radius
  // table must be read before the bend table.
  dir.Write("radius.txt", "BendRadius;KFactor;BendTable\n4;0.4;" + dir.File("allow.txt") + "\n");
  QorISpecObject_var shePart = MakeShePart();
  QorISpecObject_var bend;
  ASSERT_EQ(factory->CreateBend(part, bend, 1), 1);
  Parm(shePart, "RadiusTableParm")->ValuateString(dir.File("radius.txt").c_str());
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(bend));
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->UpdateFromRadiusTable(), 1);
  ASSERT_EQ(samples->UpdateFromBendTable(), 1);

  // The product is not exactly the 0.72 written in the table, so an exact comparison of
  // thicknesses would miss the row.
  EXPECT_EQ(samples->FindTableSample(0.00072 * 1000, 4.0, 90.0), 1);  // 0.7200000000000001 mm
  QorISpecObject_var held;
  samples->GetBendTable(held);
  QorIDesignTable_var table(static_cast<QorBaseUnknown*>(held));
  ASSERT_TRUE(table);
  // Configurations are numbered from 1 in the order of the data rows: the row for 0.72 is 1, the
  // last one 3.
  EXPECT_EQ(table->GetCurrentConfiguration(), 1);
  EXPECT_TRUE(table->IsActivated());
  EXPECT_EQ(samples->FindTableSample(2.0, 4.0, 90.0), 1);  // the 92.5 row is out, the next row is in
  EXPECT_EQ(table->GetCurrentConfiguration(), 3);
  EXPECT_EQ(samples->FindTableSample(3.0, 4.0, 90.0), 0);  // another thickness skips every row
  // A failed search also switches off the table that the earlier matches had activated.
  EXPECT_FALSE(table->IsActivated());

  // Replacing the part's thickness table removes the part's own tables only: the bend keeps its tables.
  dir.Write("thick.txt", "Thickness;KFactor\n3;0.42\n");
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_EQ(parameters->CreateDesignTable(dir.File("thick.txt").c_str()), 1);
  // The first call makes the table; only this second one has a table to replace.
  ASSERT_EQ(parameters->CreateDesignTable(dir.File("thick.txt").c_str()), 1);
  QorIRelationSet_var set = QorKweServices::GetRelationSet(doc);
  QorISpecObject_var bendRadiusTable;
  // Asked for after the replacement, so that it shows what the bend still holds, not what it held
  // before.
  samples->GetRadiusTable(bendRadiusTable);
  ASSERT_TRUE(bendRadiusTable);
  EXPECT_TRUE(set->Contains(bendRadiusTable));
  EXPECT_TRUE(set->Contains(table));
}

TEST_F(ShfFactoryTest, PunchDefaults)
{
  QorISpecObject_var punch;
  ASSERT_EQ(factory->CreatePunch(QorISpecObject_var(), punch), 1);
  ASSERT_TRUE(punch);
  QorISpecAttribute_var type(punch->GetAttribute("Type"), QorAdopt);
  EXPECT_EQ(type->GetInteger(0), 0);
  struct Case {
    const char* name;
    double stored;
  } cases[] = {{"Length1", 4},  {"Length2", 10}, {"Height", 4},  {"Angle1", 80},
               {"Angle2", 0},   {"Radius1", 0},  {"Radius2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Stored(punch, c.name), c.stored, 1e-9);
  }
  // The lists must be present but empty, which is different from a missing attribute.
  for (const char* list : {"UserCuttingFaces", "UserOpenedFaces", "CuttingFaces"}) {
    QorISpecAttribute_var a(punch->GetAttribute(list), QorAdopt);
    ASSERT_TRUE(a) << list;
    EXPECT_EQ(a->Size(), 0);
  }
  // No direction was given to CreatePunch, so this one comes from the creation itself.
  EXPECT_TRUE(Held(punch, "StampingDirection"));
}

TEST_F(ShfFactoryTest, CreationsWithoutParametersRaiseBeforeMakingAnything)
{
  // MakeShePart is deliberately not called here. The count is taken before the four attempts and
  // compared after them, so a feature left behind by any of them shows up.
  const int members = MemberCount();
  QorISpecObject_var out;
  EXPECT_NE(RaisedKey([&] { factory->CreateWall(part, QorISpecObject_var(), out, 0); }), "");
  EXPECT_NE(RaisedKey([&] { factory->CreateBend(part, out, 0); }), "");
  EXPECT_NE(RaisedKey([&] { factory->CreateExtrude(part, QorISpecObject_var(), 0, out); }), "");
  EXPECT_NE(RaisedKey([&] { factory->CreateBendCreator(part, out); }), "");
  EXPECT_EQ(MemberCount(), members);
}

TEST_F(ShfFactoryTest, NullFeatureAndNoOperation)
{
  // Starts non-null, so that a null result afterwards proves the call cleared it.
  QorISpecObject_var out = part;
  EXPECT_EQ(factory->CreateNullFeature(part, out), 1);
  EXPECT_FALSE(out);
  EXPECT_EQ(factory->NoOperation(nullptr, nullptr), 1);
}
