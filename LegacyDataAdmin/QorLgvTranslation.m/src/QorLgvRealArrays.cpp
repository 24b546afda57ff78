// Array forms of the real-format conversions: blocks of values are converted by branch-free loops
// that the compiler vectorises (this file is built with -O3; each loop also has an AVX2 variant,
// chosen at run time where the processor has it); a block holding a value of a rare kind (zero,
// subnormal, infinite, NaN, unnormalised, out of range) goes value by value.
#include "QorLgvRealFormat.h"

#include <cstring>

namespace {
// Number of values converted per round. Convert keeps two arrays of this size on the stack, 8 KiB
// for 8-byte words, and a rare value costs the slow path only for the values of its own block.
constexpr int Block = 512;

// Set once while the library loads. The init call comes first because the check reads processor
// data that it fills in. A conversion run by an earlier initialiser would still find false here
// and take the plain build, which gives the same results.
const bool HasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// A loop over a block in two builds, plain and AVX2, and the function choosing one.
#define QOR_LDA_KERNEL(Result, Name, Parameters, Arguments, ...)                                                       \
  Result Name##Plain Parameters __VA_ARGS__ __attribute__((target("avx2")))                                            \
  Result Name##Avx2 Parameters __VA_ARGS__ Result Name Parameters                                                      \
  {                                                                                                                    \
    return HasAvx2 ? Name##Avx2 Arguments : Name##Plain Arguments;                                                     \
  }

// The two overloads let Convert and SwapAll call one name for either word width.
QOR_LDA_KERNEL(void, SwapWords, (std::uint32_t* __restrict w, int n), (w, n), {
  for (int i = 0; i < n; ++i) w[i] = __builtin_bswap32(w[i]);
})

QOR_LDA_KERNEL(void, SwapWords, (std::uint64_t* __restrict w, int n), (w, n), {
  for (int i = 0; i < n; ++i) w[i] = __builtin_bswap64(w[i]);
})

// Fast form of every value of a block into out; non-zero when a value needs the general form.
QOR_LDA_KERNEL(unsigned, FastIeeeToIbm, (const std::uint32_t* __restrict in, std::uint32_t* __restrict out, int n),
               (in, out, n), {
                 unsigned rare = 0;
                 for (int i = 0; i < n; ++i) {
                   const std::uint32_t v = in[i];
                   const std::uint32_t e = (v >> 23) & 0xFF;
                   // One unsigned comparison catches both ends: exponent 0 wraps to 0xFFFFFFFF and
                   // 255 gives 254. The flag is gathered with OR and the loop never leaves early,
                   // so a rare value still gets a meaningless word in out, which Convert then
                   // replaces.
                   rare |= static_cast<unsigned>(e - 1 >= 254);
                   // Rebiases so that t / 4 is the IBM exponent and the remainder tells how far
                   // the fraction moves right. For 1.0 (0x3F800000) e is 127, t is 260, the
                   // exponent 65 and s 3, so 0x800000 becomes 0x100000 and the result is
                   // 0x41100000.
                   const std::uint32_t t = e + 133;
                   const std::uint32_t s = 3 - (t & 3);
                   const std::uint32_t m = 0x800000 | (v & 0x7FFFFF);
                   const std::uint32_t half = (1u << s) >> 1;
                   // Adding the kept lowest bit makes only odd values round up on a tie. With s =
                   // 2 and dropped bits 10, an even value gets 1 added and does not carry, an odd
                   // one gets 2 and does. The mask gives 0 for s = 0, where half - 1 would wrap.
                   const std::uint32_t bias = (half - 1 + ((m >> s) & 1)) & (0u - static_cast<std::uint32_t>(s != 0));
                   out[i] = (v & 0x80000000u) | ((t >> 2) << 24) | ((m + bias) >> s);
                 }
                 return rare;
               })

QOR_LDA_KERNEL(unsigned, FastIbmToIeee, (const std::uint32_t* __restrict in, std::uint32_t* __restrict out, int n),
               (in, out, n), {
                 unsigned rare = 0;
                 for (int i = 0; i < n; ++i) {
                   const std::uint32_t v = in[i];
                   // The shift is counted with three comparisons, since AVX2 has no vector
                   // instruction for leading zeros. It stops at 3, which is enough only for a
                   // normalised fraction.
                   const std::uint32_t f = v & 0xFFFFFF;
                   // Left shifts that bring the leading one of a normalised fraction to bit 23.
                   const std::uint32_t shift = static_cast<std::uint32_t>(f < 0x200000) +
                                               static_cast<std::uint32_t>(f < 0x400000) +
                                               static_cast<std::uint32_t>(f < 0x800000);
                   // For 0x41100000 the shift is 3 and e is 4 * 65 - 130 - 3 = 127; the fraction
                   // becomes 0x800000, whose leading one is masked off as the hidden bit, giving
                   // 0x3F800000.
                   const std::uint32_t e = 4 * ((v >> 24) & 0x7F) - 130 - shift; // wraps below zero: rare
                   // The first test takes out zero and unnormalised fractions, the second
                   // exponents outside 1 to 254, including those that wrapped.
                   rare |= static_cast<unsigned>(f < 0x100000) | static_cast<unsigned>(e - 1 >= 254);
                   out[i] = (v & 0x80000000u) | (e << 23) | ((f << shift) & 0x7FFFFF);
                 }
                 return rare;
               })

QOR_LDA_KERNEL(unsigned, FastIeeeToIbm, (const std::uint64_t* __restrict in, std::uint64_t* __restrict out, int n),
               (in, out, n), {
                 unsigned rare = 0;
                 for (int i = 0; i < n; ++i) {
                   const std::uint64_t v = in[i];
                   // For 1.0 the exponent field is 1023, so d is 260: IBM exponent 65 and no
                   // shift. Nothing is rounded in this direction, as 53 bits moved left by at most
                   // 3 fit the 56-bit fraction.
                   const std::uint64_t d = ((v >> 52) & 0x7FF) - 763; // wraps below zero: rare
                   // 512 is 4 * 128, the first value whose quarter no longer fits the 7-bit
                   // exponent. Infinity and NaN (2047 - 763 = 1284) fall under the same test, as
                   // does zero by wrapping.
                   rare |= static_cast<unsigned>(d >= 512);
                   const std::uint64_t fraction = (0x10000000000000ull | (v & 0xFFFFFFFFFFFFFull)) << (d & 3);
                   out[i] = (v & 0x8000000000000000ull) | ((d >> 2) << 56) | fraction;
                 }
                 return rare;
               })

QOR_LDA_KERNEL(unsigned, FastIbmToIeee, (const std::uint64_t* __restrict in, std::uint64_t* __restrict out, int n),
               (in, out, n), {
                 unsigned rare = 0;
                 for (int i = 0; i < n; ++i) {
                   const std::uint64_t v = in[i];
                   const std::uint64_t f = v & 0xFFFFFFFFFFFFFFull;
                   // The exponent needs no test here: results lie between 763 and 4 * 127 + 763 +
                   // 3 + 1 = 1275, well inside the normal IEEE range.
                   rare |= static_cast<unsigned>(f < 0x10000000000000ull);
                   // Bits dropped to keep 53: 0 to 3 as the top hexadecimal digit has 3 to 0 leading zero bits.
                   const std::uint64_t drop = static_cast<std::uint64_t>(f >= 0x20000000000000ull) +
                                              static_cast<std::uint64_t>(f >= 0x40000000000000ull) +
                                              static_cast<std::uint64_t>(f >= 0x80000000000000ull);
                   const std::uint64_t half = (std::uint64_t(1) << drop) >> 1;
                   const std::uint64_t bias =
                       (half - 1 + ((f >> drop) & 1)) & (0ull - static_cast<std::uint64_t>(drop != 0));
                   std::uint64_t m = (f + bias) >> drop;
                   // Rounding can carry into bit 53. A fraction of all ones drops 3 bits and
                   // rounds to 2^53; halving it and adding 1 to the exponent gives exactly 1.0
                   // when the IBM exponent is 64.
                   const std::uint64_t carry = m >> 53;
                   m >>= carry;
                   const std::uint64_t e = 4 * ((v >> 56) & 0x7F) + 763 + drop + carry;
                   out[i] = (v & 0x8000000000000000ull) | (e << 52) | (m & 0xFFFFFFFFFFFFFull);
                 }
                 return rare;
               })

template <class Word, class One>
void Convert(void* values, int count, QorLgvReal::Swap swap, unsigned (*fast)(const Word*, Word*, int), One one)
{
  // The values may have any alignment, so they are reached only through memcpy. A count of zero or
  // less leaves them untouched.
  auto* p = static_cast<unsigned char*>(values);
  Word in[Block], out[Block];
  for (int done = 0; done < count;) {
    const int n = count - done < Block ? count - done : Block;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(Word);
    std::memcpy(in, p, bytes);
    // The swap is done on in itself, so both the fast loop and the value-by-value pass below see
    // native words.
    if (swap == QorLgvReal::Swap::Before) SwapWords(in, n);
    // The fast loop wrote only to out, so in is still whole and the entire block can be redone
    // from it, common values included.
    if (fast(in, out, n))
      for (int i = 0; i < n; ++i) {
        // The status of each value is dropped: array callers get the substitute value, such as
        // zero or the largest number, without being told.
        int status = 0;
        out[i] = one(in[i], status);
      }
    // Placed after both paths so that it covers whichever one filled out.
    if (swap == QorLgvReal::Swap::After) SwapWords(out, n);
    std::memcpy(p, out, bytes);
    p += bytes;
    done += n;
  }
}

// Same block scheme as Convert, with one buffer because the words are swapped in place.
template <class Word>
void SwapAll(void* values, int count)
{
  auto* p = static_cast<unsigned char*>(values);
  Word w[Block];
  for (int done = 0; done < count;) {
    const int n = count - done < Block ? count - done : Block;
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(Word);
    std::memcpy(w, p, bytes);
    SwapWords(w, n);
    std::memcpy(p, w, bytes);
    p += bytes;
    done += n;
  }
}
} // namespace

