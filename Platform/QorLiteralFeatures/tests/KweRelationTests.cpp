// Relations and formulas: the system's K-factor and bend-allowance texts, propagation, activation,
// cycles, refusals, relation lists, linear relations, relation sets and deletion.
#include "KweTestSupport.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
const char* kDin = "log(min(100,max(20*a1,a2)/a2))/log(100)/2";
const char* kAllowance = "(a1+a2*a3)*(PI-abs(a4))-2*(a1+a2)*tan(min((PI-abs(a4)),(PI/2))/2)";
}  // namespace

class KweBend : public KweTest {
protected:
  void SetUp() override
  {
    KweTest::SetUp();
    radius = Length("BendRadius", 0.004);
    thickness = Length("Thickness", 0.002);
    kfactor = Real("KFactor", 0.35);
    angle = Angle("Angle", kPi / 2);
    allowance = Length("Allowance", 0);
    din = Formula("DINNormaFormula", kfactor, {radius, thickness}, kDin);
    ASSERT_TRUE(din) << QorKweServices::GetLastError().ToUtf8();
    din->SetOption(1);
    allow = Formula("Allowance Formula", allowance, {radius, thickness, kfactor, angle}, kAllowance);
    ASSERT_TRUE(allow) << QorKweServices::GetLastError().ToUtf8();
  }
  QorIRweParm_var radius, thickness, kfactor, angle, allowance;
  QorIRweRelationExp_var din, allow;
};

// The K-factor text on parameters, in stored millimetres.
TEST_F(KweBend, DinKFactorFollowsRadiusAndThickness)
{
  EXPECT_NEAR(kfactor->GetValue(), 0.4005150, 5e-8);  // created 0.35, superseded at once
  struct Case {
    double radius, thickness, k;
  } cases[] = {{0, 1, 0}, {1, 1, 0.325257}, {2, 1, 0.400515}, {5, 1, 0.5}, {12, 2, 0.5}, {0.1, 2, 0}};
  for (const Case& c : cases) {
    SetStored(thickness, c.thickness);
    SetStored(radius, c.radius);
    EXPECT_NEAR(kfactor->GetValue(), c.k, 5e-7) << c.radius << " / " << c.thickness;
  }
  EXPECT_EQ(din->GetOption(), 1);
  EXPECT_EQ(din->GetComment().ToUtf8(), "");
  EXPECT_EQ(din->GetBody().ToUtf8(), kDin);
}

// The bend-allowance text at 90 degrees: the allowance follows the radius, the thickness and the
// K-factor that the DIN formula computes from them.
TEST_F(KweBend, BendAllowanceAtRightAngle)
{
  EXPECT_NEAR(Stored(allowance), -4.4586, 5e-5);  // R 4 mm, T 2 mm, K 0.400515
  SetStored(radius, 2);
  SetStored(thickness, 1);
  EXPECT_NEAR(kfactor->GetValue(), 0.400515, 1e-6);
  EXPECT_NEAR(Stored(allowance), -2.2293, 5e-5);
  // Angle 45 degrees: (R + T K)(pi - pi/4) - 2 (R + T) tan(pi/4).
  SetStored(angle, 45);
  double r = 0.002, t = 0.001, k = kfactor->GetValue();
  EXPECT_NEAR(allowance->GetValue(), (r + t * k) * (3 * kPi / 4) - 2 * (r + t), 1e-15);
}

