// Code-set conversion: legacy bytes to Unicode and narrow text and back, the session, trcodew.
#include "LdaTestSupport.h"

#include "Kernbase/QorUnicodeString.h"
#include "LegacyDataAdmin/QorLgvCSInstance.h"
#include "LegacyDataAdmin/QorLgvRoutines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Same values as QorLgvCSShiftOut and QorLgvCSShiftIn, as char; Bytes widens them to int
// unchanged.
constexpr char SO = 0x0E, SI = 0x0F;

// Installs small translation tables holding just the codes the tests need. A code left out counts
// as unassigned, and some tests rely on that: the pair 0x4545 has to stay out of CPIE930 for its
// "_" result, so adding an entry can change an expectation further down.
class Tree : public LdaFileTree {
protected:
  void Populate() override
  {
    const std::string ref = Folder("ref1");
    // EBCDIC-based double-byte: a few single bytes, a few pairs, a failing code.
    LdaTable ebcdicDbcs = {{0x40, 0x20},     {0xC1, 'A'},      {0xC2, 'B'},     {0x81, 'a'},
                           {0x6D, '_'},      {0x4B, '.'},      {0x3F, 0xFFFE},  {0x4040, 0x3000},
                           {0x4481, 0x3042}, {0x4483, 0x3044}, {0x426D, 0xFF3F}};
    // The expected fillers of the reverse conversion come from two entries of this table: 0x6D for
    // "_" in single-byte text and 0x426D for U+FF3F inside a double-byte stretch.
    LdaWriteTable(ref, "CPIE930", ebcdicDbcs);
    // ASCII-based double-byte without shift characters, and its single-byte part.
    LdaTable sjis = LdaAsciiTable(), sjisSingle = LdaAsciiTable();
    for (LdaTable* t : {&sjis, &sjisSingle}) {
      // U+FF71 lies in the half-width katakana range U+FF61 to U+FF9F, so it survives the
      // reduction to "_" when the session keeps katakana.
      t->emplace_back(0xB1, 0xFF71);
      // Above U+007E but not katakana, so a double-byte session reduces it to "_" whether or not
      // katakana is kept.
      t->emplace_back(0xE9, 0x00E9);
      t->emplace_back(0x7F, 0xFFFE);
    }
    // The pairs go into the full table and not into the single-byte part. 0x8151 supplies the
    // double-byte filler U+FF3F.
    sjis.insert(sjis.end(), {{0x82A0, 0x3042}, {0x82A2, 0x3044}, {0x8151, 0xFF3F}});
    LdaWriteTable(ref, "CPIA932", sjis);
    LdaWriteTable(ref, "CPIA932S", sjisSingle);
    // ISO 8859-1, and an EBCDIC single-byte national variant.
    LdaTable latin1;
    // Starts at 1 because a zero byte ends a legacy text. The mapping is the identity, e.g. byte
    // 0xE9 becomes U+00E9.
    for (unsigned c = 1; c < 256; ++c) latin1.emplace_back(c, c);
    LdaWriteTable(ref, "CPXI1", latin1);
    LdaTable ebcdic = {{0x40, ' '}, {0x6D, '_'}, {0x4B, '.'}, {0x3F, 0xFFFE}};
    for (unsigned k = 0; k < 9; ++k) {
      ebcdic.emplace_back(0xC1 + k, 'A' + k);
      ebcdic.emplace_back(0x81 + k, 'a' + k);
    }
    LdaWriteTable(ref, "CPDEUS", ebcdic);
  }
};

// The initialiser registers the environment before main runs, and Google Test sets it up before
// the first test. Google Test also owns the object and deletes it, so nothing here may free it.
[[maybe_unused]] const auto* const TreeEnvironment = testing::AddGlobalTestEnvironment(new Tree);

std::u16string ToUnicode(const char* file, const std::string& bytes, int* ok = nullptr)
{
  // Starts non-empty so that a failed conversion which leaves its result untouched is told apart
  // from one that clears it.
  QorUnicodeString result("not empty");
  int r = QorLgvCSInstance::ConvertLgvTextToUnicodeText(file, bytes.c_str(), result);
  if (ok) *ok = r;
  return result.ToU16String();
}

