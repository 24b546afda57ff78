// A message class of an application library, reached by receivers through the dictionary.
#include "ThreadKit/QorThrMessage.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Carries a string of bytes: StreamData copies it into a malloc'd block of at least one byte, and
// UnstreamData replaces it with the bytes received.
class QorThrTestMsg : public QorThrMessage {
public:
  const char* IsA() override { return "QorThrTestMsg"; }
  const char* GetLoadName() override { return "ThrTestMessages"; }
  long StreamData(void** data, long* size) override
  {
    *size = (long)_bytes.size();
    *data = malloc(_bytes.size() ? _bytes.size() : 1);
    if (!_bytes.empty()) memcpy(*data, _bytes.data(), _bytes.size());
    return 0;
  }
  long UnstreamData(const void* data, long size) override
  {
    // Null data gives an empty string whatever the size says.
    _bytes.assign(static_cast<const char*>(data ? data : ""), data ? (size_t)size : 0);
    return 0;
  }

private:
  std::string _bytes;
};

QOR_THR_MESSAGE_CLASS(QorThrTestMsg, "ThrTestMessages")
