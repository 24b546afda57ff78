// Attributes of specification objects: recorded primitive changes, reverse indices (pointing
// attributes, link receivers, fathers), links, aggregation and deletion.
#include "QorSpecInternal.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace QorSpm {

// ---------------------------------------------------------------------------------------------
// Reverse indices.
namespace {
// Removes a single matching entry, searching from the end. Entries are counted, not unique: a list
// that holds the same target twice has two, and taking out one of the values must leave the other
// entry in place.
template <class List>
void EraseOne(List& v, Obj* owner, uint32_t name)
{
  for (size_t i = v.size(); i-- > 0;)
    if (v[i].first == owner && v[i].second == name) {
      v.erase(v.begin() + std::ptrdiff_t(i));
      return;
    }
}

// Records or removes the entry a value leaves on its target. An unresolved link has no target yet,
// so adding one notes it as pending; removing it does nothing here. An unset value is skipped.
void IndexValue(Obj* owner, uint32_t name, const Value& v, bool add)
{
  if (auto u = v.UnresolvedLink()) {
    if (add) NotePending(owner, *u, name);
    return;
  }
  Obj* t = v.ObjPtr();
  if (!t) return;
  if (add)
    AddReferrer(t, owner, name);
  else
    EraseOne(t->Data()->referrers, owner, name);
}

// Father of an owned value (kept whatever the owner's state, so that undo restores it).
void Own(Obj* owner, uint32_t name, const Value& v, bool add)
{
  Obj* t = v.type == Value::Object ? v.ObjPtr() : nullptr;
  if (!t) return;
  QorSpecData* d = t->Data();
  if (add) {
    d->father = owner;
    // The father is cleared just when it is still this owner and attribute. If the object has
    // meanwhile gone to another father, a late removal must not cut the new tie.
    d->fatherAttr = name;
  } else if (d->father == owner && d->fatherAttr == name) {
    d->father = nullptr;
    d->fatherAttr = 0;
  }
}

void IndexSlot(Obj* o, const Slot& s, bool add)
{
  if (s.list)
    for (auto& v : *s.list) IndexValue(o, s.name, v, add);
  else
    IndexValue(o, s.name, s.value, add);
  // The link is indexed besides the values: the source's receivers list tells which attributes
  // read through it.
  if (s.linkObj) {
    auto& r = s.linkObj->Data()->receivers;
    if (add)
      r.emplace_back(o, s.name);
    else
      EraseOne(r, o, s.name);
  }
}

// Reverse indices are kept for attached objects. A change to a detached one alters its slots
// alone, and RegisterOutgoing enters them all at once.
bool Attached(Obj* o) { return o->Data()->attached; }
}  // namespace

void AddReferrer(Obj* target, Obj* owner, uint32_t name)
{
  target->Data()->referrers.emplace_back(owner, name);
}

// Not idempotent: a second call without UnregisterOutgoing between would enter everything twice.
void RegisterOutgoing(Obj* o)
{
  for (auto& s : o->Data()->slots) IndexSlot(o, s, true);
}

void UnregisterOutgoing(Obj* o)
{
  for (auto& s : o->Data()->slots) IndexSlot(o, s, false);
}

// The pointer goes into the object's slots, so it does not survive a slot being added or removed.
// Callers look it up again by name after such steps.
Slot* GetSlot(Obj* o, uint32_t name) { return o ? o->Data()->FindSlot(name) : nullptr; }

// ---------------------------------------------------------------------------------------------
// Primitive changes and their undo entries.
namespace {
// Applies the change without recording it, so Undo and Redo can use it too. The old value leaves
// the indices before it is overwritten, as its target is found through it, and the new one enters
// afterwards.
void ApplyScalar(Obj* o, uint32_t name, const Value& v)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  bool owned = s->ValueKind() == tk_component;
  if (Attached(o)) IndexValue(o, name, s->value, false);
  if (owned) Own(o, name, s->value, false);
  s->value = v;
  if (owned) Own(o, name, s->value, true);
  if (Attached(o)) IndexValue(o, name, s->value, true);
  Touch(o);
}

void ApplyInsert(Obj* o, uint32_t name, size_t index, const Value& v)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  if (!s->list) s->list = std::make_unique<std::vector<Value>>();
  if (index > s->list->size()) index = s->list->size();
  s->list->insert(s->list->begin() + std::ptrdiff_t(index), v);
  if (s->ValueKind() == tk_component) Own(o, name, v, true);
  if (Attached(o)) IndexValue(o, name, v, true);
  Touch(o);
}

void ApplyErase(Obj* o, uint32_t name, size_t index)
{
  Slot* s = GetSlot(o, name);
  if (!s || !s->list || index >= s->list->size()) return;
  // Copied before the erase because the index and the father are updated from the old value once
  // it is out of the list.
  Value old = (*s->list)[index];
  s->list->erase(s->list->begin() + std::ptrdiff_t(index));
  if (Attached(o)) IndexValue(o, name, old, false);
  if (s->ValueKind() == tk_component) Own(o, name, old, false);
  Touch(o);
}