// Fixed-length conversions: the output buffer with its terminating byte.
std::string ToCuv(int codeSet, const std::string& text, int outputLength, int* ok)
{
  // One byte more than outputLength for the terminating zero. The "#" filling makes a position the
  // conversion did not write visible, because the whole buffer is returned and compared,
  // terminator included.
  std::string buffer(static_cast<std::size_t>(outputLength) + 1, '#');
  // The conversion takes the pointer by reference and therefore needs a named variable;
  // buffer.data() could not be passed directly.
  char* out = buffer.data();
  *ok =
      QorLgvCSInstance::ConvertLgvTextToCuvText(codeSet, text.data(), static_cast<int>(text.size()), out, outputLength);
  return buffer;
}

std::string ToLgv(int codeSet, const std::string& text, int outputLength, int* ok)
{
  // Same arrangement as in ToCuv: a "#" left in the returned buffer is a byte that got neither
  // text, blank nor terminator.
  std::string buffer(static_cast<std::size_t>(outputLength) + 1, '#');
  char* out = buffer.data();
  *ok =
      QorLgvCSInstance::ConvertCuvTextToLgvText(codeSet, text.data(), static_cast<int>(text.size()), out, outputLength);
  return buffer;
}

// Takes int because a value such as 0xC1 in a braced list of char would be a narrowing error where
// char is signed. It also avoids hexadecimal escapes swallowing a following letter or digit, as
// "\xC1A" would.
std::string Bytes(std::initializer_list<int> list)
{
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Adds the zero through a counted string, since appending the literal "\0" would add nothing.
std::string WithEnd(const std::string& s) { return s + std::string(1, '\0'); }

// Legacy text of a file and its conversion: ok 1 with the text, or 0 with an empty one.
struct TextCase {
  const char* file;
  std::string bytes;
  int ok;
  std::u16string text;
};
} // namespace

// ---------------------------------------------------------------------------------------------------
TEST(LegacyToUnicode, ShiftedDoubleByteText)
{
  // The shift state decides how a byte is read. In C1 SO 44 81 44 83 SI C2 the bytes outside the
  // stretch stand alone (A and B) and those inside are taken two at a time (U+3042, U+3044).
  // Likewise 40 40 inside a stretch is the one character U+3000, while a 40 after SI is an
  // ordinary blank.
  struct Case {
    std::string bytes;
    int ok;
    std::u16string text;
  } cases[] = {
      {Bytes({SO, 0x44, 0x81, SI}), 1, u"\u3042"},
      {Bytes({0xC1, SO, 0x44, 0x81, 0x44, 0x83, SI, 0xC2}), 1, u"A\u3042\u3044B"},
      {Bytes({SO, 0x40, 0x40, SI, 0x40}), 1, u"\u3000 "},
      {Bytes({SO, 0x44, 0x81}), 0, u""},       // stretch left open
      {Bytes({SO, 0x44, 0x81, 0x44}), 0, u""}, // a half pair at the end
      {Bytes({0xC1, SI}), 0, u""},             // SI outside a stretch
      {Bytes({SI, 0xC1, 0xC2}), 0, u""},
      {Bytes({SO, SO, 0x44, 0x81, SI}), 0, u""}, // SO inside a stretch
      {Bytes({0xC1, 0x3F, 0xC2}), 0, u""},       // mapped to U+FFFE
      {Bytes({SO, 0x45, 0x45, SI}), 1, u"_"},    // unassigned pair
  };
  for (const Case& c : cases) {
    int ok = -1;
    std::u16string got = ToUnicode("CPIE930", c.bytes, &ok);
    EXPECT_EQ(ok, c.ok) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got, c.text) << testing::PrintToString(c.bytes);
  }
}

