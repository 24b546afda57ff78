#pragma once
// The wall command of the workshop's "Wall" header, its modify sub-command and the wall panel
// "WallPanel" (shared with the wall normal to a face and the wall on edge).
#include "SheetDesignUI/QorSheTools.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"

class QorSheCreateWallPanel : public QorDlgDialog {
  QOR_DECLARE_CLASS(QorSheCreateWallPanel)
public:
  QorSheCreateWallPanel();
  ~QorSheCreateWallPanel() override;
  QorString GetResourceFilename(int iIndex) override;
  void SetWall(const QorISpecObject_var& iWall) { _wall = iWall; }
  void SetLengthParameter(const QorIRweParm_var& iParm);
  void Build();
  void LengthChanged();
  void AngleChanged();
  void InvertPushed(QorCommand*, QorNotification*, void*);
  void ReversePushed(QorCommand*, QorNotification*, void*);
  void SendToFather(QorNotification* iNotification) { QorSheSendToFather(this, iNotification); }

private:
  QorCallback Follow(const QorIRweParm_var& iParm, void (QorSheCreateWallPanel::*iMethod)());
  QorDlgFrame* _dimensionFrame = nullptr;
  QorDlgLabel* _lengthLabel = nullptr;
  QorIRweParm_var _length;
  QorDlgFrame* _lengthSpinner = nullptr;
  QorCallback _lengthCB = 0;
  QorDlgLabel* _angleLabel = nullptr;
  QorIRweParm_var _angle;
  QorDlgFrame* _angleSpinner = nullptr;
  QorCallback _angleCB = 0;
  QorDlgPushButton* _invertButton = nullptr;
  QorDlgPushButton* _reverseButton = nullptr;
  QorISpecObject_var _wall;
};

class QorSheModifyWallCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorSheModifyWallCom)
public:
  QorSheModifyWallCom();
  ~QorSheModifyWallCom() override;
  void SetWall(const QorISpecObject_var& iWall);
  int Activate(QorCommand*, QorNotification*) override;
  int Desactivate(QorCommand*, QorNotification*) override;
  int Cancel(QorCommand*, QorNotification*) override;
  QorString GetResourceFilename(int iIndex) override;
  void BuildGraph() override;

  bool HasProfile(void*);
  bool InvertAxis(void*);
  bool ApplyAngle(void*);
  bool Validate(void*);
  bool Abort(void*);
  int GetOrientation() const { return _orientation; }
  QorSheAxis* GetAxis() const { return _axis; }

private:
  void StartEdition();
  void UpdateProfile();
  void RefreshDimensions();
  QorISpecObject_var Sketch() const;

  QorSheAxis* _axis;
  QorDialogAgent* _axisClickAgent;
  QorSheCreateWallPanel* _panel;
  QorDialogAgent* _invertAgent;
  QorDialogAgent* _angleAgent;
  QorSheErrorPanel* _error;
  QorDialogAgent* _okAgent;
  QorDialogAgent* _cancelAgent;
  int _orientation = 1;
  QorISpecObject_var _previousCurrent;
  QorPathElement _savedUIActivePath;
  QorISpecObject_var _wall;
  int _editing = 0;
};

class QorSheCreateWallCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorSheCreateWallCom)
public:
  QorSheCreateWallCom();
  ~QorSheCreateWallCom() override;
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  int Cancel(QorCommand*, QorNotification*) override;
  QorString GetResourceFilename(int iIndex) override;
  void BuildGraph() override;

  bool CheckPreconditions(void*);
  bool CheckSketch(void*);
  bool CreateFeature(void*);
  bool IsModifyCancelled(void*);

private:
  QorSheModifyWallCom* _modify;
  QorPathElementAgent* _sketchAgent;
  QorSheErrorPanel* _error;
};
