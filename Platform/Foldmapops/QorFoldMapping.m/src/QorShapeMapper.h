#pragma once
// Rebuilds a shape through a smooth point mapping, keeping its topology: vertices, edges, faces,
// shells and solids are rebuilt once each and shared as before. Curves and surfaces that map to lines,
// circles, planes or cylinders are made exactly (the mapping tells which); others are fitted to mapped
// samples.
#include "QorGeometricObjects/QorOcct.h"

#include <Geom_Surface.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <map>

class QorShapeMapper {
public:
  using PointMap = std::function<gp_Pnt(const gp_Pnt&)>;
  // An exact image surface of a face's surface, or null to fit one.
  using SurfaceMap = std::function<Handle(Geom_Surface)(const TopoDS_Face&)>;

  QorShapeMapper(PointMap iMap, SurfaceMap iSurfaces, double iTolerance) : _map(std::move(iMap)), _surfaces(std::move(iSurfaces)), _tol(iTolerance) {}
  // A prescribed image surface for a face.
  void Prescribe(const TopoDS_Shape& iFace, const Handle(Geom_Surface)& iSurface) { _prescribed.Bind(iFace, iSurface); }
  // The image of a shape; null on failure.
  TopoDS_Shape Map(const TopoDS_Shape& iShape);
  // The image of a sub-shape already mapped (same orientation as given), or null.
  TopoDS_Shape Image(const TopoDS_Shape& iShape) const;

private:
  TopoDS_Shape MapVertex(const TopoDS_Shape& v);
  TopoDS_Shape MapEdge(const TopoDS_Shape& e);
  TopoDS_Shape MapWire(const TopoDS_Shape& w);
  TopoDS_Shape MapFace(const TopoDS_Shape& f);
  TopoDS_Shape MapContainer(const TopoDS_Shape& s);
  TopoDS_Shape Any(const TopoDS_Shape& s);

  PointMap _map;
  SurfaceMap _surfaces;
  double _tol;
  NCollection_DataMap<TopoDS_Shape, Handle(Geom_Surface), TopTools_ShapeMapHasher> _prescribed;
  TopTools_DataMapOfShapeShape _done; // forward shape -> forward image
};
