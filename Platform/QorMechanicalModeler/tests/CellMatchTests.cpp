// Two results of one solid matched cell by cell by geometry; the mark of a result numbered by identity kept
// in the file.
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include "QorPrtTestSketches.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include "QorPrtTestShapes.h"
#include <map>
#include <set>
#include <vector>
#include "QorTestSupport.h"

namespace {
std::vector<QorCell*> Cells(QorBody* iBody, int iDimension)
{
  QorListPtrQorCell l;
  iBody->GetAllCells(l, iDimension);
  std::vector<QorCell*> r;
  for (int i = 1; i <= l.Size(); ++i) r.push_back(l[i]);
  return r;
}

// Both cells are the same geometry (signature: kind, measure, centre).
bool SameGeometry(QorCell* a, QorCell* b, double iSize)
{
  return a && b && QorMfCompareSignatures(QorMfSignatureOf(a), QorMfSignatureOf(b), iSize) == 0;
}

// The centre of a cell.
QorMathPoint Centre(QorCell* c) { return QorMfSignatureOf(c).centre; }
}  // namespace

// Three solids against one first result: its own faces listed in reverse (a bijection), a box whose split
// faces and edges the second one holds unified, and a solid elsewhere (nothing matches: no cell rather than a
// wrong one).
TEST(CellMatchTest, CellsOfTheFirstGoToTheSecondsCellsHoldingThem)
{
  QorGeoFactory* factory = new QorGeoFactory();
  // The first's result: two boxes fused, their top, bottom, front and back faces left split at x = 10.
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 5).Shape(),
                        BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 5).Shape());
  ASSERT_TRUE(fuse.IsDone());
  TopoDS_Shape split;
  for (TopExp_Explorer x(fuse.Shape(), TopAbs_SOLID); x.More() && split.IsNull(); x.Next()) split = x.Current();
  QorBody* first = QorOcct::MakeBody(factory, split);
  const std::vector<QorCell*> faces = Cells(first, 2), edges = Cells(first, 1);
  ASSERT_EQ(faces.size(), 10u);

  // Its own faces in reverse order: every position goes to the cell of its geometry, and back.
  {
    QorBody* second = QorOcct::MakeBody(factory, QorPrtTestReversedFaces(split));
    QorMfCellMatch match(first, second);
    ASSERT_EQ(match.GetCount(2), 10);
    ASSERT_EQ(match.GetCount(1), int(edges.size()));
    bool reordered = false;
    for (int dim : {2, 1}) {
      const std::vector<QorCell*>& own = dim == 2 ? faces : edges;
      const std::vector<QorCell*> theirs = Cells(second, dim);
      for (size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(std::to_string(dim) + "." + std::to_string(i + 1));
        QorCell* r = match.CellOf(dim, int(i) + 1);
        ASSERT_TRUE(r);
        EXPECT_TRUE(second->Contains(r));
        EXPECT_TRUE(SameGeometry(r, own[i], 22.9));
        EXPECT_EQ(match.PositionOf(r), int(i) + 1);
        reordered = reordered || !SameGeometry(theirs[i], own[i], 22.9);
      }
    }
    EXPECT_TRUE(reordered);  // the second result's own order is another
    EXPECT_EQ(match.CellOf(2, 0), nullptr);
    EXPECT_EQ(match.CellOf(2, 11), nullptr);
    EXPECT_EQ(match.PositionOf(faces[0]), 0);  // a cell of another body
  }

  // One 20 x 10 x 5 box: each half of a split face goes to the whole face, the first half naming it; the
  // split edges at x = 10 lie inside faces of the box and go to none, the halves of split edges to the whole.
  {
    QorBody* second =
        QorOcct::MakeBody(factory, QorPrtTestReversedFaces(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 10, 5).Shape()));
    QorMfCellMatch match(first, second);
    std::map<QorCell*, std::vector<int>> byReal;
    for (int i = 1; i <= 10; ++i) {
      QorCell* r = match.CellOf(2, i);
      ASSERT_TRUE(r) << "Face." << i;
      byReal[r].push_back(i);
      // The second face holds the first face's centre, on the same plane.
      const QorMathPoint c = Centre(faces[size_t(i - 1)]), rc = Centre(r);
      const double dx = std::abs(c.GetX() - rc.GetX()), dy = std::abs(c.GetY() - rc.GetY()),
                   dz = std::abs(c.GetZ() - rc.GetZ());
      EXPECT_LT(std::min({dx, dy, dz}), 1e-9) << "Face." << i;
    }
    EXPECT_EQ(byReal.size(), 6u);
    for (auto& [r, positions] : byReal) EXPECT_EQ(match.PositionOf(r), positions.front());
    int inside = 0, halves = 0, whole = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
      QorCell* r = match.CellOf(1, int(i) + 1);
      const QorMfSignature s = QorMfSignatureOf(edges[i]);
      const bool atSplit = std::abs(s.centre.GetX() - 10) < 1e-9 && std::abs(s.measure - 20) > 1e-9;
      if (atSplit) {
        EXPECT_EQ(r, nullptr) << "Edge." << i + 1;
        ++inside;
      } else {
        ASSERT_TRUE(r) << "Edge." << i + 1;
        const double length = QorMfSignatureOf(r).measure;
        EXPECT_GE(length, s.measure - 1e-9);
        (length > s.measure + 1e-9 ? halves : whole) += 1;
      }
    }
    EXPECT_EQ(inside, 4);   // the four edges of the x = 10 section
    EXPECT_EQ(halves, 8);   // four long edges, each split in two
    EXPECT_EQ(whole, 8);    // the end faces' edges
  }

  // A box moved by 1 mm along each axis: no cell holds any of the first's.
  {
    QorBody* second = QorOcct::MakeBody(factory, BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 20, 10, 5).Shape());
    QorMfCellMatch match(first, second);
    for (int dim : {2, 1})
      for (int i = 1; i <= match.GetCount(dim); ++i) EXPECT_EQ(match.CellOf(dim, i), nullptr) << dim << "." << i;
  }
  factory->Release();
}

