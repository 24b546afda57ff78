#pragma once
// The skeleton of a sheet-metal feature's commands: the state command they all are, the panel base with
// its parameter rows and followed parameters, the creation command (its checks, the pick it waits for,
// then the modify sub-command), the modify sub-command (the feature, its panel's OK and Cancel, the part's
// current feature and UI-active path put back at its end, the undo of an aborted edition), the edit
// command started from the tree and the edit extension that starts it.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShfFactory.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "Kernbase/QorCallback.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)

// Whether the feature's definition view is the part's current view.
bool QorSheIsDefinitionViewCurrent(QorBaseUnknown* iFeature);
// A sheet-metal part in the folded view and, when asked, a reference wall that is no rolled wall; a
// failed check is shown in the error panel and answers false.
bool QorSheCheckFoldedPart(QorSheErrorPanel* iError, bool iReferenceWall);
// Whether a generative feature holds the feature (its father's father).
bool QorSheHeldByGenerator(QorBaseUnknown* iFeature);
// Whether the command's last sub-command ended cancelled.
bool QorSheEndedCancelled(QorStateCommand* iCommand);
// What the getter of the object's interface (Var: its handle) answers: empty when the object has not
// that interface.
template <class Var, class Getter>
QorISpecObject_var QorSheHeld(const QorISpecObject_var& iObject, Getter iGetter)
{
  Var object(static_cast<QorBaseUnknown*>(iObject));
  QorISpecObject_var held;
  if (object) (object.operator->()->*iGetter)(held);
  return held;
}
// Sends a model event to the feature (released when the feature takes no events).
void QorSheDispatchModelEvent(const QorISpecObject_var& iFeature, QorNotification* iEvent);
// Runs iBody for the command: an error it raises is shown and the command's changes are undone at its
// end (false); any other exception undoes them and goes on.
template <class Body>
bool QorSheUndoOnError(QorStateCommand* iCommand, QorSheErrorPanel* iError, Body&& iBody)
{
  try {
    iBody();
    return true;
  } catch (QorError* e) {
    iError->DisplayError(e);
    iCommand->ExecuteUndoAtEnd();
    return false;
  } catch (...) {
    iCommand->ExecuteUndoAtEnd();
    throw;
  }
}
// The resource file iIndex of a class: iOwn's names first (the class's own file, then its bases' down
// to the one iNext stands for), then iNext's files.
template <class Next>
QorString QorSheResourceFile(int iIndex, std::initializer_list<const char*> iOwn, Next&& iNext)
{
  const int own = int(iOwn.size());
  return iIndex < own ? QorString(iOwn.begin()[iIndex < 0 ? 0 : iIndex]) : iNext(iIndex - own);
}
// The same, the state command's files following.
inline QorString QorSheResourceFile(int iIndex, QorStateCommand* iCommand, std::initializer_list<const char*> iOwn)
{
  return QorSheResourceFile(iIndex, iOwn,
                            [iCommand](int i) { return iCommand->QorStateCommand::GetResourceFilename(i); });
}
// A new agent picking objects of the type iType with the behaviour iBehavior.
QorPathElementAgent* QorShePathAgent(const char* iName, const char* iType, int iBehavior);
// A new agent valued, again and again, by the notification iNotification sent from iFrom.
QorDialogAgent* QorSheRepeatingAgent(QorCommand* iFrom, const char* iNotification);

// A sheet-metal state command: it runs once (no repeat mode) and shows its errors in its error panel;
// its resource file is named after the command, the state command's follow.
class QorSheStateCom : public QorStateCommand {
public:
  QorSheStateCom(const char* iName, QorCommandMode iMode);
  ~QorSheStateCom() override;
  QorString GetResourceFilename(int iIndex) override;

protected:
  QorSheErrorPanel* _error;
};

// A parameter's row in a panel: its label and the spinner of its editor.
struct QorSheParmRow {
  QorDlgLabel* label = nullptr;
  QorDlgFrame* spinner = nullptr;
};

