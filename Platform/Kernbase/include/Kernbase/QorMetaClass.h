#pragma once
// Metaobjects: the run-time description of classes, interfaces, adapters and late types.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"
#include <string>
#include <vector>

typedef QorBaseUnknown* (*QorCreatorFunction)();

// Kinds of metaobjects.
enum QorClassKind {
  QorKindLateType = 0,      // a late type (type name of implementation objects)
  QorKindClass = 1,         // class bound to no late type ("QorNull")
  QorKindDataExtension = 2, // one instance per extended object
  QorKindCodeExtension = 3, // one instance per adapter
  QorKindPlainAdapter = 5,  // adapter made anew for each request
  QorKindTie = 6,           // adapter reused per (object, interface)
  QorKindInterface = 7
};

class QorMetaClass {
public:
  QorMetaClass(const IID* id, const char* className, QorMetaClass* base, QorMetaClass* second, int kind);
  QorMetaClass(const QorMetaClass&) = delete;
  QorMetaClass& operator=(const QorMetaClass&) = delete;

  const GUID& GetClassId() const { return _id; }
  const char* IsA() const { return _name.c_str(); }
  int GetTypeOfClass() const { return _kind; }
  QorMetaClass* GetBaseMetaObject() const { return _base; }
  QorMetaClass* GetSecondMetaObject() const { return _second; }

  // 1 when name is this class or one of its bases (metaobject chain).
  int IsAKindOf(const char* name) const;
  // 1 when this interface metaobject is iid's or derives it.
  int DerivesInterface(const IID& iid) const;

  void SetAuth(int auth) { _auth = auth; }
  int GetAuth() const { return _auth; }
  void SetAlias(const char* alias) { _alias = alias ? alias : ""; }
  const char* GetAlias() const { return _alias.c_str(); }
  void SetFWname(const char* fw) { _fw = fw ? fw : ""; }
  const char* GetFWname() const { return _fw.c_str(); }

  // Late types whose objects this extension class serves.
  void SetExtensionOf(QorMetaClass* lateType);
  const std::vector<std::string>& GetLateTypes() const { return _lateTypes; }

  void SetCreator(QorCreatorFunction creator) { _creator = creator; }
  QorCreatorFunction GetCreator() const { return _creator; }

  // Class names that have a record for the interface, live or dormant, in dictionary order.
  static std::vector<std::string> ListOfSupportedClass(const char* interfaceName);

private:
  GUID _id;
  std::string _name;
  QorMetaClass* _base;
  QorMetaClass* _second;
  int _kind;
  int _auth = 1;
  std::string _alias;
  std::string _fw;
  std::vector<std::string> _lateTypes;
  QorCreatorFunction _creator = nullptr;
};

// Class metaobject, created on first call for a class name and the same afterwards.
QorMetaClass* fct_RetrieveMetaObject(const char* className, int kind, QorMetaClass* base, const char* lateType,
                                     const char* frameworkName);
// Metaobject of a late type (created on first call).
QorMetaClass* fct_FindMetaObject(const char* lateType);
#pragma GCC visibility pop
