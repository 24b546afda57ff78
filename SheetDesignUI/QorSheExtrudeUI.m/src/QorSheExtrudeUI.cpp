// The extruded wall: an open profile with a straight line picked, the factory makes the wall; the
// modify sub-command shows the extrude panel, the thickness arrows, the two length handles and the
// extent preview, keeps the extent away from zero, and toggles the mirror, the symmetric thickness and
// the thickness side. The wall is edited in its definition view, with its sketches as components.
#include "QorSheExtrudeUI.h"

#include "QorIExtrude.h"
#include "QorIShfFactory.h"
#include "QorIShfPrism.h"
#include "QorIShfSketch.h"
#include "QorIShmMember.h"

#include <cmath>

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorCmdAccess.h"
#include "QorApplicationFrame/QorFrameExtensions.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPartDesignUI/QorPrtNavigation.h"
#include "QorRweEditorUI/QorIRweParamFrame.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIGraphicProperties.h"

namespace {
// Gives the wall's extrude interface as a handle, null when there is no wall; the callers test it
// and fall back on their own defaults.
QorIExtrude_var Extrude(const QorISpecObject_var& iFeature)
{
  return QorIExtrude_var(static_cast<QorBaseUnknown*>(iFeature));
}

// The thickness type: 1 is centred, 2 and 3 are the two sides. Without an interface it answers 1,
// so the panel shows a centred thickness with the invert button off.
int ExtrudeType(const QorISpecObject_var& iFeature)
{
  int type = 1;
  if (QorIExtrude_var extrude = Extrude(iFeature)) extrude->GetExtrudeType(type);
  return type;
}

// The parameter object of a length, not its value. Number 1 gives the first length and any other
// number the second; the result stays null when the feature has no extrude interface.
QorISpecObject_var LengthParm(const QorISpecObject_var& iFeature, int iNumber)
{
  QorISpecObject_var parm;
  if (QorIExtrude_var extrude = Extrude(iFeature))
    iNumber == 1 ? extrude->GetExtrudeLength1Parm(parm) : extrude->GetExtrudeLength2Parm(parm);
  return parm;
}

// True when the formula that makes the second length follow the first is active. It sets the
// mirror button's first state and hides the second handle.
bool MirrorActive(const QorISpecObject_var& iFeature)
{
  unsigned char active = 0;
  if (QorIExtrude_var extrude = Extrude(iFeature)) extrude->IsExtrudeLengthFormulaActive(active);
  return active != 0;
}


// The edges of a profile sketch with the vertices met along it: each edge's start as oriented, and the
// last edge's end after each contour.
struct ProfileEdges {
  // The two lists don't run in parallel: two contours of 2 and 1 edges give 3 edges but 5
  // vertices, as each contour adds its closing point. Don't index one with the other.
  std::vector<QorEdge*> edges;
  std::vector<QorMathPoint> vertices;
};

// Walks the domains of the sketch's result body, and the cells in each, both counted from 1. A
// null sketch or one without a body gives two empty lists. The edges are plain pointers into that
// body, so callers use them at once and don't keep them.
ProfileEdges EdgesOf(const QorISpecObject_var& iSketch)
{
  ProfileEdges found;
  QorBody* body = iSketch ? QorMfGetResultBody(iSketch) : nullptr;
  for (int d = 1; body && d <= body->GetNumberOfDomains(); ++d) {
    QorDomain* wire = body->GetDomain(d);
    QorVertex* last = nullptr;
    for (int c = 1; wire && c <= wire->GetNumberOfCells(); ++c) {
      short orientation = 1;
      auto* edge = dynamic_cast<QorEdge*>(wire->GetCell(c, &orientation));
      // Cells that aren't edges, or edges lacking a vertex, are left out here, which is why the
      // preview can read both vertices of a listed edge without a test.
      if (!edge || !edge->GetStartVertex() || !edge->GetEndVertex()) continue;
      // A negative orientation means the contour runs the edge backwards, so its two vertices swap
      // roles and the points follow the contour.
      QorVertex* start = orientation < 0 ? edge->GetEndVertex() : edge->GetStartVertex();
      last = orientation < 0 ? edge->GetStartVertex() : edge->GetEndVertex();
      found.edges.push_back(edge);
      found.vertices.push_back(start->GetMathPoint());
    }
    // Stays null when the domain gave no usable edge; there is then no end point to add.
    if (last) found.vertices.push_back(last->GetMathPoint());
  }
  return found;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The panel.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheCreateExtrudePanel, QorDlgDialog, QorKindClass, "QorNull", "SheetDesignUI")

QorSheCreateExtrudePanel::QorSheCreateExtrudePanel() : QorShePanel("ExtrudePanel", 0x1040C00, 0) {}

void QorSheCreateExtrudePanel::Unfollow()
{
  // Build calls this before it follows the parameters again. Without it the callbacks of an
  // earlier Build would stay, and one change of a length would be reported twice.
  _length1.Stop();
  _length2.Stop();
}

// The length's editor; each change of the parameter, whoever makes it, is reported to the father.
QorDlgFrame* QorSheCreateExtrudePanel::Spinner(const QorISpecObject_var& iParm, QorIRweParm_var& oParm,
                                               const char* iName, QorCallback& oCallback, int iNumber)
{
  // The parameter and the callback are written into the caller's members, so that Unfollow can
  // later stop what is started here. When no spinner could be made, nothing is followed.
  oParm = QorIRweParm_var(static_cast<QorBaseUnknown*>(iParm));
  QorDlgFrame* frame = ParmSpinner(iParm, _lengthFrame, iName, 0);
  if (frame)
    oCallback = QorSheFollow(this, oParm, [this, iNumber] {
      // The number is captured by value because the callback outlives this call. The two
      // notification classes differ so that the command's two length agents can tell which length
      // changed.
      if (iNumber == 1)
        SendToFather(new QorSheModifyLength1Notification);
      else
        SendToFather(new QorSheModifyLength2Notification);
    });
  return frame;
}

void QorSheCreateExtrudePanel::Build()
{
  // Has to come first: the Spinner calls below overwrite the parameters and callbacks that it
  // needs to stop the earlier ones.
  Unfollow();
  _lengthFrame = new QorDlgFrame(this, "_LengthFrame", 0x40001);
  _length1Row.label = new QorDlgLabel(_lengthFrame, "_Length1Label", 0);
  _length1Row.spinner = Spinner(LengthParm(_feature, 1), _length1.parm, "_Length1FrameSpinner", _length1.callback, 1);
  _length2Row.label = new QorDlgLabel(_lengthFrame, "_Length2Label", 0);
  _length2Row.spinner = Spinner(LengthParm(_feature, 2), _length2.parm, "_Length2FrameSpinner", _length2.callback, 2);
  _mirrorButton = new QorDlgCheckButton(this, "_MirrorButton", 0);
  // The first states of both check buttons are read from the feature, so the panel opens on what
  // the wall holds. Later the command reads the buttons and applies them to the wall.
  _mirrorButton->SetState(MirrorActive(_feature) ? QorDlgCheckOn : QorDlgCheckOff, 0);
  AddAnalyseNotificationCB(_mirrorButton, _mirrorButton->GetChkBModifyNotification(),
                           &QorSheCreateExtrudePanel::MirrorChanged, nullptr);
  _invertButton = new QorDlgPushButton(this, "_InvertPushButton", 0);
  AddAnalyseNotificationCB(_invertButton, _invertButton->GetPushBActivateNotification(),
                           &QorSheCreateExtrudePanel::InvertPushed, nullptr);
  const int type = ExtrudeType(_feature);
  // Same rule as in SymetricChanged, applied to the opening state: with type 1 the symmetric
  // button is on and the invert button can't be used.
  _invertButton->SetSensitivity(type == 1 ? QorDlgInsensitive : QorDlgSensitive);
  _symetricButton = new QorDlgCheckButton(this, "_SymetricButton", 0);
  _symetricButton->SetState(type == 1 ? QorDlgCheckOn : QorDlgCheckOff, 0);
  AddAnalyseNotificationCB(_symetricButton, _symetricButton->GetChkBModifyNotification(),
                           &QorSheCreateExtrudePanel::SymetricChanged, nullptr);
  SetDefaultOrientation(0);
  _length1Row.label->SetGridConstraints(0, 0, 1, 1, 126);
  if (_length1Row.spinner) _length1Row.spinner->SetGridConstraints(0, 1, 1, 1, 30);
  _length2Row.label->SetGridConstraints(1, 0, 1, 1, 126);
  if (_length2Row.spinner) _length2Row.spinner->SetGridConstraints(1, 1, 1, 1, 30);
}

void QorSheCreateExtrudePanel::MirrorChanged(QorCommand*, QorNotification*, void*)
{
  // The panel changes nothing on the wall itself. The notification sets the command's mirror
  // agent, whose action reads the button through IsMirrorChecked.
  SendToFather(new QorSheMirrorNotification);
}

// The invert button follows the button's state: a centred thickness has no side to invert.
void QorSheCreateExtrudePanel::SymetricChanged(QorCommand*, QorNotification*, void*)
{
  _invertButton->SetSensitivity(IsSymetricChecked() ? QorDlgInsensitive : QorDlgSensitive);
  SendToFather(new QorSheSymetricNotification);
}

void QorSheCreateExtrudePanel::InvertPushed(QorCommand*, QorNotification*, void*)
{
  // The same notification class as a click on a thickness axis. The command keeps them apart by
  // the sender its agents listen to, and all of them lead to InvertAxis.
  SendToFather(new QorSheAxisSelNotification);
}

// ---------------------------------------------------------------------------------------------------
// The extent preview.

QorSheExtrudeLimitAgent::QorSheExtrudeLimitAgent() : QorSheObjectAgent(0, 0, "QorSheObjectAgent") {}

QorSheExtrudeLimitAgent::~QorSheExtrudeLimitAgent()
{
  // The callbacks on the lengths capture this agent, so they are stopped before it goes; a later
  // change of length would otherwise call into a destroyed object.
  SetVisibility(QorAgentHidden);
  WatchLengths(0);
}

void QorSheExtrudeLimitAgent::SetFeature(const QorISpecObject_var& iFeature)
{
  // A null feature ends the watching and drops the lines. A new feature is only stored here: its
  // lines are computed and its lengths followed by Initialize.
  if (!iFeature) {
    WatchLengths(0);
    _lines.clear();
  }
  _feature = iFeature;
}

void QorSheExtrudeLimitAgent::WatchLengths(int iOn)
{
  // What was followed is dropped first in both cases, so calling this twice with 1 leaves one
  // callback for each length, not two.
  _followed.StopAll();
  if (iOn && _feature)
    _followed.Follow(this, {LengthParm(_feature, 1), LengthParm(_feature, 2)}, [this] { Refresh(); });
}

void QorSheExtrudeLimitAgent::Initialize()
{
  // Lines are computed before the agent is made visible, so its first drawing already has them.
  ComputeLines();
  WatchLengths(1);
  SetVisibility(QorAgentVisible);
}

// Runs at each change of a followed length, and from the command's Activate. The lines are
// recomputed first because BuildSpec3DRep reads them as stored.
void QorSheExtrudeLimitAgent::Refresh()
{
  ComputeLines();
  OnModify();
}

void QorSheExtrudeLimitAgent::ComputeLines()
{
  if (!_feature) return;
  // Cleared before the sketch is looked up, so a wall without a sketch ends with no lines instead
  // of the earlier ones.
  _lines.clear();
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_feature));
  QorISpecObject_var sketch;
  if (prism) prism->GetSketch(sketch);
  if (!sketch) return;
  // The starting values hold if a call below can't give its own: direction along X, both lengths
  // 0, resolution 0.
  double d[3] = {1., 0., 0.}, l1 = 0., l2 = 0., resolution = 0.;
  prism->GetDirection(d);
  prism->GetResolution(resolution);
  if (QorIExtrude_var extrude = Extrude(_feature)) {
    extrude->GetExtrudeLength1(l1);
    extrude->GetExtrudeLength2(l2);
  }
  const QorMathVector direction(d[0], d[1], d[2]);
  for (const QorMathPoint& p : EdgesOf(sketch).vertices) {
    // Length 1 is measured along the direction and length 2 against it. With direction Z, lengths
    // 10 and 4 and a point at height 0, p1 is at 10 and p2 at -4. A negative length 2 puts p2 on
    // the same side as p1.
    const QorMathPoint p1 = p + direction * l1, p2 = p - direction * l2;
    // Lengths such as 5 and -5 bring both points together; a segment no longer than the resolution
    // isn't drawn.
    if (p1.DistanceTo(p2) <= resolution) continue;
    // Six numbers for each line, first p2 and then p1; BuildSpec3DRep reads them back in groups of
    // six.
    for (double c : {p2.GetX(), p2.GetY(), p2.GetZ(), p1.GetX(), p1.GetY(), p1.GetZ()}) _lines.push_back(c);
  }
}

