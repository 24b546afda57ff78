// Sheet-metal walls benchmark: a part of N real walls (30 x 20 each, side by side on one plane, t 2) made
// through the feature factory and built by the part's update (every wall's prism united with the solid
// before it, then its flat pattern); then the update after a thickness change (2 -> 3), which rebuilds every
// wall. The same solids made by plain kernel calls (boxes fused one by one) give the reference. A sampling
// profiler gives the kernel's share of each run.
#include "QorIShfFactory.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "../support/QorBenchSampler.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
using namespace QorBench;
// A wall covers 30 along x and 20 along y, so one wall of thickness 2 holds 30 x 20 x 2 = 1200
// mm3. The expected volumes in main rest on these two values.
constexpr double kLeg = 30.0, kW = 20.0;

// Processor time summed over the threads of the process, so it can exceed the wall time when the
// kernel runs in parallel. Only the difference of two readings means anything here.
double CpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The times come in already averaged over the repeats, while the samples are the total of all of
// them; as only percentages of the samples are printed, that needs no scaling.
void Report(const char* what, double ms, double cpu, const Share& s)
{
  std::printf("%-40s wall %9.2f ms   cpu %8.2f ms\n", what, ms, cpu);
  // At least 1, so that a run too short to be sampled prints 0 % instead of dividing by zero.
  double t = double(std::max(1L, s.Total()));
  std::printf("%-40s kernel %5.1f %%   our layer %5.1f %%   driver %5.1f %%   other %4.1f %%   (%ld samples)\n", "",
              100 * s.s[kKernel] / t, 100 * s.s[kPlatform] / t, 100 * s.s[kDriver] / t, 100 * s.s[kUnknown] / t,
              s.Total());
}

// A closed contour with its first corner at x0, drawn as four lines that each start where the one
// before ended; x0 = 60 gives a wall from x 60 to 90.
QorISpecObject_var Rectangle(const QorIContainer_var& iContainer, double x0)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var s = sketches->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                                QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  sk->CreateLine(x0, 0, x0 + kLeg, 0);
  sk->CreateLine(x0 + kLeg, 0, x0 + kLeg, kW);
  sk->CreateLine(x0 + kLeg, kW, x0, kW);
  sk->CreateLine(x0, kW, x0, 0);
  sk->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
  return s;
}

// Component 0 is asked for the folded view and 1 for the flat one. A result without a body counts
// as volume 0, which then fails the comparison in main.
double Volume(const QorISpecObject_var& iWall, QorShmViewKind iView)
{
  QorISpecObject_var component, out;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(iWall))->GetComponent(iView == QorShmViewFolded ? 0 : 1, component);
  QorIShmComponent_var(static_cast<QorBaseUnknown*>(component))->GetResultOUT(iView, out);
  QorBody* body = out ? QorMfGetResultBody(out) : nullptr;
  return body ? body->GetVolume() : 0.0;
}

// Times are in milliseconds and volumes in mm3; the "change" and "Changed" members belong to the
// update after the thickness change.
struct Run {
  double build = 0, buildCpu = 0, change = 0, changeCpu = 0;
  double folded = 0, changed = 0, flat = 0, flatChanged = 0;
};

// Each call builds a new document, so no run starts from results of the one before. Null shares
// leave the sampler off.
Run Walls(int n, Share* buildShare, Share* changeShare)
{
  QorSession::GetPtrSession()->CloseAll();
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  QorISpecObject_var part(doc->GetRoots()[1].Ptr());
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var shePart;
  // No thickness is set here: the first volumes count on the sheet part starting at 2.
  factory->CreateShePart(part, shePart);
  std::vector<QorISpecObject_var> walls;
  for (int i = 0; i < n; ++i) {
    QorISpecObject_var wall;
    // The step equals the wall's length, so neighbours meet along a side without overlap and the
    // volumes simply add up.
    factory->CreateWall(part, Rectangle(cont, i * kLeg), wall, 0);
    walls.push_back(wall);
  }
  Run r;
  // Sampling begins before the clocks are read and ends after, which keeps its own start and stop
  // out of the measured times.
  if (buildShare) buildShare->Begin();
  double c0 = CpuMs();
  auto t0 = std::chrono::steady_clock::now();
  QorMfUpdatePart(part);
  r.build = Ms(std::chrono::steady_clock::now() - t0);
  r.buildCpu = CpuMs() - c0;
  if (buildShare) buildShare->End();
  // Each wall is united with the solid before it, so the last one's folded result holds them all:
  // 21 walls give 25200 mm3.
  r.folded = Volume(walls.back(), QorShmViewFolded);
  r.flat = Volume(walls.back(), QorShmViewFlat);

  QorIRweParm_var thickness(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(shePart, "Thickness"))));
  // The value is given in metres, 0.003 for 3 mm, while the geometry is in millimetres. It is set
  // before the clocks start, so the span holds the update alone.
  if (thickness) thickness->Valuate(0.003);
  if (changeShare) changeShare->Begin();
  c0 = CpuMs();
  t0 = std::chrono::steady_clock::now();
  QorMfUpdatePart(part);
  r.change = Ms(std::chrono::steady_clock::now() - t0);
  r.changeCpu = CpuMs() - c0;
  if (changeShare) changeShare->End();
  r.changed = Volume(walls.back(), QorShmViewFolded);
  r.flatChanged = Volume(walls.back(), QorShmViewFlat);
  // The volumes must be read before this, as the bodies belong to the document being closed.
  QorSession::GetPtrSession()->CloseAll();
  return r;
}

