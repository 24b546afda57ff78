// The part's view manager: the current view (folded or flattened), the swap between them with the result
// access of the mechanical display, and the part's insertion and navigation rules.
#include "QorIShmEditorLink.h"
#include "QorIShmResultAccess.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmAutoFeature.h"
#include "QorIShmCaution.h"
#include "QorIShmFeature.h"
#include "QorIShmFeatureView.h"
#include "QorIShmManageView.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmShapeFeatureBody.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"

#include <memory>

using Keys = QorShmPrivateStringDefs;

// Keeps the view a part is shown in, folded or flattened, and points the mechanical display at the
// result access of that view. The display setting is shared by the whole process while the view
// belongs to one part, so each manager sets it on construction, on a swap, and again when its part
// comes back to the current editor. A swap goes through checks, the new view and display setting,
// the part's current feature, storage in the sheet-metal parameters, and last the headers and the
// redraw. The same view also decides which features may be inserted or navigated to.
QOR_IMPLEMENT_INTERFACE(QorIShmEditorLink, QorBaseUnknown, "{3F0C8A52-71D4-4E19-9B6A-2C85E0F4D713}", "SheetModeler")
QOR_IMPLEMENT_INTERFACE(QorIShmResultAccess, QorIResultAccess, "{9A4E2C61-5B07-4F3D-8E12-D6C09B7A4F25}", "SheetModeler")
QOR_IMPLEMENT_INTERFACE(QorIShmResultAccessFP, QorIResultAccess, "{C27D5B90-3E6A-4A84-A1F8-0B94E3D26C57}",
                        "SheetModeler")

QorIShmEditorLink_var QorShmEditorLink()
{
  // The new object arrives with one reference. It is dropped once the link holds its own, so the
  // link alone keeps the object alive. Callers have to test the link, because it is null when no
  // object could be created.
  QorBaseUnknown* object = QorCreateLateTypedObject("QorShmEditorLink");
  if (!object) return QorIShmEditorLink_var();
  QorIShmEditorLink_var link(object);
  object->Release();
  return link;
}

namespace {
// The text is built only while traces are active, so a call costs little otherwise.
void DevNote(const char* iText)
{
  if (QorShmActivation()) QorShmDevlptChannel().TraPrint(int(QorShmGetLevel()), std::string("Trace ") + iText);
}
void RuleNote(const char* iText)
{
  if (QorShmActivation()) QorShmItgPdfChannel().TraPrint(int(QorShmGetLevel()), std::string("Trace ") + iText);
}
// Insertable passes neighbours that may be null, so the answer for a null object has to stay "not
// offered".
template <class I>
bool Offers(const QorBaseUnknown* iObject)
{
  return QorShmOffers(iObject, I::ClassId());
}
// One object can be reached through several interface pointers, so the implementations are
// compared and not the pointers themselves. Null is the same as nothing, not even another null: a
// null destination therefore passes the candidate check in Insertable.
bool Same(const QorBaseUnknown* a, const QorBaseUnknown* b)
{
  return a && b && const_cast<QorBaseUnknown*>(a)->GetImpl() == const_cast<QorBaseUnknown*>(b)->GetImpl();
}
QorISpecObject_var Spec(QorBaseUnknown* iObject) { return QorISpecObject_var(iObject); }

// The view a sheet-metal part was last shown in is kept by its sheet-metal parameters, so that the part
// comes back in it once reopened; folded when none was kept.
QorISpecObject_var Parameters(const QorISpecObject_var& iPart)
{
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(iPart));
  return part ? part->GetSheetMetalParametersFeature() : QorISpecObject_var();
}
// Only the stored value 1 means flattened. Any other value, or a part without sheet-metal
// parameters, gives folded.
QorShmViewKind StoredView(const QorISpecObject_var& iPart)
{
  QorISpecObject_var parameters = Parameters(iPart);
  return parameters && QorShmEasyObject(parameters)._GetInteger_(Keys::CurrentView) == 1 ? QorShmViewFlat
                                                                                          : QorShmViewFolded;
}
// Writes the value StoredView reads back: 1 for flattened, 0 for anything else. Without
// sheet-metal parameters nothing is kept.
void StoreView(const QorISpecObject_var& iPart, QorShmViewKind iView)
{
  if (QorISpecObject_var parameters = Parameters(iPart))
    QorShmEasyObject(parameters)._SetInteger_(Keys::CurrentView, iView == QorShmViewFlat ? 1 : 0);
}

