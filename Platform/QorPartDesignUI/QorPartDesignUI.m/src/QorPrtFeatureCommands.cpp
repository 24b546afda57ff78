// Pocket and pattern creation commands, the edit commands of their features, the edit extensions
// that start those, and the commands this build does not provide.
#include "QorPartDesignUI/QorPrtUICommands.h"
#include "QorPrtUIInternal.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

// ---------------------------------------------------------------------------------------------------
// Prism creation.

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtCreatePrismCom, QorStateCommand, QorKindClass, "QorNull", "QorPartDesignUI")

QorPrtCreatePrismCom::QorPrtCreatePrismCom(const QorString& iName) : QorStateCommand(iName, QorCommandModeExclusive)
{
  // The agent is made here and not in BuildGraph because the destructor releases it without a
  // test, even if no graph was ever built.
  _profileAgent = new QorPathElementAgent("ProfileAgent");
  _profileAgent->SetElementType("QorISketch");
  AddCSOClient(_profileAgent);
  SetRepeatMode(0);
}

QorPrtCreatePrismCom::~QorPrtCreatePrismCom()
{
  // No panel exists when the command ends before a feature was made, hence the test. The panel is
  // asked to go later instead of being deleted on the spot.
  if (_modify) _modify->RequestDelayedDestruction();
  _profileAgent->Release();
}

// The base makes nothing. CreateOnPick takes a null result as an empty creation, so a derived
// command has to replace this to get past the profile state, as the pocket command does.
QorISpecObject_var QorPrtCreatePrismCom::CreatePrismFeature(const QorISpecObject_var&, const QorISpecObject_var&)
{
  return QorISpecObject_var();
}

// May give null: the feature is then kept without a panel, since the closing transition of the
// modify state also holds when there is no _modify.
QorStateCommand* QorPrtCreatePrismCom::CreateModifyCommand(const QorISpecObject_var& iFeature)
{
  return QorPrtCreateModifyPanelCommand(iFeature);
}

// The creation happens inside a transition condition: CreateOnPick makes the feature while it is
// tested and lets the dialog go on to the panel. When nothing was made it leaves _empty set, and
// the second transition out of the profile state ends the command on that flag.
void QorPrtCreatePrismCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* profile = AddDialogState("ProfileState");
  _modifyState = AddDialogState("ModifyState");
  profile->AddDialogAgent(_profileAgent);
  AddTransition(init, profile, nullptr);
  AddTransition(profile, _modifyState, Condition(&QorPrtCreatePrismCom::CreateOnPick));
  AddTransition(profile, nullptr, Condition(&QorPrtCreatePrismCom::IsCreationEmpty));
  // Stands ahead of the normal end, whose condition only asks whether the panel has an output and
  // not whether the user cancelled.
  AddTransition(_modifyState, GetCancelState(), Condition([this] { return QorPrtUI::EndedCancelled(this); }));
  AddTransition(_modifyState, nullptr, Condition([this] { return !_modify || _modify->IsOutputSet(); }));
}

bool QorPrtCreatePrismCom::CreateOnPick(void*)
{
  // A condition can be tested more than once. After a feature was made, or a creation came out
  // empty, the same pick must not create again.
  if (!_profileAgent->IsOutputSet() || _feature || _empty) return false;
  QorBaseUnknown* picked = _profileAgent->GetElementValue();
  QorISpecObject_var profile(picked);
  QorISpecObject_var part = picked ? QorMfGetPart(picked) : QorISpecObject_var();
  QorISpecObject_var made;
  try {
    // Part and profile are both null when the pick has no element; the derived creation has to
    // cope with that, as CreatePocketFeature does by returning null.
    made = CreatePrismFeature(part, profile);
  } catch (QorError* e) {
    QorPrtUI::ShowError(this, e);
    // Neither _feature nor _empty is set on this path, so with the agent reset the user stays in
    // the profile state and can pick another profile.
    _profileAgent->InitializeAcquisition();
    return false;
  }
  if (!made) {
    // Nothing was thrown but there is no feature. The undo takes back what a half-done creation
    // left in the document, for example a pocket that the factory made but that could not be
    // inserted.
    _empty = 1;
    ExecuteUndoAtEnd();
    return false;
  }
  _feature = made;
  _modify = CreateModifyCommand(made);
  // The panel joins the state before true is returned, so it is in place when the dialog enters
  // the modify state.
  if (_modify) _modifyState->AddDialogAgent(_modify);
  return true;
}

