#pragma once
// The stamp commands: the stamp panel "StampPanel", the modification commands of the stamp kinds, the
// two creation bases (placed by a pick on the part, or following a sketch) with the eight kinds, the
// stamp edit command and the stamp's edit, component and navigation extensions.
#pragma GCC visibility push(default)
#include "QorSheFeatureCom.h"

#include "QorIPunch.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

#include <functional>

class QorBrpScope;
class QorCell;

// ---------------------------------------------------------------------------------------------------
// The stamp panel: the controls of the punch's kind, built once per command run.

class QorSheCreateStampPanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateStampPanel)
public:
  QorSheCreateStampPanel();
  ~QorSheCreateStampPanel() override;

  void SetPunch(const QorISpecObject_var& iPunch) { _punch = iPunch; }
  void Build();
  void SetBend(const QorISpecObject_var& iObject);
  void SetSketch(const QorISpecObject_var& iObject);
  void SetBody(const QorISpecObject_var& iObject);
  void SetEdge(const QorISpecObject_var& iObject);
  void SetCuttingFaces(const QorISpecObject_var& iPunch);
  void SetOpenedFaces(const QorISpecObject_var& iPunch);
  // The obround end shape is asked for (curve stamp); 0 without check button.
  int IsObroundChecked() const;

  void LimitsChanged(QorCommand*, QorNotification*, void*);
  void BodySelected(QorCommand*, QorNotification*, void*);
  void CuttingFacesSelected(QorCommand*, QorNotification*, void*);
  void OpenedFacesSelected(QorCommand*, QorNotification*, void*);
  void EdgeSelected(QorCommand*, QorNotification*, void*);
  QorCallback GetAngleCallback() const { return _angleCB; }

private:
  QorDlgLabel* Label(QorDialog* iParent, const char* iName, int iRow);
  // The row of the punch's parameter that iParm gives.
  QorSheParmRow PunchRow(QorDialog* iParent, int iRow, const char* iLabel, const char* iSpinner,
                         int (QorIPunch::*iParm)(QorISpecObject_var&));
  QorDlgFrame* SubFrame(const char* iName, int iRow);
  void SetAlias(QorDialog* iControl, const QorISpecObject_var& iObject);
  void SetFaceCount(QorDlgSelectorList* iList, const QorListValQorISpecObject_var& iFaces);
  // The count of the punch's faces that iFaces lists, in the list.
  void SetFaces(QorDlgSelectorList* iList, const QorISpecObject_var& iPunch,
                int (QorIPunch::*iFaces)(QorListValQorISpecObject_var&));

  QorDlgFrame* _endLineFrame = nullptr;
  QorDlgFrame* _parametersFrame = nullptr;
  QorSheParmRow _length1Row, _length2Row, _heightRow, _radius1Row, _radius2Row, _angle1Row, _angle2Row;
  QorIRweParm_var _watchedAngle;
  QorCallback _angleCB = 0;
  QorDlgFrame* _bendFrame = nullptr;
  QorDlgLabel* _bendLabel = nullptr;
  QorDlgEditor* _bendEditor = nullptr;
  QorDlgFrame* _sketchFrame = nullptr;
  QorDlgLabel* _sketchLabel = nullptr;
  QorDlgEditor* _sketchEditor = nullptr;
  QorDlgLabel* _bodyLabel = nullptr;
  QorDlgSelectorList* _bodyList = nullptr;
  QorDlgLabel* _cuttingFacesLabel = nullptr;
  QorDlgSelectorList* _cuttingFacesList = nullptr;
  QorDlgLabel* _openedFacesLabel = nullptr;
  QorDlgSelectorList* _openedFacesList = nullptr;
  QorDlgLabel* _edgeLabel = nullptr;
  QorDlgSelectorList* _edgeList = nullptr;
  QorDlgFrame* _positionFrame = nullptr;
  QorDlgLabel* _iconLabel = nullptr;
  QorDlgCheckButton* _obroundButton = nullptr;
  QorISpecObject_var _punch;
  QorIParmPublisher* _publisher = nullptr;  // the part, while building
};

// ---------------------------------------------------------------------------------------------------
// Modification of the stamps positioned on a support point.

