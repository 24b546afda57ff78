// Products on features: references in "QorProdCont", instances listed by their father's reference
// ("_Products"), each instance holding its father ("_FatherProduct"), its position in the father's frame
// ("_Position", twelve coefficients, identity when unset) and its instance name ("_InstanceName").
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIConnection.h"
#include "QorProductStructure/QorIConnector.h"
#include "QorProductStructure/QorProductStructure.h"

#include <set>
#include <string>
#include <vector>

namespace {
// Stores an assembly tree as attributes on features and offers it through the product, position,
// naming and connector interfaces. The helpers at the top read the attributes and walk from a
// product to its reference, its instances and its fathers; the extension classes are built on
// them. Children hang on references, so calls on an instance are redirected to its reference
// before children are read. An absolute position is computed on demand by multiplying local
// positions down the father chain. AddProduct and RemoveProduct keep the child list, the father
// link and the event connection in step, so the structure should be changed through them.
const char* const kProducts = "_Products";
const char* const kFather = "_FatherProduct";
const char* const kPosition = "_Position";
const char* const kInstanceName = "_InstanceName";
const char* const kConnectors = "_Connectors";
const char* const kLinkedDocument = "_LinkedDocument";
const int kMaxDepth = 10000;  // father chains longer than this are taken as broken

QorISpecObject_var Spec(QorBaseUnknown* o) { return o ? QorISpecObject_var(o) : QorISpecObject_var(); }

// Compares implementation objects, since two interface pointers on one feature can differ. Null
// equals nothing, not even another null.
bool Same(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }

bool IsProduct(const QorISpecObject_var& s) { return s && !s->IsStartUp() && s->IsSubTypeOf("ASMPRODUCT"); }

// The reference product of a product feature (itself for a reference).
QorISpecObject_var RefOf(const QorISpecObject_var& s)
{
  if (!s) return s;
  QorISpecObject_var r = QorISpecObject_var(s->GetReference(), QorAdopt);
  // A reference is made from a start-up, so reaching a start-up or nothing means that s is already
  // the reference.
  if (!r || r->IsStartUp()) return s;
  return r;
}

bool IsInstanceSpec(const QorISpecObject_var& s) { return s && !Same(RefOf(s), s); }

QorISpecAttribute_var Attr(const QorISpecObject_var& s, const char* name)
{
  return s ? QorISpecAttribute_var(s->GetAttribute(name), QorAdopt) : QorISpecAttribute_var();
}

// The feature must not be null when the attribute is missing, because it is then used to add it. A
// non-zero elem picks the list form of AddAttribute, with elem as the element kind.
QorISpecAttribute_var EnsureAttr(const QorISpecObject_var& s, const char* name, int kind, int elem = 0)
{
  QorISpecAttribute_var a = Attr(s, name);
  if (a) return a;
  return QorISpecAttribute_var(elem ? s->AddAttribute(name, kind, elem, 0) : s->AddAttribute(name, kind, 0), QorAdopt);
}

// An attribute of an instance product only (position, father, instance name): kept when the instance is
// synchronised with its reference.
QorISpecAttribute_var EnsureOwnAttr(const QorISpecObject_var& s, const char* name, int kind, int elem = 0)
{
  QorISpecAttribute_var a = EnsureAttr(s, name, kind, elem);
  // The flag is written only when it is missing, so repeated calls leave the attribute's behaviour
  // alone.
  if (a && !(a->GetBehaviour() & QorSpecBehaviourInstanceOwn))
    a->SetBehaviour(a->GetBehaviour() | QorSpecBehaviourInstanceOwn);
  return a;
}

// The instances listed under a reference, in insertion order.
std::vector<QorISpecObject_var> ChildrenOf(const QorISpecObject_var& ref)
{
  std::vector<QorISpecObject_var> out;
  QorISpecAttribute_var a = Attr(ref, kProducts);
  if (!a) return out;
  for (int i = 1, n = a->Size(); i <= n; ++i) {
    QorISpecObject_var c = QorISpecObject_var(a->GetSpecObject(i), QorAdopt);
    // Empty entries are dropped, so an index in the result need not match the position in the
    // stored list.
    if (c) out.push_back(c);
  }
  return out;
}

// Keeps the instances that are real products. The list handed out by QorSpecListAllInstances is
// owned here and may be null when there is nothing to list.
std::vector<QorISpecObject_var> InstancesOf(const QorISpecObject_var& ref)
{
  std::vector<QorISpecObject_var> out;
  QorListValQorISpecObject_var* all = QorSpecListAllInstances(ref);
  if (!all) return out;
  for (int i = 1; i <= all->Size(); ++i)
    if (IsProduct((*all)[i])) out.push_back((*all)[i]);
  delete all;
  return out;
}

QorISpecObject_var FatherOf(const QorISpecObject_var& s)
{
  if (!IsProduct(s)) return QorISpecObject_var();
  // An instance knows its father directly. AddProduct stores the father's reference there, so what
  // comes back is a reference, not one of its instances.
  if (IsInstanceSpec(s)) {
    QorISpecAttribute_var a = Attr(s, kFather);
    return a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
  }
  // A reference has no father of its own, so the first of its instances that has one decides. For
  // a reference used in several assemblies this picks one of them.
  std::vector<QorISpecObject_var> inst = InstancesOf(s);
  for (auto& i : inst) {
    QorISpecObject_var f = FatherOf(i);
    if (f) return f;
  }
  return QorISpecObject_var();
}

// The product itself, then its fathers.
std::vector<QorISpecObject_var> Chain(const QorISpecObject_var& s)
{
  std::vector<QorISpecObject_var> out;
  for (QorISpecObject_var p = s; p && int(out.size()) < kMaxDepth; p = FatherOf(p)) {
    for (auto& q : out)
      if (Same(q, p)) return out;
    out.push_back(p);
  }
  return out;
}

QorMathTransformation LocalOf(const QorISpecObject_var& s)
{
  QorISpecAttribute_var a = Attr(s, kPosition);
  QorListValdouble* v = a ? a->GetListDouble() : nullptr;
  QorMathTransformation t;
  // Lists of another length are ignored and leave the default transformation. The list counts from
  // 1, the array from 0.
  if (v && v->Size() == 12) {
    double c[12];
    for (int i = 0; i < 12; ++i) c[i] = (*v)[i + 1];
    t = QorMathTransformation(c);
  }
  delete v;
  return t;
}

HRESULT WriteLocal(const QorISpecObject_var& s, const QorMathTransformation& t)
{
  // The position is marked as the instance's own; otherwise synchronising with the reference could
  // replace it.
  QorISpecAttribute_var a = EnsureOwnAttr(s, kPosition, tk_list, tk_double);
  if (!a) return E_FAIL;
  double c[12];
  t.GetCoef(c);
  QorListValdouble v;
  for (double x : c) v.Append(x);
  return a->SetListDouble(v);
}

QorMathTransformation AbsOf(const QorISpecObject_var& s)
{
  std::vector<QorISpecObject_var> chain = Chain(s);
  QorMathTransformation t;
  // Each instance in the chain contributes its local position; a reference stands for its first instance.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    QorISpecObject_var p = *it;
    if (IsInstanceSpec(p)) {
      t = t * LocalOf(p);
    } else {
      std::vector<QorISpecObject_var> inst = InstancesOf(p);
      if (!inst.empty() && it != chain.rbegin()) t = t * LocalOf(inst.front());
    }
  }
  return t;
}

