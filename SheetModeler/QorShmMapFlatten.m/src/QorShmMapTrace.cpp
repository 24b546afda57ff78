/*
 * Each accessor builds its trace channel once, on first call, and then returns that same object to
 * callers.
 */
#include "QorShmMapTrace.h"

#include "Kernbase/QorEnv.h"

QorTrace& QorShmMapTrace()
{
  static QorTrace trace("ShmMap", "[ShmMap] ", 0, "STDERR", 1024);
  return trace;
}

QorTrace& QorShmTopoTrace()
{
  static QorTrace trace("ShmTopoTrace", "Trace de ShmTopoTrace", 0, "STDERR", 1024);
  return trace;
}

int QorShmMapDumpAsked() { return QorGetEnv("MAP_DUMP") != nullptr ? 1 : 0; }
