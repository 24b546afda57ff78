// Results stored out of the chain's order: their cells matched by geometry with the chain's result, and the
// chain's result of a feature built in a hidden copy of the document, once per state of the document.
#include "QorMechanicalModeler/QorMfChainOrder.h"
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

// Three solids against one chain result: its own faces listed in reverse (a bijection), a box whose split
// faces and edges the real one holds unified, and a solid elsewhere (nothing matches: no cell rather than a
// wrong one).
TEST(ChainOrderTest, CellsOfTheChainGoToTheRealCellsHoldingThem)
{
  QorGeoFactory* factory = new QorGeoFactory();
  // The chain's result: two boxes fused, their top, bottom, front and back faces left split at x = 10.
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 5).Shape(),
                        BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 5).Shape());
  ASSERT_TRUE(fuse.IsDone());
  TopoDS_Shape split;
  for (TopExp_Explorer x(fuse.Shape(), TopAbs_SOLID); x.More() && split.IsNull(); x.Next()) split = x.Current();
  QorBody* chain = QorOcct::MakeBody(factory, split);
  const std::vector<QorCell*> faces = Cells(chain, 2), edges = Cells(chain, 1);
  ASSERT_EQ(faces.size(), 10u);

  // Its own faces in reverse order: every position goes to the cell of its geometry, and back.
  {
    QorBody* real = QorOcct::MakeBody(factory, QorPrtTestReversedFaces(split));
    QorMfCellMatch match(chain, real);
    ASSERT_EQ(match.GetCount(2), 10);
    ASSERT_EQ(match.GetCount(1), int(edges.size()));
    bool reordered = false;
    for (int dim : {2, 1}) {
      const std::vector<QorCell*>& own = dim == 2 ? faces : edges;
      const std::vector<QorCell*> theirs = Cells(real, dim);
      for (size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(std::to_string(dim) + "." + std::to_string(i + 1));
        QorCell* r = match.RealOf(dim, int(i) + 1);
        ASSERT_TRUE(r);
        EXPECT_TRUE(real->Contains(r));
        EXPECT_TRUE(SameGeometry(r, own[i], 22.9));
        EXPECT_EQ(match.ChainPositionOf(r), int(i) + 1);
        reordered = reordered || !SameGeometry(theirs[i], own[i], 22.9);
      }
    }
    EXPECT_TRUE(reordered);  // the real result's own order is another
    EXPECT_EQ(match.RealOf(2, 0), nullptr);
    EXPECT_EQ(match.RealOf(2, 11), nullptr);
    EXPECT_EQ(match.ChainPositionOf(faces[0]), 0);  // a cell of another body
  }

  // One 20 x 10 x 5 box: each half of a split face goes to the whole face, the first half naming it; the
  // split edges at x = 10 lie inside faces of the box and go to none, the halves of split edges to the whole.
  {
    QorBody* real =
        QorOcct::MakeBody(factory, QorPrtTestReversedFaces(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 10, 5).Shape()));
    QorMfCellMatch match(chain, real);
    std::map<QorCell*, std::vector<int>> byReal;
    for (int i = 1; i <= 10; ++i) {
      QorCell* r = match.RealOf(2, i);
      ASSERT_TRUE(r) << "Face." << i;
      byReal[r].push_back(i);
      // The real face holds the chain face's centre, on the same plane.
      const QorMathPoint c = Centre(faces[size_t(i - 1)]), rc = Centre(r);
      const double dx = std::abs(c.GetX() - rc.GetX()), dy = std::abs(c.GetY() - rc.GetY()),
                   dz = std::abs(c.GetZ() - rc.GetZ());
      EXPECT_LT(std::min({dx, dy, dz}), 1e-9) << "Face." << i;
    }
    EXPECT_EQ(byReal.size(), 6u);
    for (auto& [r, positions] : byReal) EXPECT_EQ(match.ChainPositionOf(r), positions.front());
    int inside = 0, halves = 0, whole = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
      QorCell* r = match.RealOf(1, int(i) + 1);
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

  // A box moved by 1 mm along each axis: no cell holds any of the chain's.
  {
    QorBody* real = QorOcct::MakeBody(factory, BRepPrimAPI_MakeBox(gp_Pnt(1, 1, 1), 20, 10, 5).Shape());
    QorMfCellMatch match(chain, real);
    for (int dim : {2, 1})
      for (int i = 1; i <= match.GetCount(dim); ++i) EXPECT_EQ(match.RealOf(dim, i), nullptr) << dim << "." << i;
  }
  factory->Release();
}

