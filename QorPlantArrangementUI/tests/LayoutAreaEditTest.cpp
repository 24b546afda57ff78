// Editing areas and rectangles as a user does: the area edit command (height, contours added, removed and
// shown, apply and cancel), the area property editor on several areas, the contextual menu, select/move, drawing
// views, and the rectangle's working data, panel, handles and edit.
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantitf/QorILayoutArea.h"
#include "Plantpick/QorArrSnapHandle.h"
#include "Plantuiitf/QorIArrEdit.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorArrRectangleData.h"
#include "QorArrRectangleEdit.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDrafting/QorIView.h"
#include "QorIRouContour.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorLayoutAreaEdit.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTestSupport.h"
#include "QorUIDriver/QorUIManipulation.h"
#include "QorUIDriver/QorUIProperties.h"
#include "QorUIDriver/QorUISession.h"
#include "QorVisualization/QorIArrSelectMove3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
// The statics are built on the first call and then kept, so the tests of one run share a single
// settings folder. Whatever one test commits there is still present when the next one starts.
TempDir& Settings()
{
  static TempDir folder;
  // Takes its value from the folder, so it must come after it. Statics go in reverse order, so the
  // folder outlives this object.
  static ScopedEnv env("QOR_SETTINGS_DIR", folder.Path().c_str());
  return folder;
}

// Each test gets a fresh fixture with its own session and product document. The helpers build
// areas and rectangles under the root, and read results back from the model instead of from a
// command or panel, so a pending change can be told from an applied one.
class LayoutAreaEdit : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Comes before the session, so the variable is already set for anything the session reads
    // while it is built.
    Settings();
    session = std::make_unique<QorUISession>();
    ASSERT_TRUE(session->NewDocument("QorProduct"));
    root = QorIProduct_var(PrdGiveDocRootProduct(session->GetDocument()), QorAdopt);
    ASSERT_TRUE(root);
    // The settings folder is shared between tests, and applying the rectangle panel changes these
    // lengths (one test leaves 400 x 250). Writing the three values again here keeps a test
    // independent of the ones run before it.
    QorArrData::SetRectContourXLength(1000);
    QorArrData::SetRectContourYLength(1000);
    QorArrData::SetAreaThickness(3000);
    QorArrData::Commit();
    // The log is one object for the whole process. Entries left by an earlier test would otherwise
    // turn up in MessageKeys().
    QorMessageLog::Get().Clear();
  }
  void TearDown() override
  {
    // The fixture's handle on the root is dropped before the session that holds its document.
    // DrawingViewsSavedWithTheArea keeps the same order when it closes its session halfway.
    root = QorIProduct_var();
    session.reset();
  }
  // The root serves as the reference object both for creating products and for reading positions,
  // so coordinates in these tests are in the root's frame.
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // An area of that height on z = 0 under the root, with a rectangle contour at iAt.
  QorILayoutArea_var Area(double iHeight, QorIRouRectangle_var* oRectangle = nullptr, double iX = 400, double iY = 250,
                          const QorMathVector& iAt = QorMathVector(0, 0, 0))
  {
    QorILayoutArea_var area;
    QorIArrProduct_var(static_cast<QorBaseUnknown*>(root))
        ->AddArea(Axis(), "LayoutArea", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)),
                  QorMathPlane(QorMathPoint(0, 0, iHeight), QorMathVector(0, 0, 1)), 1, area, 0, nullptr);
    EXPECT_TRUE(area);
    // EXPECT_TRUE records the failure but does not leave the function, so a null area has to be
    // returned here before it is used below.
    if (!area) return area;
    QorIRouRectangle_var rectangle = Rectangle(area, iX, iY, iAt);
    // Creating the rectangle under the area does not make it a contour; this second step does.
    // Tests that need an unattached rectangle call Rectangle() alone.
    area->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle)));
    if (oRectangle) *oRectangle = rectangle;
    return area;
  }
  // A rectangle under the area's product (not added to it).
  QorIRouRectangle_var Rectangle(const QorILayoutArea_var& iArea, double iX, double iY, const QorMathVector& iAt = QorMathVector(0, 0, 0))
  {
    QorIRouRectangle_var rectangle;
    // iAt is only a translation: the rectangle starts unturned, with its origin corner at iAt and
    // its sides of iX and iY running from there.
    QorIRouProduct_var(static_cast<QorBaseUnknown*>(iArea))->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(iAt), iX, iY, rectangle);
    EXPECT_TRUE(rectangle);
    return rectangle;
  }
  QorMathTransformation Position(QorBaseUnknown* iProduct) const
  {
    QorMathTransformation t;
    int context = 0;
    // The position is asked for relative to the root, not to the product's father. For a rectangle
    // below an area, a move of the area would therefore show in the result too.
    QorIMovable_var(iProduct)->GetPosition(t, Axis(), context, 1);
    return t;
  }
  std::vector<std::string> MessageKeys() const
  {
    std::vector<std::string> r;
    // Keys are kept in log order and duplicates stay, so comparing with a one-element vector also
    // proves that nothing else was logged.
    for (const QorMessageEntry& e : QorMessageLog::Get().GetEntries()) r.push_back(e.key);
    return r;
  }
  // Starts the object's edit command as a double click does.
  QorCommand* Edit(QorBaseUnknown* iObject)
  {
    QorPathElement* path = session->PathTo(iObject);
    // Lives until the function returns, so it covers both the activation and the start of the
    // command.
    QorDiaTransaction t;
    QorCommand* c = QorIEdit_var(iObject)->Activate(path);
    path->Release();
    // An object may give no command. Nothing is started then and the caller receives null, which
    // the tests assert on.
    if (c) QorUISession::GetEngine()->Start(c);
    return c;
  }
  static int ShowState(QorBaseUnknown* iContour)
  {
    // Starts at -1, which is neither hidden (0) nor shown (1), so a state that was never filled in
    // cannot pass for either.
    int state = -1;
    QorIAsmGraphicProperties_var(iContour)->GetShowState(state);
    return state;
  }
  static int Count(const QorILayoutArea_var& iArea)
  {
    QorListValQorIRouContour_var contours;
    // Asks the area itself. Contours that a running edit command has only noted as added or
    // removed do not change this count until they are applied.
    iArea->GetPositiveContours(contours);
    return contours.Size();
  }
  // Whether the product is still one of its father's children.
  bool Exists(QorBaseUnknown* iProduct) const
  {
    QorIProduct_var p(iProduct);
    // A product cut off from its father gives a null father, hence no list and the answer false.
    // The caller must hold its own handle on iProduct, because it is still read after the product
    // has been removed.
    QorIProduct_var father(p ? p->GetFatherProduct() : nullptr, QorAdopt);
    QorListValQorBaseUnknown_var* children = father ? father->ListChildren(nullptr) : nullptr;
    bool found = false;
    // Two interface pointers on one object can differ, so the implementations behind them are
    // compared. The list counts from 1.
    for (int i = 1; children && i <= children->Size(); ++i) found = found || (*children)[i]->GetImpl() == iProduct->GetImpl();
    // The list returned by ListChildren belongs to the caller; deleting null is harmless when
    // there was no father.
    delete children;
    return found;
  }
  std::unique_ptr<QorUISession> session;
  QorIProduct_var root;
};

