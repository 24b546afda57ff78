// The routable catalogue "QorRoutable.feat": the section types and their dimension attributes.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

namespace {
QorISpecObject_var StartUp(QorIContainer* iCatalog, const char* iName, const char* iParent)
{
  QorIContainer_var c(iCatalog);
  QorISpecObject_var parent;
  if (*iParent) {
    QorISpecObject* p = FindStartUp("QorISpecObject", iParent, iParent, c);
    parent = p;
    if (p) p->Release();
  }
  QorISpecObject* s = CreateStartUp(iName, iName, "QorISpecObject", c, iParent, parent);
  QorISpecObject_var r(s);
  if (s) s->Release();
  return r;
}

void Link(const QorISpecObject_var& iStartUp, const char* iAttribute)
{
  if (QorISpecAttribute* a = iStartUp ? iStartUp->AddAttribute(iAttribute, tk_specobject, 0) : nullptr) a->Release();
}
}  // namespace

class QorRouCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog)
  {
    QorISpecObject_var section = StartUp(iCatalog, "RoutableSection", "");
    QorISpecObject_var round = StartUp(iCatalog, "RoutableRoundSection", "RoutableSection");
    QorISpecObject_var rect = StartUp(iCatalog, "RoutableRectSection", "RoutableSection");
    if (!section || !round || !rect) return E_FAIL;
    Link(round, "QorRouOutsideDiameter");
    Link(rect, "QorRouOutsideWidth");
    Link(rect, "QorRouOutsideHeight");
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouCatalog, QorBaseUnknown, QorKindCodeExtension, "QorRoutable.feat", "QorRoutable")
QOR_TIE(QorICatalogBuilder, QorRouCatalog)