// Draws the profile's straight edges at both ends, then the stored lines that join them. Direction
// and lengths are read again here, while the joining lines come from the last ComputeLines, so a
// change has to pass through Refresh for the two to agree.
Qor3DRep* QorSheExtrudeLimitAgent::BuildSpec3DRep()
{
  auto* bag = new Qor3DBagRep;
  try {
    QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_feature));
    QorISpecObject_var sketch;
    if (prism) prism->GetSketch(sketch);
    double d[3] = {1., 0., 0.}, l1 = 0., l2 = 0.;
    if (prism) prism->GetDirection(d);
    if (QorIExtrude_var extrude = Extrude(_feature)) {
      extrude->GetExtrudeLength1(l1);
      extrude->GetExtrudeLength2(l2);
    }
    const QorMathVector direction(d[0], d[1], d[2]);
    // The straight edges of the profile at both ends of the wall.
    for (const double shift : {l1, -l2}) {
      // One group for each end. Lengths 10 and 4 give shifts of 10 and -4, the same places as p1
      // and p2 in ComputeLines.
      auto* end = new Qor3DBagRep;
      for (QorEdge* edge : EdgesOf(sketch).edges) {
        QorEdgeCurve* curve = edge->GetCurve();
        QorCurve* support = curve ? curve->GetCurve3D() : nullptr;
        // An edge counts as straight if its 3D support is a line or if the edge curve is one
        // itself. A missing curve fails both casts and is skipped, as is an arc.
        if (!dynamic_cast<QorLine*>(support) && !dynamic_cast<QorLine*>(static_cast<QorCurve*>(curve))) continue;
        // The edge's orientation doesn't matter here, since a segment looks the same drawn from
        // either end.
        const QorMathPoint a = edge->GetStartVertex()->GetMathPoint() + direction * shift;
        const QorMathPoint b = edge->GetEndVertex()->GetMathPoint() + direction * shift;
        end->AddChild(new Qor3DLineRep(QorMathPointf(float(a.GetX()), float(a.GetY()), float(a.GetZ())),
                                       QorMathPointf(float(b.GetX()), float(b.GetY()), float(b.GetZ()))));
      }
      bag->AddChild(end);
    }
    // The bound takes whole groups of six only, and an empty list draws nothing.
    for (size_t i = 0; i + 6 <= _lines.size(); i += 6) {
      const float a[3] = {float(_lines[i]), float(_lines[i + 1]), float(_lines[i + 2])};
      const float b[3] = {float(_lines[i + 3]), float(_lines[i + 4]), float(_lines[i + 5])};
      bag->AddChild(new Qor3DLineRep(a, b));
    }
  } catch (QorError* e) {
    // An error ends the drawing but not the command: it is flushed, and the bag is returned with
    // what was added before it.
    e->Flush();
  }
  return bag;
}

