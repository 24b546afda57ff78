// Small-message throughput and round-trip latency of thread-kit queues, between two threads and
// between two processes over loop-back TCP, with ZeroMQ measured in the same run as the reference.
// Every thread-kit message is a full message object: created, queued (or streamed, sent, rebuilt by
// its class on the receiving side and queued), handled and released.
//
// Both libraries run with the same bounds: between threads neither bounds its queue (a thread-kit
// put never waits; ZeroMQ's high-water marks are lifted); over TCP the receiver holds at most the
// thread kit's queue limit of messages (ZeroMQ's receive mark) and the sender at most the kit's
// megabyte of unsent bytes (ZeroMQ's send mark, in messages of that size). Both receive one
// message per call ("one message per round"); the rows "all messages per round" show the thread
// kit's batch hand-over against the same ZeroMQ figure.
//
//   threadkit_bench [--messages N] [--rounds R] [--size BYTES] [--runs N] [--only MEASURE]
#include "ThreadKit/QorThrMessageQueue.h"
#include "ThreadKit/QorThreads.h"

#include <zmq.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int gSize = 64;

// ZeroMQ's high-water marks (0: none).
void Bound(void* socket, int send, int receive)
{
  zmq_setsockopt(socket, ZMQ_SNDHWM, &send, sizeof send);
  zmq_setsockopt(socket, ZMQ_RCVHWM, &receive, sizeof receive);
}

// The thread kit's bounds over TCP, in messages of the benchmark's size.
int TcpReceiveBound() { return (int)QorThrMessageQueue::GetDefaultLimits().queuedMessages; }
int TcpSendBound()
{
  int wire = 16 + 14 + 14 + gSize; // header, class and load names, data
  return (1 << 20) / wire;
}

long long Now()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A message with a payload of gSize bytes, held in the message up to 64 bytes.
class QorThrBenchMsg : public QorThrMessage {
public:
  ~QorThrBenchMsg() override
  {
    if (_payload != _inline) free(_payload);
  }
  const char* IsA() override { return "QorThrBenchMsg"; }
  const char* GetLoadName() override { return "ThreadKitBench"; }
  long StreamData(void** data, long* size) override
  {
    *data = malloc((size_t)_size);
    memcpy(*data, _payload, (size_t)_size);
    *size = _size;
    return 0;
  }
  long UnstreamData(const void* data, long size) override
  {
    Resize((int)size);
    if (data) memcpy(_payload, data, (size_t)_size);
    return 0;
  }
  void Resize(int size)
  {
    if (size > (int)sizeof _inline && _payload == _inline) _payload = static_cast<char*>(calloc(1, (size_t)size));
    _size = size;
  }
  int _size = 0;
  char* _payload = _inline;
  char _inline[64] = {};
};

} // namespace

QOR_THR_MESSAGE_CLASS(QorThrBenchMsg, "ThreadKitBench")