bool QorPrtCreatePrismCom::IsCreationEmpty(void*) { return _empty != 0; }

int QorPrtCreatePrismCom::Cancel(QorCommand*, QorNotification* iNotification)
{
  QorPrtUI::UndoOnUserCancel(this, iNotification);
  return 0;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorPrtCreatePocketCom, QorPrtCreatePrismCom, QorKindClass, "QorNull", "QorPartDesignUI")
QOR_COMMAND(QorPrtCreatePocketCom)

QorPrtCreatePocketCom::QorPrtCreatePocketCom() : QorPrtCreatePrismCom("QorPrtCreatePocketCom") {}
QorPrtCreatePocketCom::~QorPrtCreatePocketCom() = default;

QorISpecObject_var QorPrtCreatePocketCom::CreatePrismFeature(const QorISpecObject_var& iPart,
                                                             const QorISpecObject_var& iProfile)
{
  return CreatePocketFeature(iPart, iProfile);
}

// Every step that fails returns null without cleaning up; CreateOnPick answers a null with an undo
// of the whole command. The part is only tested for presence, as the factory is found from the
// profile.
QorISpecObject_var QorPrtCreatePocketCom::CreatePocketFeature(const QorISpecObject_var& iPart,
                                                              const QorISpecObject_var& iProfile)
{
  if (!iPart || !iProfile) return QorISpecObject_var();
  QorIPrtFactory_var factory = QorPrtUI::FactoryOf(iProfile);
  if (!factory) return QorISpecObject_var();
  QorISpecObject_var pocket =
      factory->CreatePocket(iProfile, QorPrtUI::DefaultValue("Pocket_FirstLength", 20.0), 0.0);
  if (!pocket) return QorISpecObject_var();
  QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(pocket));
  // Checked before the sketch is marked as used, so a pocket that could not be inserted never
  // claims its sketch.
  if (!view || FAILED(view->Insert(QorISpecObject_var()))) return QorISpecObject_var();
  // The pocket consumes its sketch.
  if (QorIMechanicalFeature_var m{static_cast<QorBaseUnknown*>(iProfile)}) m->SetUsedBy(pocket);
  return pocket;
}

// Unlike the creation commands it has no QOR_COMMAND line: it needs the feature to edit, and
// QorPrtFeatureEdit::Activate constructs it with one.
QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtEditPocketCom, QorPrtEditCmd, QorKindClass, "QorNull", "QorPartDesignUI")
QorPrtEditPocketCom::QorPrtEditPocketCom(const QorISpecObject_var& iFeature)
    : QorPrtEditCmd(iFeature, QorPrtCreateModifyPanelCommand(iFeature))
{
  // The base constructor takes a feature and a panel but no name, so the name is set afterwards.
  SetName("QorPrtEditPocketCom");
}
QorPrtEditPocketCom::~QorPrtEditPocketCom() = default;

// ---------------------------------------------------------------------------------------------------
// Pattern creation.

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtCreatePatternCommand, QorStateCommand, QorKindClass, "QorNull", "QorPartDesignUI")

QorPrtCreatePatternCommand::QorPrtCreatePatternCommand(const QorString& iName)
    : QorStateCommand(iName, QorCommandModeExclusive)
{
  _itemAgent = new QorPathElementAgent("ItemAgent");
  _itemAgent->SetElementType("QorIShapeFeatureBody");
  AddCSOClient(_itemAgent);
  SetRepeatMode(0);
}

