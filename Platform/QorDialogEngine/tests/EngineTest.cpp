// Transition passes, agents and picks.
#include "EngineTestSupport.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <stdexcept>

// These two notification classes are declared in EngineTestSupport.h and implemented here only.
// The static counter also needs exactly one definition in the test program, so
// NotificationTest.cpp uses all of this without repeating it.
QOR_IMPLEMENT_CLASS_NOCREATE(QorTestOKNotification, QorNotification, QorKindClass, "QorNull", "QorDialogEngineTests")
QOR_IMPLEMENT_CLASS_NOCREATE(QorTestOtherNotification, QorNotification, QorKindClass, "QorNull", "QorDialogEngineTests")
int QorTestOKNotification::alive = 0;

// Pickable objects: element types match them by class name.
class QorTestEdge : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestEdge)
};
// Agents filter on the class name given as a string to SetElementType, so renaming a pickable
// class means changing those strings too.
QOR_IMPLEMENT_CLASS(QorTestEdge, QorBaseUnknown, QorKindClass, "QorNull", "QorDialogEngineTests")
class QorTestFace : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorTestFace)
};
QOR_IMPLEMENT_CLASS(QorTestFace, QorBaseUnknown, QorKindClass, "QorNull", "QorDialogEngineTests")

namespace {
// Adds the objects from root to leaf, so the last one is what GetLeaf answers. The caller owns the
// path and releases it; the objects keep the caller's own references as well.
QorPathElement* PathOf(std::initializer_list<QorBaseUnknown*> objects)
{
  auto* p = new QorPathElement;
  for (QorBaseUnknown* o : objects) p->AddChildElement(o);
  return p;
}

// "OK valued and flag" before "OK valued -> self, check": the check may re-initialise OK.
void OkCheckChart(ChartCommand& c, QorDialogAgent*& ok, bool& flag, bool checkPasses)
{
  // The agent is handed back through the reference parameter, and the test releases it once the
  // command is done.
  ok = new QorDialogAgent("OK");
  ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
  QorDialogState* init = c.GetInitialState("InitialState");
  init->AddDialogAgent(ok);
  QorDialogAgent* agent = ok;
  // The ending transition must come first. After a successful check the state is entered again
  // with OK still valued, a new pass starts from the top, and this time the flag lets the command
  // end.
  c.AddTransition(init, nullptr,
                  c.AndCondition(c.IsOutputSetCondition(ok), c.Logged("flag", [&flag] { return flag; })),
                  c.LoggedAction("validate", [] { return true; }));
  // The lambda runs after this function has returned, so it holds the agent pointer by value,
  // while flag refers to the test's variable, which must live as long as the command.
  c.AddTransition(init, init, c.IsOutputSetCondition(ok), c.LoggedAction("check", [&flag, agent, checkPasses] {
                    flag = checkPasses;
                    // Taking the value away stops the loop: the re-entered state has a listening
                    // agent without a value, so no pass runs. With OK still valued and the flag
                    // false, this transition would fire again and again.
                    if (!checkPasses) agent->InitializeAcquisition();
                    return true;
                  }));
}
}  // namespace

// One OK notification has to do both jobs. The first pass finds flag=0 and runs the check; the
// self-transition enters the state again and, if the check passed, a second pass finds flag=1 and
// validates.
TEST_F(EngineTest, OneOkRunsTheCheckThenTheValidationInTheSamePass)
{
  for (bool passes : {true, false}) {
    SCOPED_TRACE(passes ? "check passes" : "check fails");
    log.clear();
    QorDialogAgent* ok = nullptr;
    bool flag = false;
    ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) { OkCheckChart(cc, ok, flag, passes); }));
    Emit(nullptr, new QorTestOKNotification);
    if (passes) {
      EXPECT_EQ(log, (std::vector<std::string>{"Chart.build", "Chart.activate", "flag=0", "check", "flag=1",
                                               "validate", "Chart.cancel0"}));
      EXPECT_FALSE(c->IsRunning());
    } else {
      // The log stops at the check, because the agent was re-initialised and re-entering the state
      // started no second pass.
      EXPECT_EQ(log, (std::vector<std::string>{"Chart.build", "Chart.activate", "flag=0", "check"}));
      EXPECT_TRUE(c->IsRunning());
      // The user can press OK again: the emptied agent takes a new value, a pass runs, and the
      // still false flag leads to a second check.
      Emit(nullptr, new QorTestOKNotification);
      EXPECT_EQ(log.back(), "check");
      EXPECT_EQ(std::count(log.begin(), log.end(), "check"), 2);
      Engine()->CancelCommand(c);
    }
    ok->Release();
    c->Release();
  }
  // The counter is read after the agents and commands are released, since they may hold the last
  // notification they received.
  EXPECT_EQ(QorTestOKNotification::alive, 0);
}

