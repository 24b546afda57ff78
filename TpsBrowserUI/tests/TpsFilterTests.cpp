// Tolerancing filters on the tolerances of a legacy model: type, value and feature criteria, chains, names
// and the registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Kernbase/QorMsgCatalog.h"
#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "TpsBrowserUI/QorTPSFilter.h"

namespace {

// Binds a model element number to its object. The handle is built with QorAdopt, so it takes over
// the reference returned by the bind and callers have nothing to release.
QorBaseUnknown_var Bound(int32_t iElement)
{
  return QorBaseUnknown_var(QorIABindInterface(iElement, "QorBaseUnknown", 1), QorAdopt);
}

// Every test starts from the same three tolerances: flatnesses of 0.05 and 0.2, and a dimension
// with limits 0.1 and 0.3. The expected lists depend on these values and on the order in which
// SetUp appends them, so changing either changes the results of most tests.
struct Filters : ::testing::Test {
  LgvFixture* f = nullptr;
  int32_t set = 0, ttrs = 0, other = 0, flatSmall = 0, flatLarge = 0, dimension = 0;
  QorListValQorBaseUnknown_var tolerances;

  std::string savedMsgPath;
  bool hadMsgPath = false;

  void SetUp() override
  {
    // The value is copied before setenv, which may invalidate the pointer from getenv. The flag
    // tells a variable that was unset from one that was set but empty, so TearDown can restore
    // either state.
    if (const char* path = std::getenv("QOR_MSG_PATH")) savedMsgPath = path, hadMsgPath = true;
    setenv("QOR_MSG_PATH", QOR_TPS_TEST_MSG_DIR, 1);
    QorMsgCatalog::ReloadCatalogs();
    Lgv::Session::Get().CloseAll();
    f = new LgvFixture("filters.model");
    int32_t solid = f->solid();
    set = f->tolSet(solid);
    // The small flatness goes under the first of these and the large flatness and the dimension
    // under the second. Both belong to the same set, so a Feature filter on the set has to reach
    // tolerances through both.
    ttrs = f->ttrs(set, 1, {f->surface({f->face()}, solid)});
    other = f->ttrs(set, 1, {f->surface({f->face()}, solid)});
    flatSmall = f->item(ttrs, 1201).ints({2}).reals({0.05});
    flatLarge = f->item(other, 1201).ints({2}).reals({0.2});
    dimension = f->item(other, 1411).ints({1, 1}).reals({0.1, 0.3});
    for (int32_t t : {flatSmall, flatLarge, dimension}) tolerances.Append(Bound(t));
  }
  void TearDown() override
  {
    // Some tests leave filters made with new to this call. It comes first, while the model objects
    // that a Feature filter may hold still exist; the list's handles go next, and the model last.
    QorTPSFilter::DeleteAllFilters();
    tolerances.RemoveAll();
    delete f;
    Lgv::Session::Get().CloseAll();
    if (hadMsgPath) setenv("QOR_MSG_PATH", savedMsgPath.c_str(), 1);
    else unsetenv("QOR_MSG_PATH");
    QorMsgCatalog::ReloadCatalogs();
  }

  // Turns a list into element numbers so that a comparison checks content, order and duplicates at
  // once. The list counts from 1; a null entry or an object without a legacy implementation gives
  // 0.
  std::vector<int32_t> Elements(const QorListValQorBaseUnknown_var& iList)
  {
    std::vector<int32_t> out;
    for (int i = 1; i <= iList.Size(); ++i) {
      auto* orvex = dynamic_cast<QorImplementationOrvex*>(iList[i] ? iList[i]->GetImpl() : nullptr);
      out.push_back(orvex ? orvex->GetJele() : 0);
    }
    return out;
  }
  std::vector<int32_t> Apply(QorTPSFilterChoice iChoice, const char* iDetail, double iValue)
  {
    QorTPSFilter filter(iChoice, QorUnicodeString(iDetail), iValue, QorListValQorBaseUnknown_var());
    return Elements(filter.FilterTPSList(tolerances));
  }
};

}  // namespace

