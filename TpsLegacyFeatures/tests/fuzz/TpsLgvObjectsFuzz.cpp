// Model files from outside, seen through the tolerancing objects: every element of a loaded model is bound and
// asked every tolerancing interface and drawn in 2D and 3D (a set's block laid out too); the sets walk their
// administrators; then the model is closed while the objects are still held and they are asked again. Nothing
// may crash, loop, read freed data or place a representation at a position that is not a number.
#include <cmath>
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
#include "QorTPS2DGeoVisu.h"
#include "QorVisualization/Qor2DRep.h"
#include "QorVisualization/QorIVisu.h"
#include "TpsLegacyFeatures/QorTPS2DReps.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"

namespace {

// Every placement and box of a representation tree is a number.
void CheckFinite(const QorRep* iRep)
{
  if (!iRep) return;
  if (auto* bag = dynamic_cast<const Qor2DBagRep*>(iRep); bag && bag->HasMatrix())
    if (!std::isfinite(bag->GetMatrix().Get(0, 2)) || !std::isfinite(bag->GetMatrix().Get(1, 2))) __builtin_trap();
  if (auto* tps = dynamic_cast<const QorTPS2DBagRep*>(iRep))
    for (double v : {tps->minX, tps->maxX, tps->minY, tps->maxY})
      if (!std::isfinite(v)) __builtin_trap();
  for (int i = 1; i <= iRep->GetChildCount(); ++i) CheckFinite(iRep->GetChild(i));
}

// The 2D display is kept (the set blocks lay out the kept rows and tolerances), the 3D one built and dropped.
void Draw(QorBaseUnknown* o)
{
  if (QorITPS2DGeoVisu_var visu = QorITPS2DGeoVisu_var(o)) CheckFinite(visu->GetRep());
  if (QorI3DGeoVisu_var visu = QorI3DGeoVisu_var(o))
    if (QorRep* rep = visu->BuildRep()) rep->Destroy();
}

void LayOut(QorBaseUnknown* o)
{
  if (!QorITPSSet_var(o)) return;
  auto* block = new QorTPS2DBagRep;
  QorTPSLayOutSetBlock(block, o, 8);
  CheckFinite(block);
  block->Destroy();
}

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
    Draw(o);
    held.push_back(o);
  }
  for (QorBaseUnknown_var& o : held) LayOut(o);
  Lgv::Session::Get().CloseAll();
  for (QorBaseUnknown_var& o : held) Ask(o);
  held.clear();
  if (QorTPSLgvDataAdministrator::Count() != 0) __builtin_trap();
  return 0;
}
