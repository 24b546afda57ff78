#pragma once
// Objects kept alive until the end of the current command transaction.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"

class QorCleaner {
public:
  // Holds one reference to the object and releases it when the current transaction ends (at once
  // when no transaction is open).
  static void DeleteOnTransactionEnd(QorBaseUnknown* iObject);
};
#pragma GCC visibility pop
