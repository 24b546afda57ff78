#pragma once
// Helpers shared by the tests of every framework (library QorTestSupport): environment changes undone at
// scope end, temporary folders.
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
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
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
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }
  void Write(const std::string& name, const std::string& content) const;

private:
  std::string _path;
};
