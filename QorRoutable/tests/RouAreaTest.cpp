// Contours and prisms of plant-layout areas: lines loops bounded by line connectors, rectangles from their
// lengths, prisms between two planes over positive and negative contours.
#include "QorIRouConnectable.h"
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "RouModelFixture.h"

#include <cmath>
#include <cstdlib>

namespace {
// Fixture that builds areas in one frame: root serves both as the product that receives loops,
// prisms and rectangles and as the axis every coordinate is given in, so an expected point can be
// compared directly with the numbers passed in. Line connectors are the exception in ownership,
// since Line() puts them on the string instance and a loop merely refers to them.
class RouArea : public RouModelFixture {
protected:
  QorIRouProduct_var Root() const { return QorIRouProduct_var(static_cast<QorBaseUnknown*>(root)); }
  QorIMovable_var Axis() const { return QorIMovable_var(static_cast<QorBaseUnknown*>(root)); }
  // A line connector on the string instance, given in the root's frame.
  QorIRouLineConnector_var Line(const QorMathPoint& iOrigin, const QorMathVector& iDirection)
  {
    QorBaseUnknown_var made;
    QorIRouConnectable_var(static_cast<QorBaseUnknown*>(instance))->AddConnector(Axis(), QorMathLine(iOrigin, iDirection), made);
    return QorIRouLineConnector_var(made.Ptr());
  }
  QorIRouLinesLoop_var Loop(const QorListValQorIRouLineConnector_var& iLines)
  {
    QorIRouLinesLoop_var loop;
    // The loop's plane is z = 0 with normal +z. Lines drawn in z = 0 can bound it, while a line
    // along z pierces it and gives no edge.
    Root()->AddLinesLoop(Axis(), "RoutableLinesLoop", QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), iLines, loop);
    return loop;
  }
  // Boundaries of a square with a corner at the origin, in the order bottom, right, top, left, or
  // left, top, right, bottom when reversed. The left line points up (+y) instead of continuing the
  // round, so a loop has to find its corners from the meeting points of neighbours and not from
  // line directions.
  QorListValQorIRouLineConnector_var Square(double iSize, bool iReversed)
  {
    QorListValQorIRouLineConnector_var l;
    QorIRouLineConnector_var s[4] = {Line(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)),
                                     Line(QorMathPoint(iSize, 0, 0), QorMathVector(0, 1, 0)),
                                     Line(QorMathPoint(0, iSize, 0), QorMathVector(-1, 0, 0)),
                                     Line(QorMathPoint(0, 0, 0), QorMathVector(0, 1, 0))};
    for (int i = 0; i < 4; ++i) l.Append(s[iReversed ? 3 - i : i]);
    return l;
  }
  // A solid prism under the root between the planes z = 0 and z = 3000.
  QorIRouPrism_var Prism()
  {
    QorIRouPrism_var p;
    EXPECT_EQ(Root()->AddPrism(Axis(), "RoutablePrism", QorMathTransformation(),
                               QorMathPlane(QorMathPoint(0, 0, 3000), QorMathVector(0, 0, 1)),
                               QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), QorRouPrismVisuSolid, p, 0, nullptr),
              S_OK);
    return p;
  }
  QorIRouRectangle_var Rectangle(double iX, double iY, const QorMathVector& iAt = QorMathVector(0, 0, 0))
  {
    QorIRouRectangle_var r;
    Root()->AddRectangle(Axis(), "RoutableRectangle", QorMathTransformation(iAt), iX, iY, r);
    return r;
  }
};
}  // namespace

TEST_F(RouArea, LinesLoopsGiveTheirPolygon)
{
  struct Case {
    bool reversed;
  } cases[] = {{false}, {true}};
  for (auto& c : cases) {
    QorIRouLinesLoop_var loop = Loop(Square(10, c.reversed));
    ASSERT_TRUE(loop);
    QorListValQorMathPoint v;
    ASSERT_EQ(loop->GetVertices(Axis(), v), S_OK);
    ASSERT_EQ(v.Size(), 4);
    RouExpectPoint(v[1], 0, 0, 0);  // where the last boundary meets the first
    // Corner i lies between boundary i - 1 and boundary i. Forward, bottom meets right at (10, 0);
    // reversed, left meets top at (0, 10).
    RouExpectPoint(v[2], c.reversed ? 0 : 10, c.reversed ? 10 : 0, 0);
    QorListValQorMathLine edges;
    EXPECT_EQ(loop->GetEdges(Axis(), edges), S_OK);
    EXPECT_EQ(edges.Size(), 4);
    QorMathPoint centre;
    double area = 0;
    ASSERT_EQ(loop->GetCenterAndSize(Axis(), centre, area), S_OK);
    // The area is 100 for both orders: reversing the boundaries turns the polygon round but does
    // not make its size negative.
    EXPECT_NEAR(area, 100.0, 1e-9);
    RouExpectPoint(centre, 5, 5, 0);
    // The flag still reads 1 although the corners were computed, because it is written by the
    // build of the loop and no build has run here.
    unsigned char broken = 0;
    loop->GetSpecIsBroken(broken);
    EXPECT_EQ(broken, 1);
  }
}

