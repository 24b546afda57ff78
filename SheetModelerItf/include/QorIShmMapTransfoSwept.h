#pragma once
// QorIShmMapTransfoSwept: swept transformation of a flange.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorIShmMapTransfo.h"

// Operations in table order; callers address them by position.
// GetResultBody with a second body hides QorIShmMapTransfo::GetResultBody in this class:
// call that one through a QorIShmMapTransfo handle.
#define QorIShmMapTransfoSwept_OPS(X) \
  X(int, SetFormGuide, (const QorBody_var& iGuide), (iGuide), ) \
  X(int, SetFormGuide, (const QorListValQorISpecObject_var& iGuide), (iGuide), ) \
  X(int, SetFlatGuide, (const QorBody_var& iGuide), (iGuide), ) \
  X(int, SetFlatGuide, (const QorListValQorISpecObject_var& iGuide), (iGuide), ) \
  X(int, SetFormProfile, (const QorBody_var& iProfile), (iProfile), ) \
  X(int, SetFormProfile, (const QorISpecObject_var& iProfile), (iProfile), ) \
  X(int, SetViewNormal, (const QorMathDirection& iFirst, const QorMathDirection& iSecond), (iFirst, iSecond), ) \
  X(int, SetThickDir, (const QorMathVector& iDirection, double iThickness), (iDirection, iThickness), ) \
  X(int, GetThickDir, (QorMathVector& oDirection, double& oThickness), (oDirection, oThickness), ) \
  X(int, GetResultBody, \
    (QorShmViewKind iView, const QorBody_var& iBody, QorBody_var& oResult, const QorBody_var& iSecondBody, \
     QorTpkJournalList* iJournal), \
    (iView, iBody, oResult, iSecondBody, iJournal), ) \
  X(int, GetFlatSplineSurf, (QorBody_var& oSurface), (oSurface), ) \
  X(int, GetFormSplineSurf, (QorBody_var& oSurface), (oSurface), )

QOR_DECLARE_INTERFACE(QorIShmMapTransfoSwept, QorIShmMapTransfo, QorIShmMapTransfoSwept_OPS)
#pragma GCC visibility pop
