// The type-text and set services, created by class name from a library this executable does not link.
#include "TPSTestObjects.h"
#include "Kernbase/QorICreateInstance.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorTestSupport.h"
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Starts as true so that a probe that never ran makes the first test fail instead of letting it
// pass unnoticed.
bool gServicesLoadedAtStart = true;

// A global environment is set up before the first test runs, so it sees whether the library was
// loaded before any test asked for a service.
class LoadProbe : public ::testing::Environment {
public:
  void SetUp() override { gServicesLoadedAtStart = QorIsLibraryLoaded("TpsModelServices") != 0; }
};
// Registration happens during static initialisation, ahead of the test run. GoogleTest takes
// ownership of the environment, so nothing here deletes it.
const auto* const gLoadProbe = ::testing::AddGlobalTestEnvironment(new LoadProbe);

// Proves that creating a service by class name loads its library, then follows the references
// until each object is gone.
TEST(TPSServicesByName, LoadedOnDemandThroughTheDictionary)
{
  EXPECT_FALSE(gServicesLoadedAtStart);
  QorITPSServices* services = QorTestCreateService<QorITPSServices>("QorTPSServicesImpl");
  ASSERT_NE(services, nullptr);
  EXPECT_TRUE(QorIsLibraryLoaded("TpsModelServices"));
  EXPECT_STREQ(services->IsA(), "QorTPSServicesImpl");
  QorITPSTTRSServices* ttrs = QorTestCreateService<QorITPSTTRSServices>("QorTPSTTRSServicesImpl");
  ASSERT_NE(ttrs, nullptr);
  EXPECT_STREQ(ttrs->IsA(), "QorTPSTTRSServicesImpl");

  // Each instance answers its creation interface with a new instance.
  QorICreateInstance_var creator(static_cast<QorBaseUnknown*>(services));
  ASSERT_TRUE(creator);
  void* made = nullptr;
  ASSERT_EQ(creator->CreateInstance(&made), S_OK);
  auto* other = static_cast<QorBaseUnknown*>(made);
  // Implementations are compared rather than interface pointers, since two different pointers can
  // belong to one object.
  EXPECT_NE(other->GetImpl(), services->GetImpl());
  EXPECT_TRUE(QorITPSServices_var(other));
  other->Release();

  // A bare object of the class name answers the creation interface.
  QorBaseUnknown* bare = QorCreateLateTypedObject("QorTPSTTRSServicesImpl");
  QorICreateInstance_var bareCreator(bare);
  ASSERT_TRUE(bareCreator);
  made = nullptr;
  ASSERT_EQ(bareCreator->CreateInstance(&made), S_OK);
  other = static_cast<QorBaseUnknown*>(made);
  EXPECT_STREQ(other->IsA(), "QorTPSTTRSServicesImpl");
  EXPECT_TRUE(QorITPSTTRSServices_var(other));
  // The handle made in the check above was a temporary and is already gone, so this reference is
  // the last one.
  EXPECT_EQ(other->Release(), 0u);
  bareCreator.Release();
  EXPECT_EQ(bare->Release(), 0u);

  // Wrong interface or unknown class: nothing is handed out.
  EXPECT_EQ(QorTestCreateService<QorITPSTTRSServices>("QorTPSServicesImpl"), nullptr);
  EXPECT_EQ(QorTestCreateService<QorITPSServices>("QorTPSNoSuchServicesImpl"), nullptr);
  // The creator handle holds a reference to services and must let go before the count can be
  // expected to reach 0.
  creator.Release();
  EXPECT_EQ(services->Release(), 0u);
  EXPECT_EQ(ttrs->Release(), 0u);
}

TEST(TPSServicesByName, PurifyHookReportsEveryConstructionAndDestruction)
{
  ScopedEnv purify("TPSPURIFY", "1");
  // Reset after the variable is set, and again at the end, so that neither this test nor a later
  // one works with a value left from before.
  QorTPSPurifyEnv = -1;
  testing::internal::CaptureStdout();
  QorITPSServices* services = QorTestCreateService<QorITPSServices>("QorTPSServicesImpl");
  QorITPSTTRSServices* ttrs = QorTestCreateService<QorITPSTTRSServices>("QorTPSTTRSServicesImpl");
  ASSERT_NE(services, nullptr);
  ASSERT_NE(ttrs, nullptr);
  services->Release();
  ttrs->Release();
  // Read only after both releases, because the destruction lines are part of the expected text:
  // two services with two lines each make four.
  std::string out = testing::internal::GetCapturedStdout();
  QorTPSPurifyEnv = -1;
  std::string line = "===========> QorITPSPurify KO KO KO\n";
  EXPECT_EQ(out, line + line + line + line);  // no probe: two constructions, two destructions
}

