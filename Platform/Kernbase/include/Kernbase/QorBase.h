#pragma once
// Identifiers, result codes and the forward declarations every interface header needs.
#pragma GCC visibility push(default)
#include <cstdint>
#include <cstring>

typedef int32_t HRESULT;

#define S_OK            ((HRESULT)0)
#define S_FALSE         ((HRESULT)1)
#define E_NOTIMPL       ((HRESULT)0x80004001)
#define E_NOINTERFACE   ((HRESULT)0x80004002)
#define E_POINTER       ((HRESULT)0x80004003)
#define E_FAIL          ((HRESULT)0x80004005)
#define E_UNEXPECTED    ((HRESULT)0x8000FFFF)
#define E_INVALIDARG    ((HRESULT)0x80070057)
#define E_OUTOFMEMORY   ((HRESULT)0x8007000E)
#define SUCCEEDED(h)    (((HRESULT)(h)) >= 0)
#define FAILED(h)       (((HRESULT)(h)) < 0)

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool operator<(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); 0 on malformed text.
int QorGuidFromString(const char* text, GUID& out);
// Writes the upper-case braced form into out (39 bytes with the terminating zero).
void QorGuidToString(const GUID& id, char out[39]);
// Stable class identifier derived from a class name.
GUID QorGuidFromName(const char* name);

// Compile-time GUID literal: QOR_GUID(0x2A65C29E, 0x2A0C, 0x11D3, 0xBF, 0x82, 0x00, 0x08, 0xC7, 0x25, 0xCA, 0x7E)
#define QOR_GUID(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  GUID{ d1, d2, d3, { b0, b1, b2, b3, b4, b5, b6, b7 } }

// Automation types the dispatch slots name; defined by the automation layer.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;
typedef long DISPID;
typedef char16_t* BSTR;

class QorBaseUnknown;
typedef QorBaseUnknown IUnknown;
class QorMetaClass;

extern const IID IID_QorBaseUnknown;
extern const IID IID_IUnknown;
extern const CLSID CLSID_QorMetaClass;
#pragma GCC visibility pop
