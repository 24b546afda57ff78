// Bends on real parts: the folded bend between two walls (bend zone, negative shapes, the part's solid),
// its flat pattern through the unfolding, the failures and what they leave, the automatic bends.
#include "ShfPartGeometry.h"
#include "ShfTestFixture.h"
#include "ShfTray.h"

#include "QorShfBendData.h"
#include "QorShfBendTools.h"
#include "QorShfBuild.h"
#include "QorShfCornerReliefTools.h"
#include "QorShfTools.h"
#include "QorShmGraph.h"

#include "QorIBend.h"
#include "QorIBendExtremity.h"
#include "QorICornerRelief.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmMapListTransfo.h"
#include "QorShmMapTools.h"
#include "QorShmTopoTools.h"
#include "QorShmTraces.h"
#include "QorTestSupport.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "Kernbase/QorTrace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {
class ShfBendBuildTest : public ShfPartTest {
public:
  using ShfPartTest::Parm;
  using ShfPartTest::cont;

protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  // A wall on a w x h rectangle of the plane (origin, h, v), its thickness along h x v, in the part.
  QorISpecObject_var Wall(const QorMathPoint& iOrigin, const QorMathDirection& iH, const QorMathDirection& iV, double iW,
                          double iHeight)
  {
    QorISpecObject_var sketch = ShfRectangleSketch(cont, iOrigin, iH, iV, iW, iHeight);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // The L-bracket's walls: a base 100 x 50 on z = 0 (thickness up), a side wall 50 wide and 40 high at
  // x = 100 (thickness towards -x): the outer legs meet at the virtual sharp (100, 0).
  void Bracket(double iHeight = 40)
  {
    base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
    side = Wall(QorMathPoint(100, 0, 0), QorMathK, QorMathJ, iHeight, 50);
  }
  QorISpecObject_var Bend(const QorISpecObject_var& iFirst, const QorISpecObject_var& iSecond)
  {
    QorISpecObject_var bend;
    EXPECT_EQ(factory->CreateBend(part, bend, 0), 1);
    QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
    if (iFirst) data->SetWall1(iFirst);
    if (iSecond) data->SetWall2(iSecond);
    data->ComputeOrientations();
    return bend;
  }
  // An output of the feature: the folded part after it (view 0) or one of its flat-pattern results.
  static QorBody* Output(const QorISpecObject_var& iFeature, QorShmViewKind iView)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, iView == 0 ? 0 : 1), iView);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The pieces a merged view is put together from after a feature: the unmerged view, on the folded side the
  // feature's store of pieces when it keeps one (QorShfPiecesOf).
  static QorBody* Pieces(const QorISpecObject_var& iFeature, QorShmViewKind iView)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, 1), iView);
    if (iView == QorShmViewUnmergedFolded) out = QorShfPiecesOf(out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The part's solid: the result of its main body.
  QorBody* Solid()
  {
    QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(part));
    QorISpecObject_var body(static_cast<QorBaseUnknown*>(prt->GetMainTool()));
    return body ? QorMfGetResultBody(body) : nullptr;
  }

  // The stored value of a parameter, its relations switched off.
  static void SetStoredFree(const QorIRweParm_var& iParm, double iValue)
  {
    QorListValQorIRweRelation_var relations = iParm->ListRelations(QorRweRelationsOutput);
    for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(iParm))->SetStoredValue(iValue);
  }

  QorISpecObject_var shePart, base, side;
};
}  // namespace

// Default parameters: t 2, R 4, K 0.400515 (DIN). Legs of 94 and 34 and a quarter ring of radii 4 and 6.
TEST_F(ShfBendBuildTest, LBracketFoldsAndUnfolds)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(bend), "");
  QorBody* folded = Output(bend, 0);
  ASSERT_TRUE(folded);
  EXPECT_NEAR(folded->GetVolume(), 13585.398, 1e-3);
  EXPECT_EQ(folded->GetNumberOfDomains(), 1);
  QorBody* zone = QorMfGetResultBody(Component(bend, 0));
  ASSERT_TRUE(zone);
  EXPECT_NEAR(zone->GetVolume(), QorPI / 4 * (36 - 16) * 50, 1e-3);
  QorBody_var left, right;
  QorIBend_var onFolded(static_cast<QorBaseUnknown*>(Component(bend, 0)));
  onFolded->GetNegativeShape(1, left);
  onFolded->GetNegativeShape(2, right);
  ASSERT_TRUE(left);
  ASSERT_TRUE(right);
  EXPECT_NEAR(left->GetVolume(), 6 * 2 * 50, 1e-3);  // (R + t) t W each
  EXPECT_NEAR(right->GetVolume(), 6 * 2 * 50, 1e-3);

  QorBody* flat = Output(bend, 1);
  ASSERT_TRUE(flat);
  const QorMathBox box = flat->GetBoundingBox();
  const double bendZone = (4 + 0.400515 * 2) * QorPI / 2;
  EXPECT_NEAR(bendZone, 7.5414, 1e-4);
  EXPECT_NEAR(std::max({box.GetDx(), box.GetDy(), box.GetDz()}), 128 + bendZone, 1e-3);
  EXPECT_NEAR(flat->GetVolume(), (128 + bendZone) * 50 * 2, 1e-2);
  EXPECT_NEAR(flat->GetVolume(), 13554.144, 1e-2);

  // A second update rebuilds the same; the bend's list keeps one set of transformations.
  QorIShmMapListTransfo_var transfos;
  QorIBend_var(static_cast<QorBaseUnknown*>(bend))->GetListTransfo(transfos);
  const int stored = TransformationCount(transfos);
  EXPECT_GE(stored, 2);  // the carried wall and the bend zone
  const int bodies = BodyCount();
  for (const QorISpecObject_var& f : {base, side, bend}) {
    Component(f, 0)->SetUpToDate(0);
    Component(f, 1)->SetUpToDate(0);
  }
  ASSERT_EQ(Update(), "");
  EXPECT_NEAR(Output(bend, 0)->GetVolume(), 13585.398, 1e-3);
  EXPECT_NEAR(Output(bend, 1)->GetVolume(), 13554.144, 1e-2);
  EXPECT_EQ(TransformationCount(transfos), stored);
  EXPECT_EQ(BodyCount(), bodies);
}

// The unfolding graph of wall, bend, wall: one tree rooted at the reference wall, the bend between the walls.
TEST_F(ShfBendBuildTest, MapGraphHangsTheBendBetweenItsWalls)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  QorShmGraph graph;
  EXPECT_EQ(QorShfTools::GetMapGraph(bend, &graph, QorISpecObject_var()), 1);
  int roots = 0;
  graph.GetNbRoots(roots);
  ASSERT_EQ(roots, 1);
  QorShmGraphRoot* root = nullptr;
  graph.GetRoot(1, root);
  ASSERT_TRUE(root);
  QorShmGraphRootType type = QorShmGraphWithLoop;
  root->GetType(type);
  EXPECT_EQ(type, QorShmGraphTree);
  int count = 0;
  root->GetNbNodes(count);
  EXPECT_EQ(count, 3);
  // base -> bend -> side, each by a tree link.
  QorShmGraphNode* node = nullptr;
  root->GetFirstNode(node);
  for (const QorISpecObject_var& expected : {base, bend, side}) {
    ASSERT_TRUE(node);
    QorISpecObject_var feature;
    node->GetNodeFeature(feature);
    EXPECT_TRUE(feature && feature->IsEqual(expected)) << (feature ? feature->GetDisplayName().ToUtf8() : "none");
    int sons = 0;
    node->GetNbSons(sons);
    if (expected->IsEqual(side)) {
      EXPECT_EQ(sons, 0);
      break;
    }
    ASSERT_EQ(sons, 1);
    QorShmGraphLinkType link = QorShmGraphLoopLink;
    node->GetLinkType(1, link);
    EXPECT_EQ(link, QorShmGraphTreeLink);
    node->GetSonNode(1, node);
  }
}

// The walk back through the features sees the body as it stands each time: a wall added after the bend, moved
// before it, moved back and removed, each asked for walls and bends alike between the changes.
TEST_F(ShfBendBuildTest, TheFeaturesBeforeFollowTheBodyAsItChanges)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  QorISpecObject_var extra = Wall(QorMathPoint(0, 60, 0), QorMathI, QorMathJ, 30, 20);
  QorINewDescendants_var body(static_cast<QorBaseUnknown*>(
      QorIMechanicalFeature_var(static_cast<QorBaseUnknown*>(bend))->GetMechanicalFather()));
  ASSERT_TRUE(body);
  auto before = [](const QorISpecObject_var& iFeature, const char* iInterface) {
    QorListValQorISpecObject_var found;
    QorShfTools().GetPreviousFeaturesList(iFeature, iInterface, found);
    std::vector<std::string> names;
    for (int i = 1; i <= found.Size(); ++i) names.push_back(found[i]->GetName().ToUtf8());
    return names;
  };
  const std::string b = base->GetName().ToUtf8(), s = side->GetName().ToUtf8(), e = extra->GetName().ToUtf8(),
                    n = bend->GetName().ToUtf8();
  using Names = std::vector<std::string>;
  EXPECT_EQ(before(bend, "QorIWall"), (Names{s, b}));
  EXPECT_EQ(before(extra, "QorIWall"), (Names{e, s, b}));
  EXPECT_EQ(before(extra, "QorIBend"), (Names{n}));
  auto moveTo = [&](const QorISpecObject_var& iFeature, const QorISpecObject_var& iAt) {
    ASSERT_EQ(body->RemoveChild(static_cast<QorBaseUnknown*>(iFeature)), S_OK);
    ASSERT_EQ(body->InsertChild(static_cast<QorBaseUnknown*>(iFeature),
                                body->GetChildPosition(static_cast<QorBaseUnknown*>(iAt))),
              S_OK);
  };
  moveTo(extra, bend);
  EXPECT_EQ(before(bend, "QorIWall"), (Names{e, s, b}));
  EXPECT_EQ(before(extra, "QorIBend"), Names{});
  EXPECT_EQ(before(extra, "QorIWall"), (Names{e, s, b}));
  moveTo(bend, extra);
  EXPECT_EQ(before(bend, "QorIWall"), (Names{s, b}));
  EXPECT_EQ(before(extra, "QorIBend"), (Names{n}));
  ASSERT_EQ(body->RemoveChild(static_cast<QorBaseUnknown*>(extra)), S_OK);
  EXPECT_EQ(before(bend, "QorIWall"), (Names{s, b}));
  EXPECT_EQ(before(extra, "QorIWall"), (Names{e}));
}

// The graph's root: the reference wall when none is given, the given wall otherwise; a root that is no wall is
// refused with the graph untouched. A bend whose wall has no node is hung on its other wall only, and the
// answer says the graph is incomplete.
TEST_F(ShfBendBuildTest, MapGraphRootAndIncompleteGraph)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  auto firstFeature = [](QorShmGraph& iGraph) {
    QorShmGraphRoot* root = nullptr;
    QorShmGraphNode* node = nullptr;
    QorISpecObject_var feature;
    if (iGraph.GetRoot(1, root) && root && root->GetFirstNode(node) && node) node->GetNodeFeature(feature);
    return feature;
  };
  auto nodeCount = [](QorShmGraph& iGraph) {
    int roots = 0, count = 0;
    iGraph.GetNbRoots(roots);
    for (int i = 1; i <= roots; ++i) {
      QorShmGraphRoot* root = nullptr;
      int n = 0;
      if (iGraph.GetRoot(i, root) && root) root->GetNbNodes(n);
      count += n;
    }
    return count;
  };
  {
    QorShmGraph graph;
    EXPECT_EQ(QorShfTools::GetMapGraph(bend, &graph, bend), 0);
    int roots = -1;
    graph.GetNbRoots(roots);
    EXPECT_EQ(roots, 0);
  }
  {
    QorShmGraph graph;
    EXPECT_EQ(QorShfTools::GetMapGraph(bend, &graph, side), 1);
    QorISpecObject_var first = firstFeature(graph);
    EXPECT_TRUE(first && first->IsEqual(side));
    EXPECT_EQ(nodeCount(graph), 3);
  }
  {
    QorShmGraph graph;
    EXPECT_EQ(QorShfTools::GetMapGraph(bend, &graph, QorISpecObject_var()), 1);
    QorISpecObject_var first = firstFeature(graph);
    EXPECT_TRUE(first && first->IsEqual(base));
    // The unfolding asks for that first node without the graph.
    EXPECT_TRUE(QorShfTools::IsMapRoot(base));
    EXPECT_FALSE(QorShfTools::IsMapRoot(side));
    EXPECT_FALSE(QorShfTools::IsMapRoot(bend));
  }
  QorISpecObject_var loose = Bend(side, QorISpecObject_var());
  {
    QorShmGraph graph;
    EXPECT_EQ(QorShfTools::GetMapGraph(loose, &graph, QorISpecObject_var()), 0);
    int roots = 0;
    graph.GetNbRoots(roots);
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(nodeCount(graph), 4);  // the loose bend hangs on the side wall
  }
}

