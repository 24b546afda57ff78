// The wall command: a closed sketch picked, the factory makes a planar wall; the modify sub-command
// shows the wall panel and the direction arrow until OK (update) or Cancel (undo).
#include "QorSheWallUI.h"

#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIWall.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorPartDesignUI/QorPrtUICommands.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorVisualization/QorIGraphicProperties.h"

namespace {
bool EndedCancelled(QorStateCommand* iCommand)
{
  auto* end = dynamic_cast<QorStateAgentEndNotification*>(iCommand->GetLastNotification());
  return end && end->GetType() == 1;
}

// The sketch's check-mode look (its constraint diagnosis) while the wall is edited.
void SetCheckMode(const QorISpecObject_var& iSketch, int iMode)
{
  if (QorIGraphicProperties_var graphic{static_cast<QorBaseUnknown*>(iSketch)}) graphic->SetCheckMode(iMode);
}

void DispatchModelEvent(const QorISpecObject_var& iFeature, QorNotification* iEvent)
{
  QorIModelEvents_var events(static_cast<QorBaseUnknown*>(iFeature));
  if (events)
    events->Dispatch(iEvent);
  else
    iEvent->Release();
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The wall panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateWallPanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateWallPanel::QorSheCreateWallPanel()
    : QorDlgDialog(QorApplicationFrame::GetFrame()->GetMainWindow(), "WallPanel", 0x1040C01)
{
}

QorSheCreateWallPanel::~QorSheCreateWallPanel()
{
  if (_length) {
    _length->SetUserAccess(0);
    if (_lengthCB) QorRemoveCallback(_length->GetImpl(), _lengthCB);
  }
  if (_angle && _angleCB) QorRemoveCallback(_angle->GetImpl(), _angleCB);
}

QorString QorSheCreateWallPanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorSheCreateWallPanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

void QorSheCreateWallPanel::SetLengthParameter(const QorIRweParm_var& iParm)
{
  _length = iParm;
  if (_length) _length->SetUserAccess(3);
}

QorCallback QorSheCreateWallPanel::Follow(const QorIRweParm_var& iParm, void (QorSheCreateWallPanel::*iMethod)())
{
  QorIParmEvents_var events(static_cast<QorBaseUnknown*>(iParm));
  if (!events) return 0;
  return QorAddCallback(
      this, iParm->GetImpl(), events->GetChangeNotification(),
      [this, iMethod](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { (this->*iMethod)(); }, nullptr);
}

void QorSheCreateWallPanel::Build()
{
  QorIWall_var wall(static_cast<QorBaseUnknown*>(_wall));
  unsigned char onEdge = 0;
  if (wall) wall->IsWallOnEdge(onEdge);
  if (onEdge) {
    QorISpecObject_var angle;
    wall->GetAngleParm(angle);
    _angle = QorIRweParm_var(static_cast<QorBaseUnknown*>(angle));
  }
  if (_length || onEdge) _dimensionFrame = new QorDlgFrame(this, "_DimensionFrame", 0x40001);
  auto spinner = [&](const QorIRweParm_var& iParm, const char* iName) -> QorDlgFrame* {
    QorIRweParamFrame_var editor(static_cast<QorBaseUnknown*>(iParm));
    if (!editor) return nullptr;
    QorDlgFrame* frame =
        editor->CreateEditorFrame(nullptr, _dimensionFrame, QorRweWithSpinner | QorRweNoLabel | 0x80000, iName);
    iParm->SetEditorOption(QorRwe::True);
    return frame;
  };
  if (_length) {
    _lengthLabel = new QorDlgLabel(_dimensionFrame, "_WallLengthLabel", 0);
    _lengthSpinner = spinner(_length, "_WallLengthFrameSpinner");
    _lengthCB = Follow(_length, &QorSheCreateWallPanel::LengthChanged);
  }
  if (onEdge) {
    _angleLabel = new QorDlgLabel(_dimensionFrame, "_AngleLabel", 0);
    _angleSpinner = _angle ? spinner(_angle, "_AngleFrameSpinner") : nullptr;
    if (_angle) _angleCB = Follow(_angle, &QorSheCreateWallPanel::AngleChanged);
  }
  _invertButton = new QorDlgPushButton(this, "_InvertPushButton", 0);
  AddAnalyseNotificationCB(_invertButton, _invertButton->GetPushBActivateNotification(),
                           &QorSheCreateWallPanel::InvertPushed, nullptr);
  if (_length) {
    _reverseButton = new QorDlgPushButton(this, "_ReversePushButton", 0);
    AddAnalyseNotificationCB(_reverseButton, _reverseButton->GetPushBActivateNotification(),
                             &QorSheCreateWallPanel::ReversePushed, nullptr);
  }
  if (_dimensionFrame) _dimensionFrame->SetGridConstraints(0, 0, 1, 1, 30);
  if (_lengthLabel) _lengthLabel->SetGridConstraints(0, 0, 1, 1, 126);
  if (_lengthSpinner) _lengthSpinner->SetGridConstraints(0, 1, 1, 1, 30);
  if (_angleLabel) _angleLabel->SetGridConstraints(1, 0, 1, 1, 126);
  if (_angleSpinner) _angleSpinner->SetGridConstraints(1, 1, 1, 1, 30);
  _invertButton->SetGridConstraints(1, 0, 1, 1, 30);
  if (_reverseButton) _reverseButton->SetGridConstraints(2, 0, 1, 1, 30);
  SetDefaultButton(onEdge ? 0 : 0x400);
}

void QorSheCreateWallPanel::LengthChanged() { SendToFather(new QorSheModifyLengthNotification); }
void QorSheCreateWallPanel::AngleChanged() { SendToFather(new QorSheModifyAngleNotification); }
void QorSheCreateWallPanel::InvertPushed(QorCommand*, QorNotification*, void*)
{
  SendToFather(new QorSheAxisSelNotification);
}
void QorSheCreateWallPanel::ReversePushed(QorCommand*, QorNotification*, void*)
{
  SendToFather(new QorSheReverseNotification);
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyWallCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyWallCom::QorSheModifyWallCom() : QorStateCommand("QorSheModifyWallCom", QorCommandModeUndefined)
{
  _axis = new QorSheAxis;
  _axis->SetFather(this);
  _axisClickAgent = new QorDialogAgent;
  _axisClickAgent->AcceptOnNotify(nullptr, "QorSheAxisSelNotification");
  _axisClickAgent->SetRepeatMode(1);
  _panel = new QorSheCreateWallPanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  _invertAgent = new QorDialogAgent;
  _invertAgent->AcceptOnNotify(_panel, "QorSheAxisSelNotification");
  _invertAgent->SetRepeatMode(1);
  _angleAgent = new QorDialogAgent;
  _angleAgent->AcceptOnNotify(_panel, "QorSheModifyAngleNotification");
  _angleAgent->SetRepeatMode(1);
  _error = new QorSheErrorPanel;
  _okAgent = new QorDialogAgent;
  _okAgent->AcceptOnNotify(_panel, _panel->GetDiaOKNotification());
  _cancelAgent = new QorDialogAgent;
  _cancelAgent->AcceptOnNotify(_panel, _panel->GetDiaCANCELNotification());
  _cancelAgent->AcceptOnNotify(_panel, _panel->GetWindCloseNotification());
  SetRepeatMode(0);
  SetBehavior(0x4000);
}

QorSheModifyWallCom::~QorSheModifyWallCom()
{
  for (QorDialogAgent* a : {_axisClickAgent, _invertAgent, _angleAgent, _okAgent, _cancelAgent}) a->Release();
  _axis->Release();
  _panel->Release();
  _error->Release();
}

QorString QorSheModifyWallCom::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorSheModifyWallCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

void QorSheModifyWallCom::SetWall(const QorISpecObject_var& iWall)
{
  _wall = iWall;
  _panel->SetWall(iWall);
  _axis->SetFeature(iWall);
}

QorISpecObject_var QorSheModifyWallCom::Sketch() const
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_wall));
  QorISpecObject_var sketch;
  if (prism) prism->GetSketch(sketch);
  return sketch;
}

bool QorSheModifyWallCom::HasProfile(void*) { return _wall && Sketch(); }

void QorSheModifyWallCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState");
  for (QorCommand* agent : {static_cast<QorCommand*>(_axisClickAgent), static_cast<QorCommand*>(_invertAgent),
                            static_cast<QorCommand*>(_angleAgent), static_cast<QorCommand*>(_okAgent),
                            static_cast<QorCommand*>(_cancelAgent), static_cast<QorCommand*>(_panel)})
    modify->AddDialogAgent(agent);
  AddTransition(init, modify, Condition(&QorSheModifyWallCom::HasProfile));
  AddTransition(init, nullptr, NotCondition(&QorSheModifyWallCom::HasProfile), Action(&QorSheModifyWallCom::Abort));
  AddTransition(modify, modify, IsOutputSetCondition(_axisClickAgent), Action(&QorSheModifyWallCom::InvertAxis));
  AddTransition(modify, modify, IsOutputSetCondition(_invertAgent), Action(&QorSheModifyWallCom::InvertAxis));
  AddTransition(modify, modify, IsOutputSetCondition(_angleAgent), Action(&QorSheModifyWallCom::ApplyAngle));
  AddTransition(modify, nullptr, IsOutputSetCondition(_okAgent), Action(&QorSheModifyWallCom::Validate));
  AddTransition(modify, nullptr, IsOutputSetCondition(_cancelAgent), Action(&QorSheModifyWallCom::Abort));
  if (HasProfile(nullptr)) StartEdition();
}

