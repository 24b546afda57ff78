// The inclusion check on a prism holding runs inside it, across its wall, outside, touching its floor, a
// rectangle (never checked) and a smaller prism standing on its floor with a run across its own wall (all
// levels only); the
// status table; the rows' highlighting; the results window outliving the panel.
#include "LayoutSpaceAnalysis.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrMarkers.h"
#include "QorIntCollision/QorIIntSolidSource.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorVisualization/Qor3DRep.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>

#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorIRouContour.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegmentsString.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "RouModelFixture.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

// Arrangement objects of the tests: a grid across the area's wall (never checked) and a box outside it
// drawn by the arrangement display (one representation, kept here).
namespace {
// Raw pointer shared with ArrTestBoxExt::GetRepresentations. The test that places a box sets it
// before the check runs and clears it after destroying the representation.
Qor3DBagRep* gBoxRep = nullptr;
// Fills the caller's shape with a 30 mm cube whose near corner is (x, 10, 10). iShape must point
// to a TopoDS_Shape, since the cast is unchecked.
void SolidBox(void* iShape, double x)
{
  *static_cast<TopoDS_Shape*>(iShape) = BRepPrimAPI_MakeBox(gp_Pnt(x, 10, 10), 30, 30, 30).Shape();
}
}  // namespace
class ArrTestGridExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ArrTestGridExt)
public:
  HRESULT GetIntSolid(void* iShape)
  {
    // The cube spans x = 390 to 420, so it cuts the area's wall at x = 400. It would give a clash
    // row if grids were checked, which makes the missing row meaningful.
    SolidBox(iShape, 390);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(ArrTestGridExt, QorExtensionAdapter, QorKindDataExtension, "ArrTestGrid", "QorPlantArrangementUITests")
QOR_TIE(QorIArrGrid, ArrTestGridExt)
QOR_TIE(QorIIntSolidSource, ArrTestGridExt)
class ArrTestBoxExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(ArrTestBoxExt)
public:
  HRESULT GetIntSolid(void* iShape)
  {
    // From x = 900 to 930, well past the wall at x = 400, hence the expected "Does not contain".
    SolidBox(iShape, 900);
    return S_OK;
  }
  HRESULT GetRepresentations(int& oCount, QorRep**& oReps)
  {
    oCount = 1;
    // The array is new on each call and not kept here, but the representation in it is the shared
    // one. The test can therefore read the highlight mode straight from gBoxRep.
    oReps = new QorRep*[1]{gBoxRep};
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(ArrTestBoxExt, QorExtensionAdapter, QorKindDataExtension, "ArrTestBox", "QorPlantArrangementUITests")
QOR_TIE(QorIArrObjectVisu, ArrTestBoxExt)
QOR_TIE(QorIIntSolidSource, ArrTestBoxExt)

namespace {
using Row = std::tuple<std::string, std::string, std::string>;

// Builds one area whose children each stand for one outcome of the check. The tests rely on the
// exact names and coordinates, so another child here changes the expected rows and row counts.
class Inclusion : public RouModelFixture {
protected:
  void SetUp() override
  {
    RouModelFixture::SetUp();
    // The tests reach the selection and highlight sets through the current editor, so one has to
    // be open before they start.
    QorApplicationFrame::GetFrame()->OpenEditor(doc);
    // Spans x 0 to 400, y 0 to 250 and z 0 to 3000. The positions below are chosen against these
    // walls.
    area = Prism(Root(), 0, 0, 400, 250, 3000, "Area");
    Run(area, {QorMathPoint(50, 50, 100), QorMathPoint(300, 50, 100)}, "Inside");
    // Leaves through the wall at x = 400 and ends 200 beyond it.
    Run(area, {QorMathPoint(200, 125, 500), QorMathPoint(600, 125, 500)}, "Across");
    Run(area, {QorMathPoint(1000, 0, 0), QorMathPoint(1200, 0, 0)}, "Outside");
    // The section of 20 around an axis at z = 10 reaches down to z = 0, the area's floor: a
    // contact without a clash.
    Run(area, {QorMathPoint(100, 200, 10), QorMathPoint(300, 200, 10)}, "OnTheFloor");
    QorIRouRectangle_var rectangle;
    QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))
        ->AddRectangle(Axis(area), "RoutableRectangle", QorMathTransformation(), 10, 10, rectangle);
    // Occupies x 250 to 350 and y 20 to 120, inside the area in plan. Both prisms start at z = 0,
    // so the shared floor makes it a contact.
    QorIRouProduct_var room = Prism(QorIRouProduct_var(static_cast<QorBaseUnknown*>(area)), 250, 20, 100, 100, 1000, "Room");
    // Crosses Room's wall at x = 350 and also the area's at x = 400. As a child of Room it is
    // expected against Room alone, and just when all levels are checked.
    Run(room, {QorMathPoint(300, 70, 500), QorMathPoint(500, 70, 500)}, "Leaving");
  }
  void TearDown() override
  {
    // The handle is dropped while the document still exists; the base class is torn down last.
    area = QorIRouProduct_var();
    QorApplicationFrame::Reset();
    RouModelFixture::TearDown();
  }
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  static QorIMovable_var Axis(const QorIRouProduct_var& p) { return QorIMovable_var(static_cast<QorBaseUnknown*>(p)); }
  static void Name(QorBaseUnknown* iObject, const char* iName) { QorIAlias_var(iObject)->SetAlias(QorUnicodeString(iName)); }
  // A prism of one rectangle dx x dy at (x, y) under iFather, h high.
  QorIRouProduct_var Prism(const QorIRouProduct_var& iFather, double x, double y, double dx, double dy, double h, const char* iName)
  {
    QorIRouPrism_var prism;
    // The prism keeps the identity position and the offset goes into its contour, so points given
    // to Run for a prism read as coordinates of the root.
    iFather->AddPrism(Axis(iFather), "RoutablePrism", QorMathTransformation(), QorMathPlane(QorMathPoint(0, 0, h), QorMathVector(0, 0, 1)),
                      QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, prism, 0, nullptr);
    QorIRouRectangle_var r;
    // The contour is created under the root, not under iFather, so it does not become one more
    // child of the prism being checked.
    Root()->AddRectangle(Axis(Root()), "RoutableRectangle", QorMathTransformation(QorMathVector(x, y, 0)), dx, dy, r);
    prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(r)));
    Name(prism, iName);
    return QorIRouProduct_var(static_cast<QorBaseUnknown*>(prism));
  }
  // Adds a round run through iPoints under iFather. A failed assertion leaves this helper but not
  // SetUp, which goes on with the next object.
  void Run(const QorIRouProduct_var& iFather, std::vector<QorMathPoint> iPoints, const char* iName)
  {
    QorListValQorMathPoint points;
    for (auto& p : iPoints) points.Append(p);
    QorIRouSegmentsString_var s;
    iFather->AddSegmentsString(Axis(iFather), "RoutableSegmentsString", points, s);
    ASSERT_TRUE(s);
    QorIRouRoundSection_var round;
    s->AddRoundSection(20, round);
    Name(s, iName);
  }
  // Reads the results as (container, status, child) triples. A set makes the comparison
  // independent of row order, but it also hides a row listed twice.
  static std::set<Row> Rows(QorHixInclusionPanel& iPanel)
  {
    std::set<Row> rows;
    QorDlgMultiList* l = iPanel.GetResults()->GetList();
    for (int r = 0; r < l->GetRowCount(); ++r)
      rows.insert({l->GetColumnItem(0, r).ToUtf8(), l->GetColumnItem(1, r).ToUtf8(), l->GetColumnItem(2, r).ToUtf8()});
    return rows;
  }
  QorIRouProduct_var area;
};
}  // namespace

