#pragma once
// Legacy code sets: the built-in definition tables, the code-page and font-code files and the
// process-wide cache of translation tables read from them.
//
// A forward table maps a legacy code to UCS-2 (256 entries for a single-byte code set, 65,536 for a
// double-byte one, index first byte x 256 + second byte); unassigned codes hold 95 ("_"). An inverse
// table maps UCS-2 to the legacy code (65,536 entries of two bytes); unassigned entries hold 0xFF 0xFF.
// Tables handed out by QorLgvCSFile belong to the cache: callers never free them.
//
// Nothing here is thread-safe: the tables, the cache and the search path are process-wide and used
// from one thread at a time.
#pragma GCC visibility push(default)
#include <array>
#include <cstdint>
#include <iosfwd>

// Code-set types.
enum : int { QorLgvCSSingleByte = 1, QorLgvCSDoubleByte = 2, QorLgvCSUCS2 = 8 };
// Code-set bases.
enum : int { QorLgvCSEBCDIC = 1, QorLgvCSASCII = 2, QorLgvCSISO = 4 };

// Mark of a forward-table entry that no file assigned ("_").
inline constexpr char16_t QorLgvCSUnassigned = 95;
// Sizes of the tables.
inline constexpr int QorLgvCSSingleByteSize = 256;
inline constexpr int QorLgvCSDoubleByteSize = 65536;
inline constexpr int QorLgvCSInverseSize = 65536;
// Bytes of a map telling, one bit per code, which forward entries a file assigned.
inline constexpr int QorLgvCSAssignedBytes = QorLgvCSDoubleByteSize / 8;

// One entry of an inverse table: the legacy code of a UCS-2 value.
struct QorLgvCSCode {
  unsigned char High; // 0 for a single-byte code
  unsigned char Low;

  bool IsAssigned() const { return !(High == 0xFF && Low == 0xFF); }
  int Code() const { return (High << 8) | Low; }
};
inline constexpr QorLgvCSCode QorLgvCSNoCode = {0xFF, 0xFF};

// ---------------------------------------------------------------------------------------------------
// Code-set definitions, indexed by code-set number 0 to 335.
struct QorLgvCSDefinitionStruct {
  const char* Name; // null: number not defined
  int Type;         // QorLgvCSSingleByte, QorLgvCSDoubleByte or QorLgvCSUCS2
  int Base;         // QorLgvCSEBCDIC, QorLgvCSASCII or QorLgvCSISO
  int SBCS;         // single-byte partner, 0 when none
  const char* File; // file name without folder or extension, null when none
};

class QorLgvCSTableDefinition {
public:
  static constexpr int Count = 336;
  static const std::array<QorLgvCSDefinitionStruct, Count> _QorLgvCSTable;

  // Non-zero when the number (1 to 335) is defined.
  static int IsAvailable(int number);
  // Null outside 1 to 335 or when not defined / without a file.
  static const char* GetNameFromNum(int number);
  static const char* GetFileFromNum(int number);
  // 0 outside 1 to 335.
  static int GetTypeFromNum(int number);
  static int GetBaseFromNum(int number);
  static int GetSBCSFromNum(int number);
};

// ---------------------------------------------------------------------------------------------------
// Code-page and font-code files known to the library, indexed 1 to 74 (record 0 empty).
struct QorLgvCSFileDefStruct {
  const char* Name;
  int Type;
  int Base;
};

class QorLgvCSFileDefinition {
public:
  static constexpr int Count = 75;
  static const std::array<QorLgvCSFileDefStruct, Count> _QorLgvCSFileTable;

  // Index 1 to 74 of the file name (exact, case-sensitive), 0 when unknown or null.
  static int IsAvailable(const char* file);
  // 0 outside 1 to 74.
  static int GetTypeFromFile(int index);
  static int GetBaseFromFile(int index);
};

// ---------------------------------------------------------------------------------------------------
// The default national variant ("QZ code page") of the generic code sets 1 (ASCII-QZ) and 2
// (EBCDIC-QZ), from the setting "Code_page" of the repository "Interoperability".
class QorLgvCSInterop {
public:
  // 0 until computed by GetQZLgvCS, then 1 to 9.
  static int Default_QZ_Code_Page;

  // Reads the setting now: a value s of 0 to 8 gives s + 1, anything else (or no setting) 9. The
  // result is also stored in Default_QZ_Code_Page.
  static int GetDefaultQZCP();
  // 1 and 2 give the ASCII-based and EBCDIC-based national number of the default code page (computed
  // once); any other number is returned unchanged.
  static int GetQZLgvCS(int number);
  // National pair (ASCII-based, EBCDIC-based) of a default code page 1 to 9; 0 and 0 otherwise.
  static void GetNationalPair(int codePage, int& asciiNumber, int& ebcdicNumber);
};

