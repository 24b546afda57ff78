#pragma once
// The extruded wall: the command of the workshop's "Extrude" header, the panel "ExtrudePanel", the
// modify sub-command with its arrows, length handles and extent preview, and the edit command.
#include "QorSheFeatureCom.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

#include <vector>

#pragma GCC visibility push(default)
class QorSheCreateExtrudePanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateExtrudePanel)
public:
  QorSheCreateExtrudePanel();
  void SetExtrude(const QorISpecObject_var& iExtrude) { _feature = iExtrude; }
  void Build();

  void MirrorChanged(QorCommand*, QorNotification*, void*);
  void SymetricChanged(QorCommand*, QorNotification*, void*);
  void InvertPushed(QorCommand*, QorNotification*, void*);
  void SendToFather(QorNotification* iNotification) { QorSheSendToFather(this, iNotification); }
  // The states the user gave the check buttons, which the command applies.
  bool IsMirrorChecked() const { return _mirrorButton && _mirrorButton->GetState() == QorDlgCheckOn; }
  bool IsSymetricChecked() const { return _symetricButton && _symetricButton->GetState() == QorDlgCheckOn; }

private:
  void Unfollow();
  QorDlgFrame* Spinner(const QorISpecObject_var& iParm, QorIRweParm_var& oParm, const char* iName,
                       QorCallback& oCallback, int iNumber);

  QorDlgFrame* _lengthFrame = nullptr;
  QorSheParmRow _length1Row, _length2Row;
  QorSheFollowedParm _length1, _length2;
  QorDlgCheckButton* _mirrorButton = nullptr;
  QorDlgPushButton* _invertButton = nullptr;
  QorDlgCheckButton* _symetricButton = nullptr;
  QorISpecObject_var _feature;
};

// The wall's extent in wireframe: the profile's straight edges at both ends and a line along the
// direction through every vertex of the profile.
class QorSheExtrudeLimitAgent : public QorSheObjectAgent {
public:
  QorSheExtrudeLimitAgent();
  ~QorSheExtrudeLimitAgent() override;
  void SetFeature(const QorISpecObject_var& iFeature);
  void Initialize() override;
  void Refresh();
  Qor3DRep* BuildSpec3DRep() override;
  // Six doubles per side line: start, then end.
  const std::vector<double>& GetSideLines() const { return _lines; }
  void ComputeLines();

private:
  void WatchLengths(int iOn);
  QorISpecObject_var _feature;
  std::vector<double> _lines;
  QorSheFollowedParms _followed;
};

class QorSheModifyExtrudeCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyExtrudeCom)
public:
  QorSheModifyExtrudeCom();
  ~QorSheModifyExtrudeCom() override;
  void SetFeature(const QorISpecObject_var& iFeature) override;
  int Activate(QorCommand*, QorNotification*) override;
  // The panel stays up while the command is suspended.
  int Desactivate(QorCommand*, QorNotification*) override { return 0; }
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  bool Length1Changed(void*);
  bool Length2Changed(void*);
  bool MirrorChanged(void*);
  bool SymetricChanged(void*);
  bool InvertAxis(void*);
  void TranslatorMoved(QorCommand* iTranslator, QorNotification*, void*);

  QorSheTranslator* GetTranslator(int iIndex) const { return iIndex == 1 ? _translator1 : _translator2; }
  QorSheAxis* GetAxis(int iIndex) const { return iIndex == 1 ? _axis1 : _axis2; }
  QorSheAxisAgent* GetArrow(int iIndex) const { return _arrows[iIndex]; }
  QorSheExtrudeLimitAgent* GetPreview() const { return _preview; }
  int IsInverted() const { return _inverted; }

  // The length rules: the value a length takes after an edit so that the extent e = L1 + L2 stays out
  // of (-s, s); on e = 0 the side is the one the length was moving towards since the rule's last result.
  static double RuleLength1(double iL1, double iL2, double iStep, double iLast);
  static double RuleLength2(double iL1, double iL2, double iStep, double iLast);

private:
  void StartEdition();
  void PrepareUpdate() override;
  void PlaceAxes();
  void UpdateTranslators();
  void RemoveTranslators();
  void CheckLength(int iNumber);
  void ShowSides(int iType);

  QorSheAxis* _axis1;
  QorDialogAgent* _axisClick1;
  QorSheAxis* _axis2;
  QorDialogAgent* _axisClick2;
  QorSheAxisAgent* _arrows[4];
  QorDialogAgent* _length1Agent;
  QorDialogAgent* _length2Agent;
  QorDialogAgent* _mirrorAgent;
  QorDialogAgent* _symetricAgent;
  QorDialogAgent* _invertAgent;
  QorSheCreateExtrudePanel* _panel;
  QorSheExtrudeLimitAgent* _preview;
  double _direction[3] = {1., 0., 0.};
  double _location[3] = {0., 0., 0.};
  QorIParmAsStored_var _stored1, _stored2;
  QorIParmManipulator_var _manipulator1, _manipulator2;
  QorSheTranslator* _translator1 = nullptr;
  QorSheTranslator* _translator2 = nullptr;
  unsigned char _inverted = 0;
};

class QorSheCreateExtrudeCom : public QorSheCreateFeatureCom {
  QOR_DECLARE_CLASS(QorSheCreateExtrudeCom)
public:
  QorSheCreateExtrudeCom();
  // One open profile holding a straight line.
  bool CheckPick(void*) override;
  bool CreateFeature(void*) override;
  QorSheModifyExtrudeCom* GetModify() const { return static_cast<QorSheModifyExtrudeCom*>(_modify); }
};

QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditExtrudeCom)
#pragma GCC visibility pop
