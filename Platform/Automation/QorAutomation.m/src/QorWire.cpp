// The automation protocol: framing, variants, and the server side of a connection.
#include "QorWire.h"

#include "Automation/QorDispatchObject.h"
#include "Kernbase/QorUnicodeString.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// The account of the connection whose call is being served on this thread (none outside a served call).
thread_local const std::shared_ptr<QorCallerCharge::Account>* tCaller = nullptr;
} // namespace

// Copies the shared pointer to the account, so the charge can outlive both the call and the
// connection. Outside a served call it stays without an account, and Set then only remembers the
// size.
QorCallerCharge QorCallerCharge::OfCaller()
{
  QorCallerCharge charge;
  if (tCaller) charge._account = *tCaller;
  return charge;
}

QorCallerCharge::QorCallerCharge(QorCallerCharge&& other) noexcept { *this = std::move(other); }

QorCallerCharge& QorCallerCharge::operator=(QorCallerCharge&& other) noexcept
{
  if (this != &other) {
    // The bytes charged so far go back to the old account before `_account` and `_bytes` are
    // overwritten; otherwise that account would count them for good.
    Set(0);
    Unlist();
    // `leaving` holds charges by address, so a listed charge must be taken out under its old
    // address and entered under the new one. The test comes before the moves because Unlist itself
    // depends on `_letGo` and `_account`, which the moves empty.
    bool listed = other._letGo && other._account;
    other.Unlist();
    _account = std::move(other._account);
    _bytes = std::exchange(other._bytes, 0);
    _letGo = std::exchange(other._letGo, nullptr);
    if (listed) _account->leaving.insert(this);
  }
  return *this;
}

QorCallerCharge::~QorCallerCharge()
{
  // Gives the bytes back and removes this address from `leaving`, so Close cannot reach a
  // destroyed charge.
  Set(0);
  Unlist();
}

void QorCallerCharge::Unlist()
{
  if (_letGo && _account) _account->leaving.erase(this);
}

void QorCallerCharge::UntilCallerLeaves(std::function<void()> letGo)
{
  Unlist();
  _letGo = std::move(letGo);
  if (_letGo && _account && !_account->closed) _account->leaving.insert(this);
}

bool QorCallerCharge::Account::Close(size_t most)
{
  // Only the first Close adds the whole amount to `leftBehind`, since a server may call this
  // repeatedly in batches. Later changes reach that total through Set.
  if (!closed && leftBehind) *leftBehind += bytes;
  closed = true;
  for (size_t done = 0; done < most && !leaving.empty(); ++done) {
    // The first entry is looked up afresh each round, because a callback may destroy other
    // charges, which erase themselves from the set and would invalidate a kept iterator.
    QorCallerCharge* charge = *leaving.begin();
    leaving.erase(leaving.begin());
    // Taken out first: letting go may destroy the charge.
    std::function<void()> letGo = std::exchange(charge->_letGo, nullptr);
    letGo();
  }
  return leaving.empty();
}

void QorCallerCharge::Set(size_t bytes)
{
  if (_account) {
    // Replaces the charge's previous size instead of adding to it: with 500 in the account and 100
    // from this charge, Set(40) leaves 440. The server total moves by the same difference, and
    // once the connection closed so does `leftBehind`, which therefore shrinks as objects free
    // what they kept.
    _account->bytes = _account->bytes - _bytes + bytes;
    if (_account->total) *_account->total = *_account->total - _bytes + bytes;
    if (_account->closed && _account->leftBehind) *_account->leftBehind = *_account->leftBehind - _bytes + bytes;
  }
  _bytes = bytes;
}

