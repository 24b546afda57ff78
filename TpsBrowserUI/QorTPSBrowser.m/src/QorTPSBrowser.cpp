// The browser context shared by the tolerancing browser commands, its warnings and error spy, the update
// manager and the set-display updates, and the 3D and related-surfaces display commands.
#include <memory>
#include <vector>

#include "QorTPSBrowserTools.h"
#include "TpsBrowserUI/QorTPSBrowser.h"

#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMsgCatalog.h"
#include "LegacyModel/LgvProcedural.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCleaner.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorTPSInterfaces/QorTPSErrorEvent.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorViewer.h"
#include "TpsBrowserUI/QorTPSCommandCSO.h"
#include "TpsBrowserUI/QorTPSFilter.h"
#include "TpsBrowserUI/QorTPSViewsManager.h"
#include "TpsLegacyFeatures/QorTPS3DGeoVisu.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

// Keeps one tolerancing context for as long as browser commands exist, counted in gActive. The
// first command creates the update manager, the filter lists, the views manager and the command
// CSO; the destructor of the last one takes them down. In between, the update manager receives
// model, viewer and filter events, gathers the sets and tolerances of the current document, marks
// the tolerances that pass the filters and has UpdateTolSets drop outdated displays. gEditor
// records the editor being served and is cleared when that context has been closed through the
// editor spy.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSTolUpdate, QorNotification, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSFilterModifEvent, QorNotification, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSSettingsEvent, QorNotification, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSErrorSpy, QorEventSubscriber, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSUpdateManager, QorEventSubscriber, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSBrowserCommand, QorCommand, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS(QorTPSCmdVisu3D, QorCommand, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS(QorTPSCmdRelatedSurf, QorCommand, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_COMMAND(QorTPSCmdVisu3D)
QOR_COMMAND(QorTPSCmdRelatedSurf)

QorRawCollPV* QorTPSServices::_LISTEDEFILTRES = nullptr;
// The single instance. It holds the reference from its creation until RemoveUpdateManager releases
// it.
QorTPSUpdateManager* QorTPSUpdateManager::Command = nullptr;

namespace {

using QorTPSBrowserTools::LayoutCallbacks;

QorUnicodeString WarningText(const char* iKey)
{
  return QorMsgCatalog::BuildMessage("QorTPSWarning", iKey, nullptr, 0, QorUnicodeString(iKey));
}

using QorTPSBrowserTools::Items;

// The tolerancing side of a document: the document itself (products), else its root (a legacy model's master).
QorITPSDocument_var TolerancingDocument(QorDocument* iDocument)
{
  QorITPSDocument_var document(iDocument);
  if (!document && iDocument) {
    QorListValQorBaseUnknown_var roots = iDocument->GetRoots();
    // These lists count from 1, so this is the first root.
    if (roots.Size() > 0) document = QorITPSDocument_var(roots[1].Ptr());
  }
  return document;
}

// Gives an empty list for a null document, one without a tolerancing side or a failed GetSets, so
// callers can loop over the result without a check.
QorListValQorBaseUnknown_var SetsOf(QorDocument* iDocument)
{
  QorITPSDocument_var document = TolerancingDocument(iDocument);
  QorListValQorBaseUnknown_var out;
  if (!document) return out;
  QorITPSList* sets = nullptr;
  if (SUCCEEDED(document->GetSets(&sets))) out = Items(sets);
  // Releases the list received from GetSets, also when the call failed but still set the pointer.
  if (sets) sets->Release();
  return out;
}

QorDocument* CurrentDocument()
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  return editor ? editor->GetDocument() : nullptr;
}

// The name of the document holding a set: its linkable document, else the file of its legacy model.
QorUnicodeString DocumentNameOf(QorBaseUnknown* iSet)
{
  QorILinkableObject_var linkable(iSet);
  if (QorDocument* document = !!linkable ? linkable->GetDocument() : nullptr) return document->GetName();
  // The slot of the legacy implementation is checked before it is turned into a model. If any step
  // yields nothing, the name is empty.
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(iSet ? iSet->GetImpl() : nullptr);
  QorIAModel* model = orvex && QorIAModel::CheckAdress(orvex->GetSlot()) ? QorIAModel::FromSlot(orvex->GetSlot()) : nullptr;
  if (!model) return QorUnicodeString();
  std::string path = model->GetPathName();
  // Keeps what follows the last slash: "/a/b.model" has it at 2, so the name starts at 3 and is
  // "b.model". Without a slash, npos + 1 wraps to 0 and the whole path is kept.
  return QorUnicodeString(path.substr(path.find_last_of('/') + 1).c_str());
}

