// Tolerancing objects of legacy models: tolerances, TTRS and their reference elements, sets, views, aliases,
// the data administrator, the TTRS and surface services, the filter mark and the product-side view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Kernbase/QorCallback.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorPathElement.h"
#include "LegacyModel/QorLgvBinding.h"
#include "LegacyModel/QorLgvFaces.h"
#include "LgvFixture.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorTestSupport.h"
#include "QorVisualization/QorIGraphicProperties.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

// Checks the objects that wrap tolerancing elements of a legacy model, from the interfaces they
// answer to the services that walk between tolerances, TTRS, surfaces and faces. A test usually
// fills a Model, builds it and binds elements by number through Bound; results are turned into
// element numbers or strings for comparison. Some tests save and reload a model, close it under
// live objects or make a walk fail. The session is emptied around each test because Bound uses
// slot 1 unless told otherwise.
QorBaseUnknown_var Bound(int32_t element, int32_t slot = 1)
{
  return QorBaseUnknown_var(QorIABindInterface(element, "QorBaseUnknown", slot), QorAdopt);
}

// Copies the text and frees the array the getter handed out. A null text gives an empty string, so
// a getter that wrote nothing compares equal to one that returned an empty text. The caller's
// pointer is not reset and must be filled again before further use.
std::wstring Take(wchar_t* text)
{
  std::wstring out = text ? text : L"";
  delete[] text;
  return out;
}

// Interfaces are compared by the address of their IID and in the order returned. The array is
// freed here, but the IIDs it points to are not.
std::vector<const IID*> Interfaces(QorBaseUnknown* object)
{
  QorITPSSemanticValidity_var semantic(object);
  std::vector<const IID*> out;
  if (!semantic) return out;
  int count = 0;
  const IID** list = nullptr;
  if (SUCCEEDED(semantic->GetInterfaces(&count, &list))) out.assign(list, list + count);
  delete[] list;
  return out;
}

// A null list gives -1, which tells it apart from an empty one; Elements then runs no iteration
// and returns an empty vector.
int Count(QorITPSList* list)
{
  int n = -1;
  if (list) list->Count(&n);
  return n;
}

// Element numbers of the items of a list (their bindings).
std::vector<int32_t> Elements(QorITPSList* list)
{
  std::vector<int32_t> out;
  for (int i = 0; i < Count(list); ++i) {
    QorBaseUnknown* item = nullptr;
    list->Item(i, &item);
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(item ? item->GetImpl() : nullptr);
    out.push_back(orvex ? orvex->GetJele() : 0);
    if (item) item->Release();
  }
  return out;
}

// Same result for value lists, which count from 1. A null or unbound item appears as 0, so
// positions stay comparable.
std::vector<int32_t> Elements(const QorListValQorBaseUnknown_var& list)
{
  std::vector<int32_t> out;
  for (int i = 1; i <= list.Size(); ++i) {
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(list[i] ? list[i]->GetImpl() : nullptr);
    out.push_back(orvex ? orvex->GetJele() : 0);
  }
  return out;
}

// One model: a solid with its tolerancing set; TTRS over surface elements; tolerances of every family.
struct Model {
  LgvFixture f{"tps.model"};
  int32_t solid, set, f1, f2, f3, s1, s2, t1, t2, t3, view;
  int32_t flat, datum, target, dimMaxi, dimNumeric, basic, text, note, position;
  // Only fills the fixture. Tests may add elements, classes or links and then call f.build()
  // themselves.
  Model()
  {
    solid = f.solid();
    set = f.tolSet(solid);
    f1 = f.face(), f2 = f.face(), f3 = f.face();
    // The two surfaces share f2, and t1 and t3 both rest on s1. This gives the tests a face with
    // two surfaces and a surface reached from two TTRS.
    s1 = f.surface({f1, f2}, solid);
    s2 = f.surface({f2, f3}, solid);
    t1 = f.ttrs(set, 1, {s1});
    t2 = f.ttrs(set, 1, {s2});
    t3 = f.ttrs(set, 1, {s1});
    // Only t1 gets a name, so aliases can be checked both with a name and without one.
    f.model().Find(t1)->name = "Hole";
    view = f.view();
    f.model().Find(view)->solid = solid;
    flat = f.item(t1, 1201).ints({2}).reals({0.05});
    datum = f.item(t1, 1001).ints({0}).words({"A"});
    target = f.item(t1, 1002).reals({1.0});
    f.target(t1, 1002, f1);
    dimMaxi = f.item(t2, 1401).ints({1, 0}).reals({10.0, 10.2}).words({"MAXI"});
    dimNumeric = f.item(t2, 1411).ints({1, 1}).reals({10.0, 10.2});
    basic = f.item(t2, 1421).ints({2, 2}).reals({30.0, 0.0});
    f.basicDim(basic, f3);
    text = f.item(t3, 1801).ints({9, 0});
    f.textRecord(text, {"ABCDE", "-", "XYZ"});
    note = f.item(t3, 1811).ints({0, 1});
    f.note(note, {{"FIRST"}, {"SECOND"}});
    position = f.item(t3, 1601).ints({4, 1, 0, 0}).reals({0.1, 0.0});
    // Keep this as the last step: the test on views finds this annotation through the last link of
    // the model.
    f.annotation(t1, 1201);
  }
};

// Some tests set QorTPSVisuState to 0 and leave it so; the value is global, hence the reset to 1
// after each test.
struct Objects : ::testing::Test {
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override
  {
    Lgv::Session::Get().CloseAll();
    QorTPSVisuState = 1;
  }
};

