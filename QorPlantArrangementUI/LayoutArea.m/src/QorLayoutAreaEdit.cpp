// The area edit extension, its edit command and the contour remove and show commands.
#include "QorLayoutAreaEdit.h"
#include "QorArrAxisFrame.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPrism.h"
#include "QorIRouProduct.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorProductStructure/QorIAsmGraphicProperties.h"

#include <cmath>

namespace {
constexpr int StateOn = 0x40000;

// Answers false when the contour has no graphic properties, in which case oState keeps the value
// the caller gave it, or when the read fails.
bool ShowState(QorBaseUnknown* iContour, int& oState)
{
  QorIAsmGraphicProperties_var g(iContour);
  return g && SUCCEEDED(g->GetShowState(oState));
}

// Does nothing for a contour without graphic properties, so callers can pass list entries
// unchecked.
void SetShowState(QorBaseUnknown* iContour, int iState)
{
  QorIAsmGraphicProperties_var g(iContour);
  if (g) g->SetShowState(iState);
}

// Two handles on one object can be different interface pointers, so the implementations behind
// them are compared. A null matches nothing, not even another null.
bool SameObject(QorBaseUnknown* a, QorBaseUnknown* b) { return a && b && a->GetImpl() == b->GetImpl(); }
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Contour remove and show commands.

QorArrContourListCmd::QorArrContourListCmd(const char* iName, int iRemove, const QorILayoutArea_var& iArea)
    : QorStateCommand(iName, 0x10000, QorCommandModeUndefined), _remove(iRemove), _area(iArea)
{
  _errorCommand = new QorArrErrCommand(this);
  SetErrorCommand(_errorCommand);
  SetBehavior(0x10002);
  // Without a current editor _highlight stays null. The two highlight methods test for that, so
  // the command then runs without highlighting.
  if (QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor()) _highlight = editor->GetHSO();
}

// The agents and the panel exist only once BuildGraph has run, hence the null tests. The panel is
// hidden before its reference is given up.
QorArrContourListCmd::~QorArrContourListCmd()
{
  for (QorCommand* a : {(QorCommand*)_panelOK, (QorCommand*)_panelCancel, (QorCommand*)_panelClose,
                        (QorCommand*)_panelListSelect, (QorCommand*)_selectContour})
    if (a) a->Release();
  if (_panel) {
    _panel->SetVisibility(QorDlgHidden);
    _panel->Release();
  }
  if (_errorCommand) _errorCommand->RequestDelayedDestruction();
}

QorString QorArrContourListCmd::GetResourceFilename(int iIndex)
{
  // Index 0 answers this command's own name, so remove and show each have their own resources.
  // Higher indexes go to the base class shifted by one: index 1 here is index 0 there.
  return iIndex <= 0 ? GetName() : QorStateCommand::GetResourceFilename(iIndex - 1);
}

// Builds a graph with one state. A pick in the view or a selection in the list loops back to that
// state, while OK, Cancel and Close lead to a null target and end the command. The _remove flag
// picks the panel name, the panel settings and the state name, and decides whether OK collects
// anything.
void QorArrContourListCmd::BuildGraph()
{
  _panel = new QorArrElementListPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), this,
                                      _remove ? "QorArrContourRemovePanel" : "QorArrContourShowPanel", 1, _remove ? 0 : 1,
                                      _remove ? 0x40c00 : 0x40400);
  _panel->SetVisibility(QorDlgShown);
  // Makes an agent that waits for one notification from one sender. The four panel agents differ
  // only in these two and in their name.
  auto agent = [](const char* iName, QorCommand* iSender, QorNotification* iNotification) {
    auto* a = new QorDialogAgent(iName, 0, QorCommandModeUndefined);
    a->AcceptOnNotify(iSender, iNotification);
    return a;
  };
  _panelOK = agent("Panel_OK", _panel, _panel->GetDiaOKNotification());
  _panelCancel = agent("Panel_Cancel", _panel, _panel->GetDiaCANCELNotification());
  _panelClose = agent("Panel_Close", _panel, _panel->GetWindCloseNotification());
  _panelListSelect = agent("Panel_ListSelect", _panel->GetList(), _panel->GetList()->GetListSelectNotification());
  _selectContour = new QorPathElementAgent("SelectContour");
  _selectContour->AddElementType("QorIRouContour");
  _selectContour->SetBehavior(0x809000);
  QorDialogState* state = GetInitialState(_remove ? "ContourRemove" : "ContourShow");
  for (QorCommand* a : {(QorCommand*)_selectContour, (QorCommand*)_panelOK, (QorCommand*)_panelCancel,
                        (QorCommand*)_panelClose, (QorCommand*)_panelListSelect})
    state->AddDialogAgent(a);
  // A picked contour is accepted only if it belongs to the edited area, so contours of other areas
  // cannot get into the selection.
  AddTransition(state, state, AndCondition(IsOutputSetCondition(_selectContour), Condition([this] { return IsContourOfArea(); })),
                Action([this] {
                  // Picking a contour in the view toggles its line.
                  QorISpecObject_var picked(_selectContour->GetElementValue());
                  // ToggleItem changes the selection in the list, and the highlight is then
                  // rebuilt from that list. The list is thus the one record of what is chosen,
                  // whether the user works in the view or in the panel.
                  if (picked) _panel->ToggleItem(picked);
                  UpdateHighlightedContours();
                  // The agent is reset so that its condition is no longer met and the next pick
                  // counts as a new one. The other actions reset their agents for the same reason.
                  _selectContour->InitializeAcquisition();
                  return true;
                }));
  AddTransition(state, nullptr, IsOutputSetCondition(_panelOK), Action([this] {
                  if (_remove) {
                    // The list is emptied first so that it ends up as exactly the current
                    // selection. A contour marked in an earlier round and now deselected drops
                    // out: with A and B marked before and only B selected now, _removed holds B
                    // alone.
                    _removed.RemoveAll();
                    QorListValQorISpecObject_var selected;
                    _panel->GetSelectedItems(selected);
                    for (int i = 1; i <= selected.Size(); ++i)
                      if (QorIRouContour_var c = QorIRouContour_var(static_cast<QorBaseUnknown*>(selected[i]))) _removed.Append(c);
                  }
                  _panelOK->InitializeAcquisition();
                  return true;
                }));
  // Cancel and Close leave _removed as it was handed in, so an earlier choice survives a cancelled
  // round.
  AddTransition(state, nullptr, OrCondition(IsOutputSetCondition(_panelClose), IsOutputSetCondition(_panelCancel)),
                Action([this] {
                  _panelCancel->InitializeAcquisition();
                  _panelClose->InitializeAcquisition();
                  return true;
                }));
  AddTransition(state, state, IsOutputSetCondition(_panelListSelect), Action([this] {
                  UpdateHighlightedContours();
                  _panelListSelect->InitializeAcquisition();
                  return true;
                }));
}

