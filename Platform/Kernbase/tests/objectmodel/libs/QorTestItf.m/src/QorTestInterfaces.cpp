/*
 * Gives the three test interfaces their identifiers and keeps the process-wide state through which
 * fixtures report to tests.
 */
#include "QorTestInterfaces.h"
#include <map>
#include <string>

QOR_IMPLEMENT_INTERFACE(QorITestRoot, QorBaseUnknown, "{7D0F3A51-1C2B-4E8A-9F10-2B6C3D4E5F01}", "QorTestItf")
QOR_IMPLEMENT_INTERFACE(QorITestDerived, QorITestRoot, "{7D0F3A51-1C2B-4E8A-9F10-2B6C3D4E5F02}", "QorTestItf")
QOR_IMPLEMENT_INTERFACE(QorITestOther, QorBaseUnknown, "{7D0F3A51-1C2B-4E8A-9F10-2B6C3D4E5F03}", "QorTestItf")

IID gQorTestLastPrecondIid{};

static std::map<std::string, int>& Counts()
{
  // Made on first use and never destroyed, so constructors and destructors of static objects can
  // count too.
  static auto* m = new std::map<std::string, int>;
  return *m;
}
int QorTestCount(const char* what) { return Counts()[what]; }
void QorTestCountAdd(const char* what) { ++Counts()[what]; }
void QorTestCountReset() { Counts().clear(); }
