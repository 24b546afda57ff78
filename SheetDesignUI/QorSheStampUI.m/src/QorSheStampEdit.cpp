// Editing a stamp: the modification command of its punch's kind, started from the tree in the view the
// stamp was defined in; the punch's sketch as the stamp's component and tree child.
#include "QorSheStampUI.h"

#include "QorIPunch.h"
#include "QorIShmFeature.h"
#include "QorIShmMember.h"
#include "QorIStamp.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorPartDesignUI/QorPrtNavigation.h"

namespace {
// The modification command of the stamp's punch's kind (none for an unknown kind).
QorSheModifyPunchCom* NewModifyCom(const QorISpecObject_var& iStamp)
{
  QorISpecObject_var punch;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iStamp)}) stamp->GetPunch(punch);
  int type = 0;
  if (QorIPunch_var p{static_cast<QorBaseUnknown*>(punch)}) p->GetType(type);
  switch (type) {
  case 1:
  case 2:
  case 7: return new QorSheModifyPointStampCom;
  case 3: return new QorSheModifyCurveStampCom;
  case 4:
  case 6: return new QorSheModifySurfaceStampCom;
  case 5: return new QorSheModifyBridgeStampCom;
  case 8: return new QorSheModifyUserStampCom;
  default: return nullptr;
  }
}
}  // namespace

QOR_SHE_EDIT_COMMAND(QorSheEditStampCom, NewModifyCom(iFeature))

namespace {
// The punch's sketch in the stamp's definition view; nothing otherwise.
QorListValQorBaseUnknown_var* PunchSketch(QorBaseUnknown* iStamp)
{
  return QorSheDefinitionViewList(iStamp, [iStamp](QorListValQorBaseUnknown_var& oList) {
    QorISpecObject_var punch, sketch;
    if (QorIStamp_var stamp{iStamp}) stamp->GetPunch(punch);
    if (QorIPunch_var p{static_cast<QorBaseUnknown*>(punch)}) p->GetSketch(sketch);
    if (sketch) oList.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(sketch)));
  });
}
}  // namespace

// A stamp is edited in the view it was defined in, unless a generator made it.
class QorSheStampEdit : public QorSheEditExtension<QorSheEditStampCom> {
  QOR_DECLARE_CLASS(QorSheStampEdit)
  QorCommand* Edit(const QorISpecObject_var& iStamp) override
  {
    QorIShmFeature_var feature(GetImpl());
    return feature && feature->IsGenerated() ? nullptr : new QorSheEditStampCom(iStamp);
  }
};
QOR_IMPLEMENT_CLASS(QorSheStampEdit, QorExtIEdit, QorKindDataExtension, "Stamp", "SheetDesignUI")
QOR_TIE(QorIEdit, QorSheStampEdit)

class QorSheStampEditComp : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSheStampEditComp)
public:
  QorListValQorBaseUnknown_var* GetComponents() { return PunchSketch(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorSheStampEditComp, QorExtensionAdapter, QorKindDataExtension, "Stamp", "SheetDesignUI")
QOR_TIE(QorIEditComponent, QorSheStampEditComp)

class QorSheStampNavigate : public QorPrtGraphNavigId {
  QOR_DECLARE_CLASS(QorSheStampNavigate)
public:
  QorListValQorBaseUnknown_var* GetChildren() override { return PunchSketch(GetImpl()); }
};
QOR_IMPLEMENT_CLASS(QorSheStampNavigate, QorPrtGraphNavigId, QorKindDataExtension, "Stamp", "SheetDesignUI")
QOR_TIE(QorINavigateObject, QorSheStampNavigate)
