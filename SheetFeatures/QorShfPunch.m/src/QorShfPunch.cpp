// The punch of a stamp: kind, dimensions and placement inputs on the punch feature's attributes, the
// check of the dimensions against each other, and the stamping axis.
#include "QorShfInternal.h"
#include "QorShfPunchRules.h"
#include "QorShfStampPlacement.h"

#include "QorIPunch.h"
#include "QorIShfSketch.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

#include <algorithm>
#include <cmath>

namespace P = QorShfStampPlacement;

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Because this call never returns, BodyHeight can use the body after its null test without an else
// branch.
[[noreturn]] void RaiseUpdate(const char* iText)
{
  QorMfErrUpdate* e = new QorMfErrUpdate();
  e->SetDiagnostic(1, QorUnicodeString(iText));
  QOR_RAISE(e);
}

// The largest extent of the body of a user punch; raises when the body feature has no single body.
double BodyHeight(const QorISpecObject_var& iBody)
{
  QorBody* body = P::ToolBody(iBody);
  if (!body) RaiseUpdate("Set Body Punch : Cannot find the associated Body...");
  QorMathBox box;
  body->GetBoundingBox(box);
  // Takes the largest side of the bounding box, whichever axis it lies on: a box of 30 x 20 x 12
  // gives 30.
  return std::max({box.GetDx(), box.GetDy(), box.GetDz()});
}
}  // namespace

// Halves the base length and divides by the tangent of half the supplement of the open angle to
// get the sharp height, then subtracts what the rounding removes from the tip. With length 20,
// radius 2 and open angle 90, b/2 is 45 degrees: 10 - (2.828 - 2) = 9.172. The open angle must
// stay below 180, where b becomes 0 and both terms divide by zero.
double QorShfPunchRibHeight(double iLength1, double iBendRadius, double iOpenAngle)
{
  const double b = (180.0 - iOpenAngle) * M_PI / 180.0;
  return iLength1 / (2.0 * std::tan(b / 2.0)) - (iBendRadius / std::sin(b / 2.0) - iBendRadius);
}

// Half the length less the horizontal run of the flank over the height. Length 20 and height 5
// give 5 at 45 degrees and practically 10 at 90. With a positive height, an angle of 0 gives minus
// infinity, which the type 2 rule in QorShfPunchRulesHold refuses.
double QorShfDevelopedHoleRadius(double iLength1, double iHeight, double iAngle1)
{
  // The degree factor of stored flat patterns: 3.14159 / 180, kept so their holes stay the same.
  return iLength1 * 0.5 - iHeight / std::tan(iAngle1 * 0.01745327777777778);
}

