#pragma once
// Implementation objects: objects with their own identity and a late type, served by the
// extensions registered for that late type and its ancestors.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include <string>

class QorImplementationAdapter : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorImplementationAdapter)
public:
  explicit QorImplementationAdapter(const char* lateType = "");
  ~QorImplementationAdapter() override;

  // The late type answers IsA; IsAKindOf also knows its ancestry.
  const char* IsA() const override;
  int IsAKindOf(const char* name) const override;

  const char* GetLateType() const { return _lateType.c_str(); }
  void SetLateType(const char* lateType) { _lateType = lateType ? lateType : ""; }

private:
  std::string _lateType;
};

// Base class of data extensions: an extension answers for the object it extends.
class QorExtensionAdapter : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorExtensionAdapter)
public:
  QorExtensionAdapter();
  ~QorExtensionAdapter() override;
};
#pragma GCC visibility pop
