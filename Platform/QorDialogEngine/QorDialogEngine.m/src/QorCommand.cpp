// Commands: names, fathers, notifications, analyse callbacks and life-cycle requests.
#include "QorDiaCore.h"
#include "QorDialogEngine/QorCleaner.h"
#include "QorDialogEngine/QorDiaNotifications.h"
#include "QorDialogEngine/QorMessageLog.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

#include <algorithm>

// Implements the base command, the engine's notification classes, the delayed release of objects
// and the message log. A command registers itself as live on construction and is struck from the
// shared engine state on destruction, which lets the engine test a stored pointer before using it.
// Sending, emitting, delayed destruction and reactivation do no work on the spot: they fill lists
// in QorDiaCore that are worked off when the outermost transaction closes. Errors reach the
// message log, which records them and calls a listener if one is set.
QOR_IMPLEMENT_CLASS(QorCommand, QorBaseUnknown, QorKindClass, "QorNull", "QorDialogEngine")

QorCommand::QorCommand() { QorDiaCore::Get().live.insert(this); }

QorCommand::QorCommand(const QorString& iName, QorCommandMode iMode) : _name(iName), _mode(iMode)
{
  QorDiaCore::Get().live.insert(this);
}

QorCommand::QorCommand(QorCommand* iFather, const QorString& iName)
    : _name(iName), _mode(QorCommandModeUndefined), _father(iFather)
{
  QorDiaCore::Get().live.insert(this);
}

QorCommand::~QorCommand()
{
  QorDiaCore& core = QorDiaCore::Get();
  // Leave every state that holds it.
  std::vector<QorDialogState*> states = _inStates;
  // Walks a copy, so the loop holds even if RemoveDialogAgent changes _inStates.
  for (QorDialogState* s : states) s->RemoveDialogAgent(this);
  if (_running) {
    // Destroyed while running: its manager and parent forget it (its virtuals are gone already).
    _running = 0;
    if (_undoDepth > 0) core.trace.TraPrint(1, std::string("command destroyed while running: ") + _name.CastToCharPtr());
  }
  // Must run for each command: later IsAlive tests and the queue rely on no list still naming this
  // address.
  core.Forget(this);
}

int QorCommand::Activate(QorCommand*, QorNotification*) { return 0; }
int QorCommand::Desactivate(QorCommand*, QorNotification*) { return 0; }
int QorCommand::Cancel(QorCommand*, QorNotification*) { return 0; }
QorString QorCommand::GetResourceFilename(int) { return QorString(); }
QorGlobalUndo* QorCommand::GetGlobalUndo() { return nullptr; }

// Default display of an error. ShowError calls this on the error command if a live one is set,
// otherwise on the failing command itself, and flushes the error afterwards, so it is not released
// here.
void QorCommand::HandleCommandError(QorError* iError)
{
  if (!iError) return;
  QorMessageLog::Get().AppendError("ErrorNotify", "Error", iError, 0x8100200);
}

void QorCommand::SetFather(QorCommand* iFather) { _father = iFather; }

// An explicit father wins, and a dead one gives null without falling back to the focus chain.
// Without one, a command in the chain answers its predecessor, and a command outside it answers
// the innermost one. With the chain A, B: B gives A, A gives null, and a command not yet started
// gives B.
QorCommand* QorCommand::GetFather() const
{
  QorDiaCore& core = QorDiaCore::Get();
  if (_father) return core.IsAlive(_father) ? _father : nullptr;
  std::vector<QorCommand*> chain = QorDiaNoEngine::GetCurrent()->GetFocusChain();
  auto self = std::find(chain.begin(), chain.end(), this);
  if (self != chain.end()) return self == chain.begin() ? nullptr : *(self - 1);
  return chain.empty() ? nullptr : chain.back();
}

// Passing true marks the notification as addressed, so a null target means nobody, not everybody
// as in EmitNotification.
void QorCommand::SendNotification(QorCommand* iTarget, QorNotification* iNotification)
{
  QorDiaCore::Get().Post(this, iTarget, iNotification, true);
}

void QorCommand::EmitNotification(QorNotification* iNotification)
{
  QorDiaCore::Get().Post(this, nullptr, iNotification, false);
}

// Registers a method to run on this command when iSender sends a matching notification. Returns an
// id for removal; 0 means refused, and real ids start at 1.
QorCallback QorCommand::AddAnalyseNotificationCB(QorCommand* iSender, QorNotification* iNotification,
                                                 QorCommandMethod iMethod, void* iData)
{
  QorDiaCore& core = QorDiaCore::Get();
  if (!iSender || !iMethod) return 0;
  QorDiaCore::AnalyseCB cb;
  cb.id = core.nextId++;
  cb.receiver = this;
  cb.sender = iSender;
  // The class name is copied because matching later uses this text and compares the prototype by
  // address only.
  cb.className = iNotification ? iNotification->IsA() : "";
  cb.prototype = iNotification;
  cb.method = iMethod;
  cb.data = iData;
  core.callbacks.push_back(cb);
  return cb.id;
}

