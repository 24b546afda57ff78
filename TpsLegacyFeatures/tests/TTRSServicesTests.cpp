// Decomposition of related surfaces into elementary ones and geometric elements.
#include "TPSTestObjects.h"
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Checks how a TTRS service flattens nested surfaces into lists, over a small graph of named
// objects. SetUp builds parts before the composites that use them and then records the reference
// counts; the tests call the service, compare the names in the returned list and check the counts
// again. TearDown uses the same map to check that no reference was left behind and to free the
// graph.
struct TTRSFixture : ::testing::Test {
  std::map<std::string, QorBaseUnknown*> objects;  // surfaces, TTRS and a plain object, by name
  std::map<std::string, unsigned> baseline;
  QorITPSTTRSServices* services = nullptr;

  QorTTRSSimple* Elem(const char* name, std::initializer_list<const char*> surfaces)
  {
    QorListValQorBaseUnknown_var list;
    // A null name appends a null handle, which is how NoSurface gets its missing surface. A name
    // that is not registered yet makes at() throw, so the order of calls in SetUp matters.
    for (const char* s : surfaces) list.Append(QorBaseUnknown_var(s ? objects.at(s) : nullptr));
    auto* t = QorTTRSSimple::CreateElementary(0, list);
    objects[name] = t;
    return t;
  }
  QorTTRSSimple* Comp(const char* name, std::initializer_list<const char*> parts)
  {
    QorListValQorBaseUnknown_var list;
    for (const char* p : parts) list.Append(QorBaseUnknown_var(objects.at(p)));
    auto* t = QorTTRSSimple::CreateComposed(1, list);
    objects[name] = t;
    return t;
  }
  // The cast is unchecked, so the name must be one made by Elem or Comp, not a surface or "plain".
  QorITTRS* T(const std::string& name) { return static_cast<QorTTRSSimple*>(objects.at(name)); }

  void SetUp() override
  {
    for (const char* s : {"s1", "s2", "s3", "s4", "plain"}) objects[s] = new QorBaseUnknown;
    Elem("E1", {"s1", "s2"});
    Elem("E2", {"s3"});
    Elem("E3", {"s4"});
    Elem("NoSurface", {nullptr});
    Comp("C12", {"E1", "E2"});
    Comp("D", {"C12", "E1", "E3"});       // E1 reached twice
    Comp("Bad", {"E1", "plain"});         // a part that is no TTRS
    Comp("WithNoSurface", {"E1", "NoSurface"});
    QorTTRSSimple* cycle = Comp("Cycle", {"E1"});
    // The composite must exist before it can be its own part, so it is first made with E1 alone
    // and then given new parts.
    cycle->SetParts(QorTestHandles({objects.at("E1"), cycle}));  // composed of itself
    // Taken once the graph is complete, so the counts include what the composites hold on their
    // parts.
    for (auto& [name, o] : objects) baseline[name] = o->GetRefCount();
    services = QorTestCreateService<QorITPSTTRSServices>("QorTPSTTRSServicesImpl");
    ASSERT_NE(services, nullptr);
  }
  void TearDown() override
  {
    // Released before the counts are compared, so that references held by the service itself do
    // not show up as kept ones.
    services->Release();
    for (auto& [name, o] : objects) EXPECT_EQ(o->GetRefCount(), baseline[name]) << name << " kept a reference";
    // Emptying the parts breaks the self-reference; with it in place the Release below could not
    // reach 0.
    static_cast<QorTTRSSimple*>(objects.at("Cycle"))->SetParts({});
    // Holders go before what they hold, for instance D before C12 and C12 before E1, because each
    // Release here has to be the last one.
    for (const char* n : {"Cycle", "WithNoSurface", "Bad", "D", "C12", "NoSurface", "E3", "E2", "E1", "plain", "s4",
                          "s3", "s2", "s1"})
      EXPECT_EQ(objects.at(n)->Release(), 0u) << n;
  }
  std::string NameOf(QorBaseUnknown* o) const
  {
    for (auto& [name, p] : objects)
      if (p == o) return name;
    return "?";
  }
  std::vector<std::string> Content(QorITTRSList* list) const
  {
    std::vector<std::string> out;
    int n = 0;
    list->Count(&n);
    for (int i = 0; i < n; ++i) {
      QorITTRS* t = nullptr;
      list->Item(i, &t);
      out.push_back(NameOf(t->GetImpl()));
      t->Release();
    }
    return out;
  }
  std::vector<std::string> Content(QorIUnknownList* list) const
  {
    std::vector<std::string> out;
    int n = 0;
    list->Count(&n);
    for (int i = 0; i < n; ++i) {
      IUnknown* u = nullptr;
      list->Item(i, &u);
      out.push_back(NameOf(u->GetImpl()));
      u->Release();
    }
    return out;
  }
};

using Names = std::vector<std::string>;