// ---------------------------------------------------------------------------------------------------
// The modify sub-command.

QOR_IMPLEMENT_CLASS_NOCREATE(QorSheModifyExtrudeCom, QorSheModifyFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")

namespace {
// The last value each length rule wrote, for the process.
double gLastLength1 = 0.;
// CheckLength reads and writes these two. The rules compare an edited length with them to tell
// whether it grew or shrank when the extent is exactly zero.
double gLastLength2 = 0.;
} // namespace

QorSheModifyExtrudeCom::QorSheModifyExtrudeCom() : QorSheModifyFeatureCom("QorSheModifyExtrudeCom")
{
  _panel = new QorSheCreateExtrudePanel;
  _panel->SetVisibility(QorDlgHidden);
  _panel->SetFather(this);
  _axis1 = new QorSheAxis;
  _axis1->SetFather(this);
  // Both axes send the same notification, so each gets an agent of its own, bound to its sender.
  _axisClick1 = QorSheRepeatingAgent(_axis1, "QorSheAxisSelNotification");
  _axis2 = new QorSheAxis;
  _axis2->SetFather(this);
  _axisClick2 = QorSheRepeatingAgent(_axis2, "QorSheAxisSelNotification");
  // Taken by reference so the new agents land in the member array. There are two for each end of
  // the profile: 0 and 1 at the first, 2 and 3 at the last, as PlaceAxes uses them.
  for (QorSheAxisAgent*& arrow : _arrows) {
    arrow = new QorSheAxisAgent;
    arrow->SetFather(this);
  }
  _length1Agent = QorSheRepeatingAgent(_panel, "QorSheModifyLength1Notification");
  _length2Agent = QorSheRepeatingAgent(_panel, "QorSheModifyLength2Notification");
  _mirrorAgent = QorSheRepeatingAgent(_panel, "QorSheMirrorNotification");
  _symetricAgent = QorSheRepeatingAgent(_panel, "QorSheSymetricNotification");
  _invertAgent = QorSheRepeatingAgent(_panel, "QorSheAxisSelNotification");
  _preview = new QorSheExtrudeLimitAgent;
  _preview->SetFather(this);
  ListenTo(_panel);
}

QorSheModifyExtrudeCom::~QorSheModifyExtrudeCom()
{
  // The agents that listen go before the axes and the panel they listen to.
  for (QorDialogAgent* a : {_axisClick1, _axisClick2, _length1Agent, _length2Agent, _mirrorAgent, _symetricAgent,
                            _invertAgent})
    a->Release();
  _axis1->Release();
  _axis2->Release();
  for (QorSheAxisAgent* arrow : _arrows) arrow->Release();
  _preview->Release();
  _panel->Release();
  RemoveTranslators();
}

void QorSheModifyExtrudeCom::SetFeature(const QorISpecObject_var& iFeature)
{
  // The base class, the panel and the preview each hold the feature, and StartEdition reads all
  // three, so they must change together here.
  QorSheModifyFeatureCom::SetFeature(iFeature);
  _panel->SetExtrude(iFeature);
  _preview->SetFeature(iFeature);
}

void QorSheModifyExtrudeCom::BuildGraph()
{
  using C = QorSheModifyExtrudeCom;
  // A single state: each change on the panel or the axes loops back to it through an action. That
  // action must re-arm its agent with InitializeAcquisition, or the agent's output would stay set
  // and its condition stay true.
  QorDialogState* modify =
      BeginGraph(&C::HasProfile, {_okAgent, _cancelAgent, _length1Agent, _length2Agent, _mirrorAgent, _symetricAgent,
                                  _invertAgent, _preview, _axisClick1, _axisClick2, _panel});
  AddTransition(modify, modify, IsOutputSetCondition(_length1Agent), Action(&C::Length1Changed));
  AddTransition(modify, modify, IsOutputSetCondition(_length2Agent), Action(&C::Length2Changed));
  AddTransition(modify, modify, IsOutputSetCondition(_mirrorAgent), Action(&C::MirrorChanged));
  AddTransition(modify, modify, IsOutputSetCondition(_symetricAgent), Action(&C::SymetricChanged));
  // Three agents share one action, because a click on either axis and the invert button mean the
  // same change.
  AddTransition(modify, modify, IsOutputSetCondition(_axisClick1), Action(&C::InvertAxis));
  AddTransition(modify, modify, IsOutputSetCondition(_axisClick2), Action(&C::InvertAxis));
  AddTransition(modify, modify, IsOutputSetCondition(_invertAgent), Action(&C::InvertAxis));
  EndGraph(modify);
  // The same condition that guards the state, asked at once: when the feature is already set, as
  // it can be for an edit, the edition starts with the graph.
  if (HasProfile(nullptr)) StartEdition();
}

// The order matters. The context is saved before the feature is activated, so that Cancel can
// restore what was there before. The panel is built and the axes placed from the feature as it
// stands, then the preview and the handles follow.
void QorSheModifyExtrudeCom::StartEdition()
{
  SaveContext();
  ActivateFeature();
  QorISpecObject_var sketch = Sketch();
  CheckSketch(1);
  // Reset before PlaceAxes, which sets it to 1 again when the wall has type 3; a value left from
  // an earlier edition would otherwise survive.
  _inverted = 0;
  _panel->Build();
  PlaceAxes();
  _preview->Initialize();
  UpdateTranslators();
  SheetDesignUIServices::PutIntoCSO(_feature);
  SheetDesignUIServices::PutIntoHSO(_feature);
  if (sketch) SheetDesignUIServices::PutIntoHSO(sketch);
  ShowConstraints(1);
  // Set last: Cancel restores the context, the constraints and the sketch only when this is set,
  // so it undoes a start that ran to its end.
  _editing = 1;
}

void QorSheModifyExtrudeCom::ShowSides(int iType)
{
  // Centred shows the four arrows, an opposed pair at each end. A thickness on one side shows the
  // two clickable axes instead, one at each end.
  const int centred = iType == 1;
  _axis1->SetVisibility(centred ? QorAgentHidden : QorAgentVisible);
  _axis2->SetVisibility(centred ? QorAgentHidden : QorAgentVisible);
  for (QorSheAxisAgent* arrow : _arrows) arrow->SetVisibility(centred ? QorAgentVisible : QorAgentHidden);
}

// The thickness arrows at both ends of the profile, square to it in the sketch plane.
void QorSheModifyExtrudeCom::PlaceAxes()
{
  const int type = ExtrudeType(_feature);
  // Remembers the inverted side, so that centring the thickness and releasing it again comes back
  // to type 3 and not 2.
  if (type == 3) _inverted = 1;
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_feature));
  QorIShfSketch_var sketch(static_cast<QorBaseUnknown*>(Sketch()));
  if (!prism || !sketch) return;
  double n[3] = {1., 0., 0.};
  prism->GetSketchNormal(n);
  const QorMathVector normal(n[0], n[1], n[2]);
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  // Fills two lists that share an index counted from 1. An orientation of 1 means the curve runs
  // with the profile, any other value against it.
  sketch->GetCurves(curves, orientations);
  if (curves.Size() == 0) return;
  for (int end = 0; end < 2; ++end) {
    const int index = end == 0 ? 1 : curves.Size();
    QorCurve* curve = curves[index];
    // This decides which limit is the free end. At the last end, a forward curve is taken at its
    // stop and a reversed one at its start; at the first end it is the other way round.
    const int forward = orientations[index] == 1;
    QorCrvParam start, stop;
    curve->GetLimits(start, stop);
    // First end: where the first curve starts; last end: where the last one ends.
    const bool atStart = (end == 0) == forward;
    QorMathPoint point;
    QorMathVector derivative;
    curve->Eval(atStart ? start : stop, point, derivative);
    // Turned to run with the profile, so that a reversed curve at one end doesn't put its arrow on
    // the other side of the wall.
    if (!forward) derivative = -derivative;
    // Square to both the sketch normal and the curve: a normal along Z and a curve along X give Y.
    // It is then brought to length 1, except when it is zero, where the division would fail.
    QorMathVector thickness = normal.Cross(derivative);
    if (thickness.Norm() > 0.) thickness = thickness * (1. / thickness.Norm());
    const QorMathDirection along(thickness.GetX(), thickness.GetY(), thickness.GetZ());
    QorSheAxis* axis = end == 0 ? _axis1 : _axis2;
    QorSheAxisAgent* arrows[2] = {_arrows[2 * end], _arrows[2 * end + 1]};
    axis->SetFirstAxis(along);
    arrows[0]->SetFirstAxis(along);
    // The second arrow of the pair points the other way, because a centred thickness grows on both
    // sides.
    arrows[1]->SetFirstAxis(-along);
    for (QorSheAxisAgent* agent : {static_cast<QorSheAxisAgent*>(axis), arrows[0], arrows[1]}) {
      agent->SetOrigin(point);
      agent->SetColor(247);
      agent->OnModify();
    }
    // The direction set above is that of type 2, so the axis has to be turned for type 3. The
    // arrows need no turning, as they already show both sides.
    if (type == 3) axis->Invert();
  }
  // The curves received from GetCurves are released here, after their last use. The return above
  // for an empty list has none to release.
  for (int i = 1; i <= curves.Size(); ++i)
    if (curves[i]) curves[i]->Release();
  ShowSides(type);
}

