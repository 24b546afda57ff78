// Contours of plant-layout areas: planar closed outlines placed by their product's position. The lines
// loop is bounded by an ordered list of line connectors ("LineCtrs"), the rectangle by its four edge
// connectors and its lengths ("RectangleDimensions"). Prisms list contours; a contour lists its prisms.
#include "Kernbase/QorError.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnectable.h"
#include "QorIRouConnector.h"
#include "QorIRouLineConnector.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorRouContourTools.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <cmath>

using namespace QorRouTools;

// Converts a product's position into a plane and back, and derives the corners, edges, centre and
// area of contours from that plane. A lines loop projects its connectors' lines onto the plane,
// intersects neighbours in 2D and builds edges and area from the resulting corners. A rectangle
// goes the other way: two stored lengths give the corners, and the same lengths are written into
// its four edge connectors. Lists, lengths and the broken flag live in attributes of the reference
// product, and SynchronizeAllInstances follows a write to them. Both Initialize methods refuse an
// object that already has line connectors, then set the position before the boundaries.
bool QorRouPlaneOfPosition(QorBaseUnknown* iProduct, const QorIMovable_var& iAxis, QorMathPlane& oPlane,
                           QorMathTransformation* oPosition)
{
  QorIMovable_var m(iProduct);
  QorMathTransformation t;
  int context = 0;
  if (!m || m->GetPosition(t, iAxis, context, 1) != S_OK) return false;
  // Multiplying the unit vectors by the position yields its first two columns; the translation
  // comes from transforming the point (0,0,0) below.
  QorMathVector c1 = t * QorMathVector(1, 0, 0), c2 = t * QorMathVector(0, 1, 0);
  // A zero column has no direction, so it is refused before a QorMathDirection is built from it.
  // Written as a negated comparison, the test refuses NaN as well.
  if (!(c1.Norm() > 0) || !(c2.Norm() > 0)) return false;
  // The outputs are written from here on, so a caller's plane and position keep their values when
  // the function returns false.
  oPlane = QorMathPlane(t * QorMathPoint(0, 0, 0), QorMathDirection(c1), QorMathDirection(c2));
  if (oPosition) *oPosition = t;
  return true;
}

// Inverse of QorRouPlaneOfPosition: local x and y go to the plane's two directions, local z to its
// normal, and the local origin to the plane's origin.
QorMathTransformation QorRouPositionOfPlane(const QorMathPlane& iPlane)
{
  QorMathDirection a = iPlane.GetFirstDirection(), b = iPlane.GetSecondDirection(), n = iPlane.GetNormal();
  // Each inner brace is a row holding one coordinate of the three directions, so the directions
  // themselves stand as columns. QorRouPlaneOfPosition reads them back in that layout.
  double m[3][3] = {{a.GetX(), b.GetX(), n.GetX()}, {a.GetY(), b.GetY(), n.GetY()}, {a.GetZ(), b.GetZ(), n.GetZ()}};
  QorMathTransformation r;
  r.SetMatrix(m);
  QorMathPoint o = iPlane.GetOrigin();
  // The translation stands on the left, so it acts after the rotation. In the other order the
  // plane's origin would itself be rotated.
  return QorMathTransformation(QorMathVector(o.GetX(), o.GetY(), o.GetZ())) * r;
}

namespace {
// A pair of plane coordinates, used both for points and for directions within the plane.
struct P2 {
  double u = 0, v = 0;
};
// Gives the plane coordinates of a point; its distance from the plane is lost, so boundaries lying
// above or below the plane can still be intersected.
P2 Flat(const QorMathPlane& iPlane, const QorMathPoint& p)
{
  P2 r;
  iPlane.Projection(p, r.u, r.v);
  return r;
}

// The 2D line of a 3D line on the plane; false for a line normal to the plane (it projects to a point).
bool ProjectLineOnPlane(const QorMathLine& iLine, const QorMathPlane& iPlane, P2& oA, P2& oW)
{
  QorMathPoint o = iLine.GetOrigin();
  QorMathVector d(iLine.GetDirection().GetX(), iLine.GetDirection().GetY(), iLine.GetDirection().GetZ());
  oA = Flat(iPlane, o);
  // A second point one unit along the line is projected too. The difference of the two projections
  // is the line's direction in the plane: length 1 for a line parallel to the plane, near 0 for
  // one normal to it.
  P2 b = Flat(iPlane, o + d);
  double wu = b.u - oA.u, wv = b.v - oA.v, n = std::sqrt(wu * wu + wv * wv);
  if (!(n > 1.0e-9)) return false;
  // Unit length matters to GetVertices, whose parallelism test and 0.01 distance would otherwise
  // depend on how steeply the line meets the plane.
  oW = P2{wu / n, wv / n};
  return true;
}
}  // namespace

