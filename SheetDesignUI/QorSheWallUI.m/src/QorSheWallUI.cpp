// The wall command: a closed sketch picked, the factory makes a planar wall; the modify sub-command
// shows the wall panel and the direction arrow until OK (update) or Cancel (undo).
#include "QorSheWallUI.h"
#include "QorSheWallOnEdgeUI.h"

#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmMember.h"
#include "QorIShmPart.h"
#include "QorIWall.h"
#include "QorIWallOnEdge.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorLiteralFeatures/QorKweTypes.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfReferenceGeometry.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorPartDesignUI/QorPrtUICommands.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorVisualization/QorIGraphicProperties.h"


// ---------------------------------------------------------------------------------------------------
// The wall panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateWallPanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateWallPanel::QorSheCreateWallPanel() : QorShePanel("WallPanel", 0x1040C01)
{
}

// The panel gives a length parameter user access 3 for as long as it holds it, and this puts the
// access back to 0 if the parameter is still held when the panel goes. A panel that never got a
// length has nothing to put back.
QorSheCreateWallPanel::~QorSheCreateWallPanel()
{
  if (_length.parm) _length.parm->SetUserAccess(0);
}

// Swaps the length parameter that the panel holds. A different or null argument first sets the old
// parameter's access to 0 and stops following it; the same parameter passed again keeps its
// callback and just gets access 3 once more. Passing null is how a command lets go of the length.
// Call it before Build, which makes the length row and the reverse button only if a parameter is
// already held.
void QorSheCreateWallPanel::SetLengthParameter(const QorIRweParm_var& iParm)
{
  if (_length.parm && _length.parm != iParm) {
    _length.parm->SetUserAccess(0);
    _length.Stop();
  }
  _length.parm = iParm;
  if (_length.parm) _length.parm->SetUserAccess(3);
}

// Lays the panel out from what the wall and the length parameter offer, so both must be set
// beforehand. A wall on an edge gets an angle row, a held length gets a length row and the reverse
// button, and the invert button is there in both cases. With neither a length nor an edge there is
// no dimension frame at all.
void QorSheCreateWallPanel::Build()
{
  QorIWall_var wall(static_cast<QorBaseUnknown*>(_wall));
  unsigned char onEdge = 0;
  if (wall) wall->IsWallOnEdge(onEdge);
  if (onEdge) {
    QorISpecObject_var angle;
    wall->GetAngleParm(angle);
    _angle.parm = QorIRweParm_var(static_cast<QorBaseUnknown*>(angle));
  }
  // The frame is made only when at least one row will sit in it. The spinner helper below uses it
  // as the parent, so it must exist before the first row is built, and the layout code at the end
  // tests it for null.
  if (_length.parm || onEdge) _dimensionFrame = new QorDlgFrame(this, "_DimensionFrame", 0x40001);
  auto spinner = [&](const QorIRweParm_var& iParm, const char* iName) {
    return ParmSpinner(QorISpecObject_var(static_cast<QorBaseUnknown*>(iParm)), _dimensionFrame, iName);
  };
  if (_length.parm) {
    _lengthRow.label = new QorDlgLabel(_dimensionFrame, "_WallLengthLabel", 0);
    _lengthRow.spinner = spinner(_length.parm, "_WallLengthFrameSpinner");
    // The callback hangs on the parameter, not on the spinner, and turns its change into a
    // notification for the command that owns the panel.
    _length.callback = QorSheFollow(this, _length.parm, [this] { LengthChanged(); });
  }
  if (onEdge) {
    _angleRow.label = new QorDlgLabel(_dimensionFrame, "_AngleLabel", 0);
    // The label appears for a wall on an edge even if no angle parameter came back; the spinner
    // and its callback then stay out, which is why the layout below tests each widget separately.
    _angleRow.spinner = _angle.parm ? spinner(_angle.parm, "_AngleFrameSpinner") : nullptr;
    if (_angle.parm) _angle.callback = QorSheFollow(this, _angle.parm, [this] { AngleChanged(); });
  }
  _invertButton = new QorDlgPushButton(this, "_InvertPushButton", 0);
  AddAnalyseNotificationCB(_invertButton, _invertButton->GetPushBActivateNotification(),
                           &QorSheCreateWallPanel::InvertPushed, nullptr);
  if (_length.parm) {
    _reverseButton = new QorDlgPushButton(this, "_ReversePushButton", 0);
    AddAnalyseNotificationCB(_reverseButton, _reverseButton->GetPushBActivateNotification(),
                             &QorSheCreateWallPanel::ReversePushed, nullptr);
  }
  if (_dimensionFrame) _dimensionFrame->SetGridConstraints(0, 0, 1, 1, 30);
  if (_lengthRow.label) _lengthRow.label->SetGridConstraints(0, 0, 1, 1, 126);
  if (_lengthRow.spinner) _lengthRow.spinner->SetGridConstraints(0, 1, 1, 1, 30);
  if (_angleRow.label) _angleRow.label->SetGridConstraints(1, 0, 1, 1, 126);
  if (_angleRow.spinner) _angleRow.spinner->SetGridConstraints(1, 1, 1, 1, 30);
  _invertButton->SetGridConstraints(1, 0, 1, 1, 30);
  if (_reverseButton) _reverseButton->SetGridConstraints(2, 0, 1, 1, 30);
  SetDefaultButton(onEdge ? 0 : 0x400);
}

