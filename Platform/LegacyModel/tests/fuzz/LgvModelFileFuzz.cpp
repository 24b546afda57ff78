// Model files from outside: loading refuses or accepts, never crashes or reads past the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // Every window reads; every user value of every element reads or is missing.
    QorIAModel* model = QorIAModel::FromSlot(again);
    QorIAEntity* w = nullptr;
    for (int guard = 0; model->ScanWindows(w, w) == 0 && guard < 100000; ++guard) {
      char name[72];
      w->GetBasicProperty(0, name, 72);
      int32_t type = 0;
      double eye[3], sight[3], up[3], distance, angle, zoom;
      model->ReadWindow(w, type, eye, sight, up, distance, angle, zoom);
    }
    // Every note text and line of every element reads within its bounds.
    for (const auto& [n, e] : Lgv::Session::Get().FindModel(again)->elements) {
      int32_t texts = 0, err = 0, handle = 1, code = 178, one = 1, unused = 0;
      for (int32_t j = 0; j <= 10; ++j) {
        double v = 0;
        gmbrat(&again, &n, &code, &handle, "REQUPLF ", &one, "RTBPLF  ", &j, &unused, &v, &err, 8, 8);
      }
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
    // The raw-record walk gives every record once, each within its words, and writes each back unchanged.
    int32_t mode = 1, zero = 0, element = 0, type = 0, count = 0, lead = 0, given = 0, records = 0;
    int32_t* words = nullptr;
    igraplus(&mode, &zero);
    while (QorLgvNextRawRecord(&element, &type, &words, &count, &lead)) {
      const std::vector<int32_t> copy(words, words + count);
      if (lead != count || QorLgvWriteRawRecord(&element, &type, copy.data(), &count) != 0) __builtin_trap();
      ++given;
    }
    for (const auto& [n, e] : Lgv::Session::Get().FindModel(again)->elements) records += int32_t(e.records.size());
    if (given != records) __builtin_trap();
  }
  Lgv::Session::Get().CloseAll();
  return 0;
}