TEST_F(ShfBendBuildTest, SavedBracketLoadsAndUpdatesToTheSameResults)
{
  TempDir dir;
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  QorIShmMapListTransfo_var transfos;
  QorIBend_var(static_cast<QorBaseUnknown*>(bend))->GetListTransfo(transfos);
  const int stored = TransformationCount(transfos);
  const std::string names[3] = {base->GetName().ToUtf8(), side->GetName().ToUtf8(), bend->GetName().ToUtf8()};
  const std::string path = dir.File("Bracket.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  base = side = bend = shePart = QorISpecObject_var();
  transfos = QorIShmMapListTransfo_var();
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  base = QorISpecObject_var(cont->FindMemberByName(names[0].c_str()), QorAdopt);
  side = QorISpecObject_var(cont->FindMemberByName(names[1].c_str()), QorAdopt);
  bend = QorISpecObject_var(cont->FindMemberByName(names[2].c_str()), QorAdopt);
  ASSERT_TRUE(base && side && bend);
  QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
  ASSERT_TRUE(data);
  QorISpecObject_var w1, w2;
  data->GetWall1(w1);
  data->GetWall2(w2);
  EXPECT_TRUE(w1 == base);
  EXPECT_TRUE(w2 == side);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Output(bend, 0));
    ASSERT_TRUE(Output(bend, 1));
    EXPECT_NEAR(Output(bend, 0)->GetVolume(), 13585.398, 1e-3);
    EXPECT_NEAR(Output(bend, 1)->GetVolume(), 13554.144, 1e-2);
    data->GetListTransfo(transfos);
    EXPECT_EQ(TransformationCount(transfos), stored);
    for (const QorISpecObject_var& f : {base, side, bend}) {
      Component(f, 0)->SetUpToDate(0);
      Component(f, 1)->SetUpToDate(0);
    }
    EXPECT_EQ(Update(), "");
  }
}

TEST_F(ShfBendBuildTest, RadiusZeroBuilds)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  QorIParmAsStored_var radius(static_cast<QorBaseUnknown*>(Parm(bend, "BendRadius")));
  QorListValQorIRweRelation_var relations = Parm(bend, "BendRadius")->ListRelations(QorRweRelationsOutput);
  for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
  radius->SetStoredValue(0);
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(Output(bend, 0));
  // Legs of 98 and 38 and a quarter disc of radius t.
  EXPECT_NEAR(Output(bend, 0)->GetVolume(), 13600 + QorPI / 4 * 4 * 50, 0.1);
}

// A wall running past the other wall's outer face: the bend takes all of it beyond its tangent line, so no
// loose chip of it stays outside the bend. The base 100 long under a side wall standing 2 inside its edge
// (x 96 to 98), or the side wall at the edge reaching 3 below the base: each leg keeps what lies short of
// its tangent line, the flat pattern is that of the L-bracket of the same legs.
TEST_F(ShfBendBuildTest, WallRunningPastTheOtherWallLeavesNoChip)
{
  struct Case {
    const char* name;
    double sideX, sideZ, sideHeight;
    double legs, left, right;  // leg lengths kept; lengths of the negatives from the tangent lines
  } cases[] = {{"side wall inside the base's edge", 98, 0, 40, 92 + 34, 8, 6},
               {"side wall below the base", 100, -3, 43, 94 + 34, 6, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
    side = Wall(QorMathPoint(c.sideX, 0, c.sideZ), QorMathK, QorMathJ, c.sideHeight, 50);
    QorISpecObject_var bend = Bend(base, side);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(ErrorOf(bend), "");
    QorBody* folded = Output(bend, 0);
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->GetNumberOfDomains(), 1);
    const double zone = QorPI / 4 * (36 - 16) * 50;
    EXPECT_NEAR(folded->GetVolume(), c.legs * 2 * 50 + zone, 1e-3);
    QorBody_var left, right;
    QorIBend_var onFolded(static_cast<QorBaseUnknown*>(Component(bend, 0)));
    onFolded->GetNegativeShape(1, left);
    onFolded->GetNegativeShape(2, right);
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(left->GetVolume(), c.left * 2 * 50, 1e-3);
    EXPECT_NEAR(right->GetVolume(), c.right * 2 * 50, 1e-3);

    QorBody* flat = Output(bend, 1);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetNumberOfDomains(), 1);
    const double bendZone = (4 + 0.400515 * 2) * QorPI / 2;
    const QorMathBox box = flat->GetBoundingBox();
    EXPECT_NEAR(std::max({box.GetDx(), box.GetDy(), box.GetDz()}), c.legs + bendZone, 1e-3);
    EXPECT_NEAR(flat->GetVolume(), (c.legs + bendZone) * 2 * 50, 1e-2);
    TearDown();
  }
}

// A side wall 40 wide on the base 50 wide: by the type of the bend's first extremity the base's negative
// is its strip over the overlap (6 x 40) with the relief notch or the extension beyond the side wall's end
// (the reliefs of the default lengths: 1 behind the tangent line, 2 along the axis), or over the base's
// whole width (Maxi, the bend zone then 50 wide). The part loses the negatives (overlapping each other
// over 2 x 2 x 40) and gains the bend zone: one solid in every case.
TEST_F(ShfBendBuildTest, NarrowerSideWallBendsByItsExtremityType)
{
  struct Case {
    int type;
    double leftArea, zoneWidth;
  } cases[] = {{0, 240, 40},
               {1, 240 + 7 * 2, 40},
               {2, 240 + 7 * 2 + QorPI / 2, 40},  // the notch ends in a half circle of diameter 2
               {3, 240 + 6 * 6 / 2.0, 40},        // the triangle beyond the end
               {4, 240 + QorPI * 36 / 4, 40},     // the quarter disc beyond the end
               {5, 300, 50}};
  // Each type on a bracket of its own, then each in turn on one bracket built before: its walls unchanged, the
  // bend builds again on the same faces with another extremity.
  for (bool oneBracket : {false, true}) {
    QorISpecObject_var bend;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "extremity type " << c.type << (oneBracket ? " on one bracket" : ""));
      if (!oneBracket || !bend) {
        SetUp();
        base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
        side = Wall(QorMathPoint(100, 0, 0), QorMathK, QorMathJ, 40, 40);
        bend = Bend(base, side);
        if (oneBracket) {
          ASSERT_EQ(Update(), "");
        }
      }
      QorListValQorISpecObject_var extremities;
      QorIBend_var(static_cast<QorBaseUnknown*>(bend))->GetBendExtremities(extremities);
      ASSERT_GE(extremities.Size(), 1);
      for (int i = 1; i <= extremities.Size(); ++i)
        QorIBendExtremity_var(static_cast<QorBaseUnknown*>(extremities[i]))->SetBendExtremityType(c.type);
      ASSERT_EQ(Update(), "");
      EXPECT_EQ(ErrorOf(bend), "");
      QorBody_var left, right;
      QorIBend_var onFolded(static_cast<QorBaseUnknown*>(Component(bend, 0)));
      onFolded->GetNegativeShape(1, left);
      onFolded->GetNegativeShape(2, right);
      ASSERT_TRUE(left && right);
      EXPECT_NEAR(left->GetVolume(), c.leftArea * 2, 1e-3);
      EXPECT_NEAR(right->GetVolume(), 6 * 40 * 2, 1e-3);
      QorBody* folded = Output(bend, 0);
      ASSERT_TRUE(folded);
      EXPECT_EQ(folded->GetNumberOfDomains(), 1);
      const double walls = 100 * 50 * 2 + 40 * 40 * 2 - 2 * 2 * 40;
      const double zone = QorPI / 4 * (36 - 16) * c.zoneWidth;
      EXPECT_NEAR(folded->GetVolume(), walls - (c.leftArea * 2 + 6 * 40 * 2 - 2 * 2 * 40) + zone, 1e-3);
      if (!oneBracket) TearDown();
    }
    if (oneBracket) TearDown();
  }
}

// The same L-bracket whichever way a wall is drawn: its sketch on the outer or the inner face, its axes
// either way round, its thickness along the sketch normal or turned by InvertDirection. The walls and the
// bend are made before any update (the sketches not built yet), as a script makes them: the bend's
// orientations must still make it round the outer faces and take the setbacks off both legs.
TEST_F(ShfBendBuildTest, LBracketIsTheSameWhicheverWayAWallIsDrawn)
{
  struct Drawn {
    QorMathPoint origin;
    QorMathDirection h, v;
    double w, height;
    bool invert;
  };
  const QorMathDirection minusJ(0, -1, 0);
  const Drawn plainBase{QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50, false};
  const Drawn plainSide{QorMathPoint(100, 0, 0), QorMathK, QorMathJ, 40, 50, false};
  struct Case {
    const char* what;
    Drawn base, side;
    bool sideFirst;
  } cases[] = {
      {"plain", plainBase, plainSide, false},
      {"plain, side wall first", plainBase, plainSide, true},
      {"side wall sketched on its inner face", plainBase, {QorMathPoint(98, 0, 0), QorMathJ, QorMathK, 50, 40, false}, false},
      {"side wall sketched on its outer face, thickness inverted", plainBase,
       {QorMathPoint(100, 0, 0), QorMathJ, QorMathK, 50, 40, true}, false},
      {"side wall sketched on its inner face, thickness inverted", plainBase,
       {QorMathPoint(98, 0, 0), QorMathK, QorMathJ, 40, 50, true}, true},
      {"side wall drawn along -y", plainBase, {QorMathPoint(100, 50, 0), minusJ, QorMathK, 50, 40, false}, false},
      {"base drawn along -y on its inner face", {QorMathPoint(0, 50, 2), QorMathI, minusJ, 100, 50, false}, plainSide, false},
      {"base drawn along -y, thickness inverted", {QorMathPoint(0, 50, 0), QorMathI, minusJ, 100, 50, true}, plainSide, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    QorISpecObject_var walls[2];
    const Drawn* drawn[2] = {&c.base, &c.side};
    for (int i = 0; i < 2; ++i) {
      const Drawn& d = *drawn[i];
      QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(cont));
      QorISpecObject_var sketch = sketches->CreateSketch(d.origin, d.h, d.v, QorISpecObject_var());
      QorISketch_var edit(static_cast<QorBaseUnknown*>(sketch));
      edit->OpenEdition();
      edit->CreateLine(0, 0, d.w, 0);
      edit->CreateLine(d.w, 0, d.w, d.height);
      edit->CreateLine(d.w, d.height, 0, d.height);
      edit->CreateLine(0, d.height, 0, 0);
      edit->CloseEdition(0);
      QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var());
      ASSERT_EQ(factory->CreateWall(part, sketch, walls[i], 0), 1);
      if (d.invert) QorIShfPrism_var(static_cast<QorBaseUnknown*>(walls[i]))->InvertDirection();
    }
    QorISpecObject_var bend = c.sideFirst ? Bend(walls[1], walls[0]) : Bend(walls[0], walls[1]);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(ErrorOf(bend), "");
    // The walls lie where the plain bracket's do.
    QorBody* both = Output(walls[1], 0);
    ASSERT_TRUE(both);
    EXPECT_NEAR(both->GetVolume(), 100 * 50 * 2 + 40 * 50 * 2 - 2 * 50 * 2, 1e-6);
    const QorMathBox walled = both->GetBoundingBox();
    EXPECT_NEAR(walled.GetHigh().GetX(), 100, 1e-3);
    EXPECT_NEAR(walled.GetLow().GetZ(), 0, 1e-3);
    QorBody* folded = Output(bend, 0);
    ASSERT_TRUE(folded);
    EXPECT_NEAR(folded->GetVolume(), 13585.398, 1e-3);
    EXPECT_EQ(folded->GetNumberOfDomains(), 1);
    const QorMathBox box = folded->GetBoundingBox();
    EXPECT_NEAR(box.GetHigh().GetX(), 100, 1e-3);
    EXPECT_NEAR(box.GetLow().GetZ(), 0, 1e-3);
    QorBody* zone = QorMfGetResultBody(Component(bend, 0));
    ASSERT_TRUE(zone);
    EXPECT_NEAR(zone->GetVolume(), QorPI / 4 * (36 - 16) * 50, 1e-3);
    QorBody* flat = Output(bend, 1);
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->GetVolume(), 13554.144, 1e-2);
    const QorMathBox flatBox = flat->GetBoundingBox();
    EXPECT_NEAR(std::max({flatBox.GetDx(), flatBox.GetDy(), flatBox.GetDz()}), 135.5414, 1e-3);
    TearDown();
  }
}

// Each bad input: the bend carries its diagnostic, the part keeps the walls' solid, no body of the run
// stays in the factory.
TEST_F(ShfBendBuildTest, BadInputFailsWithItsDiagnosticAndLeavesNothing)
{
  struct Case {
    const char* what;
    std::function<void(ShfBendBuildTest&, QorISpecObject_var&)> spoil;
    const char* diagnostic;
  } cases[] = {
      {"thickness 0",
       [](ShfBendBuildTest& t, QorISpecObject_var& b) {
         QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(t.cont));
         QorIRweParm_var zero = parms->CreateLength("Thickness", 0);
         QorShmAttr(b, "Thickness")->SetSpecObject(zero, 0, 0, 0);
       },
       "Build of Folded Bend : Thickness <= 0."},
      {"negative radius",
       [](ShfBendBuildTest& t, QorISpecObject_var& b) {
         QorIRweParm_var radius = t.Parm(b, "BendRadius");
         QorListValQorIRweRelation_var relations = radius->ListRelations(QorRweRelationsOutput);
         for (int i = 1; i <= relations.Size(); ++i) relations[i]->Deactivate();
         QorIParmAsStored_var(static_cast<QorBaseUnknown*>(radius))->SetStoredValue(-1);
       },
       "Build of Folded Bend : BendRadius < 0."},
      {"no second wall",
       [](ShfBendBuildTest&, QorISpecObject_var& b) {
         QorIShmFeature_var(static_cast<QorBaseUnknown*>(b))->SetBaseFeature("Wall2", QorISpecObject_var());
       },
       "Build of Folded Bend : Cannot find Second Wall."},
      {"no first orientation",
       [](ShfBendBuildTest&, QorISpecObject_var& b) { QorIBend_var(static_cast<QorBaseUnknown*>(b))->SetOrientation1(0); },
       "Build of Folded Bend : Cannot find the first orientation of the Bend."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Bracket();
    ASSERT_EQ(Update(), "");
    QorBody* walls = Output(side, 0);
    ASSERT_TRUE(walls);
    const double volume = walls->GetVolume();
    QorISpecObject_var bend = Bend(base, side);
    c.spoil(*this, bend);
    const int bodies = BodyCount();
    EXPECT_NE(Update(), "");
    EXPECT_EQ(ErrorOf(bend), c.diagnostic);
    QorBody* kept = Output(bend, 0);
    if (kept) {
      EXPECT_NEAR(kept->GetVolume(), volume, 1e-6);
    }
    EXPECT_EQ(BodyCount(), bodies);
    TearDown();
  }
}

