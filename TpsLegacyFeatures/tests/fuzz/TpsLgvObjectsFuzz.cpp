// Model files from outside, seen through the tolerancing objects: every element of a loaded model is bound and
// asked every tolerancing interface; the sets walk their administrators; then the model is closed while the
// objects are still held and they are asked again. Nothing may crash, loop or read freed data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Kernbase/QorHandle.h"
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

void Ask(QorBaseUnknown* o)
{
  if (QorITPSSemanticValidity_var s = QorITPSSemanticValidity_var(o)) {
    int n = 0;
    const IID** list = nullptr;
    if (SUCCEEDED(s->GetInterfaces(&n, &list))) delete[] list;
  }
  wchar_t* text = nullptr;
  if (QorITPSDatum_var d = QorITPSDatum_var(o))
    if (SUCCEEDED(d->GetLabel(&text))) delete[] text;
  if (QorITPSText_var t = QorITPSText_var(o))
    if (SUCCEEDED(t->GetText(&text))) delete[] text;
  if (QorITPSFlagNote_var t = QorITPSFlagNote_var(o))
    if (SUCCEEDED(t->GetText(&text))) delete[] text;
  QorITPSList* list = nullptr;
  if (QorITPSDatumSimple_var d = QorITPSDatumSimple_var(o)) d->GetDatumTargets(&list);
  if (QorITPSBasicDim_var b = QorITPSBasicDim_var(o)) {
    if (list) list->Release();
    list = nullptr;
    b->GetLinkedComponents(&list);
  }
  if (list) list->Release();
  list = nullptr;
  if (QorITPSSet_var s = QorITPSSet_var(o)) s->GetComponents(&list);
  if (list) list->Release();
  list = nullptr;
  if (QorITPSView_var v = QorITPSView_var(o)) v->GetComponents(&list);
  if (list) list->Release();
  if (QorITPSMaterialCondition_var m = QorITPSMaterialCondition_var(o)) {
    int code = 0;
    m->GetMaterialCondition(&code, nullptr);
  }
  if (QorITTRS_var t = QorITTRS_var(o)) {
    QorListValQorBaseUnknown_var parts;
    t->GetComposingTTRS(parts);
    for (int i = 1; i <= parts.Size(); ++i) {
      QorBaseUnknown_var surface;
      QorPoint_var point;
      QorLine_var line;
      QorPlane_var plane;
      if (QorIRGE_var r = QorIRGE_var(parts[i])) {
        r->GetSurface(surface);
        r->GetGeometry(point, line, plane);
      }
    }
    t->IsUnmarked();
    t->GetEnvelopeState();
    QorTPSTTRSServices::GetUserTolerances(o);
  }
  if (QorITechProdSpecification_var p = QorITechProdSpecification_var(o)) {
    p->GetTolerancedElement();
    p->GetDefaultTolerances();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string error;
  int32_t slot = Lgv::LoadModelText(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!slot) return 0;
  std::vector<QorBaseUnknown_var> held;
  for (const auto& [n, e] : Lgv::Session::Get().FindModel(slot)->elements) {
    QorBaseUnknown_var o(QorIABindInterface(n, "QorBaseUnknown", slot), QorAdopt);
    Ask(o);
    held.push_back(o);
  }
  Lgv::Session::Get().CloseAll();
  for (QorBaseUnknown_var& o : held) Ask(o);
  held.clear();
  if (QorTPSLgvDataAdministrator::Count() != 0) __builtin_trap();
  return 0;
}
