// Fuzz target: dialog descriptions given to the builder, controls made under a fresh panel each time.
#include "Dlgpanel/QorDlgBuilder.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  auto* panel = new QorDlgDialog(nullptr, "FuzzPanel", 0);
  QorDlgBuilder builder;
  if (builder.BuildFromText(panel, std::string(reinterpret_cast<const char*>(data), size)) == 0 &&
      builder.GetError().empty())
    __builtin_trap();  // a refusal always says why
  panel->Release();
  QorDiaEngineServices::Reset();
  return 0;
}
