// The boundary-loop trace on plane lines: which lines bound the region around a point, in trace order, and
// how the search ends on layouts without a loop or with cycles that never come back.
#include "QorArrBdryLoopAnalyzer.h"
#include "QorMathematics/QorMathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
// Turns lists of wall segments into line records, runs the analyzer's loop search around a pick
// point and compares the numbers of the lines it returns. Trace does this for the table tests: it
// builds the records, hands them with the same pick to TraceLoop, and gives back the result code,
// the loop as numbers and, on request, the step count. Square and With compose the layouts, and
// Text makes a loop readable in a failure message. The last two tests call the analyzer's static
// and validation methods and the line projection directly, without a trace.
struct Seg {
  double x1, y1, x2, y2;
};

// Lines numbered from 1 in the order given; the answer is the trace's result and the numbers of its lines.
int Trace(const std::vector<Seg>& iSegs, double iX, double iY, std::vector<int>& oLoop, QorArrBdryTraceLimits iLimits = {},
          long* oSteps = nullptr)
{
  // The records keep their distance to this point, so the same pick has to go to MakeLineRecord
  // and to TraceLoop.
  const QorMathPoint2D pick(iX, iY);
  std::vector<std::unique_ptr<QorArrBdryLineRecord>> lines;
  // A degenerate segment gives a null record and is left out, but its number is still used up: the
  // number is the position in iSegs plus one, not the position in lines. If the fifth segment is
  // refused, a sixth one is still called 6.
  for (size_t i = 0; i < iSegs.size(); ++i)
    if (auto r = QorArrBdryLoopAnalyzer::MakeLineRecord(QorMathPoint2D(iSegs[i].x1, iSegs[i].y1),
                                                        QorMathPoint2D(iSegs[i].x2, iSegs[i].y2), pick,
                                                        QorIRouLineConnector_var(), int(i) + 1))
      lines.push_back(std::move(r));
  QorArrBdryLoopAnalyzer analyzer;
  analyzer.SetLimits(iLimits);
  // These pointers are not owned; they point at records held by lines, so lines has to stay alive
  // until the numbers are copied out below.
  std::vector<const QorArrBdryLineRecord*> loop;
  int rc = analyzer.TraceLoop(pick, lines, loop);
  // Callers reuse one vector for several traces, so the numbers of the former loop must go first.
  oLoop.clear();
  // TraceLoop sorts the records by distance, so a position in lines says nothing about the input;
  // the index stored in the record does.
  for (const QorArrBdryLineRecord* l : loop) oLoop.push_back(l->index);
  if (oSteps) *oSteps = analyzer.GetStepCount();
  return rc;
}

// A space goes before each number except the first, so an empty loop gives an empty string, which
// is what the cases without a loop expect.
std::string Text(const std::vector<int>& v)
{
  std::string s;
  for (int i : v) s += (s.empty() ? "" : " ") + std::to_string(i);
  return s;
}

// The square [0,1000]²: bottom, right, top, left, each from its corner counter-clockwise.
std::vector<Seg> Square()
{
  // The numbers follow this order: 1 is the bottom, 2 the right, 3 the top and 4 the left edge.
  // Expected loops such as "2 3 4 1" depend on it.
  return {{0, 0, 1000, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 0}};
}

// The base comes first, so its lines keep their numbers and the added ones follow: on top of the
// square they start at 5.
std::vector<Seg> With(std::vector<Seg> iBase, const std::vector<Seg>& iMore)
{
  iBase.insert(iBase.end(), iMore.begin(), iMore.end());
  return iBase;
}
}  // namespace

