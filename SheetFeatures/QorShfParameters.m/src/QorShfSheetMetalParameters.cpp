// The sheet-metal parameters of a part, served by its parameters feature ("ShePart"): thickness,
// K-factor with its DIN formula, wall per length, reference feature, the thickness design table.
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorIShePart.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmPart.h"
#include "QorISheetMetalParameters.h"
#include "QorShfDefs.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorLiteralFeatures/QorKweTableFile.h"
#include "QorObjectSpecsModeler/QorDocument.h"

#include <cstdlib>
#include <string>

// Reads and sets the values that a ShePart feature holds, without data members of its own:
// parameters are looked up again on the feature whenever they are needed. Some are found by
// attribute name, while the bend radius, radius table and allowance come through
// QorIShfBreakSamples. A value may be driven by a relation, such as a formula or a design table,
// so a change of source deactivates the old relation before the new one is bound or activated.
// CreateDesignTable first has ClearDesignTable take away a table that GetDesignTable finds, and
// clearing hands the K-factor back to its DIN formula.
class QorShfSheetMetalParameters : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfSheetMetalParameters)
public:
  // The methods answer with an int, 1 for done and 0 for not, and not with an HRESULT: SUCCEEDED
  // would take both values as success.
  virtual int GetThicknessParm(QorISpecObject_var& oParm);
  virtual int GetThickness(double& oThickness);
  virtual int GetKFactorParm(QorISpecObject_var& oParm);
  virtual int GetKFactor(double& oKFactor);
  virtual int IsDINKFactorFormulaActive(unsigned char& oActive);
  virtual int ActivateDINKFactorFormula();
  virtual int GetWallPerLengthParm(QorISpecObject_var& oParm);
  virtual int GetWallPerLength(double& oWallPerLength);
  virtual int GetReferenceFeature(QorISpecObject_var& oFeature);
  virtual int SetReferenceFeature(const QorISpecObject_var& iFeature);
  virtual int GetDesignTable(QorIDesignTable_var& oTable);
  virtual int CreateDesignTable(const QorUnicodeString& iPath);
  virtual int GetPreviousWalls(const QorISpecObject_var& iFeature, QorListValQorISpecObject_var& oWalls);
  virtual int GetPreviousBends(const QorISpecObject_var& iFeature, QorListValQorISpecObject_var& oBends);
  virtual int GetCornerReliefRuleSet(QorISpecObject_var& oRuleSet);
  virtual int GetCornerReliefRule(QorISpecObject_var& oRule);

  int ClearDesignTable();
  int DeactivateDINKFactorFormula();
  static int IsDesignTable(const QorIRweRelation_var& iRelation);

private:
  // The feature this object extends. The class is registered as a data extension of ShePart, so
  // GetImpl leads to that feature.
  QorISpecObject_var Feature() { return QorISpecObject_var(GetImpl()); }
  QorIRweRelation_var DINRelation();
  QorISpecObject_var BreakParm(int (QorIShfBreakSamples::*iGetter)(QorISpecObject_var&));
};

QOR_IMPLEMENT_CLASS(QorShfSheetMetalParameters, QorExtensionAdapter, QorKindDataExtension, "ShePart", "SheetFeatures")
QOR_TIE(QorISheetMetalParameters, QorShfSheetMetalParameters)
QOR_TIE(QorIShePart, QorShfSheetMetalParameters)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Accepts a null relation, so that the result of Valuating can be passed on without a test.
void Deactivate(const QorIRweRelation_var& iRelation)
{
  if (iRelation) iRelation->Deactivate();
}

// The relation that currently gives the parameter its value; null when iParm is no parameter.
QorIRweRelation_var Valuating(QorBaseUnknown* iParm)
{
  QorIRweParm_var parm(iParm);
  return parm ? parm->GetValuatingRelation() : QorIRweRelation_var();
}

