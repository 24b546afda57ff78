#pragma once
// Copy, cut, paste and deletion rules of sheet-metal features, exported for the feature libraries to
// derive: generated features and protected features are neither deleted nor copied, automatic features are
// never copied nor pasted onto, the reference feature (or the automatic feature that generated it) is not
// deleted while sheet-metal features follow it.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

class QorEShmCCP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorEShmCCP)
public:
  QorEShmCCP();
  ~QorEShmCCP() override;
  int IsAFreeFormFeature() override;
  QorUnicodeString GetPolarity() override;
  QorListValQorISpecObject_var GiveMeYourFavoriteSketches() override;
  int CanBePatterned() override;
  QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications() override;
  int IsElementValidForPaste(QorPathElement* iPath) override;
  QorMathPoint GetAnchorPoint() override;
  QorMathDirection GetReferenceNormal() override;
  int CanBeDeleted(const QorListValQorISpecObject_var& iDeleted) override;
  int CanBeCopied() override;
  virtual HRESULT CanBeDeleted(const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage);
  virtual HRESULT CanBeCopied(const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage);
  virtual HRESULT SearchShapeFeatureDestination(QorPathElement* iPath, QorBaseUnknown_var& oDestination);

protected:
  // The features the feature holds in its reference and aggregating attributes that offer the interface.
  virtual QorListValQorISpecObject_var GiveMeYourFavoriteSpecifications(const char* iInterfaceName);
};

// Deletion of the sheet-metal parameters: a plain specification removal once no sheet-metal feature is
// left in the main body, else the default of mechanical objects. Derived by the feature library.
class QorEShmSheetMetalParmCCP : public QorMfDefaultObjectCCP {
  QOR_DECLARE_CLASS(QorEShmSheetMetalParmCCP)
public:
  QorEShmSheetMetalParmCCP();
  ~QorEShmSheetMetalParmCCP() override;
  int BoundaryExtract(QorListValQorBaseUnknown_var& ioObjects, const QorListValQorBaseUnknown_var* iAlreadyInBoundary,
                      const QorFormat* iFormat) override;
  int BoundaryRemove(QorListValQorBaseUnknown_var& ioBoundary, const QorListValQorBaseUnknown_var* iObjects,
                     const QorFormat* iFormat) override;
};
#pragma GCC visibility pop
