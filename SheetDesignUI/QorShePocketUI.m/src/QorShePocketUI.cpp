// The sheet-metal cut-out and pattern commands over part design's pocket and pattern commands, the
// cut-out's edit, component and tree extensions and the patterns' edit extensions.
#include "QorShePocketUI.h"

#include "QorIShfFactory.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmMember.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPartDesignUI/QorPrtNavigation.h"

namespace {
// The sheet-metal factory of the part's feature container (raises "SheInp1" when there is none).
QorIShfFactory_var FactoryOf(const QorISpecObject_var& iPart)
{
  QorIContainer_var container(iPart ? iPart->GetFeatContainer() : nullptr, QorAdopt);
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
  if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
  return factory;
}

// The element of a prism's profile: the profile's first element, or the profile itself when it is
// one element (a sketch).
QorISpecObject_var ProfileElement(QorBaseUnknown* iFeature)
{
  QorIPrism_var prism(iFeature);
  QorISpecObject_var profile = prism ? prism->GetProfile() : QorISpecObject_var();
  if (QorIPrtProfile_var elements{static_cast<QorBaseUnknown*>(profile)})
    return elements->GetElementCount() > 0 ? elements->GetElement(1) : QorISpecObject_var();
  return profile;
}

// A crown the factory made without axis turns about the normal of its item's profile plane through the
// plane's origin, as part design's crowns do.
void GiveCrownAxis(const QorISpecObject_var& iPart, const QorISpecObject_var& iItem, const QorISpecObject_var& iPattern)
{
  QorISpecAttribute_var direction = QorMfAttr(iPattern, "Direction");
  if (!direction || QorMfHeld(direction)) return;
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(iItem));
  QorIPrtProfile_var profile(prism ? static_cast<QorBaseUnknown*>(prism->GetProfile()) : nullptr);
  QorMathPlane plane;
  if (!profile || FAILED(profile->GetProfilePlane(plane))) return;
  QorIContainer_var container(iPart ? iPart->GetFeatContainer() : nullptr, QorAdopt);
  QorIPrtFactory_var factory(static_cast<QorBaseUnknown*>(container));
  if (factory)
    direction->SetSpecObject(factory->CreateAxis(plane.GetOrigin(), plane.GetNormal().GetVector()), 0, 0, 0);
}

}  // namespace

bool QorSheCreatePattern(QorPrtCreatePatternCommand& ioCommand, QorSheErrorPanel* iError, QorISpecObject_var& oPattern,
                         bool iCircular)
{
  try {
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorISpecObject_var item = ioCommand.ExtractItem();
    ioCommand.GetItemAgent()->InitializeAcquisition();
    QorIShfFactory_var factory = FactoryOf(part);
    if (iCircular) {
      factory->CreateCircularPattern(part, item, oPattern);
      if (oPattern) GiveCrownAxis(part, item, oPattern);
    } else {
      factory->CreateRectangularPattern(part, item, oPattern);
    }
    if (oPattern) ioCommand.SetModifyCommand(oPattern);
  } catch (QorError* e) {
    oPattern = QorISpecObject_var();
    iError->DisplayError(e);
    return false;
  }
  return bool(oPattern);
}

// ---------------------------------------------------------------------------------------------------
// The cut-out command.

QOR_IMPLEMENT_CLASS(QorSheCreateShePocketCom, QorPrtCreatePocketCom, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateShePocketCom)

QorSheCreateShePocketCom::QorSheCreateShePocketCom()
{
  SetName("QorSheCreateShePocketCom");
  SetRepeatMode(0);
}
QorSheCreateShePocketCom::~QorSheCreateShePocketCom() = default;

QorString QorSheCreateShePocketCom::GetResourceFilename(int iIndex)
{
  if (iIndex <= 0) return "QorSheCreateShePocketCom";
  if (iIndex == 1) return "QorPrtCreatePocketCom";
  return QorDialogAgent::GetResourceFilename(iIndex - 2);
}