TEST_F(Objects, ToleranceAnswersOnlyItsInterfaces)
{
  Model m;
  m.f.build();
  QorBaseUnknown_var flat = Bound(m.flat);
  ASSERT_TRUE(flat);
  // The specific interface comes first, then the wider ones. The queries below must agree with
  // this list: those in it give a handle, the others a null one.
  EXPECT_EQ(Interfaces(flat), (std::vector<const IID*>{&IID_QorITPSFlatness, &IID_QorITPSForm,
                                                       &IID_QorITPSToleranceZone, &IID_QorITPSMaterialCondition}));
  EXPECT_TRUE(QorITPS_var(flat));
  EXPECT_TRUE(QorITPSComponent_var(flat));
  EXPECT_TRUE(QorITPSFlatness_var(flat));
  EXPECT_TRUE(QorITPSForm_var(flat));
  EXPECT_TRUE(QorITPSToleranceZone_var(flat));
  EXPECT_TRUE(QorITPSMaterialCondition_var(flat));
  EXPECT_FALSE(QorITPSDatum_var(flat));
  EXPECT_FALSE(QorITPSDatumSystem_var(flat));
  EXPECT_FALSE(QorITPSDimensionLimits_var(flat));
  EXPECT_FALSE(QorITPSStraightness_var(flat));
  double zone = 0;
  EXPECT_EQ(QorITPSToleranceZone_var(flat)->GetValue(&zone), S_OK);
  EXPECT_EQ(zone, 0.05);
  // Datum targets are recognised by query.
  EXPECT_TRUE(QorITPSDatumTarget_var(Bound(m.target)));
  EXPECT_FALSE(QorITPSDatumTarget_var(Bound(m.datum)));
  EXPECT_TRUE(QorITPSDatumSimple_var(Bound(m.datum)));
  // The conditions behind the queries.
  EXPECT_EQ(QorTPSConditionsType(flat->GetImpl(), IID_QorITPSForm), 1);
  EXPECT_EQ(QorTPSConditionsType(Bound(m.datum)->GetImpl(), IID_QorITPSForm), 0);
  EXPECT_EQ(QorTPSConditionsBehavior(flat->GetImpl(), IID_QorITPSToleranceZone), 1);
  EXPECT_EQ(QorTPSConditionsBehavior(Bound(m.datum)->GetImpl(), IID_QorITPSToleranceZone), 0);
  EXPECT_EQ(QorTPSConditionsType(Bound(m.s1)->GetImpl(), IID_QorITPSForm), 0);
  // Its TTRS: the object of its TTRS element.
  QorITTRSList* ttrs = nullptr;
  ASSERT_EQ(QorITPS_var(flat)->GetTTRS(&ttrs), S_OK);
  int n = 0;
  ttrs->Count(&n);
  ASSERT_EQ(n, 1);
  QorITTRS* first = nullptr;
  ttrs->Item(0, &first);
  // Binding the element again must give the same implementation object, which is why pointers can
  // be compared.
  EXPECT_EQ(first->GetImpl(), Bound(m.t1)->GetImpl());
  first->Release();
  ttrs->Release();
}

TEST_F(Objects, DimensionLimitsEnvelopesAndBasicDimensions)
{
  Model m;
  m.f.build();
  struct Case {
    int32_t sat;
    int mode;
    HRESULT limits;
    double first, second;
    int envelope;
  } cases[] = {{m.dimMaxi, 1, E_FAIL, 0, 0, 0}, {m.dimNumeric, 0, S_OK, 10.2, 10.0, 1}};
  for (const Case& c : cases) {
    QorITPSDimensionLimits_var limits(Bound(c.sat));
    ASSERT_TRUE(limits) << c.sat;
    // Starts at a value no case expects, so a getter that writes nothing is noticed.
    int mode = -9;
    EXPECT_EQ(limits->GetLimitMode(&mode), S_OK);
    EXPECT_EQ(mode, c.mode);
    double a = 0, b = 0;
    EXPECT_EQ(limits->GetLimits(&a, &b), c.limits);
    EXPECT_EQ(a, c.first);
    EXPECT_EQ(b, c.second);
    int envelope = -9;
    ASSERT_TRUE(QorITPSEnvelopCondition_var(Bound(c.sat)));
    QorITPSEnvelopCondition_var(Bound(c.sat))->GetEnvelopCondition(&envelope);
    EXPECT_EQ(envelope, c.envelope);
    EXPECT_TRUE(QorITPSLinearDimension_var(Bound(c.sat)));
  }
  // A dimension with kind-109 links is a basic dimension, without the associated-basic-dimension aspect.
  QorBaseUnknown_var basic = Bound(m.basic);
  EXPECT_TRUE(QorITPSBasicDim_var(basic));
  EXPECT_FALSE(QorITPSAngularDimension_var(basic));
  EXPECT_FALSE(QorITPSAssociatedBasicDim_var(basic));
  EXPECT_FALSE(QorITPSEnvelopCondition_var(basic)) << "envelope code 2: none";
  QorITPSList* linked = nullptr;
  // The link leads to a face, which is not a tolerancing component, so the call succeeds with an
  // empty list and not with a failure.
  ASSERT_EQ(QorITPSBasicDim_var(basic)->GetLinkedComponents(&linked), S_OK);
  EXPECT_EQ(Count(linked), 0) << "the linked face is no tolerancing component";
  linked->Release();
}

TEST_F(Objects, TextsAndFlagNotes)
{
  Model m;
  m.f.build();
  wchar_t* text = nullptr;
  ASSERT_TRUE(QorITPSText_var(Bound(m.text)));
  ASSERT_EQ(QorITPSText_var(Bound(m.text))->GetText(&text), S_OK);
  // Each line ends with a newline and the line "-" becomes an empty one: "ABCDE", an empty line,
  // "XYZ".
  EXPECT_EQ(Take(text), L"ABCDE\n\nXYZ\n");
  EXPECT_TRUE(QorITPSSimpleText_var(Bound(m.text)));
  EXPECT_FALSE(QorITPSFlagNote_var(Bound(m.text)));
  // A flag note: the drafting note's texts, lines of one text joined by newlines, texts not separated.
  QorITPSFlagNote_var flag(Bound(m.note));
  ASSERT_TRUE(flag);
  ASSERT_EQ(flag->GetText(&text), S_OK);
  EXPECT_EQ(Take(text), L"FIRSTSECOND");
  EXPECT_EQ(flag->GetText(nullptr), E_FAIL);
}

