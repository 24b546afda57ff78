#pragma once
// Reader of design-table files (docs/design-table-format.md): UTF-8 text, a header line of column names
// (each optionally followed by its unit in parentheses: "Thickness (mm)"), then one line per row;
// cells separated by tabs or by ";" (the header line decides); "#" lines are comments.
#pragma GCC visibility push(default)
#include <string>
#include <vector>

struct QorKweTableContent {
  std::vector<std::string> columns;  // names without their unit
  std::vector<std::string> units;    // "mm", "m", "deg", "rad" or ""
  std::vector<std::string> cells;    // row-major, trimmed, rows x columns
  int RowCount() const { return columns.empty() ? 0 : int(cells.size() / columns.size()); }
  int ColumnCount() const { return int(columns.size()); }
};

namespace QorKweTableFile {
// Largest file read (bytes); a bigger file is refused.
constexpr long kMaxBytes = 16L * 1024 * 1024;

// Reads and checks a file. False on a missing, unreadable, binary, spreadsheet or malformed file;
// oMessage then says why ("line 4 has 2 cells where the header has 3") and oContent is unchanged.
bool Read(const std::string& iPath, QorKweTableContent& oContent, std::string& oMessage);
// Parses the text of a file (same rules).
bool ParseText(const std::string& iText, QorKweTableContent& oContent, std::string& oMessage);
}  // namespace QorKweTableFile
#pragma GCC visibility pop
