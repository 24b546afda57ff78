// Out-of-process objects: proxies and their connection on the client side; the socket server.
#include "QorOutOfProcess.h"

#include "Automation/QorComRuntime.h"
#include "QorWire.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorUnicodeString.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace QorWire;

namespace {

std::string Env(const char* name)
{
  const char* v = QorGetEnv(name);
  return v ? v : "";
}

std::string ClsidText(const CLSID& clsid)
{
  char text[39];
  QorGuidToString(clsid, text);
  return text;
}

int CallTimeoutMs()
{
  std::string v = Env("QOR_AUTOMATION_TIMEOUT_MS");
  int ms = v.empty() ? 0 : std::atoi(v.c_str());
  return ms > 0 ? ms : 60000;
}

bool Address(const std::string& path, sockaddr_un& addr)
{
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The socket of the class's running object: false when there is no runtime folder (`path` empty) or the path is
// too long for a socket.
bool SocketAddress(const CLSID& clsid, sockaddr_un& addr, std::string& path)
{
  std::string folder = QorAutomationRuntimeFolder();
  if (folder.empty()) return path.clear(), false;
  path = folder + "/" + ClsidText(clsid) + ".sock";
  return Address(path, addr);
}

bool PeerIsThisUser(int fd)
{
  struct ucred cred;
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// Writes everything within the time limit; false when the peer is gone or too slow.
bool SendAll(int fd, const std::string& bytes, int timeoutMs)
{
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, timeoutMs) <= 0) return false;
      continue;
    }
    return false;
  }
  return true;
}

