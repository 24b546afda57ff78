#pragma once
// QorIShfStartUpFactory: finds or creates the sheet-metal feature types (startups) of a feature container.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order. The last 1 follow the first 18 so that the
// implementations' further operations are reachable; callers address all of them by position.
#define QorIShfStartUpFactory_LIST(X) \
  X(QorISpecObject_var, GetShePartStartUp, (), (), ) \
  X(QorISpecObject_var, GetPunchStartUp, (), (), ) \
  X(QorISpecObject_var, GetReliefStartUp, (), (), ) \
  X(QorISpecObject_var, GetWallStartUp, (), (), ) \
  X(QorISpecObject_var, GetRolledWallStartUp, (), (), ) \
  X(QorISpecObject_var, GetBendStartUp, (), (), ) \
  X(QorISpecObject_var, GetBendExtremityStartUp, (), (), ) \
  X(QorISpecObject_var, GetNullStartUp, (), (), ) \
  X(QorISpecObject_var, GetExtrudeStartUp, (), (), ) \
  X(QorISpecObject_var, GetRecognizeStartUp, (), (), ) \
  X(QorISpecObject_var, GetBendCreatorStartUp, (), (), ) \
  X(QorISpecObject_var, GetPocketStartUp, (), (), ) \
  X(QorISpecObject_var, GetStampStartUp, (), (), ) \
  X(QorISpecObject_var, GetRectangularPatternStartUp, (), (), ) \
  X(QorISpecObject_var, GetCircularPatternStartUp, (), (), ) \
  X(QorISpecObject_var, GetFlangeStartUp, (), (), ) \
  X(QorISpecObject_var, GetSketchGeneratorStartUp, (), (), ) \
  X(QorISpecObject_var, GetMatrixStartUp, (), (), ) \
  X(QorISpecObject_var, GetWallOnEdgeStartUp, (), (), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShfStartUpFactoryTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShfStartUpFactory_OPS(X) QorIShfStartUpFactory_LIST(QOR_DEFERRED_OP_##X)
#define QorIShfStartUpFactory_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShfStartUpFactory, R, N, P, A, Q)

QOR_DECLARE_INTERFACE(QorIShfStartUpFactory, QorBaseUnknown, QorIShfStartUpFactory_OPS)
#pragma GCC visibility pop
