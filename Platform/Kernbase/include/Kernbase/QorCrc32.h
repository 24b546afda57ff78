#pragma once
// CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320, as zlib and PNG compute it).
#pragma GCC visibility push(default)
#include <cstddef>
#include <cstdint>

// The CRC of a byte range; `crc` continues the CRC of the bytes before it (0 to start).
uint32_t QorCrc32(const void* data, std::size_t size, uint32_t crc = 0);
#pragma GCC visibility pop
