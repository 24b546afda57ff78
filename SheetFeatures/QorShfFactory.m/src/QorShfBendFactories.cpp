// Bends and their extremities.
#include "QorShfFactories.h"
#include "QorShfInternal.h"

#include "QorIBendExtremity.h"
#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfFactory.h"
#include "QorIShfStartUpFactory.h"
#include "QorIShmFactory.h"
#include "QorIShmPart.h"
#include "QorShfDefs.h"
#include "ShfAttributeNameTable.h"
#include "QorShmRecognition.h"

#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMathematics/QorMathConstants.h"

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Names, activates and evaluates a formula; the further setting 0 when asked.
void Start(const QorIRweRelationExp_var& iFormula, const QorUnicodeString& iName, bool iOption)
{
  // Callers pass on the result of QorShfCopyFormula or CreateFormula untested, so a missing
  // formula is accepted here and simply leaves the parameter with the value it was given.
  if (!iFormula) return;
  iFormula->SetAlias(QorShfDefs::GetNLSPublicName(iName));
  iFormula->Activate();
  iFormula->Evaluate();
  if (iOption) iFormula->SetOption(0);
}
}  // namespace

QorISpecObject_var QorShfBendFactory::CreateBend(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart)
{
  // The null argument marks an ordinary bend: no faces are attached, and the starting radius is
  // read from the part.
  return Create(iContainer, iPart, nullptr);
}

QorISpecObject_var QorShfBendFactory::CreateGeneratedBend(const QorIContainer_var& iContainer,
                                                          const QorISpecObject_var& iPart,
                                                          const QorShmRecognizedObject& iRecognized)
{
  return Create(iContainer, iPart, &iRecognized);
}