// Failures after the run has made bodies: coplanar walls give no bend zone, which the error says naming
// the walls; nothing of the run stays and the part keeps the walls' solid.
TEST_F(ShfBendBuildTest, CoplanarWallsFailAndLeaveNoBodyOfTheRun)
{
  base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
  side = Wall(QorMathPoint(100, 0, 0), QorMathI, QorMathJ, 50, 50);
  ASSERT_EQ(Update(), "");
  const double volume = Output(side, 0)->GetVolume();
  QorISpecObject_var bend = Bend(base, side);
  const int bodies = BodyCount();
  EXPECT_NE(Update(), "");
  EXPECT_EQ(ErrorOf(bend), "Bend.1 cannot bend Wall.1 and Wall.2: the walls meet at no angle (they are coplanar, "
                           "stacked or parallel).");
  EXPECT_EQ(BodyCount(), bodies);
  ASSERT_TRUE(Output(bend, 0));
  EXPECT_NEAR(Output(bend, 0)->GetVolume(), volume, 1e-6);
  // Again: the same failure, still nothing left.
  EXPECT_NE(Update(), "");
  EXPECT_EQ(BodyCount(), bodies);
}

namespace {
// The bends an automatic-bend feature generated, in result order.
QorListValQorISpecObject_var Generated(const QorISpecObject_var& iCreator)
{
  QorListValQorISpecObject_var bends;
  QorISpecObject_var generator;
  QorIShmFeature_var(static_cast<QorBaseUnknown*>(iCreator))->GetComponent(0, generator);
  QorIShmGenerativeFeature_var generative(static_cast<QorBaseUnknown*>(generator));
  if (generative) generative->ListResults("QorIBend", bends);
  return bends;
}

bool Joins(const QorISpecObject_var& iBend, const QorISpecObject_var& iA, const QorISpecObject_var& iB)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  QorISpecObject_var w1, w2;
  bend->GetWall1(w1);
  bend->GetWall2(w2);
  return (w1 == iA && w2 == iB) || (w1 == iB && w2 == iA);
}
}  // namespace

// One bend per pair of touching walls meeting at an angle; kept across updates.
TEST_F(ShfBendBuildTest, AutomaticBendsFollowTheTouchingWalls)
{
  struct Case {
    const char* what;
    int walls;  // 2 the bracket, 3 a U, 1 the bracket's base and a coplanar neighbour
    int bends;
  } cases[] = {{"perpendicular", 2, 1}, {"U of three walls", 3, 2}, {"coplanar", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.walls == 1) {
      base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 100, 50);
      side = Wall(QorMathPoint(100, 0, 0), QorMathI, QorMathJ, 50, 50);
    } else {
      Bracket();
    }
    QorISpecObject_var third;
    if (c.walls == 3) third = Wall(QorMathPoint(0, 0, 0), QorMathK, QorMathJ, 40, 50);  // at x = 0, thickness +x
    ASSERT_EQ(Update(), "");
    ASSERT_TRUE(Solid());
    const double walls = Solid()->GetVolume();
    QorISpecObject_var creator;
    ASSERT_EQ(factory->CreateBendCreator(part, creator), 1);
    ASSERT_EQ(Update(), "");
    QorListValQorISpecObject_var bends = Generated(creator);
    ASSERT_EQ(bends.Size(), c.bends);
    // The part's solid after the feature: folded by its bends, or the walls as they were without any.
    ASSERT_TRUE(Solid());
    if (c.walls == 2) {
      EXPECT_NEAR(Solid()->GetVolume(), 13585.398, 1e-3);
    }
    if (c.bends == 0) {
      EXPECT_NEAR(Solid()->GetVolume(), walls, 1e-6);
    }
    if (c.bends > 0) {
      EXPECT_EQ(Solid()->GetNumberOfDomains(), 1);
    }
    if (c.bends >= 1) {
      EXPECT_TRUE(Joins(bends[1], base, side) || Joins(bends[1], base, third));
      int o1 = 0, o2 = 0;
      QorIBend_var(static_cast<QorBaseUnknown*>(bends[1]))->GetOrientation1(o1);
      QorIBend_var(static_cast<QorBaseUnknown*>(bends[1]))->GetOrientation2(o2);
      EXPECT_EQ(std::abs(o1), 1);
      EXPECT_EQ(std::abs(o2), 1);
    }
    // Another update keeps the same bends and makes none.
    ASSERT_EQ(Update(), "");
    QorListValQorISpecObject_var again = Generated(creator);
    ASSERT_EQ(again.Size(), bends.Size());
    for (int i = 1; i <= again.Size(); ++i) EXPECT_TRUE(again[i] == bends[i]);
    ASSERT_TRUE(Solid());
    if (c.walls == 2) {
      EXPECT_NEAR(Solid()->GetVolume(), 13585.398, 1e-3);
    }
    TearDown();
  }
}

// A later automatic-bend feature reads the part as the earlier ones bent it: walls already joined get no
// second bend, walls added since are bent. The L bent by one feature, a third wall, a second feature: the
// U of three walls bent in one run, folded and flat; another feature on the same walls adds nothing.
TEST_F(ShfBendBuildTest, LaterAutomaticBendsJoinOnlyTheWallsNotYetJoined)
{
  const auto third = [&] { return Wall(QorMathPoint(0, 0, 0), QorMathK, QorMathJ, 40, 50); };
  const auto creator = [&] {
    QorISpecObject_var feature;
    EXPECT_EQ(factory->CreateBendCreator(part, feature), 1);
    return feature;
  };
  const auto flatOf = [&](const QorISpecObject_var& iBend) { return Output(iBend, 1) ? Output(iBend, 1)->GetVolume() : 0; };
  Bracket();
  third();
  QorISpecObject_var once = creator();
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(Generated(once).Size(), 2);
  const double folded = Solid()->GetVolume(), flat = flatOf(Generated(once)[2]);
  EXPECT_NEAR(folded, 17370.796, 1e-3);
  EXPECT_NEAR(flat, 17308.288, 1e-2);
  TearDown();

  SetUp();
  Bracket();
  QorISpecObject_var first = creator();
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(Generated(first).Size(), 1);
  QorISpecObject_var again = creator();
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(Generated(again).Size(), 0);
  EXPECT_NEAR(Solid()->GetVolume(), 13585.398, 1e-3);
  QorISpecObject_var added = third();
  QorISpecObject_var second = creator();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "made" : "updated again");
    if (pass == 1)
      for (const QorISpecObject_var& f : {first, again, second}) f->SetUpToDate(0);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(ErrorOf(second), "");
    ASSERT_EQ(Generated(first).Size(), 1);
    EXPECT_EQ(Generated(again).Size(), 0);
    ASSERT_EQ(Generated(second).Size(), 1);
    EXPECT_TRUE(Joins(Generated(first)[1], base, side));
    EXPECT_TRUE(Joins(Generated(second)[1], base, added));
    EXPECT_NEAR(Solid()->GetVolume(), folded, 1e-3);
    EXPECT_EQ(Solid()->GetNumberOfDomains(), 1);
    EXPECT_NEAR(flatOf(Generated(second)[1]), flat, 1e-2);
  }
}

// A ring of four walls is no tree: the update fails and the generator neither creates nor removes.
TEST_F(ShfBendBuildTest, AutomaticBendsRefuseARingOfWalls)
{
  // The base, the side wall, a wall across at y = 50 and one at x = 0 touch as a ring.
  Bracket();
  Wall(QorMathPoint(0, 50, 0), QorMathI, QorMathK, 100, 40);
  Wall(QorMathPoint(0, 0, 0), QorMathK, QorMathJ, 40, 50);
  QorISpecObject_var creator;
  ASSERT_EQ(factory->CreateBendCreator(part, creator), 1);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(Update(), "Build of Feature Autobend : the input is not a tree");
    EXPECT_EQ(ErrorOf(creator), "Build of Feature Autobend : the input is not a tree");
    EXPECT_EQ(Generated(creator).Size(), 0);
  }
}

// A bend generated for two walls that later lie in one plane is removed.
TEST_F(ShfBendBuildTest, AutomaticBendOfWallsMadeCoplanarIsRemoved)
{
  Bracket();
  QorISpecObject_var creator;
  ASSERT_EQ(factory->CreateBendCreator(part, creator), 1);
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(Generated(creator).Size(), 1);
  // The feature's unmerged folded result is the part as its bend folds it: walls and bend zone apart.
  QorISpecObject_var unmerged = QorMfHeld(QorMfAttr(creator, "ResultOUT_ShmUMFD"));
  ASSERT_TRUE(unmerged);
  ASSERT_TRUE(QorMfGetResultBody(unmerged));
  EXPECT_NEAR(QorMfGetResultBody(unmerged)->GetVolume(), 13585.398, 1e-3);
  EXPECT_EQ(QorMfGetResultBody(unmerged)->GetNumberOfDomains(), 3);
  QorISpecObject_var flat = ShfRectangleSketch(cont, QorMathPoint(100, 0, 0), QorMathI, QorMathJ, 40, 50);
  QorIShfPrism_var(static_cast<QorBaseUnknown*>(side))->SetSketch(flat);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(Generated(creator).Size(), 0);
  // The feature passes the flat walls on, in the part and in its unmerged folded result: 100 x 50 and 40 x 50, t 2.
  ASSERT_TRUE(Solid());
  EXPECT_NEAR(Solid()->GetVolume(), 14000, 1e-6);
  unmerged = QorMfHeld(QorMfAttr(creator, "ResultOUT_ShmUMFD"));
  ASSERT_TRUE(unmerged);
  ASSERT_TRUE(QorMfGetResultBody(unmerged));
  EXPECT_NEAR(QorMfGetResultBody(unmerged)->GetVolume(), 14000, 1e-6);
}

namespace {
// Deterministic cases over thickness 0.5 to 6, R/t 0 to 10 and bend angles 1 to 179 degrees (the fold is
// 180 degrees less the angle), kept when the walls are longer than the bend's setback.
enum class KSource { Din, Value, Table };
struct BracketCase {
  double t, r, angle;
  KSource k;
};
std::vector<BracketCase> BracketCases(int iCount, double iShortestLeg)
{
  std::vector<BracketCase> cases;
  unsigned state = 12345u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
  };
  while (int(cases.size()) < iCount) {
    BracketCase c;
    c.t = 0.5 + 5.5 * next();
    c.r = c.t * 10 * next();
    c.angle = 1 + 178 * next();
    c.k = KSource(cases.size() % 3);
    const double fold = (180 - c.angle) * QorDegreeToRadian;
    if ((c.r + c.t) * std::tan(fold / 2) < 0.8 * iShortestLeg) cases.push_back(c);
  }
  return cases;
}
}  // namespace

