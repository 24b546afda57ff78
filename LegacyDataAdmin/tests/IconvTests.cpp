// The conversions against glibc's iconv, on code-page files generated at test time from the system's
// character maps (/usr/share/i18n/charmaps) or, where a page has none, from iconv itself.
//
// Every single-byte code and every code of the double-byte ranges goes through the library and through
// iconv, both ways; the codes where the two disagree must be exactly the known differences below.
#include "LdaTestSupport.h"

#include "Kernbase/QorUnicodeString.h"
#include "LegacyDataAdmin/QorLgvCSInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace {
constexpr char SO = 0x0E, SI = 0x0F;
const char* const CharmapFolder = "/usr/share/i18n/charmaps";

struct Page {
  const char* file;    // code-page file of the library
  const char* iconv;   // iconv's name
  const char* charmap; // system character map, null: generated from iconv
  int type;            // 1 single-byte, 2 double-byte
  bool ebcdic;
  int number; // a code-set number reading only this file (0: none)
};

// The pages both know. CPDEUS and the other EBCDIC national files are paired here with IBM's
// national EBCDIC pages to exercise the EBCDIC single-byte path.
const Page Pages[] = {
    {"CPXI1", "ISO-8859-1", "ISO-8859-1", 1, false, 60},
    {"CPXI2", "ISO-8859-2", "ISO-8859-2", 1, false, 61},
    {"CPXI3", "ISO-8859-3", "ISO-8859-3", 1, false, 0},
    {"CPXI4", "ISO-8859-4", "ISO-8859-4", 1, false, 0},
    {"CPXI5", "ISO-8859-5", "ISO-8859-5", 1, false, 65},
    {"CPXI7", "ISO-8859-7", "ISO-8859-7", 1, false, 0},
    {"CPXI8", "ISO-8859-8", "ISO-8859-8", 1, false, 0},
    {"CPXI9", "ISO-8859-9", "ISO-8859-9", 1, false, 0},
    {"CPXI646", "ANSI_X3.4-1968", "ANSI_X3.4-1968", 1, false, 59},
    {"CPIA850", "IBM850", "IBM850", 1, false, 30},
    {"CPIA932S", "IBM-932", nullptr, 1, false, 31},
    {"CPDEUS", "IBM037", "IBM037", 1, true, 20},
    {"CPDEDT", "IBM273", "IBM273", 1, true, 23},
    {"CPDEUK", "IBM285", "IBM285", 1, true, 21},
    {"CPDEIT", "IBM280", "IBM280", 1, true, 24},
    {"CPDEFR", "IBM297", "IBM297", 1, true, 26},
    {"CPDESW", "IBM500", "IBM500", 1, true, 22},
    {"CPIA932", "IBM-932", nullptr, 2, false, 0},
    {"CPEKR", "EUC-KR", "EUC-KR", 2, false, 0},
    {"CPECN", "EUC-CN", "GB2312", 2, false, 0},
    {"CPEJP", "EUC-JP", "EUC-JP", 2, false, 0},
    {"CPETW", "EUC-TW", "EUC-TW", 2, false, 0},
    {"CPIE930", "IBM930", nullptr, 2, true, 34},
    {"CPIE933", "IBM933", nullptr, 2, true, 35},
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.file << " / " << page.iconv; }

// Double-byte pages where several codes share a character (NEC and IBM extensions), installed as user
// code sets: a double-byte font-code file with a single-byte partner, read by code-set number.
struct SharedCodesPage {
  const char* iconv;
  int number;
  const char* file;
  const char* partnerFile;
};

const SharedCodesPage SharedCodesPages[] = {
    {"IBM943", 332, "FCUSER13", "FCUSER9"},
    {"CP932", 333, "FCUSER14", "FCUSER10"},
};

void PrintTo(const SharedCodesPage& page, std::ostream* out) { *out << page.file << " / " << page.iconv; }

Page AsPage(const SharedCodesPage& page) { return {page.file, page.iconv, nullptr, 2, false, page.number}; }