// Makes the bend feature and then fills it parameter by parameter. Order matters: the allowance
// formula takes the radius, thickness, K factor and angle as inputs, so these exist first, and the
// extremities come last because they are attached to the finished bend.
QorISpecObject_var QorShfBendFactory::Create(const QorIContainer_var& iContainer, const QorISpecObject_var& iPart,
                                             const QorShmRecognizedObject* iRecognized)
{
  QorISpecObject_var partParameters =
      QorShfPartParameters(iPart, "QorShfBendFactory: the part has no sheet-metal parameters");
  QorIShePart_var parameters(static_cast<QorBaseUnknown*>(partParameters));
  QorIShfBreakSamples_var partSamples(static_cast<QorBaseUnknown*>(partParameters));
  QorIShfStartUpFactory_var startUps(static_cast<QorBaseUnknown*>(iContainer));
  // The extremity startup is not used here, but CreateBendExtremity needs it at the end. Asking
  // for it now finds its absence before a bend has been added to the part.
  if (!parameters || !partSamples || !startUps || !startUps->GetBendExtremityStartUp())
    QOR_SHF_RAISE_MISSING("QorShfBendFactory: no bend-extremity startup");

  QorISpecObject_var bend = QorShfCreateFeature(iContainer, iPart, &QorShfFeatDefinitions::GetBendDefinition,
                                                "QorShfBendFactory: bend not created");

  if (iRecognized) {
    // The face lists and the generated mark are added only for a recognised bend, so an ordinary
    // bend gets none of them from this function.
    QorShfAttrOrAdd(bend, Keys().TopFacesList, 25, 0, 23);
    QorShfAttrOrAdd(bend, Keys().BottomFacesList, 25, 0, 23);
    QorShfAttrOrAdd(bend, "IsGenerated", 23, 0);
    // Runs the same loop for the top and the bottom faces. Each face is both listed in the
    // attribute and made a descendant of the bend.
    for (const auto& [key, faces] : {std::pair{&Keys().TopFacesList, iRecognized->getTopListSpec()},
                                     std::pair{&Keys().BottomFacesList, iRecognized->getBottomListSpec()}})
      for (int i = 1; i <= faces.Size(); ++i) {
        QorShfAppendObject(bend, *key, faces[i]);
        QorShfAddDescendant(bend, faces[i]);
      }
  }

  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));
  const QorUnicodeString comment = QorShfDefs::strDefaultValueFormulaComment;
  const QorUnicodeString defaultName = QorShfDefs::strDefaultValueFormulaName;

  QorISpecObject_var thickness;
  parameters->GetThicknessParm(thickness);
  // The bend refers to the part's own thickness parameter instead of a copy. It therefore needs no
  // formula to follow the part, and it is not made a descendant of the bend.
  QorShfSetObject(bend, Keys().Thickness, thickness);

  QorISpecObject_var partRadius;
  double radiusValue = 0;
  partSamples->GetBendRadiusParm(partRadius);
  partSamples->GetBendRadius(radiusValue);
  QorIRweParm_var radius = factory->CreateLength(Keys().BendRadius, 0);
  // Both sources are divided by 1000 before the value is set, so a radius read as 3 is stored as
  // 0.003. The K factor further down is a plain real and is not scaled.
  radius->Valuate(iRecognized ? iRecognized->getRadius() / 1000.0 : radiusValue / 1000.0);
  QorShfSetManipulator(factory, radius, 0.0001, 99999, 1);
  QorShfSetObject(bend, Keys().BendRadius, radius);
  QorShfAddDescendant(bend, radius);
  // Ties the bend's radius to the part's radius parameter, so a change in the part reaches the
  // bend while the formula is active.
  QorIRweRelationExp_var radiusFormula = QorShfCopyFormula(factory, defaultName, comment, radius, partRadius, iPart);
  Start(radiusFormula, defaultName, false);
  QorShfAddDescendant(bend, radiusFormula);

  QorIRweParm_var angle = factory->CreateAngle(Keys().Angle, QorPI / 2);
  angle->Valuate(QorPI / 2);
  // Unlike the K factor and the allowance, the angle has no formula behind it. It starts at a
  // quarter turn and gets access 1 where those two get 0.
  angle->SetUserAccess(1);
  QorShfSetObject(bend, Keys().Angle, angle);
  QorShfAddDescendant(bend, angle);

  QorISpecObject_var partKFactor;
  double kValue = 0;
  parameters->GetKFactorParm(partKFactor);
  parameters->GetKFactor(kValue);
  QorIRweParm_var kFactor = factory->CreateReal(Keys().KFactor, 0);
  kFactor->Valuate(kValue);
  // Limits the K factor to the range from 0 to 0.5, in steps of 0.01.
  QorShfSetManipulator(factory, kFactor, 0, 0.5, 0.01);
  kFactor->SetUserAccess(0);
  QorShfSetObject(bend, Keys().KFactor, kFactor);
  QorShfAddDescendant(bend, kFactor);
  QorIRweRelationExp_var kFormula = QorShfCopyFormula(factory, defaultName, comment, kFactor, partKFactor, iPart);
  Start(kFormula, defaultName, true);
  QorShfAddDescendant(bend, kFormula);

  QorIRweParm_var allowance = factory->CreateLength(Keys().Allowance, 0);
  // Only a starting value: the formula started below computes the real allowance. The range
  // reaches below zero because an allowance may be negative.
  allowance->Valuate(0);
  QorShfSetManipulator(factory, allowance, -99999, 99999, 1);
  allowance->SetUserAccess(0);
  QorShfSetObject(bend, Keys().Allowance, allowance);
  QorShfAddDescendant(bend, allowance);
  QorListValQorBaseUnknown_var inputs;
  // Three of these inputs belong to the bend, but the thickness is the part's parameter, so a new
  // part thickness also changes the allowance.
  for (QorBaseUnknown* input : {static_cast<QorBaseUnknown*>(radius), static_cast<QorBaseUnknown*>(thickness),
                                static_cast<QorBaseUnknown*>(kFactor), static_cast<QorBaseUnknown*>(angle)})
    inputs.Append(QorBaseUnknown_var(input));
  QorIRweRelationExp_var allowanceFormula =
      factory->CreateFormula(QorShfDefs::strAllowanceFormulaName, QorShfDefs::strAllowanceFormulaComment, "",
                             allowance, inputs, Keys().AllowanceFormula, QorKweServices::GetPublisher(iPart),
                             QorRwe::False);
  Start(allowanceFormula, QorShfDefs::strAllowanceFormulaName, true);

  QorISpecObject_var partTable;
  partSamples->GetRadiusTableParm(partTable);
  // A part whose table parameter is missing or is not a parameter leaves the bend without table
  // attributes, and the whole block is skipped.
  if (QorIRweParm_var partTableParm = QorIRweParm_var(static_cast<QorBaseUnknown*>(partTable))) {
    const QorUnicodeString text = partTableParm->GetStringValue();
    // A text parameter of the bend that copies its source through a default formula.
    auto copied = [&](const QorUnicodeString& iName, const QorUnicodeString& iAttribute, QorBaseUnknown* iSource,
                      QorIRweRelationExp_var& oFormula) {
      QorIRweParm_var parm = factory->CreateString(iName, text);
      parm->ValuateString(text);
      // These two attributes are added on demand, since a bend without a table does not get them
      // here.
      QorShfAttrOrAdd(bend, iAttribute, 23, 0);
      QorShfSetObject(bend, iAttribute, parm);
      QorShfAddDescendant(bend, parm);
      oFormula = QorShfCopyFormula(factory, defaultName, comment, parm, iSource, iPart);
      Start(oFormula, defaultName, false);
      QorShfAddDescendant(bend, oFormula);
      return parm;
    };
    // Declared outside the helper because their option is set only after the tables have been
    // read, further down.
    QorIRweRelationExp_var tableFormula, bendTableFormula;
    QorIRweParm_var radiusTable = copied(Keys().RadiusTable, Keys().RadiusTableParm, partTable, tableFormula);
    // The source here is the bend's own radius table parameter, not the part's. The text thus runs
    // in a chain from the part table to the radius table and on to the bend table.
    QorIRweParm_var bendTable = copied(Keys().BendTable, Keys().BendTableParm, radiusTable, bendTableFormula);

    QorIShfBreakSamples_var bendSamples(static_cast<QorBaseUnknown*>(bend));
    if (bendSamples) {
      bendSamples->UpdateFromRadiusTable();
      QorISpecObject_var partRadiusTable, bendRadiusTable;
      partSamples->GetRadiusTable(partRadiusTable);
      QorIDesignTable_var partDesign(static_cast<QorBaseUnknown*>(partRadiusTable));
      // Configuration 0 means there is no current row to carry over. Otherwise the bend's table is
      // set to the part's row, for example 3 to 3, before the bend table is read.
      if (partDesign && partDesign->GetCurrentConfiguration() != 0) {
        bendSamples->GetRadiusTable(bendRadiusTable);
        QorIDesignTable_var bendDesign(static_cast<QorBaseUnknown*>(bendRadiusTable));
        if (bendDesign) bendDesign->SetCurrentConfiguration(partDesign->GetCurrentConfiguration());
      }
      bendSamples->UpdateFromBendTable();
    }
    if (tableFormula) tableFormula->SetOption(0);
    if (bendTableFormula) bendTableFormula->SetOption(0);
    radiusTable->SetUserAccess(0);
    bendTable->SetUserAccess(0);
  }

  // The bend starts without walls, and both orientations start at 1.
  QorShfSetObject(bend, Keys().Wall1, nullptr);
  QorShfSetInteger(bend, Keys().Orientation1, 1);
  QorShfSetObject(bend, Keys().Wall2, nullptr);
  QorShfSetInteger(bend, Keys().Orientation2, 1);

  QorShfBendExtremityFactory extremities;
  // A bend gets two extremities. The returned handles can be dropped because the function appends
  // each one to the bend itself.
  extremities.CreateBendExtremity(iContainer, iPart, bend);
  extremities.CreateBendExtremity(iContainer, iPart, bend);
  return bend;
}

