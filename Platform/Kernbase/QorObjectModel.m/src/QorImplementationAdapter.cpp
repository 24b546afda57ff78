/*
 * Lets an object report a type name given at run time in place of its compiled class. Without a
 * late type, both queries fall back to the metaobject.
 */
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

QOR_IMPLEMENT_CLASS(QorImplementationAdapter, QorBaseUnknown, QorKindClass, "QorNull", "Kernbase")
QOR_IMPLEMENT_CLASS_NOCREATE(QorExtensionAdapter, QorBaseUnknown, QorKindClass, "QorNull", "Kernbase")

QorImplementationAdapter::QorImplementationAdapter(const char* lateType) : _lateType(lateType ? lateType : "") {}

QorImplementationAdapter::~QorImplementationAdapter() = default;

const char* QorImplementationAdapter::IsA() const
{
  return _lateType.empty() ? GetMetaObject()->IsA() : _lateType.c_str();
}

// The late type is tried first, but the compiled class chain still answers, so an object counts as
// both.
int QorImplementationAdapter::IsAKindOf(const char* name) const
{
  if (!name) return 0;
  if (!_lateType.empty() && QorLateTypeIsAKindOf(_lateType.c_str(), name)) return 1;
  return GetMetaObject()->IsAKindOf(name);
}

QorExtensionAdapter::QorExtensionAdapter() = default;
QorExtensionAdapter::~QorExtensionAdapter() = default;