// Works in two parts. While a handle is missing, it collects what stays the same during the
// edition: direction, parameters, manipulators and start point. Then, on every call, it sets both
// handles to the stored lengths, so callers must have written the lengths first.
void QorSheModifyExtrudeCom::UpdateTranslators()
{
  if (!_translator1 || !_translator2) {
    if (QorIShfPrism_var prism{static_cast<QorBaseUnknown*>(_feature)}) prism->GetDirection(_direction);
    const QorISpecObject_var parms[2] = {LengthParm(_feature, 1), LengthParm(_feature, 2)};
    _stored1 = QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parms[0]));
    _stored2 = QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parms[1]));
    QorIRweParm_var p1(static_cast<QorBaseUnknown*>(parms[0])), p2(static_cast<QorBaseUnknown*>(parms[1]));
    _manipulator1 = p1 ? p1->GetManipulator() : QorIParmManipulator_var();
    _manipulator2 = p2 ? p2->GetManipulator() : QorIParmManipulator_var();
    const ProfileEdges profile = EdgesOf(Sketch());
    // Both handles start from the first vertex of the profile. With no vertices the location is
    // left as it was.
    if (!profile.vertices.empty()) profile.vertices.front().GetCoord(_location);
  }
  const QorMathPoint location(_location[0], _location[1], _location[2]);
  const QorMathDirection direction(_direction[0], _direction[1], _direction[2]);
  // The first members are references, so a translator created through this table is stored in the
  // command's own pointer and found again at the next call.
  struct {
    QorSheTranslator*& translator;
    const char* key;
    const char* text;
    QorIParmAsStored_var& stored;
    QorIParmManipulator_var& manipulator;
    QorMathDirection line;
  } handles[2] = {{_translator1, "Manipulator1.Title", "Extremity 1", _stored1, _manipulator1, direction},
                  {_translator2, "Manipulator2.Title", "Extremity 2", _stored2, _manipulator2, -direction}};
  for (int i = 0; i < 2; ++i) {
    auto& h = handles[i];
    if (!h.translator) {
      h.translator = new QorSheTranslator(this);
      AddAnalyseNotificationCB(h.translator, h.translator->GetModifyNotification(),
                               &QorSheModifyExtrudeCom::TranslatorMoved, nullptr);
    }
    QorUnicodeString text;
    _panel->GetResourceValueFromKey(h.key, text);
    // The panel's resource gives the text; the built-in one serves when the key yields an empty
    // string.
    h.translator->AssociateText(text.IsEmpty() ? QorUnicodeString(h.text) : text);
    h.translator->SetLocationPoint(location);
    h.translator->SetLineDirection(h.line);
    h.translator->SetDistance(h.stored ? h.stored->GetStoredValue() : 0.);
    // With the mirror on, the relation drives the second length, so its handle is hidden; it comes
    // back at the next call after the mirror is switched off.
    if (i == 1) h.translator->SetVisualisation(MirrorActive(_feature) ? 0 : 1);
    if (h.manipulator) h.translator->SetStep(h.manipulator->GetStep());
    h.translator->Refresh();
  }
}

