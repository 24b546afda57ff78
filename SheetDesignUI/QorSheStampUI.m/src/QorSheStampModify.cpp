// The stamp modification commands: the stamp panel and the stamping axis while the user changes a
// stamp; positioned kinds move by a pick on the support, sketch kinds turn over by a pick on the axis;
// OK checks the punch's values, then updates; Cancel restores the context and undoes the command.
#include "QorSheStampUI.h"

#include "QorIBend.h"
#include "QorIMatrix.h"
#include "QorIPunch.h"
#include "QorIShfSketch.h"
#include "QorIShmFeature.h"
#include "QorIStamp.h"

#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorObjectSpecsModeler/QorSpecEvents.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"

#include <cmath>

namespace {
// Gives an empty handle when the stamp has no punch to offer, so callers can test the result
// instead of checking the interface themselves.
QorISpecObject_var PunchOf(const QorISpecObject_var& iStamp)
{
  return QorSheHeld<QorIStamp_var>(iStamp, &QorIStamp::GetPunch);
}

QorISpecObject_var SketchOf(const QorISpecObject_var& iPunch)
{
  return QorSheHeld<QorIPunch_var>(iPunch, &QorIPunch::GetSketch);
}

// Without a punch, the outputs are the model origin and the X direction, because the arrays keep
// their starting values. Callers therefore get a usable direction and must test for the punch
// themselves if the difference matters.
void ReadAxis(const QorISpecObject_var& iPunch, QorMathPoint& oOrigin, QorMathDirection& oDirection)
{
  double o[3] = {0., 0., 0.}, d[3] = {1., 0., 0.};
  if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(iPunch)}) punch->GetStampingAxis(o, d);
  oOrigin = QorMathPoint(o[0], o[1], o[2]);
  oDirection = QorMathDirection(d[0], d[1], d[2]);
}

// The caller owns the returned agent and has to release it; the commands do so in their
// destructors. The agent's output becomes set when iFrom sends a notification of class iClass.
QorDialogAgent* NotificationAgent(QorCommand* iFrom, const char* iClass, int iRepeat)
{
  auto* agent = new QorDialogAgent;
  agent->AcceptOnNotify(iFrom, iClass);
  agent->SetRepeatMode(iRepeat);
  return agent;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// What the stamp modify commands share.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyPunchCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyPunchCom::QorSheModifyPunchCom(const char* iName, QorSheAxisAgent* iAxis)
    : QorSheModifyFeatureCom(iName), _axisAgent(iAxis)
{
  // The command takes over the axis agent handed in by the derived constructor: it becomes a child
  // here and is released in the destructor. The derived class chooses its type, a plain axis agent
  // for positioned kinds and an invertible axis for sketch kinds.
  _axisAgent->SetFather(this);
  _panel = new QorSheCreateStampPanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  // The panel's notifications have to reach this command, since the repeating and notification
  // agents of the derived classes name the panel as their sender. The panel starts hidden and is
  // built only in InitModification.
  ListenTo(_panel);
  SetBehavior(0x4000);
}

QorSheModifyPunchCom::~QorSheModifyPunchCom()
{
  _axisAgent->Release();
  _panel->Release();
}

void QorSheModifyPunchCom::SetFeature(const QorISpecObject_var& iStamp)
{
  // The base call comes first because _punch is derived from the _feature it sets. An empty stamp
  // is a valid argument: it clears _punch and the panel's punch too, which is how Cancel lets go
  // of them.
  QorSheModifyFeatureCom::SetFeature(iStamp);
  _punch = _feature ? PunchOf(_feature) : QorISpecObject_var();
  _panel->SetPunch(_punch);
}

// Starts the graph the simple kinds share: one edit state, entered only if iCanEdit holds.
// Otherwise the command ends at once through Abort. The caller adds its agents and its own
// transitions to the returned state, then closes the graph with EndPunchGraph.
QorDialogState* QorSheModifyPunchCom::BeginPunchGraph(QorDiaMethod iCanEdit)
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState2");
  AddTransition(init, modify, Condition(iCanEdit));
  AddTransition(init, nullptr, NotCondition(iCanEdit), Action(&QorSheModifyPunchCom::Abort));
  return modify;
}

void QorSheModifyPunchCom::EndPunchGraph(QorDialogState* iModify, QorDiaCondition* iOkCheck)
{
  // OK takes two steps. While _checked is 0, only the check transition below can answer it; a
  // successful CheckPunch sets _checked to 1, and this transition then updates and ends the
  // command. It is added before the check because both conditions can hold once _checked is set.
  AddTransition(iModify, nullptr,
                AndCondition(IsOutputSetCondition(_okAgent), Condition([this] { return _checked != 0; })),
                Action(&QorSheModifyPunchCom::UpdatePunch));
  // iOkCheck is supplied by the caller so that a kind can do work while the condition is
  // evaluated, before CheckPunch runs. The curve kind writes its end shape that way.
  AddTransition(iModify, iModify, iOkCheck, Action(&QorSheModifyPunchCom::CheckPunch));
  AddTransition(iModify, nullptr, IsOutputSetCondition(_cancelAgent), Action(&QorSheModifyPunchCom::Abort));
}

