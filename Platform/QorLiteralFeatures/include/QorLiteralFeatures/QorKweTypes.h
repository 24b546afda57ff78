#pragma once
// Common types of knowledge parameters, relations and design tables.
#pragma GCC visibility push(default)
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorTie.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorLiteralFeatures/QorKweUnits.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

// The knowledge boolean type and its two values.
struct QorRwe {
  typedef unsigned char Boolean;
  static constexpr Boolean False = 0;
  static constexpr Boolean True = 1;
};

// Style bits of parameter editor frames (dialog area).
enum : int { QorRweWithSpinner = 0x1, QorRweNoLabel = 0x2 };

// User-access levels: 0 internal (hidden, not editable), 1 shown read-only, 2 and 3 shown and editable
// (3 also listed with the parameters of its feature). Programmatic reads and writes never check them.
enum : int { QorRweAccessInternal = 0, QorRweAccessReadOnly = 1, QorRweAccessEditable = 2, QorRweAccessListed = 3 };

// Selectors of a parameter's relation list.
enum : int { QorRweRelationsAll = 0, QorRweRelationsOutput = 2 };

class QorIRweParm;
class QorIRweParm_var;
class QorIRweRelation;
class QorIRweRelation_var;
class QorIRweRelationExp;
class QorIRweRelationExp_var;
class QorIDesignTable;
class QorIDesignTable_var;
class QorIDataSheet;
class QorIDataSheet_var;
class QorIParmManipulator;
class QorIParmManipulator_var;
class QorIParmPublisher;
class QorIParmPublisher_var;
class QorIRweMagnitude;
class QorIRweMagnitude_var;
class QorIRelationSet;
class QorIRelationSet_var;

using QorListValQorIRweParm_var = QorListVal<QorIRweParm_var>;
using QorListValQorIRweRelation_var = QorListVal<QorIRweRelation_var>;

// Catalogue of the knowledge messages.
#define QOR_KWE_CATALOG "QorLiteralFeatures"
#pragma GCC visibility pop
