// Glue, identity, late types, extensions, preconditions, the dictionary and loading.
#include "QorTestInterfaces.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Holds a new object and gives its creation reference back.
struct Obj {
  // Borrowed by the tests as o.p: they pair their own AddRef and Release calls, and the destructor
  // gives back the one reference that new left, so an idle object counts 1.
  QorBaseUnknown* p;
  explicit Obj(QorBaseUnknown* o) : p(o) {}
  ~Obj() { p->Release(); }
};

template <class V> const char* ServedBy(const V& h) { return h ? h->GetMetaObject()->GetSecondMetaObject()->IsA() : ""; }

}  // namespace

TEST(Glue, InterfaceMetaobjectsExistFromLoad)
{
  struct Row { QorMetaClass* meta; const char* name; const IID* iid; const char* parent; };
  Row rows[] = {
      {QorITestRoot::meta_object, "QorITestRoot", &IID_QorITestRoot, "QorBaseUnknown"},
      {QorITestDerived::meta_object, "QorITestDerived", &IID_QorITestDerived, "QorITestRoot"},
      {QorITestOther::meta_object, "QorITestOther", &IID_QorITestOther, "QorBaseUnknown"},
  };
  for (auto& r : rows) {
    // The static members are read before the test itself calls MetaObject(), so a non-null value
    // means loading the library made them. ASSERT stops here because the next checks dereference
    // the pointer.
    ASSERT_NE(r.meta, nullptr) << r.name;
    EXPECT_STREQ(r.meta->IsA(), r.name);
    EXPECT_EQ(r.meta->GetClassId(), *r.iid);
    EXPECT_STREQ(r.meta->GetBaseMetaObject()->IsA(), r.parent);
    EXPECT_EQ(r.meta->GetTypeOfClass(), QorKindInterface);
    EXPECT_STREQ(r.meta->GetFWname(), "QorTestItf");
  }
  EXPECT_STREQ(QorITestDerived::ClassName(), "QorITestDerived");
  EXPECT_EQ(QorITestDerived::ClassId(), IID_QorITestDerived);
  // A second call gives the same object and registers nothing more.
  size_t before = QorDictionaryListRecords("QorTestItf").size();
  EXPECT_EQ(QorITestRoot::MetaObject(), QorITestRoot::meta_object);
  // The record count is compared with the one taken before the call, so the check does not depend
  // on how many records the library has.
  EXPECT_EQ(QorDictionaryListRecords("QorTestItf").size(), before);
}

TEST(Glue, HandlesHoldExactlyOneReference)
{
  Obj o(new QorTestObject("TestRoot"));
  {
    QorITestRoot_var none((QorBaseUnknown*)nullptr);
    EXPECT_FALSE(none);
    QorITestDerived_var lacking(o.p);  // TestRoot has no derived interface
    EXPECT_FALSE(lacking);
    // A failed query must leave nothing behind: still only the creation reference.
    EXPECT_EQ(o.p->GetRefCount(), 1u);

    QorITestRoot_var root(o.p);
    ASSERT_TRUE(root);
    // Measured rather than written as a number, since a handle may reach the object through an
    // adapter with references of its own. Only the return to this value matters.
    unsigned long withOne = o.p->GetRefCount();
    {
      QorITestRoot_var copy(root);
      QorBaseUnknown_var base(root);
      EXPECT_EQ(copy, root);
      EXPECT_EQ(base, root);
    }
    EXPECT_EQ(o.p->GetRefCount(), withOne);
    // Assigning another object releases the former one.
    Obj other(new QorTestObject("TestRoot"));
    // The temporary handle lives only for this statement, so afterwards root alone holds the new
    // adapter. As other is declared after root, it is destroyed first, and root's reference keeps
    // that object alive until root goes too.
    root = QorBaseUnknown_var(other.p);
    EXPECT_EQ(o.p->GetRefCount(), 1u);
    EXPECT_EQ(root->GetImpl(), other.p);
  }
  EXPECT_EQ(o.p->GetRefCount(), 1u);

  QorITestRoot_var empty;
  EXPECT_THROW(empty->Value(), QorInternalError*);
  try {
    // EXPECT_THROW does not hand out the exception, so the call is repeated to read the message
    // id.
    empty->Value();
  } catch (QorError* e) {
    EXPECT_STREQ(e->GetMsgId(), "NullHandle");
    // Errors are thrown by pointer, so the catcher has to dispose of them.
    e->Flush();
  }
}

