// Model events: dispatchers, the model notifications, connections between objects, redraw.
#include "QorSpecInternal.h"

#include "QorObjectSpecsModeler/QorSpecEvents.h"

#include <algorithm>
#include <unordered_map>

#include "Kernbase/QorLifetime.h"
#include <unordered_set>

// Carries model notifications from an object up through its model fathers to whoever subscribed on
// the way, and keeps the explicit father connections that redirect that path. DispatchModel first
// collects the targets level by level with NextTargets, then delivers through the dispatcher
// AnyDispatcher finds for each. Two process-wide maps hold the connections and the dispatchers of
// objects from other modelers. Dispatching does not create dispatchers for specification objects
// or objects of other modelers; asking for one through the events extension does.
QOR_IMPLEMENT_CLASS_NOCREATE(QorNotificationDispatcher, QorCallbackManager, QorKindClass, "QorNull",
                             "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorModify, QorNotification, QorKindClass, "QorNull", "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorCreate, QorNotification, QorKindClass, "QorNull", "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorDelete, QorNotification, QorKindClass, "QorNull", "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorRenameNotification, QorNotification, QorKindClass, "QorNull", "QorObjectSpecsModeler")
QOR_IMPLEMENT_CLASS_NOCREATE(QorRedrawNotification, QorNotification, QorKindClass, "QorNull", "QorObjectSpecsModeler")

QorNotificationDispatcher::QorNotificationDispatcher(QorBaseUnknown* owner) : _owner(owner) {}
QorNotificationDispatcher::~QorNotificationDispatcher() = default;
const char* QorNotificationDispatcher::GetConnexion() const { return "QorModelEvent"; }

QorModify::QorModify(QorBaseUnknown* iObject, const CLSID& iClassId, int iFlag, int iMode)
    : QorNotification(iMode), _object(iObject), _classId(iClassId), _flag(iFlag)
{
  // The notification keeps its object alive until it is destroyed, so a subscriber can still read
  // it during a late delivery. A null object is accepted, here and in the destructor.
  if (_object) _object->AddRef();
}
QorModify::~QorModify()
{
  if (_object) _object->Release();
}

QorCreate::QorCreate(QorBaseUnknown* iObject, QorBaseUnknown* iFather, int iMode)
    : QorNotification(iMode), _object(iObject), _father(iFather)
{
  if (_object) _object->AddRef();
  if (_father) _father->AddRef();
}
QorCreate::~QorCreate()
{
  if (_object) _object->Release();
  if (_father) _father->Release();
}

QorDelete::QorDelete(QorBaseUnknown* iObject, int iMode) : QorNotification(iMode), _object(iObject)
{
  if (_object) _object->AddRef();
}
QorDelete::~QorDelete()
{
  if (_object) _object->Release();
}

QorRenameNotification::QorRenameNotification(const QorUnicodeString& o, const QorUnicodeString& n, int iMode)
    : QorNotification(iMode), _old(o), _new(n)
{
}
QorRenameNotification::~QorRenameNotification() = default;

QorRedrawNotification::QorRedrawNotification(int iMode) : QorNotification(iMode) {}
QorRedrawNotification::~QorRedrawNotification() = default;

using namespace QorSpm;