TEST(BdryLoopTrace, LoopsAroundThePoint)
{
  struct Case {
    const char* what;
    std::vector<Seg> segs;
    double x, y;
    // 0 for a loop around the point, 1 for none. The search limits stay at their defaults here, so
    // 2 would mean a layout that no longer ends by itself.
    int rc;
    std::string loop;
  } cases[] = {
      {"rectangle edges in trace order from the edge the ray crosses", Square(), 500, 500, 0, "2 3 4 1"},
      {"edges given clockwise are followed all the same",
       {{0, 1000, 1000, 1000}, {1000, 1000, 1000, 0}, {1000, 0, 0, 0}, {0, 0, 0, 1000}}, 500, 500, 0, "2 1 4 3"},
      {"nothing to the right of the point", Square(), 1500, 500, 1, ""},
      {"a crossing nearer than 0.01 along the ray is no start: the enclosing square is found",
       With(Square(), {{-1000, -1000, 2000, -1000}, {2000, -1000, 2000, 2000}, {2000, 2000, -1000, 2000}, {-1000, 2000, -1000, -1000}}),
       999.995, 500, 0, "6 7 8 5"},
      {"a crossing 0.02 along the ray is a start", Square(), 999.98, 500, 0, "2 3 4 1"},
      {"an island met first is refused by the winding test, the next crossing is tried",
       With(Square(), {{600, 400, 800, 400}, {800, 400, 800, 600}, {800, 600, 600, 600}, {600, 600, 600, 400}}), 500, 500, 0,
       "2 3 4 1"},
      {"a dead end inside the region is entered and backed out of", With(Square(), {{500, 1000, 500, 700}}), 250, 500, 0,
       "2 3 4 1"},
      {"a dead end given from its free end is backed out of too", With(Square(), {{500, 700, 500, 1000}}), 250, 500, 0,
       "2 3 4 1"},
      {"collinear segments meeting end to end are followed straight through",
       {{0, 0, 400, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 0}, {400, 0, 1000, 0}}, 500, 500, 0,
       "2 3 4 1 5"},
      {"overlapping collinear walls: the trace goes on along the one that reaches farther",
       {{0, 0, 600, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 0}, {400, 0, 1000, 0}}, 500, 500, 0,
       "2 3 4 1 5"},
      {"walls crossing beyond the corners (a grid cell)",
       {{-500, 0, 1500, 0}, {1000, -500, 1000, 1500}, {1500, 1000, -500, 1000}, {0, 1500, 0, -500}}, 500, 500, 0, "2 3 4 1"},
      {"a cell of a wall grid is bounded by the nearest walls",
       {{-500, 0, 2500, 0}, {-500, 1000, 2500, 1000}, {0, -500, 0, 1500}, {1000, -500, 1000, 1500}, {2000, -500, 2000, 1500}},
       1500, 500, 0, "5 2 4 1"},
      {"a T-junction on the loop: the stem outside is not entered",
       With(Square(), {{1000, 500, 1500, 500}}), 500, 200, 0, "2 3 4 1"},
      {"a point on a wall: the loop through it does not wind round it", Square(), 0, 500, 1, ""},
      {"a region left open by a gap of 0.5 has no loop",
       {{0, 0, 1000, 0}, {1000, 0, 1000, 1000}, {1000, 1000, 0, 1000}, {0, 1000, 0, 0.5}}, 500, 500, 1, ""},
      {"a bridge crossed by the ray leads round the rectangle it holds",
       With(Square(), {{600, 400, 800, 400}, {800, 400, 800, 600}, {800, 600, 600, 600}, {600, 600, 600, 400}, {700, 1000, 700, 600}}),
       500, 800, 0, "9 3 4 1 2 3 9 7 6 5 8 7"},
      {"a dangling wall crossed by the ray closes along its other side", With(Square(), {{500, 1000, 500, 300}}), 300, 500, 0,
       "5 3 4 1 2 3"},
      {"zero-length and degenerate walls are no candidates", With(Square(), {{300, 300, 300, 300}, {700, 500, 700, 500.0000001}}),
       500, 500, 0, "2 3 4 1"},
  };
  for (const Case& c : cases) {
    std::vector<int> loop;
    EXPECT_EQ(Trace(c.segs, c.x, c.y, loop), c.rc) << c.what;
    EXPECT_EQ(Text(loop), c.loop) << c.what;
  }
}