TEST_F(Filters, CriteriaKeepTheirTolerancesInListOrder)
{
  using V = std::vector<int32_t>;
  struct Case {
    QorTPSFilterChoice choice;
    const char* detail;
    double value;
    V kept;
  };
  // Computed rather than written as 0.2, because in doubles 0.3 - 0.1 gives 0.19999999999999998.
  // The "=" row below therefore keeps the dimension but not the flatness of 0.2.
  const double spread = 0.3 - 0.1;  // the dimension's value, whatever the order of its limits
  // The rows also fix the edges: type names are case sensitive, ">" leaves out a value equal to
  // the bound while ">=" keeps it, and an operator such as "!=" keeps nothing instead of
  // everything.
  const Case cases[] = {
      {QorTPSFilterChoiceAll, "", 0, V{flatSmall, flatLarge, dimension}},
      {QorTPSFilterChoiceNone, "", 0, V{}},
      {QorTPSFilterChoiceSuperType, "Form", 0, V{flatSmall, flatLarge}},
      {QorTPSFilterChoiceType, "Flatness", 0, V{flatSmall, flatLarge}},
      {QorTPSFilterChoiceType, "flatness", 0, V{}},
      {QorTPSFilterChoiceValue, ">", 0.05, V{flatLarge, dimension}},
      {QorTPSFilterChoiceValue, ">=", 0.05, V{flatSmall, flatLarge, dimension}},
      {QorTPSFilterChoiceValue, "<", 0.1, V{flatSmall}},
      {QorTPSFilterChoiceValue, "=", spread, V{dimension}},
      {QorTPSFilterChoiceValue, "=", 0, V{}},
      {QorTPSFilterChoiceValue, "<=", 0, V{}},
      {QorTPSFilterChoiceValue, "!=", 0.1, V{}},
      {QorTPSFilterChoiceDefaultTole, "", 0, V{}},
      {QorTPSFilterChoiceView, "Front", 0, V{}},
  };
  for (const Case& c : cases) {
    // The trace gives choice and operator but not the value, so the two "=" rows look alike in a
    // failure message.
    SCOPED_TRACE(std::to_string(int(c.choice)) + " " + c.detail);
    EXPECT_EQ(Apply(c.choice, c.detail, c.value), c.kept);
  }
}

TEST_F(Filters, AChainPassesEachFilterTheOutputOfThePreviousOne)
{
  QorTPSFilter form(QorTPSFilterChoiceSuperType, QorUnicodeString("Form"), 0, QorListValQorBaseUnknown_var());
  QorTPSFilter above(QorTPSFilterChoiceValue, QorUnicodeString(">"), 0.05, QorListValQorBaseUnknown_var());
  // The Form filter leaves 0.05 and 0.2, then "> 0.05" drops the first. The dimension would pass
  // the second filter alone, so its absence shows that the first one's output was used.
  EXPECT_EQ(Elements(above.FilterTPSList(form.FilterTPSList(tolerances))), (std::vector<int32_t>{flatLarge}));
}

TEST_F(Filters, FeatureFiltersKeepTheTolerancesOfSetsAndTolerancesOnce)
{
  QorListValQorBaseUnknown_var features;
  features.Append(Bound(set));
  QorTPSFilter ofSet(QorTPSFilterChoiceFeature, QorUnicodeString(), 0, features);
  EXPECT_EQ(Elements(ofSet.FilterTPSList(tolerances)), (std::vector<int32_t>{flatSmall, flatLarge, dimension}));
  features.Append(Bound(flatLarge));
  QorTPSFilter ofBoth(QorTPSFilterChoiceFeature, QorUnicodeString(), 0, features);
  // The large flatness is now reached both through the set and by itself, yet it appears once and
  // keeps its place in the input list.
  EXPECT_EQ(Elements(ofBoth.FilterTPSList(tolerances)), (std::vector<int32_t>{flatSmall, flatLarge, dimension}));
  QorListValQorBaseUnknown_var one;
  one.Append(Bound(flatLarge));
  QorTPSFilter ofOne(QorTPSFilterChoiceFeature, QorUnicodeString(), 0, one);
  EXPECT_EQ(Elements(ofOne.FilterTPSList(tolerances)), (std::vector<int32_t>{flatLarge}));
  EXPECT_EQ(ofBoth == ofSet, 0);
  QorTPSFilter sameSet(QorTPSFilterChoiceFeature, QorUnicodeString(), 0, ofSet.GetFeatures());
  EXPECT_EQ(sameSet == ofSet, 1);
}

