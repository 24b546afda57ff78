// The frame, its layout and windows, editors and workbench entry.
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "Dlgpanel/QorDialog.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorViewpoint.h"
#include "QorVisualization/QorVisManager.h"

#include <algorithm>
#include <functional>

namespace {
// Keeps one application frame and one layout per process and ties documents, editors, windows and
// workbenches together. OpenEditor makes an editor for a document, gives it a graphic window that
// enters itself in the layout, and makes the editor current; CloseEditor undoes this in reverse.
// Changes are told to subscribers through the layout's callback manager. The frame also owns the
// registered command headers by name and the workbench trees that EnterWorkbench builds from
// factories found in the dictionary. gFrame and gLayout are created on first use and live until
// QorApplicationFrame::Reset, which releases the frame before it deletes the layout.
QorApplicationFrame* gFrame = nullptr;
// Made by GetCurrentLayout on first use. Code that may run during shutdown tests this pointer
// directly, so that it does not bring a new layout to life.
QorFrmLayout* gLayout = nullptr;

QorTrace& FrameTrace()
{
  // Allocated once and not deleted, so tracing still works from code that runs while static
  // objects are being destroyed.
  static QorTrace* t = new QorTrace("QorApplicationFrame", "[QorApplicationFrame] ");
  return *t;
}

// Sends an editor event through the layout's callback manager, with the editor both inside the
// notification and as the last argument. GetCurrentLayout creates the layout if there is none,
// which is why Reset keeps the layout until the editors are closed.
void DispatchEditorEvent(const char* iName, QorFrmEditor* iEditor)
{
  QorFrmLayout::GetCurrentLayout()->GetCallbackManager()->DispatchCallbacks(
      iName, new QorFrmEditorNotification(iEditor), iEditor);
}
}  // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmEditorNotification, QorNotification, QorKindClass, "QorNull", "QorApplicationFrame")
QorFrmEditorNotification::QorFrmEditorNotification(QorFrmEditor* iEditor) : QorNotification(-1), _editor(iEditor) {}
QorFrmEditorNotification::~QorFrmEditorNotification() = default;

// ---------------------------------------------------------------------------------------------------
// Editors

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmEditor, QorImplementationAdapter, QorKindClass, "QorFrmEditor", "QorApplicationFrame")

const char* const QorFrmEditor::EDITOR_ACTIVATED = "QorFrmEditor::EDITOR_ACTIVATED";
// Sent by SetCurrentEditor while the editor losing its place is still the current one.
const char* const QorFrmEditor::EDITOR_DEACTIVATED = "QorFrmEditor::EDITOR_DEACTIVATED";
// Sent by CloseEditor when the editor's windows are gone and it has left the frame's list, just
// before the frame drops its reference.
const char* const QorFrmEditor::EDITOR_CLOSE_ENDED = "QorFrmEditor::EDITOR_CLOSE_ENDED";

// Both active paths start at the document's first root; without a document or a root they stay
// empty. The dialog engine works on the editor's own CSO and ISO, so a command started in this
// engine sees the selection of this editor.
QorFrmEditor::QorFrmEditor(QorDocument* iDocument)
    : QorImplementationAdapter("QorFrmEditor"), _document(iDocument), _active(new QorPathElement),
      _uiActive(new QorPathElement), _cso(new QorCSO(QorCSO::CSO)), _hso(new QorCSO(QorCSO::HSO)),
      _pso(new QorCSO(QorCSO::PSO)), _iso(new QorCSO(QorCSO::ISO)), _engine(new QorDiaNoEngine)
{
  if (_document) {
    QorListValQorBaseUnknown_var roots = _document->GetRoots();
    // The list counts from 1, so the size is tested before element 1 is read.
    if (roots.Size() >= 1) {
      _active->AddChildElement(roots[1]);
      _uiActive->AddChildElement(roots[1]);
    }
  }
  _engine->SetCSO(_cso);
  _engine->SetISO(_iso);
  _engine->SetOwner(this);
}

QorFrmEditor::~QorFrmEditor()
{
  // The engine goes first, because it was handed the CSO and ISO that are released below.
  _engine.reset();
  _active->Release();
  _uiActive->Release();
  _cso->Release();
  _hso->Release();
  _pso->Release();
  _iso->Release();
}

// Returns null without a frame instead of creating one, so callers must expect null.
QorFrmEditor* QorFrmEditor::GetCurrentEditor() { return gFrame ? gFrame->GetCurrentEditor() : nullptr; }

void QorFrmEditor::SetActiveObject(QorPathElement* iPath)
{
  // The content is copied into the editor's own path element, so the caller keeps its path and the
  // editor's pointer stays the same. A null path leaves the active object as it was.
  if (iPath) *_active = *iPath;
}

void QorFrmEditor::SetUIActiveObject(QorPathElement* iPath)
{
  // Same copying rule as SetActiveObject. Graphic windows that already exist keep the root they
  // attached earlier; a new window takes its root from this path.
  if (iPath) *_uiActive = *iPath;
}

