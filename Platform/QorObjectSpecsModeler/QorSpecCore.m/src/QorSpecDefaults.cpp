// The platform's answers for specification objects: QorISpecObject (QorSpecObjectExt), attributes,
// attribute access by key, descendants, linkable object, scans, and the dump.
#include "QorSpecInternal.h"

#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorSpecStoredValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

using namespace QorSpm;

// Answers the object, attribute, key, descendants, linkable and scan interfaces for specification
// objects, and writes their text dump. Each extension finds its object through GetImpl and AsObj,
// then works on the slots in that object's data or hands the change to engine functions such as
// WriteAt, MoveChild and SetMeta. Attribute objects store no value: they hold an owner and a name
// id and look the slot up again on every call. Access by key is a thin layer that turns a key into
// such an attribute object and forwards to it. Startups are handled apart throughout, because
// their declarations may be inherited and their values can't be written through the attribute
// setters.
QOR_IMPLEMENT_CLASS(QorSpecObjectExt, QorExtensionAdapter, QorKindDataExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorISpecObject, QorSpecObjectExt)
QOR_TIE(LifeCycleObject, QorSpecObjectExt)

namespace QorSpm {
// Hands out the attribute object for a name id, with one reference the caller must release. A zero
// id gives null, so callers can pass on a failed lookup or a failed add without testing it first.
QorISpecAttribute* AttrItf(Obj* owner, uint32_t name)
{
  if (!owner || !name) return nullptr;
  Slot* s = owner->Data()->FindSlot(name);
  if (s) {
    // The slot keeps one attribute object, so repeated requests return the same pointer while
    // somebody holds it. The cached pointer carries no reference of its own, hence the AddRef for
    // the new holder.
    if (s->cache) {
      s->cache->AddRef();
      return s->cache;
    }
    auto* a = new QorSpecAttributeImpl(owner, name);
    // Stored without AddRef: the only reference goes to the caller, and the destructor of the
    // attribute object clears this pointer when the last holder lets go.
    s->cache = a;
    return a;
  }
  Slot scratch;
  // An inherited declaration has no slot on this startup and so nowhere to cache. Two requests
  // then give two distinct objects, so compare owner and name rather than pointers.
  if (IsStartUp(owner) && EffectiveDecl(owner, name, scratch)) return new QorSpecAttributeImpl(owner, name);
  return nullptr;
}
}  // namespace QorSpm

// ---------------------------------------------------------------------------------------------
// QorSpecObjectExt
QorSpecObjectExt::QorSpecObjectExt() = default;
QorSpecObjectExt::~QorSpecObjectExt() = default;

// Null when the implementation behind this extension is not a specification object; the methods
// below turn that into a failure code, zero, null or an empty result.
QorSpecObjectImpl* QorSpecObjectExt::GetSpecImpl() const { return AsObj(GetImpl()); }

// Opens a method by declaring o and d, or leaves it with an empty result when there is no object.
// The braces give null for pointers and an empty string for strings; the cast to void quiets the
// warning in methods that use only o.
#define SPM_SELF                 \
  Obj* o = GetSpecImpl();        \
  if (!o) return {};             \
  QorSpecData* d = o->Data();    \
  (void)d;

// Runs the engine's update on the object and returns its result unchanged; zero is also the answer
// when there is no object to update.
int QorSpecObjectExt::Update(const QorIDomain_var& iDomain)
{
  Obj* o = GetSpecImpl();
  return o ? EngineUpdate(o, iDomain) : 0;
}

int QorSpecObjectExt::Build() { return 0; }

void QorSpecObjectExt::remove(int) {}

namespace {
// One provider for the whole process, called from GetImplementationValue; while it is null,
// on-demand objects simply show the values they already have.
void (*gImplementationProvider)(QorBaseUnknown*) = nullptr;
}  // namespace

void QorSpecSetImplementationProvider(void (*iProvide)(QorBaseUnknown* iObject)) { gImplementationProvider = iProvide; }

void QorSpecSetOpenWarning(QorDocument* iDocument, const char* iKey, const char* iCatalog,
                           const std::vector<QorUnicodeString>& iParameters)
{
  if (!iDocument || !iKey || !iCatalog) return;
  // A document keeps a single opening warning, so a later call replaces the earlier one.
  iDocument->Data()->opened = QorDocData::OpenWarning{iKey, iCatalog, iParameters};
}

// Arms the flag that makes the next GetImplementationValue call the provider. It is used up by
// that read, or dropped by SetImplementationValue, whichever comes first.
void QorSpecSetImplementationOnDemand(QorBaseUnknown* iObject, bool iOnDemand)
{
  if (Obj* o = AsObj(iObject)) o->Data()->implOnDemand = iOnDemand;
}

// Returns a new list that the caller owns, never null. A null or empty type keeps every non-null
// value; otherwise only values that are a kind of that type are kept.
QorListValQorBaseUnknown_var* QorSpecObjectExt::GetImplementationValue(const char* iType)
{
  auto* r = new QorListValQorBaseUnknown_var;
  Obj* o = GetSpecImpl();
  if (o && o->Data()->implOnDemand) {
    // Cleared before the provider runs, so a provider that reads the implementation values of the
    // same object does not call itself again without end.
    o->Data()->implOnDemand = false;
    if (gImplementationProvider) gImplementationProvider(static_cast<QorBaseUnknown*>(this));
  }
  // Tested after the provider has run, since the provider may have just filled these values
  // through SetImplementationValue.
  if (!o || !o->Data()->implValues) return r;
  for (auto& v : *o->Data()->implValues)
    if (v && (!iType || !*iType || v->IsAKindOf(iType))) r->Append(v);
  return r;
}

HRESULT QorSpecObjectExt::SetImplementationValue(const QorListValQorBaseUnknown_var& iObjects)
{
  Obj* o = GetSpecImpl();
  if (!o) return E_FAIL;
  // Values set explicitly win over a pending on-demand request, which would otherwise call the
  // provider at the next read.
  o->Data()->implOnDemand = false;
  // The index calls bracket the replacement: the old values must leave the index while they are
  // still stored, and the new ones can enter only once they are in place.
  IndexImplValues(o, false);
  o->Data()->implValues = std::make_unique<QorListValQorBaseUnknown_var>(iObjects);
  IndexImplValues(o, true);
  return S_OK;
}

void QorSpecObjectExt::Dump()
{
  Obj* o = GetSpecImpl();
  if (!o) return;
  // Created at the first dump and kept for the life of the process, so all dumps share one trace.
  static QorTrace* t = new QorTrace("QorSpecDump", "[QorSpecDump] ", 1, "STDOUT");
  t->TraPrint(1, DumpText(o));
}

QorUnicodeString QorSpecObjectExt::GetName()
{
  SPM_SELF
  return d->name;
}

HRESULT QorSpecObjectExt::SetName(const QorUnicodeString& iName)
{
  Obj* o = GetSpecImpl();
  // A startup can't be renamed here and an empty name is refused. Accepted names go through
  // SetNameLogged rather than straight into the data.
  if (!o || iName.IsEmpty() || QorSpm::IsStartUp(o)) return E_FAIL;
  SetNameLogged(o, iName);
  return S_OK;
}

