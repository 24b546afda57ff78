// References and their instance copies: creation, listing, synchronisation and reset.
#include "QorSpecInternal.h"

#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <unordered_map>

using namespace QorSpm;

namespace {
// Copies a reference object with everything aggregated under it, and later brings such copies back
// in line with it. Creation takes two passes: MakeCopies makes bare objects and fills this map
// from original to copy, then FillAndAttach copies the attributes through the map and places the
// copies in the container. The split lets an attribute point to any copy, whatever the order they
// were made in. Synchronisation pairs children through their reference field, and finds the
// instances in the list FillAndAttach extends.
typedef std::unordered_map<Obj*, Obj*> CopyMap;

// The startup a copy made in container c uses: the same startup in c's document (from the same catalogue
// opened there, or of the same name and type), so the copy's document can be loaded on its own.
Obj* StartUpIn(Obj* startup, QorSpecContainer* c)
{
  QorSpecContainer* sc = startup ? startup->Data()->container : nullptr;
  if (!c || !sc) return startup;
  // A catalogue is compared through its owner's document, so a startup from a catalogue opened in
  // the target document is used as it is.
  QorSpecContainer* home = sc->IsCatalog() ? sc->Owner() : sc;
  if (DocOf(home) == DocOf(c)) return startup;
  Obj* local = nullptr;
  if (sc->IsCatalog()) {
    if (QorSpecContainer* cat = OpenCatalogIn(c, sc->CatalogName())) {
      auto it = cat->startups.find(startup->Data()->name.ToU16String());
      if (it != cat->startups.end()) local = it->second;
    }
  } else {
    local = FindStartUpIn(c, NameId(startup->Data()->name), startup->Data()->def->type);
  }
  // Without a local equivalent the original startup is kept, and the copy then depends on the
  // other document.
  return local ? local : startup;
}

// Makes detached instance copies of o and of everything aggregated under it (pre-order), their startups
// taken in the target container's document when given.
Obj* MakeCopies(Obj* o, CopyMap& map, std::vector<Obj*>& order, QorSpecContainer* target = nullptr)
{
  QorSpecData* od = o->Data();
  // Early records are copied as records of their own class, the only objects loading makes again.
  Obj* c = od->role == Role::Early ? NewEarlyCopy(o) : NewObject(od->role == Role::StartUp ? Role::Feature : od->role);
  QorSpecData* cd = c->Data();
  cd->startup = target ? StartUpIn(od->startup.Get(), target) : od->startup;
  // Each nested copy refers to its own original, not to the top one; CopyOfChild relies on this to
  // pair children.
  cd->reference = o;
  cd->name = od->name;
  cd->childMode = od->childMode;
  if (od->startup) c->SetLateType(NameOf(od->startup->Data()->def->type).CastToCharPtr());
  map[o] = c;
  // Father before children, so the top copy comes first. The pointers carry the creation
  // references, which the caller must release after attaching.
  order.push_back(c);
  std::vector<Obj*> kids;
  ChildrenOf(o, kids);
  for (Obj* k : kids) MakeCopies(k, map, order, target);
  return c;
}

// Only owned components are translated. One without a copy becomes an unset value, so that a copy
// does not claim a child of the reference; other values, object pointers included, are shared as
// they are.
Value MapValue(const Value& v, int kind, const CopyMap& map)
{
  if (kind != tk_component || v.type != Value::Object) return v;
  auto it = map.find(v.ObjPtr());
  return it == map.end() ? Value() : Value::MakeObj(it->second);
}

// The copy's slot made from the reference's slot (values mapped, link mapped inside the copy).
Slot CopySlot(const Slot& s, const CopyMap& map)
{
  Slot n;
  n.name = s.name;
  n.kind = s.kind;
  n.elem = s.elem;
  n.quality = s.quality;
  n.bits = s.bits;
  n.flag = s.flag;
  n.behaviour = s.behaviour;
  if (s.list) {
    n.list = std::make_unique<std::vector<Value>>();
    for (auto& v : *s.list) {
      Value m = MapValue(v, s.elem, map);
      // Unset results are left out, so the list may shrink: [A, B] with only A in the map gives
      // [A'].
      if (m.IsSet()) n.list->push_back(std::move(m));
    }
  } else {
    n.value = MapValue(s.value, s.kind, map);
  }
  if (s.linkObj) {
    auto it = map.find(s.linkObj.Get());
    // A link to a source inside the copied tree moves to its copy; a link to an outside source
    // stays on that source.
    n.linkObj = it == map.end() ? s.linkObj : Ref<Obj>(it->second);
    n.linkName = s.linkName;
  }
  return n;
}

void FillAndAttach(const CopyMap& map, const std::vector<Obj*>& order, QorSpecContainer* c, Obj* top,
                   const QorUnicodeString& topName)
{
  // Every copy gets its attributes and father before the first one is attached. The map's
  // arbitrary order does no harm, as all copies already exist.
  for (auto& e : map) {
    QorSpecData* od = e.first->Data();
    QorSpecData* cd = e.second->Data();
    for (auto& s : od->slots) {
      Slot n = CopySlot(s, map);
      if (n.ValueKind() == tk_component) {
        auto own = [&](const Value& v) {
          if (v.type == Value::Object) {
            v.ObjPtr()->Data()->father = e.second;
            v.ObjPtr()->Data()->fatherAttr = n.name;
          }
        };
        if (n.list)
          for (auto& v : *n.list) own(v);
        else
          own(n.value);
      }
      cd->slots.push_back(std::move(n));
    }
    // The slots were pushed directly, without AddSlot, so the name index has to be told.
    cd->IndexChanged();
  }
  // Follows the pre-order list rather than the map, so that attachment order is repeatable and
  // fathers enter the container before their children.
  for (Obj* o : order) {
    QorSpecData* d = o->Data();
    AttachNew(o, c, o == top && !topName.IsEmpty() ? topName : d->name);
    d->reference->Data()->instances.push_back(o);
  }
}

// A plain feature also has a reference, but to its startup, and is not an instance.
bool IsInstance(Obj* o) { return o->Data()->reference && !IsStartUp(o->Data()->reference.Get()); }

// The instance copy under instance i of reference child k (the child of i whose reference is k).
Obj* CopyOfChild(Obj* i, Obj* k)
{
  std::vector<Obj*> kids;
  ChildrenOf(i, kids);
  for (Obj* x : kids)
    if (x->Data()->reference.Get() == k) return x;
  return nullptr;
}

void SyncOne(Obj* ref, Obj* inst, const std::vector<uint32_t>* names);

// The object of the instance that stands for an object of the reference (the object itself when it
// lies outside the reference).
Obj* MapToInstance(Obj* ref, Obj* inst, Obj* o)
{
  // Records the way up from o to ref, then walks it down through the copies. For B under A under
  // ref, the path is [B, A], read backwards as A', then B'. For ref itself the path is empty and
  // the result is inst; a missing copy on the way gives o.
  std::vector<Obj*> path;
  for (Obj* k = o; k; k = k->Data()->father) {
    if (k == ref) {
      Obj* m = inst;
      for (auto it = path.rbegin(); it != path.rend() && m; ++it) m = CopyOfChild(m, *it);
      return m ? m : o;
    }
    path.push_back(k);
  }
  return o;
}

// Makes the instance's copies follow the reference's aggregated objects.
void SyncValue(Obj* ref, Obj* inst, uint32_t name)
{
  Slot* rs = GetSlot(ref, name);
  if (!rs) return;
  if (!GetSlot(inst, name)) {
    Slot n;
    n.name = rs->name;
    n.kind = rs->kind;
    n.elem = rs->elem;
    n.quality = rs->quality;
    n.bits = rs->bits;
    AddSlot(inst, std::move(n));
  }
  // Looked up again because AddSlot may have moved the slots.
  Slot* is = GetSlot(inst, name);
  if (is->kind != rs->kind || is->elem != rs->elem) return;
  SetMeta(inst, name, Meta::Flag, rs->flag);
  SetMeta(inst, name, Meta::Quality, rs->quality);
  SetMeta(inst, name, Meta::Behaviour, rs->behaviour);
  bool owned = rs->ValueKind() == tk_component;
  auto map = [&](const Value& v) -> Value {
    if (!owned || v.type != Value::Object) return v;
    Obj* k = v.ObjPtr();
    Obj* c = CopyOfChild(inst, k);
    if (!c) {
      // A sub-object new under the reference gets its copy.
      CopyMap cm;
      std::vector<Obj*> order;
      MakeCopies(k, cm, order, inst->Data()->container);
      FillAndAttach(cm, order, inst->Data()->container, nullptr, QorUnicodeString());
      // The container holds its own reference by now, so the copy stays valid after the creation
      // reference goes.
      for (Obj* o : order) o->Release();
      c = cm[k];
    } else {
      SyncOne(k, c, nullptr);
    }
    return Value::MakeObj(c);
  };
  // Links follow the reference's (mapped to the instance's copies when inside the reference).
  if (Obj* src = rs->linkObj.Get()) {
    // A linked attribute takes just the link; its stored value is not synchronised.
    SetLinkRaw(inst, name, MapToInstance(ref, inst, src), rs->linkName);
    return;
  }
  if (is->linkObj) SetLinkRaw(inst, name, nullptr, 0);
  std::vector<Obj*> keep;
  if (rs->IsList()) {
    // The wanted values are worked out before the list is touched. With [A, C] in the reference
    // and [A', B'] in the instance, this gives [A', C'], and B' ends up in taken.
    std::vector<Value> want;
    if (rs->list)
      for (auto& v : *rs->list) want.push_back(map(v));
    for (auto& v : want)
      if (v.type == Value::Object) keep.push_back(v.ObjPtr());
    std::vector<Obj*> taken;
    is = GetSlot(inst, name);
    if (is->list)
      for (auto& v : *is->list)
        if (owned && v.type == Value::Object && std::find(keep.begin(), keep.end(), v.ObjPtr()) == keep.end())
          taken.push_back(v.ObjPtr());
    // Emptying the list drops its references, so the copies to be put back are held meanwhile.
    std::vector<Ref<Obj>> hold(keep.begin(), keep.end());
    for (size_t i = is->list ? is->list->size() : 0; i-- > 0;) ListErase(inst, name, i);
    for (size_t i = 0; i < want.size(); ++i) ListInsert(inst, name, i, want[i]);
    // Done last, when the list no longer holds these objects.
    if (!taken.empty()) RemoveObjects(taken);
  } else {
    Value v = map(rs->value);
    // Held so that the former copy survives SetScalar and can still be compared and removed.
    Ref<Obj> old = is->value.type == Value::Object ? Ref<Obj>(is->value.ObjPtr()) : Ref<Obj>();
    SetScalar(inst, name, v);
    if (owned && old && old.Get() != v.ObjPtr()) RemoveObjects({old.Get()});
  }
}

void SyncOne(Obj* ref, Obj* inst, const std::vector<uint32_t>* names)
{
  std::vector<uint32_t> all;
  if (!names) {
    // Names are copied first, because synchronising can change slot vectors. With a given name
    // list, no attribute is removed and only the listed ones follow; nested copies are still
    // synchronised in full.
    for (auto& s : ref->Data()->slots) all.push_back(s.name);
    // Attributes the reference lost.
    std::vector<uint32_t> gone;
    for (auto& s : inst->Data()->slots)
      if (!ref->Data()->FindSlot(s.name) && !(s.behaviour & QorSpecBehaviourInstanceOwn)) gone.push_back(s.name);
    for (uint32_t g : gone) RemoveAttributeFull(inst, g);
    names = &all;
  }
  for (uint32_t n : *names) SyncValue(ref, inst, n);
}
}  // namespace