namespace {
// Model fathers of an object (ConnectTo): child -> fathers, one reference each.
struct Connection {
  QorBaseUnknown* child;
  std::vector<QorBaseUnknown*> fathers;
};
std::unordered_map<QorBaseUnknown*, Connection>& Connections()
{
  // Allocated once and not destroyed at exit, so objects released during static destruction can
  // still look themselves up.
  static auto* m = new std::unordered_map<QorBaseUnknown*, Connection>;
  return *m;
}

// Dispatchers of the objects this modeler does not make (late types deriving "QorModelEventsObject"), made on
// first use and released when their object dies.
std::unordered_map<QorBaseUnknown*, QorNotificationDispatcher*>& ObjectDispatchers()
{
  static auto* m = new std::unordered_map<QorBaseUnknown*, QorNotificationDispatcher*>;
  return *m;
}

// The entry leaves the map before the release, so code run by the release no longer finds this
// dispatcher. ForgetOwner comes first because other holders may keep the dispatcher alive after
// the object has gone.
void DropObjectDispatcher(QorBaseUnknown* object)
{
  auto& m = ObjectDispatchers();
  auto it = m.find(object);
  if (it == m.end()) return;
  QorNotificationDispatcher* d = it->second;
  m.erase(it);
  d->ForgetOwner();
  d->Release();
}

void ObjectDying(QorBaseUnknown* object, void*) { DropObjectDispatcher(object); }

// Returns a borrowed pointer; the map keeps the creation reference until DropObjectDispatcher
// releases it. With create false this is a pure lookup.
QorNotificationDispatcher* ObjectDispatcher(QorBaseUnknown* object, bool create)
{
  auto& m = ObjectDispatchers();
  auto it = m.find(object);
  if (it != m.end()) return it->second;
  if (!create) return nullptr;
  auto* d = new QorNotificationDispatcher(object);
  m.emplace(object, d);
  // Registered once, together with the map entry. Without it the entry would outlive the object,
  // and a new object at the same address would inherit its subscribers.
  QorAddLifetimeObserver(object, &ObjectDying, nullptr);
  return d;
}

QorModelFatherRule& FatherRule()
{
  static QorModelFatherRule rule = nullptr;
  return rule;
}

QorNotificationDispatcher* AnyDispatcher(QorBaseUnknown* p)
{
  if (Obj* o = AsObj(p)) return o->Data()->disposed ? nullptr : o->Data()->dispatcher;  // none: no subscriber
  if (QorSpecContainer* c = AsContainer(p)) return c->GetDispatcher();
  if (QorDocument* d = AsDocument(p)) {
    void* me = nullptr;
    if (SUCCEEDED(d->QueryInterface(IID_QorIModelEvents, &me)) && me) {
      QorNotificationDispatcher* r = static_cast<QorIModelEvents*>(me)->GetDispatcher();
      // Gives back the reference QueryInterface added; the dispatcher itself is returned borrowed.
      static_cast<QorBaseUnknown*>(me)->Release();
      return r;
    }
    return nullptr;
  }
  return ObjectDispatcher(p, false);  // none: no subscriber
}

// Model fathers of an object: its connections, else its specification father, else (the top of a
// chain) the root object of its document; an object of another modeler: its connections, else the father
// the rule gives.
void NextTargets(QorBaseUnknown* p, std::vector<QorBaseUnknown*>& out)
{
  auto& m = Connections();
  auto it = m.find(p);
  // Connections replace the natural father instead of adding to it: an object aggregated under A
  // but connected to B passes its events to B, not to A. An empty list, which ForgetConnections
  // can leave behind, counts as no connection.
  if (it != m.end() && !it->second.fathers.empty()) {
    out = it->second.fathers;
    return;
  }
  if (Obj* o = AsObj(p)) {
    if (o->Data()->father) {
      out.push_back(o->Data()->father);
      return;
    }
    QorDocData* d = DocOf(o);
    // Positions start at 1, so this is the first root. A fatherless root arrives here too and
    // yields itself, which DispatchModel drops as already seen.
    if (d && d->roots.Size()) out.push_back(d->roots[1].Ptr());
    return;
  }
  if (QorSpecContainer* c = AsContainer(p)) {
    QorDocData* d = c->Doc();
    if (d && d->roots.Size()) out.push_back(d->roots[1].Ptr());
    return;
  }
  if (AsDocument(p)) return;
  if (QorModelFatherRule rule = FatherRule()) {
    QorBaseUnknown* father = rule(p);
    // A rule may answer with an extension or interface pointer, so the implementation is compared
    // and passed on; an object named as its own father ends the chain.
    if (father && father->GetImpl() != p) out.push_back(father->GetImpl());
  }
}
}  // namespace

