// The object view of sketches: factory, elements, constraints with their value parameters, removal,
// listing, the absolute axis and the dimension display.
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorSketcherInterfaces/QorDimensions.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathBox.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <cstdio>
#include "QorTestSupport.h"

namespace {
class SketchObjects : public ::testing::Test {
protected:
  void SetUp() override
  {
    QorSession::GetPtrSession()->CloseAll();
    doc = QorDocumentServices::New("QorPart");
    QorIContainer* c = doc->GetSpecContainer();
    cont = c;
    c->Release();
    sketch = NewSketch(0.0);
    sk = QorISketch_var(static_cast<QorBaseUnknown*>(sketch));
    fac = sk->GetWFFactory();
  }
  void TearDown() override { QorSession::GetPtrSession()->CloseAll(); }
  QorISpecObject_var NewSketch(double z)
  {
    QorISketchFactory_var f(static_cast<QorBaseUnknown*>(cont));
    return f->CreateSketch(QorMathPoint(0, 0, z), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                           QorISpecObject_var());
  }
  static void Uv(const QorI2DPoint_var& p, double& u, double& v) { ASSERT_EQ(p->GetCoordinates(u, v), S_OK); }
  static QorBaseUnknown_var B(const QorBaseUnknown_var& x) { return x; }

  // A rough quadrilateral of four separate lines, closed by coincidence objects, made a rectangle by a
  // horizontal side and three right angles, sized by a point-point and a line-line distance.
  void Rectangle()
  {
    lines = {fac->CreateLine(0, 0, 10.3, 0.2), fac->CreateLine(10.1, 0.1, 10, 5.4), fac->CreateLine(10.2, 5.5, -0.2, 5),
             fac->CreateLine(-0.1, 5.2, 0.1, -0.1)};
    for (auto& l : lines) ASSERT_TRUE(l);
    for (int k = 0; k < 4; ++k) {
      QorI2DCurve_var a(lines[k].Ptr()), b(lines[(k + 1) % 4].Ptr());
      ASSERT_TRUE(fac->CreateConstraint(B(a->GetEndPoint()), B(b->GetStartPoint()), {}, QorSkCoincidence, 0, 1));
    }
    corner = QorI2DCurve_var(lines[0].Ptr())->GetStartPoint();
    ASSERT_TRUE(fac->CreateConstraint(B(corner), {}, {}, QorSkFix, 0, 0));
    ASSERT_TRUE(fac->CreateConstraint(B(lines[0]), {}, {}, QorSkHorizontal, 0, 0));
    for (int k = 0; k < 3; ++k) {
      QorICst_var a = fac->CreateConstraint(B(lines[k]), B(lines[k + 1]), {}, QorSkAngle, 0, 1);
      ASSERT_TRUE(a);
      a->SetValue(M_PI / 2);
    }
    width = fac->CreateConstraint(B(corner), B(QorI2DCurve_var(lines[0].Ptr())->GetEndPoint()), {}, QorSkDistance, 0, 1);
    height = fac->CreateConstraint(B(lines[0]), B(lines[2]), {}, QorSkDistance, 0, 1);
    ASSERT_TRUE(width && height);
  }
  void ExpectCorners(double w, double h)
  {
    const double expect[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int k = 0; k < 4; ++k) {
      double u, v;
      Uv(QorI2DCurve_var(lines[k].Ptr())->GetStartPoint(), u, v);
      EXPECT_NEAR(u, expect[k][0], 1e-4) << "corner " << k;
      EXPECT_NEAR(std::fabs(v), expect[k][1], 1e-4) << "corner " << k;
    }
  }
  // Lengths of the edges of each domain of the sketch's result.
  std::vector<double> DomainLengths(std::vector<int>* counts = nullptr)
  {
    QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(sketch));
    std::vector<double> r;
    for (int d = 1; d <= prof->GetContourCount(); ++d) {
      QorListPtrQorCell edges;
      QorRawCollint orient;
      int n = 0;
      EXPECT_EQ(prof->GetContour(d, edges, orient, n), S_OK);
      double len = 0;
      for (int k = 1; k <= edges.Size(); ++k) len += static_cast<QorEdge*>(edges[k])->GetLength();
      r.push_back(len);
      if (counts) counts->push_back(n);
    }
    return r;
  }
  QorDocument* doc = nullptr;
  QorIContainer_var cont;
  QorISpecObject_var sketch;
  QorISketch_var sk;
  QorI2DWFFactory_var fac;
  std::vector<QorI2DLine_var> lines;
  QorI2DPoint_var corner;
  QorICst_var width, height;
};

std::string Message(QorError* e)
{
  std::string m = e->GetNLSMessage().ToUtf8();
  e->Flush();
  return m;
}
}  // namespace

// Driving dimensions: their parameters start at the drawn values; valuating them and solving (or
// updating the sketch) moves the geometry, and the profile follows.
TEST_F(SketchObjects, RectangleFollowsItsDrivingDimensionParameters)
{
  sk->OpenEdition();
  Rectangle();
  QorIRweParm_var w = width->GetValueParameter(), h = height->GetValueParameter();
  ASSERT_TRUE(w && h);
  EXPECT_EQ(width->GetValueParameter(), w);  // made once, then kept
  EXPECT_NEAR(QorIParmAsStored_var(static_cast<QorBaseUnknown*>(w))->GetStoredValue(), width->Measure(), 1e-9);
  EXPECT_EQ(w->GetUserAccess(), 0);
  ASSERT_EQ(QorIParmAsStored_var(static_cast<QorBaseUnknown*>(w))->SetStoredValue(40.0), S_OK);
  ASSERT_EQ(h->Valuate(0.025), S_OK);  // SI
  EXPECT_NEAR(width->GetValue(), 40.0, 1e-9);
  EXPECT_NEAR(height->GetValue(), 25.0, 1e-9);
  ASSERT_EQ(sk->Solve(), 1);
  ExpectCorners(40, 25);
  EXPECT_NEAR(width->Measure(), 40.0, 1e-5);
  sk->CloseEdition(0);

  std::vector<int> counts;
  EXPECT_EQ(DomainLengths(&counts).size(), 1u);
  EXPECT_EQ(counts, std::vector<int>{4});
  EXPECT_NEAR(DomainLengths()[0], 130.0, 1e-4);
  EXPECT_EQ(sk->IsClosed(), 1);
  // The contour in terms of the 2D curves: the four lines, head to tail.
  QorListValQorBaseUnknown_var curves;
  QorRawCollint orient;
  ASSERT_EQ(sk->GetContourElements(1, curves, orient), S_OK);
  ASSERT_EQ(curves.Size(), 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(QorI2DLine_var(curves[k].Ptr())) << k;
    EXPECT_EQ(orient[k], 1) << k;
  }
  EXPECT_EQ(sk->GetContourElements(2, curves, orient), E_FAIL);

  // The parameter alone drives the next update of the sketch.
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(w))->SetStoredValue(50.0);
  EXPECT_FALSE(sketch->IsUpToDate(QorIDomain_var()));
  EXPECT_NEAR(DomainLengths()[0], 150.0, 1e-4);
  ExpectCorners(50, 25);
  // Setting the value through the constraint keeps the parameter in step.
  ASSERT_EQ(height->SetValue(30.0), S_OK);
  EXPECT_NEAR(h->GetValue(), 0.030, 1e-12);
  ASSERT_EQ(sk->Solve(), 1);
  ExpectCorners(50, 30);
  // Relations carry no value parameter.
  QorListValQorBaseUnknown_var csts;
  sk->GetGeometry("QorICst", csts);
  int relations = 0;
  for (int k = 1; k <= csts.Size(); ++k) {
    QorICst_var c(csts[k].Ptr());
    if (!c->IsDimension()) {
      ++relations;
      EXPECT_FALSE(c->GetValueParameter());
      EXPECT_EQ(c->SetValue(3.0), E_FAIL);
    }
  }
  EXPECT_EQ(relations, 6);  // 4 coincidences, fix, horizontal
}

