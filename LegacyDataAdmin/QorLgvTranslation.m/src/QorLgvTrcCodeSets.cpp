// Code sets and mark words of the legacy-convention routines.
#include "LegacyDataAdmin/QorLgvCSTables.h"
#include "LegacyDataAdmin/QorLgvRoutines.h"
#include "QorLgvTrcContext.h"

#include <array>

namespace {
using Table = std::array<QorLgvTrcCodeSet, QorLgvTrcCodeSets + 1>;

// Fills exactly room characters and adds no terminator. Longer names are cut, shorter ones padded
// with blanks, and a null source gives all blanks.
void Text(char* to, int room, const char* from)
{
  int k = 0;
  for (; from && from[k] && k < room; ++k) to[k] = from[k];
  for (; k < room; ++k) to[k] = ' ';
}

constexpr bool OneOf(int n, std::initializer_list<int> list)
{
  for (int v : list)
    if (v == n) return true;
  return false;
}

// The definition table of the code sets (constant-initialised, so readable here at load), with the
// routines' own differences.
Table MakeTable()
{
  // Starts with every entry zero, so a number the loop skips has Valid 0 and is refused by trcver.
  // Entry 0 stays unused. The table has 513 entries, so Count must not exceed that.
  Table t{};
  for (int n = 1; n < QorLgvCSTableDefinition::Count; ++n) {
    const QorLgvCSDefinitionStruct& d = QorLgvCSTableDefinition::_QorLgvCSTable[n];
    if (!d.Name || OneOf(n, {34, 35, 41, 42, 43, 44, 46, 83})) continue;
    QorLgvTrcCodeSet& e = t[n];
    Text(e.Name, 24, d.Name);
    Text(e.File, 8, d.File);
    e.Type = d.Type;
    e.Base = d.Base;
    e.SBCS = n == 47 ? 0 : d.SBCS;
    e.Generic = OneOf(n, {1, 2, 3, 12, 13, 14, 15, 27, 28}) ? 1 : 0;
    e.Valid = 1;
    // These stay valid for trcver, but with type 0 trctrc refuses to convert them.
    if (OneOf(n, {11, 26, 30, 40})) e.Type = e.Base = 0;
    // Single-byte range as the default; the sets listed below replace it with their double-byte
    // limits.
    e.Low = 0;
    e.High = 255;
    if (OneOf(n, {12, 13, 33, 91}))
      e.Low = 0x8140, e.High = 0xFC4B;
    else if (OneOf(n, {14, 80}))
      e.Low = 0xA1A1, e.High = 0xFDF9;
    else if (OneOf(n, {15, 81}))
      e.Low = 0xA1A1, e.High = 0xECFD;
    else if (n == 82)
      e.Low = 0xA1E9, e.High = 0xFEDF;
    else if (OneOf(n, {27, 47}))
      e.Low = 0x4040, e.High = 0x7FFE;
    else if (OneOf(n, {28, 48}))
      e.Low = 0x4040, e.High = 0xDDFD;
    else if (OneOf(n, {333, 334, 335}))
      e.Low = 0, e.High = 0xFFFF;
    else if (n == 120)
      e.Low = 0, e.High = 0;
  }
  return t;
}

// Filled once at load and only read afterwards, so pointers from QorLgvTrcFind stay good for the
// life of the process.
const Table CodeSets = MakeTable();

// National variant of the generic code sets by default code page: offset from 11 (ASCII) or 26
// (EBCDIC).
constexpr int NationalOffset[10] = {0, 0, -6, -3, -2, -1, -4, -5, -6, -6};
} // namespace

const QorLgvTrcCodeSet* QorLgvTrcFind(int codeSet)
{
  return codeSet >= 1 && codeSet <= QorLgvTrcCodeSets ? &CodeSets[codeSet] : nullptr;
}

// Returns 1 both for a number outside the table and for an entry that was skipped. A return of 0
// therefore guarantees that QorLgvTrcFind gives a non-null entry.
int trcver(int& codeSet, int& status)
{
  const QorLgvTrcCodeSet* e = QorLgvTrcFind(codeSet);
  status = e && e->Valid ? 0 : QorLgvTrcInvalidCodeSet;
  return status ? 1 : 0;
}

int trcwmk(int& codeSet, int& markWord, int& status)
{
  // Bit 0 of the old mark word is kept and the code set goes into bits 1 to 15: code set 120 with
  // an old mark of 1 gives 241, from which trcrmk gets 120 again.
  markWord = (markWord & 1) | ((codeSet & 0x7FFF) << 1);
  status = 0;
  return 0;
}

int trcrmk(int& markWord, int& codeSet, int& status)
{
  // The number is handed out even when the check then fails.
  codeSet = (markWord / 2) & 0x7FFF;
  return trcver(codeSet, status);
}

int trcsbc(int& codeSet, int& singleByte, int& status)
{
  if (trcver(codeSet, status)) return 1;
  const QorLgvTrcCodeSet* e = QorLgvTrcFind(codeSet);
  // A single-byte set is its own single-byte partner.
  singleByte = e->Type == 1 ? codeSet : e->SBCS;
  return 0;
}

int trcbas(int& codeSet, int& base, int& status)
{
  if (trcver(codeSet, status)) return 1;
  base = QorLgvTrcFind(codeSet)->Base;
  return 0;
}

int trcqz(int& codeSet, int& national)
{
  // Only the generic sets 1 and 2 change. With default page 3 the offset is -3, so 1 becomes 8 and
  // 2 becomes 23; a page outside 1 to 9 uses the last offset.
  national = codeSet;
  if (codeSet == 1 || codeSet == 2) {
    int page = QorLgvCSInterop::GetDefaultQZCP();
    int base = codeSet == 1 ? 11 : 26;
    national = base + NationalOffset[page >= 1 && page <= 9 ? page : 9];
  }
  return 0;
}

int trcitm(int& kind, int& markWord, int& codeSet, int& realFormat, int& status)
{
  if (kind != 1 && kind != 2) {
    status = QorLgvTrcInvalidArgument;
    return 1;
  }
  // A mark word of 0 or 1 carries no code set number, so the generic set follows from kind.
  if (markWord != 0 && markWord != 1) {
    // The validity of the extracted number is not reported here; trctrc checks it when text is
    // converted.
    int ignored = 0;
    trcrmk(markWord, codeSet, ignored);
  } else
    codeSet = kind == 1 ? 2 : 1;
  realFormat = kind;
  status = 0;
  return 0;
}

int trcmti(int& codeSet, int& kind, int& realFormat, int& realFormatOut, int& markWord, int& status)
{
  if ((kind != 1 && kind != 2) || (realFormat != 1 && realFormat != 2)) {
    status = QorLgvTrcInvalidArgument;
    return 1;
  }
  realFormatOut = kind;
  // Cleared first because trcwmk keeps bit 0 of what it finds.
  markWord = 0;
  return trcwmk(codeSet, markWord, status);
}
