// Interference model: the relation table of two cubes, placement by product positions, a non-convex
// parent, clash runs over many paths, the results' arrays and the bad inputs that must never crash.
#include "QorIntCollision/QorIntKernel.h"
#include "QorIntCollision/QorSiInInterfereModel.h"

#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {
TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz)
{
  return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}
TopoDS_Shape Cube(double x, double y, double z, double a) { return Box(x, y, z, a, a, a); }
// A polygon of the XY plane extruded up by iHeight.
TopoDS_Shape Extruded(const std::vector<std::pair<double, double>>& iOutline, double iHeight)
{
  BRepBuilderAPI_MakePolygon outline;
  for (auto [x, y] : iOutline) outline.Add(gp_Pnt(x, y, 0));
  outline.Close();
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(0, 0, iHeight)).Shape();
}

// A path holding one solid given directly (one reference, adopted by the handle).
QorPathElement* SolidPath(const TopoDS_Shape& s)
{
  auto* solid = new QorIntSolid(&s);
  auto* path = new QorPathElement(solid);
  solid->Release();
  return path;
}

struct Outcome {
  int status = 0, count = 0, code = 0;  // code of the first result (0 when none)
  std::vector<int> codes;
};

// Computes one specification of parents against children and reads its results back.
Outcome Check(std::vector<QorPathElement*> parents, std::vector<QorPathElement*> children, int kind, double clearance = 0.)
{
  QorSiInInterfereModel model;
  const int spec = model.AddSpec(parents.data(), int(parents.size()), children.data(), int(children.size()), 1, kind, clearance);
  for (QorPathElement* p : parents) p->Release();
  for (QorPathElement* c : children) c->Release();
  Outcome o;
  if (!spec) return o;
  model.Compute();
  o.status = model.GetStatusOfSpec(spec);
  QorPathElement** paths = nullptr;
  int *indices = nullptr, *kinds = nullptr;
  float* points = nullptr;
  EXPECT_EQ(model.GetResult(spec, o.count, paths, indices, points, kinds, 0, 1), S_OK);
  for (int r = 0; r < o.count; ++r) o.codes.push_back(kinds[r]);
  o.code = o.count ? kinds[0] : 0;
  delete[] paths;
  delete[] indices;
  delete[] points;
  delete[] kinds;
  return o;
}

Outcome Pair(const TopoDS_Shape& parent, const TopoDS_Shape& child, int kind, double clearance = 0.)
{
  return Check({SolidPath(parent)}, {SolidPath(child)}, kind, clearance);
}
}  // namespace

// Parent cube 100, child cube 10: every relation, for both inclusion kinds.
TEST(InterfereModel, CubeTable)
{
  struct Case {
    const char* what;
    TopoDS_Shape parent, child;
    double clearance;
    int kind1, kind2;
  };
  const TopoDS_Shape big = Cube(0, 0, 0, 100);
  const Case cases[] = {
    {"inside with 1 mm margin", big, Cube(1, 1, 1, 10), 0., -1, -1},
    {"touching a face from inside", big, Cube(0, 45, 45, 10), 0., -1, 2},
    {"crossing a face", big, Cube(-5, 45, 45, 10), 0., 1, 1},
    {"parent inside child", Cube(45, 45, 45, 10), big, 0., -2, -2},
    {"outside touching", big, Cube(100, 45, 45, 10), 0., 2, 2},
    {"0.005 mm apart", big, Cube(100.005, 45, 45, 10), 0., 2, 2},
    {"0.02 mm apart", big, Cube(100.02, 45, 45, 10), 0., 0, 0},
    {"3 mm gap, clearance 5", big, Cube(103, 45, 45, 10), 5., 3, 3},
    {"3 mm gap, clearance 2", big, Cube(103, 45, 45, 10), 2., 0, 0},
    {"crossing by less than the tolerance", big, Cube(-9.995, 45, 45, 10), 0., 2, 2},
    {"same cube", big, big, 0., -1, 2},
  };
  for (const Case& c : cases) {
    for (int kind : {1, 2}) {
      Outcome o = Pair(c.parent, c.child, kind, c.clearance);
      const int expected = kind == 1 ? c.kind1 : c.kind2;
      EXPECT_EQ(o.status, 1) << c.what;
      EXPECT_EQ(o.count, expected ? 1 : 0) << c.what << " kind " << kind;
      EXPECT_EQ(o.code, expected) << c.what << " kind " << kind;
    }
  }
}

