// Cylinder mapping: a bend zone rolled flat along its developed length, and back.
#include "Foldmapops/QorMapOperators.h"
#include "QorShapeMapper.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include <cmath>

namespace
{
// Maps a body point by point between a bend around an axis and its flat development, and reports
// which face became which. CylMap holds the formulas for both directions, with flag 0 unrolling
// and any other value rolling up. Run gives the shape mapper two functions, one for points and one
// for surfaces whose image is known exactly, then wraps the mapped shape in a new body. The angle
// and the length are divisors, so neither may be zero.
struct Frame {
  gp_Pnt o;
  gp_Vec x, y, z;
};

// The axes are used as unit vectors at right angles: the dot products taken with them count as
// coordinates.
Frame FrameOf(const QorMathAxis& a)
{
  return {QorOcct::Pnt(a.GetOrigin()), QorOcct::Vec(a.GetFirstDirection()), QorOcct::Vec(a.GetSecondDirection()),
          QorOcct::Vec(a.GetThirdDirection())};
}

// In the folded frame fd, z is the bend axis and angles run from x towards y. In the flat frame
// fp, x is the radius, y the developed length and z the same height along the axis.
struct CylMap {
  Frame fd, fp;
  double angle, length;
  int flag;

  // With an angle of 90 degrees and a length of 10, a point at radius 5 and 45 degrees lands at x
  // 5, y 5. The radius does not affect y, so all layers of the bend get the same length.
  gp_Pnt Flat(const gp_Pnt& p) const
  {
    gp_Vec d(fd.o, p);
    double x = d.Dot(fd.x), y = d.Dot(fd.y), z = d.Dot(fd.z);
    double r = std::hypot(x, y);
    // atan2 answers between -180 and 180 degrees, which would tear a wide bend apart. For a zone
    // of 270 degrees the window starts at -45, so a point at 200 degrees, read as -160, is turned
    // back to 200.
    double t = std::atan2(y, x);
    // The window of length 2 pi centred on the zone [0, angle].
    double lo = 0.5 * angle - M_PI;
    while (t < lo) t += 2.0 * M_PI;
    while (t >= lo + 2.0 * M_PI) t -= 2.0 * M_PI;
    return fp.o.Translated(fp.x * r + fp.y * (length * t / angle) + fp.z * z);
  }
  // The inverse of Flat within its window: x 5, y 5 from the example there gives 45 degrees at
  // radius 5 again.
  gp_Pnt Folded(const gp_Pnt& q) const
  {
    gp_Vec d(fp.o, q);
    double t = d.Dot(fp.y) * angle / length, r = d.Dot(fp.x), z = d.Dot(fp.z);
    return fd.o.Translated((fd.x * std::cos(t) + fd.y * std::sin(t)) * r + fd.z * z);
  }
  gp_Pnt operator()(const gp_Pnt& p) const { return flag == 0 ? Flat(p) : Folded(p); }