QorISpecObject* QorSpecInstantiateReference(const QorISpecObject_var& iReference, const QorIContainer_var& iContainer,
                                            const QorUnicodeString& iName)
{
  Obj* r = AsObj(iReference);
  if (!r || QorSpm::IsStartUp(r) || !r->Data()->attached) return nullptr;
  QorSpecContainer* c = AsContainer(iContainer);
  if (!c) c = r->Data()->container;
  if (!c || c->IsRoot() || c->IsCatalog()) return nullptr;
  CopyMap map;
  std::vector<Obj*> order;
  Obj* top = MakeCopies(r, map, order, c);
  FillAndAttach(map, order, c, top, iName);
  // The returned interface takes its own reference before the creation references are released.
  QorISpecObject* result = SpecItf(top);
  for (Obj* o : order) o->Release();
  return result;
}

QorListValQorISpecObject_var* QorSpecListAllInstances(const QorISpecObject_var& iReference)
{
  Obj* r = AsObj(iReference);
  if (!r) return nullptr;
  auto* l = new QorListValQorISpecObject_var;
  for (Obj* i : r->Data()->instances) {
    if (!i->Data()->attached) continue;
    if (QorISpecObject* s = SpecItf(i)) {
      l->Append(QorISpecObject_var(s));
      s->Release();
    }
  }
  // No attached instance gives null rather than an empty list, so callers must test for it.
  if (!l->Size()) {
    delete l;
    return nullptr;
  }
  return l;
}

