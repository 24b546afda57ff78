#pragma once
// QorIShmViewSwitch: marker of a view switch.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// No operation of its own.
#define QorIShmViewSwitch_OPS(X)

QOR_DECLARE_INTERFACE(QorIShmViewSwitch, QorBaseUnknown, QorIShmViewSwitch_OPS)
#pragma GCC visibility pop
