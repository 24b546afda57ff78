// Connectors of routable products: their geometric element (a point, line or plane of the document's
// geometry factory), the connector extensions with their kind interfaces and preconditions, and the
// connectable extension of every product.
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnection.h"
#include "QorIRouLineConnector.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPointConnector.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouSubObject.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorIConnector.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorRouConnectorGeometry.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace QorRouTools;

namespace {
// Integer attribute on the reference connector with the persistent tag of its element. A value of
// 0 or less means that no element is set, which GetCtrGeometry reports as S_OK with a null
// element.
const char* const kTag = "TpkTag";
// Kept beside the tag so that the element can be made again when the factory no longer knows the
// tag. The list has 4 values for a point, 7 for a line and 10 for a plane: the line through
// (0,0,5) along x is 2, 0,0,5, 1,0,0.
const char* const kValues = "_CtrGeometry";  // kind (1 point, 2 line, 3 plane) then the coordinates

QorIConnector_var ConnectorOf(const QorISpecObject_var& s)
{
  return s ? QorIConnector_var(static_cast<QorBaseUnknown*>(s)) : QorIConnector_var();
}

bool Finite(const QorListValdouble& v)
{
  // These lists count from 1. An empty list passes as finite, so callers also test the size.
  for (int i = 1; i <= v.Size(); ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The values of an element, or an empty list for an element of no connector kind.
QorListValdouble ValuesOf(QorGeometry* e)
{
  QorListValdouble v;
  auto add = [&](double x, double y, double z) {
    v.Append(x);
    v.Append(y);
    v.Append(z);
  };
  // A null element fails all three casts and leaves the list empty, so callers take a size below 4
  // as "no usable element".
  if (auto* p = dynamic_cast<QorPoint*>(e)) {
    QorMathPoint m = p->GetMathPoint();
    v.Append(1);
    add(m.GetX(), m.GetY(), m.GetZ());
  } else if (auto* l = dynamic_cast<QorLine*>(e)) {
    QorMathPoint o = l->GetOrigin();
    QorMathDirection d = l->GetDirection();
    v.Append(2);
    add(o.GetX(), o.GetY(), o.GetZ());
    add(d.GetX(), d.GetY(), d.GetZ());
  } else if (auto* s = dynamic_cast<QorPlane*>(e)) {
    // Both in-plane directions are kept, not just the normal, so the plane comes back with the
    // same axes and not merely the same surface.
    QorMathPlane m = s->GetAxis();
    v.Append(3);
    add(m.GetOrigin().GetX(), m.GetOrigin().GetY(), m.GetOrigin().GetZ());
    add(m.GetFirstDirection().GetX(), m.GetFirstDirection().GetY(), m.GetFirstDirection().GetZ());
    add(m.GetSecondDirection().GetX(), m.GetSecondDirection().GetY(), m.GetSecondDirection().GetZ());
  }
  return v;
}

// A new element of the factory from kept values; null when they describe none.
QorGeometry* FromValues(QorGeoFactory* f, const QorListValdouble& v)
{
  // The minimum of 4 keeps the reads of the kind and the origin below inside the list. The exact
  // size is tested per kind afterwards.
  if (!f || v.Size() < 4 || !Finite(v)) return nullptr;
  QorMathPoint o(v[2], v[3], v[4]);
  int kind = int(v[1]);
  // Kind and size must agree: a list of 7 values with kind 1 makes nothing, rather than a point
  // from the first values of a line.
  if (kind == 1 && v.Size() == 4) return f->CreateCartesianPoint(o);
  if (kind == 2 && v.Size() == 7) {
    QorMathVector d(v[5], v[6], v[7]);
    // A zero vector has no direction to normalise, so it is refused before a QorMathDirection is
    // built from it.
    if (d.Norm() == 0) return nullptr;
    return f->CreateLine(o, QorMathDirection(d));
  }
  if (kind == 3 && v.Size() == 10) {
    QorMathVector a(v[5], v[6], v[7]), b(v[8], v[9], v[10]);
    if (a.Norm() == 0 || b.Norm() == 0) return nullptr;
    return f->CreatePlane(QorMathPlane(o, QorMathDirection(a), QorMathDirection(b)));
  }
  return nullptr;
}

// The position of the connector's father relative to iAxis, when iAxis is another product.
bool FatherToAxis(const QorISpecObject_var& iConnector, const QorIMovable_var& iAxis, QorMathTransformation& oT,
                  bool& oMapped)
{
  // True with oMapped false means that the coordinates are already those of the father and oT was
  // not filled. With oMapped true, oT takes father coordinates to iAxis coordinates: with the
  // father at (100,0,0) in iAxis, the stored point (10,0,0) reads as (110,0,0).
  oMapped = false;
  QorISpecObject_var father(iConnector ? iConnector->GetFather() : nullptr, QorAdopt);
  QorIMovable_var m(static_cast<QorBaseUnknown*>(father));
  // A connector whose father is missing or not movable fails here, even when no axis is given.
  if (!m) return false;
  // A null axis stands for the father's own coordinates, just as naming the father itself does.
  if (!iAxis || Same(iAxis, m)) return true;
  int context = 0;
  if (m->GetPosition(oT, iAxis, context, 1) != S_OK) return false;
  oMapped = true;
  return true;
}
}  // namespace

HRESULT GetGeomFactory(QorBaseUnknown* iObject, QorGeoFactory_var& oFactory)
{
  oFactory = QorGeoFactory_var();
  QorISpecObject_var s = Spec(iObject);
  QorIContainer_var c(s ? s->GetFeatContainer() : nullptr, QorAdopt);
  // An object without a feature container is tried as a container itself, so either kind of object
  // leads to the document.
  if (!c) c = QorIContainer_var(iObject);
  QorDocument* doc = c ? c->GetDocument() : nullptr;
  if (!doc) return E_FAIL;
  QorListValQorBaseUnknown_var roots = doc->GetRoots();
  // The factory is kept with the first root of the document, so all connectors of one document
  // share it. A document without roots gives E_FAIL.
  QorISpecObject_var holder(roots.Size() > 0 ? roots[1].Ptr() : nullptr);
  if (!holder) return E_FAIL;
  QorListValQorBaseUnknown_var* v = holder->GetImplementationValue("TpkGeom");
  if (v && v->Size() > 0) oFactory = QorGeoFactory_var((*v)[1].Ptr());
  delete v;
  if (oFactory) return S_OK;
  // The values the holder already has go in front of the new factory, because
  // SetImplementationValue is handed the whole list. The returned list belongs to the caller,
  // hence the delete after copying.
  QorListValQorBaseUnknown_var* all = holder->GetImplementationValue("");
  QorListValQorBaseUnknown_var values;
  if (all) values = *all;
  delete all;
  auto* f = new QorGeoFactory();
  values.Append(QorBaseUnknown_var(f));
  // The handle adopts the reference that came with new, while the handle in the list holds its
  // own.
  oFactory = QorGeoFactory_var(f, QorAdopt);
  // The factory is already in oFactory when storing fails, so callers must go by the return code
  // and not by the handle.
  return holder->SetImplementationValue(values);
}

HRESULT GetCtrGeometry(const QorGeoFactory_var& iFactory, QorBaseUnknown* iConnector, QorGeometry_var& oElement,
                       int iReattach)
{
  oElement = QorGeometry_var();
  // Geometry lives on the reference connector, so every instance of it reads the same element.
  // E_FAIL means no connector or no tag attribute; S_OK with an empty oElement means a connector
  // without geometry, and callers must test for both.
  QorISpecObject_var ref = GetRefSubObject(Spec(iConnector));
  QorIConnector_var ctr = ConnectorOf(ref);
  if (!ctr) return E_FAIL;
  QorBaseUnknown_var defining(ctr->GetDefiningElement(), QorAdopt);
  // An attached element wins, and the tag is not read at all in that case.
  if (defining) {
    oElement = QorGeometry_var(defining.Ptr());
    return S_OK;
  }
  QorISpecAttribute_var tag = Attr(ref, kTag);
  if (!tag) return E_FAIL;
  int t = tag->GetInteger(0);
  QorGeometry* found = (t > 0 && iFactory) ? iFactory->FindGeometryFromTag((unsigned long)t) : nullptr;
  if (!found && t > 0 && iFactory) {
    // A loaded document: the element is made again from the kept values.
    QorISpecAttribute_var kept = Attr(ref, kValues);
    QorListValdouble* v = kept ? kept->GetListDouble() : nullptr;
    if (v) found = FromValues(iFactory, *v);
    delete v;
    // The element made again has a tag of its own. Writing it back lets the next call find this
    // element instead of making another one.
    if (found) tag->SetInteger(int(found->GetPersistentTag()), 0);
  }
  if (!found) return S_OK;
  oElement = QorGeometry_var(found);
  // Get asks for re-attachment so that later calls take the short way through the defining
  // element. PreCond passes 0 and leaves the defining element as it is, though the tag may still
  // be updated above.
  if (iReattach) ctr->SetDefiningElement(found);
  return S_OK;
}

HRESULT TransformGeometry(const QorMathTransformation& iTransformation, const QorGeoFactory_var& iFactory,
                          const QorGeometry_var& iElement, QorGeometry_var& oImage)
{
  oImage = QorGeometry_var();
  if (!iFactory || !iElement) return E_FAIL;
  QorListValdouble v = ValuesOf(iElement);
  if (v.Size() < 4) return E_FAIL;
  QorMathPoint o(v[2], v[3], v[4]);
  QorListValdouble w;
  auto add = [&](double x, double y, double z) {
    w.Append(x);
    w.Append(y);
    w.Append(z);
  };
  // The kind is copied unchanged, so the image is of the same kind as the source. The source stays
  // in the factory, and removing it is up to the caller.
  w.Append(v[1]);
  QorMathPoint to = iTransformation * o;
  add(to.GetX(), to.GetY(), to.GetZ());
  // Origins are transformed as points and directions as vectors, so a translation moves only the
  // origin. The loop runs at i = 5 for a line, at 5 and 8 for a plane, and not at all for a point,
  // whose list ends at 4.
  for (int i = 5; i + 2 <= v.Size(); i += 3) {
    QorMathVector d = iTransformation * QorMathVector(v[i], v[i + 1], v[i + 2]);
    add(d.GetX(), d.GetY(), d.GetZ());
  }
  QorGeometry* made = FromValues(iFactory, w);
  if (!made) return E_FAIL;
  oImage = QorGeometry_var(made);
  return S_OK;
}

HRESULT SetCtrGeometry(const QorIMovable_var& iAxis, const QorGeoFactory_var& iFactory, const QorGeometry_var& iElement,
                       QorBaseUnknown* iConnector)
{
  QorISpecObject_var self = Spec(iConnector);
  QorISpecObject_var ref = GetRefSubObject(self);
  QorIConnector_var ctr = ConnectorOf(ref);
  if (!ctr || !iElement || !iFactory) return E_FAIL;
  QorMathTransformation t;
  bool mapped = false;
  // The position comes from the connector that was passed in, not from its reference, because it
  // is the father of the instance that is placed relative to iAxis.
  if (!FatherToAxis(self, iAxis, t, mapped)) return E_FAIL;
  QorGeometry_var element = iElement;
  if (mapped) {
    QorGeometry_var image;
    // The inverse brings the value from iAxis back to the father: with the father at (100,0,0), a
    // given (110,0,0) is stored as (10,0,0), which Get turns into (110,0,0) again.
    if (TransformGeometry(t.Inverse(), iFactory, iElement, image) != S_OK) return E_FAIL;
    // The element in iAxis coordinates was only a means to build the image, which takes its place
    // from here on.
    iFactory->Remove(iElement);
    element = image;
  }
  QorListValdouble values = ValuesOf(element);
  if (values.Size() < 4 || !Finite(values)) return E_FAIL;  // nothing that is not finite is stored
  QorISpecAttribute_var tag = Attr(ref, kTag);
  // The value list is created when it does not exist yet, but the tag attribute must already be
  // there. Both are checked before the first write, so a refusal up to here leaves the connector's
  // tag, values and defining element unchanged.
  QorISpecAttribute_var kept = EnsureAttr(ref, kValues, tk_list);
  if (!tag || !kept) return E_FAIL;
  if (kept->GetKind() != tk_list) return E_FAIL;
  QorBaseUnknown_var old(ctr->GetDefiningElement(), QorAdopt);
  tag->SetInteger(int(element->GetPersistentTag()), 0);
  kept->SetListDouble(values);
  ctr->SetDefiningElement(element);
  // The old element goes only after the connector refers to the new one. The Same test keeps an
  // element that is set a second time from being removed while in use.
  if (old && !Same(old, element)) iFactory->Remove(old);
  ref->SynchronizeAllInstances(nullptr, nullptr);
  return S_OK;
}

HRESULT ResetCtrGeometry(QorBaseUnknown* iConnector)
{
  QorISpecObject_var ref = GetRefSubObject(Spec(iConnector));
  QorIConnector_var ctr = ConnectorOf(ref);
  QorISpecAttribute_var tag = Attr(ref, kTag);
  if (!ctr || !tag) return E_FAIL;
  // Unsetting the tag matters as much as detaching the element: with a tag left over,
  // GetCtrGeometry would look the element up or make it again from the kept values.
  if (tag->IsValuated()) tag->Unset();
  QorISpecAttribute_var kept = Attr(ref, kValues);
  if (kept && kept->IsValuated()) kept->Unset();
  ctr->SetDefiningElement(nullptr);
  ref->SynchronizeAllInstances(nullptr, nullptr);
  return S_OK;
}

namespace {
template <class G>
int PreCond(QorBaseUnknown* iObject, const IID& iAsked, const IID& iOwn)
{
  // Each precondition answers for its own interface only, and 0 for a request about another one.
  if (!(iAsked == iOwn) || !iObject) return 0;
  QorISpecObject_var s = Spec(iObject);
  if (!s || !ConnectorOf(GetRefSubObject(s))) return 0;
  QorGeoFactory_var f;
  if (GetGeomFactory(iObject, f) != S_OK) return 0;
  QorGeometry_var e;
  if (GetCtrGeometry(f, iObject, e, 0) != S_OK) return 0;
  // A connector without geometry accepts every kind. Make depends on this, since it queries the
  // kind interface of a new connector before any geometry is set; the first element then fixes the
  // kind.
  if (!e) return 1;
  return dynamic_cast<G*>(static_cast<QorBaseUnknown*>(e)) ? 1 : 0;
}
}  // namespace

int QorRouPointConnectorPreCond(QorBaseUnknown* iObject, const IID& iIID)
{
  return PreCond<QorPoint>(iObject, iIID, IID_QorIRouPointConnector);
}
int QorRouLineConnectorPreCond(QorBaseUnknown* iObject, const IID& iIID)
{
  return PreCond<QorLine>(iObject, iIID, IID_QorIRouLineConnector);
}
int QorRouPlaneConnectorPreCond(QorBaseUnknown* iObject, const IID& iIID)
{
  return PreCond<QorPlane>(iObject, iIID, IID_QorIRouPlaneConnector);
}

// The connector itself: the sub-object it was made from, its deletion, and its removal which deletes the
// connections using it. After a failed operation it answers E_FAIL.
class QorERouConnector : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorERouConnector)
public:
  // GetSubObject, Delete and remove report an error raised inside: E_FAIL (remove still runs the base
  // removal).
  HRESULT GetSubObject(QorIRouSubObject_var& oSubObject)
  {
    oSubObject = QorIRouSubObject_var();
    return Guarded("GetSubObject", [&] { return FindSubObject(oSubObject); });
  }
  virtual HRESULT Delete()
  {
    return Guarded("Delete", [&] { return DeleteReference(); });
  }
  void remove(int iMode) override
  {
    Guarded("remove", [&] { return RemoveConnections(); });
    QorSpecObjectExt::remove(iMode);
  }

private:
  template <class F>
  static HRESULT Guarded(const char* iMethod, F&& iBody)
  {
    // Errors arrive as pointers, so the handler releases the one it caught. Exceptions of other
    // types pass through.
    try {
      return iBody();
    } catch (QorError* e) {
      Trace(1).TraPrint(1, std::string("    ERROR IN: QorERouConnector::") + iMethod);
      e->Release();
      return E_FAIL;
    }
  }
  HRESULT FindSubObject(QorIRouSubObject_var& oSubObject)
  {
    Trace(1).TraPrint(2, "<-> QorERouConnector::GetSubObject");
    QorISpecObject_var self = Spec(GetImpl());
    QorISpecObject_var father(self ? self->GetFather() : nullptr, QorAdopt);
    QorISpecObject_var ref = GetRefSubObject(self);
    if (!ref) return E_FAIL;
    QorISpecObject_var owner;
    // The owner is searched among references: first the objects pointing at the connector, where
    // the first whose father is a RoutableSubObject wins, then the named links in their order.
    for (auto& p : Pointing(ref)) {
      QorISpecObject_var f(p->GetFather(), QorAdopt);
      if (f && f->IsSubTypeOf("RoutableSubObject")) {
        owner = f;
        break;
      }
    }
    for (const char* name : {"FromSegment", "SetPointLine", "FromNode"})
      if (!owner) owner = Link(ref, name);
    if (owner) {
      // The owner found is a reference object, so it is turned into its counterpart under the
      // father of this connector before it is handed out.
      oSubObject = QorIRouSubObject_var(GetInstSubObject(father, owner).Ptr());
      return S_OK;
    }
    // A segment's support and orientation connectors are named by the segment's own data only: the
    // segment of the connector's string whose support or orientation connector this is.
    QorIRouSegmentsString_var string(static_cast<QorBaseUnknown*>(father));
    QorListValQorIRouSegment_var segments;
    if (string) string->ListSegments(segments);
    for (int i = 1; i <= segments.Size() && !oSubObject; ++i) {
      if (!segments[i]) continue;
      QorIRouLineConnector_var support;
      QorIRouPlaneConnector_var orientation;
      segments[i]->GetSupportCtr(support);
      segments[i]->GetOrientationCtr(orientation);
      // The comparison is made between references, so it holds whichever instance of the connector
      // the segment hands out. The loop over the segments ends at the first match.
      for (QorBaseUnknown* c : {static_cast<QorBaseUnknown*>(support), static_cast<QorBaseUnknown*>(orientation)})
        if (c && Same(GetRefSubObject(Spec(c)), ref))
          oSubObject = QorIRouSubObject_var(static_cast<QorBaseUnknown*>(segments[i]));
    }
    // Finding no owner is not an error: the answer is S_OK with an empty oSubObject, which callers
    // have to test.
    return S_OK;
  }
  HRESULT DeleteReference()
  {
    Trace(1).TraPrint(2, "<-> QorERouConnector::Delete");
    QorISpecObject_var ref = GetRefSubObject(Spec(GetImpl()));
    QorISpecObject_var father(ref ? ref->GetFather() : nullptr, QorAdopt);
    // A connector without a father has no list to be taken out of, and this counts as success.
    if (!father) return S_OK;
    // A reference product lists its connector in "_Connectors"; removing the child is what deletes it.
    if (father->Remove(ref) != S_OK) return E_FAIL;
    father->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  HRESULT RemoveConnections()
  {
    Trace(1).TraPrint(2, "<-> QorERouConnector::remove");
    QorISpecObject_var self = Spec(GetImpl());
    // Only the removal of a reference connector takes its connections along. Removing an instance
    // leaves them, since the reference and its other instances remain.
    if (self && ConnectorOf(self) && IsRefSubObject(self) && ResetCtrGeometry(self) == S_OK) {
      QorListValQorIRouConnection_var connections;
      // The connections are gathered completely before the first is deleted, so the deletions do
      // not disturb the walk over the pointing objects.
      ListConnections(connections);
      Trace(3).TraPrint(2, "--- QorERouConnector::remove - Nb of connections found = " +
                               std::to_string(connections.Size()));
      for (int i = 1; i <= connections.Size(); ++i)
        if (connections[i]) connections[i]->Delete();
    }
    return S_OK;
  }

public:
  // Kind getters and setters.
  template <class M>
  HRESULT Get(const QorIMovable_var& iAxis, M& oValue)
  {
    // The type M selects the Read overload, which refuses an element of another kind. oValue is
    // written only when everything has succeeded, so the caller's value survives a failure.
    QorISpecObject_var self = Spec(GetImpl());
    QorISpecObject_var ref = GetRefSubObject(self);
    if (!ConnectorOf(ref)) return E_FAIL;
    QorGeoFactory_var f;
    QorGeometry_var e;
    if (GetGeomFactory(ref, f) != S_OK || GetCtrGeometry(f, ref, e, 1) != S_OK || !e) return E_FAIL;
    M value;
    if (!Read(e, value)) return E_FAIL;
    QorMathTransformation t;
    bool mapped = false;
    if (!FatherToAxis(self, iAxis, t, mapped)) return E_FAIL;
    oValue = mapped ? t * value : value;
    return S_OK;
  }
  template <class M>
  HRESULT Set(const QorIMovable_var& iAxis, const M& iValue, bool iOnReference)
  {
    QorISpecObject_var self = Spec(GetImpl());
    // Without iOnReference the value must come through an instance. This is why Make also looks
    // for an instance of each connector it creates.
    if (!iOnReference && IsRefSubObject(self)) return E_FAIL;
    QorISpecObject_var ref = GetRefSubObject(self);
    QorGeoFactory_var f;
    if (!ConnectorOf(ref) || GetGeomFactory(ref, f) != S_OK) return E_FAIL;
    // The element is first built in iAxis coordinates; SetCtrGeometry then replaces it with an
    // image in father coordinates when the two differ.
    QorGeometry* made = Make(f, iValue);
    if (!made) return E_FAIL;
    HRESULT rc = SetCtrGeometry(iAxis, f, QorGeometry_var(made), self);
    if (rc != S_OK) f->Remove(made);
    return rc;
  }

private:
  static bool Read(QorGeometry* e, QorMathPoint& o)
  {
    auto* p = dynamic_cast<QorPoint*>(e);
    if (p) o = p->GetMathPoint();
    return p;
  }
  static bool Read(QorGeometry* e, QorMathLine& o)
  {
    auto* l = dynamic_cast<QorLine*>(e);
    if (l) o = QorMathLine(l->GetOrigin(), l->GetDirection());
    return l;
  }
  static bool Read(QorGeometry* e, QorMathPlane& o)
  {
    auto* s = dynamic_cast<QorPlane*>(e);
    if (s) o = s->GetAxis();
    return s;
  }
  static bool Ok(const QorMathPoint& p) { return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ()); }
  static QorGeometry* Make(QorGeoFactory* f, const QorMathPoint& p) { return Ok(p) ? f->CreateCartesianPoint(p) : nullptr; }
  static QorGeometry* Make(QorGeoFactory* f, const QorMathLine& l)
  {
    QorMathVector v = l.GetVector();
    // An infinite or NaN component shows up in the norm, so one test covers the whole vector; zero
    // length is refused because it gives no direction.
    if (!Ok(l.GetOrigin()) || !std::isfinite(v.Norm()) || v.Norm() == 0) return nullptr;
    return f->CreateLine(l.GetOrigin(), l.GetDirection());
  }
  static QorGeometry* Make(QorGeoFactory* f, const QorMathPlane& p)
  {
    if (!Ok(p.GetOrigin()) || !std::isfinite(p.GetNormal().GetX())) return nullptr;
    return f->CreatePlane(p);
  }
  void ListConnections(QorListValQorIRouConnection_var& ioConnections)
  {
    Trace(1).TraPrint(2, "<-> QorERouConnector::ListConnections");
    for (auto& p : Pointing(Spec(GetImpl()))) {
      QorIRouConnection_var c(static_cast<QorBaseUnknown*>(p));
      if (!c) continue;
      bool known = false;
      // A connection that points at the connector more than once is listed once, so
      // RemoveConnections deletes it only once.
      for (int i = 1; i <= ioConnections.Size() && !known; ++i) known = Same(ioConnections[i], c);
      if (!known) ioConnections.Append(c);
    }
  }
};
QOR_IMPLEMENT_CLASS(QorERouConnector, QorSpecObjectExt, QorKindDataExtension, "RoutableConnector", "QorRoutable")
QOR_TIE(QorIRouConnector, QorERouConnector)
QOR_TIE(LifeCycleObject, QorERouConnector)

