// Translation context of the legacy-convention routines and the conversions it drives.
#include "LegacyDataAdmin/QorLgvCSInstance.h"
#include "LegacyDataAdmin/QorLgvRoutines.h"
#include "LegacyModel/LgvProcedural.h"
#include "QorLgvRealFormat.h"
#include "QorLgvTrcContext.h"

#include <cstring>
#include <vector>

// Shared by the whole process and without a lock: trcinit or trccuvlgvinit fills it and the
// conversion routines then read it, so a new initialisation changes every later call. Before the
// first one it is all zero: both orders are unset and nothing is swapped.
QorLgvTrcContext QorLgvContext = {};

namespace {
constexpr int UCS2CodeSet = 120;

QorLgvModelAccess DefaultModel;
// Hook object for tracing, copying and record access. It is never null, so the routines use it
// without a test.
QorLgvModelAccess* Model = &DefaultModel;

// An order other than 1 or 2 on either side counts as no difference, so the values keep their
// bytes.
bool OrdersDiffer()
{
  const QorLgvTrcContext& c = QorLgvContext;
  return (c.SourceOrder == 1 || c.SourceOrder == 2) && (c.TargetOrder == 1 || c.TargetOrder == 2) &&
         c.SourceOrder != c.TargetOrder;
}

bool Reading() { return QorLgvContext.Direction != QorLgvToLegacy; }

template <int Size>
void Swap(void* values, int count)
{
  // Goes through memcpy because the values may lie at any address.
  auto* p = static_cast<unsigned char*>(values);
  for (int k = 0; k < count; ++k, p += Size) {
    if constexpr (Size == 2) {
      std::uint16_t w;
      std::memcpy(&w, p, 2);
      w = __builtin_bswap16(w);
      std::memcpy(p, &w, 2);
    } else if constexpr (Size == 4) {
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      w = __builtin_bswap32(w);
      std::memcpy(p, &w, 4);
    } else {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      w = __builtin_bswap64(w);
      std::memcpy(p, &w, 8);
    }
  }
}

// Decides State 0. Code set, real format and byte order must all match; text alone being equal
// gives only State 2.
bool Agree(const QorLgvTrcContext& c)
{
  return c.SourceCodeSet == c.TargetCodeSet && c.SourceFormat == c.TargetFormat && c.SourceOrder == c.TargetOrder;
}

// A number outside the table gives 0, the same as a set that cannot be converted.
int TypeOf(int codeSet)
{
  const QorLgvTrcCodeSet* e = QorLgvTrcFind(codeSet);
  return e ? e->Type : 0;
}

// Character field translated in place by the context.
int TranslateField(char* text, int length)
{
  // Source and destination are the same field with the same length. The length is this function's
  // own copy, so a change made by the conversion does not reach the caller, who sees only the
  // return code.
  int status = 0;
  return trctrc(text, length, text, length, status, 0, 0);
}

// Reals of the context's formats, in place. Values are converted in the running system's byte order:
// after the swap when reading legacy data, before it when writing.
void ConvertReals(void* values, int count, int size)
{
  const QorLgvTrcContext& c = QorLgvContext;
  using QorLgvReal::Swap;
  // With IBM data stored most significant byte first, reading swaps and then converts, while
  // writing converts and then swaps. The opposite order would take exponent and fraction from the
  // wrong bytes.
  const Swap swap = !OrdersDiffer() ? Swap::None : Reading() ? Swap::Before : Swap::After;
  if (c.SourceFormat == 1 && c.TargetFormat == 2)
    (size == 4 ? QorLgvReal::IbmToIeee4Array : QorLgvReal::IbmToIeee8Array)(values, count, swap);
  else if (c.SourceFormat == 2 && c.TargetFormat == 1)
    (size == 4 ? QorLgvReal::IeeeToIbm4Array : QorLgvReal::IeeeToIbm8Array)(values, count, swap);
  else if (swap != Swap::None)
    (size == 4 ? QorLgvReal::SwapArray4 : QorLgvReal::SwapArray8)(values, count);
}

template <int Size>
int ConvertIntegers(void* values, int count, void* copy)
{
  // The hook sees the values as they arrive, before any swap.
  Model->Debug("I", values, count > 0 ? count * Size : 0);
  if (count <= 0 || !values) return 0;
  std::size_t bytes = static_cast<std::size_t>(count) * Size;
  // The copy holds the current side's byte order in both directions: it is taken before the swap
  // when writing and after it when reading. memmove allows the two areas to overlap.
  if (!Reading() && copy) std::memmove(copy, values, bytes);
  if (OrdersDiffer()) Swap<Size>(values, count);
  if (Reading() && copy) std::memmove(copy, values, bytes);
  return 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
QorLgvModelAccess::~QorLgvModelAccess() = default;

void QorLgvModelAccess::Rewind()
{
  int mode = 1, argument = 0;
  Igraplus(mode, argument);
}

int QorLgvModelAccess::NextRecord(QorLgvModelRecord& record)
{
  // Cleared first so that nothing of the preceding record remains in the fields.
  record = QorLgvModelRecord();
  std::int32_t count = 0;
  if (!QorLgvNextRawRecord(&record.Element, &record.Type, &record.Data, &count, &record.LeadWord)) return 0;
  record.Length = count;
  return 1;
}

int QorLgvModelAccess::WriteRecord(const QorLgvModelRecord& record, const std::int32_t* data)
{
  // The length is taken from the record, so data must hold at least record.Length words.
  std::int32_t type = record.Type, count = record.Length;
  return QorLgvWriteRawRecord(&record.Element, &type, data, &count);
}

void QorLgvModelAccess::Igraplus(int& mode, int& argument)
{
  std::int32_t m = mode, a = argument;
  (void)igraplus(&m, &a);
}
// Does nothing by default; a replacement set with QorLgvSetModelAccess can trace each field here.
void QorLgvModelAccess::Debug(const char*, const void*, int) {}
// Returns 1 for a negative length or for a null pointer with something to copy; a length of zero
// succeeds even with null pointers. Source and destination may be the same field, as when
// TranslateField calls trctrc.
int QorLgvModelAccess::Copy(const char* source, int length, char* destination)
{
  if (length < 0 || (length > 0 && (!source || !destination))) return 1;
  if (length > 0) std::memmove(destination, source, static_cast<std::size_t>(length));
  return 0;
}

// The object is not owned and must outlive its use; null goes back to the default one.
void QorLgvSetModelAccess(QorLgvModelAccess* access) { Model = access ? access : &DefaultModel; }
QorLgvModelAccess& QorLgvGetModelAccess() { return *Model; }

// ---------------------------------------------------------------------------------------------------
int trcinit(int& codeSet, int& realFormat, int& integerOrder, int& state, int& status)
{
  // Everything is set for reading first: the target is UCS-2, IEEE reals and least significant
  // byte first. The code set is not checked here but at each trctrc call.
  QorLgvTrcContext& c = QorLgvContext;
  c.Marker = 100;
  c.Direction = QorLgvToCurrent;
  c.SourceCodeSet = codeSet;
  c.SourceFormat = realFormat;
  c.SourceOrder = integerOrder;
  c.TargetCodeSet = UCS2CodeSet;
  c.TargetFormat = 2;
  c.TargetOrder = 2;
  c.State = 1;
  status = 0;
  // The session must be initialised before its code set number is asked for.
  initsess();
  int session = 0;
  getsessnum(session);
  // For these sets text stays as it is, so the target takes the source's number and trctrc only
  // copies.
  if (codeSet == 59 || codeSet == UCS2CodeSet || codeSet == session) {
    c.TargetCodeSet = codeSet;
    c.State = 2;
  }
  // Overrides State 2 when the numbers match too. Code set 59 with format 2 and order 2 gives 0;
  // with order 1 it stays 2, and text is copied while integers are still swapped.
  if (Agree(c)) c.State = 0;
  state = c.State;
  return 0;
}

int trccuvlgvinit(int& codeSet, int& realFormat, int& integerOrder, int& state, int& status)
{
  QorLgvTrcContext& c = QorLgvContext;
  c.Marker = 100;
  c.Direction = QorLgvToLegacy;
  c.DoubleByteSession[0] = c.DoubleByteSession[1] = 0;
  c.SourceCodeSet = UCS2CodeSet;
  c.SourceFormat = 2;
  c.SourceOrder = 2;
  int target = 0;
  // The generic sets 1 and 2 are replaced by a national one before anything is compared, so the
  // session tests below work on the real target.
  trcqz(codeSet, target);
  c.TargetCodeSet = target;
  c.TargetFormat = realFormat;
  c.TargetOrder = integerOrder;
  c.State = 1;
  status = 0;
  initsess();
  int session = 0, type = 0;
  getsessnum(session);
  getsesstype(type);
  bool isoSessionTarget =
      target == 82 || target == 81 || target == 80 || target == 33 || target == 65 || target == 61 || target == 60;
  if ((session == 59 && isoSessionTarget) || (type == 1 && session == target)) {
    // The source is renamed to the target, which makes trctrc copy the text and lets Agree succeed
    // if formats and orders match as well.
    c.SourceCodeSet = target;
    c.State = 2;
  }
  if (Agree(c)) c.State = 0;
  // Set apart from State: it depends only on a double-byte session (33 or 80 to 82) that differs
  // from the target.
  if (session != target && (session == 33 || (session >= 80 && session <= 82)))
    c.DoubleByteSession[0] = c.DoubleByteSession[1] = 1;
  state = c.State;
  return 0;
}

int cvtinit(int& markWord, int& kind, int& integerOrder, int& state, int& status)
{
  int codeSet = 0, realFormat = 0;
  // A bad kind returns before trcinit, leaving the context as it was.
  if (trcitm(kind, markWord, codeSet, realFormat, status)) return 1;
  return trcinit(codeSet, realFormat, integerOrder, state, status);
}

// Refines the code set from the model's records before the context is set up. The scan needs the
// code set from the mark word, and trcinit needs the result of the scan, so the order matters.
int verlng(int& markWord, int& kind, int& integerOrder, int& state, int& status)
{
  state = 0;
  status = 0;
  int codeSet = 0, realFormat = 0;
  if (trcitm(kind, markWord, codeSet, realFormat, status)) return 1;
  initsess();
  int language = 0;
  getsesslang(language);

  Model->Rewind();
  QorLgvModelRecord record;
  while (Model->NextRecord(record)) {
    // Record types from 128 up and records without data are passed over, which also makes reading
    // the first word valid.
    if (record.Type >= 128 || !record.Data || record.Length < 1) continue;
    if (record.LeadWord == 0) continue;
    std::uint32_t first = static_cast<std::uint32_t>(record.Data[0]);
    // The word is in the data's byte order and is brought to native order before its bits are
    // tested.
    if (integerOrder == 1) first = __builtin_bswap32(first);
    bool marked = (first & 0x40) != 0;
    if (!marked) {
      // The low six bits pick a specific set, but only while the code set is still a generic one.
      // Starting from 1, a value of 3 gives 15, and later records cannot change it again: the
      // first match wins.
      switch (first & 0x3F) {
        case 1:
          codeSet = codeSet == 1 ? 12 : codeSet == 3 ? 13 : codeSet;
          break;
        case 2:
          codeSet = codeSet == 1 ? 14 : codeSet;
          break;
        case 3:
          codeSet = codeSet == 1 ? 15 : codeSet;
          break;
        case 4:
          codeSet = codeSet == 1 ? 82 : codeSet;
          break;
        default:
          break;
      }
    }
    if (language != 0 && marked) {
      // Works on a copy, so the record's own data stays unchanged. Bit 0x40 is cleared in native
      // order and the word is put back in the data's order before it is written.
      std::vector<std::int32_t> copy(record.Data, record.Data + record.Length);
      std::uint32_t cleared = first & ~0x40u;
      if (integerOrder == 1) cleared = __builtin_bswap32(cleared);
      copy[0] = static_cast<std::int32_t>(cleared);
      // A failed write ends the scan without calling trcinit, so the context keeps its earlier
      // contents.
      if (Model->WriteRecord(record, copy.data()) != 0) return 1;
    }
  }
  return trcinit(codeSet, realFormat, integerOrder, state, status);
}

void cvtoolw(int markWord, int kind, int integerOrder, int& state, int& status)
{
  // Set beforehand so that the early returns report failure; verlng sets its own status
  // afterwards.
  status = 1;
  if ((kind != 1 && kind != 2) || (integerOrder != 1 && integerOrder != 2)) return;
  int mode = 1, argument = 0;
  Model->Igraplus(mode, argument);
  verlng(markWord, kind, integerOrder, state, status);
}

void cvtcuvlgv(int codeSet, int realFormat, int integerOrder, int& state, int& status)
{
  status = 1;
  if (!QorLgvCSTableDefinition::IsAvailable(codeSet)) return;
  // The real format must suit the code set: IBM reals (1) with an EBCDIC base, IEEE (2) with any
  // other. Other pairs are refused with status 1 and the context stays unchanged.
  int expected = QorLgvCSTableDefinition::GetBaseFromNum(codeSet) == QorLgvCSEBCDIC ? 1 : 2;
  if (realFormat != expected || (integerOrder != 1 && integerOrder != 2)) return;
  trccuvlgvinit(codeSet, realFormat, integerOrder, state, status);
}

int cvtoolu(void* buffer)
{
  if (!buffer) return 1;
  // The caller's buffer must have room for the 55 bytes of the packed context.
  std::memcpy(buffer, &QorLgvContext, sizeof QorLgvContext);
  return 0;
}

// ---------------------------------------------------------------------------------------------------
int trctrc(char* source, int& sourceLength, char* destination, int& destinationLength, int& status, int, int)
{
  QorLgvTrcContext& c = QorLgvContext;
  status = 0;
  int check = 0;
  // Local copies, because the routines called below take references and the context should not be
  // changed through them.
  int sourceCodeSet = c.SourceCodeSet, targetCodeSet = c.TargetCodeSet;
  if (trcver(sourceCodeSet, check) || trcver(targetCodeSet, check)) {
    status = QorLgvTrcInvalidCodeSet;
    return 1;
  }
  if (c.State == 2) {
    // Set in advance for the ways a plain copy can fail: a negative length, a destination shorter
    // than the source or a failing Copy. State 0 has no branch here; cvtcrc and crcabe return
    // before they get this far.
    status = QorLgvTrcInvalidArgument;
    if (destinationLength >= sourceLength && sourceLength >= 0 && Model->Copy(source, sourceLength, destination) == 0) {
      status = 0;
      return 0;
    }
    return 1;
  }
  if (Reading()) {
    // Reading converts only into UCS-2, and writing below only out of it; another pair is reported
    // as an unsupported direction.
    if (c.TargetCodeSet != UCS2CodeSet) {
      status = QorLgvTrcUnsupportedDirection;
      return 1;
    }
    int type = TypeOf(c.SourceCodeSet);
    // Only single-byte and double-byte sets go to the conversion routine; this also stops sets
    // valid by number but of type 0.
    if (type != 1 && type != 2) {
      status = QorLgvTrcInvalidArgument;
      return 1;
    }
    return trcodew(sourceCodeSet, targetCodeSet, source, sourceLength, destination, destinationLength, status) ? 1 : 0;
  }
  if (c.SourceCodeSet != UCS2CodeSet) {
    status = QorLgvTrcUnsupportedDirection;
    return 1;
  }
  int type = TypeOf(c.TargetCodeSet);
  if (type != 1 && type != 2) {
    status = QorLgvTrcInvalidArgument;
    return 1;
  }
  return trccuvlgvodew(sourceCodeSet, targetCodeSet, source, sourceLength, destination, destinationLength, status) ? 1
                                                                                                                   : 0;
}

int cvtbyte(void* data, int& byteCount)
{
  // Raw bytes have neither order nor code set, so only the hook is called.
  Model->Debug("L", data, byteCount);
  return 0;
}

int cvtunused(void* data, int& byteCount)
{
  Model->Debug("*", data, byteCount);
  return 0;
}

int cvtcoc(char* text, int& length)
{
  if (length <= 0 || !text) return 1;
  Model->Debug("C", text, length);
  int sourceBase = 0, targetBase = 0, status = 0;
  int sourceCodeSet = QorLgvContext.SourceCodeSet, targetCodeSet = QorLgvContext.TargetCodeSet;
  if (trcbas(sourceCodeSet, sourceBase, status) || trcbas(targetCodeSet, targetBase, status)) return 1;
  // Text is translated only from an EBCDIC set to one that is not. In other cases it stays
  // unchanged and the call still succeeds.
  if (sourceBase == QorLgvCSEBCDIC && targetBase != QorLgvCSEBCDIC) return TranslateField(text, length);
  return 0;
}

int cvtcos(char* text, int& length) { return cvtcoc(text, length); }

int cvtcrc(char* text, int& length)
{
  if (length <= 0 || !text) return 1;
  // Checked before the hook, so only fields about to be translated are traced. States 0 and 2
  // leave the text in place and count as success.
  if (QorLgvContext.State != 1) return 0;
  Model->Debug("C", text, length);
  return TranslateField(text, length);
}

// Same as cvtcrc without the trace; the first argument is ignored.
int crcabe(int&, char* text, int& length)
{
  if (length <= 0 || !text) return 1;
  if (QorLgvContext.State != 1) return 0;
  return TranslateField(text, length);
}

int cvti2(void* values, int& count, void* copy) { return ConvertIntegers<2>(values, count, copy); }
int cvti4(void* values, int& count, void* copy) { return ConvertIntegers<4>(values, count, copy); }

int cvtr4(void* values, int& count)
{
  // A negative count is shown to the hook as length 0.
  Model->Debug("R", values, count > 0 ? count * 4 : 0);
  if (count > 0 && values) ConvertReals(values, count, 4);
  return 0;
}

int cvtr8(void* values, int& count)
{
  Model->Debug("R", values, count > 0 ? count * 8 : 0);
  if (count > 0 && values) ConvertReals(values, count, 8);
  return 0;
}

// Swaps whatever the context says, unlike cvti2, which does so only when the two orders differ.
int swapi2(void* values, int& count)
{
  if (values && count > 0) Swap<2>(values, count);
  return 0;
}

int swapi4(void* values, int& count)
{
  if (values && count > 0) QorLgvReal::SwapArray4(values, count);
  return 0;
}

int swapr8(void* values, int& count)
{
  if (values && count > 0) QorLgvReal::SwapArray8(values, count);
  return 0;
}

namespace {
// Kept out of line so that trans4 stays small for common values. A direction other than 0 or 1
// leaves the value alone and returns 0.
__attribute__((noinline)) int Trans4AnyValue(std::uint32_t& value, int direction, int& status)
{
  status = 0;
  if (direction == 1)
    value = QorLgvReal::IeeeToIbm4Any(value, status);
  else if (direction == 0)
    value = QorLgvReal::IbmToIeee4Any(value, status);
  return status ? 1 : 0;
}
} // namespace

int trans4(std::uint32_t& value, int& direction, int& status)
{
  // Common values here, everything else (and other directions) in one call.
  const std::uint32_t v = value;
  const int d = direction;
  if (d == 1) {
    // The same test as inside IeeeToIbm4, so that function takes its short path and its status is
    // known to be 0.
    if (__builtin_expect(((v >> 23) & 0xFF) - 1 < 254, 1)) {
      int s;
      value = QorLgvReal::IeeeToIbm4(v, s);
      status = 0;
      return 0;
    }
  } else if (d == 0) {
    const std::uint32_t fraction = v & 0xFFFFFF;
    // The | 1 keeps the leading-zero count defined for a zero fraction, which the next test then
    // sends to the general form.
    const int e = 4 * static_cast<int>((v >> 24) & 0x7F) - 130 - (__builtin_clz(fraction | 1) - 8);
    // A single & evaluates both conditions and leaves one branch to predict.
    if (__builtin_expect((fraction >= 0x100000) & (static_cast<unsigned>(e - 1) < 254u), 1)) {
      int s;
      value = QorLgvReal::IbmToIeee4(v, s);
      status = 0;
      return 0;
    }
  }
  return Trans4AnyValue(value, d, status);
}

int trans8(std::uint64_t& value, int& direction, int& status)
{
  status = 0;
  if (direction == 1)
    value = QorLgvReal::IeeeToIbm8(value, status);
  else if (direction == 0)
    value = QorLgvReal::IbmToIeee8(value, status);
  // A return of 1 does not mean the value was left alone: an unnormalised IBM number gives status
  // 4 but is converted all the same.
  return status ? 1 : 0;
}

int power(double& result, double& base, int& exponent)
{
  if (exponent < 0) {
    result = 0;
    return 1;
  }
  // Local copies allow result and base to be the same variable. An exponent of 0 gives 1.0 for any
  // base.
  double r = 1.0, b = base;
  // Squares the base once per bit of the exponent and multiplies in the squares whose bit is set:
  // exponent 5 (binary 101) takes b and b^4. The last squaring is not used, so its overflow cannot
  // spoil the result.
  for (int e = exponent; e > 0; e >>= 1) {
    if (e & 1) r *= b;
    b *= b;
  }
  result = r;
  return 0;
}