// Gathers the rules of one punch type into a single yes or no. Each rule of the chosen case is
// evaluated and one failure is enough to refuse, so the order of the rules does not matter.
// Lengths and radii share one unit, and the angles are in degrees.
bool QorShfPunchRulesHold(const QorShfPunchValues& v)
{
  const double H = v.height, L1 = v.length1, L2 = v.length2, A1 = v.angle1, A2 = v.angle2;
  const double R1 = v.radius1, R2 = v.radius2, r = v.resolution, T = v.thickness;
  const double a1 = A1 * M_PI / 180.0;
  bool ok = true;
  auto rule = [&](bool holds) { ok = ok && holds; };  // a NaN comparison does not hold
  auto rounded = [&] {
    rule(R1 >= 0 && R1 <= H);
    rule(R2 >= 0 && R2 <= H);
    // Both radii have to fit in the height together: with a height of 5, radii of 3 and 3 pass the
    // two tests above and fail here.
    rule(R1 + R2 <= H);
  };
  switch (v.type) {
  case 1:
  case 3:
    rule(H >= r);
    rule(L1 >= 2 * r);
    rule(A1 >= 0 && A1 <= 90);
    rounded();
    rule(R2 <= L1 / 2);
    // The flank must be steeper than the line from the edge of the base to a point one resolution
    // above the height at mid-length; otherwise opposite flanks would meet before reaching the
    // height. For length 20 and height 5 that line rises at about 26.6 degrees, so an angle of 25
    // is refused and 30 passes.
    rule(L1 >= 0 && std::atan2(H + r, L1 / 2) < a1);
    break;
  case 2:
    rule(H >= r);
    rule(L1 >= 0);
    rule(A1 >= 0 && A1 <= 90);
    rule(R1 >= 0 && R1 <= H);
    // A punch no higher than the sheet thickness, within the resolution, may not have a vertical
    // flank. The resolution serves here as a margin in degrees: with 0.001 and a height equal to
    // the thickness, 90 is refused and 89.9 passes.
    if (H <= T + r) rule(A1 < 90 - r);
    // The flat pattern develops the hole's flank: its radius must stay positive.
    rule(QorShfDevelopedHoleRadius(L1, H, A1) > r);
    break;
  case 4:
    rule(H >= r);
    rule(A1 >= 0 && A1 <= 90);
    rounded();
    break;
  case 5:
    rule(H >= r);
    rule(A1 >= 0 && A1 <= 90);
    rounded();
    rule(L1 >= r);
    rule(L2 >= 2 * r);
    // The resolution is a tolerance in favour of the input, so a radius of exactly half the second
    // length is accepted despite rounding.
    rule(2 * R2 - r <= L2);
    // Same steepness condition as for types 1 and 3, measured across the second length instead of
    // the first.
    rule(L2 >= 0 && std::atan2(H + r, L2 / 2) < a1);
    break;
  case 6:
    rule(H >= r);
    rule(A1 >= 0 && A1 <= 90);
    rule(A2 >= 0 && A2 <= 90);
    rounded();
    break;
  // This type has no height rule, and SetParametersForType lists the height among its unused
  // dimensions.
  case 7:
    rule(L1 >= r);
    rule(R1 >= r);
    rule(A1 >= 0 && A1 <= 90);
    break;
  case 8:
    // For type 8 CheckParameters supplies the extent of the user's body as the height, so this
    // bounds the radius by the body itself.
    rule(R1 >= 0 && R1 <= H);
    break;
  // A type without a case has no rules and is accepted.
  default:
    break;
  }
  // A smallestArc of 0 means the profile has no arc to compare with, so the test is skipped.
  if ((v.type == 3 || v.type == 4) && v.smallestArc > 0) {
    // The horizontal width taken up by the flank and its second rounding, which must stay below
    // the smallest arc radius. With height 5, radius 1 and angle 45, w is 0.707 + 4.707 = 5.414,
    // so an arc of 5 is refused and one of 6 passes.
    const double w = R2 * std::cos(a1) + (R2 * std::sin(a1) + H - R2) / std::tan(a1);
    // Written as a negated comparison so that NaN is refused as well: an angle of 0 with the
    // height equal to the radius gives 0 / 0.
    if (!(w < v.smallestArc)) ok = false;
  }
  return ok;
}