// Points the message catalogue at the test directory for each test and puts it back afterwards.
// The path must change before each reload, otherwise the catalogues would be read again from the
// old place.
struct TypeTexts : ::testing::Test {
  QorITPSServices* services = nullptr;
  std::optional<ScopedEnv> msgPath;
  void SetUp() override
  {
    msgPath.emplace("QOR_MSG_PATH", QOR_TPS_TEST_MSG_DIR);
    QorMsgCatalog::ReloadCatalogs();
    services = QorTestCreateService<QorITPSServices>("QorTPSServicesImpl");
    ASSERT_NE(services, nullptr);
  }
  void TearDown() override
  {
    // TearDown also runs when the assertion in SetUp failed, and services is null then.
    if (services) services->Release();
    msgPath.reset();
    QorMsgCatalog::ReloadCatalogs();
  }
};

// Each object states its own type and super type, so one table covers all three queries. The text
// starts as "previous" and failing rows expect it empty: a known kind without a usable message
// clears the text.
TEST_F(TypeTexts, TextsComeFromTheCatalogueUnderTheKindKey)
{
  enum Op { Name, SuperName, Resource };
  struct Case {
    const IID* type;
    const IID* superType;
    Op op;
    HRESULT rc;
    const char* text;
  };
  const Case cases[] = {
      {&IID_QorITPSFlatness, &IID_QorITPSForm, Name, S_OK, "Flatness"},
      {&IID_QorITPSFlatness, &IID_QorITPSForm, SuperName, S_OK, "Form"},
      {&IID_QorITPSFlatness, &IID_QorITPSForm, Resource, S_OK, "I_TPSFlatness"},
      {&IID_QorITPSStraightness, &IID_QorITPSForm, Name, E_FAIL, ""},   // no message
      {&IID_QorITPSStraightness, &IID_QorITPSForm, SuperName, S_OK, "Form"},
      {&IID_QorITPSStraightness, &IID_QorITPSForm, Resource, E_FAIL, ""},
      {&IID_QorITPSRoughness, &IID_QorITPSRoughness, SuperName, E_FAIL, ""},  // empty message
  };
  for (const Case& c : cases) {
    QorTestKindedTolerance* object = new QorTestKindedTolerance(c.type, c.superType);
    QorITPS_var tps(static_cast<QorBaseUnknown*>(object));
    QorUnicodeString text("previous");
    HRESULT rc = c.op == Name       ? services->GetTypeName(tps, text)
                 : c.op == SuperName ? services->GetSuperTypeName(tps, text)
                                     : services->GetTypeResource(tps, text);
    EXPECT_EQ(rc, c.rc) << c.text << " op " << c.op;
    EXPECT_EQ(text.ToUtf8(), c.text) << " op " << c.op;
    tps.Release();
    EXPECT_EQ(object->Release(), 0u);
  }
}

// QorTestTolerance does not answer the interface that states a kind, so the query fails before any
// text is looked up. In contrast to a missing message, the earlier text stays.
TEST_F(TypeTexts, ObjectWithoutKindFailsAndKeepsTheText)
{
  QorTestTolerance* object = new QorTestTolerance;
  QorITPS_var tps(static_cast<QorBaseUnknown*>(object));
  ASSERT_TRUE(tps);
  QorUnicodeString text("previous");
  // The failing query's code is passed on.
  EXPECT_EQ(services->GetTypeName(tps, text), E_NOINTERFACE);
  EXPECT_EQ(services->GetSuperTypeName(tps, text), E_NOINTERFACE);
  EXPECT_EQ(services->GetTypeResource(tps, text), E_NOINTERFACE);
  EXPECT_EQ(services->GetTypeName(nullptr, text), E_FAIL);
  EXPECT_EQ(text.ToUtf8(), "previous");
  tps.Release();
  EXPECT_EQ(object->Release(), 0u);
}

