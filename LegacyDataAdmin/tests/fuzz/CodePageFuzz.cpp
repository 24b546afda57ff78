// Fuzz target of the code-page file reader: the input is installed as a single-byte, a double-byte and
// an EBCDIC double-byte code-page file, whose tables are read both ways and used on short texts.
#include "Kernbase/QorUnicodeString.h"
#include "LegacyDataAdmin/QorLgvCSInstance.h"
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::filesystem::path Root;
const char* const Files[] = {"CPXI1", "CPIA932", "CPIE930"};

void RemoveRoot()
{
  std::error_code ec;
  std::filesystem::remove_all(Root, ec);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  char name[] = "/tmp/qor-codepage-fuzz-XXXXXX";
  if (!::mkdtemp(name)) std::abort();
  Root = name;
  std::atexit(RemoveRoot);
  std::filesystem::create_directories(Root / "NLS/codepage");
  std::filesystem::create_directories(Root / "settings");
  ::setenv("QorReffilesPath", Root.c_str(), 1);
  ::setenv("QOR_SETTINGS_DIR", (Root / "settings").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  for (const char* file : Files) {
    std::ofstream out(Root / "NLS/codepage" / (std::string(file) + ".codepage"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    QorLgvCSTransTables cache; // its destructor forgets the tables of the previous input
  }
  // By code-set number, the inverse table first (ISO 8859-1 and IBM-930, read from CPXI1 and CPIE930).
  for (int number : {60, 34}) {
    QorLgvCSCode* inverse = nullptr;
    char16_t* forward = nullptr;
    int length = 0, index = -1;
    QorLgvCSFile::ReadLgvCSFile(number, inverse, length, index);
    QorLgvCSFile::ReadLgvCSFile(number, forward, length, index);
  }
  static const char legacy[] = "A\x82\xA0\x0E\x44\x81\x0F\xE9";
  for (const char* file : Files) {
    QorUnicodeString unicode;
    QorLgvCSInstance::ConvertLgvTextToUnicodeText(file, legacy, unicode);
    std::string back;
    QorLgvCSInstance::ConvertUnicodeTextToLgvText(file, QorUnicodeString(u"A\u3042\u00E9_"), back);
  }
  char buffer[33];
  char* out = buffer;
  QorLgvCSInstance::ConvertLgvTextToCuvText(60, legacy, 8, out, 32);
  QorLgvCSInstance::ConvertCuvTextToLgvText(34, "A\xE3\x81\x82", 4, out, 32);
  return 0;
}