// A number as a design-table cell writes it.
bool IsNumber(const std::string& iCell)
{
  // An empty cell must be refused here: strtod would stop at its start, which is also its
  // terminating zero, and the test below would accept it.
  if (iCell.empty()) return false;
  char* end = nullptr;
  std::strtod(iCell.c_str(), &end);
  // The whole cell must have been consumed: "2.5" ends on the terminating zero and passes, "2.5mm"
  // stops at the m and fails.
  return end && *end == '\0';
}

// The file is a thickness table the parameters can be bound to: it reads, has a "Thickness" column and
// at least one row, and its numeric columns hold numbers.
bool IsUsableThicknessTable(const QorUnicodeString& iPath)
{
  QorKweTableContent content;
  std::string message;
  if (!QorKweTableFile::Read(iPath.ToUtf8(), content, message)) return false;
  if (content.RowCount() < 1) return false;
  bool hasThickness = false;
  for (int c = 0; c < content.ColumnCount(); ++c) {
    const std::string& name = content.columns[c];
    // Only these columns are checked for numbers. Columns with other headings, such as the one for
    // the radius table, may hold text.
    const bool numeric = name == "Thickness" || name == "BendRadius" || name == "Radius" || name == "KFactor";
    if (name == "Thickness") hasThickness = true;
    if (!numeric) continue;
    // The cells lie row after row in one flat list: with 3 columns, row 2 and column 1 (both
    // counted from 0) is cell 2 * 3 + 1 = 7.
    for (int r = 0; r < content.RowCount(); ++r)
      if (!IsNumber(content.cells[r * content.ColumnCount() + c])) return false;
  }
  return hasThickness;
}

// Removes a table in dependency order: its bindings are released first, then its data sheet is
// fetched and removed while the table still exists, then the table leaves the relation set, and
// the table itself goes last. iSet may be null; the table is then removed without that step.
void RemoveTable(const QorIDesignTable_var& iTable, const QorIRelationSet_var& iSet)
{
  if (!iTable) return;
  iTable->ReleaseBindings();
  QorIDataSheet_var sheet = iTable->GetDataSheet();
  LifeCycleObject_var sheetLife(static_cast<QorBaseUnknown*>(sheet));
  if (sheetLife) sheetLife->remove(0);
  if (iSet) iSet->RemoveRelation(iTable);
  LifeCycleObject_var life(static_cast<QorBaseUnknown*>(iTable));
  if (life) life->remove(0);
}
}  // namespace

// Calls one of the parameter getters of QorIShfBreakSamples, chosen by the caller as a member
// pointer. The getter's own answer is dropped: callers test the returned handle, which stays null
// when the feature does not offer the interface.
QorISpecObject_var QorShfSheetMetalParameters::BreakParm(int (QorIShfBreakSamples::*iGetter)(QorISpecObject_var&))
{
  QorISpecObject_var parm;
  QorIShfBreakSamples_var samples(GetImpl());
  // The arrow of the handle is called explicitly because ->* needs the raw interface pointer.
  if (samples) (samples.operator->()->*iGetter)(parm);
  return parm;
}

int QorShfSheetMetalParameters::GetThicknessParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Feature(), Keys().Thickness);
  return oParm ? 1 : 0;
}

// Unlike GetKFactor and GetWallPerLength, this answers 0 when the parameter is missing. In both
// cases the output is set to 0 first, so it never keeps the caller's old value.
int QorShfSheetMetalParameters::GetThickness(double& oThickness)
{
  oThickness = 0;
  QorISpecObject_var parm;
  if (!GetThicknessParm(parm)) return 0;
  oThickness = QorShfStoredValue(parm);
  return 1;
}

int QorShfSheetMetalParameters::GetKFactorParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Feature(), Keys().KFactor);
  return oParm ? 1 : 0;
}

// Answers 1 even without a K-factor parameter, the value then being 0. A caller that must tell a
// missing parameter from a zero one has to use GetKFactorParm.
int QorShfSheetMetalParameters::GetKFactor(double& oKFactor)
{
  oKFactor = 0;
  QorISpecObject_var parm;
  if (GetKFactorParm(parm)) oKFactor = QorShfStoredValue(parm);
  return 1;
}

