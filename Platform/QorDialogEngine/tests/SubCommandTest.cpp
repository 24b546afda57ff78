// Sub-commands, ends of commands, undo at end, modes and global undo objects.
#include "EngineTestSupport.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

namespace {
// A child that edits the object when activated and waits for OK or Cancel; Cancel asks for undo at
// end.
struct Child {
  // Given up through RequestDelayedDestruction, not Release; see Release(Child&).
  ChartCommand* cmd;
  // Its output ends the child normally and keeps the edit.
  QorDialogAgent* ok;
  // Its output ends the child too, but the transition first asks for the undo.
  QorDialogAgent* cancel;
};

// Builds the child and its two agents; the caller gives all three back with Release(Child&). The
// log and the document are captured by reference and objectName as a bare pointer, so they must
// outlive the command.
Child MakeChild(std::vector<std::string>& log, TestDocument& d, const char* objectName)
{
  Child ch{};
  ch.ok = new QorDialogAgent("ChildOK");
  ch.ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
  ch.cancel = new QorDialogAgent("ChildCancel");
  ch.cancel->AcceptOnNotify(nullptr, "QorTestOtherNotification");
  // The graph lambda captures these copies by value, because ch is a local that is gone as a
  // variable once the function returns.
  QorDialogAgent* ok = ch.ok;
  QorDialogAgent* cancel = ch.cancel;
  ch.cmd = new ChartCommand(
      log,
      [ok, cancel](ChartCommand& c) {
        QorDialogState* init = c.GetInitialState("InitialState");
        init->AddDialogAgent(ok);
        init->AddDialogAgent(cancel);
        c.AddTransition(init, nullptr, c.IsOutputSetCondition(ok));
        // Both transitions have a null target, which ends the command. They differ only in the
        // action, which marks the child's changes for undo before the end.
        c.AddTransition(init, nullptr, c.IsOutputSetCondition(cancel), c.Action([&c] {
          c.ExecuteUndoAtEnd();
          return true;
        }));
      },
      QorCommandModeUndefined, "Child");
  ChartCommand* cc = ch.cmd;
  // The object is looked up on activation, not when the child is built, since the parent creates
  // it only in its first transition. The edit changes 1.0 into 5.0.
  ch.cmd->onActivate = [&d, objectName] {
    TestDocument::SetValue(d.Find(objectName), 5.0);
    return 0;
  };
  (void)cc;
  return ch;
}

// A parent that creates the object, then runs the child; a cancelled child leads to its cancel
// state, and its Cancel(type 1) asks for the undo of the creation.
ChartCommand* MakeParent(std::vector<std::string>& log, TestDocument& d, Child& ch, double* valueAtCancel)
{
  // Copied out of ch so that the lambda holds the command pointer itself and not a reference to
  // the caller's struct.
  ChartCommand* child = ch.cmd;
  auto* p = new ChartCommand(log, [&d, child](ChartCommand& c) {
    QorDialogState* init = c.GetInitialState("InitialState");
    QorDialogState* modify = c.AddDialogState("ModifState");
    modify->AddDialogAgent(child);
    // Without a condition this transition fires during the start: the object is made with 1.0,
    // then the parent enters ModifState and the child runs as its agent.
    c.AddTransition(init, modify, nullptr, c.Action([&d] {
      TestDocument::SetValue(d.Create("Made"), 1.0);
      return true;
    }));
    // The end notification of the child carries its type, and 1 means that the child ended with an
    // undo. A last notification of another class gives a null cast and the condition is false.
    c.AddTransition(modify, c.GetCancelState(), c.Condition([&c] {
      auto* end = dynamic_cast<QorStateAgentEndNotification*>(c.GetLastNotification());
      return end && end->GetType() == 1;
    }));
    c.AddTransition(modify, nullptr, c.IsOutputSetCondition(child));
  });
  // The value is read before the undo is requested, so valueAtCancel shows what the document held
  // when the parent was told of its end. With a null pointer or no object nothing is written.
  p->onCancel = [p, &d, valueAtCancel](int type) {
    if (valueAtCancel && d.Find("Made")) *valueAtCancel = TestDocument::GetValue(d.Find("Made"));
    if (type == 1) p->ExecuteUndoAtEnd();
  };
  return p;
}

// Drops what MakeChild created. The parent is not part of it, so each test releases that one
// itself.
void Release(Child& ch)
{
  ch.cmd->RequestDelayedDestruction();
  ch.ok->Release();
  ch.cancel->Release();
}
}  // namespace