QorUnicodeString QorSpecObjectExt::GetDisplayName() { return GetName(); }

QorUnicodeString QorSpecObjectExt::GetType()
{
  SPM_SELF
  return NameOf(TypeOf(o));
}

// A startup answers with its parent type. For any other object the result is the same as that of
// GetType, the type it was made from.
QorUnicodeString QorSpecObjectExt::GetSuperType()
{
  SPM_SELF
  if (QorSpm::IsStartUp(o)) return NameOf(d->def->parentType);
  return NameOf(TypeOf(o));
}

int QorSpecObjectExt::IsSubTypeOf(const QorUnicodeString& iType)
{
  Obj* o = GetSpecImpl();
  return o && IsSubType(o, iType) ? 1 : 0;
}

int QorSpecObjectExt::IsStartUp()
{
  Obj* o = GetSpecImpl();
  return o && QorSpm::IsStartUp(o) ? 1 : 0;
}

// A startup has no startup of its own and gives null. The pointer returned for other objects
// carries a reference that the caller releases.
QorISpecObject* QorSpecObjectExt::GetStartUp()
{
  SPM_SELF
  return QorSpm::IsStartUp(o) ? nullptr : SpecItf(d->startup.Get());
}

QorISpecObject* QorSpecObjectExt::GetReference()
{
  SPM_SELF
  return SpecItf(d->reference.Get());
}

QorIContainer* QorSpecObjectExt::GetFeatContainer()
{
  // A detached object may still hold a container pointer, so attached is tested before the
  // container is shown.
  SPM_SELF
  return d->attached ? ContainerItf(d->container) : nullptr;
}

QorISpecObject* QorSpecObjectExt::GetFather()
{
  SPM_SELF
  return SpecItf(d->father);
}

QorISpecAttribute* QorSpecObjectExt::AddAttribute(const QorUnicodeString& iName, int iKind, int iQuality)
{
  Obj* o = GetSpecImpl();
  // A list needs an element kind, which this form can't express, so tk_list is refused and the
  // form with iElementKind must be used. For single values the kind is passed twice, as kind and
  // as element kind.
  if (!o || iKind == tk_list) return nullptr;
  return AttrItf(o, QorSpm::AddAttribute(o, iName, iKind, iKind, iQuality));
}

QorISpecAttribute* QorSpecObjectExt::AddAttribute(const QorUnicodeString& iName, int iKind, int iElementKind,
                                                  int iQuality)
{
  Obj* o = GetSpecImpl();
  if (!o) return nullptr;
  // The QorSpm qualifier is needed, since the plain name would find this class's own member first.
  // If the add returns a zero id, AttrItf turns it into null.
  return AttrItf(o, QorSpm::AddAttribute(o, iName, iKind, iElementKind, iQuality));
}

QorISpecAttribute* QorSpecObjectExt::GetAttribute(const QorUnicodeString& iName)
{
  Obj* o = GetSpecImpl();
  if (!o) return nullptr;
  uint32_t name = FindNameId(iName);
  if (!name) return nullptr;
  // Only an own slot can be hidden from view here. A startup's inherited declaration has no slot,
  // passes this test and is found by AttrItf.
  if (Slot* s = o->Data()->FindSlot(name))
    if (s->bits & SlotHidden) return nullptr;
  return AttrItf(o, name);
}

HRESULT QorSpecObjectExt::RemoveAttribute(QorISpecAttribute* iAttribute)
{
  Obj* o = GetSpecImpl();
  auto* a = iAttribute ? dynamic_cast<QorSpecAttributeImpl*>(iAttribute->GetImpl()) : nullptr;
  // The attribute must belong to this very object; one of the same name on another object fails
  // instead of removing the local one.
  if (!o || !a || a->Owner() != o) return E_FAIL;
  return RemoveAttributeFull(o, a->NameIdOf());
}

QorListValQorISpecAttribute_var* QorSpecObjectExt::ListAttributes()
{
  auto* r = new QorListValQorISpecAttribute_var;
  Obj* o = GetSpecImpl();
  if (!o) return r;
  std::vector<uint32_t> names;
  // A startup lists its effective declarations, the inherited ones included, while other objects
  // list their own slots without the hidden ones. Names are gathered first, so that both cases
  // share the loop that makes the attribute objects.
  if (QorSpm::IsStartUp(o)) {
    std::vector<Slot> decls;
    EffectiveDecls(o, decls);
    for (auto& s : decls) names.push_back(s.name);
  } else {
    for (auto& s : o->Data()->slots)
      if (!(s.bits & SlotHidden)) names.push_back(s.name);
  }
  for (uint32_t n : names)
    if (QorISpecAttribute* a = AttrItf(o, n)) {
      r->Append(QorISpecAttribute_var(a));
      // The list entry took its own reference, so the one AttrItf returned is given back. Without
      // this the attribute object would never be destroyed.
      a->Release();
    }
  return r;
}

HRESULT QorSpecObjectExt::MakeDefinitionReady()
{
  Obj* o = GetSpecImpl();
  // Only a startup has a definition to complete, so any other object fails.
  if (!o || !QorSpm::IsStartUp(o)) return E_FAIL;
  SetDefinitionReady(o);
  return S_OK;
}

int QorSpecObjectExt::IsDefinitionReady()
{
  Obj* o = GetSpecImpl();
  return o && QorSpm::IsStartUp(o) && o->Data()->def->ready ? 1 : 0;
}

// Makes a new object from this one: from a startup by instantiating its type, from any other
// object by making an instance that refers to it. The last argument is ignored.
QorISpecObject* QorSpecObjectExt::Instanciate(const QorUnicodeString& iName, const QorIContainer_var& iContainer, int)
{
  Obj* o = GetSpecImpl();
  if (!o) return nullptr;
  QorSpecContainer* c = AsContainer(iContainer);
  // Without a usable container argument the new object goes beside this one. A catalog container
  // is then exchanged for its owner, and the root container is refused, so neither receives the
  // object directly.
  if (!c) c = o->Data()->container;
  if (c && c->IsCatalog()) c = c->Owner();
  if (!c || c->IsRoot()) return nullptr;
  if (QorSpm::IsStartUp(o)) {
    Obj* n = Instantiate(o, c, iName);
    return SpecItf(n);
  }
  QorISpecObject* self = SpecItf(o);
  QorISpecObject_var selfVar(self);
  // The smart pointer holds its own reference by now, so the one from SpecItf is dropped; the
  // container below is treated the same way.
  if (self) self->Release();
  QorIContainer* ci = ContainerItf(c);
  QorIContainer_var civ(ci);
  if (ci) ci->Release();
  return QorSpecInstantiateReference(selfVar, civ, iName);
}

HRESULT QorSpecObjectExt::Remove(QorISpecObject* iChild)
{
  Obj* o = GetSpecImpl();
  Obj* child = AsObj(iChild);
  // Only a direct child can be removed. A grandchild, or an object without a father, fails and
  // stays untouched.
  if (!o || !child || child->Data()->father != o) return E_FAIL;
  RemoveObjects({child});
  return S_OK;
}

