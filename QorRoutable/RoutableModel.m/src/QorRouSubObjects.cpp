// Nodes and segments of routable strings. Their data lives on the reference sub-objects ("NodeDataIN",
// "NodeDataOUT", "SegmentDataIN", "SegmentDataOUT"), their geometry in connectors: a node's point
// connector names it in "FromNode", a segment's centre-line connector in "FromSegment", its support and
// orientation connectors are linked from "SegmentDataIN". Features are handed out as the instances
// belonging to the caller's product.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnectable.h"
#include "QorIRouBranchConnection.h"
#include "QorIRouConnection.h"
#include "QorIRouEndConnection.h"
#include "QorIRouFactory.h"
#include "QorIRouNetworkConnectionEventSubscriber.h"
#include "QorIRouPartConnection.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouNode.h"
#include "QorIRouObject.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouString.h"
#include "QorIRouSubObject.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorProductStructure/QorIConnection.h"
#include "QorProductStructure/QorIConnector.h"
#include "QorProductStructure/QorProductStructure.h"
#include "Plantrevitf/QorIAECInterfaces.h"
#include "QorRouModelTools.h"
#include "QorRouSegmentsStringServices.h"
#include "QorRouServices.h"
#include "QorRouStringTopology.h"
#include "QorRouTurnGeometry.h"

#include <cmath>
#include <string>

using namespace QorRouTools;

namespace {
// Needed because Dot and the plane constructors used below work on vectors, while lines give their
// heading as a direction.
QorMathVector Vec(const QorMathDirection& d) { return QorMathVector(d.GetX(), d.GetY(), d.GetZ()); }

// A knowledge parameter made in the container of iFeature's document (a length or an angle).
QorIRweParm_var NewParameter(const QorISpecObject_var& iFeature, bool iLength, const char* iName, double iValue)
{
  // The factory is taken from the feature's own container first and, failing that, from the
  // document's specification container. An empty handle comes back when neither gives one, so the
  // setters test the result before linking it.
  QorIContainer_var c(iFeature ? iFeature->GetFeatContainer() : nullptr, QorAdopt);
  QorIRweParmFactory_var f(static_cast<QorBaseUnknown*>(c));
  if (!f && c && c->GetDocument())
    f = QorIRweParmFactory_var(QorIContainer_var(c->GetDocument()->GetSpecContainer(), QorAdopt).Ptr());
  if (!f) return QorIRweParm_var();
  // The value is passed on unconverted: a length must arrive in MKS units (SetBendRadius converts
  // first) and an angle in radians.
  return iLength ? f->CreateLength(iName, iValue) : f->CreateAngle(iName, iValue);
}
}  // namespace

// Base of nodes and segments: owning product and network connection.
class QorRouSubObject : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorRouSubObject)
public:
  // S_OK says nothing about success here: without a father the product handle is simply empty, so
  // test the handle.
  HRESULT Parent(QorIRouProduct_var& oProduct)
  {
    QorISpecObject_var father(Self() ? Self()->GetFather() : nullptr, QorAdopt);
    oProduct = QorIRouProduct_var(static_cast<QorBaseUnknown*>(father));
    return S_OK;
  }
  // The sub-object's own link; else, as documents written before connections were tied to instances
  // hold it, its reference's.
  HRESULT GetConnection(QorIRouNetworkConnection_var& oConnection)
  {
    QorISpecObject_var c = Link(Self(), "HasNetwork");
    if (!c) c = Link(Ref(), "HasNetwork");
    oConnection = QorIRouNetworkConnection_var(c.Ptr());
    // A sub-object without any connection also ends here with S_OK and an empty handle;
    // DeleteConnection and MarkConnectionOutOfDate both test the handle for that reason.
    return S_OK;
  }
  // Nothing to list at this level. Segments and nodes declare their own versions of this method
  // and of ListConnectors, and tie the sub-object interface to themselves.
  HRESULT ListConnections(QorListValQorIRouConnection_var& oConnections)
  {
    oConnections.RemoveAll();
    return S_OK;
  }
  HRESULT ListConnectors(QorListValQorIRouConnector_var& oConnectors)
  {
    oConnectors.RemoveAll();
    return S_OK;
  }
  // Having no connection counts as success, so a caller such as the segment's remove can go
  // straight on with its own clean-up.
  HRESULT DeleteConnection()
  {
    QorIRouNetworkConnection_var c;
    if (GetConnection(c) == S_OK && c) {
      Trace(3).TraPrint(2, "--- QorRouSubObject::DeleteConnection - Network connection found.");
      QorIRouConnection_var(static_cast<QorBaseUnknown*>(c))->Delete();
    }
    return S_OK;
  }

protected:
  QorISpecObject_var Self() { return Spec(GetImpl()); }
  QorISpecObject_var Ref() { return GetRefSubObject(Self()); }
  QorISpecObject_var Father() { return QorISpecObject_var(Self() ? Self()->GetFather() : nullptr, QorAdopt); }
  // The instance, under this sub-object's product, of a reference feature.
  QorISpecObject_var Inst(const QorISpecObject_var& iReference) { return iReference ? GetInstSubObject(Father(), iReference) : iReference; }
  // Positions start at 1 and are counted per kind of value, so object 1, integer 1 and double 1 of
  // a record are different entries. Objects: "SegmentDataIN" holds support (1) and orientation
  // (2), "SegmentDataOUT" the two nodes, "NodeDataIN" the two segments and the bend radius
  // parameter (3), "NodeDataOUT" the angle parameter (1). Changing a position breaks the getters
  // and setters that share it.
  QorISpecObject_var RecordLink(const char* iRecord, int iPosition)
  {
    QorIEarlySpec_var r = Record(Ref(), iRecord, false);
    return QorISpecObject_var(r ? r->GetSpecObject(iPosition) : nullptr, QorAdopt);
  }
  // The instance of the connector pointing to the reference through iBackLink.
  QorISpecObject_var BackLinked(const char* iBackLink)
  {
    QorISpecObject_var ref = Ref();
    if (!ref) return ref;
    // The link is stored on the connector, not on the sub-object, so it has to be searched
    // backwards among the features pointing to the reference.
    for (auto& p : Pointing(ref)) {
      if (!p->IsSubTypeOf("RoutableConnector")) continue;
      // Being a connector that points here is not enough: set point connectors point to the same
      // segment through "SetPointLine", so the named attribute itself must lead to this reference.
      if (!Same(Link(p, iBackLink), ref)) continue;
      QorISpecObject_var inst = Inst(p);
      // A connector without an instance under this product is skipped and the search goes on; the
      // first one that has an instance wins.
      if (inst) return inst;
    }
    return QorISpecObject_var();
  }
  // Called after a support line or a node point has been changed, because the connection depends
  // on that geometry and has to be updated again.
  void MarkConnectionOutOfDate()
  {
    QorIRouNetworkConnection_var c;
    GetConnection(c);
    QorISpecObject_var s(static_cast<QorBaseUnknown*>(c));
    if (s) s->SetUpToDate(0);
  }
  // Removes the back-link iBackLink of the first connector pointing to this reference through it.
  void Unhook(const char* iBackLink)
  {
    QorISpecObject_var ref = Ref();
    for (auto& p : Pointing(ref)) {
      if (!p->IsSubTypeOf("RoutableConnector")) continue;
      QorISpecAttribute_var a = Attr(p, iBackLink);
      // Leaves alone the connectors that reach this reference through some other attribute, or
      // whose iBackLink names another sub-object.
      if (!a || !Same(QorISpecObject_var(a->GetSpecObject(0), QorAdopt), ref)) continue;
      p->RemoveAttribute(a);
      QorISpecAttribute_var tag = Attr(p, "TpkTag");
      if (tag) tag->SetAttrFlag(1);
      // The attribute was taken off the reference connector; this carries the change to its
      // instances.
      p->SynchronizeAllInstances(nullptr, nullptr);
      return;
    }
  }
};
QOR_IMPLEMENT_CLASS(QorRouSubObject, QorSpecObjectExt, QorKindDataExtension, "RoutableSubObject", "QorRoutable")
QOR_TIE(QorIRouSubObject, QorRouSubObject)

