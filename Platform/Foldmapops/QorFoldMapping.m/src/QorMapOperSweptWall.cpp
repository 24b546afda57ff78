// Swept-wall mapping: the formed swept surface of a flange and its flat development.
#include "Foldmapops/QorMapOperators.h"
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <ShapeFix_Wire.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <cmath>
#include <memory>
#include <vector>

// Builds two spline surfaces that share one (u, v) parametrisation, the bent wall and its unrolled
// strip, and moves bodies between them by keeping their curves in (u, v). Run samples the guides
// and the profile, lays out two grids of equal size, fits them and stores the bodies and journals
// that the getters hand out. MapBody takes its surfaces as arguments, so it needs no prior Run,
// but the two must correspond in (u, v). The destructor removes from the factory the built bodies
// that no getter handed out.
QOR_IMPLEMENT_CLASS_NOCREATE(QorMapOperSweptWall, QorGeometry, QorKindClass, "QorNull", "Foldmapops")

class QorSweptWallData {
public:
  // The three input bodies are counted references, added in the constructor and released in the
  // destructor. They may be null, and Run then returns 1.
  QorBody* formGuide = nullptr;
  QorBody* flatGuide = nullptr;
  QorBody* profile = nullptr;
  int flag = 0;
  // n1 goes with the formed guide and n2 with the flat one; crossed with the guide tangents they
  // give the directions across the guides.
  QorMathDirection n1, n2;
  double thickness = 0.0;
  // Belongs to the caller and may be null; the operator reports to it but does not delete it.
  QorTpkJournalList* journal = nullptr;
  QorBody* result = nullptr;
  QorBody* formSurface = nullptr;
  QorBody* flatSurface = nullptr;
  bool resultTaken = false, formTaken = false, flatTaken = false;
  QorTpkJournalList formJournal, flatJournal;
};

namespace
{
// Returns the wire at index domain, counted from 0 in explorer order. The loose-edge fallback
// serves index 0 alone, so domain 1 on a body with a single wire gives a null wire.
TopoDS_Wire WireOf(QorBody* b, int domain = 0)
{
  TopoDS_Shape s = QorOcct::BodyShape(b);
  int k = 0;
  for (TopExp_Explorer ex(s, TopAbs_WIRE); ex.More(); ex.Next(), ++k)
    if (k == domain) return TopoDS::Wire(ex.Current());
  // Loose edges of the body: one wire.
  BRep_Builder bb;
  TopoDS_Wire w;
  bb.MakeWire(w);
  // MakeWire already makes w non-null, so this flag is what tells a body without edges from a
  // usable one.
  bool any = false;
  for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
    bb.Add(w, ex.Current());
    any = true;
  }
  return any && domain == 0 ? w : TopoDS_Wire();
}

// Points and tangents of a wire at equal arc-length steps.
struct Sampled {
  std::vector<gp_Pnt> p;
  std::vector<gp_Vec> t;
  double length = 0.0;
};

Sampled Sample(const TopoDS_Wire& w, int n, bool reversed = false)
{
  Sampled s;
  // Standard_True makes the parameter the arc length along the whole wire, so b - a is its length.
  // A wire 48 long with n = 24 is sampled every 2 units, at 25 points.
  BRepAdaptor_CompCurve c(w, Standard_True);
  double a = c.FirstParameter(), b = c.LastParameter();
  s.length = b - a;
  for (int i = 0; i <= n; ++i) {
    double t = reversed ? b - (b - a) * i / n : a + (b - a) * i / n;
    gp_Pnt p;
    gp_Vec d;
    c.D1(t, p, d);
    // Tangents follow the running direction of the samples, so the first one leads away from the
    // first point in a reversed wire too.
    if (reversed) d.Reverse();
    s.p.push_back(p);
    // A vanishing derivative has no direction; the X axis stands in, which avoids a division by
    // zero and keeps p and t equally long.
    s.t.push_back(d.Magnitude() > 1e-12 ? d.Normalized() : gp_Vec(1, 0, 0));
  }
  return s;
}

Handle(Geom_Surface) Fit(const TColgp_Array2OfPnt& grid)
{
  // Isoparametric fitting spaces the parameters evenly whatever the distances between points, so
  // equal grid indices get equal (u, v) on the formed and flat surfaces. MapBody relies on this;
  // chord-length parameters would differ between a bent and a straight grid.
  GeomAPI_PointsToBSplineSurface fit(grid, Approx_IsoParametric, 3, 8, GeomAbs_C2, 1e-6);
  if (!fit.IsDone()) return Handle(Geom_Surface)();
  return Handle(Geom_Surface)(fit.Surface().get());
}

