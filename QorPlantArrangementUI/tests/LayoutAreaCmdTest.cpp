// The area commands as a user runs them on a product: the area command in its creation modes, the centre-axis
// command, and the element list panel.
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrBoundary.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantitf/QorILayoutArea.h"
#include "Plantutil/QorArrData.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorArrCenterAreaAxis.h"
#include "QorArrContourAddCmd.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorArrElementListPanel.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorIRouContour.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouNode.h"
#include "QorIRouSegment.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTestSupport.h"
#include "QorRouStringTopology.h"
#include "QorUIDriver/QorUISession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
// The settings of the whole test process live in a folder of their own.
TempDir& Settings()
{
  // Declared before the environment override, so it is destroyed after it: the variable stops
  // naming the folder before the folder object goes.
  static TempDir folder;
  static ScopedEnv env("QOR_SETTINGS_DIR", folder.Path().c_str());
  return folder;
}

// Gives each test a new product document in its own session, plus helpers that drive the commands
// as a user would and read the result back from the product's children.
class LayoutAreaCmd : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Comes before the session, so that settings are looked up in the test folder from the start.
    Settings();
    session = std::make_unique<QorUISession>();
    ASSERT_TRUE(session->NewDocument("QorProduct"));
    root = QorIProduct_var(PrdGiveDocRootProduct(session->GetDocument()), QorAdopt);
    ASSERT_TRUE(root);
    // The settings folder is shared by the whole process and the commands write to it, so the
    // values an earlier test left are overwritten here.
    QorArrData::SetLastAreaCreationMode(1);
    QorArrData::SetLastAreaAxisPosition(0);
    QorArrData::SetRectContourXLength(1000);
    QorArrData::SetRectContourYLength(1000);
    QorArrData::SetAreaThickness(3000);
    QorArrData::Commit();
    // The tests compare the complete list of messages, so anything logged while the document was
    // opened has to go.
    QorMessageLog::Get().Clear();
  }
  void TearDown() override
  {
    // The product handle is released while the session that holds its document is still alive.
    root = QorIProduct_var();
    session.reset();
  }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // One boundary per wall, under the root.
  void Walls(const std::vector<std::vector<double>>& iWalls)
  {
    // A wall is {x1, y1, x2, y2} at z = 0.
    for (const auto& w : iWalls) {
      QorListValQorMathPoint points;
      points.Append(QorMathPoint(w[0], w[1], 0));
      points.Append(QorMathPoint(w[2], w[3], 0));
      QorIArrBoundary_var b;
      ASSERT_EQ(QorArrCreateBoundary(root, Axis(), points, b), S_OK);
    }
  }
  // Four walls joined end to end around a 1000 x 1000 square, in the order bottom, right, top,
  // left. Other tests pick walls by this order.
  void SquareWalls() { Walls({{0, 0, 1000, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 0}}); }
  // The root's areas in child order. Walls and contours fail the conversion to an area and are
  // skipped.
  std::vector<QorILayoutArea_var> Areas() const
  {
    std::vector<QorILayoutArea_var> r;
    QorListValQorBaseUnknown_var* l = root->ListChildren(nullptr);
    for (int i = 1; l && i <= l->Size(); ++i)
      if (QorILayoutArea_var a = QorILayoutArea_var((*l)[i])) r.push_back(a);
    // The caller owns the list that ListChildren returns. It may be null, which the loop condition
    // covers and delete accepts.
    delete l;
    return r;
  }
  // Counts children of every kind, so a stray contour or wall left by a refused creation is
  // noticed as well as an area.
  int Children() const
  {
    QorListValQorBaseUnknown_var* l = root->ListChildren(nullptr);
    int n = l ? l->Size() : 0;
    delete l;
    return n;
  }
  // Keys rather than displayed texts, so the expectations do not depend on wording.
  std::vector<std::string> MessageKeys() const
  {
    std::vector<std::string> r;
    for (const QorMessageEntry& e : QorMessageLog::Get().GetEntries()) r.push_back(e.key);
    return r;
  }
  // Starts the area command and turns on the panel option named iMode. Returns the first error
  // met, or an empty string when both steps succeed.
  std::string Start(const char* iMode)
  {
    std::string err = session->StartCommand("LayoutArea", "QorLayoutAreaCmd");
    if (!err.empty()) return err;
    return session->Dialog("QorLayoutAreaPanel").SetState(iMode, 1);
  }
  // Clicks at z = 0. An empty return means the click was taken, not that something was created: a
  // refusal shows in the message log.
  std::string Indicate(double iX, double iY)
  {
    const double p[3] = {iX, iY, 0};
    return session->Indicate(p, 1);
  }
  // The offset of iProduct from the root product, whatever its direct father is.
  QorMathVector Translation(QorBaseUnknown* iProduct) const
  {
    QorMathTransformation t;
    int context = 0;
    QorIMovable_var(iProduct)->GetPosition(t, Axis(), context, 1);
    return t.GetVector();
  }
  std::unique_ptr<QorUISession> session;
  QorIProduct_var root;
};

