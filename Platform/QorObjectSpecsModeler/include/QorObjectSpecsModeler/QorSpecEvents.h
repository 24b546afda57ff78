#pragma once
// Model events of specification objects and documents.
//
// Every object has a notification dispatcher (a callback publisher); subscribers register on it with
// the name GetConnexion() answers and receive every model event of the object. Dispatch delivers
// synchronously to the object's subscribers, then to its model fathers (objects it was connected to
// with ConnectTo, else its specification father, then its container's document root), each callback
// once per dispatch.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

// The publisher that carries every model event of one object.
class QorNotificationDispatcher : public QorCallbackManager {
  QOR_DECLARE_CLASS(QorNotificationDispatcher)
public:
  explicit QorNotificationDispatcher(QorBaseUnknown* owner = nullptr);
  ~QorNotificationDispatcher() override;
  // Name of the notification under which the object's model events are delivered.
  const char* GetConnexion() const;
  // The object whose events this dispatcher carries (no reference).
  QorBaseUnknown* GetOwner() const { return _owner; }
  void ForgetOwner() { _owner = nullptr; }

private:
  QorBaseUnknown* _owner;
};

#define QorIModelEvents_OPS(X)                                                        \
  X(HRESULT, Dispatch, (QorNotification* iNotification), (iNotification), )            \
  X(QorNotificationDispatcher*, GetDispatcher, (), (), )                               \
  X(HRESULT, ConnectTo, (QorBaseUnknown* iChild), (iChild), )                          \
  X(HRESULT, DeconnectFrom, (QorBaseUnknown* iChild), (iChild), )
QOR_DECLARE_INTERFACE(QorIModelEvents, QorBaseUnknown, QorIModelEvents_OPS)

// The objects an object is connected to (its model fathers), in connection order.
#define QorIModelFather_OPS(X) X(QorListValQorBaseUnknown_var*, ListFathers, (), (), )
QOR_DECLARE_INTERFACE(QorIModelFather, QorBaseUnknown, QorIModelFather_OPS)

// Asks the tree node and the display of an object to refresh. Changes no data; dispatches a
// QorRedrawNotification through the object's default callback manager.
#define QorIRedrawEvent_OPS(X) X(HRESULT, Redraw, (), (), )
QOR_DECLARE_INTERFACE(QorIRedrawEvent, QorBaseUnknown, QorIRedrawEvent_OPS)

// Name of the rename notification of a feature (dispatched by SetName on the feature's own
// implementation object as publisher).
#define QorISpecEvents_OPS(X) X(const char*, GetRenameNotification, (), (), )
QOR_DECLARE_INTERFACE(QorISpecEvents, QorBaseUnknown, QorISpecEvents_OPS)

// "The object changed": made with (implementation object, QorModify::ClassId(), 1).
class QorModify : public QorNotification {
  QOR_DECLARE_CLASS(QorModify)
public:
  QorModify(QorBaseUnknown* iObject, const CLSID& iClassId, int iFlag, int iMode = -1);
  ~QorModify() override;
  QorBaseUnknown* GetObject() const { return _object; }
  const CLSID& GetEventClassId() const { return _classId; }
  int GetFlag() const { return _flag; }

private:
  QorBaseUnknown* _object;  // one reference
  CLSID _classId;
  int _flag;
};

// A creation: the object and its father.
class QorCreate : public QorNotification {
  QOR_DECLARE_CLASS(QorCreate)
public:
  QorCreate(QorBaseUnknown* iObject, QorBaseUnknown* iFather, int iMode = -1);
  ~QorCreate() override;
  QorBaseUnknown* GetObject() const { return _object; }
  QorBaseUnknown* GetFather() const { return _father; }

private:
  QorBaseUnknown* _object;
  QorBaseUnknown* _father;
};

// A deletion, dispatched through the deleted object's model events before it leaves the document.
class QorDelete : public QorNotification {
  QOR_DECLARE_CLASS(QorDelete)
public:
  explicit QorDelete(QorBaseUnknown* iObject, int iMode = -1);
  ~QorDelete() override;
  QorBaseUnknown* GetObject() const { return _object; }

private:
  QorBaseUnknown* _object;
};

// The rename of a feature (QorISpecEvents).
class QorRenameNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorRenameNotification)
public:
  QorRenameNotification(const QorUnicodeString& iOldName, const QorUnicodeString& iNewName, int iMode = -1);
  ~QorRenameNotification() override;
  const QorUnicodeString& GetOldName() const { return _old; }
  const QorUnicodeString& GetNewName() const { return _new; }

private:
  QorUnicodeString _old, _new;
};

// A redraw request (QorIRedrawEvent).
class QorRedrawNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorRedrawNotification)
public:
  explicit QorRedrawNotification(int iMode = -1);
  ~QorRedrawNotification() override;
};

// Objects of other modelers (bound legacy objects) whose late type derives "QorModelEventsObject" answer
// QorIModelEvents and QorIModelFather with the same dispatch and connections. One connected to no father has
// the father the rule gives (no new reference; null for none), as a specification object has its document's
// root; the rule is set by the modeler that makes such objects.
typedef QorBaseUnknown* (*QorModelFatherRule)(QorBaseUnknown* iObject);
void QorSetModelFatherRule(QorModelFatherRule iRule);
// The object leaves its model: its connections (both ways) and its dispatcher are dropped.
void QorForgetModelEvents(QorBaseUnknown* iObject);

// Number of redraw requests an object received (a display-less session reads it).
int QorSpecGetRedrawCount(QorBaseUnknown* iObject);
#pragma GCC visibility pop
