/*
 * Keeps one process-wide table of callback subscriptions, grouped by publisher. A dispatch copies
 * the matching subscriptions under the lock and calls them after releasing it, so callbacks may
 * subscribe, unsubscribe or destroy objects. Removal first marks a subscription and then compacts
 * the publisher's list. Lifetime observers on subscribers and publishers clear the table when one
 * of them dies.
 */
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectAnchor.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

QOR_IMPLEMENT_CLASS_NOCREATE(QorNotification, QorBaseUnknown, QorKindClass, "QorNull", "Kernbase")
QOR_IMPLEMENT_CLASS(QorEventSubscriber, QorBaseUnknown, QorKindClass, "QorNull", "Kernbase")
QOR_IMPLEMENT_CLASS(QorCallbackManager, QorEventSubscriber, QorKindClass, "QorNull", "Kernbase")

QorNotification::QorNotification(int mode) : _mode(mode) {}
QorNotification::~QorNotification() = default;
QorEventSubscriber::QorEventSubscriber() = default;
QorEventSubscriber::~QorEventSubscriber() = default;
QorCallbackManager::QorCallbackManager() = default;
QorCallbackManager::~QorCallbackManager() = default;

namespace {

// Held through shared pointers, so a running dispatch keeps its copy alive after the table has
// dropped it; the removed flag tells it not to call.
struct Subscription {
  QorCallback id;
  QorBaseUnknown* subscriber;
  QorBaseUnknown* publisher;
  std::string name;
  QorCallbackFunction function;
  void* data;
  bool removed = false;
};

struct Callbacks {
  // Recursive because a Release made under the lock can destroy another watched object, whose
  // Dying call locks again on the same thread.
  std::recursive_mutex mutex;
  // Starts at one, as QorAddCallback answers 0 for failure.
  QorCallback nextId = 1;
  // Subscriptions per publisher in registration order.
  std::map<QorBaseUnknown*, std::vector<std::shared_ptr<Subscription>>> byPublisher;
  std::map<QorBaseUnknown*, int> observed;  // objects watched for their destruction (subscriptions count)
  std::map<QorBaseUnknown*, QorCallbackManager*> managers;
};

Callbacks& C()
{
  // Not destroyed at exit, so objects that die during static destruction still find the table.
  static Callbacks* c = new Callbacks;
  return *c;
}

void Dying(QorBaseUnknown* object, void*);

void Watch(Callbacks& c, QorBaseUnknown* o)
{
  if (!o) return;
  // Only the first subscription installs the observer. An object that is both subscriber and
  // publisher of one subscription counts twice, and Drop takes both off.
  if (c.observed[o]++ == 0) QorAddLifetimeObserver(o, &Dying, nullptr);
}

void Unwatch(Callbacks& c, QorBaseUnknown* o)
{
  if (!o) return;
  auto it = c.observed.find(o);
  if (it == c.observed.end()) return;
  if (--it->second == 0) {
    c.observed.erase(it);
    QorRemoveLifetimeObserver(o, &Dying, nullptr);
  }
}

// Only marks and unwatches. The lists are left intact because callers are iterating over them;
// Compact erases afterwards.
void Drop(Callbacks& c, const std::shared_ptr<Subscription>& s)
{
  if (s->removed) return;
  s->removed = true;
  Unwatch(c, s->subscriber);
  Unwatch(c, s->publisher);
}

void Compact(Callbacks& c, QorBaseUnknown* publisher)
{
  auto it = c.byPublisher.find(publisher);
  if (it == c.byPublisher.end()) return;
  auto& v = it->second;
  v.erase(std::remove_if(v.begin(), v.end(), [](auto& s) { return s->removed; }), v.end());
  if (v.empty()) c.byPublisher.erase(it);
}

// A destroyed subscriber or publisher loses every subscription it takes part in.
void Dying(QorBaseUnknown* object, void*)
{
  Callbacks& c = C();
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  // Must come before the drops: Unwatch then finds no entry for the dying object and leaves its
  // observer list alone.
  c.observed.erase(object);
  std::vector<QorBaseUnknown*> touched;
  for (auto& [pub, subs] : c.byPublisher)
    for (auto& s : subs)
      if (!s->removed && (s->subscriber == object || s->publisher == object)) {
        Drop(c, s);  // the dying object is no longer watched: only the other side is unwatched
        touched.push_back(pub);
      }
  for (auto* p : touched) Compact(c, p);
  auto m = c.managers.find(object);
  if (m != c.managers.end()) {
    QorCallbackManager* manager = m->second;
    // Leaves the table before Release, which may destroy the manager and re-enter here.
    c.managers.erase(m);
    manager->Release();
  }
}

}  // namespace

