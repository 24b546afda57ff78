#pragma once
// The object view of a sketch: its 2D elements and constraints as objects, the 2D wireframe factory,
// the sketch's absolute axis and the report identifiers of its elements.
//
// An element or constraint object is a reference to one element of one sketch (the sketch and the
// element's identifier); it reads and writes the sketch on every call. Once the element has been
// removed from its sketch, every operation except Exists raises QorInputError "SkElementRemoved"
// (catalogue "QorSketcherInterfaces").
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"

// Any 2D element. Type names: "2DPoint", "2DCurve" (base of curves), "2DLine", "2DCircle" (circles and
// arcs).
#define QorI2DWFGeometry_OPS(X)                                      \
  X(int, IsOfType, (const char* iTypeName), (iTypeName), )          \
  X(const char*, GetTypeName, (), (), )                             \
  X(int, GetElementId, (), (), )                                    \
  X(QorISpecObject_var, GetSketch, (), (), )                        \
  X(int, IsConstruction, (), (), )                                  \
  X(int, Exists, (), (), )
QOR_DECLARE_INTERFACE(QorI2DWFGeometry, QorBaseUnknown, QorI2DWFGeometry_OPS)

// A 2D point (sketch coordinates, mm). Evaluate answers its absolute 3D position.
#define QorI2DPoint_OPS(X)                                                          \
  X(HRESULT, GetCoordinates, (double& oU, double& oV), (oU, oV), )                  \
  X(HRESULT, SetCoordinates, (double iU, double iV), (iU, iV), )                    \
  X(QorMathPoint, Evaluate, (), (), )
QOR_DECLARE_INTERFACE(QorI2DPoint, QorBaseUnknown, QorI2DPoint_OPS)

// Read-only coordinate view of a 2D point.
#define IDMPoint2D_OPS(X) X(HRESULT, GetCoordinates, (double& oU, double& oV), (oU, oV), )
QOR_DECLARE_INTERFACE(IDMPoint2D, QorBaseUnknown, IDMPoint2D_OPS)

// A 2D curve and its end points. Binding ties an end to a point by a coincidence constraint; moving an
// end sets the coordinates of its end point.
#define QorI2DCurve_OPS(X)                                                          \
  X(QorI2DPoint_var, GetStartPoint, (), (), )                                       \
  X(QorI2DPoint_var, GetEndPoint, (), (), )                                         \
  X(HRESULT, BindStart, (const QorI2DPoint_var& iPoint), (iPoint), )                \
  X(HRESULT, BindEnd, (const QorI2DPoint_var& iPoint), (iPoint), )                  \
  X(HRESULT, MoveStart, (double iU, double iV), (iU, iV), )                         \
  X(HRESULT, MoveEnd, (double iU, double iV), (iU, iV), )
QOR_DECLARE_INTERFACE(QorI2DCurve, QorBaseUnknown, QorI2DCurve_OPS)

// A 2D line: bounded (two points) or a construction line (a point and a direction, unbounded; its
// start and end points are its origin point).
#define QorI2DLine_OPS(X)                                                           \
  X(HRESULT, GetOrigin, (double& oU, double& oV), (oU, oV), )                       \
  X(HRESULT, GetDirection, (double& oDU, double& oDV), (oDU, oDV), )                \
  X(int, IsBounded, (), (), )                                                       \
  X(double, GetLength, (), (), )
QOR_DECLARE_INTERFACE(QorI2DLine, QorI2DCurve, QorI2DLine_OPS)

// A circle or an arc (counter-clockwise from its start to its end, radians).
#define QorI2DCircle_OPS(X)                                                                 \
  X(HRESULT, GetCenter, (double& oU, double& oV), (oU, oV), )                               \
  X(QorI2DPoint_var, GetCenterPoint, (), (), )                                              \
  X(double, GetRadius, (), (), )                                                            \
  X(HRESULT, GetLimits, (double& oStart, double& oEnd), (oStart, oEnd), )                   \
  X(int, IsArc, (), (), )