// Dispatches a notification to the subscribers of one object only.
void Notify(QorBaseUnknown* o, QorNotification* n)
{
  // The notification is not released here: the caller keeps its reference, may send the same one
  // to several objects and releases it at the end.
  QorIModelEvents_var events(o);
  QorNotificationDispatcher* d = events ? events->GetDispatcher() : nullptr;
  if (d) d->DispatchCallbacks(d->GetConnexion(), n, nullptr);
}

// The pointer returned carries a reference that the caller must release or adopt. A null feature,
// or one without the interface, gives null.
QorIProduct* ProductItf(const QorISpecObject_var& s)
{
  if (!s) return nullptr;
  QorIProduct* p = nullptr;
  if (s->QueryInterface(IID_QorIProduct, reinterpret_cast<void**>(&p)) != S_OK) return nullptr;
  return p;
}

// Whether ref (a reference) is target's reference or lists it, however deep.
bool Contains(const QorISpecObject_var& ref, const QorISpecObject_var& target, std::set<QorBaseUnknown*>& seen)
{
  if (Same(ref, target)) return true;
  // A reference already visited is not searched again, which saves work on shared sub-assemblies
  // and ends the recursion if the structure loops. Callers start with an empty set.
  if (!seen.insert(ref->GetImpl()).second) return false;
  for (auto& c : ChildrenOf(ref))
    if (Contains(RefOf(c), target, seen)) return true;
  return false;
}

// Smallest n >= 1 such that "<base>.<n>" is no instance name among the reference's children.
QorUnicodeString NextInstanceName(const QorISpecObject_var& fatherRef, const QorUnicodeString& base)
{
  std::set<std::string> used;
  for (auto& c : ChildrenOf(fatherRef)) {
    QorISpecAttribute_var a = Attr(c, kInstanceName);
    if (a) used.insert(a->GetString(0).ToUtf8());
  }
  // Gaps are filled: with "Bolt.1" and "Bolt.3" in use, the base "Bolt" gives "Bolt.2". The loop
  // ends because the set of used names is finite.
  for (int n = 1;; ++n) {
    std::string name = base.ToUtf8() + "." + std::to_string(n);
    if (!used.count(name)) return QorUnicodeString(name.c_str());
  }
}
}  // namespace