void ExpectVector(const QorMathVector& v, double x, double y, double z, const std::string& what)
{
  EXPECT_NEAR(v.GetX(), x, 1e-6) << what;
  EXPECT_NEAR(v.GetY(), y, 1e-6) << what;
  EXPECT_NEAR(v.GetZ(), z, 1e-6) << what;
}
}  // namespace

// The loop found must be the same wherever the point lies inside the walls; the axis option
// decides just where the area's own origin goes.
TEST_F(LayoutAreaCmd, AreaAroundAPointGetsTheLoopOfItsWalls)
{
  SquareWalls();
  struct Case {
    const char* what;
    bool axisOption;
    double x, y;
    double areaAt;  // translation of the area along X and Y
  } cases[] = {{"axis at the loop's centre", false, 500, 500, 500}, {"axis kept on the current product", true, 200, 700, 0}};
  for (const Case& c : cases) {
    const size_t before = Areas().size();
    ASSERT_EQ(Start("BndByInside"), "") << c.what;
    ASSERT_EQ(session->Dialog("QorLayoutAreaPanel").SetState("AxisOption", c.axisOption ? 1 : 0), "") << c.what;
    ASSERT_EQ(Indicate(c.x, c.y), "") << c.what;
    std::vector<QorILayoutArea_var> areas = Areas();
    ASSERT_EQ(areas.size(), before + 1) << c.what;
    // Relies on new children being appended: in the second case the first area is still there and
    // comes earlier in the list.
    QorILayoutArea_var area = areas.back();
    QorListValQorIRouContour_var contours;
    area->GetPositiveContours(contours);
    ASSERT_EQ(contours.Size(), 1) << c.what;
    QorIRouLinesLoop_var loop(static_cast<QorBaseUnknown*>(contours[1]));
    ASSERT_TRUE(loop) << c.what;
    QorMathPoint centre;
    double size = 0;
    ASSERT_EQ(contours[1]->GetCenterAndSize(Axis(), centre, size), S_OK) << c.what;
    // The size is a surface: 1000 x 1000 gives 1.0e6.
    EXPECT_NEAR(size, 1.0e6, 1e-3) << c.what;
    // Holds for the click at (200, 700) too, so the centre comes from the loop and not from the
    // point.
    ExpectVector(QorMathVector(centre.GetX(), centre.GetY(), centre.GetZ()), 500, 500, 0, c.what);
    ExpectVector(Translation(area), c.areaAt, c.areaAt, 0, c.what);
    // The contour sits at (500, 500) in both cases, even when the area stays at the origin, so its
    // position does not follow the area's.
    ExpectVector(Translation(contours[1]), 500, 500, 0, c.what);
    // Creating the area stores its mode: SetUp had put 1, and creation from a point inside walls
    // leaves 3.
    EXPECT_EQ(QorArrData::GetLastAreaCreationMode(), 3) << c.what;
  }
  EXPECT_TRUE(MessageKeys().empty());
}