// Browser context state.
int gActive = 0;
// Null when no editor is recorded, which also tells the last command's destructor that the
// editor's clean-up has been done.
QorFrmEditor* gEditor = nullptr;

class QorTPSEditorSpy : public QorEventSubscriber {
public:
  QorCallback closeId = 0, deactivateId = 0;
  // Serves both the close and the deactivate event. Whichever comes first does the work and clears
  // gEditor, so the other one returns at once.
  void OnEditor(QorCallbackEvent, void*, QorNotification*, void*, QorCallback)
  {
    if (!gEditor) return;
    QorTPSCommandCSO::RemoveCommandCSO();
    // The editor is passed explicitly because null would stand for the current editor, which may
    // be another one by now. It must therefore happen before gEditor is cleared.
    QorTPSServices::UpdateTolSets(TPSUpdateDelete, gEditor);
    gEditor = nullptr;
  }
};
QorTPSEditorSpy* gEditorSpy = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------------------
void QorTPSWarning::WndWarningNLS(const QorString& iKey) { WndWarning(WarningText(iKey.CastToCharPtr())); }

void QorTPSWarning::WndWarning(const QorUnicodeString& iText)
{
  // Without an application frame or a main window there is no parent for the box, and the warning
  // is dropped silently.
  if (!QorApplicationFrame::Exists()) return;
  QorDialog* main = QorApplicationFrame::GetFrame()->GetMainWindow();
  if (!main) return;
  auto* box = new QorDlgNotify(main, QorString("Toto"));
  box->DisplayBlocked(iText, WarningText("Warning.Title"));
  box->RequestDelayedDestruction();
}

QorTPSErrorSpy::QorTPSErrorSpy()
{
  // Without layout callbacks nothing is subscribed, and the destructor then has no id to remove.
  if (QorCallbackManager* callbacks = LayoutCallbacks())
    _id = AddCallback(callbacks, QorTPSErrorEvent::ClassName(), &QorTPSErrorSpy::OnError, nullptr);
}

QorTPSErrorSpy::~QorTPSErrorSpy()
{
  if (QorCallbackManager* callbacks = LayoutCallbacks(); callbacks && _id) RemoveCallback(callbacks, _id);
}

void QorTPSErrorSpy::OnError(QorCallbackEvent, void*, QorNotification* iEvent, void*, QorCallback)
{
  // A notification of another class gives a null cast and is ignored.
  if (auto* error = dynamic_cast<QorTPSErrorEvent*>(iEvent)) QorTPSWarning::WndWarning(error->GetErrorText());
}

// ---------------------------------------------------------------------------------------------------------
void QorTPSServices::UpdateTolSets(QorTPSUpdateMode iMode, QorFrmEditor* iEditor)
{
  // A null editor stands for the current one. If there is no editor or no document, nothing is
  // updated.
  QorFrmEditor* editor = iEditor ? iEditor : QorFrmEditor::GetCurrentEditor();
  QorDocument* document = editor ? editor->GetDocument() : nullptr;
  if (!document) return;
  QorListValQorBaseUnknown_var sets = SetsOf(document);
  // Set once some set has dropped a display; if none did, the displays of the roots are left as
  // they are.
  bool rebuilt = false;
  for (int i = 1; i <= sets.Size(); ++i) {
    QorBaseUnknown* set = sets[i].Ptr();
    if (!set) continue;
    switch (iMode) {
    case TPSUpdateRebuild:
      if (QorI3DGeoVisu_var visu(set); !!visu) {
        // Drops the representation and draws nothing itself. The 3D and the 2D display are handled
        // separately because a set may offer either, both or neither.
        visu->UnreferenceRep();
        rebuilt = true;
      }
      if (QorITPS2DGeoVisu_var visu(set); !!visu) {
        visu->UnreferenceRep();
        rebuilt = true;
      }
      break;
    case TPSUpdateRedraw:
      if (QorIRedrawEvent_var redraw(set); !!redraw) redraw->Redraw();
      break;
    case TPSUpdateDelete:
      // Destroys nothing here: listeners of the set are told of a deletion, then the tolerances
      // and TTRS of its model are cut off from their fathers' events.
      if (QorIModelEvents_var events(set); !!events) {
        auto* deleted = new QorDelete(set->GetImpl());
        events->Dispatch(deleted);
        DeconnectAllOnQorDelete(QorITPSComponent_var(set));
      }
      break;
    }
  }
  // The document's display holds the sets' displays: it is built again with them.
  if (rebuilt) {
    QorListValQorBaseUnknown_var roots = document->GetRoots();
    for (int i = 1; i <= roots.Size(); ++i) {
      if (QorI3DGeoVisu_var visu(roots[i].Ptr()); !!visu) visu->UnreferenceRep();
      if (QorITPS2DGeoVisu_var visu(roots[i].Ptr()); !!visu) visu->UnreferenceRep();
    }
  }
}

