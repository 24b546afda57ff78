// Model files from outside, then every routine on every element: no crash, no read past a record or buffer,
// and nothing left allocated.
#include <cstddef>
#include <cstdint>
#include <string>

#include "LegacyModel/LgvStore.h"
#include "TpsLgvExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  Lgv::Session& session = Lgv::Session::Get();
  if (int32_t slot = Lgv::LoadModelText(text, error)) {
    TpsLgvExerciseModel(slot);
    if (session.LiveStacks() != 0 || session.LiveBuffers() != 0) __builtin_trap();
  }
  session.CloseAll();
  return 0;
}