// Base of contours: prisms, plane and broken flag; shape operations are the sub-classes'.
class QorRouContour : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouContour)
public:
  // Finds the prisms from the other side of the link: an object answered by Pointing counts if it
  // is a RoutablePrism and one of its two contour lists locates this contour.
  virtual HRESULT GetPrisms(QorListValQorIRouPrism_var& oPrisms)
  {
    oPrisms.RemoveAll();
    for (auto& p : Pointing(Spec(GetImpl()))) {
      if (!p->IsSubTypeOf("RoutablePrism")) continue;
      for (const char* list : {"PositiveContours", "NegativeContours"}) {
        QorISpecAttribute_var a = Attr(p, list);
        if (!a || a->Locate(GetImpl()) <= 0) continue;
        // Compared with what is already collected, since a prism holding this contour in both its
        // positive and its negative list would otherwise be returned twice.
        bool known = false;
        for (int i = 1; i <= oPrisms.Size() && !known; ++i) known = Same(oPrisms[i], p);
        if (!known) oPrisms.Append(QorIRouPrism_var(p.Ptr()));
      }
    }
    return S_OK;
  }
  // The base answers S_OK with an empty list, so success alone does not tell a caller that there
  // are edges.
  virtual HRESULT GetEdges(const QorIMovable_var&, QorListValQorMathLine& oEdges)
  {
    oEdges.RemoveAll();
    Trace(1).TraPrint(1, "QorRouContour::GetEdges - Should be overridden");
    return S_OK;
  }
  virtual HRESULT GetVertices(const QorIMovable_var&, QorListValQorMathPoint& oVertices)
  {
    oVertices.RemoveAll();
    Trace(1).TraPrint(1, "QorRouContour::GetVertices - Should be overridden");
    return S_OK;
  }
  // Like the other base shape methods this succeeds, with a centre at the origin and area 0.
  virtual HRESULT GetCenterAndSize(const QorIMovable_var&, QorMathPoint& oCenter, double& oArea)
  {
    oCenter = QorMathPoint(0, 0, 0);
    oArea = 0;
    Trace(1).TraPrint(1, "QorRouContour::GetCenterAndSize - Should be overridden");
    return S_OK;
  }
  // Shared by the sub-classes, as neither overrides it: the plane follows from the position alone
  // and needs no boundaries.
  virtual HRESULT GetPlane(const QorIMovable_var& iAxis, QorMathPlane& oPlane)
  {
    return QorRouPlaneOfPosition(GetImpl(), iAxis, oPlane, nullptr) ? S_OK : E_FAIL;
  }
  // Without the attribute the answer is still S_OK and oFlag keeps its value, so callers should
  // set it before the call.
  virtual HRESULT GetSpecIsBroken(unsigned char& oFlag)
  {
    QorISpecAttribute_var a = Attr(ReferenceProduct(GetImpl()), "ContourSpecIsBroken");
    if (a) oFlag = a->GetBoolean(0) ? 1 : 0;
    return S_OK;
  }
  // A non-zero flag is stored as 1. A product without the attribute answers S_OK and stores
  // nothing.
  virtual HRESULT SetSpecIsBroken(const unsigned char& iFlag)
  {
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorISpecAttribute_var a = Attr(ref, "ContourSpecIsBroken");
    if (!a) return S_OK;
    a->SetBoolean(iFlag ? 1 : 0, 0);
    ref->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouContour, QorBaseUnknown, QorKindDataExtension, "RoutableContour", "QorRoutable")
QOR_TIE(QorIRouContour, QorRouContour)

