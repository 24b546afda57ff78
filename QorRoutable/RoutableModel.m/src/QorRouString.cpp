// Routable strings: nodes in order, the section shared by the segments, the display mode and end nodes.
// Data on the reference product: "HasNodes", "HasSection", "VisuMode".
#include "Kernbase/QorImplementationAdapter.h"
#include "QorIRouNode.h"
#include "QorIRouObject.h"
#include "QorIRouRectSection.h"
#include "QorIRouRoundSection.h"
#include "QorIRouSegment.h"
#include "QorIRouSegmentsString.h"
#include "QorIRouString.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorRouInputError.h"
#include "QorRouStringTopology.h"

namespace {
}  // namespace

// Gives a routable string its node list, section, display mode and end nodes by reading and
// writing attributes of the product model. Section and mode are reached through RefAttr on the
// reference product, while the node list is read on the object itself. Adding a section goes
// through ReplaceSection, which makes the new one and drops the former; then the dimensions are
// set and GiveToSegments writes the section into the record of each listed segment. Where an
// attribute is missing, the getters still return S_OK, with outputs empty or left as they were.
class QorRouString : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorRouString)
public:
  HRESULT ListNodes(QorListValQorIRouNode_var& oNodes)
  {
    oNodes.RemoveAll();
    QorISpecObject_var self(GetImpl());
    QorISpecAttribute_var a;
    if (self) a = QorISpecAttribute_var(self->GetAttribute("HasNodes"), QorAdopt);
    if (!a) return S_OK;
    for (int i = 1, n = a->Size(); i <= n; ++i) {
      // An entry that is null or does not answer to QorIRouNode is skipped, so positions in oNodes
      // can be lower than in the attribute: for node, null, node the last one gets position 2, not
      // 3.
      QorIRouNode_var node(QorISpecObject_var(a->GetSpecObject(i), QorAdopt).Ptr());
      if (node) oNodes.Append(node);
    }
    return S_OK;
  }
  HRESULT GetSection(QorIRouSection_var& oSection)
  {
    oSection = QorIRouSection_var();
    QorISpecAttribute_var a = RefAttr("HasSection");
    QorISpecObject_var s = a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
    // The attribute links to a section feature; GetInstSubObject turns it into the instance whose
    // father is this string, or hands back the linked section when no instance has that father.
    if (s) oSection = QorIRouSection_var(GetInstSubObject(QorISpecObject_var(GetImpl()), s).Ptr());
    return S_OK;
  }
  HRESULT GetVisuMode(QorRouStringVisuMode& oMode)
  {
    QorISpecAttribute_var a = RefAttr("VisuMode");
    // Without the attribute oMode keeps the caller's value and the result is still S_OK, so the
    // caller must initialise it.
    if (a) oMode = QorRouStringVisuMode(a->GetInteger(0));
    return S_OK;
  }
  HRESULT SetVisuMode(const QorRouStringVisuMode& iMode)
  {
    QorISpecAttribute_var a = RefAttr("VisuMode");
    if (!a) return S_OK;
    a->SetInteger(int(iMode), 0);
    // Reference() needs no null test here, because RefAttr can only find an attribute on an
    // existing reference product.
    Reference()->SynchronizeAllInstances(nullptr, nullptr);
    return S_OK;
  }
  HRESULT AddRoundSection(double iDiameter, QorIRouRoundSection_var& oSection)
  {
    oSection = QorIRouRoundSection_var();
    // The negated comparison refuses NaN as well as zero and negative values. Throwing before
    // ReplaceSection leaves the present section in place.
    if (!(iDiameter > 0.0)) QorRouNewInputError(2, "InvalidSectionDiameter", &iDiameter)->Throw(__FILE__, __LINE__);
    QorIRouSection_var made;
    HRESULT rc = ReplaceSection("RoutableRoundSection", made);
    oSection = QorIRouRoundSection_var(static_cast<QorBaseUnknown*>(made));
    if (!oSection) return E_FAIL;
    oSection->SetDiameter(iDiameter);
    GiveToSegments(made);
    return rc;
  }
  HRESULT AddRectSection(double iWidth, double iHeight, QorIRouRectSection_var& oSection)
  {
    oSection = QorIRouRectSection_var();
    if (!(iWidth > 0.0)) QorRouNewInputError(1, "InvalidSectionWidth", &iWidth)->Throw(__FILE__, __LINE__);
    // Both sizes are tested before anything is created: width 10 with height 0 throws here and the
    // former section stays.
    if (!(iHeight > 0.0)) QorRouNewInputError(0, "InvalidSectionHeight", &iHeight)->Throw(__FILE__, __LINE__);
    QorIRouSection_var made;
    HRESULT rc = ReplaceSection("RoutableRectSection", made);
    oSection = QorIRouRectSection_var(static_cast<QorBaseUnknown*>(made));
    if (!oSection) return E_FAIL;
    oSection->SetWidth(iWidth);
    oSection->SetHeight(iHeight);
    GiveToSegments(made);
    return rc;
  }
  HRESULT SetNoSection()
  {
    QorIRouSection_var old;
    GetSection(old);
    QorIRouObject_var object(GetImpl());
    if (!old || !object) return S_OK;
    return object->RemoveSection(old);
  }
  HRESULT GetEndPoints(QorIRouNode_var& oNode1, QorIRouNode_var& oNode2)
  {
    QorListValQorIRouNode_var nodes;
    QorIRouString_var self(GetImpl());
    if (self) self->ListNodes(nodes);
    // Lists count from 1, so the ends are entries 1 and Size(). With fewer than two nodes both
    // outputs stay untouched, and a single node is not reported as both ends.
    if (nodes.Size() > 1) {
      oNode1 = nodes[1];
      oNode2 = nodes[nodes.Size()];
    }
    return S_OK;
  }

