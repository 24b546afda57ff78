// Pair relation of two prepared solids over the kernel.
#include "QorIntCollision/QorIntKernel.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Curve.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QorIntKernel
{
namespace
{
bool Finite(const gp_Pnt& p) { return std::isfinite(p.X()) && std::isfinite(p.Y()) && std::isfinite(p.Z()); }

double ShapeVolume(const TopoDS_Shape& s)
{
  GProp_GProps props;
  BRepGProp::VolumeProperties(s, props);
  return props.Mass();
}

bool ClosedSolid(const TopoDS_Shape& iSolid)
{
  bool any = false;
  for (TopExp_Explorer e(iSolid, TopAbs_SHELL); e.More(); e.Next()) {
    if (!BRep_Tool::IsClosed(e.Current())) return false;
    any = true;
  }
  return any;
}

// One solid as it stands, several in a compound.
TopoDS_Shape Assemble(const std::vector<TopoDS_Shape>& iSolids)
{
  if (iSolids.size() == 1) return iSolids.front();
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const TopoDS_Shape& s : iSolids) b.Add(c, s);
  return c;
}

// Adds every vertex of a shape to a box (shapes whose geometry gives no box).
void AddVertices(const TopoDS_Shape& s, Bnd_Box& ioBox)
{
  for (TopExp_Explorer e(s, TopAbs_VERTEX); e.More(); e.Next()) ioBox.Add(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())));
}
}  // namespace

double Solid::Volume()
{
  if (volume >= 0. || std::isnan(volume)) return volume;
  // Outward solids (a reversed solid has a negative volume).
  bool reversed = false;
  volume = 0.;
  for (TopoDS_Shape& s : solids) {
    double v = ShapeVolume(s);
    if (v < 0.) s.Reverse(), v = -v, reversed = true;
    volume += v;
  }
  if (!std::isfinite(volume)) volume = std::nan("");
  if (reversed) {
    shape = Assemble(solids);
    classifier.reset();
  }
  return volume;
}

double Solid::Area()
{
  if (area < 0.) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    area = std::abs(props.Mass());
  }
  return area;
}

bool Solid::FarFrom(const Bnd_Box& iBox, double iMargin)
{
  if (faceBoxes.empty())
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
      faceBoxes.emplace_back();
      BRepBndLib::Add(e.Current(), faceBoxes.back());
    }
  Bnd_Box grown = iBox;
  grown.Enlarge(iMargin);
  for (const Bnd_Box& f : faceBoxes)
    if (!f.IsOut(grown)) return false;
  return true;
}