// Brackets folded by any angle: the base 300 long from x = 0, the side wall 200 long from the virtual
// sharp at (300, 0) along the fold. Flat, the part is one plate: the legs less the two setbacks
// (R + t) tan(fold / 2) plus the neutral arc, which is the legs plus the allowance up to a fold of 90
// degrees (the allowance's setback stops growing there).
TEST_F(ShfBendBuildTest, GeneratedBracketsUnfoldToTheirLegsPlusTheAllowance)
{
  const int count = 500;
  int built = 0, upTo90 = 0;
  TempDir dir;
  for (const BracketCase& c : BracketCases(count, 200)) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " R " << c.r << " A " << c.angle << " K source " << int(c.k));
    SetUp();
    SetStoredFree(Parm(shePart, "Thickness"), c.t);
    SetStoredFree(Parm(shePart, "BendRadius"), c.r);
    if (c.k == KSource::Value) SetStoredFree(Parm(shePart, "KFactor"), 0.33);
    if (c.k == KSource::Table) {
      // A radius table whose row for the radius gives the K-factor.
      std::ostringstream row;
      row.precision(17);
      row << "BendRadius;KFactor\n" << c.r << ";0.27\n";
      dir.Write("radius.txt", row.str());
      Parm(shePart, "RadiusTableParm")->ValuateString(dir.File("radius.txt").c_str());
      QorIShfBreakSamples_var(static_cast<QorBaseUnknown*>(shePart))->UpdateFromRadiusTable();
    }
    const double fold = (180 - c.angle) * QorDegreeToRadian;
    base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 300, 50);
    side = Wall(QorMathPoint(300, 0, 0), QorMathDirection(std::cos(fold), 0, std::sin(fold)), QorMathJ, 200, 50);
    QorISpecObject_var bend = Bend(base, side);
    const std::string error = Update();
    EXPECT_EQ(error, "");
    QorBody* flat = Output(bend, 1);
    if (error.empty() && flat) {
      ++built;
      double k = 0, angle = 0, allowance = 0;
      QorIBend_var(static_cast<QorBaseUnknown*>(bend))->GetKFactor(k);
      QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(bend));
      samples->GetAngle(angle);
      samples->GetAllowance(allowance);
      EXPECT_NEAR(angle, c.angle, 1e-9);
      EXPECT_NEAR(k, c.k == KSource::Din ? QorShfDinKFactor(c.r, c.t) : c.k == KSource::Value ? 0.33 : 0.27, 1e-9);
      EXPECT_NEAR(allowance, QorShfBendAllowance(c.r, c.t, k, c.angle), 1e-9);
      const double beyond90 = 2 * (c.r + c.t) * (std::tan(std::min(fold, QorPI / 2) / 2) - std::tan(fold / 2));
      const double length = 500 + allowance + beyond90;
      if (fold <= QorPI / 2) ++upTo90;
      EXPECT_NEAR(flat->GetVolume() / (50 * c.t), length, 1e-3);
      EXPECT_NEAR(flat->GetBoundingBox().GetDx(), length, 1e-3);
    }
    TearDown();
  }
  EXPECT_EQ(built, count);
  EXPECT_GT(upTo90, count / 3);
}

// A bracket folded by 2.19 degrees (a radius smaller than the thickness): the walls' wedges at the virtual
// sharp lie inside the developed zone, and the pieces' fuse left the flat part's top edge split where they met.
// Its pieces put together as the assembly check puts them give the part the bend made, folded and flat.
TEST_F(ShfBendBuildTest, ABracketFoldedByTwoDegreesAssemblesToThePartItsBendMade)
{
  TempDir dir;
  const double t = 4.5518273711204529, r = 1.8215160112190887, angle = 177.80653369426727;
  SetStoredFree(Parm(shePart, "Thickness"), t);
  SetStoredFree(Parm(shePart, "BendRadius"), r);
  std::ostringstream row;
  row.precision(17);
  row << "BendRadius;KFactor\n" << r << ";0.27\n";
  dir.Write("radius.txt", row.str());
  Parm(shePart, "RadiusTableParm")->ValuateString(dir.File("radius.txt").c_str());
  QorIShfBreakSamples_var(static_cast<QorBaseUnknown*>(shePart))->UpdateFromRadiusTable();
  const double fold = (180 - angle) * QorDegreeToRadian;
  base = Wall(QorMathPoint(0, 0, 0), QorMathI, QorMathJ, 300, 50);
  side = Wall(QorMathPoint(300, 0, 0), QorMathDirection(std::cos(fold), 0, std::sin(fold)), QorMathJ, 200, 50);
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  for (int view : {0, 1}) {
    SCOPED_TRACE(view == 0 ? "folded" : "flat");
    QorBody* chain = Output(bend, QorShmViewKind(view));
    QorBody* pieces = Pieces(bend, QorShmViewKind(view + 2));
    ASSERT_TRUE(chain && pieces);
    QorBody* assembled = QorShfAssemblePieces(cont, pieces, QorShmViewKind(view + 2));
    ASSERT_TRUE(assembled);
    EXPECT_NEAR(assembled->GetVolume(), chain->GetVolume(), 1e-6 * chain->GetVolume());
    for (int dim : {1, 2, 3}) EXPECT_EQ(assembled->GetNumberOfCells(dim), chain->GetNumberOfCells(dim)) << "dimension " << dim;
    assembled->GetGeoFactory()->Remove(assembled);
  }
}

// A pass-through build on the bend's flat-pattern component: its unmerged views become their inputs domain by
// domain with their marks, its flattened view a copy of its input, the folded part as it was; on the reference
// wall's, whose inputs hold no body, every view becomes empty.
TEST_F(ShfBendBuildTest, DummyFeatureRepeatsItsInputsInAllViewsButTheFoldedOne)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  QorBody* folded = Output(bend, QorShmViewFolded);
  ASSERT_TRUE(folded);
  const double foldedVolume = folded->GetVolume();
  EXPECT_EQ(QorShfTools::BuildDummyFeature(QorISpecObject_var()), 0);
  for (const QorISpecObject_var& feature : {bend, base}) {
    SCOPED_TRACE(feature == bend ? "bend" : "reference wall");
    const QorISpecObject_var flat = Component(feature, 1);
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(flat));
    ASSERT_TRUE(component);
    struct Input {
      QorShmViewKind view;
      int domains = 0;
      double volume = 0;
      std::vector<QorISpecObject_var> marks;
    } inputs[] = {{QorShmViewUnmergedFolded, 0, 0, {}}, {QorShmViewUnmergedFlat, 0, 0, {}}, {QorShmViewFlat, 0, 0, {}}};
    for (Input& in : inputs) {
      QorISpecObject_var result;
      component->GetResultIN(in.view, result);
      QorBody* body = result ? QorMfGetResultBody(result) : nullptr;
      if (!body) continue;
      in.domains = body->GetNumberOfDomains();
      in.volume = body->GetVolume();
      for (int i = 1; i <= in.domains; ++i) in.marks.push_back(QorShmMapTools::GetFeature(cont, body->GetDomain(i)));
    }
    EXPECT_EQ(inputs[0].domains > 0, feature == bend);
    ASSERT_EQ(QorShfTools::BuildDummyFeature(flat), 1);
    for (const Input& in : inputs) {
      SCOPED_TRACE(in.view);
      QorISpecObject_var result, source;
      component->GetResultOUT(in.view, result);
      component->GetResultIN(in.view, source);
      QorBody* body = result ? QorMfGetResultBody(result) : nullptr;
      ASSERT_TRUE(body);
      EXPECT_NE(body, source ? QorMfGetResultBody(source) : nullptr);
      EXPECT_NEAR(body->GetVolume(), in.volume, 1e-9 * (1 + in.volume));
      ASSERT_EQ(body->GetNumberOfDomains(), in.domains);
      for (int i = 1; in.view != QorShmViewFlat && i <= in.domains; ++i)
        EXPECT_TRUE(QorShmMapTools::GetFeature(cont, body->GetDomain(i)) == in.marks[i - 1]) << "domain " << i;
    }
  }
  EXPECT_EQ(Output(bend, QorShmViewFolded), folded);
  EXPECT_NEAR(folded->GetVolume(), foldedVolume, 1e-9 * foldedVolume);
}

// A folded bend build whose attribute of a negative shape holds no feature makes one on its next build, held by
// the attribute: the next request finds it, and the part is built as before.
TEST_F(ShfBendBuildTest, NegativeShapeFeatureIsMadeWhereItsAttributeHoldsNone)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  const double volume = Output(bend, QorShmViewFolded)->GetVolume();
  const QorISpecObject_var folded = Component(bend, 0);
  QorISpecAttribute_var attribute(folded->GetAttribute("NegShapeWall1"), QorAdopt);
  ASSERT_TRUE(attribute);
  const QorISpecObject_var former = QorShmHeld(attribute);
  ASSERT_TRUE(former);
  ASSERT_EQ(attribute->Unset(), S_OK);
  folded->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(bend), "");
  QorIBend_var data(static_cast<QorBaseUnknown*>(folded));
  QorISpecObject_var negative, again;
  EXPECT_EQ(data->GetNegativeShapeFeature(1, negative), 1);
  ASSERT_TRUE(negative);
  EXPECT_FALSE(negative == former);
  EXPECT_TRUE(QorShmHeld(attribute) == negative);
  EXPECT_EQ(data->GetNegativeShapeFeature(1, again), 1);
  EXPECT_TRUE(again == negative);
  QorBody_var body;
  data->GetNegativeShape(1, body);
  ASSERT_TRUE(body);
  EXPECT_GT(body->GetVolume(), 0);
  EXPECT_NEAR(Output(bend, QorShmViewFolded)->GetVolume(), volume, 1e-9 * volume);
}

// A box corner: the base, a side wall at x = 100 and one at y = 50, bent to the base by two bends whose
// zones meet at the corner.
TEST_F(ShfBendBuildTest, BendsMeetingAtACornerFindEachOther)
{
  Bracket();
  QorISpecObject_var back = Wall(QorMathPoint(0, 50, 0), QorMathI, QorMathK, 100, 40);
  QorISpecObject_var first = Bend(base, side);
  QorISpecObject_var second = Bend(base, back);
  const std::string error = Update();
  EXPECT_EQ(error, "");
  QorListValQorISpecObject_var met;
  EXPECT_EQ(QorShfBendTools::AnalyzeBendsIntersection(second, met), 1);
  ASSERT_EQ(met.Size(), 1);
  EXPECT_TRUE(met[1] == first);
  EXPECT_EQ(QorShfBendTools::AnalyzeBendsIntersection(first, met), 1);
  EXPECT_EQ(met.Size(), 1);  // the list is only appended to; the first bend has no earlier bend
  QorListValQorISpecObject_var none;
  QorShfBendTools::AnalyzeBendsIntersection(first, none);
  EXPECT_EQ(none.Size(), 0);
}

// A bend's relimited pieces that cannot be put together (its unmerged folded view holds a sheet where they
// stood): reading the folded part after it finds no solid, and the bend carries the relimitation's failure.
TEST_F(ShfBendBuildTest, RelimitedPiecesThatCannotBePutTogetherGiveTheRelimitationFailure)
{
  Bracket();
  QorISpecObject_var bend = Bend(base, side);
  ASSERT_EQ(Update(), "");
  ShfPartGeometry geometry(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part)));
  const QorISpecObject_var holder = PiecesReplacedBy(bend, geometry.Rect(0, 0, 10, 10));
  ASSERT_TRUE(holder);
  EXPECT_EQ(ErrorOf(bend), "");
  QorListValQorBaseUnknown_var read = QorMfGetResultBodies(holder);
  EXPECT_EQ(read.Size(), 0);
  EXPECT_EQ(ErrorOf(bend), "Relimit of Folded Bends : Topological Problem.");
}

namespace {
// The relief's solid in one view: its own result flat, its dual shape folded.
QorBody* ReliefBody(const QorISpecObject_var& iRelief, bool iFlat)
{
  if (iFlat) return QorShfCornerReliefTools::FlatBody(iRelief).Ptr();
  QorISpecObject_var holder;
  QorICornerRelief_var(static_cast<QorBaseUnknown*>(iRelief))->GetDualShape(holder);
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(holder));
  return element ? element->GetBody() : nullptr;
}

// Volume common to two bodies.
double Common(QorBody* iA, QorBody* iB)
{
  if (!iA || !iB) return -1;
  QorGeoFactory* factory = iA->GetGeoFactory();
  QorDynCreateBoolean common(factory, QorBooleanIntersection, iA, iB, nullptr);
  if (common.Run() != 0 || !common.GetResult()) return 0;
  const double volume = common.GetResult()->GetVolume();
  factory->Remove(common.GetResult());
  return volume;
}

// Update relaunches the engine traces while the call runs.
int Relaunches(const std::function<void()>& iCall)
{
  const std::string saved = QorTrace::GetActivation();
  QorTrace::SetActivation("QorObjectSpecsModeler", 2);
  testing::internal::CaptureStderr();
  iCall();
  const std::string out = testing::internal::GetCapturedStderr();
  QorTrace::SetActivation(saved.c_str());
  int count = 0;
  for (size_t at = out.find("update relaunched"); at != std::string::npos; at = out.find("update relaunched", at + 1))
    ++count;
  return count;
}

class ShfCornerReliefTest : public ShfBendBuildTest {
public:
  using ShfPartTest::factory;
  using ShfPartTest::part;
  QorISpecObject_var back, first, second;

protected:
  // A box corner (R 2, t 1, K 0.5): the base, a side wall at x = 100 and a back wall at y = 50, each bent
  // to the base; the second bend carries the corner-relief settings (type, mode 1).
  void BoxCorner(int iType, double iRadius = 0)
  {
    SetStoredFree(Parm(shePart, "Thickness"), 1);
    SetStoredFree(Parm(shePart, "BendRadius"), 2);
    SetStoredFree(Parm(shePart, "KFactor"), 0.5);
    Bracket();
    back = Wall(QorMathPoint(0, 50, 0), QorMathI, QorMathK, 100, 40);
    first = Bend(base, side);
    second = Bend(base, back);
    QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(cont));
    struct Setting {
      const char* key;
      QorIRweParm_var parm;
    } settings[] = {{"CornerReliefType", parms->CreateInteger("CornerReliefType", iType)},
                    {"CornerRelievesMode", parms->CreateInteger("CornerRelievesMode", 2)},
                    {"CornerReliefRadius", parms->CreateLength("CornerReliefRadius", 0)}};
    for (const Setting& s : settings) {
      second->AddAttribute(s.key, 23, 0);
      QorShmAttr(second, s.key)->SetSpecObject(s.parm, 0, 0, 0);
    }
    SetStoredFree(settings[2].parm, iRadius);
  }
  QorListValQorISpecObject_var Built(const QorISpecObject_var& iBend)
  {
    QorListValQorISpecObject_var reliefs;
    QorIBend_var(static_cast<QorBaseUnknown*>(iBend))->GetBuildCornerRelieves(reliefs);
    return reliefs;
  }
};
}  // namespace

