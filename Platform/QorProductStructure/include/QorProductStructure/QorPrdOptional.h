#pragma once
// Operations an implementation may leave out: its adapter answers E_NOTIMPL (an empty value for results
// that are not HRESULT), so implementations written against an interface's first operations still build.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#include <type_traits>

template <class R>
R QorPrdNotImplemented()
{
  if constexpr (std::is_same_v<R, HRESULT>)
    return E_NOTIMPL;
  else
    return R();
}

#define QOR_ASM_OPTIONAL_QOR_OP_PURE(R, N, P, A, Q) QOR_OP_PURE(R, N, P, A, Q)
#define QOR_ASM_OPTIONAL_QOR_OP_FWD(R, N, P, A, Q)       \
  R N P Q override                                        \
  {                                                       \
    if constexpr (requires { this->TieInstance()->N A; }) \
      return this->TieInstance()->N A;                    \
    else                                                  \
      return QorPrdNotImplemented<R>();                   \
  }
#pragma GCC visibility pop