QOR_DECLARE_INTERFACE(QorI2DCircle, QorI2DCurve, QorI2DCircle_OPS)

// Symbol of a 2D point in the display (e.g. 7).
#define QorIPointGraphicProperties_OPS(X)                  \
  X(HRESULT, SetSymbol, (int iSymbol), (iSymbol), )       \
  X(int, GetSymbol, (), (), )
QOR_DECLARE_INTERFACE(QorIPointGraphicProperties, QorBaseUnknown, QorIPointGraphicProperties_OPS)

// Stable naming tags of a 2D element; the first one names the result edge made from it.
#define QorI2DGeomReport_OPS(X)                                                    \
  X(HRESULT, GetIdentifiers, (QorRawCollint & oIdentifiers), (oIdentifiers), )     \
  X(HRESULT, SetIdentifiers, (const QorRawCollint& iIdentifiers), (iIdentifiers), )
QOR_DECLARE_INTERFACE(QorI2DGeomReport, QorBaseUnknown, QorI2DGeomReport_OPS)

// A constraint of a sketch. A dimension (distance, angle, radius, diameter) has a value parameter, a length in
// mm or an angle, made on first request and held by the sketch: the parameter drives the constraint,
// so valuating it and solving (or updating the sketch) moves the geometry. Relations answer no
// parameter. GetValue/SetValue act in sketch units (mm, radians) and keep the parameter in step.
#define QorICst_OPS(X)                                                                                    \
  X(int, GetConstraintId, (), (), )                                                                       \
  X(int, GetKind, (), (), )                                                                               \
  X(int, IsDimension, (), (), )                                                                           \
  X(QorISpecObject_var, GetSketch, (), (), )                                                              \
  X(HRESULT, GetElements, (QorBaseUnknown_var & oE1, QorBaseUnknown_var & oE2, QorBaseUnknown_var & oE3), \
    (oE1, oE2, oE3), )                                                                                    \
  X(double, GetValue, (), (), )                                                                           \
  X(HRESULT, SetValue, (double iValue), (iValue), )                                                       \
  X(double, Measure, (), (), )                                                                            \
  X(QorIRweParm_var, GetValueParameter, (), (), )                                                         \
  X(HRESULT, Remove, (), (), )                                                                            \
  X(int, Exists, (), (), )
QOR_DECLARE_INTERFACE(QorICst, QorBaseUnknown, QorICst_OPS)

// A projection of a 3D element (a vertex or an edge reference, or a feature whose result is a point or
// holds edges) onto the sketch plane: its outputs are fixed elements of the sketch, the curve last. A
// vertex gives a point; a circle in a plane parallel to the sketch its centre and the circle; such an
// arc its two ends, its centre and the arc (counter-clockwise in the sketch); any other edge its two
// ends and the line between them (none when the ends coincide): of an edge the input element holds cut in
// pieces along its line, the ends of the whole run. A feature of the sketch
// ("Sk2DOperator", aggregated under it, in its input "Support"; QorIReplace replaces it): its update
// projects the element again (resolved in the input element when one is set) and moves the outputs
// (a circle or an arc also takes the new radius); the sketch updates after it.
#define QorI2DOperator_OPS(X)                                                                  \
  X(HRESULT, GetOutputs, (QorListValQorBaseUnknown_var & oOutputs), (oOutputs), )              \
  X(HRESULT, SetInputElement, (const QorISpecObject_var& iElement), (iElement), )              \
  X(QorISpecObject_var, GetInput, (), (), )                                                    \
  X(QorISpecObject_var, GetOperatorSketch, (), (), )
QOR_DECLARE_INTERFACE(QorI2DOperator, QorBaseUnknown, QorI2DOperator_OPS)

