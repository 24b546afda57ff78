/*
 * Carries data over one TCP connection, either opened by Connect or wrapped around a descriptor
 * that a connector accepted. BasicSend and BasicReceive move raw bytes; Send and Receive put a
 * four-byte length before a block; the << and >> operators build typed values on these, as blocks
 * in the binary protocol or as separator-ended tokens in the text one. Copies share a
 * reference-counted record with the socket, the protocol and the read state. The reading operators
 * return the object and not a code, so their first failure stays in that state until
 * ClearReadState: check GetReadState after a chain of reads.
 */
#include "ThreadKit/QorSockets.h"
#include "QorThrSocketStart.h"
#include "QorThrTrace.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct QorSocketsRecord {
  int socket = -1;
  unsigned short port = 0; // network byte order
  int kind = QorSockClient;
  int state = QorSockUnconnected;
  int protocol = QorSockBinary;
  QorSocketConnector* connector = nullptr;
  char hostName[256] = {};
  char separator = '\n';
  int readState = 0; // first failure of the reading operators
  std::atomic<int> refs{1};
};

namespace {
const unsigned kPeekLimit = 256000;
}

QorSockets::QorSockets(unsigned int socket, QorSocketConnector* connector)
{
  _record = new QorSocketsRecord;
  _record->socket = (int)socket;
  _record->connector = connector;
  // With a connector the socket counts as connected from the start. The connector is just pointed
  // at; Drop does not delete it.
  if (connector) {
    _record->kind = QorSockAccepted;
    _record->state = QorSockConnected;
    _record->port = htons(connector->GetPort());
  }
}

QorSockets::QorSockets(const QorSockets& other) : _record(other._record)
{
  if (_record) _record->refs.fetch_add(1);
}

QorSockets& QorSockets::operator=(const QorSockets& other)
{
  if (_record == other._record) return *this;
  if (other._record) other._record->refs.fetch_add(1);
  Drop();
  _record = other._record;
  return *this;
}

void QorSockets::Drop()
{
  QorSocketsRecord* r = _record;
  _record = nullptr;
  if (!r || r->refs.fetch_sub(1) != 1) return;
  if (r->socket >= 0) close(r->socket);
  delete r;
}

QorSockets::~QorSockets() { Drop(); }

int QorSockets::Connect(unsigned short port, const char* host)
{
  QorThrStartSockets();
  QorSocketsRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (r->socket >= 0 || r->kind == QorSockAccepted || r->state == QorSockConnected) return QorSockAlreadyOpen;
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return QorSockConnectSocket;
  // Without a host: the loop-back address, where the kit's listeners are.
  const char* used = (host && *host) ? host : "127.0.0.1";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(used, nullptr, &hints, &found) != 0 || !found) {
    close(s);
    return QorSockUnknownHost;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  int rc;
  do {
    rc = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Traced before close, which could change errno.
    QorThrTraceAlways("Error %d trying to connect %s - %d\n", errno, used, (int)port);
    close(s);
    return QorSockConnectRefused;
  }
  r->socket = s;
  r->port = addr.sin_port;
  snprintf(r->hostName, sizeof r->hostName, "%s", used);
  r->state = QorSockConnected;
  return 0;
}

int QorSockets::ConnectService(const char* service, const char* host, const char* protocol)
{
  servent* entry = service ? getservbyname(service, protocol) : nullptr;
  if (!entry) return QorSockUnknownService;
  return Connect(ntohs((unsigned short)entry->s_port), host);
}

int QorSockets::Close()
{
  QorSocketsRecord* r = _record;
  if (!r || r->socket < 0) return QorSockNotOpen;
  close(r->socket);
  r->socket = -1;
  r->state = QorSockUnconnected;
  // Connect refuses an accepted kind, so it is reset here to let the object open a new connection.
  r->kind = QorSockClient;
  return 0;
}

unsigned short QorSockets::GetPort()
{
  if (!_record || _record->state != QorSockConnected) return 0xFFFF;
  return ntohs(_record->port);
}

unsigned int QorSockets::GetHandler()
{
  if (!_record || _record->state != QorSockConnected) return 0xFFFFFFFFu;
  return (unsigned int)_record->socket;
}

int QorSockets::BasicSend(const void* data, unsigned size)
{
  QorSocketsRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (r->state != QorSockConnected || r->socket < 0) return QorSockNotConnected;
  if (!data) return QorSockSendIncomplete;
  const char* p = static_cast<const char*>(data);
  unsigned left = size;
  // send may take part of the data: of 10 bytes it may accept 4, and the loop goes on with the
  // other 6.
  while (left > 0) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error and not raise SIGPIPE, which by
    // default ends the process.
    ssize_t n = send(r->socket, p, left, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return QorSockSendFailed;
    if (n == 0) break;
    p += n;
    left -= (unsigned)n;
  }
  return left == 0 ? 0 : QorSockSendIncomplete;
}

