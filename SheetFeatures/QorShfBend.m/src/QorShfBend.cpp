// Bend data: its walls and orientations, thickness, K-factor, angle, allowance and developed length, the
// bend axis, the negative shapes, the transformation list and the corner-relief lists; and the bend's
// answers to the unfolding. Reached on the bend and on its folded and flat-pattern builds: walls are read on
// the owning bend, every other attribute on the object itself.
#include "QorShfBendData.h"
#include "QorShfBuild.h"
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIBend.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIShfSolid.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

#include <cmath>

// Answers for a bend's stored attributes, derives its geometry from the two walls it joins, and
// serves the unfolding with the same values. Each wall is turned into a frame by Frame, and
// orientations, axis and angle are worked out from the two frames. Values gathers thickness,
// radius and angle for the allowance and length formulas. The order matters: orientations feed the
// axis, the axis feeds the angle, and GetBendLength reads the allowance that ComputeAllowance or a
// bend table supplies. The adapter itself caches just the walls and the transformation list.
class QorShfBend : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfBend)
public:
  virtual int GetShePart(QorISpecObject_var& oShePart);
  virtual int GetWall1(QorISpecObject_var& oWall);
  virtual int GetOrientation1(int& oOrientation);
  virtual int GetWall2(QorISpecObject_var& oWall);
  virtual int GetOrientation2(int& oOrientation);
  virtual int SetWall1(const QorISpecObject_var& iWall);
  virtual int SetOrientation1(int iOrientation);
  virtual int InvertOrientation1();
  virtual int SetWall2(const QorISpecObject_var& iWall);
  virtual int SetOrientation2(int iOrientation);
  virtual int InvertOrientation2();
  virtual int ComputeOrientations();
  virtual int GetThicknessParm(QorISpecObject_var& oParm);
  virtual int GetThickness(double& oThickness);
  virtual int GetKFactorParm(QorISpecObject_var& oParm);
  virtual int GetKFactor(double& oKFactor);
  virtual int GetOpenAngle(double& oAngle);
  virtual int ComputeAngle();
  virtual int ComputeAllowance();
  virtual int GetBendLength(double& oLength);
  virtual int GetBendAxis(QorMathAxis& oAxis);
  virtual int GetListTransfo(QorIShmMapListTransfo_var& oListTransfo);
  virtual int GetBendExtremities(QorListValQorISpecObject_var& oExtremities);
  virtual int SetNegativeShape(int iSide, const QorISpecObject_var& iFeature);
  virtual int GetNegativeShape(int iSide, QorBody_var& oBody);
  virtual int GetManageCornerRelieves(int& oManage);
  virtual int SetManageCornerRelieves(int iManage);
  virtual int GetCornerRelieves(QorListValQorISpecObject_var& oRelieves);
  virtual int SetCornerRelieves(const QorListValQorISpecObject_var& iRelieves);
  virtual int RemoveCornerRelief(const QorBaseUnknown_var& iRelief);
  virtual int RemoveAllCornerRelieves();
  virtual int DeleteCornerRelief(const QorBaseUnknown_var& iRelief);
  virtual int GetBuildCornerRelieves(QorListValQorISpecObject_var& oRelieves);
  virtual int SetBuildCornerRelieves(const QorListValQorISpecObject_var& iRelieves);
  virtual int GetNegativeShapeFeature(int iSide, QorISpecObject_var& oFeature);
  virtual int SetCornerRelieves(const QorISpecObject_var& iRelief);
  virtual int SetBuildCornerRelieves(const QorISpecObject_var& iRelief);

  // The unfolding's questions.
  virtual int GetTransfoType(int& oType);
  virtual int GetMapGraph(QorShmGraph* ioGraph);
  virtual int GetAxis(QorMathAxis& oAxis);
  virtual int GetTopFaces(QorListPtrQorFace& oFaces);
  virtual int GetBottomFaces(QorListPtrQorFace& oFaces);
  virtual int GetBendAngle(double& oAngle);
  virtual int GetFirstOrientation(int& oOrientation);
  virtual int GetSecondOrientation(int& oOrientation);
  virtual int IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked);
  virtual int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo);
  virtual int GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo);

