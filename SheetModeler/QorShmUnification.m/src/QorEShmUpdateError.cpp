// Update errors of sheet-metal features, carried by the visible feature (a component's father).
#include "QorShmErrors.h"
#include "QorShmStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmUpdateError.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "Kernbase/QorDictionary.h"

// Places update errors on the feature the user sees: a component hands its errors to its father,
// and another feature carries its own. Setting, clearing and testing all go through
// GetUpdateErrorFeature, so they act on the same carrier. SetUpdateError turns the incoming error
// into an update error, attaches it, consumes the original and notifies the part.
class QorEShmUpdateError : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmUpdateError)
public:
  virtual QorMfErrUpdate* SetUpdateError(QorError*& ioError);
  virtual void UnsetUpdateError();
  virtual int HasUpdateError();
  virtual QorISpecObject_var GetUpdateErrorFeature();
};
QOR_IMPLEMENT_CLASS(QorEShmUpdateError, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "SheetModeler")
QOR_TIE(QorIShmUpdateError, QorEShmUpdateError)

namespace {
void Tagged(const char* iText)
{
  if (QorShmActivation())
    QorShmExceptionChannel().TraPrint(int(QorShmGetLevel()), std::string(" [ UpdateErrorTreatment ] ") + iText);
}
}  // namespace

QorISpecObject_var QorEShmUpdateError::GetUpdateErrorFeature()
{
  QorISpecObject_var feature(GetImpl());
  if (!feature->IsSubTypeOf(QorShmStringDefs::strShmSubRoot)) return feature;
  QorISpecObject_var father = QorShmFather(feature);
  // A component without a father has nowhere to show its error, so this raises instead of hiding
  // it on the component.
  if (!father) QOR_SHM_RAISE();
  return father;
}

QorMfErrUpdate* QorEShmUpdateError::SetUpdateError(QorError*& ioError)
{
  if (!ioError) {
    Tagged(" -> <- QorEShmUpdateError::SetUpdateError - NULL Case ");
    return nullptr;
  }
  QorISpecObject_var carrier = GetUpdateErrorFeature();
  QorIUpdateError_var carrierError(static_cast<QorBaseUnknown*>(carrier));
  QorMfErrUpdate* answer = nullptr;
  if (auto* update = dynamic_cast<QorMfErrUpdate*>(ioError)) {
    // The first error on a carrier wins. In this case the caller gets its own error back, and
    // ioError is neither flushed nor set to null.
    if (carrierError && carrierError->IsInError()) {
      Tagged(" -> <- QorEShmUpdateError::SetUpdateError - hErrFeat Already Sick");
      return update;
    }
    Tagged(" -> <- QorEShmUpdateError::SetUpdateError - UE creation");
    // The copy keeps the diagnostic, the sick features and the message key with its parameters.
    answer = new QorMfErrUpdate(*update);
  } else {
    Tagged(" QorEShmUpdateError::SetUpdateError - Unspecified Error Case ");
    answer = new QorMfErrUpdate();
    // An error of another class has no sick features or message key to copy, so its translated
    // message becomes the diagnostic.
    answer->SetDiagnostic(1, ioError->GetNLSMessage());
  }
  if (carrierError) carrierError->SetUpdateError(answer);
  // The original may be flushed only now, since the new error was built from it. Setting the
  // pointer to null keeps the caller from using it again.
  ioError->Flush();
  ioError = nullptr;
  QorIMechanicalFeature_var mechanical(static_cast<QorBaseUnknown*>(carrier));
  QorISpecObject_var part = mechanical ? mechanical->GetPart() : QorISpecObject_var();
  // Listeners on the part learn of the change through this event; a carrier without a part is
  // skipped.
  if (QorIModelEvents_var events{static_cast<QorBaseUnknown*>(part)})
    events->Dispatch(new QorModify(part, QorModify::ClassId(), 1));
  return answer;
}

void QorEShmUpdateError::UnsetUpdateError()
{
  if (QorIUpdateError_var e{static_cast<QorBaseUnknown*>(GetUpdateErrorFeature())}) e->UnsetUpdateError();
}

int QorEShmUpdateError::HasUpdateError()
{
  QorIUpdateError_var e(static_cast<QorBaseUnknown*>(GetUpdateErrorFeature()));
  // A carrier that does not offer QorIUpdateError counts as free of errors.
  return e ? e->IsInError() : 0;
}
