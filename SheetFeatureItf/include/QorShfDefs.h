#pragma once
// Named constants of the sheet-metal feature family that are not attribute keys: the late type of
// the parameters feature, the stamp and flange kinds, and the names and comments of the relations and
// design tables made in parts. Their texts are stored in parts or shown to users; they never change.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"

class QorShfDefs {
public:
  QorShfDefs& operator=(const QorShfDefs&) { return *this; }

  // Late type of the sheet-metal parameters feature; key of its public name.
  static const QorUnicodeString strShePart;

  // Stamp kinds of the punch types 1 to 8; keys of the stamps' public names.
  static const QorUnicodeString strPointStamp;
  static const QorUnicodeString strExtrudedHole;
  static const QorUnicodeString strCurveStamp;
  static const QorUnicodeString strSurfaceStamp;
  static const QorUnicodeString strBridge;
  static const QorUnicodeString strLouver;
  static const QorUnicodeString strStiffeningRib;
  static const QorUnicodeString strUserStamp;

  // Flange kinds 1 to 4.
  static const QorUnicodeString strNumFlange;
  static const QorUnicodeString strHem;
  static const QorUnicodeString strTearDrop;
  static const QorUnicodeString strUsrFlange;

  // The relation computing the parameters feature's "KFactor" by the DIN formula.
  static const QorUnicodeString strDINKFactorFormulaName;
  static const QorUnicodeString strDINKFactorFormulaComment;
  // The design table of available sheet thicknesses.
  static const QorUnicodeString strDesignTableName;
  static const QorUnicodeString strDesignTableComment;
  // The design table of available bend radii.
  static const QorUnicodeString strRadiusTableName;
  static const QorUnicodeString strRadiusTableComment;
  // The bend-allowance design table.
  static const QorUnicodeString strBendTableName;
  static const QorUnicodeString strBendTableComment;
  // The relations giving a feature parameter the sheet-metal parameter's value by default.
  static const QorUnicodeString strDefaultValueFormulaName;
  static const QorUnicodeString strDefaultValueFormulaComment;
  // The relation computing each bend's "Allowance".
  static const QorUnicodeString strAllowanceFormulaName;
  static const QorUnicodeString strAllowanceFormulaComment;

  // Corner-relief rule set and rule (same texts as their attribute keys).
  static const QorUnicodeString strCornerReliefRuleSet;
  static const QorUnicodeString strCornerReliefRule;

  // The text users see for an internal name (feature type, stamp or flange kind, relation name): its
  // message in the catalogue "SheetFeaturesNLS", or the name itself when the catalogue, the key or a
  // text other than empty or a single blank is missing.
  static QorUnicodeString GetNLSPublicName(const QorUnicodeString& iName);
};
#pragma GCC visibility pop