Handle(Geom_Surface) SurfaceOf(QorBody* b)
{
  if (!b) return Handle(Geom_Surface)();
  for (TopExp_Explorer ex(QorOcct::BodyShape(b), TopAbs_FACE); ex.More(); ex.Next())
    return BRep_Tool::Surface(TopoDS::Face(ex.Current()));
  return Handle(Geom_Surface)();
}
} // namespace

QorMapOperSweptWall::QorMapOperSweptWall(QorGeoFactory* iFactory, QorBody* iFormGuide, QorBody* iFlatGuide,
                                         QorBody* iFormProfile, int iFlag, const QorMathDirection& iFirstNormal,
                                         const QorMathDirection& iSecondNormal, double iThickness, QorTpkJournalList* iJournal)
    : QorGeometry(iFactory), _d(new QorSweptWallData)
{
  _d->formGuide = iFormGuide;
  _d->flatGuide = iFlatGuide;
  _d->profile = iFormProfile;
  for (QorBody* b : {iFormGuide, iFlatGuide, iFormProfile})
    if (b) b->AddRef();
  _d->flag = iFlag;
  _d->n1 = iFirstNormal;
  _d->n2 = iSecondNormal;
  _d->thickness = iThickness;
  _d->journal = iJournal;
}

// With no guides or profile stored, Run on this operator returns 1, while MapBody remains usable.
QorMapOperSweptWall::QorMapOperSweptWall(QorGeoFactory* iFactory, int iFlag, QorTpkJournalList* iJournal)
    : QorGeometry(iFactory), _d(new QorSweptWallData)
{
  _d->flag = iFlag;
  _d->journal = iJournal;
}

QorMapOperSweptWall::~QorMapOperSweptWall()
{
  QorGeoFactory* f = GetContainer();
  for (auto p : {std::make_pair(_d->result, _d->resultTaken), std::make_pair(_d->formSurface, _d->formTaken),
                 std::make_pair(_d->flatSurface, _d->flatTaken)})
    if (p.first) {
      // Remove comes before Release so that the body is still referenced while the factory handles
      // it. A body that was handed out stays in the factory and loses just this operator's
      // reference.
      if (!p.second && f) f->Remove(p.first, 0);
      p.first->Release();
    }
  for (QorBody* b : {_d->formGuide, _d->flatGuide, _d->profile})
    if (b) b->Release();
  delete _d;
}