TopAbs_State Solid::StateAwayFromBoundary(const Bnd_Box& iBox, double iMargin, double iTolerance)
{
  if (iBox.IsVoid() || box.IsVoid() || box.IsOut(iBox)) return TopAbs_UNKNOWN;
  double a0, b0, c0, a1, b1, c1, x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  iBox.Get(a0, b0, c0, a1, b1, c1);
  if (a0 < x0 || b0 < y0 || c0 < z0 || a1 > x1 || b1 > y1 || c1 > z1) return TopAbs_UNKNOWN;
  if (!cells || cells->margin < iMargin) {
    // Cells of about 1/48 of the box's largest side, at most 48 along an axis.
    auto c = std::make_unique<Cells>();
    c->margin = iMargin;
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    const double side = std::max({x1 - x0, y1 - y0, z1 - z0}) / 48.;
    if (!(side > 0.) || !std::isfinite(side)) return TopAbs_UNKNOWN;
    for (int k = 0; k < 3; ++k) {
      c->count[k] = std::clamp(int(std::ceil((hi[k] - lo[k]) / side)), 1, 48);
      c->origin[k] = lo[k];
      c->size[k] = std::max((hi[k] - lo[k]) / c->count[k], 1e-9);
    }
    const int nx = c->count[0], ny = c->count[1], nz = c->count[2];
    c->region.assign(size_t(nx) * ny * nz, 0);
    auto index = [&](int i, int j, int k) { return (size_t(k) * ny + j) * nx + i; };
    auto cell = [&](double v, int k) { return std::clamp(int(std::floor((v - c->origin[k]) / c->size[k])), 0, c->count[k] - 1); };
    FarFrom(iBox, iMargin);  // the face boxes
    for (const Bnd_Box& f : faceBoxes) {
      Bnd_Box g = f;
      g.Enlarge(iMargin);
      double f0[3], f1[3];
      g.Get(f0[0], f0[1], f0[2], f1[0], f1[1], f1[2]);
      for (int k = cell(f0[2], 2); k <= cell(f1[2], 2); ++k)
        for (int j = cell(f0[1], 1); j <= cell(f1[1], 1); ++j)
          for (int i = cell(f0[0], 0); i <= cell(f1[0], 0); ++i) c->region[index(i, j, k)] = -1;
    }
    // Connected regions of the cells away from the boundary (faces shared).
    for (size_t start = 0; start < c->region.size(); ++start) {
      if (c->region[start] != 0) continue;
      const int id = int(c->first.size()) + 1;
      c->first.push_back(int(start));
      c->state.push_back(0);
      std::vector<size_t> stack{start};
      c->region[start] = id;
      while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        const int i = int(at % nx), j = int(at / nx % ny), k = int(at / (size_t(nx) * ny));
        const int next[6][3] = {{i - 1, j, k}, {i + 1, j, k}, {i, j - 1, k}, {i, j + 1, k}, {i, j, k - 1}, {i, j, k + 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[0] >= nx || n[1] >= ny || n[2] >= nz) continue;
          const size_t m = index(n[0], n[1], n[2]);
          if (c->region[m] != 0) continue;
          c->region[m] = id;
          stack.push_back(m);
        }
      }
    }
    // Region numbers from 0 (0 marked the cells not reached yet).
    for (int& r : c->region)
      if (r > 0) --r;
    cells = std::move(c);
  }
  Cells& c = *cells;
  const int nx = c.count[0], ny = c.count[1];
  auto cell = [&](double v, int k) { return std::clamp(int(std::floor((v - c.origin[k]) / c.size[k])), 0, c.count[k] - 1); };
  int found = -1;
  for (int k = cell(c0, 2); k <= cell(c1, 2); ++k)
    for (int j = cell(b0, 1); j <= cell(b1, 1); ++j)
      for (int i = cell(a0, 0); i <= cell(a1, 0); ++i) {
        const int r = c.region[(size_t(k) * ny + j) * nx + i];
        if (r < 0) return TopAbs_UNKNOWN;
        found = r;
      }
  if (found < 0) return TopAbs_UNKNOWN;
  if (!c.state[size_t(found)]) {
    const int at = c.first[size_t(found)];
    const gp_Pnt centre(c.origin[0] + (at % nx + 0.5) * c.size[0], c.origin[1] + (at / nx % ny + 0.5) * c.size[1],
                        c.origin[2] + (at / (nx * ny) + 0.5) * c.size[2]);
    const TopAbs_State s = Classify(centre, iTolerance);
    if (s != TopAbs_IN && s != TopAbs_OUT) return TopAbs_UNKNOWN;
    c.state[size_t(found)] = s == TopAbs_IN ? 1 : 2;
  }
  return c.state[size_t(found)] == 1 ? TopAbs_IN : TopAbs_OUT;
}

TopAbs_State Solid::Classify(const gp_Pnt& iPoint, double iTolerance)
{
  if (!classifier) {
    Volume();
    classifier = std::make_unique<BRepClass3d_SolidClassifier>();
    classifier->Load(shape);
  }
  classifier->Perform(iPoint, iTolerance);
  return classifier->State();
}

bool Prepare(const TopoDS_Shape& iShape, Solid& oSolid, std::string& oWhy)
{
  oSolid = Solid();
  if (iShape.IsNull()) {
    oWhy = "no shape";
    return false;
  }
  try {
    std::vector<TopoDS_Shape> solids;
    Bnd_Box open;
    for (TopExp_Explorer e(iShape, TopAbs_SOLID); e.More(); e.Next()) {
      if (ClosedSolid(e.Current())) solids.push_back(e.Current());
      else BRepBndLib::Add(e.Current(), open), AddVertices(e.Current(), open);
    }
    // Faces outside solids: sewn, each closed shell made a solid.
    BRepBuilderAPI_Sewing sewing;
    int faces = 0;
    for (TopExp_Explorer e(iShape, TopAbs_FACE, TopAbs_SOLID); e.More(); e.Next(), ++faces) sewing.Add(e.Current());
    if (faces) {
      sewing.Perform();
      TopoDS_Shape sewn = sewing.SewedShape();
      int shells = 0;
      for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next(), ++shells) {
        if (BRep_Tool::IsClosed(e.Current())) {
          BRepBuilderAPI_MakeSolid make(TopoDS::Shell(e.Current()));
          if (make.IsDone()) solids.push_back(make.Solid());
        } else {
          BRepBndLib::Add(e.Current(), open);
          AddVertices(e.Current(), open);
        }
      }
      for (TopExp_Explorer e(sewn, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next()) {
        BRepBndLib::Add(e.Current(), open);
        AddVertices(e.Current(), open);
      }
    }
    // Whatever stays open is compared through its box.
    if (!open.IsVoid()) {
      double x0, y0, z0, x1, y1, z1;
      open.Get(x0, y0, z0, x1, y1, z1);
      if (!Finite(gp_Pnt(x0, y0, z0)) || !Finite(gp_Pnt(x1, y1, z1))) {
        oWhy = "coordinates not finite";
        return false;
      }
      const double grow = 0.005;  // a flat piece still bounds a volume
      solids.push_back(BRepPrimAPI_MakeBox(gp_Pnt(x0 - grow, y0 - grow, z0 - grow),
                                           gp_Pnt(x1 + grow, y1 + grow, z1 + grow)).Solid());
      oSolid.boxed = true;
    }
    if (solids.empty()) {
      oWhy = "no solid, face or shell";
      return false;
    }
    oSolid.solids = solids;
    oSolid.shape = Assemble(solids);
    TopoDS_Compound boundary;
    BRep_Builder b;
    b.MakeCompound(boundary);
    for (TopExp_Explorer e(oSolid.shape, TopAbs_SHELL); e.More(); e.Next()) b.Add(boundary, e.Current());
    oSolid.boundary = boundary;
    BRepBndLib::Add(oSolid.shape, oSolid.box);
    TopExp_Explorer v(oSolid.shape, TopAbs_VERTEX);
    if (oSolid.box.IsVoid() || !v.More()) {
      oWhy = "no vertex";
      return false;
    }
    oSolid.probe = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
    double x0, y0, z0, x1, y1, z1;
    oSolid.box.Get(x0, y0, z0, x1, y1, z1);
    if (!Finite(gp_Pnt(x0, y0, z0)) || !Finite(gp_Pnt(x1, y1, z1)) || !Finite(oSolid.probe)) {
      oWhy = "coordinates not finite";
      return false;
    }
    return true;
  } catch (const Standard_Failure& f) {
    oWhy = std::string("kernel failure: ") + (f.GetMessageString() ? f.GetMessageString() : "");
    return false;
  }
}

