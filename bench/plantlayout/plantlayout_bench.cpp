// Plant-layout benchmark: the boundary-loop analysis around picked points on seeded layouts, each pick
// building its candidate lines afresh (nothing kept between picks), timed on one core; the same segments go
// into a 2D arrangement (CGAL, exact constructions) whose point location gives, for every pick, the face
// holding the point: our loop must be that face's outer boundary (dead ends left out), and a point in the
// unbounded face must get no loop. A pick within 0.01 mm of a wall is on it for the analysis (its tolerance):
// it is counted apart and either answer stands. Pick times are the thread's CPU time.
//
// Layout (seeded): a wall grid of 11 x 11 walls over 40 m x 40 m, and in each of its 100 cells a wall across
// the cell (T-junctions at both ends), a wall from it to the cell's side, a dangling wall, a rectangle, a wall
// overlapping the grid wall below, a wall of two collinear halves and a random wall: 1,122 segments.
//
// Usage: qor_plantlayout_bench [--layouts N] [--picks N] [--seed S] [--quiet]; QOR_BENCH_DETAIL=1 prints the
// lines of both boundaries of a pick that does not agree.
#include "QorArrBdryLoopAnalyzer.h"

#include <CGAL/Arr_segment_traits_2.h>
#include <CGAL/Arr_walk_along_line_point_location.h>
#include <CGAL/Arrangement_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_segment_traits_2<Kernel>;
using Arrangement = CGAL::Arrangement_2<Traits>;
using PointLocation = CGAL::Arr_walk_along_line_point_location<Arrangement>;
using Clock = std::chrono::steady_clock;

struct Seg {
  double x1, y1, x2, y2;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of this thread in milliseconds (a pick's time without the waits of a shared machine).
double ThreadMs()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Distance from a point to a segment.
double SegmentDistance(const Seg& s, double x, double y)
{
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - s.x1) * dx + (y - s.y1) * dy) / len2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(s.x1 + t * dx - x, s.y1 + t * dy - y);
}

std::vector<Seg> MakeLayout(std::mt19937_64& rng)
{
  const double size = 40000, step = 4000;
  const int cells = 10;
  std::vector<Seg> s;
  for (int i = 0; i <= cells; ++i) {
    s.push_back({0, i * step, size, i * step});
    s.push_back({i * step, 0, i * step, size});
  }
  auto r = [&](double a, double b) { return std::round(std::uniform_real_distribution<double>(a, b)(rng)); };
  for (int cx = 0; cx < cells; ++cx)
    for (int cy = 0; cy < cells; ++cy) {
      const double x0 = cx * step, y0 = cy * step;
      const double across = x0 + r(1200, 2800);
      s.push_back({across, y0, across, y0 + step});                            // across the cell
      const double branch = y0 + r(800, 3200);
      s.push_back({across, branch, x0 + step, branch});                        // to the cell's side
      const double dangle = y0 + r(500, 3500);
      s.push_back({x0, dangle, x0 + r(300, 1000), dangle});                    // dangling from the left side
      const double rx = x0 + r(2900, 3300), ry = y0 + r(300, 3000), w = r(300, 600), h = r(300, 600);
      s.push_back({rx, ry, rx + w, ry});                                       // a rectangle
      s.push_back({rx + w, ry, rx + w, ry + h});
      s.push_back({rx + w, ry + h, rx, ry + h});
      s.push_back({rx, ry + h, rx, ry});
      s.push_back({x0 + r(0, 1500), y0, x0 + r(2000, 4000), y0});              // overlapping the grid wall
      const double cy1 = y0 + r(200, 3800), a = x0 + r(100, 600), m = x0 + r(700, 1000), b = x0 + r(1100, 1150);
      s.push_back({a, cy1, m, cy1});                                           // two collinear halves
      s.push_back({m, cy1, b, cy1});
      double x1 = x0 + r(0, step), y1 = y0 + r(0, step), x2 = x0 + r(0, step), y2 = y0 + r(0, step);
      if (std::hypot(x2 - x1, y2 - y1) < 50) x2 = x1 + 50;
      s.push_back({x1, y1, x2, y2});                                           // a random wall
    }
  return s;
}

