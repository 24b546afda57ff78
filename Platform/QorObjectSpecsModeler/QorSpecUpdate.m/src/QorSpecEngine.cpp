// The update engine: change stamps, dependencies through input attributes and link chains, builds
// in dependency order, cycles, relaunches and update errors.
#include "QorSpecInternal.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace QorSpm;

namespace {
std::unordered_set<uint32_t>& DependencyTypes()
{
  static auto* s = new std::unordered_set<uint32_t>;
  return *s;
}

std::unordered_set<uint32_t>& WideOutputTypes()
{
  static auto* s = new std::unordered_set<uint32_t>;
  return *s;
}

std::unordered_set<uint32_t>& NarrowReaderTypes()
{
  static auto* s = new std::unordered_set<uint32_t>;
  return *s;
}

bool OfType(Obj* t, const std::unordered_set<uint32_t>& types)
{
  if (types.empty() || !t) return false;
  for (Obj* s = StartupOf(t); s; s = s->Data()->def->parent.Get())
    if (types.count(s->Data()->def->type)) return true;
  return false;
}

bool IsDependencyObject(Obj* t) { return OfType(t, DependencyTypes()); }

// The type of an object never changes: the answers are kept on it.
bool Cached(Obj* t, int8_t QorSpecData::*iAnswer, const std::unordered_set<uint32_t>& types)
{
  int8_t& a = t->Data()->*iAnswer;
  if (a < 0) a = OfType(t, types) ? 1 : 0;
  return a == 1;
}

bool IsNarrowReader(Obj* t)
{
  return !NarrowReaderTypes().empty() && Cached(t, &QorSpecData::narrowReader, NarrowReaderTypes());
}

// A wide output of o: a dependency of a wide-output type or below one, among o's children and theirs.
bool IsWideOutputOf(Obj* dep, Obj* o)
{
  bool wide = false;
  for (Obj* x = dep; x; x = x->Data()->father) {
    if (x == o) return wide;
    wide = wide || Cached(x, &QorSpecData::wideOutput, WideOutputTypes());
  }
  return false;
}

int gDepth = 0;        // nesting of engine calls; 0 outside any update
uint64_t gPass = 0;    // current update pass
// The update series open (QorSpecUpdateSeries): the pass its updates share (0: none yet), and whether something
// an object of that pass reads changed since.
struct Series {
  int depth = 0;
  uint64_t pass = 0;
  bool changed = false;
} gSeries;

// Whether an object the series' pass updated may read o: one holding o in an attribute, or linked, through any
// chain of links, to such an attribute or to one of o's own (what it reads as its dependencies, and more), o being
// neither itself nor its father (an object never depends on either).
bool ReadByAnObjectOfTheSeries(Obj* o)
{
  auto done = [o](Obj* x) {
    if (x->Data()->passId != gSeries.pass) return false;
    for (Obj* f = x; f; f = f->Data()->father)
      if (f == o) return false;
    return true;
  };
  std::vector<std::pair<Obj*, uint32_t>> todo;  // an object, and its attribute the links must end on (0: any)
  for (const auto& [owner, name] : o->Data()->referrers) {
    if (done(owner)) return true;
    todo.emplace_back(owner, name);
  }
  todo.emplace_back(o, 0);
  std::vector<std::pair<Obj*, uint32_t>> seen;
  while (!todo.empty()) {
    const auto [z, a] = todo.back();
    todo.pop_back();
    for (const auto& [x, b] : z->Data()->receivers) {
      if (a) {
        const Slot* s = GetSlot(x, b);
        if (!s || s->linkObj.Get() != z || s->linkName != a) continue;
      }
      if (done(x)) return true;
      if (std::find(seen.begin(), seen.end(), std::make_pair(x, b)) != seen.end()) continue;
      seen.emplace_back(x, b);
      todo.emplace_back(x, b);
    }
  }
  return false;
}
const int kMaxRelaunches = 8;

struct DepthGuard {
  int saved;
  DepthGuard() : saved(gDepth) {}
  ~DepthGuard() { gDepth = saved; }
};

uint64_t Latest(Obj* o) { return std::max(o->Data()->stamp, o->Data()->buildStamp); }

// When dep last changed as the reader sees it: a narrow reader sees its narrow outputs only.
uint64_t SeenBy(Obj* reader, Obj* dep)
{
  const QorSpecData* d = dep->Data();
  if (d->narrowStamp && IsNarrowReader(reader)) return std::max(d->stamp, d->narrowStamp);
  return Latest(dep);
}

// After o's build: its narrow outputs changed unless what changed since its former build (at iFormer) is
// nothing but wide outputs of its own.
void SetNarrowStamp(Obj* o, const std::vector<Obj*>& deps, uint64_t iFormer)
{
  QorSpecData* d = o->Data();
  if (NarrowReaderTypes().empty() || WideOutputTypes().empty() || !d->narrowStamp || !iFormer ||
      d->stamp >= iFormer) {
    d->narrowStamp = d->buildStamp;
    return;
  }
  for (Obj* dep : deps)
    if (Latest(dep) >= iFormer && !IsWideOutputOf(dep, o)) {
      d->narrowStamp = d->buildStamp;
      return;
    }
}

// Updated by this pass and not changed since.
bool DoneThisPass(const QorSpecData* d) { return d->passId == gPass && d->passDoneStamp > d->stamp; }

void CallUpdate(Obj* o, const QorIDomain_var& dom)
{
  QorISpecObject* s = SpecItf(o);
  if (!s) return;
  try {
    s->Update(dom);
  } catch (...) {
    s->Release();
    throw;
  }
  s->Release();
}

void Attach(Obj* o, QorMfErrUpdate* e)
{
  QorSpecData* d = o->Data();
  if (d->updateError) d->updateError->Flush();
  d->updateError = e ? static_cast<QorMfErrUpdate*>(e->CloneSelf()) : nullptr;
}

// Post-order of what o depends on (o excluded), skipping what this pass already did.
void UpstreamOrder(Obj* o, std::vector<Obj*>& order)
{
  std::unordered_set<Obj*> visited{o};
  struct Frame {
    Obj* obj;
    std::vector<Obj*> deps;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({o, {}});
  Dependencies(o, stack.back().deps);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.deps.size()) {
      Obj* n = f.deps[f.next++];
      if (visited.count(n) || n->Data()->passId == gPass) continue;
      visited.insert(n);
      Frame nf{n, {}};
      Dependencies(n, nf.deps);
      stack.push_back(std::move(nf));
      continue;
    }
    if (f.obj != o) order.push_back(f.obj);
    stack.pop_back();
  }
}