// Mode 1 at a box corner: the first update meets the bends, makes the relief and runs once more; the
// relief (a square of the developed length) is cut from both bends, folded and flat; a further update
// has nothing to do.
TEST_F(ShfCornerReliefTest, BoxCornerGetsItsSquareReliefInOneRelaunch)
{
  BoxCorner(2);
  int relaunches = -1;
  std::string error = "not run";
  relaunches = Relaunches([&] { error = Update(); });
  ASSERT_EQ(error, "");
  EXPECT_EQ(relaunches, 1);
  QorListValQorISpecObject_var reliefs = Built(second);
  ASSERT_EQ(reliefs.Size(), 1);
  EXPECT_EQ(Built(first).Size(), 0);
  const QorISpecObject_var relief = reliefs[1];
  EXPECT_EQ(ErrorOf(relief), "");
  QorListValQorISpecObject_var bends;
  QorICornerRelief_var(static_cast<QorBaseUnknown*>(relief))->GetBends(bends);
  ASSERT_EQ(bends.Size(), 2);
  EXPECT_TRUE(bends[1] == second);
  EXPECT_TRUE(bends[2] == first);
  QorListValQorISpecObject_var onFirst;
  QorIBend_var(static_cast<QorBaseUnknown*>(first))->GetCornerRelieves(onFirst);
  ASSERT_EQ(onFirst.Size(), 1);
  EXPECT_TRUE(onFirst[1] == relief);

  const double side = (2 + 0.5 * 1) * QorPI / 2;
  EXPECT_NEAR(side, 3.92699, 1e-5);
  QorBody* flat = ReliefBody(relief, true);
  ASSERT_TRUE(flat);
  EXPECT_NEAR(flat->GetVolume(), side * side * 1, 1e-3);
  EXPECT_NEAR(flat->GetVolume(), 15.42, 1e-2);
  const QorMathBox box = flat->GetBoundingBox();
  EXPECT_NEAR(box.GetDx(), side, 1e-6);
  EXPECT_NEAR(box.GetDy(), side, 1e-6);
  EXPECT_NEAR(box.GetDz(), 1, 1e-6);
  QorBody* folded = ReliefBody(relief, false);
  ASSERT_TRUE(folded);
  EXPECT_GT(folded->GetVolume(), 1.0);

  // The bend zones abut at the corner (the second bend, limited by its extremities, runs along the base as the
  // first one trimmed it): the square lies over the first zone's last (R + t) and the open corner, against the
  // second zone, flat as folded: the relief is cut from the first bend, and nothing of it is left in the part
  // in either view. The pieces lose it too: the first bend's developed zone is the one its own unfolding made
  // less the square's part in it, neither zone keeps any of the square.
  const double quarterRing = QorPI / 4 * (3 * 3 - 2 * 2) * 3;  // a quarter ring of radii R and R + t, 3 long
  EXPECT_NEAR(quarterRing, side * 3 * 1, 1e-9);
  EXPECT_NEAR(quarterRing, 11.781, 1e-3);
  auto zoneIn = [&](const QorISpecObject_var& iBend, QorBody* iPieces) {
    QorBody_var zone = QorBody_var(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part))->CreateBody());
    QorShmMapTools::GetBody(cont, iBend, QorBody_var(iPieces), zone, 0);
    zone->Complete();
    return zone;
  };
  QorBody_var whole = zoneIn(first, Output(first, 3));
  EXPECT_NEAR(Common(whole.Ptr(), flat), side * 3 * 1, 1e-3);
  for (const QorISpecObject_var& bend : {first, second}) {
    SCOPED_TRACE(bend == first ? "first bend" : "second bend");
    QorBody_var zone = zoneIn(bend, Output(second, 3));
    EXPECT_NEAR(Common(zone.Ptr(), flat), 0, 1e-3);
    if (bend == first) {
      EXPECT_NEAR(zone->GetVolume(), whole->GetVolume() - side * 3 * 1, 1e-3);
    }
    zone->GetGeoFactory()->Remove(zone.Ptr());
    EXPECT_NEAR(Common(QorMfGetResultBody(Component(bend, 0)), folded), bend == first ? quarterRing : 0, 1e-3);
  }
  whole->GetGeoFactory()->Remove(whole.Ptr());
  EXPECT_GT(folded->GetVolume(), quarterRing + 1.0);
  EXPECT_NEAR(Common(Output(second, 1), flat), 0, 1e-3);
  EXPECT_NEAR(Common(Output(second, 0), folded), 0, 1e-3);
  EXPECT_EQ(Output(second, 0)->GetNumberOfDomains(), 1);

  relaunches = Relaunches([&] { error = Update(); });
  EXPECT_EQ(error, "");
  EXPECT_EQ(relaunches, 0);
  EXPECT_EQ(Built(second).Size(), 1);
}

// Type 1 with radius 3: a disc of radius 3 through the thickness at the crossing of the middle lines.
TEST_F(ShfCornerReliefTest, CircularReliefOfItsRadius)
{
  BoxCorner(1, 3);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var reliefs = Built(second);
  ASSERT_EQ(reliefs.Size(), 1);
  QorBody_var flat = QorShfCornerReliefTools::FlatBody(reliefs[1]);
  ASSERT_TRUE(flat);
  EXPECT_NEAR(flat->GetVolume(), QorPI * 9 * 1, 1e-3);
  EXPECT_NEAR(flat->GetVolume(), 28.27, 1e-2);
  EXPECT_NEAR(flat->GetBoundingBox().GetDx(), 6, 1e-6);
  EXPECT_NEAR(Common(Output(second, 1), flat.Ptr()), 0, 1e-3);
  // The disc covers the corner square: the first zone loses its last (R + t) and more, the second, abutting
  // it, what the disc reaches of its end, flat and folded (its pieces carried through each bend's cylinder,
  // the arc too), and one solid stays. The developed zones among the pieces lose it as well.
  QorBody* folded = ReliefBody(reliefs[1], false);
  ASSERT_TRUE(folded);
  for (const QorISpecObject_var& bend : {first, second}) {
    SCOPED_TRACE(bend == first ? "first bend" : "second bend");
    for (const QorISpecObject_var& pieces : {first, second}) {
      if (bend == second && pieces == first) continue;  // the second zone is not among the first bend's pieces
      QorBody_var zone = QorBody_var(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part))->CreateBody());
      QorShmMapTools::GetBody(cont, bend, QorBody_var(Output(pieces, 3)), zone, 0);
      zone->Complete();
      if (pieces == first) {
        EXPECT_GT(Common(zone.Ptr(), flat.Ptr()), bend == first ? 11.781 : 1.0);
      } else {
        EXPECT_NEAR(Common(zone.Ptr(), flat.Ptr()), 0, 1e-3);
      }
      zone->GetGeoFactory()->Remove(zone.Ptr());
    }
    EXPECT_GT(Common(QorMfGetResultBody(Component(bend, 0)), folded), bend == first ? 11.781 : 1.0);
  }
  EXPECT_NEAR(Common(Output(second, 0), folded), 0, 1e-3);
  EXPECT_EQ(Output(second, 0)->GetNumberOfDomains(), 1);
}

// The square relief changed on the relief itself to a circle of radius 3 after the part was built: the
// next update cuts the circle in both views, as a part made with the circle from the start has it.
TEST_F(ShfCornerReliefTest, ReliefEditedAfterItsBuildIsCutAgain)
{
  BoxCorner(1, 3);
  ASSERT_EQ(Update(), "");
  const double circle[2] = {Output(second, 0)->GetVolume(), Output(second, 1)->GetVolume()};
  TearDown();
  SetUp();

  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  const double square[2] = {Output(second, 0)->GetVolume(), Output(second, 1)->GetVolume()};
  const QorISpecObject_var relief = Built(second)[1];
  EXPECT_NEAR(QorShfCornerReliefTools::FlatBody(relief)->GetVolume(), 15.42, 1e-2);
  QorICornerRelief_var data(static_cast<QorBaseUnknown*>(relief));
  ASSERT_EQ(data->SetCornerReliefType(1), 1);
  QorISpecObject_var radius;
  ASSERT_EQ(data->GetCornerReliefRadiusParm(radius), 1);
  SetStoredFree(QorIRweParm_var(static_cast<QorBaseUnknown*>(radius)), 3);
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(Built(second).Size(), 1);
  EXPECT_TRUE(Built(second)[1] == relief);
  QorBody_var flat = QorShfCornerReliefTools::FlatBody(relief);
  ASSERT_TRUE(flat);
  EXPECT_NEAR(flat->GetVolume(), 28.27, 1e-2);
  for (int view = 0; view < 2; ++view) {
    SCOPED_TRACE(view == 0 ? "folded" : "flat");
    const double now = Output(second, QorShmViewKind(view))->GetVolume();
    EXPECT_GT(std::abs(circle[view] - square[view]), 1.0);
    EXPECT_NEAR(now - square[view], circle[view] - square[view], 1e-3);
  }
  EXPECT_NEAR(Common(Output(second, 1), flat.Ptr()), 0, 1e-3);
  EXPECT_NEAR(Common(Output(second, 0), ReliefBody(relief, false)), 0, 1e-3);
  // Nothing left to do.
  const double folded = Output(second, 0)->GetVolume();
  ASSERT_EQ(Update(), "");
  EXPECT_NEAR(Output(second, 0)->GetVolume(), folded, 1e-9);
}

// A relief the build cannot make: the relief and the bend that builds it carry the update error, the part
// keeps its last result and no body of the run stays; nothing crashes.
TEST_F(ShfCornerReliefTest, ReliefsThatCannotBeMadeFailWithTheirError)
{
  struct Case {
    const char* what;
    std::function<void(ShfCornerReliefTest&, const QorISpecObject_var&)> spoil;
    const char* diagnostic;
  } cases[] = {
      {"one bend",
       [](ShfCornerReliefTest& t, const QorISpecObject_var& r) {
         QorICornerRelief_var data(static_cast<QorBaseUnknown*>(r));
         data->ClearBends();
         data->SetBends(t.second);
       },
       "Build of Corner Relief : Fewer than two bends."},
      {"no bends",
       [](ShfCornerReliefTest&, const QorISpecObject_var& r) {
         QorICornerRelief_var(static_cast<QorBaseUnknown*>(r))->ClearBends();
       },
       "Build of Corner Relief : Fewer than two bends."},
      {"a bend never built",
       [](ShfCornerReliefTest& t, const QorISpecObject_var& r) {
         QorISpecObject_var lone;
         t.factory->CreateBend(t.part, lone, 1);
         QorICornerRelief_var data(static_cast<QorBaseUnknown*>(r));
         data->ClearBends();
         data->SetBends(t.second);
         data->SetBends(lone);
       },
       "Build of Corner Relief : A bend has no boundary line in the flat pattern."},
      {"parallel middle lines",
       [](ShfCornerReliefTest& t, const QorISpecObject_var& r) {
         QorICornerRelief_var data(static_cast<QorBaseUnknown*>(r));
         data->ClearBends();
         data->SetBends(t.second);
         data->SetBends(t.second);
       },
       "Build of Corner Relief : The middle lines of the bends do not cross."},
      {"radius 0", [](ShfCornerReliefTest&, const QorISpecObject_var&) {}, "Build of Corner Relief : Radius <= 0."},
      {"negative radius",
       [](ShfCornerReliefTest& t, const QorISpecObject_var& r) {
         SetStoredFree(t.Parm(r, "CornerReliefRadius"), -2);
       },
       "Build of Corner Relief : Radius <= 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    BoxCorner(1, 0);
    SetStoredFree(Parm(second, "CornerRelievesMode"), 1);  // mode 0: no relief of its own
    ASSERT_EQ(Update(), "");
    ASSERT_EQ(Built(second).Size(), 0);
    const double folded = Output(second, 0)->GetVolume(), flat = Output(second, 1)->GetVolume();
    QorISpecObject_var relief;
    ASSERT_EQ(QorShfCornerReliefTools::CreateCornerRelief(second, first, relief), 1);
    c.spoil(*this, relief);
    const int bodies = BodyCount();
    EXPECT_EQ(Update(), c.diagnostic);
    EXPECT_EQ(ErrorOf(relief), c.diagnostic);
    EXPECT_EQ(BodyCount(), bodies);
    EXPECT_NEAR(Output(second, 0)->GetVolume(), folded, 1e-6);
    EXPECT_NEAR(Output(second, 1)->GetVolume(), flat, 1e-6);
    TearDown();
  }
}

// A relief that no bend builds fails on its own update.
TEST_F(ShfCornerReliefTest, ReliefWithoutBuildingBendFails)
{
  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var relief = Built(second)[1];
  QorIBend_var(static_cast<QorBaseUnknown*>(second))->SetBuildCornerRelieves(QorListValQorISpecObject_var());
  QorShmAttr(second, "BuildCornerRelieves")->RemoveAll();
  relief->SetUpToDate(0);
  std::string diagnostic;
  try {
    relief->Update(QorIDomain_var());
  } catch (QorMfErrUpdate* e) {
    diagnostic = e->GetDiagnostic().ToUtf8();
    e->Flush();
  }
  EXPECT_EQ(diagnostic, "Build of Corner Relief : No building bend.");
  EXPECT_EQ(ErrorOf(relief), "Build of Corner Relief : No building bend.");
}

// Saved and loaded, the box corner keeps its bends, its relief and their results; updated again, the same.
TEST_F(ShfCornerReliefTest, SavedBoxCornerLoadsWithItsRelief)
{
  TempDir dir;
  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  const double folded = Output(second, 0)->GetVolume(), flat = Output(second, 1)->GetVolume();
  const double relief = QorShfCornerReliefTools::FlatBody(Built(second)[1])->GetVolume();
  QorIShmMapListTransfo_var transfos;
  QorIBend_var(static_cast<QorBaseUnknown*>(second))->GetListTransfo(transfos);
  const int stored = TransformationCount(transfos);
  const std::string names[2] = {first->GetName().ToUtf8(), second->GetName().ToUtf8()};
  const std::string path = dir.File("Corner.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  base = side = back = first = second = shePart = QorISpecObject_var();
  transfos = QorIShmMapListTransfo_var();
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  first = QorISpecObject_var(cont->FindMemberByName(names[0].c_str()), QorAdopt);
  second = QorISpecObject_var(cont->FindMemberByName(names[1].c_str()), QorAdopt);
  ASSERT_TRUE(first && second);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    QorListValQorISpecObject_var reliefs = Built(second);
    ASSERT_EQ(reliefs.Size(), 1);
    QorListValQorISpecObject_var bends;
    QorICornerRelief_var(static_cast<QorBaseUnknown*>(reliefs[1]))->GetBends(bends);
    ASSERT_EQ(bends.Size(), 2);
    EXPECT_TRUE(bends[2] == first);
    QorBody_var body = QorShfCornerReliefTools::FlatBody(reliefs[1]);
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->GetVolume(), relief, 1e-6);
    ASSERT_TRUE(Output(second, 0) && Output(second, 1));
    EXPECT_NEAR(Output(second, 0)->GetVolume(), folded, 1e-6);
    EXPECT_NEAR(Output(second, 1)->GetVolume(), flat, 1e-6);
    QorIBend_var(static_cast<QorBaseUnknown*>(second))->GetListTransfo(transfos);
    EXPECT_EQ(TransformationCount(transfos), stored);
    Component(second, 0)->SetUpToDate(0);
    Component(second, 1)->SetUpToDate(0);
    EXPECT_EQ(Update(), "");
  }
}

