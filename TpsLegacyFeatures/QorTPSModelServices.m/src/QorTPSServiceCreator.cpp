/*
 * Wraps a creator function as an instance factory; a null function or null result gives E_FAIL and
 * null output.
 */
#include "QorTPSServiceCreator.h"
#include "Kernbase/QorMetaClass.h"

QOR_IMPLEMENT_CLASS_NOCREATE(QorTPSServiceCreator, QorICreateInstance, QorKindClass, "QorNull", "TpsLegacyFeatures")

HRESULT QorTPSServiceCreator::CreateInstance(void** oInstance)
{
  if (!oInstance) return E_FAIL;
  *oInstance = _create ? _create() : nullptr;
  return *oInstance ? S_OK : E_FAIL;
}
