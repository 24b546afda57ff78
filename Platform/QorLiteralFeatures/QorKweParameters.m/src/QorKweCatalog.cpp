// The knowledge types of "Literals.feat": the base types of parameters and relations, parameters,
// manipulators, relations, design tables and their data sheets, the literals root and the relation set.
#include "QorKweInternal.h"

#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <initializer_list>
#include <tuple>

namespace {
using AttrDecl = std::tuple<const char*, int, int>;  // name, kind (or tk_list), element kind

// Creates one start-up object with its attributes. A named parent is looked up in the same
// container and must have been declared before, or the call fails. A null parent makes a type
// without one.
HRESULT Declare(QorIContainer* cat, const char* type, const char* parent, std::initializer_list<AttrDecl> attributes)
{
  QorIContainer_var c(cat);
  QorISpecObject_var parentSu;
  if (parent && *parent) {
    parentSu = QorISpecObject_var(
        FindStartUp("QorISpecObject", QorUnicodeString(parent), QorUnicodeString(parent), c), QorAdopt);
    if (!parentSu) return E_FAIL;
  }
  // QorAdopt hands the reference from CreateStartUp to the smart variable, which releases it on
  // each way out.
  QorISpecObject_var su = QorISpecObject_var(
      CreateStartUp(QorUnicodeString(type), QorUnicodeString(type), "QorISpecObject", c,
                    QorUnicodeString(parent ? parent : ""), parentSu), QorAdopt);
  if (!su) return E_FAIL;
  for (auto& a : attributes) {
    int kind = std::get<1>(a);
    // The third field of the declaration, the element kind, is used for lists alone; other entries
    // carry 0 there.
    QorISpecAttribute* at = kind == tk_list ? su->AddAttribute(std::get<0>(a), tk_list, std::get<2>(a), 0)
                                            : su->AddAttribute(std::get<0>(a), kind, 0);
    if (!at) return E_FAIL;
    // The attribute comes back as a raw pointer with a reference of its own, which has to be given
    // up here.
    at->Release();
  }
  // Comes last, once all the attributes are in place.
  su->MakeDefinitionReady();
  return S_OK;
}
}  // namespace

class QorKweCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorKweCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog);
};

// Ties the class to "Literals.feat" and, with the line below, makes BuildCatalog reachable through
// QorICatalogBuilder.
QOR_IMPLEMENT_CLASS(QorKweCatalog, QorBaseUnknown, QorKindCodeExtension, "Literals.feat", "QorLiteralFeatures")
QOR_TIE(QorICatalogBuilder, QorKweCatalog)

HRESULT QorKweCatalog::BuildCatalog(QorIContainer* cat)
{
  using namespace QorKwe;
  HRESULT hr = S_OK;
  // A failure does not stop the build: the remaining types are still tried, and the last failing
  // code is what the method returns.
  auto step = [&](HRESULT r) {
    if (FAILED(r)) hr = r;
  };
  // The base type of parameters is always a dependency of the features that hold or read one.
  step(Declare(cat, "Literal", nullptr, {}));
  // Declared here because kRelationType below names it as parent; "Literal" comes first for
  // kParmType in the same way.
  step(Declare(cat, "Relation", nullptr, {}));
  QorSpecDeclareDependencyType(QorUnicodeString("Literal"));
  step(Declare(cat, kManipulatorType, nullptr,
               {{aLow, tk_double, 0}, {aLowIncluded, tk_integer, 0}, {aHigh, tk_double, 0},
                {aHighIncluded, tk_integer, 0}, {aHasRange, tk_integer, 0}, {aStep, tk_double, 0},
                {aHasStep, tk_integer, 0}}));
  step(Declare(cat, kParmType, "Literal",
               {{aValue, tk_double, 0}, {aText, tk_string, 0}, {aUserAccess, tk_integer, 0},
                {aEditorOption, tk_integer, 0}, {aManipulator, tk_component, 0}}));
  // One type per magnitude, numbered 1 to 6. They add no attributes and differ from kParmType by
  // name, and must come after it.
  for (int k = 1; k <= 6; ++k) step(Declare(cat, ParmType(QorKweMagnitude(k)), kParmType, {}));
  // Holds what formulas, linear relations and design tables have in common, so it precedes all
  // three.
  step(Declare(cat, kRelationType, "Relation",
               {{aComment, tk_string, 0}, {aText, tk_string, 0}, {aAlias, tk_string, 0}, {aActive, tk_integer, 0},
                {aOption, tk_integer, 0}, {aOutput, tk_specobject, 0}, {aInputs, tk_list, tk_specobject}}));
  step(Declare(cat, kFormulaType, kRelationType, {{aBody, tk_string, 0}}));
  step(Declare(cat, kLinearType, kRelationType, {{aFactor, tk_double, 0}, {aOffset, tk_double, 0}}));
  // The cells are one flat list of strings, like the cells ParseText collects, so the row count is
  // stored beside them.
  step(Declare(cat, kSheetType, nullptr,
               {{aFilePath, tk_string, 0}, {aColumnNames, tk_list, tk_string}, {aColumnUnits, tk_list, tk_string},
                {aRowCount, tk_integer, 0}, {aCells, tk_list, tk_string}}));
  step(Declare(cat, kTableType, kRelationType,
               {{aFilePath, tk_string, 0}, {aSheet, tk_component, 0}, {aBoundColumns, tk_list, tk_string},
                {aBoundParms, tk_list, tk_specobject}, {aCurrentRow, tk_integer, 0}, {aYesNo, tk_integer, 0}}));
  step(Declare(cat, kSetType, nullptr, {{aRelations, tk_list, tk_specobject}}));
  step(Declare(cat, kRootType, nullptr, {{aParameters, tk_list, tk_component}, {aRelationSet, tk_component, 0}}));
  // S_OK only if every declaration succeeded.
  return hr;
}
