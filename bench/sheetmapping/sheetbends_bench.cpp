// Sheet-metal bends benchmark: a tray of N real walls (t 2) - a base 30 k long and 50 wide, and N - 1 flaps
// 20 wide and 30 high standing along its two long edges, 10 apart - each flap bent to the base by a real
// bend (R 4), made through the feature factory and built by the part's update.
// Measured: the first update (folded and flat patterns); the unfolding alone (the flat-pattern builds of
// every wall and bend run again, the folded results kept); the switch of the part between its folded and
// flattened views (a tray of 50 walls and 49 bends: with the parameters, 100 features); the update after a
// thickness change (2 -> 3), which rebuilds every wall and bend; the update after one flap's height changed
// (the middle flap, 30 -> 35). A sampling profiler gives the kernel's share of each run. Then the kernel
// floor: the same folded and flat solids made by one multi-argument kernel fuse each, and ours divided by it.
// `save PATH [walls]` saves the tray as the factory made it instead (the large-part tests' document).
// `savebuilt PATH [walls]` builds the tray, then times its save (the read-back check included), a second
// save with nothing changed, and prints the file's size; opening it and the first measure are timed from
// outside, as a user runs them: `open PATH` opens the saved tray and measures its last bend's folded and flat
// outputs (the part as it stands), timed inside too (bench/sheetmapping/saveopen.sh); `openupdate PATH` opens it
// and times its first update, counting what that update builds.
#include "QorIBend.h"
#include "QorIShfFactory.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmManageView.h"

#include "QorGeometricObjects/QorBody.h"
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
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopTools_ListOfShape.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>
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
constexpr double kK = 0.400515;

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

// The kernel floor: the tray's folded and flat solids made directly with the kernel, each by one
// multi-argument fuse of its plates and bend zones (rings folded, strips flat), then unified; the bends'
// extremity reliefs are left out. Pieces meet on faces only, so the glue option applies.
struct KernelFigures {
  double foldedMs = 0, flatMs = 0, foldedCpu = 0, flatCpu = 0, folded = 0, flat = 0;
};

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
  return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// One fuse of all pieces (the first as argument, the others as tools), unified.
TopoDS_Shape FuseAll(const std::vector<TopoDS_Shape>& iPieces, bool iGlue, double& oVolume)
{
  TopTools_ListOfShape args, tools;
  args.Append(iPieces.front());
  for (size_t i = 1; i < iPieces.size(); ++i) tools.Append(iPieces[i]);
  BRepAlgoAPI_Fuse op;
  op.SetArguments(args);
  op.SetTools(tools);
  op.SetRunParallel(Standard_True);
  if (iGlue) op.SetGlue(BOPAlgo_GlueShift);
  op.Build();
  ShapeUpgrade_UnifySameDomain unify(op.Shape(), Standard_True, Standard_True, Standard_False);
  unify.Build();
  GProp_GProps g;
  BRepGProp::VolumeProperties(unify.Shape(), g);
  oVolume = g.Mass();
  return unify.Shape();
}

