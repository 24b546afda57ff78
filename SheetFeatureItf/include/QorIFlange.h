/*
 * Declares the operations of a flange swept along guide curves: reading and editing the guides and
 * profile, checking them, and setting the sweep direction. Unlike a plain table, the row list
 * passes through a deferring wrapper before it reaches the declaring macro. QorTie.h therefore has
 * to be included above, as it supplies the deferral macros.
 */
#pragma once
// QorIFlange: the swept flange.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order. The last 2 follow the first 22 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIFlange_LIST(X) \
  X(int, GetShePart, (QorISpecObject_var& oShePart), (oShePart), ) \
  X(int, GetThickness, (double& oThickness), (oThickness), ) \
  X(int, GetReferenceDirection, (QorMathDirection& oDirection), (oDirection), ) \
  X(int, GetGuideWire, (QorGeoFactory* iFactory, QorBody_var& oWire), (iFactory, oWire), ) \
  X(int, GetListGuideCurve, (QorListValQorISpecObject_var& oCurves), (oCurves), ) \
  X(int, GetProfileBody, (QorBody_var& oBody), (oBody), ) \
  X(int, GetSketchProfile, (QorISpecObject_var& oProfile), (oProfile), ) \
  X(int, GetProfileSketch, (QorISpecObject_var& oSketch), (oSketch), ) \
  X(int, GetOrientThickFlange, (int& oOrientation), (oOrientation), ) \
  X(int, GetSweepDirectionAt, (QorMathVector& oDirection, double& oValue), (oDirection, oValue), ) \
  X(int, CheckGuideCurves, (), (), ) \
  X(int, CheckProfile, (), (), ) \
  X(int, IsValidGuideElement, (const QorIBRepAccess_var& iElement), (iElement), ) \
  X(int, SetListGuideCurve, (const QorListValQorISpecObject_var& iCurves), (iCurves), ) \
  X(int, AddGuideCurve, (const QorISpecObject_var& iCurve), (iCurve), ) \
  X(int, RemoveGuideCurve, (const QorISpecObject_var& iCurve), (iCurve), ) \
  X(int, SetSketchProfile, (const QorISpecObject_var& iProfile), (iProfile), ) \
  X(int, SetOrientThickFlange, (int iOrientation), (iOrientation), ) \
  X(int, SetSweepDirection, (QorMathDirection iDirection, const double* iValue), (iDirection, iValue), ) \
  X(int, GetGuideEdges, (int iMode, QorListValQorISpecObject_var& ioEdges), (iMode, ioEdges), ) \
  X(int, GetListTransfo, (QorIShmMapListTransfo_var& oListTransfo), (oListTransfo), ) \
  X(int, GetSweepDirection, (double& oValue), (oValue), ) \
  X(int, GetSweepDirectionAndKFactor, \
    (QorMathDirection& oDirection, double& oKFactor), \
    (oDirection, oKFactor), ) \
  X(int, GetGuideEdges, (QorListValQorISpecObject_var& ioEdges), (ioEdges), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIFlangeTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIFlange_OPS(X) QorIFlange_LIST(QOR_DEFERRED_OP_##X)
// Takes the same five fields as a list row and puts the interface name in front: the CheckProfile
// row becomes QOR_DEFERRED_FWD_DEF(QorIFlange, int, CheckProfile, (), (), ). Deferral matters for
// SetSweepDirection, whose QorMathDirection goes by value: C++ needs the complete class to define
// or call such a function, though not to declare it.
#define QorIFlange_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIFlange, R, N, P, A, Q)

// The ## in QorIFlange_OPS pastes the callback's name unexpanded, so QorIFlange_OPS(FOO) yields
// QorIFlange_LIST(QOR_DEFERRED_OP_FOO); a callback without a matching deferred macro will not
// work. GetGuideEdges is both row 20, with a mode, and row 24, without one.
QOR_DECLARE_INTERFACE(QorIFlange, QorBaseUnknown, QorIFlange_OPS)
#pragma GCC visibility pop
