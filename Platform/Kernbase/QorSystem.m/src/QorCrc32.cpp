/*
 * Computes a CRC-32 one byte at a time from a 256-entry table.
 */
#include "Kernbase/QorCrc32.h"

#include <array>

namespace
{
// Filled at compile time: no first-use race between threads.
constexpr std::array<uint32_t, 256> MakeTable()
{
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i)
  {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k)
      c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();
} // namespace

uint32_t QorCrc32(const void* data, std::size_t size, uint32_t crc)
{
  // Undoes the final inversion of an earlier call, so passing its result as crc continues over the
  // next block. A size of 0 returns crc unchanged.
  crc = ~crc;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i)
    crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
