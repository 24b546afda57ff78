#pragma once
// Base of the adapters that make a part-design feature (pocket, patterns) a sheet-metal member: its plugs
// for the tools of the part, its result per view and its inputs and outputs in its definition view. The
// feature library derives it per adapted family and registers the derived class for QorIShapeInOutPlugs,
// QorIShapeInOutAccess, QorIShmResultAccessFP and QorIShmMember. The feature carries the four input and the
// four output attributes of feature kind 1.
#pragma GCC visibility push(default)
#include "QorShmResultAdapter.h"

class QorEShmFeatAdapter : public QorEShmFeatureView {
  QOR_DECLARE_CLASS(QorEShmFeatAdapter)
public:
  QorEShmFeatAdapter();
  ~QorEShmFeatAdapter() override;
  // Plugs.
  virtual HRESULT GetInPlugs(QorListValQorISpecAttribute_var& oIn) const;
  virtual HRESULT GetOutPlugs(QorListValQorISpecAttribute_var& oOut) const;
  virtual HRESULT GetInOutPlugs(QorListValQorISpecAttribute_var& oIn, QorListValQorISpecAttribute_var& oOut) const;
  virtual HRESULT GetInOutPlugsWith(const QorISpecObject_var& iAdded, QorListValQorISpecAttribute_var& oIn,
                                    QorListValQorISpecAttribute_var& oOut) const;
  virtual HRESULT UpdateAfterInsertion(const QorISpecObject_var& iPrevious, const QorISpecObject_var& iNext);
  // Result access; a flattened view stands for the procedural view chosen by GetDualViewValues.
  virtual HRESULT GetGeoFeature(QorISpecObject** oFeature);
  virtual HRESULT GetResultFeature(QorShmViewKind iView, QorISpecObject** oFeature);
  virtual HRESULT GetSymbol(QorBaseUnknown** oSymbol);
  // Inputs and outputs in the definition view.
  virtual HRESULT GetFeatureInOnCurrentContext(QorISpecObject_var& oFeature);
  virtual HRESULT GetFeatureOutOnCurrentContext(QorISpecObject_var& oFeature);
  virtual HRESULT GetBodyInOnCurrentContext(QorBody_var& oBody);
  virtual HRESULT GetBodyOutOnCurrentContext(QorBody_var& oBody);
  virtual HRESULT GetAttributeInOnCurrentContext(QorISpecAttribute_var& oAttribute);
  virtual HRESULT GetAttributeOutOnCurrentContext(QorISpecAttribute_var& oAttribute);
  virtual HRESULT GetAttributesInOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes);
  virtual HRESULT GetAttributesOutOnCurrentContext(QorListValQorISpecAttribute_var& oAttributes);
};
#pragma GCC visibility pop