TEST_F(Objects, DatumLabelsTargetsAndReferences)
{
  Model m;
  m.f.build();
  wchar_t* label = nullptr;
  ASSERT_EQ(QorITPSDatum_var(Bound(m.datum))->GetLabel(&label), S_OK);
  EXPECT_EQ(Take(label), L"A");
  // A target of kind 111 with target number 1: its word and the digit; its datum is the simple datum.
  QorITPSDatumTarget_var target(Bound(m.target));
  ASSERT_TRUE(target);
  // The target has no word of its own in the model; its label is the datum's "A" followed by its
  // number.
  ASSERT_EQ(QorITPSDatum_var(Bound(m.target))->GetLabel(&label), S_OK);
  EXPECT_EQ(Take(label), L"A1");
  QorITPSDatumSimple* datum = nullptr;
  ASSERT_EQ(target->GetDatum(&datum), S_OK);
  ASSERT_NE(datum, nullptr);
  // The target leads to the datum of the same TTRS and gives out a reference, released below.
  EXPECT_EQ(datum->GetImpl(), Bound(m.datum)->GetImpl());
  datum->Release();
  QorBaseUnknown* element = nullptr;
  ASSERT_EQ(target->GetTargetElement(&element), S_OK);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetImpl(), Bound(m.f1)->GetImpl());
  element->Release();
  // The simple datum lists its targets ahead of what the list held.
  QorITPSList* targets = nullptr;
  QorCreateQorITPSList(nullptr, &targets);
  // The flatness is put in beforehand to show that the list is extended at its front and not
  // replaced.
  targets->AddAt(0, Bound(m.flat));
  ASSERT_EQ(QorITPSDatumSimple_var(Bound(m.datum))->GetDatumTargets(&targets), S_OK);
  EXPECT_EQ(Elements(targets), (std::vector<int32_t>{m.target, m.flat}));
  targets->Release();
}

TEST_F(Objects, DatumSystemLabelByRank)
{
  LgvFixture f;
  int32_t set = f.tolSet(f.solid());
  int32_t a = f.ttrs(set, 1, {f.face()}), b = f.ttrs(set, 1, {f.face()}), c = f.ttrs(set, 1, {f.face()});
  f.item(a, 1001).ints({0}).words({"A"});
  f.item(b, 1001).ints({0}).words({"B"});
  f.item(c, 1001).ints({0}).words({"C"});
  // An empty label means that no fixed text is expected for that case; the joined label is then
  // checked against the ranks alone.
  struct Case {
    int32_t subtype;
    std::vector<int32_t> parts;
    int type;
    std::wstring label;
  };
  const Case cases[] = {{21, {a, b}, 1, L"B|A"}, {21, {a, b, c}, 1, L""}, {22, {a, b}, 2, L"A-B"},
                        {23, {a, b, c}, 3, L"A B C"}};
  std::vector<int32_t> systems;
  for (const Case& k : cases) {
    int32_t t = f.ttrs(set, k.subtype, k.parts);
    // A datum system is the satellite of an absent record 1001; the header counts it.
    f.record(t, 100).ints({1 << 16, 1 << 16, 0, 0});
    // Each system is kept at the same index as its case, which the loop after build() relies on.
    systems.push_back(f.satellite(t, 1001));
  }
  f.build();
  for (size_t i = 0; i < systems.size(); ++i) {
    SCOPED_TRACE(i);
    QorITPSDatumSystem_var system(Bound(systems[i]));
    ASSERT_TRUE(system);
    int type = 0;
    system->GetSystemType(&type);
    EXPECT_EQ(type, cases[i].type);
    QorITPSList* datums = nullptr;
    ASSERT_EQ(system->GetDatums(&datums), S_OK);
    std::vector<std::wstring> labels;
    std::vector<int> ranks;
    for (int j = 0; j < Count(datums); ++j) {
      QorBaseUnknown* item = nullptr;
      datums->Item(j, &item);
      wchar_t* l = nullptr;
      QorITPSDatum_var(item)->GetLabel(&l);
      labels.push_back(Take(l));
      // Starts at a value that is no rank, so a rank that was not written is noticed below.
      int rank = -5;
      EXPECT_EQ(system->GetDatumRank(item, &rank), S_OK);
      ranks.push_back(rank);
      item->Release();
    }
    datums->Release();
    // Type 1: position i shows the datum at list index rank(i) - 1; the other types keep list order.
    std::wstring expected;
    const wchar_t* sep = type == 1 ? L"|" : type == 2 ? L"-" : L" ";
    for (size_t j = 0; j < labels.size(); ++j) {
      // Ranks count from 1. If the list held A and B with ranks 2 and 1, position 0 would take
      // index 1, B, and position 1 index 0, A, which reads B|A. A rank below 1 turns into a very
      // large index here, so the test against the size gives an empty label for it as well.
      size_t at = type == 1 ? size_t(ranks[j] - 1) : j;
      expected += (j ? sep : L"") + (at < labels.size() ? labels[at] : L"");
    }
    wchar_t* label = nullptr;
    ASSERT_EQ(QorITPSDatum_var(Bound(systems[i]))->GetLabel(&label), S_OK);
    std::wstring joined = Take(label);
    EXPECT_EQ(joined, expected);
    if (!cases[i].label.empty()) {
      EXPECT_EQ(joined, cases[i].label);
    }
  }
  // A datum not in the system leaves the rank untouched.
  int rank = 7;
  // A datum that is not found is no error, so the caller has to set the rank to a known value
  // before the call and compare it afterwards.
  EXPECT_EQ(QorITPSDatumSystem_var(Bound(systems[0]))->GetDatumRank(Bound(systems[1]), &rank), S_OK);
  EXPECT_EQ(rank, 7);
  EXPECT_EQ(QorITPSDatumSystem_var(Bound(systems[0]))->GetDatumRank(nullptr, &rank), E_FAIL);
}

