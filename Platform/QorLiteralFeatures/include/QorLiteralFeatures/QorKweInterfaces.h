#pragma once
// Interfaces of knowledge parameters, manipulators, relations, formulas, design tables, publishers and
// relation sets.
//
// Parameters, manipulators, relations, design tables and their data sheets are specification objects
// (features) of the container they were made in: they answer QorISpecObject, keep their state in their
// attributes, and are saved, copied and undone with the document. Operations returning a handle add no
// reference the caller must release.
#pragma GCC visibility push(default)
#include "Kernbase/QorCallback.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// A magnitude ("LENGTH", "ANGLE", "REAL", "INTEGER", "BOOLEAN", "STRING") and its units.
#define QorIRweMagnitude_OPS(X)                               \
  X(QorUnicodeString, GetName, (), (), )                     \
  X(QorUnicodeString, GetStoredUnit, (), (), )               \
  X(QorUnicodeString, GetSIUnit, (), (), )                   \
  X(double, ToStored, (double iSI), (iSI), )                 \
  X(double, ToSI, (double iStored), (iStored), )
QOR_DECLARE_INTERFACE(QorIRweMagnitude, QorBaseUnknown, QorIRweMagnitude_OPS)

// Limits of interactive editing of a parameter, in stored units (millimetres, degrees). Programmatic
// valuation is never refused or clamped by them.
#define QorIParmManipulator_OPS(X)                                                                          \
  X(HRESULT, SetRange, (double iLow, QorRwe::Boolean iLowIncluded, double iHigh, QorRwe::Boolean iHighIncluded), \
    (iLow, iLowIncluded, iHigh, iHighIncluded), )                                                          \
  X(HRESULT, SetStep, (double iStep), (iStep), )                                                          \
  X(int, HasRange, (), (), )                                                                              \
  X(HRESULT, GetRange, (double& oLow, QorRwe::Boolean& oLowIncluded, double& oHigh, QorRwe::Boolean& oHighIncluded), \
    (oLow, oLowIncluded, oHigh, oHighIncluded), )                                                          \
  X(double, GetLowerBound, (), (), )                                                                      \
  X(double, GetUpperBound, (), (), )                                                                      \
  X(int, HasStep, (), (), )                                                                               \
  X(double, GetStep, (), (), )                                                                            \
  X(int, Accepts, (double iStored), (iStored), )                                                          \
  X(double, Clamp, (double iStored), (iStored), )
QOR_DECLARE_INTERFACE(QorIParmManipulator, QorBaseUnknown, QorIParmManipulator_OPS)

