// Containers, catalogues and the platform's own catalogues.
#include "QorSpecInternal.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorFolders.h"
#include "Kernbase/QorSystemHelpers.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <cstring>
#include <set>

// Implements one container class that plays three roles: the root container, which stands for the
// document's list of containers; an ordinary container, which holds members and owns open
// catalogues; and a catalogue, itself a container filled by a builder or a file. The role decides
// which interfaces QueryInterface hands out and what ListMembers walks. Opening a catalogue first
// looks among those already open in the owner, then tries the process-wide builder registry, the
// dictionary and lastly the catalogue folders. Teardown goes through DisposeAll, which closes
// catalogues before it detaches and disposes of the members.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSpecContainer, QorImplementationAdapter, QorKindClass, "QorNull",
                             "QorObjectSpecsModeler")
QOR_TIE(QorIContainer, QorSpecContainer)
QOR_TIE(QorICatalogManager, QorSpecContainer)
QOR_TIE(QorIFactoryOfContainers, QorSpecContainer)
QOR_TIE(QorILinkableObject, QorSpecContainer)
QOR_TIE(QorIModelEvents, QorSpecContainer)

// Deletion through a container: each object's own BoundaryRemove, then the common removal.
class QorSpecContainerCCP : public ObjectCCP_SPEC {
  QOR_DECLARE_CLASS(QorSpecContainerCCP)
public:
  // Objects are handled one at a time, and one refusal does not stop the rest. With three objects
  // of which the second returns nonzero, the third is still processed and the result is 1. Null
  // entries and objects without QorICutAndPastable are skipped and do not count as refusals.
  int BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary, const QorListValQorBaseUnknown_var* iObjects,
                     const QorFormat* iFormat) override
  {
    if (!iObjects) return 0;
    int refused = 0;
    for (auto& h : *iObjects) {
      QorBaseUnknown* p = h.Ptr();
      if (!p) continue;
      void* ccp = nullptr;
      if (FAILED(p->QueryInterface(IID_QorICutAndPastable, &ccp)) || !ccp) continue;
      QorListValQorBaseUnknown_var one;
      one.Append(h);
      int r = static_cast<QorICutAndPastable*>(ccp)->BoundaryRemove(ioBoundary, &one, iFormat);
      static_cast<QorBaseUnknown*>(ccp)->Release();
      if (r) refused = 1;
    }
    return refused;
  }
};
QOR_IMPLEMENT_CLASS(QorSpecContainerCCP, ObjectCCP_SPEC, QorKindCodeExtension, "QorNull", "QorObjectSpecsModeler")
QOR_TIE(QorICutAndPastable, QorSpecContainerCCP)

using namespace QorSpm;

QorSpecContainer::QorSpecContainer(const char* lateType, QorDocData* doc) : QorImplementationAdapter(lateType), _doc(doc) {}

QorSpecContainer::~QorSpecContainer()
{
  DisposeAll();
  if (_dispatcher) {
    // The dispatcher is reference counted and may outlive this container, so its link back to the
    // owner is cut before our reference is dropped.
    _dispatcher->ForgetOwner();
    _dispatcher->Release();
  }
}

void QorSpecContainer::DisposeAll()
{
  // Catalogues go first, while this container's members are still in place; the reference released
  // here is the one taken when the catalogue was created.
  for (auto& cat : catalogs) {
    cat.second->DisposeAll();
    cat.second->Release();
  }
  catalogs.clear();
  TagIndex m;
  // The index is emptied into a local copy before anything is disposed of, so a lookup by tag made
  // during the teardown finds nothing instead of a half-dismantled object.
  m.Swap(members);
  byName.clear();
  startups.clear();
  implHolders.clear();
  for (auto& e : m) {
    QorSpecData* d = e.second->Data();
    UnregisterOutgoing(e.second);
    d->attached = false;
  }
  // Three separate passes: every member is unregistered and marked detached before the first is
  // disposed of, and references are dropped only at the end, so a member that reaches another one
  // during Dispose still finds it allocated.
  for (auto& e : m) Dispose(e.second);
  for (auto& e : m) e.second->Release();
}

int QorSpecContainer::IndexInDocument() const
{
  if (!_doc) return -1;
  for (size_t i = 0; i < _doc->containers.size(); ++i)
    if (_doc->containers[i] == this) return int(i);
  return -1;
}

HRESULT QorSpecContainer::QueryInterface(const IID& iid, void** out)
{
  // The base class answers first; the ties below are only a fallback. Some depend on the role:
  // catalogue management needs a container that is neither root nor catalogue, the container
  // factory needs the root, and cut and paste is refused on the root.
  HRESULT hr = QorImplementationAdapter::QueryInterface(iid, out);
  if (SUCCEEDED(hr) || !out) return hr;
  QorTieCreateFunction f = nullptr;
  if (iid == IID_QorIContainer) f = &CreateTIEQorIContainerQorSpecContainer;
  else if (iid == IID_QorILinkableObject) f = &CreateTIEQorILinkableObjectQorSpecContainer;
  else if (iid == IID_QorIModelEvents) f = &CreateTIEQorIModelEventsQorSpecContainer;
  else if (iid == IID_QorICatalogManager && !_isRoot && !IsCatalog()) f = &CreateTIEQorICatalogManagerQorSpecContainer;
  else if (iid == IID_QorIFactoryOfContainers && _isRoot) f = &CreateTIEQorIFactoryOfContainersQorSpecContainer;
  else if (iid == IID_QorICutAndPastable && !_isRoot) f = &CreateTIEQorICutAndPastableQorSpecContainerCCP;
  if (!f) return hr;
  IUnknown* a = f(this, nullptr);
  if (!a) return E_NOINTERFACE;
  *out = a;
  return S_OK;
}

