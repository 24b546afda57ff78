#pragma once
// QorIShmFlattenedView: marker of the flattened view.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorIShmViewSwitch.h"

// No operation of its own.
#define QorIShmFlattenedView_OPS(X)

QOR_DECLARE_INTERFACE(QorIShmFlattenedView, QorIShmViewSwitch, QorIShmFlattenedView_OPS)
#pragma GCC visibility pop