// A refusing action must leave the command where it was. The counter in the Next state shows that
// the target was not even entered for a moment.
TEST_F(EngineTest, AnActionAnsweringFalseAbandonsTheTransition)
{
  QorDialogAgent* ok = nullptr;
  int entries = 0;
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    ok = new QorDialogAgent("OK");
    ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
    QorDialogState* init = cc.GetInitialState("InitialState");
    QorDialogState* next = cc.AddDialogState("Next");
    init->AddDialogAgent(ok);
    cc.AddTransition(init, next, cc.IsOutputSetCondition(ok), cc.LoggedAction("refuse", [] { return false; }));
    // A state without agents: entering it runs a pass, which would count here.
    cc.AddTransition(next, next, cc.Logged("entered", [&entries] { return ++entries > 100; }));
  }));
  Emit(nullptr, new QorTestOKNotification);
  EXPECT_STREQ(c->GetCurrentStateName(), "InitialState");
  EXPECT_EQ(log.back(), "refuse");
  EXPECT_EQ(entries, 0);
  // The refusal ends the pass, so the same valuation does not make the action run a second time.
  EXPECT_EQ(std::count(log.begin(), log.end(), "refuse"), 1);
  Engine()->CancelCommand(c);
  ok->Release();
  c->Release();
}

// Neither chart has an agent, so the first pass runs on entering the initial state and Start
// returns with the whole outcome in the log. Each condition logs its name and result when called,
// which makes an extra call visible.
TEST_F(EngineTest, ConditionsAreCalledOnceAndAndStopsAtTheFirstFalse)
{
  struct Case {
    const char* name;
    std::function<void(ChartCommand&)> build;
    std::vector<std::string> expected;
    bool ends;
  };
  std::vector<Case> cases = {
      {"NotCondition(P) then P, P shows an error",
       [](ChartCommand& c) {
         // P answers false, so the negated transition, added first, fires and ends the command.
         // The second transition, which uses the same P, is then not tried, and the error that P
         // appends appears once.
         QorDialogState* init = c.GetInitialState("InitialState");
         QorDialogState* s2 = c.AddDialogState("S2");
         auto* p = c.Logged("P", [] {
           QorMessageLog::Get().Append("ErrorPanel", "Error", "PrtSketchInp1", 0);
           return false;
         });
         c.AddTransition(init, nullptr, c.NotCondition(p));
         c.AddTransition(init, s2, p);
       },
       {"Chart.build", "Chart.activate", "P=0", "Chart.cancel0"},
       true},
      {"AndCondition(a, b) with a false",
       [](ChartCommand& c) {
         QorDialogState* init = c.GetInitialState("InitialState");
         // Condition b would answer true and log "b=1"; its absence from the expected log shows
         // that a false first operand settles the result.
         c.AddTransition(init, nullptr,
                         c.AndCondition(c.Logged("a", [] { return false; }), c.Logged("b", [] { return true; })));
       },
       {"Chart.build", "Chart.activate", "a=0"},
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    log.clear();
    // The first case leaves one message behind, so the count is restarted for each case.
    QorMessageLog::Get().Clear();
    ChartCommand* c = Start(new ChartCommand(log, k.build));
    EXPECT_EQ(log, k.expected);
    EXPECT_EQ(c->IsRunning() ? 0 : 1, k.ends ? 1 : 0);
    if (k.ends) {
      EXPECT_EQ(QorMessageLog::Get().GetCount(), 1);
    }
    Engine()->CancelCommand(c);
    c->Release();
  }
}

// The agent is not added to the state; only the transition's condition names it.
// GetListeningAgents puts such agents after the state's own, which is how the notification finds
// it.
TEST_F(EngineTest, AnAgentNamedOnlyByAnOutputSetConditionListens)
{
  QorDialogAgent* outside = nullptr;
  auto* idle = new QorDialogAgent("Idle");
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    outside = new QorDialogAgent("Outside");
    outside->AcceptOnNotify(nullptr, "QorTestOKNotification");
    QorDialogState* init = cc.GetInitialState("InitialState");
    init->AddDialogAgent(idle);  // never valued: no pass on entry
    cc.AddTransition(init, nullptr, cc.IsOutputSetCondition(outside), cc.LoggedAction("fired", [] { return true; }));
  }));
  EXPECT_TRUE(c->IsRunning());
  Emit(nullptr, new QorTestOKNotification);
  EXPECT_EQ(log.back(), "Chart.cancel0");
  EXPECT_NE(std::find(log.begin(), log.end(), "fired"), log.end());
  outside->Release();
  idle->Release();
  c->Release();
}

