#pragma once
// The bend command of the workshop's "Bend" header, its modify sub-command, the bend panel
// "BendPanel", the bend's edit command, the automatic-bend command "AutoB", the corner relief's edit
// command with its panel "CornerReliefPanel" and the recognition command "Auto".
#include "QorSheFeatureCom.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

class QorSheCreateBendPanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateBendPanel)
public:
  QorSheCreateBendPanel();
  void SetBend(const QorISpecObject_var& iBend) { _feature = iBend; }
  void Build();
  void SetWall1(const QorISpecObject_var& iWall) { ShowWall(_wall1Editor, iWall); }
  void SetWall2(const QorISpecObject_var& iWall) { ShowWall(_wall2Editor, iWall); }
  void RefreshExtremity();
  void MoreLessPushed(QorCommand*, QorNotification*, void*);
  void ExtremityIconSelected(QorCommand*, QorNotification*, void*);
  void StandardPushed(QorCommand*, QorNotification*, void*);
  void RadiusTableChanged();
  void BendTableChanged();
  int IsMoreShown() const { return _more; }

private:
  static void ShowWall(QorDlgEditor* iEditor, const QorISpecObject_var& iWall);
  QorISpecObject_var ShownExtremity() const;
  QorIRweParm_var TypeParm() const;
  void RefreshStandard();
  void TitleMoreLess();

  QorDlgFrame* _definitionFrame = nullptr;
  QorDlgFrame* _wallsFrame = nullptr;
  QorDlgLabel* _wall1Label = nullptr;
  QorDlgEditor* _wall1Editor = nullptr;
  QorDlgLabel* _wall2Label = nullptr;
  QorDlgEditor* _wall2Editor = nullptr;
  QorDlgFrame* _valuesFrame = nullptr;
  QorSheParmRow _radiusRow, _angleRow, _l1Row, _l2Row;
  QorDlgPushButton* _moreLessButton = nullptr;
  int _more = 0;
  QorDlgFrame* _moreFrame = nullptr;
  QorDlgFrame* _extremitiesFrame = nullptr;
  QorDlgIconBox* _extremityIcons = nullptr;
  QorDlgPushButton* _icons[6] = {};
  QorDlgPushButton* _standardButton = nullptr;
  QorDlgFrame* _lengthFrame = nullptr;
  QorSheFollowedParm _radiusTable, _bendTable;
  QorListValQorISpecObject_var _extremities;
  int _shown = 1;
  int _extremityType = 0;
  QorISpecObject_var _feature;
};

class QorSheModifyBendCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyBendCom)
public:
  QorSheModifyBendCom();
  ~QorSheModifyBendCom() override;
  void SetFeature(const QorISpecObject_var& iBend) override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  bool ReadSelectedWalls(void*);
  bool WallSelected(void*);
  bool InvertAxis1(void*);
  bool InvertAxis2(void*);
  bool HasBothWalls() const;
  QorSheAxis* GetAxis(int iNum) const { return iNum == 1 ? _axis1 : _axis2; }

private:
  void StartEdition();
  void UpdateOrientations();
  // Gives a wall to slot 1 or 2 of the bend, the panel and the axis (an empty wall clears the slot).
  void PlaceWall(int iSlot, const QorISpecObject_var& iWall);
  void HighlightBendAndWalls();
  void RefreshOK();

  QorPathElementAgent* _wallAgent;
  QorSheAxis* _axis1;
  QorSheAxis* _axis2;
  QorDialogAgent* _axis1Agent;
  QorDialogAgent* _axis2Agent;
  QorSheCreateBendPanel* _panel;
};

class QorSheCreateBendCom : public QorSheCreateFeatureCom {
  QOR_DECLARE_CLASS(QorSheCreateBendCom)
public:
  QorSheCreateBendCom();
  bool CreateFeature(void*) override;
};

QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditBendCom)

// One automatic-bend feature added to the part, updated at once; no panel.
class QorSheAutoBCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheAutoBCom)
public:
  QorSheAutoBCom();
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  void BuildGraph() override;

  bool CheckPreconditions(void*);
  bool CreateFeature(void*);
};

// The corner relief panel: the bends of the relief (last first), its type as three icons with the
// button that brings the standard type back, and the radius of a circular relief.
class QorSheCreateCornerReliefPanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateCornerReliefPanel)
public:
  QorSheCreateCornerReliefPanel();
  void SetCornerRelief(const QorISpecObject_var& iRelief) { _relief = iRelief; }
  void Build();
  void RefreshType();
  void TypeIconSelected(QorCommand*, QorNotification*, void*);
  void StandardPushed(QorCommand*, QorNotification*, void*);

private:
  QorIRweParm_var TypeParm() const;

  QorDlgFrame* _bendsFrame = nullptr;
  QorDlgLabel* _bendsLabel = nullptr;
  QorDlgCombo* _bendsCombo = nullptr;
  QorDlgFrame* _typeFrame = nullptr;
  QorDlgIconBox* _typeIcons = nullptr;
  QorDlgPushButton* _circularButton = nullptr;
  QorDlgPushButton* _rectangularButton = nullptr;
  QorDlgPushButton* _triangularButton = nullptr;
  QorDlgPushButton* _standardButton = nullptr;
  QorDlgFrame* _radiusFrame = nullptr;
  QorSheParmRow _radiusRow;
  QorISpecObject_var _relief;
};

class QorSheModifyCornerReliefCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyCornerReliefCom)
public:
  QorSheModifyCornerReliefCom();
  ~QorSheModifyCornerReliefCom() override;
  void SetFeature(const QorISpecObject_var& iRelief) override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

private:
  void StartEdition();
  QorSheCreateCornerReliefPanel* _panel;
};

QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditCornerReliefCom)

// The recognition of a solid from a picked face; a part without sheet-metal parameters gets them
// from the thickness measured on the solid.
class QorSheAutoCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheAutoCom)
public:
  QorSheAutoCom();
  ~QorSheAutoCom() override;
  void BuildGraph() override;

  bool IsFaceOfBody(void*);
  bool CreateFeature(void*);

  // The thickness a part without parameters is given when the solid's cannot be measured; the
  // bend radius is twice the thickness.
  static constexpr double kDefaultThickness = 2.0;

private:
  QorPathElementAgent* _faceAgent;
};
