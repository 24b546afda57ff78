// Definition tables, code-page files, the translation-table cache and the default code page.
#include "LdaTestSupport.h"

#include "Kernbase/QorSettingRepository.h"
#include "Kernbase/QorUnicodeString.h"
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// Reference folders "ref1", an empty element and "ref2/" (with the trailing separator).
class Tree : public LdaFileTree {
public:
  Tree() : LdaFileTree("{root}/ref1;;{root}/ref2/") {}

protected:
  void Populate() override
  {
    const std::string ref1 = Folder("ref1"), ref2 = Folder("ref2");
    // Partial ASCII: A-Z and "_" only.
    LdaTable partial;
    for (unsigned c = 'A'; c <= 'Z'; ++c) partial.emplace_back(c, c);
    partial.emplace_back(0x5F, 0x5F);
    LdaWriteTable(ref1, "CPDAUS", partial);
    // Only in the second folder.
    LdaTable latin1;
    for (unsigned c = 1; c < 256; ++c) latin1.emplace_back(c, c);
    LdaWriteTable(ref2, "CPXI1", latin1);
    // Only as a font-code file.
    LdaWriteTable(ref2, "FCQZIT", {{0x41, 0x2200}}, true);
    // A font-code file of the first folder comes before a code-page file of the second.
    LdaWriteTable(ref1, "CPXI2", {{0x41, 0x0100}, {0x42, 0x0101}}, true);
    LdaWriteTable(ref2, "CPXI2", {{0x41, 0x0200}});

    // Double-byte file shared by several code sets, and two different single-byte partners.
    LdaWriteTable(ref1, "CPIA932", {{0x41, 0xFF21}, {0x82A0, 0x3042}, {0x8151, 0xFF3F}});
    LdaWriteTable(ref1, "CPIA932S", {{0x41, 0x41}, {0x5F, 0x5F}, {0xB1, 0xFF71}});
    LdaWriteTable(ref1, "CPDA932S", {{0x41, 0x61}, {0x5F, 0x5F}});
    LdaWriteTable(ref1, "CPEKR", {{0xB0A1, 0xAC00}, {0x5F, 0x5F}});

    // Lenient but well-formed: CR LF ends, "0x" prefixes, comments after the numbers, a blank line.
    LdaWriteText(ref1 + "/NLS/codepage/CPXI646.codepage",
                 "header\r\n*START CP* ISO 646\r\nskipped\r\nskipped\r\n0x41 0x0041 LATIN A\r\n\r\n"
                 "42\t42\r\n*END CP*\r\n");
    // Malformed files.
    auto bad = [&](const char* name, const std::string& text) {
      LdaWriteText(ref1 + "/NLS/codepage/" + name + ".codepage", text);
    };
    bad("CPXI3", "41 41\n42 42\n");                               // no start line
    bad("CPXI4", "*START CP*\na\nb\n41 41\n42 42\n");             // cut short
    bad("CPXI5", "*START CP*\na\nb\n41 41\n100 41\n*END CP*\n");  // code beyond the table
    bad("CPXI7", "*START CP*\na\nb\n41 41\n42 zz\n*END CP*\n");   // not two numbers
    bad("CPXI8", "*START CP*\na\nb\n41 10000\n*END CP*\n");       // beyond UCS-2
    bad("CPXI9", "*START CP*\nonly one skipped line");            // ends in the header
    bad("CPIE881", "*START CP*\na\nb\n41 41 \n4142\n*END CP*\n"); // one number only
    bad("CPIE882", "*START CP*\na\nb\n41 123456789\n*END CP*\n"); // beyond 32 bits
  }
};

[[maybe_unused]] const auto* const TreeEnvironment = testing::AddGlobalTestEnvironment(new Tree);

// Count of the cache entries now.
int CacheCount() { return QorLgvCSTransTables::_LgvCSTransTablesNumber; }

int AssignedInverse(const QorLgvCSCode* inverse)
{
  return static_cast<int>(
      std::count_if(inverse, inverse + QorLgvCSInverseSize, [](QorLgvCSCode c) { return c.IsAssigned(); }));
}
} // namespace