// Both ends change together: the former source loses this receiver and the new one gains it. A
// null source also sets the name to 0.
void ApplyLink(Obj* o, uint32_t name, Obj* src, uint32_t srcName)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  if (Attached(o) && s->linkObj) EraseOne(s->linkObj->Data()->receivers, o, name);
  s->linkObj = src;
  s->linkName = src ? srcName : 0;
  if (Attached(o) && s->linkObj) s->linkObj->Data()->receivers.emplace_back(o, name);
  Touch(o);
}

void ApplyMeta(Obj* o, uint32_t name, Meta which, int v)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  if (which == Meta::Quality) s->quality = uint8_t(v);
  else if (which == Meta::Flag) s->flag = v;
  else s->behaviour = v;
  Touch(o);
}

void ApplyAddSlot(Obj* o, Slot&& s, int position)
{
  QorSpecData* d = o->Data();
  size_t pos = position < 0 || size_t(position) > d->slots.size() ? d->slots.size() : size_t(position);
  if (s.ValueKind() == tk_component) {
    if (s.list)
      for (auto& v : *s.list) Own(o, s.name, v, true);
    else
      Own(o, s.name, s.value, true);
  }
  // Indexing comes before the move below, which leaves s emptied. IndexChanged must follow the
  // insertion because the positions of later slots have shifted.
  if (Attached(o)) IndexSlot(o, s, true);
  d->slots.insert(d->slots.begin() + std::ptrdiff_t(pos), std::move(s));
  d->IndexChanged();
  Touch(o);
}

// Answers the removed slot and its position.
Slot ApplyRemoveSlot(Obj* o, uint32_t name, int& position)
{
  QorSpecData* d = o->Data();
  int i = d->Find(name);
  // The position is -1 when the name is missing, and the slot returned is then empty.
  position = i;
  if (i < 0) return Slot();
  Slot s = std::move(d->slots[size_t(i)]);
  d->slots.erase(d->slots.begin() + i);
  d->IndexChanged();
  if (Attached(o)) IndexSlot(o, s, false);
  if (s.ValueKind() == tk_component) {
    if (s.list)
      for (auto& v : *s.list) Own(o, s.name, v, false);
    else
      Own(o, s.name, s.value, false);
  }
  s.cache = nullptr;
  Touch(o);
  return s;
}

// Undo entries hold references to their object, so it outlives its removal from the document for
// as long as the entry may still be undone or redone.
struct ScalarEntry : Entry {
  Ref<Obj> o;
  uint32_t name;
  Value from, to;
  void Undo() override { ApplyScalar(o.Get(), name, from); }
  void Redo() override { ApplyScalar(o.Get(), name, to); }
};
struct InsertEntry : Entry {
  Ref<Obj> o;
  uint32_t name;
  size_t index;
  Value v;
  // One entry type serves both directions, since undoing an insertion is an erase at the same
  // index and the reverse.
  bool insert;  // false: an erase
  void Undo() override
  {
    if (insert) ApplyErase(o.Get(), name, index);
    else ApplyInsert(o.Get(), name, index, v);
  }
  void Redo() override
  {
    if (insert) ApplyInsert(o.Get(), name, index, v);
    else ApplyErase(o.Get(), name, index);
  }
};
struct LinkEntry : Entry {
  Ref<Obj> o;
  uint32_t name;
  Ref<Obj> fromObj, toObj;
  uint32_t fromName, toName;
  void Undo() override { ApplyLink(o.Get(), name, fromObj.Get(), fromName); }
  void Redo() override { ApplyLink(o.Get(), name, toObj.Get(), toName); }
};
struct MetaEntry : Entry {
  Ref<Obj> o;
  uint32_t name;
  Meta which;
  int from, to;
  void Undo() override { ApplyMeta(o.Get(), name, which, from); }
  void Redo() override { ApplyMeta(o.Get(), name, which, to); }
};
struct SlotEntry : Entry {
  Ref<Obj> o;
  Slot s;             // the slot (its content) while it is out of the object
  uint32_t name;
  int position;
  bool added;         // true: the change added the slot
  void Add()
  {
    // A clone goes in, so the entry keeps its own content.
    ApplyAddSlot(o.Get(), s.Clone(), position);
  }
  void Take()
  {
    int p;
    // The content is taken as it is at this moment, while the position recorded with the change is
    // kept and p is dropped.
    s = ApplyRemoveSlot(o.Get(), name, p);
  }
  void Undo() override
  {
    if (added) Take();
    else Add();
  }
  void Redo() override
  {
    if (added) Add();
    else Take();
  }
};
struct OverrideEntry : Entry {
  Ref<Obj> o;
  std::vector<std::pair<uint32_t, uint8_t>> from, to;
  void Undo() override { o->Data()->def->qualityOverrides = from; }
  void Redo() override { o->Data()->def->qualityOverrides = to; }
};
struct ReadyEntry : Entry {
  Ref<Obj> o;
  void Undo() override { o->Data()->def->ready = false; }
  void Redo() override { o->Data()->def->ready = true; }
};
}  // namespace