class QorRouSegment : public QorRouSubObject {
  // The class has no fields. Each call looks up the nodes and connectors again from the
  // reference's records and back-links, so a relinked segment is seen at once, at the price of a
  // new search per call.
  QOR_DECLARE_CLASS(QorRouSegment)
public:
  // The first three entries have fixed places, support, orientation and centre line, and are
  // appended even when empty, so users of the list must test each one. Set point connectors
  // follow, and those are appended only if they exist.
  HRESULT ListConnectors(QorListValQorIRouConnector_var& oConnectors)
  {
    oConnectors.RemoveAll();
    QorIRouLineConnector_var support, centre;
    QorIRouPlaneConnector_var orientation;
    GetSupportCtr(support);
    GetOrientationCtr(orientation);
    GetCenterLineCtr(centre);
    oConnectors.Append(QorIRouConnector_var(static_cast<QorBaseUnknown*>(support)));
    oConnectors.Append(QorIRouConnector_var(static_cast<QorBaseUnknown*>(orientation)));
    oConnectors.Append(QorIRouConnector_var(static_cast<QorBaseUnknown*>(centre)));
    // Set points are numbered 0 to 8; a connector added under a higher index would not be listed.
    for (int i = 0; i <= 8; ++i) {
      QorIRouLineConnector_var sp;
      GetSetPointLineCtr(i, sp);
      if (sp) oConnectors.Append(QorIRouConnector_var(static_cast<QorBaseUnknown*>(sp)));
    }
    return S_OK;
  }
  // Collects the connection this segment names itself, then the network connections that point to
  // any of its connectors. The first kind is found from the segment, the second only by searching
  // backwards from the connectors.
  HRESULT ListConnections(QorListValQorIRouConnection_var& oConnections)
  {
    oConnections.RemoveAll();
    QorIRouNetworkConnection_var own;
    GetConnection(own);
    if (own) oConnections.Append(QorIRouConnection_var(static_cast<QorBaseUnknown*>(own)));
    QorListValQorIRouConnector_var ctrs;
    ListConnectors(ctrs);
    for (int i = 1; i <= ctrs.Size(); ++i) {
      if (!ctrs[i]) continue;
      // Connections such as the branch store the reference of the connector they use, so the
      // search starts from the reference and not from the instance in the list.
      for (auto& p : Pointing(GetRefSubObject(Spec(ctrs[i])))) {
        QorIRouConnection_var c(static_cast<QorBaseUnknown*>(p));
        if (!c || !p->IsSubTypeOf("RoutableNetworkConnection")) continue;
        bool known = false;
        // One connection can point to several connectors of the same segment, or be the segment's
        // own as well. If it points to both support and orientation it is met twice, and this test
        // keeps one entry.
        for (int k = 1; k <= oConnections.Size() && !known; ++k) known = Same(oConnections[k], c);
        if (!known) oConnections.Append(c);
      }
    }
    return S_OK;
  }
  // The handles come back empty for positions that are not filled, still with S_OK. InsertNode
  // relies on the order: position 1 is the node before the segment, position 2 the node after it.
  HRESULT GetNodes(QorIRouNode_var& oNode1, QorIRouNode_var& oNode2)
  {
    oNode1 = QorIRouNode_var(Inst(RecordLink("SegmentDataOUT", 1)).Ptr());
    oNode2 = QorIRouNode_var(Inst(RecordLink("SegmentDataOUT", 2)).Ptr());
    return S_OK;
  }
  HRESULT GetSupportCtr(QorIRouLineConnector_var& oConnector)
  {
    oConnector = QorIRouLineConnector_var(Inst(RecordLink("SegmentDataIN", 1)).Ptr());
    return S_OK;
  }
  // Without a support connector the result is S_OK and oLine keeps what the caller put in it. The
  // orientation plane, the centre line and the set point lines are read in the same way.
  HRESULT GetSupportLine(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorIRouLineConnector_var c;
    GetSupportCtr(c);
    return c ? c->GetLine(iAxis, oLine) : S_OK;
  }
  HRESULT SetSupportLine(const QorIMovable_var& iAxis, const QorMathLine& iLine)
  {
    QorIRouLineConnector_var c;
    GetSupportCtr(c);
    if (!c) return S_OK;
    HRESULT rc = c->SetLine(iAxis, iLine);
    // Done only once the connector has accepted the line; a refused change must not trigger an
    // update of the connection.
    if (rc == S_OK) MarkConnectionOutOfDate();
    return rc;
  }
  HRESULT GetOrientationCtr(QorIRouPlaneConnector_var& oConnector)
  {
    oConnector = QorIRouPlaneConnector_var(Inst(RecordLink("SegmentDataIN", 2)).Ptr());
    return S_OK;
  }
  HRESULT GetOrientationPlane(const QorIMovable_var& iAxis, QorMathPlane& oPlane)
  {
    QorIRouPlaneConnector_var c;
    GetOrientationCtr(c);
    return c ? c->GetPlane(iAxis, oPlane) : S_OK;
  }
  HRESULT SetOrientationPlane(const QorIMovable_var& iAxis, const QorMathPlane& iPlane)
  {
    QorIRouPlaneConnector_var c;
    GetOrientationCtr(c);
    return c ? c->SetPlane(iAxis, iPlane) : S_OK;
  }
  HRESULT GetCenterLineCtr(QorIRouLineConnector_var& oConnector)
  {
    oConnector = QorIRouLineConnector_var(BackLinked("FromSegment").Ptr());
    return S_OK;
  }
  HRESULT GetCenterLine(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorIRouLineConnector_var c;
    GetCenterLineCtr(c);
    return c ? c->GetLine(iAxis, oLine) : S_OK;
  }
  HRESULT SetCenterLine(const QorIMovable_var& iAxis, const QorMathLine& iLine)
  {
    QorIRouLineConnector_var c;
    GetCenterLineCtr(c);
    return c ? c->SetLine(iAxis, iLine) : S_OK;
  }
  // Returns the existing connector for this index if there is one, so repeated calls do not pile
  // up duplicates. Otherwise the section works out where the line of set point iIndex runs, a
  // connector is created there, and it is named and linked so that GetSetPointLineCtr finds it
  // next time. When creation fails the result is S_OK with an empty handle.
  HRESULT AddSetPointLineCtr(int iIndex, QorIRouLineConnector_var& oConnector)
  {
    GetSetPointLineCtr(iIndex, oConnector);
    if (oConnector) return S_OK;
    QorISpecObject_var product = Father();
    QorIRouString_var string(product.Ptr());
    QorIRouSection_var section;
    if (string) string->GetSection(section);
    QorMathLine support;
    QorMathPlane plane;
    // The value used when the segment has no "SegmentDataIN" record, since GetSectionSetPoint then
    // leaves its argument alone. The zeros on the next line serve the same purpose for the section
    // position.
    int setPoint = 4;
    double x = 0, y = 0, angle = 0;
    GetSupportLine(QorIMovable_var(), support);
    GetOrientationPlane(QorIMovable_var(), plane);
    GetSectionSetPoint(setPoint);
    GetSectionPosition(x, y, angle);
    // Without a section there are no offsets to apply, so the new connector lies on the support
    // line itself.
    QorMathLine line = support;
    if (section) section->GetSetPointLine(support, plane, setPoint, x, y, angle, iIndex, QorIMovable_var(), line);
    QorIRouConnectable_var connectable(static_cast<QorBaseUnknown*>(product));
    QorBaseUnknown_var made;
    if (!connectable || connectable->AddConnector(QorIMovable_var(), line, made) != S_OK) return S_OK;
    // The name is the key of the later search and has to be built exactly as in
    // GetSetPointLineCtr: index 4 gives "SetPointLineCtr4".
    std::string name = "SetPointLineCtr" + std::to_string(iIndex);
    QorISpecObject_var ctr(made.Ptr()), ref = GetRefSubObject(ctr);
    if (ctr) ctr->SetName(name.c_str());
    // The search runs over references and compares their names, so naming the instance alone would
    // leave the connector unfindable.
    if (ref) ref->SetName(name.c_str());
    Trace(2).TraPrint(2, "AddSetPointLineCtr SetPointLineCtrName=" + name);
    QorISpecAttribute_var a = EnsureAttr(ref, "SetPointLine");
    // Links to the segment's reference, because the lookup compares the link with the reference
    // and not with an instance.
    if (a) a->SetSpecObject(Ref(), 0, 0, 0);
    if (ref) ref->SynchronizeAllInstances(nullptr, nullptr);
    oConnector = QorIRouLineConnector_var(made.Ptr());
    return S_OK;
  }
  HRESULT GetSetPointLineCtr(const int& iIndex, QorIRouLineConnector_var& oConnector)
  {
    // Emptied first, so that a miss is seen as an empty handle even if the caller reuses one from
    // an earlier index.
    oConnector = QorIRouLineConnector_var();
    std::string name = "SetPointLineCtr" + std::to_string(iIndex);
    QorISpecObject_var ref = Ref();
    for (auto& p : Pointing(ref)) {
      if (!p->IsSubTypeOf("RoutableConnector") || !Same(Link(p, "SetPointLine"), ref)) continue;
      // The link is the same for all set point connectors of a segment; only the name tells one
      // index from another.
      if (p->GetName().ToUtf8() != name) continue;
      QorISpecObject_var inst = Inst(p);
      if (inst) {
        oConnector = QorIRouLineConnector_var(inst.Ptr());
        return S_OK;
      }
    }
    return S_OK;
  }
  HRESULT GetSetPointLine(const int& iIndex, const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorIRouLineConnector_var c;
    GetSetPointLineCtr(iIndex, c);
    return c ? c->GetLine(iAxis, oLine) : S_OK;
  }
  // Leaves oSetPoint untouched when there is no record, so the caller must preset a default: 4 in
  // AddSetPointLineCtr and GetVisuPlane, 7 in InsertNode.
  HRESULT GetSectionSetPoint(int& oSetPoint)
  {
    QorIEarlySpec_var r = Record(Ref(), "SegmentDataIN", false);
    if (r) oSetPoint = r->GetInteger(1);
    return S_OK;
  }
  HRESULT SetSectionSetPoint(int iSetPoint)
  {
    QorIEarlySpec_var r = Record(Ref(), "SegmentDataIN", true);
    if (!r) return S_OK;
    r->SetInteger(iSetPoint, 1);
    // The value is written on the reference; synchronizing makes the instances follow it.
    Ref()->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  // As with the set point, the three values are left as the caller set them when there is no
  // record.
  HRESULT GetSectionPosition(double& oX, double& oY, double& oAngle)
  {
    QorIEarlySpec_var r = Record(Ref(), "SegmentDataIN", false);
    if (!r) return S_OK;
    oX = r->GetDouble(1);
    oY = r->GetDouble(2);
    oAngle = r->GetDouble(3);
    return S_OK;
  }
  HRESULT SetSectionPosition(double iX, double iY, double iAngle)
  {
    QorIEarlySpec_var r = Record(Ref(), "SegmentDataIN", true);
    // All or nothing: one value that is infinite or not a number stops the write of all three, so
    // the record never gets a half-changed position from this method. The call still returns S_OK.
    if (!r || !std::isfinite(iX) || !std::isfinite(iY) || !std::isfinite(iAngle)) return S_OK;
    r->SetDouble(iX, 1);
    r->SetDouble(iY, 2);
    r->SetDouble(iAngle, 3);
    Ref()->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  // The parameters belong to the section, not to the segment; a segment without a section gives an
  // empty list.
  HRESULT ListParams(QorListValQorBaseUnknown_var& oParameters)
  {
    oParameters.RemoveAll();
    QorIRouSection_var s = GetSegmentSection(QorIRouSegment_var(GetImpl()));
    if (s) s->ListParams(oParameters);
    return S_OK;
  }
  // The connectables at the other ends of the connections of the support, centre-line and orientation
  // connectors, in the order found (a product may come more than once). The segment's own connectors,
  // which a connection lists beside its master, are not other ends.
  HRESULT GetConnectedProduct(QorListValQorBaseUnknown_var& oProducts)
  {
    oProducts.RemoveAll();
    QorIRouLineConnector_var support, center;
    QorIRouPlaneConnector_var orientation;
    GetSupportCtr(support);
    GetCenterLineCtr(center);
    GetOrientationCtr(orientation);
    // Plain pointers borrowed from the three handles above, which must stay in scope while the
    // array is used. An entry is null when the segment has no such connector.
    QorBaseUnknown* entries[] = {support, center, orientation};
    // Kept as references and compared as references, so that a connection naming the reference of
    // a connector still matches the instance held here.
    std::vector<QorISpecObject_var> mine;
    for (QorBaseUnknown* entry : entries)
      if (entry) mine.push_back(GetRefSubObject(Spec(entry)));
    auto isMine = [&](QorBaseUnknown* c) {
      QorISpecObject_var r = GetRefSubObject(Spec(c));
      for (auto& m : mine)
        if (Same(m, r)) return true;
      return false;
    };
    for (QorBaseUnknown* entry : entries) {
      QorIConnector_var c(entry);
      if (!c) continue;
      QorISpecObject_var own(c->GetConnectable(), QorAdopt);
      if (!own) continue;
      // The two lists obtained in this loop are freed by this method: ends after each connection,
      // connections after each entry. An early return added in between would leak them.
      QorListValQorBaseUnknown_var* connections = c->ListConnections();
      for (int i = 1; connections && i <= connections->Size(); ++i) {
        QorIConnection_var cnx((*connections)[i].Ptr());
        QorListValQorBaseUnknown_var* ends = cnx ? cnx->ListConnectors() : nullptr;
        for (int j = 1; ends && j <= ends->Size(); ++j) {
          QorIConnector_var other((*ends)[j].Ptr());
          // A connection lists both sides, so without this test the segment's own product would be
          // reported as connected to itself.
          if (!other || isMine(other)) continue;
          QorISpecObject_var product(other->GetConnectable(), QorAdopt);
          if (product) oProducts.Append(QorBaseUnknown_var(product.Ptr()));
        }
        delete ends;
      }
      delete connections;
    }
    return S_OK;
  }
  // Gives a plane across the section near iPoint, with its origin on the line of set point 4 and
  // its axes towards those of set points 3 and 1, and returns the line of set point 4 in oLine.
  // Without a section it falls back to a plane through the support line's origin, perpendicular to
  // the line, and returns S_FALSE; iPoint is not used then.
  HRESULT GetVisuPlane(const QorMathPoint& iPoint, QorMathPlane& oPlane, QorMathLine& oLine)
  {
    QorIRouSection_var section = GetSegmentSection(QorIRouSegment_var(GetImpl()));
    QorMathLine support;
    GetSupportLine(QorIMovable_var(), support);
    if (!section) {
      oLine = support;
      oPlane = QorMathPlane(support.GetOrigin(), Vec(support.GetDirection()));
      return S_FALSE;
    }
    QorMathPlane plane;
    int setPoint = 4;
    double x = 0, y = 0, angle = 0;
    GetOrientationPlane(QorIMovable_var(), plane);
    GetSectionSetPoint(setPoint);
    GetSectionPosition(x, y, angle);
    QorMathLine l4, l3, l1;
    section->GetSetPointLine(support, plane, setPoint, x, y, angle, 4, QorIMovable_var(), l4);
    section->GetSetPointLine(support, plane, setPoint, x, y, angle, 3, QorIMovable_var(), l3);
    section->GetSetPointLine(support, plane, setPoint, x, y, angle, 1, QorIMovable_var(), l1);
    oLine = l4;
    QorMathPoint p4, p3, p1;
    // Projecting the same point on the three lines gives the three corners of the frame at the
    // level of iPoint. With feet p4 = (0,0,0), p3 = (50,0,0) and p1 = (0,50,0), the plane starts
    // at p4 with axes along x and y.
    l4.Projection(iPoint, &p4);
    l3.Projection(iPoint, &p3);
    l1.Projection(iPoint, &p1);
    QorMathVector a = p3 - p4, b = p1 - p4;
    // Two feet that coincide give a zero vector, from which no direction can be made. oLine is
    // already set at this point, oPlane is not.
    if (a.Norm() == 0 || b.Norm() == 0) return E_FAIL;
    oPlane = QorMathPlane(p4, QorMathDirection(a), QorMathDirection(b));
    return S_OK;
  }
  // S_OK when a forward piece of centre line is left between the turns at both ends. t1 is where
  // the straight part begins, after the turn at node 1, and t2 where it ends, before the turn at
  // node 2.
  HRESULT IsSelectable()
  {
    QorMathLine fwd;
    GetForwardSupportLine(QorIMovable_var(), fwd);
    QorIRouNode_var n1, n2;
    GetNodes(n1, n2);
    if (!n1 || !n2) return E_FAIL;
    QorMathPoint t1, t2, u;
    QorRouNodeGeomStatus st;
    // Kind 1 checks the turns on the centre lines with the bend radius itself; kind 0 would use
    // the support lines.
    int kind = 1, pos = 1;
    n1->GetNodePosition(pos);
    // Position 1 is a node inside the string, which has a turn that must fit. The first or last
    // node has none, so its centre-line point is taken instead.
    if (pos == 1) {
      if (n1->HasValidTurn(kind, QorIMovable_var(), u, t1, st) != S_OK || st != TurnFits) return E_FAIL;
    } else {
      n1->GetCenterLinePoint(QorIMovable_var(), u, t1, st);
    }
    n2->GetNodePosition(pos);
    if (pos == 1) {
      if (n2->HasValidTurn(kind, QorIMovable_var(), t2, u, st) != S_OK || st != TurnFits) return E_FAIL;
    } else {
      n2->GetCenterLinePoint(QorIMovable_var(), t2, u, st);
    }
    // Measures the remaining length along the segment. Along x, with t1 at 100 and t2 at 900, the
    // product is 800 and the segment is selectable; with t1 at 600 and t2 at 400 it is -200, the
    // turns overlap, and the result is E_FAIL. A length of zero fails too.
    return (t2 - t1).Dot(Vec(fwd.GetDirection())) > 0 ? S_OK : E_FAIL;
  }
  // The support line with its stored direction; nothing here turns it to run from node 1 to node
  // 2, which is why GetLimitedCenterLine checks the order of the nodes itself.
  HRESULT GetForwardSupportLine(const QorIMovable_var& iAxis, QorMathLine& oLine) { return GetSupportLine(iAxis, oLine); }
  // The piece of support line between the two node points. HasValidTurn uses it to see how much
  // length a turn has to fit in, so both nodes are required.
  HRESULT GetLimitedSupportLine(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorMathLine fwd;
    QorIRouNode_var n1, n2;
    GetNodes(n1, n2);
    QorMathPoint p1, p2;
    if (!n1 || !n2 || GetForwardSupportLine(iAxis, fwd) != S_OK || n1->GetPoint(iAxis, p1) != S_OK ||
        n2->GetPoint(iAxis, p2) != S_OK)
      return E_FAIL;
    return QorRouLimitedLine(fwd.GetDirection(), p1, p2, oLine) ? S_OK : E_FAIL;
  }
  HRESULT GetLimitedCenterLine(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorMathLine fwd;
    QorIRouNode_var n1, n2;
    GetNodes(n1, n2);
    QorMathPoint p1, p2;
    if (!n1 || !n2 || GetForwardSupportLine(iAxis, fwd) != S_OK || n1->GetPoint(iAxis, p1) != S_OK ||
        n2->GetPoint(iAxis, p2) != S_OK)
      return E_FAIL;
    QorMathVector d = Vec(fwd.GetDirection());
    QorIRouNode_var f = n1, g = n2;
    // Makes f the node that comes first along the direction. With direction (1,0,0), p1 at x =
    // 1000 and p2 at x = 0 the product is -1000, so f becomes node 2. The negated test also swaps
    // when the product is zero or not a number.
    if (!((p2 - p1).Dot(d) > 0)) std::swap(f, g);
    QorMathPoint c1, c2, u;
    QorRouNodeGeomStatus st;
    // The second point of a node lies on the centre line leaving it, the first on the one
    // arriving. The piece therefore runs from the second point of f to the first point of g.
    f->GetCenterLinePoint(iAxis, u, c1, st);
    g->GetCenterLinePoint(iAxis, c2, u, st);
    return QorRouLimitedLine(fwd.GetDirection(), c1, c2, oLine) ? S_OK : E_FAIL;
  }
  HRESULT GetTurnLimitedCenterLine(const QorIMovable_var& iAxis, QorMathLine& oLine, QorMathPointf oArcPoint[2],
                                   QorMathDirectionf oNormal[2], float oRadius[2], QorMathDirectionf oStart[2],
                                   float oStartAngle[2], float oEndAngle[2])
  {
    // Kind 1 selects the centre lines and the bend radius, kind 0 the support lines and the radius
    // derived for them.
    return TurnLimitedF(1, iAxis, oLine, oArcPoint, oNormal, oRadius, oStart, oStartAngle, oEndAngle);
  }
  HRESULT GetTurnLimitedSupportLine(const QorIMovable_var& iAxis, QorMathLine& oLine, QorMathPointf oArcPoint[2],
                                    QorMathDirectionf oNormal[2], float oRadius[2], QorMathDirectionf oStart[2],
                                    float oStartAngle[2], float oEndAngle[2])
  {
    return TurnLimitedF(0, iAxis, oLine, oArcPoint, oNormal, oRadius, oStart, oStartAngle, oEndAngle);
  }
  // The turn-limited line and the arcs of both turns in double precision.
  HRESULT GetTurnLimitedLineDbl(int iKind, const QorIMovable_var& iAxis, QorMathLine& oLine, QorRouTurnArc oArcs[2])
  {
    QorMathLine fwd;
    QorIRouNode_var n1, n2;
    GetNodes(n1, n2);
    if (!n1 || !n2 || GetForwardSupportLine(iAxis, fwd) != S_OK) return E_FAIL;
    QorMathPoint t1, t2;
    // At node 1 this segment leaves the turn, at node 2 it enters one, hence the opposite flags;
    // swapping them would take the tangent points on the neighbouring segments.
    if (!EndPoint(n1, iKind, iAxis, false, t1) || !EndPoint(n2, iKind, iAxis, true, t2)) return E_FAIL;
    if (!QorRouTurnLimitedLine(fwd.GetDirection(), t1, t2, oLine)) return E_FAIL;
    return NodeArc(iKind, iAxis, true, n1, t1, oArcs[0]) == S_OK && NodeArc(iKind, iAxis, false, n2, t2, oArcs[1]) == S_OK
               ? S_OK
               : E_FAIL;
  }
  HRESULT InsertNode(const QorIMovable_var& iAxis, const QorMathPoint& iPoint, QorIRouNode_var& oNode,
                     QorIRouSegment_var& oSegment);
  void remove(int iMode) override
  {
    QorISpecObject_var self = Self();
    // Instances skip this and go to the base class alone. For the reference, the centre-line
    // connector's link to it must be cut while the segment still exists, since Unhook finds the
    // connector through that link.
    if (self && IsRefSubObject(self) && DeleteConnection() == S_OK) Unhook("FromSegment");
    QorSpecObjectExt::remove(iMode);
  }

private:
  // The turn's tangent point at a node (iAtEnd: the node ending this segment), or the node's point.
  static bool EndPoint(const QorIRouNode_var& n, int iKind, const QorIMovable_var& iAxis, bool iAtEnd, QorMathPoint& oT)
  {
    unsigned char extremity = 0;
    n->IsExtremity(extremity);
    QorMathPoint a, b;
    QorRouNodeGeomStatus st = QorRouGeomStatusNone;
    // An end node has no turn: on the support side the line simply stops at the node's point.
    if (extremity && iKind == 0) return n->GetPoint(iAxis, oT) == S_OK;
    if (extremity && iKind == 1) {
      n->GetCenterLinePoint(iAxis, a, b, st);
      // Of the pair of points, a belongs to the segment arriving at the node and b to the one
      // leaving it.
      oT = iAtEnd ? a : b;
      return true;
    }
    int kind = iKind;
    n->HasValidTurn(kind, iAxis, a, b, st);
    // The status alone decides. HasValidTurn resets it before doing anything else and sets it
    // again only when the turn was really checked, so its failures land here as well.
    if (st != TurnFits) return false;
    oT = iAtEnd ? a : b;
    return true;
  }
  static HRESULT NodeArc(int iKind, const QorIMovable_var& iAxis, bool iFirstNode, const QorIRouNode_var& n,
                         const QorMathPoint& iT, QorRouTurnArc& oArc)
  {
    QorIRouSegment_var s1, s2;
    n->GetSegments(s1, s2);
    // At an end of the string there is no arc to describe. A default arc centred on the line's end
    // is returned as success, so that the caller still has a point for that side.
    if (!s1 || !s2) {
      oArc = QorRouTurnArc();
      oArc.center = iT;
      return S_OK;
    }
    QorMathLine l1, l2;
    if (s1->GetForwardSupportLine(iAxis, l1) != S_OK || s2->GetForwardSupportLine(iAxis, l2) != S_OK) return E_FAIL;
    // The radius must match the kind of line: the bend radius applies to the centre line, while
    // the support line runs beside it and has its own derived radius.
    double r = 0;
    if (iKind)
      n->GetBendRadius(r);
    else
      n->GetSupportBendRadius(r);
    oArc = QorRouNodeArc(l1.GetDirection(), l2.GetDirection(), iFirstNode, iT, r);
    return S_OK;
  }
  HRESULT TurnLimitedF(int iKind, const QorIMovable_var& iAxis, QorMathLine& oLine, QorMathPointf oArcPoint[2],
                       QorMathDirectionf oNormal[2], float oRadius[2], QorMathDirectionf oStart[2], float oStartAngle[2],
                       float oEndAngle[2])
  {
    QorRouTurnArc arcs[2];
    // Everything is computed in double precision and narrowed to float at the end. On failure none
    // of the arc arrays has been written.
    if (GetTurnLimitedLineDbl(iKind, iAxis, oLine, arcs) != S_OK) return E_FAIL;
    for (int i = 0; i < 2; ++i) {
      oArcPoint[i] = QorMathPointf(arcs[i].center);
      oNormal[i] = QorMathDirectionf(arcs[i].normal);
      oRadius[i] = float(arcs[i].radius);
      oStart[i] = QorMathDirectionf(arcs[i].startDirection);
      oStartAngle[i] = float(arcs[i].startAngle);
      oEndAngle[i] = float(arcs[i].endAngle);
    }
    return S_OK;
  }
};
// The sub-object interface is tied again for segments, so that calls through it reach the lists
// built here and not the empty ones of the base class.
QOR_IMPLEMENT_CLASS(QorRouSegment, QorRouSubObject, QorKindDataExtension, "RoutableSegment", "QorRoutable")
QOR_TIE(QorIRouSegment, QorRouSegment)
QOR_TIE(QorIRouSubObject, QorRouSegment)
QOR_TIE(LifeCycleObject, QorRouSegment)

class QorRouNode : public QorRouSubObject {
  // Like the segment, a node has no fields and reads its links again on each call. Inner nodes
  // have two segments and a turn; extremities lack at least one segment and are the nodes that
  // Connect accepts.
  QOR_DECLARE_CLASS(QorRouNode)
public:
  // Gives one entry in all cases; it is empty when the node has no point connector.
  HRESULT ListConnectors(QorListValQorIRouConnector_var& oConnectors)
  {
    oConnectors.RemoveAll();
    QorIRouPointConnector_var p;
    GetPointCtr(p);
    oConnectors.Append(QorIRouConnector_var(static_cast<QorBaseUnknown*>(p)));
    return S_OK;
  }
  // Its own connection (it is the slave), then those whose master is its point.
  HRESULT ListConnections(QorListValQorIRouConnection_var& oConnections)
  {
    oConnections.RemoveAll();
    QorIRouNetworkConnection_var own;
    GetConnection(own);
    if (own) oConnections.Append(QorIRouConnection_var(static_cast<QorBaseUnknown*>(own)));
    QorIRouPointConnector_var point;
    GetPointCtr(point);
    for (auto& p : Pointing(GetRefSubObject(Spec(point)))) {
      QorIRouConnection_var c(static_cast<QorBaseUnknown*>(p));
      // A pointing feature that is no connection starts as known, so it skips the comparison and
      // is not appended.
      bool known = !c;
      for (int i = 1; i <= oConnections.Size() && !known; ++i) known = Same(oConnections[i], c);
      if (!known) oConnections.Append(c);
    }
    return S_OK;
  }
  // Segment 1 comes before the node and segment 2 after it, as InsertNode links them. Empty
  // handles mark the ends of a string, and the geometry methods below take them as such.
  HRESULT GetSegments(QorIRouSegment_var& oSegment1, QorIRouSegment_var& oSegment2)
  {
    oSegment1 = QorIRouSegment_var(Inst(RecordLink("NodeDataIN", 1)).Ptr());
    oSegment2 = QorIRouSegment_var(Inst(RecordLink("NodeDataIN", 2)).Ptr());
    return S_OK;
  }
  HRESULT GetPointCtr(QorIRouPointConnector_var& oConnector)
  {
    oConnector = QorIRouPointConnector_var(BackLinked("FromNode").Ptr());
    return S_OK;
  }
  // Without a point connector this returns S_OK and leaves oPoint as it was.
  HRESULT GetPoint(const QorIMovable_var& iAxis, QorMathPoint& oPoint)
  {
    QorIRouPointConnector_var c;
    GetPointCtr(c);
    return c ? c->GetPoint(iAxis, oPoint) : S_OK;
  }
  HRESULT SetPoint(const QorIMovable_var& iAxis, const QorMathPoint& iPoint)
  {
    QorIRouPointConnector_var c;
    GetPointCtr(c);
    if (!c) return S_OK;
    HRESULT rc = c->SetPoint(iAxis, iPoint);
    // The connection was computed from the old position; it is marked only after the move has
    // succeeded.
    if (rc == S_OK) MarkConnectionOutOfDate();
    return rc;
  }
  HRESULT IsExtremity(unsigned char& oFlag)
  {
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    // A node with no segment at all counts as an extremity too.
    oFlag = (!s1 || !s2) ? 1 : 0;
    return S_OK;
  }
  // The flag is left untouched when there is no record, so callers set it to 0 beforehand.
  HRESULT IsBroken(unsigned char& oFlag)
  {
    QorIEarlySpec_var r = Record(Ref(), "NodeDataOUT", false);
    if (r) oFlag = r->GetBoolean(1) ? 1 : 0;
    return S_OK;
  }
  HRESULT SetBroken(const unsigned char& iFlag)
  {
    QorIEarlySpec_var r = Record(Ref(), "NodeDataOUT", true);
    if (!r) return S_OK;
    r->SetBoolean(iFlag ? 1 : 0, 1);
    Ref()->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  // The radius on the support side that goes with the bend radius on the centre line; the two
  // differ when the centre line is offset from the support. It stays 0 for an extremity or when no
  // positive bend radius is set.
  HRESULT GetSupportBendRadius(double& oRadius)
  {
    oRadius = 0.0;
    double r = 0;
    GetBendRadius(r);
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    if (!s1 || !s2 || !(r > 0)) return S_OK;
    QorMathLine l1, l2, c1;
    s1->GetSupportLine(QorIMovable_var(), l1);
    s2->GetSupportLine(QorIMovable_var(), l2);
    // The centre line of the first segment is enough here: it is compared with that segment's
    // support line to find the offset.
    if (s1->GetCenterLine(QorIMovable_var(), c1) == E_FAIL) return E_FAIL;
    oRadius = QorRouSupportBendRadius(l1, l2, c1, r);
    return S_OK;
  }
  HRESULT GetBendRadius(double& oRadius)
  {
    QorIRweParm_var p;
    GetBendRadiusParam(p);
    // The parameter stores MKS units while the geometry uses model units; SetBendRadius applies
    // the opposite conversion. A missing parameter reads as radius 0.
    oRadius = p ? MKSToModel(p->GetValue()) : 0.0;
    return S_OK;
  }
  HRESULT GetBendRadiusParam(QorIRweParm_var& oParameter)
  {
    oParameter = QorIRweParm_var(RecordLink("NodeDataIN", 3).Ptr());
    return S_OK;
  }
  HRESULT SetBendRadius(const double& iRadius)
  {
    // Zero is accepted, while negative, infinite and not-a-number radii are refused before
    // anything is changed.
    if (!std::isfinite(iRadius) || iRadius < 0) return E_FAIL;
    QorIRweParm_var p;
    GetBendRadiusParam(p);
    if (p) {
      // An existing parameter is given the new value and not replaced, so whatever refers to it
      // stays attached.
      p->Valuate(ModelToMKS(iRadius));
    } else {
      Trace(3).TraPrint(3, "QorRouNode::SetBendRadius - attribut does not refer to a RweParm object");
      p = NewParameter(Ref(), true, "QorRouTurnRadius", ModelToMKS(iRadius));
      QorIEarlySpec_var r = Record(Ref(), "NodeDataIN", true);
      // Returns S_OK although the radius has not been stored: either no parameter could be made or
      // there is no record to link it from.
      if (!p || !r) return S_OK;
      r->SetSpecObject(p, 3, 0, 0);
    }
    Ref()->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  // In radians, as the parameter holds it; no unit conversion is made here, in contrast to the
  // bend radius.
  HRESULT GetAngle(double& oAngle)
  {
    QorIRweParm_var p;
    GetAngleParam(p);
    oAngle = p ? p->GetValue() : 0.0;
    return S_OK;
  }
  HRESULT GetAngleParam(QorIRweParm_var& oParameter)
  {
    oParameter = QorIRweParm_var(RecordLink("NodeDataOUT", 1).Ptr());
    return S_OK;
  }
  HRESULT SetAngle(const double& iAngle)
  {
    // Unlike the radius, a negative angle is accepted.
    if (!std::isfinite(iAngle)) return E_FAIL;
    QorIRweParm_var p;
    GetAngleParam(p);
    if (p) {
      p->Valuate(iAngle);
    } else {
      p = NewParameter(Ref(), false, "QorRouAngle", iAngle);
      QorIEarlySpec_var r = Record(Ref(), "NodeDataOUT", true);
      if (!p || !r) return S_OK;
      r->SetSpecObject(p, 1, 0, 0);
    }
    Ref()->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  // Recomputes the turn angle from the geometry and stores it, going by the status and not by the
  // return code of CalculateAngle. A broken node reports SuprtLinesSkew with angle 0, so its
  // parameter is set to 0; the link is cleared only when no angle could be computed.
  HRESULT SetAngleParam()
  {
    double a = 0;
    QorRouNodeGeomStatus st = AngleNotComputed;
    CalculateAngle(a, st);
    if (st == AngleNotComputed) {
      QorIEarlySpec_var r = Record(Ref(), "NodeDataOUT", false);
      if (r) r->SetSpecObject(nullptr, 1, 0, 0);
      return S_OK;
    }
    // CalculateAngle works in degrees and the parameter in radians: 90 becomes about 1.5708.
    return SetAngle(a * QorDegreeToRadian);
  }
  // 0 for the first node of the string, 2 for the last, 1 otherwise. In a string of four nodes the
  // first gives 0, the fourth 2, and the two between them 1. An extremity that is not found in its
  // string also keeps 1.
  HRESULT GetNodePosition(int& oPosition)
  {
    oPosition = 1;
    unsigned char extremity = 0;
    IsExtremity(extremity);
    // Inner nodes are answered here, which spares listing the whole string for them.
    if (!extremity) return S_OK;
    QorIRouString_var string(Father().Ptr());
    if (!string) return S_OK;
    QorListValQorIRouNode_var nodes;
    string->ListNodes(nodes);
    for (int i = 1; i <= nodes.Size(); ++i)
      if (Same(nodes[i], GetImpl())) {
        if (i == 1) oPosition = 0;
        else if (i == nodes.Size()) oPosition = 2;
        break;
      }
    return S_OK;
  }
  HRESULT ListParams(QorListValQorBaseUnknown_var& oParameters)
  {
    oParameters.RemoveAll();
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    QorListValQorBaseUnknown_var segment;
    // The section parameters are taken from one neighbour, the second being asked only when there
    // is no first. The node's own angle and radius follow them.
    if (s1) s1->ListParams(segment);
    else if (s2) s2->ListParams(segment);
    for (int i = 1; i <= segment.Size(); ++i) oParameters.Append(segment[i]);
    QorIRweParm_var angle, radius;
    GetAngleParam(angle);
    GetBendRadiusParam(radius);
    if (angle) oParameters.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(angle)));
    if (radius) oParameters.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(radius)));
    return S_OK;
  }
  // This node's segments, then those of other strings that meet it through connections.
  HRESULT ListConnectedSegments(QorListValQorIRouSegment_var& oSegments, QorListValQorIRouNode_var& oNodes)
  {
    ListExternalConnectedSegments(oSegments, oNodes);
    QorIRouNode_var self(GetImpl());
    // The two lists run in parallel: the segment at position i belongs to the node at position i.
    int iN = oNodes.Locate(self);
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    for (auto& s : {s1, s2}) {
      if (!s) continue;
      int is = oSegments.Locate(s);
      // A segment is left out only if it already stands beside this node. When the node is first
      // found at 2 and the segment at 2, the pair is known; a segment found at 3 is appended
      // together with the node.
      if (is == 0 || iN == 0 || is != iN) {
        oSegments.Append(s);
        oNodes.Append(self);
      }
    }
    return S_OK;
  }
  // Walks the connections reachable from this node; work-list elements that are no network connection
  // are dropped.
  HRESULT ListExternalConnectedSegments(QorListValQorIRouSegment_var& oSegments, QorListValQorIRouNode_var& oNodes)
  {
    oSegments.RemoveAll();
    oNodes.RemoveAll();
    // All points are read relative to this string's own product, so nodes of different strings can
    // be compared by distance.
    QorIMovable_var axis(Father().Ptr());
    QorMathPoint p0;
    GetPoint(axis, p0);
    QorListValQorIRouConnection_var work, visited;
    ListConnections(work);
    // The walk ends when no unvisited connection is left; the counter is an upper bound in case
    // the list keeps being refilled.
    for (int guard = 0; work.Size() > 0 && guard < 100000; ++guard) {
      QorIRouConnection_var c = work[1];
      work.RemovePosition(1);
      QorIRouNetworkConnection_var nc(static_cast<QorBaseUnknown*>(c));
      if (!nc) continue;
      auto more = [&](const QorIRouNode_var& n) {
        QorListValQorIRouConnection_var l;
        if (n) n->ListConnections(l);
        for (int i = 1; i <= l.Size(); ++i) work.Append(l[i]);
      };
      QorIRouNode_var slave, master;
      nc->GetSlaveNode(slave);
      more(slave);
      QorIRouEndConnection_var end(static_cast<QorBaseUnknown*>(c));
      // Only an end connection has a master node to continue from. For other kinds master stays
      // empty and adds nothing.
      if (end) end->GetMasterNode(master);
      more(master);
      if (!visited.Locate(c)) visited.Append(c);
      // Drops what has been visited and the later copies of duplicates. It runs backwards so that
      // a removal does not shift entries still to be tested. With work = A, B, A and B visited,
      // the third entry goes as a duplicate, the second as visited, and A remains once.
      for (int i = work.Size(); i >= 1; --i)
        if (visited.Locate(work[i]) || work.Locate(work[i]) != i) work.RemovePosition(i);
    }
    auto pair = [&](const QorIRouSegment_var& s, const QorIRouNode_var& n) {
      int is = oSegments.Locate(s), in = oNodes.Locate(n);
      if (is && in && is == in) return;
      oSegments.Append(s);
      oNodes.Append(n);
    };
    auto near = [&](const QorIRouNode_var& n) {
      QorMathPoint q;
      // The walk can lead along chains of connections to nodes elsewhere; only those within 0.001
      // of this node's point are considered to meet it.
      return n && n->GetPoint(axis, q) == S_OK && (q - p0).Norm() <= 0.001;
    };
    for (int i = 1; i <= visited.Size(); ++i) {
      QorIRouSegment_var ms;
      QorIRouNode_var mn;
      QorIRouEndConnection_var end(static_cast<QorBaseUnknown*>(visited[i]));
      QorIRouBranchConnection_var branch(static_cast<QorBaseUnknown*>(visited[i]));
      if (end) {
        end->GetMasterSegment(ms);
        end->GetMasterNode(mn);
      } else if (branch) {
        branch->GetMasterSegment(ms);
      }
      // A branch has a master segment but no master node, since it joins somewhere along the line.
      // It is listed with an empty node so that the lists stay in step.
      if (!mn || near(mn)) pair(ms, mn);
      // No test is needed: elements that are not network connections were dropped before reaching
      // the visited list.
      QorIRouNetworkConnection_var nc(static_cast<QorBaseUnknown*>(visited[i]));
      QorIRouSegment_var ss;
      QorIRouNode_var sn;
      nc->GetSlaveSegment(ss);
      nc->GetSlaveNode(sn);
      if (sn && near(sn)) pair(ss, sn);
    }
    return S_OK;
  }
  // The return code is S_OK in all cases; whether the points are usable is told by oStatus.
  // oPoint1 belongs to the centre line of segment 1 and oPoint2 to that of segment 2.
  HRESULT GetCenterLinePoint(const QorIMovable_var& iAxis, QorMathPoint& oPoint1, QorMathPoint& oPoint2,
                             QorRouNodeGeomStatus& oStatus)
  {
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    QorMathLine l1, c1, l2, c2;
    QorMathPoint p;
    GetPoint(iAxis, p);
    if (s1) {
      s1->GetSupportLine(iAxis, l1);
      s1->GetCenterLine(iAxis, c1);
    }
    if (s2) {
      s2->GetSupportLine(iAxis, l2);
      s2->GetCenterLine(iAxis, c2);
    }
    // A missing segment is passed as null and not as a default line, which would be taken for real
    // geometry.
    oStatus = QorRouCenterLinesPoint(s1 ? &l1 : nullptr, s1 ? &c1 : nullptr, s2 ? &l2 : nullptr, s2 ? &c2 : nullptr, p,
                                     oPoint1, oPoint2);
    return S_OK;
  }
  HRESULT GetSupportLinePoint(const QorIMovable_var& iAxis, QorMathPoint& oPoint1, QorMathPoint& oPoint2,
                              QorRouNodeGeomStatus& oStatus)
  {
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    QorMathLine l1, l2;
    QorMathPoint p;
    GetPoint(iAxis, p);
    if (s1) s1->GetSupportLine(iAxis, l1);
    if (s2) s2->GetSupportLine(iAxis, l2);
    unsigned char broken = 0;
    IsBroken(broken);
    oStatus = QorRouSupportLinesPoint(s1 ? &l1 : nullptr, s2 ? &l2 : nullptr, p, broken != 0, oPoint1, oPoint2);
    return S_OK;
  }
  // S_OK means that the turn could be checked, not that it fits: callers must also look for
  // TurnFits in oStatus. On E_FAIL the tangent points are left unchanged.
  HRESULT HasValidTurn(const int& iKind, const QorIMovable_var& iAxis, QorMathPoint& oTangentPoint1,
                       QorMathPoint& oTangentPoint2, QorRouNodeGeomStatus& oStatus)
  {
    oStatus = QorRouGeomStatusNone;
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    if (!s1 || !s2 || (iKind != 0 && iKind != 1)) return E_FAIL;
    QorMathLine a, b;
    double r = 0;
    HRESULT ra, rb;
    if (iKind == 0) {
      // The lines are cut at the nodes first, because a turn has to fit in the length that is
      // there and not on an endless line.
      ra = s1->GetLimitedSupportLine(iAxis, a);
      rb = s2->GetLimitedSupportLine(iAxis, b);
      GetSupportBendRadius(r);
    } else {
      ra = s1->GetLimitedCenterLine(iAxis, a);
      rb = s2->GetLimitedCenterLine(iAxis, b);
      GetBendRadius(r);
    }
    if (ra != S_OK || rb != S_OK) return E_FAIL;
    oStatus = QorRouSegmentsStringServices::CheckTurnRadius(a, b, r, oTangentPoint1, oTangentPoint2);
    return S_OK;
  }
  // The turn angle in degrees. Inside a string it is taken between the two segments; at an
  // extremity, between the master line of the connection and the single segment. An extremity
  // without a connection has no angle and fails with AngleNotComputed.
  HRESULT CalculateAngle(double& oAngle, QorRouNodeGeomStatus& oStatus)
  {
    oAngle = 0.0;
    oStatus = AngleNotComputed;
    unsigned char broken = 0;
    IsBroken(broken);
    if (broken) {
      // At a broken node the two lines do not meet, so there is no turn angle. The distinct status
      // lets SetAngleParam tell this from a failed computation.
      oStatus = SuprtLinesSkew;
      return E_FAIL;
    }
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    QorMathLine l1, l2;
    if (s1 && s2) {
      if (s1->GetForwardSupportLine(QorIMovable_var(), l1) != S_OK || s2->GetForwardSupportLine(QorIMovable_var(), l2) != S_OK)
        return E_FAIL;
      oAngle = QorRouTurnAngle(l1.GetDirection(), l2.GetDirection());
    } else {
      QorIRouNetworkConnection_var c;
      GetConnection(c);
      QorIRouSegment_var s = s1 ? s1 : s2;
      if (!c || !s || c->GetMasterLine(QorIMovable_var(), l1) != S_OK ||
          s->GetForwardSupportLine(QorIMovable_var(), l2) != S_OK)
        return E_FAIL;
      QorIRouNode_var n1, n2;
      s->GetNodes(n1, n2);
      QorMathDirection d2 = l2.GetDirection();
      // The direction must lead from this node into the string. If the node ends a segment running
      // along (1,0,0), the way in is (-1,0,0).
      if (Same(n2, GetImpl())) d2 = QorMathDirection(-d2.GetX(), -d2.GetY(), -d2.GetZ());
      oAngle = QorRouTurnAngle(l1.GetDirection(), d2);
    }
    // Keeps an infinite or not-a-number result out of the parameter; the status is still
    // AngleNotComputed here, so SetAngleParam clears the link.
    if (!std::isfinite(oAngle)) {
      oAngle = 0.0;
      return E_FAIL;
    }
    oStatus = SuprtLinesInt;
    return S_OK;
  }
  // For a broken node between two segments, a route that bridges the gap; in all other cases just
  // the node's point, which is added to whatever oRoute already holds.
  HRESULT GetSmartRoute(QorListValQorMathPoint& oRoute)
  {
    unsigned char broken = 0;
    IsBroken(broken);
    QorIRouSegment_var s1, s2;
    GetSegments(s1, s2);
    if (broken && s1 && s2) {
      QorMathLine l1, l2;
      s1->GetSupportLine(QorIMovable_var(), l1);
      s2->GetSupportLine(QorIMovable_var(), l2);
      QorMathDirection d2 = l2.GetDirection();
      int mode[2] = {2, 0};
      // The second direction is reversed so that, with segments running in string order, both ends
      // face the gap to be bridged.
      QorRouSegmentsStringServices::SmartRoute(l1.GetOrigin(), l1.GetDirection(), l2.GetOrigin(),
                                               QorMathDirection(-d2.GetX(), -d2.GetY(), -d2.GetZ()), 0, mode,
                                               (l2.GetOrigin() - l1.GetOrigin()).Norm(), oRoute);
      return S_OK;
    }
    QorMathPoint p;
    GetPoint(QorIMovable_var(), p);
    oRoute.Append(p);
    return S_OK;
  }
  HRESULT ConnectToProduct(const QorBaseUnknown_var& iAlignmentCtr, const QorBaseUnknown_var& iFaceCtr,
                           const QorBaseUnknown_var& iOrientationCtr, QorIRouPartConnection_var& oConnection)
  {
    oConnection = QorIRouPartConnection_var();
    // Alignment and face are required, orientation is optional. Returning before Connect leaves an
    // existing connection of the node in place.
    if (!iAlignmentCtr || !iFaceCtr) return S_OK;
    QorISpecObject_var c = Connect("RoutablePartConnection", ProductOfCtr(iAlignmentCtr), false);
    QorISpecAttribute_var list = Attr(c, "CnxMasterConnectors");
    if (list) {
      list->RemoveAll();
      // The order is part of the data: alignment first, face second, orientation third when given.
      // The list is emptied before, so positions count from 1.
      for (auto& x : {iAlignmentCtr, iFaceCtr, iOrientationCtr})
        if (x) list->SetSpecObject(x, list->Size() + 1, 0, 0);
    }
    return Finish(c, oConnection);
  }
  HRESULT ConnectToAECProduct(const QorIProduct_var& iProduct, const QorBaseUnknown_var& iConnector,
                              QorIRouPartConnection_var& oConnection)
  {
    oConnection = QorIRouPartConnection_var();
    if (!iConnector || !iProduct) return S_OK;
    // The product is handed in by the caller and not derived from the connector, which may be no
    // specification object and so have no product to ask for.
    QorISpecObject_var c = Connect("RoutableAECPartConnection", iProduct, false);
    QorISpecAttribute_var ctr = Attr(c, "CnxMasterAECConnector"), product = Attr(c, "CnxMasterAECProduct");
    if (ctr && product) {
      // A connector that is no specification object is held for the session, and a legacy plant
      // connector is kept by its number in its document.
      if (ctr->SetExternal(iConnector.Ptr()) != S_OK) {
        QorListValQorBaseUnknown_var held;
        held.Append(iConnector);
        c->SetImplementationValue(held);
        QorISpecAttribute_var number = Attr(c, "CnxMasterAECConnectorNumber");
        if (number && QorAECConnectorNumber(iConnector.Ptr())) number->SetInteger(QorAECConnectorNumber(iConnector.Ptr()), 0);
      }
      product->SetSpecObject(iProduct, 0, 0, 0);
    }
    return Finish(c, oConnection);
  }
  HRESULT Branch(const QorBaseUnknown_var& iMasterLineCtr, QorIRouBranchConnection_var& oConnection)
  {
    oConnection = QorIRouBranchConnection_var();
    QorISpecObject_var line = GetRefSubObject(Spec(iMasterLineCtr));
    if (!iMasterLineCtr || !line) return S_OK;
    // The common ancestor has to be found from the connector as given, within the caller's
    // product, while the link stored below goes to its reference.
    QorISpecObject_var c = Connect("RoutableBranchConnection", ProductOfCtr(iMasterLineCtr), false);
    QorISpecAttribute_var a = Attr(c, "CnxMasterLineConnector");
    if (a) a->SetSpecObject(line, 0, 0, 0);
    return Finish(c, oConnection);
  }
  HRESULT RouteFromNode(const QorBaseUnknown_var& iMasterPointCtr, const QorBaseUnknown_var& iMasterLineCtr,
                        QorIRouEndConnection_var& oConnection)
  {
    oConnection = QorIRouEndConnection_var();
    QorISpecObject_var line = GetRefSubObject(Spec(iMasterLineCtr)), point = GetRefSubObject(Spec(iMasterPointCtr));
    if (!line || !point) return S_OK;
    QorISpecObject_var c = Connect("RoutableEndConnection", ProductOfCtr(iMasterLineCtr), true);
    QorISpecAttribute_var list = Attr(c, "CnxMasterConnectors");
    if (list) {
      list->RemoveAll();
      // The line must be at position 1 and the point at position 2. Both are references, which is
      // what ListConnections searches from.
      list->SetSpecObject(line, 1, 0, 0);
      list->SetSpecObject(point, 2, 0, 0);
    }
    return Finish(c, oConnection);
  }
  HRESULT Disconnect() { return DeleteConnection(); }

private:
  QorISpecObject_var Connect(const char* iType, const QorIProduct_var& iMaster, bool iNodeFirst);
  static void NameConnection(const QorISpecObject_var& iSub, const QorISpecObject_var& iConnection);
  static QorIProduct_var ProductOfCtr(const QorBaseUnknown_var& iConnector);
  // Last step of the four connecting methods, after the masters are written: hands out the
  // connection in the requested interface and subscribes it to events. When Connect made nothing
  // it returns S_OK and oConnection stays empty.
  template <class H>
  static HRESULT Finish(const QorISpecObject_var& iConnection, H& oConnection)
  {
    if (!iConnection) return S_OK;
    oConnection = H(iConnection.Ptr());
    QorIRouNetworkConnectionEventSubscriber_var s(iConnection.Ptr());
    if (s) s->Subscribe();
    return S_OK;
  }

public:
  void remove(int iMode) override
  {
    QorISpecObject_var self = Self();
    if (self) {
      // Runs for an instance as well as for the reference, because Connect stores the link to the
      // connection on the node's instance.
      DeleteConnection();
      if (IsRefSubObject(self)) {
        Unhook("FromNode");
        // Both parameters are read from the reference's records, so this has to happen before the
        // base class removes the node.
        for (QorISpecObject_var p : {RecordLink("NodeDataIN", 3), RecordLink("NodeDataOUT", 1)}) {
          QorISpecObject_var f(p ? p->GetFather() : nullptr, QorAdopt);
          LifeCycleObject_var lc(static_cast<QorBaseUnknown*>(p));
          // A parameter that has a father belongs to that feature and is left to it; only a
          // free-standing one is removed along with the node.
          if (p && !f && lc) lc->remove(iMode);
        }
      }
    }
    QorSpecObjectExt::remove(iMode);
  }
};
// A connection of kind iType in the container of the common ancestor of this node's string and the
// master product; the node (an extremity) and its segment name it. Empty when nothing was made.
QorISpecObject_var QorRouNode::Connect(const char* iType, const QorIProduct_var& iMaster, bool)
{
  unsigned char extremity = 0;
  IsExtremity(extremity);
  QorIProduct_var own(Father().Ptr());
  // Inner nodes are refused, as both their sides are already taken by segments.
  if (!extremity || !iMaster || !own) return QorISpecObject_var();
  // The connection must live in a product that contains both sides; the nearest such product is
  // the common ancestor, and its reference supplies the container and the factory.
  QorIProduct_var ancestor(PrdFindCommonAncestor(iMaster, own), QorAdopt);
  QorIProduct_var ref(ancestor ? ancestor->GetReferenceProduct() : nullptr, QorAdopt);
  QorISpecObject_var refFeature(static_cast<QorBaseUnknown*>(ref));
  QorIContainer_var c(refFeature ? refFeature->GetFeatContainer() : nullptr, QorAdopt);
  QorIRouFactory_var factory(static_cast<QorBaseUnknown*>(c));
  if (!factory) return QorISpecObject_var();
  // A node has one connection at a time, so the old one goes before the new one is made. This
  // waits until the factory is known: the refusals above leave the old connection untouched, but
  // from here on a failure leaves the node unconnected.
  Disconnect();
  QorIRouConnection_var made;
  if (factory->CreateConnection(iType, made) != S_OK || !made) return QorISpecObject_var();
  QorISpecObject_var connection(static_cast<QorBaseUnknown*>(made));
  QorIRouSegment_var s1, s2;
  GetSegments(s1, s2);
  // An extremity has one segment, in either position depending on the end of the string it is at.
  QorIRouSegment_var segment = s1 ? s1 : s2;
  // The node and its segment as they are found under the string's instance within the ancestor: the
  // connection belongs to that instance.
  QorIProduct_var inst(own->IsReference() == 0 ? own->FindInstance(ref) : nullptr, QorAdopt);
  // Used when the product is itself a reference or has no instance under the ancestor.
  if (!inst) inst = own;
  QorISpecObject_var instFeature(static_cast<QorBaseUnknown*>(inst));
  NameConnection(GetInstSubObject(instFeature, Ref()), connection);
  NameConnection(GetInstSubObject(instFeature, GetRefSubObject(Spec(segment))), connection);
  if (segment) {
    QorIRouLineConnector_var support;
    QorIRouPlaneConnector_var orientation;
    segment->GetSupportCtr(support);
    segment->GetOrientationCtr(orientation);
    // The support and orientation connectors are linked back to the connection through
    // "FromNetwork", on their references, so that it can be reached from them too.
    for (QorBaseUnknown* x : {static_cast<QorBaseUnknown*>(support), static_cast<QorBaseUnknown*>(orientation)}) {
      QorISpecObject_var r = GetRefSubObject(Spec(x));
      QorISpecAttribute_var a = EnsureAttr(r, "FromNetwork");
      if (!a) continue;
      a->SetSpecObject(connection, 0, 0, 0);
      r->SynchronizeAllInstances(nullptr, nullptr);
    }
  }
  return connection;
}

// Writes the "HasNetwork" link that GetConnection reads first. Setting it again replaces the
// earlier connection.
void QorRouNode::NameConnection(const QorISpecObject_var& iSub, const QorISpecObject_var& iConnection)
{
  QorISpecAttribute_var a = EnsureAttr(iSub, "HasNetwork");
  if (!a) return;
  a->SetSpecObject(iConnection, 0, 0, 0);
  iSub->SynchronizeAllInstances(nullptr, nullptr);
}

// Empty when the object is no connector or has no owner; Connect then refuses to make a
// connection.
QorIProduct_var QorRouNode::ProductOfCtr(const QorBaseUnknown_var& iConnector)
{
  QorIConnector_var c(iConnector.Ptr());
  QorISpecObject_var owner(c ? c->GetConnectable() : nullptr, QorAdopt);
  return QorIProduct_var(static_cast<QorBaseUnknown*>(owner));
}

QOR_IMPLEMENT_CLASS(QorRouNode, QorRouSubObject, QorKindDataExtension, "RoutableNode", "QorRoutable")
QOR_TIE(QorIRouNode, QorRouNode)
QOR_TIE(QorIRouSubObject, QorRouNode)
QOR_TIE(LifeCycleObject, QorRouNode)

// Splits the segment at iPoint: ... N1 -S- Nnew -Snew- N2 -next- ...
HRESULT QorRouSegment::InsertNode(const QorIMovable_var& iAxis, const QorMathPoint& iPoint, QorIRouNode_var& oNode,
                                  QorIRouSegment_var& oSegment)
{
  QorIRouSegment_var self(GetImpl());
  QorIRouNode_var n1, n2;
  GetNodes(n1, n2);
  QorISpecObject_var product = Father();
  QorIRouObject_var object(static_cast<QorBaseUnknown*>(product));
  QorIRouSegmentsString_var string(static_cast<QorBaseUnknown*>(product));
  QorIRouConnectable_var connectable(static_cast<QorBaseUnknown*>(product));
  // This and the geometry check below come before AddSegment and AddNode, so a failure up to there
  // leaves the string unchanged.
  if (!self || !n1 || !n2 || !object || !string || !connectable) return E_FAIL;
  QorMathLine support, centre;
  QorMathPlane plane;
  if (GetSupportLine(iAxis, support) != S_OK || GetCenterLine(iAxis, centre) != S_OK ||
      GetOrientationPlane(iAxis, plane) != S_OK)
    return E_FAIL;
  QorIRouSegment_var snew;
  QorIRouNode_var nnew;
  object->AddSegment(snew);
  object->AddNode(nnew);
  if (!snew || !nnew) return E_FAIL;
  QorListValQorIRouSegment_var segments;
  string->ListSegments(segments);
  QorIRouSegment_var next;
  // Stops before the last segment, which has no follower. In S1, S2, S3, splitting S1 gives next =
  // S2, while splitting S3 leaves next empty.
  for (int i = 1; i < segments.Size(); ++i)
    if (Same(segments[i], self)) {
      next = segments[i + 1];
      break;
    }
  QorIRouString_var asString(static_cast<QorBaseUnknown*>(string));
  LinkStringSegment(asString, snew, next);
  LinkStringNode(asString, nnew, n2);
  // Both directions of the chain are rewritten: this segment now ends at the new node, the new
  // segment takes over the old end node, and that node gets the new segment on its incoming side.
  // n1 needs no change, since it still leads to this segment.
  LinkSegmentNodes(self, n1, nnew);
  LinkSegmentNodes(snew, nnew, n2);
  LinkNodeSegments(nnew, self, snew);
  LinkNodeSegments(n2, snew, next);
  QorMathPoint foot;
  // iPoint is meant for the support line, and the centre line may run beside it. With a centre
  // line along x at y = 50 and iPoint = (300,0,0), the new centre line starts from (300,50,0).
  centre.Projection(iPoint, &foot);
  QorBaseUnknown_var l1, l2, pl, pt;
  connectable->AddConnector(iAxis, QorMathLine(iPoint, support.GetDirection()), l1);
  connectable->AddConnector(iAxis, QorMathLine(foot, centre.GetDirection()), l2);
  // Both halves keep the same orientation, so the new segment gets its own connector on the
  // unchanged plane.
  connectable->AddConnector(iAxis, plane, pl);
  LinkSegmentCtrs(snew, QorIRouLineConnector_var(l1.Ptr()), QorIRouLineConnector_var(l2.Ptr()),
                  QorIRouPlaneConnector_var(pl.Ptr()));
  // The result of creating the node's point connector is what the method returns at the end.
  HRESULT rc = connectable->AddConnector(iAxis, iPoint, pt);
  LinkNodeCtr(nnew, QorIRouPointConnector_var(pt.Ptr()));
  // Used only if this segment has no record; otherwise its own values are read and copied, so that
  // the section sits in the same way on both halves.
  int setPoint = 7;
  double x = 0, y = 0, a = 0;
  GetSectionSetPoint(setPoint);
  GetSectionPosition(x, y, a);
  snew->SetSectionSetPoint(setPoint);
  snew->SetSectionPosition(x, y, a);
  QorIRouSection_var section;
  asString->GetSection(section);
  if (section) SetSegmentSection(snew, section);
  QorISpecObject_var father = product;
  // Goes through the reference to the instance under this segment's product, so the caller gets
  // objects of the product it is working in.
  oSegment = QorIRouSegment_var(GetInstSubObject(father, GetRefSubObject(Spec(snew))).Ptr());
  oNode = QorIRouNode_var(GetInstSubObject(father, GetRefSubObject(Spec(nnew))).Ptr());
  return rc;
}
