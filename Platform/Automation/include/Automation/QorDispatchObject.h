#pragma once
// Base of automation objects served by DISPID: Invoke checks and decodes the arguments and calls OnInvoke.
// A member that does not exist, a wrong argument count or type raises QorDispatchFault in OnInvoke, which
// Invoke answers as its code (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH,
// DISP_E_EXCEPTION with a description).
#pragma GCC visibility push(default)
#include "Automation/QorOleTypes.h"
#include "Kernbase/QorUnicodeString.h"
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class QorDispatchFault : public std::runtime_error {
public:
  QorDispatchFault(HRESULT hr, const std::string& what) : std::runtime_error(what), _hr(hr) {}
  HRESULT GetCode() const noexcept { return _hr; }

private:
  HRESULT _hr;
};

class QorDispatchArgs {
public:
  explicit QorDispatchArgs(DISPPARAMS* params) : _params(params) {}
  unsigned Count() const noexcept { return _params ? _params->cArgs : 0; }
  // Raises DISP_E_BADPARAMCOUNT unless there are exactly n arguments.
  void Expect(unsigned n) const;
  int16_t I2(unsigned i) const;
  int32_t I4(unsigned i) const;
  bool Bool(unsigned i) const;
  QorUnicodeString Text(unsigned i) const;
  IDispatch* Dispatch(unsigned i) const; // borrowed, null allowed
  int16_t& RefI2(unsigned i) const;
  int32_t& RefI4(unsigned i) const;
  const VARIANT& Raw(unsigned i) const;

private:
  DISPPARAMS* _params;
};

// An object that holds data of its callers tells how much: the automation server bounds what a connection's
// objects hold (docs/automation-protocol.md).
class QorHeldBytes {
public:
  virtual ~QorHeldBytes() = default;
  virtual size_t HeldBytes() const = 0;
};

// Bytes an object keeps for its caller beyond the call (a registry keeping a name and an object it was given).
// Served out of process, they count for the caller's connection, and for the server's total, from the call that
// took the charge until it is set to 0 or destroyed: also once that caller released the object or left
// (docs/automation-protocol.md), unless the object lets go of what it keeps when the caller's connection closes
// (UntilCallerLeaves). In process, or taken outside a call, a charge counts nowhere.
class QorCallerCharge {
public:
  struct Account;
  QorCallerCharge() = default;
  // A charge (of 0 bytes) for the caller of the call being served.
  static QorCallerCharge OfCaller();
  QorCallerCharge(QorCallerCharge&& other) noexcept;
  QorCallerCharge& operator=(QorCallerCharge&& other) noexcept;
  QorCallerCharge(const QorCallerCharge&) = delete;
  QorCallerCharge& operator=(const QorCallerCharge&) = delete;
  ~QorCallerCharge();
  void Set(size_t bytes);
  size_t Bytes() const { return _bytes; }
  // `letGo` runs once when the caller's connection closes, and lets go of what the charge is for (it may destroy
  // the charge, its object too): what a connection's calls made objects keep goes with it, also when it keeps
  // them alive (a registry registered in itself). Never in process, nor for a charge taken outside a call.
  void UntilCallerLeaves(std::function<void()> letGo);

private:
  void Unlist();
  std::shared_ptr<Account> _account;
  size_t _bytes = 0;
  std::function<void()> _letGo;
};

class QorDispatchObject : public QorBaseUnknown {
public:
  HRESULT Invoke(DISPID id, const IID& riid, unsigned long lcid, unsigned short flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, unsigned int* argErr) override;
  ~QorDispatchObject() override = default;

protected:
  // Serves one member; result may be null (the caller wants none). Raises QorDispatchFault.
  virtual void OnInvoke(DISPID id, WORD kind, const QorDispatchArgs& args, VARIANT* result) = 0;
  [[noreturn]] static void NoMember(DISPID id, WORD kind);
};

// Result setters (no-ops on a null result).
void QorSetResult(VARIANT* result, int16_t value);
void QorSetResult(VARIANT* result, int32_t value);
void QorSetResultBool(VARIANT* result, bool value);
void QorSetResult(VARIANT* result, const QorUnicodeString& value);
void QorSetResult(VARIANT* result, IDispatch* value); // adds a reference; null allowed
#pragma GCC visibility pop
