#pragma once
// Helpers of the browser's modules.
#include "Kernbase/QorHandle.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"

namespace QorTPSBrowserTools {

// The items of a tolerancing list in order, one reference each (empty for a null list).
inline QorListValQorBaseUnknown_var Items(QorITPSList* iList)
{
  QorListValQorBaseUnknown_var out;
  int count = 0;
  if (!iList || FAILED(iList->Count(&count))) return out;
  for (int i = 0; i < count; ++i) {
    QorBaseUnknown* item = nullptr;
    if (SUCCEEDED(iList->Item(i, &item)) && item) out.Append(QorBaseUnknown_var(item, QorAdopt));
  }
  return out;
}

// The current layout's callback manager, null when there is no layout.
inline QorCallbackManager* LayoutCallbacks()
{
  QorFrmLayout* layout = QorFrmLayout::GetCurrentLayout();
  return layout ? layout->GetCallbackManager() : nullptr;
}

}  // namespace QorTPSBrowserTools