// Compares each coordinate within 1e-6, which absorbs rounding from the transformations. The text
// tells which step of a test failed.
void ExpectVector(const QorMathVector& v, double x, double y, double z, const std::string& what)
{
  EXPECT_NEAR(v.GetX(), x, 1e-6) << what;
  EXPECT_NEAR(v.GetY(), y, 1e-6) << what;
  EXPECT_NEAR(v.GetZ(), z, 1e-6) << what;
}
}  // namespace

TEST_F(LayoutAreaEdit, HeightAndContoursApplyAndCancel)
{
  QorILayoutArea_var area = Area(3000);
  // The height: the top plane moves to the bottom plus 2500 along Z.
  ASSERT_TRUE(Edit(area));
  QorUIDialog panel = session->Dialog("QorLayoutAreaPanel");
  ASSERT_EQ(panel.Set("HeightEditor", "2500"), "");
  ASSERT_EQ(panel.OK(), "");
  double h = 0;
  // The height is checked twice, as the area reports it and as the origin of its top plane: the
  // bottom is at 0, so both must give 2500.
  area->GetHeight(h);
  EXPECT_NEAR(h, 2500, 1e-9);
  QorIRouPlaneConnector_var top;
  area->GetTopPlaneConnector(top);
  QorMathPlane topPlane;
  top->GetPlane(Axis(), topPlane);
  EXPECT_NEAR(topPlane.GetOrigin().GetZ(), 2500, 1e-9);
  // The text "none\n" stands for no running command: OK has ended the edit and not merely applied
  // it.
  EXPECT_EQ(session->Commands(), "none\n");

  // Two contours added, then Cancel: both contour products go, the area keeps its one contour.
  auto* command = dynamic_cast<QorLayoutAreaEditCmd*>(Edit(area));
  ASSERT_TRUE(command);
  // Our own reference keeps the raw pointer valid whatever the panel's buttons do to the command.
  // It is given back by Release() at the end.
  command->AddRef();
  // Each pass runs one whole contour command: open it from the area panel, choose placing by
  // position, then indicate one point. The rectangles land at x = 2000 and x = 4000, clear of the
  // area's own contour, which ends at x = 400.
  for (double x : {2000.0, 4000.0}) {
    ASSERT_EQ(panel.Push("ContourAdd"), "");
    ASSERT_EQ(session->Dialog("QorArrContourAddPanel").SetState("RectByPosition", 1), "");
    const double p[3] = {x, 0, 0};
    ASSERT_EQ(session->Indicate(p, 1), "");
  }
  ASSERT_EQ(command->GetAddedContours().Size(), 2);
  // Handles are taken before the Cancel, since the products can only be looked for afterwards if
  // something still refers to them.
  QorIRouContour_var first = command->GetAddedContours()[1], second = command->GetAddedContours()[2];
  EXPECT_TRUE(Exists(first) && Exists(second));
  ASSERT_EQ(panel.Cancel(), "");
  EXPECT_FALSE(Exists(first));
  EXPECT_FALSE(Exists(second));
  EXPECT_EQ(Count(area), 1);
  command->Release();
  // Cancelling with contours pending is an ordinary outcome and must not leave a message for the
  // user.
  EXPECT_TRUE(MessageKeys().empty());
}

