// Attribute access, object creation and deletion, errors and traces of the knowledge layer.
#include "QorKweInternal.h"

#include "Kernbase/QorError.h"
#include "Kernbase/QorTrace.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <unordered_map>
#include <unordered_set>

namespace QorKwe {

// Gives the knowledge layer access to feature attributes by name, finds, creates and deletes its
// objects, and keeps its error texts. The accessors go through Attr, which yields null for a
// missing object or attribute, so reads fall back to a default and writes return E_FAIL. Creation
// opens the catalogue, looks up the start-up of the type and instantiates it; deletion groups the
// objects by container and lets each container work out what must go. The last error and the
// diagnostics of relations live in process-wide storage, the diagnostics keyed by implementation
// pointer.
const char* ParmType(QorKweMagnitude k)
{
  switch (k) {
    case QorKweMagnitude::Length: return "KweLength";
    case QorKweMagnitude::Angle: return "KweAngle";
    case QorKweMagnitude::Real: return "KweReal";
    case QorKweMagnitude::Integer: return "KweInteger";
    case QorKweMagnitude::Boolean: return "KweBoolean";
    case QorKweMagnitude::String: return "KweString";
  }
  // Reached only by a value outside the six kinds; ParmKind falls back to Real in the same way.
  return "KweReal";
}

// ---------------------------------------------------------------------------------------------
QorISpecAttribute_var Attr(QorISpecObject* o, const char* name)
{
  if (!o) return QorISpecAttribute_var();
  return QorISpecAttribute_var(o->GetAttribute(QorUnicodeString(name)), QorAdopt);
}

double GetDouble(QorISpecObject* o, const char* name, double dflt)
{
  QorISpecAttribute_var a = Attr(o, name);
  // The default also covers an attribute that exists but was never given a value. Position 0
  // addresses a single value, while list entries are read from position 1.
  return a && a->IsValuated() ? a->GetDouble(0) : dflt;
}

HRESULT SetDouble(QorISpecObject* o, const char* name, double v)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->SetDouble(v, 0) : E_FAIL;
}

int GetInt(QorISpecObject* o, const char* name, int dflt)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a && a->IsValuated() ? a->GetInteger(0) : dflt;
}

HRESULT SetInt(QorISpecObject* o, const char* name, int v)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->SetInteger(v, 0) : E_FAIL;
}

QorUnicodeString GetString(QorISpecObject* o, const char* name)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->GetString(0) : QorUnicodeString();
}

HRESULT SetString(QorISpecObject* o, const char* name, const QorUnicodeString& v)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->SetString(v, 0) : E_FAIL;
}

QorISpecObject_var GetObject(QorISpecObject* o, const char* name)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
}

HRESULT SetObject(QorISpecObject* o, const char* name, QorBaseUnknown* v)
{
  QorISpecAttribute_var a = Attr(o, name);
  if (!a) return E_FAIL;
  // A null object clears the link through Unset instead of being stored.
  return v ? a->SetSpecObject(v, 0, 0, 0) : a->Unset();
}

std::vector<QorISpecObject_var> GetObjects(QorISpecObject* o, const char* name)
{
  std::vector<QorISpecObject_var> r;
  QorISpecAttribute_var a = Attr(o, name);
  if (!a) return r;
  int n = a->Size();
  r.reserve(size_t(n));
  // Positions start at 1, so a list of size 3 is read at 1, 2 and 3, and position i lands at index
  // i - 1. A null entry is kept to preserve that match, so callers must test each element.
  for (int i = 1; i <= n; ++i) r.push_back(QorISpecObject_var(a->GetSpecObject(i), QorAdopt));
  return r;
}

HRESULT AppendObject(QorISpecObject* o, const char* name, QorBaseUnknown* v)
{
  QorISpecAttribute_var a = Attr(o, name);
  // This is the same call as in SetObject, so whether the value is appended or replaces the old
  // one rests with the attribute. Null is refused here, where SetObject would unset.
  return a && v ? a->SetSpecObject(v, 0, 0, 0) : E_FAIL;
}

std::vector<QorUnicodeString> GetStrings(QorISpecObject* o, const char* name)
{
  std::vector<QorUnicodeString> r;
  QorISpecAttribute_var a = Attr(o, name);
  if (!a) return r;
  int n = a->Size();
  r.reserve(size_t(n));
  for (int i = 1; i <= n; ++i) r.push_back(a->GetString(i));
  return r;
}

QorUnicodeString GetStringAt(QorISpecObject* o, const char* name, int position)
{
  QorISpecAttribute_var a = Attr(o, name);
  // The range test keeps position 0 from being passed on as a single-value read; a position
  // outside the list gives an empty string.
  return a && position >= 1 && position <= a->Size() ? a->GetString(position) : QorUnicodeString();
}

