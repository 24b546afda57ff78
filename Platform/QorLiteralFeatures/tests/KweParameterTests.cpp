// Parameters: kinds and units, stored values, text form, manipulators, user access, value-change events.
#include "KweTestSupport.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// The units policy through the parameters (the system's own examples).
TEST_F(KweTest, ParameterUnits)
{
  QorIRweParm_var t = Length("Thickness", 0);
  t->Valuate(0.002);
  EXPECT_DOUBLE_EQ(Stored(t), 2.0);
  SetStored(t, 4.0);
  EXPECT_DOUBLE_EQ(t->GetValue(), 0.004);
  EXPECT_EQ(t->GetValueText().ToUtf8(), "4mm");
  EXPECT_EQ(t->GetKind(), QorKweMagnitude::Length);
  EXPECT_EQ(t->GetMagnitude()->GetName().ToUtf8(), "LENGTH");

  QorIRweParm_var a = Angle("Angle", kPi / 2);
  EXPECT_NEAR(Stored(a), 90.0, 1e-12);
  EXPECT_EQ(a->GetValueText().ToUtf8(), "90deg");
  SetStored(a, 45);
  EXPECT_NEAR(a->GetValue(), kPi / 4, 1e-15);

  QorIRweParm_var k = Real("KFactor", 0.35);
  EXPECT_DOUBLE_EQ(Stored(k), 0.35);
  EXPECT_EQ(k->GetValueText().ToUtf8(), "0.35");

  QorIRweParm_var n = factory->CreateInteger("BendExtremityType", 1);
  n->ValuateInteger(2);
  EXPECT_EQ(n->GetIntegerValue(), 2);
  EXPECT_DOUBLE_EQ(Stored(n), 2.0);
  n->Valuate(2.6);
  EXPECT_EQ(n->GetIntegerValue(), 3);
  EXPECT_EQ(n->GetValueText().ToUtf8(), "3");

  QorIRweParm_var b = factory->CreateBoolean("Activity", QorRwe::True);
  EXPECT_EQ(b->GetBooleanValue(), QorRwe::True);
  EXPECT_EQ(b->GetValueText().ToUtf8(), "true");
  EXPECT_EQ(b->SetValueFromText("false"), S_OK);
  EXPECT_EQ(b->GetBooleanValue(), QorRwe::False);

  QorIRweParm_var s = factory->CreateString("RadiusTable", "");
  EXPECT_EQ(s->ValuateString("/tmp/r.txt"), S_OK);
  EXPECT_EQ(s->GetStringValue().ToUtf8(), "/tmp/r.txt");
  EXPECT_EQ(s->Valuate(1.0), E_FAIL);
  EXPECT_EQ(t->ValuateString("x"), E_FAIL);

  // Text form: a number without unit is a stored value.
  EXPECT_EQ(t->SetValueFromText("3"), S_OK);
  EXPECT_DOUBLE_EQ(Stored(t), 3.0);
  EXPECT_EQ(t->SetValueFromText("0.005m"), S_OK);
  EXPECT_DOUBLE_EQ(Stored(t), 5.0);
  EXPECT_EQ(t->SetValueFromText("5deg"), E_FAIL);
  EXPECT_EQ(t->SetValueFromText("five"), E_FAIL);
  EXPECT_DOUBLE_EQ(Stored(t), 5.0);
  EXPECT_EQ(t->Valuate(std::nan("")), E_FAIL);
  EXPECT_DOUBLE_EQ(Stored(t), 5.0);

  // Names are the features' names: unique in the container.
  EXPECT_EQ(Name(t), "Thickness");
  EXPECT_EQ(Name(Length("Thickness", 0.001)), "Thickness.1");
}

