#pragma once
// QorIShfSolid: the top and bottom faces of a folded or flat-pattern result.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShfSolid_OPS(X) \
  X(int, GetBottomFaces, \
    (const QorISpecObject_var& iFeature, int& ioCount, QorListPtrQorFace& oFaces), \
    (iFeature, ioCount, oFaces), ) \
  X(int, GetTopFaces, \
    (const QorISpecObject_var& iFeature, int& ioCount, QorListPtrQorFace& oFaces), \
    (iFeature, ioCount, oFaces), ) \
  X(int, GetBottomFacesOfFeatures, \
    (const QorISpecObject_var& iFeature, int& ioCount, QorListPtrQorFace& oFaces), \
    (iFeature, ioCount, oFaces), )

QOR_DECLARE_INTERFACE(QorIShfSolid, QorBaseUnknown, QorIShfSolid_OPS)
#pragma GCC visibility pop
