#pragma once
// Internal model of the knowledge layer, shared by the library's modules.
//
// Every knowledge object is a feature whose state lives in its attributes (so that the specification
// modeler saves, copies and undoes it):
//   parameters  "KweLength" "KweAngle" "KweReal" "KweInteger" "KweBoolean" "KweString" (parent "KweParm",
//               itself of parent "Literal"): Value (SI, 7), Text (3), UserAccess (28), EditorOption (28),
//               Manipulator (26)
//   manipulator "KweManipulator": Low, High, Step (7), LowIncluded, HighIncluded, HasRange, HasStep (28)
//   relations   "KweFormula", "KweLinear", "KweDesignTable" (parent "KweRelation", of parent "Relation"):
//               Comment, Text, Alias (3), Active, Option (28), Output (23), Inputs (25 of 23);
//               formula: Body (3); linear: Factor, Offset (7); design table: FilePath (3), Sheet (26),
//               BoundColumns (25 of 3), BoundParms (25 of 23), CurrentRow, YesNo (28)
//   data sheet  "KweDataSheet": FilePath (3), ColumnNames, ColumnUnits, Cells (25 of 3), RowCount (28)
//   root        "KweLiteralsRoot": Parameters (25 of 26), RelationSet (26)
//   set         "KweRelationSet": Relations (25 of 23)
#include "Kernbase/QorError.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorLiteralFeatures/QorKweFormula.h"
#include "QorLiteralFeatures/QorKweServices.h"
#include "QorLiteralFeatures/QorKweTableFile.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <string>
#include <vector>