void SetScalar(Obj* o, uint32_t name, Value v)
{
  Slot* s = GetSlot(o, name);
  // Writing an equal value makes no undo entry and does not touch the object.
  if (!s || s->value.SameAs(v)) return;
  auto e = std::make_unique<ScalarEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = name;
  e->from = s->value;
  e->to = v;
  ApplyScalar(o, name, v);
  Record(std::move(e));
}

void ListInsert(Obj* o, uint32_t name, size_t index, Value v)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  size_t n = s->list ? s->list->size() : 0;
  // Clamped before it is recorded, so the entry holds the real index: asking for 9 in a list of 2
  // records 2, and Undo erases at 2. With 9 recorded, ApplyErase would find nothing to erase.
  if (index > n) index = n;
  auto e = std::make_unique<InsertEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = name;
  e->index = index;
  e->v = v;
  e->insert = true;
  ApplyInsert(o, name, index, v);
  Record(std::move(e));
}

void ListErase(Obj* o, uint32_t name, size_t index)
{
  Slot* s = GetSlot(o, name);
  if (!s || !s->list || index >= s->list->size()) return;
  auto e = std::make_unique<InsertEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = name;
  e->index = index;
  // Read before ApplyErase, since Undo needs the value to put it back.
  e->v = (*s->list)[index];
  e->insert = false;
  ApplyErase(o, name, index);
  Record(std::move(e));
}

// Checks neither kinds nor cycles and leaves the attribute's own value alone; Link does that work
// first. Setting the link it already has records nothing.
void SetLinkRaw(Obj* o, uint32_t name, Obj* src, uint32_t srcName)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  if (s->linkObj.Get() == src && s->linkName == (src ? srcName : 0)) return;
  auto e = std::make_unique<LinkEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = name;
  e->fromObj = s->linkObj;
  e->fromName = s->linkName;
  e->toObj = src;
  e->toName = src ? srcName : 0;
  ApplyLink(o, name, src, srcName);
  Record(std::move(e));
}

void SetMeta(Obj* o, uint32_t name, Meta which, int v)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  int old = which == Meta::Quality ? s->quality : which == Meta::Flag ? s->flag : s->behaviour;
  if (old == v) return;
  auto e = std::make_unique<MetaEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = name;
  e->which = which;
  e->from = old;
  e->to = v;
  ApplyMeta(o, name, which, v);
  Record(std::move(e));
}

// Does not check for an existing slot of that name, so the caller must.
void AddSlot(Obj* o, Slot s, int position)
{
  auto e = std::make_unique<SlotEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = s.name;
  QorSpecData* d = o->Data();
  // A negative or too large position becomes the actual end index: with 4 slots, -1 is recorded as
  // 4, and a redo puts the slot back there.
  e->position = position < 0 || size_t(position) > d->slots.size() ? int(d->slots.size()) : position;
  e->added = true;
  e->s = s.Clone();
  ApplyAddSlot(o, std::move(s), e->position);
  Record(std::move(e));
}

void RemoveSlot(Obj* o, uint32_t name)
{
  Slot* s = GetSlot(o, name);
  if (!s) return;
  if (s->cache) s->cache = nullptr;
  auto e = std::make_unique<SlotEntry>();
  e->doc = DocOf(o);
  e->o = o;
  e->name = name;
  e->added = false;
  // Fills the entry's position while taking the slot out, so Undo puts it back among its
  // neighbours and not at the end.
  e->s = ApplyRemoveSlot(o, name, e->position);
  Record(std::move(e));
}

void SetQualityOverride(Obj* startup, uint32_t name, int quality)
{
  // The object must have a definition; def is used without a test. The whole override list is
  // saved before and after, so Undo also drops an entry added here.
  StartupDef* def = startup->Data()->def.get();
  auto e = std::make_unique<OverrideEntry>();
  e->doc = DocOf(startup);
  e->o = startup;
  e->from = def->qualityOverrides;
  bool found = false;
  for (auto& ov : def->qualityOverrides)
    if (ov.first == name) {
      ov.second = uint8_t(quality);
      found = true;
    }
  if (!found) def->qualityOverrides.emplace_back(name, uint8_t(quality));
  e->to = def->qualityOverrides;
  Touch(startup);
  Record(std::move(e));
}

void SetDefinitionReady(Obj* startup)
{
  StartupDef* def = startup->Data()->def.get();
  // The flag is set once and goes back just through Undo, so repeated calls leave a single entry.
  if (def->ready) return;
  def->ready = true;
  auto e = std::make_unique<ReadyEntry>();
  e->doc = DocOf(startup);
  e->o = startup;
  Record(std::move(e));
}

