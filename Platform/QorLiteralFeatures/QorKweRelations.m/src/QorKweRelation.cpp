// Relations (formulas, linear relations, design tables), data sheets and relation sets.
#include "QorKweInternal.h"

#include "QorObjectSpecsModeler/QorSpecObjectExt.h"

#include <cmath>

using namespace QorKwe;

// Puts relations, design tables and data sheets behind interfaces whose state lives in attributes
// of the feature they extend. A call fetches the feature through Self, checks its type where that
// matters, then reads or writes attributes with the QorKwe helpers. A design table keeps its
// bindings as two parallel lists, column names and parameters, and its content on a separate sheet
// object. Edits that can change a result re-evaluate an active relation through a ChangeSet,
// evaluating first and committing after. Inactive relations only store the edit. Refusals leave a
// text with SetLastError and return E_FAIL.
class QorKweRelationExt : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorKweRelationExt)
public:
  QorKweRelationExt();
  ~QorKweRelationExt() override;
  // QorIRweRelation
  HRESULT Activate();
  HRESULT Deactivate();
  int IsActivated();
  QorRwe::Boolean Evaluate();
  HRESULT SetOption(int iValue);
  int GetOption();
  HRESULT SetAlias(const QorUnicodeString& iName);
  QorUnicodeString GetAlias();
  QorUnicodeString GetComment();
  QorIRweParm_var GetOutput();
  QorListValQorIRweParm_var ListOutputs();
  QorListValQorIRweParm_var ListInputs();
  QorUnicodeString GetDiagnostic();
  // QorIRweRelationExp
  QorUnicodeString GetBody();
  HRESULT SetBody(const QorUnicodeString& iBody);
  // QorIDesignTable
  HRESULT BindColumn(const QorUnicodeString& iColumn, QorBaseUnknown* iParm);
  HRESULT UnbindColumn(const QorUnicodeString& iColumn);
  QorListValQorUnicodeString ListBoundColumns();
  HRESULT SetCurrentConfiguration(int iRow);
  int GetCurrentConfiguration();
  QorIDataSheet_var GetDataSheet();
  QorUnicodeString GetFilePath();
  HRESULT ReadFile(const QorUnicodeString& iPath);
  HRESULT SetPublishers(QorIParmPublisher* iFirst, QorIParmPublisher* iSecond, int iFlag);
  HRESULT ReleaseBindings();
  HRESULT SetYesNoOption(QorRwe::Boolean iValue);
  QorRwe::Boolean GetYesNoOption();
  // LifeCycleObject
  void remove(int iMode) override;

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
  // Captured in the constructor so that the destructor still has the key under which the
  // diagnostic was recorded.
  QorBaseUnknown* _impl;
};

// One extension class serves every relation type, so this condition limits QorIRweRelationExp to
// formulas. A linear relation or a design table does not answer GetBody or SetBody through it.
QOR_EXPORT int QorKweFormulaPreCond(QorBaseUnknown* iObject, const IID&)
{
  return iObject && iObject->IsAKindOf(kFormulaType) ? 1 : 0;
}
QOR_EXPORT int QorKweDesignTablePreCond(QorBaseUnknown* iObject, const IID&)
{
  return iObject && iObject->IsAKindOf(kTableType) ? 1 : 0;
}

QOR_IMPLEMENT_CLASS(QorKweRelationExt, QorSpecObjectExt, QorKindDataExtension, "KweRelation", "QorLiteralFeatures")
QOR_TIE(QorISpecObject, QorKweRelationExt)
QOR_TIE(LifeCycleObject, QorKweRelationExt)
QOR_TIE(QorIRweRelation, QorKweRelationExt)
QOR_TIE(QorIRweRelationExp, QorKweRelationExt)
QOR_TIE(QorIDesignTable, QorKweRelationExt)
QOR_PRECONDITION(QorKweRelationExt, QorIRweRelationExp, QorKweFormulaPreCond)
QOR_PRECONDITION(QorKweRelationExt, QorIDesignTable, QorKweDesignTablePreCond)

QorKweRelationExt::QorKweRelationExt() : _impl(nullptr) { _impl = GetImpl(); }

