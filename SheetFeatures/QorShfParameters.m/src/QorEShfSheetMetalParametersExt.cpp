// The parameters feature in the platform's generic services: its user-visible name, and its copy and
// deletion rules (never copied; removed only when the modeler permits it).
#include "QorEShmCCP.h"
#include "QorShfDefs.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorObjectSpecsModeler/QorCutAndPaste.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <string>

// Gives features of type ShePart a display name and ties them to the cut-and-paste service.
// SetAlias stores a name in an attribute and GetAlias reads it back, falling back to a default
// name until one has been set.
class QorEShfSheetMetalParametersAlias : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfSheetMetalParametersAlias)
public:
  virtual void SetAlias(const QorUnicodeString& iAlias);
  virtual QorUnicodeString GetAlias();

private:
  // Filled by GetAlias the first time the default is needed, then reused.
  QorUnicodeString _defaultAlias;
};

QOR_IMPLEMENT_CLASS(QorEShfSheetMetalParametersAlias, QorExtensionAdapter, QorKindDataExtension, "ShePart",
                    "SheetFeatures")
QOR_TIE(QorIAlias, QorEShfSheetMetalParametersAlias)

void QorEShfSheetMetalParametersAlias::SetAlias(const QorUnicodeString& iAlias)
{
  QorISpecObject_var feature(GetImpl());
  const std::string key = QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8();
  // Unlike GetAlias, which only looks the attribute up, this asks for it to exist, so a first name
  // can be stored.
  QorISpecAttribute_var a = QorMfEnsureAttr(feature, key.c_str(), tk_string);
  if (a) a->SetString(iAlias, 0);
  // The redraw comes after the name is stored, so that the display picks up the new one.
  QorIRedrawEvent_var redraw(GetImpl());
  if (redraw) redraw->Redraw();
}

QorUnicodeString QorEShfSheetMetalParametersAlias::GetAlias()
{
  QorISpecObject_var feature(GetImpl());
  QorISpecAttribute_var a = QorMfAttr(feature, QorKeySetMechMod::GetKeyMechanicalFeatureMMAlias().ToUtf8().c_str());
  // An attribute that exists but was never given a value counts as no name.
  if (a && a->IsValuated()) return a->GetString(0);
  if (_defaultAlias.GetLengthInChar() == 0) _defaultAlias = QorShfDefs::GetNLSPublicName(QorShfDefs::strShePart);
  return _defaultAlias;
}

// Adds nothing of its own: the behaviour is all inherited from QorEShmSheetMetalParmCCP, so a
// change there also reaches this feature.
class QorEShfSheetMetalParametersCCP : public QorEShmSheetMetalParmCCP {
  QOR_DECLARE_CLASS(QorEShfSheetMetalParametersCCP)
};

QOR_IMPLEMENT_CLASS(QorEShfSheetMetalParametersCCP, QorEShmSheetMetalParmCCP, QorKindDataExtension, "ShePart",
                    "SheetFeatures")
QOR_TIE(QorICutAndPastable, QorEShfSheetMetalParametersCCP)