TEST_F(RouArea, BrokenLoopsAnswerFailure)
{
  // Parallel neighbours 0.02 apart.
  QorListValQorIRouLineConnector_var apart = Square(10, false);
  // Lists count from 1, so this order is bottom, its parallel at y = 0.02, right, top. The first
  // two never meet, which leaves no corner between them.
  QorListValQorIRouLineConnector_var l;
  l.Append(apart[1]);
  l.Append(Line(QorMathPoint(0, 0.02, 0), QorMathVector(1, 0, 0)));
  l.Append(apart[2]);
  l.Append(apart[3]);
  QorIRouLinesLoop_var loop = Loop(l);
  QorListValQorMathPoint v;
  EXPECT_EQ(loop->GetVertices(Axis(), v), E_FAIL);
  EXPECT_EQ(v.Size(), 0);
  QorMathPoint centre(7, 7, 7);
  double area = -1;
  EXPECT_EQ(loop->GetCenterAndSize(Axis(), centre, area), E_FAIL);
  RouExpectPoint(centre, 7, 7, 7);  // untouched
  // A boundary normal to the plane.
  QorListValQorIRouLineConnector_var normal = Square(10, false);
  normal.Append(Line(QorMathPoint(5, 5, 0), QorMathVector(0, 0, 1)));
  EXPECT_EQ(Loop(normal)->GetVertices(Axis(), v), E_FAIL);
  // Two boundaries.
  QorListValQorIRouLineConnector_var two;
  // Bottom and right share the single corner (10, 0) and enclose nothing.
  two.Append(apart[1]);
  two.Append(apart[2]);
  QorIRouLinesLoop_var small = Loop(two);
  EXPECT_EQ(small->GetVertices(Axis(), v), E_FAIL);
  unsigned char broken = 0;
  small->GetSpecIsBroken(broken);
  EXPECT_EQ(broken, 1);
  // Collinear neighbours merge.
  QorListValQorIRouLineConnector_var five = Square(10, false);
  // The inserted second boundary lies on y = 0 like the first one. Five boundaries therefore still
  // give four corners.
  five.InsertAt(2, Line(QorMathPoint(5, 0, 0), QorMathVector(1, 0, 0)));
  ASSERT_EQ(Loop(five)->GetVertices(Axis(), v), S_OK);
  EXPECT_EQ(v.Size(), 4);
  // A second initialisation is refused.
  EXPECT_EQ(loop->Initialize(Axis(), QorMathPlane(), two), E_FAIL);
}

