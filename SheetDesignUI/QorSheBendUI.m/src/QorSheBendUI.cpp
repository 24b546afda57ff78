// The bend between two walls: the creation command, the modify sub-command with its wall picks and
// orientation arrows, the bend panel, the edit command with the bend's edit and tree extensions, and
// the automatic-bend command.
#include "QorSheBendUI.h"

#include "QorIBend.h"
#include "QorIBendExtremity.h"
#include "QorIShfBreakSamples.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShmFeatureView.h"
#include "QorIWall.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"

#include <vector>

namespace {
// The position of a button is the extremity type itself: the selected index is stored in the bend
// unchanged, and a stored type selects its icon. Reordering the names would give existing bends
// the wrong icons.
const char* const kExtremityButtons[6] = {"_MiniNoReliefButton", "_MiniSquareReliefButton", "_MiniRoundReliefButton",
                                          "_LimitedLinearButton", "_LimitedCurvedButton", "_MaxiButton"};
// Types 1 and 2 are the square and round relief buttons of the array above; the lengths are
// editable for these two alone.
bool HasReliefLengths(int iType) { return iType == 1 || iType == 2; }

QorIRweParm_var Parm(const QorISpecObject_var& iParm) { return QorIRweParm_var(static_cast<QorBaseUnknown*>(iParm)); }

// The relation that gives a parameter its standard value (the first one writing it).
QorIRweRelation_var FirstRelation(const QorIRweParm_var& iParm)
{
  // A missing parameter gives an empty relation, so callers test the result only. The list counts
  // from 1, hence relations[1] for its first entry.
  if (!iParm) return QorIRweRelation_var();
  QorListValQorIRweRelation_var relations = iParm->ListRelations(QorRweRelationsOutput);
  return relations.Size() ? relations[1] : QorIRweRelation_var();
}

// Slot 1 reads the first wall and any other number the second. A null bend or an unfilled slot
// gives an empty wall, which callers take as a free slot.
QorISpecObject_var Wall(const QorISpecObject_var& iBend, int iSlot)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(iBend));
  QorISpecObject_var wall;
  if (bend) iSlot == 1 ? bend->GetWall1(wall) : bend->GetWall2(wall);
  return wall;
}

// Implementations are compared because two handlers may stand for one object. Two empty handlers
// are not the same, so an empty slot never matches a pick.
bool Same(const QorISpecObject_var& iA, const QorISpecObject_var& iB)
{
  return iA && iB && iA->GetImpl() == iB->GetImpl();
}

// The wall of a path (a picked wall or one of the selection), empty for anything else.
QorISpecObject_var WallOf(QorPathElement* iPath)
{
  // SearchObject returns a counted reference: the handler takes its own before the raw one is
  // released. The feature found must also answer as a wall, otherwise the result is empty.
  if (!iPath) return QorISpecObject_var();
  QorBaseUnknown* found = iPath->SearchObject("QorIShmFeature");
  QorISpecObject_var feature(found);
  if (found) found->Release();
  return QorIWall_var(static_cast<QorBaseUnknown*>(feature)) ? feature : QorISpecObject_var();
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The bend panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateBendPanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateBendPanel::QorSheCreateBendPanel() : QorShePanel("BendPanel", 0x14C0C00, 0) {}

// An empty wall clears the text. The editor is null until Build has run, so a wall set earlier is
// not shown at once; Build shows both walls at its end.
void QorSheCreateBendPanel::ShowWall(QorDlgEditor* iEditor, const QorISpecObject_var& iWall)
{
  if (!iEditor) return;
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(iWall));
  iEditor->SetText(alias ? alias->GetAlias() : QorUnicodeString());
}

// _shown counts from 1 like the list. A bend without extremities gives an empty result, and
// callers then keep type 0 and make no length spinners.
QorISpecObject_var QorSheCreateBendPanel::ShownExtremity() const
{
  return _shown >= 1 && _shown <= _extremities.Size() ? _extremities[_shown] : QorISpecObject_var();
}

