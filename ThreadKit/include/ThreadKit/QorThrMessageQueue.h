#pragma once
// QorThrMessageQueue: messages put from any thread, handled by the queue's owner in Wait; a queue can
// send its messages to a remote queue over TCP, accept connections from remote queues, and be served
// from the main thread's loop.
#pragma GCC visibility push(default)
#include "ThreadKit/QorThrMessage.h"

// Messages handled per round.
enum QorMsgQSchedulePolicy {
  QorMsgQOneByOne = 0,   // one message, oldest first
  QorMsgQNewestOnly = 1, // only the newest; older ones are dropped
  QorMsgQAllAtOnce = 2   // all of them, through MultipleMessagesHandler
};

// When Wait returns.
enum QorMsgQStopPolicy {
  QorMsgQNeverStop = 0,
  QorMsgQStopAfterRound = 1,
  QorMsgQStopOnRequest = 2 // after a round whose handler returned QorMsgQStop
};

enum QorMsgQLoopControl { QorMsgQContinue = 0, QorMsgQStop = 1 };

// Result codes.
enum {
  QorMsgQConnectFailed = -1,
  QorMsgQAlreadyAccepting = 30721, // 0x7801
  QorMsgQConnectorFailed = 30722,  // 0x7802
  QorMsgQSendQueueFull = 30723     // 0x7803: a connected queue's outgoing bytes are at their bound
};

// Longest names and data a connection carries.
enum {
  QorThrMaxClassName = 1023,
  QorThrMaxLoadName = 255,
  QorThrMaxMessageData = 64 * 1024 * 1024
};

// What a queue lets its peers hold. Every queue starts with the process's defaults, which come from
// the environment variable of each field when it holds a positive number, else the value shown.
struct QorThrQueueLimits {
  // QorThrQueueLimit (10000): messages read from connections and not yet taken. At the limit the
  // queue stops reading its connections until the owner has taken half of them; nothing is dropped.
  long queuedMessages;
  // QorThrConnectionLimit (256): connections an accepting queue serves at once. One more closes the
  // connection idle longest (one not inside a message), or is refused when none is idle.
  int connections;
  // QorThrIdleTimeout (30000 ms): an accepted connection silent this long inside a message is closed.
  int idleMilliseconds;
  // QorThrSendTimeout (10000 ms): a connected queue whose peer takes no byte this long while
  // messages wait (its puts being refused once a megabyte waits) has its connection reset (what
  // was not sent is dropped); its puts fail from then on. A queue being destroyed waits at most
  // 500 ms of that for its last messages.
  int sendMilliseconds;
};

class QorSockets;
class QorSocketConnector;
struct QorThrQueuePrivate;

class QorThrMessageQueue {
public:
  QorThrMessageQueue();
  // Copies share the queue.
  QorThrMessageQueue(const QorThrMessageQueue& other);
  QorThrMessageQueue& operator=(const QorThrMessageQueue& other);
  // Releases the listed messages; a connected queue first sends what it was given, then closes its
  // connection; an accepting queue stops accepting and closes the connections it accepted.
  virtual ~QorThrMessageQueue();

  // Queues the message (or sends it on the connection of a connected queue); never waits. 0; -1
  // when a connected queue cannot send it (connection broken, names or data too long);
  // QorMsgQSendQueueFull when a connected queue holds a megabyte its peer has not taken yet (the
  // message is not sent: a sender that must not lose it calls WaitForRoom and puts it again).
  virtual int PutMsg(QorThrMessage_var message);
  virtual QorThrMessage_var GetFirstMessage();
  // The newest message; the others are released.
  virtual QorThrMessage_var GetLastMessage();
  // Null-terminated array (C allocator) of every queued message, each with its reference; or null.
  virtual QorThrMessage** GetMessages();
  // Sends every later message to the queue accepting connections on host:port (the loop-back address
  // when host is null). 0, -1 (failed), 30721 (this queue accepts connections), 16392 (connected
  // already).
  virtual long Connect(const char* host, unsigned short port);
  // Accepts connections from remote queues on the loop-back address (port 0: system-chosen) and
  // queues the messages read from them. 0, 30721 (already accepting), 30722 (no connector).
  virtual long AcceptExternConnections(unsigned short port);
  virtual void SetPolicy(QorMsgQSchedulePolicy policy);
  // process 0: only wait for a message or the timeout (-1 without limit). Otherwise handle rounds
  // under the schedule policy until the stop policy says stop.
  virtual void Wait(int process, int timeout, QorMsgQStopPolicy stop);
  // Puts are then served by rounds in the main thread's loop. -1.
  virtual long ReactFromMainLoop();
  virtual long CeaseReactingFromMainLoop();
  // Default handlers drop their messages and return QorMsgQStop.
  virtual QorMsgQLoopControl MessageHandler(QorThrMessage_var message);
  virtual QorMsgQLoopControl MultipleMessagesHandler(QorThrMessage** messages);
  virtual int GetHandler();
  // The accepting port, 0 when the queue does not accept connections.
  virtual unsigned short GetPort();

  // A connected queue: waits until what it holds unsent was taken by its connection (0), the
  // connection broke (-1), or ms passed (QorMsgQSendQueueFull); -1 waits without limit. Any other
  // queue: 0 at once.
  long WaitForRoom(int milliseconds);

  // AcceptExternConnections on a named local address ("0.0.0.0" for every interface).
  long AcceptExternConnectionsOn(const char* address, unsigned short port);
  // Stops accepting and closes the accepted connections; once it returns the waiter puts no more
  // messages into this queue. A derived queue that accepts connections calls it first in its own
  // destructor, so that no put reaches it while it is being destroyed.
  void CloseExternConnections();

  // The queue's limits; fields that are not positive are left as they are. Limits of a connected
  // queue apply to puts made after the call.
  void SetLimits(const QorThrQueueLimits& limits);
  QorThrQueueLimits GetLimits();
  // Messages listed now.
  long CountMessages();
  // Limits of the queues made later in this process (fields that are not positive are left).
  static void SetDefaultLimits(const QorThrQueueLimits& limits);
  static QorThrQueueLimits GetDefaultLimits();

  // The main thread's queue (from the platform library "QorSysMainThreadMQ"), or null.
  static QorThrMessageQueue* GetMainThreadMessageQueue();

private:
  friend struct QorThrQueuePrivate;
  QorThrQueuePrivate* _private;
};
#pragma GCC visibility pop