// Finds the DIN formula by its name among the relations that have the K-factor as output. The
// result is null without a K-factor or without a relation of that name; if several bear the name,
// the last one listed is taken.
QorIRweRelation_var QorShfSheetMetalParameters::DINRelation()
{
  QorISpecObject_var kFactor;
  GetKFactorParm(kFactor);
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(kFactor));
  QorIRweRelation_var din;
  if (!parm) return din;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  // These lists count from 1 to Size() inclusive.
  for (int i = 1; i <= relations.Size(); ++i) {
    QorISpecObject_var named(static_cast<QorBaseUnknown*>(relations[i]));
    if (named && named->GetName() == QorShfDefs::strDINKFactorFormulaName) din = relations[i];
  }
  return din;
}

// A missing formula and a deactivated one both give oActive 0, and the call itself answers 1
// either way.
int QorShfSheetMetalParameters::IsDINKFactorFormulaActive(unsigned char& oActive)
{
  QorIRweRelation_var din = DINRelation();
  oActive = din && din->IsActivated() ? 1 : 0;
  return 1;
}

// Makes the DIN formula the one active relation among those that output the K-factor. The others
// are deactivated even when no DIN formula is found, and the answer is 1 in that case too.
int QorShfSheetMetalParameters::ActivateDINKFactorFormula()
{
  QorISpecObject_var kFactor;
  GetKFactorParm(kFactor);
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(kFactor));
  if (!parm) return 1;
  QorIRweRelation_var din;
  QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
  for (int i = 1; i <= relations.Size(); ++i) {
    QorISpecObject_var named(static_cast<QorBaseUnknown*>(relations[i]));
    if (named && named->GetName() == QorShfDefs::strDINKFactorFormulaName)
      din = relations[i];
    else
      Deactivate(relations[i]);
  }
  // Activated only after the loop, when the competing relations are already off, whatever their
  // order in the list.
  if (din) din->Activate();
  return 1;
}

int QorShfSheetMetalParameters::DeactivateDINKFactorFormula()
{
  QorIRweRelation_var din = DINRelation();
  if (din && din->IsActivated()) din->Deactivate();
  return 1;
}

int QorShfSheetMetalParameters::GetWallPerLengthParm(QorISpecObject_var& oParm)
{
  oParm = QorShfGetObject(Feature(), Keys().WallPerLength);
  return oParm ? 1 : 0;
}

int QorShfSheetMetalParameters::GetWallPerLength(double& oWallPerLength)
{
  oWallPerLength = 0;
  QorISpecObject_var parm;
  if (GetWallPerLengthParm(parm)) oWallPerLength = QorShfStoredValue(parm);
  return 1;
}

// The reference feature is kept by the part, the father of the parameters feature, so it is asked
// there. The output is cleared first, so it is null when the father is no sheet-metal part.
int QorShfSheetMetalParameters::GetReferenceFeature(QorISpecObject_var& oFeature)
{
  oFeature = QorISpecObject_var();
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(QorShmFather(Feature())));
  if (part) oFeature = part->GetReferenceFeature();
  return oFeature ? 1 : 0;
}

int QorShfSheetMetalParameters::SetReferenceFeature(const QorISpecObject_var& iFeature)
{
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(QorShmFather(Feature())));
  return part && SUCCEEDED(part->SetReferenceFeature(iFeature)) ? 1 : 0;
}

// A relation counts as a design table when it offers the design-table interface; its name plays no
// part. Null answers 0.
int QorShfSheetMetalParameters::IsDesignTable(const QorIRweRelation_var& iRelation)
{
  return iRelation && QorIDesignTable_var(static_cast<QorBaseUnknown*>(iRelation)) ? 1 : 0;
}

