// BSTR, SAFEARRAY and VARIANT.
#include "Automation/QorOleTypes.h"

#include "Kernbase/QorUnicodeString.h"

#include <cstdlib>
#include <cstring>
#include <limits>

// Strings, string arrays and VARIANTs are built, copied and freed here on top of malloc and new. A
// BSTR points just past a 4-byte prefix holding its size in bytes, so strings must be allocated
// and freed by these functions. A VARIANT owns its string, object reference or array, which
// VariantClear gives up and VariantCopy duplicates, while by-reference variants only point at
// outside storage. The converters at the end read through such references and fail on an
// unsuitable type.
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length)
{
  // Keeps length * 2 within the 32-bit prefix.
  if (length > (std::numeric_limits<uint32_t>::max() - 8) / 2) return nullptr;
  // Prefix, UTF-16 units and terminator: length 3 takes 4 + 6 + 2 = 12 bytes, and the prefix
  // stores 6.
  auto* block = static_cast<uint8_t*>(std::malloc(4 + size_t(length) * 2 + 2));
  if (!block) return nullptr;
  uint32_t bytes = length * 2;
  std::memcpy(block, &bytes, 4);
  BSTR s = reinterpret_cast<BSTR>(block + 4);
  if (text) std::memcpy(s, text, size_t(length) * 2);
  else std::memset(s, 0, size_t(length) * 2);
  s[length] = 0;
  return s;
}

BSTR SysAllocString(const OLECHAR* text)
{
  if (!text) return nullptr;
  uint32_t n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

void SysFreeString(BSTR text)
{
  // Steps back over the prefix to the address malloc returned.
  if (text) std::free(reinterpret_cast<uint8_t*>(text) - 4);
}

// The length comes from the prefix, so embedded zero characters count.
uint32_t SysStringLen(BSTR text)
{
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<uint8_t*>(text) - 4, 4);
  return bytes / 2;
}

BSTR QorSysAllocString(const QorUnicodeString& text)
{
  const std::u16string& s = text.ToU16String();
  return SysAllocStringLen(s.data(), uint32_t(s.size()));
}

QorUnicodeString QorBstrToString(BSTR text)
{
  if (!text) return QorUnicodeString();
  return QorUnicodeString(std::u16string(text, SysStringLen(text)));
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, int32_t lowerBound, uint32_t count)
{
  // Only zero-based string vectors are supported, with at most 16777216 elements.
  if (type != VT_BSTR || lowerBound != 0 || count > (1u << 24)) return nullptr;
  // The parentheses null every slot, so a partly filled array can still be destroyed.
  auto* a = new SAFEARRAY{count, count ? new BSTR[count]() : nullptr};
  return a;
}

// The value is the BSTR itself, not a pointer to it, and the array stores its own copy.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* index, const void* value)
{
  if (!array || !index || *index < 0 || uint32_t(*index) >= array->count) return DISP_E_BADINDEX;
  BSTR copy = nullptr;
  if (BSTR v = static_cast<BSTR>(const_cast<void*>(value))) copy = SysAllocStringLen(v, SysStringLen(v));
  // Freed only after copying, so an element can be assigned its own string.
  SysFreeString(array->items[*index]);
  array->items[*index] = copy;
  return S_OK;
}

// The caller receives a copy and must free it; a null element comes back as null.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const int32_t* index, void* value)
{
  if (!array || !index || !value || *index < 0 || uint32_t(*index) >= array->count) return DISP_E_BADINDEX;
  BSTR v = array->items[*index];
  *static_cast<BSTR*>(value) = v ? SysAllocStringLen(v, SysStringLen(v)) : nullptr;
  return S_OK;
}

// Three elements give 2, an empty array gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, uint32_t dimension, int32_t* upper)
{
  if (!array || dimension != 1 || !upper) return E_INVALIDARG;
  *upper = int32_t(array->count) - 1;
  return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
  if (!array) return S_OK;
  for (uint32_t i = 0; i < array->count; ++i) SysFreeString(array->items[i]);
  delete[] array->items;
  delete array;
  return S_OK;
}

