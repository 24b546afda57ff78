// The solids the collision checks compare for routable prisms (their positive contours extruded between
// their bottom and top planes, less the negative ones) and segments strings (their section swept along
// each segment, the pieces fused), in the object's own frame.
#include "QorIntCollision/QorIIntSolidSource.h"
#include "QorIRouContour.h"
#include "QorIRouNode.h"
#include "QorRouPrismPlanes.h"
#include "QorIRouPrism.h"
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouString.h"
#include "QorRouModelTools.h"
#include "QorProductStructure/QorIMovable.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <vector>

using namespace QorRouTools;

namespace {
bool Finite(const QorMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }
gp_Pnt P(const QorMathPoint& p) { return gp_Pnt(p.GetX(), p.GetY(), p.GetZ()); }
gp_Dir D(const QorMathVector& v) { return gp_Dir(v.GetX(), v.GetY(), v.GetZ()); }
gp_Dir D(const QorMathDirection& v) { return gp_Dir(v.GetX(), v.GetY(), v.GetZ()); }
QorMathVector V(const QorMathDirection& d) { return QorMathVector(d.GetX(), d.GetY(), d.GetZ()); }

// One shape of several (null when there is none): fused when iFuse, else a compound.
TopoDS_Shape Gather(const std::vector<TopoDS_Shape>& iShapes, bool iFuse)
{
  if (iShapes.empty()) return TopoDS_Shape();
  if (iShapes.size() == 1) return iShapes.front();
  if (iFuse) {
    TopTools_ListOfShape arguments, tools;
    arguments.Append(iShapes.front());
    for (size_t i = 1; i < iShapes.size(); ++i) tools.Append(iShapes[i]);
    BRepAlgoAPI_Fuse fuse;
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    if (fuse.IsDone() && !fuse.HasErrors()) return fuse.Shape();
  }
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const TopoDS_Shape& s : iShapes) b.Add(c, s);
  return c;
}

// The contours' outlines projected on the bottom plane and extruded up to the top plane.
std::vector<TopoDS_Shape> Extrude(const QorListValQorIRouContour_var& iContours, const QorIMovable_var& iAxis,
                                  const QorMathPlane& iBottom, double iHeight)
{
  std::vector<TopoDS_Shape> out;
  const QorMathVector n = V(iBottom.GetNormal());
  for (int c = 1; c <= iContours.Size(); ++c) {
    QorListValQorMathPoint vertices;
    if (!iContours[c] || FAILED(iContours[c]->GetVertices(iAxis, vertices)) || vertices.Size() < 3) continue;
    BRepBuilderAPI_MakePolygon polygon;
    bool finite = true;
    for (int i = 1; i <= vertices.Size(); ++i) {
      QorMathPoint p = vertices[i];
      finite = finite && Finite(p);
      if (!finite) break;
      p = p - n * (p - iBottom.GetOrigin()).Dot(n);  // onto the bottom plane
      polygon.Add(P(p));
    }
    if (!finite) continue;
    polygon.Close();
    if (!polygon.IsDone()) continue;
    BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
    if (!face.IsDone()) continue;
    BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(D(n)) * iHeight);
    if (prism.IsDone()) out.push_back(prism.Shape());
  }
  return out;
}
}  // namespace

