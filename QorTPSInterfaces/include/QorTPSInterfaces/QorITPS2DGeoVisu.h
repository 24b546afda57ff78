#pragma once
// Visualisation of a tolerancing object in the browser's 2D viewer (adds nothing to QorIVisu).
#pragma GCC visibility push(default)
#include "QorVisualization/QorIVisu.h"

QOR_DECLARE_INTERFACE(QorITPS2DGeoVisu, QorIVisu, QOR_NO_OPS)
#pragma GCC visibility pop
