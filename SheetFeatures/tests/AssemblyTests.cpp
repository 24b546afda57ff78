// A part put together from its pieces: the tray's unmerged views (every wall less what its bends remove,
// every bend zone, one domain each, folded and flat) assembled by one fuse, in the views' order and in the
// reverse order, give the part the chain of booleans made, and the same identities cell for cell, the
// chain's identities too but where the chain's own naming departs from the pieces (see below). Stored in
// place of the chain's result and marked out of its order, an assembled result answers the chain's positions.
#include "QorShfBuild.h"
#include "QorShmTraces.h"
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMechanicalModeler/QorMfChainOrder.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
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

// Identities that differ from the chain's by its own departures only. Flattened: the same keys, ranked
// otherwise. Folded: the chain's cell also carries walls united before it, and both name walls only.
void ExpectOnlyTheChainsDeparture(const std::vector<std::string>& iIds, const std::vector<std::string>& iChained,
                                  bool iFlat, const std::set<std::string>& iWalls)
{
  if (iFlat) {
    EXPECT_EQ(Keys(iIds), Keys(iChained)) << Spelled(iIds) << " | chain " << Spelled(iChained);
    return;
  }
  std::set<std::string> extra, own = Tags(iIds), more = Tags(iChained);
  std::set_difference(more.begin(), more.end(), own.begin(), own.end(), std::inserter(extra, extra.end()));
  EXPECT_FALSE(extra.empty()) << Spelled(iIds) << " | chain " << Spelled(iChained);
  for (const std::string& tag : extra) EXPECT_TRUE(iWalls.count(tag)) << tag << ": " << Spelled(iChained);
  for (const std::string& tag : own) EXPECT_TRUE(iWalls.count(tag)) << tag << ": " << Spelled(iIds);
}

// The element whose result a position is read in: a feature's folded or flattened output.
QorISpecObject_var FoldedOutput(const QorISpecObject_var& iFeature) { return ShfTray::Output(iFeature, QorShmViewFolded); }
QorISpecObject_var FlatOutput(const QorISpecObject_var& iFeature) { return ShfTray::Output(iFeature, QorShmViewFlat); }
}  // namespace