// A panel of a sheet-metal command, a child of the main window; its resources are named after its class.
class QorShePanel : public QorDlgDialog {
public:
  // iDefaultButton: the default button when the panel sets one.
  QorShePanel(const char* iName, int iStyle, std::optional<int> iDefaultButton = std::nullopt);
  QorString GetResourceFilename(int iIndex) override;

protected:
  // The spinner of a parameter's editor in iParent, without label (iStyle added to the editor's style),
  // the parameter's editor option set to iOption; null when the object is no editable parameter.
  static QorDlgFrame* ParmSpinner(const QorISpecObject_var& iParm, QorDlgFrame* iParent, const char* iName,
                                  int iStyle = 0x80000, bool iOption = true, QorIParmPublisher* iPublisher = nullptr);
  // A parameter's row at grid row iRow of iParent: its label iLabel in column 0 and the spinner iSpinner of
  // its editor in column 1.
  static QorSheParmRow ParmRow(const QorISpecObject_var& iParm, QorDialog* iParent, int iRow, const char* iLabel,
                               const char* iSpinner, QorIParmPublisher* iPublisher = nullptr);
};

// The callback by which iSubscriber runs iOnChange at every change of the parameter (0 when the
// parameter sends none).
QorCallback QorSheFollow(QorBaseUnknown* iSubscriber, const QorIRweParm_var& iParm, std::function<void()> iOnChange);
// Removes the callback QorSheFollow gave for the parameter (when any) and clears it.
void QorSheStopFollowing(const QorIRweParm_var& iParm, QorCallback& ioCallback);
// A parameter a panel follows, with the callback QorSheFollow gave; followed until Stop or the end.
struct QorSheFollowedParm {
  QorSheFollowedParm() = default;
  QorSheFollowedParm(const QorSheFollowedParm&) = delete;
  QorSheFollowedParm& operator=(const QorSheFollowedParm&) = delete;
  ~QorSheFollowedParm() { Stop(); }
  // The callback removed, the parameter let go.
  void Stop()
  {
    QorSheStopFollowing(parm, callback);
    parm = QorIRweParm_var();
  }
  QorIRweParm_var parm;
  QorCallback callback = 0;
};

// The parameters a subscriber follows together, one action run at each change of any of them.
class QorSheFollowedParms {
public:
  ~QorSheFollowedParms() { StopAll(); }
  // Follows those of the objects that are parameters.
  void Follow(QorBaseUnknown* iSubscriber, std::initializer_list<QorISpecObject_var> iParms,
              const std::function<void()>& iOnChange);
  void StopAll();

private:
  std::vector<std::pair<QorIRweParm_var, QorCallback>> _followed;
};

// The modify sub-command of a sheet-metal feature. A derived command creates its panel and agents, gives
// the panel to ListenTo, and builds its graph between BeginGraph and EndGraph.
class QorSheModifyFeatureCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheModifyFeatureCom)
public:
  explicit QorSheModifyFeatureCom(const char* iName);
  ~QorSheModifyFeatureCom() override;
  // The panel given to ListenTo shows on activation while there is something to edit (IsEditing) and
  // hides while the command is suspended.
  int Activate(QorCommand*, QorNotification*) override;
  int Desactivate(QorCommand*, QorNotification*) override;

  virtual void SetFeature(const QorISpecObject_var& iFeature) { _feature = iFeature; }
  const QorISpecObject_var& GetFeature() const { return _feature; }

  bool HasFeature(void*) { return bool(_feature); }
  // A prism feature with the sketch of its profile.
  bool HasProfile(void*) { return _feature && Sketch(); }
  // Runs PrepareUpdate and the feature's update; an error is shown in the error panel.
  virtual bool Validate(void*);
  // The command's changes are undone at its end.
  bool Abort(void*);

