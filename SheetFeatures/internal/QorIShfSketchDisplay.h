#pragma once
// QorIShfSketchDisplay: the display settings of a sketch that the feature library sets without linking the
// user interface. Served on "PRTSketch" by the feature library's user-interface side (SheetFeaturesUI),
// which hands them to the sketch's graphic properties; a sketch answers nothing when that library is absent.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

// SetCheckMode: 1 draws the sketch with its constraint diagnosis, 0 plainly (any non-zero input is 1);
// E_FAIL when the sketch has no graphic properties.
#define QorIShfSketchDisplay_OPS(X) X(HRESULT, SetCheckMode, (int iMode), (iMode), )
QOR_DECLARE_INTERFACE(QorIShfSketchDisplay, QorBaseUnknown, QorIShfSketchDisplay_OPS)
#pragma GCC visibility pop