// The agents are tried in the order they were added, and the face agent comes first on purpose: an
// edge has to pass over it. Unvalued matching agents go before valued ones, whose values are
// replaced only when no matching agent is still empty.
TEST_F(EngineTest, PicksGoToTheFirstUnvaluedMatchingAgentAndReplaceValues)
{
  auto* e1 = new QorTestEdge;
  auto* e2 = new QorTestEdge;
  auto* face = new QorTestFace;
  QorPathElementAgent *a1 = nullptr, *a2 = nullptr, *faceAgent = nullptr;
  int faceChecks = 0;
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    a1 = new QorPathElementAgent("Edge1");
    a1->SetElementType("QorTestEdge");
    a2 = new QorPathElementAgent("Edge2");
    a2->SetElementType("QorTestEdge");
    faceAgent = new QorPathElementAgent("Face");
    faceAgent->SetElementType("QorTestFace");
    QorDialogState* init = cc.GetInitialState("InitialState");
    init->AddDialogAgent(faceAgent);
    init->AddDialogAgent(a1);
    init->AddDialogAgent(a2);
    // A refused face re-initialises nothing: the next pick replaces the value and a pass runs.
    cc.AddTransition(init, init, cc.AndCondition(cc.IsOutputSetCondition(faceAgent), cc.Logged("check", [&] {
      ++faceChecks;
      return false;
    })));
  }));
  QorPathElement* p1 = PathOf({e1});
  QorPathElement* p2 = PathOf({e2});
  // The first edge values Edge1. The second finds Edge1 taken and goes to Edge2, so the leaves are
  // e1 and e2.
  EXPECT_EQ(Engine()->Pick(p1), 1);
  EXPECT_EQ(Engine()->Pick(p2), 1);
  EXPECT_EQ(a1->GetValue()->GetLeaf(), e1);
  EXPECT_EQ(a2->GetValue()->GetLeaf(), e2);
  // Both valued: a third edge goes to the first matching agent.
  EXPECT_EQ(Engine()->Pick(p2), 1);
  EXPECT_EQ(a1->GetValue()->GetLeaf(), e2);

  // Face picks with the pick point: the face agent does not list the intersection, so its value
  // drops the point; a second pick after a refused one replaces the value and runs a pass.
  QorPathElement* pf = PathOf({face});
  pf->AddChildElement(new QorGraphicElementIntersection(1, 2, 3));
  // The path holds its own reference to the intersection, so this gives back the one from its
  // creation. It has to happen while the intersection is still the leaf.
  pf->GetLeaf()->Release();
  EXPECT_EQ(Engine()->Pick(pf), 1);
  // The picked path had two elements, the face and the intersection; only the face is left in the
  // agent's value.
  EXPECT_EQ(faceAgent->GetValue()->GetSize(), 1);
  EXPECT_EQ(faceChecks, 1);
  EXPECT_EQ(Engine()->Pick(pf), 1);
  EXPECT_EQ(faceChecks, 2);
  // An unmatched pick is dropped.
  QorPathElement* nothing = PathOf({c});
  // The path holds the command itself, whose class matches neither element type, so no agent takes
  // it.
  EXPECT_EQ(Engine()->Pick(nothing), 0);

  Engine()->CancelCommand(c);
  // The casts give the list one element type, as the pointers are of different classes. All these
  // objects were created by the test, which still holds a reference to each.
  for (QorBaseUnknown* o : {static_cast<QorBaseUnknown*>(p1), static_cast<QorBaseUnknown*>(p2),
                            static_cast<QorBaseUnknown*>(pf), static_cast<QorBaseUnknown*>(nothing),
                            static_cast<QorBaseUnknown*>(a1), static_cast<QorBaseUnknown*>(a2),
                            static_cast<QorBaseUnknown*>(faceAgent), static_cast<QorBaseUnknown*>(e1),
                            static_cast<QorBaseUnknown*>(e2), static_cast<QorBaseUnknown*>(face)})
    o->Release();
  c->Release();
}

