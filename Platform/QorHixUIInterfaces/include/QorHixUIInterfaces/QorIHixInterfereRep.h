#pragma once
// The temporary representation of the volume an object occupies, shown while interferences are displayed.
//   CreateTempRep: builds the temporary bag once and answers its base representation (null when the object
//     occupies nothing); later calls answer the same without building again.
//   GetTempBagRep: CreateTempRep, then the temporary bag (it holds the base representation).
//   DeleteTempRep: destroys the temporary bag (the base representation with it); 1.
//   SetToNULL: forgets both without destroying them (whoever holds the bag owns it then); 1.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

class Qor3DBagRep;

#define QorIHixInterfereRep_OPS(X)              \
  X(Qor3DBagRep*, CreateTempRep, (), (), )      \
  X(Qor3DBagRep*, GetTempBagRep, (), (), )      \
  X(int, DeleteTempRep, (), (), )               \
  X(int, SetToNULL, (), (), )
QOR_DECLARE_INTERFACE(QorIHixInterfereRep, QorBaseUnknown, QorIHixInterfereRep_OPS)
#pragma GCC visibility pop
