// Manipulators: event sequences and their callbacks, translation constraints, handles, select-and-move.
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorVisualization/QorIArrSelectMove3D.h"
#include "QorVisualization/QorManipulator.h"
#include "QorVisualization/QorVisualization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Records the events of a manipulator through analyse callbacks, with the manipulator's position and the
// notification's own position at each one.
class ManipRecorder : public QorCommand {
public:
  ManipRecorder() : QorCommand(nullptr, "ManipRecorder") {}
  void Watch(QorManipulator* m)
  {
    // One method serves all the events: the event number travels in the callback's data pointer
    // and On casts it back. The ids are pushed in event order from 0, so ids[int(event)] is that
    // event's callback; this holds as long as Watch is called once per recorder.
    for (int e = 0; e < QorManipulator::EventCount; ++e)
      ids.push_back(AddAnalyseNotificationCB(m, m->GetNotification(QorManipulator::Event(e)), &ManipRecorder::On,
                                             reinterpret_cast<void*>(intptr_t(e))));
  }
  void On(QorCommand* iSender, QorNotification* iNotification, void* iData)
  {
    auto e = QorManipulator::Event(reinterpret_cast<intptr_t>(iData));
    events.push_back(QorManipulator::GetEventName(e));
    auto* m = dynamic_cast<QorManipulator*>(iSender);
    auto* n = dynamic_cast<QorManipulatorNotification*>(iNotification);
    // Positions are recorded at Manipulate only, in pairs: live is what the manipulator answers
    // during the callback, carried is what the notification holds. Comparing both shows that the
    // manipulator was updated before its callbacks ran.
    if (m && n && e == QorManipulator::Event::Manipulate) {
      live.push_back(m->GetPosition().GetOrigin());
      carried.push_back(n->GetPosition().GetOrigin());
      EXPECT_EQ(n->GetManipulator(), m);
    }
    // The manipulator is still in the middle of sending this event, so its destruction is
    // requested for later instead of being carried out here.
    if (m && int(e) == stopAt) m->RequestDelayedDestruction();
  }
  std::vector<QorCallback> ids;
  std::vector<std::string> events;
  std::vector<QorMathPoint> live, carried;
  // Event numbers start at 0, so -1 matches none of them and the recorder stops nothing unless a
  // test sets this.
  int stopAt = -1;
};

std::vector<std::string> Names(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

QorMathAxis At(double x, double y, double z)
{
  QorMathAxis a;
  a.SetOrigin(QorMathPoint(x, y, z));
  return a;
}

// The tolerance absorbs the rounding that comes from projecting on a direction built with
// 1/sqrt(2).
void ExpectPoint(const QorMathPoint& p, double x, double y, double z)
{
  EXPECT_NEAR(p.GetX(), x, 1e-9);
  EXPECT_NEAR(p.GetY(), y, 1e-9);
  EXPECT_NEAR(p.GetZ(), z, 1e-9);
}
} // namespace

