// The dispatch holder and the base of served objects.
#include "Automation/QorDispatchDriver.h"

#include "Automation/QorComRuntime.h"
#include "Automation/QorDispatchObject.h"

#include <cstdio>
#include <vector>

// Client calls go out through a held IDispatch, and incoming calls are answered by objects sharing
// a common base. InvokeArgs turns typed arguments into VARIANTs, calls the object, frees the
// strings it made, then converts the result or throws. On the serving side Invoke wraps the
// parameters in QorDispatchArgs, hands them to OnInvoke and turns exceptions into an HRESULT with
// a description. Argument i sits at rgvarg[i] on both sides, in the order the caller gave.
static std::string CodeText(HRESULT hr)
{
  char text[32];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(hr));
  return text;
}

// An empty text is replaced by the code in hex: 0x80004005 gives "automation failure 0x80004005".
QorOleException::QorOleException(HRESULT hr, const std::string& what)
  : std::runtime_error(what.empty() ? "automation failure " + CodeText(hr) : what), _hr(hr)
{
}

// The stored description stays empty when the object sent none, although the exception text then
// shows the code.
QorOleDispatchException::QorOleDispatchException(HRESULT hr, const std::string& description)
  : QorOleException(hr, description.empty() ? "dispatch failure " + CodeText(hr) : description),
    _description(description)
{
}

// Only VT_BSTR allocates, and the caller must free that string. Object and by-reference pointers
// are borrowed, without AddRef.
VARIANT QorInvokeArg::ToVariant() const
{
  VARIANT v;
  VariantInit(&v);
  v.vt = _vt;
  switch (_vt) {
  case VT_I2: v.iVal = int16_t(_i); break;
  case VT_I4: v.lVal = _i; break;
  case VT_BOOL: v.boolVal = _i ? VARIANT_TRUE : VARIANT_FALSE; break;
  case VT_BSTR: v.bstrVal = SysAllocStringLen(_text.data(), uint32_t(_text.size())); break;
  case VT_DISPATCH: v.pdispVal = static_cast<IDispatch*>(_ptr); break;
  case VT_BYREF | VT_I2: v.piVal = static_cast<int16_t*>(_ptr); break;
  case VT_BYREF | VT_I4: v.plVal = static_cast<int32_t*>(_ptr); break;
  case VT_BYREF | VT_VARIANT: v.pvarVal = static_cast<VARIANT*>(_ptr); break;
  default: break;
  }
  return v;
}

void QorDispatchDriver::CreateDispatch(const CLSID& clsid)
{
  // The old object goes first, so a failed creation leaves the driver empty.
  ReleaseDispatch();
  IDispatch* p = nullptr;
  HRESULT hr = QorCoCreateInstance(clsid, &p);
  if (FAILED(hr) || !p) throw QorOleException(FAILED(hr) ? hr : E_FAIL);
  AttachDispatch(p, true);
}

void QorDispatchDriver::CreateDispatch(const char* progId)
{
  CLSID clsid;
  HRESULT hr = QorCLSIDFromProgID(progId, &clsid);
  // Thrown before anything is released, so an unknown name leaves the current object attached.
  if (FAILED(hr)) throw QorOleException(hr);
  CreateDispatch(clsid);
}

void QorDispatchDriver::AttachDispatch(IDispatch* p, bool autoRelease)
{
  ReleaseDispatch();
  _p = p;
  _autoRelease = autoRelease;
}

// The caller takes over whatever reference the driver held; nothing is released here.
IDispatch* QorDispatchDriver::DetachDispatch()
{
  IDispatch* p = _p;
  _p = nullptr;
  return p;
}

void QorDispatchDriver::ReleaseDispatch()
{
  // The member is cleared before Release runs, so code re-entered from there finds no stale
  // pointer.
  IDispatch* p = DetachDispatch();
  if (p && _autoRelease) p->Release();
}

void QorDispatchDriver::InvokeArgs(DISPID id, WORD kind, VARTYPE resultType, void* result,
                                   std::initializer_list<QorInvokeArg> args)
{
  // With no object attached the call is skipped and the result variable keeps its old value.
  if (!_p) return;
  std::vector<VARIANT> values;
  values.reserve(args.size());
  for (const QorInvokeArg& a : args) values.push_back(a.ToVariant());
  DISPPARAMS params{values.data(), nullptr, unsigned(values.size()), 0};
  VARIANT out;
  VariantInit(&out);
  EXCEPINFO info{S_OK, nullptr};
  // A null result pointer tells the object that no value is wanted.
  HRESULT hr = _p->Invoke(id, IID_QorBaseUnknown, 0, kind, &params, resultType == VT_EMPTY ? nullptr : &out, &info,
                          nullptr);
  // VariantClear would be wrong here: it would also release VT_DISPATCH arguments, whose
  // references belong to the caller.
  for (VARIANT& v : values)
    if (v.vt == VT_BSTR) SysFreeString(v.bstrVal);
  std::string description = info.bstrDescription ? QorBstrToString(info.bstrDescription).ToUtf8() : std::string();
  SysFreeString(info.bstrDescription);
  if (FAILED(hr)) {
    VariantClear(&out);
    throw QorOleDispatchException(hr, description);
  }
  bool ok = true;
  switch (resultType) {
  case VT_EMPTY: break;
  case VT_I2: ok = QorVariantToI2(out, *static_cast<int16_t*>(result)); break;
  case VT_I4: ok = QorVariantToI4(out, *static_cast<int32_t*>(result)); break;
  case VT_BOOL: ok = QorVariantToBool(out, *static_cast<bool*>(result)); break;
  case VT_BSTR: ok = QorVariantToText(out, *static_cast<QorUnicodeString*>(result)); break;
  case VT_DISPATCH: {
    IDispatch* d = nullptr;
    // An empty result counts as a null object rather than as a type mismatch.
    ok = out.vt == VT_EMPTY || QorVariantToDispatch(out, d);
    if (ok) {
      // The pointer is borrowed from the result, whose reference VariantClear drops below, so the
      // caller needs one of its own.
      if (d) d->AddRef();
      *static_cast<IDispatch**>(result) = d;
    }
    break;
  }
  // An unsupported result type is noticed only now, after the object has carried out the call.
  default: ok = false; break;
  }
  VariantClear(&out);
  if (!ok) throw QorOleDispatchException(DISP_E_TYPEMISMATCH, "result of an unexpected type");
}