// Objects keep referring to their element: once it is gone they raise an error naming it; the sketch
// drops what was built on a removed point and still builds.
TEST_F(SketchObjects, RemovedElementsReportTheirRemoval)
{
  sk->OpenEdition();
  Rectangle();
  ASSERT_EQ(sk->Solve(), 1);
  sk->CloseEdition(0);
  QorI2DPoint_var end = QorI2DCurve_var(lines[0].Ptr())->GetEndPoint();
  int endId = QorI2DWFGeometry_var(end.Ptr())->GetElementId();
  ASSERT_EQ(fac->Remove(B(end)), S_OK);

  // The point, the first line built on it, the width and the coincidence on it are gone.
  EXPECT_EQ(QorI2DWFGeometry_var(lines[0].Ptr())->Exists(), 0);
  EXPECT_EQ(width->Exists(), 0);
  EXPECT_EQ(QorI2DWFGeometry_var(lines[1].Ptr())->Exists(), 1);
  EXPECT_EQ(height->Exists(), 0);  // measured from the first line
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  double u, v;
  std::vector<Case> cases = {
      {"point coordinates", [&] { end->GetCoordinates(u, v); }},
      {"line length", [&] { lines[0]->GetLength(); }},
      {"curve end point", [&] { QorI2DCurve_var(lines[0].Ptr())->GetEndPoint(); }},
      {"constraint value", [&] { width->GetValue(); }},
      {"value parameter", [&] { width->GetValueParameter(); }},
  };
  for (auto& c : cases) {
    std::string msg;
    try {
      c.call();
    } catch (QorInputError* e) {
      msg = Message(e);
    }
    EXPECT_NE(msg.find("no longer exists"), std::string::npos) << c.what << ": " << msg;
  }
  {
    std::string msg;
    try {
      end->GetCoordinates(u, v);
    } catch (QorInputError* e) {
      msg = Message(e);
    }
    EXPECT_NE(msg.find(std::to_string(endId)), std::string::npos) << msg;
  }
  // The remaining three lines make one open chain.
  sketch->SetUpToDate(0);
  std::vector<int> counts;
  DomainLengths(&counts);
  EXPECT_EQ(counts, std::vector<int>{3});
  EXPECT_EQ(sk->IsClosed(), 0);
  EXPECT_EQ(fac->Remove(B(end)), E_FAIL);
}

// Each element answers the interfaces of its kind; arcs through three points keep their turn.
TEST_F(SketchObjects, ElementsAnswerTheirKindAndArcsPassThroughTheirPoints)
{
  QorI2DPoint_var p = fac->CreatePoint(1, 2);
  QorI2DLine_var l = fac->CreateLine(0, 0, 3, 4);
  QorI2DLine_var cl = fac->CreateLine(p, 1.0, 1.0);
  QorI2DCircle_var c = fac->CreateCircle(5, 5, 2);
  struct Row {
    QorBaseUnknown_var obj;
    const char* type;
    bool point, curve, line, circle;
  };
  std::vector<Row> rows = {{B(p), "2DPoint", true, false, false, false},
                           {B(l), "2DLine", false, true, true, false},
                           {B(cl), "2DLine", false, true, true, false},
                           {B(c), "2DCircle", false, true, false, true}};
  for (auto& r : rows) {
    QorI2DWFGeometry_var g(r.obj.Ptr());
    ASSERT_TRUE(g);
    EXPECT_STREQ(g->GetTypeName(), r.type);
    EXPECT_EQ(g->IsOfType("2DCurve"), r.curve ? 1 : 0) << r.type;
    EXPECT_EQ(bool(QorI2DPoint_var(r.obj.Ptr())), r.point) << r.type;
    EXPECT_EQ(bool(IDMPoint2D_var(r.obj.Ptr())), r.point) << r.type;
    EXPECT_EQ(bool(QorI2DCurve_var(r.obj.Ptr())), r.curve) << r.type;
    EXPECT_EQ(bool(QorI2DLine_var(r.obj.Ptr())), r.line) << r.type;
    EXPECT_EQ(bool(QorI2DCircle_var(r.obj.Ptr())), r.circle) << r.type;
  }
  EXPECT_NEAR(l->GetLength(), 5.0, 1e-12);
  EXPECT_EQ(l->IsBounded(), 1);
  EXPECT_EQ(cl->IsBounded(), 0);
  EXPECT_EQ(QorI2DWFGeometry_var(cl.Ptr())->IsConstruction(), 1);
  EXPECT_NEAR(c->GetRadius(), 2.0, 1e-12);
  QorMathPoint at = QorI2DPoint_var(p.Ptr())->Evaluate();
  EXPECT_NEAR(at.GetX(), 1.0, 1e-12);
  EXPECT_NEAR(at.GetY(), 2.0, 1e-12);

  // Counter-clockwise and clockwise through the same three points: the same half circle above.
  for (bool reversed : {false, true}) {
    QorI2DPoint_var a = fac->CreatePoint(reversed ? -10 : 10, 0), m = fac->CreatePoint(0, 10),
                    b = fac->CreatePoint(reversed ? 10 : -10, 0);
    QorI2DCircle_var arc = fac->CreateArc(a, m, b, 1);
    ASSERT_TRUE(arc);
    double cu, cv, a1, a2;
    arc->GetCenter(cu, cv);
    EXPECT_NEAR(cu, 0, 1e-9);
    EXPECT_NEAR(cv, 0, 1e-9);
    EXPECT_NEAR(arc->GetRadius(), 10, 1e-9);
    ASSERT_EQ(arc->GetLimits(a1, a2), S_OK);
    EXPECT_NEAR(a1, 0.0, 1e-9);
    EXPECT_NEAR(a2, M_PI, 1e-9);
    EXPECT_EQ(arc->IsArc(), 1);
    // The arc's ends are the given points themselves.
    int ends[2] = {QorI2DWFGeometry_var(arc->GetStartPoint().Ptr())->GetElementId(),
                   QorI2DWFGeometry_var(arc->GetEndPoint().Ptr())->GetElementId()};
    int ids[2] = {QorI2DWFGeometry_var(a.Ptr())->GetElementId(), QorI2DWFGeometry_var(b.Ptr())->GetElementId()};
    EXPECT_EQ(std::min(ends[0], ends[1]), std::min(ids[0], ids[1]));
    EXPECT_EQ(std::max(ends[0], ends[1]), std::max(ids[0], ids[1]));
  }
  EXPECT_FALSE(fac->CreateArc(fac->CreatePoint(0, 0), fac->CreatePoint(1, 1), fac->CreatePoint(2, 2), 1));  // collinear

  // Binding an end ties it to the point: moving the point and solving carries the end along.
  ASSERT_EQ(QorI2DCurve_var(l.Ptr())->BindEnd(p), S_OK);
  double u, v;
  Uv(QorI2DCurve_var(l.Ptr())->GetEndPoint(), u, v);
  EXPECT_NEAR(u, 1, 1e-12);
  EXPECT_NEAR(v, 2, 1e-12);
  ASSERT_EQ(QorI2DCurve_var(l.Ptr())->MoveStart(-1, -1), S_OK);
  Uv(QorI2DCurve_var(l.Ptr())->GetStartPoint(), u, v);
  EXPECT_NEAR(u, -1, 1e-12);

  // Report identifiers: the element's own identifier until set.
  QorI2DGeomReport_var rep(l.Ptr());
  QorRawCollint ids;
  rep->GetIdentifiers(ids);
  ASSERT_EQ(ids.Size(), 1);
  EXPECT_EQ(ids[1], QorI2DWFGeometry_var(l.Ptr())->GetElementId());
  QorRawCollint set;
  set.Append(901);
  set.Append(902);
  ASSERT_EQ(rep->SetIdentifiers(set), S_OK);
  QorRawCollint back;
  rep->GetIdentifiers(back);
  ASSERT_EQ(back.Size(), 2);
  EXPECT_EQ(back[1], 901);

  // Sketches whose constraints have the same identifiers get parameters of their own.
  std::vector<QorIRweParm_var> parms;
  for (double z : {10.0, 20.0}) {
    QorI2DWFFactory_var f = QorISketch_var(static_cast<QorBaseUnknown*>(NewSketch(z)))->GetWFFactory();
    QorICst_var c = f->CreateConstraint(B(f->CreatePoint(0, 0)), B(f->CreatePoint(z, 0)), {}, QorSkDistance, 0, 1);
    ASSERT_TRUE(c);
    parms.push_back(c->GetValueParameter());
    ASSERT_TRUE(parms.back());
    EXPECT_NEAR(QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parms.back()))->GetStoredValue(), z, 1e-12);
  }
  EXPECT_NE(parms[0], parms[1]);

  // Refused: an unknown kind, an element of another sketch, no first element.
  QorISketch_var other(static_cast<QorBaseUnknown*>(NewSketch(5.0)));
  QorI2DPoint_var foreign = other->GetWFFactory()->CreatePoint(0, 0);
  EXPECT_FALSE(fac->CreateConstraint(B(p), {}, {}, 4242, 0, 0));
  EXPECT_FALSE(fac->CreateConstraint(B(p), B(foreign), {}, QorSkDistance, 0, 1));
  EXPECT_FALSE(fac->CreateConstraint({}, {}, {}, QorSkFix, 0, 0));
}

