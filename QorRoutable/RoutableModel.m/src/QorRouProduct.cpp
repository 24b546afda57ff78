// Routable products: every product creates routable sub-products (strings, rectangles, lines loops,
// prisms), reads its base plane, updates, moves and renames itself, and propagates its changes to the
// network connections attached to its line connectors and to the products at their slave ends.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnection.h"
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouNode.h"
#include "QorIRouObject.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouSegmentsString.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <string>

using namespace QorRouTools;

namespace {
// Wraps a raw product pointer with the QorAdopt tag, as done here for the results of
// GetReferenceProduct, GetFatherProduct, FindInstance and AddProduct. Handles built on GetImpl()
// go without the tag.
QorIProduct_var Adopt(QorIProduct* p) { return QorIProduct_var(p, QorAdopt); }

// Does nothing when the container offers no catalog manager. A catalog that does not open is not
// reported to the caller; AddRoutable goes by whether FindClass then yields a startup.
void OpenRoutableCatalogs(const QorIContainer_var& iContainer)
{
  QorICatalogManager_var manager(static_cast<QorBaseUnknown*>(iContainer));
  if (!manager) return;
  // The returned object is released at once, because only the effect of opening the catalog is
  // wanted.
  auto open = [&](const char* name) {
    QorBaseUnknown* c = manager->OpenCatalog(name, "QorBaseUnknown");
    if (c) c->Release();
  };
  open("Literals.feat");
  QorIRweParmFactory_var f(static_cast<QorBaseUnknown*>(iContainer));
  // A container without this factory skips InitLiterals but still gets the three catalogs below.
  if (f) f->InitLiterals();
  open("QorArrangement.feat");
  open("QorRoutable.feat");
  open("QorArrangementNomenclature.feat");
}

// Climbs from the product to its reference, then sends a modify event to the listed instances that
// offer QorIModelEvents. With an empty product or no reference the list stays null, and both the
// loop and the delete do nothing.
void NotifyAllInstances(const QorIProduct_var& iProduct)
{
  QorIProduct_var ref = iProduct ? Adopt(iProduct->GetReferenceProduct()) : QorIProduct_var();
  QorListValQorISpecObject_var* all = ref ? QorProdListAllInstances(QorISpecObject_var(static_cast<QorBaseUnknown*>(ref)))
                                          : nullptr;
  for (int i = 1; all && i <= all->Size(); ++i) {
    QorIModelEvents_var events(static_cast<QorBaseUnknown*>((*all)[i]));
    if (events) events->Dispatch(new QorModify((*all)[i]->GetImpl(), QorModify::ClassId(), 1));
  }
  // The list belongs to this function once it is returned; its entries are handles that let go of
  // their objects with it.
  delete all;
}
}  // namespace

