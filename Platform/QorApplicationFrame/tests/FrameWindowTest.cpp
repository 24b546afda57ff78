// Document windows: the 3D viewer of an editor, window deletion and duplication.
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorUIDriver/QorUISession.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorViewer.h"
#include "QorVisualization/QorVisManager.h"

// Products of the test documents are drawn as an empty bag.
class QorFrmTestProductVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorFrmTestProductVisu)
public:
  // Each call makes a new bag with nothing in it. That is enough here, since the tests ask whether
  // a rep exists, where it is attached and whether it is highlighted, not what it draws.
  QorRep* BuildRep() override { return new Qor3DBagRep; }
};
QOR_IMPLEMENT_CLASS(QorFrmTestProductVisu, QorExtIVisu, QorKindDataExtension, "ASMPRODUCT", "QorApplicationFrameTests")
QOR_TIE(QorI3DGeoVisu, QorFrmTestProductVisu)

namespace {
class FrameWindowTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The undo log is reached through statics and outlives a test, so it is emptied here and again
    // in TearDown.
    QorUndoLog::Clear();
    session = new QorUISession;
    editor = session->NewDocument("QorProduct");
    ASSERT_TRUE(editor);
    root = editor->GetUIActivePath().GetTop();
    ASSERT_TRUE(root);
    QorCallbackManager* cm = QorFrmLayout::GetCurrentLayout()->GetCallbackManager();
    for (const char* name : {QorFrmWindow::WINDOW_DELETED, QorFrmEditor::EDITOR_CLOSE_ENDED}) {
      // The callback keeps its own copy of the name, because it runs long after this loop has
      // ended.
      std::string n = name;
      ids.push_back(QorAddCallback(nullptr, cm, name,
                                   [this, n](QorCallbackEvent, void*, QorNotification* note, void*, QorCallback) {
                                     // The name must contain "::". Only the text after it is
                                     // logged, so a name ending in "::WINDOW_DELETED" gives
                                     // "WINDOW_DELETED".
                                     std::string e = n.substr(n.find("::") + 2);
                                     // A notification that is not about a window fails the cast
                                     // and adds no suffix, so EDITOR_CLOSE_ENDED is logged bare.
                                     if (auto* w = dynamic_cast<QorFrmWindowNotification*>(note))
                                       e += w->GetWindow() == deleting ? " (window)" : " (other)";
                                     events.push_back(e);
                                   },
                                   nullptr));
    }
  }
  void TearDown() override
  {
    QorCallbackManager* cm = QorFrmLayout::GetCurrentLayout()->GetCallbackManager();
    // The callbacks hold this fixture's address while the layout lives on, so they must go before
    // the fixture does. If SetUp stopped early, ids is empty and nothing is removed.
    for (QorCallback id : ids) QorRemoveCallback(cm, id);
    delete session;
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  // The editor is only compared by address, never dereferenced, so a test may pass one that has
  // already closed and get an empty list.
  std::vector<QorFrmWindow*> WindowsOf(QorFrmEditor* iEditor)
  {
    std::vector<QorFrmWindow*> l;
    for (QorFrmWindow* w : QorFrmLayout::GetCurrentLayout()->GetWindowList())
      if (w->GetEditor() == iEditor) l.push_back(w);
    return l;
  }
  // As in WindowsOf, the argument may be a closed editor: only its address is looked for.
  int IsOpen(QorFrmEditor* iEditor)
  {
    for (QorFrmEditor* e : QorApplicationFrame::GetFrame()->GetEditors())
      if (e == iEditor) return 1;
    return 0;
  }
  // Counts the VIEWER_DESTROYED of a viewer.
  struct Watch : QorEventSubscriber {
    int destroyed = 0;
  };
  // The caller must Release the result, and only once the viewer is gone: the callback writes
  // through the raw pointer, and the count is read after the viewer's destruction.
  Watch* WatchViewer(QorViewer* iViewer)
  {
    auto* w = new Watch;
    QorAddCallback(w, iViewer, QorViewer::VIEWER_DESTROYED,
                   [w](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { ++w->destroyed; }, nullptr);
    return w;
  }
  QorUISession* session = nullptr;
  QorFrmEditor* editor = nullptr;
  QorBaseUnknown* root = nullptr;
  // The window a test is about to delete, to be set before the deletion because the callback
  // compares against it. Left null, every window deletion is logged as "(other)".
  QorFrmWindow* deleting = nullptr;
  std::vector<std::string> events;
  std::vector<QorCallback> ids;
};
}  // namespace