void QorSheModifyWallCom::StartEdition()
{
  SheetDesignUIServices::EmptyHSO();
  SheetDesignUIServices::EmptyPSO();
  QorIPrtPart_var part = SheetDesignUIServices(_wall).Part();
  _previousCurrent = part ? part->GetCurrentFeature() : QorISpecObject_var();
  if (QorFrmEditor* editor = SheetDesignUIServices::Editor()) _savedUIActivePath = editor->GetUIActivePath();
  if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)}) management->SetCurrentFeature(_wall);
  SheetDesignUIServices::SetActiveObject(_wall);
  QorISpecObject_var sketch = Sketch();
  SetCheckMode(sketch, 1);
  _panel->Build();
  _axis->SetOrient(1);
  _axis->Initialize();
  _orientation = 1;
  SheetDesignUIServices::PutIntoCSO(_wall);
  SheetDesignUIServices::PutIntoHSO(_wall);
  if (sketch) SheetDesignUIServices::PutIntoHSO(sketch);
  DispatchModelEvent(_wall, new QorMuiAppendConstraint(QorMuiAppendConstraint::ClassId(), 1, _wall->GetImpl()));
  _editing = 1;
}

int QorSheModifyWallCom::Activate(QorCommand*, QorNotification*)
{
  try {
    if (_wall) {
      if (QorISpecObject_var sketch = Sketch()) {
        _panel->SetVisibility(QorDlgShown);
        _axis->SetVisibility(QorAgentVisible);
        sketch->Update(QorIDomain_var());
      }
      UpdateProfile();
      RefreshDimensions();
    }
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  return 0;
}

int QorSheModifyWallCom::Desactivate(QorCommand*, QorNotification*)
{
  _panel->SetVisibility(QorDlgHidden);
  return 0;
}

void QorSheModifyWallCom::UpdateProfile()
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_wall));
  QorISpecObject_var profile;
  if (prism) prism->GetProfile(profile);
  if (profile && !profile->IsUpToDate(QorIDomain_var())) profile->Update(QorIDomain_var());
}