namespace QorKwe {

// Startup types.
inline constexpr const char* kCatalog = "Literals.feat";
inline constexpr const char* kParmType = "KweParm";
inline constexpr const char* kManipulatorType = "KweManipulator";
inline constexpr const char* kRelationType = "KweRelation";
inline constexpr const char* kFormulaType = "KweFormula";
inline constexpr const char* kLinearType = "KweLinear";
inline constexpr const char* kTableType = "KweDesignTable";
inline constexpr const char* kSheetType = "KweDataSheet";
inline constexpr const char* kRootType = "KweLiteralsRoot";
inline constexpr const char* kSetType = "KweRelationSet";
const char* ParmType(QorKweMagnitude iKind);

// Attribute names.
inline constexpr const char* aValue = "Value";
inline constexpr const char* aText = "Text";
inline constexpr const char* aUserAccess = "UserAccess";
inline constexpr const char* aEditorOption = "EditorOption";
inline constexpr const char* aManipulator = "Manipulator";
inline constexpr const char* aLow = "Low";
inline constexpr const char* aHigh = "High";
inline constexpr const char* aStep = "Step";
inline constexpr const char* aLowIncluded = "LowIncluded";
inline constexpr const char* aHighIncluded = "HighIncluded";
inline constexpr const char* aHasRange = "HasRange";
inline constexpr const char* aHasStep = "HasStep";
inline constexpr const char* aComment = "Comment";
inline constexpr const char* aAlias = "Alias";
inline constexpr const char* aActive = "Active";
inline constexpr const char* aOption = "Option";
inline constexpr const char* aOutput = "Output";
inline constexpr const char* aInputs = "Inputs";
inline constexpr const char* aBody = "Body";
inline constexpr const char* aFactor = "Factor";
inline constexpr const char* aOffset = "Offset";
inline constexpr const char* aFilePath = "FilePath";
inline constexpr const char* aSheet = "Sheet";
inline constexpr const char* aBoundColumns = "BoundColumns";
inline constexpr const char* aBoundParms = "BoundParms";
inline constexpr const char* aCurrentRow = "CurrentRow";
inline constexpr const char* aYesNo = "YesNo";
inline constexpr const char* aColumnNames = "ColumnNames";
inline constexpr const char* aColumnUnits = "ColumnUnits";
inline constexpr const char* aCells = "Cells";
inline constexpr const char* aRowCount = "RowCount";
inline constexpr const char* aParameters = "Parameters";
inline constexpr const char* aRelationSet = "RelationSet";
inline constexpr const char* aRelations = "Relations";

// ---------------------------------------------------------------------------------------------
// Attribute access by name (missing attribute: defaults, E_FAIL on writes).
QorISpecAttribute_var Attr(QorISpecObject* o, const char* name);
double GetDouble(QorISpecObject* o, const char* name, double dflt = 0);
HRESULT SetDouble(QorISpecObject* o, const char* name, double v);
int GetInt(QorISpecObject* o, const char* name, int dflt = 0);
HRESULT SetInt(QorISpecObject* o, const char* name, int v);
QorUnicodeString GetString(QorISpecObject* o, const char* name);
HRESULT SetString(QorISpecObject* o, const char* name, const QorUnicodeString& v);
QorISpecObject_var GetObject(QorISpecObject* o, const char* name);
HRESULT SetObject(QorISpecObject* o, const char* name, QorBaseUnknown* v);
std::vector<QorISpecObject_var> GetObjects(QorISpecObject* o, const char* name);
HRESULT AppendObject(QorISpecObject* o, const char* name, QorBaseUnknown* v);
std::vector<QorUnicodeString> GetStrings(QorISpecObject* o, const char* name);
HRESULT AppendString(QorISpecObject* o, const char* name, const QorUnicodeString& v);
int ListSize(QorISpecObject* o, const char* name);
HRESULT RemoveAt(QorISpecObject* o, const char* name, int position);
HRESULT ClearList(QorISpecObject* o, const char* name);
QorUnicodeString GetStringAt(QorISpecObject* o, const char* name, int position);

// ---------------------------------------------------------------------------------------------
// Objects.
QorISpecObject_var Spec(QorBaseUnknown* p);
bool SameObject(QorBaseUnknown* a, QorBaseUnknown* b);
bool IsType(QorISpecObject* o, const char* type);  // the type or a sub-type
bool IsParm(QorISpecObject* o);
bool IsRelation(QorISpecObject* o);  // formula, linear relation or design table
QorKweMagnitude ParmKind(QorISpecObject* parm);
QorIContainer_var ContainerOf(QorISpecObject* o);
QorDocument* DocumentOf(QorBaseUnknown* o);
// A new object of one of the catalogue's types in the container (the catalogue is opened first).
QorISpecObject_var CreateObject(QorIContainer* c, const char* type, const QorUnicodeString& name);
// Deletes objects through their container's deletion protocol.
void RemoveObjects(const std::vector<QorISpecObject_var>& objects);
// Objects whose attribute `name` holds o (other objects only), in document order, each once.
std::vector<QorISpecObject_var> Holders(QorISpecObject* o, const char* name);
// The literals root of a feature container (made when iCreate).
QorISpecObject_var LiteralsRootOf(QorIContainer* c, bool iCreate);
QorISpecObject_var RelationSetOf(QorIContainer* c, bool iCreate);
QorIContainer_var SpecContainerOf(QorDocument* d);

// Last failure of a creation or activation (QorKweServices::GetLastError).
void SetLastError(const std::string& text);
void ClearLastError();
std::string LastErrorText();
// Diagnostic of a relation's last evaluation (empty after a success).
void SetDiagnostic(QorISpecObject* rel, const std::string& text);
std::string GetDiagnosticOf(QorISpecObject* rel);
void ForgetDiagnostic(QorBaseUnknown* impl);

void Trace(int level, const std::string& text);

// ---------------------------------------------------------------------------------------------
// Values and propagation.
double GetSI(QorISpecObject* parm);
QorUnicodeString GetText(QorISpecObject* parm);

// Changes gathered while writing; Commit re-evaluates the active relations reading them (in dependency
// order), then dispatches one value-change event per parameter whose value ends different.
class ChangeSet {
public:
  ChangeSet() = default;
  ChangeSet(const ChangeSet&) = delete;
  ChangeSet& operator=(const ChangeSet&) = delete;
  ~ChangeSet();
  // Writes a numeric SI value (normalised to the parameter's kind); true when it changed.
  bool WriteNumber(QorISpecObject* parm, double si);
  // Writes the text of a string parameter; true when it changed.
  bool WriteText(QorISpecObject* parm, const QorUnicodeString& text);
  // Propagation and events. Called once; the destructor calls it when it was not (unless an error is
  // on its way).
  void Commit();

private:
  struct Change {
    QorISpecObject_var parm;
    double oldValue;
    QorUnicodeString oldText;
  };
  void Record(QorISpecObject* parm, double oldValue, const QorUnicodeString& oldText);
  std::vector<Change> _changes;
  bool _committed = false;
};

// Relations.
bool IsActive(QorISpecObject* rel);
std::vector<QorISpecObject_var> RelationInputs(QorISpecObject* rel);
std::vector<QorISpecObject_var> RelationOutputs(QorISpecObject* rel);
// Active relations (formulas and linear relations) reading a parameter.
std::vector<QorISpecObject_var> ActiveReaders(QorISpecObject* parm);
// Relations whose output is the parameter (selector 2) or that use it at all (selector 0).
std::vector<QorISpecObject_var> RelationsOf(QorISpecObject* parm, int selector);
// Evaluates one relation, writing its outputs into cs. QorRwe::False on an evaluation error (its
// diagnostic is then set and the outputs are unchanged) and on an inactive relation.
QorRwe::Boolean EvaluateInto(QorISpecObject* rel, ChangeSet& cs);
// Activation with the cycle check (raises QorInternalError on a cycle), then evaluation.
void ActivateRelation(QorISpecObject* rel);
// True when activating rel would close a cycle of active relations.
bool WouldCycle(QorISpecObject* rel);
// Parsed formula of a body (cached by text).
QorKweFormula ParsedFormula(const QorUnicodeString& body);
// Sends the value-change event of a parameter.
void DispatchChange(QorISpecObject* parm, double oldValue, double newValue);

// Shared magnitude object of a kind.
QorIRweMagnitude_var MagnitudeObject(QorKweMagnitude k);
// Deletion of a knowledge object asked through its life cycle (ignored while the modeler deletes it).
void RemoveSelf(QorISpecObject* self);
bool BeingRemoved(QorBaseUnknown* impl);
// Publisher logic: the parameters an object or container publishes.
std::vector<QorISpecObject_var> PublishedParameters(QorBaseUnknown* object, bool recursive);

// Design-table files: read (raises QorInputError, nothing changed, on a file that cannot be used) and a
// new data sheet holding a content.
QorKweTableContent ReadTableFile(const QorUnicodeString& path);
QorISpecObject_var NewDataSheet(QorIContainer* c, const QorUnicodeString& path, const QorKweTableContent& content);

// Value-change notification name.
inline constexpr const char* kValueChangeEvent = "QorKweValueChange";

}  // namespace QorKwe
