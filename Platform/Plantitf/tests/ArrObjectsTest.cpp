// Arrangement objects on a product document: areas made by the arrangement product, their prism and
// display flags, nomenclature types, boundaries and the contours that move with an area.
#include "Plantitf/QorIArrBoundary.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorIRouContour.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouSegment.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorProductStructure.h"

#include <gtest/gtest.h>

namespace {
// Exercises the arrangement interfaces on a real product document, one fresh document per test.
// The fixture keeps the document and its root product; tests reach each interface by querying the
// root or the objects made under it, then judge a call by its return code, its output handle and
// the number of children left under the root. The session and the undo log are shared by the
// tests, so both are emptied before and after each one.
class ArrObjects : public ::testing::Test {
protected:
  void SetUp() override
  {
    Reset();
    doc = QorDocumentServices::New("QorProduct");
    ASSERT_TRUE(doc);
    root = QorIProduct_var(PrdGiveDocRootProduct(doc), QorAdopt);
    ASSERT_TRUE(root);
  }
  void TearDown() override
  {
    // The root handle is dropped before the documents close, so that it does not outlive the
    // document it points into.
    root = QorIProduct_var();
    Reset();
  }
  static void Reset()
  {
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    // Cleared a second time so that the next test starts with an empty log even if closing the
    // documents recorded something.
    QorUndoLog::Clear();
  }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  static QorMathPlane Plane(double iZ) { return QorMathPlane(QorMathPoint(0, 0, iZ), QorMathVector(0, 0, 1)); }
  // With the default arguments this makes a "LayoutArea" inside the current document. The planes
  // at Z 0 and Z 3000 and the identity position fix the height the tests expect.
  HRESULT AddArea(QorILayoutArea_var& oArea, int iNewDocument = 0, const char* iFile = nullptr, const char* iType = "LayoutArea")
  {
    return QorIArrProduct_var(static_cast<QorBaseUnknown*>(root))
        ->AddArea(Axis(), iType, QorMathTransformation(), Plane(0), Plane(3000), 1, oArea, iNewDocument, iFile);
  }
  int Children() const
  {
    // The list is handed over to the caller, who deletes it; a null list counts as no children.
    QorListValQorBaseUnknown_var* l = root->ListChildren(nullptr);
    int n = l ? l->Size() : 0;
    delete l;
    return n;
  }
  QorDocument* doc = nullptr;
  QorIProduct_var root;
};
}  // namespace

TEST_F(ArrObjects, AreasAreRoutablePrismsWithDisplayFlags)
{
  QorILayoutArea_var area;
  ASSERT_EQ(AddArea(area), S_OK);
  ASSERT_TRUE(area);
  EXPECT_TRUE(QorIRouPrism_var(static_cast<QorBaseUnknown*>(area)));
  EXPECT_TRUE(QorIArrProduct_var(static_cast<QorBaseUnknown*>(area)));
  EXPECT_TRUE(QorIRouProduct_var(static_cast<QorBaseUnknown*>(area)));
  EXPECT_TRUE(QorIMovable_var(static_cast<QorBaseUnknown*>(area)));
  double h = 0;
  ASSERT_EQ(area->GetHeight(h), S_OK);  // forwarded to the prism
  // Top plane minus base plane: 3000 - 0.
  EXPECT_NEAR(h, 3000, 1e-9);
  // Starts at the other mode, so the check below fails if GetVisuMode leaves its argument
  // untouched. Solid comes from the iSolid argument of 1 in AddArea.
  QorRouPrismVisuMode mode = QorRouPrismVisuFlat;
  area->GetVisuMode(mode);
  EXPECT_EQ(mode, QorRouPrismVisuSolid);
  unsigned char size = 0, name = 0;
  area->GetShowSize(size);
  area->GetShowName(name);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(name, 1);
  // Only the name flag is cleared; reading both back shows that the two flags are stored
  // independently.
  area->SetShowName(0);
  area->GetShowName(name);
  area->GetShowSize(size);
  EXPECT_EQ(name, 0);
  EXPECT_EQ(size, 1);

  // A contour made under the area moves with it; one beside it does not.
  QorIRouRectangle_var inside, beside;
  // Both rectangles get the same axis, position and size, so the father is the one difference that
  // can change the answer of IsMovedWith.
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(), 400, 250, inside);
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(root))->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(), 400, 250, beside);
  ASSERT_TRUE(inside && beside);
  QorIProduct_var areaProduct(static_cast<QorBaseUnknown*>(area));
  // -1 is neither answer, so reading 1 proves the flag was written; the second call then has to
  // turn that 1 into 0.
  int flag = -1;
  QorIArrProduct_var(static_cast<QorBaseUnknown*>(inside))->IsMovedWith(areaProduct, flag);
  EXPECT_EQ(flag, 1);
  QorIArrProduct_var(static_cast<QorBaseUnknown*>(beside))->IsMovedWith(areaProduct, flag);
  EXPECT_EQ(flag, 0);
}