TEST_F(Objects, ModelClosedWhileObjectsAreHeld)
{
  auto m = std::make_unique<Model>();
  int32_t slot = m->f.build();
  // The slot is passed explicitly because a second model is opened later. The handles are taken
  // while the model is open and must stay usable after it is closed.
  QorBaseUnknown_var datum = Bound(m->datum, slot), note = Bound(m->note, slot), basic = Bound(m->basic, slot);
  QorITPSDatumSimple_var simple(datum);
  QorITPSFlagNote_var flag(note);
  QorITPSBasicDim_var dim(basic);
  ASSERT_TRUE(simple && flag && dim);
  Lgv::Session::Get().CloseModel(slot);
  // Another model becomes current: nothing may be read from it in the closed model's place.
  Model other;
  // Built by the same calls as the first, so a lookup by number in the wrong model would find
  // plausible elements. The checks below would then get data where they expect a failure or an
  // empty list.
  other.f.build();
  QorITPSList* list = nullptr;
  EXPECT_EQ(simple->GetDatumTargets(&list), E_FAIL);
  EXPECT_EQ(list, nullptr);
  wchar_t* text = nullptr;
  EXPECT_EQ(flag->GetText(&text), E_FAIL);
  // Unlike the targets and the note text, linked components answer success with an empty list once
  // the model is gone.
  ASSERT_EQ(dim->GetLinkedComponents(&list), S_OK);
  EXPECT_EQ(Count(list), 0);
  list->Release();
  // What was read at construction stays.
  wchar_t* label = nullptr;
  // The label needs no access to the model at this point, so it is still "A".
  ASSERT_EQ(QorITPSDatum_var(datum)->GetLabel(&label), S_OK);
  EXPECT_EQ(Take(label), L"A");
}

TEST_F(Objects, UnreadableItemsGiveNullKinds)
{
  LgvFixture f;
  int32_t t = f.ttrs(f.tolSet(f.solid()), 1, {f.face()});
  int32_t bad = f.item(t, 1201).ints({99});       // form of no known kind
  int32_t orphan = f.satellite(t, 1701);          // satellite without record
  int32_t foreign = f.satellite(t, 500);          // record below the items
  f.build();
  // The three cases differ in what cannot be read, but behave alike: the object exists and answers
  // the semantic interface, while its type is null and it claims no tolerance kind.
  for (int32_t sat : {bad, orphan, foreign}) {
    QorBaseUnknown_var o = Bound(sat);
    QorITPSSemanticValidity_var semantic(o);
    ASSERT_TRUE(semantic) << sat;
    // Starts at a real IID so that the null seen afterwards must have been written by GetType.
    const IID* type = &IID_QorITPS;
    semantic->GetType(&type);
    EXPECT_EQ(type, nullptr) << sat;
    EXPECT_FALSE(QorITPSForm_var(o)) << sat;
    QorITTRSList* list = nullptr;
    EXPECT_EQ(QorITPS_var(o)->GetTTRS(&list), S_OK);
    // The result may be null although the call succeeded, so a caller has to check before
    // releasing.
    if (list) list->Release();
  }
}

TEST_F(Objects, TTRSOfFacesAndTheirReferenceElements)
{
  Model m;
  // The magnitudes are set before build(): 3 is read back as class 1 for t2, and 4 has no class,
  // so GetTTRSClass fails for t3.
  m.f.cls(m.t2, 3);
  m.f.cls(m.t3, 4);
  m.f.build();
  QorITTRS_var t1(Bound(m.t1)), t2(Bound(m.t2)), t3(Bound(m.t3));
  ASSERT_TRUE(t1 && t2 && t3);
  int cls = -1;
  EXPECT_EQ(t2->GetTTRSClass(cls), S_OK);
  EXPECT_EQ(cls, 1);
  EXPECT_EQ(t3->GetTTRSClass(cls), E_FAIL) << "magnitude 4: no class";
  EXPECT_EQ(t1->GetNature(), 0);
  // Components of a TTRS of faces: one surface RGE per face, in front of a single held item.
  QorListValQorBaseUnknown_var list;
  // The list holds an item beforehand to show that it is kept: the solid stays at index 1 and the
  // reference element for s1 comes at index 2.
  list.Append(Bound(m.solid));
  ASSERT_EQ(t1->GetComposingTTRS(list), S_OK);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_EQ(list[1]->GetImpl(), Bound(m.solid)->GetImpl());
  QorIRGE_var surfaceRGE(list[2]);
  ASSERT_TRUE(surfaceRGE);
  QorBaseUnknown_var surface;
  // The surface element leads back to the bound surface s1 itself, compared by implementation
  // object.
  ASSERT_EQ(surfaceRGE->GetSurface(surface), S_OK);
  EXPECT_EQ(surface->GetImpl(), Bound(m.s1)->GetImpl());
  // The alias is a prefix for the kind of reference element followed by the TTRS's name.
  EXPECT_EQ(QorIAlias_var(list[2])->GetAlias().ToUtf8(), "SurfaceRGE_Of_Hole");
  // Constructed RGEs: never for a legacy TTRS.
  QorListValQorBaseUnknown_var constructed;
  EXPECT_EQ(t1->GetConstructedRGEs(constructed), E_FAIL);
  // The minimum or mathematical RGE: no geometry; its alias names its TTRS.
  QorIRGE_var rge;
  ASSERT_EQ(t1->GetRGE(rge), S_OK);
  ASSERT_TRUE(rge);
  EXPECT_EQ(QorIAlias_var(rge)->GetAlias().ToUtf8(), "MathematicalRGE_Of_Hole");
  QorIRGE_var unnamed;
  // t2 has no name, and the whole alias is then empty; the prefix does not stand alone.
  ASSERT_EQ(t2->GetRGE(unnamed), S_OK);
  EXPECT_EQ(QorIAlias_var(unnamed)->GetAlias().ToUtf8(), "") << "a TTRS without name";
  EXPECT_EQ(QorIAlias_var(Bound(m.t1))->GetAlias().ToUtf8(), "Hole");
}

