// Notifications: routing, ownership, analyse callbacks and fathers.
#include "EngineTestSupport.h"
#include "QorDialogEngine/QorCleaner.h"

namespace {
// A panel stand-in: a command that emits notifications and has callbacks.
class TestPanel : public QorCommand {
public:
  explicit TestPanel(std::vector<std::string>& iLog) : QorCommand("Panel"), log(iLog) {}
  void Emit(QorNotification* n) { EmitNotification(n); }
  // The data given at registration comes back here and is read as a C string, so only text may be
  // registered with this callback.
  void OnOK(QorCommand*, QorNotification*, void* data) { log.push_back(std::string("callback ") + static_cast<const char*>(data)); }
  void RemoveOther(QorCommand*, QorNotification*, void*)
  {
    log.push_back("remover");
    // Reads the member at call time, so it may be set after this callback is registered but must
    // be set before the notification is emitted.
    RemoveAnalyseNotificationCB(other);
  }
  std::vector<std::string>& log;
  QorCallback other = 0;
};

// A chart with one agent of a given filter that ends the command.
ChartCommand* WaitFor(std::vector<std::string>& log, QorDialogAgent*& agent, QorCommand* sender)
{
  // The chart is built in Start, after this function has returned. The agent is therefore captured
  // as a reference to the caller's own pointer, which is filled only then; the sender is copied.
  return new ChartCommand(log, [&agent, sender](ChartCommand& c) {
    agent = new QorDialogAgent("OK");
    agent->AcceptOnNotify(sender, "QorTestOKNotification");
    QorDialogState* s = c.GetInitialState("Wait");
    s->AddDialogAgent(agent);
    c.AddTransition(s, nullptr, c.IsOutputSetCondition(agent), c.LoggedAction("agent fired", [] { return true; }));
  });
}
}  // namespace

// One notification reaches two receivers: the callback registered on the panel, then the agent of
// the running command. The log fixes that order.
TEST_F(EngineTest, APanelCallbackRunsBeforeTheCommandAgentFires)
{
  auto* panel = new TestPanel(log);
  QorDialogAgent* ok = nullptr;
  ChartCommand* c = Start(WaitFor(log, ok, panel));
  // Mode 0 leaves the notification with the test, so the same object can serve as the callback's
  // filter, be emitted, be compared afterwards and be released at the end.
  auto* proto = new QorTestOKNotification(0);
  panel->AddAnalyseNotificationCB(panel, proto, &TestPanel::OnOK, const_cast<char*>("ok"));
  panel->Emit(proto);
  EXPECT_EQ(log, (std::vector<std::string>{"Chart.build", "Chart.activate", "callback ok", "agent fired",
                                           "Chart.cancel0"}));
  EXPECT_EQ(c->GetLastNotification(), proto);
  ok->Release();
  c->Release();
  panel->Release();
  proto->Release();
}

// With a null sender the other panel's notification already ends the command; with the panel as
// filter it is ignored and only the panel's own one counts.
TEST_F(EngineTest, AgentFiltersMatchTheirSender)
{
  auto* panel = new TestPanel(log);
  auto* other = new TestPanel(log);
  for (QorCommand* filterSender : {static_cast<QorCommand*>(nullptr), static_cast<QorCommand*>(panel)}) {
    SCOPED_TRACE(filterSender ? "from the panel" : "from any sender");
    log.clear();
    QorDialogAgent* ok = nullptr;
    ChartCommand* c = Start(WaitFor(log, ok, filterSender));
    other->Emit(new QorTestOKNotification);
    EXPECT_EQ(c->IsRunning() ? 1 : 0, filterSender ? 1 : 0);
    // In the first round the command has already ended, so no agent takes this notification; the
    // count at the end shows that it is deleted all the same.
    panel->Emit(new QorTestOKNotification);
    EXPECT_FALSE(c->IsRunning());
    ok->Release();
    c->Release();
  }
  panel->Release();
  other->Release();
  EXPECT_EQ(QorTestOKNotification::alive, 0);
}