HRESULT AppendString(QorISpecObject* o, const char* name, const QorUnicodeString& v)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->SetString(v, 0) : E_FAIL;
}

int ListSize(QorISpecObject* o, const char* name)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->Size() : 0;
}

HRESULT RemoveAt(QorISpecObject* o, const char* name, int position)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->RemovePosition(position) : E_FAIL;
}

HRESULT ClearList(QorISpecObject* o, const char* name)
{
  QorISpecAttribute_var a = Attr(o, name);
  return a ? a->RemoveAll() : E_FAIL;
}

// ---------------------------------------------------------------------------------------------
QorISpecObject_var Spec(QorBaseUnknown* p) { return p ? QorISpecObject_var(p) : QorISpecObject_var(); }

bool SameObject(QorBaseUnknown* a, QorBaseUnknown* b)
{
  // Two null pointers count as the same object, a null and a non-null one do not.
  if (!a || !b) return a == b;
  // Compares implementations because one object can be reached through different interface
  // pointers, whose addresses need not match.
  return a->GetImpl() == b->GetImpl();
}

bool IsType(QorISpecObject* o, const char* type) { return o && o->IsSubTypeOf(QorUnicodeString(type)); }

bool IsParm(QorISpecObject* o) { return IsType(o, kParmType); }

bool IsRelation(QorISpecObject* o) { return IsType(o, kRelationType); }

QorKweMagnitude ParmKind(QorISpecObject* parm)
{
  if (!parm) return QorKweMagnitude::Real;
  QorUnicodeString t = parm->GetType();
  // The kinds must stay numbered 1 to 6 without gaps, because both loops cast the index back to a
  // kind. The exact type name is tried before the slower question about sub-types.
  for (int i = 1; i <= 6; ++i)
    if (t == ParmType(QorKweMagnitude(i))) return QorKweMagnitude(i);
  // A sub-type of a parameter type made elsewhere.
  for (int i = 1; i <= 6; ++i)
    if (parm->IsSubTypeOf(QorUnicodeString(ParmType(QorKweMagnitude(i))))) return QorKweMagnitude(i);
  // Null and objects that are no parameter also read as Real, so a caller that needs a real
  // parameter has to test IsParm.
  return QorKweMagnitude::Real;
}

QorIContainer_var ContainerOf(QorISpecObject* o)
{
  return o ? QorIContainer_var(o->GetFeatContainer(), QorAdopt) : QorIContainer_var();
}

QorDocument* DocumentOf(QorBaseUnknown* o)
{
  if (!o) return nullptr;
  QorILinkableObject_var l(o);
  return l ? l->GetDocument() : nullptr;
}

QorISpecObject_var CreateObject(QorIContainer* c, const char* type, const QorUnicodeString& name)
{
  if (!c) return QorISpecObject_var();
  QorIContainer_var cv(c);
  QorICatalogManager_var cm(c);
  if (cm) {
    // The catalogue is opened for its effect on the start-up lookup below; the returned pointer is
    // not needed and is released at once.
    QorBaseUnknown* cat = cm->OpenCatalog(QorUnicodeString(kCatalog), "QorIContainer");
    if (cat) cat->Release();
  }
  QorISpecObject_var su =
      QorISpecObject_var(FindStartUp("QorISpecObject", QorUnicodeString(type), QorUnicodeString(type), cv), QorAdopt);
  // A missing start-up raises an error naming the type, whereas a null container only gives a null
  // result.
  if (!su) QOR_RAISE(new QorInternalError(0, "KweNoStartUp", QOR_KWE_CATALOG), QorUnicodeString(type));
  return QorISpecObject_var(su->Instanciate(name, cv, 0), QorAdopt);
}

void RemoveObjects(const std::vector<QorISpecObject_var>& objects)
{
  // One deletion per container.
  std::vector<std::pair<QorIContainer_var, QorListValQorBaseUnknown_var>> groups;
  for (auto& o : objects) {
    if (!o) continue;
    // Null objects and objects without a container are passed over silently.
    QorIContainer_var c = ContainerOf(o);
    if (!c) continue;
    auto it = groups.begin();
    for (; it != groups.end(); ++it)
      if (SameObject(it->first, c)) break;
    if (it == groups.end()) {
      groups.emplace_back(c, QorListValQorBaseUnknown_var());
      // emplace_back may move the vector's storage and invalidate the iterator, so it is taken
      // again. Two objects in one container and a third in another end up as two groups, hence two
      // deletions.
      it = groups.end() - 1;
    }
    it->second.Append(QorBaseUnknown_var(o.Ptr()));
  }
  for (auto& g : groups) {
    QorICutAndPastable_var ccp(g.first.Ptr());
    if (!ccp) continue;
    QorListValQorBaseUnknown_var boundary;
    // The container first extends the requested objects to the full set to delete, which Remove
    // then receives. A non-zero result skips this group only, and the caller is not told.
    if (ccp->BoundaryRemove(boundary, &g.second, nullptr) != 0) continue;
    ccp->Remove(boundary, nullptr);
  }
}