QorIRweParm_var QorSheCreateBendPanel::TypeParm() const
{
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(ShownExtremity()));
  QorISpecObject_var parm;
  if (extremity) extremity->GetBendExtremityTypeParm(parm);
  return Parm(parm);
}

// The standard button shows while the type's standard value is replaced by a chosen one.
void QorSheCreateBendPanel::RefreshStandard()
{
  // An inactive relation means the type was chosen by hand, so there is a standard value to return
  // to. Without a relation there is none, and the button stays hidden.
  QorIRweRelation_var relation = FirstRelation(TypeParm());
  _standardButton->SetVisibility(relation && !relation->IsActivated() ? QorDlgShown : QorDlgHidden);
}

void QorSheCreateBendPanel::TitleMoreLess()
{
  // The title names what the next push will do: with _more at 1 the frame is open and the button
  // reads "Less". The literal texts serve when the resource key is not found.
  const char* key = _more ? "Less" : "More";
  QorUnicodeString title;
  if (!GetResourceValueFromKey(key, title)) title = QorUnicodeString(_more ? "<<Less" : "More>>");
  _moreLessButton->SetTitle(title);
}

// Everything is read from _feature, so SetBend must come first. StartEdition calls this after the
// feature has been set and activated.
void QorSheCreateBendPanel::Build()
{
  QorIShfBreakSamples_var samples(static_cast<QorBaseUnknown*>(_feature));
  QorIBend_var bend(static_cast<QorBaseUnknown*>(_feature));
  QorISpecObject_var parm;

  _definitionFrame = new QorDlgFrame(this, "_DefinitionFrame", 0x80001);
  _wallsFrame = new QorDlgFrame(_definitionFrame, "_WallsFrame", 0x40001);
  _wall1Label = new QorDlgLabel(_wallsFrame, "_Wall1Label", 0);
  _wall1Editor = new QorDlgEditor(_wallsFrame, "_Wall1Editor", 0x4000000);
  _wall2Label = new QorDlgLabel(_wallsFrame, "_Wall2Label", 0);
  _wall2Editor = new QorDlgEditor(_wallsFrame, "_Wall2Editor", 0x4000000);
  _valuesFrame = new QorDlgFrame(_definitionFrame, "_ValuesFrame", 0x40001);
  _radiusRow.label = new QorDlgLabel(_valuesFrame, "_RadiusLabel", 0);
  if (samples) samples->GetBendRadiusParm(parm);
  _radiusRow.spinner = samples ? ParmSpinner(parm, _valuesFrame, "_RadiusFrameSpinner", 0x80000, true) : nullptr;
  // parm still holds the radius parameter from the query above, so the result of the call is
  // tested as well as the handler. Only a table parameter that exists is followed, and each change
  // of it reaches RadiusTableChanged.
  if (samples && samples->GetRadiusTableParm(parm) && parm) {
    _radiusTable.parm = Parm(parm);
    _radiusTable.callback = QorSheFollow(this, _radiusTable.parm, [this] { RadiusTableChanged(); });
  }
  if (samples && samples->GetBendTableParm(parm) && parm) {
    _bendTable.parm = Parm(parm);
    _bendTable.callback = QorSheFollow(this, _bendTable.parm, [this] { BendTableChanged(); });
  }
  _angleRow.label = new QorDlgLabel(_valuesFrame, "_AngleLabel", 0);
  if (samples) samples->GetAngleParm(parm);
  _angleRow.spinner = samples ? ParmSpinner(parm, _valuesFrame, "_AngleFrameSpinner", 0x80000, false) : nullptr;
  _moreLessButton = new QorDlgPushButton(_definitionFrame, "_MoreLessButton", 0);
  AddAnalyseNotificationCB(_moreLessButton, _moreLessButton->GetPushBActivateNotification(),
                           &QorSheCreateBendPanel::MoreLessPushed, nullptr);
  TitleMoreLess();

  _moreFrame = new QorDlgFrame(this, "_MoreFrame", 0xC0001);
  _moreFrame->SetVisibility(QorDlgHidden);
  _extremitiesFrame = new QorDlgFrame(_moreFrame, "_ExtremitiesFrame", 1);
  // Emptied first, so that a bend that gives no extremities does not leave those of an earlier one
  // in the list.
  _extremities.RemoveAll();
  if (bend) bend->GetBendExtremities(_extremities);
  // The panel works on the first extremity only: the icons, the standard button and both lengths
  // go through ShownExtremity.
  _shown = 1;
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(ShownExtremity()));
  _extremityType = 0;
  if (extremity) extremity->GetBendExtremityType(_extremityType);
  _extremityIcons = new QorDlgIconBox(_extremitiesFrame, "_ExtremityIcons", 0);
  AddAnalyseNotificationCB(_extremityIcons, _extremityIcons->GetIconBoxSelectNotification(),
                           &QorSheCreateBendPanel::ExtremityIconSelected, nullptr);
  for (int i = 0; i < 6; ++i) _icons[i] = new QorDlgPushButton(_extremityIcons, kExtremityButtons[i], 0);
  // A type outside 0 to 5 has no button; -1 then leaves no icon selected instead of marking a
  // wrong one.
  _extremityIcons->SetSelect(_extremityType >= 0 && _extremityType <= 5 ? _extremityType : -1, 0);
  _standardButton = new QorDlgPushButton(_extremitiesFrame, "_StandardButton", 0);
  AddAnalyseNotificationCB(_standardButton, _standardButton->GetPushBActivateNotification(),
                           &QorSheCreateBendPanel::StandardPushed, nullptr);
  RefreshStandard();
  _lengthFrame = new QorDlgFrame(_extremitiesFrame, "_LengthFrame", 0x40000);
  _l1Row.label = new QorDlgLabel(_lengthFrame, "_L1Label", 0);
  if (extremity) extremity->GetReliefRadialLengthParm(parm);
  _l1Row.spinner = extremity ? ParmSpinner(parm, _lengthFrame, "_L1Spinner", 0x80000, true) : nullptr;
  _l2Row.label = new QorDlgLabel(_lengthFrame, "_L2Label", 0);
  if (extremity) extremity->GetReliefAxialLengthParm(parm);
  _l2Row.spinner = extremity ? ParmSpinner(parm, _lengthFrame, "_L2Spinner", 0x80000, true) : nullptr;
  // The lengths stay visible for all types but are greyed where they have no use: type 2 leaves
  // them editable, type 3 does not.
  _lengthFrame->SetSensitivity(HasReliefLengths(_extremityType) ? QorDlgSensitive : QorDlgInsensitive);

  _definitionFrame->SetGridConstraints(0, 0, 1, 1, 30);
  _moreFrame->SetGridConstraints(0, 1, 1, 1, 30);
  _wallsFrame->SetGridConstraints(0, 0, 1, 1, 30);
  _valuesFrame->SetGridConstraints(1, 0, 1, 1, 30);
  _moreLessButton->SetGridConstraints(2, 0, 2, 1, 30);
  QorDialog* const walls[] = {_wall1Label, _wall1Editor, _wall2Label, _wall2Editor};
  QorDialog* const values[] = {_radiusRow.label, _radiusRow.spinner, _angleRow.label, _angleRow.spinner};
  QorDialog* const lengths[] = {_l1Row.label, _l1Row.spinner, _l2Row.label, _l2Row.spinner};
  // Each array is laid out in two columns, label then field: index 0 goes to row 0, column 0,
  // index 1 to row 0, column 1, and index 3 to row 1, column 1. A spinner is null when its
  // interface was not found, hence the tests.
  for (int i = 0; i < 4; ++i) {
    if (walls[i]) walls[i]->SetGridConstraints(i / 2, i % 2, 1, 1, i % 2 ? 30 : 126);
    if (values[i]) values[i]->SetGridConstraints(i / 2, i % 2, 1, 1, i % 2 ? 30 : 126);
    if (lengths[i]) lengths[i]->SetGridConstraints(i / 2, i % 2, 1, 1, 126);
  }
  _extremitiesFrame->SetGridConstraints(0, 0, 1, 1, 30);
  _extremityIcons->SetGridConstraints(1, 0, 1, 1, 126);
  _standardButton->SetGridConstraints(2, 0, 1, 1, 126);
  _lengthFrame->SetGridConstraints(1, 1, 1, 1, 126);

  // Must follow the creation of the editors, since ShowWall does nothing without one.
  SetWall1(Wall(_feature, 1));
  SetWall2(Wall(_feature, 2));
}