private:
  void GiveToSegments(const QorIRouSection_var& iSection)
  {
    QorIRouSegmentsString_var segments(GetImpl());
    QorListValQorIRouSegment_var l;
    if (segments) segments->ListSegments(l);
    for (int i = 1; i <= l.Size(); ++i) SetSegmentSection(l[i], iSection);
  }
  QorISpecObject_var Reference()
  {
    QorIProduct_var p(GetImpl());
    QorIProduct* r = p ? p->GetReferenceProduct() : nullptr;
    return QorISpecObject_var(r ? static_cast<QorBaseUnknown*>(r) : nullptr, QorAdopt);
  }
  QorISpecAttribute_var RefAttr(const char* iName)
  {
    QorISpecObject_var ref = Reference();
    return ref ? QorISpecAttribute_var(ref->GetAttribute(iName), QorAdopt) : QorISpecAttribute_var();
  }
  // Makes the new section first and removes the former one only once the new one exists, so a string
  // never loses its section to a failed replacement.
  HRESULT ReplaceSection(const char* iClassName, QorIRouSection_var& oSection)
  {
    QorIRouObject_var object(GetImpl());
    if (!object) return E_FAIL;
    QorISpecAttribute_var a = RefAttr("HasSection");
    // Read before AddSection, since afterwards the attribute may already point to the new section.
    QorISpecObject_var old = a ? QorISpecObject_var(a->GetSpecObject(0), QorAdopt) : QorISpecObject_var();
    HRESULT rc = object->AddSection(QorString(iClassName), oSection);
    if (!oSection) return E_FAIL;
    // A former section that no longer has a container has already been taken out, and
    // RemoveSection must not be called for it a second time.
    QorIContainer_var stillThere = old ? QorIContainer_var(old->GetFeatContainer(), QorAdopt) : QorIContainer_var();
    if (stillThere) object->RemoveSection(QorIRouSection_var(static_cast<QorBaseUnknown*>(old)));
    return rc;
  }
};
QOR_IMPLEMENT_CLASS(QorRouString, QorBaseUnknown, QorKindDataExtension, "RoutableString", "QorRoutable")
QOR_TIE(QorIRouString, QorRouString)