QorPrtCreatePatternCommand::~QorPrtCreatePatternCommand()
{
  if (_modify) _modify->RequestDelayedDestruction();
  _itemAgent->Release();
}

// An override must both return true and set _pattern; CreateOnPick treats either one missing as an
// empty creation.
bool QorPrtCreatePatternCommand::CreatePatternFeature() { return false; }

// Gives the feature to repeat. A picked body stands for the feature that owns it; when there is no
// body, or it names no feature, the picked object itself is used. Without a pick the result is
// null.
QorISpecObject_var QorPrtCreatePatternCommand::ExtractItem()
{
  if (!_itemAgent->IsOutputSet()) return QorISpecObject_var();
  QorBaseUnknown* picked = _itemAgent->GetElementValue();
  QorIShapeFeatureBody_var body(picked);
  QorISpecObject_var item = body ? body->GetFeature() : QorISpecObject_var();
  return item ? item : QorISpecObject_var(picked);
}

void QorPrtCreatePatternCommand::SetModifyCommand(const QorISpecObject_var& iPattern)
{
  // An earlier panel is taken out of the state before its destruction is requested, so the state
  // does not keep an agent that is about to go.
  if (_modify) {
    if (_modifyState) _modifyState->RemoveDialogAgent(_modify);
    _modify->RequestDelayedDestruction();
  }
  _modify = QorPrtCreateModifyPanelCommand(iPattern);
  if (_modify && _modifyState) _modifyState->AddDialogAgent(_modify);
}

// Same course as the prism graph, with an item picked in place of a profile. _modifyState has to
// be set before SetModifyCommand runs, or the panel would be attached to no state.
void QorPrtCreatePatternCommand::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* item = AddDialogState("ItemState");
  _modifyState = AddDialogState("ModifyState");
  item->AddDialogAgent(_itemAgent);
  AddTransition(init, item, nullptr);
  AddTransition(item, _modifyState, Condition(&QorPrtCreatePatternCommand::CreateOnPick));
  AddTransition(item, nullptr, Condition(&QorPrtCreatePatternCommand::IsCreationEmpty));
  AddTransition(_modifyState, GetCancelState(), Condition([this] { return QorPrtUI::EndedCancelled(this); }));
  AddTransition(_modifyState, nullptr, Condition([this] { return !_modify || _modify->IsOutputSet(); }));
}

bool QorPrtCreatePatternCommand::CreateOnPick(void*)
{
  // Once _pattern or _empty is set the pick has been dealt with, and a further test of this
  // condition must not create a second pattern.
  if (!_itemAgent->IsOutputSet() || _pattern || _empty) return false;
  bool made = false;
  try {
    made = CreatePatternFeature();
  } catch (QorError* e) {
    QorPrtUI::ShowError(this, e);
    // As for prisms, an error leaves both flags unset and the agent reset, so another item can be
    // picked.
    _itemAgent->InitializeAcquisition();
    return false;
  }
  if (!made || !_pattern) {
    _empty = 1;
    ExecuteUndoAtEnd();
    return false;
  }
  SetModifyCommand(_pattern);
  return true;
}

bool QorPrtCreatePatternCommand::IsCreationEmpty(void*) { return _empty != 0; }

int QorPrtCreatePatternCommand::Cancel(QorCommand*, QorNotification* iNotification)
{
  QorPrtUI::UndoOnUserCancel(this, iNotification);
  return 0;
}

namespace {
// False when the pattern has no procedural view as well as when the insertion fails; the callers
// then give up and leave the undo to CreateOnPick.
bool InsertPattern(const QorISpecObject_var& iPattern)
{
  QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(iPattern));
  return view && SUCCEEDED(view->Insert(QorISpecObject_var()));
}
}  // namespace

QOR_IMPLEMENT_CLASS(QorPrtCreateRectangularPatternCommand, QorPrtCreatePatternCommand, QorKindClass, "QorNull",
                    "QorPartDesignUI")