void QorSheCreateBendPanel::MoreLessPushed(QorCommand*, QorNotification*, void*)
{
  // The frame is only hidden, not destroyed, so its icons and spinners keep their state while it
  // is closed.
  _more = _more ? 0 : 1;
  _moreFrame->SetVisibility(_more ? QorDlgShown : QorDlgHidden);
  TitleMoreLess();
}

void QorSheCreateBendPanel::ExtremityIconSelected(QorCommand*, QorNotification*, void*)
{
  const int index = _extremityIcons->GetSelect();
  // No icon may be selected, in which case the type of the bend is left as it is.
  if (index < 0 || index > 5) return;
  _extremityType = index;
  _lengthFrame->SetSensitivity(HasReliefLengths(index) ? QorDlgSensitive : QorDlgInsensitive);
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(ShownExtremity()));
  if (!extremity) return;
  extremity->SetBendExtremityType(index);
  // Read after the type is set, because the button depends on whether the relation of the type is
  // still active.
  RefreshStandard();
  // The relief lengths take the standard values of the new type.
  QorISpecObject_var radial, axial;
  extremity->GetReliefRadialLengthParm(radial);
  extremity->GetReliefAxialLengthParm(axial);
  // Each relation is switched off and then on, so that one already active is also restarted for
  // the new type. A length without a relation is skipped and keeps its value.
  for (const QorISpecObject_var& parm : {radial, axial})
    if (QorIRweRelation_var relation = FirstRelation(Parm(parm))) {
      (void)relation->Deactivate();
      (void)relation->Activate();
    }
}

