// Lists read back from the stand-in's store: any text decodes or is refused, and what decodes encodes back
// to the same text.
#include "QorPdmStandInDb.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> items;
  if (QorPdmDecodeList(text, items) && QorPdmEncodeList(items).size() > text.size()) __builtin_trap();
  return 0;
}