// Every product's structure, positions, names and navigation.
class QorEPrdProduct : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEPrdProduct)
public:
  QorISpecObject_var Self() { return Spec(GetImpl()); }

  // QorIProduct
  QorIProduct* GetReferenceProduct() { return ProductItf(RefOf(Self())); }
  HRESULT GetLinkedDocument(QorILinkableObject_var& oDocument, void*)
  {
    // Cleared first, so each failure below leaves the caller with a null document.
    oDocument = QorILinkableObject_var();
    QorISpecObject_var ref = RefOf(Self());
    QorIContainer_var c = ref ? QorIContainer_var(ref->GetFeatContainer(), QorAdopt) : QorIContainer_var();
    QorDocument* doc = c ? c->GetDocument() : nullptr;
    // A reference standing for a document of its own (a legacy model): that document, opened when needed.
    QorISpecAttribute_var linked = Attr(ref, kLinkedDocument);
    QorUnicodeString path = linked ? linked->GetString(0) : QorUnicodeString();
    // A stored path takes precedence over the container's document, and if it cannot be opened the
    // call fails instead of falling back. With no path the container's own document is used.
    if (path.GetLengthInChar() > 0 && FAILED(QorDocumentServices::Open(path, doc, nullptr))) return E_FAIL;
    if (!doc) return E_FAIL;
    QorListValQorBaseUnknown_var roots = doc->GetRoots();
    if (roots.Size() < 1) return E_FAIL;
    oDocument = QorILinkableObject_var(roots[1].Ptr());
    return oDocument ? S_OK : E_FAIL;
  }
  QorIProduct* GetFatherProduct() { return ProductItf(FatherOf(Self())); }
  // Returns null, not an empty list, when no child qualifies; the caller deletes the list.
  QorListValQorBaseUnknown_var* ListChildren(const char* iInterface)
  {
    QorListValQorBaseUnknown_var* out = nullptr;
    for (auto& c : ChildrenOf(RefOf(Self()))) {
      QorBaseUnknown* q = nullptr;
      if (iInterface && *iInterface) {
        // Children without the requested interface are skipped, so the count can be lower than the
        // number of instances.
        if (c->QueryInterface(iInterface, reinterpret_cast<void**>(&q)) != S_OK || !q) continue;
      } else {
        q = static_cast<QorBaseUnknown*>(c);
        // Matches the reference that QueryInterface adds in the other branch, so the single
        // Release below is right for both.
        q->AddRef();
      }
      if (!out) out = new QorListValQorBaseUnknown_var;
      out->Append(QorBaseUnknown_var(q));
      q->Release();
    }
    return out;
  }
  QorIProduct* AddProduct(QorIProduct* iReference, const QorIContainer_var&)
  {
    QorISpecObject_var r = Spec(iReference), self = Self();
    // What is added must be a reference; passing an instance gives null, so callers go to its
    // reference first. The container argument is ignored and the new instance is made in the
    // father's container.
    if (!IsProduct(r) || IsInstanceSpec(r) || !self) return nullptr;
    QorISpecObject_var fatherRef = RefOf(self);
    std::set<QorBaseUnknown*> seen;
    // Prevents an assembly from containing itself. If A already lists B, adding A to B finds B
    // below A and is refused; adding A to A is refused as well.
    if (Contains(r, fatherRef, seen)) return nullptr;
    QorIContainer_var c = QorIContainer_var(fatherRef->GetFeatContainer(), QorAdopt);
    if (!c) return nullptr;
    QorUnicodeString name = NextInstanceName(fatherRef, r->GetName());
    QorISpecObject_var inst = QorISpecObject_var(QorSpecInstantiateReference(r, c, name), QorAdopt);
    if (!inst) return nullptr;
    QorISpecAttribute_var list = EnsureAttr(fatherRef, kProducts, tk_list, tk_specobject);
    QorISpecAttribute_var father = EnsureOwnAttr(inst, kFather, tk_specobject);
    QorISpecAttribute_var iname = EnsureOwnAttr(inst, kInstanceName, tk_string);
    // The list entry is written last, so if the father or the name fails the instance has not yet
    // been listed and deleting it is enough. Writing at Size() + 1 appends.
    if (!list || !father || !iname || father->SetSpecObject(fatherRef, 0, 0, 0) != S_OK ||
        iname->SetString(name, 0) != S_OK || list->SetSpecObject(inst, list->Size() + 1, 0, 0) != S_OK) {
      QorListValQorBaseUnknown_var del;
      del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(inst)));
      (void)QorSpecDelete(del);  // the null result reports the failure either way
      return nullptr;
    }
    // A copy of the reference's own children list means nothing on an instance.
    QorISpecAttribute_var copied = Attr(inst, kProducts);
    if (copied) copied->RemoveAll();
    QorIModelEvents_var events(static_cast<QorBaseUnknown*>(fatherRef));
    if (events) {
      // The child is connected to the father's events before its creation is announced, so the
      // link is already there when subscribers react.
      events->ConnectTo(inst->GetImpl());
      events->Dispatch(new QorCreate(inst->GetImpl(), fatherRef->GetImpl()));
    }
    return ProductItf(inst);
  }
  QorIProduct* FindInstance(QorIProduct* iRoot)
  {
    QorISpecObject_var root = RefOf(Spec(iRoot)), self = Self();
    if (!root || !self) return nullptr;
    auto reaches = [&](const QorISpecObject_var& p) {
      std::vector<QorISpecObject_var> chain = Chain(p);
      // Starts at 1 to leave out the product itself: a product does not count as lying below
      // itself. Fathers are compared by reference, so the root may be given as an instance too.
      for (size_t i = 1; i < chain.size(); ++i)
        if (Same(RefOf(chain[i]), root)) return true;
      return false;
    };
    // The product asked is preferred when it is an instance below the root. Otherwise the first
    // instance of the same reference that lies below it is returned, or null when there is none.
    if (IsInstanceSpec(self) && reaches(self)) return ProductItf(self);
    for (auto& i : InstancesOf(RefOf(self)))
      if (reaches(i)) return ProductItf(i);
    return nullptr;
  }
  // Zero stands for a reference and -1 for an instance, so compare the result with 0 instead of
  // using it as a truth value.
  int IsReference() { return IsInstanceSpec(Self()) ? -1 : 0; }
  HRESULT RemoveProduct(QorIProduct* iChild)
  {
    QorISpecObject_var child = Spec(iChild), fatherRef = RefOf(Self());
    QorISpecAttribute_var list = Attr(fatherRef, kProducts);
    // Positions count from 1, and zero or less means that the child is not listed directly under
    // this product. The position is kept to put the child back if the deletion is refused.
    int pos = list && child ? list->Locate(child) : 0;
    if (pos <= 0) return E_FAIL;
    // Subscribers are told while the child is still listed, so they can still look at it in its
    // place. The child, the father's reference and the document's root are each notified once:
    // when the father is the root, two notifications go out instead of three.
    auto* removed = new QorPrdProductRemovedNotification(0);
    std::vector<QorBaseUnknown*> told;
    QorIProduct* root = PrdGiveDocRootProduct(fatherRef);
    for (QorBaseUnknown* o : {static_cast<QorBaseUnknown*>(child), static_cast<QorBaseUnknown*>(fatherRef),
                              static_cast<QorBaseUnknown*>(root)}) {
      if (!o) continue;
      bool again = false;
      for (auto* t : told) again = again || Same(t, o);
      if (again) continue;
      told.push_back(o);
      Notify(o, removed);
    }
    if (root) root->Release();
    removed->Release();
    QorIModelEvents_var events(static_cast<QorBaseUnknown*>(fatherRef));
    // The child is disconnected and unlisted before it is deleted; the refusal branch below undoes
    // both steps.
    if (events) events->DeconnectFrom(child->GetImpl());
    list->RemovePosition(pos);
    QorListValQorBaseUnknown_var del;
    del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(child)));
    if (FAILED(QorSpecDelete(del))) {
      list->InsertSpecObject(child, pos);  // refused: the child stays where it was
      if (events) events->ConnectTo(child->GetImpl());
      return E_FAIL;
    }
    return S_OK;
  }

  QorIConnector* CreateConnector(QorBaseUnknown*, const QorISpecObject_var& iStartUp)
  {
    QorISpecObject_var ref = RefOf(Self());
    // Only a start-up derived from "QorConnector" is accepted. The first argument is ignored, so a
    // defining element has to be set on the connector afterwards.
    if (!ref || !iStartUp || !iStartUp->IsStartUp() || !iStartUp->IsSubTypeOf("QorConnector")) return nullptr;
    QorIContainer_var c = QorIContainer_var(ref->GetFeatContainer(), QorAdopt);
    if (!c) return nullptr;
    QorISpecAttribute_var list = EnsureAttr(ref, kConnectors, tk_list, tk_component);
    if (!list) return nullptr;
    QorISpecObject_var made = QorISpecObject_var(iStartUp->Instanciate("", c, 0), QorAdopt);
    if (!made) return nullptr;
    QorIConnector* out = nullptr;
    // The conditions run in order, so a failure may come before or after the connector was listed.
    // The clean-up therefore releases the interface if there is one and removes the list entry
    // only if it is found, before deleting the feature.
    if (list->SetSpecObject(made, list->Size() + 1, 0, 0) != S_OK ||
        made->QueryInterface(IID_QorIConnector, reinterpret_cast<void**>(&out)) != S_OK || !out) {
      if (out) out->Release();
      int pos = list->Locate(made);
      if (pos > 0) list->RemovePosition(pos);
      QorListValQorBaseUnknown_var del;
      del.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(made)));
      (void)QorSpecDelete(del);  // the null result reports the failure either way
      return nullptr;
    }
    return out;
  }

  // QorIMovable
  HRESULT GetPosition(QorMathTransformation& oPosition, const QorIMovable_var& iReference, int&, int)
  {
    QorISpecObject_var self = Self();
    if (!self) return E_FAIL;
    // Without a reference the answer is the position in the father's frame, and a reference
    // product, which has none, gets the default transformation.
    if (!iReference) {
      oPosition = IsInstanceSpec(self) ? LocalOf(self) : QorMathTransformation();
      return S_OK;
    }
    QorMathTransformation q;
    if (!AbsOfMovable(iReference, q)) return E_FAIL;
    // Expresses this product in the frame of iReference. With plain shifts along x, a reference at
    // 10 and this product at 25 give 15.
    oPosition = q.Inverse() * AbsOf(self);
    return S_OK;
  }
  HRESULT GetAbsPosition(QorMathTransformation& oPosition)
  {
    QorISpecObject_var self = Self();
    if (!self) return E_FAIL;
    oPosition = AbsOf(self);
    return S_OK;
  }
  HRESULT SetPosition(const QorMathTransformation& iPosition, const QorIMovable_var& iReference, int*, int)
  {
    QorISpecObject_var self = Self();
    // Only an instance holds a position, so a reference product is refused.
    if (!IsInstanceSpec(self)) return E_FAIL;
    QorMathTransformation local = iPosition;
    if (iReference) {
      QorMathTransformation q;
      if (!AbsOfMovable(iReference, q)) return E_FAIL;
      // Turns a position given relative to iReference into one relative to the father, which is
      // what is stored. With shifts along x, a father at 100, a reference at 130 and a requested 5
      // give -100 + 130 + 5 = 35, hence 135 in absolute terms. Without a father its factor is the
      // default transformation.
      local = AbsOf(FatherOf(self)).Inverse() * q * iPosition;
    }
    return Moved(self, local);
  }
  HRESULT ApplyTransformation(const QorMathTransformation& iTransformation, const QorIMovable_var& iReference, int*,
                              int)
  {
    QorISpecObject_var self = Self();
    if (!IsInstanceSpec(self)) return E_FAIL;
    QorMathTransformation t = iTransformation;
    if (iReference) {
      QorMathTransformation q;
      if (!AbsOfMovable(iReference, q)) return E_FAIL;
      // Maps the frame of iReference into the father's frame. Wrapping the transformation between
      // this and its inverse restates it there. For a reference 10 along x and a quarter turn
      // about z, a product at the father's origin is seen at (-10, 0), turns to (0, -10) and ends
      // at (10, -10).
      QorMathTransformation c = AbsOf(FatherOf(self)).Inverse() * q;
      t = c * iTransformation * c.Inverse();
    }
    // Multiplying on the left applies the move in the father's frame, after the existing position;
    // the other order would apply it along the product's own axes.
    return Moved(self, t * LocalOf(self));
  }

  // QorIPrdProperties
  HRESULT GetInstanceName(QorUnicodeString& oName)
  {
    QorISpecObject_var self = Self();
    QorISpecAttribute_var a = Attr(self, kInstanceName);
    if (a && a->IsValuated()) {
      oName = a->GetString(0);
      return S_OK;
    }
    // Without a stored instance name, as on a reference that was not given one, the feature's own
    // name is used.
    if (!self) return E_FAIL;
    oName = self->GetName();
    return S_OK;
  }
  HRESULT SetInstanceName(const QorUnicodeString& iName)
  {
    QorISpecObject_var self = Self();
    if (!self || iName.IsEmpty()) return E_FAIL;
    QorISpecAttribute_var a = EnsureOwnAttr(self, kInstanceName, tk_string);
    if (!a || a->SetString(iName, 0) != S_OK) return E_FAIL;
    QorIModelEvents_var events(GetImpl());
    // Sent on each successful call, even when the new name equals the old one.
    if (events) events->Dispatch(new QorModify(GetImpl(), QorModify::ClassId(), 1));
    return S_OK;
  }

  // QorIAlias: a product's alias is its instance name (an empty alias is refused like an empty name).
  void SetAlias(const QorUnicodeString& iAlias) { (void)SetInstanceName(iAlias); }
  QorUnicodeString GetAlias()
  {
    QorUnicodeString name;
    (void)GetInstanceName(name);
    return name;
  }

  // QorIAsmNavigateStruct
  QorListValQorBaseUnknown_var* ListChildren() { return ListChildren("QorIProduct"); }

  // QorIProductInSession
  QorBaseUnknown_var GetGraphicRepresentation()
  {
    QorILinkableObject_var doc;
    if (GetLinkedDocument(doc, nullptr) != S_OK) return QorBaseUnknown_var();
    QorDocument* d = doc->GetDocument();
    // A document of type "QorProduct" gives no representation. For other types the root of the
    // linked document is returned, and asking for it may open that document.
    if (!d || d->GetDocumentType() == QorUnicodeString("QorProduct")) return QorBaseUnknown_var();
    return QorBaseUnknown_var(static_cast<QorBaseUnknown*>(doc));
  }