std::vector<QorISpecObject_var> Holders(QorISpecObject* o, const char* name)
{
  std::vector<QorISpecObject_var> r;
  if (!o) return r;
  QorListValQorISpecAttribute_var* attrs = o->InverseAttrLink("QorISpecObject", QorUnicodeString(name));
  if (!attrs) return r;
  // An owner that holds the object at several list positions, say 2 and 5, is returned once, at
  // its first place in the order.
  std::unordered_set<QorBaseUnknown*> seen;
  for (auto& a : *attrs) {
    if (!a) continue;
    QorISpecObject_var owner = QorISpecObject_var(a->GetOwner(), QorAdopt);
    if (owner && seen.insert(owner->GetImpl()).second) r.push_back(owner);
  }
  // The list was handed over by InverseAttrLink and is freed here; the owners in the result have
  // their own references.
  delete attrs;
  return r;
}

namespace {
const char* kRootName = "KweLiteralsRoot";
}

QorISpecObject_var LiteralsRootOf(QorIContainer* c, bool create)
{
  if (!c) return QorISpecObject_var();
  QorISpecObject_var root = QorISpecObject_var(c->FindMemberByName(QorUnicodeString(kRootName)), QorAdopt);
  // The type is checked as well, since an unrelated object may bear the root's name.
  if (root && IsType(root, kRootType)) return root;
  // Forgets a namesake of the wrong type, otherwise the test after the scan would return it as the
  // root.
  root = QorISpecObject_var();
  if (QorListValQorBaseUnknown_var* all = c->ListMembers("QorISpecObject")) {
    for (auto& m : *all) {
      QorISpecObject_var s(m.Ptr());
      // The scan finds a root that goes by another name. Start-ups are skipped because they are
      // models for new objects, not the container's own root.
      if (s && !s->IsStartUp() && IsType(s, kRootType)) {
        root = s;
        break;
      }
    }
    delete all;
  }
  if (root || !create) return root;
  return CreateObject(c, kRootType, QorUnicodeString(kRootName));
}

QorISpecObject_var RelationSetOf(QorIContainer* c, bool create)
{
  QorISpecObject_var root = LiteralsRootOf(c, create);
  if (!root) return root;
  QorISpecObject_var set = GetObject(root, aRelationSet);
  if (set || !create) return set;
  set = CreateObject(c, kSetType, QorUnicodeString("KweRelationSet"));
  // The link is what lets the next call find the set; without it each creating call would make
  // another one.
  if (set) SetObject(root, aRelationSet, set);
  return set;
}

QorIContainer_var SpecContainerOf(QorDocument* d)
{
  return d ? QorIContainer_var(d->GetSpecContainer(), QorAdopt) : QorIContainer_var();
}

// ---------------------------------------------------------------------------------------------
namespace {
std::string& LastError()
{
  // Allocated once and never destroyed, so it can still be used while other static objects are
  // being torn down.
  static auto* s = new std::string;
  return *s;
}
std::unordered_map<QorBaseUnknown*, std::string>& Diagnostics()
{
  static auto* m = new std::unordered_map<QorBaseUnknown*, std::string>;
  return *m;
}
}  // namespace

void SetLastError(const std::string& text)
{
  LastError() = text;
  // An empty text resets the error without leaving a trace.
  if (!text.empty()) Trace(2, text);
}
void ClearLastError() { LastError().clear(); }
std::string LastErrorText() { return LastError(); }

void SetDiagnostic(QorISpecObject* rel, const std::string& text)
{
  if (!rel) return;
  QorBaseUnknown* impl = rel->GetImpl();
  if (!impl) return;
  // Empty text stands for a successful evaluation, so the map holds failed relations only.
  if (text.empty()) {
    Diagnostics().erase(impl);
    return;
  }
  // The relation's data extension forgets the entry when the object goes: make sure it exists.
  QorIRweRelation_var keep(rel);
  Diagnostics()[impl] = text;
  Trace(2, "relation " + rel->GetName().ToUtf8() + ": " + text);
}

std::string GetDiagnosticOf(QorISpecObject* rel)
{
  if (!rel || !rel->GetImpl()) return std::string();
  auto it = Diagnostics().find(rel->GetImpl());
  return it == Diagnostics().end() ? std::string() : it->second;
}

// The key is a bare address: an entry outliving its object could be read as the diagnostic of a
// later object placed at the same address.
void ForgetDiagnostic(QorBaseUnknown* impl) { Diagnostics().erase(impl); }

void Trace(int level, const std::string& text)
{
  static QorTrace* t = new QorTrace("QorKwe", "[QorKwe] ");
  if (t->IsActive(level)) t->TraPrint(level, text);
}

}  // namespace QorKwe