double Tolerance(const Solid& iA, const Solid& iB)
{
  Bnd_Box u = iA.box;
  u.Add(iB.box);
  const double diagonal = u.IsVoid() ? 0. : std::sqrt(u.SquareExtent());
  return std::max(0.01, 1e-6 * diagonal);
}

namespace
{
// Code of a pair whose boundaries lie within eps, from the common volume.
// Vertices of a shape and the middles of its edges.
std::vector<gp_Pnt> Samples(const TopoDS_Shape& iShape)
{
  std::vector<gp_Pnt> points;
  for (TopExp_Explorer e(iShape, TopAbs_VERTEX); e.More(); e.Next())
    points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())));
  for (TopExp_Explorer e(iShape, TopAbs_EDGE); e.More(); e.Next()) {
    double first = 0., last = 0.;
    TopLoc_Location location;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(e.Current()), location, first, last);
    if (!curve.IsNull()) points.push_back(curve->Value((first + last) / 2).Transformed(location.Transformation()));
  }
  return points;
}

// A sample of the shape classified iState in the solid and farther than eps from its boundary. iFast: a
// sample in the solid's cells away from its boundary takes its region's state without the kernel.
bool Clearly(Solid& ioSolid, const std::vector<gp_Pnt>& iSamples, TopAbs_State iState, double iEps,
             gp_Pnt* oPoint = nullptr, bool iFast = false)
{
  for (const gp_Pnt& p : iSamples) {
    if (iFast) {
      Bnd_Box at;
      at.Add(p);
      at.Enlarge(iEps);
      if (iState == TopAbs_OUT && ioSolid.box.IsOut(at)) {  // outside the solid's box by more than eps
        if (oPoint) *oPoint = p;
        return true;
      }
      at = Bnd_Box();
      at.Add(p);
      const TopAbs_State s = ioSolid.StateAwayFromBoundary(at, iEps, iEps);
      if (s == iState) {
        if (oPoint) *oPoint = p;
        return true;
      }
      if (s != TopAbs_UNKNOWN) continue;
    }
    if (ioSolid.Classify(p, iEps) != iState) continue;
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(p).Vertex(), ioSolid.boundary, Extrema_ExtFlag_MIN);
    if (d.IsDone() && d.NbSolution() > 0 && d.Value() > iEps) {
      if (oPoint) *oPoint = p;
      return true;
    }
  }
  return false;
}

// A point of B deeper than eps inside A, one farther than eps outside A, and one of A farther than eps
// outside B: the interiors overlap beyond eps and neither contains the other (oPoint: the inner one).
bool ClearClash(Solid& ioA, Solid& ioB, double iEps, gp_Pnt& oPoint, bool iFast)
{
  const std::vector<gp_Pnt> b = Samples(ioB.shape);
  return Clearly(ioA, b, TopAbs_IN, iEps, &oPoint, iFast) && Clearly(ioA, b, TopAbs_OUT, iEps, nullptr, iFast) &&
         Clearly(ioB, Samples(ioA.shape), TopAbs_OUT, iEps, nullptr, iFast);
}