namespace {
class ProductPlacement : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset()
  {
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    QorUndoLog::Clear();
  }
  // An instance under the document's root placed at iPosition, and the path root > instance > solid.
  QorPathElement* PlacedPath(const TopoDS_Shape& iShape, const QorMathTransformation& iPosition)
  {
    if (!doc) doc = QorDocumentServices::New("QorProduct");
    QorIProduct_var root(PrdGiveDocRootProduct(doc), QorAdopt);
    QorIContainer_var c = QorIContainer_var(doc->GetContainer("QorProdCont"), QorAdopt);
    QorISpecObject_var su = QorISpecObject_var(FindStartUp("QorISpecObject", "ASMPRODUCT", "ASMPRODUCT", c), QorAdopt);
    QorIAsmPiecesFactory_var f(static_cast<QorBaseUnknown*>(c));
    QorIProduct* made = nullptr;
    const std::string name = "R" + std::to_string(++count);
    if (!f || f->CreateReference(name.c_str(), su, 1, made) != S_OK) return nullptr;
    QorIProduct_var reference(made, QorAdopt);
    QorIProduct_var instance(root->AddProduct(reference, QorIContainer_var()), QorAdopt);
    QorIMovable_var(static_cast<QorBaseUnknown*>(instance))->SetPosition(iPosition, QorIMovable_var(), nullptr, 1);
    auto* path = new QorPathElement(root);
    path->AddChildElement(instance);
    auto* solid = new QorIntSolid(&iShape);
    path->AddChildElement(solid);
    solid->Release();
    return path;
  }
  QorDocument* doc = nullptr;
  int count = 0;
};
}  // namespace

// The child cube centred on its origin, turned 45 degrees about Z (half-width 5 sqrt 2 along X) and moved
// by its product's position.
TEST_F(ProductPlacement, RotatedAndMovedChild)
{
  const TopoDS_Shape big = Cube(0, 0, 0, 100), small = Cube(-5, -5, -5, 10);
  const QorMathTransformation turn(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), 45.0);
  const double h = 5. * std::sqrt(2.);
  auto at = [&](double x) { return QorMathTransformation(QorMathVector(x, 50, 50)) * turn; };
  struct Case {
    const char* what;
    double x, clearance;
    int kind1, kind2;
  };
  const Case cases[] = {
    {"inside", 50, 0., -1, -1},
    {"edge touching the face from inside", 100 - h, 0., -1, 2},
    {"crossing the face", 100, 0., 1, 1},
    {"edge touching the face from outside", 100 + h, 0., 2, 2},
    {"0.005 mm apart", 100 + h + 0.005, 0., 2, 2},
    {"0.02 mm apart", 100 + h + 0.02, 0., 0, 0},
    {"3 mm gap, clearance 5", 100 + h + 3, 5., 3, 3},
  };
  for (const Case& c : cases)
    for (int kind : {1, 2}) {
      Outcome o = Check({SolidPath(big)}, {PlacedPath(small, at(c.x))}, kind, c.clearance);
      EXPECT_EQ(o.code, kind == 1 ? c.kind1 : c.kind2) << c.what << " kind " << kind;
    }
  // The parent placed too: both positions count.
  Outcome o = Check({PlacedPath(big, QorMathTransformation(QorMathVector(1000, 0, 0)))},
                  {PlacedPath(small, at(1050))}, 1);
  EXPECT_EQ(o.code, -1);
  // A part: its result solid, placed by the positions above it.
  // The part: a 10 x 10 x 10 pad over a square centred on its origin.
  QorDocument* partDoc = QorDocumentServices::New("QorPart");
  ASSERT_TRUE(partDoc);
  QorISpecObject_var part(partDoc->GetRoots()[1].Ptr());
  QorIContainer* spec = partDoc->GetSpecContainer();
  QorIContainer_var features(spec);
  spec->Release();
  QorISpecObject_var sketch = QorISketchFactory_var(static_cast<QorBaseUnknown*>(features))
                                ->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0),
                                               QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var sk(static_cast<QorBaseUnknown*>(sketch));
  sk->OpenEdition();
  sk->CreateLine(-5, -5, 5, -5);
  sk->CreateLine(5, -5, 5, 5);
  sk->CreateLine(5, 5, -5, 5);
  sk->CreateLine(-5, 5, -5, -5);
  sk->CloseEdition(0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(features))->CreatePad(sketch, 10, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  ASSERT_TRUE(QorMfGetResultBody(pad));
  // Its solid as the leaf below a placed instance.
  for (auto [x, code] : std::vector<std::pair<double, int>>{{50, -1}, {100, 1}, {100 + h + 0.02, 0}}) {
    QorPathElement* path = PlacedPath(TopoDS_Shape(), at(x));
    ASSERT_TRUE(path);
    path->RemoveLeafElement();
    path->AddChildElement(part);
    EXPECT_EQ(Check({SolidPath(big)}, {path}, 1).code, code) << "part at x = " << x;
  }
  // A position that is not finite skips the path (no result from a NaN).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  o = Check({SolidPath(big)}, {PlacedPath(small, QorMathTransformation(QorMathVector(nan, 50, 50)))}, 1);
  EXPECT_EQ(o.status, -1);
  EXPECT_EQ(o.count, 0);
}

