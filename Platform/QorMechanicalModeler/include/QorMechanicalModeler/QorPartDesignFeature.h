#pragma once
// Part-design features: pad, pocket, rectangular and circular patterns, sites and profiles.
//
// Pad and pocket extrude the closed contours of their profile (a sketch) along the profile plane's
// normal between -second and +first length; the pad unites the prism with its input result, the
// pocket removes it. A pattern repeats its item's tool at every built instance of its grid except the
// item's own position and applies it with the item's polarity.
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"

class QorCurve;

// A profile: ordered elements (sketches first) and their closed contours.
#define QorIPrtProfile_OPS(X)                                                                                  \
  X(int, GetElementCount, (), (), )                                                                            \
  X(QorISpecObject_var, GetElement, (int iPosition), (iPosition), )                                            \
  X(HRESULT, AddElement, (const QorISpecObject_var& iElement), (iElement), )                                   \
  X(int, GetContourCount, (), (), )                                                                            \
  X(HRESULT, GetContour, (int iPosition, QorListPtr<QorCell>& oEdges, QorRawCollint& oOrientations, int& oCount), \
    (iPosition, oEdges, oOrientations, oCount), )                                                              \
  X(HRESULT, GetProfilePlane, (QorMathPlane & oPlane), (oPlane), )                                             \
  X(QorBody*, GetProfileBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtProfile, QorBaseUnknown, QorIPrtProfile_OPS)

// The prism part of a pad or pocket.
#define QorIPrism_OPS(X)                                                         \
  X(HRESULT, SetFirstLimitLength, (double iLength), (iLength), )                 \
  X(HRESULT, SetSecondLimitLength, (double iLength), (iLength), )                \
  X(double, GetFirstLimitLength, (), (), )                                       \
  X(double, GetSecondLimitLength, (), (), )                                      \
  X(QorISpecObject_var, GetProfile, (), (), )                                    \
  X(QorISpecObject_var, GetSketch, (), (), )                                     \
  X(int, IsOrientationSame, (), (), )                                            \
  X(HRESULT, ReverseDirection, (), (), )
QOR_DECLARE_INTERFACE(QorIPrism, QorBaseUnknown, QorIPrism_OPS)
QOR_DECLARE_INTERFACE(QorIPocket, QorBaseUnknown, QOR_NO_OPS)

// The tool a pad or pocket applies to its input (a new body the caller owns); the pattern repeats it.
#define QorIPrtToolShape_OPS(X) X(QorBody*, MakeToolBody, (), (), )
QOR_DECLARE_INTERFACE(QorIPrtToolShape, QorBaseUnknown, QorIPrtToolShape_OPS)

// A part-design pattern.
#define QorIPrtPattern_OPS(X)                                                                          \
  X(QorISpecObject_var, GetItem, (), (), )                                                             \
  X(HRESULT, GetGridCounts, (int& oCount1, int& oCount2), (oCount1, oCount2), )                        \
  X(HRESULT, GetInstanceTransformation, (int i, int j, QorMathTransformation& oTransformation),         \
    (i, j, oTransformation), )
QOR_DECLARE_INTERFACE(QorIPrtPattern, QorBaseUnknown, QorIPrtPattern_OPS)

// -1 = the instance (i, j) is built; any other value suppresses it.
#define QorIPrtSite_OPS(X) X(int, GetInstanceState, (int i, int j), (i, j), )
QOR_DECLARE_INTERFACE(QorIPrtSite, QorBaseUnknown, QorIPrtSite_OPS)

// Factory of part-design features (on the part's feature container). Features are made in the
// container and not inserted: the caller inserts them (QorIPrtProceduralView::Insert).
#define QorIPrtFactory_OPS(X)                                                                               \
  X(QorISpecObject_var, CreatePad, (const QorISpecObject_var& iProfile, double iFirst, double iSecond),      \
    (iProfile, iFirst, iSecond), )                                                                          \
  X(QorISpecObject_var, CreatePocket, (const QorISpecObject_var& iProfile, double iFirst, double iSecond),   \
    (iProfile, iFirst, iSecond), )                                                                          \
  X(QorISpecObject_var, CreateRectPattern,                                                                  \
    (const QorISpecObject_var& iItem, int iNb1, double iStep1, int iNb2, double iStep2),                    \
    (iItem, iNb1, iStep1, iNb2, iStep2), )                                                                  \
  X(QorISpecObject_var, CreateCircPattern,                                                                  \
    (const QorISpecObject_var& iItem, const QorMathPoint& iOrigin, const QorMathDirection& iAxis,           \
     int iAngularNumber, double iAngularStep, int iCompleteCrown),                                          \
    (iItem, iOrigin, iAxis, iAngularNumber, iAngularStep, iCompleteCrown), )
QOR_DECLARE_INTERFACE(QorIPrtFactory, QorBaseUnknown, QorIPrtFactory_OPS)
