// Items of a family on a TTRS, TTRS linked to elements, default tolerances, solids and sets, set walks.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

namespace {

// Cap on the records noted per gt3rts call; once it is reached, collecting stops without an error.
// Family 1 stays below it, since its records lie in 1001 to 1181, at most 181 different ones.
const size_t kMaxNoted = 200;

struct Header {
  int32_t cls = 0, composition = 0, number = 0;
  // For families 2 to 6 the index is the family number: counts[3] is the number of family-3 items.
  // A counts[0] of 0 lets gt3rts return early.
  int32_t counts[7] = {};
};

int32_t ReadHeader(const int32_t* model, int32_t element, Header& h)
{
  int32_t error = 0;
  t3grads(model, &element, &h.cls, &h.composition, &h.number, h.counts, &error);
  return error;
}

// Families 5 and 6 accept any choice because gt3rts replaces it by 0 for them. The family-1
// choices must stay in step with DatumRecords and InChoiceRange.
bool ValidChoice(int32_t family, int32_t choice)
{
  switch (family) {
    case 1:
      return choice == 0 || choice == 1 || choice == 2 || choice == 10 || choice == 11 || choice == 12 ||
             choice == 13 || choice == 20 || choice == 100 || (choice >= 111 && choice <= 113);
    case 2: return choice >= 0 && choice <= 7;
    case 3: return choice == 0 || choice == 1 || choice == 2 || choice == 3 || choice == 5;
    case 4: return choice >= 0 && choice <= 10;
    case 5: case 6: return true;
    default: return false;
  }
}

// Fixed record list of a family-1 choice.
std::vector<int32_t> DatumRecords(int32_t choice)
{
  std::vector<int32_t> r;
  auto range = [&](int32_t a, int32_t b) {
    for (int32_t i = a; i <= b; ++i) r.push_back(i);
  };
  switch (choice) {
    // Choices 1 and 11 name the same record; gt3rts separates them by the class and subtype of the
    // TTRS.
    case 1: case 11: r = {1001}; break;
    case 12: r = {1061}; break;
    case 13: r = {1121}; break;
    case 10: case 20: r = {1001, 1061, 1121}; break;
    case 111: range(1002, 1051); break;
    case 112: range(1062, 1111); break;
    case 113: range(1122, 1171); break;
    case 100:
      range(1002, 1171);
      r.erase(std::remove_if(r.begin(), r.end(), [](int32_t v) { return v == 1061 || v == 1121; }), r.end());
      break;
    case 0: range(1001, 1181); break;
    default: break;
  }
  return r;
}

// Range test for records found on satellites, with the same limits as DatumRecords, so change both
// together. Choices 2 and 20 do not come here: gt3rts has its own test for them.
bool InChoiceRange(int32_t choice, int32_t record)
{
  switch (choice) {
    case 0: return record >= 1001 && record <= 1181;
    case 111: return record >= 1002 && record <= 1051;
    case 112: return record >= 1062 && record <= 1111;
    case 113: return record >= 1122 && record <= 1171;
    case 100: return record >= 1002 && record <= 1171 && record != 1061 && record != 1121;
    default: return false;
  }
}

class Noted {
 public:
  // True means the record is in the list, newly or from before, so a duplicate takes no extra
  // place. False means the list is full and the caller should stop.
  bool Add(int32_t record)
  {
    if (std::find(list_.begin(), list_.end(), record) != list_.end()) return true;
    if (list_.size() >= kMaxNoted) return false;
    list_.push_back(record);
    return true;
  }
  const std::vector<int32_t>& List() const { return list_; }