// ---------------------------------------------------------------------------------------------------
TEST(Definitions, CodeSetTable)
{
  int defined = 0;
  for (int n = -1; n <= 340; ++n) defined += QorLgvCSTableDefinition::IsAvailable(n) ? 1 : 0;
  EXPECT_EQ(defined, 81);

  struct Case {
    int number;
    const char* name;
    int type, base, sbcs;
    const char* file;
  } cases[] = {{1, "ASCII-QZ", 1, 2, 0, nullptr},        {2, "EBCDIC-QZ", 1, 1, 0, nullptr},
               {13, "ASCII-JP-KJI", 2, 2, 3, "CPIA932"}, {27, "EBCDIC-QZ-KJI", 2, 1, 2, "CPIE930"},
               {33, "IBM-932", 2, 2, 31, "CPIA932"},     {47, "EBCDIC-KJI", 2, 1, 45, "CPIE930"},
               {80, "EUC-KR", 2, 2, 59, "CPEKR"},        {120, "UCS_2", 8, 4, 0, nullptr},
               {320, "USER1", 1, 2, 0, "FCUSER1"},       {331, "USER12", 1, 2, 0, "FCUSER12"},
               {332, "USER13", 2, 2, 328, "FCUSER13"},   {335, "USER16", 2, 2, 331, "FCUSER16"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_TRUE(QorLgvCSTableDefinition::IsAvailable(c.number));
    EXPECT_STREQ(QorLgvCSTableDefinition::GetNameFromNum(c.number), c.name);
    EXPECT_EQ(QorLgvCSTableDefinition::GetTypeFromNum(c.number), c.type);
    EXPECT_EQ(QorLgvCSTableDefinition::GetBaseFromNum(c.number), c.base);
    EXPECT_EQ(QorLgvCSTableDefinition::GetSBCSFromNum(c.number), c.sbcs);
    EXPECT_STREQ(QorLgvCSTableDefinition::GetFileFromNum(c.number), c.file);
  }
  for (int n : {0, 4, 336, -5, 1000}) {
    EXPECT_FALSE(QorLgvCSTableDefinition::IsAvailable(n));
    EXPECT_EQ(QorLgvCSTableDefinition::GetNameFromNum(n), nullptr);
    EXPECT_EQ(QorLgvCSTableDefinition::GetTypeFromNum(n), 0);
    EXPECT_EQ(QorLgvCSTableDefinition::GetBaseFromNum(n), 0);
    EXPECT_EQ(QorLgvCSTableDefinition::GetSBCSFromNum(n), 0);
  }
  // Every file a code set names is in the file table, with the same type and base.
  for (int n = 1; n < QorLgvCSTableDefinition::Count; ++n)
    if (const char* file = QorLgvCSTableDefinition::GetFileFromNum(n)) {
      int index = QorLgvCSFileDefinition::IsAvailable(file);
      ASSERT_GT(index, 0) << file;
      EXPECT_EQ(QorLgvCSFileDefinition::GetTypeFromFile(index), QorLgvCSTableDefinition::GetTypeFromNum(n)) << n;
      EXPECT_EQ(QorLgvCSFileDefinition::GetBaseFromFile(index), QorLgvCSTableDefinition::GetBaseFromNum(n)) << n;
    }
}

TEST(Definitions, FileTable)
{
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("CPDA932S"), 1);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("CPDAUS"), 8);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("CPIE930"), 31);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("CPXI646"), 38);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("FCUSER16"), 74);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("cpdaus"), 0); // case-sensitive
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable("CPDAUS.codepage"), 0);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable(""), 0);
  EXPECT_EQ(QorLgvCSFileDefinition::IsAvailable(nullptr), 0);
  EXPECT_EQ(QorLgvCSFileDefinition::GetTypeFromFile(31), 2);
  EXPECT_EQ(QorLgvCSFileDefinition::GetBaseFromFile(31), 1);
  EXPECT_EQ(QorLgvCSFileDefinition::GetTypeFromFile(70), 1); // FCUSER12
  EXPECT_EQ(QorLgvCSFileDefinition::GetTypeFromFile(71), 2); // FCUSER13
  for (int i : {0, 75, -1}) {
    EXPECT_EQ(QorLgvCSFileDefinition::GetTypeFromFile(i), 0);
    EXPECT_EQ(QorLgvCSFileDefinition::GetBaseFromFile(i), 0);
  }
}