protected:
  // The sketch of a prism feature's profile (empty for other features).
  QorISpecObject_var Sketch() const;
  // The panel's OK ends the command validated, its Cancel and window close end it aborted.
  void ListenTo(QorDlgDialog* iPanel);
  // Whether there is something to edit (a feature by default).
  virtual bool IsEditing() const { return bool(_feature); }
  // The initial state and the modify state holding the agents: the command goes on to the modify state
  // when iCanEdit answers true and ends aborted otherwise.
  template <class T>
  QorDialogState* BeginGraph(bool (T::*iCanEdit)(void*), std::initializer_list<QorCommand*> iAgents)
  {
    return BeginStates(static_cast<QorDiaMethod>(iCanEdit), iAgents);
  }
  // The modify state's ends: OK validates, Cancel aborts.
  void EndGraph(QorDialogState* iModify);

  // Empties the highlight and preselection, keeps the part's current feature and the UI-active path, and
  // makes iCurrent (the feature when empty) the part's current feature.
  void SaveContext(const QorISpecObject_var& iCurrent = QorISpecObject_var());
  // Makes the feature the UI-active object.
  void ActivateFeature() const;
  // Puts back the current feature kept by SaveContext and, when asked, the UI-active path.
  void RestoreCurrentFeature() const;
  void RestoreContext();
  // Runs iBody on the agent's pick, the agent re-armed for the next pick whatever happens; a raised error
  // is shown.
  template <class Body>
  void TakePick(QorDialogAgent* iAgent, Body&& iBody)
  {
    try {
      iBody();
    } catch (QorError* e) {
      iAgent->InitializeAcquisition();
      _error->DisplayError(e);
      return;
    } catch (...) {
      iAgent->InitializeAcquisition();
      throw;
    }
    iAgent->InitializeAcquisition();
  }
  // Ends the edition: the feature let go, the panel and the agents hidden, the highlight and the
  // preselection emptied.
  void EndEdition(QorDlgDialog* iPanel, std::initializer_list<QorDialogAgent*> iAgents);
  // What Validate does before the update (inside its protected block).
  virtual void PrepareUpdate() {}
  // The feature whose update Validate runs.
  virtual QorISpecObject_var UpdatedFeature() const { return _feature; }
  // Shows the model constraints of the feature while it is edited (iOn 1) or hides them (0).
  void ShowConstraints(int iOn) const;
  // Updates the prism feature's profile when it is not up to date.
  void UpdateProfile() const;
  // The check mode of the feature's profile sketch.
  void CheckSketch(int iOn) const;

  QorDlgDialog* _featurePanel = nullptr;
  QorDialogAgent* _okAgent = nullptr;
  QorDialogAgent* _cancelAgent = nullptr;
  QorISpecObject_var _feature;
  QorISpecObject_var _previousCurrent;
  QorPathElement _savedUIActivePath;
  int _editing = 0;

private:
  QorDialogState* BeginStates(QorDiaMethod iCanEdit, std::initializer_list<QorCommand*> iAgents);
};

// The shape shared by the creation commands: a precondition that ends the command when it fails, a
// state that waits for an acceptable pick (none when the command has no agent), then the modify
// sub-command until it ends (a cancelled one sends the command to the cancel state, which undoes it).
class QorSheCreateFeatureCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheCreateFeatureCom)
public:
  // iReferenceWall: the precondition asks for a reference wall that is no rolled wall.
  QorSheCreateFeatureCom(const char* iName, QorStateCommand* iModify, QorPathElementAgent* iAgent,
                         const char* iPickState, bool iReferenceWall);
  ~QorSheCreateFeatureCom() override;
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  // The checks of a creation command (RunChecks).
  bool CheckPreconditions(void*) { return RunChecks(_referenceWall); }
  // Whether the valued agent's pick is acceptable (true while the agent has no value).
  virtual bool CheckPick(void*) { return true; }
  virtual bool CreateFeature(void*) = 0;
  bool IsModifyCancelled(void*);

protected:
  // The checks of a creation command in a protected block: a sheet-metal part in the folded view and,
  // when asked, a reference wall that is no rolled wall. A failure is shown and answers false.
  bool RunChecks(bool iReferenceWall);
  // Runs iBody; an error it raises is shown, the command undone at its end and the agent waits for
  // another pick (false).
  template <class Body>
  bool Create(Body&& iBody)
  {
    if (QorSheUndoOnError(this, _error, iBody)) return true;
    if (_agent) _agent->InitializeAcquisition();
    return false;
  }
  // The factory of the UI-active part's feature container, and the part (raises when the part is no
  // sheet-metal part).
  QorIShfFactory_var Factory(QorISpecObject_var& oPart) const;

  QorStateCommand* _modify;
  QorPathElementAgent* _agent;
  const char* _pickState;
  bool _referenceWall;
};

