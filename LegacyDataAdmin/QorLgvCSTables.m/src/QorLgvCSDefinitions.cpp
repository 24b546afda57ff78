// Built-in code-set and file definition tables.
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include <cstring>

namespace {
using Def = QorLgvCSDefinitionStruct;

// Builds two constant tables at compile time, one of code sets indexed by code-set number and one
// of files indexed by position, and answers lookups on them. A code set refers to its file by
// name, and a double-byte set may also refer to a single-byte partner by number. Slot 0 stays
// empty in both tables, so 0 can stand for "none" in results and arguments. The lookups check
// their argument against the table bounds and return 0 or nullptr for a number outside them, so
// callers need no range check of their own.
constexpr std::array<Def, QorLgvCSTableDefinition::Count> MakeCodeSets()
{
  // Value-initialised, so numbers that are not set below, such as 4 or 16, keep a null name and
  // count as unavailable.
  std::array<Def, QorLgvCSTableDefinition::Count> t{};
  // sbcs is the number of the code set whose file supplies the single-byte part, or 0 for none. It
  // may be the generic 1 or 2, which QorLgvCSInterop turns into a national set when the file is
  // read: 12 names 1, while 33 names 31 directly.
  auto set = [&t](int n, const char* name, int type, int base, int sbcs, const char* file) {
    t[n] = Def{name, type, base, sbcs, file};
  };
  set(1, "ASCII-QZ", 1, 2, 0, nullptr);
  set(2, "EBCDIC-QZ", 1, 1, 0, nullptr);
  set(3, "ASCII-JP", 1, 2, 0, "CPDA932S");
  set(5, "ASCII-QZ-US", 1, 2, 0, "CPDAUS");
  set(6, "ASCII-QZ-UK", 1, 2, 0, "CPDAUK");
  set(7, "ASCII-QZ-SW", 1, 2, 0, "CPDASW");
  set(8, "ASCII-QZ-DT", 1, 2, 0, "CPDADT");
  set(9, "ASCII-QZ-IT", 1, 2, 0, "CPDAIT");
  set(10, "ASCII-QZ-JP", 1, 2, 0, "CPDAJP");
  set(11, "ASCII-QZ-FR", 1, 2, 0, "CPDAFR");
  set(12, "ASCII-QZ-KJI", 2, 2, 1, "CPIA932");
  set(13, "ASCII-JP-KJI", 2, 2, 3, "CPIA932");
  set(14, "ASCII-QZ-HGL", 2, 2, 1, "CPEKR");
  set(15, "ASCII-QZ-TWN", 2, 2, 1, "CPETW");
  set(20, "EBCDIC-QZ-US", 1, 1, 0, "CPDEUS");
  set(21, "EBCDIC-QZ-UK", 1, 1, 0, "CPDEUK");
  set(22, "EBCDIC-QZ-SW", 1, 1, 0, "CPDESW");
  set(23, "EBCDIC-QZ-DT", 1, 1, 0, "CPDEDT");
  set(24, "EBCDIC-QZ-IT", 1, 1, 0, "CPDEIT");
  set(25, "EBCDIC-QZ-JP", 1, 1, 0, "CPDEJP");
  set(26, "EBCDIC-QZ-FR", 1, 1, 0, "CPDEFR");
  set(27, "EBCDIC-QZ-KJI", 2, 1, 2, "CPIE930");
  set(28, "EBCDIC-QZ-HGL", 2, 1, 2, "CPIE933");
  set(30, "IBM-850", 1, 2, 0, "CPIA850");
  set(31, "IBM-932-SBCS", 1, 2, 0, "CPIA932S");
  set(33, "IBM-932", 2, 2, 31, "CPIA932");
  set(34, "IBM-930", 2, 1, 0, "CPIE930");
  set(35, "IBM-933", 2, 1, 0, "CPIE933");
  set(40, "EBCDIC-881", 1, 1, 0, "CPIE881");
  set(41, "EBCDIC-882", 1, 1, 0, "CPIE882");
  set(42, "EBCDIC-883", 1, 1, 0, "CPIE883");
  set(43, "EBCDIC-884", 1, 1, 0, "CPIE884");
  set(44, "EBCDIC-886", 1, 1, 0, "CPIE886");
  set(45, "EBCDIC-887", 1, 1, 0, "CPIE887");
  set(46, "EBCDIC-888", 1, 1, 0, "CPIE888");
  set(47, "EBCDIC-KJI", 2, 1, 45, "CPIE930");
  set(48, "EBCDIC-HGL", 2, 1, 40, "CPIE933");
  set(59, "ISO646", 1, 4, 0, "CPXI646");
  set(60, "ISO8859-1", 1, 4, 0, "CPXI1");
  set(61, "ISO8859-2", 1, 4, 0, "CPXI2");
  set(65, "ISO8859-5", 1, 4, 0, "CPXI5");
  set(80, "EUC-KR", 2, 2, 59, "CPEKR");
  set(81, "EUC-TW", 2, 2, 59, "CPETW");
  set(82, "EUC-CN", 2, 2, 59, "CPECN");
  set(83, "EUC-JP", 2, 2, 59, "CPEJP");
  set(90, "HP15-JP-SBCS", 1, 2, 0, "CPIA932S");
  set(91, "HP15-JP", 2, 2, 90, "CPIA932");
  set(120, "UCS_2", 8, 4, 0, nullptr);
  set(301, "QZIT", 1, 2, 0, "FCQZIT");
  set(302, "QZHB", 1, 2, 0, "FCQZHB");
  set(303, "S932", 1, 2, 0, "FCS932");
  set(304, "QZFT", 1, 2, 0, "FCQZFT");
  set(305, "QZIS", 1, 2, 0, "FCQZIS");
  set(306, "QZES", 1, 2, 0, "FCQZES");
  set(307, "QZDC", 1, 2, 0, "FCQZDC");
  set(308, "SET9", 1, 2, 0, "FCSET9");
  set(309, "SF01", 1, 2, 0, "FCSF01");
  set(310, "SF02", 1, 2, 0, "FCSF02");
  set(311, "SF03", 1, 2, 0, "FCSF03");
  set(312, "QZJP", 1, 2, 0, "FCQZJP");
  set(313, "QZUS", 1, 2, 0, "FCQZUS");
  set(314, "QZUK", 1, 2, 0, "FCQZUK");
  set(315, "QZDT", 1, 2, 0, "FCQZDT");
  set(316, "QZFC", 1, 2, 0, "FCQZFC");
  set(317, "QZSD", 1, 2, 0, "FCQZSD");
  constexpr const char* users[] = {"USER1", "USER2",  "USER3",  "USER4",  "USER5",  "USER6",  "USER7",  "USER8",
                                   "USER9", "USER10", "USER11", "USER12", "USER13", "USER14", "USER15", "USER16"};
  // Must stay in step with users, since the loops below pair the two arrays by position.
  constexpr const char* userFiles[] = {"FCUSER1",  "FCUSER2",  "FCUSER3",  "FCUSER4",  "FCUSER5",  "FCUSER6",
                                       "FCUSER7",  "FCUSER8",  "FCUSER9",  "FCUSER10", "FCUSER11", "FCUSER12",
                                       "FCUSER13", "FCUSER14", "FCUSER15", "FCUSER16"};
  // Numbers 320 to 331 are the single-byte user sets, USER1 to USER12.
  for (int k = 0; k < 12; ++k) set(320 + k, users[k], 1, 2, 0, userFiles[k]);
  // The partner of USER13 is USER9: k = 12 gives number 332 and partner 328, which is 320 + 8.
  for (int k = 12; k < 16; ++k) set(320 + k, users[k], 2, 2, 316 + k, userFiles[k]); // 332 -> 328 ... 335 -> 331
  return t;
}

using FileDef = QorLgvCSFileDefStruct;

// Lists the files that can be read by name, including some that no code set above refers to, such
// as CPIA938 and CPXI3. The position of a file is its index, so an insertion shifts the index of
// the files after it.
constexpr std::array<FileDef, QorLgvCSFileDefinition::Count> MakeFiles()
{
  std::array<FileDef, QorLgvCSFileDefinition::Count> t{};
  // Starts at 1 because IsAvailable returns the index itself and uses 0 for an unknown file.
  int n = 1;
  // Type and base must agree with those of the code sets using the same file. Reading by number
  // takes the type from the other table, yet without a partner both ways share one cache entry,
  // whose table size follows from the type.
  auto add = [&](const char* name, int type, int base) { t[n++] = FileDef{name, type, base}; };
  for (const char* f : {"CPDA932S", "CPDADT", "CPDAFR", "CPDAIT", "CPDAJP", "CPDASW", "CPDAUK", "CPDAUS"}) add(f, 1, 2);
  for (const char* f : {"CPDEDT", "CPDEFR", "CPDEIT", "CPDEJP", "CPDESW", "CPDEUK", "CPDEUS"}) add(f, 1, 1);
  for (const char* f : {"CPECN", "CPEJP", "CPEKR", "CPETW"}) add(f, 2, 2);
  add("CPIA850", 1, 2);
  add("CPIA932", 2, 2);
  add("CPIA932S", 1, 2);
  add("CPIA938", 2, 2);
  for (const char* f : {"CPIE881", "CPIE882", "CPIE883", "CPIE884", "CPIE886", "CPIE887", "CPIE888"}) add(f, 1, 1);
  add("CPIE930", 2, 1);
  add("CPIE933", 2, 1);
  for (const char* f : {"CPXI1", "CPXI2", "CPXI3", "CPXI4", "CPXI5", "CPXI646", "CPXI7", "CPXI8", "CPXI9"})
    add(f, 1, 4);
  for (const char* f :
       {"FCQZDC",  "FCQZDT",  "FCQZES",  "FCQZFC",  "FCQZFT",  "FCQZHB",  "FCQZIS",   "FCQZIT",   "FCQZJP",  "FCQZSD",
        "FCQZUK",  "FCQZUS",  "FCS932",  "FCSET9",  "FCSF01",  "FCSF02",  "FCSF03",   "FCUSER1",  "FCUSER2", "FCUSER3",
        "FCUSER4", "FCUSER5", "FCUSER6", "FCUSER7", "FCUSER8", "FCUSER9", "FCUSER10", "FCUSER11", "FCUSER12"})
    add(f, 1, 2);
  for (const char* f : {"FCUSER13", "FCUSER14", "FCUSER15", "FCUSER16"}) add(f, 2, 2);
  // n ends one past the last file, so Count has to be the number of files plus one for the empty
  // slot 0.
  if (n != QorLgvCSFileDefinition::Count) throw "file table size"; // not a constant expression: stops the build
  return t;
}

// Only guards the array access: an unused number inside the range passes and leads to an empty
// entry.
bool InRange(int number) { return number >= 1 && number < QorLgvCSTableDefinition::Count; }
} // namespace

