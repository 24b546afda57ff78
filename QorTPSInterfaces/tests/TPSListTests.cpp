// Tolerancing lists: indexes, exact reference counts through add, remove, copy and release.
#include "QorTPSInterfaces/QorITPSList.h"
#include "QorTPSInterfaces/QorITTRSList.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Tolsurfmod/QorTTRSSimple.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through the creation function, with a null source giving an empty list. The caller owns the
// single reference and must release it.
QorITPSList* NewList(const QorITPSList* source = nullptr)
{
  QorITPSList* list = nullptr;
  EXPECT_EQ(QorCreateQorITPSList(source, &list), S_OK);
  EXPECT_NE(list, nullptr);
  return list;
}

// Reads the whole list without changing any count: the reference that Item adds is given back at
// once. The returned pointers are therefore borrowed and hold only as long as the list or the pool
// keeps the objects. Null entries stay in the result as null.
std::vector<QorBaseUnknown*> Items(QorITPSList* list)
{
  std::vector<QorBaseUnknown*> out;
  int n = -1;
  EXPECT_EQ(list->Count(&n), S_OK);
  for (int i = 0; i < n; ++i) {
    // A non-null filler: a null entry is seen as null only if Item really writes it.
    QorBaseUnknown* item = reinterpret_cast<QorBaseUnknown*>(1);
    EXPECT_EQ(list->Item(i, &item), S_OK);
    out.push_back(item);
    if (item) item->Release();
  }
  return out;
}

// Steps of a case: items are named by index into the fixture's pool, -1 for null.
struct Step {
  enum Op { Add, Remove, Copy, ReleaseList, ReleaseCopy } op;
  // Used by Add and Remove; the other operations ignore it.
  int item;
  // Used by Add only, since Remove searches by item.
  int index;
  // Compared for Add and Remove. Copy must give S_OK and a release must return 0, whatever stands
  // here.
  HRESULT rc;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<int> listAfter;       // content of the list at the end (ignored once released)
  std::vector<int> copyAfter;       // content of the copy at the end, when a copy is alive
  // The pool's own reference is included, so 1 means that no list holds the item.
  std::vector<unsigned> refsAfter;  // reference counts of the pool items at the end
};

