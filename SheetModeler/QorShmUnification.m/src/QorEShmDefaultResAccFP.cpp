// Flat-pattern result access of the shape features that are no sheet-metal features: the flat-pattern
// result of the closest sheet-metal member before them, or their own when they were made flattened.
#include "QorIShmResultAccess.h"
#include "QorShmTraces.h"

#include "QorIShmFeatureView.h"
#include "QorIShmMember.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "Kernbase/QorDictionary.h"

// Gives shape features access to a flat-pattern result by borrowing it from another feature. A
// feature whose definition view is flat answers with its own result; otherwise the chain of
// previous shapes is walked back to the closest sheet-metal member, which is asked instead. The
// geometry query simply returns the feature itself, and symbols are not supported.
class QorEShmDefaultResAccFP : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmDefaultResAccFP)
public:
  QorEShmDefaultResAccFP() { Note(" **** QorEShmDefaultResAccFP::Ctor"); }
  ~QorEShmDefaultResAccFP() override { Note(" **** QorEShmDefaultResAccFP::Dtor"); }
  virtual HRESULT GetGeoFeature(QorISpecObject** oFeature);
  virtual HRESULT GetResultFeature(QorISpecObject** oFeature);
  virtual HRESULT GetSymbol(QorBaseUnknown** oSymbol)
  {
    *oSymbol = nullptr;
    return E_NOTIMPL;
  }

private:
  static void Note(const char* iText)
  {
    // The trace channel is touched only while tracing is active.
    if (QorShmActivation()) QorShmItgPdfChannel().TraPrint(int(QorShmGetLevel()), iText);
  }
};
QOR_IMPLEMENT_CLASS(QorEShmDefaultResAccFP, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "SheetModeler")
QOR_TIE(QorIShmResultAccessFP, QorEShmDefaultResAccFP)

HRESULT QorEShmDefaultResAccFP::GetGeoFeature(QorISpecObject** oFeature)
{
  QorISpecObject_var self(GetImpl());
  *oFeature = self;
  // The caller receives a counted reference and has to release it.
  if (*oFeature) (*oFeature)->AddRef();
  return S_OK;
}

HRESULT QorEShmDefaultResAccFP::GetResultFeature(QorISpecObject** oFeature)
{
  *oFeature = nullptr;
  // Stays E_FAIL unless a result access is found and queried, so a null oFeature goes with
  // failure.
  HRESULT answer = E_FAIL;
  QorIShmFeatureView_var view(GetImpl());
  if (view && view->GetDefinitionView() == QorShmViewFlat) {
    Note(" **** QorEShmDefaultResAccFP::GetResultFeature - QorIMMResultAccess");
    if (QorIMMResultAccess_var own{GetImpl()}) answer = own->GetResultFeature(oFeature);
    return answer;
  }
  QorIShapeFeatureBody_var body(GetImpl());
  // For a chain member, hole, this feature, the walk passes the hole and delegates to the member.
  // A missing body interface or the start of the chain leaves previous null and ends the loop.
  for (QorISpecObject_var previous = body ? body->GetPreviousShape() : QorISpecObject_var(); previous;) {
    if (QorIShmMember_var(static_cast<QorBaseUnknown*>(previous))) {
      Note(" **** QorEShmDefaultResAccFP::GetResultFeature - SHM found");
      if (QorIShmResultAccessFP_var access{static_cast<QorBaseUnknown*>(previous)})
        answer = access->GetResultFeature(oFeature);
      // The closest member decides: even if it fails to deliver, no earlier one is tried.
      break;
    }
    QorIShapeFeatureBody_var next(static_cast<QorBaseUnknown*>(previous));
    previous = next ? next->GetPreviousShape() : QorISpecObject_var();
  }
  if (answer == E_FAIL) Note(" **** QorEShmDefaultResAccFP::GetResultFeature - No SHM found");
  return answer;
}