private:
  // Products are computed directly from their attributes; other movables are asked through their
  // own interface. The movable must not be null, so callers test the optional reference first.
  static bool AbsOfMovable(const QorIMovable_var& m, QorMathTransformation& oAbs)
  {
    QorISpecObject_var s(static_cast<QorBaseUnknown*>(m));
    if (IsProduct(s)) {
      oAbs = AbsOf(s);
      return true;
    }
    return m->GetAbsPosition(oAbs) == S_OK;
  }
  HRESULT Moved(const QorISpecObject_var& self, const QorMathTransformation& local)
  {
    // The position is stored before the notification, so subscribers that read it back see the new
    // value. Only this product's subscribers are told, not those of its children.
    if (WriteLocal(self, local) != S_OK) return E_FAIL;
    auto* n = new QorPrdMovedNotification(0);
    Notify(GetImpl(), n);
    n->Release();
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorEPrdProduct, QorExtensionAdapter, QorKindCodeExtension, "ASMPRODUCT", "QorProductStructure")
QOR_TIE(QorIProduct, QorEPrdProduct)
QOR_TIE(QorIMovable, QorEPrdProduct)
QOR_TIE(QorIPrdProperties, QorEPrdProduct)
QOR_TIE(QorIAsmNavigateStruct, QorEPrdProduct)
QOR_TIE(QorIProductInSession, QorEPrdProduct)
QOR_TIE(QorIAlias, QorEPrdProduct)

