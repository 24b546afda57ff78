// What a server sends back, read by the client: any bytes give a result or a failure of the call, never a
// fault, a hang or a leak of the objects they name.
#include "QorOutOfProcess.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  QorAutomationReadReplyForTests(data, size);
  return 0;
}