// Called by the header manager's UpdateHeaders; a refresh without a part is still counted and
// clears the last part.
void QorFrmEditor::RecordHeaderRefresh(QorBaseUnknown* iPart)
{
  ++_headerRefreshes;
  _lastRefreshPart = iPart ? iPart->GetImpl() : nullptr;
}

// Compares with the document the editor was opened on, whatever object is UI-active. The bool
// overload below follows the UI-active object instead, so the two can differ when a component of
// another document is active.
int QorFrmEditor::IsActiveDocument(QorFrmEditor* iEditor, QorDocument* iDocument, int& oActive)
{
  oActive = (iEditor && iEditor->_document == iDocument) ? 1 : 0;
  return oActive;
}

bool QorFrmEditor::IsActiveDocument(QorFrmEditor* iEditor, QorDocument* iDocument, QorDocument*& oActive)
{
  // The editor's own document is the fallback, used when the UI-active leaf is missing or leads to
  // no document.
  oActive = iEditor ? iEditor->_document : nullptr;
  if (QorBaseUnknown* leaf = iEditor ? iEditor->_uiActive->GetLeaf() : nullptr) {
    // The leaf may be a document itself. Otherwise its container gives the document: a spec object
    // is asked for its feature container, and another leaf is tried as a container directly.
    QorDocument* d = dynamic_cast<QorDocument*>(leaf->GetImpl());
    if (!d) {
      QorISpecObject_var spec(leaf);
      QorIContainer_var c = spec ? QorIContainer_var(spec->GetFeatContainer(), QorAdopt) : QorIContainer_var(leaf);
      d = c ? c->GetDocument() : nullptr;
    }
    if (d) oActive = d;
  }
  // The answer is false when no document was found, even if the caller passed null for iDocument.
  return oActive && oActive == iDocument;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorInPlace3DSite, QorBaseUnknown, QorKindClass, "QorNull", "QorApplicationFrame")
QorInPlace3DSite::QorInPlace3DSite(const QorMathTransformation& iPosition) : _position(iPosition) {}
QorInPlace3DSite::~QorInPlace3DSite() = default;

// ---------------------------------------------------------------------------------------------------
// Layout and windows

QorFrmLayout::QorFrmLayout() : _callbacks(new QorCallbackManager) {}

QorFrmLayout::~QorFrmLayout() { _callbacks->Release(); }

QorFrmLayout* QorFrmLayout::GetCurrentLayout()
{
  // Created on demand, so windows and event dispatch can rely on a layout being there.
  if (!gLayout) gLayout = new QorFrmLayout;
  return gLayout;
}

namespace {
// The viewer of the current window becomes the current viewer.
void FollowCurrentWindow(QorFrmWindow* iWindow)
{
  // A null window or a window without a viewer leaves the current viewer unchanged.
  if (iWindow && iWindow->GetViewer()) QorViewer::SetCurrentViewer(iWindow->GetViewer());
}
}  // namespace

// Accepts null, which means no current window, or a window in the layout's list; an unlisted
// window is ignored. AddWindow therefore has to append before it calls this.
void QorFrmLayout::SetCurrentWindow(QorFrmWindow* iWindow)
{
  if (!iWindow || std::find(_windows.begin(), _windows.end(), iWindow) != _windows.end()) {
    _current = iWindow;
    FollowCurrentWindow(iWindow);
  }
}

// A new window becomes current at once. Null and windows already in the list change nothing, so a
// second call does not bring a window to the front.
void QorFrmLayout::AddWindow(QorFrmWindow* iWindow)
{
  if (!iWindow || std::find(_windows.begin(), _windows.end(), iWindow) != _windows.end()) return;
  _windows.push_back(iWindow);
  SetCurrentWindow(iWindow);
}

// Called both from DeleteWindow and from the window's destructor; the second call finds nothing
// and returns.
void QorFrmLayout::RemoveWindow(QorFrmWindow* iWindow)
{
  auto it = std::find(_windows.begin(), _windows.end(), iWindow);
  if (it == _windows.end()) return;
  _windows.erase(it);
  // The window is erased first, so back() is a window that remains. With windows A, B, C and B
  // current, removing B makes C current; removing A leaves B current.
  if (_current == iWindow) SetCurrentWindow(_windows.empty() ? nullptr : _windows.back());
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmWindow, QorBaseUnknown, QorKindClass, "QorNull", "QorApplicationFrame")

const char* const QorFrmWindow::WINDOW_DELETED = "QorFrmWindow::WINDOW_DELETED";

// Registration happens in the base constructor, so the window is current before a derived class
// has given it a viewer. SetViewer makes up for this by updating the current viewer later.
QorFrmWindow::QorFrmWindow(const QorString& iName, QorFrmEditor* iEditor) : _editor(iEditor), _baseName(iName)
{
  QorFrmLayout::GetCurrentLayout()->AddWindow(this);
}