void QorSheModifyWallCom::RefreshDimensions()
{
  if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_wall)}) prism->UpdateDimensions();
}

bool QorSheModifyWallCom::InvertAxis(void*)
{
  _orientation = -_orientation;
  _axis->Invert();
  _axisClickAgent->InitializeAcquisition();
  _invertAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyWallCom::ApplyAngle(void*)
{
  if (QorISpecObject_var sketch = Sketch()) sketch->Update(QorIDomain_var());
  _axis->SetOrient(1);
  _axis->Initialize();
  _orientation = 1;
  SheetDesignUIServices::RefreshUIActiveObject();
  _angleAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyWallCom::Validate(void*)
{
  try {
    if (_orientation != 1)
      if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_wall)}) prism->InvertDirection();
    SheetDesignUIServices::UpdateHeaders(SheetDesignUIServices(_wall).Part());
    new QorPrtUpdateCom(_wall, 1, 0, 1);
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  return true;
}

bool QorSheModifyWallCom::Abort(void*)
{
  ExecuteUndoAtEnd();
  return true;
}

int QorSheModifyWallCom::Cancel(QorCommand*, QorNotification*)
{
  if (_wall && _editing) {
    QorIPrtPart_var part = SheetDesignUIServices(_wall).Part();
    if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)})
      if (_previousCurrent) management->SetCurrentFeature(_previousCurrent);
    if (QorFrmEditor* editor = SheetDesignUIServices::Editor())
      if (_savedUIActivePath.GetSize()) editor->SetUIActiveObject(&_savedUIActivePath);
    DispatchModelEvent(_wall, new QorMuiRemoveConstraint(QorMuiRemoveConstraint::ClassId(), 1, _wall->GetImpl()));
    SetCheckMode(Sketch(), 0);
  }
  _editing = 0;
  SetWall(QorISpecObject_var());
  _panel->SetVisibility(QorDlgHidden);
  _axis->SetVisibility(QorAgentHidden);
  SheetDesignUIServices::EmptyHSO();
  SheetDesignUIServices::EmptyPSO();
  SheetDesignUIServices::RefreshUIActiveObject();
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The creation command.

QOR_IMPLEMENT_CLASS(QorSheCreateWallCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateWallCom)