// ---------------------------------------------------------------------------------------------
// Attribute rules.
uint32_t AddAttribute(Obj* o, const QorUnicodeString& nameText, int kind, int elem, int quality, uint8_t bits)
{
  if (!o || nameText.IsEmpty()) return 0;
  // A list needs a valid element kind. For a single value the element may be 0 or the kind itself,
  // and both are stored as the kind, so the comparison with an existing attribute below works. A
  // refusal gives 0.
  if (kind == tk_list) {
    if (!ValidKind(elem)) return 0;
  } else {
    if (!ValidKind(kind)) return 0;
    if (elem != kind && elem != 0) return 0;
    elem = kind;
  }
  if (quality < 0 || quality > 2) quality = 0;
  uint32_t name = NameId(nameText);
  QorSpecData* d = o->Data();
  Slot scratch;
  // On a start-up the declaration may be one that is effective without being its own slot, which
  // is why the two cases below differ.
  const Slot* existing = IsStartUp(o) ? EffectiveDecl(o, name, scratch) : d->FindSlot(name);
  if (existing) {
    if (existing->kind != kind || existing->elem != elem)
      QOR_SPEC_RAISE_INTERNAL("SpmAttributeKind", nameText);
    // Adding an attribute again with the same kinds updates its quality at most; its bits are left
    // as they are. An own slot is changed directly, and a declaration without an own slot gets an
    // override on this start-up.
    if (existing->quality != quality) {
      if (d->FindSlot(name))
        SetMeta(o, name, Meta::Quality, quality);
      else
        SetQualityOverride(o, name, quality);
    }
    return name;
  }
  Slot s;
  s.name = name;
  s.kind = uint8_t(kind);
  s.elem = uint8_t(elem);
  s.quality = uint8_t(quality);
  s.bits = bits;
  AddSlot(o, std::move(s));
  return name;
}

Slot* ChainEnd(Obj* o, uint32_t name, Obj** endOwner) { return ChainEnd(o, GetSlot(o, name), endOwner); }

// Follows links until an attribute that has none, which holds the real value. If a reads b and b
// reads c, starting from a gives the slot of c and its owner. A missing attribute on the way gives
// null for both.
Slot* ChainEnd(Obj* o, Slot* s, Obj** endOwner)
{
  for (int guard = 0; s && s->linkObj && guard < 100000; ++guard) {
    o = s->linkObj.Get();
    s = GetSlot(o, s->linkName);
  }
  if (endOwner) *endOwner = s ? o : nullptr;
  return s;
}

namespace {
// An unset value fits every kind, which is how attributes are cleared; callers that write into
// lists refuse it themselves. An unresolved link fits external attributes alone.
bool TypeFits(const Slot* s, const Value& v)
{
  return v.type == Value::None || v.type == ValueTypeOfKind(s->ValueKind()) ||
         (s->ValueKind() == tk_external && v.type == Value::UnresolvedV);
}

// An owned object taken out of its attribute is deleted, unless it found another father.
void DeleteIfOrphan(const std::vector<Obj*>& taken)
{
  std::vector<Obj*> orphans;
  for (Obj* t : taken)
    if (t && !t->Data()->father && t->Data()->attached) orphans.push_back(t);
  if (!orphans.empty()) RemoveObjects(orphans);
}

// Before an object becomes the owned value of (o, name): it leaves its former father.
bool PrepareOwned(Obj* o, uint32_t name, const Value& v)
{
  Obj* child = v.type == Value::Object ? v.ObjPtr() : nullptr;
  if (!child) return true;
  // Together with the walk below this keeps ownership a tree: an object owning itself or an
  // ancestor would make walks up the fathers endless.
  if (child == o) return false;
  // An object cannot own one of its own ancestors.
  for (Obj* f = o; f; f = f->Data()->father)
    if (f == child) return false;
  QorSpecData* cd = child->Data();
  // An object already owned by this very attribute stays where it is; otherwise it is taken out of
  // its old place, so that it is never the value of two owners.
  if (cd->father && !(cd->father == o && cd->fatherAttr == name))
    MoveChild(child, cd->fatherAttr, nullptr, 0);
  return true;
}
}  // namespace

HRESULT WriteScalar(Obj* o, uint32_t name, Value v)
{
  Obj* eo = nullptr;
  Slot* s = ChainEnd(o, name, &eo);
  if (!s || s->IsList() || !TypeFits(s, v)) return E_FAIL;
  bool owned = s->kind == tk_component;
  uint32_t sname = s->name;
  // Held by reference so that the former object is still there for the orphan test after SetScalar
  // has let go of it.
  Ref<Obj> old = s->value.type == Value::Object ? Ref<Obj>(s->value.ObjPtr()) : Ref<Obj>();
  if (owned) {
    // Writing the same owned object again must stop here, or there would be a pointless removal
    // and return.
    if (old.Get() == v.ObjPtr() && v.type == Value::Object) return S_OK;
    if (!PrepareOwned(eo, sname, v)) return E_FAIL;
  }
  SetScalar(eo, sname, std::move(v));
  if (owned && old) DeleteIfOrphan({old.Get()});
  return S_OK;
}