QorFrmWindow::~QorFrmWindow()
{
  // Tests gLayout instead of calling GetCurrentLayout, so a window that outlives the layout does
  // not create a new one.
  if (gLayout) gLayout->RemoveWindow(this);
  SetViewer(nullptr);
}

// Takes its own reference on the viewer, so a caller that made the viewer still has to release the
// one it holds.
void QorFrmWindow::SetViewer(QorViewer* iViewer)
{
  if (iViewer == _viewer) return;
  // The old viewer is released last, after the new one has its reference and, for the current
  // window, has become the current viewer.
  QorViewer* old = _viewer;
  _viewer = iViewer;
  if (_viewer) _viewer->AddRef();
  if (gLayout && gLayout->GetCurrentWindow() == this) FollowCurrentWindow(this);
  if (old) old->Release();
}

// The camera is remembered for Duplicate whatever the viewer is. It reaches the viewer just when
// that is a Qor3DViewer and the camera is not null; a null camera leaves the viewer's camera as it
// is.
void QorFrmWindow::SetCurrentCamera(QorICamera* iCamera)
{
  _camera = iCamera;
  if (auto* v3 = dynamic_cast<Qor3DViewer*>(_viewer); v3 && iCamera) v3->SetCurrentCamera(iCamera);
}

// Takes the window out of the layout, tells subscribers, lets go of it, and closes the editor if
// that was its last window. When CloseEditor is the caller, the editor's _closing flag stops this
// from closing it a second time.
void QorFrmWindow::DeleteWindow()
{
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  QorFrmEditor* editor = _editor;
  // A subscriber may close the editor (and release it) while this window still refers to it.
  if (editor) editor->AddRef();
  // Leaving the layout comes before the event, so subscribers no longer see the window in the list
  // and the search for remaining windows below does not count it.
  layout->RemoveWindow(this);
  AddRef();  // a subscriber may release what it was given
  layout->GetCallbackManager()->DispatchCallbacks(WINDOW_DELETED, new QorFrmWindowNotification(this), this);
  Release();
  Release();
  // The last window of an editor closes the editor (unless the editor is closing or closed already).
  bool close = editor && !editor->_closing && gFrame;
  if (close) {
    // The reference taken above keeps the editor's memory, not its place in the frame. A
    // subscriber may have closed it already, so it must still be listed before CloseEditor is
    // called.
    const std::vector<QorFrmEditor*>& editors = gFrame->GetEditors();
    close = std::find(editors.begin(), editors.end(), editor) != editors.end();
    for (QorFrmWindow* w : layout->GetWindowList())
      if (close && w->GetEditor() == editor) close = false;
  }
  if (close) gFrame->CloseEditor(editor);
  if (editor) editor->Release();
}

// The copy shares this window's viewer, so the camera can be stored directly. The graphic window
// overrides this to make a viewer of its own.
QorFrmWindow* QorFrmWindow::Duplicate()
{
  auto* w = new QorFrmWindow(_baseName, _editor);
  w->SetViewer(_viewer);
  w->_camera = _camera;
  w->_selectable = _selectable;
  return w;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmWindowNotification, QorNotification, QorKindClass, "QorNull", "QorApplicationFrame")
QorFrmWindowNotification::QorFrmWindowNotification(QorFrmWindow* iWindow) : QorNotification(-1), _window(iWindow) {}
QorFrmWindowNotification::~QorFrmWindowNotification() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorFrmNavigGraphicWindow, QorFrmWindow, QorKindClass, "QorNull", "QorApplicationFrame")
QorFrmNavigGraphicWindow::QorFrmNavigGraphicWindow(const QorString& iName, QorFrmEditor* iEditor)
    : QorFrmWindow(iName, iEditor)
{
  // The window's SetViewer takes a reference, so the one from creation is released right after.
  // Attach comes last because it needs both the viewer and the editor.
  auto* viewer = new Qor3DViewer(this, iName);
  SetViewer(viewer);
  viewer->Release();
  Attach();
}

// Detaching has to happen here, because the base destructor lets go of the viewer afterwards.
QorFrmNavigGraphicWindow::~QorFrmNavigGraphicWindow() { Detach(); }

namespace {
// Attach and Detach both use this list, so the root is detached for the same interface it was
// attached for.
QorListValIID Visu3D()
{
  QorListValIID l;
  l.Append(IID_QorI3DGeoVisu);
  return l;
}
}  // namespace

