#pragma once
// Conversion of one real between IEEE 754 and IBM System/360 hexadecimal floating point, on the
// native 32-bit or 64-bit word. IBM: sign bit, 7-bit exponent of 16 biased by 64, 24-bit (56-bit)
// fraction below the radix point. Dropped bits round to nearest, ties to even.
#include <cstdint>

namespace QorLgvReal {
// m >> s rounded to nearest, ties to even (0 <= s < 64).
template <class U>
inline U RoundShift(U m, int s)
{
  if (s == 0) return m;
  U q = m >> s;
  U rest = m & ((U(1) << s) - 1);
  U half = U(1) << (s - 1);
  return q + ((rest > half || (rest == half && (q & 1))) ? 1 : 0);
}

inline std::uint32_t IeeeToIbm4Any(std::uint32_t v, int& status)
{
  status = 0;
  const std::uint32_t sign = v & 0x80000000u;
  const std::uint32_t e = (v >> 23) & 0xFF;
  const std::uint32_t f = v & 0x7FFFFF;
  if (e == 0xFF) {
    if (f == 0) {
      status = 1;
      return sign | 0x7FFFFFFFu;
    }
    status = 2;
    return 0x7FFFFFFFu;
  }
  if (e == 0) {
    if (f == 0) return 0;
    status = 3;
    if (f & 0x600000) return sign | (33u << 24) | RoundShift<std::uint32_t>(f, 1);
    std::uint32_t fraction = f << 3;
    std::uint32_t exponent = 32;
    while ((fraction & 0xF00000) == 0) {
      fraction <<= 4;
      --exponent;
    }
    return sign | (exponent << 24) | fraction;
  }
  const std::uint32_t t = e + 133;
  std::uint32_t exponent = t >> 2;
  std::uint32_t fraction = RoundShift<std::uint32_t>(0x800000 | f, static_cast<int>(3 - (t & 3)));
  if (fraction == 0x1000000) {
    fraction = 0x100000;
    ++exponent;
  }
  return sign | (exponent << 24) | fraction;
}

inline std::uint32_t IbmToIeee4Any(std::uint32_t v, int& status)
{
  status = 0;
  const std::uint32_t sign = v & 0x80000000u;
  int c = static_cast<int>((v >> 24) & 0x7F);
  std::uint32_t fraction = v & 0xFFFFFF;
  if (fraction == 0) return 0;
  if ((fraction & 0xF00000) == 0) {
    status = 4;
    do {
      fraction <<= 4;
      --c;
    } while ((fraction & 0xF00000) == 0);
  }
  // Leading one to the hidden-bit position (bit 23).
  const int shift = __builtin_clz(fraction) - 8;
  const std::uint32_t m = fraction << shift;
  const int e = 4 * c - 130 - shift;
  if (e >= 255) {
    status = 7;
    return sign | 0x7F7FFFFFu;
  }
  if (e >= 1) return sign | (static_cast<std::uint32_t>(e) << 23) | (m & 0x7FFFFF);
  if (e < -22) {
    status = 5;
    return 0;
  }
  status = 6;
  return sign | RoundShift<std::uint32_t>(m, 1 - e);
}

inline std::uint64_t IeeeToIbm8Any(std::uint64_t v, int& status)
{
  status = 0;
  const std::uint64_t sign = v & 0x8000000000000000ull;
  const int e = static_cast<int>((v >> 52) & 0x7FF);
  const std::uint64_t f = v & 0xFFFFFFFFFFFFFull;
  if (e == 0x7FF) {
    if (f == 0) {
      status = 1;
      return sign | 0x7FFFFFFFFFFFFFFFull;
    }
    status = 2;
    return 0x7FFFFFFFFFFFFFFFull;
  }
  if (e == 0) {
    if (f != 0) status = 3;
    return 0;
  }
  const int d = e - 763;
  if (d < 0) {
    status = 5;
    return 0;
  }
  if (d / 4 >= 128) {
    status = 7;
    return sign | 0x7FFFFFFFFFFFFFFFull;
  }
  const std::uint64_t fraction = (0x10000000000000ull | f) << (d & 3);
  return sign | (static_cast<std::uint64_t>(d >> 2) << 56) | fraction;
}

inline std::uint64_t IbmToIeee8Any(std::uint64_t v, int& status)
{
  status = 0;
  const std::uint64_t sign = v & 0x8000000000000000ull;
  int c = static_cast<int>((v >> 56) & 0x7F);
  std::uint64_t fraction = v & 0xFFFFFFFFFFFFFFull;
  if (fraction == 0) return 0;
  if ((fraction >> 52) == 0) {
    status = 4;
    do {
      fraction <<= 4;
      if (--c < 0) {
        status = 8;
        return 0;
      }
    } while ((fraction >> 52) == 0);
  }
  // Bits to drop: 3, 2, 1 or 0 as the top hexadecimal digit has 0, 1, 2 or 3 leading zero bits.
  const int drop = 63 - __builtin_clzll(fraction) - 52;
  std::uint64_t m = RoundShift<std::uint64_t>(fraction, drop);
  std::uint64_t e = static_cast<std::uint64_t>(4 * c + 763 + drop);
  if (m >> 53) {
    m >>= 1;
    ++e;
  }
  return sign | (e << 52) | (m & 0xFFFFFFFFFFFFFull);
}

// The common cases inline without branches that depend on the data: normal IEEE numbers, and IBM
// numbers with a normalised fraction whose IEEE exponent is normal; everything else goes the long way.
__attribute__((noinline)) inline std::uint32_t IeeeToIbm4Rare(std::uint32_t v, int& status)
{
  return IeeeToIbm4Any(v, status);
}

__attribute__((noinline)) inline std::uint32_t IbmToIeee4Rare(std::uint32_t v, int& status)
{
  return IbmToIeee4Any(v, status);
}

inline std::uint32_t IeeeToIbm4(std::uint32_t v, int& status)
{
  const std::uint32_t e = (v >> 23) & 0xFF;
  if (__builtin_expect(e - 1 >= 254, 0)) return IeeeToIbm4Rare(v, status);
  status = 0;
  const std::uint32_t t = e + 133;
  const std::uint32_t s = 3 - (t & 3);
  const std::uint32_t m = 0x800000 | (v & 0x7FFFFF);
  // Round to nearest, ties to even: add half an output unit less one, plus the kept lowest bit.
  const std::uint32_t half = (1u << s) >> 1;
  const std::uint32_t bias = (half - 1 + ((m >> s) & 1)) & (0u - (s != 0));
  // Never carries out of the fraction: with s >= 1 the shifted value stays below 0x800000.
  return (v & 0x80000000u) | ((t >> 2) << 24) | ((m + bias) >> s);
}

inline std::uint32_t IbmToIeee4(std::uint32_t v, int& status)
{
  const std::uint32_t fraction = v & 0xFFFFFF;
  const int c = static_cast<int>((v >> 24) & 0x7F);
  const int shift = __builtin_clz(fraction | 1) - 8;
  const int e = 4 * c - 130 - shift;
  if (__builtin_expect((fraction < 0x100000) | (static_cast<unsigned>(e - 1) >= 254u), 0))
    return IbmToIeee4Rare(v, status);
  status = 0;
  return (v & 0x80000000u) | (static_cast<std::uint32_t>(e) << 23) | ((fraction << shift) & 0x7FFFFF);
}

__attribute__((noinline)) inline std::uint64_t IeeeToIbm8Rare(std::uint64_t v, int& status)
{
  return IeeeToIbm8Any(v, status);
}

__attribute__((noinline)) inline std::uint64_t IbmToIeee8Rare(std::uint64_t v, int& status)
{
  return IbmToIeee8Any(v, status);
}

inline std::uint64_t IeeeToIbm8(std::uint64_t v, int& status)
{
  const int d = static_cast<int>((v >> 52) & 0x7FF) - 763;
  if (__builtin_expect(static_cast<unsigned>(d) >= 512u, 0)) // below the IBM range, too large, zero, NaN
    return IeeeToIbm8Rare(v, status);
  status = 0;
  const std::uint64_t fraction = (0x10000000000000ull | (v & 0xFFFFFFFFFFFFFull)) << (d & 3);
  return (v & 0x8000000000000000ull) | (static_cast<std::uint64_t>(d >> 2) << 56) | fraction;
}

inline std::uint64_t IbmToIeee8(std::uint64_t v, int& status)
{
  const std::uint64_t fraction = v & 0xFFFFFFFFFFFFFFull;
  if (__builtin_expect(fraction < 0x10000000000000ull, 0)) // zero or not normalised
    return IbmToIeee8Rare(v, status);
  status = 0;
  const int drop = 63 - __builtin_clzll(fraction) - 52;
  // Round to nearest, ties to even (drop is 0 to 3).
  const std::uint64_t half = (std::uint64_t(1) << drop) >> 1;
  const std::uint64_t bias = (half - 1 + ((fraction >> drop) & 1)) & (0ull - (drop != 0));
  std::uint64_t m = (fraction + bias) >> drop;
  const std::uint64_t carry = m >> 53;
  m >>= carry;
  const std::uint64_t e = static_cast<std::uint64_t>(4 * static_cast<int>((v >> 56) & 0x7F) + 763 + drop) + carry;
  return (v & 0x8000000000000000ull) | (e << 52) | (m & 0xFFFFFFFFFFFFFull);
}

// Whole arrays in place (any alignment), with the same results as the functions above; `swap`
// reverses the bytes of each value before (reading legacy data) or after (writing it) the conversion.
enum class Swap { None, Before, After };
void IeeeToIbm4Array(void* values, int count, Swap swap);
void IbmToIeee4Array(void* values, int count, Swap swap);
void IeeeToIbm8Array(void* values, int count, Swap swap);
void IbmToIeee8Array(void* values, int count, Swap swap);
// Reverses the bytes of each 4-byte (8-byte) value.
void SwapArray4(void* values, int count);
void SwapArray8(void* values, int count);
} // namespace QorLgvReal
