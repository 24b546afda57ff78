// A part put together from its pieces. The merged views of walls and bends, made when read from their unmerged
// views (every wall less what its bends remove, every bend zone, one domain each, folded and flat) by one glued
// fuse, are checked against a reference built another way: the same pieces united one at a time by plain
// booleans in the view's order, the negative pieces cut, faces on one surface and edges on one curve unified.
// The tray's and the box corners' merged views have the reference's volume and cells, place by place; pieces
// assembled in any order give the same identities cell for cell, those of the part's own result; faces merged
// across pieces keep the sheet faces' identities; results made when read leave the document as it stood, keep
// no bytes when saved and are made again the same once reopened.
#include "QorShfBuild.h"
#include "QorIPunch.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmTraces.h"
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfPositions.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {
// A cell's place and size, the same for the same cell of two results.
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

// What a listing of a body's cells shows beside their places, by place: a point inside each face (found in its
// surface's parameters) and the ends of each edge in its curve's direction.
std::map<std::string, std::string> PointsByPlace(QorBody* iBody, double iSize)
{
  const auto text = [&](const QorMathPoint& iPoint) {
    const double grid = 1e-6 * iSize;
    char t[100];
    std::snprintf(t, sizeof t, "%.0f/%.0f/%.0f", iPoint.GetX() / grid, iPoint.GetY() / grid, iPoint.GetZ() / grid);
    return std::string(t);
  };
  std::map<std::string, std::string> points;
  for (int dim : {2, 1}) {
    QorListPtrQorCell cells;
    iBody->GetAllCells(cells, dim);
    for (QorCell* c : cells) {
      std::string& at = points[Where(c, iSize)];
      if (auto* face = dynamic_cast<QorFace*>(c)) {
        QorMathPoint inner;
        if (face->GetSamplePoint(inner)) at = "in " + text(inner);
      } else if (auto* edge = dynamic_cast<QorEdge*>(c)) {
        for (int end : {0, 1})
          if (QorVertex* v = edge->GetVertex(end)) at += (end == 0 ? "from " : " to ") + text(v->GetMathPoint());
      }
    }
  }
  return points;
}

// The places whose points differ, each with both.
void ExpectTheSamePoints(const std::map<std::string, std::string>& iResult,
                         const std::map<std::string, std::string>& iReference)
{
  EXPECT_EQ(iResult.size(), iReference.size());
  for (const auto& [place, points] : iReference) {
    const auto found = iResult.find(place);
    EXPECT_TRUE(found != iResult.end() && found->second == points)
        << "at " << place << ": " << (found == iResult.end() ? "nothing" : found->second) << " where the reference has "
        << points;
  }
}

// The features whose identities name a cell: the tags leading its identities.
std::set<std::string> Tags(const std::vector<std::string>& iIds)
{
  std::set<std::string> tags;
  for (const std::string& id : iIds) tags.insert(id.substr(0, id.find('|')));
  return tags;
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
  using Owned = ShfOwnedBodies;

  // A result that is the reference's solid: its volume, and its faces and edges one to one with the reference's
  // (QorMfCellMatch): each reference cell held by one result cell of the same place and measure, the only one
  // it holds, and every result cell holding one. A face or an edge left split on either side fails.
  static void ExpectTheReferencesCells(QorBody* iResult, QorBody* iReference)
  {
    ASSERT_TRUE(iResult && iReference);
    EXPECT_NEAR(iResult->GetVolume(), iReference->GetVolume(), 1e-9 * iReference->GetVolume());
    EXPECT_EQ(iResult->GetNumberOfCells(3), iReference->GetNumberOfCells(3));
    const double size = QorMfSignatureSize(iReference);
    const QorMfCellMatch match(iReference, iResult);
    for (int dim : {2, 1}) {
      QorListPtrQorCell own, reference;
      iResult->GetAllCells(own, dim);
      iReference->GetAllCells(reference, dim);
      ASSERT_EQ(match.GetCount(dim), reference.Size());
      EXPECT_EQ(own.Size(), reference.Size()) << (dim == 2 ? "faces" : "edges");
      std::set<QorCell*> held;
      for (int i = 1; i <= reference.Size(); ++i) {
        SCOPED_TRACE((dim == 2 ? "reference Face." : "reference Edge.") + std::to_string(i) + " at " +
                     Where(reference[i], size));
        QorCell* r = match.CellOf(dim, i);
        if (!r) {
          ADD_FAILURE() << "held by no cell of the result";
          continue;
        }
        EXPECT_TRUE(held.insert(r).second) << "its cell holds another reference cell too";
        EXPECT_TRUE(iResult->Contains(r));
        EXPECT_EQ(match.PositionOf(r), i);
        EXPECT_EQ(Where(r, size), Where(reference[i], size));
      }
      EXPECT_EQ(held.size(), size_t(own.Size()));
    }
  }

  // The unmerged view of a merged one.
  static QorShmViewKind PiecesOf(QorShmViewKind iMerged)
  {
    return iMerged == QorShmViewFolded ? QorShmViewUnmergedFolded : QorShmViewUnmergedFlat;
  }
  static const char* NameOf(QorShmViewKind iMerged) { return iMerged == QorShmViewFolded ? "folded" : "flat"; }

  // An unmerged view's pieces, each a body of its own, in the view's order (reversed when asked): the positive
  // ones and, folded, the negative ones (a bend's extremity reliefs taken from a third piece), which the part cuts.
  static void SplitPieces(const QorISpecObject_var& iPieces, bool iFolded, bool iReversed,
                          std::vector<QorBody*>& oPositive, std::vector<QorBody*>& oNegative, Owned& ioOwned)
  {
    QorBody* pieces = iPieces ? QorMfGetResultBody(iPieces) : nullptr;
    if (!pieces) return;
    const QorIContainer_var container(iPieces->GetFeatContainer(), QorAdopt);
    for (int i = 1; i <= pieces->GetNumberOfDomains(); ++i)
      (iFolded && QorShfIsNegativePiece(container, pieces->GetDomain(i)) ? oNegative : oPositive)
          .push_back(ioOwned.Keep(DomainBody(pieces, i)));
    if (iReversed) std::reverse(oPositive.begin(), oPositive.end());
  }

  // The reference of a view: its pieces united one at a time by plain booleans in the view's order, the
  // negative pieces cut one at a time, then faces on one surface and edges on one curve unified. Null when a
  // boolean fails.
  static QorBody* UnitedOneAtATime(const QorISpecObject_var& iPieces, bool iFolded, Owned& ioOwned)
  {
    std::vector<QorBody*> positive, negative;
    SplitPieces(iPieces, iFolded, false, positive, negative, ioOwned);
    if (positive.empty()) return nullptr;
    QorGeoFactory* factory = positive.front()->GetGeoFactory();
    QorBody* body = positive.front();
    const auto apply = [&](int iType, QorBody* iTool) {
      QorDynCreateBoolean op(factory, iType, body, iTool);
      body = op.Run() == 0 ? ioOwned.Keep(op.GetResult()) : nullptr;
    };
    for (size_t i = 1; body && i < positive.size(); ++i) apply(QorBooleanUnion, positive[i]);
    for (size_t i = 0; body && i < negative.size(); ++i) apply(QorBooleanSubtraction, negative[i]);
    return body ? ioOwned.Keep(QorTopUnifiedCopy(factory, body)) : nullptr;
  }

  // The pieces of a feature's merged view: its unmerged view, folded its store of pieces where it keeps one.
  static QorISpecObject_var PiecesAfter(const QorISpecObject_var& iFeature, QorShmViewKind iMerged)
  {
    const QorISpecObject_var out = ShfTray::Output(iFeature, PiecesOf(iMerged));
    return iMerged == QorShmViewFolded ? QorShfPiecesOf(out) : out;
  }

  // A feature's merged view against the reference its pieces give.
  static void ExpectTheReference(const QorISpecObject_var& iFeature, QorShmViewKind iMerged)
  {
    SCOPED_TRACE(std::string(NameOf(iMerged)) + " " + iFeature->GetName().ToUtf8());
    QorBody* result = ShfTray::OutputBody(iFeature, iMerged);
    Owned owned;
    QorBody* reference = UnitedOneAtATime(PiecesAfter(iFeature, iMerged), iMerged == QorShmViewFolded, owned);
    ASSERT_TRUE(result && reference);
    ExpectTheReferencesCells(result, reference);
  }

  // The pieces of an unmerged view (in reverse order when asked) assembled by the glued fuse and named as the
  // part names them: by the feature that names the merged view, a folded assembly's merges as the walls' unions
  // make them.
  struct Assembly {
    Owned owned;
    QorBody* body = nullptr;
    QorBrpScope* scope = nullptr;
    int glued = 0;
    ~Assembly()
    {
      if (scope) scope->Release();
    }
  };
  // A point stamp at (x, y) of the base's top face (z): its punch's sketch (oPoint) and the stamp (oStamp); false
  // when it was not made.
  bool PointStampOnTheBase(double x, double y, double z, QorISpecObject_var& oPoint, QorISpecObject_var& oStamp)
  {
    QorISpecObject_var punch;
    factory->CreatePunch(part, punch);
    oPoint = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))
                 ->CreateSketch(QorMathPoint(0, 0, z), QorMathI, QorMathJ, QorISpecObject_var());
    QorISketch_var draw(static_cast<QorBaseUnknown*>(oPoint));
    draw->OpenEdition();
    draw->CreatePoint(x, y);
    draw->CloseEdition(0);
    QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->SetType(1);
    QorIPunch_var(static_cast<QorBaseUnknown*>(punch))->AttachSketch(oPoint);
    return factory->CreateStamp(part, punch, oStamp) == 1;
  }

  static void Assemble(const QorISpecObject_var& iPieces, bool iReversed, bool iFolded,
                       const QorISpecObject_var& iNamer, Assembly& oAssembly)
  {
    std::vector<QorBody*> positive, negative;
    SplitPieces(iPieces, iFolded, iReversed, positive, negative, oAssembly.owned);
    if (positive.empty()) return;
    QorTpkJournalList journal;
    QorDynCreateAssembly op(positive.front()->GetGeoFactory(), positive, &journal);
    op.SetJoiningSplitEdges(1);
    if (!negative.empty()) op.SetNegatives(negative);
    if (op.Run() != 0) return;
    oAssembly.body = oAssembly.owned.Keep(op.GetResult());
    oAssembly.glued = op.WasGlued();
    if (iFolded) QorShfAssemblyJournalAsTheUnions(&journal, iPieces);
    QorListValQorISpecObject_var inputs;
    inputs.Append(iPieces);
    oAssembly.scope = QorMfMakeScope(iNamer, oAssembly.body, &journal, inputs);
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

// The tray's last bend: its pieces assembled in the views' order and in the reverse order are the reference's
// solid cell for cell, and carry the identities of the part's own result, place by place.
TEST_F(ShfAssemblyTest, PiecesInAnyOrderAssembleToThePartWithTheSameIdentities)
{
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var last = tray.bends.back();
  for (QorShmViewKind merged : {QorShmViewFolded, QorShmViewFlat}) {
    SCOPED_TRACE(NameOf(merged));
    const bool folded = merged == QorShmViewFolded;
    const QorISpecObject_var holder = ShfTray::Output(last, merged), piecesOut = PiecesAfter(last, merged);
    ASSERT_TRUE(holder && piecesOut);
    QorBody* pieces = QorMfGetResultBody(piecesOut);
    QorBody* real = QorMfGetResultBody(holder);
    QorBrpScope* scope = QorMfFindScopeOf(holder);
    ASSERT_TRUE(pieces && real && scope);
    ASSERT_EQ(pieces->GetNumberOfDomains(), 9);
    const QorISpecObject_var namer = QorMfFindFeature(scope, static_cast<QorBaseUnknown*>(part));
    ASSERT_TRUE(namer);
    Owned owned;
    QorBody* reference = UnitedOneAtATime(piecesOut, folded, owned);
    ASSERT_TRUE(reference);
    const double size = QorMfSignatureSize(real);
    const std::map<std::string, std::vector<std::string>> realNames = NamesByPlace(real, scope, size);
    std::map<std::string, std::vector<std::string>> names[2];
    for (int reversed : {0, 1}) {
      SCOPED_TRACE(reversed ? "reversed" : "in order");
      Assembly a;
      Assemble(piecesOut, reversed, folded, namer, a);
      ASSERT_TRUE(a.body && a.scope);
      EXPECT_EQ(a.glued, 1);
      ExpectTheReferencesCells(a.body, reference);
      names[reversed] = NamesByPlace(a.body, a.scope, size);
      EXPECT_EQ(names[reversed], realNames);
    }
    EXPECT_EQ(names[0], names[1]);
  }
}

// The 5-wall tray: every merged view a wall or a bend makes when read is the reference's solid, cell for cell;
// the last bend's folded one is the part's solid.
TEST_F(ShfAssemblyTest, TheTraysMergedViewsAreItsPiecesUnitedOneAtATime)
{
  const ShfTray::Tray tray = ShfTray::Make(cont, part, 5);
  ASSERT_EQ(Update(), "");
  std::vector<QorISpecObject_var> features(tray.walls.begin() + 1, tray.walls.end());
  features.insert(features.end(), tray.bends.begin(), tray.bends.end());
  for (const QorISpecObject_var& feature : features)
    for (QorShmViewKind merged : {QorShmViewFolded, QorShmViewFlat}) {
      ExpectTheReference(feature, merged);
      EXPECT_TRUE(QorMfIsMadeWhenRead(ShfTray::Output(feature, merged)));
    }
  const QorISpecObject_var body(
      static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  EXPECT_EQ(QorMfGetResultBody(body), ShfTray::OutputBody(tray.bends.back(), QorShmViewFolded));
}

// A wall standing at the base's end, its outer sheet face in the base's end plane: the assembly merges that
// face with the base's end face and, as the wall's union does, the merged face keeps the standing wall's sheet
// face's identities only; every cell is named as the part names it, whatever the order of the pieces.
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
  const QorISpecObject_var piecesOut = PiecesAfter(side, QorShmViewFolded);
  const QorISpecObject_var holder = ShfTray::Output(side, QorShmViewFolded);
  ASSERT_EQ(QorMfGetResultBody(piecesOut)->GetNumberOfDomains(), 2);
  QorBody* real = QorMfGetResultBody(holder);
  QorBrpScope* scope = QorMfFindScopeOf(holder);
  ASSERT_TRUE(real && scope);
  const QorISpecObject_var namer = QorMfFindFeature(scope, static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(namer);
  const std::set<std::string> sideTag = WallTags({side});
  Owned owned;
  QorBody* reference = UnitedOneAtATime(piecesOut, true, owned);
  ASSERT_TRUE(reference);
  ExpectTheReferencesCells(real, reference);
  const double size = QorMfSignatureSize(real);
  const std::map<std::string, std::vector<std::string>> realNames = NamesByPlace(real, scope, size);
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    Assembly a;
    Assemble(piecesOut, reversed, true, namer, a);
    QorBody* r = a.body;
    ASSERT_TRUE(r && a.scope);
    ExpectTheReferencesCells(r, reference);
    const std::map<std::string, std::vector<std::string>> names = NamesByPlace(r, a.scope, size);
    EXPECT_EQ(names.size(), realNames.size());
    for (const auto& [where, ids] : names) {
      const auto found = realNames.find(where);
      ASSERT_NE(found, realNames.end()) << where;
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
      EXPECT_EQ(Tags(a.scope->GetIdentities(face)), sideTag) << Spelled(a.scope->GetIdentities(face));
      for (const std::string& label : a.scope->GetLabels(face)) EXPECT_TRUE(label == "1" || label == "2") << label;
    }
    EXPECT_EQ(inPlane, 1);
  }
}

// Box corners: a base, a side wall at x = 100 and a back wall at y = 50, each bent to the base, the zones
// meeting at the corner; without corner relief and with the relief of each type on the second bend (R 2, t 1,
// K 0.5): the second bend's merged views are the reference's solid cell for cell, the folded one with negative
// pieces cut. Without relief and with the triangular one, the plain booleans leave one edge of the folded view
// split, which the unified copy joins as the fuse does.
TEST_F(ShfAssemblyTest, BoxCornersAreTheirPiecesUnitedOneAtATime)
{
  const struct {
    const char* name;
    int relief;
    double radius;
  } cases[] = {{"no corner relief", 0, 0}, {"square relief", 2, 0}, {"circular relief", 1, 3}, {"triangular relief", 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MakeBoxCorner(c.relief, c.radius);
    if (HasFatalFailure()) return;
    Owned owned;
    std::vector<QorBody*> positive, negative;
    SplitPieces(PiecesAfter(corner.back(), QorShmViewFolded), true, false, positive, negative, owned);
    EXPECT_FALSE(negative.empty());
    for (QorShmViewKind merged : {QorShmViewFolded, QorShmViewFlat}) ExpectTheReference(corner.back(), merged);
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

// Built as users build it (ShfAssemblyTest builds the same way; this suite keeps the document's own life in
// view: reads, update, save, reopening).
class ShfAssemblyOnReadTest : public ShfAssemblyTest {};

// A wall's and a bend's merged results, folded and flattened, are their pieces put together when first read:
// made once, numbered by identity, the same as the pieces' assembly place by place, changing nothing of the
// document (no change, the next update builds nothing). Saved, such a result keeps no bytes; reopened, it is
// current and made again the same.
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
  const QorShmViewKind views[] = {QorShmViewFolded, QorShmViewFlat};
  // Every wall after the first (which is its piece alone) and every bend.
  std::vector<QorISpecObject_var> features(tray.walls.begin() + 1, tray.walls.end());
  features.insert(features.end(), tray.bends.begin(), tray.bends.end());
  for (QorShmViewKind merged : views)
    for (const QorISpecObject_var& feature : features) {
      SCOPED_TRACE(std::string(NameOf(merged)) + " " + feature->GetName().ToUtf8());
      const QorISpecObject_var holder = ShfTray::Output(feature, merged);
      const QorISpecObject_var piecesOut = PiecesAfter(feature, merged);
      ASSERT_TRUE(holder && piecesOut);
      EXPECT_TRUE(QorMfIsMadeWhenRead(holder));
      EXPECT_TRUE(QorMfIsOrderedByIdentity(holder));
      QorBody* real = QorMfGetResultBody(holder);
      QorBrpScope* scope = QorMfFindScopeOf(holder);
      ASSERT_TRUE(real && scope);
      EXPECT_EQ(QorMfGetResultBody(holder), real);  // made once
      const QorISpecObject_var namer = QorMfFindFeature(scope, static_cast<QorBaseUnknown*>(part));
      ASSERT_TRUE(namer);
      Assembly a;
      Assemble(piecesOut, false, merged == QorShmViewFolded, namer, a);
      ASSERT_TRUE(a.body && a.scope);
      const double size = QorMfSignatureSize(real);
      EXPECT_NEAR(real->GetVolume(), a.body->GetVolume(), 1e-9 * a.body->GetVolume());
      EXPECT_EQ(NamesByPlace(real, scope, size), NamesByPlace(a.body, a.scope, size));
    }
  EXPECT_EQ(doc->GetChangeCount(), changes);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(buildStamps(), stamps);

  // The last bend's results as read now, to compare with those made again once reopened.
  const QorISpecObject_var last = tray.bends.back();
  const uint64_t updated = doc->GetChangeCount();
  std::map<std::string, std::vector<std::string>> names[2];
  double volumes[2] = {0, 0};
  for (int view = 0; view < 2; ++view) {
    const QorISpecObject_var holder = ShfTray::Output(last, views[view]);
    QorBody* real = QorMfGetResultBody(holder);
    QorBrpScope* scope = QorMfFindScopeOf(holder);
    ASSERT_TRUE(real && scope);
    names[view] = NamesByPlace(real, scope, QorMfSignatureSize(real));
    volumes[view] = real->GetVolume();
  }
  EXPECT_EQ(doc->GetChangeCount(), updated);

  // Saved, they keep no bytes of their own; reopened, they are current and made again when read, the same.
  const std::string path = tmp.File("tray.QorPart");
  const QorUnicodeString bendName = last->GetName();
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  Bind(QorDocumentServices::Open(path.c_str()));
  ASSERT_TRUE(doc);
  const QorISpecObject_var bend = FeatureNamed("Bend", bendName);
  ASSERT_TRUE(bend);
  QorMfGetGeoFactory(part);  // the stored results read back, the current features marked so
  for (int view = 0; view < 2; ++view) {
    SCOPED_TRACE(NameOf(views[view]));
    const QorISpecObject_var reopened = ShfTray::Output(bend, views[view]);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(QorMfIsMadeWhenRead(reopened));
    const QorISpecAttribute_var bytes = QorMfAttr(reopened, "_MfResult");
    EXPECT_FALSE(bytes && bytes->IsValuated());
    EXPECT_TRUE(reopened->IsUpToDate(QorIDomain_var()));
    QorBody* again = QorMfGetResultBody(reopened);
    ASSERT_TRUE(again && QorMfFindScopeOf(reopened));
    EXPECT_TRUE(QorMfIsOrderedByIdentity(reopened));
    EXPECT_NEAR(again->GetVolume(), volumes[view], 1e-9 * volumes[view]);
    EXPECT_EQ(NamesByPlace(again, QorMfFindScopeOf(reopened), QorMfSignatureSize(again)), names[view]);
  }
}

// Edits of a 9-wall tray (a bend's under a stamp too, and some set back to an earlier state), its
// views re-assembled from the assembly kept before the edit: the changed pieces cut out of it and their new forms
// fused in where few changed, the whole re-assembly where many did (the thickness). Either way the solid, its
// cells place by place, their identities, the points a listing shows (a point inside each face, found in its
// surface's parameters, and each edge's ends in its curve's direction) and the journal (the result cells each
// piece cell goes to and those each result cell comes from, by place) are those of a whole re-assembly of the
// same pieces, and the part's own views, made when read after the edit, name their cells the same.
class ShfKeptAssemblyTest : public ShfAssemblyTest, public ::testing::WithParamInterface<int> {
protected:
  struct Made {
    QorBody* body = nullptr;
    QorBrpScope* scope = nullptr;
    int fused = -2;
    QorTpkJournalList journal;
    Made() = default;
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made()
    {
      if (scope) scope->Release();
      if (body) body->GetGeoFactory()->Remove(body);
    }
  };
  static void AssembleFrom(const std::shared_ptr<QorTopAssemblyKept>& iKept, const QorISpecObject_var& iFeature,
                           QorShmViewKind iMerged, const QorISpecObject_var& iNamer, Made& oMade)
  {
    oMade.body = QorShfAssembleViewFrom(iKept, Pieces(iFeature, iMerged), PiecesOf(iMerged), iNamer, oMade.scope,
                                        &oMade.fused, &oMade.journal);
  }
  // The pieces a merged view of a feature is put together from: its unmerged view, folded the store of a feature
  // that keeps its pieces apart from it (a stamp's: QorShfPiecesOf).
  static QorISpecObject_var Pieces(const QorISpecObject_var& iFeature, QorShmViewKind iMerged)
  {
    const QorISpecObject_var out = Out(iFeature, PiecesOf(iMerged));
    return iMerged == QorShmViewFolded ? QorShfPiecesOf(out) : out;
  }
  // A feature's output in a view: its components' (ShfTray::Output), else its own.
  static QorISpecObject_var Out(const QorISpecObject_var& iFeature, QorShmViewKind iView)
  {
    QorISpecObject_var out = ShfTray::Output(iFeature, iView);
    if (!out) QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iFeature))->GetExistingResultOUT(iView, out);
    return out;
  }
  // Each piece cell's result cells and each result cell's piece cells, by place, in the journal.
  static std::map<std::string, std::vector<std::string>> JournalByPlace(QorTpkJournalList& iJournal, QorBody* iPieces,
                                                                         QorBody* iResult, double iSize)
  {
    std::map<std::string, std::vector<std::string>> out;
    const auto follow = [&](QorBody* iFrom, QorBody* iTo, const char* iWay) {
      for (int dim : {2, 1}) {
        QorListPtrQorCell cells;
        iFrom->GetAllCells(cells, dim);
        for (QorCell* c : cells) {
          QorListPtrQorGeometry found;
          if (iFrom == iPieces) iJournal.FindLasts(c, found);
          else iJournal.FindFirsts(c, found);
          std::vector<std::string> places;
          for (QorGeometry* g : found)
            if (auto* cell = dynamic_cast<QorCell*>(g); cell && iTo->Contains(cell)) places.push_back(Where(cell, iSize));
          std::sort(places.begin(), places.end());
          std::string text = iWay;
          for (const std::string& p : places) text += " " + p;
          out[Where(c, iSize)].push_back(text);
        }
      }
    };
    follow(iPieces, iResult, "to");
    follow(iResult, iPieces, "from");
    for (auto& [place, texts] : out) std::sort(texts.begin(), texts.end());
    return out;
  }
};

TEST_P(ShfKeptAssemblyTest, AnEditReassembledFromTheKeptAssemblyIsTheWholeReassembly)
{
  ShfTray::Tray tray = ShfTray::Make(cont, part, 9);
  QorISpecObject_var last = tray.bends.back(), profile, point;
  const int edit = GetParam();
  const char* const what[] = {"a flap's height",
                              "a bend's radius",
                              "a cut-out",
                              "a stamp",
                              "the thickness",
                              "a bend's radius under a stamp",
                              "a flap's height set back",
                              "a bend's radius under a stamp set back"};
  SCOPED_TRACE(what[edit]);
  if (edit == 2) {
    profile = ShfTray::Rectangle(cont, QorMathPoint(50, 20, 0), QorMathI, QorMathJ, 10, 10);
    ASSERT_EQ(factory->CreatePocket(part, profile, last, 0), 1);
  }
  if (edit == 3 || edit == 5 || edit == 7) {
    ASSERT_TRUE(PointStampOnTheBase(60, 25, ShfTray::kT, point, last));
  }
  ASSERT_EQ(Update(), "");
  // Set back, the edit brings the pieces of an earlier state, those the kept assemblies were not made of.
  if (edit == 6) {
    ShfTray::SetFlapHeight(tray.sketches[5], 4, ShfTray::kLeg, ShfTray::kLeg + 5);
    ASSERT_EQ(Update(), "");
  }
  if (edit == 7) {
    ShfTray::StoredFree(tray.bends[4], "BendRadius", 6);
    ASSERT_EQ(Update(), "");
  }
  // The views with pieces, their namer, and the assembly of each kept before the edit.
  std::vector<QorShmViewKind> views;
  std::vector<std::shared_ptr<QorTopAssemblyKept>> kept;
  std::vector<QorISpecObject_var> namers;
  for (QorShmViewKind merged : {QorShmViewFolded, QorShmViewFlat}) {
    const QorISpecObject_var holder = Out(last, merged);
    if (!holder || !QorMfIsMadeWhenRead(holder) || !Pieces(last, merged)) continue;
    ASSERT_TRUE(QorMfGetResultBody(holder));
    const QorISpecObject_var namer = QorMfFindFeature(QorMfFindScopeOf(holder), static_cast<QorBaseUnknown*>(part));
    ASSERT_TRUE(namer);
    views.push_back(merged);
    namers.push_back(namer);
    kept.push_back(QorTopNewAssemblyKept());
    Made before;
    AssembleFrom(kept.back(), last, merged, namer, before);
    ASSERT_TRUE(before.body);
    EXPECT_EQ(before.fused, -1);
  }
  ASSERT_FALSE(views.empty());
  switch (edit) {
    case 0: ShfTray::SetFlapHeight(tray.sketches[5], 4, ShfTray::kLeg, ShfTray::kLeg + 5); break;
    case 1:
    case 5: ShfTray::StoredFree(tray.bends[4], "BendRadius", 6); break;
    case 2: ShfTray::SetFlapHeight(profile, 0, 10, 14); break;
    case 3: {
      QorISketch_var move(static_cast<QorBaseUnknown*>(point));
      move->OpenEdition();
      move->SetCoordinates(1, 65, 22);
      move->CloseEdition(0);
      break;
    }
    case 4: ShfTray::StoredFree(tray.shePart, "Thickness", 3); break;
    case 7: ShfTray::StoredFree(tray.bends[4], "BendRadius", ShfTray::kR); break;
    default: ShfTray::SetFlapHeight(tray.sketches[5], 4, ShfTray::kLeg + 5, ShfTray::kLeg); break;
  }
  ASSERT_EQ(Update(), "");
  for (size_t v = 0; v < views.size(); ++v) {
    SCOPED_TRACE(NameOf(views[v]));
    Made local, whole;
    AssembleFrom(kept[v], last, views[v], namers[v], local);
    AssembleFrom(QorTopNewAssemblyKept(), last, views[v], namers[v], whole);
    ASSERT_TRUE(local.body && local.scope && whole.body && whole.scope);
    EXPECT_EQ(whole.fused, -1);
    if (edit == 4) EXPECT_EQ(local.fused, -1);
    else EXPECT_GT(local.fused, 0);
    ExpectTheReferencesCells(local.body, whole.body);
    const double size = QorMfSignatureSize(whole.body);
    const auto names = NamesByPlace(whole.body, whole.scope, size);
    EXPECT_EQ(NamesByPlace(local.body, local.scope, size), names);
    ExpectTheSamePoints(PointsByPlace(local.body, size), PointsByPlace(whole.body, size));
    QorBody* pieces = QorMfGetResultBody(Pieces(last, views[v]));
    EXPECT_EQ(JournalByPlace(local.journal, pieces, local.body, size),
              JournalByPlace(whole.journal, pieces, whole.body, size));
    const QorISpecObject_var holder = Out(last, views[v]);
    ASSERT_TRUE(QorMfGetResultBody(holder));
    EXPECT_EQ(NamesByPlace(QorMfGetResultBody(holder), QorMfFindScopeOf(holder), size), names);
  }
}

INSTANTIATE_TEST_SUITE_P(Edits, ShfKeptAssemblyTest, ::testing::Range(0, 8));

// A tray of 14 flaps with a point stamp on its base, one bend's radius edited: the stamp's flattened view, built
// from the last bend's put together from the kept assembly, numbers its faces as the same part built with that
// radius (Face.N is the same face), and as the part first built once the radius is set back. The folded view
// likewise.
TEST_F(ShfAssemblyTest, ABendEditedUnderAStampNumbersTheViewsAsAFreshBuild)
{
  constexpr double kEdited = 1.146;
  const auto make = [&](double iRadius, QorISpecObject_var& oStamp) {
    Bind(QorDocumentServices::New("QorPart"));
    ShfTray::Tray tray = ShfTray::Make(cont, part, 15);
    ShfTray::StoredFree(tray.shePart, "Thickness", 0.997);
    ShfTray::StoredFree(tray.shePart, "BendRadius", 1.333);
    ShfTray::StoredFree(tray.shePart, "KFactor", 0.42);
    if (iRadius > 0) ShfTray::StoredFree(tray.bends[7], "BendRadius", iRadius);
    QorISpecObject_var point;
    EXPECT_TRUE(PointStampOnTheBase(60, 25, 0.997, point, oStamp));
    EXPECT_EQ(Update(), "");
    return tray;
  };
  // Each face's identities by position, folded then flat.
  const auto positions = [](const QorISpecObject_var& iStamp) {
    std::vector<std::string> names;
    for (QorShmViewKind view : {QorShmViewFolded, QorShmViewFlat}) {
      QorISpecObject_var out;
      QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iStamp))->GetExistingResultOUT(view, out);
      QorBody* body = out ? QorMfGetResultBody(out) : nullptr;
      QorBrpScope* scope = out ? QorMfFindScopeOf(out) : nullptr;
      EXPECT_TRUE(body && scope);
      if (!body || !scope) continue;
      int n = 0;
      for (QorCell* face : QorMfPositionsOf(out, body, 2))
        names.push_back(std::string(NameOf(view)) + " Face." + std::to_string(++n) + " " +
                        Spelled(scope->GetIdentities(face)));
    }
    return names;
  };
  QorISpecObject_var stamp, fresh;
  ShfTray::Tray edited = make(-1, stamp);
  const std::vector<std::string> first = positions(stamp);
  ShfTray::StoredFree(edited.bends[7], "BendRadius", kEdited);
  ASSERT_EQ(Update(), "");
  const std::vector<std::string> afterTheEdit = positions(stamp);
  ShfTray::StoredFree(edited.bends[7], "BendRadius", 1.333);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(positions(stamp), first);
  ShfTray::Tray built = make(kEdited, fresh);
  EXPECT_EQ(afterTheEdit, positions(fresh));
}

// The assemblies kept for a document's views go when it closes: no feature of another document, at whatever
// address, meets them.
TEST_F(ShfKeptAssemblyTest, TheAssembliesKeptForADocumentGoWhenItCloses)
{
  QorShfForgetKeptAssemblies();
  {
    ShfTray::Tray tray = ShfTray::Make(cont, part, 3);
    ASSERT_EQ(Update(), "");
    for (QorShmViewKind merged : {QorShmViewFolded, QorShmViewFlat})
      ASSERT_TRUE(QorMfGetResultBody(Out(tray.bends.back(), merged)));
  }
  EXPECT_EQ(QorShfKeptAssemblyCount(), 2u);
  cont = QorIContainer_var();
  part = QorISpecObject_var();
  factory = QorIShfFactory_var();
  startUps = QorIShfStartUpFactory_var();
  QorSession::GetPtrSession()->CloseAll();
  EXPECT_EQ(QorShfKeptAssemblyCount(), 0u);
}