// Editing a feature from the tree: its modify sub-command under the part-design edit command.
class QorSheEditFeatureCom : public QorPrtEditCmd {
  QOR_DECLARE_CLASS(QorSheEditFeatureCom)
public:
  QorSheEditFeatureCom(const char* iName, const QorISpecObject_var& iFeature, QorSheModifyFeatureCom* iModify);
  ~QorSheEditFeatureCom() override;
  QorString GetResourceFilename(int iIndex) override;
};

// A command class C whose base Base does all but construct it.
#define QOR_SHE_DECLARE_COMMAND(C, Base) \
  class C : public Base {                \
    QOR_DECLARE_CLASS(C)                 \
  public:                                \
    C();                                 \
  };

// An edit command of a feature, declared in its module's header and defined with the modify
// sub-command Modify made for the feature iFeature (none: the command edits nothing); the command's
// name is its class name.
#define QOR_SHE_DECLARE_EDIT_COMMAND(EditCom)             \
  class EditCom : public QorSheEditFeatureCom {           \
    QOR_DECLARE_CLASS(EditCom)                            \
  public:                                                 \
    explicit EditCom(const QorISpecObject_var& iFeature); \
  };
#define QOR_SHE_EDIT_COMMAND(EditCom, Modify)                                                         \
  QOR_IMPLEMENT_CLASS_NOCREATE(EditCom, QorSheEditFeatureCom, QorKindClass, "QorNull", "SheetDesignUI") \
  EditCom::EditCom(const QorISpecObject_var& iFeature) : QorSheEditFeatureCom(#EditCom, iFeature, Modify) {}

// The edit extension of a feature type: its edit command, started only while the feature's definition
// view is current when asked; a feature of the folded part asked while the part is shown flat tells the
// user to fold it.
template <class EditCom, bool DefinitionViewOnly = true>
class QorSheEditExtension : public QorExtIEdit {
public:
  QorCommand* Activate(QorPathElement*) override
  {
    QorISpecObject_var feature(GetImpl());
    if (!feature) return nullptr;
    if (DefinitionViewOnly && !QorSheIsDefinitionViewCurrent(GetImpl())) {
      auto* error = new QorSheErrorPanel;
      QorSheCheckFoldedPart(error, false);
      error->Release();
      return nullptr;
    }
    return Edit(feature);
  }

protected:
  // The command that edits the feature (none when it is not to be edited).
  virtual QorCommand* Edit(const QorISpecObject_var& iFeature) { return new EditCom(iFeature); }
};

// The edit extension Extension of the late type LateType: QorSheEditExtension<EditCom[, false]>.
#define QOR_SHE_EDIT_EXTENSION(Extension, LateType, ...)                                        \
  class Extension : public QorSheEditExtension<__VA_ARGS__> {                                   \
    QOR_DECLARE_CLASS(Extension)                                                               \
  };                                                                                           \
  QOR_IMPLEMENT_CLASS(Extension, QorExtIEdit, QorKindDataExtension, LateType, "SheetDesignUI") \
  QOR_TIE(QorIEdit, Extension)

// A new list of what iFill appends to it, in the feature's definition view only (an empty list
// otherwise): the components or children an extension shows.
template <class Fill>
QorListValQorBaseUnknown_var* QorSheDefinitionViewList(QorBaseUnknown* iFeature, Fill&& iFill)
{
  auto* list = new QorListValQorBaseUnknown_var;
  if (QorSheIsDefinitionViewCurrent(iFeature)) iFill(*list);
  return list;
}
// A new list of the children a navigate extension shows: each object of the list, in the definition
// view only when asked (an empty list otherwise).
template <class List>
QorListValQorBaseUnknown_var* QorSheChildren(QorBaseUnknown* iFeature, const List& iObjects, bool iDefinitionViewOnly)
{
  auto fill = [&](QorListValQorBaseUnknown_var& oChildren) {
    for (int i = 1; i <= iObjects.Size(); ++i)
      oChildren.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(iObjects[i])));
  };
  if (iDefinitionViewOnly) return QorSheDefinitionViewList(iFeature, fill);
  auto* children = new QorListValQorBaseUnknown_var;
  fill(*children);
  return children;
}
// Appends the sketches of a prism's profile, in profile order; with iSketchWithout, the prism's own
// sketch when its profile holds no elements.
void QorSheAppendProfileSketches(QorBaseUnknown* iFeature, QorListValQorBaseUnknown_var& ioList, bool iSketchWithout);
#pragma GCC visibility pop
