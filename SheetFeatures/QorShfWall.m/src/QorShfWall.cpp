// The wall's data: what commands, bends and builds ask of a wall (QorIWall), what the unfolding needs of
// it (QorIShmMapRequirements), and the mark of a feature that may be the part's reference feature.
#include "QorShfInternal.h"
#include "QorShfTools.h"
#include "QorShfWallLike.h"

#include "QorIShfPrism.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmRefFeature.h"
#include "QorIWall.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

// Every method defined below returns 1 whatever it finds, so a caller has to look at the output
// value: a missing prism, attribute or parameter shows up as a default axis, a zero or a null
// object, not as an error code.
class QorShfWall : public QorShfWallLikeMap {
  QOR_DECLARE_CLASS(QorShfWall)
public:
  // QorIWall (GetShePart from QorShfWallLikeMap).
  int GetAxis(QorMathAxis& oAxis);
  int SetWallOnEdge();
  int IsWallOnEdge(unsigned char& oWallOnEdge);
  int SetAngleParm(const QorISpecObject_var& iParm);
  int GetAngle(double& oAngle);
  int GetAngleParm(QorISpecObject_var& oParm);
  int SetPlane(const QorISpecObject_var& iPlane);
  int GetPlane(QorISpecObject_var& oPlane);
  // The list held by the object itself (the wall, or its folded build).
  int GetListTransfo(QorIShmMapListTransfo_var& oListTransfo);
  using QorShfWallLikeMap::GetListTransfo;
  // QorIShmMapRequirements, with the answers of QorShfWallLikeMap.
  int GetThickness(double& oThickness);

private:
  // Passed with the object to QorShfListTransfoOf on each GetListTransfo call, so it lives as long
  // as this extension does.
  QorSpecKept<QorIShmMapListTransfo_var> _list;
};

QOR_IMPLEMENT_CLASS(QorShfWall, QorExtensionAdapter, QorKindDataExtension, "Wall", "SheetFeatures")
QOR_EXTENSION_OF(QorShfWall, "Wall_FD")
QOR_TIE(QorIWall, QorShfWall)
QOR_TIE(QorIShmMapRequirements, QorShfWall)

class QorEShfReference : public QorExtensionAdapter {
  // Has no data or methods of its own; being tied to QorIShmRefFeature is all it adds to the wall.
  QOR_DECLARE_CLASS(QorEShfReference)
};
QOR_IMPLEMENT_CLASS(QorEShfReference, QorExtensionAdapter, QorKindCodeExtension, "Wall", "SheetFeatures")
QOR_TIE(QorIShmRefFeature, QorEShfReference)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }
}  // namespace

int QorShfWall::GetAxis(QorMathAxis& oAxis)
{
  // These values stand when the object has no prism: the axis then sits at 0,0,0 with its third
  // direction along X (1,0,0).
  double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
  QorIShfPrism_var prism(GetImpl());
  if (prism) {
    prism->GetDirectionVector(origin);
    prism->GetDirection(direction);
  }
  const QorMathPoint o(origin[0], origin[1], origin[2]);
  // The plane is built only to supply the first two directions of the axis; the third is the
  // prism's own direction.
  const QorMathPlane plane(o, QorMathVector(direction[0], direction[1], direction[2]));
  oAxis.SetOrigin(o);
  oAxis.SetDirections(plane.GetFirstDirection(), plane.GetSecondDirection(),
                      QorMathDirection(direction[0], direction[1], direction[2]));
  return 1;
}

// The mark can only be set here, not cleared, and nothing happens when the wall lacks the
// attribute.
int QorShfWall::SetWallOnEdge()
{
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().WallOnEdge);
  if (a) a->SetBoolean(1, 0);
  return 1;
}

int QorShfWall::IsWallOnEdge(unsigned char& oWallOnEdge)
{
  oWallOnEdge = 0;
  QorISpecAttribute_var a = QorShmAttr(Self(), Keys().WallOnEdge);
  // An attribute that exists but was not given a value reads as 0, like a missing one.
  if (a && a->IsValuated()) oWallOnEdge = a->GetBoolean(0) ? 1 : 0;
  return 1;
}

int QorShfWall::SetAngleParm(const QorISpecObject_var& iParm)
{
  QorShfSetObject(Self(), Keys().Angle, iParm);
  return 1;
}

int QorShfWall::GetAngle(double& oAngle)
{
  QorISpecObject_var parm = QorShfGetObject(Self(), Keys().Angle);
  // An absent parameter and an angle of zero both give 0.0; GetAngleParm tells them apart, since
  // its output is null for the first.
  oAngle = parm ? QorShfStoredValue(parm) : 0.0;
  return 1;
}

int QorShfWall::GetAngleParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Self(), Keys().Angle);
  return 1;
}

int QorShfWall::SetPlane(const QorISpecObject_var& iPlane)
{
  QorISpecObject_var self = Self();
  QorISpecAttribute_var a = QorShfAttrOrAdd(self, Keys().Plane, 23, QorAttrNeutral);
  if (!a) return 1;
  QorISpecObject_var old = QorShmHeld(a);
  // The wall owns its plane, so the one being replaced is deleted. Setting the same plane again
  // must skip this, or the plane about to be stored would be deleted. The attribute is unset first
  // so that it no longer refers to the old plane during the deletion.
  if (old && old != iPlane) {
    a->Unset();
    QorListValQorBaseUnknown_var gone;
    gone.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(old)));
    (void)QorSpecDelete(gone);
  }
  // A null plane clears the attribute, after any plane held before was deleted above.
  if (!iPlane) {
    a->Unset();
    return 1;
  }
  a->SetSpecObject(iPlane, 0, 0, 0);
  QorShfAddDescendant(self, iPlane);
  return 1;
}

int QorShfWall::GetPlane(QorISpecObject_var& oPlane)
{
  oPlane = QorShfGetObject(Self(), Keys().Plane);
  return 1;
}

int QorShfWall::GetListTransfo(QorIShmMapListTransfo_var& oListTransfo)
{
  oListTransfo = QorShfListTransfoOf(Self(), _list);
  return 1;
}

int QorShfWall::GetThickness(double& oThickness)
{
  // Zeroed first so that a wall without a prism answers 0.0 rather than the caller's old value.
  oThickness = 0.0;
  QorIShfPrism_var prism(GetImpl());
  if (prism) prism->GetThickness(oThickness);
  return 1;
}