QorUnicodeString QorSpecContainer::GetContainerType() { return QorUnicodeString(GetLateType()); }

// The caller must delete the returned list, which may be empty but is not null. Elements that lack
// the requested interface are left out, so the size can be smaller than the number of members.
QorListValQorBaseUnknown_var* QorSpecContainer::ListMembers(const char* iInterface)
{
  auto* list = new QorListValQorBaseUnknown_var;
  if (_isRoot && _doc) {
    for (QorSpecContainer* c : _doc->containers) {
      if (QorBaseUnknown* q = QueryByName(c, iInterface)) {
        list->Append(QorBaseUnknown_var(q));
        // QueryByName returned a counted reference and the list's handle holds its own, so ours is
        // given back.
        q->Release();
      }
    }
    return list;
  }
  for (auto& m : members) {
    if (QorBaseUnknown* q = QueryByName(m.second, iInterface)) {
      list->Append(QorBaseUnknown_var(q));
      q->Release();
    }
  }
  return list;
}

HRESULT QorSpecContainer::ListMembersHere(const char* iInterface, int& oCount, QorBaseUnknown**& oMembers)
{
  oCount = 0;
  oMembers = nullptr;
  QorListValQorBaseUnknown_var* list = ListMembers(iInterface);
  oCount = list->Size();
  if (oCount) {
    oMembers = new QorBaseUnknown*[size_t(oCount)];
    // The list counts from 1 and the array from 0: with three members, entry 1 goes to slot 0 and
    // entry 3 to slot 2. Each pointer gets its own reference because deleting the list drops the
    // list's. The caller releases the pointers and frees the array; with no members it gets a null
    // array, a zero count and S_OK.
    for (int i = 1; i <= oCount; ++i) {
      oMembers[i - 1] = (*list)[i].Ptr();
      oMembers[i - 1]->AddRef();
    }
  }
  delete list;
  return S_OK;
}

QorISpecObject* QorSpecContainer::FindMemberByTag(unsigned int iTag)
{
  Obj* o = members.Find(iTag);
  return o ? SpecItf(o) : nullptr;
}

QorISpecObject* QorSpecContainer::FindMemberByName(const QorUnicodeString& iName)
{
  // Names of members take precedence over startups, which are consulted only when no member has
  // the name.
  auto it = byName.find(iName.ToU16String());
  if (it != byName.end()) return SpecItf(it->second);
  auto s = startups.find(iName.ToU16String());
  return s == startups.end() ? nullptr : SpecItf(s->second);
}

QorDocument* QorSpecContainer::GetDocument() { return _doc ? _doc->self : nullptr; }

QorBaseUnknown* QorSpecContainer::CreateContainer(const char* iType, const char* iInterface, void*)
{
  if (!_isRoot || !_doc || !iType || !*iType) return nullptr;
  // An existing container of the same type is returned instead of a second one, and the document
  // is touched only when a container is really added.
  for (QorSpecContainer* c : _doc->containers)
    if (!std::strcmp(c->GetLateType(), iType)) return QueryByName(c, iInterface);
  QorSpecContainer* c = NewContainer(_doc, iType);
  TouchDoc(_doc);
  return QueryByName(c, iInterface);
}

QorNotificationDispatcher* QorSpecContainer::GetDispatcher()
{
  // Created on first request. The container keeps the reference, so a caller that stores the
  // pointer must take its own.
  if (!_dispatcher) _dispatcher = new QorNotificationDispatcher(this);
  return _dispatcher;
}