// A knowledge parameter. Its value is kept in SI (metres, radians; see QorKweUnits.h). A write that leaves
// the value unchanged does nothing; a change re-evaluates the active relations that read the parameter,
// then dispatches the value-change event (QorIParmEvents).
//   Valuate/GetValue      the SI value (an integer is rounded, a boolean is 0 or 1; E_FAIL on a text)
//   ValuateString         the value of a text parameter (E_FAIL on another kind)
//   GetStringValue        a text parameter's value, else the text form of the value ("2mm")
//   SetValueFromText      parses the text form (QorKweUnits::ParseValue); E_FAIL, value unchanged, on a bad text
//   SetUserAccess         0..3, stored (QorRweAccess*); programmatic access never checks it
//   SetManipulator        the manipulator becomes the parameter's own (deleted with it)
//   GetValuatingRelation  the active relation writing the parameter, else the last one made or bound
//   ListRelations         QorRweRelationsOutput: the relations writing it; QorRweRelationsAll: every
//                         relation reading or writing it; both in creation order
//   SetEditorOption       the flag handed to editor frames (editable or read-only spinner)
//   EditStoredValue       a user edit: refused outside the manipulator's range, it deactivates the active
//                         relations writing the parameter, then sets the stored value
#define QorIRweParm_LIST(X)                                                                 \
  X(QorKweMagnitude, GetKind, (), (), )                                                    \
  X(QorIRweMagnitude_var, GetMagnitude, (), (), )                                          \
  X(HRESULT, Valuate, (double iValue), (iValue), )                                         \
  X(double, GetValue, (), (), )                                                            \
  X(HRESULT, ValuateInteger, (int iValue), (iValue), )                                     \
  X(int, GetIntegerValue, (), (), )                                                        \
  X(HRESULT, ValuateString, (const QorUnicodeString& iValue), (iValue), )                  \
  X(QorUnicodeString, GetStringValue, (), (), )                                            \
  X(HRESULT, ValuateBoolean, (QorRwe::Boolean iValue), (iValue), )                         \
  X(QorRwe::Boolean, GetBooleanValue, (), (), )                                            \
  X(QorUnicodeString, GetValueText, (), (), )                                              \
  X(HRESULT, SetValueFromText, (const QorUnicodeString& iText), (iText), )                 \
  X(HRESULT, SetUserAccess, (int iLevel), (iLevel), )                                      \
  X(int, GetUserAccess, (), (), )                                                          \
  X(HRESULT, SetManipulator, (QorIParmManipulator * iManipulator), (iManipulator), )       \
  X(QorIParmManipulator_var, GetManipulator, (), (), )                                     \
  X(QorIRweRelation_var, GetValuatingRelation, (), (), )                                   \
  X(QorListValQorIRweRelation_var, ListRelations, (int iSelector), (iSelector), )          \
  X(HRESULT, SetEditorOption, (QorRwe::Boolean iValue), (iValue), )                        \
  X(QorRwe::Boolean, GetEditorOption, (), (), )                                            \
  X(HRESULT, EditStoredValue, (double iStored), (iStored), )
// The operations name relation handles declared below: the forwarders are defined at the end.
#define QorIRweParm_OPS(X) QorIRweParm_LIST(QOR_DEFERRED_OP_##X)
#define QorIRweParm_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIRweParm, R, N, P, A, Q)
QOR_DECLARE_INTERFACE(QorIRweParm, QorBaseUnknown, QorIRweParm_OPS)

// The value in model units: a length in millimetres, an angle in degrees, other magnitudes as in SI.
#define QorIParmAsStored_OPS(X)                        \
  X(double, GetStoredValue, (), (), )                 \
  X(HRESULT, SetStoredValue, (double iValue), (iValue), )
QOR_DECLARE_INTERFACE(QorIParmAsStored, QorBaseUnknown, QorIParmAsStored_OPS)

// Name of the value-change notification of a parameter. Subscribers register with the parameter's
// implementation object (GetImpl()) as publisher; the notification is a QorKweValueChange.
#define QorIParmEvents_OPS(X) X(const char*, GetChangeNotification, (), (), )
QOR_DECLARE_INTERFACE(QorIParmEvents, QorBaseUnknown, QorIParmEvents_OPS)

// A relation: one output parameter (a design table: one per bound column) computed from ordered inputs.
// Activating evaluates at once; while active, a change of an input re-evaluates it. Activation that
// would close a cycle of relations raises QorInternalError and leaves the relation inactive.
#define QorIRweRelation_OPS(X)                                                       \
  X(HRESULT, Activate, (), (), )                                                    \
  X(HRESULT, Deactivate, (), (), )                                                  \
  X(int, IsActivated, (), (), )                                                     \
  X(QorRwe::Boolean, Evaluate, (), (), )                                            \
  X(HRESULT, SetOption, (int iValue), (iValue), )                                   \
  X(int, GetOption, (), (), )                                                       \
  X(HRESULT, SetAlias, (const QorUnicodeString& iName), (iName), )                  \
  X(QorUnicodeString, GetAlias, (), (), )                                           \
  X(QorUnicodeString, GetComment, (), (), )                                         \
  X(QorIRweParm_var, GetOutput, (), (), )                                           \
  X(QorListValQorIRweParm_var, ListOutputs, (), (), )                               \
  X(QorListValQorIRweParm_var, ListInputs, (), (), )                                \
  X(QorUnicodeString, GetDiagnostic, (), (), )
QOR_DECLARE_INTERFACE(QorIRweRelation, QorBaseUnknown, QorIRweRelation_OPS)