// Type 3: a triangle from where the two bend zones' inner boundary lines cross, its legs towards the
// corner-side ends of the outer boundary lines and twice as long as the farther of them.
TEST_F(ShfCornerReliefTest, TriangularReliefFromTheInnerBoundaryLines)
{
  BoxCorner(3);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var reliefs = Built(second);
  ASSERT_EQ(reliefs.Size(), 1);
  QorBody_var flat = QorShfCornerReliefTools::FlatBody(reliefs[1]);
  ASSERT_TRUE(flat);
  // Flat, the first bend's zone runs along y over x 97..97 + L, the second's along x over y 47..47 + L (the
  // setback of 3 from the outer faces) up to x 97, where its extremities end it on the base the first bend
  // trimmed: the apex (97, 47), the ends (97 + L, 50) and (97, 47 + L).
  const double l = (2 + 0.5) * QorPI / 2;
  const QorMathVector e1(l, 3, 0), e2(0, l, 0);
  const double leg = 2 * std::max(e1.Norm(), e2.Norm());
  QorMathVector u1 = e1, u2 = e2;
  u1.Normalize();
  u2.Normalize();
  EXPECT_NEAR(flat->GetVolume(), 0.5 * leg * leg * u1.Cross(u2).Norm() * 1, 1e-3);
  const QorMathBox box = flat->GetBoundingBox();
  EXPECT_NEAR(box.GetLow().GetX(), 97, 1e-6);
  EXPECT_NEAR(box.GetLow().GetY(), 47, 1e-6);
  EXPECT_NEAR(box.GetHigh().GetY(), 47 + leg * u2.GetY(), 1e-6);
  EXPECT_NEAR(Common(Output(second, 1), flat.Ptr()), 0, 1e-3);
}

// A thickness change: the relaunched pass makes the relief again on the new flat pattern.
TEST_F(ShfCornerReliefTest, ReliefFollowsAThicknessChange)
{
  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  SetStoredFree(Parm(shePart, "Thickness"), 2);
  int relaunches = -1;
  std::string error = "not run";
  relaunches = Relaunches([&] { error = Update(); });
  ASSERT_EQ(error, "");
  EXPECT_EQ(relaunches, 1);
  QorListValQorISpecObject_var reliefs = Built(second);
  ASSERT_EQ(reliefs.Size(), 1);
  const double side = (2 + 0.5 * 2) * QorPI / 2;
  QorBody_var flat = QorShfCornerReliefTools::FlatBody(reliefs[1]);
  ASSERT_TRUE(flat);
  EXPECT_NEAR(flat->GetVolume(), side * side * 2, 1e-3);
  EXPECT_NEAR(Common(Output(second, 1), flat.Ptr()), 0, 1e-3);
  EXPECT_NEAR(Common(Output(second, 0), ReliefBody(reliefs[1], false)), 0, 1e-3);
}

// Unfolded again, the bends' folded builds do not run (their walls' folded side did not change) and the relief
// stays cut from the flat part; a K factor changed, the relief is a square of the new developed length.
TEST_F(ShfCornerReliefTest, ReliefStaysCutWhenUnfoldedAgainAndFollowsAKFactorChange)
{
  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  struct Case {
    const char* name;
    std::function<void()> change;
    double k;
    bool foldedBuilds;
  } cases[] = {{"unfolded again",
                [&] {
                  for (const QorISpecObject_var& f : {base, side, back, first, second}) Component(f, 1)->SetUpToDate(0);
                },
                0.5, false},
               {"K factor", [&] { SetStoredFree(Parm(shePart, "KFactor"), 0.3); }, 0.3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned long long foldedBuilt = QorSpecGetBuildStamp(Component(second, 0).Ptr());
    c.change();
    std::string error = "not run";
    Relaunches([&] { error = Update(); });
    ASSERT_EQ(error, "");
    EXPECT_EQ(QorSpecGetBuildStamp(Component(second, 0).Ptr()) != foldedBuilt, c.foldedBuilds);
    QorListValQorISpecObject_var reliefs = Built(second);
    ASSERT_EQ(reliefs.Size(), 1);
    const double square = (2 + c.k * 1) * QorPI / 2;
    QorBody_var flat = QorShfCornerReliefTools::FlatBody(reliefs[1]);
    ASSERT_TRUE(flat);
    EXPECT_NEAR(flat->GetVolume(), square * square * 1, 1e-3);
    EXPECT_NEAR(Common(Output(second, 1), flat.Ptr()), 0, 1e-3);
  }
}

// Boundary lines of a bend zone: pieces end to end on one line become one line, an angle keeps two; the
// middle line lies halfway between the longest line and the parallel line offset from it.
TEST_F(ShfCornerReliefTest, BoundaryLinesMergeAndGiveTheMiddleLine)
{
  QorGeoFactory* geometry = QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part));
  ASSERT_TRUE(geometry);
  QorListPtrQorCurve lines, created, all;
  for (const auto& [a, b] : std::vector<std::pair<QorMathPoint, QorMathPoint>>{
           {QorMathPoint(1, 0, 0), QorMathPoint(2, 0, 0)},
           {QorMathPoint(0, 0, 0), QorMathPoint(1, 0, 0)},
           {QorMathPoint(3, 0, 0), QorMathPoint(2, 0, 0)},
           {QorMathPoint(3, 0, 0), QorMathPoint(3, 1, 0)},
           {QorMathPoint(0.5, 4, 0), QorMathPoint(2.5, 4, 0)}}) {
    lines.Append(geometry->CreateLine(a, b));
    all.Append(lines[lines.Size()]);
  }
  ASSERT_EQ(QorShfCornerReliefTools::MergeCollinearLines(geometry, lines, created), 1);
  ASSERT_EQ(lines.Size(), 3);  // the three pieces on y = 0 as one, the side, the far line
  EXPECT_EQ(created.Size(), 2);
  QorLine* merged = static_cast<QorLine*>(lines[lines.Size()]);
  EXPECT_NEAR((merged->GetEndPoint() - merged->GetStartPoint()).Norm(), 3, 1e-9);

  QorShfCornerReliefTools::Line middle;
  QorListPtrQorCurve collinear, offset;
  ASSERT_EQ(QorShfCornerReliefTools::ComputeMiddleLine(geometry, lines, middle, collinear, offset), 1);
  EXPECT_EQ(collinear.Size(), 1);
  EXPECT_EQ(offset.Size(), 1);
  EXPECT_NEAR(middle.origin.GetY(), 2, 1e-9);
  EXPECT_NEAR(std::fabs(middle.direction.GetX()), 1, 1e-9);
  for (QorCurve* c : all) geometry->Remove(c);
  for (QorCurve* c : created) geometry->Remove(c);

  // A long zone: its two boundary lines 100 long and 3.927 apart, drawn from opposite ends. The line
  // from the far end is offset, though the direction from one origin to the other is within the
  // tolerance of the lines' own.
  QorListPtrQorCurve pair;
  pair.Append(geometry->CreateLine(QorMathPoint(100, 50.927, 0), QorMathPoint(0, 50.927, 0)));
  pair.Append(geometry->CreateLine(QorMathPoint(0, 47, 0), QorMathPoint(100, 47, 0)));
  QorListPtrQorCurve collinear2, offset2;
  ASSERT_EQ(QorShfCornerReliefTools::ComputeMiddleLine(geometry, pair, middle, collinear2, offset2), 1);
  EXPECT_EQ(collinear2.Size(), 1);
  EXPECT_EQ(offset2.Size(), 1);
  EXPECT_NEAR(middle.origin.GetY(), (47 + 50.927) / 2, 1e-9);
  for (QorCurve* c : pair) geometry->Remove(c);
}

namespace {
// The part of the body beyond the surface (on the side its normals point to).
QorBody* Beyond(QorBody* iBody, const QorBody_var& iSurface)
{
  QorGeoFactory* factory = iBody->GetGeoFactory();
  QorDynCreateSplit split(factory, iBody, 1, nullptr);
  split.SetSplittingBody(iSurface.Ptr());
  return split.Run() == 0 ? split.GetResult() : nullptr;
}

// The part of the body beyond bend A's outer surface extended against bend B (CreateSurfaceExt); null when
// the surface or the split is not made.
QorBody* BeyondExtension(QorBody* iBody, const QorISpecObject_var& iA, const QorISpecObject_var& iB)
{
  QorBody_var surface;
  QorListPtrQorFace faces;
  QorTpkJournalList journal;
  if (QorShfBendTools::CreateSurfaceExt(iA, iB, surface, faces, &journal) != 1) return nullptr;
  QorBody* beyond = Beyond(iBody, surface);
  surface->GetGeoFactory()->Remove(surface.Ptr());
  return beyond;
}
}  // namespace

// The extension of a bend's outer surface: the quarter cylinder of radius R + t over all of its walls'
// outer faces, also once the bend is in place (the walls then end at the tangent lines).
TEST_F(ShfCornerReliefTest, ExtensionSurfaceIsTheBendsOuterCylinderOverItsWalls)
{
  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  struct Case {
    const char* name;
    QorISpecObject_var bend;
    double length;
  } cases[] = {{"first, 50 along y", first, 50}, {"second, 100 along x", second, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorBody_var surface;
    QorListPtrQorFace faces;
    QorTpkJournalList journal;
    ASSERT_EQ(QorShfBendTools::CreateSurfaceExt(c.bend, second, surface, faces, &journal), 1);
    ASSERT_EQ(faces.Size(), 1);
    EXPECT_TRUE(surface->Contains(faces[1]));
    EXPECT_NEAR(faces[1]->GetArea(), QorPI / 2 * 3 * c.length, 1e-3);
    const QorMathBox box = surface->GetBoundingBox();
    EXPECT_NEAR(box.GetDx() * box.GetDy() * box.GetDz(), 3 * 3 * c.length, 1e-3);
    surface->GetGeoFactory()->Remove(surface.Ptr());
  }
}

// Where two bends meet, the part keeps nothing beyond the extended outer surface of either, with the
// corner relief (mode 1) or without (mode 0, the second bend ending where the base was trimmed): the
// first bend's zone, which runs to the back wall, is cut back to the second bend's outer surface. One
// solid stays.
TEST_F(ShfCornerReliefTest, MeetingBendsKeepNothingBeyondEachOthersOuterSurface)
{
  for (int mode : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    SetUp();
    BoxCorner(2);
    if (mode == 0) SetStoredFree(Parm(second, "CornerRelievesMode"), 1);
    ASSERT_EQ(Update(), "");
    QorBody* part0 = Output(second, 0);
    ASSERT_TRUE(part0);
    EXPECT_EQ(part0->GetNumberOfDomains(), 1);
    ShfPartGeometry geometry(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part)));
    QorBody* corner = geometry.Box(97, 47, 0, 100, 50, 3);
    // Before the second bend the first one's zone fills its part of the corner.
    EXPECT_GT(Common(Output(first, 0), corner), 11.781 - 1e-3);
    for (const QorISpecObject_var& bend : {first, second}) {
      QorBody* beyond = BeyondExtension(corner, bend, second);
      ASSERT_TRUE(beyond);
      EXPECT_GT(beyond->GetVolume(), 1.0);
      EXPECT_NEAR(Common(part0, beyond), 0, 1e-3);
      if (bend == second) {
        EXPECT_GT(Common(Output(first, 0), beyond), 0.5);  // the first bend's zone reached beyond
      }
      beyond->GetGeoFactory()->Remove(beyond);
    }
    TearDown();
  }
}

