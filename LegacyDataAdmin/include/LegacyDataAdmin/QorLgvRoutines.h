#pragma once
// Entry points of the legacy calling convention: every argument by reference, 32-bit integers, texts
// as byte buffers with a separate length; a status argument and an int result (0 success, 1 failure).
//
// One process-wide translation context tells how data read from, or written to, legacy model data
// is converted: code set of the characters, floating-point format (1 IBM hexadecimal, 2 IEEE 754) and
// integer byte order (1 most significant byte first, 2 least significant first) on both sides. The
// running system is code set 120 (UCS_2), format 2, order 2. Not re-entrant: one thread at a time.
#pragma GCC visibility push(default)
#include <cstdint>

// Status codes of the routines.
enum : int { QorLgvTrcInvalidCodeSet = 745, QorLgvTrcUnsupportedDirection = 746, QorLgvTrcInvalidArgument = 747 };

// One record of the current legacy model, as the routines see it.
struct QorLgvModelRecord {
  int Type = 0;                 // record type
  std::int32_t* Data = nullptr; // first data word
  int Length = 0;               // data words
  std::int32_t LeadWord = 0;    // the data word two places before the first one
  std::int32_t Element = 0;     // the element holding the record (legacy-model store)
  void* Handle = nullptr;       // another model library's own reference to the record
};

// The legacy-model library the routines rely on. The default is the legacy-model store: the records of the
// current model (opened through the store, e.g. a "model" document), its positioning call igraplus and its
// record writing; it copies with memmove and ignores the debug hook. A host may install another.
class QorLgvModelAccess {
public:
  virtual ~QorLgvModelAccess();
  // Record walk of the current model: Rewind, then NextRecord until it answers 0.
  virtual void Rewind();
  virtual int NextRecord(QorLgvModelRecord& record);
  // Writes the data words of a record back: 0 on success.
  virtual int WriteRecord(const QorLgvModelRecord& record, const std::int32_t* data);
  // The model-positioning call made before a model is scanned.
  virtual void Igraplus(int& mode, int& argument);
  // Debug hook: data handed over with a kind letter ("L", "*", "C", "I", "R").
  virtual void Debug(const char* kind, const void* data, int byteCount);
  // The legacy copy routine: copies length bytes, 0 on success.
  virtual int Copy(const char* source, int length, char* destination);
};

// Installs the model library (null: the default). The caller keeps ownership.
void QorLgvSetModelAccess(QorLgvModelAccess* access);
QorLgvModelAccess& QorLgvGetModelAccess();

extern "C" {
// Code-set conversion of one text.
// trcodew: legacy code set `source` to narrow text (target must be 120); trccuvlgvodew: narrow text
// (source must be 120) to legacy code set `target`. Status 1 length <= 0, 2 destination too short,
// 3 wrong source/target, 4 conversion failed (destination blanked); 0 on success.
int trcodew(int& source, int& target, char* text, int& length, char* destination, int& destinationLength, int& status);
int trccuvlgvodew(int& source, int& target, char* text, int& length, char* destination, int& destinationLength,
                  int& status);

// Session.
int getqzdefaultcp(int& codePage);
int initsess();
int getsessnum(int& number);
int getsesstype(int& type);
int getsesslang(int& language);
int getsesskeepkatakana(int& codeSet);
int getsessintcoding(int& coding);

// Code sets and mark words (bit 0 kept, bits 1 to 15 the code-set number).
int trcver(int& codeSet, int& status);
int trcwmk(int& codeSet, int& markWord, int& status);
int trcrmk(int& markWord, int& codeSet, int& status);
int trcsbc(int& codeSet, int& singleByte, int& status);
int trcbas(int& codeSet, int& base, int& status);
int trcqz(int& codeSet, int& national);
int trcitm(int& kind, int& markWord, int& codeSet, int& realFormat, int& status);
int trcmti(int& codeSet, int& kind, int& realFormat, int& realFormatOut, int& markWord, int& status);

// Translation context.
int trcinit(int& codeSet, int& realFormat, int& integerOrder, int& state, int& status);
int trccuvlgvinit(int& codeSet, int& realFormat, int& integerOrder, int& state, int& status);
int cvtinit(int& markWord, int& kind, int& integerOrder, int& state, int& status);
int verlng(int& markWord, int& kind, int& integerOrder, int& state, int& status);
void cvtoolw(int markWord, int kind, int integerOrder, int& state, int& status);
void cvtcuvlgv(int codeSet, int realFormat, int integerOrder, int& state, int& status);
// Copies the 55-byte context into buffer.
int cvtoolu(void* buffer);

// Translation of one text by the context; the two trailing arguments are not used.
int trctrc(char* source, int& sourceLength, char* destination, int& destinationLength, int& status, int unused1,
           int unused2);

// Data conversion in place by the context.
int cvtbyte(void* data, int& byteCount);
int cvtunused(void* data, int& byteCount);
int cvtcoc(char* text, int& length);
int cvtcos(char* text, int& length);
int cvtcrc(char* text, int& length);
int crcabe(int& ignored, char* text, int& length);
int cvti2(void* values, int& count, void* copy);
int cvti4(void* values, int& count, void* copy);
int cvtr4(void* values, int& count);
int cvtr8(void* values, int& count);

// Byte order.
int swapi2(void* values, int& count);
int swapi4(void* values, int& count);
int swapr8(void* values, int& count);

// Floating-point format of one value, in place, as the native 32-bit (64-bit) word: direction 1 IEEE
// 754 to IBM hexadecimal, 0 IBM to IEEE, anything else no change. Status 0, or: 1 infinity, 2 NaN,
// 3 subnormal, 4 unnormalised IBM fraction, 5 underflow to zero, 6 subnormal result, 7 overflow to
// the largest value, 8 exponent lost while normalising. Result 0 when the status is 0, else 1.
int trans4(std::uint32_t& value, int& direction, int& status);
int trans8(std::uint64_t& value, int& direction, int& status);

// result = base ** exponent; exponent < 0 gives 0 and returns 1.
int power(double& result, double& base, int& exponent);
}
#pragma GCC visibility pop