namespace QorSpm {
QorNotificationDispatcher* DispatcherOf(Obj* o)
{
  QorSpecData* d = o->Data();
  if (!d->dispatcher) d->dispatcher = new QorNotificationDispatcher(o);
  return d->dispatcher;
}

// Notifies the object first, then its fathers, then theirs, each object once even if several paths
// or a cycle lead to it. With X connected to A and B, both under R, the order is X, A, B, R. In
// mode -1 the caller's reference to the notification is consumed; in other modes the caller keeps
// it.
void DispatchModel(QorBaseUnknown* object, QorNotification* n)
{
  if (!object) return;
  QorBaseUnknown* start = object->GetImpl();
  std::vector<QorBaseUnknown*> order;
  std::unordered_set<QorBaseUnknown*> seen;
  std::vector<QorBaseUnknown*> frontier{start};
  // The limit is tested between levels, so a wide last level can take the list past it.
  while (!frontier.empty() && order.size() < 100000) {
    std::vector<QorBaseUnknown*> next;
    for (QorBaseUnknown* p : frontier) {
      if (!p || seen.count(p)) continue;
      seen.insert(p);
      order.push_back(p);
      std::vector<QorBaseUnknown*> t;
      NextTargets(p, t);
      next.insert(next.end(), t.begin(), t.end());
    }
    frontier.swap(next);
  }
  // The targets are fixed and held before the first delivery, because a callback may delete
  // objects or change connections while the loop still needs these pointers.
  std::vector<Ref<QorBaseUnknown>> hold(order.begin(), order.end());
  for (QorBaseUnknown* p : order) {
    QorNotificationDispatcher* disp = AnyDispatcher(p);
    if (!disp) continue;
    if (n) n->AddRef();  // the callback manager releases a handed-over notification after delivery
    QorDispatchCallbacks(disp, disp->GetConnexion(), n, nullptr);
    // In modes other than -1 the reference added for this delivery is given back here. In mode -1
    // the count goes from 1 to 2 and back to 1 for each dispatcher, and the release after the loop
    // drops the last one.
    if (n && n->GetMode() != -1) n->Release();
  }
  if (n && n->GetMode() == -1) n->Release();
}

void DispatchDelete(Obj* o) { DispatchModel(o, new QorDelete(o)); }

void DispatchModifyOnRoot(QorDocData* d)
{
  if (!d || !d->roots.Size()) return;
  QorBaseUnknown* root = d->roots[1].Ptr();
  DispatchModel(root, new QorModify(root, QorModify::ClassId(), 1));
}

// Removes the object from both sides: its own entry as a child, then its place in the father list
// of every other child. The second part walks the whole map.
void ForgetConnections(QorBaseUnknown* object)
{
  auto& m = Connections();
  if (m.empty()) return;
  auto it = m.find(object);
  if (it != m.end()) {
    // Moved out and erased before the releases, since a release may destroy an object and lead
    // back into this map.
    Connection c = std::move(it->second);
    m.erase(it);
    for (QorBaseUnknown* f : c.fathers) f->Release();
    c.child->Release();
  }
  for (auto& e : m) {
    auto& f = e.second.fathers;
    // Walks backwards so that an erase does not shift positions still to be visited.
    for (size_t i = f.size(); i-- > 0;)
      if (f[i] == object) {
        f.erase(f.begin() + std::ptrdiff_t(i));
        object->Release();
      }
  }
}
}  // namespace QorSpm

namespace {
// Both ends are reduced to their implementation, so any interface of an object gives the same key.
// Repeating a connection returns S_OK without a second reference, so a single Disconnect undoes
// it. Longer cycles are accepted here; DispatchModel copes with them.
HRESULT Connect(QorBaseUnknown* father, QorBaseUnknown* child)
{
  if (!father || !child) return E_FAIL;
  child = child->GetImpl();
  father = father->GetImpl();
  if (child == father) return E_FAIL;
  auto& m = Connections();
  auto it = m.find(child);
  if (it == m.end()) {
    // One reference for the entry, however many fathers follow.
    child->AddRef();
    it = m.emplace(child, Connection{child, {}}).first;
  }
  auto& f = it->second.fathers;
  if (std::find(f.begin(), f.end(), father) != f.end()) return S_OK;
  father->AddRef();
  f.push_back(father);
  return S_OK;
}

HRESULT Disconnect(QorBaseUnknown* father, QorBaseUnknown* child)
{
  if (!father || !child) return E_FAIL;
  child = child->GetImpl();
  father = father->GetImpl();
  auto& m = Connections();
  auto it = m.find(child);
  if (it == m.end()) return E_FAIL;
  auto& f = it->second.fathers;
  auto pos = std::find(f.begin(), f.end(), father);
  if (pos == f.end()) return E_FAIL;
  f.erase(pos);
  father->Release();
  if (f.empty()) {
    // Read before the erase, which destroys the entry. With the last father gone, the object falls
    // back to its natural father in NextTargets.
    QorBaseUnknown* c = it->second.child;
    m.erase(it);
    c->Release();
  }
  return S_OK;
}
}  // namespace

