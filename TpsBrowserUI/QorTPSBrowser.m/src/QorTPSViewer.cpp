// The tolerancing viewer window and the command that opens it.
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "QorTPSBrowserTools.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorVisManager.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorViewpoint.h"
#include "TpsBrowserUI/QorTPSBrowser.h"

// Opens a window that draws a document's root through its 2D tolerancing display and keeps it
// scrolled to the selected object, and ties that window's life to a command. The window attaches
// the root and the editor's HSO and PSO to its viewpoint, and a CSO callback drives the scrolling.
// These attachments must be undone while the viewer and the editor pointer are still there. The
// command keeps no pointer to its windows: it finds them in the layout by class name, so
// duplicates count as well. It ends when none is left, and when it ends first it deletes those
// still open.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSFrmWindow, QorFrmWindow, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_IMPLEMENT_CLASS(QorTPSCmdVisu2D, QorCommand, QorKindClass, "QorNull", "TpsBrowserUI")
QOR_COMMAND(QorTPSCmdVisu2D)

namespace {

// The same interface list serves to attach the root and to detach it, so both calls name the same
// display.
QorListValIID Visu2D()
{
  QorListValIID l;
  l.Append(IID_QorITPS2DGeoVisu);
  return l;
}

// The root shown: the document's root product, else its first root (a legacy model's master).
QorBaseUnknown* RootOf(QorFrmEditor* iEditor)
{
  QorDocument* document = iEditor ? iEditor->GetDocument() : nullptr;
  if (!document) return nullptr;
  QorBaseUnknown_var root(PrdGiveDocRootProduct(document), QorAdopt);
  if (!root.Ptr()) {
    // Lists count from 1, so the first root is roots[1]. A root without the 2D display interface
    // gives null, and the window then opens with nothing attached.
    QorListValQorBaseUnknown_var roots = document->GetRoots();
    if (roots.Size() > 0) root = roots[1];
  }
  QorITPS2DGeoVisu_var visu(root.Ptr());
  return !!visu ? visu->GetImpl() : nullptr;
}

bool IsViewer(QorFrmWindow* iWindow) { return iWindow && iWindow->IsAKindOf("QorTPSFrmWindow"); }

using QorTPSBrowserTools::LayoutCallbacks;

}  // namespace

