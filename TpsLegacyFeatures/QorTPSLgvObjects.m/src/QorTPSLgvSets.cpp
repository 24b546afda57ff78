// Legacy tolerancing sets, the model master as tolerancing document, views and aliases, and the condition
// functions of legacy objects.
#include <cstring>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "LegacyModel/LgvProcedural.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "QorTPSLgvBinding.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"
#include "TpsLegacyFeatures/QorTPSSetGraph.h"

using namespace QorTPSLgv;

// Starts at 1, and with any value but 0 QorETPSSetGraphLgv gives an empty list of children. The
// set graph reads it again on each call, so a change takes effect at once.
int QorTPSVisuState = 1;

namespace {

// Semantic validity of an object, or null (a reference for the caller).
QorITPSSemanticValidity* Semantic(QorBaseUnknown* object)
{
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_QorITPSSemanticValidity, &out)) || !out) return nullptr;
  // The void pointer is first taken as QorBaseUnknown and only then cast down to the interface.
  // The other queries in this file take the same two steps, and a direct cast would skip the
  // pointer adjustment the compiler makes between the two types.
  return static_cast<QorITPSSemanticValidity*>(static_cast<QorBaseUnknown*>(out));
}

// Adds the item at the end of the list: positions count from 0, so the current count is the first
// free one. Callers release their own reference right after this call and rely on the list to keep
// the item.
HRESULT Append(QorITPSList* list, QorBaseUnknown* item)
{
  int count = 0;
  list->Count(&count);
  return list->AddAt(count, item);
}

}  // namespace

// Answers 1 when the supertype or the type of the object equals the given identifier, otherwise 0.
// An object that is null or has no semantic validity also gives 0. Both pointers start as null, so
// a value that is not delivered simply does not match. The contents of the identifiers are
// compared, not their addresses.
extern "C" int QorTPSConditionsType(QorBaseUnknown* iObject, const IID& iIID)
{
  QorITPSSemanticValidity* semantic = Semantic(iObject);
  if (!semantic) return 0;
  const IID* super = nullptr;
  const IID* type = nullptr;
  semantic->GetSuperType(&super);
  semantic->GetType(&type);
  semantic->Release();
  return (super && std::memcmp(super, &iIID, sizeof(IID)) == 0) ||
                 (type && std::memcmp(type, &iIID, sizeof(IID)) == 0)
             ? 1
             : 0;
}

// Answers 1 when the identifier is among the interfaces listed by the semantic validity, leaving
// out the first two entries. With a count of 5, entries 2, 3 and 4 are compared; with a count of 2
// or less the answer is 0.
extern "C" int QorTPSConditionsBehavior(QorBaseUnknown* iObject, const IID& iIID)
{
  QorITPSSemanticValidity* semantic = Semantic(iObject);
  if (!semantic) return 0;
  int count = 0;
  const IID** interfaces = nullptr;
  int found = 0;
  if (SUCCEEDED(semantic->GetInterfaces(&count, &interfaces)) && interfaces) {
    for (int i = 2; i < count && !found; ++i)
      found = interfaces[i] && std::memcmp(interfaces[i], &iIID, sizeof(IID)) == 0;
  }
  // The array belongs to this function, the identifiers it points at do not. Deleting null is
  // allowed, so this line also serves the case where no array was given.
  delete[] interfaces;
  semantic->Release();
  return found;
}

// Returns the number of the element that gt3qpl links to this one, not just a yes or no. Zero
// covers an object without an element, a failed call and a missing link alike.
extern "C" int QorTPSConditionsView(QorBaseUnknown* iObject)
{
  int32_t element = ElementOf(iObject);
  if (!element) return 0;
  int32_t model = kCurrentModel, linked = 0, error = 0;
  if ((gt3qpl(&model, &element, &linked, &error) & 1) || error) return 0;
  return linked;
}

// ---------------------------------------------------------------------------------------------------------
// The model master as tolerancing document.
class QorETPSDocumentMaster : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETPSDocumentMaster)
public:
  QorETPSDocumentMaster() { QorTPSPurifyProbe("QorETPSDocumentMaster", 1); }
  ~QorETPSDocumentMaster() override { QorTPSPurifyProbe("QorETPSDocumentMaster", 0); }
  // Appends the children of the document object that answer QorITPSComponent and leaves entries
  // already in the list alone. If the caller passes a null list, one is created and stays with the
  // caller, even when a later step returns E_FAIL. Children without the interface are skipped and
  // are no error.
  HRESULT GetSets(QorITPSList** ioSets);
};
QOR_IMPLEMENT_CLASS(QorETPSDocumentMaster, QorExtensionAdapter, QorKindDataExtension, "Qor_1000_1",
                    "TpsLegacyFeatures")
QOR_TIE(QorITPSDocument, QorETPSDocumentMaster)

