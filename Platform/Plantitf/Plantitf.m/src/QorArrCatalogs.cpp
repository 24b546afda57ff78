// The arrangement catalogues: "QorArrangement.feat" (areas and boundaries on the routable prism and
// segments string) and "QorArrangementNomenclature.feat" (the types offered for each class).
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrProduct.h"
#include "QorArrTools.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecCatalog.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorProductStructure.h"

namespace {
// The handle adopts the reference FindStartUp returns, so it is released once and not counted
// twice. A missing startup gives an empty handle, which callers test as false.
QorISpecObject_var Found(const QorIContainer_var& iContainer, const char* iType)
{
  QorISpecObject* s = FindStartUp("QorISpecObject", iType, iType, iContainer);
  return QorISpecObject_var(s, QorAdopt);
}

// The name serves as the startup's type too. A parent that is not found is passed on as an empty
// handle, so BuildCatalog makes sure beforehand that both parents exist.
QorISpecObject_var Make(const QorIContainer_var& iCatalog, const char* iName, const char* iParent)
{
  QorISpecObject_var parent = Found(iCatalog, iParent);
  return QorISpecObject_var(CreateStartUp(iName, iName, "QorISpecObject", iCatalog, iParent, parent), QorAdopt);
}

// The routable startups an area and a boundary derive from: when the routable catalogue was not opened
// before this one, it is opened in the product container of the same document.
void SeeRoutableStartUps(const QorIContainer_var& iCatalog)
{
  // Only the prism is looked for here. BuildCatalog checks both routable startups afterwards,
  // which is also how a failure in the steps below comes to light, as this function reports none.
  if (Found(iCatalog, "RoutablePrism")) return;
  QorDocument* doc = iCatalog->GetDocument();
  // Without a document the owner is empty, then the manager too, and nothing is opened.
  QorIContainer_var owner(doc ? doc->GetContainer("QorProdCont") : nullptr, QorAdopt);
  QorICatalogManager_var manager(static_cast<QorBaseUnknown*>(owner));
  QorBaseUnknown* c = manager ? manager->OpenCatalog("QorRoutable.feat", "QorBaseUnknown") : nullptr;
  if (c) c->Release();
}
}  // namespace

class QorArrCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorArrCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog)
  {
    QorIContainer_var catalog(iCatalog);
    if (!catalog) return E_FAIL;
    SeeRoutableStartUps(catalog);
    // Checked before anything is made, so a missing parent leaves no startup behind in the
    // catalogue.
    if (!Found(catalog, "RoutablePrism") || !Found(catalog, "RoutableSegmentsString")) return E_FAIL;
    QorISpecObject_var area = Make(catalog, "LayoutArea", "RoutablePrism");
    QorISpecObject_var boundary = Make(catalog, "ArrBoundary", "RoutableSegmentsString");
    if (!area || !boundary) return E_FAIL;
    // QorELayoutArea reads and sets its display flags without ever adding the attributes, so they
    // have to be declared here. AddAttribute hands back a reference that is not needed and is
    // released at once.
    QorISpecAttribute* a = area->AddAttribute("ShowSize", tk_integer, 0);
    if (a) a->Release();
    a = area->AddAttribute("ShowName", tk_integer, 0);
    if (a) a->Release();
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorArrCatalog, QorBaseUnknown, QorKindCodeExtension, "QorArrangement.feat", "Plantitf")
QOR_TIE(QorICatalogBuilder, QorArrCatalog)

// One startup per (class, type): named "<class>.<type>", of type "<class>.<type>", with the class name
// and the type's display name as string attributes.
class QorArrNomenclatureCatalog : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorArrNomenclatureCatalog)
public:
  HRESULT BuildCatalog(QorIContainer* iCatalog)
  {
    QorIContainer_var catalog(iCatalog);
    if (!catalog) return E_FAIL;
    // The class prefix keeps names apart where types repeat: Contour gives both
    // "RoutableLinesLoop.Contour" and "RoutableRectangle.Contour". These startups have no parent,
    // so no other catalogue is needed first.
    for (const QorArrTools::NomenclatureEntry& e : QorArrTools::Nomenclature()) {
      std::string name = std::string(e.className) + "." + e.type;
      QorISpecObject_var s(CreateStartUp(name.c_str(), name.c_str(), "QorISpecObject", catalog, "", QorISpecObject_var()),
                           QorAdopt);
      // The first failure ends the build, and startups made before it stay in the container.
      if (!s) return E_FAIL;
    }
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorArrNomenclatureCatalog, QorBaseUnknown, QorKindCodeExtension, "QorArrangementNomenclature.feat",
                    "Plantitf")
QOR_TIE(QorICatalogBuilder, QorArrNomenclatureCatalog)

HRESULT QorArrOpenCatalogs(const QorIProduct_var& iProduct)
{
  // The way leads from the product to its reference, that one's feature, the feature's container
  // and its catalogue manager. A null at any step leaves the later handles empty, so the single
  // test of the manager covers them all.
  QorIProduct_var ref(iProduct ? iProduct->GetReferenceProduct() : nullptr, QorAdopt);
  QorISpecObject_var feature(static_cast<QorBaseUnknown*>(ref));
  QorIContainer_var container(feature ? feature->GetFeatContainer() : nullptr, QorAdopt);
  QorICatalogManager_var manager(static_cast<QorBaseUnknown*>(container));
  if (!manager) return E_FAIL;
  bool arrangement = false;
  // The order matters, as the arrangement startups derive from routable ones. All four are tried
  // even when one fails, but only QorArrangement.feat decides the result.
  for (const char* name : {"Literals.feat", "QorRoutable.feat", "QorArrangement.feat", "QorArrangementNomenclature.feat"}) {
    QorBaseUnknown* c = manager->OpenCatalog(name, "QorBaseUnknown");
    if (c && std::string(name) == "QorArrangement.feat") arrangement = true;
    if (c) c->Release();
  }
  return arrangement ? S_OK : E_FAIL;
}

// Adds to the caller's lists without emptying them and returns how many entries it added: 3 for
// "LayoutArea" (Area, Room, Floor), 0 for a null or unknown class. The name shown is the type
// itself.
int QorArrListNomenclature(const char* iClassName, QorListValQorUnicodeString& oTypes, QorListValQorUnicodeString& oNames)
{
  int count = 0;
  for (const QorArrTools::NomenclatureEntry& e : QorArrTools::Nomenclature())
    if (iClassName && std::string(iClassName) == e.className) {
      oTypes.Append(QorUnicodeString(e.type));
      oNames.Append(QorUnicodeString(e.type));
      ++count;
    }
  return count;
}