// constinit rules out run-time initialisation, so static initialisers elsewhere can already use
// the lookups.
constinit const std::array<QorLgvCSDefinitionStruct, QorLgvCSTableDefinition::Count>
    QorLgvCSTableDefinition::_QorLgvCSTable = MakeCodeSets();

constinit const std::array<QorLgvCSFileDefStruct, QorLgvCSFileDefinition::Count>
    QorLgvCSFileDefinition::_QorLgvCSFileTable = MakeFiles();

// Available means that the number has a name, not that it has a file: 1, 2 and 120 are available
// but have none.
int QorLgvCSTableDefinition::IsAvailable(int number) { return InRange(number) && _QorLgvCSTable[number].Name ? 1 : 0; }

const char* QorLgvCSTableDefinition::GetNameFromNum(int number)
{
  return InRange(number) ? _QorLgvCSTable[number].Name : nullptr;
}

// A null result covers both an unknown number and a known set without a file; call IsAvailable to
// tell them apart.
const char* QorLgvCSTableDefinition::GetFileFromNum(int number)
{
  return InRange(number) ? _QorLgvCSTable[number].File : nullptr;
}

int QorLgvCSTableDefinition::GetTypeFromNum(int number) { return InRange(number) ? _QorLgvCSTable[number].Type : 0; }

