// Units of knowledge parameters: SI values, model (stored) values and their text forms.
#include "QorLiteralFeatures/QorKweUnits.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr double kPi = 3.14159265358979323846;

std::string Trim(const std::string& s)
{
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Length of the leading number of s (sign, digits, point, exponent); 0 when there is none.
size_t NumberPrefix(const std::string& s)
{
  size_t p = 0;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
  size_t digits = 0;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
  if (p < s.size() && s[p] == '.') {
    ++p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
  }
  if (!digits) return 0;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    size_t q = p + 1;
    if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
    // The exponent is taken only if a digit follows; otherwise the 'e' is left to the unit text.
    // "2e3mm" gives 3, while "5em" gives 1.
    if (q < s.size() && s[q] >= '0' && s[q] <= '9') {
      while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
      p = q;
    }
  }
  return p;
}
}  // namespace

namespace QorKweUnits {

// Stored units per SI unit: lengths are stored in millimetres and angles in degrees, while other
// magnitudes have the same number in both forms.
double StoredFactor(QorKweMagnitude m)
{
  switch (m) {
    case QorKweMagnitude::Length: return 1000.0;
    case QorKweMagnitude::Angle: return 180.0 / kPi;
    default: return 1.0;
  }
}

double ToStored(QorKweMagnitude m, double si)
{
  switch (m) {
    case QorKweMagnitude::Length: return si * 1000.0;
    case QorKweMagnitude::Angle: return si * (180.0 / kPi);
    default: return si;
  }
}

// The reverse of ToStored, up to floating-point rounding: 25 stored as a length is 0.025 m, and 90
// as an angle is pi/2.
double ToSI(QorKweMagnitude m, double stored)
{
  switch (m) {
    case QorKweMagnitude::Length: return stored * 0.001;
    case QorKweMagnitude::Angle: return stored * (kPi / 180.0);
    default: return stored;
  }
}

// MagnitudeFromName searches these same strings, so a name changed here changes what it accepts.
const char* MagnitudeName(QorKweMagnitude m)
{
  switch (m) {
    case QorKweMagnitude::Length: return "LENGTH";
    case QorKweMagnitude::Angle: return "ANGLE";
    case QorKweMagnitude::Real: return "REAL";
    case QorKweMagnitude::Integer: return "INTEGER";
    case QorKweMagnitude::Boolean: return "BOOLEAN";
    case QorKweMagnitude::String: return "STRING";
  }
  return "";
}

bool MagnitudeFromName(const std::string& name, QorKweMagnitude& out)
{
  // Relies on the magnitudes being numbered 1 to 6 without gaps; a new one needs this bound
  // raised. An unknown name leaves out untouched.
  for (int i = 1; i <= 6; ++i)
    if (name == MagnitudeName(QorKweMagnitude(i))) {
      out = QorKweMagnitude(i);
      return true;
    }
  return false;
}

const char* StoredUnit(QorKweMagnitude m)
{
  return m == QorKweMagnitude::Length ? "mm" : m == QorKweMagnitude::Angle ? "deg" : "";
}

const char* SIUnit(QorKweMagnitude m)
{
  return m == QorKweMagnitude::Length ? "m" : m == QorKweMagnitude::Angle ? "rad" : "";
}

// The factor converts to SI by multiplication, so 5 mm is 5 * 0.001 = 0.005. Symbols are
// case-sensitive, and the outputs are left alone when the symbol is unknown.
bool UnitInfo(const std::string& symbol, QorKweMagnitude& magnitude, double& factor)
{
  if (symbol == "mm") { magnitude = QorKweMagnitude::Length; factor = 0.001; return true; }
  if (symbol == "m") { magnitude = QorKweMagnitude::Length; factor = 1.0; return true; }
  if (symbol == "deg") { magnitude = QorKweMagnitude::Angle; factor = kPi / 180.0; return true; }
  if (symbol == "rad") { magnitude = QorKweMagnitude::Angle; factor = 1.0; return true; }
  return false;
}

std::string FormatNumber(double v)
{
  if (v == 0) return "0";  // also -0
  if (std::isnan(v)) return "nan";
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // independent of the locale. Such text fits well within the buffer, so the result code is not
  // tested.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Takes the SI value but writes the stored unit: a length of 0.025 becomes "25mm". Integers are
// rounded first, and a string has no numeric value to show.
std::string FormatValue(QorKweMagnitude m, double si)
{
  switch (m) {
    case QorKweMagnitude::Integer: return FormatNumber(std::round(si));
    case QorKweMagnitude::Boolean: return si != 0 ? "true" : "false";
    case QorKweMagnitude::String: return std::string();
    default: return FormatNumber(ToStored(m, si)) + StoredUnit(m);
  }
}

bool ParseNumber(const std::string& text, double& out)
{
  std::string s = Trim(text);
  size_t n = NumberPrefix(s);
  // The whole text must be a number. This also keeps out forms from_chars would take by itself,
  // such as "inf" and "nan".
  if (!n || n != s.size()) return false;
  const char* b = s.data();
  // from_chars does not accept a leading plus, so it is stepped over.
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Reads what FormatValue writes for all magnitudes but String, and returns SI. si is set only on
// success.
bool ParseValue(QorKweMagnitude m, const std::string& text, double& si)
{
  std::string s = Trim(text);
  if (m == QorKweMagnitude::String) return false;
  if (m == QorKweMagnitude::Boolean) {
    if (s == "true" || s == "1") { si = 1; return true; }
    if (s == "false" || s == "0") { si = 0; return true; }
    return false;
  }
  size_t n = NumberPrefix(s);
  if (!n) return false;
  double v = 0;
  if (!ParseNumber(s.substr(0, n), v)) return false;
  std::string unit = Trim(s.substr(n));
  if (m == QorKweMagnitude::Integer || m == QorKweMagnitude::Real) {
    if (!unit.empty()) return false;
    // The value decides, not the spelling: "3.0" is a valid integer and "3.5" is not.
    if (m == QorKweMagnitude::Integer && v != std::floor(v)) return false;
    si = v;
    return true;
  }
  // A bare number is taken in the stored unit, not in SI: "25" for a length means 25 mm and gives
  // 0.025, while "25m" gives 25.
  if (unit.empty()) {
    si = ToSI(m, v);
    return true;
  }
  QorKweMagnitude um;
  double factor = 1;
  // The unit has to belong to the magnitude asked for, so "90deg" is refused for a length.
  if (!UnitInfo(unit, um, factor) || um != m) return false;
  si = v * factor;
  return true;
}

}  // namespace QorKweUnits