// Opens the editing session once a graph is built and a stamp is present. iEmptySelection clears
// the current selection first; the sketch kinds ask for that, the positioned kinds do not.
// FillPanel and ShowPunchSketch are the steps that differ between the families.
void QorSheModifyPunchCom::InitModification(bool iEmptySelection)
{
  if (iEmptySelection) SheetDesignUIServices::EmptySO();
  // The context is saved before the feature is activated, so that RestoreContext in Cancel goes
  // back to the state the user started from.
  SaveContext();
  ActivateFeature();
  // The stamping direction is brought up to date before ShowStampingAxis reads it; otherwise the
  // axis could be drawn from an old direction.
  if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) punch->UpdateStampingDirection();
  _panel->Build();
  FillPanel();
  SheetDesignUIServices::PutIntoCSO(_feature);
  ShowStampingAxis();
  // Set last, once everything is shown. UpdatePunch and Cancel test it before hiding the sketch,
  // and Cancel also before restoring the context, so a command that did not get this far undoes
  // nothing.
  _editing = 1;
}

// Redraws the axis from the punch's current values. It is called at the start and again after each
// move, because the agent holds its own copy of origin and direction and does not follow the punch
// by itself.
void QorSheModifyPunchCom::PlaceStampingAxis()
{
  QorMathPoint origin;
  QorMathDirection direction;
  ReadAxis(_punch, origin, direction);
  _axisAgent->SetOrigin(origin);
  _axisAgent->SetFirstAxis(direction);
  _axisAgent->OnModify();
  _axisAgent->SetVisibility(QorAgentVisible);
}

void QorSheModifyPunchCom::ShowStampingAxis()
{
  // The highlight comes after the sketch is shown, since HighlightStamp also puts the punch's
  // sketch into the highlighted set.
  PlaceStampingAxis();
  ShowPunchSketch(1);
  HighlightStamp();
  if (_feature) ShowConstraints(1);
}

void QorSheModifyPunchCom::HighlightStamp()
{
  // The highlighted set is rebuilt from empty, so repeated calls do not pile up entries. Anything
  // a caller wants highlighted besides the stamp, the punch and its sketch has to be added after
  // this call.
  SheetDesignUIServices::EmptyHSO();
  if (!_punch) return;
  SheetDesignUIServices::PutIntoHSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_punch);
  if (QorISpecObject_var sketch = SketchOf(_punch)) SheetDesignUIServices::PutIntoHSO(sketch);
}

// A refusal re-arms the OK agent and shows "SheInp7".
bool QorSheModifyPunchCom::CheckPunch(void*)
{
  // The value stays 0 if there is no punch, so a missing punch is refused in the same way as bad
  // parameters.
  int valid = 0;
  try {
    if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) punch->CheckParameters(valid);
    if (valid) {
      _checked = 1;
    } else {
      // Re-arming comes before the raise because the raise jumps straight to the handler. If the
      // OK agent kept its output, the check transition would still see OK as pressed, and the user
      // could not correct a value and press it again.
      _okAgent->InitializeAcquisition();
      QOR_SHE_RAISE(0x20007);
    }
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  return valid != 0;
}

