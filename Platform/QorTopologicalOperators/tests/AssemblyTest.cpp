// Pieces put together by one fuse: a plate, a quarter ring and a flap meeting on their end faces (a wall,
// its bend and the next wall), in any order, as bodies of their own or as domains of one body.
#include "OperatorTestSupport.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorTopologicalOperators/QorSolidCheck.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

class Assembly : public GeoFixture {
protected:
  // Plate 40 x 20 x 2 on z = 0; ring of radii 4 and 6 about the axis y at x 40, z 6, turned from the plate's
  // end face up to the flap; flap 2 thick standing from z 6 to 30 at x 44..46.
  std::vector<QorBody*> Pieces()
  {
    BRepBuilderAPI_MakePolygon section(gp_Pnt(40, 0, 0), gp_Pnt(40, 20, 0), gp_Pnt(40, 20, 2), gp_Pnt(40, 0, 2), Standard_True);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(section.Wire(), Standard_True).Face();
    const TopoDS_Shape ring = BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(40, 0, 6), gp_Dir(0, -1, 0)), M_PI / 2).Shape();
    return {Box(0, 0, 0, 40, 20, 2), QorOcct::MakeBody(f, ring), Box(44, 0, 6, 46, 20, 30)};
  }
  static double Sum(const std::vector<QorBody*>& iPieces)
  {
    double v = 0;
    for (QorBody* b : iPieces) v += b->GetVolume();
    return v;
  }
  // The result's faces and edges, each by its centre of mass and measure, sorted: equal for equal cells.
  static std::vector<std::string> Signature(QorBody* iBody)
  {
    std::vector<std::string> s;
    for (int dim : {2, 1})
      for (QorCell* c : Cells(iBody, dim)) {
        GProp_GProps g;
        const TopoDS_Shape shape = QorOcct::CellShape(c);
        if (dim == 2) BRepGProp::SurfaceProperties(shape, g);
        else BRepGProp::LinearProperties(shape, g);
        char text[160];
        std::snprintf(text, sizeof text, "%d %.5f %.5f %.5f %.5f", dim, g.Mass(), g.CentreOfMass().X(), g.CentreOfMass().Y(),
                      g.CentreOfMass().Z());
        s.push_back(text);
      }
    std::sort(s.begin(), s.end());
    return s;
  }
  // Every cell of the dimension in the result is a cell of the bodies or, by the journal, comes from their
  // cells of that dimension.
  static void ExpectMadeFrom(QorBody* iResult, int iDimension, const std::vector<QorBody*>& iBodies,
                             QorTpkJournalList& iJournal)
  {
    std::set<const QorGeometry*> in;
    for (QorBody* b : iBodies)
      for (QorCell* c : Cells(b, iDimension)) in.insert(c);
    for (QorCell* cell : Cells(iResult, iDimension)) {
      if (in.count(cell)) continue;
      QorListPtrQorGeometry firsts;
      iJournal.FindFirsts(cell, firsts, 1);
      ASSERT_GT(firsts.Size(), 0);
      for (QorGeometry* g : firsts) EXPECT_TRUE(in.count(g));
    }
  }
};

TEST_F(Assembly, PiecesInAnyOrderMakeTheSameSolidAsFusingThemOneByOne)
{
  const std::vector<QorBody*> pieces = Pieces();
  const double volume = Sum(pieces);
  // The part made as a chain of unions.
  QorDynCreateBoolean first(f, QorBooleanUnion, pieces[0], pieces[1]);
  ASSERT_EQ(first.Run(), 0);
  QorDynCreateBoolean second(f, QorBooleanUnion, first.GetResult(), pieces[2]);
  ASSERT_EQ(second.Run(), 0);
  const std::vector<std::string> chain = Signature(second.GetResult());

  // Each order of the three bodies, and the three pieces as domains of one body.
  std::vector<std::vector<QorBody*>> orders;
  std::array<int, 3> k = {0, 1, 2};
  do orders.push_back({pieces[k[0]], pieces[k[1]], pieces[k[2]]});
  while (std::next_permutation(k.begin(), k.end()));
  TopoDS_Compound all;
  BRep_Builder builder;
  builder.MakeCompound(all);
  for (QorBody* b : pieces) builder.Add(all, QorOcct::BodyShape(b));
  orders.push_back({QorOcct::MakeBody(f, all)});

  for (const auto& order : orders) {
    SCOPED_TRACE(order.size() == 1 ? std::string("one body") : "first piece of " + std::to_string(order[0]->GetVolume()));
    QorTpkJournalList j;
    QorDynCreateAssembly op(f, order, &j);
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    EXPECT_EQ(op.WasGlued(), 1);
    EXPECT_EQ(r->GetNumberOfCells(3), 1);
    EXPECT_EQ(r->Check(), 0);
    EXPECT_NEAR(r->GetVolume(), volume, volume * 1e-9);
    // The end faces where pieces meet are inside and each side (y 0, y 20) is one face: 10 faces.
    EXPECT_EQ(r->GetNumberOfCells(2), 10);
    EXPECT_EQ(Signature(r), chain);
    // The joints are gone from the journal's results; every face comes from the pieces.
    ExpectMadeFrom(r, 2, order, j);
  }
}