// Keeps no data of its own: the accessors read and write attributes of the extended feature
// through Self(), so values live as long as the feature does. Types and options are integers,
// dimensions are parameter objects whose stored value is read or set, and the rest are object
// references or lists. The return codes are fixed by the method and do not report a missing
// attribute or parameter.
class QorShfPunch : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfPunch)
public:
  virtual int GetType(int& oType);
  virtual int SetType(const int& iType);
  virtual int SetParametersForType(const int* iType);
  virtual int GetLimitsOption(int& oOption) { return Integer(Keys().LimitsOption, oOption); }
  virtual int SetLimitsOption(const int& iOption) { return SetIntegerAttr(Keys().LimitsOption, iOption); }
  virtual int GetSupport(QorISpecObject_var& oSupport) { return Object(Keys().Support, oSupport); }
  virtual int SetSupport(const QorISpecObject_var& iSupport);
  virtual int GetRefPlane(QorISpecObject_var& oPlane) { return Object(Keys().RefPlane, oPlane); }
  virtual int SetRefPlane(const QorISpecObject_var& iPlane);
  virtual int GetSketch(QorISpecObject_var& oSketch) { return Object(Keys().Sketch, oSketch); }
  virtual int AttachSketch(const QorISpecObject_var& iSketch);
  // Only stores the reference; AttachSketch also records who uses the sketch.
  virtual int SetSketch(const QorISpecObject_var& iSketch) { return SetObjectAttr(Keys().Sketch, iSketch); }
  virtual int GetOrientation(int& oOrientation) { return Integer(Keys().Orientation, oOrientation); }
  virtual int SetOrientation(const int& iOrientation) { return SetIntegerAttr(Keys().Orientation, iOrientation); }
  virtual int GetBody(QorISpecObject_var& oBody) { return Object(Keys().Body, oBody); }
  virtual int SetBody(const QorISpecObject_var& iBody);
  virtual int GetCuttingFaces(QorListValQorISpecObject_var& oFaces);
  virtual int SetCuttingFaces(const QorListValQorISpecObject_var& iFaces);
  virtual int ClearCuttingFaces();
  virtual int GetUserCuttingFaces(QorListValQorISpecObject_var& oFaces);
  virtual int SetUserCuttingFaces(const QorListValQorISpecObject_var& iFaces);
  virtual int AddUserCuttingFace(const QorISpecObject_var& iFace) { return AddFace(Keys().UserCuttingFaces, iFace, false); }
  virtual int GetEdge(QorISpecObject_var& oEdge) { return Object(Keys().Edge, oEdge); }
  virtual int SetEdge(const QorISpecObject_var& iEdge) { return SetObjectAttr(Keys().Edge, iEdge); }
  virtual int GetBend(QorISpecObject_var& oBend) { return Object(Keys().Bend, oBend); }
  virtual int SetBend(const QorISpecObject_var& iBend) { return SetObjectAttr(Keys().Bend, iBend); }
// Generates the parameter, value getter and value setter of one dimension. Height is written out
// by hand below because GetHeight has to measure the body for type 8.
#define QOR_SHF_PUNCH_DIMENSION(Name)                                                              \
  virtual int Get##Name##Parm(QorISpecObject_var& oParm) { return Object(Keys().Name, oParm); }   \
  virtual int Get##Name(double& oValue) { return Value(Keys().Name, oValue); }                    \
  virtual int Set##Name(const double& iValue) { return SetValue(Keys().Name, iValue); }
  QOR_SHF_PUNCH_DIMENSION(Length1)
  QOR_SHF_PUNCH_DIMENSION(Length2)
  virtual int GetHeightParm(QorISpecObject_var& oParm) { return Object(Keys().Height, oParm); }
  virtual int GetHeight(double& oHeight);
  virtual int SetHeight(const double& iHeight) { return SetValue(Keys().Height, iHeight); }
  QOR_SHF_PUNCH_DIMENSION(Angle1)
  QOR_SHF_PUNCH_DIMENSION(Angle2)
  QOR_SHF_PUNCH_DIMENSION(Radius1)
  QOR_SHF_PUNCH_DIMENSION(Radius2)
#undef QOR_SHF_PUNCH_DIMENSION
  virtual int UpdateStampingDirection();
  virtual int SetStampingDirection(const QorMathPoint& iOrigin, const QorMathDirection& iDirection);
  virtual int GetStampingDirection(QorISpecObject_var& oAxis) { return Object(Keys().StampingDirection, oAxis); }
  virtual int GetStampingAxis(double oOrigin[3], double oDirection[3]);
  virtual int ComputePositionOnSupport(QorMathPoint& oPoint, QorMathDirection& ioDirection);
  virtual int ComputeSketchDirection(QorMathVector& oDirection);
  virtual int GetUserOpenedFaces(QorListValQorISpecObject_var& oFaces);
  virtual int SetUserOpenedFaces(const QorListValQorISpecObject_var& iFaces);
  virtual int AddUserOpenedFace(const QorISpecObject_var& iFace) { return AddFace(Keys().UserOpenedFaces, iFace, true); }
  virtual int GetOpenedFaces(QorListValQorISpecObject_var& oFaces);
  virtual int SetOpenedFaces(const QorListValQorISpecObject_var& iFaces);
  virtual int CheckParameters(int& oValid);
  virtual int ShareUserCuttingFaces();
  virtual int GetStampingAxis(QorMathPoint& oOrigin, QorMathDirection& oDirection);
  virtual int MoveSketchToPoint(const QorMathPoint& iPoint);