// Connects the editor's content to the viewer: the top of the UI-active path, the HSO and the PSO.
// Without a viewer or an editor nothing is attached, and _attachedTo staying unset makes Detach do
// nothing.
void QorFrmNavigGraphicWindow::Attach()
{
  QorViewer* viewer = GetViewer();
  if (!viewer || !_editor) return;
  // The viewer is remembered with its own reference, so Detach works on the viewer that was
  // attached even if SetViewer has put in another since.
  _attachedTo = viewer;
  _attachedTo->AddRef();
  QorViewpoint* vp = viewer->GetMainViewpoint();
  QorVisManager* m = QorVisManager::GetVisManager();
  QorPathElement path = _editor->GetUIActivePath();
  if (QorBaseUnknown* top = path.GetTop()) {
    // Its representation is built when the viewer is first drawn (nothing is built while nothing draws).
    if (SUCCEEDED(m->AttachOnRefresh(top, vp, Visu3D()))) {
      // Recorded only when the attachment succeeded, so Detach does not try to remove a root that
      // was not attached.
      _root = top;
      _root->AddRef();
    }
  }
  m->AttachHSOTo(_editor->GetHSO(), vp);
  m->AttachPSOTo(_editor->GetPSO(), vp);
}

void QorFrmNavigGraphicWindow::Detach()
{
  if (!_attachedTo) return;
  QorViewpoint* vp = _attachedTo->GetMainViewpoint();
  QorVisManager* m = QorVisManager::GetVisManager();
  // The HSO and PSO come from the editor, which must still exist here. CloseEditor deletes the
  // windows before it releases the editor for this reason.
  if (_editor) {
    m->DetachHSOFrom(_editor->GetHSO(), vp);
    m->DetachPSOFrom(_editor->GetPSO(), vp);
  }
  // The root remembered by Attach is used, not the current UI-active path, which may have changed
  // in the meantime.
  if (_root) {
    m->DetachFrom(_root, vp, Visu3D());
    _root->Release();
    _root = nullptr;
  }
  // The member is cleared before the release, so a repeated Detach returns at its first test.
  QorViewer* v = _attachedTo;
  _attachedTo = nullptr;
  v->Release();
}

QorFrmWindow* QorFrmNavigGraphicWindow::Duplicate()
{
  // The constructor has already registered the new window, made it current and attached the
  // editor's content to its own viewer; what remains is to copy the view.
  auto* w = new QorFrmNavigGraphicWindow(GetBaseName(), _editor);
  if (IsViewerSelectable()) w->SetViewerSelectable();
  // Same content, seen from the same place.
  auto* from = dynamic_cast<Qor3DViewer*>(GetViewer());
  auto* to = dynamic_cast<Qor3DViewer*>(w->GetViewer());
  if (from && to) {
    Qor3DViewpoint* a = from->GetMain3DViewpoint();
    Qor3DViewpoint* b = to->GetMain3DViewpoint();
    b->SetProjectionType(a->GetProjectionType());
    b->SetViewAngle(a->GetViewAngle());
    b->SetUp(a->GetUp());
    // Projection type, view angle and up direction are copied in either case. Eye, target and
    // field are taken over only when the source is not framing; otherwise the new viewpoint keeps
    // its own.
    if (!a->IsFraming()) {
      b->SetEye(a->GetEye());
      b->SetTarget(a->GetTarget());
      b->SetField(a->GetField());
    }
  }
  // Goes through SetCurrentCamera, unlike the base class, because the new viewer is a separate
  // object and has to receive the camera too.
  if (QorICamera* c = GetCurrentCamera()) w->SetCurrentCamera(c);
  return w;
}

// ---------------------------------------------------------------------------------------------------
// The frame

QOR_IMPLEMENT_CLASS_NOCREATE(QorApplicationFrame, QorImplementationAdapter, QorKindClass, "QorApplicationFrame",
                             "QorApplicationFrame")

QorApplicationFrame::QorApplicationFrame() : QorImplementationAdapter("QorApplicationFrame") {}

// Creates the frame on first use. Code that must not cause this asks Exists first.
QorApplicationFrame* QorApplicationFrame::GetFrame()
{
  if (!gFrame) {
    // gFrame is set before the platform headers are made, because each header's constructor calls
    // GetFrame to register. With gFrame still null, that call would start making another frame.
    gFrame = new QorApplicationFrame;
    // Lets the dialog engine read and switch the current editor without knowing the frame. The
    // hooks test gFrame at each call, since they stay installed after Reset has cleared it.
    QorDiaNoEngine::SetEditorHooks([]() -> QorBaseUnknown* { return gFrame ? gFrame->_current : nullptr; },
                                   [](QorBaseUnknown* e) {
                                     if (gFrame)
                                       if (auto* ed = dynamic_cast<QorFrmEditor*>(e)) gFrame->SetCurrentEditor(ed);
                                   });
    gFrame->MakePlatformHeaders();
  }
  return gFrame;
}

int QorApplicationFrame::Exists() { return gFrame ? 1 : 0; }