// A solid whose end faces are Ls of two 0.5 strips (a base 80 x 50 x 0.5 and a wall 0.5 thick and 40.25 high
// standing on its far side, as two thin walls put together), against itself with its faces in reverse order:
// every cell of each goes to the other, the L faces too, though no grid point of their boxes falls in them.
TEST(ChainOrderTest, ThinLFacesGoToTheirRealFaces)
{
  QorGeoFactory* factory = new QorGeoFactory();
  BRepBuilderAPI_MakePolygon l;
  for (auto [y, z] : {std::pair{0.0, 0.0}, {50.5, 0.0}, {50.5, 40.25}, {50.0, 40.25}, {50.0, 0.5}, {0.0, 0.5}})
    l.Add(gp_Pnt(0, y, z));
  l.Close();
  const TopoDS_Shape solid =
      BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(l.Wire(), Standard_True).Face(), gp_Vec(80, 0, 0)).Shape();
  QorBody* chain = QorOcct::MakeBody(factory, solid);
  QorBody* real = QorOcct::MakeBody(factory, QorPrtTestReversedFaces(solid));
  ASSERT_EQ(Cells(chain, 2).size(), 8u);
  QorMfCellMatch match(chain, real);
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> own = Cells(chain, dim), theirs = Cells(real, dim);
    ASSERT_EQ(match.GetCount(dim), int(own.size()));
    for (size_t i = 0; i < own.size(); ++i) {
      QorCell* r = match.RealOf(dim, int(i) + 1);
      ASSERT_TRUE(r) << dim << "." << i + 1;
      EXPECT_TRUE(SameGeometry(r, own[i], 102.8));
    }
    for (QorCell* r : theirs) EXPECT_GT(match.ChainPositionOf(r), 0) << QorMfSignatureOf(r).measure;
  }
  factory->Release();
}

// A 20 x 10 x 5 pad and a pocket in it, the pocket's result replaced by the same solid with its faces
// in reverse order.
class ChainCopyTest : public ::testing::Test {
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
    QorBody* real = QorOcct::MakeBody(QorMfGetGeoFactory(part),
                                      QorPrtTestReversedFaces(QorOcct::BodyShape(QorMfGetResultBody(pocket))));
    QorListValQorBaseUnknown_var bodies;
    bodies.Append(QorBaseUnknown_var(real));
    QorMfSetResultBodies(holder, bodies);
    QorMfMarkOutOfChainOrder(holder);
    ASSERT_EQ(QorMfGetResultBody(pocket), real);
  }
  static QorISpecObject_var Itself(const QorISpecObject_var& o) { return o; }
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var part, pad, pocket;
};

