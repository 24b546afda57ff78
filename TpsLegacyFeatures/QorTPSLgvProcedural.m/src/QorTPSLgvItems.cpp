// Item records, TTRS header and classification of legacy tolerancing elements.
#include <algorithm>
#include <cstdlib>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

namespace {

// 16-bit value i of record 100 (pairs per integer, first in the low half).
int32_t HeaderValue(const Record& r, int i)
{
  // Values 0 and 1 share integer 0, values 2 and 3 integer 1, and so on. With integer 0 equal to
  // 0x000300DC, value 0 is 220 and value 1 is 3. An integer the record does not have reads as 0.
  int32_t word = r.Int(i / 2);
  // The cast through int16_t restores the sign: 0xFFFF becomes -1, not 65535. Classify tests for a
  // composition of -1 and gt3xsa for a negative class, so both depend on it.
  return int16_t(uint16_t((i % 2 == 0) ? (uint32_t(word) & 0xFFFF) : (uint32_t(word) >> 16)));
}

// Decoded record 100 of one element. The raw record is kept beside the values because t3grad3 also
// needs its words.
struct Header {
  int32_t cls = 0, composition = 0, number = 0;
  double real = 0.0;
  int32_t counts[7] = {};
  Record record;
};

// The shared source of the t3grad routines, the classification and gt3xsa. An element without
// record 100 is no error: it gives a header of zeros, and a caller that cares must look at
// record.exists.
int32_t ReadHeader(const int32_t* model, int32_t element, Header& h)
{
  h = Header();
  if (int32_t e = Declare()) return e;
  if (int32_t e = ReadRecord(model, element, 100, h.record)) return e;
  const Record& r = h.record;
  if (!r.exists) return 0;
  h.cls = HeaderValue(r, 1);
  h.composition = HeaderValue(r, 0);
  h.number = r.ns > 0 ? int32_t(r.singles[0]) : 0;
  h.real = r.Real(0);
  // Values 2 to 5 lie in integers 1 and 2. If the record has only two integers, the third reads as
  // 0 and so do counts[3] and counts[4].
  if (r.ni > 1) {
    h.counts[0] = HeaderValue(r, 3);
    h.counts[2] = HeaderValue(r, 2);
    h.counts[3] = HeaderValue(r, 5);
    h.counts[4] = HeaderValue(r, 4);
    // Values 6 and 7 share integer 3, so four integers are needed. counts[6] is filled only when
    // record 110 exists; otherwise it stays 0 and its share falls to counts[1].
    if (r.ni >= 4) {
      h.counts[5] = HeaderValue(r, 7);
      int32_t exists = 0;
      if (int32_t e = RecordExists(model, element, 110, exists)) return e;
      if (exists) h.counts[6] = HeaderValue(r, 6);
    }
    // Not stored but derived, so it must come after the other counts are set. With counts[0] = 10,
    // counts[2] = 3, counts[3] = 2, counts[4] = 1 and the rest 0, counts[1] is 4.
    h.counts[1] = h.counts[0] - h.counts[2] - h.counts[3] - h.counts[4] - h.counts[5] - h.counts[6];
  }
  return 0;
}

// Copies at most eight characters and does not pad, so a short word relies on the slot having been
// blanked by the Decoded constructor. The index must be below 24.
void PutWord(char* words, int i, const std::string& w)
{
  std::memcpy(words + i * 8, w.data(), std::min<size_t>(8, w.size()));
}

// Translates stored codes to reported ones; codes not listed pass unchanged. Family 4 differs only
// for 4 and 14, which become 1 and 11 instead of staying as they are. Stored 1 gives 4 in both
// cases.
int32_t MaterialCode(int32_t v, bool family4)
{
  switch (v) {
    case 0: return 1;
    case 10: return 11;
    case 1: return 4;
    case 11: return 14;
    case 4: return family4 ? 1 : 4;
    case 14: return family4 ? 11 : 14;
    default: return v;
  }
}

// Family-independent result of Decode. The words are 24 slots of eight characters without
// terminators, blanked at the start so that unused slots can be copied out as they are.
struct Decoded {
  int32_t family = 0, kind = 0, ni = 0, nr = 0, nw = 0;
  int32_t ints[5] = {};
  double reals[3] = {};
  char words[24 * 8];
  Decoded() { Blank(words, sizeof words); }
};

// Datum-reference code of family 4: words into the first three slots, answers the second output integer.
int32_t DatumReference(int32_t code, Decoded& d)
{
  // The code is split into three characters, one per datum slot. Code 120 yields the words "S" and
  // "M", nw 2 and out 400 + 20 + 5 = 425; the modifiers 4 and 2 differ, so 425 is returned. For
  // 220 both are 2, and 2 is returned instead of the combined 225.
  char digits[3];
  int32_t format = 103, width = 3, decimals = 0;
  bcnv(&code, &format, &width, &decimals, digits, 3);
  d.nw = 3;
  int32_t out = 0, modifier = 0;
  const int32_t weights[3] = {100, 10, 1};
  for (int i = 0; i < 3; ++i) {
    int32_t set = 0, add = 5;
    const char* word = nullptr;
    switch (digits[i]) {
      case '1': word = "S", add = 4, set = 4; break;
      case '2': word = "M", add = 2, set = 2; break;
      case '3': word = "L", add = 3, set = 3; break;
      case '4': word = " ", add = 1; break;
      case '9': word = " ", add = 1, set = 1; break;
      // No datum in this slot: one word fewer is counted, but the initial 5 still goes into its
      // decimal place so that the combined code keeps three digits.
      default: --d.nw; break;
    }
    if (word) PutWord(d.words, i, word);
    out += add * weights[i];
    // Digit 4 supplies a word without a modifier, so it cannot cause a disagreement. Once -1 is
    // set it stays, because no later modifier equals it.
    if (set) {
      if (modifier == 0) modifier = set;
      else if (modifier != set) modifier = -1;
    }
  }
  if (modifier == 0) modifier = 1;
  return modifier == -1 ? out : modifier;
}

// Reads a record, following the default-tolerance indirection of an empty item.
int32_t ReadItem(const int32_t* model, int32_t owner, int32_t record, Record& r)
{
  if (int32_t e = ReadRecord(model, owner, record, r)) return e;
  // Only a record that exists but holds no data points elsewhere. A missing record is returned as
  // such, since Decode treats it differently.
  if (!r.exists || r.ni || r.ns || r.nr || r.nw) return 0;
  int32_t sat = 0, error = 0;
  gt3rs1(model, &owner, &record, &sat, &error);
  // From here on a break in the chain is not an error: the caller gets the empty record and
  // decodes zeros. Only a failed read of the target record is reported.
  if (error || !sat) return 0;
  int32_t target = 0;
  if (FirstLinkTarget(model, sat, 89, target) || !target) return 0;
  Entry entry;
  ReadEntry(model, target, entry);
  if (!entry.owner) return 0;
  // The indirection is followed once. If the target item is itself empty, its empty record is what
  // the caller receives.
  Record other;
  if (int32_t e = ReadRecord(model, entry.owner, entry.record, other)) return e;
  r = other;
  return 0;
}

// Turns one item record into family, kind and values. The family comes from the record number
// alone, and each family reads the stored integers in its own layout. Values that are absent read
// as 0 or blanks through the accessors of Record. Whether the kind is valid is not tested here but
// in DecodeSatellite.
int32_t Decode(const int32_t* model, int32_t owner, int32_t record, Decoded& d)
{
  if (int32_t e = Declare()) return e;
  Record r;
  if (int32_t e = ReadItem(model, owner, record, r)) return e;
  d.family = FamilyOf(record);
  switch (d.family) {
    case 1: {
      // For these two numbers a missing record is meaningful: it is reported as kind 2 without
      // integers, reals or words.
      if (!r.exists && (record == 1001 || record == 1181)) {
        d.kind = 2;
        return 0;
      }
      if (record == 1001 || record == 1061 || record == 1121) {
        d.kind = record == 1001 ? 1 : record == 1061 ? 12 : 13;
        int32_t family = 1, choice = record == 1001 ? 111 : record == 1061 ? 112 : 113, build = 0, count = 0, stack = 0,
                error = 0;
        // Only the count is wanted, so `build` is 0; a stack that comes back all the same is freed
        // here.
        gt3rts(model, &owner, &family, &choice, &build, &count, &stack, &error);
        if (stack) gusend(&stack, &error);
        d.ni = 1;
        d.ints[0] = count;
        d.nw = 1;
        PutWord(d.words, 0, r.Word(0));
        // Kind 1 is refined to 11 when the owner is a TTRS of category 1 with class 6 or 7. If
        // classification fails, kind 1 stands.
        if (d.kind == 1) {
          int32_t cls, category, rank, composition, status;
          if (gt3rcl(model, &owner, &cls, &category, &rank, &composition, &status, &error) == 0 && category == 1 &&
              (cls == 6 || cls == 7))
            d.kind = 11;
        }
        return 0;
      }
      // Other records of family 1 belong to the base record below them, which holds the datum
      // word. Record 1063 has base 1061, so kind is 112, ints[2] is 2, and ints[0] is the target
      // of the owner's link of kind 1063000.
      int32_t base = record < 1061 ? 1001 : record < 1121 ? 1061 : 1121;
      d.kind = base == 1001 ? 111 : base == 1061 ? 112 : 113;
      d.ni = 3;
      if (r.exists && r.nr > 0) {
        d.ints[1] = r.nr;
        d.reals[0] = r.Real(0);
        if (r.nr >= 2) d.reals[1] = r.Real(1);
        d.nr = std::min(r.nr, int32_t(3));
      }
      Record datum;
      if (int32_t e = ReadRecord(model, owner, base, datum)) return e;
      d.nw = 1;
      PutWord(d.words, 0, datum.Word(0));
      int32_t target = 0;
      if (int32_t e = FirstLinkTarget(model, owner, 1000 * record, target)) return e;
      d.ints[0] = target;
      d.ints[2] = record - base;
      return 0;
    }
    case 2: {
      d.kind = r.Int(0);
      d.ni = 1;
      // A record with fewer than two integers gets code 1, the same value MaterialCode gives for a
      // stored 0.
      d.ints[0] = r.ni < 2 ? 1 : MaterialCode(r.Int(1), false);
      if (r.ni >= 3) {
        if (d.kind == 7 && r.Int(2) == 0) {
          d.ni = 3;
        } else if (d.kind == 1) {
          // The third stored integer becomes a pair: 1 gives (1, 1), 2 gives (2, 1), anything else
          // (2, 0). In that last case a code of 4 is also turned back into 1.
          d.ni = 3;
          if (r.Int(2) == 1) d.ints[1] = 1, d.ints[2] = 1;
          else if (r.Int(2) == 2) d.ints[1] = 2, d.ints[2] = 1;
          else {
            d.ints[1] = 2, d.ints[2] = 0;
            if (d.ints[0] == 4) d.ints[0] = 1;
          }
        }
      }
      d.reals[0] = r.Real(0);
      d.nr = 1;
      // Zero reals are not counted, but positions are kept: stored reals 0.2, 0.0 and 0.5 give nr
      // = 3 with reals[1] = 0.
      if (r.nr >= 2 && r.Real(1) != 0.0) d.reals[1] = r.Real(1), d.nr = 2;
      if (r.nr >= 3 && r.Real(2) != 0.0) d.reals[2] = r.Real(2), d.nr = 3;
      return 0;
    }
    case 3: {
      d.kind = r.Int(0);
      d.ni = 1;
      d.ints[0] = r.Int(1);
      // The third integer is always passed on for kind 2; for other kinds only when it is 1, so
      // callers must test ni before using ints[1].
      if (r.ni >= 3 && (d.kind == 2 || r.Int(2) == 1)) d.ints[1] = r.Int(2), d.ni = 2;
      d.reals[0] = r.Real(0);
      d.reals[1] = r.Real(1);
      d.nr = 2;
      if (r.nw > 0) d.nw = 1, PutWord(d.words, 0, r.Word(0));
      return 0;
    }
    case 4: {
      d.kind = r.Int(0);
      d.ni = 3;
      d.ints[0] = MaterialCode(r.Int(1), true);
      // Besides the integer answered here, this call fills the first three word slots and sets nw.
      d.ints[1] = DatumReference(r.Int(2), d);
      d.ints[2] = r.Int(3);
      if (r.ni >= 5) d.ints[3] = r.Int(4), d.ni = 4;
      d.reals[0] = r.Real(0);
      d.nr = 2;
      if (r.nr >= 3) d.reals[2] = r.Real(2), d.nr = 3;
      else if (r.nr == 2) d.reals[1] = r.Real(1);
      return 0;
    }
    case 5: {
      d.kind = r.ni >= 2 ? r.Int(1) : 0;
      d.ni = 1;
      d.ints[0] = r.Int(0);
      // ints[0] is a length in characters, rounded up to whole words: 17 characters need 3. The
      // sum is made in 64 bits because a length near the 32-bit limit would overflow. The result
      // is then capped by the 24 slots and by the words actually read.
      int32_t words = d.ints[0] > 0 ? int32_t((int64_t(d.ints[0]) + 7) / 8) : 0;
      d.nw = std::min({words, int32_t(24), int32_t(r.Words())});
      for (int i = 0; i < d.nw; ++i) PutWord(d.words, i, r.Word(i));
      return 0;
    }
    case 6: {
      d.kind = r.Int(0);
      d.ni = 1;
      d.ints[0] = r.Int(1);
      // The full 24 words are always announced; those the record does not have are blank.
      d.nw = 24;
      for (int i = 0; i < 24 && i < r.Words(); ++i) PutWord(d.words, i, r.Word(i));
      return 0;
    }
    default:
      return TpsLgvInternal;
  }
}

// Hands the result to caller arrays. A null array is skipped, which gt3rtl uses to ask for counts
// only. Otherwise five integers, three reals and 24 words are written whatever the counts say, so
// the arrays must be that large.
void CopyOut(const Decoded& d, int32_t* family, int32_t* kind, int32_t* ni, int32_t* ints, int32_t* nr,
             double* reals, int32_t* nw, char* words, int32_t wordLength)
{
  *family = d.family;
  *kind = d.kind;
  *ni = d.ni;
  *nr = d.nr;
  *nw = d.nw;
  if (ints) std::copy(d.ints, d.ints + 5, ints);
  if (reals) std::copy(d.reals, d.reals + 3, reals);
  if (words) {
    // A slot is `wl` characters wide. With 12, each word is followed by four blanks; with 4, only
    // its first four characters are kept. A length of 0 or less is taken as 8.
    int32_t wl = wordLength > 0 ? wordLength : 8;
    for (int i = 0; i < 24; ++i) {
      Blank(words + i * wl, wl);
      std::memcpy(words + i * wl, d.words + i * 8, size_t(std::min(wl, int32_t(8))));
    }
  }
}

// Accepts the kinds Decode itself assigns in family 1 and fixed ranges for stored kinds in
// families 2 to 4. Families 5 and 6 take any stored value.
bool ValidKind(int32_t family, int32_t kind)
{
  switch (family) {
    case 1: return kind == 1 || kind == 2 || kind == 11 || kind == 12 || kind == 13 || (kind >= 111 && kind <= 113);
    case 2: return kind >= 1 && kind <= 7;
    case 3: return kind == 1 || kind == 2 || kind == 3 || kind == 5;
    case 4: return kind >= 1 && kind <= 10;
    case 5: case 6: return true;
    default: return false;
  }
}

// Shared body of gt3rto and gt3rtl.
int32_t DecodeSatellite(Context& c, const int32_t* model, int32_t satellite, int32_t* owner, Decoded& d,
                        int32_t* error)
{
  *owner = 0;
  // Checks go from cheap to costly: element type, entry name and record number, then the record
  // itself. On each failure the context is closed here, so callers return the code without closing
  // it again.
  ElementType t;
  if (int32_t e = TypeOf(model, satellite, t)) return c.Platform(error, e);
  if (t.type != 151) return c.Failure(error, TpsLgvWrongElement);
  Entry entry;
  ReadEntry(model, satellite, entry);
  if (!entry.IsTolerancing() || entry.record < 801) return c.Failure(error, TpsLgvWrongElement);
  *owner = entry.owner;
  if (int32_t e = Decode(model, entry.owner, entry.record, d)) return c.Platform(error, e);
  if (!ValidKind(d.family, d.kind)) {
    c.Params({d.family, d.kind});
    return c.Failure(error, TpsLgvBadKind);
  }
  // Kind 4 becomes 8 when the owner's first component has class 2 and category 1 or 4, and the
  // model's UNMSTD value begins with ANSI or ASME. This comes after the kind check, and a failure
  // on the way leaves kind 4. Decode alone, as used by t3grvtl, does not make this change.
  if (d.family == 4 && d.kind == 4) {
    int32_t componentKind = 0, count = 0, stack = 0, err = 0;
    gt3rps(model, &entry.owner, &componentKind, &count, &stack, &err);
    Pile components(stack);
    if (!err && count > 0) {
      int32_t first = components.At(1), cls, category, rank, composition, status, number;
      if (gt3rc1(model, &first, &cls, &category, &rank, &composition, &status, &number, &err) == 0 && cls == 2 &&
          (category == 1 || category == 4)) {
        char value[16];
        tcbcus(value, 16);
        int32_t a = 18, b = 1, scratch = 0;
        if (gyrcpn(model, "UNMSTD  ", &a, &b, value, &scratch, &err, 8, 16) == 0 &&
            (std::memcmp(value, "ANSI", 4) == 0 || std::memcmp(value, "ASME", 4) == 0))
          d.kind = 8;
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t t3grvtl(const int32_t* model, const int32_t* owner, const int32_t* record, int32_t* family, int32_t* kind,
                int32_t* intCount, int32_t* ints, int32_t* realCount, double* reals, int32_t* wordCount,
                char* words, int32_t* error, int32_t wordLength)
{
  Decoded d;
  int32_t e = Decode(model, *owner, *record, d);
  CopyOut(d, family, kind, intCount, ints, realCount, reals, wordCount, words, wordLength);
  *error = e;
  // Yields 1 for any nonzero code, even an even one such as 36; the code itself is in `error`. The
  // outputs have been written by then, with whatever was decoded before the failure.
  return e ? (e | 1) & 1 : 0;
}

int32_t gt3rto(const int32_t* model, const int32_t* satellite, int32_t* owner, int32_t* family, int32_t* kind,
               int32_t* intCount, int32_t* ints, int32_t* realCount, double* reals, int32_t* wordCount, char* words,
               int32_t* error, int32_t wordLength)
{
  Context c("GT3RTO  ");
  Decoded d;
  int32_t rc = DecodeSatellite(c, model, *satellite, owner, d, error);
  // Copied before the result is tested, so after a failure the outputs hold defaults or partial
  // values instead of staying unset.
  CopyOut(d, family, kind, intCount, ints, realCount, reals, wordCount, words, wordLength);
  return rc ? rc : c.Success(error);
}

int32_t gt3rtl(const int32_t* model, const int32_t* satellite, int32_t* owner, int32_t* family, int32_t* kind,
               int32_t* intCount, int32_t* realCount, int32_t* wordCount, int32_t* error)
{
  Context c("GT3RTL  ");
  Decoded d;
  int32_t rc = DecodeSatellite(c, model, *satellite, owner, d, error);
  CopyOut(d, family, kind, intCount, nullptr, realCount, nullptr, wordCount, nullptr, 8);
  return rc ? rc : c.Success(error);
}

// Opens no error context: the return value is 0 or 1 and the unmapped code goes to `error`.
// Outputs are set on failure too, because ReadHeader resets the header before it reads.
int32_t t3grads(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* composition,
                int32_t* headerNumber, int32_t* counts, int32_t* error)
{
  Header h;
  *error = ReadHeader(model, *element, h);
  *cls = h.cls;
  *composition = h.composition;
  *headerNumber = h.number;
  std::copy(h.counts, h.counts + 7, counts);
  return *error ? 1 : 0;
}

int32_t t3grad1(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* composition, int32_t* counts,
                int32_t* error)
{
  int32_t number = 0;
  return t3grads(model, element, cls, composition, &number, counts, error);
}

int32_t t3grad2(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* composition,
                int32_t* headerNumber, double* headerReal, int32_t* counts, int32_t* error)
{
  Header h;
  *error = ReadHeader(model, *element, h);
  *cls = h.cls;
  *composition = h.composition;
  *headerNumber = h.number;
  *headerReal = h.real;
  std::copy(h.counts, h.counts + 7, counts);
  return *error ? 1 : 0;
}

int32_t t3grad3(const int32_t* model, const int32_t* element, int32_t* length, char* text, int32_t* error,
                int32_t textLength)
{
  *length = 0;
  Blank(text, textLength);
  Header h;
  *error = ReadHeader(model, *element, h);
  if (*error) return 1;
  // Only the words of record 100 are used here. Without them the text stays blank and the length
  // 0, with success.
  if (h.record.exists && h.record.nw > 0) {
    int32_t count = h.record.Words();
    char buffer[80];
    crcsup(h.record.words, &count, buffer, length, 8, 80);
    *length = std::min(*length, textLength);
    // The length was cut to the caller's text size above; the lower bound of 0 matters because a
    // negative length converted to size_t would become a huge copy.
    std::memcpy(text, buffer, size_t(std::max(*length, int32_t(0))));
  }
  return 0;
}

}  // extern "C"

namespace {

// Common part of gt3rcl and gt3rc1. Failures close the context here, success is left to the
// caller. The header number is written only on request. Class and composition are already set when
// a wrong element type is rejected.
int32_t Classify(Context& c, const int32_t* model, int32_t element, bool withNumber, int32_t* cls, int32_t* category,
                 int32_t* rank, int32_t* composition, int32_t* status, int32_t* headerNumber, int32_t* error)
{
  *rank = *status = -1;
  *category = 0;
  Header h;
  if (int32_t e = ReadHeader(model, element, h)) return c.Platform(error, e);
  *cls = std::abs(h.cls);
  *composition = h.composition;
  if (withNumber) *headerNumber = h.number;
  ElementType t;
  if (int32_t e = TypeOf(model, element, t)) return c.Platform(error, e);
  if (!IsTtrsType(t.type)) return c.Failure(error, TpsLgvWrongElement);
  switch (t.subtype) {
    case 1: *category = 1; break;
    case 20: case 21: case 22: case 23: *category = 2, *rank = t.subtype - 20; break;
    case 3: *category = 3; break;
    case 4: *category = 4; break;
    default: return c.Failure(error, TpsLgvWrongElement);
  }
  // Compares the class with the hundreds and tens digits of the composition. Composition 220:
  // class 3 exceeds both, status 0; class 2 does not and the digits are equal, status 3.
  // Composition 320 with class 3 depends on the first component: status 2 if its class is below 3,
  // otherwise 1. Status stays -1 for composition -1 or when there are no components.
  if (h.composition != -1) {
    int32_t hundreds = std::abs(h.composition) / 100 % 10, tens = std::abs(h.composition) / 10 % 10;
    if (*cls > hundreds && *cls > tens) {
      *status = 0;
    } else if (tens == hundreds) {
      *status = 3;
    } else {
      int32_t kind = 0, count = 0, stack = 0, err = 0;
      gt3rps(model, &element, &kind, &count, &stack, &err);
      Pile components(stack);
      if (count > 0) {
        Header first;
        if (int32_t e = ReadHeader(model, components.At(1), first)) return c.Platform(error, e);
        *status = *cls > std::abs(first.cls) ? 2 : 1;
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t gt3rcl(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* category, int32_t* rank,
               int32_t* composition, int32_t* status, int32_t* error)
{
  Context c("GT3RCL  ");
  int32_t number = 0;
  if (int32_t rc = Classify(c, model, *element, false, cls, category, rank, composition, status, &number, error))
    return rc;
  return c.Success(error);
}

int32_t gt3rc1(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* category, int32_t* rank,
               int32_t* composition, int32_t* status, int32_t* headerNumber, int32_t* error)
{
  Context c("GT3RC1  GT3RCL  ");
  *headerNumber = 0;
  // Same classification as gt3rcl, with the header number added. The extraction routines use this
  // form because t3gxegs decides on that number.
  if (int32_t rc = Classify(c, model, *element, true, cls, category, rank, composition, status, headerNumber, error))
    return rc;
  return c.Success(error);
}

int32_t gt3rc2(const int32_t* model, const int32_t* element, int32_t* counts, int32_t* error)
{
  Context c("GT3RC2  GT3RCL  ");
  Header h;
  int32_t e = ReadHeader(model, *element, h);
  std::copy(h.counts, h.counts + 7, counts);
  return e ? c.Platform(error, e) : c.Success(error);
}

// Reads the header directly, since the classification reports the absolute class and the sign
// tested here would be lost.
int32_t gt3xsa(const int32_t* model, const int32_t* ttrs, int32_t* imposed, int32_t* error)
{
  Context c("GT3XSA  ");
  *imposed = 0;
  Header h;
  if (int32_t e = ReadHeader(model, *ttrs, h)) return c.Platform(error, e);
  *imposed = h.cls < 0 ? 1 : 0;
  return c.Success(error);
}

int32_t gt3rtp(const int32_t* model, const int32_t* ttrs, const char* name, int32_t* found, int32_t* error,
               int32_t nameLength)
{
  Context c("GT3RTP  ");
  *found = 0;
  ElementType t;
  if (int32_t e = TypeOf(model, *ttrs, t)) return c.Platform(error, e);
  if (!IsTtrsType(t.type) || !IsTtrsSubtype(t.subtype)) {
    c.Params({t.type, t.subtype, t.detail});
    return c.Failure(error, TpsLgvNotTtrs, "INVALID ELEMENT TYPE");
  }
  if (int32_t e = Declare()) return c.Platform(error, e);
  Record r;
  if (int32_t e = ReadRecord(model, *ttrs, 97, r)) return c.Platform(error, e);
  if (r.exists) {
    // The name is cut or padded to eight characters, the width of the stored words, so that a
    // plain comparison works for short names.
    std::string wanted(name, size_t(std::max(0, std::min(nameLength, int32_t(8)))));
    wanted.resize(8, ' ');
    // A blank name asks only whether record 97 exists; the words are then not searched.
    if (wanted == std::string(8, ' ')) *found = 1;
    for (int i = 0; i < r.Words() && !*found; ++i)
      if (r.Word(i) == wanted) *found = 1;
  }
  return c.Success(error);
}

int32_t gt3rudb(const int32_t* model, const int32_t* element, const int32_t* nameLength, const char* name,
                int32_t* record, int32_t* error, int32_t nameTextLength)
{
  Context c("GT3RUDB ");
  *record = 0;
  if (int32_t e = Declare()) return c.Platform(error, e);
  int32_t count = 0, err = 0;
  gmdrnd(model, element, &count, &err);
  // An element without records, or whose records cannot be counted, is answered with record 0 and
  // success, not with a failure.
  if (err || count <= 0) {
    if (err) guedis(&err, &count);
    return c.Success(error);
  }
  int32_t* numbers = nullptr;
  if (giali4(&count, &numbers, &err)) return c.Platform(error, err);
  int32_t listed = count;
  gmdrds(model, element, &listed, numbers, &err);
  // Once the number list is allocated, each return goes through this helper, which frees the list
  // before closing the context. A new exit below must do the same.
  auto done = [&](int32_t code) {
    giares(numbers);
    return code ? c.Platform(error, code) : c.Success(error);
  };
  if (err) return done(err);
  // The shorter of the two lengths applies, kept between 0 and 32, and the name is padded with
  // blanks to 32 because the comparison covers the whole text buffer.
  std::string wanted(name, size_t(std::clamp(std::min(*nameLength, nameTextLength), int32_t(0), int32_t(32))));
  wanted.resize(32, ' ');
  // `listed` was changed by gmdrds, so the loop is limited to the allocated count as well. The
  // first record whose words match wins; records without words are passed over.
  for (int32_t i = 0; i < std::min(listed, count); ++i) {
    Record r;
    if (int32_t e = ReadRecord(model, *element, numbers[i], r)) return done(e);
    if (!r.exists || r.nw <= 0) continue;
    char text[32];
    int32_t length = 0, words = r.Words();
    crcsup(r.words, &words, text, &length, 8, 32);
    if (std::string(text, 32) == wanted) {
      *record = numbers[i];
      break;
    }
  }
  return done(0);
}

}  // extern "C"