TEST(LegacyToUnicode, PairedAndSingleByteText)
{
  // Without shift characters the table decides whether two bytes form a pair. For 82 A0 41 42 82
  // A2, the pair 82A0 is assigned and gives U+3042, 4142 and 4282 are not, so 41 and 42 stand
  // alone as A and B, and 82A2 gives U+3044. Bytes B1 and E9 keep their characters here, without
  // the "_" reduction that the fixed-length conversion makes in a double-byte session.
  const TextCase cases[] = {
      {"CPIA932", "\x82\xA0", 1, u"\u3042"},
      {"CPIA932", "\x82\xA0\x41\x42\x82\xA2", 1, u"\u3042AB\u3044"},
      {"CPIA932", "\x82\x41", 1, u"_A"}, // unassigned pair: the first byte alone
      {"CPIA932", "A", 1, u"A"},
      {"CPIA932", "A\xB1\xE9", 1, u"A\uFF71\u00E9"},
      {"CPIA932", "A\x7F", 0, u""},
      {"CPXI1", "caf\xE9", 1, u"caf\u00E9"},
      {"CPDEUS", "\xC1\x81\x6D\x4B", 1, u"Aa_."},
      {"CPDEUS", "\xC1\x0E\xC2", 0, u""}, // shift characters in a single-byte EBCDIC text
      {"CPDEUS", "\xC1\x0F", 0, u""},
      {"CPDEUS", "\xC1\x3F", 0, u""},
  };
  for (const TextCase& c : cases) {
    int ok = -1;
    std::u16string got = ToUnicode(c.file, c.bytes, &ok);
    EXPECT_EQ(ok, c.ok) << c.file << " " << testing::PrintToString(c.bytes);
    EXPECT_EQ(got, c.text) << c.file << " " << testing::PrintToString(c.bytes);
  }
  // A long single-byte text (the unrolled path) with a failing byte at the end and in the middle.
  std::string text(1000, '\xC1');
  EXPECT_EQ(ToUnicode("CPDEUS", text), std::u16string(1000, u'A'));
  int ok = -1;
  // The thousand good characters before the failing byte do not count: the conversion answers 0
  // for the whole text.
  ToUnicode("CPDEUS", text + "\x3F", &ok);
  EXPECT_EQ(ok, 0);
  text[500] = '\x0E';
  // ToUnicode overwrites ok on each call, so the 0 left by the previous check cannot satisfy the
  // next one.
  ToUnicode("CPDEUS", text, &ok);
  EXPECT_EQ(ok, 0);
}

TEST(LegacyToUnicode, Arguments)
{
  int ok = -1;
  // An empty text succeeds and a failure also yields an empty string, so the return value is what
  // tells them apart.
  EXPECT_EQ(ToUnicode("CPXI1", "", &ok), u"");
  EXPECT_EQ(ok, 1);
  // The lower-case name fails because file names are compared exactly, case included.
  for (const char* file : {"cpxi1", "NOFILE", static_cast<const char*>(nullptr)}) {
    QorUnicodeString result("left over");
    EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToUnicodeText(file, "A", result), 0);
    EXPECT_TRUE(result.IsEmpty());
  }
  QorUnicodeString result("left over");
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToUnicodeText("CPXI1", nullptr, result), 0);
  EXPECT_TRUE(result.IsEmpty());
  // A file of the table that is not installed.
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToUnicodeText("CPXI9", "A", result), 0);
}

TEST(LegacyToUnicode, ResultsUsedAgain)
{
  // Each conversion into the same result strings, longer and shorter texts in turn, and a failure.
  const TextCase cases[] = {
      {"CPXI1", std::string(300, 'a'), 1, std::u16string(300, u'a')},
      {"CPXI1", "caf\xE9", 1, u"caf\u00E9"},
      {"CPIA932", "\x82\xA0\x82\xA2", 1, u"\u3042\u3044"},
      {"CPIA932", "A\x7F", 0, u""},
      {"CPIE930", Bytes({SO, 0x44, 0x81, 0x44, 0x83, SI}), 1, u"\u3042\u3044"},
      {"CPXI1", "", 1, u""},
      {"CPXI1", std::string(1000, 'b'), 1, std::u16string(1000, u'b')},
  };
  QorUnicodeString unicode;
  std::string back = "left over";
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToUnicodeText(c.file, c.bytes.c_str(), unicode), c.ok);
    EXPECT_EQ(unicode.ToU16String(), c.text);
    // Expects 1 even after a failed forward conversion: that leaves unicode empty, and an empty
    // string converts successfully to empty bytes. The CPIE930 row holds pairs alone because a
    // text of mixed widths could not be converted back.
    EXPECT_EQ(QorLgvCSInstance::ConvertUnicodeTextToLgvText(c.file, unicode, back), 1);
    EXPECT_EQ(back, c.ok ? c.bytes : "");
  }
}