// ---------------------------------------------------------------------------------------------------
TEST(Files, FoundAlongThePathInOrder)
{
  char16_t* table = nullptr;
  int size = 0, index = -1;
  // Only in the second folder, given with a trailing separator.
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(60, table, size, index));
  EXPECT_EQ(size, 256);
  EXPECT_EQ(table[0xE9], 0xE9);
  // Only under NLS/fontcode.
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile("FCQZIT", table, size, index));
  EXPECT_EQ(table[0x41], 0x2200);
  // Folder order comes first: the first folder's font-code file wins over the second's code page.
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile("CPXI2", table, size, index));
  EXPECT_EQ(table[0x41], 0x0100);
  // Missing in every folder; defined numbers without a file; undefined numbers.
  EXPECT_FALSE(QorLgvCSFile::ReadLgvCSFile("CPDEUS", table, size, index));
  EXPECT_FALSE(QorLgvCSFile::ReadLgvCSFile("NOSUCHFILE", table, size, index));
  EXPECT_FALSE(QorLgvCSFile::ReadLgvCSFile(static_cast<const char*>(nullptr), table, size, index));
  for (int n : {0, 1, 2, 4, 120, 336}) EXPECT_FALSE(QorLgvCSFile::ReadLgvCSFile(n, table, size, index)) << n;
}

TEST(Files, PartialTableAndCache)
{
  char16_t* table = nullptr;
  int size = 0, index = -1;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(5, table, size, index)); // CPDAUS
  EXPECT_EQ(size, 256);
  EXPECT_EQ(table['A'], u'A');
  EXPECT_EQ(table['_'], u'_');
  EXPECT_EQ(table['0'], QorLgvCSUnassigned);
  EXPECT_EQ(table[0xFF], QorLgvCSUnassigned);
  int count = CacheCount();
  char16_t* again = nullptr;
  int size2 = 0, index2 = -2;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(5, again, size2, index2));
  EXPECT_EQ(again, table);
  EXPECT_EQ(index2, index);
  EXPECT_EQ(CacheCount(), count);
  // The file read by name is the same cache entry.
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile("CPDAUS", again, size2, index2));
  EXPECT_EQ(index2, index);
}

TEST(Files, LenientFormatIsRead)
{
  char16_t* table = nullptr;
  int size = 0, index = -1;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(59, table, size, index)); // CPXI646
  EXPECT_EQ(table[0x41], 0x41);
  EXPECT_EQ(table[0x42], 0x42);
  EXPECT_EQ(table[0x43], QorLgvCSUnassigned);
}

TEST(Files, MalformedFilesFailAndLeaveTheCache)
{
  for (const char* name : {"CPXI3", "CPXI4", "CPXI5", "CPXI7", "CPXI8", "CPXI9", "CPIE881", "CPIE882"}) {
    SCOPED_TRACE(name);
    int count = CacheCount();
    char16_t* table = reinterpret_cast<char16_t*>(8);
    int size = 0, index = 7;
    EXPECT_FALSE(QorLgvCSFile::ReadLgvCSFile(name, table, size, index));
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(CacheCount(), count);
    char16_t* f = nullptr;
    QorLgvCSCode* i = nullptr;
    int fs = 0, is = 0;
    EXPECT_EQ(QorLgvCSTransTables::IsExistTransTableFileName(name, f, fs, i, is), -1);
  }
  // The inverse form refuses them as well (CPXI5 is code set 65).
  QorLgvCSCode* inverse = nullptr;
  int size = 0, index = -1;
  EXPECT_FALSE(QorLgvCSFile::ReadLgvCSFile(65, inverse, size, index));
}

TEST(Files, DoubleByteTablesWithTheirPartners)
{
  // Code sets 13 and 33 share the double-byte file but not the single-byte partner: each keeps its own.
  char16_t* jp = nullptr;
  char16_t* ibm = nullptr;
  char16_t* plain = nullptr;
  int size = 0, index13 = -1, index33 = -1, indexFile = -1;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(13, jp, size, index13));
  EXPECT_EQ(size, 65536);
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(12, ibm, size, index33)); // partner 1 -> national US (CPDAUS)
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile("CPIA932", plain, size, indexFile));
  EXPECT_NE(index13, index33);
  EXPECT_NE(index13, indexFile);
  EXPECT_EQ(jp[0x41], u'a');      // CPDA932S
  EXPECT_EQ(ibm[0x41], u'A');     // CPDAUS
  EXPECT_EQ(plain[0x41], 0xFF21); // the double-byte file alone
  for (char16_t* t : {jp, ibm, plain}) EXPECT_EQ(t[0x82A0], 0x3042);
  EXPECT_EQ(jp[0xB1], QorLgvCSUnassigned);
}

