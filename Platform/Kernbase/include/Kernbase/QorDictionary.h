#pragma once
// The class dictionary: interface and extension records, late types and their ancestry,
// preconditions, creation by class name and on-demand loading of libraries.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"
#include <string>
#include <vector>

#define QOR_EXPORT extern "C" __attribute__((visibility("default")))
// An internal declaration (module header under src/) that the library's own white-box tests reach.
#define QOR_VISIBLE_FOR_TESTS __attribute__((visibility("default")))

typedef IUnknown* (*QorTieCreateFunction)(QorBaseUnknown* object, QorBaseUnknown* second);
typedef QorBaseUnknown* (*QorCommandCreateFunction)();
typedef int (*QorPreconditionFunction)(QorBaseUnknown* object, const IID& iid);

// Registers an interface metaobject under its identifier and name.
void AddDictionary(const IID& iid, const CLSID& clsid, const char* name, const char* entry, const char* library,
                   QorMetaClass* meta, const char* f1, const char* f2, int a, int b, int c);

// Static fillers built at library load.
class QorFillDictionary {
public:
  // Interface form: makes the interface metaobject exist from load on.
  QorFillDictionary(const IID& iid, const CLSID& clsid, QorMetaClass* interfaceMeta, void* reserved);
  // Pair form: one record per (implementation class, interface) with its creation function.
  QorFillDictionary(QorMetaClass* classMeta, QorMetaClass* interfaceMeta, QorTieCreateFunction create,
                    void* reserved);
};

// Command record: the class is created by name through its fctCreate function.
class QorFillCommandDictionary {
public:
  QorFillCommandDictionary(const char* className, QorCommandCreateFunction create);
};

// Binds a precondition to the record (class, interface): asked per object before the record serves it.
class QorFillPrecondition {
public:
  QorFillPrecondition(const char* className, const char* interfaceName, const char* functionName,
                      QorPreconditionFunction function);
};

// Binds a class to a further late type at load (after its metaobject exists).
class QorFillExtensionOf {
public:
  QorFillExtensionOf(QorMetaClass* classMeta, const char* lateType);
};

// Late-type ancestry. A conflicting second declaration keeps the first (warning on "QorDictionary").
void QorDeclareLateType(const char* type, const char* superType);
// Parent of a type: declared parent, else the base class of a class name's metaobject; "" at the end of the chain.
std::string QorLateTypeParent(const char* type);
// The type chain of an object, most specific first.
std::vector<std::string> QorTypeChain(const QorBaseUnknown* object);
// 1 when type is name or one of its ancestors.
int QorLateTypeIsAKindOf(const char* type, const char* name);

// Interface lookups (live or from dictionary files).
QorMetaClass* QorFindInterfaceMeta(const IID& iid);
const IID* QorFindInterfaceId(const char* interfaceName);

// Resolution of QueryInterface(object, iid) through the records of the object's type chain.
HRESULT QorDictionaryQuery(QorBaseUnknown* object, const IID& iid, void** out);
// 1 when a record of the type chain serves iid, whether its library is loaded or not; loads nothing.
int QorDictionaryHasRecord(const char* type, const IID& iid);

// Creation by class name: loads the library when given (name "X" is libX.so), then calls the
// class's fctCreate record, else its metaobject's creator. Null when nothing creates it.
QorBaseUnknown* QorCreateObjectByName(const char* library, const char* className);
// A new instance of a class another library registers, answered as iid; the caller owns the reference.
HRESULT QorCreateClassInstance(const char* className, const IID& iid, void** out);
// A transient implementation object of a late type.
QorBaseUnknown* QorCreateLateTypedObject(const char* lateType);

// Loads library "X" (libX.so) from the dictionary folders unless loaded; 1 on success.
int QorLoadLibrary(const char* library);
// 1 when library "X" is loaded in the process.
int QorIsLibraryLoaded(const char* library);