HRESULT QorSpecObjectExt::ChangeFather(const QorUnicodeString& iOldAttribute, QorISpecObject* iNewFather,
                                       const QorUnicodeString& iNewAttribute)
{
  Obj* o = GetSpecImpl();
  if (!o) return E_FAIL;
  Obj* nf = AsObj(iNewFather);
  // A null new father is a valid request to detach, so a non-null argument that is no
  // specification object must fail here or it would be taken for one.
  if (iNewFather && !nf) return E_FAIL;
  uint32_t oldAttr = iOldAttribute.IsEmpty() ? 0 : FindNameId(iOldAttribute);
  // An empty old attribute is passed on as zero, but a name that was given and is unknown is an
  // error, not the same as giving none.
  if (!iOldAttribute.IsEmpty() && !oldAttr) return E_FAIL;
  // The new attribute matters only with a new father; when detaching it is ignored and zero is
  // passed.
  uint32_t newAttr = nf ? FindNameId(iNewAttribute) : 0;
  if (nf && !newAttr) return E_FAIL;
  return MoveChild(o, oldAttr, nf, newAttr);
}

// Lists the attributes of other objects that point at this one, optionally limited by attribute
// name and by an interface their owners must answer. Null means no object or no container; an
// empty list means that no link matched.
QorListValQorISpecAttribute_var* QorSpecObjectExt::InverseAttrLink(const char* iClient, const QorUnicodeString& iName)
{
  Obj* o = GetSpecImpl();
  if (!o || !o->Data()->container) return nullptr;
  uint32_t filter = 0;
  if (!iName.IsEmpty()) {
    filter = FindNameId(iName);
    // Zero means no filter to InverseLinks, so an unknown name must stop here; passing it on would
    // list all the links instead of none.
    if (!filter) return new QorListValQorISpecAttribute_var;
  }
  std::vector<std::pair<Obj*, uint32_t>> links;
  InverseLinks(o, filter, links);
  // For these names, or none, the owners are not asked for an interface and every link found is
  // kept.
  bool any = !iClient || !*iClient || !std::strcmp(iClient, "QorISpecObject") ||
             !std::strcmp(iClient, "QorISpecAttribute") || !std::strcmp(iClient, "QorBaseUnknown");
  auto* r = new QorListValQorISpecAttribute_var;
  for (auto& l : links) {
    if (!any) {
      QorBaseUnknown* q = QueryByName(l.first, iClient);
      if (!q) continue;
      // The query serves only as a test, so its reference is returned at once.
      q->Release();
    }
    if (QorISpecAttribute* a = AttrItf(l.first, l.second)) {
      r->Append(QorISpecAttribute_var(a));
      a->Release();
    }
  }
  return r;
}

int QorSpecObjectExt::IsUpToDate(const QorIDomain_var&)
{
  Obj* o = GetSpecImpl();
  return o ? IsUpToDateDeep(o) : 0;
}

void QorSpecObjectExt::SetUpToDate(int iUpToDate)
{
  Obj* o = GetSpecImpl();
  if (!o) return;
  // Marking up to date goes through MarkBuilt. The other way records a change and then stamps the
  // object with the change tick read after it, so the order of the two statements matters.
  if (iUpToDate) MarkBuilt(o);
  else {
    NoteChange(o);
    o->Data()->stamp = ChangeTick();
  }
}

// ---------------------------------------------------------------------------------------------
// Attribute objects.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSpecAttributeImpl, QorISpecAttribute, QorKindClass, "QorNull", "QorObjectSpecsModeler")

QorSpecAttributeImpl::QorSpecAttributeImpl(Obj* owner, uint32_t name) : _owner(owner), _name(name) {}

// Clears the slot's cache so that AttrItf never returns a dead object. The comparison is needed
// because an object made for an inherited declaration was never cached, and the slot may by now
// hold another one.
QorSpecAttributeImpl::~QorSpecAttributeImpl()
{
  if (Slot* s = _owner ? _owner->Data()->FindSlot(_name) : nullptr)
    if (s->cache == this) s->cache = nullptr;
}

namespace {
// The declaration of an attribute (its own slot, or a startup's inherited declaration).
const Slot* Decl(Obj* o, uint32_t name, Slot& scratch)
{
  // The object's own slot wins over an inherited declaration. Keep scratch alive while the result
  // is in use, since an inherited declaration may be handed over in it.
  if (const Slot* s = o->Data()->FindSlot(name)) return s;
  return QorSpm::IsStartUp(o) ? EffectiveDecl(o, name, scratch) : nullptr;
}
// Guards the calls that change values: startups only declare, and disposed objects take no more
// writes.
bool Writable(Obj* o) { return !QorSpm::IsStartUp(o) && !o->Data()->disposed; }
}  // namespace

QorUnicodeString QorSpecAttributeImpl::GetName() { return NameOf(_name); }

int QorSpecAttributeImpl::GetKind()
{
  Slot scratch;
  const Slot* s = Decl(Owner(), _name, scratch);
  return s ? s->kind : 0;
}

int QorSpecAttributeImpl::GetElementKind()
{
  Slot scratch;
  const Slot* s = Decl(Owner(), _name, scratch);
  return s ? s->elem : 0;
}

int QorSpecAttributeImpl::GetQuality()
{
  Slot scratch;
  const Slot* s = Decl(Owner(), _name, scratch);
  return s ? s->quality : 0;
}

HRESULT QorSpecAttributeImpl::SetQuality(int iQuality)
{
  // Three qualities exist, 0 to 2; anything else is refused before the object is touched.
  if (iQuality < 0 || iQuality > 2) return E_FAIL;
  Obj* o = Owner();
  if (o->Data()->FindSlot(_name)) {
    SetMeta(o, _name, Meta::Quality, iQuality);
    return S_OK;
  }
  Slot scratch;
  if (!QorSpm::IsStartUp(o) || !EffectiveDecl(o, _name, scratch)) return E_FAIL;
  // The declaration belongs to a parent type, so the new quality is recorded as an override on
  // this startup and the parent keeps its own.
  SetQualityOverride(o, _name, iQuality);
  return S_OK;
}

QorISpecObject* QorSpecAttributeImpl::GetOwner() { return SpecItf(Owner()); }

int QorSpecAttributeImpl::IsValuated()
{
  // Values are read from the slot that ChainEnd yields, so a linked attribute answers for its
  // source. A list counts as valuated only when it holds at least one element.
  Slot* s = ChainEnd(Owner(), _name);
  if (!s) return 0;
  return s->IsList() ? (s->list && !s->list->empty() ? 1 : 0) : (s->value.IsSet() ? 1 : 0);
}

HRESULT QorSpecAttributeImpl::Unset()
{
  if (!Writable(Owner())) return E_FAIL;
  return ClearAttr(Owner(), _name, true);
}

// Null covers an unset attribute, a bad position and a value of another kind alike. A non-null
// result carries a reference for the caller to release.
QorISpecObject* QorSpecAttributeImpl::GetSpecObject(int iPosition)
{
  const Value* v = ReadAt(Owner(), _name, iPosition);
  return v ? SpecItf(v->ObjPtr()) : nullptr;
}

