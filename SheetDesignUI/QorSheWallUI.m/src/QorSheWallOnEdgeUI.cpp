// The wall on edge: the command creates the feature at once and hands it to the modify sub-command,
// where the user picks the support edge and sets the heights, set-backs, angle, sides, dimension and
// reference modes and the bend; an arrow shows the thickness side, an outline follows the values and
// two markers label the edge's ends.
#include "QorSheWallOnEdgeUI.h"

#include "QorISheetMetalParameters.h"
#include "QorIShfFactory.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmPart.h"
#include "QorIWallOnEdge.h"

#include <cmath>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorVisualization/Qor3DRep.h"

namespace {
// Creates and edits a wall that stands on an edge. The creation command makes the feature and
// passes it to the modify sub-command, whose panel, arrow, outline and end markers read their
// values from that one feature. Panel widgets and followed parameters send notifications to the
// sub-command; its agents turn them into transitions, and each action writes or rereads the
// feature, moves the displays and sets its agent waiting again. StartEdition must run before the
// actions, since it fills the panel, stores the thickness and places the arrow they build on.
QorIWallOnEdge_var WallOnEdge(const QorISpecObject_var& iFeature)
{
  return QorIWallOnEdge_var(static_cast<QorBaseUnknown*>(iFeature));
}

int Integer(const QorISpecObject_var& iFeature, int (QorIWallOnEdge::*iGet)(int&))
{
  int value = 0;
  QorIWallOnEdge_var data = WallOnEdge(iFeature);
  // Calling through a pointer to member needs the plain interface pointer. The value stays 0 when
  // the feature is no wall on edge.
  if (QorIWallOnEdge* p = data) (p->*iGet)(value);
  return value;
}

double Thickness(const QorISpecObject_var& iFeature)
{
  // The thickness belongs to the part's sheet-metal parameters, not to the wall. It is 0 when the
  // part has none, and ProfileHeight then returns the height unchanged.
  QorIShmPart_var part(static_cast<QorBaseUnknown*>(SheetDesignUIServices(iFeature).Part()));
  QorISheetMetalParameters_var parameters(part ? static_cast<QorBaseUnknown*>(part->GetSheetMetalParametersFeature())
                                               : nullptr);
  double t = 0.;
  if (parameters) parameters->GetThickness(t);
  return t;
}

// The height of the profile from the wall's height: the thickness added on the outer line against the
// sketch direction, taken off on the inner line along it.
// A profile height below this (mm) adds nothing to the part.
constexpr double kNoHeight = 1e-6;

double ProfileHeight(double iHeight, double iThickness, int iOML, int iSketchDirection)
{
  // With height 20 and thickness 2, the outer line with direction 1 gives 22, the inner line with
  // direction 0 gives 18, and the two other combinations leave 20.
  if (iOML != 0 && iSketchDirection == 1) return iHeight + iThickness;
  if (iOML == 0 && iSketchDirection == 0) return iHeight - iThickness;
  return iHeight;
}

// The ends of the first support edge: as the feature gives them, else those of the edge as it stands in
// the part before the wall on edge (the reference's first cell in the folded input). False when none.
bool EdgeEnds(const QorISpecObject_var& iFeature, QorMathPoint& oStart, QorMathPoint& oEnd)
{
  QorIWallOnEdge_var data = WallOnEdge(iFeature);
  QorListValQorISpecObject_var edges;
  if (data) data->GetListOfSpecEdge(edges);
  if (!edges.Size()) return false;
  // Both ends start at the origin, so a call that fills in nothing gives a distance of zero and
  // leads to the second way below.
  double p1[3] = {0., 0., 0.}, p2[3] = {0., 0., 0.};
  data->GetEdgeExtremities(edges[1], p1, p2);
  oStart = QorMathPoint(p1[0], p1[1], p1[2]);
  oEnd = QorMathPoint(p2[0], p2[1], p2[2]);
  if (oStart.DistanceTo(oEnd) > 0.) return true;
  QorIShmFeature_var feature(static_cast<QorBaseUnknown*>(iFeature));
  QorISpecObject_var folded, input;
  // The second way looks up the edge in the result that enters the wall's folded component, that
  // is, in the part as it was before this wall.
  if (feature) feature->GetComponent(QorShmViewFolded, folded);
  if (QorIShmComponent_var component{static_cast<QorBaseUnknown*>(folded)})
    component->GetResultIN(QorShmViewFolded, input);
  QorIMfBRep_var reference(static_cast<QorBaseUnknown*>(edges[1]));
  QorListPtr<QorCell> cells;
  if (!reference || !input || FAILED(reference->GetCells(input, cells)) || !cells.Size()) return false;
  auto* edge = dynamic_cast<QorEdge*>(cells[1]);
  if (!edge || !edge->GetStartVertex() || !edge->GetEndVertex()) return false;
  oStart = edge->GetStartVertex()->GetMathPoint();
  oEnd = edge->GetEndVertex()->GetMathPoint();
  // True promises two different points, which ComputeOutline relies on when it divides by the
  // edge's length. On false the points may still have been written and are not to be used.
  return oStart.DistanceTo(oEnd) > 0.;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Notifications of the panel.

#define QOR_SHE_IMPLEMENT_WOE(C)                                                                                       \
  QOR_IMPLEMENT_CLASS_NOCREATE(C, QorSheNotification, QorKindClass, "QorNull", "SheetDesignUI")                        \
  C::~C() = default;
// These notifications carry no data. The sub-command tells them apart by class name, so a name
// here has to match the string given to its agent.
QOR_SHE_IMPLEMENT_WOE(QorSheModifyHeightNotification)
QOR_SHE_IMPLEMENT_WOE(QorSheSelectCotationIconNotification)
QOR_SHE_IMPLEMENT_WOE(QorSheSelectReferenceIconNotification)
QOR_SHE_IMPLEMENT_WOE(QorSheCheckBendOnFlyNotification)
#undef QOR_SHE_IMPLEMENT_WOE

// ---------------------------------------------------------------------------------------------------
// The panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateWallOnEdgePanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateWallOnEdgePanel::QorSheCreateWallOnEdgePanel() : QorShePanel("QorSheCreateWallOnEdgePanel", 0x1040C00)
{}

void QorSheCreateWallOnEdgePanel::Unfollow()
{
  // Ends the callbacks on the four parameters; Build calls this before it connects the rows to the
  // feature now being edited.
  for (QorSheFollowedParm* followed : {&_height, &_length1, &_length2, &_angle}) followed->Stop();
}

void QorSheCreateWallOnEdgePanel::FollowedRow(QorSheParmRow& oRow, QorSheFollowedParm& oFollowed,
                                              const QorISpecObject_var& iParm, QorDlgFrame* iParent, int iRow,
                                              const char* iLabel, const char* iSpinner,
                                              void (QorSheCreateWallOnEdgePanel::*iSend)())
{
  // The row is made first because its spinner decides whether the parameter is followed. When the
  // parameter changes, iSend runs and tells the father, so changes arrive through the parameter
  // and not through the widget.
  oRow = ParmRow(iParm, iParent, iRow, iLabel, iSpinner);
  oFollowed.parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(iParm));
  if (oRow.spinner) oFollowed.callback = QorSheFollow(this, oFollowed.parm, [this, iSend] { (this->*iSend)(); });
}

namespace {
// A frame of parameter rows at row iRow, column 0 of iParent's grid.
QorDlgFrame* RowsFrame(QorDlgFrame* iParent, const char* iName, int iRow)
{
  // The frame takes one cell in column 0 of the parent's grid; the icon boxes of the sketch frame
  // stand beside it in column 1.
  auto* frame = new QorDlgFrame(iParent, iName, 0x80001);
  frame->SetGridConstraints(iRow, 0, 1, 1, 30);
  return frame;
}
}  // namespace

void QorSheCreateWallOnEdgePanel::Build()
{
  // Callbacks from an earlier build would still act for the former feature's parameters, so they
  // end before new rows are made.
  Unfollow();
  QorIWallOnEdge_var data = WallOnEdge(_feature);
  QorISpecObject_var height, length1, length2, angle;
  // Without wall data the four parameters stay empty and the rows are built with empty ones.
  if (data) {
    data->GetHeightParm(height);
    data->GetLength1Parm(length1);
    data->GetLength2Parm(length2);
    data->GetAngleParm(angle);
  }
  SetDefaultOrientation(0);
  _generalFrame = new QorDlgFrame(this, "_GeneralFrame", 0x80000);
  _generalFrame->SetDefaultOrientation(0);
  _sketchFrame = new QorDlgFrame(_generalFrame, "_SketchFrame", 0x40001);
  _heightFrame = RowsFrame(_sketchFrame, "_HeightSketchFrame", 0);
  FollowedRow(_heightRow, _height, height, _heightFrame, 0, "_HeightLabel", "_HeightFrameSpinner",
              &QorSheCreateWallOnEdgePanel::HeightChanged);
  _constraintsFrame = RowsFrame(_sketchFrame, "_ConstraintsSketchFrame", 1);
  FollowedRow(_length1Row, _length1, length1, _constraintsFrame, 0, "_Length1Label", "_Length1FrameSpinner",
              &QorSheCreateWallOnEdgePanel::LengthChanged);
  FollowedRow(_length2Row, _length2, length2, _constraintsFrame, 1, "_Length2Label", "_Length2FrameSpinner",
              &QorSheCreateWallOnEdgePanel::LengthChanged);

  _cotationIcons = new QorDlgIconBox(_sketchFrame, "_CotationIconBox", 0x40000);
  _cotationIcons->SetGridConstraints(0, 1, 1, 1, 126);
  // The order in which the buttons are made gives their index in the box, and
  // DimensionIconSelected stores that index as the mode. Swapping the two would swap their
  // meaning.
  _omlButton = new QorDlgPushButton(_cotationIcons, "_OMLIconPushButton", 0);
  _omlButton->SetIconName("I_WallOnEdgeCot_1", "I_WallOnEdgeCot_1", "I_WallOnEdgeCot_1", "I_WallOnEdgeCot_1");
  _imlButton = new QorDlgPushButton(_cotationIcons, "_IMLIconPushButton", 0);
  _imlButton->SetIconName("I_WallOnEdgeCot_2", "I_WallOnEdgeCot_2", "I_WallOnEdgeCot_2", "I_WallOnEdgeCot_2");
  AddAnalyseNotificationCB(_cotationIcons, _cotationIcons->GetIconBoxSelectNotification(),
                           &QorSheCreateWallOnEdgePanel::DimensionIconSelected, nullptr);
  _referenceIcons = new QorDlgIconBox(_sketchFrame, "_ReferenceIconBox", 0x40000);
  _referenceIcons->SetGridConstraints(1, 1, 1, 1, 126);
  const char* const names[3] = {"_NoRelimitedIconPushButton", "_RelimitedBendPushButton", "_RelimitedThickPushButton"};
  const char* const icons[3] = {"I_WallOnEdgeRef_1", "I_WallOnEdgeRef_2", "I_WallOnEdgeRef_3"};
  // The loop index is also the reference value written to the feature, so the order of both name
  // tables matters.
  for (int i = 0; i < 3; ++i) {
    _referenceButtons[i] = new QorDlgPushButton(_referenceIcons, names[i], 0);
    _referenceButtons[i]->SetIconName(icons[i], icons[i], icons[i], icons[i]);
  }
  AddAnalyseNotificationCB(_referenceIcons, _referenceIcons->GetIconBoxSelectNotification(),
                           &QorSheCreateWallOnEdgePanel::ReferenceIconSelected, nullptr);

  _characteristicsFrame = new QorDlgFrame(_generalFrame, "_WallCaracteristicsFrame", 0x40001);
  _angleFrame = RowsFrame(_characteristicsFrame, "_AngleFrame", 0);
  FollowedRow(_angleRow, _angle, angle, _angleFrame, 0, "_AngleLabel", "_AngleFrameSpinner",
              &QorSheCreateWallOnEdgePanel::AngleChanged);
  _sketchDirectionButton = new QorDlgPushButton(_characteristicsFrame, "_SketchDirectionPushButton", 0);
  _sketchDirectionButton->SetGridConstraints(1, 0, 1, 1, 126);
  AddAnalyseNotificationCB(_sketchDirectionButton, _sketchDirectionButton->GetPushBActivateNotification(),
                           &QorSheCreateWallOnEdgePanel::SketchDirectionPushed, nullptr);
  _matterSideButton = new QorDlgPushButton(_characteristicsFrame, "_MatterSidePushButton", 0);
  _matterSideButton->SetGridConstraints(2, 0, 1, 1, 126);
  AddAnalyseNotificationCB(_matterSideButton, _matterSideButton->GetPushBActivateNotification(),
                           &QorSheCreateWallOnEdgePanel::MatterSidePushed, nullptr);

  _modeFrame = new QorDlgFrame(_generalFrame, "_WallOnEdgeModeFrame", 0x40001);
  _withBendButton = new QorDlgCheckButton(_modeFrame, "_WithBendCheckButton", 0);
  _withBendButton->SetGridConstraints(0, 0, 1, 1, 126);
  AddAnalyseNotificationCB(_withBendButton, _withBendButton->GetChkBModifyNotification(),
                           &QorSheCreateWallOnEdgePanel::BendChanged, nullptr);

  for (QorDlgFrame* frame :
       {_sketchFrame, _heightFrame, _constraintsFrame, _characteristicsFrame, _angleFrame, _modeFrame}) {
    for (int i = 0; i < 3; ++i) {
      frame->SetGridRowResizable(i);
      frame->SetGridColumnResizable(i);
    }
  }
  // The states are shown last, when the icon boxes and the check button exist; before that these
  // calls would just update the stored modes.
  ShowDimensionMode();
  ShowReferenceMode();
  ShowBendState();
}

void QorSheCreateWallOnEdgePanel::ShowDimensionMode()
{
  // A value other than 0 counts as 1, so the mode is a valid index for the two icons.
  _dimensionMode = Integer(_feature, &QorIWallOnEdge::GetOML) != 0 ? 1 : 0;
  if (_cotationIcons) _cotationIcons->SetSelect(_dimensionMode, 0);
}

// One mapping both ways between the reference icons and "RefCotation": icon i is value i.
void QorSheCreateWallOnEdgePanel::ShowReferenceMode()
{
  const int value = Integer(_feature, &QorIWallOnEdge::GetRefCotation);
  // A value outside 0 to 2 is shown as 0; the feature itself is not changed by this.
  _referenceMode = value >= 0 && value <= 2 ? value : 0;
  if (_referenceIcons) _referenceIcons->SetSelect(_referenceMode, 0);
}

void QorSheCreateWallOnEdgePanel::ShowBendState()
{
  const int on = Integer(_feature, &QorIWallOnEdge::GetUserBend) != 0;
  if (_withBendButton) _withBendButton->SetState(on ? QorDlgCheckOn : QorDlgCheckOff, 0);
}

int QorSheCreateWallOnEdgePanel::GetBendState() const
{
  // Before the panel is built there is no button, and the bend then counts as off.
  return _withBendButton ? _withBendButton->GetState() : QorDlgCheckOff;
}

void QorSheCreateWallOnEdgePanel::DimensionIconSelected(QorCommand*, QorNotification*, void*)
{
  const int index = _cotationIcons->GetSelect();
  // An index outside the two buttons keeps the former mode. The notification goes out either way,
  // and the father reads the mode through GetDimensionMode.
  if (index == 0 || index == 1) _dimensionMode = index;
  SendToFather(new QorSheSelectCotationIconNotification);
}

void QorSheCreateWallOnEdgePanel::ReferenceIconSelected(QorCommand*, QorNotification*, void*)
{
  const int index = _referenceIcons->GetSelect();
  // As with the dimension icons, an index that fits no button keeps the last mode.
  if (index >= 0 && index <= 2) _referenceMode = index;
  SendToFather(new QorSheSelectReferenceIconNotification);
}

void QorSheCreateWallOnEdgePanel::SketchDirectionPushed(QorCommand*, QorNotification*, void*)
{
  // The panel does not change the feature itself: the sub-command writes the new direction and
  // then brings outline and arrow up to date.
  SendToFather(new QorSheReverseNotification);
}
void QorSheCreateWallOnEdgePanel::MatterSidePushed(QorCommand*, QorNotification*, void*)
{
  // The arrow reports a click with this same class, and the sub-command keeps the two apart by
  // having one agent per sender.
  SendToFather(new QorSheAxisSelNotification);
}
void QorSheCreateWallOnEdgePanel::BendChanged(QorCommand*, QorNotification*, void*)
{
  // No state is sent along; ApplyBendState asks the panel for it.
  SendToFather(new QorSheCheckBendOnFlyNotification);
}
// The parameter already holds the new value when this is sent, so the command reads it from the
// feature.
void QorSheCreateWallOnEdgePanel::HeightChanged() { SendToFather(new QorSheModifyHeightNotification); }
// Both set-backs report through this one notification, as their handling does not depend on which
// one changed.
void QorSheCreateWallOnEdgePanel::LengthChanged() { SendToFather(new QorSheModifyLengthNotification); }
void QorSheCreateWallOnEdgePanel::AngleChanged() { SendToFather(new QorSheModifyAngleNotification); }

// ---------------------------------------------------------------------------------------------------
// The outline agent.

QorSheWallOnEdgeAgent::QorSheWallOnEdgeAgent() = default;

// The followed parameters call back into this object, so they are let go before it disappears.
QorSheWallOnEdgeAgent::~QorSheWallOnEdgeAgent() { Subscribe(0); }

void QorSheWallOnEdgeAgent::SetFeature(const QorISpecObject_var& iFeature)
{
  // An empty feature ends the following and clears the outline. A new feature is merely stored:
  // Initialize must be called to compute the outline and follow its parameters.
  if (!iFeature) {
    Subscribe(0);
    _outline.clear();
  }
  _feature = iFeature;
}

void QorSheWallOnEdgeAgent::Subscribe(int iOn)
{
  // Earlier subscriptions end first, so calling this twice does not refresh the outline twice per
  // change.
  _followed.StopAll();
  QorIWallOnEdge_var data = WallOnEdge(_feature);
  if (!iOn || !data) return;
  // These four values reach the outline by themselves. Sketch direction, dimension mode, reference
  // mode and support edge are not followed, so whoever changes them calls Refresh.
  QorISpecObject_var parms[4];
  data->GetHeightParm(parms[0]);
  data->GetAngleParm(parms[1]);
  data->GetLength1Parm(parms[2]);
  data->GetLength2Parm(parms[3]);
  _followed.Follow(this, {parms[0], parms[1], parms[2], parms[3]}, [this] { Refresh(); });
}

void QorSheWallOnEdgeAgent::Initialize()
{
  // The outline is computed before the agent becomes visible, so nothing stale is drawn.
  ComputeOutline();
  Subscribe(1);
  SetVisibility(QorAgentVisible);
}

void QorSheWallOnEdgeAgent::Refresh()
{
  // The points have to be new before OnModify, since BuildSpec3DRep draws from what is stored.
  ComputeOutline();
  OnModify();
}

void QorSheWallOnEdgeAgent::ComputeOutline()
{
  // Emptied before the checks, so a wall without an edge or a sketch axis shows no outline instead
  // of the last one.
  _outline.clear();
  QorIWallOnEdge_var data = WallOnEdge(_feature);
  QorListValQorISpecObject_var edges;
  if (data) data->GetListOfSpecEdge(edges);
  if (!data || edges.Size() == 0) return;
  const double t = Thickness(_feature);
  int s = 0, o = 0, reference = 0;
  data->GetSketchDirection(s);
  data->GetOML(o);
  data->GetRefCotation(reference);
  double offset = 0., origin[3] = {0., 0., 0.}, first[3] = {1., 0., 0.}, second[3] = {0., 1., 0.};
  if (data->ComputeSketchAxis(offset, origin, first, second) != 1) return;
  QorMathVector D(second[0], second[1], second[2]);
  // Direction 1 puts the wall on the opposite side of the edge, so the height is measured along
  // the reversed axis.
  if (s == 1) D = -D;
  QorMathPoint P1, P2;
  if (!EdgeEnds(_feature, P1, P2)) return;
  QorMathVector E = P2 - P1;
  // E becomes a unit vector, so the set-backs below are plain lengths along the edge.
  E = E * (1. / E.Norm());
  double h = 0., l1 = 0., l2 = 0., r1 = 0., r2 = 0.;
  data->GetHeight(h);
  // The drawn height is that of the profile, with the thickness added or taken off as the modes
  // ask, and not the value typed in the panel.
  h = ProfileHeight(h, t, o, s);
  data->GetLength1(l1);
  data->GetLength2(l2);
  data->ComputeRemainingLengths(reference, l1, l2, r1, r2);
  // The remaining lengths are turned into insets from the two ends: with offset 0, a returned -5
  // becomes an inset of 5, and a returned 3 becomes -3, which lies beyond the end of the edge.
  r1 = offset - r1;
  r2 = offset - r2;
  // For an edge from (0,0,0) to (100,0,0) with insets 5 and 10, height 20 and D along z, A is
  // (5,0,0), B is (90,0,0), and the upper corners are (5,0,20) and (90,0,20).
  const QorMathPoint A = P1 + E * r1, B = P2 - E * r2, Atop = A + D * h, Btop = B + D * h;
  // Four segments are stored one after the other as start and end point, six numbers each and 24
  // in all, so each corner appears twice.
  for (const QorMathPoint* p : {&A, &B, &B, &Btop, &Btop, &Atop, &Atop, &A})
    for (double c : {p->GetX(), p->GetY(), p->GetZ()}) _outline.push_back(c);
}

Qor3DRep* QorSheWallOnEdgeAgent::BuildSpec3DRep()
{
  auto* bag = new Qor3DBagRep;
  try {
    // Steps over one segment at a time and stops before an incomplete one. If a line cannot be
    // made, the error is cleared and the bag returns with the lines made so far.
    for (size_t i = 0; i + 6 <= _outline.size(); i += 6) {
      const float a[3] = {float(_outline[i]), float(_outline[i + 1]), float(_outline[i + 2])};
      const float b[3] = {float(_outline[i + 3]), float(_outline[i + 4]), float(_outline[i + 5])};
      bag->AddChild(new Qor3DLineRep(a, b));
    }
  } catch (QorError* e) {
    e->Flush();
  }
  return bag;
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyWallOnEdgeCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyWallOnEdgeCom::QorSheModifyWallOnEdgeCom() : QorSheModifyFeatureCom("QorSheModifyWallOnEdgeCom")
{
  _edgeAgent = QorShePathAgent("REgde", "QorIREdge", 0x800844);
  // The panel is made before the agents below, because they are bound to it as the sender they
  // listen to.
  _panel = new QorSheCreateWallOnEdgePanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  _heightAgent = QorSheRepeatingAgent(_panel, "QorSheModifyHeightNotification");
  _lengthAgent = QorSheRepeatingAgent(_panel, "QorSheModifyLengthNotification");
  _angleAgent = QorSheRepeatingAgent(_panel, "QorSheModifyAngleNotification");
  // The arrow is a sender as well, so it has to exist before the agent for its clicks is made.
  _axis = new QorSheAxis;
  _axis->SetFather(this);
  // A click on the arrow: the arrow's own notification, so that the panel's button is not taken twice.
  _axisClickAgent = QorSheRepeatingAgent(_axis, "QorSheAxisSelNotification");
  _matterSideAgent = QorSheRepeatingAgent(_panel, "QorSheAxisSelNotification");
  _sketchDirectionAgent = QorSheRepeatingAgent(_panel, "QorSheReverseNotification");
  _dimensionAgent = QorSheRepeatingAgent(_panel, "QorSheSelectCotationIconNotification");
  _referenceAgent = QorSheRepeatingAgent(_panel, "QorSheSelectReferenceIconNotification");
  _bendAgent = QorSheRepeatingAgent(_panel, "QorSheCheckBendOnFlyNotification");
  ListenTo(_panel);
  _outline = new QorSheWallOnEdgeAgent;
  _outline->SetFather(this);
  SetBehavior(0x4000);
}

QorSheModifyWallOnEdgeCom::~QorSheModifyWallOnEdgeCom()
{
  _edgeAgent->Release();
  // Releases the agents this constructor made; _okAgent and _cancelAgent are not created here and
  // so are not released here.
  for (QorDialogAgent* a :
       {_heightAgent, _lengthAgent, _angleAgent, _axisClickAgent, _matterSideAgent, _sketchDirectionAgent,
        _dimensionAgent, _referenceAgent, _bendAgent})
    a->Release();
  _axis->Release();
  _outline->Release();
  _panel->Release();
  ReleaseMarkers();
}

void QorSheModifyWallOnEdgeCom::SetFeature(const QorISpecObject_var& iFeature)
{
  // The base class, the panel and the outline have to hold the same feature. An empty one detaches
  // them, which is how Cancel uses this method.
  QorSheModifyFeatureCom::SetFeature(iFeature);
  _panel->SetWallOnEdge(iFeature);
  _outline->SetFeature(iFeature);
}

void QorSheModifyWallOnEdgeCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* object = AddDialogState("ObjectState");
  QorDialogState* modify = AddDialogState("ModifState");
  // The modify state takes input just from agents added to it, so a new agent needs an entry here
  // as well as a transition below.
  for (QorCommand* agent : std::initializer_list<QorCommand*>{
           _heightAgent, _lengthAgent, _angleAgent, _axisClickAgent, _matterSideAgent, _sketchDirectionAgent, _okAgent,
           _cancelAgent, _edgeAgent, _dimensionAgent, _referenceAgent, _bendAgent, _outline, _panel})
    modify->AddDialogAgent(agent);
  using C = QorSheModifyWallOnEdgeCom;
  AddTransition(init, object, Condition(&C::HasFeature));
  // No condition is needed: the object state is passed through at once, and edges selected before
  // the command began are applied on the way.
  AddTransition(object, modify, nullptr, Action(&C::TakeSelectedEdges));
  // The modify state leads back to itself for each input. An action therefore has to set its agent
  // waiting again, or the same output would still count as set.
  AddTransition(modify, modify, IsOutputSetCondition(_edgeAgent), Action(&C::TakePickedEdge));
  AddTransition(modify, modify, IsOutputSetCondition(_heightAgent), Action(&C::ApplyHeight));
  AddTransition(modify, modify, IsOutputSetCondition(_lengthAgent), Action(&C::ApplyLength));
  AddTransition(modify, modify, IsOutputSetCondition(_angleAgent), Action(&C::ApplyAngle));
  AddTransition(modify, modify, IsOutputSetCondition(_axisClickAgent), Action(&C::InvertMatterSide));
  AddTransition(modify, modify, IsOutputSetCondition(_matterSideAgent), Action(&C::InvertMatterSide));
  AddTransition(modify, modify, IsOutputSetCondition(_sketchDirectionAgent), Action(&C::ReverseSketchDirection));
  AddTransition(modify, modify, IsOutputSetCondition(_dimensionAgent), Action(&C::ApplyDimensionMode));
  AddTransition(modify, modify, IsOutputSetCondition(_referenceAgent), Action(&C::ApplyReferenceMode));
  AddTransition(modify, modify, IsOutputSetCondition(_bendAgent), Action(&C::ApplyBendState));
  // Without a feature there is nothing to edit, and the command ends from its first state.
  AddTransition(init, nullptr, NotCondition(&C::HasFeature), Action(&C::Abort));
  EndGraph(modify);
  // The editing display is prepared as soon as the graph stands, provided the feature was set
  // beforehand.
  if (HasFeature(nullptr)) StartEdition();
}

void QorSheModifyWallOnEdgeCom::StartEdition()
{
  // The context is saved before the feature is activated, so that Cancel can bring back the state
  // from before the edit.
  SaveContext();
  ActivateFeature();
  // AdjustedHeight uses this stored thickness, so it has to be read before the arrow is placed.
  _thickness = Thickness(_feature);
  _panel->Build();
  PlaceAxis();
  _outline->Initialize();
  PlaceExtremityMarkers();
  SheetDesignUIServices::PutIntoCSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_feature);
  SheetDesignUIServices::RefreshUIActiveObject();
  RefreshOKSensitivity();
  // Set when everything above is done; Cancel restores the saved context on the strength of this
  // flag.
  _editing = 1;
}

