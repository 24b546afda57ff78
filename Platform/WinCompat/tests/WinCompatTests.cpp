// Registry file, INI files, the headless message box and Windows paths.
#include "WinCompat/QorWinRegistry.h"
#include "WinCompat/QorWinServices.h"

#include "QorTestSupport.h"

#include <gtest/gtest.h>
#include "Kernbase/QorUnicodeString.h"
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The default value of a key as RegQueryValueExW gives it into a buffer of `capacity` bytes.
LSTATUS QueryDefault(HKEY root, const char16_t* path, std::u16string& out, DWORD capacity = 256)
{
  // `out` is written only on success. On a failed open or read the caller's string keeps its
  // earlier content.
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<uint8_t> buffer(capacity);
  DWORD size = capacity, type = 0;
  // The null name selects the default value. `size` goes in as the buffer's capacity in bytes and
  // comes back as the value's size.
  rc = RegQueryValueExW(key, nullptr, nullptr, &type, buffer.data(), &size);
  RegCloseKey(key);
  // The size counts bytes and includes the terminator, hence the division and the minus one:
  // "/srv/pdm" has 8 characters, is reported as 18 bytes, and 18 / 2 - 1 gives 8 again.
  if (rc == ERROR_SUCCESS) out.assign(reinterpret_cast<const char16_t*>(buffer.data()), size / 2 - 1);
  return rc;
}

