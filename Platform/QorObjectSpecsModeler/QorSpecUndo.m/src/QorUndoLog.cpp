// The session's undo log: transactions, user steps, rollback.
#include "QorSpecInternal.h"

#include "QorObjectSpecsModeler/QorUndoLog.h"

#include <algorithm>
#include <deque>
#include <set>

using namespace QorSpm;

namespace {
struct Txn {
  std::vector<std::unique_ptr<Entry>> entries;
  bool undoAtEnd = false;
  bool implicit = false;
};

struct Log {
  std::vector<Txn> open;         // open transactions, outermost first
  std::deque<Txn> undo, redo;    // user steps
  bool enabled = true;
  int replaying = 0;
  int quiet = 0;                 // NoRecord nesting
  int reading = 0;               // Read nesting
  bool replayed = false;         // the last user step was undone or redone, and no new one made since
  size_t maxSteps = 50;
  long entries = 0;
  std::vector<void (*)(QorDocument*)> observers;  // told of the documents a user step touched
  // What the observers changed after the last user undo or redo (a part built again from the values brought
  // back): in effect, later than every step. It is rolled back before the next undo or redo, so that every
  // step replays over the state it was recorded against, and opens the new step that ends the redoable ones.
  std::vector<std::unique_ptr<Entry>> after;
};

Log& L()
{
  static Log* l = new Log;
  return *l;
}

// Only the transaction opened by a change outside any Begin is open.
bool OnlyImplicit(const Log& l) { return l.open.size() == 1 && l.open.front().implicit; }

// An explicit transaction is open.
bool InExplicit(const Log& l) { return !l.open.empty() && !OnlyImplicit(l); }

// Drops entries, latest first, so that objects are disposed of after what refers to them.
void DropEntries(std::vector<std::unique_ptr<Entry>>& entries, bool done)
{
  Log& l = L();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    (*it)->Drop(done);
    --l.entries;
  }
  entries.clear();
}

void DropTxn(Txn& t, bool done) { DropEntries(t.entries, done); }

// Drops the oldest user steps beyond the limit.
void TrimUndo(Log& l)
{
  while (l.undo.size() > l.maxSteps) {
    DropTxn(l.undo.front(), true);
    l.undo.pop_front();
  }
}

void Touched(const Txn& t, std::set<QorDocData*>& docs)
{
  for (auto& e : t.entries)
    if (e->doc) docs.insert(e->doc);
}

void EndTop(bool rollback);

// A user step (iUser) first rolls back the observers' last changes; once replayed, it tells the observers of
// the documents it touched, and records what they change.
void Replay(Txn& t, bool backwards, bool iUser = false)
{
  Log& l = L();
  ++l.replaying;
  std::set<QorDocData*> docs;
  Touched(t, docs);
  try {
    if (iUser) {
      for (auto it = l.after.rbegin(); it != l.after.rend(); ++it) (*it)->Undo();
      DropEntries(l.after, false);
    }
    if (backwards)
      for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) (*it)->Undo();
    else
      for (auto& e : t.entries) e->Redo();
  } catch (...) {
    --l.replaying;
    throw;
  }
  --l.replaying;
  if (iUser) {
    // Recorded in a transaction of their own, which nothing closes as a step.
    l.open.emplace_back();
    const size_t depth = l.open.size();
    auto collect = [&] {
      while (l.open.size() > depth) EndTop(false);
      if (l.open.size() == depth) {
        l.after = std::move(l.open.back().entries);
        l.open.pop_back();
      }
    };
    try {
      for (QorDocData* d : docs)
        for (auto observer : l.observers)
          if (d->self && !d->closing) observer(d->self);
    } catch (...) {
      collect();
      throw;
    }
    collect();
  }
  for (QorDocData* d : docs) {
    TouchDoc(d);
    DispatchModifyOnRoot(d);
  }
}