// Runs the same panel through three settings, from the widest to the narrowest, so rows left over
// from an earlier run would show up as extra ones.
TEST_F(Inclusion, ChildrenNotProperlyInsideAreListedPerTypeAndScope)
{
  auto* made = new QorHixInclusionPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), QorBaseUnknown_var(static_cast<QorBaseUnknown*>(area)));
  QorHixInclusionPanel& panel = *made;
  struct Case {
    int type, scope;  // combo lines: 0 inclusion, 1 without contact; 0 one level, 1 all levels
    // Type 1 adds the two contact rows to what type 0 reports, and scope 0 drops the row of Room's
    // own child: five, three, then two rows.
    std::set<Row> rows;
  } cases[] = {
    {1, 1, {{"Area", "Clash", "Across"}, {"Area", "Does not contain", "Outside"}, {"Area", "Contact", "OnTheFloor"},
            {"Area", "Contact", "Room"}, {"Room", "Clash", "Leaving"}}},
    {0, 1, {{"Area", "Clash", "Across"}, {"Area", "Does not contain", "Outside"}, {"Room", "Clash", "Leaving"}}},
    {0, 0, {{"Area", "Clash", "Across"}, {"Area", "Does not contain", "Outside"}}},
  };
  for (const Case& c : cases) {
    panel.GetTypeCombo()->SetSelect(c.type);
    panel.GetScopeCombo()->SetSelect(c.scope);
    EXPECT_EQ(panel.UserOK(), "");
    EXPECT_EQ(Rows(panel), c.rows) << c.type << " " << c.scope;  // a second OK starts from no row
    EXPECT_EQ(panel.GetResults()->GetVisibility(), QorDlgShown);
  }

  // A row highlights its two products; a row naming nothing known highlights nothing.
  QorHixInclusionResults* results = panel.GetResults();
  QorCSO* hso = QorFrmEditor::GetCurrentEditor()->GetHSO();
  // The last case left two rows, both pairing the area with one of its runs, so either order gives
  // two highlighted products.
  EXPECT_EQ(results->GetList()->UserSelect(0), "");
  EXPECT_TRUE(results->GetHighlighted(0) && results->GetHighlighted(1));
  EXPECT_EQ(hso->GetSize(), 2);
  // Added directly to the window, past the check, to get names that match no product. It lands
  // last, which is why the last row is selected next.
  results->AddRow(QorUnicodeString("Nobody"), QorUnicodeString("Clash"), QorUnicodeString("Nothing"));
  results->GetList()->UserSelect(results->GetList()->GetRowCount() - 1);
  EXPECT_FALSE(results->GetHighlighted(0) || results->GetHighlighted(1));
  EXPECT_EQ(hso->GetSize(), 0);
  delete made;
}

