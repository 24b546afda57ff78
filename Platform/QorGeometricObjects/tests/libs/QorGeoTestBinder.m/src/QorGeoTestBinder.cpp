// Binds the attribute domain "QORGEOTEST" and registers its attribute when loaded.
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

// Ties a domain binder to the name "QORGEOTEST" and defines an attribute of that domain that
// streams two longs. The static initialisers register the attribute's definition together with a
// factory, and GetAttributeDef hands that same definition back for every instance.
class QorGeoTestBinderExt : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorGeoTestBinderExt)
public:
  const char* GetDomainName() const { return "QORGEOTEST"; }
};
QOR_IMPLEMENT_CLASS(QorGeoTestBinderExt, QorBaseUnknown, QorKindCodeExtension, "QORGEOTEST", "QorGeoTestBinder")
QOR_TIE(QorITpkDomainBinder, QorGeoTestBinderExt)

// Two longs.
class QorGeoTestPairAttr : public QorTpkStreamAttribute {
public:
  QorTpkAttributeDef* GetAttributeDef() const override;
  void Stream(QorTpkStream& s) override
  {
    QorMathStream::WriteLong(s, a);
    QorMathStream::WriteLong(s, b);
  }
  // Reads in the order Stream writes, a then b; swapping one side alone would exchange the values.
  void UnStream(QorTpkStream& s) override
  {
    QorMathStream::ReadLong(s, a);
    QorMathStream::ReadLong(s, b);
  }
  long a = 0, b = 0;
};
static const QorTpkAttrId kPairId = {"QorGeoTestPairAttr", "QORGEOTEST", &QorTpkStreamAttribute::_UAID, 1};
static QorTpkAttributeDef* gPairDef = LoadAttributeDef(kPairId, []() -> QorTpkStreamAttribute* { return new QorGeoTestPairAttr; });
QorTpkAttributeDef* QorGeoTestPairAttr::GetAttributeDef() const { return gPairDef; }