TEST(Registry, ValuesAreReadFromTheRegistryFileAndFollowItsChanges)
{
  TempDir dir;
  dir.Write("registry.reg", "; test registry\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vaultrix\\HomeDir]\n"
                            "@=\"/srv/pdm\"\n"
                            "\"Quoted\"=\"a \\\"b\\\" c\\\\d\"\n"
                            "\"Count\"=dword:0000000a\n");
  // The variable is set before the switch to file mode, so the reads below resolve to this
  // temporary file and not to a registry in the user's home.
  ScopedEnv env("QOR_REGISTRY_FILE", dir.File("registry.reg").c_str());
  QorRegistryUseFile();
  std::u16string value;
  // The path differs in case from the section line in the file, so a match shows that key names
  // compare without case.
  ASSERT_EQ(QueryDefault(HKEY_LOCAL_MACHINE, u"software\\norvane\\VAULTRIX\\HomeDir", value), ERROR_SUCCESS);
  EXPECT_EQ(value, u"/srv/pdm");
  std::string text;
  // The file holds a \"b\" c\\d between the quotes. Reading removes one level of escaping, and the
  // name matches although it is written "Quoted" there.
  EXPECT_TRUE(QorRegistryReadText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvane\\Vaultrix\\HomeDir", "quoted", text));
  EXPECT_EQ(text, "a \"b\" c\\d");
  HKEY key = nullptr;
  // No section line names this key. It opens because it is a parent of the HomeDir key that the
  // file does declare.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norvane", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norvane\\Vaultrix\\HomeDir", 0, KEY_READ, &key), ERROR_SUCCESS);
  // `size` starts as the four bytes of `number`, the room a dword needs. The hexadecimal 0000000a
  // must arrive as 10.
  DWORD number = 0, size = sizeof number, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Count", nullptr, &type, reinterpret_cast<uint8_t*>(&number), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(number, 10u);
  // A null buffer asks for the size only, yet an absent value must still be reported as absent.
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
  // The same path under another root must fail, which shows that the roots keep separate trees.
  // The failed open gives no key to close.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"SOFTWARE\\Norvane", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  // A rewrite of the file is seen at the next call.
  ::sleep(0);
  dir.Write("registry.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vaultrix\\HomeDir]\n@=\"/other/home\"\n");
  // The modification time is forced to one second after the epoch. Two writes in quick succession
  // could otherwise carry the same time, and the reader, which compares times, would keep the old
  // content.
  struct timespec times[2] = {{0, UTIME_NOW}, {1, 0}};
  ::utimensat(AT_FDCWD, dir.File("registry.reg").c_str(), times, 0);
  ASSERT_EQ(QueryDefault(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norvane\\Vaultrix\\HomeDir", value), ERROR_SUCCESS);
  EXPECT_EQ(value, u"/other/home");
  QorRegistryUseFile();
}

TEST(Registry, AValueLongerThanTheBufferIsRefusedWithItsSize)
{
  // 127 characters and the terminator fill 256 bytes exactly; one more does not fit.
  for (size_t length : {size_t(127), size_t(128), size_t(300)}) {
    // The parsed text replaces the file as the source, so this test needs neither a file nor the
    // environment variable.
    QorRegistryParseText("[HKEY_LOCAL_MACHINE\\K]\n@=\"" + std::string(length, 'a') + "\"\n");
    std::u16string value;
    LSTATUS rc = QueryDefault(HKEY_LOCAL_MACHINE, u"K", value);
    if (length == 127) {
      EXPECT_EQ(rc, ERROR_SUCCESS);
      EXPECT_EQ(value.size(), 127u);
    } else {
      // With the terminator, 128 characters need 258 bytes and 300 need 602, both more than the
      // 256 offered.
      EXPECT_EQ(rc, ERROR_MORE_DATA) << length;
    }
  }
  // Parsed text stays in force until this call. Without it, later reads would still see the key K
  // instead of the file.
  QorRegistryUseFile();
}

TEST(Registry, LinesThatCannotBeReadAreCountedAndSkipped)
{
  // The five are the unknown root, the value below it, the line without '=', the name whose quote
  // is not closed before the '=', and the dword that is not hexadecimal.
  EXPECT_EQ(QorRegistryParseText("[HKEY_NOWHERE\\A]\n@=\"x\"\n[HKEY_CLASSES_ROOT\\B]\nnot a value\n\"Open=\"x\n"
                                 "\"N\"=dword:xyz\n\"Ok\"=\"fine\"\n"),
            5);
  std::string text;
  // "Ok" follows three bad lines in section B, so a bad line must not end its section. The value
  // under the unknown root must not turn up under a known one.
  EXPECT_TRUE(QorRegistryReadText(HKEY_CLASSES_ROOT, "B", "Ok", text));
  EXPECT_FALSE(QorRegistryReadText(HKEY_CLASSES_ROOT, "A", "", text));
  QorRegistryUseFile();
}

TEST(Ini, KeysAreFoundWithoutCaseAndValuesTrimmed)
{
  // The [Other] entry comes first to prove that the search stays inside its section. The second
  // OutOfProcess=NO under [ orvex ] proves that the first occurrence wins.
  const std::string text = "; comment\n[Other]\nOutOfProcess=NO\n[ orvex ]\n# note\n  outofprocess =  \"YES\"  \n"
                           "OutOfProcess=NO\nEmpty=\n";
  struct Case {
    const char* section;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {{"Orvex", "OutOfProcess", true, "YES"},
               {"ORVEX", "OUTOFPROCESS", true, "YES"},
               {"Other", "OutOfProcess", true, "NO"},
               {"Orvex", "Empty", true, ""},
               {"Orvex", "Missing", false, ""},
               {"Missing", "OutOfProcess", false, ""}};
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(QorIniLookup(text, c.section, c.key, out), c.found) << c.section << "/" << c.key;
    // The text is compared only for a hit. "Empty" is a hit with an empty value, which the flag
    // tells apart from the missing key.
    if (c.found) {
      EXPECT_EQ(out, c.value) << c.section << "/" << c.key;
    }
  }
}

TEST(Ini, FilesAreReadThroughWindowsPathsAndTheBufferBoundsTheCopy)
{
  TempDir dir;
  ::mkdir(dir.File("LocalConfig").c_str(), 0700);
  dir.Write("LocalConfig/VAURIX32.INI", "[Orvex]\nOutOfProcess=YES\nLong=" + std::string(300, 'x') + "\n");
  // Both the separators and the case differ from LocalConfig/VAURIX32.INI on disk, so the reads
  // below succeed only if the path is mapped first.
  std::string path = dir.Path() + "\\localconfig\\Vaurix32.ini";
  char buffer[257];
  EXPECT_EQ(GetPrivateProfileStringA("Orvex", "OutOfProcess", "NO", buffer, sizeof buffer, path.c_str()), 3u);
  EXPECT_STREQ(buffer, "YES");
  // The buffer of 257 leaves 256 characters beside the terminator, so the 300 are cut and the
  // answer is the count copied, not the full length.
  EXPECT_EQ(GetPrivateProfileStringA("Orvex", "Long", "NO", buffer, sizeof buffer, path.c_str()), 256u);
  EXPECT_EQ(std::string(buffer), std::string(256, 'x'));
  EXPECT_EQ(GetPrivateProfileStringA("Orvex", "Missing", "NO", buffer, sizeof buffer, path.c_str()), 2u);
  EXPECT_STREQ(buffer, "NO");
  EXPECT_EQ(GetPrivateProfileStringA("Orvex", "OutOfProcess", "NO", buffer, sizeof buffer, "/no/such/file.ini"), 2u);
  EXPECT_STREQ(buffer, "NO");
  char16_t wide[8];
  // The size here counts characters, not bytes: 8 is the number of elements in `wide`.
  EXPECT_EQ(GetPrivateProfileStringW(u"Orvex", u"OutOfProcess", u"NO", wide, 8,
                                     QorUnicodeString(path).ToU16String().c_str()),
            3u);
  EXPECT_EQ(std::u16string(wide), u"YES");
}

TEST(Paths, WindowsPathsMapOntoThisSystem)
{
  TempDir dir;
  ::mkdir(dir.File("Vault").c_str(), 0700);
  dir.Write("Vault/Part1.QorPart", "x");
  EXPECT_EQ(QorNativePath(dir.Path() + "\\vault\\PART1.qorpart"), dir.Path() + "/Vault/Part1.QorPart");
  // A last component that matches nothing is kept as written, so a path for a file yet to be
  // created survives the mapping.
  EXPECT_EQ(QorNativePath(dir.Path() + "/Vault/Missing"), dir.Path() + "/Vault/Missing");
  EXPECT_EQ(QorNativePath("C:\\Vault\\a.QorPart"), "");
  std::string folder, name;
  // The split is at the backslash because it is the last separator of either kind. The earlier '/'
  // stays in the folder.
  QorSplitPath("a/b\\c.QorPart", folder, name);
  EXPECT_EQ(folder, "a/b");
  EXPECT_EQ(name, "c.QorPart");
  // The variables still hold the previous answers, so this also checks that a path without a
  // separator resets the folder to empty.
  QorSplitPath("plain", folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "plain");
}

TEST(MessageBox, HeadlessBoxesAreLoggedAndAnswerOk)
{
  // The log outlives a single call, so it is emptied first to make the count of one below
  // reliable.
  QorClearMessageBoxLog();
  EXPECT_EQ(MessageBoxW(nullptr, u"Failed to create IVzxConfig object", u"Vaultrix", MB_OK), IDOK);
  ASSERT_EQ(QorMessageBoxLog().size(), 1u);
  EXPECT_EQ(QorMessageBoxLog()[0], "MessageBox[Vaultrix]: Failed to create IVzxConfig object");
  std::string shown;
  QorSetMessageBoxHandler([&](const std::string& caption, const std::string& text) { shown = caption + "|" + text; });
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), IDOK);
  // The handler holds a reference to the local `shown`, so it must be removed before this test
  // returns.
  QorSetMessageBoxHandler(nullptr);
  EXPECT_EQ(shown, "c|t");
  // A box given to the handler is not logged: the count is still one from the first box.
  EXPECT_EQ(QorMessageBoxLog().size(), 1u);
  QorClearMessageBoxLog();
}

} // namespace