// In a list, 0 and n + 1 append and 1 to n replace. With 3 elements, positions 0 and 4 insert at
// index 3, while position 2 erases and inserts at index 1. A single value takes 0 or 1.
HRESULT WriteAt(Obj* o, uint32_t name, int position, Value v)
{
  Obj* eo = nullptr;
  Slot* s = ChainEnd(o, name, &eo);
  if (!s || !TypeFits(s, v)) return E_FAIL;
  if (!s->IsList()) {
    if (position != 0 && position != 1) return E_FAIL;
    return WriteScalar(eo, s->name, std::move(v));
  }
  if (v.type == Value::None) return E_FAIL;
  uint32_t sname = s->name;
  int n = s->list ? int(s->list->size()) : 0;
  bool owned = s->elem == tk_component;
  if (position < 0 || position > n + 1) return E_FAIL;
  if (owned) {
    Obj* child = v.ObjPtr();
    // An object already in this list is refused, as it would be there twice under one father.
    if (child && child->Data()->father == eo && child->Data()->fatherAttr == sname) return E_FAIL;
    if (!PrepareOwned(eo, sname, v)) return E_FAIL;
    // PrepareOwned may have moved the object out of another place, so the slot and the size are
    // read again before the position is used.
    s = GetSlot(eo, sname);
    n = s->list ? int(s->list->size()) : 0;
  }
  if (position == 0 || position == n + 1) {
    ListInsert(eo, sname, size_t(n), std::move(v));
    return S_OK;
  }
  Ref<Obj> old = (*s->list)[size_t(position - 1)].type == Value::Object ? Ref<Obj>((*s->list)[size_t(position - 1)].ObjPtr()) : Ref<Obj>();
  // A replacement is two recorded changes, an erase and an insertion. Between them an owned former
  // object loses its father, which is what the orphan test below looks for.
  ListErase(eo, sname, size_t(position - 1));
  ListInsert(eo, sname, size_t(position - 1), std::move(v));
  if (owned && old) DeleteIfOrphan({old.Get()});
  return S_OK;
}

// Inserts without replacing. Positions run from 1 to n + 1, and 0 is not an append here, unlike in
// WriteAt.
HRESULT InsertAt(Obj* o, uint32_t name, int position, Value v)
{
  Obj* eo = nullptr;
  Slot* s = ChainEnd(o, name, &eo);
  if (!s || !s->IsList() || !TypeFits(s, v) || v.type == Value::None) return E_FAIL;
  uint32_t sname = s->name;
  if (s->elem == tk_component) {
    Obj* child = v.ObjPtr();
    if (child && child->Data()->father == eo && child->Data()->fatherAttr == sname) return E_FAIL;
    if (!PrepareOwned(eo, sname, v)) return E_FAIL;
    s = GetSlot(eo, sname);
  }
  int n = s->list ? int(s->list->size()) : 0;
  if (position < 1 || position > n + 1) return E_FAIL;
  ListInsert(eo, sname, size_t(position - 1), std::move(v));
  return S_OK;
}

// With deleteOwned false an owned object taken out stays alive without a father, for the caller to
// place elsewhere.
HRESULT EraseAt(Obj* o, uint32_t name, int position, bool deleteOwned)
{
  Obj* eo = nullptr;
  Slot* s = ChainEnd(o, name, &eo);
  if (!s) return E_FAIL;
  if (!s->IsList()) {
    if (position != 0 && position != 1) return E_FAIL;
    return ClearAttr(eo, s->name, deleteOwned);
  }
  int n = s->list ? int(s->list->size()) : 0;
  if (position < 1 || position > n) return E_FAIL;
  Ref<Obj> old = (*s->list)[size_t(position - 1)].type == Value::Object ? Ref<Obj>((*s->list)[size_t(position - 1)].ObjPtr()) : Ref<Obj>();
  bool owned = s->elem == tk_component;
  ListErase(eo, s->name, size_t(position - 1));
  if (owned && deleteOwned && old) DeleteIfOrphan({old.Get()});
  return S_OK;
}

HRESULT ClearAttr(Obj* o, uint32_t name, bool deleteOwned)
{
  Obj* eo = nullptr;
  // Clearing goes through links: it empties the attribute at the end of the chain, so every
  // attribute reading from it sees the change.
  Slot* s = ChainEnd(o, name, &eo);
  if (!s) return E_FAIL;
  uint32_t sname = s->name;
  bool owned = s->ValueKind() == tk_component;
  std::vector<Ref<Obj>> taken;
  if (s->IsList()) {
    if (s->list) {
      for (auto& v : *s->list)
        if (v.type == Value::Object) taken.push_back(Ref<Obj>(v.ObjPtr()));
      // From the last to the first, so the remaining indices stay valid. Undo runs the entries
      // backwards and rebuilds the list from the front.
      for (size_t i = s->list->size(); i-- > 0;) ListErase(eo, sname, i);
    }
  } else {
    if (s->value.type == Value::Object) taken.push_back(Ref<Obj>(s->value.ObjPtr()));
    SetScalar(eo, sname, Value());
  }
  if (owned && deleteOwned) {
    std::vector<Obj*> t;
    for (auto& r : taken) t.push_back(r.Get());
    // Deletion waits until the attribute is empty, since an object still in it has its father and
    // would not count as an orphan.
    DeleteIfOrphan(t);
  }
  return S_OK;
}

// The pointer goes into the slot itself and is good until the next change to it. Position 0 reads
// the first element of a list; an empty list or a position out of range gives null.
const Value* ReadAt(Obj* o, uint32_t name, int position)
{
  Slot* s = ChainEnd(o, name);
  if (!s) return nullptr;
  if (!s->IsList()) return position == 0 || position == 1 ? &s->value : nullptr;
  if (!s->list || s->list->empty()) return nullptr;
  if (position == 0) return &s->list->front();
  if (position < 1 || size_t(position) > s->list->size()) return nullptr;
  return &(*s->list)[size_t(position - 1)];
}