TEST_F(LayoutAreaEdit, RemovedContoursAndTheirShowStates)
{
  QorIRouRectangle_var kept, shared;
  QorILayoutArea_var area = Area(3000, &kept);
  QorIRouRectangle_var alone = Rectangle(area, 100, 100, QorMathVector(1000, 0, 0));
  shared = Rectangle(area, 100, 100, QorMathVector(2000, 0, 0));
  area->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(alone)));
  area->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(shared)));
  // Another area uses the shared contour too.
  QorILayoutArea_var other = Area(1000);
  other->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(shared)));
  // The state 5 differs from plain hidden (0) and shown (1), so a state that was saved and put
  // back can be told from one merely reset. It is set before the edit starts, so that the command
  // finds it.
  QorIAsmGraphicProperties_var(static_cast<QorBaseUnknown*>(kept))->SetShowState(5);

  auto* command = dynamic_cast<QorLayoutAreaEditCmd*>(Edit(area));
  ASSERT_TRUE(command);
  // The command's lists are read after Apply, so the test holds a reference of its own until the
  // end.
  command->AddRef();
  QorUIDialog panel = session->Dialog("QorLayoutAreaPanel");
  // Remove the lone and the shared contour: hidden until applied.
  ASSERT_EQ(panel.Push("ContourRemove"), "");
  QorUIDialog list = session->Dialog("QorArrContourRemovePanel");
  // Reads the panel anew at each call, so the same lambda serves every reopening of the list.
  auto selected = [&] {
    QorListValQorISpecObject_var items;
    static_cast<QorArrElementListPanel*>(list.Get())->GetSelectedItems(items);
    return items.Size();
  };
  EXPECT_EQ(selected(), 0);
  ASSERT_EQ(list.Select("List", "1"), "");
  // OK turns the selected line into the command's removal set, here one contour. The next opening
  // of the list starts from that set.
  ASSERT_EQ(list.OK(), "");
  ASSERT_EQ(panel.Push("ContourRemove"), "");
  EXPECT_EQ(selected(), 1) << "the earlier choice shows selected again";
  ASSERT_EQ(list.Cancel(), "");
  EXPECT_EQ(command->GetRemovedContours().Size(), 1) << "a cancelled list keeps the removal set";
  // A contour picked in the view toggles its line; one of another area only is ignored.
  ASSERT_EQ(panel.Push("ContourRemove"), "");
  QorPathElement* picked = session->PathTo(kept);
  ASSERT_EQ(session->Pick(picked), "");
  // The line chosen earlier plus the picked contour make 2. The second pick of the same contour
  // takes it off again and leaves 1.
  EXPECT_EQ(selected(), 2);
  ASSERT_EQ(session->Pick(picked), "");
  EXPECT_EQ(selected(), 1);
  picked->Release();
  ASSERT_EQ(list.Cancel(), "");
  ASSERT_EQ(panel.Push("ContourRemove"), "");
  // Rows count from 0 in the order the contours were added: row 0 is the kept rectangle, rows 1
  // and 2 the lone and the shared one.
  const int rows[2] = {1, 2};
  static_cast<QorArrElementListPanel*>(list.Get())->GetList()->SetSelect(rows, 2, 1);
  ASSERT_EQ(list.OK(), "");
  ASSERT_EQ(command->GetRemovedContours().Size(), 2);
  // Hiding is only a preview of the removal: both products still exist and the area still counts
  // its 3 contours.
  EXPECT_EQ(ShowState(alone), 0);
  EXPECT_EQ(ShowState(shared), 0);
  EXPECT_EQ(Count(area), 3) << "nothing reaches the area before it is applied";

  // Show: every contour listed selected and highlighted; once it ends the area alone is highlighted again.
  ASSERT_EQ(panel.Push("ContourShow"), "");
  QorUIDialog shown = session->Dialog("QorArrContourShowPanel");
  QorListValQorISpecObject_var all;
  static_cast<QorArrElementListPanel*>(shown.Get())->GetSelectedItems(all);
  EXPECT_EQ(all.Size(), 3);
  // One highlighted element for each contour. After the show command ends the count falls to 1,
  // the area itself.
  EXPECT_EQ(session->GetEditor()->GetHSO()->GetSize(), 3);
  EXPECT_EQ(panel.IsSensitive("HeightEditor"), 0) << "the area panel waits while a contour command runs";
  ASSERT_EQ(shown.OK(), "");
  EXPECT_EQ(session->GetEditor()->GetHSO()->GetSize(), 1);
  EXPECT_EQ(panel.IsSensitive("HeightEditor"), 1);

  // Apply: the lone contour is deleted, the shared one only detached and shown again; the saved states match
  // the contours left.
  ASSERT_EQ(panel.Apply(), "");
  EXPECT_EQ(Count(area), 1);
  // The lone rectangle served this area only, so it goes with its removal. The shared one is still
  // a contour of the other area and must survive.
  EXPECT_FALSE(Exists(alone));
  EXPECT_TRUE(Exists(shared));
  EXPECT_EQ(ShowState(shared), 1);
  ASSERT_EQ(command->GetAreaContours().Size(), 1);
  // The contour list and the saved states run in parallel. Both must shrink from 3 entries to 1 on
  // Apply, leaving the 5 of the kept contour; otherwise a later Cancel would put states on the
  // wrong contours.
  EXPECT_EQ(command->GetSavedShowStates(), std::vector<int>{5});
  // Cancel after the apply: every contour shows as it did at the apply.
  QorIAsmGraphicProperties_var(static_cast<QorBaseUnknown*>(kept))->SetShowState(0);
  ASSERT_EQ(panel.Cancel(), "");
  EXPECT_EQ(ShowState(kept), 5);
  command->Release();
}

