// TTRS lists: indexes, reference counts, copies.
#include "Tolsurfmod/QorITTRSList.h"
#include "Tolsurfmod/QorTTRSSimple.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks list behaviour mainly through reference counts. The fixture owns one reference to each of
// three elementary TTRS, and TearDown expects the count to fall to zero, so a reference leaked by
// a list fails the test that leaked it. Items reads a list back as bare pointers for comparison,
// which stay valid because the fixture still owns the objects. A source that fails on purpose
// drives the error path of the copy.
struct ListFixture : ::testing::Test {
  std::vector<QorTTRSSimple*> ttrs;
  void SetUp() override
  {
    for (int i = 0; i < 3; ++i) ttrs.push_back(QorTTRSSimple::CreateElementary(i, {}));
  }
  void TearDown() override
  {
    for (auto* t : ttrs) EXPECT_EQ(t->Release(), 0u);  // nothing kept a reference
  }
  QorITTRSList* NewList()
  {
    QorITTRSList* list = nullptr;
    EXPECT_EQ(QorCreateQorITTRSList(nullptr, &list), S_OK);
    return list;
  }
  static std::vector<QorITTRS*> Items(QorITTRSList* list)
  {
    std::vector<QorITTRS*> out;
    int n = -1;
    EXPECT_EQ(list->Count(&n), S_OK);
    for (int i = 0; i < n; ++i) {
      QorITTRS* item = nullptr;
      EXPECT_EQ(list->Item(i, &item), S_OK);
      out.push_back(item);
      if (item) item->Release();
    }
    return out;
  }
};

TEST_F(ListFixture, AddAtAcceptsIndexesFromZeroToCount)
{
  struct Case {
    int index;
    HRESULT rc;
    std::vector<int> after;  // indexes into ttrs
  };
  // Starting from [t0, t1].
  const Case cases[] = {
      {0, S_OK, {2, 0, 1}}, {1, S_OK, {0, 2, 1}}, {2, S_OK, {0, 1, 2}}, {-1, E_FAIL, {0, 1}}, {3, E_FAIL, {0, 1}},
  };
  for (const Case& c : cases) {
    // A fresh list per case keeps an insertion from shifting the indexes of the next one.
    QorITTRSList* list = NewList();
    list->AddAt(0, ttrs[0]);
    list->AddAt(1, ttrs[1]);
    EXPECT_EQ(list->AddAt(c.index, ttrs[2]), c.rc) << c.index;
    std::vector<QorITTRS*> expected;
    for (int i : c.after) expected.push_back(ttrs[size_t(i)]);
    EXPECT_EQ(Items(list), expected) << c.index;
    // The fixture holds one reference and a successful AddAt adds one; a refused index must add
    // none.
    EXPECT_EQ(ttrs[2]->GetRefCount(), c.rc == S_OK ? 2u : 1u) << c.index;
    list->Release();
  }
}

TEST_F(ListFixture, NewListIsEmptyAndRejectsOutOfRangeReads)
{
  QorITTRSList* list = NewList();
  int n = -1;
  EXPECT_EQ(list->Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list->Count(nullptr), S_OK);
  QorITTRS* item = nullptr;
  EXPECT_EQ(list->Item(0, &item), E_FAIL);
  EXPECT_EQ(list->Item(0, nullptr), E_FAIL);
  EXPECT_EQ(list->Remove(ttrs[0]), E_FAIL);
  EXPECT_EQ(QorCreateQorITTRSList(nullptr, nullptr), E_FAIL);
  list->Release();
}

TEST_F(ListFixture, ReferenceCountsFollowAddRemoveCopyAndRelease)
{
  QorITTRSList* list = NewList();
  list->AddAt(0, ttrs[0]);
  list->AddAt(1, ttrs[1]);
  list->AddAt(2, ttrs[0]);  // twice
  list->AddAt(3, nullptr);  // a null entry holds nothing
  // The fixture's own reference plus two entries make 3.
  EXPECT_EQ(ttrs[0]->GetRefCount(), 3u);
  EXPECT_EQ(ttrs[1]->GetRefCount(), 2u);

  QorITTRSList* copy = nullptr;
  ASSERT_EQ(QorCreateQorITTRSList(list, &copy), S_OK);
  EXPECT_EQ(Items(copy), Items(list));
  // The copy holds its own references, two more for the repeated item (3 + 2 = 5) and one more for
  // the other (2 + 1 = 3).
  EXPECT_EQ(ttrs[0]->GetRefCount(), 5u);
  EXPECT_EQ(ttrs[1]->GetRefCount(), 3u);

  EXPECT_EQ(list->Remove(ttrs[0]), S_OK);  // first entry only
  EXPECT_EQ(ttrs[0]->GetRefCount(), 4u);
  EXPECT_EQ(Items(list), (std::vector<QorITTRS*>{ttrs[1], ttrs[0], nullptr}));
  // A null entry can be removed like an item; the second call fails because the list held just
  // one.
  EXPECT_EQ(list->Remove(nullptr), S_OK);
  EXPECT_EQ(list->Remove(nullptr), E_FAIL);

  list->Release();
  // What remains is the fixture's reference and the two entries of the copy, which the removal
  // from the source list did not touch.
  EXPECT_EQ(ttrs[0]->GetRefCount(), 3u);
  EXPECT_EQ(ttrs[1]->GetRefCount(), 2u);
  copy->Release();
  EXPECT_EQ(ttrs[0]->GetRefCount(), 1u);
  EXPECT_EQ(ttrs[1]->GetRefCount(), 1u);
}

// A source whose reading fails at its last item.
class QorFailingTTRSSource : public QorITTRSList {
public:
  // The pointers are kept without taking references, so the counts checked after the failed copy
  // come from the copy alone.
  explicit QorFailingTTRSSource(std::vector<QorTTRSSimple*> items) : _items(std::move(items)) {}
  QorMetaClass* GetMetaObject() const override
  {
    static QorMetaClass* meta = fct_RetrieveMetaObject("QorFailingTTRSSource", QorKindClass,
                                                       QorITTRSList::MetaObject(), "QorNull", "TolsurfmodTests");
    return meta;
  }
  HRESULT Count(int* oCount) override
  {
    *oCount = int(_items.size());
    return S_OK;
  }
  HRESULT Item(int iIndex, QorITTRS** oItem) override
  {
    // With three items, indexes 0 and 1 succeed and 2 fails, so the copy already holds two
    // references when the error arrives.
    if (size_t(iIndex) + 1 == _items.size()) return E_FAIL;
    *oItem = _items[size_t(iIndex)];
    (*oItem)->AddRef();
    return S_OK;
  }
  HRESULT AddAt(int, QorITTRS*) override { return E_FAIL; }
  HRESULT Remove(QorITTRS*) override { return E_FAIL; }

private:
  std::vector<QorTTRSSimple*> _items;
};

TEST_F(ListFixture, FailedCopyGivesNoListAndKeepsNoReference)
{
  QorFailingTTRSSource* source = new QorFailingTTRSSource(ttrs);
  // A non-null start value, never dereferenced, proves that the factory itself writes the null.
  QorITTRSList* out = reinterpret_cast<QorITTRSList*>(1);
  EXPECT_EQ(QorCreateQorITTRSList(source, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  for (auto* t : ttrs) EXPECT_EQ(t->GetRefCount(), 1u);
  source->Release();
}

}  // namespace