TEST_F(Filters, EqualityFollowsTheChoice)
{
  QorListValQorBaseUnknown_var none;
  auto make = [&](QorTPSFilterChoice c, const char* d, double v) { return new QorTPSFilter(c, QorUnicodeString(d), v, none); };
  QorTPSFilter* a = make(QorTPSFilterChoiceType, "Flatness", 0);
  QorTPSFilter* b = make(QorTPSFilterChoiceType, "Flatness", 1);
  QorTPSFilter* c = make(QorTPSFilterChoiceValue, ">", 0.1);
  QorTPSFilter* d = make(QorTPSFilterChoiceValue, ">", 0.2);
  QorTPSFilter* v1 = make(QorTPSFilterChoiceView, "Front", 0);
  QorTPSFilter* v2 = make(QorTPSFilterChoiceView, "Front", 0);
  QorTPSFilter* all1 = make(QorTPSFilterChoiceAll, "x", 0);
  QorTPSFilter* all2 = make(QorTPSFilterChoiceAll, "y", 3);
  EXPECT_EQ(*a == *b, 1);
  EXPECT_EQ(*c == *d, 0);
  // Two View filters differ even when their names are the same, whereas All filters below are
  // equal whatever their detail and value.
  EXPECT_EQ(*v1 == *v2, 0);
  EXPECT_EQ(*all1 == *all2, 1);
  EXPECT_EQ(*a == *c, 0);
}

TEST_F(Filters, NamesCountEveryFilterMadeAndTheRegistryForgetsOnlyTheFilterDeleted)
{
  QorListValQorBaseUnknown_var none;
  // The counter is static and carries over from earlier tests in the process, so names are checked
  // relative to it.
  const int before = QorTPSFilter::NB_DE_FILTRES_TOTAL;
  std::vector<QorTPSFilter*> made;
  for (int i = 0; i < 5; ++i) made.push_back(new QorTPSFilter(QorTPSFilterChoiceAll, QorUnicodeString(), 0, none));
  for (int i = 0; i < 4; ++i) delete made[size_t(i)];
  EXPECT_EQ(made[4]->GetName().ToUtf8(), "filtre." + std::to_string(before + 5));
  ASSERT_NE(QorTPSFilter::LISTE_DE_FILTRES, nullptr);
  // Holds only if the registry was empty at the start, which relies on the cleanup in TearDown.
  EXPECT_EQ(QorTPSFilter::LISTE_DE_FILTRES->Size(), 1);

  // A copy carries its original's name; deleting the copy leaves the original registered.
  {
    QorTPSFilter copy(*made[4]);
    EXPECT_EQ(copy.GetName().ToUtf8(), made[4]->GetName().ToUtf8());
  }
  EXPECT_NE(QorTPSFilter::LISTE_DE_FILTRES->Locate(made[4]), 0);
  // Built from a pointer, the filter is registered and takes a new name, unlike the copy by
  // reference above. The number is before + 6, so that copy used none.
  QorTPSFilter registeredCopy(made[4]);
  EXPECT_EQ(registeredCopy.GetName().ToUtf8(), "filtre." + std::to_string(before + 6));
  delete made[4];
  EXPECT_EQ(QorTPSFilter::LISTE_DE_FILTRES->Locate(made[4]), 0);
  EXPECT_NE(QorTPSFilter::LISTE_DE_FILTRES->Locate(&registeredCopy), 0);
}

TEST_F(Filters, MessagesNameTheCriterion)
{
  QorListValQorBaseUnknown_var none;
  QorTPSFilter value(QorTPSFilterChoiceValue, QorUnicodeString(">"), 0.05, none);
  // The expected text holds the message key itself, followed by the operator and the value with
  // six decimals.
  EXPECT_EQ(value.GetAssociatedMessage().ToUtf8(), "_FrameGlobal._FrameDefinition._EditorCurrentFilter.Valeur > 0.050000");
  QorTPSFilter view(QorTPSFilterChoiceView, QorUnicodeString("Front"), 0, none);
  EXPECT_EQ(view.GetAssociatedMessage().ToUtf8(), "Front");
  QorListValQorBaseUnknown_var two;
  two.Append(Bound(flatSmall));
  two.Append(Bound(flatLarge));
  QorTPSFilter features(QorTPSFilterChoiceFeature, QorUnicodeString(), 0, two);
  EXPECT_EQ(features.GetAssociatedMessage().ToUtf8(), "MultiSelection : 2");
}