HRESULT QorSpecContainer::Dispatch(QorNotification* n)
{
  DispatchModel(this, n);
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Catalogues.
namespace {
struct CatalogRegistry {
  std::map<std::string, QorSpecCatalogBuildFunction> builders;
  std::set<std::string> hidden;
};
CatalogRegistry& Catalogs()
{
  // Built on first use and not destroyed, so registration works from static initialisers in
  // whatever order they run.
  static auto* r = new CatalogRegistry;
  return *r;
}
}  // namespace

void QorSpecRegisterCatalog(const char* iName, QorSpecCatalogBuildFunction iBuild)
{
  // Registering a name again replaces the earlier builder.
  if (iName && iBuild) Catalogs().builders[iName] = iBuild;
}

void QorSpecHideCatalog(const char* iName, int iHidden)
{
  if (!iName) return;
  if (iHidden) Catalogs().hidden.insert(iName);
  else Catalogs().hidden.erase(iName);
}

QorListValQorUnicodeString QorSpecCatalogFolders()
{
  QorListValQorUnicodeString r;
  for (const std::string& f : QorSearchFolders("QOR_CATALOG_PATH", "../share/qor/catalogs")) r.Append(QorUnicodeString(f));
  return r;
}

namespace QorSpm {
bool LoadCatalogFile(const QorUnicodeString& path, QorSpecContainer* catalog);  // storage module

namespace {
QorUnicodeString CatalogFile(const QorUnicodeString& name)
{
  std::string n = name.ToUtf8();
  // Only a plain file name is accepted, so that the folder list alone decides where to look; "a/b"
  // gives an empty result, which callers read as not found.
  if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos || n == "." || n == "..")
    return QorUnicodeString();
  QorListValQorUnicodeString folders = QorSpecCatalogFolders();
  for (auto& f : folders) {
    std::string p = f.ToUtf8() + "/" + n;
    // The first folder in search order that holds the file wins.
    if (LinkExistUnicodeName(p.c_str())) return QorUnicodeString(p);
  }
  return QorUnicodeString();
}

// Runs the library builder registered on the catalogue's name in the dictionary, if any.
bool RunDictionaryBuilder(const QorUnicodeString& name, QorSpecContainer* cat)
{
  // The object exists only to be asked for a builder interface, and is released whether or not it
  // has one.
  QorBaseUnknown* probe = QorCreateLateTypedObject(name.CastToCharPtr());
  if (!probe) return false;
  bool built = false;
  void* b = nullptr;
  if (SUCCEEDED(probe->QueryInterface(IID_QorICatalogBuilder, &b)) && b) {
    QorIContainer* ci = ContainerItf(cat);
    built = SUCCEEDED(static_cast<QorICatalogBuilder*>(b)->BuildCatalog(ci));
    if (ci) ci->Release();
    static_cast<QorBaseUnknown*>(b)->Release();
  }
  probe->Release();
  return built;
}
}  // namespace

QorSpecContainer* OpenCatalogIn(QorSpecContainer* c, const QorUnicodeString& name)
{
  if (!c || name.IsEmpty()) return nullptr;
  // Checked before the hidden set, so hiding a name blocks new openings but leaves a catalogue
  // that is already open reachable. It also means that a builder asking for its own name gets the
  // catalogue under construction.
  for (auto& cat : c->catalogs)
    if (cat.first == name) return cat.second;
  std::string n = name.ToUtf8();
  if (Catalogs().hidden.count(n)) return nullptr;
  NoRecord quiet;
  auto* cat = new QorSpecContainer("QorCatalogCont", c->Doc());
  cat->SetCatalog(name, c);
  // Visible to its own builder (startups of catalogues opened earlier are found through the owner).
  c->catalogs.emplace_back(name, cat);
  bool built = false;
  try {
    auto it = Catalogs().builders.find(n);
    if (it != Catalogs().builders.end()) {
      QorIContainer* ci = ContainerItf(cat);
      built = SUCCEEDED(it->second(ci));
      if (ci) ci->Release();
    }
    // A library may provide or complete the catalogue.
    if (RunDictionaryBuilder(name, cat)) built = true;
    // The file is read only when neither builder reported success.
    if (!built) {
      QorUnicodeString file = CatalogFile(name);
      if (!file.IsEmpty()) built = LoadCatalogFile(file, cat);
    }
  } catch (QorError* e) {
    Trace(1, "catalogue " + n + " could not be built: " + e->GetNLSMessage().ToUtf8());
    e->Flush();
    // An error discards earlier success too: if the registered builder succeeded and the
    // dictionary one then throws, the catalogue is still dropped.
    built = false;
  }
  if (!built) {
    // Searched by pointer because the entry need not be the last one: a builder may have opened
    // further catalogues in the same owner.
    for (auto it = c->catalogs.begin(); it != c->catalogs.end(); ++it)
      if (it->second == cat) {
        c->catalogs.erase(it);
        break;
      }
    cat->Release();
    return nullptr;
  }
  TouchDoc(c->Doc());
  return cat;
}

QorSpecContainer* NewContainer(QorDocData* d, const char* type)
{
  auto* c = new QorSpecContainer(type, d);
  d->containers.push_back(c);
  return c;
}

}  // namespace QorSpm

QorBaseUnknown* QorSpecContainer::OpenCatalog(const QorUnicodeString& iName, const char* iInterface)
{
  // Catalogues do not nest, and the root does not own any.
  if (_isRoot || IsCatalog()) return nullptr;
  QorSpecContainer* cat = OpenCatalogIn(this, iName);
  return cat ? QueryByName(cat, iInterface ? iInterface : "QorIContainer") : nullptr;
}

int QorSpecContainer::IsCatalogOpen(const QorUnicodeString& iName)
{
  for (auto& c : catalogs)
    if (c.first == iName) return 1;
  return 0;
}

QorListValQorUnicodeString QorSpecContainer::ListOpenCatalogs()
{
  QorListValQorUnicodeString r;
  for (auto& c : catalogs) r.Append(c.first);
  return r;
}