namespace {
// The kind of value the attribute takes at the end of its links. For a list this is the kind of
// its elements, so the setters can use one test for single values and lists.
int ValueKindOf(Obj* o, uint32_t name)
{
  Slot* s = ChainEnd(o, name);
  return s ? s->ValueKind() : 0;
}
}  // namespace

HRESULT QorSpecAttributeImpl::SetSpecObject(QorBaseUnknown* iValue, int iPosition, int, int)
{
  Obj* o = Owner();
  int k = ValueKindOf(o, _name);
  if (!Writable(o) || (k != tk_specobject && k != tk_component && k != tk_external)) return E_FAIL;
  Value v;
  if (!ValueFromObject(iValue, k, v)) return E_FAIL;
  if (!iValue) {
    Slot* s = ChainEnd(o, _name);
    // A null value clears a single attribute, but for a list it is refused, as it would otherwise
    // wipe all elements; RemoveAll is the call for that.
    if (s && s->IsList()) return E_FAIL;
    return ClearAttr(o, _name, true);
  }
  return WriteAt(o, _name, iPosition, std::move(v));
}

int QorSpecAttributeImpl::GetInteger(int iPosition)
{
  const Value* v = ReadAt(Owner(), _name, iPosition);
  // Booleans and octets are read as integers too, so an octet of 200 gives 200. SetInteger is
  // stricter and takes only integer attributes. A missing value gives 0, which only IsValuated
  // tells apart from a stored 0.
  return v && (v->type == Value::Int || v->type == Value::Bool || v->type == Value::Oct) ? int(v->i) : 0;
}

HRESULT QorSpecAttributeImpl::SetInteger(int iValue, int iPosition)
{
  if (!Writable(Owner()) || ValueKindOf(Owner(), _name) != tk_integer) return E_FAIL;
  return WriteAt(Owner(), _name, iPosition, Value::MakeInt(iValue));
}

double QorSpecAttributeImpl::GetDouble(int iPosition)
{
  const Value* v = ReadAt(Owner(), _name, iPosition);
  // There is no conversion from integers: an integer value of 3 read here gives 0.0.
  return v && v->type == Value::Dbl ? v->d : 0.0;
}

HRESULT QorSpecAttributeImpl::SetDouble(double iValue, int iPosition)
{
  if (!Writable(Owner()) || ValueKindOf(Owner(), _name) != tk_double) return E_FAIL;
  return WriteAt(Owner(), _name, iPosition, Value::MakeDbl(iValue));
}

int QorSpecAttributeImpl::GetBoolean(int iPosition)
{
  const Value* v = ReadAt(Owner(), _name, iPosition);
  return v && v->type == Value::Bool ? int(v->i) : 0;
}

HRESULT QorSpecAttributeImpl::SetBoolean(int iValue, int iPosition)
{
  if (!Writable(Owner()) || ValueKindOf(Owner(), _name) != tk_boolean) return E_FAIL;
  // Any nonzero input is stored as true, so setting 5 doesn't keep the 5.
  return WriteAt(Owner(), _name, iPosition, Value::MakeBool(iValue != 0));
}

QorUnicodeString QorSpecAttributeImpl::GetString(int iPosition)
{
  const Value* v = ReadAt(Owner(), _name, iPosition);
  return v && v->type == Value::Str ? QorUnicodeString(v->Str16()) : QorUnicodeString();
}

HRESULT QorSpecAttributeImpl::SetString(const QorUnicodeString& iValue, int iPosition)
{
  if (!Writable(Owner()) || ValueKindOf(Owner(), _name) != tk_string) return E_FAIL;
  return WriteAt(Owner(), _name, iPosition, Value::MakeStr(iValue));
}

int QorSpecAttributeImpl::GetOctet(int iPosition)
{
  const Value* v = ReadAt(Owner(), _name, iPosition);
  return v && v->type == Value::Oct ? int(v->i) : 0;
}

HRESULT QorSpecAttributeImpl::SetOctet(int iValue, int iPosition)
{
  // The range is tested on the full int, so 256 fails instead of wrapping round to 0.
  if (!Writable(Owner()) || ValueKindOf(Owner(), _name) != tk_octet || iValue < 0 || iValue > 255) return E_FAIL;
  return WriteAt(Owner(), _name, iPosition, Value::MakeOct(iValue));
}

// Returns a new list owned by the caller. A single double gives a list of one; an unset or
// non-double attribute gives an empty list, not null.
QorListValdouble* QorSpecAttributeImpl::GetListDouble()
{
  auto* r = new QorListValdouble;
  Slot* s = ChainEnd(Owner(), _name);
  if (!s) return r;
  if (s->list) {
    for (auto& v : *s->list)
      if (v.type == Value::Dbl) r->Append(v.d);
  } else if (s->value.type == Value::Dbl) {
    r->Append(s->value.d);
  }
  return r;
}

HRESULT QorSpecAttributeImpl::SetListDouble(const QorListValdouble& iValues)
{
  Obj* o = Owner();
  Slot* s = ChainEnd(o, _name);
  if (!Writable(o) || !s || !s->IsList() || s->elem != tk_double) return E_FAIL;
  // The old elements go first, because position 0 on a list appends. Setting 1.5 and 2.5 thus
  // leaves 1.5 at position 1 and 2.5 at position 2, whatever the list held before.
  ClearAttr(o, _name, false);
  for (double d : iValues) WriteAt(o, _name, 0, Value::MakeDbl(d));
  return S_OK;
}

QorListValQorISpecObject_var* QorSpecAttributeImpl::ListValues()
{
  auto* r = new QorListValQorISpecObject_var;
  Slot* s = ChainEnd(Owner(), _name);
  if (!s) return r;
  auto add = [&](const Value& v) {
    // Elements that yield no object are skipped, so a place in the returned list may be lower than
    // the element's position in the attribute; use Locate for positions.
    if (QorISpecObject* p = SpecItf(v.ObjPtr())) {
      r->Append(QorISpecObject_var(p));
      p->Release();
    }
  };
  if (s->list)
    for (auto& v : *s->list) add(v);
  else
    add(s->value);
  return r;
}

int QorSpecAttributeImpl::Size() { return ListSizeOf(Owner(), _name); }

HRESULT QorSpecAttributeImpl::RemoveAll()
{
  if (!Writable(Owner())) return E_FAIL;
  return ClearAttr(Owner(), _name, true);
}

// Gives the 1-based position of the first match, and 0 when the object is absent. A single value
// that matches counts as position 1.
int QorSpecAttributeImpl::Locate(QorBaseUnknown* iValue)
{
  Obj* t = AsObj(iValue);
  Slot* s = ChainEnd(Owner(), _name);
  if (!t || !s) return 0;
  if (!s->list) return s->value.ObjPtr() == t ? 1 : 0;
  for (size_t i = 0; i < s->list->size(); ++i)
    if ((*s->list)[i].ObjPtr() == t) return int(i + 1);
  return 0;
}

HRESULT QorSpecAttributeImpl::RemoveValue(QorBaseUnknown* iValue)
{
  if (!Writable(Owner())) return E_FAIL;
  int pos = Locate(iValue);
  if (!pos) return E_FAIL;
  // Only the first occurrence is erased: with the object at positions 2 and 5, one call removes
  // position 2 and the other moves up to 4.
  return EraseAt(Owner(), _name, pos, true);
}