// These four handlers change nothing themselves. Each sends a notification to the father command,
// whose agents wait for it by class name, so a renamed notification class must be renamed in the
// agents' strings too; the compiler will not catch a mismatch.
void QorSheCreateWallPanel::LengthChanged() { SendToFather(new QorSheModifyLengthNotification); }
void QorSheCreateWallPanel::AngleChanged() { SendToFather(new QorSheModifyAngleNotification); }
void QorSheCreateWallPanel::InvertPushed(QorCommand*, QorNotification*, void*)
{
  // The button sends the same notification class that the direction arrow's agent waits for, so a
  // push and a click on the arrow lead to the same action in the commands below.
  SendToFather(new QorSheAxisSelNotification);
}
void QorSheCreateWallPanel::ReversePushed(QorCommand*, QorNotification*, void*)
{
  SendToFather(new QorSheReverseNotification);
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyWallCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

QorSheModifyWallCom::QorSheModifyWallCom() : QorSheModifyFeatureCom("QorSheModifyWallCom")
{
  _axis = new QorSheAxis;
  _axis->SetFather(this);
  _axisClickAgent = new QorDialogAgent;
  _axisClickAgent->AcceptOnNotify(nullptr, "QorSheAxisSelNotification");
  _axisClickAgent->SetRepeatMode(1);
  _panel = new QorSheCreateWallPanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  _invertAgent = QorSheRepeatingAgent(_panel, "QorSheAxisSelNotification");
  _angleAgent = QorSheRepeatingAgent(_panel, "QorSheModifyAngleNotification");
  ListenTo(_panel);
  SetBehavior(0x4000);
}

QorSheModifyWallCom::~QorSheModifyWallCom()
{
  for (QorDialogAgent* a : {_axisClickAgent, _invertAgent, _angleAgent}) a->Release();
  _axis->Release();
  _panel->Release();
}

// The wall goes to the base class, the panel and the arrow alike; all three must point to the same
// wall, since Build, Initialize and the final update each read their own copy.
void QorSheModifyWallCom::SetFeature(const QorISpecObject_var& iWall)
{
  QorSheModifyFeatureCom::SetFeature(iWall);
  _panel->SetWall(iWall);
  _axis->SetFeature(iWall);
}

// One editing state whose transitions lead back to itself: an inversion or a new angle runs its
// action and editing goes on. OK and Cancel are handed over with the other agents. Edition starts
// right here, while the graph is being built, and only for a wall with a profile.
void QorSheModifyWallCom::BuildGraph()
{
  using C = QorSheModifyWallCom;
  QorDialogState* modify = BeginGraph(&C::HasProfile, {_axisClickAgent, _invertAgent, _angleAgent, _okAgent, _cancelAgent, _panel});
  AddTransition(modify, modify, IsOutputSetCondition(_axisClickAgent), Action(&C::InvertAxis));
  AddTransition(modify, modify, IsOutputSetCondition(_invertAgent), Action(&C::InvertAxis));
  AddTransition(modify, modify, IsOutputSetCondition(_angleAgent), Action(&C::ApplyAngle));
  EndGraph(modify);
  if (HasProfile(nullptr)) StartEdition();
}

void QorSheModifyWallCom::StartEdition()
{
  // The context is saved before the feature is activated, and Cancel is the counterpart that
  // restores it. CheckSketch and ShowConstraints are paired in the same way: 1 here, 0 in Cancel.
  SaveContext();
  ActivateFeature();
  QorISpecObject_var sketch = Sketch();
  CheckSketch(1);
  _panel->Build();
  _axis->SetOrient(1);
  _axis->Initialize();
  // The arrow has just been initialized with orientation 1, so the counter starts at the same
  // value. From here InvertAxis flips the two together.
  _orientation = 1;
  SheetDesignUIServices::PutIntoCSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_feature);
  if (sketch) SheetDesignUIServices::PutIntoHSO(sketch);
  ShowConstraints(1);
  // Set last, so that Cancel takes back the context, the constraints and the sketch state only
  // when every step above has gone through.
  _editing = 1;
}

// Shows the panel and the arrow only if the wall has a sketch, then brings profile and dimensions
// up to date. An error is displayed and swallowed, so the method returns 0 in that case as well,
// and since the panel is shown before the sketch update, a failing sketch still leaves it on
// screen.
int QorSheModifyWallCom::Activate(QorCommand*, QorNotification*)
{
  try {
    if (_feature) {
      if (QorISpecObject_var sketch = Sketch()) {
        _panel->SetVisibility(QorDlgShown);
        _axis->SetVisibility(QorAgentVisible);
        sketch->Update(QorIDomain_var());
      }
      UpdateProfile();
      RefreshDimensions();
    }
  } catch (QorError* e) {
    _error->DisplayError(e);
  }
  return 0;
}

void QorSheModifyWallCom::RefreshDimensions()
{
  if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_feature)}) prism->UpdateDimensions();
}

// Only notes the new direction; the prism itself is left alone until PrepareUpdate. Clicking twice
// brings _orientation back to 1 and costs the model nothing.
bool QorSheModifyWallCom::InvertAxis(void*)
{
  _orientation = -_orientation;
  _axis->Invert();
  // Both agents are rearmed whichever of them fired. Each has its own transition to this action,
  // so one left with its output set could trigger a further inversion.
  _axisClickAgent->InitializeAcquisition();
  _invertAgent->InitializeAcquisition();
  return true;
}

// Updates the sketch for the new angle, then sets the arrow up afresh. Because the arrow returns
// to orientation 1, the counter must do so too, and an inversion clicked before the angle change
// is dropped with it.
bool QorSheModifyWallCom::ApplyAngle(void*)
{
  if (QorISpecObject_var sketch = Sketch()) sketch->Update(QorIDomain_var());
  _axis->SetOrient(1);
  _axis->Initialize();
  _orientation = 1;
  SheetDesignUIServices::RefreshUIActiveObject();
  _angleAgent->InitializeAcquisition();
  return true;
}

void QorSheModifyWallCom::PrepareUpdate()
{
  // Applies the clicks gathered by InvertAxis as one change. Three clicks take _orientation
  // through -1, 1, -1 and give a single InvertDirection; two clicks end at 1 and give none.
  if (_orientation != 1)
    if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_feature)}) prism->InvertDirection();
  SheetDesignUIServices::UpdateHeaders(SheetDesignUIServices(_feature).Part());
}