// ---------------------------------------------------------------------------------------------------
// Served objects

void QorDispatchArgs::Expect(unsigned n) const
{
  if (Count() != n) throw QorDispatchFault(DISP_E_BADPARAMCOUNT, "wrong argument count");
}

// The reference points into the caller's parameter array, so it must not outlive the call.
const VARIANT& QorDispatchArgs::Raw(unsigned i) const
{
  if (i >= Count()) throw QorDispatchFault(DISP_E_BADPARAMCOUNT, "argument missing");
  return _params->rgvarg[i];
}

// A VT_I4 is accepted too if it fits: 300 passes, 40000 is a type mismatch.
int16_t QorDispatchArgs::I2(unsigned i) const
{
  int16_t v;
  if (!QorVariantToI2(Raw(i), v)) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "I2 expected");
  return v;
}

int32_t QorDispatchArgs::I4(unsigned i) const
{
  int32_t v;
  if (!QorVariantToI4(Raw(i), v)) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "I4 expected");
  return v;
}

bool QorDispatchArgs::Bool(unsigned i) const
{
  bool v;
  if (!QorVariantToBool(Raw(i), v)) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "BOOL expected");
  return v;
}

QorUnicodeString QorDispatchArgs::Text(unsigned i) const
{
  QorUnicodeString v;
  if (!QorVariantToText(Raw(i), v)) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "BSTR expected");
  return v;
}

// The pointer is borrowed; a member that keeps it must call AddRef.
IDispatch* QorDispatchArgs::Dispatch(unsigned i) const
{
  IDispatch* v = nullptr;
  if (!QorVariantToDispatch(Raw(i), v)) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "DISPATCH expected");
  return v;
}

// The type must match exactly, because the member writes through the reference into the caller's
// own variable.
int16_t& QorDispatchArgs::RefI2(unsigned i) const
{
  const VARIANT& v = Raw(i);
  if (v.vt != (VT_BYREF | VT_I2) || !v.piVal) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "I2 by reference expected");
  return *v.piVal;
}

int32_t& QorDispatchArgs::RefI4(unsigned i) const
{
  const VARIANT& v = Raw(i);
  if (v.vt != (VT_BYREF | VT_I4) || !v.plVal) throw QorDispatchFault(DISP_E_TYPEMISMATCH, "I4 by reference expected");
  return *v.plVal;
}

HRESULT QorDispatchObject::Invoke(DISPID id, const IID&, unsigned long, unsigned short flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excepInfo, unsigned int*)
{
  // Initialized before the member runs, so the VariantClear on failure never meets an
  // indeterminate type.
  if (result) VariantInit(result);
  // Keeps the object alive while it serves the call (a member may drop the last outside reference).
  AddRef();
  HRESULT hr = S_OK;
  std::string what;
  try {
    QorDispatchArgs args(params);
    OnInvoke(id, WORD(flags), args, result);
  } catch (const QorDispatchFault& f) {
    hr = f.GetCode();
    what = f.what();
  } catch (const std::exception& e) {
    hr = DISP_E_EXCEPTION;
    what = e.what();
  }
  if (FAILED(hr)) {
    // A member may have set a result before it threw; a failed call hands none back.
    if (result) VariantClear(result);
    if (excepInfo) {
      excepInfo->scode = hr;
      // Ownership of the string passes to the caller, which frees it as InvokeArgs does.
      excepInfo->bstrDescription = QorSysAllocString(QorUnicodeString(what));
    }
  }
  // This may destroy the object, so only the local hr is used afterwards.
  Release();
  return hr;
}

void QorDispatchObject::NoMember(DISPID id, WORD kind)
{
  char text[64];
  std::snprintf(text, sizeof text, "no member %ld of kind %u", long(id), unsigned(kind));
  throw QorDispatchFault(DISP_E_MEMBERNOTFOUND, text);
}

// A null result means the caller wants no value. The setters overwrite without clearing, so set an
// owning result once only.
void QorSetResult(VARIANT* result, int16_t value)
{
  if (result) *result = BuildVariant(value);
}

void QorSetResult(VARIANT* result, int32_t value)
{
  if (result) *result = BuildVariant(value);
}

void QorSetResultBool(VARIANT* result, bool value)
{
  if (result) *result = BuildVariantBool(value);
}

void QorSetResult(VARIANT* result, const QorUnicodeString& value)
{
  if (result) *result = BuildVariant(value);
}

void QorSetResult(VARIANT* result, IDispatch* value)
{
  if (result) *result = BuildVariant(value);
}