TEST_F(Assembly, PiecesSharingVolumeAreFusedWithoutTheGlueAndNothingIsRefused)
{
  // The glued fuse would count the shared volume twice, or keep both solids. A wall turned by 30 degrees
  // about a line in the base plate shares a wedge with it (the glued fuse keeps two solids, of the sum).
  gp_Trsf turn;
  turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 1), gp_Dir(1, 0, 0)), M_PI / 6);
  const TopoDS_Shape turned =
      BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 1), gp_Pnt(85, 2, 19)).Shape(), turn, Standard_True).Shape();
  const double wedge = [&] {
    GProp_GProps g;
    BRepGProp::VolumeProperties(BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(100, 60, 2)).Shape(), turned).Shape(), g);
    return g.Mass();
  }();
  ASSERT_LT(wedge, 14700 - 10);
  const struct {
    const char* what;
    std::vector<QorBody*> pieces;
    double volume;
    int solids;
  } cases[] = {
      {"boxes overlapping by a half", {Box(0, 0, 0, 10, 10, 10), Box(5, 0, 0, 15, 10, 10)}, 1500.0, 1},
      {"a box inside another", {Box(0, 0, 0, 10, 10, 10), Box(2, 2, 2, 7, 7, 7)}, 1000.0, 1},
      {"a plate through a plate, a box apart",
       {Box(0, 0, 0, 40, 20, 2), Box(10, 0, -10, 12, 20, 10), Box(60, 0, 0, 61, 1, 1)}, 2321.0, 2},
      {"a wall turned about a line in the base", {Box(0, 0, 0, 100, 60, 2), QorOcct::MakeBody(f, turned)}, wedge, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QorTpkJournalList j;
    QorDynCreateAssembly overlap(f, c.pieces, &j);
    ASSERT_EQ(overlap.Run(), 0);
    EXPECT_EQ(overlap.WasGlued(), 0);
    EXPECT_NEAR(overlap.GetResult()->GetVolume(), c.volume, 1e-6);
    EXPECT_EQ(overlap.GetResult()->GetNumberOfCells(3), c.solids);
  }

  // One piece: itself; no solid at all: nothing to assemble.
  QorBody* one = Box(0, 0, 0, 1, 2, 3);
  QorDynCreateAssembly single(f, {one, nullptr});
  ASSERT_EQ(single.Run(), 0);
  EXPECT_NEAR(single.GetResult()->GetVolume(), 6.0, 1e-9);
  QorDynCreateAssembly none(f, {nullptr, Rect(0, 0, 1, 1)});
  EXPECT_EQ(none.Run(), 1);
  EXPECT_EQ(none.GetResult(), nullptr);
}

