// The skeleton of a sheet-metal feature's commands.
#include "QorSheFeatureCom.h"

#include "QorIShfPrism.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmMember.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorVisualization/QorIGraphicProperties.h"

// Provides the common skeleton of the commands that create and edit a sheet-metal feature. The
// creation command checks the part, may wait for a pick, creates the feature and then runs a
// modify sub-command; the edit command gives an existing feature to such a sub-command. In the
// modify command ListenTo must come before EndGraph, which uses the agents it makes to lead to
// Validate or Abort. SaveContext and RestoreContext bracket an edition. Free helpers cover the
// preconditions, parameter callbacks and profile sketches that these commands need.
bool QorSheIsDefinitionViewCurrent(QorBaseUnknown* iFeature)
{
  QorIShmMember_var member(iFeature);
  return member && member->IsDefinitionViewCurrent();
}

// Turns the raised preconditions into a yes or no answer, with the error already shown when the
// answer is no. The panel must not be null.
bool QorSheCheckFoldedPart(QorSheErrorPanel* iError, bool iReferenceWall)
{
  try {
    QorSheConditionCheck check;
    check.PartCreated();
    check.CurrentView(0);
    // The wall check signals failure by raising, so a rolled reference wall is refused through the
    // catch block and not through this comparison.
    return !iReferenceWall || check.CheckReferenceWallType("RolledWall") != 0;
  } catch (QorError* e) {
    iError->DisplayError(e);
    return false;
  }
}

// True when the feature's grandfather is a generative feature. The climb is exactly two levels,
// and a missing father at either level gives false.
bool QorSheHeldByGenerator(QorBaseUnknown* iFeature)
{
  QorISpecObject_var self(iFeature);
  // The pointer from GetFather is adopted, so the handle takes over its reference without adding
  // one that nobody would release.
  QorISpecObject_var father(self ? self->GetFather() : nullptr, QorAdopt);
  QorISpecObject_var grandFather(father ? father->GetFather() : nullptr, QorAdopt);
  return bool(QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(grandFather)));
}

// End type 1 is the cancelled one. A last notification of another class, or none, counts as not
// cancelled.
bool QorSheEndedCancelled(QorStateCommand* iCommand)
{
  auto* end = dynamic_cast<QorStateAgentEndNotification*>(iCommand->GetLastNotification());
  return end && end->GetType() == 1;
}

// The event is handed over by the caller. When the feature has no events interface it is released
// here, which lets callers pass a new object without keeping it.
void QorSheDispatchModelEvent(const QorISpecObject_var& iFeature, QorNotification* iEvent)
{
  QorIModelEvents_var events(static_cast<QorBaseUnknown*>(iFeature));
  if (events)
    events->Dispatch(iEvent);
  else
    iEvent->Release();
}

// Adds to the list without clearing it. A profile made of elements contributes those that are
// sketches. For any other profile the prism's own sketch is added, and only if iSketchWithout is
// set; with no profile at all nothing is added.
void QorSheAppendProfileSketches(QorBaseUnknown* iFeature, QorListValQorBaseUnknown_var& ioList, bool iSketchWithout)
{
  QorIShfPrism_var prism(iFeature);
  if (!prism) return;
  QorISpecObject_var profile;
  prism->GetProfile(profile);
  if (QorIPrtProfile_var elements{static_cast<QorBaseUnknown*>(profile)}) {
    // Element indexes start at 1, so the count itself is the last valid index.
    for (int i = 1; i <= elements->GetElementCount(); ++i)
      if (QorISketch_var sketch{static_cast<QorBaseUnknown*>(elements->GetElement(i))})
        ioList.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(sketch)));
  } else if (profile && iSketchWithout) {
    QorISpecObject_var sketch;
    prism->GetSketch(sketch);
    if (QorISketch_var(static_cast<QorBaseUnknown*>(sketch))) ioList.Append(QorBaseUnknown_var(sketch.Ptr()));
  }
}

QorPathElementAgent* QorShePathAgent(const char* iName, const char* iType, int iBehavior)
{
  auto* agent = new QorPathElementAgent(iName);
  agent->SetElementType(iType);
  agent->SetBehavior(iBehavior);
  return agent;
}