int QorSheModifyWallCom::Cancel(QorCommand*, QorNotification*)
{
  // Without a feature, or if edition never started, there is no saved context to go back to.
  // EndEdition still runs, so the panel and the arrow are dealt with in every case.
  if (_feature && _editing) {
    RestoreContext();
    ShowConstraints(0);
    CheckSketch(0);
  }
  EndEdition(_panel, {_axis});
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The creation command.

QOR_IMPLEMENT_CLASS(QorSheCreateWallCom, QorSheCreateFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateWallCom)

QorSheCreateWallCom::QorSheCreateWallCom()
    : QorSheCreateFeatureCom("QorSheCreateWallCom", new QorSheModifyWallCom,
                             QorShePathAgent("Sketch", "QorISketch", 0x800844), "ProfState", true)
{
}

// A sketch that makes no single closed profile is refused; the agent waits for another pick.
bool QorSheCreateWallCom::CheckPick(void*)
{
  // With nothing picked there is nothing to refuse, so the check passes.
  if (!_agent->IsOutputSet()) return true;
  try {
    QorIShfSketch_var sketch(_agent->GetElementValue());
    // An element without this interface cannot be asked for its bodies and is let through here.
    if (!sketch) return true;
    // The sketch is updated first so that the bodies counted below belong to its present geometry.
    // An update that fails throws and ends in the same handler as a refused profile.
    QorISpecObject_var(static_cast<QorBaseUnknown*>(sketch))->Update(QorIDomain_var());
    int count = 0;
    unsigned char single = 0;
    sketch->GetNbBodies(count);
    sketch->IsSingleBody(single);
    // Both answers are needed: two separate closed profiles give a count of 2 and are refused, and
    // a count of 1 still fails if the sketch does not report a single body.
    if (count == 1 && single) return true;
    _agent->InitializeAcquisition();
    // Raised to be caught a few lines below, so that a refusal and a failed update share one way
    // of showing the message and returning false.
    QOR_RAISE(new QorInputError(0x20001, "PrtSketchInp1", "QorPrtErrorMsg"));
  } catch (QorError* e) {
    _agent->InitializeAcquisition();
    _error->DisplayError(e);
    return false;
  }
}

bool QorSheCreateWallCom::CreateFeature(void*)
{
  return Create([&] {
    SheetDesignUIServices::EmptySO();
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    QorISpecObject_var sketch(_agent->GetElementValue());
    QorIPrtPart_var prtPart(static_cast<QorBaseUnknown*>(part));
    // The wall goes after the body's last feature, not after its own sketch.
    if (prtPart && sketch && prtPart->GetCurrentFeature() &&
        prtPart->GetCurrentFeature()->GetImpl() == sketch->GetImpl()) {
      QorIMechanicalTool_var body(static_cast<QorBaseUnknown*>(prtPart->GetCurrentTool()));
      QorISpecObject_var last = body ? body->GetLastFeature() : QorISpecObject_var();
      // A body that has no feature yet yields no last one; the body itself then becomes the
      // current feature. If there is no body either, the current feature stays as it is.
      QorISpecObject_var current = last ? last : QorISpecObject_var(static_cast<QorBaseUnknown*>(body));
      if (QorIPrtManagement_var management{static_cast<QorBaseUnknown*>(part)})
        if (current) management->SetCurrentFeature(current);
    }
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    QorISpecObject_var wall;
    factory->CreateWall(part, sketch, wall, 0);
    // The cast relies on the constructor, which hands a QorSheModifyWallCom to the base class as
    // the modify sub-command. Changing that argument means changing this cast.
    static_cast<QorSheModifyWallCom*>(_modify)->SetFeature(wall);
  });
}


// ---------------------------------------------------------------------------------------------------
// The wall normal to a face.

namespace {
constexpr unsigned int kStraightEdge = 0x20003;  // "SheInp3"
// It belongs to no wall and no command: a side chosen by button or by dragging carries over to the
// next wall, and Cancel does not put it back. BuildProfile and RecomputeProfile both read it to
// give the length its sign.
bool gReversed = false;                          // the side profiles rise on, for the whole process

// Used for more than a curved edge: BuildProfile raises it whenever a parameter, reference,
// factory, plane or sketch it needs is missing. Being noreturn, it lets callers use the pointer
// they have just tested without an else branch.
[[noreturn]] void RaiseStraightEdge() { QOR_SHE_RAISE(kStraightEdge); }

QorISketch_var SketchOf(const QorISpecObject_var& iSketch) { return QorISketch_var(static_cast<QorBaseUnknown*>(iSketch)); }

// A face of a wall's skin: one of its creations is a top or bottom cap (label "2" or "1").
bool IsSkinFace(QorBrpScope* iScope, QorCell* iFace)
{
  // Only the first character of each label is compared, so a longer label that starts with 1 or 2
  // counts as well. One matching label is enough.
  if (!iScope || !iFace) return false;
  for (const std::string& label : iScope->GetLabels(iFace))
    if (!label.empty() && (label[0] == '1' || label[0] == '2')) return true;
  return false;
}

// The smallest squared distance from the edge's midpoint to the other edges of the face's first loop
// (1e8 when it has none); 0 when the face's first loop does not hold the edge.
double FaceWidth(QorFace* iFace, QorEdge* iEdge)
{
  // Used by AnalyseEdge to compare faces, so the square root is never needed. For a face of 100 by
  // 30 and a long edge, the midpoint is 30 from the opposite edge and 50 from the two sides,
  // giving 900; a face of 100 by 2 gives 4. On a face deeper than half the edge the sides are
  // nearer, so the result stops growing there.
  QorLoop* loop = iFace ? iFace->GetLoop(1) : nullptr;
  if (!loop || !iEdge->IsBoundingFace(iFace)) return 0.;
  const QorMathPoint a = iEdge->GetStartVertex()->GetMathPoint(), b = iEdge->GetEndVertex()->GetMathPoint();
  const QorMathPoint mid((a.GetX() + b.GetX()) / 2, (a.GetY() + b.GetY()) / 2, (a.GetZ() + b.GetZ()) / 2);
  double width = 1e8;
  for (int i = 1; i <= loop->GetNumberOfCells(); ++i) {
    auto* other = dynamic_cast<QorEdge*>(loop->GetCell(i));
    if (!other || other == iEdge) continue;
    const QorMathPoint p = other->GetStartVertex()->GetMathPoint(), q = other->GetEndVertex()->GetMathPoint();
    // Distance to the segment pq (the loops of a wall's faces are straight).
    const QorMathVector pq = q - p, pm = mid - p;
    const double len2 = pq.SquareNorm();
    // The parameter t places the foot of the perpendicular along pq. An edge whose two ends
    // coincide has no direction, so t is 0 and the distance is taken to p, avoiding a division by
    // zero.
    double t = len2 > 0 ? pm.Dot(pq) / len2 : 0.;
    // Keeps the foot within the segment. For p at 0, q at 10 and the midpoint at 15 on the same
    // line, t is 1.5 and becomes 1, so the squared distance is 25; without the clamp it would be
    // 0.
    t = std::clamp(t, 0., 1.);
    const QorMathVector d = pm - t * pq;
    width = std::min(width, d.SquareNorm());
  }
  return width;
}
}  // namespace

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyWallPerCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

bool QorSheModifyWallPerCom::IsReversed() { return gReversed; }
void QorSheModifyWallPerCom::SetReversed(bool iReversed) { gReversed = iReversed; }

// Five repeating agents, one for each way of changing the wall: length, angle, arrow click, invert
// button and reverse button. The drag handle is not made here but on the first call of
// PlaceExtremityManipulator.
QorSheModifyWallPerCom::QorSheModifyWallPerCom() : QorSheModifyFeatureCom("QorSheModifyWallPerCom")
{
  _panel = new QorSheCreateWallPanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  _lengthAgent = QorSheRepeatingAgent(_panel, "QorSheModifyLengthNotification");
  _angleAgent = QorSheRepeatingAgent(_panel, "QorSheModifyAngleNotification");
  _axis = new QorSheAxis;
  _axis->SetFather(this);
  _axisClickAgent = QorSheRepeatingAgent(nullptr, "QorSheAxisSelNotification");
  _invertAgent = QorSheRepeatingAgent(_panel, "QorSheAxisSelNotification");
  _reverseAgent = QorSheRepeatingAgent(_panel, "QorSheReverseNotification");
  ListenTo(_panel);
  SetBehavior(0x4000);
}

QorSheModifyWallPerCom::~QorSheModifyWallPerCom()
{
  for (QorDialogAgent* a : {_lengthAgent, _angleAgent, _axisClickAgent, _invertAgent, _reverseAgent}) a->Release();
  _axis->Release();
  _panel->Release();
  // The handle exists only if edition got as far as placing it, hence the test.
  if (_translator) _translator->RequestDelayedDestruction();
}

// The length parameter has to be known by now, since it is passed on to the panel. BuildProfile
// supplies it, and so CreateFeature calls this method only after the profile is built.
void QorSheModifyWallPerCom::SetFeature(const QorISpecObject_var& iWall)
{
  QorSheModifyFeatureCom::SetFeature(iWall);
  _panel->SetWall(iWall);
  _panel->SetLengthParameter(_length);
  _axis->SetFeature(iWall);
}

bool QorSheModifyWallPerCom::TakeSketch(void*)
{
  // Cleared first, so that a wall without a prism cannot leave the sketch of an earlier wall in
  // place. The result is true only when both the wall and its sketch are there.
  _sketch = QorISpecObject_var();
  if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_feature)}) prism->GetSketch(_sketch);
  return _feature && _sketch;
}