TEST(Glue, AdaptersAreSharedOrMadeAnew)
{
  Obj o(new QorTestObject("TestRoot"));
  IUnknown* a = CreateTIEQorITestRootQorETestRootData(o.p, nullptr);
  IUnknown* b = CreateTIEQorITestRootQorETestRootData(o.p, nullptr);
  // An extension's adapter is shared while it lives, yet each call hands out a reference, hence
  // two releases for one pointer.
  EXPECT_EQ(a, b);
  a->Release();
  b->Release();

  Obj plain(new QorTestPlain);
  IUnknown* c = CreateTIEQorITestOtherQorTestPlain(plain.p, nullptr);
  IUnknown* d = CreateTIEQorITestOtherQorTestPlain(plain.p, nullptr);
  // QorTestPlain is tied with QOR_TIE_PLAIN, which makes an adapter per call. Both are still held
  // here, so the addresses cannot match or differ through reuse of freed memory.
  EXPECT_NE(c, d);
  EXPECT_EQ(c->GetImpl(), d->GetImpl());
  c->Release();
  d->Release();
  EXPECT_EQ(plain.p->GetRefCount(), 1u);
}

TEST(Glue, AdoptingHandlesTakeOverTheReferenceTheyAreGiven)
{
  Obj o(new QorTestObject("TestRoot"));
  // Same interface, queried, not offered: each handle leaves exactly the references it held.
  o.p->AddRef();
  { QorBaseUnknown_var h(o.p, QorAdopt); EXPECT_EQ(o.p->GetRefCount(), 2u); }
  EXPECT_EQ(o.p->GetRefCount(), 1u);
  o.p->AddRef();
  {
    // The handle's interface is not the type of the given pointer, so it has to query for its own
    // reference and then give up the adopted one.
    QorITestRoot_var h(o.p, QorAdopt);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetImpl(), o.p);
  }
  EXPECT_EQ(o.p->GetRefCount(), 1u);
  // Adoption counts even when the query fails: if the handle ignored this reference, the count
  // below would stay at 2.
  o.p->AddRef();
  { QorITestDerived_var lacking(o.p, QorAdopt); EXPECT_FALSE(lacking); }
  EXPECT_EQ(o.p->GetRefCount(), 1u);
  // A pointer of the handle's own interface, as a getter returns it.
  void* q = nullptr;
  ASSERT_EQ(o.p->QueryInterface(IID_QorITestRoot, &q), S_OK);
  unsigned long queried = o.p->GetRefCount();
  {
    // The void pointer carries a QorBaseUnknown address, so it is cast back to that type first and
    // only then down to the interface. A direct cast would skip any base class adjustment.
    QorITestRoot_var h(static_cast<QorITestRoot*>(static_cast<QorBaseUnknown*>(q)), QorAdopt);
    EXPECT_EQ(o.p->GetRefCount(), queried);
    QorITestRoot_var none(static_cast<QorITestRoot*>(nullptr), QorAdopt);
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(o.p->GetRefCount(), 1u);
  // A handle by class adds a reference, or adopts the one it is given; copies, resets and moves
  // leave exactly the references held.
  {
    // Trace of the count: 1 from creation, 2 with held, 3 after AddRef, still 3 once adopted takes
    // that one, 4 with copy, 3 after the reset, and still 3 after the move. Leaving the block
    // releases held and adopted, which gives 1.
    QorRef<QorBaseUnknown> held(o.p);
    EXPECT_EQ(o.p->GetRefCount(), 2u);
    o.p->AddRef();
    QorRef<QorBaseUnknown> adopted(o.p, QorAdopt);
    EXPECT_EQ(o.p->GetRefCount(), 3u);
    QorRef<QorBaseUnknown> copy = adopted;
    EXPECT_EQ(o.p->GetRefCount(), 4u);
    held.Reset();
    EXPECT_EQ(o.p->GetRefCount(), 3u);
    held = std::move(copy);
    EXPECT_EQ(o.p->GetRefCount(), 3u);
    EXPECT_FALSE(copy);
    EXPECT_EQ(held.Get(), o.p);
  }
  EXPECT_EQ(o.p->GetRefCount(), 1u);
}