QorCallback QorAddCallback(QorBaseUnknown* subscriber, QorBaseUnknown* publisher, const char* name,
                           QorCallbackFunction function, void* subscriberData)
{
  // A null subscriber is accepted; such a subscription ends only by a removal or with its
  // publisher.
  if (!publisher || !function) return 0;
  Callbacks& c = C();
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  auto s = std::make_shared<Subscription>();
  s->id = c.nextId++;
  s->subscriber = subscriber;
  s->publisher = publisher;
  s->name = name ? name : "";
  s->function = std::move(function);
  s->data = subscriberData;
  Watch(c, subscriber);
  Watch(c, publisher);
  c.byPublisher[publisher].push_back(s);
  return s->id;
}

void QorRemoveCallback(QorBaseUnknown* publisher, QorCallback id)
{
  Callbacks& c = C();
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  auto it = c.byPublisher.find(publisher);
  if (it == c.byPublisher.end()) return;
  for (auto& s : it->second)
    if (s->id == id) Drop(c, s);
  Compact(c, publisher);
}

void QorRemoveSubscriberCallbacks(QorBaseUnknown* subscriber, QorBaseUnknown* publisher)
{
  Callbacks& c = C();
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  std::vector<QorBaseUnknown*> touched;
  for (auto& [pub, subs] : c.byPublisher) {
    // A null publisher means every publisher.
    if (publisher && pub != publisher) continue;
    for (auto& s : subs)
      if (s->subscriber == subscriber) Drop(c, s);
    touched.push_back(pub);
  }
  for (auto* p : touched) Compact(c, p);
}

void QorDispatchCallbacks(QorBaseUnknown* publisher, const char* name, QorNotification* notification,
                          void* publisherData)
{
  Callbacks& c = C();
  std::vector<std::shared_ptr<Subscription>> targets;
  {
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    auto it = c.byPublisher.find(publisher);
    if (it != c.byPublisher.end())
      for (auto& s : it->second) {
        if (s->removed) continue;
        // An empty name receives every event. Otherwise the event name must be equal, or the
        // notification must be of the named class or derive from it: a subscription to
        // "QorNotification" gets any dispatch that carries a notification.
        bool match = s->name.empty() || (name && s->name == name) ||
                     (notification && notification->IsAKindOf(s->name.c_str()));
        if (match) targets.push_back(s);
      }
  }
  const char* event = name ? name : (notification ? notification->IsA() : "");
  // Subscriptions added by these callbacks are not in the copy and wait for the next dispatch.
  for (auto& s : targets) {
    if (s->removed) continue;  // removed by an earlier callback of this dispatch
    QorCallbackFunction f = s->function;  // the subscription may go away while it runs
    f(event, publisherData, notification, s->data, s->id);
  }
  // Mode -1 hands the notification over to the dispatch, so the sender must not use it afterwards.
  if (notification && notification->GetMode() == -1) notification->Release();
}

int QorCallbackCount(QorBaseUnknown* publisher)
{
  Callbacks& c = C();
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  int n = 0;
  for (auto& [pub, subs] : c.byPublisher)
    if (!publisher || pub == publisher)
      for (auto& s : subs) n += s->removed ? 0 : 1;
  return n;
}

QorCallbackManager* GetDefaultCallbackManager(QorBaseUnknown* object)
{
  if (!object) return nullptr;
  Callbacks& c = C();
  std::lock_guard<std::recursive_mutex> lock(c.mutex);
  auto it = c.managers.find(object);
  if (it != c.managers.end()) return it->second;
  auto* m = new QorCallbackManager;
  c.managers[object] = m;
  // The watch lets Dying release the manager with its object. Callers get no reference of their
  // own.
  Watch(c, object);
  return m;
}
