/*
 * Counts the references to a message and deletes it when the last one goes, and finds the function
 * that creates a message of a given class and library name. A handle adds a reference for as long
 * as it points at a message, so handles and plain AddRef and Release calls share one count.
 * Creation functions sit in a process-wide table, filled by static initialisers. A lookup that
 * misses the table consults the library's dictionary, loads the library if it declares the class,
 * and reads the table once more.
 */
#include "ThreadKit/QorThrMessage.h"
#include "Kernbase/QorDictionary.h"
#include "QorThrTrace.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

QorThrMessage::QorThrMessage() : _count(1), _lock(0) {}

QorThrMessage::QorThrMessage(const QorThrMessage& other) : _count(other._count.load()), _lock(other._lock) {}

QorThrMessage& QorThrMessage::operator=(const QorThrMessage& other)
{
  _count = other._count.load();
  _lock = other._lock;
  return *this;
}

QorThrMessage::~QorThrMessage() { _count = 0; }

const char* QorThrMessage::IsA() { return "QorThrMessage"; }

const char* QorThrMessage::GetLoadName() { return "Kernthread"; }

// Answers -1 for yes and 0 for no. The base name matches even when IsA gives another one.
int QorThrMessage::IsAKindOf(const char* name)
{
  if (!name) return 0;
  const char* own = IsA();
  if (name == own || (own && strcmp(name, own) == 0)) return -1;
  return strcmp(name, "QorThrMessage") == 0 ? -1 : 0;
}

long QorThrMessage::StreamData(void** data, long* size)
{
  if (data) *data = nullptr;
  if (size) *size = 0;
  return 0;
}

long QorThrMessage::UnstreamData(const void*, long) { return 0; }

long QorThrMessage::Stream(void** data, long* size)
{
  StreamData(data, size);
  return 0;
}

long QorThrMessage::Unstream(const void* data, long size) { return UnstreamData(data, size); }

// The count is changed by single atomic steps, each of which sees the count it changes: the same
// guarantee as a lock around it, without one.
unsigned long QorThrMessage::AddRef()
{
  // Returns the count from before the step, while Release returns the one after it: on a new
  // message AddRef gives 1 and leaves 2, and the next Release gives 1.
  int count = _count.load(std::memory_order_relaxed);
  do {
    if (count <= 0) return 0; // a message being destroyed is not revived
  } while (!_count.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
  return (unsigned long)count;
}

unsigned long QorThrMessage::Release()
{
  int count = _count.load(std::memory_order_relaxed);
  do {
    if (count <= 0) return 0; // released more often than referenced: nothing left to destroy
  } while (!_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel));
  // The local count is the value this call replaced, so just one caller sees 1 and deletes. The
  // member must not be read from here on, as the message may be gone.
  if (count == 1) delete this;
  return (unsigned long)(count - 1);
}

// ---------------------------------------------------------------------------------------------

QorThrMessage_var::QorThrMessage_var(QorThrMessage* message) : _message(message)
{
  // Adds a reference beside the caller's: a new message held by a handle stands at 2, and its
  // creator still has to release its own.
  if (_message) _message->AddRef();
}

QorThrMessage_var::QorThrMessage_var(const QorThrMessage_var& other) : _message(other._message)
{
  if (_message) _message->AddRef();
}

QorThrMessage_var::~QorThrMessage_var()
{
  if (_message) _message->Release();
  _message = nullptr;
}

QorThrMessage_var& QorThrMessage_var::operator=(const QorThrMessage_var& other)
{
  return *this = other._message;
}

QorThrMessage_var& QorThrMessage_var::operator=(QorThrMessage* message)
{
  if (_message == message) return *this;
  // The new message is referenced before the old one is released, since the old one may hold the
  // last other reference to it. The handle is switched first too, so a destructor run by Release
  // finds it already pointing at the new message.
  if (message) message->AddRef();
  QorThrMessage* old = _message;
  _message = message;
  if (old) old->Release();
  return *this;
}

// ---------------------------------------------------------------------------------------------

QorThrConnexionCloseMsg::QorThrConnexionCloseMsg(QorThrMessageQueue* queue) : _queue(queue) {}

const char* QorThrConnexionCloseMsg::IsA() { return "QorThrConnexionCloseMsg"; }

const char* QorThrConnexionCloseMsg::GetLoadName() { return "Kernthread"; }

int QorThrConnexionCloseMsg::IsAKindOf(const char* name)
{
  if (name && strcmp(name, "QorThrConnexionCloseMsg") == 0) return -1;
  return QorThrMessage::IsAKindOf(name);
}