int QorLgvCSTableDefinition::GetBaseFromNum(int number) { return InRange(number) ? _QorLgvCSTable[number].Base : 0; }

// 0 means no partner as well as an unknown number. The result can be a generic 1 or 2, so pass it
// through GetQZLgvCS before looking up a file.
int QorLgvCSTableDefinition::GetSBCSFromNum(int number) { return InRange(number) ? _QorLgvCSTable[number].SBCS : 0; }

// Returns the index for GetTypeFromFile and GetBaseFromFile rather than a plain yes or no. The
// name must match exactly, including case.
int QorLgvCSFileDefinition::IsAvailable(const char* file)
{
  if (!file) return 0;
  // strcmp needs no null check on Name, because MakeFiles fills each slot from 1 up or the build
  // stops.
  for (int k = 1; k < Count; ++k)
    if (std::strcmp(_QorLgvCSFileTable[k].Name, file) == 0) return k;
  return 0;
}

// The 0 that IsAvailable gives for an unknown file is accepted here and yields type 0.
int QorLgvCSFileDefinition::GetTypeFromFile(int index)
{
  return index >= 1 && index < Count ? _QorLgvCSFileTable[index].Type : 0;
}

int QorLgvCSFileDefinition::GetBaseFromFile(int index)
{
  return index >= 1 && index < Count ? _QorLgvCSFileTable[index].Base : 0;
}