// ---------------------------------------------------------------------------------------------------
// Cache of translation tables, at most 64 entries, found by file name.
struct QorLgvCSTransTableStruct {
  char16_t* Table;           // forward table or null
  int TableSize;             // 256 or 65,536 (0 without table)
  QorLgvCSCode* TableInvers; // inverse table or null
  int TableInversSize;       // 65,536 (0 without table)
  char* FileName;            // owned copy
  unsigned char* Assigned;   // QorLgvCSAssignedBytes: bit (code & 7) of byte code / 8 set when assigned
};

class QorLgvCSTransTables {
public:
  static constexpr int MaxTables = 64;
  static QorLgvCSTransTableStruct _LgvCSTransTables[MaxTables];
  static int _LgvCSTransTablesNumber;

  // Stores a forward (inverse) table allocated with new[]; the cache owns it from then on, also when
  // the call fails. Cache index -1 makes a new entry named after a copy of fileName; another index
  // stores the table into that entry (replacing the one it had). Returns the cache index, or -1 when
  // the cache is full or the arguments are wrong. `assigned` (optional, copied) tells which forward
  // entries a file assigned; without it an entry holding 95 counts as unassigned.
  static int AddTransTable(char16_t* table, int size, const char* fileName, int cacheIndex,
                           const unsigned char* assigned = nullptr);
  static int AddTransTableInvers(QorLgvCSCode* table, int size, const char* fileName, int cacheIndex,
                                 const unsigned char* assigned = nullptr);

  // Index of the entry of that file name with both its tables (null and 0 when absent), or -1 with
  // every output cleared.
  static int IsExistTransTableFileName(const char* fileName, char16_t*& table, int& size, QorLgvCSCode*& tableInvers,
                                       int& inversSize);

  // Forward table from an inverse one: every assigned inverse entry u with legacy code c sets
  // table[c] = u; entries left alone keep their value. -1 when a code is beyond `size`. `assigned`
  // (optional, QorLgvCSAssignedBytes) receives the bits of the codes set.
  static int BuildTableFromTableInvers(const QorLgvCSCode* tableInvers, int inversSize, char16_t* table, int size,
                                       unsigned char* assigned = nullptr);
  // Inverse table from a forward one: every assigned forward entry c with value u sets
  // tableInvers[u] = c (both bytes); a single-byte code wins over a double-byte one, otherwise the
  // later code wins. An entry is assigned when its bit is set in `assigned`, or, without the map, when
  // it does not hold 95. -1 when a value is beyond `inversSize`.
  static int BuildTableInversFromTable(const char16_t* table, int size, QorLgvCSCode* tableInvers, int inversSize,
                                       const unsigned char* assigned = nullptr);

  // Frees every table and name of the cache.
  ~QorLgvCSTransTables();
};

// ---------------------------------------------------------------------------------------------------
// Reading of the code-page and font-code files.
//
// The files are found through the environment variable "QorReffilesPath", a list of folders separated
// by ";" (read once it is set, at most 1023 characters): in each folder, in order,
// "NLS/codepage/<name>.codepage", then "NLS/fontcode/<name>.fontcode". A file holds any lines, a line
// beginning "*START CP*", two lines that are skipped, one line per assignment with two hexadecimal
// numbers (legacy code, then UCS-2 value) and a line beginning "*END CP*". A file cut short, a line
// that is not an assignment, a code beyond the table or a value beyond UCS-2 fails the read.
//
// Tables are cached under the file name; the table of a double-byte code set merged with the single-
// byte part of its partner is cached under "<file>+<partner file>" (code sets sharing a double-byte
// file with different partners keep their own tables). A double-byte code set without a partner
// takes its single-byte part from its own file. A file is always read into a forward table; the
// inverse table is derived from it (a single-byte code wins over a double-byte one of the same
// character, otherwise the higher code), whichever of the two is asked for first.
class QorLgvCSFile {
public:
  // Forward table of a code-set number (a double-byte number gets the single-byte part of its
  // partner's national code set), or of a file of the file table. 1 with the table, its size and its
  // cache index; 0 otherwise.
  static int ReadLgvCSFile(int number, char16_t*& table, int& size, int& cacheIndex);
  static int ReadLgvCSFile(const char* file, char16_t*& table, int& size, int& cacheIndex);
  // Inverse table of a code-set number.
  static int ReadLgvCSFile(int number, QorLgvCSCode*& table, int& size, int& cacheIndex);

private:
  static int LoadLgvCSFile(const char* name, std::ifstream*& stream);
  static int ReadLgvCSFileStream(std::istream* stream, int size, char16_t* table, unsigned char* assigned);
  static int ReadNumber(int number, char16_t** forward, QorLgvCSCode** inverse, int& size, int& cacheIndex);
  static int ReadFile(const char* file, int type, int partner, char16_t** forward, QorLgvCSCode** inverse, int& size,
                      int& cacheIndex);
};
#pragma GCC visibility pop