// A solid whose end faces are Ls of two 0.5 strips (a base 80 x 50 x 0.5 and a wall 0.5 thick and 40.25 high
// standing on its far side, as two thin walls put together), against itself with its faces in reverse order:
// every cell of each goes to the other, the L faces too, though no grid point of their boxes falls in them.
TEST(CellMatchTest, ThinLFacesGoToTheirRealFaces)
{
  QorGeoFactory* factory = new QorGeoFactory();
  BRepBuilderAPI_MakePolygon l;
  for (auto [y, z] : {std::pair{0.0, 0.0}, {50.5, 0.0}, {50.5, 40.25}, {50.0, 40.25}, {50.0, 0.5}, {0.0, 0.5}})
    l.Add(gp_Pnt(0, y, z));
  l.Close();
  const TopoDS_Shape solid =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(l.Wire(), Standard_True).Face(), gp_Vec(80, 0, 0)).Shape();
  QorBody* first = QorOcct::MakeBody(factory, solid);
  QorBody* second = QorOcct::MakeBody(factory, QorPrtTestReversedFaces(solid));
  ASSERT_EQ(Cells(first, 2).size(), 8u);
  QorMfCellMatch match(first, second);
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> own = Cells(first, dim), theirs = Cells(second, dim);
    ASSERT_EQ(match.GetCount(dim), int(own.size()));
    for (size_t i = 0; i < own.size(); ++i) {
      QorCell* r = match.CellOf(dim, int(i) + 1);
      ASSERT_TRUE(r) << dim << "." << i + 1;
      EXPECT_TRUE(SameGeometry(r, own[i], 102.8));
    }
    for (QorCell* r : theirs) EXPECT_GT(match.PositionOf(r), 0) << QorMfSignatureOf(r).measure;
  }
  factory->Release();
}

// A 20 x 10 x 5 pad and a pocket in it, the pocket's result replaced by the same solid with its faces
// in reverse order.
class MarkedResultTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
    doc = QorDocumentServices::New("QorPart");
    QorIContainer* c = doc->GetSpecContainer();
    cont = c;
    c->Release();
    part = QorISpecObject_var(doc->GetRoots()[1].Ptr());
    QorIPrtFactory_var factory(static_cast<QorBaseUnknown*>(cont));
    pad = factory->CreatePad(Sketch(0, 0, 20, 10), 5, 0);
    Insert(pad);
    pocket = factory->CreatePocket(Sketch(2, 2, 4, 3), 2, 0);
    Insert(pocket);
    QorMfUpdatePart(part);
    ASSERT_TRUE(QorMfGetResultBody(pocket));
    ASSERT_NEAR(QorMfGetResultBody(pocket)->GetVolume(), 1000 - 24, 1e-6);
    QorUndoLog::Commit();  // the part made: one user step
  }
  void TearDown() override
  {
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  QorISpecObject_var Sketch(double x, double y, double w, double h, double z = 0.0)
  {
    QorISpecObject_var s = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x, y, w, h, z);
    QorISketch_var(static_cast<QorBaseUnknown*>(s))->CloseEdition(0);
    Insert(s);
    return s;
  }
  static void Insert(const QorISpecObject_var& f)
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(f))->Insert(QorISpecObject_var()), S_OK);
  }
  // The pocket's result replaced by its faces in reverse order, marked.
  void Reorder()
  {
    QorISpecObject_var holder = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(pocket))->GetResultOUT();
    ASSERT_TRUE(holder);
    QorBody* second = QorOcct::MakeBody(QorMfGetGeoFactory(part),
                                      QorPrtTestReversedFaces(QorOcct::BodyShape(QorMfGetResultBody(pocket))));
    QorListValQorBaseUnknown_var bodies;
    bodies.Append(QorBaseUnknown_var(second));
    QorMfSetResultBodies(holder, bodies);
    QorMfMarkOrderedByIdentity(holder);
    ASSERT_EQ(QorMfGetResultBody(pocket), second);
  }
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part, pad, pocket;
};

