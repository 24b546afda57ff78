// Fixture library of the frame and driver tests, reached only through its dictionary file: a state
// command that creates a feature from a pick and edits its length in a panel, a command that makes
// pickable targets, a workshop with its headers and workbench, edit and contextual sub-menu
// extensions, and the faces of targets named for picks. Its calls are logged as "UIFixtureLog"
// callbacks of the frame object (the text as publisher data).
#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorCommandHeader.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorApplicationFrame/QorNavigInterfaces.h"
#include "QorIShmMember.h"
#include "QorMathematics/QorMathLine.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorProductStructure/QorIProduct.h"
#include "QorApplicationFrame/QorWorkbenchInterfaces.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorUIDriver/QorUISession.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMetaClass.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIArrSelectMove3D.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"

#include <cstdio>
#include <map>
#include <string>

namespace {
// The text is passed as a pointer into iText, so a subscriber that wants it after the dispatch has
// to copy it. The const_cast only satisfies the data parameter; subscribers must not write through
// it.
void Log(const std::string& iText)
{
  QorDispatchCallbacks(QorApplicationFrame::GetFrame(), "UIFixtureLog", nullptr,
                       const_cast<char*>(iText.c_str()));
}

// Gives a null handle when there is no editor, no document or no container, so callers test the
// result before they use it.
QorIContainer_var CurrentContainer()
{
  QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
  if (!e || !e->GetDocument()) return QorIContainer_var();
  QorIContainer* c = e->GetDocument()->GetSpecContainer();
  QorIContainer_var r(c);
  // The handle r holds its own reference, so the one that came with the raw pointer is given back
  // here; without this the container would stay alive too long.
  if (c) c->Release();
  return r;
}

// The startup of a type in the container (made on first need).
QorISpecObject_var StartUp(const QorIContainer_var& c, const char* iType)
{
  // The type string doubles as the startup's name, so a later call with the same type finds the
  // startup made by the first call instead of making another.
  QorISpecObject* s = FindStartUp("QorISpecObject", iType, iType, c);
  if (!s) {
    s = CreateStartUp(iType, iType, "QorISpecObject", c, "", QorISpecObject_var());
    if (s) {
      // Added only when the startup is new. Instances get the attribute from their startup, and
      // CreateFeature counts on that when it asks the made feature for "Length" and stores a
      // parameter object in it.
      QorISpecAttribute* a = s->AddAttribute("Length", tk_specobject, 0);
      if (a) a->Release();
    }
  }
  QorISpecObject_var r(s);
  if (s) s->Release();
  return r;
}

QorISpecObject_var Instance(const QorIContainer_var& c, const char* iType, const char* iName)
{
  // A startup that can be neither found nor made yields a null instance. Existing instances are
  // not looked up, so each call makes one more.
  QorISpecObject_var su = StartUp(c, iType);
  if (!su) return QorISpecObject_var();
  QorISpecObject* f = su->Instanciate(iName, c, 0);
  QorISpecObject_var r(f);
  if (f) f->Release();
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The panel: the length spinner of the made feature, a status label its callback writes.

class QorUIFixturePanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorUIFixturePanel)
public:
  // No controls are made here: the parameter they edit exists only after a feature was created, so
  // Build adds them later.
  QorUIFixturePanel()
      : QorDlgDialog(QorApplicationFrame::GetFrame()->GetMainWindow(), "FixturePanel", 0x1040C01)
  {
    SetDefaultButton(0x400);
  }
  ~QorUIFixturePanel() override
  {
    // The callback's lambda holds this panel's address. Left registered, the next change of the
    // parameter would call LengthChanged on a destroyed panel. Both members are unset if Build
    // never ran, and _callback stays 0 if the parameter offered no editor frame.
    if (_parm && _callback) QorRemoveCallback(_parm->GetImpl(), _callback);
  }
  QorString GetResourceFilename(int iIndex) override
  {
    // The panel's own name takes index 0 and pushes the base class names up by one: index 1 asks
    // the base for its 0, index 2 for its 1.
    return iIndex <= 0 ? QorString("QorUIFixturePanel") : QorDlgDialog::GetResourceFilename(iIndex - 1);
  }
  // Runs once per panel: every call would add a second set of controls and overwrite _callback,
  // losing track of the earlier registration. The command keeps to this because its graph has no
  // way back from "ModifState" to "PickState".
  void Build(const QorIRweParm_var& iParm)
  {
    _parm = iParm;
    auto* frame = new QorDlgFrame(this, "_Frame", 0x40001);
    frame->SetGridConstraints(0, 0, 1, 1, 30);
    auto* label = new QorDlgLabel(frame, "_LengthLabel", 0);
    label->SetGridConstraints(0, 0, 1, 1, 126);
    // A parameter without this interface gets the label but no spinner, and no change callback
    // either.
    QorIRweParamFrame_var pf(_parm);
    if (pf) {
      QorDlgFrame* spinner = pf->CreateEditorFrame(nullptr, frame, QorRweWithSpinner | QorRweNoLabel | 0x80000,
                                                   "_LengthFrameSpinner");
      if (spinner) spinner->SetGridConstraints(0, 1, 1, 1, 30);
      _parm->SetEditorOption(QorRwe::True);
      QorIParmEvents_var ev(_parm);
      // Any change of the parameter arrives here, whoever made it, so the status label follows the
      // parameter itself and not the spinner's text.
      _callback = QorAddCallback(this, _parm->GetImpl(), ev->GetChangeNotification(),
                                 [this](QorCallbackEvent, void*, QorNotification*, void*, QorCallback) {
                                   LengthChanged();
                                 },
                                 nullptr);
    }
    _status = new QorDlgLabel(this, "_StatusLabel", 0);
    _status->SetGridConstraints(1, 0, 1, 1, 30);
    auto* invert = new QorDlgPushButton(this, "_InvertPushButton", 0);
    invert->SetGridConstraints(2, 0, 1, 1, 30);
    AddAnalyseNotificationCB(invert, invert->GetPushBActivateNotification(), &QorUIFixturePanel::InvertPushed,
                             nullptr);
    // The dialog is one column: the length frame in row 0, the status label in row 1, the button
    // in row 2. Only row 0 is made resizable.
    SetGridRowResizable(0);
  }
  void LengthChanged()
  {
    char buf[64];
    // Writes the stored value with %g, so a stored 2.50 reads "length 2.5". The same text goes to
    // the label and the log, which lets the two be compared.
    std::snprintf(buf, sizeof buf, "length %g", QorIParmAsStored_var(_parm)->GetStoredValue());
    _status->SetTitle(buf);
    Log(buf);
  }
  // Logs the push and nothing more; the length and the status label stay as they are.
  void InvertPushed(QorCommand*, QorNotification*, void*) { Log("invert pushed"); }

private:
  QorIRweParm_var _parm;
  // 0 means that no callback is registered.
  QorCallback _callback = 0;
  QorDlgLabel* _status = nullptr;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorUIFixturePanel, QorDlgDialog, QorKindClass, "QorNull", "QorUITestFixture")

