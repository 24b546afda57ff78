// Connections between routable products: a string end (the slave segment and node, which name the
// connection in "HasNetwork"; their support and orientation connectors in "FromNetwork") tied to a
// master: a run's line connector (branch), another string's end (end), a part's connectors (part) or a
// legacy plant connector (legacy plant part). Connections are features of a product container, made and
// deleted through its routable factory, subscribed to the moves of the products between their ends and
// the products' common ancestor, and rebuilt by their builders.
#include "Kernbase/QorCallback.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantrevitf/QorIAECInterfaces.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorIRouBranchConnection.h"
#include "QorIRouConnection.h"
#include "QorIRouEndConnection.h"
#include "QorIRouFactory.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouNetworkConnectionEventSubscriber.h"
#include "QorIRouNode.h"
#include "QorIRouPartConnection.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouProduct.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSubObject.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIConnector.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouConnectorGeometry.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <cmath>
#include <string>

using namespace QorRouTools;

namespace {
// Turns a direction into a plain vector, which can be dotted and scaled.
QorMathVector Vec(const QorMathDirection& d) { return QorMathVector(d.GetX(), d.GetY(), d.GetZ()); }

// A stored reference sub-object read back as its last instance.
QorISpecObject_var LastInstance(const QorISpecObject_var& iReference)
{
  // A null reference comes back as null, so callers can chain this on a link that was not found.
  return iReference ? GetInstSubObject(QorISpecObject_var(), iReference) : iReference;
}

// The product owning a connector (its connectable).
QorIProduct_var ProductOfConnector(QorBaseUnknown* iConnector)
{
  // QorAdopt takes over the reference GetConnectable returns instead of adding one. An object that
  // is no connector, or has no owner, ends as a null product.
  QorIConnector_var c(iConnector);
  QorISpecObject_var owner(c ? c->GetConnectable() : nullptr, QorAdopt);
  return QorIProduct_var(static_cast<QorBaseUnknown*>(owner));
}

// The element of a connector (routable or platform connector), null when none.
QorGeometry_var ElementOf(QorBaseUnknown* iConnector)
{
  // Stays null when the connector is null or gives no geometry factory, so callers test the
  // element and not a return code.
  QorGeoFactory_var f;
  QorGeometry_var e;
  if (!iConnector || GetGeomFactory(iConnector, f) != S_OK) return e;
  GetCtrGeometry(f, iConnector, e, 1);
  return e;
}

// Gives the product's position relative to iAxis. On false, oT must not be used: the product is
// not movable or its position could not be had.
bool PositionTo(QorBaseUnknown* iProduct, const QorIMovable_var& iAxis, QorMathTransformation& oT)
{
  QorIMovable_var m(iProduct);
  int context = 0;
  return m && m->GetPosition(oT, iAxis, context, 1) == S_OK;
}

// Line-plane meeting point; false when the line runs parallel to the plane.
bool Meet(const QorMathPlane& iPlane, const QorMathLine& iLine, double& oParameter)
{
  // Puts the line's equation into the plane's and solves for the parameter. For the plane z = 5
  // with normal (0,0,1) and a line from (0,0,1) with vector (0,0,2), den is 2 and the parameter is
  // (5 - 1) / 2 = 2, which is the point at z = 1 + 2 * 2 = 5.
  QorMathVector n = Vec(iPlane.GetNormal()), d = iLine.GetVector();
  double den = d.Dot(n);
  // The limit grows with the length of the line's vector, so a long or short vector does not
  // change what counts as parallel. Written as a negated "greater than", the test also turns away
  // a NaN and a null vector.
  if (!(std::fabs(den) > 1e-12 * (d.Norm() > 0 ? d.Norm() : 1))) return false;
  oParameter = (iPlane.GetOrigin() - iLine.GetOrigin()).Dot(n) / den;
  return std::isfinite(oParameter);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Base and network connections.
class QorERouConnection : public QorSpecObjectExt {
  // Root of the connection kinds. It knows just one thing, that a connection is deleted by the
  // factory of the container it lives in.
  QOR_DECLARE_CLASS(QorERouConnection)
public:
  // The path is container, factory, DeleteConnection, which checks that the connection is one of
  // its own and then runs the life cycle. The factory's answer is not passed on, and without a
  // factory nothing is deleted.
  virtual HRESULT Delete()
  {
    QorISpecObject_var self = Spec(GetImpl());
    QorIContainer_var c(self ? self->GetFeatContainer() : nullptr, QorAdopt);
    QorIRouFactory_var factory(static_cast<QorBaseUnknown*>(c));
    if (factory) factory->DeleteConnection(QorBaseUnknown_var(GetImpl()));
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorERouConnection, QorSpecObjectExt, QorKindDataExtension, "RoutableConnection", "QorRoutable")
QOR_TIE(QorIRouConnection, QorERouConnection)

class QorERouNetworkConnection : public QorERouConnection {
  // Common part of the four master kinds. The master side is empty here and each kind ties its own
  // version to the interface; the slave side is the same for all four and is found through the
  // back-links. The flags _marked and _deleted drive the validity answers.
  QOR_DECLARE_CLASS(QorERouNetworkConnection)
public:
  HRESULT GetMasterLineCtr(QorILinkableObject_var& oConnector)
  {
    oConnector = QorILinkableObject_var();
    return S_OK;
  }
  // S_OK with the line left as it was. The kinds below answer the same way when they have no
  // connector to read, so S_OK alone does not prove that a line was written.
  HRESULT GetMasterLine(const QorIMovable_var&, QorMathLine&) { return S_OK; }
  HRESULT GetMasterProduct(QorIProduct_var& oProduct)
  {
    oProduct = QorIProduct_var();
    return S_OK;
  }
  // The slave product is the father of the slave segment. It is null when no segment names this
  // connection.
  HRESULT GetSlaveProduct(QorIProduct_var& oProduct)
  {
    oProduct = QorIProduct_var();
    QorIRouSegment_var s;
    GetSlaveSegment(s);
    QorISpecObject_var f(s ? QorISpecObject_var(static_cast<QorBaseUnknown*>(s))->GetFather() : nullptr, QorAdopt);
    oProduct = QorIProduct_var(static_cast<QorBaseUnknown*>(f));
    return S_OK;
  }
  HRESULT GetSlaveSegment(QorIRouSegment_var& oSegment)
  {
    // Assigned even when the search finds nothing, so a caller's old segment is replaced by null.
    oSegment = QorIRouSegment_var(Slave("RoutableSegment").Ptr());
    return S_OK;
  }
  HRESULT GetSlaveNode(QorIRouNode_var& oNode)
  {
    oNode = QorIRouNode_var(Slave("RoutableNode").Ptr());
    return S_OK;
  }
  HRESULT IsValid(unsigned char iDeleteWhenInvalid) { return FlagTest(iDeleteWhenInvalid); }
  // Puts the deletion off, which lets a builder condemn its connection during an update without
  // destroying it there. The next IsValid with a non-zero argument carries the deletion out.
  // Nothing in these classes takes the mark back.
  HRESULT MarkForDeletion()
  {
    _marked = true;
    return S_OK;
  }
  // Back-links first, then the feature (through the factory).
  HRESULT Delete() override
  {
    if (_deleted) return S_OK;
    QorISpecObject_var self = Spec(GetImpl());
    QorISpecObject_var keep = self;  // alive until the end of the deletion
    // An object may point at the connection for some other reason, so the attribute is chosen by
    // the object's type and then compared with this connection before it is taken off. Objects of
    // other types are left as they are.
    for (auto& p : Pointing(self)) {
      const char* link = p->IsSubTypeOf("RoutableConnector") ? "FromNetwork"
                         : p->IsSubTypeOf("RoutableSubObject") ? "HasNetwork"
                                                              : nullptr;
      QorISpecAttribute_var a = link ? Attr(p, link) : QorISpecAttribute_var();
      if (!a || !Same(QorISpecObject_var(a->GetSpecObject(0), QorAdopt), self)) continue;
      p->RemoveAttribute(a);
      // The attribute was removed on the object that holds it; this brings its instances into line
      // with the change.
      p->SynchronizeAllInstances(nullptr, nullptr);
    }
    QorERouConnection::Delete();
    // Raised after the factory has run and not before, since remove returns at once when it finds
    // the flag set.
    _deleted = true;
    return S_OK;
  }
  void remove(int iMode) override
  {
    if (_deleted) return;
    // The callbacks go first, while the feature is still whole. UnSubscribe works from the
    // dispatchers it remembered, so it does not need the back-links, which Delete may already have
    // stripped.
    QorIRouNetworkConnectionEventSubscriber_var s(GetImpl());
    if (s) s->UnSubscribe();
    QorSpecObjectExt::remove(iMode);
    _deleted = true;
  }

protected:
  // Gives E_FAIL for a marked or deleted connection, whatever its geometry says. A marked one is
  // deleted on the way if iDelete is set; one already deleted is not deleted twice.
  HRESULT FlagTest(unsigned char iDelete)
  {
    if (_marked || _deleted) {
      if (!_deleted && iDelete) {
        QorIRouNetworkConnection_var self(GetImpl());
        if (self) self->Delete();
      }
      return E_FAIL;
    }
    return S_OK;
  }
  // The common frame of the kinds' validity: the flag test, then the kind's rule.
  HRESULT Validate(unsigned char iDelete, bool iRuleHolds)
  {
    // The flags come before the rule. If IsValid(0) finds the rule broken, the connection is
    // marked and the answer is E_FAIL; a later IsValid(1) then deletes it here, even if the
    // geometry has become good again in between.
    if (FlagTest(iDelete) != S_OK) return E_FAIL;
    if (iRuleHolds) return S_OK;
    // With iDelete set, the connection is deleted at once; otherwise it is marked and goes at a
    // later call. Both ways answer E_FAIL, so a caller must not go on using the connection.
    QorIRouNetworkConnection_var self(GetImpl());
    if (iDelete && self)
      self->Delete();
    else
      MarkForDeletion();
    return E_FAIL;
  }
  // Both a segment and a node have to name the connection. Losing one of them is enough to make
  // every kind invalid.
  bool HasSlaves()
  {
    QorIRouSegment_var s;
    QorIRouNode_var n;
    GetSlaveSegment(s);
    GetSlaveNode(n);
    return s && n;
  }
  // Reads the object held by a link of this connection: position 0 for a single link, 1 and up for
  // a list. The object is returned as stored, so callers that need the instance pass it through
  // LastInstance. A missing attribute gives null.
  QorISpecObject_var Stored(const char* iName, int iPosition)
  {
    QorISpecAttribute_var a = Attr(Spec(GetImpl()), iName);
    return a ? QorISpecObject_var(a->GetSpecObject(iPosition), QorAdopt) : QorISpecObject_var();
  }
  bool _deleted = false;
  bool _marked = false;

private:
  // Searches the objects that point at this connection. The type test separates segments from
  // nodes, and the "HasNetwork" test drops those that point here through another attribute. The
  // first match with an instance wins; a match without one is passed over.
  QorISpecObject_var Slave(const char* iType)
  {
    QorISpecObject_var self = Spec(GetImpl());
    for (auto& p : Pointing(self)) {
      if (!p->IsSubTypeOf(iType) || !Same(Link(p, "HasNetwork"), self)) continue;
      QorISpecObject_var inst = LastInstance(p);
      if (inst) return inst;
    }
    return QorISpecObject_var();
  }
};
QOR_IMPLEMENT_CLASS(QorERouNetworkConnection, QorERouConnection, QorKindDataExtension, "RoutableNetworkConnection",
                    "QorRoutable")
QOR_TIE(LifeCycleObject, QorERouNetworkConnection)
QOR_TIE(QorIRouConnection, QorERouNetworkConnection)
QOR_TIE(QorIRouNetworkConnection, QorERouNetworkConnection)

class QorERouBranchConnection : public QorERouNetworkConnection {
  QOR_DECLARE_CLASS(QorERouBranchConnection)
public:
  HRESULT GetMasterLineCtr(QorILinkableObject_var& oConnector)
  {
    oConnector = QorILinkableObject_var(LastInstance(Stored("CnxMasterLineConnector", 0)).Ptr());
    return S_OK;
  }
  HRESULT GetMasterLine(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorIRouLineConnector_var c(LastInstance(Stored("CnxMasterLineConnector", 0)).Ptr());
    // Without a connector the line is left untouched and the answer is S_OK. IsValid therefore
    // tests the connector itself before it relies on this line.
    return c ? c->GetLine(iAxis, oLine) : S_OK;
  }
  HRESULT GetMasterProduct(QorIProduct_var& oProduct)
  {
    oProduct = ProductOfConnector(LastInstance(Stored("CnxMasterLineConnector", 0)));
    return S_OK;
  }
  HRESULT GetMasterSegment(QorIRouSegment_var& oSegment)
  {
    oSegment = QorIRouSegment_var();
    QorIRouConnector_var c(LastInstance(Stored("CnxMasterLineConnector", 0)).Ptr());
    QorIRouSubObject_var sub;
    // Goes from the connector to the sub-object that carries it. The segment is null when there is
    // no connector or the sub-object is not a segment.
    if (c) c->GetSubObject(sub);
    oSegment = QorIRouSegment_var(static_cast<QorBaseUnknown*>(sub));
    return S_OK;
  }
  // Valid while its master line and slave segment meet in one point (they are not parallel).
  HRESULT IsValid(unsigned char iDelete)
  {
    bool holds = false;
    QorISpecObject_var master = LastInstance(Stored("CnxMasterLineConnector", 0));
    QorIRouSegment_var s;
    GetSlaveSegment(s);
    // HasSlaves must be tested before s is used below, as the segment may be null.
    if (master && HasSlaves()) {
      QorISpecObject_var f(QorISpecObject_var(static_cast<QorBaseUnknown*>(s))->GetFather(), QorAdopt);
      // Both lines are read in the axis of the slave's product. Compared in two different frames,
      // their distance would mean nothing.
      QorIMovable_var axis(static_cast<QorBaseUnknown*>(f));
      QorMathLine ml, sl;
      if (GetMasterLine(axis, ml) == S_OK && s->GetSupportLine(axis, sl) == S_OK) {
        double t1 = 0, t2 = 0;
        int g = 0;
        sl.Distance(ml, t1, t2, g);
        // Two parallel lines have no single nearest pair of points, so anything but 1 breaks the
        // rule. The builder makes the same test before it moves the slave, and the two should stay
        // in step.
        holds = g == 1;
      }
    }
    return Validate(iDelete, holds);
  }
};
QOR_IMPLEMENT_CLASS(QorERouBranchConnection, QorERouNetworkConnection, QorKindDataExtension, "RoutableBranchConnection",
                    "QorRoutable")
QOR_TIE(QorIRouConnection, QorERouBranchConnection)
QOR_TIE(QorIRouNetworkConnection, QorERouBranchConnection)
QOR_TIE(QorIRouBranchConnection, QorERouBranchConnection)

class QorERouEndConnection : public QorERouNetworkConnection {
  // The master is the end of another string, kept as two connectors in one list: the line
  // connector of its segment at 1 and the point connector of its node at 2.
  QOR_DECLARE_CLASS(QorERouEndConnection)
public:
  HRESULT GetMasterLineCtr(QorILinkableObject_var& oConnector)
  {
    oConnector = QorILinkableObject_var(LastInstance(Stored("CnxMasterConnectors", 1)).Ptr());
    return S_OK;
  }
  HRESULT GetMasterPointCtr(QorIRouPointConnector_var& oConnector)
  {
    oConnector = QorIRouPointConnector_var(LastInstance(Stored("CnxMasterConnectors", 2)).Ptr());
    return S_OK;
  }
  HRESULT GetMasterLine(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorIRouLineConnector_var c(LastInstance(Stored("CnxMasterConnectors", 1)).Ptr());
    return c ? c->GetLine(iAxis, oLine) : S_OK;
  }
  HRESULT GetMasterPoint(const QorIMovable_var& iAxis, QorMathPoint& oPoint)
  {
    QorIRouPointConnector_var c;
    GetMasterPointCtr(c);
    // Like GetMasterLine, this answers S_OK and writes nothing when the connector is gone. The
    // builder therefore asks for both connectors before it reads their geometry.
    return c ? c->GetPoint(iAxis, oPoint) : S_OK;
  }
  HRESULT GetMasterSegment(QorIRouSegment_var& oSegment)
  {
    oSegment = QorIRouSegment_var(SubObjectOf(LastInstance(Stored("CnxMasterConnectors", 1))).Ptr());
    return S_OK;
  }
  HRESULT GetMasterNode(QorIRouNode_var& oNode)
  {
    oNode = QorIRouNode_var(SubObjectOf(LastInstance(Stored("CnxMasterConnectors", 2))).Ptr());
    return S_OK;
  }
  HRESULT GetMasterProduct(QorIProduct_var& oProduct)
  {
    oProduct = QorIProduct_var();
    // The product is reached through the master segment's father, not through the connector's
    // owner as in a branch.
    QorIRouSegment_var s;
    GetMasterSegment(s);
    QorISpecObject_var f(s ? QorISpecObject_var(static_cast<QorBaseUnknown*>(s))->GetFather() : nullptr, QorAdopt);
    oProduct = QorIProduct_var(static_cast<QorBaseUnknown*>(f));
    return S_OK;
  }
  HRESULT IsValid(unsigned char iDelete)
  {
    // Tests that both connectors and both slave ends are there, not where they lie. Geometry that
    // cannot be read is dealt with by the builder, which marks the connection.
    bool holds = LastInstance(Stored("CnxMasterConnectors", 1)) && LastInstance(Stored("CnxMasterConnectors", 2)) && HasSlaves();
    return Validate(iDelete, holds);
  }

private:
  static QorBaseUnknown_var SubObjectOf(const QorISpecObject_var& iConnector)
  {
    QorIRouConnector_var c(static_cast<QorBaseUnknown*>(iConnector));
    QorIRouSubObject_var sub;
    if (c) c->GetSubObject(sub);
    return QorBaseUnknown_var(static_cast<QorBaseUnknown*>(sub));
  }
};
QOR_IMPLEMENT_CLASS(QorERouEndConnection, QorERouNetworkConnection, QorKindDataExtension, "RoutableEndConnection", "QorRoutable")
QOR_TIE(QorIRouConnection, QorERouEndConnection)
QOR_TIE(QorIRouNetworkConnection, QorERouEndConnection)
QOR_TIE(QorIRouEndConnection, QorERouEndConnection)

class QorERouPartConnection : public QorERouNetworkConnection {
  // The master is a part with up to three connectors in one list: alignment at 1, face at 2,
  // orientation at 3. They are used as stored, without the step to the last instance that branch
  // and end connections take.
  QOR_DECLARE_CLASS(QorERouPartConnection)
public:
  HRESULT GetAlignmentCtr(QorIConnector_var& oConnector) { return Ctr(1, oConnector); }
  HRESULT GetFaceCtr(QorIConnector_var& oConnector) { return Ctr(2, oConnector); }
  HRESULT GetOrientationCtr(QorIConnector_var& oConnector) { return Ctr(3, oConnector); }
  HRESULT GetMasterLineCtr(QorILinkableObject_var& oConnector)
  {
    oConnector = QorILinkableObject_var(Stored("CnxMasterConnectors", 1).Ptr());
    return S_OK;
  }
  HRESULT GetMasterLine(const QorIMovable_var& iAxis, QorMathLine& oLine) { return GetAlignment(iAxis, oLine); }
  HRESULT GetMasterProduct(QorIProduct_var& oProduct)
  {
    oProduct = ProductOfConnector(Stored("CnxMasterConnectors", 1));
    return S_OK;
  }
  // The alignment line anchored where it meets the face, directed along the face's outer normal; E_FAIL
  // (nothing written) when it runs parallel to the face or the part cannot be placed.
  HRESULT GetAlignment(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorISpecObject_var face = Stored("CnxMasterConnectors", 2), align = Stored("CnxMasterConnectors", 1);
    // A missing connector, or an element that is not a plane or a line, is not an error here: the
    // answer is S_OK and oLine is untouched. The builder fills the line with a NaN beforehand to
    // notice this.
    if (!face || !align) return S_OK;
    QorGeometry_var fe = ElementOf(face), ae = ElementOf(align);
    auto* plane = dynamic_cast<QorPlane*>(static_cast<QorBaseUnknown*>(fe));
    auto* line = dynamic_cast<QorLine*>(static_cast<QorBaseUnknown*>(ae));
    if (!plane || !line) return S_OK;
    QorMathPlane mp = plane->GetAxis();
    QorMathLine ml(line->GetOrigin(), line->GetDirection());
    double t = 0;
    if (!Meet(mp, ml, t)) return E_FAIL;
    // The line's own origin is replaced by the point on the face. For a face at z = 10 with normal
    // (0,0,1) and an alignment from (2,3,0) along (0,0,-1), the parameter is 10 / -1 = -10 and the
    // anchor is (2,3,10).
    QorMathPoint anchor = ml.EvalPoint(t);
    QorMathVector d = Vec(mp.GetNormal());
    QorIOrientation_var orientation(static_cast<QorBaseUnknown*>(fe));
    // A plane's normal may point into the part; a negative orientation says so and the direction
    // is turned. The alignment line's own direction has no say in the result: it serves to find
    // the anchor.
    if (orientation && orientation->GetOrientation(nullptr) < 0) d = d * -1.0;
    QorIProduct_var product = ProductOfConnector(align);
    QorMathTransformation position;
    if (!product) return E_FAIL;
    QorMathLine result(anchor, QorMathDirection(d));
    // With no axis given, the line stays in the frame in which the connector's geometry was read.
    // The product is required even then.
    if (iAxis) {
      if (!PositionTo(product, iAxis, position)) return E_FAIL;
      result = position * result;
    }
    // Written last, so an E_FAIL above leaves the caller's line as it was.
    oLine = result;
    return S_OK;
  }
  HRESULT GetFace(const QorIMovable_var& iAxis, QorMathPlane& oPlane) { return PlaneOf(2, iAxis, oPlane); }
  HRESULT GetOrientation(const QorIMovable_var& iAxis, QorMathPlane& oPlane) { return PlaneOf(3, iAxis, oPlane); }
  HRESULT IsValid(unsigned char iDelete)
  {
    // The orientation connector at position 3 is not required. When it is missing, GetOrientation
    // answers S_OK and leaves the plane alone.
    return Validate(iDelete, Stored("CnxMasterConnectors", 1) && Stored("CnxMasterConnectors", 2) && HasSlaves());
  }

private:
  HRESULT Ctr(int iPosition, QorIConnector_var& oConnector)
  {
    oConnector = QorIConnector_var(Stored("CnxMasterConnectors", iPosition).Ptr());
    return S_OK;
  }
  HRESULT PlaneOf(int iPosition, const QorIMovable_var& iAxis, QorMathPlane& oPlane)
  {
    QorISpecObject_var c = Stored("CnxMasterConnectors", iPosition);
    auto* plane = dynamic_cast<QorPlane*>(static_cast<QorBaseUnknown*>(ElementOf(c)));
    // Testing c this late does no harm, since ElementOf gives null for a null connector.
    if (!c || !plane) return S_OK;
    QorIProduct_var product = ProductOfConnector(c);
    if (!product) return E_FAIL;
    // The plane keeps its own normal here. GetAlignment is the one method that turns it by the
    // face's orientation, so the two directions can be opposite.
    QorMathPlane p = plane->GetAxis();
    if (iAxis) {
      QorMathTransformation position;
      if (!PositionTo(product, iAxis, position)) return E_FAIL;
      p = position * p;
    }
    oPlane = p;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorERouPartConnection, QorERouNetworkConnection, QorKindDataExtension, "RoutablePartConnection",
                    "QorRoutable")
QOR_TIE(QorIRouConnection, QorERouPartConnection)
QOR_TIE(QorIRouNetworkConnection, QorERouPartConnection)
QOR_TIE(QorIRouPartConnection, QorERouPartConnection)

class QorERouAECPartConnection : public QorERouNetworkConnection {
  // The master is a single legacy connector, found by Connector and placed by Location. One origin
  // and one direction serve for both the alignment and the face, and the three connector getters
  // return null.
  QOR_DECLARE_CLASS(QorERouAECPartConnection)
public:
  HRESULT GetAlignmentCtr(QorIConnector_var& oConnector) { return Empty(oConnector); }
  HRESULT GetFaceCtr(QorIConnector_var& oConnector) { return Empty(oConnector); }
  HRESULT GetOrientationCtr(QorIConnector_var& oConnector) { return Empty(oConnector); }
  HRESULT GetMasterLineCtr(QorILinkableObject_var& oConnector)
  {
    oConnector = QorILinkableObject_var(Connector().Ptr());
    return S_OK;
  }
  HRESULT GetMasterProduct(QorIProduct_var& oProduct)
  {
    oProduct = QorIProduct_var(Stored("CnxMasterAECProduct", 0).Ptr());
    return S_OK;
  }
  HRESULT GetMasterLine(const QorIMovable_var& iAxis, QorMathLine& oLine) { return GetAlignment(iAxis, oLine); }
  // The connector's location (origin, first direction) placed by the master product: E_FAIL, nothing
  // written, when the product cannot be placed or the location holds no direction.
  HRESULT GetAlignment(const QorIMovable_var& iAxis, QorMathLine& oLine)
  {
    QorMathPoint o;
    QorMathVector d;
    HRESULT rc = Location(iAxis, o, d);
    if (rc == S_OK) oLine = QorMathLine(o, QorMathDirection(d));
    // S_FALSE, nothing to read, is turned into S_OK with the line untouched, to match the part
    // connection. The builder can then treat both kinds alike.
    return rc == S_FALSE ? S_OK : rc;
  }
  HRESULT GetFace(const QorIMovable_var& iAxis, QorMathPlane& oPlane)
  {
    QorMathPoint o;
    QorMathVector d;
    HRESULT rc = Location(iAxis, o, d);
    // Uses the same origin and direction as GetAlignment, so the face and the alignment cannot
    // drift apart.
    if (rc == S_OK) oPlane = QorMathPlane(o, d);
    return rc == S_FALSE ? S_OK : rc;
  }
  HRESULT GetOrientation(const QorIMovable_var&, QorMathPlane&) { return S_OK; }
  HRESULT IsValid(unsigned char iDelete)
  {
    return Validate(iDelete, Connector() && Stored("CnxMasterAECProduct", 0) && HasSlaves());
  }

private:
  static HRESULT Empty(QorIConnector_var& oConnector)
  {
    oConnector = QorIConnector_var();
    return S_OK;
  }
  // Three sources are tried in a fixed order: the external link, the number in the master
  // product's document, then a value held by the feature itself. The first two come back with a
  // reference that is adopted here.
  QorBaseUnknown_var Connector()
  {
    QorISpecObject_var self = Spec(GetImpl());
    QorISpecAttribute_var a = Attr(self, "CnxMasterAECConnector");
    QorBaseUnknown_var linked = a ? QorBaseUnknown_var(a->GetExternal(), QorAdopt) : QorBaseUnknown_var();
    if (linked || !self) return linked;
    // A legacy plant connector, by its number in the master product's linked document (none while that
    // document cannot be opened).
    QorISpecAttribute_var number = Attr(self, "CnxMasterAECConnectorNumber");
    // A number of 0 counts as no number. Any other number settles the matter: when the document or
    // the connector is not found, the result is null and the third source is not tried.
    if (number && number->GetInteger(0)) {
      QorIProduct_var product(Stored("CnxMasterAECProduct", 0).Ptr());
      QorILinkableObject_var document;
      if (product && product->GetLinkedDocument(document, nullptr) == S_OK)
        linked = QorBaseUnknown_var(QorAECConnectorOfNumber(document.Ptr(), number->GetInteger(0)), QorAdopt);
      return linked;
    }
    QorListValQorBaseUnknown_var* held = self->GetImplementationValue("");
    // The first element is copied into a smart pointer before the list is deleted, as the list
    // belongs to the caller.
    if (held && held->Size() > 0) linked = (*held)[1];
    delete held;
    return linked;
  }
  // S_FALSE when there is nothing to read.
  HRESULT Location(const QorIMovable_var& iAxis, QorMathPoint& oOrigin, QorMathVector& oDirection)
  {
    // Three answers must be kept apart. S_OK means that both outputs are written; S_FALSE means
    // that there is no connector, product or readable location; E_FAIL means that the location was
    // read but cannot be placed or has no usable direction.
    QorBaseUnknown_var c = Connector();
    QorISpecObject_var product = Stored("CnxMasterAECProduct", 0);
    QorIAECLocation_var location(c.Ptr());
    if (!c || !product) {
      Trace(3).TraPrint(3, "GetAlignment hAECCtr or hAECProduct NULL");
      return S_FALSE;
    }
    if (!location) {
      Trace(3).TraPrint(3, "GetAlignment hAECLoc NULL");
      return S_FALSE;
    }
    double p[3] = {0, 0, 0}, d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0};
    if (location->GetPosition(p) != S_OK || location->GetDirections(d1, d2) != S_OK) return S_FALSE;
    QorMathTransformation t;
    if (!PositionTo(product, iAxis, t)) return E_FAIL;
    // A vector is turned by the transformation but not shifted, while the point below is both.
    // With a pure shift of (100,0,0), a position (1,2,3) becomes (101,2,3) and the direction stays
    // the same.
    QorMathVector d = t * QorMathVector(d1[0], d1[1], d1[2]);
    // Refuses a null, infinite or NaN direction, from which no line or plane could be built. The
    // outputs are written after this test, so they stay untouched on failure.
    if (!(d.Norm() > 0) || !std::isfinite(d.Norm())) return E_FAIL;
    oOrigin = t * QorMathPoint(p[0], p[1], p[2]);
    oDirection = d;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorERouAECPartConnection, QorERouNetworkConnection, QorKindDataExtension, "RoutableAECPartConnection",
                    "QorRoutable")
QOR_TIE(QorIRouConnection, QorERouAECPartConnection)
QOR_TIE(QorIRouNetworkConnection, QorERouAECPartConnection)
QOR_TIE(QorIRouPartConnection, QorERouAECPartConnection)

// ---------------------------------------------------------------------------------------------
// Subscription of a connection to the products between its ends and their common ancestor. The
// callbacks are held by the connection feature (a removed connection is never called).
class QorERouNetworkConnectionEventSubscriber : public QorBaseUnknown {
  // Keeps a connection aware of moves and removals in the product tree. Subscribe is called by the
  // builders at each update and UnSubscribe when the connection is removed; in between,
  // WhenAProductIsModified receives the notifications.
  QOR_DECLARE_CLASS(QorERouNetworkConnectionEventSubscriber)
public:
  HRESULT Subscribe()
  {
    // Later calls return here, so the products followed are those found by the first call until
    // UnSubscribe is run.
    if (_subscribed) return S_OK;
    _subscribed = true;
    AddCallbacks();
    return S_OK;
  }
  HRESULT UnSubscribe()
  {
    if (!_subscribed) return S_OK;
    RemoveCallbacks();
    _subscribed = false;
    return S_OK;
  }
  HRESULT IsSubscribed(unsigned char& oFlag)
  {
    oFlag = _subscribed ? 1 : 0;
    return S_OK;
  }

private:
  void AddCallbacks()
  {
    QorIRouNetworkConnection_var c(GetImpl());
    QorIProduct_var master, slave;
    // Both ends are needed, for the products to follow are those on the two paths up to a common
    // ancestor.
    if (!c || c->GetMasterProduct(master) != S_OK || c->GetSlaveProduct(slave) != S_OK || !master || !slave) return;
    QorIProduct_var ancestor(PrdFindCommonAncestor(master, slave), QorAdopt);
    if (!ancestor) return;
    // The products are looked up as instances under the ancestor's reference, and it is their
    // events that are listened to.
    QorIProduct_var root(ancestor->GetReferenceProduct(), QorAdopt);
    QorBaseUnknown* subscriber = GetImpl();
    for (int side = 0; side < 2; ++side) {
      QorIProduct_var p = side ? slave : master;
      // Climbs from one end and stops below the ancestor, whose own move carries both ends along
      // and changes nothing between them. With the master P in B in A and the slave S in A, the
      // ancestor is A, and the callbacks go on P, B and S. The guard stops the climb after 10000
      // steps.
      for (int guard = 0; root && p && !Same(p, ancestor) && guard < 10000; ++guard) {
        QorIProduct_var inst(p->FindInstance(root), QorAdopt);
        QorIModelEvents_var events(static_cast<QorBaseUnknown*>(inst));
        QorNotificationDispatcher* d = events ? events->GetDispatcher() : nullptr;
        if (d) {
          QorListValQorBaseUnknown_var& list = side ? _slaves : _masters;
          bool known = false;
          for (int i = 1; i <= list.Size() && !known; ++i) known = Same(list[i], events);
          // The lists remember where callbacks were put, so that they can be taken off later
          // without asking for the master or slave again. One entry for each events object is
          // enough, because the removal goes by subscriber.
          if (!known) list.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(events)));
          // The callback is registered under the connection itself, and RemoveCallbacks uses that
          // same object to find it. The lambda holds a plain pointer and does not keep the
          // connection alive.
          QorAddCallback(subscriber, d, d->GetConnexion(),
                         [subscriber](QorCallbackEvent, void*, QorNotification* n, void*, QorCallback) {
                           WhenAProductIsModified(subscriber, n);
                         },
                         nullptr);
        }
        p = QorIProduct_var(p->GetFatherProduct(), QorAdopt);
      }
    }
  }
  void RemoveCallbacks()
  {
    for (auto* list : {&_masters, &_slaves})
      for (int i = 1; i <= list->Size(); ++i) {
        QorIModelEvents_var events((*list)[i].Ptr());
        QorNotificationDispatcher* d = events ? events->GetDispatcher() : nullptr;
        // Takes off the callbacks this connection has on the dispatcher, which is why no callback
        // identifiers are stored.
        if (d) QorRemoveSubscriberCallbacks(GetImpl(), d);
      }
  }
  // A move makes the connection out of date and asks the master product to pass the update on. A
  // removal just tests the connection, which deletes itself if it has lost an end. Other
  // notifications are ignored.
  static void WhenAProductIsModified(QorBaseUnknown* iConnection, QorNotification* iNotification)
  {
    Trace(2).TraPrint(3, "--> QorERouNetworkConnectionEventSubscriber::WhenAProductIsModified");
    QorBaseUnknown_var keep(iConnection);  // the connection may delete itself below
    QorIRouNetworkConnection_var c(iConnection);
    if (iNotification && c && iNotification->IsAKindOf("QorPrdMovedNotification")) {
      QorIProduct_var master;
      // IsValid(1) may delete the connection. It then answers E_FAIL, and the rest of the
      // condition and the update are skipped.
      if (c->IsValid(1) == S_OK && c->GetMasterProduct(master) == S_OK && master) {
        QorIRouProduct_var rou(static_cast<QorBaseUnknown*>(master));
        if (rou) {
          // The connection has to be out of date before the update is propagated, or there would
          // be no reason to rebuild it. A master that is not a routable product gets neither step.
          QorISpecObject_var(iConnection)->SetUpToDate(0);
          rou->PropagateUpdate(QorBaseUnknown_var(iConnection));
        }
      }
    } else if (iNotification && c && iNotification->IsAKindOf("QorPrdProductRemovedNotification")) {
      c->IsValid(1);
    }
    Trace(2).TraPrint(3, "<-- QorERouNetworkConnectionEventSubscriber::WhenAProductIsModified");
  }
  bool _subscribed = false;
  QorListValQorBaseUnknown_var _masters, _slaves;
};
QOR_IMPLEMENT_CLASS(QorERouNetworkConnectionEventSubscriber, QorBaseUnknown, QorKindDataExtension, "RoutableNetworkConnection",
                    "QorRoutable")
QOR_TIE(QorIRouNetworkConnectionEventSubscriber, QorERouNetworkConnectionEventSubscriber)

// ---------------------------------------------------------------------------------------------
// The routable factory of a product container.
class QorERouFactory : public QorBaseUnknown {
  // Extends the product container, so GetImpl is the container in which connections are made,
  // listed and deleted.
  QOR_DECLARE_CLASS(QorERouFactory)
public:
  HRESULT CreateConnection(const QorString& iLateType, QorIRouConnection_var& oConnection)
  {
    QorIContainer_var c(GetImpl());
    // The type name is the name of a start-up, such as "RoutableBranchConnection". An unknown name
    // is traced and gives E_FAIL.
    QorISpecObject_var startup = FindClass(iLateType.CastToCharPtr(), c);
    if (!startup) {
      Trace(2).TraPrint(2, "QorERouFactory:CreateConnection Invalid iObjectName");
      return E_FAIL;
    }
    QorISpecObject_var made(startup->Instanciate("", c, 0), QorAdopt);
    // S_OK says that the type was found. The connection is null when the new feature does not
    // offer the connection interface, so callers should test it.
    oConnection = QorIRouConnection_var(made.Ptr());
    return S_OK;
  }
  HRESULT DeleteConnection(const QorBaseUnknown_var& iConnection)
  {
    if (!iConnection) return S_OK;
    QorListValQorIRouConnection_var mine;
    ListConnections(mine);
    bool found = false;
    // The connection has to be among this container's own before it is deleted; one from another
    // container gives E_FAIL. A null connection is not an error, there being nothing to delete.
    for (int i = 1; i <= mine.Size() && !found; ++i) found = Same(mine[i], iConnection);
    if (!found) return E_FAIL;
    QorListValQorBaseUnknown_var del;
    del.Append(QorBaseUnknown_var(iConnection->GetImpl()));
    return QorSpecDelete(del) == S_OK ? S_OK : E_FAIL;  // runs the life cycle (remove) of the connection
  }
  HRESULT ListConnections(QorListValQorIRouConnection_var& oConnections)
  {
    // Emptied first, so that the result does not add to what the caller had. Without a container
    // or members the list stays empty and the answer is still S_OK.
    oConnections.RemoveAll();
    QorIContainer_var c(GetImpl());
    QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorIRouConnection") : nullptr;
    for (int i = 1; members && i <= members->Size(); ++i) {
      QorIRouConnection_var rc((*members)[i].Ptr());
      if (rc) oConnections.Append(rc);
    }
    // ListMembers hands over the list, so it is freed here once the connections have been copied
    // out.
    delete members;
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorERouFactory, QorBaseUnknown, QorKindDataExtension, "QorProdCont", "QorRoutable")
QOR_TIE(QorIRouFactory, QorERouFactory)

// ---------------------------------------------------------------------------------------------
// Builders: the slave follows the master at each update; a connection whose ends are gone is marked.
class QorRouBuildNetworkConnection : public QorSpecObjectExt {
  // Gives the kinds their common steps: subscribe at each update, find the slave ends, then move
  // or align the slave segment. Each kind's Build reads its own master and picks the step that
  // fits.
  QOR_DECLARE_CLASS(QorRouBuildNetworkConnection)
public:
  int Update(const QorIDomain_var&) override
  {
    QorIRouNetworkConnectionEventSubscriber_var s(GetImpl());
    // Subscribing at the update and not at creation gives the ends time to be linked. Repeated
    // updates cost nothing more, as Subscribe returns at once after the first time.
    if (s) s->Subscribe();
    return QorSpecObjectExt::Update(QorIDomain_var());
  }
  int Build() override { return 1; }

protected:
  // The slave segment and its product's axis; false (the connection marked) without both ends.
  bool Slave(QorIRouSegment_var& oSegment, QorIRouNode_var& oNode, QorIMovable_var& oAxis, bool iNodeNeeded)
  {
    QorIRouNetworkConnection_var c(GetImpl());
    if (!c) return false;
    c->GetSlaveSegment(oSegment);
    c->GetSlaveNode(oNode);
    // Branch and end connections need the node as well as the segment. Part connections ask for
    // the segment alone and can be rebuilt without a node.
    if (!oSegment || (iNodeNeeded && !oNode)) {
      c->MarkForDeletion();
      return false;
    }
    QorISpecObject_var f(QorISpecObject_var(static_cast<QorBaseUnknown*>(oSegment))->GetFather(), QorAdopt);
    // The father of the segment is the string. Its axis is the frame in which the master is read
    // and the slave written.
    oAxis = QorIMovable_var(static_cast<QorBaseUnknown*>(f));
    return true;
  }
  // Support line through Q along the slave's direction; the orientation plane's origin moved to Q.
  static void MoveSlaveTo(const QorIRouSegment_var& s, const QorIMovable_var& iAxis, const QorMathLine& iSupport, const QorMathPoint& q)
  {
    // The direction is kept and just the origin changes, so the slave is shifted and not turned. A
    // support line along (1,0,0) with q at (5,2,0) becomes the line through (5,2,0) along (1,0,0).
    SetSlaveSupportLine(iAxis, QorMathLine(q, iSupport.GetDirection()), s);
    // The orientation plane follows with both its directions kept; otherwise it would stay behind
    // at the old place. A plane that cannot be read is left as it is.
    QorMathPlane plane;
    if (s->GetOrientationPlane(iAxis, plane) == S_OK)
      s->SetOrientationPlane(iAxis, QorMathPlane(q, plane.GetFirstDirection(), plane.GetSecondDirection()));
  }
  // A line a reader leaves untouched when it has nothing to compute (it answers S_OK then): nothing is
  // written from it.
  static QorMathLine Unread() { return QorMathLine(QorMathPoint(std::nan(""), 0, 0), QorMathVector(1, 0, 0)); }
  // The NaN in the X of Unread's origin is the sign that no line was written; a line that was
  // really computed has a finite X. Other coordinates are not looked at.
  static bool Read(const QorMathLine& iLine) { return std::isfinite(iLine.GetOrigin().GetX()); }
  // The alignment reversed at the last segment of a string of several.
  static void AlignTo(const QorIRouSegment_var& s, const QorIMovable_var& iAxis, QorMathLine iAlignment)
  {
    QorIRouSegmentsString_var string(static_cast<QorBaseUnknown*>(iAxis));
    QorListValQorIRouSegment_var l;
    if (string) string->ListSegments(l);
    // A string of one segment takes the alignment as it comes, because its segment is first and
    // last at once.
    if (l.Size() > 1) {
      QorIRouNode_var n1, n2;
      s->GetNodes(n1, n2);
      QorIRouSegment_var a, b;
      if (n2) n2->GetSegments(a, b);
      // The second node of an inner segment joins two segments; at the end of the string b is
      // null. In a string of three, an alignment along (1,0,0) is kept for the first segment and
      // becomes (-1,0,0) for the third. The alignment points out of the part, while a last segment
      // runs into it. The origin does not change.
      if (!b) iAlignment = QorMathLine(iAlignment.GetOrigin(), iAlignment.GetVector() * -1.0);
    }
    s->SetSupportLine(iAxis, iAlignment);
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildNetworkConnection, QorSpecObjectExt, QorKindDataExtension, "RoutableNetworkConnection",
                    "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildNetworkConnection)

class QorRouBuildBranchConnection : public QorRouBuildNetworkConnection {
  QOR_DECLARE_CLASS(QorRouBuildBranchConnection)
public:
  int Build() override
  {
    QorIRouBranchConnection_var c(GetImpl());
    QorIRouSegment_var s;
    QorIRouNode_var n;
    QorIMovable_var axis;
    if (!c || !Slave(s, n, axis, true)) return 0;
    QorMathLine ml, sl;
    double t1 = 0, t2 = 0;
    int g = 0;
    // If one of the lines cannot be read, g keeps its 0 and the connection is marked just as for
    // parallel lines.
    if (c->GetMasterLine(axis, ml) == S_OK && s->GetSupportLine(axis, sl) == S_OK) sl.Distance(ml, t1, t2, g);
    if (g != 1) {
      Trace(3).TraPrint(3, " QorRouBuildBranchConnection::Build - Inconsistent Cnx or Parallel Segment Lines -> Connection marked to be deleted");
      c->MarkForDeletion();
      return 0;
    }
    // Here t2 is the parameter on the master line, so the slave moves and the master stays. With
    // the master on the X axis with vector (1,0,0) and the slave through (5,3,4) along (0,1,0), t2
    // is 5 and the slave line now passes through (5,0,0), losing its offset of 4 in Z.
    MoveSlaveTo(s, axis, sl, ml.EvalPoint(t2));
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildBranchConnection, QorRouBuildNetworkConnection, QorKindDataExtension, "RoutableBranchConnection",
                    "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildBranchConnection)

class QorRouBuildEndConnection : public QorRouBuildNetworkConnection {
  QOR_DECLARE_CLASS(QorRouBuildEndConnection)
public:
  // Nothing is written after a master geometry that cannot be read: the connection is marked.
  int Build() override
  {
    QorIRouEndConnection_var c(GetImpl());
    QorIRouSegment_var s;
    QorIRouNode_var n;
    QorIMovable_var axis;
    if (!c || !Slave(s, n, axis, true)) return 0;
    QorIRouNode_var n1, n2;
    s->GetNodes(n1, n2);
    // A segment without both its nodes is left alone, and the connection is not marked for it.
    if (!n1 || !n2) return 0;
    QorMathLine ml, sl;
    QorMathPoint mp;
    QorIRouPointConnector_var pc;
    c->GetMasterPointCtr(pc);
    QorILinkableObject_var lc;
    c->GetMasterLineCtr(lc);
    // The connectors are tested before the geometry, because GetMasterLine and GetMasterPoint
    // answer S_OK without writing when their connector is missing. The order of the tests keeps a
    // default line or point from being used.
    if (!pc || !lc || c->GetMasterLine(axis, ml) != S_OK || c->GetMasterPoint(axis, mp) != S_OK ||
        s->GetSupportLine(axis, sl) != S_OK) {
      c->MarkForDeletion();
      return 0;
    }
    QorMathPoint q;
    // The master point is brought onto the master line, as the two come from separate connectors
    // and need not agree. With the line on the X axis and the point at (4,1,0), q is (4,0,0), and
    // the slave's support line is made to pass through it.
    ml.Projection(mp, &q);
    MoveSlaveTo(s, axis, sl, q);
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildEndConnection, QorRouBuildNetworkConnection, QorKindDataExtension, "RoutableEndConnection",
                    "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildEndConnection)

class QorRouBuildPartConnection : public QorRouBuildNetworkConnection {
  QOR_DECLARE_CLASS(QorRouBuildPartConnection)
public:
  int Build() override
  {
    QorIRouPartConnection_var c(GetImpl());
    QorIRouSegment_var s;
    QorIRouNode_var n;
    QorIMovable_var axis;
    QorIProduct_var master;
    if (c) c->GetMasterProduct(master);
    if (!c || !Slave(s, n, axis, false)) return 0;
    QorMathLine alignment = Unread();
    // Three failures end the same way: no master product; E_FAIL, as when the alignment runs
    // parallel to the face; and S_OK with a line still unread because a connector is missing. The
    // slave is not touched in these cases.
    if (!master || c->GetAlignment(axis, alignment) != S_OK || !Read(alignment)) {
      c->MarkForDeletion();
      return 0;
    }
    // Unlike branch and end connections, which keep the slave's direction, a part imposes its own:
    // the segment takes over the whole alignment line.
    AlignTo(s, axis, alignment);
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildPartConnection, QorRouBuildNetworkConnection, QorKindDataExtension, "RoutablePartConnection",
                    "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildPartConnection)

class QorRouBuildAECPartConnection : public QorRouBuildNetworkConnection {
  QOR_DECLARE_CLASS(QorRouBuildAECPartConnection)
public:
  int Build() override
  {
    QorIRouPartConnection_var c(GetImpl());
    QorIRouSegment_var s;
    QorIRouNode_var n;
    QorIMovable_var axis;
    QorIProduct_var master;
    // The master product and the marking are reached through the network interface, the alignment
    // through the part interface. Both belong to the same connection.
    if (c) QorIRouNetworkConnection_var(GetImpl())->GetMasterProduct(master);
    if (!c || !Slave(s, n, axis, false)) return 0;
    QorMathLine alignment = Unread();
    // A connector number whose document cannot be opened ends here: Connector gives null, Location
    // answers S_FALSE, GetAlignment turns that into S_OK with the line untouched, and Read sees
    // the NaN. The connection is then marked.
    if (!master || c->GetAlignment(axis, alignment) != S_OK || !Read(alignment)) {
      QorIRouNetworkConnection_var(GetImpl())->MarkForDeletion();
      return 0;
    }
    AlignTo(s, axis, alignment);
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildAECPartConnection, QorRouBuildNetworkConnection, QorKindDataExtension, "RoutableAECPartConnection",
                    "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildAECPartConnection)
