// Skeletons of a geometric object and of a plane: every operation is a misuse.
#include "QorRouGeomImpl.h"

#include "Kernbase/QorTrace.h"

#include <cassert>
#include <string>

namespace {
void Unsupported(const char* iSource, int iLine)
{
  static QorTrace trace("QorRouGeomImpl", "QorRouGeomImpl ");
  trace.TraPrint(1, std::string("unsupported operation: ") + iSource + " line " + std::to_string(iLine));
  assert(0);
}
}  // namespace

#define QOR_ROU_GEOM_NO Unsupported("QorRoutable/RoutableModel.m/src/QorRouGeomImpl", __LINE__)
#define QOR_ROU_PLANE_NO Unsupported("QorRoutable/RoutableModel.m/src/QorRouPlaneImpl", __LINE__)

void* QorRouGeomImpl::GetAttribute(int, int&) { QOR_ROU_GEOM_NO; return nullptr; }
QorTpkAttribute* QorRouGeomImpl::GetAttribute(const QorTpkAttrId&) { QOR_ROU_GEOM_NO; return nullptr; }
int QorRouGeomImpl::PutAttribute(int, void*, int, int) { QOR_ROU_GEOM_NO; return 0; }
HRESULT QorRouGeomImpl::PutAttribute(QorTpkAttribute*) { QOR_ROU_GEOM_NO; return 0; }
HRESULT QorRouGeomImpl::ReleaseAttribute(QorTpkAttribute*) { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::GetListAttribute(QorListPtrQorTpkAttribute&, const QorTpkAttrId*) { QOR_ROU_GEOM_NO; }
void QorRouGeomImpl::GetNextAttribute(QorTpkAttribute*, QorTpkAttribute*&) { QOR_ROU_GEOM_NO; }
void QorRouGeomImpl::GetBoundingBox(QorMathBox&) { QOR_ROU_GEOM_NO; }
QorMathBox QorRouGeomImpl::GetBoundingBox() { QOR_ROU_GEOM_NO; return QorMathBox(); }
void QorRouGeomImpl::ApplyTransformation(const QorMathTransformation&) { QOR_ROU_GEOM_NO; }
int QorRouGeomImpl::DeleteAttribute(int) { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::DeleteAllAttribute() { QOR_ROU_GEOM_NO; }
QorITpkObject* QorRouGeomImpl::Clone(QorCloneManager*) { QOR_ROU_GEOM_NO; return nullptr; }
void QorRouGeomImpl::GetLinks(QorListPtrQorGeometry&, int, QorRawCollint*) { QOR_ROU_GEOM_NO; }
void QorRouGeomImpl::GetAllLinks(QorListPtrQorGeometry&) { QOR_ROU_GEOM_NO; }
unsigned int QorRouGeomImpl::GetUseCount() { QOR_ROU_GEOM_NO; return 0; }
unsigned int QorRouGeomImpl::GetPersistentTag() { QOR_ROU_GEOM_NO; return 0; }
QorGeoFactory* QorRouGeomImpl::GetContainer() { QOR_ROU_GEOM_NO; return nullptr; }
void QorRouGeomImpl::SetExplicit() { QOR_ROU_GEOM_NO; }
long QorRouGeomImpl::IsExplicit() { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::Completed(unsigned char, const char*) { QOR_ROU_GEOM_NO; }
int QorRouGeomImpl::Check() { return 0; }
unsigned char QorRouGeomImpl::IsModifiable() { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::Move3D(QorTransfoManager*) { QOR_ROU_GEOM_NO; }
QorGeometry* QorRouGeomImpl::CloneAndMove3D(QorTransfoManager*) { QOR_ROU_GEOM_NO; return nullptr; }
int QorRouGeomImpl::IsATypeOf(unsigned int) { QOR_ROU_GEOM_NO; return 0; }
unsigned char QorRouGeomImpl::IsDeepConfused(QorTransfoManager*, QorGeometry*) { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::SetMode(QorTpkMode) { QOR_ROU_GEOM_NO; }

QorMathPlane QorRouPlaneImpl::GetAxis() { QOR_ROU_PLANE_NO; return QorMathPlane(); }
void QorRouPlaneImpl::GetAxis(QorMathPoint&, QorMathDirection&, QorMathDirection&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::GetAxis(QorMathPlane&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::GetNormal(QorMathPoint&, QorMathVector&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::SetAxis(const QorMathPlane&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::GetBox(const QorSurLimits&, QorMathBox&) { QOR_ROU_PLANE_NO; }
QorMathPoint QorRouPlaneImpl::EvalPoint(const QorSurParam&) { QOR_ROU_PLANE_NO; return QorMathPoint(); }
void QorRouPlaneImpl::EvalPoint(const QorSurParam&, QorMathPoint&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::EvalFirstDeriv(const QorSurParam&, QorMathVector&, QorMathVector&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::EvalSecondDeriv(const QorSurParam&, QorMathVector&, QorMathVector&, QorMathVector&) { QOR_ROU_PLANE_NO; }
QorMathDirection QorRouPlaneImpl::EvalNormal(const QorSurParam&) { QOR_ROU_PLANE_NO; return QorMathDirection(); }
void QorRouPlaneImpl::EvalNormal(const QorSurParam&, QorMathDirection&) { QOR_ROU_PLANE_NO; }
QorCurve* QorRouPlaneImpl::ExtractIsoParametricCurve(int, double) { QOR_ROU_PLANE_NO; return nullptr; }
int QorRouPlaneImpl::IsClosedU() { QOR_ROU_PLANE_NO; return 0; }
int QorRouPlaneImpl::IsClosedV() { QOR_ROU_PLANE_NO; return 0; }
short QorRouPlaneImpl::GetOrientation() { QOR_ROU_PLANE_NO; return 0; }
void QorRouPlaneImpl::SetOrientation(short) { QOR_ROU_PLANE_NO; }
int QorRouPlaneImpl::IsConfused(QorSurface*) { QOR_ROU_PLANE_NO; return 0; }
QorSurParam QorRouPlaneImpl::CreateParam(double, double) { QOR_ROU_PLANE_NO; return QorSurParam(); }
void QorRouPlaneImpl::CreateParam(double, double, QorSurParam&) { QOR_ROU_PLANE_NO; }
QorSurLimits QorRouPlaneImpl::GetLimits() { QOR_ROU_PLANE_NO; return QorSurLimits(); }
void QorRouPlaneImpl::GetLimits(QorSurLimits&) { QOR_ROU_PLANE_NO; }
QorSurLimits QorRouPlaneImpl::GetMaxLimits() { QOR_ROU_PLANE_NO; return QorSurLimits(); }
void QorRouPlaneImpl::GetMaxLimits(QorSurLimits&) { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::SetLimits(const QorSurLimits&) { QOR_ROU_PLANE_NO; }
int QorRouPlaneImpl::GetParam(const QorMathPoint&, QorSurParam&, const QorSurLimits&) { QOR_ROU_PLANE_NO; return 0; }
int QorRouPlaneImpl::GetParam(const QorMathPoint&, QorSurParam&) { QOR_ROU_PLANE_NO; return 0; }
int QorRouPlaneImpl::IsLinear() { QOR_ROU_PLANE_NO; return 0; }
int QorRouPlaneImpl::IsCircular() { QOR_ROU_PLANE_NO; return 0; }
QorSurface* QorRouPlaneImpl::GetGeometricRep() { QOR_ROU_PLANE_NO; return nullptr; }
QorSurface* QorRouPlaneImpl::CreateOffset(double) { QOR_ROU_PLANE_NO; return nullptr; }
void QorRouPlaneImpl::Lock() { QOR_ROU_PLANE_NO; }
void QorRouPlaneImpl::Unlock() { QOR_ROU_PLANE_NO; }

QOR_IMPLEMENT_CLASS_NOCREATE(QorRouGeomImpl, QorBaseUnknown, QorKindClass, "QorNull", "QorRoutable")
QOR_IMPLEMENT_CLASS_NOCREATE(QorRouPlaneImpl, QorRouGeomImpl, QorKindClass, "QorNull", "QorRoutable")