// Finds the table through the parameters it drives: thickness, then bend radius, then K-factor,
// and the first design table met is the answer. A table that drives none of the three is not found
// here.
int QorShfSheetMetalParameters::GetDesignTable(QorIDesignTable_var& oTable)
{
  oTable = QorIDesignTable_var();
  QorISpecObject_var thickness, radius, kFactor;
  GetThicknessParm(thickness);
  radius = BreakParm(&QorIShfBreakSamples::GetBendRadiusParm);
  GetKFactorParm(kFactor);
  for (QorBaseUnknown* parm : {static_cast<QorBaseUnknown*>(thickness), static_cast<QorBaseUnknown*>(radius),
                               static_cast<QorBaseUnknown*>(kFactor)}) {
    oTable = QorIDesignTable_var(static_cast<QorBaseUnknown*>(Valuating(parm)));
    if (oTable) return 1;
  }
  return 0;
}

// A file that does not make a usable thickness table changes nothing and answers 0; the former table
// is replaced only once the new file has been read.
int QorShfSheetMetalParameters::CreateDesignTable(const QorUnicodeString& iPath)
{
  QorISpecObject_var feature = Feature();
  QorIContainer_var container(feature->GetFeatContainer(), QorAdopt);
  QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(container));
  if (!factory) return 0;
  if (!IsUsableThicknessTable(iPath)) return 0;

  QorIDesignTable_var former;
  if (GetDesignTable(former)) ClearDesignTable();

  // The table gets the fixed name by which ClearDesignTable later finds it in the relation set;
  // changing the name in one place only would leave old tables behind.
  QorIDesignTable_var table =
      factory->CreateDesignTable(QorShfDefs::strDesignTableName, QorShfDefs::strDesignTableComment, iPath);
  if (!table) return 0;
  QorKweServices::AddToCurrentRelationSet(table, QorIParmPublisher_var());
  table->SetCurrentConfiguration(1);
  table->SetPublishers(QorKweServices::GetPublisher(container), QorKweServices::GetPublisher(QorShmFather(feature)),
                       0);

  QorISpecObject_var thickness, kFactor;
  GetThicknessParm(thickness);
  if (thickness) {
    // Whatever drives the thickness now is switched off before the column is bound, so that the
    // table takes over alone. The other parameters below follow the same order.
    Deactivate(Valuating(thickness));
    table->BindColumn(Keys().Thickness, thickness);
  }
  QorISpecObject_var radius = BreakParm(&QorIShfBreakSamples::GetBendRadiusParm);
  if (radius) {
    Deactivate(Valuating(radius));
    // One parameter is bound under two headings, the same two that IsUsableThicknessTable accepts
    // for a radius.
    table->BindColumn(Keys().BendRadius, radius);
    table->BindColumn(Keys().Radius, radius);
  }
  // Needed even after a former table was cleared, because ClearDesignTable may just have activated
  // this formula.
  DeactivateDINKFactorFormula();
  GetKFactorParm(kFactor);
  if (kFactor) {
    Deactivate(Valuating(kFactor));
    table->BindColumn(Keys().KFactor, kFactor);
  }
  QorISpecObject_var radiusTable = BreakParm(&QorIShfBreakSamples::GetRadiusTableParm);
  if (radiusTable) {
    Deactivate(Valuating(radiusTable));
    table->BindColumn(Keys().RadiusTable, radiusTable);
  }
  return 1;
}