// ---------------------------------------------------------------------------------------------------
// The creation command: "PickState" waits for a target (the first pick is refused with an error
// panel); the creation action makes a "Made" feature with a length parameter; "ModifState" shows the
// panel until OK (end) or Cancel (undo at end).

class QorUIFixtureCreateCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorUIFixtureCreateCom)
public:
  // The agents and both panels are made here because BuildGraph wires them together; the length
  // panel stays without controls until CreateFeature calls Build on it.
  QorUIFixtureCreateCom() : QorStateCommand("QorUIFixtureCreateCom", QorCommandModeExclusive)
  {
    _target = new QorPathElementAgent("Target");
    // Restricts the pick to the type that the setup and tree commands instantiate.
    _target->SetElementType("UIFixtureTarget");
    _target->SetBehavior(0x800844);
    _ok = new QorDialogAgent("OK");
    _cancel = new QorDialogAgent("Cancel");
    _panel = new QorUIFixturePanel;
    _error = new QorFrmNotify(QorApplicationFrame::GetFrame()->GetMainWindow(), "FixtureErrorPanel", 0x8100200);
    _error->SetTitle("Error");
    AddAnalyseNotificationCB(_error, _error->GetDiaOKNotification(), &QorUIFixtureCreateCom::HideError, nullptr);
    SetRepeatMode(0);
    AddCSOClient(_target);
    Log("created");
  }
  ~QorUIFixtureCreateCom() override
  {
    // The five raw pointers made in the constructor each carry a reference to give back. _made is
    // a handle and lets go by itself.
    _target->Release();
    _ok->Release();
    _cancel->Release();
    _panel->Release();
    _error->Release();
    Log("destroyed");
  }
  QorString GetResourceFilename(int iIndex) override
  {
    return iIndex <= 0 ? QorString("QorUIFixtureCreateCom") : QorStateCommand::GetResourceFilename(iIndex - 1);
  }
  int Activate(QorCommand*, QorNotification*) override
  {
    // The panel comes back only once a feature exists. While the command still waits for a pick,
    // _made is null and an activation shows nothing.
    if (_made) _panel->SetVisibility(QorDlgShown);
    return 0;
  }
  int Desactivate(QorCommand*, QorNotification*) override
  {
    _panel->SetVisibility(QorDlgHidden);
    return 0;
  }
  int Cancel(QorCommand*, QorNotification* iNotification) override
  {
    _panel->SetVisibility(QorDlgHidden);
    auto* n = dynamic_cast<QorStateCancelNotification*>(iNotification);
    // The logged number is the notification's type, as in "cancel 1"; a notification of another
    // class is logged as "cancel ?" and leads to no undo.
    Log(std::string("cancel ") + (n ? std::to_string(n->GetType()) : "?"));
    // Only type 1 takes back what the command made; with any other type a feature already created
    // is kept.
    if (n && n->GetType() == 1) ExecuteUndoAtEnd();
    return 0;
  }
  void BuildGraph() override
  {
    QorDialogState* init = GetInitialState("InitialState");
    QorDialogState* pick = AddDialogState("PickState");
    QorDialogState* modify = AddDialogState("ModifState");
    pick->AddDialogAgent(_target);
    // OK has an agent of its own, while the Cancel button and the window's close box share one, so
    // closing the panel ends in Abort just as Cancel does.
    _ok->AcceptOnNotify(_panel, _panel->GetDiaOKNotification());
    _cancel->AcceptOnNotify(_panel, _panel->GetDiaCANCELNotification());
    _cancel->AcceptOnNotify(_panel, _panel->GetWindCloseNotification());
    modify->AddDialogAgent(_ok);
    modify->AddDialogAgent(_cancel);
    modify->AddDialogAgent(_panel);
    // The graph relies on the transitions of a state being tried in the order they are added. This
    // guarded one ends the command when there is no container; placed after the unconditional one
    // below, it would never be reached.
    AddTransition(init, nullptr, NotCondition(&QorUIFixtureCreateCom::CheckPreconditions));
    AddTransition(init, pick, nullptr);
    // A refused pick loops back to the same state. Traced: on the first pick CheckTarget returns
    // false and this transition is taken; on the second it returns true, so the next transition
    // sees the agent's output and runs CreateFeature.
    AddTransition(pick, pick, NotCondition(&QorUIFixtureCreateCom::CheckTarget));
    AddTransition(pick, modify, IsOutputSetCondition(_target), Action(&QorUIFixtureCreateCom::CreateFeature));
    AddTransition(modify, nullptr, IsOutputSetCondition(_ok));
    AddTransition(modify, nullptr, IsOutputSetCondition(_cancel), Action(&QorUIFixtureCreateCom::Abort));
  }

  bool CheckPreconditions(void*)
  {
    if (CurrentContainer()) return true;
    // ShowError flushes the error it is given, so it is not touched again after this call.
    ShowError(new QorInputError(1, "FixInp2", "QorUIFixtureMsg"));
    return false;
  }
  // The first target picked in a run is refused.
  bool CheckTarget(void*)
  {
    // The condition can be evaluated with nothing picked. Returning true then keeps _refusals at
    // 0, so the refusal is saved for a real pick.
    if (!_target->IsOutputSet()) return true;
    try {
      // The counter goes from 0 to 1 on the first pick, which throws; it is above 0 for every
      // later pick, which passes. The error is caught a few lines down, so it does not leave this
      // method.
      if (_refusals++ == 0) (new QorInputError(1, "FixInp1", "QorUIFixtureMsg"))->Throw(__FILE__, __LINE__);
    } catch (QorError* e) {
      // Clears the refused pick. Left set, it would be accepted at the next evaluation, because
      // _refusals is no longer 0 by then.
      _target->InitializeAcquisition();
      ShowError(e);
      return false;
    }
    return true;
  }
  bool CreateFeature(void*)
  {
    QorIContainer_var c = CurrentContainer();
    QorISpecObject_var made = Instance(c, "UIFixtureFeature", "Made");
    QorIRweParmFactory_var factory(static_cast<QorBaseUnknown*>(c));
    // Nothing is shown and _made stays null unless both the feature and the parameter factory are
    // there.
    if (!made || !factory) return false;
    QorIRweParm_var length = factory->CreateLength("Length", 0.02);
    // Limits and step travel with the parameter through its manipulator, which is why Build sets
    // none on the spinner. It has to be attached before Build creates that spinner.
    QorIParmManipulator_var m = factory->CreateManipulator();
    m->SetRange(1.0, QorRwe::True, 100.0, QorRwe::True);
    m->SetStep(0.5);
    length->SetManipulator(m);
    QorISpecAttribute* a = made->GetAttribute("Length");
    // Ties the parameter to the feature through the attribute inherited from the startup; the
    // panel then edits this same parameter object.
    a->SetSpecObject(length, 0, 0, 0);
    a->Release();
    // From here on Activate shows the panel again after an interruption.
    _made = made;
    Log("made from " + _target->GetValue()->GetText());
    // Build comes before the panel is shown, since until then it has no controls.
    _panel->Build(length);
    _panel->SetVisibility(QorDlgShown);
    return true;
  }
  bool Abort(void*)
  {
    // Only requests the undo, which takes place when the command ends; the transition that runs
    // this action leads to that end.
    ExecuteUndoAtEnd();
    return true;
  }
  void HideError(QorCommand*, QorNotification*, void*) { _error->SetVisibility(QorDlgHidden); }
  // Shows the error's message under its key.
  void ShowError(QorError* e)
  {
    // Text and key are copied out before Flush, because the error must not be read after it. An
    // error without an id is shown under an empty key.
    QorUnicodeString text = e->GetNLSMessage();
    const std::string key = e->GetMsgId() ? e->GetMsgId() : "";
    e->Flush();
    _error->DisplayBlocked(text, "Error", key);
  }

