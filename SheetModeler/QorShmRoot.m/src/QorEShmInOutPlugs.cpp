// Insertion plugs of sheet-metal features: which results chain to the feature added after them, and the
// links, tool plugs and reference feature set after an insertion.
#include "QorIShmToolInOutPlugs.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"
#include "QorShmViewTools.h"

#include "QorIShmFeature.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIShmRefFeature.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

// Lists the IN and OUT attributes by which features are chained, and wires a feature into its
// neighbours after an insertion. The OUT list depends on what is added: QorShmProcAttr is given 0
// for a sheet-metal feature, 1 for another QorIShmMember and 2 for a feature with the single plug
// ResultIN. After an insertion the feature's own link is set first, then the father tool updates
// its plugs, and last the part's reference feature may move to this one.
class QorEShmInOutPlugs : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmInOutPlugs)
public:
  virtual HRESULT GetInPlugs(QorListValQorISpecAttribute_var& oIn);
  virtual HRESULT GetOutPlugs(QorListValQorISpecAttribute_var& oOut);
  virtual HRESULT GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut);
  // Pairs the IN plugs of the added feature with the OUT plugs of this one, unlike GetInOutPlugs,
  // which takes both from this feature. An added feature that fits none of the three cases raises
  // with both lists empty.
  virtual HRESULT GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                                    QorListValQorISpecAttribute_var& oOut);
  virtual HRESULT UpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iNext);

private:
  QorISpecObject_var Self() const { return QorISpecObject_var(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorEShmInOutPlugs, QorExtensionAdapter, QorKindDataExtension, "ShmRoot", "SheetModeler")
QOR_TIE(QorIShapeInOutPlugs, QorEShmInOutPlugs)

HRESULT QorEShmInOutPlugs::GetInPlugs(QorListValQorISpecAttribute_var& oIn)
{
  QorShmTraceObject(":::> QorEShmInOutPlugs::GetInPlugs - this is ", Self());
  QorShmProcAttr(Self(), 0).ListINAttributes(oIn);
  return 0;
}

HRESULT QorEShmInOutPlugs::GetOutPlugs(QorListValQorISpecAttribute_var& oOut)
{
  QorShmTraceObject(":::> QorEShmInOutPlugs::GetOutPlugs - this is ", Self());
  QorShmProcAttr(Self(), 0).ListOUTAttributes(oOut);
  return 0;
}

HRESULT QorEShmInOutPlugs::GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut)
{
  QorShmTraceFrame frame("QorEShmInOutPlugs::GetInOutPlugs");
  QorShmTraceObject(":::> QorEShmInOutPlugs::GetInOutPlugs - this is ", Self());
  GetInPlugs(oIn);
  GetOutPlugs(oOut);
  frame.Done();
  return 0;
}

HRESULT QorEShmInOutPlugs::GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                                             QorListValQorISpecAttribute_var& oOut)
{
  QorShmTraceFrame frame("QorEShmInOutPlugs::GetInOutPlugsWith");
  QorShmTraceObject(":::> QorEShmInOutPlugs::GetInOutPlugsWith - this  is ", Self());
  QorShmTraceObject(":::> QorEShmInOutPlugs::GetInOutPlugsWith - Added is ", iAdded);
  QorIShapeInOutPlugs_var added(static_cast<QorBaseUnknown*>(iAdded));
  oIn.RemoveAll();
  oOut.RemoveAll();
  // A missing interface is noted as a failure but not raised yet, because a sheet-metal feature is
  // accepted below whatever this result is.
  const HRESULT inResult = added ? added->GetInPlugs(oIn) : E_FAIL;
  // Tested before QorIShmMember, so an object that offers both gets the plain OUT list.
  if (QorShmOffers(iAdded, IID_QorIShmFeature)) {
    const HRESULT rc = GetOutPlugs(oOut);
    frame.Done();
    return rc;
  }
  if (SUCCEEDED(inResult)) {
    if (QorShmOffers(iAdded, IID_QorIShmMember)) {
      QorShmTraceNote("QorEShmInOutPlugs::GetInOutPlugs - feature_added is SHM->PDF Feature");
      QorShmProcAttr(Self(), 1).ListOUTAttributes(oOut);
      frame.Done();
      return 0;
    }
    // The size is tested first, which keeps oIn[1] from being read on an empty list. A feature
    // with two plugs is refused even if one is named ResultIN.
    if (oIn.Size() == 1 && oIn[1]->GetName() == Keys::ResultIN) {
      QorShmTraceNote("QorEShmInOutPlugs::GetInOutPlugs - feature_added is PDF Feature");
      QorShmProcAttr(Self(), 2).ListOUTAttributes(oOut);
      frame.Done();
      return 0;
    }
  }
  // GetInPlugs may have filled this list; it is emptied so that the caller gets no plugs with the
  // error.
  oIn.RemoveAll();
  QOR_SHM_RAISE();
}

