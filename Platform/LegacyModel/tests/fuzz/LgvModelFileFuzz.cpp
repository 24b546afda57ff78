// Model files from outside: loading refuses or accepts, never crashes or reads past the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "LegacyModel/LgvStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  int32_t slot = Lgv::LoadModelText(text, error);
  if (slot) {
    // What loads saves to a text that loads again to the same text.
    std::string saved = Lgv::SaveModelText(*Lgv::Session::Get().FindModel(slot));
    int32_t again = Lgv::LoadModelText(saved, error);
    if (!again || Lgv::SaveModelText(*Lgv::Session::Get().FindModel(again)) != saved) __builtin_trap();
  }
  Lgv::Session::Get().CloseAll();
  return 0;
}