TEST_F(EngineTest, ChildOKEndsBothAndTheCreationIsOneUndoStep)
{
  TestDocument d;
  Child ch = MakeChild(log, d, "Made");
  // When Start returns, the object has been created with 1.0 and the child has already set it to
  // 5.0 and is waiting with the focus.
  ChartCommand* parent = Start(MakeParent(log, d, ch, nullptr));
  ASSERT_TRUE(ch.cmd->IsRunning());
  EXPECT_EQ(Engine()->GetFocus(), ch.cmd);
  EXPECT_EQ(TestDocument::GetValue(d.Find("Made")), 5.0);
  // One notification ends both commands: it values the child's OK agent, the child ends, and the
  // output of the child satisfies the parent's last transition.
  Emit(nullptr, new QorTestOKNotification);
  EXPECT_FALSE(parent->IsRunning());
  EXPECT_NE(std::find(log.begin(), log.end(), "Child.cancel0"), log.end());
  EXPECT_EQ(log.back(), "Chart.cancel0");
  ASSERT_TRUE(d.Find("Made"));
  EXPECT_EQ(TestDocument::GetValue(d.Find("Made")), 5.0);
  // A single undo removes the object altogether, which shows that the creation by the parent and
  // the edit by the child were joined in one step.
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_FALSE(d.Find("Made"));
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_TRUE(d.Find("Made"));
  Release(ch);
  parent->Release();
}

TEST_F(EngineTest, ChildCancelRollsBackTheChildThenTheParent)
{
  TestDocument d;
  Child ch = MakeChild(log, d, "Made");
  double atCancel = 0;
  ChartCommand* parent = Start(MakeParent(log, d, ch, &atCancel));
  // Traced through: the value is 1.0 after the creation and 5.0 after the child's activation, goes
  // back to 1.0 when the child is undone, and the object disappears when the parent is undone.
  Emit(nullptr, new QorTestOtherNotification);
  EXPECT_FALSE(parent->IsRunning());
  EXPECT_FALSE(ch.cmd->IsOutputSet());
  std::vector<std::string> tail(log.end() - 2, log.end());
  // The child left through its own transition, hence type 0 although it asked for the undo. The
  // parent went to its cancel state, hence type 1.
  EXPECT_EQ(tail, (std::vector<std::string>{"Child.cancel0", "Chart.cancel1"}));
  EXPECT_EQ(atCancel, 1.0);  // the child's edit was rolled back before the parent was told
  EXPECT_FALSE(d.Find("Made"));
  EXPECT_EQ(QorUndoLog::Undo(), 1);  // only the set-up of the document is left to undo
  EXPECT_EQ(QorUndoLog::Undo(), 0);
  Release(ch);
  parent->Release();
}

TEST_F(EngineTest, AnExclusiveStartCancelsTheRunningCommandWhichReadsItsValuesBeforeTheRollback)
{
  TestDocument d;
  Child ch = MakeChild(log, d, "Made");
  double atCancel = 0;
  ChartCommand* parent = Start(MakeParent(log, d, ch, &atCancel));
  // Starting an exclusive command ends the running parent and child from outside. Both get type 1
  // here, whereas the child's own Cancel agent gave the child type 0.
  ChartCommand* next =
      Start(new ChartCommand(log, [](ChartCommand& c) { c.GetInitialState("Wait"); }, QorCommandModeExclusive, "Next"));
  EXPECT_FALSE(parent->IsRunning());
  EXPECT_NE(std::find(log.begin(), log.end(), "Child.cancel1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Chart.cancel1"), log.end());
  EXPECT_EQ(atCancel, 5.0);  // the parent's Cancel reads the edited value
  EXPECT_FALSE(d.Find("Made"));
  EXPECT_TRUE(next->IsRunning());
  // The next command is still waiting, so the engine is emptied before the test gives up its
  // references.
  Engine()->Empty();
  Release(ch);
  parent->Release();
  next->Release();
}

