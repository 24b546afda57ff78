// Fuzz target: qorhost script texts through the script reader (lines, words, quotes, comments, the
// command check made before anything runs).
#include "QorHostScript.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  QorHostScript script;
  size_t line = 0;
  const std::string why = QorHostParse(text, script, line);
  // A readable script has the words of every line; a refused one names a line it read.
  if (why.empty() ? script.words.size() != script.lines.size() || line != 0
                  : line < 1 || line > script.lines.size() || script.words.size() != line - 1)
    std::abort();
  for (const std::vector<std::string>& words : script.words)
    if (!words.empty() && !QorHostIsCommand(words[0])) std::abort();
  return 0;
}
