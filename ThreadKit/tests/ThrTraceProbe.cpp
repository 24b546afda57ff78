// Runs thread-kit operations whose trace the tests read. The environment chooses the trace; what the
// test needs to build the expected lines is written on the standard error stream as "expect ..."
// (or on standard output when the trace goes to standard error).
#include "ThreadKit/QorResourceLock.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "ThreadKit/QorThreads.h"
#include "ThreadKit/QorWaitingPoint.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

FILE* gExpect = stderr;

void Expect(const char* key, unsigned long value) { fprintf(gExpect, "expect %s=%lx\n", key, value); }

QorThreads* gRunner = nullptr;

int Pause(void*)
{
  usleep(50000);
  return 0;
}

int EmitFromThread(void*)
{
  Expect("tid", QorThreads::GetCurrentThreadId());
  Expect("emt", (unsigned long)(uintptr_t)QorThreads::GetCurrentThread());
  gRunner->EmitTrace("x");
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  std::string scenario = argc > 1 ? argv[1] : "";
  if (argc > 2 && strcmp(argv[2], "expect-on-stdout") == 0) gExpect = stdout;
  setvbuf(gExpect, nullptr, _IONBF, 0);

  if (scenario == "emit") {
    QorThreads runner("Runner");
    gRunner = &runner;
    runner.SetFunction(&EmitFromThread);
    Expect("thr", (unsigned long)(uintptr_t)&runner);
    runner.Run();
    runner.Join();
    return 0;
  }
  if (scenario == "readlock") {
    QorResourceLock lock;
    Expect("lock", (unsigned long)(uintptr_t)&lock);
    lock.ReadLock();
    lock.ReadUnlock();
    return 0;
  }
  if (scenario == "formats") {
    // Threads and waiting points, a queue put and a main-loop reaction.
    {
      QorThreads named("Worker");
      named.SetFunction(&Pause); // still running when joined
      named.Run();
      named.Join();
      QorThreads anonymous;
      named.EmitTrace("hello");
    }
    {
      QorWaitingPoint point(0, -1);
      point.Broadcast();
    }
    QorResourceLock lock;
    lock.WriteLock();
    lock.WriteUnlock();
    QorThrMessageQueue queue;
    QorThrMessage* m = new QorThrMessage;
    queue.PutMsg(m);
    m->Release();
    queue.ReactFromMainLoop();
    return 0;
  }
  if (scenario == "refused") {
    // A connection refused by its peer, then a peer whose message names no class: both refusals.
    QorSockets refused;
    if (refused.Connect((unsigned short)atoi(argv[2]), "127.0.0.1") != QorSockConnectRefused) return 3;
    QorThrMessageQueue receiver;
    if (receiver.AcceptExternConnections(0) != 0) return 4;
    QorSockets peer;
    if (peer.Connect(receiver.GetPort(), "127.0.0.1") != 0) return 5;
    const char unknown[] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'X', 'Y'};
    if (peer.BasicSend(unknown, sizeof unknown) != 0) return 6;
    char byte;
    if (peer.BasicReceive(&byte, 1, 0) != QorSockReceiveFailed) return 7; // closed by the receiver
    return 0;
  }
  if (scenario == "limit") {
    // A queue serving one connection at a time: a second closes the first, idle.
    QorThrMessageQueue receiver;
    receiver.SetLimits(QorThrQueueLimits{0, 1, 0, 0});
    if (receiver.AcceptExternConnections(0) != 0) return 3;
    Expect("port", receiver.GetPort());
    QorSockets first, second;
    if (first.Connect(receiver.GetPort(), "127.0.0.1") != 0) return 4;
    usleep(50000);
    if (second.Connect(receiver.GetPort(), "127.0.0.1") != 0) return 5;
    char byte;
    if (first.BasicReceive(&byte, 1, 0) != QorSockReceiveFailed) return 6; // closed by the receiver
    return 0;
  }
  if (scenario == "unconditional") {
    // With no main-loop library in the dictionary folders: the loader's lines.
    if (QorThrMessageQueue::GetMainThreadMessageQueue() != nullptr) return 3;
    QorThreads t("Quiet");
    t.Run();
    t.Join();
    return 0;
  }
  return 2;
}
