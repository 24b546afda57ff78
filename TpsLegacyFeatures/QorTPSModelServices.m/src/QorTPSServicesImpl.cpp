// Type texts of tolerancing objects and the elementary related surfaces of a set.
#include "QorTPSServicesImpl.h"
#include "Kernbase/QorDictionary.h"
#include "QorTPSServiceCreator.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorMsgCatalog.h"
#include "QorTPSInterfaces/QorITPSList.h"
#include "QorTPSInterfaces/QorITPSPurify.h"
#include "QorTPSInterfaces/QorITPSSemanticValidity.h"
#include "QorTPSInterfaces/QorITPSTTRSServices.h"

#include <cstdio>
#include <string>

// Turns the kind of a tolerancing object into catalogue texts and collects the related surfaces of
// a whole set. The three text methods differ only in the selector they pass to TypeText, which
// asks the object for its kind, builds a key from it and looks that key up. GetTTRSOfSet walks
// set, components and surfaces, and leaves the decomposition to a separate service that fills one
// shared list.
QOR_IMPLEMENT_CLASS(QorTPSServicesImpl, QorBaseUnknown, QorKindClass, "QorNull", "TpsLegacyFeatures")
QOR_TPS_SERVICE_CREATION(QorTPSServicesImpl)
QOR_TIE(QorITPSServices, QorTPSServicesImpl)