bool QorSheModifyPunchCom::UpdatePunch(void*)
{
  try {
    // The sketch shown while editing is hidden before the update, which then builds what the command leaves.
    if (_punch && _editing) ShowPunchSketch(0);
    // The update runs as a command of its own, started by its construction, so the pointer is not
    // kept here. An error is displayed rather than passed on, and the method still returns true:
    // the transition that calls it leads to the end of the command either way.
    new QorPrtUpdateCom(_punch, 1, 0, 1);
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  return true;
}

int QorSheModifyPunchCom::Cancel(QorCommand*, QorNotification*)
{
  // The hook runs first, while the punch is still known and before the context is restored.
  // SetFeature further down empties _punch, so each step that needs the punch has to stay above
  // it.
  if (_punch && _cancelHook) _cancelHook(_punch);
  if (_punch && _editing) {
    RestoreContext();
    ShowPunchSketch(0);
    ShowConstraints(0);
  }
  // Cleared after the restore, so a second call does not restore the context again.
  _editing = 0;
  SetFeature(QorISpecObject_var());
  _panel->SetVisibility(QorDlgHidden);
  // HideAgents is virtual: both families hide the axis, and the positioned kinds also empty the
  // highlighted set.
  HideAgents();
  SheetDesignUIServices::RefreshUIActiveObject();
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Positioned kinds.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyStampCom, QorSheModifyPunchCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyStampCom::QorSheModifyStampCom() : QorSheModifyPunchCom("QorSheModifyStampCom", new QorSheAxisAgent)
{
  // The two element types are the ones MovePunch looks for in the picked path: the surface tells
  // which bend was hit, the intersection gives the point to move to.
  _supportAgent = new QorPathElementAgent("PunchingSurf");
  _supportAgent->SetElementType("QorIRSur");
  _supportAgent->AddElementType("QorGraphicElementIntersection");
  _supportAgent->SetBehavior(0x00800804);
}

QorSheModifyStampCom::~QorSheModifyStampCom() { _supportAgent->Release(); }

QorString QorSheModifyStampCom::GetResourceFilename(int iIndex)
{
  return QorSheResourceFile(iIndex, this, {IsA(), "QorSheModifyStampCom"});
}

QorDialogState* QorSheModifyStampCom::BeginPositionedGraph()
{
  // Positioned kinds start when there is a feature, whereas sketch kinds ask for a punch. The
  // support, OK and Cancel agents and the panel are all active in the single edit state, so
  // picking and typing can be mixed freely.
  QorDialogState* modify = BeginPunchGraph(static_cast<QorDiaMethod>(&QorSheModifyStampCom::HasFeature));
  for (QorCommand* agent : std::initializer_list<QorCommand*>{_supportAgent, _okAgent, _cancelAgent, _panel})
    modify->AddDialogAgent(agent);
  return modify;
}

void QorSheModifyStampCom::FillPanel()
{
  QorISpecObject_var bend;
  // Without a punch, or for a punch that reports no bend, the handle stays empty and the panel is
  // given no bend.
  if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) punch->GetBend(bend);
  _panel->SetBend(bend);
}

void QorSheModifyStampCom::ShowPunchSketch(int iShow)
{
  // The switch is a value of the sketch: written only when it changes, so that hiding a hidden sketch leaves the
  // features after it current.
  if (QorISketchUI3DVisu_var visu{static_cast<QorBaseUnknown*>(SketchOf(_punch))})
    if (visu->IsSketchShown() != (iShow ? 1 : 0)) visu->ShowSketch(iShow, 0);
}

void QorSheModifyStampCom::HideAgents()
{
  _axisAgent->SetVisibility(QorAgentHidden);
  SheetDesignUIServices::EmptyHSO();
}

// A face counts as a bend face as soon as one of its labels begins with the character '1'. For
// labels "", "20" and "1a" the first two are passed over and the third gives true. A null face or
// scope gives false.
void QorSheCreateStampCom::IsBendFace(QorCell* iFace, QorBrpScope* iScope, bool& oBendFace)
{
  oBendFace = false;
  if (!iFace || !iScope) return;
  for (const std::string& label : iScope->GetLabels(iFace))
    if (!label.empty() && label[0] == '1') oBendFace = true;
}

// Moves the punch's sketch to the picked point and brings the displayed axis along. Nothing moves
// if the path holds no intersection. A refusal or an error is displayed here, and the agent is
// re-armed on both paths so that the next pick is accepted.
bool QorSheModifyStampCom::MovePunch(void*)
{
  try {
    QorPathElement* path = _supportAgent->GetValue();
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(_punch));
    int type = 0;
    if (punch) punch->GetType(type);
    if (path && punch && type == 7) {
      // A stiffening rib moves along its own bend only.
      bool accepted = false;
      QorIRSur_var surface(path->SearchObject("QorIRSur"), QorAdopt);
      QorISpecObject_var bend, own;
      punch->GetBend(own);
      if (surface) {
        // The picked surface may belong to an object that is a bend but not a sheet metal feature
        // itself. In that case its father is compared instead, so that both sides of the
        // comparison below are at the same level.
        bend = surface->GetFeature();
        if (QorIBend_var(static_cast<QorBaseUnknown*>(bend)) && !QorIShmFeature_var(static_cast<QorBaseUnknown*>(bend)))
          bend = QorISpecObject_var(bend->GetFather(), QorAdopt);
      }
      // Implementations are compared, not handles, because two handles to the same bend may be
      // reached through different interfaces.
      if (surface && bend && own && bend->GetImpl() == own->GetImpl()) {
        QorListPtr<QorCell> cells;
        surface->GetCells(cells);
        // Lists count from 1, so cells[1] is the first cell and the size test guards it. Belonging
        // to the right bend is not enough: the picked face must also be a bend face, or the pick
        // is refused.
        if (cells.Size()) QorSheCreateStampCom::IsBendFace(cells[1], surface->GetScope(), accepted);
      }
      // The raise happens before anything is changed, so a refused rib stays where it was.
      if (!accepted) QOR_SHE_RAISE(0x20017);
    }
    QorBaseUnknown* hit = path ? path->SearchObject("QorGraphicElementIntersection") : nullptr;
    if (auto* intersection = dynamic_cast<QorGraphicElementIntersection*>(hit)) {
      double p[3] = {0., 0., 0.};
      intersection->GetPoint(p);
      punch->MoveSketchToPoint(QorMathPoint(p[0], p[1], p[2]));
      // The order matters: the sketch is updated at its new place, the stamping direction is then
      // recomputed from it, and only then is the axis read again and redrawn.
      if (QorISpecObject_var sketch = SketchOf(_punch)) sketch->Update(QorIDomain_var());
      punch->UpdateStampingDirection();
      PlaceStampingAxis();
      SheetDesignUIServices::RefreshUIActiveObject();
    }
    if (hit) hit->Release();
    _supportAgent->InitializeAcquisition();
  } catch (QorError* e) {
    _supportAgent->InitializeAcquisition();
    _error->DisplayError(e);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyPointStampCom, QorSheModifyStampCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyPointStampCom::QorSheModifyPointStampCom() = default;

void QorSheModifyPointStampCom::BuildGraph()
{
  // The point kinds need nothing beyond the shared positioned graph and a move on each support
  // pick. InitModification runs last, when the graph is complete, and only if a stamp has been
  // set.
  QorDialogState* modify = BeginPositionedGraph();
  AddTransition(modify, modify, IsOutputSetCondition(_supportAgent), Action(&QorSheModifyStampCom::MovePunch));
  EndPunchGraph(modify, IsOutputSetCondition(_okAgent));
  if (_feature) InitModification(false);
}

// ---------------------------------------------------------------------------------------------------
// Bridge and user stamp.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyBridgeStampCom, QorSheModifyStampCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyBridgeStampCom::QorSheModifyBridgeStampCom()
{
  // The edge agent and the angle agent belong to this class, which releases them in its
  // destructor; the user stamp inherits both and must not release them again.
  _edgeAgent = QorShePathAgent("Edge", "QorIREdge", 0x00800804);
  _angleAgent = QorSheRepeatingAgent(_panel, "QorSheModifyAngleNotification");
}

QorSheModifyBridgeStampCom::~QorSheModifyBridgeStampCom()
{
  _edgeAgent->Release();
  _angleAgent->Release();
  if (_directionAgent) _directionAgent->Release();
}

// Turns the edge direction by iDegrees toward the edge's cross product with the axis. With edge
// (1,0,0) and axis (0,0,1) the cross product is (0,-1,0): 0 degrees gives (1,0,0), 30 gives about
// (0.866,-0.5,0), and 90 gives (0,-1,0).
bool QorSheModifyBridgeStampCom::ArrowDirection(const QorMathDirection& iEdge, const QorMathDirection& iAxis,
                                                double iDegrees, QorMathDirection& oDirection)
{
  const QorMathVector e = iEdge.GetVector(), n = e.Cross(iAxis.GetVector());
  const double length = std::sqrt(n.Dot(n));
  // Edge and axis are parallel or nearly so: the cross product has no usable direction, and
  // dividing by its length would blow up. oDirection is left untouched.
  if (length < 1e-9) return false;
  const double theta = iDegrees * QorDegreeToRadian;
  const QorMathVector d = n * (std::sin(theta) / length) + e * std::cos(theta);
  oDirection = QorMathDirection(d.GetX(), d.GetY(), d.GetZ());
  return true;
}

// A straight edge whose direction crosses the stamping axis; an edge along the axis orients nothing.
bool QorSheModifyBridgeStampCom::EdgeDirection(const QorISpecObject_var& iEdge, QorMathDirection& oDirection)
{
  QorIMfBRep_var brep(static_cast<QorBaseUnknown*>(iEdge));
  QorListPtr<QorCell> cells;
  if (brep) brep->GetCells(QorISpecObject_var(), cells);
  auto* edge = cells.Size() ? dynamic_cast<QorEdge*>(cells[1]) : nullptr;
  QorEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  // Only a straight edge has a single direction, so any other curve fails the cast and is refused.
  // An empty iEdge ends here as well, since it yields no cells.
  auto* line = curve ? dynamic_cast<QorLine*>(curve->GetCurve3D()) : nullptr;
  if (!line) return false;
  oDirection = line->GetDirection();
  QorMathPoint origin;
  QorMathDirection axis;
  ReadAxis(_punch, origin, axis);
  QorMathDirection arrow;
  // The angle of 0 and the resulting arrow do not matter here; the call is made for its return
  // value, which is false when the edge runs along the axis. oDirection has already been written
  // by then, so callers must go by the return value.
  return ArrowDirection(oDirection, axis, 0., arrow);
}

// Rebuilds the arrow from what the punch holds now: edge, axis and second angle. It is called
// after each change to one of these, and shows no arrow if the edge is missing, curved or parallel
// to the axis.
void QorSheModifyBridgeStampCom::ShowEdgeDirection()
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(_punch));
  QorISpecObject_var edge;
  if (punch) punch->GetEdge(edge);
  QorMathDirection e(1., 0., 0.);
  // An unusable edge is dropped from the display, so the panel shows none and the rest of the
  // method skips the arrow. The punch itself is not changed.
  if (!EdgeDirection(edge, e)) edge = QorISpecObject_var();
  _panel->SetEdge(edge);
  // The old arrow goes away in every case, including when no new one follows. The pointer is reset
  // because the destructor and Cancel test it.
  if (_directionAgent) {
    _directionAgent->SetVisibility(QorAgentHidden);
    _directionAgent->Release();
    _directionAgent = nullptr;
  }
  if (edge) {
    QorMathPoint origin;
    QorMathDirection axis;
    ReadAxis(_punch, origin, axis);
    double angle = 0.;
    // The punch needs no test here: a non-empty edge can only have come from it. The result of
    // ArrowDirection is not tested either, since EdgeDirection has already ruled out an edge
    // parallel to this same axis.
    punch->GetAngle2(angle);
    QorMathDirection d(1., 0., 0.);
    ArrowDirection(e, axis, angle, d);
    _directionAgent = new QorSheAxisAgent;
    _directionAgent->SetFather(this);
    _directionAgent->SetOrigin(origin);
    _directionAgent->SetFirstAxis(d);
    _directionAgent->Initialize();
    _directionAgent->SetVisibility(QorAgentVisible);
  }
  // The edge is highlighted after this call because HighlightStamp empties the set first.
  HighlightStamp();
  if (edge) SheetDesignUIServices::PutIntoHSO(edge);
}

