#pragma once
// Kernel side of the geometry and topology objects: their internal data and the bridge between them
// and the kernel's shapes and geometries. Included by the platform's own sources only (never by a
// public header).
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMathematics/QorMathTransformation.h"
#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorTopBodyTools.h"

#include <Bnd_Box.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Bnd_Box;

// ---------------------------------------------------------------------------------------------------
// Internal data.

struct QorKeyedAttribute {
  int key;
  void* pointer;
  int value;
  int reserved;
};

class QorGeometryData {
public:
  QorGeoFactory* factory = nullptr; // not counted; cleared when the factory goes
  unsigned long tag = 0;
  QorTpkMode mode = QorTpkModeNone;
  std::vector<QorTpkAttribute*> attributes; // one attribute reference each
  std::vector<QorKeyedAttribute> keyed;
};

class QorCurveData {
public:
  Handle(Geom_Curve) curve;   // 3D curve (for curves on surfaces: its image in space, when computed)
  Handle(Geom2d_Curve) pcurve; // curves on surfaces: the curve in the surface's parameters
  double t0 = 0.0, t1 = 0.0;  // limits
  int cellUses = 0;           // edges built on it (moving it in place is refused then)
};

class QorSurfaceData {
public:
  Handle(Geom_Surface) surface;
  double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0; // limits in use
  int faceUses = 0;                             // faces built on it (SetAxis refused then)
};

struct QorCellWalk;

class QorCellData {
public:
  TopoDS_Shape shape;                  // the cell's shape in its own orientation; null until built
  bool handMade = false;               // described by hand (built when its body is frozen)
  bool dirty = false;                  // description changed since the shape was built
  bool boundsBuilt = false;            // bounding domains made from the shape
  std::vector<QorDomain*> bounds;      // one reference each
  QorGeometry* geometry = nullptr;     // edge curve / surface / point handed out (one reference)
  short geometryOrientation = 1;       // hand-made edge on its curve, face on its surface
  QorCurve* sourceCurve = nullptr;     // the caller's curve an edge was made from (one reference)
  QorCurve* handCurve = nullptr;       // hand-made edge: its curve (one reference)
  QorSurface* handSurface = nullptr;   // hand-made face: its surface (one reference)
  QorPoint* handPoint = nullptr;       // hand-made vertex: its point (one reference)
  bool tolerancesInLine = false;       // the tolerances of its present shape were brought in line
  unsigned long unchangedAt = 0;       // kernel cell: the cell-edit generation nothing below it was found edited at
  std::shared_ptr<const QorCellWalk> walk; // a volume: the walk of the cells below it, shared by the bodies holding it
  Bnd_Box tightBox;                    // the kernel's tight box (no tolerance), taken at cell-edit generation tightAt
  unsigned long tightAt = 0;
};

class QorDomainData {
public:
  int dimension = -1, kind1 = 3, kind2 = 3;
  std::vector<std::pair<QorCell*, short>> uses; // one cell reference each
  TopoDS_Shape shape;          // kernel shape of the domain (wire, shell, solid ...), null when to build
  QorCell* owner = nullptr;    // the cell it bounds (not counted)
  QorBody* body = nullptr;     // the body holding it (not counted)
  bool fromKernel = false;     // made from a kernel shape and unchanged since
};

class QorBodyCache;

class QorBodyData {
public:
  std::vector<QorDomain*> domains; // one reference each
  bool frozen = false;
  bool completed = false;
  TopoDS_Shape shape;              // kernel shape once frozen (or given by an operator)
  unsigned long edits = 1;         // changes of its domains
  unsigned long shapeEdits = 0;    // the changes the shape reflects
  unsigned long shapeCellStamp = 0; // the cell-edit generation the shape reflects
  QorBodyCache* cache = nullptr;
};

struct QorTransientHash {
  std::size_t operator()(const Standard_Transient* p) const { return std::hash<const void*>()(p); }
};

class QorGeoFactoryData {
public:
  double resolution = 1.0e-3;
  unsigned long nextTag = 1;
  std::unordered_map<unsigned long, QorGeometry*> byTag;   // every live object (not counted)
  std::vector<QorGeometry*> owned;                          // counted; null where removed
  std::unordered_map<const QorBaseUnknown*, std::size_t> ownedIndex;
  std::size_t ownedHoles = 0;
  NCollection_DataMap<TopoDS_Shape, QorCell*, TopTools_ShapeMapHasher> cells; // not counted
  std::unordered_map<const Standard_Transient*, QorCurve*, QorTransientHash> curves;     // not counted
  std::unordered_map<const Standard_Transient*, QorSurface*, QorTransientHash> surfaces; // not counted
  std::unordered_map<const void*, std::unique_ptr<QorGeoFactory::Kept>> kept;
  int scopes = 0;                     // scopes open (QorGeoFactory::Scope)
  std::vector<QorGeometry*> scoped;   // objects the factory took while one is open (not counted)
  bool dying = false;
};

// Global generation of hand edits of cells (their bounding domains, vertices, curves, surfaces).
unsigned long QorCellEditStamp();
void QorCellEdited();
// A change of a domain: the body holding it (or, for a bounding domain, its cell) is told.
void QorDomainEdited(QorDomain* iDomain);
// Orientation of a face's use in a body (in a volume's shell, else in a skin); 2 when the body does
// not use it.
short QorFaceUseInBody(const QorFace* iFace, const QorBody* iBody);
// Bounding domains of a cell, made from its shape on first need.
void QorEnsureBounds(const QorCell* iCell);