// Back to the typed values: the tables of the parameters feature are removed (the thickness table and
// the bend-radius and bend-allowance tables its own attributes hold; the bends keep theirs).
int QorShfSheetMetalParameters::ClearDesignTable()
{
  QorISpecObject_var feature = Feature();
  QorISpecObject_var thickness, kFactor;
  if (GetThicknessParm(thickness)) {
    // The table is switched off before the value is written, so that it no longer drives the
    // parameter. Relations that are no design table are left active.
    if (IsDesignTable(Valuating(thickness))) Deactivate(Valuating(thickness));
    QorIRweParm_var(static_cast<QorBaseUnknown*>(thickness))->Valuate(0.002);
  }
  QorISpecObject_var radius = BreakParm(&QorIShfBreakSamples::GetBendRadiusParm);
  if (QorIRweParm_var parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(radius))) {
    // For the radius all its relations are searched, not just the one valuating it, so several
    // tables can be switched off here.
    QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsAll);
    for (int i = 1; i <= relations.Size(); ++i)
      if (IsDesignTable(relations[i])) Deactivate(relations[i]);
    parm->Valuate(0.004);
  }
  QorISpecObject_var radiusTable = BreakParm(&QorIShfBreakSamples::GetRadiusTableParm);
  if (QorIRweParm_var parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(radiusTable))) {
    if (IsDesignTable(Valuating(parm))) Deactivate(Valuating(parm));
    // This parameter holds text, hence ValuateString where the others take a number.
    parm->ValuateString("");
  }
  if (GetKFactorParm(kFactor)) {
    if (IsDesignTable(Valuating(kFactor))) Deactivate(Valuating(kFactor));
    unsigned char active = 0;
    IsDINKFactorFormulaActive(active);
    // The K-factor gets no fixed number: its DIN formula computes it again. When the formula is
    // already active, the other relations are left as they are.
    if (!active) ActivateDINKFactorFormula();
  }
  QorISpecObject_var allowance = BreakParm(&QorIShfBreakSamples::GetAllowanceParm);
  if (QorIRweParm_var parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(allowance))) {
    if (IsDesignTable(Valuating(parm))) Deactivate(Valuating(parm));
    parm->Valuate(0.0);
  }

  QorIContainer_var container(feature->GetFeatContainer(), QorAdopt);
  QorIRelationSet_var set = QorKweServices::GetRelationSet(container ? container->GetDocument() : nullptr);
  if (set) {
    // The loop walks this local list while RemoveTable takes tables out of the set itself.
    QorListValQorIRweRelation_var relations = set->ListRelations();
    for (int i = 1; i <= relations.Size(); ++i) {
      QorISpecObject_var named(static_cast<QorBaseUnknown*>(relations[i]));
      // Both tests are needed: the set may hold tables of other names, which stay, and other
      // relations that are no tables.
      if (IsDesignTable(relations[i]) && named && named->GetName() == QorShfDefs::strDesignTableName)
        RemoveTable(QorIDesignTable_var(static_cast<QorBaseUnknown*>(relations[i])), set);
    }
  }
  // These two tables are found through the feature's own attributes, not by name in the set.
  for (const QorUnicodeString* key : {&Keys().RadiusTable, &Keys().BendTable}) {
    QorIDesignTable_var own(static_cast<QorBaseUnknown*>(QorShfGetObject(feature, *key)));
    if (!own) continue;
    // The attribute is emptied before the table is removed, so that the feature does not keep
    // pointing at a removed object.
    QorShfSetObject(feature, *key, nullptr);
    RemoveTable(own, set);
  }
  return 1;
}

int QorShfSheetMetalParameters::GetPreviousWalls(const QorISpecObject_var& iFeature,
                                                 QorListValQorISpecObject_var& oWalls)
{
  QorShfTools tools;
  return tools.GetPreviousFeaturesList(iFeature, "QorIWall", oWalls);
}

int QorShfSheetMetalParameters::GetPreviousBends(const QorISpecObject_var& iFeature,
                                                 QorListValQorISpecObject_var& oBends)
{
  QorShfTools tools;
  return tools.GetPreviousFeaturesList(iFeature, "QorIBend", oBends);
}

// Answers 1 when the attribute exists, even if it holds no rule set, so the caller must still test
// oRuleSet for null. GetCornerReliefRule behaves the same way.
int QorShfSheetMetalParameters::GetCornerReliefRuleSet(QorISpecObject_var& oRuleSet)
{
  QorISpecAttribute_var a = QorShmAttr(Feature(), QorShfDefs::strCornerReliefRuleSet);
  oRuleSet = QorShmHeld(a);
  return a ? 1 : 0;
}

int QorShfSheetMetalParameters::GetCornerReliefRule(QorISpecObject_var& oRule)
{
  QorISpecAttribute_var a = QorShmAttr(Feature(), QorShfDefs::strCornerReliefRule);
  oRule = QorShmHeld(a);
  return a ? 1 : 0;
}
