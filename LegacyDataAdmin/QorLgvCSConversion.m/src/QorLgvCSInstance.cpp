// Conversion between legacy bytes, UCS-2, Unicode strings and narrow texts.
#include "LegacyDataAdmin/QorLgvCSInstance.h"

#include "Kernbase/QorUnicodeString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// These statics are the parameters of the running conversion: the Convert methods set them,
// directly or through UseFile, and LgvCStoUCS2 and UCS2toLgvCS read them. Two conversions must
// therefore not overlap. The tables come from QorLgvCSFile and the table cache and are not freed
// here.
char16_t* QorLgvCSInstance::_TransTable = nullptr;
int QorLgvCSInstance::_TransTableSize = 0;
int QorLgvCSInstance::_TransTableRank = -1;
QorLgvCSCode* QorLgvCSInstance::_TransTableInvers = nullptr;
int QorLgvCSInstance::_TransTableInversSize = 0;
// Bytes per character, 1 or 2. Together with the base coding it selects the reader in LgvCStoUCS2.
int QorLgvCSInstance::_LgvCSSRCNByteMax = 1;
int QorLgvCSInstance::_LgvCSSRCBaseCoding = QorLgvCSISO;
int QorLgvCSInstance::_ISO646Only = 0;
int QorLgvCSInstance::_LgvCSKeepKATAKANA = 0;
// Set when a type 1 session writes to a double-byte code set: output is then one byte a character.
int QorLgvCSInstance::_NODBCS = 0;

