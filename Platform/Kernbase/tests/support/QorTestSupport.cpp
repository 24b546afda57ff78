/*
 * Changes environment and folder state in constructors and undoes it in destructors, so the
 * undoing also runs when a test returns early.
 */
#include "QorTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

ScopedEnv::ScopedEnv(const char* name, const char* value) : _name(name)
{
  // The old value is copied because the setenv or unsetenv below may invalidate the pointer that
  // getenv returned.
  if (const char* old = std::getenv(name))
    _old = old;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
  if (_old)
    ::setenv(_name.c_str(), _old->c_str(), 1);
  else
    ::unsetenv(_name.c_str());
}

TempDir::TempDir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "qortest.XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  _path = made ? made : "";
}

TempDir::~TempDir()
{
  std::error_code ec;
  if (!_path.empty())
    std::filesystem::remove_all(_path, ec);
}

void TempDir::Write(const std::string& name, const std::string& content) const
{
  std::ofstream(File(name), std::ios::binary) << content;
}
