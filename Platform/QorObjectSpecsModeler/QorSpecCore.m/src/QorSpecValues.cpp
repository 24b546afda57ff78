// Interned names, attribute values, slots, the change clock and the modeler's errors.
#include "QorSpecInternal.h"

#include "Kernbase/QorTrace.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace QorSpm {

namespace {
// Hash that lets lookups take a view without building a string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};

// The position in names is the id, so both tables grow together and an id keeps its meaning. Entry
// 0 is the empty name, which lets 0 stand for no name. Strings are allocated one by one, so a
// reference from NameOf stays valid when the vector grows.
struct NameTable {
  std::unordered_map<std::u16string, uint32_t, NameHash, std::equal_to<>> ids;
  std::vector<QorUnicodeString*> names;
  NameTable()
  {
    names.push_back(new QorUnicodeString());
    ids.emplace(std::u16string(), 0);
  }
};
NameTable& Names()
{
  static NameTable* t = new NameTable;
  return *t;
}
}  // namespace

uint32_t NameId(std::u16string_view name)
{
  NameTable& t = Names();
  auto it = t.ids.find(name);
  if (it != t.ids.end()) return it->second;
  uint32_t id = uint32_t(t.names.size());
  t.names.push_back(new QorUnicodeString(std::u16string(name)));
  t.ids.emplace(std::u16string(name), id);
  return id;
}

uint32_t NameId(const QorUnicodeString& name) { return NameId(name.View()); }

// Looks up without adding. The result 0 means the empty name or one not interned yet, so a caller
// that must tell them apart has to test the text too.
uint32_t FindNameId(const QorUnicodeString& name)
{
  NameTable& t = Names();
  auto it = t.ids.find(name.View());
  return it == t.ids.end() ? 0 : it->second;
}

// An id beyond the table gives the empty name, so the reference can be used without a check.
const QorUnicodeString& NameOf(uint32_t id)
{
  NameTable& t = Names();
  return id < t.names.size() ? *t.names[id] : *t.names[0];
}

uint32_t NameCount() { return uint32_t(Names().names.size()); }

// ---------------------------------------------------------------------------------------------
const std::u16string& Value::Str16() const
{
  static const std::u16string empty;
  return type == Str && _p ? static_cast<const StrPayload*>(static_cast<const ValuePayload*>(_p))->text : empty;
}

// Types must match first, so an Int 1 and a Bool 1 differ. Strings and blobs compare by content,
// objects by identity.
bool Value::SameAs(const Value& v) const
{
  if (type != v.type) return false;
  switch (type) {
    case None: return true;
    case Int: case Bool: case Oct: return i == v.i;
    // Compares bit patterns: a NaN equals a NaN with the same bits, and 0.0 differs from -0.0,
    // both unlike the result of ==.
    case Dbl: return std::memcmp(&d, &v.d, sizeof d) == 0;
    case Str: return Str16() == v.Str16();
    case Object: case External: return ObjPtr() == v.ObjPtr();
    case BlobV: return BlobPtr()->type == v.BlobPtr()->type && BlobPtr()->bytes == v.BlobPtr()->bytes;
    case UnresolvedV: return document == v.document && i == v.i;
  }
  return false;
}

Value::Type ValueTypeOfKind(int kind)
{
  switch (kind) {
    case tk_octet: return Value::Oct;
    case tk_string: return Value::Str;
    case tk_double: return Value::Dbl;
    case tk_boolean: return Value::Bool;
    case tk_specobject: case tk_component: return Value::Object;
    case tk_external: return Value::External;
    case tk_integer: return Value::Int;
    case tk_blob: return Value::BlobV;
    default: return Value::None;
  }
}

bool KindHoldsObject(int kind) { return kind == tk_specobject || kind == tk_component; }

// Accepts exactly the kinds that ValueTypeOfKind maps to something other than None, so a new kind
// has to be added in both places.
bool ValidKind(int kind)
{
  return kind == tk_octet || kind == tk_string || kind == tk_double || kind == tk_boolean || kind == tk_specobject ||
         kind == tk_external || kind == tk_component || kind == tk_integer || kind == tk_blob;
}

// The list is copied into a vector of its own, so the two slots can change separately. The cache
// is not carried over, and the clone starts without one.
Slot Slot::Clone() const
{
  Slot s;
  s.name = name;
  s.kind = kind;
  s.elem = elem;
  s.quality = quality;
  s.bits = bits;
  s.flag = flag;
  s.behaviour = behaviour;
  s.value = value;
  if (list) s.list = std::make_unique<std::vector<Value>>(*list);
  s.linkObj = linkObj;
  s.linkName = linkName;
  return s;
}

