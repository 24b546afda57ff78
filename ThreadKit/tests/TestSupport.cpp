/*
 * Supports the tests with bounded waiting, loop-back TCP peers, hand-built messages, recorded
 * queue traffic and a child process whose output is captured. Waits take a deadline from the
 * steady clock once and measure against it on each pass, so changes to the wall clock do not
 * matter. Socket helpers return plain descriptors that the caller must close, with -1 for failure.
 * Main-loop calls go through symbols looked up at run time, so a missing library shows up as -1
 * rather than as a link error. A recording queue copies each message it handles into a list
 * guarded by a mutex, which a test reads or empties.
 */
#include "TestSupport.h"
#include "ThreadKit/QorThreads.h"
#include "Kernbase/QorDictionary.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// The condition is tested before the clock, so it runs at least once even with ms = 0, and once
// more after the last sleep before the wait gives up.
bool WaitFor(const std::function<bool()>& cond, int ms)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int RawConnect(unsigned short port)
{
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(s);
    return -1;
  }
  return s;
}

// The port field stays zero, so the kernel picks a free port, and getsockname reads it back. *port
// is written only on success.
int RawListen(unsigned short* port)
{
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(s);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return s;
}

int RawAccept(int listener, int ms)
{
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, ms) != 1) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool RawSend(int fd, const void* data, size_t size)
{
  const char* p = static_cast<const char*>(data);
  while (size) {
    // A peer that has closed must give an error here; without MSG_NOSIGNAL, SIGPIPE would end the
    // test process.
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

bool RawSend(int fd, const std::string& bytes) { return RawSend(fd, bytes.data(), bytes.size()); }

bool RawRecv(int fd, void* data, size_t size, int ms)
{
  char* p = static_cast<char*>(data);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (size) {
    // Recomputed for each piece, so ms bounds the whole read: after 200 ms of a 3000 ms limit, the
    // next poll gets at most 2800.
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    pollfd q{fd, POLLIN, 0};
    if (left <= 0 || poll(&q, 1, left) != 1) return false;
    ssize_t n = recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

// Data still arriving before the close is read and dropped, since the end of the stream shows only
// once the pending bytes are consumed.
bool RawSeesClose(int fd, int ms)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buffer[4096];
  for (;;) {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    pollfd q{fd, POLLIN, 0};
    if (left <= 0 || poll(&q, 1, left) != 1) return false;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return true; // end of stream or reset
  }
}

unsigned short UnusedPort()
{
  unsigned short port = 0;
  int s = RawListen(&port);
  // Closed before returning, so that a connect to this port finds no listener as long as nobody
  // else binds it.
  close(s);
  return port;
}

QorThrMessage* NewTestMessage(const std::string& bytes)
{
  QorThrMsgCreateFunction create = QorThrFindMessageClass("QorThrTestMsg", "ThrTestMessages");
  if (!create) return nullptr;
  QorThrMessage* m = create();
  m->Unstream(bytes.data(), (long)bytes.size());
  return m;
}

// The 16-byte header holds the load name's length at bytes 4-5 and the class name's at 6-7, high
// byte first, then the data size at 8-11, low byte first. 300 bytes of data give 2C 01 00 00. The
// names follow in the opposite order to their lengths, class name first. Each name must fit in 16
// bits.
std::string WireMessage(const std::string& className, const std::string& loadName, const std::string& data)
{
  std::string w(16, '\0');
  w[4] = (char)(loadName.size() >> 8);
  w[5] = (char)(loadName.size() & 0xFF);
  w[6] = (char)(className.size() >> 8);
  w[7] = (char)(className.size() & 0xFF);
  uint32_t n = (uint32_t)data.size();
  for (int i = 0; i < 4; ++i) w[8 + i] = (char)((n >> (8 * i)) & 0xFF);
  return w + className + loadName + data;
}

// ---------------------------------------------------------------------------------------------

namespace {
void* LoopSymbol(const char* name)
{
  // Initialised once per process, so a failed load is remembered too. RTLD_NOLOAD gives a handle
  // only to a library already in the process, which is why QorLoadLibrary must come first.
  static void* library = [] {
    QorLoadLibrary("QorSysMainThreadMQ");
    return dlopen("libQorSysMainThreadMQ.so", RTLD_NOW | RTLD_NOLOAD);
  }();
  return library ? dlsym(library, name) : nullptr;
}
} // namespace

int MainLoop::RunFor(int ms)
{
  auto f = reinterpret_cast<int (*)(int)>(LoopSymbol("QorMainLoopRunFor"));
  return f ? f(ms) : -1;
}

int MainLoop::Pending()
{
  auto f = reinterpret_cast<int (*)()>(LoopSymbol("QorMainLoopPending"));
  return f ? f() : -1;
}

int MainLoop::Post(int kind, void* payload, intptr_t param)
{
  auto f = reinterpret_cast<int (*)(int, void*, intptr_t)>(LoopSymbol("QorMainLoopPost"));
  return f ? f(kind, payload, param) : -1;
}

int MainLoop::SetHandler(int kind, void (*handler)(int, void*, intptr_t))
{
  auto f = reinterpret_cast<int (*)(int, void (*)(int, void*, intptr_t))>(LoopSymbol("QorMainLoopSetHandler"));
  return f ? f(kind, handler) : -1;
}

bool RunLoopUntil(const std::function<bool()>& cond, int ms)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MainLoop::RunFor(5);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

void RecordingQueue::Record(QorThrMessage* m)
{
  // The message is only read here; releasing it stays with the caller. The streamed buffer is this
  // function's to free, after its bytes are copied. The mutex is taken just for the append, so no
  // message method runs under it.
  Handled h;
  h.className = m->IsA();
  void* data = nullptr;
  long size = 0;
  m->Stream(&data, &size);
  if (data) h.data.assign(static_cast<char*>(data), (size_t)size);
  free(data);
  h.threadId = QorThreads::GetCurrentThreadId();
  h.closedQueue = nullptr;
  if (m->IsAKindOf("QorThrConnexionCloseMsg")) h.closedQueue = static_cast<QorThrConnexionCloseMsg*>(m)->GetQueue();
  std::lock_guard<std::mutex> guard(_mutex);
  _handled.push_back(h);
}

QorMsgQLoopControl RecordingQueue::MessageHandler(QorThrMessage_var message)
{
  if (!message) {
    ++emptyRounds;
    return QorMsgQContinue;
  }
  Record(message);
  // Count covers what was recorded since the last Take, so emptying the list also restarts the
  // count towards stopAfter.
  if (stopAfter > 0 && (int)Count() >= stopAfter) return QorMsgQStop;
  return QorMsgQContinue;
}

QorMsgQLoopControl RecordingQueue::MultipleMessagesHandler(QorThrMessage** messages)
{
  std::vector<std::string> names;
  if (messages) {
    // The array ends with a null pointer. Each message is released once its name has been copied,
    // and the array itself is freed afterwards. A null array still adds an empty batch, so batches
    // counts calls.
    for (QorThrMessage** m = messages; *m; ++m) {
      Record(*m);
      names.push_back((*m)->IsA());
      (*m)->Release();
    }
    free(messages);
  }
  batches.push_back(names);
  return QorMsgQContinue;
}

std::vector<Handled> RecordingQueue::Take()
{
  std::lock_guard<std::mutex> guard(_mutex);
  std::vector<Handled> out;
  out.swap(_handled);
  return out;
}

size_t RecordingQueue::Count()
{
  std::lock_guard<std::mutex> guard(_mutex);
  return _handled.size();
}

// Messages already recorded and not yet taken count towards n, so nothing is waited for if enough
// are there. The deadline is checked between rounds.
bool RecordingQueue::ReceiveAtLeast(size_t n, int ms)
{
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (Count() < n) {
    if (std::chrono::steady_clock::now() > end) return false;
    Wait(-1, 20, QorMsgQStopAfterRound);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
std::string Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
} // namespace

ProbeResult RunProbe(const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
  // Files rather than pipes take the output: a child writing a lot cannot block on a full pipe
  // while the parent only waits for it to end.
  char outPath[] = "/tmp/thrprobe-out-XXXXXX";
  char errPath[] = "/tmp/thrprobe-err-XXXXXX";
  int out = mkstemp(outPath);
  int err = mkstemp(errPath);
  ProbeResult r;
  // Everything the child needs is made before fork: only async-signal-safe calls follow it.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string item = *e;
    std::string key = item.substr(0, item.find('='));
    // Keys given in env are dropped from the inherited list, so the child does not see two entries
    // for one name.
    if (key == "QorThrDebug" || key == "QorSocketDebug" || key == "QorThrDebug_Host" || env.count(key)) continue;
    envText.push_back(item);
  }
  for (auto& [k, v] : env) envText.push_back(k + "=" + v);
  std::vector<char*> envp;
  // Pointers are taken only once envText is complete, because a later push_back could move the
  // strings and leave them dangling.
  for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(THR_PROBE));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(err, 2);
    execve(THR_PROBE, argv.data(), envp.data());
    // Reached only if execve fails. _exit skips the exit handlers and stream buffers copied from
    // the parent, and 127 reaches the test as the status.
    _exit(127);
  }
  // Bounded: the probe ends by itself; kill it after 10 s.
  int status = 0;
  // 1000 passes of 10 ms make the limit. The last pass kills the child and then waits without
  // WNOHANG, so it is reaped before its output is read.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (i == 999) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    usleep(10000);
  }
  // A child ended by a signal, the kill above included, gives -1, which no normal exit code can
  // equal.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(out);
  close(err);
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  unlink(outPath);
  unlink(errPath);
  return r;
}