// The features linked with iFeature in either direction that offer iInterface, each once: those its
// reference attributes hold (in attribute order), then those whose attributes hold it.
static QorListValQorBaseUnknown_var* Linked(const QorISpecObject_var& iFeature, const IID& iInterface)
{
  // The list is never null, even for a null feature, so callers can loop over it without a test
  // and must delete it.
  auto* out = new QorListValQorBaseUnknown_var;
  if (!iFeature) return out;
  auto add = [&](QorBaseUnknown* o) {
    QorBaseUnknown* itf = nullptr;
    if (!o || Same(o, iFeature) || o->QueryInterface(iInterface, reinterpret_cast<void**>(&itf)) != S_OK || !itf) return;
    // Takes over the reference from QueryInterface, so it is also given back when the object turns
    // out to be listed already.
    QorBaseUnknown_var held(itf, QorAdopt);
    for (int i = 1; i <= out->Size(); ++i)
      if (Same((*out)[i], held)) return;
    out->Append(held);
  };
  QorListValQorISpecAttribute_var* attrs = iFeature->ListAttributes();
  for (int i = 1; attrs && i <= attrs->Size(); ++i) {
    const QorISpecAttribute_var& a = (*attrs)[i];
    // Other attribute kinds, tk_component lists among them, are not followed in this direction.
    if (!a || !(a->GetKind() == tk_specobject || (a->GetKind() == tk_list && a->GetElementKind() == tk_specobject))) continue;
    QorListValQorISpecObject_var* values = a->ListValues();
    for (int j = 1; values && j <= values->Size(); ++j) add((*values)[j]);
    delete values;
  }
  delete attrs;
  QorISpecAttrAccess_var access(static_cast<QorBaseUnknown*>(iFeature));
  // Covers links stored on the other side, where a feature's attribute points at this one. Objects
  // found in both passes are kept at their first place.
  QorListValQorBaseUnknown_var* pointing = access ? access->ListPointingObjects("QorISpecObject") : nullptr;
  for (int i = 1; pointing && i <= pointing->Size(); ++i) add((*pointing)[i]);
  delete pointing;
  return out;
}