class QorERouPointConnector : public QorERouConnector {
  QOR_DECLARE_CLASS(QorERouPointConnector)
public:
  HRESULT GetPoint(const QorIMovable_var& iAxis, QorMathPoint& oPoint) { return Get(iAxis, oPoint); }
  HRESULT SetPoint(const QorIMovable_var& iAxis, const QorMathPoint& iPoint) { return Set(iAxis, iPoint, false); }
};
// The three kind extensions sit on the same type, "RoutableConnector". Their preconditions decide
// from the stored element which kind interface a connector offers.
QOR_IMPLEMENT_CLASS(QorERouPointConnector, QorERouConnector, QorKindDataExtension, "RoutableConnector", "QorRoutable")
QOR_TIE(QorIRouPointConnector, QorERouPointConnector)
QOR_PRECONDITION(QorERouPointConnector, QorIRouPointConnector, QorRouPointConnectorPreCond)

class QorERouLineConnector : public QorERouConnector {
  QOR_DECLARE_CLASS(QorERouLineConnector)
public:
  HRESULT GetLine(const QorIMovable_var& iAxis, QorMathLine& oLine) { return Get(iAxis, oLine); }
  HRESULT SetLine(const QorIMovable_var& iAxis, const QorMathLine& iLine) { return Set(iAxis, iLine, false); }
};
QOR_IMPLEMENT_CLASS(QorERouLineConnector, QorERouConnector, QorKindDataExtension, "RoutableConnector", "QorRoutable")
QOR_TIE(QorIRouLineConnector, QorERouLineConnector)
QOR_PRECONDITION(QorERouLineConnector, QorIRouLineConnector, QorRouLineConnectorPreCond)

