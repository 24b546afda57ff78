// The rolled wall's data: its inner and neutral radii and sweep angle read from the circle of its sketch, its
// axis at the circle's centre, its transformation list, what the unfolding asks of it; and its extrusion,
// which keeps the thickness side in a parameter or in another feature's attribute.
#include "QorShfExtrude.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfWallLike.h"

#include "QorIExtrude.h"
#include "QorIRolledWall.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathVector.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// The one circle or arc of the feature's sketch; empty when the sketch holds anything else.
QorI2DCircle_var SketchCircle(const QorISpecObject_var& iFeature, QorISpecObject_var* oSketch = nullptr)
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var sketch;
  if (prism) prism->GetSketch(sketch);
  if (oSketch) *oSketch = sketch;
  QorIShfSketch_var shfSketch(static_cast<QorBaseUnknown*>(sketch));
  unsigned char found = 0;
  QorI2DCircle_var circle;
  if (shfSketch) shfSketch->FindCircle(found, circle);
  return found ? circle : QorI2DCircle_var();
}

double PrismThickness(const QorISpecObject_var& iFeature)
{
  double t = 0.0;
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iFeature));
  if (prism) prism->GetThickness(t);
  return t;
}
}  // namespace

// ----------------------------------------------------------------------------------------------------------
class QorShfRolledWall : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfRolledWall)
public:
  virtual int GetShePart(QorISpecObject_var& oShePart);
  // Radius of the neutral fibre: the inner radius plus the K-factor times the thickness.
  virtual int GetNeutralFibreRadius(double& oRadius);
  // Inner radius: the circle's radius less the thickness laid inside it.
  virtual int GetInnerRadius(double& oRadius);
  // Sweep angle: end angle less start angle (radians).
  virtual int GetLimitsDistance(double& oAngle);
  virtual int GetListTransfo(QorIShmMapListTransfo_var& oList);
  virtual int GetThickness(double& oRadius) { return GetNeutralFibreRadius(oRadius); }
  virtual int GetExtrusionExtent(double& oRadius) { return GetInnerRadius(oRadius); }

private:
  QorISpecObject_var Feature() const { return QorISpecObject_var(GetImpl()); }
};

QOR_IMPLEMENT_CLASS(QorShfRolledWall, QorExtensionAdapter, QorKindDataExtension, "RolledWall", "SheetFeatures")
QOR_TIE(QorIRolledWall, QorShfRolledWall)

int QorShfRolledWall::GetShePart(QorISpecObject_var& oShePart)
{
  oShePart = QorShfTools::GetShePartService(Feature());
  return 1;
}

int QorShfRolledWall::GetInnerRadius(double& oRadius)
{
  oRadius = 0.0;
  QorI2DCircle_var circle = SketchCircle(Feature());
  const double r = circle ? circle->GetRadius() : 0.0;
  int type = 2;
  QorIExtrude_var extrude(static_cast<QorBaseUnknown*>(Feature()));
  if (extrude) extrude->GetExtrudeType(type);
  const double t = PrismThickness(Feature());
  oRadius = type == 1 ? r - t / 2 : type == 2 ? r - t : r;
  return 0;
}

int QorShfRolledWall::GetNeutralFibreRadius(double& oRadius)
{
  double inner = 0.0, k = 0.0;
  GetInnerRadius(inner);
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(Feature())));
  if (parameters) parameters->GetKFactor(k);
  oRadius = inner + k * PrismThickness(Feature());
  return 0;
}

int QorShfRolledWall::GetLimitsDistance(double& oAngle)
{
  oAngle = 0.0;
  QorI2DCircle_var circle = SketchCircle(Feature());
  double start = 0.0, end = 0.0;
  if (circle && SUCCEEDED(circle->GetLimits(start, end))) oAngle = end - start;
  return 1;
}

int QorShfRolledWall::GetListTransfo(QorIShmMapListTransfo_var& oList)
{
  oList = QorShfListTransfoOf(Feature());
  return 1;
}

// ----------------------------------------------------------------------------------------------------------
// What the unfolding asks of a rolled wall (its thickness here is the sheet's, not a radius).
class QorShfRolledWallMap : public QorShfWallLikeMap {
  QOR_DECLARE_CLASS(QorShfRolledWallMap)
public:
  // Origin at the circle's centre, first direction radial through the arc's start, third the extrusion.
  int GetAxis(QorMathAxis& oAxis);
  int GetThickness(double& oThickness);
  int GetListTransfo(QorIShmMapListTransfo_var& oList);
  using QorShfWallLikeMap::GetListTransfo;

protected:
  // The rolled wall itself (the extension is the feature's only).
  QorISpecObject_var SheetFeature() const override { return Self(); }

private:
  QorISpecObject_var Feature() const { return Self(); }
};

