#pragma once
// Automation bases: the dispatch base object and the base interfaces of automation interfaces.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

class QorIAApplication;

// Dispatch base: a base object whose metaobject carries an automation name.
class QorBaseDispatch : public QorBaseUnknown {
public:
  static QorMetaClass* meta_object;
  static QorMetaClass* MetaObject();
  static const CLSID& ClassId();
  static const char* ClassName();
  QorBaseDispatch() {}
  QorBaseDispatch(const QorBaseDispatch& o) : QorBaseUnknown(o) {}
  QorBaseDispatch& operator=(const QorBaseDispatch& o)
  {
    QorBaseUnknown::operator=(o);
    return *this;
  }
  ~QorBaseDispatch() override {}
  template <class Top, class Impl> using TieFwd = QorTieRoot<Top, Impl>;
};
typedef QorBaseUnknown_var QorBaseDispatch_var;
extern const IID IID_QorBaseDispatch;

class QorIABase;
#define QorIABase_OPS(X)                                                        \
  X(HRESULT, get_Application, (QorIAApplication*& oApplication), (oApplication), ) \
  X(HRESULT, get_Parent, (QorIABase*& oParent), (oParent), )                    \
  X(HRESULT, get_Name, (BSTR& oName), (oName), )                                \
  X(HRESULT, put_Name, (const BSTR& iName), (iName), )                          \
  X(HRESULT, GetItem, (const BSTR& iName, QorIABase*& oItem), (iName, oItem), )
QOR_DECLARE_INTERFACE(QorIABase, QorBaseDispatch, QorIABase_OPS)

QOR_DECLARE_INTERFACE(QorIAFactory, QorIABase, QOR_NO_OPS)

#define QorIACollection_OPS(X) X(HRESULT, get_Count, (long* oCount), (oCount), )
QOR_DECLARE_INTERFACE(QorIACollection, QorIABase, QorIACollection_OPS)

// Implementation of the automation base operations for classes answering an automation interface: no
// application, parent or items, a name that cannot be set; get_Name answers E_NOTIMPL unless the class
// answers it.
class QorBaseObject : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorBaseObject)
public:
  QorBaseObject() {}
  ~QorBaseObject() override {}
  HRESULT get_Application(QorIAApplication*& oApplication);
  HRESULT get_Parent(QorIABase*& oParent);
  HRESULT get_Name(BSTR& oName);
  HRESULT put_Name(const BSTR& iName);
  HRESULT GetItem(const BSTR& iName, QorIABase*& oItem);
};

// Interface glue of an automation interface: its metaobject is named for scripts by its
// name less "QorIA" (or the given name).
#define QOR_IMPLEMENT_AUTOMATION_INTERFACE(I, Parent, iidText, framework) \
  QOR_IMPLEMENT_INTERFACE_EX(I, Parent, iidText, framework, "")
#pragma GCC visibility pop