private:
  // GetImpl() is the object this extension sits on, which can be a Bend, a Bend_FD or a Bend_FP.
  // Attributes read through Self() therefore belong to that object and not necessarily to the bend
  // feature that Owner() finds.
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  // The bend feature: the object itself when it is a sheet-metal feature, else its father.
  QorISpecObject_var Owner() const;
  // The same as a sheet-metal feature, asked once (null when the father is none either).
  QorIShmFeature_var OwnerFeature() const;
  // Wall 1 or 2.
  int Wall(int iSide, QorISpecObject_var& oWall);
  int SetWall(int iSide, const QorISpecObject_var& iWall);
  int Integer(const QorUnicodeString& iKey);
  int AppendToList(const QorUnicodeString& iKey, int iQuality, const QorISpecObject_var& iElement);
  int Faces(int (QorIShfSolid::*iGetter)(const QorISpecObject_var&, int&, QorListPtrQorFace&),
            QorListPtrQorFace& oFaces);
  // The thickness, radius and angle (degrees) of the bend object.
  void Values(double& oThickness, double& oRadius, double& oAngle);

  // What the unfolding asks of every bend before the one it builds, kept: the walls (read on a bend feature
  // that holds them itself, with no relay between) and the transformation list.
  QorSpecKept<QorISpecObject_var> _walls[2];
  QorSpecKept<QorIShmMapListTransfo_var> _list;
};

QOR_IMPLEMENT_CLASS(QorShfBend, QorExtensionAdapter, QorKindDataExtension, "Bend", "SheetFeatures")
QOR_EXTENSION_OF(QorShfBend, "Bend_FD")
QOR_EXTENSION_OF(QorShfBend, "Bend_FP")
QOR_TIE(QorIBend, QorShfBend)
QOR_TIE(QorIShmMapRequirements, QorShfBend)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Collects what the formulas need from a wall: direction, reference point, plane and the signed
// side. An object that is no prism returns before valid is set, so callers test valid before they
// use the geometry.
QorShfWallFrame Frame(const QorISpecObject_var& iWall, int iOrientation)
{
  QorShfWallFrame f;
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(iWall));
  if (!prism) return f;
  double d[3] = {1, 0, 0}, p[3] = {0, 0, 0};
  prism->GetDirection(d);
  // The wall's reference point is the centre of its sketch's result: a sketch not built yet (walls and
  // bend made before any update) is built first, else both walls would stand at the origin and the
  // orientations, read from the vector between them, would keep their first values.
  QorISpecObject_var sketch;
  prism->GetSketch(sketch);
  QorIShfSketch_var profile(static_cast<QorBaseUnknown*>(sketch));
  if (profile && !profile->GetBoundingBox(p)) {
    try {
      sketch->Update(QorIDomain_var());
    } catch (QorError* e) {
      // A sketch that cannot be updated does not stop the bend: the error is dropped and the frame
      // is built from what the prism still gives.
      e->Flush();
    }
  }
  // Whatever its name suggests, the result is used as a position: p becomes the frame's reference
  // point, and ComputeOrientations subtracts two of them to get the vector between the walls.
  prism->GetDirectionVector(p);
  int sign = 1;
  prism->GetOrientedNormal(sign);
  f.direction = QorMathVector(d);
  f.point = QorMathPoint(p[0], p[1], p[2]);
  // The side combines the prism's own normal sign with the orientation stored on the bend, so
  // flipping either one turns the wall over and flipping both cancels out: -1 on the prism and -1
  // on the bend give 1.
  f.sign = sign * iOrientation;
  QorPlane_var plane;
  prism->GetPlane(plane);
  if (plane) {
    f.plane = plane->GetMathPlane();
    f.hasPlane = true;
    // The geometric plane is needed just long enough to copy its equation into the frame. The
    // removal has to come after GetMathPlane, which reads the object being removed.
    if (QorGeoFactory* factory = plane->GetFactory()) factory->Remove(plane.Ptr());
  }
  f.valid = true;
  return f;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Formulas of the bend zone.

double QorShfDinKFactor(double iRadius, double iThickness)
{
  // Stops a division by zero below; a thickness of zero or less gives a K-factor of 0.
  if (iThickness <= 0) return 0;
  // Raising 20R to at least T keeps the ratio at 1 or more, so the logarithm cannot go negative;
  // the cap at 100 below limits the result to 0.5. With R 3 and T 2 the ratio is 60 / 2 = 30 and K
  // is about 0.369. K reaches 0.5 at R = 5T and falls to 0 at R = T / 20.
  const double x = 20 * iRadius >= iThickness ? 20 * iRadius : iThickness;
  double y = x / iThickness;
  if (y >= 100) y = 100;
  return std::log(y) / std::log(100.0) * 0.5;
}

