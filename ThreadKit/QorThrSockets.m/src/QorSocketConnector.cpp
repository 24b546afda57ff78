/*
 * Opens a listening TCP socket on an IPv4 address and hands out the connections that arrive on it.
 * Copies of a connector share one reference-counted record, so declaring through one copy shows in
 * the others, and the last one dropped closes the socket. The port and address are set first;
 * Declare then binds and listens, and must succeed before Accept, GetPort and GetHandler give
 * useful results. Accept wraps a new descriptor in a QorSockets object that the caller owns.
 */
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"
#include "ThreadKit/QorThreads.h"
#include "QorThrSocketStart.h"
#include "QorThrTrace.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

void QorThrStartSockets()
{
  static std::once_flag once;
  std::call_once(once, [] { QorThrTraceInit(); });
}

struct QorSocketConnectorRecord {
  int state = QorSockConnectorCreated;
  int socket = -1;
  unsigned short port = 0; // network byte order
  char hostName[256] = {};
  int backlog = 10;
  unsigned long threadId = 0;
  in_addr address{htonl(INADDR_LOOPBACK)};
  std::atomic<int> refs{1};
};

QorSocketConnector::QorSocketConnector(unsigned short port, int backlog)
{
  QorThrStartSockets();
  _record = new QorSocketConnectorRecord;
  _record->port = htons(port);
  _record->backlog = backlog;
}

QorSocketConnector::QorSocketConnector(const QorSocketConnector& other) : _record(other._record)
{
  if (_record) _record->refs.fetch_add(1);
}

QorSocketConnector& QorSocketConnector::operator=(const QorSocketConnector& other)
{
  if (_record == other._record) return *this;
  if (other._record) other._record->refs.fetch_add(1);
  Drop();
  _record = other._record;
  return *this;
}

void QorSocketConnector::Drop()
{
  QorSocketConnectorRecord* r = _record;
  _record = nullptr;
  // fetch_sub returns the count before the subtraction: 2 means another copy still holds the
  // record, 1 means this was the last.
  if (!r || r->refs.fetch_sub(1) != 1) return;
  if (r->socket >= 0) close(r->socket);
  delete r;
}

QorSocketConnector::~QorSocketConnector() { Drop(); }

// Accepts numeric IPv4 text, not host names, and takes effect at the next bind. Text that does not
// parse returns -1 and leaves the earlier address in place.
int QorSocketConnector::SetAddress(const char* address)
{
  if (!_record) return QorSockNoRecord;
  in_addr a{};
  if (!address || inet_pton(AF_INET, address, &a) != 1) return -1;
  _record->address = a;
  return 0;
}

int QorSocketConnector::Declare()
{
  QorSocketConnectorRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (r->state == QorSockConnectorDeclared && r->socket >= 0) return 0;
  // A failure below returns with this state and without a socket in the record, so the getters
  // report nothing and Declare can be called again.
  r->state = QorSockConnectorDeclaring;
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    perror("QorSocketConnector::Declare : socket");
    return QorSockDeclareSocket;
  }
  int reuse = 0;
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
    perror("QorSocketConnector::Declare : setsockopt");
    close(s);
    return QorSockDeclareOption;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = r->port;
  addr.sin_addr = r->address;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    perror("QorSocketConnector::Declare : bind");
    close(s);
    return QorSockDeclareBind;
  }
  if (listen(s, r->backlog) != 0) {
    perror("QorSocketConnector::Declare : listen");
    close(s);
    return QorSockDeclareListen;
  }
  // Port 0 lets the kernel choose; getsockname fetches the port really bound, so a request for 0
  // that got 40000 makes GetPort return 40000.
  socklen_t len = sizeof addr;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    perror("QorSocketConnector::DECLARE : getsockname()");
    close(s);
    return QorSockDeclareName;
  }
  r->socket = s;
  r->port = addr.sin_port;
  r->threadId = QorThreads::GetCurrentThreadId();
  gethostname(r->hostName, sizeof r->hostName);
  // gethostname may leave a truncated name without a terminator.
  r->hostName[sizeof r->hostName - 1] = 0;
  r->state = QorSockConnectorDeclared;
  return 0;
}

int QorSocketConnector::DeclareAs(const char* service, unsigned short* port, int declareNow, const char* protocol)
{
  servent* entry = service ? getservbyname(service, protocol) : nullptr;
  if (!entry) return QorSockUnknownService;
  if (port) *port = ntohs((unsigned short)entry->s_port);
  if (!_record) return QorSockNoRecord;
  // s_port is already in network order, so it is stored without htons; the caller's copy above is
  // converted to host order.
  _record->port = (unsigned short)entry->s_port;
  return declareNow ? Declare() : 0;
}

unsigned short QorSocketConnector::GetPort()
{
  if (!_record || _record->state != QorSockConnectorDeclared) return 0xFFFF;
  return ntohs(_record->port);
}

unsigned int QorSocketConnector::GetHandler()
{
  // Cast to int this is -1, which the waiter refuses to register.
  if (!_record || _record->state != QorSockConnectorDeclared) return 0xFFFFFFFFu;
  return (unsigned int)_record->socket;
}

int QorSocketConnector::Accept(QorSockets** result)
{
  QorSocketConnectorRecord* r = _record;
  if (!r) return QorSockNoRecord;
  if (!result) return QorSockNoResultPlace;
  *result = nullptr;
  if (r->state != QorSockConnectorDeclared || r->socket < 0) return QorSockNotDeclared;
  int s = -1;
  for (int attempt = 0; attempt <= 10000; ++attempt) {
    s = accept4(r->socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0 || errno != EINTR) break;
  }
  // errno is left as accept4 set it: the waiter reads it to tell a lack of descriptors from other
  // failures.
  if (s < 0) return QorSockAcceptFailed;
  *result = new QorSockets((unsigned int)s, this);
  return 0;
}