void QorSheModifyExtrudeCom::RemoveTranslators()
{
  // The addresses of the members are taken so the pointers can be set to null as well. A null
  // pointer is what makes UpdateTranslators collect its data and create the handle again.
  for (QorSheTranslator** translator : {&_translator1, &_translator2}) {
    if (*translator) (*translator)->RequestDelayedDestruction();
    *translator = nullptr;
  }
}

// A dragged handle: kept at least one step away from the other one, its length written in one change.
void QorSheModifyExtrudeCom::TranslatorMoved(QorCommand* iTranslator, QorNotification*, void*)
{
  // Both handles are needed even though one is dragged, because its place is judged against the
  // distance of the other.
  if (!_translator1 || !_translator2) return;
  auto* sender = dynamic_cast<QorSheTranslator*>(iTranslator);
  if (sender) sender->SetPosition(sender->GetPosition());
  double d1 = _translator1->GetDistance(), d2 = _translator2->GetDistance();
  if (sender == _translator1 && _stored1) {
    const double s = _manipulator1 ? _manipulator1->GetStep() : 1.;
    if (d2 < d1 && d1 < d2 + s)
      d1 = d2 + s;
    else if (d2 - s < d1 && d1 < d2)
      d1 = d2 - s;
    else if (d1 == d2)
      d1 = d2 + s;
    // The panel follows this parameter, so the write comes back as a length notification:
    // Length1Changed then applies its own rule and sets the handles from the stored values.
    _stored1->SetStoredValue(d1);
  } else if (sender == _translator2 && _stored2) {
    const double s = _manipulator2 ? _manipulator2->GetStep() : 1.;
    if (d1 - s < d2 && d2 < d1)
      d2 = d1 - s;
    else if (d1 < d2 && d2 < d1 + s)
      d2 = d1 + s;
    else if (d2 == d1)
      d2 = d1 + s;
    _stored2->SetStoredValue(d2);
  }
}