// Keeps no fields, so each call starts again from GetImpl(). The four typed Add methods pass an
// initialiser to Create, which has AddRoutable make and insert the product and then runs the
// initialiser on it. Moves and renames act on the instance found under the father's reference, not
// on this object directly. PropagateUpdate works from connections to slave products and ends with
// notifications.
class QorRouProduct : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouProduct)
public:
  HRESULT AddSegmentsString(const QorIMovable_var& iAxis, const QorString& iClassName, const QorListValQorMathPoint& iPoints,
                            QorIRouSegmentsString_var& oString)
  {
    // A product that is not a QorIRouObject gets S_OK with oString untouched, so callers must test
    // the handle as well as the result.
    if (!QorIRouObject_var(GetImpl())) return S_OK;
    // The lambda captures its arguments by reference, which holds because Create runs it before
    // returning.
    return Create<QorIRouSegmentsString_var>(iClassName, 0, nullptr, oString,
                                             [&](const QorIRouSegmentsString_var& s) { return s->Initialize(iAxis, iPoints); });
  }
  HRESULT AddRectangle(const QorIMovable_var& iAxis, const QorString& iClassName, const QorMathTransformation& iPosition,
                       const double& iXLength, const double& iYLength, QorIRouRectangle_var& oRectangle)
  {
    return Create<QorIRouRectangle_var>(iClassName, 0, nullptr, oRectangle, [&](const QorIRouRectangle_var& r) {
      return r->Initialize(iAxis, iPosition, iXLength, iYLength);
    });
  }
  HRESULT AddLinesLoop(const QorIMovable_var& iAxis, const QorString& iClassName, const QorMathPlane& iPlane,
                       const QorListValQorIRouLineConnector_var& iConnectors, QorIRouLinesLoop_var& oLoop)
  {
    return Create<QorIRouLinesLoop_var>(iClassName, 0, nullptr, oLoop, [&](const QorIRouLinesLoop_var& l) {
      return l->Initialize(iAxis, iPlane, iConnectors);
    });
  }
  // Unlike the three methods above, this one passes the new-document arguments on, so a prism can
  // be stored in a document of its own.
  HRESULT AddPrism(const QorIMovable_var& iAxis, const QorString& iClassName, const QorMathTransformation& iPosition,
                   const QorMathPlane& iTopPlane, const QorMathPlane& iBottomPlane, const QorRouPrismVisuMode& iVisuMode,
                   QorIRouPrism_var& oPrism, const int& iNewDocument, const char* iDocumentName)
  {
    return Create<QorIRouPrism_var>(iClassName, iNewDocument, iDocumentName, oPrism, [&](const QorIRouPrism_var& p) {
      return p->Initialize(iAxis, iPosition, iTopPlane, iBottomPlane, iVisuMode);
    });
  }
  // Makes a reference product from the startup of iClassName and inserts an instance of it under
  // this product. Failures also return S_OK and leave oChild as it was passed in, so success has
  // to be read from the handle.
  HRESULT AddRoutable(const QorString& iClassName, QorIRouProduct_var& oChild, const int& iNewDocument,
                      const char* iDocumentName)
  {
    QorIProduct_var self(GetImpl());
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorISpecObject_var own = Spec(GetImpl());
    if (!self || !ref || !own) return S_OK;
    QorIContainer_var container(ref->GetFeatContainer(), QorAdopt), ownContainer(own->GetFeatContainer(), QorAdopt);
    QorDocument* refDoc = container ? container->GetDocument() : nullptr;
    QorDocument* ownDoc = ownContainer ? ownContainer->GetDocument() : nullptr;
    // The reference and this instance can live in different documents. When their storage names
    // differ, the reference's container gets the catalogs opened before FindClass searches it.
    if (refDoc && ownDoc && refDoc->GetStorageName().ToUtf8() != ownDoc->GetStorageName().ToUtf8())
      OpenRoutableCatalogs(container);
    QorDocument* newDoc = nullptr;
    if (iNewDocument) {
      newDoc = QorDocumentServices::New("QorProduct");
      // If no document could be made, newDoc stays null, the child is created in the reference's
      // container, and the root replacement and renaming below are skipped.
      if (newDoc) {
        if (iDocumentName) newDoc->SetName(iDocumentName);
        QorIProduct_var root = Adopt(PrdGiveDocRootProduct(newDoc));
        QorISpecObject_var rootFeature(static_cast<QorBaseUnknown*>(root));
        QorIContainer_var rc(rootFeature ? rootFeature->GetFeatContainer() : nullptr, QorAdopt);
        // From here the container is that of the new document's root, so the startup search and
        // the factory both work there. This switch must stay ahead of FindClass.
        if (rc) container = rc;
        OpenRoutableCatalogs(container);
      }
    }
    QorISpecObject_var startup = FindClass(iClassName.CastToCharPtr(), container);
    if (!startup) {
      Trace(2).TraPrint(2, "QorRouProduct:AddRoutable Invalid ClassName");
      return S_OK;
    }
    QorIAsmPiecesFactory_var factory(static_cast<QorBaseUnknown*>(container));
    QorIProduct* made = nullptr;
    if (!factory || factory->CreateReference(iClassName.CastToCharPtr(), startup, 1, made) != S_OK || !made) return S_OK;
    QorIProduct_var reference(made, QorAdopt);
    // The new reference takes the root's place in its document before it is instantiated under
    // this product.
    if (newDoc) PrdReplaceRoot(newDoc, reference);
    QorIProduct_var instance = Adopt(self->AddProduct(reference, QorIContainer_var()));
    oChild = QorIRouProduct_var(static_cast<QorBaseUnknown*>(instance));
    if (newDoc && iDocumentName && oChild) {
      // The document's base name (a trailing ".QorProduct" stripped) replaces the class name.
      std::string base(iDocumentName), ext(".QorProduct");
      // For example "Pipe.QorProduct" becomes "Pipe". The strict size test keeps a name that
      // consists of the extension alone from becoming empty.
      if (base.size() > ext.size() && base.compare(base.size() - ext.size(), ext.size(), ext) == 0)
        base.erase(base.size() - ext.size());
      std::string name = QorISpecObject_var(static_cast<QorBaseUnknown*>(instance))->GetName().ToUtf8();
      std::string cls = iClassName.CastToCharPtr();
      // The first occurrence of the class name is replaced and the rest of the name kept: class
      // "Tube", instance "Tube.1" and base "Pipe" give "Pipe.1". Without an occurrence the name is
      // set again unchanged.
      size_t at = name.find(cls);
      if (at != std::string::npos) name.replace(at, cls.size(), base);
      oChild->SetProductInstanceName(name.c_str());
    }
    return S_OK;
  }
  // Maps the origin and the X and Y axes through the product's position relative to iAxis and
  // spans the plane with the results. oPlane is left untouched on E_FAIL.
  HRESULT GetBasePlane(const QorIMovable_var& iAxis, QorMathPlane& oPlane)
  {
    QorIMovable_var self(GetImpl());
    QorMathTransformation t;
    int context = 0;
    if (!self || self->GetPosition(t, iAxis, context, 1) != S_OK) return E_FAIL;
    QorMathPoint o = t * QorMathPoint(0, 0, 0);
    QorMathVector u = t * QorMathVector(1, 0, 0), v = t * QorMathVector(0, 1, 0);
    oPlane = QorMathPlane(o, QorMathDirection(u), QorMathDirection(v));
    return S_OK;
  }
  HRESULT Update()
  {
    QorIProduct_var self(GetImpl());
    QorISpecObject_var own = Spec(GetImpl());
    if (!self || !own) return S_OK;
    QorIProduct_var ref = Adopt(self->GetReferenceProduct());
    QorISpecObject_var refFeature(static_cast<QorBaseUnknown*>(ref));
    QorISpecObject_var ownRef(own->GetReference(), QorAdopt);
    // Starts as a failure, so an instance that cannot be found under its father ends in E_FAIL
    // rather than passing for updated.
    int flag = 1;
    // The feature is updated directly when this product is its own reference, or when its feature
    // refers straight to the reference product's feature. Otherwise the matching instance under
    // the father's reference is updated in its place.
    if (refFeature && ownRef && (Same(ref, self) || Same(ownRef, refFeature))) {
      flag = own->Update(QorIDomain_var());
    } else {
      QorIProduct_var father = Adopt(self->GetFatherProduct());
      QorIProduct_var fatherRef = father ? Adopt(father->GetReferenceProduct()) : QorIProduct_var();
      QorIProduct_var inst = fatherRef ? Adopt(self->FindInstance(fatherRef)) : QorIProduct_var();
      QorISpecObject_var f(static_cast<QorBaseUnknown*>(inst));
      if (f) flag = f->Update(QorIDomain_var());
    }
    return flag ? E_FAIL : S_OK;
  }
  // Updates the given connection, or those found on the line connectors when none is given, then
  // the slave products, and finally notifies. An invalid connection or an empty list ends the call
  // with S_OK.
  HRESULT PropagateUpdate(const QorBaseUnknown_var& iConnection)
  {
    QorListValQorISpecObject_var connections;
    if (iConnection) {
      QorIRouNetworkConnection_var c(iConnection.Ptr());
      if (!c || FAILED(c->IsValid(1))) return S_OK;
      connections.Append(QorISpecObject_var(iConnection.Ptr()));
    } else {
      ListNetworkConnectionsToUpdate(connections);
    }
    if (connections.Size() == 0) return S_OK;
    QorSpecObjectBatchUpdate(connections, QorIDomain_var());
    QorListValQorISpecObject_var slaves;
    // Slaves are collected after the connections have been updated, since the validity test and
    // the slave node are read from the updated connections.
    ListSlavesToUpdate(connections, slaves);
    if (slaves.Size() == 0) return S_OK;
    QorSpecObjectBatchUpdate(slaves, QorIDomain_var());
    // Reached only when slaves were updated: instances of this product hear of it first, then
    // those of each slave.
    NotifyAllInstances(QorIProduct_var(GetImpl()));
    for (int i = 1; i <= slaves.Size(); ++i) NotifyAllInstances(QorIProduct_var(static_cast<QorBaseUnknown*>(slaves[i])));
    return S_OK;
  }
  HRESULT SetPosition(const QorIMovable_var& iAxis, const QorMathTransformation& iPosition) { return Place(iAxis, iPosition, false); }
  HRESULT ApplyTransformation(const QorIMovable_var& iAxis, const QorMathTransformation& iTransformation)
  {
    return Place(iAxis, iTransformation, true);
  }
  HRESULT SetProductInstanceName(const QorUnicodeString& iName)
  {
    QorIProduct_var self(GetImpl());
    if (!self) return E_FAIL;
    // A result of zero or more refuses the renaming; the code goes on with a negative one only.
    int test = self->IsReference();
    if (test >= 0) return E_FAIL;
    QorIProduct_var inst = InstanceUnderFather();
    QorIPrdProperties_var props(static_cast<QorBaseUnknown*>(inst));
    // The value is negative here, so returning it counts as a failed HRESULT.
    if (!props) return test;
    return props->SetInstanceName(iName);
  }
  HRESULT GetProductInstanceName(QorUnicodeString& oName)
  {
    QorIPrdProperties_var props(GetImpl());
    return props ? props->GetInstanceName(oName) : E_FAIL;
  }

