// Sub-objects of routable products: segments, nodes and sections made in the product's container and
// aggregated by its reference product; their removal with the connectors that belong to them.
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorTrace.h"
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNode.h"
#include "QorIRouObject.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorRouStringTopology.h"

namespace {
// Adds and removes the parts of a routable product by working on its reference product rather than
// on the instance. Additions find the startup feature for the type and instantiate it in the
// reference's container; removals first delete the connectors a segment or node refers to, then
// map the part to its counterpart in the reference and remove that. Adding a section and removing
// a part end with a synchronization that carries the change to the instances. The public methods
// return S_OK even when nothing was done, so callers of the additions must test the returned
// handle.
QorTrace& Trace2()
{
  static QorTrace t("RoutableModel2", "RoutableModel2 Trace ");
  return t;
}

template <class C>
void DeleteConnector(const C& iConnector)
{
  // Works for line, plane and point connectors alike through their common interface; an empty
  // handle, as for a connector never set, is ignored.
  QorIRouConnector_var c(static_cast<QorBaseUnknown*>(iConnector));
  if (c) c->Delete();
}
}  // namespace

class QorRouObject : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouObject)
public:
  HRESULT AddSegment(QorIRouSegment_var& oSegment)
  {
    oSegment = QorIRouSegment_var(NewSubObject("RoutableSegment", "QorRouObject:AddSegment Invalid ClassName").Ptr());
    return S_OK;
  }
  HRESULT AddNode(QorIRouNode_var& oNode)
  {
    oNode = QorIRouNode_var(NewSubObject("RoutableNode", "QorRouObject:AddNode Invalid ClassName").Ptr());
    return S_OK;
  }
  // A new section aggregated by the reference product ("HasSection"), seen from this product.
  HRESULT AddSection(const QorString& iClassName, QorIRouSection_var& oSection)
  {
    // Emptied first, so that a missing type or reference leaves no old section in the caller's
    // handle.
    oSection = QorIRouSection_var();
    QorISpecObject_var section = NewSubObject(iClassName.CastToCharPtr(), "QorRouObject:AddSection Invalid ClassName");
    QorISpecObject_var ref = Reference();
    if (!section || !ref) return S_OK;
    QorISpecAttribute* a = ref->GetAttribute("HasSection");
    if (a) {
      a->SetSpecObject(section, 0, 0, 0);
      a->Release();
    }
    // Must come before the lookup below: the link was written on the reference, and this product's
    // own view of the section is sought among its sub-objects.
    ref->SynchronizeAllInstances(nullptr, nullptr);
    oSection = QorIRouSection_var(GetInstSubObject(QorISpecObject_var(GetImpl()), section).Ptr());
    return S_OK;
  }
  HRESULT RemoveSegment(const QorIRouSegment_var& iSegment)
  {
    // Tested before anything is deleted, so that without a reference the segment keeps its
    // connectors.
    if (!iSegment || !Reference()) return S_OK;
    QorIRouLineConnector_var support, centre;
    QorIRouPlaneConnector_var orientation;
    iSegment->GetSupportCtr(support);
    iSegment->GetCenterLineCtr(centre);
    iSegment->GetOrientationCtr(orientation);
    DeleteConnector(support);
    DeleteConnector(centre);
    DeleteConnector(orientation);
    return RemoveSubObject(iSegment);
  }
  HRESULT RemoveNode(const QorIRouNode_var& iNode)
  {
    if (!iNode || !Reference()) return S_OK;
    QorIRouPointConnector_var point;
    iNode->GetPointCtr(point);
    DeleteConnector(point);
    return RemoveSubObject(iNode);
  }
  HRESULT RemoveSection(const QorIRouSection_var& iSection)
  {
    if (!iSection || !Reference()) return S_OK;
    return RemoveSubObject(iSection);
  }

private:
  QorISpecObject_var Reference()
  {
    QorIProduct_var p(GetImpl());
    QorIProduct* r = p ? p->GetReferenceProduct() : nullptr;
    QorISpecObject_var ref(r);
    // The handle holds its own reference, so the one returned by GetReferenceProduct is released
    // here; the container and the new feature below are treated alike.
    if (r) r->Release();
    return ref;
  }
  // A new feature of that type in the reference product's container; empty (and traced) without the type.
  QorISpecObject_var NewSubObject(const char* iType, const char* iMissing)
  {
    QorISpecObject_var ref = Reference();
    QorIContainer* c = ref ? ref->GetFeatContainer() : nullptr;
    QorIContainer_var cont(c);
    if (c) c->Release();
    QorISpecObject_var startup = FindClass(iType, cont);
    if (!startup) {
      Trace2().TraPrint(2, iMissing);
      return QorISpecObject_var();
    }
    QorISpecObject* made = startup->Instanciate("", cont, 0);
    QorISpecObject_var r(made);
    if (made) made->Release();
    return r;
  }
  HRESULT RemoveSubObject(QorBaseUnknown* iSubObject)
  {
    QorISpecObject_var ref = Reference();
    // Callers may pass the part as seen from an instance, whereas Remove acts on the reference,
    // hence the mapping.
    QorISpecObject_var sub = GetRefSubObject(QorISpecObject_var(iSubObject));
    if (!ref || !sub) return S_OK;
    ref->Remove(sub);
    ref->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouObject, QorBaseUnknown, QorKindDataExtension, "ASMPRODUCT", "QorRoutable")
QOR_TIE(QorIRouObject, QorRouObject)
