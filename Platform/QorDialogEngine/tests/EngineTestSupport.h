/*
 * Gives each engine test a clean session, a command it can script and a small document to change.
 * A test passes lambdas to ChartCommand, Start hands the command to the default engine, and
 * notifications, picks or indications then drive the chart while the callbacks write to the test's
 * log. The log is shared by reference, so it must outlive the commands that write to it.
 * TestDocument lets a test see whether the changes made by a command were kept or undone.
 */
#pragma once
// Fixture charts of the engine tests: a state command whose chart a test builds with lambdas, and a
// log of the conditions, actions and ends called.
#include "QorDialogEngine/QorCSO.h"
#include "QorDialogEngine/QorDiaNoEngine.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "QorDialogEngine/QorPathElementAgent.h"
#include "QorDialogEngine/QorStateCommand.h"
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorDocument.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Notifications of the tests.
class QorTestOKNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorTestOKNotification)
public:
  // The counter lets a test prove that each notification is deleted once. With the default mode -1
  // the notification is handed over to the engine; with mode 0 its creator keeps it and releases
  // it.
  explicit QorTestOKNotification(int iMode = -1) : QorNotification(iMode) { ++alive; }
  ~QorTestOKNotification() override { --alive; }
  static int alive;
};
class QorTestOtherNotification : public QorNotification {
  QOR_DECLARE_CLASS(QorTestOtherNotification)
public:
  explicit QorTestOtherNotification(int iMode = -1) : QorNotification(iMode) {}
  ~QorTestOtherNotification() override = default;
};

class ChartCommand : public QorStateCommand {
public:
  // The build lambda is kept and run later, when the command starts, so whatever it captures by
  // reference must still exist then.
  ChartCommand(std::vector<std::string>& iLog, std::function<void(ChartCommand&)> iBuild,
               QorCommandMode iMode = QorCommandModeExclusive, const char* iName = "Chart")
      : QorStateCommand(iName, iMode), log(iLog), build(std::move(iBuild))
  {
  }
  void BuildGraph() override
  {
    log.push_back(std::string(GetName().CastToCharPtr()) + ".build");
    build(*this);
  }
  int Activate(QorCommand*, QorNotification*) override
  {
    log.push_back(std::string(GetName().CastToCharPtr()) + ".activate");
    // Without a hook the activation answers 0.
    return onActivate ? onActivate() : 0;
  }
  int Desactivate(QorCommand*, QorNotification*) override
  {
    log.push_back(std::string(GetName().CastToCharPtr()) + ".desactivate");
    return 0;
  }
  int Cancel(QorCommand*, QorNotification* n) override
  {
    // Stays -1 when the notification is null or not a QorStateCancelNotification. In these tests a
    // normal end logs "cancel0" and an end after an internal error logs "cancel1".
    int type = -1;
    if (auto* c = dynamic_cast<QorStateCancelNotification*>(n)) type = c->GetType();
    log.push_back(std::string(GetName().CastToCharPtr()) + ".cancel" + std::to_string(type));
    if (onCancel) onCancel(type);
    return 0;
  }
  QorGlobalUndo* GetGlobalUndo() override { return globalUndo ? globalUndo() : nullptr; }

  // A logged condition or action.
  QorDiaCondition* Logged(const std::string& iName, std::function<bool()> iTest)
  {
    // Name and test are copied into the lambda, because the arguments are gone when the condition
    // runs. Capturing this is enough for the log, since the command owns its conditions.
    return Condition([this, iName, iTest] {
      bool r = iTest();
      // Written after the test has run, so anything the test logs itself comes before its result.
      log.push_back(iName + (r ? "=1" : "=0"));
      return r;
    });
  }
  QorDiaAction* LoggedAction(const std::string& iName, std::function<bool()> iRun)
  {
    return Action([this, iName, iRun] {
      // Written before the action runs, so an action that refuses or throws still leaves its name
      // in the log.
      log.push_back(iName);
      return iRun();
    });
  }

  std::vector<std::string>& log;
  std::function<void(ChartCommand&)> build;
  // These three hooks are optional; an empty one is skipped or replaced by a default answer.
  std::function<int()> onActivate;
  std::function<void(int)> onCancel;
  std::function<QorGlobalUndo*()> globalUndo;
};

// A session per test: no document, no command, empty logs and undo.
class EngineTest : public ::testing::Test {
protected:
  // Engine, messages, undo log and session are shared by the whole process, so they are reset both
  // before a test and after it.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset()
  {
    QorDiaEngineServices::Reset();
    QorDiaNoEngine::GetDefault()->GetCSO()->Reset();
    QorMessageLog::Get().Clear();
    QorUndoLog::Clear();
    QorSession::GetPtrSession()->CloseAll();
    // Cleared a second time so that nothing recorded while the documents closed reaches the next
    // test.
    QorUndoLog::Clear();
  }
  static QorDiaNoEngine* Engine() { return QorDiaNoEngine::GetDefault(); }
  // Starts a command in the default manager (it takes the creator's reference); the test keeps one
  // reference to read it back afterwards.
  static ChartCommand* Start(ChartCommand* c)
  {
    // The engine takes over the creation reference, so a second one is needed before Start. The
    // command may already have ended when Start returns, and the test must release it in either
    // case.
    c->AddRef();
    Engine()->Start(c);
    return c;
  }
  // A notification from a sender, delivered as a control event.
  static void Emit(QorCommand* iSender, QorNotification* iN) { Engine()->Emit(iSender, iN); }
  std::vector<std::string> log;
};

// Fixture document with one feature type.
struct TestDocument {
  TestDocument()
  {
    doc = QorDocumentServices::New("QorPart");
    QorIContainer* c = doc->GetSpecContainer();
    cont = c;
    // The handle holds its own reference, so the one returned by the call is given back. The same
    // pattern is used for the other handles here.
    c->Release();
    QorISpecObject* s = CreateStartUp("EngTestFeature", "EngTestFeature", "QorISpecObject", cont, "", QorISpecObject_var());
    startup = s;
    s->Release();
    QorISpecAttribute* a = startup->AddAttribute("Value", tk_double, 0);
    a->Release();
    // Commits the set-up on its own, apart from the changes that a command makes later and that a
    // test may expect to be undone.
    QorUndoLog::Commit();
  }
  QorISpecObject_var Create(const char* name)
  {
    QorISpecObject* f = startup->Instanciate(name, cont, 0);
    QorISpecObject_var r(f);
    // A failed creation gives an empty handle; Find does the same for an unknown name, which is
    // what tests check after an undo.
    if (f) f->Release();
    return r;
  }
  QorISpecObject_var Find(const char* name)
  {
    QorISpecObject* f = cont->FindMemberByName(name);
    QorISpecObject_var r(f);
    if (f) f->Release();
    return r;
  }
  static void SetValue(const QorISpecObject_var& f, double v)
  {
    // The feature must have the Value attribute, as those made by Create from the start-up do.
    QorISpecAttribute* a = f->GetAttribute("Value");
    a->SetDouble(v, 0);
    a->Release();
  }
  static double GetValue(const QorISpecObject_var& f)
  {
    QorISpecAttribute* a = f->GetAttribute("Value");
    double v = a->GetDouble(0);
    a->Release();
    return v;
  }
  // A plain pointer that is not released here; CloseAll in EngineTest::Reset closes the document.
  QorDocument* doc;
  QorIContainer_var cont;
  QorISpecObject_var startup;
};