QorApplicationFrame::~QorApplicationFrame()
{
  // Tells CloseEditor not to activate another editor after closing the current one, as all of them
  // are about to go.
  _resetting = true;
  {
    QorDiaTransaction t;
    // Iterates over a copy, because CloseEditor erases from _editors.
    for (QorFrmEditor* e : std::vector<QorFrmEditor*>(_editors)) CloseEditor(e);
  }
  for (auto& t : _trees) t.second->Release();
  _trees.clear();
  std::map<std::string, QorCommandHeader*> headers;
  // The headers are moved to a local map first. A header's destructor calls UnregisterHeader,
  // which would otherwise erase from the map being iterated.
  headers.swap(_headers);
  for (auto& h : headers) h.second->Release();
  if (_main) _main->Release();
}

// Ends the frame and the layout; the next GetFrame starts anew with fresh platform headers.
void QorApplicationFrame::Reset()
{
  if (!gFrame) return;
  QorApplicationFrame* f = gFrame;
  // gFrame stays set during the release, so code reached from the frame's destructor that asks for
  // the frame gets this one instead of creating another.
  f->Release();
  gFrame = nullptr;
  QorDiaNoEngine::SetCurrent(nullptr);
  // The layout is deleted after the frame, because closing the editors removes windows from it and
  // dispatches events through its callback manager.
  if (gLayout) {
    delete gLayout;
    gLayout = nullptr;
  }
}

namespace {
class QorFrmMainWindow : public QorDialog {
public:
  QorFrmMainWindow() : QorDialog(nullptr, "MainWindow", 0) {}
  const char* GetKindName() const override { return "MainWindow"; }
};
}  // namespace

// Made on first request and owned by the frame, whose destructor releases it; callers get no
// reference of their own.
QorDialog* QorApplicationFrame::GetMainWindow()
{
  if (!_main) _main = new QorFrmMainWindow;
  return _main;
}

// Makes a new editor on each call, even for a document that already has one, so callers wanting a
// single editor use FindEditor first. Null is accepted and gives an editor without a document,
// with a window named "Editor".
QorFrmEditor* QorApplicationFrame::OpenEditor(QorDocument* iDocument)
{
  auto* e = new QorFrmEditor(iDocument);
  // The editor must be in the list before SetCurrentEditor, which ignores unlisted editors.
  _editors.push_back(e);
  QorString name = iDocument ? QorString(iDocument->GetName()) : QorString("Editor");
  // The pointer is not kept here: the constructor puts the window in the layout, and DeleteWindow
  // disposes of it later.
  new QorFrmNavigGraphicWindow(name, e);
  SetCurrentEditor(e);
  return e;
}

// Returns the earliest opened editor of the document. Null finds an editor that was opened without
// a document.
QorFrmEditor* QorApplicationFrame::FindEditor(QorDocument* iDocument) const
{
  for (QorFrmEditor* e : _editors)
    if (e->GetDocument() == iDocument) return e;
  return nullptr;
}

// Switches the editor together with the current dialog engine, document and window. Setting the
// same editor again sends no events, and an editor not in the frame's list is ignored.
void QorApplicationFrame::SetCurrentEditor(QorFrmEditor* iEditor)
{
  if (iEditor == _current) return;
  if (iEditor && std::find(_editors.begin(), _editors.end(), iEditor) == _editors.end()) return;
  QorFrmEditor* previous = _current;
  // Sent before _current changes, so subscribers still find the old editor, engine and document in
  // place.
  if (previous) DispatchEditorEvent(QorFrmEditor::EDITOR_DEACTIVATED, previous);
  _current = iEditor;
  QorDiaNoEngine::SetCurrent(iEditor ? iEditor->GetDialogEngine() : nullptr);
  QorEditorContext::SetCurrentDocument(iEditor ? iEditor->GetDocument() : nullptr);
  if (iEditor) {
    // The editor's first window becomes the current one.
    for (QorFrmWindow* w : QorFrmLayout::GetCurrentLayout()->GetWindowList())
      if (w->GetEditor() == iEditor) {
        QorFrmLayout::GetCurrentLayout()->SetCurrentWindow(w);
        break;
      }
    // The UI-active object is told first, then the general subscribers. By now the engine,
    // document and window already belong to the new editor.
    if (QorBaseUnknown* shown = iEditor->GetUIActivePath().GetLeaf())
      if (QorIEditorShown_var told{shown}) told->EditorActivated();
    DispatchEditorEvent(QorFrmEditor::EDITOR_ACTIVATED, iEditor);
  }
}

namespace {
// A document that closes takes its editors and their windows with it.
void CloseEditorsOf(QorDocument* iDocument)
{
  // Asked first so that closing a document in a session without a frame does not create one.
  if (!QorApplicationFrame::Exists()) return;
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  while (QorFrmEditor* e = frame->FindEditor(iDocument)) frame->CloseEditor(e);
}
// The variable exists for its initializer, which adds the hook when the library's static objects
// are set up.
const bool gClosesEditors = (QorDocumentServices::AddClosingHook(&CloseEditorsOf), true);
}  // namespace