private:
  QorPathElementAgent* _target;
  QorDialogAgent* _ok;
  QorDialogAgent* _cancel;
  QorUIFixturePanel* _panel;
  QorFrmNotify* _error;
  // Null until CreateFeature succeeds; Activate uses it as the sign that there is something to
  // edit.
  QorISpecObject_var _made;
  // Counts every pick that is checked, not only the refused one. It belongs to the command object,
  // so a new command refuses its first pick again.
  int _refusals = 0;
};
QOR_IMPLEMENT_CLASS(QorUIFixtureCreateCom, QorStateCommand, QorKindClass, "QorNull", "QorUITestFixture")
QOR_COMMAND(QorUIFixtureCreateCom)

// Makes two pickable targets and ends (its work done in its constructor).
class QorUIFixtureSetupCom : public QorCommand {
  QOR_DECLARE_CLASS(QorUIFixtureSetupCom)
public:
  QorUIFixtureSetupCom() : QorCommand("QorUIFixtureSetupCom", QorCommandModeShared)
  {
    QorIContainer_var c = CurrentContainer();
    // Without a container no target is made, but the command still asks for its destruction below.
    if (c) {
      // The names matter elsewhere: the sub-menu is offered for "Target.1", and "Target.2" is the
      // one drawn 20 units aside.
      Instance(c, "UIFixtureTarget", "Target.1");
      Instance(c, "UIFixtureTarget", "Target.2");
    }
    // The destruction has to be delayed: the object is still being constructed, and whoever called
    // new has yet to receive the pointer.
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureSetupCom, QorCommand, QorKindClass, "QorNull", "QorUITestFixture")
QOR_COMMAND(QorUIFixtureSetupCom)

// ---------------------------------------------------------------------------------------------------
// Faces of targets, named for picks.

class QorUIFixtureFace : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorUIFixtureFace)
public:
  explicit QorUIFixtureFace(const std::string& iName = "") : name(iName) {}
  // The full name as asked for, prefix included, such as "Face.1".
  std::string name;
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorUIFixtureFace, QorBaseUnknown, QorKindClass, "QorNull", "QorUITestFixture")

