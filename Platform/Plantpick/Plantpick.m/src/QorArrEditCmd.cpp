// The generic edit command of arrangement elements.
#include "Plantpick/QorArrEditCmd.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorDialogAgent.h"
#include "QorVisualization/QorIArrSelectMove3D.h"

// Runs an edit panel as a dialog with two states and ties its buttons to modifying, cancelling and
// cleaning up. The hooks for the panel and the change itself have neutral defaults here: no panel
// is created and Modify succeeds. BuildGraph sets up states, panel and transitions in that order,
// as each step uses the one before. A flag records that OK or Cancel has already finished the
// edit, so the command's own end does not cancel it again. The element being manipulated is
// attached by InitElementManipulation and let go on each way out.
QorArrEditCmd::QorArrEditCmd(const QorString& iName, QorCommandMode iMode) : QorStateCommand(iName, iMode) {}

QorArrEditCmd::~QorArrEditCmd()
{
  EndElementManipulation();
  // The agents stay null when the panel is not a dialog, because ConfigurePanelBehavior then
  // returns before making them.
  for (QorDialogAgent* a : {_ok, _apply, _cancel, _close})
    if (a) a->Release();
}

QorString QorArrEditCmd::GetResourceFilename(int iIndex)
{
  // Index 0 is this class's own file; higher ones go to the parent shifted by one, so 1 asks it
  // for its 0.
  return iIndex <= 0 ? QorString("QorArrEditCmd") : QorStateCommand::GetResourceFilename(iIndex - 1);
}

QorDialog* QorArrEditCmd::CreatePanel() { return nullptr; }
void QorArrEditCmd::BuildPanel() {}
void QorArrEditCmd::Clean() {}
void QorArrEditCmd::UpdatePanel() {}
bool QorArrEditCmd::CancelPanel() { return true; }
bool QorArrEditCmd::Modify() { return true; }
int QorArrEditCmd::Deactivate() { return 0; }

void QorArrEditCmd::ConfigureBehavior() {}

// The panel's buttons: OK and Apply modify, Cancel and the close box cancel; from both states.
void QorArrEditCmd::ConfigurePanelBehavior()
{
  auto* dialog = dynamic_cast<QorDlgDialog*>(_panel);
  if (!dialog) return;
  auto agent = [&](const char* iName, QorNotification* iNotification) {
    auto* a = new QorDialogAgent(iName, 0, QorCommandModeUndefined);
    a->AcceptOnNotify(dialog, iNotification);
    // One agent serves both states, so a button answers in either.
    _editPanel->AddDialogAgent(a);
    _editEnd->AddDialogAgent(a);
    return a;
  };
  _ok = agent("PanelOK", dialog->GetDiaOKNotification());
  _apply = agent("PanelApply", dialog->GetDiaAPPLYNotification());
  _cancel = agent("PanelCancel", dialog->GetDiaCANCELNotification());
  _close = agent("PanelClose", dialog->GetWindCloseNotification());
  for (QorDialogState* s : {_editPanel, _editEnd}) {
    AddTransition(s, nullptr, IsOutputSetCondition(_ok), Action([this] { return PanelOK(); }));
    // Apply leads to the second state, which has the same transitions, so it can be pressed again;
    // OK and Cancel have no target state.
    AddTransition(s, _editEnd, IsOutputSetCondition(_apply), Action([this] { return PanelApply(); }));
    AddTransition(s, nullptr, OrCondition(IsOutputSetCondition(_cancel), IsOutputSetCondition(_close)),
                  Action([this] { return PanelCancel(); }));
  }
}

void QorArrEditCmd::BuildGraph()
{
  _editPanel = GetInitialState("stEditPanel");
  _editEnd = AddDialogState("stEditEnd");
  _panel = CreatePanel();
  BuildPanel();
  ConfigurePanelBehavior();
  // Runs after the panel's own transitions, so this hook can count on the states, the panel and
  // the agents being set.
  ConfigureBehavior();
  if (_panel) _panel->SetVisibility(QorDlgShown);
}

int QorArrEditCmd::Activate(QorCommand*, QorNotification*)
{
  if (_panel) _panel->SetVisibility(QorDlgShown);
  return 0;
}

int QorArrEditCmd::Desactivate(QorCommand*, QorNotification*)
{
  Deactivate();
  return 0;
}

// The end of the command: a cancel from outside (another command, the editor closed) cancels the panel.
int QorArrEditCmd::Cancel(QorCommand*, QorNotification* iNotification)
{
  auto* end = dynamic_cast<QorStateCancelNotification*>(iNotification);
  // After PanelOK or PanelCancel the flag is set, and the panel must not be cancelled or cleaned a
  // second time.
  if (!_ended && end && end->GetType() == 1) {
    _ended = true;
    CancelPanel();
    Clean();
  }
  EndElementManipulation();
  if (_panel) _panel->SetVisibility(QorDlgHidden);
  return 0;
}

bool QorArrEditCmd::PanelOK()
{
  // Reset before Modify, so that a refused change leaves the agent ready for another press. In
  // that case the flag stays unset and nothing is cleaned.
  _ok->InitializeAcquisition();
  if (!Modify()) return false;
  _ended = true;
  Clean();
  EndElementManipulation();
  return true;
}

// The result of Modify is not used and the flag stays unset, so a later cancel from outside still
// reaches CancelPanel.
bool QorArrEditCmd::PanelApply()
{
  _apply->InitializeAcquisition();
  Modify();
  return true;
}

bool QorArrEditCmd::PanelCancel()
{
  // Either agent can have fired the shared transition, so both are reset.
  _cancel->InitializeAcquisition();
  _close->InitializeAcquisition();
  _ended = true;
  CancelPanel();
  Clean();
  EndElementManipulation();
  return true;
}

// Ends the previous element first, so one element at a time is attached. The edit and the mover
// are queried separately: an object may offer both, one or neither.
void QorArrEditCmd::InitElementManipulation(QorBaseUnknown* iObject)
{
  EndElementManipulation();
  _edit = QorIArrEdit_var(iObject);
  if (_edit) {
    _edit->Init(this);
    if (_panel) _edit->RegisterPanel(_panel);
  }
  _mover = QorIArrSelectMove3D_var(iObject);
  if (_mover) {
    _owner = new QorVisSelectMove();
    _mover->Init(_owner);
  }
}

// Works on the object passed in, which need not be the one attached, and answers 0 when it has no
// edit interface.
int QorArrEditCmd::UpdateElementManipulation(QorBaseUnknown* iObject)
{
  QorIArrEdit_var edit(iObject);
  if (!edit) return 0;
  if (_panel) edit->RegisterPanel(_panel);
  return edit->UpdateElement();
}

// The mover is ended before its owner is released, since Init gave it that pointer. Emptying the
// handles makes a repeated call do nothing, which happens when PanelOK is followed by Cancel and
// then the destructor.
void QorArrEditCmd::EndElementManipulation()
{
  if (_mover) _mover->End();
  _mover = QorIArrSelectMove3D_var();
  if (_owner) _owner->Release();
  _owner = nullptr;
  if (_edit) _edit->End();
  _edit = QorIArrEdit_var();
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrEditCmd, QorStateCommand, QorKindClass, "QorNull", "Plantpick")