// Connectors of products: the defining element is the connector's only implementation value.
class QorEPrdConnector : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEPrdConnector)
public:
  QorBaseUnknown* GetDefiningElement()
  {
    QorISpecObject_var self = Spec(GetImpl());
    QorListValQorBaseUnknown_var* v = self ? self->GetImplementationValue("") : nullptr;
    QorBaseUnknown* out = nullptr;
    if (v && v->Size() > 0 && (*v)[1]) {
      out = (*v)[1].Ptr();
      // The list that holds the element is deleted just below, so the caller needs a reference of
      // its own and has to release it. Null means that no element is set.
      out->AddRef();
    }
    delete v;
    return out;
  }
  HRESULT SetDefiningElement(QorBaseUnknown* iElement)
  {
    QorISpecObject_var self = Spec(GetImpl());
    if (!self) return E_FAIL;
    QorListValQorBaseUnknown_var v;
    // A null element passes an empty list of values, after which GetDefiningElement has nothing to
    // return.
    if (iElement) v.Append(QorBaseUnknown_var(iElement));
    return self->SetImplementationValue(v);
  }
  QorISpecObject* GetConnectable()
  {
    QorISpecObject_var self = Spec(GetImpl());
    return self ? self->GetFather() : nullptr;
  }
  // An instance connector shares the connections of the connectors it was made from.
  QorListValQorBaseUnknown_var* ListConnections()
  {
    QorISpecObject_var x = Spec(GetImpl());
    QorListValQorBaseUnknown_var* out = Linked(x, IID_QorIConnection);
    // The connector's own links come first; the walk then climbs from each connector to the one it
    // was made from. It stops at a start-up, which is a template and not a connector in use, and
    // the depth limit ends it if the references loop.
    x = x ? QorISpecObject_var(x->GetReference(), QorAdopt) : x;
    for (int depth = 0; x && !x->IsStartUp() && depth < kMaxDepth; ++depth) {
      QorListValQorBaseUnknown_var* more = Linked(x, IID_QorIConnection);
      for (int i = 1; i <= more->Size(); ++i) {
        bool known = false;
        // Two connectors on this path can be linked with the same connection, so each one is
        // checked against what is already listed.
        for (int j = 1; j <= out->Size() && !known; ++j) known = Same((*out)[j], (*more)[i]);
        if (!known) out->Append((*more)[i]);
      }
      delete more;
      x = QorISpecObject_var(x->GetReference(), QorAdopt);
    }
    return out;
  }
};
QOR_IMPLEMENT_CLASS(QorEPrdConnector, QorExtensionAdapter, QorKindCodeExtension, "QorConnector", "QorProductStructure")
QOR_TIE(QorIConnector, QorEPrdConnector)