// What the stamp modify commands share: the stamp, its punch and the stamp panel. OK checks the punch's
// values, then updates the punch; Cancel restores the context and undoes the command.
class QorSheModifyPunchCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyPunchCom)
public:
  QorSheModifyPunchCom(const char* iName, QorSheAxisAgent* iAxis);
  ~QorSheModifyPunchCom() override;
  int Cancel(QorCommand*, QorNotification*) override;

  void SetFeature(const QorISpecObject_var& iStamp) override;
  const QorISpecObject_var& GetStamp() const { return _feature; }
  const QorISpecObject_var& GetPunch() const { return _punch; }
  QorSheCreateStampPanel* GetPanel() const { return _panel; }
  // Called by Cancel with the punch's values still those the user left (before any undo).
  void SetCancelHook(std::function<void(const QorISpecObject_var&)> iHook) { _cancelHook = std::move(iHook); }

  bool HasPunch(void*) { return bool(_punch); }
  bool CheckPunch(void*);
  bool UpdatePunch(void*);

protected:
  bool IsEditing() const override { return bool(_punch); }
  // The initial state and the modify state "ModifState2": the command ends undone when iCanEdit answers false.
  QorDialogState* BeginPunchGraph(QorDiaMethod iCanEdit);
  // OK updates the punch once its values passed iOkCheck's check, Cancel undoes.
  void EndPunchGraph(QorDialogState* iModify, QorDiaCondition* iOkCheck);
  // Saves the context, emptying the selection first when asked, builds the panel and shows the axis.
  void InitModification(bool iEmptySelection);
  void ShowStampingAxis();
  // The stamping axis agent at the punch's axis, shown.
  void PlaceStampingAxis();
  void HighlightStamp();
  // What the kind shows of the punch's sketch while it is edited.
  virtual void ShowPunchSketch(int iShow) = 0;
  // What the kind gives the panel beside the punch.
  virtual void FillPanel() = 0;
  // What Cancel hides beside the panel.
  virtual void HideAgents() = 0;

  QorSheAxisAgent* _axisAgent;
  QorSheCreateStampPanel* _panel;
  unsigned char _checked = 0;
  QorISpecObject_var _punch;
  std::function<void(const QorISpecObject_var&)> _cancelHook;
};

class QorSheModifyStampCom : public QorSheModifyPunchCom {
  QOR_DECLARE_CLASS(QorSheModifyStampCom)
public:
  QorSheModifyStampCom();
  ~QorSheModifyStampCom() override;
  // The kind's file, then this base's.
  QorString GetResourceFilename(int iIndex) override;

  QorSheAxisAgent* GetAxisAgent() const { return _axisAgent; }
  bool MovePunch(void*);

protected:
  void ShowPunchSketch(int iShow) override;
  void FillPanel() override;
  void HideAgents() override;
  // The initial and modify states, with the support, OK and Cancel agents and the panel.
  QorDialogState* BeginPositionedGraph();

  QorPathElementAgent* _supportAgent;
  QorISpecObject_var _die;
};

class QorSheModifyPointStampCom : public QorSheModifyStampCom {
  QOR_DECLARE_CLASS(QorSheModifyPointStampCom)
public:
  QorSheModifyPointStampCom();
  void BuildGraph() override;
};

// Bridge: oriented along a straight edge of the part, turned by the orientation angle.
class QorSheModifyBridgeStampCom : public QorSheModifyStampCom {
  QOR_DECLARE_CLASS(QorSheModifyBridgeStampCom)
public:
  QorSheModifyBridgeStampCom();
  ~QorSheModifyBridgeStampCom() override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  bool MoveAndShowDirection(void*);
  bool OnAngleChange(void*);
  bool PickEdge(void*);
  QorSheAxisAgent* GetDirectionAgent() const { return _directionAgent; }
  // The arrow's direction for an edge direction e, a stamping direction a and an angle in degrees:
  // sin(angle) n + cos(angle) e, n the normalised e x a; false when e x a is null.
  static bool ArrowDirection(const QorMathDirection& iEdge, const QorMathDirection& iAxis, double iDegrees,
                             QorMathDirection& oDirection);

protected:
  void ShowEdgeDirection();
  void StartEdgeCommand();
  // The punch's edge when it is a line not parallel to the stamping axis (its direction given).
  bool EdgeDirection(const QorISpecObject_var& iEdge, QorMathDirection& oDirection);
  virtual void ResetEdgeAgents();

  QorPathElementAgent* _edgeAgent;
  QorSheAxisAgent* _directionAgent = nullptr;
  QorDialogAgent* _angleAgent;
};

// User stamp: the bridge's edge and angle, and a punch body, cutting faces and opened faces picked in
// any document.
class QorSheModifyUserStampCom : public QorSheModifyBridgeStampCom {
  QOR_DECLARE_CLASS(QorSheModifyUserStampCom)
public:
  QorSheModifyUserStampCom();
  ~QorSheModifyUserStampCom() override;
  void BuildGraph() override;