TEST_F(LayoutAreaEdit, PropertiesOfSeveralAreas)
{
  QorILayoutArea_var a = Area(3000), b = Area(2000);
  // Makes the two areas disagree on this one property, while their names are both shown. The
  // dialog must tell the two cases apart.
  b->SetShowSize(0);
  QorPathElement* pa = session->PathTo(a);
  QorPathElement* pb = session->PathTo(b);
  ASSERT_EQ(EditProperties(*session, std::vector<QorPathElement*>{pa, pb}), "");
  pa->Release();
  pb->Release();
  QorUIDialog dialog("QorPropertyDialog");
  ASSERT_TRUE(dialog.Get()) << session->Commands();
  EXPECT_EQ(dialog.GetValue("ShowAreaSize"), "undetermined");
  EXPECT_EQ(dialog.GetValue("ShowAreaName"), "on");
  EXPECT_NE(dialog.Dump().find("HeightEditor"), std::string::npos);
  // The new height equals the one b already has, so a goes from 3000 to 2000 and b must come
  // through unchanged.
  ASSERT_EQ(dialog.Set("HeightEditor", "2000"), "");
  ASSERT_EQ(dialog.OK(), "");
  double ha = 0, hb = 0;
  a->GetHeight(ha);
  b->GetHeight(hb);
  EXPECT_NEAR(ha, 2000, 1e-6);
  EXPECT_NEAR(hb, 2000, 1e-6);
  // Each variable starts at the opposite of the value expected, so a getter that wrote nothing
  // would fail the test.
  unsigned char sa = 0, sb = 1;
  a->GetShowSize(sa);
  b->GetShowSize(sb);
  EXPECT_EQ(sa, 1) << "an untouched undetermined field changes nothing";
  EXPECT_EQ(sb, 0);
}

