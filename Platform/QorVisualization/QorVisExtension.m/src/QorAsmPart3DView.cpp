// 3D view base of products, and the lineic graphic-properties base.
#include "QorVisualization/QorAsmPart3DView.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorVisualization/QorIVisu.h"
#include "QorMathematics/QorMathSingle.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIGraphicProperties.h"

#include <algorithm>

// Gives products a 3D representation and supplies the storage behind line attributes.
// QorAsmPart3DView extends the build-and-keep cycle of QorExtIVisu::GetRep with a pass that sets
// visibility and the product look on a freshly built representation, while QorAsmBuildProductRep
// assembles a bag from a product's children. The lineic setters keep plain values in the extension
// and, except for the pick mode, announce the change with a QorModify on the object.
QOR_IMPLEMENT_CLASS_NOCREATE(QorAsmPart3DView, QorExtIVisu, QorKindDataExtension, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(QorExtILineicGraphicProperties, QorExtensionAdapter, QorKindDataExtension, "QorNull",
                             "QorVisualization")

QorAsmPart3DView::QorAsmPart3DView() {}
QorAsmPart3DView::~QorAsmPart3DView() {}

QorRep* QorAsmPart3DView::GetRep()
{
  // Sampled before the base call, because afterwards a kept representation and a new one cannot be
  // told apart. A GetRep that finds a kept representation therefore leaves its attributes alone.
  bool kept = GiveRep() != nullptr;
  QorRep* r = QorExtIVisu::GetRep();
  if (!kept && r) SetGraphicAttribut();
  return r;
}

QorRep* QorAsmPart3DView::BuildRep() { return new Qor3DBagRep; }

QorRep* QorAsmBuildProductRep(QorBaseUnknown* iProduct)
{
  QorIProduct_var product(iProduct);
  if (!product) return nullptr;
  auto* bag = new Qor3DBagRep;
  QorListValQorBaseUnknown_var* children = product->ListChildren("QorIProduct");
  for (int i = 1; children && i <= children->Size(); ++i) {
    QorI3DGeoVisu_var visu((*children)[i]);
    // Going through BuildRep bypasses the keeping and subscribing done by QorExtIVisu::GetRep. A
    // child that yields nothing is skipped.
    QorRep* rep = visu ? visu->BuildRep() : nullptr;
    if (!rep) continue;
    // The child's position goes on a bag of its own, so no matrix is written on the child's
    // representation. When no position can be read, the bag keeps its default matrix.
    auto* placed = new Qor3DBagRep;
    QorMathTransformation position;
    int context = 0;
    QorIMovable_var movable((*children)[i]);
    if (movable && movable->GetPosition(position, QorIMovable_var(), context, 0) == S_OK)
      placed->SetMatrix(Qor4x4Matrix(position));
    placed->AddChild(rep);
    bag->AddChild(placed);
  }
  delete children;
  return bag;
}

void QorAsmPart3DView::SetGraphicAttribut()
{
  QorRep* r = GiveRep();
  if (!r) return;
  QorIGraphicProperties_var props(GetImpl());
  int hidden = props && props->GetShowState() == 0;
  int red, green, blue, opacity, colorSet, show;
  // Either source can hide and neither can show again: a show state of 0 with a product show of 1
  // still gives hidden = 1.
  if (QorAsmGetGraphicProperties(GetImpl(), red, green, blue, opacity, colorSet, show) && show == 0) hidden = 1;
  r->SetShowMode(hidden, 0);
  QorVisApplyProductLook(GetImpl(), r);
}

// Lineic graphic properties.
QorExtILineicGraphicProperties::QorExtILineicGraphicProperties() {}
QorExtILineicGraphicProperties::~QorExtILineicGraphicProperties() {}

void QorExtILineicGraphicProperties::Changed()
{
  QorBaseUnknown* object = GetImpl();
  if (!object) return;
  QorIModelEvents_var events(object);
  if (events) events->Dispatch(new QorModify(object, QorModify::ClassId(), 1));
}

HRESULT QorExtILineicGraphicProperties::SetColor(int iRed, int iGreen, int iBlue)
{
  // Out-of-range components go to the nearest bound: 300 is stored as 255 and -5 as 0.
  _rgb[0] = std::clamp(iRed, 0, 255);
  _rgb[1] = std::clamp(iGreen, 0, 255);
  _rgb[2] = std::clamp(iBlue, 0, 255);
  Changed();
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::GetColor(int& oRed, int& oGreen, int& oBlue)
{
  oRed = _rgb[0];
  oGreen = _rgb[1];
  oBlue = _rgb[2];
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::SetLineType(int iType)
{
  _lineType = iType;
  Changed();
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::GetLineType(int& oType)
{
  oType = _lineType;
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::SetThickness(int iThickness)
{
  _thickness = iThickness;
  Changed();
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::GetThickness(int& oThickness)
{
  oThickness = _thickness;
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::SetShowMode(int iMode)
{
  _show = iMode;
  Changed();
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::GetShowMode(int& oMode)
{
  oMode = _show;
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::SetPickMode(int iMode)
{
  _pick = iMode;
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::GetPickMode(int& oMode)
{
  oMode = _pick;
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::SetValue(const QorGraphicAttributeSet& iAttributes)
{
  int r, g, b;
  // Colour, line type and thickness are replaced only when the set supplies them; the show flag is
  // overwritten in any case. One Changed at the end covers the whole set.
  if (iAttributes.GetEffectiveColor(r, g, b)) {
    _rgb[0] = r;
    _rgb[1] = g;
    _rgb[2] = b;
  }
  if (iAttributes.GetLineType() > 0) _lineType = iAttributes.GetLineType();
  if (iAttributes.GetThickness() > 0) _thickness = iAttributes.GetThickness();
  _show = iAttributes.IsHidden() ? 0 : 1;
  Changed();
  return S_OK;
}

HRESULT QorExtILineicGraphicProperties::MigrateToVisProperties() { return S_OK; }