// Negatives are cut from the fused pieces in the same run: the solid and its cells are those of the part made
// by unions one after another and then cut; a negative that meets nothing changes nothing, and every face
// of the result comes from a piece or a negative.
TEST_F(Assembly, NegativesAreCutFromTheFusedPiecesAsFromThePart)
{
  const std::vector<QorBody*> pieces = Pieces();
  const struct {
    const char* what;
    std::vector<QorBody*> pieces;
    std::vector<QorBody*> negatives;
    double removed;
  } cases[] = {
      {"a slot through the plate and a notch at the flap's top",
       pieces, {Box(20, 8, -1, 24, 12, 3), Box(43, 0, 28, 47, 5, 31)}, 4 * 4 * 2 + 2 * 5 * 2},
      {"one piece, two negatives overlapping", {pieces[0]}, {Box(0, 0, -1, 5, 5, 3), Box(3, 3, -1, 8, 8, 3)}, (25 + 25 - 4) * 2},
      {"a negative apart", pieces, {Box(100, 0, 0, 101, 1, 1)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The part: the pieces united one after another, then cut by each negative.
    QorBody* chain = c.pieces[0];
    for (size_t i = 1; i < c.pieces.size(); ++i) {
      QorDynCreateBoolean u(f, QorBooleanUnion, chain, c.pieces[i]);
      ASSERT_EQ(u.Run(), 0);
      chain = u.GetResult();
    }
    for (QorBody* n : c.negatives) {
      QorDynCreateBoolean cut(f, QorBooleanSubtraction, chain, n);
      ASSERT_EQ(cut.Run(), 0);
      chain = cut.GetResult();
    }
    QorTpkJournalList j;
    QorDynCreateAssembly op(f, c.pieces, &j);
    op.SetJoiningSplitEdges(1);
    op.SetNegatives(c.negatives);
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Check(), 0);
    EXPECT_NEAR(r->GetVolume(), Sum(c.pieces) - c.removed, 1e-6);
    EXPECT_EQ(Signature(r), Signature(chain));
    std::vector<QorBody*> all = c.pieces;
    all.insert(all.end(), c.negatives.begin(), c.negatives.end());
    ExpectMadeFrom(r, 2, all, j);
  }
}

// A unified copy merges the faces of one plane and the edges of one line that a boolean without unification
// left split; the body itself stays as it was.
TEST_F(Assembly, UnifiedCopyMergesWhatAnUnunifiedBooleanLeftSplit)
{
  QorDynCreateBoolean u(f, QorBooleanUnion, Box(0, 0, 0, 10, 10, 10), Box(10, 0, 0, 20, 10, 10));
  u.SetUnification(0);
  ASSERT_EQ(u.Run(), 0);
  QorBody* split = u.GetResult();
  ASSERT_GT(split->GetNumberOfCells(2), 6);
  const int faces = split->GetNumberOfCells(2), edges = split->GetNumberOfCells(1);
  QorBody* unified = QorTopUnifiedCopy(f, split);
  ASSERT_TRUE(unified);
  EXPECT_EQ(unified->GetNumberOfCells(2), 6);
  EXPECT_EQ(unified->GetNumberOfCells(1), 12);
  EXPECT_NEAR(unified->GetVolume(), 2000, 1e-9);
  EXPECT_EQ(split->GetNumberOfCells(2), faces);
  EXPECT_EQ(split->GetNumberOfCells(1), edges);
  EXPECT_EQ(QorTopUnifiedCopy(f, nullptr), nullptr);
}

// The fixture's ring mitred by the plane y = x - 28 (its cylinders cut along arcs of ellipses, as two bend
// zones meeting at a corner), in pieces split at some heights: the fuse unifies the pieces of each face but
// leaves each arc split where the pieces met, which the unification of edges does not join (it joins lines and
// circles only). The assembly, and a unified copy of the pieces fused without unification, have the mitred
// ring's cells.
TEST_F(Assembly, ArcsOfEllipsesSplitWherePiecesMetAreJoined)
{
  BRepBuilderAPI_MakePolygon triangle(gp_Pnt(30, 2, -1), gp_Pnt(60, 32, -1), gp_Pnt(30, 32, -1), Standard_True);
  const TopoDS_Shape beyond =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(triangle.Wire(), Standard_True).Face(), gp_Vec(0, 0, 12)).Shape();
  const TopoDS_Shape mitred = BRepAlgoAPI_Cut(QorOcct::BodyShape(Pieces()[1]), beyond).Shape();
  QorBody* const part = QorOcct::MakeBody(f, mitred);
  int ellipses = 0;
  for (QorCell* c : Cells(part, 1)) ellipses += BRepAdaptor_Curve(TopoDS::Edge(QorOcct::CellShape(c))).GetType() == GeomAbs_Ellipse;
  ASSERT_EQ(ellipses, 2);  // one on each cylinder (z 0 to 6 outside, 2 to 6 inside)
  const struct {
    const char* what;
    std::vector<double> heights;
  } cases[] = {{"two pieces: each arc split once", {3}}, {"three pieces: the outer arc split twice", {1.5, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> z = c.heights;
    z.insert(z.begin(), -1);
    z.push_back(7);
    std::vector<QorBody*> pieces;
    for (size_t i = 0; i + 1 < z.size(); ++i) {
      const TopoDS_Shape slab = BRepPrimAPI_MakeBox(gp_Pnt(30, -1, z[i]), gp_Pnt(50, 21, z[i + 1])).Shape();
      pieces.push_back(QorOcct::MakeBody(f, BRepAlgoAPI_Common(mitred, slab).Shape()));
    }
    QorTpkJournalList j;
    QorDynCreateAssembly op(f, pieces, &j);
    op.SetJoiningSplitEdges(1);
    ASSERT_EQ(op.Run(), 0);
    QorBody* r = op.GetResult();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Check(), 0);
    EXPECT_NEAR(r->GetVolume(), part->GetVolume(), 1e-6);
    EXPECT_EQ(Signature(r), Signature(part));
    // Every edge of the result is a piece's edge or comes from pieces' edges.
    ExpectMadeFrom(r, 1, pieces, j);

    TopTools_ListOfShape tools;
    for (size_t i = 1; i < pieces.size(); ++i) tools.Append(QorOcct::BodyShape(pieces[i]));
    TopTools_ListOfShape first;
    first.Append(QorOcct::BodyShape(pieces[0]));
    BRepAlgoAPI_Fuse fused;
    fused.SetArguments(first);
    fused.SetTools(tools);
    fused.Build();
    ASSERT_TRUE(fused.IsDone());
    QorBody* unified = QorTopUnifiedCopy(f, QorOcct::MakeBody(f, fused.Shape()));
    ASSERT_TRUE(unified);
    EXPECT_EQ(Signature(unified), Signature(part));
  }
}

// A clone of type 0 copies a body's topology only: its faces are cells of their own on the source's surfaces
// (a cut of the copy unifies faces of one surface as a cut of the source does), where a clone of type 1 copies
// the surfaces too; removing the copy leaves the source whole.
TEST_F(Assembly, TopologyCloneKeepsTheSurfacesOfItsSource)
{
  QorBody* source = Pieces()[1];
  for (int type : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "clone type " << type);
    QorCloneManager clone(f, type);
    clone.Add(source);
    ASSERT_EQ(clone.Run(), 0);
    auto* copy = dynamic_cast<QorBody*>(clone.ReadImage(source));
    ASSERT_TRUE(copy);
    const QorListPtrQorCell faces = Cells(source, 2);
    ASSERT_EQ(Cells(copy, 2).Size(), faces.Size());
    for (QorCell* face : faces) {
      auto* image = dynamic_cast<QorCell*>(clone.ReadImage(face));
      ASSERT_TRUE(image);
      EXPECT_NE(image, face);
      TopLoc_Location at, from;
      const bool shared = BRep_Tool::Surface(TopoDS::Face(QorOcct::CellShape(image)), at) ==
                          BRep_Tool::Surface(TopoDS::Face(QorOcct::CellShape(face)), from);
      EXPECT_EQ(shared, type == 0);
    }
    EXPECT_NEAR(copy->GetVolume(), source->GetVolume(), 1e-9);
    f->Remove(copy);
    EXPECT_EQ(source->Check(), 0);
    EXPECT_EQ(Cells(source, 2).Size(), faces.Size());
  }
}

