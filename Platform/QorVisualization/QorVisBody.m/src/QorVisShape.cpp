// Tessellation of kernel shapes and bodies into surfacic representations.
#include "QorVisualization/QorSurfacicRep.h"
#include "QorVisualization/QorVisAccuracy.h"
#include "QorVisualization/QorVisBody.h"
#include "QorVisualization/QorVisShape.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorOcct.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// v and n run in parallel, three floats per node. An entry of tri is the position of a node's x in
// v, not a node number, so v[o], v[o + 1] and v[o + 2] are read directly.
struct FaceMesh {
  std::vector<float> v, n;
  std::vector<int> tri; // float offsets
};

// An edge has no coordinates of its own: idx holds offsets into v of the face it borrows from, in
// the same form as tri. The face number counts only the faces that got a mesh, not the kernel's
// map of faces.
struct EdgeMesh {
  int face; // index into the face list
  std::vector<int> idx;
};

// Per-vertex normals: the area-weighted mean of the facet normals around each vertex.
void ComputeNormals(FaceMesh& m)
{
  m.n.assign(m.v.size(), 0.0f);
  for (std::size_t t = 0; t + 2 < m.tri.size(); t += 3) {
    const float* a = &m.v[std::size_t(m.tri[t])];
    const float* b = &m.v[std::size_t(m.tri[t + 1])];
    const float* c = &m.v[std::size_t(m.tri[t + 2])];
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product is left unnormalized: its length is twice the facet's area, which gives
    // the weighting when the sums are made below.
    float nx = e1[1] * e2[2] - e1[2] * e2[1], ny = e1[2] * e2[0] - e1[0] * e2[2], nz = e1[0] * e2[1] - e1[1] * e2[0];
    for (int k = 0; k < 3; ++k) {
      float* n = &m.n[std::size_t(m.tri[t + k])];
      n[0] += nx;
      n[1] += ny;
      n[2] += nz;
    }
  }
  for (std::size_t i = 0; i + 2 < m.n.size(); i += 3) {
    float l = std::sqrt(m.n[i] * m.n[i] + m.n[i + 1] * m.n[i + 1] + m.n[i + 2] * m.n[i + 2]);
    // A node of no triangle, or of zero-area ones only, keeps a zero normal instead of being
    // divided by zero.
    if (l > 0.0f) {
      m.n[i] /= l;
      m.n[i + 1] /= l;
      m.n[i + 2] /= l;
    }
  }
}

// Meshes a copy of the shape at a chordal deviation; faces and, when asked, edges.
void Tessellate(const TopoDS_Shape& iShape, double iSag, std::vector<FaceMesh>& oFaces, std::vector<EdgeMesh>* oEdges)
{
  // Meshing stores triangulations in the shape itself. The copy shares the geometry but takes no
  // mesh along, so the caller's shape stays as it was and each call meshes afresh at its own
  // deviation.
  TopoDS_Shape copy = BRepBuilderAPI_Copy(iShape, Standard_False, Standard_False).Shape();
  // The sag is an absolute length, not relative to edge size. The angular limit of 0.5 radian is
  // the same at every level, so it can keep curved faces finer than a coarse sag alone would.
  BRepMesh_IncrementalMesh mesher(copy, iSag, Standard_False, 0.5, Standard_False);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(copy, TopAbs_FACE, faces);
  // Indexed like the kernel's map, from 1, with slot 0 unused. -1 marks a face that gave no
  // triangles.
  std::vector<int> meshOfFace(std::size_t(faces.Extent()) + 1, -1);
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face& f = TopoDS::Face(faces(i));
    TopLoc_Location loc;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(f, loc);
    if (t.IsNull() || t->NbTriangles() == 0) continue;
    gp_Trsf tr = loc.Transformation();
    FaceMesh m;
    m.v.reserve(std::size_t(t->NbNodes()) * 3);
    for (int k = 1; k <= t->NbNodes(); ++k) {
      // Nodes are stored in the face's local frame; the location puts them in the shape's.
      gp_Pnt p = t->Node(k).Transformed(tr);
      m.v.insert(m.v.end(), {float(p.X()), float(p.Y()), float(p.Z())});
    }
    // Triangles follow the surface, not the face. Swapping two corners on a reversed face turns
    // the winding, and with it the normals computed from it afterwards.
    bool reversed = f.Orientation() == TopAbs_REVERSED;
    m.tri.reserve(std::size_t(t->NbTriangles()) * 3);
    for (int k = 1; k <= t->NbTriangles(); ++k) {
      int a, b, c;
      t->Triangle(k).Get(a, b, c);
      if (reversed) std::swap(b, c);
      // Kernel nodes count from 1: node 5 starts at float 3 * (5 - 1) = 12.
      m.tri.insert(m.tri.end(), {3 * (a - 1), 3 * (b - 1), 3 * (c - 1)});
    }
    ComputeNormals(m);
    meshOfFace[std::size_t(i)] = int(oFaces.size());
    oFaces.push_back(std::move(m));
  }
  if (!oEdges) return;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(copy, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edgeFaces.FindKey(i));
    if (BRep_Tool::Degenerated(e) || edgeFaces(i).IsEmpty()) continue;
    // An edge shared by several faces is output once, on the first face listed for it.
    const TopoDS_Face& f = TopoDS::Face(edgeFaces(i).First());
    int fi = faces.FindIndex(f);
    if (fi < 1 || meshOfFace[std::size_t(fi)] < 0) continue;
    TopLoc_Location loc;
    Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(f, loc);
    if (t.IsNull()) continue;
    // The polygon lists nodes of that face's triangulation, so the edge runs exactly along the
    // drawn facets. The offsets below hold because v was filled with every node in order.
    Handle(Poly_PolygonOnTriangulation) poly = BRep_Tool::PolygonOnTriangulation(e, t, loc);
    if (poly.IsNull() || poly->NbNodes() < 2) continue;
    EdgeMesh em;
    em.face = meshOfFace[std::size_t(fi)];
    for (int k = 1; k <= poly->NbNodes(); ++k) em.idx.push_back(3 * (poly->Node(k) - 1));
    oEdges->push_back(std::move(em));
  }
}

