// Tree navigation of legacy models (the model master lists its solids and tolerancing sets), tolerancing
// documents on products, tree nodes and graph adapters of tolerancing objects.
#include <cstring>
#include <memory>
#include <set>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorTPSInterfaces/QorITPSPurify.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "TpsLegacyFeatures/QorTPSSetGraph.h"

// Answers the navigation tree's questions about legacy objects: which children an object has, how
// its node looks, and which tolerancing sets a product reaches. The classes are extensions bound
// to the type names in their registration macros, so the adapters find the object they serve
// through GetImpl(), while the node extensions take it from the instance passed to them.
// Identifier and child lists are allocated anew on each call and handed to the caller. GetSets on
// a product recurses through QorITPSDocument with one list and one static guard shared by the
// nested calls.
class QorETPSGraphMaster : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorETPSGraphMaster)
public:
  QorListValQorUnicodeString* GetIdentificators();
  QorListValQorBaseUnknown_var* GetChildren();
};
QOR_IMPLEMENT_CLASS(QorETPSGraphMaster, QorBaseUnknown, QorKindCodeExtension, "Qor_1000_1", "TpsLegacyFeatures")
QOR_TIE(QorINavigateModel, QorETPSGraphMaster)

QorListValQorUnicodeString* QorETPSGraphMaster::GetIdentificators()
{
  auto* list = new QorListValQorUnicodeString;
  // Only a QorImplementationOrvex has the slot that leads to a model. With another implementation
  // object, or no model for the slot, the result is an empty list, not null.
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(GetImpl());
  Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
  if (model)
    for (int32_t e : Lgv::MasterChildren(*model)) list->Append(QorUnicodeString(model->Find(e)->name.c_str()));
  return list;
}

QorListValQorBaseUnknown_var* QorETPSGraphMaster::GetChildren()
{
  auto* list = new QorListValQorBaseUnknown_var;
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(GetImpl());
  Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
  // A child that cannot be bound is skipped, so this list can be shorter than the one from
  // GetIdentificators and the two must not be matched by index. QorAdopt hands the bound reference
  // to the handle, hence no release here.
  if (model)
    for (int32_t e : Lgv::MasterChildren(*model))
      if (QorBaseUnknown* bound = QorIABindInterface(e, "QorBaseUnknown", model->slot))
        list->Append(QorBaseUnknown_var(bound, QorAdopt));
  return list;
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The services of a class name as interface I, or null (a reference for the caller).
template <class I>
I* CreateService(const char* className)
{
  void* out = nullptr;
  if (FAILED(QorCreateClassInstance(className, I::ClassId(), &out)) || !out) return nullptr;
  return static_cast<I*>(static_cast<QorBaseUnknown*>(out));
}

// The same single entry whatever the object, in a new list each time because the callers pass it
// on as their own result.
QorListValQorUnicodeString* Toto()
{
  auto* list = new QorListValQorUnicodeString;
  list->Append(QorUnicodeString("toto"));
  return list;
}

}  // namespace

// Products as tolerancing documents: the sets of an assembly's children, else of the linked document.
class QorETPSDocumentProd : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorETPSDocumentProd)
public:
  QorETPSDocumentProd() { QorTPSPurifyProbe("QorETPSDocumentProd", 1); }
  ~QorETPSDocumentProd() override { QorTPSPurifyProbe("QorETPSDocumentProd", 0); }
  HRESULT GetSets(QorITPSList** ioSets);
};
QOR_IMPLEMENT_CLASS(QorETPSDocumentProd, QorExtensionAdapter, QorKindDataExtension, "QorProduct", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSDocumentProd, "ASMPRODUCT")
QOR_TIE(QorITPSDocument, QorETPSDocumentProd)