// Prisms (and the areas deriving them).
class QorRouPrismIntSolid : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouPrismIntSolid)
public:
  HRESULT GetIntSolid(void* iShape)
  {
    QorIRouPrism_var prism(GetImpl());
    if (!prism || !iShape) return E_FAIL;
    try {
      QorMathPlane bottom, top;
      if (FAILED(QorRouGetPrismPlanes(prism, bottom, top))) return E_FAIL;
      const double height = (top.GetOrigin() - bottom.GetOrigin()).Dot(V(bottom.GetNormal()));
      if (!std::isfinite(height) || std::fabs(height) < 1e-6 || !Finite(bottom.GetOrigin())) return E_FAIL;
      const QorIMovable_var axis(GetImpl());
      QorListValQorIRouContour_var positive, negative;
      prism->GetPositiveContours(positive);
      prism->GetNegativeContours(negative);
      TopoDS_Shape solid = Gather(Extrude(positive, axis, bottom, height), true);
      if (solid.IsNull()) return E_FAIL;
      for (const TopoDS_Shape& hole : Extrude(negative, axis, bottom, height)) {
        BRepAlgoAPI_Cut cut(solid, hole);
        if (cut.IsDone() && !cut.HasErrors()) solid = cut.Shape();
      }
      *static_cast<TopoDS_Shape*>(iShape) = solid;
      return S_OK;
    } catch (const Standard_Failure&) {
      return E_FAIL;
    }
  }
};
QOR_IMPLEMENT_CLASS(QorRouPrismIntSolid, QorBaseUnknown, QorKindCodeExtension, "RoutablePrism", "QorRoutable")
QOR_TIE(QorIIntSolidSource, QorRouPrismIntSolid)

// Segments strings: a cylinder (round section) or a box (rectangular section: its height along the normal
// of the segment's orientation plane, its width across) per segment, between its two nodes.
class QorRouStringIntSolid : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouStringIntSolid)
public:
  HRESULT GetIntSolid(void* iShape)
  {
    QorIRouString_var string(GetImpl());
    QorIRouSegmentsString_var segments(GetImpl());
    if (!string || !segments || !iShape) return E_FAIL;
    try {
      QorIRouSection_var section;
      string->GetSection(section);
      QorIRouRoundSection_var round(section);
      QorIRouRectSection_var rect(section);
      double diameter = 0, width = 0, height = 0;
      if (round) round->GetDiameter(diameter);
      if (rect) rect->GetWidth(width), rect->GetHeight(height);
      const bool isRound = diameter > 0 && std::isfinite(diameter);
      if (!isRound && !(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) return E_FAIL;
      QorListValQorIRouSegment_var list;
      segments->ListSegments(list);
      std::vector<TopoDS_Shape> pieces;
      const QorIMovable_var own;
      for (int i = 1; i <= list.Size(); ++i) {
        QorIRouNode_var n1, n2;
        if (!list[i] || FAILED(list[i]->GetNodes(n1, n2)) || !n1 || !n2) continue;
        QorMathPoint p1, p2;
        n1->GetPoint(own, p1);
        n2->GetPoint(own, p2);
        const double length = p1.DistanceTo(p2);
        if (!Finite(p1) || !Finite(p2) || !(length > 1e-6)) continue;
        const gp_Dir axis = D(p2 - p1);
        if (isRound) {
          pieces.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(P(p1), axis), diameter / 2, length).Shape());
          continue;
        }
        // The box's height along the orientation plane's normal when the segment has one, else any normal.
        QorMathPlane orientation;
        gp_Dir up = std::fabs(axis.Z()) < 0.9 ? gp_Dir(0, 0, 1) : gp_Dir(1, 0, 0);
        if (list[i]->GetOrientationPlane(own, orientation) == S_OK) {
          gp_Vec u(D(orientation.GetNormal()));
          if (u.Crossed(gp_Vec(axis)).Magnitude() > 1e-9) up = gp_Dir(u);
        }
        gp_Dir side = axis.Crossed(up);
        up = side.Crossed(axis);
        // Box axes: x along side (width), y along axis x side = -up (height), z along the segment (length).
        gp_Pnt corner = P(p1).Translated(gp_Vec(side) * (-width / 2) + gp_Vec(up) * (height / 2));
        pieces.push_back(BRepPrimAPI_MakeBox(gp_Ax2(corner, axis, side), width, height, length).Shape());
      }
      TopoDS_Shape solid = Gather(pieces, true);
      if (solid.IsNull()) return E_FAIL;
      *static_cast<TopoDS_Shape*>(iShape) = solid;
      return S_OK;
    } catch (const Standard_Failure&) {
      return E_FAIL;
    }
  }
};
QOR_IMPLEMENT_CLASS(QorRouStringIntSolid, QorBaseUnknown, QorKindCodeExtension, "RoutableSegmentsString", "QorRoutable")
QOR_TIE(QorIIntSolidSource, QorRouStringIntSolid)