// Each refusal must log exactly one message and leave the product's children as they were.
TEST_F(LayoutAreaCmd, RefusedCreationsLeaveNothing)
{
  SquareWalls();
  // These two walls meet at (2000, 1000) and nothing closes the other sides, so a point at (2200,
  // 500) has walls near it but no loop.
  Walls({{2000, 0, 2000, 1000}, {2000, 1000, 2500, 1000}});  // an open corner
  struct Case {
    const char* what;
    const char* mode;
    std::vector<std::vector<double>> clicks;
    const char* key;
  } cases[] = {
      {"nothing to the right of the point", "BndByInside", {{1500, 500}}, "ContourCreationError"},
      {"inside walls that do not close", "BndByInside", {{2200, 500}}, "ContourCreationError"},
      {"a rectangle by corners sharing X", "RectByCorners", {{100, 100}, {100, 600}}, "ZeroLengthError"},
      {"a rectangle by corners sharing Y", "RectByCorners", {{100, 100}, {700, 100}}, "ZeroLengthError"},
  };
  // Taken once for all the cases below: as none may add a child, the count has to hold to the end.
  const int children = Children();
  for (const Case& c : cases) {
    QorMessageLog::Get().Clear();
    ASSERT_EQ(Start(c.mode), "") << c.what;
    // The clicks themselves succeed. For corners such as (100, 100) and (100, 600) the length
    // along X is 0, and the refusal comes as a message after the second one.
    for (const auto& p : c.clicks) ASSERT_EQ(Indicate(p[0], p[1]), "") << c.what;
    EXPECT_EQ(MessageKeys(), std::vector<std::string>{c.key}) << c.what;
    EXPECT_EQ(Children(), children) << c.what;
  }
  // A new document named with a folder or a way up.
  for (const char* name : {"../Area", "sub/Area", "..Area"}) {
    QorMessageLog::Get().Clear();
    ASSERT_EQ(Start("RectByPosition"), "");
    ASSERT_EQ(session->Dialog("QorLayoutAreaPanel").SetState("NewDocument", 1), "");
    ASSERT_EQ(session->Dialog("QorLayoutAreaPanel").SetText("DocumentName", name), "");
    ASSERT_EQ(Indicate(100, 100), "");
    EXPECT_EQ(MessageKeys(), std::vector<std::string>{"AreaCreationError"}) << name;
    EXPECT_EQ(Children(), children) << name;
  }
  // A panel length of 0.01 mm or less.
  QorMessageLog::Get().Clear();
  ASSERT_EQ(Start("RectByPosition"), "");
  // Exactly the limit, which shows that 0.01 itself is refused.
  ASSERT_EQ(session->Dialog("QorLayoutAreaPanel").Set("XLengthEditor", "0.01"), "");
  ASSERT_EQ(Indicate(100, 100), "");
  EXPECT_EQ(MessageKeys(), std::vector<std::string>{"ZeroLengthError"});
  EXPECT_EQ(Children(), children);
}