class QorUIFixtureFaces : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureFaces)
public:
  ~QorUIFixtureFaces() override
  {
    // Gives back the map's own reference to each face; a face that a caller still holds lives on.
    for (auto& f : _faces) f.second->Release();
  }
  QorBaseUnknown* ResolveChild(const char* iName)
  {
    std::string n = iName ? iName : "";
    // Tests for the prefix at position 0: "Face.1" passes, "Edge.1" and "MyFace.1" do not. A null
    // name has become an empty string and is refused as well.
    if (n.rfind("Face.", 0) != 0) return nullptr;
    auto it = _faces.find(n);
    // A face is made at its first request and kept, so the same name gives the same object each
    // time. Comparing picks by address and the search in GetChildName both depend on that. The
    // reference from new belongs to the map.
    if (it == _faces.end()) it = _faces.emplace(n, new QorUIFixtureFace(n)).first;
    // This second reference is the caller's, to be released by the caller.
    it->second->AddRef();
    return it->second;
  }
  QorString GetChildName(QorBaseUnknown* iChild)
  {
    // Compares addresses, not names, so only faces handed out by this very target are found; any
    // other object gives an empty name.
    for (auto& f : _faces)
      if (f.second == iChild) return QorString(f.first);
    return QorString();
  }
  // Refuses in all cases and leaves the output point untouched.
  HRESULT PlacePoint(QorBaseUnknown*, double*) { return E_FAIL; }

private:
  // Owns one reference per face, released in the destructor.
  std::map<std::string, QorUIFixtureFace*> _faces;
};
QOR_IMPLEMENT_CLASS(QorUIFixtureFaces, QorExtensionAdapter, QorKindDataExtension, "UIFixtureTarget", "QorUITestFixture")
QOR_TIE(QorIUIPathResolution, QorUIFixtureFaces)

// A target is drawn as a square of lines (offset by its place among the targets).
class QorUIFixtureTargetVisu : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorUIFixtureTargetVisu)
public:
  QorRep* BuildRep() override
  {
    QorISpecObject_var s(GetImpl());
    // "Target.2" spans x from 20 to 30 and every other target from 0 to 10, which leaves a gap of
    // 10 between the two that the setup command makes. Further targets with other names are drawn
    // over the first.
    float dx = (s && std::string(s->GetName().CastToCharPtr()) == "Target.2") ? 20.f : 0.f;
    auto* bag = new Qor3DBagRep;
    // The first corner is repeated as the fifth point, so the four segments 0-1, 1-2, 2-3 and 3-4
    // close the square.
    const float c[5][3] = {{dx, 0, 0}, {dx + 10, 0, 0}, {dx + 10, 10, 0}, {dx, 10, 0}, {dx, 0, 0}};
    QorGraphicAttributeSet red;
    red.SetColorRGBA(200, 0, 0);
    red.SetThickness(3);
    for (int i = 0; i < 4; ++i) bag->AddChild(new Qor3DLineRep(c[i], c[i + 1], red));
    return bag;
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureTargetVisu, QorExtIVisu, QorKindDataExtension, "UIFixtureTarget", "QorUITestFixture")
QOR_TIE(QorI3DGeoVisu, QorUIFixtureTargetVisu)

// Edit extension of made features: a new creation command.
class QorUIFixtureEdit : public QorExtIEdit {
  QOR_DECLARE_CLASS(QorUIFixtureEdit)
public:
  QorCommand* Activate(QorPathElement*) override
  {
    Log("edit activated");
    // The setup command works in its constructor, so two more targets have been requested by the
    // time the caller receives it. The edited path plays no part.
    return new QorUIFixtureSetupCom;
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureEdit, QorExtIEdit, QorKindDataExtension, "UIFixtureTarget", "QorUITestFixture")
QOR_TIE(QorIEdit, QorUIFixtureEdit)

// Contextual sub-menu of targets, present only for "Target.1".
QOR_EXPORT int QorUIFixtureMenuPreCond(QorBaseUnknown* iObject, const IID&)
{
  // An object without a feature interface gets an empty name and so no sub-menu.
  QorISpecObject_var s(iObject);
  std::string name = s ? s->GetName().CastToCharPtr() : "";
  // "Special.1", the isolation case built by the tree command, has the sub-menu too.
  return name == "Target.1" || name == "Special.1";
}

class QorUIFixtureMenu : public QorMMUIContextualSubMenu {
  QOR_DECLARE_CLASS(QorUIFixtureMenu)
public:
  QorCmdAccess* GetSubMenu() override
  {
    // The chain is built anew on each call, so the one from the previous call is dropped first.
    RemoveOldChain();
    QorCmdAccess *first = nullptr, *last = nullptr;
    UpdateFirstAndLast(AddEditParmItem(last), first, last);
    UpdateFirstAndLast(AddIsolateItem(last), first, last);
    auto* sep = new QorCmdSeparator("Separator1", 2);
    // The link is set before UpdateFirstAndLast moves last on to the separator; the other way
    // round the separator would point to itself. SetNext is called on last, so at least one of the
    // two items above has to be present.
    last->SetNext(sep);
    UpdateFirstAndLast(sep, first, last);
    // Named after the command header that the workshop's CreateCommands registers.
    auto* s = new QorCmdStarter("FixtureCreate", 2);
    last->SetNext(s);
    UpdateFirstAndLast(s, first, last);
    return first;
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureMenu, QorMMUIContextualSubMenu, QorKindDataExtension, "UIFixtureTarget",
                    "QorUITestFixture")
QOR_TIE(QorIContextualSubMenu, QorUIFixtureMenu)
QOR_PRECONDITION(QorUIFixtureMenu, QorIContextualSubMenu, QorUIFixtureMenuPreCond)

// Targets move by select-and-move: the last move is kept, and End says where the target went
// (message "UIFixtureMoved": "<name> moved by dx,dy,dz in <n> steps").
class QorUIFixtureMove : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureMove)
public:
  int Init(QorBaseUnknown*)
  {
    // Clears the count and the transformation, so each drag is reported on its own.
    _steps = 0;
    _last = QorMathTransformation();
    return 0;
  }
  // Begin, move and end all count as steps: one begin, three moves and one end are reported as 5
  // steps.
  int BeginMove(const QorMathTransformation& iMove) { return Step(iMove); }
  int Move(const QorMathTransformation& iMove) { return Step(iMove); }
  int EndMove(const QorMathTransformation& iMove) { return Step(iMove); }
  int End()
  {
    QorISpecObject_var spec(GetImpl());
    // Only the translation of the last transformation is reported, so a rotation would not show. A
    // last move by 10 along x in 5 steps gives "Target.1 moved by 10,0,0 in 5 steps".
    QorMathVector v = _last.GetVector();
    char buf[128];
    std::snprintf(buf, sizeof buf, " moved by %g,%g,%g in %d steps", v.GetX(), v.GetY(), v.GetZ(), _steps);
    QorMessageLog::Get().Append("UIFixtureMoved", "Information",
                                (spec ? std::string(spec->GetName().ToUtf8()) : std::string("?")) + buf, 0);
    return 0;
  }

private:
  int Step(const QorMathTransformation& iMove)
  {
    ++_steps;
    // Each transformation replaces the one before and is not added to it. The target itself is not
    // changed here; the move is just remembered for End.
    _last = iMove;
    return 0;
  }
  int _steps = 0;
  QorMathTransformation _last;
};
QOR_IMPLEMENT_CLASS(QorUIFixtureMove, QorExtensionAdapter, QorKindDataExtension, "UIFixtureTarget", "QorUITestFixture")
QOR_TIE(QorIArrSelectMove3D, QorUIFixtureMove)

