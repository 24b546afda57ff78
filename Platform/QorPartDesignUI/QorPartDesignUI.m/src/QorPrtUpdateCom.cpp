// The part update command and the feature edit command.
#include "QorPartDesignUI/QorPrtUICommands.h"
#include "QorPrtUIInternal.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorSettingRepository.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"

namespace QorPrtUI {
// The fallback is returned both when there is no repository and when the setting cannot be read.
double DefaultValue(const char* iName, double iFallback)
{
  QorSettingRepository* r = QorSettingRepository::GetRepository("PartDesign");
  double v = iFallback;
  // v is used only after a successful read, so whatever a failed one left in it is ignored.
  if (r && SUCCEEDED(r->ReadSetting(iName, &v, 1))) return v;
  return iFallback;
}

// Asks the feature's container for the factory interface; a null feature, or a container without
// that interface, gives an empty handle that the caller must test.
QorIPrtFactory_var FactoryOf(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return QorIPrtFactory_var();
  QorIContainer* c = iFeature->GetFeatContainer();
  QorIPrtFactory_var f(static_cast<QorBaseUnknown*>(c));
  // Released only after the handle above was built from it.
  if (c) c->Release();
  return f;
}

// Takes over the error: it is flushed even when there is no command to display it, so the caller
// must not use it afterwards.
void ShowError(QorCommand* iCommand, QorError* iError)
{
  if (!iError) return;
  if (iCommand) iCommand->HandleCommandError(iError);
  iError->Flush();
}

// The command must not be null, but it may have no last notification: the cast of a null pointer
// is null, and the answer is false.
bool EndedCancelled(QorStateCommand* iCommand)
{
  auto* end = dynamic_cast<QorStateAgentEndNotification*>(iCommand->GetLastNotification());
  return end && end->GetType() == 1;
}

// Any notification other than a cancel of type 1, a null one included, leaves the command's
// changes in place.
void UndoOnUserCancel(QorStateCommand* iCommand, QorNotification* iNotification)
{
  auto* n = dynamic_cast<QorStateCancelNotification*>(iNotification);
  if (n && n->GetType() == 1) iCommand->ExecuteUndoAtEnd();
}
}  // namespace QorPrtUI

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtUpdateCom, QorCommand, QorKindClass, "QorNull", "QorPartDesignUI")

QorPrtUpdateCom::QorPrtUpdateCom(const QorISpecObject_var& iFeature, int iWholePart, int iInterruptible,
                                 int iReportErrors)
    : QorCommand("QorPrtUpdateCom", QorCommandModeUndefined), _wholePart(iWholePart),
      _interruptible(iInterruptible), _reportErrors(iReportErrors)
{
  // The update runs first: when it throws, the command was never handed to the engine and the
  // new-expression frees it.
  if (iFeature) {
    // An object that lies in no part leaves this handle empty, and the feature then updates alone,
    // just as when _wholePart is 0.
    QorISpecObject_var part = _wholePart ? QorMfGetPart(iFeature) : QorISpecObject_var();
    if (part)
      QorMfUpdatePart(part);
    else
      iFeature->Update(QorIDomain_var());
  }
  // The work is done by now, so the command removes itself; whoever creates it with new must not
  // delete it.
  RequestDelayedDestruction();
}

QorPrtUpdateCom::~QorPrtUpdateCom() = default;

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtEditCmd, QorStateCommand, QorKindClass, "QorNull", "QorPartDesignUI")

QorPrtEditCmd::QorPrtEditCmd(const QorISpecObject_var& iFeature, QorStateCommand* iSubCommand)
    : QorStateCommand("QorPrtEditCmd", QorCommandModeExclusive), _feature(iFeature), _sub(iSubCommand)
{
  // The command edits one feature and is not started again when it ends.
  SetRepeatMode(0);
}

// The sub-command belongs to this command, which requests its destruction instead of deleting it
// directly.
QorPrtEditCmd::~QorPrtEditCmd()
{
  if (_sub) _sub->RequestDelayedDestruction();
}

// Takes ownership of the new sub-command and lets go of the former one. It has to come before
// BuildGraph(), which reads _sub once to set up the transitions.
void QorPrtEditCmd::SetSubCommand(QorStateCommand* iSubCommand)
{
  // Without this test, setting the same sub-command again would request the destruction of the one
  // being kept.
  if (_sub == iSubCommand) return;
  if (_sub) _sub->RequestDelayedDestruction();
  _sub = iSubCommand;
}

void QorPrtEditCmd::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  // With nothing to run, a transition without condition ends the command at once.
  if (!_sub) {
    AddTransition(init, nullptr, nullptr);
    return;
  }
  init->AddDialogAgent(_sub);
  // A cancelled sub-command leads to the cancel state and not to the normal end below.
  AddTransition(init, GetCancelState(), Condition([this] { return QorPrtUI::EndedCancelled(this); }));
  AddTransition(init, nullptr, IsOutputSetCondition(_sub));
}

// Whatever the sub-command changed is undone on a cancel by the user; an interruption keeps it.
int QorPrtEditCmd::Cancel(QorCommand*, QorNotification* iNotification)
{
  QorPrtUI::UndoOnUserCancel(this, iNotification);
  return 0;
}
