#pragma once
// Saved document files changed as an attacker changes them: one string of the string table renamed, and
// the header's body length and checksums made right again so that the file still reads.
#include "Kernbase/QorCrc32.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace QorTestDocument {
constexpr size_t HeaderSize = 40;

inline bool IsDocument(const std::string& iBytes)
{
  return iBytes.size() >= HeaderSize && !std::memcmp(iBytes.data(), "\x89QORDOC\n", 8);
}

inline void PutLittle(std::string& ioBytes, size_t iAt, uint64_t iValue, int iSize)
{
  for (int i = 0; i < iSize; ++i) ioBytes[iAt + size_t(i)] = char(uint8_t(iValue >> (8 * i)));
}

// The body length, the body's CRC and the header's CRC of a document file, from its bytes.
inline void FixChecksums(std::string& ioBytes)
{
  if (!IsDocument(ioBytes)) return;
  const size_t body = ioBytes.size() - HeaderSize;
  PutLittle(ioBytes, 16, body, 8);
  PutLittle(ioBytes, 24, QorCrc32(ioBytes.data() + HeaderSize, body), 4);
  PutLittle(ioBytes, 36, QorCrc32(ioBytes.data(), 36), 4);
}

// An unsigned LEB128 at ioAt (moved past it); false past the end.
inline bool ReadVar(const std::string& iBytes, size_t& ioAt, uint64_t& oValue)
{
  oValue = 0;
  for (int shift = 0; shift < 64 && ioAt < iBytes.size(); shift += 7) {
    const uint8_t c = uint8_t(iBytes[ioAt++]);
    oValue |= uint64_t(c & 0x7f) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

inline std::string Var(uint64_t iValue)
{
  std::string v;
  do {
    uint8_t c = iValue & 0x7f;
    iValue >>= 7;
    v += char(iValue ? c | 0x80 : c);
  } while (iValue);
  return v;
}

// Renames the string iFrom of the string table (the second record) to iTo, checksums made right; false
// when the file has no such string.
inline bool RenameString(std::string& ioBytes, const std::string& iFrom, const std::string& iTo)
{
  if (!IsDocument(ioBytes)) return false;
  size_t at = HeaderSize;
  uint64_t length = 0;
  // The first record (the document's type and name), then the string table.
  if (!ReadVar(ioBytes, ++at, length) || (at += length) >= ioBytes.size() || ioBytes[at] != 2) return false;
  const size_t record = at;
  if (!ReadVar(ioBytes, ++at, length) || at + length > ioBytes.size()) return false;
  const size_t end = at + length;
  uint64_t count = 0;
  if (!ReadVar(ioBytes, at, count)) return false;
  std::string table = Var(count);
  bool found = false;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t size = 0;
    if (!ReadVar(ioBytes, at, size) || at + size > end) return false;
    std::string s = ioBytes.substr(at, size);
    at += size;
    if (s == iFrom && !found) {
      s = iTo;
      found = true;
    }
    table += Var(s.size()) + s;
  }
  if (!found) return false;
  ioBytes = ioBytes.substr(0, record) + char(2) + Var(table.size()) + table + ioBytes.substr(end);
  FixChecksums(ioBytes);
  return true;
}
}  // namespace QorTestDocument
