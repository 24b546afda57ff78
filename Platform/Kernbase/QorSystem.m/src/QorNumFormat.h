#pragma once
// Formatting of one number with a printf format, in the C locale, for the strings' BuildFromNum.
#include <locale.h>
#include <string>

struct QorNumArg
{
  enum Kind
  {
    Signed,
    Unsigned,
    Float
  } kind;
  long long i = 0;
  unsigned long long u = 0;
  double d = 0.0;

  static QorNumArg FromSigned(long long v) { return QorNumArg{Signed, v, 0, 0.0}; }
  static QorNumArg FromUnsigned(unsigned long long v) { return QorNumArg{Unsigned, 0, v, 0.0}; }
  static QorNumArg FromFloat(double v) { return QorNumArg{Float, 0, 0, v}; }
};

// Replaces `out` by `format` applied to `value`. The format must hold exactly one numeric conversion
// (d i o u x X c e E f F g G a A with optional flags, width, precision and length modifier; "%%" is
// literal text); the value is converted to what that conversion reads. Answers false, leaving `out`
// empty, for any other format.
bool QorFormatNum(std::string& out, const char* format, const QorNumArg& value);

// The C locale, built once and never freed (for snprintf/strtod independent of setlocale).
locale_t QorCLocale();
