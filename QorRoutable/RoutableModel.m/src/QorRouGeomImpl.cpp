// Skeletons of a geometric object and of a plane: every operation is a misuse.
#include "QorRouGeomImpl.h"

#include "Kernbase/QorError.h"

namespace {
// The platform assertion (condition "0") naming the skeleton's source and the operation's line.
void Unsupported(const char* iSource, int iLine) { QorAssertFailed("0", iSource, iLine); }
}  // namespace

// Operations reach the platform assertion through this macro because __LINE__ must expand at the
// point of use: it then yields the line of the method that was called. Condition and source text
// are the same for the whole skeleton, so that number is what tells one operation from another.
// Keep each operation on a line of its own, since two sharing one would report the same number,
// and expect the reported numbers to shift when lines are added above them.
#define QOR_ROU_GEOM_NO Unsupported("QorRoutable\\RoutableModel.m\\src\\QorRouGeomImpl", __LINE__)
// Same mechanism for the plane skeleton, under its own source name. Both skeletons live here, so a
// report with this name still counts its lines from the top of QorRouGeomImpl.cpp, where the
// plane's operations stand below the geometry's.
#define QOR_ROU_PLANE_NO Unsupported("QorRoutable\\RoutableModel.m\\src\\QorRouPlaneImpl", __LINE__)