// May be called from inside a callback: RunCallbacks looks each id up again before calling it, so
// a removed one is skipped.
void QorCommand::RemoveAnalyseNotificationCB(QorCallback iId)
{
  auto& l = QorDiaCore::Get().callbacks;
  l.erase(std::remove_if(l.begin(), l.end(), [iId](const QorDiaCore::AnalyseCB& cb) { return cb.id == iId; }),
          l.end());
}

// Both requests wait for the end of the current transaction (or of the next one when none is open:
// a command may ask from its constructor).
void QorCommand::RequestDelayedDestruction()
{
  // The flag keeps the command from being queued twice, which would release it twice.
  if (_destructionRequested) return;
  _destructionRequested = 1;
  QorDiaCore::Get().delayed.push_back(this);
}

void QorCommand::RequestStatusChange(int iMessage)
{
  // Only message 1 has an effect: it queues one new Activate call, however often it is asked for
  // in the same transaction.
  if (iMessage != 1) return;
  auto& r = QorDiaCore::Get().reactivations;
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

int QorCommand::IsAlive(const QorCommand* iCommand) { return QorDiaCore::Get().IsAlive(iCommand) ? 1 : 0; }

QorString QorCommand::GetClassAndName() const
{
  QorString s(IsA());
  if (!_name.IsEmpty()) {
    s += " ";
    s += _name;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------------
// Notifications of the engine

QOR_IMPLEMENT_CLASS_NOCREATE(QorStateCancelNotification, QorNotification, QorKindClass, "QorNull", "QorDialogEngine")
QorStateCancelNotification::QorStateCancelNotification(int iType, int iMode) : QorNotification(iMode), _type(iType) {}
QorStateCancelNotification::~QorStateCancelNotification() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorStateAgentEndNotification, QorNotification, QorKindClass, "QorNull", "QorDialogEngine")
QorStateAgentEndNotification::QorStateAgentEndNotification(int iType, int iMode) : QorNotification(iMode), _type(iType)
{
}
QorStateAgentEndNotification::~QorStateAgentEndNotification() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorEditNotification, QorNotification, QorKindClass, "QorNull", "QorDialogEngine")
QorEditNotification::QorEditNotification(int iMode) : QorNotification(iMode) {}
QorEditNotification::~QorEditNotification() = default;

QOR_IMPLEMENT_CLASS_NOCREATE(QorCSOChangeNotification, QorNotification, QorKindClass, "QorNull", "QorDialogEngine")
QorCSOChangeNotification::QorCSOChangeNotification(int iMode) : QorNotification(iMode) {}
QorCSOChangeNotification::~QorCSOChangeNotification() = default;

// ---------------------------------------------------------------------------------------------------
// Cleaner and message log

void QorCleaner::DeleteOnTransactionEnd(QorBaseUnknown* iObject)
{
  if (!iObject) return;
  // This reference keeps the object usable until the transaction ends, when Finish drops it. If no
  // transaction is open, the local one is the outermost and the release happens before this method
  // returns.
  iObject->AddRef();
  QorDiaTransaction t;
  QorDiaCore::Get().cleaner.push_back(iObject);
}

QorMessageLog& QorMessageLog::Get()
{
  // Allocated once and not destroyed, so commands that die at exit can still log.
  static QorMessageLog* log = new QorMessageLog;
  return *log;
}

void QorMessageLog::Append(const std::string& iDialog, const std::string& iTitle, const std::string& iText, int iStyle,
                           const std::string& iKey)
{
  QorMessageEntry e{iDialog, iTitle, iText, iStyle, iKey, {}};
  _entries.push_back(e);
  QorDiaCore::Get().trace.TraPrint(2, "message " + iDialog + ": " + iText);
  // The listener runs after the entry is stored, so it already finds the message in the log.
  if (_listener) _listener(e);
}

void QorMessageLog::AppendError(const std::string& iDialog, const std::string& iTitle, const QorError* iError,
                                int iStyle)
{
  if (!iError) return;
  const char* key = iError->GetMsgId();
  Append(iDialog, iTitle, iError->GetNLSMessage().CastToCharPtr(), iStyle, key ? key : "");
}

void QorMessageLog::AppendError(const std::string& iDialog, const std::string& iTitle, const QorError* iError,
                                int iStyle, const std::vector<std::string>& iHeld)
{
  if (!iError) return;
  const char* key = iError->GetMsgId();
  // Same steps as Append, written out because the entry also carries iHeld, which Append leaves
  // empty.
  QorMessageEntry e{iDialog, iTitle, iError->GetNLSMessage().CastToCharPtr(), iStyle, key ? key : "", iHeld};
  _entries.push_back(e);
  QorDiaCore::Get().trace.TraPrint(2, "message " + iDialog + ": " + e.text);
  if (_listener) _listener(e);
}

void QorMessageLog::Clear()
{
  _entries.clear();
  _answers.clear();
}

// Hands out the prepared answers in order, each once: with 6 and 7 stored, the calls give 6, 7,
// then iDefault.
int QorMessageLog::TakeAnswer(int iDefault)
{
  if (_answers.empty()) return iDefault;
  int a = _answers.front();
  _answers.erase(_answers.begin());
  return a;
}