// The same union made by plain kernel calls: boxes fused one by one, unified once at the end.
double PlainKernel(int n, double t, double& oVolume, double& oCpu)
{
  const double c0 = CpuMs();
  auto t0 = std::chrono::steady_clock::now();
  TopoDS_Shape solid = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(kLeg, kW, t)).Shape();
  for (int i = 1; i < n; ++i) {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(i * kLeg, 0, 0), gp_Pnt((i + 1) * kLeg, kW, t)).Shape();
    solid = BRepAlgoAPI_Fuse(solid, box).Shape();
  }
  // The fuses leave the coplanar faces split at each joint; merging them turns the 4 x 21 + 2 = 86
  // faces of 21 boxes into 6.
  ShapeUpgrade_UnifySameDomain unify(solid);
  unify.Build();
  const double ms = Ms(std::chrono::steady_clock::now() - t0);
  oCpu = CpuMs() - c0;
  GProp_GProps props;
  BRepGProp::VolumeProperties(unify.Shape(), props);
  oVolume = props.Mass();
  return ms;
}
}  // namespace

// Takes the number of walls and then the number of repeats. Both must be at least 1: the last wall
// is read in each run, and the means divide by the repeats.
int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 21;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  StartProfiler("qor_sheetwalls_bench");
  // An unsampled first run takes the one-time start-up costs out of the averages, and its volumes
  // are the ones checked at the end.
  const Run warm = Walls(n, nullptr, nullptr);
  const double expected2 = n * kLeg * kW * 2, expected3 = n * kLeg * kW * 3;
  std::printf("%d walls: folded %.3f mm3 (expected %.3f), after the thickness change %.3f (expected %.3f); flat "
              "pattern (the reference wall alone, no bend links the others) %.3f then %.3f (expected %.3f, %.3f)\n",
              n, warm.folded, expected2, warm.changed, expected3, warm.flat, warm.flatChanged, kLeg * kW * 2,
              kLeg * kW * 3);
  Share build, change;
  Run sum;
  for (int i = 0; i < repeats; ++i) {
    Share b, c;
    const Run r = Walls(n, &b, &c);
    for (int k = 0; k < kOwners; ++k) {
      build.s[k] += b.s[k];
      change.s[k] += c.s[k];
    }
    sum.build += r.build;
    sum.buildCpu += r.buildCpu;
    sum.change += r.change;
    sum.changeCpu += r.changeCpu;
  }
  Share plain;
  double plainMs = 0, plainCpu = 0, plainVolume = 0;
  plain.Begin();
  for (int i = 0; i < repeats; ++i) {
    double c = 0;
    // Thickness 3 makes this the solid of the second update, so its time compares most directly
    // with that one.
    plainMs += PlainKernel(n, 3.0, plainVolume, c);
    plainCpu += c;
  }
  plain.End();
  Report("first update (walls and flat patterns)", sum.build / repeats, sum.buildCpu / repeats, build);
  Report("update after the thickness change", sum.change / repeats, sum.changeCpu / repeats, change);
  Report("plain kernel, same union", plainMs / repeats, plainCpu / repeats, plain);
  std::printf("plain kernel volume: %.3f mm3\n", plainVolume);
  // The exit code depends on volumes alone, never on timings. The flat pattern is held to one
  // wall, 30 x 20 x 3 = 1800 mm3, whatever the number of walls.
  const bool right = std::fabs(warm.folded - expected2) < 1e-6 && std::fabs(warm.changed - expected3) < 1e-6 &&
                     std::fabs(warm.flatChanged - kLeg * kW * 3) < 1e-6;
  return right ? 0 : 1;
}
