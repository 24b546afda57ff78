#pragma once
// Automation faces of documents.
//   QorIADocument, answered by every document: Close ends the document (as QorDocumentServices::Close);
//     put_ReadOnly sets (non-zero) or clears (0) its read-only state.
//   QorIADocuments, the application's documents collection (QorIAApplication::get_Documents): Open loads a
//     file, or takes the loaded document of that path, and shows it in a window; Item finds a loaded
//     document by a text (its storage name, else its file name) or by its 1-based position. Both give the
//     document with one reference; E_FAIL (Item: DISP_E_BADINDEX for a position out of range) and a null
//     document otherwise. get_Count: the number of loaded documents.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

#define QorIADocument_OPS(X)        \
  X(HRESULT, Close, (), (), )       \
  X(HRESULT, put_ReadOnly, (long iReadOnly), (iReadOnly), )
QOR_DECLARE_INTERFACE(QorIADocument, QorIABase, QorIADocument_OPS)

#define QorIADocuments_OPS(X)                                                                \
  X(HRESULT, Open, (const BSTR& iPath, QorIADocument*& oDocument), (iPath, oDocument), )     \
  X(HRESULT, Item, (const VARIANT& iIndex, QorIADocument*& oDocument), (iIndex, oDocument), )
QOR_DECLARE_INTERFACE(QorIADocuments, QorIACollection, QorIADocuments_OPS)
#pragma GCC visibility pop
