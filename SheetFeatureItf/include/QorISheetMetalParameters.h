/*
 * Declares access to part-wide sheet-metal settings and to the walls and bends that precede a
 * given feature. The table has no direct setter for thickness, K-factor or wall-per-length: it
 * offers the value and its parameter object.
 */
#pragma once
// QorISheetMetalParameters: the part's sheet-metal parameters feature: thickness, K-factor, design table,
// reference feature.
#pragma GCC visibility push(default)
#include "QorShfItfTypes.h"

// Operations in table order; callers address them by position.
#define QorISheetMetalParameters_OPS(X) \
  X(int, GetThicknessParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetThickness, (double& oThickness), (oThickness), ) \
  X(int, GetKFactorParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetKFactor, (double& oKFactor), (oKFactor), ) \
  X(int, IsDINKFactorFormulaActive, (unsigned char& oActive), (oActive), ) \
  X(int, ActivateDINKFactorFormula, (), (), ) \
  X(int, GetWallPerLengthParm, (QorISpecObject_var& oParm), (oParm), ) \
  X(int, GetWallPerLength, (double& oWallPerLength), (oWallPerLength), ) \
  X(int, GetReferenceFeature, (QorISpecObject_var& oFeature), (oFeature), ) \
  X(int, SetReferenceFeature, (const QorISpecObject_var& iFeature), (iFeature), ) \
  X(int, GetDesignTable, (QorIDesignTable_var& oTable), (oTable), ) \
  X(int, CreateDesignTable, (const QorUnicodeString& iPath), (iPath), ) \
  X(int, GetPreviousWalls, \
    (const QorISpecObject_var& iFeature, QorListValQorISpecObject_var& oWalls), \
    (iFeature, oWalls), ) \
  X(int, GetPreviousBends, \
    (const QorISpecObject_var& iFeature, QorListValQorISpecObject_var& oBends), \
    (iFeature, oBends), ) \
  X(int, GetCornerReliefRuleSet, (QorISpecObject_var& oRuleSet), (oRuleSet), ) \
  X(int, GetCornerReliefRule, (QorISpecObject_var& oRule), (oRule), )

// QorIShePart derives from this interface with an empty table, so a row added, removed or moved
// here changes that interface too. The parentheses around each parameter list keep its commas from
// splitting the row: GetPreviousWalls has two parameters yet still passes five macro arguments.
QOR_DECLARE_INTERFACE(QorISheetMetalParameters, QorBaseUnknown, QorISheetMetalParameters_OPS)
#pragma GCC visibility pop