// Pieces of closed-corner trays bent at tiny radii, as their views' assemblies met them. Two flat pieces at a
// corner (R 0.002, t 1.688) whose glued fuse turns side faces inside out: fused again without glue, one valid
// solid. A bend's zone (R 0.0001, t 5.262) lying on the plane of the next zone's end face, whose arc of radius
// 0.0001 touches its edge: the kernel cannot intersect them and its fuse holds no solid: no assembly.
TEST_F(Assembly, TinyRadiusPiecesMakeOneValidSolidOrNoAssembly)
{
  auto read = [&](const char* iName) -> QorBody* {
    TopoDS_Shape shape;
    BRep_Builder builder;
    if (!BRepTools::Read(shape, (std::string(QOR_TOPOPS_TEST_DATA) + "/" + iName).c_str(), builder)) return nullptr;
    return QorOcct::MakeBody(f, shape);
  };
  QorBody* flat[2] = {read("tinyradius-flat-1.brep"), read("tinyradius-flat-2.brep")};
  ASSERT_TRUE(flat[0] && flat[1]);
  QorTpkJournalList j;
  QorDynCreateAssembly op(f, {flat[0], flat[1]}, &j);
  ASSERT_EQ(op.Run(), 0);
  EXPECT_EQ(op.WasGlued(), 0);
  EXPECT_EQ(op.GetResult()->GetNumberOfCells(3), 1);
  EXPECT_TRUE(QorTopSolidsValid(op.GetResult()));
  // The pieces' volume to the assembly's own measure (they meet on a sliver as thin as the fuzzy value).
  const double sum = flat[0]->GetVolume() + flat[1]->GetVolume();
  EXPECT_NEAR(op.GetResult()->GetVolume(), sum, 1e-6 * sum);

  QorBody* corner[2] = {read("tinyradius-corner-1.brep"), read("tinyradius-corner-2.brep")};
  ASSERT_TRUE(corner[0] && corner[1]);
  QorDynCreateAssembly none(f, {corner[0], corner[1]}, &j);
  EXPECT_EQ(none.Run(), 1);
  EXPECT_EQ(none.GetResult(), nullptr);
}