bool QorSheModifyBridgeStampCom::MoveAndShowDirection(void* iData)
{
  // Moving the punch can change its stamping axis, and the arrow is computed from that axis, so it
  // has to be redrawn after the move.
  MovePunch(iData);
  ShowEdgeDirection();
  return true;
}

bool QorSheModifyBridgeStampCom::OnAngleChange(void*)
{
  // The arrow uses the angle read back from the punch, not one carried by the notification. The
  // agent is re-armed so that the next change is noticed too.
  ShowEdgeDirection();
  _angleAgent->InitializeAcquisition();
  return true;
}

// Virtual so that the user stamp can re-arm its panel notification along with the pick; PickEdge
// calls it on both its normal and its error path.
void QorSheModifyBridgeStampCom::ResetEdgeAgents() { _edgeAgent->InitializeAcquisition(); }

// Turns the picked edge into a feature and gives it to the punch and, if there is one, to the die.
// An unusable pick does not keep the former edge: the empty handle is stored, the arrow disappears
// and the OK setting changes with it.
bool QorSheModifyBridgeStampCom::PickEdge(void*)
{
  try {
    QorISpecObject_var feature;
    if (QorPathElement* path = _edgeAgent->GetValue()) {
      QorIREdge_var edge(path->SearchObject("QorIREdge"), QorAdopt);
      QorListPtr<QorCell> cells;
      if (edge) edge->GetCells(cells);
      auto* cell = cells.Size() ? dynamic_cast<QorEdge*>(cells[1]) : nullptr;
      QorEdgeCurve* curve = cell ? cell->GetCurve() : nullptr;
      if (curve && dynamic_cast<QorLine*>(curve->GetCurve3D()))
        if (QorIFeaturize_var featurize{static_cast<QorBaseUnknown*>(edge)}) {
          // The new feature is updated at once because EdgeDirection reads its cells, which need a
          // computed result.
          feature = featurize->Featurize(MfPermanentBody);
          if (feature) feature->Update(QorIDomain_var());
        }
    }
    // An edge along the stamping axis orients nothing: refused like a curved one.
    QorMathDirection direction;
    if (feature && !EdgeDirection(feature, direction)) feature = QorISpecObject_var();
    if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) punch->SetEdge(feature);
    // _die is filled in by the user stamp's BuildGraph. While it is empty, this test fails and
    // only the punch receives the edge.
    if (QorIMatrix_var die{static_cast<QorBaseUnknown*>(_die)}) die->SetEdge(feature);
    ShowEdgeDirection();
    // The value 8 goes with a usable edge and 0x10 with none, the same pair that BuildGraph sets
    // when editing starts.
    _panel->SetOKSensitivity(feature ? 8 : 0x10);
  } catch (QorError* e) {
    // The agents are re-armed before the error is passed on, so a failed pick does not block the
    // next one.
    ResetEdgeAgents();
    throw;
  }
  ResetEdgeAgents();
  return true;
}