TEST_F(Objects, ReferenceElementGeometryByTTRSClassFromAModelFile)
{
  // The TTRS class chooses which of the reference element's point, line or plane is answered: class 0 the
  // point, 1 and 4 the line, 2 the plane, any other none (class magnitudes 1, 3, 5, 2, 6).
  enum Want { None, Point, Line, Plane };
  // "reference" is what the model links to the TTRS and "answered" is what must come out. They
  // differ where the class asks for another kind than the one linked: magnitude 1 asks for a
  // point, so a linked line gives nothing.
  struct Case {
    int32_t magnitude;
    Want reference;  // kind of the TTRS's reference element
    Want answered;
  } cases[] = {{1, Point, Point}, {3, Line, Line}, {5, Line, Line}, {2, Plane, Plane}, {6, Plane, None},
               {1, Line, None}, {2, Point, None}};
  LgvFixture f("reference.model");
  int32_t set = f.tolSet(f.solid());
  int32_t f1 = f.face(), f2 = f.face();
  int32_t point = f.refPoint({1, 2, 3});
  // The direction is given with length 2, and the check below expects 1 after reading, so it has
  // to be normalised. The plane's normal is the cross product of its two directions, (0, 0, 1).
  int32_t line = f.refLine({0, 0, 5}, {0, 0, 2});
  int32_t plane = f.refPlane({0, 0, 7}, {1, 0, 0}, {0, 1, 0});
  std::vector<int32_t> ttrs;
  for (const Case& c : cases) {
    // Two faces but a single linked reference element: the first reference element answers
    // geometry and the second fails.
    int32_t t = f.ttrs(set, 1, {f1, f2});
    f.cls(t, c.magnitude);
    f.link(t, 16001, c.reference == Point ? point : c.reference == Line ? line : plane);
    ttrs.push_back(t);
  }
  f.build();
  TempDir tmp;
  ASSERT_EQ(f.save(tmp.File("reference.model")), 0);
  // Everything is closed between saving and loading, so the geometry must come from the file and
  // not from the elements still in the session. Element numbers survive the round trip, which lets
  // the loop use the ones collected above, with the slot the load returned.
  Lgv::Session::Get().CloseAll();
  std::string error;
  int32_t slot = Lgv::LoadModelFile(tmp.File("reference.model"), error);
  ASSERT_NE(slot, 0) << error;

  for (size_t i = 0; i < ttrs.size(); ++i) {
    const Case& c = cases[i];
    QorITTRS_var t(Bound(ttrs[i], slot));
    ASSERT_TRUE(t) << i;
    QorListValQorBaseUnknown_var rges;
    ASSERT_EQ(t->GetComposingTTRS(rges), S_OK) << i;
    ASSERT_EQ(rges.Size(), 2) << i;
    QorPoint_var p;
    QorLine_var l;
    QorPlane_var pl;
    // Success does not mean that there is geometry: the call also succeeds when the class and the
    // linked kind do not match, and the three handles then stay null.
    ASSERT_EQ(QorIRGE_var(rges[1])->GetGeometry(p, l, pl), S_OK) << i;
    // At most one of the three handles is set, so checking each against the expected kind also
    // rules out a second answer.
    EXPECT_EQ(bool(p), c.answered == Point) << i;
    EXPECT_EQ(bool(l), c.answered == Line) << i;
    EXPECT_EQ(bool(pl), c.answered == Plane) << i;
    if (p) {
      EXPECT_EQ(p->GetMathPoint().DistanceTo(QorMathPoint(1, 2, 3)), 0.0);
    }
    if (l) {
      EXPECT_NEAR(l->GetOrigin().DistanceTo(QorMathPoint(0, 0, 5)), 0.0, 1e-12);
      EXPECT_NEAR(l->GetDirection().GetZ(), 1.0, 1e-12);
    }
    if (pl) {
      EXPECT_NEAR(pl->GetOrigin().GetZ(), 7.0, 1e-12);
      EXPECT_NEAR(pl->GetNormal().GetZ(), 1.0, 1e-12);
    }
    // The second face has no reference element at its index; the minimum RGE none at all.
    EXPECT_EQ(QorIRGE_var(rges[2])->GetGeometry(p, l, pl), E_FAIL) << i;
    QorIRGE_var minimum;
    ASSERT_EQ(t->GetRGE(minimum), S_OK);
    // The minimum reference element fails even for a TTRS whose first face has geometry.
    EXPECT_EQ(minimum->GetGeometry(p, l, pl), E_FAIL) << i;
  }
  // Every RGE of the same element answers the same object.
  QorListValQorBaseUnknown_var a, b;
  QorITTRS_var(Bound(ttrs[0], slot))->GetComposingTTRS(a);
  QorITTRS_var(Bound(ttrs[0], slot))->GetComposingTTRS(b);
  QorPoint_var p1, p2;
  QorLine_var l;
  QorPlane_var pl;
  QorIRGE_var(a[1])->GetGeometry(p1, l, pl);
  QorIRGE_var(b[1])->GetGeometry(p2, l, pl);
  EXPECT_TRUE(p1 && p1.Ptr() == p2.Ptr());
}

TEST_F(Objects, ReferenceElementsOutliveTheirTTRSHandles)
{
  Model m;
  int32_t slot = m.f.build();
  QorIRGE_var rge;
  QorListValQorBaseUnknown_var parts;
  {
    // The handle ends with this block, so afterwards the reference elements alone keep the TTRS
    // alive.
    QorITTRS_var ttrs(Bound(m.t1, slot));
    ASSERT_EQ(ttrs->GetRGE(rge), S_OK);
    ASSERT_EQ(ttrs->GetComposingTTRS(parts), S_OK);
  }
  // The model goes with its own references; the RGEs keep their TTRS alive.
  Lgv::Session::Get().CloseModel(slot);
  int cls = -1;
  // The class is still known after the model is closed. Whatever has to be looked up in the model,
  // such as the name or the surface, is answered empty or with a failure.
  EXPECT_EQ(rge->GetTTRSClass(cls), S_OK);
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(QorIAlias_var(rge)->GetAlias().ToUtf8(), "") << "the element name is gone with the model";
  QorBaseUnknown_var surface;
  EXPECT_EQ(QorIRGE_var(parts[1])->GetSurface(surface), E_FAIL) << "no binding in a closed model";
}