  // Exact images: coaxial cylinders and planes through or across the axis (folded side), planes
  // normal to X', Y' or Z' (flat side).
  Handle(Geom_Surface) Surface(const TopoDS_Face& f) const
  {
    BRepAdaptor_Surface a(f, Standard_False);
    // Used for directions; the distances from the axis have their own, wider limit of 1e-7.
    const double tol = 1e-9;
    if (flag == 0) {
      gp_Dir axis(fd.z);
      gp_Lin al(fd.o, axis);
      if (a.GetType() == GeomAbs_Cylinder) {
        gp_Cylinder c = a.Cylinder();
        // Parallel axes are not enough: the cylinder's location must also lie on the bend axis, or
        // its radius would not be constant in this frame.
        if (c.Axis().IsParallel(gp_Ax1(fd.o, axis), tol) && al.Distance(c.Location()) < 1e-7) {
          gp_Pnt p = fp.o.Translated(fp.x * c.Radius());
          return new Geom_Plane(p, gp_Dir(fp.x));
        }
      } else if (a.GetType() == GeomAbs_Plane) {
        gp_Pln pl = a.Plane();
        gp_Dir n = pl.Axis().Direction();
        gp_Pnt sample = Flat(pl.Location());
        // A plane across the axis keeps its height, since z is carried over unchanged.
        if (n.IsParallel(axis, tol)) {
          double z0 = gp_Vec(fd.o, pl.Location()).Dot(fd.z);
          return new Geom_Plane(fp.o.Translated(fp.z * z0), gp_Dir(fp.z));
        }
        // A plane that contains the axis has a fixed angle on either side of it, so its image is a
        // plane of constant y.
        if (std::abs(gp_Vec(n).Dot(gp_Vec(axis))) < tol && pl.Distance(fd.o) < 1e-7) {
          // Through the axis: the sample must lie off the axis to give the plane's position.
          double u1, u2, v1, v2;
          BRepTools::UVBounds(f, u1, u2, v1, v2);
          // The axis cuts the plane into halves 180 degrees apart, with different images. The
          // middle of the face's parameter range tells which half is meant.
          gp_Pnt q = BRep_Tool::Surface(f)->Value(0.5 * (u1 + u2), 0.5 * (v1 + v2));
          sample = Flat(q);
          return new Geom_Plane(sample, gp_Dir(fp.y));
        }
      }
    } else {
      if (a.GetType() == GeomAbs_Plane) {
        gp_Pln pl = a.Plane();
        gp_Dir n = pl.Axis().Direction();
        double u1, u2, v1, v2;
        BRepTools::UVBounds(f, u1, u2, v1, v2);
        gp_Pnt q = BRep_Tool::Surface(f)->Value(0.5 * (u1 + u2), 0.5 * (v1 + v2));
        gp_Vec d(fp.o, q);
        if (n.IsParallel(gp_Dir(fp.x), tol)) {
          // The plane's distance along x becomes the cylinder's radius, so it must be positive;
          // otherwise no surface is given.
          double r = d.Dot(fp.x);
          // The seam opposite the zone's middle: the images of the zone's ends keep off it, so that
          // curves laid on the cylinder get their parameters in one period.
          const gp_Vec middle = fd.x * std::cos(0.5 * angle) + fd.y * std::sin(0.5 * angle);
          // For a zone of 90 degrees the seam lies at 225 degrees, and the zone's ends get the
          // parameters 135 and 225 degrees, well inside one period.
          if (r > 1e-9) return new Geom_CylindricalSurface(gp_Ax3(fd.o, gp_Dir(fd.z), gp_Dir(-middle)), r);
        } else if (n.IsParallel(gp_Dir(fp.y), tol)) {
          gp_Pnt img = Folded(q);
          gp_Vec radial(fd.o, img);
          // The part along the axis is taken out, so that what is left points straight from the
          // axis. If nothing is left, the image lies on the axis and fixes no plane.
          radial -= fd.z * radial.Dot(fd.z);
          if (radial.Magnitude() > 1e-9) return new Geom_Plane(img, gp_Dir(gp_Vec(fd.z).Crossed(radial)));
        } else if (n.IsParallel(gp_Dir(fp.z), tol)) {
          return new Geom_Plane(Folded(q), gp_Dir(fd.z));
        }
      }
    }
    // A null handle means that no exact image is known for this face.
    return Handle(Geom_Surface)();
  }
};
} // namespace