void QorSheModifyBridgeStampCom::StartEdgeCommand()
{
  // InitModification activates the stamp, so making the body's own feature the current one has to
  // come after it. The arrow comes last, as it reads the stamping direction that InitModification
  // has just refreshed.
  InitModification(false);
  if (QorIShapeFeatureBody_var body{static_cast<QorBaseUnknown*>(_feature)}) {
    QorISpecObject_var current = body->GetFeature();
    QorIPrtManagement_var management(static_cast<QorBaseUnknown*>(SheetDesignUIServices(_feature).Part()));
    if (management && current) management->SetCurrentFeature(current);
  }
  ShowEdgeDirection();
}

void QorSheModifyBridgeStampCom::BuildGraph()
{
  QorDialogState* modify = BeginPositionedGraph();
  modify->AddDialogAgent(_edgeAgent);
  modify->AddDialogAgent(_angleAgent);
  AddTransition(modify, modify, IsOutputSetCondition(_supportAgent),
                Action(&QorSheModifyBridgeStampCom::MoveAndShowDirection));
  AddTransition(modify, modify, IsOutputSetCondition(_edgeAgent), Action(&QorSheModifyBridgeStampCom::PickEdge));
  AddTransition(modify, modify, IsOutputSetCondition(_angleAgent), Action(&QorSheModifyBridgeStampCom::OnAngleChange));
  EndPunchGraph(modify, IsOutputSetCondition(_okAgent));
  if (_feature) {
    StartEdgeCommand();
    QorISpecObject_var edge;
    if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) punch->GetEdge(edge);
    QorMathDirection direction;
    // The edge is tested again here because the stamp may come with no edge or an unusable one; OK
    // is then set as it would be after a refused pick.
    _panel->SetOKSensitivity(EdgeDirection(edge, direction) ? 8 : 0x10);
  }
}

int QorSheModifyBridgeStampCom::Cancel(QorCommand* iFrom, QorNotification* iNotification)
{
  // The arrow belongs to this class and the shared Cancel does not know it, so it is hidden here.
  // It is released later, by the destructor or by the next ShowEdgeDirection.
  if (_directionAgent) _directionAgent->SetVisibility(QorAgentHidden);
  return QorSheModifyStampCom::Cancel(iFrom, iNotification);
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyUserStampCom, QorSheModifyBridgeStampCom, QorKindClass, "QorNull",
                             "SheetDesignUI")