HRESULT QorSpecAttributeImpl::RemovePosition(int iPosition)
{
  if (!Writable(Owner())) return E_FAIL;
  return EraseAt(Owner(), _name, iPosition, true);
}

HRESULT QorSpecAttributeImpl::InsertSpecObject(QorBaseUnknown* iValue, int iPosition)
{
  Obj* o = Owner();
  int k = ValueKindOf(o, _name);
  Value v;
  // Unlike SetSpecObject, null is always refused here, as an insertion has nothing to clear.
  if (!Writable(o) || !iValue || !ValueFromObject(iValue, k, v)) return E_FAIL;
  return InsertAt(o, _name, iPosition, std::move(v));
}

// Makes this attribute follow another one, or cuts its link when the source is null. Both ends
// need a slot of their own, so an inherited declaration can't be linked.
HRESULT QorSpecAttributeImpl::Link(QorISpecAttribute* iSource, int)
{
  Obj* o = Owner();
  if (!Writable(o) || !o->Data()->FindSlot(_name)) return E_FAIL;
  if (!iSource) {
    QorSpm::Link(o, _name, nullptr, 0);
    return S_OK;
  }
  auto* src = dynamic_cast<QorSpecAttributeImpl*>(iSource->GetImpl());
  if (!src || !src->Owner()->Data()->FindSlot(src->NameIdOf())) return E_FAIL;
  QorSpm::Link(o, _name, src->Owner(), src->NameIdOf());
  return S_OK;
}

QorISpecAttribute* QorSpecAttributeImpl::GetLinkedAttribute()
{
  // Uses the attribute's own slot and not ChainEnd, so the answer is the next attribute in the
  // chain and not the last one.
  Slot* s = Owner()->Data()->FindSlot(_name);
  return s && s->linkObj ? AttrItf(s->linkObj.Get(), s->linkName) : nullptr;
}

HRESULT QorSpecAttributeImpl::SetBehaviour(int iValue)
{
  // Needs an own slot but does not ask for Writable, so this setting, unlike a value, can be
  // changed on a startup that declares the attribute itself.
  if (!Owner()->Data()->FindSlot(_name)) return E_FAIL;
  SetMeta(Owner(), _name, Meta::Behaviour, iValue);
  return S_OK;
}

int QorSpecAttributeImpl::GetBehaviour()
{
  Slot* s = Owner()->Data()->FindSlot(_name);
  return s ? s->behaviour : 0;
}

HRESULT QorSpecAttributeImpl::SetAttrFlag(int iValue)
{
  if (!Owner()->Data()->FindSlot(_name)) return E_FAIL;
  SetMeta(Owner(), _name, Meta::Flag, iValue);
  return S_OK;
}

int QorSpecAttributeImpl::GetAttrFlag()
{
  Slot* s = Owner()->Data()->FindSlot(_name);
  return s ? s->flag : 0;
}

HRESULT QorSpecAttributeImpl::SetExternal(QorBaseUnknown* iTarget)
{
  Obj* o = Owner();
  if (!Writable(o) || ValueKindOf(o, _name) != tk_external) return E_FAIL;
  // Null clears the external link; a non-null target that is no specification object fails and
  // leaves the present link alone.
  if (!iTarget) return ClearAttr(o, _name, false);
  Obj* t = AsObj(iTarget);
  if (!t) return E_FAIL;
  return WriteAt(o, _name, 0, Value::MakeExt(t));
}

QorBaseUnknown* QorSpecAttributeImpl::GetExternal()
{
  const Value* v = ReadAt(Owner(), _name, 0);
  Obj* t = v && v->type == Value::External ? v->ObjPtr() : nullptr;
  if (!t) return nullptr;
  // The stored pointer is only borrowed, so the caller gets a reference of its own and must
  // release it.
  t->AddRef();
  return t;
}

HRESULT QorSpecAttributeImpl::SetBlob(const QorString& iType, const void* iData, std::size_t iSize)
{
  Obj* o = Owner();
  // A null pointer is accepted together with size 0 and stores an empty blob; with any other size
  // it is refused before the bytes are copied.
  if (!Writable(o) || ValueKindOf(o, _name) != tk_blob || (iSize && !iData)) return E_FAIL;
  const auto* b = static_cast<const unsigned char*>(iData);
  return WriteAt(o, _name, 0, Value::MakeBlob(iType.ToStdString(), std::vector<unsigned char>(b, b + iSize)));
}