// The angle in radians that the material turns through, from the angle between the walls in
// degrees. 180 gives 0 (no bend), 135 gives a quarter of pi and 90 gives half of pi; the sign of
// the input has no effect.
double QorShfDevelopedAngle(double iAngle) { return QorPI - std::fabs(iAngle) * QorDegreeToRadian; }

// The arc length at radius R + K * T, less one setback of (R + T) * tan(alpha / 2) for each wall.
// Capping alpha at a right angle inside the tangent holds the setback at R + T for sharper bends,
// where the tangent would otherwise grow without limit. With R 3, T 2, K 0.369 and 90 degrees the
// arc is about 5.87 and the setbacks total 10, giving about -4.13: a negative allowance is normal.
double QorShfBendAllowance(double iRadius, double iThickness, double iKFactor, double iAngle)
{
  const double alpha = QorShfDevelopedAngle(iAngle);
  return (iRadius + iKFactor * iThickness) * alpha - 2 * (iRadius + iThickness) * std::tan(std::min(alpha, QorPI / 2) / 2);
}

// Undoes the setbacks of QorShfBendAllowance to get the developed width of the zone: an allowance
// of -4.13 with R 3, T 2 and 90 degrees gives back 5.87. Both functions must keep the same setback
// and the same cap, or the length no longer matches the arc.
double QorShfBendZoneLength(double iRadius, double iThickness, double iAngle, double iAllowance)
{
  const double alpha = QorShfDevelopedAngle(iAngle);
  return iAllowance + 2 * (iRadius + iThickness) * std::tan(std::min(alpha, QorPI / 2) / 2);
}

// Finds the bend's centre line by moving each wall's plane to the centre of the cylinder and
// intersecting the two. It answers 0 and leaves oAxis untouched when a frame lacks its plane, the
// walls are parallel or the planes do not give a line.
int QorShfComputeBendAxis(const QorShfWallFrame& iFirst, const QorShfWallFrame& iSecond, double iRadius,
                          double iThickness, QorMathAxis& oAxis)
{
  if (!iFirst.valid || !iSecond.valid || !iFirst.hasPlane || !iSecond.hasPlane) return 0;
  if (iFirst.direction.IsParallel(iSecond.direction)) return 0;
  QorMathPlane moved[2] = {iFirst.plane, iSecond.plane};
  const QorShfWallFrame* frames[2] = {&iFirst, &iSecond};
  for (int i = 0; i < 2; ++i) {
    // The shift runs along the unsigned direction, so the thickness is crossed just when the
    // centre lies on that side. With R 3 and T 2, sign 1 moves the plane by 5 and sign -1 by -3.
    // The direction must be a unit vector for these distances to hold.
    const double offset = frames[i]->sign == 1 ? iRadius + iThickness : frames[i]->sign * iRadius;
    moved[i].SetOrigin(moved[i].GetOrigin() + offset * frames[i]->direction);
  }
  QorMathLine line;
  if (moved[0].Intersect(moved[1], line) != 1) return 0;
  const QorMathVector n1 = iFirst.sign * iFirst.direction, n2 = iSecond.sign * iSecond.direction;
  // Z runs along the bend line as the cross product of the oriented normals, and X points against
  // the first one. Normals (1,0,0) and (0,1,0) give Z (0,0,1), X (-1,0,0) and Y (0,-1,0). Swapping
  // the walls or flipping one orientation reverses Z, and with it the sense in which ComputeAngle
  // measures.
  QorMathVector z = n1.Cross(n2), x = -n1;
  if (!z.Normalize() || !x.Normalize()) return 0;
  QorMathVector y = z.Cross(x);
  y.Normalize();
  // Z is rebuilt from X and Y so that the three directions form a right-handed trihedron after the
  // normalisations.
  z = x.Cross(y);
  z.Normalize();
  oAxis = QorMathAxis(line.GetOrigin(), QorMathDirection(x), QorMathDirection(y), QorMathDirection(z));
  return 1;
}

