#pragma once
// Notifications and callbacks: a subscriber's method runs for every notification of a given name
// (or class) that a publisher dispatches. Delivery is synchronous and in registration order.
// Subscribers and publishers are held weakly: a destroyed one is never called.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include <functional>

typedef long QorCallback;
// The name under which the notification was dispatched.
typedef const char* QorCallbackEvent;

class QorNotification : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorNotification)
public:
  // -1: handed over when sent (the dispatcher releases it after delivery); 0: its owner keeps it.
  explicit QorNotification(int mode = -1);
  ~QorNotification() override;
  int GetMode() const { return _mode; }

private:
  int _mode;
};

class QorEventSubscriber;
typedef std::function<void(QorCallbackEvent, void* publisherData, QorNotification*, void* subscriberData,
                           QorCallback)>
    QorCallbackFunction;

// Subscription of subscriber to notifications named name (or of that class) from publisher; a unique id.
QorCallback QorAddCallback(QorBaseUnknown* subscriber, QorBaseUnknown* publisher, const char* name,
                           QorCallbackFunction function, void* subscriberData);
// Removes one subscription (also during a dispatch: it is not called afterwards).
void QorRemoveCallback(QorBaseUnknown* publisher, QorCallback id);
// Removes every subscription of subscriber on publisher (all publishers when null).
void QorRemoveSubscriberCallbacks(QorBaseUnknown* subscriber, QorBaseUnknown* publisher);
// Delivers a notification of publisher; a null notification is delivered as null. A notification
// made with mode -1 is released after delivery.
void QorDispatchCallbacks(QorBaseUnknown* publisher, const char* name, QorNotification* notification,
                          void* publisherData);
// Number of live subscriptions on publisher (all publishers when null).
int QorCallbackCount(QorBaseUnknown* publisher);

class QorEventSubscriber : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorEventSubscriber)
public:
  QorEventSubscriber();
  ~QorEventSubscriber() override;

  template <class T>
  QorCallback AddCallback(QorBaseUnknown* publisher, const char* name,
                          void (T::*method)(QorCallbackEvent, void*, QorNotification*, void*, QorCallback),
                          void* subscriberData)
  {
    T* self = static_cast<T*>(this);
    return QorAddCallback(this, publisher, name,
                          [self, method](QorCallbackEvent e, void* pd, QorNotification* n, void* sd, QorCallback id) {
                            (self->*method)(e, pd, n, sd, id);
                          },
                          subscriberData);
  }
  void RemoveCallback(QorBaseUnknown* publisher, QorCallback id) { QorRemoveCallback(publisher, id); }
  void RemoveSubscriberCallbacks(QorEventSubscriber* subscriber, QorBaseUnknown* publisher)
  {
    QorRemoveSubscriberCallbacks(subscriber, publisher);
  }
};

// A publisher object; also the default publisher of any object.
class QorCallbackManager : public QorEventSubscriber {
  QOR_DECLARE_CLASS(QorCallbackManager)
public:
  QorCallbackManager();
  ~QorCallbackManager() override;
  void DispatchCallbacks(const char* name, QorNotification* notification, void* publisherData)
  {
    QorDispatchCallbacks(this, name, notification, publisherData);
  }
};

// The callback manager of an object, made on first request and destroyed with the object.
QorCallbackManager* GetDefaultCallbackManager(QorBaseUnknown* object);
#pragma GCC visibility pop