double QorSheModifyExtrudeCom::RuleLength1(double iL1, double iL2, double iStep, double iLast)
{
  const double e = iL1 + iL2;
  if (0. < e && e < iStep) return iStep - iL2;
  if (-iStep < e && e < 0.) return -iL2 - iStep;
  // At exactly zero the side comes from the last value. In the same example, 10 reached from 9 was
  // growing and becomes 11; reached from 12 it was shrinking and becomes 9.
  if (e == 0.) return iL1 > iLast ? iStep - iL2 : -iL2 - iStep;
  // An extent of a full step or more is left alone, so a value this rule gave passes again
  // unchanged: 11 with -10 makes 1, which isn't below the step.
  return iL1;
}

// The same rule with the lengths exchanged, moving length 2. With length 1 at 10 and a step of 1,
// -9.8 leaves 0.2 and becomes -9. A length 2 of -10 becomes -9 if the last value was lower,
// otherwise -11.
double QorSheModifyExtrudeCom::RuleLength2(double iL1, double iL2, double iStep, double iLast)
{
  const double e = iL1 + iL2;
  if (-iStep < e && e < 0.) return -iL1 - iStep;
  if (0. < e && e < iStep) return iStep - iL1;
  if (e == 0.) return iL2 > iLast ? iStep - iL1 : -iL1 - iStep;
  return iL2;
}

