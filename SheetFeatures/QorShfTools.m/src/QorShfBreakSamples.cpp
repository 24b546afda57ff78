// Bend radius, angle and allowance of the parameters feature and of bends, with their sample tables: the
// bend-radius table read from the radius-table file and the bend-allowance table it names.
#include "QorShfInternal.h"

#include "QorIShfBreakSamples.h"
#include "QorShfDefs.h"
#include "ShfAttributeNameTable.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorObjectSpecsModeler/QorDocument.h"

#include <cmath>
#include <unistd.h>

// Keeps the bend values of the parameters feature and of bends in step with two design tables, and
// looks up the table row that fits a given bend. The getters and setters go through attribute keys
// on the feature itself; the class has no fields, so the feature's attributes are the shared
// state. FindTableSample is the main path: it refreshes the radius table, then the bend table,
// then searches the bend table's sheet. That order matters because the radius table has a column
// bound to the parameter that names the bend table's file.
class QorShfBreakSamples : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShfBreakSamples)
public:
  virtual int GetRadiusTableParm(QorISpecObject_var& oParm);
  virtual int GetRadiusTable(QorISpecObject_var& oTable);
  virtual int UpdateFromRadiusTable(int iMode);
  virtual int GetBendTableParm(QorISpecObject_var& oParm);
  virtual int GetBendTable(QorISpecObject_var& oTable);
  virtual int UpdateFromBendTable(int iMode);
  virtual int GetBendRadiusParm(QorISpecObject_var& oParm);
  virtual int SetBendRadius(const double& iRadius);
  virtual int GetBendRadius(double& oRadius);
  virtual int GetAngleParm(QorISpecObject_var& oParm);
  virtual int SetAngle(const double& iAngle);
  virtual int GetAngle(double& oAngle);
  virtual int GetAllowanceParm(QorISpecObject_var& oParm);
  virtual int GetAllowance(double& oAllowance);
  virtual int GetKFactorParm(QorISpecObject_var& oParm);
  virtual int GetKFactor(double& oKFactor);
  virtual int FindTableSample(const double& iThickness, const double& iRadius, const double& iAngle);
  virtual int UpdateFromRadiusTable();
  virtual int UpdateFromBendTable();

private:
  QorISpecObject_var Feature() { return QorISpecObject_var(GetImpl()); }
  int Held(const QorUnicodeString& iKey, QorISpecObject_var& oObject);
  int SetStored(const QorUnicodeString& iKey, double iValue);
  int GetStored(const QorUnicodeString& iKey, double& oValue);
  QorIRelationSet_var RelationSet();
  void RemoveTable(const QorUnicodeString& iKey, bool iDeactivateColumns);
};

// One implementation serves the parameters feature and the bend objects alike, so a key may be
// absent on the feature at hand; the accessors report that by returning 0 rather than failing.
QOR_IMPLEMENT_CLASS(QorShfBreakSamples, QorExtensionAdapter, QorKindDataExtension, "ShePart", "SheetFeatures")
QOR_EXTENSION_OF(QorShfBreakSamples, "Bend")
QOR_EXTENSION_OF(QorShfBreakSamples, "Bend_FD")
QOR_EXTENSION_OF(QorShfBreakSamples, "Bend_FP")
QOR_TIE(QorIShfBreakSamples, QorShfBreakSamples)

namespace {
const auto& Keys() { return ShfAttributeNameTable; }

// Matching tolerance of thickness and radius, in millimetres: values read back from metres carry
// rounding (0.00072 m gives 0.7200000000000001 mm).
constexpr double kLengthTolerance = 1e-6;

QorUnicodeString StringOf(const QorISpecObject_var& iParm)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(iParm));
  return parm ? parm->GetStringValue() : QorUnicodeString();
}

// Gives an empty path when there is no table or no sheet, so a caller comparing paths must rule
// out an empty one first: two empty strings would count as the same file.
QorUnicodeString FileOf(const QorISpecObject_var& iTable)
{
  QorIDesignTable_var table(static_cast<QorBaseUnknown*>(iTable));
  if (!table) return QorUnicodeString();
  QorIDataSheet_var sheet = table->GetDataSheet();
  return sheet ? sheet->GetFilePath() : QorUnicodeString();
}

// access() returns 0 on success. It tells only that the path can be read at this moment, not that
// it holds a usable table.
bool Accessible(const QorUnicodeString& iPath) { return access(iPath.ToUtf8().c_str(), R_OK) == 0; }

