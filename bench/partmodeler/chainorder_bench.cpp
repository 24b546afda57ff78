// What a positional pick costs on a result marked out of the chain's order.
//
// Opens a part document (a sheet-metal tray saved built by `qor_sheetbends_bench savebuilt PATH N`, or any
// part), updates it, then marks each body's result (as the current result access shows it) out of the
// chain's order without changing it, so that the real result is the chain's own: every position must go to
// the cell of the same position. Times, per body: the first question (the document written aside, opened
// hidden, built whole by the chain, the cells matched), a second one (the copy and match kept), the match
// alone (the result against itself), and the update of the document itself for comparison (processor and
// wall seconds; the copy's build runs the kernel's parallel booleans as an update does). Prints the faces and
// edges matched and any position answered otherwise.
//
// Usage: qor_chainorder_bench PATH
#include "QorMechanicalModeler/QorMfChainOrder.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorGeometricObjects/QorBody.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {
struct Clock {
  double cpu, wall;
  static Clock Now()
  {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return {double(t.tv_sec) + 1e-9 * double(t.tv_nsec), wall};
  }
  Clock Since(const Clock& iStart) const { return {cpu - iStart.cpu, wall - iStart.wall}; }
};

QorISpecObject_var ToolResult(const QorISpecObject_var& iBody) { return QorMMUIResultAccess::GetToolResultFeature(iBody); }
}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
    return 2;
  }
  QorDocument* doc = nullptr;
  QorUnicodeString message;
  if (FAILED(QorDocumentServices::Open(QorUnicodeString(argv[1]), doc, &message))) {
    std::fprintf(stderr, "%s\n", message.ToUtf8().c_str());
    return 1;
  }
  QorISpecObject_var part(doc->GetRoots()[1].Ptr());
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
  QorListValQorISpecObject_var bodies;
  if (!prt || FAILED(prt->GetBodies(bodies))) {
    std::fprintf(stderr, "no part\n");
    return 1;
  }
  try {
    const Clock start = Clock::Now();
    QorMfUpdatePart(part);
    const Clock update = Clock::Now().Since(start);
    std::printf("update of the document: %.2f s cpu (%.2f s wall)\n", update.cpu, update.wall);
  } catch (QorError* e) {
    std::fprintf(stderr, "update: %s\n", e->GetNLSMessage().ToUtf8().c_str());
    e->Flush();
  }
  int wrong = 0;
  for (const QorISpecObject_var& body : bodies) {
    QorISpecObject_var element = ToolResult(body);
    QorIGeometricalElement_var g(static_cast<QorBaseUnknown*>(element));
    QorBody* real = g ? g->GetBody() : nullptr;
    if (!real) continue;
    // The mark goes on the objects holding the result, as the build that stores a result marks it.
    QorIContainer_var c(doc->GetSpecContainer(), QorAdopt);
    for (const QorISpecObject_var& holder : QorSpecListImplementationHolders(c, real)) QorMfMarkOutOfChainOrder(holder);
    if (!QorMfIsOutOfChainOrder(element)) {
      std::printf("%s: its result's holder is not the element's\n", body->GetName().ToUtf8().c_str());
      ++wrong;
      continue;
    }
    for (const char* what : {"first question", "second question"}) {
      const Clock start = Clock::Now();
      std::shared_ptr<const QorMfCellMatch> match = QorMfChainOrder::MatchOf(body, &ToolResult);
      const Clock took = Clock::Now().Since(start);
      std::printf("%s %s: %.2f s cpu (%.2f s wall)", body->GetName().ToUtf8().c_str(), what, took.cpu, took.wall);
      if (!match) {
        std::printf(", no match\n");
        ++wrong;
        break;
      }
      int matched = 0;
      for (int dim : {2, 1}) {
        QorListPtrQorCell own;
        real->GetAllCells(own, dim);
        if (match->GetCount(dim) != own.Size()) ++wrong;
        for (int i = 1; i <= own.Size() && i <= match->GetCount(dim); ++i) {
          if (match->RealOf(dim, i) == own[i]) ++matched;
          else ++wrong;
        }
      }
      std::printf(", %d faces and edges at their positions\n", matched);
    }
    // The match alone: the result against itself.
    const Clock start = Clock::Now();
    QorMfCellMatch self(real, real);
    const Clock took = Clock::Now().Since(start);
    std::printf("%s match alone: %.3f s cpu\n", body->GetName().ToUtf8().c_str(), took.cpu);
  }
  std::printf("positions answered otherwise: %d\n", wrong);
  QorSession::GetPtrSession()->CloseAll();
  return wrong ? 1 : 0;
}