// Follows the panel's values into the stored settings, the prism and its contour, then repeats the
// creation in a document of its own.
TEST_F(LayoutAreaCmd, RectangleAreaFromThePanel)
{
  ASSERT_EQ(Start("RectByPosition"), "");
  QorUIDialog panel = session->Dialog("QorLayoutAreaPanel");
  ASSERT_EQ(panel.Set("XLengthEditor", "400"), "");
  ASSERT_EQ(panel.Set("YLengthEditor", "250"), "");
  ASSERT_EQ(panel.Set("HeightEditor", "3000"), "");
  ASSERT_EQ(panel.SetState("SolidVisuMode", 1), "");
  ASSERT_EQ(Indicate(1000, 2000), "");
  EXPECT_TRUE(MessageKeys().empty());
  // Committed: read back from the repository.
  QorArrData::Reload();
  EXPECT_EQ(QorArrData::GetLastAreaCreationMode(), 1);
  EXPECT_NEAR(QorArrData::GetRectContourXLength(), 400, 1e-9);
  EXPECT_NEAR(QorArrData::GetRectContourYLength(), 250, 1e-9);
  EXPECT_NEAR(QorArrData::GetAreaThickness(), 3000, 1e-9);
  std::vector<QorILayoutArea_var> areas = Areas();
  ASSERT_EQ(areas.size(), 1u);
  QorILayoutArea_var area = areas[0];
  double h = 0;
  area->GetHeight(h);
  EXPECT_NEAR(h, 3000, 1e-9);
  QorIRouPlaneConnector_var top, bottom;
  area->GetTopPlaneConnector(top);
  area->GetBottomPlaneConnector(bottom);
  ASSERT_TRUE(top && bottom);
  QorMathPlane topPlane, bottomPlane;
  top->GetPlane(Axis(), topPlane);
  bottom->GetPlane(Axis(), bottomPlane);
  // The distance between the planes is compared, so the check does not depend on which height the
  // area starts from.
  EXPECT_NEAR(topPlane.GetOrigin().GetZ() - bottomPlane.GetOrigin().GetZ(), 3000, 1e-9);
  // Starts at the value not expected, so the test cannot pass if GetVisuMode writes nothing.
  QorRouPrismVisuMode mode = QorRouPrismVisuFlat;
  area->GetVisuMode(mode);
  EXPECT_EQ(mode, QorRouPrismVisuSolid);
  QorListValQorIRouContour_var contours;
  area->GetPositiveContours(contours);
  ASSERT_EQ(contours.Size(), 1);
  QorIRouRectangle_var rectangle(static_cast<QorBaseUnknown*>(contours[1]));
  ASSERT_TRUE(rectangle);
  double x = 0, y = 0;
  rectangle->GetDimensions(x, y);
  EXPECT_NEAR(x, 400, 1e-9);
  EXPECT_NEAR(y, 250, 1e-9);
  QorMathPoint centre;
  double size = 0;
  ASSERT_EQ(area->GetAreaCenterAndSize(Axis(), centre, size), S_OK);
  // 400 x 250 = 100000.
  EXPECT_NEAR(size, 100000, 1e-6);
  // Z is left out, as just the position in plan is compared with the point.
  ExpectVector(QorMathVector(centre.GetX(), centre.GetY(), 0), 1000, 2000, 0, "centred on the point");
  ExpectVector(Translation(area), 1000, 2000, 0, "the area takes the point");
  QorUnicodeString name;
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))->GetProductInstanceName(name);
  EXPECT_FALSE(name.IsEmpty());

  // In a new product document named in the panel: the area is its root, instanced here.
  ASSERT_EQ(Start("RectByPosition"), "");
  ASSERT_EQ(session->Dialog("QorLayoutAreaPanel").SetState("NewDocument", 1), "");
  ASSERT_EQ(session->Dialog("QorLayoutAreaPanel").SetText("DocumentName", "Hall"), "");
  ASSERT_EQ(Indicate(5000, 5000), "");
  EXPECT_TRUE(MessageKeys().empty());
  areas = Areas();
  ASSERT_EQ(areas.size(), 2u);
  // The instance lies under the root in either case, so its reference is followed to the container
  // to learn which document really holds the area.
  QorIProduct_var reference(QorIProduct_var(static_cast<QorBaseUnknown*>(areas[1]))->GetReferenceProduct(), QorAdopt);
  QorISpecObject_var referenceFeature(static_cast<QorBaseUnknown*>(reference));
  QorIContainer_var container(referenceFeature->GetFeatContainer(), QorAdopt);
  ASSERT_TRUE(container);
  EXPECT_NE(container->GetDocument(), session->GetDocument());
}

