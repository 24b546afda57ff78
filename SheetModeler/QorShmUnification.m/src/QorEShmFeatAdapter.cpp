// The adapter base of part-design features that a sheet-metal part accepts as members.
#include "QorEShmFeatAdapter.h"
#include "QorIShmResultAccess.h"
#include "QorIShmToolInOutPlugs.h"
#include "QorShmErrors.h"
#include "QorShmPrivateStringDefs.h"
#include "QorShmTraces.h"

#include "QorIShmMember.h"

#include "Kernbase/QorDictionary.h"

using Keys = QorShmPrivateStringDefs;

// Answers the plug, result and body queries that a sheet-metal part puts to an accepted
// part-design feature. Plug lists are read from the feature through QorShmProcAttr, while
// attributes, results and bodies are delegated to Adapter(). The OnCurrentContext methods take
// their view from GetDefinitionView(), so they follow the view the feature was defined in and not
// the one the part displays. After an insertion, the relinking is handed over to the tool that is
// the feature's mechanical father.
QOR_IMPLEMENT_CLASS(QorEShmFeatAdapter, QorEShmFeatureView, QorKindCodeExtension, "QorNull", "SheetModeler")

namespace {
void Note(const char* iText)
{
  if (QorShmActivation()) QorShmItgPdfChannel().TraPrint(int(QorShmGetLevel()), iText);
}
}  // namespace

QorEShmFeatAdapter::QorEShmFeatAdapter() { Note(" -> <- QorEShmFeatAdapter::QorEShmFeatAdapter"); }
QorEShmFeatAdapter::~QorEShmFeatAdapter() { Note(" -> <- QorEShmFeatAdapter::~QorEShmFeatAdapter"); }

HRESULT QorEShmFeatAdapter::GetInPlugs(QorListValQorISpecAttribute_var& oIn) const
{
  QorShmProcAttr(Feature(), 1).ListINAttributes(oIn);
  return S_OK;
}

HRESULT QorEShmFeatAdapter::GetOutPlugs(QorListValQorISpecAttribute_var& oOut) const
{
  QorShmProcAttr(Feature(), 1).ListOUTAttributes(oOut);
  return S_OK;
}

HRESULT QorEShmFeatAdapter::GetInOutPlugs(QorListValQorISpecAttribute_var& oIn,
                                          QorListValQorISpecAttribute_var& oOut) const
{
  GetInPlugs(oIn);
  GetOutPlugs(oOut);
  return S_OK;
}

// Pairs the inputs of iAdded with the outputs of this feature. A sheet-metal member gives its own
// input list. Another feature is accepted when it offers QorIShapeInOutPlugs and has exactly one
// input, named ResultIN; two inputs, or one with another name, end in the raise.
HRESULT QorEShmFeatAdapter::GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                                              QorListValQorISpecAttribute_var& oOut) const
{
  if (QorShmActivation()) QorShmPrint(QorShmItgPdfChannel(), " QorEShmFeatAdapter::GetInOutPlugsWith - Added is ", iAdded);
  if (QorShmOffers(iAdded, IID_QorIShmMember)) {
    oIn = QorListValQorISpecAttribute_var();
    QorShmProcAttr(iAdded, 1).ListINAttributes(oIn);
    return GetOutPlugs(oOut);
  }
  QorIShapeInOutPlugs_var plugs(static_cast<QorBaseUnknown*>(iAdded));
  oIn = QorListValQorISpecAttribute_var();
  if (plugs && SUCCEEDED(plugs->GetInPlugs(oIn)) && oIn.Size() == 1 && oIn[1]->GetName() == Keys::ResultIN) {
    oOut = QorListValQorISpecAttribute_var();
    QorShmProcAttr(Feature(), 2).ListOUTAttributes(oOut);
    return S_OK;
  }
  // The list may already hold the refused plugs, so it is emptied before the raise.
  oIn = QorListValQorISpecAttribute_var();
  QOR_SHM_RAISE();
}

HRESULT QorEShmFeatAdapter::UpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iNext)
{
  QorIMechanicalFeature_var mechanical(GetImpl());
  QorIShmToolInOutPlugs_var tool(
      static_cast<QorBaseUnknown*>(mechanical ? mechanical->GetMechanicalFather() : QorISpecObject_var()));
  // A feature without a mechanical father also ends here, because the null father gives a null
  // tool.
  if (!tool) QOR_SHM_RAISE();
  return tool->UpdateAfterInsertion(iPrevious, Feature(), iNext);
}

HRESULT QorEShmFeatAdapter::GetGeoFeature(QorISpecObject** oFeature)
{
  QorISpecObject_var self = Feature();
  *oFeature = self;
  // The local handle drops its reference on return, so the caller needs one of its own and must
  // release it.
  if (*oFeature) (*oFeature)->AddRef();
  return S_OK;
}

HRESULT QorEShmFeatAdapter::GetResultFeature(QorShmViewKind iView, QorISpecObject** oFeature)
{
  // The flat view is replaced by the second of the feature's dual view values; other views are
  // used as given.
  if (iView == QorShmViewFlat) {
    QorShmViewKind first, second;
    GetDualViewValues(first, second);
    iView = second;
  }
  *oFeature = nullptr;
  // Asked by the display, the measures and the exports: a damaged feature answers E_FAIL and carries the error.
  return QorShmAnswer(GetImpl(), "QorEShmFeatAdapter::GetResultFeature", [&] {
    // This is not a pure read: GetResultOUT creates the solid when the output holds none yet. The
    // result was set to null beforehand, so it stays null if this call raises.
    QorISpecObject_var result = Adapter().GetResultOUT(iView);
    *oFeature = result;
    if (*oFeature) (*oFeature)->AddRef();
    return S_OK;
  });
}

HRESULT QorEShmFeatAdapter::GetSymbol(QorBaseUnknown** oSymbol)
{
  *oSymbol = nullptr;
  return E_NOTIMPL;
}

HRESULT QorEShmFeatAdapter::GetFeatureInOnCurrentContext(QorISpecObject_var& oFeature)
{
  // An input that is missing or not linked gives a null feature, still with S_OK.
  oFeature = Adapter().GetResultIN(GetDefinitionView());
  return S_OK;
}

HRESULT QorEShmFeatAdapter::GetFeatureOutOnCurrentContext(QorISpecObject_var& oFeature)
{
  oFeature = Adapter().GetResultOUT(GetDefinitionView());
  return S_OK;
}

HRESULT QorEShmFeatAdapter::GetBodyInOnCurrentContext(QorBody_var& oBody)
{
  return Adapter().GetBodyIN(GetDefinitionView(), oBody);
}

HRESULT QorEShmFeatAdapter::GetBodyOutOnCurrentContext(QorBody_var& oBody)
{
  return Adapter().GetBodyOUT(GetDefinitionView(), oBody);
}

HRESULT QorEShmFeatAdapter::GetAttributeInOnCurrentContext(QorISpecAttribute_var& oAttribute)
{
  return Adapter().GetAttributeIN(GetDefinitionView(), oAttribute);
}

HRESULT QorEShmFeatAdapter::GetAttributeOutOnCurrentContext(QorISpecAttribute_var& oAttribute)
{
  return Adapter().GetAttributeOUT(GetDefinitionView(), oAttribute);
}

HRESULT QorEShmFeatAdapter::GetAttributesInOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes)
{
  return GetInPlugs(oAttributes);
}

HRESULT QorEShmFeatAdapter::GetAttributesOutOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes)
{
  return GetOutPlugs(oAttributes);
}
