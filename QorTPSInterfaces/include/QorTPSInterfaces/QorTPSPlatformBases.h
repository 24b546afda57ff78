#pragma once
// Platform bases of the tolerancing visualisation and add-in interfaces: the visualisation interface and the
// workbench add-in interface. Stand-ins until the visualisation and application-frame frameworks of the
// platform declare them; only their slot counts (eight and two operations) are relied on here.
#include "Kernbase/QorTie.h"

class QorRep;
class QorRepPath;
class QorNotification;
class QorCmdContainer;

#define QorIVisu_OPS(X)                                                                   \
  X(QorRep*, GiveRep, (), (), )                                                          \
  X(QorRep*, GetRep, (), (), )                                                           \
  X(QorRep*, BuildRep, (), (), )                                                         \
  X(void, ModifyRep, (), (), )                                                           \
  X(void, UnreferenceRep, (), (), )                                                      \
  X(QorRepPath*, BuildRepPath, (), (), )                                                 \
  X(HRESULT, BuildHighlightLook, (QorRep * iRep), (iRep), )                              \
  X(HRESULT, DecodeGraphic, (QorNotification * iEvent, QorRep* iRep), (iEvent, iRep), )
QOR_DECLARE_INTERFACE(QorIVisu, QorBaseUnknown, QorIVisu_OPS)

#define QorIWorkbenchAddin_OPS(X)                \
  X(void, CreateCommands, (), (), )             \
  X(QorCmdContainer*, CreateToolbars, (), (), )
QOR_DECLARE_INTERFACE(QorIWorkbenchAddin, QorBaseUnknown, QorIWorkbenchAddin_OPS)
