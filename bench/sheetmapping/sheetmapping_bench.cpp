// Sheet-metal mapping benchmark: a strip of walls (30 x 20, t 2) joined by bends of R 4 turning +90 and
// -90 degrees in turn, unfolded through the flattening services of test features: every wall's build, then
// the bends' builds from the last to the first, whose unbending carries the whole strip into the flat
// pattern. The same solids are then made by plain kernel calls (the walls moved by the stored rigid
// transformations, the developed bend boxes, fused one by one). A sampling profiler gives the kernel's
// share of each run.
#include "QorShmMapTools.h"
#include "ShmMapTestFeatures.h"

#include "QorIShmMapRequirements.h"
#include "QorIShmMapServices.h"
#include "QorIShmMapTransfoRig.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "../support/QorBenchSampler.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>
#include <vector>

namespace
{
using namespace QorBench;
constexpr double kR = 4.0, kT = 2.0, kK = 0.400515, kLeg = 30.0, kW = 20.0;
const double kL = (kR + kK * kT) * QorPI / 2;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Process CPU time in milliseconds: the figure that holds on a loaded machine.
double CpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Add(Share& ioTotal, const Share& iPart)
{
  for (int i = 0; i < kOwners; ++i) ioTotal.s[i] += iPart.s[i];
}

void Report(const char* what, double ms, double cpu, const Share& s)
{
  std::printf("%-36s wall %9.2f ms   cpu %8.2f ms\n", what, ms, cpu);
  double t = double(std::max(1L, s.Total()));
  double kernel = s.s[kKernel] / t, platform = s.s[kPlatform] / t, driver = s.s[kDriver] / t, other = s.s[kUnknown] / t;
  std::printf("%-36s kernel %5.1f %%   our layer %5.1f %%   driver %5.1f %%   other %4.1f %%   (%ld samples)\n", "",
              100 * kernel, 100 * platform, 100 * driver, 100 * other, s.Total());
}

gp_Pnt P(const QorMathPoint& p) { return gp_Pnt(p.GetX(), p.GetY(), p.GetZ()); }
gp_Dir D(const QorMathDirection& d) { return gp_Dir(d.GetX(), d.GetY(), d.GetZ()); }
QorMathPoint Plus(const QorMathPoint& p, const QorMathDirection& d, double s)
{
  return QorMathPoint(p.GetX() + s * d.GetX(), p.GetY() + s * d.GetY(), p.GetZ() + s * d.GetZ());
}
QorMathDirection Neg(const QorMathDirection& d) { return QorMathDirection(-d.GetX(), -d.GetY(), -d.GetZ()); }

// The box spanned by a wall: from the axis origin, r in [R, R + t] along the band direction, s in [0, 30]
// along the travel direction, the width along z.
TopoDS_Shape WallShape(const QorMathPoint& o, const QorMathDirection& band, const QorMathDirection& travel)
{
  gp_Pnt a = P(Plus(Plus(o, band, kR), travel, 0.0)), b = P(Plus(Plus(o, band, kR + kT), travel, kLeg));
  double z0 = 0.0, z1 = kW;
  return BRepPrimAPI_MakeBox(gp_Pnt(std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), z0),
                             gp_Pnt(std::max(a.X(), b.X()), std::max(a.Y(), b.Y()), z1))
      .Shape();
}

// The strip's folded geometry: walls, bend zones and bend axes.
struct Strip {
  std::vector<TopoDS_Shape> walls, zones;
  std::vector<QorMathAxis> axes;
};

Strip MakeStrip(int bends)
{
  Strip s;
  QorMathAxis x;  // first bend: origin 0, x, y, z
  for (int i = 0; i < bends; ++i) {
    s.axes.push_back(x);
    const QorMathDirection d1 = x.GetFirstDirection(), d2 = x.GetSecondDirection(), d3 = x.GetThirdDirection();
    if (i == 0) s.walls.push_back(WallShape(x.GetOrigin(), d1, Neg(d2)));
    // The zone: the band swept about the axis by 90 degrees.
    QorMathPoint o = x.GetOrigin();
    BRepBuilderAPI_MakePolygon p(P(Plus(o, d1, kR)), P(Plus(o, d1, kR + kT)), P(Plus(Plus(o, d1, kR + kT), d3, kW)),
                                 P(Plus(Plus(o, d1, kR), d3, kW)), Standard_True);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
    s.zones.push_back(BRepPrimAPI_MakeRevol(face, gp_Ax1(P(o), D(d3)), QorPI / 2).Shape());
    // The wall behind: band along D2, travelling along -D1.
    s.walls.push_back(WallShape(o, d2, Neg(d1)));
    // The next bend turns the other way: +90 then -90.
    const QorMathDirection travel = Neg(d1);
    const bool same = i % 2 == 1;
    const QorMathDirection n1 = same ? d2 : Neg(d2);
    QorMathPoint n0 = Plus(o, travel, kLeg);
    if (!same) n0 = Plus(n0, d2, 2 * kR + kT);
    const QorMathVector c = QorMathVector(n1.GetX(), n1.GetY(), n1.GetZ()).Cross(QorMathVector(travel.GetX(), travel.GetY(), travel.GetZ()));
    const QorMathDirection n3(c);
    n0 = QorMathPoint(n0.GetX(), n0.GetY(), n3.GetZ() < 0 ? kW : 0.0);
    x = QorMathAxis(n0, n1, travel, n3);
  }
  return s;
}