// The sketch lists its objects by interface beside its aggregated features; dimensions show the
// displayable constraints with their elements, and registration records the refresh.
TEST_F(SketchObjects, ListingAndDimensionDisplay)
{
  sk->OpenEdition();
  Rectangle();
  QorI2DCircle_var circle = fac->CreateCircle(20, 10, 3);
  QorICst_var radius = fac->CreateConstraint(B(circle), {}, {}, QorSkRadius, 0, 0);
  ASSERT_TRUE(radius);
  ASSERT_EQ(sk->Solve(), 1);
  sk->CloseEdition(0);

  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(d);
  auto count = [&](const char* iface) {
    QorListValQorBaseUnknown_var* l = d->ListChildren(iface);
    int n = l ? l->Size() : -1;
    delete l;
    return n;
  };
  EXPECT_EQ(count("QorI2DPoint"), 8 + 1);  // line ends and the circle's centre
  EXPECT_EQ(count("QorI2DLine"), 4);
  EXPECT_EQ(count("QorI2DCurve"), 5);
  EXPECT_EQ(count("QorIDimCst"), 12);
  // Ordinary aggregation still works on the sketch.
  QorISpecObject_var other = NewSketch(3.0);
  ASSERT_EQ(d->AddChild(other), S_OK);
  EXPECT_EQ(count("QorISpecObject"), 1);
  EXPECT_EQ(count("QorI2DPoint"), 9);

  QorIDimVisualization_var vis(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(vis);
  QorDimContext ctx;
  ctx.AddSupport(QorMathPlane(QorMathPoint(), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0)));
  QorDimSolution sol(&ctx, QorDimSolution::M_ELEMENTS | QorDimSolution::M_DIMMATH);
  ASSERT_EQ(vis->GetSolution(&sol), S_OK);
  std::vector<int> types;
  for (int k = 1; k <= sol.GetDimMathCount(); ++k) {
    QorDimMath* m = sol.GetDimMath(k);
    types.push_back(m->GetType());
    EXPECT_TRUE(m->GetConstraint());
    EXPECT_TRUE(m->GetElement(1));
  }
  // three right angles, the width (one line's length), the height, the radius
  EXPECT_EQ(types, (std::vector<int>{7, 7, 7, 6, 2, 13}));
  EXPECT_NEAR(sol.GetDimMath(4)->GetValue(), width->GetValue(), 1e-12);
  QorDimMath* hm = sol.GetDimMath(5);
  EXPECT_EQ(QorI2DWFGeometry_var(hm->GetElement(1).Ptr())->GetElementId(),
            QorI2DWFGeometry_var(lines[0].Ptr())->GetElementId());

  // One constraint asked alone; a relation is not displayable.
  QorDimSolution one(&ctx, QorDimSolution::M_DIMMATH, B(radius));
  vis->GetSolution(&one);
  ASSERT_EQ(one.GetDimMathCount(), 1);
  EXPECT_FALSE(one.GetDimMath(1)->GetElement(1));  // elements not asked
  QorListValQorBaseUnknown_var csts;
  sk->GetGeometry("QorICst", csts);
  QorDimSolution rel(&ctx, QorDimSolution::M_DIMMATH, csts[1]);
  vis->GetSolution(&rel);
  EXPECT_EQ(rel.GetDimMathCount(), 0);
  QorListValQorBaseUnknown_var elems;
  ASSERT_EQ(vis->GetElements(B(width), elems), S_OK);
  EXPECT_EQ(elems.Size(), 2);
  EXPECT_EQ(vis->GetQuickTempDimension(B(width), &rel), E_NOTIMPL);

  // Display settings of points and of the sketch.
  QorIPointGraphicProperties_var sym(corner.Ptr());
  ASSERT_TRUE(sym);
  EXPECT_FALSE(QorIPointGraphicProperties_var(lines[0].Ptr()));
  ASSERT_EQ(sym->SetSymbol(7), S_OK);
  EXPECT_EQ(sym->GetSymbol(), 7);
  QorISketchUI3DVisu_var show(static_cast<QorBaseUnknown*>(sketch));
  EXPECT_EQ(show->IsSketchShown(), 1);
  show->ShowSketch(0, 0);
  EXPECT_EQ(show->IsSketchShown(), 0);

  QorIDimProvider_var prov(static_cast<QorBaseUnknown*>(cont));
  ASSERT_TRUE(prov);
  EXPECT_EQ(prov->WasRefreshed(B(sketch)), 0);
  ASSERT_EQ(vis->Register(prov), S_OK);
  EXPECT_EQ(QorIDimProvider_var(static_cast<QorBaseUnknown*>(cont))->GetRefreshCount(), 1);
  EXPECT_EQ(prov->WasRefreshed(B(sketch)), 1);
  EXPECT_EQ(prov->WasRefreshed(B(other)), 0);
}

