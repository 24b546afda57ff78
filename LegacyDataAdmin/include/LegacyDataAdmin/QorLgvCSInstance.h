#pragma once
// Conversion of texts between legacy code sets and the current generation's texts.
//
// Legacy bytes (single-byte, double-byte, EBCDIC double-byte stretches between SO 0x0E and SI 0x0F)
// become UCS-2 through a forward table and on to QorUnicodeString or the platform's narrow text
// (UTF-8); UCS-2 goes back through an inverse table. The conversion state below is process-wide and
// set by every conversion: one conversion at a time, from one thread.
#pragma GCC visibility push(default)
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include <string>

class QorUnicodeString;

inline constexpr unsigned char QorLgvCSShiftOut = 0x0E; // SO: a double-byte stretch starts
inline constexpr unsigned char QorLgvCSShiftIn = 0x0F;  // SI: it ends

class QorLgvCSInstance {
public:
  // Tables in use.
  static char16_t* _TransTable;
  static int _TransTableSize;
  static int _TransTableRank;
  static QorLgvCSCode* _TransTableInvers;
  static int _TransTableInversSize;
  // 1 single-byte, 2 double-byte source code set.
  static int _LgvCSSRCNByteMax;
  // QorLgvCSEBCDIC, QorLgvCSASCII or QorLgvCSISO.
  static int _LgvCSSRCBaseCoding;
  // Non-zero: characters above U+007E made from single bytes become "_" ...
  static int _ISO646Only;
  // ... except half-width katakana (U+FF61 to U+FF9F) when this is set too.
  static int _LgvCSKeepKATAKANA;
  // 1: characters that need two legacy bytes are written as the single-byte "_".
  static int _NODBCS;

  // Legacy text (ended by a zero byte) of a file of the file table to a Unicode string. 1 on success
  // (an empty text included); 0 with an empty result otherwise.
  static int ConvertLgvTextToUnicodeText(const char* file, const char* text, QorUnicodeString& result);
  // The reverse: a Unicode string (up to its first zero character) to the legacy bytes of a file of
  // the file table. Characters the file does not assign become "_" (U+FF3F for a stretch of
  // double-byte characters); a double-byte text of an EBCDIC-based file is put between SO and SI. A
  // text mixing single-byte and double-byte characters fails. 1 on success; 0 with an empty result.
  static int ConvertUnicodeTextToLgvText(const char* file, const QorUnicodeString& text, std::string& result);

  // The same two conversions into a buffer of the caller, for bulk work: count bytes of legacy text
  // (up to a zero byte) into at least count UCS-2 units, and count UCS-2 units (up to a zero unit) into
  // at least 2 x count + 2 bytes; length gets the units or bytes written.
  static int ConvertLgvTextToUCS2(const char* file, const char* text, int count, char16_t* output, int& length);
  static int ConvertUCS2ToLgvText(const char* file, const char16_t* text, int count, char* output, int& length);

  // Fixed-length texts: output must hold outputLength + 1 bytes. Each run of non-zero bytes of the
  // text is converted and written after what the previous run wrote, every zero byte of the text
  // leaving one blank; the rest of the output stays blank. What does not fit in the room left is cut
  // before the first character (or double-byte pair) that does not fit whole. Output[outputLength]
  // gets a terminating zero. 1 on success, 0 on failure (partial output may remain).
  // Legacy bytes of code set codeSet to narrow text:
  static int ConvertLgvTextToCuvText(int codeSet, const char* text, int textLength, char*& output, int outputLength);
  // Narrow text to legacy bytes of code set codeSet (blanks 0x40 for EBCDIC-based code sets; a
  // double-byte run of an EBCDIC-based code set is written between SO and SI; a double-byte run
  // meeting an odd room left fails):
  static int ConvertCuvTextToLgvText(int codeSet, const char* text, int textLength, char*& output, int outputLength);

private:
  static int LgvCStoUCS2(const unsigned char* bytes, int count, std::u16string& result, int& length);
  static int UCS2toLgvCS(const char16_t* text, int count, std::string& result, int& length, int& mode);
  // Into buffers of count units (count x 2 bytes).
  static int LgvCStoUCS2(const unsigned char* bytes, int count, char16_t* result, int& length);
  static int UCS2toLgvCS(const char16_t* text, int count, char* result, int& length, int& mode);
  // Tables and state of a file of the file table: 1 when ready.
  static int UseFile(const char* file, bool inverse);
  static int FindSubString(const char*& text, int& remaining, int& skipped);
};

// The code set of the running session, taken from the locale of the calling thread (the process's
// locale from the environment when the thread runs under the "C" locale) and mapped onto the names of
// the session table.
class QorCuvCSSession {
public:
  static wchar_t _CuvCSName[17]; // name of the session table's row, at most 16 characters
  static int _CuvCSLgvNum;       // legacy code-set number
  static int _CuvCSType;         // 1 single-byte, 2 double-byte session
  static int _CuvCSLang;         // 0 Western, 1 Japanese, 2 Korean, 3 traditional, 4 simplified Chinese
  static int _CuvCSKeepKATAKANA;

  // Computes the session once per process; later calls do nothing.
  static void InitSession();
  static int GetSessionLgvNum();
  static int GetSessionType();
  static int GetSessionLang();
  static int GetIsKeepKATAKANA();
  // 1 (and the session keeps katakana) when the session is number 33 and codeSet 3, 10, 25, 31 or 45.
  static int IsKeepKATAKANA(int codeSet);

  // Name of the session-table row of a locale's code-set name (as nl_langinfo(CODESET) gives it, or
  // already a row's name), null when no row stands for it.
  static const char* SessionName(const char* codeset);
  // Number, type and language of the row of that name (exact comparison): 1, or 0 when none.
  static int FindSession(const char* name, int& number, int& type, int& language);
  // Sets the session from a locale's code-set name ("ISO646", 59, 1, 0 when no row stands for it).
  static void SetSession(const char* codeset);
};
#pragma GCC visibility pop