namespace QorWire {

void Writer::Text(const char16_t* text, uint32_t length)
{
  // The length word counts bytes, not characters: a text of 3 units is written as 6 followed by
  // three 16-bit values. A length of 0 writes the word alone and does not touch `text`.
  U32(length * 2);
  for (uint32_t i = 0; i < length; ++i) U16(uint16_t(text[i]));
}

bool Reader::Take(void* out, size_t n)
{
  // The failure sticks: once `bad` is set, later reads fail too and yield zeros. Callers can
  // therefore read several fields in a row and test `bad` once, before using them.
  if (bad || left < n) {
    bad = true;
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, p, n);
  p += n;
  left -= n;
  return true;
}

uint8_t Reader::U8()
{
  uint8_t v;
  Take(&v, 1);
  return v;
}

uint16_t Reader::U16()
{
  uint16_t v;
  Take(&v, 2);
  return v;
}

uint32_t Reader::U32()
{
  uint32_t v;
  Take(&v, 4);
  return v;
}

uint64_t Reader::U64()
{
  uint64_t v;
  Take(&v, 8);
  return v;
}

BSTR Reader::Text()
{
  uint32_t bytes = U32();
  // The length is checked against what is left before anything is allocated, so a short message
  // cannot ask for a huge text. An odd length cannot hold whole 16-bit units and is malformed too.
  if (bad || bytes % 2 != 0 || bytes > left) {
    bad = true;
    return nullptr;
  }
  BSTR s = SysAllocStringLen(nullptr, bytes / 2);
  if (!s) {
    bad = true;
    return nullptr;
  }
  for (uint32_t i = 0; i < bytes / 2; ++i) s[i] = char16_t(U16());
  return s;
}

std::string Frame(uint32_t kind, uint32_t sequence, const std::string& payload)
{
  Writer w;
  // The length covers the kind, the sequence and the payload but not itself. An empty payload
  // gives 8, the least Feed accepts, and 12 bytes in all.
  w.U32(uint32_t(8 + payload.size()));
  w.U32(kind);
  w.U32(sequence);
  w.bytes += payload;
  return w.bytes;
}

bool PutVariant(Writer& w, const VARIANT& v, ObjectMap& objects)
{
  // The type goes out before the value is known to be encodable, so a false return leaves a
  // partial variant in `w` that the caller has to discard.
  w.U16(v.vt);
  switch (v.vt) {
  case VT_EMPTY: return true;
  case VT_I2: w.U16(uint16_t(v.iVal)); return true;
  case VT_I4: w.U32(uint32_t(v.lVal)); return true;
  case VT_BOOL: w.U16(uint16_t(v.boolVal)); return true;
  case VT_BSTR: w.Text(v.bstrVal, SysStringLen(v.bstrVal)); return true;
  case VT_DISPATCH: objects.Put(w, v.pdispVal); return true;
  case VT_ARRAY | VT_BSTR: {
    uint32_t n = v.parray ? v.parray->count : 0;
    w.U32(n);
    for (uint32_t i = 0; i < n; ++i) w.Text(v.parray->items[i], SysStringLen(v.parray->items[i]));
    return true;
  }
  case VT_BYREF | VT_I2: w.U16(uint16_t(v.piVal ? *v.piVal : 0)); return true;
  case VT_BYREF | VT_I4: w.U32(uint32_t(v.plVal ? *v.plVal : 0)); return true;
  case VT_BYREF | VT_VARIANT:
    // The inner variant is written with its own type word after the outer one. Refusing an inner
    // by-reference type keeps the recursion to one level, as GetVariant does when reading.
    if (!v.pvarVal || (v.pvarVal->vt & VT_BYREF)) return false;
    return PutVariant(w, *v.pvarVal, objects);
  default: return false;
  }
}

bool GetVariant(Reader& r, VARIANT& v, ObjectMap& objects, std::vector<RefSlot>* refStore, bool nested)
{
  // Initialised first so that `v` can be cleared whatever happens below; the type is set only once
  // there is a value to own. A false return has two meanings: with `r.bad` set the bytes are
  // malformed, without it they named an object the map does not know, and Handle treats the two
  // differently.
  VariantInit(&v);
  VARTYPE vt = r.U16();
  if (r.bad) return false;
  switch (vt) {
  case VT_EMPTY: break;
  case VT_I2: v.iVal = int16_t(r.U16()); break;
  case VT_I4: v.lVal = int32_t(r.U32()); break;
  // Any nonzero value becomes VARIANT_TRUE, so the called object sees just the two standard
  // values.
  case VT_BOOL: v.boolVal = int16_t(r.U16()) ? VARIANT_TRUE : VARIANT_FALSE; break;
  case VT_BSTR:
    v.bstrVal = r.Text();
    if (r.bad) return false;
    break;
  case VT_DISPATCH: {
    uint8_t owner = r.U8();
    uint64_t id = r.U64();
    if (r.bad) return false;
    IDispatch* o = nullptr;
    if (owner != NullObject && !objects.Get(owner, id, o)) return false;
    v.vt = VT_DISPATCH;
    v.pdispVal = o;
    return true;
  }
  case VT_ARRAY | VT_BSTR: {
    uint32_t n = r.U32();
    // Each text takes at least its 4-byte length: a count beyond that is malformed, not an allocation.
    if (r.bad || n > r.left / 4) {
      r.bad = true;
      return false;
    }
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, n);
    if (!a) return r.bad = true, false;
    // The array belongs to `v` before its texts are read, so when one of them fails the caller's
    // clearing frees the array and the texts already in it.
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = a;
    for (uint32_t i = 0; i < n; ++i) {
      a->items[i] = r.Text();
      if (r.bad) return false;
    }
    return true;
  }
  case VT_BYREF | VT_I2:
  case VT_BYREF | VT_I4: {
    // A variant inside a by-reference variant is read with no store, so a by-reference number in
    // there is malformed.
    if (!refStore || nested) return r.bad = true, false;
    int32_t value = vt == (VT_BYREF | VT_I2) ? int32_t(int16_t(r.U16())) : int32_t(r.U32());
    if (r.bad) return false;
    // The slot's address stays valid: the caller reserved the store for every argument.
    if (refStore->size() == refStore->capacity()) return r.bad = true, false;
    refStore->push_back(RefSlot{value, int16_t(value)});
    v.vt = vt;
    if (vt == (VT_BYREF | VT_I4)) v.plVal = &refStore->back().i4;
    else v.piVal = &refStore->back().i2;
    return true;
  }
  case VT_BYREF | VT_VARIANT: {
    if (nested) return r.bad = true, false;
    // Allocated here and owned by `v` on success; VariantClear on the outer variant is not relied
    // on to free it, ClearArgument deletes it.
    auto* inner = new VARIANT;
    if (!GetVariant(r, *inner, objects, nullptr, true)) {
      VariantClear(inner);
      delete inner;
      return false;
    }
    v.vt = vt;
    v.pvarVal = inner;
    return true;
  }
  default: r.bad = true; return false;
  }
  if (r.bad) return false;
  v.vt = vt;
  return true;
}