// Stored bodies. True when a kernel binary shape can be handed to the kernel's reader: counts fit the bytes,
// indices name what comes before them, enumerated values and reals are in range; reals nearer zero than
// 1e-100 are set to zero in place (QorShapeBytesScan.cpp).
bool QorScanShapeBytes(void* ioBytes, std::size_t iCount);
// True when every shape under iShape has an orientation in range and a type its parent may hold.
bool QorSoundShape(const TopoDS_Shape& iShape);
// Recomputes the checksum in the header of a stored body after its payload was changed (tests and fuzzing
// reach the reader past the checksum this way); false when the bytes have no body header.
bool QorResealBody(std::vector<unsigned char>& ioBytes);

// ---------------------------------------------------------------------------------------------------
// Bridge.
namespace QorOcct
{
// Conversions.
inline gp_Pnt Pnt(const QorMathPoint& p) { return gp_Pnt(p.GetX(), p.GetY(), p.GetZ()); }
inline gp_Vec Vec(const QorMathVector& v) { return gp_Vec(v.GetX(), v.GetY(), v.GetZ()); }
inline gp_Dir Dir(const QorMathVector& v) { return gp_Dir(v.GetX(), v.GetY(), v.GetZ()); }
inline QorMathPoint Point(const gp_Pnt& p) { return QorMathPoint(p.X(), p.Y(), p.Z()); }
inline QorMathVector Vector(const gp_Vec& v) { return QorMathVector(v.X(), v.Y(), v.Z()); }
inline QorMathVector Vector(const gp_Dir& v) { return QorMathVector(v.X(), v.Y(), v.Z()); }
QorMathDirection Direction(const gp_Dir& d);
gp_Trsf Trsf(const QorMathTransformation& t);
// The box of a kernel box (empty when void).
QorMathBox Box(const Bnd_Box& b);
QorMathTransformation Transformation(const gp_Trsf& t);
// Frame of a math plane (origin, normal, first direction as X).
gp_Ax3 Ax3(const QorMathPlane& p);

// Shapes of objects. BodyShape freezes the body.
TopoDS_Shape BodyShape(QorBody* iBody);
// A solid's volume, the kernel's to the bit (a solid of many faces measured face by face on several threads).
double SolidVolume(const TopoDS_Shape& iSolid);
// The cell's shape in its own orientation (built when hand-made).
TopoDS_Shape CellShape(const QorCell* iCell);
// The cell's shape oriented for a use of that orientation.
TopoDS_Shape UseShape(const QorCell* iCell, short iOrientation);
TopoDS_Shape DomainShape(QorDomain* iDomain);

// Cells of a factory for kernel shapes: found, or made (FindCell only finds).
QorCell_var Cell(QorGeoFactory* iFactory, const TopoDS_Shape& iShape);
QorCell* FindCell(QorGeoFactory* iFactory, const TopoDS_Shape& iShape);
// Orientation (1, -1) of an occurrence of the cell's shape relative to the cell.
short UseOrientation(const QorCell* iCell, const TopoDS_Shape& iOccurrence);
// Faces of a body shape seen from a volume get the opposite of the kernel's orientation.
// A new body of the factory holding the shape (the factory owns it); completed when asked.
QorBody* MakeBody(QorGeoFactory* iFactory, const TopoDS_Shape& iShape, bool iComplete = true);
// Adds the domains of a shape to an open body.
void AddDomains(QorBody* iBody, const TopoDS_Shape& iShape);

// Geometry.
Handle(Geom_Curve) Curve(const QorCurve* iCurve);
Handle(Geom_Surface) Surface(const QorSurface* iSurface);
// The factory's curve or surface object of a kernel geometry (made when absent; not owned by the
// factory unless iOwned).
QorCurve_var WrapCurve(QorGeoFactory* iFactory, const Handle(Geom_Curve)& iCurve, double iT0, double iT1,
                       bool iOwned = false);
QorSurface_var WrapSurface(QorGeoFactory* iFactory, const Handle(Geom_Surface)& iSurface, bool iOwned = false);
QorPCurve* WrapPCurve(QorGeoFactory* iFactory, QorSurface* iSurface, const Handle(Geom2d_Curve)& iCurve, double iT0,
                      double iT1, int iKind, bool iOwned);

// Runs iBody(i) for i in [0, iCount): on the kernel's thread pool when there are at least iAtLeast, else in
// order on this thread. Each call must touch only its own outputs. An exception is passed on once every call
// has run or been skipped (the one of the lowest index, as one thread would meet it first).
void ParallelFor(std::size_t iCount, const std::function<void(std::size_t)>& iBody, std::size_t iAtLeast = 64);

} // namespace QorOcct

// Raises QorInternalError "TopOpeFailure" (catalogue "QorGeometricObjectsMsg") with a text.
#define QOR_TOPO_FAILURE(what) \
  QOR_RAISE(new QorInternalError(0x47450001u, "TopOpeFailure", "QorGeometricObjectsMsg"), QorUnicodeString(what))
#pragma GCC visibility pop
