#pragma once
// The swept flange commands of the workshop's "NumFlange", "Hem", "TearDrop" and "UsrFlange"
// headers, their modify sub-commands with the flange panel "FlangePanel", and the flange's edit
// command.
#include "QorSheFeatureCom.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

// Flange kinds: the type of the flange's sketch generator.
enum : int { QorSheNumFlange = 1, QorSheHem = 2, QorSheTearDrop = 3, QorSheUsrFlange = 4 };

// One panel for the four kinds: the guide row (how many guide edges), the profile row of a user
// flange, and the spinners of the generator's radius, length and (flange only) angle.
class QorSheCreateFlangePanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateFlangePanel)
public:
  QorSheCreateFlangePanel();
  void SetProfile(const QorISpecObject_var& iProfile) { _profile = iProfile; }
  void SetFlange(const QorISpecObject_var& iFlange) { _feature = iFlange; }
  void Build();
  void UpdateGuideText(const QorISpecObject_var& iFlange);
  void UpdateProfileText(const QorISpecObject_var& iFlange);
  void ShowGuideName(const QorISpecObject_var& iObject) { ShowName(_spineEditor, iObject); }
  void ShowProfileName(const QorISpecObject_var& iObject) { ShowName(_profileEditor, iObject); }

private:
  static void ShowName(QorDlgEditor* iEditor, const QorISpecObject_var& iObject);

  QorDlgFrame* _spineProfileFrame = nullptr;
  QorDlgFrame* _parametersFrame = nullptr;
  QorDlgLabel* _spineLabel = nullptr;
  QorDlgEditor* _spineEditor = nullptr;
  QorDlgLabel* _profileLabel = nullptr;
  QorDlgEditor* _profileEditor = nullptr;
  QorSheParmRow _radiusRow, _lengthRow, _angleRow;
  QorISpecObject_var _profile;
  QorISpecObject_var _feature;
};

// What the four modify commands share: guide edges toggled by picks (and the preselection), the
// checks of the flange on OK, then the part's update; Cancel and the close box undo everything.
class QorSheModifyFlangeBaseCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyFlangeBaseCom)
public:
  QorSheModifyFlangeBaseCom(const char* iName, int iKind);
  ~QorSheModifyFlangeBaseCom() override;
  void SetFeature(const QorISpecObject_var& iFlange) override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  bool IsCheckPassed(void*) { return _checkPassed != 0; }
  bool TakePreselection(void*);
  bool ToggleGuideEdge(void*);
  bool ToggleProfileSketch(void*);
  bool CheckFlange(void*);
  int GetKind() const { return _kind; }
  QorSheCreateFlangePanel* GetPanel() const { return _panel; }
  // Set by a creation command: the values the command ends with are kept for the next flange of
  // the kind (read before a cancelled command's changes are undone).
  void SetRemember(int iOn) { _remember = iOn; }

  // The id of the sheet-metal input error that refuses the flange (0: accepted), by the rule of the
  // kind: a flange's negative angle bounds its length, a tear drop's length is not below its radius.
  static unsigned int KindCheck(int iKind, double iAngle, double iRadius, double iLength, double iThickness);
  // The error of a guide check's code, of a profile check's code (0 for 0).
  static unsigned int GuideError(int iCode);
  static unsigned int ProfileError(int iCode);

protected:
  void StartEdition();
  void PrepareUpdate() override;
  QorISpecObject_var UpdatedFeature() const override { return _profile; }
  bool IsEditing() const override { return bool(_profile); }
  void ToggleEdge(QorBaseUnknown* iEdge);
  QorSheCreateFlangePanel* _panel;
  QorPathElementAgent* _sketchAgent = nullptr;  // user flange only
  QorPathElementAgent* _edgeAgent;
  unsigned char _checkPassed = 0;
  QorISpecObject_var _profile;
  int _kind;
  int _remember = 0;
};

QOR_SHE_DECLARE_COMMAND(QorSheModifyNumFlangeCom, QorSheModifyFlangeBaseCom)
QOR_SHE_DECLARE_COMMAND(QorSheModifyHemCom, QorSheModifyFlangeBaseCom)
QOR_SHE_DECLARE_COMMAND(QorSheModifyTearDropCom, QorSheModifyFlangeBaseCom)
QOR_SHE_DECLARE_COMMAND(QorSheModifyUsrFlangeCom, QorSheModifyFlangeBaseCom)

// The modify command of a kind (1 to 4), null for any other.
QorSheModifyFlangeBaseCom* QorSheNewModifyFlangeCom(int iKind);

// What the four creation commands share: a generator of the kind given the kind's values and a
// flange without guide made on it, handed to the modify command.
class QorSheCreateFlangeBaseCom : public QorSheCreateFeatureCom {
  QOR_DECLARE_CLASS(QorSheCreateFlangeBaseCom)
public:
  QorSheCreateFlangeBaseCom(const char* iName, int iKind);
  bool CreateFeature(void*) override;

  // The values a new generator of a kind starts with: angle (deg), radius, length (mm), direction.
  struct Values {
    double angle, radius, length;
    int direction;
  };
  static Values StartValues(int iKind);
  // Keeps a generator's values for the next flange of its kind (kinds 1 to 3).
  static void Remember(int iKind, const QorISpecObject_var& iGenerator);

protected:
  QorSheModifyFlangeBaseCom* Modify() const { return static_cast<QorSheModifyFlangeBaseCom*>(_modify); }
  int _kind;
  QorISpecObject_var _generator;
};

QOR_SHE_DECLARE_COMMAND(QorSheCreateNumFlangeCom, QorSheCreateFlangeBaseCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateHemCom, QorSheCreateFlangeBaseCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateTearDropCom, QorSheCreateFlangeBaseCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateUsrFlangeCom, QorSheCreateFlangeBaseCom)

// Edits a flange with the modify command of its kind.
QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditFlangeCom)
