#pragma once
// Routable product.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   1 AddSegmentsString: AddRoutable, then Initialize(axis, points) on the new string
//   2 AddRectangle: AddRoutable, then QorIRouRectangle::Initialize
//   3 AddLinesLoop: AddRoutable, then QorIRouLinesLoop::Initialize
//   4 AddPrism: AddRoutable with the flag and name, then QorIRouPrism::Initialize
//   5 AddRoutable: child product holding a new routable feature of that late type (in a new product document of that name when the flag is set)
//   6 GetBasePlane: base plane
//   7 Update: updates the routable feature
//   8 PropagateUpdate: after a move: updates that network connection (when still valid), or with an empty handle every connection mastered by the product
//   9 SetPosition: position relative to the reference
//   10 ApplyTransformation: composes the transformation with the position

#define QorIRouProduct_OPS(X) \
  X(HRESULT, AddSegmentsString, (const QorIMovable_var& iAxis, const QorString& iClassName, const QorListValQorMathPoint& iPoints, QorIRouSegmentsString_var& oString), (iAxis, iClassName, iPoints, oString), ) \
  X(HRESULT, AddRectangle, (const QorIMovable_var& iAxis, const QorString& iClassName, const QorMathTransformation& iPosition, const double& iXLength, const double& iYLength, QorIRouRectangle_var& oRectangle), (iAxis, iClassName, iPosition, iXLength, iYLength, oRectangle), ) \
  X(HRESULT, AddLinesLoop, (const QorIMovable_var& iAxis, const QorString& iClassName, const QorMathPlane& iPlane, const QorListValQorIRouLineConnector_var& iConnectors, QorIRouLinesLoop_var& oLoop), (iAxis, iClassName, iPlane, iConnectors, oLoop), ) \
  X(HRESULT, AddPrism, (const QorIMovable_var& iAxis, const QorString& iClassName, const QorMathTransformation& iPosition, const QorMathPlane& iTopPlane, const QorMathPlane& iBottomPlane, const QorRouPrismVisuMode& iVisuMode, QorIRouPrism_var& oPrism, const int& iNewDocument, const char* iDocumentName), (iAxis, iClassName, iPosition, iTopPlane, iBottomPlane, iVisuMode, oPrism, iNewDocument, iDocumentName), ) \
  X(HRESULT, AddRoutable, (const QorString& iClassName, QorIRouProduct_var& oChild, const int& iNewDocument, const char* iDocumentName), (iClassName, oChild, iNewDocument, iDocumentName), ) \
  X(HRESULT, GetBasePlane, (const QorIMovable_var& iAxis, QorMathPlane& oPlane), (iAxis, oPlane), ) \
  X(HRESULT, Update, (), (), ) \
  X(HRESULT, PropagateUpdate, (const QorBaseUnknown_var& iConnection), (iConnection), ) \
  X(HRESULT, SetPosition, (const QorIMovable_var& iReference, const QorMathTransformation& iPosition), (iReference, iPosition), ) \
  X(HRESULT, ApplyTransformation, (const QorIMovable_var& iReference, const QorMathTransformation& iTransformation), (iReference, iTransformation), ) \
  X(HRESULT, SetProductInstanceName, (const QorUnicodeString& iName), (iName), ) \
  X(HRESULT, GetProductInstanceName, (QorUnicodeString& oName), (oName), )
QOR_DECLARE_INTERFACE(QorIRouProduct, QorBaseUnknown, QorIRouProduct_OPS)
#pragma GCC visibility pop
