// Fixture text of the stand-in: any bytes load or are refused without fault.
#include "PdmStandIn/QorPdmStandIn.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string error;
  QorPdmStandInReset(std::string(reinterpret_cast<const char*>(data), size), &error);
  QorPdmStandInApplicationFileTypes("Orvex");
  QorPdmStandInConfigValue("$Admin\\Orvex\\BATCH_MODE");
  return 0;
}