// From the starting wall the trace enters a small square through a wall it then crosses again: the first
// choices there go round the square for ever. The crossing already on the loop is refused, the trace comes
// back to the starting wall, and the bridge-shaped loop does not surround the point.
TEST(BdryLoopTrace, CyclesThatMissTheStartingLineEndAsNoLoop)
{
  // Wall 1 is the start at x=2000 and wall 2 the top at y=1000. Walls 3, 4 and 5 hang below the
  // top between x=1300 and x=1500 and form the small square with it. From (1800,500) the ray meets
  // wall 1 only.
  std::vector<Seg> six = {{2000, 0, 2000, 1000},   {2000, 1000, 1000, 1000}, {1500, 1000, 1500, 800},
                          {1500, 800, 1300, 800}, {1300, 800, 1300, 1000}};
  std::vector<int> loop;
  long steps = 0;
  EXPECT_EQ(Trace(six, 1800, 500, loop, {}, &steps), 1);
  EXPECT_TRUE(loop.empty());
  // The bound is far below the default limits of 20000 steps and of 256 for the first search, so
  // together with result 1 it shows that the cycle is refused where it closes and is not merely
  // cut off.
  EXPECT_LT(steps, 50);
  // The same with the starting wall continued into a closed region: that region is found.
  std::vector<int> found;
  // The added walls get the numbers 6, 7 and 8. From (2200,500) the ray meets 7 at x=2500, then
  // the way goes over the top 8, down the old starting wall 1 and along the bottom 6.
  EXPECT_EQ(Trace(With(six, {{2000, 0, 2500, 0}, {2500, 0, 2500, 1000}, {2500, 1000, 2000, 1000}}), 2200, 500, found), 0);
  EXPECT_EQ(Text(found), "7 8 1 6");
}

TEST(BdryLoopTrace, PointsOutsideEverythingAreNotTraced)
{
  // The ray from the left point does cross walls, at x=0 and x=1000, so zero steps there cannot
  // come from a ray that hits nothing. The other two points lie above and below the whole layout,
  // the last by only 1.
  struct Case {
    const char* what;
    double x, y;
  } cases[] = {{"left of the walls", -500, 500}, {"above them", 500, 1500}, {"below them", 500, -1}};
  for (const Case& c : cases) {
    std::vector<int> loop;
    // Starts at a value the analyzer does not count to, so a 0 below has really been written.
    long steps = -1;
    EXPECT_EQ(Trace(With(Square(), {{600, 400, 800, 400}}), c.x, c.y, loop, {}, &steps), 1) << c.what;
    EXPECT_EQ(steps, 0) << c.what;
  }
}

TEST(BdryLoopTrace, SearchBoundEndsAsNoLoop)
{
  // A wall grid of 11 x 11 lines around the point, traced with a budget of a few steps.
  std::vector<Seg> grid;
  // Rows and columns lie 100 apart from 0 to 1000 and stick out by 100 at both ends, so the walls
  // cross at the outer corners too instead of just touching.
  for (int i = 0; i <= 10; ++i) {
    grid.push_back({-100, i * 100.0, 1100, i * 100.0});
    grid.push_back({i * 100.0, -100, i * 100.0, 1100});
  }
  std::vector<int> loop;
  QorArrBdryTraceLimits tight;
  // Two trace levels cannot go round a cell of four walls, so the search is cut before it finds a
  // loop. That has its own result, 2, apart from the 1 for a layout without a loop.
  tight.maxSteps = 2;
  EXPECT_EQ(Trace(grid, 450, 450, loop, tight), 2);
  EXPECT_TRUE(loop.empty());
  QorArrBdryTraceLimits shallow;
  // The step budget stays at its default here, so the cut comes from the depth alone: one line on
  // the path is too few for a loop.
  shallow.maxDepth = 1;
  EXPECT_EQ(Trace(grid, 450, 450, loop, shallow), 2);
  // The same grid with default limits gives the cell from 400 to 500 both ways, bounded by four
  // walls. This shows that the two results above came from the limits and not from the layout.
  EXPECT_EQ(Trace(grid, 450, 450, loop), 0);
  EXPECT_EQ(loop.size(), 4u);
}