namespace {

QorThrMessage* NewMessage(long sequence)
{
  auto* m = new QorThrBenchMsg;
  m->Resize(gSize);
  if (gSize >= (int)sizeof sequence) memcpy(m->_payload, &sequence, sizeof sequence);
  return m;
}

// A connected queue refuses a put while a megabyte is unsent: the sender waits for room and puts it
// again, as a ZeroMQ sender waits at its send mark.
void Put(QorThrMessageQueue& q, long sequence)
{
  QorThrMessage* m = NewMessage(sequence);
  while (q.PutMsg(m) == QorMsgQSendQueueFull) q.WaitForRoom(-1);
  m->Release();
}

// Counts messages; stops the owner's Wait after `target` of them.
class CountingQueue : public QorThrMessageQueue {
public:
  ~CountingQueue() override { CloseExternConnections(); }
  QorMsgQLoopControl MessageHandler(QorThrMessage_var message) override
  {
    if (!message) return QorMsgQContinue;
    return Count(1);
  }
  QorMsgQLoopControl MultipleMessagesHandler(QorThrMessage** messages) override
  {
    if (!messages) return QorMsgQContinue;
    long n = 0;
    for (QorThrMessage** m = messages; *m; ++m, ++n) (*m)->Release();
    free(messages);
    return Count(n);
  }
  QorMsgQLoopControl Count(long n)
  {
    received += n;
    if (received >= target) {
      last = Now();
      return QorMsgQStop;
    }
    return QorMsgQContinue;
  }
  long target = 0;
  long received = 0;
  long long last = 0;
};

// Answers each message by putting one into `reply` (a ping-pong partner).
class EchoQueue : public QorThrMessageQueue {
public:
  ~EchoQueue() override { CloseExternConnections(); }
  QorMsgQLoopControl MessageHandler(QorThrMessage_var message) override
  {
    if (!message) return QorMsgQContinue;
    if (message->IsAKindOf("QorThrConnexionCloseMsg")) return QorMsgQStop;
    reply->PutMsg(message); // the same message travels back
    return ++answered >= rounds ? QorMsgQStop : QorMsgQContinue;
  }
  QorThrMessageQueue* reply = nullptr;
  long rounds = 0;
  long answered = 0;
};

struct Result {
  double rate = 0;     // messages per second
  double latency = 0;  // microseconds per round trip
};

// ---------------------------------------------------------------------------------------------
// Between two threads.

Result ThreadKitInProcess(long n, QorMsgQSchedulePolicy policy)
{
  CountingQueue q;
  q.SetPolicy(policy);
  q.target = n;
  long long start = Now();
  std::thread producer([&] {
    for (long i = 0; i < n; ++i) Put(q, i);
  });
  q.Wait(-1, -1, QorMsgQStopOnRequest);
  producer.join();
  return Result{n / ((q.last - start) / 1e9), 0};
}

Result ThreadKitInProcessLatency(long rounds)
{
  CountingQueue back;
  EchoQueue echo;
  echo.reply = &back;
  echo.rounds = rounds;
  std::thread partner([&] { echo.Wait(-1, -1, QorMsgQStopOnRequest); });
  long long start = Now();
  for (long i = 0; i < rounds; ++i) {
    back.target = i + 1;
    Put(echo, i);
    back.Wait(-1, -1, QorMsgQStopOnRequest);
  }
  long long end = Now();
  partner.join();
  return Result{0, (end - start) / 1e3 / rounds};
}

Result ZmqInProcess(long n)
{
  void* ctx = zmq_ctx_new();
  void* pull = zmq_socket(ctx, ZMQ_PAIR);
  Bound(pull, 0, 0);
  zmq_bind(pull, "inproc://bench");
  void* push = zmq_socket(ctx, ZMQ_PAIR);
  Bound(push, 0, 0);
  zmq_connect(push, "inproc://bench");
  std::vector<char> payload((size_t)gSize, 'x');
  long long start = Now();
  std::thread producer([&] {
    for (long i = 0; i < n; ++i) zmq_send(push, payload.data(), payload.size(), 0);
  });
  std::vector<char> in((size_t)gSize + 16);
  for (long i = 0; i < n; ++i) zmq_recv(pull, in.data(), in.size(), 0);
  long long end = Now();
  producer.join();
  zmq_close(push);
  zmq_close(pull);
  zmq_ctx_term(ctx);
  return Result{n / ((end - start) / 1e9), 0};
}

Result ZmqInProcessLatency(long rounds)
{
  void* ctx = zmq_ctx_new();
  void* a = zmq_socket(ctx, ZMQ_PAIR);
  zmq_bind(a, "inproc://ping");
  void* b = zmq_socket(ctx, ZMQ_PAIR);
  zmq_connect(b, "inproc://ping");
  std::vector<char> buffer((size_t)gSize + 16, 'x');
  std::thread partner([&] {
    std::vector<char> in((size_t)gSize + 16);
    for (long i = 0; i < rounds; ++i) {
      int got = zmq_recv(b, in.data(), in.size(), 0);
      zmq_send(b, in.data(), (size_t)got, 0);
    }
  });
  long long start = Now();
  for (long i = 0; i < rounds; ++i) {
    zmq_send(a, buffer.data(), (size_t)gSize, 0);
    zmq_recv(a, buffer.data(), buffer.size(), 0);
  }
  long long end = Now();
  partner.join();
  zmq_close(a);
  zmq_close(b);
  zmq_ctx_term(ctx);
  return Result{0, (end - start) / 1e3 / rounds};
}

// ---------------------------------------------------------------------------------------------
// Between two processes: the child is this program started again with "--child ...". It writes its
// port (or result) as one line on the pipe it is given as standard output.

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Spawn(const std::vector<std::string>& args)
{
  int p[2];
  if (pipe(p) != 0) exit(1);
  std::vector<std::string> all = {"/proc/self/exe", "--size", std::to_string(gSize)};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(p[1], 1);
    close(p[0]);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(p[1]);
  c.out = fdopen(p[0], "r");
  return c;
}

long long ReadLine(Child& c)
{
  char line[128] = {};
  if (!fgets(line, sizeof line, c.out)) return -1;
  return atoll(line);
}

void Reap(Child& c)
{
  fclose(c.out);
  waitpid(c.pid, nullptr, 0);
}

void Say(long long v)
{
  printf("%lld\n", v);
  fflush(stdout);
}

// Child: receives n thread-kit messages, answers the time the last one was handled.
int ChildThreadKitReceive(long n, QorMsgQSchedulePolicy policy)
{
  CountingQueue q;
  q.SetPolicy(policy);
  q.target = n;
  q.AcceptExternConnections(0);
  Say(q.GetPort());
  q.Wait(-1, -1, QorMsgQStopOnRequest);
  Say(q.last);
  return 0;
}

int ChildThreadKitEcho(long rounds, unsigned short parentPort)
{
  EchoQueue echo;
  echo.rounds = rounds;
  echo.AcceptExternConnections(0);
  QorThrMessageQueue back;
  back.Connect("127.0.0.1", parentPort);
  echo.reply = &back;
  Say(echo.GetPort());
  echo.Wait(-1, -1, QorMsgQStopOnRequest);
  return 0;
}

int ChildZmqReceive(long n)
{
  void* ctx = zmq_ctx_new();
  void* pull = zmq_socket(ctx, ZMQ_PULL);
  Bound(pull, 0, TcpReceiveBound());
  zmq_bind(pull, "tcp://127.0.0.1:*");
  char endpoint[128];
  size_t len = sizeof endpoint;
  zmq_getsockopt(pull, ZMQ_LAST_ENDPOINT, endpoint, &len);
  Say(atoll(strrchr(endpoint, ':') + 1));
  std::vector<char> in((size_t)gSize + 16);
  for (long i = 0; i < n; ++i) zmq_recv(pull, in.data(), in.size(), 0);
  Say(Now());
  zmq_close(pull);
  zmq_ctx_term(ctx);
  return 0;
}

int ChildZmqEcho(long rounds)
{
  void* ctx = zmq_ctx_new();
  void* s = zmq_socket(ctx, ZMQ_PAIR);
  zmq_bind(s, "tcp://127.0.0.1:*");
  char endpoint[128];
  size_t len = sizeof endpoint;
  zmq_getsockopt(s, ZMQ_LAST_ENDPOINT, endpoint, &len);
  Say(atoll(strrchr(endpoint, ':') + 1));
  std::vector<char> in((size_t)gSize + 16);
  for (long i = 0; i < rounds; ++i) {
    int got = zmq_recv(s, in.data(), in.size(), 0);
    zmq_send(s, in.data(), (size_t)got, 0);
  }
  zmq_close(s);
  zmq_ctx_term(ctx);
  return 0;
}

Result ThreadKitOverTcp(long n, QorMsgQSchedulePolicy policy)
{
  Child c = Spawn({"--child", policy == QorMsgQAllAtOnce ? "tk-receive-all" : "tk-receive", std::to_string(n)});
  long long port = ReadLine(c);
  QorThrMessageQueue sender;
  if (sender.Connect("127.0.0.1", (unsigned short)port) != 0) exit(2);
  long long start = Now();
  for (long i = 0; i < n; ++i) Put(sender, i);
  long long last = ReadLine(c);
  Reap(c);
  return Result{n / ((last - start) / 1e9), 0};
}

Result ThreadKitOverTcpLatency(long rounds)
{
  CountingQueue back;
  back.AcceptExternConnections(0);
  Child c = Spawn({"--child", "tk-echo", std::to_string(rounds), std::to_string(back.GetPort())});
  long long port = ReadLine(c);
  QorThrMessageQueue to;
  if (to.Connect("127.0.0.1", (unsigned short)port) != 0) exit(2);
  // One round first: both connections are then open.
  back.target = 1;
  Put(to, 0);
  back.Wait(-1, -1, QorMsgQStopOnRequest);
  long long start = Now();
  for (long i = 1; i < rounds; ++i) {
    back.target = i + 1;
    Put(to, i);
    back.Wait(-1, -1, QorMsgQStopOnRequest);
  }
  long long end = Now();
  Reap(c);
  return Result{0, (end - start) / 1e3 / (rounds - 1)};
}

Result ZmqOverTcp(long n)
{
  Child c = Spawn({"--child", "zmq-receive", std::to_string(n)});
  long long port = ReadLine(c);
  void* ctx = zmq_ctx_new();
  void* push = zmq_socket(ctx, ZMQ_PUSH);
  Bound(push, TcpSendBound(), 0);
  std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
  zmq_connect(push, endpoint.c_str());
  std::vector<char> payload((size_t)gSize, 'x');
  long long start = Now();
  for (long i = 0; i < n; ++i) zmq_send(push, payload.data(), payload.size(), 0);
  long long last = ReadLine(c);
  Reap(c);
  zmq_close(push);
  zmq_ctx_term(ctx);
  return Result{n / ((last - start) / 1e9), 0};
}

Result ZmqOverTcpLatency(long rounds)
{
  Child c = Spawn({"--child", "zmq-echo", std::to_string(rounds)});
  long long port = ReadLine(c);
  void* ctx = zmq_ctx_new();
  void* s = zmq_socket(ctx, ZMQ_PAIR);
  std::string endpoint = "tcp://127.0.0.1:" + std::to_string(port);
  zmq_connect(s, endpoint.c_str());
  std::vector<char> buffer((size_t)gSize + 16, 'x');
  zmq_send(s, buffer.data(), (size_t)gSize, 0);
  zmq_recv(s, buffer.data(), buffer.size(), 0);
  long long start = Now();
  for (long i = 1; i < rounds; ++i) {
    zmq_send(s, buffer.data(), (size_t)gSize, 0);
    zmq_recv(s, buffer.data(), buffer.size(), 0);
  }
  long long end = Now();
  Reap(c);
  zmq_close(s);
  zmq_ctx_term(ctx);
  return Result{0, (end - start) / 1e3 / (rounds - 1)};
}

// Runs each pair of measures alternately, `runs` times, keeping each side's best: both libraries
// meet the same moments of the machine (other processes, where the threads land).
template <class A, class B>
std::pair<Result, Result> BestOf(int runs, A a, B b, bool rate)
{
  Result ra, rb;
  for (int i = 0; i < runs; ++i) {
    Result x = a(), y = b();
    if (i == 0 || (rate ? x.rate > ra.rate : x.latency < ra.latency)) ra = x;
    if (i == 0 || (rate ? y.rate > rb.rate : y.latency < rb.latency)) rb = y;
  }
  return {ra, rb};
}

} // namespace

