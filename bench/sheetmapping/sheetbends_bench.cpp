// Sheet-metal bends benchmark: a tray of N real walls (t 2) - a base 30 k long and 50 wide, and N - 1 flaps
// 20 wide and 30 high standing along its two long edges, 10 apart - each flap bent to the base by a real
// bend (R 4), made through the feature factory and built by the part's update.
// Measured: the first update (folded and flat patterns); the unfolding alone (the flat-pattern builds of
// every wall and bend run again, the folded results kept); the switch of the part between its folded and
// flattened views (a tray of 50 walls and 49 bends: with the parameters, 100 features); the update after a
// thickness change (2 -> 3), which rebuilds every wall and bend. A sampling profiler gives the kernel's
// share of each run.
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
constexpr double kLeg = 30.0, kW = 20.0, kT = 2.0, kR = 4.0, kK = 0.400515, kPitch = 30.0, kBase = 50.0;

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

// An a x b rectangle sketch at the origin of the plane (origin, h, v), in the part's procedural view.
QorISpecObject_var Rectangle(const QorIContainer_var& iContainer, const QorMathPoint& iOrigin, const QorMathDirection& iH,
                             const QorMathDirection& iV, double iA, double iB)
{
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var s = sketches->CreateSketch(iOrigin, iH, iV, QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->OpenEdition();
  sk->CreateLine(0, 0, iA, 0);
  sk->CreateLine(iA, 0, iA, iB);
  sk->CreateLine(iA, iB, 0, iB);
  sk->CreateLine(0, iB, 0, 0);
  sk->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
  return s;
}

QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView)
{
  QorISpecObject_var component, out;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(iFeature))->GetComponent(iView == QorShmViewFolded ? 0 : 1, component);
  QorIShmComponent_var(static_cast<QorBaseUnknown*>(component))->GetResultOUT(iView, out);
  return out ? QorMfGetResultBody(out) : nullptr;
}

void StoredFree(const QorISpecObject_var& iShePart, const char* iName, double iValue)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(iShePart, iName))));
  if (!parm) return;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parm))->SetStoredValue(iValue);
}

// The diagnostic of the update's error, "" when none.
std::string Update(const QorISpecObject_var& iPart)
{
  try {
    QorMfUpdatePart(iPart);
  } catch (QorMfErrUpdate* e) {
    std::string text = e->GetDiagnostic().ToUtf8();
    e->Flush();
    return text.empty() ? "update error" : text;
  } catch (QorError* e) {
    e->Flush();
    return "error";
  }
  return "";
}

// The tray: the base on z = 0 (thickness up); flap i stands at x = 30 (i / 2) + 5 on the front edge
// (y = 0, thickness +y) for even i, on the back edge (y = 50, thickness -y) for odd i; each meets the base
// at its outer corner.
struct Tray {
  QorDocument* doc = nullptr;
  QorISpecObject_var part, shePart;
  std::vector<QorISpecObject_var> walls, bends;
};

Tray MakeTray(int n)
{
  QorSession::GetPtrSession()->CloseAll();
  Tray s;
  s.doc = QorDocumentServices::New("QorPart");
  QorIContainer_var cont(s.doc->GetSpecContainer(), QorAdopt);
  s.part = QorISpecObject_var(s.doc->GetRoots()[1].Ptr());
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(cont));
  factory->CreateShePart(s.part, s.shePart);
  StoredFree(s.shePart, "Thickness", kT);
  StoredFree(s.shePart, "BendRadius", kR);
  const int pairs = n / 2;
  for (int i = -1; i < n - 1; ++i) {
    QorISpecObject_var sketch;
    const double x = kPitch * (i / 2) + (kPitch - kW) / 2;
    if (i < 0)
      sketch = Rectangle(cont, QorMathPoint(0, 0, 0), QorMathI, QorMathJ, kPitch * pairs, kBase);
    else if (i % 2 == 0)
      sketch = Rectangle(cont, QorMathPoint(x, 0, 0), QorMathK, QorMathI, kLeg, kW);
    else
      sketch = Rectangle(cont, QorMathPoint(x, kBase, 0), QorMathI, QorMathK, kW, kLeg);
    QorISpecObject_var wall;
    factory->CreateWall(s.part, sketch, wall, 0);
    s.walls.push_back(wall);
    if (i < 0) continue;
    QorISpecObject_var bend;
    factory->CreateBend(s.part, bend, 0);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    data->SetWall1(s.walls.front());
    data->SetWall2(wall);
    data->ComputeOrientations();
    s.bends.push_back(bend);
  }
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
}  // namespace

int main(int argc, char** argv)
{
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

  Timed first, unfold, change, swap;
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
    StoredFree(s.shePart, "Thickness", 3);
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
  Report("update after the thickness change", change.ms / repeats, change.cpu / repeats, change.share);
  Report("view switch (one way)", swap.ms / (2 * repeats), swap.cpu / (2 * repeats), swap.share);
  return right ? 0 : 1;
}
