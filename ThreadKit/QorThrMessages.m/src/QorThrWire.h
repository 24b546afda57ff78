#pragma once
#include "Kernbase/QorDictionary.h"
// Messages on a connection: a 16-byte header (4 reserved bytes; load-name and class-name lengths,
// 16-bit network order; data length, 32-bit little-endian; trailer, 32-bit network order), then the
// class name, the load name and the data.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QorThrMessage;
class QorThrMessageQueue;
class QorSockets;

enum { QorThrWireHeader = 16 };

// Sends a connected queue's messages. Put serialises a message into the outgoing buffer; a sender
// thread writes the buffer in large pieces, so a burst of puts costs few system calls while each
// message stays whole and in order. Put never waits: the buffer is bounded, a put that finds it full
// is refused, and a peer that takes no byte for the send timeout while bytes wait for it has its
// connection reset.
class QorThrConnectionWriter {
public:
  QorThrConnectionWriter(QorSockets* connection, int sendMilliseconds);
  // Sends what is buffered, giving a peer that takes nothing at most 500 ms (or the send timeout
  // when shorter), then stops.
  ~QorThrConnectionWriter();
  // 0; QorMsgQSendQueueFull when the buffer is full (the message is not sent); -1 when the
  // connection broke or the message cannot travel (names or data too long).
  int Put(QorThrMessage* message);
  // Waits until the sender took the buffer's bytes (0), the connection broke (-1) or the time ran
  // out (QorMsgQSendQueueFull); -1 waits without limit.
  int WaitForRoom(int milliseconds);
  void SetSendTimeout(int milliseconds) { _sendMilliseconds.store(milliseconds); }

private:
  void Loop();
  // Writes the bytes while the peer takes them; false when it failed or took nothing in time.
  bool SendOut(const char* data, size_t size);
  // By the socket's holder: -1 when the peer acknowledged all it was sent; 0 when it acknowledged
  // nothing for the send timeout (its connection is then reset); else the milliseconds until the
  // next look.
  int WatchPeer(long long now);
  // Under the mutex: puts bytes a putter could not send ahead of those buffered since.
  bool Prepend(const char* data, size_t size);

  QorSockets* _connection;
  int _socket;
  std::atomic<int> _sendMilliseconds;
  std::mutex _mutex;
  std::condition_variable _work;  // the sender waits for data
  std::condition_variable _space; // WaitForRoom waits for the sender to take the buffer, the destructor for the end
  // Bytes waiting to be sent (C allocator; grows, never shrinks below its size).
  char* _buffer = nullptr;
  std::atomic<size_t> _size{0}; // changed under the mutex; watched without it by an idle sender
  size_t _capacity = 0;
  bool _senderIdle = false;
  unsigned long _taken = 0; // buffers the sender took
  // Used by the socket's holder only (the sender, or a putter sending directly).
  size_t _written = 0;      // bytes the system took
  size_t _acknowledged = 0; // of which the peer acknowledged, when last looked at
  long long _stalledSince = 0; // since when it acknowledged nothing more, or 0
  long long _lastDirect = 0; // when a putter last sent directly
  bool _sending = false;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _broken{false}; // set before a dropped peer's connection is reset
  std::thread _thread;
};

// Reads messages from an accepted connection without ever blocking: bytes are gathered until a
// message is whole, so a slow or cut peer holds up nobody. The bytes kept grow with those received,
// never with the length a header announces. Exported for the kit's fuzz target.
class QOR_VISIBLE_FOR_TESTS QorThrConnectionReader {
public:
  enum { Failed = 0, Open = 1, Full = 2 };
  QorThrConnectionReader() = default;
  ~QorThrConnectionReader();
  QorThrConnectionReader(const QorThrConnectionReader&) = delete;
  QorThrConnectionReader& operator=(const QorThrConnectionReader&) = delete;

  // Reads what the socket holds (a bounded share per call) and puts each whole message into the
  // queue while it lists fewer than `limit` messages (no bound when limit <= 0). Failed when the
  // connection ended, failed or sent a message that is refused (oversize length, unknown class, a
  // name that is no plain name; the reason is traced); Full when the queue reached its limit, the
  // bytes not delivered being kept; else Open.
  int Pump(int socket, QorThrMessageQueue* queue, long limit);
  // Delivers the whole messages kept (after Full) as Pump does.
  int Drain(QorThrMessageQueue* queue, long limit);
  // Takes bytes as if the connection had sent them.
  int Feed(const char* bytes, size_t size, QorThrMessageQueue* queue, long limit);
  // Bytes kept: part of a message, or messages waiting for room in the queue.
  size_t Kept() const { return _size; }

private:
  int Deliver(const char* data, size_t& start, size_t end, QorThrMessageQueue* queue, long limit);
  // Keeps the bytes not delivered; false when memory ran out.
  bool Keep(const char* data, size_t size);
  bool Reserve(size_t room);

  char* _data = nullptr; // C allocator
  size_t _size = 0;
  size_t _capacity = 0;
  std::string _lastKey; // the class met last and its creation function
  void* _lastCreate = nullptr;
};
