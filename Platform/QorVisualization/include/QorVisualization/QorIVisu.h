#pragma once
// Visualisation interfaces: an object's representation, built on demand and kept (see QorExtIVisu).
//   GiveRep    the kept representation or null; never builds
//   GetRep     the kept representation, built with BuildRep when none is kept
//   BuildRep   a new representation (null allowed); the caller owns it
//   ModifyRep  rebuilds the kept representation
//   UnreferenceRep forgets the kept representation
//   BuildRepPath the path of representations from the top of the display tree to the kept one (new
//              reference, null when nothing is kept)
//   BuildHighlightLook, DecodeGraphic: highlight look of a representation; reaction to a model event
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorTie.h"

class QorRep;
class QorRepPath;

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

// 3D geometric visualisation (viewers' 3D viewpoints).
QOR_DECLARE_INTERFACE(QorI3DGeoVisu, QorIVisu, QOR_NO_OPS)
// 2D geometric visualisation (2D viewpoints, drawings).
QOR_DECLARE_INTERFACE(QorI2DGeoVisu, QorIVisu, QOR_NO_OPS)
#pragma GCC visibility pop
