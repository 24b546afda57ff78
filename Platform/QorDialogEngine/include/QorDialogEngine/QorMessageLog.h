#pragma once
// The log of blocking windows: every modal notify window and every error the engine shows appends
// one entry (dialog name, title, text, style) and returns as if the user had pressed OK. A test may
// queue answers for the next windows.
#pragma GCC visibility push(default)
class QorError;
#include <functional>
#include <string>
#include <vector>

// The style of an error notice: the window telling the user what a command refused or what failed.
constexpr int QorMessageErrorNotice = 0x8100200;

struct QorMessageEntry {
  std::string dialog;  // dialog name of the window
  std::string title;
  std::string text;    // message text (the key when its catalogue is missing)
  int style = 0;
  std::string key;     // message key of an error shown (empty otherwise)
  std::vector<std::string> held;  // keys of the messages one made of several holds, in order
  bool IsErrorNotice() const { return style == QorMessageErrorNotice; }
};

class QorMessageLog {
public:
  static QorMessageLog& Get();

  void Append(const std::string& iDialog, const std::string& iTitle, const std::string& iText, int iStyle,
              const std::string& iKey = "");
  // An entry for an error (its catalogue text, or its key when the catalogue lacks it).
  void AppendError(const std::string& iDialog, const std::string& iTitle, const QorError* iError, int iStyle);
  // The same for an error whose text holds other messages, with their keys (iHeld).
  void AppendError(const std::string& iDialog, const std::string& iTitle, const QorError* iError, int iStyle,
                   const std::vector<std::string>& iHeld);
  int GetCount() const { return int(_entries.size()); }
  // 1-based.
  const QorMessageEntry& GetEntry(int iPosition) const { return _entries.at(iPosition - 1); }
  const std::vector<QorMessageEntry>& GetEntries() const { return _entries; }
  void Clear();

  // Called for each new entry (the script host prints it).
  void SetListener(std::function<void(const QorMessageEntry&)> iListener) { _listener = std::move(iListener); }
  // Answers for the next windows that ask one (in order); TakeAnswer gives iDefault when none.
  void QueueAnswer(int iAnswer) { _answers.push_back(iAnswer); }
  int TakeAnswer(int iDefault);

private:
  std::vector<QorMessageEntry> _entries;
  std::vector<int> _answers;
  std::function<void(const QorMessageEntry&)> _listener;
};
#pragma GCC visibility pop