// Moving the area's axis would carry its contour along, so the contour has to be put back in
// place: the vertices are compared in the root's frame before and after.
TEST_F(LayoutAreaCmd, CentreAxisMovesTheAreaNotItsContour)
{
  QorILayoutArea_var area;
  ASSERT_EQ(QorIArrProduct_var(static_cast<QorBaseUnknown*>(root))
                ->AddArea(Axis(), "LayoutArea", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)),
                          QorMathPlane(QorMathPoint(0, 0, 3000), QorMathVector(0, 0, 1)), 1, area, 0, nullptr),
            S_OK);
  // Without a contour the area has no centre: nothing moves.
  QorArrCenterAreaAxis(area);
  ExpectVector(Translation(area), 0, 0, 0, "no contour");
  QorIRouRectangle_var rectangle;
  // With an identity position the rectangle starts at its corner, covering (0, 0) to (400, 250).
  // Its centre is therefore (200, 125), the position expected of the area later.
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(), 400, 250, rectangle);
  ASSERT_TRUE(rectangle);
  area->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle)));
  QorListValQorMathPoint before, after;
  // Read in the root's frame; in the area's own frame the vertices would change when the area
  // moves.
  QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle))->GetVertices(Axis(), before);
  // Through the command, the area selected.
  QorFrmEditor* editor = session->GetEditor();
  // The command works on the selection, so the area is put there before the command starts.
  QorPathElement* path = session->PathTo(area);
  ASSERT_TRUE(path);
  editor->GetCSO()->AddElement(path);
  path->Release();
  ASSERT_EQ(session->StartCommand("LayoutArea", "QorArrCenterAreaAxisCmd"), "");
  ExpectVector(Translation(area), 200, 125, 0, "area at the rectangle's centre");
  QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle))->GetVertices(Axis(), after);
  ASSERT_EQ(after.Size(), 4);
  // Compared index by index, so the order of the vertices has to survive as well. Lists count from
  // 1.
  for (int i = 1; i <= 4; ++i)
    ExpectVector(QorMathVector(after[i].GetX() - before[i].GetX(), after[i].GetY() - before[i].GetY(), 0), 0, 0, 0, "contour in place");
  // Again: already centred, it stays.
  QorArrCenterAreaAxis(area);
  // The second call finds the centre where the axis already is; a shift applied again would give
  // (400, 250).
  ExpectVector(Translation(area), 200, 125, 0, "centred twice");
}

// Checks the panel's selection without a session command, once starting with nothing selected and
// once with everything.
TEST_F(LayoutAreaCmd, ElementListSelectsByItem)
{
  SquareWalls();
  QorListValQorISpecObject_var items;
  QorListValQorBaseUnknown_var* l = root->ListChildren(nullptr);
  // Three of the four walls serve as items; the handles in the new list outlive the child list
  // deleted next.
  for (int i = 1; l && i <= 3; ++i) items.Append(QorISpecObject_var((*l)[i]));
  delete l;
  for (int selectAll : {0, 1}) {
    QorArrElementListPanel* panel = new QorArrElementListPanel(nullptr, nullptr, "QorArrElementListPanel", 1, selectAll, 0);
    panel->SetListItems(items);
    QorListValQorISpecObject_var selected;
    // The same output list is passed again below and shrinks from 3 entries to 1, so the call
    // replaces its content and does not append.
    panel->GetSelectedItems(selected);
    EXPECT_EQ(selected.Size(), selectAll ? 3 : 0);
    QorListValQorISpecObject_var one, stranger;
    one.Append(items[2]);
    // Replaces the selection: with everything selected at the start, items 1 and 3 must drop out.
    panel->SetSelectedItems(one);
    panel->GetSelectedItems(selected);
    ASSERT_EQ(selected.Size(), 1);
    // Compares the implementing objects, since two interface handles on one object need not hold
    // equal pointers.
    EXPECT_EQ(selected[1]->GetImpl(), items[2]->GetImpl());
    panel->ToggleItem(items[3]);  // unselected: selected
    panel->GetSelectedItems(selected);
    EXPECT_EQ(selected.Size(), 2);
    panel->ToggleItem(items[2]);  // selected: rewritten, unselected
    panel->GetSelectedItems(selected);
    ASSERT_EQ(selected.Size(), 1);
    EXPECT_EQ(selected[1]->GetImpl(), items[3]->GetImpl());
    // The panel is reference counted, so it is released and not deleted.
    panel->Release();
  }
}

// The same walls and click that give an area when the nodes are intact must be refused here.
TEST_F(LayoutAreaCmd, BrokenBoundaryNodesAreNoCandidates)
{
  SquareWalls();
  // The right wall's nodes broken: no loop around the point.
  QorListValQorBaseUnknown_var* l = root->ListChildren(nullptr);
  // Child 2 is the right wall, the second one SquareWalls creates.
  QorIArrBoundary_var right((*l)[2]);
  delete l;
  QorListValQorIRouSegment_var segments;
  right->ListSegments(segments);
  QorIRouNode_var n1, n2;
  segments[1]->GetNodes(n1, n2);
  // Breaking one end of the wall's first segment is enough to open the loop.
  n1->SetBroken(1);
  const int children = Children();
  ASSERT_EQ(Start("BndByInside"), "");
  ASSERT_EQ(Indicate(500, 500), "");
  EXPECT_EQ(MessageKeys(), std::vector<std::string>{"ContourCreationError"});
  EXPECT_EQ(Children(), children);
}