// Feeds interference codes straight to the status table, without any geometry, so the panel needs
// no product.
TEST_F(Inclusion, TheFirstReportableCodeGivesTheStatus)
{
  auto* made = new QorHixInclusionPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), QorBaseUnknown_var());
  QorHixInclusionPanel& panel = *made;
  struct Case {
    std::vector<int> kinds;
    std::string status;
  } cases[] = {
    {{}, "Does not contain"}, {{-1, -1}, "Dont Report"}, {{-1, 1, 2}, "Clash"}, {{-2}, "Contained by"},
    {{2}, "Contact"},         {{3}, "Clearance"},         {{7}, "Free"},
  };
  // A -1 is passed over while another code follows: {-1, 1, 2} gives "Clash" from the 1, and {-1,
  // -1} gives "Dont Report". Being negative is not enough to be skipped, as -2 has a status of its
  // own.
  for (const Case& c : cases)
    EXPECT_EQ(panel.GetItfStatus(int(c.kinds.size()), c.kinds.data()).ToUtf8(), c.status) << c.status;
  // Without a product the check lists nothing and still shows its window.
  EXPECT_EQ(panel.UserOK(), "");
  EXPECT_EQ(panel.GetResults()->GetList()->GetRowCount(), 0);
  EXPECT_EQ(panel.GetResults()->GetVisibility(), QorDlgShown);
  delete made;
}

