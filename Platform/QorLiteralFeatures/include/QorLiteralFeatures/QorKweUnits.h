#pragma once
// The units policy of knowledge parameters (see docs/units.md).
//
// A parameter has one value, kept in SI: a LENGTH in metres, an ANGLE in radians; REAL, INTEGER,
// BOOLEAN and STRING values as given. The stored value (QorIParmAsStored), manipulator ranges and
// steps, spinners and the text form of a value are in model units: a LENGTH stored = SI x 1000
// (millimetres), an ANGLE stored = SI x 180/pi (degrees), every other magnitude stored = SI.
#pragma GCC visibility push(default)
#include <string>

enum class QorKweMagnitude : int { Length = 1, Angle = 2, Real = 3, Integer = 4, Boolean = 5, String = 6 };

namespace QorKweUnits {
// Factor from SI to model (stored) units: 1000 for a length, 180/pi for an angle, else 1.
double StoredFactor(QorKweMagnitude iMagnitude);
double ToStored(QorKweMagnitude iMagnitude, double iSI);
double ToSI(QorKweMagnitude iMagnitude, double iStored);

// "LENGTH", "ANGLE", "REAL", "INTEGER", "BOOLEAN", "STRING"; and back (false for an unknown name).
const char* MagnitudeName(QorKweMagnitude iMagnitude);
bool MagnitudeFromName(const std::string& iName, QorKweMagnitude& oMagnitude);
// Unit symbol of the stored value ("mm", "deg", "") and of the SI value ("m", "rad", "").
const char* StoredUnit(QorKweMagnitude iMagnitude);
const char* SIUnit(QorKweMagnitude iMagnitude);

// A unit symbol written after a number or in a design-table header: "mm", "m", "deg", "rad" (the
// magnitude they measure and their factor to SI). False for any other symbol.
bool UnitInfo(const std::string& iSymbol, QorKweMagnitude& oMagnitude, double& oFactorToSI);

// Shortest decimal form that reads back to the same double ("2", "0.35", "1e-05").
std::string FormatNumber(double iValue);
// Text form of a numeric value given in SI: the stored value with its unit symbol ("2mm", "90deg",
// "0.35", integers "2", booleans "true"/"false").
std::string FormatValue(QorKweMagnitude iMagnitude, double iSI);
// Parses the text form of a numeric value into SI: a number with or without a unit symbol of the
// magnitude ("3" and "3mm" are 3 mm, "0.003m" is 3 mm; "90deg", "1.5rad"), an integer for an integer,
// "true"/"false" (or 1/0) for a boolean. Blanks around the number and between it and the unit are
// accepted. False on anything else (oSI unchanged).
bool ParseValue(QorKweMagnitude iMagnitude, const std::string& iText, double& oSI);
// Parses a plain decimal number (no unit, optional sign and exponent), the whole text. False otherwise.
bool ParseNumber(const std::string& iText, double& oValue);
}  // namespace QorKweUnits
#pragma GCC visibility pop
