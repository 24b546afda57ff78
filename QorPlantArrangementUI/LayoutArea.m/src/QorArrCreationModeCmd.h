#pragma once
// The creation modes shared by the area command and the contour add command: a state command whose panel
// chooses the mode (1 rectangle by position, 2 rectangle by two corners, 3 boundary around an inside point,
// 4 boundaries picked one by one), with the agents, states and transitions of the four modes and the
// displays that follow the pointer. What is created is the subclass's: it answers the hooks below.
#include "Kernbase/QorDictionary.h"
#include "Plantutil/QorArrAgents.h"
#include "QorIRouLineConnector.h"
#include "QorLayoutAreaPanels.h"

class QOR_VISIBLE_FOR_TESTS QorArrCreationModeCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorArrCreationModeCmd)
public:
  QorArrCreationModeCmd(const QorString& iName, int iBehavior, QorCommandMode iMode);
  ~QorArrCreationModeCmd() override;
  // The selected boundaries of mode 4 so far.
  const QorListValQorIRouLineConnector_var& GetSelectedBoundaries() const { return _selected; }

protected:
  // The panel choosing the mode and holding the lengths (metres).
  virtual QorArrContourAddPanel* ModePanel() const = 0;
  // The plane the points are indicated on.
  virtual QorMathPlane CreationPlane() = 0;
  // Whether the placed rectangle keeps the current axis (its rubber display then hides its axis).
  virtual bool KeepsAxis() const { return false; }
  // Before anything is created: the panel's values become the settings (area) or nothing (contour).
  virtual void StoreSettings() {}
  // What the subclass makes; false when there is no product or axis to make it in (nothing done).
  virtual bool CreateFromLoop(const QorListValQorIRouLineConnector_var& iConnectors) = 0;
  virtual bool CreateRectangle(const QorMathPoint& iCentre, const QorMathPoint& iAnchor, double iX, double iY) = 0;
  // After each creation attempt.
  virtual void Finished() {}

  // The agents, states and transitions of the four modes; the initial state is "stSwitchMode".
  void BuildModeGraph();
  void CleanUpCreationMode();
  void HideDisplays();

  QorDialogState* _switchMode = nullptr;
  QorDialogState* _modeStates[5] = {};  // stBoundedInside, stRectCorner1, stRectCorner2, stRectPosition, stBoundedSelect
  QorDialogAgent* _modeChange = nullptr;
  QorArrSnapIndicationAgent* _rectPosition = nullptr;
  QorArrSnapIndicationAgent* _rectCorner1 = nullptr;
  QorArrSnapIndicationAgent* _rectCorner2 = nullptr;
  Qor3DIndicationAgent* _boundedInsidePt = nullptr;
  QorArrPathElementAgent* _selectBoundary = nullptr;
  QorArrPathElementAgent* _selectEnd = nullptr;
  QorDialogAgent* _doubleClickEnd = nullptr;
  QorArrLoopStartSymbolDA* _loopStartSymbol = nullptr;
  QorArrRubberbandLineDA* _selectPath = nullptr;
  QorArrRubberRectangleDA* _rubberRectangle = nullptr;
  int _mode = 0;
  unsigned char _modeChanged = 0;
  int _modifierHeld = 0;
  QorMathPoint _corner1, _corner2;
  QorListValQorIRouLineConnector_var _selected;

private:
  bool IsCreationMode(int iMode);
  void ChangeCreationMode(QorCommand* iSender, QorNotification* iNotification, void* iData);
  bool IsSelectedLoopValid();
  bool CreateFromCenter();
  bool GetRectCorner1();
  bool UpdateRubberbandRectangle();
  bool GetRectCorner2();
  bool UpdateRubberRectPosition();
  bool GetRectPosition();
  bool GetBoundarySelect();
  bool CreateFromSelects();
  void AdvanceAxisPosition(int iModifiers);
  void ResetSelection();
};
