#pragma once
// Interfaces whose operations take or give platform values by value (a handle returned, a body or a
// direction passed by copy) name types that are only declared ahead here. The compiler needs those
// types complete to define the forwarders of the adapter (TIE), so such an interface declares its
// forwarders with the interface and has them defined by its companion header "<Interface>Tie.h",
// which an implementing library includes after the platform's full headers and before QOR_TIE:
//
//   #include "QorIShmPart.h"           // interface, handle, adapter with declared forwarders
//   ... the platform's headers ...
//   #include "QorIShmPartTie.h"        // the forwarders' definitions
//   QOR_TIE(QorIShmPart, QorEShmPart)
//
// The interface header spells its operations once, as <I>_LIST(X), with
//   #define <I>_OPS(X) <I>_LIST(QOR_DEFERRED_OP_##X)
// so that the glue of QorTie.h declares pure operations in the interface and declared-only
// forwarders in the adapter.
#include "Kernbase/QorTie.h"

#define QOR_DEFERRED_OP_QOR_OP_PURE(R, N, P, A, Q) QOR_OP_PURE(R, N, P, A, Q)
#define QOR_DEFERRED_OP_QOR_OP_FWD(R, N, P, A, Q) R N P Q override;

// Definition of one forwarder of interface I.
#define QOR_DEFERRED_FWD_DEF(I, R, N, P, A, Q) \
  template <class Top, class Impl>             \
  R I::TieFwd<Top, Impl>::N P Q                \
  {                                            \
    return this->TieInstance()->N A;           \
  }

// Definitions of every forwarder of interface I (its header defines I##_LIST and I##_FWD).
#define QOR_DEFINE_TIE_FORWARDERS(I) I##_LIST(I##_FWD)
