#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorTrace.h"
#include <atomic>
#include <string>

static std::atomic<int> gWarnings{0};

// Number of warnings the dictionary reported (load failures, conflicting records, bad files).
int QorDictionaryWarningCount() { return gWarnings.load(); }

void QorDictionaryWarn(const std::string& text)
{
  ++gWarnings;
  QorKernbaseTrace("QorDictionary").TraPrint(1, text.c_str());
}