// Finds the administrator through the component's implementation and walks its two linked lists,
// of tolerances and of TTRS. Each linked object is disconnected from the events of each of its
// fathers. A component without an administrator is left alone.
void QorTPSServices::DeconnectAllOnQorDelete(QorITPSComponent* iComponent)
{
  TPSLgvAdministrator* administrator =
      QorTPSLgvDataAdministrator::GiveLgvAdministrator(iComponent ? iComponent->GetImpl() : nullptr);
  if (!administrator) return;
  auto deconnect = [](QorBaseUnknown* iObject) {
    QorIModelFather_var child(iObject);
    if (!child) return;
    // The returned list is owned here and freed by the unique_ptr; it may be null, which the loop
    // condition tests.
    std::unique_ptr<QorListValQorBaseUnknown_var> fathers(child->ListFathers());
    for (int i = 1; fathers && i <= fathers->Size(); ++i)
      if (QorIModelEvents_var events((*fathers)[i].Ptr()); !!events) events->DeconnectFrom(iObject);
  };
  for (TPSLgvToleranceLink* link = administrator->toleranceLinks; link; link = link->next) deconnect(link->object);
  for (TPSLgvTTRSLink* link = administrator->ttrsLinks; link; link = link->next) deconnect(link->object);
  // Pairs with GiveLgvAdministrator. It comes after both loops because they walk links reached
  // through the administrator.
  QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(administrator);
}

// ---------------------------------------------------------------------------------------------------------
QorTPSUpdateManager* QorTPSUpdateManager::CreateUpdateManager()
{
  // Later calls return the same object without adding a reference, so a single RemoveUpdateManager
  // ends it however often this was called.
  if (!Command) Command = new QorTPSUpdateManager;
  return Command;
}

void QorTPSUpdateManager::RemoveUpdateManager()
{
  if (Command) Command->Release();
  Command = nullptr;
}

QorTPSUpdateManager::QorTPSUpdateManager()
{
  // The spy subscribes before the lists are built, so an error event sent during BuildListes is
  // already shown.
  _spy = new QorTPSErrorSpy;
  BuildListes();
  // Every model event of the document's root (its root product, else a legacy model's master).
  if (QorDocument* document = CurrentDocument()) {
    QorBaseUnknown_var root(PrdGiveDocRootProduct(document), QorAdopt);
    if (!root.Ptr()) {
      QorListValQorBaseUnknown_var roots = document->GetRoots();
      if (roots.Size() > 0) root = roots[1];
    }
    QorIModelEvents_var events(root.Ptr());
    if (QorNotificationDispatcher* dispatcher = !!events ? events->GetDispatcher() : nullptr) {
      _events = dispatcher;
      // The reference keeps the dispatcher alive until the destructor has removed the callback
      // from it, even if the model lets go of it earlier.
      _events->AddRef();
      _modelEvents = AddCallback(dispatcher, dispatcher->GetConnexion(), &QorTPSUpdateManager::Update, nullptr);
    }
  }
  if (QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout(); layout && layout->GetCurrentWindow())
    FollowViewer(layout->GetCurrentWindow()->GetViewer());
  if (QorCallbackManager* callbacks = LayoutCallbacks())
    _filterChange = AddCallback(callbacks, QorTPSFilterModifEvent::ClassName(), &QorTPSUpdateManager::UpdateSurFilter,
                                nullptr);
}