void QorSheModifyWallOnEdgeCom::RefreshOKSensitivity()
{
  QorListValQorISpecObject_var edges;
  // OK is available as soon as the wall has at least one support edge.
  if (QorIWallOnEdge_var data = WallOnEdge(_feature)) data->GetListOfSpecEdge(edges);
  _panel->SetOKSensitivity(edges.Size() ? QorDlgSensitive : QorDlgInsensitive);
}

double QorSheModifyWallOnEdgeCom::AdjustedHeight(double iHeight) const
{
  // The two modes are read from the feature at each call, so a mode just written counts at once,
  // while the thickness is the one read when editing began.
  return ProfileHeight(iHeight, _thickness, Integer(_feature, &QorIWallOnEdge::GetOML),
                       Integer(_feature, &QorIWallOnEdge::GetSketchDirection));
}

// The arrow halfway up the profile, across it, on the matter side.
void QorSheModifyWallOnEdgeCom::PlaceAxis()
{
  QorIWallOnEdge_var data = WallOnEdge(_feature);
  double offset = 0., o[3] = {0., 0., 0.}, u[3] = {1., 0., 0.}, d[3] = {0., 1., 0.};
  // The arrow is hidden when the wall gives no sketch axis, for there would be no place to put it.
  if (!data || data->ComputeSketchAxis(offset, o, u, d) != 1) {
    _axis->SetVisibility(QorAgentHidden);
    return;
  }
  const int m = Integer(_feature, &QorIWallOnEdge::GetMatterSide);
  const int s = Integer(_feature, &QorIWallOnEdge::GetSketchDirection);
  double h = 0.;
  data->GetHeight(h);
  QorMathVector D(d[0], d[1], d[2]);
  if (s == 1) D = -D;
  h = AdjustedHeight(h);
  // Origin and direction are kept so that ApplyHeight can slide the arrow without asking for the
  // sketch axis again.
  _axisOrigin = QorMathPoint(o[0], o[1], o[2]);
  _axisDirection = QorMathDirection(D.GetX(), D.GetY(), D.GetZ());
  const QorMathVector U(u[0], u[1], u[2]);
  // The arrow stands at right angles to both the edge axis and the height. The length is tested
  // before dividing because parallel axes would give a zero vector.
  QorMathVector first = U.Cross(D);
  if (first.Norm() > 0.) first = first * (1. / first.Norm());
  if (m == 1) first = -first;
  // Reversing D has already turned the cross product, and this turns it back, so the arrow's side
  // depends on m alone. With U = x and D = y the product is z; for s = 1, D is -y and the product
  // -z, which becomes z again. With m = 1 both cases give -z.
  if (s == 1) first = -first;
  // Half the adjusted height puts the arrow in the middle of the profile: 18 places it 9 from the
  // origin.
  _axis->SetOrigin(_axisOrigin + D * (h / 2.));
  _axis->SetFirstAxis(QorMathDirection(first.GetX(), first.GetY(), first.GetZ()));
  _axis->SetColor(247);
  _axis->OnModify();
  _axis->SetVisibility(QorAgentVisible);
}