QorKweRelationExt::~QorKweRelationExt()
{
  // Diagnostics are kept outside the object and looked up by it, so the entry has to be dropped
  // here or it would outlive the relation.
  if (_impl) ForgetDiagnostic(_impl);
}

HRESULT QorKweRelationExt::Activate()
{
  QorISpecObject_var s = Self();
  if (!s) return E_FAIL;
  // The result of the evaluation is not returned: S_OK means that ActivateRelation came back. An
  // activation that would close a cycle raises an error instead, so callers must be ready for
  // both.
  ActivateRelation(s);
  return S_OK;
}

HRESULT QorKweRelationExt::Deactivate()
{
  QorISpecObject_var s = Self();
  if (!s) return E_FAIL;
  // Only the flag changes. Outputs keep the values last computed, and a relation that is already
  // inactive is not written at all.
  return IsActive(s) ? SetInt(s, aActive, 0) : S_OK;
}

int QorKweRelationExt::IsActivated() { return IsActive(Self()) ? 1 : 0; }

QorRwe::Boolean QorKweRelationExt::Evaluate()
{
  QorISpecObject_var s = Self();
  // An inactive relation is never computed on request. False therefore means either inactive or
  // not evaluated successfully.
  if (!s || !IsActive(s)) return QorRwe::False;
  ChangeSet cs;
  QorRwe::Boolean r = EvaluateInto(s, cs);
  // The commit runs even when EvaluateInto answers False, and the result is kept aside so that it
  // can be returned afterwards.
  cs.Commit();
  return r;
}

HRESULT QorKweRelationExt::SetOption(int v)
{
  QorISpecObject_var s = Self();
  return s ? SetInt(s, aOption, v) : E_FAIL;
}

int QorKweRelationExt::GetOption() { return GetInt(Self(), aOption); }

HRESULT QorKweRelationExt::SetAlias(const QorUnicodeString& name)
{
  QorISpecObject_var s = Self();
  return s ? QorKwe::SetString(s, aAlias, name) : E_FAIL;
}

QorUnicodeString QorKweRelationExt::GetAlias()
{
  QorISpecObject_var s = Self();
  QorUnicodeString a = QorKwe::GetString(s, aAlias);
  // The condition reads as (alias empty and feature present). Without an alias the feature name is
  // returned, and with no feature the empty string is.
  return a.IsEmpty() && s ? s->GetName() : a;
}

QorUnicodeString QorKweRelationExt::GetComment() { return QorKwe::GetString(Self(), aComment); }

QorIRweParm_var QorKweRelationExt::GetOutput()
{
  // A design table can have several outputs, and only the first is given here. ListOutputs gives
  // them all. A relation without outputs answers an empty handle.
  std::vector<QorISpecObject_var> outs = RelationOutputs(Self());
  return outs.empty() ? QorIRweParm_var() : QorIRweParm_var(outs.front().Ptr());
}

QorListValQorIRweParm_var QorKweRelationExt::ListOutputs()
{
  QorListValQorIRweParm_var r;
  for (auto& p : RelationOutputs(Self())) r.Append(QorIRweParm_var(p.Ptr()));
  return r;
}

QorListValQorIRweParm_var QorKweRelationExt::ListInputs()
{
  QorListValQorIRweParm_var r;
  for (auto& p : RelationInputs(Self())) r.Append(QorIRweParm_var(p.Ptr()));
  return r;
}

QorUnicodeString QorKweRelationExt::GetDiagnostic() { return QorUnicodeString(GetDiagnosticOf(Self())); }

QorUnicodeString QorKweRelationExt::GetBody() { return QorKwe::GetString(Self(), aBody); }