QorTPSUpdateManager::~QorTPSUpdateManager()
{
  if (_spy) _spy->Release();
  if (_events) {
    RemoveCallback(_events, _modelEvents);
    _events->Release();
  }
  // Following no viewer removes both viewer subscriptions.
  FollowViewer(nullptr);
  if (QorCallbackManager* callbacks = LayoutCallbacks(); callbacks && _filterChange) RemoveCallback(callbacks, _filterChange);
}

// Moves the update and destroy subscriptions from the old viewer to the new one; null just ends
// them. The viewer is held without a reference, so the destroy event is what keeps _viewer from
// outliving its object.
void QorTPSUpdateManager::FollowViewer(QorViewer* iViewer)
{
  if (_viewer) {
    RemoveCallback(_viewer, _viewerUpdate);
    RemoveCallback(_viewer, _viewerDestroyed);
  }
  _viewer = iViewer;
  _viewerUpdate = _viewerDestroyed = 0;
  if (!_viewer) return;
  _viewerUpdate = AddCallback(_viewer, QorViewer::VIEWER_UPDATE, &QorTPSUpdateManager::Update, nullptr);
  _viewerDestroyed = AddCallback(_viewer, QorViewer::VIEWER_DESTROYED, &QorTPSUpdateManager::DeleteViewer, nullptr);
}

void QorTPSUpdateManager::DeleteViewer(QorCallbackEvent, void*, QorNotification*, void*, QorCallback)
{
  // Lets go of the viewer before looking for another, since the callbacks are removed through the
  // old pointer.
  FollowViewer(nullptr);
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  if (!layout) return;
  // Takes the first graphic window that belongs to the current editor. If there is none, no viewer
  // is followed.
  for (QorFrmWindow* w : layout->GetWindowList())
    if (w->IsAKindOf("QorFrmNavigGraphicWindow") && w->GetEditor() == editor) {
      FollowViewer(w->GetViewer());
      return;
    }
}

void QorTPSUpdateManager::Rebuilt()
{
  // The views are built again before the event goes out, so its receivers find views that match
  // the new lists.
  if (QorTPSViewsManager* views = QorTPSViewsManager::GetViewsManager()) {
    views->Clear();
    views->Build();
  }
  if (QorCallbackManager* callbacks = LayoutCallbacks()) {
    QorTPSTolUpdate update(0);
    callbacks->DispatchCallbacks(QorTPSTolUpdate::ClassName(), &update, this);
  }
}

// Handles model and viewer events alike and tells them apart by class. A modification is handled
// at once, while an import or removal just sets _pending and leaves the work to the next viewer
// event: three imports followed by one viewer update cause one rebuild.
void QorTPSUpdateManager::Update(QorCallbackEvent, void*, QorNotification* iNotification, void*, QorCallback)
{
  if (!iNotification) return;
  if (iNotification->IsAKindOf("QorPrdMultiImportNotif")) {
    _pending = 1;
  } else if (iNotification->IsAKindOf("QorModify")) {
    const int sets = _sets.Size();
    BuildListes();
    // Going from 2 sets to 3 drops the displays; with an equal number the lists and views alone
    // are refreshed.
    if (_sets.Size() != sets) UpdateVisu();
    Rebuilt();
  } else if (iNotification->IsAKindOf("QorViewerEvent")) {
    if (!_pending) return;
    // Cleared before the work, so that a viewer event raised by it finds nothing pending.
    _pending = 0;
    BuildListes();
    UpdateVisu();
    Rebuilt();
  } else if (iNotification->IsAKindOf("QorPrdProductRemovedNotification") ||
             iNotification->IsAKindOf("QorPrdMultiDeleteNotif")) {
    // Done at once rather than with the pending work, so the filters are gone before UpdateVisu
    // next applies them.
    if (FilterToDeleteExistence()) DestructionFilters();
    _pending = 1;
  }
}

