// Build of segments: the centre line and the set-point lines follow the support line, the orientation
// plane and the section. Only reference segments build, through their last instance (connector geometry
// is set through instances), so the stored geometry stays in the product's own frame. A build that cannot
// write its lines is reported to the update as an update error.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnection.h"
#include "QorIRouLineConnector.h"
#include "QorIRouBranchConnection.h"
#include "QorIRouEndConnection.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouNode.h"
#include "QorIRouPartConnection.h"
#include "QorIRouPointConnector.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

#include <cmath>

using namespace QorRouTools;

// Build writes the centre line and then the set-point lines. Both go through SetPointLine, so they
// rest on the same section and orientation data.
class QorRouBuildSegment : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorRouBuildSegment)
public:
  int Update(const QorIDomain_var& iDomain) override
  {
    QorIRouSegment_var segment(GetImpl());
    QorIRouNetworkConnection_var c;
    // The answer is not used, and the base update follows whatever it is.
    if (segment && segment->GetConnection(c) == S_OK && c) c->IsValid(1);
    return QorSpecObjectExt::Update(iDomain);
  }
  int Build() override
  {
    QorISpecObject_var self = Spec(GetImpl());
    // QorAdopt lets the handle take over the reference that comes with the father instead of
    // adding one.
    QorISpecObject_var father(self ? self->GetFather() : nullptr, QorAdopt);
    Trace(2).TraPrint(2, "QorRouBuildSegment::Build " + (self ? self->GetName().ToUtf8() : std::string("NULL")) + " of " +
                             (father ? father->GetName().ToUtf8() : std::string("NULL")));
    // An instance is no error: it returns 0 and leaves the work to the build of its reference.
    if (!self || !IsRefSubObject(self)) return 0;
    QorISpecObject_var last = GetInstSubObject(QorISpecObject_var(), self);
    QorIRouSegment_var segment(last.Ptr());
    QorISpecObject_var lastFather(last ? last->GetFather() : nullptr, QorAdopt);
    QorIMovable_var axis(static_cast<QorBaseUnknown*>(lastFather));
    if (!segment) return 0;
    // The set-point lines are not touched when the centre line fails, and both failures raise the
    // same error.
    if (UpdateCenterLine(axis, segment) != S_OK || UpdateSetPointLineCtrs(axis, segment) != S_OK) {
      auto* e = new QorMfErrUpdate();
      e->SetDiagnostic(1, "The centre line of the segment cannot be computed");
      // The update error names the reference segment, not the instance through which the lines
      // were written.
      e->AddSickFeature(self);
      throw e;
    }
    return 0;
  }
  // Without a section the centre line is the support line itself. With a section it is the line of
  // set point 4, and a segment that has no centre line connector has nothing to write and
  // succeeds.
  HRESULT UpdateCenterLine(const QorIMovable_var& iAxis, const QorIRouSegment_var& iSegment)
  {
    QorIRouSection_var section = GetSegmentSection(iSegment);
    QorMathLine support;
    if (iSegment->GetSupportLine(iAxis, support) != S_OK) return E_FAIL;
    if (!section) return iSegment->SetCenterLine(iAxis, support);
    QorIRouLineConnector_var centre;
    iSegment->GetCenterLineCtr(centre);
    if (!centre) return S_OK;
    QorMathLine line;
    if (SetPointLine(iAxis, iSegment, section, support, 4, line) != S_OK) return E_FAIL;
    return centre->SetLine(iAxis, line);
  }
  // Goes through the set points 0 to 8 and skips those without a connector. The first failure
  // stops the loop, so earlier lines are already rewritten while later ones keep their old
  // geometry.
  HRESULT UpdateSetPointLineCtrs(const QorIMovable_var& iAxis, const QorIRouSegment_var& iSegment)
  {
    QorIRouSection_var section = GetSegmentSection(iSegment);
    if (!section) return S_OK;
    QorMathLine support;
    if (iSegment->GetSupportLine(iAxis, support) != S_OK) return E_FAIL;
    for (int i = 0; i <= 8; ++i) {
      QorIRouLineConnector_var c;
      iSegment->GetSetPointLineCtr(i, c);
      if (!c) continue;
      QorMathLine line;
      if (SetPointLine(iAxis, iSegment, section, support, i, line) != S_OK || c->SetLine(iAxis, line) != S_OK) return E_FAIL;
    }
    return S_OK;
  }

