// The modeler's link to the editors: the part the current editor shows, its command headers and the
// publisher of the editor events.
#include "QorIShmEditorLink.h"
#include "QorIShmManageView.h"
#include "QorIShmPart.h"

#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "Kernbase/QorDictionary.h"

class QorShmEditorLinkExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmEditorLinkExt)
public:
  virtual int HasCurrentEditor() { return QorFrmEditor::GetCurrentEditor() ? 1 : 0; }
  virtual QorISpecObject_var GetActivePart();
  virtual HRESULT CanUpdateHeaders();
  virtual HRESULT UpdateHeaders(const QorISpecObject_var& iPart);
  virtual QorCallbackManager* GetEditorEvents();
  virtual const char* GetEditorActivatedEvent() { return QorFrmEditor::EDITOR_ACTIVATED; }
};
QOR_IMPLEMENT_CLASS(QorShmEditorLinkExt, QorExtensionAdapter, QorKindCodeExtension, "QorShmEditorLink",
                    "SheetModelerUI")
QOR_TIE(QorIShmEditorLink, QorShmEditorLinkExt)

QorISpecObject_var QorShmEditorLinkExt::GetActivePart()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorDocument* document = editor ? editor->GetDocument() : nullptr;
  if (!document || document->GetDocumentType() != QorUnicodeString("QorPart")) return QorISpecObject_var();
  QorIContainerOfDocument_var ofDocument(static_cast<QorBaseUnknown*>(document));
  QorIContainer_var container(ofDocument ? ofDocument->GetSpecContainer() : nullptr, QorAdopt);
  QorIPrtContainer_var prt(static_cast<QorBaseUnknown*>(container));
  return prt ? prt->GetPart() : QorISpecObject_var();
}

HRESULT QorShmEditorLinkExt::CanUpdateHeaders()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  return editor && QorIMMUICmdHeaderManager_var(static_cast<QorBaseUnknown*>(editor)) ? S_OK : E_FAIL;
}

HRESULT QorShmEditorLinkExt::UpdateHeaders(const QorISpecObject_var& iPart)
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  QorIMMUICmdHeaderManager_var headers(static_cast<QorBaseUnknown*>(editor));
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(iPart));
  if (!headers || !part) return E_FAIL;
  return headers->UpdateHeaders(part);
}

QorCallbackManager* QorShmEditorLinkExt::GetEditorEvents()
{
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  return layout ? layout->GetCallbackManager() : nullptr;
}

// A sheet-metal part shown by an editor that becomes current gets its view manager before the activation is
// told: the manager, made here when the part has none yet (the first editor of a new process), shows the
// view the part was saved in and hears the activations that follow.
class QorShmPartShownExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShmPartShownExt)
public:
  void EditorActivated()
  {
    QorIShmPart_var part(GetImpl());
    if (!part || !part->GetSheetMetalParametersFeature()) return;
    QorIShmManageView_var manager(GetImpl());
  }
};
QOR_IMPLEMENT_CLASS(QorShmPartShownExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalPart", "SheetModelerUI")
QOR_TIE(QorIEditorShown, QorShmPartShownExt)