// Reads exactly n bytes before the deadline.
bool ReadAll(int fd, void* out, size_t n, std::chrono::steady_clock::time_point deadline)
{
  auto* p = static_cast<uint8_t*>(out);
  while (n > 0) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd pf{fd, POLLIN, 0};
    int rc = ::poll(&pf, 1, left);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    ssize_t got = ::recv(fd, p, n, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

std::mutex gChildLock;
std::vector<pid_t> gChildren; // started servers not reaped yet

class Proxy;

class Connection : public ObjectMap, public std::enable_shared_from_this<Connection> {
public:
  explicit Connection(int fd) : _fd(fd), _pid(::getpid()) {}
  // The process that opened the connection: a forked child opens its own (two processes on one socket
  // would read each other's replies).
  pid_t Pid() const { return _pid; }
  ~Connection() override
  {
    if (_fd >= 0) ::close(_fd);
    QorAutomationReapServers(0);
  }
  bool Dead() const { return _dead; }
  HRESULT Root(IDispatch** out);
  HRESULT Invoke(uint64_t id, DISPID dispid, unsigned short flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info);
  void Drop(uint64_t id, uint32_t count);
  void Put(Writer& w, IDispatch* object) override;
  bool Get(uint8_t owner, uint64_t id, IDispatch*& object) override;

private:
  // Sends a request and reads its reply's payload: false (and the connection is dead) on any failure.
  bool Call(uint32_t kind, const std::string& payload, std::string& reply);
  void Kill()
  {
    _dead = true;
    if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
  }
  int _fd;
  pid_t _pid;
  bool _dead = false;
  uint32_t _sequence = 0;
  std::recursive_mutex _lock;
  std::map<uint64_t, Proxy*> _proxies;
};

class Proxy : public QorBaseUnknown {
public:
  Proxy(std::shared_ptr<Connection> connection, uint64_t id) : _connection(std::move(connection)), _id(id) {}
  ~Proxy() override { _connection->Drop(_id, _remoteRefs); }
  HRESULT Invoke(DISPID dispid, const IID&, unsigned long, unsigned short flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, unsigned int*) override
  {
    std::shared_ptr<Connection> keep = _connection;
    return keep->Invoke(_id, dispid, flags, params, result, info);
  }
  const Connection* Owner() const { return _connection.get(); }
  uint64_t Id() const { return _id; }
  void OneMore() { ++_remoteRefs; }

private:
  std::shared_ptr<Connection> _connection;
  uint64_t _id;
  uint32_t _remoteRefs = 1;
};

void Connection::Put(Writer& w, IDispatch* object)
{
  if (!object) {
    w.U8(NullObject);
    w.U64(0);
    return;
  }
  auto* p = dynamic_cast<Proxy*>(object);
  if (p && p->Owner() == this) {
    w.U8(ServerObject);
    w.U64(p->Id());
    return;
  }
  w.U8(ClientObject);
  w.U64(0);
}

bool Connection::Get(uint8_t owner, uint64_t id, IDispatch*& object)
{
  if (owner != ServerObject) return false;
  std::lock_guard<std::recursive_mutex> g(_lock);
  auto it = _proxies.find(id);
  if (it != _proxies.end()) {
    it->second->AddRef();
    it->second->OneMore();
    object = it->second;
    return true;
  }
  auto* p = new Proxy(shared_from_this(), id);
  _proxies[id] = p;
  object = p;
  return true;
}

void Connection::Drop(uint64_t id, uint32_t count)
{
  std::lock_guard<std::recursive_mutex> g(_lock);
  _proxies.erase(id);
  if (_dead) return;
  Writer w;
  w.U64(id);
  w.U32(count);
  if (!SendAll(_fd, Frame(Release, ++_sequence, w.bytes), CallTimeoutMs())) Kill();
}

bool Connection::Call(uint32_t kind, const std::string& payload, std::string& reply)
{
  if (_dead) return false;
  // Test hook: QOR_AUTOMATION_CLIENT_DIE_AT=n kills this client as it is about to send its n-th request.
  if (const char* dieAt = std::getenv("QOR_AUTOMATION_CLIENT_DIE_AT")) {
    static long sent = 0;
    if (++sent == std::atol(dieAt)) ::raise(SIGKILL);
  }
  uint32_t sequence = ++_sequence;
  int timeout = CallTimeoutMs();
  if (!SendAll(_fd, Frame(kind, sequence, payload), timeout)) return Kill(), false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  uint32_t length = 0;
  if (!ReadAll(_fd, &length, 4, deadline) || length < 8 || length > kMaxMessage) return Kill(), false;
  std::string body(length, '\0');
  if (!ReadAll(_fd, body.data(), length, deadline)) return Kill(), false;
  Reader r{reinterpret_cast<const uint8_t*>(body.data()), body.size()};
  uint32_t replyKind = r.U32(), replySequence = r.U32();
  if (replyKind != Reply || replySequence != sequence) return Kill(), false;
  reply.assign(body, 8, std::string::npos);
  return true;
}

HRESULT Connection::Root(IDispatch** out)
{
  std::lock_guard<std::recursive_mutex> g(_lock);
  std::string reply;
  if (!Call(Create, std::string(), reply)) return RPC_E_DISCONNECTED;
  Reader r{reinterpret_cast<const uint8_t*>(reply.data()), reply.size()};
  HRESULT hr = HRESULT(r.U32());
  VARIANT v;
  if (!GetVariant(r, v, *this, nullptr) || v.vt != VT_DISPATCH) {
    VariantClear(&v);
    Kill();
    return RPC_E_SERVERFAULT;
  }
  if (FAILED(hr) || !v.pdispVal) {
    VariantClear(&v);
    return FAILED(hr) ? hr : E_FAIL;
  }
  *out = v.pdispVal;
  return S_OK;
}

HRESULT Connection::Invoke(uint64_t id, DISPID dispid, unsigned short flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* info)
{
  if (result) VariantInit(result);
  std::lock_guard<std::recursive_mutex> g(_lock);
  if (_dead) return RPC_E_DISCONNECTED;
  unsigned count = params ? params->cArgs : 0;
  if (count > kMaxArguments) return DISP_E_BADPARAMCOUNT;
  Writer w;
  w.U64(id);
  w.U32(uint32_t(dispid));
  w.U16(flags);
  w.U16(uint16_t(count));
  for (unsigned i = 0; i < count; ++i)
    if (!PutVariant(w, params->rgvarg[i], *this)) return DISP_E_TYPEMISMATCH;
  std::string reply;
  if (!Call(QorWire::Invoke, w.bytes, reply)) return RPC_E_DISCONNECTED;
  Reader r{reinterpret_cast<const uint8_t*>(reply.data()), reply.size()};
  HRESULT hr = HRESULT(r.U32());
  VARIANT value;
  bool ok = GetVariant(r, value, *this, nullptr);
  uint16_t refs = r.U16();
  std::vector<int32_t> refValues;
  for (uint16_t i = 0; i < refs && !r.bad; ++i) refValues.push_back(int32_t(r.U32()));
  BSTR description = r.Text();
  if (!ok || r.bad || r.left != 0) {
    VariantClear(&value);
    SysFreeString(description);
    Kill();
    return RPC_E_SERVERFAULT;
  }
  size_t k = 0;
  for (unsigned i = 0; i < count && k < refValues.size(); ++i) {
    VARIANT& a = params->rgvarg[i];
    if (a.vt == (VT_BYREF | VT_I2) && a.piVal) *a.piVal = int16_t(refValues[k++]);
    else if (a.vt == (VT_BYREF | VT_I4) && a.plVal) *a.plVal = refValues[k++];
  }
  if (result && SUCCEEDED(hr)) *result = value;
  else VariantClear(&value);
  if (info && FAILED(hr)) {
    info->scode = hr;
    info->bstrDescription = description;
  } else {
    SysFreeString(description);
  }
  return hr;
}

std::mutex gConnectionsLock;
std::map<std::string, std::weak_ptr<Connection>> gConnections;

// A connection to the running object's socket (`kept`: the one this process had already): MK_E_UNAVAILABLE
// when none answers. A socket file that refuses is left alone: only the server holding the class's lock binds,
// replaces or removes it.
HRESULT Connect(const CLSID& clsid, std::shared_ptr<Connection>& out, bool& kept)
{
  std::string key = ClsidText(clsid);
  kept = false;
  {
    std::lock_guard<std::mutex> g(gConnectionsLock);
    auto it = gConnections.find(key);
    if (it != gConnections.end()) {
      out = it->second.lock();
      if (out && !out->Dead() && out->Pid() == ::getpid()) return kept = true, S_OK;
    }
  }
  sockaddr_un addr;
  std::string path;
  if (!SocketAddress(clsid, addr, path)) return MK_E_UNAVAILABLE;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return MK_E_UNAVAILABLE;
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) return MK_E_UNAVAILABLE;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return MK_E_UNAVAILABLE;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return MK_E_UNAVAILABLE;
  }
  if (!PeerIsThisUser(fd)) {
    ::close(fd);
    return MK_E_UNAVAILABLE;
  }
  out = std::make_shared<Connection>(fd);
  std::lock_guard<std::mutex> g(gConnectionsLock);
  gConnections[key] = out;
  return S_OK;
}

