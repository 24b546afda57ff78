// A part put together from its pieces: the tray's unmerged views (every wall less what its bends remove,
// every bend zone, one domain each, folded and flat) assembled by one fuse, in the views' order and in the
// reverse order, give the part the chain of booleans made, and the same identities cell for cell, the
// chain's identities too but where the chain's own naming departs from the pieces (see below).
#include "QorShfBuild.h"
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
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

// The identities of a body's faces and edges by place; every place holds one cell.
std::map<std::string, std::vector<std::string>> NamesByPlace(QorBody* iBody, QorBrpScope* iScope, double iSize)
{
  std::map<std::string, std::vector<std::string>> names;
  for (int dim : {2, 1}) {
    QorListPtrQorCell cells;
    iBody->GetAllCells(cells, dim);
    for (QorCell* c : cells) {
      const std::vector<std::string> ids = iScope ? iScope->GetIdentities(c) : std::vector<std::string>();
      EXPECT_FALSE(ids.empty()) << Where(c, iSize);
      EXPECT_TRUE(names.emplace(Where(c, iSize), ids).second) << "two cells at " << Where(c, iSize);
    }
  }
  return names;
}

// The features whose identities name a cell: the tags leading its identities.
std::set<std::string> Tags(const std::vector<std::string>& iIds)
{
  std::set<std::string> tags;
  for (const std::string& id : iIds) tags.insert(id.substr(0, id.find('|')));
  return tags;
}

// The keys of a cell's identities, their ranks left out.
std::vector<std::string> Keys(const std::vector<std::string>& iIds)
{
  std::vector<std::string> keys;
  for (const std::string& id : iIds) keys.push_back(id.substr(0, id.rfind('#')));
  return keys;
}

std::string Spelled(const std::vector<std::string>& iIds)
{
  std::string text;
  for (const std::string& id : iIds) text += (text.empty() ? "" : " ") + id;
  return text;
}
}  // namespace

class ShfAssemblyTest : public ShfPartTest {
protected:
  // The pieces of an unmerged view (its domains, in reverse order when asked) assembled and named as the
  // part names them: by the feature that names the merged view, a folded assembly's merges as the walls'
  // unions make them.
  struct Assembly {
    QorBody* body = nullptr;
    QorBrpScope* scope = nullptr;
    int glued = 0;
    std::vector<QorBody*> pieces;
    ~Assembly()
    {
      if (scope) scope->Release();
      for (QorBody* b : pieces) b->GetGeoFactory()->Remove(b);
      if (body) body->GetGeoFactory()->Remove(body);
    }
  };
  static void Assemble(const QorISpecObject_var& iPieces, bool iReversed, bool iFolded,
                       const QorISpecObject_var& iNamer, Assembly& oAssembly)
  {
    QorBody* pieces = QorMfGetResultBody(iPieces);
    if (!pieces) return;
    for (int i = 1; i <= pieces->GetNumberOfDomains(); ++i) oAssembly.pieces.push_back(DomainBody(pieces, i));
    if (iReversed) std::reverse(oAssembly.pieces.begin(), oAssembly.pieces.end());
    QorTpkJournalList journal;
    QorDynCreateAssembly op(pieces->GetGeoFactory(), oAssembly.pieces, &journal);
    if (op.Run() != 0) return;
    oAssembly.body = op.GetResult();
    oAssembly.glued = op.WasGlued();
    if (iFolded) QorShfAssemblyJournalAsTheUnions(&journal, iPieces);
    QorListValQorISpecObject_var inputs;
    inputs.Append(iPieces);
    oAssembly.scope = QorMfMakeScope(iNamer, oAssembly.body, &journal, inputs);
  }
};