// While active a relation keeps its output up to date; deactivated it leaves it; re-activated it
// evaluates at once.
TEST_F(KweBend, ActivationAndPropagation)
{
  EXPECT_EQ(din->IsActivated(), 1);
  EXPECT_EQ(din->Deactivate(), S_OK);
  EXPECT_EQ(din->IsActivated(), 0);
  SetStored(radius, 50);
  EXPECT_NEAR(kfactor->GetValue(), 0.4005150, 5e-8);
  EXPECT_EQ(din->Evaluate(), QorRwe::False);  // inactive: nothing
  EXPECT_NEAR(kfactor->GetValue(), 0.4005150, 5e-8);
  // The allowance still follows its own inputs (the radius changed).
  EXPECT_NEAR(allowance->GetValue(), (0.05 + 0.002 * kfactor->GetValue()) * kPi / 2 - 2 * 0.052, 1e-15);
  // A value written on a parameter driven by an inactive relation stays.
  kfactor->Valuate(0.3);
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.3);
  EXPECT_EQ(din->Activate(), S_OK);
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.5);
  EXPECT_EQ(din->Evaluate(), QorRwe::True);
  // A chain of three relations is evaluated in dependency order after one change.
  QorIRweParm_var a = Real("A", 1), b = Real("B", 0), c = Real("C", 0), d = Real("D", 0);
  ASSERT_TRUE(Formula("CfromAB", c, {a, b}, "a1+a2"));
  ASSERT_TRUE(Formula("BfromA", b, {a}, "10*a1"));
  ASSERT_TRUE(Formula("DfromC", d, {c, b}, "a1*a2"));
  EXPECT_DOUBLE_EQ(d->GetValue(), 110);
  EventCounter onD(d);
  a->Valuate(2);
  EXPECT_DOUBLE_EQ(b->GetValue(), 20);
  EXPECT_DOUBLE_EQ(c->GetValue(), 22);
  EXPECT_DOUBLE_EQ(d->GetValue(), 440);
  EXPECT_EQ(onD.count, 1);
}

// A relation that would close a cycle is refused with an error and changes nothing.
TEST_F(KweTest, CycleOfRelationsIsRefused)
{
  QorIRweParm_var p1 = Real("P1", 1), p2 = Real("P2", 0), p3 = Real("P3", 0);
  QorIRweRelationExp_var r12 = Formula("R12", p2, {p1}, "a1+1");
  QorIRweRelationExp_var r23 = Formula("R23", p3, {p2}, "a1*2");
  ASSERT_TRUE(r12 && r23);
  int members = MemberCount();
  std::string err = Raises<QorInternalError>([&] { Formula("R31", p1, {p3}, "a1"); });
  EXPECT_NE(err.find("cycle"), std::string::npos) << err;
  EXPECT_EQ(MemberCount(), members);  // nothing left behind
  EXPECT_DOUBLE_EQ(p1->GetValue(), 1);
  EXPECT_NE(Raises<QorInternalError>([&] { Formula("Self", p1, {p1}, "a1+1"); }), "");
  // Built inactive, the closing relation is refused at activation and stays inactive.
  r12->Deactivate();
  QorIRweRelationExp_var r31 = Formula("R31", p1, {p3}, "a1-1");
  ASSERT_TRUE(r31);
  EXPECT_NE(Raises<QorInternalError>([&] { r12->Activate(); }), "");
  EXPECT_EQ(r12->IsActivated(), 0);
  p3->Valuate(7);
  EXPECT_DOUBLE_EQ(p1->GetValue(), 6);
  EXPECT_DOUBLE_EQ(p2->GetValue(), 2);  // r12 inactive
  // The modeler's linear relation is checked the same way.
  EXPECT_NE(Raises<QorInternalError>([&] { factory->CreateLinearRelation("L", "", "", p1, p3, 1.0, 0.0); }), "");
}