HRESULT QorETPSDocumentMaster::GetSets(QorITPSList** ioSets)
{
  if (!ioSets) return E_FAIL;
  if (!*ioSets && (FAILED(QorCreateQorITPSList(nullptr, ioSets)) || !*ioSets)) return E_FAIL;
  QorBaseUnknown* object = GetImpl();
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_QorINavigateModel, &out)) || !out) return E_FAIL;
  auto* navigation = static_cast<QorINavigateModel*>(static_cast<QorBaseUnknown*>(out));
  QorListValQorBaseUnknown_var* children = navigation->GetChildren();
  navigation->Release();
  if (!children) return E_FAIL;
  // This list counts from 1 up to and including Size, unlike QorITPSList, where Append uses
  // positions from 0.
  for (int i = 1; i <= children->Size(); ++i) {
    void* component = nullptr;
    if ((*children)[i] && SUCCEEDED((*children)[i]->QueryInterface(IID_QorITPSComponent, &component)) && component) {
      Append(*ioSets, static_cast<QorBaseUnknown*>(component));
      // QueryInterface gave a reference of our own. It is dropped here once the list has the
      // component, otherwise each call would leak one reference per set.
      static_cast<QorBaseUnknown*>(component)->Release();
    }
  }
  // GetChildren hands over a list allocated with new, as QorETPSSetGraphLgv::GetChildren shows for
  // a refused set, so it is deleted here.
  delete children;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Tolerancing sets: their tolerances, from the data administrator of the set.
class QorETPSSetLgv : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETPSSetLgv)
public:
  QorETPSSetLgv() { QorTPSPurifyProbe("QorETPSSetLgv", 1); }
  ~QorETPSSetLgv() override
  {
    QorTPSPurifyProbe("QorETPSSetLgv", 0);
    QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(_administrator);
  }
  // A copy would hold the same administrator pointer, and the two destructors would release it
  // twice.
  QorETPSSetLgv(const QorETPSSetLgv&) = delete;
  QorETPSSetLgv& operator=(const QorETPSSetLgv&) = delete;
  HRESULT Reserved1(void*) { return E_FAIL; }
  // Appends the tolerances of the set in the order of the administrator's link chain. Links
  // without an object, or whose object does not answer QorITPSComponent, are passed over.
  HRESULT GetComponents(QorITPSList** ioComponents);