void QorSheCreateBendPanel::StandardPushed(QorCommand*, QorNotification*, void*)
{
  if (QorIRweRelation_var relation = FirstRelation(TypeParm())) {
    (void)relation->Activate();
    (void)relation->Evaluate();
  }
  // The type must be read again after the relation has been evaluated, because the standard value
  // may differ from the icon still selected.
  RefreshExtremity();
}

// Brings the icons, the standard button and the length frame in line with the bend. It writes
// nothing to the feature, so it can be called after any change of type.
void QorSheCreateBendPanel::RefreshExtremity()
{
  QorIBendExtremity_var extremity(static_cast<QorBaseUnknown*>(ShownExtremity()));
  _extremityType = 0;
  if (extremity) extremity->GetBendExtremityType(_extremityType);
  _extremityIcons->SetSelect(_extremityType >= 0 && _extremityType <= 5 ? _extremityType : -1, 0);
  RefreshStandard();
  _lengthFrame->SetSensitivity(HasReliefLengths(_extremityType) ? QorDlgSensitive : QorDlgInsensitive);
}

void QorSheCreateBendPanel::RadiusTableChanged()
{
  // The table change is passed on to the feature, which updates its own values; the panel copies
  // nothing itself.
  if (QorIShfBreakSamples_var samples{static_cast<QorBaseUnknown*>(_feature)}) samples->UpdateFromRadiusTable();
}

