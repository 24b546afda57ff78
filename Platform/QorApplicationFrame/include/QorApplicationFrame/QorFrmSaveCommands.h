#pragma once
// The save commands behind the platform headers "FileSave" and "FileSaveAs". Both are shared (mode
// 1): starting one suspends the running exclusive command instead of cancelling it.
//
// "FileSave" saves the current editor's document to its file at the end of the transaction that
// started it; a document never saved opens the save box as "FileSaveAs" does. "FileSaveAs" shows the
// file box "SavAsBox" ("SaveBox" for a save that needs a file) and waits for the user's choice. When
// its work is over, the command dispatches on itself, as callback events, SaveCancelled (cancelled,
// or the save failed: a message window tells why) then HasBeenDeleted (every case), with the prefix
// of its box ("SaveBox::" or "SavAsBox::"), then ends. The header's StartCommand answers the running
// command before any of this, so that the caller can subscribe to the events.
//
// A document that a running command has changed and not yet ended with (a panel's values before its OK,
// the feature a command is making) is not saved: the file would hold what the session does not show.
// The save is refused with a message window (Refusal's text, key RefusalKey) until the command is finished
// or cancelled.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorCommand.h"

#include <string>

class QorDocument;
class QorDlgFile;

class QorFrmSaveCommand : public QorCommand {
  QOR_DECLARE_CLASS(QorFrmSaveCommand)
public:
  static const char* const SaveBoxSaveCancelled;     // "SaveBox::SaveCancelled"
  static const char* const SaveBoxHasBeenDeleted;    // "SaveBox::HasBeenDeleted"
  static const char* const SavAsBoxSaveCancelled;    // "SavAsBox::SaveCancelled"
  static const char* const SavAsBoxHasBeenDeleted;   // "SavAsBox::HasBeenDeleted"
  static const char* const RefusalKey;               // "FrmSaveCommandRunning"

  // iSaveAs: 0 "FileSave", 1 "FileSaveAs"; the document is the current editor's (null: ends at once).
  QorFrmSaveCommand(int iSaveAs, QorDocument* iDocument);
  ~QorFrmSaveCommand() override;

  int Activate(QorCommand* iFrom, QorNotification* iNotification) override;
  int Cancel(QorCommand* iFrom, QorNotification* iNotification) override;

  // The file box while it waits for the user (null otherwise).
  QorDlgFile* GetBox() const { return _box; }
  // Answers the box: a path saves there, an empty path cancels. "" when done, else why not.
  std::string Answer(const std::string& iPath);
  // The running save command waiting for its box (null when none).
  static QorFrmSaveCommand* GetWaiting();
  // Why the document is not saved now: a running command holds changes of it. Empty when it may be saved.
  static std::string Refusal(QorDocument* iDocument);

private:
  void BoxOK(QorCommand*, QorNotification*, void*);
  void BoxCancel(QorCommand*, QorNotification*, void*);
  void OpenBox();
  void Finish(int iCancelled);
  const char* Prefix() const { return _saveAs ? "SavAsBox" : "SaveBox"; }

  int _saveAs;
  QorDocument* _document;  // one reference
  QorDlgFile* _box = nullptr;
  int _started = 0;
  int _finished = 0;
};
#pragma GCC visibility pop