HRESULT QorETPSDocumentProd::GetSets(QorITPSList** ioSets)
{
  if (!ioSets) return E_FAIL;
  // A list passed in is kept, which lets one list travel through the whole recursion; only a null
  // one is created. This method adds no set itself: it passes the list to the children or to the
  // linked document.
  if (!*ioSets && (FAILED(QorCreateQorITPSList(nullptr, ioSets)) || !*ioSets)) return E_FAIL;
  QorBaseUnknown* object = GetImpl();
  if (!object) return E_FAIL;
  // A product asked again while its own sets are gathered (a leaf product whose linked document is its
  // own, a structure that loops) adds nothing.
  static std::set<QorBaseUnknown*> gathering;
  if (!gathering.insert(object).second) return S_OK;
  // Declared only after the insertion succeeded: set up earlier, it would let the early return
  // above erase the outer call's entry. Its destructor removes the object on every later return,
  // so the product can be gathered again by the next request.
  struct Leave {
    QorBaseUnknown* o;
    ~Leave() { gathering.erase(o); }
  } leave{object};

  QorBaseUnknown_var product(object);
  // The type name is compared exactly, so only a "QorProduct" is replaced by the root product of
  // its document; an "ASMPRODUCT" is navigated directly. The linked document further down is still
  // asked of the original object.
  if (std::strcmp(object->IsA(), "QorProduct") == 0)
    product = QorBaseUnknown_var(PrdGiveDocRootProduct(object), QorAdopt);
  QorIAsmNavigateStruct_var structure(product);
  if (!structure) return E_FAIL;
  std::unique_ptr<QorListValQorBaseUnknown_var> children(structure->ListChildren());
  // A child list, even an empty one, settles the matter: the linked document is read only when
  // ListChildren gives null. Results of the children are not looked at, so one that fails does not
  // stop the others.
  if (children) {
    // QorListVal lists count from 1, unlike the QorITPSList loops below, which count from 0.
    for (int i = 1; i <= children->Size(); ++i)
      if (QorITPSDocument_var child = QorITPSDocument_var((*children)[i])) child->GetSets(ioSets);
    return S_OK;
  }
  QorILinkableObject_var linked;
  if (QorIProduct_var p = QorIProduct_var(object)) p->GetLinkedDocument(linked, nullptr);
  // With nothing linked, impl stays null, no document is found, and the call succeeds with the
  // list unchanged.
  QorBaseUnknown* impl = linked ? linked->GetImpl() : nullptr;
  if (QorITPSDocument_var document = QorITPSDocument_var(impl)) document->GetSets(ioSets);
  return S_OK;
}

// Node extensions: selection kept on the node, the look their own.
class QorETPSNodeBase : public QorExtensionAdapter {
public:
  // The flag lives in the instance, so one extension object needs no selection state of its own. A
  // null instance is ignored here and reads as 0 in IsElemSelected.
  void SelectElem(QorNavigInstance* iInstance, int iSelected)
  {
    if (iInstance) iInstance->SetSelected(iSelected);
  }
  int IsElemSelected(QorNavigInstance* iInstance) { return iInstance ? iInstance->IsSelected() : 0; }
};

