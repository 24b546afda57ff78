#pragma once
// QorIShmMember: marks a feature as a member of the sheet-metal model.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorIShmFeatureView.h"

// No operation of its own.
#define QorIShmMember_OPS(X)

QOR_DECLARE_INTERFACE(QorIShmMember, QorIShmFeatureView, QorIShmMember_OPS)
#pragma GCC visibility pop
