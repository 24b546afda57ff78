// Notifications and callbacks: order, removal during dispatch, weak subscribers and publishers.
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks which subscribers a dispatch reaches, in what order, and which subscriptions remain once
// either side is gone. Listeners append their tag and the event name to one shared string, so a
// single comparison covers both the set of calls and their order. The string outlives each test,
// so a test that reads it clears it first. QorCallbackCount then gives the subscriptions left, on
// one publisher or, with null, without naming one.
std::string gLog;

class Listener : public QorEventSubscriber {
public:
  explicit Listener(std::string tag) : tag(std::move(tag)) {}
  void OnEvent(QorCallbackEvent e, void*, QorNotification* n, void*, QorCallback id)
  {
    gLog += tag + "(" + e + ")";
    if (removeOnCall.first) removeOnCall.first->RemoveCallback(removeOnCall.second.first, removeOnCall.second.second);
    // Comes last because Release may destroy this listener, after which no member may be read.
    if (deleteSelf) Release();
  }
  std::string tag;
  // Who removes, on which publisher, and which subscription; a null first member means nothing is
  // removed.
  std::pair<QorEventSubscriber*, std::pair<QorBaseUnknown*, QorCallback>> removeOnCall{nullptr, {nullptr, 0}};
  bool deleteSelf = false;
};

}  // namespace

class Modified : public QorNotification {
  QOR_DECLARE_CLASS(Modified)
public:
  Modified() : QorNotification(-1) { ++alive; }
  ~Modified() override { --alive; }
  static int alive;
};
int Modified::alive = 0;

QOR_IMPLEMENT_CLASS_NOCREATE(Modified, QorNotification, QorKindClass, "QorNull", "KernbaseTests")

TEST(Callbacks, DeliveredInOrderByNameOrClass)
{
  gLog.clear();
  auto* pub = new QorCallbackManager;
  auto* a = new Listener("a");
  auto* b = new Listener("b");
  a->AddCallback(pub, "QorNotification", &Listener::OnEvent, nullptr);  // by base class
  b->AddCallback(pub, "Modified", &Listener::OnEvent, nullptr);
  b->AddCallback(pub, "Other", &Listener::OnEvent, nullptr);
  pub->DispatchCallbacks("Modified", new Modified, nullptr);
  EXPECT_EQ(gLog, "a(Modified)b(Modified)");
  EXPECT_EQ(Modified::alive, 0);  // handed over with mode -1: released after delivery
  gLog.clear();
  // Without a notification object there is no class to match, so only the subscription under the
  // event's own name is called.
  pub->DispatchCallbacks("Other", nullptr, nullptr);
  EXPECT_EQ(gLog, "b(Other)");
  a->Release();
  b->Release();
  // Neither listener removed its subscriptions by hand, so zero shows that destroying a subscriber
  // drops them.
  EXPECT_EQ(QorCallbackCount(pub), 0);
  pub->Release();
}

TEST(Callbacks, RemovalAndDestructionDuringADispatch)
{
  gLog.clear();
  auto* pub = new QorCallbackManager;
  auto* a = new Listener("a");
  auto* b = new Listener("b");
  auto* c = new Listener("c");
  a->AddCallback(pub, "E", &Listener::OnEvent, nullptr);
  QorCallback idB = b->AddCallback(pub, "E", &Listener::OnEvent, nullptr);
  c->AddCallback(pub, "E", &Listener::OnEvent, nullptr);
  a->removeOnCall = {a, {pub, idB}};  // a removes b's later subscription
  c->deleteSelf = true;               // c destroys itself in its callback
  pub->DispatchCallbacks("E", nullptr, nullptr);
  // b was subscribed when the dispatch began, but a's callback runs first and removes it before
  // its turn.
  EXPECT_EQ(gLog, "a(E)c(E)");
  gLog.clear();
  // idB is already removed, so the second dispatch must not try it again.
  a->removeOnCall = {nullptr, {nullptr, 0}};
  pub->DispatchCallbacks("E", nullptr, nullptr);
  EXPECT_EQ(gLog, "a(E)");  // c is gone, and so is its subscription
  // c is not released here: its callback already gave up its reference.
  a->Release();
  b->Release();
  pub->Release();
}

TEST(Callbacks, RemoveSubscriberCallbacksTouchesOnlyThatSubscriber)
{
  auto* p1 = new QorCallbackManager;
  auto* p2 = new QorCallbackManager;
  auto* a = new Listener("a");
  auto* b = new Listener("b");
  a->AddCallback(p1, "E", &Listener::OnEvent, nullptr);
  a->AddCallback(p1, "F", &Listener::OnEvent, nullptr);
  a->AddCallback(p2, "E", &Listener::OnEvent, nullptr);
  b->AddCallback(p1, "E", &Listener::OnEvent, nullptr);
  // Of the three subscriptions on p1, a's two go and b's stays; a's subscription on p2 is
  // untouched.
  a->RemoveSubscriberCallbacks(a, p1);
  EXPECT_EQ(QorCallbackCount(p1), 1);
  EXPECT_EQ(QorCallbackCount(p2), 1);
  p2->Release();  // a destroyed publisher drops its subscriptions
  EXPECT_EQ(QorCallbackCount(nullptr), 1);
  a->Release();
  b->Release();
  p1->Release();
  EXPECT_EQ(QorCallbackCount(nullptr), 0);
}

TEST(Callbacks, DefaultManagerLivesWithItsObject)
{
  auto* o = new QorBaseUnknown;
  QorCallbackManager* m = GetDefaultCallbackManager(o);
  EXPECT_EQ(GetDefaultCallbackManager(o), m);
  auto* a = new Listener("a");
  a->AddCallback(m, "E", &Listener::OnEvent, nullptr);
  o->Release();  // destroys the manager, which drops the subscription
  // Counted without naming a publisher, since m died with its object and can no longer be passed.
  EXPECT_EQ(QorCallbackCount(nullptr), 0);
  a->Release();
}
