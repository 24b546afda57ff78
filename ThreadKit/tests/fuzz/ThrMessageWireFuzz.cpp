// Fuzz target of the connection reader: the input is a peer's byte stream, written to a socket in
// pieces whose sizes the first byte chooses and read after each piece, into a queue of small bound
// that is emptied whenever the reader stops for it.
#include "QorThrWire.h"
#include "ThreadKit/QorThrMessageQueue.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void Empty(QorThrMessageQueue& queue)
{
  if (QorThrMessage** all = queue.GetMessages()) {
    for (QorThrMessage** m = all; *m; ++m) (*m)->Release();
    free(all);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0) return 0;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  size_t piece = (size_t)(data[0] % 32) * 37 + 1;
  QorThrMessageQueue queue;
  {
    QorThrConnectionReader reader;
    int result = QorThrConnectionReader::Open;
    for (size_t at = 1; at < size && result != QorThrConnectionReader::Failed; at += piece) {
      size_t n = std::min(piece, size - at);
      if (write(ends[1], data + at, n) != (ssize_t)n) break;
      result = reader.Pump(ends[0], &queue, 4);
      while (result == QorThrConnectionReader::Full) {
        Empty(queue);
        result = reader.Drain(&queue, 4);
      }
    }
    // The same stream given directly, in one piece.
    QorThrConnectionReader direct;
    while (direct.Feed(reinterpret_cast<const char*>(data + 1), size - 1, &queue, 0) == QorThrConnectionReader::Full) {
    }
  }
  Empty(queue);
  close(ends[0]);
  close(ends[1]);
  return 0;
}
