// "model" documents: a legacy model of the store per document, its master the document's root.
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorTie.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

namespace {

// The legacy model of each open "model" document.
std::map<QorDocument*, int32_t>& Models()
{
  static std::map<QorDocument*, int32_t> models;
  return models;
}

// The model father of a bound object connected to no other: its model's master, whose subscribers (the
// document's root) thus see the model's events.
QorBaseUnknown* MasterOf(QorBaseUnknown* iObject)
{
  auto* orvex = dynamic_cast<QorImplementationOrvex*>(iObject);
  Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
  if (!model || orvex->GetJele() == 1) return nullptr;
  QorBaseUnknown* master = QorIABindInterface(1, "QorBaseUnknown", model->slot);
  if (master) master->Release();  // the store keeps it
  return master;
}

HRESULT Attach(QorDocument* doc, int32_t slot)
{
  QorSetModelFatherRule(&MasterOf);
  QorBaseUnknown* master = QorIABindInterface(1, "QorBaseUnknown", slot);
  if (!master) {
    Lgv::Session::Get().CloseModel(slot);
    return E_FAIL;
  }
  Models()[doc] = slot;
  HRESULT rc = doc->AddRoot(master);
  master->Release();
  // A legacy plant model: its root container holds the plant's root container.
  Lgv::Model* model = Lgv::Session::Get().FindModel(slot);
  bool plant = false;
  if (model)
    for (const auto& [n, e] : model->elements) plant = plant || (e.type == Lgv::PlantType && e.subtype == Lgv::PlantContainer);
  if (SUCCEEDED(rc) && plant) {
    QorIContainer* root = doc->GetRootContainer();
    QorIFactoryOfContainers_var factory(static_cast<QorBaseUnknown*>(root));
    if (root) root->Release();
    QorBaseUnknown* made = factory ? factory->CreateContainer("QorLgvPlantRoot", "QorIContainer", nullptr) : nullptr;
    if (made) made->Release();
  }
  return rc;
}

}  // namespace

class QorLgvModelDocument : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorLgvModelDocument)
public:
  // A new document: a new empty model (its master) made current.
  HRESULT BuildRoots(QorDocument* iDocument, const QorUnicodeString&)
  {
    if (!iDocument || Models().count(iDocument)) return E_FAIL;
    return Attach(iDocument, Lgv::Session::Get().NewModel());
  }
  HRESULT Load(QorDocument* iDocument, const QorUnicodeString& iPath, QorUnicodeString& oMessage)
  {
    if (!iDocument || Models().count(iDocument)) return E_FAIL;
    std::string error;
    int32_t slot = Lgv::LoadModelFile(iPath.ToUtf8(), error);
    if (!slot) {
      oMessage = QorUnicodeString(error.c_str());
      return E_FAIL;
    }
    return Attach(iDocument, slot);
  }
  HRESULT Save(QorDocument* iDocument, const QorUnicodeString& iPath, QorUnicodeString& oMessage)
  {
    auto it = Models().find(iDocument);
    Lgv::Model* model = it == Models().end() ? nullptr : Lgv::Session::Get().FindModel(it->second);
    if (!model) {
      oMessage = QorUnicodeString("no legacy model");
      return E_FAIL;
    }
    if (int rc = Lgv::SaveModelFile(*model, iPath.ToUtf8())) {
      oMessage = QorUnicodeString(std::strerror(rc));
      return E_FAIL;
    }
    model->path = iPath.ToUtf8();
    return S_OK;
  }
  // The model goes with its document: its bound objects are released.
  void Close(QorDocument* iDocument)
  {
    auto it = Models().find(iDocument);
    if (it == Models().end()) return;
    if (Lgv::Model* model = Lgv::Session::Get().FindModel(it->second))
      for (const auto& [n, object] : model->bound) QorForgetModelEvents(object);
    Lgv::Session::Get().CloseModel(it->second);
    Models().erase(it);
  }
};
QOR_IMPLEMENT_CLASS(QorLgvModelDocument, QorBaseUnknown, QorKindCodeExtension, "model", "LegacyModelDocument")
QOR_TIE(QorIDocumentFile, QorLgvModelDocument)
QOR_TIE(QorIDocumentRootBuilder, QorLgvModelDocument)

// The model master is the linkable root of its document and the container of the model's objects: the bound
// objects of every element, in element-number order, that answer an interface.
class QorLgvMasterLink : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorLgvMasterLink)
public:
  QorDocument* GetDocument()
  {
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(GetImpl());
    if (!orvex) return nullptr;
    for (const auto& [doc, slot] : Models())
      if (slot == orvex->GetSlot()) return doc;
    return nullptr;
  }
  QorUnicodeString GetContainerType() { return QorUnicodeString("QorLgvModel"); }
  QorListValQorBaseUnknown_var* ListMembers(const char* iInterface)
  {
    auto* list = new QorListValQorBaseUnknown_var;
    auto* orvex = dynamic_cast<QorImplementationOrvex*>(GetImpl());
    Lgv::Model* model = orvex ? Lgv::Session::Get().FindModel(orvex->GetSlot()) : nullptr;
    if (!model || !iInterface) return list;
    std::vector<int32_t> elements;
    for (const auto& [n, e] : model->elements) elements.push_back(n);
    for (int32_t n : elements)
      if (QorBaseUnknown* member = QorIABindInterface(n, iInterface, model->slot))
        list->Append(QorBaseUnknown_var(member, QorAdopt));
    return list;
  }
  HRESULT ListMembersHere(const char* iInterface, int& oCount, QorBaseUnknown**& oMembers)
  {
    std::unique_ptr<QorListValQorBaseUnknown_var> list(ListMembers(iInterface));
    oCount = list->Size();
    oMembers = oCount ? new QorBaseUnknown*[size_t(oCount)] : nullptr;
    for (int i = 1; i <= oCount; ++i) {
      oMembers[i - 1] = (*list)[i].Ptr();
      oMembers[i - 1]->AddRef();
    }
    return S_OK;
  }
  // Legacy objects are no specification objects.
  QorISpecObject* FindMemberByTag(unsigned int) { return nullptr; }
  QorISpecObject* FindMemberByName(const QorUnicodeString&) { return nullptr; }
};
QOR_IMPLEMENT_CLASS(QorLgvMasterLink, QorBaseUnknown, QorKindCodeExtension, "Qor_1000_1", "LegacyModelDocument")
QOR_TIE(QorILinkableObject, QorLgvMasterLink)
QOR_TIE(QorIContainer, QorLgvMasterLink)
