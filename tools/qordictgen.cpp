// Writes the dictionary file of a library: loads it and lists the records it registered.
#include "Kernbase/QorDictionary.h"
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: qordictgen <library.so> <output.qordict>\n");
    return 2;
  }
  // Only the records the library registers itself are written: no dictionary file is read.
  setenv("QOR_DICTIONARY_PATH", "/nonexistent", 1);
  if (!dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL)) {
    std::fprintf(stderr, "qordictgen: %s\n", dlerror());
    return 1;
  }
  if (!QorDictionaryWriteFile(argv[1], argv[2])) {
    std::fprintf(stderr, "qordictgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