// Two plates side by side (a flat wall and the next piece), the first one's top face split on purpose by a circle
// (a disc face on the same plane inside a hole of the rest, as a stamp's trace) and across by a strip x 30 to 40:
// put together keeping traces, the circle stays, the strip and the plates' top faces are one; by default the
// disc is merged too. Kept runs: a piece with a traced outline makes the whole run, so that the next one, with the
// second plate changed, keeps the circle as well.
TEST_F(Assembly, PiecesKeepingTracesKeepTheOutlinesTracedInsideTheirFacesAndMergeTheRest)
{
  QorBody* traced =
      BoxTraced(0, 0, 0, 40, 20, 2, 20, 10, 4.0, {BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 2), gp::DZ()), 30, 40, 0, 20).Face()});
  ASSERT_TRUE(traced);
  ASSERT_EQ(traced->GetNumberOfCells(2), 8);
  auto circles = [](QorBody* b) {
    int n = 0;
    for (QorCell* e : Cells(b, 1))
      if (BRepAdaptor_Curve(TopoDS::Edge(QorOcct::CellShape(e))).GetType() == GeomAbs_Circle) ++n;
    return n;
  };
  const struct Case {
    const char* name;
    int keep, faces, circles;
  } cases[] = {
      {"kept", 1, 7, 1},
      {"merged", 0, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<QorTopAssemblyKept> kept = QorTopNewAssemblyKept();
    for (double end : {80.0, 70.0}) {
      SCOPED_TRACE(testing::Message() << "second plate to x " << end);
      QorTpkJournalList j;
      const std::vector<QorBody*> pieces = {traced, Box(40, 0, 0, end, 20, 2)};
      QorDynCreateAssembly op(f, pieces, &j);
      op.SetJoiningSplitEdges(1);
      op.SetKeepingTraces(c.keep);
      op.SetKept(kept);
      ASSERT_EQ(op.Run(), 0);
      QorBody* r = op.GetResult();
      EXPECT_EQ(r->GetNumberOfCells(3), 1);
      EXPECT_EQ(r->Check(), 0);
      EXPECT_NEAR(r->GetVolume(), end * 20 * 2, 1e-6);
      EXPECT_EQ(r->GetNumberOfCells(2), c.faces);
      EXPECT_EQ(circles(r), c.circles);
      // Both runs from the pieces without a kept run, the second from the kept one.
      if (c.keep) EXPECT_EQ(op.PiecesFusedAgain(), -1);
      else EXPECT_EQ(op.PiecesFusedAgain(), end == 80.0 ? -1 : 2);
      ExpectMadeFrom(r, 2, pieces, j);
    }
  }
}