double Percentile(std::vector<double> v, double p)
{
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// Whether the point lies on the segment (within a tolerance).
bool Carries(const Seg& s, double x, double y)
{
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len2 = dx * dx + dy * dy;
  if (len2 <= 0) return false;
  const double t = ((x - s.x1) * dx + (y - s.y1) * dy) / len2;
  if (t < -1e-9 || t > 1 + 1e-9) return false;
  const double px = s.x1 + t * dx - x, py = s.y1 + t * dy - y;
  return px * px + py * py < 1e-6;
}

struct Totals {
  std::vector<double> pickMs;
  long picks = 0, loops = 0, bounded = 0, agree = 0, cut = 0, onWalls = 0;
  double buildMs = 0, queryMs = 0, wallMax = 0;
};

void RunLayout(int iLayout, unsigned long iSeed, int iPicks, bool iQuiet, Totals& ioTotals)
{
  std::mt19937_64 rng(iSeed);
  const std::vector<Seg> segs = MakeLayout(rng);

  // The arrangement and its point location.
  auto t0 = Clock::now();
  std::vector<Traits::X_monotone_curve_2> curves;
  curves.reserve(segs.size());
  for (const Seg& s : segs) curves.emplace_back(Kernel::Point_2(s.x1, s.y1), Kernel::Point_2(s.x2, s.y2));
  Arrangement arr;
  CGAL::insert(arr, curves.begin(), curves.end());
  PointLocation locator(arr);
  const double buildMs = Ms(Clock::now() - t0);

  std::uniform_real_distribution<double> coord(-2000.0, 42000.0);  // some picks outside the walls
  std::vector<double> pickMs;
  long loops = 0, bounded = 0, agree = 0, cut = 0, onWalls = 0;
  double queryMs = 0, wallMax = 0;
  QorArrBdryLoopAnalyzer analyzer;
  for (int k = 0; k < iPicks; ++k) {
    const double px = coord(rng), py = coord(rng);
    // Ours: the candidates made afresh for this pick, then the trace.
    const double cpu0 = ThreadMs();
    auto a = Clock::now();
    const QorMathPoint2D pick(px, py);
    std::vector<std::unique_ptr<QorArrBdryLineRecord>> lines;
    lines.reserve(segs.size());
    for (size_t i = 0; i < segs.size(); ++i)
      if (auto rec = QorArrBdryLoopAnalyzer::MakeLineRecord(QorMathPoint2D(segs[i].x1, segs[i].y1),
                                                           QorMathPoint2D(segs[i].x2, segs[i].y2), pick,
                                                           QorIRouLineConnector_var(), int(i)))
        lines.push_back(std::move(rec));
    std::vector<const QorArrBdryLineRecord*> loop;
    const int rc = analyzer.TraceLoop(pick, lines, loop);
    pickMs.push_back(ThreadMs() - cpu0);
    wallMax = std::max(wallMax, Ms(Clock::now() - a));
    // A pick within the tolerance (0.01 mm) of a wall is on that wall: both answers stand.
    bool onWall = false;
    for (const Seg& g : segs) onWall = onWall || SegmentDistance(g, px, py) <= 0.01;
    if (rc == 0) ++loops;
    if (rc == 2) ++cut;

    // The arrangement's face holding the point, its outer boundary without dead ends.
    auto q = Clock::now();
    auto located = locator.locate(Kernel::Point_2(px, py));
    queryMs += Ms(Clock::now() - q);
    const Arrangement::Face_const_handle* face = boost::get<Arrangement::Face_const_handle>(&located);
    bool ok = false;
    if (!face) {
      ok = false;  // on an edge or a vertex: not expected with random points
    } else if ((*face)->is_unbounded()) {
      ok = rc != 0;
    } else {
      ++bounded;
      // The midpoints of the outer boundary's edges; antennas (the face on both sides: dead ends, and bridges
      // to a boundary part inside) apart.
      std::vector<std::pair<double, double>> mids, antennas;
      auto first = (*face)->outer_ccb(), he = first;
      do {
        const auto mid = CGAL::midpoint(he->source()->point(), he->target()->point());
        (he->twin()->face() != *face ? mids : antennas).emplace_back(CGAL::to_double(mid.x()), CGAL::to_double(mid.y()));
      } while (++he != first);
      ok = rc == 0;
      // Every boundary edge lies on one of our lines, and every line of ours carries an edge of the boundary (a
      // bridge the trace crosses to reach a part inside counts; dead ends are not entered by a closed loop).
      for (size_t m = 0; ok && m < mids.size(); ++m) {
        bool on = false;
        for (const QorArrBdryLineRecord* l : loop) on = on || Carries(segs[size_t(l->index)], mids[m].first, mids[m].second);
        ok = on;
      }
      for (size_t i = 0; ok && i < loop.size(); ++i) {
        bool carries = false;
        for (const auto& m : mids) carries = carries || Carries(segs[size_t(loop[i]->index)], m.first, m.second);
        for (const auto& m : antennas) carries = carries || Carries(segs[size_t(loop[i]->index)], m.first, m.second);
        ok = carries;
      }
    }
    if (!ok && std::getenv("QOR_BENCH_DETAIL") && face && !(*face)->is_unbounded()) {
      for (const QorArrBdryLineRecord* l : loop) {
        const Seg& g = segs[size_t(l->index)];
        std::printf("    ours %d: (%g,%g)-(%g,%g)\n", l->index, g.x1, g.y1, g.x2, g.y2);
      }
      auto first = (*face)->outer_ccb(), he = first;
      do {
        std::printf("    face %s(%g,%g)-(%g,%g)\n", he->twin()->face() == *face ? "antenna " : "",
                    CGAL::to_double(he->source()->point().x()), CGAL::to_double(he->source()->point().y()),
                    CGAL::to_double(he->target()->point().x()), CGAL::to_double(he->target()->point().y()));
      } while (++he != first);
    }
    if (pickMs.back() > 50.0)
      std::printf("  slow layout %d (seed %lu) pick (%.3f, %.3f): %.3f ms, %s, %ld steps\n", iLayout, iSeed, px, py, pickMs.back(),
                  rc == 0 ? "loop" : rc == 2 ? "bound reached" : "no loop", analyzer.GetStepCount());
    if (onWall) ++onWalls;
    if (ok || onWall) ++agree;
    else
      std::printf("  mismatch layout %d (seed %lu) pick (%.3f, %.3f): ours %s (%zu lines), arrangement %s\n", iLayout, iSeed, px, py,
                  rc == 0 ? "loop" : rc == 2 ? "bound reached" : "no loop", loop.size(),
                  !face ? "on an edge" : (*face)->is_unbounded() ? "unbounded face" : "bounded face");
  }
  if (!iQuiet)
    std::printf("layout %d (seed %lu): %zu segments, arrangement %zu faces; picks %d: loop %ld, no loop %ld (bound %ld); "
                "ours median %.3f ms, p99 %.3f ms, max %.3f ms; arrangement build %.1f ms, query %.4f ms/pick; agree %ld/%d\n",
                iLayout, iSeed, segs.size(), size_t(arr.number_of_faces()), iPicks, loops, iPicks - loops, cut,
                Percentile(pickMs, 0.5), Percentile(pickMs, 0.99), *std::max_element(pickMs.begin(), pickMs.end()), buildMs,
                queryMs / iPicks, agree, iPicks);
  ioTotals.pickMs.insert(ioTotals.pickMs.end(), pickMs.begin(), pickMs.end());
  ioTotals.picks += iPicks;
  ioTotals.loops += loops;
  ioTotals.bounded += bounded;
  ioTotals.agree += agree;
  ioTotals.cut += cut;
  ioTotals.onWalls += onWalls;
  ioTotals.wallMax = std::max(ioTotals.wallMax, wallMax);
  ioTotals.buildMs += buildMs;
  ioTotals.queryMs += queryMs;
}
}  // namespace

