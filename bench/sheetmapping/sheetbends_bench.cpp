// Sheet-metal bends benchmark: a tray of N real walls (t 2) - a base 30 k long and 50 wide, and N - 1 flaps
// 20 wide and 30 high standing along its two long edges, 10 apart - each flap bent to the base by a real
// bend (R 4), made through the feature factory and built by the part's update.
// Each phase ends when the solids the user sees exist: the part's update, then the first reads of the last
// bend's folded and flattened outputs (made when read: the assembly of the pieces), in one span; the update
// alone and the first reads alone are printed too. Phases: the first update; the unfolding (the flat-pattern
// builds of every wall and bend run again); the update after one flap's height changed (the middle flap,
// 30 -> 35, its sketch edited); the update after the middle bend's radius changed (4 -> 6, as its panel sets
// it); the update after a thickness change (2 -> 3), which rebuilds every wall and bend. Each phase's views
// are checked against the tray's closed form (volume to 1e-9 relative, one solid each, bounding box), made
// again by the phase (other bodies than those the phase before showed: the folded one too unless the phase
// remakes the flattened view alone), and against the kernel floor, run after it in the same repeat: the same
// pieces (the unmerged views, copied) put together by one glued multi-argument fuse each, folded and flat, as
// our assembly does. The views read after the unfolding and the edits of a flap or a bend are put together
// from the assemblies kept by the phase before (no piece, or those the edit changed, fused again), which the
// floor does not do: no ratio to the floor is printed for them, and the bend's edit is set against the
// flap's. A failed check prints FAILED and the run exits with 1. Then the switch of the part between its folded
// and flattened views (a tray of 50 walls and 49 bends: with the parameters, 100 features; 0 leaves it out).
// A sampling profiler gives the kernel's share of each phase.
// `save PATH [walls]` saves the tray as the factory made it instead (the large-part tests' document).
// `savebuilt PATH [walls]` builds the tray, then times its save (the read-back check included), a second
// save with nothing changed, and prints the file's size; opening it and the first measure are timed from
// outside, as a user runs them: `open PATH` opens the saved tray and reads its last bend's folded and flat
// outputs (made by that read), timed inside too and checked against the closed form
// (bench/sheetmapping/saveopen.sh); `openupdate PATH` opens it and times its first update and the first
// reads of both outputs, counting what that update builds; `openedit PATH` opens it, updates it, reads it
// folded, flat and folded again, then times the edit of its middle bend's radius to the solid.
#include "QorIBend.h"
#include "QorIShfFactory.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmManageView.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "../support/QorBenchSampler.h"
#include "../support/QorBenchUpdate.h"
#include "ShfTray.h"

#include <BOPAlgo_GlueEnum.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace QorBench;
using ShfTray::kBase;
using ShfTray::kLeg;
using ShfTray::kPitch;
using ShfTray::kR;
using ShfTray::kT;
using ShfTray::kW;

double CpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, double ms, double cpu, const Share& s)
{
  std::printf("%-44s wall %9.2f ms   cpu %8.2f ms\n", what, ms, cpu);
  double t = double(std::max(1L, s.Total()));
  std::printf("%-44s kernel %5.1f %%   our layer %5.1f %%   driver %5.1f %%   other %4.1f %%   (%ld samples)\n", "",
              100 * s.s[kKernel] / t, 100 * s.s[kPlatform] / t, 100 * s.s[kDriver] / t, 100 * s.s[kUnknown] / t,
              s.Total());
}

QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView) { return ShfTray::OutputBody(iFeature, iView); }

// The diagnostic of the update's error, "" when none.
std::string Update(const QorISpecObject_var& iPart) { return UpdatePart(iPart); }

struct Tray : ShfTray::Tray {
  QorDocument* doc = nullptr;
  QorISpecObject_var part;
};

// The tray of n walls in a new part document (see ShfTray.h).
Tray MakeTray(int n)
{
  QorSession::GetPtrSession()->CloseAll();
  Tray s;
  s.doc = QorDocumentServices::New("QorPart");
  QorIContainer_var cont(s.doc->GetSpecContainer(), QorAdopt);
  s.part = QorISpecObject_var(s.doc->GetRoots()[1].Ptr());
  static_cast<ShfTray::Tray&>(s) = ShfTray::Make(cont, s.part, n);
  return s;
}

