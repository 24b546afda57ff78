// A part put together from its pieces: the tray's unmerged views (every wall less what its bends remove,
// every bend zone, one domain each, folded and flat) assembled by one fuse, in the views' order and in the
// reverse order, give the part the chain of booleans made, and the same identities cell for cell.
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {
using ShfAssemblyTest = ShfPartTest;

// A cell's place and size, the same for the same cell of two assemblies.
std::string Where(QorCell* iCell, double iSize)
{
  const QorMfSignature s = QorMfSignatureOf(iCell);
  const double grid = 1e-6 * iSize;
  char text[200];
  std::snprintf(text, sizeof text, "%d/%d/%.0f/%.0f/%.0f/%.0f", s.dim, s.type, s.measure / grid, s.centre.GetX() / grid,
                s.centre.GetY() / grid, s.centre.GetZ() / grid);
  return text;
}
}  // namespace

TEST_F(ShfAssemblyTest, PiecesInAnyOrderAssembleToThePartWithTheSameIdentities)
{
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var last = tray.bends.back();
  for (auto [merged, unmerged] : {std::pair{QorShmViewFolded, QorShmViewUnmergedFolded},
                                  std::pair{QorShmViewFlat, QorShmViewUnmergedFlat}}) {
    SCOPED_TRACE(merged == QorShmViewFolded ? "folded" : "flat");
    const QorISpecObject_var piecesOut = ShfTray::Output(last, unmerged);
    QorBody* pieces = QorMfGetResultBody(piecesOut);
    QorBody* chain = ShfTray::OutputBody(last, merged);
    ASSERT_TRUE(pieces && chain);
    ASSERT_EQ(pieces->GetNumberOfDomains(), 9);
    const double size = QorMfSignatureSize(chain);
    std::map<std::string, std::vector<std::string>> names[2];
    for (int reversed : {0, 1}) {
      std::vector<QorBody*> bodies;
      for (int i = 1; i <= pieces->GetNumberOfDomains(); ++i) bodies.push_back(DomainBody(pieces, i));
      if (reversed) std::reverse(bodies.begin(), bodies.end());
      QorTpkJournalList journal;
      QorDynCreateAssembly op(pieces->GetGeoFactory(), bodies, &journal);
      ASSERT_EQ(op.Run(), 0);
      QorBody* r = op.GetResult();
      EXPECT_EQ(op.WasGlued(), 1);
      EXPECT_NEAR(r->GetVolume(), chain->GetVolume(), 1e-9 * chain->GetVolume());
      for (int dim : {1, 2, 3}) EXPECT_EQ(r->GetNumberOfCells(dim), chain->GetNumberOfCells(dim));
      QorListValQorISpecObject_var inputs;
      inputs.Append(piecesOut);
      QorBrpScope* scope = QorMfMakeScope(last, r, &journal, inputs);
      ASSERT_NE(scope, nullptr);
      for (int dim : {2, 1}) {
        QorListPtrQorCell cells;
        r->GetAllCells(cells, dim);
        for (QorCell* c : cells) {
          const std::vector<std::string> ids = scope->GetIdentities(c);
          EXPECT_FALSE(ids.empty());
          EXPECT_TRUE(names[reversed].emplace(Where(c, size), ids).second) << "two cells at " << Where(c, size);
        }
      }
      scope->Release();
      for (QorBody* b : bodies) b->GetGeoFactory()->Remove(b);
      r->GetGeoFactory()->Remove(r);
    }
    EXPECT_EQ(names[0].size(), size_t(chain->GetNumberOfCells(2) + chain->GetNumberOfCells(1)));
    EXPECT_EQ(names[0], names[1]);
  }
}
