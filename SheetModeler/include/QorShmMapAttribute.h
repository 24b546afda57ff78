#pragma once
// The mark of a domain: which sheet-metal feature made it. A stream attribute of the "QORSHM" domain
// whose stored form is the feature's persistent tag (one long); the feature itself is found again in a
// naming context (the part's feature container) on the first GetFeature after a load.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

class QorShmMapAttribute : public QorTpkStreamAttribute {
public:
  QorShmMapAttribute();
  explicit QorShmMapAttribute(const QorISpecObject_var& iFeature);
  QorShmMapAttribute(const QorShmMapAttribute&) = default;
  QorShmMapAttribute& operator=(const QorShmMapAttribute&) = default;
  ~QorShmMapAttribute() override;

  // The feature (cached; looked up by tag in the context when empty). 1 when one was found.
  int GetFeature(QorBaseUnknown* iNamingContext, QorISpecObject_var& oFeature);
  long GetTag() const { return _tag; }

  QorTpkAttributeDef* GetAttributeDef() const override;
  void Stream(QorTpkStream& iStream) override;
  void UnStream(QorTpkStream& iStream) override;
  // The definition (class "QorShmMapAttribute", domain "QORSHM"), registered when the library loads.
  static QorTpkAttributeDef* Definition();

private:
  QorISpecObject_var _feature;
  long _tag = 0;
};
#pragma GCC visibility pop