void QorSheModifyWallOnEdgeCom::PlaceExtremityMarkers()
{
  QorMathPoint ends[2];
  // Without two different ends the markers stay as they are, and none are created.
  if (!EdgeEnds(_feature, ends[0], ends[1])) return;
  const char* const keys[2] = {"Manipulator1.Title", "Manipulator2.Title"};
  const char* const defaults[2] = {"Extremity 1", "Extremity 2"};
  QorSheTranslator** markers[2] = {&_marker1, &_marker2};
  for (int i = 0; i < 2; ++i) {
    // A marker is made once and then just moved, so changing the edge does not create more of
    // them.
    if (!*markers[i]) {
      *markers[i] = new QorSheTranslator(this);
      QorUnicodeString text;
      // The text comes from the panel's resources, and the built-in one is used when the key gives
      // an empty text.
      _panel->GetResourceValueFromKey(keys[i], text);
      (*markers[i])->AssociateText(text.IsEmpty() ? QorUnicodeString(defaults[i]) : text);
    }
    (*markers[i])->SetLocationPoint(ends[i]);
    (*markers[i])->Refresh();
  }
}

void QorSheModifyWallOnEdgeCom::ReleaseMarkers()
{
  for (QorSheTranslator** marker : {&_marker1, &_marker2}) {
    // Destruction is put off instead of being done on the spot, and the pointer is cleared so that
    // PlaceExtremityMarkers would make a new marker.
    if (*marker) (*marker)->RequestDelayedDestruction();
    *marker = nullptr;
  }
}