// Goes from the contour to the prisms that use it and looks for the area among them. One contour
// can serve several prisms, so the whole list is searched and not just its first entry.
bool QorArrContourListCmd::IsContourOfArea()
{
  QorIRouContour_var contour(_selectContour->GetElementValue());
  if (!contour || !_area) return false;
  QorListValQorIRouPrism_var prisms;
  contour->GetPrisms(prisms);
  for (int i = 1; i <= prisms.Size(); ++i)
    if (SameObject(prisms[i], _area)) return true;
  return false;
}

// Fills the list afresh from the area at each activation, because an applied edit may have changed
// its contours in between. For the remove command the contours already marked are selected again,
// so the caller has to call SetRemovedContours before this runs. The highlight comes last because
// it reads the selection set here.
int QorArrContourListCmd::Activate(QorCommand*, QorNotification*)
{
  if (_panel) {
    _panel->SetVisibility(QorDlgShown);
    QorListValQorIRouContour_var contours;
    if (_area) _area->GetPositiveContours(contours);
    QorListValQorISpecObject_var items;
    for (int i = 1; i <= contours.Size(); ++i)
      if (QorISpecObject_var o = QorISpecObject_var(static_cast<QorBaseUnknown*>(contours[i]))) items.Append(o);
    _panel->SetListItems(items);
    if (_remove) {
      QorListValQorISpecObject_var removed;
      for (int i = 1; i <= _removed.Size(); ++i)
        if (QorISpecObject_var o = QorISpecObject_var(static_cast<QorBaseUnknown*>(_removed[i]))) removed.Append(o);
      _panel->SetSelectedItems(removed);
    }
  }
  UpdateHighlightedContours();
  return 0;
}