// The sketch's support: on a plane feature at creation, replaced through its axis; the attributes
// callers add to a sketch are kept.
TEST_F(SketchObjects, SupportReplacementMovesTheSketchOntoThePlane)
{
  QorISpecObject_var part = QorMfGetPart(static_cast<QorBaseUnknown*>(cont));
  sk->OpenEdition();
  Rectangle();
  sk->Solve();
  sk->CloseEdition(0);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(sketch, 10, 0);
  ASSERT_TRUE(pad);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);

  QorISpecObject_var s2 = NewSketch(100.0);
  QorISketch_var k2(static_cast<QorBaseUnknown*>(s2));
  QorI2DAxis_var axis = k2->GetAxis();
  QorIReplace_var rep(axis.Ptr());
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->Replace(QorUnicodeString("Plane"), pad), E_FAIL);
  ASSERT_EQ(rep->Replace(QorUnicodeString("Support"), pad), S_OK);
  EXPECT_EQ(k2->GetSupport(), pad);
  QorMathPoint o;
  QorMathDirection h, v;
  axis->GetAxis(o, h, v);
  // The new plane is one of the pad's faces: the origin lies on the box, the axes are the box's.
  auto on = [](double x, double lo, double hi) { return x > lo - 1e-6 && x < hi + 1e-6; };
  EXPECT_TRUE(on(o.GetX(), 0, 40) && on(o.GetY(), -25, 25) && on(o.GetZ(), -10, 10));
  QorMathVector n = h.Cross(QorMathVector(v.GetX(), v.GetY(), v.GetZ()));
  EXPECT_NEAR(std::fabs(n.GetX()) + std::fabs(n.GetY()) + std::fabs(n.GetZ()), 1.0, 1e-9);

  QorISpecObject_var s3 = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))->CreateSketch(pad, 0);
  ASSERT_TRUE(s3);
  EXPECT_EQ(QorISketch_var(static_cast<QorBaseUnknown*>(s3))->GetSupport(), pad);
  EXPECT_FALSE(QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))->CreateSketch(QorISpecObject_var(), 0));

  // Attributes callers write on a sketch, and the drawing mode.
  QorISpecAttribute* a = s2->AddAttribute("FirstLine", tk_integer, QorAttrNeutral);
  ASSERT_TRUE(a);
  a->SetInteger(7, 0);
  a->Release();
  QorISpecAttribute* e = s2->AddAttribute("ConstructionEdges", tk_list, tk_specobject, QorAttrNeutral);
  ASSERT_TRUE(e);
  e->Release();
  EXPECT_EQ(QorMfAttr(s2, "FirstLine")->GetInteger(0), 7);
  QorISketchProperties_var props(static_cast<QorBaseUnknown*>(s2));
  ASSERT_EQ(props->SetPropertyMode(2), S_OK);
  EXPECT_EQ(props->GetPropertyMode(), 2);
}

// A projection of another sketch's edge: fixed outputs in the sketch that follow the projected
// element at update, also once its "Support" is replaced.
TEST_F(SketchObjects, ProjectionsFollowTheProjectedElement)
{
  sk->OpenEdition();
  Rectangle();
  ASSERT_EQ(sk->Solve(), 1);
  sk->CloseEdition(0);
  QorIParmAsStored_var w(static_cast<QorBaseUnknown*>(width->GetValueParameter()));
  w->SetStoredValue(40.0);
  QorISpecObject_var target = NewSketch(100.0);
  QorISketch_var tk(static_cast<QorBaseUnknown*>(target));
  QorListValQorBaseUnknown_var outs;
  QorI2DOperator_var op = tk->GetWFFactory()->CreateProjection(sketch, outs, 0);
  ASSERT_TRUE(op);
  ASSERT_EQ(outs.Size(), 3);  // the edge's ends and the line between them
  EXPECT_TRUE(QorI2DLine_var(outs[3].Ptr()));
  auto ends = [&](double& lo, double& hi) {
    QorListValQorBaseUnknown_var o;
    ASSERT_EQ(op->GetOutputs(o), S_OK);
    ASSERT_EQ(o.Size(), 3);
    double u1, v1, u2, v2;
    Uv(QorI2DPoint_var(o[1].Ptr()), u1, v1);
    Uv(QorI2DPoint_var(o[2].Ptr()), u2, v2);
    EXPECT_NEAR(v1, 0.0, 1e-6);
    EXPECT_NEAR(v2, 0.0, 1e-6);
    lo = std::min(u1, u2);
    hi = std::max(u1, u2);
  };
  double lo, hi;
  ends(lo, hi);
  EXPECT_NEAR(lo, 0.0, 1e-6);
  EXPECT_NEAR(hi, 40.0, 1e-4);
  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(target));
  QorListValQorBaseUnknown_var* ops = d->ListChildren("QorI2DOperator");
  ASSERT_TRUE(ops);
  EXPECT_EQ(ops->Size(), 1);
  delete ops;

  // The projected sketch changes: updating the target projects again, and its outputs stay put
  // under solving (they are fixed).
  w->SetStoredValue(55.0);
  ASSERT_FALSE(target->IsUpToDate(QorIDomain_var()));
  target->Update(QorIDomain_var());
  ends(lo, hi);
  EXPECT_NEAR(hi, 55.0, 1e-4);
  ASSERT_EQ(tk->Solve(), 1);
  ends(lo, hi);
  EXPECT_NEAR(hi, 55.0, 1e-4);

  // Another support: a single line drawn elsewhere.
  QorISpecObject_var other = NewSketch(-3.0);
  QorISketch_var(static_cast<QorBaseUnknown*>(other))->GetWFFactory()->CreateLine(5, 7, 12, 7);
  QorIReplace_var rep(static_cast<QorBaseUnknown*>(op));
  ASSERT_TRUE(rep);
  ASSERT_EQ(rep->Replace(QorUnicodeString("Support"), other), S_OK);
  EXPECT_EQ(op->GetInput(), other);
  target->Update(QorIDomain_var());
  QorListValQorBaseUnknown_var o;
  op->GetOutputs(o);
  double u1, v1, u2, v2;
  Uv(QorI2DPoint_var(o[1].Ptr()), u1, v1);
  Uv(QorI2DPoint_var(o[2].Ptr()), u2, v2);
  EXPECT_NEAR(std::min(u1, u2), 5.0, 1e-6);
  EXPECT_NEAR(std::max(u1, u2), 12.0, 1e-6);
  EXPECT_NEAR(v1, 7.0, 1e-6);
  // An element without geometry gives no operator.
  QorListValQorBaseUnknown_var none;
  EXPECT_FALSE(tk->GetWFFactory()->CreateProjection(NewSketch(1.0), none, 0));
  EXPECT_EQ(none.Size(), 0);
}