// The edge becomes the wall's one support edge (a persistent reference to it).
void QorSheModifyWallOnEdgeCom::SetSupportEdge(QorBaseUnknown* iEdge)
{
  QorIFeaturize_var featurize(iEdge);
  QorISpecObject_var edge = featurize ? featurize->Featurize(MfPermanentBody) : QorISpecObject_var();
  QorIWallOnEdge_var data = WallOnEdge(_feature);
  // If the pick cannot be made a feature, the wall keeps the edge it had and OK stays as it is.
  if (!edge || !data) return;
  // The reference is updated before the wall receives it, so that it can be resolved to the edge.
  edge->Update(QorIDomain_var());
  // The list is new and holds one entry, so the former support edge is replaced and not added to.
  QorListValQorISpecObject_var edges;
  edges.Append(edge);
  data->SetListOfSpecEdge(edges);
  _panel->SetOKSensitivity(QorDlgSensitive);
}

void QorSheModifyWallOnEdgeCom::EdgeTaken()
{
  // The wall checks its new edge first; outline, arrow and markers are then all derived again from
  // the feature, as a new edge moves every one of them.
  if (QorIWallOnEdge_var data = WallOnEdge(_feature)) data->CheckEdgeSelection();
  _outline->Refresh();
  PlaceAxis();
  PlaceExtremityMarkers();
  SheetDesignUIServices::RefreshUIActiveObject();
}

