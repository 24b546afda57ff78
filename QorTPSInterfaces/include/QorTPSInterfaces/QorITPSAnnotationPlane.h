/*
 * Lists eleven operations without arguments in a macro and turns the list into an interface; with
 * the base object's 16 slots the table comes to 27, the count the interface table test expects.
 */
#pragma once
// Declared only: nothing implements or calls it.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITPSAnnotationPlane_OPS(X) \
  X(HRESULT, Reserved1, (), (), ) \
  X(HRESULT, Reserved2, (), (), ) \
  X(HRESULT, Reserved3, (), (), ) \
  X(HRESULT, Reserved4, (), (), ) \
  X(HRESULT, Reserved5, (), (), ) \
  X(HRESULT, Reserved6, (), (), ) \
  X(HRESULT, Reserved7, (), (), ) \
  X(HRESULT, Reserved8, (), (), ) \
  X(HRESULT, Reserved9, (), (), ) \
  X(HRESULT, Reserved10, (), (), ) \
  X(HRESULT, Reserved11, (), (), )
QOR_DECLARE_INTERFACE(QorITPSAnnotationPlane, QorBaseUnknown, QorITPSAnnotationPlane_OPS)
#pragma GCC visibility pop
