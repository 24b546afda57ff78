// The PDM menu's commands: immediate ones, ones on the current document, and the save-first ones that let
// the platform save the document before the PDM step.
#include "QorVaultrixIntegration/QorVltPdmLink.h"
#include "QorVaultrixIntegration/QorVltSessionServices.h"
#include "QorVaultrixIntegration/QorVltTrace.h"
#include "QorVaultrixIntegration/QorVltWindFileType.h"
#include "QorVaultrixIntegration/QorVltWindows.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorPathElement.h"
#include "QorProductStructure/QorIAProducts.h"
#include "QorProductStructure/QorProductStructure.h"
#include "WinCompat/QorWinServices.h"

#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorDBInterfaces.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorFrmSaveCommands.h"
#include "QorDialogEngine/QorCommand.h"
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorSystemHelpers.h"
#include "Automation/QorOleTypes.h"
#include "QorObjectSpecsModeler/QorDocument.h"

#include <string>

namespace {
// Returns void, which lets Insert below trace its reason and leave in one statement, "return
// Trace(...)".
void Trace(const std::string& text) { QorVltTrace(text.c_str()); }

// Asks the application frame for its QorIDBConnection side. The result can be null, so the
// commands test it before each call.
QorIDBConnection_var FrameConnection()
{
  return QorIDBConnection_var(static_cast<QorBaseUnknown*>(QorApplicationFrame::GetFrame()));
}
} // namespace

// ---- Immediate and document commands: one activation, one PDM function.
class QorVltImmediateCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorVltImmediateCommand)
public:
  // iNeedsConnection makes Activate skip Work while the PDM is not connected. iEnds tells whether
  // the command asks for its own destruction after one activation; QorVltSwitchToVaultrix is the
  // one command here that passes false.
  QorVltImmediateCommand(const char* iName, QorCommandMode iMode, bool iNeedsConnection, bool iEnds = true)
    : QorCommand(iName, iMode), _needsConnection(iNeedsConnection), _ends(iEnds)
  {
  }
  // The fixed frame around Work: trace, connection test, work, end of the command. It returns 0
  // whether Work ran or not, so a missing connection shows only as an activation without effect.
  int Activate(QorCommand*, QorNotification*) override
  {
    std::string name = GetName().ToStdString();
    Trace("--> " + name + "::Activate");
    if (!_needsConnection || QorVltIsConnected()) Work();
    // Stands outside the connection test, so that a command whose Work was skipped ends as well.
    if (_ends) RequestDelayedDestruction();
    Trace("<-- " + name + "::Activate");
    return 0;
  }

protected:
  virtual void Work() = 0;

private:
  bool _needsConnection, _ends;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorVltImmediateCommand, QorCommand, QorKindClass, "QorNull", "PdmCommands")

// A document command: the current document (null included) and its flag, unless asking failed.
class QorVltDocumentCommand : public QorVltImmediateCommand {
  QOR_DECLARE_CLASS(QorVltDocumentCommand)
public:
  using QorVltImmediateCommand::QorVltImmediateCommand;

protected:
  // Turns the activation into a call on the current document. A negative code means that asking
  // failed and ends the work without any PDM call; zero and positive codes go on.
  void Work() override
  {
    QorDocument* document = nullptr;
    bool flag = false;
    if (QorIAServices_GetCurrentDoc(document, flag) >= 0) OnDocument(document, flag);
  }
  virtual void OnDocument(QorDocument* document, bool flag) = 0;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorVltDocumentCommand, QorVltImmediateCommand, QorKindClass, "QorNull", "PdmCommands")