void QorSheModifyWallPerCom::BuildGraph()
{
  QorDialogState* init = GetInitialState("InitialState");
  QorDialogState* modify = AddDialogState("ModifState");
  for (QorCommand* agent : {static_cast<QorCommand*>(_lengthAgent), static_cast<QorCommand*>(_angleAgent),
                            static_cast<QorCommand*>(_axisClickAgent), static_cast<QorCommand*>(_invertAgent),
                            static_cast<QorCommand*>(_reverseAgent), static_cast<QorCommand*>(_okAgent),
                            static_cast<QorCommand*>(_cancelAgent), static_cast<QorCommand*>(_panel)})
    modify->AddDialogAgent(agent);
  // The two transitions out of the initial state have opposite conditions, so one of them applies:
  // a wall with a profile goes on to editing, one without ends the command through Abort.
  AddTransition(init, modify, Condition(&QorSheModifyWallPerCom::HasProfile));
  AddTransition(init, nullptr, NotCondition(&QorSheModifyWallPerCom::HasProfile),
                Action(&QorSheModifyWallPerCom::Abort));
  AddTransition(modify, modify, IsOutputSetCondition(_lengthAgent), Action(&QorSheModifyWallPerCom::ApplyLength));
  AddTransition(modify, modify, IsOutputSetCondition(_angleAgent), Action(&QorSheModifyWallPerCom::ApplyAngle));
  AddTransition(modify, modify, IsOutputSetCondition(_axisClickAgent),
                Action(&QorSheModifyWallPerCom::InvertThickness));
  AddTransition(modify, modify, IsOutputSetCondition(_invertAgent), Action(&QorSheModifyWallPerCom::InvertThickness));
  AddTransition(modify, modify, IsOutputSetCondition(_reverseAgent), Action(&QorSheModifyWallPerCom::ReverseSide));
  EndGraph(modify);
  // Edition starts during graph building, and TakeSketch must come first because StartEdition and
  // RecomputeProfile work on the _sketch it fills.
  if (TakeSketch(nullptr)) StartEdition();
}

// A missing parameter reads as 0, which the callers cannot tell from a stored length of 0.
double QorSheModifyWallPerCom::LengthValue() const
{
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(_length));
  return stored ? stored->GetStoredValue() : 0.;
}

void QorSheModifyWallPerCom::StartEdition()
{
  SheetDesignUIServices::EmptyHSO();
  SheetDesignUIServices::EmptyPSO();
  QorIPrtPart_var part = SheetDesignUIServices(_feature).Part();
  // Kept for Cancel, which goes back to the former current feature through RestoreCurrentFeature.
  _previousCurrent = part ? part->GetCurrentFeature() : QorISpecObject_var();
  CheckSketch(1);
  // BuildProfile passes the rising direction as a plain sketch axis, without regard to the side.
  // On the reversed side it is turned here, before the handle is placed along it; a direction of
  // (0, 0, 1) becomes (0, 0, -1).
  if (gReversed) {
    _rising = -_rising;
    RecomputeProfile();
  }
  _panel->Build();
  _axis->SetOrient(1);
  _axis->Initialize();
  PlaceExtremityManipulator();
  SheetDesignUIServices::PutIntoCSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_sketch);
  SheetDesignUIServices::RefreshUIActiveObject();
  _editing = 1;
}