// The explicit word type picks the 4-byte overload of the fast loop; the lambda supplies the
// general form for blocks with a rare value.
void QorLgvReal::IeeeToIbm4Array(void* values, int count, Swap swap)
{
  Convert<std::uint32_t>(values, count, swap, FastIeeeToIbm, [](std::uint32_t v, int& s) { return IeeeToIbm4(v, s); });
}

void QorLgvReal::IbmToIeee4Array(void* values, int count, Swap swap)
{
  Convert<std::uint32_t>(values, count, swap, FastIbmToIeee, [](std::uint32_t v, int& s) { return IbmToIeee4(v, s); });
}

void QorLgvReal::IeeeToIbm8Array(void* values, int count, Swap swap)
{
  Convert<std::uint64_t>(values, count, swap, FastIeeeToIbm, [](std::uint64_t v, int& s) { return IeeeToIbm8(v, s); });
}

// Unlike the 4-byte form, the fast loop rounds here, since up to 56 fraction bits go into 53.
void QorLgvReal::IbmToIeee8Array(void* values, int count, Swap swap)
{
  Convert<std::uint64_t>(values, count, swap, FastIbmToIeee, [](std::uint64_t v, int& s) { return IbmToIeee8(v, s); });
}

// Calling it twice restores the original bytes.
void QorLgvReal::SwapArray4(void* values, int count) { SwapAll<std::uint32_t>(values, count); }
void QorLgvReal::SwapArray8(void* values, int count) { SwapAll<std::uint64_t>(values, count); }