int ListSizeOf(Obj* o, uint32_t name)
{
  Slot* s = ChainEnd(o, name);
  if (!s) return 0;
  // A single value counts as 1 when set and 0 when not, so callers can treat both forms alike.
  if (!s->IsList()) return s->value.IsSet() ? 1 : 0;
  return s->list ? int(s->list->size()) : 0;
}

namespace {
// Empties an attribute's own value (not through its link); owned objects taken out are deleted.
void ClearOwn(Obj* o, uint32_t name)
{
  // Takes the slot of the object itself, where ClearAttr would follow the link and empty the
  // source.
  Slot* s = GetSlot(o, name);
  if (!s) return;
  std::vector<Ref<Obj>> taken;
  bool owned = s->ValueKind() == tk_component;
  if (s->list) {
    for (auto& v : *s->list)
      if (v.type == Value::Object) taken.push_back(Ref<Obj>(v.ObjPtr()));
    for (size_t i = s->list->size(); i-- > 0;) ListErase(o, name, i);
  } else if (s->value.IsSet()) {
    if (s->value.type == Value::Object) taken.push_back(Ref<Obj>(s->value.ObjPtr()));
    SetScalar(o, name, Value());
  }
  if (owned) {
    std::vector<Obj*> t;
    for (auto& r : taken) t.push_back(r.Get());
    DeleteIfOrphan(t);
  }
}
}  // namespace

void Link(Obj* o, uint32_t name, Obj* src, uint32_t srcName)
{
  Slot* s = GetSlot(o, name);
  if (!s) QOR_SPEC_RAISE_INTERNAL("SpmNoAttribute", NameOf(name));
  // A null source cuts the link and leaves the attribute unset; the value seen through the link is
  // not copied. Without a link, nothing happens and the own value stays.
  if (!src) {
    if (!s->linkObj) return;
    SetLinkRaw(o, name, nullptr, 0);
    ClearOwn(o, name);
    return;
  }
  Slot* ss = GetSlot(src, srcName);
  if (!ss) QOR_SPEC_RAISE_INTERNAL("SpmNoAttribute", NameOf(srcName));
  if (ss->kind != s->kind || ss->elem != s->elem)
    QOR_SPEC_RAISE_INTERNAL("SpmLinkKind", NameOf(name), NameOf(srcName));
  // A link that would close a cycle.
  Obj* co = src;
  Slot* cs = ss;
  uint32_t cn = srcName;
  for (int guard = 0; guard < 100000; ++guard) {
    // Walks from the source along its links. If a already reads b, linking b to a starts at a,
    // reaches b, and raises; linking an attribute to itself is caught at the first step. Without
    // this, ChainEnd would go round.
    if (co == o && cn == name) QOR_SPEC_RAISE_INTERNAL("SpmLinkCycle", NameOf(name));
    if (!cs || !cs->linkObj) break;
    co = cs->linkObj.Get();
    cn = cs->linkName;
    cs = GetSlot(co, cn);
  }
  if (s->linkObj.Get() == src && s->linkName == srcName) return;
  // The own value goes first, so that none stays behind the link and comes back later. This also
  // comes after all the checks, so a refused link costs no value.
  ClearOwn(o, name);
  SetLinkRaw(o, name, src, srcName);
}

HRESULT RemoveAttributeFull(Obj* o, uint32_t name)
{
  if (!GetSlot(o, name)) return E_FAIL;
  // Attributes linked to this one become unset own attributes.
  std::vector<std::pair<Obj*, uint32_t>> recv = o->Data()->receivers;
  for (auto& r : recv) {
    Slot* rs = GetSlot(r.first, r.second);
    if (rs && rs->linkObj.Get() == o && rs->linkName == name) Link(r.first, r.second, nullptr, 0);
  }
  // The own link goes before the value, and the value before the slot, so owned objects lose their
  // father and are deleted rather than left tied to a missing attribute.
  SetLinkRaw(o, name, nullptr, 0);
  ClearOwn(o, name);
  RemoveSlot(o, name);
  return S_OK;
}

