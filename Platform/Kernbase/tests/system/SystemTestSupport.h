#pragma once
// Helpers of the system-service tests: environment changes undone at scope end, temporary folders.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

// Sets (or unsets with null) a variable for the scope and restores the former state.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const char* value) : _name(name)
  {
    if (const char* old = std::getenv(name))
      _old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv()
  {
    if (_old)
      ::setenv(_name.c_str(), _old->c_str(), 1);
    else
      ::unsetenv(_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string _name;
  std::optional<std::string> _old;
};

// A fresh folder removed with its content at scope end.
class TempDir
{
public:
  TempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorsys.XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    _path = made ? made : "";
  }
  ~TempDir()
  {
    std::error_code ec;
    if (!_path.empty())
      std::filesystem::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }
  void Write(const std::string& name, const std::string& content) const
  {
    std::ofstream(File(name), std::ios::binary) << content;
  }

private:
  std::string _path;
};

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