// Releases nothing, so use it on fresh storage; on a filled variant it would leak the contents.
void VariantInit(VARIANT* v)
{
  if (!v) return;
  std::memset(static_cast<void*>(v), 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v)
{
  if (!v) return E_INVALIDARG;
  switch (v->vt) {
  case VT_BSTR:
    SysFreeString(v->bstrVal);
    break;
  case VT_DISPATCH:
    if (v->pdispVal) v->pdispVal->Release();
    break;
  case VT_ARRAY | VT_BSTR:
    SafeArrayDestroy(v->parray);
    break;
  default:
    // Numbers and by-reference types own nothing, so the storage they point at is left alone.
    break;
  }
  // Back to VT_EMPTY, so clearing twice does not free twice.
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
  if (!destination || !source) return E_INVALIDARG;
  // Without this check, clearing the destination would destroy the source.
  if (destination == source) return S_OK;
  VariantClear(destination);
  *destination = *source;
  // The plain assignment shares the pointers; each owning type now gets its own copy or reference.
  // By-reference variants go on sharing the target.
  switch (source->vt) {
  case VT_BSTR:
    destination->bstrVal = source->bstrVal ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal)) : nullptr;
    break;
  case VT_DISPATCH:
    if (source->pdispVal) source->pdispVal->AddRef();
    break;
  case VT_ARRAY | VT_BSTR: {
    uint32_t n = source->parray ? source->parray->count : 0;
    destination->parray = source->parray ? SafeArrayCreateVector(VT_BSTR, 0, n) : nullptr;
    for (int32_t i = 0; i < int32_t(n); ++i) SafeArrayPutElement(destination->parray, &i, source->parray->items[i]);
    break;
  }
  default:
    break;
  }
  return S_OK;
}

VARIANT BuildVariant(int16_t value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

VARIANT BuildVariant(int32_t value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT BuildVariantBool(bool value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT BuildVariant(const QorUnicodeString& value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = QorSysAllocString(value);
  return v;
}

// The variant holds its own reference, dropped by VariantClear; the caller keeps the one it had.
VARIANT BuildVariant(IDispatch* value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = value;
  if (value) value->AddRef();
  return v;
}

VARIANT BuildSafeArrayVariant(const QorUnicodeString* texts, uint32_t count)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = SafeArrayCreateVector(VT_BSTR, 0, count);
  // New strings go straight into the slots, which avoids the second copy SafeArrayPutElement would
  // make.
  for (uint32_t i = 0; i < count && v.parray; ++i) v.parray->items[i] = QorSysAllocString(texts[i]);
  return v;
}

// The value a variant stands for, read through references.
static const VARIANT* Through(const VARIANT& v, VARTYPE& type, int32_t& number)
{
  const VARIANT* p = &v;
  // Only one level is followed; a VARIANT reference inside another is not resolved further.
  if (p->vt == (VT_BYREF | VT_VARIANT)) {
    if (!p->pvarVal) return nullptr;
    p = p->pvarVal;
  }
  type = p->vt;
  switch (p->vt) {
  case VT_I2: number = p->iVal; break;
  case VT_I4: number = p->lVal; break;
  case VT_BOOL: number = p->boolVal; break;
  case VT_BYREF | VT_I2:
    if (!p->piVal) return nullptr;
    type = VT_I2;
    number = *p->piVal;
    break;
  case VT_BYREF | VT_I4:
    if (!p->plVal) return nullptr;
    type = VT_I4;
    number = *p->plVal;
    break;
  // Non-numeric types are left to the caller, which checks the type and uses the returned variant.
  default: number = 0; break;
  }
  return p;
}

bool QorVariantToI4(const VARIANT& v, int32_t& out)
{
  VARTYPE t;
  int32_t n;
  if (!Through(v, t, n) || (t != VT_I2 && t != VT_I4)) return false;
  out = n;
  return true;
}

// Values outside -32768 to 32767 fail instead of being cut, and leave the output untouched.
bool QorVariantToI2(const VARIANT& v, int16_t& out)
{
  VARTYPE t;
  int32_t n;
  if (!Through(v, t, n) || (t != VT_I2 && t != VT_I4) || n < INT16_MIN || n > INT16_MAX) return false;
  out = int16_t(n);
  return true;
}

bool QorVariantToBool(const VARIANT& v, bool& out)
{
  VARTYPE t;
  int32_t n;
  if (!Through(v, t, n) || (t != VT_I2 && t != VT_I4 && t != VT_BOOL)) return false;
  // Any nonzero number is true, which covers both VARIANT_TRUE (-1) and a plain 1.
  out = n != 0;
  return true;
}

bool QorVariantToText(const VARIANT& v, QorUnicodeString& out)
{
  VARTYPE t;
  int32_t n;
  const VARIANT* p = Through(v, t, n);
  if (!p || t != VT_BSTR) return false;
  out = QorBstrToString(p->bstrVal);
  return true;
}

// No AddRef is made: the pointer lasts only as long as the variant's reference, and may be null
// even on success.
bool QorVariantToDispatch(const VARIANT& v, IDispatch*& out)
{
  VARTYPE t;
  int32_t n;
  const VARIANT* p = Through(v, t, n);
  if (!p || t != VT_DISPATCH) return false;
  out = p->pdispVal;
  return true;
}