TEST(LegacyToUnicode, BufferFormStopsAtTheZeroByte)
{
  // Each text ends, with its zero byte, on the last byte of a page followed by an unreadable page; the
  // count given goes well past it.
  const long page = ::sysconf(_SC_PAGESIZE);
  // Two adjacent pages, the second made unreadable below. A conversion that reads beyond the zero
  // byte then faults and stops the test program, instead of quietly reading whatever follows.
  void* map =
      ::mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* guard = static_cast<char*>(map) + page;
  ASSERT_EQ(::mprotect(guard, static_cast<std::size_t>(page), PROT_NONE), 0);
  struct Case {
    const char* file;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"CPXI1", "caf\xE9", u"caf\u00E9"},
      {"CPXI1", std::string(21, 'x'), std::u16string(21, u'x')}, // the unrolled path
      {"CPDEUS", "\xC1\x81", u"Aa"},
      {"CPIE930", "\xC1", u"A"},
      {"CPIE930", Bytes({0xC1, SO, 0x44, 0x81, SI}), u"A\u3042"},
      {"CPIA932", "\x82\xA0\x41", u"\u3042A"},
      {"CPIA932", "", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Puts the zero byte on the last readable address: for the 4 bytes of "caf\xE9" the text
    // starts at guard - 5 and its zero lies at guard - 1.
    char* at = guard - c.bytes.size() - 1;
    std::memcpy(at, c.bytes.c_str(), c.bytes.size() + 1);
    // The output must have room for as many units as the count passed, not just for the real text:
    // a 4-byte text is announced as 68 bytes and gets 68 units.
    std::u16string out(c.bytes.size() + 64, u'#');
    int length = -1;
    EXPECT_EQ(
        QorLgvCSInstance::ConvertLgvTextToUCS2(c.file, at, static_cast<int>(c.bytes.size()) + 64, out.data(), length),
        1);
    // length starts at -1, and cast unsigned that would become a huge count, so a negative value
    // is taken as 0. The units written can be fewer than the bytes read: C1 SO 44 81 SI gives 2.
    EXPECT_EQ(out.substr(0, static_cast<std::size_t>(std::max(length, 0))), c.text);
  }
  ::munmap(map, static_cast<std::size_t>(2 * page));
}

TEST(UnicodeToLegacy, FillersWidthsAndShifts)
{
  // The characters the file assigns decide the width, and unassigned ones follow it. U+4E00 before
  // U+3042 becomes the pair 42 6D within the stretch, before A it becomes the single byte 6D, and
  // a text with nothing assigned uses single-byte fillers. CPIA932 is ASCII-based, so its pairs
  // are written without SO and SI.
  struct Case {
    const char* file;
    std::u16string text;
    int ok;
    std::string bytes;
  } cases[] = {
      {"CPIE930", u"\u3042\u3044", 1, Bytes({SO, 0x44, 0x81, 0x44, 0x83, SI})},
      {"CPIE930", u"AB", 1, "\xC1\xC2"},
      {"CPIE930", u"A\u3042", 0, ""}, // mixed widths
      {"CPIE930", u"\u3042A", 0, ""},
      {"CPIE930", u"\u4E00\u3042", 1, Bytes({SO, 0x42, 0x6D, 0x44, 0x81, SI})}, // double filler first
      {"CPIE930", u"\u4E00A", 1, "\x6D\xC1"},
      {"CPIE930", u"\u4E00\u4E01", 1, "\x6D\x6D"}, // nothing assigned
      {"CPIE930", u"\u3042\u4E00", 1, Bytes({SO, 0x44, 0x81, 0x42, 0x6D, SI})},
      {"CPIE930", u"A\u4E00", 1, "\xC1\x6D"},
      {"CPIA932", u"\u3042\u3044", 1, "\x82\xA0\x82\xA2"},
      {"CPIA932", u"AB\u00E9", 1, "AB\xE9"},
      {"CPXI1", u"caf\u00E9\u20AC", 1, "caf\xE9_"},
      {"CPDEUS", u"Aa_", 1, "\xC1\x81\x6D"},
      {"CPXI1", u"", 1, ""},
  };
  for (const Case& c : cases) {
    // Set anew for each case, so that the failing rows prove the result is cleared.
    std::string got = "left over";
    int ok = QorLgvCSInstance::ConvertUnicodeTextToLgvText(c.file, QorUnicodeString(c.text), got);
    EXPECT_EQ(ok, c.ok) << c.file;
    EXPECT_EQ(got, c.bytes) << c.file << " " << testing::PrintToString(c.text);
  }
  std::string got;
  EXPECT_EQ(QorLgvCSInstance::ConvertUnicodeTextToLgvText("NOFILE", QorUnicodeString("A"), got), 0);
}

