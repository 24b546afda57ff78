#pragma once
// Transactions and undo of the specification modeler.
//
// Every change the modeler makes (object creation and deletion, attribute values, links, flags,
// qualities, names, attributes added or removed) is recorded in the session's undo log. Changes are
// grouped in transactions: Begin opens one (nested in the current one, if any), End closes it. A
// transaction marked with RequestUndoAtEnd is rolled back at its End; otherwise it merges into its
// father, and a top-level transaction becomes one user undo step. Changes made outside any
// transaction go into an implicit one that the next Begin, or Commit, closes as a user step.
// Rollback and user undo dispose of objects created in the undone changes with remove(1) and send
// QorModify to the root of every document they touched.
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecTypes.h"

#include <functional>

class QorUndoLog {
public:
  // Opens a transaction; answers its depth (1 for a top-level one).
  static int Begin();
  // The current transaction is to be undone at its end (a command's "undo at end").
  static void RequestUndoAtEnd();
  // Ends the current transaction (rolled back when marked, else kept).
  static void End();
  // Closes the implicit transaction (changes outside any transaction) as one user step.
  static void Commit();
  // Undoes the changes of the current transaction now and ends it.
  static void Rollback();
  // Depth of open transactions (0 outside any).
  static int GetDepth();
  // Whether the open transactions (the implicit one left out) hold changes of the document: what a running
  // command has changed and not yet ended with.
  static int HasOpenChanges(QorDocument* iDocument);

  // User undo and redo of whole steps: 1 when a step was replayed, 0 when there was none.
  static int Undo();
  static int Redo();
  static int CanUndo();
  static int CanRedo();
  // Most user steps kept (oldest dropped first); default 50.
  static void SetMaxSteps(int iCount);

  // A step made of two functions (a change the modeler does not see), recorded in the current
  // transaction. iFree, when given, is called with iData when the entry is dropped.
  static void AddGlobalUndo(void (*iUndo)(void*), void (*iRedo)(void*), void* iData, void (*iFree)(void*) = nullptr);
  // A change of another library's own state, recorded with the document it belongs to.
  static void Record(QorDocument* iDocument, std::function<void()> iUndo, std::function<void()> iRedo);
  // Called for each document a user undo or redo touched, once its changes are replayed and before its root
  // gets QorModify. What builds compute is not logged: the library that builds a document's objects
  // builds them again here. Changes made by an observer are kept apart: rolled back before the next undo or
  // redo, and the first entries of the next new step (undone and dropped with it); its errors are its own.
  static void AddReplayObserver(void (*iObserver)(QorDocument*));

  // While one lives, nothing is recorded and the open transactions stay open (switching recording off
  // closes the implicit one as a user step): work that no user step covers, such as a hidden document a
  // library builds.
  class Unrecorded {
  public:
    Unrecorded();
    ~Unrecorded();
    Unrecorded(const Unrecorded&) = delete;
    Unrecorded& operator=(const Unrecorded&) = delete;
  };

  // While one lives, what is recorded outside any transaction opens no user step: it joins the last step, or
  // what the observers rebuilt after the last undo or redo (the redo history stays), whose build it completes;
  // with neither, it is not recorded. A read that builds what it reads (a result made when read) runs under one,
  // so that it changes nothing undo and redo see. Within a transaction changes are recorded as ever.
  class Read {
  public:
    Read();
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;
  };

  // Switches recording off (loading, bulk generation); recording is on by default.
  static void SetEnabled(int iEnabled);
  static int IsEnabled();
  // Forgets every step and transaction.
  static void Clear();
  // Number of elementary changes recorded and not yet dropped (diagnostics).
  static long GetEntryCount();
};
#pragma GCC visibility pop
