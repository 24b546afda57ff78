// trans4 over every 32-bit input in both directions, against a reference conversion written here
// with double arithmetic (the hardware's rounding to nearest even) instead of bit shifts; and the
// array routine cvtr4 against trans4 on the same inputs.
#include "LegacyDataAdmin/QorLgvRoutines.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {
struct Result {
  std::uint32_t value;
  int status;
};

// 2^k for k = -300 ... 300.
struct Powers {
  std::array<double, 601> p;
  Powers()
  {
    for (int k = -300; k <= 300; ++k) p[k + 300] = std::ldexp(1.0, k);
  }
  double operator()(int k) const { return p[k + 300]; }
};
const Powers Pow2;

// IBM hexadecimal (sign, excess-64 exponent of 16, 24-bit fraction) to IEEE single precision.
Result IbmToIeeeReference(std::uint32_t v)
{
  const std::uint32_t sign = v & 0x80000000u;
  const int c = static_cast<int>((v >> 24) & 0x7F);
  const std::uint32_t f = v & 0xFFFFFF;
  if (f == 0) return {0, 0};
  int status = (f & 0xF00000) == 0 ? 4 : 0;
  const double x = static_cast<double>(f) * Pow2(4 * c - 280); // exact
  if (x >= Pow2(128)) return {sign | 0x7F7FFFFFu, 7};
  if (x < Pow2(-149)) return {0, 5};
  if (x < Pow2(-126)) status = 6;
  const float r = static_cast<float>(x); // rounds to nearest even, subnormals included
  return {sign | std::bit_cast<std::uint32_t>(r), status};
}

// IEEE single precision to IBM hexadecimal.
Result IeeeToIbmReference(std::uint32_t v)
{
  const std::uint32_t sign = v & 0x80000000u;
  const std::uint32_t e = (v >> 23) & 0xFF, f = v & 0x7FFFFF;
  if (e == 0 && f == 0) return {0, 0};
  if (e == 0xFF) return f == 0 ? Result{sign | 0x7FFFFFFFu, 1} : Result{0x7FFFFFFFu, 2};
  const double x = std::fabs(static_cast<double>(std::bit_cast<float>(v)));
  // x = m * 2^ex with m in [0.5, 1); the hexadecimal exponent p gives x / 16^p in [1/16, 1).
  const int ex = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF) - 1022;
  int p = (ex + 3 + 400) / 4 - 100;       // ceil(ex / 4) for negative ex too
  double fraction = x * Pow2(24 - 4 * p); // exact, below 2^24
  const double twoTo52 = 4503599627370496.0;
  const double shifted = fraction + twoTo52; // rounds to an integer, ties to even
  fraction = shifted - twoTo52;
  if (fraction == 16777216.0) {
    fraction = 1048576.0;
    ++p;
  }
  return {sign | (static_cast<std::uint32_t>(p + 64) << 24) | static_cast<std::uint32_t>(fraction), e == 0 ? 3 : 0};
}

constexpr int Parts = 8;

class Trans4Exhaustive : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(Trans4Exhaustive, MatchesTheReference)
{
  const int direction = std::get<0>(GetParam());
  const int part = std::get<1>(GetParam());
  const std::uint64_t begin = (std::uint64_t(1) << 32) / Parts * part;
  const std::uint64_t end = begin + (std::uint64_t(1) << 32) / Parts;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());

  std::atomic<std::uint64_t> mismatches{0};
  std::mutex lock;
  std::vector<std::string> samples;
  // The array routine cvtr4 converts by the context: IBM to IEEE when reading, IEEE to IBM when
  // writing IBM data; same byte order on both sides.
  int codeSet = 20, ibmFormat = 1, order = 2, state = 0, status = 0;
  if (direction == 0)
    trcinit(codeSet, ibmFormat, order, state, status);
  else
    trccuvlgvinit(codeSet, ibmFormat, order, state, status);
  ASSERT_EQ(state, 1);

  auto work = [&](std::uint64_t from, std::uint64_t to) {
    std::uint64_t bad = 0;
    auto report = [&](const char* what, std::uint32_t in, std::uint32_t got, int gotStatus, std::uint32_t expected,
                      int expectedStatus) {
      if (++bad > 3) return;
      char text[160];
      std::snprintf(text, sizeof text, "%s of %08X: got %08X status %d, expected %08X status %d", what, in, got,
                    gotStatus, expected, expectedStatus);
      std::lock_guard<std::mutex> guard(lock);
      samples.push_back(text);
    };
    constexpr int Block = 4096;
    std::vector<std::uint32_t> single(Block), array(Block);
    for (std::uint64_t block = from; block < to; block += Block) {
      const int n = static_cast<int>(std::min<std::uint64_t>(Block, to - block));
      for (int k = 0; k < n; ++k) {
        const std::uint32_t in = static_cast<std::uint32_t>(block + static_cast<std::uint64_t>(k));
        std::uint32_t value = in;
        int dir = direction, st = -1;
        const int result = trans4(value, dir, st);
        const Result expected = direction == 0 ? IbmToIeeeReference(in) : IeeeToIbmReference(in);
        if (value != expected.value || st != expected.status || result != (expected.status ? 1 : 0))
          report("trans4", in, value, st, expected.value, expected.status);
        single[static_cast<std::size_t>(k)] = value;
        array[static_cast<std::size_t>(k)] = in;
      }
      int count = n;
      cvtr4(array.data(), count);
      for (int k = 0; k < n; ++k)
        if (array[static_cast<std::size_t>(k)] != single[static_cast<std::size_t>(k)])
          report("cvtr4", static_cast<std::uint32_t>(block + static_cast<std::uint64_t>(k)),
                 array[static_cast<std::size_t>(k)], 0, single[static_cast<std::size_t>(k)], 0);
    }
    mismatches += bad;
  };
  std::vector<std::thread> pool;
  const std::uint64_t step = (end - begin + threads - 1) / threads;
  for (unsigned t = 0; t < threads; ++t) {
    std::uint64_t from = begin + t * step, to = std::min(end, from + step);
    if (from < to) pool.emplace_back(work, from, to);
  }
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0u) << testing::PrintToString(samples);
}

INSTANTIATE_TEST_SUITE_P(AllInputs, Trans4Exhaustive, testing::Combine(testing::Values(0, 1), testing::Range(0, Parts)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(std::get<0>(info.param) == 0 ? "IbmToIeee" : "IeeeToIbm") + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(Trans4Reference, AgreesWithKnownValues)
{
  // The reference itself, on values worked out by hand.
  EXPECT_EQ(IbmToIeeeReference(0x41100000).value, 0x3F800000u);
  EXPECT_EQ(IeeeToIbmReference(0x3F800000).value, 0x41100000u);
  EXPECT_EQ(IeeeToIbmReference(0x00000001).value, 0x1B800000u);
  EXPECT_EQ(IeeeToIbmReference(0x3F80000C).value, 0x41100002u);
  EXPECT_EQ(IbmToIeeeReference(0x20100000).value, 0x00020000u);
  EXPECT_EQ(IbmToIeeeReference(0x20100000).status, 6);
}
} // namespace