// The contour add command of an area being edited: one contour per run under the product holding the area's
// contours, the area itself untouched.
TEST_F(LayoutAreaCmd, ContourAddMakesOneContourBesideTheArea)
{
  SquareWalls();
  QorILayoutArea_var area;
  // Created without a contour, so any contour it holds at the end would have been added by the
  // command.
  ASSERT_EQ(QorIArrProduct_var(static_cast<QorBaseUnknown*>(root))
                ->AddArea(Axis(), "LayoutArea", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)),
                          QorMathPlane(QorMathPoint(0, 0, 3000), QorMathVector(0, 0, 1)), 1, area, 0, nullptr),
            S_OK);
  struct Case {
    const char* what;
    const char* mode;
    std::vector<std::vector<double>> clicks;
    const char* key;  // message, or "" for a new contour
    double size;      // of the new contour
  } cases[] = {
      {"a loop around a point inside the walls", "BndByInside", {{500, 500}}, "", 1.0e6},
      {"nothing to the right of the point", "BndByInside", {{1500, 500}}, "ContourCreationError", 0},
      {"a rectangle by two corners", "RectByCorners", {{100, 100}, {500, 300}}, "", 80000},
      {"corners sharing Y", "RectByCorners", {{100, 100}, {500, 100}}, "ZeroLengthError", 0},
  };
  for (const Case& c : cases) {
    QorMessageLog::Get().Clear();
    // Counted again for each case, because a successful one leaves its contour under the root.
    const int children = Children();
    auto* panel = new QorArrContourAddPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), nullptr, "QorArrContourAddPanel", 0x1040800);
    panel->Build();
    panel->SetValues();
    auto* command = new QorArrContourAddCmd(area, panel);
    // The command was given the panel, so the test drops its creating reference here and later
    // reaches the panel by its name in the session.
    panel->Release();
    command->ResetValue();
    // Keeps the command alive past its own end, so that the contour it made can still be asked for
    // after the last click.
    command->AddRef();
    {
      // Started and activated as the area edit starts its sub-command.
      QorDiaTransaction t;
      // Start and Activate share one transaction, which ends with this block, before the panel and
      // the clicks are driven.
      QorUISession::GetEngine()->Start(command);
      command->Activate(nullptr, nullptr);
    }
    ASSERT_EQ(session->Dialog("QorArrContourAddPanel").SetState(c.mode, 1), "") << c.what;
    for (const auto& p : c.clicks) ASSERT_EQ(Indicate(p[0], p[1]), "") << c.what;
    QorIRouContour_var added;
    // Has to be read before the release below, which may destroy the command.
    command->GetAddedContour(added);
    command->Release();
    // A key means a refusal: one message, no contour and no new child. The centre and size checks
    // further down would have nothing to read.
    if (*c.key) {
      EXPECT_EQ(MessageKeys(), std::vector<std::string>{c.key}) << c.what;
      EXPECT_FALSE(added) << c.what;
      EXPECT_EQ(Children(), children) << c.what;
      continue;
    }
    EXPECT_TRUE(MessageKeys().empty()) << c.what;
    ASSERT_TRUE(added) << c.what;
    QorMathPoint centre;
    double size = 0;
    ASSERT_EQ(added->GetCenterAndSize(Axis(), centre, size), S_OK) << c.what;
    // For the corners (100, 100) and (500, 300) this is 400 x 200 = 80000.
    EXPECT_NEAR(size, c.size, 1e-3) << c.what;
    EXPECT_EQ(Children(), children + 1) << c.what;  // under the current product, the area holding no contour yet
    QorListValQorIRouContour_var contours;
    area->GetPositiveContours(contours);
    // The new contour is handed back by the command but not attached to the area.
    EXPECT_EQ(contours.Size(), 0) << c.what;
  }
}