// Repeat mode lets the agent respond to the same notification again and again; the caller owns the
// agent.
QorDialogAgent* QorSheRepeatingAgent(QorCommand* iFrom, const char* iNotification)
{
  auto* agent = new QorDialogAgent;
  agent->AcceptOnNotify(iFrom, iNotification);
  agent->SetRepeatMode(1);
  return agent;
}

QorSheStateCom::QorSheStateCom(const char* iName, QorCommandMode iMode)
    : QorStateCommand(iName, iMode), _error(new QorSheErrorPanel)
{
  SetRepeatMode(0);
}

QorSheStateCom::~QorSheStateCom() { _error->Release(); }

// Index 0 names the command's own resource file and higher ones move up the base classes, shifted
// by one: index 1 here is index 0 of QorStateCommand.
QorString QorSheStateCom::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString(GetName()) : QorStateCommand::GetResourceFilename(iIndex - 1);
}

QorShePanel::QorShePanel(const char* iName, int iStyle, std::optional<int> iDefaultButton)
    : QorDlgDialog(QorApplicationFrame::GetFrame()->GetMainWindow(), iName, iStyle)
{
  // An absent value leaves the dialog's own default button alone, while 0 is still passed on as a
  // real choice.
  if (iDefaultButton) SetDefaultButton(*iDefaultButton);
}

// Uses the class name, not the instance name, so all panels of one class share their resources;
// index 1 is the base dialog's index 0.
QorString QorShePanel::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString(IsA()) : QorDlgDialog::GetResourceFilename(iIndex - 1);
}

// Returns null when the object is not a parameter or has no frame editor, so callers must test the
// result.
QorDlgFrame* QorShePanel::ParmSpinner(const QorISpecObject_var& iParm, QorDlgFrame* iParent, const char* iName,
                                      int iStyle, bool iOption, QorIParmPublisher* iPublisher)
{
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(iParm));
  QorIRweParamFrame_var editor(static_cast<QorBaseUnknown*>(iParm));
  if (!parm || !editor) return nullptr;
  QorDlgFrame* frame =
      editor->CreateEditorFrame(iPublisher, iParent, QorRweWithSpinner | QorRweNoLabel | iStyle, iName);
  parm->SetEditorOption(iOption ? QorRwe::True : QorRwe::False);
  return frame;
}

// Puts the label in column 0 and the spinner in column 1 of the given grid row. The label exists
// even if the spinner could not be made, in which case row.spinner is null.
QorSheParmRow QorShePanel::ParmRow(const QorISpecObject_var& iParm, QorDialog* iParent, int iRow, const char* iLabel,
                                   const char* iSpinner, QorIParmPublisher* iPublisher)
{
  QorSheParmRow row;
  row.label = new QorDlgLabel(iParent, iLabel, 0);
  row.label->SetGridConstraints(iRow, 0, 1, 1, 0x7E);
  // The cast is unchecked: iParent has to be a QorDlgFrame although the signature accepts any
  // dialog.
  row.spinner = ParmSpinner(iParm, static_cast<QorDlgFrame*>(iParent), iSpinner, 0x80000, true, iPublisher);
  if (row.spinner) row.spinner->SetGridConstraints(iRow, 1, 1, 1, 0x7E);
  return row;
}

// Returns 0 when the parameter publishes no change events, which QorSheStopFollowing accepts as
// nothing to remove.
QorCallback QorSheFollow(QorBaseUnknown* iSubscriber, const QorIRweParm_var& iParm, std::function<void()> iOnChange)
{
  QorIParmEvents_var events(static_cast<QorBaseUnknown*>(iParm));
  if (!events) return 0;
  // The lambda holds its own copy of iOnChange, so the caller's function object may go away.
  // Whatever it captured by reference must live until the callback is removed.
  return QorAddCallback(
      iSubscriber, iParm->GetImpl(), events->GetChangeNotification(),
      [iOnChange](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) { iOnChange(); }, nullptr);
}

// The id is zeroed in every case, so a second call does nothing.
void QorSheStopFollowing(const QorIRweParm_var& iParm, QorCallback& ioCallback)
{
  if (iParm && ioCallback) QorRemoveCallback(iParm->GetImpl(), ioCallback);
  ioCallback = 0;
}

