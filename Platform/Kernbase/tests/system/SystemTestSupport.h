#pragma once
// Helpers of the system-service tests.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "QorTestSupport.h"

// Switches LC_NUMERIC of the process to a locale whose decimal point is a comma, built for the test with
// localedef; Active() is false when it cannot be built. The former locale is restored at scope end.
class ScopedCommaLocale
{
public:
  ScopedCommaLocale()
  {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    _old = old ? old : "C";
    _dir.Write("comma.def", "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    std::string cmd = "localedef -c -i '" + _dir.File("comma.def") + "' -f ANSI_X3.4-1968 '" + _dir.File("qorcomma") +
                      "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == -1)
      return;
    ScopedEnv locpath("LOCPATH", _dir.Path().c_str());
    _active = std::setlocale(LC_NUMERIC, "qorcomma") != nullptr;
  }
  ~ScopedCommaLocale() { std::setlocale(LC_NUMERIC, _old.c_str()); }
  bool Active() const { return _active; }

private:
  TempDir _dir;
  std::string _old;
  bool _active = false;
};

inline std::string ReadWhole(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Readable failure messages for the platform strings.
#include "Kernbase/QorString.h"
#include "Kernbase/QorUnicodeString.h"
#include <ostream>
inline void PrintTo(const QorUnicodeString& s, std::ostream* os) { *os << '"' << s.CastToCharPtr() << '"'; }
inline void PrintTo(const QorString& s, std::ostream* os) { *os << '"' << s.CastToCharPtr() << '"'; }