// Updates what o depends on, upstream first, except what this pass already did.
void UpdateUpstream(Obj* o, const QorIDomain_var& dom)
{
  std::vector<Obj*> order;
  UpstreamOrder(o, order);
  std::vector<Ref<Obj>> holdAll(order.begin(), order.end());
  for (Obj* n : order)
    if (n->Data()->passId != gPass) CallUpdate(n, dom);
}

int Core(Obj* o, const QorIDomain_var& dom)
{
  QorSpecData* d = o->Data();
  if (d->updating) {
    auto* e = new QorMfErrUpdateCycle();
    e->SetDiagnostic(1, QorUnicodeString("Update cycle."));
    e->AddSickFeature(QorISpecObject_var(static_cast<QorBaseUnknown*>(o)));
    e->Throw(__FILE__, __LINE__);
  }
  if (DoneThisPass(d)) return 0;
  Ref<Obj> hold(o);
  d->updating = true;
  ++gDepth;
  struct Reset {
    QorSpecData* d;
    ~Reset()
    {
      d->updating = false;
      --gDepth;
    }
  } reset{d};
  std::vector<Obj*> deps;
  Dependencies(o, deps);
  std::vector<Ref<Obj>> holdDeps(deps.begin(), deps.end());
  // A dependency this pass updated and nothing changed since answers at once: it is not asked again.
  for (Obj* dep : deps)
    if (!DoneThisPass(dep->Data())) CallUpdate(dep, dom);
  bool clean = d->buildStamp > d->stamp;
  for (Obj* dep : deps)
    if (clean && SeenBy(o, dep) >= d->buildStamp) clean = false;
  if (!clean) {
    const uint64_t former = d->buildStamp;
    QorISpecObject* s = SpecItf(o);
    if (s) {
      try {
        s->Build();
      } catch (QorMfErrUpdate* e) {
        s->Release();
        if (!e->IsAKindOf("QorMfErrRelaunchUpdate") && !e->IsAKindOf("QorMfErrUpdateCycle")) {
          if (!e->GetSickFeatureCount()) e->AddSickFeature(QorISpecObject_var(static_cast<QorBaseUnknown*>(o)));
          Attach(o, e);
        } else if (!e->GetSickFeatureCount()) {
          e->AddSickFeature(QorISpecObject_var(static_cast<QorBaseUnknown*>(o)));
        }
        throw;
      } catch (...) {
        s->Release();
        throw;
      }
      s->Release();
    }
    d->buildStamp = Tick();
    SetNarrowStamp(o, deps, former);
    if (d->updateError) Attach(o, nullptr);
  }
  d->passId = gPass;
  d->passDoneStamp = Tick();
  return 0;
}

