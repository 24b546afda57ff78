/*
 * Builds three static traces on the first call; numbers outside 1 to 3 are clamped.
 */
#include "QorLayoutAreaTrace.h"

QorTrace& QorLayoutAreaTrace(int iChannel)
{
  static QorTrace t1("LayoutArea1", "LayoutArea1 Trace ");
  static QorTrace t2("LayoutArea2", "LayoutArea2 Trace ");
  static QorTrace t3("LayoutArea3", "LayoutArea3 Trace ");
  return iChannel <= 1 ? t1 : iChannel == 2 ? t2 : t3;
}