// Formulas that cannot be made: the factory answers no relation and says why.
TEST_F(KweTest, FormulaRefusals)
{
  QorIRweParm_var a = Real("A", 1), b = Real("B", 2), out = Real("Out", 0);
  int members = MemberCount();
  struct Case {
    const char* body;
    int inputs;
    const char* words;
  } cases[] = {
      {"a1+", 2, "at position 4"},
      {"sinh(a1)", 2, "unknown function 'sinh' at position 1"},
      {"a3", 2, "uses a3 but has 2 inputs"},
      {"a1*)", 1, "at position 4"},
  };
  for (const Case& c : cases) {
    std::vector<QorIRweParm*> ins = {a, b};
    ins.resize(size_t(c.inputs));
    EXPECT_FALSE(Formula("F", out, ins, c.body)) << c.body;
    EXPECT_NE(QorKweServices::GetLastError().ToUtf8().find(c.words), std::string::npos)
        << QorKweServices::GetLastError().ToUtf8();
  }
  QorIParmManipulator_var m = factory->CreateManipulator();
  QorListValQorBaseUnknown_var ins;
  ins.Append(QorBaseUnknown_var(a.Ptr()));
  EXPECT_FALSE(factory->CreateFormula("F", "", "", m, ins, "a1", nullptr, QorRwe::False));
  EXPECT_NE(QorKweServices::GetLastError().ToUtf8().find("not a parameter"), std::string::npos);
  ins.Append(QorBaseUnknown_var(m.Ptr()));
  EXPECT_FALSE(factory->CreateFormula("F", "", "", out, ins, "a1", nullptr, QorRwe::False));
  EXPECT_NE(QorKweServices::GetLastError().ToUtf8().find("input a2"), std::string::npos);
  EXPECT_EQ(MemberCount(), members + 1);  // the manipulator only
  EXPECT_DOUBLE_EQ(out->GetValue(), 0);
  ASSERT_TRUE(Formula("Ok", out, {a}, "a1*3"));
  EXPECT_EQ(QorKweServices::GetLastError().ToUtf8(), "");
}

// An evaluation error leaves the output alone and tells where.
TEST_F(KweTest, EvaluationErrorKeepsOutput)
{
  QorIRweParm_var a = Real("A", 2), out = Real("Out", 0);
  QorIRweRelationExp_var f = Formula("Inverse", out, {a}, "1/(a1-2)");
  ASSERT_TRUE(f);  // made, but its first evaluation failed
  EXPECT_DOUBLE_EQ(out->GetValue(), 0);
  EXPECT_NE(f->GetDiagnostic().ToUtf8().find("division by zero at position 2"), std::string::npos)
      << f->GetDiagnostic().ToUtf8();
  a->Valuate(4);
  EXPECT_DOUBLE_EQ(out->GetValue(), 0.5);
  EXPECT_EQ(f->GetDiagnostic().ToUtf8(), "");
  a->Valuate(2);
  EXPECT_EQ(f->Evaluate(), QorRwe::False);
  EXPECT_DOUBLE_EQ(out->GetValue(), 0.5);
  // A new body that does not parse is refused; the old one stays.
  EXPECT_EQ(f->SetBody("1/(a1-"), E_FAIL);
  EXPECT_EQ(f->GetBody().ToUtf8(), "1/(a1-2)");
  EXPECT_EQ(f->SetBody("a1*a1"), S_OK);
  EXPECT_DOUBLE_EQ(out->GetValue(), 4);
  // A text argument in an arithmetic formula.
  QorIRweParm_var s = factory->CreateString("S", "x");
  QorIRweRelationExp_var g = Formula("G", out, {s}, "a1+1");
  ASSERT_TRUE(g);
  EXPECT_NE(g->GetDiagnostic().ToUtf8().find("a1 is a text"), std::string::npos);
}

