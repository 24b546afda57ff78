// Part-modeler benchmark.
//
// Parts of N features made of islands: each island is a body holding a small pad and four pockets in
// it, each on its own sketch (10 features), so that the kernel's work per feature stays the same
// whatever N. For each N: creation, full update, update after the first sketch changed, update of an
// up-to-date part, save, close, load and update of the loaded part. Times are processor times; a
// sampling profiler splits every phase between the kernel and our layer; our layer's time per feature
// stays flat when the modeler scales linearly.
//
// Then documents that link each other: M documents whose objects point to objects of the next and
// previous documents, saved, closed, then opened (the first one loads the others); against the time
// of one of them opened alone (its pointed files away).
//
// Usage: qor_partmodeler_bench [N ...] [--docs M] [--objects K] [--repeat R] [--dir DIR]
//   (defaults: N 200 2000, M 50, K 500, R 5; N 0 runs the documents only). The documents' figures
//   are the least of R runs (one document: the least of 10 opens in each run), the others being
//   slowed down by other work, and the median of the runs' own ratios.
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include "QorPrtTestSketches.h"
#include "../support/QorBenchSampler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace QorBench;

namespace {
// Processor time of the calling thread (the work runs on it): the machine may be shared.
double Now()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// One measured phase: processor time and the samples taken meanwhile.
struct Phase {
  double seconds = 0.0;
  Share share;
  // Time outside the kernel.
  double Ours() const { return seconds * (1.0 - share.Fraction(kKernel)); }
};

template <class F>
Phase Measure(F&& f)
{
  Phase p;
  p.share.Begin();
  double t0 = Now();
  f();
  p.seconds = Now() - t0;
  p.share.End();
  return p;
}

void Report(long n, const char* what, const Phase& p, const char* extra = "")
{
  std::printf("%6ld  %-24s %9.3f s  %8.1f us/feature   kernel %5.1f %%   ours %8.1f us/feature  %s\n", n, what,
              p.seconds, p.seconds * 1e6 / double(n), 100.0 * p.share.Fraction(kKernel), p.Ours() * 1e6 / double(n),
              extra);
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------------
// Parts.

struct Part {
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part;
  QorIPrtPart_var prt;
  QorISpecObject_var firstSketch;
  int firstWidth = 0;  // the first sketch's width constraint
  long features = 0;
};

// A dimensioned w x h rectangle at (x0, y0) on the plane at height z, inserted after the current
// feature; its width constraint goes to oWidth.
QorISpecObject_var Sketch(Part& p, double x0, double y0, double w, double h, double z, int* oWidth = nullptr)
{
  int l[4];
  QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(p.cont), x0, y0, w, h, z, l);
  QorISketch_var sk(static_cast<QorBaseUnknown*>(s));
  sk->CreateConstraint(l[0], 0, 0, QorSkHorizontal, 0, 0);
  sk->CreateConstraint(l[2], 0, 0, QorSkHorizontal, 0, 0);
  sk->CreateConstraint(l[1], 0, 0, QorSkVertical, 0, 0);
  sk->CreateConstraint(l[3], 0, 0, QorSkVertical, 0, 0);
  sk->SetFixed(sk->GetStartPoint(l[0]), 1);
  int width = sk->CreateConstraint(sk->GetStartPoint(l[0]), sk->GetEndPoint(l[0]), 0, QorSkDistance, 0, 1);
  sk->CreateConstraint(l[0], l[2], 0, QorSkDistance, 0, 1);
  sk->CloseEdition(0);
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var());
  if (oWidth) *oWidth = width;
  ++p.features;
  return s;
}

void Insert(Part& p, const QorISpecObject_var& f)
{
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(f))->Insert(QorISpecObject_var());
  ++p.features;
}

void Bind(Part& p, QorDocument* doc)
{
  p.doc = doc;
  p.cont = QorIContainer_var(doc->GetSpecContainer(), QorAdopt);
  p.part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
  p.prt = QorIPrtPart_var(static_cast<QorBaseUnknown*>(p.part));
}

