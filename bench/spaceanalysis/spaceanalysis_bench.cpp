// Space-analysis benchmark: N seeded solids (boxes, cylinders, part-like solids: a block with a bore)
// under one area, about 5 % across the area's faces and 5 % clashing with a neighbour.
//   (a) inclusion of the N in the area: one specification, the area against the N;
//   (b) clash, contact and clearance (10 mm) over every pair of the N: one specification, the N against
//       themselves.
// Each is checked in the same run against the kernel's tests on every pair without pruning (at N above
// 200, (b)'s brute force runs on a fixed sample of 20,000 pairs, its full time extrapolated); the codes
// must agree pair for pair. Usage: qor_spaceanalysis_bench [N ...] (default 100 1000).
#include "QorIntCollision/QorIntKernel.h"
#include "QorIntCollision/QorSiInInterfereModel.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {
double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Scene {
  TopoDS_Shape area;
  std::vector<TopoDS_Shape> solids;
};

// Solids in a grid of 100 mm cells, the area a box around the grid 200 mm high.
Scene MakeScene(int n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> size(20, 60), unit(0, 1);
  const int side = int(std::ceil(std::sqrt(double(n))));
  const double length = side * 100.;
  Scene s;
  s.area = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), length, length, 200.).Shape();
  std::vector<gp_Pnt> origin(n);
  for (int i = 0; i < n; ++i) {
    const double a = size(rng), b = size(rng), c = size(rng);
    gp_Pnt o(i % side * 100. + 5 + unit(rng) * (90 - a), i / side * 100. + 5 + unit(rng) * (90 - b),
             10 + unit(rng) * (180 - c));
    const double pick = unit(rng);
    if (pick < 0.05) o.SetX(-a / 2);                                  // across the wall x = 0
    else if (pick < 0.10 && i) o = origin[i - 1].Translated(gp_Vec(8, 8, 4));  // clashes with the previous
    origin[i] = o;
    TopoDS_Shape shape;
    switch (i % 3) {
      case 0: shape = BRepPrimAPI_MakeBox(o, a, b, c).Shape(); break;
      case 1: {
        const double r = std::min(a, b) / 2;
        shape = BRepPrimAPI_MakeCylinder(gp_Ax2(o.Translated(gp_Vec(r, r, 0)), gp_Dir(0, 0, 1)), r, c).Shape();
        break;
      }
      default: {
        TopoDS_Shape block = BRepPrimAPI_MakeBox(o, a, b, c).Shape();
        TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(
          gp_Ax2(o.Translated(gp_Vec(a / 2, b / 2, -1)), gp_Dir(0, 0, 1)), std::min(a, b) / 4, c + 2).Shape();
        shape = BRepAlgoAPI_Cut(block, bore).Shape();
      }
    }
    s.solids.push_back(shape);
  }
  return s;
}

QorPathElement* PathOf(const TopoDS_Shape& shape)
{
  auto* solid = new QorIntSolid(&shape);
  auto* path = new QorPathElement(solid);
  solid->Release();
  return path;
}

// The model's codes of one specification, by (parent, child) 1-based positions.
std::map<std::pair<int, int>, int> Codes(QorSiInInterfereModel& model, int spec)
{
  std::map<std::pair<int, int>, int> codes;
  int n = 0;
  QorPathElement** paths = nullptr;
  int *indices = nullptr, *kinds = nullptr;
  float* points = nullptr;
  model.GetResult(spec, n, paths, indices, points, kinds);
  for (int r = 0; r < n; ++r) codes[{indices[2 * r], indices[2 * r + 1]}] = kinds[r];
  delete[] paths;
  delete[] indices;
  delete[] points;
  delete[] kinds;
  return codes;
}

std::vector<QorIntKernel::Solid> Prepared(const std::vector<TopoDS_Shape>& shapes)
{
  std::vector<QorIntKernel::Solid> solids(shapes.size());
  std::string why;
  for (size_t i = 0; i < shapes.size(); ++i) QorIntKernel::Prepare(shapes[i], solids[i], why);
  return solids;
}