// A formula that is a single argument copies any value kind.
TEST_F(KweTest, CopyFormulaCopiesEveryKind)
{
  QorIRweParm_var ps = factory->CreateString("PartTable", "/data/radii.txt");
  QorIRweParm_var bs = factory->CreateString("BendTable", "");
  ASSERT_TRUE(Formula("DefaultValue", bs, {ps}, "a1"));
  EXPECT_EQ(bs->GetStringValue().ToUtf8(), "/data/radii.txt");
  ps->ValuateString("/data/other.txt");
  EXPECT_EQ(bs->GetStringValue().ToUtf8(), "/data/other.txt");

  QorIRweParm_var pi = factory->CreateInteger("PartType", 2), bi = factory->CreateInteger("Type", 1);
  ASSERT_TRUE(Formula("BendExtremityTypeFormula", bi, {pi}, "a1"));
  EXPECT_EQ(bi->GetIntegerValue(), 2);
  pi->ValuateInteger(5);
  EXPECT_EQ(bi->GetIntegerValue(), 5);

  QorIRweParm_var pr = Length("PartRadius", 0.004), br = Length("BendRadius", 0.001);
  ASSERT_TRUE(Formula("DefaultValue", br, {pr}, "a1"));
  EXPECT_DOUBLE_EQ(Stored(br), 4.0);

  // A real expression into an integer is rounded.
  QorIRweParm_var half = Real("Half", 2.5);
  ASSERT_TRUE(Formula("Round", bi, {half}, "a1*1"));
  EXPECT_EQ(bi->GetIntegerValue(), 3);
  // A number into a text, a text into a number.
  QorIRweParm_var txt = factory->CreateString("Txt", "");
  ASSERT_TRUE(Formula("ToText", txt, {pr}, "a1"));
  EXPECT_EQ(txt->GetStringValue().ToUtf8(), "4mm");
  QorIRweParm_var num = Length("Num", 0);
  ASSERT_TRUE(Formula("FromText", num, {txt}, "a1"));
  EXPECT_DOUBLE_EQ(Stored(num), 4.0);
}

// Relation lists: selector 2 answers the relations writing the parameter, selector 0 every relation
// using it, both in creation order; the valuating relation is the active one, else the last.
TEST_F(KweBend, RelationListsAndValuatingRelation)
{
  QorIRweParm_var partK = Real("PartKFactor", 0.3);
  QorIRweRelationExp_var user = Formula("UserFormula", kfactor, {partK}, "a1");
  ASSERT_TRUE(user);
  auto names = [](const QorListValQorIRweRelation_var& l) {
    std::vector<std::string> r;
    for (auto& x : l) r.push_back(Name(x));
    return r;
  };
  EXPECT_EQ(names(kfactor->ListRelations(2)), (std::vector<std::string>{"DINNormaFormula", "UserFormula"}));
  EXPECT_EQ(names(kfactor->ListRelations(0)),
            (std::vector<std::string>{"DINNormaFormula", "Allowance Formula", "UserFormula"}));
  EXPECT_EQ(names(radius->ListRelations(2)), std::vector<std::string>{});
  EXPECT_EQ(names(radius->ListRelations(0)), (std::vector<std::string>{"DINNormaFormula", "Allowance Formula"}));
  // Both active: the one activated last wrote last.
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.3);
  din->Deactivate();
  EXPECT_EQ(Name(kfactor->GetValuatingRelation()), "UserFormula");
  user->Deactivate();
  din->Activate();
  EXPECT_EQ(Name(kfactor->GetValuatingRelation()), "DINNormaFormula");
  din->Deactivate();
  EXPECT_EQ(Name(kfactor->GetValuatingRelation()), "UserFormula");  // none active: the last
  EXPECT_FALSE(radius->GetValuatingRelation());
  // The outputs and inputs of a relation.
  EXPECT_EQ(Name(allow->GetOutput()), "Allowance");
  QorListValQorIRweParm_var ins = allow->ListInputs();
  ASSERT_EQ(ins.Size(), 4);
  EXPECT_EQ(Name(ins[1]), "BendRadius");
  EXPECT_EQ(Name(ins[4]), "Angle");
  // A user edit takes the parameter from its active relation.
  user->Activate();
  EXPECT_EQ(kfactor->EditStoredValue(0.45), S_OK);
  EXPECT_EQ(user->IsActivated(), 0);
  EXPECT_DOUBLE_EQ(kfactor->GetValue(), 0.45);
}