QorTPSFrmWindow::QorTPSFrmWindow(QorFrmEditor* iEditor, const QorString& iName) : QorFrmWindow(iName, iEditor)
{
  _viewer = new QorNavigation2DViewer(this, QorString("Viewer"), 0x40000, 800, 500);
  SetViewer(_viewer);
  if (QorBaseUnknown* root = RootOf(iEditor)) _root = new QorPathElement(root);
  QorVisManager* manager = QorVisManager::GetVisManager();
  QorViewpoint* viewpoint = _viewer->GetMainViewpoint();
  if (_root) manager->AttachTo(_root, viewpoint, Visu2D(), nullptr, 0, 0, 0);
  if (iEditor) {
    manager->AttachHSOTo(iEditor->GetHSO(), viewpoint);
    manager->AttachPSOTo(iEditor->GetPSO(), viewpoint);
  }
  _viewer->SetPreselectModeOn();
  SetViewerSelectable();
  ReadSettings();
  _viewer->SetBackgroundColor(1, 1, 1, 1);
  InitViewCommand();
  // The callback captures this window, so its identifier is kept for the destructor to remove it.
  // Without an editor or a CSO, _selection stays 0 and the window never scrolls by itself.
  if (QorCSO* cso = iEditor ? iEditor->GetCSO() : nullptr)
    _selection = QorAddCallback(this, cso, "QorCSOChangeNotification",
                                [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { FollowSelection(); },
                                nullptr);
}

// The order matters: the callback goes first so that no selection change reaches a window half
// torn down, then Detach, which needs the viewer's viewpoint, and only then the viewer's
// reference.
QorTPSFrmWindow::~QorTPSFrmWindow()
{
  if (_editor && _editor->GetCSO() && _selection) QorRemoveCallback(_editor->GetCSO(), _selection);
  Detach();
  if (_viewer) _viewer->Release();
  _viewer = nullptr;
  _editor = nullptr;
}

void QorTPSFrmWindow::Detach()
{
  if (!_viewer) return;
  QorVisManager* manager = QorVisManager::GetVisManager();
  QorViewpoint* viewpoint = _viewer->GetMainViewpoint();
  if (_editor) {
    manager->DetachHSOFrom(_editor->GetHSO(), viewpoint);
    manager->DetachPSOFrom(_editor->GetPSO(), viewpoint);
  }
  // Runs from DeleteWindow and again from the destructor. Clearing _root keeps the second pass
  // from releasing the path twice.
  if (_root) {
    manager->DetachFrom(_root, viewpoint, Visu2D());
    _root->Release();
    _root = nullptr;
  }
}

void QorTPSFrmWindow::Redraw()
{
  if (_viewer) _viewer->Draw();
}

void QorTPSFrmWindow::Reframe()
{
  if (_viewer) _viewer->Reframe();
}

QorFrmWindow* QorTPSFrmWindow::Duplicate()
{
  // The copy builds its own viewer, root path and selection callback; only the editor is common to
  // both windows.
  auto* window = new QorTPSFrmWindow(_editor, QorString());
  window->SetBaseName(GetBaseName());
  window->Reframe();
  return window;
}

void QorTPSFrmWindow::DeleteWindow()
{
  Detach();
  QorFrmWindow::DeleteWindow();
}

void QorTPSFrmWindow::FollowSelection()
{
  QorCSO* cso = _editor ? _editor->GetCSO() : nullptr;
  if (!cso || cso->GetSize() < 1 || !_viewer) return;
  QorPathElement* path = cso->GetElement(1);
  if (!path) return;
  // The path is walked from its leaf, and the object asked for its 2D display is the one
  // CurrentElement gives after one step towards the root.
  path->InitToLeafElement();
  path->NextFatherElement();
  QorITPS2DGeoVisu_var visu(path->CurrentElement());
  auto* rep = dynamic_cast<Qor2DRep*>(!!visu ? visu->GiveRep() : nullptr);
  if (!rep) return;
  Qor2DBoundingBox box = rep->GetBoundingElement();
  if (!box.IsValid()) return;
  // Starts from the middle of the box and adds the vertical offset of each bag up the chain of
  // first parents. A box from -10 to 30 gives 10; inside a bag placed at -50 the view's origin
  // goes to y = -40. The horizontal origin is always 0.
  double y = 0.5 * (double(box.GetYMin()) + box.GetYMax());
  // The representation's own placement and those of the bags above it.
  for (QorRep* r = rep; r; r = r->GetFirstParent())
    if (auto* bag = dynamic_cast<Qor2DBagRep*>(r); bag && bag->HasMatrix()) y += bag->GetMatrix().Get(1, 2);
  _viewer->GetMain2DViewpoint()->SetOrigin(QorMathPoint2D(0.0, y));
}

// ---------------------------------------------------------------------------------------------------------
QorTPSCmdVisu2D::QorTPSCmdVisu2D() : QorTPSBrowserCommand(QorString("QorTPSCmdVisu2D"))
{
  // A declined command opens no window and leaves _windowDeleted at 0, which also keeps its
  // destructor from closing viewers.
  if (IsDeclined()) return;
  auto* window = new QorTPSFrmWindow(GetRecordedEditor(), QorString("TolerancingViewer.Title"));
  window->Reframe();
  if (QorCallbackManager* callbacks = LayoutCallbacks()) {
    _subscriber = new QorEventSubscriber;
    _windowDeleted = QorAddCallback(_subscriber, callbacks, QorFrmWindow::WINDOW_DELETED,
                                    [this](QorCallbackEvent, void*, QorNotification* iEvent, void*, QorCallback) {
                                      if (auto* n = dynamic_cast<QorFrmWindowNotification*>(iEvent))
                                        OnWindowDeleted(n->GetWindow());
                                    },
                                    nullptr);
  }
}

QorTPSCmdVisu2D::~QorTPSCmdVisu2D()
{
  if (_windowDeleted) {
    // Unsubscribing comes before the deletions below, so that closing the viewers does not call
    // OnWindowDeleted on a command being destroyed.
    if (QorCallbackManager* callbacks = LayoutCallbacks()) QorRemoveCallback(callbacks, _windowDeleted);
    if (QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout()) {
      // Works on a copy of the window list, since deleting windows may change the layout's own.
      std::vector<QorFrmWindow*> windows = layout->GetWindowList();
      for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (IsViewer(*it)) (*it)->DeleteWindow();
    }
  }
  if (_subscriber) _subscriber->Release();
}

void QorTPSCmdVisu2D::OnWindowDeleted(QorFrmWindow* iWindow)
{
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  if (!layout) return;
  if (IsViewer(iWindow)) {
    for (QorFrmWindow* w : layout->GetWindowList())
      if (IsViewer(w)) return;
    // Destruction is requested rather than done here, because this code runs inside the very
    // callback that the destructor removes.
    RequestDelayedDestruction();
    return;
  }
  // Closing the last ordinary window of the document closes the document, and so its viewers.
  QorFrmEditor* current = QorFrmEditor::GetCurrentEditor();
  for (QorFrmWindow* w : layout->GetWindowList())
    if (w->GetEditor() == current && !IsViewer(w)) return;
  if (QorCommandHeader* header = QorCommandHeader::GetHeaderFromList(QorString("FileClose"))) header->StartCommand();
}
