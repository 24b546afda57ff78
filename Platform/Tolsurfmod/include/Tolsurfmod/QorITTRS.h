/*
 * Declares the interface of a related surface from a table of operations, together with the list
 * type its operations exchange. Both natures answer GetComposingTTRS with a list of base objects,
 * so a caller asks GetNature to know whether the items are TTRS or surface elements.
 */
#pragma once
// Related surface (TTRS): an elementary TTRS is made of surfaces, a composed TTRS of other TTRS.
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "Tolsurfmod/QorIRGE.h"

QOR_DECLARE_LISTV(QorBaseUnknown_var);

// Natures answered by GetNature.
enum QorTTRSNature { QorTTRSElementary = 0, QorTTRSComposed = 1 };

// A row gives the return type, the name, the typed parameters and the same parameters as bare
// arguments, so the last two must agree in order. The Reserved numbers are row positions, as
// Reserved5 is the fifth row and Reserved12 the twelfth; a row inserted above them would shift
// that numbering.
#define QorITTRS_OPS(X)                                                                                      \
  X(HRESULT, GetTTRSClass, (int& oTTRSClass), (oTTRSClass), )                                               \
  X(HRESULT, GetRGE, (QorIRGE_var & oRGE), (oRGE), )                                                        \
  X(int, GetNature, (), (), )                                                                               \
  X(HRESULT, GetComposingTTRS, (QorListValQorBaseUnknown_var & ioComposing), (ioComposing), )               \
  X(HRESULT, Reserved5, (), (), )                                                                           \
  X(HRESULT, Reserved6, (), (), )                                                                           \
  X(HRESULT, GetConstructedRGEs, (QorListValQorBaseUnknown_var & ioRGEs), (ioRGEs), )                       \
  X(HRESULT, Reserved8, (), (), )                                                                           \
  X(HRESULT, Reserved9, (), (), )                                                                           \
  X(int, IsUnmarked, (), (), )                                                                              \
  X(int, GetEnvelopeState, (), (), )                                                                        \
  X(HRESULT, Reserved12, (), (), )
QOR_DECLARE_INTERFACE(QorITTRS, QorBaseUnknown, QorITTRS_OPS)
#pragma GCC visibility pop