// A sketch made on a plane feature takes its plane; replacing the support moves it onto the new plane.
TEST_F(SketchObjects, SketchOnAPlaneFeature)
{
  QorIWsmFactory_var wf(static_cast<QorBaseUnknown*>(cont));
  ASSERT_TRUE(wf);
  QorISpecObject_var p1 = wf->CreatePlane(QorMathPoint(1, 2, 3), QorMathDirection(0, 1, 0), QorMathDirection(0, 0, 1));
  QorISpecObject_var p2 = wf->CreatePlane(QorMathPoint(0, 0, 7), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
  ASSERT_TRUE(p1 && p2);
  QorISpecObject_var s = QorISketchFactory_var(static_cast<QorBaseUnknown*>(cont))->CreateSketch(p1, 0);
  ASSERT_TRUE(s);
  QorISketch_var k(static_cast<QorBaseUnknown*>(s));
  QorI2DPoint_var pt = k->GetWFFactory()->CreatePoint(4, 5);
  QorMathPoint at = pt->Evaluate();
  EXPECT_NEAR(at.GetX(), 1.0, 1e-12);
  EXPECT_NEAR(at.GetY(), 2.0 + 4.0, 1e-12);
  EXPECT_NEAR(at.GetZ(), 3.0 + 5.0, 1e-12);
  ASSERT_EQ(QorIReplace_var(k->GetAxis().Ptr())->Replace(QorUnicodeString("Support"), p2), S_OK);
  EXPECT_EQ(k->GetSupport(), p2);
  // The geometric plane follows the axis and stays one surface.
  QorPlane* gp = k->GetPlane();
  ASSERT_TRUE(gp);
  EXPECT_NEAR(gp->GetOrigin().GetZ(), 7.0, 1e-12);
  EXPECT_NEAR(std::fabs(gp->GetNormal().GetZ()), 1.0, 1e-12);
  EXPECT_EQ(k->GetPlane(), gp);
  at = pt->Evaluate();
  EXPECT_NEAR(at.GetX(), 4.0, 1e-12);
  EXPECT_NEAR(at.GetY(), 5.0, 1e-12);
  EXPECT_NEAR(at.GetZ(), 7.0, 1e-12);
}

// Value parameters, report identifiers and projections survive saving and reopening the document.
TEST_F(SketchObjects, ParametersAndProjectionsSurviveSaveAndLoad)
{
  sk->OpenEdition();
  Rectangle();
  ASSERT_EQ(sk->Solve(), 1);
  sk->CloseEdition(0);
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(width->GetValueParameter()))->SetStoredValue(40.0);
  int widthId = width->GetConstraintId();
  QorRawCollint ids;
  ids.Append(77);
  QorI2DGeomReport_var(lines[1].Ptr())->SetIdentifiers(ids);
  QorISpecObject_var target = NewSketch(100.0);
  target->SetName("Target");
  QorListValQorBaseUnknown_var outs;
  ASSERT_TRUE(QorISketch_var(static_cast<QorBaseUnknown*>(target))->GetWFFactory()->CreateProjection(sketch, outs, 0));
  target->Update(QorIDomain_var());
  std::string name = sketch->GetName().ToUtf8();
  TempDir dir;
  const std::string path = dir.File("objects.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  QorSession::GetPtrSession()->CloseAll();
  doc = QorDocumentServices::Open(path.c_str());
  ASSERT_TRUE(doc);
  QorIContainer* c = doc->GetSpecContainer();
  cont = c;
  c->Release();
  QorISpecObject* s0 = cont->FindMemberByName(QorUnicodeString(name.c_str()));
  QorISpecObject* t0 = cont->FindMemberByName("Target");
  ASSERT_TRUE(s0 && t0);
  sketch = s0;
  target = t0;
  s0->Release();
  t0->Release();
  sk = QorISketch_var(static_cast<QorBaseUnknown*>(sketch));

  QorICst_var w = QorSkConstraintObject(sketch, widthId);
  ASSERT_TRUE(w);
  QorIRweParm_var p = w->GetValueParameter();
  ASSERT_TRUE(p);
  EXPECT_NEAR(QorIParmAsStored_var(static_cast<QorBaseUnknown*>(p))->GetStoredValue(), 40.0, 1e-9);
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(p))->SetStoredValue(60.0);
  target->Update(QorIDomain_var());
  EXPECT_NEAR(w->Measure(), 60.0, 1e-4);
  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(target));
  QorListValQorBaseUnknown_var* ops = d->ListChildren("QorI2DOperator");
  ASSERT_TRUE(ops && ops->Size() == 1);
  QorListValQorBaseUnknown_var o;
  QorI2DOperator_var((*ops)[1].Ptr())->GetOutputs(o);
  delete ops;
  ASSERT_EQ(o.Size(), 3);
  double u1, v1, u2, v2;
  Uv(QorI2DPoint_var(o[1].Ptr()), u1, v1);
  Uv(QorI2DPoint_var(o[2].Ptr()), u2, v2);
  EXPECT_NEAR(std::max(u1, u2), 60.0, 1e-4);
  QorListValQorBaseUnknown_var lines2;
  sk->GetGeometry("QorI2DLine", lines2);
  ASSERT_EQ(lines2.Size(), 4);
  QorRawCollint back;
  QorI2DGeomReport_var(lines2[2].Ptr())->GetIdentifiers(back);
  ASSERT_EQ(back.Size(), 1);
  EXPECT_EQ(back[1], 77);
}