int QorSockets::BasicReceive(void* buffer, unsigned size, int peek)
{
  QorSocketsRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (r->state != QorSockConnected || r->socket < 0) return QorSockNotConnected;
  if (!buffer) return QorSockReceiveIncomplete;
  // Without this, a recv of zero bytes would return 0 and be taken for a closed peer below.
  if (size == 0) return 0;
  if (peek) {
    ssize_t n;
    do {
      // Not repeated for a short result, because a second peek would start from the same first
      // bytes. MSG_WAITALL asks the kernel to wait for the full size.
      n = recv(r->socket, buffer, size, MSG_PEEK | MSG_WAITALL);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return QorSockReceiveFailed;
    return (unsigned)n == size ? 0 : QorSockReceiveIncomplete;
  }
  char* p = static_cast<char*>(buffer);
  unsigned got = 0;
  while (got < size) {
    ssize_t n = recv(r->socket, p + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return QorSockReceiveFailed;
    got += (unsigned)n;
  }
  return 0;
}

int QorSockets::Send(const void* data, unsigned size)
{
  // A 5-byte block goes out as 00 00 00 05 and then the 5 bytes; Receive relies on this prefix.
  uint32_t length = htonl(size);
  int rc = BasicSend(&length, 4);
  if (rc) return rc;
  rc = BasicSend(data, size);
  if (rc) return rc;
  // A zero wait looks for an error or hang-up. A timeout just means that the peer has sent nothing
  // yet, and counts as success.
  return Wait(0) == QorSockNotConnected ? QorSockNotConnected : 0;
}

int QorSockets::Receive(void* buffer, unsigned size, unsigned* blockSize)
{
  uint32_t length = 0;
  // The prefix is peeked, so a block larger than the buffer stays in the stream. With a prefix of
  // 9 and a size of 8, blockSize gets 9 and the caller can retry with more room or pass over the
  // block.
  int rc = Peek(&length, 4, 0, 0);
  if (rc) return rc;
  length = ntohl(length);
  if (blockSize) *blockSize = length;
  if (length > size) return QorSockBlockTooLarge;
  // Now the prefix is really consumed. This overwrites length in network order, so it is converted
  // again below; the zero test holds in either order.
  rc = BasicReceive(&length, 4, 0);
  if (rc) return rc;
  if (length == 0) return 0;
  return BasicReceive(buffer, ntohl(length), 0);
}

int QorSockets::Wait(int milliseconds)
{
  QorSocketsRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (r->socket < 0) return QorSockNotConnected;
  pollfd p{r->socket, POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, milliseconds < 0 ? -1 : milliseconds);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return QorSockTimedOut;
  if (n < 0 || (p.revents & (POLLERR | POLLNVAL))) return QorSockNotConnected;
  // A peer that closed in an orderly way makes the socket readable, so Wait returns 0 and the next
  // read reports the end. A hang-up with nothing to read counts as not connected.
  return (p.revents & POLLIN) ? 0 : QorSockNotConnected;
}

int QorSockets::Peek(void* buffer, int size, unsigned offset, int)
{
  QorSocketsRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (size < 0 || !buffer || (unsigned long)size + offset > kPeekLimit) return QorSockReceiveIncomplete;
  if (size == 0) return 0;
  char* target = static_cast<char*>(buffer);
  char* temporary = nullptr;
  // The peek starts at the front of the stream, so an offset needs a side buffer: for size 4 and
  // offset 8, 12 bytes are peeked and the last 4 copied.
  if (offset) {
    temporary = static_cast<char*>(malloc((size_t)size + offset));
    if (!temporary) return QorSockNotConnected;
    target = temporary;
  }
  int rc = BasicReceive(target, (unsigned)size + offset, 1);
  if (rc == 0 && temporary) memcpy(buffer, temporary + offset, (size_t)size);
  free(temporary);
  return rc;
}

int QorSockets::SetOptions(QorSocketOptions option)
{
  if (!_record) return QorSockNoRecord;
  if (option != QorSockNoDelay) return QorSockReceiveIncomplete;
  int on = 1;
  if (setsockopt(_record->socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return QorSockNoRecord;
  return 0;
}

int QorSockets::SetProtocol(QorSocketProtocol)
{
  if (!_record) return QorSockNoRecord;
  _record->protocol = QorSockText;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Typed transfer.

namespace {
// A missing record counts as binary, which keeps the operators from reading its separator and
// leaves Send or Receive to report it.
bool IsText(QorSocketsRecord* r) { return r && r->protocol == QorSockText; }

// A text-protocol integer: 0, or 16391 when the token is no number or does not fit an int.
int ParseInt(const char* token, long long* value)
{
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(token, &end, 10);
  *value = v;
  if (end == token || errno == ERANGE || v < INT_MIN || v > INT_MAX) return QorSockReceiveIncomplete;
  return 0;
}

// A binary block read for a value of `size` bytes: 0, or the failure.
int BlockState(int rc, unsigned block, unsigned size)
{
  // For a 4-byte int, an 8-byte block comes back from Receive as too large, while a 2-byte block
  // is read without error and fails the comparison below.
  if (rc == QorSockBlockTooLarge) return QorSockReceiveIncomplete;
  if (rc) return rc;
  return block == size ? 0 : QorSockReceiveIncomplete;
}
} // namespace

int QorSockets::GetReadState() { return _record ? _record->readState : QorSockNoRecord; }

void QorSockets::ClearReadState()
{
  if (_record) _record->readState = 0;
}

void QorSockets::ReadFailed(int code)
{
  // Code 0 and later failures are ignored, so the operators can pass on their result untested and
  // the code that survives is the one that broke the chain.
  if (_record && code && !_record->readState) _record->readState = code;
}

QorSockets& QorSockets::operator<<(int value)
{
  if (IsText(_record)) {
    char text[32];
    int n = snprintf(text, sizeof text, "%i%c", value, _record->separator);
    BasicSend(text, (unsigned)n);
  } else {
    uint32_t v = htonl((uint32_t)value);
    Send(&v, 4);
  }
  return *this;
}

QorSockets& QorSockets::operator<<(float value)
{
  if (IsText(_record)) {
    char text[64];
    int n = snprintf(text, sizeof text, "%f%c", value, _record->separator);
    BasicSend(text, (unsigned)std::min(n, (int)sizeof text - 1));
  } else {
    // The bytes go out in the host's own order, unlike those of an int, so both ends must share
    // one representation.
    Send(&value, sizeof value);
  }
  return *this;
}

QorSockets& QorSockets::operator<<(double value)
{
  if (IsText(_record)) {
    char text[400];
    // The largest double has 309 digits before the point; with sign, point, 9 decimals and
    // separator that makes 321 characters, within the 400.
    int n = snprintf(text, sizeof text, "%.9f%c", value, _record->separator);
    BasicSend(text, (unsigned)std::min(n, (int)sizeof text - 1));
  } else {
    Send(&value, sizeof value);
  }
  return *this;
}

QorSockets& QorSockets::operator<<(const char* text)
{
  if (!text) text = "";
  unsigned length = (unsigned)strlen(text);
  // As text, abc becomes 3, separator, abc, separator; the length lets the text itself contain
  // separators. As a binary block it includes the terminating zero.
  if (IsText(_record)) {
    *this << (int)length;
    BasicSend(text, length);
    BasicSend(&_record->separator, 1);
  } else {
    Send(text, length + 1);
  }
  return *this;
}

QorSockets& QorSockets::operator>>(int& value)
{
  if (IsText(_record)) {
    char token[64];
    int rc = StringifiedReceive(token);
    long long v = 0;
    int parsed = ParseInt(token, &v);
    // Here value is overwritten even after a failure, while the binary branch leaves it alone. A
    // failed read takes precedence over a failed parse.
    value = (int)v;
    ReadFailed(rc ? rc : parsed);
  } else {
    uint32_t v = 0;
    unsigned block = 0;
    int rc = Receive(&v, 4, &block);
    rc = BlockState(rc, block, 4);
    if (rc == 0) value = (int)ntohl(v);
    ReadFailed(rc);
  }
  return *this;
}

QorSockets& QorSockets::operator>>(float& value)
{
  if (IsText(_record)) {
    char token[64];
    int rc = StringifiedReceive(token);
    char* end = nullptr;
    value = strtof(token, &end);
    ReadFailed(rc ? rc : (end == token ? QorSockReceiveIncomplete : 0));
  } else {
    float v = 0;
    unsigned block = 0;
    int rc = Receive(&v, sizeof v, &block);
    rc = BlockState(rc, block, sizeof v);
    if (rc == 0) value = v;
    ReadFailed(rc);
  }
  return *this;
}

QorSockets& QorSockets::operator>>(double& value)
{
  if (IsText(_record)) {
    char token[64];
    int rc = StringifiedReceive(token);
    char* end = nullptr;
    value = strtod(token, &end);
    ReadFailed(rc ? rc : (end == token ? QorSockReceiveIncomplete : 0));
  } else {
    double v = 0;
    unsigned block = 0;
    int rc = Receive(&v, sizeof v, &block);
    rc = BlockState(rc, block, sizeof v);
    if (rc == 0) value = v;
    ReadFailed(rc);
  }
  return *this;
}

QorSockets& QorSockets::operator>>(QorSocketText text)
{
  if (!text.buffer || text.size == 0) return *this;
  text.buffer[0] = 0;
  if (IsText(_record)) {
    char token[64];
    int rc = StringifiedReceive(token);
    long long length = -1;
    if (rc == 0) rc = ParseInt(token, &length);
    // The terminator needs a byte as well: a buffer of 8 takes a length of up to 7.
    if (rc == 0 && (length < 0 || (unsigned long long)length >= text.size)) rc = QorSockBlockTooLarge;
    if (rc) {
      // The peer's length is missing or does not fit: the rest of the stream cannot be read in
      // step any more.
      ReadFailed(rc);
      // Close does not clear the read state, so the caller still finds the cause there.
      Close();
      return *this;
    }
    rc = BasicReceive(text.buffer, (unsigned)length, 0);
    if (rc != 0) {
      text.buffer[0] = 0;
      ReadFailed(rc);
      return *this;
    }
    text.buffer[length] = 0;
    char separator = 0;
    rc = BasicReceive(&separator, 1, 0);
    if (rc == 0 && separator != _record->separator) {
      // The text runs on past its length: what follows would be read out of step.
      text.buffer[0] = 0;
      ReadFailed(QorSockBlockTooLarge);
      Close();
      return *this;
    }
    ReadFailed(rc);
    return *this;
  }
  unsigned block = 0;
  int rc = Receive(nullptr, 0, &block); // learns the length; an empty block is consumed here
  if (rc == 0) return *this;
  if (rc != QorSockBlockTooLarge) {
    ReadFailed(rc);
    return *this;
  }
  if (block > text.size) {
    // Too long for the buffer: the block is passed over whole, so the next value is read from the
    // next block and never from this one's bytes.
    ReadFailed(QorSockBlockTooLarge);
    rc = Skip(block);
    if (rc) ReadFailed(rc);
    return *this;
  }
  rc = Receive(text.buffer, text.size, &block);
  if (rc != 0) {
    text.buffer[0] = 0;
    ReadFailed(rc);
    return *this;
  }
  if (block == text.size && !memchr(text.buffer, 0, block)) {
    text.buffer[0] = 0; // no room for the terminator: as long as a block that does not fit
    ReadFailed(QorSockBlockTooLarge);
    return *this;
  }
  // With a buffer of 8, a block of 5 gets its zero at index 5. A block of 8 already holds a zero,
  // so writing the last byte loses no text.
  text.buffer[block < text.size ? block : text.size - 1] = 0;
  return *this;
}

// Consumes a block of the given length with its length prefix: 0, or the failure of the read.
int QorSockets::Skip(unsigned block)
{
  uint32_t length = 0;
  int rc = BasicReceive(&length, 4, 0);
  char discard[4096];
  while (rc == 0 && block > 0) {
    // 10000 bytes go as 4096, 4096 and 1808.
    unsigned n = block < sizeof discard ? block : (unsigned)sizeof discard;
    rc = BasicReceive(discard, n, 0);
    block -= n;
  }
  return rc;
}

// One token up to the separator, at most 63 characters kept: 0, 16388 when the peer closed or the
// read failed first, 16391 when no separator came within 64 bytes.
int QorSockets::StringifiedReceive(char* buffer)
{
  char separator = _record ? _record->separator : '\n';
  for (int i = 0; i < 64; ++i) {
    // Read a byte at a time, because bytes taken past the separator would be lost to the next
    // value.
    int rc = BasicReceive(buffer + i, 1, 0);
    if (rc != 0) {
      // The buffer is terminated on failure as well, since the number operators parse it whatever
      // the result.
      buffer[i] = 0;
      return rc == QorSockNotConnected ? rc : QorSockReceiveFailed;
    }
    if (buffer[i] == separator) {
      buffer[i] = 0;
      return 0;
    }
    if (i == 63) {
      buffer[i] = 0;
      return QorSockReceiveIncomplete;
    }
  }
  return 0;
}
