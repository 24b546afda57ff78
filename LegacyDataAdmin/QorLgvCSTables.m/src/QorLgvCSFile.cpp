// Code-page and font-code files: search path, parsing and the tables of code-set numbers.
#include "LegacyDataAdmin/QorLgvCSTables.h"

#include "Kernbase/QorEnv.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {
// Copy of "QorReffilesPath", kept once found.
constexpr std::size_t PathRoom = 1024;
char SearchPath[PathRoom] = {};
bool SearchPathKnown = false;

bool KeepSearchPath()
{
  if (SearchPathKnown) return true;
  const char* value = QorGetEnv("QorReffilesPath");
  if (!value) return false;
  std::size_t n = std::strlen(value);
  if (n >= PathRoom) // refused whole rather than cut: a cut folder name would name another folder
    return false;
  std::memcpy(SearchPath, value, n + 1);
  SearchPathKnown = true;
  return true;
}

bool IsRegularFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartsWith(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Reads one hexadecimal number (optional "0x") from text at pos; false when none or beyond 32 bits.
bool ReadHex(std::string_view text, std::size_t& pos, unsigned long& value)
{
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) pos += 2;
  std::size_t start = pos;
  unsigned long v = 0;
  while (pos < text.size()) {
    char c = text[pos];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<unsigned long>(d);
    if (v > 0xFFFFFFFFul) return false;
    ++pos;
  }
  value = v;
  return pos > start;
}

// Code and value of an assignment line: two hexadecimal numbers separated by white space, anything
// after a further white space ignored.
bool ParseAssignment(std::string_view line, unsigned long& code, unsigned long& value)
{
  std::size_t pos = 0;
  if (!ReadHex(line, pos, code) || pos >= line.size() || !IsBlank(line[pos])) return false;
  if (!ReadHex(line, pos, value)) return false;
  return pos == line.size() || IsBlank(line[pos]);
}

bool GetLine(std::istream& in, std::string& line)
{
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool BlankLine(std::string_view line)
{
  for (char c : line)
    if (!IsBlank(c)) return false;
  return true;
}

// Reads the table of a file. `store` takes (code, value). The read fails on a file without "*START
// CP*", cut short before "*END CP*" (unless size assignments were read), a line that is not an
// assignment, a code of size or above or a value beyond 0xFFFF.
template <class Store>
int ReadTable(std::istream* stream, int size, Store store)
{
  if (!stream || !*stream || size <= 0) return 0;
  std::string line;
  bool started = false;
  while (GetLine(*stream, line))
    if (StartsWith(line, "*START CP*")) {
      started = true;
      break;
    }
  if (!started) return 0;
  for (int skip = 0; skip < 2; ++skip)
    if (!GetLine(*stream, line)) return 0;
  int read = 0;
  while (read < size) {
    if (!GetLine(*stream, line)) return 0; // cut short
    if (StartsWith(line, "*END CP*")) return 1;
    if (BlankLine(line)) continue;
    unsigned long code = 0, value = 0;
    if (!ParseAssignment(line, code, value) || code >= static_cast<unsigned long>(size) || value > 0xFFFF) return 0;
    store(static_cast<int>(code), static_cast<char16_t>(value));
    ++read;
  }
  return 1;
}

void SetBit(unsigned char* bits, int code)
{
  if (bits) bits[code >> 3] |= static_cast<unsigned char>(1u << (code & 7));
}

int SizeOfType(int type)
{
  return type == QorLgvCSSingleByte ? QorLgvCSSingleByteSize : type == QorLgvCSDoubleByte ? QorLgvCSDoubleByteSize : 0;
}
} // namespace

int QorLgvCSFile::LoadLgvCSFile(const char* name, std::ifstream*& stream)
{
  if (!name) return 0;
  delete stream;
  stream = nullptr;
  if (!KeepSearchPath()) return 0;
  std::string_view path(SearchPath);
  std::size_t start = 0;
  while (start <= path.size() && !stream) {
    std::size_t end = path.find(';', start);
    if (end == std::string_view::npos) end = path.size();
    std::string folder(path.substr(start, end - start));
    start = end + 1;
    if (folder.empty()) continue;
    if (folder.back() != '/') folder += '/';
    for (const char* kind : {"codepage", "fontcode"}) {
      std::string file = folder + "NLS/" + kind + "/" + name + "." + kind;
      if (!IsRegularFile(file)) continue;
      auto* s = new std::ifstream(file, std::ios::in | std::ios::binary);
      if (s->is_open() && s->good()) {
        stream = s;
        break;
      }
      delete s;
    }
  }
  return stream ? 1 : 0;
}

int QorLgvCSFile::ReadLgvCSFileStream(std::istream* stream, int size, char16_t* table, unsigned char* assigned)
{
  if (!table || size > QorLgvCSDoubleByteSize) return 0;
  return ReadTable(stream, size, [&](int code, char16_t value) {
    table[code] = value;
    SetBit(assigned, code);
  });
}

int QorLgvCSFile::ReadLgvCSFile(int number, char16_t*& table, int& size, int& cacheIndex)
{
  table = nullptr;
  return ReadNumber(number, &table, nullptr, size, cacheIndex);
}

int QorLgvCSFile::ReadLgvCSFile(int number, QorLgvCSCode*& table, int& size, int& cacheIndex)
{
  table = nullptr;
  return ReadNumber(number, nullptr, &table, size, cacheIndex);
}