int QorMapOperSweptWall::Run()
{
  QorGeoFactory* f = GetContainer();
  if (!f || !_d->formGuide || !_d->flatGuide || !_d->profile) return 1;
  try {
    TopoDS_Wire gf = WireOf(_d->formGuide), gp = WireOf(_d->flatGuide), pr = WireOf(_d->profile, 0);
    if (gf.IsNull() || gp.IsNull() || pr.IsNull()) return 1;
    // Both guides get the same number of steps, so sample i of one answers sample i of the other
    // even when their lengths differ: guides of 240 and 252 pair the points at 10 i and 10.5 i.
    const int nu = 24, nv = 24;
    Sampled G = Sample(gf, nu);
    Sampled H = Sample(gp, nu);
    // The profile runs from its end at the guide.
    BRepAdaptor_CompCurve pc(pr, Standard_True);
    // If the first end is 30 from the guide's start and the last end 0, rev is true and P.p[0]
    // becomes the last end.
    bool rev = pc.Value(pc.LastParameter()).Distance(G.p[0]) < pc.Value(pc.FirstParameter()).Distance(G.p[0]);
    Sampled P = Sample(pr, nv, rev);
    gp_Vec D = QorOcct::Vec(_d->n1), D2 = QorOcct::Vec(_d->n2);
    // Profile in the guide's frame where it meets the guide (tangent, view normal, binormal), swept from
    // the guide's start: the formed surface lies along the guide whatever point the profile was drawn at.
    BRepAdaptor_CompCurve gc(gf, Standard_True);
    // The guide's start serves as fallback when the search finds no extremum, as can happen when
    // the closest point is an end of the guide.
    double at = gc.FirstParameter();
    Extrema_ExtPC onGuide(P.p[0], gc);
    if (onGuide.IsDone() && onGuide.NbExt() > 0) {
      // Extrema are numbered from 1 and can include locally farthest points, hence the search for
      // the smallest squared distance.
      int nearest = 1;
      for (int k = 2; k <= onGuide.NbExt(); ++k)
        if (onGuide.SquareDistance(k) < onGuide.SquareDistance(nearest)) nearest = k;
      at = onGuide.Point(nearest).Parameter();
    }
    gp_Pnt origin;
    gp_Vec T0;
    gc.D1(at, origin, T0);
    if (T0.Magnitude() < 1e-12) return 1;
    T0.Normalize();
    gp_Vec B0 = T0.Crossed(D);
    // A tangent parallel to the normal leaves no direction across the guide, so no frame can be
    // built.
    if (B0.Magnitude() < 1e-9) return 1;
    B0.Normalize();
    std::vector<gp_XYZ> local;
    for (const gp_Pnt& q : P.p) {
      // The coordinates run along the tangent, the normal and the binormal. Applied to the frame
      // at another guide sample, they carry the profile there: (0, 5, 12) is again 5 along D and
      // 12 along B.
      gp_Vec v(origin, q);
      local.emplace_back(v.Dot(T0), v.Dot(D), v.Dot(B0));
    }
    TColgp_Array2OfPnt form(1, nu + 1, 1, nv + 1), flat(1, nu + 1, 1, nv + 1);
    // The side the profile leaves the guide towards, kept in the development: its tangent there (a short
    // bend followed by a leg turned back over the sheet is across the guide again at the first sample);
    // a profile leaving square to the sheet, where it first moves across the guide, else where it ends.
    const double leaving = P.t[0].Dot(B0);
    double side = local.back().Z() >= 0.0 ? 1.0 : -1.0;
    if (std::fabs(leaving) > 1e-6) {
      side = leaving > 0.0 ? 1.0 : -1.0;
    } else {
      // With Z values 0, 0, -0.3, 4 the third sample decides and side becomes -1, although the
      // profile ends on the positive side.
      for (const gp_XYZ& l : local)
        if (std::fabs(l.Z() - local.front().Z()) > Precision::Confusion()) {
          side = l.Z() > local.front().Z() ? 1.0 : -1.0;
          break;
        }
    }
    for (int i = 0; i <= nu; ++i) {
      // D stays fixed while the tangent turns along the guide, so the binormal is found anew at
      // each sample.
      gp_Vec T = G.t[i], B = T.Crossed(D);
      B.Normalize();
      gp_Vec w = H.t[i].Crossed(D2);
      if (w.Magnitude() < 1e-9) return 1;
      w.Normalize();
      w *= side;
      for (int j = 0; j <= nv; ++j) {
        const gp_XYZ& l = local[j];
        form(i + 1, j + 1) = G.p[i].Translated(T * l.X() + D * l.Y() + B * l.Z());
        // The distance from the flat guide is the arc length run along the profile. For a profile
        // 48 long, column j = 6 lies 12 from the guide, on the side chosen above.
        flat(i + 1, j + 1) = H.p[i].Translated(w * (P.length * j / nv));
      }
    }
    Handle(Geom_Surface) sf = Fit(form), sp = Fit(flat);
    if (sf.IsNull() || sp.IsNull()) return 1;
    TopoDS_Face ff = BRepBuilderAPI_MakeFace(sf, Precision::Confusion()).Face();
    TopoDS_Face fp = BRepBuilderAPI_MakeFace(sp, Precision::Confusion()).Face();
    // A second face on the flat surface gives the result body a face of its own, apart from the
    // one in the flat surface body.
    TopoDS_Face rf = BRepBuilderAPI_MakeFace(sp, Precision::Confusion()).Face();
    _d->formSurface = QorOcct::MakeBody(f, ff);
    _d->flatSurface = QorOcct::MakeBody(f, fp);
    _d->result = QorOcct::MakeBody(f, rf);
    for (QorBody* b : {_d->formSurface, _d->flatSurface, _d->result}) b->AddRef();
    QorListPtrQorGeometry fromForm, fromFlat;
    QorListPtrQorCell edges;
    _d->formGuide->GetAllCells(edges, 1);
    _d->profile->GetAllCells(edges, 1);
    for (QorCell* c : edges) fromForm.Append(c);
    // Emptied so that the formed guide and profile edges do not also become parents of the flat
    // face.
    edges.RemoveAll();
    _d->flatGuide->GetAllCells(edges, 1);
    for (QorCell* c : edges) fromFlat.Append(c);
    _d->formJournal.ReportCreation(fromForm, QorOcct::Cell(f, ff).Ptr());
    _d->flatJournal.ReportCreation(fromFlat, QorOcct::Cell(f, fp).Ptr());
    if (_d->journal) _d->journal->Report(QorTpkModification, QorOcct::Cell(f, ff).Ptr(), QorOcct::Cell(f, rf).Ptr());
    return 0;
  } catch (Standard_Failure&) {
    return 1;
  }
}

