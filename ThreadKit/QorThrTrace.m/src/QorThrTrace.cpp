/*
 * Writes trace lines to standard output, standard error or a TCP listener, as environment
 * variables choose. The first call to QorThrTraceInit reads them, opens the connection if one is
 * asked for and sets the switch that gates event lines. Error lines run this initialisation
 * themselves and need just a destination. Both kinds are formatted, prefixed with the thread and
 * written under one lock, so lines from different threads do not mix.
 */
#include "QorThrTrace.h"
#include "ThreadKit/QorThreads.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

std::atomic<int> QorThrTraceThreadSwitch{0};

namespace {

enum Destination { Nowhere = 0, ToStdout = 1, ToStderr = 2, ToListener = 3 };

struct TraceState {
  std::mutex lock;
  int socketSwitch = 0;
  int destination = Nowhere;
  FILE* console = stderr;
  int connection = -1;
  unsigned short port = 0;
  const char* host = nullptr;
};

TraceState& State()
{
  // Never deleted, so threads that still trace while static objects are being destroyed find it
  // intact.
  static TraceState* s = new TraceState; // lives until the process ends
  return *s;
}

std::once_flag gInitOnce;

// Connects to the trace listener; the socket or -1.
int OpenConnection(const char* host, unsigned short port)
{
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) {
    perror("thread_cnx socket");
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (host && *host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
      perror("thread_cnx  gethostbyname");
      close(s);
      return -1;
    }
    addr.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  } else {
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    perror("thread_cnx connect");
    close(s);
    return -1;
  }
  return s;
}

// "PORT:<n>": connect; destination 3, or 2 when that fails.
void ChoosePort(TraceState& st, const char* value)
{
  // The number starts after the 5 characters of the prefix: PORT:5000 gives 5000, while PORT:70000
  // is out of range and falls back to standard error.
  long port = strtol(value + 5, nullptr, 10);
  st.connection = (port > 0 && port < 65536) ? OpenConnection(st.host, (unsigned short)port) : -1;
  // OpenConnection reports its own failures, so this message covers just a port number it was not
  // given.
  if (st.connection < 0 && !(port > 0 && port < 65536)) {
    errno = EINVAL;
    perror("thread_cnx connect");
  }
  if (st.connection >= 0) {
    st.port = (unsigned short)port;
    st.destination = ToListener;
  } else {
    st.destination = ToStderr;
    st.console = stderr;
  }
}

void Initialise()
{
  TraceState& st = State();
  st.destination = Nowhere;
  st.console = stderr;
  // Read before the variables below, since ChoosePort connects to this host.
  st.host = getenv("QorThrDebug_Host");
  int threadSwitch = 0;
  if (const char* v = getenv("QorThrDebug")) {
    // A value other than the three forms still turns the switch on but sets no destination, so
    // nothing is written.
    threadSwitch = -1;
    if (strcmp(v, "STDERR") == 0) {
      st.destination = ToStderr;
      st.console = stderr;
    } else if (strcmp(v, "STDOUT") == 0) {
      st.destination = ToStdout;
      st.console = stdout;
    } else if (strncmp(v, "PORT:", 5) == 0) {
      ChoosePort(st, v);
    }
  }
  if (const char* v = getenv("QorSocketDebug")) {
    st.socketSwitch = -1;
    // QorThrDebug wins: this variable picks the destination only when the other is unset. Unlike
    // there, an unrecognised value means standard error.
    if (!threadSwitch) {
      st.destination = ToStderr;
      st.console = stderr;
      if (strcmp(v, "STDOUT") == 0) {
        st.destination = ToStdout;
        st.console = stdout;
      } else if (strncmp(v, "PORT:", 5) == 0) {
        ChoosePort(st, v);
      }
    }
  }
  // Stored last, after the destination has been chosen; until then event lines are dropped at the
  // switch.
  QorThrTraceThreadSwitch.store(threadSwitch, std::memory_order_release);
}

void WriteLine(const char* text)
{
  TraceState& st = State();
  if (st.destination == Nowhere) return;
  QorThreads* emitter = QorThreads::GetCurrentThread();
  char line[1500];
  snprintf(line, sizeof line, "| tid=%d | emt=0x%lx | %s", (int)QorThreads::GetCurrentThreadId(),
           QOR_THR_ADDR(emitter), text);
  std::lock_guard<std::mutex> guard(st.lock);
  if (st.destination == ToStdout || st.destination == ToStderr) {
    fputs(line, st.console);
    fflush(st.console);
  } else if (st.destination == ToListener && st.connection >= 0) {
    // The zero goes out too, giving the listener a mark between lines in a stream without
    // boundaries.
    size_t left = strlen(line) + 1; // with its terminating zero
    const char* p = line;
    while (left > 0) {
      ssize_t n = send(st.connection, p, left, MSG_NOSIGNAL);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;
      }
      p += n;
      left -= (size_t)n;
    }
  }
}

void WriteFormatted(const char* format, va_list args)
{
  char text[1000];
  vsnprintf(text, sizeof text, format, args);
  WriteLine(text);
}

} // namespace

int QorThrTraceInit()
{
  std::call_once(gInitOnce, Initialise);
  return QorThrTracing() ? 1 : 0;
}

void QorThrTraceEvent(const char* format, ...)
{
  if (!QorThrTracing()) return;
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
}

void QorThrTraceAlways(const char* format, ...)
{
  // Lets error lines work even when nothing else has initialised the trace yet.
  QorThrTraceInit();
  if (State().destination == Nowhere) return;
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
}
