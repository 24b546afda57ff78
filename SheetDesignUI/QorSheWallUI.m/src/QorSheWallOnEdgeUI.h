#pragma once
// The wall on edge: its creation command (started by class name), its panel, its modify sub-command
// with the outline agent and the extremity markers, and its edit command.
#include "QorSheFeatureCom.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

#include <vector>

class QorIWallOnEdge_var;

#pragma GCC visibility push(default)
// The notifications only the wall-on-edge panel sends.
QOR_SHE_SUB_NOTIFICATION(QorSheModifyHeightNotification)
QOR_SHE_SUB_NOTIFICATION(QorSheSelectCotationIconNotification)
QOR_SHE_SUB_NOTIFICATION(QorSheSelectReferenceIconNotification)
QOR_SHE_SUB_NOTIFICATION(QorSheCheckBendOnFlyNotification)

class QorSheCreateWallOnEdgePanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateWallOnEdgePanel)
public:
  QorSheCreateWallOnEdgePanel();
  void SetWallOnEdge(const QorISpecObject_var& iFeature) { _feature = iFeature; }
  void Build();
  // The dimension mode (the feature's "OML": 0 or 1), the reference mode ("RefCotation": the icon's
  // index 0, 1 or 2) and the with-bend button's state (0x40000 on, 0x80000 off).
  int GetDimensionMode() const { return _dimensionMode; }
  int GetReferenceMode() const { return _referenceMode; }
  int GetBendState() const;

  void DimensionIconSelected(QorCommand*, QorNotification*, void*);
  void ReferenceIconSelected(QorCommand*, QorNotification*, void*);
  void SketchDirectionPushed(QorCommand*, QorNotification*, void*);
  void MatterSidePushed(QorCommand*, QorNotification*, void*);
  void BendChanged(QorCommand*, QorNotification*, void*);
  void SendToFather(QorNotification* iNotification) { QorSheSendToFather(this, iNotification); }

private:
  void ShowDimensionMode();
  void ShowReferenceMode();
  void ShowBendState();
  void Unfollow();
  // A parameter's row whose changes call iSend, the parameter followed.
  void FollowedRow(QorSheParmRow& oRow, QorSheFollowedParm& oFollowed, const QorISpecObject_var& iParm,
                   QorDlgFrame* iParent, int iRow, const char* iLabel, const char* iSpinner,
                   void (QorSheCreateWallOnEdgePanel::*iSend)());
  void HeightChanged();
  void LengthChanged();
  void AngleChanged();

  QorDlgFrame* _generalFrame = nullptr;
  QorDlgFrame* _sketchFrame = nullptr;
  QorDlgFrame* _heightFrame = nullptr;
  QorSheParmRow _heightRow, _length1Row, _length2Row, _angleRow;
  QorDlgFrame* _constraintsFrame = nullptr;
  QorDlgIconBox* _cotationIcons = nullptr;
  QorDlgPushButton* _omlButton = nullptr;
  QorDlgPushButton* _imlButton = nullptr;
  QorDlgIconBox* _referenceIcons = nullptr;
  QorDlgPushButton* _referenceButtons[3] = {nullptr, nullptr, nullptr};
  QorDlgFrame* _characteristicsFrame = nullptr;
  QorDlgFrame* _angleFrame = nullptr;
  QorDlgPushButton* _sketchDirectionButton = nullptr;
  QorDlgPushButton* _matterSideButton = nullptr;
  QorDlgFrame* _modeFrame = nullptr;
  QorDlgCheckButton* _withBendButton = nullptr;
  QorSheFollowedParm _height, _length1, _length2, _angle;
  int _dimensionMode = 0;
  int _referenceMode = 0;
  QorISpecObject_var _feature;
};

// Draws the wall's outline over the support edge (four segments) while the values change.
class QorSheWallOnEdgeAgent : public QorSheObjectAgent {
public:
  QorSheWallOnEdgeAgent();
  ~QorSheWallOnEdgeAgent() override;
  void SetFeature(const QorISpecObject_var& iFeature);
  void Initialize() override;
  void Refresh();
  Qor3DRep* BuildSpec3DRep() override;
  // Four segments A-B, B-B', B'-A', A'-A as 24 doubles; empty without a feature or a support edge.
  const std::vector<double>& GetOutline() const { return _outline; }
  void ComputeOutline();

private:
  void Subscribe(int iOn);
  QorISpecObject_var _feature;
  std::vector<double> _outline;
  QorSheFollowedParms _followed;
};

class QorSheModifyWallOnEdgeCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyWallOnEdgeCom)
public:
  QorSheModifyWallOnEdgeCom();
  ~QorSheModifyWallOnEdgeCom() override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;
  void SetFeature(const QorISpecObject_var& iFeature) override;

  bool TakeSelectedEdges(void*);
  bool TakePickedEdge(void*);
  bool ApplyHeight(void*);
  bool ApplyLength(void*);
  bool ApplyAngle(void*);
  bool InvertMatterSide(void*);
  bool ReverseSketchDirection(void*);
  bool ApplyDimensionMode(void*);
  bool ApplyReferenceMode(void*);
  bool ApplyBendState(void*);
  // Refuses a height that adds nothing, else the update.
  bool Validate(void*) override;

  QorSheAxis* GetAxis() const { return _axis; }
  QorSheWallOnEdgeAgent* GetOutlineAgent() const { return _outline; }
  QorSheTranslator* GetMarker(int iIndex) const { return iIndex == 1 ? _marker1 : _marker2; }

private:
  void StartEdition();
  void PrepareUpdate() override;
  void SetSupportEdge(QorBaseUnknown* iEdge);
  void EdgeTaken();
  void PlaceAxis();
  // Gives the wall on edge's data the change, redraws the outline (and places the axis again when
  // asked) and re-arms the agent.
  void ChangeOutline(QorDialogAgent* iAgent, bool iPlaceAxis,
                     const std::function<void(const QorIWallOnEdge_var&)>& iChange);
  void PlaceExtremityMarkers();
  void ReleaseMarkers();
  void RefreshOKSensitivity();
  double AdjustedHeight(double iHeight) const;

  QorPathElementAgent* _edgeAgent;
  QorDialogAgent* _heightAgent;
  QorDialogAgent* _lengthAgent;
  QorDialogAgent* _angleAgent;
  QorSheAxis* _axis;
  QorDialogAgent* _axisClickAgent;
  QorSheCreateWallOnEdgePanel* _panel;
  QorDialogAgent* _matterSideAgent;
  QorDialogAgent* _sketchDirectionAgent;
  QorDialogAgent* _dimensionAgent;
  QorDialogAgent* _referenceAgent;
  QorDialogAgent* _bendAgent;
  QorSheWallOnEdgeAgent* _outline;
  QorSheTranslator* _marker1 = nullptr;
  QorSheTranslator* _marker2 = nullptr;
  QorMathPoint _axisOrigin;
  QorMathDirection _axisDirection{1., 0., 0.};
  double _thickness = 0.;
};

class QorSheCreateWallOnEdgeCom : public QorSheCreateFeatureCom {
  QOR_DECLARE_CLASS(QorSheCreateWallOnEdgeCom)
public:
  QorSheCreateWallOnEdgeCom();
  bool CreateFeature(void*) override;
  QorSheModifyWallOnEdgeCom* GetModify() const { return static_cast<QorSheModifyWallOnEdgeCom*>(_modify); }
};

// Editing a wall on edge (in either view): its modify sub-command under the part-design edit command.
QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditWallOnEdgeCom)