void PushStep(Txn&& t)
{
  Log& l = L();
  if (t.entries.empty()) return;
  for (auto& r : l.redo) DropTxn(r, false);
  l.redo.clear();
  // The observers' last changes stay, as the first entries of the new step: undoing it takes them back too, to
  // the state the step before it left, and the step goes with them when it is dropped. Joined to the last
  // undoable step instead, every undo and new step would add a part's rebuild to that step for good.
  if (!l.after.empty()) {
    for (auto& e : t.entries) l.after.push_back(std::move(e));
    t.entries = std::move(l.after);
    l.after.clear();
  }
  t.implicit = false;
  t.undoAtEnd = false;
  l.undo.push_back(std::move(t));
  l.replayed = false;
  TrimUndo(l);
}

void CloseImplicit()
{
  Log& l = L();
  if (OnlyImplicit(l)) {
    Txn t = std::move(l.open.front());
    l.open.clear();
    PushStep(std::move(t));
  }
}

void EndTop(bool rollback)
{
  Log& l = L();
  if (l.open.empty()) return;
  Txn t = std::move(l.open.back());
  l.open.pop_back();
  if (rollback || t.undoAtEnd) {
    Replay(t, true);
    DropTxn(t, false);
    return;
  }
  if (!l.open.empty()) {
    auto& parent = l.open.back().entries;
    for (auto& e : t.entries) parent.push_back(std::move(e));
    return;
  }
  PushStep(std::move(t));
}
}  // namespace

namespace QorSpm {
bool Recording()
{
  Log& l = L();
  return l.enabled && !l.replaying && !l.quiet;
}

void Record(std::unique_ptr<Entry> e)
{
  if (!Recording()) {
    e->Drop(true);
    return;
  }
  Log& l = L();
  if (l.open.empty() && l.reading) {
    // A read completes the build of the state the last step (or the last undo or redo) left.
    std::vector<std::unique_ptr<Entry>>* last =
        l.replayed ? &l.after : l.undo.empty() ? nullptr : &l.undo.back().entries;
    if (!last) {
      e->Drop(true);
      return;
    }
    last->push_back(std::move(e));
    ++l.entries;
    return;
  }
  if (l.open.empty()) {
    l.open.emplace_back();
    l.open.back().implicit = true;
  }
  l.open.back().entries.push_back(std::move(e));
  ++l.entries;
}

NoRecord::NoRecord() { ++L().quiet; }
NoRecord::~NoRecord() { --L().quiet; }

void ForgetDocument(QorDocData* d)
{
  Log& l = L();
  auto purgeList = [&](std::vector<std::unique_ptr<Entry>>& entries, bool done) {
    std::vector<std::unique_ptr<Entry>> keep;
    for (auto& e : entries) {
      if (e->Mentions(d)) {
        e->Drop(done);
        --l.entries;
      } else {
        keep.push_back(std::move(e));
      }
    }
    entries.swap(keep);
  };
  auto purge = [&](Txn& t, bool done) { purgeList(t.entries, done); };
  purgeList(l.after, true);
  for (auto& t : l.open) purge(t, true);
  for (auto& t : l.undo) purge(t, true);
  for (auto& t : l.redo) purge(t, false);
  auto empty = [](const Txn& t) { return t.entries.empty(); };
  l.undo.erase(std::remove_if(l.undo.begin(), l.undo.end(), empty), l.undo.end());
  l.redo.erase(std::remove_if(l.redo.begin(), l.redo.end(), empty), l.redo.end());
}
}  // namespace QorSpm

int QorUndoLog::Begin()
{
  Log& l = L();
  CloseImplicit();
  l.open.emplace_back();
  return int(l.open.size());
}

void QorUndoLog::RequestUndoAtEnd()
{
  Log& l = L();
  if (!l.open.empty()) l.open.back().undoAtEnd = true;
}

void QorUndoLog::End() { EndTop(false); }

void QorUndoLog::Commit()
{
  Log& l = L();
  if (OnlyImplicit(l)) CloseImplicit();
}

void QorUndoLog::Rollback() { EndTop(true); }

int QorUndoLog::GetDepth()
{
  Log& l = L();
  if (OnlyImplicit(l)) return 0;
  return int(l.open.size());
}

int QorUndoLog::HasOpenChanges(QorDocument* iDocument)
{
  if (!iDocument) return 0;
  QorDocData* d = iDocument->Data();
  for (const Txn& t : L().open)
    if (!t.implicit)
      for (const auto& e : t.entries)
        if (e->Mentions(d)) return 1;
  return 0;
}