  bool PickBody(void*);
  bool PickCuttingFace(void*);
  bool PickOpenedFace(void*);

protected:
  void ResetEdgeAgents() override;

private:
  QorISpecObject_var PickedFace(QorOtherDocumentAgent* iAgent);
  // The face picked by the agent added to the punch's cutting faces (or opened faces); both agents re-armed.
  void TakeFace(QorOtherDocumentAgent* iAgent, QorDialogAgent* iNotification, int iCutting);
  QorOtherDocumentAgent* _bodyAgent;
  QorOtherDocumentAgent* _cuttingFacesAgent;
  QorOtherDocumentAgent* _openedFacesAgent;
  QorDialogAgent* _bodyNotification;
  QorDialogAgent* _cuttingFacesNotification;
  QorDialogAgent* _openedFacesNotification;
  QorDialogAgent* _edgeNotification;
};

// ---------------------------------------------------------------------------------------------------
// Modification of the stamps made from a sketch.

class QorSheModifySketchStampCom : public QorSheModifyPunchCom {
  QOR_DECLARE_CLASS(QorSheModifySketchStampCom)
public:
  QorSheModifySketchStampCom();
  ~QorSheModifySketchStampCom() override;
  // The kind's file, then this base's.
  QorString GetResourceFilename(int iIndex) override;
  QorSheAxis* GetAxis() const { return static_cast<QorSheAxis*>(_axisAgent); }
  bool InvertOrientation(void*);

protected:
  void ShowPunchSketch(int iShow) override;
  void FillPanel() override;
  void HideAgents() override;
  // The chart shared by the sketch kinds; the curve stamp adds its limits transition.
  void BuildSketchGraph(QorDialogAgent* iLimits, QorDiaCondition* iOkCheck);

  QorDialogAgent* _axisSelection1;
  QorDialogAgent* _axisSelection2;
};

class QorSheModifyCurveStampCom : public QorSheModifySketchStampCom {
  QOR_DECLARE_CLASS(QorSheModifyCurveStampCom)
public:
  QorSheModifyCurveStampCom();
  ~QorSheModifyCurveStampCom() override;
  void BuildGraph() override;
  bool CountLimitsChange(void*);
  bool ApplyLimitsOption(void*);
  int GetLimitsSign() const { return _limitsSign; }

private:
  QorDialogAgent* _limitsAgent;
  int _limitsSign = 1;
};

class QorSheModifySurfaceStampCom : public QorSheModifySketchStampCom {
  QOR_DECLARE_CLASS(QorSheModifySurfaceStampCom)
public:
  QorSheModifySurfaceStampCom();
  void BuildGraph() override;
};

// ---------------------------------------------------------------------------------------------------
// Creation.

// The values a kind remembers for the whole process, and which of them it sets.
struct QorSheStampValues {
  enum Column { Height = 1, Radius1 = 2, Radius2 = 4, Angle1 = 8, Angle2 = 16, Length1 = 32, Length2 = 64, Limits = 128 };
  int columns;
  double height, radius1, radius2, angle1, angle2, length1, length2;
  int limitsOption;
  // Copies the columns into the punch / reads them back from it.
  void Apply(const QorISpecObject_var& iPunch) const;
  void Remember(const QorISpecObject_var& iPunch);
};

// Hands a stamp to a modification command of either base.
void QorSheSetStampOf(QorStateCommand* iModify, const QorISpecObject_var& iStamp);

// What the creation commands of both bases share: the kind's type and remembered values, the
// modification sub-command (its cancelled end undoes the command), the rolled-reference-wall check.
class QorSheCreatePunchCom : public QorSheStateCom {
  QOR_DECLARE_CLASS(QorSheCreatePunchCom)
public:
  // iBase: the class of the kind's base, whose resource file follows the kind's.
  QorSheCreatePunchCom(const char* iName, const char* iBase, int iType, QorSheStampValues* iValues,
                       QorStateCommand* iModify);
  ~QorSheCreatePunchCom() override;
  QorString GetResourceFilename(int iIndex) override;
  int Activate(QorCommand*, QorNotification*) override { return 0; }
  int Desactivate(QorCommand*, QorNotification*) override { return 0; }
  int Cancel(QorCommand*, QorNotification*) override;

