#pragma once
// Run of nodes with a section.
// Operations in their contractual order; results S_OK or E_FAIL unless noted. Axis arguments are
// reference movables (empty: the owning product's coordinates); lengths in model units.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"

//   2 GetSection: empty when none
//   5 AddRoundSection: invalid diameter: input error "InvalidSectionDiameter"
//   6 AddRectSection: "InvalidSectionWidth", "InvalidSectionHeight"
//   8 GetEndPoints: the two extremity nodes

#define QorIRouString_OPS(X) \
  X(HRESULT, ListNodes, (QorListValQorIRouNode_var& oNodes), (oNodes), ) \
  X(HRESULT, GetSection, (QorIRouSection_var& oSection), (oSection), ) \
  X(HRESULT, GetVisuMode, (QorRouStringVisuMode& oMode), (oMode), ) \
  X(HRESULT, SetVisuMode, (const QorRouStringVisuMode& iMode), (iMode), ) \
  X(HRESULT, AddRoundSection, (double iDiameter, QorIRouRoundSection_var& oSection), (iDiameter, oSection), ) \
  X(HRESULT, AddRectSection, (double iWidth, double iHeight, QorIRouRectSection_var& oSection), (iWidth, iHeight, oSection), ) \
  X(HRESULT, SetNoSection, (), (), ) \
  X(HRESULT, GetEndPoints, (QorIRouNode_var& oNode1, QorIRouNode_var& oNode2), (oNode1, oNode2), )
QOR_DECLARE_INTERFACE(QorIRouString, QorBaseUnknown, QorIRouString_OPS)
#pragma GCC visibility pop