TEST_F(LayoutAreaEdit, ContextualMenuAndSelectMove)
{
  QorILayoutArea_var area = Area(3000);
  QorPathElement* path = session->PathTo(area);
  // Drops the first five entries and keeps those that follow, where the area's own commands stand.
  // The menu must hold at least five entries for this to work.
  auto tail = [](const std::vector<std::string>& items) { return std::vector<std::string>(items.begin() + 5, items.end()); };
  EXPECT_EQ(tail(QorFrmContextMenu(path)), (std::vector<std::string>{"InclusionHdr", "AttachViewHdr", "RecenterAxisHdr"}));
  QorDocument* drawing = QorDocumentServices::New("QorDrawing");
  QorIView_var view;
  ASSERT_EQ(QorDrwAddView(drawing, "Front", view), S_OK);
  // Attaching one view is what brings DetachViewHdr into the menu, between the attach and recenter
  // entries; without views there is nothing to detach.
  ASSERT_EQ(area->AttachView(view), S_OK);
  EXPECT_EQ(tail(QorFrmContextMenu(path)),
            (std::vector<std::string>{"InclusionHdr", "AttachViewHdr", "DetachViewHdr", "RecenterAxisHdr"}));
  path->Release();

  // Select/move: only the end of a drag moves the area, in its father's frame.
  QorIArrSelectMove3D_var mover(static_cast<QorBaseUnknown*>(area));
  ASSERT_TRUE(mover);
  QorVisSelectMove machinery;
  // A drag by the identity has to leave the area where it is, which gives the later steps a known
  // start at the origin.
  EXPECT_EQ(machinery.Run(area, {IID_QorIArrSelectMove3D}, {QorMathTransformation()}), "");
  EXPECT_EQ(machinery.GetLastHandleManagerCount(), 4);
  ExpectVector(Position(area).GetVector(), 0, 0, 0, "identity drag");
  mover->Init(&machinery);
  // The three calls carry 40, 100 and 100. The area ends at 100 and not at their sum, so each
  // transformation is the whole offset from the start of the drag.
  mover->BeginMove(QorMathTransformation(QorMathVector(40, 0, 0)));
  mover->Move(QorMathTransformation(QorMathVector(100, 0, 0)));
  ExpectVector(Position(area).GetVector(), 0, 0, 0, "during the drag");
  mover->EndMove(QorMathTransformation(QorMathVector(100, 0, 0)));
  mover->End();
  ExpectVector(Position(area).GetVector(), 100, 0, 0, "after the drag");
  // The X arrow dragged by the user moves the area the same way, once the drag ends.
  mover->Init(&machinery);
  // The offsets are again measured from the start of the drag: the area goes from 100 to 100 + 50
  // = 150, where adding up both steps would give 180.
  ASSERT_EQ(QorUIDragAlong(*session, "X", {30, 50}), "");
  mover->End();
  ExpectVector(Position(area).GetVector(), 150, 0, 0, "after the arrow's drag");
  QorDocumentServices::Close(drawing);
}