// Objects that are not parameters are skipped. Repeated calls add to the list, so following the
// same parameter twice runs iOnChange twice per change until StopAll.
void QorSheFollowedParms::Follow(QorBaseUnknown* iSubscriber, std::initializer_list<QorISpecObject_var> iParms,
                                 const std::function<void()>& iOnChange)
{
  for (const QorISpecObject_var& object : iParms) {
    QorIRweParm_var parm(static_cast<QorBaseUnknown*>(object));
    // The parameter is kept beside its callback id because removal needs the object that publishes
    // the event.
    if (parm) _followed.emplace_back(parm, QorSheFollow(iSubscriber, parm, iOnChange));
  }
}

void QorSheFollowedParms::StopAll()
{
  for (auto& [parm, callback] : _followed) QorSheStopFollowing(parm, callback);
  _followed.clear();
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyFeatureCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyFeatureCom::QorSheModifyFeatureCom(const char* iName) : QorSheStateCom(iName, QorCommandModeUndefined) {}

QorSheModifyFeatureCom::~QorSheModifyFeatureCom()
{
  // Both agents are null if ListenTo was never called.
  for (QorDialogAgent* agent : {_okAgent, _cancelAgent})
    if (agent) agent->Release();
}

// The panel reappears only during an edition; once EndEdition has cleared _editing, reactivating
// the command leaves it hidden.
int QorSheModifyFeatureCom::Activate(QorCommand*, QorNotification*)
{
  if (_featurePanel && IsEditing()) _featurePanel->SetVisibility(QorDlgShown);
  return 0;
}

int QorSheModifyFeatureCom::Desactivate(QorCommand*, QorNotification*)
{
  if (_featurePanel) _featurePanel->SetVisibility(QorDlgHidden);
  return 0;
}

// Call once, before EndGraph: each call makes new agents and overwrites the pointers that the
// destructor releases.
void QorSheModifyFeatureCom::ListenTo(QorDlgDialog* iPanel)
{
  _featurePanel = iPanel;
  _okAgent = new QorDialogAgent;
  _okAgent->AcceptOnNotify(iPanel, iPanel->GetDiaOKNotification());
  _cancelAgent = new QorDialogAgent;
  _cancelAgent->AcceptOnNotify(iPanel, iPanel->GetDiaCANCELNotification());
  // Closing the window feeds the same agent as the Cancel button, so both end in Abort.
  _cancelAgent->AcceptOnNotify(iPanel, iPanel->GetWindCloseNotification());
}

// Adds the entry transitions: ModifState if iCanEdit holds, otherwise the end of the command by
// way of Abort. The returned state lets a derived command add its own transitions before EndGraph
// closes the graph.
QorDialogState* QorSheModifyFeatureCom::BeginStates(QorDiaMethod iCanEdit, std::initializer_list<QorCommand*> iAgents)
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState");
  for (QorCommand* agent : iAgents) modify->AddDialogAgent(agent);
  AddTransition(init, modify, Condition(iCanEdit));
  AddTransition(init, nullptr, NotCondition(iCanEdit), Action(&QorSheModifyFeatureCom::Abort));
  return modify;
}

void QorSheModifyFeatureCom::EndGraph(QorDialogState* iModify)
{
  AddTransition(iModify, nullptr, IsOutputSetCondition(_okAgent), Action(&QorSheModifyFeatureCom::Validate));
  AddTransition(iModify, nullptr, IsOutputSetCondition(_cancelAgent), Action(&QorSheModifyFeatureCom::Abort));
}

QorISpecObject_var QorSheModifyFeatureCom::Sketch() const
{
  return QorSheHeld<QorIShfPrism_var>(_feature, &QorIShfPrism::GetSketch);
}