// The mark and the stored order go with the file: reopened, the result is still marked, its cells in the
// order stored.
TEST_F(MarkedResultTest, AMarkedResultIsMarkedAgainAfterOpeningAndAnswersTheSame)
{
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  std::map<int, std::vector<QorMfSignature>> first;
  for (int dim : {2, 1})
    for (QorCell* c : Cells(QorMfGetResultBody(pocket), dim)) first[dim].push_back(QorMfSignatureOf(c));
  Reorder();
  const std::string path = tmp.File("marked.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  const std::string name = pocket->GetName().ToUtf8();
  pocket = pad = part = QorISpecObject_var();
  cont = QorIContainer_var();
  QorSession::GetPtrSession()->CloseAll();
  doc = QorDocumentServices::Open(path.c_str());
  ASSERT_TRUE(doc);
  QorIContainer_var c(doc->GetSpecContainer(), QorAdopt);
  pocket = QorISpecObject_var(c->FindMemberByName(name.c_str()), QorAdopt);
  ASSERT_TRUE(pocket);
  EXPECT_TRUE(QorMfIsOrderedByIdentity(pocket));
  QorBody* second = QorMfGetResultBody(pocket);
  ASSERT_TRUE(second);
  int moved = 0;
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> stored = Cells(second, dim);
    ASSERT_EQ(stored.size(), first[dim].size());
    // The same cells, the last first.
    for (size_t i = 0; i < stored.size(); ++i) {
      const size_t at = dim == 2 ? stored.size() - 1 - i : i;
      if (dim == 2) {
        EXPECT_EQ(QorMfCompareSignatures(QorMfSignatureOf(stored[i]), first[dim][at], 22.9), 0) << dim << "." << i + 1;
      }
      moved += QorMfCompareSignatures(QorMfSignatureOf(stored[i]), first[dim][i], 22.9) != 0;
    }
  }
  EXPECT_GT(moved, 0);  // stored in its own order
}

// The result an assembly gives: a second pad on the first, after the pocket, against the fuse of the two
// prisms less the pocket's (the kernel's order, unified). Every cell of the pad's own result goes to the
// assembled cell of its geometry, one to one.
TEST_F(MarkedResultTest, AnAssembledResultMatchesThePadsOwnResultOneToOne)
{
  QorISpecObject_var upper = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(Sketch(0, 0, 10, 10, 5), 3, 0);
  Insert(upper);
  QorMfUpdatePart(part);
  QorBody_var first(QorMfGetResultBody(upper));
  ASSERT_TRUE(first);
  ASSERT_NEAR(first->GetVolume(), 1000 - 24 + 300, 1e-6);

  QorGeoFactory* factory = QorMfGetGeoFactory(part);
  auto box = [&](double x, double y, double z, double dx, double dy, double dz) {
    return QorOcct::MakeBody(factory, BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape());
  };
  QorDynCreateAssembly assembly(factory, {box(0, 0, 0, 20, 10, 5), box(0, 0, 5, 10, 10, 3)});
  assembly.SetNegatives({box(2, 2, 0, 4, 3, 2)});
  ASSERT_EQ(assembly.Run(), 0);
  QorBody* second = assembly.GetResult();
  ASSERT_TRUE(second);
  ASSERT_NEAR(second->GetVolume(), first->GetVolume(), 1e-6);
  ASSERT_EQ(second->GetNumberOfCells(2), first->GetNumberOfCells(2));
  ASSERT_EQ(second->GetNumberOfCells(1), first->GetNumberOfCells(1));
  const auto match = std::make_unique<QorMfCellMatch>(first, second);
  const double size = QorMfSignatureSize(first);
  int moved = 0;
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> own = Cells(first, dim), theirs = Cells(second, dim);
    ASSERT_EQ(match->GetCount(dim), int(own.size()));
    std::set<QorCell*> images;
    for (size_t i = 0; i < own.size(); ++i) {
      QorCell* r = match->CellOf(dim, int(i) + 1);
      ASSERT_TRUE(r) << dim << "." << i + 1;
      EXPECT_TRUE(SameGeometry(r, own[i], size)) << dim << "." << i + 1;
      EXPECT_EQ(match->PositionOf(r), int(i) + 1);
      images.insert(r);
      moved += !SameGeometry(theirs[i], own[i], size);
    }
    EXPECT_EQ(images.size(), own.size());
  }
  EXPECT_GT(moved, 0);  // the kernel's order is another
}