TEST_F(LayoutAreaEdit, DrawingViewsOfAnArea)
{
  QorILayoutArea_var area = Area(3000);
  QorDocument* drawing = QorDocumentServices::New("QorDrawing");
  QorIView_var front, top, side;
  ASSERT_EQ(QorDrwAddView(drawing, "Front", front), S_OK);
  ASSERT_EQ(QorDrwAddView(drawing, "Top", top), S_OK);
  ASSERT_EQ(QorDrwAddView(drawing, "Side", side), S_OK);
  // Attached by the import command: the view picked in the drawing goes to the selected area.
  QorPathElement* areaPath = session->PathTo(area);
  // The import command takes its area from the current selection, so the area must be selected
  // before the command starts.
  session->GetEditor()->GetCSO()->AddElement(areaPath);
  areaPath->Release();
  ASSERT_EQ(session->StartCommand("LayoutArea", "QorArrImportDrwViewCmd"), "");
  EXPECT_NE(session->Commands().find("QorArrSelectViewInDrawing"), std::string::npos) << session->Commands();
  // A path made with new carries a reference of ours, released once the pick is done, like the
  // paths obtained from the session.
  QorPathElement* frontPath = new QorPathElement(front);
  ASSERT_EQ(session->Pick(frontPath), "");
  frontPath->Release();
  EXPECT_EQ(session->Commands(), "none\n");
  EXPECT_EQ(area->AttachView(top), S_OK);
  // The same view cannot be attached twice; the refusal leaves the list at two views.
  EXPECT_EQ(area->AttachView(top), E_FAIL);
  QorListValQorIView_var views;
  area->ListViews(views);
  ASSERT_EQ(views.Size(), 2);
  QorUnicodeString name;
  // Views are listed in the order they were attached, counting from 1: Front came in through the
  // command, then Top.
  views[2]->GetViewName(name);
  EXPECT_EQ(name.ToUtf8(), "Top");
  // Detaching a view the area does not have fails and leaves the others alone.
  EXPECT_EQ(area->DetachView(side), E_FAIL);
  EXPECT_EQ(area->DetachView(front), S_OK);
  // The list is filled afresh on each call, not added to: the same variable held 2 views before
  // and holds 1 now.
  area->ListViews(views);
  EXPECT_EQ(views.Size(), 1);

  // The detach command with two views: display mode 1 while picking, back once the view is removed.
  area->AttachView(side);
  QorFrmEditor* editor = session->GetEditor();
  QorPathElement* path = session->PathTo(area);
  editor->GetCSO()->AddElement(path);
  path->Release();
  QorIArrVisuData_var data = QorArrUIServices::GetArrEditorData();
  ASSERT_TRUE(data);
  // Any mode other than 1 would do here. It has to differ from the one the command sets, or its
  // restoring could not be seen.
  data->SetDisplayMode(3);
  ASSERT_EQ(session->StartCommand("LayoutArea", "QorArrDetachDrwViewCmd"), "");
  int mode = 0;
  // Read while the command is still waiting for a pick, the only time the temporary mode is
  // visible.
  data->GetDisplayMode(mode);
  EXPECT_EQ(mode, 1) << session->Commands() << session->CSO();
  QorPathElement* sidePath = new QorPathElement(side);
  ASSERT_EQ(session->Pick(sidePath), "");
  sidePath->Release();
  data->GetDisplayMode(mode);
  EXPECT_EQ(mode, 3);
  area->ListViews(views);
  ASSERT_EQ(views.Size(), 1);
  views[1]->GetViewName(name);
  EXPECT_EQ(name.ToUtf8(), "Top");
  EXPECT_EQ(session->Commands(), "none\n");
  // One view: removed without asking.
  ASSERT_EQ(session->StartCommand("LayoutArea", "QorArrDetachDrwViewCmd"), "");
  area->ListViews(views);
  EXPECT_EQ(views.Size(), 0);
  EXPECT_EQ(session->Commands(), "none\n");
  // A view of a drawing closed meanwhile is no longer listed.
  area->AttachView(top);
  // The area still has Top attached at this point; closing the document, not a detach, is what
  // makes the list empty.
  QorDocumentServices::Close(drawing);
  area->ListViews(views);
  EXPECT_EQ(views.Size(), 0);
}