HRESULT QorSpecContainer::ConnectTo(QorBaseUnknown* iChild) { return Connect(this, iChild); }
HRESULT QorSpecContainer::DeconnectFrom(QorBaseUnknown* iChild) { return Disconnect(this, iChild); }

// Events of a specification object.
class QorSpecEventsExt : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorSpecEventsExt)
public:
  // Null when the extended object is not a specification object, which is how the methods below
  // serve QorObjectEventsExt as well.
  Obj* Self() const { return AsObj(GetImpl()); }
  HRESULT Dispatch(QorNotification* n)
  {
    DispatchModel(GetImpl(), n);
    return S_OK;
  }
  QorNotificationDispatcher* GetDispatcher()
  {
    if (Obj* o = Self()) return DispatcherOf(o);
    QorBaseUnknown* object = GetImpl();
    return object ? ObjectDispatcher(object, true) : nullptr;
  }
  HRESULT ConnectTo(QorBaseUnknown* iChild) { return Connect(GetImpl(), iChild); }
  HRESULT DeconnectFrom(QorBaseUnknown* iChild) { return Disconnect(GetImpl(), iChild); }
  QorListValQorBaseUnknown_var* ListFathers()
  {
    // Lists explicit connections alone; an aggregating father is not included. Without connections
    // the list is empty, not null.
    auto* r = new QorListValQorBaseUnknown_var;
    auto& m = Connections();
    auto it = m.find(GetImpl());
    if (it != m.end())
      for (QorBaseUnknown* f : it->second.fathers) r->Append(QorBaseUnknown_var(f));
    return r;
  }
  HRESULT Redraw()
  {
    Obj* o = Self();
    if (!o) return E_FAIL;
    ++o->Data()->redrawCount;
    // Goes straight to the object's own default callback manager, so its fathers hear nothing of a
    // redraw.
    QorDispatchCallbacks(GetDefaultCallbackManager(o), "QorRedrawNotification", new QorRedrawNotification, nullptr);
    return S_OK;
  }
  const char* GetRenameNotification() { return "QorRenameNotification"; }
};
QOR_IMPLEMENT_CLASS(QorSpecEventsExt, QorBaseUnknown, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorIModelEvents, QorSpecEventsExt)
QOR_TIE(QorIModelFather, QorSpecEventsExt)
QOR_TIE(QorIRedrawEvent, QorSpecEventsExt)
QOR_TIE(QorISpecEvents, QorSpecEventsExt)

// The same events for the objects of other modelers whose late type derives "QorModelEventsObject".
class QorObjectEventsExt : public QorSpecEventsExt {
  // Inherits every body unchanged; Self is null for these objects, so GetDispatcher takes the
  // ObjectDispatchers path.
  QOR_DECLARE_CLASS(QorObjectEventsExt)
};
QOR_IMPLEMENT_CLASS(QorObjectEventsExt, QorSpecEventsExt, QorKindCodeExtension, "QorModelEventsObject",
                    "QorObjectSpecsModeler")
QOR_TIE(QorIModelEvents, QorObjectEventsExt)
QOR_TIE(QorIModelFather, QorObjectEventsExt)

void QorSetModelFatherRule(QorModelFatherRule iRule) { FatherRule() = iRule; }

void QorForgetModelEvents(QorBaseUnknown* iObject)
{
  QorBaseUnknown* object = iObject ? iObject->GetImpl() : nullptr;
  if (!object || AsObj(object)) return;
  QorSpm::ForgetConnections(object);
  // The observer exists only alongside a dispatcher, so this test must come before the drop that
  // removes the entry.
  if (ObjectDispatcher(object, false)) QorRemoveLifetimeObserver(object, &ObjectDying, nullptr);
  DropObjectDispatcher(object);
}

int QorSpecGetRedrawCount(QorBaseUnknown* iObject)
{
  Obj* o = AsObj(iObject);
  return o ? o->Data()->redrawCount : 0;
}