// Shared ending of Desactivate and Cancel: hides the panel and replaces the highlighted contours
// by the area itself, so the user sees the edited object again on return to the area panel.
void QorArrContourListCmd::HighlightArea()
{
  if (_panel) _panel->SetVisibility(QorDlgHidden);
  if (!_highlight) return;
  _highlight->Empty();
  if (QorPathElement* path = QorArrUIServices::CreatePath(_area)) {
    // The path is released once it has been added, so this command keeps no reference of its own.
    // UpdateHighlightedContours does the same for each contour.
    _highlight->AddElement(path, 0);
    path->Release();
  }
  _highlight->EndAddElements();
}

int QorArrContourListCmd::Desactivate(QorCommand*, QorNotification*)
{
  HighlightArea();
  return 0;
}

int QorArrContourListCmd::Cancel(QorCommand*, QorNotification*)
{
  HighlightArea();
  return 0;
}

// Rebuilds the highlight from the panel's selection instead of adding and taking away single
// contours. An empty selection therefore leaves nothing highlighted.
void QorArrContourListCmd::UpdateHighlightedContours()
{
  if (!_highlight || !_panel) return;
  _highlight->Empty();
  QorListValQorISpecObject_var selected;
  _panel->GetSelectedItems(selected);
  for (int i = 1; i <= selected.Size(); ++i)
    if (QorPathElement* path = QorArrUIServices::CreatePath(selected[i])) {
      _highlight->AddElement(path, 0);
      path->Release();
    }
  _highlight->EndAddElements();
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrContourListCmd, QorStateCommand, QorKindClass, "QorNull", "LayoutArea")

QorArrContourRemoveCmd::QorArrContourRemoveCmd() : QorArrContourListCmd("QorArrContourRemoveCmd", 1, QorILayoutArea_var()) {}
QorArrContourRemoveCmd::QorArrContourRemoveCmd(const QorILayoutArea_var& iArea)
    : QorArrContourListCmd("QorArrContourRemoveCmd", 1, iArea)
{
}
QorArrContourRemoveCmd::~QorArrContourRemoveCmd() = default;
QOR_IMPLEMENT_CLASS(QorArrContourRemoveCmd, QorArrContourListCmd, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrContourRemoveCmd)

QorArrContourShowCmd::QorArrContourShowCmd() : QorArrContourListCmd("QorArrContourShowCmd", 0, QorILayoutArea_var()) {}
QorArrContourShowCmd::QorArrContourShowCmd(const QorILayoutArea_var& iArea) : QorArrContourListCmd("QorArrContourShowCmd", 0, iArea) {}
QorArrContourShowCmd::~QorArrContourShowCmd() = default;
QOR_IMPLEMENT_CLASS(QorArrContourShowCmd, QorArrContourListCmd, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrContourShowCmd)

// ---------------------------------------------------------------------------------------------------
// The area edit command.

QorLayoutAreaEditCmd::QorLayoutAreaEditCmd() : QorArrEditCmd("QorLayoutAreaEditCmd", QorCommandModeExclusive) { SetBehavior(0x10000); }

QorLayoutAreaEditCmd::QorLayoutAreaEditCmd(const QorISpecObject_var& iArea)
    : QorArrEditCmd("QorLayoutAreaEditCmd", QorCommandModeExclusive), _area(static_cast<QorBaseUnknown*>(iArea))
{
  SetBehavior(0x10000);
}

QorLayoutAreaEditCmd::~QorLayoutAreaEditCmd()
{
  // The sub-commands and the add panel go first, then the area panel whose buttons their agents
  // listen to. Clean may have run before; it leaves null pointers behind, so a second call does
  // nothing.
  Clean();
  if (_areaPanel) {
    _areaPanel->SetVisibility(QorDlgHidden);
    _areaPanel->Release();
  }
  _panel = nullptr;
}

