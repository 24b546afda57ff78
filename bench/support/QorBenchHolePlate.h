#pragma once
// The plate of the pattern benchmarks: 500 x 500 x 2 with a grid of round holes, its layout for a number of
// holes, the clocks, and the kernel floor: the same holes cut by one multi-tool boolean made directly with
// the kernel (every cylinder a tool, run in parallel). Also the circle sketch of a hole and the part's update.
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorBenchUpdate.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace QorBench {

constexpr double kPlateSide = 500.0, kPlateThickness = 2.0;

// n1 x n2 holes, n2 the largest divisor of the count not above its square root; the holes sit in the middle
// of equal cells, of radius 0.3 times the smaller pitch (square holes: that radius is half their side).
struct HoleGrid {
  explicit HoleGrid(long iCount, bool iSquare = false) : count(iCount), square(iSquare)
  {
    for (long d = 1; d * d <= iCount; ++d)
      if (iCount % d == 0) n2 = d;
    n1 = iCount / n2;
    pitch1 = kPlateSide / double(n1);
    pitch2 = kPlateSide / double(n2);
    radius = 0.3 * std::min(pitch1, pitch2);
  }
  double X(long i) const { return pitch1 * (0.5 + double(i)); }
  double Y(long j) const { return pitch2 * (0.5 + double(j)); }
  double Volume() const
  {
    return kPlateSide * kPlateSide * kPlateThickness - double(count) * HoleArea() * kPlateThickness;
  }
  double HoleArea() const { return square ? 4.0 * radius * radius : M_PI * radius * radius; }
  long count;
  bool square;
  long n1 = 1, n2 = 1;
  double pitch1 = 0, pitch2 = 0, radius = 0;
};

// Wall-clock and process (all threads) processor time, in milliseconds.
struct Clock {
  static double CpuMs()
  {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  }
  Clock() : wall0(std::chrono::steady_clock::now()), cpu0(CpuMs()) {}
  double WallMs() const
  {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  }
  double UsedCpuMs() const { return CpuMs() - cpu0; }
  std::chrono::steady_clock::time_point wall0;
  double cpu0;
};

// The process's peak resident memory so far, in megabytes.
inline double PeakMb()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

struct KernelCut {
  double wallMs = 0, cpuMs = 0;
  bool done = false;
};

// One multi-tool cut of the grid's holes from the plate, made with the kernel alone.
inline KernelCut KernelFloor(const HoleGrid& iGrid)
{
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(kPlateSide, kPlateSide, kPlateThickness)).Shape();
  TopTools_ListOfShape arguments, tools;
  arguments.Append(plate);
  for (long j = 0; j < iGrid.n2; ++j)
    for (long i = 0; i < iGrid.n1; ++i)
      tools.Append(iGrid.square ? BRepPrimAPI_MakeBox(gp_Pnt(iGrid.X(i) - iGrid.radius, iGrid.Y(j) - iGrid.radius, -1),
                                                      gp_Pnt(iGrid.X(i) + iGrid.radius, iGrid.Y(j) + iGrid.radius,
                                                             kPlateThickness + 1))
                                      .Shape()
                                : BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(iGrid.X(i), iGrid.Y(j), -1), gp_Dir(0, 0, 1)),
                                                           iGrid.radius, kPlateThickness + 2)
                                      .Shape());
  KernelCut f;
  Clock clock;
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(arguments);
  cut.SetTools(tools);
  cut.SetRunParallel(Standard_True);
  cut.Build();
  f.wallMs = clock.WallMs();
  f.cpuMs = clock.UsedCpuMs();
  f.done = cut.IsDone() && !cut.HasErrors();
  return f;
}
// A sketch on the plane z parallel to XY, its elements drawn by iDraw, inserted in the part's procedural view.
template <class Draw>
QorISpecObject_var InsertedSketch(QorBaseUnknown* iContainer, double z, Draw&& iDraw)
{
  QorISketchFactory_var f(iContainer);
  QorISpecObject_var s =
      f->CreateSketch(QorMathPoint(0, 0, z), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  iDraw(sk);
  sk->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
  return s;
}

// A circle of radius r about (x, y) on the plane z parallel to XY, inserted in the part's procedural view.
inline QorISpecObject_var InsertedCircle(QorBaseUnknown* iContainer, double x, double y, double r, double z)
{
  return InsertedSketch(iContainer, z, [&](QorISketch_var& sk) { sk->CreateCircle(x, y, r); });
}

// A square of half side h about (x, y) on the plane z parallel to XY, inserted in the part's procedural view.
inline QorISpecObject_var InsertedSquare(QorBaseUnknown* iContainer, double x, double y, double h, double z)
{
  return InsertedSketch(iContainer, z, [&](QorISketch_var& sk) {
    sk->CreateLine(x - h, y - h, x + h, y - h);
    sk->CreateLine(x + h, y - h, x + h, y + h);
    sk->CreateLine(x + h, y + h, x - h, y + h);
    sk->CreateLine(x - h, y + h, x - h, y - h);
  });
}

// The hole counts of the command line (100, 1,000 and 10,000 without any), the table's header printed.
inline std::vector<long> HoleCounts(int argc, char** argv, const char* iVolumeColumn)
{
  std::vector<long> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
  if (counts.empty()) counts = {100, 1000, 10000};
  std::printf("%7s %9s %9s %11s %11s %9s %9s %7s  %s\n", "holes", "grid", "ours s", "ours cpu s", "floor s",
              "floor cpu", "ratio", "cpu x", iVolumeColumn);
  return counts;
}
}  // namespace QorBench
