// Benchmark of the documents and specification modeler: creating, updating, saving and loading a part
// of N features (each feature chained to the one before through its input and output attributes, with
// its result object aggregated under it and a few values of every common kind).
//
// Usage: QorSpecModelerBench [N ...] [--dir DIR] [--no-undo]   (default N: 10000)
// --no-undo switches the undo log off (bulk generation), to show its share of the memory.
// For each N, prints one line per phase with the time and the peak resident memory so far.
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Times the life of one part document through the modeler. Run creates a chain of n features,
// updates the last one three times under different conditions, then saves, closes, reopens and
// closes again, with Report printing a line after each phase. The phases depend on their order,
// since each works on the state the one before left. The counter below links the feature's Build
// to Run, which resets it before the first two updates. Sizes run one after another in the same
// process, so peak memory carries over from one to the next.
static long gBuilds = 0;

// The build of the benchmark's features: reads its input and writes a value.
class QorEBenchFeature : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorEBenchFeature)
public:
  // Only counts the call, so the update phases time the modeler's own work and not a feature's
  // computation.
  int Build() override
  {
    ++gBuilds;
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorEBenchFeature, QorSpecObjectExt, QorKindDataExtension, "BenchFeature", "QorSpecModelerBench")
QOR_TIE(QorISpecObject, QorEBenchFeature)