// The two-parameter relation p2 := a p1 + b.
TEST_F(KweTest, LinearRelation)
{
  QorIRweParm_var l1 = Length("ExtrudeLength1", 0.02), l2 = Length("ExtrudeLength2", 0.005);
  QorIRweRelation_var rel = factory->CreateLinearRelation("ExtrudeLengthFormula", "", "", l1, l2, 1.0, 0.0);
  ASSERT_TRUE(rel);
  EXPECT_DOUBLE_EQ(Stored(l2), 20);
  rel->Deactivate();
  SetStored(l1, 30);
  EXPECT_DOUBLE_EQ(Stored(l2), 20);
  rel->Activate();
  EXPECT_DOUBLE_EQ(Stored(l2), 30);
  QorIRweRelation_var twice = factory->CreateLinearRelation("Twice", "", "", l1, Length("L3", 0), 2.0, 0.001);
  ASSERT_TRUE(twice);
  EXPECT_NEAR(Stored(twice->GetOutput()), 61, 1e-12);
  EXPECT_FALSE(factory->CreateLinearRelation("Bad", "", "", l1, factory->CreateString("S", ""), 1.0, 0.0));
  EXPECT_FALSE(QorIRweRelationExp_var(rel.Ptr()));
  EXPECT_FALSE(QorIDesignTable_var(rel.Ptr()));
}

// Deleting a parameter deletes the relations reading or writing it.
TEST_F(KweBend, DeletingParameterRemovesItsRelations)
{
  QorIRweParm_var other = Real("Other", 0);
  QorIRweRelationExp_var keep = Formula("Keep", other, {thickness}, "a1*2");
  ASSERT_TRUE(keep);
  QorKweServices::AddToCurrentRelationSet(din, nullptr);
  int members = MemberCount();
  QorICutAndPastable_var ccp(cont);
  QorListValQorBaseUnknown_var objects, boundary;
  objects.Append(QorBaseUnknown_var(radius.Ptr()));
  ASSERT_EQ(ccp->BoundaryRemove(boundary, &objects, nullptr), 0);
  ccp->Remove(boundary, nullptr);
  EXPECT_EQ(MemberCount(), members - 3);  // the radius, the DIN and allowance formulas
  EXPECT_EQ(kfactor->ListRelations(0).Size(), 0);
  EXPECT_EQ(thickness->ListRelations(0).Size(), 1);
  EXPECT_EQ(QorEditorContext::RelationSet()->ListRelations().Size(), 0);
  thickness->Valuate(0.003);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.006);
  // Asking a relation's life cycle to end deletes it.
  LifeCycleObject_var(keep.Ptr())->remove(0);
  EXPECT_EQ(MemberCount(), members - 4);
  thickness->Valuate(0.004);
  EXPECT_DOUBLE_EQ(other->GetValue(), 0.006);
}

// The relation set of the current editor's document.
TEST_F(KweBend, RelationSets)
{
  EXPECT_EQ(QorKweServices::AddToCurrentRelationSet(din, nullptr), S_OK);
  EXPECT_EQ(QorKweServices::AddToCurrentRelationSet(allow, QorIParmPublisher_var()), S_OK);
  EXPECT_EQ(QorKweServices::AddToCurrentRelationSet(din, nullptr), S_OK);  // once
  EXPECT_EQ(QorKweServices::AddToCurrentRelationSet(radius, nullptr), E_FAIL);
  QorIRelationSet_var set = QorEditorContext::RelationSet();
  ASSERT_TRUE(set);
  QorListValQorIRweRelation_var rels = set->ListRelations();
  ASSERT_EQ(rels.Size(), 2);
  EXPECT_EQ(Name(rels[1]), "DINNormaFormula");
  EXPECT_EQ(QorEditorContext::RemoveFromCurrentRelSet(din), S_OK);
  EXPECT_EQ(set->ListRelations().Size(), 1);
  EXPECT_EQ(QorEditorContext::RemoveFromCurrentRelSet(din), E_FAIL);
  // Another document made current has its own set.
  QorDocument* other = QorDocumentServices::New("QorPart");
  QorEditorContext::SetCurrentDocument(other);
  EXPECT_EQ(QorEditorContext::RelationSet()->ListRelations().Size(), 0);
  QorEditorContext::SetCurrentDocument(doc);
  EXPECT_EQ(QorEditorContext::RelationSet()->ListRelations().Size(), 1);
  // The factory's first operation and the literals root.
  EXPECT_EQ(factory->InitLiterals(), S_OK);
  QorILiteralsRoot_var lr(cont);
  ASSERT_TRUE(lr);
  ASSERT_TRUE(lr->GetLiteralsRoot());
  EXPECT_EQ(lr->GetRelationSet()->ListRelations().Size(), 1);
}