QorSheModifyUserStampCom::QorSheModifyUserStampCom()
{
  // Each of the three picks has two agents: one that takes the selection, possibly from another
  // document, and one that hears the panel ask for it. The notification opens the selection state,
  // and the pick leads back to editing.
  _bodyAgent = new QorOtherDocumentAgent("Body", "SheetDesignUI", "QorSheSelBodyMultiDocCom", "QorBaseUnknown",
                                         0x00800800);
  _cuttingFacesAgent = new QorOtherDocumentAgent("CuttingFaces", "SheetDesignUI", "QorSheSelCuttingFacesMultiDocCom",
                                                 "QorBaseUnknown", 0x00800800);
  _openedFacesAgent = new QorOtherDocumentAgent("OpenedFaces", "SheetDesignUI", "QorSheSelOpenedFacesMultiDocCom",
                                                "QorBaseUnknown", 0x00800800);
  _bodyNotification = NotificationAgent(_panel, "QorSheModifyBodyNotification", 0);
  _cuttingFacesNotification = NotificationAgent(_panel, "QorSheModifyCuttingFacesNotification", 0);
  _openedFacesNotification = NotificationAgent(_panel, "QorSheModifyOpenedFacesNotification", 0);
  _edgeNotification = NotificationAgent(_panel, "QorSheModifyEdgeNotification", 0);
}

QorSheModifyUserStampCom::~QorSheModifyUserStampCom()
{
  // The casts give the differing agent classes one common type for the list. The edge, angle and
  // arrow agents are left out because the bridge destructor releases them.
  for (QorDialogAgent* a : {static_cast<QorDialogAgent*>(_bodyAgent), static_cast<QorDialogAgent*>(_cuttingFacesAgent),
                            static_cast<QorDialogAgent*>(_openedFacesAgent), _bodyNotification,
                            _cuttingFacesNotification, _openedFacesNotification, _edgeNotification})
    a->Release();
}

void QorSheModifyUserStampCom::ResetEdgeAgents()
{
  // Here the edge pick is a state of its own, opened by the panel's notification. If that
  // notification stayed set, the return to the edit state would lead straight back into the edge
  // selection.
  _edgeAgent->InitializeAcquisition();
  _edgeNotification->InitializeAcquisition();
}

namespace {
// Runs iBody; the agents are re-armed after it, also when it raises an error.
template <class Body>
void RearmedAfter(std::initializer_list<QorDialogAgent*> iAgents, Body&& iBody)
{
  try {
    iBody();
  } catch (QorError*) {
    for (QorDialogAgent* agent : iAgents) agent->InitializeAcquisition();
    throw;
  }
  // Re-arming has to wait until iBody is done, since the body reads the agent's picked value and
  // InitializeAcquisition drops it.
  for (QorDialogAgent* agent : iAgents) agent->InitializeAcquisition();
}
}  // namespace

bool QorSheModifyUserStampCom::PickBody(void*)
{
  RearmedAfter({_bodyAgent, _bodyNotification}, [&] {
    QorISpecObject_var body;
    if (auto* path = dynamic_cast<QorPathElement*>(_bodyAgent->GetValue()))
      if (QorBaseUnknown* tool = path->SearchObject("QorIMechanicalTool")) {
        // The handle takes its own reference, so the one returned by SearchObject is released
        // right after. If no mechanical tool is found, the body stays empty, and this empty value
        // is passed to both the punch and the panel.
        body = QorISpecObject_var(tool);
        tool->Release();
      }
    if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) punch->SetBody(body);
    _panel->SetBody(body);
  });
  return true;
}

// Returns an empty handle if the value is not a path, the path has no surface or the surface
// cannot be made into a feature; each step hands its null on to the next. A face that is found is
// updated before the punch gets to use it.
QorISpecObject_var QorSheModifyUserStampCom::PickedFace(QorOtherDocumentAgent* iAgent)
{
  auto* path = dynamic_cast<QorPathElement*>(iAgent->GetValue());
  QorIRSur_var surface(path ? path->SearchObject("QorIRSur") : nullptr, QorAdopt);
  QorIFeaturize_var featurize(static_cast<QorBaseUnknown*>(surface));
  QorISpecObject_var face = featurize ? featurize->Featurize(MfPermanentBody) : QorISpecObject_var();
  if (face) face->Update(QorIDomain_var());
  return face;
}

// Adds the picked face to one of the punch's two lists, the cutting faces if iCutting is nonzero
// and the opened faces otherwise. Unlike PickBody, a pick that yields no face changes nothing.
void QorSheModifyUserStampCom::TakeFace(QorOtherDocumentAgent* iAgent, QorDialogAgent* iNotification, int iCutting)
{
  RearmedAfter({iAgent, iNotification}, [&] {
    if (QorISpecObject_var face = PickedFace(iAgent)) {
      if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)})
        iCutting ? punch->AddUserCuttingFace(face) : punch->AddUserOpenedFace(face);
      // The panel is given the punch rather than the face, so it has to be refreshed after the
      // face has been added.
      iCutting ? _panel->SetCuttingFaces(_punch) : _panel->SetOpenedFaces(_punch);
    }
  });
}

