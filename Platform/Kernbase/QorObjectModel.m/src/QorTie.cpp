/*
 * Connects interface adapters, called ties, to the objects that implement them. Tie_Link looks for
 * an adapter already registered on the object; Tie_Construct chooses or creates the instance that
 * a new one forwards to, and Tie_Register makes that adapter findable. The link records the
 * object, the instance and how the instance was obtained, and Tie_Destruct relies on that kind to
 * decide what to release. The type information and dispatch entry points offer no automation
 * support.
 */
#include "Kernbase/QorTie.h"
#include "QorObjectAnchor.h"
#include "QorRegistry.h"
#include "Kernbase/QorKernbaseRaise.h"

#include <map>
#include <mutex>
#include <string>

// Returns the adapter with an added reference for the caller, or null if none is registered for
// this interface.
IUnknown* Tie_Link(QorBaseUnknown* object, QorBaseUnknown*, const IID& iid)
{
  if (!object) return nullptr;
  QorBaseUnknown* impl = object->GetImpl();
  QorObjectAnchor* a = impl ? impl->GetAnchor(false) : nullptr;
  if (!a) return nullptr;
  QorBaseUnknown* adapter = a->FindAdapter(iid);
  if (adapter) adapter->AddRef();
  return adapter;
}

void Tie_Register(QorBaseUnknown* object, const IID& iid, QorBaseUnknown* adapter)
{
  QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  if (!impl || !adapter) return;
  impl->GetAnchor(true)->LinkAdapter(iid, adapter);
}

// Picks the instance in this order: one named by the caller, a data extension, a new code
// extension, or the object itself. Returns null with the link untouched if there is no object. It
// also returns null when no instance could be made, but then the link already holds the object.
QorBaseUnknown* Tie_Construct(QorBaseUnknown*, QorMetaClass* tieMeta, QorTieLink& link, int, QorBaseUnknown* object,
                              const CLSID&, int classKind, QorBaseUnknown*& cached, QorCreatorFunction creator,
                              QorBaseUnknown* second)
{
  QorBaseUnknown* impl = object ? object->GetImpl() : nullptr;
  if (!impl) return nullptr;
  QorMetaClass* classMeta = tieMeta ? tieMeta->GetSecondMetaObject() : nullptr;
  QorBaseUnknown* instance = nullptr;
  if (second) {
    // The caller names the implementation instance to forward to.
    instance = second;
    instance->AddRef();
    // Marked as a code extension so that Tie_Destruct gives back the reference just taken.
    link.instanceKind = QorKindCodeExtension;
  } else if (classKind == QorKindDataExtension) {
    QorObjectAnchor* a = impl->GetAnchor(true);
    // A data extension is kept on the object's anchor, so later ties for the same class find this
    // instance and its data instead of creating another.
    instance = a->FindExtension(classMeta);
    if (!instance && creator) {
      // The binding applies to the next object constructed on this thread, so it is set just
      // before the creator runs and cleared straight after.
      QorSetPendingBinding(impl);
      instance = creator();
      QorSetPendingBinding(nullptr);
      if (instance) {
        instance->SetImpl(impl);
        a->AddExtension(classMeta, instance);
      }
    }
    link.instanceKind = QorKindDataExtension;
  } else if (classKind == QorKindCodeExtension ||
             (classMeta && creator && !impl->GetMetaObject()->IsAKindOf(classMeta->IsA()))) {
    // A code extension, or an object whose late type is the class's name (a bare object made by
    // name): a new instance of the class serves it.
    if (creator) {
      QorSetPendingBinding(impl);
      instance = creator();
      QorSetPendingBinding(nullptr);
      if (instance) instance->SetImpl(impl);
    }
    link.instanceKind = QorKindCodeExtension;
  } else {
    // The object implements the interface itself.
    instance = impl;
    // No separate reference is taken for the instance, since link.object already holds one to the
    // same object.
    link.instanceKind = QorKindClass;
  }
  link.object = impl;
  impl->AddRef();
  link.instance = instance;
  cached = instance;
  return instance;
}