// Looks in both the current and the saved list for a filter by feature or by view; a list not yet
// created is skipped.
bool QorTPSUpdateManager::FilterToDeleteExistence() const
{
  for (QorRawCollPV* chain : {QorTPSFilter::LISTE_DE_FILTRES_COURANT, QorTPSServices::_LISTEDEFILTRES})
    for (int i = 1; chain && i <= chain->Size(); ++i) {
      QorTPSFilterChoice choice = static_cast<QorTPSFilter*>((*chain)[i])->GetChoice();
      if (choice == QorTPSFilterChoiceFeature || choice == QorTPSFilterChoiceView) return true;
    }
  return false;
}

// One filter by feature or view is enough for the caller to come here, and then the filters of
// both lists go, whatever their choice.
void QorTPSUpdateManager::DestructionFilters()
{
  for (QorRawCollPV* chain : {QorTPSFilter::LISTE_DE_FILTRES_COURANT, QorTPSServices::_LISTEDEFILTRES}) {
    if (!chain) continue;
    for (int i = chain->Size(); i >= 1; --i) delete static_cast<QorTPSFilter*>((*chain)[i]);
    // The list objects stay, now empty; the last browser command disposes of them.
    chain->RemoveAll();
  }
  QorTPSWarning::WndWarningNLS(QorString("RemoveFilter.Text"));
}

void QorTPSUpdateManager::BuildListes()
{
  QorDocument* document = CurrentDocument();
  // Without a tolerancing document the previous lists are kept, as they are cleared further down.
  if (!document || !TolerancingDocument(document)) return;
  QorListValQorBaseUnknown_var sets = SetsOf(document);
  _sets.RemoveAll();
  _tolerances.RemoveAll();
  for (int i = 1; i <= sets.Size(); ++i) {
    QorITPSSet_var set(sets[i].Ptr());
    if (!set) continue;
    _sets.Append(sets[i]);
    // The components other than datum systems become the tolerances that the filters work on.
    QorITPSList* components = nullptr;
    if (SUCCEEDED(set->GetComponents(&components))) {
      QorListValQorBaseUnknown_var items = Items(components);
      for (int k = 1; k <= items.Size(); ++k)
        if (!QorITPSDatumSystem_var(items[k].Ptr())) _tolerances.Append(items[k]);
    }
    if (components) components->Release();
  }
  // Comes last because it reads the _sets just filled.
  PRJWarning();
}

// Warns once for each document whose model has an invalid project. If A and B fail and A was
// reported before, the message names just B; nothing is shown when no name is new.
void QorTPSUpdateManager::PRJWarning()
{
  // Each set is judged by the administrator of its own model.
  QorListValQorUnicodeString failing;
  for (int i = _sets.Size(); i >= 1; --i) {
    QorBaseUnknown* set = _sets[i].Ptr();
    TPSLgvAdministrator* administrator = QorTPSLgvDataAdministrator::GiveLgvAdministrator(set ? set->GetImpl() : nullptr);
    // A set without an administrator counts as valid.
    const bool valid = !administrator || administrator->projectValid;
    QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(administrator);
    if (valid) continue;
    QorUnicodeString name = DocumentNameOf(set);
    // Several sets of one document give its name once.
    if (!failing.Locate(name)) failing.Append(name);
  }
  // A name that no longer fails is forgotten, so a later failure is reported again. Going
  // backwards keeps the positions still to be visited unchanged by the removal.
  for (int i = _reported.Size(); i >= 1; --i)
    if (!failing.Locate(_reported[i])) _reported.RemovePosition(i);
  QorUnicodeString text;
  // The names were gathered from the last set to the first, so walking back restores the order of
  // the sets: C, B, A is printed as A, B, C.
  for (int i = failing.Size(); i >= 1; --i) {
    if (_reported.Locate(failing[i])) continue;
    text += "\n";
    text += failing[i];
    _reported.Append(failing[i]);
  }
  if (!text.IsEmpty()) {
    QorUnicodeString message = WarningText("PRJ.Text");
    message += text;
    QorTPSWarning::WndWarning(message);
  }
}

