// Store files found on disk: any bytes open as a whole store or are refused, never fault, and are never
// changed by a refused open.
#include "QorPdmStandInDb.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string folder = [] {
    char name[] = "/tmp/qor-store-fuzz-XXXXXX";
    const char* made = ::mkdtemp(name);
    return std::string(made ? made : "/tmp");
  }();
  std::string store = folder + "/standin.sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((store + suffix).c_str());
  if (std::FILE* f = std::fopen(store.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ::setenv("QOR_PDM_STANDIN_STORE", store.c_str(), 1);
  QorPdmDatabase db;
  bool opened = QorPdmStoreOpen(db, false);
  QorPdmStoreClose();
  if (!opened) {
    std::string after;
    if (std::FILE* f = std::fopen(store.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) after.append(buffer, n);
      std::fclose(f);
    }
    if (after != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
  }
  return 0;
}