TEST_F(EngineTest, ASharedCommandSuspendsTheExclusiveOneUntilItEnds)
{
  QorDialogAgent* ok = new QorDialogAgent("OK");
  ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
  auto waiting = [](ChartCommand& c) { c.GetInitialState("Wait"); };
  ChartCommand* ex = Start(new ChartCommand(log, waiting, QorCommandModeExclusive, "Ex"));
  ChartCommand* shared = Start(new ChartCommand(log, [ok](ChartCommand& c) {
    QorDialogState* s = c.GetInitialState("Wait");
    s->AddDialogAgent(ok);
    c.AddTransition(s, nullptr, c.IsOutputSetCondition(ok));
  }, QorCommandModeShared, "Shared"));
  EXPECT_TRUE(ex->IsRunning());
  EXPECT_EQ(Engine()->GetFocus(), shared);
  // The exclusive command is deactivated before the shared one even builds its graph. It is not
  // cancelled, so no cancel entry appears in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"Ex.build", "Ex.activate", "Ex.desactivate", "Shared.build",
                                           "Shared.activate"}));
  Emit(nullptr, new QorTestOKNotification);
  EXPECT_FALSE(shared->IsRunning());
  // The end of the shared command activates the suspended one again and hands the focus back to
  // it.
  EXPECT_EQ(log.back(), "Ex.activate");
  EXPECT_EQ(Engine()->GetFocus(), ex);
  Engine()->Empty();
  ok->Release();
  ex->Release();
  shared->Release();
}

TEST_F(EngineTest, ARestartedSubCommandStartsWithItsAgentsReinitialised)
{
  QorDialogAgent* ok = new QorDialogAgent("OK");
  ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
  QorDialogAgent* again = new QorDialogAgent("Again");
  again->AcceptOnNotify(nullptr, "QorTestOtherNotification");
  auto* sub = new ChartCommand(log, [ok](ChartCommand& c) {
    QorDialogState* s = c.GetInitialState("Wait");
    s->AddDialogAgent(ok);
    c.AddTransition(s, nullptr, c.IsOutputSetCondition(ok), c.LoggedAction("sub.done", [] { return true; }));
  }, QorCommandModeUndefined, "Sub");
  ChartCommand* parent = Start(new ChartCommand(log, [sub, again](ChartCommand& c) {
    QorDialogState* run = c.GetInitialState("Run");
    QorDialogState* idle = c.AddDialogState("Idle");
    run->AddDialogAgent(sub);
    idle->AddDialogAgent(again);
    c.AddTransition(run, idle, c.IsOutputSetCondition(sub));
    // The output of this agent is cleared by hand, as it would otherwise still be set when Idle is
    // entered again. The agent inside the sub-command needs no such call, because restarting the
    // sub-command reinitialises it.
    c.AddTransition(idle, run, c.IsOutputSetCondition(again), c.Action([again] {
      again->InitializeAcquisition();
      return true;
    }));
  }));
  Emit(nullptr, new QorTestOKNotification);
  EXPECT_STREQ(parent->GetCurrentStateName(), "Idle");
  Emit(nullptr, new QorTestOtherNotification);
  EXPECT_STREQ(parent->GetCurrentStateName(), "Run");
  EXPECT_TRUE(sub->IsRunning());
  EXPECT_FALSE(ok->IsOutputSet());
  EXPECT_EQ(std::count(log.begin(), log.end(), "sub.done"), 1);
  // The graph is built once and reused: the second run adds an activation but no second build.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Sub.build"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Sub.activate"), 2);
  Engine()->Empty();
  sub->Release();
  ok->Release();
  again->Release();
  parent->Release();
}