void Tie_Destruct(QorBaseUnknown* adapter, QorTieLink& link, int, unsigned long)
{
  QorBaseUnknown* object = link.object;
  QorBaseUnknown* instance = link.instance;
  // The link is cleared before anything is released, so code run by a release can't reach the
  // object through it.
  link.object = nullptr;
  link.instance = nullptr;
  if (object)
    if (QorObjectAnchor* a = object->GetAnchor(false)) a->UnlinkAdapter(adapter);
  // Only code extensions are released here; a data extension stays with its object. The object's
  // reference goes last because it may be the final one.
  if (instance && link.instanceKind == QorKindCodeExtension) instance->Release();
  if (object) object->Release();
}

HRESULT Tie_Query(QorBaseUnknown* adapter, QorTieLink& link, QorMetaClass* tieMeta, int, const IID& iid, void** out)
{
  if (!out) return E_POINTER;
  *out = nullptr;
  QorMetaClass* itf = tieMeta ? tieMeta->GetBaseMetaObject() : nullptr;
  // The tie answers for its own interface and that interface's parents. Other identifiers are
  // passed to the object.
  if (itf && itf->DerivesInterface(iid)) {
    adapter->AddRef();
    *out = adapter;
    return S_OK;
  }
  if (!link.object) return E_NOINTERFACE;
  return link.object->QueryInterface(iid, out);
}

unsigned long Tie_AddRef(QorTieLink&, int, unsigned long& count) { return ++count; }

// Doesn't delete anything itself: deleteAdapter tells the caller that the count has reached zero.
unsigned long Tie_Release(QorTieLink&, int, unsigned long& count, bool& deleteAdapter)
{
  unsigned long n = --count;
  deleteAdapter = n == 0;
  return n;
}

QorBaseUnknown* Tie_Method(const QorTieLink& link, QorBaseUnknown* cached) { return cached ? cached : link.instance; }

HRESULT Tie_GetTypeInfoCount(QorMetaClass*, unsigned int* count)
{
  if (count) *count = 0;
  return S_OK;
}

// Clears the output so that a caller ignoring the error code doesn't use a stale pointer.
HRESULT Tie_GetTypeInfo(QorMetaClass*, unsigned int, unsigned long, ITypeInfo** info)
{
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT Tie_GetIDsOfNames(QorMetaClass*, const IID&, char16_t**, unsigned int, unsigned long, DISPID*)
{
  return E_NOTIMPL;
}

HRESULT Tie_Invoke(QorMetaClass*, DISPID, const IID&, unsigned long, unsigned short, DISPPARAMS*, VARIANT*,
                   EXCEPINFO*, unsigned int*)
{
  return E_NOTIMPL;
}

// Keeps one metaobject for each pair of interface and class, so repeated requests return the same
// pointer. The interface becomes the base and the class the second metaobject, which Tie_Query and
// Tie_Construct read back. The map is never destroyed, so it stays usable during static
// destruction.
QorMetaClass* QorTieMetaObject(const IID& iid, QorMetaClass* interfaceMeta, QorMetaClass* classMeta)
{
  static std::mutex m;
  static auto* metas = new std::map<std::pair<QorMetaClass*, QorMetaClass*>, QorMetaClass*>;
  std::lock_guard<std::mutex> lock(m);
  auto& slot = (*metas)[{interfaceMeta, classMeta}];
  if (!slot) slot = new QorMetaClass(&iid, interfaceMeta->IsA(), interfaceMeta, classMeta, QorKindTie);
  return slot;
}

[[noreturn]] void QorTieBadInstance(const char* interfaceName, const char* className)
{
  std::string key = std::string("NoImplementation ") + interfaceName + " " + className;
  QorRaiseKernbaseError("NoImplementation", __FILE__, __LINE__);
}

QorMetaClass* QorMakeInterfaceMeta(const IID& iid, const char* name, QorMetaClass* parent, const char* framework,
                                   const char* automationName, const void* origin)
{
  QorMetaClass* m = new QorMetaClass(&iid, name, parent, nullptr, QorKindInterface);
  if (automationName) {
    // A null automation name skips this block. An empty one derives the alias from the interface
    // name by dropping a leading "QorIA", so "QorIAShape" becomes "Shape"; other names are used
    // whole.
    m->SetAuth(0);
    m->SetAlias(*automationName ? automationName
                                : (std::string(name).rfind("QorIA", 0) == 0 ? name + 5 : name));
  }
  std::string library = QorLibraryOfAddress(origin);
  AddDictionary(iid, CLSID_QorMetaClass, name, "MetaObject", library.empty() ? nullptr : library.c_str(), m, "", "",
                1, 0, 1);
  m->SetFWname(framework);
  return m;
}
