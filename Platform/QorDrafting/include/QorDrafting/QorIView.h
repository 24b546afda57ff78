#pragma once
// Views of drawing documents. A "QorDrawing" document's root is a drawing feature ("QorDrawingRoot") whose
// component list "Views" holds its views, features of late type "QorDrawingView" answering QorIView.
//   QorIView::GetViewName: the view's name.
//   QorDrwAddView: a new view of that name at the end of the drawing's views (a name the drawing already
//     has, an empty name or a document that is no drawing: E_FAIL and no view).
//   QorDrwListViews: the drawing's views in order (none for a document that is no drawing).
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"

class QorDocument;

#define QorIView_OPS(X) X(HRESULT, GetViewName, (QorUnicodeString & oName), (oName), )
QOR_DECLARE_INTERFACE(QorIView, QorBaseUnknown, QorIView_OPS)
QOR_DECLARE_LISTV(QorIView_var);

HRESULT QorDrwAddView(QorDocument* iDrawing, const QorUnicodeString& iName, QorIView_var& oView);
HRESULT QorDrwListViews(QorDocument* iDrawing, QorListValQorIView_var& oViews);
#pragma GCC visibility pop
