// The die of a user stamp: placement inputs and the angle about the stamping direction on the die
// feature's attributes, and its stamping axis.
#include "QorShfInternal.h"
#include "QorShfStampPlacement.h"

#include "QorIMatrix.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

namespace P = QorShfStampPlacement;

namespace {
// Keeps a die's inputs as attributes of its feature and derives the stamping axis from the sketch
// and the support. UpdateStampingDirection starts from the normal of the sketch's plane, lets
// ComputePositionOnSupport find the point and the final direction, and stores both with
// SetStampingDirection. The GetStampingAxis methods only read what was stored, so
// UpdateStampingDirection has to run first after the sketch or support has changed.
const auto& Keys() { return ShfAttributeNameTable; }
}  // namespace

class QorShfMatrix : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfMatrix)
public:
  virtual int GetSupport(QorISpecObject_var& oSupport) { return Object(Keys().Support, oSupport); }
  virtual int SetSupport(const QorISpecObject_var& iSupport);
  virtual int GetRefPlane(QorISpecObject_var& oPlane) { return Object(Keys().RefPlane, oPlane); }
  virtual int SetRefPlane(const QorISpecObject_var& iPlane);
  virtual int GetSketch(QorISpecObject_var& oSketch) { return Object(Keys().Sketch, oSketch); }
  virtual int SetSketch(const QorISpecObject_var& iSketch);
  virtual int GetOrientation(int& oOrientation);
  virtual int SetOrientation(const int& iOrientation);
  virtual int GetBody(QorISpecObject_var& oBody) { return Object(Keys().Body, oBody); }
  virtual int SetBody(const QorISpecObject_var& iBody) { return SetObjectAttr(Keys().Body, iBody); }
  virtual int GetEdge(QorISpecObject_var& oEdge) { return Object(Keys().Edge, oEdge); }
  virtual int SetEdge(const QorISpecObject_var& iEdge) { return SetObjectAttr(Keys().Edge, iEdge); }
  virtual int GetAngle2Parm(QorISpecObject_var& oParm) { return Object(Keys().Angle2, oParm); }
  virtual int GetAngle2(double& oAngle2);
  virtual int SetAngle2(const double& iAngle2);
  virtual int GetSketchPlaneAxis() { return 1; }
  virtual int SetStampingDirection(const QorMathPoint& iOrigin, const QorMathDirection& iDirection);
  virtual int GetStampingDirection(QorISpecObject_var& oAxis) { return Object(Keys().StampingDirection, oAxis); }
  virtual int GetStampingAxis(double oOrigin[3], double oDirection[3]);
  virtual int ComputePositionOnSupport(QorMathPoint& oPoint, QorMathDirection& ioDirection);
  virtual int ComputeSketchDirection(QorMathVector& oDirection);
  virtual int UpdateStampingDirection();
  virtual int GetStampingAxis(QorMathPoint& oOrigin, QorMathDirection& oDirection);
  virtual int MoveSketchToPoint(const QorMathPoint& iPoint);

private:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  // The return is 1 whether or not an object was found, so callers have to test the object itself.
  int Object(const QorUnicodeString& iKey, QorISpecObject_var& oObject)
  {
    oObject = QorShfGetObject(Self(), iKey);
    return 1;
  }
  int SetObjectAttr(const QorUnicodeString& iKey, const QorISpecObject_var& iObject)
  {
    QorShfSetObject(Self(), iKey, static_cast<QorBaseUnknown*>(iObject));
    return 1;
  }
};

QOR_IMPLEMENT_CLASS(QorShfMatrix, QorExtensionAdapter, QorKindDataExtension, "Matrix", "SheetFeatures")
QOR_TIE(QorIMatrix, QorShfMatrix)

// The die never owns its support: the former one is deleted, the new one only referenced.
int QorShfMatrix::SetSupport(const QorISpecObject_var& iSupport)
{
  P::ReplaceOwned(Self(), Keys().Support, iSupport);
  return 1;
}

int QorShfMatrix::SetRefPlane(const QorISpecObject_var& iPlane)
{
  SetObjectAttr(Keys().RefPlane, iPlane);
  QorIMechanicalFeature_var plane(static_cast<QorBaseUnknown*>(iPlane));
  // The plane is marked as used by the die itself, whereas SetSketch names the die's father. A
  // null plane is still passed to the attribute, and only this step is skipped.
  if (plane) plane->SetUsedBy(Self());
  return 1;
}

int QorShfMatrix::SetSketch(const QorISpecObject_var& iSketch)
{
  SetObjectAttr(Keys().Sketch, iSketch);
  QorIMechanicalFeature_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  // The user recorded for the sketch is the father of the die, not the die.
  if (sketch) sketch->SetUsedBy(QorISpecObject_var(Self()->GetFather(), QorAdopt));
  return 1;
}

int QorShfMatrix::GetOrientation(int& oOrientation)
{
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().Orientation);
  // A die without the attribute reads as orientation 0.
  oOrientation = a ? a->GetInteger(0) : 0;
  return 1;
}

int QorShfMatrix::SetOrientation(const int& iOrientation)
{
  QorShfSetInteger(Self(), Keys().Orientation, iOrientation);
  return 1;
}