TEST(Glue, DerivedInterfaceAnswersBothIdentifiers)
{
  Obj o(new QorTestObject("TestMid"));
  QorITestDerived_var derived(o.p);
  ASSERT_TRUE(derived);
  EXPECT_STREQ(derived->Name(), "derived");
  void* asRoot = nullptr;
  ASSERT_EQ(derived->QueryInterface(IID_QorITestRoot, &asRoot), S_OK);
  // The derived adapter answers the parent's identifier with itself. Both sides are compared as
  // QorBaseUnknown addresses, the form in which the query returns its result. Asked on the object
  // itself, the same identifier is served by QorETestRootData, as ResolutionTable shows.
  EXPECT_EQ(asRoot, static_cast<void*>(static_cast<QorBaseUnknown*>(static_cast<QorITestDerived*>(derived))));
  static_cast<QorBaseUnknown*>(asRoot)->Release();
  QorITestRoot_var parent(derived);
  EXPECT_EQ(parent->GetImpl(), o.p);
}

TEST(Identity, ImplementationAndEquality)
{
  Obj a(new QorTestObject("TestRoot"));
  Obj b(new QorTestObject("TestRoot"));
  QorITestRoot_var rootA(a.p);
  QorITestOther_var otherA(a.p);
  QorITestRoot_var rootB(b.p);
  // The two handles hold adapters of different interfaces, so equality has to come from the object
  // behind them and not from the adapter addresses.
  EXPECT_EQ(QorBaseUnknown_var(rootA), QorBaseUnknown_var(otherA));
  EXPECT_NE(rootA, rootB);
  EXPECT_TRUE(rootA->IsEqual(otherA));
  EXPECT_FALSE(rootA->IsEqual(rootB));
  EXPECT_EQ(rootA->GetImpl(), a.p);
  EXPECT_EQ(a.p->GetImpl(), a.p);
  EXPECT_EQ(QorBaseUnknown_var(), NULL_var);
}

TEST(Identity, IsAAndIsAKindOf)
{
  Obj leaf(new QorTestObject("TestLeaf"));
  Obj child(new QorTestPlainChild);
  QorError* err = new QorInternalError(1, "k", "c");
  // A row with root asks through an adapter: it must know its own interface name as well as the
  // late types of the object behind it, but not other interfaces that the object could serve.
  QorITestRoot_var root(leaf.p);
  struct Row { const QorBaseUnknown* o; const char* name; int expected; };
  Row rows[] = {
      {leaf.p, "TestLeaf", 1}, {leaf.p, "TestMid", 1}, {leaf.p, "TestRoot", 1}, {leaf.p, "TestA", 0},
      {leaf.p, "QorImplementationAdapter", 1},
      {child.p, "QorTestPlainChild", 1}, {child.p, "QorTestPlain", 1}, {child.p, "QorTestCommand", 0},
      {err, "QorError", 1}, {err, "QorInternalError", 1}, {err, "QorInputError", 0},
      {root, "QorITestRoot", 1}, {root, "TestMid", 1}, {root, "QorITestOther", 0},
  };
  for (auto& r : rows) EXPECT_EQ(r.o->IsAKindOf(r.name), r.expected) << r.o->IsA() << " kind of " << r.name;
  EXPECT_STREQ(leaf.p->IsA(), "TestLeaf");
  // Through an interface the answer is still the object's late type, not the name of the interface
  // or of the extension.
  EXPECT_STREQ(root->IsA(), "TestLeaf");
  EXPECT_STREQ(child.p->IsA(), "QorTestPlainChild");
  // An error is disposed of with Flush, so it is not wrapped in Obj.
  err->Flush();
}