// The object is put in the current set before the command starts. The agent then has a value when
// PickState is entered, so a pass runs at once and the command finishes inside Start without a
// pick.
TEST_F(EngineTest, ACSOClientIsValuedAtStartBeforeAnyPick)
{
  auto* edge = new QorTestEdge;
  QorPathElement* p = PathOf({edge});
  Engine()->GetCSO()->AddElement(p, 0);
  QorPathElementAgent* agent = nullptr;
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    agent = new QorPathElementAgent("Edge");
    agent->SetElementType("QorTestEdge");
    cc.AddCSOClient(agent);
    QorDialogState* init = cc.GetInitialState("InitialState");
    QorDialogState* pick = cc.AddDialogState("PickState");
    pick->AddDialogAgent(agent);
    // A transition without a condition always holds. The initial state has no agents, so its pass
    // runs on entry and moves straight on to PickState.
    cc.AddTransition(init, pick, nullptr);
    cc.AddTransition(pick, nullptr, cc.IsOutputSetCondition(agent), cc.LoggedAction("create", [] { return true; }));
  }));
  EXPECT_FALSE(c->IsRunning());
  EXPECT_NE(std::find(log.begin(), log.end(), "create"), log.end());
  EXPECT_EQ(Engine()->GetCSO()->GetSize(), 1);  // left as it is
  agent->Release();
  c->Release();
  p->Release();
  edge->Release();
}

// A state without agents runs a pass on each entry, and an unconditional self-transition enters it
// again, so this chart never comes to rest by itself. The engine counts the firings and cancels
// the command at its limit.
TEST_F(EngineTest, ARunawaySelfTransitionIsStoppedAndTheCommandCancelledWithUndo)
{
  TestDocument d;
  int runs = 0;
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    QorDialogState* init = cc.GetInitialState("InitialState");
    cc.AddTransition(init, init, nullptr, cc.Action([&] {
      // Only the first firing creates an object, so one lookup by name is enough to tell whether
      // the cancel undid the command's changes.
      if (runs++ == 0) d.Create("Made");
      return true;
    }));
  }));
  EXPECT_FALSE(c->IsRunning());
  EXPECT_EQ(runs, QorDiaEngineServices::GetFiringLimit());
  EXPECT_EQ(log.back(), "Chart.cancel1");
  // Entries are numbered from 1. The assertion ends the test here if there is none, before the
  // entry is read.
  ASSERT_GE(QorMessageLog::Get().GetCount(), 1);
  EXPECT_EQ(QorMessageLog::Get().GetEntry(1).text, "internal error");
  EXPECT_FALSE(d.Find("Made"));
  c->Release();
  // The session is still usable.
  log.clear();
  // A fresh command whose only transition is unconditional must run to a normal end inside Start,
  // which shows that the stopped loop left no blocking state in the engine.
  ChartCommand* again = Start(new ChartCommand(log, [](ChartCommand& cc) {
    cc.AddTransition(cc.GetInitialState("InitialState"), nullptr, nullptr);
  }));
  EXPECT_EQ(log.back(), "Chart.cancel0");
  again->Release();
}

