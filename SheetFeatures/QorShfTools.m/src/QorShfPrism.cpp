// The prism service of walls, rolled walls, stamps and extrusions: the sketch, the profile built on it
// and the extrusion axis, and the geometric questions their builds and commands ask.
#include "QorShfInternal.h"

#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorDimensions.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>

// Keeps no state of its own: the sketch, profile and axis live in the feature's "Sketch",
// "Profile" and "Direction" attributes, and each question reads them again, so an answer follows
// later edits of the sketch. SetSketch has to run first to fill the three. Most methods return 1
// whatever they found, so callers must test the output; only HasSketch, IsParallelToDirection and
// IsPlaneNormalToDirection answer through the return value.
class QorShfPrism : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfPrism)
public:
  virtual int SetSketch(const QorISpecObject_var& iSketch);
  virtual int GetSketch(QorISpecObject_var& oSketch);
  virtual int HasSketch();
  virtual int GetProfile(QorISpecObject_var& oProfile);
  virtual int CheckDirection(QorISpecObject_var& oPlane);
  virtual int GetPlane(QorPlane_var& oPlane);
  virtual int GetDirection(double oDirection[3]);
  virtual int GetDirectionOrigin(double oPoint[3]);
  virtual int InvertDirection();
  virtual int GetOrientedNormal(int& oSign);
  virtual int GetThickness(double& oThickness);
  virtual int GetThicknessParm(QorISpecObject_var& oParm);
  virtual int GetSketchNormal(double oNormal[3]);
  virtual int GetResolution(double& oResolution);
  virtual int IsParallelToDirection(const double iVector[3], double& oProduct);
  virtual int IsPlaneNormalToDirection(const QorMathPlane& iPlane);
  virtual int UpdateDimensions();
  virtual int GetDirectionVector(double oPoint[3]);

private:
  QorISpecObject_var Feature() { return QorISpecObject_var(GetImpl()); }
  QorIContainer_var Container() { return QorIContainer_var(Feature()->GetFeatContainer(), QorAdopt); }
  QorGeoFactory* Geometry();
  // Null as long as no "Direction" axis is stored, which is the case while SetSketch is still
  // running for the first time; each user tests it.
  QorIPrtAxis1_var Axis() { return QorIPrtAxis1_var(static_cast<QorBaseUnknown*>(QorShfGetObject(Feature(), "Direction"))); }
  QorMathPoint AxisOrigin();
};

QOR_IMPLEMENT_CLASS(QorShfPrism, QorExtensionAdapter, QorKindDataExtension, "Wall", "SheetFeatures")
QOR_EXTENSION_OF(QorShfPrism, "RolledWall")
QOR_EXTENSION_OF(QorShfPrism, "Wall_FD")
QOR_EXTENSION_OF(QorShfPrism, "RolledWall_FD")
QOR_EXTENSION_OF(QorShfPrism, "Stamp")
QOR_EXTENSION_OF(QorShfPrism, "Stamp_FD")
QOR_EXTENSION_OF(QorShfPrism, "EvolutiveExtrude")
QOR_TIE(QorIShfPrism, QorShfPrism)

namespace {
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Copy(const QorMathDirection& iFrom, double oTo[3])
{
  oTo[0] = iFrom.GetX();
  oTo[1] = iFrom.GetY();
  oTo[2] = iFrom.GetZ();
}
}  // namespace

// Null when the feature's container does not offer the part container interface. GetPlane then
// yields no plane and GetResolution yields 0.
QorGeoFactory* QorShfPrism::Geometry()
{
  QorIPrtContainer_var container(static_cast<QorBaseUnknown*>(Container()));
  return container ? container->GetGeometricContainer() : nullptr;
}

// Without an axis this is the default-constructed point, so callers cannot tell a missing axis
// from the result.
QorMathPoint QorShfPrism::AxisOrigin()
{
  QorMathPoint origin;
  QorIPrtAxis1_var axis = Axis();
  if (axis) axis->GetOrigin(origin);
  return origin;
}