// A formula relation: output := body(a1, a2, ...).
#define QorIRweRelationExp_OPS(X)                                      \
  X(QorUnicodeString, GetBody, (), (), )                              \
  X(HRESULT, SetBody, (const QorUnicodeString& iBody), (iBody), )
QOR_DECLARE_INTERFACE(QorIRweRelationExp, QorIRweRelation, QorIRweRelationExp_OPS)

// The content of a design table as read from its file (cells counted from 1).
#define QorIDataSheet_OPS(X)                                                               \
  X(int, GetColumnCount, (), (), )                                                        \
  X(QorListValQorUnicodeString, ListColumnNames, (), (), )                                \
  X(QorUnicodeString, GetColumnUnit, (int iColumn), (iColumn), )                          \
  X(int, FindColumn, (const QorUnicodeString& iName), (iName), )                          \
  X(int, GetRowCount, (), (), )                                                           \
  X(QorUnicodeString, GetFilePath, (), (), )                                              \
  X(QorIRweParm_var, GetBoundParameter, (int iColumn), (iColumn), )                       \
  X(double, GetCellReal, (int iRow, int iColumn), (iRow, iColumn), )                      \
  X(QorUnicodeString, GetCellString, (int iRow, int iColumn), (iRow, iColumn), )
QOR_DECLARE_INTERFACE(QorIDataSheet, QorBaseUnknown, QorIDataSheet_OPS)

// A design table: columns bound to parameters; the current row (configuration) valuates them.
#define QorIDesignTable_OPS(X)                                                                          \
  X(HRESULT, BindColumn, (const QorUnicodeString& iColumn, QorBaseUnknown* iParm), (iColumn, iParm), ) \
  X(HRESULT, UnbindColumn, (const QorUnicodeString& iColumn), (iColumn), )                            \
  X(QorListValQorUnicodeString, ListBoundColumns, (), (), )                                            \
  X(HRESULT, SetCurrentConfiguration, (int iRow), (iRow), )                                            \
  X(int, GetCurrentConfiguration, (), (), )                                                            \
  X(QorIDataSheet_var, GetDataSheet, (), (), )                                                         \
  X(QorUnicodeString, GetFilePath, (), (), )                                                           \
  X(HRESULT, ReadFile, (const QorUnicodeString& iPath), (iPath), )                                     \
  X(HRESULT, SetPublishers, (QorIParmPublisher * iFirst, QorIParmPublisher * iSecond, int iFlag),       \
    (iFirst, iSecond, iFlag), )                                                                        \
  X(HRESULT, ReleaseBindings, (), (), )                                                                \
  X(HRESULT, SetYesNoOption, (QorRwe::Boolean iValue), (iValue), )                                     \
  X(QorRwe::Boolean, GetYesNoOption, (), (), )
QOR_DECLARE_INTERFACE(QorIDesignTable, QorIRweRelation, QorIDesignTable_OPS)

// The parameters an object publishes: those aggregated under it and those its attributes hold (and,
// recursively, those of the objects aggregated under it); on a container, every parameter of it.
// GetPublishingObject adds no reference.
#define QorIParmPublisher_OPS(X)                                                                  \
  X(QorBaseUnknown*, GetPublishingObject, (), (), )                                              \
  X(QorListValQorIRweParm_var, ListParameters, (int iRecursive), (iRecursive), )                 \
  X(QorIRweParm_var, FindParameter, (const QorUnicodeString& iName, int iRecursive), (iName, iRecursive), )
QOR_DECLARE_INTERFACE(QorIParmPublisher, QorBaseUnknown, QorIParmPublisher_OPS)

// The relations of a document (in its literals root), in the order they were added.
#define QorIRelationSet_OPS(X)                                                \
  X(HRESULT, AddRelation, (QorBaseUnknown* iRelation), (iRelation), )        \
  X(HRESULT, RemoveRelation, (QorBaseUnknown* iRelation), (iRelation), )     \
  X(int, Contains, (QorBaseUnknown* iRelation), (iRelation), )               \
  X(QorListValQorIRweRelation_var, ListRelations, (), (), )