// Splits a command line on blanks (no shell).
std::vector<std::string> SplitCommand(const std::string& command)
{
  std::vector<std::string> out;
  std::string word;
  for (char c : command) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

pid_t Start(const std::string& command)
{
  std::vector<std::string> words = SplitCommand(command);
  if (words.empty()) return -1;
  words.push_back("-Embedding");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  // Nothing of the client's (its files, pipes, sockets) is held by the server.
  ::close_range(3, ~0U, 0);
  ::setsid();
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

} // namespace

std::string QorAutomationRuntimeFolder()
{
  std::string folder = Env("QOR_AUTOMATION_DIR");
  if (folder.empty()) {
    std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
      folder = runtime + "/qor-automation";
    } else {
      // Under the user's home, never a fixed name in the shared temporary folder (which another user could
      // take first).
      std::string home = Env("HOME");
      if (home.empty())
        if (const passwd* user = ::getpwuid(::getuid())) home = user->pw_dir ? user->pw_dir : "";
      if (home.empty() || home[0] != '/') return std::string();
      ::mkdir((home + "/.cache").c_str(), 0700);
      folder = home + "/.cache/qor-automation";
    }
  }
  ::mkdir(folder.c_str(), 0700);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return std::string();
  return folder;
}

int QorAutomationReapServers(int waitMs)
{
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::lock_guard<std::mutex> g(gChildLock);
  for (;;) {
    for (auto it = gChildren.begin(); it != gChildren.end();) {
      int status;
      pid_t r = ::waitpid(*it, &status, WNOHANG);
      if (r == *it || (r < 0 && errno == ECHILD)) it = gChildren.erase(it);
      else ++it;
    }
    if (gChildren.empty() || std::chrono::steady_clock::now() >= deadline) break;
    ::usleep(5000);
  }
  return int(gChildren.size());
}

HRESULT QorConnectActiveObject(const CLSID& clsid, IDispatch** out)
{
  *out = nullptr;
  std::shared_ptr<Connection> connection;
  bool kept = false;
  HRESULT hr = Connect(clsid, connection, kept);
  if (FAILED(hr)) return hr;
  hr = connection->Root(out);
  // The connection kept from before may be to a server that died since (it is dead now): once more afresh.
  if (hr == RPC_E_DISCONNECTED && kept) {
    connection.reset();
    hr = Connect(clsid, connection, kept);
    if (FAILED(hr)) return hr;
    hr = connection->Root(out);
  }
  return hr;
}