// A product edited below the root at a position of its own: its walls, the point indicated in the model and the
// area made all meet in its frame.
TEST_F(LayoutAreaCmd, AreasOfAMovedProductAreMadeInItsFrame)
{
  ASSERT_EQ(QorArrOpenCatalogs(root), S_OK);
  QorIContainer_var products(session->GetDocument()->GetContainer("QorProdCont"), QorAdopt);
  QorIProduct* made = nullptr;
  ASSERT_EQ(QorIAsmPiecesFactory_var(static_cast<QorBaseUnknown*>(products))->CreateReference("Floor", FindClass("ASMPRODUCT", products), 1, made),
            S_OK);
  // Adopts the reference returned through the raw pointer, so no separate release is needed.
  QorIProduct_var reference(made, QorAdopt);
  QorIProduct_var floor(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
  ASSERT_TRUE(floor);
  // The offset differs along each axis and includes a height, so a mixed-up or forgotten
  // coordinate cannot cancel out.
  ASSERT_EQ(QorIMovable_var(static_cast<QorBaseUnknown*>(floor))
                ->SetPosition(QorMathTransformation(QorMathVector(5000, 2000, 3000)), QorIMovable_var(), nullptr, 1),
            S_OK);
  const QorIMovable_var local(static_cast<QorBaseUnknown*>(floor));
  // Coordinates in the floor's frame. In the model the square covers x 5000 to 6000 and y 2000 to
  // 3000 at z = 3000.
  const double walls[][4] = {{0, 0, 1000, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 0}};
  for (const auto& w : walls) {
    QorListValQorMathPoint points;
    points.Append(QorMathPoint(w[0], w[1], 0));
    points.Append(QorMathPoint(w[2], w[3], 0));
    QorIArrBoundary_var b;
    ASSERT_EQ(QorArrCreateBoundary(floor, local, points, b), S_OK);
  }
  QorPathElement path;
  path.AddChildElement(root);
  path.AddChildElement(floor);
  // Makes the floor the product being edited, so the command looks for walls and creates the area
  // under it and not under the root.
  session->GetEditor()->SetUIActiveObject(&path);

  ASSERT_EQ(Start("BndByInside"), "");
  // A point of the model: less the floor's offset (5000, 2000, 3000) it is (300, 600, 0), inside
  // the walls. The Indicate helper is bypassed because it fixes z at 0.
  const double p[3] = {5300, 2600, 3000};
  ASSERT_EQ(session->Indicate(p, 1), "");
  EXPECT_TRUE(MessageKeys().empty());
  QorListValQorBaseUnknown_var* children = floor->ListChildren(nullptr);
  QorILayoutArea_var area;
  // Searches the floor's children, so an area wrongly made under the root leaves the handle null
  // and fails the assertion below.
  for (int i = 1; children && i <= children->Size(); ++i)
    if (QorILayoutArea_var a = QorILayoutArea_var((*children)[i])) area = a;
  delete children;
  ASSERT_TRUE(area);
  QorListValQorIRouContour_var contours;
  area->GetPositiveContours(contours);
  ASSERT_EQ(contours.Size(), 1);
  QorMathPoint centre;
  double size = 0;
  // Measured against the floor; against the root the same centre would be (5500, 2500, 3000).
  ASSERT_EQ(contours[1]->GetCenterAndSize(local, centre, size), S_OK);
  EXPECT_NEAR(size, 1.0e6, 1e-3);
  ExpectVector(QorMathVector(centre.GetX(), centre.GetY(), centre.GetZ()), 500, 500, 0, "loop centre in the floor's frame");
  QorMathTransformation t;
  int context = 0;
  QorIMovable_var(static_cast<QorBaseUnknown*>(area))->GetPosition(t, local, context, 1);
  // The area's axis also goes to the loop's centre, (500, 500) in the floor's frame, and not to
  // the indicated point (300, 600).
  ExpectVector(t.GetVector(), 500, 500, 0, "area at the loop's centre in the floor's frame");
}