struct Results {
  explicit Results(QorGeoFactory* f) : ufd(f->CreateBody()), ufp(f->CreateBody()), fp(f->CreateBody()), fourth(f->CreateBody()) {}
  QorBody_var ufd, ufp, fp, fourth;
  QorTpkJournalList j1, j2, j3, j4;
};

// One unfolding of the strip through the services: returns the time of the whole build sequence and of the
// first bend's unbending (the flat pattern), and the flat pattern's volume.
struct Run {
  double all = 0, first = 0, cpu = 0, volume = 0, length = 0;
  int domains = 0;
  std::vector<QorMathTransformation> wallMoves;
};

Run UnfoldThroughServices(const Strip& strip, Share* share)
{
  QorSession::GetPtrSession()->CloseAll();
  ShmMapTestReset();
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  QorGeoFactory* f = QorIPrtContainer_var(static_cast<QorBaseUnknown*>(cont))->GetGeometricContainer();
  const int bends = static_cast<int>(strip.zones.size());
  std::vector<QorISpecObject_var> walls, bendFeatures;
  for (int i = 0; i <= bends; ++i) {
    walls.push_back(ShmMapTestCreate(cont));
    if (i < bends) bendFeatures.push_back(ShmMapTestCreate(cont));
  }
  for (int n = 0; n + 1 < 2 * bends + 1; ++n) ShmMapTestPartDef().links.push_back({n, n + 1});
  for (int i = 0; i < bends; ++i) {
    ShmMapTestData& d = ShmMapTestDataOf(bendFeatures[i]);
    d.wall1 = walls[i];
    d.wall2 = walls[i + 1];
    d.angle = 90.0;
    d.length = kL;
    d.axis = strip.axes[i];
  }
  std::vector<QorBody*> wallBodies, zoneBodies;
  for (const TopoDS_Shape& s : strip.walls) wallBodies.push_back(QorOcct::MakeBody(f, s));
  for (const TopoDS_Shape& s : strip.zones) zoneBodies.push_back(QorOcct::MakeBody(f, s));

  Run run;
  std::vector<std::unique_ptr<Results>> results;
  auto wall = [&](int i) {
    Results* before = results.empty() ? nullptr : results.back().get();
    results.emplace_back(new Results(f));
    Results& r = *results.back();
    QorIShmMapListTransfo_var list = ShmMapTestDataOf(walls[i]).list;
    list->RemoveAllTransfos();
    QorIShmMapServices_var(walls[i])->FlatWall(cont, QorBody_var(wallBodies[i]), before ? before->ufd : QorBody_var(),
                                                before ? before->ufp : QorBody_var(), before ? before->fp : QorBody_var(),
                                                r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4, list);
  };
  auto bend = [&](int i) {
    Results* before = results.back().get();
    results.emplace_back(new Results(f));
    Results& r = *results.back();
    QorIShmMapListTransfo_var list = ShmMapTestDataOf(bendFeatures[i]).list;
    list->RemoveAllTransfos();
    QorIShmMapServices_var(bendFeatures[i])
        ->FlatBend(cont, QorBody_var(zoneBodies[i]), before->ufd, before->ufp, before->fp, QorBody_var(), QorBody_var(),
                   r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4, list);
  };
  if (share) share->Begin();
  // The part's feature order: wall, wall, bend, wall, bend ... each build on the results of the one before.
  auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuMs();
  wall(0);
  double bendTime = 0.0;
  for (int i = 0; i < bends; ++i) {
    wall(i + 1);
    auto b0 = std::chrono::steady_clock::now();
    bend(i);
    bendTime += Ms(std::chrono::steady_clock::now() - b0);
  }
  auto t2 = std::chrono::steady_clock::now();
  run.cpu = CpuMs() - c0;
  if (share) share->End();
  run.first = bendTime;
  run.all = Ms(t2 - t0);
  const Results& last = *results.back();
  run.volume = last.fp->GetVolume();
  run.domains = last.fp->GetNumberOfDomains();
  run.length = last.fp->GetBoundingBox().GetDy();
  // The moves of the walls, as the bends stored them.
  run.wallMoves.push_back(QorMathTransformation());
  for (int i = 1; i <= bends; ++i) {
    QorIShmMapTransfo_var t;
    QorIShmMapRequirements_var(bendFeatures[0])->GetTransfo(walls[i], t);
    double c[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    if (QorIShmMapTransfoRig_var rig = QorIShmMapTransfoRig_var(t)) rig->GetMatrix(c);
    run.wallMoves.push_back(QorMathTransformation(c));
  }
  results.clear();
  QorSession::GetPtrSession()->CloseAll();
  ShmMapTestReset();
  return run;
}

// The same solids by plain kernel calls: each wall moved, each bend's developed box, fused one by one (and
// unified, as the platform's boolean does).
// Glue: the kernel's glue mode for bodies sharing only faces; unifyEach: faces unified after each fusion
// (as the platform's boolean does) rather than once at the end.
TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b, bool glue)
{
  BRepAlgoAPI_Fuse op;
  TopTools_ListOfShape args, tools;
  args.Append(a);
  tools.Append(b);
  op.SetArguments(args);
  op.SetTools(tools);
  if (glue) op.SetGlue(BOPAlgo_GlueShift);
  op.Build();
  return op.Shape();
}

