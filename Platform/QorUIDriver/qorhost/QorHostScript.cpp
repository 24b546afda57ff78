// qorhost scripts as text.
#include "QorHostScript.h"

#include "Kernbase/QorFiles.h"

// Script text is turned into checked words here before the program runs a line of it. QorHostParse
// cuts the text into lines, has QorHostTokenize split each one, and looks up the command words
// with QorHostIsCommand. The first QorHostMalformed thrown on the way stops the parse and comes
// back as a reason with its line number.
std::vector<std::string> QorHostTokenize(const std::string& iLine)
{
  std::vector<std::string> tokens;
  std::string cur;
  // has marks a word as begun even while cur is empty, so "" gives an empty word but repeated
  // blanks give none.
  bool inQuotes = false, has = false;
  for (size_t i = 0; i < iLine.size(); ++i) {
    char c = iLine[i];
    if (inQuotes) {
      // A closing quote ends the quoting, not the word: a"b c"d is the single word ab cd.
      if (c == '"') inQuotes = false;
      else if (c == '\\' && i + 1 < iLine.size()) cur += iLine[++i];
      else cur += c;
      continue;
    }
    if (c == '"') {
      inQuotes = true;
      has = true;
      continue;
    }
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      if (has) tokens.push_back(cur);
      cur.clear();
      has = false;
      continue;
    }
    cur += c;
    has = true;
  }
  if (inQuotes) throw QorHostMalformed{"unclosed quote"};
  if (has) tokens.push_back(cur);
  return tokens;
}

int QorHostIsCommand(const std::string& iWord)
{
  static const char* const known[] = {
      "open", "new", "workbench", "start", "start-class", "end-command", "preselect", "pick", "indicate", "doubleclick",
      "edit",
      "menu", "menu-start", "click-rep", "drag", "select-move", "properties", "push", "set", "text", "spin",
      "select", "check", "file", "ok", "cancel", "close", "apply", "undo", "redo", "view", "save", "save-as",
      "save-box", "export-step", "render", "render-png", "expect-refused", "expect-message", "expect-state",
      "expect-command", "expect-error", "expect", "expect-title", "expect-lines", "expect-sensitive",
      "expect-visible",
      "expect-cso", "expect-hso", "expect-pso", "expect-node", "expect-volume", "expect-box", "measure", "cells", "expect-saved", "tree",
      "dump", "echo", "sketch"};
  for (const char* c : known)
    if (iWord == c) return 1;
  return 0;
}

std::string QorHostParse(const std::string& iText, QorHostScript& oScript, std::size_t& oLine)
{
  oScript = QorHostScript();
  oLine = 0;
  QorForEachLine(iText, [&](std::string_view iLine, int) { oScript.lines.emplace_back(iLine); });
  for (size_t i = 0; i < oScript.lines.size(); ++i) {
    try {
      std::vector<std::string> t = QorHostTokenize(oScript.lines[i]);
      // The command, and the line a refusal or error check runs (after the features it names).
      if (!t.empty()) {
        // For expect-error F ok P, words 0 and 2 are checked. Index 0 just repeats the first
        // check, and a missing inner command passes here.
        const size_t inner = t[0] == "expect-refused" ? 1 : t[0] == "expect-error" ? 2 : 0;
        for (size_t k : {size_t(0), inner})
          if (k < t.size() && !QorHostIsCommand(t[k])) throw QorHostMalformed{"unknown command " + t[k]};
      }
      // Blank lines add an empty entry too, keeping words[i] paired with lines[i].
      oScript.words.push_back(std::move(t));
    } catch (const QorHostMalformed& m) {
      oLine = i + 1;
      return m.why;
    }
  }
  return "";
}
