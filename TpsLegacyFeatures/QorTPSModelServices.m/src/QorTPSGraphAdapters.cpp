// Tree navigation of legacy models: the model master lists its solids and tolerancing sets.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"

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
  if (model)
    for (int32_t e : Lgv::MasterChildren(*model))
      if (QorBaseUnknown* bound = QorIABindInterface(e, "QorBaseUnknown", model->slot))
        list->Append(QorBaseUnknown_var(bound, QorAdopt));
  return list;
}
