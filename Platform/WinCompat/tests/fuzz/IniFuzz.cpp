// INI text: any bytes are looked up without fault.
#include "WinCompat/QorWinServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size), out;
  QorIniLookup(text, "Orvex", "OutOfProcess", out);
  QorIniLookup(text, "", "", out);
  return 0;
}
