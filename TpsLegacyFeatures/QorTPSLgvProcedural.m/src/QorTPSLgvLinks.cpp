// Links, satellites and marks of legacy tolerancing elements.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

namespace {

// Holds two choices in one number: a base of 0 or 1, and whether marks are suspended, stored as
// -10 minus the base. So -10 is suspended base 0 and -11 is suspended base 1. t3gmrmk flips the
// base, t3gmrm2 flips the suspension, and gt3rmk applies the result for each later caller in the
// process.
int32_t g_markMode = 0;  // process-wide mark mode: 0, 1, -10, -11

// Reads one attribute of a link through uwlxxx. In this file attribute 2 supplies the flag, 3 the
// target and 5 the kind.
int32_t Attribute(int32_t reference, int32_t attribute, int32_t link, int32_t& value)
{
  int32_t mode = 1, position = 0, error = 0;
  uwlxxx(&mode, &reference, &attribute, &link, &position, &value, &error);
  return error;
}

// Shared scan of t3grcsa and t3grcs2: links whose kind passes `keep`.
template <class Keep>
int32_t Search(const char* name, const int32_t* model, int32_t element, int32_t maximum, int32_t* targets,
               int32_t* links, int32_t* error, Keep keep)
{
  Context c(name);
  // A negative maximum counts as 0 and nothing is written. Otherwise both arrays need room for max
  // entries.
  int32_t max = std::max(0, maximum);
  // No hit count is returned, so callers recognise unused entries by their 0. The clearing
  // therefore comes before the scan and before the first failure return.
  std::fill(targets, targets + max, 0);
  std::fill(links, links + max, 0);
  auto fail = [&](int32_t code) {
    if (code == 1 || code == 7) return c.Failure(error, code);
    if (IsAllocation(code)) return c.Failure(error, TpsLgvAllocation, "IMPOSSIBLE ALLOCATION");
    return c.Failure(error, TpsLgvNoCode, "INTERNAL ERROR");
  };
  if (int32_t e = Declare()) return fail(e);
  int32_t found = 0, cursor = 0, next = 0, end = 0, err = 0;
  // Stops once max hits are stored, so further matching links go unreported.
  while (found < max) {
    t3glesc(model, &element, &cursor, &next, &end, &err);
    if (err) return fail(err);
    if (end) break;
    int32_t kind = 0, target = 0, flag = 0, spare = 0;
    t3granl(model, &element, &next, &kind, &target, &flag, &spare, &err);
    if (err) return fail(err);
    if (keep(kind)) {
      targets[found] = target;
      links[found] = next;
      ++found;
    }
    // Advances past rejected links too; otherwise t3glesc would return the same link again and the
    // loop would not end.
    cursor = next;
  }
  return c.Success(error);
}

bool IsMarkable(const ElementType& t)
{
  return (IsTtrsType(t.type) && (IsTtrsSubtype(t.subtype) || t.subtype == 100)) || t.type == 151;
}

// Mark as stored in record 99, before g_markMode is applied; gt3rmk and gt3rm1 share it. Returns 0
// when *mark is valid, otherwise the value of c.Failure, which the caller returns as is.
int32_t StoredMark(Context& c, const int32_t* model, int32_t element, int32_t* mark, int32_t* error)
{
  *mark = 0;
  if (Declare()) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
  ElementType t;
  if (TypeOf(model, element, t)) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
  if (!IsMarkable(t)) return c.Failure(error, TpsLgvWrongElement, "INVALID ELEMENT TYPE");
  Record r;
  if (t.type == 151) {
    int32_t owner = 0;
    tpsg7lsg1(model, &element, &owner);
    if (owner) {
      if (ReadRecord(model, owner, 99, r)) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
      // An owner's mark settles the result if it is exactly 1. An owner value of 2 gives 0 here,
      // so the element's own record 99 is read next and its value, say 3, is returned unchanged.
      if (r.exists) *mark = r.Int(0) == 1 ? 1 : 0;
    }
  }
  if (*mark == 0) {
    if (ReadRecord(model, element, 99, r)) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
    if (r.exists) *mark = r.Int(0);
  }
  return 0;
}

}  // namespace

