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

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheEditStampCom, QorPrtEditCmd, QorKindClass, "QorNull", "SheetDesignUI")

QorSheEditStampCom::QorSheEditStampCom(const QorISpecObject_var& iStamp) : QorPrtEditCmd(iStamp)
{
  SetName("QorSheEditStampCom");
  QorISpecObject_var punch;
  if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(iStamp)}) stamp->GetPunch(punch);
  int type = 0;
  if (QorIPunch_var p{static_cast<QorBaseUnknown*>(punch)}) p->GetType(type);
  QorStateCommand* modify = nullptr;
  switch (type) {
  case 1:
  case 2:
  case 7: modify = new QorSheModifyPointStampCom; break;
  case 3: modify = new QorSheModifyCurveStampCom; break;
  case 4:
  case 6: modify = new QorSheModifySurfaceStampCom; break;
  case 5: modify = new QorSheModifyBridgeStampCom; break;
  case 8: modify = new QorSheModifyUserStampCom; break;
  default: break;
  }
  SetSubCommand(modify);
  if (modify) QorSheSetStampOf(modify, iStamp);
}

QorSheEditStampCom::~QorSheEditStampCom() = default;

QorString QorSheEditStampCom::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorSheEditStampCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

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
