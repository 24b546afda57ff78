// Decomposition of related surfaces.
#include "QorTPSTTRSServicesImpl.h"
#include "Kernbase/QorDictionary.h"
#include "QorTPSServiceCreator.h"
#include "Kernbase/QorMetaClass.h"
#include "QorTPSInterfaces/QorITPSPurify.h"

// Breaks a related surface down into its parts and can deliver surfaces or their geometric
// elements. GetElementaryTTRS does the recursion, with AddTTRS keeping the list free of
// duplicates; GetSurfaces calls it on a temporary list and copies what the mode asks for. Failures
// go through FailAndRelease, so a caller's list can be gone after an error.
QOR_IMPLEMENT_CLASS(QorTPSTTRSServicesImpl, QorBaseUnknown, QorKindClass, "QorNull", "TpsLegacyFeatures")
QOR_TPS_SERVICE_CREATION(QorTPSTTRSServicesImpl)
QOR_TIE(QorITPSTTRSServices, QorTPSTTRSServicesImpl)

namespace {

// AlreadyListed is kept apart from Inserted because the recursion must stop at a surface it has
// met before, yet report success.
enum class Added { Inserted, AlreadyListed, Failed };

// Inserts ttrs at index 0 of *list (made when null) unless an entry has the same implementation object.
Added AddTTRS(QorITTRS* ttrs, QorITTRSList** list)
{
  if (!*list && (FAILED(QorCreateQorITTRSList2(nullptr, list)) || !*list)) {
    *list = nullptr;
    return Added::Failed;
  }
  int count = 0;
  (*list)->Count(&count);
  for (int i = 0; i < count; ++i) {
    QorITTRS* listed = nullptr;
    // An entry that cannot be read is passed over and does not count as a match.
    if (FAILED((*list)->Item(i, &listed)) || !listed) continue;
    bool same = listed->IsEqual(ttrs);
    listed->Release();
    if (same) return Added::AlreadyListed;
  }
  // Inserting at the front reverses the order: adding A, then B, then C leaves C, B, A.
  return SUCCEEDED((*list)->AddAt(0, ttrs)) ? Added::Inserted : Added::Failed;
}

// Releases the result list, nulls it and answers E_FAIL.
template <class List>
HRESULT FailAndRelease(List** list)
{
  // Nulling the pointer lets each level of a failing recursion call this again while the list is
  // released only once.
  if (*list) (*list)->Release();
  *list = nullptr;
  return E_FAIL;
}

// Puts the geometric elements of the surfaces composing ttrs into result at positions 0, 1, ...
HRESULT AddGeometricElements(QorITTRS* ttrs, QorIUnknownList* result)
{
  QorListValQorBaseUnknown_var parts;
  if (FAILED(ttrs->GetComposingTTRS(parts))) return E_FAIL;
  // Positions restart at 0 on each call, whatever result already holds. A failure part way leaves
  // the elements added so far in it.
  int position = 0;
  for (const QorBaseUnknown_var& part : parts) {
    QorIRGE_var rge(part);
    if (!rge) return E_FAIL;
    QorBaseUnknown_var element;
    if (FAILED(rge->GetSurface(element)) || !element) return E_FAIL;
    void* unknown = nullptr;
    if (FAILED(element->QueryInterface(IID_QorBaseUnknown, &unknown)) || !unknown) return E_FAIL;
    auto* item = static_cast<QorBaseUnknown*>(unknown);
    HRESULT rc = result->AddAt(position++, item);
    // Released before rc is examined so that a failed AddAt does not leak the reference from the
    // query.
    item->Release();
    if (FAILED(rc)) return E_FAIL;
  }
  return S_OK;
}

}  // namespace

QorTPSTTRSServicesImpl::QorTPSTTRSServicesImpl() { QorTPSPurifyProbe("QorTPSTTRSServicesImpl", 1); }

QorTPSTTRSServicesImpl::~QorTPSTTRSServicesImpl() { QorTPSPurifyProbe("QorTPSTTRSServicesImpl", 0); }

