// Display accuracy settings.
#include "QorVisualization/QorVisAccuracy.h"
#include "Kernbase/QorSettingRepository.h"

#include <algorithm>
#include <cmath>

// Reads the display accuracy settings and turns them into a sag for an object of a given size.
// Values are asked from the repository at each call.
const char* const QorVisAccuracyRepository = "Visualization";

namespace
{
QorSettingRepository* Repo() { return QorSettingRepository::GetRepository(QorVisAccuracyRepository); }
double ReadPositive(const char* key, double fallback)
{
  double v = fallback;
  // A value saved as an integer fails the first read, so it is tried again as an int.
  if (FAILED(Repo()->ReadSetting(key, &v))) {
    int i = 0;
    if (SUCCEEDED(Repo()->ReadSetting(key, &i))) v = i;
  }
  return (std::isfinite(v) && v > 0.0) ? v : fallback;
}
} // namespace

int QorGet3DAccuracyMode()
{
  int mode = 0;
  if (FAILED(Repo()->ReadSetting("AccuracyMode", &mode))) {
    // A mode saved as a real number counts too.
    double d = 0.0;
    if (SUCCEEDED(Repo()->ReadSetting("AccuracyMode", &d))) mode = d != 0.0 ? 1 : 0;
  }
  return mode;
}

float QorGet3DFixedAccuracy() { return float(ReadPositive("FixedAccuracy", 0.2)); }

float QorGet3DProportionnalAccuracy() { return float(ReadPositive("ProportionalAccuracy", 0.2)); }

double QorGet3DSagForSize(double iSize)
{
  double size = std::fabs(iSize);
  double sag = QorGet3DAccuracyMode() != 0 ? double(QorGet3DFixedAccuracy())
                                           : double(QorGet3DProportionnalAccuracy()) * size * 0.01;
  // In proportional mode, size 200 with accuracy 0.2 gives about 0.4. The lower bound keeps the
  // sag positive even for size 0.
  return std::max(sag, 1.0e-6 * std::max(size, 1.0e-3));
}