// The copy is made once for many questions, in the state the document is in, without touching it: its path,
// modified state, change count and undo stack stay; the session does not list it; its file is gone.
TEST_F(ChainCopyTest, TheChainsResultIsBuiltOnceInAHiddenCopyAndAgainAfterAChange)
{
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  // A saved document, changed since: the copy takes what it holds now.
  QorDocumentServices::SaveAs(doc, tmp.File("tray.QorPart").c_str());
  QorBody_var chainResult(QorMfGetResultBody(pocket));  // kept: the reordered result replaces it
  const std::vector<QorCell*> chainFaces = Cells(chainResult, 2), chainEdges = Cells(chainResult, 1);
  // An unmarked result answers its own order: no copy.
  const int before = QorMfChainOrder::GetCopiesBuilt();
  EXPECT_FALSE(QorMfIsOutOfChainOrder(pocket));
  Reorder();
  EXPECT_TRUE(QorMfIsOutOfChainOrder(pocket));
  EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), before);

  const QorUnicodeString pocketName = pocket->GetName();
  ASSERT_EQ(pocket->SetName("Pocket.5"), S_OK);
  // (The changes above are an open step of the undo log: it stays open.)
  const QorUnicodeString path = doc->GetStorageName();
  const bool modified = doc->IsModified();
  const uint64_t changes = doc->GetChangeCount();
  const long entries = QorUndoLog::GetEntryCount();
  const int canUndo = QorUndoLog::CanUndo(), canRedo = QorUndoLog::CanRedo();
  const int listed = QorSession::GetPtrSession()->GetDocumentCount();
  QorBody* real = QorMfGetResultBody(pocket);
  for (int round = 0; round < 3; ++round) {
    std::shared_ptr<const QorMfCellMatch> match = QorMfChainOrder::MatchOf(pocket, &Itself);
    ASSERT_TRUE(match);
    ASSERT_EQ(match->GetCount(2), int(chainFaces.size()));
    ASSERT_EQ(match->GetCount(1), int(chainEdges.size()));
    for (int dim : {2, 1}) {
      const std::vector<QorCell*>& chain = dim == 2 ? chainFaces : chainEdges;
      for (size_t i = 0; i < chain.size(); ++i) {
        QorCell* r = match->RealOf(dim, int(i) + 1);
        ASSERT_TRUE(r && real->Contains(r)) << dim << "." << i + 1;
        EXPECT_TRUE(SameGeometry(r, chain[i], 22.9)) << dim << "." << i + 1;
        EXPECT_EQ(match->ChainPositionOf(r), int(i) + 1);
      }
    }
  }
  EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), before + 1);
  QorDocument* copy = QorMfChainOrder::GetCopy(doc);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsHidden());
  EXPECT_EQ(QorSession::GetPtrSession()->GetDocumentCount(), listed);
  for (QorDocument* d : QorSession::GetPtrSession()->ListDocuments()) EXPECT_NE(d, copy);
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(copy->GetStorageName()), copy);
  EXPECT_TRUE(doc->GetStorageName() == path);
  EXPECT_EQ(doc->IsModified(), modified);
  EXPECT_EQ(doc->GetChangeCount(), changes);
  EXPECT_EQ(QorUndoLog::GetEntryCount(), entries);
  EXPECT_EQ(QorUndoLog::CanUndo(), canUndo);
  EXPECT_EQ(QorUndoLog::CanRedo(), canRedo);
  for (auto& e : std::filesystem::directory_iterator(tmp.Path())) EXPECT_EQ(e.path().filename(), "tray.QorPart");

  // The counterpart is the object of the same names in the copy.
  QorISpecObject_var there = QorMfChainOrder::Counterpart(pocket);
  ASSERT_TRUE(there);
  EXPECT_TRUE(there->GetName() == pocket->GetName());
  EXPECT_FALSE(QorMfIsOutOfChainOrder(there));

  // A change: the next question builds a copy again, and the former copy is closed.
  const QorUnicodeString padName = pad->GetName(), firstCopy = copy->GetStorageName();
  ASSERT_EQ(pad->SetName("Pad.7"), S_OK);
  ASSERT_TRUE(QorMfChainOrder::MatchOf(pocket, &Itself));
  EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), before + 2);
  EXPECT_NE(QorMfChainOrder::GetCopy(doc), nullptr);
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(firstCopy), nullptr);
  EXPECT_TRUE(QorMfChainOrder::Counterpart(pad) && QorMfChainOrder::Counterpart(pad)->GetName() == pad->GetName());
  // The questions closed no step: the changes since the part was made are one step, undone at once.
  QorUndoLog::Commit();
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_TRUE(pad->GetName() == padName);
  EXPECT_TRUE(pocket->GetName() == pocketName);
  EXPECT_EQ(QorUndoLog::CanUndo(), 1);  // the part's making
  // Undone, the document changed: the next question builds again.
  ASSERT_TRUE(QorMfChainOrder::MatchOf(pocket, &Itself));
  EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), before + 3);

  // Closing the document closes its copy.
  QorDocument* last = QorMfChainOrder::GetCopy(doc);
  ASSERT_TRUE(last);
  const QorUnicodeString lastName = last->GetStorageName();
  QorDocumentServices::Close(doc);
  doc = nullptr;
  EXPECT_EQ(QorSession::GetPtrSession()->FindDocument(lastName), nullptr);
}