namespace {
// The bytes a variant takes on the wire.
size_t VariantBytes(const VARIANT& v)
{
  switch (v.vt) {
  // Type word, length word and two bytes per unit: a text of 3 units counts 2 + 4 + 6 = 12.
  case VT_BSTR: return 2 + 4 + 2 * size_t(SysStringLen(v.bstrVal));
  case VT_DISPATCH: return 2 + 9;
  case VT_ARRAY | VT_BSTR: {
    size_t n = 2 + 4;
    for (uint32_t i = 0; v.parray && i < v.parray->count; ++i) n += 4 + 2 * size_t(SysStringLen(v.parray->items[i]));
    return n;
  }
  case VT_BYREF | VT_VARIANT: return v.pvarVal ? VariantBytes(*v.pvarVal) : 2;
  // The remaining types carry at most 4 bytes of value, so smaller ones such as VT_I2 and VT_EMPTY
  // are counted a little high.
  default: return 2 + 4;
  }
}

// An object of the client: it can be stored and logged, never invoked from here.
class ForeignObject : public QorBaseUnknown {};

void ClearArgument(VARIANT& v)
{
  // Undoes what GetVariant built: the inner variant came from `new` and is deleted here. The other
  // by-reference types point into the call's `refStore`, so their pointer is only dropped, not
  // freed.
  if (v.vt == (VT_BYREF | VT_VARIANT)) {
    VariantClear(v.pvarVal);
    delete v.pvarVal;
    VariantInit(&v);
    return;
  }
  if (v.vt & VT_BYREF) {
    VariantInit(&v);
    return;
  }
  VariantClear(&v);
}
} // namespace

