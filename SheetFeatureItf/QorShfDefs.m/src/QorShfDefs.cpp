/*
 * Holds the fixed names and comments that identify sheet-metal features, formulas, tables and
 * rules, and turns such a name into the text shown to the user. The constants are static objects,
 * so a static initialiser in another source file must not count on them being built already.
 */
#include "QorShfDefs.h"

#include "Kernbase/QorMsgCatalog.h"

// Built at load in this order, destroyed at unload in reverse order.
const QorUnicodeString QorShfDefs::strShePart("ShePart");
const QorUnicodeString QorShfDefs::strPointStamp("PointStamp");
const QorUnicodeString QorShfDefs::strExtrudedHole("ExtrudedHole");
const QorUnicodeString QorShfDefs::strCurveStamp("CurveStamp");
const QorUnicodeString QorShfDefs::strSurfaceStamp("SurfaceStamp");
// Bridge and Louver have no "Stamp" ending, unlike the workshop headers BridgeStamp and
// LouverStamp, so the two sets of names are not interchangeable.
const QorUnicodeString QorShfDefs::strBridge("Bridge");
const QorUnicodeString QorShfDefs::strLouver("Louver");
const QorUnicodeString QorShfDefs::strStiffeningRib("StiffeningRib");
const QorUnicodeString QorShfDefs::strUserStamp("UserStamp");
const QorUnicodeString QorShfDefs::strNumFlange("NumFlange");
const QorUnicodeString QorShfDefs::strHem("Hem");
const QorUnicodeString QorShfDefs::strTearDrop("TearDrop");
const QorUnicodeString QorShfDefs::strUsrFlange("UsrFlange");
const QorUnicodeString QorShfDefs::strDINKFactorFormulaName("DINNormaFormula");
const QorUnicodeString QorShfDefs::strDINKFactorFormulaComment("DIN KFactor computation formula");
const QorUnicodeString QorShfDefs::strDesignTableName("SheetMetal Thickness Table");
const QorUnicodeString QorShfDefs::strDesignTableComment("SheetMetal table of available sheet thicknesses");
const QorUnicodeString QorShfDefs::strRadiusTableName("Bend Radius Table");
const QorUnicodeString QorShfDefs::strRadiusTableComment("SheetMetal table of available Bend Radii");
const QorUnicodeString QorShfDefs::strBendTableName("Bend Allowance Table");
const QorUnicodeString QorShfDefs::strBendTableComment("SheetMetal sample table for Bend Allowance computation");
const QorUnicodeString QorShfDefs::strDefaultValueFormulaName("DefaultValue");
const QorUnicodeString QorShfDefs::strDefaultValueFormulaComment(
    "Default value for feature parameter is SheetMetal parameter");
const QorUnicodeString QorShfDefs::strAllowanceFormulaName("Allowance Formula");
const QorUnicodeString QorShfDefs::strAllowanceFormulaComment("Bend Allowance computation formula from KFactor");
const QorUnicodeString QorShfDefs::strCornerReliefRuleSet("CornerReliefRuleSet");
const QorUnicodeString QorShfDefs::strCornerReliefRule("CornerReliefRule");

// Looks the name up as a message key in the SheetFeaturesNLS catalog, with no parameters and an
// empty default text.
QorUnicodeString QorShfDefs::GetNLSPublicName(const QorUnicodeString& iName)
{
  const QorUnicodeString message =
      QorMsgCatalog::BuildMessage("SheetFeaturesNLS", iName.CastToCharPtr(), nullptr, 0, QorUnicodeString());
  // An empty message or a single space counts as no translation, and the name itself is returned:
  // "Hem" without a catalog text stays "Hem".
  if (message.IsEmpty() || message == " ") return iName;
  return message;
}