TEST_F(ShfAssemblyTest, PiecesInAnyOrderAssembleToThePartWithTheSameIdentities)
{
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var last = tray.bends.back();
  // The tags the walls' folded results name their own cells with.
  std::set<std::string> walls;
  for (const QorISpecObject_var& wall : tray.walls)
    if (QorBrpScope* s = QorMfFindScopeOf(ShfTray::Output(wall, QorShmViewFolded)))
      walls.insert("T" + std::to_string(s->GetCreatingTag()));
  ASSERT_EQ(walls.size(), tray.walls.size());
  for (auto [merged, unmerged] : {std::pair{QorShmViewFolded, QorShmViewUnmergedFolded},
                                  std::pair{QorShmViewFlat, QorShmViewUnmergedFlat}}) {
    SCOPED_TRACE(merged == QorShmViewFolded ? "folded" : "flat");
    const QorISpecObject_var piecesOut = ShfTray::Output(last, unmerged);
    QorBody* pieces = QorMfGetResultBody(piecesOut);
    QorBody* chain = ShfTray::OutputBody(last, merged);
    ASSERT_TRUE(pieces && chain);
    ASSERT_EQ(pieces->GetNumberOfDomains(), 9);
    const double size = QorMfSignatureSize(chain);
    QorBrpScope* chainScope = QorMfFindScopeOf(ShfTray::Output(last, merged));
    ASSERT_NE(chainScope, nullptr);
    const QorISpecObject_var namer = QorMfFindFeature(chainScope, static_cast<QorBaseUnknown*>(part));
    ASSERT_TRUE(namer);
    const std::map<std::string, std::vector<std::string>> chainNames = NamesByPlace(chain, chainScope, size);
    std::map<std::string, std::vector<std::string>> names[2];
    for (int reversed : {0, 1}) {
      Assembly a;
      Assemble(piecesOut, reversed, merged == QorShmViewFolded, namer, a);
      QorBody* r = a.body;
      ASSERT_TRUE(r);
      EXPECT_EQ(a.glued, 1);
      EXPECT_NEAR(r->GetVolume(), chain->GetVolume(), 1e-9 * chain->GetVolume());
      for (int dim : {1, 2, 3}) EXPECT_EQ(r->GetNumberOfCells(dim), chain->GetNumberOfCells(dim));
      ASSERT_NE(a.scope, nullptr);
      names[reversed] = NamesByPlace(r, a.scope, size);
      // The chain's identities, cell by cell, but for two departures of the chain's own naming. Folded: each
      // flap's prism, united with the part where it runs through the base, merged its outer sheet face and
      // bottom edge with the base's side face and edge (the merged face keeping the sheet face's identity);
      // the bends' cuts split them again, every remnant keeping the identities of the walls united so far.
      // The pieces never overlap: a cell keeps its own wall's identities. Flat: a bend's flattened result
      // numbers the cells it makes itself and those it takes from its unmerged flattened view under one
      // key, in two groups (two cells can share an identity); the pieces carry the unmerged view's numbers.
      for (auto& [where, ids] : names[reversed]) {
        SCOPED_TRACE(where + (reversed ? " (reversed)" : ""));
        const auto found = chainNames.find(where);
        ASSERT_NE(found, chainNames.end());
        const std::vector<std::string>& chained = found->second;
        if (ids == chained) continue;
        if (merged == QorShmViewFlat) {
          EXPECT_EQ(Keys(ids), Keys(chained)) << Spelled(ids) << " | chain " << Spelled(chained);
          continue;
        }
        std::set<std::string> extra, own = Tags(ids), more = Tags(chained);
        std::set_difference(more.begin(), more.end(), own.begin(), own.end(), std::inserter(extra, extra.end()));
        EXPECT_FALSE(extra.empty()) << Spelled(ids) << " | chain " << Spelled(chained);
        for (const std::string& tag : extra) EXPECT_TRUE(walls.count(tag)) << tag << ": " << Spelled(chained);
        for (const std::string& tag : own) EXPECT_TRUE(walls.count(tag)) << tag << ": " << Spelled(ids);
      }
    }
    EXPECT_EQ(names[0].size(), size_t(chain->GetNumberOfCells(2) + chain->GetNumberOfCells(1)));
    EXPECT_EQ(names[0], names[1]);
  }
}

// A wall standing at the base's end, its outer sheet face in the base's end plane: the assembly merges that
// face with the base's end face and, as the wall's union does, the merged face keeps the sheet face's
// identities only; every cell is named as the union named it, whatever the order of the pieces.
TEST_F(ShfAssemblyTest, FacesMergedAcrossPiecesKeepTheSheetFacesIdentitiesAsTheWallsUnion)
{
  MakeShePart();
  QorISpecObject_var base, side;
  const QorISpecObject_var baseSketch = ShfTray::Rectangle(cont, QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
  ASSERT_EQ(factory->CreateWall(part, baseSketch, base, 0), 1);
  const QorISpecObject_var sideSketch = ShfTray::Rectangle(cont, QorMathPoint(100, 0, 0), QorMathJ, QorMathK, 50, 40);
  ASSERT_EQ(factory->CreateWall(part, sideSketch, side, 0), 1);
  QorIPrtAxis1_var axis(static_cast<QorBaseUnknown*>(Held(side, "Direction")));
  ASSERT_TRUE(axis);
  ASSERT_EQ(axis->SetDirection(QorMathDirection(-1, 0, 0)), S_OK);
  Component(side, 0)->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var piecesOut = ShfTray::Output(side, QorShmViewUnmergedFolded);
  const QorISpecObject_var chainOut = ShfTray::Output(side, QorShmViewFolded);
  ASSERT_EQ(QorMfGetResultBody(piecesOut)->GetNumberOfDomains(), 2);
  QorBody* chain = QorMfGetResultBody(chainOut);
  QorBrpScope* chainScope = QorMfFindScopeOf(chainOut);
  ASSERT_TRUE(chain && chainScope);
  const QorISpecObject_var namer = QorMfFindFeature(chainScope, static_cast<QorBaseUnknown*>(part));
  const double size = QorMfSignatureSize(chain);
  const std::map<std::string, std::vector<std::string>> chainNames = NamesByPlace(chain, chainScope, size);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    Assembly a;
    Assemble(piecesOut, reversed, true, namer, a);
    QorBody* r = a.body;
    ASSERT_TRUE(r && a.scope);
    EXPECT_NEAR(r->GetVolume(), chain->GetVolume(), 1e-9 * chain->GetVolume());
    const std::map<std::string, std::vector<std::string>> names = NamesByPlace(r, a.scope, size);
    EXPECT_EQ(names.size(), chainNames.size());
    for (const auto& [where, ids] : names) {
      const auto found = chainNames.find(where);
      ASSERT_NE(found, chainNames.end()) << where;
      EXPECT_EQ(Spelled(ids), Spelled(found->second)) << where;
    }
    // The face in the end plane: the standing wall's sheet face alone.
    int inPlane = 0;
    QorListPtrQorCell faces;
    r->GetAllCells(faces, 2);
    for (QorCell* face : faces) {
      const QorMathBox box = face->GetBoundingBox();
      if (box.GetDx() > 1e-9 || std::fabs(box.GetLow().GetX() - 100) > 1e-9) continue;
      ++inPlane;
      for (const std::string& label : a.scope->GetLabels(face)) EXPECT_TRUE(label == "1" || label == "2") << label;
    }
    EXPECT_EQ(inPlane, 1);
  }
}