HRESULT MoveChild(Obj* child, uint32_t oldAttr, Obj* newFather, uint32_t newAttr)
{
  QorSpecData* cd = child->Data();
  // The child may lose its last other reference between leaving the old father and entering the
  // new one.
  Ref<Obj> hold(child);
  // The destination is checked before anything moves, so a wrong attribute or an ancestor loop
  // fails with the child still in place.
  if (newFather) {
    Slot* ns = GetSlot(newFather, newAttr);
    if (!ns || ns->ValueKind() != tk_component) return E_FAIL;
    for (Obj* f = newFather; f; f = f->Data()->father)
      if (f == child) return E_FAIL;
  }
  if (Obj* f = cd->father) {
    // An oldAttr of 0 means wherever the child is now; another value must match the actual
    // attribute, or the move is refused.
    uint32_t attr = oldAttr ? oldAttr : cd->fatherAttr;
    if (attr != cd->fatherAttr) return E_FAIL;
    Slot* s = GetSlot(f, attr);
    if (s) {
      if (s->IsList()) {
        if (s->list)
          for (size_t i = 0; i < s->list->size(); ++i)
            if ((*s->list)[i].type == Value::Object && (*s->list)[i].ObjPtr() == child) {
              ListErase(f, attr, i);
              break;
            }
      } else if (s->value.ObjPtr() == child) {
        SetScalar(f, attr, Value());
      }
    }
  }
  // A null new father just takes the child out: it stays attached but fatherless, and deciding its
  // fate is up to the caller.
  if (!newFather) return S_OK;
  Slot* ns = GetSlot(newFather, newAttr);
  if (ns->IsList())
    ListInsert(newFather, newAttr, ns->list ? ns->list->size() : 0, Value::MakeObj(child));
  else
    return WriteScalar(newFather, newAttr, Value::MakeObj(child));
  return S_OK;
}

uint32_t DescendantsName()
{
  static uint32_t id = NameId(QorUnicodeString("_Descendants"));
  return id;
}

HRESULT AddDescendant(Obj* father, Obj* child, int position)
{
  if (!father || !child || father == child) return E_FAIL;
  uint32_t dn = DescendantsName();
  // The hidden list is made the first time an object gets a descendant.
  if (!GetSlot(father, dn)) {
    Slot s;
    s.name = dn;
    s.kind = tk_list;
    s.elem = tk_component;
    s.bits = SlotHidden;
    AddSlot(father, std::move(s));
  }
  Slot* s = GetSlot(father, dn);
  int n = s->list ? int(s->list->size()) : 0;
  // Out of range means at the end: with 3 descendants, 0 and 9 both become 4. InsertAt would
  // refuse them.
  if (position < 1 || position > n + 1) position = n + 1;
  return InsertAt(father, dn, position, Value::MakeObj(child));
}

void ChildrenOf(Obj* o, std::vector<Obj*>& out)
{
  for (auto& s : o->Data()->slots) {
    if (s.ValueKind() != tk_component) continue;
    if (s.list) {
      // The father is checked as well as the value, so an object is listed under its actual father
      // alone. Children come in slot order, then list order, and are appended to out.
      for (auto& v : *s.list)
        if (v.type == Value::Object && v.ObjPtr()->Data()->father == o) out.push_back(v.ObjPtr());
    } else if (s.value.type == Value::Object && s.value.ObjPtr()->Data()->father == o) {
      out.push_back(s.value.ObjPtr());
    }
  }
}

// A null object is a valid way to ask for an unset value and gives true; false is kept for what is
// no specification object or has been deleted.
bool ValueFromObject(QorBaseUnknown* p, int kind, Value& out)
{
  out = Value();
  if (!p) return true;
  Obj* t = AsObj(p);
  if (!t || !t->Data()->attached) return false;  // a deleted object is not a value
  if (kind == tk_external) out = Value::MakeExt(t);
  else out = Value::MakeObj(t);
  return true;
}

void InverseLinks(Obj* o, uint32_t nameFilter, std::vector<std::pair<Obj*, uint32_t>>& out)
{
  out.clear();
  std::set<std::pair<Obj*, uint32_t>> seen;
  for (auto& r : o->Data()->referrers) {
    // References the object makes to itself are left out, and a filter of 0 accepts every
    // attribute name.
    if (r.first == o || (nameFilter && r.second != nameFilter)) continue;
    // The set removes the duplicates that come from one list holding the object several times. It
    // orders by address, so the result is sorted separately, by the owner's order key and then by
    // the attribute's place in its owner, to be the same from run to run.
    if (seen.insert(r).second) out.push_back(r);
  }
  std::stable_sort(out.begin(), out.end(), [](const std::pair<Obj*, uint32_t>& a, const std::pair<Obj*, uint32_t>& b) {
    auto ka = OrderKey(a.first), kb = OrderKey(b.first);
    if (ka != kb) return ka < kb;
    return a.first->Data()->Find(a.second) < b.first->Data()->Find(b.second);
  });
}

// ---------------------------------------------------------------------------------------------
// Deletion.
namespace {
std::vector<RemoveHook>& Hooks()
{
  static auto* h = new std::vector<RemoveHook>;
  return *h;
}
std::unordered_set<Obj*>& InRemoval()
{
  static auto* s = new std::unordered_set<Obj*>;
  return *s;
}
}  // namespace

void AddRemoveHook(RemoveHook hook) { Hooks().push_back(hook); }