// Length iNumber (1 or 2) ruled out of the forbidden extents after an edit.
void QorSheModifyExtrudeCom::CheckLength(int iNumber)
{
  QorIExtrude_var extrude = Extrude(_feature);
  QorIParmAsStored_var stored(static_cast<QorBaseUnknown*>(LengthParm(_feature, iNumber)));
  QorIRweParm_var parm(static_cast<QorBaseUnknown*>(stored));
  QorIParmManipulator_var manipulator = parm ? parm->GetManipulator() : QorIParmManipulator_var();
  // Without the interface or the parameter, neither the length nor the remembered value is
  // touched.
  if (!extrude || !stored) return;
  double l1 = 0., l2 = 0.;
  extrude->GetExtrudeLength1(l1);
  extrude->GetExtrudeLength2(l2);
  // The step is the parameter's own, from its manipulator, or 1 in the parameter's stored unit
  // when it has none.
  const double step = manipulator ? manipulator->GetStep() : 1.;
  // A reference, so the assignment below updates the remembered value for this length. The rule
  // still receives the old one, since its arguments are evaluated before the result is assigned.
  double& last = iNumber == 1 ? gLastLength1 : gLastLength2;
  last = iNumber == 1 ? RuleLength1(l1, l2, step, last) : RuleLength2(l1, l2, step, last);
  stored->SetStoredValue(last);
}

bool QorSheModifyExtrudeCom::Length1Changed(void*)
{
  // The length is ruled before the handles are updated, because they take their distance from the
  // stored value. The agent is re-armed last, ready for the next change.
  CheckLength(1);
  UpdateTranslators();
  _length1Agent->InitializeAcquisition();
  return true;
}

bool QorSheModifyExtrudeCom::Length2Changed(void*)
{
  // Same order as for the first length, but here the second one gives way when the extent is too
  // small.
  CheckLength(2);
  UpdateTranslators();
  _length2Agent->InitializeAcquisition();
  return true;
}

// Mirror on: the second length follows the first through the relation; off: it is 0 again. The button's
// state is applied (a state the feature has already changes nothing).
bool QorSheModifyExtrudeCom::MirrorChanged(void*)
{
  QorIRweParm_var second(static_cast<QorBaseUnknown*>(LengthParm(_feature, 2)));
  QorListValQorIRweRelation_var relations =
      second ? second->ListRelations(QorRweRelationsOutput) : QorListValQorIRweRelation_var();
  const bool on = _panel->IsMirrorChecked();
  // Acts only when the button and the relation disagree. Without this test, a repeated "off" would
  // write 0 over a second length entered by hand.
  if (relations.Size() > 0 && relations[1] && bool(relations[1]->IsActivated()) != on) {
    const QorIRweRelation_var& relation = relations[1];
    if (!on) {
      // Switched off before the 0 is written, so the relation no longer drives the length that is
      // being set.
      relation->Deactivate();
      if (QorIParmAsStored_var stored{static_cast<QorBaseUnknown*>(second)}) stored->SetStoredValue(0.);
    } else {
      // Evaluating at once gives the second length its mirrored value before the handles below
      // read it.
      relation->Activate();
      relation->Evaluate();
    }
  }
  // Runs even when nothing changed, and also shows or hides the second handle to suit the mirror.
  UpdateTranslators();
  _mirrorAgent->InitializeAcquisition();
  return true;
}

// Symmetrical on: the thickness centred (type 1); off: on the side the arrows show (2, or 3 inverted).
// The button's state is applied, so a state the feature has already changes nothing.
bool QorSheModifyExtrudeCom::SymetricChanged(void*)
{
  QorIExtrude_var extrude = Extrude(_feature);
  const int type = ExtrudeType(_feature);
  // Unticked from type 1, the remembered side decides: 3 if inverted, otherwise 2. Unticked while
  // the type is already 2 or 3, it keeps that type, so nothing is written.
  const int next = _panel->IsSymetricChecked() ? 1 : type == 1 ? (_inverted ? 3 : 2) : type;
  if (extrude && next != type) extrude->SetExtrudeType(next);
  // Given the new type instead of reading it back, so arrows and axes switch whether or not a
  // write was needed.
  ShowSides(next);
  _symetricAgent->InitializeAcquisition();
  return true;
}

bool QorSheModifyExtrudeCom::InvertAxis(void*)
{
  const int type = ExtrudeType(_feature);
  // Swaps 2 and 3 and leaves a centred thickness at 1.
  if (QorIExtrude_var extrude = Extrude(_feature)) extrude->SetExtrudeType(type == 2 ? 3 : type == 3 ? 2 : type);
  _axis1->Invert();
  _axis2->Invert();
  // All three agents are re-armed whichever one fired, since this action serves them all and can't
  // tell which it was.
  _axisClick1->InitializeAcquisition();
  _axisClick2->InitializeAcquisition();
  _invertAgent->InitializeAcquisition();
  // Flipped together with the axes, so that it keeps naming the side they show. SymetricChanged
  // relies on it to choose between 2 and 3.
  _inverted = _inverted ? 0 : 1;
  return true;
}

void QorSheModifyExtrudeCom::PrepareUpdate()
{
  SheetDesignUIServices::UpdateHeaders(SheetDesignUIServices(_feature).Part());
}

int QorSheModifyExtrudeCom::Activate(QorCommand*, QorNotification*)
{
  try {
    if (_feature) {
      // Without a sketch the panel isn't shown and the preview isn't refreshed, but the profile
      // update below still runs.
      if (QorISpecObject_var sketch = Sketch()) {
        _panel->SetVisibility(QorDlgShown);
        _preview->Refresh();
        sketch->Update(QorIDomain_var());
      }
      UpdateProfile();
    }
  } catch (QorError* e) {
    // An error raised by the sketch or profile update is shown to the user here, and the command
    // goes on with a return of 0.
    _error->DisplayError(e);
  }
  return 0;
}