ServerConnection::ServerConnection(IDispatch* root, ServerBounds* bounds)
  : _root(root), _bounds(bounds), _account(std::make_shared<QorCallerCharge::Account>())
{
  if (_root) _root->AddRef();
  if (_bounds) {
    // The account shares ownership of the server's counters, so a charge that outlives the
    // connection can still correct them.
    _account->total = _bounds->kept;
    _account->leftBehind = _bounds->leftBehind;
  }
}

const char* ServerConnection::Refusal(size_t messageBytes) const
{
  // An empty text means the call may run; Handle tests only the first character.
  if (!_bounds) return "";
  // What a call may add to its objects is at most what its message carries. What objects keep for the
  // connection's calls counts as its own.
  size_t mine = _held + _account->bytes + messageBytes;
  size_t all = _bounds->objectsHeld + (_bounds->kept ? *_bounds->kept : 0) + messageBytes;
  if (mine > _bounds->objectBytes)
    return "the objects of this connection would hold more than the server allows (QOR_AUTOMATION_OBJECT_BYTES): "
           "release some";
  // A connection's own share counts against the budget too once connections that closed left it filled: what they
  // left grows no further.
  size_t behind = _bounds->leftBehind ? *_bounds->leftBehind : 0;
  // Say the budget is 10 MiB, closed connections left 9.5 MiB and the total is over budget. A
  // connection at 0.4 MiB still passes, as 9.9 fits, but at 0.6 MiB it is refused, as 10.1 does
  // not.
  bool ownShare = mine <= ServerBounds::kOwnShare && behind + mine <= _bounds->objectBudget;
  if (!ownShare && all > _bounds->objectBudget)
    return "the objects of all connections would hold more than the server allows (QOR_AUTOMATION_OBJECT_BUDGET): "
           "release some, or try again later";
  return "";
}

const char* ServerConnection::ReplyRefusal(size_t outBefore, size_t replyBytes) const
{
  if (!_bounds) return "";
  // Replies already waiting in `out` count together with the new one. Up to `kOwnShare`, 1 MiB,
  // the budget for all connections is not consulted.
  size_t mine = outBefore + replyBytes;
  if (mine > _bounds->replyLimit)
    return "the reply is larger than the server keeps for one connection (QOR_AUTOMATION_REPLY_LIMIT)";
  if (mine > ServerBounds::kOwnShare && _bounds->repliesOfOthers + mine > _bounds->replyBudget)
    return "the server keeps too many replies not yet read (QOR_AUTOMATION_REPLY_BUDGET): try again later";
  return "";
}

void ServerConnection::Measure(IDispatch* object)
{
  auto it = object ? _ids.find(object) : _ids.end();
  // Null and objects the peer does not hold are ignored, so Handle can pass any argument here.
  if (it == _ids.end()) return;
  Export& e = _exports[it->second];
  auto* held = dynamic_cast<QorHeldBytes*>(object);
  size_t bytes = ServerBounds::kObjectCost + (held ? held->HeldBytes() : 0);
  // Swaps the old size for the new one in both totals. An object reporting 1000 bytes counts 1256;
  // when it grows to 1500 it counts 1756 and `_held` rises by 500.
  _held = _held - e.bytes + bytes;
  if (_bounds) _bounds->objectsHeld = _bounds->objectsHeld - e.bytes + bytes;
  e.bytes = bytes;
}

void ServerConnection::Forget(uint64_t bytes)
{
  _held -= size_t(bytes);
  if (_bounds) _bounds->objectsHeld -= size_t(bytes);
}

ServerConnection::~ServerConnection()
{
  ReleaseAll();
  if (_root) _root->Release();
}

