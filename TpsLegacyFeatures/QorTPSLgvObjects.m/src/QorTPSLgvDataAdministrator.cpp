// The shared overview of a legacy model's tolerancing data, one per key object.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorIUnknownList.h"
#include "LegacyModel/LgvProcedural.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCleaner.h"
#include "QorTPSInterfaces/QorITPSTTRSServices.h"
#include "QorTPSInterfaces/QorTPSErrorEvent.h"
#include "QorTPSLgvBinding.h"
#include "TpsLegacyFeatures/QorTPSLgvObjects.h"
#include "TpsLegacyFeatures/QorTPSLgvRoutines.h"

using namespace QorTPSLgv;

namespace {

// Head of the list of live administrators, one per key implementation. Init appends to it and
// ReleaseLgvAdministrator unlinks from it.
TPSLgvAdministrator* _Administrator = nullptr;
// Created on first need by Fill or GetTTRSServicesInstance, then shared by both. The reference
// kept here is separate from those given to callers.
QorITPSTTRSServices* _TTRSServices = nullptr;

// Appends after the last link without walking the chain. A null previous link means the chain is
// empty: the head is then overwritten, so the caller must carry the last link from one call to the
// next.
template <class L>
L* AddNew(L* previous, L*& head)
{
  L* link = new L;
  if (previous) previous->next = link;
  else head = link;
  return link;
}

TPSLgvTTRSLink* AddNewTTRSLink(TPSLgvTTRSLink* previous, TPSLgvAdministrator* a)
{
  if (!previous && !a) return nullptr;
  return AddNew(previous, a->ttrsLinks);
}

TPSLgvToleranceLink* AddNewToleranceLink(TPSLgvToleranceLink* previous, TPSLgvAdministrator* a)
{
  if (!previous && !a) return nullptr;
  return AddNew(previous, a->toleranceLinks);
}

TPSLgvSurfaceLink* AddNewSurfaceLink(TPSLgvSurfaceLink* previous, TPSLgvAdministrator* a)
{
  if (!previous && !a) return nullptr;
  return AddNew(previous, a->surfaceLinks);
}

// Frees the links and the object references they hold, then clears the three heads so that the
// administrator can stay in the list with empty chains. The surface links hold no object, only
// numbers.
void KernelDestroy(TPSLgvAdministrator* a)
{
  if (!a) return;
  // The next pointer is saved before the link is deleted.
  for (TPSLgvTTRSLink* l = a->ttrsLinks; l;) {
    TPSLgvTTRSLink* next = l->next;
    if (l->object) l->object->Release();
    delete l;
    l = next;
  }
  for (TPSLgvToleranceLink* l = a->toleranceLinks; l;) {
    TPSLgvToleranceLink* next = l->next;
    if (l->object) l->object->Release();
    delete l;
    l = next;
  }
  for (TPSLgvSurfaceLink* l = a->surfaceLinks; l;) {
    TPSLgvSurfaceLink* next = l->next;
    delete l;
    l = next;
  }
  a->ttrsLinks = nullptr;
  a->toleranceLinks = nullptr;
  a->surfaceLinks = nullptr;
}

void Destroy(TPSLgvAdministrator* a)
{
  if (!a) return;
  delete a->key;
  a->key = nullptr;
  KernelDestroy(a);
  delete a;
}

// Face numbers of a legacy surface element.
std::vector<int> JelesFaces(QorBaseUnknown* object)
{
  // An object that is not a "Qor_36_1" gives no faces, and the legacy routine is not called for
  // it.
  QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  if (!impl || std::strcmp(impl->IsA(), "Qor_36_1") != 0) return {};
  int32_t element = ElementOf(impl), count = 0;
  OwnedStack faces;
  facsurf2(&element, faces.Handle(), &count);
  return faces.Values();
}

// Decides whether the chains may be filled, and as a side effect makes the object's model current.
// A nonzero jprjmdl, or TPSPRJTEST set to 1, is enough; otherwise there must be a current project
// whose tables 2 and 3 both read with status 0.
bool ValidatePRJ(QorBaseUnknown* object)
{
  QorImplementationOrvex* orvex = Orvex(object);
  QorIAEntity* entity = orvex ? orvex->GetQorIAEntity() : nullptr;
  QorIAModel* model = entity ? entity->IsOfModel() : nullptr;
  if (model) model->MakeCurrent();
  if (jprjmdl() != 0) return true;
  int value = 0;
  if (const char* text = QorGetEnv("TPSPRJTEST")) {
    // Text that does not start with a number counts as 0, so it does not force the result.
    if (std::sscanf(text, "%d", &value) != 1) value = 0;
  }
  if (value == 1) return true;
  QorIAPrjEntity* project = QorIAPrjEntity::GetCurrent();
  return project && project->ReadPrjTable(2) == 0 && project->ReadPrjTable(3) == 0;
}

// Without a current layout or its callback manager nothing is dispatched and the event is simply
// released.
void RaiseError()
{
  QorTPSErrorEvent* event = new QorTPSErrorEvent(1, QorUnicodeString("Error in Vsx Tolerancing Browser"));
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  if (event->IsAKindOf(QorTPSEvent::ClassName()) && layout && layout->GetCallbackManager()) {
    // The dispatch releases the event's own reference; the cleaner keeps it to the transaction's end.
    event->AddRef();
    layout->GetCallbackManager()->DispatchCallbacks(QorTPSErrorEvent::ClassName(), event, nullptr);
    QorCleaner::DeleteOnTransactionEnd(event);
  }
  event->Release();
}

// Fills the chains by walking the TTRS of the key element; false on an error (the chains are then emptied).
bool Fill(TPSLgvAdministrator* a)
{
  // Everything below addresses the current model, so the key's model must have been made current
  // before this call.
  int32_t model = kCurrentModel, key = a->key->element, choice = 0, cursor = 0, next = 0, end = 0, error = 0;
  // The set walk reads tolerancing data: its application is declared first.
  if (gmuppl("TOLERANC", &error, 8) & 1) return false;
  // Starts the walk with cursor 0. A call fails when the low bit of its result is set or when it
  // leaves a nonzero error code; both are tested.
  if ((gt3sss(&model, &key, &choice, &cursor, &next, &end, &error) & 1) || error) return false;
  if (!_TTRSServices) {
    void* out = nullptr;
    if (FAILED(QorCreateClassInstance(QOR_TPS_TTRS_SERVICES_CLASS, IID_QorITPSTTRSServices, &out)) || !out)
      return false;
    _TTRSServices = static_cast<QorITPSTTRSServices*>(static_cast<QorBaseUnknown*>(out));
  }
  TPSLgvTTRSLink* lastTTRS = nullptr;
  TPSLgvToleranceLink* lastTolerance = nullptr;
  TPSLgvSurfaceLink* lastSurface = nullptr;
  // Each turn handles the TTRS already found, then asks for the one after it. With elements 11 and
  // 12, cursor 0 gives 11, cursor 11 gives 12, and cursor 12 sets the end flag. A set without TTRS
  // never enters the loop.
  while (!end) {
    int32_t ttrs = next;
    TPSLgvTTRSLink* link = lastTTRS = AddNewTTRSLink(lastTTRS, a);
    link->element = ttrs;
    // The link stays in the chain even when binding gives null. Its tolerances are still read, but
    // its surfaces are skipped because they need the object.
    link->object = Bind(ttrs, IID_QorBaseUnknown, model);

    int32_t count = 0;
    {
      // The block limits the stack's lifetime, so it is freed before the surfaces are queried and
      // also on the early returns.
      OwnedStack tolerances;
      if ((gt3xtf(&model, &ttrs, &count, tolerances.Handle(), &error) & 1) || error) return false;
      for (int32_t i = 1; i <= count; ++i) {
        int32_t sat = 0;
        if (gusrea(tolerances.Handle(), &i, &sat, &error)) return false;
        TPSLgvToleranceLink* t = lastTolerance = AddNewToleranceLink(lastTolerance, a);
        t->element = sat;
        t->object = Bind(sat, IID_QorBaseUnknown, model);
        t->ttrsElement = ttrs;
        // The TTRS link shares the pointer held by the tolerance link, whose reference
        // KernelDestroy releases once. An unbound tolerance appears only in the tolerance chain.
        if (t->object) link->tolerances.push_back(t->object);
      }
    }

    void* out = nullptr;
    if (link->object && SUCCEEDED(link->object->QueryInterface(IID_QorITTRS, &out)) && out) {
      auto* itf = static_cast<QorITTRS*>(static_cast<QorBaseUnknown*>(out));
      QorIUnknownList* surfaces = nullptr;
      // The list and each item fetched from it are released below; only the element and face
      // numbers are kept.
      _TTRSServices->GetSurfaces(itf, QorTPSGeometricElements, &surfaces);
      itf->Release();
      int n = 0;
      if (surfaces) surfaces->Count(&n);
      for (int i = 0; i < n; ++i) {
        IUnknown* item = nullptr;
        surfaces->Item(i, &item);
        auto* object = static_cast<QorBaseUnknown*>(item);
        QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
        if (Orvex(object) && impl && std::strcmp(impl->IsA(), "Qor_36_1") == 0) {
          int element = ElementOf(object);
          bool known = false;
          // A surface reached from several TTRS gets a single link, made at its first appearance.
          // The search covers the whole chain, not just the surfaces of this TTRS.
          for (TPSLgvSurfaceLink* s = a->surfaceLinks; s && !known; s = s->next) known = s->element == element;
          if (!known) {
            TPSLgvSurfaceLink* s = lastSurface = AddNewSurfaceLink(lastSurface, a);
            s->element = element;
            s->faces = JelesFaces(object);
          }
        }
        if (object) object->Release();
      }
      if (surfaces) surfaces->Release();
    }

    // The TTRS just handled becomes the cursor; without this step the walk would not advance.
    cursor = ttrs;
    if ((gt3sss(&model, &key, &choice, &cursor, &next, &end, &error) & 1) || error) return false;
  }
  return true;
}

// All or nothing: when Fill stops halfway, the links made so far are freed and the error is
// raised. The administrator itself survives with empty chains.
void FillDataChain(TPSLgvAdministrator* a)
{
  if (!a || !a->key || !a->projectValid) return;
  if (!Fill(a)) {
    KernelDestroy(a);
    RaiseError();
  }
}

TPSLgvAdministrator* Init(QorBaseUnknown* object)
{
  QorImplementationOrvex* orvex = Orvex(object);
  if (!orvex) return nullptr;
  auto* a = new TPSLgvAdministrator;
  a->key = new TPSLgvKey{orvex->GetJele(), orvex};
  // The entry joins the end of the list before it is filled, so a request for the same object
  // during the fill finds it and does not start a second one.
  TPSLgvAdministrator** tail = &_Administrator;
  while (*tail) tail = &(*tail)->next;
  *tail = a;
  // Must come before the fill, since it also makes the key's model current. When it fails, the
  // administrator is still returned, with empty chains.
  a->projectValid = ValidatePRJ(orvex);
  if (a->projectValid) FillDataChain(a);
  return a;
}

}  // namespace