// Switches off whatever relation now drives the parameter, so that it does not compete with the
// table column bound next. The relation is deactivated, not removed.
void DeactivateValuating(const QorISpecObject_var& iParm)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(iParm));
  QorIRweRelation_var relation = parm ? parm->GetValuatingRelation() : QorIRweRelation_var();
  if (relation) relation->Deactivate();
}
}  // namespace

// The return value tells whether the attribute exists, not whether it holds anything: 1 can come
// with an empty oObject. Callers that use the object must test it as well.
int QorShfBreakSamples::Held(const QorUnicodeString& iKey, QorISpecObject_var& oObject)
{
  QorISpecAttribute_var a = QorShmAttr(Feature(), iKey);
  oObject = QorShmHeld(a);
  return a ? 1 : 0;
}

// Returns 0 and writes nothing when the key holds no object or one that does not take a stored
// value.
int QorShfBreakSamples::SetStored(const QorUnicodeString& iKey, double iValue)
{
  QorISpecObject_var parm;
  Held(iKey, parm);
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(parm));
  if (!stored) return 0;
  stored->SetStoredValue(iValue);
  return 1;
}

// oValue is set to 0 before the lookup, so a caller that ignores the return value reads 0 for a
// missing parameter, not leftover data.
int QorShfBreakSamples::GetStored(const QorUnicodeString& iKey, double& oValue)
{
  oValue = 0;
  QorISpecObject_var parm;
  Held(iKey, parm);
  if (!parm) return 0;
  oValue = QorShfStoredValue(parm);
  return 1;
}

int QorShfBreakSamples::GetRadiusTableParm(QorISpecObject_var& oParm) { return Held(Keys().RadiusTableParm, oParm); }
int QorShfBreakSamples::GetRadiusTable(QorISpecObject_var& oTable) { return Held(Keys().RadiusTable, oTable); }
int QorShfBreakSamples::GetBendTableParm(QorISpecObject_var& oParm) { return Held(Keys().BendTableParm, oParm); }
int QorShfBreakSamples::GetBendTable(QorISpecObject_var& oTable) { return Held(Keys().BendTable, oTable); }
int QorShfBreakSamples::GetBendRadiusParm(QorISpecObject_var& oParm) { return Held(Keys().BendRadius, oParm); }
int QorShfBreakSamples::SetBendRadius(const double& iRadius) { return SetStored(Keys().BendRadius, iRadius); }
int QorShfBreakSamples::GetBendRadius(double& oRadius) { return GetStored(Keys().BendRadius, oRadius); }
int QorShfBreakSamples::GetAngleParm(QorISpecObject_var& oParm) { return Held(Keys().Angle, oParm); }
int QorShfBreakSamples::SetAngle(const double& iAngle) { return SetStored(Keys().Angle, iAngle); }
int QorShfBreakSamples::GetAngle(double& oAngle) { return GetStored(Keys().Angle, oAngle); }
int QorShfBreakSamples::GetAllowanceParm(QorISpecObject_var& oParm) { return Held(Keys().Allowance, oParm); }
int QorShfBreakSamples::GetAllowance(double& oAllowance) { return GetStored(Keys().Allowance, oAllowance); }
int QorShfBreakSamples::GetKFactorParm(QorISpecObject_var& oParm) { return Held(Keys().KFactor, oParm); }
int QorShfBreakSamples::GetKFactor(double& oKFactor) { return GetStored(Keys().KFactor, oKFactor); }

// The result may be empty, for instance when the feature has no container to lead to a document;
// RemoveTable tests it before use.
QorIRelationSet_var QorShfBreakSamples::RelationSet()
{
  QorIContainer_var container(Feature()->GetFeatContainer(), QorAdopt);
  return QorKweServices::GetRelationSet(container ? container->GetDocument() : nullptr);
}