// Each user event runs the callbacks of its notifications, in order, and nothing else.
TEST(Manipulator, UserEventsRunTheirCallbacksInOrder)
{
  auto* rec = new ManipRecorder;
  auto* m = new Qor3DManipulator(rec, "Manip", nullptr, 1, 0);
  EXPECT_EQ(m->GetExplicitFather(), rec);
  EXPECT_EQ(m->GetStyle1(), 1);
  rec->Watch(m);
  // The actions are lambdas without captures, which convert to plain function pointers, so a new
  // event sequence needs one more row and no other code.
  struct Case {
    const char* name;
    void (*act)(QorManipulator*);
    std::vector<std::string> expected;
  } cases[] = {
      {"click", [](QorManipulator* x) { x->Click(); }, Names({"Preactivate", "Activate", "EndPreactivate"})},
      {"drag", [](QorManipulator* x) { x->Drag({At(1, 0, 0), At(2, 0, 0)}); },
       Names({"BeginManipulate", "Manipulate", "Manipulate", "EndManipulate"})},
      {"empty drag", [](QorManipulator* x) { x->Drag({}); }, Names({"BeginManipulate", "EndManipulate"})},
      {"context", [](QorManipulator* x) { x->ShowContext(); }, Names({"Context", "EndContext"})},
      {"edit", [](QorManipulator* x) { x->EditValue(); }, Names({"Edit", "EndEdit"})},
      {"move", [](QorManipulator* x) { x->Fire(QorManipulator::Event::Move); }, Names({"Move"})},
  };
  for (const Case& c : cases) {
    // The recorder and the manipulator are shared by the rows, so the events of the previous row
    // must go before the next action.
    rec->events.clear();
    c.act(m);
    EXPECT_EQ(rec->events, c.expected) << c.name;
  }
  // A removed callback is not called again.
  rec->RemoveAnalyseNotificationCB(rec->ids[int(QorManipulator::Event::Activate)]);
  rec->events.clear();
  m->Click();
  // Only Activate has lost its callback; the events before and after it in a click still arrive in
  // their order.
  EXPECT_EQ(rec->events, Names({"Preactivate", "EndPreactivate"}));
  m->Release();
  rec->Release();
}

// Positions given while dragging are projected on the translation line or plane through the start; each
// Manipulate callback sees the position of its own step.
TEST(Manipulator, DragProjectsOnTheTranslationConstraint)
{
  const double r = 1.0 / std::sqrt(2.0);
  struct Case {
    const char* name;
    int mode;  // 0 free, 1 direction, 2 plane
    QorMathPoint expected[2];
  } cases[] = {
      {"free", 0, {QorMathPoint(5, 0, 0), QorMathPoint(5, 6, 9)}},
      // Line through (1, 2, 3) along (1, 1, 0)/sqrt(2).
      {"line", 1, {QorMathPoint(2, 3, 3), QorMathPoint(5, 6, 3)}},
      // Plane z = 3 through the start.
      {"plane", 2, {QorMathPoint(5, 0, 3), QorMathPoint(5, 6, 3)}},
  };
  for (const Case& c : cases) {
    // A new manipulator is made for each row, because a constraint set on one would still apply in
    // the next row.
    auto* rec = new ManipRecorder;
    auto* m = new Qor3DManipulator(rec, "Translator", nullptr, 1, 0);
    rec->Watch(m);
    // The start has to be set before the drag: the translation line or plane passes through it.
    m->SetPosition(At(1, 2, 3));
    // For the first position the offset from the start is (4, -2, -3). Its product with (r, r, 0)
    // is 2r, which gives a shift of (1, 1, 0) and the point (2, 3, 3). For the second the offset
    // (4, 4, 6) gives 8r, a shift of (4, 4, 0) and the point (5, 6, 3).
    if (c.mode == 1) m->SetTranslationDirection(QorMathDirection(r, r, 0.0));
    // The plane given passes through the origin, but only its orientation counts: the drag stays
    // at the start's z of 3, so (5, 6, 9) becomes (5, 6, 3) and not (5, 6, 0).
    if (c.mode == 2) m->SetTranslationPlane(QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)));
    EXPECT_EQ(m->GetTranslationMode(), c.mode) << c.name;
    m->Drag({At(5, 0, 0), At(5, 6, 9)});
    // The size is asserted first because the loop below indexes both lists.
    ASSERT_EQ(rec->live.size(), 2u) << c.name;
    for (int i = 0; i < 2; ++i) {
      ExpectPoint(rec->live[i], c.expected[i].GetX(), c.expected[i].GetY(), c.expected[i].GetZ());
      ExpectPoint(rec->carried[i], c.expected[i].GetX(), c.expected[i].GetY(), c.expected[i].GetZ());
    }
    // The manipulator rests on the last projected position once the drag is over, not on the raw
    // one that was given.
    ExpectPoint(m->GetPosition().GetOrigin(), c.expected[1].GetX(), c.expected[1].GetY(), c.expected[1].GetZ());
    EXPECT_FALSE(m->IsManipulating());
    // Programs place the handle as they say outside a drag.
    m->SetPosition(At(-1, -1, -1));
    // A z of -1 lies off both the line and the plane, so a projection applied here would show.
    ExpectPoint(m->GetPosition().GetOrigin(), -1, -1, -1);
    m->Release();
    rec->Release();
  }
}