KernelFigures KernelFloor(int iWalls, bool iGlue)
{
  const int pairs = iWalls / 2, flaps = iWalls - 1;
  const double length = kPitch * pairs, setback = kR + kT, developed = (kR + kK * kT) * QorPI / 2;
  // The base without the notches under the bends: its middle strip, and its edge strips between flaps.
  auto base = [&](std::vector<TopoDS_Shape>& pieces) {
    pieces.push_back(Box(0, setback, 0, length, kBase - setback, kT));
    for (int side = 0; side < 2; ++side) {
      const double y0 = side == 0 ? 0 : kBase - setback, y1 = side == 0 ? setback : kBase;
      double x = 0;
      for (int i = side; i < flaps; i += 2) {
        const double x0 = kPitch * (i / 2) + (kPitch - kW) / 2;
        if (x0 > x) pieces.push_back(Box(x, y0, 0, x0, y1, kT));
        x = x0 + kW;
      }
      if (x < length) pieces.push_back(Box(x, y0, 0, length, y1, kT));
    }
  };
  KernelFigures f;
  std::vector<TopoDS_Shape> folded, flat;
  base(folded);
  base(flat);
  for (int i = 0; i < flaps; ++i) {
    const double x0 = kPitch * (i / 2) + (kPitch - kW) / 2, x1 = x0 + kW;
    const bool front = i % 2 == 0;
    // Folded: the flap above the bend, and the quarter ring turned from the flap's end down to the base.
    const double yOut = front ? 0 : kBase, yIn = front ? kT : kBase - kT, yAxis = front ? setback : kBase - setback;
    folded.push_back(Box(x0, std::min(yOut, yIn), setback, x1, std::max(yOut, yIn), kLeg));
    BRepBuilderAPI_MakePolygon section(gp_Pnt(x0, yOut, setback), gp_Pnt(x1, yOut, setback), gp_Pnt(x1, yIn, setback),
                                       gp_Pnt(x0, yIn, setback), Standard_True);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(section.Wire(), Standard_True).Face();
    folded.push_back(BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, yAxis, setback), gp_Dir(1, 0, 0)),
                                           front ? QorPI / 2 : -QorPI / 2)
                         .Shape());
    // Flat: the developed bend zone, then the flap, outwards from the base's setback line.
    const double s = front ? -1 : 1, y0 = yAxis, y1 = yAxis + s * developed, y2 = y1 + s * (kLeg - setback);
    flat.push_back(Box(x0, std::min(y0, y1), 0, x1, std::max(y0, y1), kT));
    flat.push_back(Box(x0, std::min(y1, y2), 0, x1, std::max(y1, y2), kT));
  }
  for (auto [pieces, ms, cpu, volume] :
       {std::make_tuple(&folded, &f.foldedMs, &f.foldedCpu, &f.folded), std::make_tuple(&flat, &f.flatMs, &f.flatCpu, &f.flat)}) {
    const double c0 = CpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    FuseAll(*pieces, iGlue, *volume);
    *ms = Ms(std::chrono::steady_clock::now() - t0);
    *cpu = CpuMs() - c0;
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

// open PATH: the saved tray opened, then its last bend's folded and flat outputs measured (volume, box).
int OpenAndMeasure(const char* iPath)
{
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuMs();
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::Open(QorUnicodeString(iPath), doc, &message))) {
    std::printf("not opened: %s\n", message.ToUtf8().c_str());
    return 1;
  }
  const double openMs = Ms(std::chrono::steady_clock::now() - t0), openCpu = CpuMs() - c0;
  QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  QorISpecObject_var last;
  int lastNumber = -1;
  for (int i = 1; members && i <= members->Size(); ++i) {
    QorISpecObject_var m((*members)[i]);
    if (!m || m->IsStartUp() || m->GetType().ToUtf8() != "Bend") continue;
    const std::string name = m->GetName().ToUtf8();
    const size_t dot = name.rfind('.');
    const int number = dot == std::string::npos ? 0 : std::atoi(name.c_str() + dot + 1);
    if (number > lastNumber) last = m, lastNumber = number;
  }
  delete members;
  double volume[2] = {0, 0};
  QorMathBox box[2];
  for (int v = 0; v < 2; ++v)
    if (QorBody* b = last ? Output(last, v ? QorShmViewFlat : QorShmViewFolded) : nullptr) {
      volume[v] = b->GetVolume();
      b->GetBoundingBox(box[v]);
    }
  const double ms = Ms(std::chrono::steady_clock::now() - t0), cpu = CpuMs() - c0;
  std::printf("open                 wall %9.2f ms   cpu %8.2f ms\n", openMs, openCpu);
  std::printf("open and measure     wall %9.2f ms   cpu %8.2f ms\n", ms, cpu);
  std::printf("folded %.6f mm3, flat %.6f mm3, folded box z %.6f, flat box y %.6f\n", volume[0], volume[1],
              box[0].GetHigh().GetZ(), box[1].GetHigh().GetY());
  return volume[0] > 0 && volume[1] > 0 ? 0 : 1;
}

