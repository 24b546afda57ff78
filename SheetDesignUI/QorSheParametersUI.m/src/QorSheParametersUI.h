/*
 * Gives a part its sheet-metal parameters and lets the user edit them. The creation command finds
 * or makes the parameters feature and hands it to the modify sub-command, which passes it to the
 * panel. Spinners work on the feature's parameters directly, while extremity choices and the
 * standards button travel back as notifications that the sub-command's agents turn into actions.
 * The feature and its extremity type must be set before the panel is built, which happens as the
 * sub-command builds its graph. The last thickness and bend radius outlive a command and start the
 * next new parameters.
 */
#pragma once
// The sheet-metal parameters commands and panels: the creation command of the workshop's "ShePart"
// header, its modify sub-command with the parameters panel "PartPanel" and the standards file
// dialog "PartSamplesPanel", the edit command and extension of the parameters feature.
#include "QorSheFeatureCom.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

// Shows the feature in three tab pages and keeps combo, icons and sensitivities consistent. Build
// needs SetShePart and SetExtremityType first.
class QorSheCreateShePartPanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateShePartPanel)
public:
  QorSheCreateShePartPanel();

  void SetShePart(const QorISpecObject_var& iFeature) { _feature = iFeature; }
  void SetExtremityType(int iType) { _extremityType = iType; }
  int GetExtremityType() const { return _extremityType; }
  void Build();

  void StandardsFilesPushed(QorCommand*, QorNotification*, void*);
  void ExtremityComboSelected(QorCommand*, QorNotification*, void*);
  void ExtremityIconSelected(QorCommand*, QorNotification*, void*);
  void DINPushed(QorCommand*, QorNotification*, void*);
  void KFactorChanged();
  void RadiusTableChanged();
  void SendToFather(QorNotification* iNotification) { QorSheSendToFather(this, iNotification); }

private:
  // Accepts 0 to 5 and ignores any other index.
  void ChooseExtremity(int iIndex);
  void RefreshDIN();

  // The controls are null until Build has run, and a spinner stays null when the feature lacks its
  // interface.
  QorDlgTabContainer* _mainContainer = nullptr;
  QorDlgTabPage *_parametersPage = nullptr, *_extremitiesPage = nullptr, *_allowancePage = nullptr;
  QorDlgFrame* _valuesFrame = nullptr;
  QorSheParmRow _thicknessRow, _radiusRow, _length1Row, _length2Row, _kFactorRow;
  QorDlgPushButton* _standardsButton = nullptr;
  QorDlgCombo* _extremityCombo = nullptr;
  QorDlgFrame* _caractFrame = nullptr;
  QorDlgIconBox* _iconBox = nullptr;
  QorDlgFrame* _lengthsFrame = nullptr;
  QorDlgFrame* _kFactorFrame = nullptr;
  QorDlgPushButton* _dinButton = nullptr;
  QorDlgPushButton* _icons[6] = {};
  // Parameters watched through callbacks, each kept with its subscription.
  QorSheFollowedParm _radiusTable, _kFactor;
  // Index into the six extremity types, shared by combo lines and icons.
  int _extremityType = 0;
  QorISpecObject_var _feature;
};

// File chooser used by both the modify sub-command and the samples command; the caller sets the
// filters before showing it.
class QorSheCreateShePartSamplesPanel : public QorDlgFile {
  QOR_DECLARE_CLASS(QorSheCreateShePartSamplesPanel)
public:
  QorSheCreateShePartSamplesPanel();
  ~QorSheCreateShePartSamplesPanel() override;
  QorString GetResourceFilename(int iIndex) override;
  void SetFilters();
};

// Runs under the creation command or the edit command. It stays in one state and handles panel and
// file dialog notifications until OK or Cancel.
class QorSheModifyShePartCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyShePartCom)
public:
  QorSheModifyShePartCom();
  ~QorSheModifyShePartCom() override;
  void SetFeature(const QorISpecObject_var& iFeature) override;
  int Activate(QorCommand*, QorNotification*) override;
  int Desactivate(QorCommand*, QorNotification*) override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  bool ApplyExtremityType(void*);
  bool ShowStandardsDialog(void*);
  bool ApplyStandardsFile(void*);
  bool HideStandardsDialog(void*);
  // The update, then the UI-active object refreshed.
  bool Validate(void*) override;

private:
  QorSheCreateShePartPanel* _panel;
  QorSheCreateShePartSamplesPanel* _samples;
  QorDialogAgent *_extremityAgent, *_standardsAgent, *_fileOKAgent, *_fileCancelAgent;
  // The sheet's thickness when the command took the parameters: the cut-outs through it follow a change.
  double _thicknessBefore = 0.;
};

// Creates at most once per run, then leaves the edition to its sub-command and follows how that
// ended.
class QorSheCreateShePartCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheCreateShePartCom)
public:
  QorSheCreateShePartCom();
  ~QorSheCreateShePartCom() override;
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;
  bool CreateFeature(void*);
  bool IsModifyCancelled(void*);

  // The values new parameters start from: those a parameters command last ended with.
  static double LastThickness();
  static double LastBendRadius();

private:
  QorSheModifyShePartCom* _modify;
  QorISpecObject_var _feature;
  // _tried marks that creation was attempted, _failed its outcome; _failed means nothing until
  // _tried is 1.
  int _tried = 0, _failed = 0;
};

class QorSheModifyShePartSamplesCom : public QorStateCommand {
  QOR_DECLARE_CLASS(QorSheModifyShePartSamplesCom)
public:
  QorSheModifyShePartSamplesCom();
  ~QorSheModifyShePartSamplesCom() override;
  QorString GetResourceFilename(int iIndex) override;
  int Activate(QorCommand*, QorNotification*) override;
  int Desactivate(QorCommand*, QorNotification*) override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

private:
  // Made in the constructor and released in the destructor, like the two agents listening to it.
  QorSheCreateShePartSamplesPanel* _samples;
  QorDialogAgent *_okAgent, *_cancelAgent;
};

QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditShePartCom)