// Every flat-pattern build of the tray made out of date: the next update unfolds again.
void Unfold(Tray& ioTray)
{
  for (auto* list : {&ioTray.walls, &ioTray.bends})
    for (const QorISpecObject_var& f : *list) {
      QorISpecObject_var flat;
      QorIShmFeature_var(static_cast<QorBaseUnknown*>(f))->GetComponent(1, flat);
      if (flat) flat->SetUpToDate(0);
    }
}

struct Timed {
  double ms = 0, cpu = 0;
  Share share;
  void Add(const std::function<void()>& iRun)
  {
    Share s;
    s.Begin();
    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    iRun();
    ms += Ms(std::chrono::steady_clock::now() - t0);
    cpu += CpuMs() - c0;
    s.End();
    for (int k = 0; k < kOwners; ++k) share.s[k] += s.s[k];
  }
};

double Median(std::vector<double> v)
{
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A phase's runs: the update, the first reads of the last bend's folded and flat views (the assembly that
// makes them), both together, the kernel floor on the same pieces.
struct Phase {
  const char* name = "";
  bool flatOnly = false;  // the phase remakes the flattened view alone: its floor is the flat fuse
  bool fromKept = false;  // its views come from the kept assemblies: the floor, fusing every piece, is no match
  const Phase* against = nullptr;  // the phase its total is set against, when not the floor
  std::vector<double> total, totalCpu, update, reads, foldedReads, flatReads;
  std::vector<double> floor, floorCpu, foldedFloor, flatFloor, flatFloorCpu;
  Share share;
};

void PrintPhase(const Phase& p)
{
  const double total = Median(p.total), floor = Median(p.flatOnly ? p.flatFloor : p.floor);
  const double floorCpu = Median(p.flatOnly ? p.flatFloorCpu : p.floorCpu);
  char ratio[160];
  if (p.against) {
    const double other = Median(p.against->total), otherCpu = Median(p.against->totalCpu);
    std::snprintf(ratio, sizeof ratio, "ours / %s %.2f (cpu %.2f)", p.against->name, other > 0 ? total / other : 0.0,
                  otherCpu > 0 ? Median(p.totalCpu) / otherCpu : 0.0);
  } else if (p.fromKept) {
    std::snprintf(ratio, sizeof ratio, "no ratio: ours from the kept assemblies");
  } else {
    std::snprintf(ratio, sizeof ratio, "ours / floor %.2f (cpu %.2f)", floor > 0 ? total / floor : 0.0,
                  floorCpu > 0 ? Median(p.totalCpu) / floorCpu : 0.0);
  }
  std::printf("%-18s total %9.2f (cpu %9.2f)   update %9.2f   first reads %9.2f   floor %8.2f (cpu %8.2f)%s   %s\n",
              p.name, total, Median(p.totalCpu), Median(p.update), Median(p.reads), floor, floorCpu,
              p.flatOnly ? " flat" : "", ratio);
  std::printf("%-18s of which folded: first read %8.2f, floor %8.2f; flat: first read %8.2f, floor %8.2f\n", "",
              Median(p.foldedReads), Median(p.foldedFloor), Median(p.flatReads), Median(p.flatFloor));
  double t = double(std::max(1L, p.share.Total()));
  std::printf("%-18s kernel %5.1f %%   our layer %5.1f %%   driver %5.1f %%   other %4.1f %%   (%ld samples)\n", "",
              100 * p.share.s[kKernel] / t, 100 * p.share.s[kPlatform] / t, 100 * p.share.s[kDriver] / t,
              100 * p.share.s[kUnknown] / t, p.share.Total());
}

struct Span {
  double updateMs = 0, updateCpu = 0, readMs = 0, readCpu = 0, foldedReadMs = 0;
  std::string error;
  QorBody *folded = nullptr, *flat = nullptr;
};

// The part's update, then the first reads of the last bend's folded and flattened outputs, which make them:
// the span ends when the solids the user sees exist.
Span UpdateAndRead(const Tray& iTray, Share& ioShare)
{
  Span sp;
  Share s;
  s.Begin();
  const double c0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  sp.error = Update(iTray.part);
  const double c1 = CpuMs();
  const auto t1 = std::chrono::steady_clock::now();
  if (sp.error.empty()) sp.folded = Output(iTray.bends.back(), QorShmViewFolded);
  sp.foldedReadMs = Ms(std::chrono::steady_clock::now() - t1);
  if (sp.error.empty()) sp.flat = Output(iTray.bends.back(), QorShmViewFlat);
  const double c2 = CpuMs();
  const auto t2 = std::chrono::steady_clock::now();
  s.End();
  for (int k = 0; k < kOwners; ++k) ioShare.s[k] += s.s[k];
  sp.updateMs = Ms(t1 - t0);
  sp.updateCpu = c1 - c0;
  sp.readMs = Ms(t2 - t1);
  sp.readCpu = c2 - c1;
  return sp;
}

// One function a phase, kept apart (no inlining, merging or tail call) so that an instruction counter tells
// them apart (instructions.sh).
#define QOR_PHASE(Name)                                      \
  [[gnu::noipa]] Span Name(const Tray& iTray, Share& ioShare) \
  {                                                          \
    Span sp = UpdateAndRead(iTray, ioShare);                 \
    asm volatile("" ::: "memory");                           \
    return sp;                                               \
  }
QOR_PHASE(PhaseFirstUpdate)
QOR_PHASE(PhaseUnfolding)
QOR_PHASE(PhaseFlapEdited)
QOR_PHASE(PhaseBendRadius)
QOR_PHASE(PhaseThicknessChange)
#undef QOR_PHASE

// What the user sees after a phase: the last bend's folded and flattened merged views, each made at its first
// read. Its closed form: the base, and per flap its plate and bend zone (a quarter ring folded, the developed
// strip flat) less the base's notch under the zone (folded) and the two extremity reliefs (each the axial
// relief length across, the setback and the radial relief length deep, through the thickness); the bend
// allowance from the DIN K factor.
constexpr double kReliefAxial = 2.0, kReliefRadial = 1.0;

double DinK(double iR, double iT)
{
  const double y = std::min(std::max(20 * iR, iT) / iT, 100.0);
  return std::log(y) / std::log(100.0) * 0.5;
}

struct Expected {
  double folded = 0, flat = 0;
  double foldedLow[3] = {0, 0, 0}, foldedHigh[3] = {0, 0, 0}, flatLow[3] = {0, 0, 0}, flatHigh[3] = {0, 0, 0};
};

// The tray of n walls of thickness t, flap iLonger (none when < 0) 5 higher, flap iBent's bend (none when < 0)
// of radius iRadius.
Expected ClosedForm(int n, double t, int iLonger, int iBent = -1, double iRadius = kR)
{
  Expected e;
  const int pairs = n / 2, flaps = n - 1;
  const double length = kPitch * pairs;
  e.folded = e.flat = length * kBase * t;
  double front = 0, back = kBase, top = std::max(kLeg, t);
  for (int i = 0; i < flaps; ++i) {
    const double r = i == iBent ? iRadius : kR;
    const double s = r + t, l = (r + DinK(r, t) * t) * QorPI / 2;
    const double relief = 2 * kReliefAxial * (s + kReliefRadial) * t;
    const double leg = i == iLonger ? kLeg + 5 : kLeg;
    e.folded += (leg - s) * kW * t + QorPI / 4 * ((r + t) * (r + t) - r * r) * kW - s * kW * t - relief;
    e.flat += (leg - 2 * s + l) * kW * t - relief;
    const double reach = leg - 2 * s + l;  // beyond the base's edge, flat
    if (i % 2 == 0) front = std::min(front, -reach);
    else back = std::max(back, kBase + reach);
    top = std::max(top, leg);
  }
  const double foldedHigh[3] = {length, kBase, top}, flatLow[3] = {0, front, 0}, flatHigh[3] = {length, back, t};
  for (int k = 0; k < 3; ++k) {
    e.foldedHigh[k] = foldedHigh[k];
    e.flatLow[k] = flatLow[k];
    e.flatHigh[k] = flatHigh[k];
  }
  return e;
}

int Solids(const TopoDS_Shape& iShape)
{
  int n = 0;
  for (TopExp_Explorer e(iShape, TopAbs_SOLID); e.More(); e.Next()) ++n;
  return n;
}

int Solids(QorBody* iBody) { return iBody ? Solids(QorOcct::BodyShape(iBody)) : 0; }

// The checks of a phase's views against the closed form (and the floor's volumes, when given: the same
// pieces fused, so to 1e-9 relative); false, with the failures printed, when one fails.
bool Check(const char* iPhase, QorBody* iFolded, QorBody* iFlat, const Expected& iExpected,
           const double* iFloor = nullptr)
{
  bool right = true;
  auto fail = [&](const char* what, double got, double expected) {
    std::printf("FAILED %s: %s %.9f, expected %.9f\n", iPhase, what, got, expected);
    right = false;
  };
  const char* names[2] = {"folded", "flat"};
  QorBody* bodies[2] = {iFolded, iFlat};
  const double volumes[2] = {iExpected.folded, iExpected.flat};
  const double* lows[2] = {iExpected.foldedLow, iExpected.flatLow};
  const double* highs[2] = {iExpected.foldedHigh, iExpected.flatHigh};
  for (int v = 0; v < 2; ++v) {
    if (!bodies[v]) {
      std::printf("FAILED %s: no %s solid\n", iPhase, names[v]);
      right = false;
      continue;
    }
    const double volume = bodies[v]->GetVolume();
    std::string what = std::string(names[v]) + " volume";
    if (std::fabs(volume - volumes[v]) > 1e-9 * volumes[v]) fail(what.c_str(), volume, volumes[v]);
    if (iFloor && std::fabs(volume - iFloor[v]) > 1e-9 * iFloor[v])
      fail((what + " against the floor").c_str(), volume, iFloor[v]);
    const int solids = Solids(bodies[v]);
    if (solids != 1) fail((std::string(names[v]) + " solids").c_str(), solids, 1);
    QorMathBox box;
    bodies[v]->GetBoundingBox(box);
    const double low[3] = {box.GetLow().GetX(), box.GetLow().GetY(), box.GetLow().GetZ()};
    const double high[3] = {box.GetHigh().GetX(), box.GetHigh().GetY(), box.GetHigh().GetZ()};
    for (int k = 0; k < 3; ++k) {
      const std::string axis = std::string(names[v]) + " box " + "xyz"[k];
      if (std::fabs(low[k] - lows[v][k]) > 1e-6) fail((axis + " low").c_str(), low[k], lows[v][k]);
      if (std::fabs(high[k] - highs[v][k]) > 1e-6) fail((axis + " high").c_str(), high[k], highs[v][k]);
    }
  }
  return right;
}

// The kernel floor: each view's pieces (the last bend's unmerged views, copied, so that the fuse shares no
// topology with ours) put together as our assembly does: one glued multi-argument fuse, fuzzy, run in
// parallel, then unified.
struct FloorRun {
  double ms = 0, cpu = 0, foldedMs = 0, foldedCpu = 0, volume[2] = {0, 0};
  int solids[2] = {0, 0}, pieces[2] = {0, 0};
  bool done = false;
};

constexpr double kFuzzy = 1.0e-5;  // our booleans' fuzzy value

FloorRun KernelFloor(const Tray& iTray)
{
  FloorRun f;
  std::vector<TopoDS_Shape> views[2];
  for (int v = 0; v < 2; ++v) {
    QorBody* pieces = Output(iTray.bends.back(), v ? QorShmViewUnmergedFlat : QorShmViewUnmergedFolded);
    if (!pieces) return f;
    for (TopExp_Explorer e(QorOcct::BodyShape(pieces), TopAbs_SOLID); e.More(); e.Next())
      views[v].push_back(BRepBuilderAPI_Copy(e.Current()).Shape());
    f.pieces[v] = int(views[v].size());
    if (views[v].empty()) return f;
  }
  f.done = true;
  TopoDS_Shape results[2];
  const double c0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  for (int v = 0; v < 2; ++v) {
    TopTools_ListOfShape args, tools;
    args.Append(views[v].front());
    for (size_t i = 1; i < views[v].size(); ++i) tools.Append(views[v][i]);
    BRepAlgoAPI_Fuse op;
    op.SetArguments(args);
    op.SetTools(tools);
    op.SetNonDestructive(Standard_True);
    op.SetFuzzyValue(kFuzzy);
    op.SetRunParallel(Standard_True);
    op.SetGlue(BOPAlgo_GlueShift);
    op.Build();
    if (!op.IsDone() || op.HasErrors()) {
      f.done = false;
      continue;
    }
    ShapeUpgrade_UnifySameDomain unify(op.Shape(), Standard_True, Standard_True, Standard_False);
    unify.Build();
    results[v] = unify.Shape();
    if (v == 0) f.foldedMs = Ms(std::chrono::steady_clock::now() - t0), f.foldedCpu = CpuMs() - c0;
  }
  f.ms = Ms(std::chrono::steady_clock::now() - t0);
  f.cpu = CpuMs() - c0;
  for (int v = 0; v < 2; ++v) {
    if (results[v].IsNull()) continue;
    GProp_GProps g;
    BRepGProp::VolumeProperties(results[v], g);
    f.volume[v] = g.Mass();
    f.solids[v] = Solids(results[v]);
  }
  return f;
}

// The figures of a tray as the large-part tests compare them.
void PrintFigures(const char* iWhat, const ShfTray::Figures& f)
{
  auto box = [](const QorMathBox& b) {
    char text[200];
    std::snprintf(text, sizeof text, "(%.6f %.6f %.6f / %.6f %.6f %.6f)", b.GetLow().GetX(), b.GetLow().GetY(),
                  b.GetLow().GetZ(), b.GetHigh().GetX(), b.GetHigh().GetY(), b.GetHigh().GetZ());
    return std::string(text);
  };
  std::printf("%s: folded %.6f mm3 %s, %d faces, %d edges, names %016llx\n", iWhat, f.folded, box(f.foldedBox).c_str(),
              f.foldedNames.faces, f.foldedNames.edges, static_cast<unsigned long long>(f.foldedNames.digest));
  std::printf("%s: flat %.6f mm3 %s, %d faces, %d edges, names %016llx\n", iWhat, f.flat, box(f.flatBox).c_str(),
              f.flatNames.faces, f.flatNames.edges, static_cast<unsigned long long>(f.flatNames.digest));
  std::printf("%s: every output's names %016llx\n", iWhat, static_cast<unsigned long long>(f.all));
}

// save PATH [walls]: the tray (41 walls by default) saved as a part document as the factory made it, then
// built, its figures printed.
int Save(const char* iPath, int iWalls)
{
  Tray s = MakeTray(iWalls);
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::SaveAs(s.doc, QorUnicodeString(iPath), &message))) {
    std::printf("not saved: %s\n", message.ToUtf8().c_str());
    return 1;
  }
  const std::string error = Update(s.part);
  if (!error.empty()) {
    std::printf("update: %s\n", error.c_str());
    return 1;
  }
  PrintFigures("saved", ShfTray::Measure(s));
  QorSession::GetPtrSession()->CloseAll();
  return 0;
}

