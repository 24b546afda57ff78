#pragma once
// Per-view results of a feature: the input and output result attributes of each view on the feature's
// geometrical feature (its folded or flat-pattern component), the result solids they hold (made on first
// request and listed in the owner's "_FtrList"), their bodies, and the closest sheet-metal neighbours.
#pragma GCC visibility push(default)
#include "QorIShmFeatureView.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmViewTools.h"

#include "QorMechanicalModeler/QorMfShapeFeature.h"

class QorShmResultAdapter {
public:
  // Raises unless the feature is a sheet-metal member or a component.
  explicit QorShmResultAdapter(const QorISpecObject_var& iFeature);
  QorShmResultAdapter(const QorShmResultAdapter&) = default;
  QorShmResultAdapter& operator=(const QorShmResultAdapter&) = default;
  virtual ~QorShmResultAdapter();

  virtual HRESULT GetAttributeIN(QorShmViewKind iView, QorISpecAttribute_var& oAttribute);
  virtual QorISpecObject_var GetResultIN(QorShmViewKind iView);
  virtual HRESULT GetBodyIN(QorShmViewKind iView, QorBody_var& oBody);
  virtual QorListValQorBaseUnknown_var* GetBodyIN(QorShmViewKind iView, const char* iTypeName);
  virtual HRESULT GetAttributeOUT(QorShmViewKind iView, QorISpecAttribute_var& oAttribute);
  virtual QorISpecObject_var GetResultOUT(QorShmViewKind iView);
  virtual HRESULT GetBodyOUT(QorShmViewKind iView, QorBody_var& oBody);
  virtual QorListValQorBaseUnknown_var* GetBodyOUT(QorShmViewKind iView, const char* iTypeName);
  virtual HRESULT SetBodyInListOUT(QorShmViewKind iView, QorListValQorBaseUnknown_var* iBodies);
  virtual HRESULT GetExistingResultOUT(QorShmViewKind iView, QorISpecObject_var& oResult);
  virtual HRESULT GetResult(const QorUnicodeString& iName, QorISpecObject_var& oResult);
  virtual HRESULT GetBody(const QorUnicodeString& iName, QorBody_var& oBody);

  // The feature holding the view's result attributes: a plain sheet-metal feature's component, the
  // last generated feature's for an automatic one, else the feature itself.
  QorISpecObject_var GetGeometricalFeature(QorShmViewKind iView);
  QorShmFeatKind GetFeatKind();
  QorISpecObject_var GetSolid(const QorISpecAttribute_var& iAttribute, const QorISpecObject_var& iOwner);

private:
  QorISpecObject_var _feature;
};

class QorShmSolidAdapter {
public:
  QorShmSolidAdapter();
  virtual ~QorShmSolidAdapter();
  // The solid the attribute holds; made on first request (an "MfSolidGeom" instance listed in the
  // owner's "_FtrList"). Never empty.
  QorISpecObject_var GetSolid(QorISpecAttribute_var iAttribute, QorISpecObject_var iOwner);
};

// The feature view of every geometric feature ("GeometricalElement3D").
class QorEShmFeatureView : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShmFeatureView)
public:
  virtual QorShmViewKind GetDefinitionView();
  virtual int IsDefinitionViewCurrent() const;
  virtual QorIShmShapeFeatureBody_var GetClosestPreviousShape(const char* iInterfaceName);
  virtual QorIShmShapeFeatureBody_var GetClosestNextShape(const char* iInterfaceName);
  virtual HRESULT GetAttributeIN(QorShmViewKind iView, QorISpecAttribute_var& oAttribute) const;
  virtual QorISpecObject_var GetResultIN(QorShmViewKind iView);
  virtual HRESULT GetBodyIN(QorShmViewKind iView, QorBody_var& oBody) const;
  virtual QorListValQorBaseUnknown_var* GetBodyIN(QorShmViewKind iView, const char* iTypeName) const;
  virtual HRESULT GetAttributeOUT(QorShmViewKind iView, QorISpecAttribute_var& oAttribute) const;
  virtual QorISpecObject_var GetResultOUT(QorShmViewKind iView);
  virtual HRESULT GetBodyOUT(QorShmViewKind iView, QorBody_var& oBody);
  virtual QorListValQorBaseUnknown_var* GetBodyOUT(QorShmViewKind iView, const char* iTypeName);
  virtual HRESULT SetBodyInListOUT(QorShmViewKind iView, QorListValQorBaseUnknown_var* iBodies);
  virtual HRESULT SetBodyOUT(QorShmViewKind iView, const QorBody_var& iBody);
  virtual HRESULT GetExistingResultOUT(QorShmViewKind iView, QorISpecObject_var& oResult) const;
  virtual HRESULT GetResult(const QorUnicodeString& iName, QorISpecObject_var& oResult);
  virtual HRESULT GetBody(const QorUnicodeString& iName, QorBody_var& oBody) const;

protected:
  QorISpecObject_var Feature() const { return QorISpecObject_var(GetImpl()); }
  QorShmResultAdapter Adapter() const { return QorShmResultAdapter(Feature()); }

private:
  QorIShmShapeFeatureBody_var Closest(const char* iInterfaceName, int iForward, const char* iName);
};

// 1 when the object offers the platform's shape-feature body.
QOR_EXPORT int QorIShmShapeFeatureBodyPreCond(QorBaseUnknown* iObject);
#pragma GCC visibility pop
