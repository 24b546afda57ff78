// Part-design interfaces and the shape build shared by pads, pockets and patterns.
#include "QorPrtInternal.h"

using namespace QorMf;

// Ties each interface to its identifier. Identifiers must stay distinct, because interface lookup
// relies on them to tell one interface from another.
QOR_IMPLEMENT_INTERFACE(QorIPrtProfile, QorBaseUnknown, "{F8FCF8D0-0801-4954-B2B1-B623B2E74BD2}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrism, QorBaseUnknown, "{88CB5273-8A86-4C9A-A9BD-446F04A8A420}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPocket, QorBaseUnknown, "{32017D8A-B196-4771-876C-655F2927C3AC}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtToolShape, QorBaseUnknown, "{E9867B20-ED13-448C-BBC8-94F019876B18}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtPattern, QorBaseUnknown, "{3286154A-2EF5-4ACF-844E-00DB81A5D913}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtSite, QorBaseUnknown, "{1AC98B62-1A36-4C83-A776-F27AFC9F8A6C}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtAxis1, QorBaseUnknown, "{4F1B8E27-93C6-4A0D-B5E2-7C6A1D9F3B58}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrismLimit, QorBaseUnknown, "{9D3E6A12-5C8B-4F71-A0E4-2B7D9C1F6E83}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIShape, QorBaseUnknown, "{E25C7B49-1A3D-4E86-9F0B-6D4A8C2E1B97}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtToPattern, QorBaseUnknown, "{37A9D1F4-8E2B-4C65-B3D7-0F5E9A6C2D14}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtManageFeatBuild, QorBaseUnknown, "{6B2D9E47-A183-4C5F-9E20-D4F7B1A3C865}", "QorMechanicalModeler")
QOR_IMPLEMENT_INTERFACE(QorIPrtFactory, QorBaseUnknown, "{8BFB6ED3-EC7F-4511-82CA-2F9E494BA471}", "QorMechanicalModeler")
QOR_IMPLEMENT_CLASS(QorPrtSpec, QorMfShapeFeature, QorKindDataExtension, "QorNull", "QorMechanicalModeler")

int QorPrtSpec::Build() { return QorMfShapeFeature::Build(); }

// Picks the shape builder from the feature's type and passes its return code on unchanged. A
// feature that matches no case returns 0 without building a shape.
int QorPrtSpec::BuildShape()
{
  QorISpecObject_var self = Self();
  // Patterns are tested first, so one that also carries a "Profile" attribute is still built as a
  // pattern and not as a prism.
  if (self->IsSubTypeOf("RectPattern") || self->IsSubTypeOf("CircPattern")) return prt::PatternShape(self);
  // The attribute test lets other types be built as prisms too: having "Profile" is enough, even
  // if it holds nothing yet.
  if (self->IsSubTypeOf("Pocket") || self->IsSubTypeOf("Pad") || QorMfAttr(self, "Profile")) return prt::PrismShape(self);
  return 0;
}