bool QorSheModifyWallOnEdgeCom::TakeSelectedEdges(void*)
{
  try {
    QorFrmEditor* editor = SheetDesignUIServices::Editor();
    QorCSO* cso = editor ? editor->GetCSO() : nullptr;
    // The edges are gathered first and applied after the walk through the selection, so changes
    // made while applying them cannot disturb it. QorAdopt takes over the references from the
    // search.
    std::vector<QorBaseUnknown_var> edges;
    for (int i = 1; cso && i <= cso->GetSize(); ++i)
      if (QorPathElement* path = cso->GetElement(i))
        if (QorBaseUnknown* edge = path->SearchObject("QorIREdge")) edges.emplace_back(edge, QorAdopt);
    for (const QorBaseUnknown_var& edge : edges) {
      // SetSupportEdge replaces the list, so with two edges selected beforehand the second one
      // remains as support.
      SetSupportEdge(edge.Ptr());
      EdgeTaken();
    }
  } catch (QorError* e) {
    // An error is shown and the transition still takes place, so the user can pick an edge in the
    // panel.
    _error->DisplayError(e);
  }
  return true;
}

bool QorSheModifyWallOnEdgeCom::TakePickedEdge(void*)
{
  // A pick goes through the same two steps as an edge selected beforehand.
  TakePick(_edgeAgent, [&] {
    SetSupportEdge(_edgeAgent->GetElementValue());
    EdgeTaken();
  });
  return true;
}