// Null and repeated features are appended as given, so a position in the list matches the position
// in the call.
QorListValQorISpecObject_var QorShfReportInputs(std::initializer_list<QorISpecObject_var> iFeatures)
{
  QorListValQorISpecObject_var l;
  for (const QorISpecObject_var& f : iFeatures) l.Append(f);
  return l;
}

// A count of zero or less gives an empty list.
QorListVal<QorUnicodeString> QorShfNoKeys(int iCount)
{
  QorListVal<QorUnicodeString> l;
  for (int i = 0; i < iCount; ++i) l.Append(MfKeyNone());
  return l;
}

// ---------------------------------------------------------------------------------------------------
// Access.

QorIShmFeature_var QorShfBend::OwnerFeature() const
{
  const QorISpecObject_var self = Self();
  QorIShmFeature_var owner(static_cast<QorBaseUnknown*>(self));
  return owner ? owner : QorIShmFeature_var(static_cast<QorBaseUnknown*>(QorShmFather(self)));
}

QorISpecObject_var QorShfBend::Owner() const
{
  const QorIShmFeature_var owner = OwnerFeature();
  // When no sheet-metal feature is found this still gives the father, so Owner() can be set where
  // OwnerFeature() is null.
  return owner ? QorISpecObject_var(static_cast<QorBaseUnknown*>(owner)) : QorShmFather(Self());
}

namespace {
// Any side other than 1 is taken as wall 2, whereas NegativeKey rejects sides other than 1 and 2.
const char* WallKey(int iSide) { return iSide == 1 ? "Wall1" : "Wall2"; }
}  // namespace

// Tries the kept wall first and asks the owning feature otherwise. A successful request may still
// leave the handle null with an answer of 1, which is why callers test the wall and not the return
// value.
int QorShfBend::Wall(int iSide, QorISpecObject_var& oWall)
{
  QorSpecKept<QorISpecObject_var>& kept = _walls[iSide == 1 ? 0 : 1];
  oWall = kept.Get(GetImpl());
  if (oWall) return 1;
  const QorIShmFeature_var owner = OwnerFeature();
  if (!owner || FAILED(owner->GetBaseFeature(WallKey(iSide), oWall))) return 0;
  // Kept when the bend itself holds the wall: a wall read through a relay or on the father is asked again.
  const QorUnicodeString key(WallKey(iSide));
  // The comparison looks at the attribute of the bend itself. On a folded or flat-pattern build
  // the owner is another object, so nothing qualifies to be kept there.
  const QorISpecObject_var held = owner->GetImpl() == GetImpl() ? QorShfGetObject(Self(), key) : QorISpecObject_var();
  kept.Keep(GetImpl(), key, oWall && held && held->IsEqual(oWall) ? oWall : QorISpecObject_var());
  return 1;
}

// The write goes to the owning feature, so setting a wall through a build changes the bend that
// build belongs to.
int QorShfBend::SetWall(int iSide, const QorISpecObject_var& iWall)
{
  const QorIShmFeature_var owner = OwnerFeature();
  return owner && SUCCEEDED(owner->SetBaseFeature(WallKey(iSide), iWall)) ? 1 : 0;
}

// A missing attribute reads as 0, the same as a stored 0. As an orientation, 0 makes the frame's
// sign 0: both dot products in ComputeOrientations are then 0 for that wall, and it is left as it
// is. Inverting 0 also gives 0, so an orientation must first be set to 1 or -1.
int QorShfBend::Integer(const QorUnicodeString& iKey)
{
  QorISpecAttribute_var a = QorShmAttr(Self(), iKey);
  return a ? a->GetInteger(0) : 0;
}

// Answers 1 even when no part is found; GetKFactor copes with that by testing the interface it
// gets from the part.
int QorShfBend::GetShePart(QorISpecObject_var& oShePart)
{
  oShePart = QorShfTools::GetShePartService(Self());
  return 1;
}

int QorShfBend::GetWall1(QorISpecObject_var& oWall) { return Wall(1, oWall); }
int QorShfBend::GetWall2(QorISpecObject_var& oWall) { return Wall(2, oWall); }
int QorShfBend::SetWall1(const QorISpecObject_var& iWall) { return SetWall(1, iWall); }
int QorShfBend::SetWall2(const QorISpecObject_var& iWall) { return SetWall(2, iWall); }