HRESULT QorTPSTTRSServicesImpl::CreateInstance(void** oInstance)
{
  if (!oInstance) return E_FAIL;
  *oInstance = new QorTPSTTRSServicesImpl;
  return S_OK;
}

HRESULT QorTPSTTRSServicesImpl::GetElementaryTTRS(QorITTRS* iTTRS, QorITTRSList** ioTTRS, int iAddSelf)
{
  if (!iTTRS || !ioTTRS) return E_FAIL;
  switch (iTTRS->GetNature()) {
  case QorTTRSElementary:
    // An elementary surface has nothing below it, so excluding it is an error. The list is left as
    // it was, and GetSurfaces relies on this refusal.
    if (iAddSelf != 1) return E_FAIL;
    if (AddTTRS(iTTRS, ioTTRS) == Added::Failed) return FailAndRelease(ioTTRS);
    return S_OK;
  case QorTTRSComposed: {
    if (iAddSelf == 1) {
      // The surface is listed before its parts are visited; in the reverse order a cycle would
      // never meet a listed entry.
      Added added = AddTTRS(iTTRS, ioTTRS);
      if (added == Added::AlreadyListed) return S_OK;  // decomposed already (also ends cycles)
      if (added == Added::Failed) return FailAndRelease(ioTTRS);
    }
    QorListValQorBaseUnknown_var composing;
    if (FAILED(iTTRS->GetComposingTTRS(composing))) return FailAndRelease(ioTTRS);
    HRESULT rc = S_OK;
    for (const QorBaseUnknown_var& item : composing) {
      QorITTRS_var part(item);
      if (!part) return FailAndRelease(ioTTRS);
      // Parts are always included, whatever iAddSelf was. For C composed of A and B, a start with
      // 0 gives B, A and a start with 1 gives B, A, C.
      rc = GetElementaryTTRS(part, ioTTRS, 1);
      if (FAILED(rc)) return FailAndRelease(ioTTRS);
    }
    return rc;
  }
  default:
    // Other natures add nothing and count as success.
    return S_OK;
  }
}

HRESULT QorTPSTTRSServicesImpl::GetSurfaces(QorITTRS* iTTRS, int iMode, QorIUnknownList** ioSurfaces)
{
  if (!iTTRS || !ioSurfaces) return E_FAIL;
  if (!*ioSurfaces) *ioSurfaces = new QorIUnknownListImpl;
  QorIUnknownList* result = *ioSurfaces;

  QorITTRSList* elementary = nullptr;
  HRESULT rc = GetElementaryTTRS(iTTRS, &elementary, 0);
  if (FAILED(rc)) {
    // An elementary iTTRS arrives here because it is refused with iAddSelf 0. Its geometric
    // elements can still be read directly; the other modes fail.
    if (iMode == QorTPSGeometricElements && SUCCEEDED(AddGeometricElements(iTTRS, result))) return S_OK;
    return FailAndRelease(ioSurfaces);
  }
  int count = 0;
  // The list is still null if the decomposition added nothing; the count is then 0 and the result
  // stays as it was.
  if (elementary) elementary->Count(&count);
  int position = 0;
  bool ok = true;
  for (int i = 0; ok && i < count; ++i) {
    QorITTRS* ttrs = nullptr;
    if (FAILED(elementary->Item(i, &ttrs)) || !ttrs) continue;
    bool isElementary = ttrs->GetNature() == QorTTRSElementary;
    switch (iMode) {
    case QorTPSElementaryTTRS:
      // A separate counter keeps positions free of gaps. From B, C, A with C composed, A goes to
      // position 1 here, but to 2 in the mode that takes all.
      if (isElementary) ok = SUCCEEDED(result->AddAt(position++, ttrs));
      break;
    case QorTPSGeometricElements:
      if (isElementary) ok = SUCCEEDED(AddGeometricElements(ttrs, result));
      break;
    case QorTPSAllTTRS:
      ok = SUCCEEDED(result->AddAt(i, ttrs));
      break;
    default:
      break;
    }
    ttrs->Release();
  }
  if (elementary) elementary->Release();
  if (!ok) return FailAndRelease(ioSurfaces);
  return rc;
}