// The expected lists follow from inserting each TTRS at the front when it is first met, parent
// before parts. C12 puts in C12, then E1, then E2, which reads E2, E1, C12. In D the second visit
// of E1 adds nothing.
TEST_F(TTRSFixture, ElementaryTTRSInInsertionOrder)
{
  struct Case {
    const char* ttrs;
    int addSelf;
    Names before;  // list given by the caller (none when empty)
    HRESULT rc;
    Names after;   // empty with a failure: the list is released and null
  };
  // With E1 already in the caller's list, C12 goes in front of it, E1 is skipped and E2 goes
  // first: E2, C12, E1. E1 without itself has nothing to list and fails.
  const Case cases[] = {
      {"C12", 1, {}, S_OK, {"E2", "E1", "C12"}},
      {"C12", 0, {}, S_OK, {"E2", "E1"}},
      {"E1", 1, {}, S_OK, {"E1"}},
      {"E1", 0, {}, E_FAIL, {}},
      {"D", 1, {}, S_OK, {"E3", "E2", "E1", "C12", "D"}},
      {"C12", 1, {"E1"}, S_OK, {"E2", "C12", "E1"}},
      {"E1", 1, {"E1"}, S_OK, {"E1"}},
      {"Cycle", 1, {}, S_OK, {"E1", "Cycle"}},
      {"Bad", 1, {}, E_FAIL, {}},
      {"Bad", 1, {"E3"}, E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ttrs) + " addSelf " + std::to_string(c.addSelf));
    QorITTRSList* list = nullptr;
    if (!c.before.empty()) {
      ASSERT_EQ(QorCreateQorITTRSList2(nullptr, &list), S_OK);
      for (auto& n : c.before) list->AddAt(0, T(n));
    }
    EXPECT_EQ(services->GetElementaryTTRS(T(c.ttrs), &list, c.addSelf), c.rc);
    if (c.rc == S_OK) {
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(Content(list), c.after);
      list->Release();
    } else {
      EXPECT_EQ(list, nullptr);
    }
    for (auto& [name, o] : objects) EXPECT_EQ(o->GetRefCount(), baseline[name]) << name;
  }
  QorITTRSList* list = nullptr;
  EXPECT_EQ(services->GetElementaryTTRS(nullptr, &list, 1), E_FAIL);
  EXPECT_EQ(services->GetElementaryTTRS(T("E1"), nullptr, 1), E_FAIL);
}

TEST_F(TTRSFixture, SurfacesByMode)
{
  struct Case {
    const char* ttrs;
    int mode;
    HRESULT rc;
    Names after;  // empty with a failure: the result is released and null
  };
  // The TTRS modes leave out the TTRS asked about, so E1 has nothing to give and fails. Geometric
  // elements come in walk order, and s1 and s2 appear once although D reaches E1 twice. Mode 7
  // succeeds with an empty list that still has to be released.
  const Case cases[] = {
      {"E1", QorTPSElementaryTTRS, E_FAIL, {}},
      {"E1", QorTPSGeometricElements, S_OK, {"s1", "s2"}},
      {"E1", QorTPSAllTTRS, E_FAIL, {}},
      {"C12", QorTPSElementaryTTRS, S_OK, {"E2", "E1"}},
      {"C12", QorTPSGeometricElements, S_OK, {"s1", "s2", "s3"}},
      {"D", QorTPSAllTTRS, S_OK, {"E3", "E2", "E1", "C12"}},
      {"D", QorTPSElementaryTTRS, S_OK, {"E3", "E2", "E1"}},
      {"D", QorTPSGeometricElements, S_OK, {"s1", "s2", "s3", "s4"}},
      {"D", 7, S_OK, {}},
      {"NoSurface", QorTPSGeometricElements, E_FAIL, {}},
      {"WithNoSurface", QorTPSGeometricElements, E_FAIL, {}},
      {"Bad", QorTPSGeometricElements, E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ttrs) + " mode " + std::to_string(c.mode));
    QorIUnknownList* result = nullptr;
    EXPECT_EQ(services->GetSurfaces(T(c.ttrs), c.mode, &result), c.rc);
    if (c.rc == S_OK) {
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(Content(result), c.after);
      result->Release();
    } else {
      EXPECT_EQ(result, nullptr);
    }
    for (auto& [name, o] : objects) EXPECT_EQ(o->GetRefCount(), baseline[name]) << name;
  }
}

TEST_F(TTRSFixture, SurfacesGoIntoTheCallersList)
{
  QorIUnknownList* result = new QorIUnknownListImpl;
  // The item held beforehand shows that results are put ahead of what the caller's list already
  // contains.
  result->AddAt(0, objects.at("plain"));
  ASSERT_EQ(services->GetSurfaces(T("C12"), QorTPSElementaryTTRS, &result), S_OK);
  EXPECT_EQ(Content(result), (Names{"E2", "E1", "plain"}));
  result->Release();
}

}  // namespace