private:
  static HRESULT SetPointLine(const QorIMovable_var& iAxis, const QorIRouSegment_var& iSegment, const QorIRouSection_var& iSection,
                              const QorMathLine& iSupport, int iIndex, QorMathLine& oLine)
  {
    QorMathPlane plane;
    // The results of the set point and position calls below are not tested, so these starting
    // values hold wherever a call leaves them unchanged. Only a missing orientation plane is a
    // failure.
    int setPoint = 4;
    double x = 0, y = 0, angle = 0;
    if (iSegment->GetOrientationPlane(iAxis, plane) != S_OK) return E_FAIL;
    iSegment->GetSectionSetPoint(setPoint);
    iSegment->GetSectionPosition(x, y, angle);
    return iSection->GetSetPointLine(iSupport, plane, setPoint, x, y, angle, iIndex, iAxis, oLine);
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildSegment, QorSpecObjectExt, QorKindDataExtension, "RoutableSegment", "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildSegment)

// Build of nodes: an inner node sits where its segments' support lines meet (broken when they pass each
// other 0.001 or more apart); an end sits on its connection's master geometry, or on its own support
// line when free. A point that cannot be written is reported to the update.
class QorRouBuildNode : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorRouBuildNode)
public:
  int Update(const QorIDomain_var& iDomain) override
  {
    QorIRouNode_var node(GetImpl());
    QorIRouNetworkConnection_var c;
    if (node && node->GetConnection(c) == S_OK && c) c->IsValid(1);
    return QorSpecObjectExt::Update(iDomain);
  }
  // Two segments make an inner node, one makes an end, and with none the point is not moved. Only
  // a support line that cannot be read or a point that cannot be written is an error; a master
  // without usable geometry leaves the node where it is.
  int Build() override
  {
    QorISpecObject_var self = Spec(GetImpl());
    if (!self || !IsRefSubObject(self)) return 0;
    QorISpecObject_var last = GetInstSubObject(QorISpecObject_var(), self);
    QorIRouNode_var n(last.Ptr());
    QorISpecObject_var father(last ? last->GetFather() : nullptr, QorAdopt);
    QorIMovable_var axis(static_cast<QorBaseUnknown*>(father));
    if (!n) return 0;
    QorIRouSegment_var s1, s2;
    n->GetSegments(s1, s2);
    bool ok = true;
    if (s1 && s2) {
      ok = InternalNode(axis, n, s1, s2);
    } else if (s1 || s2) {
      QorIRouSegment_var s = s1 ? s1 : s2;
      QorIRouNetworkConnection_var c;
      // The kinds are tried in the order part, branch, end, and the first match decides. If its
      // geometry is missing, the node does not fall back to the treatment of a free end.
      n->GetConnection(c);
      QorIRouPartConnection_var part(static_cast<QorBaseUnknown*>(c));
      QorIRouBranchConnection_var branch(static_cast<QorBaseUnknown*>(c));
      QorIRouEndConnection_var end(static_cast<QorBaseUnknown*>(c));
      QorMathLine l, m;
      QorMathPoint p;
      if (s->GetSupportLine(axis, l) != S_OK) {
        ok = false;
      } else if (part) {
        QorMathPlane face;
        QorIProduct_var master;
        part->GetMasterProduct(master);
        if (master && part->GetFace(axis, face) == S_OK) {
          QorMathVector nrm(face.GetNormal().GetX(), face.GetNormal().GetY(), face.GetNormal().GetZ());
          // The support meets the face at the parameter (face origin - line origin) . normal /
          // den. A line from (0,0,0) with vector (2,0,0) and a face at x = 10 with normal (1,0,0)
          // give den 2 and parameter 5, the point (10,0,0). A den near zero means that the line
          // runs along the face.
          double den = l.GetVector().Dot(nrm);
          if (std::fabs(den) > 1e-12) ok = Move(axis, n, l.EvalPoint((face.GetOrigin() - l.GetOrigin()).Dot(nrm) / den));
          else Trace(3).TraPrint(3, " QorRouBuildNode::PartCnxNode - No Intersection");
        }
      } else if (branch) {
        double t1 = 0, t2 = 0;
        int g = 0;
        if (branch->GetMasterLine(axis, m) == S_OK) l.Distance(m, t1, t2, g);
        // t1 belongs to the segment's own line, so the node stays on its support even when the
        // master line passes at a distance. If the master line could not be read, g is still 0 and
        // nothing moves.
        if (g == 1) ok = Move(axis, n, l.EvalPoint(t1));
      } else if (end) {
        QorMathPoint q, foot;
        if (end->GetMasterLine(axis, m) == S_OK && end->GetMasterPoint(axis, q) == S_OK) {
          // The node lands on the master line, at the foot of the master point, and not on the
          // segment's own support.
          m.Projection(q, &foot);
          ok = Move(axis, n, foot);
        }
      } else if (n->GetPoint(axis, p) == S_OK) {
        // A free end keeps its place along the segment and is only dropped onto the support line.
        QorMathPoint foot;
        l.Projection(p, &foot);
        ok = Move(axis, n, foot);
      }
    }
    QorIRweParm_var angle;
    n->GetAngleParam(angle);
    // Called after the point has been written, and also before a failure is thrown.
    if (angle) n->SetAngleParam();
    if (!ok) {
      auto* e = new QorMfErrUpdate();
      e->SetDiagnostic(1, "The point of the node cannot be computed");
      e->AddSickFeature(self);
      throw e;
    }
    return 0;
  }