// ---------------------------------------------------------------------------------------------------
// The workshop.

#define QorIUIFixtureWorkshopFactory_OPS(X)
QOR_DECLARE_INTERFACE(QorIUIFixtureWorkshopFactory, QorIGenericFactory, QorIUIFixtureWorkshopFactory_OPS)
QOR_IMPLEMENT_INTERFACE(QorIUIFixtureWorkshopFactory, QorIGenericFactory, "{2F5D8A13-7C4E-4B69-9A21-6E3B8D0F4C57}",
                        "QorUITestFixture")

class QorUIFixtureWorkshop : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorUIFixtureWorkshop)
public:
  void CreateCommands()
  {
    Log("CreateCommands");
    // The returned pointers are dropped: starters find the headers by name, so the names here and
    // in CreateWorkbench have to agree.
    new QorCommandHeader("FixtureCreate", "QorUITestFixture", "QorUIFixtureCreateCom", nullptr, 0);
    new QorCommandHeader("FixtureSetup", "QorUITestFixture", "QorUIFixtureSetupCom", nullptr, 0);
    // The header behind the "Missing" starter; it names a library and a class unlike those of the
    // other headers.
    new QorMMUIModelHeader("FixtureMissing", "QorNoSuchLibrary", "QorNoSuchCommand", nullptr, 40);
    // Two headers share this name but give different classes, so the class that gets started tells
    // which of them the frame uses. Their order is part of the case.
    new QorCommandHeader("FixtureDup", "QorUITestFixture", "QorNoSuchCommand", nullptr, 0);
    new QorCommandHeader("FixtureDup", "QorUITestFixture", "QorUIFixtureSetupCom", nullptr, 0);
  }
  // Builds a tree in which SetChild gives the first child and SetNext the following sibling. The
  // bar holds the create starter, a separator and a box; the box holds Setup and Missing. The menu
  // bar is a separate tree holding INSERT with one more create starter.
  QorCmdWorkbench* CreateWorkbench()
  {
    Log("CreateWorkbench");
    auto* wb = new QorCmdWorkbench("UIFixtureWorkshop", 1);
    wb->SetPriority(50);
    wb->SetTitle("Fixture Workshop", 0);
    auto* bar = new QorCmdContainer("FixtureBar", 1);
    bar->AddView(1, 3);
    wb->SetChild(bar);
    auto* s1 = new QorCmdStarter("FixtureCreate", 1);
    bar->SetChild(s1);
    auto* sep = new QorCmdSeparator("FixtureSeparator", 1);
    sep->SetTitle(" ", 0);
    s1->SetNext(sep);
    auto* box = new QorCmdContainer("FixtureBox", 1);
    box->SetCustomerName("PrtFixture");
    sep->SetNext(box);
    auto* s2 = new QorCmdStarter("Setup", 1);
    // The starter's own name differs from its header's, so the header is named explicitly. The
    // "FixtureCreate" starters share their header's name and set none.
    s2->SetCommand("FixtureSetup", 0);
    box->SetChild(s2);
    auto* s3 = new QorCmdStarter("Missing", 1);
    s3->SetCommand("FixtureMissing", 0);
    s2->SetNext(s3);
    auto* menuBar = new QorCmdContainer("FixtureMenu", 1);
    auto* insert = new QorCmdContainer("INSERT", 1);
    insert->SetAnchorName("TOOLS");
    menuBar->SetChild(insert);
    auto* s4 = new QorCmdStarter("FixtureCreate", 1);
    insert->SetChild(s4);
    wb->SetMenu(menuBar);
    return wb;
  }
  const char* GetAddinInterface()
  {
    Log("GetAddinInterface");
    // Has to match the interface that QorUIFixtureAddin is tied to, since the addin is looked up
    // by this name.
    return "QorIUIFixtureAddin";
  }
  void GetCustomInterfaces(QorListOfIID* oList1, QorListOfIID* oList2)
  {
    Log("GetCustomInterfaces");
    // Only the second list is filled, and either pointer may be null.
    if (oList2) oList2->Append(IID_QorIEdit);
    if (oList2) oList2->Append(IID_QorIArrSelectMove3D);
  }
};
QOR_IMPLEMENT_CLASS_NOCREATE(QorUIFixtureWorkshop, QorBaseUnknown, QorKindClass, "QorNull", "QorUITestFixture")
QOR_TIE(QorIPrtWksConfiguration, QorUIFixtureWorkshop)

