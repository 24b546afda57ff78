// The part's sheet-metal parameters: defaults, the DIN K-factor formula, the thickness design table and
// the bend tables.
#include "ShfTestFixture.h"

#include "QorIBendExtremity.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"

#include "QorTestSupport.h"

#include <cmath>

using ShfParametersTest = ShfPartTest;

TEST_F(ShfParametersTest, NewParametersHoldTheDefaultsAndTheDinKFactor)
{
  QorISpecObject_var shePart = MakeShePart();
  ASSERT_TRUE(shePart);
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_TRUE(parameters);

  // Starts at a value no getter should return, so one that leaves its argument untouched is
  // noticed.
  double value = -1;
  EXPECT_EQ(parameters->GetThickness(value), 1);
  EXPECT_DOUBLE_EQ(value, 2.0);  // stored in millimetres
  // The interface gives 2.0 in millimetres while the parameter itself holds metres, 0.002. Mixing
  // the two readings is wrong by a factor of 1000.
  EXPECT_DOUBLE_EQ(Parm(shePart, "Thickness")->GetValue(), 0.002);
  EXPECT_DOUBLE_EQ(Parm(shePart, "BendRadius")->GetValue(), 0.004);
  EXPECT_EQ(Parm(shePart, "RadiusTableParm")->GetStringValue().ToUtf8(), "");
  EXPECT_EQ(parameters->GetKFactor(value), 1);
  // The DIN rule is K = (0.65 + log10(R/T) / 2) / 2. With R = 4 and T = 2 the logarithm is
  // 0.30103, which gives 0.400515.
  EXPECT_NEAR(value, 0.4005150, 5e-8);
  unsigned char active = 0;
  parameters->IsDINKFactorFormulaActive(active);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(Parm(shePart, "BendExtremityType")->GetIntegerValue(), 2);
  EXPECT_DOUBLE_EQ(Parm(shePart, "ReliefRadialLength")->GetValue(), 0.001);
  EXPECT_DOUBLE_EQ(Parm(shePart, "ReliefAxialLength")->GetValue(), 0.002);
  EXPECT_EQ(parameters->GetWallPerLength(value), 1);
  EXPECT_DOUBLE_EQ(value, 0.0);  // below the range's lower bound, kept as given

  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(shePart));
  int type = -1;
  extremity->GetBendExtremityType(type);
  // The interface counts from 0 and the parameter from 1, so the stored 2 checked above reads as 1
  // here.
  EXPECT_EQ(type, 1);
  QorISpecObject_var father(shePart->GetFather(), QorAdopt);
  EXPECT_TRUE(father == part);
}

// Every type set is the type read back, stored one above it.
TEST_F(ShfParametersTest, ExtremityTypeSetIsReadBack)
{
  QorISpecObject_var shePart = MakeShePart();
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(shePart));
  ASSERT_TRUE(extremity);
  for (int set = 0; set <= 5; ++set) {
    int read = -1;
    EXPECT_EQ(extremity->SetBendExtremityType(set), 1);
    extremity->GetBendExtremityType(read);
    EXPECT_EQ(read, set);
    EXPECT_EQ(Parm(shePart, "BendExtremityType")->GetIntegerValue(), set + 1);
  }
}

TEST_F(ShfParametersTest, DinKFactorFollowsRadiusAndThickness)
{
  QorISpecObject_var shePart = MakeShePart();
  struct Case {
    double radius;
    double kFactor;
  } cases[] = {{1.0, 0.5}, {0.0001, 0.0}, {0.00005, 0.0}, {0.004, 0.4005150}};
  // The thickness stays at 0.002, and the result is held between 0 and 0.5. Radius 1.0 has a ratio
  // of 500 and would give about 1.0, so it is cut to 0.5. Radius 0.0001 has a ratio of 0.05 and
  // would give about -0.0003, so it is raised to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    Parm(shePart, "BendRadius")->Valuate(c.radius);
    EXPECT_NEAR(Parm(shePart, "KFactor")->GetValue(), c.kFactor, 5e-8);
  }
}

TEST_F(ShfParametersTest, ActivatingTheDinFormulaDeactivatesAnotherOne)
{
  QorISpecObject_var shePart = MakeShePart();
  QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(cont));
  QorListValQorBaseUnknown_var inputs;
  inputs.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(Parm(shePart, "Thickness"))));
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(shePart));
  unsigned char active = 1;
  // A user formula takes over: the DIN one is left inactive by the knowledge layer's single writer.
  Parm(shePart, "KFactor")->ListRelations(QorRweRelationsOutput)[1]->Deactivate();
  // The constant 0.3 differs from the DIN value of 0.4005150, so the value read from KFactor tells
  // which of the two formulas drives it.
  QorIRweRelationExp_var user =
      parms->CreateFormula("UserK", "", "", Parm(shePart, "KFactor"), inputs, "0.3", nullptr, QorRwe::False);
  ASSERT_TRUE(user);
  user->Activate();
  parameters->IsDINKFactorFormulaActive(active);
  EXPECT_EQ(active, 0);
  EXPECT_NEAR(Parm(shePart, "KFactor")->GetValue(), 0.3, 1e-12);
  // The user formula is not switched off by the test: activating the DIN one has to do it, as both
  // write KFactor.
  parameters->ActivateDINKFactorFormula();
  EXPECT_FALSE(user->IsActivated());
  parameters->IsDINKFactorFormulaActive(active);
  EXPECT_EQ(active, 1);
  EXPECT_NEAR(Parm(shePart, "KFactor")->GetValue(), 0.4005150, 5e-8);
}