// Clears the marks, passes the tolerances through the current filters one after the other and
// marks with 1 those left at the end. Without filters, each tolerance that can carry a mark gets
// 1.
void QorTPSUpdateManager::ActionVisuTPS()
{
  QorListValQorBaseUnknown_var list = _tolerances;
  // One entry per tolerance, with -1 for those that cannot be marked, so that entry i - 1 belongs
  // to list position i.
  std::vector<int> before;
  for (int i = 1; i <= list.Size(); ++i) {
    QorITPSFilteredElement_var mark(list[i].Ptr());
    before.push_back(!!mark ? mark->IsFiltered() : -1);
    if (!!mark) mark->SetFiltered(0);
  }
  if (QorTPSFilter::LISTE_DE_FILTRES_COURANT)
    for (int f = 1; f <= QorTPSFilter::LISTE_DE_FILTRES_COURANT->Size(); ++f)
      list = static_cast<QorTPSFilter*>((*QorTPSFilter::LISTE_DE_FILTRES_COURANT)[f])->FilterTPSList(list);
  for (int i = list.Size(); i >= 1; --i)
    if (QorITPSFilteredElement_var mark(list[i].Ptr()); !!mark) mark->SetFiltered(1);
  // A tolerance whose mark changed is drawn anew when its set is.
  for (int i = 1; i <= _tolerances.Size(); ++i) {
    QorITPSFilteredElement_var mark(_tolerances[i].Ptr());
    // A mark going from 1 to 0 or from 0 to 1 drops the displays; one that ends as it began leaves
    // them in place.
    if (!mark || mark->IsFiltered() == before[size_t(i - 1)]) continue;
    if (QorI3DGeoVisu_var visu(_tolerances[i].Ptr()); !!visu) visu->UnreferenceRep();
    if (QorITPS2DGeoVisu_var visu(_tolerances[i].Ptr()); !!visu) visu->UnreferenceRep();
  }
}

void QorTPSUpdateManager::UpdateVisu()
{
  // The marks must be set before the sets' displays are dropped, so that the new ones are built
  // from the new marks.
  ActionVisuTPS();
  QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
}

