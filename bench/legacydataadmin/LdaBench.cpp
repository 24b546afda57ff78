// Benchmark of LegacyDataAdmin: 100 MB of single-byte legacy text to UTF-16 and back, against glibc's
// iconv on the same data in the same run, and the throughput of the real-format conversions.
//
//   LegacyDataAdminBench [megabytes] [repetitions]
#include "Kernbase/QorUnicodeString.h"
#include "LegacyDataAdmin/QorLgvCSInstance.h"
#include "LegacyDataAdmin/QorLgvRoutines.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Best time of `repetitions` runs, in seconds.
double Best(int repetitions, const std::function<void()>& run)
{
  // Starts above any real time, so the first run always replaces it. Taking the minimum leaves out
  // runs disturbed by other load on the machine.
  double best = 1e30;
  for (int k = 0; k < repetitions; ++k)
  {
    auto t0 = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

// Xorshift generator whose state belongs to the caller. The state must not be zero, because zero
// would only produce zeros; the fixed seeds give the same data in every run.
std::uint64_t Next(std::uint64_t& s)
{
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

// Code-page file of a single-byte page written from iconv into <root>/NLS/codepage/<file>.codepage.
bool WritePage(const std::string& root, const char* file, const char* charset)
{
  // A charset that iconv does not know gives false, and main then leaves the page out of the
  // benchmark.
  iconv_t cd = ::iconv_open("UTF-16LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  std::filesystem::create_directories(root + "/NLS/codepage");
  std::ofstream out(root + "/NLS/codepage/" + file + ".codepage");
  out << "# " << charset << "\n*START CP*\n\n\n";
  // Byte 0 gets no entry; the generated text contains none either.
  for (unsigned b = 1; b < 256; ++b)
  {
    char in[1] = {static_cast<char>(b)};
    unsigned char u[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(u);
    std::size_t srcLeft = 1, dstLeft = sizeof u;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Only a byte that yields exactly one UTF-16 unit is written, seen by two of the eight output
    // bytes being used. The low byte comes first: in IBM037, byte c1 gives 41 00, written as "c1
    // 41".
    if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && dstLeft == sizeof u - 2)
      out << std::hex << b << " " << (u[0] | (u[1] << 8)) << "\n";
  }
  out << "*END CP*\n";
  ::iconv_close(cd);
  return true;
}

// iconv over a whole buffer; bytes written.
std::size_t IconvAll(iconv_t cd, const char* in, std::size_t size, char* out, std::size_t room)
{
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // iconv's signature wants a non-const pointer, though it does not change the input.
  char* src = const_cast<char*>(in);
  char* dst = out;
  std::size_t srcLeft = size, dstLeft = room;
  // Invalid or incomplete input and a full output buffer all end up here, and the benchmark stops,
  // since a partial conversion would give a meaningless time.
  if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
  {
    std::perror("iconv");
    std::exit(1);
  }
  return room - dstLeft;
}

void TextBenchmark(const char* file, const char* charset, std::size_t megabytes, int repetitions, bool ebcdic)
{
  // Megabytes are decimal here, as in the printed rates. The library calls below take the size as
  // an int, so it has to stay below 2^31, which allows up to 2147 MB.
  const std::size_t size = megabytes * 1000 * 1000;
  std::string text(size, '\0');
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < size; ++i)
  {
    unsigned b;
    // Zero is drawn again because the string form below receives c_str(), where a zero byte would
    // end the text. For EBCDIC pages the shift codes 0E and 0F are left out too, as they switch
    // between character sets and are not text.
    do
      b = static_cast<unsigned>(Next(s) & 0xFF);
    while (b == 0 || (ebcdic && (b == 0x0E || b == 0x0F)));
    text[i] = static_cast<char>(b);
  }
  // The library into buffers made (and touched) once, as iconv below.
  std::vector<char16_t> units(size);
  std::vector<char> bytes(size * 2 + 2);
  int unitCount = 0, byteCount = 0;
  // One run more than the other measurements get, so the cost of a cold first call drops out of
  // the minimum even when a single repetition is asked for.
  double bufferTo = Best(repetitions + 1, [&] {
    if (!QorLgvCSInstance::ConvertLgvTextToUCS2(file, text.data(), static_cast<int>(size), units.data(), unitCount))
      std::exit(1);
  });
  // Reads the units and the count left by the run above, so the two measurements cannot change
  // places.
  double bufferFrom = Best(repetitions + 1, [&] {
    if (!QorLgvCSInstance::ConvertUCS2ToLgvText(file, units.data(), unitCount, bytes.data(), byteCount))
      std::exit(1);
  });
  // The length is compared first, so a short result cannot pass on bytes left in the buffer.
  bool bufferSame = static_cast<std::size_t>(byteCount) == size && std::memcmp(bytes.data(), text.data(), size) == 0;

  // The library's string forms, converting into the same result strings run after run as a caller
  // converting text after text does.
  QorUnicodeString unicode;
  if (!QorLgvCSInstance::ConvertLgvTextToUnicodeText(file, "A", unicode))
  {
    std::printf("%s: no table\n", file);
    return;
  }
  double toUnicode = Best(repetitions, [&] {
    if (!QorLgvCSInstance::ConvertLgvTextToUnicodeText(file, text.c_str(), unicode))
      std::exit(1);
  });
  std::string back;
  // Converts back the string filled by the last timed run above, which makes the comparison below
  // a full round trip.
  double toLegacy = Best(repetitions, [&] {
    if (!QorLgvCSInstance::ConvertUnicodeTextToLgvText(file, unicode, back))
      std::exit(1);
  });
  bool same = back == text;

  // iconv on the same data, into buffers made once.
  iconv_t to = ::iconv_open("UTF-16LE", charset), from = ::iconv_open(charset, "UTF-16LE");
  // Exactly two bytes per character suffice, because each byte of these pages stands for one
  // UTF-16 unit; more output would make iconv fail for lack of room.
  std::string wide(size * 2, '\0'), narrow(size, '\0');
  std::size_t wideBytes = 0, narrowBytes = 0;
  double iconvTo = Best(repetitions, [&] { wideBytes = IconvAll(to, text.data(), size, wide.data(), wide.size()); });
  double iconvFrom =
    Best(repetitions, [&] { narrowBytes = IconvAll(from, wide.data(), wideBytes, narrow.data(), narrow.size()); });
  ::iconv_close(to);
  ::iconv_close(from);
  // Compares iconv's UTF-16 with the library's, byte for byte. For the way back only the length is
  // checked.
  bool agree = wideBytes == size * 2 &&
               std::memcmp(wide.data(), unicode.ToU16String().data(), wideBytes) == 0 && narrowBytes == size;

  // What a fresh result of that size costs by itself on this machine (allocation and first touch).
  double fresh = Best(repetitions, [&] {
    // The string is filled with zeros, so all of its memory is touched; reading one unit gives the
    // result a use and keeps the work from being optimised away.
    std::u16string blank(size, u'\0');
    if (blank[size / 2] != 0)
      std::exit(1);
  });

  // Both directions are rated by the legacy size, also where the input is UTF-16: 100 MB in 0.05 s
  // is 2000 MB/s either way.
  auto rate = [&](double seconds) { return static_cast<double>(size) / seconds / 1e6; };
  std::printf("%-8s (%s), %zu MB of legacy text, best of %d:\n", file, charset, megabytes, repetitions);
  std::printf("  library, buffers        legacy -> UTF-16 %8.1f MB/s   UTF-16 -> legacy %8.1f MB/s   round trip %s\n",
              rate(bufferTo), rate(bufferFrom), bufferSame ? "exact" : "DIFFERS");
  std::printf("  library, string result  legacy -> UTF-16 %8.1f MB/s   UTF-16 -> legacy %8.1f MB/s   round trip %s\n",
              rate(toUnicode), rate(toLegacy), same ? "exact" : "DIFFERS");
  std::printf("  (making a new %zu MB UTF-16 string alone takes %.0f ms here)\n", 2 * megabytes, fresh * 1000);
  std::printf("  iconv, buffers          legacy -> UTF-16 %8.1f MB/s   UTF-16 -> legacy %8.1f MB/s   same UTF-16: %s\n",
              rate(iconvTo), rate(iconvFrom), agree ? "yes" : "NO");
}

void RealBenchmark(std::size_t count, int repetitions)
{
  // Values of a model: magnitudes from 1e-4 to 1e5, both signs.
  std::vector<float> floats(count);
  std::vector<double> doubles(count);
  std::uint64_t s = 12345;
  for (std::size_t i = 0; i < count; ++i)
  {
    // Dropping 11 of the 64 bits leaves 53, as many as a double holds; scaled by 2^-53 they give
    // an even spread from 0 up to but not including 1.
    double m = std::ldexp(static_cast<double>(Next(s) >> 11), -53);
    // m runs through the exponents evenly: 0 gives 1e-4, 0.5 gives about 3.16 and values near 1
    // approach 1e5. A second draw decides the sign.
    double v = std::pow(10.0, -4 + 9 * m) * ((Next(s) & 1) ? -1 : 1);
    floats[i] = static_cast<float>(v);
    doubles[i] = v;
  }
  // The conversions work on bit patterns, so the values are carried as unsigned integers of the
  // same size; copying the bytes leaves them unchanged.
  std::vector<std::uint32_t> w4(count);
  std::vector<std::uint64_t> w8(count);
  std::memcpy(w4.data(), floats.data(), count * 4);
  std::memcpy(w8.data(), doubles.data(), count * 8);
  auto rate = [&](double seconds) { return static_cast<double>(count) / seconds / 1e6; };

  // Each timed run converts the array in place; the runs alternate the directions so that every run
  // starts from values of its own side.
  std::vector<std::uint32_t> a4 = w4;
  std::vector<std::uint64_t> a8 = w8;
  double call4To = 1e30, call4From = 1e30, call8To = 1e30, call8From = 1e30;
  double array4To = 1e30, array4From = 1e30, array8To = 1e30, array8From = 1e30, array4Swap = 1e30;
  std::vector<std::uint32_t> ibm4, ieee4, arrayIbm4, arrayIeee4;
  std::vector<std::uint64_t> ibm8, ieee8;
  int n = static_cast<int>(count), state = 0, status = 0;
  int ibm = 20, format1 = 1, order1 = 1, order2 = 2;
  for (int k = 0; k < repetitions; ++k)
  {
    // Fresh IEEE values for every repetition, loaded outside the timed part.
    a4 = w4;
    call4To = std::min(call4To, Best(1, [&] {
                         int d = 1, st = 0;
                         for (std::uint32_t& v : a4)
                           trans4(v, d, st);
                       }));
    // Kept as the reference that the array routine's result is compared with after the loop.
    ibm4 = a4;
    // Starts from the IBM values that the run above left in a4, so no extra copy is needed.
    call4From = std::min(call4From, Best(1, [&] {
                           int d = 0, st = 0;
                           for (std::uint32_t& v : a4)
                             trans4(v, d, st);
                         }));
    ieee4 = a4;
    a8 = w8;
    call8To = std::min(call8To, Best(1, [&] {
                         int d = 1, st = 0;
                         for (std::uint64_t& v : a8)
                           trans8(v, d, st);
                       }));
    ibm8 = a8;
    call8From = std::min(call8From, Best(1, [&] {
                           int d = 0, st = 0;
                           for (std::uint64_t& v : a8)
                             trans8(v, d, st);
                         }));
    ieee8 = a8;

    // The array routines (same byte order on both sides: conversion only).
    a4 = w4;
    // cvtr4 has no argument for the direction: the preceding init call sets it, trccuvlgvinit
    // towards the legacy format and trcinit back from it. Each conversion therefore needs its own
    // init call right before it, and that call stays outside the timer.
    trccuvlgvinit(ibm, format1, order2, state, status);
    array4To = std::min(array4To, Best(1, [&] { cvtr4(a4.data(), n); }));
    arrayIbm4 = a4;
    trcinit(ibm, format1, order2, state, status);
    array4From = std::min(array4From, Best(1, [&] { cvtr4(a4.data(), n); }));
    arrayIeee4 = a4;
    // Big-endian legacy data: written (converted, then swapped), read back (swapped, then converted).
    trccuvlgvinit(ibm, format1, order1, state, status);
    // Not timed; it only produces the swapped data for the measurement that follows. a4 holds IEEE
    // values again at this point.
    cvtr4(a4.data(), n);
    trcinit(ibm, format1, order1, state, status);
    array4Swap = std::min(array4Swap, Best(1, [&] { cvtr4(a4.data(), n); }));
    a8 = w8;
    // Has to go back to order2, because the swapped measurement above left the other byte order
    // set.
    trccuvlgvinit(ibm, format1, order2, state, status);
    array8To = std::min(array8To, Best(1, [&] { cvtr8(a8.data(), n); }));
    trcinit(ibm, format1, order2, state, status);
    array8From = std::min(array8From, Best(1, [&] { cvtr8(a8.data(), n); }));
  }
  // Single precision is checked only against trans4, not against the start values: an IBM single
  // has 24 fraction bits, up to three of them leading zeros, so as few as 21 may count and the
  // round trip can lose bits.
  bool same4 = arrayIbm4 == ibm4 && arrayIeee4 == ieee4;
  // Doubles can be held to an exact round trip: 56 fraction bits less at most three leading zeros
  // still leave the 53 that an IEEE double needs.
  bool exact8 = ieee8 == w8 && a8 == w8;

  std::printf("Real formats, %zu values of magnitude 1e-4 to 1e5, best of %d, in place:\n", count, repetitions);
  std::printf("  trans4, one call per value  IEEE -> IBM %6.0f M/s   IBM -> IEEE %6.0f M/s\n", rate(call4To),
              rate(call4From));
  std::printf("  trans8, one call per value  IEEE -> IBM %6.0f M/s   IBM -> IEEE %6.0f M/s   round trip %s\n",
              rate(call8To), rate(call8From), exact8 ? "exact" : "DIFFERS");
  std::printf("  cvtr4, whole array          IEEE -> IBM %6.0f M/s   IBM -> IEEE %6.0f M/s   "
              "(swapped big-endian IBM -> IEEE %6.0f M/s)   same as trans4: %s\n",
              rate(array4To), rate(array4From), rate(array4Swap), same4 ? "yes" : "NO");
  std::printf("  cvtr8, whole array          IEEE -> IBM %6.0f M/s   IBM -> IEEE %6.0f M/s\n", rate(array8To),
              rate(array8From));
}
} // namespace

int main(int argc, char** argv)
{
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  // The process number in the name keeps runs at the same time from sharing a directory. The
  // environment is pointed at it before the first conversion, so the library can find the pages
  // written there.
  std::string root = (std::filesystem::temp_directory_path() / ("qorldabench." + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(root + "/settings");
  ::setenv("QorReffilesPath", root.c_str(), 1);
  ::setenv("QOR_SETTINGS_DIR", (root + "/settings").c_str(), 1);
  struct Page
  {
    const char* file;
    const char* charset;
    // Tells the text generator to leave out the two shift codes.
    bool ebcdic;
  } pages[] = {{"CPXI1", "ISO-8859-1", false}, {"CPIA850", "IBM850", false}, {"CPDEUS", "IBM037", true}};
  for (const Page& p : pages)
    if (WritePage(root, p.file, p.charset))
      TextBenchmark(p.file, p.charset, megabytes, repetitions, p.ebcdic);
  // 2^24 is 16,777,216 values, which still fits the int count that the array routines take.
  RealBenchmark(std::size_t(1) << 24, repetitions);
  // Comes last, since the code pages used by the conversions lie in this directory.
  std::filesystem::remove_all(root);
  return 0;
}