int QorShfBend::GetOrientation1(int& oOrientation)
{
  oOrientation = Integer(Keys().Orientation1);
  return 1;
}

int QorShfBend::GetOrientation2(int& oOrientation)
{
  oOrientation = Integer(Keys().Orientation2);
  return 1;
}

// The orientation setters answer 0 and InvertOrientation2 answers 1, whatever happens: callers rely on
// neither value.
int QorShfBend::SetOrientation1(int iOrientation)
{
  QorShfSetInteger(Self(), Keys().Orientation1, iOrientation);
  return 0;
}

int QorShfBend::SetOrientation2(int iOrientation)
{
  QorShfSetInteger(Self(), Keys().Orientation2, iOrientation);
  return 0;
}

int QorShfBend::InvertOrientation1() { return SetOrientation1(-Integer(Keys().Orientation1)); }
int QorShfBend::InvertOrientation2()
{
  SetOrientation2(-Integer(Keys().Orientation2));
  return 1;
}

// Both oriented normals made to point towards the other wall.
int QorShfBend::ComputeOrientations()
{
  QorISpecObject_var w1, w2;
  GetWall1(w1);
  GetWall2(w2);
  if (!w1 || !w2) return 1;
  // Both frames are read before anything is inverted, so turning the first wall does not influence
  // the test on the second.
  const QorShfWallFrame f1 = Frame(w1, Integer(Keys().Orientation1)), f2 = Frame(w2, Integer(Keys().Orientation2));
  if (!f1.valid || !f2.valid) return 1;
  const QorMathVector v = f2.point - f1.point;
  // The vector runs from wall 1 to wall 2, hence the opposite tests. With v (10,0,5), a first
  // normal of (-1,0,0) gives -10 and is inverted, and a second normal of (0,0,1) gives 5 and is
  // inverted to look back at wall 1. A product of exactly 0 keeps the stored orientation.
  if (v.Dot(f1.sign * f1.direction) < 0) InvertOrientation1();
  if (v.Dot(f2.sign * f2.direction) > 0) InvertOrientation2();
  return 1;
}

int QorShfBend::GetThicknessParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Self(), Keys().Thickness);
  return 1;
}

int QorShfBend::GetThickness(double& oThickness)
{
  oThickness = QorShfStoredValue(QorShfGetObject(Self(), Keys().Thickness));
  return 1;
}

int QorShfBend::GetKFactorParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Self(), Keys().KFactor);
  return 1;
}

// The DIN formula of the part evaluated in place when it is active, else the bend's own K-factor.
int QorShfBend::GetKFactor(double& oKFactor)
{
  QorISpecObject_var shePart;
  GetShePart(shePart);
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(shePart));
  unsigned char din = 0;
  if (parameters) parameters->IsDINKFactorFormulaActive(din);
  if (din) {
    double t = 0, r = 0;
    GetThickness(t);
    QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(Self()));
    if (samples) samples->GetBendRadius(r);
    // The formula's value is returned without being written to the K-factor parameter, so the
    // parameter from GetKFactorParm can show another number while the formula is active. If no
    // radius can be read, r stays 0 and K comes out as 0.
    oKFactor = QorShfDinKFactor(r, t);
    return 1;
  }
  oKFactor = QorShfStoredValue(QorShfGetObject(Self(), Keys().KFactor));
  return 1;
}

// Without the sample interface the thickness is still read, while the radius stays 0 and the angle
// 90. All three outputs are set in every case, so callers may pass uninitialised variables.
void QorShfBend::Values(double& oThickness, double& oRadius, double& oAngle)
{
  oThickness = oRadius = 0;
  oAngle = 90;
  GetThickness(oThickness);
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(Self()));
  if (!samples) return;
  samples->GetBendRadius(oRadius);
  samples->GetAngle(oAngle);
}

int QorShfBend::GetOpenAngle(double& oAngle)
{
  double a = 90;
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(Self()));
  if (samples) samples->GetAngle(a);
  // The same conversion as QorShfDevelopedAngle, kept in degrees: a stored 135 or -135 gives 45.
  oAngle = 180 - std::fabs(a);
  return 1;
}

