#pragma once
// A connection between connectors: a feature of a type deriving "QorConnection". Its connectors are the
// connector features it is linked with, in either direction: those its reference attributes hold, then
// those whose reference attributes hold it.
//   ListConnectors: a new list the caller deletes (each element offers QorIConnector, each once); never null.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#define QorIConnection_OPS(X) X(QorListValQorBaseUnknown_var*, ListConnectors, (), (), )
QOR_DECLARE_INTERFACE(QorIConnection, QorBaseUnknown, QorIConnection_OPS)

#pragma GCC visibility pop
