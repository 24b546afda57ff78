// Fuzz target of the socket readers (>> in both protocols): the input's first byte chooses the
// protocol, the next eight the values read in turn (int, float, double or a text buffer of some
// size), the rest is the peer's stream, which then ends. Besides not crashing, the readers must stay
// in step with the stream: in the binary protocol a value read takes its whole block or nothing (a
// text, whatever its length, always its whole block); in the text protocol a text read either ends
// right after its separator or closes the connection.
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Bytes of the stream read so far.
size_t Consumed(int socket, size_t total)
{
  int pending = 0;
  if (ioctl(socket, FIONREAD, &pending) != 0 || pending < 0) return total;
  return total - (size_t)pending;
}

void OutOfStep(const char* what, size_t before, size_t after)
{
  fprintf(stderr, "reader out of step (%s): from byte %zu to %zu\n", what, before, after);
  abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 9 || size > 60000) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  const uint8_t* stream = data + 9;
  size_t total = size - 9;
  if (write(ends[1], stream, total) != (ssize_t)total) {
    close(ends[0]);
    close(ends[1]);
    return 0;
  }
  shutdown(ends[1], SHUT_WR);
  QorSocketConnector unused;
  QorSockets reader((unsigned)ends[0], &unused); // an accepted connection; closes its end
  bool text = data[0] & 1;
  if (text) reader.SetProtocol(QorSockText);
  int state = 0; // what the last value read could not read
  for (int i = 0; i < 64 && state != QorSockReceiveFailed && reader.GetHandler() != 0xFFFFFFFFu; ++i) {
    uint8_t op = data[1 + i % 8];
    size_t before = Consumed(ends[0], total);
    reader.ClearReadState();
    switch (op & 3) {
    case 0: {
      int v = 0;
      reader >> v;
      break;
    }
    case 1: {
      float v = 0;
      reader >> v;
      break;
    }
    case 2: {
      double v = 0;
      reader >> v;
      break;
    }
    default: {
      char buffer[64];
      reader >> QorSocketText{buffer, (unsigned)(op >> 2) + 1};
      break;
    }
    }
    state = reader.GetReadState();
    if (reader.GetHandler() == 0xFFFFFFFFu) break; // closed: nothing more is read
    size_t after = Consumed(ends[0], total);
    if (!text && total - before >= 4) {
      const uint8_t* b = stream + before;
      size_t end = before + 4 + (((size_t)b[0] << 24) | ((size_t)b[1] << 16) | ((size_t)b[2] << 8) | b[3]);
      bool whole = end <= total;
      if (whole && after != end && ((op & 3) == 3 || after != before)) OutOfStep("binary", before, after);
    }
    if (text && (op & 3) == 3 && state == 0 && (after == before || stream[after - 1] != '\n'))
      OutOfStep("text", before, after);
  }
  close(ends[1]);
  return 0;
}
