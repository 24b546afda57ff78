// Fuzz target: qorhost script texts through the script reader (lines, words, quotes, comments, the
// command check made before anything runs); a script read whole is then played on an empty session,
// limited to lines that start no command by name (no workbench, header, class or menu item), with files
// kept to a temporary folder (plain names only) and no rendering.
#include "QorHostRunner.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {
std::string gFolder;

bool PlainName(const std::string& iName)
{
  return !iName.empty() && iName.size() <= 64 && iName[0] != '.' && iName.find('/') == std::string::npos;
}

// The line to play, or false when it is left out; file names are moved into the folder.
bool Confine(std::vector<std::string>& ioWords)
{
  static const std::set<std::string> played = {
      "open", "new", "preselect", "pick", "indicate", "doubleclick", "menu", "properties", "push", "set", "text",
      "spin", "select", "check", "ok", "cancel", "close", "apply", "undo", "redo", "view", "save", "save-as",
      "export-step", "expect-refused", "expect-message", "expect-state", "expect-command", "expect", "expect-title",
      "expect-lines", "expect-sensitive", "expect-visible", "expect-cso", "expect-hso", "expect-pso", "expect-node",
      "expect-volume", "expect-saved", "tree", "dump", "echo"};
  size_t at = 0;
  if (!ioWords.empty() && ioWords[0] == "expect-refused") at = 1;
  if (ioWords.size() <= at || !played.count(ioWords[at])) return false;
  const std::string& cmd = ioWords[at];
  bool names = cmd == "save-as" || cmd == "export-step" ||
               (cmd == "open" && ioWords.size() > at + 1 && ioWords[at + 1] != "part" && ioWords[at + 1] != "product");
  if (names) {
    if (ioWords.size() != at + 2 || !PlainName(ioWords[at + 1])) return false;
    ioWords[at + 1] = gFolder + "/" + ioWords[at + 1];
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::string pattern = (std::filesystem::temp_directory_path() / "qorhost-fuzz.XXXXXX").string();
  if (::mkdtemp(pattern.data())) gFolder = pattern;
  std::atexit([] {
    std::error_code ec;
    if (!gFolder.empty()) std::filesystem::remove_all(gFolder, ec);
  });
  return 0;
}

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
  if (!why.empty() || gFolder.empty()) return 0;

  std::ostringstream shown;
  std::streambuf* out = std::cout.rdbuf(shown.rdbuf());
  {
    QorHostRunner host;
    for (std::vector<std::string> words : script.words) {
      if (!Confine(words)) continue;
      try {
        host.Run(words);
      } catch (const QorHostMalformed&) {
      }
    }
  }
  std::cout.rdbuf(out);
  return 0;
}
