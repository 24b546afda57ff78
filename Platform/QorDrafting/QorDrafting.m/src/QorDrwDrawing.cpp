// Drawing documents and their views.
#include "QorDrafting/QorIView.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

// Stores the views of a drawing as features listed, in order, in the "Views" attribute of its root
// feature. BuildRoots creates that root with an empty list when a drawing is made; QorDrwAddView
// and QorDrwListViews then find it again through DrawingRoot and work on the list. Root and views
// are instances of start-ups that StartUp finds or creates in the document's own container.
// QorDrwView is the extension that lets a view feature answer QorIView.
QOR_IMPLEMENT_INTERFACE(QorIView, QorBaseUnknown, "{3B8D1F62-7C4A-4E95-B0D3-6A2E8F1C5D47}", "QorDrafting")

namespace {
const char* const RootType = "QorDrawingRoot";
const char* const ViewType = "QorDrawingView";

QorIContainer_var SpecContainer(QorDocument* iDocument)
{
  // QorAdopt makes the handle take over the reference that came with the pointer instead of adding
  // one.
  return QorIContainer_var(iDocument ? iDocument->GetSpecContainer() : nullptr, QorAdopt);
}

// The startup of that type in the drawing's container, made when missing.
QorISpecObject_var StartUp(const QorIContainer_var& iContainer, const char* iType)
{
  // An existing start-up is reused, so a second view is instantiated from the same one as the
  // first.
  QorISpecObject_var s(FindStartUp("QorISpecObject", iType, iType, iContainer), QorAdopt);
  if (s) return s;
  return QorISpecObject_var(CreateStartUp(iType, iType, "QorISpecObject", iContainer, "", QorISpecObject_var()), QorAdopt);
}

QorISpecObject_var DrawingRoot(QorDocument* iDocument)
{
  // The document type is tested first; for null, another type or a drawing without such a root,
  // the result is an empty handle that callers turn into E_FAIL.
  if (!iDocument || iDocument->GetDocumentType().ToUtf8() != "QorDrawing") return QorISpecObject_var();
  QorListValQorBaseUnknown_var roots = iDocument->GetRoots();
  for (int i = 1; i <= roots.Size(); ++i) {
    QorISpecObject_var root(roots[i]);
    if (root && root->IsSubTypeOf(RootType)) return root;
  }
  return QorISpecObject_var();
}
}  // namespace

// The view feature: its name is the feature's name.
class QorDrwView : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorDrwView)
public:
  HRESULT GetViewName(QorUnicodeString& oName)
  {
    QorISpecObject_var view(GetImpl());
    if (!view) return E_FAIL;
    oName = view->GetName();
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorDrwView, QorBaseUnknown, QorKindCodeExtension, "QorDrawingView", "QorDrafting")
QOR_TIE(QorIView, QorDrwView)

// A new drawing holds its root feature with an empty list of views.
class QorDrwDocumentRoots : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorDrwDocumentRoots)
public:
  HRESULT BuildRoots(QorDocument* iDocument, const QorUnicodeString& iName)
  {
    QorIContainer_var c = SpecContainer(iDocument);
    QorISpecObject_var su = StartUp(c, RootType);
    if (!su) return E_FAIL;
    // The list attribute goes on the start-up before it is instantiated, so that the new root has
    // it. The returned reference is not needed.
    QorISpecAttribute* a = su->AddAttribute("Views", tk_list, tk_component, 0);
    if (a) a->Release();
    QorISpecObject_var root(su->Instanciate(iName, c, 0), QorAdopt);
    return root ? iDocument->AddRoot(root) : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorDrwDocumentRoots, QorBaseUnknown, QorKindCodeExtension, "QorDrawing", "QorDrafting")
QOR_TIE(QorIDocumentRootBuilder, QorDrwDocumentRoots)

HRESULT QorDrwListViews(QorDocument* iDrawing, QorListValQorIView_var& oViews)
{
  // Cleared first, so a failure leaves the caller with an empty list and not with old views.
  oViews.RemoveAll();
  QorISpecObject_var root = DrawingRoot(iDrawing);
  QorISpecAttribute_var views(root ? root->GetAttribute("Views") : nullptr, QorAdopt);
  if (!views) return E_FAIL;
  QorListValQorISpecObject_var* list = views->ListValues();
  for (int i = 1; list && i <= list->Size(); ++i)
    if (QorIView_var v = QorIView_var(static_cast<QorBaseUnknown*>((*list)[i]))) oViews.Append(v);
  // The list returned by ListValues belongs to the caller.
  delete list;
  return S_OK;
}

HRESULT QorDrwAddView(QorDocument* iDrawing, const QorUnicodeString& iName, QorIView_var& oView)
{
  oView = QorIView_var();
  QorISpecObject_var root = DrawingRoot(iDrawing);
  QorISpecAttribute_var views(root ? root->GetAttribute("Views") : nullptr, QorAdopt);
  if (!views || iName.IsEmpty()) return E_FAIL;
  QorListValQorIView_var existing;
  QorDrwListViews(iDrawing, existing);
  // Names are compared exactly: with "Front" and "Top" present, another "Front" stops here, before
  // anything is created.
  for (int i = 1; i <= existing.Size(); ++i) {
    QorUnicodeString name;
    if (SUCCEEDED(existing[i]->GetViewName(name)) && name.ToUtf8() == iName.ToUtf8()) return E_FAIL;
  }
  QorIContainer_var c = SpecContainer(iDrawing);
  QorISpecObject_var su = StartUp(c, ViewType);
  QorISpecObject_var view(su ? su->Instanciate(iName, c, 0) : nullptr, QorAdopt);
  // Positions count from 1, so Size() + 1 appends: with two views the new one becomes the third.
  if (!view || FAILED(views->InsertSpecObject(view, views->Size() + 1))) return E_FAIL;
  oView = QorIView_var(static_cast<QorBaseUnknown*>(view));
  return oView ? S_OK : E_FAIL;
}
