#pragma once
// Editing an area: the edit command on the area panel in edit mode (name, type, position, rotation, height,
// display flags) with its contour sub-commands: add (the contour add command), remove and show (a list of the
// area's contours, the ones chosen highlighted). Nothing reaches the area before the panel is applied: added
// contours are collected (their products exist already and go again on cancel), removed ones only hidden.
#include "Plantpick/QorArrEditCmd.h"
#include "Plantitf/QorILayoutArea.h"
#include "QorArrContourAddCmd.h"
#include "QorArrElementListPanel.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorIRouContour.h"
#include "Plantutil/QorArrAgents.h"

#include <vector>

// The contour remove (iRemove) and show commands: twins on the element list panel.
class QOR_VISIBLE_FOR_TESTS QorArrContourListCmd : public QorStateCommand {
  QOR_DECLARE_CLASS(QorArrContourListCmd)
public:
  QorArrContourListCmd(const char* iName, int iRemove, const QorILayoutArea_var& iArea);
  ~QorArrContourListCmd() override;
  QorString GetResourceFilename(int iIndex) override;
  void BuildGraph() override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Desactivate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;
  void SetRemovedContours(const QorListValQorIRouContour_var& iContours) { _removed = iContours; }
  void GetRemovedContours(QorListValQorIRouContour_var& oContours) const { oContours = _removed; }
  QorArrElementListPanel* GetPanel() const { return _panel; }

private:
  bool IsContourOfArea();
  void UpdateHighlightedContours();
  void HighlightArea();
  int _remove;
  QorILayoutArea_var _area;
  QorCSO* _highlight = nullptr;
  QorDialogAgent* _panelOK = nullptr;
  QorDialogAgent* _panelCancel = nullptr;
  QorDialogAgent* _panelClose = nullptr;
  QorDialogAgent* _panelListSelect = nullptr;
  QorPathElementAgent* _selectContour = nullptr;
  QorArrElementListPanel* _panel = nullptr;
  QorListValQorIRouContour_var _removed;
  QorArrErrCommand* _errorCommand = nullptr;
};

class QOR_VISIBLE_FOR_TESTS QorArrContourRemoveCmd : public QorArrContourListCmd {
  QOR_DECLARE_CLASS(QorArrContourRemoveCmd)
public:
  QorArrContourRemoveCmd();
  explicit QorArrContourRemoveCmd(const QorILayoutArea_var& iArea);
  ~QorArrContourRemoveCmd() override;
};

class QOR_VISIBLE_FOR_TESTS QorArrContourShowCmd : public QorArrContourListCmd {
  QOR_DECLARE_CLASS(QorArrContourShowCmd)
public:
  QorArrContourShowCmd();
  explicit QorArrContourShowCmd(const QorILayoutArea_var& iArea);
  ~QorArrContourShowCmd() override;
};

class QOR_VISIBLE_FOR_TESTS QorLayoutAreaEditCmd : public QorArrEditCmd {
  QOR_DECLARE_CLASS(QorLayoutAreaEditCmd)
public:
  QorLayoutAreaEditCmd();
  explicit QorLayoutAreaEditCmd(const QorISpecObject_var& iArea);
  ~QorLayoutAreaEditCmd() override;
  QorString GetResourceFilename(int iIndex) override;
  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  QorDialog* CreatePanel() override;
  void BuildPanel() override;
  void ConfigureBehavior() override;
  void Clean() override;
  bool CancelPanel() override;
  bool Modify() override;
  int Deactivate() override { return 0; }

  const QorListValQorIRouContour_var& GetAddedContours() const { return _added; }
  const QorListValQorIRouContour_var& GetRemovedContours() const { return _removed; }
  const QorListValQorIRouContour_var& GetAreaContours() const { return _areaContours; }
  const std::vector<int>& GetSavedShowStates() const { return _savedShowStates; }

private:
  void ReadAreaContours();
  int SavedShowState(const QorIRouContour_var& iContour) const;
  QorLayoutAreaPanel* _areaPanel = nullptr;
  QorArrContourAddPanel* _addPanel = nullptr;
  QorILayoutArea_var _area;
  QorDialogAgent* _addAgent = nullptr;
  QorDialogAgent* _removeAgent = nullptr;
  QorDialogAgent* _showAgent = nullptr;
  QorArrContourAddCmd* _addCmd = nullptr;
  QorArrContourRemoveCmd* _removeCmd = nullptr;
  QorArrContourShowCmd* _showCmd = nullptr;
  QorListValQorIRouContour_var _added, _removed, _areaContours;
  std::vector<int> _addedFlags, _savedShowStates;
};