namespace {
constexpr char16_t Failing = 0xFFFE;    // a legacy code mapped to it fails the conversion
// One bit above the char16_t range, so OR-ing several entries shows a failure in a single
// comparison.
constexpr std::uint32_t Fail = 0x10000; // mark of the per-conversion byte table

// Value of a single byte after the ISO 646 reduction.
char16_t Reduce(char16_t v)
{
  // With the reduction on, 0xE9 becomes "_" (0x5F), while the half-width katakana 0xFF71 stays if
  // katakana are kept. Values of double-byte pairs do not pass through here.
  if (QorLgvCSInstance::_ISO646Only && v > 0x7E &&
      !(QorLgvCSInstance::_LgvCSKeepKATAKANA && v >= 0xFF61 && v <= 0xFF9F))
    return 0x5F;
  return v;
}

// Single-byte text without shift characters or zero bytes: one lookup per byte in a table that folds
// the failing codes and the reduction in.
bool SingleBytes(const unsigned char* p, int count, char16_t* out, int& length, bool ebcdic)
{
  std::uint32_t map[256];
  const char16_t* forward = QorLgvCSInstance::_TransTable;
  for (int b = 0; b < 256; ++b) {
    char16_t v = forward[b];
    map[b] = v == Failing ? Fail : Reduce(v);
  }
  // Shift characters have no place in single-byte EBCDIC text, so they are made to fail like
  // unmapped codes.
  if (ebcdic) map[QorLgvCSShiftOut] = map[QorLgvCSShiftIn] = Fail;

  int i = 0;
  while (i + 8 <= count) {
    std::uint32_t v0 = map[p[i]], v1 = map[p[i + 1]], v2 = map[p[i + 2]], v3 = map[p[i + 3]];
    std::uint32_t v4 = map[p[i + 4]], v5 = map[p[i + 5]], v6 = map[p[i + 6]], v7 = map[p[i + 7]];
    // A failing byte somewhere in the block: i stays at the block's start and the loop below runs
    // into the byte and returns false.
    if ((v0 | v1 | v2 | v3 | v4 | v5 | v6 | v7) > 0xFFFF) break;
    out[i] = static_cast<char16_t>(v0);
    out[i + 1] = static_cast<char16_t>(v1);
    out[i + 2] = static_cast<char16_t>(v2);
    out[i + 3] = static_cast<char16_t>(v3);
    out[i + 4] = static_cast<char16_t>(v4);
    out[i + 5] = static_cast<char16_t>(v5);
    out[i + 6] = static_cast<char16_t>(v6);
    out[i + 7] = static_cast<char16_t>(v7);
    i += 8;
  }
  for (; i < count; ++i) {
    std::uint32_t v = map[p[i]];
    if (v == Fail) return false;
    out[i] = static_cast<char16_t>(v);
  }
  length = i;
  return true;
}

// Double-byte text of an EBCDIC-based code set: double-byte stretches stand between SO and SI.
bool ShiftedBytes(const unsigned char* p, int count, char16_t* out, int& length)
{
  // For SO, 42, C1, SI, 81 the loop enters the double-byte state, looks up index 0x42C1, leaves
  // the state at SI, and the tail reads 81 as a single byte: two units in all.
  const char16_t* forward = QorLgvCSInstance::_TransTable;
  int n = 0;
  bool dbcs = false;
  auto single = [&](unsigned char b) {
    char16_t v = forward[b];
    if (v == Failing) return false;
    out[n++] = Reduce(v);
    return true;
  };
  int i = 0;
  bool ended = false;
  // Two bytes are examined at a time, but outside a stretch only the first is consumed. A last
  // lone byte is left to the code after the loop.
  while (count - i >= 2 && !ended) {
    unsigned char b1 = p[i], b2 = p[i + 1];
    if (!dbcs) {
      if (b1 == 0)
        ended = true;
      else if (b1 == QorLgvCSShiftOut)
        dbcs = true, ++i;
      else if (b1 == QorLgvCSShiftIn)
        return false;
      else if (!single(b1))
        return false;
      else
        ++i;
      continue;
    }
    if (b1 == 0) return false;
    // Inside a stretch a zero may only follow the closing SI; after another byte it would be half
    // a pair.
    if (b2 == 0) {
      if (b1 != QorLgvCSShiftIn) return false;
      dbcs = false;
      ended = true;
      continue;
    }
    if (b1 == QorLgvCSShiftOut) return false;
    if (b1 == QorLgvCSShiftIn) {
      dbcs = false;
      ++i;
      continue;
    }
    // The first byte is the high half of the index. An unassigned pair keeps its table value here,
    // unlike in PairedBytes.
    char16_t v = forward[(b1 << 8) | b2];
    if (v == Failing) return false;
    out[n++] = v;
    i += 2;
  }
  if (!ended && i < count && p[i] != 0) {
    // One byte is left over. Outside a stretch it must be an ordinary character, inside one it can
    // only be the closing SI.
    unsigned char b = p[i];
    if (!dbcs) {
      if (b == QorLgvCSShiftOut || b == QorLgvCSShiftIn || !single(b)) return false;
    } else if (b == QorLgvCSShiftIn)
      dbcs = false;
    else
      return false;
  }
  if (dbcs) // a stretch left open
    return false;
  length = n;
  return true;
}

// Double-byte text without shift characters: a pair whose code is unassigned is read as a single
// byte followed by the next one.
bool PairedBytes(const unsigned char* p, int count, char16_t* out, int& length)
{
  const char16_t* forward = QorLgvCSInstance::_TransTable;
  int n = 0;
  int i = 0;
  auto single = [&](unsigned char b) {
    char16_t v = forward[b];
    if (v == Failing) return false;
    out[n++] = Reduce(v);
    return true;
  };
  // For 41 88 9F, if 0x4188 is unassigned, 41 is read alone and the scan resumes at 88, so 0x889F
  // is tried as the next pair.
  while (count - i >= 2 && p[i] != 0 && p[i + 1] != 0) {
    char16_t v = forward[(p[i] << 8) | p[i + 1]];
    if (v == Failing) return false;
    if (v == QorLgvCSUnassigned) {
      if (!single(p[i])) return false;
      ++i;
    } else {
      out[n++] = v;
      i += 2;
    }
  }
  // An odd last byte is read as a single character.
  if (i < count && p[i] != 0 && !single(p[i])) return false;
  length = n;
  return true;
}

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the longest prefix of UTF-8 text, at most room bytes, that ends on a character boundary.
int WholeCharacters(const char* text, int length, int room)
{
  // Otherwise text[room] exists and is the first byte cut off; while it continues a character the
  // cut moves back. For 61 C3 A9 with room 2, A9 is a continuation and C3 is not, so the answer is
  // 1.
  if (length <= room) return length;
  int n = room;
  while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n]))) --n;
  return n;
}
} // namespace

