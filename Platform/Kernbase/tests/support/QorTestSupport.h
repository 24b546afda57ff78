#pragma once
// Helpers shared by the tests of every framework: environment changes undone at scope end, temporary folders.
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
    std::string pattern = (std::filesystem::temp_directory_path() / "qortest.XXXXXX").string();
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