// One request from outside any update: passes until no relaunch is asked.
template <class Body>
int TopLevel(Body body)
{
  for (int relaunch = 0;; ++relaunch) {
    DepthGuard guard;
    if (relaunch > 0 || !gSeries.depth || !gSeries.pass || gSeries.changed || gSeries.pass != gPass) {
      ++gPass;
      if (gSeries.depth) gSeries = {gSeries.depth, gPass, false};
    }
    gDepth = 1;
    try {
      body();
      return 0;
    } catch (QorMfErrRelaunchUpdate* e) {
      gSeries.changed = true;
      if (relaunch < kMaxRelaunches) {
        Trace(2, "update relaunched");
        e->Flush();
        continue;
      }
      auto* err = new QorMfErrUpdate(e->GetSickFeatures());
      e->Flush();
      err->SetDiagnostic(1, QorUnicodeString("Update relaunched too many times."));
      QorListValQorISpecObject_var sick = err->GetSickFeatures();
      if (sick.Size()) Attach(AsObj(sick[sick.Size()]), err);
      err->Throw(__FILE__, __LINE__);
    } catch (...) {
      gSeries.changed = true;
      throw;
    }
  }
}
}  // namespace

namespace QorSpm {
void DeclareDependencyType(uint32_t type)
{
  if (type) DependencyTypes().insert(type);
}

void NoteChange(Obj* o)
{
  if (gSeries.pass && !gSeries.changed && ReadByAnObjectOfTheSeries(o)) gSeries.changed = true;
}

void MarkBuilt(Obj* o)
{
  NoteChange(o);
  QorSpecData* d = o->Data();
  d->buildStamp = ChangeTick();
  d->narrowStamp = d->buildStamp;
}

void Dependencies(Obj* o, std::vector<Obj*>& out)
{
  out.clear();
  std::vector<Obj*> excluded{o};
  for (Obj* f = o->Data()->father; f && excluded.size() < 100000; f = f->Data()->father) excluded.push_back(f);
  auto add = [&](Obj* t) {
    if (!t || !t->Data()->attached) return;
    if (std::find(excluded.begin(), excluded.end(), t) != excluded.end()) return;
    if (std::find(out.begin(), out.end(), t) != out.end()) return;
    out.push_back(t);
  };
  for (auto& s : o->Data()->slots) {
    int vk = s.ValueKind();
    if (!KindHoldsObject(vk)) continue;
    Obj* endOwner = nullptr;
    Slot* end = s.linkObj ? ChainEnd(o, &s, &endOwner) : &s;
    if (!end) continue;
    bool input = s.quality == QorAttrIn;
    auto visit = [&](const Value& v) {
      Obj* t = v.type == Value::Object ? v.ObjPtr() : nullptr;
      if (t && (input || IsDependencyObject(t))) add(t);
    };
    if (end->list)
      for (auto& v : *end->list) visit(v);
    else
      visit(end->value);
    if (input && s.linkObj && endOwner && endOwner != o) add(endOwner);
  }
}

int EngineUpdate(Obj* o, const QorIDomain_var& dom)
{
  if (gDepth > 0) return Core(o, dom);
  if (IsUpToDateDeep(o)) return 0;
  Ref<Obj> hold(o);
  return TopLevel([&] {
    UpdateUpstream(o, dom);
    Core(o, dom);
  });
}

void UpdateThen(Obj* o, const QorIDomain_var& dom, const std::function<void()>& then)
{
  if (gDepth > 0 || IsUpToDateDeep(o)) {
    CallUpdate(o, dom);  // in an update, or current: answers at once
    return then();
  }
  Ref<Obj> hold(o);
  TopLevel([&] {
    UpdateUpstream(o, dom);
    CallUpdate(o, dom);
    then();
  });
}

int IsUpToDateDeep(Obj* root)
{
  // An answer holds while the clock stands; "up to date" holds until something changes (Epoch).
  const uint64_t now = Clock(), epoch = Epoch();
  auto known = [&](const QorSpecData* d) {
    return d->memoUpToDate >= 0 && (d->memoClock == now || (d->memoUpToDate == 1 && d->memoEpoch == epoch));
  };
  QorSpecData* rd = root->Data();
  if (known(rd)) return rd->memoUpToDate;
  // Iterative post-order; an object met again while in progress closes a cycle (never up to date).
  struct Frame {
    Obj* obj;
    std::vector<Obj*> deps;
    size_t next = 0;
    bool ok;
  };
  std::unordered_set<Obj*> inProgress;
  std::vector<Frame> stack;
  auto push = [&](Obj* n) {
    Frame f{n, {}, 0, n->Data()->buildStamp > n->Data()->stamp};
    Dependencies(n, f.deps);
    // A dependency changed since the build settles it before any walk below the others.
    for (Obj* dep : f.deps)
      if (f.ok && SeenBy(n, dep) >= n->Data()->buildStamp) f.ok = false;
    inProgress.insert(n);
    stack.push_back(std::move(f));
  };
  push(root);
  int result = 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    QorSpecData* fd = f.obj->Data();
    if (f.ok && f.next < f.deps.size()) {
      Obj* n = f.deps[f.next++];
      QorSpecData* nd = n->Data();
      if (SeenBy(f.obj, n) >= fd->buildStamp) {
        f.ok = false;
        continue;
      }
      if (inProgress.count(n)) {
        f.ok = false;
        continue;
      }
      if (known(nd)) {
        if (!nd->memoUpToDate) f.ok = false;
        continue;
      }
      push(n);
      continue;
    }
    bool ok = f.ok;
    fd->memoClock = now;
    fd->memoEpoch = epoch;
    fd->memoUpToDate = ok ? 1 : 0;
    inProgress.erase(f.obj);
    stack.pop_back();
    if (stack.empty()) result = ok ? 1 : 0;
    else if (!ok) stack.back().ok = false;
  }
  return result;
}
}  // namespace QorSpm