int QorSheModifyWallPerCom::Activate(QorCommand*, QorNotification*)
{
  _panel->SetVisibility(QorDlgShown);
  _axis->SetVisibility(QorAgentVisible);
  return 0;
}

// The three lines of the rectangle over the projected edge, at the length on the current side.
void QorSheModifyWallPerCom::RecomputeProfile()
{
  // Moves the existing lines rather than making new ones, so their identifiers and anything
  // attached to them stay valid. It does nothing without a sketch or before SetProfileLines has
  // been called.
  QorISketch_var sketch = SketchOf(_sketch);
  if (!sketch || !_lines[0]) return;
  const double l = gReversed ? -LengthValue() : LengthValue();
  const double x1 = _ends[0], y1 = _ends[1], x2 = _ends[2], y2 = _ends[3];
  // The order matches line1, line2 and line3 in BuildProfile. With ends (0, 0) and (100, 0) and
  // length 20, the lines run (100, 0) to (100, 20), on to (0, 20), then back to (0, 0); on the
  // reversed side 20 becomes -20. The length is used directly as the second sketch coordinate, not
  // added to y1 or y2.
  const double points[3][4] = {{x2, y2, x2, l}, {x2, l, x1, l}, {x1, l, x1, y1}};
  sketch->OpenEdition();
  for (int i = 0; i < 3; ++i) {
    sketch->SetCoordinates(sketch->GetStartPoint(_lines[i]), points[i][0], points[i][1]);
    sketch->SetCoordinates(sketch->GetEndPoint(_lines[i]), points[i][2], points[i][3]);
  }
  sketch->CloseEdition(0);
  _sketch->Update(QorIDomain_var());
  SheetDesignUIServices::PutIntoHSO(_feature);
  SheetDesignUIServices::RefreshUIActiveObject();
}

// Sets the drag handle at the edge's midpoint, pointing along the rising direction at the current
// length. It is created once and reused, so whoever changes _rising or the length from outside the
// handle must call this again to keep it in step with the profile.
void QorSheModifyWallPerCom::PlaceExtremityManipulator()
{
  QorIParmManipulator_var manipulator = _length ? _length->GetManipulator() : QorIParmManipulator_var();
  if (!_translator) {
    _translator = new QorSheTranslator(this);
    AddAnalyseNotificationCB(_translator, _translator->GetModifyNotification(),
                             &QorSheModifyWallPerCom::ExtremityMoved, nullptr);
  }
  QorUnicodeString text;
  _panel->GetResourceValueFromKey("Manipulator.Title", text);
  _translator->AssociateText(text.IsEmpty() ? QorUnicodeString("Extremity") : text);
  _translator->SetLocationPoint(_mid);
  _translator->SetLineDirection(_rising);
  _translator->SetDistance(LengthValue());
  // The lower bound and the step come from the length parameter's own manipulator; if it has none,
  // the handle keeps the limits it has.
  if (manipulator) {
    _translator->SetMinDistance(manipulator->GetLowerBound());
    _translator->SetStep(manipulator->GetStep());
  }
  _translator->Refresh();
}

// The handle dragged to a distance: below the edge the profile flips to the other side.
void QorSheModifyWallPerCom::ExtremityMoved(QorCommand*, QorNotification*, void*)
{
  _translator->SetPosition(_translator->GetPosition());
  const double d = _translator->GetDistance();
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(_length));
  if (!stored) return;
  // A drag to -15 becomes a length of 15 on the other side: the side flag and the direction flip,
  // and the stored length stays positive. The handle is then placed anew, because its distance
  // must now count along the turned direction. A distance of 0 or more, zero included, is stored
  // as it is and needs no new placement.
  if (d < 0.) {
    gReversed = !gReversed;
    _rising = -_rising;
    stored->SetStoredValue(-d);
    PlaceExtremityManipulator();
  } else {
    stored->SetStoredValue(d);
  }
  RecomputeProfile();
  _axis->Initialize();
}

// The panel's counterpart of a drag: the parameter already holds the new value, so the profile,
// the arrow and the handle are made to follow it.
bool QorSheModifyWallPerCom::ApplyLength(void*)
{
  RecomputeProfile();
  _axis->Initialize();
  PlaceExtremityManipulator();
  _lengthAgent->InitializeAcquisition();
  return true;
}

// The plane turned: the rising direction becomes the plane's direction closest to the former one.
bool QorSheModifyWallPerCom::ApplyAngle(void*)
{
  // The plane follows the angle and the sketch lies on the plane.
  QorISpecObject_var plane;
  if (QorIWall_var wall{static_cast<QorBaseUnknown*>(_feature)}) wall->GetPlane(plane);
  QorIWsmPlane_var wsm(static_cast<QorBaseUnknown*>(plane));
  QorMathPlane math;
  QorISketch_var onPlane = SketchOf(_sketch);
  if (wsm && onPlane) {
    // Marked out of date so that the update really computes the plane again from the new angle.
    // The sketch's axis system is then set from the result; if the plane cannot be read, the
    // sketch keeps the axes it had.
    plane->SetUpToDate(0);
    plane->Update(QorIDomain_var());
    if (SUCCEEDED(wsm->GetPlane(math)))
      onPlane->SetAbsoluteAxis(math.GetOrigin(), math.GetFirstDirection(), math.GetSecondDirection());
  }
  if (_sketch) _sketch->Update(QorIDomain_var());
  if (QorISketch_var sketch = SketchOf(_sketch)) {
    QorMathPoint origin;
    QorMathDirection h, v;
    // The axes are read back after the sketch update, because _rising still holds the direction
    // from before the turn and has to be matched against the new ones.
    if (SUCCEEDED(sketch->GetAbsoluteAxis(origin, h, v))) {
      const double dh = h.Dot(_rising), dv = v.Dot(_rising);
      // The axis most nearly parallel to the old direction wins, and its sign is chosen to keep
      // the same side. With dh = 0.1 and dv = -0.99 the choice is v, and as dv is negative the
      // result is -v. The pick is a reference so that the next line can tell by address which axis
      // it is.
      const QorMathDirection& pick = std::fabs(dh) >= std::fabs(dv) ? h : v;
      const double dot = &pick == &h ? dh : dv;
      _rising = dot > 0. ? pick : -pick;
    }
  }
  _axis->Initialize();
  PlaceExtremityManipulator();
  SheetDesignUIServices::RefreshUIActiveObject();
  _angleAgent->InitializeAcquisition();
  return true;
}

