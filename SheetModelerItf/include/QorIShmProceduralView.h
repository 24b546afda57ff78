#pragma once
// QorIShmProceduralView: marker of the procedural view.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// No operation of its own.
#define QorIShmProceduralView_OPS(X)

QOR_DECLARE_INTERFACE(QorIShmProceduralView, QorBaseUnknown, QorIShmProceduralView_OPS)
#pragma GCC visibility pop