TEST(Identity, QueryInterfaceByName)
{
  Obj o(new QorTestObject("TestMid"));
  void* out = nullptr;
  ASSERT_EQ(o.p->QueryInterface("QorITestDerived", &out), S_OK);
  static_cast<QorBaseUnknown*>(out)->Release();
  ASSERT_EQ(o.p->QueryInterface("TestRoot", &out), S_OK);  // its own type or an ancestor: the object
  EXPECT_EQ(out, static_cast<void*>(o.p));
  static_cast<QorBaseUnknown*>(out)->Release();
  // A non-null start value makes the last check meaningful: the failed query itself must clear the
  // pointer.
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(o.p->QueryInterface("NoSuchThing", &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(LateTypes, ResolutionTable)
{
  // An empty servedBy means that the query must fail. TestLeaf derives from TestMid and that from
  // TestRoot, so QorITestOther on TestLeaf is found two levels up. QorNull does have a record for
  // QorITestRoot, which must not be served.
  struct Row { const char* type; const IID* iid; const char* servedBy; };
  Row rows[] = {
      {"TestRoot", &IID_QorITestRoot, "QorETestRootData"},
      {"TestMid", &IID_QorITestRoot, "QorETestRootData"},  // an exact record anywhere beats a derived one
      {"TestMid", &IID_QorITestDerived, "QorETestDerived"},
      {"TestD", &IID_QorITestRoot, "QorETestDerived"},     // only a derived interface's record
      {"TestLeaf", &IID_QorITestRoot, "QorETestLeafCode"}, // most specific wins
      {"TestLeaf", &IID_QorITestOther, "QorETestRootData"},
      {"TestA", &IID_QorITestOther, "QorETestTwo"},
      {"TestB", &IID_QorITestOther, "QorETestTwo"},
      {"Undeclared", &IID_QorITestRoot, ""},
      {"QorNull", &IID_QorITestRoot, ""},
  };
  for (auto& r : rows) {
    Obj o(new QorTestObject(r.type));
    void* out = nullptr;
    HRESULT h = o.p->QueryInterface(*r.iid, &out);
    std::string served;
    if (SUCCEEDED(h)) {
      auto* b = static_cast<QorBaseUnknown*>(out);
      // The adapter's second metaobject names the extension class behind it, which tells apart
      // extensions that serve the same interface.
      served = b->GetMetaObject()->GetSecondMetaObject()->IsA();
      b->Release();
    } else {
      EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(served, r.servedBy) << r.type;
  }
}

TEST(LateTypes, DataAndCodeExtensionLifetimes)
{
  // The counters are shared by the whole process, and earlier tests may have made the same
  // extensions.
  QorTestCountReset();
  {
    Obj o(new QorTestObject("TestRoot"));
    {
      QorITestRoot_var root(o.p);
      root->SetValue(6);
      QorITestOther_var other(o.p);
      // The 6 set through QorITestRoot is multiplied by 7 through QorITestOther; separate
      // instances would give 1 * 7 = 7.
      EXPECT_EQ(other->Other(7), 42);  // one instance behind both interfaces
    }
    QorITestRoot_var again(o.p);  // every adapter was released: state kept
    EXPECT_EQ(again->Value(), 6);
    EXPECT_EQ(QorTestCount("QorETestRootData+"), 1);
    EXPECT_EQ(QorTestCount("QorETestRootData-"), 0);
  }
  // The data extension goes with its object, not with the last adapter.
  EXPECT_EQ(QorTestCount("QorETestRootData-"), 1);

  Obj leaf(new QorTestObject("TestLeaf"));
  QorITestRoot_var a(leaf.p);
  a->SetValue(5);
  // QorETestLeafCode adds 100 to the stored 5.
  EXPECT_EQ(a->Value(), 105);
  // Dropping the only handle ends the adapter and the code extension with it, so the 5 is lost and
  // the next Value is 100 + 0.
  a.Release();
  QorITestRoot_var b(leaf.p);  // a new adapter: a new code extension
  EXPECT_EQ(b->Value(), 100);
  EXPECT_EQ(QorTestCount("QorETestLeafCode+"), 2);
  EXPECT_EQ(QorTestCount("QorETestLeafCode-"), 1);
}

TEST(LateTypes, ExtensionMayQueryItsObjectFromItsConstructor)
{
  Obj o(new QorTestObject("TestSelf"));
  QorITestRoot_var root(o.p);
  ASSERT_TRUE(root);
  // The constructor of QorETestSelfQuery asks the same object for QorITestOther, which QorETestTwo
  // serves on TestSelf. Value gives 1 only if that nested query succeeded while the outer one was
  // still running.
  EXPECT_EQ(root->Value(), 1);
}

TEST(LateTypes, PreconditionsDecidePerObject)
{
  Obj refused(new QorTestObject("TestGuardLeaf", 0));
  Obj served(new QorTestObject("TestGuardLeaf", 1));
  Obj parentOnly(new QorTestObject("TestGuard", 0));
  QorITestOther_var r(refused.p), s(served.p), p(parentOnly.p);
  EXPECT_FALSE(r);  // no fall-back to the parent type's record
  ASSERT_TRUE(s);
  // QorETestGuard gives 3 * 2 = 6, while the parent type's QorETestGuardBase gives 4 * 2 = 8, so
  // the result shows which record answered.
  EXPECT_EQ(s->Other(2), 6);
  EXPECT_EQ(gQorTestLastPrecondIid, IID_QorITestOther);
  // An allow of 0 has no effect here, because the record on TestGuard carries no precondition.
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Other(2), 8);
}

TEST(LateTypes, RedeclaringAfterAQueryChangesTheAnswer)
{
  Obj o(new QorTestObject("TestLate"));
  // This failing query has to come before the declaration: a remembered failure would then show up
  // in the second query on the same object.
  QorITestOther_var before(o.p);
  EXPECT_FALSE(before);
  QorDeclareLateType("TestLate", "TestA");
  QorITestOther_var after(o.p);
  ASSERT_TRUE(after);
  // TestA's record is served by QorETestTwo: 2 * 5 = 10.
  EXPECT_EQ(after->Other(5), 10);
  // A conflicting second declaration keeps the first.
  QorDeclareLateType("TestLate", "TestRoot");
  EXPECT_EQ(QorLateTypeParent("TestLate"), "TestA");
}

TEST(LateTypes, PlainClassesServeTheirOwnInterfacesAndTheirChildren)
{
  Obj plain(new QorTestPlain);
  Obj child(new QorTestPlainChild);
  QorITestOther_var a(plain.p), b(child.p);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->Other(1), 2);
  // QorTestPlainChild has no tie of its own and is served through its base class: 2 + 1 = 3.
  EXPECT_EQ(b->Other(2), 3);
}

TEST(LateTypes, ABareObjectOfAClassNameIsServedByANewInstance)
{
  // The object carries only the class name as its late type, so the answer to Other comes from a
  // separate QorTestPlain instance, while GetImpl still leads back to this object.
  Obj bare(QorCreateLateTypedObject("QorTestPlain"));
  QorITestOther_var other(bare.p);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Other(1), 2);
  EXPECT_EQ(other->GetImpl(), bare.p);
}