// Builds a composed surface c over two elementary ones, e1 and e2. TearDown releases c first
// because it holds references to both, and their counts could not reach 0 before that.
struct SetFixture : ::testing::Test {
  QorTTRSSimple* e1 = QorTTRSSimple::CreateElementary(0, {});
  QorTTRSSimple* e2 = QorTTRSSimple::CreateElementary(1, {});
  QorTTRSSimple* c = QorTTRSSimple::CreateComposed(2, QorTestHandles({e1, e2}));
  QorITPSServices* services = QorTestCreateService<QorITPSServices>("QorTPSServicesImpl");
  void TearDown() override
  {
    services->Release();
    EXPECT_EQ(c->Release(), 0u);
    EXPECT_EQ(e1->Release(), 0u);
    EXPECT_EQ(e2->Release(), 0u);
  }
  // Turns the list into implementation pointers that can be compared by identity. Item hands out a
  // reference that is dropped at once, so the returned pointers own nothing and are valid only
  // while the fixture holds the objects.
  std::vector<QorBaseUnknown*> Items(QorITTRSList* list)
  {
    std::vector<QorBaseUnknown*> out;
    int n = 0;
    list->Count(&n);
    for (int i = 0; i < n; ++i) {
      QorITTRS* t = nullptr;
      list->Item(i, &t);
      out.push_back(t ? t->GetImpl() : nullptr);
      if (t) t->Release();
    }
    return out;
  }
};

// t1 leads to c and through it to e1 and e2, while t2 leads to e2 again. The expected list is e2,
// e1, c: e2 appears once, and the composed c is listed too.
TEST_F(SetFixture, SetGivesTheElementaryTTRSOfEveryObject)
{
  QorTestTolerance* t1 = new QorTestTolerance(c);
  QorTestTolerance* t2 = new QorTestTolerance(e2);  // reached twice
  QorTestSet* set = new QorTestSet({t1, t2});
  QorITPSSet_var setItf(static_cast<QorBaseUnknown*>(set));
  // A non-null junk value shows that the service overwrites the output without using what was in
  // it.
  QorITTRSList* list = reinterpret_cast<QorITTRSList*>(1);
  ASSERT_EQ(services->GetTTRSOfSet(setItf, &list), S_OK);
  EXPECT_EQ(Items(list), (std::vector<QorBaseUnknown*>{e2, e1, c}));
  list->Release();
  EXPECT_EQ(services->GetTTRSOfSet(setItf, nullptr), E_FAIL);
  setItf.Release();
  EXPECT_EQ(set->Release(), 0u);
  EXPECT_EQ(t1->Release(), 0u);
  EXPECT_EQ(t2->Release(), 0u);
}

// The bad member comes after a good one, so the failure strikes when surfaces may already have
// been collected. The output must still become null and no reference may remain.
TEST_F(SetFixture, SetWithAnObjectThatIsNoTolerancingObjectFails)
{
  struct Case {
    const char* name;
    bool plainMember;     // a member answering neither QorITPS nor QorITPSComponent
    bool memberWithoutTTRS;
  };
  const Case cases[] = {{"member that is no TPS", true, false}, {"TPS without TTRS", false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QorTestTolerance* good = new QorTestTolerance(c);
    QorBaseUnknown* bad = k.plainMember ? new QorBaseUnknown : new QorTestTolerance(nullptr);
    QorTestSet* set = new QorTestSet({good, bad});
    QorITPSSet_var setItf(static_cast<QorBaseUnknown*>(set));
    QorITTRSList* list = reinterpret_cast<QorITTRSList*>(1);
    EXPECT_EQ(services->GetTTRSOfSet(setItf, &list), E_FAIL);
    EXPECT_EQ(list, nullptr);
    setItf.Release();
    EXPECT_EQ(set->Release(), 0u);
    EXPECT_EQ(good->Release(), 0u);
    EXPECT_EQ(bad->Release(), 0u);
    // The two references left are the fixture's own and the one held by c.
    EXPECT_EQ(e1->GetRefCount(), 2u);  // the failed list gave its references back
  }
}

}  // namespace
