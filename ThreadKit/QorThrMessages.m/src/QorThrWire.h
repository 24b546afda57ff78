#pragma once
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
// message stays whole and in order.
class QorThrConnectionWriter {
public:
  explicit QorThrConnectionWriter(QorSockets* connection);
  // Sends what is buffered (waiting at most a few seconds for a peer that does not read), then stops.
  ~QorThrConnectionWriter();
  // 0, or -1 when the connection broke or the message cannot travel (names or data too long).
  int Put(QorThrMessage* message);

private:
  void Loop();

  QorSockets* _connection;
  int _socket;
  std::mutex _mutex;
  std::condition_variable _work;  // the sender waits for data
  std::condition_variable _space; // putters wait while the buffer is full, the destructor for the end
  // Bytes waiting to be sent (C allocator; grows, never shrinks below its size).
  char* _buffer = nullptr;
  std::atomic<size_t> _size{0}; // changed under the mutex; watched without it by an idle sender
  size_t _capacity = 0;
  bool _senderIdle = false;
  long long _lastDirect = 0; // when a putter last sent directly
  bool _sending = false;
  bool _stop = false;
  bool _broken = false;
  std::thread _thread;
};

// Reads messages from an accepted connection without ever blocking: bytes are gathered until a
// message is whole, so a slow or cut peer holds up nobody.
class QorThrConnectionReader {
public:
  QorThrConnectionReader();
  // Reads what the socket holds and puts each whole message into the queue. False when the
  // connection ended, failed, or sent a message that is refused (oversize length, unknown class,
  // a name that is no plain name); the reason is traced.
  bool Pump(int socket, QorThrMessageQueue* queue);

private:
  bool Deliver(QorThrMessageQueue* queue);

  std::vector<char> _buffer;
  size_t _start = 0;
  size_t _end = 0;
  std::string _lastKey; // the class met last and its creation function
  void* _lastCreate = nullptr;
};