private:
  QorISpecObject_var Self() { return QorISpecObject_var(GetImpl()); }
  int Integer(const QorUnicodeString& iKey, int& oValue);
  int SetIntegerAttr(const QorUnicodeString& iKey, int iValue);
  int Object(const QorUnicodeString& iKey, QorISpecObject_var& oObject);
  int SetObjectAttr(const QorUnicodeString& iKey, const QorISpecObject_var& iObject);
  int Value(const QorUnicodeString& iKey, double& oValue);
  int SetValue(const QorUnicodeString& iKey, double iValue);
  int AddFace(const QorUnicodeString& iKey, const QorISpecObject_var& iFace, bool iCreate);
  // The smallest radius of the arcs of the sketch's profile; 0 when it has none.
  double SmallestArc();
};

QOR_IMPLEMENT_CLASS(QorShfPunch, QorExtensionAdapter, QorKindDataExtension, "Punch", "SheetFeatures")
QOR_TIE(QorIPunch, QorShfPunch)

int QorShfPunch::Integer(const QorUnicodeString& iKey, int& oValue)
{
  QorISpecAttribute_var a = QorShmAttr(Self(), iKey);
  // A missing attribute reads as 0, which is none of the punch types handled here.
  oValue = a ? a->GetInteger(0) : 0;
  return 1;
}

int QorShfPunch::SetIntegerAttr(const QorUnicodeString& iKey, int iValue)
{
  QorShfSetInteger(Self(), iKey, iValue);
  return 1;
}

int QorShfPunch::Object(const QorUnicodeString& iKey, QorISpecObject_var& oObject)
{
  oObject = QorShfGetObject(Self(), iKey);
  return 1;
}

int QorShfPunch::SetObjectAttr(const QorUnicodeString& iKey, const QorISpecObject_var& iObject)
{
  QorShfSetObject(Self(), iKey, static_cast<QorBaseUnknown*>(iObject));
  return 1;
}

int QorShfPunch::Value(const QorUnicodeString& iKey, double& oValue)
{
  QorISpecObject_var parm = QorShfGetObject(Self(), iKey);
  // Without a parameter oValue is left as the caller set it, so callers must initialise it first.
  if (parm) oValue = QorShfStoredValue(parm);
  return 0;
}

int QorShfPunch::SetValue(const QorUnicodeString& iKey, double iValue)
{
  QorIParmAsStored_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), iKey)));
  // Changes an existing parameter only; if there is none, the value is dropped and 0 is returned
  // all the same.
  if (parm) parm->SetStoredValue(iValue);
  return 0;
}

int QorShfPunch::AddFace(const QorUnicodeString& iKey, const QorISpecObject_var& iFace, bool iCreate)
{
  if (!iFace) return 1;
  if (iCreate) QorShfAttrOrAdd(Self(), iKey, 25, 2, 23);
  // The face becomes a descendant of the punch only once it is in the list, so a failed append
  // leaves no face attached without a reference to it.
  if (SUCCEEDED(QorShfAppendObject(Self(), iKey, static_cast<QorBaseUnknown*>(iFace))))
    QorShfAddDescendant(Self(), static_cast<QorBaseUnknown*>(iFace));
  return 1;
}

int QorShfPunch::GetType(int& oType) { return Integer(Keys().Type, oType); }

int QorShfPunch::SetType(const int& iType)
{
  SetIntegerAttr(Keys().Type, iType);
  return SetParametersForType(&iType);
}

