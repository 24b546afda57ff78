/*
 * Keeps one list of creation operations for walls, bends, stamps, patterns and related features,
 * and expands it for two purposes: the interface declared here, and the adapter's forwarders,
 * which are defined later by the companion tie header. A creating operation takes its part,
 * feature or other inputs as handles and hands the new object back through a reference parameter,
 * separate from the int it returns. Because both expansions read the same rows, a signature is
 * edited in one place and the two cannot drift apart.
 */
#pragma once
// QorIShfFactory: creates the sheet-metal features of a part; offered by the part's feature container.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShfFactory_LIST(X) \
  X(int, CreateShePart, (const QorISpecObject_var& iPart, QorISpecObject_var& oShePart), (iPart, oShePart), ) \
  X(int, CreateWall, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, QorISpecObject_var& oWall, \
     int iNoInsert), \
    (iPart, iSketch, oWall, iNoInsert), ) \
  X(int, CreateGeneratedWall, \
    (const QorISpecObject_var& iPart, const QorShmRecognizedObject& iRecognized, QorISpecObject_var& oWall), \
    (iPart, iRecognized, oWall), ) \
  X(int, CreateRolledWall, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, QorISpecObject_var& oRolledWall, \
     int iNoInsert), \
    (iPart, iSketch, oRolledWall, iNoInsert), ) \
  X(int, CreateRolledWallWithLimits, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, const QorISpecObject_var& iLength1, \
     const QorISpecObject_var& iLength2, const QorISpecAttribute_var& iExtrudeType, \
     QorISpecObject_var& oRolledWall, int iNoInsert), \
    (iPart, iSketch, iLength1, iLength2, iExtrudeType, oRolledWall, iNoInsert), ) \
  X(int, CreateBend, \
    (const QorISpecObject_var& iPart, QorISpecObject_var& oBend, int iNoInsert), \
    (iPart, oBend, iNoInsert), ) \
  X(int, CreateGeneratedBend, \
    (const QorISpecObject_var& iPart, const QorShmRecognizedObject& iRecognized, QorISpecObject_var& oBend), \
    (iPart, iRecognized, oBend), ) \
  X(int, CreateStamp, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iPunch, QorISpecObject_var& oStamp), \
    (iPart, iPunch, oStamp), ) \
  X(int, CreateStampFromThreeInputs, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iPunch, const QorISpecObject_var& iThird, \
     QorISpecObject_var& oStamp), \
    (iPart, iPunch, iThird, oStamp), ) \
  X(int, CreatePunch, (const QorISpecObject_var& iFeature, QorISpecObject_var& oPunch), (iFeature, oPunch), ) \
  X(int, CreateNullFeature, \
    (const QorISpecObject_var& iFeature, QorISpecObject_var& oFeature), \
    (iFeature, oFeature), ) \
  X(int, CreateRelief, (const QorISpecObject_var& iFeature, QorISpecObject_var& oRelief), (iFeature, oRelief), ) \
  X(int, CreateBendExtremity, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iBend, QorISpecObject_var& oExtremity), \
    (iPart, iBend, oExtremity), ) \
  X(int, NoOperation, (void* iFirst, void* iSecond), (iFirst, iSecond), ) \
  X(int, CreateExtrude, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iSketch, int iSketchType, \
     QorISpecObject_var& oExtrude), \
    (iPart, iSketch, iSketchType, oExtrude), ) \
  X(int, CreateRecognize, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iReferenceFace, QorISpecObject_var& oRecognize), \
    (iPart, iReferenceFace, oRecognize), ) \
  X(int, CreateBendCreator, \
    (const QorISpecObject_var& iPart, QorISpecObject_var& oBendCreator), \
    (iPart, oBendCreator), ) \
  X(int, CreatePocket, \
    (const QorISpecObject_var& iPart, const QorISpecObject_var& iProfile, QorISpecObject_var& oPocket, \
     int iNoInsert), \
    (iPart, iProfile, oPocket, iNoInsert), ) \
  X(int, CreateRectangularPattern, \
    (const QorISpecObject_var& iItem, const QorISpecObject_var& iFeature, QorISpecObject_var& oPattern), \
    (iItem, iFeature, oPattern), ) \
  X(int, CreateCircularPattern, \
    (const QorISpecObject_var& iItem, const QorISpecObject_var& iFeature, QorISpecObject_var& oPattern), \
    (iItem, iFeature, oPattern), ) \
  X(int, CreateFlange, \
    (QorISpecObject_var iPart, QorISpecObject_var iProfile, QorISpecObject_var iGuide, \
     QorISpecObject_var& oFlange), \
    (iPart, iProfile, iGuide, oFlange), ) \
  X(int, CreateFlangeSketchGenerator, \
    (const QorISpecObject_var& iPart, int iFlangeKind, QorISpecObject_var& oGenerator), \
    (iPart, iFlangeKind, oGenerator), ) \
  X(int, CreateWallOnEdge, \
    (const QorISpecObject_var& iPart, QorISpecObject_var& oWallOnEdge), \
    (iPart, oWallOnEdge), ) \
  X(int, CreateUnfoldedFace, \
    (const QorISpecObject_var& iFeature, const QorMathPlane& iPlane, int iUnused, QorFace_var& oFace), \
    (iFeature, iPlane, iUnused, oFace), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShfFactoryTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShfFactory_OPS(X) QorIShfFactory_LIST(QOR_DEFERRED_OP_##X)
// Supplies the interface name, which the rows do not carry, so that a row expands to the
// definition of one forwarder. P holds the parenthesised parameters, A the same names as call
// arguments in the same order, and Q is left empty by the rows here. The parentheses round P and A
// must stay: without them the comma between the two parameters of CreatePunch would split the row
// into too many macro arguments.
#define QorIShfFactory_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShfFactory, R, N, P, A, Q)

// The row order is part of the contract. NoOperation holds the 14th place, so dropping it would
// move CreateExtrude from 15th to 14th and callers built earlier would reach the wrong operation.
// CreateFlange takes three handles by value: a declaration may name an incomplete class that way,
// but forwarding copies the handles and needs the full class, hence the separate step for the
// definitions.
QOR_DECLARE_INTERFACE(QorIShfFactory, QorBaseUnknown, QorIShfFactory_OPS)
#pragma GCC visibility pop