namespace {

const char* const kCatalog = "QorTPS";

// "QorTPS." then the identifier's fields in lower-case hexadecimal: 8, 4 and 4 digits, then 2 per byte.
std::string TypeKey(const IID& id)
{
  // The key needs 8 + 4 + 4 + 16 = 32 digits and a terminator, 33 characters. Fields are
  // zero-padded, so a Data1 of 0x1a is written 0000001a and the length never varies.
  char text[40];
  std::snprintf(text, sizeof text, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", unsigned(id.Data1),
                unsigned(id.Data2), unsigned(id.Data3), id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return std::string(kCatalog) + "." + text;
}

enum class Text { TypeName, SuperTypeName, TypeResource };

HRESULT TypeText(QorITPS* tps, QorUnicodeString& text, Text which)
{
  QorBaseUnknown* impl = tps ? tps->GetImpl() : nullptr;
  if (!impl) return E_FAIL;
  void* out = nullptr;
  HRESULT rc = impl->QueryInterface(IID_QorITPSSemanticValidity, &out);
  // A success without a pointer is turned into E_FAIL, while a real failure code is passed on as
  // it is. These early returns leave the caller's text alone.
  if (FAILED(rc) || !out) return FAILED(rc) ? rc : E_FAIL;
  auto* semantic = static_cast<QorITPSSemanticValidity*>(static_cast<QorBaseUnknown*>(out));
  const IID* kind = nullptr;
  // TypeName and TypeResource start from the same kind and part only at the lookup below.
  rc = which == Text::SuperTypeName ? semantic->GetSuperType(&kind) : semantic->GetType(&kind);
  // The identifier behind kind is still read after this release, so it must not depend on the
  // reference given up here.
  semantic->Release();

  QorUnicodeString found;
  if (SUCCEEDED(rc) && kind) {
    std::string key = TypeKey(*kind);
    if (which == Text::TypeResource) {
      rc = QorMsgCatalog::GetResourceValue(kCatalog, key.c_str(), found);
      if (FAILED(rc)) found.Clear();
    } else {
      // BuildMessage gives no status, so an empty text is what counts as failure; the resource
      // lookup above has a return code instead.
      found = QorMsgCatalog::BuildMessage(kCatalog, key.c_str(), nullptr, 0, QorUnicodeString());
      rc = found.IsEmpty() ? E_FAIL : S_OK;
    }
  } else {
    rc = E_FAIL;
  }
  if (FAILED(rc)) rc = E_FAIL;
  // Assigned on failure too: once the object has answered QorITPSSemanticValidity, a missing kind
  // or catalogue entry empties the caller's text.
  text = found;
  return rc;
}

}  // namespace

QorTPSServicesImpl::QorTPSServicesImpl() { QorTPSPurifyProbe("QorTPSServicesImpl", 1); }

QorTPSServicesImpl::~QorTPSServicesImpl() { QorTPSPurifyProbe("QorTPSServicesImpl", 0); }

HRESULT QorTPSServicesImpl::CreateInstance(void** oInstance)
{
  if (!oInstance) return E_FAIL;
  *oInstance = new QorTPSServicesImpl;
  return S_OK;
}

HRESULT QorTPSServicesImpl::GetTypeName(QorITPS* iTPS, QorUnicodeString& oText)
{
  return TypeText(iTPS, oText, Text::TypeName);
}

HRESULT QorTPSServicesImpl::GetSuperTypeName(QorITPS* iTPS, QorUnicodeString& oText)
{
  return TypeText(iTPS, oText, Text::SuperTypeName);
}

HRESULT QorTPSServicesImpl::GetTypeResource(QorITPS* iTPS, QorUnicodeString& oText)
{
  return TypeText(iTPS, oText, Text::TypeResource);
}

HRESULT QorTPSServicesImpl::GetTTRSOfSet(QorITPSSet* iSet, QorITTRSList** oTTRS)
{
  if (!iSet || !oTTRS) return E_FAIL;
  *oTTRS = nullptr;
  // The list is made before the set is read, so a set with no components succeeds with an empty
  // list rather than null.
  if (FAILED(QorCreateQorITTRSList2(nullptr, oTTRS)) || !*oTTRS) {
    *oTTRS = nullptr;
    return E_FAIL;
  }
  QorITPSList* components = nullptr;
  QorITPSTTRSServices* decomposer = nullptr;
  // From here a failure only clears ok, which stops the loops and lets control reach the releases
  // at the end; a direct return would leak the references held.
  bool ok = SUCCEEDED(iSet->GetComponents(&components)) && components;
  int count = 0;
  if (ok) components->Count(&count);
  for (int i = 0; ok && i < count; ++i) {
    QorBaseUnknown* component = nullptr;
    void* out = nullptr;
    ok = SUCCEEDED(components->Item(i, &component)) && component &&
         SUCCEEDED(component->QueryInterface(IID_QorITPS, &out)) && out;
    // Released before ok is tested so that both outcomes pass through it; out holds a reference of
    // its own.
    if (component) component->Release();
    if (!ok) break;
    auto* tps = static_cast<QorITPS*>(static_cast<QorBaseUnknown*>(out));
    QorITTRSList* ttrsList = nullptr;
    ok = SUCCEEDED(tps->GetTTRS(&ttrsList)) && ttrsList;
    tps->Release();
    int n = 0;
    if (ok) ttrsList->Count(&n);
    for (int k = 0; ok && k < n; ++k) {
      QorITTRS* ttrs = nullptr;
      ok = SUCCEEDED(ttrsList->Item(k, &ttrs)) && ttrs;
      // The decomposer is created at the first surface met and reused for the rest, so a set
      // without surfaces never needs that service.
      if (ok && !decomposer) {
        void* created = nullptr;
        ok = SUCCEEDED(QorCreateClassInstance(QOR_TPS_TTRS_SERVICES_CLASS, IID_QorITPSTTRSServices, &created)) &&
             created;
        decomposer = static_cast<QorITPSTTRSServices*>(static_cast<QorBaseUnknown*>(created));
      }
      // The 1 includes the surface itself; with 0 an elementary surface would be refused. Since
      // all components share oTTRS, a surface used by two tolerances is listed once.
      if (ok) ok = SUCCEEDED(decomposer->GetElementaryTTRS(ttrs, oTTRS, 1));
      if (ttrs) ttrs->Release();
    }
    if (ttrsList) ttrsList->Release();
  }
  if (components) components->Release();
  if (decomposer) decomposer->Release();
  if (!ok) {
    // A failed GetElementaryTTRS may already have released the list and set the pointer to null,
    // so the test prevents a second release.
    if (*oTTRS) (*oTTRS)->Release();
    *oTTRS = nullptr;
    return E_FAIL;
  }
  return S_OK;
}
