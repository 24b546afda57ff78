// Prisms of plant-layout areas: the volume between a bottom and a top plane over positive contours less
// negative ones. The planes are plane connectors of the prism product, linked with the display mode from
// the reference's "PrismData"; the contours are listed on the prism ("PositiveContours",
// "NegativeContours").
#include "Kernbase/QorEnv.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnector.h"
#include "QorIRouContour.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouContourTools.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <cmath>

using namespace QorRouTools;

// Stores a prism's two plane links and display mode once, on the reference product, and computes
// height from the planes and net area from the contours on demand. Initialize positions the
// product, then creates and links the connectors, and it refuses a second run. Getters of planes
// translate the stored link to this instance; setters do the reverse and synchronize that record.
// Contour lists live on the prism itself, so adding or removing one writes the link up the chain
// of references, unless the ROUTABLE_BYPASS environment variable selects a direct edit for
// positive contours.
class QorRouPrism : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouPrism)
public:
  virtual HRESULT Initialize(const QorIMovable_var& iAxis, const QorMathTransformation& iPosition, const QorMathPlane& iTopPlane,
                             const QorMathPlane& iBottomPlane, QorRouPrismVisuMode iVisuMode)
  {
    QorIRouConnectable_var connectable(GetImpl());
    QorIRouProduct_var product(GetImpl());
    if (!connectable || !product) return E_FAIL;
    QorListValQorIRouConnector_var existing;
    connectable->ListConnectors(IID_QorIRouPlaneConnector, existing);
    // A plane connector already present means the prism has its planes; stopping here, before the
    // position is set, leaves an initialized prism unchanged.
    if (existing.Size() > 0) return E_FAIL;
    product->SetPosition(iAxis, iPosition);
    SetVisuMode(iVisuMode);
    QorBaseUnknown_var bottom, top;
    connectable->AddConnector(iAxis, iBottomPlane, bottom);
    connectable->AddConnector(iAxis, iTopPlane, top);
    SetBottomPlaneConnector(QorIRouPlaneConnector_var(bottom.Ptr()));
    SetTopPlaneConnector(QorIRouPlaneConnector_var(top.Ptr()));
    return S_OK;
  }
  virtual HRESULT GetPositiveContours(QorListValQorIRouContour_var& oContours) { return List("PositiveContours", oContours); }
  virtual HRESULT GetNegativeContours(QorListValQorIRouContour_var& oContours) { return List("NegativeContours", oContours); }
  virtual HRESULT AddPositiveContour(const QorIRouContour_var& iContour)
  {
    if (QorGetEnv("ROUTABLE_BYPASS") && iContour) return Bypass(iContour, true);
    PropagateAttribute(iContour, "PositiveContours", true);
    return S_OK;
  }
  virtual HRESULT AddNegativeContour(const QorIRouContour_var& iContour)
  {
    PropagateAttribute(iContour, "NegativeContours", true);
    return S_OK;
  }
  virtual HRESULT RemovePositiveContour(const QorIRouContour_var& iContour)
  {
    if (QorGetEnv("ROUTABLE_BYPASS") && iContour) return Bypass(iContour, false);
    PropagateAttribute(iContour, "PositiveContours", false);
    return S_OK;
  }
  virtual HRESULT RemoveNegativeContour(const QorIRouContour_var& iContour)
  {
    PropagateAttribute(iContour, "NegativeContours", false);
    return S_OK;
  }
  // The area-weighted centre of the contours (negative ones subtracted) and the net area; without area
  // E_FAIL, the centre untouched.
  virtual HRESULT GetAreaCenterAndSize(const QorIMovable_var& iAxis, QorMathPoint& oCenter, double& oArea)
  {
    QorIMovable_var axis = iAxis ? iAxis : QorIMovable_var(GetImpl());
    double total = 0, x = 0, y = 0, z = 0;
    // Positive contours add their area moments and negative ones subtract them. With an area of 10
    // centred at x = 2 and a hole of 2 centred at x = 4, total is 8 and x is 20 - 8 = 12, giving a
    // centre at 1.5.
    for (int sign : {1, -1}) {
      QorListValQorIRouContour_var l;
      if (sign > 0)
        GetPositiveContours(l);
      else
        GetNegativeContours(l);
      for (int i = 1; i <= l.Size(); ++i) {
        QorMathPoint c;
        double a = 0;
        if (l[i]->GetCenterAndSize(axis, c, a) != S_OK) continue;
        total += sign * a;
        x += sign * a * c.GetX();
        y += sign * a * c.GetY();
        z += sign * a * c.GetZ();
      }
    }
    // Written before the test, so oArea is set even when E_FAIL is returned. The negated
    // comparison also catches a NaN total, which would otherwise reach the divisions.
    oArea = total;
    if (!(std::fabs(total) > 0)) return E_FAIL;
    oCenter = QorMathPoint(x / total, y / total, z / total);
    return S_OK;
  }
  virtual HRESULT GetTopPlaneConnector(QorIRouPlaneConnector_var& oConnector) { return GetPlaneCtr(1, oConnector); }
  virtual HRESULT GetBottomPlaneConnector(QorIRouPlaneConnector_var& oConnector) { return GetPlaneCtr(2, oConnector); }
  virtual HRESULT GetHeight(double& oHeight)
  {
    oHeight = 0;
    QorIMovable_var axis(GetImpl());
    QorIRouPlaneConnector_var top, bottom;
    GetTopPlaneConnector(top);
    GetBottomPlaneConnector(bottom);
    QorMathPlane pt, pb;
    // Without two usable planes the height stays 0 and the call still succeeds; callers can't tell
    // this from a flat prism by the return code.
    if (!top || !bottom || top->GetPlane(axis, pt) != S_OK || bottom->GetPlane(axis, pb) != S_OK) return S_OK;
    QorMathVector nt(pt.GetNormal().GetX(), pt.GetNormal().GetY(), pt.GetNormal().GetZ());
    QorMathVector nb(pb.GetNormal().GetX(), pb.GetNormal().GetY(), pb.GetNormal().GetZ());
    if (nt.IsParallel(nb)) {
      // Projecting on the normal ignores any sideways shift between the origins: with a vertical
      // normal, origins (5, 0, 3) and (0, 0, 0) give 3. The absolute value makes the order of the
      // planes and the sense of the normal irrelevant.
      oHeight = std::fabs((pt.GetOrigin() - pb.GetOrigin()).Dot(nb));
      return S_OK;
    }
    QorMathPoint centre;
    double area = 0;
    QorMathDirection d;
    if (GetAreaCenterAndSize(axis, centre, area) != S_OK || GetExtrusionDirection(axis, d) != S_OK) return S_OK;
    QorMathVector dv(d.GetX(), d.GetY(), d.GetZ());
    // Point where the line through the centre along the extrusion direction meets the plane. For a
    // centre at the origin, a direction along z and a plane through (0, 0, 2) with normal (0, 0.6,
    // 0.8), den is 0.8 and the step 1.6 / 0.8 = 2. A den near zero means the line runs along the
    // plane, and no point is given.
    auto hit = [&](const QorMathPlane& p, QorMathPoint& o) {
      QorMathVector n(p.GetNormal().GetX(), p.GetNormal().GetY(), p.GetNormal().GetZ());
      double den = dv.Dot(n);
      if (std::fabs(den) < 1e-12) return false;
      o = centre + dv * ((p.GetOrigin() - centre).Dot(n) / den);
      return true;
    };
    QorMathPoint a, b;
    if (hit(pb, a) && hit(pt, b)) oHeight = (b - a).Norm();
    return S_OK;
  }
  virtual HRESULT GetVisuMode(QorRouPrismVisuMode& oMode)
  {
    QorIEarlySpec_var r = Record(ReferenceProduct(GetImpl()), "PrismData", false);
    // Without a record oMode keeps the caller's value, so it should be initialized before the
    // call.
    if (r) oMode = QorRouPrismVisuMode(r->GetInteger(1));
    return S_OK;
  }
  virtual HRESULT SetVisuMode(QorRouPrismVisuMode iMode)
  {
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorIEarlySpec_var r = Record(ref, "PrismData", true);
    if (!r) return S_OK;
    r->SetInteger(int(iMode), 1);
    SyncRecord(ref);
    return S_OK;
  }
  virtual HRESULT GetExtrusionDirection(const QorIMovable_var& iAxis, QorMathDirection& oDirection)
  {
    QorMathPlane plane;
    QorMathTransformation t;
    if (!QorRouPlaneOfPosition(GetImpl(), iAxis, plane, &t)) return E_FAIL;
    QorMathVector z = t * QorMathVector(0, 0, 1);
    if (!(z.Norm() > 0)) return E_FAIL;
    oDirection = QorMathDirection(z);
    return S_OK;
  }
  virtual HRESULT SetTopPlaneConnector(const QorIRouPlaneConnector_var& iConnector) { return SetPlaneCtr(1, iConnector); }
  virtual HRESULT SetBottomPlaneConnector(const QorIRouPlaneConnector_var& iConnector) { return SetPlaneCtr(2, iConnector); }