class QorUIFixtureWorkshopFactory : public QorWorkshopFactory {
  QOR_DECLARE_CLASS(QorUIFixtureWorkshopFactory)
public:
  unsigned char Support(const QorUnicodeString& iName)
  {
    Log(std::string("Support ") + iName.CastToCharPtr());
    // Needs an exact match of the name and answers 1 or 0.
    return iName == "UIFixtureWorkshop" ? 1 : 0;
  }
  QorBaseUnknown* Create(const QorUnicodeString& iName)
  {
    Log("Create");
    auto* w = new QorUIFixtureWorkshop;
    void* p = nullptr;
    // The query adds a reference for the interface pointer, and the Release below drops the one
    // from new, which leaves exactly one for the caller. Should the query fail, p stays null and
    // that Release destroys the object. The name is not checked here; Support does that.
    w->QueryInterface("QorIPrtWksConfiguration", &p);
    w->Release();
    return static_cast<QorBaseUnknown*>(p);
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureWorkshopFactory, QorWorkshopFactory, QorKindDataExtension, "QorApplicationFrame",
                    "QorUITestFixture")
QOR_TIE_PLAIN(QorIUIFixtureWorkshopFactory, QorUIFixtureWorkshopFactory)

// An addin of the workshop: one more header.
#define QorIUIFixtureAddin_OPS(X)
QOR_DECLARE_INTERFACE(QorIUIFixtureAddin, QorIWorkbenchAddin, QorIUIFixtureAddin_OPS)
QOR_IMPLEMENT_INTERFACE(QorIUIFixtureAddin, QorIWorkbenchAddin, "{6A0C3E59-2D7B-4F18-8C94-3B1E5D7A9F62}",
                        "QorUITestFixture")

class QorUIFixtureAddin : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorUIFixtureAddin)
public:
  void CreateCommands()
  {
    Log("addin CreateCommands");
    new QorCommandHeader("FixtureAddinHeader", "QorUITestFixture", "QorUIFixtureSetupCom", nullptr, 0);
  }
  QorCmdContainer* CreateToolbars()
  {
    Log("addin CreateToolbars");
    // The addin adds a command header but no toolbar.
    return nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureAddin, QorBaseUnknown, QorKindClass, "QorNull", "QorUITestFixture")
QOR_TIE(QorIUIFixtureAddin, QorUIFixtureAddin)

class QorUIFixtureTransition : public QorExtIWorkbenchTransition {
  QOR_DECLARE_CLASS(QorUIFixtureTransition)
public:
  int DoTransition(const QorString& iFromWS, const QorString& iFromWB, const QorString& iToWS,
                   const QorString& iToWB) override
  {
    // The log names the workbenches only; the workshops are just passed on to the base class,
    // whose result is returned.
    Log("DoTransition " + iFromWB.ToStdString() + " -> " + iToWB.ToStdString());
    return QorExtIWorkbenchTransition::DoTransition(iFromWS, iFromWB, iToWS, iToWB);
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureTransition, QorExtIWorkbenchTransition, QorKindDataExtension,
                    "UIFixtureWorkshop_trans", "QorUITestFixture")
QOR_TIE(QorIWorkbenchTransition, QorUIFixtureTransition)

class QorUIFixtureInit : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureInit)
public:
  void Init() { Log("Init"); }
  void Exit() {}
};
QOR_IMPLEMENT_CLASS(QorUIFixtureInit, QorExtensionAdapter, QorKindDataExtension, "UIFixtureWorkshop_init",
                    "QorUITestFixture")
QOR_TIE(QorIWorkbenchInitialization, QorUIFixtureInit)

// ---------------------------------------------------------------------------------------------------
// The specification tree: a command that aggregates a small tree under the part, the children of
// navigable objects and the looks of their nodes.