TEST(Files, InverseTablesFromFilesAndDerived)
{
  // Read from the files: both bytes of the double-byte code, the partner's single bytes.
  QorLgvCSCode* inverse = nullptr;
  int size = 0, index = -1;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(33, inverse, size, index));
  EXPECT_EQ(size, QorLgvCSInverseSize);
  EXPECT_EQ(inverse[0x3042].Code(), 0x82A0);
  EXPECT_EQ(inverse[0xFF71].Code(), 0xB1);
  EXPECT_EQ(inverse[0x41].Code(), 0x41);
  EXPECT_FALSE(inverse[0x42].IsAssigned());
  // Its forward table, in the same cache entry, keeps double-byte codes in place and the unassigned
  // codes at "_".
  char16_t* forward = nullptr;
  int forwardIndex = -1;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(33, forward, size, forwardIndex));
  EXPECT_EQ(forwardIndex, index);
  EXPECT_EQ(size, 65536);
  EXPECT_EQ(forward[0x82A0], 0x3042);
  EXPECT_EQ(forward[0xA0], QorLgvCSUnassigned);
  EXPECT_EQ(forward[0xFF], QorLgvCSUnassigned);
  EXPECT_EQ(forward[0xB1], 0xFF71);

  // Forward first, inverse derived: a code that no file assigned never becomes the code of "_" or of
  // anything else.
  char16_t* us = nullptr;
  int usIndex = -1;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(5, us, size, usIndex));
  QorLgvCSCode* usInverse = nullptr;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(5, usInverse, size, index));
  EXPECT_EQ(index, usIndex);
  EXPECT_EQ(usInverse[0x5F].Code(), 0x5F);
  EXPECT_EQ(AssignedInverse(usInverse), 27);

  char16_t* korean = nullptr;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(14, korean, size, usIndex));
  QorLgvCSCode* koreanInverse = nullptr;
  ASSERT_TRUE(QorLgvCSFile::ReadLgvCSFile(14, koreanInverse, size, index));
  EXPECT_EQ(koreanInverse[0xAC00].Code(), 0xB0A1);
  EXPECT_EQ(koreanInverse['A'].Code(), 'A');
  EXPECT_EQ(koreanInverse[0x5F].Code(), 0x5F);
}

// ---------------------------------------------------------------------------------------------------
TEST(TransTables, BuildInverseFromForward)
{
  std::unique_ptr<char16_t[]> forward(new char16_t[65536]);
  std::fill_n(forward.get(), 65536, QorLgvCSUnassigned);
  unsigned char assigned[QorLgvCSAssignedBytes] = {};
  auto assign = [&](int code, char16_t value) {
    forward[code] = value;
    assigned[code >> 3] |= static_cast<unsigned char>(1 << (code & 7));
  };
  assign(0xC1, u'A');
  assign(0x6D, u'_');   // the set's own underscore
  assign(0x8260, u'A'); // a double-byte duplicate loses to the single byte
  assign(0x4481, 0x3042);
  std::unique_ptr<QorLgvCSCode[]> inverse(new QorLgvCSCode[65536]);

  std::fill_n(inverse.get(), 65536, QorLgvCSNoCode);
  ASSERT_EQ(QorLgvCSTransTables::BuildTableInversFromTable(forward.get(), 65536, inverse.get(), 65536, assigned), 0);
  EXPECT_EQ(inverse[u'_'].Code(), 0x6D);
  EXPECT_EQ(inverse[u'A'].Code(), 0xC1);
  EXPECT_EQ(inverse[0x3042].Code(), 0x4481);
  EXPECT_EQ(AssignedInverse(inverse.get()), 3);

  // Without the map an entry holding "_" counts as unassigned.
  std::fill_n(inverse.get(), 65536, QorLgvCSNoCode);
  ASSERT_EQ(QorLgvCSTransTables::BuildTableInversFromTable(forward.get(), 65536, inverse.get(), 65536), 0);
  EXPECT_FALSE(inverse[u'_'].IsAssigned());
  EXPECT_EQ(inverse[0x3042].Code(), 0x4481);
  EXPECT_EQ(AssignedInverse(inverse.get()), 2);

  // A value beyond the inverse table is refused.
  EXPECT_EQ(QorLgvCSTransTables::BuildTableInversFromTable(forward.get(), 65536, inverse.get(), 0x3000, assigned), -1);
}