class ShfAssemblyTest : public ShfPartTest {
protected:
  // The parts here are built by the chain, whose merged results the tests compare with the pieces' assembly
  // (ShfAssemblyOnReadTest builds as users do).
  ShfAssemblyTest() : _chain(QorMfChainOrder::SetEveryBuildByTheChain(true)) {}
  ~ShfAssemblyTest() override { QorMfChainOrder::SetEveryBuildByTheChain(_chain); }
  const bool _chain;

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
    // The negative pieces (a bend's extremity reliefs taken from a third piece) are cut, as the part does.
    const QorIContainer_var container(iPieces->GetFeatContainer(), QorAdopt);
    std::vector<QorBody*> negatives;
    for (int i = 1; i <= pieces->GetNumberOfDomains(); ++i)
      (iFolded && QorShfIsNegativePiece(container, pieces->GetDomain(i)) ? negatives : oAssembly.pieces)
          .push_back(DomainBody(pieces, i));
    if (iReversed) std::reverse(oAssembly.pieces.begin(), oAssembly.pieces.end());
    QorTpkJournalList journal;
    QorDynCreateAssembly op(pieces->GetGeoFactory(), oAssembly.pieces, &journal);
    op.SetJoiningSplitEdges(1);
    if (!negatives.empty()) op.SetNegatives(negatives);
    oAssembly.pieces.insert(oAssembly.pieces.end(), negatives.begin(), negatives.end());
    if (op.Run() != 0) return;
    oAssembly.body = op.GetResult();
    oAssembly.glued = op.WasGlued();
    if (iFolded) QorShfAssemblyJournalAsTheUnions(&journal, iPieces);
    QorListValQorISpecObject_var inputs;
    inputs.Append(iPieces);
    oAssembly.scope = QorMfMakeScope(iNamer, oAssembly.body, &journal, inputs);
  }

  // A part's last feature with its folded and flattened outputs replaced by their unmerged views assembled
  // (QorShfAssemblePieces) and marked out of the chain's order, as a build storing assembled results stores
  // them: every position of the chain's result answers the assembled cell holding it, through one hidden copy
  // for all the picks, the document left as it stood. A real cell holding one chain cell is that cell's
  // geometry and carries its identities, but at the two departures of the chain's own naming
  // (PiecesInAnyOrderAssembleToThePartWithTheSameIdentities): folded, the remnants of the base's side faces
  // and bottom edges that the flaps' unions merged and the bends split again, which the chain names with the
  // walls united so far; flat, the cells the bend's flattened result ranks apart from its unmerged view's
  // under one key. Those are checked by geometry only, and counted. Where the chain left a face split that
  // the assembly unified, both parts go to the whole face (named by the first), and the edge between them
  // lies inside it: no cell; every real cell holds some chain cell.
  struct Expected {
    int departures[2];  // folded, flat: one-to-one cells the chain names otherwise
    int split[2];       // chain faces more than the assembly's: parts of faces the assembly unified
    int inside[2];      // chain edges between such parts, inside a real face
    bool names = true;  // the chain's identities compared (else geometry only)
  };
  void ExpectTheChainsPositions(const QorISpecObject_var& iLast, const std::set<std::string>& iWalls,
                                const Expected& iExpected)
  {
    TempDir tmp;
    ScopedEnv env("TMPDIR", tmp.Path().c_str());
    struct View {
      const char* name;
      QorShmViewKind merged, unmerged;
      QorMfChainOrder::ElementOf element;
      // Filled before the results are replaced.
      QorBody_var chain{}, real{};
      double size = 1.0;
      std::vector<std::string> where[3]{};             // chain cell's place, by dimension and position
      std::vector<double> measure[3]{};                // its length or area
      std::vector<std::vector<std::string>> ids[3]{};  // its identities
      std::vector<std::vector<int>> faces{};           // a chain edge's faces, by position
      std::map<std::string, std::vector<std::string>> named{};  // the assembly's identities by place
    };
    View views[] = {{"folded", QorShmViewFolded, QorShmViewUnmergedFolded, &FoldedOutput},
                    {"flat", QorShmViewFlat, QorShmViewUnmergedFlat, &FlatOutput}};
    for (View& v : views) {
      SCOPED_TRACE(v.name);
      const QorISpecObject_var holder = ShfTray::Output(iLast, v.merged), piecesOut = ShfTray::Output(iLast, v.unmerged);
      ASSERT_TRUE(holder && piecesOut);
      ASSERT_EQ(v.element(iLast), holder);
      v.chain = QorBody_var(QorMfGetResultBody(holder));
      QorBody* pieces = QorMfGetResultBody(piecesOut);
      QorBrpScope* chainScope = QorMfFindScopeOf(holder);
      ASSERT_TRUE(v.chain && pieces && chainScope);
      v.size = QorMfSignatureSize(v.chain);
      QorListPtrQorCell chainFaces;
      v.chain->GetAllCells(chainFaces, 2);
      for (int dim : {2, 1}) {
        QorListPtrQorCell cells;
        v.chain->GetAllCells(cells, dim);
        for (QorCell* c : cells) {
          v.where[dim].push_back(Where(c, v.size));
          v.measure[dim].push_back(QorMfSignatureOf(c).measure);
          v.ids[dim].push_back(chainScope->GetIdentities(c));
          if (dim != 1) continue;
          QorListPtrQorCell bounded;
          c->GetBoundedCells(v.chain, bounded);
          std::vector<int>& faces = v.faces.emplace_back();
          for (QorCell* f : bounded) faces.push_back(chainFaces.Locate(f));
        }
      }
      if (v.merged == QorShmViewFolded) {
        // The part's solid.
        QorISpecObject_var body(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
        EXPECT_EQ(QorMfGetResultBody(body), v.chain.Ptr());
      }
      // The assembled cells' identities, named as the pieces' assembly is named in the tests below.
      if (iExpected.names) {
        const QorISpecObject_var namer = QorMfFindFeature(chainScope, static_cast<QorBaseUnknown*>(part));
        ASSERT_TRUE(namer);
        Assembly named;
        Assemble(piecesOut, false, v.merged == QorShmViewFolded, namer, named);
        ASSERT_TRUE(named.body && named.scope);
        v.named = NamesByPlace(named.body, named.scope, v.size);
        EXPECT_EQ(int(v.named.size()), named.body->GetNumberOfCells(2) + named.body->GetNumberOfCells(1));
      }
      // The result a build storing the assembly stores.
      v.real = QorBody_var(QorShfAssemblePieces(cont, pieces, v.unmerged));
      ASSERT_TRUE(v.real);
      EXPECT_NEAR(v.real->GetVolume(), v.chain->GetVolume(), 1e-9 * v.chain->GetVolume());
      if (iExpected.names) {
        EXPECT_EQ(v.named.size(), size_t(v.real->GetNumberOfCells(2) + v.real->GetNumberOfCells(1)));
      }
      QorListValQorBaseUnknown_var bodies;
      bodies.Append(QorBaseUnknown_var(v.real.Ptr()));
      QorMfSetResultBodies(holder, bodies);
      QorMfMarkOutOfChainOrder(holder);
      ASSERT_EQ(QorMfGetResultBody(holder), v.real.Ptr());
      EXPECT_TRUE(QorMfIsOutOfChainOrder(holder));
    }
    const QorUnicodeString path = doc->GetStorageName();
    const bool modified = doc->IsModified();
    const uint64_t changes = doc->GetChangeCount();
    const int before = QorMfChainOrder::GetCopiesBuilt();
    for (int view = 0; view < 2; ++view) {
      View& v = views[view];
      SCOPED_TRACE(v.name);
      std::shared_ptr<const QorMfCellMatch> match = QorMfChainOrder::MatchOf(iLast, v.element);
      ASSERT_TRUE(match);
      int departures = 0, moved = 0;
      for (int dim : {2, 1}) {
        QorListPtrQorCell own;
        v.real->GetAllCells(own, dim);
        const int count = match->GetCount(dim);
        ASSERT_EQ(count, int(v.where[dim].size()));
        if (dim == 2) {
          EXPECT_EQ(count - own.Size(), iExpected.split[view]);
        }
        std::map<QorCell*, std::vector<int>> byReal;
        int none = 0;
        for (int i = 1; i <= count; ++i) {
          if (QorCell* r = match->RealOf(dim, i)) {
            byReal[r].push_back(i);
            continue;
          }
          ++none;
          if (dim == 2) continue;
          // An edge without a cell lies between two parts of one real face.
          const std::vector<int>& faces = v.faces[size_t(i - 1)];
          ASSERT_EQ(faces.size(), 2u) << "Edge." << i;
          EXPECT_TRUE(match->RealOf(2, faces[0]) && match->RealOf(2, faces[0]) == match->RealOf(2, faces[1]))
              << "Edge." << i;
        }
        EXPECT_EQ(none, dim == 1 ? iExpected.inside[view] : 0);
        EXPECT_EQ(byReal.size(), size_t(own.Size()));  // every real cell holds some chain cell
        for (auto& [r, positions] : byReal) {
          const int i = positions.front();
          SCOPED_TRACE((dim == 2 ? "Face." : "Edge.") + std::to_string(i));
          EXPECT_TRUE(v.real->Contains(r));
          EXPECT_EQ(match->ChainPositionOf(r), i);
          const std::string& where = v.where[dim][size_t(i - 1)];
          moved += i > own.Size() || own[i] != r;
          if (positions.size() > 1) {
            // Parts of one real cell: together its measure.
            double parts = 0;
            for (int k : positions) parts += v.measure[dim][size_t(k - 1)];
            EXPECT_NEAR(parts, QorMfSignatureOf(r).measure, 1e-6 * v.size);
            continue;
          }
          EXPECT_EQ(Where(r, v.size), where);
          if (!iExpected.names) continue;
          const auto found = v.named.find(Where(r, v.size));
          ASSERT_NE(found, v.named.end());
          const std::vector<std::string>& ids = found->second;
          const std::vector<std::string>& chained = v.ids[dim][size_t(i - 1)];
          if (ids == chained) continue;
          ++departures;
          ExpectOnlyTheChainsDeparture(ids, chained, v.merged == QorShmViewFlat, iWalls);
        }
      }
      if (iExpected.names) {
        EXPECT_EQ(departures, iExpected.departures[view]);
      }
      EXPECT_GT(moved, 0);  // the assembly's own order is another
    }
    EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), before + 1);
    EXPECT_TRUE(doc->GetStorageName() == path);
    EXPECT_EQ(doc->IsModified(), modified);
    EXPECT_EQ(doc->GetChangeCount(), changes);
  }
  // A box corner: walls base, side, back, then the side's and the back's bends (the relief settings of a
  // type on the second, R 2, t 1 and K 0.5 with them), updated.
  void MakeBoxCorner(int iRelief, double iRadius);
  std::vector<QorISpecObject_var> corner;
  // The tags the walls' folded results name their own cells with.
  static std::set<std::string> WallTags(const std::vector<QorISpecObject_var>& iWalls)
  {
    std::set<std::string> tags;
    for (const QorISpecObject_var& wall : iWalls)
      if (QorBrpScope* s = QorMfFindScopeOf(ShfTray::Output(wall, QorShmViewFolded)))
        tags.insert("T" + std::to_string(s->GetCreatingTag()));
    EXPECT_EQ(tags.size(), iWalls.size());
    return tags;
  }
};

