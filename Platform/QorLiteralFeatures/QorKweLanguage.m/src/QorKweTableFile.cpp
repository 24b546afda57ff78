// Design-table files: plain delimited text read whole, checked, and split into cells.
#include "QorLiteralFeatures/QorKweTableFile.h"
#include "QorLiteralFeatures/QorKweUnits.h"

#include "Kernbase/QorFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {
// Carriage return counts as blank, so the last cell of a line with a CRLF ending does not keep a
// stray character.
std::string Trim(const std::string& s)
{
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Keeps empty cells, because the caller compares counts: "a;;b" gives three cells and "a;" gives
// two, the last one empty. A zero separator makes the whole line a single cell.
std::vector<std::string> Split(const std::string& line, char sep)
{
  std::vector<std::string> cells;
  if (!sep) {
    cells.push_back(Trim(line));
    return cells;
  }
  size_t start = 0;
  for (;;) {
    size_t p = line.find(sep, start);
    cells.push_back(Trim(line.substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return cells;
}

bool ValidUtf8(const std::string& s)
{
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow: 0xC3 shifted right by 5 is 6, so one
    // more. A continuation byte in lead position, such as 0x80, matches no pattern and gives -1.
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (more < 0) return false;
    for (int k = 1; k <= more; ++k) {
      // A sequence cut off by the end of the text is refused before the missing byte is read.
      if (i + size_t(k) >= n) return false;
      if ((static_cast<unsigned char>(s[i + size_t(k)]) >> 6) != 2) return false;
    }
    i += size_t(more) + 1;
  }
  return true;
}

// Changes ASCII letters alone, whatever the locale, so the bytes of multi-byte characters in a
// path stay as they are.
std::string Lower(std::string s)
{
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
}  // namespace

namespace QorKweTableFile {

// The first line that is neither blank nor a comment is the header; it fixes the separator and the
// column count for all rows after it. The content is built in a local and moved to out at the end,
// so out is untouched on failure and message says why.
bool ParseText(const std::string& text, QorKweTableContent& out, std::string& message)
{
  // NUL needs its own test because it is valid UTF-8.
  if (text.find('\0') != std::string::npos || !ValidUtf8(text)) {
    message = "it is not a text file";
    return false;
  }
  size_t start = 0;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;  // byte-order mark
  QorKweTableContent c;
  char sep = 0;
  bool header = false;
  bool parsed = QorForEachLine(std::string_view(text).substr(start), [&](std::string_view view, int lineNo) {
    // Cells are split from this untrimmed copy. Trimming first would strip the tabs at either end
    // and lose empty cells there; t serves just to spot blank and comment lines.
    std::string line(view);
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') return true;
    if (!header) {
      // A tab wins over a semicolon, so semicolons in a tab-separated header stay part of the
      // names. With neither, the table has one column.
      sep = line.find('\t') != std::string::npos ? '\t' : line.find(';') != std::string::npos ? ';' : 0;
      std::set<std::string> seen;
      int col = 0;
      for (std::string cell : Split(line, sep)) {
        ++col;
        std::string unit;
        // The last '(' is taken, so a name may contain parentheses itself. For "L (mm)" open is 2
        // and the size 6, giving 6 - 2 - 2 = 2 characters, "mm", and the name "L".
        size_t open = cell.rfind('(');
        if (!cell.empty() && cell.back() == ')' && open != std::string::npos) {
          unit = Trim(cell.substr(open + 1, cell.size() - open - 2));
          cell = Trim(cell.substr(0, open));
          QorKweMagnitude m;
          double f;
          // Called for the check alone; the symbol is stored as text and m and f are dropped.
          // Empty parentheses fail here too.
          if (!QorKweUnits::UnitInfo(unit, m, f)) {
            message = "line " + std::to_string(lineNo) + ": column " + std::to_string(col) +
                      " has the unknown unit \"" + unit + "\" (mm, m, deg or rad)";
            return false;
          }
        }
        if (cell.empty()) {
          message = "line " + std::to_string(lineNo) + ": column " + std::to_string(col) +
                    " has no name";
          return false;
        }
        // Compared after the unit is removed, so "L (mm)" and "L (m)" clash.
        if (!seen.insert(cell).second) {
          message = "line " + std::to_string(lineNo) + ": the column \"" + cell +
                    "\" appears twice";
          return false;
        }
        c.columns.push_back(cell);
        c.units.push_back(unit);
      }
      header = true;
      return true;
    }
    std::vector<std::string> cells = Split(line, sep);
    if (cells.size() != c.columns.size()) {
      message = "line " + std::to_string(lineNo) + " has " + std::to_string(cells.size()) +
                " cells where the header has " + std::to_string(c.columns.size());
      return false;
    }
    // Rows are appended to one flat list: the cell of row r and column k, both from 0, is at r *
    // columns.size() + k. The count check above keeps this true.
    for (auto& x : cells) c.cells.push_back(std::move(x));
    return true;
  });
  if (!parsed) return false;
  if (!header) {
    message = "it holds no header line";
    return false;
  }
  if (c.cells.empty()) {
    message = "it holds no row";
    return false;
  }
  out = std::move(c);
  return true;
}

bool Read(const std::string& path, QorKweTableContent& out, std::string& message)
{
  if (path.empty()) {
    message = "no design-table file is given";
    return false;
  }
  std::string lower = Lower(path);
  // Refused by name before reading, so the user learns how to save the table instead of being told
  // it is not text.
  for (const char* ext : {".xls", ".xlsx", ".xlsm", ".ods"}) {
    size_t n = std::strlen(ext);
    if (lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0) {
      message = "it is a spreadsheet file; save the table as tab- or semicolon-separated text";
      return false;
    }
  }
  std::string text;
  // Returns 0 or an errno value; the common cases get their own wording and the rest goes through
  // strerror.
  int e = QorReadWholeFile(path, text, size_t(kMaxBytes));
  if (e == EISDIR || e == EINVAL) {
    message = "it is not a file";
    return false;
  }
  if (e == EFBIG) {
    message = "it is larger than " + std::to_string(kMaxBytes / (1024 * 1024)) + " MB";
    return false;
  }
  if (e) {
    message = std::string("it cannot be read: ") + std::strerror(e);
    return false;
  }
  return ParseText(text, out, message);
}

}  // namespace QorKweTableFile
