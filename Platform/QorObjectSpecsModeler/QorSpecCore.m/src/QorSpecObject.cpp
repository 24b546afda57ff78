// Specification objects: creation, membership of a container, names, tags, startups and types.
#include "QorSpecInternal.h"

#include "Kernbase/QorDictionary.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <cstring>

// Implements specification objects and the operations that create, place, name and type them.
// Instantiate and CreateStartUpIn make an object with NewObject and hand it to AttachNew, which
// gives it a tag and a name, enters it in the container's tables through Reattach and records an
// undo entry. Detach goes the other way through DetachRaw, and Dispose empties an object that will
// not come back. The container's members, byName and startups tables are the shared state, and the
// attached flag says whether an object is entered in them. Startups carry the types, and their
// parent chain supplies inherited slot declarations.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSpecObjectImpl, QorImplementationAdapter, QorKindClass, "QorNull",
                             "QorObjectSpecsModeler")

// Default adapters of the interfaces no extension serves.
QOR_EXPORT IUnknown* CreateTIEQorISpecObjectQorSpecObjectExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIELifeCycleObjectQorSpecObjectExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorISpecAttrAccessQorSpecAccessExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorIDescendantsQorSpecDescendantsExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorINewDescendantsQorSpecDescendantsExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorILinkableObjectQorSpecLinkableExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorIObjectToContainerQorSpecLinkableExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorIModelEventsQorSpecEventsExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorIModelFatherQorSpecEventsExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorIRedrawEventQorSpecEventsExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorISpecEventsQorSpecEventsExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorISpecScanQorSpecScanExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorIReplaceQorSpecScanExt(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorICutAndPastableObjectCCP_SPEC(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorICutAndPastableObjectCCP_EARLYSPEC(QorBaseUnknown*, QorBaseUnknown*);

struct QorSpecAccess {
  static QorSpecObjectImpl* Make() { return new QorSpecObjectImpl(); }
};

namespace {
// Releases of objects deferred so that destroying a long chain of objects does not recurse.
std::vector<QorSpm::Obj*>* gPendingReleases = nullptr;
bool gDraining = false;

// Moves the reference held by r to the pending list. AddRef comes before Reset so that Reset
// cannot drop the last count and destroy the object here; DrainReleases gives that count back.
void DeferRelease(QorSpm::Ref<QorSpm::Obj>& r)
{
  QorSpm::Obj* p = r.Get();
  if (!p) return;
  p->AddRef();
  r.Reset();
  if (!gPendingReleases) gPendingReleases = new std::vector<QorSpm::Obj*>;
  gPendingReleases->push_back(p);
}

void DeferValue(QorSpm::Value& v)
{
  QorSpm::Obj* p = v.TakeObj();
  if (!p) return;
  if (!gPendingReleases) gPendingReleases = new std::vector<QorSpm::Obj*>;
  gPendingReleases->push_back(p);
}

void DrainReleases()
{
  if (gDraining || !gPendingReleases) return;
  gDraining = true;
  // Releasing an object may run its destructor, which queues what it held on this same vector;
  // gDraining makes its own nested drain return at once. For a chain A, B, C, releasing A queues
  // B, and the loop then releases B, which queues C, so the stack does not grow with the chain.
  while (!gPendingReleases->empty()) {
    QorSpm::Obj* p = gPendingReleases->back();
    gPendingReleases->pop_back();
    p->Release();
  }
  gDraining = false;
}

// Clears what an object holds; its references to other objects are released without recursion.
void ClearHeld(QorSpecData* d)
{
  // The slots stay with their names and declarations; only values, list elements and links are
  // dropped. References are merely queued here, so the caller has to run DrainReleases afterwards.
  for (auto& s : d->slots) {
    DeferValue(s.value);
    s.value = QorSpm::Value();
    if (s.list) {
      for (auto& v : *s.list) DeferValue(v);
      s.list.reset();
    }
    DeferRelease(s.linkObj);
    s.linkName = 0;
  }
}
}  // namespace

QorSpecObjectImpl::QorSpecObjectImpl() : QorImplementationAdapter(""), _d(new QorSpecData)
{
  _d->self = this;
  _d->role = QorSpm::Role::Early;
}

QorSpecObjectImpl::~QorSpecObjectImpl()
{
  QorSpecData* d = _d;
  for (auto& s : d->slots)
    if (s.cache) s.cache = nullptr;
  ClearHeld(d);
  // The object in reference may list this one among its instances. The entry goes while the
  // reference still keeps that object alive, because QorSpecRemoveStartUp refuses a startup whose
  // list is not empty.
  for (QorSpm::Obj* ref : {d->reference.Get()})
    if (ref) {
      auto& v = ref->Data()->instances;
      v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
  DeferRelease(d->reference);
  DeferRelease(d->startup);
  if (d->def) DeferRelease(d->def->parent);
  if (d->updateError) d->updateError->Flush();
  if (d->dispatcher) {
    d->dispatcher->ForgetOwner();
    d->dispatcher->Release();
  }
  QorSpm::ForgetConnections(this);
  // SetContainer took a counted reference, so the pointer is saved before the data is deleted and
  // released afterwards.
  QorSpecContainer* c = d->container;
  delete d;
  if (c) c->Release();
  _d = nullptr;
  DrainReleases();
}

QorSpecObjectImpl* QorSpecObjectImpl::From(QorBaseUnknown* object) { return QorSpm::AsObj(object); }

// Asks the adapter first, so an interface it answers wins over the defaults below. Only on failure
// is a default adapter chosen by IID; for cut and paste the choice also depends on whether the
// object is early.
HRESULT QorSpecObjectImpl::QueryInterface(const IID& iid, void** out)
{
  HRESULT hr = QorImplementationAdapter::QueryInterface(iid, out);
  if (SUCCEEDED(hr) || !out) return hr;
  QorTieCreateFunction f = nullptr;
  if (iid == IID_QorISpecObject) f = &CreateTIEQorISpecObjectQorSpecObjectExt;
  else if (iid == IID_LifeCycleObject) f = &CreateTIELifeCycleObjectQorSpecObjectExt;
  else if (iid == IID_QorISpecAttrAccess) f = &CreateTIEQorISpecAttrAccessQorSpecAccessExt;
  else if (iid == IID_QorIDescendants) f = &CreateTIEQorIDescendantsQorSpecDescendantsExt;
  else if (iid == IID_QorINewDescendants) f = &CreateTIEQorINewDescendantsQorSpecDescendantsExt;
  else if (iid == IID_QorILinkableObject) f = &CreateTIEQorILinkableObjectQorSpecLinkableExt;
  else if (iid == IID_QorIObjectToContainer) f = &CreateTIEQorIObjectToContainerQorSpecLinkableExt;
  else if (iid == IID_QorIModelEvents) f = &CreateTIEQorIModelEventsQorSpecEventsExt;
  else if (iid == IID_QorIModelFather) f = &CreateTIEQorIModelFatherQorSpecEventsExt;
  else if (iid == IID_QorIRedrawEvent) f = &CreateTIEQorIRedrawEventQorSpecEventsExt;
  else if (iid == IID_QorISpecEvents) f = &CreateTIEQorISpecEventsQorSpecEventsExt;
  else if (iid == IID_QorISpecScan) f = &CreateTIEQorISpecScanQorSpecScanExt;
  else if (iid == IID_QorIReplace) f = &CreateTIEQorIReplaceQorSpecScanExt;
  else if (iid == IID_QorICutAndPastable)
    f = _d && _d->role == QorSpm::Role::Early ? &CreateTIEQorICutAndPastableObjectCCP_EARLYSPEC
                                              : &CreateTIEQorICutAndPastableObjectCCP_SPEC;
  if (!f) return hr;
  IUnknown* a = f(this, nullptr);
  if (!a) return E_NOINTERFACE;
  *out = a;
  return S_OK;
}

namespace QorSpm {

// Takes the new reference before giving back the old one. The tables of neither container are
// touched: entering and leaving them is the work of Reattach and DetachRaw.
void SetContainer(Obj* o, QorSpecContainer* c)
{
  QorSpecData* d = o->Data();
  if (d->container == c) return;
  if (c) c->AddRef();
  QorSpecContainer* old = d->container;
  d->container = c;
  if (old) old->Release();
}

// The caller owns the one reference of the result. A startup gets its StartupDef here, which
// TypeOf and the walks up the parent chain read without a null test.
Obj* NewObject(Role role)
{
  Obj* o = QorSpecAccess::Make();
  o->Data()->role = role;
  if (role == Role::StartUp) {
    o->Data()->def = std::make_unique<StartupDef>();
    o->SetLateType("QorStartUp");
  }
  return o;
}

Obj* AsObj(QorBaseUnknown* p)
{
  if (!p) return nullptr;
  QorBaseUnknown* impl = p->GetImpl();
  return impl ? dynamic_cast<Obj*>(impl) : nullptr;
}

QorSpecContainer* AsContainer(QorBaseUnknown* p)
{
  if (!p) return nullptr;
  QorBaseUnknown* impl = p->GetImpl();
  return impl ? dynamic_cast<QorSpecContainer*>(impl) : nullptr;
}

QorDocument* AsDocument(QorBaseUnknown* p)
{
  if (!p) return nullptr;
  QorBaseUnknown* impl = p->GetImpl();
  return impl ? dynamic_cast<QorDocument*>(impl) : nullptr;
}

QorDocData* DocOf(QorSpecContainer* c) { return c ? c->Doc() : nullptr; }
// DetachRaw leaves the container pointer in place, so a detached object still leads to its
// document.
QorDocData* DocOf(Obj* o) { return o && o->Data()->container ? o->Data()->container->Doc() : nullptr; }

QorISpecObject* SpecItf(Obj* o)
{
  if (!o) return nullptr;
  void* out = nullptr;
  if (FAILED(o->QueryInterface(IID_QorISpecObject, &out))) return nullptr;
  return static_cast<QorISpecObject*>(out);
}

QorIContainer* ContainerItf(QorSpecContainer* c)
{
  if (!c) return nullptr;
  void* out = nullptr;
  if (FAILED(c->QueryInterface(IID_QorIContainer, &out))) return nullptr;
  return static_cast<QorIContainer*>(out);
}

QorBaseUnknown* QueryByName(QorBaseUnknown* p, const char* iface)
{
  if (!p) return nullptr;
  void* out = nullptr;
  // A null or empty name and the two base names mean the implementation itself. It gets an extra
  // reference, so the caller has one to release whichever branch ran.
  if (!iface || !*iface || !std::strcmp(iface, "QorBaseUnknown") || !std::strcmp(iface, "IUnknown")) {
    QorBaseUnknown* impl = p->GetImpl();
    impl->AddRef();
    return impl;
  }
  if (FAILED(p->QueryInterface(iface, &out))) return nullptr;
  return static_cast<QorBaseUnknown*>(out);
}

namespace {
int gQuiet = 0;  // QuietWrites nesting
}  // namespace

// While one of these is alive, Touch and TouchDoc do nothing. A count and not a flag lets scopes
// nest, so tracking resumes when the outermost one ends.
QuietWrites::QuietWrites() { ++gQuiet; }
QuietWrites::~QuietWrites() { --gQuiet; }

void TouchDoc(QorDocData* d)
{
  if (d && !gQuiet) ++d->changes;
}

void Touch(Obj* o)
{
  if (!o || gQuiet) return;
  NoteChange(o);
  o->Data()->stamp = ChangeTick();
  TouchDoc(DocOf(o));
}

bool IsStartUp(Obj* o) { return o && o->Data()->role == Role::StartUp; }

Obj* StartupOf(Obj* o)
{
  if (!o) return nullptr;
  if (IsStartUp(o)) return o;
  return o->Data()->startup.Get();
}

// Tries the startup's own definition, then the type name an early object reports, then the startup
// behind the object. The result 0 means no type, and NameOf(0) is the empty string.
uint32_t TypeOf(Obj* o)
{
  if (!o) return 0;
  QorSpecData* d = o->Data();
  if (d->role == Role::StartUp) return d->def->type;
  if (d->role == Role::Early) {
    auto* e = dynamic_cast<QorEarlySpecAttr*>(o);
    if (e) return NameId(e->GetTypeName());
  }
  Obj* s = d->startup.Get();
  return s ? s->Data()->def->type : 0;
}

bool IsSubType(Obj* o, const QorUnicodeString& type)
{
  if (!o) return false;
  uint32_t t = FindNameId(type);
  if (!t) return false;
  for (Obj* s = StartupOf(o); s; s = s->Data()->def->parent.Get()) {
    if (s->Data()->def->type == t) return true;
    // The chain can end in a parent known by name alone. If type B has parentType A but no parent
    // startup, a question about A fails to match B and is answered here by the late type system.
    if (!s->Data()->def->parent && s->Data()->def->parentType)
      return QorLateTypeIsAKindOf(NameOf(s->Data()->def->parentType).CastToCharPtr(), type.CastToCharPtr()) != 0;
  }
  if (o->Data()->role == Role::Early) return TypeOf(o) == t;
  return false;
}

void DeclareStartupType(Obj* startup)
{
  StartupDef* def = startup->Data()->def.get();
  QorDeclareLateType(NameOf(def->type).CastToCharPtr(), NameOf(def->parentType).CastToCharPtr());
}

// Lists the slots of a type with all it inherits. The chain is collected upwards and then walked
// from the root down, so inherited slots come first and an ancestor's declaration wins over a
// later one of the same name. Root slots X, Y and child slots Y, Z give X, Y, Z, with Y as the
// root declares it. Each level's quality overrides follow its slots, so the level nearest the
// startup has the last word.
void EffectiveDecls(Obj* startup, std::vector<Slot>& out)
{
  out.clear();
  std::vector<Obj*> chain;
  size_t total = 0;
  // The length bound ends the walk even if the parents formed a cycle.
  for (Obj* s = startup; s && chain.size() < 1024; s = s->Data()->def->parent.Get()) {
    chain.push_back(s);
    total += s->Data()->slots.size();
  }
  out.reserve(total);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    QorSpecData* sd = (*it)->Data();
    for (auto& own : sd->slots) {
      bool dup = false;
      for (auto& e : out)
        if (e.name == own.name) { dup = true; break; }
      if (dup) continue;
      // Only the declaration is copied, so value, list and link are those of a fresh Slot.
      Slot s;
      s.name = own.name;
      s.kind = own.kind;
      s.elem = own.elem;
      s.quality = own.quality;
      s.bits = own.bits;
      s.behaviour = own.behaviour;
      out.push_back(std::move(s));
    }
    for (auto& ov : sd->def->qualityOverrides)
      for (auto& e : out)
        if (e.name == ov.first) e.quality = ov.second;
  }
}

// Gives for one name what EffectiveDecls would list, without building the list. The result is null
// or points to scratch, so the next call with the same scratch overwrites it.
const Slot* EffectiveDecl(Obj* startup, uint32_t name, Slot& scratch)
{
  std::vector<Obj*> chain;
  for (Obj* s = startup; s && chain.size() < 1024; s = s->Data()->def->parent.Get()) chain.push_back(s);
  const Slot* found = nullptr;
  int foundDepth = -1;
  for (int i = int(chain.size()) - 1; i >= 0; --i) {
    QorSpecData* sd = chain[size_t(i)]->Data();
    if (!found)
      if (const Slot* s = sd->FindSlot(name)) {
        found = s;
        foundDepth = i;
      }
  }
  if (!found) return nullptr;
  scratch.name = found->name;
  scratch.kind = found->kind;
  scratch.elem = found->elem;
  scratch.quality = found->quality;
  scratch.bits = found->bits;
  scratch.behaviour = found->behaviour;
  // Index 0 is the startup itself, and higher indexes are its ancestors. For a slot declared at 2
  // and overridden at 1 and 0, the quality from 0 remains.
  for (int i = foundDepth; i >= 0; --i) {
    for (auto& ov : chain[size_t(i)]->Data()->def->qualityOverrides)
      if (ov.first == name) scratch.quality = ov.second;
  }
  return &scratch;
}

// ---------------------------------------------------------------------------------------------
// Names.
namespace {
// Splits "Pad.12" into "Pad" and 12. The last dot must be followed by one to nine digits with a
// value above zero, so "Pad.", "Pad.0" and "Pad.1a" are refused and the outputs stay untouched.
bool SplitNumbered(const std::u16string& name, std::u16string& prefix, uint32_t& n)
{
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot + 1 >= name.size() || name.size() - dot > 10) return false;
  uint64_t v = 0;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + uint64_t(c - u'0');
  }
  if (v == 0 || v > 0xFFFFFFFFu) return false;
  prefix = name.substr(0, dot);
  n = uint32_t(v);
  return true;
}

std::u16string Numbered(const std::u16string& prefix, uint32_t n)
{
  std::u16string r = prefix;
  r += u'.';
  std::string digits = std::to_string(n);
  for (char c : digits) r += char16_t(c);
  return r;
}
}  // namespace

// Lets UniqueName hand out the freed number again. With a hint of 8, freeing "Pad.3" lowers it to
// 3, while freeing "Pad.9" changes nothing.
void NameFreed(QorSpecContainer* c, const std::u16string& name)
{
  std::u16string prefix;
  uint32_t n;
  if (!SplitNumbered(name, prefix, n)) return;
  auto it = c->nameHints.find(prefix);
  if (it != c->nameHints.end() && it->second > n) it->second = n;
}

// A free name comes back unchanged. An empty name or a single space asks for one built from the
// type, or from "Object" if that is empty too. A taken name becomes the prefix itself, so a second
// "Pad.1" turns into "Pad.1.1" if that is free. Nothing is reserved: the caller must enter the
// name in byName.
QorUnicodeString UniqueName(QorSpecContainer* c, const QorUnicodeString& requested, const QorUnicodeString& type)
{
  std::u16string req = requested.ToU16String();
  bool blank = req.empty() || req == u" ";
  if (!blank && !c->byName.count(req)) return QorUnicodeString(req);
  std::u16string prefix = blank ? type.ToU16String() : req;
  if (prefix.empty()) prefix = u"Object";
  // An existing hint is kept by emplace, so the search resumes there. With hint 1 and "Pad.1" and
  // "Pad.2" taken, the loop returns "Pad.3" and stores 4.
  uint32_t& hint = c->nameHints.emplace(prefix, 1).first->second;
  uint32_t n = hint ? hint : 1;
  std::u16string candidate;
  for (;; ++n) {
    candidate = Numbered(prefix, n);
    if (!c->byName.count(candidate)) break;
  }
  hint = n + 1;
  return QorUnicodeString(candidate);
}

namespace {
struct NameEntry : Entry {
  Ref<Obj> o;
  QorUnicodeString from, to;
  void Apply(const QorUnicodeString& a, const QorUnicodeString& b)
  {
    QorSpecData* d = o->Data();
    QorSpecContainer* c = d->container;
    if (c && d->attached && d->role != Role::StartUp) {
      auto it = c->byName.find(a.ToU16String());
      // Another object may have the name by now, so the entry is erased only if it still points to
      // this one.
      if (it != c->byName.end() && it->second == o.Get()) c->byName.erase(it);
      NameFreed(c, a.ToU16String());
      c->byName[b.ToU16String()] = o.Get();
    }
    d->name = b;
    Touch(o.Get());
  }
  void Undo() override { Apply(to, from); }
  void Redo() override { Apply(from, to); }
};
}  // namespace

// Renames by running the entry's Redo, so the first run and a later redo share one path. The name
// given can differ from the one requested if another member holds it; startups and unattached
// objects take it as it is.
void SetNameLogged(Obj* o, const QorUnicodeString& requested)
{
  QorSpecData* d = o->Data();
  if (d->name == requested) return;
  QorUnicodeString name = requested;
  if (d->container && d->attached && d->role != Role::StartUp) {
    auto it = d->container->byName.find(requested.ToU16String());
    if (it != d->container->byName.end() && it->second != o) name = UniqueName(d->container, requested, QorUnicodeString());
  }
  QorUnicodeString old = d->name;
  auto e = std::make_unique<NameEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->from = old;
  e->to = name;
  e->Redo();
  Record(std::move(e));
  // Rename event on the object itself as publisher.
  QorDispatchCallbacks(o, "QorRenameNotification", new QorRenameNotification(old, name), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Membership.
namespace {
struct CreatedEntry : Entry {
  Ref<Obj> o;
  void Undo() override
  {
    QorSpecData* d = o->Data();
    if (!d->attached) return;
    DetachRaw(o.Get());
    QorBaseUnknown* lc = nullptr;
    // The object is already detached here, so a Detach reached from remove returns at once and
    // records no second entry.
    if (SUCCEEDED(o->QueryInterface(IID_LifeCycleObject, reinterpret_cast<void**>(&lc))) && lc) {
      static_cast<LifeCycleObject*>(lc)->remove(1);
      lc->Release();
    }
  }
  void Redo() override
  {
    if (!o->Data()->attached && !o->Data()->disposed) Reattach(o.Get());
  }
  // An entry dropped in its undone state can no longer be redone, so its detached object is
  // disposed. RemovedEntry is the mirror case and disposes when dropped as done.
  void Drop(bool done) override
  {
    if (!done && !o->Data()->attached) Dispose(o.Get());
  }
  void Created(std::vector<Obj*>& out) const override { out.push_back(o.Get()); }
};
}  // namespace

void AttachNew(Obj* o, QorSpecContainer* c, const QorUnicodeString& requestedName)
{
  QorSpecData* d = o->Data();
  // The container comes first because Reattach needs it, and the name must be settled before
  // Reattach uses it as a key.
  SetContainer(o, c);
  // The tag stays with the object, so undo and redo bring it back under the same number.
  d->tag = c->nextTag++;
  if (d->role == Role::StartUp) {
    d->name = requestedName;
  } else {
    QorUnicodeString typeName = NameOf(TypeOf(o));
    d->name = UniqueName(c, requestedName, typeName);
  }
  Reattach(o);
  // Stamped directly because the Touch inside Reattach is skipped under QuietWrites.
  d->stamp = ChangeTick();
  auto e = std::make_unique<CreatedEntry>();
  e->doc = DocOf(c);
  e->o = o;
  Record(std::move(e));
  TouchDoc(DocOf(c));
}

// Enters the object under the tag and name it already carries. The container takes one reference,
// which DetachRaw gives back; the attached test keeps it from being taken twice.
void Reattach(Obj* o)
{
  QorSpecData* d = o->Data();
  QorSpecContainer* c = d->container;
  if (!c || d->attached) return;
  c->members.Set(d->tag, o);
  o->AddRef();
  if (d->role == Role::StartUp)
    c->startups[d->name.ToU16String()] = o;
  else
    c->byName[d->name.ToU16String()] = o;
  // Must be set before IndexImplValues, which ignores an object that is not attached. DetachRaw
  // clears it after that call for the same reason.
  d->attached = true;
  RegisterOutgoing(o);
  IndexImplValues(o, true);
  Touch(o);
}

// Maintains implHolders, from an implementation pointer to the objects holding it in implValues.
// Adding and removing both handle one entry per value, so an object that holds a pointer twice is
// listed twice, and both entries go again if implValues is unchanged in between.
void IndexImplValues(Obj* o, bool add)
{
  QorSpecData* d = o->Data();
  if (!d->attached || !d->container || !d->implValues) return;
  auto& index = d->container->implHolders;
  for (auto& v : *d->implValues) {
    if (!v) continue;
    if (add) {
      index[v.Ptr()].push_back(o);
      continue;
    }
    auto it = index.find(v.Ptr());
    if (it == index.end()) continue;
    auto& holders = it->second;
    auto h = std::find(holders.begin(), holders.end(), o);
    if (h != holders.end()) holders.erase(h);
    if (holders.empty()) index.erase(it);
  }
}

void DetachRaw(Obj* o)
{
  QorSpecData* d = o->Data();
  QorSpecContainer* c = d->container;
  if (!c || !d->attached) return;
  // The Release at the end gives back the container's reference, which may be the last one; hold
  // keeps the object alive until the function returns.
  Ref<Obj> hold(o);
  UnregisterOutgoing(o);
  IndexImplValues(o, false);
  d->attached = false;
  if (c->members.Find(d->tag) == o) c->members.Erase(d->tag);
  auto& names = d->role == Role::StartUp ? c->startups : c->byName;
  auto n = names.find(d->name.ToU16String());
  if (n != names.end() && n->second == o) names.erase(n);
  if (d->role != Role::StartUp) NameFreed(c, d->name.ToU16String());
  TouchDoc(DocOf(c));
  o->Release();
}

namespace {
struct RemovedEntry : Entry {
  Ref<Obj> o;
  void Undo() override
  {
    if (!o->Data()->disposed) Reattach(o.Get());
  }
  void Redo() override { DetachRaw(o.Get()); }
  void Drop(bool done) override
  {
    if (done && !o->Data()->attached) Dispose(o.Get());
  }
};
}  // namespace

void Detach(Obj* o)
{
  QorSpecData* d = o->Data();
  if (!d->attached) return;
  Ref<Obj> hold(o);
  DetachRaw(o);
  // While recording, the object stays whole inside the entry so that undo can put it back. Without
  // recording nothing would restore it, so it is disposed at once.
  if (Recording()) {
    auto e = std::make_unique<RemovedEntry>();
    e->doc = DocOf(o);
    e->o = o;
    Record(std::move(e));
  } else {
    Dispose(o);
  }
}

namespace {
std::vector<void (*)(QorBaseUnknown*)>& DisposalHooks()
{
  static auto* hooks = new std::vector<void (*)(QorBaseUnknown*)>;
  return *hooks;
}
}  // namespace

// Empties an object that has left its container; its memory remains until the last reference goes.
// The disposed flag makes this happen once and also stops the undo entries from reattaching it.
// Hooks run before ClearHeld, so they still find the values.
void Dispose(Obj* o)
{
  QorSpecData* d = o->Data();
  if (d->attached || d->disposed) return;
  Ref<Obj> hold(o);
  d->disposed = true;
  // What is made on demand is not made for an object that goes.
  d->implOnDemand = false;
  // Hooks are skipped while the document closes, but run for an object with no document. An
  // exception from one is swallowed so that the others and the cleanup still run.
  if (!DocOf(o) || !DocOf(o)->closing)
    for (auto hook : DisposalHooks()) {
      try {
        hook(o);
      } catch (QorError* e) {
        e->Flush();
      } catch (...) {
      }
    }
  ClearHeld(d);
  d->implValues.reset();
  if (d->updateError) {
    // Its sick features may be this object.
    QorMfErrUpdate* e = d->updateError;
    d->updateError = nullptr;
    e->Flush();
  }
  if (d->dispatcher) {
    d->dispatcher->ForgetOwner();
    d->dispatcher->Release();
    d->dispatcher = nullptr;
  }
  ForgetConnections(o);
  // This may be the last reference, in which case the destructor runs here; neither o nor d may be
  // used below.
  hold.Reset();
  DrainReleases();
}

// ---------------------------------------------------------------------------------------------
// Startups and instances.
namespace {
Obj* OwnStartUp(QorSpecContainer* c, uint32_t name, uint32_t type)
{
  auto it = c->startups.find(NameOf(name).ToU16String());
  if (it != c->startups.end() && (!type || it->second->Data()->def->type == type)) return it->second;
  return nullptr;
}

// Tries the startup named like its type first, a single lookup, and scans the members only if that
// fails.
Obj* OwnStartUpOfType(QorSpecContainer* c, uint32_t type)
{
  if (Obj* s = OwnStartUp(c, type, type)) return s;
  for (auto& m : c->members)
    if (IsStartUp(m.second) && m.second->Data()->def->type == type) return m.second;
  return nullptr;
}

// The container's own startups, then those of its catalogues in opening order; a catalogue container
// also sees what its owner sees (the catalogues opened before it).
template <class F>
Obj* SearchStartUps(QorSpecContainer* c, F own)
{
  if (!c) return nullptr;
  if (Obj* s = own(c)) return s;
  // A catalogue is searched first, then its owner, then the owner's other catalogues. For
  // catalogue B of container P, which has A, B and C, the order is B, P, A, C.
  QorSpecContainer* top = c->IsCatalog() ? c->Owner() : c;
  if (!top) return nullptr;
  if (top != c)
    if (Obj* s = own(top)) return s;
  for (auto& cat : top->catalogs)
    if (cat.second != c)
      if (Obj* s = own(cat.second)) return s;
  return nullptr;
}
}  // namespace

Obj* FindStartUpIn(QorSpecContainer* c, uint32_t name, uint32_t type)
{
  return SearchStartUps(c, [&](QorSpecContainer* x) { return OwnStartUp(x, name, type); });
}

Obj* FindStartUpByType(QorSpecContainer* c, uint32_t type)
{
  // OwnStartUp reads type 0 as any type, so 0 is turned away here.
  if (!type) return nullptr;
  return SearchStartUps(c, [&](QorSpecContainer* x) { return OwnStartUpOfType(x, type); });
}

// The result belongs to the container and carries no reference for the caller. Repeating a call
// with the same definition returns the existing startup, while reusing the name for a different
// one raises.
Obj* CreateStartUpIn(QorSpecContainer* c, const QorUnicodeString& name, const QorUnicodeString& type,
                     const QorUnicodeString& parentTypeText, Obj* parent)
{
  if (!c || name.IsEmpty() || type.IsEmpty()) QOR_SPEC_RAISE_INTERNAL("SpmStartUpBadArgs", name);
  uint32_t typeId = NameId(type);
  uint32_t parentType = parentTypeText.IsEmpty() ? 0 : NameId(parentTypeText);
  if (parent && !IsStartUp(parent)) QOR_SPEC_RAISE_INTERNAL("SpmStartUpBadArgs", name);
  // If no startup of the parent type is found, its id alone is kept, and IsSubType then relies on
  // the late type system. A parent object overrides the type text.
  if (!parent && parentType) parent = FindStartUpByType(c, parentType);
  if (parent) parentType = parent->Data()->def->type;
  auto it = c->startups.find(name.ToU16String());
  if (it != c->startups.end()) {
    StartupDef* def = it->second->Data()->def.get();
    if (def->type == typeId && def->parentType == parentType && (!parent || def->parent.Get() == parent))
      return it->second;
    QOR_SPEC_RAISE_INTERNAL("SpmStartUpConflict", name, type);
  }
  Obj* o = NewObject(Role::StartUp);
  StartupDef* def = o->Data()->def.get();
  def->type = typeId;
  def->parentType = parentType;
  def->parent = parent;
  AttachNew(o, c, name);
  DeclareStartupType(o);
  o->Release();  // the container keeps its own reference
  return o;
}

Obj* Instantiate(Obj* startup, QorSpecContainer* c, const QorUnicodeString& name)
{
  // A startup is used in the document that holds it: a catalogue startup of another container is
  // taken from the same catalogue opened in this one.
  QorSpecContainer* sc = startup->Data()->container;
  QorSpecContainer* home = sc && sc->IsCatalog() ? sc->Owner() : sc;
  if (home != c && sc && sc->IsCatalog()) {
    QorSpecContainer* cat = OpenCatalogIn(c, sc->CatalogName());
    if (!cat) return nullptr;
    auto it = cat->startups.find(startup->Data()->name.ToU16String());
    if (it == cat->startups.end()) return nullptr;
    startup = it->second;
  } else if (home != c && DocOf(home) != DocOf(c)) {
    return nullptr;  // a startup made in another document
  }
  Obj* o = NewObject(Role::Feature);
  QorSpecData* d = o->Data();
  // Must be set before AttachNew, which builds a blank name from TypeOf: type "Pad" gives "Pad.1"
  // if that is free.
  d->startup = startup;
  d->reference = startup;
  // The instance gets its own copy of the declarations as they are now. IndexChanged has to
  // follow, since Find depends on the index matching the slots.
  EffectiveDecls(startup, d->slots);
  d->IndexChanged();
  o->SetLateType(NameOf(startup->Data()->def->type).CastToCharPtr());
  AttachNew(o, c, name);
  o->Release();  // the container keeps its own reference
  return o;
}

// Sorts by the container's place in the document, then by tag. An object without a container gets
// -1 as its first key.
std::pair<int, uint32_t> OrderKey(Obj* o)
{
  QorSpecData* d = o->Data();
  return {d->container ? d->container->IndexInDocument() : -1, d->tag};
}

}  // namespace QorSpm

void QorSpecAddDisposalHook(void (*iHook)(QorBaseUnknown* iObject))
{
  auto& hooks = QorSpm::DisposalHooks();
  if (iHook && std::find(hooks.begin(), hooks.end(), iHook) == hooks.end()) hooks.push_back(iHook);
}

// ---------------------------------------------------------------------------------------------
using namespace QorSpm;

QorISpecObject* FindStartUp(const char* iInterface, const QorUnicodeString& iName, const QorUnicodeString& iType,
                            const QorIContainer_var& iContainer)
{
  QorSpecContainer* c = AsContainer(iContainer);
  if (!c) return nullptr;
  uint32_t name = FindNameId(iName), type = FindNameId(iType);
  // A name that was never interned cannot belong to a startup. An empty type means any type, but a
  // non-empty unknown one must stop here, because its id 0 would otherwise also be read as any
  // type.
  if (!name || (!type && !iType.IsEmpty())) return nullptr;
  Obj* s = FindStartUpIn(c, name, type);
  if (!s) return nullptr;
  // The interface is only probed and its reference released at once; the result is a
  // QorISpecObject whichever interface was asked for.
  if (iInterface && *iInterface && std::strcmp(iInterface, "QorISpecObject")) {
    QorBaseUnknown* q = QueryByName(s, iInterface);
    if (!q) return nullptr;
    q->Release();
  }
  return SpecItf(s);
}

QorISpecObject* CreateStartUp(const QorUnicodeString& iName, const QorUnicodeString& iType, const char* iInterface,
                              const QorIContainer_var& iContainer, const QorUnicodeString& iParentType,
                              const QorISpecObject_var& iParent)
{
  QorSpecContainer* c = AsContainer(iContainer);
  if (!c) return nullptr;
  Obj* parent = AsObj(iParent);
  Obj* s = CreateStartUpIn(c, iName, iType, iParentType, parent);
  QorISpecObject* r = SpecItf(s);
  if (iInterface && *iInterface && std::strcmp(iInterface, "QorISpecObject")) {
    QorBaseUnknown* q = QueryByName(s, iInterface);
    if (!q) {
      if (r) r->Release();
      r = nullptr;
    } else {
      q->Release();
    }
  }
  return r;
}

// Refuses with E_FAIL, before anything has changed, if the startup has instances, is the parent of
// another startup in its container or is the startup of a member.
HRESULT QorSpecRemoveStartUp(const QorISpecObject_var& iStartUp)
{
  Obj* s = AsObj(iStartUp);
  if (!s || !IsStartUp(s) || !s->Data()->attached || !s->Data()->instances.empty()) return E_FAIL;
  QorSpecContainer* c = s->Data()->container;
  if (!c) return E_FAIL;
  for (auto& entry : c->startups)
    if (entry.second != s && entry.second->Data()->def && entry.second->Data()->def->parent.Get() == s) return E_FAIL;
  for (auto& member : c->members)
    if (member.second->Data()->startup.Get() == s) return E_FAIL;
  Detach(s);
  return S_OK;
}

unsigned int QorMfGetDiezele(QorBaseUnknown* iObject)
{
  Obj* o = AsObj(iObject);
  return o && o->Data()->container ? o->Data()->tag : 0;
}

// The context may be the container or an object in it. Detached objects are no longer in members,
// so their tags find nothing. The caller has to release the result.
QorISpecObject* QorMfFindSpecObject(unsigned int iTag, QorBaseUnknown* iContext)
{
  QorSpecContainer* c = AsContainer(iContext);
  if (!c)
    if (Obj* o = AsObj(iContext)) c = o->Data()->container;
  if (!c) return nullptr;
  Obj* o = c->members.Find(iTag);
  return o ? SpecItf(o) : nullptr;
}
