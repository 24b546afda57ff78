/*
 * Checks the list templates, by value, by pointer and raw, by applying edits in sequence and
 * comparing the whole content after them. Positions count from 1 throughout, and 0 is the answer
 * for "not found". Most tests carry one list through many steps, so an expectation depends on the
 * edits above it and a step cannot be moved alone. Two element types make hidden effects visible:
 * Handle counts the copies that a list holds, and Tagged tells equal keys apart.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorList.h"
#include "Kernbase/QorUnicodeString.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// Copies through the list's own iteration, so each comparison made with it also checks begin and
// end.
template <class L>
std::vector<int> Items(const L& list)
{
  std::vector<int> v;
  for (const auto& e : list)
    v.push_back(e);
  return v;
}

// A handle-like element: counts the references it holds on its target; == compares identity.
struct Target
{
  int refs = 0;
};

class Handle
{
public:
  Handle() = default;
  explicit Handle(Target* t) : _t(t)
  {
    if (_t)
      ++_t->refs;
  }
  Handle(const Handle& o) : Handle(o._t) {}
  // The copy takes its reference before the old one is released, when copy goes out of scope
  // holding the former target. Self-assignment therefore never lets the count drop in between.
  Handle& operator=(const Handle& o)
  {
    Handle copy(o);
    std::swap(_t, copy._t);
    return *this;
  }
  ~Handle()
  {
    if (_t)
      --_t->refs;
  }
  friend bool operator==(const Handle& a, const Handle& b) { return a._t == b._t; }

private:
  Target* _t = nullptr;
};

struct Tagged
{
  int key;
  int tag;
  // Compares the tag as well, so two elements with the same key in swapped order count as a
  // difference.
  bool operator==(const Tagged& o) const { return key == o.key && tag == o.tag; }
};

int CompareKeys(Tagged* a, Tagged* b) { return a->key - b->key; }
} // namespace

// These two macros provide the names QorListValTagged and QorListPtrTarget used by the tests
// below.
QOR_DECLARE_LISTV(Tagged);
QOR_DECLARE_LISTP(Target);

TEST(ListVal, EditingOperations)
{
  // The argument does not set the size: the list starts empty.
  QorListValint l(10);
  EXPECT_EQ(l.Size(), 0);
  for (int v : {10, 20, 30})
    l.Append(v);
  l.InsertAt(1, 5);  // front
  l.InsertAt(3, 15); // middle
  l.InsertAt(6, 40); // Size()+1 appends
  EXPECT_EQ(Items(l), (std::vector<int>{5, 10, 15, 20, 30, 40}));
  l[2] = 11;
  EXPECT_EQ(l[2], 11);

  l.Append(15);
  // The list is now 5, 11, 15, 20, 30, 40, 15. The second argument of Locate is the position to
  // start from, so the search from 4 finds the last element and the one from 8 starts past the
  // end.
  EXPECT_EQ(l.Locate(15), 3);
  EXPECT_EQ(l.Locate(15, 4), 7);
  EXPECT_EQ(l.Locate(15, 8), 0);
  EXPECT_EQ(l.Locate(99), 0);

  EXPECT_EQ(l.RemoveValue(15), 3); // first occurrence, its position
  EXPECT_EQ(l.RemoveValue(99), 0);
  EXPECT_EQ(Items(l), (std::vector<int>{5, 11, 20, 30, 40, 15}));
  l.RemovePosition(1);
  // The second argument is a count. From 11, 20, 30, 40, 15 it takes two elements starting at
  // position 2, which are 20 and 30.
  l.RemovePosition(2, 2);
  EXPECT_EQ(Items(l), (std::vector<int>{11, 40, 15}));

  QorListValint copy(l);
  copy[1] = 0;
  EXPECT_EQ(l[1], 11);
  EXPECT_TRUE(copy != l);
  copy[1] = 11;
  EXPECT_TRUE(copy == l);
  copy.Append(1);
  EXPECT_TRUE(copy != l);

  // The source grows while it is being read; exactly the three elements present at the call must
  // be added.
  l.Append(l);
  EXPECT_EQ(Items(l), (std::vector<int>{11, 40, 15, 11, 40, 15}));
  l.RemoveAll(1);
  EXPECT_EQ(l.Size(), 0);
}

TEST(ListVal, DuplicatesAndRemovalOfAnotherList)
{
  QorListValint l = {3, 1, 3, 2, 1, 3};
  EXPECT_EQ(l.RemoveDuplicates(), 3);
  EXPECT_EQ(Items(l), (std::vector<int>{3, 1, 2}));

  QorListValint m = {1, 2, 2, 4, 5, 1, 6};
  // Each occurrence goes, not just the first: 1, 5 and 1 make three, and 9 matches nothing.
  EXPECT_EQ(m.RemoveList(QorListValint{1, 5, 9}), 3);
  EXPECT_EQ(Items(m), (std::vector<int>{2, 2, 4, 6}));
  EXPECT_EQ(m.RemoveList(m), 4);
  EXPECT_EQ(m.Size(), 0);

  QorListValQorUnicodeString names;
  names.Append("Wall");
  names.Append("Bend");
  names.Append(QorUnicodeString("Wall"));
  EXPECT_EQ(names.RemoveDuplicates(), 1);
  EXPECT_EQ(names.Locate("Bend"), 2);
}

TEST(ListVal, PositionsOutsideTheListRaise)
{
  QorListValint l = {1, 2, 3};
  const QorListValint& cl = l;
  EXPECT_ANY_THROW(l[0]);
  EXPECT_ANY_THROW(l[4]);
  EXPECT_ANY_THROW(cl[-1]);
  EXPECT_ANY_THROW(l.RemovePosition(0));
  EXPECT_ANY_THROW(l.RemovePosition(4));
  // Position 2 with a count of 3 would reach position 4 of a three-element list; the call must
  // raise before it removes anything.
  EXPECT_ANY_THROW(l.RemovePosition(2, 3)); // range beyond the end
  EXPECT_ANY_THROW(l.InsertAt(0, 9));
  EXPECT_ANY_THROW(l.InsertAt(5, 9));
  EXPECT_ANY_THROW(l.Swap(1, 4));
  EXPECT_EQ(Items(l), (std::vector<int>{1, 2, 3})); // nothing changed

  QorListPtr<int> p;
  EXPECT_ANY_THROW(p[1]);
  EXPECT_ANY_THROW(p.RemovePosition(1));
  QorRawColldouble d;
  EXPECT_ANY_THROW(d[1]);
}

TEST(ListVal, HandlesHoldOneReferencePerElement)
{
  Target a, b;
  {
    QorListVal<Handle> l;
    l.Append(Handle(&a));
    l.Append(Handle(&b));
    l.Append(Handle(&a));
    // The temporary handles are gone by now, so the counts show only what the list holds.
    EXPECT_EQ(a.refs, 2);
    EXPECT_EQ(b.refs, 1);
    EXPECT_EQ(l.Locate(Handle(&b)), 2); // identity
    {
      QorListVal<Handle> copy = l;
      EXPECT_EQ(a.refs, 4);
    }
    EXPECT_EQ(a.refs, 2);
    EXPECT_EQ(l.RemoveValue(Handle(&a)), 1);
    EXPECT_EQ(a.refs, 1);
    // The argument refers into the list's own storage, which the insertion shifts or moves, so its
    // value has to survive that. The handles go from b, a to a, b, a.
    l.InsertAt(1, l[2]); // inserting an element of the list itself
    EXPECT_EQ(a.refs, 2);
    EXPECT_EQ(l.RemoveDuplicates(), 1);
    EXPECT_EQ(a.refs, 1);
    // Not a true ordering; it serves only to make the sort move elements, after which the sum of
    // references is checked and not their order.
    auto cmp = [](Handle* x, Handle* y) { return *x == *y ? 0 : 1; };
    l.QuickSort(cmp);
    EXPECT_EQ(a.refs + b.refs, 2);
    l.RemoveAll();
    EXPECT_EQ(a.refs + b.refs, 0);
    l.Append(Handle(&b));
  }
  EXPECT_EQ(b.refs, 0);
}

TEST(ListVal, SortIsStable)
{
  std::mt19937 rng(7);
  for (int n : {0, 1, 5, 16, 17, 100, 1000})
  {
    std::vector<Tagged> v;
    // The tag is the element's original index and keys run from 0 to 9, so longer lists have many
    // equal keys whose order reveals an unstable sort.
    for (int k = 0; k < n; ++k)
      v.push_back({static_cast<int>(rng() % 10), k});
    QorListValTagged l;
    for (const Tagged& t : v)
      l.Append(t);
    l.QuickSort(CompareKeys);
    std::stable_sort(v.begin(), v.end(), [](const Tagged& x, const Tagged& y) { return x.key < y.key; });
    ASSERT_EQ(l.Size(), n);
    for (int k = 0; k < n; ++k)
      ASSERT_TRUE(l[k + 1] == v[static_cast<std::size_t>(k)]) << "n=" << n << " k=" << k;
  }

  QorListValQorUnicodeString names;
  for (const char* s : {"b", "B", "a", "A"})
    names.Append(s);
  names.QuickSort([](QorUnicodeString* x, QorUnicodeString* y) { return *x < *y ? -1 : *y < *x ? 1 : 0; });
  EXPECT_EQ(names[1], "A");
  EXPECT_EQ(names[4], "b");
}

TEST(ListPtr, NeverOwnsAndIntersects)
{
  // Must not grow later, as the lists keep addresses of its elements.
  std::vector<Target> t(40);
  QorListPtrTarget a(4), b;
  for (int k : {3, 1, 4, 1, 5})
    a.Append(&t[static_cast<std::size_t>(k)]);
  b.Append(&t[1]);
  b.Append(&t[5]);
  b.Append(&t[9]);

  QorListPtrTarget i = QorListPtrTarget::Intersection(a, b);
  ASSERT_EQ(i.Size(), 3); // a's order, a's repeats
  EXPECT_EQ(i[1], &t[1]);
  EXPECT_EQ(i[2], &t[1]);
  EXPECT_EQ(i[3], &t[5]);

  // Same answer through the path used for longer lists.
  for (std::size_t k = 10; k < 40; ++k)
    b.Append(&t[k]);
  // None of the thirty added targets is in a, so the intersection must not change.
  EXPECT_TRUE(QorListPtrTarget::Intersection(a, b) == i);
  EXPECT_EQ(QorListPtrTarget::Intersection(a, QorListPtrTarget()).Size(), 0);

  EXPECT_EQ(a.Locate(&t[1]), 2);
  EXPECT_EQ(a.Locate(&t[1], 3), 4);
  EXPECT_EQ(a.RemoveValue(&t[4]), 3);
  a.Append(nullptr);
  EXPECT_EQ(a.RemoveNulls(), 1);
  QorListPtrTarget c = a;
  c.Append(a);
  EXPECT_EQ(c.Size(), 8);
  // Twice the targets 3, 1, 1, 5 make eight entries, of which 3, 1 and 5 remain.
  EXPECT_EQ(c.RemoveDuplicates(), 5);
  EXPECT_TRUE(c != a);
  c.InsertAt(2, &t[1]);
  c.RemovePosition(3);
  EXPECT_EQ(c.Size(), 3);
  c.RemoveAll();
  EXPECT_EQ(t[1].refs, 0); // the elements were never touched

  // The comparison receives the element pointers.
  for (std::size_t k = 0; k < 3; ++k)
    t[k].refs = static_cast<int>(3 - k);
  QorListPtrTarget s;
  s.Append(&t[0]);
  s.Append(&t[1]);
  s.Append(&t[2]);
  s.QuickSort([](Target* x, Target* y) { return x->refs - y->refs; });
  EXPECT_EQ(s[1], &t[2]);
  EXPECT_EQ(s[3], &t[0]);
}

TEST(RawColl, IntDoubleAndPointerCollections)
{
  QorRawCollint ints(8);
  for (int v : {4, 8, 15, 16})
    ints.Append(v);
  ints.InsertAt(2, 6);
  EXPECT_EQ(Items(ints), (std::vector<int>{4, 6, 8, 15, 16}));
  EXPECT_EQ(ints.Locate(15), 4);
  EXPECT_EQ(ints.RemoveValue(8), 3);
  ints.RemovePosition(1);
  EXPECT_EQ(ints.Size(), 3);
  // Array() is the plain storage and counts from 0, unlike the operator[] of the collections.
  EXPECT_EQ(ints.Array()[0], 6);
  ints.RemoveAll();
  EXPECT_EQ(ints.Array(), nullptr);

  QorRawColldouble d;
  d.Append(0.25);
  d.Append(-3.0);
  EXPECT_EQ(d[2], -3.0);
  EXPECT_EQ(d.Locate(0.25), 1);

  int x = 0, y = 0;
  QorRawCollPV pv;
  pv.Append(&x);
  pv.Append(&y);
  EXPECT_EQ(pv.Locate(&y), 2);
  EXPECT_EQ(pv.RemoveValue(&x), 1);
  EXPECT_EQ(pv[1], &y);
}

namespace
{
// A collection of a library built on the raw pointer collection.
class EdgeList : public QorCollecRoot
{
public:
  int Size() const override { return _items.Size(); }
  void RemoveAll(int mode = 0) override { _items.RemoveAll(mode); }
  void Append(int* e) { _items.Append(e); }

private:
  QorRawCollPV _items;
};
} // namespace

TEST(RawColl, CollectionRootBase)
{
  int e = 0;
  EdgeList* edges = new EdgeList;
  edges->Append(&e);
  QorCollecRoot* root = edges;
  EXPECT_EQ(root->Size(), 1);
  // The call goes to EdgeList, but the default argument is the one declared in QorCollecRoot,
  // since defaults follow the static type.
  root->RemoveAll();
  EXPECT_EQ(root->Size(), 0);
  // Deleting through the base pointer relies on QorCollecRoot having a virtual destructor.
  delete root;
}