QOR_DECLARE_INTERFACE(QorIRelationSet, QorBaseUnknown, QorIRelationSet_OPS)

// On a feature container: its literals root (a hidden feature holding the document-level parameters and
// the document's relation set), made on first request.
#define QorILiteralsRoot_OPS(X)                              \
  X(QorISpecObject_var, GetLiteralsRoot, (), (), )          \
  X(QorIParmPublisher_var, GetParmPublisher, (), (), )      \
  X(QorIRelationSet_var, GetRelationSet, (), (), )
QOR_DECLARE_INTERFACE(QorILiteralsRoot, QorBaseUnknown, QorILiteralsRoot_OPS)

// The parameter factory of a feature container. Initial values are SI values. Creation failures (a
// formula that does not parse, an output that is not a parameter, an argument beyond the inputs) answer
// an empty handle and leave their reason in QorKweServices::GetLastError(); a design-table file that
// cannot be read raises QorInputError; a relation that would close a cycle raises QorInternalError.
#define QorIRweParmFactory_OPS(X)                                                                              \
  X(HRESULT, InitLiterals, (), (), )                                                                          \
  X(QorIRweParm_var, CreateLength, (const QorUnicodeString& iName, double iValue), (iName, iValue), )          \
  X(QorIRweParm_var, CreateAngle, (const QorUnicodeString& iName, double iValue), (iName, iValue), )           \
  X(QorIRweParm_var, CreateReal, (const QorUnicodeString& iName, double iValue), (iName, iValue), )            \
  X(QorIRweParm_var, CreateInteger, (const QorUnicodeString& iName, int iValue), (iName, iValue), )            \
  X(QorIRweParm_var, CreateString, (const QorUnicodeString& iName, const QorUnicodeString& iValue),            \
    (iName, iValue), )                                                                                         \
  X(QorIRweParm_var, CreateBoolean, (const QorUnicodeString& iName, QorRwe::Boolean iValue), (iName, iValue), ) \
  X(QorIParmManipulator_var, CreateManipulator, (), (), )                                                     \
  X(QorIRweRelationExp_var, CreateFormula,                                                                    \
    (const QorUnicodeString& iName, const QorUnicodeString& iComment, const QorUnicodeString& iText,          \
     QorBaseUnknown* iOutput, const QorListValQorBaseUnknown_var& iInputs, const QorUnicodeString& iBody,     \
     QorIParmPublisher* iPublisher, QorRwe::Boolean iFlag),                                                   \
    (iName, iComment, iText, iOutput, iInputs, iBody, iPublisher, iFlag), )                                   \
  X(QorIRweRelation_var, CreateLinearRelation,                                                                \
    (const QorUnicodeString& iName, const QorUnicodeString& iComment, const QorUnicodeString& iText,          \
     QorBaseUnknown* iP1, QorBaseUnknown* iP2, double iFactor, double iOffset),                               \
    (iName, iComment, iText, iP1, iP2, iFactor, iOffset), )                                                   \
  X(QorIDesignTable_var, CreateDesignTable,                                                                   \
    (const QorUnicodeString& iName, const QorUnicodeString& iComment, const QorUnicodeString& iPath),         \
    (iName, iComment, iPath), )
QOR_DECLARE_INTERFACE(QorIRweParmFactory, QorBaseUnknown, QorIRweParmFactory_OPS)

QOR_DEFINE_TIE_FORWARDERS(QorIRweParm)

// The value-change notification of a parameter (QorIParmEvents): SI values before and after.
class QorKweValueChange : public QorNotification {
  QOR_DECLARE_CLASS(QorKweValueChange)
public:
  QorKweValueChange(QorBaseUnknown* iParm, double iOld, double iNew, int iMode = -1);
  ~QorKweValueChange() override;
  QorBaseUnknown* GetParm() const { return _parm; }
  double GetOldValue() const { return _old; }
  double GetNewValue() const { return _new; }

private:
  QorBaseUnknown* _parm;  // one reference
  double _old, _new;
};
#pragma GCC visibility pop