QorSheCreateWallCom::QorSheCreateWallCom() : QorStateCommand("QorSheCreateWallCom", QorCommandModeExclusive)
{
  _modify = new QorSheModifyWallCom;
  _sketchAgent = new QorPathElementAgent("Sketch");
  _sketchAgent->SetElementType("QorISketch");
  _sketchAgent->SetBehavior(0x800844);
  _error = new QorSheErrorPanel;
  SetRepeatMode(0);
  AddCSOClient(_sketchAgent);
}

QorSheCreateWallCom::~QorSheCreateWallCom()
{
  _modify->RequestDelayedDestruction();
  _sketchAgent->Release();
  _error->Release();
}

QorString QorSheCreateWallCom::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString("QorSheCreateWallCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

int QorSheCreateWallCom::Cancel(QorCommand*, QorNotification* iNotification)
{
  auto* n = dynamic_cast<QorStateCancelNotification*>(iNotification);
  if (n && n->GetType() == 1) ExecuteUndoAtEnd();
  return 0;
}

void QorSheCreateWallCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* profile = AddDialogState("ProfState");
  QorDialogState* modify = AddDialogState("ModifState");
  profile->AddDialogAgent(_sketchAgent);
  modify->AddDialogAgent(_modify);
  AddTransition(init, nullptr, NotCondition(&QorSheCreateWallCom::CheckPreconditions));
  AddTransition(init, profile, Condition(&QorSheCreateWallCom::CheckPreconditions));
  AddTransition(profile, profile, NotCondition(&QorSheCreateWallCom::CheckSketch));
  AddTransition(profile, modify, IsOutputSetCondition(_sketchAgent), Action(&QorSheCreateWallCom::CreateFeature));
  AddTransition(modify, GetCancelState(), Condition(&QorSheCreateWallCom::IsModifyCancelled));
  AddTransition(modify, nullptr, IsOutputSetCondition(_modify));
}

bool QorSheCreateWallCom::CheckPreconditions(void*)
{
  try {
    QorSheConditionCheck check;
    check.PartCreated();
    check.CurrentView(0);
    return check.CheckReferenceWallType("RolledWall") != 0;
  } catch (QorError* e) {
    _sketchAgent->InitializeAcquisition();
    _error->DisplayError(e);
    return false;
  }
}

// A sketch that makes no single closed profile is refused; the agent waits for another pick.
bool QorSheCreateWallCom::CheckSketch(void*)
{
  if (!_sketchAgent->IsOutputSet()) return true;
  try {
    QorIShfSketch_var sketch(_sketchAgent->GetElementValue());
    if (!sketch) return true;
    QorISpecObject_var(static_cast<QorBaseUnknown*>(sketch))->Update(QorIDomain_var());
    int count = 0;
    unsigned char single = 0;
    sketch->GetNbBodies(count);
    sketch->IsSingleBody(single);
    if (count == 1 && single) return true;
    _sketchAgent->InitializeAcquisition();
    QOR_RAISE(new QorInputError(0x20001, "PrtSketchInp1", "QorPrtErrorMsg"));
  } catch (QorError* e) {
    _sketchAgent->InitializeAcquisition();
    _error->DisplayError(e);
    return false;
  }
}

bool QorSheCreateWallCom::CreateFeature(void*)
{
  try {
    SheetDesignUIServices::EmptySO();
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    QorISpecObject_var sketch(_sketchAgent->GetElementValue());
    QorIPrtPart_var prtPart(static_cast<QorBaseUnknown*>(part));
    // The wall goes after the body's last feature, not after its own sketch.
    if (prtPart && sketch && prtPart->GetCurrentFeature() &&
        prtPart->GetCurrentFeature()->GetImpl() == sketch->GetImpl()) {
      QorIMechanicalTool_var body(static_cast<QorBaseUnknown*>(prtPart->GetCurrentTool()));
      QorISpecObject_var last = body ? body->GetLastFeature() : QorISpecObject_var();
      QorISpecObject_var current = last ? last : QorISpecObject_var(static_cast<QorBaseUnknown*>(body));
      if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)})
        if (current) management->SetCurrentFeature(current);
    }
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    QorISpecObject_var wall;
    factory->CreateWall(part, sketch, wall, 0);
    _modify->SetWall(wall);
    return true;
  } catch (QorError* e) {
    _error->DisplayError(e);
    ExecuteUndoAtEnd();
    _sketchAgent->InitializeAcquisition();
    return false;
  } catch (...) {
    ExecuteUndoAtEnd();
    throw;
  }
}

bool QorSheCreateWallCom::IsModifyCancelled(void*) { return EndedCancelled(this); }
