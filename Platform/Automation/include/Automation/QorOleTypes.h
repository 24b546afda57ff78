#pragma once
// Automation types: BSTR, VARIANT, SAFEARRAY of BSTR, DISPPARAMS and EXCEPINFO, the invoke kinds and the
// dispatch errors. IDispatch is the object model's base object (its Invoke slot).
//
// A BSTR is a UTF-16 text with its 32-bit byte length stored before the characters and a terminator after
// them; a null BSTR is the empty text. DISPPARAMS carry the arguments in call order (index 0 first); a put
// carries the value last.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include <cstdint>
#include <string>

class QorUnicodeString;
typedef QorBaseUnknown IDispatch;
typedef char16_t OLECHAR;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef uint16_t WORD;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4

#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define CO_E_SERVER_EXEC_FAILURE ((HRESULT)0x80080005)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define MK_E_UNAVAILABLE ((HRESULT)0x800401E3)
// The object's server went away (its connection closed): every call on its objects fails with this.
#define RPC_E_DISCONNECTED ((HRESULT)0x80010108)
#define RPC_E_SERVERFAULT ((HRESULT)0x80010105)

typedef OLECHAR* BSTR;
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
BSTR QorSysAllocString(const QorUnicodeString& text);
QorUnicodeString QorBstrToString(BSTR text);

// One-dimensional array of BSTR (the only array kind of the contract).
struct SAFEARRAY {
  uint32_t count;
  BSTR* items;
};
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, int32_t lowerBound, uint32_t count);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const int32_t* index, const void* value); // copies the BSTR
HRESULT SafeArrayGetElement(SAFEARRAY* array, const int32_t* index, void* value);       // a new BSTR
HRESULT SafeArrayGetUBound(SAFEARRAY* array, uint32_t dimension, int32_t* upper);
HRESULT SafeArrayDestroy(SAFEARRAY* array);

struct VARIANT {
  VARTYPE vt;
  union {
    int16_t iVal;
    int32_t lVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    int16_t* piVal;
    int32_t* plVal;
    VARIANT* pvarVal;
  };
};
void VariantInit(VARIANT* v);
// Frees what the variant owns (text, array, dispatch reference) and empties it.
HRESULT VariantClear(VARIANT* v);
// Deep copy (new text and array, one more dispatch reference); by-reference values copy the reference.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

struct DISPPARAMS {
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  unsigned int cArgs;
  unsigned int cNamedArgs;
};

struct EXCEPINFO {
  HRESULT scode;
  BSTR bstrDescription;
};

// Variants built from values (the caller clears them).
VARIANT BuildVariant(int16_t value);
VARIANT BuildVariant(int32_t value);
VARIANT BuildVariantBool(bool value);
VARIANT BuildVariant(const QorUnicodeString& value);
VARIANT BuildVariant(IDispatch* value); // adds a reference
// A variant holding an array of the texts.
VARIANT BuildSafeArrayVariant(const QorUnicodeString* texts, uint32_t count);

// Coercions used by servers: I2 and I4 into each other when the value fits, BOOL from I2 or I4 (0 or not),
// by-reference and VARIANT-by-reference values read through. False when the type does not fit.
bool QorVariantToI4(const VARIANT& v, int32_t& out);
bool QorVariantToI2(const VARIANT& v, int16_t& out);
bool QorVariantToBool(const VARIANT& v, bool& out);
bool QorVariantToText(const VARIANT& v, QorUnicodeString& out);
// The dispatch of a VT_DISPATCH variant (null allowed); false for another type.
bool QorVariantToDispatch(const VARIANT& v, IDispatch*& out);
#pragma GCC visibility pop
