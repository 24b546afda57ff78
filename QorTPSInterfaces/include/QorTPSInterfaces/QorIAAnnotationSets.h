/*
 * Extends the collection interface with one operation, Item, which takes an index and hands back
 * an annotation set through a reference parameter.
 */
#pragma once
// Automation interface "AnnotationSets" of annotations; declared only.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"
#include "QorTPSInterfaces/QorIAAnnotationSet.h"

#define QorIAAnnotationSets_OPS(X) \
  X(HRESULT, Item, (long iIndex, QorIAAnnotationSet*& oItem), (iIndex, oItem), )
QOR_DECLARE_INTERFACE(QorIAAnnotationSets, QorIACollection, QorIAAnnotationSets_OPS)
#pragma GCC visibility pop