QorISpecObject_var QorSheCreateShePocketCom::CreatePocketFeature(const QorISpecObject_var& iPart,
                                                                 const QorISpecObject_var& iProfile)
{
  QorISpecObject_var pocket;
  try {
    QorSheConditionCheck check;
    check.PartCreated();
    check.CurrentToolNotEmpty();
    FactoryOf(iPart)->CreatePocket(iPart, iProfile, pocket, 0);
  } catch (...) {
    pocket = QorISpecObject_var();
    throw;
  }
  return pocket;
}

// The cut-out's profile in its definition view (none for a cut-out a generator made, when asked).
QorListValQorBaseUnknown_var* ProfileList(QorBaseUnknown* iPocket, bool iNoneWhenGenerated)
{
  return QorSheDefinitionViewList(iPocket, [&](QorListValQorBaseUnknown_var& oList) {
    if (iNoneWhenGenerated && QorSheHeldByGenerator(iPocket)) return;
    if (QorISpecObject_var element = ProfileElement(iPocket)) oList.Append(QorBaseUnknown_var(element.Ptr()));
  });
}

// A cut-out is edited in the view it was defined in, unless a sheet-metal tool holds it.
class QorShePocketEdit : public QorSheEditExtension<QorPrtEditPocketCom> {
  QOR_DECLARE_CLASS(QorShePocketEdit)
  QorCommand* Edit(const QorISpecObject_var& iPocket) override
  {
    QorIMechanicalFeature_var mechanical(GetImpl());
    QorISpecObject_var tool = mechanical ? mechanical->GetMechanicalFather() : QorISpecObject_var();
    return tool && tool->IsSubTypeOf("ShmTool") ? nullptr : new QorPrtEditPocketCom(iPocket);
  }
};
QOR_IMPLEMENT_CLASS(QorShePocketEdit, QorExtIEdit, QorKindDataExtension, "ShePocket", "SheetDesignUI")
QOR_TIE(QorIEdit, QorShePocketEdit)

// The cut-out's profile, in its definition view.
class QorShePocketEditComp : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorShePocketEditComp)
public:
  QorListValQorBaseUnknown_var* GetComponents() { return ProfileList(GetImpl(), false); }
};
QOR_IMPLEMENT_CLASS(QorShePocketEditComp, QorExtensionAdapter, QorKindDataExtension, "ShePocket", "SheetDesignUI")
QOR_TIE(QorIEditComponent, QorShePocketEditComp)

// The cut-out's profile as its tree child, in its definition view; none for a cut-out a generator made.
class QorShePocketNavigate : public QorPrtGraphNavigId {
  QOR_DECLARE_CLASS(QorShePocketNavigate)
public:
  QorListValQorBaseUnknown_var* GetChildren() override { return ProfileList(GetImpl(), true); }
};
QOR_IMPLEMENT_CLASS(QorShePocketNavigate, QorPrtGraphNavigId, QorKindDataExtension, "ShePocket", "SheetDesignUI")
QOR_TIE(QorINavigateObject, QorShePocketNavigate)

// ---------------------------------------------------------------------------------------------------
// The pattern commands.

QOR_IMPLEMENT_CLASS(QorSheCreateSheRectPattCom, QorPrtCreateRectangularPatternCommand, QorKindClass, "QorNull",
                    "SheetDesignUI")
QOR_COMMAND(QorSheCreateSheRectPattCom)

QorSheCreateSheRectPattCom::QorSheCreateSheRectPattCom()
    : QorShePatternCom("QorSheCreateSheRectPattCom", "QorPrtCreateRectangularPatternCommand")
{
}

QOR_IMPLEMENT_CLASS(QorSheCreateSheCircPattCom, QorPrtCreateCircularPatternCommand, QorKindClass, "QorNull",
                    "SheetDesignUI")
QOR_COMMAND(QorSheCreateSheCircPattCom)

QorSheCreateSheCircPattCom::QorSheCreateSheCircPattCom()
    : QorShePatternCom("QorSheCreateSheCircPattCom", "QorPrtCreateCircularPatternCommand")
{
}

// A pattern is edited in the view it was defined in.
QOR_SHE_EDIT_EXTENSION(QorSheRectPattEdit, "SheRectPatt", QorPrtEditRectPatternCommand)

QOR_SHE_EDIT_EXTENSION(QorSheCircPattEdit, "SheCircPatt", QorPrtEditCircPatternCommand)