TEST_F(RouArea, RectanglesFromTheirLengths)
{
  QorIRouRectangle_var r = Rectangle(400, 250);
  ASSERT_TRUE(r);
  double x = 0, y = 0;
  r->GetDimensions(x, y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 250);
  QorListValQorMathPoint v;
  ASSERT_EQ(r->GetVertices(Axis(), v), S_OK);
  ASSERT_EQ(v.Size(), 4);
  RouExpectPoint(v[1], 0, 0, 0);
  RouExpectPoint(v[2], 400, 0, 0);
  RouExpectPoint(v[3], 400, 250, 0);
  RouExpectPoint(v[4], 0, 250, 0);
  QorMathPoint centre;
  double size = 0;
  r->GetCenterAndSize(Axis(), centre, size);
  RouExpectPoint(centre, 200, 125, 0);
  EXPECT_EQ(size, 100000);

  QorListValQorIRouLineConnector_var edges;
  r->GetEdgeLineConnectors(edges);
  ASSERT_EQ(edges.Size(), 4);
  QorMathLine line;
  // The edge connector carries an unlimited line, so it is checked by a point it passes through
  // and by its direction in either sense.
  edges[2]->GetLine(QorIMovable_var(), line);
  EXPECT_NEAR(line.Distance(QorMathPoint(400, 250, 0)), 0, 1e-9);
  EXPECT_NEAR(std::fabs(line.GetDirection().GetY()), 1, 1e-12);
  // The limited line is scaled to the edge: parameter 0 is its start and 1 its end. For edge 3
  // that is (400, 250) to (0, 250), a vector of length 400.
  ASSERT_EQ(r->GetLimitedEdgeLine(Axis(), edges[3], line), S_OK);
  RouExpectPoint(line.EvalPoint(0), 400, 250, 0);
  RouExpectPoint(line.EvalPoint(1), 0, 250, 0);
  // This line runs along the bottom edge but belongs to the string instance. An edge is recognised
  // by its connector, not by matching geometry.
  EXPECT_EQ(r->GetLimitedEdgeLine(Axis(), Line(QorMathPoint(), QorMathVector(1, 0, 0)), line), E_FAIL);

  // Both handles are kept because the list is filled again after the flip. The flip exchanges
  // connectors 2 and 4 and moves their lines with them: the former fourth goes from x = 0 to x =
  // 400, the former second from x = 400 to x = 0. Anything attached to these connectors changes
  // sides.
  QorIRouLineConnector_var former4 = edges[4], former2 = edges[2];
  ASSERT_EQ(r->FlipLineConnectors(), S_OK);
  r->GetEdgeLineConnectors(edges);
  EXPECT_EQ(edges[2]->GetImpl(), former4->GetImpl());
  former4->GetLine(QorIMovable_var(), line);
  EXPECT_NEAR(line.Distance(QorMathPoint(400, 0, 0)), 0, 1e-9);
  former2->GetLine(QorIMovable_var(), line);
  EXPECT_NEAR(line.Distance(QorMathPoint(0, 100, 0)), 0, 1e-9);

  EXPECT_EQ(r->Initialize(Axis(), QorMathTransformation(), 5, 5), E_FAIL);
  r->GetDimensions(x, y);
  EXPECT_EQ(x, 400);
}

TEST_F(RouArea, PrismsSumTheirContoursBetweenTheirPlanes)
{
  QorIRouPrism_var prism = Prism();
  ASSERT_TRUE(prism);
  double h = 0;
  prism->GetHeight(h);
  EXPECT_NEAR(h, 3000, 1e-9);
  QorIRouPlaneConnector_var bottom;
  prism->GetBottomPlaneConnector(bottom);
  QorMathPlane plane;
  ASSERT_TRUE(bottom);
  bottom->GetPlane(Axis(), plane);
  EXPECT_NEAR(plane.GetOrigin().GetZ(), 0, 1e-9);
  QorRouPrismVisuMode mode = QorRouPrismVisuFlat;
  prism->GetVisuMode(mode);
  EXPECT_EQ(mode, QorRouPrismVisuSolid);
  EXPECT_EQ(prism->Initialize(Axis(), QorMathTransformation(), QorMathPlane(), QorMathPlane(), QorRouPrismVisuFlat), E_FAIL);

  QorIRouContour_var outer(static_cast<QorBaseUnknown*>(Rectangle(10, 10)));
  // The inner contour is 4 x 5 = 20 and sits at (2, 2), wholly inside the outer one of 100.
  QorIRouContour_var inner(static_cast<QorBaseUnknown*>(Rectangle(4, 5, QorMathVector(2, 2, 0))));
  QorMathPoint centre(1, 2, 3);
  double area = 0;
  EXPECT_EQ(prism->GetAreaCenterAndSize(Axis(), centre, area), E_FAIL);  // no area yet
  RouExpectPoint(centre, 1, 2, 3);
  prism->AddPositiveContour(outer);
  // Adding the same contour again has no effect. The list keeps one entry and the area is 100 - 20
  // = 80; counted twice it would be 180.
  prism->AddPositiveContour(outer);
  prism->AddNegativeContour(inner);
  QorListValQorIRouContour_var positive;
  prism->GetPositiveContours(positive);
  EXPECT_EQ(positive.Size(), 1);
  ASSERT_EQ(prism->GetAreaCenterAndSize(Axis(), centre, area), S_OK);
  EXPECT_NEAR(area, 80, 1e-9);
  QorListValQorIRouPrism_var users;
  outer->GetPrisms(users);
  EXPECT_EQ(users.Size(), 1);
  prism->RemovePositiveContour(outer);
  prism->GetAreaCenterAndSize(Axis(), centre, area);
  // The area is a signed sum. With the outer contour gone the negative one is left alone and gives
  // -20 with S_OK, so callers must not take a successful answer for a positive size.
  EXPECT_NEAR(area, -20, 1e-9);

  // The direct path records the contour on the prism itself.
  ::setenv("ROUTABLE_BYPASS", "1", 1);
  // The positive list is empty at this point, so the single entry read next comes from this call.
  // The variable holds for the whole process and has to be unset before another test runs.
  prism->AddPositiveContour(outer);
  prism->GetPositiveContours(positive);
  EXPECT_EQ(positive.Size(), 1);
  prism->RemovePositiveContour(outer);
  prism->GetPositiveContours(positive);
  EXPECT_EQ(positive.Size(), 0);
  ::unsetenv("ROUTABLE_BYPASS");
}

