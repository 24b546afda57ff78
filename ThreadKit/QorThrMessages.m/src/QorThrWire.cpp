#include "QorThrWire.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "QorThrTrace.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const size_t kOutgoing = 1u << 20;     // unsent bytes a connection holds beside those being sent
const size_t kScratch = 256u << 10;    // bytes asked from the socket at a time
const size_t kMinRoom = 64u << 10;     // free bytes a reader's own buffer is grown to offer
const size_t kPumpLimit = 1u << 20;    // bytes read per readiness before other descriptors get a turn
const int kCloseGraceMs = 500;         // what a queue being destroyed gives a peer that takes nothing
const int kPollSliceMs = 50;           // a waiting sender looks at the stop request this often
const int kSenderSpins = 1000;         // about 20 microseconds
const long long kSparseNs = 50000;     // a put this long after the last direct send may go directly

long long NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sends what the socket takes now of the parts (one system call when it takes them all); the bytes
// sent, or -1 on failure.
long SendNow(int socket, iovec* parts, int count)
{
  long sent = 0;
  while (count > 0) {
    msghdr m{};
    m.msg_iov = parts;
    m.msg_iovlen = (size_t)count;
    ssize_t n = sendmsg(socket, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return sent;
    if (n <= 0) return -1;
    sent += n;
    size_t done = (size_t)n;
    while (count > 0 && done >= parts->iov_len) {
      done -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + done;
      parts->iov_len -= done;
    }
  }
  return sent;
}

// The scratch buffer of the reading thread: what a connection sends is read here, and only the
// bytes of a message not yet whole are kept by the connection.
char* Scratch()
{
  thread_local std::unique_ptr<char[]> scratch(new char[kScratch]);
  return scratch.get();
}

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void PutLE32(char* p, uint32_t v)
{
  p[0] = (char)(v & 0xFF);
  p[1] = (char)((v >> 8) & 0xFF);
  p[2] = (char)((v >> 16) & 0xFF);
  p[3] = (char)((v >> 24) & 0xFF);
}

uint32_t GetLE32(const char* p)
{
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t)u[0] | ((uint32_t)u[1] << 8) | ((uint32_t)u[2] << 16) | ((uint32_t)u[3] << 24);
}

// A received name as it may be printed: control and other bytes become '?'.
void Printable(char* text)
{
  for (; *text; ++text)
    if ((unsigned char)*text < 0x20 || (unsigned char)*text > 0x7E) *text = '?';
}

uint16_t GetBE16(const char* p)
{
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return (uint16_t)((u[0] << 8) | u[1]);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QorThrConnectionWriter::QorThrConnectionWriter(QorSockets* connection, int sendMilliseconds)
    : _connection(connection), _socket((int)connection->GetHandler()), _sendMilliseconds(sendMilliseconds)
{
  _thread = std::thread([this] { Loop(); });
}

QorThrConnectionWriter::~QorThrConnectionWriter()
{
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stop = true;
    _work.notify_one();
  }
  _thread.join(); // the sender gives up on a peer that takes nothing within the close grace
  free(_buffer);
}

bool QorThrConnectionWriter::Prepend(const char* data, size_t size)
{
  size_t used = _size;
  if (used + size > _capacity) {
    size_t capacity = std::max(_capacity * 2, std::max(used + size, (size_t)64 << 10));
    char* grown = static_cast<char*>(realloc(_buffer, capacity));
    if (!grown) return false;
    _buffer = grown;
    _capacity = capacity;
  }
  memmove(_buffer + size, _buffer, used);
  memcpy(_buffer, data, size);
  _size.fetch_add(size, std::memory_order_relaxed);
  return true;
}