void QorSheCreateBendPanel::BendTableChanged()
{
  if (QorIShfBreakSamples_var samples{static_cast<QorBaseUnknown*>(_feature)}) samples->UpdateFromBendTable();
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyBendCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyBendCom::QorSheModifyBendCom() : QorSheModifyFeatureCom("QorSheModifyBendCom")
{
  _wallAgent = QorShePathAgent("Wall", "QorIShmFeature", 0x800800);
  _axis1 = new QorSheAxis;
  _axis1->SetNum(1);
  _axis1->SetFather(this);
  _axis2 = new QorSheAxis;
  _axis2->SetNum(2);
  _axis2->SetFather(this);
  // The digit at the end repeats the number given to the arrow by SetNum, and BuildGraph ties this
  // agent to InvertAxis1 and the other to InvertAxis2. The three must stay in step.
  _axis1Agent = QorSheRepeatingAgent(nullptr, "QorSheAxisSelNotification1");
  _axis2Agent = QorSheRepeatingAgent(nullptr, "QorSheAxisSelNotification2");
  _panel = new QorSheCreateBendPanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  ListenTo(_panel);
  SetBehavior(0x4000);
}

QorSheModifyBendCom::~QorSheModifyBendCom()
{
  // Releases what the constructor made. The OK and cancel agents used in BuildGraph are not
  // created by this class and so are not released here.
  for (QorDialogAgent* a : {_axis1Agent, _axis2Agent}) a->Release();
  _wallAgent->Release();
  _axis1->Release();
  _axis2->Release();
  _panel->Release();
}

// Bend, panel and arrow change together here, so that they agree on which wall a slot holds. The
// bend gets the wall before its orientation is read.
void QorSheModifyBendCom::PlaceWall(int iSlot, const QorISpecObject_var& iWall)
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(_feature));
  if (!bend) return;
  QorSheAxis* axis = iSlot == 1 ? _axis1 : _axis2;
  if (iSlot == 1) {
    bend->SetWall1(iWall);
    _panel->SetWall1(iWall);
  } else {
    bend->SetWall2(iWall);
    _panel->SetWall2(iWall);
  }
  // A cleared slot has no wall for an arrow to stand on. The wall removed stays highlighted until
  // the caller empties the set.
  if (!iWall) {
    axis->SetVisibility(QorAgentHidden);
    return;
  }
  // The arrow shows the orientation kept in the bend times the sign of the wall's own normal: -1
  // and 1 give -1, -1 and -1 give 1. Both stay 1 when nothing is read.
  int orientation = 1, sign = 1;
  iSlot == 1 ? bend->GetOrientation1(orientation) : bend->GetOrientation2(orientation);
  if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(iWall)}) prism->GetOrientedNormal(sign);
  axis->SetFeature(iWall);
  axis->SetOrient(sign * orientation);
  axis->Initialize();
  axis->SetVisibility(QorAgentVisible);
  SheetDesignUIServices::PutIntoHSO(iWall);
}

void QorSheModifyBendCom::SetFeature(const QorISpecObject_var& iBend)
{
  // The base goes first, since all that follows reads _feature.
  QorSheModifyFeatureCom::SetFeature(iBend);
  _panel->SetBend(iBend);
  if (!_feature) return;
  // Walls already in the bend get their arrows as in PlaceWall, but the bend itself is not
  // written. Both places must compute the arrow's direction in the same way.
  for (int slot : {1, 2}) {
    QorISpecObject_var wall = Wall(_feature, slot);
    if (!wall) continue;
    int orientation = 1, sign = 1;
    QorIBend_var bend(static_cast<QorBaseUnknown*>(_feature));
    slot == 1 ? bend->GetOrientation1(orientation) : bend->GetOrientation2(orientation);
    if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(wall)}) prism->GetOrientedNormal(sign);
    QorSheAxis* axis = slot == 1 ? _axis1 : _axis2;
    axis->SetFeature(wall);
    axis->SetOrient(sign * orientation);
    axis->Initialize();
    axis->SetVisibility(QorAgentVisible);
    SheetDesignUIServices::PutIntoHSO(wall);
  }
}

void QorSheModifyBendCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState");
  QorDialogState* object = AddDialogState("ObjectState");
  // All agents belong to the one working state, so picks, arrows, panel and buttons are available
  // together and in any order.
  for (QorCommand* agent :
       std::initializer_list<QorCommand*>{_wallAgent, _axis1Agent, _axis2Agent, _okAgent, _cancelAgent, _panel})
    object->AddDialogAgent(agent);
  // The two transitions out of the first state exclude each other: with a feature the command goes
  // on, without one it aborts.
  AddTransition(init, modify, Condition(&QorSheModifyBendCom::HasFeature));
  AddTransition(init, nullptr, NotCondition(&QorSheModifyBendCom::HasFeature), Action(&QorSheModifyBendCom::Abort));
  // A null condition lets this transition pass at once, so the selection made beforehand is read a
  // single time, before the first pick.
  AddTransition(modify, object, nullptr, Action(&QorSheModifyBendCom::ReadSelectedWalls));
  AddTransition(object, object, IsOutputSetCondition(_wallAgent), Action(&QorSheModifyBendCom::WallSelected));
  AddTransition(object, object, IsOutputSetCondition(_axis1Agent), Action(&QorSheModifyBendCom::InvertAxis1));
  AddTransition(object, object, IsOutputSetCondition(_axis2Agent), Action(&QorSheModifyBendCom::InvertAxis2));
  EndGraph(object);
  // Edition starts while the graph is being built, so the feature must have been given by
  // SetFeature before that.
  if (_feature) StartEdition();
}

void QorSheModifyBendCom::HighlightBendAndWalls()
{
  SheetDesignUIServices::PutIntoHSO(_feature);
  for (int slot : {1, 2})
    if (QorISpecObject_var wall = Wall(_feature, slot)) SheetDesignUIServices::PutIntoHSO(wall);
}

void QorSheModifyBendCom::StartEdition()
{
  // The context is saved before the feature is activated or changed, because Cancel goes back to
  // it.
  SaveContext();
  ActivateFeature();
  SheetDesignUIServices::RefreshUIActiveObject();
  _panel->Build();
  HighlightBendAndWalls();
  // Set last: Cancel restores the saved context only when this flag is on.
  _editing = 1;
}

// Also false without a bend, since Wall then gives an empty result for both slots.
bool QorSheModifyBendCom::HasBothWalls() const { return Wall(_feature, 1) && Wall(_feature, 2); }

void QorSheModifyBendCom::RefreshOK() { _panel->SetOKSensitivity(HasBothWalls() ? QorDlgSensitive : QorDlgInsensitive); }

bool QorSheModifyBendCom::ReadSelectedWalls(void*)
{
  QorFrmEditor* editor = SheetDesignUIServices::Editor();
  QorCSO* cso = editor ? editor->GetCSO() : nullptr;
  // The part being edited may stand in the set beside what the user chose: it is no candidate.
  std::vector<QorPathElement*> chosen;
  QorIPrtPart_var part = SheetDesignUIServices(_feature).Part();
  QorBaseUnknown* partImpl = part ? part->GetImpl() : nullptr;
  // The set counts from 1. Without an editor cso is null, the loop does not run and both slots
  // stay as they are.
  for (int i = 1; cso && i <= cso->GetSize(); ++i)
    if (QorPathElement* path = cso->GetElement(i); path && !(partImpl && path->GetLeaf() && path->GetLeaf()->GetImpl() == partImpl))
      chosen.push_back(path);
  // Only one or two chosen elements are taken. With three it is unclear which two are meant, so
  // both pointers stay null and the user picks in the command.
  QorPathElement* first = chosen.size() == 1 || chosen.size() == 2 ? chosen[0] : nullptr;
  QorPathElement* second = chosen.size() == 2 ? chosen[1] : nullptr;
  // Both read before the first is placed: placing a wall may change the selection.
  QorISpecObject_var wall1 = WallOf(first), wall2 = WallOf(second);
  // The slots follow the order of selection. If the first element is no wall and the second is
  // one, slot 2 is filled and slot 1 stays free for the next pick.
  if (wall1) PlaceWall(1, wall1);
  if (wall2) {
    PlaceWall(2, wall2);
    UpdateOrientations();
    if (QorIBend_var bend{static_cast<QorBaseUnknown*>(_feature)}) bend->ComputeAngle();
  }
  RefreshOK();
  return true;
}