// Here the prism is inverted at once, while QorSheModifyWallCom::InvertAxis waits for the update.
// There is no orientation counter in this command, so PrepareUpdate must not invert again.
bool QorSheModifyWallPerCom::InvertThickness(void*)
{
  _axis->Invert();
  if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_feature)}) prism->InvertDirection();
  _axisClickAgent->InitializeAcquisition();
  _invertAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyWallPerCom::ReverseSide(void*)
{
  // The flag and the direction change together, and before RecomputeProfile, which takes the sign
  // of the length from the flag. The length value itself stays the same.
  gReversed = !gReversed;
  _rising = -_rising;
  RecomputeProfile();
  _axis->Initialize();
  PlaceExtremityManipulator();
  _reverseAgent->InitializeAcquisition();
  return true;
}

void QorSheModifyWallPerCom::PrepareUpdate()
{
  if (QorISketch_var sketch = SketchOf(_sketch)) {
    sketch->OpenEdition();
    // Ties the projected edge to the second line, the side of the rectangle opposite it. This
    // happens only now, after the editing steps that write the line coordinates directly.
    sketch->CreateConstraint(_projectedEdge, _lines[1], 0, 1, 0, 1);
    sketch->CloseEdition(0);
  }
  // The plane, the references and the sketch settle inside the command, so that one undo removes
  // the wall.
  _feature->Update(QorIDomain_var());
  SheetDesignUIServices::UpdateHeaders(SheetDesignUIServices(_feature).Part());
}

int QorSheModifyWallPerCom::Cancel(QorCommand*, QorNotification*)
{
  // The tests on _editing cover just the two steps that answer StartEdition. The rest of the
  // clean-up runs even if edition never started, and the feature is dropped only after the current
  // one has been restored.
  if (_editing) CheckSketch(0);
  // The length goes back to its former access while the command's changes are still recorded.
  _panel->SetLengthParameter(QorIRweParm_var());
  if (_editing) RestoreCurrentFeature();
  _editing = 0;
  _feature = QorISpecObject_var();
  _panel->SetVisibility(QorDlgHidden);
  _axis->SetVisibility(QorAgentHidden);
  // The handle is hidden, not destroyed, so a later edition by the same command can use it again.
  if (_translator) _translator->SetVisualisation(0), _translator->Refresh();
  SheetDesignUIServices::EmptyHSO();
  SheetDesignUIServices::EmptyPSO();
  SheetDesignUIServices::RefreshUIActiveObject();
  return 0;
}

// ---------------------------------------------------------------------------------------------------

QOR_IMPLEMENT_CLASS(QorSheCreateWallPerCom, QorSheCreateFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateWallPerCom)

// No reference-wall check: a wall normal to a face stands on any wall.
QorSheCreateWallPerCom::QorSheCreateWallPerCom()
    : QorSheCreateFeatureCom("QorSheCreateWallPerCom", new QorSheModifyWallPerCom,
                             QorShePathAgent("Edge", "QorIREdge", 0x800804), "EdgeState", false)
{
}

bool QorSheCreateWallPerCom::CheckPick(void*)
{
  if (!_agent->IsOutputSet()) return true;
  try {
    if (AnalyseEdge()) return true;
    // An edge that AnalyseEdge turns down with false becomes an error here, so it passes through
    // the same clean-up and message as an error thrown inside it.
    RaiseStraightEdge();
  } catch (QorError* e) {
    _agent->InitializeAcquisition();
    SheetDesignUIServices::EmptyCSO();
    SheetDesignUIServices::EmptyHSO();
    _error->DisplayError(e);
    return false;
  } catch (...) {
    // Anything other than a QorError gets the same clean-up but is passed on, since there is no
    // message to display for it.
    _agent->InitializeAcquisition();
    SheetDesignUIServices::EmptyCSO();
    SheetDesignUIServices::EmptyHSO();
    throw;
  }
}

// The picked edge is straight and bounds one skin face of a wall (the widest when several do); both
// are made persistent references.
bool QorSheCreateWallPerCom::AnalyseEdge()
{
  // References from an earlier pick are cleared first, so an edge refused halfway cannot be
  // combined with the previous face.
  _edgeFeature = _faceFeature = QorISpecObject_var();
  QorIREdge_var access(_agent->GetElementValue());
  if (!access) return false;
  QorListPtr<QorCell> cells;
  access->GetCells(cells);
  // The list counts from 1, so the first cell is at index 1 and an empty list must be caught
  // beforehand.
  auto* edge = cells.Size() ? dynamic_cast<QorEdge*>(cells[1]) : nullptr;
  QorEdgeCurve* curve = edge ? edge->GetCurve() : nullptr;
  QorCurve* support = curve ? curve->GetCurve3D() : nullptr;
  // A line may be found as the 3D curve behind the edge curve or as the edge curve itself, so both
  // are tested. A missing curve makes both casts null and the edge is refused.
  if (!edge || !(dynamic_cast<QorLine*>(support) || dynamic_cast<QorLine*>(static_cast<QorCurve*>(curve))))
    return false;
  _start = edge->GetStartVertex()->GetMathPoint();
  _end = edge->GetEndVertex()->GetMathPoint();
  QorBrpScope* scope = access->GetScope();
  if (!scope) return false;
  QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
  QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
  QorIFeaturize_var featurize(static_cast<QorBaseUnknown*>(access));
  if (!container || !featurize) return false;
  _edgeFeature = featurize->Featurize(MfPermanentBody);
  if (!_edgeFeature) return false;
  _edgeFeature->Update(QorIDomain_var());

  QorListPtr<QorCell> faces;
  access->GetAdjacentCells(2, faces);
  std::vector<QorFace*> skins;
  for (QorCell* c : faces)
    if (IsSkinFace(scope, c)) skins.push_back(static_cast<QorFace*>(c));
  // A single skin face is taken without being measured. With several, the widest wins: squared
  // widths of 4 and 900 give the second. As the best value starts at 0 and the comparison is
  // strict, a face of width 0 is never chosen and the first of two equals is kept.
  QorFace* chosen = skins.size() == 1 ? skins[0] : nullptr;
  if (!chosen) {
    double best = 0.;
    for (QorFace* f : skins)
      if (const double w = FaceWidth(f, edge); w > best) best = w, chosen = f;
  }
  if (!chosen) return false;
  // The user picked only the edge, so access to the face is built from its cell and from the
  // geometrical element the edge belongs to. It can then be made a reference in the same way as
  // the edge.
  QorIBRepAccess_var faceAccess = QorBRepDecode(container, chosen, access->GetGeometricalElement());
  QorIFeaturize_var faceFeaturize(static_cast<QorBaseUnknown*>(faceAccess));
  if (faceFeaturize) _faceFeature = faceFeaturize->Featurize(MfPermanentBody);
  if (!_faceFeature) return false;
  _faceFeature->Update(QorIDomain_var());
  return true;
}