// Withdraws user access from the dimensions that the rules for the type do not use, such as both
// lengths for type 4. The parameters stay in place and can still be read. Types 5 and 8 have no
// list here, so nothing is withdrawn for them.
int QorShfPunch::SetParametersForType(const int* iType)
{
  if (!iType) return 1;
  std::vector<QorUnicodeString> unused;
  switch (*iType) {
  case 1: unused = {Keys().Length2, Keys().Angle2}; break;
  case 2: unused = {Keys().Length2, Keys().Angle2, Keys().Radius2}; break;
  case 3: unused = {Keys().Length2, Keys().Angle2}; break;
  case 4: unused = {Keys().Length1, Keys().Length2, Keys().Angle2}; break;
  case 6: unused = {Keys().Length1, Keys().Length2}; break;
  case 7: unused = {Keys().Length2, Keys().Height, Keys().Angle2}; break;
  default: break;
  }
  for (const QorUnicodeString& key : unused) {
    QorIRweParm_var parm(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), key)));
    if (parm) parm->SetUserAccess(0);
  }
  return 1;
}

int QorShfPunch::SetSupport(const QorISpecObject_var& iSupport)
{
  // Read before ReplaceOwned changes the attribute; afterwards the former support could no longer
  // be compared with the new one.
  QorISpecObject_var former = QorShfGetObject(Self(), Keys().Support);
  if (!P::ReplaceOwned(Self(), Keys().Support, iSupport)) return 1;
  QorIMfBRep_var brep(static_cast<QorBaseUnknown*>(iSupport));
  // Only a support with a BRep interface is attached as a descendant, and setting the same support
  // again does not attach it a second time.
  if (brep && former != iSupport) QorShfAddDescendant(Self(), static_cast<QorBaseUnknown*>(iSupport));
  return 1;
}

int QorShfPunch::SetRefPlane(const QorISpecObject_var& iPlane)
{
  SetObjectAttr(Keys().RefPlane, iPlane);
  QorIMechanicalFeature_var plane(static_cast<QorBaseUnknown*>(iPlane));
  // The punch itself is recorded as the user of the plane, whereas AttachSketch records the father
  // of the punch for the sketch.
  if (plane) plane->SetUsedBy(Self());
  return 1;
}

int QorShfPunch::AttachSketch(const QorISpecObject_var& iSketch)
{
  SetObjectAttr(Keys().Sketch, iSketch);
  QorIMechanicalFeature_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  if (sketch) sketch->SetUsedBy(QorISpecObject_var(Self()->GetFather(), QorAdopt));
  return 1;
}

// The body is validated before it is stored: a body without a single result is refused, the former
// one kept.
int QorShfPunch::SetBody(const QorISpecObject_var& iBody)
{
  // Clearing the body must not go through BodyHeight, which raises when there is no body. The
  // stored height is left as it was.
  if (!iBody) {
    SetObjectAttr(Keys().Body, iBody);
    return 1;
  }
  // Has to come before the attribute is written: when it raises, neither the body nor the height
  // has changed.
  const double height = BodyHeight(iBody);
  SetObjectAttr(Keys().Body, iBody);
  SetHeight(height);
  return 1;
}

// For type 8 the height is measured on the current body at each call, so it follows later changes
// of the body instead of the value SetBody stored. It therefore raises when that body cannot be
// found, and so does CheckParameters, which calls it.
int QorShfPunch::GetHeight(double& oHeight)
{
  int type = 0;
  GetType(type);
  if (type != 8) return Value(Keys().Height, oHeight);
  oHeight = BodyHeight(QorShfGetObject(Self(), Keys().Body));
  return 0;
}

int QorShfPunch::GetCuttingFaces(QorListValQorISpecObject_var& oFaces)
{
  P::ReadList(Self(), Keys().CuttingFaces, oFaces);
  return 1;
}

int QorShfPunch::SetCuttingFaces(const QorListValQorISpecObject_var& iFaces)
{
  P::ReplaceList(Self(), Keys().CuttingFaces, iFaces, false);
  return 1;
}

int QorShfPunch::ClearCuttingFaces()
{
  P::ReplaceList(Self(), Keys().CuttingFaces, QorListValQorISpecObject_var(), false);
  return 1;
}

int QorShfPunch::GetUserCuttingFaces(QorListValQorISpecObject_var& oFaces)
{
  P::ReadList(Self(), Keys().UserCuttingFaces, oFaces);
  return 1;
}

int QorShfPunch::SetUserCuttingFaces(const QorListValQorISpecObject_var& iFaces)
{
  P::ReplaceList(Self(), Keys().UserCuttingFaces, iFaces, false);
  return 1;
}

