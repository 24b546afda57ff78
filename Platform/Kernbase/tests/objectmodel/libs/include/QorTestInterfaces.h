#pragma once
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"

#define QorITestRoot_OPS(X)                       \
  X(int, Value, (), (), const)                    \
  X(void, SetValue, (int iValue), (iValue), )

QOR_DECLARE_INTERFACE(QorITestRoot, QorBaseUnknown, QorITestRoot_OPS)

#define QorITestDerived_OPS(X) X(const char*, Name, (), (), const)

QOR_DECLARE_INTERFACE(QorITestDerived, QorITestRoot, QorITestDerived_OPS)

#define QorITestOther_OPS(X) X(int, Other, (int iFactor), (iFactor), )

QOR_DECLARE_INTERFACE(QorITestOther, QorBaseUnknown, QorITestOther_OPS)

// Counts constructions and destructions of the fixture classes, by class name.
int QorTestCount(const char* what);
void QorTestCountAdd(const char* what);
void QorTestCountReset();

// Implementation object whose precondition answer a test sets.
#include "Kernbase/QorImplementationAdapter.h"
class QorTestObject : public QorImplementationAdapter {
public:
  explicit QorTestObject(const char* lateType, int allow = 1) : QorImplementationAdapter(lateType), allow(allow)
  {
    QorTestCountAdd("QorTestObject+");
  }
  ~QorTestObject() override { QorTestCountAdd("QorTestObject-"); }
  int allow;
};
// The identifier the last precondition call received.
extern IID gQorTestLastPrecondIid;

// A plain class (no late type) implementing an interface itself, and a class deriving it.
class QorTestPlain : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestPlain)
public:
  int Other(int f) { return f + 1; }
};
class QorTestPlainChild : public QorTestPlain {
  QOR_DECLARE_CLASS(QorTestPlainChild)
};
QOR_EXPORT IUnknown* CreateTIEQorITestRootQorETestRootData(QorBaseUnknown*, QorBaseUnknown*);
QOR_EXPORT IUnknown* CreateTIEQorITestOtherQorTestPlain(QorBaseUnknown*, QorBaseUnknown*);
#pragma GCC visibility pop