// A cylinder across the wall of an L-shaped parent clashes; one in its notch, outside the L, does not.
TEST(InterfereModel, LShapedParent)
{
  const TopoDS_Shape area = Extruded({{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}}, 50);
  auto cylinder = [](double x, double y) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 10), gp_Dir(0, 0, 1)), 10, 20).Shape();
  };
  EXPECT_EQ(Pair(area, cylinder(100, 150), 1).code, 1);   // across the inner wall
  EXPECT_EQ(Pair(area, cylinder(150, 150), 1).code, 0);   // in the notch: its box lies inside the L's box
  EXPECT_EQ(Pair(area, cylinder(50, 50), 1).code, -1);
  EXPECT_EQ(Pair(area, cylinder(150, 150), 1, 50.).code, 3);
}

// Pruned and unpruned relations agree for small cubes everywhere in the box of a parent that is not
// convex: an L with a hollow cell (a cube cavity) in its long arm. The pruned ones decide the cubes away
// from every face by the region they lie in (inside, in the notch, in the cavity).
TEST(InterfereModel, PruningAgreesInANonConvexParentWithACavity)
{
  const TopoDS_Shape l = Extruded({{0, 0}, {400, 0}, {400, 100}, {100, 100}, {100, 400}, {0, 400}}, 100);
  const TopoDS_Shape parent = BRepAlgoAPI_Cut(l, Cube(200, 20, 20, 60)).Shape();
  QorIntKernel::Solid pruned, plain;
  std::string why;
  ASSERT_TRUE(QorIntKernel::Prepare(parent, pruned, why)) << why;
  ASSERT_TRUE(QorIntKernel::Prepare(parent, plain, why)) << why;
  std::map<int, int> seen;
  for (double x = 5; x < 400; x += 53)
    for (double y = 5; y < 400; y += 53)
      for (double z = 5; z < 100; z += 31) {
        QorIntKernel::Solid child;
        ASSERT_TRUE(QorIntKernel::Prepare(Cube(x, y, z, 8), child, why));
        for (int kind : {1, 2}) {
          const int a = QorIntKernel::Relate(pruned, child, kind, 0., true).code;
          const int b = QorIntKernel::Relate(plain, child, kind, 0., false).code;
          EXPECT_EQ(a, b) << x << " " << y << " " << z << " kind " << kind;
          ++seen[a];
        }
      }
  EXPECT_GT(seen[-1], 0);
  EXPECT_GT(seen[0], 0);
  // A cube wholly in the cavity is outside, one across the cavity's wall clashes.
  QorIntKernel::Solid hole, across;
  ASSERT_TRUE(QorIntKernel::Prepare(Cube(220, 40, 40, 10), hole, why));
  ASSERT_TRUE(QorIntKernel::Prepare(Cube(255, 40, 40, 10), across, why));
  EXPECT_EQ(QorIntKernel::Relate(pruned, hole, 1, 0., true).code, 0);
  EXPECT_EQ(QorIntKernel::Relate(pruned, across, 1, 0., true).code, 1);
}

