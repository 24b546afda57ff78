#pragma once
// Sketches shared by the part-modeler and part-design tests and their fixture libraries.
#include "QorSketcherInterfaces/QorSketcher.h"

// A closed w x h rectangle with its corner at (x0, y0), on the plane z parallel to XY, auto-constrained;
// the four line identifiers go to oLines when given. Not inserted in the procedural view. Empty when the
// container makes no sketches.
inline QorISpecObject_var QorPrtTestRectangle(QorBaseUnknown* iContainer, double x0, double y0, double w, double h,
                                              double z = 0.0, int* oLines = nullptr)
{
  QorISketchFactory_var f(iContainer);
  if (!f) return QorISpecObject_var();
  QorISpecObject_var s = f->CreateSketch(QorMathPoint(0, 0, z), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                                         QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  if (!sk) return QorISpecObject_var();
  sk->OpenEdition();
  const int lines[4] = {sk->CreateLine(x0, y0, x0 + w, y0), sk->CreateLine(x0 + w, y0, x0 + w, y0 + h),
                        sk->CreateLine(x0 + w, y0 + h, x0, y0 + h), sk->CreateLine(x0, y0 + h, x0, y0)};
  sk->CreateAutoConstraints(0, 255, 1);
  if (oLines)
    for (int i = 0; i < 4; ++i) oLines[i] = lines[i];
  return s;
}