int QorSpecObjectBatchUpdate(const QorListValQorISpecObject_var& iObjects, const QorIDomain_var& iDomain)
{
  std::vector<Ref<Obj>> targets;
  for (auto& h : iObjects)
    if (Obj* o = AsObj(h)) targets.emplace_back(o);
  if (targets.empty()) return 0;
  if (gDepth > 0) {
    for (auto& t : targets) CallUpdate(t.Get(), iDomain);
    return 0;
  }
  return TopLevel([&] {
    for (auto& t : targets) {
      if (DoneThisPass(t->Data())) continue;
      UpdateUpstream(t.Get(), iDomain);
      CallUpdate(t.Get(), iDomain);
    }
  });
}

QorMfErrUpdate* QorSpecGetUpdateError(QorBaseUnknown* iFeature)
{
  Obj* o = AsObj(iFeature);
  return o ? o->Data()->updateError : nullptr;
}

void QorSpecSetUpdateError(QorBaseUnknown* iFeature, QorMfErrUpdate* iError)
{
  if (Obj* o = AsObj(iFeature)) Attach(o, iError);
}

unsigned long long QorSpecGetChangeStamp(QorBaseUnknown* iObject)
{
  Obj* o = AsObj(iObject);
  return o ? o->Data()->stamp : 0;
}

unsigned long long QorSpecGetLinkEpoch() { return LinkEpoch(); }

bool QorSpecHoldsOwnValue(QorBaseUnknown* iObject, const QorUnicodeString& iName)
{
  Obj* o = AsObj(iObject);
  const Slot* s = o ? GetSlot(o, NameId(iName)) : nullptr;
  return s && !s->linkObj;
}

unsigned long long QorSpecGetBuildStamp(QorBaseUnknown* iObject)
{
  Obj* o = AsObj(iObject);
  return o ? o->Data()->buildStamp : 0;
}

bool QorSpecPeekChildren(QorBaseUnknown* iFather, std::vector<QorBaseUnknown*>& oChildren)
{
  oChildren.clear();
  Obj* o = AsObj(iFather);
  if (!o) return false;
  if (const Slot* s = o->Data()->FindSlot(DescendantsName()); s && s->list) {
    oChildren.reserve(s->list->size());
    for (const Value& v : *s->list) oChildren.push_back(v.type == Value::Object ? v.ObjPtr() : nullptr);
  }
  return true;
}

QorListValQorISpecObject_var QorSpecListDependencies(QorBaseUnknown* iObject)
{
  QorListValQorISpecObject_var r;
  Obj* o = AsObj(iObject);
  if (!o) return r;
  std::vector<Obj*> deps;
  Dependencies(o, deps);
  for (Obj* d : deps)
    if (QorISpecObject* s = SpecItf(d)) {
      r.Append(QorISpecObject_var(s));
      s->Release();
    }
  return r;
}

void QorSpecDeclareDependencyType(const QorUnicodeString& iType) { DeclareDependencyType(NameId(iType)); }

void QorSpecDeclareWideOutputType(const QorUnicodeString& iType)
{
  if (uint32_t t = NameId(iType)) WideOutputTypes().insert(t);
}

void QorSpecUpdateThen(const QorISpecObject_var& iObject, const QorIDomain_var& iDomain,
                       const std::function<void()>& iThen)
{
  Obj* o = iObject ? AsObj(static_cast<QorBaseUnknown*>(iObject)) : nullptr;
  if (!o) return iThen();
  UpdateThen(o, iDomain, iThen);
}

QorSpecUpdateSeries::QorSpecUpdateSeries()
{
  if (gSeries.depth++ == 0) gSeries.pass = 0;
}

QorSpecUpdateSeries::~QorSpecUpdateSeries()
{
  if (--gSeries.depth == 0) gSeries = {};
}

void QorSpecDeclareNarrowReaderType(const QorUnicodeString& iType)
{
  if (uint32_t t = NameId(iType)) NarrowReaderTypes().insert(t);
}
