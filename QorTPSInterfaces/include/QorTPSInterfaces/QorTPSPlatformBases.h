#pragma once
// Platform bases of the tolerancing visualisation and add-in interfaces: the platform's visualisation
// interface, and the workbench add-in interface (declared here until the application frame provides it;
// only its slot count, two operations, is relied on).
#include "Kernbase/QorTie.h"

#include "QorVisualization/QorIVisu.h"

class QorCmdContainer;

#define QorIWorkbenchAddin_OPS(X)                \
  X(void, CreateCommands, (), (), )             \
  X(QorCmdContainer*, CreateToolbars, (), (), )
QOR_DECLARE_INTERFACE(QorIWorkbenchAddin, QorBaseUnknown, QorIWorkbenchAddin_OPS)
