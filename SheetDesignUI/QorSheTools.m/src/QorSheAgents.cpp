// Manipulator agents, their visualisation extension, the axis arrow and the prism's direction arrow.
#include "SheetDesignUI/QorSheTools.h"

#include "QorIShfPrism.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCleaner.h"
#include "QorVisualization/Qor3DGP.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorExtIVisu.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorManipulator.h"

#include <cmath>
#include <cstdio>

// Its late type is its name: the visualisation extension below draws every object agent.
QOR_IMPLEMENT_CLASS_NOCREATE(QorSheObjectAgent, QorDialogAgent, QorKindClass, "QorSheObjectAgent", "SheetDesignUI")

QorSheObjectAgent::QorSheObjectAgent() : QorDialogAgent("QorSheObjectAgent", 3, QorCommandModeUndefined)
{
  // The manipulator is created here and stays unattached until AddManip gives it a representation.
  _manipulator = new Qor3DManipulator(this, "Manip", nullptr, 1, 0);
}

QorSheObjectAgent::QorSheObjectAgent(int iStyle1, int iStyle2, const QorString& iName)
    : QorDialogAgent(iName, 0, QorCommandModeUndefined)
{
  _manipulator = new Qor3DManipulator(this, "Manip", nullptr, iStyle1, iStyle2);
}

QorSheObjectAgent::~QorSheObjectAgent()
{
  // Callbacks go first, then the attachment, then the reference, so that no manipulator event can
  // call into an agent that is being destroyed. A zero id marks an empty slot: ids are stored by
  // AddManip alone, and an agent that was never drawn has registered none.
  if (_manipulator) {
    for (QorCallback& id : _callbacks)
      if (id) RemoveAnalyseNotificationCB(id);
    _manipulator->DetachFrom();
    _manipulator->Release();
  }
  _bag = nullptr;
}

// Takes over the notification, so callers pass a new object and must not use it afterwards.
// Without a father command nobody can receive it and it is released on the spot. A null
// notification is ignored.
void QorSheObjectAgent::Send(QorNotification* iNotification)
{
  QorCommand* father = GetExplicitFather();
  if (!iNotification) return;
  if (!father) {
    iNotification->Release();
    return;
  }
  // Deletion is tied to the end of the transaction instead of following SendNotification directly,
  // so the father can still read the notification while it handles the transition.
  QorCleaner::DeleteOnTransactionEnd(iNotification);
  SendNotification(father, iNotification);
}

void QorSheObjectAgent::Initialize() {}

void QorSheObjectAgent::AddManip(Qor3DRep* iRep)
{
  // Attaching happens once: _toAttach is cleared only after all three tests pass. A call with a
  // null representation therefore leaves the agent ready for a later attempt, while a call after a
  // successful one returns before it could register a second set of callbacks.
  if (!_toAttach || !_manipulator || !iRep) return;
  _toAttach = 0;
  _manipulator->AttachTo(iRep);
  using E = QorManipulator::Event;
  // Pairs each manipulator event with its handler. The position in this table is also the index in
  // _callbacks, and the loop below has no bound check, so that array needs at least eleven slots;
  // adding an event here means checking its size.
  const struct {
    E event;
    void (QorSheObjectAgent::*method)(QorCommand*, QorNotification*, void*);
  } handlers[] = {
      {E::Preactivate, &QorSheObjectAgent::Preactivate},   {E::EndPreactivate, &QorSheObjectAgent::EndPreactivate},
      {E::Activate, &QorSheObjectAgent::ActivateMan},      {E::BeginManipulate, &QorSheObjectAgent::BeginManipulate},
      {E::Manipulate, &QorSheObjectAgent::Manipulate},     {E::EndManipulate, &QorSheObjectAgent::EndManipulate},
      {E::Context, &QorSheObjectAgent::Context},           {E::EndContext, &QorSheObjectAgent::EndContext},
      {E::Edit, &QorSheObjectAgent::Edit},                 {E::EndEdit, &QorSheObjectAgent::EndEdit},
      {E::Move, &QorSheObjectAgent::Move},
  };
  int i = 0;
  for (const auto& h : handlers)
    _callbacks[i++] = AddAnalyseNotificationCB(_manipulator, _manipulator->GetNotification(h.event), h.method, nullptr);
}

// Assembles what the visualisation extension returns from BuildRep. The two Build hooks may each
// return null, in which case the bag simply lacks that child. A new bag is made on each call.
Qor3DBagRep* QorSheObjectAgent::BuildSpec3DBagRep()
{
  _bag = new Qor3DBagRep;
  if (Qor3DRep* rep = BuildSpec3DRep()) _bag->AddChild(rep);
  if (Qor3DRep* ornament = BuildSpec3DOrnamentRep()) _bag->AddChild(ornament);
  // The children are built in the coordinates of the edited object, and the editor's
  // transformation places the whole bag. With no current editor the bag keeps its default matrix.
  if (QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor())
    _bag->SetMatrix(Qor4x4Matrix(editor->GetTransformation()));
  // The manipulator is attached to the bag and not to one child, so the shape and its ornament
  // react to the mouse together.
  AddManip(_bag);
  return _bag;
}

// ---------------------------------------------------------------------------------------------------