QorString QorLayoutAreaEditCmd::GetResourceFilename(int iIndex)
{
  // The first two indexes name the resources of this command and of the edit command it derives
  // from. Later ones are passed on shifted by two: index 3 here asks for index 1 there.
  if (iIndex <= 0) return "QorLayoutAreaEditCmd";
  if (iIndex == 1) return "QorArrEditCmd";
  return QorDialogAgent::GetResourceFilename(iIndex - 2);
}

// Takes the snapshot that CancelPanel restores and SavedShowState searches. Both lists are emptied
// and filled together, since entry i of the contours belongs to entry i - 1 of the states.
void QorLayoutAreaEditCmd::ReadAreaContours()
{
  _areaContours.RemoveAll();
  _savedShowStates.clear();
  if (_area) _area->GetPositiveContours(_areaContours);
  // One saved state per contour, index for index (1, shown, when a contour cannot tell).
  for (int i = 1; i <= _areaContours.Size(); ++i) {
    int state = 1;
    ShowState(_areaContours[i], state);
    _savedShowStates.push_back(state);
  }
}

// Gives the show state a contour had at the last snapshot. The contour list counts from 1 and the
// vector from 0, so a contour found at position 3 answers _savedShowStates[2]. A contour that is
// not in the snapshot answers 1.
int QorLayoutAreaEditCmd::SavedShowState(const QorIRouContour_var& iContour) const
{
  for (int i = 1; i <= _areaContours.Size(); ++i)
    if (SameObject(_areaContours[i], iContour)) return _savedShowStates[size_t(i - 1)];
  return 1;
}

int QorLayoutAreaEditCmd::Activate(QorCommand* iFrom, QorNotification* iNotification)
{
  QorArrEditCmd::Activate(iFrom, iNotification);
  // The snapshot is taken only while there is none yet. If it were taken again on a later
  // activation, contours hidden by the remove command would be recorded as hidden, and cancelling
  // could no longer show them.
  if (_areaContours.Size() == 0 && _savedShowStates.empty()) ReadAreaContours();
  return 0;
}

QorDialog* QorLayoutAreaEditCmd::CreatePanel()
{
  // Without an area there is no panel. BuildPanel, ConfigureBehavior and Modify test for this and
  // return early.
  if (!_area) return nullptr;
  _areaPanel = new QorLayoutAreaPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), this, "QorLayoutAreaPanel", _area);
  return _areaPanel;
}

void QorLayoutAreaEditCmd::BuildPanel()
{
  if (!_areaPanel) return;
  _areaPanel->Build();
  _areaPanel->SetValues();
}