int QorLgvCSFile::ReadLgvCSFile(const char* file, char16_t*& table, int& size, int& cacheIndex)
{
  table = nullptr;
  int index = QorLgvCSFileDefinition::IsAvailable(file);
  if (!index) return 0;
  return ReadFile(file, QorLgvCSFileDefinition::GetTypeFromFile(index), 0, &table, nullptr, size, cacheIndex);
}

int QorLgvCSFile::ReadNumber(int number, char16_t** forward, QorLgvCSCode** inverse, int& size, int& cacheIndex)
{
  const char* file = QorLgvCSTableDefinition::GetFileFromNum(number);
  if (!QorLgvCSTableDefinition::IsAvailable(number) || !file) return 0;
  int type = QorLgvCSTableDefinition::GetTypeFromNum(number);
  int partner =
      type == QorLgvCSDoubleByte ? QorLgvCSInterop::GetQZLgvCS(QorLgvCSTableDefinition::GetSBCSFromNum(number)) : 0;
  return ReadFile(file, type, partner, forward, inverse, size, cacheIndex);
}

// Table of a file, with the single-byte part of a partner code set for a double-byte number. A table
// merged with a partner is cached under "<file>+<partner file>": code sets sharing a double-byte file
// with different partners keep tables of their own. The files are always read into the forward table
// and the inverse one is derived from it: reading an inverse table first would lose every code that
// shares its character with another, and results would depend on the order of the calls.
int QorLgvCSFile::ReadFile(const char* file, int type, int partner, char16_t** forward, QorLgvCSCode** inverse,
                           int& size, int& cacheIndex)
{
  const char* partnerFile = nullptr;
  if (partner != 0) {
    partnerFile = QorLgvCSTableDefinition::GetFileFromNum(partner);
    if (!partnerFile) return 0;
  }
  std::string key(file);
  if (partnerFile) key.append("+").append(partnerFile);
  int forwardSize = SizeOfType(type);

  char16_t* cachedForward = nullptr;
  QorLgvCSCode* cachedInverse = nullptr;
  int cachedSize = 0, cachedInverseSize = 0;
  int index = QorLgvCSTransTables::IsExistTransTableFileName(key.c_str(), cachedForward, cachedSize, cachedInverse,
                                                             cachedInverseSize);
  if (index < 0) {
    if (forwardSize == 0) return 0;
    auto bits = std::make_unique<unsigned char[]>(QorLgvCSAssignedBytes);
    std::unique_ptr<char16_t[]> table(new char16_t[forwardSize]);
    std::fill_n(table.get(), forwardSize, QorLgvCSUnassigned);
    auto readOne = [&](const char* name, int tableSize) {
      std::ifstream* stream = nullptr;
      int ok = LoadLgvCSFile(name, stream);
      if (ok) ok = ReadLgvCSFileStream(stream, tableSize, table.get(), bits.get());
      delete stream;
      return ok;
    };
    if (!readOne(file, forwardSize)) return 0;
    if (partnerFile && !readOne(partnerFile, QorLgvCSSingleByteSize)) return 0;
    cachedForward = table.release();
    cachedSize = forwardSize;
    index = QorLgvCSTransTables::AddTransTable(cachedForward, forwardSize, key.c_str(), -1, bits.get());
    if (index < 0) {
      cacheIndex = -1;
      return 0;
    }
  }

  if (forward) {
    if (!cachedForward) {
      // An entry given only its inverse table.
      if (forwardSize == 0 || !cachedInverse) return 0;
      auto* built = new char16_t[forwardSize];
      std::fill_n(built, forwardSize, QorLgvCSUnassigned);
      auto bits = std::make_unique<unsigned char[]>(QorLgvCSAssignedBytes);
      if (QorLgvCSTransTables::BuildTableFromTableInvers(cachedInverse, cachedInverseSize, built, forwardSize,
                                                         bits.get()) != 0) {
        delete[] built;
        cacheIndex = -1;
        return 0;
      }
      // AddTransTable frees a table it refuses.
      if (QorLgvCSTransTables::AddTransTable(built, forwardSize, key.c_str(), index, bits.get()) != index) {
        cacheIndex = -1;
        return 0;
      }
      cachedForward = built;
      cachedSize = forwardSize;
    }
    *forward = cachedForward;
    size = cachedSize;
    cacheIndex = index;
    return 1;
  }

  if (!cachedInverse) {
    auto* built = new QorLgvCSCode[QorLgvCSInverseSize];
    std::fill_n(built, QorLgvCSInverseSize, QorLgvCSNoCode);
    if (QorLgvCSTransTables::BuildTableInversFromTable(cachedForward, cachedSize, built, QorLgvCSInverseSize,
                                                       QorLgvCSTransTables::_LgvCSTransTables[index].Assigned) != 0) {
      delete[] built;
      cacheIndex = -1;
      return 0;
    }
    if (QorLgvCSTransTables::AddTransTableInvers(built, QorLgvCSInverseSize, key.c_str(), index) != index) {
      cacheIndex = -1;
      return 0;
    }
    cachedInverse = built;
    cachedInverseSize = QorLgvCSInverseSize;
  }
  *inverse = cachedInverse;
  size = cachedInverseSize;
  cacheIndex = index;
  return 1;
}
