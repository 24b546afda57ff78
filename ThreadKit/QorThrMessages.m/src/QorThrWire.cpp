#include "QorThrWire.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThrMessageQueue.h"
#include "QorThrTrace.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const size_t kHighWater = 1u << 20;   // a putter waits while this much is unsent
const size_t kReadChunk = 256u << 10;  // bytes asked from the socket at a time
const size_t kPumpLimit = 4u << 20;    // bytes read per readiness before other descriptors get a turn
const int kSenderSpins = 1000;         // about 20 microseconds
const long long kSparseNs = 50000;     // a put this long after the last direct send may go directly

long long NowNs()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sends the parts whole (one system call when the socket takes them at once); false on failure.
bool SendAll(int socket, iovec* parts, int count)
{
  while (count > 0) {
    msghdr m{};
    m.msg_iov = parts;
    m.msg_iovlen = (size_t)count;
    ssize_t n = sendmsg(socket, &m, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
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
  return true;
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

QorThrConnectionWriter::QorThrConnectionWriter(QorSockets* connection)
    : _connection(connection), _socket((int)connection->GetHandler())
{
  _thread = std::thread([this] { Loop(); });
}

QorThrConnectionWriter::~QorThrConnectionWriter()
{
  {
    std::unique_lock<std::mutex> lock(_mutex);
    _stop = true;
    _work.notify_one();
    // A peer that reads nothing would hold the sender in send for ever: give it a few seconds.
    if (!_space.wait_for(lock, std::chrono::seconds(5), [&] { return _size == 0 && !_sending; }))
      shutdown(_socket, SHUT_RDWR);
  }
  _thread.join();
  free(_buffer);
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
    _space.wait(lock, [&] { return _size < kHighWater || _broken || _stop; });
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
      size_t capacity = std::max(_capacity * 2, std::max(total, (size_t)64 << 10));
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
    bool sent = SendAll(_socket, parts, size ? 4 : 3);
    std::lock_guard<std::mutex> lock(_mutex);
    _sending = false;
    if (!sent) {
      _broken = true;
      _size = 0;
      rc = -1;
    }
    if (_size > 0 && _senderIdle) { // puts of other threads meanwhile
      _senderIdle = false;
      _work.notify_one();
    }
    _space.notify_all();
  }
  free(data);
  return rc;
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
    // A putter sending directly (_sending) owns the socket meanwhile.
    while ((_size == 0 || _sending) && !_stop) {
      _senderIdle = true;
      _work.wait(lock);
    }
    _senderIdle = false;
    while (_sending) _space.wait(lock); // stopping during a direct send
    if (_size == 0) break; // stopping, all sent
    std::swap(out, _buffer);
    std::swap(outCapacity, _capacity);
    size_t outSize = _size.exchange(0);
    _sending = true;
    _space.notify_all();
    lock.unlock();
    int rc = _connection->BasicSend(out, (unsigned)outSize);
    lock.lock();
    _sending = false;
    if (rc != 0) {
      _broken = true;
      _size = 0;
    }
    if (_size == 0) _space.notify_all();
    if (_broken) {
      while (!_stop) _work.wait(lock);
      break;
    }
  }
  free(out);
  _space.notify_all();
}

// ---------------------------------------------------------------------------------------------

QorThrConnectionReader::QorThrConnectionReader() { _buffer.resize(kReadChunk); }

bool QorThrConnectionReader::Pump(int socket, QorThrMessageQueue* queue)
{
  size_t taken = 0;
  for (;;) {
    // Room for at least one read chunk after the bytes kept.
    if (_start > 0 && (_start == _end || _buffer.size() - _end < kReadChunk / 2)) {
      memmove(_buffer.data(), _buffer.data() + _start, _end - _start);
      _end -= _start;
      _start = 0;
    }
    if (_buffer.size() - _end < kReadChunk / 2) _buffer.resize(_buffer.size() + kReadChunk);
    ssize_t n = recv(socket, _buffer.data() + _end, _buffer.size() - _end, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) {
      if (_end > _start) QorThrTraceAlways("evt=ERROR | msg=connection cut inside a QorThrMessage \n");
      return false;
    }
    _end += (size_t)n;
    taken += (size_t)n;
    if (!Deliver(queue)) return false;
    if (taken >= kPumpLimit) return true;
  }
}

bool QorThrConnectionReader::Deliver(QorThrMessageQueue* queue)
{
  while (_end - _start >= QorThrWireHeader) {
    const char* h = _buffer.data() + _start;
    size_t loadLength = GetBE16(h + 4);
    size_t classLength = GetBE16(h + 6);
    size_t dataLength = GetLE32(h + 8);
    if (classLength == 0 || classLength > QorThrMaxClassName || loadLength == 0 || loadLength > QorThrMaxLoadName ||
        dataLength > (size_t)QorThrMaxMessageData) {
      QorThrTraceAlways("evt=ERROR | msg=QorThrMessage lengths refused: %zu %zu %zu \n", classLength, loadLength,
                        dataLength);
      return false;
    }
    size_t total = QorThrWireHeader + classLength + loadLength + dataLength;
    if (_end - _start < total) {
      // Keep gathering; make room for the whole message.
      if (_buffer.size() - _start < total + kReadChunk / 2) {
        memmove(_buffer.data(), _buffer.data() + _start, _end - _start);
        _end -= _start;
        _start = 0;
        if (_buffer.size() < total + kReadChunk) _buffer.resize(total + kReadChunk);
      }
      return true;
    }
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
      return false;
    }
    message->Unstream(dataLength ? data : nullptr, (long)dataLength);
    _start += total;
    queue->PutMsg(QorThrMessage_var::Adopt(message)); // the creation's reference
  }
  if (_start == _end) _start = _end = 0;
  return true;
}
