// Legacy-convention routines: code sets, mark words, the translation context and the conversions it
// drives, byte order, real formats.
#include "LdaTestSupport.h"

#include "Kernbase/QorSettingRepository.h"
#include "LegacyDataAdmin/QorLgvRoutines.h"
#include "LegacyModel/LgvStore.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Lays down two code page tables under the folder ref1. The translation tests below expect C1 82
// to read as "Ab", which matches the EBCDIC table here, so a test that needs another character
// must first add it.
class Tree : public LdaFileTree {
protected:
  void Populate() override
  {
    const std::string ref = Folder("ref1");
    LdaTable ebcdic = {{0x40, ' '}, {0x6D, '_'}, {0x4B, '.'}};
    for (unsigned k = 0; k < 9; ++k) {
      ebcdic.emplace_back(0xC1 + k, 'A' + k);
      ebcdic.emplace_back(0x81 + k, 'a' + k);
    }
    LdaWriteTable(ref, "CPDEUS", ebcdic);
    LdaTable latin1;
    // Each byte maps to itself. Byte 0 gets no entry.
    for (unsigned c = 1; c < 256; ++c) latin1.emplace_back(c, c);
    LdaWriteTable(ref, "CPXI1", latin1);
  }
};

// Registration happens during static initialisation, before the tests run. GoogleTest takes
// ownership of the pointer, so it must not be deleted here.
[[maybe_unused]] const auto* const TreeEnvironment = testing::AddGlobalTestEnvironment(new Tree);

// The context block, field by field.
struct Context {
  // ReadContext fills these eight ints with one 32-byte copy starting at marker, so their order
  // and type must match the block.
  int marker, state, sourceCodeSet, sourceFormat, sourceOrder, targetCodeSet, targetFormat, targetOrder;
  // Reads FF after trcinit (legacy data coming in) and 0 after trccuvlgvinit (legacy data going
  // out).
  unsigned char direction;
  // Starts at byte 33 of the block, directly after the direction byte. The compiler pads this
  // struct there, so these two ints need a copy of their own.
  int doubleByteSession[2];
};

// Fetches the current context through cvtoolu and unpacks its first 41 bytes. Bytes 41 to 54 are
// not looked at.
Context ReadContext()
{
  unsigned char block[64];
  // The filler makes an overrun visible: byte 55 must still hold EE after the call.
  std::memset(block, 0xEE, sizeof block);
  EXPECT_EQ(cvtoolu(block), 0);
  EXPECT_EQ(block[55], 0xEE); // 55 bytes exactly
  Context c;
  std::memcpy(&c.marker, block, 32);
  c.direction = block[32];
  std::memcpy(c.doubleByteSession, block + 33, 8);
  return c;
}

// Sets up the context for reading legacy data and returns the state. In the tests below, 0 means
// nothing to convert, 1 that characters need translating, and 2 that the characters stay but
// number format or byte order differs. The code set is not checked here: Init(4, ...) succeeds,
// and trctrc reports it later.
int Init(int codeSet, int format, int order)
{
  int state = -1, status = -1;
  EXPECT_EQ(trcinit(codeSet, format, order, state, status), 0);
  EXPECT_EQ(status, 0);
  return state;
}

// Counterpart of Init for writing: the legacy side becomes the target of the context instead of
// its source.
int InitWriting(int codeSet, int format, int order)
{
  int state = -1, status = -1;
  EXPECT_EQ(trccuvlgvinit(codeSet, format, order, state, status), 0);
  EXPECT_EQ(status, 0);
  return state;
}

// Records what the routines hand to the legacy-model library.
class RecordingModel : public QorLgvModelAccess {
public:
  RecordingModel() { QorLgvSetModelAccess(this); }
  // Clears the installed access instead of restoring an earlier one. When two of these objects are
  // nested, the outer one is no longer connected once the inner one is gone.
  ~RecordingModel() override { QorLgvSetModelAccess(nullptr); }

  // Runs parallel to data: entry i here describes the words in data[i], so both must grow
  // together, as Add does.
  std::vector<QorLgvModelRecord> records;
  std::vector<std::vector<std::int32_t>> data;
  // Pairs of the record's index in records and the words handed over. The words in data stay as
  // they were, so a second scan would meet the old ones again.
  std::vector<std::pair<int, std::vector<std::int32_t>>> written;
  std::string kinds;
  std::vector<int> debugBytes;
  // A correct call with mode 1 and argument 0 adds 1 and a call with other values adds 100, so a
  // total of 1 proves exactly one call with the right arguments.
  int positioned = 0;

  // Leaves Data and Length unset. NextRecord fills them in when the record is handed out, after
  // the vectors have stopped growing.
  void Add(int type, std::int32_t lead, std::vector<std::int32_t> words)
  {
    data.push_back(std::move(words));
    QorLgvModelRecord r;
    r.Type = type;
    r.LeadWord = lead;
    records.push_back(r);
  }
  void Rewind() override { _next = 0; }
  // Returns 0 at the end of the list and leaves the caller's record untouched.
  int NextRecord(QorLgvModelRecord& record) override
  {
    if (_next >= records.size()) return 0;
    record = records[_next];
    record.Data = data[_next].data();
    record.Length = static_cast<int>(data[_next].size());
    // The handle is the index plus one, so that the first record does not get a null handle.
    // WriteRecord takes the one off again: handle 3 means index 2.
    record.Handle = reinterpret_cast<void*>(_next + 1);
    ++_next;
    return 1;
  }
  int WriteRecord(const QorLgvModelRecord& record, const std::int32_t* words) override
  {
    written.emplace_back(static_cast<int>(reinterpret_cast<std::size_t>(record.Handle)) - 1,
                         std::vector<std::int32_t>(words, words + record.Length));
    return 0;
  }
  void Igraplus(int& mode, int& argument) override { positioned += mode == 1 && argument == 0 ? 1 : 100; }
  void Debug(const char* kind, const void*, int byteCount) override
  {
    kinds += kind;
    debugBytes.push_back(byteCount);
  }

private:
  std::size_t _next = 0;
};