TEST(TransTables, BuildForwardFromInverse)
{
  std::unique_ptr<QorLgvCSCode[]> inverse(new QorLgvCSCode[65536]);
  std::fill_n(inverse.get(), 65536, QorLgvCSNoCode);
  inverse[u'A'] = {0, 0x41};
  inverse[0x3042] = {0x82, 0xA0};
  std::unique_ptr<char16_t[]> forward(new char16_t[65536]);
  std::fill_n(forward.get(), 65536, QorLgvCSUnassigned);
  unsigned char assigned[QorLgvCSAssignedBytes] = {};
  ASSERT_EQ(QorLgvCSTransTables::BuildTableFromTableInvers(inverse.get(), 65536, forward.get(), 65536, assigned), 0);
  EXPECT_EQ(forward[0x41], u'A');
  EXPECT_EQ(forward[0x82A0], 0x3042);
  EXPECT_EQ(forward[0xA0], QorLgvCSUnassigned);
  EXPECT_EQ(forward[0xFF], QorLgvCSUnassigned);
  EXPECT_EQ(assigned[0x41 >> 3], 1 << (0x41 & 7));

  // A double-byte code does not fit a single-byte table: refused, table untouched.
  char16_t small[256];
  std::fill_n(small, 256, QorLgvCSUnassigned);
  EXPECT_EQ(QorLgvCSTransTables::BuildTableFromTableInvers(inverse.get(), 65536, small, 256), -1);
  EXPECT_TRUE(std::all_of(small, small + 256, [](char16_t v) { return v == QorLgvCSUnassigned; }));
}

TEST(TransTables, EntriesAndLookups)
{
  char16_t* table = reinterpret_cast<char16_t*>(8);
  QorLgvCSCode* inverse = reinterpret_cast<QorLgvCSCode*>(8);
  int size = 5, inverseSize = 5;
  EXPECT_EQ(QorLgvCSTransTables::IsExistTransTableFileName("NOT-CACHED", table, size, inverse, inverseSize), -1);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(inverse, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(inverseSize, 0);

  // A wrong cache index is refused (the table is freed by the cache either way).
  EXPECT_EQ(QorLgvCSTransTables::AddTransTable(new char16_t[256], 256, "X", CacheCount() + 3), -1);
  EXPECT_EQ(QorLgvCSTransTables::AddTransTable(nullptr, 256, "X", -1), -1);

  int index = QorLgvCSTransTables::AddTransTable(new char16_t[256](), 256, "ENTRY-TEST", -1);
  ASSERT_GE(index, 0);
  auto* inv = new QorLgvCSCode[65536];
  EXPECT_EQ(QorLgvCSTransTables::AddTransTableInvers(inv, 65536, "ignored", index), index);
  EXPECT_EQ(QorLgvCSTransTables::IsExistTransTableFileName("ENTRY-TEST", table, size, inverse, inverseSize), index);
  EXPECT_EQ(size, 256);
  EXPECT_EQ(inverse, inv);
  EXPECT_EQ(inverseSize, 65536);
}

namespace {
// Child-process bodies of the tests below: exit code 0 when the behaviour holds.
int FillTheCache()
{
  while (CacheCount() < QorLgvCSTransTables::MaxTables)
    if (QorLgvCSTransTables::AddTransTable(new char16_t[256](), 256, "FILLER", -1) < 0) return 2;
  bool refused = QorLgvCSTransTables::AddTransTable(new char16_t[256](), 256, "ONE-TOO-MANY", -1) == -1 &&
                 CacheCount() == QorLgvCSTransTables::MaxTables;
  char16_t* table = nullptr;
  int size = 0, index = 0;
  bool readRefused = !QorLgvCSFile::ReadLgvCSFile("CPXI1", table, size, index) && index == -1 &&
                     CacheCount() == QorLgvCSTransTables::MaxTables;
  return refused && readRefused ? 0 : 1;
}

int ReadTheSearchPath()
{
  std::string good = std::getenv("QorReffilesPath");
  char16_t* table = nullptr;
  int size = 0, index = 0;
  ::unsetenv("QorReffilesPath");
  bool unset = !QorLgvCSFile::ReadLgvCSFile("CPXI1", table, size, index);
  std::string tooLong(1100, 'x');
  ::setenv("QorReffilesPath", (tooLong + ";" + good).c_str(), 1);
  bool longRefused = !QorLgvCSFile::ReadLgvCSFile("CPXI1", table, size, index);
  ::setenv("QorReffilesPath", good.c_str(), 1);
  bool found = QorLgvCSFile::ReadLgvCSFile("CPXI1", table, size, index) == 1;
  ::setenv("QorReffilesPath", "/nowhere", 1); // kept once found
  bool kept = QorLgvCSFile::ReadLgvCSFile("FCQZIT", table, size, index) == 1;
  return unset && longRefused && found && kept ? 0 : 1;
}
} // namespace

TEST(TransTables, FullCacheRefusesNewEntries)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(FillTheCache()), testing::ExitedWithCode(0), "");
}

