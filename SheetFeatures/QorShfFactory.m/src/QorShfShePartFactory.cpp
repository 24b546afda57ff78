// The part's sheet-metal parameters feature: thickness, bend radius, radius table, K-factor driven by the
// DIN formula, bend-extremity type, relief lengths, wall per length.
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorIShfStartUpFactory.h"
#include "QorIShmPart.h"
#include "QorShfDefs.h"
#include "ShfAttributeNameTable.h"

#include "QorLiteralFeatures/QorKweServices.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// Builds the feature that holds a part's sheet-metal parameters: it instantiates the start-up,
// attaches the result to the part, then creates the parameters one by one. Each parameter is
// stored in an attribute and recorded as a descendant. Thickness and bend radius come first
// because the K-factor formula takes them as inputs. A missing start-up, feature or parameter
// factory raises.
QorISpecObject_var QorShfShePartFactory::CreateShePartStartUp(QorIContainer_var iContainer)
{
  QorIShfStartUpFactory_var startUps(static_cast<QorBaseUnknown*>(iContainer));
  // A container without the start-up interface gives null instead of raising; CreateShePart turns
  // that null into an error.
  return startUps ? startUps->GetShePartStartUp() : QorISpecObject_var();
}

namespace {
// A length or real parameter created with 0, set to its value, with its manipulator, stored in the
// attribute of its name and recorded among the feature's descendants.
QorIRweParm_var Numeric(const QorIRweParmFactory_var& iFactory, const QorISpecObject_var& iFeature,
                        const QorUnicodeString& iName, bool iLength, double iValue, double iLow, double iHigh,
                        double iStep, int iUserAccess = -1)
{
  QorIRweParm_var parm = iLength ? iFactory->CreateLength(iName, 0.0) : iFactory->CreateReal(iName, 0.0);
  if (!parm) QOR_SHF_RAISE_MISSING("QorShfShePartFactory");
  parm->Valuate(iValue);
  QorShfSetManipulator(iFactory, parm, iLow, iHigh, iStep);
  // The default of -1 leaves the user access untouched. Zero is a real access value and is
  // applied, which is why the test is not simply for non-zero.
  if (iUserAccess >= 0) parm->SetUserAccess(iUserAccess);
  QorShfSetObject(iFeature, iName, parm);
  QorShfAddDescendant(iFeature, parm);
  return parm;
}
}  // namespace

QorISpecObject_var QorShfShePartFactory::CreateShePart(QorIContainer_var iContainer, QorISpecObject_var iPart)
{
  const auto& keys = ShfAttributeNameTable;
  QorISpecObject_var startUp = CreateShePartStartUp(iContainer);
  if (!startUp) QOR_SHF_RAISE_MISSING("QorShfShePartFactory: no ShePart startup");
  QorISpecObject_var shePart(startUp->Instanciate("", iContainer, 0), QorAdopt);
  if (!shePart) QOR_SHF_RAISE_MISSING("QorShfShePartFactory: ShePart not instantiated");
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(iPart));
  // An iPart without the QorIShmPart interface is not an error: the feature is still filled in and
  // returned, but it is attached to nothing.
  if (part) part->SetSheetMetalParametersFeature(shePart);

  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  if (!factory) QOR_SHF_RAISE_MISSING("QorShfShePartFactory: no parameter factory");

  QorIRweParm_var thickness = Numeric(factory, shePart, keys.Thickness, true, 0.002, 0.0001, 99999, 1.0);
  QorIRweParm_var radius = Numeric(factory, shePart, keys.BendRadius, true, 0.004, 0.0001, 99999, 1.0);

  QorIRweParm_var table = factory->CreateString(keys.RadiusTable, "");
  // The table does not go through Numeric: it is a string, and the parameter's name (RadiusTable)
  // differs from the attribute that holds it (RadiusTableParm). The attribute is fetched or added
  // before it is set.
  QorShfAttrOrAdd(shePart, keys.RadiusTableParm, 23, 0);
  QorShfSetObject(shePart, keys.RadiusTableParm, table);
  QorShfAddDescendant(shePart, table);

  // The K-factor is a plain real, not a length, with manipulator limits of 0 and 0.5.
  QorIRweParm_var kFactor = Numeric(factory, shePart, keys.KFactor, false, 0.35, 0.0, 0.5, 0.01);

  QorListValQorBaseUnknown_var inputs;
  // The formula receives the parameter objects and not their present values, radius first and
  // thickness second.
  inputs.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(radius)));
  inputs.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(thickness)));
  QorIRweRelationExp_var din = factory->CreateFormula(
      QorShfDefs::strDINKFactorFormulaName, QorShfDefs::strDINKFactorFormulaComment, "", kFactor, inputs,
      keys.DINKFactorFormula, QorKweServices::GetPublisher(iPart), QorRwe::False);
  // If no formula could be made, the K-factor simply keeps its 0.35.
  if (din) {
    din->SetOption(1);
    din->Activate();
    // Evaluating here applies the formula during creation, so the K-factor need not still be 0.35
    // when the feature is returned.
    din->Evaluate();
    QorShfAddDescendant(shePart, din);
  }

  QorIRweParm_var type = factory->CreateInteger(keys.BendExtremityType, 1);
  // The parameter is created with 1 and then set to 2, the default that remains; the manipulator
  // runs from 1 to 6.
  type->ValuateInteger(2);
  QorShfSetManipulator(factory, type, 1, 6, 1.0);
  type->SetUserAccess(0);
  QorShfSetObject(shePart, keys.BendExtremityType, type);
  QorShfAddDescendant(shePart, type);

  // The returned handles can be dropped, since Numeric has already stored each parameter in the
  // feature.
  Numeric(factory, shePart, keys.ReliefRadialLength, true, 0.001, 0.0, 99999, 1.0);
  Numeric(factory, shePart, keys.ReliefAxialLength, true, 0.002, 0.0001, 99999, 1.0);
  Numeric(factory, shePart, keys.WallPerLength, true, 0.0, 0.0001, 99999, 1.0, 0);
  return shePart;
}