// Bytes of values in memory.
template <class T>
std::vector<unsigned char> MemoryBytes(const std::vector<T>& values)
{
  std::vector<unsigned char> b(values.size() * sizeof(T));
  // Copies the raw memory, so the result shows the running machine's byte order and no value is
  // interpreted on the way.
  std::memcpy(b.data(), values.data(), b.size());
  return b;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
TEST(CodeSets, ValidityMarkWordsPartnersAndBases)
{
  for (int n : {1, 2, 11, 12, 33, 47, 60, 120, 320, 335}) {
    int status = -1;
    EXPECT_EQ(trcver(n, status), 0) << n;
    EXPECT_EQ(status, 0);
  }
  for (int n : {0, 4, 34, 35, 41, 44, 46, 83, 336, 512, 513, -1}) {
    int status = -1;
    EXPECT_EQ(trcver(n, status), 1) << n;
    EXPECT_EQ(status, 745);
  }
  // A mark word holds the code set shifted left by one, and trcwmk keeps the low bit already
  // there: 33 * 2 + 1 = 67.
  int codeSet = 33, mark = 1, status = -1;
  EXPECT_EQ(trcwmk(codeSet, mark, status), 0);
  EXPECT_EQ(mark, 67);
  // The old upper bits of the mark are dropped, and the code set is cut to 15 bits: 0x18021
  // becomes 0x21, which gives 66 with the low bit clear.
  mark = 0x7FFFFFF0;
  codeSet = 0x18021; // beyond 15 bits
  trcwmk(codeSet, mark, status);
  EXPECT_EQ(mark, 0x21 * 2);
  mark = 67;
  EXPECT_EQ(trcrmk(mark, codeSet, status), 0);
  EXPECT_EQ(codeSet, 33);
  // 8 / 2 = 4 is no valid code set, yet the number is still delivered along with the error.
  mark = 8;
  EXPECT_EQ(trcrmk(mark, codeSet, status), 1);
  EXPECT_EQ(codeSet, 4);
  EXPECT_EQ(status, 745);

  struct Case {
    // The single-byte partner may be the number itself (60, 20), another one (33 gives 31) or 0
    // for none (47, 11, 120).
    int number, singleByte, base;
  } cases[] = {{33, 31, 2}, {60, 60, 4}, {47, 0, 1}, {12, 1, 2}, {80, 59, 2}, {20, 20, 1}, {11, 0, 0}, {120, 0, 4}};
  for (const Case& c : cases) {
    int n = c.number, out = -1, base = -1;
    EXPECT_EQ(trcsbc(n, out, status), 0);
    EXPECT_EQ(out, c.singleByte) << n;
    EXPECT_EQ(trcbas(n, base, status), 0);
    EXPECT_EQ(base, c.base) << n;
  }
  int invalid = 4, out = -1;
  EXPECT_EQ(trcsbc(invalid, out, status), 1);
  EXPECT_EQ(trcbas(invalid, out, status), 1);
  EXPECT_EQ(status, 745);
}

// Changes the setting between calls within one process, so a trcqz that remembered its first
// answer would fail.
TEST(CodeSets, NationalVariantsReadAnew)
{
  QorSettingRepository* repository = QorSettingRepository::GetRepository("Interoperability");
  struct Case {
    // What generic code sets 1 and 2 turn into. In each row the second result is the first plus
    // 15, as in 5 and 20.
    int setting, ascii, ebcdic;
  } cases[] = {{-1, 5, 20}, {0, 11, 26}, {1, 5, 20}, {2, 8, 23}, {3, 9, 24},
               {4, 10, 25}, {5, 7, 22},  {6, 6, 21}, {7, 5, 20}, {8, 5, 20}};
  for (const Case& c : cases) {
    int value = c.setting;
    // A setting of -1 stands for no setting at all, which must give the same answer as the value
    // 1.
    if (value < 0)
      repository->RemoveSetting("Code_page");
    else
      repository->WriteSetting("Code_page", &value);
    int one = 1, two = 2, out = 0;
    EXPECT_EQ(trcqz(one, out), 0);
    EXPECT_EQ(out, c.ascii) << c.setting;
    trcqz(two, out);
    EXPECT_EQ(out, c.ebcdic) << c.setting;
  }
  // Puts the default back for later tests: WritingLegacyData expects code set 2 to become 20.
  repository->RemoveSetting("Code_page");
  // Other numbers pass through unchanged, even those that trcver rejects, such as 0.
  for (int n : {0, 3, 12, 60, 999}) {
    int out = -1;
    trcqz(n, out);
    EXPECT_EQ(out, n);
  }
}

// Covers trcitm, which turns an item kind and mark word into a code set and format, and trcmti,
// which goes the other way.
TEST(CodeSets, ItemAndMarkDefaults)
{
  struct Case {
    // Marks 0 and 1 carry code set 0, so the kind supplies the default: 2 for kind 1, 1 for kind
    // 2. Mark 8 yields code set 4 without a validity check. An unknown kind fails with 747 and
    // leaves both outputs at -1.
    int kind, mark, result, codeSet, format, status;
  } cases[] = {{1, 0, 0, 2, 1, 0}, {2, 1, 0, 1, 2, 0},      {1, 67, 0, 33, 1, 0},
               {2, 8, 0, 4, 2, 0}, {3, 67, 1, -1, -1, 747}, {0, 0, 1, -1, -1, 747}};
  for (const Case& c : cases) {
    int kind = c.kind, mark = c.mark, codeSet = -1, format = -1, status = -1;
    EXPECT_EQ(trcitm(kind, mark, codeSet, format, status), c.result);
    EXPECT_EQ(codeSet, c.codeSet);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(status, c.status);
  }
  // The mark is built afresh: trcwmk would have kept the low bit of the old -1 and given 67, but
  // 66 is expected. Format 2 goes in and 1 comes out for kind 1.
  int codeSet = 33, kind = 1, format = 2, formatOut = -1, mark = -1, status = -1;
  EXPECT_EQ(trcmti(codeSet, kind, format, formatOut, mark, status), 0);
  EXPECT_EQ(formatOut, 1);
  EXPECT_EQ(mark, 66);
  format = 3;
  EXPECT_EQ(trcmti(codeSet, kind, format, formatOut, mark, status), 1);
  EXPECT_EQ(status, 747);
}

// ---------------------------------------------------------------------------------------------------
TEST(Context, ReadingLegacyData)
{
  SessionAs session("ISO-8859-1"); // number 60
  EXPECT_EQ(Init(59, 1, 1), 2);
  Context c = ReadContext();
  EXPECT_EQ(c.marker, 100);
  EXPECT_EQ(c.sourceCodeSet, 59);
  // Code set 59 is kept as its own target although the session is 60, so the state is 2 and not 1.
  EXPECT_EQ(c.targetCodeSet, 59);
  EXPECT_EQ(c.sourceFormat, 1);
  EXPECT_EQ(c.sourceOrder, 1);
  // Format 2 and order 2 describe the running system: IEEE reals, least significant byte first.
  // Format 1 is IBM reals, and order 1 is most significant byte first.
  EXPECT_EQ(c.targetFormat, 2);
  EXPECT_EQ(c.targetOrder, 2);
  EXPECT_EQ(c.direction, 0xFF);
  EXPECT_EQ(Init(59, 2, 2), 0); // same code set, format and order: nothing to do
  // A source that has to be translated gets 120 as its target rather than the session's number.
  EXPECT_EQ(Init(33, 2, 2), 1);
  EXPECT_EQ(ReadContext().targetCodeSet, 120);
  EXPECT_EQ(Init(60, 1, 2), 2); // the session's code set
  EXPECT_EQ(Init(120, 2, 2), 0);
  EXPECT_EQ(Init(20, 1, 1), 1);
}

// Runs the same setup under three sessions, because the session decides whether a target code set
// needs translation.
TEST(Context, WritingLegacyData)
{
  {
    SessionAs session("UTF-8"); // number 59
    EXPECT_EQ(InitWriting(60, 1, 1), 2);
    Context c = ReadContext();
    EXPECT_EQ(c.sourceCodeSet, 60);
    EXPECT_EQ(c.targetCodeSet, 60);
    EXPECT_EQ(c.direction, 0);
    EXPECT_EQ(InitWriting(60, 2, 2), 0);
    EXPECT_EQ(InitWriting(20, 1, 1), 1);
    // On the way out 120 stands on the source side, the mirror image of reading.
    EXPECT_EQ(ReadContext().sourceCodeSet, 120);
    // Generic code sets become the national variant (default code page 9: US).
    InitWriting(2, 1, 1);
    EXPECT_EQ(ReadContext().targetCodeSet, 20);
    EXPECT_EQ(ReadContext().doubleByteSession[0], 0);
  }
  {
    SessionAs session("ISO-8859-1");
    EXPECT_EQ(InitWriting(60, 1, 1), 2);
    EXPECT_EQ(InitWriting(61, 1, 1), 1);
  }
  SessionAs session("SJIS"); // number 33, double-byte
  // Target 60 needed no translation in the two sessions above, but from a double-byte session it
  // does, and both double-byte flags go on.
  EXPECT_EQ(InitWriting(60, 2, 2), 1);
  Context c = ReadContext();
  EXPECT_EQ(c.doubleByteSession[0], 1);
  EXPECT_EQ(c.doubleByteSession[1], 1);
  // The session's own code set as target turns the flag off again.
  InitWriting(33, 2, 2);
  EXPECT_EQ(ReadContext().doubleByteSession[0], 0);
}

// Each step depends on the context left by the Init or InitWriting call just before it.
TEST(Context, Translation)
{
  SessionAs session("ISO-8859-1");
  auto translate = [](std::string text, int destinationLength, int& status) {
    // The dots show which bytes trctrc wrote. "Ab" into three bytes leaves the last dot standing,
    // so the remainder is not padded.
    std::string destination(static_cast<std::size_t>(destinationLength), '.');
    int length = static_cast<int>(text.size());
    int result = trctrc(text.data(), length, destination.data(), destinationLength, status, 0, 0);
    return std::make_pair(result, destination);
  };
  int status = -1;
  Init(20, 1, 1);
  EXPECT_EQ(translate("\xC1\x82", 2, status), std::make_pair(0, std::string("Ab")));
  EXPECT_EQ(status, 0);
  InitWriting(20, 1, 1);
  EXPECT_EQ(translate("Ab", 3, status), std::make_pair(0, std::string("\xC1\x82.")));
  // Same code set on both sides: a copy, refused into a shorter destination.
  Init(60, 1, 1);
  EXPECT_EQ(translate("abc", 3, status), std::make_pair(0, std::string("abc")));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(translate("abc", 2, status).first, 1);
  EXPECT_EQ(status, 747);
  // Invalid code set in the context; no side is the current one; code sets that cannot be converted.
  Init(4, 1, 1);
  EXPECT_EQ(translate("abc", 3, status).first, 1);
  EXPECT_EQ(status, 745);
  // Puts 59 on both sides while the session is 60.
  Init(59, 2, 2);
  EXPECT_EQ(translate("abc", 3, status).first, 1);
  EXPECT_EQ(status, 746);
  Init(11, 1, 1);
  EXPECT_EQ(translate("abc", 3, status).first, 1);
  EXPECT_EQ(status, 747);
  InitWriting(11, 2, 2);
  EXPECT_EQ(translate("abc", 3, status).first, 1);
  EXPECT_EQ(status, 747);
  // A conversion failure comes back with the conversion's status.
  Init(20, 1, 1);
  // Two characters into one byte fail here with 2, while the plain copy above reports a short
  // destination as 747.
  EXPECT_EQ(translate("\xC1\x82", 1, status).first, 1);
  EXPECT_EQ(status, 2);
}

// The field is translated in place, so it is reset to its EBCDIC bytes before each call that
// should translate.
TEST(Context, CharacterFieldsAndDebugHook)
{
  SessionAs session("ISO-8859-1");
  RecordingModel model;
  std::string field = "\xC1\x82";
  int length = 2;
  Init(20, 1, 1);
  EXPECT_EQ(cvtcoc(field.data(), length), 0);
  EXPECT_EQ(field, "Ab");
  field = "\xC1\x82";
  EXPECT_EQ(cvtcrc(field.data(), length), 0);
  EXPECT_EQ(field, "Ab");
  field = "\xC1\x82";
  int ignored = 0;
  EXPECT_EQ(crcabe(ignored, field.data(), length), 0);
  EXPECT_EQ(field, "Ab");
  EXPECT_EQ(model.kinds, "CC"); // crcabe does not report
  // An ASCII-based source is left alone by cvtcoc; cvtcrc translates only in state 1.
  Init(59, 1, 1); // state 2
  field = "\xC1\x82";
  EXPECT_EQ(cvtcos(field.data(), length), 0);
  EXPECT_EQ(cvtcrc(field.data(), length), 0);
  EXPECT_EQ(field, "\xC1\x82");
  EXPECT_EQ(model.kinds, "CCC");
  int zero = 0;
  // A length of zero is refused with 1 and not reported: the next check of kinds finds no further
  // C.
  EXPECT_EQ(cvtcoc(field.data(), zero), 1);
  EXPECT_EQ(cvtcrc(field.data(), zero), 1);
  // Other kinds.
  int bytes = 6;
  EXPECT_EQ(cvtbyte(field.data(), bytes), 0);
  EXPECT_EQ(cvtunused(field.data(), bytes), 0);
  EXPECT_EQ(model.kinds, "CCCL*");
  EXPECT_EQ(model.debugBytes.back(), 6);
}

// The steps build on each other: each call works on the words as the previous one left them.
TEST(Context, Integers)
{
  RecordingModel model;
  std::vector<std::uint16_t> shorts = {0x0102, 0x0304};
  std::vector<std::uint32_t> words = {0x01020304};
  std::vector<std::uint16_t> shortCopy(2, 0);
  std::vector<std::uint32_t> wordCopy(1, 0);
  int two = 2, one = 1;

  // Reading data written most significant byte first: swapped in place, the copy taken afterwards.
  Init(20, 1, 1);
  EXPECT_EQ(cvti2(shorts.data(), two, shortCopy.data()), 0);
  EXPECT_EQ(shorts, (std::vector<std::uint16_t>{0x0201, 0x0403}));
  // The copy equals the swapped buffer, so on reading it holds values usable by the running
  // system.
  EXPECT_EQ(shortCopy, shorts);
  EXPECT_EQ(cvti4(words.data(), one, wordCopy.data()), 0);
  EXPECT_EQ(words[0], 0x04030201u);
  EXPECT_EQ(wordCopy[0], 0x04030201u);
  // Writing: the copy keeps the values, the buffer is swapped.
  InitWriting(20, 1, 1);
  EXPECT_EQ(cvti4(words.data(), one, wordCopy.data()), 0);
  EXPECT_EQ(wordCopy[0], 0x04030201u);
  EXPECT_EQ(words[0], 0x01020304u);
  // Same order: untouched.
  Init(20, 1, 2);
  // The copy may be null.
  cvti4(words.data(), one, nullptr);
  EXPECT_EQ(words[0], 0x01020304u);
  EXPECT_EQ(model.kinds, "IIII");
  // The hook gets bytes, not elements: two shorts and one 32-bit word both report 4.
  EXPECT_EQ(model.debugBytes[0], 4);
  EXPECT_EQ(model.debugBytes[1], 4);
}

TEST(Context, RealsReadAndWrittenInIbmFormat)
{
  RecordingModel model;
  // IBM data, most significant byte first: 1.0, -2.5 (single), 1.0 (double).
  std::vector<unsigned char> ibm4 = {0x41, 0x10, 0x00, 0x00, 0xC1, 0x28, 0x00, 0x00};
  // The first byte holds the sign and a power of 16 offset by 64, the rest a fraction. 41 10 is 16
  // * 1/16 = 1.0, and C1 28 is -16 * 40/256 = -2.5.
  std::vector<unsigned char> ibm8 = {0x41, 0x10, 0, 0, 0, 0, 0, 0};
  std::vector<float> floats(2);
  // The floats hold raw IBM bytes until cvtr4 has run, so they mean nothing as numbers before
  // that.
  std::memcpy(floats.data(), ibm4.data(), 8);
  std::vector<double> doubles(1);
  std::memcpy(doubles.data(), ibm8.data(), 8);
  int two = 2, one = 1;
  Init(20, 1, 1);
  EXPECT_EQ(cvtr4(floats.data(), two), 0);
  EXPECT_EQ(floats, (std::vector<float>{1.0f, -2.5f}));
  EXPECT_EQ(cvtr8(doubles.data(), one), 0);
  EXPECT_EQ(doubles[0], 1.0);
  // Writing converts in the running system's order, then swaps.
  InitWriting(20, 1, 1);
  EXPECT_EQ(cvtr4(floats.data(), two), 0);
  // Compares bytes because the swapped IBM patterns are no meaningful floats.
  EXPECT_EQ(MemoryBytes(floats), ibm4);
  EXPECT_EQ(cvtr8(doubles.data(), one), 0);
  EXPECT_EQ(MemoryBytes(doubles), ibm8);
  // IEEE on both sides, other order: swapped only.
  Init(60, 2, 1);
  std::vector<std::uint32_t> raw = {0x3F800000};
  cvtr4(raw.data(), one);
  EXPECT_EQ(raw[0], 0x0000803Fu);
  EXPECT_EQ(model.kinds, "RRRRR");
  EXPECT_EQ(model.debugBytes[1], 8);
}

// The counts are elements, not bytes: two 4-byte, one 8-byte or four 2-byte values each cover the
// whole buffer.
TEST(Context, ByteSwaps)
{
  std::vector<unsigned char> b = {1, 2, 3, 4, 5, 6, 7, 8};
  int one = 1, two = 2, four = 4, none = 0;
  swapi4(b.data(), two);
  EXPECT_EQ(b, (std::vector<unsigned char>{4, 3, 2, 1, 8, 7, 6, 5}));
  // A second swap restores 1 to 8, so the 8-byte swap starts from the original order.
  swapi4(b.data(), two);
  swapr8(b.data(), one);
  EXPECT_EQ(b, (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
  swapi2(b.data(), four);
  EXPECT_EQ(b, (std::vector<unsigned char>{7, 8, 5, 6, 3, 4, 1, 2}));
  swapi2(b.data(), none);
  EXPECT_EQ(b, (std::vector<unsigned char>{7, 8, 5, 6, 3, 4, 1, 2}));
}

// Follows the scan that derives a code set from the first word of each record. Bit 0x40 is the
// mark to be removed, and the remaining value is the language.
TEST(Context, LanguageMarksOfTheModel)
{
  RecordingModel model;
  SessionAs session("SJIS"); // language 1
  // Data written most significant byte first: first words are stored byte-swapped.
  auto be = [](std::uint32_t v) { return static_cast<std::int32_t>(__builtin_bswap32(v)); };
  model.Add(200, 1, {be(0x02)});  // type 128 and above: ignored
  model.Add(5, 0, {be(0x03)});    // lead word 0: ignored
  model.Add(5, 1, {be(0x41), 7}); // marked: written back without the mark
  model.Add(6, 1, {be(0x01)});    // Japanese: 1 -> 12
  model.Add(7, 1, {be(0x02)});    // already changed: stays
  int mark = 0, kind = 2, order = 1, state = -1, status = -1;
  EXPECT_EQ(verlng(mark, kind, order, state, status), 0);
  EXPECT_EQ(status, 0);
  Context c = ReadContext();
  EXPECT_EQ(c.sourceCodeSet, 12);
  EXPECT_EQ(c.sourceFormat, 2);
  EXPECT_EQ(c.sourceOrder, 1);
  EXPECT_EQ(state, 1);
  // Stops the test if nothing was written, because the next lines index the first entry.
  ASSERT_EQ(model.written.size(), 1u);
  EXPECT_EQ(model.written[0].first, 2);
  // Only bit 0x40 goes: 0x41 becomes 0x01. The second word is passed back as it was.
  EXPECT_EQ(model.written[0].second, (std::vector<std::int32_t>{be(0x01), 7}));

  // The mark word's code set; languages 2 to 4; guarded entry points.
  struct Case {
    // The language picks a double-byte code set only for some marks: with word 1, mark code set 3
    // becomes 13, but 60 stays 60.
    int mark, word, codeSet;
  } cases[] = {{2 * 3, 0x01, 13}, {0, 0x02, 14}, {0, 0x03, 15}, {0, 0x04, 82}, {2 * 60, 0x01, 60}};
  for (const Case& k : cases) {
    // Takes over from the outer recorder for this round, so each case scans one record.
    RecordingModel m;
    m.Add(1, 1, {static_cast<std::int32_t>(k.word)});
    int w = k.mark, kd = 2, o = 2;
    cvtoolw(w, kd, o, state, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m.positioned, 1);
    EXPECT_EQ(ReadContext().sourceCodeSet, k.codeSet) << k.word;
  }
  RecordingModel m;
  cvtoolw(0, 3, 1, state, status);
  EXPECT_EQ(status, 1);
  cvtoolw(0, 1, 0, state, status);
  EXPECT_EQ(status, 1);
  // Bad arguments are turned away before the model is positioned.
  EXPECT_EQ(m.positioned, 0);
}

// Without a library installed, the routines walk the legacy-model store: a model file opened through it is
// scanned, and a language mark is cleared in the store's own record.
TEST(Context, TheStoresCurrentModelIsScannedAndItsMarksCleared)
{
  SessionAs session("SJIS"); // language 1
  Lgv::Session& store = Lgv::Session::Get();
  // Starts without a current model, since the session object is shared by the whole process.
  store.CloseAll();
  int state = -1, status = -1;
  // No model: nothing to scan, the mark word's code set.
  cvtoolw(2 * 3, 2, 2, state, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadContext().sourceCodeSet, 3);

  std::string error;
  ASSERT_NE(Lgv::LoadModelFile(LDA_LEGACY_MODEL, error), 0) << error;
  Lgv::Model* model = store.Current();
  ASSERT_NE(model, nullptr);
  // The file's records of types below 128 (the TTRS headers, record 100) carry no language: code set 3 stays.
  std::vector<std::int32_t>& header = model->Find(9)->records.at(100).ints;
  // Baseline for showing that a scan without marks changes nothing and that clearing a mark
  // touches just the first word.
  const std::vector<std::int32_t> asRead = header;
  cvtoolw(2 * 3, 2, 2, state, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadContext().sourceCodeSet, 3);
  EXPECT_EQ(header, asRead);

  // Header marked by a double-byte session (Japanese, bit 0x40): cleared in the store, the code set kept ...
  header[0] = 0x41;
  cvtoolw(2 * 3, 2, 2, state, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadContext().sourceCodeSet, 3);
  EXPECT_EQ(header[0], 0x01);
  EXPECT_EQ(std::vector<std::int32_t>(header.begin() + 1, header.end()),
            std::vector<std::int32_t>(asRead.begin() + 1, asRead.end()));
  // ... then read as the Japanese double-byte set of the mark's EBCDIC code set (3 -> 13).
  int mark = 2 * 3, kind = 2, order = 2;
  // A second scan is needed: the first one cleared the mark and kept code set 3, and this one
  // finds plain language 1.
  EXPECT_EQ(verlng(mark, kind, order, state, status), 0);
  EXPECT_EQ(ReadContext().sourceCodeSet, 13);
  // Records of type 128 and above are not looked at.
  header[0] = 0x01;
  model->Find(9)->records.at(1201).ints[0] = 0x42;
  // Removes the low-type records from both tables, so that the language in record 100 cannot
  // decide the result. The reference header dangles from here on and must not be used again.
  model->Find(9)->records.erase(100);
  model->Find(10)->records.erase(100);
  EXPECT_EQ(verlng(mark, kind, order, state, status), 0);
  EXPECT_EQ(ReadContext().sourceCodeSet, 3);
  EXPECT_EQ(model->Find(9)->records.at(1201).ints[0], 0x42);
  store.CloseAll();
}

TEST(Context, GuardedWritingInit)
{
  SessionAs session("ISO-8859-1");
  struct Case {
    // Format must suit the code set: 20 is accepted with format 1 and 60 with format 2, but not
    // the other way round. Code set 4 and order 3 are refused too. A target of -1 marks a refused
    // row and is not compared.
    int codeSet, format, order, status, target;
  } cases[] = {{20, 1, 1, 0, 20}, {2, 1, 1, 0, 20}, {60, 2, 1, 0, 60}, {20, 2, 1, 1, -1},
               {60, 1, 1, 1, -1}, {4, 2, 1, 1, -1}, {60, 2, 3, 1, -1}};
  for (const Case& c : cases) {
    int state = -1, status = -1;
    // Gives the context a known target of 120, so a refused call can be seen to leave it alone.
    Init(33, 1, 1);
    cvtcuvlgv(c.codeSet, c.format, c.order, state, status);
    EXPECT_EQ(status, c.status) << c.codeSet;
    EXPECT_EQ(ReadContext().targetCodeSet, c.status == 0 ? c.target : 120) << c.codeSet;
  }
  int mark = 0, kind = 1, order = 1, state = -1, status = -1;
  // Without a code set in the mark, kind 1 falls back to 2, as with trcitm.
  EXPECT_EQ(cvtinit(mark, kind, order, state, status), 0);
  EXPECT_EQ(ReadContext().sourceCodeSet, 2);
  EXPECT_EQ(state, 1);
  kind = 5;
  EXPECT_EQ(cvtinit(mark, kind, order, state, status), 1);
  EXPECT_EQ(status, 747);
  EXPECT_EQ(cvtoolu(nullptr), 1);
}

// ---------------------------------------------------------------------------------------------------
TEST(Reals, Trans4Cases)
{
  struct Case {
    // 0 converts IBM to IEEE and 1 IEEE to IBM. Another value leaves the number as it is, with
    // status 0.
    int direction;
    // With a leading hex digit of 1, the IBM single has room for 21 significant bits, so three of
    // the 24 IEEE bits are rounded off. In 3F800004 the rest is 4 of 8, a tie that goes down to
    // even; in 3F80000C it is 12 of 8, which goes up to 2.
    std::uint32_t in, out;
    // 1 is infinity, 2 NaN, 3 a denormal input, 4 an unnormalised input, 5 underflow to zero, 6 a
    // denormal result and 7 overflow to the largest value.
    int status;
  } cases[] = {
      {0, 0x41100000, 0x3F800000, 0},                                 // 1.0
      {0, 0xC1100000, 0xBF800000, 0}, {0, 0xC2640000, 0xC2C80000, 0}, // -100
      {0, 0x00000000, 0, 0},          {0, 0x85000000, 0, 0},          // zero fraction, any exponent and sign
      {0, 0x41010000, 0x3D800000, 4},                                 // unnormalised 1/16
      {0, 0x7FFFFFFF, 0x7F7FFFFF, 7}, {0, 0xFFFFFFFF, 0xFF7FFFFF, 7}, {0, 0x00100000, 0x00000000, 5},
      {0, 0x20100000, 0x00020000, 6}, // 2^-132
      {0, 0xA0100000, 0x80020000, 6}, {1, 0x3F800000, 0x41100000, 0}, {1, 0xBF800000, 0xC1100000, 0},
      {1, 0x80000000, 0x00000000, 0}, {1, 0x7F800000, 0x7FFFFFFF, 1}, {1, 0xFF800000, 0xFFFFFFFF, 1},
      {1, 0x7FC00000, 0x7FFFFFFF, 2}, {1, 0xFFC00001, 0x7FFFFFFF, 2}, {1, 0x00400000, 0x21200000, 3},
      {1, 0x00000001, 0x1B800000, 3}, {1, 0x3F800001, 0x41100000, 0}, // rounded down
      {1, 0x3F800004, 0x41100000, 0},                                 // tie to even
      {1, 0x3F80000C, 0x41100002, 0},                                 // tie to even, up
      {1, 0x7F7FFFFF, 0x60FFFFFF, 0}, {5, 0x12345678, 0x12345678, 0},
  };
  for (const Case& c : cases) {
    std::uint32_t v = c.in;
    int direction = c.direction, status = -1;
    // The return value is 1 for each nonzero status, even where a usable result was delivered, as
    // with 4 or 6.
    EXPECT_EQ(trans4(v, direction, status), c.status ? 1 : 0);
    EXPECT_EQ(v, c.out) << std::hex << c.in << " direction " << c.direction;
    EXPECT_EQ(status, c.status) << std::hex << c.in;
  }
}

TEST(Reals, Trans8Cases)
{
  auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  struct Case {
    int direction;
    // The IBM double has no denormals in the result: 2^-257 still fits as 00 80, but 2^-261 would
    // need 00 08 with a zero leading digit and becomes 0 with status 5. In the other direction
    // 4FFF... is 2^60 minus a little, and rounding 56 bits to 53 carries it to 2^60.
    std::uint64_t in, out;
    int status;
  } cases[] = {
      {1, bits(1.0), 0x4110000000000000ull, 0},
      {1, bits(-1.0), 0xC110000000000000ull, 0},
      {1, bits(0.1), 0x401999999999999Aull, 0},
      {1, bits(-0.0), 0, 0},
      {1, bits(std::ldexp(1.0, -256)), 0x0110000000000000ull, 0},
      {1, bits(std::ldexp(1.0, -257)), 0x0080000000000000ull, 0},
      {1, bits(std::ldexp(1.0, -261)), 0, 5},
      {1, bits(1e300), 0x7FFFFFFFFFFFFFFFull, 7},
      {1, bits(-1e300), 0xFFFFFFFFFFFFFFFFull, 7},
      {1, 0x7FF0000000000000ull, 0x7FFFFFFFFFFFFFFFull, 1},
      {1, 0xFFF0000000000000ull, 0xFFFFFFFFFFFFFFFFull, 1},
      {1, 0xFFF8000000000000ull, 0x7FFFFFFFFFFFFFFFull, 2},
      {1, 0x0000000000000001ull, 0, 3},
      {0, 0x4110000000000000ull, bits(1.0), 0},
      {0, 0x401999999999999Aull, bits(0.1), 0},
      {0, 0x4101000000000000ull, bits(1.0 / 16), 4},
      {0, 0x0000000000000001ull, 0, 8},
      {0, 0x4FFFFFFFFFFFFFFFull, bits(std::ldexp(1.0, 60)), 0}, // rounding carries out
      {0, 0x7FFFFFFFFFFFFFFFull, bits(std::ldexp(1.0, 252)), 0},
      {0, 0xC000000000000000ull, 0, 0},
      {2, 0x1234ull, 0x1234ull, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t v = c.in;
    int direction = c.direction, status = -1;
    EXPECT_EQ(trans8(v, direction, status), c.status ? 1 : 0);
    EXPECT_EQ(v, c.out) << std::hex << c.in << " direction " << c.direction;
    EXPECT_EQ(status, c.status) << std::hex << c.in;
  }
}

TEST(Reals, Trans8RoundTripsEveryExactValue)
{
  // IEEE doubles within the IBM exponent range go to IBM exactly and come back unchanged.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  // The seed is fixed, so each run tests the same values and a failure can be repeated.
  for (int k = 0; k < 100000; ++k) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    // Keeps the random sign and fraction and sets the exponent field to 768 through 1267, that is
    // 2^-255 to 2^244. The 56-bit IBM fraction holds all 53 bits even with three leading zero
    // bits, so no rounding occurs.
    double d =
        std::bit_cast<double>((state & 0x800FFFFFFFFFFFFFull) | (static_cast<std::uint64_t>(768 + k % 500) << 52));
    std::uint64_t v = std::bit_cast<std::uint64_t>(d);
    int one = 1, zero = 0, status = -1;
    trans8(v, one, status);
    ASSERT_EQ(status, 0);
    trans8(v, zero, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(std::bit_cast<double>(v), d);
  }
}

// Checks cvtr4 and cvtr8 against trans4 and trans8, value by value. Everything is held as
// integers, so NaN patterns compare by their bits.
TEST(Reals, ArraysMatchTheSingleValues)
{
  // Random bit patterns (every kind of value) and model values, 32 and 64 bits, both directions, with
  // and without the byte swap of big-endian legacy data.
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  const int n = 20000;
  std::vector<std::uint32_t> w4(n);
  std::vector<std::uint64_t> w8(n);
  for (int i = 0; i < n; ++i) {
    if (i < n / 2) {
      w4[i] = static_cast<std::uint32_t>(next());
      w8[i] = next();
    } else {
      // 53 random bits scaled to below 1 and then by 2^-20 to 2^19, a range in which both formats
      // are far from overflow.
      double v = std::ldexp(static_cast<double>(next() >> 11), -53 + static_cast<int>(next() % 40) - 20);
      w4[i] = std::bit_cast<std::uint32_t>(static_cast<float>(v));
      w8[i] = std::bit_cast<std::uint64_t>(v);
    }
  }
  for (int direction : {0, 1})
    for (int order : {2, 1}) {
      SCOPED_TRACE(testing::Message() << "direction " << direction << " order " << order);
      // Code set 20 with format 1 makes the context call for a real conversion in both directions.
      int codeSet = 20, format = 1, st = 0, status = 0;
      if (direction == 0)
        trcinit(codeSet, format, order, st, status);
      else
        trccuvlgvinit(codeSet, format, order, st, status);
      // Legacy data is big-endian when the order is 1: swapped before (reading) or after (writing).
      std::vector<std::uint32_t> a4 = w4, e4 = w4;
      std::vector<std::uint64_t> a8 = w8, e8 = w8;
      for (int i = 0; i < n; ++i) {
        int d = direction, s = 0;
        if (order == 1 && direction == 0) e4[i] = __builtin_bswap32(e4[i]), e8[i] = __builtin_bswap64(e8[i]);
        // The status is dropped, because random patterns often produce one and just the resulting
        // bits are compared.
        trans4(e4[i], d, s);
        trans8(e8[i], d, s);
        if (order == 1 && direction == 1) e4[i] = __builtin_bswap32(e4[i]), e8[i] = __builtin_bswap64(e8[i]);
      }
      int count = n;
      cvtr4(a4.data(), count);
      cvtr8(a8.data(), count);
      EXPECT_EQ(a4, e4);
      EXPECT_EQ(a8, e8);
      // Unaligned data and a count that is no multiple of the blocks.
      std::vector<unsigned char> bytes(4 * 777 + 1);
      // Offset 1 misaligns the data. The expected values are the first 777 from the loop above.
      std::memcpy(bytes.data() + 1, w4.data(), 4 * 777);
      count = 777;
      cvtr4(bytes.data() + 1, count);
      EXPECT_EQ(std::memcmp(bytes.data() + 1, e4.data(), 4 * 777), 0);
    }
}

TEST(Reals, Power)
{
  double result = -1, base = 2;
  int exponent = -1;
  // A negative exponent is refused: the call returns 1 and sets the result to 0 instead of 0.5.
  EXPECT_EQ(power(result, base, exponent), 1);
  EXPECT_EQ(result, 0.0);
  exponent = 0;
  EXPECT_EQ(power(result, base, exponent), 0);
  EXPECT_EQ(result, 1.0);
  exponent = 10;
  power(result, base, exponent);
  EXPECT_EQ(result, 1024.0);
  base = 1.5, exponent = 3;
  power(result, base, exponent);
  // Exact comparison works because 1.5 and 3.375 have exact binary forms.
  EXPECT_EQ(result, 3.375);
  base = -2, exponent = 5;
  power(result, base, exponent);
  EXPECT_EQ(result, -32.0);
}