bool QorSheModifyUserStampCom::PickCuttingFace(void*)
{
  TakeFace(_cuttingFacesAgent, _cuttingFacesNotification, 1);
  return true;
}

bool QorSheModifyUserStampCom::PickOpenedFace(void*)
{
  TakeFace(_openedFacesAgent, _openedFacesNotification, 0);
  return true;
}

// Builds the whole graph itself, because each of the four selections has its own state holding
// just one agent. A click during a selection therefore cannot also move the punch, and each pick
// returns to the edit state.
void QorSheModifyUserStampCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* selBody = AddDialogState("SelBody");
  QorDialogState* selCutting = AddDialogState("SelCuttingFaces");
  QorDialogState* selOpened = AddDialogState("SelOpenedFaces");
  QorDialogState* selEdge = AddDialogState("SelEdge");
  QorDialogState* modify = AddDialogState("ModifState2");
  selBody->AddDialogAgent(_bodyAgent);
  selCutting->AddDialogAgent(_cuttingFacesAgent);
  selOpened->AddDialogAgent(_openedFacesAgent);
  selEdge->AddDialogAgent(_edgeAgent);
  for (QorCommand* agent : std::initializer_list<QorCommand*>{_supportAgent, _okAgent, _cancelAgent, _panel})
    modify->AddDialogAgent(agent);
  // The panel notifications are active only in the edit state, so one selection cannot be started
  // from within another.
  for (QorDialogAgent* a :
       {_angleAgent, _bodyNotification, _cuttingFacesNotification, _openedFacesNotification, _edgeNotification})
    modify->AddDialogAgent(a);
  AddTransition(init, modify, Condition(&QorSheModifyStampCom::HasFeature));
  AddTransition(init, nullptr, NotCondition(&QorSheModifyStampCom::HasFeature), Action(&QorSheModifyStampCom::Abort));
  AddTransition(modify, selBody, IsOutputSetCondition(_bodyNotification));
  AddTransition(modify, selCutting, IsOutputSetCondition(_cuttingFacesNotification));
  AddTransition(modify, selOpened, IsOutputSetCondition(_openedFacesNotification));
  AddTransition(modify, selEdge, IsOutputSetCondition(_edgeNotification));
  AddTransition(selBody, modify, IsOutputSetCondition(_bodyAgent), Action(&QorSheModifyUserStampCom::PickBody));
  AddTransition(selCutting, modify, IsOutputSetCondition(_cuttingFacesAgent),
                Action(&QorSheModifyUserStampCom::PickCuttingFace));
  AddTransition(selOpened, modify, IsOutputSetCondition(_openedFacesAgent),
                Action(&QorSheModifyUserStampCom::PickOpenedFace));
  AddTransition(selEdge, modify, IsOutputSetCondition(_edgeAgent), Action(&QorSheModifyBridgeStampCom::PickEdge));
  AddTransition(modify, modify, IsOutputSetCondition(_supportAgent),
                Action(&QorSheModifyBridgeStampCom::MoveAndShowDirection));
  AddTransition(modify, modify, IsOutputSetCondition(_angleAgent), Action(&QorSheModifyBridgeStampCom::OnAngleChange));
  EndPunchGraph(modify, IsOutputSetCondition(_okAgent));
  if (_feature) {
    // The die comes from the stamp; a stamp without one gets no die edge.
    _die = QorISpecObject_var();
    if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(_feature)}) stamp->GetMatrix(_die);
    // _die is set before this point so that it matches the stamp being edited and not an earlier
    // one. The panel fields that follow are filled after InitModification, which builds the panel.
    StartEdgeCommand();
    QorISpecObject_var body;
    QorIPunch_var punch(static_cast<QorBaseUnknown*>(_punch));
    if (punch) punch->GetBody(body);
    _panel->SetBody(body);
    _panel->SetCuttingFaces(_punch);
    _panel->SetOpenedFaces(_punch);
    QorISpecObject_var edge;
    // With a die, its edge alone decides the OK setting; the punch's edge is read only when there
    // is no die.
    if (QorIMatrix_var die{static_cast<QorBaseUnknown*>(_die)}) die->GetEdge(edge);
    else if (punch) punch->GetEdge(edge);
    QorMathDirection direction;
    _panel->SetOKSensitivity(EdgeDirection(edge, direction) ? 8 : 0x10);
  }
  // The notifications start unset, with or without a stamp, so that entering the edit state does
  // not open a selection by itself.
  for (QorDialogAgent* a : {_bodyNotification, _cuttingFacesNotification, _openedFacesNotification, _edgeNotification})
    a->InitializeAcquisition();
}

// ---------------------------------------------------------------------------------------------------
// Sketch kinds.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifySketchStampCom, QorSheModifyPunchCom, QorKindClass, "QorNull",
                             "SheetDesignUI")

QorSheModifySketchStampCom::QorSheModifySketchStampCom()
    : QorSheModifyPunchCom("QorSheModifySketchStampCom", new QorSheAxis)
{
  // Both agents wait for the same notification class: the first names no sender, the second names
  // the panel. Turning the stamp over therefore works from the axis in the view as well as from
  // the panel.
  _axisSelection1 = QorSheRepeatingAgent(nullptr, "QorSheAxisSelNotification");
  _axisSelection2 = QorSheRepeatingAgent(_panel, "QorSheAxisSelNotification");
}