TEST_F(LayoutAreaEdit, RectangleDataResizesSideBySide)
{
  QorIRouRectangle_var rectangle;
  Area(3000, &rectangle);
  // Sides 0 to 3 are Ymin, Xmax, Ymax and Xmin, and the value is the side's new coordinate. From a
  // 400 x 250 box, side 3 set to 100 moves the origin to x = 100 and leaves a length of 400 - 100
  // = 300; side 0 set to -50 moves the origin to y = -50 and gives 250 + 50 = 300.
  struct {
    int side;
    double value, x, y, xmax, ymax;
  } cases[] = {{1, 500, 0, 0, 500, 250}, {3, 100, 100, 0, 300, 250}, {0, -50, 0, -50, 400, 300}, {2, 300, 0, 0, 400, 300}};
  for (const auto& c : cases) {
    auto* data = new QorArrRectangleData();
    // The working data is a copy: SetDimension does not touch the rectangle, so each pass starts
    // from the same 400 x 250 box, as the check below confirms.
    data->InitData(rectangle);
    double e[6];
    // The six values are the minimum and maximum along X, then Y, then Z.
    data->GetDimension(e);
    EXPECT_EQ(std::vector<double>(e, e + 6), (std::vector<double>{0, 400, 0, 250, 0, 0}));
    data->SetDimension(c.side, c.value);
    data->GetDimension(e);
    const std::string what = "side " + std::to_string(c.side);
    ExpectVector(data->GetOrigin(), c.x, c.y, 0, what);
    EXPECT_NEAR(e[1], c.xmax, 1e-9) << what;
    EXPECT_NEAR(e[3], c.ymax, 1e-9) << what;
    // The box is kept relative to its own origin. Moving a minimum side shifts the origin and the
    // length, and the minimum itself stays 0.
    EXPECT_EQ(e[0], 0) << what;
    EXPECT_EQ(e[2], 0) << what;
    data->Release();
  }
  // Handles: the side handle bound with 0 stands for box edge 1; a second reference-point update replaces.
  auto* data = new QorArrRectangleData();
  data->InitData(rectangle);
  auto* side = new QorArrSnapRectangleHandle(nullptr);
  side->AddElement(0, data);
  EXPECT_EQ(side->GetEdgeNumber(), 1);
  side->SetSnapRefPoint();
  auto* m = dynamic_cast<QorArrSnapManipulator*>(side->GetManipulator());
  ASSERT_TRUE(m);
  // A side has two reference points for snapping and a corner has one. An update that appended
  // would raise these counts.
  ASSERT_EQ(m->GetSnapper()->GetReferencePoints().size(), 2u);
  // Box edge 1 is the Xmax side, hence x = 400.
  EXPECT_NEAR(m->GetSnapper()->GetReferencePoints()[0].GetX(), 400, 1e-9);
  auto* corner = new QorArrSnapRectCornerHandle(nullptr);
  corner->AddElement(2, data);
  corner->SetSnapRefPoint();
  auto* cm = dynamic_cast<QorArrSnapManipulator*>(corner->GetManipulator());
  ASSERT_EQ(cm->GetSnapper()->GetReferencePoints().size(), 1u);
  EXPECT_NEAR(cm->GetSnapper()->GetReferencePoints()[0].GetY(), 250, 1e-9);
  // The handles work on the data, so they are dismissed before the test gives up its own reference
  // to it.
  side->RequestDelayedDestruction();
  corner->RequestDelayedDestruction();
  data->Release();
}

TEST_F(LayoutAreaEdit, RectangleEditFromThePanelAndItsHandles)
{
  QorIRouRectangle_var rectangle;
  Area(3000, &rectangle);
  ASSERT_TRUE(Edit(rectangle));
  QorUIDialog panel = session->Dialog("QorRouRectangleDlg");
  EXPECT_EQ(panel.GetValue("XLengthEditor"), "value=400 mm");
  // Eight handles while the rectangle is edited; the last one made is corner 3 (Xmin, Ymax).
  ASSERT_EQ(QorUIDragAlong(*session, "edgeManipulator", {100}), "");
  double x = 0, y = 0;
  rectangle->GetDimensions(x, y);
  // Dragging the corner by 100 along X moves Xmin from 0 to 100 while Xmax stays at 400, so the
  // length becomes 300. Y is not touched by a drag along X.
  EXPECT_NEAR(x, 300, 1e-6);
  EXPECT_NEAR(y, 250, 1e-6);
  ExpectVector(Position(rectangle).GetVector(), 100, 0, 0, "the corner's side moved the origin");
  // The open panel follows a change made with the handles, so a later Apply starts from the
  // current length.
  EXPECT_EQ(panel.GetValue("XLengthEditor"), "value=300 mm");
  // Dragged past the opposite side: refused, nothing changes.
  ASSERT_EQ(QorUIDragAlong(*session, "edgeManipulator", {500}), "");
  // Xmin would go from 100 to 600, beyond Xmax at 400. The length would be negative, so the change
  // is refused with a message.
  EXPECT_EQ(MessageKeys(), std::vector<std::string>{"ZeroLengthError"});
  rectangle->GetDimensions(x, y);
  EXPECT_NEAR(x, 300, 1e-6);
  // The later check expects a single entry again, so the one from the refused drag has to go.
  QorMessageLog::Get().Clear();

  // The panel: lengths 0.4 / 0.25 m, position (1, 2, 0) m, a quarter turn.
  ASSERT_EQ(panel.Set("XLengthEditor", "400"), "");
  ASSERT_EQ(panel.Set("YLengthEditor", "250"), "");
  ASSERT_EQ(panel.Set("XValue", "1000"), "");
  ASSERT_EQ(panel.Set("YValue", "2000"), "");
  ASSERT_EQ(panel.Set("RotationValue", "90"), "");
  ASSERT_EQ(panel.Apply(), "");
  // The lengths are measured along the rectangle's own axes, so the quarter turn does not swap
  // them.
  rectangle->GetDimensions(x, y);
  EXPECT_NEAR(x, 400, 1e-6);
  EXPECT_NEAR(y, 250, 1e-6);
  const QorMathTransformation at = Position(rectangle);
  ExpectVector(at.GetVector(), 1000, 2000, 0, "corner at (1000, 2000, 0)");
  double m[3][3];
  at.GetMatrix(m);
  // Row 1, column 0 is the sine of the angle: 1 for a quarter turn, 0 if the rotation had been
  // lost.
  EXPECT_NEAR(m[1][0], 1, 1e-9) << "turned 90 degrees about Z";
  // Reads the settings again from storage, so the lengths checked are those Apply saved as the new
  // defaults and no longer the 1000 from SetUp.
  QorArrData::Reload();
  EXPECT_NEAR(QorArrData::GetRectContourXLength(), 400, 1e-9);
  EXPECT_NEAR(QorArrData::GetRectContourYLength(), 250, 1e-9);
  // A length of 0.01 mm or less is refused.
  ASSERT_EQ(panel.Set("XLengthEditor", "0.005"), "");
  // The empty answer only says that the button could be pressed. The refusal shows in the message
  // log, and the command stays open until the Cancel below.
  ASSERT_EQ(panel.OK(), "");
  EXPECT_EQ(MessageKeys(), std::vector<std::string>{"ZeroLengthError"});
  rectangle->GetDimensions(x, y);
  EXPECT_NEAR(x, 400, 1e-6);
  ASSERT_EQ(panel.Cancel(), "");
  EXPECT_EQ(session->Commands(), "none\n");
}