void DetachForeignReferences(QorDocData* d)
{
  LinksMovedQuietly();
  // Taken while the document still has its name, since the links left in other documents record it
  // to find the document again.
  uint32_t storageName = NameId(d->self->GetStorageName());
  for (QorSpecContainer* c : d->containers) {
    int cidx = c->IndexInDocument();
    for (auto& m : c->members) {
      Obj* o = m.second;
      QorSpecData* od = o->Data();
      // Values held by other documents become unresolved links to this document.
      auto refs = od->referrers;
      for (auto& r : refs) {
        QorDocData* rd = DocOf(r.first);
        if (!rd || rd == d) continue;
        Slot* s = GetSlot(r.first, r.second);
        if (!s) continue;
        Unresolved u;
        u.document = storageName;
        u.container = uint32_t(std::max(0, cidx));
        u.tag = od->tag;
        auto fix = [&](Value& v) {
          if (v.ObjPtr() != o || s->ValueKind() == tk_component) return;
          // The old value must leave the index before it is overwritten; the new one is then noted
          // as pending. These writes go straight to the slot and are not recorded for undo.
          IndexValue(r.first, r.second, v, false);
          v = Value::MakeUnresolved(u);
          IndexValue(r.first, r.second, v, true);
        };
        if (s->list)
          for (auto& v : *s->list) fix(v);
        else
          fix(s->value);
      }
      // Links from other documents are cut.
      auto recv = od->receivers;
      for (auto& r : recv) {
        QorDocData* rd = DocOf(r.first);
        if (!rd || rd == d) continue;
        Slot* s = GetSlot(r.first, r.second);
        if (s && s->linkObj.Get() == o) {
          EraseOne(od->receivers, r.first, r.second);
          s->linkObj.Reset();
          s->linkName = 0;
        }
      }
    }
  }
}

void BoundaryRemoveClosure(const std::vector<Obj*>& objects, std::vector<Obj*>& out)
{
  // What out already holds counts as visited, so a caller can extend a closure with further
  // objects.
  std::unordered_set<Obj*> seen(out.begin(), out.end());
  std::vector<Obj*> stack;
  for (Obj* o : objects) {
    if (!o || seen.count(o)) continue;
    // Depth first, children in order.
    stack.push_back(o);
    while (!stack.empty()) {
      Obj* x = stack.back();
      stack.pop_back();
      // An object can be on the stack twice, as a child and as an instance, before its first
      // visit.
      if (seen.count(x)) continue;
      seen.insert(x);
      out.push_back(x);
      std::vector<Obj*> kids;
      ChildrenOf(x, kids);
      // Pushed in reverse so that the first comes off first: children A, B go in as B, A.
      // Instances are pushed after the children and are therefore visited before them.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (!seen.count(*it)) stack.push_back(*it);
      // Instance copies of a removed reference go with it.
      for (auto it = x->Data()->instances.rbegin(); it != x->Data()->instances.rend(); ++it)
        if (!seen.count(*it) && (*it)->Data()->attached) stack.push_back(*it);
    }
  }
}

void RemoveObjects(const std::vector<Obj*>& objects)
{
  std::vector<Obj*> all;
  BoundaryRemoveClosure(objects, all);
  auto& busy = InRemoval();
  std::vector<Obj*> mine;
  std::vector<Ref<Obj>> hold;
  for (Obj* o : all)
    if (o->Data()->attached && !busy.count(o)) {
      mine.push_back(o);
      hold.emplace_back(o);
      busy.insert(o);
    }
  if (mine.empty()) return;
  // Clears the marks on every way out, an exception included. Being declared after hold, it runs
  // before the references are dropped.
  struct Release {
    std::vector<Obj*>& m;
    ~Release()
    {
      for (Obj* o : m) InRemoval().erase(o);
    }
  } release{mine};
  std::unordered_set<Obj*> removing(mine.begin(), mine.end());
  // Life cycle, then the deletion event.
  for (Obj* o : mine) {
    void* lc = nullptr;
    if (SUCCEEDED(o->QueryInterface(IID_LifeCycleObject, &lc)) && lc) {
      // Objects are told while they are still attached and their references intact, so they can
      // look at their surroundings.
      static_cast<LifeCycleObject*>(lc)->remove(0);
      static_cast<QorBaseUnknown*>(lc)->Release();
    }
    DispatchDelete(o);
  }
  // References and links to the removed objects from the remaining ones.
  for (Obj* o : mine) {
    // A nested removal may have detached this object already. References among the removed objects
    // are left as they are; only remaining holders are cleaned, through recorded changes.
    if (!o->Data()->attached) continue;
    auto refs = o->Data()->referrers;
    for (auto& r : refs) {
      if (removing.count(r.first) || !r.first->Data()->attached) continue;
      Slot* s = GetSlot(r.first, r.second);
      if (!s) continue;
      if (s->IsList()) {
        if (s->list)
          for (size_t i = s->list->size(); i-- > 0;)
            if ((*s->list)[i].ObjPtr() == o) ListErase(r.first, r.second, i);
      } else if (s->value.ObjPtr() == o) {
        SetScalar(r.first, r.second, Value());
      }
    }
    auto recv = o->Data()->receivers;
    for (auto& r : recv) {
      if (removing.count(r.first) || !r.first->Data()->attached) continue;
      Slot* s = GetSlot(r.first, r.second);
      if (s && s->linkObj.Get() == o) SetLinkRaw(r.first, r.second, nullptr, 0);
    }
  }
  // The hooks see the full set before the first object is detached.
  for (RemoveHook h : Hooks()) h(mine);
  for (Obj* o : mine) Detach(o);
}

}  // namespace QorSpm