TEST_F(Inclusion, TheCommandChecksTheSelectionAndItsResultsOutliveIt)
{
  QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
  auto* path = new QorPathElement(static_cast<QorBaseUnknown*>(root));
  // The path runs from the root to the area; its last element is the product the command is
  // expected to check.
  path->AddChildElement(area);
  editor->GetCSO()->AddElement(path);
  // Gives up the creating reference once the path has been added to the selection.
  path->Release();
  auto* command = new QorHixInclusionCmd;
  command->BuildGraph();
  QorHixInclusionPanel* panel = command->GetPanel();
  ASSERT_TRUE(panel);
  // Fetched now because the panel can no longer be asked for it once the command is deleted.
  QorHixInclusionResults* results = panel->GetResults();
  panel->GetScopeCombo()->SetSelect(0);
  EXPECT_EQ(panel->UserOK(), "");
  EXPECT_TRUE(command->CheckInclusions(nullptr));
  // Across, Outside, OnTheFloor and Room. The two contacts show that the panel starts on the type
  // without contact, and the second check replaced the rows of the first instead of adding to
  // them.
  EXPECT_EQ(results->GetList()->GetRowCount(), 4);
  delete command;  // the panel goes; the results window stays until it is closed
  EXPECT_EQ(results->GetVisibility(), QorDlgShown);
  EXPECT_EQ(results->GetList()->GetRowCount(), 4);
  // Closing hides the window, and the pointer is still read on the next line.
  EXPECT_EQ(results->UserClose(), "");
  EXPECT_EQ(results->GetVisibility(), QorDlgHidden);
}

TEST_F(Inclusion, GridsAreLeftOutAndArrangementObjectsShowTheirOwnRepresentations)
{
  QorIContainer_var prod(doc->GetContainer("QorProdCont"), QorAdopt);
  QorISpecObject_var base(FindStartUp("QorISpecObject", "ASMPRODUCT", "ASMPRODUCT", prod), QorAdopt);
  // Must exist before the box is checked or selected, because its extension hands out whatever
  // this pointer holds.
  gBoxRep = new Qor3DBagRep;
  // Each type goes through the same steps: a start-up derived from the product one, a reference
  // made from it, then an instance placed under the area and named after its type.
  for (const char* type : {"ArrTestGrid", "ArrTestBox"}) {
    QorISpecObject_var su(CreateStartUp(QorUnicodeString(type), QorUnicodeString(type), "QorISpecObject", prod,
                                        QorUnicodeString("ASMPRODUCT"), base),
                          QorAdopt);
    QorIProduct* made = nullptr;
    ASSERT_EQ(QorIAsmPiecesFactory_var(static_cast<QorBaseUnknown*>(prod))->CreateReference(QorUnicodeString(type), su, 1, made), S_OK);
    QorIProduct_var ref(made, QorAdopt);
    QorIProduct_var placed(QorIProduct_var(static_cast<QorBaseUnknown*>(area))->AddProduct(ref, QorIContainer_var()), QorAdopt);
    ASSERT_TRUE(placed);
    Name(placed, type);
  }
  auto* panel = new QorHixInclusionPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), QorBaseUnknown_var(static_cast<QorBaseUnknown*>(area)));
  panel->GetScopeCombo()->SetSelect(0);
  EXPECT_EQ(panel->UserOK(), "");
  std::set<Row> rows = Rows(*panel);
  EXPECT_EQ(rows.count({"Area", "Does not contain", "ArrTestBox"}), 1u);
  for (const Row& r : rows) EXPECT_NE(std::get<2>(r), "ArrTestGrid");
  // Its row highlights the box's own representation, and un-highlights it on another row.
  QorDlgMultiList* list = panel->GetResults()->GetList();
  // The box's row is looked up by name since the row order is not fixed. It stays -1 when the box
  // is missing, and the assertion then stops the test before a bad index is selected.
  int row = -1;
  for (int r = 0; r < list->GetRowCount(); ++r)
    if (list->GetColumnItem(2, r).ToUtf8() == "ArrTestBox") row = r;
  ASSERT_GE(row, 0);
  list->UserSelect(row);
  EXPECT_EQ(gBoxRep->GetHighlightMode(), 1);
  // Any other row will do; the area's own runs guarantee there is one.
  list->UserSelect(row == 0 ? 1 : 0);
  EXPECT_EQ(gBoxRep->GetHighlightMode(), 0);
  delete panel;
  // Destroyed after the panel, whose results refer to the box, and cleared so that no stale
  // pointer is left for another test.
  gBoxRep->Destroy();
  gBoxRep = nullptr;
}