void QorTPSUpdateManager::UpdateSurFilter(QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { UpdateVisu(); }

// ---------------------------------------------------------------------------------------------------------
int QorTPSBrowserCommand::GetActiveCount() { return gActive; }
QorFrmEditor* QorTPSBrowserCommand::GetRecordedEditor() { return gEditor; }

// Each command is counted, but the context is set up just by the one that brings the count to 1. A
// later command may still record the editor again if it was cleared.
QorTPSBrowserCommand::QorTPSBrowserCommand(const QorString& iName) : QorCommand(iName, QorCommandModeUndefined)
{
  ++gActive;
  QorCallbackManager* callbacks = LayoutCallbacks();
  // The editor is recorded with the subscriptions that tell when it goes: an editor recorded by an earlier
  // browser context may be gone since.
  if (!gEditor || !gEditorSpy) {
    // The spy is made once, and closeId guards against a second subscription. If the layout
    // callbacks were unavailable before, a later command can still subscribe.
    if (!gEditorSpy) gEditorSpy = new QorTPSEditorSpy;
    if (callbacks && !gEditorSpy->closeId) {
      gEditorSpy->closeId =
          gEditorSpy->AddCallback(callbacks, QorFrmEditor::EDITOR_CLOSE_ENDED, &QorTPSEditorSpy::OnEditor, nullptr);
      gEditorSpy->deactivateId =
          gEditorSpy->AddCallback(callbacks, QorFrmEditor::EDITOR_DEACTIVATED, &QorTPSEditorSpy::OnEditor, nullptr);
    }
    gEditor = QorFrmEditor::GetCurrentEditor();
  }
  // From the second command on, the context exists already.
  if (gActive != 1) return;
  QorTPSUpdateManager* manager = QorTPSUpdateManager::CreateUpdateManager();
  QorTPSVisuState = 0;
  // Without a set there is nothing to browse: the command warns and asks for its own destruction.
  // The filter lists, views and CSO are not created in that case.
  if (manager->GetTolSetList().Size() == 0) {
    QorTPSWarning::WndWarningNLS(QorString("DesignMode.Text"));
    // Tells the destructor to leave out the clean-up of what was not created.
    _declined = 1;
    RequestDelayedDestruction();
    return;
  }
  if (!QorTPSFilter::LISTE_DE_FILTRES_COURANT) QorTPSFilter::LISTE_DE_FILTRES_COURANT = new QorRawCollPV;
  if (!QorTPSServices::_LISTEDEFILTRES) QorTPSServices::_LISTEDEFILTRES = new QorRawCollPV;
  QorTPSViewsManager::CreateViewsManager();
  QorTPSCommandCSO::GetCommandCSO();
  // QorTPSCmdVisu3D requests this rebuild in its own constructor, after it has set
  // QorTPSVisuTol3DState.
  if (GetName() != QorString("QorTPSCmdVisu3D")) QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
  QorTPSServices::UpdateTolSets(TPSUpdateRedraw, nullptr);
}

QorTPSBrowserCommand::~QorTPSBrowserCommand()
{
  // While other commands remain, the shared context stays untouched.
  if (--gActive > 0) return;
  QorTPSVisuState = 1;
  if (gEditorSpy) {
    // Without layout callbacks the spy is kept together with its ids, and a later context uses it
    // again.
    if (QorCallbackManager* callbacks = LayoutCallbacks()) {
      gEditorSpy->RemoveCallback(callbacks, gEditorSpy->closeId);
      gEditorSpy->RemoveCallback(callbacks, gEditorSpy->deactivateId);
      gEditorSpy->Release();
      gEditorSpy = nullptr;
    }
    if (_declined) gEditor = nullptr;
  }
  if (!_declined) {
    QorTPSServices::UpdateTolSets(TPSUpdateRedraw, nullptr);
    QorTPSFilter::DeleteAllFilters();
    // The saved filters are registered: DeleteAllFilters deleted them; only the list object is left.
    delete QorTPSServices::_LISTEDEFILTRES;
    QorTPSServices::_LISTEDEFILTRES = nullptr;
    QorTPSViewsManager::DeleteViewsManager();
    // A null gEditor means that the editor spy has already removed the CSO and sent the deletions,
    // so they are not repeated.
    if (gEditor) {
      QorTPSCommandCSO::RemoveCommandCSO();
      if (QorTPSUpdateManager* manager = QorTPSUpdateManager::GetUpdateManager()) {
        // With the filters gone, each tolerance that can be marked gets 1 again, as if it had
        // passed them.
        QorListValQorBaseUnknown_var tolerances = manager->GetTPSList();
        for (int i = 1; i <= tolerances.Size(); ++i)
          if (QorITPSFilteredElement_var mark(tolerances[i].Ptr()); !!mark) mark->SetFiltered(1);
      }
      QorTPSServices::UpdateTolSets(TPSUpdateDelete, nullptr);
    }
  }
  // Released last because the marks above are reset through the manager's list. A declined command
  // has created the manager too, so this runs in both cases.
  QorTPSUpdateManager::RemoveUpdateManager();
}

// ---------------------------------------------------------------------------------------------------------
QorTPSCmdVisu3D::QorTPSCmdVisu3D() : QorTPSBrowserCommand(QorString("QorTPSCmdVisu3D"))
{
  // The base constructor has already run, so the context exists. The state is changed before the
  // rebuild so that the displays are built under the new value.
  QorTPSVisuTol3DState = 0;
  QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
}

// Runs before the base destructor, so the rebuild still finds the context in place.
QorTPSCmdVisu3D::~QorTPSCmdVisu3D()
{
  QorTPSVisuTol3DState = 1;
  QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
}

QorTPSCmdRelatedSurf::QorTPSCmdRelatedSurf() : QorTPSBrowserCommand(QorString("QorTPSCmdRelatedSurf"))
{
  QorTPSVisuRelatedState = 0;
  QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
  if (QorCallbackManager* callbacks = LayoutCallbacks()) {
    // Created only with layout callbacks at hand; the lambda captures nothing, so the subscriber
    // merely serves as the owner of the callback.
    _subscriber = new QorEventSubscriber;
    _settings = QorAddCallback(_subscriber, callbacks, QorTPSSettingsEvent::ClassName(),
                               [](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
                                 QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
                               },
                               nullptr);
  }
}

QorTPSCmdRelatedSurf::~QorTPSCmdRelatedSurf()
{
  QorTPSVisuRelatedState = 1;
  // The callback is removed before its subscriber is released, so that no settings event reaches a
  // released object.
  if (QorCallbackManager* callbacks = LayoutCallbacks(); callbacks && _settings) QorRemoveCallback(callbacks, _settings);
  if (_subscriber) _subscriber->Release();
  QorTPSServices::UpdateTolSets(TPSUpdateRebuild, nullptr);
}