// One record as listed by the dictionary (live or dormant).
struct QorDictionaryRecord {
  enum Kind { Interface, Extension, Command } kind = Interface;
  std::string library;           // "X" of libX.so; empty when unknown
  std::string name;              // interface name, or class name
  std::string interfaceName;     // extension: its interface; interface: its parent
  std::string iid;               // interface: braced identifier
  int classKind = 0;             // extension: class kind
  std::vector<std::string> lateTypes;
  std::string precondition;
  bool live = false;
};
// Records, optionally only those of one library; live records first in registration order,
// then dormant ones in file order.
std::vector<QorDictionaryRecord> QorDictionaryListRecords(const char* library = nullptr);
// The first late type of each extension serving the interface (live records first, then dormant ones), each
// once; loads nothing.
std::vector<std::string> QorDictionaryLateTypesServing(const char* interfaceName);
// Writes the dictionary file of a library: its live records whose code or data lies in it.
int QorDictionaryWriteFile(const char* libraryPath, const char* outputPath);
// Records that clash, each naming both libraries: an interface name with two identifiers, an identifier with
// two names, a class defined by two libraries. Those met in this process so far, and, with a folder, those
// between the live records of library (null: none) and every other library's dictionary file in the folder.
std::vector<std::string> QorDictionaryConflicts(const char* library = nullptr, const char* folder = nullptr);
// Folders searched for *.qordict files ($QOR_DICTIONARY_PATH, else the folder of Kernbase).
std::vector<std::string> QorDictionaryFolders();
// Number of warnings reported on the "QorDictionary" channel so far.
int QorDictionaryWarningCount();
// Forgets the files read so far (tests that write dictionary files).
void QorDictionaryRescan();

// Glue macros for implementation classes.
#define QOR_IMPLEMENT_CLASS_CREATOR(C, Base, kind, lateType, framework, creator) \
  QorMetaClass* C::meta_object = nullptr;                                          \
  QorMetaClass* C::MetaObject()                                                    \
  {                                                                                \
    if (!meta_object) {                                                            \
      meta_object = fct_RetrieveMetaObject(#C, kind, Base::MetaObject(), lateType, framework); \
      meta_object->SetCreator(&C::CreateItself);                                   \
    }                                                                              \
    return meta_object;                                                            \
  }                                                                                \
  const CLSID& C::ClassId() { return MetaObject()->GetClassId(); }                 \
  const char* C::ClassName() { return MetaObject()->IsA(); }                       \
  QorMetaClass* C::GetMetaObject() const { return MetaObject(); }                  \
  QorBaseUnknown* C::CreateItself() { return creator; }

// A class the dictionary can create (default constructor).
#define QOR_IMPLEMENT_CLASS(C, Base, kind, lateType, framework) \
  QOR_IMPLEMENT_CLASS_CREATOR(C, Base, kind, lateType, framework, new C)
// A class never created by the dictionary (errors, notifications, abstract bases).
#define QOR_IMPLEMENT_CLASS_NOCREATE(C, Base, kind, lateType, framework) \
  QOR_IMPLEMENT_CLASS_CREATOR(C, Base, kind, lateType, framework, nullptr)

#define QOR_CAT_(a, b) a##b
#define QOR_CAT(a, b) QOR_CAT_(a, b)

// The class also extends a further late type.
#define QOR_EXTENSION_OF(C, lateType) \
  static QorFillExtensionOf QOR_CAT(qorExtOf_##C##_, __LINE__)(C::MetaObject(), lateType);

// Command record: exports fctCreate<C> and registers it.
#define QOR_COMMAND(C)                                                                    \
  QOR_EXPORT QorBaseUnknown* fctCreate##C() { return C::CreateItself(); }                 \
  static QorFillCommandDictionary qorCmd_##C(#C, &fctCreate##C);

// Precondition binding of the record (C, I) to the exported function F.
#define QOR_PRECONDITION(C, I, F) \
  static QorFillPrecondition qorPre_##C##_##I(#C, #I, #F, &F);
#pragma GCC visibility pop