int QorShfPunch::GetUserOpenedFaces(QorListValQorISpecObject_var& oFaces)
{
  P::ReadList(Self(), Keys().UserOpenedFaces, oFaces);
  return 1;
}

int QorShfPunch::SetUserOpenedFaces(const QorListValQorISpecObject_var& iFaces)
{
  P::ReplaceList(Self(), Keys().UserOpenedFaces, iFaces, true);
  return 1;
}

int QorShfPunch::GetOpenedFaces(QorListValQorISpecObject_var& oFaces)
{
  P::ReadList(Self(), Keys().OpenedFaces, oFaces);
  return 1;
}

int QorShfPunch::SetOpenedFaces(const QorListValQorISpecObject_var& iFaces)
{
  P::ReplaceList(Self(), Keys().OpenedFaces, iFaces, true);
  return 1;
}

int QorShfPunch::ShareUserCuttingFaces()
{
  QorISpecAttribute_var cutting = QorShmAttr(Self(), Keys().CuttingFaces);
  QorISpecAttribute_var user = QorShmAttr(Self(), Keys().UserCuttingFaces);
  // The cutting faces are linked to the user's list rather than copied from it. Unless both
  // attributes exist nothing is linked, and the method still returns 1.
  if (cutting && user) cutting->Link(static_cast<QorISpecAttribute*>(user), 0);
  return 1;
}

double QorShfPunch::SmallestArc()
{
  QorIShfSketch_var sketch(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), Keys().Sketch)));
  if (!sketch) return 0.0;
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  sketch->GetCurves(curves, orientations);
  // Start value of the minimum and also its ceiling: a larger radius is reported as 1.0e7. The
  // found flag keeps this value from being returned for a profile without arcs.
  double smallest = 1.0e7;
  bool found = false;
  for (int i = 1; i <= curves.Size(); ++i)
    if (auto* circle = dynamic_cast<QorPCircle*>(curves[i])) {
      smallest = std::min(smallest, circle->GetRadius());
      found = true;
    }
  return found ? smallest : 0.0;
}

// Collects the stored values and leaves the decision to QorShfPunchRulesHold. The verdict is in
// oValid alone, since the return value is 1 either way. A dimension without a parameter keeps the
// value v was constructed with.
int QorShfPunch::CheckParameters(int& oValid)
{
  QorShfPunchValues v;
  GetType(v.type);
  GetHeight(v.height);
  GetLength1(v.length1);
  GetLength2(v.length2);
  GetAngle1(v.angle1);
  GetAngle2(v.angle2);
  GetRadius1(v.radius1);
  GetRadius2(v.radius2);
  v.resolution = P::Resolution(Self());
  v.thickness = P::Thickness(Self());
  // Only the rule for types 3 and 4 uses the arc radius, so the sketch's curves are not fetched
  // for the others.
  if (v.type == 3 || v.type == 4) v.smallestArc = SmallestArc();
  oValid = QorShfPunchRulesHold(v) ? 1 : 0;
  return 1;
}

int QorShfPunch::SetStampingDirection(const QorMathPoint& iOrigin, const QorMathDirection& iDirection)
{
  P::SetAxis(Self(), iOrigin, iDirection);
  return 1;
}

int QorShfPunch::GetStampingAxis(QorMathPoint& oOrigin, QorMathDirection& oDirection)
{
  P::GetAxis(Self(), oOrigin, oDirection);
  return 1;
}

int QorShfPunch::GetStampingAxis(double oOrigin[3], double oDirection[3])
{
  // oOrigin is read as well as written, so the caller must pass three initialised numbers. Both
  // arrays keep their contents when no axis is obtained.
  QorMathPoint o(oOrigin[0], oOrigin[1], oOrigin[2]);
  QorMathDirection d(1, 0, 0);
  if (!P::GetAxis(Self(), o, d)) return 1;
  oOrigin[0] = o.GetX(), oOrigin[1] = o.GetY(), oOrigin[2] = o.GetZ();
  oDirection[0] = d.GetX(), oDirection[1] = d.GetY(), oDirection[2] = d.GetZ();
  return 1;
}