namespace {
int gUndoState = 0;
// The data pointer leads to the value after the change, so undo stores one less and redo the value
// itself: with 7 these are 6 and 7.
HRESULT UndoFn(void* d)
{
  gUndoState = *static_cast<int*>(d) - 1;
  return S_OK;
}
HRESULT RedoFn(void* d)
{
  gUndoState = *static_cast<int*>(d);
  return S_OK;
}
}  // namespace

TEST_F(EngineTest, AGlobalUndoObjectJoinsTheCommandsStep)
{
  // Static, because the undo log keeps a pointer to it that can outlive the body of the test.
  static int data = 7;
  gUndoState = 7;
  ChartCommand* c = new ChartCommand(log, [](ChartCommand& cc) {
    cc.AddTransition(cc.GetInitialState("InitialState"), nullptr, nullptr);
  });
  // Set before Start, since the only transition has no condition and the command is over when
  // Start returns.
  c->globalUndo = [] { return new QorGlobalUndo(&UndoFn, &RedoFn, &data); };
  Start(c);
  EXPECT_FALSE(c->IsRunning());
  ASSERT_EQ(QorUndoLog::Undo(), 1);
  EXPECT_EQ(gUndoState, 6);
  ASSERT_EQ(QorUndoLog::Redo(), 1);
  EXPECT_EQ(gUndoState, 7);
  c->Release();
}

TEST_F(EngineTest, DelayedDestructionRequestedTwiceDestroysOnce)
{
  int before = QorDiaEngineServices::GetLiveCommandCount();
  ChartCommand* c = new ChartCommand(log, [](ChartCommand& cc) {
    QorDialogState* s = cc.GetInitialState("InitialState");
    cc.AddTransition(s, nullptr, nullptr, cc.Action([&cc] {
      cc.RequestDelayedDestruction();
      return true;
    }));
  });
  {
    // The open transaction holds the destruction back: the command has ended but still counts as
    // alive until this scope closes. The count then falls by exactly one although two requests
    // were made, and the test itself must not release the command.
    QorDiaTransaction t;
    Engine()->Start(c);  // ends, and its manager destroys it; the action asked the same
    EXPECT_EQ(QorDiaEngineServices::GetLiveCommandCount(), before + 1);
  }
  EXPECT_EQ(QorDiaEngineServices::GetLiveCommandCount(), before);
}

// A command created by class name by an other-document agent: it picks, returns the picked path
// and ends; its return value values the agent.
class QorTestOtherDocCom : public QorMultiDocumentCommand {
  QOR_DECLARE_CLASS(QorTestOtherDocCom)
public:
  QorTestOtherDocCom() : QorMultiDocumentCommand("QorTestOtherDocCom", QorCommandModeUndefined)
  {
    // The command owns this agent from its construction to its destructor, so the graph can use it
    // without taking a further reference.
    _agent = new QorPathElementAgent("Any");
    _agent->SetElementType("QorPathElement");
    _agent->AddElementType("QorBaseUnknown");
  }
  ~QorTestOtherDocCom() override { _agent->Release(); }
  // The picked path is made the return value in the action, before the null target ends the
  // command, so the agent that started the command can take it.
  void BuildGraph() override
  {
    QorDialogState* s = GetInitialState("Pick");
    s->AddDialogAgent(_agent);
    AddTransition(s, nullptr, IsOutputSetCondition(_agent), Action([this] {
      SetReturnValue(_agent->GetValue());
      return true;
    }));
  }

private:
  QorPathElementAgent* _agent;
};
QOR_IMPLEMENT_CLASS(QorTestOtherDocCom, QorMultiDocumentCommand, QorKindClass, "QorNull", "QorDialogEngineTests")
QOR_COMMAND(QorTestOtherDocCom)