// The order matters. The profile must be stored and hold the sketch before GetPlane is called,
// because GetPlane finds the sketch through the profile's elements. The axis comes last, since it
// starts at the point GetBoundingBox gives and takes its direction from that plane's normal.
int QorShfPrism::SetSketch(const QorISpecObject_var& iSketch)
{
  QorISpecObject_var feature = Feature();
  QorShfSetObject(feature, "Sketch", iSketch);
  QorIPrtFactory_var part(static_cast<QorBaseUnknown*>(Container()));
  if (!part) QOR_SHF_RAISE_MISSING("QorShfPrism: no part factory");
  QorISpecObject_var profile = part->CreateProfile();
  QorShfSetObject(feature, "Profile", profile);
  QorShfAddDescendant(feature, profile);
  QorIPrtProfile_var(static_cast<QorBaseUnknown*>(profile))->AddElement(iSketch);

  QorPlane_var plane;
  GetPlane(plane);
  const QorMathPlane math = plane ? plane->GetMathPlane() : QorMathPlane();
  // Stays at the origin when the object given is not a QorIShfSketch, and the axis then starts
  // there.
  double centre[3] = {0, 0, 0};
  QorIShfSketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  if (sketch) sketch->GetBoundingBox(centre);
  const QorMathDirection& n = math.GetNormal();
  QorISpecObject_var axis = part->CreateAxis(QorMathPoint(centre[0], centre[1], centre[2]),
                                             QorMathVector(n.GetX(), n.GetY(), n.GetZ()));
  if (!axis) QOR_SHF_RAISE_MISSING("QorShfPrism: no axis");
  QorIPrtAxis1_var(static_cast<QorBaseUnknown*>(axis))->SetReference(profile);
  axis->SetName("Direction");
  QorShfSetObject(feature, "Direction", axis);
  QorShfAddDescendant(feature, axis);
  return 1;
}

// The profile decides: its first element that is a sketch wins. The "Sketch" attribute is read
// only when the stored profile lacks the profile interface. With no profile, or one holding no
// sketch, the result is null even if "Sketch" is set.
int QorShfPrism::GetSketch(QorISpecObject_var& oSketch)
{
  oSketch = QorISpecObject_var();
  QorISpecObject_var profile = QorShfGetObject(Feature(), "Profile");
  if (!profile) return 1;
  QorIPrtProfile_var prtProfile(static_cast<QorBaseUnknown*>(profile));
  if (!prtProfile) {
    oSketch = QorShfGetObject(Feature(), "Sketch");
    return 1;
  }
  // Profile elements are numbered from 1, hence the inclusive upper bound.
  for (int i = 1; i <= prtProfile->GetElementCount(); ++i) {
    QorISpecObject_var element = prtProfile->GetElement(i);
    if (QorISketch_var(static_cast<QorBaseUnknown*>(element))) {
      oSketch = element;
      break;
    }
  }
  return 1;
}

int QorShfPrism::HasSketch()
{
  QorISpecObject_var sketch;
  GetSketch(sketch);
  return sketch ? 1 : 0;
}

int QorShfPrism::GetProfile(QorISpecObject_var& oProfile)
{
  oProfile = QorShfGetObject(Feature(), "Profile");
  return 1;
}