bool QorSheModifyBendCom::WallSelected(void*)
{
  QorISpecObject_var picked = WallOf(_wallAgent->GetValue());
  if (picked) {
    QorISpecObject_var wall1 = Wall(_feature, 1), wall2 = Wall(_feature, 2);
    // A pick works as a switch. With walls A and B in place, picking A clears slot 1 and picking C
    // then fills it; picking D with both slots full changes nothing. The tests for a wall already
    // held come first, otherwise one wall could fill both slots.
    if (Same(picked, wall1))
      PlaceWall(1, QorISpecObject_var());
    else if (Same(picked, wall2))
      PlaceWall(2, QorISpecObject_var());
    else if (!wall1)
      PlaceWall(1, picked);
    else if (!wall2)
      PlaceWall(2, picked);
    // PlaceWall only adds to the highlighted set, so it is emptied and filled again; otherwise a
    // wall just removed would stay highlighted.
    SheetDesignUIServices::EmptyHSO();
    HighlightBendAndWalls();
  }
  // Run after every pick: with a single wall left it hides the arrow that PlaceWall has just
  // shown.
  UpdateOrientations();
  if (QorIBend_var bend{static_cast<QorBaseUnknown*>(_feature)}) bend->ComputeAngle();
  RefreshOK();
  // The agent is made ready again, so that the transition can wait for the next pick instead of
  // finding the old one still set.
  _wallAgent->InitializeAcquisition();
  return true;
}

void QorSheModifyBendCom::UpdateOrientations()
{
  QorIBend_var bend(static_cast<QorBaseUnknown*>(_feature));
  // Orientations need two walls; until both are there, neither arrow is shown.
  if (!bend || !HasBothWalls()) {
    _axis1->SetVisibility(QorAgentHidden);
    _axis2->SetVisibility(QorAgentHidden);
    return;
  }
  // The arrows already show the old orientation times the wall's sign, so only a change has to be
  // passed on. If orientation 1 goes from 1 to -1, the first arrow is inverted once; if it stays
  // at 1, the arrow is left alone.
  int before1 = 1, before2 = 1, after1 = 1, after2 = 1;
  bend->GetOrientation1(before1);
  bend->GetOrientation2(before2);
  bend->ComputeOrientations();
  bend->GetOrientation1(after1);
  bend->GetOrientation2(after2);
  if (after1 != before1) _axis1->Invert();
  if (after2 != before2) _axis2->Invert();
  _axis1->SetVisibility(QorAgentVisible);
  _axis2->SetVisibility(QorAgentVisible);
}

bool QorSheModifyBendCom::InvertAxis1(void*)
{
  // Arrow and bend are inverted together. Inverting only one would make the arrow show the
  // opposite of what the bend holds.
  _axis1->Invert();
  if (QorIBend_var bend{static_cast<QorBaseUnknown*>(_feature)}) bend->InvertOrientation1();
  _axis1Agent->InitializeAcquisition();
  return true;
}

bool QorSheModifyBendCom::InvertAxis2(void*)
{
  // The same pairing for the second wall; the agent is then reset so that the arrow can be clicked
  // again.
  _axis2->Invert();
  if (QorIBend_var bend{static_cast<QorBaseUnknown*>(_feature)}) bend->InvertOrientation2();
  _axis2Agent->InitializeAcquisition();
  return true;
}