QorListValQorISpecObject_var QorSpecListImplementationHolders(const QorIContainer_var& iContainer,
                                                              QorBaseUnknown* iValue)
{
  QorListValQorISpecObject_var l;
  QorSpecContainer* c = AsContainer(iContainer);
  if (!c || !iValue) return l;
  // The index has one entry per occurrence, so an object holding the value twice is listed twice.
  auto it = c->implHolders.find(iValue);
  if (it == c->implHolders.end()) return l;
  for (Obj* h : it->second)
    if (QorISpecObject* s = SpecItf(h)) {
      l.Append(QorISpecObject_var(s));
      s->Release();
    }
  return l;
}

HRESULT QorSpecObjectExt::SynchronizeAllInstances(QorListValQorISpecAttribute_var* iAttributes,
                                                  QorListValQorISpecObject_var* oInstances)
{
  Obj* r = GetSpecImpl();
  if (!r || QorSpm::IsStartUp(r)) return E_FAIL;
  std::vector<uint32_t> names;
  // A null list means all attributes. A list with no usable entry changes nothing, yet the
  // instances are still reported.
  if (iAttributes)
    for (auto& a : *iAttributes) {
      auto* ai = a ? dynamic_cast<QorSpecAttributeImpl*>(a->GetImpl()) : nullptr;
      if (ai) names.push_back(ai->NameIdOf());
    }
  // Held in a separate list, since synchronising may create or remove instances and so alter the
  // one being read.
  std::vector<Ref<Obj>> insts;
  for (Obj* i : r->Data()->instances)
    if (i->Data()->attached) insts.emplace_back(i);
  for (auto& i : insts) {
    SyncOne(r, i.Get(), iAttributes ? &names : nullptr);
    if (oInstances)
      if (QorISpecObject* s = SpecItf(i.Get())) {
        oInstances->Append(QorISpecObject_var(s));
        s->Release();
      }
  }
  return S_OK;
}

HRESULT QorSpecObjectExt::Reset()
{
  Obj* i = GetSpecImpl();
  if (!i || !IsInstance(i)) return E_FAIL;
  Obj* r = i->Data()->reference.Get();
  // Collected before the attributes are cleared, because ChildrenOf finds the children through
  // those values.
  std::vector<Obj*> kids;
  ChildrenOf(i, kids);
  // Copies are discarded, then made again from the reference.
  for (auto& s : i->Data()->slots)
    if (s.ValueKind() == tk_component) ClearAttr(i, s.name, false);
  if (!kids.empty()) RemoveObjects(kids);
  // With the old copies gone, this finds no matching children and makes them all anew. It also
  // restores the other attributes and drops those the reference lacks, except the ones marked as
  // the instance's own.
  SyncOne(r, i, nullptr);
  return S_OK;
}
