// Fuzz target of the socket readers (>> in both protocols): the input's first byte chooses the
// protocol, the next eight the values read in turn (int, float, double or a text buffer of some
// size), the rest is the peer's stream, which then ends.
#include "ThreadKit/QorSocketConnector.h"
#include "ThreadKit/QorSockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 9 || size > 60000) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  if (write(ends[1], data + 9, size - 9) != (ssize_t)(size - 9)) {
    close(ends[0]);
    close(ends[1]);
    return 0;
  }
  shutdown(ends[1], SHUT_WR);
  QorSocketConnector unused;
  QorSockets reader((unsigned)ends[0], &unused); // an accepted connection; closes its end
  if (data[0] & 1) reader.SetProtocol(QorSockText);
  for (int i = 0; i < 64 && reader.GetReadState() != QorSockReceiveFailed && reader.GetHandler() != 0xFFFFFFFFu; ++i) {
    uint8_t op = data[1 + i % 8];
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
      char text[64];
      reader >> QorSocketText{text, (unsigned)(op >> 2) + 1};
      break;
    }
    }
  }
  close(ends[1]);
  return 0;
}
