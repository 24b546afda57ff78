#pragma once
// Base class of feature extensions. It serves QorISpecObject (and LifeCycleObject) for the objects
// of the late type it is registered on: every operation acts on the extended object, and the
// virtual ones are the type's behaviour:
//   Update  - the update engine: when out of date, updates what the object depends on, then
//             calls Build (an override calls the base to get Build called);
//   Build   - the type's build (default: nothing, 0);
//   remove  - life cycle: an override runs its own work, then the base remove;
//   GetImplementationValue - the implementation objects of a class held by the object;
//   Dump    - writes the object's text on the trace channel "QorSpecDump" (QOR_TRACE=QorSpecDump).
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorSpecObjectImpl;

class QorSpecObjectExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSpecObjectExt)
public:
  QorSpecObjectExt();
  ~QorSpecObjectExt() override;

  virtual int Update(const QorIDomain_var& iDomain);
  virtual int Build();
  virtual void remove(int iMode);
  virtual QorListValQorBaseUnknown_var* GetImplementationValue(const char* iType);
  virtual HRESULT SetImplementationValue(const QorListValQorBaseUnknown_var& iObjects);
  virtual void Dump();

  QorUnicodeString GetName();
  HRESULT SetName(const QorUnicodeString& iName);
  QorUnicodeString GetDisplayName();
  QorUnicodeString GetType();
  QorUnicodeString GetSuperType();
  int IsSubTypeOf(const QorUnicodeString& iType);
  int IsStartUp();
  QorISpecObject* GetStartUp();
  QorISpecObject* GetReference();
  QorIContainer* GetFeatContainer();
  QorISpecObject* GetFather();
  QorISpecAttribute* AddAttribute(const QorUnicodeString& iName, int iKind, int iQuality);
  QorISpecAttribute* AddAttribute(const QorUnicodeString& iName, int iKind, int iElementKind, int iQuality);
  QorISpecAttribute* GetAttribute(const QorUnicodeString& iName);
  HRESULT RemoveAttribute(QorISpecAttribute* iAttribute);
  QorListValQorISpecAttribute_var* ListAttributes();
  HRESULT MakeDefinitionReady();
  int IsDefinitionReady();
  QorISpecObject* Instanciate(const QorUnicodeString& iName, const QorIContainer_var& iContainer, int iFlag);
  HRESULT Remove(QorISpecObject* iChild);
  HRESULT ChangeFather(const QorUnicodeString& iOldAttribute, QorISpecObject* iNewFather,
                       const QorUnicodeString& iNewAttribute);
  QorListValQorISpecAttribute_var* InverseAttrLink(const char* iClient, const QorUnicodeString& iName);
  int IsUpToDate(const QorIDomain_var& iDomain);
  void SetUpToDate(int iUpToDate);
  HRESULT SynchronizeAllInstances(QorListValQorISpecAttribute_var* iAttributes,
                                  QorListValQorISpecObject_var* oInstances);
  HRESULT Reset();

  // The extended object.
  QorSpecObjectImpl* GetSpecImpl() const;
};
#pragma GCC visibility pop