// A positioning point kept at given distances from two edges of another sketch's result (edge features
// given to the constraint factory): moving the edges and updating keeps the distances.
TEST_F(SketchObjects, PointKeepsItsDistancesToProjectedEdges)
{
  sk->OpenEdition();
  Rectangle();
  ASSERT_EQ(sk->Solve(), 1);
  sk->CloseEdition(0);
  QorIParmAsStored_var w(static_cast<QorBaseUnknown*>(width->GetValueParameter()));
  QorIParmAsStored_var h(static_cast<QorBaseUnknown*>(height->GetValueParameter()));
  w->SetStoredValue(40.0);
  h->SetStoredValue(20.0);
  sketch->Update(QorIDomain_var());
  // The right (u = 40) and top (|v| = 20) edges of the rectangle's result, as edge features.
  QorBody* body = QorMfGetResultBody(sketch);
  ASSERT_TRUE(body);
  QorListPtrQorCell edges;
  body->GetAllCells(edges, 1);
  QorISpecObject_var right, top;
  for (int k = 1; k <= edges.Size(); ++k) {
    auto* e = static_cast<QorEdge*>(edges[k]);
    QorMathPoint a = e->GetStartVertex()->GetMathPoint(), b = e->GetEndVertex()->GetMathPoint();
    QorIBRepAccess_var acc = QorBRepDecode(cont, e, sketch);
    ASSERT_TRUE(acc);
    QorISpecObject_var f = QorIFeaturize_var(acc.Ptr())->Featurize(MfPermanentBody);
    if (std::fabs(a.GetX() - 40) < 1e-3 && std::fabs(b.GetX() - 40) < 1e-3) right = f;
    if (std::fabs(std::fabs(a.GetY()) - 20) < 1e-3 && std::fabs(std::fabs(b.GetY()) - 20) < 1e-3) top = f;
  }
  ASSERT_TRUE(right && top);
  double sign = 1.0;
  {
    double u, v;
    Uv(QorI2DCurve_var(lines[2].Ptr())->GetStartPoint(), u, v);
    sign = v < 0 ? -1.0 : 1.0;
  }

  QorISpecObject_var target = NewSketch(50.0);
  QorISketch_var tk(static_cast<QorBaseUnknown*>(target));
  QorI2DWFFactory_var tf = tk->GetWFFactory();
  QorI2DPoint_var p = tf->CreatePoint(34, sign * 12);
  QorICst_var d1 = tf->CreateConstraint(B(p), B(right), {}, QorSkDistance, 0, 1);
  QorICst_var d2 = tf->CreateConstraint(B(p), B(top), {}, QorSkDistance, 0, 1);
  ASSERT_TRUE(d1 && d2);
  ASSERT_EQ(d1->SetValue(5.0), S_OK);
  ASSERT_EQ(d2->SetValue(7.0), S_OK);
  ASSERT_EQ(tk->Solve(), 1);
  double u, v;
  Uv(p, u, v);
  EXPECT_NEAR(u, 35.0, 1e-4);
  EXPECT_NEAR(v * sign, 13.0, 1e-4);
  QorINewDescendants_var d(static_cast<QorBaseUnknown*>(target));
  QorListValQorBaseUnknown_var* ops = d->ListChildren("QorI2DOperator");
  EXPECT_EQ(ops ? ops->Size() : 0, 2);
  delete ops;

  // The rectangle grows: the edges move, the point follows at update.
  w->SetStoredValue(60.0);
  h->SetStoredValue(30.0);
  target->Update(QorIDomain_var());
  Uv(p, u, v);
  EXPECT_NEAR(u, 55.0, 1e-4);
  EXPECT_NEAR(v * sign, 23.0, 1e-4);
  EXPECT_NEAR(d1->Measure(), 5.0, 1e-4);
  EXPECT_NEAR(d2->Measure(), 7.0, 1e-4);
}

// A side face of a pad referenced through the sketch line it was swept from: redrawing the line loses
// the face unless the new line gets the old line's report identifiers.
TEST_F(SketchObjects, RestoredIdentifiersKeepSideFaceReferences)
{
  for (bool restore : {false, true}) {
    SetUp();
    QorISpecObject_var part = QorMfGetPart(static_cast<QorBaseUnknown*>(cont));
    QorI2DPoint_var p[4] = {fac->CreatePoint(0, 0), fac->CreatePoint(10, 0), fac->CreatePoint(10, 5),
                            fac->CreatePoint(0, 5)};
    QorI2DLine_var side;
    for (int k = 0; k < 4; ++k) {
      QorI2DLine_var l = fac->CreateLine(p[k], p[(k + 1) % 4]);
      ASSERT_TRUE(l);
      if (k == 1) side = l;
    }
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(sketch, 10, 0);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
    QorMfUpdatePart(part);
    ASSERT_NEAR(QorMfGetResultBody(pad)->GetVolume(), 500.0, 1e-6);
    // The face at u = 10, swept from the side line.
    QorListPtrQorCell faces;
    QorMfGetResultBody(pad)->GetAllCells(faces, 2);
    QorCell* face = nullptr;
    for (int k = 1; k <= faces.Size(); ++k) {
      QorMathBox box;
      faces[k]->GetBoundingBox(box);
      if (std::fabs(box.GetCenter().GetX() - 10) < 1e-6) face = faces[k];
    }
    ASSERT_TRUE(face);
    QorIMfRsur_var ref(static_cast<QorBaseUnknown*>(
        QorIFeaturize_var(QorBRepDecode(cont, face, pad).Ptr())->Featurize(MfPermanentBody)));
    ASSERT_TRUE(ref);
    ASSERT_EQ(ref->IsResolvable(pad), 1);

    QorRawCollint ids;
    QorI2DGeomReport_var(side.Ptr())->GetIdentifiers(ids);
    ASSERT_EQ(fac->Remove(B(side)), S_OK);
    QorI2DLine_var again = fac->CreateLine(p[1], p[2]);
    ASSERT_TRUE(again);
    if (restore) QorI2DGeomReport_var(again.Ptr())->SetIdentifiers(ids);
    QorMfUpdatePart(part);
    EXPECT_NEAR(QorMfGetResultBody(pad)->GetVolume(), 500.0, 1e-6);
    EXPECT_EQ(ref->IsResolvable(pad), restore ? 1 : 0) << "restored " << restore;
    QorListPtrQorCell found;
    ref->GetCells(pad, found);
    ASSERT_EQ(found.Size(), restore ? 1 : 0);
    if (restore) {
      EXPECT_NEAR(static_cast<QorFace*>(found[1])->GetArea(), 50.0, 1e-6);
    }
  }
}

// A diameter dimension: its parameter ("Diameter.<id>", a length) drives the circle at the next
// update, and the display shows it as a diameter (type 16) with its value.
TEST_F(SketchObjects, DiameterDimensionDrivesItsCircle)
{
  QorI2DCircle_var circle = fac->CreateCircle(4, -2, 3);
  QorICst_var dia = fac->CreateConstraint(B(circle), {}, {}, QorSkDiameter, 0, 0);
  ASSERT_TRUE(dia);
  EXPECT_EQ(dia->IsDimension(), 1);
  EXPECT_NEAR(dia->GetValue(), 6.0, 1e-12);
  QorIRweParm_var p = dia->GetValueParameter();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetUserAccess(), 0);
  QorIParmAsStored_var st(static_cast<QorBaseUnknown*>(p));
  EXPECT_NEAR(st->GetStoredValue(), 6.0, 1e-9);
  ASSERT_EQ(st->SetStoredValue(17.0), S_OK);
  EXPECT_FALSE(sketch->IsUpToDate(QorIDomain_var()));
  sketch->Update(QorIDomain_var());
  EXPECT_NEAR(circle->GetRadius(), 8.5, 1e-5);
  EXPECT_NEAR(dia->Measure(), 17.0, 1e-5);
  double u, v;
  ASSERT_EQ(circle->GetCenter(u, v), S_OK);
  EXPECT_NEAR(u, 4.0, 1e-6);  // the smallest move: the centre stays
  EXPECT_NEAR(v, -2.0, 1e-6);
  EXPECT_NEAR(DomainLengths()[0], 17.0 * M_PI, 1e-4);
  // Through the constraint: the parameter follows; solving moves the circle.
  ASSERT_EQ(dia->SetValue(5.0), S_OK);
  EXPECT_NEAR(p->GetValue(), 0.005, 1e-12);
  ASSERT_EQ(sk->Solve(), 1);
  EXPECT_NEAR(circle->GetRadius(), 2.5, 1e-5);

  QorIDimCst_var dc(dia.Ptr());
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->GetType(), 16);
  QorIDimVisualization_var vis(static_cast<QorBaseUnknown*>(sketch));
  QorDimContext ctx;
  QorDimSolution sol(&ctx, QorDimSolution::M_ELEMENTS | QorDimSolution::M_DIMMATH);
  ASSERT_EQ(vis->GetSolution(&sol), S_OK);
  ASSERT_EQ(sol.GetDimMathCount(), 1);
  EXPECT_EQ(sol.GetDimMath(1)->GetType(), 16);
  EXPECT_NEAR(sol.GetDimMath(1)->GetValue(), 5.0, 1e-9);
  EXPECT_EQ(QorI2DWFGeometry_var(sol.GetDimMath(1)->GetElement(1).Ptr())->GetElementId(),
            QorI2DWFGeometry_var(circle.Ptr())->GetElementId());
}