private:
  // Fetched at the first GetComponents and kept until the destructor gives it back. It stays null
  // if no one asked or if none could be given, and in the second case the next call tries again.
  TPSLgvAdministrator* _administrator = nullptr;
};
QOR_IMPLEMENT_CLASS(QorETPSSetLgv, QorExtensionAdapter, QorKindDataExtension, "Qor_*TOLERANC_TOLP",
                    "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSSetLgv, "Qor_*TOLERANC_TOLA")
QOR_TIE(QorITPSComponent, QorETPSSetLgv)
QOR_TIE(QorITPSSet, QorETPSSetLgv)

HRESULT QorETPSSetLgv::GetComponents(QorITPSList** ioComponents)
{
  if (!ioComponents) return E_FAIL;
  if (!*ioComponents && (FAILED(QorCreateQorITPSList(nullptr, ioComponents)) || !*ioComponents)) return E_FAIL;
  if (!_administrator) _administrator = QorTPSLgvDataAdministrator::GiveLgvAdministrator(GetImpl());
  // A set without an administrator counts as a set without tolerances: the caller gets S_OK and
  // the list as it stood.
  if (!_administrator) return S_OK;
  for (TPSLgvToleranceLink* l = _administrator->toleranceLinks; l; l = l->next) {
    void* component = nullptr;
    if (l->object && SUCCEEDED(l->object->QueryInterface(IID_QorITPSComponent, &component)) && component) {
      Append(*ioComponents, static_cast<QorBaseUnknown*>(component));
      static_cast<QorBaseUnknown*>(component)->Release();
    }
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Tree children of a legacy set: shown only while a browser command runs, for a model with a valid project.
class QorETPSSetGraphLgv : public QorTPSSetGraph {
  QOR_DECLARE_CLASS(QorETPSSetGraphLgv)
public:
  QorETPSSetGraphLgv() { QorTPSPurifyProbe("QorETPSSetGraphLgv", 1); }
  ~QorETPSSetGraphLgv() override
  {
    QorTPSPurifyProbe("QorETPSSetGraphLgv", 0);
    QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(_administrator);
  }
  QorETPSSetGraphLgv(const QorETPSSetGraphLgv&) = delete;
  QorETPSSetGraphLgv& operator=(const QorETPSSetGraphLgv&) = delete;
  QorListValQorUnicodeString* GetIdentificators() { return QorTPSSetGraph::GetIdentificators(); }
  // A refused set gives a new empty list, not null. QorETPSDocumentMaster::GetSets shows how
  // callers of this interface behave: they treat null as a failure and delete the list they
  // receive.
  QorListValQorBaseUnknown_var* GetChildren()
  {
    if (!Check()) return new QorListValQorBaseUnknown_var;
    return QorTPSSetGraph::GetChildren();
  }

private:
  // The display state is tested first, so no administrator is fetched while children are hidden.
  // The project flag is read on each call and is not remembered here.
  bool Check()
  {
    if (QorTPSVisuState != 0) return false;
    if (!_administrator) _administrator = QorTPSLgvDataAdministrator::GiveLgvAdministrator(GetImpl());
    return _administrator && _administrator->projectValid;
  }
  TPSLgvAdministrator* _administrator = nullptr;
};
QOR_IMPLEMENT_CLASS(QorETPSSetGraphLgv, QorTPSSetGraph, QorKindDataExtension, "Qor_*TOLERANC_TOLP",
                    "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSSetGraphLgv, "Qor_*TOLERANC_TOLA")
QOR_TIE(QorINavigateModel, QorETPSSetGraphLgv)

// ---------------------------------------------------------------------------------------------------------
// Legacy views: the tolerances whose first annotation lies in the view.
class QorETPSView : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETPSView)
public:
  QorETPSView() = default;
  ~QorETPSView() override { QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(_administrator); }
  QorETPSView(const QorETPSView&) = delete;
  QorETPSView& operator=(const QorETPSView&) = delete;
  // Goes from the view to its solid, from there to the set, and then through all tolerances of
  // that set, keeping those whose first annotation is held by this view. An object without a
  // legacy implementation gives E_NOINTERFACE, whereas a view with no solid or set gives S_OK and
  // an unchanged list.
  HRESULT GetComponents(QorITPSList** ioComponents);

private:
  TPSLgvAdministrator* _administrator = nullptr;
};
QOR_IMPLEMENT_CLASS(QorETPSView, QorExtensionAdapter, QorKindDataExtension, "Qor_4_1", "TpsLegacyFeatures")
QOR_TIE(QorITPSView, QorETPSView)

HRESULT QorETPSView::GetComponents(QorITPSList** ioComponents)
{
  if (!ioComponents) return E_FAIL;
  if (!*ioComponents && (FAILED(QorCreateQorITPSList(nullptr, ioComponents)) || !*ioComponents)) return E_FAIL;
  QorImplementationOrvex* orvex = Orvex(GetImpl());
  if (!orvex) return E_NOINTERFACE;
  int32_t view = orvex->GetJele();
  int32_t model = kCurrentModel, error = 0;
  // The walk to the set is done only until an administrator has been obtained; later calls go
  // straight to the links.
  if (!_administrator) {
    int32_t solid = 0, set = 0;
    // The second call needs the solid found by the first, so the order matters; the short circuit
    // skips it when the first one fails.
    if ((gt3qpe(&model, &view, &solid, &error) & 1) || (t3grst1(&model, &solid, &set, &error) & 1)) return S_OK;
    QorBaseUnknown* bound = Bind(set, "QorBaseUnknown", model);
    if (!bound) return S_OK;
    _administrator = QorTPSLgvDataAdministrator::GiveLgvAdministrator(bound);
    // The bound set object was needed only to ask for the administrator, so its reference ends
    // here.
    bound->Release();
  }
  if (!_administrator) return S_OK;
  for (TPSLgvToleranceLink* l = _administrator->toleranceLinks; l; l = l->next) {
    void* component = nullptr;
    HRESULT rc = l->object ? l->object->QueryInterface(IID_QorITPSComponent, &component) : E_FAIL;
    // Eleven places are required: gt3rg2 clears all eleven and may fill ten annotations plus one
    // further element.
    int32_t sat = l->element, annotations[11] = {}, count = 0;
    if (!(gt3rg2(&model, &sat, annotations, &count, &error) & 1) && count > 0) {
      int32_t kind = 0, comparison = 0, maximum = 1, holder = 0, link = 0;
      // Only annotations[0] decides. If it lies in view 50 and the second one in view 60, the
      // tolerance is listed for 50 and not for 60.
      if (!(t3grcsa(&model, &annotations[0], &kind, &comparison, &maximum, &holder, &link, &error) & 1) &&
          SUCCEEDED(rc) && holder == view)
        Append(*ioComponents, static_cast<QorBaseUnknown*>(component));
    }
    // Released on each pass, whether the component was appended or not, because the query above
    // came before the test on the view.
    if (component) static_cast<QorBaseUnknown*>(component)->Release();
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------------
// Aliases of legacy TTRS and sets: the element's name.
class QorETPSAliasLgv : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETPSAliasLgv)
public:
  QorETPSAliasLgv() { QorTPSPurifyProbe("QorETPSAliasLgv", 1); }
  ~QorETPSAliasLgv() override { QorTPSPurifyProbe("QorETPSAliasLgv", 0); }
  // Accepted and ignored: the alias is always read from the element's name, so nothing set here
  // could be returned.
  void SetAlias(const QorUnicodeString&) {}
  QorUnicodeString GetAlias() { return ElementName(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorETPSAliasLgv, QorExtensionAdapter, QorKindDataExtension, "Qor_*TOLERANC_SING",
                    "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_TTRS")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_TTR1")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_TTR2")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_TTR3")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_PATT")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_PROF")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_TOLP")
QOR_EXTENSION_OF(QorETPSAliasLgv, "Qor_*TOLERANC_TOLA")
QOR_TIE(QorIAlias, QorETPSAliasLgv)
