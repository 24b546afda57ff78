// Graphic properties of product instances: colour, opacity and show state kept with each product (every
// "ASMPRODUCT"), not journaled for undo. A change dispatches QorModify through the product's model events,
// so its representations are rebuilt with the new look.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"

#include <algorithm>
#include <map>

class QorEAsmGraphicProperties;

namespace {
// The properties of each product that has them, by its implementation object.
std::map<QorBaseUnknown*, QorEAsmGraphicProperties*>& Registry()
{
  static auto* r = new std::map<QorBaseUnknown*, QorEAsmGraphicProperties*>;
  return *r;
}
}  // namespace

class QorEAsmGraphicProperties : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEAsmGraphicProperties)
public:
  QorEAsmGraphicProperties() {}
  ~QorEAsmGraphicProperties() override
  {
    auto it = Registry().find(_key);
    if (_key && it != Registry().end() && it->second == this) Registry().erase(it);
  }

  HRESULT SetColor(int iRed, int iGreen, int iBlue, int iOpacity)
  {
    Enrol();
    _rgb[0] = std::clamp(iRed, 0, 255);
    _rgb[1] = std::clamp(iGreen, 0, 255);
    _rgb[2] = std::clamp(iBlue, 0, 255);
    if (iOpacity != -1) _opacity = std::clamp(iOpacity, 0, 255);
    _colorSet = 1;
    Changed();
    return S_OK;
  }
  HRESULT GetColor(int& oRed, int& oGreen, int& oBlue)
  {
    oRed = _rgb[0];
    oGreen = _rgb[1];
    oBlue = _rgb[2];
    return S_OK;
  }
  HRESULT GetShowState(int& oState)
  {
    oState = _show;
    return S_OK;
  }
  HRESULT SetShowState(int iState)
  {
    Enrol();
    if (iState == _show) return S_OK;
    _show = iState;
    Changed();
    return S_OK;
  }

  int _rgb[3] = {210, 210, 210};
  int _opacity = -1;
  int _colorSet = 0;
  int _show = 1;

private:
  void Enrol()
  {
    if (_key) return;
    _key = GetImpl();
    if (_key) Registry()[_key] = this;
  }
  void Changed()
  {
    QorBaseUnknown* object = GetImpl();
    if (!object) return;
    QorIModelEvents_var events(object);
    if (events) events->Dispatch(new QorModify(object, QorModify::ClassId(), 1));
  }
  QorBaseUnknown* _key = nullptr;
};
QOR_IMPLEMENT_CLASS(QorEAsmGraphicProperties, QorExtensionAdapter, QorKindDataExtension, "ASMPRODUCT",
                    "QorProductStructure")
QOR_TIE(QorIAsmGraphicProperties, QorEAsmGraphicProperties)

int QorAsmGetGraphicProperties(QorBaseUnknown* iObject, int& oRed, int& oGreen, int& oBlue, int& oOpacity,
                               int& oColorSet, int& oShowState)
{
  oRed = oGreen = oBlue = 210;
  oOpacity = -1;
  oColorSet = 0;
  oShowState = 1;
  QorBaseUnknown* impl = iObject ? iObject->GetImpl() : nullptr;
  if (!impl) return 0;
  QorIAsmGraphicProperties_var props(impl);
  if (!props) return 0;
  auto it = Registry().find(impl);
  if (it != Registry().end()) {
    QorEAsmGraphicProperties* e = it->second;
    oRed = e->_rgb[0];
    oGreen = e->_rgb[1];
    oBlue = e->_rgb[2];
    oOpacity = e->_opacity;
    oColorSet = e->_colorSet;
    oShowState = e->_show;
    return 1;
  }
  QorMetaClass* tie = props->GetMetaObject();
  if (tie && tie->GetSecondMetaObject() == QorEAsmGraphicProperties::MetaObject()) return 1;  // never set
  // Another implementation: what its operations answer (a colour it gives counts as set).
  int r = 0, g = 0, b = 0, show = 1;
  if (props->GetColor(r, g, b) == S_OK) {
    oRed = r;
    oGreen = g;
    oBlue = b;
    oColorSet = 1;
  }
  if (props->GetShowState(show) == S_OK) oShowState = show;
  return 1;
}