// All faces of a level in one face.
Qor3DFaceGP* Merge(std::vector<FaceMesh>& iFaces)
{
  FaceMesh all;
  for (FaceMesh& m : iFaces) {
    // The base counts floats, as the offsets do: after a first mesh of 4 nodes it is 12, and
    // offset 3 of the second becomes 15.
    int base = int(all.v.size());
    all.v.insert(all.v.end(), m.v.begin(), m.v.end());
    all.n.insert(all.n.end(), m.n.begin(), m.n.end());
    for (int o : m.tri) all.tri.push_back(base + o);
  }
  if (all.tri.empty()) return nullptr;
  return new Qor3DFaceGP(std::move(all.v), std::move(all.n), std::move(all.tri));
}

QorSurfacicRep* BuildShapeRep(const TopoDS_Shape& iShape, int iLODCount)
{
  if (iShape.IsNull()) return nullptr;
  Bnd_Box box;
  BRepBndLib::Add(iShape, box);
  if (box.IsVoid()) return nullptr;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  // Half the box's diagonal: a 20 x 10 x 5 box gives about 11.46. It sets the sag and, further
  // down, the bounding sphere.
  double radius = 0.5 * std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
  if (!std::isfinite(radius)) return nullptr;
  double sag = QorGet3DSagForSize(radius);

  std::vector<FaceMesh> faces;
  std::vector<EdgeMesh> edges;
  Tessellate(iShape, sag, faces, &edges);
  if (faces.empty()) return nullptr;

  // Every mesh is made before the representation, so that a kernel failure leaves nothing behind.
  std::vector<std::pair<double, std::vector<FaceMesh>>> lods;
  double lodSag = sag;
  for (int level = 0; level < iLODCount; ++level) {
    // Each level is four times coarser than the one before: a sag of 0.1 gives 0.4, then 1.6.
    // Levels carry no edges.
    lodSag *= 4.0;
    lods.emplace_back(lodSag, std::vector<FaceMesh>());
    Tessellate(iShape, lodSag, lods.back().second, nullptr);
  }

  auto* rep = new QorSurfacicRep;
  std::vector<Qor3DFaceGP*> gps;
  for (FaceMesh& m : faces) {
    // The vectors are moved out, so faces holds no mesh data after this loop. gps keeps the same
    // order, which is what makes an edge's face number valid below.
    auto* gp = new Qor3DFaceGP(std::move(m.v), std::move(m.n), std::move(m.tri));
    gps.push_back(gp);
    rep->AddGeomFace(gp, nullptr);
  }
  for (EdgeMesh& e : edges)
    rep->AddGeomEdge(new Qor3DEdgeGP(gps[std::size_t(e.face)], nullptr, e.idx.data(), int(e.idx.size())));
  // A level that gave no triangles merges to null and is left out.
  for (auto& l : lods)
    if (Qor3DFaceGP* lod = Merge(l.second)) rep->AddLOD(lod, nullptr, float(l.first));
  rep->SetGeomSag(float(sag));
  float centre[3] = {float(0.5 * (x0 + x1)), float(0.5 * (y0 + y1)), float(0.5 * (z0 + z1))};
  rep->SetBoundingElement(Qor3DBoundingSphere(centre, float(radius)));
  rep->SetEditMode(0);
  return rep;
}
} // namespace

// The pointer must be to a TopoDS_Shape. The level count is clamped to 0..4, so the coarsest sag
// is at most 256 times the base. Null comes back for a null or empty shape, one without meshed
// faces, or a kernel failure.
QorSurfacicRep* QorBuildShapeRep(const void* iShape, int iLODCount)
{
  if (!iShape) return nullptr;
  try {
    return BuildShapeRep(*static_cast<const TopoDS_Shape*>(iShape), std::max(0, std::min(iLODCount, 4)));
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

// Both the conversion's QorError and a failed tessellation end as null, so a caller cannot tell
// them apart. The local shape need only live until the call returns, as meshing works on a copy.
QorSurfacicRep* QorBuildBodyRep(QorBody* iBody, int iLODCount)
{
  if (!iBody) return nullptr;
  TopoDS_Shape shape;
  try {
    shape = QorOcct::BodyShape(iBody);
  } catch (QorError* e) {
    e->Flush();
    return nullptr;
  }
  return QorBuildShapeRep(&shape, iLODCount);
}
