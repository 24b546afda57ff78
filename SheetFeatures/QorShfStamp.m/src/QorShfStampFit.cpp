// What keeps a stamp from being pressed where it stands, as its messages tell the user.
#include "QorShfStampFit.h"

#include "QorShfBuild.h"
#include "QorShfStampPlacement.h"
#include "QorShfTools.h"

#include "Kernbase/QorError.h"

#include "QorIPunch.h"
#include "QorIShmFeature.h"
#include "QorIStamp.h"
#include "QorShmTechnoPunchOperators.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

#include <cmath>
#include <cstdio>

QorShfStampRegion QorShfStampRegionAt(const QorISpecObject_var& iStamp, const QorMathTransformation& iMove)
{
  QorShfStampRegion region;
  QorISpecObject_var punchFeature;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iStamp)}) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  const QorBody_var punchBody = QorShfSingleBody(punchFeature);
  if (!punch || !punchBody) return region;
  QorMathBox box;
  punchBody->GetBoundingBox(box);
  if (box.IsEmpty()) return region;
  QorMathPoint origin(0, 0, 0);
  QorMathDirection direction(1, 0, 0);
  punch->GetStampingAxis(origin, direction);
  // Without a thickness the stamp's own checks speak.
  const double grow = QorShfStampPlacement::Thickness(iStamp);
  if (!(grow > 0.0)) return region;
  const QorMathPoint &l = box.GetLow(), &h = box.GetHigh();
  for (int k = 0; k < 8; ++k)
    region.box.Add(iMove * QorMathPoint(k & 1 ? h.GetX() : l.GetX(), k & 2 ? h.GetY() : l.GetY(), k & 4 ? h.GetZ() : l.GetZ()));
  const QorMathVector by(grow, grow, grow);
  region.box = QorMathBox(region.box.GetLow() - by, region.box.GetHigh() + by);
  // The place: the punch's centre brought along the stamping direction onto the axis's origin.
  const QorMathVector u = direction.GetVector();
  const QorMathPoint centre = box.GetCenter();
  region.at = iMove * (centre - u * ((centre - origin).Dot(u)));
  region.direction = QorMathDirection(iMove * direction.GetVector());
  int type = 0;
  punch->GetType(type);
  // A user's stamp presses a body of the user's, and a rib runs across a bend: their punches may pass the sheet's box.
  region.onTheSheet = type != QorShfUserStamp && type != QorShfStiffeningRib;
  region.known = true;
  return region;
}

int QorShfRegionOffSheet(const QorShfStampRegion& iRegion, QorBody* iSheet)
{
  if (!iRegion.known || !iRegion.onTheSheet || !iSheet) return 0;
  QorMathBox sheet;
  iSheet->GetBoundingBox(sheet);
  if (sheet.IsEmpty()) return 0;
  // The axes across the stamping direction, judged only where it runs along an axis (elsewhere the boxes hold
  // more than the punch and the sheet).
  const QorMathVector d = iRegion.direction.GetVector();
  const double a[3] = {std::fabs(d.GetX()), std::fabs(d.GetY()), std::fabs(d.GetZ())};
  const int along = a[0] >= a[1] && a[0] >= a[2] ? 0 : (a[1] >= a[2] ? 1 : 2);
  if (a[along] < 1.0 - 1e-9 * (a[0] + a[1] + a[2])) return 0;
  auto coordinate = [](const QorMathPoint& p, int i) { return i == 0 ? p.GetX() : i == 1 ? p.GetY() : p.GetZ(); };
  const double tolerance = 1e-6;
  bool partly = false;
  for (int i = 0; i < 3; ++i) {
    if (i == along) continue;
    const double rl = coordinate(iRegion.box.GetLow(), i), rh = coordinate(iRegion.box.GetHigh(), i);
    const double sl = coordinate(sheet.GetLow(), i), sh = coordinate(sheet.GetHigh(), i);
    if (rh < sl - tolerance || rl > sh + tolerance) return 2;
    if (rl < sl - tolerance || rh > sh + tolerance) partly = true;
  }
  return partly ? 1 : 0;
}

namespace {
bool IsStampPattern(const QorISpecObject_var& iFeature)
{
  QorIPrtPattern_var pattern(static_cast<QorBaseUnknown*>(iFeature));
  return pattern && QorIStamp_var(static_cast<QorBaseUnknown*>(pattern->GetItem()));
}

// A stamp's form is its folded build's own result, a pattern's the union of its instances' forms.
bool FormMeets(const QorISpecObject_var& iFeature, const QorMathBox& iBox)
{
  QorISpecObject_var holder = iFeature;
  if (QorIShmFeature_var sheetMetal{static_cast<QorBaseUnknown*>(iFeature)}; sheetMetal && iFeature->IsSubTypeOf("Stamp")) {
    QorISpecObject_var folded;
    sheetMetal->GetComponent(QorShmViewFolded, folded);
    holder = folded;
  }
  if (!holder) return false;
  for (const QorBaseUnknown_var& one : QorMfGetResultBodies(holder)) {
    QorBody* form = dynamic_cast<QorBody*>(one.Ptr());
    if (!form) continue;
    QorMathBox whole;
    form->GetBoundingBox(whole);
    if (whole.IsEmpty() || !whole.Meets(iBox)) continue;
    QorListPtrQorCell faces;
    form->GetAllCells(faces, 2);
    for (QorCell* face : faces)
      if (face->GetBoundingBox().Meets(iBox)) return true;
  }
  return false;
}
}  // namespace

QorISpecObject_var QorShfFormMet(const QorISpecObject_var& iFeature, const QorShfStampRegion& iRegion)
{
  if (!iFeature || !iRegion.known) return QorISpecObject_var();
  QorListValQorISpecObject_var before;
  QorShfTools().GetPreviousFeaturesList(iFeature, "QorIMechanicalFeature", before);
  for (int i = 1; i <= before.Size(); ++i) {
    const QorISpecObject_var& f = before[i];
    if (!f || f->IsEqual(iFeature)) continue;
    if (!f->IsSubTypeOf("Stamp") && !IsStampPattern(f)) continue;
    if (FormMeets(f, iRegion.box)) return f;
  }
  return QorISpecObject_var();
}

std::string QorShfPlaceText(const QorMathPoint& iPoint)
{
  auto one = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", std::fabs(v) < 5e-7 ? 0.0 : v);
    return std::string(buf);
  };
  return one(iPoint.GetX()) + ", " + one(iPoint.GetY()) + ", " + one(iPoint.GetZ());
}

bool QorShfStampFaultToTell(QorError* iError)
{
  return iError && !iError->IsAKindOf("QorMfErrRelaunchUpdate") && !iError->IsAKindOf("QorMfErrUpdateCycle");
}
