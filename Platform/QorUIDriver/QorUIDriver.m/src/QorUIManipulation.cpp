// Driver calls for handles and select-and-move.
#include "QorUIDriver/QorUIManipulation.h"
#include "QorUIDriver/QorUISession.h"
#include "QorDialogEngine/QorDialogAgent.h"
#include "QorDialogEngine/QorPathElement.h"

#include "QorVisualization/QorIArrSelectMove3D.h"
#include "QorVisualization/QorIVisu.h"
#include "QorVisualization/QorManipulator.h"
#include "QorVisualization/QorRep.h"

namespace
{
// Why a user could not act on the manipulator's handle ("" when it can).
std::string CheckHandle(QorManipulator* iManipulator)
{
  // The tests run left to right and stop at the first that holds, so nothing is called through the
  // pointer before it is known to be non-null and IsAlive has accepted it. Putting
  // IsDestructionRequested first would call into a manipulator that may already be gone.
  if (!iManipulator || !QorCommand::IsAlive(iManipulator) || iManipulator->IsDestructionRequested())
    return "no such manipulator";
  QorRep* rep = iManipulator->GetRep();
  if (!rep || rep->IsDestroyed()) return iManipulator->GetName().CastToCharPtr() + std::string(" has no handle");
  if (rep->IsHidden()) return iManipulator->GetName().CastToCharPtr() + std::string(" handle is hidden");
  // Hidden is tested before pickable, so a handle that is both is reported as hidden.
  if (!rep->GetPickMode()) return iManipulator->GetName().CastToCharPtr() + std::string(" handle is not pickable");
  return "";
}
} // namespace

// Takes either a representation or an object that shows one, and reduces the second case to the
// first before the tests below. An empty answer means the click was delivered; other text is the
// reason it was not.
std::string QorUIClickRep(QorUISession&, QorBaseUnknown* iRepOrObject)
{
  if (!iRepOrObject) return "nothing to click";
  QorRep* rep = dynamic_cast<QorRep*>(iRepOrObject);
  if (!rep) {
    // A dialog agent is on display only while visible.
    auto* agent = dynamic_cast<QorDialogAgent*>(iRepOrObject);
    // An object that is no dialog agent gives a null cast here and goes straight on to its
    // visualization interface.
    if (agent && agent->GetVisibility() != QorAgentVisible) return "the agent is not shown";
    QorI3DGeoVisu_var visu(iRepOrObject);
    rep = visu ? visu->GiveRep() : nullptr;
    if (!rep) return "the object shows no representation";
  }
  if (rep->IsDestroyed()) return "the representation is gone";
  if (rep->IsHidden()) return "the representation is hidden";
  if (!rep->GetPickMode()) return "the representation is not pickable";
  // A representation can be shown and pickable without belonging to a manipulator; FindHandle is
  // what tells a handle from ordinary geometry.
  QorManipulator* m = QorManipulator::FindHandle(rep);
  if (!m || m->IsDestructionRequested()) return "the representation is no handle";
  m->Click();
  return "";
}

// CheckHandle runs first so that a refusal carries the manipulator's name. QorUIClickRep then
// repeats the hidden and pickable tests with its own wording, and does the click.
std::string QorUIClickManipulator(QorUISession& iSession, const std::string& iName)
{
  QorManipulator* m = QorManipulator::Find(QorString(iName.c_str()));
  if (!m) return "no manipulator " + iName;
  std::string why = CheckHandle(m);
  if (!why.empty()) return why;
  return QorUIClickRep(iSession, m->GetRep());
}

std::string QorUIDrag(QorUISession&, QorManipulator* iManipulator, const std::vector<QorMathAxis>& iPositions)
{
  std::string why = CheckHandle(iManipulator);
  if (!why.empty()) return why;
  iManipulator->Drag(iPositions);
  return "";
}