extern "C" {

// Reads flag, kind and target in that order and stops at the first error. It does not call Declare
// itself: Search, t3glanl and gt3rst do so beforehand, and a new caller must too.
int32_t t3granl(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* spare, int32_t* error)
{
  *kind = *target = *flag = *spare = 0;
  giuchg(model);
  int32_t reference = 0, err = 0, value = 0;
  giucnz(element, &reference, &err);
  if (!err) err = Attribute(reference, 2, *link, value);
  // Reduces the attribute to 0 or 1, so a stored 2 gives 0. t3glan1 returns the same attribute
  // unreduced.
  if (!err) *flag = value == 1 ? 1 : 0;
  if (!err) err = Attribute(reference, 5, *link, *kind);
  if (!err) err = Attribute(reference, 3, *link, *target);
  if (err) {
    *error = err;
    return 1;
  }
  *error = 0;
  return 0;
}

int32_t t3glanl(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* error)
{
  *kind = *target = 0;
  *flag = 0;
  // A negative link is answered with zeros and success, before Declare is tried.
  if (*link < 0) {
    *error = 0;
    return 0;
  }
  if (int32_t e = Declare()) {
    *error = e;
    return 1;
  }
  int32_t spare = 0;
  return t3granl(model, element, link, kind, target, flag, &spare, error);
}

int32_t t3glan1(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* error)
{
  *kind = *target = *flag = 0;
  if (*link < 0) {
    *error = 0;
    return 0;
  }
  int32_t err = Declare();
  giuchg(model);
  int32_t reference = 0;
  if (!err) giucnz(element, &reference, &err);
  if (!err) err = Attribute(reference, 2, *link, *flag);
  if (!err) err = Attribute(reference, 5, *link, *kind);
  if (!err) err = Attribute(reference, 3, *link, *target);
  *error = err;
  return err ? 1 : 0;
}

int32_t t3glan2(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* error)
{
  return t3glanl(model, element, link, kind, target, flag, error);
}

// One step of a link walk: start with cursor 0, then pass the previous next. Test the error first,
// then end, since next is 0 once end is 1.
int32_t t3glesc(const int32_t* model, const int32_t* element, const int32_t* cursor, int32_t* next, int32_t* end,
                int32_t* error)
{
  *next = 0;
  *end = 0;
  ElementType t;
  int32_t err = TypeOf(model, *element, t);
  if (!err && t.type == 40) {
    int32_t set = 0;
    gmares(model, element, &set, &err);
    ElementType st;
    if (!err && set) err = TypeOf(model, set, st);
    err = 0;  // the set only matters to the legacy application
  }
  if (!err) err = Declare();
  if (err) {
    *error = err;
    return 1;
  }
  giuchg(model);
  int32_t mode = 1, target = 0;
  uwlsca(&mode, element, cursor, &target, next, end, &err);
  // Running out of links arrives as an error code. It is turned into end = 1 with success, so
  // callers can tell a finished walk from a failed one.
  if (err == LgvNoMoreLinks) {
    int32_t zero = 0;
    guedis(&err, &zero);
    *end = 1;
    *next = 0;
    err = 0;
  }
  *error = err;
  return err ? 1 : 0;
}

// The sign of comparison selects the test: 0 keeps this kind, a negative value keeps kinds up to
// it, a positive one kinds from it upwards. With kind 88, comparison -1 keeps 87 and 88 but not
// 89.
int32_t t3grcsa(const int32_t* model, const int32_t* element, const int32_t* kind, const int32_t* comparison,
                const int32_t* maximum, int32_t* targets, int32_t* links, int32_t* error)
{
  int32_t k = *kind, cmp = *comparison;
  return Search("T3GRCSA ", model, *element, *maximum, targets, links, error, [k, cmp](int32_t v) {
    return cmp == 0 ? v == k : cmp < 0 ? v <= k : v >= k;
  });
}

int32_t t3grcs2(const int32_t* model, const int32_t* element, const int32_t* lowest, const int32_t* highest,
                const int32_t* maximum, int32_t* targets, int32_t* links, int32_t* error)
{
  int32_t lo = *lowest, hi = *highest;
  return Search("T3GRCS2 ", model, *element, *maximum, targets, links, error,
                [lo, hi](int32_t v) { return v >= lo && v <= hi; });
}

// Unlike t3grcsa it has no maximum: the walk runs to the last link and the targets go on a pile,
// whose handle the caller receives in *stack. On failure *count and *stack stay 0.
int32_t gt3xael(const int32_t* model, const int32_t* element, const int32_t* kind, int32_t* count, int32_t* stack,
                int32_t* error)
{
  Context c("GT3XAEL ");
  *count = 0;
  *stack = 0;
  Pile out;
  int32_t cursor = 0, next = 0, end = 0, err = 0;
  for (;;) {
    t3glesc(model, element, &cursor, &next, &end, &err);
    if (err) return c.Platform(error, err);
    if (end) break;
    int32_t k = 0, target = 0, flag = 0;
    t3glanl(model, element, &next, &k, &target, &flag, &err);
    if (err) return c.Platform(error, err);
    if (k == *kind) {
      if (int32_t e = out.Push(target)) return c.Platform(error, e);
    }
    cursor = next;
  }
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// Returns what follows cursor in the list mmsexp gives for the element, fetching that list anew on
// each call. For a list 5, 8, 9: cursor 0 gives 5, cursor 5 gives 8, and cursor 9 gives 9 again
// with end = 1. The return value is 0 even on failure, so check *error.
int32_t tpsg7lsnx(const int32_t* model, const int32_t* element, const int32_t* cursor, int32_t* next, int32_t* end,
                  int32_t* error)
{
  *next = 0;
  *end = 0;
  *error = 0;
  QorIAModel* m = QorIAModel::CheckAdress(*model) ? QorIAModel::FromSlot(*model) : QorIAModel::GetCurrent();
  QorIAEntity* entity = m ? m->EntityFromJele(*element) : nullptr;
  if (!entity) {
    *end = 1;
    *error = m ? LgvUnknownElement : LgvNoModel;
    return 0;
  }
  int32_t count = 0;
  *error = mmsexp(entity, &count, nullptr);
  if (*error || count <= 0) {
    *end = 1;
    return 0;
  }
  std::vector<QorIAEntity*> list(size_t(count), nullptr);
  *error = mmsexp(entity, &count, list.data());
  // The second call may report another count; the smaller of the two is used, so no index passes
  // what was allocated.
  list.resize(size_t(std::max(0, std::min(count, int32_t(list.size())))));
  if (*error || list.empty()) {
    *end = 1;
    return 0;
  }
  if (*cursor == 0) {
    *next = list.front()->GetJele();
    return 0;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->GetJele() == *cursor) {
      if (i + 1 < list.size()) {
        *next = list[i + 1]->GetJele();
        return 0;
      }
      break;
    }
  }
  *next = *cursor;
  *end = 1;
  return 0;
}

// When the satellite is not found, *error is 0 and the other outputs keep their former values.
// Callers must preset them, as tpsg7lsg1 does for owner.
int32_t tpsg7lsgt(const int32_t* model, const int32_t* satellite, int32_t* nameLength, char* name, int32_t* record,
                  int32_t* second, int32_t* owner, int32_t* error, int32_t nameTextLength)
{
  *error = 0;
  QorIAModel* m = QorIAModel::CheckAdress(*model) ? QorIAModel::FromSlot(*model) : QorIAModel::GetCurrent();
  QorIAEntity* entity = m ? m->EntityFromJele(*satellite) : nullptr;
  if (entity) {
    char* text = nullptr;
    int32_t spare1 = 0, spare2 = 0;
    QorIAEntity* ownerEntity = nullptr;
    *error = mmslec(entity, record, second, &text, &spare1, &spare2, &ownerEntity);
    *owner = ownerEntity ? ownerEntity->GetJele() : 0;
    // The name is a fixed-length field without a terminating zero. A 20-character text in a
    // 16-character field is cut, and *nameLength becomes 16.
    Blank(name, nameTextLength);
    *nameLength = 0;
    if (text) {
      int32_t n = int32_t(std::min(std::strlen(text), size_t(std::max(0, nameTextLength))));
      std::memcpy(name, text, size_t(n));
      *nameLength = n;
      // The text from mmslec is released here, after the copy, so it must not be used afterwards.
      std::free(text);
    }
  }
  int32_t ignored = 0;
  gmuppl("TOLERANC", &ignored, 8);
  return 0;
}

int32_t tpsg7lsg1(const int32_t* model, const int32_t* satellite, int32_t* owner)
{
  char name[16];
  int32_t length = 0, record = 0, second = 0, error = 0;
  *owner = 0;
  return tpsg7lsgt(model, satellite, &length, name, &record, &second, owner, &error, 16);
}

}  // extern "C"

