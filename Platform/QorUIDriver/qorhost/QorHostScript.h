#pragma once
// qorhost scripts as text: lines split into words, with the checks made before anything runs
// (unclosed quotes, unknown commands). The format is described in docs/qorhost-script.md.
#include <cstddef>
#include <string>
#include <vector>

// A line that cannot be run (its reason, without the line number).
struct QorHostMalformed {
  std::string why;
};

// The words of a line: separated by blanks, "double quotes" keep blanks (\" and \\ inside), '#'
// outside quotes starts a comment. Throws QorHostMalformed on an unclosed quote.
std::vector<std::string> QorHostTokenize(const std::string& iLine);

// 1 when the word names a command of the script language.
int QorHostIsCommand(const std::string& iWord);

struct QorHostScript {
  std::vector<std::string> lines;               // as read, without the line ends
  std::vector<std::vector<std::string>> words;  // one entry per line read (empty for blank lines)
};

// Reads a whole script's text (lines end with "\n", a "\r" before it is dropped). "" when every line can be run, else why not and
// the failing line's number (from 1) in oLine, the words of the lines before it in oScript.
std::string QorHostParse(const std::string& iText, QorHostScript& oScript, std::size_t& oLine);