TEST_F(LayoutAreaEdit, DrawingViewsSavedWithTheArea)
{
  TempDir dir;
  QorDocument* drawing = QorDocumentServices::New("QorDrawing");
  QorIView_var front, top;
  ASSERT_EQ(QorDrwAddView(drawing, "Front", front), S_OK);
  ASSERT_EQ(QorDrwAddView(drawing, "Top", top), S_OK);
  // Saved before the product, so the drawing has a file that the area's views can be traced back
  // to on reopening.
  ASSERT_EQ(QorDocumentServices::SaveAs(drawing, QorUnicodeString(dir.File("Plan.QorDrawing").c_str()), nullptr), S_OK);
  QorILayoutArea_var area = Area(3000);
  // Attached in the reverse of their order in the drawing, so the final check can tell the attach
  // order from the drawing's own order.
  ASSERT_EQ(area->AttachView(top), S_OK);
  ASSERT_EQ(area->AttachView(front), S_OK);
  ASSERT_EQ(session->SaveAs(dir.File("Hall.QorProduct")), "");
  // Every handle on the old product goes before its session, so what is read later can only come
  // from the file.
  area = QorILayoutArea_var();
  root = QorIProduct_var();
  session.reset();
  QorDocumentServices::Close(drawing);
  // The drawing must really be gone from memory. If it were still open, the views could be found
  // without reading its file.
  EXPECT_FALSE(QorSession::GetPtrSession()->FindDocument(QorUnicodeString(dir.File("Plan.QorDrawing").c_str())));

  // Opened again: the views come back in their order, the drawing opened from its file.
  session = std::make_unique<QorUISession>();
  ASSERT_TRUE(session->OpenDocument(dir.File("Hall.QorProduct")));
  // The fixture's own members are filled again, so TearDown ends the second session like any
  // other.
  root = QorIProduct_var(PrdGiveDocRootProduct(session->GetDocument()), QorAdopt);
  QorListValQorBaseUnknown_var* children = root->ListChildren("QorILayoutArea");
  ASSERT_TRUE(children && children->Size() == 1);
  // Takes its own handle before the list is deleted.
  QorILayoutArea_var loaded((*children)[1]);
  delete children;
  QorListValQorIView_var views;
  loaded->ListViews(views);
  ASSERT_EQ(views.Size(), 2);
  std::vector<std::string> names;
  for (int i = 1; i <= views.Size(); ++i) {
    QorUnicodeString name;
    views[i]->GetViewName(name);
    names.push_back(name.ToUtf8());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Top", "Front"}));
}
