#pragma once
// Arrangement product: every product of a layout.
//   AddArea: a new area product of that late type under this product (or, with iNewDocument, as the root
//     of a new product document named by iDocumentFile, instanced here), between the base and the top
//     plane, solid display when iSolid; E_FAIL and an empty handle when it cannot be made.
//   GetType / SetType: the nomenclature type of the product (empty when never set).
//   IsMovedWith: iFlag 1 when this product (a contour) lies under the area product iArea's father and so
//     keeps its place only if put back after the area moves; 0 otherwise.
#pragma GCC visibility push(default)
#include "Plantitf/QorILayoutArea.h"
#include "QorMathematics/QorMathPlane.h"

#define QorIArrProduct_OPS(X)                                                                                  \
  X(HRESULT, AddArea,                                                                                          \
    (const QorIMovable_var& iAxis, const QorString& iLateType, const QorMathTransformation& iPosition,        \
     const QorMathPlane& iBasePlane, const QorMathPlane& iTopPlane, int iSolid, QorILayoutArea_var& oArea,      \
     int iNewDocument, const char* iDocumentFile),                                                             \
    (iAxis, iLateType, iPosition, iBasePlane, iTopPlane, iSolid, oArea, iNewDocument, iDocumentFile), )       \
  X(HRESULT, GetType, (QorUnicodeString& oType), (oType), )                                                    \
  X(HRESULT, SetType, (const QorUnicodeString& iType), (iType), )                                              \
  X(HRESULT, IsMovedWith, (const QorIProduct_var& iArea, int& oFlag), (iArea, oFlag), )
QOR_DECLARE_INTERFACE(QorIArrProduct, QorBaseUnknown, QorIArrProduct_OPS)

// Opens, in the document of the product, the catalogues an arrangement needs: "Literals.feat",
// "QorRoutable.feat", "QorArrangement.feat", "QorArrangementNomenclature.feat". S_OK when the arrangement
// catalogue is open.
HRESULT QorArrOpenCatalogs(const QorIProduct_var& iProduct);

// The nomenclature of a class ("LayoutArea", "RoutableLinesLoop" ...): its types, appended in the order a
// chooser offers them, with their display names. The count appended.
int QorArrListNomenclature(const char* iClassName, QorListValQorUnicodeString& oTypes, QorListValQorUnicodeString& oNames);
#pragma GCC visibility pop