TEST_F(Objects, SetsDocumentsAndTreeChildren)
{
  Model m;
  m.f.build();
  QorBaseUnknown_var set = Bound(m.set);
  QorITPSSet_var tpsSet(set);
  ASSERT_TRUE(tpsSet);
  QorITPSList* components = nullptr;
  ASSERT_EQ(tpsSet->GetComponents(&components), S_OK);
  // The components follow the order of the TTRS in the set and, within each, the order in which
  // the tolerances were made. The datum target is included here, while the tree leaves it out.
  EXPECT_EQ(Elements(components),
            (std::vector<int32_t>{m.flat, m.datum, m.target, m.dimMaxi, m.dimNumeric, m.basic, m.text, m.note,
                                  m.position}));
  components->Release();
  EXPECT_EQ(tpsSet->GetComponents(nullptr), E_FAIL);
  // The tree shows the set's content only while a browser command runs.
  QorINavigateModel_var graph(set);
  ASSERT_TRUE(graph);
  std::unique_ptr<QorListValQorBaseUnknown_var> children(graph->GetChildren());
  // With the state at 1 the children are an empty list, not a null one. The same adapter is asked
  // again below after the state changes, so the state is read at each call.
  EXPECT_EQ(children->Size(), 0);
  std::unique_ptr<QorListValQorUnicodeString> ids(graph->GetIdentificators());
  ASSERT_EQ(ids->Size(), 1);
  EXPECT_EQ((*ids)[1].ToUtf8(), "toto");
  // Left at 0 on purpose for the rest of this test; TearDown sets it back to 1.
  QorTPSVisuState = 0;
  children.reset(graph->GetChildren());
  EXPECT_EQ(Elements(*children), (std::vector<int32_t>{m.flat, m.datum, m.dimMaxi, m.dimNumeric, m.basic, m.text,
                                                        m.note, m.position}))
      << "datum targets left out";
  // The model master: its sets as a tolerancing document.
  QorITPSDocument_var document(Bound(1));
  // Element 1 is the master of the model, and it answers the document interface.
  ASSERT_TRUE(document);
  QorITPSList* sets = nullptr;
  ASSERT_EQ(document->GetSets(&sets), S_OK);
  EXPECT_EQ(Elements(sets), (std::vector<int32_t>{m.set}));
  sets->Release();
  EXPECT_EQ(QorIAlias_var(set)->GetAlias().ToUtf8(), "");
}

TEST_F(Objects, ViewsHoldTheTolerancesDrawnInThem)
{
  Model m;
  // A second view on the same solid but without any link. It checks that a view lists what is
  // drawn in it and not everything on its solid.
  int32_t other = m.f.view();
  m.f.model().Find(other)->solid = m.solid;
  // The flatness is drawn by an annotation held by the view (kind-0 link from the annotation).
  int32_t annotation = m.f.model().links.rbegin()->second.target;
  m.f.link(annotation, 0, m.view);
  m.f.build();
  QorITPSView_var view(Bound(m.view)), empty(Bound(other));
  ASSERT_TRUE(view && empty);
  QorITPSList* list = nullptr;
  ASSERT_EQ(view->GetComponents(&list), S_OK);
  EXPECT_EQ(Elements(list), (std::vector<int32_t>{m.flat}));
  list->Release();
  list = nullptr;
  ASSERT_EQ(empty->GetComponents(&list), S_OK);
  // Count gives -1 for a null list, so 0 also shows that a list was created.
  EXPECT_EQ(Count(list), 0);
  list->Release();
}

TEST_F(Objects, AdministratorIsSharedPerKeyAndFilledOnce)
{
  Model m;
  m.f.build();
  QorBaseUnknown_var set = Bound(m.set);
  // The key is the object behind the handle: asking through the set and through its QorITPSSet
  // interface gives the same administrator, with one more reference each time.
  TPSLgvAdministrator* a = QorTPSLgvDataAdministrator::GiveLgvAdministrator(set);
  TPSLgvAdministrator* b = QorTPSLgvDataAdministrator::GiveLgvAdministrator(QorITPSSet_var(set));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_TRUE(a->projectValid);
  std::vector<int32_t> ttrs, tolerances, surfaces;
  for (TPSLgvTTRSLink* l = a->ttrsLinks; l; l = l->next) ttrs.push_back(l->element);
  for (TPSLgvToleranceLink* l = a->toleranceLinks; l; l = l->next) tolerances.push_back(l->element);
  for (TPSLgvSurfaceLink* l = a->surfaceLinks; l; l = l->next) surfaces.push_back(l->element);
  EXPECT_EQ(ttrs, (std::vector<int32_t>{m.t1, m.t2, m.t3}));
  // The nine tolerances are those of all three TTRS, datum target included.
  EXPECT_EQ(tolerances.size(), 9u);
  EXPECT_EQ(surfaces, (std::vector<int32_t>{m.s1, m.s2})) << "s1 reached from two TTRS is held once";
  ASSERT_NE(a->surfaceLinks, nullptr);
  EXPECT_EQ(a->surfaceLinks->faces, (std::vector<int>{m.f1, m.f2}));
  // The first release only lowers the count; the administrator leaves the chain with the second,
  // so each Give needs its own release.
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(a);
  EXPECT_EQ(QorTPSLgvDataAdministrator::Count(), 1);
  EXPECT_EQ(b->refCount, 1);
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(b);
  EXPECT_EQ(QorTPSLgvDataAdministrator::Count(), 0);
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(b);  // no longer in the chain: ignored
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(nullptr);
  // A null object gives no administrator and leaves none behind in the chain.
  EXPECT_EQ(QorTPSLgvDataAdministrator::GiveLgvAdministrator(nullptr), nullptr);
  EXPECT_EQ(QorTPSLgvDataAdministrator::Count(), 0);
}

