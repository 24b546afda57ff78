#pragma once
// A tolerance seen from the element it applies to. The operations answer values, not result codes.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"

QOR_DECLARE_LISTV(QorBaseUnknown_var);

#define QorITechProdSpecification_OPS(X) \
  X(QorBaseUnknown_var, GetTolerancedElement, (), (), ) \
  X(QorBaseUnknown_var, GetDefaultTolerance, (), (), ) \
  X(QorListValQorBaseUnknown_var, GetDefaultTolerances, (), (), )
QOR_DECLARE_INTERFACE(QorITechProdSpecification, QorBaseUnknown, QorITechProdSpecification_OPS)
#pragma GCC visibility pop