TEST_F(EngineTest, NotificationsAreQueuedUntilTheSendingCodeReturns)
{
  // Two writes in one callback; the handler of the queued notifications sees the final value only.
  auto* panel = new TestPanel(log);
  double value = 0;
  std::vector<double> seen;
  QorDialogAgent* changed = new QorDialogAgent("Changed");
  changed->AcceptOnNotify(panel, "QorTestOtherNotification");
  ChartCommand* c = Start(new ChartCommand(log, [&](ChartCommand& cc) {
    QorDialogState* s = cc.GetInitialState("Wait");
    s->AddDialogAgent(changed);
    cc.AddTransition(s, s, cc.IsOutputSetCondition(changed), cc.Action([&] {
      seen.push_back(value);
      // Empties the agent so that re-entering the state starts no new pass and the second
      // notification can value it again.
      changed->InitializeAcquisition();
      return true;
    }));
  }));
  {
    // Delivery waits for the end of this block, so both writes are done before the chart reacts.
    QorDiaTransaction t;  // one user input
    value = 1;
    panel->SendNotification(c, new QorTestOtherNotification);
    value = 2;
    panel->SendNotification(c, new QorTestOtherNotification);
    EXPECT_TRUE(seen.empty());
  }
  // The two notifications are not merged: each runs the action once, and both read the final 2.
  // Immediate delivery would have given 1 and 2.
  EXPECT_EQ(seen, (std::vector<double>{2, 2}));
  Engine()->CancelCommand(c);
  changed->Release();
  c->Release();
  panel->Release();
}

TEST_F(EngineTest, HandedOverNotificationsAreReleasedOnce)
{
  auto* panel = new TestPanel(log);
  // Sent to nobody: released at once.
  {
    QorDiaTransaction t;
    panel->SendNotification(nullptr, new QorTestOKNotification(-1));
    EXPECT_EQ(QorTestOKNotification::alive, 0);
  }
  // Kept by its owner (mode 0): never released by the engine.
  auto* kept = new QorTestOKNotification(0);
  panel->SendNotification(panel, kept);
  EXPECT_EQ(QorTestOKNotification::alive, 1);
  kept->Release();
  EXPECT_EQ(QorTestOKNotification::alive, 0);
  // Registered with the cleaner and sent: the agent that takes it and the command keep it as their
  // value and last notification; it is deleted once, when they let it go.
  QorDialogAgent* ok = nullptr;
  ChartCommand* c = Start(WaitFor(log, ok, nullptr));
  {
    QorDiaTransaction t;
    auto* n = new QorTestOKNotification(-1);
    // The cleaner and the sending both have a claim on the same object, so a mistake in the
    // counting would delete it too early, twice or not at all.
    QorCleaner::DeleteOnTransactionEnd(n);
    panel->SendNotification(c, n);
    EXPECT_EQ(QorTestOKNotification::alive, 1);
  }
  EXPECT_FALSE(c->IsRunning());
  // The transaction is over, yet the agent's value and the command's last notification still hold
  // the object. The count falls to 0 only after both are released.
  EXPECT_EQ(QorTestOKNotification::alive, 1);
  ok->Release();
  c->Release();
  EXPECT_EQ(QorTestOKNotification::alive, 0);
  panel->Release();
}

TEST_F(EngineTest, ACallbackRemovedDuringTheDispatchIsNotCalled)
{
  auto* panel = new TestPanel(log);
  auto* proto = new QorTestOKNotification(0);
  // Registered first, so it runs first and removes the second callback while the dispatch is still
  // going on. A dispatch that ignored the removal would also log "callback removed".
  panel->AddAnalyseNotificationCB(panel, proto, &TestPanel::RemoveOther, nullptr);
  panel->other = panel->AddAnalyseNotificationCB(panel, proto, &TestPanel::OnOK, const_cast<char*>("removed"));
  panel->Emit(proto);
  EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
  panel->Release();
  proto->Release();
}

TEST_F(EngineTest, APanelWithoutFatherReachesTheRunningCommand)
{
  auto* panel = new TestPanel(log);
  EXPECT_EQ(panel->GetFather(), nullptr);
  QorDialogAgent* ok = nullptr;
  ChartCommand* c = Start(WaitFor(log, ok, panel));
  // The panel was given no father, so the running command is the answer; once that command has
  // ended the answer is null again.
  EXPECT_EQ(panel->GetFather(), c);
  EXPECT_EQ(c->GetFather(), nullptr);  // never itself
  panel->SendNotification(panel->GetFather(), new QorTestOKNotification);
  EXPECT_FALSE(c->IsRunning());
  EXPECT_EQ(panel->GetFather(), nullptr);
  ok->Release();
  c->Release();
  panel->Release();
}

TEST_F(EngineTest, AnAgentDestroyedWhileListeningLeavesItsStates)
{
  QorDialogAgent* ok = nullptr;
  ChartCommand* c = Start(WaitFor(log, ok, nullptr));
  QorDialogState* s = c->GetCurrentState();
  ASSERT_EQ(s->GetAgents().size(), 1u);
  // The state holds no reference, so this is the last one and destroys the agent while its state
  // is current. The agent must then be gone from the state's list, or the next notification would
  // reach a deleted object.
  ok->Release();
  EXPECT_TRUE(s->GetAgents().empty());
  Emit(nullptr, new QorTestOKNotification);  // nobody listens: nothing happens
  EXPECT_TRUE(c->IsRunning());
  Engine()->CancelCommand(c);
  c->Release();
}
