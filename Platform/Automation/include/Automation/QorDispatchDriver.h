#pragma once
// The dispatch holder: owns one IDispatch reference and calls its members by DISPID.
//
// A call through an empty holder does nothing and leaves the result untouched. A failing creation throws
// QorOleException; a failing Invoke (unknown member, wrong arguments, the server gone) throws
// QorOleDispatchException: callers turn both into their own failure codes.
//
// Argument types follow the C++ types given: int16_t → I2, int32_t or int → I4, bool → BOOL, text →
// BSTR, IDispatch* → DISPATCH (null allowed), int16_t* / int32_t* → I2 / I4 by reference (out-parameters),
// const VARIANT* → VARIANT by reference. Result types: VT_EMPTY (none), VT_I2 (int16_t*), VT_I4 (int32_t*),
// VT_BOOL (bool*), VT_BSTR (QorUnicodeString*), VT_DISPATCH (IDispatch**, a new reference or null).
#pragma GCC visibility push(default)
#include "Automation/QorOleTypes.h"
#include "Kernbase/QorUnicodeString.h"
#include <initializer_list>
#include <stdexcept>
#include <string>

class QorOleException : public std::runtime_error {
public:
  explicit QorOleException(HRESULT hr, const std::string& what = std::string());
  HRESULT GetCode() const noexcept { return _hr; }

private:
  HRESULT _hr;
};

class QorOleDispatchException : public QorOleException {
public:
  QorOleDispatchException(HRESULT hr, const std::string& description);
  const std::string& GetDescription() const noexcept { return _description; }

private:
  std::string _description;
};

// One argument of a call (see the header's comment for the types).
class QorInvokeArg {
public:
  QorInvokeArg(int16_t v) : _vt(VT_I2), _i(v) {}
  QorInvokeArg(int32_t v) : _vt(VT_I4), _i(v) {}
  QorInvokeArg(bool v) : _vt(VT_BOOL), _i(v ? 1 : 0) {}
  QorInvokeArg(const QorUnicodeString& v) : _vt(VT_BSTR), _text(v.ToU16String()) {}
  QorInvokeArg(const char* v) : _vt(VT_BSTR), _text(QorUnicodeString(v).ToU16String()) {}
  QorInvokeArg(IDispatch* v) : _vt(VT_DISPATCH), _ptr(v) {}
  QorInvokeArg(std::nullptr_t) : _vt(VT_DISPATCH) {}
  QorInvokeArg(int16_t* v) : _vt(VT_BYREF | VT_I2), _ptr(v) {}
  QorInvokeArg(int32_t* v) : _vt(VT_BYREF | VT_I4), _ptr(v) {}
  QorInvokeArg(const VARIANT* v) : _vt(VT_BYREF | VT_VARIANT), _ptr(const_cast<VARIANT*>(v)) {}
  VARTYPE Type() const noexcept { return _vt; }
  // The argument as a variant; a text is a new BSTR that the caller frees.
  VARIANT ToVariant() const;

private:
  VARTYPE _vt;
  int32_t _i = 0;
  std::u16string _text;
  void* _ptr = nullptr;
};

class QorDispatchDriver {
public:
  QorDispatchDriver() = default;
  // Takes over one reference of `p` (null gives an empty holder).
  explicit QorDispatchDriver(IDispatch* p, bool autoRelease = true) { AttachDispatch(p, autoRelease); }
  ~QorDispatchDriver() { ReleaseDispatch(); }
  QorDispatchDriver(const QorDispatchDriver&) = delete;
  QorDispatchDriver& operator=(const QorDispatchDriver&) = delete;

  // Creates an object of the class into the holder (releasing what it held); throws QorOleException.
  void CreateDispatch(const CLSID& clsid);
  void CreateDispatch(const char* progId);
  void AttachDispatch(IDispatch* p, bool autoRelease = true);
  // Gives the pointer up without releasing it.
  IDispatch* DetachDispatch();
  void ReleaseDispatch();
  IDispatch* Get() const noexcept { return _p; }
  bool IsEmpty() const noexcept { return _p == nullptr; }

  void InvokeArgs(DISPID id, WORD kind, VARTYPE resultType, void* result, std::initializer_list<QorInvokeArg> args);
  template <class... A> void InvokeHelper(DISPID id, WORD kind, VARTYPE resultType, void* result, const A&... args)
  {
    InvokeArgs(id, kind, resultType, result, {QorInvokeArg(args)...});
  }

private:
  IDispatch* _p = nullptr;
  bool _autoRelease = true;
};
#pragma GCC visibility pop
