/*
 * Prints one number with a printf format supplied by the caller. ParseFormat accepts the format
 * only if it has exactly one numeric conversion, QorFormatNum converts the value to what that
 * conversion reads and rebuilds the format with its own length modifier, and PrintC calls snprintf
 * in the C locale. The argument passed therefore matches the conversion, whatever modifier the
 * caller wrote.
 */
#include "QorNumFormat.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>

locale_t QorCLocale()
{
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

namespace
{
// Saturating conversion of a double to long long (NaN gives 0).
long long DoubleToSigned(double d)
{
  if (std::isnan(d))
    return 0;
  // As a double this literal rounds up to 2^63, the first value that no longer fits, so >= catches
  // just the values whose cast would be undefined.
  if (d >= 9223372036854775807.0)
    return std::numeric_limits<long long>::max();
  if (d <= -9223372036854775808.0)
    return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

unsigned long long DoubleToUnsigned(double d)
{
  // Values of -1 and below go through the signed type and wrap, so -1.0 gives 2^64-1. NaN and
  // values between -1 and 0 give 0.
  if (std::isnan(d) || d <= 0.0)
    return d <= -1.0 ? static_cast<unsigned long long>(DoubleToSigned(d)) : 0;
  if (d >= 18446744073709551615.0)
    return std::numeric_limits<unsigned long long>::max();
  return static_cast<unsigned long long>(d);
}

bool IsFlag(char c)
{
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

// Reads at most 4 digits (a width or precision above 9999 is refused).
bool ReadSmallNumber(const char*& p)
{
  int digits = 0;
  while (*p >= '0' && *p <= '9')
  {
    ++p;
    if (++digits > 4)
      return false;
  }
  return true;
}

// For "x%5ldy" begin is 1, end is 5, head is "%5", lengthBits is 64 and conv is 'd'. The text
// before begin and from end on is kept as it stands.
struct Conversion
{
  std::size_t begin = 0; // offset of '%'
  std::size_t end = 0;   // offset after the conversion character
  std::string head;      // '%', flags, width, precision (length modifier dropped)
  int lengthBits = 0;    // 8 (hh), 16 (h), 32 (none), 64 (l, ll, j, z, t)
  char conv = 0;
};

bool ParseFormat(const char* format, Conversion& cv)
{
  bool found = false;
  for (const char* p = format; *p; ++p)
  {
    if (*p != '%')
      continue;
    // Both characters are skipped here but stay in the format, and snprintf later prints them as
    // one percent sign.
    if (p[1] == '%')
    {
      ++p;
      continue;
    }
    if (found)
      return false; // a second conversion
    found = true;
    const char* start = p;
    ++p;
    while (IsFlag(*p))
      ++p;
    if (!ReadSmallNumber(p))
      return false;
    if (*p == '.')
    {
      ++p;
      if (!ReadSmallNumber(p))
        return false;
    }
    // The head ends before the length modifier, because QorFormatNum puts "ll" there itself where
    // it is needed.
    cv.head.assign(start, p);
    cv.lengthBits = 32;
    if (p[0] == 'h' && p[1] == 'h')
      cv.lengthBits = 8, p += 2;
    else if (p[0] == 'h')
      cv.lengthBits = 16, ++p;
    else if (p[0] == 'l' && p[1] == 'l')
      cv.lengthBits = 64, p += 2;
    else if (*p == 'l' || *p == 'j' || *p == 'z' || *p == 't' || *p == 'L' || *p == 'q')
      cv.lengthBits = 64, ++p;
    // The test for the end of the string is needed because strchr also finds the terminating null,
    // so "%5" would otherwise pass.
    if (!*p || !std::strchr("diouxXceEfFgGaA", *p))
      return false; // %s, %p, %n, '*' widths and unknown conversions are refused
    cv.conv = *p;
    cv.begin = static_cast<std::size_t>(start - format);
    cv.end = static_cast<std::size_t>(p + 1 - format);
  }
  return found;
}

int PrintC(char* buf, std::size_t size, const char* fmt, const QorNumArg& v, char conv)
{
  // uselocale changes the calling thread only, and the old locale is put back before returning.
  locale_t old = uselocale(QorCLocale());
  int n = 0;
  switch (conv)
  {
  case 'd':
  case 'i':
    n = std::snprintf(buf, size, fmt, v.i);
    break;
  case 'c':
    // %c reads an int, so its format gets no "ll" and the value is narrowed here.
    n = std::snprintf(buf, size, fmt, static_cast<int>(v.i));
    break;
  case 'o':
  case 'u':
  case 'x':
  case 'X':
    n = std::snprintf(buf, size, fmt, v.u);
    break;
  default:
    n = std::snprintf(buf, size, fmt, v.d);
    break;
  }
  uselocale(old);
  return n;
}
} // namespace

bool QorFormatNum(std::string& out, const char* format, const QorNumArg& value)
{
  out.clear();
  if (!format)
    return false;
  Conversion cv;
  if (!ParseFormat(format, cv))
    return false;

  // Normalise the value to what the conversion reads.
  QorNumArg v = value;
  std::string fmt(format, cv.begin);
  fmt += cv.head;
  switch (cv.conv)
  {
  case 'd':
  case 'i':
  {
    long long s = v.kind == QorNumArg::Signed     ? v.i
                  : v.kind == QorNumArg::Unsigned ? static_cast<long long>(v.u)
                                                  : DoubleToSigned(v.d);
    // An unsigned value above the signed maximum is held at that maximum and does not turn
    // negative.
    if (v.kind == QorNumArg::Unsigned && v.u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
      s = std::numeric_limits<long long>::max();
    // Only h and hh narrow: 70000 prints as 4464 with "%hd" but in full with "%d", where a value
    // beyond 32 bits also keeps all its digits.
    if (cv.lengthBits == 16)
      s = static_cast<short>(s);
    else if (cv.lengthBits == 8)
      s = static_cast<signed char>(s);
    v.i = s;
    fmt += "ll";
    break;
  }
  case 'c':
    v.i = v.kind == QorNumArg::Signed ? v.i : v.kind == QorNumArg::Unsigned ? static_cast<long long>(v.u) : DoubleToSigned(v.d);
    break;
  case 'o':
  case 'u':
  case 'x':
  case 'X':
  {
    unsigned long long u = 0;
    if (v.kind == QorNumArg::Unsigned)
      u = v.u;
    else if (v.kind == QorNumArg::Signed)
      u = static_cast<unsigned long long>(v.i);
    else
      u = DoubleToUnsigned(v.d);
    // A negative value wraps at the width the length modifier names, as printf does.
    bool negative = (v.kind == QorNumArg::Signed && v.i < 0) || (v.kind == QorNumArg::Float && v.d <= -1.0);
    // -1 prints as 4294967295 with "%u" and as 2^64-1 with "%lu". A positive 5000000000 with "%u"
    // is not cut to 32 bits.
    if (negative || cv.lengthBits < 32)
    {
      if (cv.lengthBits == 32)
        u = static_cast<unsigned int>(u);
      else if (cv.lengthBits == 16)
        u = static_cast<unsigned short>(u);
      else if (cv.lengthBits == 8)
        u = static_cast<unsigned char>(u);
    }
    v.u = u;
    fmt += "ll";
    break;
  }
  default:
    v.d = v.kind == QorNumArg::Float ? v.d : v.kind == QorNumArg::Signed ? static_cast<double>(v.i) : static_cast<double>(v.u);
    break;
  }
  fmt += cv.conv;
  fmt.append(format + cv.end);

  char small[128];
  int n = PrintC(small, sizeof small, fmt.c_str(), v, cv.conv);
  if (n < 0)
    return false;
  // n does not count the terminating null, so a result of 128 characters no longer fits.
  if (static_cast<std::size_t>(n) < sizeof small)
  {
    out.assign(small, static_cast<std::size_t>(n));
    return true;
  }
  out.resize(static_cast<std::size_t>(n));
  // The size includes the string's own terminator, over which snprintf writes another null.
  PrintC(out.data(), out.size() + 1, fmt.c_str(), v, cv.conv);
  return true;
}