void ServerConnection::ReleaseAll()
{
  // What objects keep for the connection and let go when it closes, what only they kept alive included.
  _account->Close();
  // The maps are emptied before the first Release, because releasing may destroy objects and no
  // entry should still point at them. A second call then finds nothing to release.
  auto exports = std::move(_exports);
  _exports.clear();
  _ids.clear();
  for (auto& [id, e] : exports) Forget(e.bytes);
  for (auto& [id, e] : exports)
    for (uint64_t i = 0; i < e.count; ++i) e.object->Release();
}

void ServerConnection::Put(Writer& w, IDispatch* object)
{
  if (!object) {
    w.U8(NullObject);
    w.U64(0);
    return;
  }
  if (dynamic_cast<ForeignObject*>(object)) {
    // Not ours to hand out again: the peer gets a null reference.
    w.U8(NullObject);
    w.U64(0);
    return;
  }
  // An object already held keeps its id. Returned twice, it has one entry with a count of 2, and
  // the peer has to release both.
  auto it = _ids.find(object);
  uint64_t id;
  if (it == _ids.end()) {
    id = _nextId++;
    _ids[object] = id;
    // The entry starts with the same `kObjectCost` in `bytes` that is added to the totals below,
    // so Measure can replace it with the real size without counting it twice.
    _exports[id] = Export{object, 0};
    _held += ServerBounds::kObjectCost;
    if (_bounds) _bounds->objectsHeld += ServerBounds::kObjectCost;
    Measure(object);
  } else {
    id = it->second;
  }
  // One reference is taken for each time the object is handed out, matching `count`; Release
  // requests and ReleaseAll give back exactly that many.
  object->AddRef();
  ++_exports[id].count;
  w.U8(ServerObject);
  w.U64(id);
}

bool ServerConnection::Get(uint8_t owner, uint64_t id, IDispatch*& object)
{
  // The client's id is not kept: each such reference becomes a new placeholder, which Put later
  // recognises and writes as null.
  if (owner == ClientObject) {
    object = new ForeignObject;
    return true;
  }
  if (owner != ServerObject) return false;
  auto it = _exports.find(id);
  if (it == _exports.end()) return false;
  object = it->second.object;
  // This reference belongs to the decoded variant and is separate from those counted for the peer.
  object->AddRef();
  return true;
}

