// Attributes, their definitions and the stream primitive.
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorGeometricObjects/QorGeometry.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorTrace.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

// Two ids are the same when they are one structure or when both class and domain names match, so
// separate copies of an id still compare equal. An id with a null name equals only itself.
bool QorTpkSameAttrId(const QorTpkAttrId& a, const QorTpkAttrId& b)
{
  if (&a == &b) return true;
  if (!a.className || !b.className || !a.domainName || !b.domainName) return false;
  return std::strcmp(a.className, b.className) == 0 && std::strcmp(a.domainName, b.domainName) == 0;
}

// The qualified call picks the QorStream version of WriteLong, whatever QorTpkStream declares or
// overrides under that name; ReadLong does the same.
HRESULT QorMathStream::WriteLong(QorTpkStream& iStream, long iValue) { return iStream.QorStream::WriteLong(iValue); }

HRESULT QorMathStream::ReadLong(QorTpkStream& iStream, long& oValue) { return iStream.QorStream::ReadLong(oValue); }

// ---------------------------------------------------------------------------------------------------
// Definitions.

namespace
{
// Definitions are keyed by domain name, then class name. Each sits behind its own pointer and
// nothing here erases one, so the raw pointers handed out stay valid after the lock is dropped.
struct DefRegistry {
  std::map<std::pair<std::string, std::string>, std::unique_ptr<QorTpkAttributeDef>> defs;
  std::mutex lock;
};
DefRegistry& Registry()
{
  static DefRegistry* r = new DefRegistry; // lives until the process ends (libraries register at load)
  return *r;
}
} // namespace

// The first registration of a name pair wins: a later call returns the existing definition and
// ignores its own iCreator. Search and insertion share one lock, so two threads cannot both add
// the pair.
QorTpkAttributeDef* LoadAttributeDef(const QorTpkAttrId& iId, QorTpkAttributeCreator iCreator)
{
  if (!iId.className || !iId.domainName) return nullptr;
  DefRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto key = std::make_pair(std::string(iId.domainName), std::string(iId.className));
  auto it = r.defs.find(key);
  if (it != r.defs.end()) return it->second.get();
  auto d = std::make_unique<QorTpkAttributeDef>(iId, iCreator);
  QorTpkAttributeDef* p = d.get();
  r.defs.emplace(key, std::move(d));
  return p;
}

QorTpkAttributeDef* QorFindAttributeDef(const char* iDomainName, const char* iClassName)
{
  if (!iDomainName || !iClassName) return nullptr;
  DefRegistry& r = Registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.defs.find(std::make_pair(std::string(iDomainName), std::string(iClassName)));
  return it == r.defs.end() ? nullptr : it->second.get();
}

QorTpkAttributeDef* QorFindOrBindAttributeDef(const char* iDomainName, const char* iClassName)
{
  // The registry lock is held only inside the two lookups. A library loaded in between registers
  // through LoadAttributeDef, which takes the same non-recursive mutex and would block if it were
  // still held here.
  if (QorTpkAttributeDef* d = QorFindAttributeDef(iDomainName, iClassName)) return d;
  if (!iDomainName || !*iDomainName) return nullptr;
  // The domain's binder is the extension of the late type named like the domain: asking for it loads
  // the library that binds the domain, whose definitions register at load.
  QorBaseUnknown* o = QorCreateLateTypedObject(iDomainName);
  if (o) {
    void* itf = nullptr;
    if (SUCCEEDED(o->QueryInterface(IID_QorITpkDomainBinder, &itf)) && itf) {
      // The interface arrives as void*, so it is turned back into QorBaseUnknown* first and only
      // then cast down to the binder.
      QorITpkDomainBinder* b = static_cast<QorITpkDomainBinder*>(static_cast<QorBaseUnknown*>(itf));
      const char* name = b->GetDomainName();
      // A binder that answers with another name is only traced; the second lookup below decides
      // the result.
      if (!name || std::strcmp(name, iDomainName) != 0) {
        static QorTrace trace("QorGeometricObjects");
        trace.TraPrint(1, std::string("domain binder answers ") + (name ? name : "") + " for " + iDomainName);
      }
      b->Release();
    }
    o->Release();
  }
  return QorFindAttributeDef(iDomainName, iClassName);
}

