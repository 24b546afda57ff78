#include "TPSTestObjects.h"
#include "Kernbase/QorMetaClass.h"

QOR_IMPLEMENT_CLASS_NOCREATE(QorTestTolerance, QorBaseUnknown, QorKindClass, "QorNull", "TpsLegacyFeaturesTests")
QOR_TIE(QorITPS, QorTestTolerance)
QOR_TIE(QorITPSComponent, QorTestTolerance)
QOR_IMPLEMENT_CLASS_NOCREATE(QorTestKindedTolerance, QorTestTolerance, QorKindClass, "QorNull",
                             "TpsLegacyFeaturesTests")
QOR_TIE(QorITPSSemanticValidity, QorTestKindedTolerance)
QOR_IMPLEMENT_CLASS_NOCREATE(QorTestSet, QorBaseUnknown, QorKindClass, "QorNull", "TpsLegacyFeaturesTests")
QOR_TIE(QorITPSSet, QorTestSet)

QorTestTolerance::QorTestTolerance(QorITTRS* ttrs) : _ttrs(ttrs)
{
  if (_ttrs) _ttrs->AddRef();
}

QorTestTolerance::~QorTestTolerance()
{
  if (_ttrs) _ttrs->Release();
}

HRESULT QorTestTolerance::GetTTRS(QorITTRSList** oTTRS)
{
  // A tolerance built without a surface fails here and leaves the output untouched, which the set
  // tests use as a failing member.
  if (!oTTRS || !_ttrs) return E_FAIL;
  if (FAILED(QorCreateQorITTRSList2(nullptr, oTTRS))) return E_FAIL;
  return (*oTTRS)->AddAt(0, _ttrs);
}

HRESULT QorTestKindedTolerance::GetValidity(int* oValidity)
{
  if (!oValidity) return E_FAIL;
  *oValidity = -1;
  return S_OK;
}

HRESULT QorTestKindedTolerance::GetType(const IID** oType)
{
  if (!oType) return E_FAIL;
  *oType = _type;
  return S_OK;
}

HRESULT QorTestKindedTolerance::GetSuperType(const IID** oSuperType)
{
  if (!oSuperType) return E_FAIL;
  *oSuperType = _superType;
  return S_OK;
}

HRESULT QorTestKindedTolerance::GetAllowedInterfaces(int* oCount, const IID*** oInterfaces)
{
  return GetInterfaces(oCount, oInterfaces);
}

// The array of two pointers is allocated anew on each call and passes to the caller, while the
// IIDs it points to stay where they are.
HRESULT QorTestKindedTolerance::GetInterfaces(int* oCount, const IID*** oInterfaces)
{
  if (!oCount || !oInterfaces) return E_FAIL;
  *oCount = 2;
  *oInterfaces = new const IID*[2]{_type, _superType};
  return S_OK;
}

QorTestSet::QorTestSet(std::initializer_list<QorBaseUnknown*> members) : _members(QorTestHandles(members)) {}

HRESULT QorTestSet::GetComponents(QorITPSList** ioComponents)
{
  if (!ioComponents) return E_FAIL;
  if (!*ioComponents && FAILED(QorCreateQorITPSList(nullptr, ioComponents))) return E_FAIL;
  // Members go behind what the list already holds: with 2 entries present, the first one is added
  // at position 2.
  int count = 0;
  (*ioComponents)->Count(&count);
  for (const QorBaseUnknown_var& m : _members) {
    void* component = nullptr;
    if (FAILED(m->QueryInterface(IID_QorITPSComponent, &component)))
      m->QueryInterface(IID_QorBaseUnknown, &component);
    (*ioComponents)->AddAt(count++, static_cast<QorBaseUnknown*>(component));
    // Drops the reference obtained from the query. A member that is no component was queried as
    // QorBaseUnknown instead, so it still reaches the list.
    static_cast<QorBaseUnknown*>(component)->Release();
  }
  return S_OK;
}

QorListValQorBaseUnknown_var QorTestHandles(std::initializer_list<QorBaseUnknown*> objects)
{
  QorListValQorBaseUnknown_var list;
  for (QorBaseUnknown* o : objects) list.Append(QorBaseUnknown_var(o));
  return list;
}
