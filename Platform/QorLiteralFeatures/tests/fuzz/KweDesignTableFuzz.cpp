// Fuzz target: design-table texts; a table that parses has rows x columns cells.
#include "QorLiteralFeatures/QorKweTableFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  QorKweTableContent c;
  std::string message;
  if (QorKweTableFile::ParseText(std::string(reinterpret_cast<const char*>(data), size), c, message)) {
    if (c.ColumnCount() == 0 || c.cells.size() != size_t(c.RowCount()) * size_t(c.ColumnCount()) ||
        c.units.size() != c.columns.size())
      __builtin_trap();
  } else if (message.empty()) {
    __builtin_trap();
  }
  return 0;
}