// ---------------------------------------------------------------------------------------------------
// Attributes.

const QorTpkAttrId QorTpkAttribute::_UAID = {"QorTpkAttribute", "", nullptr, 0};
const QorTpkAttrId QorTpkStreamAttribute::_UAID = {"QorTpkStreamAttribute", "", &QorTpkAttribute::_UAID, 0};

QorTpkAttribute::QorTpkAttribute() = default;
// A copy belongs to no object and starts with one reference of its own. Assignment likewise leaves
// the target's object and count alone.
QorTpkAttribute::QorTpkAttribute(const QorTpkAttribute&) : _object(nullptr), _refs(1) {}
QorTpkAttribute& QorTpkAttribute::operator=(const QorTpkAttribute&) { return *this; }
QorTpkAttribute::~QorTpkAttribute() = default;

int QorTpkAttribute::IsPersistent() const { return 0; }
int QorTpkAttribute::IsActive() const { return 1; }
int QorTpkAttribute::IsLocal() const { return 0; }
int QorTpkAttribute::GetAttrFunc() const { return 0; }
QorTpkAttributeDef* QorTpkAttribute::GetAttributeDef() const { return nullptr; }
void QorTpkAttribute::GetListOfAttr(QorListPtrQorTpkAttribute& oList) const
{
  oList.Append(const_cast<QorTpkAttribute*>(this));
}

const QorTpkAttrId* QorTpkAttribute::GetTpkAttrId() const
{
  if (QorTpkAttributeDef* d = GetAttributeDef()) return &d->GetAttrId();
  return &_UAID;
}

void QorTpkAttribute::AddAttrRef() { ++_refs; }

// The caller must not use the attribute after this call unless it holds another reference, since
// the last release deletes it.
void QorTpkAttribute::ReleaseAttrRef()
{
  if (--_refs <= 0) delete this;
}

int QorTpkAttribute::GetNbAttrRef() const { return _refs; }
void QorTpkAttribute::PutObject(QorGeometry* iObject) { _object = iObject; }

// Returns 0 for the same kind of attribute and 1 otherwise; only the ids are compared, not the
// contents.
int QorTpkAttribute::Compare(const QorTpkAttribute* iOther) const
{
  if (!iOther) return 1;
  const QorTpkAttrId* a = GetTpkAttrId();
  const QorTpkAttrId* b = iOther->GetTpkAttrId();
  return a && b && QorTpkSameAttrId(*a, *b) ? 0 : 1;
}

QorTpkStreamAttribute::~QorTpkStreamAttribute() = default;

// The same steps as in the base class are repeated because _UAID is a static member: here it names
// the id of QorTpkStreamAttribute, so a class without a definition reports this one.
const QorTpkAttrId* QorTpkStreamAttribute::GetTpkAttrId() const
{
  if (QorTpkAttributeDef* d = GetAttributeDef()) return &d->GetAttrId();
  return &_UAID;
}

void QorTpkStreamAttribute::Stream(QorTpkStream&) {}
void QorTpkStreamAttribute::UnStream(QorTpkStream&) {}

QorTpkOpaqueAttribute::QorTpkOpaqueAttribute(const char* iDomainName, const char* iClassName, const void* iBytes,
                                             std::size_t iCount)
    : _domain(iDomainName ? iDomainName : ""), _class(iClassName ? iClassName : "")
{
  if (iBytes && iCount) _bytes.assign(static_cast<const unsigned char*>(iBytes), static_cast<const unsigned char*>(iBytes) + iCount);
  // The id points into the attribute's own two strings, so it is filled after them and they must
  // not change afterwards.
  _id = {_class.c_str(), _domain.c_str(), &QorTpkStreamAttribute::_UAID, 0};
}

void QorTpkOpaqueAttribute::Stream(QorTpkStream& iStream)
{
  if (!_bytes.empty()) iStream.WriteBytes(_bytes.data(), _bytes.size());
}

// Takes everything left in the stream, so the stream must hold this attribute's bytes and nothing
// after them.
void QorTpkOpaqueAttribute::UnStream(QorTpkStream& iStream)
{
  _bytes.resize(iStream.GetRemaining());
  if (!_bytes.empty()) iStream.ReadBytes(_bytes.data(), _bytes.size());
}