// Passes no verdict; it hands out a reference plane. With a sketch that is the sketch's support,
// otherwise a new plane feature through the axis origin and normal to the direction, so every call
// without a sketch asks the factory for another one.
int QorShfPrism::CheckDirection(QorISpecObject_var& oPlane)
{
  oPlane = QorISpecObject_var();
  QorISpecObject_var sketchFeature;
  GetSketch(sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  if (sketch) {
    oPlane = sketch->GetSupport();
    return 1;
  }
  double d[3];
  GetDirection(d);
  QorIWsmFactory_var shapes(static_cast<QorBaseUnknown*>(Container()));
  if (shapes) oPlane = shapes->CreatePlane(QorMathPlane(AxisOrigin(), QorMathVector(d[0], d[1], d[2])), "");
  return 1;
}

int QorShfPrism::GetPlane(QorPlane_var& oPlane)
{
  oPlane = QorPlane_var();
  QorGeoFactory* geometry = Geometry();
  if (!geometry) return 1;
  QorISpecObject_var sketchFeature;
  GetSketch(sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  QorMathPlane math;
  // A sketch's plane is built from its absolute axes; without one, the plane stands on the axis
  // origin with the extrusion direction as its normal.
  if (sketch) {
    QorMathPoint origin;
    QorMathDirection h, v;
    sketch->GetAbsoluteAxis(origin, h, v);
    math = QorMathPlane(origin, h, v);
  } else {
    double d[3];
    GetDirection(d);
    math = QorMathPlane(AxisOrigin(), QorMathVector(d[0], d[1], d[2]));
  }
  // The caller's handle is the plane's only holder: the factory does not keep it (each question, from a build or
  // a panel, makes one).
  oPlane = QorPlane_var(geometry->CreatePlane(math));
  // Must follow the assignment above, so that the handle already holds the plane when the factory
  // lets go of it.
  if (oPlane) geometry->Remove(oPlane.Ptr());
  return 1;
}

int QorShfPrism::GetDirection(double oDirection[3])
{
  // The X axis is the answer when there is no usable axis, so the output is a unit vector on every
  // early return.
  oDirection[0] = 1;
  oDirection[1] = oDirection[2] = 0;
  QorIPrtAxis1_var axis = Axis();
  QorMathVector v;
  if (!axis || FAILED(axis->GetDirection(v))) return 1;
  const double norm = std::sqrt(v.GetX() * v.GetX() + v.GetY() * v.GetY() + v.GetZ() * v.GetZ());
  if (norm <= 0) return 1;
  oDirection[0] = v.GetX() / norm;
  oDirection[1] = v.GetY() / norm;
  oDirection[2] = v.GetZ() / norm;
  // The prism is extruded along its sketch's normal, on the side the axis gives: a sketch moved since the
  // axis was set (a wall on edge's profile turned to another angle) keeps that side, not the former normal.
  QorISpecObject_var sketchFeature;
  GetSketch(sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  QorPlane* plane = sketch ? sketch->GetPlane() : nullptr;
  if (!plane) return 1;
  double n[3];
  Copy(plane->GetMathPlane().GetNormal(), n);
  // The sign tells on which side of the sketch the axis points. With axis (0,0,2), normalised to
  // (0,0,1), and sketch normal (0,0.6,0.8), dot is 0.8 and the result is (0,0.6,0.8); a reversed
  // axis gives -0.8 and (0,-0.6,-0.8).
  const double dot = Dot(oDirection, n);
  const double cross[3] = {oDirection[1] * n[2] - oDirection[2] * n[1], oDirection[2] * n[0] - oDirection[0] * n[2],
                           oDirection[0] * n[1] - oDirection[1] * n[0]};
  // For unit vectors the squared cross product is the squared sine of their angle, so 1e-24 means
  // about 1e-12 radian: closer than that, the axis is kept as it is. It is also kept when exactly
  // perpendicular to the normal, as no side can then be chosen.
  if (dot == 0.0 || Dot(cross, cross) <= 1e-24) return 1;
  for (int i = 0; i < 3; ++i) oDirection[i] = dot > 0 ? n[i] : -n[i];
  return 1;
}

int QorShfPrism::GetDirectionOrigin(double oPoint[3])
{
  const QorMathPoint origin = AxisOrigin();
  oPoint[0] = origin.GetX();
  oPoint[1] = origin.GetY();
  oPoint[2] = origin.GetZ();
  return 1;
}

// Gives a point, not a vector: the one SetSketch started the axis from, but asked again of the
// current sketch, whereas GetDirectionOrigin reads the stored axis. Without a QorIShfSketch both
// give the same point.
int QorShfPrism::GetDirectionVector(double oPoint[3])
{
  QorISpecObject_var sketchFeature;
  GetSketch(sketchFeature);
  QorIShfSketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  if (sketch) {
    oPoint[0] = oPoint[1] = oPoint[2] = 0;
    sketch->GetBoundingBox(oPoint);
    return 1;
  }
  return GetDirectionOrigin(oPoint);
}

// Turns the stored axis itself. GetDirection takes its side from that axis, so its later answers
// switch to the other side of the sketch.
int QorShfPrism::InvertDirection()
{
  QorIPrtAxis1_var axis = Axis();
  if (axis) axis->Reverse();
  return 1;
}

int QorShfPrism::GetOrientedNormal(int& oSign)
{
  double n[3] = {1, 0, 0}, d[3] = {1, 0, 0};
  QorPlane_var plane;
  GetPlane(plane);
  if (plane) Copy(plane->GetMathPlane().GetNormal(), n);
  GetDirection(d);
  // A direction lying in the plane counts as +1. Without a sketch the plane's normal is the
  // direction itself, so the sign is +1 too.
  oSign = Dot(d, n) >= 0 ? 1 : -1;
  return 1;
}

// A feature with no thickness attribute reports 0.0; GetThicknessParm gives a null object in that
// case.
int QorShfPrism::GetThickness(double& oThickness)
{
  QorISpecObject_var parm = QorShfGetObject(Feature(), ShfAttributeNameTable.Thickness);
  oThickness = parm ? QorShfStoredValue(parm) : 0.0;
  return 1;
}

int QorShfPrism::GetThicknessParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Feature(), ShfAttributeNameTable.Thickness);
  return 1;
}

// Leaves oNormal untouched when there is no sketch or the sketch has no plane, so the caller must
// initialise it.
int QorShfPrism::GetSketchNormal(double oNormal[3])
{
  QorISpecObject_var sketchFeature;
  GetSketch(sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  QorPlane* plane = sketch ? sketch->GetPlane() : nullptr;
  if (plane) Copy(plane->GetMathPlane().GetNormal(), oNormal);
  return 1;
}

int QorShfPrism::GetResolution(double& oResolution)
{
  QorGeoFactory* geometry = Geometry();
  oResolution = geometry ? geometry->GetResolution(0) : 0.0;
  return 1;
}

int QorShfPrism::IsParallelToDirection(const double iVector[3], double& oProduct)
{
  double d[3], n[3] = {0, 0, 0}, r = 0;
  GetDirection(d);
  GetSketchNormal(n);
  GetResolution(r);
  // Positive when the vector and the direction lie on the same side of the sketch plane, negative
  // when on opposite sides. iVector is not normalised, so its length scales the product: with n
  // and d both (0,0,1), the vector (0,0,-2) gives -2.
  oProduct = Dot(n, d) * Dot(n, iVector);
  return std::fabs(oProduct) >= r * r ? 1 : 0;
}

int QorShfPrism::IsPlaneNormalToDirection(const QorMathPlane& iPlane)
{
  double d[3], m[3], r = 0;
  GetDirection(d);
  Copy(iPlane.GetNormal(), m);
  GetResolution(r);
  // The absolute value makes the plane's orientation irrelevant. The answer is 0 only when the
  // direction lies in the plane to within the resolution; a tilted plane still gives 1.
  return std::fabs(Dot(d, m)) >= r ? 1 : 0;
}

// Does nothing unless the feature can show dimensions and its container can provide them.
int QorShfPrism::UpdateDimensions()
{
  QorIDimVisualization_var visualization(GetImpl());
  QorIDimProvider_var provider(static_cast<QorBaseUnknown*>(Container()));
  if (visualization && provider) visualization->Register(provider);
  return 1;
}