int QorShfPunch::ComputeSketchDirection(QorMathVector& oDirection)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), Keys().Sketch)));
  // Without a sketch or a plane the caller's direction stays as it was.
  if (QorPlane* plane = sketch ? sketch->GetPlane() : nullptr) oDirection = plane->GetNormal().GetVector();
  return 1;
}

// Finds where the punch goes and which way it strikes from the sketch. With no sketch both
// arguments keep their incoming values, which is why UpdateStampingDirection sets defaults first.
// The call can also change the feature, since it may clear the stored support.
int QorShfPunch::ComputePositionOnSupport(QorMathPoint& oPoint, QorMathDirection& ioDirection)
{
  QorISpecObject_var sketchFeature = QorShfGetObject(Self(), Keys().Sketch);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  if (!sketch) return 1;
  QorI2DPoint_var point(static_cast<QorBaseUnknown*>(P::FirstSketchPoint(sketchFeature, true)));
  QorMathPoint o;
  QorMathDirection u, v;
  sketch->GetAbsoluteAxis(o, u, v);
  double pu = 0.0, pv = 0.0;
  if (point) point->GetCoordinates(pu, pv);
  // Turns the 2D sketch point into a 3D one: origin (10, 0, 0), u along Y, v along Z and point (3,
  // 4) give (10, 3, 4). Without a point the sketch origin is used.
  oPoint = o + u.GetVector() * pu + v.GetVector() * pv;
  QorBaseUnknown* support = sketch->GetPlane();
  QorISpecObject_var held;
  if (support) {
    // The plane of the sketch takes precedence, so a support stored earlier is removed and does
    // not remain as a second, possibly different, reference.
    if (QorShfGetObject(Self(), Keys().Support)) SetSupport(QorISpecObject_var());
  } else {
    // The handle is declared outside the branch so that it still holds the support while
    // SupportNormal uses the raw pointer.
    held = QorShfGetObject(Self(), Keys().Support);
    support = static_cast<QorBaseUnknown*>(held);
  }
  P::SupportNormal(Self(), support, true, oPoint, ioDirection);
  // The punch strikes against the normal found for the support, hence the reversed direction.
  ioDirection = QorMathDirection(-ioDirection.GetX(), -ioDirection.GetY(), -ioDirection.GetZ());
  return 1;
}

// Recomputes the stamping axis from the sketch and stores it through SetStampingDirection. The
// defaults, the global origin and the X direction or the normal of the sketch plane, are what gets
// stored when the type has no case or, for the types placed by a point, when there is no sketch.
int QorShfPunch::UpdateStampingDirection()
{
  QorMathPoint p(0, 0, 0);
  QorMathDirection d(1, 0, 0);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(QorShfGetObject(Self(), Keys().Sketch)));
  QorPlane* plane = sketch ? sketch->GetPlane() : nullptr;
  if (plane) d = plane->GetNormal();
  int type = 0;
  GetType(type);
  switch (type) {
  case 1:
  case 2:
  case 5:
  case 7:
  case 8:
    ComputePositionOnSupport(p, d);
    break;
  case 3:
  case 4:
  // These types are placed by the sketch profile and not by a point: the position comes from its
  // bounding box. Only the sketch plane is passed on as support, so the stored support is neither
  // consulted nor cleared here.
  case 6: {
    QorIShfSketch_var profile(static_cast<QorBaseUnknown*>(sketch));
    double centre[3] = {0, 0, 0};
    if (profile) profile->GetBoundingBox(centre);
    p = QorMathPoint(centre[0], centre[1], centre[2]);
    P::SupportNormal(Self(), plane, true, p, d);
    // Reversed as in ComputePositionOnSupport, so that both groups of types strike the same way
    // relative to the normal.
    d = QorMathDirection(-d.GetX(), -d.GetY(), -d.GetZ());
    break;
  }
  default:
    break;
  }
  return SetStampingDirection(p, d);
}

int QorShfPunch::MoveSketchToPoint(const QorMathPoint& iPoint)
{
  P::MoveSketchToPoint(Self(), iPoint);
  return 1;
}
