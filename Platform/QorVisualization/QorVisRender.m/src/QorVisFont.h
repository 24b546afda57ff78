#pragma once
// Built-in bitmap font: 5 columns x 7 rows per glyph, 6 columns of advance.
#include <string>
#include <vector>

constexpr int QorVisFontColumns = 5;
constexpr int QorVisFontRows = 7;
constexpr int QorVisFontAdvance = 6;

// Character codes of a UTF-8 text (one per character; non-ASCII characters become '?').
std::vector<int> QorVisFontCodes(const std::string& iText);
// The 7 rows of a glyph, top first; bit 4 is the leftmost column.
const unsigned char* QorVisGlyph(int iCode);