// Publishers and the parameter dictionary.
TEST_F(KweTest, PublishersAndFindParm)
{
  QorISpecObject* su = CreateStartUp("KweTestFeature", "KweTestFeature", "QorISpecObject", cont, "", nullptr);
  ASSERT_TRUE(su);
  QorISpecObject_var startup = Own(su);
  QorISpecAttribute* at = startup->AddAttribute("Thickness", tk_specobject, 0);
  ASSERT_TRUE(at);
  at->Release();
  QorISpecObject_var feature = Own(startup->Instanciate("Feature", cont, 0));
  QorISpecObject_var sub = Own(startup->Instanciate("Sub", cont, 0));
  QorIRweParm_var t = Length("Thickness", 0.002), h = Length("Height", 0.05), deep = Real("Deep", 1);
  QorISpecAttribute* ta = feature->GetAttribute("Thickness");
  ta->SetSpecObject(t, 0, 0, 0);
  ta->Release();
  QorINewDescendants_var(feature)->AddChild(h);
  QorINewDescendants_var(feature)->AddChild(sub);
  QorINewDescendants_var(sub)->AddChild(deep);
  // A relation aggregated under the feature does not publish the parameters it reads.
  QorIRweParm_var outside = Real("Outside", 2);
  QorINewDescendants_var(feature)->AddChild(Formula("Copy", deep, {outside}, "a1"));

  QorIParmPublisher_var pub = QorKweServices::GetPublisher(feature);
  ASSERT_TRUE(pub);
  EXPECT_EQ(pub->ListParameters(0).Size(), 2);
  EXPECT_EQ(pub->ListParameters(1).Size(), 3);
  EXPECT_EQ(Name(QorParmDictionary::FindParm(pub, "Height", true)), "Height");
  EXPECT_EQ(Name(QorParmDictionary::FindParm(pub, "Deep", true)), "Deep");
  EXPECT_FALSE(QorParmDictionary::FindParm(pub, "Outside", true));
  EXPECT_FALSE(QorParmDictionary::FindParm(pub, "Deep", false));
  EXPECT_FALSE(QorParmDictionary::FindParm(nullptr, "Deep", true));
  // The container publishes every parameter; the part (first root) answers the interface itself.
  QorIParmPublisher_var cpub(cont);
  ASSERT_TRUE(cpub);
  EXPECT_EQ(cpub->ListParameters(1).Size(), 4);
  QorListValQorBaseUnknown_var roots = doc->GetRoots();
  ASSERT_GE(roots.Size(), 1);
  EXPECT_TRUE(QorIParmPublisher_var(roots[1].Ptr()));
  // Magnitudes.
  QorIRweMagnitude_var length = QorParmDictionary::FindMagnitude("LENGTH");
  ASSERT_TRUE(length);
  EXPECT_DOUBLE_EQ(length->ToStored(0.002), 2.0);
  EXPECT_EQ(length->GetStoredUnit().ToUtf8(), "mm");
  EXPECT_NEAR(QorParmDictionary::FindMagnitude("ANGLE")->ToSI(180), kPi, 1e-15);
  EXPECT_FALSE(QorParmDictionary::FindMagnitude("MASS"));
}