int QorShfBend::ComputeAngle()
{
  QorISpecObject_var w1, w2;
  GetWall1(w1);
  GetWall2(w2);
  if (!w1 || !w2) return 1;
  const QorShfWallFrame f1 = Frame(w1, Integer(Keys().Orientation1)), f2 = Frame(w2, Integer(Keys().Orientation2));
  QorMathAxis axis;
  // Asking for the axis here is not circular: its calculation takes the radius and thickness but
  // not the angle being computed. If no axis exists, as with parallel walls, the stored angle
  // stays unchanged.
  if (!f1.valid || !f2.valid || !GetBendAxis(axis)) return 1;
  const QorMathVector n1 = f1.sign * f1.direction, n2 = f2.sign * f2.direction;
  const double theta = n1.AngleTo(n2, axis.GetThirdDirection().GetVector());
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(Self()));
  // The angle between oriented normals is the one the material turns through, and the bend stores
  // its supplement. Normals 45 degrees apart store 135, which GetOpenAngle turns back into 45.
  if (samples) samples->SetAngle(180 - theta);
  return 1;
}

// A bend-table row matching the bend leaves the allowance to the table.
int QorShfBend::ComputeAllowance()
{
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(Self()));
  if (!samples) return 1;
  double t, r, a;
  Values(t, r, a);
  if (samples->FindTableSample(t, r, a) == 1) return 1;
  double k = 0;
  GetKFactor(k);
  QorISpecObject_var parm;
  samples->GetAllowanceParm(parm);
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(parm));
  // Written as a stored value on the allowance parameter, where GetBendLength later finds it
  // through GetAllowance. Without that parameter nothing is stored and the answer is still 1.
  if (stored) stored->SetStoredValue(QorShfBendAllowance(r, t, k, a));
  return 1;
}

int QorShfBend::GetBendLength(double& oLength)
{
  oLength = 0;
  double t, r, a, allowance = 0;
  Values(t, r, a);
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(Self()));
  // The allowance is read and not recomputed, so after a change of radius, angle or thickness
  // ComputeAllowance has to run before this length is right. Without the sample interface the
  // defaults of Values apply and the length comes to twice the thickness.
  if (samples) samples->GetAllowance(allowance);
  oLength = QorShfBendZoneLength(r, t, a, allowance);
  return 1;
}

// Unlike most getters here, this one answers 0 on failure, with oAxis left as the caller passed
// it, so the return value must be tested.
int QorShfBend::GetBendAxis(QorMathAxis& oAxis)
{
  QorISpecObject_var w1, w2;
  GetWall1(w1);
  GetWall2(w2);
  if (!w1 || !w2) return 0;
  double t, r, a;
  Values(t, r, a);
  return QorShfComputeBendAxis(Frame(w1, Integer(Keys().Orientation1)), Frame(w2, Integer(Keys().Orientation2)), r,
                               t, oAxis);
}

int QorShfBend::GetListTransfo(QorIShmMapListTransfo_var& oListTransfo)
{
  oListTransfo = QorShfListTransfoOf(Self(), _list);
  return 1;
}