namespace {
QorISpecObject_var TypedInstance(const QorIContainer_var& c, const char* iType, const char* iParentType,
                                 const char* iName)
{
  // Works like StartUp, but with a parent type and without the "Length" attribute. The parent type
  // counts only when the startup is first made; a startup that is found keeps the one it has.
  QorISpecObject* su = FindStartUp("QorISpecObject", iType, iType, c);
  if (!su) su = CreateStartUp(iType, iType, "QorISpecObject", c, iParentType, QorISpecObject_var());
  QorISpecObject_var startUp(su);
  if (su) su->Release();
  if (!startUp) return QorISpecObject_var();
  QorISpecObject* f = startUp->Instanciate(iName, c, 0);
  QorISpecObject_var r(f);
  if (f) f->Release();
  return r;
}

void Aggregate(QorBaseUnknown* iFather, const QorISpecObject_var& iChild)
{
  // Does nothing when the father cannot hold children or the child is null, so a failed instance
  // is simply left out of the tree.
  QorIDescendants_var d(iFather);
  if (d && iChild) d->Append(iChild);
}

// A member of the current document by name.
QorBaseUnknown_var Member(const char* iName)
{
  QorIContainer_var c = CurrentContainer();
  QorListValQorBaseUnknown_var* members = c ? c->ListMembers("QorISpecObject") : nullptr;
  QorBaseUnknown_var r;
  // The list counts from 1, and the loop stops at the first match.
  for (int i = 1; members && i <= members->Size() && !r; ++i) {
    QorISpecObject_var s((*members)[i]);
    // Startups appear in the same listing, so they are skipped to return only real instances.
    if (s && !s->IsStartUp() && std::string(s->GetName().CastToCharPtr()) == iName) r = (*members)[i];
  }
  // The list belongs to this function; deleting it is harmless when there was no container and the
  // pointer is null.
  delete members;
  return r;
}
}  // namespace

// Part: Group.1 (Target.A, Sub.1, Special.1), Nav.1 (navigable), Legacy.1 (a legacy node look).
class QorUIFixtureTreeCom : public QorCommand {
  QOR_DECLARE_CLASS(QorUIFixtureTreeCom)
public:
  QorUIFixtureTreeCom() : QorCommand("QorUIFixtureTreeCom", QorCommandModeShared)
  {
    QorIContainer_var c = CurrentContainer();
    QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
    // The leaf of the editor's active path acts as the part that the new features hang under.
    QorBaseUnknown* part = e ? e->GetUIActivePath().GetLeaf() : nullptr;
    if (c && part) {
      QorISpecObject_var group = TypedInstance(c, "UIFixtureGroup", "", "Group.1");
      Aggregate(part, group);
      // Made before the two subtypes below, so the startup of "UIFixtureTarget" exists by the time
      // they name it as their parent.
      QorISpecObject_var target = TypedInstance(c, "UIFixtureTarget", "", "Target.A");
      Aggregate(group, target);
      Aggregate(group, TypedInstance(c, "UIFixtureSubTarget", "UIFixtureTarget", "Sub.1"));
      Aggregate(group, TypedInstance(c, "UIFixtureSpecial", "UIFixtureTarget", "Special.1"));
      Aggregate(part, TypedInstance(c, "UIFixtureNav", "", "Nav.1"));
      Aggregate(part, TypedInstance(c, "UIFixtureLegacy", "", "Legacy.1"));
    }
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureTreeCom, QorCommand, QorKindClass, "QorNull", "QorUITestFixture")
QOR_COMMAND(QorUIFixtureTreeCom)

// A navigable object lists the target, then itself (a loop the tree must not follow).
class QorUIFixtureNavigate : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureNavigate)
public:
  QorListValQorUnicodeString* GetIdentificators() { return new QorListValQorUnicodeString; }
  QorListValQorBaseUnknown_var* GetChildren()
  {
    auto* l = new QorListValQorBaseUnknown_var;
    // The same target also sits under Group.1, so the tree shows it below two parents. When it
    // does not exist, the object lists only itself.
    QorBaseUnknown_var target = Member("Target.A");
    if (target) l->Append(target);
    l->Append(QorBaseUnknown_var(GetImpl()));
    return l;
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureNavigate, QorExtensionAdapter, QorKindDataExtension, "UIFixtureNav",
                    "QorUITestFixture")
QOR_TIE(QorINavigateObject, QorUIFixtureNavigate)

// Node of targets (and of their subtypes without a node of their own): the target icon; "Target.A"
// is the current one; "Sub.1" shows the error mask.
class QorUIFixtureTargetNode : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureTargetNode)
public:
  void UpdateElem(QorNavigInstance* iInstance)
  {
    QorISpecObject_var s(iInstance->GetObject());
    std::string name = s ? s->GetName().CastToCharPtr() : "";
    iInstance->SetIcon("I_FixtureTarget");
    // "Sub.1" arrives here because its subtype has no node extension of its own; "Special.1" has
    // one and does not use this code.
    if (name == "Sub.1") iInstance->SetMask("I_MaskUnresolved");
    // Written on every update, 0 included, so a node never keeps an outdated mark.
    iInstance->SetCurrentMark(name == "Target.A" ? 1 : 0);
  }
  // The selection is kept in the node instance, not in this extension, and IsElemSelected reads it
  // back from there.
  void SelectElem(QorNavigInstance* iInstance, int iSelected) { iInstance->SetSelected(iSelected); }
  int IsElemSelected(QorNavigInstance* iInstance) { return iInstance->IsSelected(); }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureTargetNode, QorExtensionAdapter, QorKindDataExtension, "UIFixtureTarget_node",
                    "QorUITestFixture")
QOR_TIE(QorINavigModify, QorUIFixtureTargetNode)

// The node of the special subtype has its own look.
class QorUIFixtureSpecialNode : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureSpecialNode)
public:
  void UpdateElem(QorNavigInstance* iInstance) { iInstance->SetIcon("I_Special"); }
  // Selection is ignored: the node reports itself as unselected even after SelectElem was called.
  void SelectElem(QorNavigInstance*, int) {}
  int IsElemSelected(QorNavigInstance*) { return 0; }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureSpecialNode, QorExtensionAdapter, QorKindDataExtension, "UIFixtureSpecial_node",
                    "QorUITestFixture")
QOR_TIE(QorINavigModify, QorUIFixtureSpecialNode)