#define QOR_VLT_COMMAND(C, Base, mode, needs, ends, method, body)                                   \
  class C : public Base {                                                                            \
    QOR_DECLARE_CLASS(C)                                                                             \
  public:                                                                                            \
    C() : Base(#C, mode, needs, ends) {}                                                             \
                                                                                                     \
  protected:                                                                                         \
    method body                                                                                      \
  };                                                                                                 \
  QOR_IMPLEMENT_CLASS(C, Base, QorKindClass, "QorNull", "PdmCommands")                              \
  QOR_COMMAND(C)

#define QOR_VLT_IMMEDIATE(C, mode, needs, body) \
  QOR_VLT_COMMAND(C, QorVltImmediateCommand, mode, needs, true, void Work() override, body)
#define QOR_VLT_ON_DOCUMENT(C, body)                                                  \
  QOR_VLT_COMMAND(C, QorVltDocumentCommand, QorCommandModeExclusive, true, true,     \
                  void OnDocument(QorDocument* document, bool flag) override, body)

QOR_VLT_IMMEDIATE(QorVltConnect, QorCommandModeShared, false, {
  Trace("--- QorVltConnect: QorIDBConnection::Connect");
  if (QorIDBConnection_var c = FrameConnection()) c->Connect();
})
QOR_VLT_IMMEDIATE(QorVltDisconnect, QorCommandModeShared, true, {
  Trace("--- QorVltDisconnect: QorIDBConnection::Disconnect");
  if (QorIDBConnection_var c = FrameConnection()) c->Disconnect();
})
QOR_VLT_IMMEDIATE(QorVltBatchModeCheck, QorCommandModeExclusive, true, {
  if (QorIDBConnection_var c = FrameConnection()) c->SetBatchModeSaveStatus(1);
  if (VaultrixGetBatchModeState() != 1)
    if (QorCommandHeader* h = QorCommandHeader::GetHeaderFromList("QorVltBatchModeGlobal")) h->SetCheck(0, 0);
})
QOR_VLT_IMMEDIATE(QorVltBatchModeUncheck, QorCommandModeExclusive, true, {
  if (QorIDBConnection_var c = FrameConnection()) c->SetBatchModeSaveStatus(0);
  if (VaultrixGetBatchModeState() != 0)
    if (QorCommandHeader* h = QorCommandHeader::GetHeaderFromList("QorVltBatchModeGlobal")) h->SetCheck(1, 0);
})
QOR_VLT_IMMEDIATE(QorVltClassManagement, QorCommandModeExclusive, true, {
  Trace("--- QorVltClassManagement: VaultrixClassManagement");
  VaultrixClassManagement();
})
QOR_VLT_IMMEDIATE(QorVltDefaultLinkSettings, QorCommandModeExclusive, true, {
  Trace("--- QorVltDefaultLinkSettings: VaultrixDefaultLinkSettings");
  VaultrixDefaultLinkSettings();
})
QOR_VLT_IMMEDIATE(QorVltPropertiesManagement, QorCommandModeExclusive, true, {
  Trace("--- QorVltPropertiesManagement: VaultrixPropertiesManagement");
  VaultrixPropertiesManagement();
})
QOR_VLT_IMMEDIATE(QorVltFindDocByAttributes, QorCommandModeExclusive, true, {
  Trace("--- QorVltFindDocByAttributes: VaultrixFindObjectByAttributes");
  VaultrixFindObjectByAttributes();
})
QOR_VLT_IMMEDIATE(QorVltFindDocByExample, QorCommandModeExclusive, true, {
  Trace("--- QorVltFindDocByExample: VaultrixFindObjectByExample");
  VaultrixFindObjectByExample();
})
QOR_VLT_IMMEDIATE(QorVltFindDocByQuery, QorCommandModeExclusive, true, {
  Trace("--- QorVltFindDocByQuery: VaultrixFindObject");
  VaultrixFindObject();
})
QOR_VLT_COMMAND(QorVltSwitchToVaultrix, QorVltImmediateCommand, QorCommandModeExclusive, true, false,
                void Work() override, {
                  Trace("--- QorVltSwitchToVaultrix: VaultrixSwitchToVaultrix");
                  VaultrixSwitchToVaultrix();
                })

QOR_VLT_IMMEDIATE(QorVltFileTypeManagement, QorCommandModeExclusive, true, { new QorVltWindFileType; })

QOR_VLT_ON_DOCUMENT(QorVltLifeCycleCheckOut, { VaultrixCheckOut(document, flag); })
QOR_VLT_ON_DOCUMENT(QorVltLifeCycleNewRelease, { VaultrixNewRelease(document, flag); })
QOR_VLT_ON_DOCUMENT(QorVltLifeCycleObsolete, { VaultrixObsolete(document, flag); })
QOR_VLT_ON_DOCUMENT(QorVltLocate, { VaultrixLocate(document, flag); })
QOR_VLT_ON_DOCUMENT(QorVltWhereUsed, { VaultrixWhereUsed(document, flag); })
QOR_VLT_ON_DOCUMENT(QorVltLoadProperties, {
  (void)flag;
  VaultrixLoadTitleBlock(document);
})
QOR_VLT_ON_DOCUMENT(QorVltSaveProperties, {
  (void)flag;
  VaultrixSaveTitleBlock(document);
})

// ---- Insert component: the documents selected in the PDM's window become components of the selected product.
class QorVltInsertComponent : public QorCommand {
  QOR_DECLARE_CLASS(QorVltInsertComponent)
public:
  QorVltInsertComponent() : QorCommand("QorVltInsertComponent", QorCommandModeExclusive) {}
  // Insert has many early exits. Keeping it in a method of its own means that the destruction
  // request and the closing trace run after each of them.
  int Activate(QorCommand*, QorNotification*) override
  {
    Trace("--> QorVltInsertComponent::Activate");
    Insert();
    RequestDelayedDestruction();
    Trace("<-- QorVltInsertComponent::Activate");
    return 0;
  }

private:
  // Goes from the frame down to the last selected element, then checks the product, the connection
  // and the document type, each refusal leaving its own trace. These checks come before
  // VaultrixInsertComponent, so the PDM is not asked for documents when the selection cannot
  // receive them.
  void Insert()
  {
    // Exists is tested first so that the layout is asked for only when there is a frame; otherwise
    // layout is null and the next line leaves.
    QorFrmLayout* layout = QorApplicationFrame::Exists() ? QorFrmLayout::GetCurrentLayout() : nullptr;
    if (!layout) return Trace("<-- not Layout");
    QorFrmWindow* window = layout->GetCurrentWindow();
    if (!window) return Trace("<-- no window");
    QorFrmEditor* editor = window->GetEditor();
    if (!editor) return Trace("<-- no editor");
    QorCSO* cso = editor->GetCSO();
    if (!cso) return Trace("<-- no CSO");
    // An empty selection is the one refusal that does more than trace: it also creates a
    // QorVQXWndMessage.
    if (cso->GetSize() <= 0) {
      Trace("<-- size <= 0");
      new QorVQXWndMessage;
      return;
    }
    // Elements count from 1, so the size is itself the index of the last one: with three selected,
    // element 3 is taken and the first two are ignored.
    QorPathElement* path = cso->GetElement(cso->GetSize());
    if (!path) return Trace("<-- not path");
    QorBaseUnknown* found = path->SearchObject("QorIProduct");
    QorIProduct_var product(found);
    // SearchObject returned a reference that has to be given back. This comes after product is
    // built, because product needs the object alive to take its own reference.
    if (found) found->Release();
    // GetReferenceProduct is called only on a non-null product, and QorAdopt lets the variable
    // take over the reference it returns, with no release by hand. The result serves only for the
    // validity test below.
    QorIProduct_var reference = product ? QorIProduct_var(product->GetReferenceProduct(), QorAdopt) : QorIProduct_var();
    if (!product || QorPrdIsAProductFromQorPart(product) || !reference) return Trace("<-- not Valid Product");
    QorIAProducts_var products(product);
    // Tested after the selection, so an empty selection is reported even without a connection.
    if (!QorVltIsConnected()) return Trace("<-- not Connected");
    QorDocument* document = nullptr;
    bool flag = false;
    if (QorIAServices_GetCurrentDoc(document, flag) < 0) return Trace("<-- Current editor not retrieved");
    // The current document must itself be a product document. A missing document and one of
    // another type end with the same trace.
    if (!document || document->GetDocumentType().View() != u"QorProduct") return Trace("<-- Current document type not valid");
    Trace("    OK. Current document IsA QorProduct");
    Infos* infos = nullptr;
    int count = 0;
    // Fills infos with an array that this method then owns and frees with delete[] after the loop.
    VaultrixInsertComponent(&infos, &count);
    if (infos && count) QorVltTrace("    NbToInsert:", long(count));
    // The test on infos is part of the condition, so a null array gives no pass at all, whatever
    // count says.
    for (int i = 0; infos && i < count; ++i) {
      std::string file = infos[i].path.ToUtf8();
      QorUnicodeString type(GetFileExtensionName(file.c_str()).CastToCharPtr());
      // Skips the entry and goes on with the next: an empty path and a drawing are left out, the
      // others still go in. When the product offers no QorIAProducts, each entry is skipped.
      if (file.empty() || type.View() == u"QorDrawing" || !products) continue;
      QorUnicodeString native(QorNativePath(file));
      // Files are added one at a time, in an array of one element, because each call carries a
      // single document type and the selected files may differ in type.
      VARIANT files = BuildSafeArrayVariant(&native, 1);
      BSTR documentType = QorSysAllocString(type);
      products->AddComponentsFromFiles(files, documentType);
      // The string and the array in the VARIANT belong to this loop and must be freed on each
      // pass, after the call that reads them.
      SysFreeString(documentType);
      VariantClear(&files);
    }
    delete[] infos;
  }
};
QOR_IMPLEMENT_CLASS(QorVltInsertComponent, QorCommand, QorKindClass, "QorNull", "PdmCommands")
QOR_COMMAND(QorVltInsertComponent)

// ---- Save-first commands: the platform's save runs first; the PDM step at the second activation.
class QorVltSaveFirstCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorVltSaveFirstCommand)
public:
  // WhenModified saves only a changed document. WhenNeverSavedOrModified also saves an unchanged
  // one that has never been saved. Always saves in each case, and with "FileSaveAs" instead of
  // "FileSave".
  enum SaveRule { WhenModified, WhenNeverSavedOrModified, Always };
  // Sets up the way back to Activate. The command listens to its own _notification; when BackToCB
  // sends it, RetrieveFocusCB requests the status change that leads to the second activation. The
  // notification therefore has to exist before the callback is registered.
  QorVltSaveFirstCommand(const char* iName, SaveRule iRule)
    : QorCommand(nullptr, iName), _rule(iRule), _notification(new QorNotification(0))
  {
    Trace("--> " + std::string(iName) + "::" + iName);
    AddAnalyseNotificationCB(this, _notification, &QorVltSaveFirstCommand::RetrieveFocusCB, nullptr);
    RequestStatusChange(1);
    Trace("<-- " + std::string(iName) + "::" + iName);
  }
  // The callbacks on the save command capture this object, so they have to be removed before it
  // disappears.
  ~QorVltSaveFirstCommand() override
  {
    ForgetSave();
    if (_notification) _notification->Release();
  }
  // Runs in two passes told apart by _activatedOnce. The first stores the document and starts the
  // platform's save, or goes straight to BackToCB when none is needed; the second runs PdmStep and
  // ends the command. The result is 1 only when the save command could not be started.
  int Activate(QorCommand*, QorNotification*) override
  {
    std::string name = GetName().ToStdString();
    Trace("--> " + name + "::Activate");
    // Checked in both passes, so a connection lost during the save also stops the PDM step.
    if (!QorVltIsConnected()) return 0;
    if (_activatedOnce) {
      // A cancelled save skips the PDM step but still ends the command.
      if (!_cancelled) PdmStep();
      RequestDelayedDestruction();
      Trace("<-- " + name + "::Activate");
      return 0;
    }
    // Set before anything that can lead to BackToCB; otherwise the next activation would be taken
    // for the first and start the save again.
    _activatedOnce = true;
    // Document and flag are kept in members because PdmStep uses them at the second activation,
    // and they are not asked for again.
    long rc = QorIAServices_GetCurrentDoc(_document, _flag);
    if ((RequiresCurrent() && rc < 0) || !_document) return 0;
    // For a document that was never saved and is unchanged, WhenModified gives false and
    // WhenNeverSavedOrModified gives true. Once saved and unchanged, only Always still gives true.
    bool save = _rule == Always || _document->IsModified() || (_rule == WhenNeverSavedOrModified && !_document->IsSaved());
    if (!save) {
      // Takes the same way back as a finished save, so PdmStep runs from the second activation in
      // both cases.
      BackToCB();
      return 0;
    }
    bool saveAs = _rule == Always;
    QorCommandHeader* header = QorCommandHeader::GetHeaderFromList(saveAs ? "FileSaveAs" : "FileSave");
    QorCommand* started = header ? header->StartCommand() : nullptr;
    // Covers both an unknown header and a header that started nothing.
    if (!started) {
      Trace("<-- " + name + (saveAs ? "::Activate aborted" : "::Activate Aborted"));
      return 1;
    }
    _save = started;
    // The command holds its own reference so that _save stays valid until ForgetSave has removed
    // the callbacks from it.
    _save->AddRef();
    // The end of the save box brings the command back. The event differs between the two save
    // commands, so it must follow the same saveAs choice as the header name.
    _deleted = QorAddCallback(this, _save,
                              saveAs ? QorFrmSaveCommand::SavAsBoxHasBeenDeleted : QorFrmSaveCommand::SaveBoxHasBeenDeleted,
                              [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { BackToCB(); }, nullptr);
    // Only notes the cancellation. The command still comes back through the box's deletion, and
    // the flag then makes the second pass leave out PdmStep.
    _cancel = QorAddCallback(this, _save,
                             saveAs ? QorFrmSaveCommand::SavAsBoxSaveCancelled : QorFrmSaveCommand::SaveBoxSaveCancelled,
                             [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { _cancelled = 1; },
                             nullptr);
    return 0;
  }
  int Cancel(QorCommand*, QorNotification*) override
  {
    Trace("--- " + GetName().ToStdString() + "::Cancel");
    return 0;
  }

protected:
  // Called at the second activation, unless the save was cancelled, with _document and _flag as
  // the first activation stored them.
  virtual void PdmStep() = 0;
  // True makes the command stop when QorIAServices_GetCurrentDoc reports a failure even though it
  // returned a document. With false, a non-null document is enough to go on.
  virtual bool RequiresCurrent() const { return false; }
  QorDocument* _document = nullptr;
  bool _flag = false;

private:
  // Can be called repeatedly: the cleared _save makes the next call return at once, which matters
  // because both BackToCB and the destructor call it. The callbacks are removed before the
  // release, while the save command is certainly alive.
  void ForgetSave()
  {
    if (!_save) return;
    if (_deleted) QorRemoveCallback(_save, _deleted);
    if (_cancel) QorRemoveCallback(_save, _cancel);
    _deleted = _cancel = 0;
    _save->Release();
    _save = nullptr;
  }
  // The platform's save ended (or was not needed): the command asks to be activated again.
  void BackToCB()
  {
    // Comes before the notification, so no callback on the save command is left when the second
    // activation begins.
    ForgetSave();
    SendNotification(this, _notification);
  }
  void RetrieveFocusCB(QorCommand*, QorNotification*, void*) { RequestStatusChange(1); }

  SaveRule _rule;
  bool _activatedOnce = false;
  QorCommand* _save = nullptr;
  QorCallback _deleted = 0, _cancel = 0;
  int _cancelled = 0;
  QorNotification* _notification;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorVltSaveFirstCommand, QorCommand, QorKindClass, "QorNull", "PdmCommands")

namespace {
// After a save the register and approve headers recompute their state, in that order.
void RefreshLifeCycleHeaders()
{
  // The cast gives null both for a name without a header and for a header of another class; such a
  // name is passed over and the other is still refreshed.
  for (const char* name : {"QorVltLifeCycleRegister", "QorVltLifeCycleApprove"})
    if (auto* h = dynamic_cast<QorVaultrixHeader*>(QorCommandHeader::GetHeaderFromList(name))) h->Update_State();
}
} // namespace

// Defines one save-first command whose name is the class name itself; body becomes PdmStep and
// current the answer of RequiresCurrent. A comma in body has to stand inside parentheses, as in a
// call's arguments, because braces do not keep the preprocessor from splitting there.
#define QOR_VLT_SAVE_FIRST(C, rule, current, body)                      \
  class C : public QorVltSaveFirstCommand {                             \
    QOR_DECLARE_CLASS(C)                                                \
  public:                                                               \
    C() : QorVltSaveFirstCommand(#C, rule) {}                           \
                                                                        \
  protected:                                                            \
    bool RequiresCurrent() const override { return current; }           \
    void PdmStep() override body                                        \
  };                                                                    \
  QOR_IMPLEMENT_CLASS(C, QorVltSaveFirstCommand, QorKindClass, "QorNull", "PdmCommands") \
  QOR_COMMAND(C)

// Approve, check-in and register save a modified document only, and register alone insists that
// asking for the current document succeeded. The two save commands refresh the headers after their
// PDM call, so that the new state is based on its result.
QOR_VLT_SAVE_FIRST(QorVltLifeCycleApprove, WhenModified, false, { VaultrixApprove(_document, _flag); })
QOR_VLT_SAVE_FIRST(QorVltLifeCycleCheckIn, WhenModified, false, { VaultrixCheckIn(_document, _flag); })
QOR_VLT_SAVE_FIRST(QorVltLifeCycleRegister, WhenModified, true, { VaultrixRegister(_document, _flag); })
QOR_VLT_SAVE_FIRST(QorVltSave, WhenNeverSavedOrModified, false, {
  VaultrixSave(_document, _flag);
  RefreshLifeCycleHeaders();
})
QOR_VLT_SAVE_FIRST(QorVltSaveAs, Always, false, {
  VaultrixSaveAs(_document, _flag);
  RefreshLifeCycleHeaders();
})