// The part an editor shows gets its view manager when the editor becomes current, even when no view
// manager lives to hear it (a part opened after every other was closed): the new manager shows the
// part's view at once. One watcher for the process, on the current publisher of editor events.
class QorShmViewWatcher : public QorEventSubscriber {
public:
  // Called by each manager that subscribes to the editor events. The same publisher again changes
  // nothing; a different one moves the single callback over to it.
  static void Watch(QorCallbackManager* iPublisher, const char* iEvent)
  {
    static QorShmViewWatcher* watcher = new QorShmViewWatcher;  // lives as long as the process
    if (watcher->_publisher.Ptr() == iPublisher) return;
    // The callback number belongs to the old publisher, so it is removed before both fields are
    // overwritten.
    if (watcher->_publisher) QorRemoveCallback(watcher->_publisher.Ptr(), watcher->_callback);
    // Held, so that a publisher made later at the same address is not taken for this one.
    watcher->_publisher = QorBaseUnknown_var(iPublisher);
    watcher->_callback = QorAddCallback(watcher, iPublisher, iEvent,
                                        [](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
                                          QorIShmEditorLink_var link = QorShmEditorLink();
                                          QorISpecObject_var part = link ? link->GetActivePart() : QorISpecObject_var();
                                          // Asked for, the part's view manager is made if it is missing.
                                          QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(part));
                                        },
                                        nullptr);
  }

private:
  QorBaseUnknown_var _publisher;
  // Meaningful only together with _publisher, which issued it.
  QorCallback _callback = 0;
};
}  // namespace

// Gives the two views used by the flattened result access: oFirst selects the component, oSecond
// the result asked of it. Only the first character of QORKX_SHMPROCVIEW counts. Unset or unknown
// gives flattened and flattened, "0" gives folded and folded, "1" gives flattened and unmerged
// folded, "2" gives flattened and unmerged flattened.
void GetDualViewValues(QorShmViewKind& oFirst, QorShmViewKind& oSecond)
{
  // QorShmViewNotChosen marks the variable as not read yet. The choice is then kept for the
  // process, so a later change of the environment has no effect and the trace is printed once.
  static QorShmViewKind procedural = QorShmViewNotChosen;
  oFirst = QorShmViewFlat;
  oSecond = QorShmViewNotChosen;
  if (procedural == QorShmViewNotChosen) {
    const char* value = QorGetEnv("QORKX_SHMPROCVIEW");
    const char c = value ? value[0] : '\0';
    const char* text = "QORKX_SHMPROCVIEW - Flattened";
    procedural = QorShmViewFlat;
    if (c == '0') {
      procedural = QorShmViewFolded;
      text = "QORKX_SHMPROCVIEW - Folded";
    } else if (c == '1') {
      procedural = QorShmViewUnmergedFolded;
      text = "QORKX_SHMPROCVIEW - UnMergedFolded";
    } else if (c == '2') {
      procedural = QorShmViewUnmergedFlat;
      text = "QORKX_SHMPROCVIEW - UnMergedFlattened";
    }
    DevNote(text);
  }
  // The component view leaves flattened only for "0"; the unmerged choices change the result view
  // alone.
  if (procedural == QorShmViewFolded) oFirst = QorShmViewFolded;
  oSecond = procedural;
}