bool ServerConnection::Feed(const uint8_t* data, size_t size, std::string& out, size_t outLimit)
{
  if (_closed) return false;
  if (size) _in.append(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  // The limit is tested before each message, so the last reply may carry `out` past it. Whole
  // messages left over stay in `_in`, and HasRequest reports them.
  while (_in.size() - pos >= 4 && out.size() < outLimit) {
    uint32_t length;
    std::memcpy(&length, _in.data() + pos, 4);
    // Fewer than 8 bytes cannot hold the kind and the sequence. Closing is final, as `_closed`
    // makes later calls return at once.
    if (length < 8 || length > kMaxMessage) return _closed = true, false;
    if (_in.size() - pos - 4 < length) break;
    Reader r{reinterpret_cast<const uint8_t*>(_in.data() + pos + 4), length};
    uint32_t kind = r.U32(), sequence = r.U32();
    if (!Handle(kind, sequence, r, out)) return _closed = true, false;
    ++_handled;
    pos += 4 + size_t(length);
  }
  _in.erase(0, pos);
  // A large message handled leaves no large buffer behind.
  if (_in.size() < 4096 && _in.capacity() > (256u << 10)) std::string(_in).swap(_in);
  // Checks the length of the next message as soon as its four bytes are there, so an oversize
  // message is refused before its body is buffered.
  if (_in.size() >= 4) {
    uint32_t length;
    std::memcpy(&length, _in.data(), 4);
    if (length < 8 || length > kMaxMessage) return _closed = true, false;
  }
  return true;
}

bool ServerConnection::HasRequest() const
{
  if (_closed || _in.size() < 4) return false;
  uint32_t length;
  std::memcpy(&length, _in.data(), 4);
  return _in.size() - 4 >= length;
}

// Test hook: QOR_AUTOMATION_SERVER_DIE_AT=n kills the serving process as its n-th request arrives;
// =m<DISPID> (g, p: a get, a put) as the first call of that member and kind arrives (crash tests).
static void DieAtRequest(uint32_t kind, Reader r)
{
  static const std::string dieAt = [] {
    const char* v = std::getenv("QOR_AUTOMATION_SERVER_DIE_AT");
    return std::string(v ? v : "");
  }();
  static long seen = 0;
  if (dieAt.empty()) return;
  char how = dieAt[0];
  if (how != 'm' && how != 'g' && how != 'p') {
    if (++seen == std::atol(dieAt.c_str())) ::raise(SIGKILL);
    return;
  }
  if (kind != Invoke) return;
  // `r` is a copy, so reading past the object id here does not move the reader Handle goes on to
  // use.
  r.U64();
  long dispid = long(int32_t(r.U32()));
  uint16_t flags = r.U16();
  uint16_t wanted = how == 'm' ? 1 : how == 'g' ? 2 : 4;
  if (!r.bad && flags == wanted && dispid == std::atol(dieAt.c_str() + 1)) ::raise(SIGKILL);
}

bool ServerConnection::Handle(uint32_t kind, uint32_t sequence, Reader& r, std::string& out)
{
  DieAtRequest(kind, r);
  Writer reply;
  switch (kind) {
  case Create: {
    if (r.left != 0) return false;
    reply.U32(uint32_t(_root ? S_OK : E_FAIL));
    VARIANT v = BuildVariant(_root);
    PutVariant(reply, v, *this);
    VariantClear(&v);
    // The same tail as an Invoke reply: no by-reference values, then an empty description.
    reply.U16(0);
    reply.U32(0);
    out += Frame(Reply, sequence, reply.bytes);
    return true;
  }
  case Release: {
    uint64_t id = r.U64();
    uint64_t count = r.U32();
    if (r.bad || r.left != 0) return false;
    auto it = _exports.find(id);
    if (it == _exports.end()) return true; // already gone: nothing to do
    // A peer cannot give back more references than it was handed: asking for 5 when it holds 2
    // releases 2.
    count = std::min(count, it->second.count);
    IDispatch* object = it->second.object;
    it->second.count -= count;
    // The entries go before the references do. `_ids` is keyed by address, and a new object placed
    // where a destroyed one was would otherwise be given the old id.
    if (it->second.count == 0) {
      Forget(it->second.bytes);
      _exports.erase(it);
      _ids.erase(object);
    }
    for (uint64_t i = 0; i < count; ++i) object->Release();
    return true;
  }
  case Invoke: {
    // Adds back the kind and sequence already read, so the size equals the length word of the
    // message.
    size_t messageBytes = r.left + 8;
    uint64_t id = r.U64();
    DISPID dispid = DISPID(int32_t(r.U32()));
    uint16_t flags = r.U16();
    uint16_t count = r.U16();
    if (r.bad || count > kMaxArguments) return false;
    std::vector<VARIANT> args(count);
    for (auto& a : args) VariantInit(&a);
    std::vector<RefSlot> refStore;
    // By-reference arguments point into this store, so it must not reallocate while they are
    // decoded; one slot per argument is enough.
    refStore.reserve(count);
    bool ok = true;
    bool unknownObject = false;
    for (uint16_t i = 0; i < count && ok; ++i) {
      ok = GetVariant(r, args[i], *this, &refStore);
      // The message was well formed but named an object not held here. The call is answered with
      // an error and the connection stays open, unlike for malformed bytes.
      if (!ok && !r.bad) unknownObject = true;
    }
    if (ok && r.left != 0) ok = false;
    HRESULT hr;
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{S_OK, nullptr};
    auto target = _exports.find(id);
    if (!ok && !unknownObject) {
      for (auto& a : args) ClearArgument(a);
      return false; // malformed: the connection closes
    }
    const char* refused = "";
    if (unknownObject || target == _exports.end()) {
      hr = DISP_E_EXCEPTION;
      info.bstrDescription = QorSysAllocString(QorUnicodeString("unknown object"));
    } else if (*(refused = Refusal(messageBytes))) {
      hr = DISP_E_EXCEPTION;
      info.bstrDescription = QorSysAllocString(QorUnicodeString(refused));
    } else {
      IDispatch* object = target->second.object;
      // Keeps the object alive through the call and the measuring after it, even if the call leads
      // to its other references being dropped.
      object->AddRef();
      DISPPARAMS params{args.data(), nullptr, unsigned(count), 0};
      // What the objects keep for this call is charged to this connection.
      const auto* caller = std::exchange(tCaller, &_account);
      hr = object->Invoke(dispid, IID_QorBaseUnknown, 0, flags, &params, &result, &info, nullptr);
      // Puts back the previous account rather than null, so a call served within another on this
      // thread leaves the outer one's charges in place.
      tCaller = caller;
      // What the call changed: the object called, the objects among the arguments.
      Measure(object);
      for (auto& a : args)
        if (a.vt == VT_DISPATCH) Measure(a.pdispVal);
      object->Release();
      // A new object beyond the connection's count is not handed out (released with the result).
      if (SUCCEEDED(hr) && _bounds && result.vt == VT_DISPATCH && result.pdispVal && !_ids.count(result.pdispVal) &&
          _exports.size() >= _bounds->objectLimit) {
        VariantClear(&result);
        hr = DISP_E_EXCEPTION;
        info.bstrDescription = QorSysAllocString(
          QorUnicodeString("this connection holds as many objects as the server allows (QOR_AUTOMATION_OBJECT_LIMIT): "
                           "release some"));
      }
    }
    // A reply the server may not keep waiting for the peer is answered by the reason instead (an object it
    // would hand out is released with the result).
    if (const char* tooLarge = ReplyRefusal(out.size(), 12 + 4 + VariantBytes(result) + 2 + 4 * size_t(count) + 4 +
                                                          2 * size_t(SysStringLen(info.bstrDescription)));
        *tooLarge) {
      // The size tested is an upper estimate: header 12, result code 4, the variant, 2 for the
      // count of references, 4 for each argument, and the description with its length. An empty
      // result without arguments or text counts 28 and takes 24. The test comes before PutVariant,
      // so an object in a refused reply is not exported.
      VariantClear(&result);
      SysFreeString(info.bstrDescription);
      hr = DISP_E_EXCEPTION;
      info.bstrDescription = QorSysAllocString(QorUnicodeString(tooLarge));
    }
    reply.U32(uint32_t(hr));
    if (FAILED(hr) || !PutVariant(reply, result, *this)) {
      if (SUCCEEDED(hr)) {
        // The partly written variant is dropped together with the success code before it, and the
        // reply starts again as a type mismatch.
        reply.bytes.clear();
        reply.U32(uint32_t(DISP_E_TYPEMISMATCH));
      }
      reply.U16(VT_EMPTY);
    }
    // By-reference values after the call, in argument order.
    uint16_t refs = 0;
    for (auto& a : args) refs += (a.vt == (VT_BYREF | VT_I2) || a.vt == (VT_BYREF | VT_I4)) ? 1 : 0;
    reply.U16(refs);
    for (auto& a : args) {
      // Both kinds travel as 32 bits here, although an I2 arrives as 16: -5 is sign-extended and
      // sent as 0xFFFFFFFB.
      if (a.vt == (VT_BYREF | VT_I2)) reply.U32(uint32_t(int32_t(*a.piVal)));
      else if (a.vt == (VT_BYREF | VT_I4)) reply.U32(uint32_t(*a.plVal));
    }
    reply.Text(info.bstrDescription, SysStringLen(info.bstrDescription));
    SysFreeString(info.bstrDescription);
    // Drops the call's own reference to a returned object; the one Put took for the peer keeps it
    // alive.
    VariantClear(&result);
    for (auto& a : args) ClearArgument(a);
    out += Frame(Reply, sequence, reply.bytes);
    return true;
  }
  // Any other kind, a Reply included, is not a request and closes the connection.
  default: return false;
  }
}

} // namespace QorWire