int TouchingCode(Solid& ioA, Solid& ioB, int iKind, double iEps, bool& oFailed)
{
  // Volume of a layer eps thick over the smaller boundary, at most 1 % of the smaller solid (a thin solid
  // lies wholly within eps of its boundary).
  if (!std::isfinite(ioA.Volume()) || !std::isfinite(ioB.Volume())) {
    oFailed = true;
    return 0;
  }
  const double tolerance =
    std::min(iEps * std::min(ioA.Area(), ioB.Area()), 0.01 * std::min(ioA.volume, ioB.volume));
  double common = -1.;
  try {
    BRepAlgoAPI_Common op(ioA.shape, ioB.shape);
    if (op.IsDone() && !op.HasErrors()) common = std::abs(ShapeVolume(op.Shape()));
  } catch (const Standard_Failure&) {
  }
  if (common >= 0. && std::isfinite(common)) {
    if (ioB.Volume() - common <= tolerance) return iKind == 2 ? 2 : -1;
    if (ioA.Volume() - common <= tolerance) return -2;
    return common > tolerance ? 1 : 2;
  }
  // The boolean failed: vertices of each classified in the other.
  oFailed = true;
  int bOut = 0, bIn = 0, aOut = 0, aIn = 0;
  for (TopExp_Explorer e(ioB.shape, TopAbs_VERTEX); e.More(); e.Next()) {
    TopAbs_State s = ioA.Classify(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())), iEps);
    bOut += s == TopAbs_OUT, bIn += s == TopAbs_IN;
  }
  for (TopExp_Explorer e(ioA.shape, TopAbs_VERTEX); e.More(); e.Next()) {
    TopAbs_State s = ioB.Classify(BRep_Tool::Pnt(TopoDS::Vertex(e.Current())), iEps);
    aOut += s == TopAbs_OUT, aIn += s == TopAbs_IN;
  }
  if (!bOut) return iKind == 2 ? 2 : -1;
  if (!aOut) return -2;
  return (bIn || aIn) ? 1 : 2;
}
}  // namespace

Relation Relate(Solid& ioA, Solid& ioB, int iKind, double iClearance, bool iPrune)
{
  Relation r;
  const double eps = Tolerance(ioA, ioB);
  const double margin = std::max(eps, iClearance);
  if (iPrune && ioA.box.Distance(ioB.box) > margin) return r;
  try {
    // A child in cells away from the parent's boundary: inside or outside as its region is (a parent
    // inside the child would put its boundary in the child's box).
    if (iPrune) {
      const TopAbs_State s = ioA.StateAwayFromBoundary(ioB.box, margin, eps);
      if (s == TopAbs_IN) {
        r.code = -1;
        r.point = ioB.probe;
        return r;
      }
      if (s == TopAbs_OUT) return r;
    }
    if (iPrune && ioA.FarFrom(ioB.box, margin)) {
      // The boundaries lie farther apart than the margin: nested or disjoint.
      if (ioA.Classify(ioB.probe, eps) == TopAbs_IN) r.code = -1, r.point = ioB.probe;
      else if (ioB.Classify(ioA.probe, eps) == TopAbs_IN) r.code = -2, r.point = ioA.probe;
      return r;
    }
    // Pruning: a clear clash is found before the distance (the boundaries of a solid with a point clearly
    // inside and one clearly outside the other meet); without pruning, only once the boundaries meet.
    if (iPrune && ClearClash(ioA, ioB, eps, r.point, true)) {
      r.code = 1;
      return r;
    }
    BRepExtrema_DistShapeShape distance(ioA.boundary, ioB.boundary, Extrema_ExtFlag_MIN);
    if (!distance.IsDone() || distance.NbSolution() < 1 || !std::isfinite(distance.Value())) {
      r.failed = true;
      return r;
    }
    const double d = distance.Value();
    r.point = distance.PointOnShape2(1);
    if (d <= eps) {
      if (!iPrune && ClearClash(ioA, ioB, eps, r.point, false)) r.code = 1;
      else r.code = TouchingCode(ioA, ioB, iKind, eps, r.failed);
      return r;
    }
    if (ioA.Classify(ioB.probe, eps) == TopAbs_IN) {
      r.code = -1;
      r.point = ioB.probe;
    } else if (ioB.Classify(ioA.probe, eps) == TopAbs_IN) {
      r.code = -2;
      r.point = ioA.probe;
    } else if (iClearance > 0. && d <= iClearance) {
      r.code = 3;
    }
  } catch (const Standard_Failure&) {
    r = Relation();
    r.failed = true;
  }
  return r;
}
}  // namespace QorIntKernel