// Replaces the body of a formula. All checks come before the first write, so a refused text leaves
// the stored body and the output as they were.
HRESULT QorKweRelationExt::SetBody(const QorUnicodeString& body)
{
  QorISpecObject_var s = Self();
  if (!s || !IsType(s, kFormulaType)) return E_FAIL;
  QorKweFormula f = ParsedFormula(body);
  if (!f.IsValid()) {
    SetLastError("formula \"" + body.ToUtf8() + "\": " + f.ErrorText());
    return E_FAIL;
  }
  // The count is the highest argument index used, not the number of distinct arguments. With two
  // inputs, "a1+a2" gives 2 and passes, while "a3" alone gives 3 and is refused.
  if (size_t(f.GetArgumentCount()) > RelationInputs(s).size()) {
    SetLastError("formula \"" + body.ToUtf8() + "\" uses a" + std::to_string(f.GetArgumentCount()) +
                 " but the relation has " + std::to_string(RelationInputs(s).size()) + " inputs");
    return E_FAIL;
  }
  ClearLastError();
  // The comparison is on the exact text, so "a1+1" and "a1 + 1" count as different bodies. An
  // identical body causes no write and no evaluation.
  if (QorKwe::GetString(s, aBody) == body) return S_OK;
  QorKwe::SetString(s, aBody, body);
  // An inactive formula just keeps the new body, which is used when it is next activated. S_OK
  // tells that the body was stored, not that its evaluation succeeded.
  if (IsActive(s)) {
    ChangeSet cs;
    EvaluateInto(s, cs);
    cs.Commit();
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Design tables.
namespace {
// Writes a table's content into a data sheet.
void FillSheet(QorISpecObject* sheet, const QorUnicodeString& path, const QorKweTableContent& content)
{
  QorKwe::SetString(sheet, aFilePath, path);
  // The loops below only add entries, so the lists must be emptied first or the rows of the
  // previous file would remain in front of the new ones.
  ClearList(sheet, aColumnNames);
  ClearList(sheet, aColumnUnits);
  ClearList(sheet, aCells);
  for (size_t i = 0; i < content.columns.size(); ++i) {
    AppendString(sheet, aColumnNames, QorUnicodeString(content.columns[i]));
    AppendString(sheet, aColumnUnits, QorUnicodeString(content.units[i]));
  }
  QorISpecAttribute_var cells = Attr(sheet, aCells);
  if (cells)
    for (auto& c : content.cells) cells->SetString(QorUnicodeString(c), 0);
  // The row count is stored rather than derived from the cells. GetCellString and
  // SetCurrentConfiguration check their row against it, so it must change together with the cells.
  SetInt(sheet, aRowCount, content.RowCount());
}

// Brings the bound parameters up to date after a change to the table. It does nothing on an
// inactive table, which lets bindings and rows be prepared before activation.
void Revaluate(QorISpecObject* table)
{
  if (!IsActive(table)) return;
  ChangeSet cs;
  EvaluateInto(table, cs);
  cs.Commit();
}
}  // namespace

namespace QorKwe {
// Reads a design-table file; raises QorInputError (nothing changed) when it cannot be used.
QorKweTableContent ReadTableFile(const QorUnicodeString& path)
{
  QorKweTableContent content;
  std::string message;
  if (!QorKweTableFile::Read(path.ToUtf8(), content, message)) {
    SetLastError(message);
    QOR_RAISE(new QorInputError(0, "KweTableFile", QOR_KWE_CATALOG), path, QorUnicodeString(message));
  }
  return content;
}

QorISpecObject_var NewDataSheet(QorIContainer* c, const QorUnicodeString& path, const QorKweTableContent& content)
{
  // The sheet is created without a name. If creation fails, the empty handle is returned and
  // nothing is filled.
  QorISpecObject_var sheet = CreateObject(c, kSheetType, QorUnicodeString());
  if (sheet) FillSheet(sheet, path, content);
  return sheet;
}
}  // namespace QorKwe

// Binds one column to one parameter. A column may be bound to several parameters by repeated
// calls, each adding a pair. The column need not exist in the sheet, and the unit check applies
// only when it does.
HRESULT QorKweRelationExt::BindColumn(const QorUnicodeString& column, QorBaseUnknown* parm)
{
  QorISpecObject_var s = Self();
  QorISpecObject_var p = Spec(parm);
  if (!s || !IsType(s, kTableType) || column.IsEmpty()) return E_FAIL;
  if (!p || !IsParm(p)) {
    SetLastError("the column \"" + column.ToUtf8() + "\" can only be bound to a parameter");
    return E_FAIL;
  }
  if (QorISpecObject_var sheet = GetObject(s, aSheet)) {
    std::vector<QorUnicodeString> names = GetStrings(sheet, aColumnNames);
    for (size_t j = 0; j < names.size(); ++j) {
      if (!(names[j] == column)) continue;
      std::string unit = GetStringAt(sheet, aColumnUnits, int(j + 1)).ToUtf8();
      QorKweMagnitude um;
      double factor;
      // The binding is refused only when the unit is known and its magnitude differs from the
      // parameter's, as with a column in mm and an angle parameter. A column with no unit, or with
      // one that UnitInfo does not recognise, is accepted.
      if (!unit.empty() && QorKweUnits::UnitInfo(unit, um, factor) && um != ParmKind(p)) {
        SetLastError("the column \"" + column.ToUtf8() + "\" in " + unit + " cannot valuate the " +
                     QorKweUnits::MagnitudeName(ParmKind(p)) + " parameter \"" + p->GetName().ToUtf8() + "\"");
        return E_FAIL;
      }
    }
  }
  std::vector<QorUnicodeString> columns = GetStrings(s, aBoundColumns);
  std::vector<QorISpecObject_var> parms = GetObjects(s, aBoundParms);
  // Binding the same pair again succeeds without adding a duplicate. Both sizes bound the loop
  // because the lists are separate attributes.
  for (size_t i = 0; i < columns.size() && i < parms.size(); ++i)
    if (columns[i] == column && SameObject(parms[i], p)) return S_OK;
  ClearLastError();
  // Entry i of one list belongs to entry i of the other, so both appends must stay together and
  // come before the evaluation.
  AppendString(s, aBoundColumns, column);
  AppendObject(s, aBoundParms, p);
  Revaluate(s);
  return S_OK;
}

HRESULT QorKweRelationExt::UnbindColumn(const QorUnicodeString& column)
{
  QorISpecObject_var s = Self();
  if (!s || !IsType(s, kTableType)) return E_FAIL;
  std::vector<QorUnicodeString> columns = GetStrings(s, aBoundColumns);
  // Goes from the end because each removal shifts the later entries down. If entries 2 and 3
  // match, removing 3 first leaves 2 in place, whereas going upwards would move 3 to position 2
  // and skip it. All pairs of the column are removed, and finding none is still S_OK.
  for (int i = int(columns.size()); i >= 1; --i)
    if (columns[size_t(i - 1)] == column) {
      RemoveAt(s, aBoundColumns, i);
      RemoveAt(s, aBoundParms, i);
    }
  return S_OK;
}

QorListValQorUnicodeString QorKweRelationExt::ListBoundColumns()
{
  QorListValQorUnicodeString r;
  for (auto& c : GetStrings(Self(), aBoundColumns)) r.Append(c);
  return r;
}

HRESULT QorKweRelationExt::SetCurrentConfiguration(int row)
{
  QorISpecObject_var s = Self();
  if (!s || !IsType(s, kTableType)) return E_FAIL;
  QorISpecObject_var sheet = GetObject(s, aSheet);
  int rows = sheet ? GetInt(sheet, aRowCount) : 0;
  // Rows count from 1 and 0 selects no row, so a table of 3 rows accepts 0 to 3. A table without a
  // sheet accepts only 0.
  if (row < 0 || row > rows) {
    SetLastError("the design table \"" + s->GetName().ToUtf8() + "\" has no row " + std::to_string(row));
    return E_FAIL;
  }
  ClearLastError();
  // The attribute is written only on a real change, but the evaluation below runs either way, so
  // setting the same row again reapplies it.
  if (GetInt(s, aCurrentRow) != row) SetInt(s, aCurrentRow, row);
  Revaluate(s);
  return S_OK;
}

int QorKweRelationExt::GetCurrentConfiguration() { return GetInt(Self(), aCurrentRow); }

QorIDataSheet_var QorKweRelationExt::GetDataSheet()
{
  QorISpecObject_var sheet = GetObject(Self(), aSheet);
  return sheet ? QorIDataSheet_var(sheet.Ptr()) : QorIDataSheet_var();
}

QorUnicodeString QorKweRelationExt::GetFilePath() { return QorKwe::GetString(Self(), aFilePath); }

// Loads a file into the table, refilling its existing sheet or making one on first use. Bindings
// are kept and go by column name, so the new file may order its columns differently.
HRESULT QorKweRelationExt::ReadFile(const QorUnicodeString& path)
{
  QorISpecObject_var s = Self();
  if (!s || !IsType(s, kTableType)) return E_FAIL;
  QorKweTableContent content = ReadTableFile(path);  // raises before anything changes
  ClearLastError();
  QorISpecObject_var sheet = GetObject(s, aSheet);
  if (sheet) {
    FillSheet(sheet, path, content);
  } else {
    sheet = NewDataSheet(ContainerOf(s), path, content);
    SetObject(s, aSheet, sheet);
  }
  QorKwe::SetString(s, aFilePath, path);
  // A row that the new file no longer has falls back to 0: row 5 is reset when the file has 3
  // rows, while row 3 is kept. This must precede the evaluation, which would otherwise run with a
  // row past the end.
  if (GetInt(s, aCurrentRow) > content.RowCount()) SetInt(s, aCurrentRow, 0);
  Revaluate(s);
  return S_OK;
}

HRESULT QorKweRelationExt::SetPublishers(QorIParmPublisher*, QorIParmPublisher*, int) { return S_OK; }

HRESULT QorKweRelationExt::ReleaseBindings()
{
  QorISpecObject_var s = Self();
  if (!s || !IsType(s, kTableType)) return E_FAIL;
  // Both lists are emptied together to keep them parallel. The parameters keep their values, and
  // the table keeps its active state, its sheet and its current row.
  ClearList(s, aBoundColumns);
  ClearList(s, aBoundParms);
  return S_OK;
}

HRESULT QorKweRelationExt::SetYesNoOption(QorRwe::Boolean v)
{
  QorISpecObject_var s = Self();
  return s ? SetInt(s, aYesNo, v ? 1 : 0) : E_FAIL;
}

QorRwe::Boolean QorKweRelationExt::GetYesNoOption() { return GetInt(Self(), aYesNo) ? QorRwe::True : QorRwe::False; }

void QorKweRelationExt::remove(int mode)
{
  QorISpecObject_var s = Self();
  // RemoveSelf runs only for mode 0 and before the base class call. Any other mode goes straight
  // to the base class.
  if (mode == 0 && s) RemoveSelf(s);
  QorSpecObjectExt::remove(mode);
}

// ---------------------------------------------------------------------------------------------
// Data sheets.
class QorKweSheetExt : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorKweSheetExt)
public:
  int GetColumnCount();
  QorListValQorUnicodeString ListColumnNames();
  QorUnicodeString GetColumnUnit(int iColumn);
  int FindColumn(const QorUnicodeString& iName);
  int GetRowCount();
  QorUnicodeString GetFilePath();
  QorIRweParm_var GetBoundParameter(int iColumn);
  double GetCellReal(int iRow, int iColumn);
  QorUnicodeString GetCellString(int iRow, int iColumn);
  void remove(int iMode) override;

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorKweSheetExt, QorSpecObjectExt, QorKindDataExtension, "KweDataSheet", "QorLiteralFeatures")
QOR_TIE(QorISpecObject, QorKweSheetExt)
QOR_TIE(LifeCycleObject, QorKweSheetExt)
QOR_TIE(QorIDataSheet, QorKweSheetExt)