// Mode 1 at a box corner, both bends' extremities of each type: the second bend is built with its extremities
// as given (no longer over all of both walls whatever their type), the square relief cut where the bends meet,
// and the part stays one solid, folded and flat, with none of the relief in it. The second zone runs along the
// back wall as its extremities limit it: to the first bend's trim of the base (x 97), where the walls' common
// length ends, for every type but the one that runs over both walls whole (x 100).
TEST_F(ShfCornerReliefTest, ABendMeetingAnotherAtACornerKeepsItsExtremities)
{
  const struct {
    int type;
    double zoneEnd;  // the second zone's end along x
  } cases[] = {{0, 97}, {1, 97}, {2, 97}, {3, 97}, {4, 97}, {5, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "extremity type " << c.type);
    SetUp();
    BoxCorner(2);
    for (const QorISpecObject_var& bend : {first, second}) {
      QorListValQorISpecObject_var extremities;
      QorIBend_var(static_cast<QorBaseUnknown*>(bend))->GetBendExtremities(extremities);
      ASSERT_EQ(extremities.Size(), 2);
      for (int i = 1; i <= extremities.Size(); ++i)
        QorIBendExtremity_var(static_cast<QorBaseUnknown*>(extremities[i]))->SetBendExtremityType(c.type);
    }
    ASSERT_EQ(Update(), "");
    QorBody* zone = QorMfGetResultBody(Component(second, 0));
    ASSERT_TRUE(zone);
    EXPECT_NEAR(zone->GetBoundingBox().GetHigh().GetX(), c.zoneEnd, 1e-3);
    QorListValQorISpecObject_var reliefs = Built(second);
    EXPECT_EQ(reliefs.Size(), 1);
    for (int view : {0, 1}) {
      SCOPED_TRACE(view == 0 ? "folded" : "flat");
      QorBody* body = Output(second, QorShmViewKind(view));
      ASSERT_TRUE(body);
      EXPECT_EQ(body->GetNumberOfDomains(), 1);
      for (int i = 1; i <= reliefs.Size(); ++i) {
        EXPECT_EQ(ErrorOf(reliefs[i]), "");
        EXPECT_NEAR(Common(body, ReliefBody(reliefs[i], view == 1)), 0, 1e-3);
      }
    }
    TearDown();
  }
}

// The part as the first bend left it, relimited against the bends the second one meets: no bend met only
// lists the second bend; a bend met cuts the first zone back to the second bend's outer surface; a pair whose
// surfaces cannot be made (a wall is no bend) is skipped and the next pair cuts as alone.
TEST_F(ShfCornerReliefTest, RelimitationCutsThePartPairByPairSkippingAPairWithoutSurfaces)
{
  BoxCorner(2);
  ASSERT_EQ(Update(), "");
  QorBody* before = Output(first, 0);
  ASSERT_TRUE(before);
  QorGeoFactory* geometry = before->GetGeoFactory();
  ShfPartGeometry shapes(geometry);
  QorBody* corner = shapes.Box(97, 47, 0, 100, 50, 3);
  QorBody* beyond = BeyondExtension(corner, second, second);
  ASSERT_TRUE(beyond);
  ASSERT_GT(Common(before, beyond), 0.5);
  struct Case {
    const char* name;
    std::vector<QorISpecObject_var> met;
    bool cut;
  } cases[] = {{"no bend met", {}, false}, {"the first bend", {first}, true}, {"a wall, then the first bend", {base, first}, true}};
  double cutVolume = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QorBody_var body;
    QorShmTopoTools::CopyBody(QorBody_var(before), body);
    ASSERT_TRUE(body);
    const QorBody* given = body.Ptr();
    const double volume = body->GetVolume();
    QorListValQorISpecObject_var met;
    for (const QorISpecObject_var& b : c.met) met.Append(b);
    QorTpkJournalList journal;
    EXPECT_EQ(QorShfBendTools::RelimitationBends(second, body, met, &journal), 1);
    ASSERT_EQ(met.Size(), int(c.met.size()) + 1);
    EXPECT_TRUE(met[met.Size()] == second);
    ASSERT_TRUE(body);
    if (!c.cut) {
      EXPECT_EQ(body.Ptr(), given);
      EXPECT_EQ(journal.GetNumberOfItems(), 0);
      EXPECT_NEAR(body->GetVolume(), volume, 1e-9 * volume);
    } else {
      EXPECT_NE(body.Ptr(), given);
      EXPECT_GT(journal.GetNumberOfItems(), 0);
      EXPECT_EQ(body->GetNumberOfDomains(), 1);
      EXPECT_LT(body->GetVolume(), volume - 0.5);
      EXPECT_NEAR(Common(body.Ptr(), beyond), 0, 1e-3);
      if (cutVolume < 0)
        cutVolume = body->GetVolume();
      else
        EXPECT_NEAR(body->GetVolume(), cutVolume, 1e-9 * cutVolume);
    }
    geometry->Remove(body.Ptr());
  }
  geometry->Remove(beyond);
}

// The box corner's pieces (walls, bend zones, one domain each) put together by one fuse, less the negative
// pieces, give the part the second bend made, folded and flat: the relief and the cut of each zone back to the
// other bend's outer surface are taken from the pieces they touch as from the part; what the bends' negatives
// take from the back wall and the first zone (the back wall is the first bend's third piece, the first zone
// the second's) stays among the folded pieces as negative pieces (here the relief takes that material too).
TEST_F(ShfCornerReliefTest, PiecesLoseTheReliefAndTheRelimitationAsThePartDoes)
{
  for (int type : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "relief type " << type);
    SetUp();
    BoxCorner(type, 3);
    ASSERT_EQ(Update(), "");
    ASSERT_EQ(Built(second).Size(), 1);
    for (int view : {0, 1}) {
      SCOPED_TRACE(view == 0 ? "folded" : "flat");
      QorBody* chain = Output(second, QorShmViewKind(view));
      QorBody* pieces = Pieces(second, QorShmViewKind(view + 2));
      ASSERT_TRUE(chain && pieces);
      std::vector<QorBody*> positive, negative;
      for (int i = 1; i <= pieces->GetNumberOfDomains(); ++i)
        (QorShfIsNegativePiece(cont, pieces->GetDomain(i)) ? negative : positive).push_back(DomainBody(pieces, i));
      EXPECT_EQ(positive.size(), 5u);
      EXPECT_EQ(negative.empty(), view == 1);
      QorBody* r = QorShfAssemblePieces(cont, pieces, QorShmViewKind(view + 2));
      ASSERT_TRUE(r);
      EXPECT_NEAR(r->GetVolume(), chain->GetVolume(), 1e-6 * chain->GetVolume());
      for (int dim : {1, 2, 3}) EXPECT_EQ(r->GetNumberOfCells(dim), chain->GetNumberOfCells(dim)) << "dimension " << dim;
      for (const std::vector<QorBody*>& bodies : {positive, negative})
        for (QorBody* b : bodies) b->GetGeoFactory()->Remove(b);
      r->GetGeoFactory()->Remove(r);
    }
    TearDown();
  }
}

// A wall made after the bends over the box corner, on the back wall's plane (x 90 to 100, from z 0 or 1 up to
// 40): the part unites its prism, so it has all of it again, what the bends' negatives took from the back wall
// and the first zone at the corner included. Its pieces do as the part: the wall's flat-pattern build cuts the
// negative pieces its prism meets (whole from z 0, in part from z 1), so that the assembly takes nothing from
// the prism; what is left of them carries no identity of the prism (nor of any other cell), as a negative
// piece's cells are made.
TEST_F(ShfCornerReliefTest, AWallMadeOverTheCornerGetsBackWhatTheNegativesTook)
{
  const struct {
    const char* name;
    int type;
    double radius;
    bool relief;
    double bottom;
    double covered;  // of the negative pieces before the wall, inside its prism
    size_t left;     // negative pieces after the wall
    double volume;
    int faces, edges;
  } cases[] = {
      {"no corner relief", 2, 0, false, 0, 4.30967, 0, 10664.00623, 17, 44},
      {"square relief", 2, 0, true, 0, 4.30967, 0, 10656.64549, 18, 48},
      {"circular relief", 1, 3, true, 0, 4.30967, 0, 10649.77590, 19, 51},
      {"no corner relief, wall from z 1", 2, 0, false, 1, 1.33856, 2, 10654.21315, 21, 54},
      {"square relief, wall from z 1", 2, 0, true, 1, 1.33856, 2, 10646.84778, 18, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    BoxCorner(c.type, c.radius);
    if (!c.relief) SetStoredFree(Parm(second, "CornerRelievesMode"), 1);
    ASSERT_EQ(Update(), "");
    ASSERT_EQ(Built(second).Size(), c.relief ? 1 : 0);
    QorISpecObject_var over = Wall(QorMathPoint(90, 50, c.bottom), QorMathI, QorMathK, 10, 40 - c.bottom);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(ErrorOf(over), "");
    QorBody* prism = QorMfGetResultBody(Component(over, 0));
    ASSERT_TRUE(prism);
    const double whole = 10 * (40 - c.bottom) * 1;
    ASSERT_NEAR(prism->GetVolume(), whole, 1e-6);

    // The negative pieces among the pieces before the wall, and after it.
    auto negatives = [&](QorBody* iPieces) {
      std::vector<QorBody*> found;
      for (int i = 1; iPieces && i <= iPieces->GetNumberOfDomains(); ++i)
        if (QorShfIsNegativePiece(cont, iPieces->GetDomain(i))) found.push_back(DomainBody(iPieces, i));
      return found;
    };
    auto inPrism = [&](const std::vector<QorBody*>& iBodies) {
      double volume = 0;
      for (QorBody* b : iBodies) volume += Common(b, prism);
      return volume;
    };
    const std::vector<QorBody*> before = negatives(Pieces(second, QorShmViewUnmergedFolded)),
                                after = negatives(Pieces(over, QorShmViewUnmergedFolded));
    EXPECT_EQ(before.size(), 2u);
    EXPECT_NEAR(inPrism(before), c.covered, 1e-3);
    EXPECT_EQ(after.size(), c.left);
    EXPECT_NEAR(inPrism(after), 0, 1e-3);

    QorBody* chain = Output(over, 0);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetNumberOfDomains(), 1);
    EXPECT_NEAR(chain->GetVolume(), c.volume, 1e-3);
    EXPECT_EQ(chain->GetNumberOfCells(2), c.faces);
    EXPECT_EQ(chain->GetNumberOfCells(1), c.edges);
    EXPECT_NEAR(Common(chain, prism), whole, 1e-3);
    QorBody* assembled = QorShfAssemblePieces(cont, Pieces(over, QorShmViewUnmergedFolded), QorShmViewUnmergedFolded);
    ASSERT_TRUE(assembled);
    EXPECT_NEAR(assembled->GetVolume(), chain->GetVolume(), 1e-6 * chain->GetVolume());
    for (int dim : {1, 2, 3}) EXPECT_EQ(assembled->GetNumberOfCells(dim), chain->GetNumberOfCells(dim)) << "dimension " << dim;
    EXPECT_NEAR(Common(assembled, prism), whole, 1e-3);
    assembled->GetGeoFactory()->Remove(assembled);

    QorBrpScope* scope = QorMfFindScopeOf(QorShfPiecesOf(ResultOut(Component(over, 1), QorShmViewUnmergedFolded)));
    ASSERT_TRUE(scope);
    for (QorBody* b : after)
      for (int dim : {2, 1}) {
        QorListPtrQorCell cells;
        b->GetAllCells(cells, dim);
        for (QorCell* cell : cells) {
          const std::vector<std::string> ids = scope->GetIdentities(cell);
          EXPECT_FALSE(ids.empty());
          for (const std::string& id : ids) EXPECT_EQ(id.find('('), std::string::npos) << id;
        }
      }
    for (const std::vector<QorBody*>& bodies : {before, after})
      for (QorBody* b : bodies) b->GetGeoFactory()->Remove(b);
    TearDown();
  }
}