// Circular edges projected onto sketches parallel to their plane: the rim of a pad of a disc gives a
// circle (centre and radius exact) that follows the pad when the disc's diameter changes; an arc drawn
// in another sketch gives an arc, counter-clockwise in the target whichever way the target faces.
// Seen edgewise, the closed rim gives its end points only (no zero-length chord).
TEST_F(SketchObjects, CircularEdgesProjectExactly)
{
  QorISpecObject_var part = QorMfGetPart(static_cast<QorBaseUnknown*>(cont));
  QorI2DCircle_var disc = fac->CreateCircle(3, 4, 5);
  QorICst_var dia = fac->CreateConstraint(B(disc), {}, {}, QorSkDiameter, 0, 0);
  ASSERT_TRUE(dia);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(sketch, 10, 0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  QorMfUpdatePart(part);
  ASSERT_NEAR(QorMfGetResultBody(pad)->GetVolume(), 10 * M_PI * 25, 1e-4);

  // The far circular edges (away from the sketch plane) as edge features.
  auto farEdge = [&](double length) {
    QorListPtrQorCell edges;
    QorMfGetResultBody(pad)->GetAllCells(edges, 1);
    for (int k = 1; k <= edges.Size(); ++k) {
      auto* e = static_cast<QorEdge*>(edges[k]);
      QorMathBox box;
      e->GetBoundingBox(box);
      if (std::fabs(e->GetLength() - length) < 1e-6 && std::fabs(std::fabs(box.GetCenter().GetZ()) - 10) < 1e-6)
        return QorIFeaturize_var(QorBRepDecode(cont, e, pad).Ptr())->Featurize(MfPermanentBody);
    }
    return QorISpecObject_var();
  };
  QorISpecObject_var rim = farEdge(10 * M_PI);
  ASSERT_TRUE(rim);

  // A parallel sketch with its own origin.
  QorISketchFactory_var sf(static_cast<QorBaseUnknown*>(cont));
  QorISpecObject_var target = sf->CreateSketch(QorMathPoint(1, 1, 40), QorMathDirection(1, 0, 0),
                                               QorMathDirection(0, 1, 0), QorISpecObject_var());
  QorISketch_var tk(static_cast<QorBaseUnknown*>(target));
  QorListValQorBaseUnknown_var outs;
  QorI2DOperator_var op = tk->GetWFFactory()->CreateProjection(rim, outs, 0);
  ASSERT_TRUE(op);
  ASSERT_EQ(outs.Size(), 2);  // the centre and the circle
  QorI2DCircle_var pc(outs[2].Ptr());
  ASSERT_TRUE(pc);
  EXPECT_EQ(pc->IsArc(), 0);
  EXPECT_EQ(QorI2DWFGeometry_var(outs[2].Ptr())->GetTypeName(), std::string("2DCircle"));
  double u, v;
  pc->GetCenter(u, v);
  EXPECT_NEAR(u, 2.0, 1e-6);
  EXPECT_NEAR(v, 3.0, 1e-6);
  EXPECT_NEAR(pc->GetRadius(), 5.0, 1e-6);
  // Fixed in the target: a point kept on the projected circle cannot make it grow.
  QorI2DPoint_var on = tk->GetWFFactory()->CreatePoint(20, 3);
  ASSERT_TRUE(tk->GetWFFactory()->CreateConstraint(B(on), outs[2], {}, QorSkCoincidence, 0, 1));
  ASSERT_EQ(tk->Solve(), 1);
  EXPECT_NEAR(pc->GetRadius(), 5.0, 1e-9);
  Uv(on, u, v);
  EXPECT_NEAR(std::hypot(u - 2, v - 3), 5.0, 1e-5);

  // The profile's diameter changes: the pad, then the projection follow.
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(dia->GetValueParameter()))->SetStoredValue(16.0);
  QorMfUpdatePart(part);
  ASSERT_NEAR(QorMfGetResultBody(pad)->GetVolume(), 10 * M_PI * 64, 1e-3);
  target->Update(QorIDomain_var());
  EXPECT_NEAR(pc->GetRadius(), 8.0, 1e-6);
  pc->GetCenter(u, v);
  EXPECT_NEAR(u, 2.0, 1e-6);
  Uv(on, u, v);
  EXPECT_NEAR(std::hypot(u - 2, v - 3), 8.0, 1e-5);

  // An arc of radius 6 about (30, 0) through (30, 6), in a sketch of its own, onto a sketch facing
  // either way.
  QorISpecObject_var arcSketch = NewSketch(-5.0);
  QorI2DWFFactory_var af = QorISketch_var(static_cast<QorBaseUnknown*>(arcSketch))->GetWFFactory();
  ASSERT_TRUE(af->CreateArc(af->CreatePoint(36, 0), af->CreatePoint(30, 6), af->CreatePoint(24, 0), 1));
  arcSketch->Update(QorIDomain_var());
  QorISpecObject_var arcEdge = arcSketch;
  for (double side : {1.0, -1.0}) {
    QorISpecObject_var t2 = sf->CreateSketch(QorMathPoint(0, 0, -25), QorMathDirection(1, 0, 0),
                                             QorMathDirection(0, side, 0), QorISpecObject_var());
    QorListValQorBaseUnknown_var o;
    ASSERT_TRUE(QorISketch_var(static_cast<QorBaseUnknown*>(t2))->GetWFFactory()->CreateProjection(arcEdge, o, 0));
    ASSERT_EQ(o.Size(), 4) << side;  // the arc's ends, its centre and the arc
    QorI2DCircle_var arc(o[4].Ptr());
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->IsArc(), 1);
    EXPECT_NEAR(arc->GetRadius(), 6.0, 1e-6);
    double a1, a2;
    ASSERT_EQ(arc->GetLimits(a1, a2), S_OK);
    EXPECT_NEAR(a2 - a1, M_PI, 1e-6) << side;
    // Its middle is the projection of the edge's middle, (30, 6) in the part.
    arc->GetCenter(u, v);
    double am = 0.5 * (a1 + a2);
    EXPECT_NEAR(u + 6 * std::cos(am), 30.0, 1e-6) << side;
    EXPECT_NEAR(v + 6 * std::sin(am), 6.0 * side, 1e-6) << side;
    // The arc becomes an edge of the target's result.
    t2->Update(QorIDomain_var());
    QorBody* body = QorMfGetResultBody(t2);
    ASSERT_TRUE(body);
    QorListPtrQorCell edges;
    body->GetAllCells(edges, 1);
    ASSERT_EQ(edges.Size(), 1);
    EXPECT_NEAR(static_cast<QorEdge*>(edges[1])->GetLength(), 6 * M_PI, 1e-6);
  }

  // Seen edgewise (a sketch across the disc): the closed edge gives its end point only.
  QorISpecObject_var across = sf->CreateSketch(QorMathPoint(0, 0, 0), QorMathDirection(0, 1, 0),
                                               QorMathDirection(0, 0, 1), QorISpecObject_var());
  QorListValQorBaseUnknown_var o;
  ASSERT_TRUE(QorISketch_var(static_cast<QorBaseUnknown*>(across))->GetWFFactory()->CreateProjection(rim, o, 0));
  ASSERT_EQ(o.Size(), 2);
  EXPECT_TRUE(QorI2DPoint_var(o[1].Ptr()));
  EXPECT_TRUE(QorI2DPoint_var(o[2].Ptr()));
}