class QorRouLinesLoop : public QorRouContour {
  QOR_DECLARE_CLASS(QorRouLinesLoop)
public:
  virtual HRESULT Initialize(const QorIMovable_var& iAxis, const QorMathPlane& iPlane,
                             const QorListValQorIRouLineConnector_var& iConnectors)
  {
    QorListValQorIRouLineConnector_var existing;
    GetLineConnectors(existing);
    QorIRouProduct_var product(GetImpl());
    // A loop is initialised once: stored connectors make a second call fail before the position or
    // the list is touched.
    if (existing.Size() > 0 || !product) return E_FAIL;
    product->SetPosition(iAxis, QorRouPositionOfPlane(iPlane));
    HRESULT rc = SetLineConnectors(iConnectors);
    // The flag is set whatever SetLineConnectors answered; rc still reports that answer to the
    // caller.
    SetSpecIsBroken(1);
    return rc;
  }
  // The stored order is the order of the boundaries around the loop. Entries that are not line
  // connectors are skipped, so indexes in the result can be lower than those in the attribute.
  virtual HRESULT GetLineConnectors(QorListValQorIRouLineConnector_var& oConnectors)
  {
    oConnectors.RemoveAll();
    QorISpecAttribute_var a = Attr(ReferenceProduct(GetImpl()), "LineCtrs");
    for (int i = 1, n = a ? a->Size() : 0; i <= n; ++i) {
      QorIRouLineConnector_var c(QorISpecObject_var(a->GetSpecObject(i), QorAdopt).Ptr());
      if (c) oConnectors.Append(c);
    }
    return S_OK;
  }
  // Replaces the whole list rather than adding to it. Writing at Size() + 1 closes the gaps left
  // by null connectors: A, null, B are stored at positions 1 and 2.
  virtual HRESULT SetLineConnectors(const QorListValQorIRouLineConnector_var& iConnectors)
  {
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorISpecAttribute_var a = Attr(ref, "LineCtrs");
    if (!a) return S_OK;
    if (a->Size() > 0) a->RemoveAll();
    for (int i = 1; i <= iConnectors.Size(); ++i)
      if (iConnectors[i]) a->SetSpecObject(iConnectors[i], a->Size() + 1, 0, 0);
    ref->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  // One vertex per corner, vertex k where boundary k - 1 meets boundary k; collinear neighbours (0.01
  // or less apart) merge; parallel ones further apart, or a boundary normal to the plane, break it.
  HRESULT GetVertices(const QorIMovable_var& iAxis, QorListValQorMathPoint& oVertices) override
  {
    // Cleared before the first check, so a failing call leaves no corners of an earlier contour in
    // the list.
    oVertices.RemoveAll();
    QorListValQorIRouLineConnector_var ctrs;
    GetLineConnectors(ctrs);
    QorMathPlane plane;
    int n = ctrs.Size();
    // Two lines cannot enclose an area, so three boundaries are the minimum.
    if (n <= 2) {
      Trace(1).TraPrint(1, "QorRouLinesLoop::GetVertices: ERROR - Too few boundaries in loop.");
      return E_FAIL;
    }
    if (GetPlane(iAxis, plane) != S_OK) return E_FAIL;
    // For boundary i, a[i] is a point on its projected line and w[i] its unit direction. These
    // arrays count from 0, the connector list from 1.
    std::vector<P2> a(n), w(n);
    for (int i = 0; i < n; ++i) {
      QorMathLine l;
      if (ctrs[i + 1]->GetLine(iAxis, l) != S_OK || !ProjectLineOnPlane(l, plane, a[i], w[i])) {
        Trace(1).TraPrint(1, "    ERROR - QorRouLinesLoop::GetVertices - contour is broken");
        return E_FAIL;
      }
    }
    // Starting with the last boundary closes the loop: with four boundaries, the first corner is
    // where boundaries 4 and 1 meet.
    int prev = n - 1;
    for (int i = 0; i < n; ++i) {
      // For unit directions this is the sine of the angle between neighbours. A value near zero
      // means they are parallel and the division below must not be reached.
      double det = w[prev].u * w[i].v - w[prev].v * w[i].u;
      if (std::fabs(det) > 1.0e-12) {
        // a[prev] + s w[prev] = a[i] + t w[i]
        double du = a[prev].u - a[i].u, dv = a[prev].v - a[i].v;
        // The divisor is -det, hence not zero here. Example: previous line through (0,0) along
        // (1,0), this one through (5,-2) along (0,1): du = -5, dv = 2, t = -2 / -1 = 2, and the
        // corner is (5,0).
        double t = (du * w[prev].v - dv * w[prev].u) / (w[i].u * w[prev].v - w[i].v * w[prev].u);
        oVertices.Append(plane.EvalPoint(a[i].u + t * w[i].u, a[i].v + t * w[i].v));
      } else {
        // Measures the distance of a point on the previous line from this line. Lines v = 0 and v
        // = 0.005 give 0.005, so they count as one boundary and add no corner.
        P2 q{a[prev].u + 0.5 * w[prev].u, a[prev].v + 0.5 * w[prev].v};
        double dist = std::fabs((q.u - a[i].u) * w[i].v - (q.v - a[i].v) * w[i].u);
        if (dist > 0.01) {
          // Corners found before the break are dropped, so a broken contour yields an empty list
          // and not a partial outline.
          oVertices.RemoveAll();
          Trace(1).TraPrint(1, "    ERROR - QorRouLinesLoop::GetVertices - contour is broken");
          return E_FAIL;
        }
      }
      // Also advanced after a merge: the next corner is then taken with the later of the two
      // collinear boundaries.
      prev = i;
    }
    return S_OK;
  }
  HRESULT GetEdges(const QorIMovable_var& iAxis, QorListValQorMathLine& oEdges) override
  {
    oEdges.RemoveAll();
    QorListValQorMathPoint v;
    // GetVertices can succeed with fewer than three corners when collinear neighbours merged, so
    // the size is checked here as well.
    if (GetVertices(iAxis, v) != S_OK || v.Size() < 3) return E_FAIL;
    for (int i = 1; i <= v.Size(); ++i) {
      const QorMathPoint& p = v[i];
      // The last corner joins the first. Without merges edge i lies on boundary i: edge 1 runs
      // from the corner of the last and first boundaries to that of the first and second.
      const QorMathPoint& q = v[i == v.Size() ? 1 : i + 1];
      // Coinciding corners, as when three boundaries meet in one point, give an edge without
      // direction. Edges appended earlier remain in the list, so it may be used after S_OK alone.
      if (!((q - p).Norm() > 0)) return E_FAIL;
      oEdges.Append(QorMathLine(p, q));
    }
    return S_OK;
  }
  // The polygon's centroid and area; a contour without area answers E_FAIL, the centre untouched.
  HRESULT GetCenterAndSize(const QorIMovable_var& iAxis, QorMathPoint& oCenter, double& oArea) override
  {
    // Set first, so that each failure below reports area 0.
    oArea = 0;
    QorMathPlane plane;
    QorListValQorMathPoint v;
    if (GetPlane(iAxis, plane) != S_OK || GetVertices(iAxis, v) != S_OK || v.Size() < 3) return E_FAIL;
    std::vector<P2> p;
    for (int i = 1; i <= v.Size(); ++i) p.push_back(Flat(plane, v[i]));
    double total = 0, gu = 0, gv = 0;
    // Splits the polygon into triangles fanning out from the first corner, with signed areas, so
    // that parts outside a concave outline cancel. For (0,0), (4,0), (4,2), (0,2) both triangles
    // have area 4, total is 8, gu is 16 and gv is 8, which puts the centre at (2,1).
    for (size_t k = 2; k < p.size(); ++k) {
      double s = ((p[k - 1].u - p[0].u) * (p[k].v - p[0].v) - (p[k - 1].v - p[0].v) * (p[k].u - p[0].u)) / 2;
      total += s;
      gu += s * (p[0].u + p[k - 1].u + p[k].u) / 3;
      gv += s * (p[0].v + p[k - 1].v + p[k].v) / 3;
    }
    // Guards the divisions below; corners on one line give a total of zero.
    if (!(std::fabs(total) > 0)) return E_FAIL;
    oCenter = plane.EvalPoint(gu / total, gv / total);
    // A clockwise outline gives a negative total. The sign cancels in the centre's quotients, so
    // just the area needs the absolute value.
    oArea = std::fabs(total);
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouLinesLoop, QorRouContour, QorKindDataExtension, "RoutableLinesLoop", "QorRoutable")
QOR_TIE(QorIRouContour, QorRouLinesLoop)
QOR_TIE(QorIRouLinesLoop, QorRouLinesLoop)

class QorRouRectangle : public QorRouContour {
  QOR_DECLARE_CLASS(QorRouRectangle)
public:
  virtual HRESULT Initialize(const QorIMovable_var& iAxis, const QorMathTransformation& iPosition, double iXLength,
                             double iYLength)
  {
    QorIRouConnectable_var connectable(GetImpl());
    QorIRouProduct_var product(GetImpl());
    if (!connectable || !product) return E_FAIL;
    // Checked before anything is changed, so a refused call leaves the position and the connectors
    // as they were.
    if (!std::isfinite(iXLength) || !std::isfinite(iYLength) || !(iXLength > 0) || !(iYLength > 0)) return E_FAIL;
    QorListValQorIRouConnector_var existing;
    connectable->ListConnectors(IID_QorIRouLineConnector, existing);
    if (existing.Size() > 0) return E_FAIL;
    product->SetPosition(iAxis, iPosition);
    for (int i = 0; i < 4; ++i) {
      QorBaseUnknown_var made;
      // The four connectors start on the same x-axis line as a placeholder; their real lines come
      // from SetDimensions at the end.
      connectable->AddConnector(QorIMovable_var(), QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0)), made);
      QorISpecAttribute_var tag = Attr(GetRefSubObject(Spec(made.Ptr())), "TpkTag");
      if (tag) tag->SetAttrFlag(0);
    }
    // Has to come last, because WriteEdges fails unless it finds exactly four connectors.
    return SetDimensions(iXLength, iYLength);
  }
  // Answers S_OK even when no two lengths are stored, leaving the outputs alone. The callers in
  // this class therefore start from 0.
  virtual HRESULT GetDimensions(double& oXLength, double& oYLength)
  {
    QorISpecAttribute_var a = Attr(ReferenceProduct(GetImpl()), "RectangleDimensions");
    QorListValdouble* v = a ? a->GetListDouble() : nullptr;
    Trace(1).TraPrint(1, "<-> QorRouRectangle::GetDimensions ListSize=" + std::to_string(v ? v->Size() : 0));
    if (v && v->Size() >= 2) {
      oXLength = (*v)[1];
      oYLength = (*v)[2];
    }
    // The list returned by GetListDouble is released here, after its values were copied; deleting
    // a null pointer does nothing.
    delete v;
    return S_OK;
  }
  // Keeps the stored lengths and the connectors' lines in step: x goes to position 1 and y to
  // position 2, the order GetDimensions reads, then the edges are rewritten. The edges are written
  // even if the attribute is absent.
  virtual HRESULT SetDimensions(double iXLength, double iYLength)
  {
    if (!std::isfinite(iXLength) || !std::isfinite(iYLength)) return E_FAIL;
    QorISpecObject_var ref = ReferenceProduct(GetImpl());
    QorISpecAttribute_var a = Attr(ref, "RectangleDimensions");
    if (a) {
      QorListValdouble v;
      v.Append(iXLength);
      v.Append(iYLength);
      a->SetListDouble(v);
      ref->SynchronizeAllInstances(nullptr, nullptr);
    }
    return WriteEdges(iXLength, iYLength);
  }
  // The order of this list identifies the edges: 1 at y = 0, 2 at the full x length, 3 at the full
  // y length, 4 at x = 0. WriteEdges and GetLimitedEdgeLine rely on it.
  virtual HRESULT GetEdgeLineConnectors(QorListValQorIRouLineConnector_var& oConnectors)
  {
    oConnectors.RemoveAll();
    QorIRouConnectable_var connectable(GetImpl());
    QorListValQorIRouConnector_var l;
    if (connectable) connectable->ListConnectors(IID_QorIRouLineConnector, l);
    for (int i = 1; i <= l.Size(); ++i) oConnectors.Append(QorIRouLineConnector_var(static_cast<QorBaseUnknown*>(l[i])));
    return S_OK;
  }
  // Returns the edge between two corners for a connector whose own line has no ends. Connector k
  // pairs with edge k, because WriteEdges and GetVertices go round the rectangle in the same
  // order; a connector from elsewhere gets E_FAIL.
  virtual HRESULT GetLimitedEdgeLine(const QorIMovable_var& iAxis, const QorIRouLineConnector_var& iConnector, QorMathLine& oLine)
  {
    QorListValQorIRouLineConnector_var ctrs;
    QorListValQorMathLine edges;
    HRESULT rc = GetEdgeLineConnectors(ctrs);
    if (rc != S_OK) return rc;
    if ((rc = GetEdges(iAxis, edges)) != S_OK) return rc;
    if (ctrs.Size() != 4 || edges.Size() != 4) return E_FAIL;
    for (int k = 1; k <= 4; ++k)
      if (Same(ctrs[k], iConnector)) {
        oLine = edges[k];
        return S_OK;
      }
    return E_FAIL;
  }
  virtual HRESULT FlipLineConnectors()
  {
    QorListValQorIRouLineConnector_var ctrs;
    GetEdgeLineConnectors(ctrs);
    QorIRouConnectable_var connectable(GetImpl());
    if (ctrs.Size() != 4 || !connectable) return E_FAIL;
    HRESULT rc = connectable->SwapConnectors(QorIRouConnector_var(static_cast<QorBaseUnknown*>(ctrs[2])),
                                            QorIRouConnector_var(static_cast<QorBaseUnknown*>(ctrs[4])));
    if (rc != S_OK) return rc;
    double x = 0, y = 0;
    GetDimensions(x, y);
    // WriteEdges lists the connectors again, so the lines are assigned by their order after the
    // swap. The stored lengths, and with them the outline, stay the same.
    return WriteEdges(x, y);
  }
  // Uses the stored lengths and not the connectors' lines. The position marks a corner, not the
  // centre: lengths 4 and 2 give (0,0), (4,0), (4,2), (0,2) in plane coordinates.
  HRESULT GetVertices(const QorIMovable_var& iAxis, QorListValQorMathPoint& oVertices) override
  {
    oVertices.RemoveAll();
    double x = 0, y = 0;
    GetDimensions(x, y);
    QorMathPlane plane;
    if (!QorRouPlaneOfPosition(GetImpl(), iAxis, plane, nullptr)) return E_FAIL;
    oVertices.Append(plane.EvalPoint(0, 0));
    oVertices.Append(plane.EvalPoint(x, 0));
    oVertices.Append(plane.EvalPoint(x, y));
    oVertices.Append(plane.EvalPoint(0, y));
    return S_OK;
  }
  HRESULT GetEdges(const QorIMovable_var& iAxis, QorListValQorMathLine& oEdges) override
  {
    oEdges.RemoveAll();
    QorListValQorMathPoint v;
    if (GetVertices(iAxis, v) != S_OK || v.Size() != 4) return E_FAIL;
    for (int k = 1; k <= 4; ++k) {
      const QorMathPoint& p = v[k];
      const QorMathPoint& q = v[k == 4 ? 1 : k + 1];
      // A length of 0, including one that was never stored, makes two corners coincide and ends
      // here.
      if (!((q - p).Norm() > 0)) return E_FAIL;
      oEdges.Append(QorMathLine(p, q));
    }
    return S_OK;
  }
  // Needs no corners: half of each length gives the centre. Without stored lengths it succeeds
  // with the plane's origin and area 0.
  HRESULT GetCenterAndSize(const QorIMovable_var& iAxis, QorMathPoint& oCenter, double& oArea) override
  {
    double x = 0, y = 0;
    GetDimensions(x, y);
    QorMathPlane plane;
    if (!QorRouPlaneOfPosition(GetImpl(), iAxis, plane, nullptr)) return E_FAIL;
    oCenter = plane.EvalPoint(x * 0.5, y * 0.5);
    oArea = x * y;
    return S_OK;
  }

private:
  HRESULT WriteEdges(double x, double y)
  {
    QorListValQorIRouLineConnector_var ctrs;
    GetEdgeLineConnectors(ctrs);
    if (ctrs.Size() != 4) return E_FAIL;
    const QorMathVector I(1, 0, 0), J(0, 1, 0);
    // Two opposite corners suffice, since each lies on two edges. For lengths 4 and 2, edges 1 and
    // 4 pass through (0,0) and edges 2 and 3 through (4,2).
    const QorMathPoint o(0, 0, 0), far(x, y, 0);
    // The lines are given with a null axis in the rectangle's own coordinates, so the product's
    // position does not enter them.
    ctrs[1]->SetLine(QorIMovable_var(), QorMathLine(o, I));
    ctrs[2]->SetLine(QorIMovable_var(), QorMathLine(far, J));
    ctrs[3]->SetLine(QorIMovable_var(), QorMathLine(far, I));
    ctrs[4]->SetLine(QorIMovable_var(), QorMathLine(o, J));
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorRouRectangle, QorRouContour, QorKindDataExtension, "RoutableRectangle", "QorRoutable")
QOR_TIE(QorIRouContour, QorRouRectangle)
QOR_TIE(QorIRouRectangle, QorRouRectangle)