// The 2D wireframe factory of a sketch. Elements given to CreateConstraint are element objects of the
// sketch, 3D elements (which take part through a new projection: its point, or the curve of an edge),
// or null; CreateAutoConstraints answers the coincidences it made.
#define QorI2DWFFactory_OPS(X)                                                                              \
  X(QorI2DPoint_var, CreatePoint, (double iU, double iV), (iU, iV), )                                       \
  X(QorI2DLine_var, CreateLine, (double iU1, double iV1, double iU2, double iV2), (iU1, iV1, iU2, iV2), ) \
  X(QorI2DLine_var, CreateLine, (const QorI2DPoint_var& iStart, const QorI2DPoint_var& iEnd),             \
    (iStart, iEnd), )                                                                                       \
  X(QorI2DLine_var, CreateLine, (const QorI2DPoint_var& iPoint, double iDU, double iDV),                   \
    (iPoint, iDU, iDV), )                                                                                   \
  X(QorI2DCircle_var, CreateArc,                                                                             \
    (const QorI2DPoint_var& iStart, const QorI2DPoint_var& iMiddle, const QorI2DPoint_var& iEnd, int iMode), \
    (iStart, iMiddle, iEnd, iMode), )                                                                       \
  X(QorI2DCircle_var, CreateCircle, (double iU, double iV, double iRadius), (iU, iV, iRadius), )             \
  X(QorICst_var, CreateConstraint,                                                                          \
    (const QorBaseUnknown_var& iE1, const QorBaseUnknown_var& iE2, const QorBaseUnknown_var& iE3, int iKind, \
     int i1, int i2),                                                                                       \
    (iE1, iE2, iE3, iKind, i1, i2), )                                                                       \
  X(QorListValQorBaseUnknown_var, CreateAutoConstraints, (const QorI2DCurve_var& iCurve, int iMask, int iMode), \
    (iCurve, iMask, iMode), )                                                                               \
  X(QorI2DOperator_var, CreateProjection,                                                                    \
    (const QorISpecObject_var& i3DElement, QorListValQorBaseUnknown_var& oOutputs, int iMode),              \
    (i3DElement, oOutputs, iMode), )                                                                        \
  X(HRESULT, Remove, (const QorBaseUnknown_var& iElement), (iElement), )
QOR_DECLARE_INTERFACE(QorI2DWFFactory, QorBaseUnknown, QorI2DWFFactory_OPS)

// The sketch's absolute axis. Also answers QorIReplace: replacing its input "Support" sets the sketch's
// support and, when the new support carries a planar face, puts the sketch on that face's plane.
#define QorI2DAxis_OPS(X)                                                                                      \
  X(HRESULT, GetAxis, (QorMathPoint & oOrigin, QorMathDirection & oH, QorMathDirection & oV), (oOrigin, oH, oV), ) \
  X(QorISpecObject_var, GetSketch, (), (), )
QOR_DECLARE_INTERFACE(QorI2DAxis, QorBaseUnknown, QorI2DAxis_OPS)

// Drawing mode of a sketch (2 while drawing, 0 after); no effect on results.
#define QorISketchProperties_OPS(X)                            \
  X(HRESULT, SetPropertyMode, (int iMode), (iMode), )          \
  X(int, GetPropertyMode, (), (), )
QOR_DECLARE_INTERFACE(QorISketchProperties, QorBaseUnknown, QorISketchProperties_OPS)

// Showing a sketch in 3D (headless: the state is kept and readable).
#define QorISketchUI3DVisu_OPS(X)                                                  \
  X(HRESULT, ShowSketch, (int iShow, int iMode), (iShow, iMode), )                \
  X(int, IsSketchShown, (), (), )
QOR_DECLARE_INTERFACE(QorISketchUI3DVisu, QorBaseUnknown, QorISketchUI3DVisu_OPS)

// The element object of a sketch element identifier (empty when the sketch has no such element).
QorBaseUnknown_var QorSkElementObject(const QorISpecObject_var& iSketch, int iElement);
// The constraint object of a constraint identifier (empty when the sketch has no such constraint).
QorICst_var QorSkConstraintObject(const QorISpecObject_var& iSketch, int iConstraint);
// The sketch element identifier an element object stands for (0 for anything else).
int QorSkElementIdOf(QorBaseUnknown* iObject);
#pragma GCC visibility pop