  bool CheckPreconditions(void*);
  // Whether the sub-command ended with the type given (1: cancelled).
  bool IsSubCommandEnd(void* iType);
  virtual bool CreateStamp(void*) = 0;
  QorStateCommand* GetModifyCommand() const { return _modify; }

protected:
  const char* _base;
  QorStateCommand* _modify;
  QorISpecObject_var _punch;
  QorISpecObject_var _stamp;
  int _type;
  QorSheStampValues* _values;
};

// The kinds placed by a pick on a face of the part, optionally with a point or one or two edges.
class QorSheCreateStampCom : public QorSheCreatePunchCom {
  QOR_DECLARE_CLASS(QorSheCreateStampCom)
public:
  QorSheCreateStampCom(const char* iName, int iType, int iSupportMode, QorSheStampValues* iValues,
                       QorStateCommand* iModify);
  ~QorSheCreateStampCom() override;
  void BuildGraph() override;

  bool HasFailed(void*) { return _failed != 0; }
  bool CreateStamp(void*) override;
  int BuildStampFromSelection(int iType, QorISpecObject_var& oPunch, QorISpecObject_var& oStamp, int* iSupportMode);

  const QorISpecObject_var& GetSupport() const { return _support; }

  // Placement.
  void PlaceOnPoint(const QorISpecObject_var& iStamp, const QorISpecObject_var& iPoint, QorISpecObject_var& ioFace,
                    QorISpecObject_var& oPlane, QorISpecObject_var& oSketch);
  void PlaceFromEdges(const QorISpecObject_var& iStamp, const QorMathPoint& iPoint, const QorISpecObject_var& iEdge1,
                      const QorISpecObject_var& iEdge2, QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                      QorISpecObject_var& oSketch);
  void PlaceAtPickedPoint(const QorISpecObject_var& iStamp, const QorMathPoint& iPoint, QorISpecObject_var& ioFace,
                          QorISpecObject_var& oPlane, QorISpecObject_var& oSketch);
  void PlaceWithoutPick(const QorISpecObject_var& iStamp, QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                        QorISpecObject_var& oSketch);
  virtual void CreatePositioningSketch(const QorISpecObject_var& iStamp, const QorMathPoint& iPosition,
                                       QorISpecObject_var& ioFace, QorISpecObject_var& oPlane,
                                       QorISpecObject_var& oSketch);
  static void ProjectOnSupport(const QorISpecObject_var& iFace, const QorMathPoint& iPoint, QorMathPoint& oPoint);
  static void ProjectOnSupportWithNormal(const QorISpecObject_var& iFace, const QorMathPoint& iPoint,
                                         QorMathPoint& oPoint, QorMathDirection& oNormal);
  static void IsBendFace(QorCell* iFace, QorBrpScope* iScope, bool& oBendFace);

protected:
  QorFeatureImportAgent* _surfaceAgent;
  QorFeatureImportAgent* _pointAgent;
  QorFeatureImportAgent* _edge1Agent;
  QorFeatureImportAgent* _edge2Agent;
  QorDialogAgent* _errorAgent;
  unsigned char _failed = 0;
  QorISpecObject_var _support;
  int _supportMode;
};

// The kinds that follow a sketch lying on a face of the part.
class QorSheCreateSketchStampCom : public QorSheCreatePunchCom {
  QOR_DECLARE_CLASS(QorSheCreateSketchStampCom)
public:
  QorSheCreateSketchStampCom(const char* iName, int iType, bool iSingleBody, QorSheStampValues* iValues,
                             QorStateCommand* iModify);
  ~QorSheCreateSketchStampCom() override;
  void BuildGraph() override;

  void CreateSketchStamp(int iType, QorISpecObject_var& oPunch, QorISpecObject_var& oStamp);
  bool CreateStamp(void*) override;
  virtual bool CheckSketch(void*);

protected:
  QorPathElementAgent* _sketchAgent;
  bool _singleBody;
};

QOR_SHE_DECLARE_COMMAND(QorSheCreatePointStampCom, QorSheCreateStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateExtrudedHoleCom, QorSheCreateStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateBridgeStampCom, QorSheCreateStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateStiffnessStampCom, QorSheCreateStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateUserStampCom, QorSheCreateStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateCurveStampCom, QorSheCreateSketchStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateSurfaceStampCom, QorSheCreateSketchStampCom)
QOR_SHE_DECLARE_COMMAND(QorSheCreateLouverStampCom, QorSheCreateSketchStampCom)

// Editing a stamp: the modification command of its punch's kind under the part-design edit command.
QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditStampCom)
#pragma GCC visibility pop
