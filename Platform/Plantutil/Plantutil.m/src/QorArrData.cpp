// Last-used arrangement values: one copy per process, read from the repository "QorArrangement" at first use.
#include "Plantutil/QorArrData.h"
#include "Kernbase/QorSettingRepository.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace {
// Holds the last-used arrangement settings of the process behind one mutex. The first access fills
// the cache from the repository; getters and setters then work on the cache alone, Commit writes
// it back, and Reload marks it unread so that the next access fills it again. Helpers that touch
// the cache expect their caller to hold the lock.
struct Values {
  bool read = false;
  int mode = 1;
  double x = 1000.0, y = 1000.0, thickness = 3000.0;
  QorUnicodeString type;
  int axis = 0, showName = 1, showSize = 1, showHeight = 1;
};

std::mutex& Lock()
{
  static std::mutex m;
  return m;
}

// Gives the cache without triggering a read, which lets Reload reset the flag without filling the
// values first.
Values& Raw()
{
  static Values v;
  return v;
}

QorSettingRepository* Repository() { return QorSettingRepository::GetRepository("QorArrangement"); }

// Each value with its key in the repository.
template <class V, class F>
void EachKey(V& v, F&& f)
{
  // Reading and writing both go through this list, so a key cannot differ between them. A new
  // setting needs a line here to be persisted.
  f("LastAreaCreationMode", v.mode);
  f("RectContourXLength", v.x);
  f("RectContourYLength", v.y);
  f("AreaThickness", v.thickness);
  f("LastAreaType", v.type);
  f("LastAreaAxisPosition", v.axis);
  f("LastShowAreaName", v.showName);
  f("LastShowAreaSize", v.showSize);
  f("LastShowAreaHeight", v.showHeight);
}

// The values, read from the repository when not read yet (missing keys keep their defaults).
Values& Cache()
{
  Values& v = Raw();
  if (v.read) return v;
  // Starts again from the defaults, so after a Reload a key missing from the repository does not
  // keep its earlier value.
  v = Values();
  QorSettingRepository* r = Repository();
  EachKey(v, [&](const char* key, auto& value) { r->ReadSetting(key, &value); });
  // A length the file gives as not a number, infinite or negative keeps its default.
  const Values defaults;
  // Zero is accepted as a length; only negative and non-finite values are replaced.
  for (auto [value, fallback] : {std::pair{&v.x, defaults.x}, std::pair{&v.y, defaults.y}, std::pair{&v.thickness, defaults.thickness}})
    if (!std::isfinite(*value) || *value < 0) *value = fallback;
  v.read = true;
  return v;
}

template <class T>
T Get(T Values::*iField)
{
  std::lock_guard<std::mutex> g(Lock());
  // The value is copied out before the guard releases the lock, so callers never hold a reference
  // into the cache.
  return Cache().*iField;
}

template <class T>
void Set(T Values::*iField, const T& iValue)
{
  std::lock_guard<std::mutex> g(Lock());
  // Going through Cache makes the first read happen before the assignment. Otherwise a later first
  // read would overwrite the value just set.
  Cache().*iField = iValue;
}
}  // namespace

int QorArrData::GetLastAreaCreationMode() { return Get(&Values::mode); }
void QorArrData::SetLastAreaCreationMode(int iMode) { Set(&Values::mode, iMode); }
double QorArrData::GetRectContourXLength() { return Get(&Values::x); }
void QorArrData::SetRectContourXLength(double iLength) { Set(&Values::x, iLength); }
double QorArrData::GetRectContourYLength() { return Get(&Values::y); }
void QorArrData::SetRectContourYLength(double iLength) { Set(&Values::y, iLength); }
double QorArrData::GetAreaThickness() { return Get(&Values::thickness); }
void QorArrData::SetAreaThickness(double iThickness) { Set(&Values::thickness, iThickness); }
QorUnicodeString QorArrData::GetLastAreaType() { return Get(&Values::type); }
void QorArrData::SetLastAreaType(const QorUnicodeString& iType) { Set(&Values::type, iType); }
int QorArrData::GetLastAreaAxisPosition() { return Get(&Values::axis); }
void QorArrData::SetLastAreaAxisPosition(int iPosition) { Set(&Values::axis, iPosition); }
int QorArrData::GetLastShowAreaName() { return Get(&Values::showName); }
void QorArrData::SetLastShowAreaName(int iFlag) { Set(&Values::showName, iFlag); }
int QorArrData::GetLastShowAreaSize() { return Get(&Values::showSize); }
void QorArrData::SetLastShowAreaSize(int iFlag) { Set(&Values::showSize, iFlag); }
int QorArrData::GetLastShowAreaHeight() { return Get(&Values::showHeight); }
void QorArrData::SetLastShowAreaHeight(int iFlag) { Set(&Values::showHeight, iFlag); }

HRESULT QorArrData::Commit()
{
  std::lock_guard<std::mutex> g(Lock());
  // Uses Cache directly rather than the getters: the lock is already held, and std::mutex cannot
  // be locked twice by one thread.
  const Values& v = Cache();
  QorSettingRepository* r = Repository();
  EachKey(v, [&](const char* key, const auto& value) { r->WriteSetting(key, &value); });
  return r->SaveRepository();
}

void QorArrData::Reload()
{
  std::lock_guard<std::mutex> g(Lock());
  Repository()->ReloadRepository();
  // Values set but not committed are dropped here; the actual read waits for the next access.
  Raw().read = false;
}