int QorShfMatrix::GetAngle2(double& oAngle2)
{
  QorISpecObject_var parm = QorShfGetObject(Self(), Keys().Angle2);
  // Without a parameter oAngle2 keeps the caller's value; the folded build starts from 0, which
  // means no turn about the axis.
  if (parm) oAngle2 = QorShfStoredValue(parm);
  return 0;
}

int QorShfMatrix::SetAngle2(const double& iAngle2)
{
  // The angle is written into the existing parameter object. If there is none, the value is
  // dropped and the return is still 1.
  QorIParmAsStored_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), Keys().Angle2)));
  if (parm) parm->SetStoredValue(iAngle2);
  return 1;
}

int QorShfMatrix::SetStampingDirection(const QorMathPoint& iOrigin, const QorMathDirection& iDirection)
{
  P::SetAxis(Self(), iOrigin, iDirection);
  return 1;
}

int QorShfMatrix::GetStampingAxis(QorMathPoint& oOrigin, QorMathDirection& oDirection)
{
  P::GetAxis(Self(), oOrigin, oDirection);
  return 1;
}

int QorShfMatrix::GetStampingAxis(double oOrigin[3], double oDirection[3])
{
  QorMathPoint o;
  QorMathDirection d(1, 0, 0);
  // Without an axis both arrays stay as the caller left them, and the return is 1 all the same, so
  // the caller has to fill them beforehand.
  if (!P::GetAxis(Self(), o, d)) return 1;
  oOrigin[0] = o.GetX(), oOrigin[1] = o.GetY(), oOrigin[2] = o.GetZ();
  oDirection[0] = d.GetX(), oDirection[1] = d.GetY(), oDirection[2] = d.GetZ();
  return 1;
}

int QorShfMatrix::ComputeSketchDirection(QorMathVector& oDirection)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), Keys().Sketch)));
  // oDirection is unchanged when there is no sketch or the sketch has no plane.
  if (QorPlane* plane = sketch ? sketch->GetPlane() : nullptr) oDirection = plane->GetNormal().GetVector();
  return 1;
}

// As the punch's, but the sketch's plane stands for the support only when it is a face of a feature's
// result, and the support is always taken as a surface.
int QorShfMatrix::ComputePositionOnSupport(QorMathPoint& oPoint, QorMathDirection& ioDirection)
{
  QorISpecObject_var sketchFeature = QorShfGetObject(Self(), Keys().Sketch);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  // Without a sketch the point and direction come back exactly as they went in, and the reversal
  // at the end does not take place.
  if (!sketch) return 1;
  QorI2DPoint_var point(static_cast<QorBaseUnknown*>(P::FirstSketchPoint(sketchFeature, true)));
  QorMathPoint o;
  QorMathDirection u, v;
  sketch->GetAbsoluteAxis(o, u, v);
  double pu = 0.0, pv = 0.0;
  // If the sketch has no point, both coordinates stay 0 and the position is the sketch's origin.
  if (point) point->GetCoordinates(pu, pv);
  // Takes the point from sketch coordinates to space. With origin (10, 0, 5), axes (1, 0, 0) and
  // (0, 1, 0) and a point at (3, 4), the result is (13, 4, 5).
  oPoint = o + u.GetVector() * pu + v.GetVector() * pv;
  // Declared outside the branches so that the object is still held while the raw support pointer
  // is in use below.
  QorISpecObject_var held;
  QorBaseUnknown* support = nullptr;
  QorIMfFsur_var resultFace(static_cast<QorBaseUnknown*>(sketch->GetSupport()));
  if (resultFace) {
    support = static_cast<QorBaseUnknown*>(resultFace);
    // The face under the sketch takes the place of a support stored earlier, which is dropped
    // here. Calling this method can therefore change the feature and not just compute a position.
    if (QorShfGetObject(Self(), Keys().Support)) SetSupport(QorISpecObject_var());
  } else {
    held = QorShfGetObject(Self(), Keys().Support);
    support = static_cast<QorBaseUnknown*>(held);
  }
  P::SupportNormal(Self(), support, false, oPoint, ioDirection);
  // Stamping goes against the normal found on the support: a normal of (0, 0, 1) gives the
  // direction (0, 0, -1).
  ioDirection = QorMathDirection(-ioDirection.GetX(), -ioDirection.GetY(), -ioDirection.GetZ());
  return 1;
}

// Recomputes the axis and stores it over the former one. With no sketch, the starting values are
// stored: the origin and the direction (1, 0, 0).
int QorShfMatrix::UpdateStampingDirection()
{
  QorMathPoint p(0, 0, 0);
  QorMathDirection d(1, 0, 0);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), Keys().Sketch)));
  // ComputePositionOnSupport takes the direction as input as well as output, so it has to be set
  // before the call.
  if (QorPlane* plane = sketch ? sketch->GetPlane() : nullptr) d = plane->GetNormal();
  ComputePositionOnSupport(p, d);
  return SetStampingDirection(p, d);
}

int QorShfMatrix::MoveSketchToPoint(const QorMathPoint& iPoint)
{
  P::MoveSketchToPoint(Self(), iPoint);
  return 1;
}