// Connections: their connectors are the connector features linked with them.
class QorEPrdConnection : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEPrdConnection)
public:
  // Direct links only: unlike ListConnections on the connector side, there is no climb through
  // references.
  QorListValQorBaseUnknown_var* ListConnectors() { return Linked(Spec(GetImpl()), IID_QorIConnector); }
};
QOR_IMPLEMENT_CLASS(QorEPrdConnection, QorExtensionAdapter, QorKindCodeExtension, "QorConnection", "QorProductStructure")
QOR_TIE(QorIConnection, QorEPrdConnection)

// Pieces factory of the product container.
class QorEPrdPiecesFactory : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEPrdPiecesFactory)
public:
  HRESULT CreateReference(const QorUnicodeString& iName, const QorISpecObject_var& iStartUp, int,
                          QorIProduct*& oProduct)
  {
    // Set to null before the checks so that a failed call does not leave an old pointer. On
    // success the caller owns the reference.
    oProduct = nullptr;
    QorIContainer_var c(GetImpl());
    if (!c || !iStartUp || !iStartUp->IsStartUp() || !iStartUp->IsSubTypeOf("ASMPRODUCT")) return E_FAIL;
    QorISpecObject_var made = QorISpecObject_var(iStartUp->Instanciate(iName, c, 0), QorAdopt);
    // A failed instantiation gives a null feature, which ProductItf passes on as null, so the one
    // test below covers both failures.
    oProduct = ProductItf(made);
    return oProduct ? S_OK : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorEPrdPiecesFactory, QorExtensionAdapter, QorKindCodeExtension, "QorProdCont",
                    "QorProductStructure")
QOR_TIE(QorIAsmPiecesFactory, QorEPrdPiecesFactory)

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrdMovedNotification, QorNotification, QorKindClass, "QorNull", "QorProductStructure")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrdProductRemovedNotification, QorNotification, QorKindClass, "QorNull",
                             "QorProductStructure")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrdMultiImportNotif, QorNotification, QorKindClass, "QorNull", "QorProductStructure")
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrdMultiDeleteNotif, QorNotification, QorKindClass, "QorNull", "QorProductStructure")

