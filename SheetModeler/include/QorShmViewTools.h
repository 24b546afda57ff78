#pragma once
// Views of a feature: the component attribute of a view and its dual, the result attributes a feature
// carries by feature kind and view, and the wrapper of a relay feature.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorIShmAutoFeature.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

// Which per-view result attributes a feature carries: 0 a sheet-metal feature or component, 1 a
// feature keeping the plain "ResultIN"/"ResultOUT" as its folded results, 2 no per-view result.
typedef int QorShmFeatKind;

class QorShmViewMap {
public:
  // Raises for a view other than 0 and 1.
  explicit QorShmViewMap(QorShmViewKind iView);
  QorShmViewMap(const QorShmViewMap&) = default;
  QorShmViewMap& operator=(const QorShmViewMap&) = default;
  virtual ~QorShmViewMap();
  QorUnicodeString GetCompAttrName() const { return _compAttrName; }
  QorShmViewKind GetDualView() const;

private:
  QorShmViewKind _view;
  QorUnicodeString _compAttrName;
};

class QorShmProcAttr {
public:
  QorShmProcAttr(QorISpecObject_var iFeature, QorShmFeatKind iKind);
  QorShmProcAttr(const QorShmProcAttr&) = default;
  QorShmProcAttr& operator=(const QorShmProcAttr&) = default;
  virtual ~QorShmProcAttr();
  // The feature's input (output) attributes in list order; a missing one raises after the ones before
  // it were appended.
  void ListINAttributes(QorListValQorISpecAttribute_var& oList);
  void ListOUTAttributes(QorListValQorISpecAttribute_var& oList);
  // Name of the result attribute of a view ("None" when the kind has none).
  QorUnicodeString GetINAttrName(QorShmViewKind iView) const;
  QorUnicodeString GetOUTAttrName(QorShmViewKind iView) const;

private:
  void List(const QorListVal<QorUnicodeString>& iNames, QorListValQorISpecAttribute_var& oList);
  QorISpecObject_var _feature;
  QorShmFeatKind _kind;
  QorListVal<QorUnicodeString> _inNames;
  QorListVal<QorUnicodeString> _outNames;
};

class QorShmRelay {
public:
  // Raises for a null relay or one that is no "ShmRelay".
  explicit QorShmRelay(QorISpecObject_var& iRelay);
  virtual ~QorShmRelay();
  // Records the automatic feature in "ShmBase" when it holds none yet.
  HRESULT SetFeature(const QorIShmAutoFeature_var& iAutoFeature);

private:
  QorISpecObject_var _relay;
};
#pragma GCC visibility pop
