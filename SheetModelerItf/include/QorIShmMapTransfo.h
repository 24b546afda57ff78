#pragma once
// QorIShmMapTransfo: one stored transformation linked to one feature; base of the rigid, cylindrical and
// swept kinds.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

// Operations in table order; callers address them by position.
#define QorIShmMapTransfo_OPS(X) \
  X(int, GetLinkedFeature, (QorISpecObject_var& oFeature), (oFeature), ) \
  X(int, SetLinkedFeature, (const QorISpecObject_var& iFeature), (iFeature), ) \
  X(int, GetType, (QorShmMapTransfoType& oType), (oType), ) \
  X(int, SetType, (QorShmMapTransfoType iType), (iType), ) \
  X(int, GetResultBody, \
    (QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult, QorTpkJournalList* iJournal, \
     QorListPtrQorFace* ioFaces1, QorListPtrQorFace* ioFaces2, QorListPtrQorFace* ioFaces3, \
     QorListPtrQorSurface* ioSurfaces), \
    (iView, iBody, oResult, iJournal, ioFaces1, ioFaces2, ioFaces3, ioSurfaces), ) \
  X(int, Dump, (), (), )

QOR_DECLARE_INTERFACE(QorIShmMapTransfo, QorBaseUnknown, QorIShmMapTransfo_OPS)
#pragma GCC visibility pop