class QorSheObjectExtAgent : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorSheObjectExtAgent)
public:
  // An implementation that is not an object agent yields null, meaning nothing to draw.
  QorRep* BuildRep() override
  {
    auto* agent = dynamic_cast<QorSheObjectAgent*>(GetImpl());
    return agent ? agent->BuildSpec3DBagRep() : nullptr;
  }
};
// The fourth argument is the late type being extended. It has to stay identical to the one given
// in the implementation macro of QorSheObjectAgent, otherwise the agents lose their
// representation.
QOR_IMPLEMENT_CLASS(QorSheObjectExtAgent, QorExtIVisu, QorKindDataExtension, "QorSheObjectAgent", "SheetDesignUI")
QOR_TIE(QorI3DGeoVisu, QorSheObjectExtAgent)

// ---------------------------------------------------------------------------------------------------

QorSheAxisAgent::QorSheAxisAgent() = default;
QorSheAxisAgent::QorSheAxisAgent(int iStyle1, int iStyle2, const QorString& iName)
    : QorSheObjectAgent(iStyle1, iStyle2, iName)
{
}
QorSheAxisAgent::~QorSheAxisAgent() = default;

QorMathPoint QorSheAxisAgent::GetOrigin() const { return QorMathPoint(_origin[0], _origin[1], _origin[2]); }

// Stores the coordinates only; unlike Invert and SetLength of QorSheAxis, it does not call
// OnModify.
void QorSheAxisAgent::SetOrigin(const QorMathPoint& iOrigin)
{
  _origin[0] = iOrigin.GetX();
  _origin[1] = iOrigin.GetY();
  _origin[2] = iOrigin.GetZ();
}

QorMathDirection QorSheAxisAgent::GetFirstAxis() const { return QorMathDirection(_axis[0], _axis[1], _axis[2]); }

void QorSheAxisAgent::SetFirstAxis(const QorMathDirection& iAxis)
{
  _axis[0] = iAxis.GetX();
  _axis[1] = iAxis.GetY();
  _axis[2] = iAxis.GetZ();
}

// Draws an arrow from the origin along the axis and, for a numbered agent, its number halfway
// along. Values are kept as doubles and narrowed to float for the graphic primitives.
Qor3DRep* QorSheAxisAgent::BuildSpec3DRep()
{
  auto* rep = new Qor3DCustomRep;
  QorGraphicAttributeSet attributes;
  // Indexes 0 to 255 are used as they are; anything else, such as -1 or 300, falls back to 253.
  attributes.SetColor(_color >= 0 && _color <= 255 ? _color : 253);
  attributes.SetThickness(3);
  attributes.SetOpacity(255);
  const float origin[3] = {float(_origin[0]), float(_origin[1]), float(_origin[2])};
  const float axis[3] = {float(_axis[0]), float(_axis[1]), float(_axis[2])};
  rep->AddGP(new Qor3DFixedArrowGP(origin, axis, int(_length), 3, 0), attributes);
  // Zero stands for an arrow without a number, so no label is added.
  if (_num != 0) {
    char text[16];
    // Sixteen characters are enough for any 32-bit number: a blank, a sign, ten digits and the
    // terminator make thirteen.
    std::snprintf(text, sizeof text, " %d", _num);
    // The midpoint is origin + 0.5 * length * axis. With origin (0, 0, 0), axis (0, 0, 1) and
    // length 20 the label sits at (0, 0, 10).
    const float at[3] = {float(_origin[0] + 0.5 * _length * _axis[0]), float(_origin[1] + 0.5 * _length * _axis[1]),
                         float(_origin[2] + 0.5 * _length * _axis[2])};
    rep->AddGP(new Qor3DAnnotationTextGP(at, text, 3, 0, 0), attributes);
  }
  // A sphere centred on the origin with the length as radius contains the arrow as long as the
  // axis is a unit vector.
  rep->SetBoundingSphere(QorMathPointf(origin[0], origin[1], origin[2]), 0.0f, float(_length));
  return rep;
}

// ---------------------------------------------------------------------------------------------------

QorSheAxis::QorSheAxis() = default;
QorSheAxis::~QorSheAxis() = default;

// Reverses the displayed axis only. Neither _orient nor the prism changes, so a later Initialize
// computes the direction from those again.
void QorSheAxis::Invert()
{
  for (double& c : _axis) c = -c;
  OnModify();
}

void QorSheAxis::SetLength(double iLength)
{
  QorSheAxisAgent::SetLength(iLength);
  OnModify();
}

// Reloads origin and direction from the prism behind _feature. If the feature is not a prism, the
// current values stay and OnModify is not called.
void QorSheAxis::Initialize()
{
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(_feature));
  if (!prism) return;
  // These defaults, the zero point and the X direction, remain in force if the prism's getters
  // write nothing.
  double origin[3] = {0., 0., 0.}, direction[3] = {1., 0., 0.};
  // Despite its name, this call supplies the arrow's origin; the axis comes from GetDirection.
  prism->GetDirectionVector(origin);
  prism->GetDirection(direction);
  // Any orientation other than 1 means reversed: (0, 0, 1) becomes (0, 0, -1).
  if (_orient != 1)
    for (double& c : direction) c = -c;
  for (int i = 0; i < 3; ++i) {
    _origin[i] = origin[i];
    _axis[i] = direction[i];
  }
  QorSheObjectAgent::Initialize();
  OnModify();
}

// The arrow's number selects the notification class, which lets a father with several arrows tell
// which one was clicked. Numbers beyond 2 send nothing. Send takes ownership of the new object.
void QorSheAxis::ActivateMan(QorCommand*, QorNotification*, void*)
{
  switch (_num) {
    case 0: Send(new QorSheAxisSelNotification); break;
    case 1: Send(new QorSheAxisSelNotification1); break;
    case 2: Send(new QorSheAxisSelNotification2); break;
    default: break;
  }
}