bool QorSheCreateWallPerCom::CreateFeature(void*)
{
  return Create([&] {
    SheetDesignUIServices::EmptySO();
    QorISpecObject_var part = SheetDesignUIServices::UIActivePart();
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    QorIShfFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (!factory) QOR_SHE_RAISE(QorSheErrNoSheetMetalPart);
    // The wall is made without a sketch, because its profile does not exist yet. BuildProfile
    // needs the wall first, to attach the angle to it; the plane and the sketch are set
    // afterwards, and the modify command receives the wall last, once it has everything to edit.
    factory->CreateWall(part, QorISpecObject_var(), _wall, 0);
    QorIWall_var wall(static_cast<QorBaseUnknown*>(_wall));
    if (!wall) RaiseStraightEdge();
    // This mark is what the panel reads back through IsWallOnEdge to decide on the angle row.
    wall->SetWallOnEdge();
    QorISpecObject_var plane, sketch;
    BuildProfile(part, plane, sketch);
    wall->SetPlane(plane);
    QorIShfPrism_var(static_cast<QorBaseUnknown*>(_wall))->SetSketch(sketch);
    Modify()->SetFeature(_wall);
  });
}

// The angle parameter, the plane through the edge at that angle to the face, the sketch on it and the
// rectangle over the projected edge, its height the part's wall length.
void QorSheCreateWallPerCom::BuildProfile(const QorISpecObject_var& iPart, QorISpecObject_var& oPlane,
                                          QorISpecObject_var& oSketch)
{
  QorIShmPart_var shmPart(static_cast<QorBaseUnknown*>(iPart));
  QorISheetMetalParameters_var parameters(
      shmPart ? static_cast<QorBaseUnknown*>(shmPart->GetSheetMetalParametersFeature()) : nullptr);
  QorISpecObject_var lengthParm;
  if (parameters) parameters->GetWallPerLengthParm(lengthParm);
  QorIRweParm_var length(static_cast<QorBaseUnknown*>(lengthParm));
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(lengthParm));
  QorIMfBRep_var edgeRef(static_cast<QorBaseUnknown*>(_edgeFeature));
  // Tested before anything is created in the container, so this failure leaves no angle, plane or
  // sketch behind.
  if (!length || !stored || !edgeRef || !edgeRef->GetBody()) RaiseStraightEdge();

  const double edgeLength = _start.DistanceTo(_end);
  const QorMathPoint mid((_start.GetX() + _end.GetX()) / 2, (_start.GetY() + _end.GetY()) / 2,
                         (_start.GetZ() + _end.GetZ()) / 2);
  // A part whose wall length is still 0 would give a flat rectangle, so the edge's own length is
  // used instead: an edge of 80 gives a wall 80 high. The value is written to the part's
  // parameter, so later walls find it there.
  if (stored->GetStoredValue() == 0.) stored->SetStoredValue(edgeLength);

  QorIContainer_var container(iPart->GetFeatContainer(), QorAdopt);
  QorIRweParmFactory_var parms(static_cast<QorBaseUnknown*>(container));
  QorIRweParm_var angle = parms ? parms->CreateAngle("Angle", 0.) : QorIRweParm_var();
  if (!angle) RaiseStraightEdge();
  if (QorIParmManipulator_var manipulator = parms->CreateManipulator()) {
    manipulator->SetRange(-90., QorRwe::True, 360., QorRwe::True);
    manipulator->SetStep(1.);
    angle->SetManipulator(manipulator);
  }
  // The parameter is created at 0 and set to 90 here, whether or not a manipulator could be made
  // for it.
  QorIParmAsStored_var(static_cast<QorBaseUnknown*>(angle))->SetStoredValue(90.);
  QorISpecObject_var angleSpec(static_cast<QorBaseUnknown*>(angle));
  QorIWall_var(static_cast<QorBaseUnknown*>(_wall))->SetAngleParm(angleSpec);

  QorIWsmFactory_var wireframe(static_cast<QorBaseUnknown*>(container));
  QorISketchFactory_var sketches(static_cast<QorBaseUnknown*>(container));
  if (!wireframe || !sketches) RaiseStraightEdge();
  // The plane is built from the angle parameter itself, not from its value, which is why
  // ApplyAngle only has to update the plane after a change.
  oPlane = wireframe->CreatePlaneAngle(_edgeFeature, _faceFeature, angleSpec);
  if (!oPlane) RaiseStraightEdge();
  oPlane->Update(QorIDomain_var());
  oSketch = sketches->CreateSketch(oPlane, 0);
  QorISketch_var sketch = SketchOf(oSketch);
  if (!sketch) RaiseStraightEdge();

  QorListValQorBaseUnknown_var outputs;
  sketch->OpenEdition();
  QorI2DOperator_var projection = sketch->GetWFFactory()->CreateProjection(_edgeFeature, outputs, 0);
  int projected = 0;
  // The projection may return several elements; the first line among them is taken as the base of
  // the rectangle, and the loop stops there. An identifier of 0 means none was found.
  for (int i = 1; i <= outputs.Size() && !projected; ++i)
    if (QorI2DLine_var line{outputs[i].Ptr()}) projected = QorSkElementIdOf(outputs[i].Ptr());
  if (!projection || !projected) {
    // The sketch is closed before the error is raised, here and after a failed line, so that it is
    // not left open for edition.
    sketch->CloseEdition(0);
    RaiseStraightEdge();
  }
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  sketch->GetCoordinates(sketch->GetStartPoint(projected), u1, v1);
  sketch->GetCoordinates(sketch->GetEndPoint(projected), u2, v2);
  QorMathPoint origin;
  QorMathDirection h, v;
  sketch->GetAbsoluteAxis(origin, h, v);
  const QorMathDirection along(_end - _start);
  // The projected line may run opposite to the picked edge. If u goes from 100 to 0 while h points
  // along the edge, the sum is negative and the ends are swapped, so point 1 matches _start and
  // point 2 matches _end. The profile lines and the extremities passed on below rely on that
  // order.
  if ((u2 - u1) * h.Dot(along) + (v2 - v1) * v.Dot(along) < 0.) std::swap(u1, u2), std::swap(v1, v2);
  const double l = gReversed ? -stored->GetStoredValue() : stored->GetStoredValue();
  const int line1 = sketch->CreateLine(u2, v2, u2, l);
  const int line2 = sketch->CreateLine(u2, l, u1, l);
  const int line3 = sketch->CreateLine(u1, l, u1, v1);
  if (!line1 || !line2 || !line3) {
    sketch->CloseEdition(0);
    RaiseStraightEdge();
  }
  sketch->CreateAutoConstraints(0, 255, 1);
  sketch->CreateConstraint(line1, 0, 0, 100, 0, 0);
  sketch->CreateConstraint(line2, 0, 0, 12, 0, 0);
  sketch->CreateConstraint(line3, 0, 0, 100, 0, 0);
  sketch->CloseEdition(0);
  oSketch->Update(QorIDomain_var());

  // The side the rectangle rises on: the plane's direction square to the edge.
  const QorMathDirection rising = std::fabs(h.Dot(along)) < std::fabs(v.Dot(along)) ? h : v;
  // Hands the modify command what it needs to redraw the rectangle without analysing the edge
  // again. The lines and the extremities must keep the order used above, because RecomputeProfile
  // pairs them by position.
  Modify()->SetProjectedEdge(projected);
  Modify()->SetLengthParameter(length);
  Modify()->SetEdgeLength(edgeLength);
  Modify()->SetProfileLines(line1, line2, line3);
  Modify()->SetExtremities(u1, v1, u2, v2);
  Modify()->SetMidPoint(mid);
  Modify()->SetDirections(rising, along);
}