// savebuilt PATH [walls]: the tray built, then saved (timed), saved again unchanged (timed); the file's size.
int SaveBuilt(const char* iPath, int iWalls)
{
  Tray s = MakeTray(iWalls);
  const std::string error = Update(s.part);
  if (!error.empty()) {
    std::printf("update: %s\n", error.c_str());
    return 1;
  }
  for (const char* what : {"save", "save unchanged"}) {
    QorUnicodeString message;
    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    if (FAILED(QorDocumentServices::SaveAs(s.doc, QorUnicodeString(iPath), &message))) {
      std::printf("not saved: %s\n", message.ToUtf8().c_str());
      return 1;
    }
    const double ms = Ms(std::chrono::steady_clock::now() - t0), cpu = CpuMs() - c0;
    std::printf("%d walls %-16s wall %9.2f ms   cpu %8.2f ms\n", iWalls, what, ms, cpu);
  }
  if (FILE* f = std::fopen(iPath, "rb")) {
    std::fseek(f, 0, SEEK_END);
    std::printf("%d walls file %ld bytes\n", iWalls, std::ftell(f));
    std::fclose(f);
  }
  PrintFigures("saved", ShfTray::Measure(s));
  QorSession::GetPtrSession()->CloseAll();
  return 0;
}

// The saved tray's last bend (the highest number) and its number of bends.
QorISpecObject_var LastBend(const QorIContainer_var& iContainer, int& oBends)
{
  QorListValQorBaseUnknown_var* members = iContainer->ListMembers("QorISpecObject");
  QorISpecObject_var last;
  int lastNumber = -1;
  oBends = 0;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    if (!m || m->IsStartUp() || m->GetType().ToUtf8() != "Bend") continue;
    ++oBends;
    const std::string name = m->GetName().ToUtf8();
    const size_t dot = name.rfind('.');
    const int number = dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
    if (number > lastNumber) last = m, lastNumber = number;
  }
  delete members;
  return last;
}