namespace {

// Steps 4 to 6 of the satellite search: the satellite of (owner, record) or the kind-102 satellite.
int32_t SatelliteOf(const int32_t* model, int32_t kind, int32_t target, int32_t& satellite, int32_t& owner)
{
  satellite = 0;
  // For kind 102 the target already is the satellite, and owner is replaced by the one read from
  // it. For other kinds owner must come in filled, and kind serves as the record number.
  if (kind == 102) {
    satellite = target;
    tpsg7lsg1(model, &target, &owner);
    return 0;
  }
  int32_t r = kind;
  // Numbers above 1601 drop to the start of their group of ten: 1617 gives 1601 + 10 * (16 / 10) =
  // 1611, and 1605 gives 1601.
  if (r > 1601) r = 1601 + 10 * ((r - 1601) / 10);
  return SatelliteOfRecord(model, owner, r, satellite);
}

}  // namespace

extern "C" {

int32_t gt3rst(const int32_t* model, const int32_t* annotation, int32_t* satellite, int32_t* owner, int32_t* error)
{
  Context c("GT3RST  ");
  *satellite = *owner = 0;
  if (int32_t e = Declare()) return c.Platform(error, e);
  ElementType t;
  if (int32_t e = TypeOf(model, *annotation, t)) return c.Platform(error, e);
  if (t.type != 37) return c.Failure(error, TpsLgvWrongElement);
  int32_t redirect = *annotation, exists = 0, err = 0, rec = 115;
  t3grmk(model, annotation, &rec, &exists, &err);
  if (err) return c.Platform(error, err);
  if (exists) {
    int32_t target = 0;
    if (int32_t e = FirstLinkTarget(model, *annotation, 115, target)) return c.Platform(error, e);
    if (target) redirect = target;
  }
  giuchg(model);
  int32_t mode = 1, cursor = 0, target = 0, next = 0, end = 0, kind = 0;
  bool first = true;
  for (;;) {
    uwlsca(&mode, annotation, &cursor, &target, &next, &end, &err);
    if (err == LgvNoMoreLinks) {
      int32_t zero = 0;
      guedis(&err, &zero);
      // Separates an annotation without a single link, which is a failure, from one whose links
      // are all of kind 0, which succeeds with *satellite = 0.
      if (first) return c.Failure(error, TpsLgvNotManaged, "ELT NOT MANAGING BY PX&Q SOFTWARE");
      return c.Success(error);
    }
    if (err) return c.Platform(error, err);
    first = false;
    int32_t flag = 0, spare = 0;
    t3granl(model, &redirect, &next, &kind, owner, &flag, &spare, &err);
    if (err) return c.Platform(error, err);
    if (kind != 0) break;
    cursor = next;
  }
  int32_t sat = 0, own = *owner;
  if (int32_t e = SatelliteOf(model, kind, *owner, sat, own)) return c.Platform(error, e);
  *satellite = sat;
  *owner = own;
  return c.Success(error);
}

int32_t gt3rs1(const int32_t* model, const int32_t* owner, const int32_t* record, int32_t* satellite,
               int32_t* error)
{
  Context c("GT3RS1  ");
  *satellite = 0;
  int32_t own = *owner;
  if (int32_t e = SatelliteOf(model, *record, *owner, *satellite, own)) return c.Platform(error, e);
  return c.Success(error);
}

int32_t gt3rmk(const int32_t* model, const int32_t* element, int32_t* mark, int32_t* error)
{
  Context c("GT3RMK  ");
  if (int32_t rc = StoredMark(c, model, *element, mark, error)) return rc;
  // Mode 1 swaps 0 and 1 and leaves other marks alone, so 2 stays 2. In the suspended modes the
  // result is 0, though the type checks of StoredMark still apply.
  if (g_markMode == 1) *mark = *mark == 1 ? 0 : *mark == 0 ? 1 : *mark;
  else if (g_markMode == -10 || g_markMode == -11) *mark = 0;
  return c.Success(error);
}

// Ignores g_markMode. gt3rel uses this one, while SetWalk uses gt3rmk and so follows the mode.
int32_t gt3rm1(const int32_t* model, const int32_t* element, int32_t* mark, int32_t* error)
{
  Context c("GT3RM1  ");
  if (int32_t rc = StoredMark(c, model, *element, mark, error)) return rc;
  return c.Success(error);
}

int32_t t3grmk(const int32_t* model, const int32_t* element, const int32_t* record, int32_t* exists,
               int32_t* error)
{
  *exists = 0;
  int32_t e = Declare();
  if (!e) e = RecordExists(model, *element, *record, *exists);
  *error = e;
  return e ? 1 : 0;
}

// Flips the base and keeps the suspension, so a second call restores the mode.
int32_t t3gmrmk()
{
  switch (g_markMode) {
    case 0: g_markMode = 1; break;
    case 1: g_markMode = 0; break;
    case -10: g_markMode = -11; break;
    case -11: g_markMode = -10; break;
    default: break;
  }
  return 0;
}

// Flips the suspension and keeps the base: 1 goes to -11, and a second call brings back 1.
int32_t t3gmrm2()
{
  switch (g_markMode) {
    case 0: g_markMode = -10; break;
    case 1: g_markMode = -11; break;
    case -10: g_markMode = 0; break;
    case -11: g_markMode = 1; break;
    default: break;
  }
  return 0;
}

// Reports the base alone: -11 gives 1, just as an active 1 does. t3grrm2 also shows the
// suspension.
int32_t t3grrmk(int32_t* mode)
{
  *mode = g_markMode == -10 ? 0 : g_markMode == -11 ? 1 : g_markMode;
  return 0;
}

int32_t t3grrm2(int32_t* mode)
{
  *mode = g_markMode;
  return 0;
}

}  // extern "C"