int QorKweSheetExt::GetColumnCount() { return ListSize(Self(), aColumnNames); }

QorListValQorUnicodeString QorKweSheetExt::ListColumnNames()
{
  QorListValQorUnicodeString r;
  for (auto& c : GetStrings(Self(), aColumnNames)) r.Append(c);
  return r;
}

QorUnicodeString QorKweSheetExt::GetColumnUnit(int col) { return GetStringAt(Self(), aColumnUnits, col); }

// Gives the position of the first column with exactly this name, counted from 1, or 0 when there
// is none.
int QorKweSheetExt::FindColumn(const QorUnicodeString& name)
{
  std::vector<QorUnicodeString> names = GetStrings(Self(), aColumnNames);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i + 1);
  return 0;
}

int QorKweSheetExt::GetRowCount() { return GetInt(Self(), aRowCount); }

QorUnicodeString QorKweSheetExt::GetFilePath() { return QorKwe::GetString(Self(), aFilePath); }

// The sheet does not know its bindings. It takes the column's name, goes up to its father and
// searches the table's lists. A father that is not a design table gives an empty handle, and so
// does an unbound column.
QorIRweParm_var QorKweSheetExt::GetBoundParameter(int col)
{
  QorISpecObject_var s = Self();
  QorUnicodeString name = GetStringAt(s, aColumnNames, col);
  if (name.IsEmpty() || !s) return QorIRweParm_var();
  QorISpecObject_var table = QorISpecObject_var(s->GetFather(), QorAdopt);
  if (!table || !IsType(table, kTableType)) return QorIRweParm_var();
  std::vector<QorUnicodeString> columns = GetStrings(table, aBoundColumns);
  std::vector<QorISpecObject_var> parms = GetObjects(table, aBoundParms);
  // The first match wins, so when a column valuates several parameters only the earliest bound is
  // returned.
  for (size_t i = 0; i < columns.size() && i < parms.size(); ++i)
    if (columns[i] == name && parms[i]) return QorIRweParm_var(parms[i].Ptr());
  return QorIRweParm_var();
}

