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
    // Every note text and line of every element reads within its bounds.
    for (const auto& [n, e] : Lgv::Session::Get().FindModel(again)->elements) {
      int32_t texts = 0, err = 0;
      tcgltn(&n, &texts, &err);
      for (int32_t t = 0; t <= texts + 1; ++t) {
        int32_t lines = 0;
        tcglts(&n, &t, &lines, &err);
        for (int32_t l = 0; l <= lines + 1; ++l) {
          char line[16];
          int32_t length = 0;
          tcgltl(&n, &t, &l, &length, line, &err, int32_t(sizeof line));
        }
      }
    }
  }
  Lgv::Session::Get().CloseAll();
  return 0;
}
