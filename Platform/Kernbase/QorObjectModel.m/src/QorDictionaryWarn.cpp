#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

static std::atomic<int> gWarnings{0};

int QorDictionaryWarningCount() { return gWarnings.load(); }

void QorDictionaryWarn(const std::string& text)
{
  ++gWarnings;
  if (getenv("QOR_TRACE")) std::fprintf(stderr, "[QorDictionary] %s\n", text.c_str());
}