QorUnicodeString QorKweSheetExt::GetCellString(int row, int col)
{
  QorISpecObject_var s = Self();
  int rows = GetInt(s, aRowCount), cols = ListSize(s, aColumnNames);
  if (row < 1 || row > rows || col < 1 || col > cols) return QorUnicodeString();
  // Cells are one flat list, row after row. With 3 columns, row 2 column 1 is entry (2 - 1) * 3 +
  // 1 = 4. Without the column check above, column 4 of row 1 would read that same cell.
  return GetStringAt(s, aCells, (row - 1) * cols + col);
}

double QorKweSheetExt::GetCellReal(int row, int col)
{
  double v = 0;
  // Text that is not a number, an empty cell and a position out of range all give 0.0, like a real
  // zero. GetCellString tells them apart. The number is returned as written, with no conversion
  // from the column's unit.
  return QorKweUnits::ParseNumber(GetCellString(row, col).ToUtf8(), v) ? v : 0.0;
}

void QorKweSheetExt::remove(int mode)
{
  QorISpecObject_var s = Self();
  if (mode == 0 && s) RemoveSelf(s);
  QorSpecObjectExt::remove(mode);
}

// ---------------------------------------------------------------------------------------------
// Relation sets.
class QorKweRelationSetExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorKweRelationSetExt)
public:
  HRESULT AddRelation(QorBaseUnknown* iRelation);
  HRESULT RemoveRelation(QorBaseUnknown* iRelation);
  int Contains(QorBaseUnknown* iRelation);
  QorListValQorIRweRelation_var ListRelations();

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorKweRelationSetExt, QorExtensionAdapter, QorKindDataExtension, "KweRelationSet",
                    "QorLiteralFeatures")