int main(int argc, char** argv)
{
  int layouts = 3, picks = 1000;
  unsigned long seed = 20261213;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--layouts" && i + 1 < argc) layouts = std::atoi(argv[++i]);
    else if (a == "--picks" && i + 1 < argc) picks = std::atoi(argv[++i]);
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoul(argv[++i], nullptr, 10);
    else if (a == "--quiet") quiet = true;
    else {
      std::fprintf(stderr, "usage: %s [--layouts N] [--picks N] [--seed S] [--quiet]\n", argv[0]);
      return 2;
    }
  }
  if (layouts < 1 || picks < 1) return 2;
  Totals t;
  for (int l = 0; l < layouts; ++l) RunLayout(l + 1, seed + unsigned(l), picks, quiet || layouts > 20, t);
  const double p50 = Percentile(t.pickMs, 0.5), p99 = Percentile(t.pickMs, 0.99);
  const double max = *std::max_element(t.pickMs.begin(), t.pickMs.end());
  std::printf("total: %d layouts, %ld picks (%ld in bounded faces, %ld within 0.01 mm of a wall): loop %ld, bound reached %ld; "
              "ours (CPU time) median %.3f ms, p99 %.3f ms, max %.3f ms (limit 50 ms: %s; wall-clock max %.3f ms); arrangement build "
              "%.1f ms per layout, query %.4f ms per pick; agreement %ld/%ld\n",
              layouts, t.picks, t.bounded, t.onWalls, t.loops, t.cut, p50, p99, max, max <= 50.0 ? "met" : "EXCEEDED", t.wallMax,
              t.buildMs / layouts, t.queryMs / double(t.picks), t.agree, t.picks);
  return t.agree == t.picks && max <= 50.0 ? 0 : 1;
}