int QorShfBend::GetBendExtremities(QorListValQorISpecObject_var& oExtremities)
{
  oExtremities = QorShfTools::GetChildFeaturesService(Keys().BendExtremity, Self(), Owner());
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Negative shapes.

namespace {
// A null key marks an unknown side. SetNegativeShape then answers 0, while the two getters answer
// 1 with an empty handle.
const QorUnicodeString* NegativeKey(int iSide)
{
  return iSide == 1 ? &Keys().NegShapeWall1 : iSide == 2 ? &Keys().NegShapeWall2 : nullptr;
}
}  // namespace

int QorShfBend::SetNegativeShape(int iSide, const QorISpecObject_var& iFeature)
{
  const QorUnicodeString* key = NegativeKey(iSide);
  return key && SUCCEEDED(QorShfSetObject(Self(), *key, iFeature)) ? 1 : 0;
}

// This getter can write: when the attribute exists but is empty, it creates a body feature and
// stores it. When no start-up is available the answer is still 1 with a null feature, so the
// handle is what callers must test.
int QorShfBend::GetNegativeShapeFeature(int iSide, QorISpecObject_var& oFeature)
{
  oFeature = QorISpecObject_var();
  const QorUnicodeString* key = NegativeKey(iSide);
  if (!key) return 1;
  oFeature = QorShfGetObject(Self(), *key);
  if (oFeature) return 1;
  // The folded build holds its negatives in attributes of its own: without one, its data is damaged (a document
  // changed outside the system), and a negative made now would be held by nothing, made again at every build.
  if (!QorShmAttr(Self(), *key)) {
    const QorISpecObject_var bend = QorShmFather(Self());
    QorShfRaiseUserError("ShfDataMissing", {(bend ? bend : Self())->GetName(), *key}, __FILE__, __LINE__);
  }
  QorIContainer_var container(Self()->GetFeatContainer(), QorAdopt);
  QorIMechanicalStartUpsFactory_var startUps(static_cast<QorBaseUnknown*>(container));
  QorISpecObject_var startUp = startUps ? startUps->GetBodyFeatureStartUp() : QorISpecObject_var();
  if (!startUp) return 1;
  oFeature = QorISpecObject_var(startUp->Instanciate("", container, 0), QorAdopt);
  if (!oFeature) return 1;
  // Storing the feature in the attribute is what lets the next call return it instead of creating
  // a second one; it also becomes a descendant of this object.
  QorShfSetObject(Self(), *key, oFeature);
  QorShfAddDescendant(Self(), oFeature);
  return 1;
}

int QorShfBend::GetNegativeShape(int iSide, QorBody_var& oBody)
{
  oBody = QorBody_var();
  const QorUnicodeString* key = NegativeKey(iSide);
  // Reads the body of a negative that is already held. It does not create one, so building code
  // needs GetNegativeShapeFeature first.
  if (key) oBody = QorShfTools::GetBody(Self(), *key);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Corner reliefs.

int QorShfBend::AppendToList(const QorUnicodeString& iKey, int iQuality, const QorISpecObject_var& iElement)
{
  QorISpecAttribute_var a = QorShfAttrOrAdd(Self(), iKey, 25, iQuality, 23);
  // A null element adds nothing, although the list attribute may already have been created by the
  // line above.
  if (a && iElement) a->SetSpecObject(iElement, 0, 0, 0);
  return 1;
}

int QorShfBend::GetManageCornerRelieves(int& oManage)
{
  oManage = 0;
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().ManageCornerRelieves);
  // Answering 0 here separates a bend on which the choice was never stored from one that holds 0;
  // oManage is 0 in both cases.
  if (!a) return 0;
  oManage = a->GetInteger(0) != 0 ? 1 : 0;
  return 1;
}

int QorShfBend::SetManageCornerRelieves(int iManage)
{
  QorISpecAttribute_var a = QorShfAttrOrAdd(Self(), Keys().ManageCornerRelieves, 28, 0);
  if (a) a->SetInteger(iManage ? 1 : 0, 0);
  return 1;
}

int QorShfBend::GetCornerRelieves(QorListValQorISpecObject_var& oRelieves)
{
  return QorShfListOf(Self(), Keys().CornerRelieves, oRelieves);
}

int QorShfBend::SetCornerRelieves(const QorISpecObject_var& iRelief)
{
  return AppendToList(Keys().CornerRelieves, 0, iRelief);
}

int QorShfBend::SetCornerRelieves(const QorListValQorISpecObject_var& iRelieves)
{
  // Nothing empties the list first: each relief goes through AppendToList, so those already listed
  // are not cleared here. Lists are numbered from 1.
  for (int i = 1; i <= iRelieves.Size(); ++i) SetCornerRelieves(iRelieves[i]);
  return 1;
}

int QorShfBend::GetBuildCornerRelieves(QorListValQorISpecObject_var& oRelieves)
{
  return QorShfListOf(Self(), Keys().BuildCornerRelieves, oRelieves);
}

int QorShfBend::SetBuildCornerRelieves(const QorISpecObject_var& iRelief)
{
  return AppendToList(Keys().BuildCornerRelieves, 1, iRelief);
}

int QorShfBend::SetBuildCornerRelieves(const QorListValQorISpecObject_var& iRelieves)
{
  for (int i = 1; i <= iRelieves.Size(); ++i) SetBuildCornerRelieves(iRelieves[i]);
  return 1;
}

// Takes the relief off the list but leaves the object itself in the document; DeleteCornerRelief
// does both.
int QorShfBend::RemoveCornerRelief(const QorBaseUnknown_var& iRelief)
{
  return QorShfRemoveFromList(Self(), Keys().CornerRelieves, iRelief);
}

namespace {
// An empty list ends here before the container is asked for. A container that does not support
// removal leaves the objects in place without an error.
void DeleteFromContainer(const QorISpecObject_var& iFeature, const QorListValQorBaseUnknown_var& iObjects)
{
  if (iObjects.Size() == 0) return;
  QorIContainer_var container(iFeature->GetFeatContainer(), QorAdopt);
  QorICutAndPastable_var ccp(static_cast<QorBaseUnknown*>(container));
  QorListValQorBaseUnknown_var objects = iObjects;
  if (ccp) ccp->Remove(objects, nullptr);
}
}  // namespace

int QorShfBend::RemoveAllCornerRelieves()
{
  QorListValQorISpecObject_var relieves;
  // The reliefs are copied out before the attribute is emptied, since afterwards nothing would
  // tell which objects to delete. The links are cut before the objects go, so the list does not
  // refer to deleted reliefs.
  GetCornerRelieves(relieves);
  if (relieves.Size() == 0) return 1;
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().CornerRelieves);
  if (a) a->RemoveAll();
  QorListValQorBaseUnknown_var objects;
  for (int i = 1; i <= relieves.Size(); ++i) objects.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(relieves[i])));
  DeleteFromContainer(Self(), objects);
  return 1;
}