// Does nothing when the key holds no design table, so it can be called on a feature that never had
// one. The sheet is removed first, then the table leaves the relation set and the feature's
// attribute, and the table itself is removed last, so that neither still refers to a removed
// object.
void QorShfBreakSamples::RemoveTable(const QorUnicodeString& iKey, bool iDeactivateColumns)
{
  QorISpecObject_var held;
  Held(iKey, held);
  QorIDesignTable_var table(static_cast<QorBaseUnknown*>(held));
  if (!table) return;
  table->ReleaseBindings();
  QorIDataSheet_var sheet = table->GetDataSheet();
  if (iDeactivateColumns && sheet) {
    for (int c = 1; c <= sheet->GetColumnCount(); ++c) {
      QorIRweParm_var parm = sheet->GetBoundParameter(c);
      QorIRweRelation_var relation = parm ? parm->GetValuatingRelation() : QorIRweRelation_var();
      // Only a relation that is this very table is deactivated; a formula or another table driving
      // the same parameter is left alone.
      if (relation && static_cast<QorBaseUnknown*>(relation) == static_cast<QorBaseUnknown*>(table))
        relation->Deactivate();
    }
  }
  LifeCycleObject_var sheetLife(static_cast<QorBaseUnknown*>(sheet));
  if (sheetLife) sheetLife->remove(0);
  QorIRelationSet_var set = RelationSet();
  if (set) set->RemoveRelation(table);
  QorShfSetObject(Feature(), iKey, nullptr);
  LifeCycleObject_var life(static_cast<QorBaseUnknown*>(table));
  if (life) life->remove(0);
}

int QorShfBreakSamples::UpdateFromRadiusTable(int) { return UpdateFromRadiusTable(); }
int QorShfBreakSamples::UpdateFromBendTable(int) { return UpdateFromBendTable(); }

// Returns 1 when the table for the named file is in place, whether already there or just made, and
// 0 otherwise. A change of file also drops the bend table, since the radius table names it.
int QorShfBreakSamples::UpdateFromRadiusTable()
{
  QorISpecObject_var feature = Feature();
  if (!feature) return 0;
  QorISpecObject_var radiusTableParm, current, bendTableParm;
  GetRadiusTableParm(radiusTableParm);
  GetRadiusTable(current);
  const QorUnicodeString path = StringOf(radiusTableParm);
  // The length test keeps an empty path from matching a missing table, whose path is empty too; an
  // empty path goes on and has both tables removed.
  if (path.GetLengthInChar() > 0 && FileOf(current) == path) return 1;

  RemoveTable(Keys().RadiusTable, true);
  RemoveTable(Keys().BendTable, true);
  GetBendTableParm(bendTableParm);
  if (QorIRweParm_var parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(bendTableParm))) parm->ValuateString("");

  QorIRweParmFactory_var factory = QorShfParmFactory(feature);
  if (path.GetLengthInChar() == 0 || !factory) return 0;
  // The old tables are gone by now, so an unreadable file leaves the feature with neither table.
  if (!Accessible(path)) return 0;
  QorIDesignTable_var table =
      factory->CreateDesignTable(QorShfDefs::strRadiusTableName, QorShfDefs::strRadiusTableComment, path);
  if (!table) return 0;
  QorKweServices::AddToCurrentRelationSet(table, QorIParmPublisher_var());
  QorISpecObject_var father = QorShmFather(feature);
  if (father) {
    QorIContainer_var container(feature->GetFeatContainer(), QorAdopt);
    table->SetPublishers(QorKweServices::GetPublisher(container), QorKweServices::GetPublisher(father), 0);
    table->SetYesNoOption(QorRwe::False);
  }
  QorShfAttrOrAdd(feature, Keys().RadiusTable, 23, 0);
  QorShfSetObject(feature, Keys().RadiusTable, table);

  QorISpecObject_var radius, kFactor;
  // Both column names are bound to the one radius parameter, as a sheet may head the column either
  // way; FindTableSample accepts the same two.
  if (GetBendRadiusParm(radius) && radius) {
    DeactivateValuating(radius);
    table->BindColumn(Keys().BendRadius, radius);
    table->BindColumn(Keys().Radius, radius);
  }
  if (bendTableParm) {
    DeactivateValuating(bendTableParm);
    table->BindColumn(Keys().BendTable, bendTableParm);
  }
  if (GetKFactorParm(kFactor) && kFactor) {
    DeactivateValuating(kFactor);
    table->BindColumn(Keys().KFactor, kFactor);
  }
  // Chosen after the columns are bound, so that the first row's values reach the parameters,
  // including the bend table's name that UpdateFromBendTable reads next.
  table->SetCurrentConfiguration(1);
  return 1;
}

