#pragma once
// Item of the component lists handed out by sets, documents, views and datum systems; readers query
// each item for the interface they need.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

QOR_DECLARE_INTERFACE(QorITPSComponent, QorBaseUnknown, QOR_NO_OPS)
#pragma GCC visibility pop