// Closes in a fixed order: running dialogs, windows, place in the list, current state, event,
// reference. An editor that is not in the list is ignored, so closing it twice does nothing the
// second time.
void QorApplicationFrame::CloseEditor(QorFrmEditor* iEditor)
{
  auto it = std::find(_editors.begin(), _editors.end(), iEditor);
  if (it == _editors.end()) return;
  {
    QorDiaTransaction t;
    // The engine is emptied while the editor and its windows still exist, since its commands may
    // refer to them.
    iEditor->GetDialogEngine()->Empty();
  }
  // Set before the windows go; otherwise deleting the last one would make DeleteWindow call
  // CloseEditor again.
  iEditor->_closing = true;
  // Iterates over a copy, because DeleteWindow removes windows from the layout's list.
  for (QorFrmWindow* w : std::vector<QorFrmWindow*>(QorFrmLayout::GetCurrentLayout()->GetWindowList()))
    if (w->GetEditor() == iEditor) w->DeleteWindow();
  // The editor is looked up again, since a window subscriber may have opened or closed other
  // editors and made the first iterator invalid.
  _editors.erase(std::find(_editors.begin(), _editors.end(), iEditor));
  if (_current == iEditor) {
    // Cleared before the next editor is activated, so SetCurrentEditor sees no previous editor and
    // sends no EDITOR_DEACTIVATED for the closed one.
    _current = nullptr;
    QorDiaNoEngine::SetCurrent(nullptr);
    QorEditorContext::SetCurrentDocument(nullptr);
    // The most recently opened remaining editor takes over: with A, B, C open and C current,
    // closing C activates B.
    if (!_editors.empty() && !_resetting) SetCurrentEditor(_editors.back());
  }
  DispatchEditorEvent(QorFrmEditor::EDITOR_CLOSE_ENDED, iEditor);
  iEditor->Release();
}

// ---------------------------------------------------------------------------------------------------
// Header registry

void QorApplicationFrame::RegisterHeader(QorCommandHeader* iHeader)
{
  // The registry takes over the creation reference: it releases a header when another of the same
  // name replaces it, or when the frame is destroyed.
  std::string name = iHeader->GetName().ToStdString();
  // Counts the registrations made under a name and is not lowered when a header goes, so
  // DumpHeaders can show names made more than once.
  ++_headerCounts[name];
  _headerLog.push_back(name);
  auto it = _headers.find(name);
  if (it != _headers.end()) {
    QorCommandHeader* old = it->second;
    // The slot gets the new header before the old one is released. The old header's destructor
    // then finds another pointer under its name and leaves the entry alone.
    it->second = iHeader;
    old->Release();  // the last one made wins
  } else {
    _headers[name] = iHeader;
    _headerOrder.push_back(name);
  }
}

// Called from the header's destructor, so it does not release anything. The pointer is compared as
// well as the name, because a clone or a replaced header carries the same name without being the
// registered one.
void QorApplicationFrame::UnregisterHeader(QorCommandHeader* iHeader)
{
  auto it = _headers.find(iHeader->GetName().ToStdString());
  if (it != _headers.end() && it->second == iHeader) _headers.erase(it);
}

QorCommandHeader* QorApplicationFrame::GetHeader(const QorString& iName) const
{
  auto it = _headers.find(iName.ToStdString());
  return it == _headers.end() ? nullptr : it->second;
}

int QorApplicationFrame::GetHeaderCount(const QorString& iName) const
{
  auto it = _headerCounts.find(iName.ToStdString());
  return it == _headerCounts.end() ? 0 : it->second;
}

// Follows _headerOrder, so headers come in order of registration and not in the map's alphabetical
// order. A replaced header keeps its predecessor's place, and names without a header are skipped.
std::vector<QorCommandHeader*> QorApplicationFrame::ListHeaders() const
{
  std::vector<QorCommandHeader*> l;
  for (const std::string& n : _headerOrder) {
    auto it = _headers.find(n);
    if (it != _headers.end()) l.push_back(it->second);
  }
  return l;
}

// ---------------------------------------------------------------------------------------------------
// Workbenches

std::vector<std::string> QorListGenericFactories(const char* iLateType)
{
  std::vector<QorDictionaryRecord> records = QorDictionaryListRecords();
  // Maps an interface to its parent interface, so the derivation of an extension's interface can
  // be walked by name.
  std::map<std::string, std::string> parents;
  for (const QorDictionaryRecord& r : records)
    if (r.kind == QorDictionaryRecord::Interface) parents[r.name] = r.interfaceName;
  auto derives = [&parents](std::string n) {
    // Climbs one parent per step. If X derives from Y and Y from QorIGenericFactory, the third
    // pass returns true. The limit of 64 steps ends the walk if the records form a loop.
    for (int guard = 0; guard < 64 && !n.empty(); ++guard) {
      if (n == "QorIGenericFactory") return true;
      auto it = parents.find(n);
      if (it == parents.end()) return false;
      n = it->second;
    }
    return false;
  };
  std::vector<std::string> factories;
  for (const QorDictionaryRecord& r : records) {
    if (r.kind != QorDictionaryRecord::Extension) continue;
    if (std::find(r.lateTypes.begin(), r.lateTypes.end(), iLateType) == r.lateTypes.end()) continue;
    if (!derives(r.interfaceName)) continue;
    // Several extensions may implement the same interface; it is listed once, at its first
    // position in the dictionary.
    if (std::find(factories.begin(), factories.end(), r.interfaceName) == factories.end())
      factories.push_back(r.interfaceName);
  }
  return factories;
}

