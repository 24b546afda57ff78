#pragma once
// The generic edit command of arrangement elements. Two states, "stEditPanel" (initial) and "stEditEnd" (after
// an Apply). Its graph is built at the first start: CreatePanel, BuildPanel, the base's ConfigureBehavior and
// then the subclass's; the panel is shown while the command is active.
//   Panel OK: Modify; true: Clean, the element manipulation ends, the command ends; false: the command stays
//     with the panel shown.
//   Panel Apply: Modify; the command stays (in "stEditEnd").
//   Cancel or window close: CancelPanel, Clean, the element manipulation ends, the command ends.
// Element manipulation: InitElementManipulation(o) calls o's QorIArrEdit::Init (this command as context),
// registers the panel with it and shows the handles o's select-and-move gives (QorIArrSelectMove3D::Init);
// UpdateElementManipulation(o) calls UpdateElement and answers its result (0 done, else refused); the end calls
// End on both.
#pragma GCC visibility push(default)
#include "Plantuiitf/QorIArrEdit.h"
#include "QorDialogEngine/QorStateCommand.h"

class QorDialog;
class QorDialogAgent;
class QorVisSelectMove;

class QorArrEditCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorArrEditCmd)
public:
  QorArrEditCmd(const QorString& iName, QorCommandMode iMode);
  ~QorArrEditCmd() override;
  QorString GetResourceFilename(int iIndex) override;
  void BuildGraph() override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Desactivate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;

  virtual QorDialog* CreatePanel();
  virtual void BuildPanel();
  virtual void ConfigureBehavior();
  virtual void Clean();
  virtual void UpdatePanel();
  virtual bool CancelPanel();
  virtual bool Modify();
  virtual int Deactivate();

  void InitElementManipulation(QorBaseUnknown* iObject);
  int UpdateElementManipulation(QorBaseUnknown* iObject);
  QorDialog* GetPanel() const { return _panel; }

protected:
  // The base's two states: "stEditPanel", "stEditEnd".
  QorDialogState* GetEditPanelState() const { return _editPanel; }
  QorDialogState* GetEditEndState() const { return _editEnd; }
  QorDialog* _panel = nullptr;  // the subclass's panel (not owned here)

private:
  // The base's part of the behaviour, before the subclass's ConfigureBehavior.
  void ConfigurePanelBehavior();
  bool PanelOK();
  bool PanelApply();
  bool PanelCancel();
  void EndElementManipulation();
  QorDialogState* _editPanel = nullptr;
  QorDialogState* _editEnd = nullptr;
  QorDialogAgent* _ok = nullptr;
  QorDialogAgent* _apply = nullptr;
  QorDialogAgent* _cancel = nullptr;
  QorDialogAgent* _close = nullptr;
  QorIArrEdit_var _edit;
  QorIArrSelectMove3D_var _mover;
  QorVisSelectMove* _owner = nullptr;
  bool _ended = false;
};
#pragma GCC visibility pop