std::string QorUIDrag(QorUISession& iSession, QorManipulator* iManipulator, const std::vector<QorMathPoint>& iPoints)
{
  // Checked here although the overload called below checks again: the loop already reads
  // GetPosition, which needs a live manipulator.
  std::string why = CheckHandle(iManipulator);
  if (!why.empty()) return why;
  std::vector<QorMathAxis> positions;
  for (const QorMathPoint& p : iPoints) {
    // Each point becomes a full axis by moving the origin of the manipulator's current position,
    // so the drag changes the place and keeps the directions. The whole list is built before Drag
    // is called.
    QorMathAxis a = iManipulator->GetPosition();
    a.SetOrigin(p);
    positions.push_back(a);
  }
  return QorUIDrag(iSession, iManipulator, positions);
}

std::string QorUIDrag(QorUISession& iSession, const std::string& iName, const std::vector<QorMathPoint>& iPoints)
{
  QorManipulator* m = QorManipulator::Find(QorString(iName.c_str()));
  if (!m) return "no manipulator " + iName;
  return QorUIDrag(iSession, m, iPoints);
}

std::string QorUIDragAlong(QorUISession& iSession, const std::string& iName, const std::vector<double>& iDistances)
{
  QorManipulator* m = QorManipulator::Find(QorString(iName.c_str()));
  if (!m) return "no manipulator " + iName;
  // Translation mode 1 has a direction of its own; in other modes the first direction of the
  // manipulator's position serves.
  QorMathDirection d = m->GetTranslationMode() == 1 ? m->GetTranslationDirection()
                                                     : m->GetPosition().GetFirstDirection();
  const QorMathPoint start = m->GetPosition().GetOrigin();
  std::vector<QorMathPoint> points;
  // Distances count from the start point, not from the point before: {5, 10} gives points 5 and 10
  // along the direction, not 5 and 15.
  for (double x : iDistances) points.push_back(start + d.GetVector() * x);
  return QorUIDrag(iSession, m, points);
}

std::string QorUIContext(QorUISession&, QorManipulator* iManipulator)
{
  std::string why = CheckHandle(iManipulator);
  if (!why.empty()) return why;
  iManipulator->ShowContext();
  return "";
}

std::string QorUIEditValue(QorUISession&, QorManipulator* iManipulator)
{
  std::string why = CheckHandle(iManipulator);
  if (!why.empty()) return why;
  iManipulator->EditValue();
  return "";
}

std::string QorUISelectMove(QorUISession& iSession, QorPathElement* iPath,
                            const std::vector<QorMathTransformation>& iMoves)
{
  if (!iPath || iPath->GetSize() < 1) return "no path";
  if (!iSession.GetEditor()) return "no editor";
  QorApplicationFrame* frame = QorApplicationFrame::GetFrame();
  // Without a frame the list is empty and the move still goes ahead.
  std::vector<IID> listed = frame ? frame->GetCustomInterfaces(2) : std::vector<IID>();
  // The object nearest the leaf that can be moved.
  QorBaseUnknown* object = nullptr;
  iPath->InitToLeafElement();
  while (QorBaseUnknown* o = iPath->NextFatherElement()) {
    QorIArrSelectMove3D_var mover(o);
    if (mover) {
      object = o;
      break;
    }
  }
  // When nothing on the path answers the move interface the leaf is handed over, and Run decides
  // what to say about it.
  if (!object) object = iPath->GetLeaf();
  auto* machinery = new QorVisSelectMove;
  std::string why = machinery->Run(object, listed, iMoves);
  machinery->Release();
  return why;
}

std::string QorUISelectMove(QorUISession& iSession, const std::string& iChain,
                            const std::vector<QorMathTransformation>& iMoves)
{
  std::string err;
  // PathTo hands over one reference, which is released below once the move has answered.
  QorPathElement* p = iSession.PathTo(iChain, &err);
  if (!p) return err;
  std::string why = QorUISelectMove(iSession, p, iMoves);
  p->Release();
  return why;
}
