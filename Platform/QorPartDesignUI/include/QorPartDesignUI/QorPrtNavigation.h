#pragma once
// Specification-tree support of mechanical features: the children and the look of a feature's node
// (the tree and its interfaces are the application frame's), and the model events that show or hide
// the constraints of a feature.
#pragma GCC visibility push(default)
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

// Base of the tree children of a mechanical feature: its name as identificator; as children the
// features it holds in its input attributes that it consumes (their user is the feature) or
// aggregates (their father is the feature).
class QorPrtGraphNavigId : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtGraphNavigId)
public:
  QorPrtGraphNavigId();
  ~QorPrtGraphNavigId() override;
  virtual QorListValQorUnicodeString* GetIdentificators();
  virtual QorListValQorBaseUnknown_var* GetChildren();
};

// Base of the look of a mechanical feature's node. GetLook gives the icon given at construction
// (when not empty), the mask "I_MaskInactive" for an inactive feature, else "I_MaskUnresolved" for
// a feature in error, and the current mark 1 for the part's current feature (a mark still -1
// becomes 0 for the others).
class QorPrtGraphModify : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorPrtGraphModify)
public:
  explicit QorPrtGraphModify(const char* iIcon = "");
  ~QorPrtGraphModify() override;
  virtual void GetLook(QorNavigInstance* iInstance, QorUnicodeString& oIcon, QorUnicodeString& oMask, int& ioMark);

  void UpdateElem(QorNavigInstance* iInstance);
  void SelectElem(QorNavigInstance* iInstance, int iSelected);
  int IsElemSelected(QorNavigInstance* iInstance);

private:
  QorUnicodeString _icon;
};

// Model events of a feature: show (append) or hide (remove) its constraints in the display; made
// with (the event class identifier, 1) and dispatched through the feature's QorIModelEvents.
class QorMuiAppendConstraint : public QorModify {
  QOR_DECLARE_CLASS(QorMuiAppendConstraint)
public:
  QorMuiAppendConstraint(const CLSID& iClassId, int iFlag, QorBaseUnknown* iObject = nullptr, int iMode = -1);
  ~QorMuiAppendConstraint() override;
};

class QorMuiRemoveConstraint : public QorModify {
  QOR_DECLARE_CLASS(QorMuiRemoveConstraint)
public:
  QorMuiRemoveConstraint(const CLSID& iClassId, int iFlag, QorBaseUnknown* iObject = nullptr, int iMode = -1);
  ~QorMuiRemoveConstraint() override;
};
#pragma GCC visibility pop