int QorSheModifyExtrudeCom::Cancel(QorCommand*, QorNotification*)
{
  // Undoes what StartEdition did, in step with its calls: context restored, constraints hidden,
  // sketch check released. It is skipped if the edition never got to its end.
  if (_feature && _editing) {
    RestoreContext();
    ShowConstraints(0);
    CheckSketch(0);
  }
  // The handles are hidden and redrawn but not destroyed; the destructor sees to that through
  // RemoveTranslators.
  for (QorSheTranslator* translator : {_translator1, _translator2})
    if (translator) translator->SetVisualisation(0), translator->Refresh();
  EndEdition(_panel, {_axis1, _axis2, _arrows[0], _arrows[1], _arrows[2], _arrows[3]});
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The creation command.

QOR_IMPLEMENT_CLASS(QorSheCreateExtrudeCom, QorSheCreateFeatureCom, QorKindClass, "QorNull", "SheetDesignUI")
QOR_COMMAND(QorSheCreateExtrudeCom)

QorSheCreateExtrudeCom::QorSheCreateExtrudeCom()
    : QorSheCreateFeatureCom("QorSheCreateExtrudeCom", new QorSheModifyExtrudeCom,
                             QorShePathAgent("Sketch", "QorISketch", 0x800840), "ProfState", true)
{
}

// One open profile holding a straight line; any other sketch is refused and the agent waits.
bool QorSheCreateExtrudeCom::CheckPick(void*)
{
  // With nothing picked yet there is nothing to refuse.
  if (!_agent->IsOutputSet()) return true;
  try {
    QorBaseUnknown* value = _agent->GetElementValue();
    QorIShfSketch_var sketch(value);
    unsigned char single = 0;
    int count = 0;
    bool accepted = false;
    if (sketch) {
      // A sketch just drawn has no result yet: it is built before it is judged.
      QorISpecObject_var spec(value);
      // An update that fails raises an error, which takes the same way out as a refused sketch.
      if (spec && !spec->IsUpToDate(QorIDomain_var())) spec->Update(QorIDomain_var());
      sketch->IsSingleBody(single);
      // The bodies are counted only when the sketch isn't a single body. Otherwise the count stays
      // 0 and the test below refuses the sketch either way.
      if (!single) sketch->GetNbBodies(count);
      if (!single && count == 1) {
        QorISketch_var platform(value);
        QorListValQorBaseUnknown_var lines;
        // The geometry is asked for by type, so one straight line among arcs is enough, and a
        // profile of arcs alone is refused.
        if (platform) platform->GetGeometry("QorI2DLine", lines);
        accepted = lines.Size() > 0;
      }
    }
    if (accepted) return true;
    // Raised inside the try on purpose: the handler below then treats a refused sketch and a
    // failed update alike.
    QOR_RAISE(new QorInputError(0x20001, "PrtSketchInp1", "QorPrtErrorMsg"));
  } catch (QorError* e) {
    // Re-armed so another sketch can be picked; the false returned below reports the pick as not
    // accepted.
    _agent->InitializeAcquisition();
    _error->DisplayError(e);
    return false;
  }
}

bool QorSheCreateExtrudeCom::CreateFeature(void*)
{
  // Creation runs inside the undo wrapper, so an error from the factory is handled there and not
  // in this body.
  return QorSheUndoOnError(this, _error, [&] {
    SheetDesignUIServices::EmptySO();
    QorISpecObject_var part, extrude;
    // Factory also fills the part, which the next call needs as the place where the wall is made.
    QorIShfFactory_var factory = Factory(part);
    factory->CreateExtrude(part, QorISpecObject_var(_agent->GetElementValue()), 0, extrude);
    // Hands the new wall to the modify sub-command, whose SetFeature passes it on to the panel and
    // the preview.
    GetModify()->SetFeature(extrude);
  });
}

// ---------------------------------------------------------------------------------------------------
// Edit, components and contextual sub-menu.

QOR_SHE_EDIT_COMMAND(QorSheEditExtrudeCom, new QorSheModifyExtrudeCom)

QOR_SHE_EDIT_EXTENSION(QorSheExtrudeEdit, "EvolutiveExtrude", QorSheEditExtrudeCom)

// The sketches of the profile, in the definition view only.
class QorSheExtrudeEditComp : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorSheExtrudeEditComp)
public:
  QorListValQorBaseUnknown_var* GetComponents()
  {
    // The wrapper decides whether the view calls for components, and the function given to it
    // fills the list with the profile's sketches.
    return QorSheDefinitionViewList(GetImpl(), [this](QorListValQorBaseUnknown_var& oList) {
      QorSheAppendProfileSketches(GetImpl(), oList, false);
    });
  }
};
// Bound to the same feature type as the edit extension above, so a wall gets both its edit command
// and its components.
QOR_IMPLEMENT_CLASS(QorSheExtrudeEditComp, QorExtensionAdapter, QorKindDataExtension, "EvolutiveExtrude",
                    "SheetDesignUI")
QOR_TIE(QorIEditComponent, QorSheExtrudeEditComp)

// The extruded wall's contextual sub-menu is the wall on edge's (QorSheWallOnEdgeUI.cpp).