// The saved tray at iPath opened; null, said, when it does not open.
QorDocument* Opened(const char* iPath)
{
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::Open(QorUnicodeString(iPath), doc, &message))) {
    std::printf("not opened: %s\n", message.ToUtf8().c_str());
    return nullptr;
  }
  return doc;
}

// open PATH: the saved tray opened, then its last bend's folded and flat outputs measured (volume, box).
int OpenAndMeasure(const char* iPath)
{
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuMs();
  QorDocument* doc = Opened(iPath);
  if (!doc) return 1;
  const double openMs = Ms(std::chrono::steady_clock::now() - t0), openCpu = CpuMs() - c0;
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  int bends = 0;
  const QorISpecObject_var last = LastBend(cont, bends);
  QorBody* bodies[2] = {nullptr, nullptr};
  const double c1 = CpuMs();
  const auto t1 = std::chrono::steady_clock::now();
  for (int v = 0; v < 2; ++v)
    if (last) bodies[v] = Output(last, v ? QorShmViewFlat : QorShmViewFolded);
  const double ms = Ms(std::chrono::steady_clock::now() - t0), cpu = CpuMs() - c0;
  const double readMs = Ms(std::chrono::steady_clock::now() - t1), readCpu = CpuMs() - c1;
  std::printf("open                 wall %9.2f ms   cpu %8.2f ms\n", openMs, openCpu);
  std::printf("first reads          wall %9.2f ms   cpu %8.2f ms\n", readMs, readCpu);
  std::printf("open and measure     wall %9.2f ms   cpu %8.2f ms\n", ms, cpu);
  // The tray as saved: one bend a flap, thickness 2.
  const int walls = last ? bends + 1 : 0;
  std::printf("%d walls: folded %.6f mm3, flat %.6f mm3\n", walls, bodies[0] ? bodies[0]->GetVolume() : 0.0,
              bodies[1] ? bodies[1]->GetVolume() : 0.0);
  const bool right = walls >= 2 && Check("open", bodies[0], bodies[1], ClosedForm(walls, kT, -1));
  if (!right) std::printf("FAILED\n");
  return right ? 0 : 1;
}