 private:
  std::vector<int32_t> list_;
};

int32_t Decode(const int32_t* model, int32_t owner, int32_t record, int32_t& kind)
{
  int32_t family, ni, nr, nw, error = 0, ints[5];
  double reals[3];
  char words[24 * 8];
  t3grvtl(model, &owner, &record, &family, &kind, &ni, ints, &nr, reals, &nw, words, &error, 8);
  return error;
}

// Items of the families 2 to 6 whose records are base + 10 n, n below `count`.
int32_t NoteItems(const int32_t* model, int32_t owner, int32_t base, int32_t count, int32_t choice, Noted& noted,
                  int32_t* counted)
{
  // With base 1401 and count 3 the records are 1401, 1411 and 1421. Choice 0 keeps every kind. A
  // full list ends the loop with success.
  for (int32_t n = 0; n < count; ++n) {
    int32_t record = base + 10 * n, kind = 0;
    if (int32_t e = Decode(model, owner, record, kind)) return e;
    if (choice == 0 || choice == kind) {
      if (counted) ++*counted;
      else if (!noted.Add(record)) return 0;
    }
  }
  return 0;
}

}  // namespace

extern "C" {

// Counts the items of a family and, with *build = 1, also stacks their satellites. Items of the
// TTRS itself go through noted and are resolved to satellites at the end; items of other TTRSs are
// added to counted and stacked at once, so they come first. A record without a satellite is
// counted but not stacked, so *count can exceed the size of the stack.
int32_t gt3rts(const int32_t* model, const int32_t* ttrs, const int32_t* family, const int32_t* choice,
               const int32_t* build, int32_t* count, int32_t* stack, int32_t* error)
{
  Context c("GT3RTS  ");
  *count = *stack = 0;
  Header h;
  if (int32_t e = ReadHeader(model, *ttrs, h)) return c.Platform(error, e);
  ElementType t;
  if (int32_t e = TypeOf(model, *ttrs, t)) return c.Platform(error, e);
  int32_t cls = std::abs(h.cls), fam = *family, ch = *choice;
  if (fam < 1 || fam > 6 || !ValidChoice(fam, ch)) return c.Failure(error, TpsLgvBadChoice);
  // Family 3 goes on regardless, as its items can also come from other TTRSs.
  if (h.counts[0] == 0 && fam != 3) return c.Success(error);
  Pile out;
  if (*build == 1)
    if (int32_t e = out.Create()) return c.Platform(error, e);
  Noted noted;
  int32_t counted = 0;
  if (fam == 1) {
    // On a subtype-1 TTRS of class 6 or 7, record 1001 belongs to choice 11, elsewhere to choice
    // 1. The sign of the class does not matter: -6 counts as 6.
    bool simple67 = t.subtype == 1 && (cls == 6 || cls == 7);
    for (int32_t record : DatumRecords(ch)) {
      int32_t exists = 0;
      if (int32_t e = RecordExists(model, *ttrs, record, exists)) return c.Platform(error, e);
      if (!exists) continue;
      if (ch == 1 && simple67) continue;
      if (ch == 11 && !simple67) continue;
      if (!noted.Add(record)) break;
    }
    // The choices left out name fixed records already handled above. The others also look at the
    // satellites, and a record found both ways is noted once.
    if (ch == 0 || ch == 2 || ch == 20 || ch == 100 || (ch >= 111 && ch <= 113)) {
      bool datumSystemSubtype = t.subtype >= 21 && t.subtype <= 23;
      std::vector<int32_t> sats;
      if (int32_t e = Satellites(model, *ttrs, sats)) return c.Platform(error, e);
      for (int32_t s : sats) {
        Entry en;
        ReadEntry(model, s, en);
        if (!en.IsTolerancing()) continue;
        bool system = (en.record == 1001 && datumSystemSubtype) || (en.record == 1181 && t.subtype == 1);
        bool keep = (ch == 2 || ch == 20) ? system : InChoiceRange(ch, en.record);
        if (keep && !noted.Add(en.record)) break;
      }
    }
  } else if (fam == 3) {
    if (int32_t e = NoteItems(model, *ttrs, 1401, h.counts[3], ch, noted, nullptr)) return c.Platform(error, e);
    std::vector<int32_t> sharing;
    int32_t dimChoice = ch, err = 0;
    // Here the items come from the components: choice 1 takes the first, choice 3 the second, and
    // other choices all of them. For choice 3 the component's items are filtered by kind 1, while
    // the TTRS's own items above were filtered by kind 3.
    if (t.subtype == 20 && h.number == 2) {
      int32_t kind = 0, n = 0, comps = 0;
      if (gt3rps(model, ttrs, &kind, &n, &comps, &err)) return c.Failure(error, err);
      Pile owned(comps);
      std::vector<int32_t> all = owned.Values();
      if (ch == 1) {
        if (!all.empty()) sharing.push_back(all[0]);
      } else if (ch == 3) {
        if (all.size() >= 2) sharing.push_back(all[1]);
        dimChoice = 1;
      } else {
        sharing = all;
      }
    } else {
      Pile one;
      if (int32_t e = one.Push(*ttrs)) return c.Platform(error, e);
      // Otherwise the items come from the TTRSs that have this one as a component, found by
      // passing gt3rsp a pile holding just *ttrs.
      int32_t walk = 3, n = 0, found = 0, h1 = one.Handle();
      if (gt3rsp(model, &h1, &walk, &n, &found, &err)) return c.Failure(error, err);
      Pile owned(found);
      sharing = owned.Values();
    }
    for (int32_t other : sharing) {
      if (other == *ttrs) continue;
      Header oh;
      if (int32_t e = ReadHeader(model, other, oh)) return c.Platform(error, e);
      for (int32_t n = 0; n < oh.counts[3]; ++n) {
        int32_t record = 1401 + 10 * n, kind = 0;
        if (int32_t e = Decode(model, other, record, kind)) return c.Platform(error, e);
        if (dimChoice != 0 && dimChoice != kind) continue;
        // These records cannot go into noted, because its records are looked up on *ttrs below,
        // while these belong to other. Neither the duplicate check nor the cap applies to them.
        ++counted;
        if (*build == 1) {
          int32_t sat = 0;
          if (int32_t e = SatelliteOfRecord(model, other, record, sat)) return c.Platform(error, e);
          if (sat)
            if (int32_t e = out.Push(sat)) return c.Platform(error, e);
        }
      }
    }
  } else {
    int32_t base = fam == 2 ? 1201 : fam == 4 ? 1601 : fam == 5 ? 1801 : 801;
    int32_t n = h.counts[fam == 2 ? 2 : fam == 4 ? 4 : fam == 5 ? 5 : 6];
    if (int32_t e = NoteItems(model, *ttrs, base, n, (fam == 5 || fam == 6) ? 0 : ch, noted, nullptr))
      return c.Platform(error, e);
  }
  if (*build == 1) {
    for (int32_t record : noted.List()) {
      int32_t sat = 0;
      if (int32_t e = SatelliteOfRecord(model, *ttrs, record, sat)) return c.Platform(error, e);
      if (sat)
        if (int32_t e = out.Push(sat)) return c.Platform(error, e);
    }
  }
  *count = int32_t(noted.List().size()) + counted;
  // *stack stays 0 when nothing was pushed, even if *count is positive because *build was not 1.
  if (out.Count() > 0) *stack = out.Release();
  return c.Success(error);
}

// Finds the TTRSs whose components include the given elements. The first element alone fixes where
// to walk: the set of a TTRS, or else the solid found by gt3qpe. If there is no such place, the
// result is empty and not an error.
int32_t gt3rsp(const int32_t* model, const int32_t* elements, const int32_t* choice, int32_t* count, int32_t* stack,
               int32_t* error)
{
  Context c("GT3RSP  ");
  *count = *stack = 0;
  Pile input(*elements);
  std::vector<int32_t> wanted = input.Values();
  // The caller still holds this pile, as gt3rts does with its variable one, so the wrapper gives
  // it up once the values are copied.
  input.Release();
  if (wanted.empty()) return c.Success(error);
  ElementType t;
  if (int32_t e = TypeOf(model, wanted[0], t)) return c.Platform(error, e);
  int32_t walkOn = 0, defaultChoice = 1, err = 0;
  if (IsTtrsType(t.type)) {
    gmares(model, &wanted[0], &walkOn, &err);
    if (err) return c.Platform(error, err);
    defaultChoice = 0;
  } else {
    if (gt3qpe(model, &wanted[0], &walkOn, &err)) return c.Failure(error, err);
  }
  if (!walkOn) return c.Success(error);
  // A choice of 0 asks for the default, which is 0 when the first element is a TTRS and 1
  // otherwise.
  int32_t walk = *choice != 0 ? *choice : defaultChoice;
  Pile out;
  int32_t cursor = 0, next = 0, end = 0;
  // Bounds the walk at a million steps, so a chain leading back to itself cannot hang the call.
  for (size_t guard = 0; guard < 1000000; ++guard) {
    if (gt3sss(model, &walkOn, &walk, &cursor, &next, &end, &err)) return c.Failure(error, err);
    if (end || !next) break;
    // Set before the filters below, whose continue would otherwise fetch the same member again.
    cursor = next;
    ElementType nt;
    if (int32_t e = TypeOf(model, next, nt)) return c.Platform(error, e);
    if (walk == 0 && nt.subtype == 1) continue;
    std::vector<int32_t> comps;
    if (int32_t e = LinksOfKind(model, next, 0, 0, comps)) return c.Platform(error, e);
    // With A and B wanted, a member with components A, C, B scores 2 and is kept; one with A and C
    // scores 1 and is dropped.
    size_t hits = 0;
    for (int32_t comp : comps)
      if (std::find(wanted.begin(), wanted.end(), comp) != wanted.end()) ++hits;
    if (hits >= wanted.size())
      if (int32_t e = out.Push(next)) return c.Platform(error, e);
  }
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// Chains the other searches: gt3rsp finds the TTRSs on the element, gt3rm1 drops those whose
// stored mark is not 0, gt3rps lists the components, and the satellites of the TTRSs that remain
// are filtered and stacked.
int32_t gt3rel(const int32_t* model, const int32_t* element, int32_t* count, int32_t* stack, int32_t* error)
{
  Context c("GT3REL  ");
  *count = *stack = 0;
  Pile one, out;
  if (int32_t e = one.Push(*element)) return c.Platform(error, e);
  int32_t walk = 21, n = 0, found = 0, err = 0, h = one.Handle();
  if (gt3rsp(model, &h, &walk, &n, &found, &err)) return c.Failure(error, err ? err : TpsLgvInternal);
  Pile ttrs(found);
  for (int32_t t : ttrs.Values()) {
    int32_t mark = 0;
    if (gt3rm1(model, &t, &mark, &err)) return c.Failure(error, err);
    if (mark != 0) continue;
    int32_t kind = 0, nc = 0, comps = 0;
    if (gt3rps(model, &t, &kind, &nc, &comps, &err)) return c.Failure(error, err);
    Pile owned(comps);
    // The element must be the component at At(1), not just one among several. nc is tested first
    // so that an empty pile is not read.
    if (nc == 0 || owned.At(1) != *element) continue;
    std::vector<int32_t> sats;
    if (int32_t e = Satellites(model, t, sats)) return c.Platform(error, e);
    for (int32_t s : sats) {
      Entry en;
      ReadEntry(model, s, en);
      if (!en.IsTolerancing() || en.record < 801) continue;
      int32_t owner, fam, kd, ni, nr, nw;
      // gt3rtl serves as a filter: its values are dropped, and a satellite it cannot read is
      // skipped without failing the call.
      if (gt3rtl(model, &s, &owner, &fam, &kd, &ni, &nr, &nw, &err)) continue;
      if (int32_t e = out.Push(s)) return c.Platform(error, e);
    }
  }
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// State 2 means a kind-89 link exists: its target is in *direct and the list stays empty. State 1
// means there is no such link, but the kind-88 targets are on the stack. State 0 means neither was
// found.
int32_t gt3qdt(const int32_t* model, const int32_t* element, int32_t* state, int32_t* direct, int32_t* stack,
               int32_t* count, int32_t* error)
{
  Context c("GT3QDT  ");
  *state = *direct = *stack = *count = 0;
  int32_t kind = 89, cmp = 0, max = 1, target = 0, link = 0, err = 0;
  if (t3grcsa(model, element, &kind, &cmp, &max, &target, &link, &err)) return c.Failure(error, err);
  if (target) {
    *direct = target;
    *state = 2;
    return c.Success(error);
  }
  std::vector<int32_t> defaults;
  if (int32_t e = LinksOfKind(model, *element, 88, 88, defaults)) return c.Platform(error, e);
  Pile out;
  for (int32_t d : defaults)
    if (int32_t e = out.Push(d)) return c.Platform(error, e);
  *count = out.Count();
  *stack = out.Release();
  *state = *count ? 1 : 0;
  return c.Success(error);
}

}  // extern "C"

namespace {

// Narrows the codes of the calls made by gt3qpe: the listed ones pass unchanged, 198 to 200 become
// TpsLgvAllocation, and the rest become TpsLgvInternal.
int32_t SolidCode(int32_t code)
{
  switch (code) {
    case 1: case 2: case 3: case 7: case 36: case 3001: case 3564: case 3866: return code;
    case 198: case 199: case 200: return TpsLgvAllocation;
    default: return TpsLgvInternal;
  }
}

}  // namespace

extern "C" {

// Leads an element to its solid. Sets, TTRSs and solids are answered directly; other types are
// reduced to one element where needed and then passed to girsbw. Success with *solid = 0 means
// there is none, so callers must test both.
int32_t gt3qpe(const int32_t* model, const int32_t* element, int32_t* solid, int32_t* error)
{
  Context c("GT3QPE  ");
  *solid = 0;
  auto fail = [&](int32_t code) { return c.Failure(error, SolidCode(code)); };
  ElementType t;
  if (int32_t e = TypeOf(model, *element, t)) return fail(e);
  if (int32_t e = Declare()) return fail(e);
  if (t.type == 1003) {
    if (t.subtype == 1)
      if (int32_t e = FirstLinkTarget(model, *element, 1, *solid)) return fail(e);
    return c.Success(error);
  }
  if (IsTtrsType(t.type)) {
    int32_t set = 0, err = 0;
    gmares(model, element, &set, &err);
    if (err == LgvNoOwner || err == LgvNotOfApplication) return c.Failure(error, TpsLgvNotTtrs);
    if (err) return fail(err);
    ElementType st;
    if (int32_t e = TypeOf(model, set, st)) return fail(e);
    // Any set subtype but 2 is accepted here, whereas a set passed in directly must have subtype
    // 1.
    if (st.subtype != 2)
      if (int32_t e = FirstLinkTarget(model, set, 1, *solid)) return fail(e);
    return c.Success(error);
  }
  if (t.type == 1001 && t.subtype == 1) {
    *solid = *element;
    return c.Success(error);
  }
  int32_t e = *element, err = 0;
  if (t.type == 36) {
    int32_t first = 0, last = 0;
    double data[3];
    girpth(model, &e, &first, &last, data, &err);
    // Codes above 27 end as "no solid" with success, while other non-zero codes are failures, so
    // this test must come before the general one.
    if (err > 27) return c.Success(error);
    if (err) return fail(err);
    if (first != -1) e = first;
  } else if (t.type == 244) {
    int32_t list[1] = {0}, n = 1;
    girdti(model, &e, &n, list, &err);
    if (err && err != LgvBadArgument) return fail(err);
    if (n > 0) e = list[0];
  }
  int32_t candidate = 0, one = 1, zero = 0;
  girsbw(model, &e, &candidate, &one, &zero, &zero, &zero, &err);
  if (err == LgvWrongType) return c.Success(error);
  if (err) return fail(err);
  ElementType ct;
  if (int32_t x = TypeOf(model, candidate, ct)) return fail(x);
  if (ct.type == 1001 && ct.subtype == 1) *solid = candidate;
  return c.Success(error);
}

// Walks the sets of the solid's workspace and returns the first that has a kind-1 link to the
// solid. If none has one, the call succeeds with *set = 0.
int32_t t3grst1(const int32_t* model, const int32_t* solid, int32_t* set, int32_t* error)
{
  Context c("T3GRST1 ");
  *set = 0;
  int32_t first = 0, second = 0, err = 0;
  if (girele(model, solid, &first, &second, &err)) return c.Platform(error, err);
  if (second == 0) {
    int32_t one = 1, zero = 0;
    girsbw(model, solid, &second, &one, &zero, &zero, &zero, &err);
    err = 0;
  }
  int32_t workspace = 0;
  if (gisfws(model, &first, &workspace, &err)) return c.Platform(error, err);
  if (int32_t e = Declare()) return c.Platform(error, e);
  int32_t mode = 1, cursor = 0, next = 0, end = 0;
  for (;;) {
    if (gmasst(model, &workspace, &mode, &cursor, &next, &end, &err)) return c.Platform(error, err);
    if (end || !next) break;
    std::vector<int32_t> solids;
    if (int32_t e = LinksOfKind(model, next, 1, 1, solids)) return c.Platform(error, e);
    if (std::find(solids.begin(), solids.end(), *solid) != solids.end()) {
      *set = next;
      break;
    }
    cursor = next;
  }
  return c.Success(error);
}

int32_t t3grstp(const int32_t* model, const int32_t* solid, const int32_t*, int32_t* set, int32_t* error)
{
  return t3grst1(model, solid, set, error);
}

int32_t gt3qpl(const int32_t* model, const int32_t* element, int32_t* linked, int32_t* error)
{
  Context c("GT3QPL  ");
  *linked = 0;
  ElementType t;
  if (int32_t e = TypeOf(model, *element, t)) return c.Platform(error, e);
  if (t.type != 36 && t.type != 4) return c.Success(error);
  int32_t position = 0, err = 0;
  // With detail 1 the match goes by rank, not by element number. If the element is third in the
  // giset1 walk, the third type-36 target of the set is returned.
  if (t.detail == 1) {
    int32_t selector = 4, mode = 1, cursor = 0, next = 0, end = 0;
    for (;;) {
      if (giset1(model, &selector, &mode, &cursor, &next, &end, &err)) return c.Platform(error, err);
      if (end || !next) break;
      ++position;
      if (next == *element) break;
      cursor = next;
    }
  }
  int32_t solid = 0, set = 0, unused = 0;
  if (gt3qpe(model, element, &solid, &err)) return c.Failure(error, err);
  if (!solid) return c.Success(error);
  if (t3grstp(model, &solid, &unused, &set, &err)) return c.Failure(error, err);
  if (!set) return c.Success(error);
  std::vector<int32_t> targets;
  if (int32_t e = LinksOfKind(model, set, 2, 2, targets)) return c.Platform(error, e);
  int32_t seen = 0;
  for (int32_t target : targets) {
    if (t.detail == 1) {
      ElementType tt;
      // The order of the tests matters: seen must advance for type-36 targets alone, or the ranks
      // would shift.
      if (TypeOf(model, target, tt) == 0 && tt.type == 36 && ++seen == position) {
        *linked = target;
        break;
      }
    } else if (target == *element) {
      *linked = target;
      break;
    }
  }
  return c.Success(error);
}

}  // extern "C"

namespace {

// All, Marks92 and NoRecord103 skip members marked 1, but Marks92 still returns a marked member
// that has record 92. Members with record 103 are skipped except under NoRecord103, which leaves
// out that test. Backward reverses the direction and, like NoMarks, ignores marks.
enum class Walk { All, Backward, NoMarks, Marks92, NoRecord103 };

// One step of a walk over the TTRSs of a set. Cursor 0 starts from *element, which is a set or
// something t3grstp can lead to one. Any other cursor is the member returned last; it alone
// determines the set, and *element is then ignored. At the end *end is 1 and *next is 0.
int32_t SetWalk(const char* name, Walk w, const int32_t* model, const int32_t* element, const int32_t* choice,
                const int32_t* cursor, int32_t* next, int32_t* end, int32_t* error)
{
  Context c(name);
  *next = 0;
  *end = 0;
  int32_t set = 0, err = 0;
  if (*cursor == 0) {
    ElementType t;
    if (int32_t e = TypeOf(model, *element, t)) return c.Platform(error, e);
    if (t.type == 1003) {
      set = *element;
    } else {
      int32_t unused = 0;
      if (t3grstp(model, element, &unused, &set, &err)) return c.Failure(error, err);
    }
  } else {
    ElementType t;
    if (int32_t e = TypeOf(model, *cursor, t)) return c.Platform(error, e);
    if (!IsTtrsType(t.type)) return c.Failure(error, TpsLgvWrongElement);
    gmares(model, cursor, &set, &err);
    if (err) return c.Platform(error, err);
  }
  if (!set) {
    *end = 1;
    return c.Success(error);
  }
  // For choice 2 gmasel is given code 0, and the restriction to subtypes 20 to 23 is applied
  // below.
  int32_t code = *choice == 2 ? 0 : *choice, direction = w == Walk::Backward ? -1 : 1, at = *cursor;
  bool skipMarked = w == Walk::All || w == Walk::Marks92 || w == Walk::NoRecord103;
  bool skip103 = w != Walk::NoRecord103;
  for (;;) {
    int32_t member = 0, last = 0;
    if (gmasel(model, &set, &code, &at, &direction, &member, &last, &err)) return c.Platform(error, err);
    if (last || !member) {
      *end = 1;
      return c.Success(error);
    }
    // Moves on before the filters, so rejected members are passed over within this call and the
    // caller does not see them.
    at = member;
    ElementType mt;
    if (int32_t e = TypeOf(model, member, mt)) return c.Platform(error, e);
    if (*choice == 2 && (mt.subtype < 20 || mt.subtype > 23)) continue;
    if (skip103) {
      int32_t exists = 0;
      if (int32_t e = RecordExists(model, member, 103, exists)) return c.Platform(error, e);
      if (exists) continue;
    }
    if (skipMarked) {
      int32_t mark = 0;
      // gt3rmk applies the mark mode: in mode 1 a stored 0 reads as 1 and the member is skipped,
      // while in modes -10 and -11 no member is skipped for its mark.
      if (gt3rmk(model, &member, &mark, &err)) return c.Failure(error, err);
      if (mark == 1) {
        int32_t exists = 0;
        if (w == Walk::Marks92)
          if (int32_t e = RecordExists(model, member, 92, exists)) return c.Platform(error, e);
        if (!exists) continue;
      }
    }
    *next = member;
    return c.Success(error);
  }
}

}  // namespace

extern "C" {

int32_t gt3sss(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  return SetWalk("GT3SSS  ", Walk::All, model, element, choice, cursor, next, end, error);
}

int32_t gt3ss1(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  return SetWalk("GT3SS1  GT3SSS  ", Walk::Backward, model, element, choice, cursor, next, end, error);
}

int32_t gt3ss2(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  return SetWalk("GT3SS2  GT3SSS  ", Walk::NoMarks, model, element, choice, cursor, next, end, error);
}

int32_t gt3ss3(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  return SetWalk("GT3SS3  GT3SSS  ", Walk::Marks92, model, element, choice, cursor, next, end, error);
}

int32_t gt3ss4(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  return SetWalk("GT3SS4  GT3SSS  ", Walk::NoRecord103, model, element, choice, cursor, next, end, error);
}

}  // extern "C"