// The directions of the position are kept by a constrained drag.
TEST(Manipulator, ConstrainedDragKeepsTheDirections)
{
  auto* m = new Qor3DManipulator(nullptr, "Translator", nullptr, 1, 0);
  // The start axis is turned by 90 degrees about z, with its first direction along y, while the
  // dragged axis has its first direction along x. The two can therefore be told apart after the
  // drag.
  QorMathAxis start(QorMathPoint(0, 0, 0), QorMathDirection(0, 1, 0), QorMathDirection(-1, 0, 0),
                    QorMathDirection(0, 0, 1));
  m->SetPosition(start);
  m->SetTranslationDirection(QorMathDirection(1, 0, 0));
  QorMathAxis moved(QorMathPoint(4, 4, 4), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0),
                    QorMathDirection(0, 0, 1));
  m->Drag({moved});
  // The point (4, 4, 4) projected on the x axis through the origin is (4, 0, 0).
  ExpectPoint(m->GetPosition().GetOrigin(), 4, 0, 0);
  // This component would be 0 if the drag had copied the directions of the dragged axis along with
  // its origin.
  EXPECT_NEAR(m->GetPosition().GetFirstDirection().GetY(), 1.0, 1e-12);
  m->Release();
}

// A callback may end the manipulator in the middle of a drag: the drag stops there, and the manipulator
// goes once the event is over.
TEST(Manipulator, DestructionRequestedDuringADragStopsIt)
{
  auto* rec = new ManipRecorder;
  auto* m = new Qor3DManipulator(rec, "Manip", nullptr, 1, 0);
  rec->Watch(m);
  rec->stopAt = int(QorManipulator::Event::Manipulate);
  m->Drag({At(1, 0, 0), At(2, 0, 0), At(3, 0, 0)});
  // The first of the three positions triggers the request. The other two are skipped, and
  // EndManipulate is not sent either, so code that cleans up in that event cannot count on it
  // after such a request.
  EXPECT_EQ(rec->events, Names({"BeginManipulate", "Manipulate"}));
  // The request has already ended the manipulator, so the test asks about it by address and does
  // not release it.
  EXPECT_FALSE(QorCommand::IsAlive(m));
  EXPECT_EQ(QorManipulator::Find("Manip"), nullptr);
  rec->Release();
}

// A manipulator makes its representations handles; clicks on a child of a handle reach it.
TEST(Manipulator, HandlesAreFoundThroughParents)
{
  auto* bag = new Qor3DBagRep;
  auto* child = new Qor3DPointRep(QorMathPointf(1, 2, 3), 3);
  bag->AddChild(child);
  auto* other = new Qor3DPointRep(QorMathPointf(0, 0, 0), 3);
  auto* first = new Qor3DManipulator(nullptr, "First", bag, 1, 0);
  EXPECT_EQ(first->GetRep(), bag);
  EXPECT_EQ(QorManipulator::FindHandle(bag), first);
  // The search starts at the representation given and climbs through its parents: the child is no
  // handle itself, but its bag is.
  EXPECT_EQ(QorManipulator::FindHandle(child), first);
  EXPECT_EQ(QorManipulator::FindHandle(other), nullptr);
  EXPECT_EQ(QorManipulator::Find("First"), first);
  // One manipulator per handle: a second one takes it.
  auto* second = new Qor2DManipulator(nullptr, "Second", nullptr, 0, 0);
  // AttachTo answers 1 when the representation was taken and 0 when it was refused, as for the
  // destroyed one further down.
  EXPECT_EQ(second->AttachTo(bag), 1);
  EXPECT_EQ(first->GetRepCount(), 0);
  EXPECT_EQ(QorManipulator::FindHandle(child), second);
  second->DetachFrom(bag);
  // Detaching does not give the handle back to the manipulator that had it before: the first one
  // stays without it.
  EXPECT_EQ(QorManipulator::FindHandle(child), nullptr);
  // A destroyed representation is no handle, and stays readable while held.
  EXPECT_EQ(first->AttachTo(other), 1);
  other->Destroy();
  EXPECT_EQ(QorManipulator::FindHandle(other), nullptr);
  EXPECT_EQ(second->AttachTo(other), 0);
  first->Release();
  second->Release();
  // The child goes with its bag and needs no call of its own. The manipulators were released
  // before it, while the bag was still there.
  bag->Destroy();
  EXPECT_EQ(QorManipulator::Find("First"), nullptr);
}