// Extends the part itself, so GetImpl() and Part() both lead to the part this manager serves.
class QorEShmPartManageView : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmPartManageView)
public:
  QorEShmPartManageView();
  ~QorEShmPartManageView() override;
  virtual int GetCurrentView(QorShmViewKind& oView);
  virtual int IsViewSwapable();
  virtual int SwapView();
  virtual void OnEditorActivated(QorCallbackEvent, void*, QorNotification*, void*, QorCallback);
  virtual int Insertable(const QorISpecObject_var& hDestination, const QorISpecObject_var& hCandidate);
  virtual int IsFeatureNavigable(const QorISpecObject_var& iFeature);
  virtual int IsNecessaryToHideExternalCommands();
  virtual HRESULT IsInCurrentView(const QorISpecObject_var& iFeature);
  virtual int GetMarker() { return _marker; }
  virtual void SetMarker() { _marker = 1; }
  virtual void ClearMarker() { _marker = 0; }

private:
  QorISpecObject_var Part() const { return QorISpecObject_var(GetImpl()); }
  QorIShmManageView_var GetActiveManageView();
  void ApplyResultAccessInterface();
  static void NotifyPartChanged(const QorISpecObject_var& iPart);
  static void RedrawSheetMetalMembers(const QorISpecObject_var& iPart);
  // Does not return, so the code after a Refuse call can rely on the refused condition being
  // false.
  [[noreturn]] static void Refuse(const char* iTrace, unsigned int iId, const char* iKey);

  // Holds only folded or flattened; the unmerged kinds come from GetDualViewValues and are not
  // stored here.
  QorShmViewKind _view = QorShmViewFolded;
  // Set to 1 when an activation finds another part, or no part, in the current editor, since the
  // display setting may then have been changed for someone else. ApplyResultAccessInterface clears
  // it.
  int _refresh = 1;
  // A flag kept on behalf of callers; no rule in this class reads it.
  int _marker = 0;
  QorCallbackManager* _publisher = nullptr;  // no reference; held weakly by the callback service
};
QOR_IMPLEMENT_CLASS(QorEShmPartManageView, QorExtensionAdapter, QorKindDataExtension, "MechanicalPart", "SheetModeler")
QOR_TIE(QorIShmManageView, QorEShmPartManageView)
QOR_TIE(QorIShmCaution, QorEShmPartManageView)

QorEShmPartManageView::QorEShmPartManageView()
{
  // A part saved flattened comes back flattened.
  if (StoredView(Part()) == QorShmViewFlat) _view = QorShmViewFlat;
  // Done at once and not left to the next activation, because the manager may be made while its
  // part's editor is already becoming current.
  ApplyResultAccessInterface();
  // With this variable set, neither the manager nor the watcher hears editor activations. The
  // display setting is then applied only here and in SwapView.
  if (QorGetEnv("SHM_WITHOUT_CB")) return;
  QorIShmEditorLink_var link = QorShmEditorLink();
  _publisher = link ? link->GetEditorEvents() : nullptr;
  if (_publisher) {
    // The callback captures this, so it must not outlive the manager; the destructor removes it.
    QorAddCallback(this, _publisher, link->GetEditorActivatedEvent(),
                   [this](QorCallbackEvent e, void* pd, QorNotification* n, void* sd, QorCallback id) {
                     OnEditorActivated(e, pd, n, sd, id);
                   },
                   nullptr);
    QorShmViewWatcher::Watch(_publisher, link->GetEditorActivatedEvent());
  }
}

QorEShmPartManageView::~QorEShmPartManageView()
{
  // _publisher only tells whether a callback was added. It is not dereferenced, because no
  // reference is held on it and it may be gone by now.
  if (_publisher) QorRemoveSubscriberCallbacks(this, nullptr);
}

int QorEShmPartManageView::GetCurrentView(QorShmViewKind& oView)
{
  oView = _view;
  return 1;
}

// Finds the manager of the part in the current editor, which may be this one or that of another
// part. The result is null when there is no link or no active part.
QorIShmManageView_var QorEShmPartManageView::GetActiveManageView()
{
  QorIShmEditorLink_var link = QorShmEditorLink();
  QorISpecObject_var part = link ? link->GetActivePart() : QorISpecObject_var();
  return QorIShmManageView_var(static_cast<QorBaseUnknown*>(part));
}