QorSheModifySketchStampCom::~QorSheModifySketchStampCom()
{
  for (QorDialogAgent* a : {_axisSelection1, _axisSelection2}) a->Release();
}

QorString QorSheModifySketchStampCom::GetResourceFilename(int iIndex)
{
  return QorSheResourceFile(iIndex, this, {IsA(), "QorSheModifySketchStampCom"});
}

void QorSheModifySketchStampCom::ShowPunchSketch(int iShow)
{
  if (QorIShfSketch_var sketch{static_cast<QorBaseUnknown*>(SketchOf(_punch))}) sketch->SetCheckMode(iShow);
}

void QorSheModifySketchStampCom::FillPanel() { _panel->SetSketch(SketchOf(_punch)); }

void QorSheModifySketchStampCom::HideAgents() { _axisAgent->SetVisibility(QorAgentHidden); }

// Orientation is a sign, so negating it turns the stamp over: 1 becomes -1, and a second call
// gives 1 again. The drawn axis is inverted in the same step instead of being read again, so the
// two must change together.
bool QorSheModifySketchStampCom::InvertOrientation(void*)
{
  if (QorIPunch_var punch{static_cast<QorBaseUnknown*>(_punch)}) {
    int orientation = 1;
    punch->GetOrientation(orientation);
    punch->SetOrientation(-orientation);
  }
  GetAxis()->Invert();
  // Both agents are re-armed whichever of them fired, as the method is not told which one it was.
  _axisSelection1->InitializeAcquisition();
  _axisSelection2->InitializeAcquisition();
  return true;
}

// iLimits may be null and then adds no agent and no transition. If it is given, the command must
// be a curve stamp command, because the transition below casts this to that type.
void QorSheModifySketchStampCom::BuildSketchGraph(QorDialogAgent* iLimits, QorDiaCondition* iOkCheck)
{
  QorDialogState* modify = BeginPunchGraph(static_cast<QorDiaMethod>(&QorSheModifySketchStampCom::HasPunch));
  if (iLimits) modify->AddDialogAgent(iLimits);
  for (QorCommand* agent : std::initializer_list<QorCommand*>{_okAgent, _cancelAgent, _panel})
    modify->AddDialogAgent(agent);
  AddTransition(modify, modify, IsOutputSetCondition(_axisSelection1),
                Action(&QorSheModifySketchStampCom::InvertOrientation));
  AddTransition(modify, modify, IsOutputSetCondition(_axisSelection2),
                Action(&QorSheModifySketchStampCom::InvertOrientation));
  if (iLimits)
    AddTransition(modify, modify, IsOutputSetCondition(iLimits),
                  Action([this] { return static_cast<QorSheModifyCurveStampCom*>(this)->CountLimitsChange(nullptr); }));
  EndPunchGraph(modify, iOkCheck);
  // Sketch kinds clear the selection when they start. The test is on the punch, matching the
  // HasPunch condition that lets the graph enter its edit state.
  if (_punch) InitModification(true);
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyCurveStampCom, QorSheModifySketchStampCom, QorKindClass, "QorNull",
                             "SheetDesignUI")

QorSheModifyCurveStampCom::QorSheModifyCurveStampCom()
{
  _limitsAgent = QorSheRepeatingAgent(_panel, "QorSheLimitsNotification");
}

QorSheModifyCurveStampCom::~QorSheModifyCurveStampCom() { _limitsAgent->Release(); }

void QorSheModifyCurveStampCom::BuildGraph()
{
  // ApplyLimitsOption is used as a condition for its side effect: the end shape is written while
  // the transition is evaluated, before CheckPunch runs, so the check covers the chosen shape. It
  // returns true and so does not hold OK back.
  BuildSketchGraph(_limitsAgent, AndCondition(IsOutputSetCondition(_okAgent),
                                              Condition(&QorSheModifyCurveStampCom::ApplyLimitsOption)));
}

bool QorSheModifyCurveStampCom::CountLimitsChange(void*)
{
  _limitsSign = -_limitsSign;
  _limitsAgent->InitializeAcquisition();
  return true;
}

// The end shape follows the check button, whatever number of times it was toggled or OK evaluated:
// obround (2) when checked, else 1; left alone when the button never changed.
bool QorSheModifyCurveStampCom::ApplyLimitsOption(void*)
{
  QorIPunch_var punch(static_cast<QorBaseUnknown*>(_punch));
  if (punch && _limitsSign < 0) punch->SetLimitsOption(_panel->IsObroundChecked() ? 2 : 1);
  return true;
}

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifySurfaceStampCom, QorSheModifySketchStampCom, QorKindClass, "QorNull",
                             "SheetDesignUI")

QorSheModifySurfaceStampCom::QorSheModifySurfaceStampCom() = default;

// Surface stamps have no end shape to choose, so there is no limits agent, and OK alone triggers
// the check.
void QorSheModifySurfaceStampCom::BuildGraph() { BuildSketchGraph(nullptr, IsOutputSetCondition(_okAgent)); }
