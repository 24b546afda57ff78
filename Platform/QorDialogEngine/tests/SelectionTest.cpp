// Paths and selection sets.
#include "EngineTestSupport.h"
#include "QorDialogEngine/QorCSO.h"

namespace {
// Checks path elements and the selection sets that hold them against one small document. Each test
// builds its paths through Objects, which creates a part, a body and a wall and lists chosen ones
// from top to leaf. The first test walks and searches a path in both directions and edits a copy;
// the second counts the change notifications a set sends while paths are added, emptied and reset.
struct Objects {
  Objects()
  {
    d.startup->AddAttribute("unused", tk_integer, 0)->Release();
    part = d.Create("Top");
    body = d.Create("PartBody");
    wall = d.Create("Wall.1");
  }
  QorPathElement* Path(std::initializer_list<QorBaseUnknown*> l)
  {
    auto* p = new QorPathElement;
    for (QorBaseUnknown* o : l) p->AddChildElement(o);
    return p;
  }
  TestDocument d;
  QorISpecObject_var part, body, wall;
};
}  // namespace

TEST_F(EngineTest, PathWalkAndSearch)
{
  Objects o;
  QorPathElement* p = o.Path({o.part, o.body, o.wall});
  EXPECT_EQ(p->GetText(), "Top/PartBody/Wall.1");
  p->InitToLeafElement();
  EXPECT_EQ(p->CurrentElement(), nullptr);
  // The walk starts beyond the leaf, so the first step up lands on the leaf itself. After wall,
  // body and part a further step gives null.
  EXPECT_EQ(p->NextFatherElement(), static_cast<QorBaseUnknown*>(o.wall));
  EXPECT_EQ(p->CurrentElement(), static_cast<QorBaseUnknown*>(o.wall));
  EXPECT_EQ(p->NextFatherElement(), static_cast<QorBaseUnknown*>(o.body));
  p->NextFatherElement();
  EXPECT_EQ(p->NextFatherElement(), nullptr);
  p->InitToTopElement();
  EXPECT_EQ(p->NextChildElement(), static_cast<QorBaseUnknown*>(o.part));
  // Two objects answer the interface: the one nearest the leaf, with one reference.
  unsigned long before = o.wall->GetRefCount();
  QorBaseUnknown* found = p->SearchObject("QorISpecObject");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetImpl(), o.wall->GetImpl());
  EXPECT_EQ(o.wall->GetImpl()->GetRefCount() > 0, true);
  found->Release();
  EXPECT_EQ(o.wall->GetRefCount(), before);
  EXPECT_EQ(p->SearchObject("QorIContainer"), nullptr);
  void* out = nullptr;
  EXPECT_EQ(p->Search(IID_QorIContainer, &out), E_FAIL);
  // Positions count from 1 at the top: part 1, body 2, wall 3.
  EXPECT_EQ(p->FindElement(o.body), 2);
  // Adding a father, removing an element, copying.
  QorPathElement copy(*p);
  copy.RemoveElement(o.body);
  EXPECT_EQ(copy.GetText(), "Top/Wall.1");
  EXPECT_EQ(p->GetSize(), 3);
  p->Release();
}

TEST_F(EngineTest, TheCurrentSetKeepsEqualPathsOnceAndNotifiesOncePerChange)
{
  Objects o;
  QorCSO cso(QorCSO::CSO);
  int changes = 0;
  QorAddCallback(nullptr, &cso, "QorCSOChangeNotification",
                 [&](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                   EXPECT_TRUE(n && n->IsAKindOf("QorCSOChangeNotification"));
                   ++changes;
                 },
                 nullptr);
  QorPathElement* a = o.Path({o.part, o.wall});
  QorPathElement* b = o.Path({o.part, o.wall});
  cso.AddElement(a, 1);
  cso.AddElement(b, 1);
  // b is another object with the same elements as a, so the set compares contents, not addresses,
  // and the second add neither grows it nor notifies.
  EXPECT_EQ(cso.GetSize(), 1);
  EXPECT_EQ(changes, 1);
  // A batch without notification, closed once.
  QorPathElement* c = o.Path({o.part, o.body});
  cso.AddElement(c, 0);
  EXPECT_EQ(changes, 1);
  cso.EndAddElements();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(cso.GetText(), "Top/Wall.1\nTop/PartBody");
  cso.Empty();
  EXPECT_EQ(changes, 3);
  cso.Empty();  // already empty: nothing
  EXPECT_EQ(changes, 3);
  cso.AddElement(a, 0);
  // Unlike Empty on a filled set, Reset sends nothing, so the count stays at 3.
  cso.Reset();
  EXPECT_EQ(changes, 3);
  a->Release();
  b->Release();
  c->Release();
  // The callback captures the local counter by reference, so it is removed while both the counter
  // and the set still exist.
  QorRemoveSubscriberCallbacks(nullptr, &cso);
}