QorMapOperCyl::QorMapOperCyl(QorGeoFactory* iFactory, QorBody* iBody, int iFlag, const QorMathAxis& iFolded,
                             const QorMathAxis& iFlat, double iAngle, double iLength, QorTpkJournalList* iJournal,
                             QorListPtrQorFace* iFaces3, QorListPtrQorSurface* iSurfaces)
    : QorTopOperator(iFactory, iJournal), _body(iBody), _flag(iFlag), _fd(iFolded), _fp(iFlat), _angle(iAngle), _length(iLength)
{
  if (_body) _body->AddRef();
  // Faces and surfaces are paired by position, counted from one, up to the end of the shorter
  // list; a pair with a null member is skipped. Both members are held until the destructor
  // releases them.
  if (iFaces3 && iSurfaces)
    for (int i = 1; i <= iFaces3->Size() && i <= iSurfaces->Size(); ++i) {
      QorFace* f = (*iFaces3)[i];
      QorSurface* s = (*iSurfaces)[i];
      if (!f || !s) continue;
      f->AddRef();
      s->AddRef();
      _prescribed.emplace_back(f, s);
    }
}

QorMapOperCyl::~QorMapOperCyl()
{
  for (auto& p : _prescribed) {
    p.first->Release();
    p.second->Release();
  }
  if (_body) _body->Release();
}

// Uses the same formulas as Run and does not need Run to have been called.
QorMathPoint QorMapOperCyl::MapPoint(const QorMathPoint& iPoint) const
{
  CylMap m{FrameOf(_fd), FrameOf(_fp), _angle, _length, _flag};
  return QorOcct::Point(m(QorOcct::Pnt(iPoint)));
}

// Returns 0 when done and 1 when refused or failed. The result is cleared first, so a failed run
// never leaves an earlier body behind.
int QorMapOperCyl::Run()
{
  SetResult(nullptr);
  if (!_body || std::abs(_angle) < 1e-12 || std::abs(_length) < 1e-12) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    CylMap m{FrameOf(_fd), FrameOf(_fp), _angle, _length, _flag};
    QorShapeMapper mapper([m](const gp_Pnt& p) { return m(p); }, [m](const TopoDS_Face& face) { return m.Surface(face); },
                          1e-6);
    TopoDS_Shape s = QorOcct::BodyShape(_body);
    // The prescribed surfaces must be given before Map is called. Each face is passed as forward,
    // whatever its orientation in the body.
    for (auto& p : _prescribed) mapper.Prescribe(QorOcct::CellShape(p.first).Oriented(TopAbs_FORWARD), QorOcct::Surface(p.second));
    TopoDS_Shape r = mapper.Map(s);
    if (r.IsNull()) return 1;
    for (TopExp_Explorer ex(r, TopAbs_SOLID); ex.More(); ex.Next()) {
      TopoDS_Solid so = TopoDS::Solid(ex.Current());
      BRepLib::OrientClosedSolid(so);
    }
    SetResult(QorOcct::MakeBody(f, r, GetFreezeMode() != 0));
    // The journal is optional. Only faces are reported, each with its image, and a face without an
    // image is left out.
    if (QorTpkJournalList* j = GetJournal()) {
      QorListPtrQorCell faces;
      _body->GetAllCells(faces, 2);
      for (QorCell* c : faces) {
        TopoDS_Shape img = mapper.Image(QorOcct::CellShape(c));
        if (img.IsNull()) continue;
        QorCell_var ic = QorOcct::Cell(f, img);
        if (ic) j->Report(QorTpkModification, c, ic.Ptr());
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    // The failure may come while the journal is being filled, after the result was set, so it is
    // cleared again.
    SetResult(nullptr);
    return 1;
  }
}

// Only creates the operator; nothing is mapped until Run is called. The constructor pairs iFaces3
// with iSurfaces.
QorMapOperCyl* CreateQorMapOperCyl(QorGeoFactory* iFactory, QorBody* iBody, int iFlag, const QorMathAxis& iFolded,
                                   const QorMathAxis& iFlat, double iAngle, double iLength, QorTpkJournalList* iJournal,
                                   QorListPtrQorFace*, QorListPtrQorFace*, QorListPtrQorFace* iFaces3,
                                   QorListPtrQorSurface* iSurfaces)
{
  return new QorMapOperCyl(iFactory, iBody, iFlag, iFolded, iFlat, iAngle, iLength, iJournal, iFaces3, iSurfaces);
}