TEST_F(ShfAssemblyTest, PiecesInAnyOrderAssembleToThePartWithTheSameIdentities)
{
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var last = tray.bends.back();
  const std::set<std::string> walls = WallTags(tray.walls);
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
        ExpectOnlyTheChainsDeparture(ids, chained, merged == QorShmViewFlat, walls);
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

// The 5-wall tray: the assembly makes the chain's cells, one to one.
TEST_F(ShfAssemblyTest, TheTrayAnswersTheChainsPositionsWithTheChainsIdentities)
{
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  ExpectTheChainsPositions(tray.bends.back(), WallTags(tray.walls), {{14, 38}, {0, 0}, {0, 0}});
}

// Box corners: a base, a side wall at x = 100 and a back wall at y = 50, each bent to the base, the zones
// meeting at the corner; without corner relief (the part of BendsMeetingAtACornerFindEachOther, whose chain
// keeps the second zone's relimited cylinder split in two, which the assembly unifies), and with the relief of
// each type on the second bend (R 2, t 1, K 0.5). The triangular relief leaves small faces side by side on one
// spline surface, the inner point of each within the tolerance of the edge it shares with the next: each
// goes to the face holding that point inside it, not to none. Geometry only: the identities of a part with
// negative pieces are not among those the pieces' assembly gives as the chain does.
TEST_F(ShfAssemblyTest, BoxCornersAnswerTheChainsPositionsWhereTheAssemblyUnifiedASplit)
{
  const struct {
    const char* name;
    int relief;
    double radius;
    int split[2], inside[2];
  } cases[] = {{"no corner relief", 0, 0, {1, 0}, {1, 0}},
               {"square relief", 2, 0, {0, 0}, {0, 0}},
               {"circular relief", 1, 3, {0, 0}, {0, 0}},
               {"triangular relief", 3, 0, {2, 0}, {4, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MakeBoxCorner(c.relief, c.radius);
    if (HasFatalFailure()) return;
    ExpectTheChainsPositions(corner.back(), {}, {{0, 0}, {c.split[0], c.split[1]}, {c.inside[0], c.inside[1]}, false});
  }
}

void ShfAssemblyTest::MakeBoxCorner(int iRelief, double iRadius)
{
  corner.clear();
  const QorISpecObject_var shePart = MakeShePart();
  if (iRelief) {
    ShfTray::StoredFree(shePart, "Thickness", 1);
    ShfTray::StoredFree(shePart, "BendRadius", 2);
    ShfTray::StoredFree(shePart, "KFactor", 0.5);
  }
  for (auto [origin, h, v, a, b] : {std::tuple{QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100.0, 50.0},
                                    std::tuple{QorMathPoint(100, 0, 0), QorMathK, QorMathJ, 40.0, 50.0},
                                    std::tuple{QorMathPoint(0, 50, 0), QorMathI, QorMathK, 100.0, 40.0}}) {
    QorISpecObject_var wall;
    ASSERT_EQ(factory->CreateWall(part, ShfTray::Rectangle(cont, origin, h, v, a, b), wall, 0), 1);
    corner.push_back(wall);
  }
  for (size_t i : {1, 2}) {
    QorISpecObject_var bend;
    ASSERT_EQ(factory->CreateBend(part, bend, 0), 1);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    data->SetWall1(corner[0]);
    data->SetWall2(corner[i]);
    data->ComputeOrientations();
    corner.push_back(bend);
  }
  if (iRelief) {
    QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(cont));
    const QorISpecObject_var second = corner.back();
    for (auto [key, parm] : {std::pair{"CornerReliefType", parms->CreateInteger("CornerReliefType", iRelief)},
                             std::pair{"CornerRelievesMode", parms->CreateInteger("CornerRelievesMode", 2)},
                             std::pair{"CornerReliefRadius", parms->CreateLength("CornerReliefRadius", 0)}}) {
      second->AddAttribute(key, 23, 0);
      QorShmAttr(second, key)->SetSpecObject(parm, 0, 0, 0);
      if (std::string_view(key) == "CornerReliefRadius")
        QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parm))->SetStoredValue(iRadius);
    }
  }
  ASSERT_EQ(Update(), "");
}

