// Benchmark of knowledge parameters: propagation through a chain of formulas, a wide fan of formulas
// on one input, design-table row switching, and the save and load of a document full of relations.
//
// Usage: QorKweBench [chain-length] [table-rows]
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// Elapsed milliseconds since a, as a fraction. The steady clock never steps back, so a wall-clock
// adjustment cannot distort a timing.
double Ms(std::chrono::steady_clock::time_point a)
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}
}  // namespace

// All the sections work on one document, so the save and load figures cover the chain, the fan and
// the table relation together. Results are held until the end and printed in two lines.
int main(int argc, char** argv)
{
  int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  // The row count is the divisor when rows are picked further down, so it has to be at least 1.
  int rows = argc > 2 ? std::atoi(argv[2]) : 2000;
  QorUndoLog::SetEnabled(0);
  QorDocument* doc = QorDocumentServices::New("QorPart");
  QorIRweParmFactory_var f = QorKweServices::GetFactory(doc);

  auto t0 = std::chrono::steady_clock::now();
  QorIRweParm_var head = f->CreateLength("P0", 0.001), prev = head;
  for (int i = 1; i <= n; ++i) {
    QorIRweParm_var p = f->CreateLength(("P" + std::to_string(i)).c_str(), 0);
    QorListValQorBaseUnknown_var ins;
    ins.Append(QorBaseUnknown_var(prev.Ptr()));
    // a1 stands for the sole entry of ins, the previous parameter, so P3 depends on P2, which
    // depends on P1, and a change of P0 reaches Pn through n formulas in turn.
    f->CreateFormula(("F" + std::to_string(i)).c_str(), "", "", p, ins, "a1*1.0001+0.000001", nullptr, QorRwe::False);
    prev = p;
  }
  double create = Ms(t0);
  t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < 10; ++k) head->Valuate(0.001 + 0.0001 * k);
  double chain = Ms(t0) / 10;

  QorIRweParm_var hub = f->CreateReal("Hub", 1);
  for (int i = 0; i < n; ++i) {
    QorIRweParm_var p = f->CreateReal(("Q" + std::to_string(i)).c_str(), 0);
    QorListValQorBaseUnknown_var ins;
    ins.Append(QorBaseUnknown_var(hub.Ptr()));
    // The clamps keep the logarithm's argument between 1 and 100, so results stay within 0 to 0.5.
    // Hub 1 gives max(20,2)/2 = 10 and so 0.25; hub 10 gives 100 and so 0.5.
    f->CreateFormula(("G" + std::to_string(i)).c_str(), "", "", p, ins, "log(min(100,max(20*a1,2)/2))/log(100)/2",
                     nullptr, QorRwe::False);
  }
  t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < 10; ++k) hub->Valuate(1 + k);
  double fan = Ms(t0) / 10;

  std::string path = "/tmp/kwe-bench-" + std::to_string(::getpid()) + ".txt";
  {
    // The inner scope closes the stream, which flushes the rows to disk before the table is
    // created from this path.
    std::ofstream out(path);
    out << "Thickness (mm);BendRadius;KFactor;Note\n";
    for (int r = 1; r <= rows; ++r) out << r << ";" << 2 * r << ";0.4;row" << r << "\n";
  }
  t0 = std::chrono::steady_clock::now();
  QorIDesignTable_var table = f->CreateDesignTable("Table", "", path);
  double read = Ms(t0);
  table->BindColumn("Thickness", f->CreateLength("T", 0));
  table->BindColumn("BendRadius", f->CreateLength("R", 0));
  table->BindColumn("KFactor", f->CreateReal("K", 0));
  t0 = std::chrono::steady_clock::now();
  // The modulo plus 1 keeps the row within 1 to rows, and the large stride makes successive
  // switches jump about: with 2000 rows, r = 1 picks row 1920 and r = 2 picks row 1839.
  for (int r = 1; r <= 1000; ++r) table->SetCurrentConfiguration(1 + (r * 7919) % rows);
  double sw = Ms(t0) / 1000;

  std::string file = "/tmp/kwe-bench-" + std::to_string(::getpid()) + ".QorPart";
  t0 = std::chrono::steady_clock::now();
  QorDocumentServices::SaveAs(doc, file.c_str());
  double save = Ms(t0);
  // Closing everything first makes the open below work from the saved file; doc must not be used
  // from here on.
  QorSession::GetPtrSession()->CloseAll();
  t0 = std::chrono::steady_clock::now();
  QorDocument* loaded = QorDocumentServices::Open(file.c_str());
  double load = Ms(t0);
  QorIContainer* c = loaded->GetSpecContainer();
  QorISpecObject* p0 = c->FindMemberByName("P0");
  t0 = std::chrono::steady_clock::now();
  // The head was last set to 0.0019 before the save, so 0.005 is a real change for the loaded
  // chain to pass on.
  QorIRweParm_var(p0)->Valuate(0.005);
  double after = Ms(t0);
  p0->Release();
  c->Release();
  std::printf("chain %d: create %.1f ms, change at head %.2f ms; fan %d: change %.2f ms\n", n, create, chain, n, fan);
  std::printf("table %d rows: read %.1f ms, row switch %.3f ms; save %.1f ms, load %.1f ms, chain after load %.2f ms\n",
              rows, read, sw, save, load, after);
  ::unlink(path.c_str());
  ::unlink(file.c_str());
  return 0;
}
