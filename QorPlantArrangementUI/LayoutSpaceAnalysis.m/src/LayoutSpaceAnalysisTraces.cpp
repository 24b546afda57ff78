/*
 * Hands out static traces built on the first call; channel 0 gives the first, 7 the third.
 */
#include "LayoutSpaceAnalysisTraces.h"

QorTrace& HixSpaceAnl(int iChannel)
{
  static QorTrace one("HixSpaceAnl1", "HixSpaceAnl1 Trace ", 0, "STDERR", 1024);
  static QorTrace two("HixSpaceAnl2", "HixSpaceAnl2 Trace ", 0, "STDERR", 1024);
  static QorTrace three("HixSpaceAnl3", "HixSpaceAnl3 Trace ", 0, "STDERR", 1024);
  return iChannel <= 1 ? one : iChannel == 2 ? two : three;
}