// Sets the one display setting shared by all parts, so it should run only for the part that is to
// be shown. Folded uses QorIMMResultAccess, flattened uses QorIShmResultAccessFP.
void QorEShmPartManageView::ApplyResultAccessInterface()
{
  _refresh = 0;
  QorMMUIResultAccess::SetInterface(_view == QorShmViewFolded ? IID_QorIMMResultAccess : IID_QorIShmResultAccessFP);
}

// Redraws the sheet-metal members below each body, then the body itself.
void QorEShmPartManageView::RedrawSheetMetalMembers(const QorISpecObject_var& iPart)
{
  QorIPrtPart_var part(static_cast<QorBaseUnknown*>(iPart));
  QorListValQorISpecObject_var bodies;
  if (part) part->GetBodies(bodies);
  // These lists count from 1, so the last index is Size() itself.
  for (int i = 1; i <= bodies.Size(); ++i) {
    if (QorINewDescendants_var descendants{static_cast<QorBaseUnknown*>(bodies[i])}) {
      // The returned list belongs to the caller, hence the unique_ptr. It may be null, which the
      // loop condition tests.
      std::unique_ptr<QorListValQorBaseUnknown_var> members(descendants->ListChildren("QorIShmMember"));
      for (int j = 1; members && j <= members->Size(); ++j)
        if (QorIRedrawEvent_var redraw{(*members)[j].Ptr()}) redraw->Redraw();
    }
    if (QorIRedrawEvent_var redraw{static_cast<QorBaseUnknown*>(bodies[i])}) redraw->Redraw();
  }
}

// Announces the part as modified and then redraws it. The display setting has to be in place
// before this call, or the redraw would go through the result access of the former view.
void QorEShmPartManageView::NotifyPartChanged(const QorISpecObject_var& iPart)
{
  if (!iPart) return;
  if (QorIModelEvents_var events{static_cast<QorBaseUnknown*>(iPart)})
    events->Dispatch(new QorModify(iPart->GetImpl(), QorModify::ClassId(), 1));
  RedrawSheetMetalMembers(iPart);
}

// Each subscribed manager hears each activation and sorts itself into one of three cases: no
// managed part is active, its own part is active, or another one is. With part A folded and part B
// flattened, activating A marks B for refresh; activating B then makes B set the flattened access
// again and marks A.
void QorEShmPartManageView::OnEditorActivated(QorCallbackEvent, void*, QorNotification*, void*, QorCallback)
{
  QorIShmManageView_var active = GetActiveManageView();
  if (!active) {
    _refresh = 1;
    return;
  }
  if (Same(active, GetImpl())) {
    // The setting is applied again only if another editor came between; the part is notified and
    // redrawn in either case.
    if (_refresh) ApplyResultAccessInterface();
    NotifyPartChanged(Part());
    return;
  }
  NotifyPartChanged(Spec(static_cast<QorBaseUnknown*>(active)));
  _refresh = 1;
}

// Returns 1 when a swap makes sense. Going from folded to flattened under the default procedural
// view needs something flattened to show, so that case is examined in detail.
int QorEShmPartManageView::IsViewSwapable()
{
  DevNote("-> <- QorEShmPartManageView::IsViewSwapable");
  QorShmViewKind first, second;
  GetDualViewValues(first, second);
  // A flattened part can go back to folded without further checks. Any of the values "0", "1" or
  // "2" for QORKX_SHMPROCVIEW also ends the test here, since the second view is then not the plain
  // flattened one.
  if (_view != QorShmViewFolded || second != QorShmViewFlat) return 1;
  QorIPrtPart_var part(GetImpl());
  if (!part) QOR_SHM_RAISE();
  QorISpecObject_var current = part->GetCurrentFeature();
  if (!current) QOR_SHM_RAISE();
  // When the current feature is a shape feature but not a sheet-metal member, a member must come
  // before it; otherwise there is nothing to flatten at this point of the part.
  if (Offers<QorIShapeFeatureBody>(current) && !Offers<QorIShmMember>(current)) {
    QorIShmShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(current));
    if (!body) QOR_SHM_RAISE();
    if (!body->GetClosestPreviousShape("QorIShmMember")) return 0;
  }
  QorINewDescendants_var tool(static_cast<QorBaseUnknown*>(part->GetMainTool()));
  std::unique_ptr<QorListValQorBaseUnknown_var> members(tool ? tool->ListChildren("QorIShmMember") : nullptr);
  // One member of the main tool whose flattened result carries a body is enough. No tool, no
  // members or no such body gives 0.
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorIShmShapeFeatureBody_var body((*members)[i].Ptr());
    QorISpecObject_var result;
    if (body) body->GetExistingResultOUT(QorShmViewFlat, result);
    QorIGeometricalElement_var geometry(static_cast<QorBaseUnknown*>(result));
    if (geometry && geometry->GetBody()) return 1;
  }
  return 0;
}

