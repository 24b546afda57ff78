// Builds of routable products: a lines loop knows whether it is broken, a segments string turns supports
// that run against the order of their nodes, and an updated string instance passes the update on to its
// connections; prisms and rectangles build nothing of their own.
#include "QorIRouLinesLoop.h"
#include "QorIRouNode.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

using namespace QorRouTools;

namespace {
// Zero and positive answers both mean a reference; Update below takes the negative ones as
// instances. An object without the product interface is no reference.
bool IsReferenceProduct(QorBaseUnknown* iExtension)
{
  QorIProduct_var p(iExtension);
  return p && p->IsReference() >= 0;
}
}  // namespace

class QorERouBuildLinesLoop : public QorAsmPartUpdt {
  QOR_DECLARE_CLASS(QorERouBuildLinesLoop)
public:
  int Build() override
  {
    QorIRouLinesLoop_var loop(GetImpl());
    if (loop && IsReferenceProduct(this)) {
      // The vertices are computed only to learn whether they can be and are then dropped. A result
      // other than S_OK, even a success code, marks the loop as broken.
      QorListValQorMathPoint scratch;
      loop->SetSpecIsBroken(loop->GetVertices(QorIMovable_var(), scratch) == S_OK ? 0 : 1);
    }
    return 0;
  }
};
QOR_IMPLEMENT_CLASS(QorERouBuildLinesLoop, QorAsmPartUpdt, QorKindDataExtension, "RoutableLinesLoop", "QorRoutable")
QOR_TIE(QorISpecObject, QorERouBuildLinesLoop)

class QorERouBuildPrism : public QorAsmPartUpdt {
  QOR_DECLARE_CLASS(QorERouBuildPrism)
public:
  // Replaces the inherited build without calling it, so the base class's own build does not run
  // for prisms.
  int Build() override { return 0; }
};
QOR_IMPLEMENT_CLASS(QorERouBuildPrism, QorAsmPartUpdt, QorKindDataExtension, "RoutablePrism", "QorRoutable")
QOR_TIE(QorISpecObject, QorERouBuildPrism)

class QorERouBuildRectangle : public QorAsmPartUpdt {
  QOR_DECLARE_CLASS(QorERouBuildRectangle)
public:
  int Build() override { return 0; }
};
QOR_IMPLEMENT_CLASS(QorERouBuildRectangle, QorAsmPartUpdt, QorKindDataExtension, "RoutableRectangle", "QorRoutable")
QOR_TIE(QorISpecObject, QorERouBuildRectangle)

class QorERouBuildUpdtSegmentsString : public QorAsmPartUpdt {
  QOR_DECLARE_CLASS(QorERouBuildUpdtSegmentsString)
public:
  int Update(const QorIDomain_var& iDomain) override
  {
    // The base update runs first; connections are told only when it returned 0 and only for an
    // instance. Its code is returned unchanged.
    int rc = QorAsmPartUpdt::Update(iDomain);
    QorIProduct_var p(this);
    QorIRouProduct_var rou(GetImpl());
    if (rc == 0 && p && p->IsReference() < 0 && rou) rou->PropagateUpdate(QorBaseUnknown_var());
    return rc;
  }
  int Build() override
  {
    // Restricted to the reference, although the work itself goes through its last instance.
    if (IsReferenceProduct(this)) FixAllSegments();
    return 0;
  }

private:
  // A support running against its nodes (within rounding) takes the node-to-node line; its orientation
  // plane's first direction follows.
  void FixAllSegments()
  {
    QorISpecObject_var self = Spec(GetImpl());
    QorListValQorISpecObject_var* all = QorSpecListAllInstances(self);
    // The list counts from 1, so the entry at Size() is the last. The handle must be filled before
    // the list is deleted; without an instance it stays empty and the function leaves at the
    // string test.
    QorISpecObject_var worked = all && all->Size() > 0 ? (*all)[all->Size()] : QorISpecObject_var();
    delete all;
    QorIRouSegmentsString_var string(worked.Ptr());
    QorIMovable_var axis(worked.Ptr());
    if (!string) return;
    QorListValQorIRouSegment_var segments;
    QorListValQorIRouNode_var nodes;
    string->ListSegments(segments);
    string->ListNodes(nodes);
    // Segment i runs from node i to node i + 1, so both lists must be in string order. The shorter
    // list ends the loop: three segments with three nodes treat only the first two.
    for (int i = 1; i <= segments.Size() && i + 1 <= nodes.Size(); ++i) {
      QorMathLine support;
      QorMathPoint a, b;
      // Coinciding nodes give no direction. They are skipped here, before e is built from their
      // difference, and the negated test skips NaN as well.
      if (segments[i]->GetSupportLine(axis, support) != S_OK || nodes[i]->GetPoint(axis, a) != S_OK ||
          nodes[i + 1]->GetPoint(axis, b) != S_OK || !((b - a).Norm() > 0))
        continue;
      QorMathDirection d = support.GetDirection(), e(b - a);
      double dot = d.GetX() * e.GetX() + d.GetY() * e.GetY() + d.GetZ() * e.GetZ();
      // Only a support opposite to its nodes within 1e-9 is turned. One at 170 degrees, with a dot
      // of about -0.985, is left alone.
      if (dot > -1.0 + 1e-9) continue;
      Trace(3).TraPrint(3, " QorERouBuildUpdtSegmentsString::FixAllSegments - Reverse Support direction and Orientation First direction");
      SetSlaveSupportLine(axis, QorMathLine(a, b), segments[i]);
      // The plane is read after the support has been rewritten. Its origin and second direction
      // are kept; only the first direction is replaced.
      QorMathPlane plane;
      if (segments[i]->GetOrientationPlane(axis, plane) == S_OK)
        segments[i]->SetOrientationPlane(axis, QorMathPlane(plane.GetOrigin(), e, plane.GetSecondDirection()));
    }
  }
};
QOR_IMPLEMENT_CLASS(QorERouBuildUpdtSegmentsString, QorAsmPartUpdt, QorKindDataExtension, "RoutableSegmentsString",
                    "QorRoutable")
QOR_TIE(QorISpecObject, QorERouBuildUpdtSegmentsString)
