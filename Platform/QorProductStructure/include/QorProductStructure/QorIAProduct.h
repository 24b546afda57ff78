#pragma once
// Automation face of a product's attributes, answered by every product and by the root feature of a part
// document. The attributes belong to the reference product (an instance answers its reference's) and are
// stored with it in the document.
//   get_PartNumber, get_Definition, get_Nomenclature, get_DescriptionRef: a new BSTR the caller frees (empty
//     text when never set; the part number defaults to the product's name).
//   get_Source: 1 made, 2 bought, 0 unknown (the default).
//   put_*: store the value; E_FAIL when the object is not a product or part.
// The five base operations: get_Name gives the product's name, the others answer E_NOTIMPL.
#pragma GCC visibility push(default)
#include "Kernbase/QorAutomation.h"

#define QorIAProduct_OPS(X)                                                          \
  X(HRESULT, get_PartNumber, (BSTR & oText), (oText), )                              \
  X(HRESULT, put_PartNumber, (const BSTR& iText), (iText), )                         \
  X(HRESULT, get_Definition, (BSTR & oText), (oText), )                              \
  X(HRESULT, put_Definition, (const BSTR& iText), (iText), )                         \
  X(HRESULT, get_Nomenclature, (BSTR & oText), (oText), )                            \
  X(HRESULT, put_Nomenclature, (const BSTR& iText), (iText), )                       \
  X(HRESULT, get_DescriptionRef, (BSTR & oText), (oText), )                          \
  X(HRESULT, put_DescriptionRef, (const BSTR& iText), (iText), )                     \
  X(HRESULT, get_Source, (long& oSource), (oSource), )                               \
  X(HRESULT, put_Source, (long iSource), (iSource), )
QOR_DECLARE_INTERFACE(QorIAProduct, QorIABase, QorIAProduct_OPS)
#pragma GCC visibility pop