TEST(TPSList, ReferenceCountsFollowAddRemoveAndCopy)
{
  using S = Step;
  // For the item listed twice, the adds give 0, 1, 0 and the removal takes the first match,
  // leaving 1, 0; item 0 ends at 2, one for the pool and one for the entry left. For the copy with
  // references of its own, item 0 stands twice in each of two lists, so 1 + 2 + 2 = 5, and item 1
  // has 1 + 1 + 1 = 3.
  const Case cases[] = {
      {"add then remove", {{S::Add, 0, 0, S_OK}, {S::Add, 1, 1, S_OK}, {S::Remove, 0, 0, S_OK}}, {1}, {}, {1, 2, 1}},
      {"add at 0 twice puts the second first", {{S::Add, 0, 0, S_OK}, {S::Add, 1, 0, S_OK}}, {1, 0}, {}, {2, 2, 1}},
      {"add at the count appends", {{S::Add, 0, 0, S_OK}, {S::Add, 1, 1, S_OK}, {S::Add, 2, 2, S_OK}},
       {0, 1, 2}, {}, {2, 2, 2}},
      {"indexes out of range change nothing",
       {{S::Add, 0, -1, E_FAIL}, {S::Add, 0, 1, E_FAIL}, {S::Add, 0, 0, S_OK}, {S::Add, 1, 2, E_FAIL}},
       {0}, {}, {2, 1, 1}},
      {"remove of an absent item fails", {{S::Add, 0, 0, S_OK}, {S::Remove, 1, 0, E_FAIL}}, {0}, {}, {2, 1, 1}},
      {"an item listed twice loses one entry and one reference",
       {{S::Add, 0, 0, S_OK}, {S::Add, 1, 1, S_OK}, {S::Add, 0, 2, S_OK}, {S::Remove, 0, 0, S_OK}}, {1, 0}, {},
       {2, 2, 1}},
      {"a null entry holds nothing and can be removed",
       {{S::Add, -1, 0, S_OK}, {S::Add, 0, 1, S_OK}, {S::Remove, -1, 0, S_OK}, {S::Remove, -1, 0, E_FAIL}}, {0},
       {}, {2, 1, 1}},
      {"a copy holds one reference of its own per item",
       {{S::Add, 0, 0, S_OK}, {S::Add, -1, 1, S_OK}, {S::Add, 1, 2, S_OK}, {S::Add, 0, 3, S_OK}, {S::Copy, 0, 0, S_OK}},
       {0, -1, 1, 0}, {0, -1, 1, 0}, {5, 3, 1}},
      {"a copy survives its source",
       {{S::Add, 0, 0, S_OK}, {S::Add, 1, 1, S_OK}, {S::Copy, 0, 0, S_OK}, {S::ReleaseList, 0, 0, S_OK},
        {S::Remove, 0, 0, S_OK}},
       {}, {1}, {1, 2, 1}},
      {"releasing the lists releases every item",
       {{S::Add, 0, 0, S_OK}, {S::Add, -1, 0, S_OK}, {S::Add, 2, 2, S_OK}, {S::Copy, 0, 0, S_OK},
        {S::ReleaseCopy, 0, 0, S_OK}, {S::ReleaseList, 0, 0, S_OK}},
       {}, {}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh objects for each case, each starting at a count of 1 that belongs to the pool, so no
    // case depends on the one before.
    std::vector<QorBaseUnknown*> pool = {new QorBaseUnknown, new QorBaseUnknown, new QorBaseUnknown};
    auto item = [&](int i) { return i < 0 ? nullptr : pool[size_t(i)]; };
    QorITPSList* list = NewList();
    QorITPSList* copy = nullptr;
    for (const Step& s : c.steps) {
      switch (s.op) {
      case Step::Add: EXPECT_EQ(list->AddAt(s.index, item(s.item)), s.rc); break;
      // Once the list is released, Remove goes to the copy. That is how "a copy survives its
      // source" removes item 0 and ends with item 1 alone.
      case Step::Remove: EXPECT_EQ((copy && !list ? copy : list)->Remove(item(s.item)), s.rc); break;
      case Step::Copy: EXPECT_EQ(QorCreateQorITPSList(list, &copy), S_OK); break;
      // A result of 0 also shows that the copy keeps no reference to its source. The pointer is
      // cleared so that the checks and the cleanup below pass over the released list.
      case Step::ReleaseList: EXPECT_EQ(list->Release(), 0u); list = nullptr; break;
      case Step::ReleaseCopy: EXPECT_EQ(copy->Release(), 0u); copy = nullptr; break;
      }
    }
    auto expect = [&](const std::vector<int>& names) {
      std::vector<QorBaseUnknown*> v;
      for (int i : names) v.push_back(item(i));
      return v;
    };
    if (list) {
      EXPECT_EQ(Items(list), expect(c.listAfter));
    }
    if (copy) {
      EXPECT_EQ(Items(copy), expect(c.copyAfter));
    }
    // Must come before the cleanup releases: the expected counts include what the lists still
    // alive are holding.
    for (size_t i = 0; i < pool.size(); ++i) EXPECT_EQ(pool[i]->GetRefCount(), c.refsAfter[i]) << "item " << i;
    if (list) list->Release();
    if (copy) copy->Release();
    for (QorBaseUnknown* p : pool) EXPECT_EQ(p->Release(), 0u);  // the lists gave every reference back
  }
}

TEST(TPSList, NewListIsEmptyAndGuardsItsOutPointers)
{
  EXPECT_EQ(QorCreateQorITPSList(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(QorCreateObjectByName(nullptr, "QorTPSListImpl"), nullptr);  // only through the creation function
  QorITPSList* list = NewList();
  int n = -1;
  EXPECT_EQ(list->Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  // A null pointer is accepted by Count, which still succeeds.
  EXPECT_EQ(list->Count(nullptr), S_OK);
  QorBaseUnknown* item = nullptr;
  // Valid indexes run from 0 to the count minus 1, so an empty list has none and 0 already fails.
  EXPECT_EQ(list->Item(0, &item), E_FAIL);
  EXPECT_EQ(list->Item(-1, &item), E_FAIL);
  EXPECT_EQ(list->Item(0, nullptr), E_FAIL);
  // The list is a QorTPSListImpl served through its adapter.
  EXPECT_STREQ(list->IsA(), "QorTPSListImpl");
  EXPECT_TRUE(list->IsAKindOf("QorITPSList"));
  QorITPSList_var again(static_cast<QorBaseUnknown*>(list));
  EXPECT_EQ(static_cast<QorITPSList*>(again), list);  // one adapter per list
  // The extra reference has to go first, or the Release below would not be the last one and would
  // not return 0.
  again.Release();
  EXPECT_EQ(list->Release(), 0u);
}

// A source whose reading fails at a given index.
class QorFailingSource : public QorITPSList {
public:
  // The items are borrowed: the constructor adds no reference, so the counts seen in the test come
  // only from the pool and the lists. A failAt of -1 matches no valid index and makes a source
  // that reads to the end.
  QorFailingSource(std::vector<QorBaseUnknown*> items, int failAt) : _items(std::move(items)), _failAt(failAt) {}
  QorMetaClass* GetMetaObject() const override
  {
    static QorMetaClass* meta =
        fct_RetrieveMetaObject("QorFailingSource", QorKindClass, QorITPSList::MetaObject(), "QorNull", "QorTPSTests");
    return meta;
  }
  HRESULT Count(int* oCount) override
  {
    *oCount = int(_items.size());
    return S_OK;
  }
  HRESULT Item(int iIndex, QorBaseUnknown** oItem) override
  {
    // Fails before any reference is added, so the caller has nothing to give back for this index.
    if (iIndex == _failAt) return E_FAIL;
    *oItem = _items[size_t(iIndex)];
    (*oItem)->AddRef();
    return S_OK;
  }
  HRESULT AddAt(int, QorBaseUnknown*) override { return E_FAIL; }
  HRESULT Remove(QorBaseUnknown*) override { return E_FAIL; }

private:
  std::vector<QorBaseUnknown*> _items;
  int _failAt;
};

TEST(TPSList, FailedCopyLeavesNoListAndNoReference)
{
  std::vector<QorBaseUnknown*> pool = {new QorBaseUnknown, new QorBaseUnknown, new QorBaseUnknown};
  // With three items and a failure at index 2, reading in order succeeds for items 0 and 1. The
  // counts of 1 checked below show that both references taken on the way were given back.
  QorFailingSource* source = new QorFailingSource(pool, 2);
  // A non-null filler again, so the null expected after the failure must have been written by the
  // creation function.
  QorITPSList* out = reinterpret_cast<QorITPSList*>(1);
  EXPECT_EQ(QorCreateQorITPSList(source, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  for (QorBaseUnknown* p : pool) EXPECT_EQ(p->GetRefCount(), 1u);

  QorFailingSource* good = new QorFailingSource(pool, -1);
  ASSERT_EQ(QorCreateQorITPSList(good, &out), S_OK);
  EXPECT_EQ(Items(out), pool);
  // One reference for the pool and one for the new list: the reference added while reading does
  // not come on top of the list's own.
  for (QorBaseUnknown* p : pool) EXPECT_EQ(p->GetRefCount(), 2u);
  out->Release();
  source->Release();
  good->Release();
  for (QorBaseUnknown* p : pool) EXPECT_EQ(p->Release(), 0u);
}

TEST(TPSList, TTRSListsComeFromTheModeler)
{
  EXPECT_EQ(QorCreateQorITTRSList2(nullptr, nullptr), E_FAIL);
  QorTTRSSimple* a = QorTTRSSimple::CreateElementary(0, {});
  QorTTRSSimple* b = QorTTRSSimple::CreateElementary(1, {});
  QorITTRSList* list = nullptr;
  ASSERT_EQ(QorCreateQorITTRSList2(nullptr, &list), S_OK);
  list->AddAt(0, a);
  list->AddAt(1, b);
  QorITTRSList* copy = nullptr;
  ASSERT_EQ(QorCreateQorITTRSList2(list, &copy), S_OK);
  int n = 0;
  copy->Count(&n);
  EXPECT_EQ(n, 2);
  QorITTRS* first = nullptr;
  ASSERT_EQ(copy->Item(0, &first), S_OK);
  // The copy refers to the same TTRS object as the source list; it does not clone it.
  EXPECT_EQ(first, static_cast<QorITTRS*>(a));
  first->Release();
  // The three are the test's own reference, the list's and the copy's. The reference returned by
  // Item has to be released before, or the count would be 4.
  EXPECT_EQ(a->GetRefCount(), 3u);
  list->Release();
  copy->Release();
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);
}

}  // namespace