// Adds the three contour sub-commands to the edit graph. Each gets a panel button with an agent
// and a dialog state of its own, entered from the edit panel state or the edit end state and left
// towards the edit panel state. Results are only gathered in _added and _removed here; Modify
// writes them to the area and CancelPanel undoes them.
void QorLayoutAreaEditCmd::ConfigureBehavior()
{
  if (!_areaPanel) return;
  const std::string name = GetName().ToStdString();
  // The order add, remove, show must match the button indexes of GetContourButton, because the
  // same i picks the agent, the name suffix and the button.
  QorDialogAgent** agents[3] = {&_addAgent, &_removeAgent, &_showAgent};
  const char* suffixes[3] = {"_Add", "_Remove", "_Show"};
  for (int i = 0; i < 3; ++i) {
    *agents[i] = new QorDialogAgent((name + suffixes[i]).c_str(), 0, QorCommandModeUndefined);
    QorDlgPushButton* button = _areaPanel->GetContourButton(i);
    (*agents[i])->AcceptOnNotify(button, button->GetPushBActivateNotification());
    // Each agent goes into both states, so the contour buttons answer in either of them.
    GetEditPanelState()->AddDialogAgent(*agents[i]);
    GetEditEndState()->AddDialogAgent(*agents[i]);
  }
  // The add command takes this panel in its constructor, so the panel has to be made before the
  // command.
  _addPanel = new QorArrContourAddPanel(QorApplicationFrame::GetFrame()->GetMainWindow(), this, "QorArrContourAddPanel", 0x1040800);
  _addPanel->Build();
  _addPanel->SetValues();
  _addCmd = new QorArrContourAddCmd(_area, _addPanel);
  _removeCmd = new QorArrContourRemoveCmd(_area);
  _showCmd = new QorArrContourShowCmd(_area);
  QorDialogState* add = AddDialogState("stContourAdd");
  add->AddDialogAgent(_addCmd);
  QorDialogState* remove = AddDialogState("stContourRemove");
  remove->AddDialogAgent(_removeCmd);
  QorDialogState* show = AddDialogState("stContourShow");
  show->AddDialogAgent(_showCmd);
  QorDialogState* first = GetEditPanelState();
  // The same three transitions are made from both states. Each action sets the area panel's
  // sensitivity and the sub-command's behavior on the way in, and the matching return transition
  // sets both again on the way back.
  for (QorDialogState* s : {GetEditPanelState(), GetEditEndState()}) {
    AddTransition(s, add, IsOutputSetCondition(_addAgent), Action([this] {
                    _areaPanel->SetSensitivity(16);
                    _addCmd->SetBehavior(1);
                    _addCmd->ResetValue();
                    _addAgent->InitializeAcquisition();
                    return true;
                  }));
    AddTransition(s, remove, IsOutputSetCondition(_removeAgent), Action([this] {
                    _areaPanel->SetSensitivity(16);
                    _removeCmd->SetBehavior(1);
                    // The contours marked so far are handed over first, so that the list opens
                    // with them selected.
                    _removeCmd->SetRemovedContours(_removed);
                    _removeAgent->InitializeAcquisition();
                    return true;
                  }));
    AddTransition(s, show, IsOutputSetCondition(_showAgent), Action([this] {
                    _areaPanel->SetSensitivity(16);
                    _showCmd->SetBehavior(1);
                    _showAgent->InitializeAcquisition();
                    return true;
                  }));
  }
  AddTransition(add, first, IsOutputSetCondition(_addCmd), Action([this] {
                  _addCmd->SetBehavior(2);
                  QorIRouContour_var contour;
                  _addCmd->GetAddedContour(contour);
                  // The add command may end without a contour, and then nothing is collected.
                  // Otherwise the contour and its flag are appended together, which keeps the two
                  // lists index for index for CancelPanel.
                  if (contour) {
                    _added.Append(contour);
                    _addedFlags.push_back(1);
                  }
                  _areaPanel->SetSensitivity(8);
                  _addAgent->InitializeAcquisition();
                  return true;
                }));
  AddTransition(remove, first, IsOutputSetCondition(_removeCmd), Action([this] {
                  _removeCmd->SetBehavior(2);
                  _removeCmd->GetRemovedContours(_removed);
                  // The marked contours are only hidden here. They stay in the area until Modify
                  // detaches them, so a cancel just has to restore their show states.
                  for (int i = 1; i <= _removed.Size(); ++i) SetShowState(_removed[i], 0);
                  _areaPanel->SetSensitivity(8);
                  _removeAgent->InitializeAcquisition();
                  return true;
                }));
  AddTransition(show, first, IsOutputSetCondition(_showCmd), Action([this] {
                  _showCmd->SetBehavior(2);
                  _areaPanel->SetSensitivity(8);
                  _showAgent->InitializeAcquisition();
                  return true;
                }));
  SetBehavior(0x40);
}

