#pragma once
// Helpers of the thread-kit tests: deadlines, raw loop-back sockets, the main loop reached by name,
// queues that record what they handle, and a child process with its own environment.
#include "ThreadKit/QorThrMessageQueue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Polls cond until it holds or ms passed.
bool WaitFor(const std::function<bool()>& cond, int ms = 3000);

// Raw TCP on 127.0.0.1.
int RawConnect(unsigned short port);
int RawListen(unsigned short* port);
int RawAccept(int listener, int ms = 3000);
bool RawSend(int fd, const void* data, size_t size);
bool RawSend(int fd, const std::string& bytes);
// Reads exactly size bytes (false when the time ran out or the peer closed first).
bool RawRecv(int fd, void* data, size_t size, int ms = 3000);
// True when the peer closed the connection within ms.
bool RawSeesClose(int fd, int ms = 3000);
unsigned short UnusedPort();

// A message of the test library, created through the class registry (which loads the library).
QorThrMessage* NewTestMessage(const std::string& bytes);

// One message on the wire.
std::string WireMessage(const std::string& className, const std::string& loadName, const std::string& data);

// The main loop of libQorSysMainThreadMQ.so, loaded by name.
struct MainLoop {
  static int RunFor(int ms);
  static int Pending();
  static int Post(int kind, void* payload, intptr_t param);
  static int SetHandler(int kind, void (*handler)(int, void*, intptr_t));
};
// Runs the loop until cond holds or ms passed.
bool RunLoopUntil(const std::function<bool()>& cond, int ms = 3000);

// What a recording queue handled.
struct Handled {
  std::string className;
  std::string data;
  unsigned long threadId;
  QorThrMessageQueue* closedQueue; // for connection-closed messages
};

class RecordingQueue : public QorThrMessageQueue {
public:
  ~RecordingQueue() override { CloseExternConnections(); }
  QorMsgQLoopControl MessageHandler(QorThrMessage_var message) override;
  QorMsgQLoopControl MultipleMessagesHandler(QorThrMessage** messages) override;
  std::vector<Handled> Take();
  size_t Count();
  // Runs rounds until n messages were handled in all or ms passed.
  bool ReceiveAtLeast(size_t n, int ms = 3000);
  std::vector<std::vector<std::string>> batches; // class names per MultipleMessagesHandler call
  int stopAfter = -1;                             // MessageHandler asks to stop on the n-th message
  int emptyRounds = 0;

private:
  void Record(QorThrMessage* m);
  std::mutex _mutex;
  std::vector<Handled> _handled;
};

struct ProbeResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs the trace probe with its arguments, the environment given (on top of the test's, with the
// kit's own variables cleared first).
ProbeResult RunProbe(const std::vector<std::string>& args, const std::map<std::string, std::string>& env);