// The display mode is written on the reference's record: the contours the prism instance lists stay as
// they are, in the session and in the document opened again.
TEST_F(RouArea, ChangingTheDisplayModeKeepsThePrismContours)
{
  QorIRouPrism_var prism = Prism();
  ASSERT_TRUE(prism);
  prism->AddPositiveContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(Rectangle(10, 10))));
  prism->AddNegativeContour(QorIRouContour_var(static_cast<QorBaseUnknown*>(Rectangle(4, 5, QorMathVector(2, 2, 0)))));
  // Checks through one prism handle that both contours are still listed and still count, 100 - 20
  // = 80. The mode starts at -1, a value no case expects, so a getter that writes nothing is
  // noticed.
  auto expectContours = [](const QorIRouPrism_var& p, QorRouPrismVisuMode want) {
    QorListValQorIRouContour_var positive, negative;
    p->GetPositiveContours(positive);
    p->GetNegativeContours(negative);
    EXPECT_EQ(positive.Size(), 1);
    EXPECT_EQ(negative.Size(), 1);
    QorMathPoint centre;
    double area = 0;
    EXPECT_EQ(p->GetAreaCenterAndSize(QorIMovable_var(), centre, area), S_OK);
    EXPECT_NEAR(area, 80, 1e-9);
    QorRouPrismVisuMode mode = QorRouPrismVisuMode(-1);
    p->GetVisuMode(mode);
    EXPECT_EQ(mode, want);
  };
  expectContours(prism, QorRouPrismVisuSolid);
  struct Case {
    QorRouPrismVisuMode mode;
  } cases[] = {{QorRouPrismVisuFlat}, {QorRouPrismVisuSolid}, {QorRouPrismVisuFlat}};
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    ASSERT_EQ(prism->SetVisuMode(c.mode), S_OK);
    expectContours(prism, c.mode);
  }

  // The handle is dropped before the document is saved and opened again, so that it does not hold
  // on to an object of the earlier session.
  prism = QorIRouPrism_var();
  ASSERT_TRUE(SaveAndOpen("Prism.QorProduct"));
  QorListValQorBaseUnknown_var* kids = root->ListChildren("QorIRouPrism");
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->Size(), 1);
  // The list returned by ListChildren belongs to the caller. The handle takes its own reference on
  // the prism before the list is deleted.
  QorIRouPrism_var again((*kids)[1].Ptr());
  delete kids;
  ASSERT_TRUE(again);
  expectContours(again, QorRouPrismVisuFlat);
  ASSERT_EQ(again->SetVisuMode(QorRouPrismVisuSolid), S_OK);
  expectContours(again, QorRouPrismVisuSolid);
}

TEST_F(RouArea, TheBuildOfALinesLoopTellsWhetherItIsBroken)
{
  struct Case {
    int sides;
    unsigned char broken;
  } cases[] = {{4, 0}, {2, 1}};
  for (auto& c : cases) {
    QorListValQorIRouLineConnector_var all = Square(10, false), some;
    for (int i = 1; i <= c.sides; ++i) some.Append(all[i]);
    QorIRouLinesLoop_var loop = Loop(some);
    unsigned char broken = 9;
    loop->GetSpecIsBroken(broken);
    EXPECT_EQ(broken, 1);  // until built
    // The build belongs to the loop's reference product, while the flag is read through the
    // instance. Marking the feature out of date first makes the update run the build, which then
    // writes 0 for four sides and 1 for two.
    QorIProduct_var ref(QorIProduct_var(static_cast<QorBaseUnknown*>(loop))->GetReferenceProduct(), QorAdopt);
    QorISpecObject_var feature(static_cast<QorBaseUnknown*>(ref));
    feature->SetUpToDate(0);
    feature->Update(QorIDomain_var());
    loop->GetSpecIsBroken(broken);
    EXPECT_EQ(broken, c.broken) << c.sides;
  }
}