int QorShfBend::DeleteCornerRelief(const QorBaseUnknown_var& iRelief)
{
  RemoveCornerRelief(iRelief);
  QorListValQorBaseUnknown_var objects;
  // A null relief leaves the list empty, and DeleteFromContainer then does nothing.
  if (iRelief) objects.Append(iRelief);
  DeleteFromContainer(Self(), objects);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// The unfolding's questions.

int QorShfBend::GetTransfoType(int& oType)
{
  oType = 3;
  return 1;
}

int QorShfBend::GetMapGraph(QorShmGraph* ioGraph)
{
  return QorShfTools::GetMapGraph(Self(), ioGraph, QorISpecObject_var());
}

int QorShfBend::GetAxis(QorMathAxis& oAxis) { return GetBendAxis(oAxis); }

// Shared by the top and bottom getters, which differ just in the member function they pass. The
// faces are asked of component 0 on behalf of this object. If that component is no solid, oFaces
// stays as it was and the answer is still 1.
int QorShfBend::Faces(int (QorIShfSolid::*iGetter)(const QorISpecObject_var&, int&, QorListPtrQorFace&),
                      QorListPtrQorFace& oFaces)
{
  QorIShfSolid_var solid(static_cast<QorBaseUnknown*>(QorShfComponent(Self(), 0)));
  int view = 0;
  // The handle's raw pointer is taken explicitly because a pointer to member needs a plain pointer
  // on its left.
  if (solid) (solid.operator->()->*iGetter)(Self(), view, oFaces);
  return 1;
}

int QorShfBend::GetTopFaces(QorListPtrQorFace& oFaces) { return Faces(&QorIShfSolid::GetTopFaces, oFaces); }
int QorShfBend::GetBottomFaces(QorListPtrQorFace& oFaces) { return Faces(&QorIShfSolid::GetBottomFaces, oFaces); }
int QorShfBend::GetBendAngle(double& oAngle) { return GetOpenAngle(oAngle); }

int QorShfBend::GetFirstOrientation(int& oOrientation)
{
  QorISpecObject_var w;
  GetWall1(w);
  // Gives the combined sign from Frame, while GetOrientation1 gives the raw stored number. With a
  // prism normal of -1 and a stored 1, this answers -1 and GetOrientation1 answers 1.
  oOrientation = Frame(w, Integer(Keys().Orientation1)).sign;
  return 1;
}

int QorShfBend::GetSecondOrientation(int& oOrientation)
{
  QorISpecObject_var w;
  GetWall2(w);
  oOrientation = Frame(w, Integer(Keys().Orientation2)).sign;
  return 1;
}

int QorShfBend::IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked)
{
  // The bend plays no part in the answer, which depends on the face and the feature passed in.
  return QorShfTools::IsALinkedFace(iFace, iFeature, oLinked);
}

int QorShfBend::GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
{
  return QorShfTools::GetTransfo(Self(), iFeature, oTransfo);
}

// The overload for a given feature goes straight to the tools and bypasses the kept list, which
// serves just the overload without a feature.
int QorShfBend::GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo)
{
  return QorShfTools::GetListTransfo(Self(), iFeature, oListTransfo);
}