int QorSheModifyBendCom::Cancel(QorCommand*, QorNotification*)
{
  // Restoring makes sense only after StartEdition has saved a context. EndEdition runs either way,
  // to close the panel and the two arrows.
  if (_feature && _editing) RestoreContext();
  EndEdition(_panel, {_axis1, _axis2});
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The creation command.

QOR_IMPLEMENT_CLASS(QorSheCreateBendCom, QorSheCreateFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateBendCom)

QorSheCreateBendCom::QorSheCreateBendCom()
    : QorSheCreateFeatureCom("QorSheCreateBendCom", new QorSheModifyBendCom, nullptr, nullptr, true)
{
}

bool QorSheCreateBendCom::CreateFeature(void*)
{
  // part is empty until Factory fills it, and the same handler is then passed to CreateBend. The
  // cast relies on the constructor, which gives a QorSheModifyBendCom as the modify sub-command.
  // SetFeature must run before that command builds its graph.
  return Create([&] {
    QorISpecObject_var part, bend;
    Factory(part)->CreateBend(part, bend, 0);
    static_cast<QorSheModifyBendCom*>(_modify)->SetFeature(bend);
  });
}

// ---------------------------------------------------------------------------------------------------
// Editing a bend from the tree; its corner reliefs as its children there.

QOR_SHE_EDIT_COMMAND(QorSheEditBendCom, new QorSheModifyBendCom)

// A bend is edited only in the view it was defined in.
QOR_SHE_EDIT_EXTENSION(QorSheBendEdit, "Bend", QorSheEditBendCom)

class QorSheBendNavigate : public QorPrtGraphNavigId {
  QOR_DECLARE_CLASS(QorSheBendNavigate)
public:
  QorListValQorBaseUnknown_var* GetChildren() override
  {
    QorIBend_var bend(GetImpl());
    QorListValQorISpecObject_var reliefs;
    // The list stays empty for an object that is no bend, and is passed on in that case too.
    if (bend) bend->GetCornerRelieves(reliefs);
    return QorSheChildren(GetImpl(), reliefs, false);
  }
};
QOR_IMPLEMENT_CLASS(QorSheBendNavigate, QorPrtGraphNavigId, QorKindDataExtension, "Bend", "SheetDesignUI")
QOR_TIE(QorINavigateObject, QorSheBendNavigate)

// ---------------------------------------------------------------------------------------------------
// The automatic-bend command: it checks the part as the bend command does (a part without sheet-metal
// parameters, a flat view or a rolled reference wall end it) and, should the feature or its update
// fail, leaves the part as it was.

QOR_IMPLEMENT_CLASS(QorSheAutoBCom, QorStateCommand, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheAutoBCom)

QorSheAutoBCom::QorSheAutoBCom() : QorSheStateCom("QorSheAutoBCom", QorCommandModeExclusive) {}

void QorSheAutoBCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("ProfState");
  // The two transitions test the same check with opposite results. Both end the command, but only
  // a part that passes gets the feature.
  AddTransition(init, nullptr, NotCondition(&QorSheAutoBCom::CheckPreconditions));
  AddTransition(init, nullptr, Condition(&QorSheAutoBCom::CheckPreconditions), Action(&QorSheAutoBCom::CreateFeature));
}

bool QorSheAutoBCom::CheckPreconditions(void*) { return QorSheCheckFoldedPart(_error, true); }

bool QorSheAutoBCom::CreateFeature(void*)
{
  QorSheUndoOnError(this, _error, [&] {
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    // A missing active part ends here as well: it gives a null container and from that an empty
    // factory.
    if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    QorISpecObject_var creator;
    factory->CreateBendCreator(part, creator);
    // The update stands inside the guarded block, after the feature has been made, and is given
    // that feature to work on.
    new QorPrtUpdateCom(creator, 1, 0, 1);
    SheetDesignUIServices::RefreshUIActiveObject();
  });
  return true;
}
