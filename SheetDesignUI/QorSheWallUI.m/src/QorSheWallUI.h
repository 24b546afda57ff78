#pragma once
// The wall command of the workshop's "Wall" header, its modify sub-command and the wall panel
// "WallPanel" (shared with the wall normal to a face and the wall on edge).
#include "QorSheFeatureCom.h"

#include "Dlgpanel/QorDlgControls.h"
#include "Dlgpanel/QorDlgDialog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorPartDesignUI/QorPrtUICommands.h"

class QorSheCreateWallPanel : public QorShePanel {
  QOR_DECLARE_CLASS(QorSheCreateWallPanel)
public:
  QorSheCreateWallPanel();
  ~QorSheCreateWallPanel() override;
  void SetWall(const QorISpecObject_var& iWall) { _wall = iWall; }
  void SetLengthParameter(const QorIRweParm_var& iParm);
  void Build();
  void LengthChanged();
  void AngleChanged();
  void InvertPushed(QorCommand*, QorNotification*, void*);
  void ReversePushed(QorCommand*, QorNotification*, void*);
  void SendToFather(QorNotification* iNotification) { QorSheSendToFather(this, iNotification); }

private:
  QorDlgFrame* _dimensionFrame = nullptr;
  QorSheParmRow _lengthRow, _angleRow;
  QorSheFollowedParm _length, _angle;
  QorDlgPushButton* _invertButton = nullptr;
  QorDlgPushButton* _reverseButton = nullptr;
  QorISpecObject_var _wall;
};

class QorSheModifyWallCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyWallCom)
public:
  QorSheModifyWallCom();
  ~QorSheModifyWallCom() override;
  void SetFeature(const QorISpecObject_var& iWall) override;
  int Activate(QorCommand*, QorNotification*) override;
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  bool InvertAxis(void*);
  bool ApplyAngle(void*);
  int GetOrientation() const { return _orientation; }
  QorSheAxis* GetAxis() const { return _axis; }

private:
  void StartEdition();
  void RefreshDimensions();
  void PrepareUpdate() override;

  QorSheAxis* _axis;
  QorDialogAgent* _axisClickAgent;
  QorSheCreateWallPanel* _panel;
  QorDialogAgent* _invertAgent;
  QorDialogAgent* _angleAgent;
  int _orientation = 1;
};

class QorSheCreateWallCom : public QorSheCreateFeatureCom {
  QOR_DECLARE_CLASS(QorSheCreateWallCom)
public:
  QorSheCreateWallCom();
  bool CheckPick(void*) override;
  bool CreateFeature(void*) override;
};

// The modify sub-command of the wall normal to a face: the wall panel with the length and angle
// spinners, the direction arrow and a handle on the far side of the rectangle profile, which follows
// every change. The side the profile rises on is remembered for the whole process.
class QorSheModifyWallPerCom : public QorSheModifyFeatureCom {
  QOR_DECLARE_CLASS(QorSheModifyWallPerCom)
public:
  QorSheModifyWallPerCom();
  ~QorSheModifyWallPerCom() override;
  int Activate(QorCommand*, QorNotification*) override;
  // The panel stays up while the command is suspended.
  int Desactivate(QorCommand*, QorNotification*) override { return 0; }
  int Cancel(QorCommand*, QorNotification*) override;
  void BuildGraph() override;

  void SetProjectedEdge(int iEdge) { _projectedEdge = iEdge; }
  void SetLengthParameter(const QorIRweParm_var& iParm) { _length = iParm; }
  void SetEdgeLength(double iLength) { _edgeLength = iLength; }
  void SetProfileLines(int iLine1, int iLine2, int iLine3)
  {
    _lines[0] = iLine1;
    _lines[1] = iLine2;
    _lines[2] = iLine3;
  }
  // The ends of the projected edge in sketch coordinates, ordered along the edge.
  void SetExtremities(double iU1, double iV1, double iU2, double iV2)
  {
    _ends[0] = iU1;
    _ends[1] = iV1;
    _ends[2] = iU2;
    _ends[3] = iV2;
  }
  void SetMidPoint(const QorMathPoint& iPoint) { _mid = iPoint; }
  void SetDirections(const QorMathDirection& iRising, const QorMathDirection& iAlong)
  {
    _rising = iRising;
    _along = iAlong;
  }
  void SetFeature(const QorISpecObject_var& iWall) override;

  // Takes the wall's sketch: whether there is one.
  bool TakeSketch(void*);
  bool ApplyLength(void*);
  bool ApplyAngle(void*);
  bool InvertThickness(void*);
  bool ReverseSide(void*);
  void ExtremityMoved(QorCommand*, QorNotification*, void*);

  // The process-wide side: profiles rise against the face's normal side when set.
  static bool IsReversed();
  static void SetReversed(bool iReversed);
  QorSheTranslator* GetTranslator() const { return _translator; }
  const QorMathDirection& GetRisingDirection() const { return _rising; }

private:
  void StartEdition();
  void PrepareUpdate() override;
  void RecomputeProfile();
  void PlaceExtremityManipulator();
  double LengthValue() const;

  QorDialogAgent* _lengthAgent;
  QorDialogAgent* _angleAgent;
  QorSheAxis* _axis;
  QorDialogAgent* _axisClickAgent;
  QorSheCreateWallPanel* _panel;
  QorDialogAgent* _invertAgent;
  QorDialogAgent* _reverseAgent;
  QorSheTranslator* _translator = nullptr;
  int _projectedEdge = 0;
  QorIRweParm_var _length;
  double _ends[4] = {0., 0., 0., 0.};
  double _edgeLength = 0.;
  int _lines[3] = {0, 0, 0};
  QorMathPoint _mid;
  QorMathDirection _rising{1., 0., 0.};
  QorMathDirection _along{1., 0., 0.};
  QorISpecObject_var _sketch;
};

// The command of the workshop's "WallPer" header: a straight edge of a wall picked, a new wall rises
// from it on a rectangle sketched on a plane through the edge at an angle to the wall's face.
class QorSheCreateWallPerCom : public QorSheCreateFeatureCom {
  QOR_DECLARE_CLASS(QorSheCreateWallPerCom)
public:
  QorSheCreateWallPerCom();
  bool CheckPick(void*) override;
  bool CreateFeature(void*) override;

private:
  bool AnalyseEdge();
  void BuildProfile(const QorISpecObject_var& iPart, QorISpecObject_var& oPlane, QorISpecObject_var& oSketch);
  QorSheModifyWallPerCom* Modify() const { return static_cast<QorSheModifyWallPerCom*>(_modify); }

  QorMathPoint _start, _end;  // of the picked edge
  QorISpecObject_var _edgeFeature;
  QorISpecObject_var _faceFeature;
  QorISpecObject_var _wall;
};

// Editing a wall from the tree: the wall's modify sub-command under the part-design edit command.
QOR_SHE_DECLARE_EDIT_COMMAND(QorSheEditWallCom)