int QorThrConnectionWriter::Put(QorThrMessage* message)
{
  if (!message) return -1;
  const char* className = message->IsA();
  const char* loadName = message->GetLoadName();
  size_t classLength = className ? strlen(className) : 0;
  size_t loadLength = loadName ? strlen(loadName) : 0;
  if (classLength == 0 || classLength > QorThrMaxClassName || loadLength == 0 || loadLength > QorThrMaxLoadName)
    return -1;
  void* data = nullptr;
  long size = 0;
  message->Stream(&data, &size);
  if (size < 0 || (size > 0 && !data) || size > QorThrMaxMessageData) {
    free(data);
    return -1;
  }
  char header[QorThrWireHeader] = {};
  uint16_t l16 = htons((uint16_t)loadLength), c16 = htons((uint16_t)classLength);
  memcpy(header + 4, &l16, 2);
  memcpy(header + 6, &c16, 2);
  PutLE32(header + 8, (uint32_t)size);
  uint32_t trailer = htonl(0);
  memcpy(header + 12, &trailer, 4);

  size_t total = QorThrWireHeader + classLength + loadLength + (size_t)size;
  int rc = 0;
  bool sendHere = false;
  {
    std::unique_lock<std::mutex> lock(_mutex);
    // Never waits: a peer that does not take what it is sent holds up no putter. The sender
    // resets its connection once the peer took nothing for the send timeout.
    if (!_broken && !_stop && _size > 0 && _size + total > kOutgoing) {
      free(data);
      return QorMsgQSendQueueFull;
    }
    if (!_broken && !_stop && _senderIdle && !_sending && _size == 0) {
      // Sparse traffic (the sender went to sleep, and no message went out just now): sending here
      // spares waking the sender. A burst that follows goes through the sender.
      long long now = NowNs();
      if (now - _lastDirect > kSparseNs) {
        _lastDirect = now;
        _sending = true;
        sendHere = true;
      }
    }
    if (!sendHere && _size + total > _capacity) {
      size_t capacity = std::max(_capacity * 2, std::max(_size + total, (size_t)64 << 10));
      char* grown = static_cast<char*>(realloc(_buffer, capacity));
      if (grown) {
        _buffer = grown;
        _capacity = capacity;
      }
    }
    if (sendHere) {
      // below, without the lock
    } else if (_broken || _stop || _size + total > _capacity) {
      rc = -1;
    } else {
      char* p = _buffer + _size;
      _size.fetch_add(total, std::memory_order_relaxed);
      memcpy(p, header, QorThrWireHeader);
      memcpy(p + QorThrWireHeader, className, classLength);
      memcpy(p + QorThrWireHeader + classLength, loadName, loadLength);
      if (size) memcpy(p + QorThrWireHeader + classLength + loadLength, data, (size_t)size);
      if (_senderIdle && !_sending) {
        _senderIdle = false;
        _work.notify_one();
      }
    }
  }
  if (sendHere) {
    iovec parts[4] = {{header, QorThrWireHeader},
                      {const_cast<char*>(className), classLength},
                      {const_cast<char*>(loadName), loadLength},
                      {data, (size_t)size}};
    long sent = SendNow(_socket, parts, size ? 4 : 3);
    if (sent > 0) _written += (size_t)sent;
    std::string rest;
    if (sent >= 0 && (size_t)sent < total) {
      // The socket is full: the sender sends the rest, ahead of what others put meanwhile.
      rest.reserve(total);
      rest.append(header, QorThrWireHeader).append(className, classLength).append(loadName, loadLength);
      if (size) rest.append(static_cast<const char*>(data), (size_t)size);
      rest.erase(0, (size_t)sent);
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _sending = false;
    if (sent < 0 || (!rest.empty() && !Prepend(rest.data(), rest.size()))) {
      _broken = true;
      _size = 0;
      rc = -1;
    }
    if (_size > 0 && _senderIdle) { // the rest, or puts of other threads meanwhile
      _senderIdle = false;
      _work.notify_one();
    }
    _space.notify_all();
  }
  free(data);
  return rc;
}

int QorThrConnectionWriter::WaitForRoom(int milliseconds)
{
  std::unique_lock<std::mutex> lock(_mutex);
  unsigned long taken = _taken;
  auto room = [&] { return _size == 0 || _taken != taken || _broken || _stop; };
  if (milliseconds < 0) _space.wait(lock, room);
  else _space.wait_for(lock, std::chrono::milliseconds(milliseconds), room);
  if (_broken || _stop) return -1;
  return room() ? 0 : QorMsgQSendQueueFull;
}

int QorThrConnectionWriter::WatchPeer(long long now)
{
  // The peer's progress is what it acknowledged, not what the system took: a system buffer that
  // grows takes bytes a peer never reads. A stall is timed from when it was first seen.
  int queued = 0;
  size_t unacknowledged = ioctl(_socket, SIOCOUTQ, &queued) == 0 && queued > 0 ? (size_t)queued : 0;
  size_t acknowledged = _written - unacknowledged;
  if (unacknowledged == 0 || acknowledged != _acknowledged) {
    _acknowledged = acknowledged;
    _stalledSince = 0;
    return unacknowledged == 0 ? -1 : kPollSliceMs;
  }
  int timeout = _sendMilliseconds.load();
  if (_stop.load()) timeout = std::min(timeout, kCloseGraceMs);
  if (!_stalledSince) _stalledSince = now;
  long long waited = (now - _stalledSince) / 1000000;
  if (waited < timeout) return (int)std::min<long long>(timeout - waited, kPollSliceMs);
  QorThrTraceAlways("evt=ERROR | msg=peer took no byte for %d ms, connection %d closed \n", timeout, _socket);
  // Reset rather than closed in order: the bytes it did not take are dropped with it.
  _broken = true; // puts fail from now on, before the peer can see the reset
  linger reset{1, 0};
  setsockopt(_socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  _connection->Close();
  return 0;
}

bool QorThrConnectionWriter::SendOut(const char* data, size_t size)
{
  size_t done = 0;
  while (done < size) {
    ssize_t n = send(_socket, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += (size_t)n;
      _written += (size_t)n;
      if (done == size) break;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      return false;
    }
    // The system holds as much as it takes.
    int next = WatchPeer(NowNs());
    if (next == 0) return false;
    pollfd p{_socket, POLLOUT, 0};
    poll(&p, 1, next < 0 ? kPollSliceMs : next);
  }
  return true;
}

void QorThrConnectionWriter::Loop()
{
  // The sender owns one buffer while the putters fill the other.
  char* out = nullptr;
  size_t outCapacity = 0;
  std::unique_lock<std::mutex> lock(_mutex);
  for (;;) {
    if (_size == 0 && !_stop) {
      // More puts often follow at once: watch for them a few microseconds before sleeping.
      lock.unlock();
      for (int i = 0; i < kSenderSpins && _size.load(std::memory_order_relaxed) == 0; ++i) Pause();
      lock.lock();
    }
    // A putter sending directly (_sending) owns the socket meanwhile. While the peer has not
    // acknowledged all it was sent, it is looked at now and then, to drop it when it stalls.
    int watch = -1;
    while ((_size == 0 || _sending) && !_stop) {
      _senderIdle = true;
      if (!_sending) watch = WatchPeer(NowNs());
      if (watch == 0) break;
      if (watch < 0 || _sending) _work.wait(lock);
      else _work.wait_for(lock, std::chrono::milliseconds(watch));
    }
    if (watch == 0) {
      _broken = true;
      _size = 0;
      break;
    }
    _senderIdle = false;
    while (_sending) _space.wait(lock); // stopping during a direct send
    if (_size == 0) break; // stopping, all sent
    std::swap(out, _buffer);
    std::swap(outCapacity, _capacity);
    size_t outSize = _size.exchange(0);
    ++_taken;
    _sending = true;
    _space.notify_all();
    lock.unlock();
    bool sent = SendOut(out, outSize);
    lock.lock();
    _sending = false;
    if (!sent) {
      _broken = true;
      _size = 0;
    }
    if (_size == 0) _space.notify_all();
    if (_broken) break; // puts fail from now on
  }
  free(out);
  _space.notify_all();
}

// ---------------------------------------------------------------------------------------------

QorThrConnectionReader::~QorThrConnectionReader() { free(_data); }

bool QorThrConnectionReader::Reserve(size_t room)
{
  if (_capacity - _size >= room) return true;
  // Doubling what is held: the buffer stays within twice the bytes received.
  size_t capacity = std::max(_capacity * 2, _size + room);
  char* grown = static_cast<char*>(realloc(_data, capacity));
  if (!grown) return false;
  _data = grown;
  _capacity = capacity;
  return true;
}

bool QorThrConnectionReader::Keep(const char* data, size_t size)
{
  if (_capacity > kMinRoom && size < _capacity / 4) {
    // A large message went through: give its room back.
    char* fresh = size ? static_cast<char*>(malloc(size)) : nullptr;
    if (size && !fresh) return false;
    if (size) memcpy(fresh, data, size);
    free(_data);
    _data = fresh;
    _capacity = _size = size;
    return true;
  }
  _size = 0;
  if (size == 0) return true;
  if (!Reserve(size)) return false;
  memmove(_data, data, size);
  _size = size;
  return true;
}

int QorThrConnectionReader::Pump(int socket, QorThrMessageQueue* queue, long limit)
{
  size_t taken = 0;
  for (;;) {
    // A message of more than half the scratch is gathered in the connection's own buffer, grown as
    // its bytes arrive; anything smaller is read into the scratch after the bytes kept.
    bool scratch = _size < kScratch / 2;
    char* buffer;
    size_t held = _size, room;
    if (scratch) {
      buffer = Scratch();
      if (held) memcpy(buffer, _data, held);
      room = kScratch - held;
    } else {
      if (!Reserve(kMinRoom)) return Failed;
      buffer = _data;
      room = _capacity - held;
    }
    ssize_t n = recv(socket, buffer + held, room, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Open;
    if (n <= 0) {
      if (held) QorThrTraceAlways("evt=ERROR | msg=connection cut inside a QorThrMessage \n");
      return Failed;
    }
    size_t end = held + (size_t)n;
    taken += (size_t)n;
    size_t start = 0;
    int result = Deliver(buffer, start, end, queue, limit);
    if (!scratch) _size = end;
    if (result == Failed || !Keep(buffer + start, end - start)) return Failed;
    if (result != Open) return result;
    if (taken >= kPumpLimit) return Open;
  }
}

int QorThrConnectionReader::Drain(QorThrMessageQueue* queue, long limit)
{
  size_t start = 0;
  int result = Deliver(_data, start, _size, queue, limit);
  if (result == Failed || !Keep(_data + start, _size - start)) return Failed;
  return result;
}

int QorThrConnectionReader::Feed(const char* bytes, size_t size, QorThrMessageQueue* queue, long limit)
{
  if (size && (!Reserve(size))) return Failed;
  if (size) memcpy(_data + _size, bytes, size);
  _size += size;
  return Drain(queue, limit);
}

int QorThrConnectionReader::Deliver(const char* buffer, size_t& start, size_t end, QorThrMessageQueue* queue,
                                    long limit)
{
  long room = 0; // messages the queue takes before its count is read again
  while (end - start >= QorThrWireHeader) {
    const char* h = buffer + start;
    size_t loadLength = GetBE16(h + 4);
    size_t classLength = GetBE16(h + 6);
    size_t dataLength = GetLE32(h + 8);
    if (classLength == 0 || classLength > QorThrMaxClassName || loadLength == 0 || loadLength > QorThrMaxLoadName ||
        dataLength > (size_t)QorThrMaxMessageData) {
      QorThrTraceAlways("evt=ERROR | msg=QorThrMessage lengths refused: %zu %zu %zu \n", classLength, loadLength,
                        dataLength);
      return Failed;
    }
    size_t total = QorThrWireHeader + classLength + loadLength + dataLength;
    if (end - start < total) return Open; // keep gathering
    if (limit > 0 && room <= 0) {
      room = limit - queue->CountMessages(); // read once per batch: the count is the owner's to change
      if (room <= 0) return Full;
    }
    --room;
    char className[1024];
    char loadName[256];
    memcpy(className, h + QorThrWireHeader, classLength);
    className[classLength] = 0;
    memcpy(loadName, h + QorThrWireHeader + classLength, loadLength);
    loadName[loadLength] = 0;
    const char* data = h + QorThrWireHeader + classLength + loadLength;

    QorThrMsgCreateFunction create = nullptr;
    if (strlen(className) != classLength || strlen(loadName) != loadLength) {
      // A name with a zero byte inside is refused below under its printable form.
    } else if (_lastCreate && _lastKey.size() == classLength + loadLength + 1 &&
               memcmp(_lastKey.data(), loadName, loadLength) == 0 &&
               memcmp(_lastKey.data() + loadLength + 1, className, classLength) == 0) {
      create = reinterpret_cast<QorThrMsgCreateFunction>(_lastCreate);
    } else {
      create = QorThrFindMessageClass(className, loadName);
      if (create) {
        _lastKey.assign(loadName).append("/").append(className);
        _lastCreate = reinterpret_cast<void*>(create);
      }
    }
    QorThrMessage* message = create ? create() : nullptr;
    if (!message) {
      for (size_t i = 0; i < classLength; ++i)
        if (!className[i]) className[i] = '?';
      for (size_t i = 0; i < loadLength; ++i)
        if (!loadName[i]) loadName[i] = '?';
      Printable(className);
      Printable(loadName);
      QorThrTraceAlways("Invalid QorThrMessage : /%s/QorThrMsgCreate%.200s/\n", loadName, className);
      return Failed;
    }
    message->Unstream(dataLength ? data : nullptr, (long)dataLength);
    start += total;
    queue->PutMsg(QorThrMessage_var::Adopt(message)); // the creation's reference
  }
  return Open;
}