// Returns true even after an error: the message is shown and the transition to the end still
// completes.
bool QorSheModifyFeatureCom::Validate(void*)
{
  try {
    PrepareUpdate();
    // Constructing the update command is what launches it; no pointer is kept. It comes after
    // PrepareUpdate, so an error raised there means no update is started.
    new QorPrtUpdateCom(UpdatedFeature(), 1, 0, 1);
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  return true;
}

bool QorSheModifyFeatureCom::Abort(void*)
{
  // The undo is requested now but carried out when the command ends, so model changes remain
  // visible until then.
  ExecuteUndoAtEnd();
  return true;
}

// Remembers the current feature and the active path, then makes iCurrent, or the edited feature if
// iCurrent is null, the current one. RestoreContext is the counterpart.
void QorSheModifyFeatureCom::SaveContext(const QorISpecObject_var& iCurrent)
{
  SheetDesignUIServices::EmptyHSO();
  SheetDesignUIServices::EmptyPSO();
  QorIPrtPart_var part = SheetDesignUIServices(_feature).Part();
  // Has to be read before SetCurrentFeature below replaces it.
  _previousCurrent = part ? part->GetCurrentFeature() : QorISpecObject_var();
  if (QorFrmEditor* editor = SheetDesignUIServices::Editor()) _savedUIActivePath = editor->GetUIActivePath();
  if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)})
    management->SetCurrentFeature(iCurrent ? iCurrent : _feature);
}

void QorSheModifyFeatureCom::ActivateFeature() const { SheetDesignUIServices::SetActiveObject(_feature); }

void QorSheModifyFeatureCom::RestoreCurrentFeature() const
{
  if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(SheetDesignUIServices(_feature).Part())})
    if (_previousCurrent) management->SetCurrentFeature(_previousCurrent);
}

// Reads _feature to find the part, so it belongs before EndEdition, which resets the feature. A
// path that was never saved is empty and leaves the active object as it is.
void QorSheModifyFeatureCom::RestoreContext()
{
  RestoreCurrentFeature();
  if (QorFrmEditor* editor = SheetDesignUIServices::Editor())
    if (_savedUIActivePath.GetSize()) editor->SetUIActiveObject(&_savedUIActivePath);
}

// Clears the editing flag first, so that an Activate arriving afterwards does not show the panel
// again. The panel and all listed agents must exist, as none is tested for null.
void QorSheModifyFeatureCom::EndEdition(QorDlgDialog* iPanel, std::initializer_list<QorDialogAgent*> iAgents)
{
  _editing = 0;
  SetFeature(QorISpecObject_var());
  iPanel->SetVisibility(QorDlgHidden);
  for (QorDialogAgent* agent : iAgents) agent->SetVisibility(QorAgentHidden);
  SheetDesignUIServices::EmptyHSO();
  SheetDesignUIServices::EmptyPSO();
  SheetDesignUIServices::RefreshUIActiveObject();
}

// Needs a feature, which is used without a test. The constraint event is new on each call and is
// given away to QorSheDispatchModelEvent.
void QorSheModifyFeatureCom::ShowConstraints(int iOn) const
{
  QorBaseUnknown* impl = _feature->GetImpl();
  if (iOn)
    QorSheDispatchModelEvent(_feature, new QorMuiAppendConstraint(QorMuiAppendConstraint::ClassId(), 1, impl));
  else
    QorSheDispatchModelEvent(_feature, new QorMuiRemoveConstraint(QorMuiRemoveConstraint::ClassId(), 1, impl));
}

void QorSheModifyFeatureCom::UpdateProfile() const
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_feature));
  QorISpecObject_var profile;
  if (prism) prism->GetProfile(profile);
  // An up-to-date profile is left alone, which avoids a needless recomputation.
  if (profile && !profile->IsUpToDate(QorIDomain_var())) profile->Update(QorIDomain_var());
}

void QorSheModifyFeatureCom::CheckSketch(int iOn) const
{
  if (QorIGraphicProperties_var graphic{static_cast<QorBaseUnknown*>(Sketch())}) graphic->SetCheckMode(iOn);
}

// ---------------------------------------------------------------------------------------------------
// The creation command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateFeatureCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateFeatureCom::QorSheCreateFeatureCom(const char* iName, QorStateCommand* iModify, QorPathElementAgent* iAgent,
                                               const char* iPickState, bool iReferenceWall)
    : QorSheStateCom(iName, QorCommandModeExclusive), _modify(iModify), _agent(iAgent), _pickState(iPickState),
      _referenceWall(iReferenceWall)
{
  if (_agent) AddCSOClient(_agent);
}