int QorUndoLog::Undo()
{
  Log& l = L();
  if (InExplicit(l)) return 0;
  CloseImplicit();
  if (l.undo.empty()) return 0;
  Txn t = std::move(l.undo.back());
  l.undo.pop_back();
  Replay(t, true, true);
  l.redo.push_back(std::move(t));
  l.replayed = true;
  return 1;
}

int QorUndoLog::Redo()
{
  Log& l = L();
  if (InExplicit(l)) return 0;
  if (l.open.size() == 1 && !l.open.front().entries.empty()) return 0;  // new changes since the undo
  l.open.clear();
  if (l.redo.empty()) return 0;
  Txn t = std::move(l.redo.back());
  l.redo.pop_back();
  Replay(t, false, true);
  l.undo.push_back(std::move(t));
  l.replayed = true;
  return 1;
}

int QorUndoLog::CanUndo()
{
  Log& l = L();
  return !l.undo.empty() || (OnlyImplicit(l) && !l.open.front().entries.empty());
}

int QorUndoLog::CanRedo() { return !L().redo.empty(); }

void QorUndoLog::SetMaxSteps(int iCount)
{
  Log& l = L();
  l.maxSteps = iCount < 1 ? 1 : size_t(iCount);
  TrimUndo(l);
}

namespace {
struct GlobalEntry : Entry {
  void (*undo)(void*);
  void (*redo)(void*);
  void (*release)(void*);
  void* data;
  void Undo() override
  {
    if (undo) undo(data);
  }
  void Redo() override
  {
    if (redo) redo(data);
  }
  ~GlobalEntry() override
  {
    if (release) release(data);
  }
};
struct FunctionEntry : Entry {
  std::function<void()> undo, redo;
  void Undo() override
  {
    if (undo) undo();
  }
  void Redo() override
  {
    if (redo) redo();
  }
};
}  // namespace

void QorUndoLog::AddGlobalUndo(void (*iUndo)(void*), void (*iRedo)(void*), void* iData, void (*iFree)(void*))
{
  auto e = std::make_unique<GlobalEntry>();
  e->undo = iUndo;
  e->redo = iRedo;
  e->release = iFree;
  e->data = iData;
  QorSpm::Record(std::move(e));
}

void QorUndoLog::Record(QorDocument* iDocument, std::function<void()> iUndo, std::function<void()> iRedo)
{
  auto e = std::make_unique<FunctionEntry>();
  e->doc = iDocument ? iDocument->Data() : nullptr;
  e->undo = std::move(iUndo);
  e->redo = std::move(iRedo);
  QorSpm::Record(std::move(e));
}

void QorUndoLog::AddReplayObserver(void (*iObserver)(QorDocument*))
{
  Log& l = L();
  if (iObserver && std::find(l.observers.begin(), l.observers.end(), iObserver) == l.observers.end())
    l.observers.push_back(iObserver);
}

void QorUndoLog::SetEnabled(int iEnabled)
{
  Log& l = L();
  if (!iEnabled && l.enabled) {
    // Changes recorded so far stay as they are.
    CloseImplicit();
  }
  l.enabled = iEnabled != 0;
}

int QorUndoLog::IsEnabled() { return L().enabled ? 1 : 0; }

void QorUndoLog::Clear()
{
  Log& l = L();
  DropEntries(l.after, true);
  for (auto it = l.open.rbegin(); it != l.open.rend(); ++it) DropTxn(*it, true);
  l.open.clear();
  for (auto it = l.undo.rbegin(); it != l.undo.rend(); ++it) DropTxn(*it, true);
  l.undo.clear();
  for (auto& t : l.redo) DropTxn(t, false);
  l.redo.clear();
  l.replayed = false;
}

long QorUndoLog::GetEntryCount() { return L().entries; }

QorUndoLog::Unrecorded::Unrecorded() { ++L().quiet; }
QorUndoLog::Unrecorded::~Unrecorded() { --L().quiet; }

QorUndoLog::Read::Read() { ++L().reading; }
QorUndoLog::Read::~Read() { --L().reading; }