// ---------------------------------------------------------------------------------------------------
// Wall edit, components and navigation.

QOR_SHE_EDIT_COMMAND(QorSheEditWallCom, new QorSheModifyWallCom)

// A wall is edited in the view it was defined in; a wall that a generator made is edited through it.
class QorSheWallEdit : public QorSheEditExtension<QorSheEditWallCom> {
  QOR_DECLARE_CLASS(QorSheWallEdit)
  QorCommand* Edit(const QorISpecObject_var& iWall) override
  {
    QorIShmFeature_var feature(GetImpl());
    // Only a generated wall needs the detour below; any other, and one without the feature
    // interface, gets the plain wall command.
    if (!feature || !feature->IsGenerated()) return new QorSheEditWallCom(iWall);
    QorISpecObject_var generator = feature->GetGeneratorFeature();
    // The generator, not the wall, is handed to the command, so the change is made where the wall
    // gets its shape. A wall from another kind of generator gets no edit command, and the caller
    // receives null.
    if (QorIWallOnEdge_var(static_cast<QorBaseUnknown*>(generator))) return new QorSheEditWallOnEdgeCom(generator);
    return nullptr;
  }
};
QOR_IMPLEMENT_CLASS(QorSheWallEdit, QorExtIEdit, QorKindDataExtension, "Wall", "SheetDesignUI")
QOR_TIE(QorIEdit, QorSheWallEdit)

// The sketches of a wall's profile and its plane, in its definition view only.
class QorSheWallEditComp : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSheWallEditComp)
public:
  QorListValQorBaseUnknown_var* GetComponents()
  {
    return QorSheDefinitionViewList(GetImpl(), [this](QorListValQorBaseUnknown_var& oList) {
      QorSheAppendProfileSketches(GetImpl(), oList, false);
      QorISpecObject_var plane;
      // The plane is added only if the wall has one; otherwise the list holds just the profile's
      // sketches.
      if (QorIWall_var wall{GetImpl()}) wall->GetPlane(plane);
      if (plane) oList.Append(QorBaseUnknown_var(plane.Ptr()));
    });
  }
};
QOR_IMPLEMENT_CLASS(QorSheWallEditComp, QorExtensionAdapter, QorKindDataExtension, "Wall", "SheetDesignUI")
QOR_TIE(QorIEditComponent, QorSheWallEditComp)

// The tree children of a wall: its profile's sketches in its definition view, none for a wall that a
// generative feature holds.
class QorSheWallNavigate : public QorPrtGraphNavigId {
  QOR_DECLARE_CLASS(QorSheWallNavigate)
public:
  QorListValQorBaseUnknown_var* GetChildren() override
  {
    // The list is allocated here and handed to the caller. A wall without children to show returns
    // an empty list, not null.
    auto* list = new QorListValQorBaseUnknown_var;
    if (QorSheHeldByGenerator(GetImpl())) return list;
    if (QorSheIsDefinitionViewCurrent(GetImpl())) QorSheAppendProfileSketches(GetImpl(), *list, true);
    return list;
  }
};
QOR_IMPLEMENT_CLASS(QorSheWallNavigate, QorPrtGraphNavigId, QorKindDataExtension, "Wall", "SheetDesignUI")
QOR_TIE(QorINavigateObject, QorSheWallNavigate)

class QorSheRolledWallNavigate : public QorSheWallNavigate {
  // Adds no behaviour of its own: it inherits GetChildren, and exists so that the "RolledWall"
  // type can be registered with the same tree children as "Wall".
  QOR_DECLARE_CLASS(QorSheRolledWallNavigate)
};
QOR_IMPLEMENT_CLASS(QorSheRolledWallNavigate, QorSheWallNavigate, QorKindDataExtension, "RolledWall", "SheetDesignUI")
QOR_TIE(QorINavigateObject, QorSheRolledWallNavigate)