// ---------------------------------------------------------------------------------------------------
TEST(FixedLength, LegacyToNarrowKeepsZeroBytesAsBlanks)
{
  // The session is process-wide and affects the result. Under this single-byte session é is kept,
  // while the SJIS session further down turns it into "_".
  SessionAs session("ISO-8859-1");
  int ok = 0;
  // The length is given explicitly because the constructor would otherwise stop at the embedded
  // zero. The zero splits the text into the runs "ab" and "cd" and leaves one blank between them.
  EXPECT_EQ(ToCuv(60, std::string("ab\0cd", 5), 5, &ok), WithEnd("ab cd"));
  EXPECT_EQ(ok, 1);
  // The first two blanks stand for the two zero bytes, the last two are unused room.
  EXPECT_EQ(ToCuv(60, std::string("ab\0\0", 4), 6, &ok), WithEnd("ab    "));
  EXPECT_EQ(ToCuv(60, std::string("\0ab", 3), 3, &ok), WithEnd(" ab"));
  // A narrow text longer than the legacy one uses the room left, cut between whole characters.
  EXPECT_EQ(ToCuv(60, "caf\xE9", 4, &ok), WithEnd("caf "));
  // é takes two bytes in UTF-8, so the text needs 3 + 2 = 5 of the 6 bytes and one blank remains.
  // With room for 4, a single byte is left after "caf", and é is dropped whole.
  EXPECT_EQ(ToCuv(60, "caf\xE9", 6, &ok), WithEnd("caf\xC3\xA9 "));
  EXPECT_EQ(ToCuv(60, std::string("\xE9\xE9\0x", 4), 6, &ok), WithEnd("\xC3\xA9\xC3\xA9 x"));
  // Output shorter than the text.
  EXPECT_EQ(ToCuv(60, "abcdef", 3, &ok), WithEnd("abc"));
  // Cutting a text to the room given counts as success.
  EXPECT_EQ(ok, 1);
}

TEST(FixedLength, LegacyToNarrowCodeSets)
{
  SessionAs session("ISO-8859-1");
  int ok = 0;
  // Generic EBCDIC: the national variant of the default code page (9: US).
  EXPECT_EQ(ToCuv(2, "\xC1\x81", 2, &ok), WithEnd("Aa"));
  EXPECT_EQ(ok, 1);
  // A double-byte code set without partner.
  EXPECT_EQ(ToCuv(34, Bytes({SO, 0x44, 0x81, SI}), 4, &ok), WithEnd("\xE3\x81\x82 "));
  EXPECT_EQ(ok, 1);
  // Only the return value is checked, because a failed conversion may leave partial output.
  ToCuv(34, Bytes({SO, 0x44, 0x81}), 4, &ok);
  EXPECT_EQ(ok, 0);
  // Refused arguments.
  std::string buffer(8, '#');
  char* out = buffer.data();
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(4, "A", 1, out, 4), 0);
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(60, nullptr, 1, out, 4), 0);
  // A length of 0 is refused here, unlike the empty text that ConvertLgvTextToUnicodeText accepts.
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(60, "A", 0, out, 4), 0);
  char* none = nullptr;
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(60, "A", 1, none, 4), 0);
  EXPECT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(120, "A", 1, out, 4), 0); // no table
}

TEST(FixedLength, DoubleByteSessionReducesToIso646)
{
  SessionAs session("SJIS");
  int ok = 0;
  int codeSet = 31;
  // This query also sets the session's katakana flag, which the next conversion uses, so it has to
  // come first. With the flag set, B1 stays U+FF71, three bytes in UTF-8; A, katakana and "_" take
  // 5 bytes and leave 3 blanks.
  EXPECT_EQ(getsesskeepkatakana(codeSet), 1);
  EXPECT_EQ(ToCuv(31, "A\xB1\xE9", 8, &ok), WithEnd("A\xEF\xBD\xB1_   "));
  EXPECT_EQ(ok, 1);
  codeSet = 60;
  // Asking about code set 60 clears the flag, so the same bytes of code set 31 now give "_" for
  // the katakana as well.
  EXPECT_EQ(getsesskeepkatakana(codeSet), 0);
  EXPECT_EQ(ToCuv(31, "A\xB1\xE9", 3, &ok), WithEnd("A__"));
}

