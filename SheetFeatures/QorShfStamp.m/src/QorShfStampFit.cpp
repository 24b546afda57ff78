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
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTopologicalOperators/QorThickOperators.h"

#include <cmath>
#include <cstdio>

namespace {
// A stamp's punch as its regions are made from it, in the punch's own place.
struct StampShape {
  QorMathBox punch, form;
  QorMathPoint origin;
  QorMathDirection direction;
  double thickness = 0.0;
  int type = 0;
  bool known = false;
};

QorMathBox MovedBox(const QorMathBox& iBox, const QorMathTransformation& iMove)
{
  QorMathBox moved;
  const QorMathPoint &l = iBox.GetLow(), &h = iBox.GetHigh();
  for (int k = 0; k < 8; ++k)
    moved.Add(iMove * QorMathPoint(k & 1 ? h.GetX() : l.GetX(), k & 2 ? h.GetY() : l.GetY(), k & 4 ? h.GetZ() : l.GetZ()));
  return moved;
}

// The box of what the stamping forms out of the sheet: the punch's skin made a sheet of the thickness outward,
// open at the faces that open the stamp (as the stamping makes it), kept beyond the sheet's far face (the
// stamping axis's plane moved by the thickness along it). Within the sheet's thickness the form lies in the
// sheet's own matter and is trimmed to it. Empty when the kernel cannot make it.
QorMathBox FormBeyondTheSheet(const QorISpecObject_var& iPunch, QorBody* iPunchBody, const QorMathPoint& iOrigin,
                              const QorMathDirection& iDirection, double iThickness)
{
  QorMathBox box;
  QorGeoFactory* factory = iPunchBody->GetGeoFactory();
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(iPunch));
  if (!factory || !punch) return box;
  const QorListPtrQorCell opened = QorShfStampPlacement::OpenedCells(iPunch);
  QorBody* formed = nullptr;
  QorBody* beyond = nullptr;
  QorPlane* far = nullptr;
  try {
    QorDynCreateShell shell(factory, iPunchBody, 0.0, iThickness);
    if (opened.Size() > 0) shell.SetOpenFaces(opened);
    if (shell.Run() == 0) formed = shell.GetResult();
    if (formed && formed->GetNumberOfDomains() > 0) {
      far = factory->CreatePlane(QorMathPlane(iOrigin + iThickness * iDirection.GetVector(), iDirection.GetVector()));
      QorDynCreateSplit split(factory, formed, 1);
      split.SetSplittingSurface(far);
      // The form's section is a ring: its side is judged inside it.
      split.SetJudgingInsideTheFace(1);
      if (split.Run() == 0) beyond = split.GetResult();
      if (beyond && beyond->GetNumberOfDomains() > 0) beyond->GetBoundingBox(box);
    }
  } catch (QorError* error) {
    error->Flush();
    box = QorMathBox();
  }
  for (QorBaseUnknown* scratch : {static_cast<QorBaseUnknown*>(beyond), static_cast<QorBaseUnknown*>(formed),
                                  static_cast<QorBaseUnknown*>(far)})
    if (scratch) factory->Remove(scratch);
  return box;
}

StampShape ShapeOf(const QorISpecObject_var& iStamp)
{
  StampShape shape;
  QorISpecObject_var punchFeature;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iStamp)}) stamp->GetPunch(punchFeature);
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(punchFeature));
  const QorBody_var punchBody = QorShfSingleBody(punchFeature);
  if (!punch || !punchBody) return shape;
  punchBody->GetBoundingBox(shape.punch);
  if (shape.punch.IsEmpty()) return shape;
  punch->GetStampingAxis(shape.origin, shape.direction);
  // Without a thickness the stamp's own checks speak.
  shape.thickness = QorShfStampPlacement::Thickness(iStamp);
  if (!(shape.thickness > 0.0)) return shape;
  punch->GetType(shape.type);
  // A user's stamp presses a body of the user's, and a rib runs across a bend: their forms are not judged.
  if (shape.type != QorShfUserStamp && shape.type != QorShfStiffeningRib)
    shape.form = FormBeyondTheSheet(punchFeature, punchBody.Ptr(), shape.origin, shape.direction, shape.thickness);
  shape.known = true;
  return shape;
}

QorShfStampRegion RegionOf(const StampShape& iShape, const QorMathTransformation& iMove)
{
  QorShfStampRegion region;
  if (!iShape.known) return region;
  region.box = MovedBox(iShape.punch, iMove);
  const double grow = iShape.thickness;
  const QorMathVector by(grow, grow, grow);
  region.box = QorMathBox(region.box.GetLow() - by, region.box.GetHigh() + by);
  // The place: the punch's centre brought along the stamping direction onto the axis's origin.
  const QorMathVector u = iShape.direction.GetVector();
  const QorMathPoint centre = iShape.punch.GetCenter();
  region.at = iMove * (centre - u * ((centre - iShape.origin).Dot(u)));
  region.direction = QorMathDirection(iMove * u);
  // A punch revolved about its axis (a point stamp, an extruded hole) keeps its form's box about that axis when
  // the move turns it about an axis along it.
  const bool revolved = iShape.type == QorShfPointStamp || iShape.type == QorShfExtrudedHole;
  if (iShape.form.IsEmpty()) region.form = region.box;
  else if (revolved && region.direction.GetVector().Dot(u) > 1.0 - 1e-12) {
    const QorMathVector shift = iMove * iShape.origin - iShape.origin;
    region.form = QorMathBox(iShape.form.GetLow() + shift, iShape.form.GetHigh() + shift);
  } else
    region.form = MovedBox(iShape.form, iMove);
  region.onTheSheet = iShape.type != QorShfUserStamp && iShape.type != QorShfStiffeningRib;
  region.known = true;
  return region;
}
}  // namespace

QorShfStampRegion QorShfStampRegionAt(const QorISpecObject_var& iStamp, const QorMathTransformation& iMove)
{
  return RegionOf(ShapeOf(iStamp), iMove);
}

std::vector<QorShfStampRegion> QorShfStampRegionsAt(const QorISpecObject_var& iStamp,
                                                     const std::vector<QorMathTransformation>& iMoves)
{
  const StampShape shape = ShapeOf(iStamp);
  std::vector<QorShfStampRegion> regions;
  regions.reserve(iMoves.size());
  for (const QorMathTransformation& move : iMoves) regions.push_back(RegionOf(shape, move));
  return regions;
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
    const double rl = coordinate(iRegion.form.GetLow(), i), rh = coordinate(iRegion.form.GetHigh(), i);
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