TEST_F(ArrObjects, RefusedAreasLeaveNothing)
{
  // The first four cases ask for a new document under a refused file name; the last two stay in
  // the current document and vary the late type alone.
  struct Case {
    const char* what;
    int newDocument;
    const char* file;
    const char* type;
  } cases[] = {{"a folder in the new document's name", 1, "sub/Area.QorProduct", "LayoutArea"},
               {"a way up in the new document's name", 1, "..Area.QorProduct", "LayoutArea"},
               {"a back-slashed name", 1, "c:\\Area.QorProduct", "LayoutArea"},
               {"no name for the new document", 1, "", "LayoutArea"},
               {"a late type that is no area", 0, nullptr, "RoutableRectangle"},
               {"an unknown late type", 0, nullptr, "NoSuchArea"}};
  for (const Case& c : cases) {
    QorILayoutArea_var area;
    EXPECT_EQ(AddArea(area, c.newDocument, c.file, c.type), E_FAIL) << c.what;
    EXPECT_FALSE(area) << c.what;
    // The root is shared by the whole loop, so something left behind by one case also fails the
    // cases after it.
    EXPECT_EQ(Children(), 0) << c.what;
  }
}

TEST_F(ArrObjects, TypesAndNomenclature)
{
  QorILayoutArea_var area;
  ASSERT_EQ(AddArea(area), S_OK);
  QorIArrProduct_var product(static_cast<QorBaseUnknown*>(area));
  // Starts non-empty to show that GetType overwrites the string when no type was ever set.
  QorUnicodeString type("x");
  EXPECT_EQ(product->GetType(type), S_OK);
  EXPECT_EQ(type.ToUtf8(), "");
  product->SetType("Room");
  product->GetType(type);
  EXPECT_EQ(type.ToUtf8(), "Room");

  QorListValQorUnicodeString types, names;
  EXPECT_EQ(QorArrListNomenclature("LayoutArea", types, names), 3);
  ASSERT_EQ(types.Size(), 3);
  // These lists count from 1, so this is the first type offered.
  EXPECT_EQ(types[1].ToUtf8(), "Area");
  EXPECT_EQ(QorArrListNomenclature("NoSuchClass", types, names), 0);
  // An unknown class appends nothing and does not clear what the list already held.
  EXPECT_EQ(types.Size(), 3);
}

TEST_F(ArrObjects, BoundariesListTheirSegments)
{
  QorListValQorMathPoint points;
  points.Append(QorMathPoint(0, 0, 0));
  points.Append(QorMathPoint(1000, 0, 0));
  points.Append(QorMathPoint(1000, 1000, 0));
  QorIArrBoundary_var wall;
  ASSERT_EQ(QorArrCreateBoundary(root, Axis(), points, wall), S_OK);
  ASSERT_TRUE(wall);
  QorListValQorIRouSegment_var segments;
  ASSERT_EQ(wall->ListSegments(segments), S_OK);
  // Three points give two segments, (0,0)-(1000,0) and (1000,0)-(1000,1000); the path is not
  // closed back to its first point.
  ASSERT_EQ(segments.Size(), 2);
  QorMathLine line;
  ASSERT_EQ(segments[2]->GetSupportLine(Axis(), line), S_OK);
  // The second segment runs along X = 1000, so its middle, (1000,500,0), lies on the support line.
  EXPECT_NEAR(line.Distance(QorMathPoint(1000, 500, 0)), 0, 1e-9);

  QorListValQorMathPoint one;
  one.Append(QorMathPoint(0, 0, 0));
  // The handle still holds the first boundary here, so the next check shows that a failure empties
  // it.
  EXPECT_EQ(QorArrCreateBoundary(root, Axis(), one, wall), E_FAIL);
  EXPECT_FALSE(wall);
  // The one child is the boundary made by the first call; the refused call added none.
  EXPECT_EQ(Children(), 1);
}