namespace {
double Now()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long PeakKb()
{
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The second field of statm is the resident size in pages: with 4096-byte pages, 1000 pages give
// 4000 KB. An unreadable file gives 0.
long CurrentKb()
{
  FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The handle is built before the raw pointer is released, so the attribute is not let go in
// between. Callers use the result unchecked, so the name must exist on the object.
QorISpecAttribute_var Attr(const QorISpecObject_var& o, const char* name)
{
  QorISpecAttribute* a = o->GetAttribute(name);
  QorISpecAttribute_var v(a);
  if (a) a->Release();
  return v;
}

// n must not be zero, as it divides the time: 0.5 s for 10000 features prints 50 us. The flush
// shows each line as soon as its phase ends.
void Report(long n, const char* phase, double seconds, const char* extra = "")
{
  std::printf("%7ld  %-22s %9.3f s  %8.2f us/feature  rss %7ld KB  peak %7ld KB  %s\n", n, phase, seconds,
              seconds * 1e6 / double(n), CurrentKb(), PeakKb(), extra);
  std::fflush(stdout);
}

void Run(long n, const std::string& dir)
{
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIContainer_var c(doc->GetSpecContainer());
  static_cast<QorIContainer*>(c)->Release();

  double t0 = Now();
  QorUndoLog::Begin();
  QorISpecObject* formRaw = FindStartUp("QorISpecObject", "MechanicalFormFeature", "MechanicalFormFeature", c);
  QorISpecObject_var form(formRaw);
  formRaw->Release();
  QorISpecObject* suRaw = CreateStartUp("BenchFeature", "BenchFeature", "QorISpecObject", c, "MechanicalFormFeature", form);
  QorISpecObject_var su(suRaw);
  suRaw->Release();
  // These attributes must be on the start-up before the loop instantiates it, because the loop
  // looks them up by name on each instance.
  for (auto [name, kind] : std::vector<std::pair<const char*, int>>{
           {"Length", tk_double}, {"Count", tk_integer}, {"Label", tk_string}, {"Flag", tk_boolean}}) {
    QorISpecAttribute* a = su->AddAttribute(name, kind, 0);
    a->Release();
  }
  QorISpecAttribute* refs = su->AddAttribute("Supports", tk_list, tk_specobject, QorAttrIn);
  refs->Release();
  QorISpecObject* solidRaw = FindStartUp("QorISpecObject", "MfSolidGeom", "MfSolidGeom", c);
  QorISpecObject_var solid(solidRaw);
  solidRaw->Release();

  std::vector<QorISpecObject_var> features;
  features.reserve(size_t(n));
  for (long i = 0; i < n; ++i) {
    QorISpecObject* fRaw = su->Instanciate("", c, 0);
    QorISpecObject_var f(fRaw);
    fRaw->Release();
    QorISpecObject* rRaw = solid->Instanciate("", c, 0);
    QorISpecObject_var result(rRaw);
    rRaw->Release();
    Attr(f, "_FtrList")->SetSpecObject(result, 0, 0, 0);
    Attr(f, "ResultOUT")->SetSpecObject(result, 0, 0, 0);
    Attr(f, "Length")->SetDouble(10.0 + double(i) * 0.5, 0);
    Attr(f, "Count")->SetInteger(int(i), 0);
    Attr(f, "Label")->SetString("feature", 0);
    Attr(f, "Flag")->SetBoolean(int(i & 1), 0);
    // The first feature has no predecessor to link to. Supports starts at i = 11, which takes
    // features[1], ten places back.
    if (!features.empty()) {
      Attr(f, "ResultIN")->Link(Attr(features.back(), "ResultOUT"), 0);
      if (features.size() > 10) Attr(f, "Supports")->SetSpecObject(features[features.size() - 10], 0, 0, 0);
    }
    features.push_back(f);
  }
  QorUndoLog::End();
  Report(n, "create", Now() - t0);

  t0 = Now();
  gBuilds = 0;
  // Only the last feature is asked to update; the rest are reached through the links, and the
  // build count shows how many were.
  features.back()->Update(QorIDomain_var());
  char extra[64];
  std::snprintf(extra, sizeof extra, "(%ld builds)", gBuilds);
  Report(n, "update (all)", Now() - t0, extra);

  t0 = Now();
  gBuilds = 0;
  // For n = 10000 this changes feature 5000, with 4999 features chained after it. Lengths start at
  // 10.0, so 1.0 is a real change.
  Attr(features[size_t(n / 2)], "Length")->SetDouble(1.0, 0);
  features.back()->Update(QorIDomain_var());
  std::snprintf(extra, sizeof extra, "(%ld builds)", gBuilds);
  Report(n, "update (half changed)", Now() - t0, extra);

  t0 = Now();
  features.back()->Update(QorIDomain_var());
  Report(n, "update (up to date)", Now() - t0);

  std::string path = dir + "/Bench" + std::to_string(n) + ".QorPart";
  t0 = Now();
  QorDocumentServices::SaveAs(doc, QorUnicodeString(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  long size = 0;
  if (f) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  std::snprintf(extra, sizeof extra, "(%ld bytes)", size);
  Report(n, "save", Now() - t0, extra);

  // Done before the clock starts, so the close phase leaves out the cost of dropping these handles
  // and the log.
  features.clear();
  QorUndoLog::Clear();
  t0 = Now();
  QorSession::GetPtrSession()->CloseAll();
  Report(n, "close", Now() - t0);

  t0 = Now();
  QorDocument* loaded = QorDocumentServices::Open(QorUnicodeString(path));
  // Read before the members are listed, so that counting them stays out of the load time.
  double load = Now() - t0;
  QorIContainer_var lc(loaded->GetSpecContainer());
  static_cast<QorIContainer*>(lc)->Release();
  QorListValQorBaseUnknown_var* members = lc->ListMembers("QorBaseUnknown");
  std::snprintf(extra, sizeof extra, "(%d objects)", members->Size());
  delete members;
  Report(n, "load", load, extra);

  t0 = Now();
  QorSession::GetPtrSession()->CloseAll();
  // Unlike at the first close, clearing the log is timed here.
  QorUndoLog::Clear();
  Report(n, "close", Now() - t0);
  std::remove(path.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
  std::vector<long> sizes;
  std::string dir = "/tmp";
  for (int i = 1; i < argc; ++i) {
    // Other text goes through atol, which gives 0 for non-numeric words, and the loop below skips
    // those sizes.
    if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-undo")) QorUndoLog::SetEnabled(0);
    else sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes.push_back(10000);
  std::printf("features  phase                       time       per feature      memory\n");
  for (long n : sizes)
    if (n > 0) Run(n, dir);
  return 0;
}
