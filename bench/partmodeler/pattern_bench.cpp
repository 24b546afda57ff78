// Pocket-pattern benchmark: a pad 500 x 500 x 2 with a round pocket through it, patterned into a grid of N
// holes (default N: 100, 1000, 10000). Measured: the part's update that builds the pattern (wall-clock and
// processor time of all threads), against the kernel floor in the same run: the same holes cut from the
// same plate by one multi-tool boolean made directly with the kernel. The result's volume is checked.
//
// Usage: qor_pattern_bench [N ...]
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorGeometricObjects/QorBody.h"

#include "QorPrtTestSketches.h"
#include "../support/QorBenchHolePlate.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace QorBench;

namespace {
QorISpecObject_var Inserted(const QorISpecObject_var& f)
{
  QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(f))->Insert(QorISpecObject_var());
  return f;
}
}  // namespace

int main(int argc, char** argv)
{
  const std::vector<long> counts = HoleCounts(argc, argv, "volume");
  bool right = true;
  for (long n : counts) {
    const HoleGrid grid(n);
    QorSession::GetPtrSession()->CloseAll();
    QorDocument* doc = QorDocumentServices::New("QorPart");
    QorIContainer_var cont(doc->GetSpecContainer(), QorAdopt);
    QorISpecObject_var part(doc->GetRoots()[1].Ptr());
    QorIPrtFactory_var fac(static_cast<QorBaseUnknown*>(cont));
    QorISpecObject_var plate =
        QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, kPlateSide, kPlateSide, 0);
    QorISketch_var(static_cast<QorBaseUnknown*>(plate))->CloseEdition(0);
    Inserted(plate);
    Inserted(fac->CreatePad(plate, kPlateThickness, 0));
    // Through the plate, from 1 above it to 1 below.
    QorISpecObject_var hole =
        InsertedCircle(static_cast<QorBaseUnknown*>(cont), grid.X(0), grid.Y(0), grid.radius, kPlateThickness);
    QorISpecObject_var pocket = Inserted(fac->CreatePocket(hole, 1, kPlateThickness + 1));
    std::string error = UpdatePart(part);
    Inserted(fac->CreateRectPattern(pocket, int(grid.n1), grid.pitch1, int(grid.n2), grid.pitch2));
    Clock clock;
    if (error.empty()) error = UpdatePart(part);
    const double wall = clock.WallMs(), cpu = clock.UsedCpuMs();
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    QorBody* body = QorMfGetResultBody(QorISpecObject_var(static_cast<QorBaseUnknown*>(prt->GetMainTool())));
    const double volume = body ? body->GetVolume() : -1;
    const KernelCut kernel = KernelFloor(grid);
    const bool ok = error.empty() && std::fabs(volume - grid.Volume()) < 1e-3 * grid.Volume() && kernel.done;
    right = right && ok;
    std::printf("%7ld %4ldx%-4ld %9.3f %11.3f %11.3f %9.3f %9.2f %7.2f  %.1f (expected %.1f), peak %.0f MB%s%s\n", n, grid.n1,
                grid.n2, wall / 1e3, cpu / 1e3, kernel.wallMs / 1e3, kernel.cpuMs / 1e3, wall / kernel.wallMs,
                cpu / kernel.cpuMs, volume, grid.Volume(), PeakMb(), error.empty() ? "" : "  ",
                error.c_str());
    std::fflush(stdout);
    QorSession::GetPtrSession()->CloseAll();
  }
  return right ? 0 : 1;
}