// Unlike the radius table's update, an empty path returns 0 before anything is removed, so an
// existing bend table stays.
int QorShfBreakSamples::UpdateFromBendTable()
{
  QorISpecObject_var feature = Feature();
  QorISpecObject_var bendTableParm, current, allowance;
  GetBendTableParm(bendTableParm);
  const QorUnicodeString path = StringOf(bendTableParm);
  if (!bendTableParm || path.GetLengthInChar() == 0) return 0;
  QorIRweParmFactory_var factory = QorShfParmFactory(feature);
  if (!feature || !factory) return 0;
  GetBendTable(current);
  if (FileOf(current) == path) return 1;

  GetAllowanceParm(allowance);
  if (QorIRweParm_var parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(allowance))) {
    QorIRweRelation_var relation = parm->GetValuatingRelation();
    QorISpecObject_var named(static_cast<QorBaseUnknown*>(relation));
    // Before the old table goes, the allowance is freed only from a design table bearing the bend
    // table's name. Another relation stays active here, and is switched off further down only once
    // a new table exists; if the file cannot be read, it goes on driving the allowance.
    if (QorIDesignTable_var(static_cast<QorBaseUnknown*>(relation)) && named &&
        named->GetName() == QorShfDefs::strBendTableName)
      relation->Deactivate();
  }
  RemoveTable(Keys().BendTable, false);
  if (!Accessible(path)) return 0;
  QorIDesignTable_var table =
      factory->CreateDesignTable(QorShfDefs::strBendTableName, QorShfDefs::strBendTableComment, path);
  if (!table) return 0;
  QorKweServices::AddToCurrentRelationSet(table, QorIParmPublisher_var());
  QorShfAttrOrAdd(feature, Keys().BendTable, 23, 0);
  QorShfSetObject(feature, Keys().BendTable, table);
  if (allowance) {
    DeactivateValuating(allowance);
    table->BindColumn(Keys().Allowance, allowance);
  }
  table->SetCurrentConfiguration(1);
  return 1;
}

// iAngle is in degrees. Returns 1 with the first matching row made current, and 0 when there is no
// table, no angle column or no match.
int QorShfBreakSamples::FindTableSample(const double& iThickness, const double& iRadius, const double& iAngle)
{
  QorISpecObject_var radiusTable;
  GetRadiusTable(radiusTable);
  QorIRweRelation_var radiusRelation(static_cast<QorBaseUnknown*>(radiusTable));
  // Both tables are refreshed when the radius table is missing or active; one that was deactivated
  // is left as it is, and the search uses the bend table already held.
  if (!radiusRelation || radiusRelation->IsActivated()) {
    UpdateFromRadiusTable();
    UpdateFromBendTable();
  }
  QorISpecObject_var held;
  GetBendTable(held);
  QorIDesignTable_var table(static_cast<QorBaseUnknown*>(held));
  if (!table) return 0;
  // Inactive during the search and activated again only on a match, so after a failed search the
  // table stays deactivated.
  table->Deactivate();
  QorIDataSheet_var sheet = table->GetDataSheet();
  if (!sheet) return 0;
  const int thicknessColumn = sheet->FindColumn(Keys().Thickness);
  int radiusColumn = sheet->FindColumn(Keys().BendRadius);
  if (radiusColumn <= 0) radiusColumn = sheet->FindColumn(Keys().Radius);
  int angleColumn = sheet->FindColumn(Keys().OpenAngle);
  if (angleColumn <= 0) angleColumn = sheet->FindColumn(Keys().Angle);
  if (angleColumn <= 0) return 0;
  for (int row = 1; row <= sheet->GetRowCount(); ++row) {
    // A sheet without a thickness or radius column takes the caller's own value, so the difference
    // is 0 and that test passes for each row.
    const double thickness = thicknessColumn > 0 ? sheet->GetCellReal(row, thicknessColumn) : iThickness;
    const double radius = radiusColumn > 0 ? sheet->GetCellReal(row, radiusColumn) : iRadius;
    // Cells hold radians: 1.5708 becomes about 90 degrees. With iAngle 88 the delta is 2 and the
    // row fits; with 87 it is 3 and the row is passed over. Where rows at 88 and 90 both lie
    // within 2.5 degrees of 89, the earlier row wins, not the nearer one.
    const double angle = sheet->GetCellReal(row, angleColumn) * QorRadianToDegree;
    const double delta = angle - iAngle;
    if (std::fabs(thickness - iThickness) <= kLengthTolerance && std::fabs(radius - iRadius) <= kLengthTolerance &&
        delta > -2.5 && delta < 2.5) {
      table->Activate();
      table->SetCurrentConfiguration(row);
      return 1;
    }
  }
  return 0;
}
