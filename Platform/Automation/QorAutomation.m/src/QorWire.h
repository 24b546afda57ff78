#pragma once
// The automation protocol's messages (docs/automation-protocol.md): framing, variant encoding, and the
// server side of one connection, which reads requests and writes replies without any I/O of its own.
#include "Automation/QorDispatchObject.h"
#include "Automation/QorOleTypes.h"
#include "Kernbase/QorDictionary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// What objects keep for the callers of one connection (QorCallerCharge): counted for it, and in `total` for the
// server, as long as they keep it.
struct QorCallerCharge::Account {
  size_t bytes = 0;
  std::shared_ptr<size_t> total;
  std::shared_ptr<size_t> leftBehind; // the server's total of what is kept for connections that closed
  // The charges whose objects let go when the connection closes.
  std::unordered_set<QorCallerCharge*> leaving;
  bool closed = false;
  // The connection closed: objects let go, at most `most` of them this time (linear in their number, whatever
  // they release). True once none is left.
  bool Close(size_t most = SIZE_MAX);
};

namespace QorWire {
constexpr uint32_t kMaxMessage = 16u << 20; // bytes after the length word
constexpr uint32_t kMaxArguments = 64;
enum Kind : uint32_t { Create = 1, Invoke = 2, Release = 3, Reply = 4 };
enum Owner : uint8_t { NullObject = 0, ServerObject = 1, ClientObject = 2 };

// Little-endian writer.
struct Writer {
  std::string bytes;
  void U8(uint8_t v) { bytes.push_back(char(v)); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void U64(uint64_t v) { Raw(&v, 8); }
  void Text(const char16_t* text, uint32_t length);
  void Raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

// Reader over one message; any read past the end or malformed value sets `bad`.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool bad = false;
  bool Take(void* out, size_t n);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  // A new BSTR (null when bad).
  BSTR Text();
};

// One framed message: u32 length of what follows, u32 kind, u32 sequence, payload.
std::string Frame(uint32_t kind, uint32_t sequence, const std::string& payload);

// How a side maps objects to wire references and back.
struct ObjectMap {
  virtual ~ObjectMap() = default;
  // Writes the reference of an object (null allowed).
  virtual void Put(Writer& w, IDispatch* object) = 0;
  // The object of a reference read (a new reference; null for the null reference); false when unknown.
  virtual bool Get(uint8_t owner, uint64_t id, IDispatch*& object) = 0;
};

// Encodes a variant; false for a type the protocol does not carry.
bool PutVariant(Writer& w, const VARIANT& v, ObjectMap& objects);
// Storage of a by-reference argument on the side that serves the call.
struct RefSlot {
  int32_t i4 = 0;
  int16_t i2 = 0;
};
// Decodes a variant into `v` (owning its text, array and reference). By-reference I2 and I4 are read as
// values into `refStore` slots the variant then points to (the store is reserved beforehand and never
// grows past its capacity); `nested` forbids a second level.
bool GetVariant(Reader& r, VARIANT& v, ObjectMap& objects, std::vector<RefSlot>* refStore, bool nested = false);

// What the connections of a server may make it hold (docs/automation-protocol.md), and what they hold in all.
struct ServerBounds {
  size_t replyLimit = SIZE_MAX;   // bytes of replies waiting for one connection
  size_t replyBudget = SIZE_MAX;  // ... for all connections
  size_t objectLimit = SIZE_MAX;  // objects one connection holds
  size_t objectBytes = SIZE_MAX;  // bytes its objects hold
  size_t objectBudget = SIZE_MAX; // ... for all connections
  // Below this a connection is never refused for the totals (a few clients cannot starve the others), while what
  // connections that closed left kept, with it, stays within the object budget.
  static constexpr size_t kOwnShare = 1u << 20;
  // Each object held counts at least this much.
  static constexpr size_t kObjectCost = 256;
  size_t repliesOfOthers = 0; // bytes of replies waiting for the other connections (set before each Feed)
  size_t objectsHeld = 0;     // bytes of objects held by all connections
  // Bytes objects keep for the callers of all connections (QorCallerCharge), those that ended included.
  std::shared_ptr<size_t> kept = std::make_shared<size_t>(0);
  // ... of those, what is kept for connections that closed.
  std::shared_ptr<size_t> leftBehind = std::make_shared<size_t>(0);
};

// The server side of one connection.
class QOR_VISIBLE_FOR_TESTS ServerConnection : public ObjectMap {
public:
  // `root` is the object a Create request is given (a reference is taken); `bounds` (kept by the caller, shared
  // by its connections) limits what the connection may make the server hold.
  explicit ServerConnection(IDispatch* root, ServerBounds* bounds = nullptr);
  ~ServerConnection() override;
  // Reads bytes; appends replies to `out`. False when the connection must close (malformed or oversize
  // message): then nothing more is read. Requests are handled only while `out` holds fewer than
  // `outLimit` bytes; the others wait, read, for the next call (with no new bytes once `out` was sent).
  bool Feed(const uint8_t* data, size_t size, std::string& out, size_t outLimit = SIZE_MAX);
  // Bytes read and not handled yet (a message cut short, or requests waiting for `out` to be sent).
  size_t Buffered() const { return _in.size(); }
  // A whole request waits to be handled.
  bool HasRequest() const;
  // The connection closed: objects let go of what they keep for it until it leaves, then every object the peer
  // still holds is released.
  void ReleaseAll();
  // Part of ReleaseAll a server does between serving the other connections: at most `most` objects let go of what
  // they keep for it. True once none is left.
  bool LetGo(size_t most) { return _account->Close(most); }
  size_t ExportedCount() const { return _exports.size(); }
  // A request of the peer was handled (it completed a call).
  bool Established() const { return _handled > 0; }
  // Bytes objects keep for this connection's calls (QorCallerCharge).
  size_t KeptBytes() const { return _account->bytes; }

  void Put(Writer& w, IDispatch* object) override;
  bool Get(uint8_t owner, uint64_t id, IDispatch*& object) override;

private:
  bool Handle(uint32_t kind, uint32_t sequence, Reader& r, std::string& out);
  // The reason a call may not run or its reply not be kept ("" when it may).
  const char* Refusal(size_t messageBytes) const;
  const char* ReplyRefusal(size_t outBefore, size_t replyBytes) const;
  // Measures again what an object held by the connection holds.
  void Measure(IDispatch* object);
  void Forget(uint64_t bytes);
  struct Export {
    IDispatch* object;
    uint64_t count;
    size_t bytes = ServerBounds::kObjectCost;
  };
  IDispatch* _root;
  ServerBounds* _bounds;
  size_t _held = 0; // bytes of the objects the peer holds
  std::shared_ptr<QorCallerCharge::Account> _account; // what objects keep for its calls
  std::string _in;
  std::map<uint64_t, Export> _exports;
  std::map<IDispatch*, uint64_t> _ids;
  uint64_t _nextId = 1;
  uint64_t _handled = 0;
  bool _closed = false;
};
} // namespace QorWire