TEST(FixedLength, NarrowToLegacy)
{
  int ok = 0;
  {
    SessionAs session("ISO-8859-1");
    // The two UTF-8 bytes of é become the single byte E9, so 5 bytes of narrow text fill 4 and
    // leave a blank.
    EXPECT_EQ(ToLgv(60, "caf\xC3\xA9", 5, &ok), WithEnd("caf\xE9 "));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ToLgv(60, std::string("a\0b", 3), 4, &ok), WithEnd("a b "));
    EXPECT_EQ(ToLgv(20, "Ab", 4, &ok), WithEnd("\xC1\x82\x40\x40")); // EBCDIC blanks
    // A single-byte session writes double-byte characters as the single-byte filler.
    EXPECT_EQ(ToLgv(34, "\xE3\x81\x82\x41", 4, &ok), WithEnd("\x6D\xC1\x40\x40"));
    // The same mixture of U+3042 and A would fail in a double-byte session. Here the filler makes
    // the whole text single-byte, so no widths are mixed.
    EXPECT_EQ(ok, 1);
  }
  // The block above ends the first session object before this one starts, as both act on the same
  // process-wide session.
  SessionAs session("SJIS");
  // SO, pairs, SI; the room decides how many pairs fit; an odd room fails.
  EXPECT_EQ(ToLgv(34, "\xE3\x81\x82\xE3\x81\x84", 6, &ok), WithEnd(Bytes({SO, 0x44, 0x81, 0x44, 0x83, SI})));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(ToLgv(34, "\xE3\x81\x82\xE3\x81\x84", 8, &ok),
            WithEnd(Bytes({SO, 0x44, 0x81, 0x44, 0x83, SI, 0x40, 0x40})));
  // Two pairs need 1 + 4 + 1 = 6 bytes. With room for 4, SO and SI leave space for one pair, so
  // the second is dropped whole and the stretch is still closed.
  EXPECT_EQ(ToLgv(34, "\xE3\x81\x82\xE3\x81\x84", 4, &ok), WithEnd(Bytes({SO, 0x44, 0x81, SI})));
  EXPECT_EQ(ok, 1);
  // Between SO and SI 3 bytes would remain, which is no whole number of pairs; this is a failure
  // and not a cut.
  ToLgv(34, "\xE3\x81\x82\xE3\x81\x84", 5, &ok);
  EXPECT_EQ(ok, 0);
  ToLgv(34, "A\xE3\x81\x82", 8, &ok); // mixed widths
  EXPECT_EQ(ok, 0);
  // Without shift characters: whole pairs.
  EXPECT_EQ(ToLgv(33, "\xE3\x81\x82\xE3\x81\x84", 6, &ok), WithEnd("\x82\xA0\x82\xA2  "));
  EXPECT_EQ(ToLgv(33, "\xE3\x81\x82\xE3\x81\x84", 2, &ok), WithEnd("\x82\xA0"));
  EXPECT_EQ(ok, 1);
}