QOR_IMPLEMENT_CLASS(QorShfRolledWallMap, QorExtensionAdapter, QorKindDataExtension, "RolledWall", "SheetFeatures")
QOR_TIE(QorIShmMapRequirements, QorShfRolledWallMap)

int QorShfRolledWallMap::GetListTransfo(QorIShmMapListTransfo_var& oList)
{
  oList = QorIShmMapListTransfo_var();
  QorIRolledWall_var rolled(static_cast<QorBaseUnknown*>(Feature()));
  return rolled ? rolled->GetListTransfo(oList) : 0;
}

int QorShfRolledWallMap::GetAxis(QorMathAxis& oAxis)
{
  double d[3] = {1, 0, 0};
  QorISpecObject_var feature = Feature();
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(feature));
  if (prism) prism->GetDirection(d);
  const QorMathVector d3(d[0], d[1], d[2]);
  QorISpecObject_var sketchFeature;
  QorI2DCircle_var circle = SketchCircle(feature, &sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  double u = 0.0, v = 0.0, start = 0.0, end = 0.0;
  if (circle) {
    circle->GetCenter(u, v);
    circle->GetLimits(start, end);
  }
  QorMathPoint origin;
  QorMathDirection h(1, 0, 0), w(0, 1, 0);
  if (sketch) sketch->GetAbsoluteAxis(origin, h, w);
  const QorMathVector hv(h.GetX(), h.GetY(), h.GetZ()), wv(w.GetX(), w.GetY(), w.GetZ());
  const QorMathPoint centre = origin + u * hv + v * wv;
  const QorMathVector d1 = std::cos(start) * hv + std::sin(start) * wv;
  const QorMathVector d2 = d3.Cross(d1);
  oAxis = QorMathAxis(centre, QorMathDirection(d1.GetX(), d1.GetY(), d1.GetZ()),
                      QorMathDirection(d2.GetX(), d2.GetY(), d2.GetZ()), QorMathDirection(d[0], d[1], d[2]));
  return 1;
}

int QorShfRolledWallMap::GetThickness(double& oThickness)
{
  oThickness = PrismThickness(Feature());
  return 1;
}

// ----------------------------------------------------------------------------------------------------------
// The rolled wall's extrusion: the extruded wall's data on the rolled wall's attributes, except the thickness
// side, held by a parameter, by another feature's attribute linked or referenced, or by nothing (then 2).
class QorShfRolledWallExtrude : public QorShfExtrude {
  QOR_DECLARE_CLASS(QorShfRolledWallExtrude)
public:
  int GetExtrudeType(int& oType) override;
  // Only 1, 2 and 3 are stored; any other value is refused (0) and leaves the side unchanged.
  int SetExtrudeType(const int& iType) override;

private:
  // The attribute or the parameter holding the side.
  void Holder(QorISpecAttribute_var& oAttribute, QorIRweParm_var& oParm);
};

QOR_IMPLEMENT_CLASS(QorShfRolledWallExtrude, QorShfExtrude, QorKindDataExtension, "RolledWall", "SheetFeatures")
QOR_TIE(QorIExtrude, QorShfRolledWallExtrude)
QOR_TIE(QorIIsolate, QorShfRolledWallExtrude)

void QorShfRolledWallExtrude::Holder(QorISpecAttribute_var& oAttribute, QorIRweParm_var& oParm)
{
  QorISpecAttribute_var own = QorShmAttr(Feature(), Keys().ExtrudeType);
  if (!own) return;
  QorISpecAttribute_var linked(own->GetLinkedAttribute(), QorAdopt);
  if (linked) {
    oAttribute = linked;
    return;
  }
  QorISpecObject_var held = QorShmHeld(own);
  oParm = QorIRweParm_var(static_cast<QorBaseUnknown*>(held));
  if (oParm || !held) return;
  // A feature given at creation: its own integer "ExtrudeType" holds the side.
  QorISpecAttribute_var other = QorShmAttr(held, Keys().ExtrudeType);
  if (other && other->GetKind() == 28) oAttribute = other;
}

int QorShfRolledWallExtrude::GetExtrudeType(int& oType)
{
  oType = 2;
  QorISpecAttribute_var attribute;
  QorIRweParm_var parm;
  Holder(attribute, parm);
  if (attribute) oType = attribute->GetInteger(0);
  else if (parm) oType = parm->GetIntegerValue();
  return 1;
}

int QorShfRolledWallExtrude::SetExtrudeType(const int& iType)
{
  if (iType < 1 || iType > 3) return 0;
  QorISpecAttribute_var attribute;
  QorIRweParm_var parm;
  Holder(attribute, parm);
  if (attribute) attribute->SetInteger(iType, 0);
  else if (parm) parm->ValuateInteger(iType);
  return 1;
}