// openupdate PATH: the saved tray opened, then its stored results read back and its first update, timed
// together; the objects that update built counted (their build stamps moved), and named when
// QOR_BENCH_LIST_BUILT is set.
int OpenAndUpdate(const char* iPath)
{
  QorDocument* doc = Opened(iPath);
  if (!doc) return 1;
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  std::vector<QorISpecObject_var> objects;
  QorISpecObject_var part(doc->GetRoots()[1].Ptr());
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var m{(*members)[i]})
      if (!m->IsStartUp()) objects.push_back(m);
  delete members;
  if (!part) {
    std::printf("no part\n");
    return 1;
  }
  // The stored results read back first: what that marks up to date is no build.
  const double c0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));
  std::vector<unsigned long long> stamps;
  for (auto& o : objects) stamps.push_back(QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(o)));
  const std::string error = Update(part);
  const double updateMs = Ms(std::chrono::steady_clock::now() - t0), updateCpu = CpuMs() - c0;
  int bends = 0;
  const QorISpecObject_var last = error.empty() ? LastBend(cont, bends) : QorISpecObject_var();
  QorBody* bodies[2] = {nullptr, nullptr};
  for (int v = 0; v < 2; ++v)
    if (last) bodies[v] = Output(last, v ? QorShmViewFlat : QorShmViewFolded);
  const double ms = Ms(std::chrono::steady_clock::now() - t0), cpu = CpuMs() - c0;
  if (!error.empty()) {
    std::printf("update: %s\n", error.c_str());
    return 1;
  }
  int built = 0;
  const bool list = std::getenv("QOR_BENCH_LIST_BUILT") != nullptr;
  for (size_t i = 0; i < objects.size(); ++i)
    if (QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(objects[i])) != stamps[i]) {
      ++built;
      if (list) std::printf("built %s\n", objects[i]->GetName().ToUtf8().c_str());
    }
  std::printf("first update after open wall %9.2f ms   cpu %8.2f ms   %d of %zu objects built\n", updateMs, updateCpu,
              built, objects.size());
  std::printf("and first reads        wall %9.2f ms   cpu %8.2f ms\n", ms, cpu);
  const bool right = last && Check("openupdate", bodies[0], bodies[1], ClosedForm(bends + 1, kT, -1));
  if (!right) std::printf("FAILED\n");
  return right ? 0 : 1;
}

