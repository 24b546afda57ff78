#pragma once
// QorIShmEditorLink: what the modeler asks of the editors without linking the user interface: the part the
// current editor shows, the refresh of its command headers and the publisher of its activation events.
// Served by the modeler's user-interface library on the late type "QorShmEditorLink"; QorShmEditorLink()
// answers an empty handle when that library is absent (a batch process: no editor).
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorCallback.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#define QorIShmEditorLink_OPS(X)                                                 \
  X(int, HasCurrentEditor, (), (), )                                             \
  X(QorISpecObject_var, GetActivePart, (), (), )                                 \
  X(HRESULT, CanUpdateHeaders, (), (), )                                         \
  X(HRESULT, UpdateHeaders, (const QorISpecObject_var& iPart), (iPart), )        \
  X(QorCallbackManager*, GetEditorEvents, (), (), )                              \
  X(const char*, GetEditorActivatedEvent, (), (), )
QOR_DECLARE_INTERFACE(QorIShmEditorLink, QorBaseUnknown, QorIShmEditorLink_OPS)

// The editor link of the process (empty when no user-interface library serves it).
QorIShmEditorLink_var QorShmEditorLink();
#pragma GCC visibility pop