private:
  // AddRoutable, then the initialisation through the interface asked for. A product that does not offer
  // it is removed again: E_FAIL, empty handle.
  template <class H, class F>
  HRESULT Create(const QorString& iClassName, int iNewDocument, const char* iDocumentName, H& oHandle, F&& iInitialize)
  {
    QorIRouProduct_var child;
    HRESULT rc = AddRoutable(iClassName, child, iNewDocument, iDocumentName);
    // No product was made: the result of AddRoutable goes back and oHandle is not touched.
    if (!child) return rc;
    H typed(static_cast<QorBaseUnknown*>(child));
    if (!typed) {
      QorIProduct_var self(GetImpl());
      // The child is removed through its own father, the product under which AddRoutable inserted
      // it.
      QorIProduct_var father = self ? Adopt(QorIProduct_var(static_cast<QorBaseUnknown*>(child))->GetFatherProduct())
                                    : QorIProduct_var();
      if (father) father->RemoveProduct(QorIProduct_var(static_cast<QorBaseUnknown*>(child)));
      return E_FAIL;
    }
    // The handle is set before the initialiser runs. If that fails, the caller receives the error
    // together with a product that is still in the assembly.
    oHandle = typed;
    return iInitialize(typed);
  }
  // Finds this product's counterpart in the father's reference. Empty for a product without a
  // father, which callers must test.
  QorIProduct_var InstanceUnderFather()
  {
    QorIProduct_var self(GetImpl());
    QorIProduct_var father = self ? Adopt(self->GetFatherProduct()) : QorIProduct_var();
    QorIProduct_var fatherRef = father ? Adopt(father->GetReferenceProduct()) : QorIProduct_var();
    return fatherRef ? Adopt(self->FindInstance(fatherRef)) : QorIProduct_var();
  }
  HRESULT Place(const QorIMovable_var& iAxis, const QorMathTransformation& iT, bool iApply)
  {
    QorIProduct_var self(GetImpl());
    QorIProduct_var father = self ? Adopt(self->GetFatherProduct()) : QorIProduct_var();
    QorIMovable_var inst(static_cast<QorBaseUnknown*>(InstanceUnderFather()));
    // A root product has nothing to be placed under, so the request is dropped with S_OK.
    if (!father || !inst) return S_OK;
    QorMathTransformation t = iT;
    if (iAxis) {
      QorMathTransformation f;
      int context = 0;
      // For SetPosition, f is the father's position in iAxis, and its inverse brings the target
      // into the father's frame: father at x = 100 and target at x = 130 give x = 30. When the
      // father's position cannot be read, the transformation is used as given.
      if (QorIMovable_var(static_cast<QorBaseUnknown*>(father))->GetPosition(f, iAxis, context, 1) == S_OK) t = f.Inverse() * t;
    }
    if (iApply)
      inst->ApplyTransformation(t, QorIMovable_var(), nullptr, 1);
    else
      inst->SetPosition(t, QorIMovable_var(), nullptr, 1);
    return S_OK;
  }
  void ListNetworkConnectionsToUpdate(QorListValQorISpecObject_var& oConnections)
  {
    // Connectors are read from the reference product, so the result is the same whichever instance
    // the call came through.
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorIRouConnectable_var connectable(static_cast<QorBaseUnknown*>(ref));
    if (!connectable) return;
    QorListValQorIRouConnector_var lines;
    connectable->ListConnectors(IID_QorIRouLineConnector, lines);
    for (int i = 1; i <= lines.Size(); ++i)
      for (auto& p : Pointing(Spec(lines[i]))) {
        QorIRouNetworkConnection_var c(static_cast<QorBaseUnknown*>(p));
        if (!c) continue;
        // An invalid connection is left out of the list and nothing else is done to it here.
        if (FAILED(c->IsValid(1))) {
          Trace(3).TraPrint(2, "Inconsistent Cnx -> Deletion");
          continue;
        }
        Trace(3).TraPrint(2, "Cnx OK -> Append to the oList");
        oConnections.Append(p);
      }
  }
  static void ListSlavesToUpdate(const QorListValQorISpecObject_var& iConnections, QorListValQorISpecObject_var& oSlaves)
  {
    for (int i = 1; i <= iConnections.Size(); ++i) {
      QorIRouNetworkConnection_var c(static_cast<QorBaseUnknown*>(iConnections[i]));
      if (!c || FAILED(c->IsValid(0))) continue;
      QorIRouNode_var node;
      c->GetSlaveNode(node);
      QorISpecObject_var n(static_cast<QorBaseUnknown*>(node));
      // The slave to update is the father of the slave node's feature. When no node is returned, n
      // is empty and the connection adds nothing.
      QorISpecObject_var f(n ? n->GetFather() : nullptr, QorAdopt);
      if (f) oSlaves.Append(f);
    }
  }
};
QOR_IMPLEMENT_CLASS(QorRouProduct, QorBaseUnknown, QorKindDataExtension, "ASMPRODUCT", "QorRoutable")
QOR_TIE(QorIRouProduct, QorRouProduct)