// Constraints that cannot hold: closing the edition answers E_FAIL without throwing, the points stay
// and the sketch carries the update error; once satisfiable, solving clears it.
TEST_F(SketchObjects, UnsatisfiableConstraintsKeepPositionsAndReportOnTheSketch)
{
  sk->OpenEdition();
  QorI2DLine_var l = fac->CreateLine(0, 0, 10, 0);
  QorI2DPoint_var a = QorI2DCurve_var(l.Ptr())->GetStartPoint(), b = QorI2DCurve_var(l.Ptr())->GetEndPoint();
  ASSERT_TRUE(fac->CreateConstraint(B(a), {}, {}, QorSkFix, 0, 0));
  QorICst_var d1 = fac->CreateConstraint(B(a), B(b), {}, QorSkDistance, 0, 1);
  QorICst_var d2 = fac->CreateConstraint(B(a), B(b), {}, QorSkDistance, 0, 1);
  ASSERT_TRUE(d1 && d2);
  d1->SetValue(12.0);
  d2->SetValue(20.0);
  HRESULT hr = S_OK;
  try {
    hr = sk->CloseEdition(0);
  } catch (QorError* e) {
    ADD_FAILURE() << "CloseEdition threw: " << Message(e);
  }
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(sk->IsInEdition(), 0);
  double u, v;
  Uv(b, u, v);
  EXPECT_DOUBLE_EQ(u, 10.0);
  EXPECT_DOUBLE_EQ(v, 0.0);
  QorMfErrUpdate* err = QorSpecGetUpdateError(static_cast<QorBaseUnknown*>(sketch));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->GetDiagnostic().ToUtf8(), std::string("Sketch : constraints cannot be satisfied."));
  EXPECT_EQ(sk->Solve(), 0);

  d2->SetValue(12.0);
  ASSERT_EQ(sk->Solve(), 1);
  Uv(b, u, v);
  EXPECT_NEAR(std::hypot(u, v), 12.0, 1e-5);
  EXPECT_FALSE(QorSpecGetUpdateError(static_cast<QorBaseUnknown*>(sketch)));
}

// Every closed chain of a sketch is a wire of its result, each edge keeping its element: two apart
// profiles make two wires, a profile with a hole two.
TEST_F(SketchObjects, EveryProfileIsAWireOfTheResult)
{
  struct Case {
    std::vector<std::array<double, 4>> rects;  // corners
  };
  for (const Case& c : {Case{{{0, 0, 10, 10}}}, Case{{{200, 0, 210, 10}, {220, 0, 230, 10}}},
                        Case{{{0, 0, 20, 10}, {2, 2, 6, 6}}}, Case{{{0, 0, 1, 1}, {3, 0, 4, 1}, {6, 0, 7, 1}}}}) {
    SCOPED_TRACE(c.rects.size());
    QorISpecObject_var s = NewSketch(0.0);
    QorISketch_var k(static_cast<QorBaseUnknown*>(s));
    k->OpenEdition();
    int lines = 0;
    for (const auto& r : c.rects) {
      const double u[4] = {r[0], r[2], r[2], r[0]}, v[4] = {r[1], r[1], r[3], r[3]};
      for (int i = 0; i < 4; ++i) lines += k->CreateLine(u[i], v[i], u[(i + 1) % 4], v[(i + 1) % 4]) ? 1 : 0;
    }
    k->CloseEdition(0);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var()), S_OK);
    s->Update(QorIDomain_var());
    QorBody* result = QorMfGetResultBody(s);
    ASSERT_TRUE(result);
    EXPECT_EQ(k->GetDomainCount(), int(c.rects.size()));
    EXPECT_EQ(result->GetNumberOfDomains(), int(c.rects.size()));
    QorListPtrQorCell edges;
    result->GetAllCells(edges, 1);
    ASSERT_EQ(edges.Size(), lines);
    for (int i = 1; i <= edges.Size(); ++i) EXPECT_TRUE(static_cast<QorEdge*>(edges[i])->GetSourceCurve()) << i;
  }
}

// An open profile is one wire whatever order and way its curves were drawn in: a curve drawn before the
// one it follows, or running against it, joins the same chain, its edges end to end.
TEST_F(SketchObjects, AnOpenProfileIsOneWireWhateverTheOrderOfItsCurves)
{
  // Three lines (0,0)-(5,0)-(5,5)-(0,5), each as (u1, v1, u2, v2), in several orders and ways.
  const std::vector<std::vector<std::array<double, 4>>> cases = {
      {{0, 0, 5, 0}, {5, 0, 5, 5}, {5, 5, 0, 5}},
      {{5, 0, 5, 5}, {0, 0, 5, 0}, {5, 5, 0, 5}},
      {{5, 5, 5, 0}, {5, 0, 0, 0}, {5, 5, 0, 5}},
      {{5, 5, 0, 5}, {5, 0, 5, 5}, {0, 0, 5, 0}},
      {{5, 0, 5, 5}, {5, 0, 0, 0}, {5, 5, 0, 5}},
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    QorISpecObject_var s = NewSketch(0.0);
    QorISketch_var k(static_cast<QorBaseUnknown*>(s));
    k->OpenEdition();
    for (const auto& l : cases[c]) ASSERT_TRUE(k->CreateLine(l[0], l[1], l[2], l[3]));
    k->CloseEdition(0);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(s))->Insert(QorISpecObject_var()), S_OK);
    s->Update(QorIDomain_var());
    EXPECT_EQ(k->GetDomainCount(), 1);
    EXPECT_EQ(k->IsClosed(), 0);
    QorBody* result = QorMfGetResultBody(s);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetNumberOfDomains(), 1);
    QorDomain* wire = result->GetDomain(1);
    ASSERT_EQ(wire->GetNumberOfCells(), 3);
    // Each edge, the way the wire runs it, starts where the one before ends.
    auto end = [&](int i, bool start) {
      short o = 1;
      auto* e = static_cast<QorEdge*>(wire->GetCell(i, &o));
      return ((o == 1) == start ? e->GetStartVertex() : e->GetEndVertex())->GetMathPoint();
    };
    for (int i = 2; i <= 3; ++i) EXPECT_LT(end(i, true).DistanceTo(end(i - 1, false)), 1e-9) << i;
  }
}
