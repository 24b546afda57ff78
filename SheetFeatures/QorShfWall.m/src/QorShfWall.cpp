// The wall's data: what commands, bends and builds ask of a wall (QorIWall), what the unfolding needs of
// it (QorIShmMapRequirements), and the mark of a feature that may be the part's reference feature.
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorISheetMetalParameters.h"
#include "QorIShfPrism.h"
#include "QorIShfSolid.h"
#include "QorIShmFeature.h"
#include "QorIShmMapFactory.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmRefFeature.h"
#include "QorIWall.h"
#include "QorShmGraph.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"

class QorShfWall : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfWall)
public:
  // QorIWall.
  int GetShePart(QorISpecObject_var& oShePart);
  int GetAxis(QorMathAxis& oAxis);
  int SetWallOnEdge();
  int IsWallOnEdge(unsigned char& oWallOnEdge);
  int SetAngleParm(const QorISpecObject_var& iParm);
  int GetAngle(double& oAngle);
  int GetAngleParm(QorISpecObject_var& oParm);
  int SetPlane(const QorISpecObject_var& iPlane);
  int GetPlane(QorISpecObject_var& oPlane);
  int GetListTransfo(QorIShmMapListTransfo_var& oListTransfo);
  // QorIShmMapRequirements.
  int GetTransfoType(int& oType);
  int GetMapGraph(QorShmGraph* ioGraph);
  int GetThickness(double& oThickness);
  int GetTopFaces(QorListPtrQorFace& oFaces);
  int GetBottomFaces(QorListPtrQorFace& oFaces);
  int GetWall1(QorISpecObject_var& oWall);
  int GetWall2(QorISpecObject_var& oWall);
  int GetBendAngle(double& oAngle);
  int GetBendLength(double& oLength);
  int GetFirstOrientation(int& oOrientation);
  int GetSecondOrientation(int& oOrientation);
  int IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked);
  int GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo);
  int GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo);

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  // The sheet-metal feature: the object itself, or the father of a component.
  QorISpecObject_var Wall() const;
  int Faces(bool iTop, QorListPtrQorFace& oFaces);
};

QOR_IMPLEMENT_CLASS(QorShfWall, QorExtensionAdapter, QorKindDataExtension, "Wall", "SheetFeatures")
QOR_EXTENSION_OF(QorShfWall, "Wall_FD")
QOR_TIE(QorIWall, QorShfWall)
QOR_TIE(QorIShmMapRequirements, QorShfWall)

class QorEShfReference : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfReference)
};
QOR_IMPLEMENT_CLASS(QorEShfReference, QorExtensionAdapter, QorKindCodeExtension, "Wall", "SheetFeatures")
QOR_TIE(QorIShmRefFeature, QorEShfReference)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }
}  // namespace

QorISpecObject_var QorShfWall::Wall() const
{
  QorISpecObject_var self = Self();
  if (QorIShmFeature_var(static_cast<QorBaseUnknown*>(self))) return self;
  QorISpecObject_var father = QorShmFather(self);
  return father ? father : self;
}

int QorShfWall::GetShePart(QorISpecObject_var& oShePart)
{
  oShePart = QorShfTools::GetShePartService(Wall());
  return 1;
}

int QorShfWall::GetAxis(QorMathAxis& oAxis)
{
  double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0};
  QorIShfPrism_var prism(GetImpl());
  if (prism) {
    prism->GetDirectionVector(origin);
    prism->GetDirection(direction);
  }
  const QorMathPoint o(origin[0], origin[1], origin[2]);
  const QorMathPlane plane(o, QorMathVector(direction[0], direction[1], direction[2]));
  oAxis.SetOrigin(o);
  oAxis.SetDirections(plane.GetFirstDirection(), plane.GetSecondDirection(),
                      QorMathDirection(direction[0], direction[1], direction[2]));
  return 1;
}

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
  if (old && old != iPlane) {
    a->Unset();
    QorListValQorBaseUnknown_var gone;
    gone.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(old)));
    (void)QorSpecDelete(gone);
  }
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
  QorISpecObject_var self = Self();
  QorISpecObject_var list = QorShfGetObject(self, Keys().ListTransfo);
  if (!list) {
    QorIContainer_var container(self->GetFeatContainer(), QorAdopt);
    QorIShmMapFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (factory) list = factory->CreateListTransfo(container);
    if (list) QorShfSetObject(self, Keys().ListTransfo, list);
  }
  oListTransfo = QorIShmMapListTransfo_var(static_cast<QorBaseUnknown*>(list));
  return 1;
}

int QorShfWall::GetTransfoType(int& oType)
{
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(Wall())));
  QorISpecObject_var reference;
  if (parameters) parameters->GetReferenceFeature(reference);
  oType = reference && reference == Wall() ? 1 : 2;
  return 1;
}

int QorShfWall::GetMapGraph(QorShmGraph* ioGraph) { return QorShfTools::GetMapGraph(Wall(), ioGraph, QorISpecObject_var()); }

int QorShfWall::GetThickness(double& oThickness)
{
  oThickness = 0.0;
  QorIShfPrism_var prism(GetImpl());
  if (prism) prism->GetThickness(oThickness);
  return 1;
}

int QorShfWall::Faces(bool iTop, QorListPtrQorFace& oFaces)
{
  QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(Wall()));
  QorISpecObject_var folded;
  if (feature) feature->GetComponent(QorShmViewFolded, folded);
  QorIShfSolid_var solid(static_cast<QorBaseUnknown*>(folded));
  int count = 0;
  if (solid) {
    if (iTop) solid->GetTopFaces(Wall(), count, oFaces);
    else solid->GetBottomFaces(Wall(), count, oFaces);
  }
  return 1;
}

int QorShfWall::GetTopFaces(QorListPtrQorFace& oFaces) { return Faces(true, oFaces); }
int QorShfWall::GetBottomFaces(QorListPtrQorFace& oFaces) { return Faces(false, oFaces); }

// The questions of bends: nothing for a wall.
namespace {
template <class T> int Nothing(T& oValue)
{
  oValue = T();
  return 0;
}
}  // namespace

int QorShfWall::GetWall1(QorISpecObject_var& oWall) { return Nothing(oWall); }
int QorShfWall::GetWall2(QorISpecObject_var& oWall) { return Nothing(oWall); }
int QorShfWall::GetBendAngle(double& oAngle) { return Nothing(oAngle); }
int QorShfWall::GetBendLength(double& oLength) { return Nothing(oLength); }
int QorShfWall::GetFirstOrientation(int& oOrientation) { return Nothing(oOrientation); }
int QorShfWall::GetSecondOrientation(int& oOrientation) { return Nothing(oOrientation); }

int QorShfWall::IsALinkedFace(QorFace* iFace, const QorISpecObject_var& iFeature, unsigned char& oLinked)
{
  return QorShfTools::IsALinkedFace(iFace, iFeature, oLinked);
}

int QorShfWall::GetTransfo(const QorISpecObject_var& iFeature, QorIShmMapTransfo_var& oTransfo)
{
  return QorShfTools::GetTransfo(Wall(), iFeature, oTransfo);
}

int QorShfWall::GetListTransfo(const QorISpecObject_var& iFeature, QorIShmMapListTransfo_var& oListTransfo)
{
  oListTransfo = QorIShmMapListTransfo_var();
  return QorShfTools::GetListTransfo(Wall(), iFeature, oListTransfo);
}