class QorERouPlaneConnector : public QorERouConnector {
  QOR_DECLARE_CLASS(QorERouPlaneConnector)
public:
  HRESULT GetPlane(const QorIMovable_var& iAxis, QorMathPlane& oPlane) { return Get(iAxis, oPlane); }
  // Unlike SetPoint and SetLine, this passes true, so a plane can also be set directly on a
  // reference connector.
  HRESULT SetPlane(const QorIMovable_var& iAxis, const QorMathPlane& iPlane) { return Set(iAxis, iPlane, true); }
};
QOR_IMPLEMENT_CLASS(QorERouPlaneConnector, QorERouConnector, QorKindDataExtension, "RoutableConnector", "QorRoutable")
QOR_TIE(QorIRouPlaneConnector, QorERouPlaneConnector)
QOR_PRECONDITION(QorERouPlaneConnector, QorIRouPlaneConnector, QorRouPlaneConnectorPreCond)

// Every product is connectable: connectors are made on the reference product and handed out as seen from
// the product asked. A connector whose geometry cannot be set is removed again.
class QorERouConnectable : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorERouConnectable)
public:
  HRESULT AddConnector(const QorIMovable_var& iAxis, const QorMathPoint& iPoint, QorBaseUnknown_var& oConnector)
  {
    return Add<QorIRouPointConnector_var>("PointConnector", IID_QorIRouPointConnector, oConnector,
                                          [&](const QorIRouPointConnector_var& k) { return k->SetPoint(iAxis, iPoint); });
  }
  HRESULT AddConnector(const QorIMovable_var& iAxis, const QorMathLine& iLine, QorBaseUnknown_var& oConnector)
  {
    return Add<QorIRouLineConnector_var>("LineConnector", IID_QorIRouLineConnector, oConnector,
                                         [&](const QorIRouLineConnector_var& k) { return k->SetLine(iAxis, iLine); });
  }
  HRESULT AddConnector(const QorIMovable_var& iAxis, const QorMathPlane& iPlane, QorBaseUnknown_var& oConnector)
  {
    return Add<QorIRouPlaneConnector_var>("PlaneConnector", IID_QorIRouPlaneConnector, oConnector,
                                          [&](const QorIRouPlaneConnector_var& k) { return k->SetPlane(iAxis, iPlane); });
  }
  HRESULT ListConnectors(const IID& iInterface, QorListValQorIRouConnector_var& ioConnectors)
  {
    QorISpecAttribute_var list = Attr(Spec(GetImpl()), "_Connectors");
    // A product without a connector list gives S_OK and adds nothing. ioConnectors is not cleared,
    // so found connectors follow what the caller had in it.
    if (!list) return S_OK;
    for (int i = 1, n = list->Size(); i <= n; ++i) {
      QorISpecObject_var c(list->GetSpecObject(i), QorAdopt);
      QorIRouConnector_var ctr(static_cast<QorBaseUnknown*>(c));
      if (!ctr) continue;
      QorBaseUnknown* asked = nullptr;
      // The query serves as a filter only: through the preconditions, asking for the point
      // interface leaves out line and plane connectors but keeps those without geometry. The
      // pointer obtained is released again, and the general connector handle is what goes into the
      // list.
      if (c->QueryInterface(iInterface, reinterpret_cast<void**>(&asked)) == S_OK && asked) {
        if (asked->IsAKindOf("QorIRouConnector")) ioConnectors.Append(ctr);
        asked->Release();
      }
    }
    return S_OK;
  }
  // Exchanged in the reference product's list (owned connectors are moved, never copied); the instances
  // follow by synchronisation.
  HRESULT SwapConnectors(const QorIRouConnector_var& iConnector1, const QorIRouConnector_var& iConnector2)
  {
    Trace(1).TraPrint(1, "--> QorERouConnectable::SwapConnectors");
    QorISpecObject_var p = ReferenceProduct(GetImpl());
    QorISpecObject_var f1 = GetRefSubObject(Spec(iConnector1)), f2 = GetRefSubObject(Spec(iConnector2));
    QorISpecAttribute_var list = Attr(p, "_Connectors");
    if (!list || !f1 || !f2) return E_FAIL;
    // Positions count from 1, and 0 or less means that the connector is not in this product's
    // list. Equal positions need no change and still give S_OK.
    int p1 = list->Locate(f1), p2 = list->Locate(f2);
    if (p1 <= 0 || p2 <= 0) return E_FAIL;
    if (p1 != p2) {
      std::vector<QorISpecObject_var> order;
      for (int i = 1, n = list->Size(); i <= n; ++i) order.push_back(QorISpecObject_var(list->GetSpecObject(i), QorAdopt));
      std::swap(order[p1 - 1], order[p2 - 1]);
      // Re-attaching from the lower position on relies on each moved connector landing last. For A
      // B C D with B and D swapped, D, C and B are attached in turn, giving A D C B, while A is
      // never touched.
      for (size_t i = size_t(std::min(p1, p2) - 1); i < order.size(); ++i)
        if (order[i] && order[i]->ChangeFather("_Connectors", p, "_Connectors") != S_OK) return E_FAIL;
      p->SynchronizeAllInstances(nullptr, nullptr);
    }
    Trace(1).TraPrint(3, "--> QorERouConnectable::SwapConnectors - connector1 position =" + std::to_string(list->Locate(f1)));
    Trace(1).TraPrint(3, "--> QorERouConnectable::SwapConnectors - connector2 position =" + std::to_string(list->Locate(f2)));
    Trace(1).TraPrint(1, "<-- QorERouConnectable::SwapConnectors");
    return S_OK;
  }

