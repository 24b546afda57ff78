#pragma once
// Sketches ("PRTSketch"): 2D elements in the sketch's axis system (model mm, radians), constraints and
// the result body (one wire per connected chain of bounded curves, made at update). A sketch is also
// a profile (QorIPrtProfile) and a mechanical feature.
//
// Elements and constraints are named by the integer identifiers the creation operations answer
// (0 = refused). Creating a line, an arc or a circle creates its end and centre points. Removing a
// point removes the curves built on it; removing an element removes the constraints on it.
// GetGeometry lists the element and constraint objects answering an interface (QorSketchObjects.h);
// GetPlane answers the sketch's plane as a surface of the document's geometry factory (made on first
// request, kept by the factory, following the absolute axis); GetContourElements gives the 2D curves of a contour (1-based, the result's domains in order) with
// their orientation along it.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorSketcherInterfaces/QorSketchSolver.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

class QorPlane;

// Sketch factory of a part's feature container.
#define QorISketchFactory_OPS(X)                                                                           \
  X(QorISpecObject_var, CreateSketch,                                                                      \
    (const QorMathPoint& iOrigin, const QorMathDirection& iH, const QorMathDirection& iV,                  \
     const QorISpecObject_var& iSupport),                                                                  \
    (iOrigin, iH, iV, iSupport), )                                                                        \
  X(QorISpecObject_var, CreateSketch, (const QorISpecObject_var& iPlane, int iMode), (iPlane, iMode), )
QOR_DECLARE_INTERFACE(QorISketchFactory, QorBaseUnknown, QorISketchFactory_OPS)

#define QorISketch_OPS(X)                                                                                   \
  X(HRESULT, OpenEdition, (), (), )                                                                         \
  X(HRESULT, CloseEdition, (int iMode), (iMode), )                                                          \
  X(int, IsInEdition, (), (), )                                                                             \
  X(HRESULT, GetAbsoluteAxis, (QorMathPoint & oOrigin, QorMathDirection & oH, QorMathDirection & oV),       \
    (oOrigin, oH, oV), )                                                                                    \
  X(HRESULT, SetAbsoluteAxis, (const QorMathPoint& iOrigin, const QorMathDirection& iH, const QorMathDirection& iV), \
    (iOrigin, iH, iV), )                                                                                    \
  X(QorISpecObject_var, GetSupport, (), (), )                                                               \
  X(int, CreatePoint, (double u, double v), (u, v), )                                                       \
  X(int, CreateLine, (double u1, double v1, double u2, double v2), (u1, v1, u2, v2), )                      \
  X(int, CreateConstructionLine, (int iPoint, double du, double dv), (iPoint, du, dv), )                    \
  X(int, CreateArc, (double uc, double vc, double r, double a1, double a2), (uc, vc, r, a1, a2), )           \
  X(int, CreateCircle, (double uc, double vc, double r), (uc, vc, r), )                                     \
  X(int, CreateConstraint, (int e1, int e2, int e3, int iKind, int i1, int i2), (e1, e2, e3, iKind, i1, i2), ) \
  X(int, CreateAutoConstraints, (int iCurve, int iMask, int iMode), (iCurve, iMask, iMode), )               \
  X(int, GetStartPoint, (int iCurve), (iCurve), )                                                           \
  X(int, GetEndPoint, (int iCurve), (iCurve), )                                                             \
  X(int, GetCenterPoint, (int iCurve), (iCurve), )                                                          \
  X(HRESULT, GetCoordinates, (int iPoint, double& u, double& v), (iPoint, u, v), )                          \
  X(HRESULT, SetCoordinates, (int iPoint, double u, double v), (iPoint, u, v), )                            \
  X(HRESULT, SetFixed, (int iPoint, int iFixed), (iPoint, iFixed), )                                        \
  X(HRESULT, SetConstraintValue, (int iConstraint, double iValue), (iConstraint, iValue), )                 \
  X(double, GetConstraintValue, (int iConstraint), (iConstraint), )                                         \
  X(HRESULT, RemoveElement, (int iElement), (iElement), )                                                   \
  X(int, Solve, (), (), )                                                                                   \
  X(QorSkModel, GetModel, (), (), )                                                                         \
  X(int, GetDomainCount, (), (), )                                                                          \
  X(int, IsSingleProfile, (), (), )                                                                         \
  X(int, IsClosed, (), (), )                                                                                \
  X(QorI2DWFFactory_var, GetWFFactory, (), (), )                                                            \
  X(QorI2DAxis_var, GetAxis, (), (), )                                                                      \
  X(HRESULT, GetGeometry, (const char* iInterface, QorListValQorBaseUnknown_var& oList), (iInterface, oList), ) \
  X(QorPlane*, GetPlane, (), (), )                                                                          \
  X(HRESULT, GetContourElements, (int iContour, QorListValQorBaseUnknown_var& oCurves, QorRawCollint& oOrientations), \
    (iContour, oCurves, oOrientations), )
QOR_DECLARE_INTERFACE(QorISketch, QorBaseUnknown, QorISketch_OPS)

// A sketch drawn on a planar face (its support a face reference) stays on that face as the face moves: its
// origin is brought onto the face's plane as it now stands (resolved in iContext's result when given, else in
// the reference's element), along the face's normal, its axes kept. S_OK: on its face (moved or not); S_FALSE:
// nothing to follow (no face support, its result not made, a face that is no plane or is no longer parallel to
// the sketch); E_FAIL: the support names a face the result does not have (QorMfIsLostReference), the sketch left
// where it is.
HRESULT QorSketchFollowSupport(const QorISpecObject_var& iSketch, const QorISpecObject_var& iContext = {});
#pragma GCC visibility pop