private:
  HRESULT List(const char* iName, QorListValQorIRouContour_var& oContours)
  {
    oContours.RemoveAll();
    QorISpecAttribute_var a = Attr(Spec(GetImpl()), iName);
    for (int i = 1, n = a ? a->Size() : 0; i <= n; ++i) {
      QorIRouContour_var c(QorISpecObject_var(a->GetSpecObject(i), QorAdopt).Ptr());
      // Entries that aren't contours are dropped, so an index in oContours may differ from the
      // position in the attribute.
      if (c) oContours.Append(c);
    }
    return S_OK;
  }
  HRESULT GetPlaneCtr(int iPosition, QorIRouPlaneConnector_var& oConnector)
  {
    QorIEarlySpec_var r = Record(ReferenceProduct(GetImpl()), "PrismData", false);
    if (!r) return S_OK;
    QorISpecObject_var link(r->GetSpecObject(iPosition), QorAdopt);
    // The stored link names the reference's connector; this finds its counterpart under the
    // instance. An empty link empties oConnector, whereas a missing record above leaves it
    // untouched.
    oConnector = QorIRouPlaneConnector_var(link ? GetInstSubObject(Spec(GetImpl()), link).Ptr() : nullptr);
    return S_OK;
  }
  HRESULT SetPlaneCtr(int iPosition, const QorIRouPlaneConnector_var& iConnector)
  {
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorIEarlySpec_var r = Record(ref, "PrismData", true);
    // An empty connector changes nothing: it doesn't clear the link already stored.
    if (!iConnector || !r) return S_OK;
    r->SetSpecObject(GetRefSubObject(Spec(iConnector)), iPosition, 0, 0);
    SyncRecord(ref);
    return S_OK;
  }
  // The instances follow the reference's record only: their contour lists are their own.
  static void SyncRecord(const QorISpecObject_var& iReference)
  {
    QorListValQorISpecAttribute_var names;
    names.Append(Attr(iReference, "PrismData"));
    iReference->SynchronizeAllInstances(&names, nullptr);
  }
  // The link written (or removed) on the prism and on each reference above it, paired level by level
  // with the contour's chain, from the level of the product where both meet.
  void PropagateAttribute(const QorIRouContour_var& iContour, const char* iName, bool iAdd)
  {
    QorIProduct_var prism(GetImpl()), contour(static_cast<QorBaseUnknown*>(iContour));
    if (!prism || !contour) return;
    QorISpecObject_var start;
    QorListValQorBaseUnknown_var* kids = prism->ListChildren("QorIProduct");
    // If the contour is a direct child, the prism is its own meeting level and the search for a
    // common ancestor is skipped.
    for (int i = 1; kids && i <= kids->Size() && !start; ++i)
      if (Same((*kids)[i], contour)) start = Spec(GetImpl());
    delete kids;
    if (!start) start = QorISpecObject_var(QorIProduct_var(PrdFindCommonAncestor(prism, contour), QorAdopt).Ptr());
    QorISpecObject_var p = Spec(GetImpl()), c = Spec(iContour);
    // The number of levels comes from start's chain; the loop ends when that chain, or the
    // prism's, reaches a startup or runs out. The guard bounds the walk should a chain of
    // references loop.
    for (int guard = 0; start && !start->IsStartUp() && guard < 10000; ++guard) {
      if (!p || p->IsStartUp()) break;
      QorISpecAttribute_var a = Attr(p, iName);
      if (a && c && !c->IsStartUp()) {
        // Locate gives a position from 1, or 0 or less when absent, so adding twice leaves one
        // link and removing an absent contour does nothing. New links go to the end: with 3
        // entries, position 4.
        int at = a->Locate(c);
        if (iAdd && at <= 0) a->SetSpecObject(c, a->Size() + 1, 0, 0);
        if (!iAdd && at > 0) a->RemovePosition(at);
      }
      start = QorISpecObject_var(start->GetReference(), QorAdopt);
      p = QorISpecObject_var(p->GetReference(), QorAdopt);
      c = c ? QorISpecObject_var(c->GetReference(), QorAdopt) : c;
    }
  }
  HRESULT Bypass(const QorIRouContour_var& iContour, bool iAdd)
  {
    QorIProduct_var p(GetImpl()), contour(static_cast<QorBaseUnknown*>(iContour));
    QorIProduct_var f(contour ? contour->GetFatherProduct() : nullptr, QorAdopt);
    QorIProduct_var a = p, b = contour;
    // When the prism is the contour's father, the edit goes to the reference's list, with the
    // contour's counterpart there; otherwise it goes to the prism's own list.
    if (Same(f, p)) {
      a = QorIProduct_var(p->GetReferenceProduct(), QorAdopt);
      b = QorIProduct_var(contour->FindInstance(a), QorAdopt);
    }
    QorISpecObject_var owner(static_cast<QorBaseUnknown*>(a));
    QorISpecAttribute_var list = Attr(owner, "PositiveContours");
    if (!list || !b) return S_OK;
    int at = list->Locate(b);
    if (iAdd && at <= 0) {
      list->SetSpecObject(b, list->Size() + 1, 0, 0);
      owner->SynchronizeAllInstances(nullptr, nullptr);
      QorListValQorISpecObject_var* all = QorProdListAllInstances(owner);
      for (int i = 1; all && i <= all->Size(); ++i) {
        // After an addition, a modify event goes to each listed instance of the owner that
        // supports events.
        QorIModelEvents_var events(static_cast<QorBaseUnknown*>((*all)[i]));
        if (events) events->Dispatch(new QorModify((*all)[i]->GetImpl(), QorModify::ClassId(), 1));
      }
      delete all;
    } else if (!iAdd && at > 0) {
      list->RemovePosition(at);
      owner->SynchronizeAllInstances(nullptr, nullptr);
    }
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouPrism, QorBaseUnknown, QorKindDataExtension, "RoutablePrism", "QorRoutable")
QOR_TIE(QorIRouPrism, QorRouPrism)