TEST(Files, SearchPathReadOnceUnsetAndOverlongRefused)
{
  // In a fresh process: unset and over-long values are not kept, the first usable one is.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ReadTheSearchPath()), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------------
namespace {
// The setting "Code_page" of the process's repository, removed again at scope end.
class CodePageSetting {
public:
  CodePageSetting() : _repository(QorSettingRepository::GetRepository("Interoperability")) {}
  ~CodePageSetting()
  {
    _repository->RemoveSetting("Code_page");
    QorLgvCSInterop::Default_QZ_Code_Page = 0;
  }
  void Set(int value) { ASSERT_EQ(_repository->WriteSetting("Code_page", &value), S_OK); }
  void Remove() { _repository->RemoveSetting("Code_page"); }
  QorSettingRepository* Repository() const { return _repository; }

private:
  QorSettingRepository* _repository;
};
} // namespace

TEST(Interop, DefaultCodePageFromTheSetting)
{
  CodePageSetting setting;
  setting.Remove();
  EXPECT_EQ(QorLgvCSInterop::GetDefaultQZCP(), 9);
  EXPECT_EQ(QorLgvCSInterop::Default_QZ_Code_Page, 9);
  struct Case {
    int value, page;
  } cases[] = {{0, 1}, {1, 2}, {4, 5}, {7, 8}, {8, 9}, {9, 9}, {-1, 9}, {100, 9}};
  for (const Case& c : cases) {
    setting.Set(c.value);
    EXPECT_EQ(QorLgvCSInterop::GetDefaultQZCP(), c.page) << c.value;
  }
  // A text value is no integer setting.
  QorUnicodeString text("3");
  ASSERT_EQ(setting.Repository()->WriteSetting("Code_page", &text), S_OK);
  EXPECT_EQ(QorLgvCSInterop::GetDefaultQZCP(), 9);
}

TEST(Interop, DefaultCodePageFromTheRepositoryFile)
{
  CodePageSetting setting;
  LdaWriteText(LdaFileTree::Instance()->Folder("settings") + "/Interoperability.settings",
               "# test\nCode_page\ti\t1\t2\n");
  ASSERT_EQ(setting.Repository()->ReloadRepository(), S_OK);
  EXPECT_EQ(QorLgvCSInterop::GetDefaultQZCP(), 3);
  std::filesystem::remove(LdaFileTree::Instance()->Folder("settings") + "/Interoperability.settings");
  setting.Repository()->ReloadRepository();
}

TEST(Interop, NationalVariantsOfTheGenericCodeSets)
{
  CodePageSetting setting;
  struct Case {
    int value, ascii, ebcdic;
  } cases[] = {{0, 11, 26}, {1, 5, 20}, {2, 8, 23}, {3, 9, 24}, {4, 10, 25},
               {5, 5, 20},  {6, 7, 22}, {7, 6, 21}, {8, 5, 20}};
  for (const Case& c : cases) {
    setting.Set(c.value);
    QorLgvCSInterop::Default_QZ_Code_Page = 0;
    EXPECT_EQ(QorLgvCSInterop::GetQZLgvCS(1), c.ascii) << c.value;
    EXPECT_EQ(QorLgvCSInterop::GetQZLgvCS(2), c.ebcdic) << c.value;
  }
  // Computed once: a later change of the setting is not seen.
  setting.Set(2);
  QorLgvCSInterop::Default_QZ_Code_Page = 0;
  EXPECT_EQ(QorLgvCSInterop::GetQZLgvCS(1), 8);
  setting.Set(3);
  EXPECT_EQ(QorLgvCSInterop::GetQZLgvCS(1), 8);
  for (int n : {0, 3, 33, 120, -4}) EXPECT_EQ(QorLgvCSInterop::GetQZLgvCS(n), n);
}