private:
  template <class K, class F>
  HRESULT Add(const char* iKind, const IID& iIID, QorBaseUnknown_var& oConnector, F&& iSet)
  {
    Trace(1).TraPrint(1, "--> QorERouConnectable::ListConnectors");
    int isRef = 1;
    QorBaseUnknown_var onRef, onThis;
    HRESULT rc = Make(iKind, iIID, isRef, onRef, onThis);
    K k(onThis.Ptr());
    if (rc == S_OK && k && iSet(k) == S_OK) {
      // A reference product gets the reference connector back, although the geometry was set
      // through an instance; an instance product gets its own instance of the connector.
      oConnector = isRef ? onRef : onThis;
      Trace(1).TraPrint(1, "<-- QorERouConnectable::ListConnectors");
      return S_OK;
    }
    // The connector without geometry goes again.
    QorIRouConnector_var made(onRef.Ptr());
    // Either handle will do, since Delete goes to the reference connector by itself. Both are
    // empty when Make failed before creating anything, and then there is nothing to delete.
    if (!made) made = QorIRouConnector_var(onThis.Ptr());
    if (made) made->Delete();
    Trace(1).TraPrint(1, "<-- QorERouConnectable::ListConnectors");
    return E_FAIL;
  }
  HRESULT Make(const char*, const IID& iIID, int& oIsRef, QorBaseUnknown_var& oOnRef, QorBaseUnknown_var& oOnThis)
  {
    Trace(1).TraPrint(1, "--> QorERouConnectable::AddConnector");
    oIsRef = 1;
    oOnRef = oOnThis = QorBaseUnknown_var();
    QorIProduct_var self(GetImpl());
    if (!self) return E_FAIL;
    oIsRef = self->IsReference() >= 0 ? 1 : 0;
    // Connectors are created on the reference product even when an instance was asked, so all its
    // instances get them.
    QorISpecObject_var target = oIsRef ? Spec(GetImpl()) : ReferenceProduct(GetImpl());
    QorIProduct_var targetProduct(static_cast<QorBaseUnknown*>(target));
    QorIContainer_var c(target ? target->GetFeatContainer() : nullptr, QorAdopt);
    QorISpecObject_var startup = FindClass("RoutableConnector", c);
    if (!targetProduct || !startup || !startup->IsSubTypeOf("QorConnector")) return E_FAIL;
    QorIConnector_var made(targetProduct->CreateConnector(nullptr, startup), QorAdopt);
    QorISpecObject_var n = Spec(made);
    if (!n) return E_FAIL;
    QorListValQorISpecObject_var instances;
    // The new connector must have its instances before they are searched below, so it and its
    // product are synchronised first.
    n->SynchronizeAllInstances(nullptr, &instances);
    target->SynchronizeAllInstances(nullptr, nullptr);
    // Geometry is set through an instance: the last one for a reference product, else this product's.
    QorISpecObject_var x;
    QorListValQorISpecObject_var* all = QorSpecListAllInstances(n);
    if (oIsRef) {
      if (all && all->Size() > 0) x = (*all)[all->Size()];
    } else {
      for (int i = 1; all && i <= all->Size() && !x; ++i) {
        QorISpecObject_var f((*all)[i]->GetFather(), QorAdopt);
        // Among all instances of the new connector, the one wanted has this very product as
        // father; the others belong to other instances of the same reference.
        if (Same(f, GetImpl())) x = (*all)[i];
      }
    }
    delete all;
    if (!x) {
      // The reference connector is handed out even on failure, so that Add can delete it.
      oOnRef = QorBaseUnknown_var(static_cast<QorBaseUnknown*>(n));
      return E_FAIL;
    }
    QorBaseUnknown* c1 = nullptr;
    QorBaseUnknown* c2 = nullptr;
    n->QueryInterface(iIID, reinterpret_cast<void**>(&c1));
    x->QueryInterface(iIID, reinterpret_cast<void**>(&c2));
    // When the kind interface is refused, the plain connector takes its place, again to give Add
    // something to delete. The handles hold references of their own, so those from the queries are
    // released.
    oOnRef = QorBaseUnknown_var(c1 ? c1 : static_cast<QorBaseUnknown*>(n));
    if (c1) c1->Release();
    oOnThis = QorBaseUnknown_var(c2);
    if (c2) c2->Release();
    Trace(1).TraPrint(1, "<-- QorERouConnectable::AddConnector");
    return c1 && c2 ? S_OK : E_FAIL;
  }
};
QOR_IMPLEMENT_CLASS(QorERouConnectable, QorBaseUnknown, QorKindDataExtension, "ASMPRODUCT", "QorRoutable")
QOR_TIE(QorIRouConnectable, QorERouConnectable)