// Should the assertion return, the caller gets a null pointer and the int passed by reference
// keeps the value it had. The return is also required by the language: running off the end of a
// non-void function is undefined behaviour.
void* QorRouGeomImpl::GetAttribute(int, int&) { QOR_ROU_GEOM_NO; return nullptr; }
QorTpkAttribute* QorRouGeomImpl::GetAttribute(const QorTpkAttrId&) { QOR_ROU_GEOM_NO; return nullptr; }
int QorRouGeomImpl::PutAttribute(int, void*, int, int) { QOR_ROU_GEOM_NO; return 0; }
// Zero is S_OK as an HRESULT, so a caller that gets past the assertion and tests with FAILED sees
// no failure here or in ReleaseAttribute; the assertion is what reports the misuse.
HRESULT QorRouGeomImpl::PutAttribute(QorTpkAttribute*) { QOR_ROU_GEOM_NO; return 0; }
HRESULT QorRouGeomImpl::ReleaseAttribute(QorTpkAttribute*) { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::GetListAttribute(QorListPtrQorTpkAttribute&, const QorTpkAttrId*) { QOR_ROU_GEOM_NO; }
// The next-attribute reference isn't written, nor is the list in GetListAttribute, so a loop over
// attributes sees whatever its variable held before the call.
void QorRouGeomImpl::GetNextAttribute(QorTpkAttribute*, QorTpkAttribute*&) { QOR_ROU_GEOM_NO; }
void QorRouGeomImpl::GetBoundingBox(QorMathBox&) { QOR_ROU_GEOM_NO; }
QorMathBox QorRouGeomImpl::GetBoundingBox() { QOR_ROU_GEOM_NO; return QorMathBox(); }
void QorRouGeomImpl::ApplyTransformation(const QorMathTransformation&) { QOR_ROU_GEOM_NO; }
int QorRouGeomImpl::DeleteAttribute(int) { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::DeleteAllAttribute() { QOR_ROU_GEOM_NO; }
QorITpkObject* QorRouGeomImpl::Clone(QorCloneManager*) { QOR_ROU_GEOM_NO; return nullptr; }
void QorRouGeomImpl::GetLinks(QorListPtrQorGeometry&, int, QorRawCollint*, std::vector<std::string>*) { QOR_ROU_GEOM_NO; }
void QorRouGeomImpl::GetAllLinks(QorListPtrQorGeometry&) { QOR_ROU_GEOM_NO; }
unsigned int QorRouGeomImpl::GetUseCount() { QOR_ROU_GEOM_NO; return 0; }
unsigned int QorRouGeomImpl::GetPersistentTag() { QOR_ROU_GEOM_NO; return 0; }
QorGeoFactory* QorRouGeomImpl::GetContainer() { QOR_ROU_GEOM_NO; return nullptr; }
void QorRouGeomImpl::SetExplicit() { QOR_ROU_GEOM_NO; }
long QorRouGeomImpl::IsExplicit() { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::Completed(unsigned char, const char*) { QOR_ROU_GEOM_NO; }
// The exception among these operations: it returns 0 without going through the macro, so calling
// it raises no assertion. Code that runs Check over a set of geometries can therefore include this
// object, whereas adding the macro here would turn that call into a reported misuse.
int QorRouGeomImpl::Check() { return 0; }
unsigned char QorRouGeomImpl::IsModifiable() { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::Move3D(QorTransfoManager*) { QOR_ROU_GEOM_NO; }
QorGeometry* QorRouGeomImpl::CloneAndMove3D(QorTransfoManager*) { QOR_ROU_GEOM_NO; return nullptr; }
int QorRouGeomImpl::IsATypeOf(unsigned int) { QOR_ROU_GEOM_NO; return 0; }
unsigned char QorRouGeomImpl::IsDeepConfused(QorTransfoManager*, QorGeometry*) { QOR_ROU_GEOM_NO; return 0; }
void QorRouGeomImpl::SetMode(QorTpkMode) { QOR_ROU_GEOM_NO; }

// Defines a void operation of the plane from its signature alone. The commas between parameters
// lie inside the signature's parentheses, so the preprocessor takes the whole as one argument; a
// comma outside parentheses, as in a return type with two template arguments, would split it.
// Output parameters are left as the caller passed them.
#define P(X) X { QOR_ROU_PLANE_NO; }
// Same for an operation with a result: X is the signature and V the value returned after the
// assertion, here a null pointer, 0 or a default-constructed object. V is evaluated only once
// Unsupported has returned. __LINE__ comes from the line where R is used, not from this
// definition, so each use still reports its own operation.
#define R(X, V) X { QOR_ROU_PLANE_NO; return V; }
R(QorMathPlane QorRouPlaneImpl::GetAxis(), QorMathPlane())
P(void QorRouPlaneImpl::GetAxis(QorMathPoint&, QorMathDirection&, QorMathDirection&))
P(void QorRouPlaneImpl::GetAxis(QorMathPlane&))
P(void QorRouPlaneImpl::GetNormal(QorMathPoint&, QorMathVector&))
P(void QorRouPlaneImpl::SetAxis(const QorMathPlane&))
P(void QorRouPlaneImpl::GetBox(const QorSurLimits&, QorMathBox&))
R(QorMathPoint QorRouPlaneImpl::EvalPoint(const QorSurParam&), QorMathPoint())
P(void QorRouPlaneImpl::EvalPoint(const QorSurParam&, QorMathPoint&))
P(void QorRouPlaneImpl::EvalFirstDeriv(const QorSurParam&, QorMathVector&, QorMathVector&))
P(void QorRouPlaneImpl::EvalSecondDeriv(const QorSurParam&, QorMathVector&, QorMathVector&, QorMathVector&))
P(void QorRouPlaneImpl::EvalThirdDeriv(const QorSurParam&, QorMathVector&, QorMathVector&, QorMathVector&, QorMathVector&))
R(QorMathDirection QorRouPlaneImpl::EvalNormal(const QorSurParam&), QorMathDirection())
P(void QorRouPlaneImpl::EvalNormal(const QorSurParam&, QorMathDirection&))
P(void QorRouPlaneImpl::Eval(const QorSurLimits&, int, int, std::vector<QorMathPoint>&, std::vector<QorMathVector>&))
P(void QorRouPlaneImpl::EvalMultiple(const std::vector<QorSurParam>&, std::vector<QorMathPoint>&))
P(void QorRouPlaneImpl::EvalLocal(const QorSurParam&, int, std::vector<QorMathVector>&))
R(QorCurve* QorRouPlaneImpl::ExtractIsoParametricCurve(int, double), nullptr)
R(int QorRouPlaneImpl::IsClosedU(), 0)
R(int QorRouPlaneImpl::IsClosedV(), 0)
R(QorLaw* QorRouPlaneImpl::GetMappingU(), nullptr)
R(QorLaw* QorRouPlaneImpl::GetMappingV(), nullptr)
R(short QorRouPlaneImpl::GetOrientation(), 0)
P(void QorRouPlaneImpl::SetOrientation(short))
R(unsigned char QorRouPlaneImpl::IsInvariant(QorTransfoManager*), 0)
R(int QorRouPlaneImpl::IsConfused(QorSurface*), 0)
R(const std::vector<double>* QorRouPlaneImpl::GetKnotVectorU(), nullptr)
R(const std::vector<double>* QorRouPlaneImpl::GetKnotVectorV(), nullptr)
R(QorSurParam QorRouPlaneImpl::CreateParam(double, double), QorSurParam())
R(QorSurParam QorRouPlaneImpl::CreateParam(const QorCrvParam&, const QorCrvParam&), QorSurParam())
P(void QorRouPlaneImpl::CreateParam(double, double, QorSurParam&))
P(void QorRouPlaneImpl::CreateParam(const QorCrvParam&, const QorCrvParam&, QorSurParam&))
R(QorSurface* QorRouPlaneImpl::GetParamReference(), nullptr)
R(QorSurParam QorRouPlaneImpl::GetStartLimit(), QorSurParam())
P(void QorRouPlaneImpl::GetStartLimit(QorSurParam&))
R(QorSurParam QorRouPlaneImpl::GetEndLimit(), QorSurParam())
P(void QorRouPlaneImpl::GetEndLimit(QorSurParam&))
R(QorSurLimits QorRouPlaneImpl::GetLimits(), QorSurLimits())
P(void QorRouPlaneImpl::GetLimits(QorSurLimits&))
R(QorSurLimits QorRouPlaneImpl::GetMaxLimits(), QorSurLimits())
P(void QorRouPlaneImpl::GetMaxLimits(QorSurLimits&))
R(QorSurLimits QorRouPlaneImpl::GetInternalLimits(), QorSurLimits())
P(void QorRouPlaneImpl::GetInternalLimits(QorSurLimits&))
R(QorSurLimits QorRouPlaneImpl::GetInternalMaxLimits(), QorSurLimits())
P(void QorRouPlaneImpl::GetInternalMaxLimits(QorSurLimits&))
P(void QorRouPlaneImpl::SetLimits(const QorSurLimits&))
R(std::vector<long> QorRouPlaneImpl::GetNumberOfComponent(), std::vector<long>())
P(void QorRouPlaneImpl::GetNumberOfComponent(long&, long&))
P(void QorRouPlaneImpl::OpenEquation())
P(void QorRouPlaneImpl::CloseEquation())
P(void QorRouPlaneImpl::GetEquation(double[4]))
P(void QorRouPlaneImpl::GetGlobalEquation(double[4]))
P(void QorRouPlaneImpl::GetImplicitEquation(double[10]))
R(int QorRouPlaneImpl::HasImplicitEquation(), 0)
R(QorMathCurve* QorRouPlaneImpl::GetMathCurve(int, double), nullptr)
R(int QorRouPlaneImpl::HasMathCurve(), 0)
R(QorMathBox QorRouPlaneImpl::GetInternalBoundingBox(), QorMathBox())
P(void QorRouPlaneImpl::GetInternalBoundingBox(QorMathBox&))
R(QorMathBox QorRouPlaneImpl::GetInternalMaxBoundingBox(), QorMathBox())
P(void QorRouPlaneImpl::GetInternalMaxBoundingBox(QorMathBox&))
P(void QorRouPlaneImpl::GetDirBox(const QorSurLimits&, QorMathBox&))
P(void QorRouPlaneImpl::GetInternalDirBox(const QorSurLimits&, QorMathBox&))
R(int QorRouPlaneImpl::GetParam(const QorMathPoint&, QorSurParam&, const QorSurLimits&), 0)
R(int QorRouPlaneImpl::GetParam(const QorMathPoint&, QorSurParam&), 0)
R(int QorRouPlaneImpl::Compare(QorSurface*), 0)
R(int QorRouPlaneImpl::IsLinear(), 0)
R(int QorRouPlaneImpl::IsCircular(), 0)
R(QorSurface* QorRouPlaneImpl::GetGeometricRep(), nullptr)
R(QorSurface* QorRouPlaneImpl::CreateOffset(double), nullptr)
P(void QorRouPlaneImpl::Lock())
P(void QorRouPlaneImpl::Unlock())
R(int QorRouPlaneImpl::GetParamOnIsopar(const QorMathPoint&, int, double, QorSurParam&), 0)
#undef P
#undef R

QOR_IMPLEMENT_CLASS_NOCREATE(QorRouGeomImpl, QorBaseUnknown, QorKindClass, "QorNull", "QorRoutable")
QOR_IMPLEMENT_CLASS_NOCREATE(QorRouPlaneImpl, QorRouGeomImpl, QorKindClass, "QorNull", "QorRoutable")