namespace {
// A template because the part and product configurations are separate interfaces that are used
// through the same method names.
template <class Config>
void RunConfiguration(Config* iConfig, const QorString& iName,
                      std::set<std::string>& ioCreated, std::map<std::string, QorCmdWorkbench*>& ioTrees,
                      std::string& oAddin, std::vector<IID>& oCustom1, std::vector<IID>& oCustom2,
                      std::vector<std::string>& ioLog)
{
  std::string name = iName.ToStdString();
  // Commands are made once per workbench name, while the tree is rebuilt on each entry. Entering
  // the same workbench twice logs CreateCommands once and CreateWorkbench twice.
  if (ioCreated.insert(name).second) {
    iConfig->CreateCommands();
    ioLog.push_back("CreateCommands " + name);
  }
  QorCmdWorkbench* tree = iConfig->CreateWorkbench();
  ioLog.push_back("CreateWorkbench " + name);
  // The earlier tree is released before the new one takes its place. If the configuration returns
  // no tree, the name has no entry afterwards and GetWorkbench gives null.
  auto it = ioTrees.find(name);
  if (it != ioTrees.end()) {
    it->second->Release();
    ioTrees.erase(it);
  }
  if (tree) ioTrees[name] = tree;
  const char* addin = iConfig->GetAddinInterface();
  oAddin = addin ? addin : "";
  ioLog.push_back("GetAddinInterface " + oAddin);
  QorListOfIID l1, l2;
  iConfig->GetCustomInterfaces(&l1, &l2);
  oCustom1.clear();
  oCustom2.clear();
  // These lists count from 1.
  for (int i = 1; i <= l1.Size(); ++i) oCustom1.push_back(l1[i]);
  for (int i = 1; i <= l2.Size(); ++i) oCustom2.push_back(l2[i]);
  ioLog.push_back("GetCustomInterfaces " + std::to_string(l1.Size()) + " " + std::to_string(l2.Size()));
}
}  // namespace