QOR_TIE(QorIRelationSet, QorKweRelationSetExt)

int QorKweRelationSetExt::Contains(QorBaseUnknown* rel)
{
  int i = 0;
  for (auto& r : GetObjects(Self(), aRelations)) {
    // Empty entries are counted too, so that the result is the true position in the stored list.
    // RemoveRelation passes it to RemoveAt, and skipping them would remove the wrong entry.
    ++i;
    if (r && SameObject(r, rel)) return i;
  }
  return 0;
}

HRESULT QorKweRelationSetExt::AddRelation(QorBaseUnknown* rel)
{
  QorISpecObject_var s = Self();
  QorISpecObject_var r = Spec(rel);
  if (!s || !r || !IsRelation(r)) return E_FAIL;
  // Adding a relation twice succeeds and leaves it at its first position.
  if (Contains(r)) return S_OK;
  return AppendObject(s, aRelations, r);
}

HRESULT QorKweRelationSetExt::RemoveRelation(QorBaseUnknown* rel)
{
  QorISpecObject_var s = Self();
  int i = s && rel ? Contains(rel) : 0;
  // Position 0 means not found, so removing a relation that is not in the set answers E_FAIL.
  return i ? RemoveAt(s, aRelations, i) : E_FAIL;
}

QorListValQorIRweRelation_var QorKweRelationSetExt::ListRelations()
{
  QorListValQorIRweRelation_var r;
  for (auto& x : GetObjects(Self(), aRelations))
    if (x) r.Append(QorIRweRelation_var(x.Ptr()));
  return r;
}