constexpr int kIslandFeatures = 10;
constexpr double kPadVolume = 10 * 10 * 5 - 4 * 2 * 2 * 2;  // pockets 2 deep

// A part of n features (rounded down to whole islands).
void MakePart(Part& p, long n)
{
  Bind(p, QorDocumentServices::New("QorPart"));
  QorIPrtFactory_var fac(static_cast<QorBaseUnknown*>(p.cont));
  QorIPrtManagement_var mgt(static_cast<QorBaseUnknown*>(p.part));
  for (long k = 0; k < n / kIslandFeatures; ++k) {
    QorISpecObject_var body = k == 0 ? QorISpecObject_var(static_cast<QorBaseUnknown*>(p.prt->GetMainTool()))
                                     : p.prt->CreateBody("Island");
    mgt->SetCurrentFeature(body);
    double x = double(k % 40) * 20.0, y = double(k / 40) * 20.0;
    QorISpecObject_var s = Sketch(p, x, y, 10, 10, 0, k == 0 ? &p.firstWidth : nullptr);
    if (k == 0) p.firstSketch = s;
    Insert(p, fac->CreatePad(s, 5, 0));
    for (int h = 0; h < 4; ++h) {
      QorISpecObject_var hole = Sketch(p, x + 1 + 4.5 * (h % 2), y + 1 + 4.5 * (h / 2), 2, 2, 5);
      Insert(p, fac->CreatePocket(hole, 1, 2));
    }
  }
}

// Volume of the part's bodies.
double Volume(Part& p)
{
  double v = 0.0;
  QorListValQorISpecObject_var bodies;
  p.prt->GetBodies(bodies);
  for (auto& b : bodies)
    if (QorBody* r = QorMfGetResultBody(b)) v += r->GetVolume();
  return v;
}

struct PartFigures {
  long n = 0;
  std::map<std::string, Phase> phases;
};

PartFigures RunPart(long n, const std::string& dir, bool quiet)
{
  PartFigures fig;
  Part p;
  fig.n = n;
  auto report = [&](const char* what, const Phase& ph, const char* extra = "") {
    fig.phases[what] = ph;
    if (!quiet) Report(n, what, ph, extra);
  };
  char extra[96];
  report("create", Measure([&] { MakePart(p, n); }));
  n = p.features;
  fig.n = n;
  long islands = n / kIslandFeatures;
  report("full update", Measure([&] { QorMfUpdatePart(p.part); }));
  std::snprintf(extra, sizeof extra, "(volume %.1f, expected %.1f)", Volume(p), kPadVolume * double(islands));
  if (!quiet) std::printf("%6ld  %s\n", n, extra);

  QorISketch_var sk(static_cast<QorBaseUnknown*>(p.firstSketch));
  report("first sketch changed", Measure([&] {
           sk->SetConstraintValue(p.firstWidth, 12.0);
           sk->Solve();
           QorMfUpdatePart(p.part);
         }));
  std::snprintf(extra, sizeof extra, "(volume %.1f, expected %.1f)", Volume(p), kPadVolume * double(islands) + 2 * 10 * 5);
  if (!quiet) std::printf("%6ld  %s\n", n, extra);
  report("up-to-date update", Measure([&] { QorMfUpdatePart(p.part); }));

  std::string path = dir + "/PartBench" + std::to_string(n) + ".QorPart";
  report("save", Measure([&] { QorDocumentServices::SaveAs(p.doc, QorUnicodeString(path)); }));
  p = Part();
  QorUndoLog::Clear();
  report("close", Measure([&] { QorSession::GetPtrSession()->CloseAll(); }));
  report("load", Measure([&] { Bind(p, QorDocumentServices::Open(QorUnicodeString(path))); }));
  report("update after load", Measure([&] { QorMfUpdatePart(p.part); }));
  std::snprintf(extra, sizeof extra, "(volume %.1f)", Volume(p));
  if (!quiet) std::printf("%6ld  %s\n", n, extra);
  p = Part();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
  std::remove(path.c_str());
  return fig;
}