int Run(int n)
{
  Scene scene = MakeScene(n, 20261213u + unsigned(n));
  {
    // Warm-up of the kernel's lazily built tables.
    QorPathElement *a = PathOf(scene.area), *b = PathOf(scene.solids.front());
    QorSiInInterfereModel model;
    model.AddSpec(&a, 1, &b, 1, 1, 1, 10.);
    model.Compute();
    a->Release();
    b->Release();
  }
  std::vector<QorPathElement*> paths;
  for (const TopoDS_Shape& s : scene.solids) paths.push_back(PathOf(s));
  QorPathElement* area = PathOf(scene.area);
  int failures = 0;

  // (a) Inclusion.
  double t0 = Now();
  long reported[4] = {0, 0, 0, 0};
  {
    QorSiInInterfereModel model;
    const int spec = model.AddSpec(&area, 1, paths.data(), n, 1, 1, 0.);
    model.Compute();
    const double modelTime = Now() - t0;
    std::map<std::pair<int, int>, int> codes = Codes(model, spec);
    t0 = Now();
    QorIntKernel::Solid parent;
    std::string why;
    QorIntKernel::Prepare(scene.area, parent, why);
    std::vector<QorIntKernel::Solid> solids = Prepared(scene.solids);
    const double prepareTime = Now() - t0;
    std::vector<int> brute(n);
    for (int j = 0; j < n; ++j) brute[j] = QorIntKernel::Relate(parent, solids[j], 1, 0., false).code;
    const double bruteTime = Now() - t0;
    int disagree = 0, clash = 0;
    for (int j = 0; j < n; ++j) {
      auto it = codes.find({1, j + 1});
      const int code = it == codes.end() ? 0 : it->second;
      disagree += code != brute[j];
      clash += code == 1;
    }
    std::printf("N=%d (a) inclusion: model %.3f s, brute force %.3f s (%.1fx; preparing the solids %.3f s), "
                "%d outside -1 (%d clash), %d disagreements\n",
                n, modelTime, bruteTime, bruteTime / modelTime, prepareTime, int(n - std::count_if(brute.begin(), brute.end(), [](int c) { return c == -1; })),
                clash, disagree);
    failures += disagree;
  }

  // (b) Clash, contact, clearance over every pair.
  t0 = Now();
  {
    QorSiInInterfereModel model;
    const int spec = model.AddSpec(paths.data(), n, paths.data(), n, 1, 1, 10.);
    model.Compute();
    const double modelTime = Now() - t0;
    std::map<std::pair<int, int>, int> codes = Codes(model, spec);
    for (auto& [pair, code] : codes) ++reported[code == 1 ? 0 : code == 2 ? 1 : code == 3 ? 2 : 3];
    const long all = long(n) * (n - 1) / 2;
    std::vector<std::pair<int, int>> sample;
    if (n <= 200) {
      for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) sample.push_back({i, j});
    } else {
      std::mt19937 rng(7);
      std::uniform_int_distribution<int> pick(0, n - 1);
      while (sample.size() < 20000) {
        int i = pick(rng), j = pick(rng);
        if (i == j) continue;
        if (i > j) std::swap(i, j);
        sample.push_back({i, j});
      }
    }
    t0 = Now();
    std::vector<QorIntKernel::Solid> solids = Prepared(scene.solids);
    int disagree = 0, sampledHits = 0;
    for (auto [i, j] : sample) {
      const int brute = QorIntKernel::Relate(solids[i], solids[j], 1, 10., false).code;
      auto it = codes.find({i + 1, j + 1});
      const int code = it == codes.end() ? 0 : it->second;
      if (code != brute) {
        ++disagree;
        if (disagree <= 5) std::printf("  pair %d %d: model %d, brute force %d\n", i, j, code, brute);
      }
      sampledHits += brute != 0;
    }
    const double bruteTime = Now() - t0;
    const double bruteAll = bruteTime * double(all) / double(sample.size());
    std::printf("N=%d (b) pairs: model %.3f s over %ld pairs (clash %ld, contact %ld, clearance %ld, other %ld); "
                "brute force %.3f s on %zu pairs (%d with a code), %.3f s for all (%.1fx), %d disagreements\n",
                n, modelTime, all, reported[0], reported[1], reported[2], reported[3], bruteTime, sample.size(),
                sampledHits, bruteAll, bruteAll / modelTime, disagree);
    failures += disagree;
  }
  for (QorPathElement* p : paths) p->Release();
  area->Release();
  return failures;
}
}  // namespace

int main(int argc, char** argv)
{
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100, 1000};
  int failures = 0;
  for (int n : sizes) failures += Run(n);
  return failures ? 1 : 0;
}