// Built as users build it, a bend's flattened result is its unmerged flattened view put together when first
// read: the chain's whole-part booleans never run for it. Read, it is the pieces' assembly named from the
// pieces, out of the chain's order, its reading changing nothing of the document (no change, no build at the
// next update); every chain position answers the assembled cell of its geometry, which carries the chain
// cell's identities but at the flattened view's departure (38 cells of the 5-wall tray).
class ShfAssemblyOnReadTest : public ShfAssemblyTest {
protected:
  ShfAssemblyOnReadTest() { QorMfChainOrder::SetEveryBuildByTheChain(false); }
};

// Built as users build it, a wall's and a bend's merged results, folded and flattened, are their pieces put
// together when first read: made once, the same as the pieces' assembly place by place, changing nothing of the
// document (the next update builds nothing). The chain's positions go one to one to the cells of their
// geometry with the chain's identities but at its departures. Saved, such a result keeps no bytes; reopened,
// it is current and made again the same.
TEST_F(ShfAssemblyOnReadTest, MergedResultsAreTheirPiecesPutTogetherWhenRead)
{
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  const uint64_t changes = doc->GetChangeCount();
  // The build stamp of every object, by name.
  auto buildStamps = [&] {
    std::map<std::string, unsigned long long> r;
    QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
    for (int i = 1; members && i <= members->Size(); ++i)
      if (QorISpecObject_var m{(*members)[i]})
        if (!m->IsStartUp()) r[m->GetName().ToUtf8()] = QorSpecGetBuildStamp(static_cast<QorBaseUnknown*>(m));
    delete members;
    return r;
  };
  const std::map<std::string, unsigned long long> stamps = buildStamps();
  struct View {
    const char* name;
    QorShmViewKind merged, unmerged;
    QorMfChainOrder::ElementOf element;
    int departures;
  } views[] = {{"folded", QorShmViewFolded, QorShmViewUnmergedFolded, &FoldedOutput, 14},
               {"flat", QorShmViewFlat, QorShmViewUnmergedFlat, &FlatOutput, 38}};
  // Every wall after the first (which is its piece alone) and every bend.
  std::vector<QorISpecObject_var> features(tray.walls.begin() + 1, tray.walls.end());
  features.insert(features.end(), tray.bends.begin(), tray.bends.end());
  for (const View& v : views)
    for (const QorISpecObject_var& feature : features) {
      SCOPED_TRACE(std::string(v.name) + " " + feature->GetName().ToUtf8());
      const QorISpecObject_var holder = v.element(feature), piecesOut = ShfTray::Output(feature, v.unmerged);
      ASSERT_TRUE(holder && piecesOut);
      EXPECT_TRUE(QorMfIsMadeWhenRead(holder));
      EXPECT_TRUE(QorMfIsOutOfChainOrder(holder));
      QorBody* real = QorMfGetResultBody(holder);
      QorBrpScope* scope = QorMfFindScopeOf(holder);
      ASSERT_TRUE(real && scope);
      EXPECT_EQ(QorMfGetResultBody(holder), real);  // made once
      const QorISpecObject_var namer = QorMfFindFeature(scope, static_cast<QorBaseUnknown*>(part));
      ASSERT_TRUE(namer);
      Assembly a;
      Assemble(piecesOut, false, v.merged == QorShmViewFolded, namer, a);
      ASSERT_TRUE(a.body && a.scope);
      const double size = QorMfSignatureSize(real);
      EXPECT_NEAR(real->GetVolume(), a.body->GetVolume(), 1e-9 * a.body->GetVolume());
      EXPECT_EQ(NamesByPlace(real, scope, size), NamesByPlace(a.body, a.scope, size));
    }
  EXPECT_EQ(doc->GetChangeCount(), changes);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(buildStamps(), stamps);
  const uint64_t updated = doc->GetChangeCount();

  // The chain's positions, through its results in the hidden copy.
  const QorISpecObject_var last = tray.bends.back();
  const std::set<std::string> walls = WallTags(tray.walls);
  std::map<std::string, std::vector<std::string>> names[2];
  double volumes[2] = {0, 0};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    const QorISpecObject_var holder = v.element(last);
    std::shared_ptr<const QorMfCellMatch> match = QorMfChainOrder::MatchOf(last, v.element);
    ASSERT_TRUE(match);
    const QorISpecObject_var counterpart = QorMfChainOrder::Counterpart(holder);
    ASSERT_TRUE(counterpart);
    EXPECT_FALSE(QorMfIsMadeWhenRead(counterpart));
    QorBody* chain = QorMfGetResultBody(counterpart);
    QorBrpScope* chainScope = QorMfFindScopeOf(counterpart);
    QorBody* real = QorMfGetResultBody(holder);
    QorBrpScope* scope = QorMfFindScopeOf(holder);
    ASSERT_TRUE(chain && chainScope && real && scope);
    const double size = QorMfSignatureSize(real);
    int departures = 0;
    for (int dim : {2, 1}) {
      QorListPtrQorCell chainCells, own;
      chain->GetAllCells(chainCells, dim);
      real->GetAllCells(own, dim);
      ASSERT_EQ(match->GetCount(dim), chainCells.Size());
      ASSERT_EQ(chainCells.Size(), own.Size());
      std::set<QorCell*> reached;
      for (int i = 1; i <= chainCells.Size(); ++i) {
        SCOPED_TRACE((dim == 2 ? "Face." : "Edge.") + std::to_string(i));
        QorCell* r = match->RealOf(dim, i);
        ASSERT_TRUE(r);
        reached.insert(r);
        EXPECT_EQ(Where(r, size), Where(chainCells[i], size));
        const std::vector<std::string> ids = scope->GetIdentities(r), chained = chainScope->GetIdentities(chainCells[i]);
        if (ids == chained) continue;
        ++departures;
        ExpectOnlyTheChainsDeparture(ids, chained, v.merged == QorShmViewFlat, walls);
      }
      EXPECT_EQ(reached.size(), size_t(own.Size()));
    }
    EXPECT_EQ(departures, v.departures);
    names[&v - views] = NamesByPlace(real, scope, size);
    volumes[&v - views] = real->GetVolume();
  }
  EXPECT_EQ(doc->GetChangeCount(), updated);

  // Saved, they keep no bytes of their own; reopened, they are current and made again when read, the same.
  const std::string path = tmp.File("tray.QorPart");
  const QorUnicodeString bendName = last->GetName();
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  ASSERT_TRUE(doc);
  QorISpecObject_var bend;
  QorListValQorBaseUnknown_var* members = cont->ListMembers("QorISpecObject");
  for (int i = 1; members && i <= members->Size(); ++i)
    if (QorISpecObject_var m{(*members)[i]})
      if (!m->IsStartUp() && m->GetType().ToUtf8() == "Bend" && m->GetName() == bendName) bend = m;
  delete members;
  ASSERT_TRUE(bend);
  QorMfGetGeoFactory(part);  // the stored results read back, the current features marked so
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    const QorISpecObject_var reopened = v.element(bend);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(QorMfIsMadeWhenRead(reopened));
    const QorISpecAttribute_var bytes = QorMfAttr(reopened, "_MfResult");
    EXPECT_FALSE(bytes && bytes->IsValuated());
    EXPECT_TRUE(reopened->IsUpToDate(QorIDomain_var()));
    QorBody* again = QorMfGetResultBody(reopened);
    ASSERT_TRUE(again && QorMfFindScopeOf(reopened));
    const double volume = volumes[&v - views];
    EXPECT_NEAR(again->GetVolume(), volume, 1e-9 * volume);
    EXPECT_EQ(NamesByPlace(again, QorMfFindScopeOf(reopened), QorMfSignatureSize(again)), names[&v - views]);
  }
}