HRESULT QorLocalServerCreate(const CLSID& clsid, const std::string& command, IDispatch** out)
{
  *out = nullptr;
  QorAutomationReapServers(0);
  if (SUCCEEDED(QorConnectActiveObject(clsid, out))) return S_OK;
  pid_t pid = Start(command);
  if (pid < 0) return CO_E_SERVER_EXEC_FAILURE;
  {
    std::lock_guard<std::mutex> g(gChildLock);
    gChildren.push_back(pid);
  }
  for (int i = 0; i < 1000; ++i) {
    if (SUCCEEDED(QorConnectActiveObject(clsid, out))) return S_OK;
    int status;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      std::lock_guard<std::mutex> g(gChildLock);
      std::erase(gChildren, pid);
      return CO_E_SERVER_EXEC_FAILURE;
    }
    ::usleep(10000);
  }
  ::kill(pid, SIGTERM);
  return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT QorAutomationReadReplyForTests(const uint8_t* bytes, size_t size)
{
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return E_FAIL;
  size = std::min<size_t>(size, 64u << 10);
  int buffer = int(2 * size + 4096);
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  // The "server" side: the bytes, then the end of the stream; what the client sends is never read.
  SendAll(fds[1], std::string(reinterpret_cast<const char*>(bytes), size), 1000);
  ::shutdown(fds[1], SHUT_WR);
  auto connection = std::make_shared<Connection>(fds[0]);
  IDispatch* root = nullptr;
  HRESULT hr = connection->Root(&root);
  if (SUCCEEDED(hr) && root) {
    int16_t shortOut = 1;
    int32_t longOut = 2;
    QorUnicodeString texts[2] = {"a", "b"};
    VARIANT args[4];
    args[0] = BuildVariant(QorUnicodeString("text"));
    VariantInit(&args[1]);
    args[1].vt = VT_BYREF | VT_I2;
    args[1].piVal = &shortOut;
    VariantInit(&args[2]);
    args[2].vt = VT_BYREF | VT_I4;
    args[2].plVal = &longOut;
    args[3] = BuildSafeArrayVariant(texts, 2);
    DISPPARAMS params{args, nullptr, 4, 0};
    VARIANT result;
    EXCEPINFO info{S_OK, nullptr};
    hr = root->Invoke(1, IID_QorBaseUnknown, 0, DISPATCH_METHOD, &params, &result, &info, nullptr);
    VariantClear(&result);
    SysFreeString(info.bstrDescription);
    VariantClear(&args[0]);
    VariantClear(&args[3]);
    root->Release();
  }
  connection.reset();
  ::close(fds[1]);
  return hr;
}

// ---------------------------------------------------------------------------------------------------
// Server

namespace {
struct Served {
  CLSID clsid;
  IDispatch* object = nullptr;
  int listener = -1;
  int lock = -1;
  std::string path;
};
Served gServed;
} // namespace

HRESULT QorRegisterActiveObject(const CLSID& clsid, IDispatch* object, std::string* reason)
{
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  why.clear();
  if (!object) return why = "no object", E_INVALIDARG;
  sockaddr_un addr, ownAddr;
  std::string path;
  bool fits = SocketAddress(clsid, addr, path);
  if (path.empty()) return why = "the runtime folder cannot be made or is not private", E_FAIL;
  // Bound and listening under a name of its own (the socket's name and ".<pid>"), then renamed over the socket.
  std::string own = path + "." + std::to_string(::getpid());
  if (!fits || !Address(own, ownAddr))
    return why = "the socket path " + own + " is longer than a UNIX-domain socket allows (" +
                 std::to_string(sizeof addr.sun_path - 1) + " bytes): choose a shorter runtime folder",
           E_FAIL;
  // One server of a class at a time holds "<CLSID>.lock" while it offers the object (a killed server's lock goes
  // with its process): only that server binds, replaces and removes the socket. A server still ending is
  // waited for; a live one answering on the socket is not taken over.
  std::string lockPath = path.substr(0, path.size() - 5) + ".lock";
  int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return why = "cannot open " + lockPath + ": " + std::strerror(errno), E_FAIL;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    IDispatch* running = nullptr;
    bool live = (error != EWOULDBLOCK && error != EINTR) || SUCCEEDED(QorConnectActiveObject(clsid, &running));
    if (running) running->Release();
    if (live || std::chrono::steady_clock::now() >= deadline) {
      ::close(lock);
      why = error != EWOULDBLOCK && error != EINTR ? "cannot lock " + lockPath + ": " + std::strerror(error)
                                                   : "another server of the class runs";
      return E_FAIL;
    }
    ::usleep(10000);
  }
  // A client never finds the socket of a server that does not listen yet (a stale one is replaced).
  ::unlink(own.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&ownAddr), sizeof ownAddr) != 0 || ::listen(fd, 16) != 0 ||
      ::chmod(own.c_str(), 0600) != 0 || ::rename(own.c_str(), path.c_str()) != 0) {
    why = "cannot offer the socket " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(own.c_str());
    ::close(lock);
    return E_FAIL;
  }
  object->AddRef();
  gServed = Served{clsid, object, fd, lock, path};
  return S_OK;
}