// ---------------------------------------------------------------------------------------------------
// Documents that link each other.

std::string DocPath(const std::string& dir, int i) { return dir + "/Linked" + std::to_string(i) + ".QorPart"; }

QorISpecAttribute_var Attr(const QorISpecObject_var& o, const char* name)
{
  return QorISpecAttribute_var(o->GetAttribute(name), QorAdopt);
}

// m documents of k objects each; object j of document i points to object j of documents i + 1 and i - 1.
void MakeLinkedDocuments(const std::string& dir, int m, int k)
{
  std::vector<QorDocument*> docs;
  std::vector<std::vector<QorISpecObject_var>> objects;
  objects.resize(size_t(m));
  for (int i = 0; i < m; ++i) {
    QorDocument* d = QorDocumentServices::New("QorPart");
    QorDocumentServices::SaveAs(d, QorUnicodeString(DocPath(dir, i)));
    QorIContainer_var c = QorIContainer_var(d->GetSpecContainer(), QorAdopt);
    QorISpecObject_var form = QorISpecObject_var(
        FindStartUp("QorISpecObject", "MechanicalFormFeature", "MechanicalFormFeature", c), QorAdopt);
    QorISpecObject_var su(
        CreateStartUp("BenchLinker", "BenchLinker", "QorISpecObject", c, "MechanicalFormFeature", form), QorAdopt);
    for (const char* a : {"Next", "Previous"}) QorISpecAttribute_var(su->AddAttribute(a, tk_external, 0), QorAdopt);
    QorISpecAttribute_var(su->AddAttribute("Length", tk_double, 0), QorAdopt);
    for (int j = 0; j < k; ++j) {
      QorISpecObject_var o = QorISpecObject_var(su->Instanciate("", c, 0), QorAdopt);
      Attr(o, "Length")->SetDouble(double(j), 0);
      objects[size_t(i)].push_back(o);
    }
    docs.push_back(d);
  }
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < k; ++j) {
      const QorISpecObject_var& o = objects[size_t(i)][size_t(j)];
      Attr(o, "Next")->SetExternal(objects[size_t((i + 1) % m)][size_t(j)]);
      Attr(o, "Previous")->SetExternal(objects[size_t((i + m - 1) % m)][size_t(j)]);
    }
  for (QorDocument* d : docs) QorDocumentServices::Save(d);
  objects.clear();
  QorSession::GetPtrSession()->CloseAll();
  QorUndoLog::Clear();
}

// Whether the links of the documents' objects are resolved.
bool LinksResolved(const std::string& dir, int m)
{
  for (int i = 0; i < m; ++i) {
    QorDocument* d = QorSession::GetPtrSession()->FindDocument(QorUnicodeString(DocPath(dir, i)));
    if (!d) return false;
    QorIContainer_var c = QorIContainer_var(d->GetSpecContainer(), QorAdopt);
    QorListValQorBaseUnknown_var* members = c->ListMembers("QorISpecObject");
    bool ok = true;
    for (auto& mb : *members) {
      QorISpecObject_var o(mb.Ptr());
      if (!o || !o->IsSubTypeOf("BenchLinker") || o->IsStartUp()) continue;
      for (const char* a : {"Next", "Previous"}) {
        QorBaseUnknown* t = Attr(o, a)->GetExternal();
        if (!t) ok = false;
        else t->Release();
      }
    }
    delete members;
    if (!ok) return false;
  }
  return true;
}