TEST_F(Objects, SurfacesOfFacesAndFacesOfSurfaces)
{
  Model m;
  // Gives f1 another geometry type than f2 and f3 before the model is built. Further down f1 comes
  // back as a model surface, while f2 comes back as a face of the solid.
  m.f.geometryType(m.f1, 27);
  m.f.build();
  // Face objects are made with the number of the current model, so they must be created after
  // build().
  const int32_t number = QorIAModel::GetCurrent()->GetQorIAMnum();
  // Surfaces holding a face, the later one in the chain first: a face of the model, or of a solid.
  auto* modelFace = new QorModelSurface(number, m.f2);
  EXPECT_EQ(Elements(QorTPSSurfacesServices::FsurEquivalentes(modelFace, Bound(m.solid))),
            (std::vector<int32_t>{m.s2, m.s1}));
  EXPECT_EQ(Elements(QorTPSSurfacesServices::FsurEquivalentes(modelFace, nullptr)).size(), 0u) << "no solid";
  modelFace->Release();
  // This face carries its solid in its identifiers, so no solid has to be passed, whereas the
  // model face above gives nothing without one.
  auto* solidFace = new QorSolFsur(number, {1, m.solid, m.solid}, m.f3);
  EXPECT_EQ(Elements(QorTPSSurfacesServices::FsurEquivalentes(solidFace, nullptr)), (std::vector<int32_t>{m.s2}));
  solidFace->Release();
  EXPECT_EQ(Elements(QorTPSSurfacesServices::FsurEquivalentes(Bound(m.f1), Bound(m.solid))).size(), 0u)
      << "a bound element is no face object";
  // The lookup in the other direction, from a surface to its faces, keeps the order in which the
  // surface was made: f2, then f3.
  EXPECT_EQ(QorTPSSurfacesServices::GetEquivalent(m.s2, m.solid, QorTPSSurfaceToFaces), (std::vector<int>{m.f2, m.f3}));
  // Faces of a surface as paths under its solid, from the last to the first: f2 a solid's face, f1 the model's.
  std::unique_ptr<QorRawCollPV> paths(QorTPSSurfacesServices::SolFsurEquivalentes(Bound(m.s1)));
  ASSERT_TRUE(paths);
  // The collection holds plain pointers, so freeing it does not release the paths; they are
  // released one by one below.
  ASSERT_EQ(paths->Size(), 2);
  auto* first = static_cast<QorPathElement*>((*paths)[1]);
  auto* second = static_cast<QorPathElement*>((*paths)[2]);
  auto* sol = dynamic_cast<QorSolFsur*>(first->GetLeaf());
  ASSERT_NE(sol, nullptr);
  EXPECT_EQ(sol->GetJeleFace(), m.f2);
  EXPECT_EQ(sol->GetIdentifiers(), (std::vector<int32_t>{1, m.solid, m.solid}));
  EXPECT_EQ(first->GetTop()->GetImpl(), Bound(m.solid)->GetImpl());
  ASSERT_TRUE(second->GetLeaf()->IsAKindOf("QorModelSurface"));
  EXPECT_EQ(static_cast<QorModelSurface*>(second->GetLeaf())->GetJele(), m.f1);
  first->Release();
  second->Release();
  EXPECT_EQ(QorTPSSurfacesServices::SolFsurEquivalentes(Bound(m.t1)), nullptr) << "no surface element";
  // Shows that the services give back every administrator they took during the calls above.
  EXPECT_EQ(QorTPSLgvDataAdministrator::Count(), 0);
}

// Each case combines the TPSPRJTEST variable with the project of the session. Without a current
// project, "1" makes it valid, while "2" or no value does not. With a current project and no
// variable, tables 2 and 3 are accepted but table 2 alone is not.
TEST_F(Objects, AdministratorProjectCheck)
{
  struct Case {
    const char* env;
    std::vector<int32_t> tables;
    bool currentProject, valid;
  } cases[] = {{nullptr, {}, false, false}, {"1", {}, false, true}, {"2", {}, false, false},
               {nullptr, {2, 3}, true, true}, {nullptr, {2}, true, false}};
  for (const Case& c : cases) {
    Lgv::Session::Get().CloseAll();
    ScopedEnv env("TPSPRJTEST", c.env);
    Model m;
    m.f.project(false);
    if (c.currentProject) m.f.currentProject(c.tables);
    m.f.build();
    TPSLgvAdministrator* a = QorTPSLgvDataAdministrator::GiveLgvAdministrator(Bound(m.set));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->projectValid, c.valid) << (c.env ? c.env : "-");
    // An invalid project still gives an administrator, but one whose chains are not filled, so a
    // caller has to expect empty chains.
    EXPECT_EQ(a->ttrsLinks != nullptr, c.valid);
    QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(a);
  }
}

struct ErrorSpy : QorEventSubscriber {
  int count = 0;
  // Counts the calls and ignores what they carry, which is enough to show that one failed walk
  // raises one event.
  void OnEvent(QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++count; }
};

TEST_F(Objects, WalkErrorEmptiesTheChainsAndRaisesOneEvent)
{
  Model m;
  m.f.build();
  // Makes the named call fail for this set with the given code. It is in place before the first
  // administrator is asked for, because the chains are filled at that moment.
  m.f.fail("gmasel", m.set, 3866);
  QorCallbackManager* layout = QorFrmLayout::GetCurrentLayout()->GetCallbackManager();
  auto* spy = new ErrorSpy;
  spy->AddCallback(layout, QorTPSErrorEvent::ClassName(), &ErrorSpy::OnEvent, nullptr);
  TPSLgvAdministrator* a = QorTPSLgvDataAdministrator::GiveLgvAdministrator(Bound(m.set));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(spy->count, 1);
  // A failed walk is kept apart from a rejected project: the project stays valid while the chains
  // are empty.
  EXPECT_TRUE(a->projectValid);
  EXPECT_EQ(a->ttrsLinks, nullptr);
  EXPECT_EQ(a->toleranceLinks, nullptr);
  // Asked again: the same administrator, no new fill, no new event.
  EXPECT_EQ(QorTPSLgvDataAdministrator::GiveLgvAdministrator(Bound(m.set)), a);
  EXPECT_EQ(spy->count, 1);
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(a);
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(a);
  // The callbacks are removed before the spy is released, because the layout's manager is not
  // owned by the test and would keep pointing to a deleted subscriber.
  QorRemoveSubscriberCallbacks(spy, layout);
  spy->Release();
}