// Switches between folded and flattened. Returns 0 when the swap is declined, and also when
// SetCurrentFeature answers something other than S_OK; in that second case the new view is
// nevertheless in place, stored and displayed. Failed checks are raised.
int QorEShmPartManageView::SwapView()
{
  QorISpecObject_var part = Part();
  QorIShmManageView_var active = GetActiveManageView();
  // Another part in the current editor, or a part without its rules: declined, nothing changes.
  if (active && (!Same(active, GetImpl()) || !Offers<QorIShmCaution>(part))) return 0;
  // What the swap needs is checked before anything changes.
  QorIPrtPart_var prt(GetImpl());
  if (!prt) QOR_SHM_RAISE();
  QorIShmPart_var shmPart(GetImpl());
  if (!shmPart) QOR_SHM_RAISE();
  QorIShmEditorLink_var link = QorShmEditorLink();
  const bool editor = link && link->HasCurrentEditor();
  // Tested up front because the answer of UpdateHeaders is not looked at later. Without a current
  // editor there are no headers to update and the swap goes on.
  if (editor && FAILED(link->CanUpdateHeaders())) QOR_SHM_RAISE();
  const QorShmViewKind former = _view;
  _view = _view == QorShmViewFolded ? QorShmViewFlat : QorShmViewFolded;
  ApplyResultAccessInterface();
  HRESULT chosen = S_OK;
  try {
    // Runs with the new view and display setting already in place, which is why both have to be
    // undone if it raises.
    chosen = shmPart->SetCurrentFeature();
  } catch (QorError*) {
    // Puts back the former view and its display setting before passing the error on. Storage,
    // headers and redraw come later, so they need no undoing.
    _view = former;
    ApplyResultAccessInterface();
    throw;
  }
  // Stored only once the current feature has been accepted, so a swap that raised is not what the
  // part reopens in.
  StoreView(part, _view);
  if (editor) link->UpdateHeaders(part);
  NotifyPartChanged(part);
  return chosen == 0 ? 1 : 0;
}

// Traces the reason, then raises the input error with its number and message key.
void QorEShmPartManageView::Refuse(const char* iTrace, unsigned int iId, const char* iKey)
{
  RuleNote(iTrace);
  QOR_RAISE(new QorShmInputError(iId, iKey, "QorShmErrorMsg"));
}

