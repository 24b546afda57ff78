/*
 * Lets tests check that a call raises QorMathInputError, and compares points or vectors by the
 * length of their difference, so the tolerance bounds the total error, not single coordinates.
 */
#pragma once
#include "QorMathematics/QorMathematics.h"
#include <gtest/gtest.h>

// True when f raises QorMathInputError (released here).
template <class F>
bool RaisesMathInputError(F f)
{
  try {
    f();
  } catch (QorMathInputError* e) {
    e->Flush();
    return true;
  }
  return false;
}

inline void ExpectNear(const QorMathPoint& a, const QorMathPoint& b, double tol = 1e-9)
{
  EXPECT_LE(a.DistanceTo(b), tol) << a << " vs " << b;
}
inline void ExpectNear(const QorMathVector& a, const QorMathVector& b, double tol = 1e-9)
{
  EXPECT_LE((a - b).Norm(), tol) << a << " vs " << b;
}