TEST_F(EngineTest, AnOtherDocumentAgentRunsItsCommandAndTakesItsReturnValue)
{
  auto* agent = new QorOtherDocumentAgent("Other", "", "QorTestOtherDocCom", "QorPathElement", 0x800800);
  ChartCommand* c = Start(new ChartCommand(log, [agent](ChartCommand& cc) {
    QorDialogState* s = cc.GetInitialState("Wait");
    s->AddDialogAgent(agent);
    cc.AddTransition(s, nullptr, cc.IsOutputSetCondition(agent), cc.LoggedAction("got", [] { return true; }));
  }));
  // Entering the Wait state has already created and started the command named in the agent, and
  // that command holds the focus.
  QorCommand* other = agent->GetRunningCommand();
  ASSERT_TRUE(other);
  EXPECT_STREQ(other->IsA(), "QorTestOtherDocCom");
  EXPECT_EQ(Engine()->GetFocus(), other);
  auto* picked = new QorPathElement(c);
  // One pick runs the whole chain: the focused command values its agent, returns the path and
  // ends; its return value sets the output of the other-document agent, and that ends the first
  // command with its "got" action.
  EXPECT_EQ(Engine()->Pick(picked), 1);
  EXPECT_FALSE(c->IsRunning());
  EXPECT_EQ(log.back(), "Chart.cancel0");
  EXPECT_NE(std::find(log.begin(), log.end(), "got"), log.end());
  picked->Release();
  agent->Release();
  c->Release();
}

TEST_F(EngineTest, RepeatModeRestartsACommandAfterANormalEnd)
{
  QorDialogAgent* ok = new QorDialogAgent("OK");
  ok->AcceptOnNotify(nullptr, "QorTestOKNotification");
  auto* c = new ChartCommand(log, [ok](ChartCommand& cc) {
    QorDialogState* s = cc.GetInitialState("Wait");
    s->AddDialogAgent(ok);
    cc.AddTransition(s, nullptr, cc.IsOutputSetCondition(ok));
  });
  c->SetRepeatMode(1);
  Start(c);
  Emit(nullptr, new QorTestOKNotification);
  EXPECT_TRUE(c->IsRunning());
  // The restart clears the agent. With its output still set, the repeated command would leave Wait
  // at once instead of waiting for another notification.
  EXPECT_FALSE(ok->IsOutputSet());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Chart.build"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Chart.activate"), 2);
  Engine()->CancelCommand(c);  // a cancel ends it for good
  EXPECT_FALSE(c->IsRunning());
  ok->Release();
  c->Release();
}

// A plain command that does its work in its constructor and asks for its own destruction there.
class QorTestSelfEndingCom : public QorCommand {
  QOR_DECLARE_CLASS(QorTestSelfEndingCom)
public:
  // The request is made before the object is complete, so it can only be carried out later, when a
  // transaction ends.
  QorTestSelfEndingCom() : QorCommand("SelfEnding", QorCommandModeShared)
  {
    ++made;
    RequestDelayedDestruction();
  }
  // Keeps the type of the end in a static member, as the object is gone by the time the test
  // looks.
  int Cancel(QorCommand*, QorNotification* n) override
  {
    cancelType = dynamic_cast<QorStateCancelNotification*>(n)->GetType();
    return 0;
  }
  static int made, cancelType;
};
QOR_IMPLEMENT_CLASS(QorTestSelfEndingCom, QorCommand, QorKindClass, "QorNull", "QorDialogEngineTests")
QOR_COMMAND(QorTestSelfEndingCom)
int QorTestSelfEndingCom::made = 0;
// Starts at -1 so that a recorded 0 proves that Cancel was called.
int QorTestSelfEndingCom::cancelType = -1;

TEST_F(EngineTest, ACommandAskingForItsDestructionInItsConstructorEndsNormallyAtTheTransactionEnd)
{
  int before = QorDiaEngineServices::GetLiveCommandCount();
  QorBaseUnknown* o = QorCreateObjectByName(nullptr, "QorTestSelfEndingCom");  // outside any transaction
  auto* c = dynamic_cast<QorCommand*>(o);
  ASSERT_TRUE(c);
  EXPECT_EQ(QorDiaEngineServices::GetLiveCommandCount(), before + 1);  // still alive: no transaction ended
  // The command ends and is destroyed inside this call, so c must not be used afterwards. The
  // static member and the live count are what is left to check.
  Engine()->Start(c);
  EXPECT_EQ(QorTestSelfEndingCom::cancelType, 0);
  EXPECT_EQ(QorDiaEngineServices::GetLiveCommandCount(), before);
}