QorAsmPartUpdt::QorAsmPartUpdt() {}
QorAsmPartUpdt::~QorAsmPartUpdt() {}
int QorAsmPartUpdt::Build() { return 0; }
int QorAsmPartUpdt::Update(const QorIDomain_var& iDomain) { return QorSpecObjectExt::Update(iDomain); }
HRESULT QorAsmPartUpdt::QueryInterface(const IID& iid, void** out)
{
  // Asked for the product interface, this object answers with the nearest product at or above it
  // in the father chain, so the pointer may belong to another feature. Other interfaces are left
  // to the base class.
  if (out && iid == IID_QorIProduct) {
    *out = QorPrdProductOf(GetImpl());
    return *out ? S_OK : E_NOINTERFACE;
  }
  return QorSpecObjectExt::QueryInterface(iid, out);
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorAsmPartUpdt, QorSpecObjectExt, QorKindClass, "QorNull",
                             "QorProductStructure")

QorIProduct* PrdGiveDocRootProduct(QorBaseUnknown* iDocument)
{
  QorDocument* doc = dynamic_cast<QorDocument*>(iDocument ? iDocument->GetImpl() : nullptr);
  // Accepts the document itself, a feature in it or its container. A feature is led to its
  // container first, and both then give the document.
  if (!doc && iDocument) {
    QorISpecObject_var s(iDocument);
    QorIContainer_var c = s ? QorIContainer_var(s->GetFeatContainer(), QorAdopt) : QorIContainer_var(iDocument);
    doc = c ? c->GetDocument() : nullptr;
  }
  if (!doc) return nullptr;
  QorListValQorBaseUnknown_var roots = doc->GetRoots();
  if (roots.Size() < 1) return nullptr;
  QorISpecObject_var root(roots[1].Ptr());
  // Null when the first root is not a product, so callers must test the result; otherwise they own
  // the reference.
  return IsProduct(root) ? ProductItf(root) : nullptr;
}

HRESULT PrdReplaceRoot(QorDocument* iDocument, QorIProduct* iRoot)
{
  QorISpecObject_var r = Spec(iRoot);
  if (!iDocument || !IsProduct(r) || IsInstanceSpec(r)) return E_FAIL;
  // An empty document gets the product as a new root. Otherwise only the first root, the one
  // PrdGiveDocRootProduct reads, is replaced.
  if (iDocument->GetRoots().Size() < 1) return iDocument->AddRoot(r->GetImpl());
  return iDocument->ReplaceRoot(1, r->GetImpl());
}

QorIProduct* PrdFindCommonAncestor(QorIProduct* iFirst, QorIProduct* iSecond)
{
  std::vector<QorISpecObject_var> a = Chain(Spec(iFirst)), b = Chain(Spec(iSecond));
  for (auto& x : a)
    for (auto& y : b)
      if (Same(RefOf(x), RefOf(y))) {
        // Seen from the first chain, unless only the second names the instance.
        if (!IsInstanceSpec(x) && IsInstanceSpec(y)) return ProductItf(y);
        return ProductItf(x);
      }
  return nullptr;
}

QorListValQorISpecObject_var* QorProdListAllInstances(const QorISpecObject_var& iReference)
{
  if (!IsProduct(iReference)) return nullptr;
  std::vector<QorISpecObject_var> inst = InstancesOf(iReference);
  // No instances gives null and not an empty list; a list that is returned belongs to the caller.
  if (inst.empty()) return nullptr;
  auto* out = new QorListValQorISpecObject_var;
  for (auto& i : inst) out->Append(i);
  return out;
}

HRESULT PrdSetLinkedDocument(QorIProduct* iReference, const QorUnicodeString& iPath)
{
  QorISpecObject_var r = Spec(iReference);
  if (!IsProduct(r) || IsInstanceSpec(r)) return E_FAIL;
  QorISpecAttribute_var a = EnsureAttr(r, kLinkedDocument, tk_string);
  // An empty path removes the effect of the link, since GetLinkedDocument then goes back to the
  // container's document.
  return a ? a->SetString(iPath, 0) : E_FAIL;
}

bool QorPrdIsAProductFromQorPart(QorIProduct* iProduct)
{
  if (!iProduct) return false;
  QorILinkableObject_var doc;
  QorIProduct_var p(iProduct);
  // This can open the linked document, so the question may be costly the first time, and a
  // document that cannot be opened answers false.
  if (p->GetLinkedDocument(doc, nullptr) != S_OK) return false;
  QorDocument* d = doc->GetDocument();
  return d && d->GetDocumentType() == QorUnicodeString("QorPart");
}

QorIProduct* QorPrdProductOf(QorBaseUnknown* iObject)
{
  QorISpecObject_var s = Spec(iObject);
  for (int guard = 0; s && guard < kMaxDepth; ++guard) {
    // The test comes before the step up, so a product passed in is its own answer. The depth limit
    // ends the climb if the father links are broken.
    if (IsProduct(s)) return ProductItf(s);
    s = QorISpecObject_var(s->GetFather(), QorAdopt);
  }
  return nullptr;
}