// The unmerged folded view after a bend holds every domain of the view before it, the bend's walls trimmed by
// its negatives and its zone added, and after a wall the view before it and the wall's prism: no negative piece,
// no relief, no cut where the bends meet. What the bends' negatives take from a third piece at the box corner
// stands in the bend's store of pieces, which the folded part is put together from, with the reliefs and cuts;
// the view's domains stand for the store's others, feature by feature, a cell they share named alike, and weigh
// more by what the reliefs and cuts take. A wall made over the corner from z 1 leaves negative pieces in its
// store, none in its view; deactivated, it passes both on.
TEST_F(ShfCornerReliefTest, NegativePiecesStandInTheStoreNotInTheUnmergedFoldedView)
{
  BoxCorner(2, 3);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var over = Wall(QorMathPoint(90, 50, 1), QorMathI, QorMathK, 10, 39);
  ASSERT_EQ(Update(), "");
  struct Views {
    QorBody *view = nullptr, *pieces = nullptr;
    QorBrpScope *viewScope = nullptr, *piecesScope = nullptr;
  };
  auto views = [&](const QorISpecObject_var& iFeature) {
    Views v;
    const QorISpecObject_var out = ResultOut(Component(iFeature, 1), QorShmViewUnmergedFolded);
    const QorISpecObject_var store = QorShfPiecesOf(out);
    v.view = QorMfGetResultBody(out);
    v.viewScope = QorMfFindScopeOf(out);
    if (!(store == out)) {
      v.pieces = QorMfGetResultBody(store);
      v.piecesScope = QorMfFindScopeOf(store);
    }
    return v;
  };
  auto negatives = [&](QorBody* iPieces) {
    int n = 0;
    for (int i = 1; iPieces && i <= iPieces->GetNumberOfDomains(); ++i) n += QorShfIsNegativePiece(cont, iPieces->GetDomain(i));
    return n;
  };
  const Views bend1 = views(first), bend2 = views(second), wall = views(over);
  for (const auto& [name, v, domainsBefore] :
       {std::tuple{"second bend", bend2, bend1.view}, std::tuple{"wall over the corner", wall, bend2.view}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(v.view && v.pieces && domainsBefore) << "a store of pieces beside the view";
    EXPECT_EQ(negatives(v.view), 0);
    EXPECT_GT(negatives(v.pieces), 0);
    // One piece more than the view before: the bend's zone, the wall's prism.
    EXPECT_EQ(v.view->GetNumberOfDomains(), domainsBefore->GetNumberOfDomains() + 1);
    // The view's domains stand for the store's but the negative ones, feature by feature.
    ASSERT_EQ(v.view->GetNumberOfDomains() + negatives(v.pieces), v.pieces->GetNumberOfDomains());
    std::vector<std::string> storeMarks, viewMarks;
    double positive = 0;
    for (int i = 1; i <= v.pieces->GetNumberOfDomains(); ++i) {
      if (QorShfIsNegativePiece(cont, v.pieces->GetDomain(i))) continue;
      QorBody* piece = DomainBody(v.pieces, i);
      positive += piece->GetVolume();
      piece->GetGeoFactory()->Remove(piece);
      storeMarks.push_back(QorShmMapTools::GetFeature(cont, v.pieces->GetDomain(i))->GetName().ToUtf8());
    }
    for (int k = 1; k <= v.view->GetNumberOfDomains(); ++k)
      viewMarks.push_back(QorShmMapTools::GetFeature(cont, v.view->GetDomain(k))->GetName().ToUtf8());
    std::sort(storeMarks.begin(), storeMarks.end());
    std::sort(viewMarks.begin(), viewMarks.end());
    EXPECT_EQ(viewMarks, storeMarks);
    // Heavier than the store's pieces by what the relief and the cut at the corner take.
    EXPECT_GT(v.view->GetVolume(), positive + 0.1);
    ASSERT_TRUE(v.viewScope && v.piecesScope);
    QorListPtrQorCell faces, shared;
    v.view->GetAllCells(faces, 2);
    v.pieces->GetAllCells(shared, 2);
    for (int f = 1; f <= faces.Size(); ++f) {
      EXPECT_FALSE(v.viewScope->GetIdentities(faces[f]).empty()) << "face " << f;
      if (shared.Locate(faces[f]) > 0) {
        EXPECT_EQ(v.viewScope->GetIdentities(faces[f]), v.piecesScope->GetIdentities(faces[f])) << "face " << f;
      }
    }
  }
  // After the wall: the view before it and the prism, 10 x 39 x 1.
  EXPECT_NEAR(wall.view->GetVolume(), bend2.view->GetVolume() + 390, 1e-6);
  // The folded part is the store's pieces put together, the negative ones cut.
  QorBody* chain = Output(over, QorShmViewFolded);
  QorBody* assembled = QorShfAssemblePieces(cont, wall.pieces, QorShmViewUnmergedFolded);
  ASSERT_TRUE(chain && assembled);
  EXPECT_NEAR(assembled->GetVolume(), chain->GetVolume(), 1e-6 * chain->GetVolume());
  EXPECT_LT(chain->GetVolume(), wall.view->GetVolume() - 0.1);
  assembled->GetGeoFactory()->Remove(assembled);

  // Deactivated, the wall passes on the view and the pieces before it, each where it stood.
  QorIMechanicalActivity_var activity(static_cast<QorBaseUnknown*>(over));
  ASSERT_TRUE(activity);
  activity->Deactivate();
  ASSERT_EQ(Update(), "");
  const Views passed = views(over);
  ASSERT_TRUE(passed.view && passed.pieces);
  EXPECT_EQ(negatives(passed.view), 0);
  EXPECT_EQ(passed.view->GetNumberOfDomains(), bend2.view->GetNumberOfDomains());
  EXPECT_NEAR(passed.view->GetVolume(), bend2.view->GetVolume(), 1e-9 * bend2.view->GetVolume());
  EXPECT_EQ(passed.pieces->GetNumberOfDomains(), bend2.pieces->GetNumberOfDomains());
  EXPECT_NEAR(passed.pieces->GetVolume(), bend2.pieces->GetVolume(), 1e-9 * bend2.pieces->GetVolume());
}

// A cut-out, a pattern of it and a flange made after the bends of a box corner hold in their unmerged folded view
// no negative piece: those stand in their stores beside the view, the folded part is the store put together, and
// the store is read back with the part, undone and redone with it; a deactivated flange passes both on.
TEST_F(ShfCornerReliefTest, AfterABendAFlangeAndACutOutKeepTheNegativePiecesInTheirStores)
{
  BoxCorner(2, 3);
  ASSERT_EQ(Update(), "");
  // A feature's output in a view: its components', else its own (a cut-out's).
  const auto out = [](const QorISpecObject_var& iFeature, QorShmViewKind iView) {
    QorISpecObject_var o = ShfTray::Output(iFeature, iView);
    if (!o) QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iFeature))->GetExistingResultOUT(iView, o);
    return o;
  };
  // The cut-out, 10 x 10 through the base.
  QorISpecObject_var profile = ShfRectangleSketch(cont, QorMathPoint(40, 20, 0), QorMathI, QorMathJ, 10, 10);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(profile))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var cutOut;
  ASSERT_EQ(factory->CreatePocket(part, profile, cutOut, 0), 1);
  ASSERT_EQ(Update(), "");
  // Its pattern: one more hole, 20 along.
  QorISpecObject_var pattern;
  ASSERT_EQ(factory->CreateRectangularPattern(part, cutOut, pattern), 1);
  ASSERT_EQ(Update(), "");
  // The flange on the base's free edge along x (y = 0, on the top face).
  QorBody* folded = QorMfGetResultBody(out(pattern, QorShmViewFolded));
  ASSERT_TRUE(folded);
  QorISpecObject_var guide;
  {
    QorListPtrQorCell edges;
    folded->GetAllCells(edges, 1);
    double longest = 0;
    for (QorCell* e : edges) {
      QorMathBox box;
      e->GetBoundingBox(box);
      if (std::fabs(box.GetLow().GetY()) > 1e-6 || std::fabs(box.GetHigh().GetY()) > 1e-6 ||
          std::fabs(box.GetLow().GetZ() - 1) > 1e-6 || std::fabs(box.GetHigh().GetZ() - 1) > 1e-6 ||
          box.GetDx() <= longest)
        continue;
      QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, e, folded)));
      if (!access) continue;
      guide = access->Featurize(MfPermanentBody);
      longest = box.GetDx();
    }
  }
  ASSERT_TRUE(guide);
  QorISpecObject_var flange;
  const QorIFlangeSketchGenerator_var generator = SquareFlange(1, guide, flange);
  ASSERT_TRUE(generator && flange);
  ASSERT_EQ(Update(), "");

  const auto negatives = [&](QorBody* iPieces) {
    int n = 0;
    for (int i = 1; iPieces && i <= iPieces->GetNumberOfDomains(); ++i) n += QorShfIsNegativePiece(cont, iPieces->GetDomain(i));
    return n;
  };
  struct Figures {
    double view = 0, store = 0, folded = 0;
    int storeDomains = 0;
  };
  // Of each feature: its view holds no negative piece, its store does, and the folded part is the store put
  // together.
  const auto check = [&](const char* iWhen) {
    std::vector<Figures> r;
    for (const auto& [name, feature] :
         {std::pair{"cut-out", cutOut}, std::pair{"pattern", pattern}, std::pair{"flange", flange}}) {
      SCOPED_TRACE(std::string(iWhen) + ", " + name);
      Figures f;
      const QorISpecObject_var unmerged = out(feature, QorShmViewUnmergedFolded);
      EXPECT_TRUE(unmerged);
      QorBody* view = QorMfGetResultBody(unmerged);
      const QorBody_var store =
          QorShfKeepsPiecesApart(unmerged) ? QorShfPiecesBody(QorShfPiecesOf(unmerged)) : QorBody_var();
      QorBody* pieces = store.Ptr();
      QorBody* chain = QorMfGetResultBody(out(feature, QorShmViewFolded));
      EXPECT_TRUE(view && chain);
      if (view) f.view = view->GetVolume();
      if (chain) f.folded = chain->GetVolume();
      EXPECT_EQ(negatives(view), 0);
      EXPECT_TRUE(pieces) << "a store of pieces beside the view";
      if (view && pieces) {
        EXPECT_GT(negatives(pieces), 0);
        EXPECT_EQ(view->GetNumberOfDomains() + negatives(pieces), pieces->GetNumberOfDomains());
        f.store = pieces->GetVolume();
        f.storeDomains = pieces->GetNumberOfDomains();
      }
      if (pieces && chain) {
        QorBody* assembled = QorShfAssemblePieces(cont, pieces, QorShmViewUnmergedFolded);
        EXPECT_TRUE(assembled);
        if (assembled) {
          EXPECT_NEAR(assembled->GetVolume(), chain->GetVolume(), 1e-6 * chain->GetVolume());
          assembled->GetGeoFactory()->Remove(assembled);
        }
      }
      r.push_back(f);
    }
    return r;
  };
  const auto same = [](const std::vector<Figures>& a, const std::vector<Figures>& b, const char* iWhen) {
    SCOPED_TRACE(iWhen);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_NEAR(a[i].view, b[i].view, 1e-6 * std::max(1.0, b[i].view));
      EXPECT_NEAR(a[i].store, b[i].store, 1e-6 * std::max(1.0, b[i].store));
      EXPECT_NEAR(a[i].folded, b[i].folded, 1e-6 * std::max(1.0, b[i].folded));
      EXPECT_EQ(a[i].storeDomains, b[i].storeDomains);
    }
  };
  const std::vector<Figures> built = check("built");
  ASSERT_EQ(built.size(), 3u);
  // The cut-out's view is the bend's view, which holds no negative piece, with the hole cut; the pattern's has
  // one hole more.
  QorBody* bendView = QorMfGetResultBody(out(second, QorShmViewUnmergedFolded));
  ASSERT_TRUE(bendView);
  EXPECT_EQ(negatives(bendView), 0);
  EXPECT_NEAR(built[0].view, bendView->GetVolume() - 100, 1e-6 * built[0].view);
  EXPECT_NEAR(built[1].view, built[0].view - 100, 1e-6 * built[0].view);
  EXPECT_NEAR(built[1].folded, built[0].folded - 100, 1e-6 * built[0].folded);

  // Edited (the cut-out moves), undone, redone.
  QorUndoLog::Commit();
  QorUndoLog::Begin();
  ShfTray::SetFlapHeight(profile, 0, 10, 14);
  ASSERT_EQ(Update(), "");
  QorUndoLog::End();
  const std::vector<Figures> edited = check("edited");
  ASSERT_EQ(edited.size(), 3u);
  EXPECT_NEAR(edited[0].folded, built[0].folded - 40, 1e-6 * built[0].folded) << "the cut-out 4 wider";
  EXPECT_NEAR(edited[1].folded, built[1].folded - 80, 1e-6 * built[1].folded) << "both holes 4 wider";
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  same(check("undone"), built, "undone");
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  same(check("redone"), edited, "redone");
  ASSERT_EQ(QorUndoLog::Undo(), 1);

  // Saved and opened again: each store read back before anything is built.
  TempDir dir;
  const QorUnicodeString cutOutName = cutOut->GetName(), patternName = pattern->GetName();
  const std::string patternType = pattern->GetType().ToUtf8();
  const QorISpecObject_var loaded = SaveAndReopen(dir.File("BoxCorner.QorPart"), "Flange");
  ASSERT_TRUE(loaded);
  flange = loaded;
  cutOut = FeatureNamed("ShePocket", cutOutName);
  pattern = FeatureNamed(patternType.c_str(), patternName);
  ASSERT_TRUE(cutOut && pattern);
  same(check("opened"), built, "opened");
  ASSERT_EQ(Update(), "");
  same(check("opened and updated"), built, "opened and updated");

  // Deactivated, the flange passes on the pattern's view and the pieces beside it.
  QorIMechanicalActivity_var activity(static_cast<QorBaseUnknown*>(flange));
  ASSERT_TRUE(activity);
  activity->Deactivate();
  ASSERT_EQ(Update(), "");
  const std::vector<Figures> passed = check("flange deactivated");
  ASSERT_EQ(passed.size(), 3u);
  EXPECT_NEAR(passed[2].view, passed[1].view, 1e-9 * passed[1].view);
  EXPECT_NEAR(passed[2].store, passed[1].store, 1e-9 * passed[1].store);
  EXPECT_EQ(passed[2].storeDomains, passed[1].storeDomains);
  EXPECT_NEAR(passed[2].folded, passed[1].folded, 1e-9 * passed[1].folded);
}
