#pragma once
// The part's update as the benchmarks run it: its diagnostic, "" when it succeeds.
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

#include <string>

namespace QorBench {
inline std::string UpdatePart(const QorISpecObject_var& iPart)
{
  try {
    QorMfUpdatePart(iPart);
  } catch (QorMfErrUpdate* e) {
    std::string text = e->GetDiagnostic().ToUtf8();
    e->Flush();
    return text.empty() ? "update error" : text;
  } catch (QorError* e) {
    e->Flush();
    return "error";
  }
  return "";
}
}  // namespace QorBench