int main(int argc, char** argv)
{
  long messages = 2000000, rounds = 20000;
  int runs = 5;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--messages" && i + 1 < argc) messages = atol(argv[++i]);
    else if (a == "--rounds" && i + 1 < argc) rounds = atol(argv[++i]);
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, atoi(argv[++i]));
    else if (a == "--size" && i + 1 < argc) gSize = std::clamp(atoi(argv[++i]), 0, 1024);
    else if (a == "--child" && i + 2 < argc) {
      std::string mode = argv[i + 1];
      long n = atol(argv[i + 2]);
      if (mode == "tk-receive") return ChildThreadKitReceive(n, QorMsgQOneByOne);
      if (mode == "tk-receive-all") return ChildThreadKitReceive(n, QorMsgQAllAtOnce);
      if (mode == "tk-echo" && i + 3 < argc) return ChildThreadKitEcho(n, (unsigned short)atoi(argv[i + 3]));
      if (mode == "zmq-receive") return ChildZmqReceive(n);
      if (mode == "zmq-echo") return ChildZmqEcho(n);
      return 2;
    }
  }
  if (!only.empty()) { // one measure, for profiling: every run's figure
    for (int run = 0; run < 3; ++run) {
      Result r;
      if (only == "tk-threads") r = ThreadKitInProcess(messages, QorMsgQOneByOne);
      else if (only == "tk-threads-all") r = ThreadKitInProcess(messages, QorMsgQAllAtOnce);
      else if (only == "tk-tcp") r = ThreadKitOverTcp(messages, QorMsgQOneByOne);
      else if (only == "tk-tcp-all") r = ThreadKitOverTcp(messages, QorMsgQAllAtOnce);
      else if (only == "tk-threads-rtt") r = ThreadKitInProcessLatency(rounds);
      else if (only == "tk-tcp-rtt") r = ThreadKitOverTcpLatency(rounds);
      else if (only == "zmq-threads") r = ZmqInProcess(messages);
      else if (only == "zmq-tcp") r = ZmqOverTcp(messages);
      else if (only == "zmq-threads-rtt") r = ZmqInProcessLatency(rounds);
      else if (only == "zmq-tcp-rtt") r = ZmqOverTcpLatency(rounds);
      else return 2;
      printf("%s: %.0f messages/s, %.2f us round trip\n", only.c_str(), r.rate, r.latency);
    }
    return 0;
  }
  int major, minor, patch;
  zmq_version(&major, &minor, &patch);
  printf("thread-kit messages of %d data bytes against ZeroMQ %d.%d.%d, %d processors; %ld messages, %ld round "
         "trips, best of %d alternate runs\n",
         gSize, major, minor, patch, QorThreads::GetProcessorsNumber(), messages, rounds, runs);

  auto [tk0, zin] = BestOf(runs, [&] { return ThreadKitInProcess(messages, QorMsgQOneByOne); },
                           [&] { return ZmqInProcess(messages); }, true);
  auto [tk2, zin2] = BestOf(runs, [&] { return ThreadKitInProcess(messages, QorMsgQAllAtOnce); },
                            [&] { return ZmqInProcess(messages); }, true);
  auto [tkt, zt] = BestOf(runs, [&] { return ThreadKitOverTcp(messages, QorMsgQOneByOne); },
                          [&] { return ZmqOverTcp(messages); }, true);
  auto [tkt2, zt2] = BestOf(runs, [&] { return ThreadKitOverTcp(messages, QorMsgQAllAtOnce); },
                            [&] { return ZmqOverTcp(messages); }, true);
  auto [tkl, zl] = BestOf(runs, [&] { return ThreadKitInProcessLatency(rounds); },
                          [&] { return ZmqInProcessLatency(rounds); }, false);
  auto [tktl, ztl] = BestOf(runs, [&] { return ThreadKitOverTcpLatency(rounds); },
                            [&] { return ZmqOverTcpLatency(rounds); }, false);

  printf("\nthroughput (messages/s)                 thread kit       ZeroMQ    ratio\n");
  printf("  two threads, one message per round   %12.0f %12.0f   %5.2f\n", tk0.rate, zin.rate, tk0.rate / zin.rate);
  printf("  two threads, all messages per round  %12.0f %12.0f   %5.2f\n", tk2.rate, zin2.rate, tk2.rate / zin2.rate);
  printf("  two processes, one message per round %12.0f %12.0f   %5.2f\n", tkt.rate, zt.rate, tkt.rate / zt.rate);
  printf("  two processes, all messages per round%12.0f %12.0f   %5.2f\n", tkt2.rate, zt2.rate, tkt2.rate / zt2.rate);
  printf("  (TCP bounds: %d messages received, %d sent, for both)\n", TcpReceiveBound(), TcpSendBound());
  printf("\nround trip (microseconds)               thread kit       ZeroMQ    ratio\n");
  printf("  two threads                          %12.2f %12.2f   %5.2f\n", tkl.latency, zl.latency,
         tkl.latency / zl.latency);
  printf("  two processes, loop-back TCP         %12.2f %12.2f   %5.2f\n", tktl.latency, ztl.latency,
         tktl.latency / ztl.latency);
  return 0;
}