QOR_COMMAND(QorPrtCreateRectangularPatternCommand)

QorPrtCreateRectangularPatternCommand::QorPrtCreateRectangularPatternCommand()
    : QorPrtCreatePatternCommand("QorPrtCreateRectangularPatternCommand")
{
}
QorPrtCreateRectangularPatternCommand::~QorPrtCreateRectangularPatternCommand() = default;

bool QorPrtCreateRectangularPatternCommand::CreatePatternFeature()
{
  QorISpecObject_var item = ExtractItem();
  QorIPrtFactory_var factory = QorPrtUI::FactoryOf(item);
  if (!factory) return false;
  using QorPrtUI::DefaultValue;
  // The counts are cast to int because DefaultValue serves lengths and counts alike.
  QorISpecObject_var pattern = factory->CreateRectPattern(
      item, int(DefaultValue("RectPattern_Nb1", 2)), DefaultValue("RectPattern_Step1", 20.0),
      int(DefaultValue("RectPattern_Nb2", 1)), DefaultValue("RectPattern_Step2", 20.0));
  if (!pattern || !InsertPattern(pattern)) return false;
  // Set only after the insertion succeeded, so _pattern never refers to a pattern that is about to
  // be undone.
  _pattern = pattern;
  return true;
}

QOR_IMPLEMENT_CLASS(QorPrtCreateCircularPatternCommand, QorPrtCreatePatternCommand, QorKindClass, "QorNull",
                    "QorPartDesignUI")
QOR_COMMAND(QorPrtCreateCircularPatternCommand)

QorPrtCreateCircularPatternCommand::QorPrtCreateCircularPatternCommand()
    : QorPrtCreatePatternCommand("QorPrtCreateCircularPatternCommand")
{
}
QorPrtCreateCircularPatternCommand::~QorPrtCreateCircularPatternCommand() = default;

bool QorPrtCreateCircularPatternCommand::CreatePatternFeature()
{
  QorISpecObject_var item = ExtractItem();
  QorIPrtFactory_var factory = QorPrtUI::FactoryOf(item);
  if (!factory) return false;
  // The crown turns about the normal of the item's profile plane through the plane's origin.
  QorMathPlane plane;
  // An item that is not a prism gives a null profile here, which leads to the default plane below
  // instead of a failure.
  QorIPrism_var prism(static_cast<QorBaseUnknown*>(item));
  QorIPrtProfile_var profile(prism ? static_cast<QorBaseUnknown*>(prism->GetProfile()) : nullptr);
  // The plane is assigned afresh because a failed GetProfilePlane may already have written to it.
  if (!profile || FAILED(profile->GetProfilePlane(plane))) plane = QorMathPlane();
  using QorPrtUI::DefaultValue;
  // With 4 instances and a step of 90.0 the crown closes: 4 x 90 = 360, with copies at 0, 90, 180
  // and 270.
  QorISpecObject_var pattern = factory->CreateCircPattern(
      item, plane.GetOrigin(), plane.GetNormal(), int(DefaultValue("CircPattern_AngularNumber", 4)),
      DefaultValue("CircPattern_AngularStep", 90.0), 0);
  if (!pattern || !InsertPattern(pattern)) return false;
  _pattern = pattern;
  return true;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtEditRectPatternCommand, QorPrtEditCmd, QorKindClass, "QorNull", "QorPartDesignUI")
QorPrtEditRectPatternCommand::QorPrtEditRectPatternCommand(const QorISpecObject_var& iFeature)
    : QorPrtEditCmd(iFeature, QorPrtCreateModifyPanelCommand(iFeature))
{
  SetName("QorPrtEditRectPatternCommand");
}
QorPrtEditRectPatternCommand::~QorPrtEditRectPatternCommand() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtEditCircPatternCommand, QorPrtEditCmd, QorKindClass, "QorNull", "QorPartDesignUI")
QorPrtEditCircPatternCommand::QorPrtEditCircPatternCommand(const QorISpecObject_var& iFeature)
    : QorPrtEditCmd(iFeature, QorPrtCreateModifyPanelCommand(iFeature))
{
  SetName("QorPrtEditCircPatternCommand");
}
QorPrtEditCircPatternCommand::~QorPrtEditCircPatternCommand() = default;