// openedit PATH: the saved tray opened and updated, then looked at as a user does: its solid read folded, shown
// flat and read, folded again and read; then the middle bend's radius set to 5 as its panel sets it, and the
// edit timed from the new value to the solid: the part's update and the first read of its folded output.
int OpenAndEdit(const char* iPath)
{
  QorDocument* doc = Opened(iPath);
  if (!doc) return 1;
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  QorISpecObject_var part(doc->GetRoots()[1].Ptr());
  int bends = 0;
  const QorISpecObject_var last = part ? LastBend(cont, bends) : QorISpecObject_var();
  const int middle = bends / 2;  // a flap's index; its bend is Bend.<middle + 1>
  const std::string name = "Bend." + std::to_string(middle + 1);
  QorISpecObject_var bend;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var m{(*members)[i]})
      if (!m->IsStartUp() && m->GetName().ToUtf8() == name) bend = m;
  delete members;
  QorIShmManageView_var views(static_cast<QorBaseUnknown*>(part));
  if (!last || !bend || !views) {
    std::printf("no tray\n");
    return 1;
  }
  std::string error = Update(part);
  for (QorShmViewKind v : {QorShmViewFolded, QorShmViewFlat, QorShmViewFolded}) {
    if (!error.empty()) break;
    QorShmViewKind current = QorShmViewFolded;
    views->GetCurrentView(current);
    if (current != v) views->SwapView(), error = Update(part);
    if (error.empty() && !Output(last, v)) error = "no solid";
  }
  constexpr double kRadius = 5.0;
  const double c0 = CpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  if (error.empty()) ShfTray::StoredFree(bend, "BendRadius", kRadius), error = Update(part);
  QorBody* folded = error.empty() ? Output(last, QorShmViewFolded) : nullptr;
  const double ms = Ms(std::chrono::steady_clock::now() - t0), cpu = CpuMs() - c0;
  if (!error.empty()) {
    std::printf("update: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s radius %.0f to the solid wall %9.2f ms   cpu %8.2f ms\n", name.c_str(), kRadius, ms, cpu);
  const Expected expected = ClosedForm(bends + 1, kT, -1, middle, kRadius);
  const double volume = folded ? folded->GetVolume() : 0.0;
  std::printf("%d walls: folded %.6f mm3 (closed form %.6f)\n", bends + 1, volume, expected.folded);
  const bool right = folded && std::fabs(volume - expected.folded) <= 1e-9 * expected.folded;
  if (!right) std::printf("FAILED\n");
  return right ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc > 2 && std::string(argv[1]) == "openupdate") return OpenAndUpdate(argv[2]);
  if (argc > 2 && std::string(argv[1]) == "openedit") return OpenAndEdit(argv[2]);
  if (argc > 2 && std::string(argv[1]) == "save") return Save(argv[2], argc > 3 ? std::atoi(argv[3]) : 41);
  if (argc > 2 && std::string(argv[1]) == "open") return OpenAndMeasure(argv[2]);
  if (argc > 2 && std::string(argv[1]) == "savebuilt") return SaveBuilt(argv[2], argc > 3 ? std::atoi(argv[3]) : 41);
  const int n = argc > 1 ? std::atoi(argv[1]) : 21;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const int switched = argc > 3 ? std::atoi(argv[3]) : 50;
  StartProfiler("qor_sheetbends_bench");
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%d walls, %d repeats, load average %.2f %.2f %.2f on %ld processors\n", n, repeats, load[0], load[1],
              load[2], sysconf(_SC_NPROCESSORS_ONLN));
  bool right = n >= 2 && repeats >= 1;
  // The flap edited: the middle one, 5 higher; then its bend's radius, 4 -> 6.
  const int edited = (n - 1) / 2;
  constexpr double kEditedRadius = 6.0;
  const Expected built = ClosedForm(n, kT, -1), longer = ClosedForm(n, kT, edited),
                 bent = ClosedForm(n, kT, edited, edited, kEditedRadius),
                 thicker = ClosedForm(n, 3, edited, edited, kEditedRadius);
  std::printf("closed form: folded %.6f mm3, flat %.6f mm3; flap %d 5 higher %.6f / %.6f; its bend R %.0f %.6f / "
              "%.6f; thickness 3 %.6f / %.6f\n",
              built.folded, built.flat, edited + 1, longer.folded, longer.flat, kEditedRadius, bent.folded, bent.flat,
              thicker.folded, thicker.flat);

  Phase first, unfold, edit, radius, change;
  first.name = "first update";
  unfold.name = "unfolding";
  unfold.flatOnly = unfold.fromKept = true;
  edit.name = "one flap edited";
  edit.fromKept = true;
  radius.name = "one bend's radius";
  radius.fromKept = true;
  radius.against = &edit;
  change.name = "thickness change";
  Timed swap;
  // The views the phase before showed, held so that no new body takes their place.
  QorBody_var shown[2];
  // A phase's figures, its views checked against the closed form and against those the phase before showed,
  // then the kernel floor on its pieces.
  auto record = [&](Phase& ioPhase, const Span& iSpan, const Tray& iTray, const Expected& iExpected, int iRepeat) {
    if (!iSpan.error.empty()) {
      std::printf("FAILED %s: %s\n", ioPhase.name, iSpan.error.c_str());
      right = false;
      return;
    }
    QorBody* const views[2] = {iSpan.folded, iSpan.flat};
    for (int v = ioPhase.flatOnly ? 1 : 0; v < 2; ++v)
      if (views[v] && views[v] == shown[v].Ptr()) {
        std::printf("FAILED %s: the %s view was not made again\n", ioPhase.name, v ? "flat" : "folded");
        right = false;
      }
    for (int v = 0; v < 2; ++v) shown[v] = views[v];
    ioPhase.update.push_back(iSpan.updateMs);
    ioPhase.reads.push_back(iSpan.readMs);
    ioPhase.foldedReads.push_back(iSpan.foldedReadMs);
    ioPhase.flatReads.push_back(iSpan.readMs - iSpan.foldedReadMs);
    ioPhase.total.push_back(iSpan.updateMs + iSpan.readMs);
    ioPhase.totalCpu.push_back(iSpan.updateCpu + iSpan.readCpu);
    const FloorRun f = KernelFloor(iTray);
    if (!f.done || f.solids[0] != 1 || f.solids[1] != 1) {
      std::printf("FAILED %s: kernel floor %s, %d folded and %d flat solids\n", ioPhase.name,
                  f.done ? "done" : "failed", f.solids[0], f.solids[1]);
      right = false;
    }
    ioPhase.floor.push_back(f.ms);
    ioPhase.floorCpu.push_back(f.cpu);
    ioPhase.foldedFloor.push_back(f.foldedMs);
    ioPhase.flatFloor.push_back(f.ms - f.foldedMs);
    ioPhase.flatFloorCpu.push_back(f.cpu - f.foldedCpu);
    right = Check(ioPhase.name, iSpan.folded, iSpan.flat, iExpected, f.volume) && right;
    if (iRepeat == 0)
      std::printf("%-18s folded %.6f mm3 (floor %.6f, %d pieces), flat %.6f mm3 (floor %.6f, %d pieces)\n",
                  ioPhase.name, iSpan.folded ? iSpan.folded->GetVolume() : 0.0, f.volume[0], f.pieces[0],
                  iSpan.flat ? iSpan.flat->GetVolume() : 0.0, f.volume[1], f.pieces[1]);
  };
  for (int r = 0; r < repeats; ++r) {
    Tray s = MakeTray(n);
    record(first, PhaseFirstUpdate(s, first.share), s, built, r);
    Unfold(s);
    record(unfold, PhaseUnfolding(s, unfold.share), s, built, r);
    ShfTray::SetFlapHeight(s.sketches[size_t(edited) + 1], edited, kLeg, kLeg + 5);
    record(edit, PhaseFlapEdited(s, edit.share), s, longer, r);
    ShfTray::StoredFree(s.bends[size_t(edited)], "BendRadius", kEditedRadius);
    record(radius, PhaseBendRadius(s, radius.share), s, bent, r);
    ShfTray::StoredFree(s.shePart, "Thickness", 3);
    record(change, PhaseThicknessChange(s, change.share), s, thicker, r);
    for (QorBody_var& b : shown) b = QorBody_var();
    QorSession::GetPtrSession()->CloseAll();
  }

  if (switched > 0) {
    Tray big = MakeTray(switched);
    const std::string error = Update(big.part);
    QorIShmManageView_var manager(static_cast<QorBaseUnknown*>(big.part));
    const int features = int(big.walls.size() + big.bends.size()) + 1;
    int swaps = 0;
    for (int r = 0; error.empty() && manager && r < repeats; ++r) {
      swap.Add([&] { swaps += manager->SwapView(); });
      swap.Add([&] { swaps += manager->SwapView(); });
    }
    std::printf("view switch: %d features (walls, bends, parameters), %s, %d of %d switches done\n", features,
                error.empty() ? "built" : error.c_str(), swaps, 2 * repeats);
    if (swaps != 2 * repeats) {
      std::printf("FAILED view switch\n");
      right = false;
    }
    QorSession::GetPtrSession()->CloseAll();
  }

  std::printf("medians of %d runs, ms: total = the update and the first reads of the folded and flat views; the floor "
              "the glued fuse of the same pieces, both views (the flat one alone where only it is made again)\n",
              repeats);
  for (const Phase* p : {&first, &unfold, &edit, &radius, &change}) PrintPhase(*p);
  if (switched > 0) Report("view switch (one way)", swap.ms / (2 * repeats), swap.cpu / (2 * repeats), swap.share);
  if (!right) std::printf("FAILED\n");
  return right ? 0 : 1;
}
