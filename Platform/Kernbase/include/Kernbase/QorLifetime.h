#pragma once
// Weak references: a service that remembers an object without holding a reference asks to be told
// when it is destroyed. Observers run from the object's destructor (after its derived parts are gone,
// so they must not call it), last added first.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"

typedef void (*QorLifetimeObserver)(QorBaseUnknown* dying, void* data);

void QorAddLifetimeObserver(QorBaseUnknown* object, QorLifetimeObserver observer, void* data);
void QorRemoveLifetimeObserver(QorBaseUnknown* object, QorLifetimeObserver observer, void* data);
#pragma GCC visibility pop
