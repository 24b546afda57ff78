#pragma once
// QorThrMessage: the reference-counted thread-kit message, its handle, and the classes a process can
// rebuild from a connection.
#pragma GCC visibility push(default)
#include "ThreadKit/QorMutex.h"

#include <atomic>
#include <cstddef>

class QorThrMessage {
public:
  QorThrMessage();
  // Copies take the count and share the lock.
  QorThrMessage(const QorThrMessage& other);
  QorThrMessage& operator=(const QorThrMessage& other);

  // Class name; a message class returns its own (a C identifier).
  virtual const char* IsA();
  // Name of the library holding the class's creation function ("X" of libX.so).
  virtual const char* GetLoadName();
  // -1 when name is this object's class name or "QorThrMessage", else 0.
  virtual int IsAKindOf(const char* name);
  // The message's bytes in a buffer of the C allocator (the caller frees it) and their size.
  virtual long StreamData(void** data, long* size);
  // Rebuilds the message from bytes that StreamData produced.
  virtual long UnstreamData(const void* data, long size);
  virtual ~QorThrMessage();
  // Count before the increment; 0 (and no change) for a message whose count is 0.
  virtual unsigned long AddRef();
  // New count; the message is destroyed when it reaches 0.
  virtual unsigned long Release();
  virtual long Stream(void** data, long* size);
  virtual long Unstream(const void* data, long size);

  // Messages (of every class derived from this one) come from the kit's allocator: freed messages are
  // kept per thread and size for the next ones, so that a message made on one thread and released on
  // another costs no contended allocation.
  static void* operator new(std::size_t size);
  static void operator delete(void* message, std::size_t size);

private:
  std::atomic<int> _count;
  QorMutex _lock;
};

// Holds one reference to a message (or none).
class QorThrMessage_var {
public:
  QorThrMessage_var() : _message(nullptr) {}
  QorThrMessage_var(QorThrMessage* message);
  QorThrMessage_var(const QorThrMessage_var& other);
  QorThrMessage_var(QorThrMessage_var&& other) noexcept : _message(other._message) { other._message = nullptr; }
  ~QorThrMessage_var();
  QorThrMessage_var& operator=(const QorThrMessage_var& other);
  QorThrMessage_var& operator=(QorThrMessage_var&& other) noexcept
  {
    if (this != &other) {
      QorThrMessage* old = _message;
      _message = other._message;
      other._message = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  QorThrMessage_var& operator=(QorThrMessage* message);

  bool operator==(QorThrMessage* message) const { return _message == message; }
  bool operator!=(QorThrMessage* message) const { return _message != message; }
  bool operator!() const { return _message == nullptr; }
  operator QorThrMessage*() const { return _message; }
  QorThrMessage* operator->() const { return _message; }
  QorThrMessage* GetPointer() const { return _message; }
  // A handle that takes over the caller's reference (none is added).
  static QorThrMessage_var Adopt(QorThrMessage* message)
  {
    QorThrMessage_var v;
    v._message = message;
    return v;
  }

private:
  friend class QorThrMessageQueue;
  // Hands the held reference over to the caller; the handle is empty afterwards.
  QorThrMessage* Take()
  {
    QorThrMessage* m = _message;
    _message = nullptr;
    return m;
  }
  QorThrMessage* _message;
};

class QorThrMessageQueue;

// Put into an accepting queue when one of its connections closed. Never sent.
class QorThrConnexionCloseMsg : public QorThrMessage {
public:
  explicit QorThrConnexionCloseMsg(QorThrMessageQueue* queue = nullptr);
  const char* IsA() override;
  const char* GetLoadName() override;
  int IsAKindOf(const char* name) override;
  long StreamData(void** data, long* size) override;
  long UnstreamData(const void* data, long size) override;
  QorThrMessageQueue* GetQueue() const { return _queue; }
  void SetQueue(QorThrMessageQueue* queue) { _queue = queue; }

private:
  QorThrMessageQueue* _queue;
};

// ---------------------------------------------------------------------------------------------
// Message classes received from connections.
//
// A message read from a connection names its class and load name; the receiver rebuilds it only when
// the class was registered in this process under that load name, or when the installed dictionary
// names it in that library (the library is then loaded and registers it). Declare a class in the
// source of its library with
//     QOR_THR_MESSAGE_CLASS(MyMessage, "MyLibrary")
// which exports the creation function QorThrMsgCreateMyMessage and registers it at load.

class QorBaseUnknown;
typedef QorThrMessage* (*QorThrMsgCreateFunction)();
typedef QorBaseUnknown* (*QorThrMsgDictionaryMark)();

// 0 when registered; -1 for a name that is not a C identifier (class) or a plain library name (load
// name), or that is too long, or a missing function.
int QorThrRegisterMessageClass(const char* className, const char* loadName, QorThrMsgCreateFunction create);
// The creation function of a class, looking in the registered classes and then in the installed
// dictionary (loading the library it names); null when unknown or when a name is refused.
QorThrMsgCreateFunction QorThrFindMessageClass(const char* className, const char* loadName);

struct QorThrMessageClassRecord {
  QorThrMessageClassRecord(const char* className, const char* loadName, QorThrMsgCreateFunction create,
                           QorThrMsgDictionaryMark mark);
};

#define QOR_THR_MESSAGE_CLASS(C, loadName)                                                          \
  extern "C" __attribute__((visibility("default"))) QorThrMessage* QorThrMsgCreate##C() { return new C; } \
  static QorBaseUnknown* qorThrMsgMark_##C() { return nullptr; }                                    \
  static QorThrMessageClassRecord qorThrMsgRecord_##C(#C, loadName, &QorThrMsgCreate##C, &qorThrMsgMark_##C);
#pragma GCC visibility pop