// The two kinds of exception end differently. A QorError is shown and the command stays in its
// state with its changes kept; any other exception is reported as an internal error, and the
// command is cancelled and undone.
TEST_F(EngineTest, ErrorsEscapingActionsAreShownOrEndTheCommand)
{
  TestDocument d;
  for (bool inputError : {true, false}) {
    SCOPED_TRACE(inputError ? "QorError" : "std::runtime_error");
    log.clear();
    QorMessageLog::Get().Clear();
    QorDialogAgent* ok = nullptr;
    ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
      ok = new QorDialogAgent("OK");
      ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
      QorDialogState* init = cc.GetInitialState("InitialState");
      init->AddDialogAgent(ok);
      cc.AddTransition(init, nullptr, cc.IsOutputSetCondition(ok), cc.Action([&] {
        // The object is created before the throw, so that there is a change to keep or to undo.
        d.Create(inputError ? "Kept" : "Dropped");
        // Throw leaves the lambda, so the standard exception below is reached only in the second
        // round.
        if (inputError) (new QorInputError(1, "TestInp1", "QorTestMsg"))->Throw(__FILE__, __LINE__);
        throw std::runtime_error("broken");
        // Not reached, but without it the lambda would return void and could not become a
        // std::function<bool()>.
        return true;
      }));
    }));
    Emit(nullptr, new QorTestOKNotification);
    ASSERT_EQ(QorMessageLog::Get().GetCount(), 1);
    if (inputError) {
      EXPECT_EQ(QorMessageLog::Get().GetEntry(1).key, "TestInp1");
      EXPECT_TRUE(c->IsRunning());
      EXPECT_STREQ(c->GetCurrentStateName(), "InitialState");
      Engine()->CancelCommand(c);
      EXPECT_TRUE(d.Find("Kept"));  // no undo was asked
    } else {
      EXPECT_EQ(QorMessageLog::Get().GetEntry(1).text, "internal error");
      EXPECT_FALSE(c->IsRunning());
      EXPECT_EQ(log.back(), "Chart.cancel1");
      EXPECT_FALSE(d.Find("Dropped"));
    }
    ok->Release();
    c->Release();
  }
}

#include "QorDialogEngine/QorIndicationAgent.h"

// A move changes the agent without valuing it, so only the last-modified transition fires; the
// click values it and ends the command.
TEST_F(EngineTest, IndicationsAreLastModifiedWhileMovingAndValuedOnTheClick)
{
  auto* point = new QorIndicationAgent("Point");
  int moves = 0;
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    QorDialogState* s = cc.GetInitialState("Indicate");
    s->AddDialogAgent(point);
    // This condition holds once per modification. If it stayed true, the self-transition would
    // fire again on the pass after re-entry.
    cc.AddTransition(s, s, cc.IsLastModifiedCondition(point), cc.Action([&] {
      ++moves;
      return true;
    }));
    cc.AddTransition(s, nullptr, cc.IsOutputSetCondition(point), cc.LoggedAction("clicked", [] { return true; }));
  }));
  double p1[3] = {1, 2, 0}, p2[3] = {3, 4, 0};
  EXPECT_EQ(Engine()->Indicate(p1, 0, 4), 1);
  EXPECT_EQ(Engine()->Indicate(p2, 0), 1);
  EXPECT_EQ(moves, 2);  // once per move: the condition does not hold again on re-entry
  EXPECT_TRUE(c->IsRunning());
  EXPECT_EQ(Engine()->Indicate(p2, 1), 1);
  EXPECT_FALSE(c->IsRunning());
  double got[3];
  // The agent can still be read after the command has ended, because the test holds its own
  // reference. The click was at p2, so the first coordinate is 3.
  EXPECT_EQ(point->GetPoint(got), 1);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(log.back(), "Chart.cancel0");
  point->Release();
  c->Release();
}
