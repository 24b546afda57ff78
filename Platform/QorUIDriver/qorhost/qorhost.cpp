// qorhost: the scriptable stand-in for the interactive platform. Runs a script of user actions on a
// headless session and reports each command's panels and messages as text.
//
//   qorhost <script-file>
//
// Exit code: 0 when every action and check succeeded, 1 at the first failing action or check, the first line
// refused (by qorhost, or by its command's error notice) or the first line that leaves a feature in error
// without expecting it (after printing what is relevant), 2 on a malformed line or an unreadable script. The script format is
// described in docs/qorhost-script.md.
#include "QorHostRunner.h"
#include "QorHostScript.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: qorhost <script-file>\n";
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(argv[1], ec)) {
    std::cerr << "qorhost: " << argv[1] << " is a folder, not a script\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    std::cerr << "qorhost: cannot read " << argv[1] << "\n";
    return 2;
  }
  // Unclosed quotes and unknown commands are found before anything runs; wrong arguments when the
  // line is reached.
  QorHostScript script;
  size_t bad = 0;
  std::string why = QorHostParse(text.str(), script, bad);
  if (!why.empty()) {
    std::cerr << argv[1] << ":" << bad << ": " << why << "\n";
    return 2;
  }
  int status = 0;
  {
    QorHostRunner host;
    for (size_t i = 0; i < script.words.size() && status == 0; ++i) {
      if (script.words[i].empty()) continue;
      std::cout << "> " << script.lines[i] << "\n";
      try {
        status = host.Run(script.words[i]);
      } catch (const QorHostMalformed& m) {
        std::cerr << argv[1] << ":" << i + 1 << ": " << m.why << "\n";
        status = 2;
      }
      std::cout.flush();
    }
  }
  std::cout << (status == 0 ? "OK\n" : status == 1 ? "FAILED\n" : "MALFORMED\n");
  return status;
}