namespace {
// A limit of the server from the environment (`fallback` when unset or not a positive number).
long Limit(const char* name, long fallback)
{
  std::string v = Env(name);
  long n = v.empty() ? 0 : std::atol(v.c_str());
  return n > 0 ? n : fallback;
}

using Clock = std::chrono::steady_clock;

// One connection served: its protocol state, the replies not sent yet, when it last read or sent.
struct Client {
  int fd;
  std::unique_ptr<ServerConnection> state;
  std::string out;
  size_t sent = 0;
  Clock::time_point lastRead, lastSent;
  Clock::time_point LastActive() const { return std::max(lastRead, lastSent); }
  bool Sending() const { return sent < out.size(); }
};

// Replies waiting for one connection beyond which its requests wait unread.
constexpr size_t kReplyBacklog = 1u << 20;

// Sends what the peer takes without waiting, then handles the requests that waited for room: false when the
// connection must close.
bool Flush(Client& c)
{
  for (;;) {
    while (c.Sending()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        c.sent += size_t(n);
        c.lastSent = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    if (c.out.capacity() > (256u << 10)) std::string().swap(c.out);
    else c.out.clear();
    c.sent = 0;
    if (!c.state->HasRequest()) return true;
    if (!c.state->Feed(nullptr, 0, c.out, kReplyBacklog)) return false;
    c.lastSent = Clock::now(); // the wait for the peer starts with its new replies
  }
}
} // namespace

int QorAutomationServe(const std::function<bool()>& quit, bool endWithLastClient)
{
  if (gServed.listener < 0) return 1;
  // Bounds (see docs/automation-protocol.md): connections, bytes of messages not yet whole over all of
  // them, silence inside a message, and a peer that takes none of its replies.
  const size_t connectionLimit = size_t(Limit("QOR_AUTOMATION_CONNECTION_LIMIT", 64));
  const size_t partialBudget = size_t(Limit("QOR_AUTOMATION_PARTIAL_BUDGET", 32l << 20));
  const auto idleTimeout = std::chrono::milliseconds(Limit("QOR_AUTOMATION_IDLE_TIMEOUT_MS", 30000));
  const auto sendTimeout = std::chrono::milliseconds(Limit("QOR_AUTOMATION_SEND_TIMEOUT_MS", 10000));
  // What one connection, and all of them, may make the server hold: replies waiting, objects and their bytes.
  ServerBounds bounds;
  bounds.replyLimit = size_t(Limit("QOR_AUTOMATION_REPLY_LIMIT", 32l << 20));
  bounds.replyBudget = size_t(Limit("QOR_AUTOMATION_REPLY_BUDGET", 128l << 20));
  bounds.objectLimit = size_t(Limit("QOR_AUTOMATION_OBJECT_LIMIT", 4096));
  bounds.objectBytes = size_t(Limit("QOR_AUTOMATION_OBJECT_BYTES", 64l << 20));
  bounds.objectBudget = size_t(Limit("QOR_AUTOMATION_OBJECT_BUDGET", 256l << 20));
  std::vector<Client> clients;
  // The replies waiting for every connection but the i-th, before it is fed.
  auto others = [&](size_t i) {
    size_t total = 0;
    for (size_t j = 0; j < clients.size(); ++j)
      if (j != i) total += clients[j].out.size();
    bounds.repliesOfOthers = total;
  };
  // Closed connections whose objects still let go of what they keep for them, a slice at a time between the
  // requests of the others (a registry of a million entries does not hold the server).
  std::vector<std::unique_ptr<ServerConnection>> leaving;
  constexpr size_t kLetGoSlice = 4096;
  auto closeClient = [&](size_t i, const char* why) {
    if (why) std::fprintf(stderr, "automation server: connection closed: %s\n", why);
    ::close(clients[i].fd);
    leaving.push_back(std::move(clients[i].state));
    clients.erase(clients.begin() + long(i));
  };
  bool served = false;
  for (;;) {
    if (!leaving.empty() && leaving.front()->LetGo(kLetGoSlice)) {
      leaving.front()->ReleaseAll();
      leaving.erase(leaving.begin());
    }
    if (clients.empty() && leaving.empty() && ((quit && quit()) || (endWithLastClient && served))) break;
    std::vector<pollfd> fds;
    fds.push_back(pollfd{gServed.listener, POLLIN, 0});
    // A connection with replies waiting is not read until they are sent.
    for (auto& c : clients) fds.push_back(pollfd{c.fd, short(c.Sending() ? POLLOUT : POLLIN), 0});
    int rc = ::poll(fds.data(), fds.size(), leaving.empty() ? 100 : 0);
    if (rc < 0 && errno != EINTR) break;
    auto now = Clock::now();
    // Connections first (indices stay valid while closing from the back).
    for (size_t i = clients.size(); rc > 0 && i-- > 0;) {
      short ev = fds[i + 1].revents;
      if (!ev) continue;
      Client& c = clients[i];
      others(i);
      if (c.Sending()) {
        if (!Flush(c)) closeClient(i, nullptr);
        continue;
      }
      uint8_t buffer[65536];
      ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) {
        closeClient(i, nullptr);
        continue;
      }
      c.lastRead = c.lastSent = now;
      // The replies to the requests before a malformed one still go out, as far as the peer takes them.
      bool keep = c.state->Feed(buffer, size_t(n), c.out, kReplyBacklog);
      if (!Flush(c) || !keep) closeClient(i, nullptr);
    }
    // Silent inside a message, or taking none of its replies, for too long.
    for (size_t i = clients.size(); i-- > 0;) {
      Client& c = clients[i];
      if (c.Sending() && now - c.lastSent > sendTimeout) closeClient(i, "the peer takes none of its replies");
      else if (!c.Sending() && c.state->Buffered() && now - c.lastRead > idleTimeout)
        closeClient(i, "silent inside a message");
    }
    // The budget of messages not yet whole: the connection holding most gives way.
    for (;;) {
      size_t total = 0, largest = 0;
      for (size_t i = 0; i < clients.size(); ++i) {
        total += clients[i].state->Buffered();
        if (clients[i].state->Buffered() > clients[largest].state->Buffered()) largest = i;
      }
      if (total <= partialBudget || clients.empty()) break;
      closeClient(largest, "the budget of partial messages is spent");
    }
    if (rc > 0 && (fds[0].revents & POLLIN)) {
      for (;;) {
        int fd = ::accept4(gServed.listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        if (!PeerIsThisUser(fd)) {
          ::close(fd);
          continue;
        }
        // At the limit a connection that has completed no call gives way (the one idle longest); an established
        // client (one call answered) is never cut off for a newcomer: with every connection established, the
        // newcomer is refused.
        if (clients.size() >= connectionLimit) {
          size_t idlest = clients.size();
          for (size_t i = 0; i < clients.size(); ++i)
            if (!clients[i].state->Established() &&
                (idlest == clients.size() || clients[i].LastActive() < clients[idlest].LastActive()))
              idlest = i;
          if (idlest == clients.size()) {
            std::fprintf(stderr, "automation server: connection refused: the connection limit is reached\n");
            ::close(fd);
            continue;
          }
          closeClient(idlest, "the connection limit is reached (a connection that completed no call gives way)");
        }
        clients.push_back(
          Client{fd, std::make_unique<ServerConnection>(gServed.object, &bounds), std::string(), 0, now, now});
        served = true;
      }
    }
  }
  ::unlink(gServed.path.c_str());
  ::close(gServed.listener);
  gServed.object->Release();
  ::close(gServed.lock);
  gServed = Served();
  return 0;
}