TEST_F(Objects, TTRSServices)
{
  Model m;
  // The third argument marks the class as imposed; t1 is left without it as the opposite case.
  m.f.cls(m.t2, 3, true);
  m.f.build();
  EXPECT_EQ(QorTPSTTRSServices::GetNbTole(Bound(m.t1)), 3);
  EXPECT_EQ(QorTPSTTRSServices::IsAImposedClass(Bound(m.t2)), 1);
  EXPECT_EQ(QorTPSTTRSServices::IsAImposedClass(Bound(m.t1)), 0);
  EXPECT_EQ(Elements(QorTPSTTRSServices::GetAssociatedSurfaces(Bound(m.t1))), (std::vector<int32_t>{m.s1}));
  // User tolerances: the administrator's link in reverse order, then the linked satellites.
  std::vector<int32_t> users = Elements(QorTPSTTRSServices::GetUserTolerances(Bound(m.t1)));
  // Linked satellites may follow, so at least three are required and only the first three are
  // compared.
  ASSERT_GE(users.size(), 3u);
  // Reverse of the order in which they were made: target, datum, flatness.
  EXPECT_EQ(std::vector<int32_t>(users.begin(), users.begin() + 3), (std::vector<int32_t>{m.target, m.datum, m.flat}));
  // User TTRS of a tolerance: its own TTRS.
  EXPECT_EQ(Elements(QorTPSTTRSServices::GetUserTTRS(QorITPS_var(Bound(m.flat)))), (std::vector<int32_t>{m.t1}));
  // What is associated with a geometric element (here a TTRS), by choice; choice 4 gives nothing.
  EXPECT_EQ(Elements(QorTPSTTRSServices::GetTTRSAssociatedToGeom(Bound(m.t1))), (std::vector<int32_t>{m.t1}));
  std::vector<int32_t> tolerances = Elements(QorTPSTTRSServices::GetTolerancesAssociatedToGeom(Bound(m.t1)));
  // Sorted because the order is not part of what is checked. The expected numbers rise in the
  // order the tolerances were created.
  std::sort(tolerances.begin(), tolerances.end());
  EXPECT_EQ(tolerances, (std::vector<int32_t>{m.flat, m.datum, m.target}));
  EXPECT_EQ(QorTPSTTRSServices::GetInfosToGeom(Bound(m.t1), 4).Size(), 0);
  // The walks open stacks in the session; a count other than 0 would mean that one was left open
  // on some path.
  EXPECT_EQ(Lgv::Session::Get().LiveStacks(), 0);
  EXPECT_EQ(QorTPSLgvDataAdministrator::Count(), 0);
}

TEST_F(Objects, FilterMarkAndDefaultTolerances)
{
  Model m;
  int32_t direct = m.f.item(m.t3, 1621).ints({4, 1, 0, 0}).reals({0.2, 0.0});
  int32_t d1 = m.f.item(m.t3, 1631).ints({4, 1, 0, 0}).reals({0.3});
  int32_t d2 = m.f.item(m.t3, 1641).ints({4, 1, 0, 0}).reals({0.4});
  // The last argument tells a direct default from a linked one. The flatness gets one of each,
  // dimMaxi gets two linked ones, and d1 is shared by both.
  m.f.defaultTolerance(m.flat, direct, true);
  m.f.defaultTolerance(m.flat, d1, false);
  m.f.defaultTolerance(m.dimMaxi, d1, false);
  m.f.defaultTolerance(m.dimMaxi, d2, false);
  m.f.build();
  QorITPSFilteredElement_var mark(Bound(m.flat));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->IsFiltered(), 1);
  mark->SetFiltered(0);
  // Read through a newly bound handle, to show that the value is not kept in the handle that set
  // it.
  EXPECT_EQ(QorITPSFilteredElement_var(Bound(m.flat))->IsFiltered(), 0) << "the mark lives with the tolerance";
  // A TTRS does not answer the filter interface, so the handle is null.
  EXPECT_FALSE(QorITPSFilteredElement_var(Bound(m.t1)));
  EXPECT_TRUE(QorILineicGraphicProperties_var(Bound(m.flat)));

  QorITechProdSpecification_var flat(Bound(m.flat)), dim(Bound(m.dimMaxi)), text(Bound(m.text));
  ASSERT_TRUE(flat && dim && text);
  EXPECT_EQ(flat->GetTolerancedElement()->GetImpl(), Bound(m.t1)->GetImpl());
  EXPECT_EQ(flat->GetDefaultTolerance()->GetImpl(), Bound(direct)->GetImpl());
  // The flatness has d1 linked as well, but the list stays empty as long as there is a direct
  // default.
  EXPECT_EQ(flat->GetDefaultTolerances().Size(), 0) << "a direct default hides the linked ones";
  // Without a direct default the single getter answers null, and the linked ones come through the
  // list in the order they were added.
  EXPECT_FALSE(dim->GetDefaultTolerance());
  EXPECT_EQ(Elements(dim->GetDefaultTolerances()), (std::vector<int32_t>{d1, d2}));
  EXPECT_FALSE(text->GetDefaultTolerance());
  EXPECT_EQ(text->GetDefaultTolerances().Size(), 0);
  EXPECT_EQ(Lgv::Session::Get().LiveStacks(), 0);
}

}  // namespace