// Looks up by implementation pointer, so different interfaces of one object share an
// administrator. One already in the list is returned as it stands, without a new fill. Each result
// must be given back through ReleaseLgvAdministrator.
TPSLgvAdministrator* QorTPSLgvDataAdministrator::GiveLgvAdministrator(QorBaseUnknown* iObject)
{
  QorBaseUnknown* impl = iObject ? iObject->GetImpl() : nullptr;
  if (!impl) impl = iObject;
  if (!impl) return nullptr;
  for (TPSLgvAdministrator* a = _Administrator; a; a = a->next)
    if (a->key && a->key->object == impl) {
      ++a->refCount;
      return a;
    }
  return Init(impl);
}

void QorTPSLgvDataAdministrator::ReleaseLgvAdministrator(TPSLgvAdministrator* iAdministrator)
{
  if (!iAdministrator) return;
  // The pointer is compared with the list entries before it is read, so one that is not in the
  // list is ignored.
  for (TPSLgvAdministrator** p = &_Administrator; *p; p = &(*p)->next) {
    if (*p != iAdministrator) continue;
    // On the last release the entry is unlinked first, because its next pointer is gone once
    // Destroy has run.
    if (--iAdministrator->refCount <= 0) {
      *p = iAdministrator->next;
      Destroy(iAdministrator);
    }
    return;
  }
}

// The caller gets its own reference and must release it. A failed creation gives null and leaves
// nothing cached, so the next call tries again.
QorITPSTTRSServices* QorTPSLgvDataAdministrator::GetTTRSServicesInstance()
{
  if (!_TTRSServices) {
    void* out = nullptr;
    if (FAILED(QorCreateClassInstance(QOR_TPS_TTRS_SERVICES_CLASS, IID_QorITPSTTRSServices, &out)) || !out)
      return nullptr;
    _TTRSServices = static_cast<QorITPSTTRSServices*>(static_cast<QorBaseUnknown*>(out));
  }
  _TTRSServices->AddRef();
  return _TTRSServices;
}

void QorTPSLgvDataAdministrator::Dump(TPSLgvAdministrator*) {}

// Counts the administrators in the list, not the references held on them.
int QorTPSLgvDataAdministrator::Count()
{
  int n = 0;
  for (TPSLgvAdministrator* a = _Administrator; a; a = a->next) ++n;
  return n;
}