// ---------------------------------------------------------------------------------------------------
// iconv, one text at a time.
class Iconv {
public:
  Iconv(const char* to, const char* from) : _cd(::iconv_open(to, from)) {}
  ~Iconv()
  {
    if (Ok()) ::iconv_close(_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Ok() const { return _cd != reinterpret_cast<iconv_t>(-1); }

  // The whole text converted (with the closing shift state), or false.
  bool Convert(const std::string& in, std::string& out)
  {
    ::iconv(_cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (::iconv(_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) return false;
    if (::iconv(_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) return false;
    out.resize(out.size() - dstLeft);
    return true;
  }

private:
  iconv_t _cd;
};

std::u16string FromUtf16le(const std::string& bytes)
{
  std::u16string s;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    s += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return s;
}

std::string ToUtf16le(const std::u16string& text)
{
  std::string s;
  for (char16_t c : text) {
    s += static_cast<char>(c & 0xFF);
    s += static_cast<char>(c >> 8);
  }
  return s;
}

std::string Hex(const std::string& bytes)
{
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    s += b;
  }
  return s;
}

std::string Hex(const std::u16string& text)
{
  std::string s;
  char b[8];
  for (char16_t c : text) {
    std::snprintf(b, sizeof b, "%sU+%04X", s.empty() ? "" : " ", static_cast<unsigned>(c));
    s += b;
  }
  return s.empty() ? "nothing" : s;
}

// Legacy text of one code: SO pair SI for an EBCDIC double-byte code.
std::string CodeText(const Page& page, unsigned code)
{
  std::string s;
  if (code > 0xFF) {
    if (page.ebcdic) s += SO;
    s += static_cast<char>(code >> 8);
    s += static_cast<char>(code & 0xFF);
    if (page.ebcdic) s += SI;
  } else
    s += static_cast<char>(code);
  return s;
}

// The legacy codes compared: every single byte but the zero byte (and SO and SI of EBCDIC double-byte
// pages), and for double-byte pages every pair of lead and trail bytes of the double-byte range.
std::vector<unsigned> Codes(const Page& page)
{
  std::vector<unsigned> codes;
  for (unsigned b = 1; b < 256; ++b)
    if (!(page.type == 2 && page.ebcdic && (b == 0x0E || b == 0x0F))) codes.push_back(b);
  if (page.type == 2) {
    unsigned low = page.ebcdic ? 0x40 : 0x81;
    for (unsigned lead = low; lead <= 0xFE; ++lead)
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) codes.push_back(lead << 8 | trail);
  }
  return codes;
}

// ---------------------------------------------------------------------------------------------------
// Assignments of a page from its system character map: single characters of the BMP with codes of
// one or two bytes.
bool ReadCharmap(const char* name, LdaTable& table)
{
  std::string path = std::string(CharmapFolder) + "/" + name + ".gz";
  gzFile in = ::gzopen(path.c_str(), "rb");
  if (!in) return false;
  std::string text;
  char buffer[65536];
  for (int n; (n = ::gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::gzclose(in);
  std::istringstream lines(text);
  std::string line;
  bool inMap = false;
  while (std::getline(lines, line)) {
    if (line.rfind("CHARMAP", 0) == 0)
      inMap = true;
    else if (line.rfind("END CHARMAP", 0) == 0)
      break;
    else if (inMap && line.rfind("<U", 0) == 0) {
      // "<UXXXX> /xHH[/xHH] name"; ranges ("..") and sequences ("<U...><U...>") are left out.
      std::size_t close = line.find('>');
      if (close == std::string::npos || close + 1 >= line.size() || (line[close + 1] != ' ' && line[close + 1] != '\t'))
        continue;
      unsigned long u = std::strtoul(line.substr(2, close - 2).c_str(), nullptr, 16);
      if (u > 0xFFFF) continue;
      std::size_t pos = line.find_first_not_of(" \t", close + 1);
      unsigned code = 0;
      int bytes = 0;
      while (pos != std::string::npos && pos + 4 <= line.size() && line.compare(pos, 2, "/x") == 0) {
        code = code << 8 | static_cast<unsigned>(std::strtoul(line.substr(pos + 2, 2).c_str(), nullptr, 16));
        ++bytes;
        pos += 4;
      }
      if (bytes >= 1 && bytes <= 2 && code != 0) table.emplace_back(code, static_cast<unsigned>(u));
    }
  }
  return !table.empty();
}

// Assignments of a page from iconv: every code that iconv turns into one character of the BMP.
bool ReadIconv(const Page& page, LdaTable& table)
{
  Iconv toUnicode("UTF-16LE", page.iconv);
  if (!toUnicode.Ok()) return false;
  for (unsigned code : Codes(page)) {
    std::string out;
    if (!toUnicode.Convert(CodeText(page, code), out)) continue;
    std::u16string u = FromUtf16le(out);
    if (u.size() == 1 && !(u[0] >= 0xD800 && u[0] < 0xE000)) table.emplace_back(code, u[0]);
  }
  return !table.empty();
}

class Tree : public LdaFileTree {
public:
  static inline std::set<std::string> Generated;
  static inline std::set<std::string> FromCharmap;

protected:
  void Populate() override
  {
    for (const Page& page : Pages) {
      LdaTable table;
      bool fromCharmap = page.charmap && ReadCharmap(page.charmap, table);
      if (!fromCharmap && !ReadIconv(page, table)) continue;
      if (fromCharmap) FromCharmap.insert(page.file);
      LdaWriteTable(Folder("ref1"), page.file, table);
      Generated.insert(page.file);
    }
    for (const SharedCodesPage& page : SharedCodesPages) {
      LdaTable table, singles;
      if (!ReadIconv(AsPage(page), table)) continue;
      for (const auto& [code, value] : table)
        if (code <= 0xFF) singles.emplace_back(code, value);
      LdaWriteTable(Folder("ref1"), page.file, table, true);
      LdaWriteTable(Folder("ref1"), page.partnerFile, singles, true);
      Generated.insert(page.file);
    }
  }
};

[[maybe_unused]] const auto* const TreeEnvironment = testing::AddGlobalTestEnvironment(new Tree);

// ---------------------------------------------------------------------------------------------------
// Codes where the library and iconv differ by design.
struct Difference {
  const char* file;
  const char* what; // "to" (legacy to Unicode) or "from" (Unicode to legacy)
  unsigned code;    // legacy code, or the character
};

const Difference KnownDifferences[] = {
#include "IconvDifferences.inc"
};

std::set<std::string> Expected(const char* file)
{
  std::set<std::string> s;
  for (const Difference& d : KnownDifferences)
    if (std::strcmp(d.file, file) == 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%s %04X", d.what, d.code);
      s.insert(text);
    }
  return s;
}

class AgainstIconv : public testing::TestWithParam<Page> {
protected:
  void SetUp() override
  {
    if (!Tree::Generated.count(GetParam().file))
      GTEST_SKIP() << "neither a character map nor iconv knows " << GetParam().iconv << " here";
  }
};

TEST_P(AgainstIconv, EveryCodeBothWays)
{
  const Page& page = GetParam();
  Iconv toUnicode("UTF-16LE", page.iconv), fromUnicode(page.iconv, "UTF-16LE");
  ASSERT_TRUE(toUnicode.Ok() && fromUnicode.Ok());
  std::set<std::string> found;
  std::vector<std::string> details;
  auto differ = [&](const char* what, unsigned code, const std::string& detail) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %04X", what, code);
    found.insert(text);
    if (details.size() < 40) details.push_back(std::string(text) + ": " + detail);
  };
  std::set<char16_t> characters;
  for (unsigned code : Codes(page)) {
    const std::string legacy = CodeText(page, code);
    QorUnicodeString lib;
    if (!QorLgvCSInstance::ConvertLgvTextToUnicodeText(page.file, legacy.c_str(), lib)) {
      differ("to", code, "library refuses");
      continue;
    }
    std::string out;
    bool known = toUnicode.Convert(legacy, out);
    std::u16string ic = FromUtf16le(out);
    if (known && ic.size() == 1) {
      characters.insert(ic[0]);
      if (lib.ToU16String() != ic) differ("to", code, "library " + Hex(lib.ToU16String()) + ", iconv " + Hex(ic));
    } else if (!known) {
      // Unassigned in iconv: the library gives "_" (a pair read as two single bytes for double-byte
      // pages without shift characters).
      std::u16string unassigned = u"_";
      if (code > 0xFF && !page.ebcdic) {
        QorUnicodeString lead, trail;
        QorLgvCSInstance::ConvertLgvTextToUnicodeText(page.file, CodeText(page, code >> 8).c_str(), lead);
        QorLgvCSInstance::ConvertLgvTextToUnicodeText(page.file, CodeText(page, code & 0xFF).c_str(), trail);
        unassigned = lead.ToU16String() + trail.ToU16String();
      }
      if (lib.ToU16String() != unassigned) differ("to", code, "library " + Hex(lib.ToU16String()) + ", iconv refuses");
    }
  }
  for (char16_t c : characters) {
    std::string lib, ic;
    ASSERT_EQ(QorLgvCSInstance::ConvertUnicodeTextToLgvText(page.file, QorUnicodeString(std::u16string(1, c)), lib), 1);
    if (!fromUnicode.Convert(ToUtf16le(std::u16string(1, c)), ic) || lib != ic)
      differ("from", c, "library " + Hex(lib) + ", iconv " + Hex(ic));
  }
  EXPECT_EQ(found, Expected(page.file)) << testing::PrintToString(details);
}

TEST_P(AgainstIconv, WholeTexts)
{
  // The assigned codes of the page (single bytes, then double-byte codes of a sample of lead bytes)
  // as one text each way.
  const Page& page = GetParam();
  Iconv toUnicode("UTF-16LE", page.iconv), fromUnicode(page.iconv, "UTF-16LE");
  std::string singles, doubles;
  std::set<std::string> differing;
  for (const Difference& d : KnownDifferences)
    if (std::strcmp(d.file, page.file) == 0 && std::strcmp(d.what, "to") == 0) differing.insert(CodeText(page, d.code));
  for (unsigned code : Codes(page)) {
    std::string legacy = CodeText(page, code), out;
    if (differing.count(legacy) || !toUnicode.Convert(legacy, out) || FromUtf16le(out).size() != 1) continue;
    if (code <= 0xFF)
      singles += legacy;
    else if ((code >> 8) % 7 == 0)
      doubles += page.ebcdic ? legacy.substr(1, 2) : legacy;
  }
  std::vector<std::string> texts = {singles};
  if (!doubles.empty()) texts.push_back(page.ebcdic ? std::string(1, SO) + doubles + SI : doubles);
  for (const std::string& text : texts) {
    QorUnicodeString lib;
    ASSERT_EQ(QorLgvCSInstance::ConvertLgvTextToUnicodeText(page.file, text.c_str(), lib), 1);
    std::string ic;
    ASSERT_TRUE(toUnicode.Convert(text, ic));
    EXPECT_EQ(Hex(lib.ToU16String()), Hex(FromUtf16le(ic)));
    std::string back, icBack;
    ASSERT_EQ(QorLgvCSInstance::ConvertUnicodeTextToLgvText(page.file, lib, back), 1);
    ASSERT_TRUE(fromUnicode.Convert(ic, icBack));
    if (!Expected(page.file).empty()) continue; // pages whose mapping back differs on some characters
    EXPECT_EQ(Hex(back), Hex(icBack));
  }
}

// Legacy text to narrow (UTF-8) text of the code set against iconv to UTF-8, into a buffer just large
// enough, and back into a buffer of the legacy text's length.
void CheckFixedLength(const Page& page, const std::string& text, bool back)
{
  Iconv toUtf8("UTF-8", page.iconv);
  std::string expected;
  ASSERT_TRUE(toUtf8.Convert(text, expected));
  int length = static_cast<int>(expected.size());
  std::string output(static_cast<std::size_t>(length) + 1, '#');
  char* out = output.data();
  ASSERT_EQ(
      QorLgvCSInstance::ConvertLgvTextToCuvText(page.number, text.data(), static_cast<int>(text.size()), out, length),
      1);
  EXPECT_EQ(output, expected + std::string(1, '\0'));
  if (!back) return;
  std::string legacy(text.size() + 1, '#');
  char* to = legacy.data();
  ASSERT_EQ(QorLgvCSInstance::ConvertCuvTextToLgvText(page.number, expected.data(), length, to,
                                                      static_cast<int>(text.size())),
            1);
  EXPECT_EQ(Hex(legacy), Hex(text + std::string(1, '\0')));
}

// Pages read on their own by a code set.
std::vector<Page> PagesOfCodeSets()
{
  std::vector<Page> pages;
  for (const Page& page : Pages)
    if (page.number) pages.push_back(page);
  return pages;
}

class CodeSetAgainstIconv : public AgainstIconv {};

TEST_P(CodeSetAgainstIconv, FixedLengthTexts)
{
  const Page& page = GetParam();
  Iconv toUnicode("UTF-16LE", page.iconv);
  std::set<std::string> differing;
  for (const Difference& d : KnownDifferences)
    if (std::strcmp(d.file, page.file) == 0) differing.insert(CodeText(page, d.code));
  auto plain = [&](unsigned code) {
    std::string legacy = CodeText(page, code), out;
    return !differing.count(legacy) && toUnicode.Convert(legacy, out) && FromUtf16le(out).size() == 1;
  };
  // Single bytes (without the lead bytes of pages without shift characters).
  std::string singles;
  for (unsigned code = 0x20; code < 0x100; ++code)
    if (plain(code) && !(page.type == 2 && !page.ebcdic && code >= 0x80)) singles += CodeText(page, code);
  {
    SessionAs session("ISO-8859-1");
    CheckFixedLength(page, singles, Expected(page.file).empty());
  }
  if (page.type == 2 && page.ebcdic) {
    // A double-byte stretch; back into legacy bytes under a double-byte session.
    std::string pairs;
    for (unsigned code = 0x4141; code < 0x7FFF && pairs.size() < 200; code += 0x53)
      if (plain(code)) pairs += CodeText(page, code).substr(1, 2);
    std::string stretch = std::string(1, SO) + pairs + SI;
    {
      SessionAs session("ISO-8859-1");
      CheckFixedLength(page, stretch, false);
    }
    SessionAs session("SJIS");
    CheckFixedLength(page, stretch, true);
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, AgainstIconv, testing::ValuesIn(Pages),
                         [](const testing::TestParamInfo<Page>& info) { return std::string(info.param.file); });
INSTANTIATE_TEST_SUITE_P(CodePages, CodeSetAgainstIconv, testing::ValuesIn(PagesOfCodeSets()),
                         [](const testing::TestParamInfo<Page>& info) {
                           return std::string(info.param.file) + "_" + std::to_string(info.param.number);
                         });

// ---------------------------------------------------------------------------------------------------
// Tables and conversions of a code set must not depend on whether its first use reads legacy text or
// writes it.

// Forgets every cached table, as in a new process.
void ForgetTables()
{
  QorLgvCSTransTables cache; // its destructor empties the process-wide cache
}

struct Tables {
  std::vector<char16_t> forward;
  std::vector<QorLgvCSCode> inverse;
};

Tables ReadTables(int number, bool inverseFirst)
{
  ForgetTables();
  char16_t* forward = nullptr;
  QorLgvCSCode* inverse = nullptr;
  int size = 0, inverseSize = 0, index = -1;
  auto readInverse = [&] { EXPECT_TRUE(QorLgvCSFile::ReadLgvCSFile(number, inverse, inverseSize, index)); };
  if (inverseFirst) readInverse();
  EXPECT_TRUE(QorLgvCSFile::ReadLgvCSFile(number, forward, size, index));
  if (!inverseFirst) readInverse();
  Tables t;
  if (forward && inverse) {
    t.forward.assign(forward, forward + size);
    t.inverse.assign(inverse, inverse + inverseSize);
  }
  return t;
}

class CallOrder : public testing::TestWithParam<SharedCodesPage> {
protected:
  void SetUp() override
  {
    if (!Tree::Generated.count(GetParam().file)) GTEST_SKIP() << "iconv does not know " << GetParam().iconv << " here";
  }
  void TearDown() override { ForgetTables(); }
};

TEST_P(CallOrder, TablesAgreeWithIconvWhicheverSideIsReadFirst)
{
  const SharedCodesPage& page = GetParam();
  const Tables legacyFirst = ReadTables(page.number, true), unicodeFirst = ReadTables(page.number, false);
  ASSERT_EQ(legacyFirst.forward.size(), 65536u);
  ASSERT_EQ(unicodeFirst.forward.size(), 65536u);
  EXPECT_TRUE(legacyFirst.forward == unicodeFirst.forward);
  EXPECT_TRUE(std::equal(legacyFirst.inverse.begin(), legacyFirst.inverse.end(), unicodeFirst.inverse.begin(),
                         unicodeFirst.inverse.end(),
                         [](QorLgvCSCode a, QorLgvCSCode b) { return a.Code() == b.Code(); }));

  // Every double-byte code iconv reads as one character, in both orders; the page has codes sharing
  // a character, or the test would prove nothing.
  Iconv toUnicode("UTF-16LE", page.iconv);
  std::map<char16_t, int> codesOf;
  std::vector<std::string> wrong;
  for (unsigned code : Codes(AsPage(page))) {
    std::string out;
    if (code <= 0xFF || !toUnicode.Convert(CodeText(AsPage(page), code), out) || FromUtf16le(out).size() != 1) continue;
    char16_t u = FromUtf16le(out)[0];
    ++codesOf[u];
    for (const Tables* t : {&legacyFirst, &unicodeFirst})
      if (t->forward[code] != u && wrong.size() < 20) {
        char text[64];
        std::snprintf(text, sizeof text, "%s first: %04X reads U+%04X, iconv U+%04X",
                      t == &legacyFirst ? "legacy" : "Unicode", code, static_cast<unsigned>(t->forward[code]),
                      static_cast<unsigned>(u));
        wrong.push_back(text);
      }
  }
  EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
  int shared = 0;
  for (const auto& [u, n] : codesOf) shared += n > 1 ? n : 0;
  EXPECT_GT(shared, 300);
}

TEST_P(CallOrder, FixedLengthConversionsReadWhatTheyWrite)
{
  // U+2160 (ROMAN NUMERAL ONE) has two codes on these pages: 8754 and FA4A.
  const SharedCodesPage& page = GetParam();
  const std::string numeral = "\xE2\x85\xA0";
  SessionAs session("SJIS");
  for (bool writeFirst : {true, false}) {
    SCOPED_TRACE(writeFirst ? "legacy text written first" : "legacy text read first");
    ForgetTables();
    std::string legacy(3, '#'), narrow(4, '#');
    char* to = legacy.data();
    char* from = narrow.data();
    auto write = [&] { return QorLgvCSInstance::ConvertCuvTextToLgvText(page.number, numeral.data(), 3, to, 2); };
    if (writeFirst) {
      ASSERT_EQ(write(), 1);
    }
    ASSERT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(page.number, "\x87\x54", 2, from, 3), 1);
    EXPECT_EQ(Hex(narrow), Hex(numeral + std::string(1, '\0')));
    if (!writeFirst) {
      ASSERT_EQ(write(), 1);
    }
    ASSERT_EQ(QorLgvCSInstance::ConvertLgvTextToCuvText(page.number, legacy.data(), 2, from, 3), 1);
    EXPECT_EQ(Hex(narrow), Hex(numeral + std::string(1, '\0'))) << "written as " << Hex(legacy);
  }
}

INSTANTIATE_TEST_SUITE_P(SharedCodes, CallOrder, testing::ValuesIn(SharedCodesPages),
                         [](const testing::TestParamInfo<SharedCodesPage>& info) {
                           std::string name = info.param.iconv;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST(Generation, CharacterMapsUsedWhereTheSystemHasThem)
{
  if (!std::filesystem::exists(std::string(CharmapFolder) + "/ISO-8859-1.gz"))
    GTEST_SKIP() << "no character maps on this system: every file came from iconv";
  for (const Page& page : Pages) {
    if (page.charmap && std::filesystem::exists(std::string(CharmapFolder) + "/" + page.charmap + ".gz")) {
      EXPECT_TRUE(Tree::FromCharmap.count(page.file)) << page.file;
    }
  }
}
} // namespace