// A clash run: every path against every other, each pair once, never a path against itself; codes in
// parent order; the specification's bookkeeping.
TEST(InterfereModel, ClashRunAndBookkeeping)
{
  std::vector<QorPathElement*> paths = {SolidPath(Cube(0, 0, 0, 10)), SolidPath(Cube(5, 5, 5, 10)),
                                        SolidPath(Cube(15, 0, 0, 10)), SolidPath(Cube(500, 0, 0, 10))};
  QorSiInInterfereModel model;
  const int spec = model.AddSpec(paths.data(), 4, paths.data(), 4, 1, 1, 0.);
  const int second = model.AddSpec(paths.data(), 1, paths.data() + 3, 1, 1, 2, 1000.);
  EXPECT_EQ(model.GetNbSpec(), 2);
  EXPECT_EQ(model.GetStatusOfSpec(spec), 0);
  int n = -1;
  QorPathElement** p = nullptr;
  int *idx = nullptr, *kinds = nullptr;
  float* pts = nullptr;
  EXPECT_EQ(model.GetResult(spec, n, p, idx, pts, kinds), E_FAIL);  // not computed
  model.Compute();
  ASSERT_EQ(model.GetResult(spec, n, p, idx, pts, kinds), S_OK);
  ASSERT_EQ(n, 2);  // 1 clashes 2; 2 touches 3 (the faces at x = 15)
  EXPECT_EQ(kinds[0], 1);
  EXPECT_EQ(p[0], paths[0]);
  EXPECT_EQ(p[1], paths[1]);
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[1], 2);
  EXPECT_EQ(kinds[1], 2);
  EXPECT_EQ(idx[2], 2);
  EXPECT_EQ(idx[3], 3);
  for (int k = 0; k < 12; ++k) EXPECT_TRUE(std::isfinite(pts[k]));
  EXPECT_GE(pts[0], 5.f - 0.01f);  // a point of the overlap
  EXPECT_LE(pts[0], 10.f + 0.01f);
  delete[] p;
  delete[] idx;
  delete[] pts;
  delete[] kinds;
  EXPECT_EQ(model.ProblemExpected(spec), 1);
  EXPECT_EQ(model.GetStatusOfSpec(second), 1);
  EXPECT_EQ(model.ProblemExpected(second), 0);  // clearance only
  EXPECT_EQ(model.RemoveSpec(spec), S_OK);
  EXPECT_EQ(model.RemoveSpec(spec), E_FAIL);
  EXPECT_EQ(model.GetNbSpec(), 1);
  EXPECT_EQ(model.GetStatusOfSpec(spec), 0);
  // Refused specifications.
  EXPECT_EQ(model.AddSpec(paths.data(), 0, paths.data(), 1, 1, 1, 0.), 0);
  EXPECT_EQ(model.AddSpec(paths.data(), 1, paths.data(), 1, 1, 3, 0.), 0);
  EXPECT_EQ(model.AddSpec(paths.data(), 1, paths.data(), 1, 1, 1, -1.), 0);
  EXPECT_EQ(model.AddSpec(paths.data(), 1, paths.data(), 1, 1, 1, std::nan("")), 0);
  for (QorPathElement* x : paths) x->Release();
}

// Inputs without a usable solid are skipped; open shells and faces are compared, sewn or through their
// box; reversed solids and far-away coordinates give the same codes.
TEST(InterfereModel, BadAndUnusualInput)
{
  const TopoDS_Shape big = Cube(0, 0, 0, 100), inside = Cube(40, 40, 40, 10);
  // No geometry: an empty solid, a path without leaf solid, a NaN coordinate.
  EXPECT_EQ(Check({SolidPath(big)}, {SolidPath(TopoDS_Shape())}, 1).status, -1);
  auto* none = new QorPathElement(new QorPathElement());  // a leaf that is no geometry
  (*none)[1]->Release();
  EXPECT_EQ(Check({SolidPath(big)}, {none}, 1).status, -1);
  gp_Trsf bad;
  bad.SetTranslation(gp_Vec(std::numeric_limits<double>::quiet_NaN(), 0, 0));
  Outcome o = Check({SolidPath(big)}, {SolidPath(inside.Moved(TopLoc_Location(bad))), SolidPath(Cube(-5, 45, 45, 10))}, 1);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.codes, std::vector<int>{1});  // the sound child still answers
  // The shell of a cube without its solid is sewn into one; an open shell (a face removed) through its box.
  TopoDS_Shell closed, open;
  BRep_Builder b;
  b.MakeShell(closed);
  b.MakeShell(open);
  int faces = 0;
  for (TopExp_Explorer e(inside, TopAbs_FACE); e.More(); e.Next(), ++faces) {
    b.Add(closed, e.Current());
    if (faces) b.Add(open, e.Current());
  }
  EXPECT_EQ(Pair(big, closed, 1).code, -1);
  EXPECT_EQ(Pair(big, open, 1).code, -1);
  EXPECT_EQ(Pair(big, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 50), gp_Dir(0, 0, 1)), -10, 10, -10, 10).Face(), 1).code, 1);
  // A reversed solid is turned outward.
  EXPECT_EQ(Pair(big, inside.Reversed(), 1).code, -1);
  EXPECT_EQ(Pair(big.Reversed(), Cube(-5, 45, 45, 10), 1).code, 1);
  // Huge coordinates: the tolerance grows with the boxes.
  gp_Trsf far;
  far.SetTranslation(gp_Vec(1e7, -1e7, 1e7));
  const TopLoc_Location l(far);
  EXPECT_EQ(Pair(big.Moved(l), inside.Moved(l), 1).code, -1);
  EXPECT_EQ(Pair(big.Moved(l), Cube(-5, 45, 45, 10).Moved(l), 1).code, 1);
  EXPECT_EQ(Pair(big.Moved(l), Cube(100.02, 45, 45, 10).Moved(l), 1).code, 0);
}