HRESULT QorSpecAttributeImpl::GetBlob(QorString& oType, std::vector<unsigned char>& oData)
{
  const Value* v = ReadAt(Owner(), _name, 0);
  const Blob* b = v ? v->BlobPtr() : nullptr;
  // On failure both output arguments keep what the caller had in them.
  if (!b) return E_FAIL;
  oType = b->type;
  oData = b->bytes;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Attribute keys and access by key.
class QorSpecAttrKeyImpl : public QorISpecAttrKey {
  // A key is a name id with the kinds seen when it was made. It holds no object, so one key works
  // on every object that has an attribute of that name.
  QOR_DECLARE_CLASS(QorSpecAttrKeyImpl)
public:
  QorSpecAttrKeyImpl(uint32_t name, int kind, int elem) : name(name), kind(kind), elem(elem) {}
  QorUnicodeString GetName() override { return NameOf(name); }
  int GetKind() override { return kind; }
  int GetElementKind() override { return elem; }
  uint32_t name;
  int kind, elem;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorSpecAttrKeyImpl, QorISpecAttrKey, QorKindClass, "QorNull", "QorObjectSpecsModeler")

class QorSpecAccessExt : public QorBaseUnknown {
  // Each call resolves the key anew to an attribute object held by a local smart pointer, then
  // forwards. A key that can't be resolved gives zero, null, an empty list or E_FAIL, depending on
  // the return type.
  QOR_DECLARE_CLASS(QorSpecAccessExt)
public:
  Obj* Self() const { return AsObj(GetImpl()); }
  static uint32_t KeyName(QorISpecAttrKey* k)
  {
    // The cast turns away null and keys of another implementation; both give 0, which Attr treats
    // as no attribute.
    auto* key = k ? dynamic_cast<QorSpecAttrKeyImpl*>(k->GetImpl()) : nullptr;
    return key ? key->name : 0;
  }
  // The attribute of the key on this object (an attribute object), or null.
  QorSpecAttributeImpl* Attr(QorISpecAttrKey* k, QorISpecAttribute_var& hold)
  {
    Obj* o = Self();
    uint32_t n = KeyName(k);
    if (!o || !n) return nullptr;
    hold = QorISpecAttribute_var();
    QorISpecAttribute* a = AttrItf(o, n);
    if (!a) return nullptr;
    // The smart pointer takes a reference and the one from AttrItf is returned, so hold alone
    // keeps the attribute alive. The raw pointer below is valid only as long as the caller's hold
    // is.
    hold = a;
    a->Release();
    // A static cast is enough, because AttrItf creates and caches no other class.
    return static_cast<QorSpecAttributeImpl*>(a);
  }

  QorISpecAttrKey* GetAttrKey(const QorUnicodeString& iName)
  {
    Obj* o = Self();
    uint32_t n = FindNameId(iName);
    if (!o || !n) return nullptr;
    Slot scratch;
    const Slot* s = Decl(o, n, scratch);
    // Hidden attributes are filtered where keys are given out, here and in ListAttrKeys.
    if (!s || (s->bits & SlotHidden)) return nullptr;
    return new QorSpecAttrKeyImpl(n, s->kind, s->elem);
  }
  QorListValQorISpecAttrKey_var* ListAttrKeys()
  {
    auto* r = new QorListValQorISpecAttrKey_var;
    Obj* o = Self();
    if (!o) return r;
    // Declared outside the branch because list may point at it during the loop below; in the inner
    // block it would be destroyed too early.
    std::vector<Slot> decls;
    const std::vector<Slot>* list = &o->Data()->slots;
    if (QorSpm::IsStartUp(o)) {
      EffectiveDecls(o, decls);
      list = &decls;
    }
    for (auto& s : *list) {
      if (s.bits & SlotHidden) continue;
      auto* k = new QorSpecAttrKeyImpl(s.name, s.kind, s.elem);
      r->Append(QorISpecAttrKey_var(static_cast<QorISpecAttrKey*>(k)));
      k->Release();
    }
    return r;
  }
  // Asks the object, not the key, so the answer is the attribute's kind on this object even if the
  // key was made from another one.
  int GetKind(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetKind() : 0;
  }
  int GetElementKind(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetElementKind() : 0;
  }
  int GetQuality(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetQuality() : 0;
  }
  int IsValuatedKey(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->IsValuated() : 0;
  }
  HRESULT Unset(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->Unset() : E_FAIL;
  }
  QorISpecObject* GetSpecObject(QorISpecAttrKey* k, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetSpecObject(pos) : nullptr;
  }
  HRESULT SetSpecObject(QorISpecAttrKey* k, QorBaseUnknown* v, int pos, int append)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    if (!a) return E_FAIL;
    // Position 0 appends to a list. On a single-value attribute the append flag is ignored and the
    // given position is used.
    if (append && a->GetKind() == tk_list) return a->SetSpecObject(v, 0, 0, 0);
    return a->SetSpecObject(v, pos, 0, 0);
  }
  HRESULT InsertSpecObjectBefore(QorISpecAttrKey* k, QorBaseUnknown* v, QorBaseUnknown* before)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    if (!a) return E_FAIL;
    int pos = before ? a->Locate(before) : 0;
    // With no reference object, or one that is not in the list, the value goes to the end: a list
    // of 3 gets it at position 4. If the reference object is at 2, the new value takes 2 and
    // pushes it to 3.
    return a->InsertSpecObject(v, pos ? pos : a->Size() + 1);
  }
  HRESULT InsertSpecObjectAt(QorISpecAttrKey* k, QorBaseUnknown* v, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->InsertSpecObject(v, pos) : E_FAIL;
  }
  int LocateSpecObject(QorISpecAttrKey* k, QorBaseUnknown* v)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->Locate(v) : 0;
  }
  HRESULT RemoveSpecObjectAt(QorISpecAttrKey* k, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->RemovePosition(pos) : E_FAIL;
  }
  HRESULT RemoveSpecObject(QorISpecAttrKey* k, QorBaseUnknown* v)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->RemoveValue(v) : E_FAIL;
  }
  HRESULT RemoveAll(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    // Named like the attribute's own method, which does the test for a writable owner; this layer
    // adds no test beyond resolving the key.
    auto* a = Attr(k, h);
    return a ? a->RemoveAll() : E_FAIL;
  }
  int ContainsSpecObject(QorISpecAttrKey* k, QorBaseUnknown* v) { return LocateSpecObject(k, v) ? 1 : 0; }
  int ListSize(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->Size() : 0;
  }
  QorListValQorISpecObject_var* ListSpecObjects(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    // An unresolved key gives a new empty list rather than null, so the caller can loop over the
    // result and free it in either case.
    return a ? a->ListValues() : new QorListValQorISpecObject_var;
  }
  int GetInteger(QorISpecAttrKey* k, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetInteger(pos) : 0;
  }
  HRESULT SetInteger(QorISpecAttrKey* k, int v, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetInteger(v, pos) : E_FAIL;
  }
  double GetDouble(QorISpecAttrKey* k, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetDouble(pos) : 0.0;
  }
  HRESULT SetDouble(QorISpecAttrKey* k, double v, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetDouble(v, pos) : E_FAIL;
  }
  int GetBoolean(QorISpecAttrKey* k, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetBoolean(pos) : 0;
  }
  HRESULT SetBoolean(QorISpecAttrKey* k, int v, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetBoolean(v, pos) : E_FAIL;
  }
  QorUnicodeString GetString(QorISpecAttrKey* k, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetString(pos) : QorUnicodeString();
  }
  HRESULT SetString(QorISpecAttrKey* k, const QorUnicodeString& v, int pos)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetString(v, pos) : E_FAIL;
  }
  QorListValdouble* GetListDouble(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetListDouble() : new QorListValdouble;
  }
  HRESULT SetListDouble(QorISpecAttrKey* k, const QorListValdouble& v)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetListDouble(v) : E_FAIL;
  }
  QorBaseUnknown* GetExternal(QorISpecAttrKey* k, int, int)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetExternal() : nullptr;
  }
  HRESULT SetExternal(QorISpecAttrKey* k, QorBaseUnknown* t)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetExternal(t) : E_FAIL;
  }
  HRESULT SetAttrFlag(QorISpecAttrKey* k, int v)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->SetAttrFlag(v) : E_FAIL;
  }
  int GetAttrFlag(QorISpecAttrKey* k)
  {
    QorISpecAttribute_var h;
    auto* a = Attr(k, h);
    return a ? a->GetAttrFlag() : 0;
  }
  // Lists the objects that point at this one, in the order their first link is found, as a new
  // list for the caller. Those that don't answer the wanted interface are left out.
  QorListValQorBaseUnknown_var* ListPointingObjects(const char* iClient)
  {
    auto* r = new QorListValQorBaseUnknown_var;
    Obj* o = Self();
    if (!o) return r;
    std::vector<std::pair<Obj*, uint32_t>> links;
    InverseLinks(o, 0, links);
    std::vector<Obj*> owners;
    for (auto& l : links)
      if (std::find(owners.begin(), owners.end(), l.first) == owners.end()) owners.push_back(l.first);
    for (Obj* p : owners)
      if (QorBaseUnknown* q = QueryByName(p, iClient ? iClient : "QorISpecObject")) {
        r->Append(QorBaseUnknown_var(q));
        q->Release();
      }
    return r;
  }
};
QOR_IMPLEMENT_CLASS(QorSpecAccessExt, QorBaseUnknown, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorISpecAttrAccess, QorSpecAccessExt)