// The mark and the stored order go with the file: reopened, the result is still marked, its cells in the
// order stored, and its positions still the chain's.
TEST_F(ChainCopyTest, AMarkedResultIsMarkedAgainAfterOpeningAndAnswersTheSame)
{
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  std::map<int, std::vector<QorMfSignature>> chain;
  for (int dim : {2, 1})
    for (QorCell* c : Cells(QorMfGetResultBody(pocket), dim)) chain[dim].push_back(QorMfSignatureOf(c));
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
  EXPECT_TRUE(QorMfIsOutOfChainOrder(pocket));
  QorBody* real = QorMfGetResultBody(pocket);
  ASSERT_TRUE(real);
  std::shared_ptr<const QorMfCellMatch> match = QorMfChainOrder::MatchOf(pocket, &Itself);
  ASSERT_TRUE(match);
  int moved = 0;
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> stored = Cells(real, dim);
    ASSERT_EQ(match->GetCount(dim), int(chain[dim].size()));
    for (size_t i = 0; i < chain[dim].size(); ++i) {
      QorCell* r = match->RealOf(dim, int(i) + 1);
      ASSERT_TRUE(r) << dim << "." << i + 1;
      EXPECT_EQ(QorMfCompareSignatures(QorMfSignatureOf(r), chain[dim][i], 22.9), 0) << dim << "." << i + 1;
      moved += QorMfCompareSignatures(QorMfSignatureOf(stored[i]), chain[dim][i], 22.9) != 0;
    }
  }
  EXPECT_GT(moved, 0);  // stored in its own order
}

// What cannot be had answers no match, without a copy kept in a bad state: a copy that cannot be written,
// a result the copy holds still marked (not built again by the chain), an object with no counterpart.
TEST_F(ChainCopyTest, NoCopyNoMatch)
{
  Reorder();
  {
    ScopedEnv env("TMPDIR", "/nonexistent-folder-for-copies");
    const int before = QorMfChainOrder::GetCopiesBuilt();
    EXPECT_FALSE(QorMfChainOrder::MatchOf(pocket, &Itself));
    EXPECT_FALSE(QorMfChainOrder::Counterpart(pocket));
    EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), before);
    EXPECT_EQ(QorMfChainOrder::GetCopy(doc), nullptr);
  }
  // The same state keeps its answer; a change tries again (a writable folder now).
  EXPECT_FALSE(QorMfChainOrder::MatchOf(pocket, &Itself));
  TempDir tmp;
  ScopedEnv env("TMPDIR", tmp.Path().c_str());
  ASSERT_EQ(pad->SetName("Pad.8"), S_OK);
  EXPECT_TRUE(QorMfChainOrder::MatchOf(pocket, &Itself));
  // An element still marked in the copy (a result the chain did not build again there) is not the chain's:
  // refused. (The element function marks what it reads, in the copy as in the document.)
  auto markedThere = [](const QorISpecObject_var& o) -> QorISpecObject_var {
    QorISpecObject_var holder = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(o))->GetResultOUT();
    QorMfMarkOutOfChainOrder(holder);
    return holder;
  };
  ASSERT_EQ(pad->SetName("Pad.9"), S_OK);
  EXPECT_FALSE(QorMfChainOrder::MatchOf(pocket, markedThere));
  // The object's result absent in the copy (the element function answers none there): no match, no crash.
  auto onlyInTheDocument = [](const QorISpecObject_var& o) -> QorISpecObject_var {
    QorILinkableObject_var l(static_cast<QorBaseUnknown*>(o));
    return l && l->GetDocument() && l->GetDocument()->IsHidden() ? QorISpecObject_var() : o;
  };
  ASSERT_EQ(pad->SetName("Pad.10"), S_OK);
  const int built = QorMfChainOrder::GetCopiesBuilt();
  EXPECT_FALSE(QorMfChainOrder::MatchOf(pocket, onlyInTheDocument));
  EXPECT_EQ(QorMfChainOrder::GetCopiesBuilt(), built + 1);
  // An object outside any document has no copy.
  EXPECT_FALSE(QorMfChainOrder::MatchOf(QorISpecObject_var(), &Itself));
}