QorBody* QorMapOperSweptWall::GetResult()
{
  // Asking for the body hands it over: the destructor then leaves it in the factory. The other two
  // body getters work the same way.
  _d->resultTaken = true;
  return _d->result;
}

QorBody* QorMapOperSweptWall::GetFormSplineSurface()
{
  _d->formTaken = true;
  return _d->formSurface;
}

QorBody* QorMapOperSweptWall::GetFlatSplineSurface()
{
  _d->flatTaken = true;
  return _d->flatSurface;
}

// Both journals live inside the operator's data, so these pointers are valid just as long as the
// operator.
QorTpkJournalList* QorMapOperSweptWall::GetFormJournal() const { return &_d->formJournal; }
QorTpkJournalList* QorMapOperSweptWall::GetFlatJournal() const { return &_d->flatJournal; }

QorBody* QorMapOperSweptWall::MapBody(QorBody* iBody, QorBody* iFormSurface, QorBody* iFlatSurface, QorBody* iSecondBody,
                                      int iFlag)
{
  QorGeoFactory* f = GetContainer();
  if (!f || !iBody) return nullptr;
  try {
    Handle(Geom_Surface) sf = SurfaceOf(iFormSurface), sp = SurfaceOf(iFlatSurface);
    if (sf.IsNull() || sp.IsNull()) return nullptr;
    // Flag 0 maps from the formed surface to the flat one, and any other value maps back.
    Handle(Geom_Surface) from = iFlag == 0 ? sf : sp, to = iFlag == 0 ? sp : sf;
    QorBody* srcSurface = iFlag == 0 ? iFormSurface : iFlatSurface;
    TopoDS_Shape body = QorOcct::BodyShape(iBody);
    // The footprint on the source surface: the body's faces on it, else the part of it inside the body.
    std::vector<TopoDS_Face> prints;
    // Handles are compared, so a match means the very same surface object. If no face matches,
    // even one lying on an equal surface, the intersection below supplies the footprint.
    for (TopExp_Explorer ex(body, TopAbs_FACE); ex.More(); ex.Next())
      if (BRep_Tool::Surface(TopoDS::Face(ex.Current())) == from) prints.push_back(TopoDS::Face(ex.Current()));
    if (prints.empty()) {
      BRepAlgoAPI_Common common(QorOcct::BodyShape(srcSurface), body);
      common.SetFuzzyValue(1e-5);
      if (!common.IsDone()) return nullptr;
      for (TopExp_Explorer ex(common.Shape(), TopAbs_FACE); ex.More(); ex.Next()) prints.push_back(TopoDS::Face(ex.Current()));
    }
    if (prints.empty()) return nullptr;
    // Each point S_from(u, v) goes to S_to(u, v): the faces keep their curves in (u, v).
    BRep_Builder b;
    // Old vertices and edges to their images. The keys ignore orientation, so an edge that two
    // faces use in opposite directions is built once and the new faces share it.
    TopTools_DataMapOfShapeShape vmap, emap;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    std::vector<std::pair<TopoDS_Face, TopoDS_Face>> images;
    for (const TopoDS_Face& pf : prints) {
      // The forward copy keeps the face's own orientation out of its wires and edges; it is put
      // back once the new face is complete.
      TopoDS_Face fwd = TopoDS::Face(pf.Oriented(TopAbs_FORWARD));
      TopoDS_Face nf;
      b.MakeFace(nf, to, Precision::Confusion());
      for (TopoDS_Iterator wi(fwd); wi.More(); wi.Next()) {
        TopoDS_Wire nw;
        b.MakeWire(nw);
        // Standard_False leaves the wire's orientation out of the edges. It is applied once, when
        // the wire joins the face; composing it here as well would cancel it for a reversed wire.
        for (TopoDS_Iterator ei(wi.Value(), Standard_False); ei.More(); ei.Next()) {
          TopoDS_Edge e = TopoDS::Edge(ei.Value().Oriented(TopAbs_FORWARD));
          TopoDS_Edge ne;
          if (const TopoDS_Shape* done = emap.Seek(e)) {
            ne = TopoDS::Edge(*done);
          } else {
            double t0, t1;
            Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(e, fwd, t0, t1);
            if (c2.IsNull()) return nullptr;
            b.MakeEdge(ne);
            b.UpdateEdge(ne, c2, to, TopLoc_Location(), Precision::Confusion());
            b.Range(ne, t0, t1);
            TopoDS_Vertex v1, v2;
            // As e is forward, v1 lies at t0 and v2 at t1. On a closed edge both are the same
            // vertex, and the second pass finds its image already in vmap.
            TopExp::Vertices(e, v1, v2);
            for (int k = 0; k < 2; ++k) {
              TopoDS_Vertex v = k == 0 ? v1 : v2;
              TopoDS_Vertex nv;
              if (const TopoDS_Shape* dv = vmap.Seek(v)) {
                nv = TopoDS::Vertex(*dv);
              } else {
                gp_Pnt2d uv = c2->Value(k == 0 ? t0 : t1);
                b.MakeVertex(nv, to->Value(uv.X(), uv.Y()), Precision::Confusion());
                vmap.Bind(v, nv);
              }
              b.Add(ne, nv.Oriented(k == 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
            }
            // Up to here the edge has just its (u, v) curve; the space curve is derived from that
            // and the target surface.
            BRepLib::BuildCurve3d(ne, 1e-6);
            emap.Bind(e, ne);
          }
          b.Add(nw, ne.Oriented(ei.Value().Orientation()));
        }
        b.Add(nf, nw.Oriented(wi.Value().Orientation()));
      }
      nf.Orientation(pf.Orientation());
      b.Add(shell, nf);
      images.emplace_back(pf, nf);
    }
    TopoDS_Shape result = shell;
    BRepLib::SameParameter(result, 1e-6);
    BRepLib::UpdateTolerances(result, Standard_False);
    if (iSecondBody) {
      TopoDS_Shape limit = QorOcct::BodyShape(iSecondBody);
      // A sheet or wire body encloses no volume and is ignored as a limit. If the intersection
      // fails or is null, the untrimmed result is kept.
      bool solid = false;
      for (TopExp_Explorer ex(limit, TopAbs_SOLID); ex.More(); ex.Next()) solid = true;
      if (solid) {
        BRepAlgoAPI_Common common(result, limit);
        common.SetFuzzyValue(1e-5);
        if (common.IsDone() && !common.Shape().IsNull()) result = common.Shape();
      }
    }
    QorBody* out = QorOcct::MakeBody(f, result);
    if (_d->journal)
      for (auto& im : images) {
        // A face of the body, else (a footprint cut from the source surface) that surface's face.
        QorCell* src = QorOcct::FindCell(f, im.first);
        if (!src) {
          QorListPtrQorCell sf;
          srcSurface->GetAllCells(sf, 2);
          // The list counts from 1, so this is the source surface's first face.
          if (sf.Size()) src = sf[1];
        }
        out->GetNumberOfCells(2);
        QorCell* dst = QorOcct::FindCell(f, im.second);
        if (src && dst) _d->journal->Report(QorTpkModification, src, dst);
      }
    return out;
  } catch (Standard_Failure&) {
    return nullptr;
  }
}

QorMapOperSweptWall* CreateQorMapOperSweptWall(QorGeoFactory* iFactory, QorBody* iFormGuide, QorBody* iFlatGuide,
                                               QorBody* iFormProfile, int iFlag, const QorMathDirection& iFirstNormal,
                                               const QorMathDirection& iSecondNormal, double iThickness,
                                               QorTpkJournalList* iJournal)
{
  auto* op = new QorMapOperSweptWall(iFactory, iFormGuide, iFlatGuide, iFormProfile, iFlag, iFirstNormal, iSecondNormal,
                                     iThickness, iJournal);
  QorGeoFactoryAdopt(iFactory, op, 1); // the factory holds it until the caller's Remove
  return op;
}

// Suits callers that already have both surfaces and need MapBody alone.
QorMapOperSweptWall* CreateQorMapOperSweptWall(QorGeoFactory* iFactory, int iFlag, QorTpkJournalList* iJournal)
{
  auto* op = new QorMapOperSweptWall(iFactory, iFlag, iJournal);
  QorGeoFactoryAdopt(iFactory, op, 1);
  return op;
}