TEST_F(ShfParametersTest, ThicknessDesignTableReplacesTheTypedValuesOnlyWhenReadable)
{
  TempDir dir;
  dir.Write("thick.txt", "Thickness;BendRadius;KFactor\n3;6;0.42\n1;2;0.3\n");
  QorISpecObject_var shePart = MakeShePart();
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(shePart));

  struct Bad {
    const char* name;
    // A null text means the file is never written, which is the missing file case.
    const char* text;
  } bad[] = {{"missing", nullptr},
             {"nocolumn.txt", "BendRadius;KFactor\n6;0.42\n"},
             {"badnumber.txt", "Thickness;BendRadius;KFactor\n3;six;0.42\n"},
             {"norow.txt", "Thickness;BendRadius;KFactor\n"},
             {"ragged.txt", "Thickness;BendRadius;KFactor\n3;6\n"}};
  // Each file is refused for a different reason: absent, no Thickness column, a word for a number,
  // no row, a short row. A refusal must change nothing. In badnumber.txt the thickness 3 is
  // readable before the bad cell, yet the part must stay at 0.002 with the DIN formula active.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    if (b.text) dir.Write(b.name, b.text);
    EXPECT_EQ(parameters->CreateDesignTable(dir.File(b.name).c_str()), 0);
    QorIDesignTable_var table;
    EXPECT_EQ(parameters->GetDesignTable(table), 0);
    EXPECT_DOUBLE_EQ(Parm(shePart, "Thickness")->GetValue(), 0.002);
    unsigned char active = 0;
    parameters->IsDINKFactorFormulaActive(active);
    EXPECT_EQ(active, 1);
  }

  // The first row applies as soon as the table is made: 3 and 6 in the file become 0.003 and
  // 0.006. The table also gives KFactor, so the DIN formula has to be inactive.
  ASSERT_EQ(parameters->CreateDesignTable(dir.File("thick.txt").c_str()), 1);
  QorIDesignTable_var table;
  ASSERT_EQ(parameters->GetDesignTable(table), 1);
  unsigned char active = 1;
  parameters->IsDINKFactorFormulaActive(active);
  EXPECT_EQ(active, 0);
  EXPECT_DOUBLE_EQ(Parm(shePart, "Thickness")->GetValue(), 0.003);
  EXPECT_DOUBLE_EQ(Parm(shePart, "BendRadius")->GetValue(), 0.006);
  EXPECT_NEAR(Parm(shePart, "KFactor")->GetValue(), 0.42, 1e-12);
  // Configurations count from 1, so 2 selects the row "1;2;0.3" and the thickness becomes 0.001.
  table->SetCurrentConfiguration(2);
  EXPECT_DOUBLE_EQ(Parm(shePart, "Thickness")->GetValue(), 0.001);

  // A missing file keeps the table in place.
  EXPECT_EQ(parameters->CreateDesignTable(dir.File("missing").c_str()), 0);
  QorIDesignTable_var still;
  ASSERT_EQ(parameters->GetDesignTable(still), 1);
  EXPECT_TRUE(still == table);
  // The chosen row survives the refused file too; a return to the first row would read 0.003.
  EXPECT_DOUBLE_EQ(Parm(shePart, "Thickness")->GetValue(), 0.001);

  // A second readable file replaces the first table.
  dir.Write("thin.txt", "Thickness;KFactor\n0.5;0.25\n");
  // This file has no BendRadius column and is still accepted, whereas the one without Thickness
  // was refused.
  ASSERT_EQ(parameters->CreateDesignTable(dir.File("thin.txt").c_str()), 1);
  QorIDesignTable_var second;
  ASSERT_EQ(parameters->GetDesignTable(second), 1);
  // The handles are compared as objects, so this shows a new table and not the first one filled
  // again.
  EXPECT_FALSE(second == table);
  EXPECT_DOUBLE_EQ(Parm(shePart, "Thickness")->GetValue(), 0.0005);
  EXPECT_NEAR(Parm(shePart, "KFactor")->GetValue(), 0.25, 1e-12);
}