// A visualisation handle fathers its manipulator and gives it its translation.
TEST(Manipulator, VisuHandleDrivesItsManipulator)
{
  auto* line = new Qor3DLineRep(QorMathPointf(0, 0, 0), QorMathPointf(10, 0, 0));
  auto* m = new Qor3DManipulator(nullptr, "edgeManipulator", line, 1, 0);
  auto* h = new Qor3DVisuHandle("edgeHandle", 2, 1, line, m);
  // The manipulator was created without a father; the handle's constructor made itself the father.
  EXPECT_EQ(m->GetExplicitFather(), h);
  EXPECT_EQ(h->GetManipulator(), m);
  EXPECT_EQ(h->GetRangeStyle(), 2);
  h->SetTranslationPlane(QorMathPlane(QorMathPoint(0, 0, 0), QorMathVector(0, 0, 1)));
  EXPECT_EQ(m->GetTranslationMode(), 2);
  h->SetTranslationDirection(QorMathDirection(0, 1, 0));
  // The direction replaces the plane set just before: a manipulator has one translation mode at a
  // time and the last one set wins.
  EXPECT_EQ(m->GetTranslationMode(), 1);
  m->Drag({At(3, 7, 1)});
  // The manipulator starts at the origin, so (3, 7, 1) projected on the y direction gives (0, 7,
  // 0).
  ExpectPoint(m->GetPosition().GetOrigin(), 0, 7, 0);
  h->Release();
  // The manipulator outlives its handle, and its father is reset to null instead of pointing to a
  // released object.
  EXPECT_EQ(m->GetExplicitFather(), nullptr);
  m->Release();
  line->Destroy();
}

// ---------------------------------------------------------------------------------------------------
// Select-and-move.

