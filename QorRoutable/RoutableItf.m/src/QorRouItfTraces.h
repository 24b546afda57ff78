#pragma once
// The library's three trace channels, made by each source unit that includes this header at load and
// destroyed at unload.
#include "Kernbase/QorTrace.h"

namespace {
QorTrace RoutableIntf1("RoutableIntf1", "RoutableItf1 Trace ", 0, "STDERR", 1024);
QorTrace RoutableIntf2("RoutableIntf2", "RoutableItf2 Trace ", 0, "STDERR", 1024);
QorTrace RoutableIntf3("RoutableIntf3", "RoutableItf3 Trace ", 0, "STDERR", 1024);
}  // namespace
