// Properties of tolerancing objects: "Identifier" is the alias, else the super type's name; the editors
// follow what the object is.
#include <cstring>

#include "Kernbase/QorDictionary.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorPropertyEditors/QorPropertyEditors.h"
#include "QorTPSInterfaces/QorTPSInterfaces.h"
#include "Tolsurfmod/QorITTRS.h"

// Supplies the identifier text and the list of property editors for the tolerancing types
// registered below. Both methods start from GetImpl() and decide by the interfaces the object
// answers, not by its type name, so one class serves all the registrations. No state is kept
// between calls.
class QorETPSProperty : public QorProperties {
  QOR_DECLARE_CLASS(QorETPSProperty)
public:
  QorETPSProperty() { QorTPSPurifyProbe("QorETPSProperty", 1); }
  ~QorETPSProperty() override { QorTPSPurifyProbe("QorETPSProperty", 0); }

  HRESULT GetPropertyValue(const QorString& iName, QorPropertyValue& oValue) override
  {
    if (std::strcmp(iName.CastToCharPtr(), "Identifier") != 0) return QorProperties::GetPropertyValue(iName, oValue);
    QorUnicodeString text;
    QorBaseUnknown* object = GetImpl();
    // Answering QorIAlias is enough to settle the text, even if the alias is empty; the services
    // are created only for objects without that interface.
    if (QorIAlias_var alias = QorIAlias_var(object)) {
      text = alias->GetAlias();
    } else {
      void* out = nullptr;
      if (SUCCEEDED(QorCreateClassInstance("QorTPSServicesImpl", IID_QorITPSServices, &out)) && out) {
        auto* services = static_cast<QorITPSServices*>(static_cast<QorBaseUnknown*>(out));
        // If the services or the QorITPS interface are missing, the text stays as constructed and
        // the call still returns S_OK.
        if (QorITPS_var tps = QorITPS_var(object)) services->GetSuperTypeName(tps, text);
        services->Release();
      }
    }
    oValue = QorPropertyValue(text);
    return S_OK;
  }

  QorListValQorString GetEditorNames() override
  {
    QorListValQorString names;
    names.Append(QorString("QorGraphicPropertiesEditor"));
    QorBaseUnknown* object = GetImpl();
    // The three tests are independent and add up: an object answering both QorITPS and QorITTRS
    // gets three names, the graphic editor first.
    if (QorITPS_var(object)) names.Append(QorString("QorTPSProperties"));
    if (QorITTRS_var(object)) names.Append(QorString("QorTPSTTRSProperties"));
    if (QorITPSSet_var(object)) names.Append(QorString("QorTPSTolSetProperties"));
    return names;
  }
};
QOR_IMPLEMENT_CLASS(QorETPSProperty, QorProperties, QorKindDataExtension, "Qor_*TOLERANC_SING", "TpsLegacyFeatures")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_TTRS")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_TTR1")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_TTR2")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_TTR3")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_PATT")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_PROF")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_151_1")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_TOLP")
QOR_EXTENSION_OF(QorETPSProperty, "Qor_*TOLERANC_TOLA")
QOR_EXTENSION_OF(QorETPSProperty, "QorTPSSet")
QOR_EXTENSION_OF(QorETPSProperty, "QorTPSSimpleText")
QOR_TIE(QorIProperty, QorETPSProperty)
QOR_TIE(QorIRootProperties, QorETPSProperty)
