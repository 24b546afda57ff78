// 3D representations.
#include "QorVisualization/Qor3DRep.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisCollector.h"

#include <algorithm>
#include <cmath>

// Implements the 3D representations: a bag that places its children under a matrix, a custom
// representation that holds primitives, and line, arc and point representations that emit their
// geometry directly. Drawing and measuring share one traversal, in which a QorVisCollector is
// handed down through Collect. Each Collect here emits only after Enter returns true and then
// calls Leave, so the two calls stay paired. ComputeBoundingSphere runs that traversal with a
// collector of its own and reads back the box it gathered.
QOR_IMPLEMENT_CLASS(Qor3DRep, QorRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS(Qor3DBagRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS(Qor3DCustomRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DLineRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DArcCircleRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor3DPointRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")

Qor3DRep::Qor3DRep() {}
Qor3DRep::~Qor3DRep() {}

// A valid _bounding wins over the geometry. Otherwise the whole subtree is walked, and the result
// is not stored, so the next call walks it again. When nothing contributed bounds, a default
// sphere is returned.
Qor3DBoundingSphere Qor3DRep::ComputeBoundingSphere() const
{
  if (_bounding.IsValid()) return _bounding;
  QorVisCollector c;
  c.Add(this);
  if (!c.hasBounds) return Qor3DBoundingSphere();
  double d2 = 0.0;
  float centre[3];
  for (int i = 0; i < 3; ++i) {
    centre[i] = float(0.5 * (c.bmin[i] + c.bmax[i]));
    d2 += (c.bmax[i] - c.bmin[i]) * (c.bmax[i] - c.bmin[i]);
  }
  // The radius is half the box diagonal: a 2 x 4 x 4 box gives d2 = 36 and a radius of 3.
  return Qor3DBoundingSphere(centre, float(0.5 * std::sqrt(d2)));
}

// Bag.
Qor3DBagRep::Qor3DBagRep() {}
Qor3DBagRep::~Qor3DBagRep() {}

// Returns 1 when the child was attached and 0 when AttachChild refused it. An attached child is
// referenced by the bag until it is removed.
int Qor3DBagRep::AddChild(QorRep* iChild) { return AttachChild(iChild); }
int Qor3DBagRep::RemoveChild(QorRep* iChild) { return DetachChild(iChild); }

void Qor3DBagRep::SetMatrix(const Qor4x4Matrix& iMatrix)
{
  _matrix = iMatrix;
  _hasMatrix = true;
}

void Qor3DBagRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  // The matrix is pushed after Enter and popped before Leave under the same test, so it applies to
  // this bag's children and not to its siblings.
  if (_hasMatrix) ioCollector.PushMatrix(_matrix);
  CollectChildren(ioCollector);
  if (_hasMatrix) ioCollector.PopPlacement();
  ioCollector.Leave();
}

// Custom representation.
Qor3DCustomRep::Qor3DCustomRep() {}
Qor3DCustomRep::Qor3DCustomRep(Qor3DGP* iPrimitive, const QorGraphicAttributeSet& iAttributes)
{
  AddGP(iPrimitive, iAttributes);
}
Qor3DCustomRep::~Qor3DCustomRep()
{
  // The representation owns its primitives, so a primitive must not be added twice or shared with
  // another owner.
  for (Item& i : _gps) delete i.gp;
}

void Qor3DCustomRep::AddGP(Qor3DGP* iPrimitive, const QorGraphicAttributeSet& iAttributes)
{
  // A null primitive is ignored, which lets Collect call through gp without a test.
  if (iPrimitive) _gps.push_back({iPrimitive, iAttributes});
}

Qor3DGP* Qor3DCustomRep::GetGP(int iPosition) const
{
  return (iPosition >= 1 && iPosition <= int(_gps.size())) ? _gps[std::size_t(iPosition - 1)].gp : nullptr;
}

const QorGraphicAttributeSet* Qor3DCustomRep::GetGPAttributes(int iPosition) const
{
  // Positions start at 1. The pointer refers into the vector, so a later AddGP can invalidate it.
  return (iPosition >= 1 && iPosition <= int(_gps.size())) ? &_gps[std::size_t(iPosition - 1)].attr : nullptr;
}

void Qor3DCustomRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  // Own primitives come before the children, each with the attributes it was added with.
  for (const Item& i : _gps) i.gp->Collect(ioCollector, &i.attr);
  CollectChildren(ioCollector);
  ioCollector.Leave();
}

// Line.
Qor3DLineRep::Qor3DLineRep(const float iStart[3], const float iEnd[3]) { SetPoints(iStart, iEnd); }
Qor3DLineRep::Qor3DLineRep(const QorMathPointf& iStart, const QorMathPointf& iEnd) { SetPoints(iStart, iEnd); }
Qor3DLineRep::Qor3DLineRep(const float iStart[3], const float iEnd[3], const QorGraphicAttributeSet& iAttributes,
                           QorBaseUnknown* iVisuController)
    : _controller(iVisuController)
{
  SetPoints(iStart, iEnd);
  SetGraphicAttributeSet(iAttributes);
}
Qor3DLineRep::~Qor3DLineRep() {}

void Qor3DLineRep::SetPoints(const float iStart[3], const float iEnd[3])
{
  _p[0] = QorMathPointf(iStart[0], iStart[1], iStart[2]);
  _p[1] = QorMathPointf(iEnd[0], iEnd[1], iEnd[2]);
}

void Qor3DLineRep::SetPoints(const QorMathPointf& iStart, const QorMathPointf& iEnd)
{
  _p[0] = iStart;
  _p[1] = iEnd;
}

void Qor3DLineRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  double a[3] = {_p[0].x, _p[0].y, _p[0].z}, b[3] = {_p[1].x, _p[1].y, _p[1].z};
  ioCollector.Segment(a, b, nullptr);
  ioCollector.Leave();
}