// A legacy element writes its node through QorIGraphNode.
class QorUIFixtureLegacyNode : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureLegacyNode)
public:
  void UpdateElem(QorNavigInstance* iInstance)
  {
    // The interface is asked of the node instance, not of the feature. The cast leads to that
    // query, and a node without the interface is left as it is.
    QorIGraphNode_var node(static_cast<QorBaseUnknown*>(iInstance));
    if (!node) return;
    // Comes first so that it cannot wipe out the image and texts set after it.
    node->Reset(0);
    node->SetImage("I_Legacy");
    QorListValQorUnicodeString texts;
    texts.Append(QorUnicodeString("Legacy"));
    texts.Append(QorUnicodeString("element"));
    node->SetTexts(texts);
  }
  void SelectElem(QorNavigInstance*, int) {}
  int IsElemSelected(QorNavigInstance*) { return 0; }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureLegacyNode, QorExtensionAdapter, QorKindDataExtension, "UIFixtureLegacy_node",
                    "QorUITestFixture")
QOR_TIE(QorINavigModify, QorUIFixtureLegacyNode)

// The special targets are sheet-metal members (their menu offers isolation).
class QorUIFixtureMember : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureMember)
public:
  QorShmViewKind GetDefinitionView() { return 0; }
  int IsDefinitionViewCurrent() const { return 1; }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureMember, QorExtensionAdapter, QorKindCodeExtension, "UIFixtureSpecial",
                    "QorUITestFixture")
QOR_TIE(QorIShmMember, QorUIFixtureMember)

// ---------------------------------------------------------------------------------------------------
// An assembly in the current product document: Inst.1 (turned 90 degrees about z, then moved by
// (100, 0, 0)) holding Sub.1 (moved by (10, 0, 0) in Inst.1's frame), and Plain.1 (no product). Every
// instance shows the root of the first part document of the session.

class QorUIFixtureAssemblyCom : public QorCommand {
  QOR_DECLARE_CLASS(QorUIFixtureAssemblyCom)
public:
  QorUIFixtureAssemblyCom() : QorCommand("QorUIFixtureAssemblyCom", QorCommandModeShared)
  {
    QorFrmEditor* e = QorFrmEditor::GetCurrentEditor();
    QorBaseUnknown* root = e ? e->GetUIActivePath().GetLeaf() : nullptr;
    QorISpecObject_var rootSpec(root);
    // Uses the container of the root itself, where the other commands go through the editor's
    // document. A missing root leaves c null and nothing is made.
    QorIContainer* rc = rootSpec ? rootSpec->GetFeatContainer() : nullptr;
    QorIContainer_var c(rc);
    if (rc) rc->Release();
    if (c && root) {
      QorISpecObject_var inst = TypedInstance(c, "UIFixtureInstance", "", "Inst.1");
      Aggregate(root, inst);
      Aggregate(inst, TypedInstance(c, "UIFixtureInstance", "", "Sub.1"));
      // Of the group type, which the instance extension below does not cover, so it offers neither
      // a product nor a position through it.
      Aggregate(root, TypedInstance(c, "UIFixtureGroup", "", "Plain.1"));
    }
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureAssemblyCom, QorCommand, QorKindClass, "QorNull", "QorUITestFixture")
QOR_COMMAND(QorUIFixtureAssemblyCom)

class QorUIFixtureInstanceExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIFixtureInstanceExt)
public:
  QorIProduct* GetReferenceProduct()
  {
    void* p = nullptr;
    // The instance acts as its own reference product. The query adds a reference that passes to
    // the caller; on failure the result is null.
    GetImpl()->QueryInterface(IID_QorIProduct, &p);
    return static_cast<QorIProduct*>(p);
  }
  HRESULT GetLinkedDocument(QorILinkableObject_var& oDocument, void*)
  {
    QorListPtr<QorDocument> docs = QorSession::GetPtrSession()->ListDocuments();
    for (int i = 1; i <= docs.Size(); ++i) {
      QorDocument* d = docs[i];
      // Documents of other types and parts without a root are passed over; the list counts from 1.
      if (!d || std::string(d->GetDocumentType().CastToCharPtr()) != "QorPart") continue;
      QorListValQorBaseUnknown_var roots = d->GetRoots();
      if (roots.Size() < 1) continue;
      oDocument = QorILinkableObject_var(roots[1].Ptr());
      // The first part that has a root decides: if that root is not linkable, the call fails
      // without trying later documents. With no such part at all, oDocument is left unchanged.
      return oDocument ? S_OK : E_FAIL;
    }
    return E_FAIL;
  }
  HRESULT GetPosition(QorMathTransformation& oPosition, const QorIMovable_var&, int&, int)
  {
    QorISpecObject_var s(GetImpl());
    std::string name = s ? s->GetName().CastToCharPtr() : "";
    // The right-hand factor applies first, so Inst.1 turns and then moves. For Sub.1, at (10, 0,
    // 0) inside Inst.1, the turn gives (0, 10, 0) and the move (100, 10, 0) in the root's frame.
    // Any name other than "Inst.1" gets the shift by 10. The position is relative to the parent,
    // and the reference passed in is not used.
    if (name == "Inst.1")
      oPosition = QorMathTransformation(QorMathVector(100, 0, 0)) *
                  QorMathTransformation(QorMathLine(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)), 90.0);
    else
      oPosition = QorMathTransformation(QorMathVector(10, 0, 0));
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorUIFixtureInstanceExt, QorExtensionAdapter, QorKindCodeExtension, "UIFixtureInstance",
                    "QorUITestFixture")
QOR_TIE(QorIProduct, QorUIFixtureInstanceExt)
QOR_TIE(QorIMovable, QorUIFixtureInstanceExt)