// Writes the panel to the area: name, type, position, height, display flags, then contours. Most
// values are compared with the area's current one first and written only if they differ. The panel
// values then become the last-used settings, and a new contour snapshot makes the applied state
// the one a later cancel returns to.
bool QorLayoutAreaEditCmd::Modify()
{
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  if (!_area || !_areaPanel) return false;
  // Name and type.
  QorIRouProduct_var product(static_cast<QorBaseUnknown*>(_area));
  if (product) {
    QorUnicodeString name;
    product->GetProductInstanceName(name);
    const QorUnicodeString text = _areaPanel->GetNameText();
    if (name.ToUtf8() != text.ToUtf8()) product->SetProductInstanceName(text);
  }
  QorIArrProduct_var arrangement(static_cast<QorBaseUnknown*>(_area));
  const QorUnicodeString type = _areaPanel->GetSelectedType();
  if (arrangement) {
    QorUnicodeString current;
    arrangement->GetType(current);
    if (current.ToUtf8() != type.ToUtf8()) arrangement->SetType(type);
  }
  // Position and rotation about Z.
  QorIMovable_var movable(static_cast<QorBaseUnknown*>(_area));
  QorMathTransformation position;
  int context = 0;
  if (movable) movable->GetPosition(position, axis, context, 1);
  const QorMathVector z = QorArrZColumn(position);
  const double currentAngle = QorArrTurnAboutZ(position);
  const QorMathVector current = position.GetVector();
  // Panel lengths are multiplied by 1000 to get model lengths: 2.5 in the panel becomes 2500 here.
  // The height below is scaled the same way.
  const QorMathVector wanted(_areaPanel->GetPosition(0) * 1000.0, _areaPanel->GetPosition(1) * 1000.0,
                             _areaPanel->GetPosition(2) * 1000.0);
  const double angle = _areaPanel->GetRotation() * QorRadianToDegree;
  const double dx = wanted.GetX() - current.GetX(), dy = wanted.GetY() - current.GetY(), dz = wanted.GetZ() - current.GetZ();
  // The distance is compared squared, so 0.0001 stands for a move of 0.01. A shift of 0.02 along X
  // gives 0.0004 and is written; one of 0.005 gives 0.000025 and is taken as rounding.
  if (product && (std::fabs(angle - currentAngle) > 0.01 || dx * dx + dy * dy + dz * dz > 0.0001)) {
    const QorMathLine line(QorMathPoint(0, 0, 0), QorMathDirection(z));
    // The turn is about a line through the origin and the translation is applied after it, so the
    // area's origin lands exactly on the wanted point whatever the angle.
    product->SetPosition(axis, QorMathTransformation(wanted) * QorMathTransformation(line, angle));
  }
  // Height: the top plane at the bottom plus the height along Z.
  const double height = _areaPanel->GetHeight() * 1000.0;
  double currentHeight = 0;
  _area->GetHeight(currentHeight);
  if (std::fabs(height - currentHeight) > 0.01) {
    QorIRouPlaneConnector_var top, bottom;
    _area->GetTopPlaneConnector(top);
    _area->GetBottomPlaneConnector(bottom);
    QorMathPlane bottomPlane, topPlane;
    // The planes are read after the position has been set. The top keeps its own two directions
    // and only its origin changes: with the bottom at 0 and a height of 3000, it lies 3000 along
    // Z.
    if (top && bottom && SUCCEEDED(bottom->GetPlane(axis, bottomPlane)) && SUCCEEDED(top->GetPlane(axis, topPlane))) {
      const QorMathPoint origin = bottomPlane.GetOrigin() + QorMathDirection(z).GetVector() * height;
      top->SetPlane(axis, QorMathPlane(origin, topPlane.GetFirstDirection(), topPlane.GetSecondDirection()));
    }
  }
  // Display flags.
  unsigned char showName = 1, showSize = 1;
  QorRouPrismVisuMode mode = QorRouPrismVisuSolid;
  // A flag that cannot be read counts as on, and an unreadable mode as solid. The value is set
  // again after a failure because the failed call may have changed it.
  if (FAILED(_area->GetShowName(showName))) showName = 1;
  if (FAILED(_area->GetShowSize(showSize))) showSize = 1;
  if (FAILED(_area->GetVisuMode(mode))) mode = QorRouPrismVisuSolid;
  if (_areaPanel->IsShowNameOn() != (showName != 0)) _area->SetShowName(_areaPanel->IsShowNameOn() ? 1 : 0);
  if (_areaPanel->IsShowSizeOn() != (showSize != 0)) _area->SetShowSize(_areaPanel->IsShowSizeOn() ? 1 : 0);
  if (_areaPanel->IsSolidOn() != (mode == QorRouPrismVisuSolid))
    _area->SetVisuMode(_areaPanel->IsSolidOn() ? QorRouPrismVisuSolid : QorRouPrismVisuFlat);
  // Contours.
  for (int i = 1; i <= _added.Size(); ++i)
    if (_added[i]) _area->AddPositiveContour(_added[i]);
  // From here on the added contours belong to the area. The list must be emptied, or a later
  // cancel would delete their products.
  _added.RemoveAll();
  _addedFlags.clear();
  for (int i = 1; i <= _removed.Size(); ++i) {
    const QorIRouContour_var contour = _removed[i];
    if (!contour) continue;
    // The contour is detached before its prisms are asked for, so the list holds only the other
    // users: none means that the contour can be deleted.
    _area->RemovePositiveContour(contour);
    QorListValQorIRouPrism_var prisms;
    contour->GetPrisms(prisms);
    // A contour another prism still uses is only detached: it shows again as it did.
    if (prisms.Size() == 0) QorArrUIServices::DeleteProduct(QorIProduct_var(static_cast<QorBaseUnknown*>(contour)));
    else SetShowState(contour, SavedShowState(contour));
  }
  _removed.RemoveAll();
  QorArrUIServices::UpdateObject(_area, 1);
  // The settings.
  QorArrData::SetLastAreaType(type);
  QorArrData::SetAreaThickness(height);
  QorArrData::SetLastShowAreaName(_areaPanel->IsShowNameOn() ? 1 : 0);
  QorArrData::SetLastShowAreaSize(_areaPanel->IsShowSizeOn() ? 1 : 0);
  QorArrData::SetLastShowAreaHeight(_areaPanel->IsSolidOn() ? 1 : 0);
  QorArrData::Commit();
  // The contours and their show states read again together, so that they stay index for index.
  ReadAreaContours();
  return true;
}

