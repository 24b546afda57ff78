// Writes the dictionary file of a library: loads it and lists the records it registered. Fails when one of its
// interfaces or classes clashes with a record of another library (same name, another identifier, or the same
// class defined twice).
//   qordictgen <library.so> <output.qordict>
//   qordictgen --check <folder>       checks every dictionary file of a folder against the others
#include "Kernbase/QorDictionary.h"
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

static int Report(const std::vector<std::string>& conflicts)
{
  for (const std::string& c : conflicts)
    std::fprintf(stderr, "qordictgen: %s\n", c.c_str());
  return conflicts.empty() ? 0 : 1;
}

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: qordictgen <library.so> <output.qordict> | qordictgen --check <folder>\n");
    return 2;
  }
  // Only the records the library registers itself are written: no dictionary file is read.
  setenv("QOR_DICTIONARY_PATH", "/nonexistent", 1);
  if (std::string(argv[1]) == "--check")
    return Report(QorDictionaryConflicts(nullptr, argv[2]));
  if (!dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL)) {
    std::fprintf(stderr, "qordictgen: %s\n", dlerror());
    return 1;
  }
  std::string out = argv[2];
  std::string folder = out.find('/') == std::string::npos ? "." : out.substr(0, out.rfind('/'));
  std::string lib = out.substr(out.rfind('/') + 1);
  lib = lib.substr(0, lib.rfind('.'));
  if (Report(QorDictionaryConflicts(lib.c_str(), folder.c_str()))) {
    unlink(out.c_str());
    return 1;
  }
  if (!QorDictionaryWriteFile(argv[1], argv[2])) {
    std::fprintf(stderr, "qordictgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