// The three steps run in order: the inner link, the tool's plugs, the reference feature. The
// returned code is the tool's; the reference step runs without looking at it.
HRESULT QorEShmInOutPlugs::UpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iNext)
{
  QorShmTraceFrame frame("QorEShmInOutPlugs::UpdateAfterInsertion");
  QorISpecObject_var self = Self();
  QorShmTraceObject(":::> QorEShmInOutPlugs::UpdateAfterInsertion - Prev  is ", iPrevious);
  QorShmTraceObject(":::> QorEShmInOutPlugs::UpdateAfterInsertion - this  is ", self);
  QorShmTraceObject(":::> QorEShmInOutPlugs::UpdateAfterInsertion - Next  is ", iNext);
  QorIShmFeature_var shm(static_cast<QorBaseUnknown*>(self));
  // Holds for a feature that is not generated and has no sheet-metal feature before it. Its
  // strShmRI_FD then reads from ResultIN, as there is no previous sheet-metal result to take.
  if ((!shm || !shm->IsGenerated()) && (!iPrevious || !QorShmOffers(iPrevious, IID_QorIShmFeature))) {
    QorISpecAttribute_var in = QorShmAttr(self, Keys::ResultIN);
    QorISpecAttribute_var inFD = QorShmAttr(self, Keys::strShmRI_FD);
    if (!in || !inFD) QOR_SHM_RAISE();
    // An existing link to the same attribute is left as it is, so repeating the call does not
    // write it again.
    if (QorISpecAttribute_var(inFD->GetLinkedAttribute(), QorAdopt) == in) {
      QorShmTraceNote("::::> QorEShmInOutPlugs::UpdateAfterInsertion - IN_FD Already On IN");
    } else {
      QorShmTraceNote("::::> QorEShmInOutPlugs::UpdateAfterInsertion - IN_FD Put On IN");
      inFD->Link(in, 0);
    }
  } else {
    QorShmTraceNote("::::> QorEShmInOutPlugs::UpdateAfterInsertion - Rien / Previous");
  }
  QorIMechanicalFeature_var mechanical(GetImpl());
  QorISpecObject_var father = mechanical ? mechanical->GetMechanicalFather() : QorISpecObject_var();
  QorIShmToolInOutPlugs_var tool(static_cast<QorBaseUnknown*>(father));
  // A null mechanical interface gives a null father and ends here, which is why mechanical is used
  // below without a test.
  if (!tool) QOR_SHM_RAISE();
  const int rc = tool->UpdateAfterInsertion(iPrevious, self, iNext);
  QorIPrtPart_var prt(static_cast<QorBaseUnknown*>(mechanical->GetPart()));
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(prt));
  // The reference feature is looked at when the father is the part's main tool; an insertion in
  // another tool leaves it alone. Both sides are turned into QorBaseUnknown handles to compare
  // them as one type.
  if (prt && shmPart && QorBaseUnknown_var(static_cast<QorBaseUnknown*>(prt->GetMainTool())) ==
                            QorBaseUnknown_var(static_cast<QorBaseUnknown*>(father))) {
    QorISpecObject_var reference = shmPart->GetReferenceFeature();
    // A part without a reference takes this feature. Otherwise it takes over when the previous
    // object is not a sheet-metal member, meaning that it now comes first; inserted after a
    // member, it leaves the reference where it was.
    const bool candidate = !reference || (!QorShmOffers(iPrevious, IID_QorIShmMember) && !(reference == self));
    // The feature must also offer QorIShmRefFeature; if not, the part keeps the reference it had,
    // or none.
    if (candidate && QorShmOffers(self, IID_QorIShmRefFeature)) {
      QorShmTraceNote(" --------------------------------------------------");
      QorShmTraceNote(" -----> Reference Feature treatment - Revaluation  ");
      QorShmTraceNote(" --------------------------------------------------");
      shmPart->SetReferenceFeature(self);
    }
  }
  frame.Done();
  return rc;
}