// Needs the table, byte count and base coding set beforehand, and room for count units in result.
// On failure length is 0, though result may already be partly overwritten.
int QorLgvCSInstance::LgvCStoUCS2(const unsigned char* bytes, int count, char16_t* result, int& length)
{
  length = 0;
  if (!bytes || !result || count < 0 || (_LgvCSSRCNByteMax != 1 && _LgvCSSRCNByteMax != 2) || !_TransTable) return 0;
  int needed = _LgvCSSRCNByteMax == 2 ? QorLgvCSDoubleByteSize : QorLgvCSSingleByteSize;
  // The readers index the table without bounds checks, so its size must be settled here.
  if (_TransTableSize < needed) return 0;
  // Nothing past the terminating zero is read: the text may end at the end of its memory.
  count = static_cast<int>(::strnlen(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
  bool ok;
  if (count == 0)
    ok = true;
  else if (_LgvCSSRCNByteMax == 1)
    ok = SingleBytes(bytes, count, result, length, _LgvCSSRCBaseCoding == QorLgvCSEBCDIC);
  else if (_LgvCSSRCBaseCoding == QorLgvCSEBCDIC)
    ok = ShiftedBytes(bytes, count, result, length);
  else
    ok = PairedBytes(bytes, count, result, length);
  if (!ok) length = 0;
  return ok ? 1 : 0;
}

namespace {
// Sizes a result string for a conversion writing at most `room` units in place. Storage the string
// already has is reused (only what grows is cleared first), unless it is far larger than needed.
template <class String>
void MakeRoom(String& result, std::size_t room)
{
  // With room 100, a string holding more than 264 units gives its storage back before being sized.
  if (result.capacity() > 2 * room + 64) String().swap(result);
  result.resize(room);
}
} // namespace

int QorLgvCSInstance::LgvCStoUCS2(const unsigned char* bytes, int count, std::u16string& result, int& length)
{
  length = 0;
  // Tested before the cast to size_t, which would turn a negative count into a huge size.
  if (count < 0) {
    result.clear();
    return 0;
  }
  MakeRoom(result, static_cast<std::size_t>(count)); // never more characters than bytes
  int ok = LgvCStoUCS2(bytes, count, result.data(), length);
  result.resize(static_cast<std::size_t>(length));
  return ok;
}

// Writes codes without SO and SI, which the callers add. The output needs two bytes a character
// when double-byte output is on, otherwise one. mode reports the width used, 1 or 2, as a text
// mixing both widths is refused.
int QorLgvCSInstance::UCS2toLgvCS(const char16_t* text, int count, char* out, int& length, int& mode)
{
  length = 0;
  mode = 1;
  if (!text || !out || count < 0 || (_LgvCSSRCNByteMax != 1 && _LgvCSSRCNByteMax != 2) || !_TransTableInvers ||
      _TransTableInversSize < QorLgvCSInverseSize)
    return 0;
  if (count == 0) return 1;
  const QorLgvCSCode* inverse = _TransTableInvers;
  // "_" stands in for characters without a code, so the conversion cannot start unless "_" has one
  // itself. 0xFF3F, the full-width low line, plays that part for double-byte output.
  QorLgvCSCode underscore = inverse[0x5F];
  if (!underscore.IsAssigned()) return 0;
  const char singleFiller = static_cast<char>(underscore.Low);
  QorLgvCSCode doubleFiller = QorLgvCSNoCode;
  bool doubleByte = _LgvCSSRCNByteMax == 2 && !_NODBCS;
  if (doubleByte) {
    doubleFiller = inverse[0xFF3F];
    if (!doubleFiller.IsAssigned()) return 0;
  }
  int n = 0;
  while (n < count && text[n] != 0) ++n;
  int w = 0;

  if (!doubleByte) {
    // One byte a character: its code, or "_" for a character without one. A character that needs two
    // bytes becomes "_" too without double-byte output, and fails a single-byte code set.
    bool wide = false;
    for (int i = 0; i < n; ++i) {
      QorLgvCSCode e = inverse[text[i]];
      wide |= e.High != 0 && e.IsAssigned();
      out[i] = e.High != 0 ? singleFiller : static_cast<char>(e.Low);
    }
    // The verdict waits until after the loop; length is still 0 at this point, so the bytes
    // already written do not count.
    if (wide && !_NODBCS) return 0;
    length = n;
    return 1;
  }

  // Writes one replacement character of the given width in bytes.
  auto filler = [&](int m) {
    if (m == 1)
      out[w++] = singleFiller;
    else {
      out[w++] = static_cast<char>(doubleFiller.High);
      out[w++] = static_cast<char>(doubleFiller.Low);
    }
  };
  int i = 0;
  // Zero means the width is not settled yet.
  mode = 0;
  if (n > 0 && !inverse[text[0]].IsAssigned()) {
    // Leading unassigned characters take the width of the first assigned one.
    int j = 1;
    while (j < n && !inverse[text[j]].IsAssigned()) ++j;
    // Two unassigned characters before a double-byte one give two double fillers and then the
    // pair: six bytes, mode 2. With no assigned character at all, single fillers are used.
    mode = j < n && inverse[text[j]].High != 0 && doubleByte ? 2 : 1;
    for (int k = 0; k < j; ++k) filler(mode);
    i = j;
  }
  for (; i < n; ++i) {
    QorLgvCSCode e = inverse[text[i]];
    // The mode is already 1 or 2 here: a leading unassigned character was dealt with above, and an
    // assigned one has set it.
    if (!e.IsAssigned()) {
      filler(mode);
      continue;
    }
    // The first assigned character fixes the width; a later one of the other width fails the whole
    // text.
    int width = e.High != 0 ? 2 : 1;
    if (mode == 0)
      mode = width;
    else if (width != mode) {
      length = 0;
      return 0;
    }
    if (width == 2) out[w++] = static_cast<char>(e.High);
    out[w++] = static_cast<char>(e.Low);
  }
  // Text that is empty up to its first zero reports single width.
  if (mode == 0) mode = 1;
  length = w;
  return 1;
}

int QorLgvCSInstance::UCS2toLgvCS(const char16_t* text, int count, std::string& result, int& length, int& mode)
{
  length = 0;
  mode = 1;
  if (count < 0) {
    result.clear();
    return 0;
  }
  // Two bytes a character is the worst case; the string is cut to the real length afterwards and
  // ends up empty on failure.
  MakeRoom(result, static_cast<std::size_t>(count) * 2);
  int ok = UCS2toLgvCS(text, count, result.data(), length, mode);
  result.resize(static_cast<std::size_t>(length));
  return ok;
}

// Finds the next run of non-zero bytes. text is moved to the run's start but not past it: the
// caller adds the returned length before calling again. For 00 00 41 42 00 43 the first call gives
// skipped 2, run 2, remaining 2; the second gives skipped 1, run 1, remaining 0.
int QorLgvCSInstance::FindSubString(const char*& text, int& remaining, int& skipped)
{
  skipped = 0;
  if (!text || remaining <= 0) return 0;
  while (skipped < remaining && text[skipped] == 0) ++skipped;
  // Only zeros are left: the 0 returned ends the caller's loop.
  if (skipped == remaining) {
    text += skipped;
    remaining = 0;
    return 0;
  }
  text += skipped;
  int run = 0;
  while (skipped + run < remaining && text[run] != 0) ++run;
  remaining -= skipped + run;
  return run;
}

// Loads a file's table and makes it current. With inverse set, the opposite table is made current
// as well and double-byte output is allowed.
int QorLgvCSInstance::UseFile(const char* file, bool inverse)
{
  int index = QorLgvCSFileDefinition::IsAvailable(file);
  if (!index) return 0;
  int type = QorLgvCSFileDefinition::GetTypeFromFile(index);
  if (type != QorLgvCSSingleByte && type != QorLgvCSDoubleByte) return 0;
  char16_t* table = nullptr;
  int size = 0, rank = -1;
  if (!QorLgvCSFile::ReadLgvCSFile(file, table, size, rank)) return 0;
  if (inverse) {
    // The inverse table of a file: derived from its forward table, kept in the same cache entry.
    QorLgvCSTransTableStruct& entry = QorLgvCSTransTables::_LgvCSTransTables[rank];
    // Built at the first request and reused afterwards. Once AddTransTableInvers has accepted the
    // table, it belongs to the cache entry.
    if (!entry.TableInvers) {
      auto* built = new QorLgvCSCode[QorLgvCSInverseSize];
      std::fill_n(built, QorLgvCSInverseSize, QorLgvCSNoCode);
      if (QorLgvCSTransTables::BuildTableInversFromTable(table, size, built, QorLgvCSInverseSize, entry.Assigned) !=
          0) {
        delete[] built;
        return 0;
      }
      if (QorLgvCSTransTables::AddTransTableInvers(built, QorLgvCSInverseSize, entry.FileName, rank) != rank) return 0;
    }
    _TransTableInvers = entry.TableInvers;
    _TransTableInversSize = entry.TableInversSize;
    _NODBCS = 0;
  }
  // Reached only after the loading steps have succeeded, so a failure above leaves the parameters
  // of the previous conversion in place.
  _TransTable = table;
  _TransTableSize = size;
  _TransTableRank = rank;
  _LgvCSSRCNByteMax = type;
  _LgvCSSRCBaseCoding = QorLgvCSFileDefinition::GetBaseFromFile(index);
  // Conversions by file do not depend on the session, so flags left by an earlier conversion by
  // code-set number are cleared.
  _ISO646Only = 0;
  _LgvCSKeepKATAKANA = 0;
  return 1;
}

int QorLgvCSInstance::ConvertLgvTextToUCS2(const char* file, const char* text, int count, char16_t* output, int& length)
{
  length = 0;
  if (!text || !output || count < 0 || !UseFile(file, false)) return 0;
  return LgvCStoUCS2(reinterpret_cast<const unsigned char*>(text), count, output, length);
}

// The output needs count bytes for a single-byte file and 2 * count + 2 for a double-byte one.
int QorLgvCSInstance::ConvertUCS2ToLgvText(const char* file, const char16_t* text, int count, char* output, int& length)
{
  length = 0;
  if (!text || !output || count < 0 || !UseFile(file, true)) return 0;
  int mode = 1;
  // Room for SO before the text (SI after it) of a double-byte EBCDIC text.
  bool shifts = _LgvCSSRCNByteMax == 2 && _LgvCSSRCBaseCoding == QorLgvCSEBCDIC;
  // The text is written one byte in, so that SO can be placed without moving it.
  if (!UCS2toLgvCS(text, count, shifts ? output + 1 : output, length, mode)) return 0;
  if (!shifts || length == 0) return 1;
  // One pair occupies output[1] and output[2]; SO goes to 0, SI to 3, and length becomes 4.
  // Single-byte output needs no shifts and is moved back to the start, with memmove because the
  // ranges overlap.
  if (mode == 2) {
    output[0] = static_cast<char>(QorLgvCSShiftOut);
    output[length + 1] = static_cast<char>(QorLgvCSShiftIn);
    length += 2;
  } else
    std::memmove(output, output + 1, static_cast<std::size_t>(length));
  return 1;
}

int QorLgvCSInstance::ConvertLgvTextToUnicodeText(const char* file, const char* text, QorUnicodeString& result)
{
  // Converted in the result's own storage (a result used again keeps its room).
  std::u16string units = result.Release();
  if (!text || !QorLgvCSFileDefinition::IsAvailable(file)) return 0;
  // An empty text succeeds without loading a table.
  if (!*text) return 1;
  std::size_t count = std::strlen(text);
  // The readers count in int, so a longer text is refused before the cast.
  if (count > 0x7FFFFFFF || !UseFile(file, false)) return 0;
  int length = 0;
  if (!LgvCStoUCS2(reinterpret_cast<const unsigned char*>(text), static_cast<int>(count), units, length)) return 0;
  result = QorUnicodeString(std::move(units));
  return 1;
}

int QorLgvCSInstance::ConvertUnicodeTextToLgvText(const char* file, const QorUnicodeString& text, std::string& result)
{
  int type = QorLgvCSFileDefinition::GetTypeFromFile(QorLgvCSFileDefinition::IsAvailable(file));
  bool known = type == QorLgvCSSingleByte || type == QorLgvCSDoubleByte;
  // Empty text gives an empty result, and counts as success only for a file of known type.
  if (!known || text.IsEmpty()) {
    result.clear();
    return known ? 1 : 0;
  }
  // Converted in the result's own storage (a result used again keeps its room): one byte a character
  // for a single-byte file, two and the shift characters for a double-byte one.
  std::size_t units = static_cast<std::size_t>(text.GetLengthInChar());
  MakeRoom(result, type == QorLgvCSSingleByte ? units : units * 2 + 2);
  int length = 0;
  int ok = ConvertUCS2ToLgvText(file, text.ToU16String().data(), text.GetLengthInChar(), result.data(), length);
  result.resize(static_cast<std::size_t>(ok ? length : 0));
  return ok;
}

// Writes blank-padded text of outputLength bytes plus a terminating zero, so output must hold
// outputLength + 1 bytes. On failure it may contain the runs converted before the failing one.
int QorLgvCSInstance::ConvertLgvTextToCuvText(int codeSet, const char* text, int textLength, char*& output,
                                              int outputLength)
{
  if (!QorLgvCSTableDefinition::IsAvailable(codeSet) || !text || textLength <= 0 || !output || outputLength < 0)
    return 0;
  codeSet = QorLgvCSInterop::GetQZLgvCS(codeSet);
  std::memset(output, ' ', static_cast<std::size_t>(outputLength));
  output[outputLength] = 0;
  char16_t* table = nullptr;
  int size = 0, rank = -1;
  if (!QorLgvCSFile::ReadLgvCSFile(codeSet, table, size, rank)) return 0;
  _TransTable = table;
  _TransTableSize = size;
  _TransTableRank = rank;

  const char* t = text;
  int remaining = textLength;
  int position = 0;
  int skipped = 0;
  // Zero bytes split the text into runs that are converted one by one. Each zero before a run
  // becomes one blank, because position steps over output blanked above.
  while (int run = FindSubString(t, remaining, skipped)) {
    position += skipped;
    // position can pass the end through skipped zeros. Later runs are still converted without
    // room, so an invalid code in them fails the call.
    int room = std::max(outputLength - position, 0);
    int type = QorLgvCSTableDefinition::GetTypeFromNum(codeSet);
    if (type != QorLgvCSSingleByte && type != QorLgvCSDoubleByte) return 0;
    _LgvCSSRCNByteMax = type;
    _LgvCSSRCBaseCoding = QorLgvCSTableDefinition::GetBaseFromNum(codeSet);
    QorCuvCSSession::InitSession();
    // Sessions of type 1 receive the full character range; for others single-byte characters are
    // reduced to ISO 646, with katakana kept as the last IsKeepKATAKANA call decided.
    if (QorCuvCSSession::GetSessionType() == 1)
      _ISO646Only = 0;
    else {
      _ISO646Only = 1;
      _LgvCSKeepKATAKANA = QorCuvCSSession::GetIsKeepKATAKANA();
    }
    std::u16string units;
    int length = 0;
    if (!LgvCStoUCS2(reinterpret_cast<const unsigned char*>(t), run, units, length)) return 0;
    QorUnicodeString converted(std::move(units));
    const char* narrow = converted.CastToCharPtr();
    int narrowLength = converted.GetLengthInByte();
    // A cut falls between characters; bytes left over stay blank.
    int amount = WholeCharacters(narrow, narrowLength, room);
    if (amount > 0) std::memcpy(output + position, narrow, static_cast<std::size_t>(amount));
    position += amount;
    t += run;
  }
  return 1;
}

// Counterpart of ConvertLgvTextToCuvText with the same split at zeros and the same demand for
// outputLength + 1 bytes. Padding uses the blank of the target code set.
int QorLgvCSInstance::ConvertCuvTextToLgvText(int codeSet, const char* text, int textLength, char*& output,
                                              int outputLength)
{
  if (!QorLgvCSTableDefinition::IsAvailable(codeSet) || !text || textLength <= 0 || !output || outputLength < 0)
    return 0;
  codeSet = QorLgvCSInterop::GetQZLgvCS(codeSet);
  int base = QorLgvCSTableDefinition::GetBaseFromNum(codeSet);
  const char blank = base == QorLgvCSEBCDIC ? 0x40 : 0x20;
  std::memset(output, blank, static_cast<std::size_t>(outputLength));
  output[outputLength] = 0;
  QorLgvCSCode* inverse = nullptr;
  int size = 0, rank = -1;
  if (!QorLgvCSFile::ReadLgvCSFile(codeSet, inverse, size, rank)) return 0;
  _TransTableInvers = inverse;
  _TransTableInversSize = size;
  _TransTableRank = rank;

  const char* t = text;
  int remaining = textLength;
  int position = 0;
  int skipped = 0;
  while (int run = FindSubString(t, remaining, skipped)) {
    position += skipped;
    int room = std::max(outputLength - position, 0);
    int type = QorLgvCSTableDefinition::GetTypeFromNum(codeSet);
    if (type != QorLgvCSSingleByte && type != QorLgvCSDoubleByte) return 0;
    _LgvCSSRCNByteMax = type;
    _LgvCSSRCBaseCoding = base;
    QorCuvCSSession::InitSession();
    // A type 1 session gets one byte a character even from a double-byte code set, so a character
    // with a two-byte code turns into "_".
    _NODBCS = QorCuvCSSession::GetSessionType() == 1 && type == QorLgvCSDoubleByte ? 1 : 0;
    QorUnicodeString unicode(t, static_cast<std::size_t>(run));
    std::string bytes;
    int length = 0, mode = 1;
    if (!UCS2toLgvCS(unicode.ToU16String().data(), unicode.GetLengthInChar(), bytes, length, mode)) return 0;
    if (position < outputLength)
      std::memset(output + position, blank, static_cast<std::size_t>(outputLength - position));
    // Pairs are refused when the remaining room is odd, even if the text itself would fit.
    if (mode == 2 && room % 2 != 0) return 0;
    // Keeps the pointer within the output when position has passed its end; room is 0 then and
    // nothing is copied.
    char* at = output + std::min(position, outputLength);
    int amount;
    if (mode == 2 && base == QorLgvCSEBCDIC) {
      // SO, the pairs that fit, SI.
      amount = std::min(length + 2, room);
      // Three pairs (length 6) with room 6: amount is 6, inside is 4, so SO, two pairs and SI fill
      // the room. The stretch is closed even when the text is cut.
      if (amount >= 2) {
        int inside = (amount - 2) & ~1;
        at[0] = static_cast<char>(QorLgvCSShiftOut);
        std::memcpy(at + 1, bytes.data(), static_cast<std::size_t>(inside));
        at[1 + inside] = static_cast<char>(QorLgvCSShiftIn);
        amount = inside + 2;
      } else
        amount = 0;
    } else {
      amount = std::min(length, room);
      // Without shift characters, whole pairs are still kept together.
      if (mode == 2) amount &= ~1;
      if (amount > 0) std::memcpy(at, bytes.data(), static_cast<std::size_t>(amount));
    }
    position += amount;
    t += run;
  }
  return 1;
}