// The three lines form a triangle with corners (0,0), (1000,0) and (0,1000). The point (200,200)
// is inside, as 200+200 is below 1000, and (900,900) is beyond the slanted side. Without the third
// line only one crossing is left, at (1000,0), and no polygon to wind round a point.
TEST(BdryLoopTrace, LoopsOfTwoLinesAreNeitherInsideNorValid)
{
  const QorMathPoint2D pick(200, 200);
  auto line = [&](double x1, double y1, double x2, double y2) {
    return QorArrBdryLoopAnalyzer::MakeLineRecord(QorMathPoint2D(x1, y1), QorMathPoint2D(x2, y2), pick, QorIRouLineConnector_var(), 0);
  };
  // The smart pointers have to outlive the calls below, which get bare pointers to the records.
  auto a = line(0, 0, 1000, 0), b = line(1000, 0, 0, 1000), c = line(0, 1000, 0, 0);
  EXPECT_TRUE(QorArrBdryLoopAnalyzer::IsPointInsideLoop(pick, {a.get(), b.get(), c.get()}));
  EXPECT_FALSE(QorArrBdryLoopAnalyzer::IsPointInsideLoop(QorMathPoint2D(900, 900), {a.get(), b.get(), c.get()}));
  EXPECT_FALSE(QorArrBdryLoopAnalyzer::IsPointInsideLoop(pick, {a.get(), b.get()}));
  QorArrBdryLoopAnalyzer analyzer;
  QorListValQorIRouLineConnector_var connectors;
  // Neither of the two valid answers, so the first case fails if ValidateLoop leaves its output
  // alone.
  unsigned char valid = 9;
  struct Case {
    int count;
    unsigned char valid;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}};
  for (const Case& k : cases) {
    connectors.RemoveAll();
    // The connectors are empty handles on purpose: the answer depends on their number, not on what
    // they refer to.
    for (int i = 0; i < k.count; ++i) connectors.Append(QorIRouLineConnector_var());
    EXPECT_EQ(analyzer.ValidateLoop(connectors, valid), 0);
    EXPECT_EQ(valid, k.valid) << k.count;
  }
}

TEST(BdryLoopTrace, LinesProjectOntoThePlane)
{
  // The axes of this plane are model X and Z and its origin is at z=100. The point (5,7,100)
  // therefore becomes u=5, v=100-100=0, its y of 7 drops out, and the direction Z becomes (0,1).
  const QorMathPlane tilted(QorMathPoint(0, 0, 100), QorMathVector(1, 0, 0), QorMathVector(0, 0, 1));
  struct Case {
    const char* what;
    QorMathLine line;
    QorMathPlane plane;
    HRESULT rc;
    double ox, oy, dx, dy;
  } cases[] = {
      {"in the plane", QorMathLine(QorMathPoint(10, 20, 0), QorMathVector(0, 3, 0)), QorMathPlane(), S_OK, 10, 20, 0, 1},
      {"above the plane, slanted", QorMathLine(QorMathPoint(10, 20, 50), QorMathVector(1, 1, 5)), QorMathPlane(), S_OK, 10, 20,
       1 / std::sqrt(2.0), 1 / std::sqrt(2.0)},
      {"in a plane standing on the X axis", QorMathLine(QorMathPoint(5, 7, 100), QorMathVector(0, 0, 1)), tilted, S_OK, 5, 0, 0, 1},
      {"normal to the plane", QorMathLine(QorMathPoint(10, 20, 0), QorMathVector(0, 0, 1)), QorMathPlane(), E_FAIL, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // An origin of (-1,-1) is what the failing case expects back, which proves that a line normal
    // to the plane leaves the output untouched.
    QorMathLine2D out(QorMathPoint2D(-1, -1), QorMathPoint2D(-1, 0));
    ASSERT_EQ(ProjectLineToPlane2D(c.line, c.plane, out), c.rc) << c.what;
    EXPECT_NEAR(out.GetOrigin().GetX(), c.ox, 1e-9) << c.what;
    EXPECT_NEAR(out.GetOrigin().GetY(), c.oy, 1e-9) << c.what;
    // Directions are compared as unit vectors: (0,3,0) gives (0,1), and (1,1,5) loses its height
    // and gives 1/√2 twice. On failure the table holds no meaningful direction, so only the origin
    // is checked.
    if (c.rc == S_OK) {
      EXPECT_NEAR(out.GetDirection().GetX(), c.dx, 1e-9) << c.what;
      EXPECT_NEAR(out.GetDirection().GetY(), c.dy, 1e-9) << c.what;
    }
  }
}