QorSheCreateFeatureCom::~QorSheCreateFeatureCom()
{
  // The sub-command belongs to this command and must not be null. Its destruction is delayed
  // because it may still be on the call stack or in the dialog's hands when its father goes.
  _modify->RequestDelayedDestruction();
  if (_agent) _agent->Release();
}

// Only a cancel of type 1 undoes the work; after any other cancel the created feature stays in the
// model.
int QorSheCreateFeatureCom::Cancel(QorCommand*, QorNotification* iNotification)
{
  auto* n = dynamic_cast<QorStateCancelNotification*>(iNotification);
  if (n && n->GetType() == 1) ExecuteUndoAtEnd();
  return 0;
}

// Links the checks, the optional pick and the modify sub-command. With an agent the path is
// InitialState, pick state, ModifState; without one the feature is created directly on leaving
// InitialState.
void QorSheCreateFeatureCom::BuildGraph()
{
  using C = QorSheCreateFeatureCom;
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState");
  modify->AddDialogAgent(_modify);
  AddTransition(init, nullptr, NotCondition(&C::CheckPreconditions));
  if (_agent) {
    QorDialogState* pick = AddDialogState(_pickState);
    pick->AddDialogAgent(_agent);
    AddTransition(init, pick, Condition(&C::CheckPreconditions));
    // Loops back while CheckPick refuses the element. It is added ahead of the accepting
    // transition, so that a refused pick does not lead to CreateFeature.
    AddTransition(pick, pick, NotCondition(&C::CheckPick));
    AddTransition(pick, modify, IsOutputSetCondition(_agent), Action(&C::CreateFeature));
  } else {
    AddTransition(init, modify, Condition(&C::CheckPreconditions), Action(&C::CreateFeature));
  }
  // Must precede the general end below: a cancelled sub-command has ended too, and would otherwise
  // finish this command normally instead of reaching the cancel state.
  AddTransition(modify, GetCancelState(), Condition(&C::IsModifyCancelled));
  AddTransition(modify, nullptr, IsOutputSetCondition(_modify));
}

bool QorSheCreateFeatureCom::IsModifyCancelled(void*) { return QorSheEndedCancelled(this); }

bool QorSheCreateFeatureCom::RunChecks(bool iReferenceWall)
{
  if (QorSheCheckFoldedPart(_error, iReferenceWall)) return true;
  // After a refusal the agent's acquisition is reset, so an element it already holds is not taken
  // as a pick later.
  if (_agent) _agent->InitializeAcquisition();
  return false;
}

// Raises instead of returning null, so callers can use the result untested but must be ready for a
// QorError. oPart is set even when this raises, and may then be null.
QorIShfFactory_var QorSheCreateFeatureCom::Factory(QorISpecObject_var& oPart) const
{
  oPart = SheetDesignUIServices::UIActivePart();
  QorIContainer_var container(oPart ? oPart->GetFeatContainer() : nullptr, QorAdopt);
  QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
  if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
  return factory;
}

// ---------------------------------------------------------------------------------------------------
// The edit command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheEditFeatureCom, QorPrtEditCmd, QorKindClass, "QorNull", "SheetDesignUI")

QorSheEditFeatureCom::QorSheEditFeatureCom(const char* iName, const QorISpecObject_var& iFeature,
                                           QorSheModifyFeatureCom* iModify)
    : QorPrtEditCmd(iFeature, iModify)
{
  SetName(iName);
  // Passes on the feature held by the base class, not the constructor argument. A null sub-command
  // is tolerated here.
  if (iModify) iModify->SetFeature(GetFeature());
}

QorSheEditFeatureCom::~QorSheEditFeatureCom() = default;

// Same shift as in the other commands: index 0 is this command's name and index 1 is index 0 of
// QorPrtEditCmd.
QorString QorSheEditFeatureCom::GetResourceFilename(int iIndex)
{
  return iIndex <= 0 ? QorString(GetName()) : QorPrtEditCmd::GetResourceFilename(iIndex - 1);
}