private:
  // A point that is not finite is a failure and is never written, while a node without a point
  // connector has nothing to write and succeeds.
  static bool Move(const QorIMovable_var& iAxis, const QorIRouNode_var& n, const QorMathPoint& p)
  {
    if (!std::isfinite(p.GetX()) || !std::isfinite(p.GetY()) || !std::isfinite(p.GetZ())) return false;
    QorIRouPointConnector_var c;
    if (n->GetPointCtr(c) != S_OK || !c) return true;
    return c->SetPoint(iAxis, p) == S_OK;
  }
  // Lines that pass less than 0.001 apart meet at the point on the first one: a gap of 0.0005
  // moves the node to p1, a gap of 0.001 marks it broken. Parallel lines are broken too. For other
  // diagnostics the node is neither moved nor marked as broken.
  static bool InternalNode(const QorIMovable_var& iAxis, const QorIRouNode_var& n, const QorIRouSegment_var& s1,
                           const QorIRouSegment_var& s2)
  {
    QorMathLine l1, l2;
    if (s1->GetSupportLine(iAxis, l1) != S_OK || s2->GetSupportLine(iAxis, l2) != S_OK) return false;
    double t1 = 0, t2 = 0;
    int g = 0;
    l1.Distance(l2, t1, t2, g);
    bool broken = g == 0;
    bool ok = true;
    if (g == 1) {
      QorMathPoint p1 = l1.EvalPoint(t1), p2 = l2.EvalPoint(t2);
      if ((p1 - p2).Norm() < 0.001) {
        Trace(3).TraPrint(3, " QorRouBuildNode::InternalNode - Intersect adjacent segments");
        ok = Move(iAxis, n, p1);
      } else {
        broken = true;
      }
    }
    // Written on both outcomes, so a node whose segments meet again loses its mark. Being broken
    // is a state and not an error, which is why ok stays true for it.
    n->SetBroken(broken ? 1 : 0);
    return ok;
  }
};
QOR_IMPLEMENT_CLASS(QorRouBuildNode, QorSpecObjectExt, QorKindDataExtension, "RoutableNode", "QorRoutable")
QOR_TIE(QorISpecObject, QorRouBuildNode)