// ---------------------------------------------------------------------------------------------------
// Edit extension of pockets and patterns: a double click edits the feature in its panel.

class QorPrtFeatureEdit : public QorExtIEdit {
  QOR_DECLARE_CLASS(QorPrtFeatureEdit)
public:
  // The path is ignored; the object this extension is attached to decides. IsSubTypeOf also
  // accepts types derived from the three named ones. Null means there is no edit command for the
  // object.
  QorCommand* Activate(QorPathElement*) override
  {
    QorISpecObject_var f(GetImpl());
    if (!f) return nullptr;
    if (f->IsSubTypeOf("Pocket")) return new QorPrtEditPocketCom(f);
    if (f->IsSubTypeOf("RectPattern")) return new QorPrtEditRectPatternCommand(f);
    if (f->IsSubTypeOf("CircPattern")) return new QorPrtEditCircPatternCommand(f);
    return nullptr;
  }
};
// The type named here and in the two lines below must match the tests in Activate: a further
// feature type needs an entry in both places.
QOR_IMPLEMENT_CLASS(QorPrtFeatureEdit, QorExtIEdit, QorKindDataExtension, "Pocket", "QorPartDesignUI")
QOR_EXTENSION_OF(QorPrtFeatureEdit, "RectPattern")
QOR_EXTENSION_OF(QorPrtFeatureEdit, "CircPattern")
QOR_TIE(QorIEdit, QorPrtFeatureEdit)

// ---------------------------------------------------------------------------------------------------
// Commands named by headers and not provided: the start shows why and ends.

QOR_IMPLEMENT_CLASS_NOCREATE(QorPrtUnavailableCommand, QorCommand, QorKindClass, "QorNull", "QorPartDesignUI")

QorPrtUnavailableCommand::QorPrtUnavailableCommand(const char* iClassName)
    : QorCommand(iClassName, QorCommandModeShared)
{
  // The constructor does all the work, so starting the command is enough to show the message. For
  // the name QorPrtCreateFilletCommand it reads "The command QorPrtCreateFilletCommand is not
  // available."
  QorMessageLog::Get().Append("QorPrtNotAvailable", "Warning",
                              std::string("The command ") + iClassName + " is not available.", 0x8100200);
  // The destruction has to be delayed: the object is still under construction and the constructor
  // of the derived class has yet to finish.
  RequestDelayedDestruction();
}
QorPrtUnavailableCommand::~QorPrtUnavailableCommand() = default;

// The four fillet commands differ only in the class they register; what they do comes from the
// base constructor above.
QOR_IMPLEMENT_CLASS(QorPrtCreateFilletCommand, QorPrtUnavailableCommand, QorKindClass, "QorNull", "QorPartDesignUI")
QOR_COMMAND(QorPrtCreateFilletCommand)
QOR_IMPLEMENT_CLASS(QorPrtCreateVarFilletCommand, QorPrtUnavailableCommand, QorKindClass, "QorNull",
                    "QorPartDesignUI")
QOR_COMMAND(QorPrtCreateVarFilletCommand)
QOR_IMPLEMENT_CLASS(QorPrtCreateFaceFilletCommand, QorPrtUnavailableCommand, QorKindClass, "QorNull",
                    "QorPartDesignUI")
QOR_COMMAND(QorPrtCreateFaceFilletCommand)
QOR_IMPLEMENT_CLASS(QorPrtCreateTriFilletCommand, QorPrtUnavailableCommand, QorKindClass, "QorNull",
                    "QorPartDesignUI")
QOR_COMMAND(QorPrtCreateTriFilletCommand)
