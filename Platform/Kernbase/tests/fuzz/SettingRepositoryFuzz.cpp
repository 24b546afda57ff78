// Fuzz target: setting repository files read by a fresh repository, then saved and read back alike.
#include "Kernbase/QorSettingRepository.h"
#include "Kernbase/QorUnicodeString.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::string gFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  char pattern[] = "/tmp/qorfuzz.settings.XXXXXX";
  if (!::mkdtemp(pattern)) std::abort();
  gFolder = pattern;
  ::setenv("QOR_SETTINGS_DIR", gFolder.c_str(), 1);
  std::atexit([] {
    ::unlink((gFolder + "/Fuzz.settings").c_str());
    ::rmdir(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::ofstream(gFolder + "/Fuzz.settings", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  QorSettingRepository repo("Fuzz");
  int i[4];
  unsigned u[4];
  double d[4];
  QorUnicodeString s[4];
  for (const char* key : {"a", "k", "key", "Code_page", "name"}) {
    (void)repo.ReadSetting(key, i, 4);
    (void)repo.ReadSetting(key, u, 1);
    (void)repo.ReadSetting(key, d, 2);
    (void)repo.ReadSetting(key, s, 1);
    (void)repo.GetValueCount(key);
  }
  // What was read is written back so that it reads the same.
  if (repo.SaveRepository() != S_OK) __builtin_trap();
  QorSettingRepository again("Fuzz");
  for (const char* key : {"a", "k", "key", "Code_page", "name"})
    if (again.GetValueCount(key) != repo.GetValueCount(key)) __builtin_trap();
  return 0;
}
