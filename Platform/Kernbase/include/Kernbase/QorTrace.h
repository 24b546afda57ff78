#pragma once
// QorTrace: a named trace channel.
//
// A channel prints only when switched on. The variable QOR_TRACE, read once when the first channel is
// built, lists comma-separated switches: a channel name or a pattern with '*' (any text) and '?' (one
// character), optionally followed by ":N", the highest level printed (all levels when omitted); a
// leading '-' switches the matching channels off. When several switches match a channel the last one
// decides: "Shm*:2,ShmMap,-ShmStack".
//
// Every printed line is the channel's title followed by the text. TraPrint writes one line (each line
// of a text holding line feeds gets the title). The fragment writers append to the current line, which
// TraEndLine or the next TraPrint completes. Lines of a level above the channel's maximum are dropped.
// Output "STDOUT" writes to standard output, anything else to standard error; mode 1 flushes after each
// line. The size is a hint: lines are never truncated. Writes of all channels are serialised.
#pragma GCC visibility push(default)
#include <string>

class QorTrace
{
public:
  QorTrace(const char* name, const char* title = nullptr, int mode = 0, const char* output = "STDERR",
           int size = 1024);
  ~QorTrace();
  QorTrace(const QorTrace&) = delete;
  QorTrace& operator=(const QorTrace&) = delete;

  // 1 when the channel prints at some level.
  int IsActive() const;
  // 1 when the channel prints lines of this level.
  int IsActive(int level) const;
  int TraIsActive() const { return IsActive(); }
  int TraIsActive(int level) const { return IsActive(level); }

  // Writes one line: the title, the current line's fragments, then the text.
  void TraPrint(int level, const char* text);
  void TraPrint(int level, const std::string& text) { TraPrint(level, text.c_str()); }

  // Fragments of the current line.
  QorTrace& TraPutText(const char* text, int level = 1);
  QorTrace& TraPutLong(long value, int level = 1);        // "%ld"
  QorTrace& TraPutDouble(double value, int level = 1);    // "%g"
  QorTrace& TraPutHex(unsigned long value, int level = 1); // "%lx"
  QorTrace& TraPutHex(const void* address, int level = 1); // "%lx" of the address
  // Completes the current line (an empty line when there is no fragment).
  void TraEndLine(int level = 1);

  const char* GetName() const noexcept { return _name.c_str(); }
  const char* GetTitle() const noexcept { return _title.c_str(); }
  // Highest level printed, or -1 when the channel is off.
  int GetMaxLevel() const;

  // Replaces the switches by `text` (QOR_TRACE syntax); null reads QOR_TRACE again.
  static void SetActivation(const char* text);
  // Adds one switch after the current ones: maxLevel >= 0 prints up to that level, < 0 switches off.
  static void SetActivation(const char* pattern, int maxLevel);
  // The current switches in QOR_TRACE syntax (to restore them).
  static std::string GetActivation();

private:
  void Emit(std::string& line) const;

  std::string _name;
  std::string _title;
  std::string _pending; // fragments of the current line
  int _mode;
  bool _toStdout;
  bool _hasPending = false;
  mutable int _maxLevel = -1;      // cached answer of the switches
  mutable unsigned _generation = 0; // generation of the switches the cache answers
};

// Process-lifetime channel of the platform library ("QorDictionary", "QorAssert", "QorErrorHistory" ...),
// titled "[<channel>] ", built on first request and never destroyed.
QorTrace& QorKernbaseTrace(const char* channel);
#pragma GCC visibility pop
