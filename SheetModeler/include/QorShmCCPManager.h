#pragma once
// Paste context of a sheet-metal feature: where a pasted feature may go and which object of the picked
// path receives it. Outside its definition view a sheet-metal feature is pasted onto a body only, never
// onto a face or an edge of a result.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorPathElement;

class QorShmCCPManager {
public:
  // Raises unless the feature is a sheet-metal member.
  explicit QorShmCCPManager(QorISpecObject_var iFeatToAdapt);
  QorShmCCPManager(const QorShmCCPManager& iOther);
  QorShmCCPManager& operator=(const QorShmCCPManager& iOther);
  virtual ~QorShmCCPManager();
  // 1 when the path is a valid paste context.
  virtual int IsContextValidForPaste(QorPathElement* iPath) const;
  // The automatic feature, else the sheet-metal feature, else the feature of the path (empty when none).
  virtual HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination) const;

private:
  QorISpecObject_var _featToAdapt;
};
#pragma GCC visibility pop