// Creates one extremity from its startup, attaches it to the bend and gives it a type and two
// relief lengths. Each of these is a parameter of its own that follows the matching parameter of
// the part through a formula.
QorISpecObject_var QorShfBendExtremityFactory::CreateBendExtremity(const QorIContainer_var& iContainer,
                                                                   const QorISpecObject_var& iPart,
                                                                   const QorISpecObject_var& iBend)
{
  // The part's parameter object is asked for a second interface here, the one that holds the
  // default extremity type and relief lengths.
  QorIBendExtremity_var defaults(static_cast<QorBaseUnknown*>(
      QorShfPartParameters(iPart, "QorShfBendExtremityFactory: the part has no sheet-metal parameters")));
  QorIShfStartUpFactory_var startUps(static_cast<QorBaseUnknown*>(iContainer));
  QorISpecObject_var startUp = startUps ? startUps->GetBendExtremityStartUp() : QorISpecObject_var();
  if (!defaults || !startUp || !iBend) QOR_SHF_RAISE_MISSING("QorShfBendExtremityFactory: no bend-extremity startup");
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(iContainer));

  QorISpecObject_var extremity(startUp->Instanciate("", iContainer, 0), QorAdopt);
  if (!extremity) QOR_SHF_RAISE_MISSING("QorShfBendExtremityFactory: extremity not instantiated");
  QorShfAddDescendant(iBend, extremity);
  // The attribute is a list, so the second call adds an extremity beside the first instead of
  // replacing it.
  QorShfAppendObject(iBend, Keys().BendExtremity, extremity);

  QorISpecObject_var partType;
  defaults->GetBendExtremityTypeParm(partType);
  QorIRweParm_var partTypeParm(static_cast<QorBaseUnknown*>(partType));
  int typeValue = 0;
  if (partTypeParm) {
    // The access of the part's type parameter is raised to 3 while its value is read and the
    // formula on it is built, then set to 0 below.
    partTypeParm->SetUserAccess(3);
    typeValue = partTypeParm->GetIntegerValue();
  }
  QorIRweParm_var type = factory->CreateInteger(Keys().BendExtremityType, typeValue);
  type->ValuateInteger(typeValue);
  QorShfSetManipulator(factory, type, 1, 6, 1);
  type->SetUserAccess(0);
  QorShfSetObject(extremity, Keys().BendExtremityType, type);
  QorIRweRelationExp_var typeFormula =
      QorShfCopyFormula(factory, "BendExtremityTypeFormula", "", type, partType, iPart);
  if (typeFormula) {
    typeFormula->Activate();
    typeFormula->Evaluate();
    typeFormula->SetOption(0);
  }
  if (partTypeParm) partTypeParm->SetUserAccess(0);
  QorShfAddDescendant(iBend, typeFormula);

  // One row per relief length, so both go through the same steps. The member pointers select the
  // getter of the parameter and the getter of its value.
  struct Relief {
    const QorUnicodeString* key;
    int (QorIBendExtremity::*parmGetter)(QorISpecObject_var&);
    int (QorIBendExtremity::*valueGetter)(double&);
    double low;
    const char* formula;
  };
  // The rows differ in their lower bound: the radial length may be 0, the axial length has to be
  // at least 0.0001.
  for (const Relief& r : {Relief{&Keys().ReliefRadialLength, &QorIBendExtremity::GetReliefRadialLengthParm,
                                 &QorIBendExtremity::GetReliefRadialLength, 0.0, "ReliefRadialLengthFormula"},
                          Relief{&Keys().ReliefAxialLength, &QorIBendExtremity::GetReliefAxialLengthParm,
                                 &QorIBendExtremity::GetReliefAxialLength, 0.0001, "ReliefAxialLengthFormula"}}) {
    QorISpecObject_var partParm;
    double value = 0;
    (defaults.operator->()->*r.parmGetter)(partParm);
    (defaults.operator->()->*r.valueGetter)(value);
    QorIRweParm_var length = factory->CreateLength(*r.key, 0);
    // The value goes in through the stored-value interface just as it was read, without the
    // division by 1000 that the bend radius gets.
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(length))->SetStoredValue(value);
    QorShfSetManipulator(factory, length, r.low, 99999, 1);
    QorShfSetObject(extremity, *r.key, length);
    QorIRweRelationExp_var formula = QorShfCopyFormula(factory, r.formula, "", length, partParm, iPart);
    if (formula) {
      formula->Activate();
      formula->Evaluate();
    }
    // The formulas become descendants of the bend, not of the extremity they serve.
    QorShfAddDescendant(iBend, formula);
  }
  return extremity;
}