// The result an assembly gives: a second pad on the first, after the pocket, its result replaced by the
// fuse of the two prisms less the pocket's (the kernel's order, unified as the chain unifies) and marked.
// Every position of the chain's result of that pad goes to the assembled cell of its geometry, one to one.
TEST_F(ChainCopyTest, AnAssembledResultAnswersTheChainsPositions)
{
  QorISpecObject_var upper = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(Sketch(0, 0, 10, 10, 5), 3, 0);
  Insert(upper);
  QorMfUpdatePart(part);
  QorBody_var chain(QorMfGetResultBody(upper));
  ASSERT_TRUE(chain);
  ASSERT_NEAR(chain->GetVolume(), 1000 - 24 + 300, 1e-6);

  QorGeoFactory* factory = QorMfGetGeoFactory(part);
  auto box = [&](double x, double y, double z, double dx, double dy, double dz) {
    return QorOcct::MakeBody(factory, BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape());
  };
  QorDynCreateAssembly assembly(factory, {box(0, 0, 0, 20, 10, 5), box(0, 0, 5, 10, 10, 3)});
  assembly.SetNegatives({box(2, 2, 0, 4, 3, 2)});
  ASSERT_EQ(assembly.Run(), 0);
  QorBody* real = assembly.GetResult();
  ASSERT_TRUE(real);
  ASSERT_NEAR(real->GetVolume(), chain->GetVolume(), 1e-6);
  ASSERT_EQ(real->GetNumberOfCells(2), chain->GetNumberOfCells(2));
  ASSERT_EQ(real->GetNumberOfCells(1), chain->GetNumberOfCells(1));
  QorISpecObject_var holder = QorIShapeFeatureBody_var(static_cast<QorBaseUnknown*>(upper))->GetResultOUT();
  QorListValQorBaseUnknown_var bodies;
  bodies.Append(QorBaseUnknown_var(real));
  QorMfSetResultBodies(holder, bodies);
  QorMfMarkOutOfChainOrder(holder);

  std::shared_ptr<const QorMfCellMatch> match = QorMfChainOrder::MatchOf(upper, &Itself);
  ASSERT_TRUE(match);
  const double size = QorMfSignatureSize(chain);
  int moved = 0;
  for (int dim : {2, 1}) {
    const std::vector<QorCell*> own = Cells(chain, dim), theirs = Cells(real, dim);
    ASSERT_EQ(match->GetCount(dim), int(own.size()));
    std::set<QorCell*> images;
    for (size_t i = 0; i < own.size(); ++i) {
      QorCell* r = match->RealOf(dim, int(i) + 1);
      ASSERT_TRUE(r) << dim << "." << i + 1;
      EXPECT_TRUE(SameGeometry(r, own[i], size)) << dim << "." << i + 1;
      EXPECT_EQ(match->ChainPositionOf(r), int(i) + 1);
      images.insert(r);
      moved += !SameGeometry(theirs[i], own[i], size);
    }
    EXPECT_EQ(images.size(), own.size());
  }
  EXPECT_GT(moved, 0);  // the kernel's order is another
}