// Manipulators limit interactive editing only.
TEST_F(KweTest, ManipulatorAndUserAccess)
{
  QorIRweParm_var w = Length("WallPerLength", 0);
  QorIParmManipulator_var m = factory->CreateManipulator();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->HasRange(), 0);
  EXPECT_EQ(m->SetRange(0.0001, QorRwe::True, 99999, QorRwe::True), S_OK);
  EXPECT_EQ(m->SetStep(1.0), S_OK);
  EXPECT_EQ(w->SetManipulator(m), S_OK);
  // Set after the manipulator was given: the parameter's manipulator sees it.
  EXPECT_EQ(m->SetRange(0.0001, QorRwe::True, 500, QorRwe::False), S_OK);
  QorIParmManipulator_var got = w->GetManipulator();
  ASSERT_TRUE(got);
  double lo = 0, hi = 0;
  QorRwe::Boolean loIn = QorRwe::False, hiIn = QorRwe::True;
  EXPECT_EQ(got->GetRange(lo, loIn, hi, hiIn), S_OK);
  EXPECT_EQ(lo, 0.0001);
  EXPECT_EQ(hi, 500);
  EXPECT_EQ(loIn, QorRwe::True);
  EXPECT_EQ(hiIn, QorRwe::False);
  EXPECT_EQ(got->GetStep(), 1.0);
  EXPECT_EQ(m->SetRange(5, QorRwe::True, 1, QorRwe::True), E_FAIL);

  // A programmatic valuation below the lower bound is accepted.
  EXPECT_EQ(w->Valuate(0), S_OK);
  EXPECT_EQ(w->GetValue(), 0);
  // A user edit is refused outside the range, bounds flagged as given.
  EXPECT_EQ(w->EditStoredValue(0), E_FAIL);
  EXPECT_EQ(w->EditStoredValue(500), E_FAIL);
  EXPECT_EQ(w->EditStoredValue(0.0001), S_OK);
  EXPECT_EQ(w->EditStoredValue(499), S_OK);
  EXPECT_DOUBLE_EQ(Stored(w), 499);
  EXPECT_EQ(got->Clamp(900), 500);

  EXPECT_EQ(w->GetUserAccess(), QorRweAccessEditable);
  EXPECT_EQ(w->SetUserAccess(0), S_OK);
  EXPECT_EQ(w->GetUserAccess(), 0);
  EXPECT_EQ(w->SetUserAccess(7), E_FAIL);
  EXPECT_EQ(w->SetEditorOption(QorRwe::True), S_OK);
  EXPECT_EQ(w->GetEditorOption(), QorRwe::True);

  // A manipulator belongs to its parameter: deleting the parameter deletes it.
  int before = MemberCount();
  QorICutAndPastable_var ccp(cont);
  QorListValQorBaseUnknown_var objects, boundary;
  objects.Append(QorBaseUnknown_var(w.Ptr()));
  ASSERT_EQ(ccp->BoundaryRemove(boundary, &objects, nullptr), 0);
  EXPECT_EQ(boundary.Size(), 2);
  ccp->Remove(boundary, nullptr);
  EXPECT_EQ(MemberCount(), before - 2);
}

// A write that leaves the value unchanged dispatches nothing; a change dispatches once, after the
// relations reading the parameter were evaluated.
TEST_F(KweTest, ValueChangeEvents)
{
  QorIRweParm_var r = Length("BendRadius", 0.004);
  QorIRweParm_var t = Length("Thickness", 0.002);
  QorIRweParm_var k = Real("KFactor", 0.35);
  ASSERT_TRUE(Formula("DINNormaFormula", k, {r, t}, "log(min(100,max(20*a1,a2)/a2))/log(100)/2"));
  EventCounter onR(r), onK(k);
  double kSeenInEvent = -1;
  onR.onEvent = [&] { kSeenInEvent = k->GetValue(); };

  r->Valuate(0.004);
  SetStored(r, 4.0);
  EXPECT_EQ(onR.count, 0);
  EXPECT_EQ(onK.count, 0);

  SetStored(r, 10.0);
  EXPECT_EQ(onR.count, 1);
  EXPECT_NEAR(onR.oldValue, 0.004, 1e-15);
  EXPECT_NEAR(onR.newValue, 0.010, 1e-15);
  EXPECT_EQ(onK.count, 1);
  EXPECT_DOUBLE_EQ(kSeenInEvent, 0.5);  // the K-factor was already up to date

  // A change that does not move the output dispatches on the input only.
  SetStored(r, 12.0);
  EXPECT_EQ(onR.count, 2);
  EXPECT_EQ(onK.count, 1);

  // Undo and redo of a change send the event once the value is back.
  QorUndoLog::Commit();
  SetStored(r, 1.0);
  QorUndoLog::Commit();
  int rBefore = onR.count;
  double seen = 0;
  onR.onEvent = [&] { seen = Stored(r); };
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_DOUBLE_EQ(Stored(r), 12.0);
  EXPECT_DOUBLE_EQ(seen, 12.0);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.5);
  EXPECT_GT(onR.count, rBefore);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_DOUBLE_EQ(Stored(r), 1.0);
  EXPECT_DOUBLE_EQ(seen, 1.0);

  // Text parameters.
  QorIRweParm_var s = factory->CreateString("RadiusTable", "a");
  EventCounter onS(s);
  s->ValuateString("a");
  EXPECT_EQ(onS.count, 0);
  s->ValuateString("b");
  EXPECT_EQ(onS.count, 1);
}