// openupdate PATH: the saved tray opened, then its stored results read back and its first update, timed
// together; the objects that update built counted (their build stamps moved), and named when
// QOR_BENCH_LIST_BUILT is set.
int OpenAndUpdate(const char* iPath)
{
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::Open(QorUnicodeString(iPath), doc, &message))) {
    std::printf("not opened: %s\n", message.ToUtf8().c_str());
    return 1;
  }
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
  std::printf("first update after open wall %9.2f ms   cpu %8.2f ms   %d of %zu objects built\n", ms, cpu, built,
              objects.size());
  return 0;
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc > 2 && std::string(argv[1]) == "openupdate") return OpenAndUpdate(argv[2]);
  if (argc > 2 && std::string(argv[1]) == "save") return Save(argv[2], argc > 3 ? std::atoi(argv[3]) : 41);
  if (argc > 2 && std::string(argv[1]) == "open") return OpenAndMeasure(argv[2]);
  if (argc > 2 && std::string(argv[1]) == "savebuilt") return SaveBuilt(argv[2], argc > 3 ? std::atoi(argv[3]) : 41);
  const int n = argc > 1 ? std::atoi(argv[1]) : 21;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const int switched = argc > 3 ? std::atoi(argv[3]) : 50;
  StartProfiler("qor_sheetbends_bench");
  const double l = (kR + kK * kT) * QorPI / 2;
  // Flat, each flap adds its leg less the setbacks of the base and of the flap plus the bend zone; folded,
  // its leg less the flap's setback and a quarter ring, less the base's setback. The bend's extremity
  // reliefs, at both ends of each bend, cut a little more: the same for every flap, so the tray is checked
  // against a base with one flap, flap for flap.
  const double base = kPitch * (n / 2) * kBase * kT;
  const double plainFlap = (kLeg - 2 * (kR + kT) + l) * kW * kT;
  double oneFlat = 0, oneFolded = 0;
  {
    Tray one = MakeTray(2);
    if (Update(one.part).empty()) {
      oneFlat = Output(one.bends.back(), QorShmViewFlat)->GetVolume() - kPitch * kBase * kT;
      oneFolded = Output(one.bends.back(), QorShmViewFolded)->GetVolume() - kPitch * kBase * kT;
    }
    QorSession::GetPtrSession()->CloseAll();
  }
  std::printf("one flap adds %.3f mm3 flat (%.3f without the extremity reliefs), %.3f folded\n", oneFlat, plainFlap,
              oneFolded);
  const double expectedFlat = base + (n - 1) * oneFlat, expectedFolded = base + (n - 1) * oneFolded;
  bool right = true;

  Timed first, unfold, edit, change, swap;
  // The flap edited: the middle one, 5 higher.
  const int edited = (n - 1) / 2;
  for (int r = 0; r < repeats; ++r) {
    Tray s = MakeTray(n);
    std::string error;
    first.Add([&] { error = Update(s.part); });
    QorBody* flat = error.empty() ? Output(s.bends.back(), QorShmViewFlat) : nullptr;
    if (r == 0) {
      QorBody* folded = error.empty() ? Output(s.bends.back(), QorShmViewFolded) : nullptr;
      std::printf("%d walls, %d bends: %s; folded %.3f mm3 (expected %.3f), flat pattern %.3f mm3 (expected %.3f)\n", n,
                  int(s.bends.size()), error.empty() ? "built" : error.c_str(), folded ? folded->GetVolume() : 0.0,
                  expectedFolded, flat ? flat->GetVolume() : 0.0, expectedFlat);
      right = right && folded && std::fabs(folded->GetVolume() - expectedFolded) < 1e-2;
      right = right && flat && std::fabs(flat->GetVolume() - expectedFlat) < 1e-2;
    }
    Unfold(s);
    unfold.Add([&] { error = Update(s.part); });
    right = right && error.empty();
    flat = error.empty() ? Output(s.bends.back(), QorShmViewFlat) : nullptr;
    const double before = flat ? flat->GetVolume() : 0.0;
    ShfTray::SetFlapHeight(s.sketches[size_t(edited) + 1], edited, kLeg, kLeg + 5);
    edit.Add([&] { error = Update(s.part); });
    flat = error.empty() ? Output(s.bends.back(), QorShmViewFlat) : nullptr;
    if (r == 0)
      std::printf("flap %d 5 higher: %s; flat pattern %.3f mm3 more (expected %.3f)\n", edited + 1,
                  error.empty() ? "built" : error.c_str(), flat ? flat->GetVolume() - before : 0.0, 5 * kW * kT);
    right = right && flat && std::fabs(flat->GetVolume() - before - 5 * kW * kT) < 1e-2;
    ShfTray::StoredFree(s.shePart, "Thickness", 3);
    change.Add([&] { error = Update(s.part); });
    if (r == 0) {
      QorBody* changed = error.empty() ? Output(s.bends.back(), QorShmViewFlat) : nullptr;
      std::printf("after the thickness change: %s; flat pattern %.3f mm3\n", error.empty() ? "built" : error.c_str(),
                  changed ? changed->GetVolume() : 0.0);
      right = right && changed;
    }
    QorSession::GetPtrSession()->CloseAll();
  }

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
  right = right && swaps == 2 * repeats;
  QorSession::GetPtrSession()->CloseAll();

  Report("first update (folded and flat patterns)", first.ms / repeats, first.cpu / repeats, first.share);
  Report("unfolding (flat-pattern builds again)", unfold.ms / repeats, unfold.cpu / repeats, unfold.share);
  Report("update after one flap's height changed", edit.ms / repeats, edit.cpu / repeats, edit.share);
  Report("update after the thickness change", change.ms / repeats, change.cpu / repeats, change.share);
  Report("view switch (one way)", swap.ms / (2 * repeats), swap.cpu / (2 * repeats), swap.share);
  for (bool glue : {false, true}) {
    KernelFigures f;
    for (int r = 0; r < repeats; ++r) {
      const KernelFigures one = KernelFloor(n, glue);
      f.foldedMs += one.foldedMs / repeats;
      f.flatMs += one.flatMs / repeats;
      f.foldedCpu += one.foldedCpu / repeats;
      f.flatCpu += one.flatCpu / repeats;
      f.folded = one.folded;
      f.flat = one.flat;
    }
    std::printf("kernel floor%s: folded %.3f mm3 in %.2f ms (cpu %.2f), flat %.3f mm3 in %.2f ms (cpu %.2f)\n",
                glue ? " (glue)" : "", f.folded, f.foldedMs, f.foldedCpu, f.flat, f.flatMs, f.flatCpu);
    std::printf("%-44s first update %.1fx (folded and flat), unfolding %.1fx (flat), cpu\n",
                glue ? "ours / floor (glue)" : "ours / floor", first.cpu / repeats / (f.foldedCpu + f.flatCpu),
                unfold.cpu / repeats / f.flatCpu);
  }
  return right ? 0 : 1;
}