// Arc.
Qor3DArcCircleRep::Qor3DArcCircleRep(const QorMathPointf& iCentre, const QorMathDirectionf& iAxis,
                                     const QorMathDirectionf& iReference, float iRadius, float iStart, float iEnd)
    : _centre(iCentre), _axis(iAxis), _ref(iReference), _radius(iRadius), _start(iStart), _end(iEnd)
{
}
Qor3DArcCircleRep::~Qor3DArcCircleRep() {}

// The angle is in radians, measured from the reference direction and turning about the axis. With
// axis z, reference x and radius 2, an angle of pi/2 gives the centre plus (0, 2, 0).
QorMathPointf Qor3DArcCircleRep::PointAt(float iAngle) const
{
  // Second direction: axis x reference, the reference made orthogonal to the axis first.
  double n[3] = {_axis.x, _axis.y, _axis.z}, x[3] = {_ref.x, _ref.y, _ref.z};
  double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (nn > 0.0)
    for (double& v : n) v /= nn;
  double d = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
  // Removes the part of the reference that lies along the axis. A reference parallel to the axis
  // leaves nothing, and the length test below then avoids a division by zero.
  for (int i = 0; i < 3; ++i) x[i] -= d * n[i];
  double xl = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (xl > 0.0)
    for (double& v : x) v /= xl;
  double y[3] = {n[1] * x[2] - n[2] * x[1], n[2] * x[0] - n[0] * x[2], n[0] * x[1] - n[1] * x[0]};
  double c = std::cos(double(iAngle)) * _radius, s = std::sin(double(iAngle)) * _radius;
  return QorMathPointf(float(_centre.x + c * x[0] + s * y[0]), float(_centre.y + c * x[1] + s * y[1]),
                       float(_centre.z + c * x[2] + s * y[2]));
}

void Qor3DArcCircleRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  double sweep = double(_end) - double(_start);
  // A sweep or radius that is infinite or not a number emits no polyline, because such a value has
  // no defined conversion to int.
  if (std::isfinite(sweep) && std::isfinite(double(_radius))) {
    // One step covers at most pi/36, or 5 degrees: a sweep of 1 radian gives 11.46, hence 12
    // segments.
    int n = int(std::ceil(std::fabs(sweep) / (3.14159265358979323846 / 36.0)));
    // At least one segment keeps the division by n defined for a zero sweep. The upper limit makes
    // steps longer than 5 degrees once the sweep exceeds ten turns.
    n = std::clamp(n, 1, 720);
    std::vector<double> pts;
    pts.reserve(std::size_t(n + 1) * 3);
    // Both ends are included, so n segments need n + 1 points. A negative sweep runs from _start
    // down to _end.
    for (int i = 0; i <= n; ++i) {
      QorMathPointf p = PointAt(float(_start + sweep * i / n));
      pts.insert(pts.end(), {p.x, p.y, p.z});
    }
    ioCollector.Polyline(pts, false, nullptr);
  }
  ioCollector.Leave();
}

// Point.
Qor3DPointRep::Qor3DPointRep(const QorMathPointf& iPoint, int iSymbol) : _p(iPoint), _symbol(iSymbol) {}
Qor3DPointRep::Qor3DPointRep(const float iPoint[3], int iSymbol) : _p(iPoint[0], iPoint[1], iPoint[2]), _symbol(iSymbol) {}
Qor3DPointRep::~Qor3DPointRep() {}

void Qor3DPointRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  double p[3] = {_p.x, _p.y, _p.z};
  ioCollector.Marker(p, _symbol, nullptr);
  ioCollector.Leave();
}