// ---------------------------------------------------------------------------------------------------
TEST(EntryPoints, TrcodewStatuses)
{
  SessionAs session("ISO-8859-1");
  // The dots show which bytes were written. Statuses 1 to 3 leave the destination untouched, while
  // status 4 blanks as many bytes as the text is long. On success that same number of bytes is
  // written, without a terminating zero. A text beginning with a zero byte comes out entirely
  // blank with status 0, whereas the fixed-length conversion called directly turns "\0ab" into "
  // ab".
  struct Case {
    int source, target;
    std::string text;
    int length, destinationLength;
    int result, status;
    std::string destination;
  } cases[] = {
      {60, 120, "caf\xE9", 4, 6, 0, 0, "caf .."}, // the length bytes only; é does not fit whole
      {60, 120, "ab", 0, 6, 1, 1, "......"},
      {60, 120, "ab", -3, 6, 1, 1, "......"},
      {60, 120, "abc", 3, 2, 1, 2, "......"},
      {60, 59, "abc", 3, 6, 1, 3, "......"},
      {60, 120, std::string("\0bc", 3), 3, 6, 0, 0, "   ..."},
      {34, 120, Bytes({SO, 0x44, 0x81}), 3, 6, 1, 4, "   ..."},
      {4, 120, "abc", 3, 6, 1, 4, "   ..."},
      {20, 120, "\xC1\x82", 2, 2, 0, 0, "Ab...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string text = c.text, destination(6, '.');
    // The routine takes its integers by reference to non-const, so the constant case has to be
    // copied into variables.
    int source = c.source, target = c.target, length = c.length, destinationLength = c.destinationLength;
    int status = -1;
    EXPECT_EQ(trcodew(source, target, text.data(), length, destination.data(), destinationLength, status), c.result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(destination, c.destination);
  }
}

TEST(EntryPoints, TrccuvlgvodewStatuses)
{
  SessionAs session("ISO-8859-1");
  // The output is as long as the input text and padded with the target's blank: 3 bytes of UTF-8
  // for U+3042 give one filler 6D and two blanks 0x40. As with trcodew, a leading zero byte makes
  // the whole result blank.
  struct Case {
    int source, target;
    std::string text;
    int length;
    int result, status;
    std::string destination;
  } cases[] = {
      {120, 20, "Ab", 2, 0, 0, "\xC1\x82...."},
      {120, 60, "caf\xC3\xA9", 5, 0, 0, "caf\xE9 ."},
      {60, 60, "ab", 2, 1, 3, "......"},
      {120, 20, std::string("\0b", 2), 2, 0, 0, "\x40\x40...."},
      {120, 34, "\xE3\x81\x82", 3, 0, 0, "\x6D\x40\x40..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string text = c.text, destination(6, '.');
    int source = c.source, target = c.target, length = c.length, destinationLength = 6;
    int status = -1;
    EXPECT_EQ(trccuvlgvodew(source, target, text.data(), length, destination.data(), destinationLength, status),
              c.result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(destination, c.destination);
  }
}

TEST(EntryPoints, SessionQueries)
{
  SessionAs session("PCK");
  int value = -1;
  // The session getters deliver the value twice, as result and through the argument; both ways are
  // checked here.
  EXPECT_EQ(getsessnum(value), 33);
  EXPECT_EQ(value, 33);
  EXPECT_EQ(getsesstype(value), 2);
  EXPECT_EQ(getsesslang(value), 1);
  EXPECT_EQ(getsessintcoding(value), 2);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(getqzdefaultcp(value), 9);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(initsess(), 0);
  EXPECT_EQ(QorCuvCSSession::GetSessionLgvNum(), 33); // computed once: the session stays
}

// ---------------------------------------------------------------------------------------------------
TEST(Session, LocaleNamesMapOntoTheTable)
{
  struct Case {
    const char* codeset;
    const char* row;
    int number, type, language;
  } cases[] = {
      {"ISO-8859-1", "ISO8859-1", 60, 1, 0},
      {"ISO8859-2", "ISO8859-2", 61, 1, 0},
      {"iso88595", "ISO8859-5", 65, 1, 0},
      {"EUC-KR", "eucKR", 80, 2, 2},
      {"CP949", "949", 80, 2, 2},
      {"GB2312", "GB2312", 82, 2, 4},
      {"EUC-CN", "eucCN", 82, 2, 4},
      {"GBK", "936", 82, 2, 4},
      {"EUC-TW", "IBM-eucTW", 81, 2, 3},
      {"SHIFT_JIS", "SJIS", 33, 2, 1},
      {"WINDOWS-31J", "932", 33, 2, 1},
      {"IBM-932", "IBM-932", 33, 2, 1},
      {"PCK", "PCK", 33, 2, 1},
      {"CP1252", "1252", 60, 1, 0},
      {"5601", "5601", 80, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codeset);
    ASSERT_STREQ(QorCuvCSSession::SessionName(c.codeset), c.row);
    int number = 0, type = 0, language = 0;
    // Looks up the row name and not the locale's name, because FindSession compares exactly and
    // leaves the mapping of spellings to SessionName.
    ASSERT_TRUE(QorCuvCSSession::FindSession(c.row, number, type, language));
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(language, c.language);
  }
  // ISO-8859-15 begins like ISO-8859-1 but has no row, so matching by prefix would give a wrong
  // session.
  for (const char* none : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-15", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(QorCuvCSSession::SessionName(none), nullptr);
  // UTF-8 has no row, so the session falls back to ISO646 with number 59, single-byte, Western.
  SessionAs session("UTF-8");
  EXPECT_EQ(std::wstring(QorCuvCSSession::_CuvCSName), L"ISO646");
  EXPECT_EQ(QorCuvCSSession::GetSessionLgvNum(), 59);
  EXPECT_EQ(QorCuvCSSession::GetSessionType(), 1);
  EXPECT_EQ(QorCuvCSSession::GetSessionLang(), 0);
}

TEST(Session, KeepKatakana)
{
  {
    SessionAs session("SJIS");
    for (int n : {3, 10, 25, 31, 45}) EXPECT_EQ(QorCuvCSSession::IsKeepKATAKANA(n), 1) << n;
    // Reads the flag left by the last call of the loop above. The loop that follows ends with a
    // refused code set, which clears it again.
    EXPECT_EQ(QorCuvCSSession::GetIsKeepKATAKANA(), 1);
    for (int n : {33, 60, 0}) EXPECT_EQ(QorCuvCSSession::IsKeepKATAKANA(n), 0) << n;
    EXPECT_EQ(QorCuvCSSession::GetIsKeepKATAKANA(), 0);
  }
  SessionAs session("EUC-KR");
  // Code set 31 qualifies, but the session is number 80 and not 33, so the answer is 0.
  EXPECT_EQ(QorCuvCSSession::IsKeepKATAKANA(31), 0);
}

namespace {
// Exit code of a child process: 0 when InitSession gives the expected number, type and language.
int SessionOfTheEnvironment(int number, int type, int language)
{
  QorCuvCSSession::InitSession();
  return QorCuvCSSession::GetSessionLgvNum() == number && QorCuvCSSession::GetSessionType() == type &&
                 QorCuvCSSession::GetSessionLang() == language
             ? 0
             : 1;
}

struct LocaleCase {
  const char* source;
  const char* charmap;
  const char* name;
  int number, type, language;
};
constexpr LocaleCase LocaleCases[] = {{"ja_JP", "SHIFT_JIS", "ja_JP.SJIS", 33, 2, 1},
                                      {"en_US", "ISO-8859-1", "en_US.ISO-8859-1", 60, 1, 0}};

// Folder of the locales built for the test, where the system can build them: built once by the test
// process, handed to the death-test children through the environment, removed at the end.
const std::string& TestLocales()
{
  static TempDir dir;
  static const std::string path = [] {
    // A death-test child runs the program again from the start. Finding the variable set, it uses
    // the parent's folder instead of building the locales a second time in its own.
    if (const char* inherited = std::getenv("QOR_LDA_TEST_LOCALES")) return std::string(inherited);
    for (const LocaleCase& c : LocaleCases) {
      std::string command = std::string("localedef -c -i ") + c.source + " -f " + c.charmap + " " + dir.Path() + "/" +
                            c.name + " >/dev/null 2>&1";
      // The result is not needed: a locale that could not be built has no folder, and the test
      // skips it.
      [[maybe_unused]] int ignored = std::system(command.c_str());
    }
    ::setenv("QOR_LDA_TEST_LOCALES", dir.Path().c_str(), 1);
    return dir.Path();
  }();
  return path;
}
} // namespace

TEST(Session, InitSessionFromTheLocale)
{
  // This style starts the program anew for the child instead of merely forking, so the child does
  // not inherit a session computed by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    ScopedEnv all("LC_ALL", "C.UTF-8");
    // The child's exit code carries the comparison, 0 for a match. The empty pattern accepts
    // whatever the child prints to its error stream.
    EXPECT_EXIT(std::exit(SessionOfTheEnvironment(59, 1, 0)), testing::ExitedWithCode(0), "");
  }
  int built = 0;
  for (const LocaleCase& c : LocaleCases) {
    if (!std::filesystem::exists(TestLocales() + "/" + c.name)) continue;
    ++built;
    // LOCPATH makes the C library look for the locale in the test's folder, and LC_ALL, which
    // overrides the other locale variables, selects it.
    ScopedEnv path("LOCPATH", TestLocales().c_str());
    ScopedEnv all("LC_ALL", c.name);
    EXPECT_EXIT(std::exit(SessionOfTheEnvironment(c.number, c.type, c.language)), testing::ExitedWithCode(0), "")
        << c.name;
  }
  // Reports a skip when neither locale could be built; the C.UTF-8 check above has run by then.
  if (!built) GTEST_SKIP() << "localedef cannot build the test locales here";
}