// ---------------------------------------------------------------------------------------------
// Descendants.
class QorSpecDescendantsExt : public QorBaseUnknown {
  // The children are the elements of one list attribute, named by DescendantsName, so their order
  // is the order of that list. Positions are 1-based at the interface and 0-based in the vector.
  QOR_DECLARE_CLASS(QorSpecDescendantsExt)
public:
  Obj* Self() const { return AsObj(GetImpl()); }
  // Borrows the child list from the slot; null when there is no object, no slot or no list yet.
  // Fetch it anew after any change to the children, as the vector may have moved or gone.
  std::vector<Value>* Kids() const
  {
    Obj* o = Self();
    Slot* s = o ? o->Data()->FindSlot(DescendantsName()) : nullptr;
    return s ? s->list.get() : nullptr;
  }
  QorListValQorBaseUnknown_var* Filter(const char* iface)
  {
    auto* r = new QorListValQorBaseUnknown_var;
    if (auto* k = Kids())
      for (auto& v : *k)
        if (QorBaseUnknown* q = QueryByName(v.ObjPtr(), iface && *iface ? iface : "QorISpecObject")) {
          r->Append(QorBaseUnknown_var(q));
          q->Release();
        }
    return r;
  }
  HRESULT Append(QorBaseUnknown* iChild) { return AddChild(iChild); }
  QorListValQorBaseUnknown_var* ListDescendants(const char* iface) { return Filter(iface); }
  int GetChildrenCount()
  {
    auto* k = Kids();
    return k ? int(k->size()) : 0;
  }
  HRESULT AddChild(QorBaseUnknown* iChild)
  {
    Obj* c = AsObj(iChild);
    return c ? AddDescendant(Self(), c) : E_FAIL;
  }
  QorBaseUnknown* GetChild(int i)
  {
    auto* k = Kids();
    // Rejects 0 and below before the unsigned conversion, which would turn a negative number into
    // a huge one. GetLastChild relies on this: with no children it asks for 0 and gets null.
    if (!k || i < 1 || size_t(i) > k->size()) return nullptr;
    return SpecItf((*k)[size_t(i - 1)].ObjPtr());
  }
  QorBaseUnknown* GetFirstChild() { return GetChild(1); }
  QorBaseUnknown* GetLastChild() { return GetChild(GetChildrenCount()); }
  QorListValQorBaseUnknown_var* ListChildren(const char* iface) { return Filter(iface); }
  HRESULT RemoveChild(QorBaseUnknown* iChild)
  {
    Obj* c = AsObj(iChild);
    // The child must hang under this object through the descendants attribute; a child held by
    // another attribute fails, even with the same father.
    if (!c || c->Data()->father != Self() || c->Data()->fatherAttr != DescendantsName()) return E_FAIL;
    // Takes the child out by moving it to no father, where QorSpecObjectExt::Remove passes the
    // object to RemoveObjects instead.
    return MoveChild(c, DescendantsName(), nullptr, 0);
  }
  int GetChildPosition(QorBaseUnknown* iChild)
  {
    Obj* c = AsObj(iChild);
    auto* k = Kids();
    if (!c || !k) return 0;
    // Where the child last stood first: walking a father's children back one by one asks this at each step.
    uint32_t& hint = c->Data()->childHint;
    // The hint is checked against the list before it is used, so a stale one costs only a scan.
    // With hint 4 and the child still at index 4 the answer is 5; if a sibling was inserted before
    // it, the scan finds index 5, stores it and returns 6.
    if (hint < k->size() && (*k)[hint].ObjPtr() == c) return int(hint + 1);
    for (size_t i = 0; i < k->size(); ++i)
      if ((*k)[i].ObjPtr() == c) {
        hint = uint32_t(i);
        return int(i + 1);
      }
    return 0;
  }
  HRESULT InsertChild(QorBaseUnknown* iChild, int iPosition)
  {
    Obj* c = AsObj(iChild);
    return c ? AddDescendant(Self(), c, iPosition) : E_FAIL;
  }
  HRESULT SetChildMode(QorBaseUnknown* iChild, int iMode)
  {
    Obj* c = AsObj(iChild);
    if (!c) return E_FAIL;
    // The mode is kept on the child and not in the father's list, so reordering the children
    // doesn't affect it.
    c->Data()->childMode = iMode;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorSpecDescendantsExt, QorBaseUnknown, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorIDescendants, QorSpecDescendantsExt)
QOR_TIE(QorINewDescendants, QorSpecDescendantsExt)

// ---------------------------------------------------------------------------------------------
// Document and container of an object.
class QorSpecLinkableExt : public QorBaseUnknown {
  // Both questions are answered from the object's data. The container is given only while the
  // object is attached, whereas the document is whatever DocOf finds, and no reference is added to
  // it here.
  QOR_DECLARE_CLASS(QorSpecLinkableExt)
public:
  QorDocument* GetDocument()
  {
    QorDocData* d = DocOf(AsObj(GetImpl()));
    return d ? d->self : nullptr;
  }
  QorIContainer* GetContainer()
  {
    Obj* o = AsObj(GetImpl());
    return o && o->Data()->attached ? ContainerItf(o->Data()->container) : nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorSpecLinkableExt, QorBaseUnknown, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorILinkableObject, QorSpecLinkableExt)
QOR_TIE(QorIObjectToContainer, QorSpecLinkableExt)

// ---------------------------------------------------------------------------------------------
// Scans.
class QorSpecScanExt : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorSpecScanExt)
public:
  // Collects the distinct objects that this object's own slots refer to, in slot order. Components
  // and external links are left out by the kind test, and links to other attributes are not
  // followed.
  QorListValQorISpecObject_var* ListScannedObjects()
  {
    auto* r = new QorListValQorISpecObject_var;
    Obj* o = AsObj(GetImpl());
    if (!o) return r;
    std::vector<Obj*> seen;
    auto add = [&](const Value& v) {
      Obj* t = v.type == Value::Object ? v.ObjPtr() : nullptr;
      // Keeps the first occurrence only, so an object used by two attributes or twice in one list
      // appears once. The search is linear, which makes the cost grow with the square of the
      // number of distinct objects.
      if (!t || std::find(seen.begin(), seen.end(), t) != seen.end()) return;
      seen.push_back(t);
      if (QorISpecObject* p = SpecItf(t)) {
        r->Append(QorISpecObject_var(p));
        p->Release();
      }
    };
    for (auto& s : o->Data()->slots) {
      if (s.ValueKind() != tk_specobject) continue;
      if (s.list)
        for (auto& v : *s.list) add(v);
      else
        add(s.value);
    }
    return r;
  }
  HRESULT Replace(const QorUnicodeString& iName, QorBaseUnknown* iNewValue)
  {
    Obj* o = AsObj(GetImpl());
    uint32_t n = FindNameId(iName);
    Slot* s = o && n ? ChainEnd(o, n) : nullptr;
    if (!s || !KindHoldsObject(s->ValueKind())) return E_FAIL;
    Value v;
    if (!ValueFromObject(iNewValue, s->ValueKind(), v)) return E_FAIL;
    // A list has its first element replaced, position 1, and the others stay; position 0 would
    // append instead. A single value is written at 0.
    return WriteAt(o, n, s->IsList() ? 1 : 0, std::move(v));
  }
};
QOR_IMPLEMENT_CLASS(QorSpecScanExt, QorBaseUnknown, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorISpecScan, QorSpecScanExt)
QOR_TIE(QorIReplace, QorSpecScanExt)