// Tree nodes of legacy tolerances and simple texts: the type's image and name.
class QorETPSGraphNode : public QorETPSNodeBase {
  QOR_DECLARE_CLASS(QorETPSGraphNode)
public:
  QorETPSGraphNode() { QorTPSPurifyProbe("QorETPSGraphNode", 1); }
  ~QorETPSGraphNode() override { QorTPSPurifyProbe("QorETPSGraphNode", 0); }
  void UpdateElem(QorNavigInstance* iInstance)
  {
    QorITPS_var tps(iInstance ? iInstance->GetObject() : nullptr);
    if (!tps) return;
    // The service is created for this one update and released as soon as both texts are read,
    // before the node is touched.
    QorITPSServices* services = CreateService<QorITPSServices>("QorTPSServicesImpl");
    if (!services) return;
    QorUnicodeString name, resource;
    services->GetTypeName(tps, name);
    services->GetTypeResource(tps, resource);
    services->Release();
    QorIGraphNode_var node(iInstance);
    if (!node) return;
    // The checks that can end the update lie above this line, so a node is either left as it was
    // or reset and filled again.
    node->Reset(0);
    node->SetImage(resource);
    QorListValQorUnicodeString texts;
    texts.Append(name);
    node->SetTexts(texts);
  }
};
QOR_IMPLEMENT_CLASS(QorETPSGraphNode, QorExtensionAdapter, QorKindDataExtension, "QorTPSSimpleText_node",
                    "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSGraphNode, "Qor_151_1_node")
QOR_TIE(QorINavigModify, QorETPSGraphNode)

// Tree nodes of sets: their alias.
class QorETPSSetGraphNode : public QorETPSNodeBase {
  QOR_DECLARE_CLASS(QorETPSSetGraphNode)
public:
  QorETPSSetGraphNode() { QorTPSPurifyProbe("QorETPSSetGraphNode", 1); }
  ~QorETPSSetGraphNode() override { QorTPSPurifyProbe("QorETPSSetGraphNode", 0); }
  void UpdateElem(QorNavigInstance* iInstance)
  {
    QorIGraphNode_var node(iInstance);
    // This test also covers a null instance, which is why iInstance is dereferenced below without
    // one of its own.
    if (!node) return;
    node->Reset(0);
    // An object without an alias leaves the node reset and without texts from here; no image is
    // set in either case.
    if (QorIAlias_var alias = QorIAlias_var(iInstance->GetObject())) {
      QorListValQorUnicodeString texts;
      texts.Append(alias->GetAlias());
      node->SetTexts(texts);
    }
  }
};
QOR_IMPLEMENT_CLASS(QorETPSSetGraphNode, QorExtensionAdapter, QorKindDataExtension, "Qor_*TOLERANC_TOLP_node",
                    "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSSetGraphNode, "QorTPSSet_node")
QOR_EXTENSION_OF(QorETPSSetGraphNode, "Qor_*TOLERANC_TOLA_node")
QOR_TIE(QorINavigModify, QorETPSSetGraphNode)

// Graph adapters of legacy tolerances and simple texts: a simple datum shows its datum targets.
class QorETPSGraphBase : public QorBaseUnknown {
public:
  explicit QorETPSGraphBase(const char* iClassName) : _className(iClassName) { QorTPSPurifyProbe(_className, 1); }
  ~QorETPSGraphBase() override { QorTPSPurifyProbe(_className, 0); }
  QorETPSGraphBase(const QorETPSGraphBase&) = delete;
  QorETPSGraphBase& operator=(const QorETPSGraphBase&) = delete;
  QorListValQorUnicodeString* GetIdentificators() { return Toto(); }
  QorListValQorBaseUnknown_var* GetChildren()
  {
    auto* children = new QorListValQorBaseUnknown_var;
    // Objects that do not answer QorITPSDatumSimple give a null handle and so an empty child list.
    QorITPSDatumSimple_var datum(GetImpl());
    QorITPSList* targets = nullptr;
    if (datum && SUCCEEDED(datum->GetDatumTargets(&targets)) && targets) {
      int count = 0;
      targets->Count(&count);
      for (int i = 0; i < count; ++i) {
        QorBaseUnknown* item = nullptr;
        targets->Item(i, &item);
        if (!item) continue;
        QorBaseUnknown* impl = item->GetImpl();
        // The implementation object is listed in preference to the interface pointer. The handle
        // takes its own reference here, so this must come before the release of the one that Item
        // gave.
        children->Append(QorBaseUnknown_var(impl ? impl : item));
        item->Release();
      }
      targets->Release();
    }
    return children;
  }

private:
  // Kept as a bare pointer and read again in the destructor, so the text must outlive the object;
  // the derived classes pass string literals.
  const char* _className;
};

// Behaves like QorETPSGraphCuv but is a separate class because the registration differs: this one
// serves "Qor_151_1" through QorINavigateModel, the other "QorTPSSimpleText" through
// QorINavigateObject.
class QorETPSGraphLgv : public QorETPSGraphBase {
  QOR_DECLARE_CLASS(QorETPSGraphLgv)
public:
  QorETPSGraphLgv() : QorETPSGraphBase("QorETPSGraphLgv") {}
};
QOR_IMPLEMENT_CLASS(QorETPSGraphLgv, QorBaseUnknown, QorKindCodeExtension, "Qor_151_1", "TpsLegacyFeatures")
QOR_TIE(QorINavigateModel, QorETPSGraphLgv)

class QorETPSGraphCuv : public QorETPSGraphBase {
  QOR_DECLARE_CLASS(QorETPSGraphCuv)
public:
  QorETPSGraphCuv() : QorETPSGraphBase("QorETPSGraphCuv") {}
};
QOR_IMPLEMENT_CLASS(QorETPSGraphCuv, QorBaseUnknown, QorKindCodeExtension, "QorTPSSimpleText", "TpsLegacyFeatures")
QOR_TIE(QorINavigateObject, QorETPSGraphCuv)

// Graph adapter of current-generation sets.
class QorETPSSetGraphCuv : public QorTPSSetGraph {
  QOR_DECLARE_CLASS(QorETPSSetGraphCuv)
public:
  QorETPSSetGraphCuv() { QorTPSPurifyProbe("QorETPSSetGraphCuv", 1); }
  ~QorETPSSetGraphCuv() override { QorTPSPurifyProbe("QorETPSSetGraphCuv", 0); }
};
// The identifiers and children come from QorTPSSetGraph; the class adds only the probe calls and
// this binding to "QorTPSSet".
QOR_IMPLEMENT_CLASS(QorETPSSetGraphCuv, QorBaseUnknown, QorKindCodeExtension, "QorTPSSet", "TpsLegacyFeatures")
QOR_TIE(QorINavigateObject, QorETPSSetGraphCuv)