// ---------------------------------------------------------------------------------------------
static uint64_t gClock = 0;
uint64_t Tick() { return ++gClock; }
uint64_t Clock() { return gClock; }
static uint64_t gEpoch = 0;
uint64_t Epoch() { return gEpoch; }
// Moves both counters, while Tick moves the clock alone. Two equal readings of Epoch therefore
// mean that no ChangeTick came between them, even if the clock went on.
uint64_t ChangeTick()
{
  ++gEpoch;
  return Tick();
}
static uint64_t gLinkEpoch = 0;
uint64_t LinkEpoch() { return gLinkEpoch; }
void LinksMovedQuietly() { ++gLinkEpoch; }

void Trace(int level, const std::string& text)
{
  static QorTrace* t = new QorTrace("QorObjectSpecsModeler", "[QorObjectSpecsModeler] ");
  if (t->IsActive(level)) t->TraPrint(level, text.c_str());
}

}  // namespace QorSpm

// ---------------------------------------------------------------------------------------------
int QorSpecData::Find(uint32_t name) const
{
  // Once an index exists it alone decides, so IndexChanged must run after slots are added,
  // removed, renamed or reordered.
  if (index) {
    auto it = index->find(name);
    return it == index->end() ? -1 : int(it->second);
  }
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].name == name) return int(i);
  return -1;
}

// Up to 16 slots are searched in a line and have no index; from 17 on the map is rebuilt as a
// whole. For two slots of the same name emplace keeps the first, which is also the one the linear
// search finds.
void QorSpecData::IndexChanged()
{
  if (slots.size() <= 16) {
    index.reset();
    return;
  }
  if (!index) index = std::make_unique<std::unordered_map<uint32_t, uint32_t>>();
  index->clear();
  index->reserve(slots.size() * 2);
  for (size_t i = 0; i < slots.size(); ++i) index->emplace(slots[i].name, uint32_t(i));
}

// ---------------------------------------------------------------------------------------------
static const QorErrDsc gSpmErrors[] = {{0, "SpmError", nullptr, nullptr}};

QOR_IMPLEMENT_ERROR(QorMfErrUpdate, QorError, "QorObjectSpecsModeler", gSpmErrors)
QOR_IMPLEMENT_ERROR(QorMfErrUpdateCycle, QorMfErrUpdate, "QorObjectSpecsModeler", gSpmErrors)
QOR_IMPLEMENT_ERROR(QorMfErrRelaunchUpdate, QorMfErrUpdate, "QorObjectSpecsModeler", gSpmErrors)

QorMfErrUpdate::QorMfErrUpdate() : QorError(0, "SpmUpdateError", QOR_SPM_CATALOG), _sick(new QorListValQorBaseUnknown_var)
{
}

QorMfErrUpdate::QorMfErrUpdate(const char* iCatalogue, const char* iKey)
    : QorError(0, iKey, iCatalogue), _sick(new QorListValQorBaseUnknown_var)
{
}

QorMfErrUpdate::QorMfErrUpdate(const QorListValQorISpecObject_var& iSick) : QorMfErrUpdate()
{
  for (auto& f : iSick) _sick->Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(f)));
}

// Copies the list itself and not the pointer, because each error deletes its own list in the
// destructor.
QorMfErrUpdate::QorMfErrUpdate(const QorMfErrUpdate& o)
    : QorError(o), _diagnostic(o._diagnostic), _level(o._level),
      _sick(new QorListValQorBaseUnknown_var(*o._sick))
{
}

QorMfErrUpdate::~QorMfErrUpdate() { delete _sick; }

void QorMfErrUpdate::SetDiagnostic(int iLevel, const QorUnicodeString& iText)
{
  _level = iLevel;
  _diagnostic = iText;
}

QorListValQorISpecObject_var QorMfErrUpdate::GetSickFeatures() const
{
  QorListValQorISpecObject_var r;
  for (auto& f : *_sick) r.Append(QorISpecObject_var(f.Ptr()));
  return r;
}

void QorMfErrUpdate::AddSickFeature(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return;
  QorBaseUnknown_var v(static_cast<QorBaseUnknown*>(iFeature));
  // A feature already in the list is not added again, so GetSickFeatureCount does not grow when
  // the same one is reported twice.
  if (!_sick->Locate(v)) _sick->Append(v);
}

int QorMfErrUpdate::GetSickFeatureCount() const { return _sick->Size(); }

QorUnicodeString QorMfErrUpdate::GetNLSMessage() const
{
  // A diagnostic set through SetDiagnostic takes precedence over the message of the error key.
  if (!_diagnostic.IsEmpty()) return _diagnostic;
  return QorError::GetNLSMessage();
}

// The base constructor has already set "SpmUpdateError", so the more specific key is assigned in
// the body, after it has run.
QorMfErrUpdateCycle::QorMfErrUpdateCycle() { _key = "SpmUpdateCycle"; }
QorMfErrUpdateCycle::~QorMfErrUpdateCycle() = default;
QorMfErrRelaunchUpdate::QorMfErrRelaunchUpdate() { _key = "SpmUpdateRelaunch"; }
QorMfErrRelaunchUpdate::~QorMfErrRelaunchUpdate() = default;