// Answers 1 when hCandidate may be inserted at the destination; a refusal is raised as an error
// and not returned as 0. It first finds the neighbours of the insertion point, destFeat before and
// nextFeat after, either of which may be null, and then applies separate rules to ordinary and
// sheet-metal candidates.
int QorEShmPartManageView::Insertable(const QorISpecObject_var& hDestination, const QorISpecObject_var& hCandidate)
{
  RuleNote("-> <- QorEShmPartManageView::Insertable");
  if (!hCandidate || Same(hCandidate, hDestination)) QOR_SHM_RAISE();
  QorIPrtPart_var part(GetImpl());
  if (!part) QOR_SHM_RAISE();
  QorISpecObject_var destination = hDestination;
  QorIShapeFeatureBody_var destFeat, nextFeat;
  // Without a destination the part's current feature is used. hDestination itself stays null, so
  // the cases below can still tell a given destination from an implied one.
  if (!destination) {
    destination = part->GetCurrentFeature();
    if (!destination) QOR_SHM_RAISE();
  }
  QorIMechanicalTool_var destTool(static_cast<QorBaseUnknown*>(destination));
  QorIShapeFeatureBody_var destShape(static_cast<QorBaseUnknown*>(destination));
  // With features A, B, C in a tool: the tool given as destination means the start, so nextFeat is
  // A; the tool as current feature means the end, so destFeat is C; destination B gives destFeat B
  // and nextFeat C.
  if (destTool) {
    if (hDestination) {
      RuleNote("-> <- IFIContext - Case 1 - hDestination est un MechanicalTool");
      nextFeat = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(destTool->GetFirstFeature()));
    } else {
      RuleNote("-> <- IFIContext - Case 3 - hDestination est un MechanicalTool");
      destFeat = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(destTool->GetLastFeature()));
    }
  } else if (destShape) {
    RuleNote(hDestination ? "-> <- IFIContext - Case 2 - hDestination est un ShapeFeature"
                          : "-> <- IFIContext - Case 4 - hDestination est un ShapeFeature");
    destFeat = destShape;
    nextFeat = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(destShape->GetNextShape()));
  }
  if (QorShmActivation()) {
    QorTrace& channel = QorShmItgPdfChannel();
    channel.TraPrint(int(QorShmGetLevel()), " ----------------------------------------------");
    QorShmPrint(channel, " IsInsertable : hDestFeat      is  ", Spec(destFeat));
    QorShmPrint(channel, " IsInsertable : hCandidate     is  ", hCandidate);
    QorShmPrint(channel, " IsInsertable : hNextFeat      is  ", Spec(nextFeat));
    channel.TraPrint(int(QorShmGetLevel()), " ----------------------------------------------");
  }
  const bool destMember = Offers<QorIShmMember>(destFeat);
  const bool nextMember = Offers<QorIShmMember>(nextFeat);
  // An ordinary feature is refused in the flattened view, after a generated sheet-metal member,
  // and between two adjacent members.
  if (!Offers<QorIShmMember>(hCandidate)) {
    if (_view == QorShmViewFlat)
      Refuse("-> <- IFICandidate - Case 1 - PDF while CurrentView is Flattened: REFUSED !", 0x20004, "ShmInputErr4");
    QorIShmFeature_var destShm(static_cast<QorBaseUnknown*>(destFeat));
    if (destMember && destShm && destShm->IsGenerated())
      Refuse("-> <- IFICandidate - Case 2 - PDF after one Generated Feature: REFUSED !", 0x20006, "ShmInputErr6");
    if (destMember && nextMember)
      Refuse("-> <- IFICandidate - Case 3 - PDF between 2 SHM : REFUSED !", 0x20001, "ShmInputErr1");
    return 1;
  }
  QorIBasicTool_var mainTool = part->GetMainTool();
  // The destination is neither a tool nor a shape feature, so it has no neighbours to check. It is
  // accepted if climbing its fathers reaches the main tool.
  if (!destTool && !destShape) {
    for (QorISpecObject_var f = QorShmFather(destination); f; f = QorShmFather(f))
      if (Offers<QorIMechanicalTool>(f) && Same(f, mainTool)) return 1;
    Refuse("-> <- IFICandidate - Case 4 - Destination is not in MainTool: REFUSED !", 0x20002, "ShmInputErr2");
  }
  // A sheet-metal feature may go directly into the main tool or into a tool of the strShmTool
  // type, and into no other tool.
  if (destTool && !Same(destTool, mainTool) && !destination->IsSubTypeOf(Keys::strShmTool))
    Refuse("-> <- IFICandidate - Case 5 - SHM inserted. Destination is MechanicalTool and Destination is not MainTool "
           "REFUSED",
           0x20002, "ShmInputErr2");
  QorIShmPart_var shmPart(GetImpl());
  // The reference feature must stay first among the sheet-metal features, which the last two
  // refusals protect. When it is null, neither of them applies.
  QorIShmFeature_var ref(static_cast<QorBaseUnknown*>(shmPart ? shmPart->GetReferenceFeature() : QorISpecObject_var()));
  // After an ordinary feature, a sheet-metal candidate is accepted only in the main tool and only
  // if no member comes earlier. With ordinary P1 and P2 alone, inserting after P2 passes; with
  // member M1 then P1, inserting after P1 is refused because P1 would split the members.
  if (destFeat && !destMember) {
    QorIShmShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(destFeat));
    if (!body) QOR_SHM_RAISE();
    QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(destFeat));
    QorISpecObject_var holder = mechanical ? mechanical->GetMechanicalFather() : QorISpecObject_var();
    // A feature without a mechanical father is refused here too, since Same is false for null.
    if (!Same(holder, mainTool))
      Refuse("-> <- IFICandidate - Case 6 - SHM inserted after Destination and DestinationFather is not MainBody ( Wsm "
             "or Satellite ) REFUSED",
             0x20002, "ShmInputErr2");
    if (body->GetClosestPreviousShape("QorIShmMember"))
      Refuse("-> <- IFICandidate - Case 7 - SHM isolated after other SHMs REFUSED", 0x20003, "ShmInputErr3");
  }
  // The mirror of the rule above: an ordinary next feature with a member somewhere behind it would
  // separate the candidate from that member.
  if (nextFeat && !nextMember) {
    QorIShmShapeFeatureBody_var body(static_cast<QorBaseUnknown*>(nextFeat));
    if (!body) QOR_SHM_RAISE();
    if (body->GetClosestNextShape("QorIShmMember"))
      Refuse("-> <- IFICandidate - Case 8 - SHM isolated before other SHMs REFUSED", 0x20003, "ShmInputErr3");
  } else if (nextFeat && nextMember && Same(nextFeat, ref)) {
    Refuse("-> <- IFICandidate - Case 9 - SHM inserted before ReferenceFeature REFUSED", 0x20005, "ShmInputErr5");
  } else if (nextFeat && nextMember && Offers<QorIShmAutoFeature>(nextFeat) && ref &&
             Same(nextFeat, ref->GetGeneratorFeature())) {
    // A generated reference feature has a generator that stands for it in the order, so inserting
    // before the generator counts as inserting before the reference.
    Refuse("-> <- IFICandidate - Case 9 - SHM inserted before Generated ReferenceFeature REFUSED", 0x20005,
           "ShmInputErr5");
  }
  return 1;
}