// Opening an editor makes its document window with a 3D viewer showing the root, current, with the
// editor's highlighted set applied to what it shows.
TEST_F(FrameWindowTest, AnEditorsWindowShowsItsRootInACurrent3DViewer)
{
  std::vector<QorFrmWindow*> windows = WindowsOf(editor);
  ASSERT_EQ(windows.size(), 1u);
  QorFrmWindow* w = windows[0];
  EXPECT_TRUE(w->IsAKindOf("QorFrmNavigGraphicWindow"));
  EXPECT_EQ(QorFrmLayout::GetCurrentLayout()->GetCurrentWindow(), w);
  QorViewer* viewer = w->GetViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->IsA(), "Qor3DViewer");
  EXPECT_EQ(QorViewer::GetCurrentViewer(), viewer);
  QorViewpoint* vp = viewer->GetMainViewpoint();
  // Nothing is built until the viewer draws.
  EXPECT_EQ(QorVisManager::GetVisManager()->GetAttachmentCount(vp), 1);
  EXPECT_EQ(vp->GetRepCount(), 0);
  QorI3DGeoVisu_var visu(root);
  ASSERT_TRUE(visu);
  EXPECT_EQ(visu->GiveRep(), nullptr);
  // The rep exists only from this draw on, so the lookup and the highlight checks below must
  // follow it.
  viewer->Draw();
  QorRep* rep = QorVisManager::GetVisManager()->GetAttachedRep(root, vp);
  ASSERT_NE(rep, nullptr);
  EXPECT_TRUE(vp->HasRep(rep));

  editor->GetHSO()->AddElement(root);
  EXPECT_EQ(rep->GetHighlightMode(), 1);
  editor->GetHSO()->Empty();
  EXPECT_EQ(rep->GetHighlightMode(), 0);

  // Another editor's window becomes current with its viewer; switching back follows.
  QorFrmEditor* part = session->NewDocument("QorPart");
  ASSERT_TRUE(part);
  ASSERT_EQ(WindowsOf(part).size(), 1u);
  EXPECT_EQ(QorViewer::GetCurrentViewer(), WindowsOf(part)[0]->GetViewer());
  session->SetCurrentEditor(editor);
  EXPECT_EQ(QorViewer::GetCurrentViewer(), viewer);
}

// A duplicate shows the same content from its own viewer; deleting a window tells the layout with the
// window, and deleting the editor's last one closes the editor.
TEST_F(FrameWindowTest, DuplicatesShowTheSameContentAndTheLastWindowClosesItsEditor)
{
  QorFrmWindow* first = WindowsOf(editor)[0];
  auto* v3 = dynamic_cast<Qor3DViewer*>(first->GetViewer());
  ASSERT_TRUE(v3);
  // The eye's height of 500 is the mark looked for in the duplicate's viewpoint further down.
  v3->GetMain3DViewpoint()->SetEye(QorMathPoint(0, 0, 500));
  v3->GetMain3DViewpoint()->SetTarget(QorMathPoint(0, 0, 0));
  v3->Draw();
  QorFrmWindow* second = first->Duplicate();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetEditor(), editor);
  EXPECT_TRUE(second->IsAKindOf("QorFrmNavigGraphicWindow"));
  ASSERT_EQ(WindowsOf(editor).size(), 2u);
  EXPECT_EQ(QorFrmLayout::GetCurrentLayout()->GetCurrentWindow(), second);
  auto* d3 = dynamic_cast<Qor3DViewer*>(second->GetViewer());
  ASSERT_TRUE(d3);
  EXPECT_NE(d3, v3);
  EXPECT_EQ(QorViewer::GetCurrentViewer(), d3);
  // The rep is looked up through the first viewer and then expected in the second one's viewpoint,
  // which shows that both share one rep instead of building two.
  QorRep* rep = QorVisManager::GetVisManager()->GetAttachedRep(root, v3->GetMainViewpoint());
  ASSERT_NE(rep, nullptr);
  d3->Draw();
  EXPECT_TRUE(d3->GetMainViewpoint()->HasRep(rep));
  EXPECT_EQ(d3->GetMain3DViewpoint()->GetEye().GetZ(), 500.0);

  Watch* watch = WatchViewer(d3);
  deleting = second;
  // The first window still shows the editor, so no EDITOR_CLOSE_ENDED may follow.
  second->DeleteWindow();
  EXPECT_EQ(events, std::vector<std::string>{"WINDOW_DELETED (window)"});
  EXPECT_EQ(watch->destroyed, 1);
  EXPECT_TRUE(IsOpen(editor));
  EXPECT_EQ(QorFrmLayout::GetCurrentLayout()->GetCurrentWindow(), first);
  EXPECT_EQ(QorViewer::GetCurrentViewer(), v3);
  watch->Release();

  // Without this the first deletion's entry would still head the list compared below.
  events.clear();
  watch = WatchViewer(v3);
  deleting = first;
  {
    // The transaction ends with this block, so whatever its end triggers has happened before the
    // events are compared.
    QorDiaTransaction t;
    first->DeleteWindow();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"WINDOW_DELETED (window)", "EDITOR_CLOSE_ENDED"}));
  EXPECT_EQ(watch->destroyed, 1);
  EXPECT_FALSE(IsOpen(editor));
  EXPECT_TRUE(WindowsOf(editor).empty());
  watch->Release();
}

// Closing an editor deletes each of its windows once (without closing it again) and their viewers.
TEST_F(FrameWindowTest, ClosingAnEditorDeletesEachOfItsWindowsOnce)
{
  QorFrmWindow* first = WindowsOf(editor)[0];
  QorFrmWindow* second = first->Duplicate();
  Watch* a = WatchViewer(first->GetViewer());
  Watch* b = WatchViewer(second->GetViewer());
  session->CloseEditor(editor);
  // Both windows go before the close is announced. They read "(other)" because this test leaves
  // the deleting member null.
  EXPECT_EQ(events, (std::vector<std::string>{"WINDOW_DELETED (other)", "WINDOW_DELETED (other)", "EDITOR_CLOSE_ENDED"}));
  EXPECT_EQ(a->destroyed, 1);
  EXPECT_EQ(b->destroyed, 1);
  EXPECT_TRUE(WindowsOf(editor).empty());
  a->Release();
  b->Release();
}