namespace
{
// The log is a static shared by the movable objects and by both tests below, which clear it before
// each run.
std::vector<std::string>& MoveLog()
{
  static std::vector<std::string> l;
  return l;
}

// Only the x part is logged, rounded to a whole number, so the expected texts can be compared
// exactly: a shift of 4.0 is written as "4".
std::string Tx(const QorMathTransformation& t) { return std::to_string(int(std::lround(t.GetVector().GetX()))); }

// An object that moves: records the calls; Init hands two managers to the owner, End ends them.
class VisMovable : public QorBaseUnknown {
  QOR_DECLARE_CLASS(VisMovable)
public:
  int Init(QorBaseUnknown* iOwner)
  {
    MoveLog().push_back("Init");
    QorI3DCustomHandleManager_var owner(iOwner);
    // An owner that takes no handle managers is accepted: the object then makes none, and End has
    // nothing to release.
    if (!owner) return 0;
    for (int i = 0; i < 2; ++i) {
      // The object keeps the creation reference of both managers in its own list; the owner is
      // only told of them. End gives these references back.
      managers.push_back(new QorBaseUnknown);
      owner->AddHandleManager(managers.back());
    }
    return 0;
  }
  int End()
  {
    MoveLog().push_back("End");
    for (QorBaseUnknown* m : managers) m->Release();
    // The same object goes through several runs, so the list is emptied for the next Init to start
    // from nothing.
    managers.clear();
    return 0;
  }
  int BeginMove(const QorMathTransformation& d) { MoveLog().push_back("BeginMove " + Tx(d)); return 0; }
  int Move(const QorMathTransformation& d) { MoveLog().push_back("Move " + Tx(d)); return 0; }
  int EndMove(const QorMathTransformation& d) { MoveLog().push_back("EndMove " + Tx(d)); return 0; }
  std::vector<QorBaseUnknown*> managers;
};
QOR_IMPLEMENT_CLASS_NOCREATE(VisMovable, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualizationTests")
QOR_TIE(QorIArrSelectMove3D, VisMovable)

std::vector<QorMathTransformation> Moves(std::initializer_list<double> xs)
{
  std::vector<QorMathTransformation> v;
  for (double x : xs) v.push_back(QorMathTransformation(QorMathVector(x, 0, 0)));
  return v;
}
} // namespace

TEST(SelectMove, CallsTheObjectInOrder)
{
  // The first translation goes to BeginMove, the last to EndMove and those between to Move. With a
  // single one, BeginMove and EndMove both receive it, as the first row shows with 4.
  struct Case {
    const char* name;
    std::vector<QorMathTransformation> moves;
    std::vector<std::string> expected;
  } cases[] = {
      {"one", Moves({4}), Names({"Init", "BeginMove 4", "EndMove 4", "End"})},
      {"two", Moves({1, 2}), Names({"Init", "BeginMove 1", "EndMove 2", "End"})},
      {"four", Moves({1, 2, 3, 4}), Names({"Init", "BeginMove 1", "Move 2", "Move 3", "EndMove 4", "End"})},
  };
  // One object and one machinery serve the three rows, so state left over from a run would show in
  // the next.
  auto* object = new VisMovable;
  auto* machinery = new QorVisSelectMove;
  for (const Case& c : cases) {
    MoveLog().clear();
    EXPECT_EQ(machinery->Run(object, {IID_QorIVisu, IID_QorIArrSelectMove3D}, c.moves), "") << c.name;
    EXPECT_EQ(MoveLog(), c.expected) << c.name;
    // The owner recorded the object's managers until End, then forgot them (the object ended them).
    EXPECT_EQ(machinery->GetLastHandleManagerCount(), 2) << c.name;
    EXPECT_TRUE(machinery->GetHandleManagers().empty()) << c.name;
    EXPECT_TRUE(object->managers.empty()) << c.name;
  }
  machinery->Release();
  object->Release();
}

TEST(SelectMove, RefusedWithoutTheListedInterfaceOrAMove)
{
  auto* object = new VisMovable;
  // A bare base object has no tie to QorIArrSelectMove3D, so listing the interface is not enough
  // to move it.
  auto* plain = new QorBaseUnknown;
  auto* machinery = new QorVisSelectMove;
  // Each row fails one condition, and Run answers with the reason as a text. The interface must be
  // listed by the workbench and also be supported by the object.
  struct Case {
    QorBaseUnknown* object;
    std::vector<IID> listed;
    std::vector<QorMathTransformation> moves;
    const char* why;
  } cases[] = {
      {object, {IID_QorIVisu}, Moves({1}), "the workbench offers no select-and-move"},
      {object, {}, Moves({1}), "the workbench offers no select-and-move"},
      {plain, {IID_QorIArrSelectMove3D}, Moves({1}), "the object cannot be moved"},
      {object, {IID_QorIArrSelectMove3D}, {}, "no move given"},
      {nullptr, {IID_QorIArrSelectMove3D}, Moves({1}), "no object to move"},
  };
  for (const Case& c : cases) {
    MoveLog().clear();
    EXPECT_EQ(machinery->Run(c.object, c.listed, c.moves), c.why);
    // An empty log shows that the refusal came before Init, so no End is owed to the object.
    EXPECT_TRUE(MoveLog().empty()) << c.why;
  }
  EXPECT_EQ(machinery->AddHandleManager(nullptr), E_INVALIDARG);
  machinery->Release();
  plain->Release();
  object->Release();
}