// Everything is navigable when folded. When flattened, shape features that are not sheet-metal
// members are excluded, while features that are not shape features stay navigable.
int QorEShmPartManageView::IsFeatureNavigable(const QorISpecObject_var& iFeature)
{
  RuleNote("-> <- QorEShmPartManageView::IsFeatureNavigable");
  if (_view != QorShmViewFlat) return 1;
  return Offers<QorIShapeFeatureBody>(iFeature) && !Offers<QorIShmMember>(iFeature) ? 0 : 1;
}

// Goes with Insertable, which refuses ordinary candidates in the flattened view.
int QorEShmPartManageView::IsNecessaryToHideExternalCommands()
{
  RuleNote("-> <- QorEShmPartManageView::IsNecessaryToHideExternalCommands");
  return _view == QorShmViewFlat ? 1 : 0;
}

// Asks the feature about its own definition view and does not consult _view. A null feature, or
// one without QorIShmFeatureView, answers E_FAIL.
HRESULT QorEShmPartManageView::IsInCurrentView(const QorISpecObject_var& iFeature)
{
  QorIShmFeatureView_var view(static_cast<QorBaseUnknown*>(iFeature));
  return view && view->IsDefinitionViewCurrent() ? S_OK : E_FAIL;
}

// The rules apply to sheet-metal parts only.
QOR_EXPORT int QorShmCautionPreCond(QorBaseUnknown* iObject, const IID&)
{
  RuleNote("-> <- QorShmCautionPreCond");
  QorIShmPart_var part(iObject);
  if (!part) QOR_SHM_RAISE();
  // A part without sheet-metal parameters does not get QorIShmCaution, and SwapView relies on this
  // to decline such a part while it is in the current editor.
  return part->GetSheetMetalParametersFeature() ? 1 : 0;
}
QOR_PRECONDITION(QorEShmPartManageView, QorIShmCaution, QorShmCautionPreCond)