// Finds a configuration for the name, runs it, creates its addins, then runs transition and
// initialisation. Returns 1 on success. It returns 0 when no factory serves the name or the
// current document does not fit, and in both cases the previous workbench stays current.
int QorApplicationFrame::EnterWorkbench(const QorString& iName)
{
  std::string name = iName.ToStdString();
  QorUnicodeString uname(iName);
  _wbLog.push_back("EnterWorkbench " + name);
  std::vector<std::string> factories = QorListGenericFactories("QorApplicationFrame");
  QorBaseUnknown* config = nullptr;
  for (const std::string& f : factories) {
    const IID* iid = QorFindInterfaceId(f.c_str());
    if (!iid) continue;
    void* p = nullptr;
    if (FAILED(QueryInterface(*iid, &p)) || !p) continue;
    auto* factory = static_cast<QorIGenericFactory*>(static_cast<QorBaseUnknown*>(p));
    // The first factory that supports the name ends the search, even if its Create returns null.
    if (factory->Support(uname) == 1) {
      _wbLog.push_back("Support " + f);
      config = factory->Create(uname);
      _wbLog.push_back(std::string("Create ") + (config ? "done" : "null"));
      factory->Release();
      break;
    }
    factory->Release();
  }
  if (!config) {
    FrameTrace().TraPrint(1, "no workshop factory serves " + name);
    return 0;
  }
  std::string kind;
  QorDocument* doc = _current ? _current->GetDocument() : nullptr;
  std::string docType = doc ? doc->GetDocumentType().CastToCharPtr() : "";
  void* p = nullptr;
  QorIPrtWksConfiguration* prt = nullptr;
  QorIPRDWorkshopConfiguration* prd = nullptr;
  // A QorProduct document skips the part configuration and a QorPart document skips the product
  // one. With another type or no document the part configuration is tried first, then the product
  // one.
  if (docType != "QorProduct" && SUCCEEDED(config->QueryInterface(IID_QorIPrtWksConfiguration, &p)) && p)
    prt = static_cast<QorIPrtWksConfiguration*>(static_cast<QorBaseUnknown*>(p));
  p = nullptr;
  if (!prt && docType != "QorPart" && SUCCEEDED(config->QueryInterface(IID_QorIPRDWorkshopConfiguration, &p)) && p)
    prd = static_cast<QorIPRDWorkshopConfiguration*>(static_cast<QorBaseUnknown*>(p));
  // The configuration is held from here on through the queried interface, which has its own
  // reference.
  config->Release();
  if (!prt && !prd) {
    FrameTrace().TraPrint(1, "workbench " + name + " refused by the current editor");
    _wbLog.push_back("refused " + name);
    return 0;
  }
  QorString workshop = prt ? QorString("PrtWorkshop") : QorString("PRDWorkshop");
  if (prt) {
    RunConfiguration(prt, iName, _commandsCreated, _trees, _addin, _custom1, _custom2, _wbLog);
    prt->Release();
  } else {
    RunConfiguration(prd, iName, _commandsCreated, _trees, _addin, _custom1, _custom2, _wbLog);
    prd->Release();
  }
  // Addins of the workbench: every record implementing its addin interface.
  if (!_addin.empty()) {
    const IID* addinIid = QorFindInterfaceId(_addin.c_str());
    for (const QorDictionaryRecord& r : QorDictionaryListRecords()) {
      if (!addinIid || r.kind != QorDictionaryRecord::Extension || r.interfaceName != _addin) continue;
      void* a = nullptr;
      if (SUCCEEDED(QorCreateClassInstance(r.name.c_str(), *addinIid, &a)) && a) {
        auto* addin = static_cast<QorIWorkbenchAddin*>(static_cast<QorBaseUnknown*>(a));
        // Addin commands are created on each entry, unlike the workbench's own. Headers made again
        // under the same name replace the earlier ones in the registry.
        addin->CreateCommands();
        if (QorCmdContainer* bar = addin->CreateToolbars()) bar->Release();
        addin->Release();
        _wbLog.push_back("addin " + r.name);
      }
    }
  }
  // Transition, then initialisation.
  if (QorBaseUnknown* t = QorCreateLateTypedObject((name + "_trans").c_str())) {
    void* q = nullptr;
    if (SUCCEEDED(t->QueryInterface(IID_QorIWorkbenchTransition, &q)) && q) {
      auto* tr = static_cast<QorIWorkbenchTransition*>(static_cast<QorBaseUnknown*>(q));
      // _workshop and _workbench still name the place being left; they are updated only at the
      // end, so the transition receives both sides.
      tr->DoTransition(_workshop, _workbench, workshop, iName);
      _wbLog.push_back("DoTransition " + name);
      tr->Release();
    }
    t->Release();
  }
  if (QorBaseUnknown* i = QorCreateLateTypedObject((name + "_init").c_str())) {
    void* q = nullptr;
    if (SUCCEEDED(i->QueryInterface(IID_QorIWorkbenchInitialization, &q)) && q) {
      auto* init = static_cast<QorIWorkbenchInitialization*>(static_cast<QorBaseUnknown*>(q));
      init->Init();
      _wbLog.push_back("Init " + name);
      init->Release();
    }
    i->Release();
  }
  _workshop = workshop;
  _workbench = iName;
  return 1;
}

QorCmdWorkbench* QorApplicationFrame::GetWorkbench(const QorString& iName) const
{
  auto it = _trees.find(iName.ToStdString());
  return it == _trees.end() ? nullptr : it->second;
}

// Dumps the workbench entered last; before a first entry, or when its configuration gave no tree,
// the text is "no workbench".
std::string QorApplicationFrame::DumpWorkbench() const
{
  QorCmdWorkbench* wb = GetWorkbench(_workbench);
  if (!wb) return "no workbench\n";
  return wb->Dump(0);
}

// Writes one line per header, with optional parts only where they apply. UpdateHeader, for
// instance, shows its library and class as [QorPartDesignUI:QorPrtUpdateHeaderCom], while a header
// without a command class has no brackets.
std::string QorApplicationFrame::DumpHeaders() const
{
  std::string text;
  for (QorCommandHeader* h : ListHeaders()) {
    std::string name = h->GetName().ToStdString();
    text += name + " " + h->IsA();
    if (!h->GetCommandClass().IsEmpty())
      text += " [" + h->GetLibrary().ToStdString() + ":" + h->GetCommandClass().ToStdString() + "]";
    text += " flags=" + std::to_string(h->GetStateFlags());
    if (int made = GetHeaderCount(h->GetName()); made > 1) text += " made=" + std::to_string(made);
    if (dynamic_cast<QorCheckHeader*>(h)) text += std::string(" check=") + (h->GetCheck() ? "on" : "off");
    if (auto* v = dynamic_cast<QorVaultrixHeader*>(h); v && v->GetUpdateCount() > 0)
      text += " updates=" + std::to_string(v->GetUpdateCount()) + (v->IsAvailable() ? "" : " unavailable");
    text += "\n";
  }
  return text;
}
