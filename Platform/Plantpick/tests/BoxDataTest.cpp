// Box data: the numbering of corners, edges and sides, and the edge planes moving their sides.
#include "Plantpick/QorArrBoundingBoxData.h"
#include "Plantuiitf/QorIArrEdit.h"

#include <gtest/gtest.h>

namespace {
// A 400 x 250 x 30 box placed at (10, 20, 0).
class Box : public QorArrBoundingBoxData {
public:
  // The minima keep the 0 they start with, so setting the maxima alone gives the size. The members
  // are protected, which is why the fixture derives from the class instead of calling a setter.
  Box()
  {
    _xmax = 400;
    _ymax = 250;
    _zmax = 30;
    _position = QorMathTransformation(QorMathVector(10, 20, 0));
  }
  // Tallies writes in one number: 10 for a write with an update, 1 for one without. A value of
  // exactly 10 therefore means a single updating write and no plain one.
  int sent = 0;
  void SendDataToModel(int iUpdate) override { sent += iUpdate ? 10 : 1; }
};

void ExpectPoint(const QorMathPoint& p, double x, double y, double z, const char* what)
{
  EXPECT_NEAR(p.GetX(), x, 1e-9) << what;
  EXPECT_NEAR(p.GetY(), y, 1e-9) << what;
  EXPECT_NEAR(p.GetZ(), z, 1e-9) << what;
}
}  // namespace

TEST(BoxData, CornersEdgesAndSides)
{
  Box box;
  QorMathPoint c[8];
  box.GetCornerPoints(c);
  ExpectPoint(c[0], 10, 20, 0, "corner 0 at the minimum extents");
  ExpectPoint(c[2], 410, 270, 0, "corner 2");
  ExpectPoint(c[7], 10, 270, 30, "corner 7");
  struct {
    int edge;
    double a[3], b[3];
  } edges[] = {{0, {10, 20, 0}, {410, 20, 0}},   {1, {410, 20, 0}, {410, 270, 0}}, {3, {10, 270, 0}, {10, 20, 0}},
               {4, {10, 20, 30}, {410, 20, 30}}, {7, {10, 270, 30}, {10, 20, 30}}, {9, {410, 20, 0}, {410, 20, 30}}};
  for (const auto& e : edges) {
    QorMathPoint a, b;
    box.GetEdgePoints(e.edge, a, b);
    ExpectPoint(a, e.a[0], e.a[1], e.a[2], "first point");
    ExpectPoint(b, e.b[0], e.b[1], e.b[2], "second point");
  }
  // Edge 1 runs from (410, 20, 0) to (410, 270, 0), so its middle has y = (20 + 270) / 2 = 145.
  ExpectPoint(box.GetEdgeMidpoint(1), 410, 145, 0, "middle of edge 1");
  EXPECT_EQ(QorArrBoundingBoxData::SideOfEdge(1), 1);
  EXPECT_EQ(QorArrBoundingBoxData::SideOfEdge(4), 0);
  EXPECT_EQ(QorArrBoundingBoxData::SideOfEdge(9), -1);
  const QorMathPlane right = box.GetPlane(1);
  ExpectPoint(right.GetOrigin(), 410, 145, 15, "side 1 through its middle");
  ExpectPoint(box.GetCenter(), 210, 145, 15, "centre");
  box.SetDimension(2, 300);
  // Sides and extents are numbered differently: side 2 is Ymax, found at index 3 of GetDimension,
  // and side 3 is Xmin, found at index 0.
  box.SetDimension(3, -5);
  double e[6];
  box.GetDimension(e);
  EXPECT_EQ(e[3], 300);
  EXPECT_EQ(e[0], -5);
}

TEST(BoxData, EdgePlanesMoveTheirSide)
{
  Box box;
  QorArrPlaneData plane(1, &box);
  QorIArrEdit_var edit(static_cast<QorBaseUnknown*>(&plane));
  ASSERT_TRUE(edit);
  // The moves are totals, not increments: Xmax becomes 400 + 50 = 450, neither 420 nor 480. The 7
  // along Y has no part along the normal of side 1.
  edit->BeginMove(QorMathTransformation(QorMathVector(30, 7, 0)));
  edit->Move(QorMathTransformation(QorMathVector(50, 7, 0)));
  double e[6];
  box.GetDimension(e);
  EXPECT_EQ(e[1], 450) << "steps count from the start, along the side's normal only";
  EXPECT_EQ(box.sent, 0);
  // The end also counts from the starting extent, 400 - 100 = 300, and not from the 450 of the
  // last step.
  edit->EndMove(QorMathTransformation(QorMathVector(-100, 0, 0)));
  box.GetDimension(e);
  EXPECT_EQ(e[1], 300);
  EXPECT_EQ(box.sent, 10) << "written once, with an update";
}