// ---------------------------------------------------------------------------------------------
// Dump.
namespace QorSpm {
namespace {
// Short form of an object for the dump: its name in quotes and its tag, as in "Part1"#12, with a
// mark after it when the object is no longer attached.
std::string Ref8(Obj* t)
{
  if (!t) return "null";
  QorSpecData* d = t->Data();
  std::string s = "\"" + d->name.ToUtf8() + "\"#" + std::to_string(d->tag);
  if (!d->attached) s += "(deleted)";
  return s;
}

std::string ValueText(const Value& v)
{
  char buf[64];
  switch (v.type) {
    case Value::None: return "unset";
    case Value::Int: return std::to_string(v.i);
    case Value::Oct: return std::to_string(v.i);
    case Value::Bool: return v.i ? "true" : "false";
    // Seventeen significant digits let a double be read back exactly, at the price of longer text:
    // 0.1 is printed as 0.10000000000000001.
    case Value::Dbl: std::snprintf(buf, sizeof buf, "%.17g", v.d); return buf;
    case Value::Str: return "\"" + QorUnicodeString(v.Str16()).ToUtf8() + "\"";
    case Value::Object: return Ref8(v.ObjPtr());
    case Value::External: {
      // The target may have no document, in which case a question mark stands in for the storage
      // name.
      QorDocData* dd = DocOf(v.ObjPtr());
      return "ext(" + (dd ? dd->self->GetStorageName().ToUtf8() : std::string("?")) + ":" + Ref8(v.ObjPtr()) + ")";
    }
    case Value::BlobV: return "blob(" + v.BlobPtr()->type + "," + std::to_string(v.BlobPtr()->bytes.size()) + ")";
    // The target of such a link is not there to be named, so the document, container and tag by
    // which it is known are printed in place of an object.
    case Value::UnresolvedV: {
      Unresolved u = *v.UnresolvedLink();
      return "ext(" + NameOf(u.document).ToUtf8() + ":" + std::to_string(u.container) + "#" + std::to_string(u.tag) +
             ",unresolved)";
    }
  }
  // Reached only when the type matches no case above, so the dump goes on instead of stopping at
  // an odd value.
  return "?";
}
}  // namespace

// Builds the whole text in memory: a header line, a record line for early objects that have data,
// then one line per attribute. The object must not be null; Dump tests that before calling.
std::string DumpText(Obj* o)
{
  std::ostringstream os;
  QorSpecData* d = o->Data();
  const char* role = d->role == Role::StartUp ? "StartUp" : d->role == Role::Early ? "Early" : "Feature";
  os << role << " \"" << d->name.ToUtf8() << "\" #" << d->tag << " type=" << NameOf(TypeOf(o)).ToUtf8();
  if (d->role == Role::StartUp) {
    os << " parent=" << NameOf(d->def->parentType).ToUtf8() << (d->def->ready ? " ready" : "");
  } else {
    // The reference is printed only when it differs from the startup, since the type in the header
    // already covers the common case.
    if (d->reference && d->reference.Get() != d->startup.Get()) os << " reference=" << Ref8(d->reference.Get());
    if (d->father) os << " father=" << Ref8(d->father) << "." << NameOf(d->fatherAttr).ToUtf8();
  }
  auto* early = dynamic_cast<QorEarlySpecAttr*>(o);
  if (early) os << " record=" << early->GetTypeName().ToUtf8();
  os << "\n";
  if (early && early->GetData()) {
    QorEarlyData* r = early->GetData();
    os << "  record " << r->GetName().ToUtf8() << " flag=" << r->GetFlag();
    // Null pointers and zero counts beforehand let a list that the record does not supply print as
    // empty brackets; the loops below test both.
    int* ia = nullptr; int ic = 0;
    double* da = nullptr; int dc = 0;
    unsigned char* ba = nullptr; int bc = 0;
    unsigned char* oa = nullptr; int oc = 0;
    QorListValQorUnicodeString* sl = nullptr;
    QorListValQorISpecObject_var* spl = nullptr;
    QorListValQorISpecObject_var* cl = nullptr;
    r->GetIntegerListRef(ia, ic);
    r->GetDoubleListRef(da, dc);
    r->GetBooleanListRef(ba, bc);
    r->GetOctetListRef(oa, oc);
    r->GetStringListRef(sl);
    r->GetSpecObjectListRef(spl);
    r->GetComponentListRef(cl);
    char buf[40];
    os << " ints=[";
    for (int i = 0; ia && i < ic; ++i) os << (i ? "," : "") << ia[i];
    os << "] doubles=[";
    for (int i = 0; da && i < dc; ++i) {
      std::snprintf(buf, sizeof buf, "%.17g", da[i]);
      os << (i ? "," : "") << buf;
    }
    os << "] booleans=[";
    // The elements are unsigned char, which a stream would print as characters; the cast makes
    // them numbers. The octets below need the same.
    for (int i = 0; ba && i < bc; ++i) os << (i ? "," : "") << int(ba[i]);
    os << "] octets=[";
    for (int i = 0; oa && i < oc; ++i) os << (i ? "," : "") << int(oa[i]);
    os << "] strings=[";
    if (sl)
      for (int i = 1; i <= sl->Size(); ++i) os << (i > 1 ? "," : "") << (*sl)[i].ToUtf8();
    os << "] specs=[";
    if (spl)
      for (int i = 1; i <= spl->Size(); ++i) os << (i > 1 ? "," : "") << Ref8(AsObj((*spl)[i]));
    os << "] components=[";
    if (cl)
      for (int i = 1; i <= cl->Size(); ++i) os << (i > 1 ? "," : "") << Ref8(AsObj((*cl)[i]));
    os << "]\n";
  }
  std::vector<Slot> decls;
  const std::vector<Slot>* slots = &d->slots;
  if (d->role == Role::StartUp) {
    // A startup shows its effective declarations, inherited ones included, copied into decls;
    // other objects are read straight from their slots. Hidden slots are printed too and marked,
    // although GetAttribute and the key lists leave them out.
    EffectiveDecls(o, decls);
    slots = &decls;
  }
  for (auto& s : *slots) {
    os << "  " << NameOf(s.name).ToUtf8() << " kind=" << int(s.kind);
    if (s.kind == tk_list) os << "/" << int(s.elem);
    os << " q=" << int(s.quality);
    if (s.flag) os << " flag=" << s.flag;
    if (s.behaviour) os << " behaviour=" << s.behaviour;
    if (s.bits & SlotHidden) os << " hidden";
    // Startups only declare, so links and values are printed for other objects alone.
    if (d->role != Role::StartUp) {
      if (s.linkObj) os << " -> " << Ref8(s.linkObj.Get()) << "." << NameOf(s.linkName).ToUtf8();
      if (s.IsList()) {
        os << " [";
        if (s.list)
          for (size_t i = 0; i < s.list->size(); ++i) os << (i ? ", " : "") << ValueText((*s.list)[i]);
        os << "]";
      } else if (!s.linkObj) {
        os << " = " << ValueText(s.value);
      }
    }
    os << "\n";
  }
  return os.str();
}
}  // namespace QorSpm