long QorThrConnexionCloseMsg::StreamData(void** data, long* size)
{
  if (data) *data = nullptr;
  if (size) *size = 0;
  // Unlike the base class, which reports 0 for its empty data, this class answers -1 both ways.
  return -1;
}

long QorThrConnexionCloseMsg::UnstreamData(const void*, long) { return -1; }

// ---------------------------------------------------------------------------------------------
// Message classes a connection may name.

namespace {

struct ClassRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, QorThrMsgCreateFunction> classes; // "<load name>/<class name>"
};

ClassRegistry& Classes()
{
  // Made at the first call, so registration works in whatever order static initialisers run, and
  // not deleted, so it outlasts static destructors.
  static ClassRegistry* r = new ClassRegistry; // libraries register from their static initialisers
  return *r;
}

bool IsClassName(const char* name)
{
  if (!name || !*name) return false;
  size_t n = strlen(name);
  if (n > 1023) return false;
  if (!(isalpha((unsigned char)name[0]) || name[0] == '_')) return false;
  for (size_t i = 0; i < n; ++i)
    if (!(isalnum((unsigned char)name[i]) || name[i] == '_')) return false;
  return true;
}

// A plain library name: letters, digits, '_', '-', '+' and inner dots; no separator, no "..".
bool IsLoadName(const char* name)
{
  if (!name || !*name || name[0] == '.') return false;
  size_t n = strlen(name);
  if (n > 255) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = (unsigned char)name[i];
    if (!(isalnum(c) || c == '_' || c == '-' || c == '+' || c == '.')) return false;
    // Reading one past i stays in bounds: after the last character comes the terminating null.
    // "a.b" passes, "a..b" does not.
    if (c == '.' && name[i + 1] == '.') return false;
  }
  return true;
}

std::string Key(const char* className, const char* loadName)
{
  // Neither checked name can contain '/', so two different pairs cannot give the same key. The
  // base class is "Kernthread/QorThrMessage".
  std::string k(loadName);
  k += '/';
  k += className;
  return k;
}

QorThrMsgCreateFunction FindRegistered(const std::string& key)
{
  ClassRegistry& r = Classes();
  std::lock_guard<std::mutex> guard(r.mutex);
  auto it = r.classes.find(key);
  return it == r.classes.end() ? nullptr : it->second;
}

extern "C" __attribute__((visibility("default"))) QorThrMessage* QorThrMsgCreateQorThrMessage()
{
  return new QorThrMessage;
}

struct RegisterBaseClass {
  RegisterBaseClass() { QorThrRegisterMessageClass("QorThrMessage", "Kernthread", &QorThrMsgCreateQorThrMessage); }
} gRegisterBaseClass;

} // namespace

int QorThrRegisterMessageClass(const char* className, const char* loadName, QorThrMsgCreateFunction create)
{
  if (!create || !IsClassName(className) || !IsLoadName(loadName)) return -1;
  ClassRegistry& r = Classes();
  std::lock_guard<std::mutex> guard(r.mutex);
  // A second registration under the same key replaces the first.
  r.classes[Key(className, loadName)] = create;
  return 0;
}

QorThrMsgCreateFunction QorThrFindMessageClass(const char* className, const char* loadName)
{
  if (!IsClassName(className) || !IsLoadName(loadName)) return nullptr;
  std::string key = Key(className, loadName);
  if (QorThrMsgCreateFunction f = FindRegistered(key)) return f;
  // A library of the installed dictionary that declares the class registers it when loaded.
  std::string record = std::string("QorThrMsgCreate") + className;
  bool named = false;
  // The library is loaded only if its own dictionary lists the creation command, so a well-formed
  // name alone does not get a library loaded.
  for (const QorDictionaryRecord& d : QorDictionaryListRecords(loadName))
    if (d.kind == QorDictionaryRecord::Command && d.library == loadName && d.name == record) {
      named = true;
      break;
    }
  // The registry lock must not be held here: the library's initialisers register through the same
  // mutex, which is not recursive. If loading registers nothing under this key, the second search
  // gives null.
  if (!named || !QorLoadLibrary(loadName)) return nullptr;
  return FindRegistered(key);
}

QorThrMessageClassRecord::QorThrMessageClassRecord(const char* className, const char* loadName,
                                                   QorThrMsgCreateFunction create, QorThrMsgDictionaryMark mark)
{
  // Names refused by the registry do not reach the dictionary either. With a null mark the class
  // is registered in this process only.
  if (QorThrRegisterMessageClass(className, loadName, create) != 0) return;
  // Named in the library's dictionary file, so that a receiver finds the library before it is loaded.
  if (mark) QorFillCommandDictionary((std::string("QorThrMsgCreate") + className).c_str(), mark);
}