// Undoes what the sub-commands did ahead of Modify: contours hidden for removal get their saved
// show state back, and the products of contours added since the last apply are deleted.
bool QorLayoutAreaEditCmd::CancelPanel()
{
  for (int i = 1; i <= _areaContours.Size() && i <= int(_savedShowStates.size()); ++i)
    SetShowState(_areaContours[i], _savedShowStates[size_t(i - 1)]);
  for (int i = 1; i <= _added.Size(); ++i)
    if (_addedFlags[size_t(i - 1)]) QorArrUIServices::DeleteProduct(QorIProduct_var(static_cast<QorBaseUnknown*>(_added[i])));
  _added.RemoveAll();
  _addedFlags.clear();
  // The command is still executing at this point, so its destruction is requested for later and
  // not done on the spot.
  RequestDelayedDestruction();
  return true;
}

// Gives up what ConfigureBehavior made. Each pointer is set to null, because the destructor calls
// this again.
void QorLayoutAreaEditCmd::Clean()
{
  for (QorCommand** c : {(QorCommand**)&_addAgent, (QorCommand**)&_removeAgent, (QorCommand**)&_showAgent,
                         (QorCommand**)&_addCmd, (QorCommand**)&_removeCmd, (QorCommand**)&_showCmd}) {
    if (*c) (*c)->RequestDelayedDestruction();
    *c = nullptr;
  }
  if (_addPanel) {
    _addPanel->SetVisibility(QorDlgHidden);
    _addPanel->Release();
  }
  _addPanel = nullptr;
}
QOR_IMPLEMENT_CLASS(QorLayoutAreaEditCmd, QorArrEditCmd, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorLayoutAreaEditCmd)

class QorLayoutAreaEdit : public QorExtIEdit {
  QOR_DECLARE_CLASS(QorLayoutAreaEdit)
public:
  // The path is not used: the command edits the object that this extension belongs to. Each call
  // makes a new command and hands it to the caller.
  QorCommand* Activate(QorPathElement*) override
  {
    QorISpecObject_var area(GetImpl());
    return new QorLayoutAreaEditCmd(area);
  }
  QorDialog* GetInPanelEditor(QorDialog*) override { return nullptr; }
};
QOR_IMPLEMENT_CLASS(QorLayoutAreaEdit, QorExtIEdit, QorKindDataExtension, "LayoutArea", "QorPlantArrangementUI")
QOR_TIE(QorIEdit, QorLayoutAreaEdit)