// The arrow moves with the height, along the direction the last placement turned.
bool QorSheModifyWallOnEdgeCom::ApplyHeight(void*)
{
  double h = 0.;
  if (QorIWallOnEdge_var data = WallOnEdge(_feature)) data->GetHeight(h);
  h = AdjustedHeight(h);
  const QorMathVector D(_axisDirection.GetX(), _axisDirection.GetY(), _axisDirection.GetZ());
  // The outline follows the height by itself, so just the arrow moves: if the adjusted height goes
  // from 20 to 30, it slides from 10 to 15 along the stored direction.
  _axis->SetOrigin(_axisOrigin + D * (h / 2.));
  _axis->OnModify();
  _heightAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyWallOnEdgeCom::ApplyLength(void*)
{
  // The whole placement is done again because the sketch axis is asked of the wall anew; the
  // outline already follows both lengths.
  PlaceAxis();
  _lengthAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyWallOnEdgeCom::ApplyAngle(void*)
{
  // A new angle can turn the sketch axis, so moving the arrow along the stored direction would not
  // be enough.
  PlaceAxis();
  _angleAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyWallOnEdgeCom::InvertMatterSide(void*)
{
  if (QorIWallOnEdge_var data = WallOnEdge(_feature))
    data->SetMatterSide(Integer(_feature, &QorIWallOnEdge::GetMatterSide) == 1 ? 0 : 1);
  // The shown arrow is simply turned round, which matches what PlaceAxis would compute for the new
  // side. The outline needs no refresh, as it does not read the matter side.
  _axis->SetFirstAxis(-_axis->GetFirstAxis());
  _axis->OnModify();
  // A click on the arrow and the panel's button both lead here, so both agents are set waiting
  // whichever one fired.
  _axisClickAgent->InitializeAcquisition();
  _matterSideAgent->InitializeAcquisition();
  return true;
}

void QorSheModifyWallOnEdgeCom::ChangeOutline(QorDialogAgent* iAgent, bool iPlaceAxis,
                                              const std::function<void(const QorIWallOnEdge_var&)>& iChange)
{
  // The change is written before the outline and the arrow are computed, because both read it back
  // from the feature.
  if (QorIWallOnEdge_var data = WallOnEdge(_feature)) iChange(data);
  _outline->Refresh();
  if (iPlaceAxis) PlaceAxis();
  iAgent->InitializeAcquisition();
}

bool QorSheModifyWallOnEdgeCom::ReverseSketchDirection(void*)
{
  // The opposite value is worked out before the change: 0 becomes 1, anything else becomes 0.
  const int reversed = Integer(_feature, &QorIWallOnEdge::GetSketchDirection) == 0 ? 1 : 0;
  ChangeOutline(_sketchDirectionAgent, true,
                [&](const QorIWallOnEdge_var& iData) { iData->SetSketchDirection(reversed); });
  return true;
}

bool QorSheModifyWallOnEdgeCom::ApplyDimensionMode(void*)
{
  // The arrow is placed again because the dimension mode can alter the profile height: with height
  // 20, thickness 2 and direction 0, going from 1 to 0 takes it from 20 to 18 and the arrow from
  // 10 to 9.
  ChangeOutline(_dimensionAgent, true,
                [&](const QorIWallOnEdge_var& iData) { iData->SetOML(_panel->GetDimensionMode()); });
  return true;
}

bool QorSheModifyWallOnEdgeCom::ApplyReferenceMode(void*)
{
  // The reference mode shifts the ends of the outline along the edge; the arrow's placement does
  // not read it, so it stays.
  ChangeOutline(_referenceAgent, false,
                [&](const QorIWallOnEdge_var& iData) { iData->SetRefCotation(_panel->GetReferenceMode()); });
  return true;
}

bool QorSheModifyWallOnEdgeCom::ApplyBendState(void*)
{
  // Neither the outline nor the arrow reads the bend setting, so writing it is enough.
  if (QorIWallOnEdge_var data = WallOnEdge(_feature))
    data->SetUserBend(_panel->GetBendState() != QorDlgCheckOff ? 1 : 0);
  _bendAgent->InitializeAcquisition();
  return true;
}

// A wall that adds nothing (no height, or a profile no higher than zero once the thickness is taken off)
// or that would stand on the other side (a negative height) is refused: the panel stays.
bool QorSheModifyWallOnEdgeCom::Validate(void* iData)
{
  double h = 0.;
  if (QorIWallOnEdge_var data = WallOnEdge(_feature)) data->GetHeight(h);
  // On the inner line with direction 0 and thickness 2, a height of 2 leaves a profile of 0 and is
  // refused, while 2.5 leaves 0.5 and passes. Written with negations, the test also refuses a
  // height that is not a number.
  if (!(h > 0.) || !(AdjustedHeight(h) > kNoHeight)) {
    // OK is set waiting again before the message is shown, so the user can correct the height and
    // confirm once more.
    _okAgent->InitializeAcquisition();
    QorError* refusal = QorSheError::Make(QorSheErrWallOnEdgeHeight);
    _error->DisplayError(refusal);
    return false;
  }
  return QorSheModifyFeatureCom::Validate(iData);
}

void QorSheModifyWallOnEdgeCom::PrepareUpdate() { RestoreCurrentFeature(); }

int QorSheModifyWallOnEdgeCom::Cancel(QorCommand*, QorNotification*)
{
  // The context is restored while the feature is still held, as the next lines let go of it.
  // Clearing the flag keeps a second Cancel from restoring again.
  if (_feature && _editing) RestoreContext();
  _editing = 0;
  // This also stops the outline from following the parameters and empties it.
  SetFeature(QorISpecObject_var());
  _panel->SetVisibility(QorDlgHidden);
  _axis->SetVisibility(QorAgentHidden);
  _outline->SetVisibility(QorAgentHidden);
  // The markers are hidden and kept: with the display switched off, Refresh removes what is drawn
  // and builds nothing new.
  for (QorSheTranslator* marker : {_marker1, _marker2})
    if (marker) marker->SetVisualisation(0), marker->Refresh();
  SheetDesignUIServices::EmptySO();
  SheetDesignUIServices::RefreshUIActiveObject();
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The creation command.

QOR_IMPLEMENT_CLASS(QorSheCreateWallOnEdgeCom, QorSheCreateFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateWallOnEdgeCom)

QorSheCreateWallOnEdgeCom::QorSheCreateWallOnEdgeCom()
    : QorSheCreateFeatureCom("QorSheCreateWallOnEdgeCom", new QorSheModifyWallOnEdgeCom, nullptr, nullptr, true)
{
}

bool QorSheCreateWallOnEdgeCom::CreateFeature(void*)
{
  return Create([&] {
    // Old highlights and preselections go before the new wall exists; the selection itself is
    // kept, since TakeSelectedEdges looks there for support edges.
    SheetDesignUIServices::EmptyHSO();
    SheetDesignUIServices::EmptyPSO();
    QorISpecObject_var part, feature;
    Factory(part)->CreateWallOnEdge(part, feature);
    // The sub-command needs the feature before its graph runs, because its first state aborts
    // without one.
    GetModify()->SetFeature(feature);
  });
}

// ---------------------------------------------------------------------------------------------------
// Edit and contextual sub-menu.

QOR_SHE_EDIT_COMMAND(QorSheEditWallOnEdgeCom, new QorSheModifyWallOnEdgeCom)

// A wall on edge is edited in either view.
QOR_SHE_EDIT_EXTENSION(QorSheWallOnEdgeEdit, "WallOnEdge", QorSheEditWallOnEdgeCom, false)

// Edit parameters, edit components, isolate and reorder: the sub-menu of walls on edge and extruded walls.
class QorSheWallOnEdgeContextualSubMenu : public QorMMUIContextualSubMenu {
  QOR_DECLARE_CLASS(QorSheWallOnEdgeContextualSubMenu)
public:
  QorCmdAccess* GetSubMenu() override
  {
    // The former items are removed first, or asking for the menu again would build on the old
    // chain.
    RemoveOldChain();
    // Each item is linked behind last, and UpdateFirstAndLast then moves both ends, so the order
    // of the calls is the order in the menu. The first item is returned as the head of the chain.
    QorCmdAccess *first = nullptr, *last = nullptr;
    UpdateFirstAndLast(AddEditParmItem(last), first, last);
    UpdateFirstAndLast(AddEditComponentItems(last), first, last);
    UpdateFirstAndLast(Separator("Separator1", last), first, last);
    UpdateFirstAndLast(AddIsolateItem(last), first, last);
    UpdateFirstAndLast(Separator("Separator2", last), first, last);
    UpdateFirstAndLast(AddReorderItem(last), first, last);
    return first;
  }

private:
  static QorCmdAccess* Separator(const char* iName, QorCmdAccess* iLast)
  {
    auto* separator = new QorCmdSeparator(iName, 2);
    // The separator hooks itself behind the item before it; with no such item it can begin the
    // chain.
    if (iLast) iLast->SetNext(separator);
    return separator;
  }
};
QOR_IMPLEMENT_CLASS(QorSheWallOnEdgeContextualSubMenu, QorMMUIContextualSubMenu, QorKindDataExtension, "WallOnEdge",
                    "SheetDesignUI")
QOR_TIE(QorIContextualSubMenu, QorSheWallOnEdgeContextualSubMenu)
QOR_EXTENSION_OF(QorSheWallOnEdgeContextualSubMenu, "EvolutiveExtrude")