void RunDocuments(const std::string& dir, int m, int k, int repeats)
{
  std::string sub = dir + "/linked";
  ::mkdir(sub.c_str(), 0777);
  MakeLinkedDocuments(sub, m, k);
  std::string away = dir + "/away";
  ::mkdir(away.c_str(), 0777);
  // Each run measures one document alone (the others moved away), then all of them, each the least
  // of 10 opens: like statistics, taken under the same load of the machine.
  std::vector<double> ones, alls, closes, ratios;
  int loaded = 0;
  bool resolved = true;
  for (int r = 0; r < repeats; ++r) {
    for (int i = 1; i < m; ++i) ::rename(DocPath(sub, i).c_str(), DocPath(away, i).c_str());
    double one = 1e30;
    for (int j = 0; j < 10; ++j) {
      one = std::min(one, Measure([&] { QorDocumentServices::Open(QorUnicodeString(DocPath(sub, 0))); }).seconds);
      QorSession::GetPtrSession()->CloseAll();
    }
    for (int i = 1; i < m; ++i) ::rename(DocPath(away, i).c_str(), DocPath(sub, i).c_str());
    double all = 1e30;
    for (int j = 0; j < 10; ++j) {
      all = std::min(all, Measure([&] { QorDocumentServices::Open(QorUnicodeString(DocPath(sub, 0))); }).seconds);
      loaded = QorSession::GetPtrSession()->GetDocumentCount();
      resolved = resolved && LinksResolved(sub, m);
      closes.push_back(Measure([&] { QorSession::GetPtrSession()->CloseAll(); }).seconds);
    }
    ones.push_back(one);
    alls.push_back(all);
    ratios.push_back(all / one);
  }
  std::sort(ones.begin(), ones.end());
  std::sort(alls.begin(), alls.end());
  std::sort(closes.begin(), closes.end());
  std::sort(ratios.begin(), ratios.end());
  double one = ones.front(), all = alls.front(), close = closes.front(), ratio = ratios[ratios.size() / 2];
  std::printf("documents: %d of %d objects, each linked to the next and previous ones\n", m, k);
  std::printf("  open one alone        %9.2f ms\n", one * 1e3);
  std::printf("  open all %3d          %9.2f ms   = %.1f times one (%d loaded, links %s)\n", m, all * 1e3, all / one,
              loaded, resolved ? "resolved" : "NOT resolved");
  std::printf("  median of the runs' ratios: %.1f (%d runs)\n", ratio, repeats);
  std::printf("  close all             %9.2f ms\n", close * 1e3);
  for (int i = 0; i < m; ++i) std::remove(DocPath(sub, i).c_str());
  ::rmdir(sub.c_str());
  ::rmdir(away.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
  std::vector<long> sizes;
  std::string dir = "/tmp";
  int docs = 50, objects = 500, repeats = 5;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--docs") && i + 1 < argc) docs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--objects") && i + 1 < argc) objects = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
    else sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {200, 2000};
  StartProfiler("qor_partmodeler_bench");
  RunPart(20, dir, true);  // warm-up: libraries, catalogues, dictionaries
  bool parts = std::any_of(sizes.begin(), sizes.end(), [](long n) { return n >= kIslandFeatures; });
  if (parts)
    std::printf("  size  phase                     cpu time    time per feature   kernel share   our layer per feature\n");
  std::vector<PartFigures> figs;
  for (long n : sizes)
    if (n >= kIslandFeatures) figs.push_back(RunPart(n, dir, false));  // 0: documents only
  if (figs.size() >= 2) {
    const PartFigures &a = figs.front(), &b = figs.back();
    std::printf("\nour layer's time per feature, %ld features against %ld:\n", b.n, a.n);
    for (auto& [what, ph] : b.phases) {
      auto it = a.phases.find(what);
      if (it == a.phases.end()) continue;
      double pa = it->second.Ours() / double(a.n), pb = ph.Ours() / double(b.n);
      std::printf("  %-24s %8.1f us  %8.1f us   x %.2f\n", what.c_str(), pa * 1e6, pb * 1e6, pa > 0 ? pb / pa : 0.0);
    }
  }
  if (docs > 1) {
    std::printf("\n");
    RunDocuments(dir, docs, objects, repeats);
  }
  return 0;
}
