/*
 * Checks a binary memory stream by writing values, comparing the raw bytes and reading them back,
 * and a timer by measuring busy and sleeping periods. The stream tests depend on order: each read
 * continues where the last successful one stopped, so reads must mirror the writes in type and
 * sequence. Failed calls are checked for side effects too: the size, the read position or the
 * caller's variable must stay as they were. The timer test uses lower bounds for work done, since
 * a loaded machine can only make elapsed time longer.
 */
#include "SystemTestSupport.h"

#include "Kernbase/QorStream.h"
#include "Kernbase/QorTimer.h"
#include "Kernbase/QorUnicodeString.h"

#include <chrono>
#include <ctime>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<unsigned char> Bytes(const QorMemoryStream& s)
{
  return std::vector<unsigned char>(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}
} // namespace

TEST(Stream, LongsAreLittleEndian32Bit)
{
  QorMemoryStream s;
  EXPECT_EQ(s.WriteLong(57), S_OK);
  EXPECT_EQ(s.WriteLong(-2), S_OK);
  // The smallest 32-bit value is written as -2147483647L - 1 because 2147483648 does not fit a
  // 32-bit type before the minus sign is applied.
  long many[] = {2147483647L, -2147483647L - 1, 0x01020304L};
  EXPECT_EQ(s.WriteLong(many, 3), S_OK);
  EXPECT_EQ(Bytes(s), (std::vector<unsigned char>{0x39, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                                                  0, 0, 0, 0x80, 4, 3, 2, 1}));

  // Values beyond 32 bits are refused and nothing is written.
  long tooBig[] = {1, 1L << 40};
  EXPECT_EQ(s.WriteLong(1L << 31), E_INVALIDARG);
  // The first value, 1, would fit, but the second does not, so the whole array is refused. The
  // size stays at five longs of 4 bytes, 20 in all.
  EXPECT_EQ(s.WriteLong(tooBig, 2), E_INVALIDARG);
  EXPECT_EQ(s.GetSize(), 20u);

  long v = 0;
  EXPECT_EQ(s.ReadLong(v), S_OK);
  EXPECT_EQ(v, 57);
  EXPECT_EQ(s.ReadLong(v), S_OK);
  EXPECT_EQ(v, -2);
  long back[3] = {};
  EXPECT_EQ(s.ReadLong(back, 3), S_OK);
  EXPECT_EQ(back[1], -2147483647L - 1);
  EXPECT_EQ(back[2], 0x01020304L);
  v = 99;
  EXPECT_EQ(s.ReadLong(v), E_FAIL); // past the end: value untouched
  EXPECT_EQ(v, 99);

  // A stream made from bytes written elsewhere.
  const unsigned char tag[] = {0x39, 0, 0, 0, 0x01};
  QorMemoryStream in(tag, sizeof tag);
  EXPECT_EQ(in.ReadLong(v), S_OK);
  EXPECT_EQ(v, 57);
  EXPECT_EQ(in.ReadLong(v), E_FAIL);
  EXPECT_EQ(in.GetReadPosition(), 4u); // a failed read consumes nothing
}

TEST(Stream, DoublesStringsAndPositions)
{
  QorMemoryStream s;
  ASSERT_EQ(s.WriteDouble(0.1), S_OK);
  ASSERT_EQ(s.WriteDouble(-INFINITY), S_OK);
  ASSERT_EQ(s.WriteString(QorUnicodeString("Épaisseur")), S_OK);
  ASSERT_EQ(s.WriteString(QorUnicodeString()), S_OK);
  ASSERT_EQ(s.WriteByte(7), S_OK);
  EXPECT_EQ(s.GetBuffer()[7], 0x3F); // 0.1 = 0x3FB999999999999A, little-endian
  EXPECT_EQ(s.GetBuffer()[0], 0x9A);

  double d = 0;
  EXPECT_EQ(s.ReadDouble(d), S_OK);
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(s.ReadDouble(d), S_OK);
  EXPECT_EQ(d, -INFINITY);
  QorUnicodeString text("x");
  EXPECT_EQ(s.ReadString(text), S_OK);
  EXPECT_EQ(text, "Épaisseur");
  EXPECT_EQ(s.ReadString(text), S_OK);
  EXPECT_EQ(text.IsEmpty(), 1);
  unsigned char b = 0;
  EXPECT_EQ(s.ReadByte(b), S_OK);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(s.GetRemaining(), 0u);

  s.Rewind();
  // Two doubles of 8 bytes each come first, so the first string starts at offset 16.
  EXPECT_EQ(s.SetReadPosition(16), S_OK);
  EXPECT_EQ(s.ReadString(text), S_OK);
  EXPECT_EQ(text, "Épaisseur");
  EXPECT_EQ(s.SetReadPosition(s.GetSize() + 1), E_INVALIDARG);

  // A corrupt count fails without reading beyond the data.
  const unsigned char corrupt[] = {0xFF, 0xFF, 0xFF, 0x7F, 'a'};
  // The first four bytes, read little-endian, announce a length of 0x7FFFFFFF while a single byte
  // follows.
  QorMemoryStream bad(corrupt, sizeof corrupt);
  text = "kept";
  EXPECT_EQ(bad.ReadString(text), E_FAIL);
  EXPECT_EQ(text, "kept");
  s.Clear();
  EXPECT_EQ(s.GetSize(), 0u);
}

TEST(Timer, CpuAndElapsedTimesAddUpUntilReset)
{
  QorTimer t;
  EXPECT_EQ(t.GetCPUTime(), 0);
  EXPECT_EQ(t.GetElapsedTime(), 0);
  t.Start();
  // Busy for 20 ms of CPU time (however loaded the machine is).
  volatile double sink = 0;
  // POSIX has 1,000,000 clock ticks a second, so this waits for 20,000 ticks, or 20 ms. The
  // volatile sink keeps the compiler from dropping the loop.
  std::clock_t until = std::clock() + CLOCKS_PER_SEC / 50;
  while (std::clock() < until)
    for (int k = 0; k < 1000; ++k)
      sink = sink + std::sqrt(static_cast<double>(k));
  t.Stop();
  long cpu = t.GetCPUTime(), elapsed = t.GetElapsedTime();
  EXPECT_GE(elapsed, 20);
  EXPECT_GE(cpu, 10);
  EXPECT_EQ(t.IsRunning(), 0);

  // Stopped: the readings do not move; a sleeping period adds elapsed time only.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(t.GetElapsedTime(), elapsed);
  t.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  EXPECT_GE(t.GetElapsedTime(), elapsed + 15); // read while running
  t.Stop();
  // Sleeping uses hardly any CPU, so the second period must add less than 10 ms to the CPU
  // reading.
  EXPECT_LT(t.GetCPUTime() - cpu, 10);
  t.Reset();
  EXPECT_EQ(t.GetCPUTime(), 0);
  EXPECT_EQ(t.GetElapsedTime(), 0);
  EXPECT_EQ(t.IsRunning(), 0);
}
