// Fuzz target: formula texts parsed and evaluated with a few argument values.
#include "QorLiteralFeatures/QorKweFormula.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  QorKweFormula f = QorKweFormula::Parse(std::string(reinterpret_cast<const char*>(data), size));
  if (!f.IsValid()) {
    if (f.ErrorText().empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  double v = 0;
  for (const std::vector<double>& args :
       {std::vector<double>{}, std::vector<double>{2, 0.5, -1, 0, 1e300}, std::vector<double>(16, 0.0)})
    f.Evaluate(args, v);
  return 0;
}