TopoDS_Shape Unify(const TopoDS_Shape& s)
{
  ShapeUpgrade_UnifySameDomain u(s);
  u.Build();
  return u.Shape();
}

double PlainKernel(const Strip& strip, const std::vector<QorMathTransformation>& moves, double& oVolume, bool glue = false,
                   bool unifyEach = true, double* oCpu = nullptr)
{
  const double c0 = CpuMs();
  const int bends = static_cast<int>(strip.zones.size());
  auto t0 = std::chrono::steady_clock::now();
  TopoDS_Shape flat;
  for (int i = 0; i <= bends; ++i) {
    double c[12];
    moves[i].GetCoef(c);
    gp_Trsf t;
    t.SetValues(c[0], c[3], c[6], c[9], c[1], c[4], c[7], c[10], c[2], c[5], c[8], c[11]);
    TopoDS_Shape wall = BRepBuilderAPI_Transform(strip.walls[i], t, Standard_True).Shape();
    flat = flat.IsNull() ? wall : Fuse(flat, wall, glue);
    if (unifyEach) flat = Unify(flat);
    if (i < bends) {
      // The developed bend: x in [R, R + t], along y from the end of the wall before it.
      const double y0 = -kLeg + i * (kLeg + kL) + kLeg;
      TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(kR, y0, 0), gp_Pnt(kR + kT, y0 + kL, kW)).Shape();
      flat = Fuse(flat, box, glue);
      if (unifyEach) flat = Unify(flat);
    }
  }
  if (!unifyEach) flat = Unify(flat);
  auto t1 = std::chrono::steady_clock::now();
  if (oCpu) *oCpu += CpuMs() - c0;
  GProp_GProps g;
  BRepGProp::VolumeProperties(flat, g);
  oVolume = g.Mass();
  return Ms(t1 - t0);
}
}  // namespace

int main(int argc, char** argv)
{
  const int bends = argc > 1 ? std::atoi(argv[1]) : 20;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  StartProfiler("qor_sheetmapping_bench");
  const Strip strip = MakeStrip(bends);
  Run warm = UnfoldThroughServices(strip, nullptr);
  const double expectedLength = (bends + 1) * kLeg + bends * kL;
  std::printf("strip of %d walls and %d bends: flat pattern %d domain(s), %.4f long (expected %.4f), %.3f mm3 "
              "(expected %.3f)\n",
              bends + 1, bends, warm.domains, warm.length, expectedLength, warm.volume, expectedLength * kT * kW);
  Share ours;
  double all = 0, bendsOnly = 0, cpu = 0;
  for (int i = 0; i < repeats; ++i) {
    Share one;
    Run r = UnfoldThroughServices(strip, &one);
    Add(ours, one);
    all += r.all;
    bendsOnly += r.first;
    cpu += r.cpu;
  }
  double plainVolume = 0;
  struct Variant {
    bool glue, each;
    const char* label;
  } variants[] = {{false, true, "plain kernel, same solids"},
                  {true, true, "plain kernel, glue, unify each"},
                  {true, false, "plain kernel, glue, unify once"},
                  {false, false, "plain kernel, unify once"}};
  double plainCpu = 0;
  for (const Variant& v : variants) {
    Share share;
    double ms = 0, c = 0;
    share.Begin();
    for (int i = 0; i < repeats; ++i) ms += PlainKernel(strip, warm.wallMoves, plainVolume, v.glue, v.each, &c);
    share.End();
    if (&v == &variants[0]) plainCpu = c / repeats;
    Report(v.label, ms / repeats, c / repeats, share);
  }
  std::printf("plain kernel flat pattern: %.3f mm3\n", plainVolume);
  Report("whole flat pattern (41 builds)", all / repeats, cpu / repeats, ours);
  std::printf("%-36s wall %9.2f ms\n", "of which the 20 bends' builds", bendsOnly / repeats);
  std::printf("our layer over the plain kernel (cpu): %+.1f %%\n", 100.0 * (cpu / repeats / plainCpu - 1.0));
  return warm.domains == 1 ? 0 : 1;
}
