#pragma once
// Reference geometry features of a part: planes, datums, and the startup factory.
//
// A plane feature ("WsmPlane") holds its plane (no result body).
// A plane by angle passes through a line (an axis or a line edge feature) and makes the angle (degrees,
// the parameter's stored value) with the plane of a face (a plane feature or a planar face feature):
// at angle 0 it is the face's plane moved onto the line; it follows the line, the face and the
// parameter at update. Plane and datum features are made in the container and not inserted.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMathematics/QorMathPlane.h"

class QorPathElement;

// A plane feature.
#define QorIWsmPlane_OPS(X)                                                 \
  X(HRESULT, GetPlane, (QorMathPlane & oPlane), (oPlane), )                 \
  X(HRESULT, SetPlane, (const QorMathPlane& iPlane), (iPlane), )
QOR_DECLARE_INTERFACE(QorIWsmPlane, QorBaseUnknown, QorIWsmPlane_OPS)

// Wireframe factory of a part's feature container.
#define QorIWsmFactory_OPS(X)                                                                                 \
  X(QorISpecObject_var, CreatePlane,                                                                          \
    (const QorMathPoint& iPoint, const QorMathDirection& iFirst, const QorMathDirection& iSecond),            \
    (iPoint, iFirst, iSecond), )                                                                              \
  X(QorISpecObject_var, CreatePlane, (const QorMathPlane& iPlane, const QorUnicodeString& iName), (iPlane, iName), ) \
  X(QorISpecObject_var, CreatePlaneAngle,                                                                     \
    (const QorISpecObject_var& iLine, const QorISpecObject_var& iFace, const QorISpecObject_var& iAngle),     \
    (iLine, iFace, iAngle), )
QOR_DECLARE_INTERFACE(QorIWsmFactory, QorBaseUnknown, QorIWsmFactory_OPS)

// Reference planes of positioning sketches.
#define QorI3DWFFactory_OPS(X) \
  X(QorISpecObject_var, CreatePlane, (const QorMathPlane& iPlane, const QorUnicodeString& iName), (iPlane, iName), )
QOR_DECLARE_INTERFACE(QorI3DWFFactory, QorBaseUnknown, QorI3DWFFactory_OPS)

// A datum: an isolated copy of a picked element (a B-rep access, or a feature with a result). The
// type number is kept; a planar face gives a datum that is also a plane (QorIWsmPlane).
#define QorIDatumFactory_OPS(X)                                                                       \
  X(QorISpecObject_var, CreateDatum, (QorPathElement * iPath, const QorBaseUnknown_var& iElement, int iType), \
    (iPath, iElement, iType), )
QOR_DECLARE_INTERFACE(QorIDatumFactory, QorBaseUnknown, QorIDatumFactory_OPS)

// The startup of body-holding features (MfSolidGeom); empty when the container lacks it.
#define QorIMechanicalStartUpsFactory_OPS(X) X(QorISpecObject_var, GetBodyFeatureStartUp, (), (), )
QOR_DECLARE_INTERFACE(QorIMechanicalStartUpsFactory, QorBaseUnknown, QorIMechanicalStartUpsFactory_OPS)
#pragma GCC visibility pop
