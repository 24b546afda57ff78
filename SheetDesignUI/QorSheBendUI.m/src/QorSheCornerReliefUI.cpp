// The corner relief edited from the tree: its panel, its modify sub-command, its edit command and
// edit extension.
#include "QorSheBendUI.h"

#include "QorICornerRelief.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

namespace {
// Gives the relief's interface as a handle. The methods below test that handle before they use it,
// since the panel may hold no relief, as after Cancel.
QorICornerRelief_var Relief(const QorISpecObject_var& iRelief)
{
  return QorICornerRelief_var(static_cast<QorBaseUnknown*>(iRelief));
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The corner relief panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateCornerReliefPanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateCornerReliefPanel::QorSheCreateCornerReliefPanel() : QorShePanel("CornerReliefPanel", 0x14C0C00, 0) {}

// The parameter that holds the relief type, or a null handle when the relief is missing or gives
// none. RefreshType and StandardPushed reach the relations that drive the type through it.
QorIRweParm_var QorSheCreateCornerReliefPanel::TypeParm() const
{
  QorISpecObject_var parm;
  if (QorICornerRelief_var relief = Relief(_relief)) relief->GetCornerReliefTypeParm(parm);
  return QorIRweParm_var(static_cast<QorBaseUnknown*>(parm));
}

void QorSheCreateCornerReliefPanel::Build()
{
  QorICornerRelief_var relief = Relief(_relief);
  _bendsFrame = new QorDlgFrame(this, "_BendsFrame", 0x40001);
  _bendsLabel = new QorDlgLabel(_bendsFrame, "_BendsLabel", 0);
  _bendsCombo = new QorDlgCombo(_bendsFrame, "_BendsCombo", 0x40000);
  QorListValQorISpecObject_var bends;
  if (relief) relief->GetBends(bends);
  for (int i = bends.Size(); i >= 1; --i) {
    QorIAlias_var alias(static_cast<QorBaseUnknown*>(bends[i]));
    _bendsCombo->SetLine(alias ? alias->GetAlias() : QorUnicodeString());
  }
  _bendsCombo->SetSelect(0, 0);

  _typeFrame = new QorDlgFrame(this, "_CornerReliefTypeFrame", 0x40001);
  _typeIcons = new QorDlgIconBox(_typeFrame, "_CornerRelievesIconBox", 0);
  // Registered on the icon box, not on its three push buttons, so one callback serves all three
  // types and reads the choice as an index.
  AddAnalyseNotificationCB(_typeIcons, _typeIcons->GetIconBoxSelectNotification(),
                           &QorSheCreateCornerReliefPanel::TypeIconSelected, nullptr);
  _circularButton = new QorDlgPushButton(_typeIcons, "_CircularPushButton", 0);
  _rectangularButton = new QorDlgPushButton(_typeIcons, "_RectangularPushButton", 0);
  _triangularButton = new QorDlgPushButton(_typeIcons, "_TriangularPushButton", 0);
  _standardButton = new QorDlgPushButton(_typeFrame, "_StandardCornerReliefButton", 0);
  AddAnalyseNotificationCB(_standardButton, _standardButton->GetPushBActivateNotification(),
                           &QorSheCreateCornerReliefPanel::StandardPushed, nullptr);

  _radiusFrame = new QorDlgFrame(_typeFrame, "_CornerReliefRadiusFrame", 0xC0001);
  _radiusRow.label = new QorDlgLabel(_radiusFrame, "_CornerReliefRadiusLabel", 0);
  QorISpecObject_var radius;
  if (relief) relief->GetCornerReliefRadiusParm(radius);
  _radiusRow.spinner = ParmSpinner(radius, _radiusFrame, "_CornerReliefRadiusFrameSpinner");
  // RefreshType writes to the icon box, the standard button and the radius frame, so it can run
  // only once all three exist.
  RefreshType();

  SetDefaultOrientation(0);
  _bendsFrame->SetGridConstraints(1, 1, 1, 1, 30);
  _typeFrame->SetGridConstraints(2, 1, 1, 1, 30);
  _bendsLabel->SetGridConstraints(1, 1, 1, 1, 126);
  _bendsCombo->SetGridConstraints(1, 2, 1, 1, 30);
  _typeIcons->SetGridConstraints(1, 1, 1, 1, 30);
  _standardButton->SetGridConstraints(2, 1, 1, 1, 30);
  _radiusFrame->SetGridConstraints(1, 2, 1, 1, 30);
  _radiusRow.label->SetGridConstraints(1, 1, 1, 1, 126);
  if (_radiusRow.spinner) _radiusRow.spinner->SetGridConstraints(1, 2, 1, 1, 30);
}

void QorSheCreateCornerReliefPanel::RefreshType()
{
  // Type 1 is the fallback twice over: without a relief, and when the relief can't give its type,
  // whatever the call left in the variable.
  int type = 1;
  if (QorICornerRelief_var relief = Relief(_relief))
    if (!relief->GetCornerReliefType(type)) type = 1;
  // Types count from 1 and icons from 0, so type 3 selects icon 2. A type outside 1 to 3 passes -1
  // instead of an index the box doesn't have.
  _typeIcons->SetSelect(type >= 1 && type <= 3 ? type - 1 : -1, 0);
  QorIRweParm_var parm = TypeParm();
  QorListValQorIRweRelation_var relations;
  if (parm) relations = parm->ListRelations(QorRweRelationsOutput);
  // The type counts as replaced when the first relation that outputs it exists but is switched
  // off. The standard button then offers the way back; with no relation there is nothing to return
  // to and it stays hidden.
  const bool replaced = relations.Size() && !relations[1]->IsActivated();
  _standardButton->SetVisibility(replaced ? QorDlgShown : QorDlgHidden);
  _radiusFrame->SetVisibility(type == 1 ? QorDlgShown : QorDlgHidden);
}

void QorSheCreateCornerReliefPanel::TypeIconSelected(QorCommand*, QorNotification*, void*)
{
  // The reverse of the mapping in RefreshType: icon 2 gives type 3, and an index outside 0 to 2
  // gives type 1.
  const int index = _typeIcons->GetSelect();
  const int type = index >= 0 && index <= 2 ? index + 1 : 1;
  if (QorICornerRelief_var relief = Relief(_relief)) relief->SetCornerReliefType(type);
  // Reads the type back from the relief, so icon, standard button and radius frame show what the
  // relief holds now, not what was clicked.
  RefreshType();
}

void QorSheCreateCornerReliefPanel::StandardPushed(QorCommand*, QorNotification*, void*)
{
  // Switches the first output relation back on and evaluates it at once, so that the refresh below
  // already reads the type it computes and hides the button again.
  if (QorIRweParm_var parm = TypeParm()) {
    QorListValQorIRweRelation_var relations = parm->ListRelations(QorRweRelationsOutput);
    if (relations.Size()) {
      (void)relations[1]->Activate();
      (void)relations[1]->Evaluate();
    }
  }
  RefreshType();
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyCornerReliefCom, QorSheModifyFeatureCom, QorKindClass, "QorNull",
                             "SheetDesignUI")

QorSheModifyCornerReliefCom::QorSheModifyCornerReliefCom() : QorSheModifyFeatureCom("QorSheModifyCornerReliefCom")
{
  // The panel is made here because BuildGraph hands it to the state. Its widgets come later, from
  // Build, once a relief is known.
  _panel = new QorSheCreateCornerReliefPanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  ListenTo(_panel);
}

QorSheModifyCornerReliefCom::~QorSheModifyCornerReliefCom() { _panel->Release(); }

// The base class and the panel each hold the relief. Both must be set before StartEdition, whose
// Build reads the panel's own. Cancel passes a null object to clear both.
void QorSheModifyCornerReliefCom::SetFeature(const QorISpecObject_var& iRelief)
{
  QorSheModifyFeatureCom::SetFeature(iRelief);
  _panel->SetCornerRelief(iRelief);
}

void QorSheModifyCornerReliefCom::BuildGraph()
{
  // One state without transitions of its own: the panel writes to the relief directly, so the
  // command has no panel notification to act on.
  EndGraph(BeginGraph(&QorSheModifyCornerReliefCom::HasFeature, {_panel, _okAgent, _cancelAgent}));
  if (_feature) StartEdition();
}

void QorSheModifyCornerReliefCom::StartEdition()
{
  // Emptied before the relief is put in; emptying afterwards could drop the relief again.
  SheetDesignUIServices::EmptySO();
  _panel->Build();
  SheetDesignUIServices::PutIntoHSO(_feature);
}

int QorSheModifyCornerReliefCom::Cancel(QorCommand*, QorNotification*)
{
  SetFeature(QorISpecObject_var());
  _panel->SetVisibility(QorDlgHidden);
  SheetDesignUIServices::EmptySO();
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Editing a corner relief from the tree, in either view.

QOR_SHE_EDIT_COMMAND(QorSheEditCornerReliefCom, new QorSheModifyCornerReliefCom)

QOR_SHE_EDIT_EXTENSION(QorSheCornerReliefEdit, "CornerRelief", QorSheEditCornerReliefCom, false)
