// Build of segments: the centre line and the set-point lines follow the support line, the orientation
// plane and the section. Only reference segments build, through their last instance (connector geometry
// is set through instances), so the stored geometry stays in the product's own frame. A build that cannot
// write its lines is reported to the update as an update error.
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouConnection.h"
#include "QorIRouLineConnector.h"
#include "QorIRouNetworkConnection.h"
#include "QorIRouSection.h"
#include "QorIRouSegment.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorObjectSpecsModeler/QorSpecObjectExt.h"
#include "QorRouModelTools.h"
#include "QorRouStringTopology.h"

using namespace QorRouTools;

class QorRouBuildSegment : public QorSpecObjectExt {
  QOR_DECLARE_CLASS(QorRouBuildSegment)
public:
  int Update(const QorIDomain_var& iDomain) override
  {
    QorIRouSegment_var segment(GetImpl());
    QorIRouNetworkConnection_var c;
    if (segment && segment->GetConnection(c) == S_OK && c) c->IsValid(1);
    return QorSpecObjectExt::Update(iDomain);
  }
  int Build() override
  {
    QorISpecObject_var self = Spec(GetImpl());
    QorISpecObject_var father(self ? self->GetFather() : nullptr, QorAdopt);
    Trace(2).TraPrint(2, "QorRouBuildSegment::Build " + (self ? self->GetName().ToUtf8() : std::string("NULL")) + " of " +
                             (father ? father->GetName().ToUtf8() : std::string("NULL")));
    if (!self || !IsRefSubObject(self)) return 0;
    QorISpecObject_var last = GetInstSubObject(QorISpecObject_var(), self);
    QorIRouSegment_var segment(last.Ptr());
    QorISpecObject_var lastFather(last ? last->GetFather() : nullptr, QorAdopt);
    QorIMovable_var axis(static_cast<QorBaseUnknown*>(lastFather));
    if (!segment) return 0;
    if (UpdateCenterLine(axis, segment) != S_OK || UpdateSetPointLineCtrs(axis, segment) != S_OK) {
      auto* e = new QorMfErrUpdate();
      e->SetDiagnostic(1, "The centre line of the segment cannot be computed");
      e->AddSickFeature(self);
      throw e;
    }
    return 0;
  }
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
