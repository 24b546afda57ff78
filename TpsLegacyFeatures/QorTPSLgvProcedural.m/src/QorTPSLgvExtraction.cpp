// Extraction for TTRS and selections: reference geometric elements (EGR), covering TTRS, tolerances and
// datum references.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

namespace {

// Cap for the lists in gt3weg and gt3xss that grow while they are being walked. Past it both
// routines fail with TpsLgvInternal, so a damaged model cannot make them gather without end.
const size_t kMaxGathered = 100000;

// Classification of one element as gt3rc1 answers it. Categories 1, 3 and 4 stand for subtypes 1,
// 3 and 4; category 2 covers subtypes 20 to 23 with rank = subtype - 20, so subtype 21 gives
// category 2, rank 1. Outside category 2 the rank stays -1.
struct Class {
  int32_t cls = 0, category = 0, rank = -1, composition = 0, status = -1, number = 0;
};

// Answers the error code gt3rc1 stores, not its return value. The routine may already have filled
// some fields when it fails, so callers test the result before they look at `k`.
int32_t Classify(const int32_t* model, int32_t element, Class& k)
{
  int32_t error = 0;
  gt3rc1(model, &element, &k.cls, &k.category, &k.rank, &k.composition, &k.status, &k.number, &error);
  return error;
}

// Copies the stack built by gt3rcs into a vector and frees it on return, on the error path too.
// `out` is replaced, not extended, and callers pick what is walked through `mode`.
int32_t Tree(const int32_t* model, int32_t ttrs, int32_t mode, std::vector<int32_t>& out)
{
  int32_t count = 0, stack = 0, error = 0;
  gt3rcs(model, &ttrs, &mode, &count, &stack, &error);
  Pile owned(stack);
  out = owned.Values();
  return error;
}

// Same ownership pattern as Tree, but through gt3rps. The component order is kept, and gt3xtr
// depends on it when it gives positions to the first two components.
int32_t ComponentList(const int32_t* model, int32_t ttrs, std::vector<int32_t>& out)
{
  int32_t kind = 0, count = 0, stack = 0, error = 0;
  gt3rps(model, &ttrs, &kind, &count, &stack, &error);
  Pile owned(stack);
  out = owned.Values();
  return error;
}

// A failed type read counts as "not simple", so callers fall through to their treatment of other
// elements instead of reporting an error.
bool IsSimpleTtrs(const int32_t* model, int32_t element)
{
  ElementType t;
  return TypeOf(model, element, t) == 0 && IsTtrsType(t.type) && t.subtype == 1;
}

int32_t EgrKind(const int32_t* model, int32_t element)
{
  ElementType t;
  TypeOf(model, element, t);
  if (t.type == 1 && t.subtype == 1) return 1;
  if (t.type == 2 && t.subtype == 1) return 2;
  return 3;
}

// Linear search instead of a set, because the order of first insertion is the order in which
// results are handed out.
void AddUnique(std::vector<int32_t>& v, int32_t e)
{
  if (std::find(v.begin(), v.end(), e) == v.end()) v.push_back(e);
}

// Tolerance satellites of a TTRS accepted by gt3rtl.
int32_t Tolerances(const int32_t* model, int32_t ttrs, std::vector<int32_t>& out)
{
  // `out` is extended, not cleared: gt3xx3 calls this once per TTRS with the same vector and
  // relies on the values adding up.
  std::vector<int32_t> sats;
  if (int32_t e = Satellites(model, ttrs, sats)) return e;
  for (int32_t s : sats) {
    Entry en;
    ReadEntry(model, s, en);
    // The same test as in DecodeSatellite, made here first so that ordinary satellites are passed
    // over without opening an error context for each.
    if (!en.IsTolerancing() || en.record < 801) continue;
    int32_t owner, fam, kind, ni, nr, nw, error = 0;
    // A satellite that gt3rtl refuses, for example because its kind is not valid for its family,
    // is left out silently; only a failure to list the satellites ends the routine.
    if (gt3rtl(model, &s, &owner, &fam, &kind, &ni, &nr, &nw, &error) == 0) out.push_back(s);
  }
  return 0;
}

// Stops at the first push that fails; what was pushed before stays in the caller's Pile and is
// freed with it. For an empty list nothing is pushed, so a new Pile keeps handle 0 and callers
// hand out 0 as their stack.
int32_t PushAll(Pile& out, const std::vector<int32_t>& values)
{
  for (int32_t v : values)
    if (int32_t e = out.Push(v)) return e;
  return 0;
}

}  // namespace

extern "C" {

// Builds the list of TTRS whose links gt3weg then reads. The category and rank from Classify
// choose how the TTRS is expanded; subtypes 1, 22 and 23 reach the last branch and stand for
// themselves. The caller owns the returned stack.
int32_t t3gxegs(const int32_t* model, const int32_t* ttrs, int32_t* stack, int32_t* count, int32_t* error)
{
  Context c("T3GXEGS ");
  *stack = *count = 0;
  Class k;
  if (int32_t e = Classify(model, *ttrs, k)) return c.Failure(error, e);
  std::vector<int32_t> list;
  if (k.category == 3) {
    if (int32_t e = Tree(model, *ttrs, 2, list)) return c.Failure(error, e);
    // Mode 2 comes first; only when it finds nothing does the walk fall back to mode 1 plus the
    // TTRS itself, which is the treatment category 4 gets directly.
    if (list.empty()) {
      if (int32_t e = Tree(model, *ttrs, 1, list)) return c.Failure(error, e);
      list.push_back(*ttrs);
    }
  } else if (k.category == 4) {
    if (int32_t e = Tree(model, *ttrs, 1, list)) return c.Failure(error, e);
    list.push_back(*ttrs);
  } else if (k.rank == 1) {
    if (int32_t e = Tree(model, *ttrs, 21, list)) return c.Failure(error, e);
  } else if (k.category == 2 && k.rank == 0) {
    // With number 2 the TTRS stands alone and its components are not read. With composition 220,
    // 222 or 223 it is listed ahead of its components. With other compositions only the components
    // are listed.
    bool own = k.number == 2 || k.composition == 220 || k.composition == 222 || k.composition == 223;
    if (own) list.push_back(*ttrs);
    if (k.number != 2) {
      std::vector<int32_t> comps;
      if (int32_t e = ComponentList(model, *ttrs, comps)) return c.Failure(error, e);
      int composites = 0;
      for (int32_t comp : comps) {
        if (IsSimpleTtrs(model, comp)) {
          // Simple components are all taken, but only the first two composite ones are expanded; a
          // third is ignored. A composite that expands to nothing is listed itself, so it is not
          // lost.
          list.push_back(comp);
        } else if (composites < 2) {
          ++composites;
          std::vector<int32_t> simple;
          if (int32_t e = Tree(model, comp, 1, simple)) return c.Failure(error, e);
          if (simple.empty()) simple.push_back(comp);
          list.insert(list.end(), simple.begin(), simple.end());
        }
      }
    }
  } else {
    list.push_back(*ttrs);
  }
  Pile out;
  if (int32_t e = PushAll(out, list)) return c.Platform(error, e);
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// Collects the reference elements linked to the TTRS list from t3gxegs. With `keep` 0 the answer
// is a stack the caller must free, or 0 when nothing was found. With another `keep` it is a single
// element, the first one met. Callers must know which form they asked for, since both come back in
// `stackOrElement`.
int32_t gt3weg(const int32_t* model, const int32_t* ttrs, const int32_t* firstOnly, const int32_t* keep,
               int32_t* stackOrElement, int32_t* egrKind, int32_t* error)
{
  Context c("GT3WEG  ");
  bool fresh = *keep == 0;
  *egrKind = 0;
  *stackOrElement = 0;
  Pile out;
  if (fresh)
    if (int32_t e = out.Create()) return c.Platform(error, e);
  if (int32_t e = Declare()) return c.Platform(error, e);
  int32_t listStack = 0, n = 0, err = 0;
  if (t3gxegs(model, ttrs, &listStack, &n, &err)) return c.Failure(error, err);
  Pile owned(listStack);
  std::vector<int32_t> list = owned.Values();
  // Guards only the expansion: an element that occurs twice in the list still has its links read
  // twice.
  std::set<int32_t> expanded;  // subtype-20 elements already expanded: a cyclic composition ends
  std::vector<int32_t> additional;
  int32_t element = 0;
  // The size is read again on each pass because the body appends to `list`. Access is by index for
  // the same reason: an insert may reallocate and would invalidate iterators.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list.size() > kMaxGathered) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
    int32_t e = list[i];
    ElementType t;
    if (int32_t x = TypeOf(model, e, t)) return c.Platform(error, x);
    // The insert comes last in the condition, so only TTRS of subtype 20 enter the set. With
    // status 2 their simple TTRS go to the end of the list and are handled by later passes of this
    // same loop.
    if (t.subtype == 20 && IsTtrsType(t.type) && expanded.insert(e).second) {
      Class k;
      if (int32_t x = Classify(model, e, k)) return c.Failure(error, x);
      if (k.status == 2) {
        std::vector<int32_t> simple;
        if (int32_t x = Tree(model, e, 1, simple)) return c.Failure(error, x);
        list.insert(list.end(), simple.begin(), simple.end());
      }
    }
    // Targets are parked per element and pushed only after its link chain has been read to the
    // end. An element has room for three; a fourth is treated as an internal error instead of
    // overrunning the array.
    int32_t slots[3] = {}, filled = 0;
    giuchg(model);
    int32_t mode = 1, cursor = 0, target = 0, next = 0, end = 0;
    for (;;) {
      uwlsca(&mode, &e, &cursor, &target, &next, &end, &err);
      // LgvNoMoreLinks is the normal end of the chain and leaves the loop; any other nonzero code
      // aborts the routine.
      if (err == LgvNoMoreLinks) {
        int32_t zero = 0;
        guedis(&err, &zero);
        break;
      }
      if (err) return c.Platform(error, err);
      int32_t kind = 0, flag = 0, spare = 0;
      if (t3granl(model, &e, &next, &kind, &target, &flag, &spare, &err)) return c.Platform(error, err);
      // The range test ignores the sign, so kinds 16001 and -16001 both fill a slot. Kind 46001
      // must be positive, and is gathered only when a full stack was requested.
      int32_t magnitude = std::abs(kind);
      if (magnitude >= 16001 && magnitude <= 46000) {
        if (filled == 3) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
        slots[filled++] = target;
      } else if (kind == 46001 && *firstOnly == 0 && fresh) {
        additional.push_back(target);
      }
      // Continues the scan from the link just read; without this the same link would be returned
      // again.
      cursor = next;
    }
    for (int s = 0; s < filled; ++s) {
      if (!slots[s]) continue;
      *egrKind = EgrKind(model, slots[s]);
      if (fresh) {
        if (int32_t x = out.Push(slots[s])) return c.Platform(error, x);
      } else {
        // Slots are examined in link order and `element` is set once, so later finds do not
        // replace it. With `firstOnly` the search ends here and the remaining list is not read.
        if (!element) element = slots[s];
        if (*firstOnly) {
          *stackOrElement = element;
          return c.Success(error);
        }
      }
    }
  }
  if (fresh) {
    // Targets of kind 46001 go behind the slot targets of all elements, so the top of the order is
    // not disturbed by them.
    if (int32_t x = PushAll(out, additional)) return c.Platform(error, x);
    *stackOrElement = out.Count() ? out.Release() : 0;
  } else {
    *stackOrElement = element;
  }
  return c.Success(error);
}

// Reverse lookup of gt3weg: walks the TTRS of the solid that holds the element and returns the
// first whose reference elements contain it. An element of another type, one without a solid, or
// one that no TTRS refers to gives 0 with success.
int32_t t3gxseg(const int32_t* model, const int32_t* egr, int32_t* ttrs, int32_t* error)
{
  Context c("T3GXSEG ");
  *ttrs = 0;
  ElementType t;
  if (int32_t e = TypeOf(model, *egr, t)) return c.Platform(error, e);
  // The order matters, since the first match ends the search: an element of type 4 referred to by
  // TTRS found under choices 1 and 4 yields the one under choice 1.
  std::vector<int32_t> choices;
  if (t.type == 1) choices = {1};
  else if (t.type == 2) choices = {1, 20};
  else if (t.type == 4) choices = {1, 20, 4};
  else return c.Success(error);
  int32_t solid = 0, err = 0;
  if (gt3qpe(model, egr, &solid, &err)) return c.Failure(error, err);
  if (!solid) return c.Success(error);
  for (int32_t choice : choices) {
    int32_t cursor = 0, next = 0, end = 0;
    for (;;) {
      if (gt3sss(model, &solid, &choice, &cursor, &next, &end, &err)) return c.Failure(error, err);
      if (end || !next) break;
      cursor = next;
      // Both flags 0 ask gt3weg for a complete new stack, including the additional targets. It is
      // owned here and must be freed for each TTRS tried.
      int32_t firstOnly = 0, keep = 0, stack = 0, kind = 0;
      if (gt3weg(model, &next, &firstOnly, &keep, &stack, &kind, &err)) return c.Failure(error, err);
      Pile owned(stack);
      if (owned.Contains(*egr)) {
        *ttrs = next;
        return c.Success(error);
      }
    }
  }
  return c.Success(error);
}

// Finds the TTRS that cover the whole selection. Candidates are scanned per choice, each one's
// content is gathered, and a candidate is kept when every selected element is in it. Compositions
// built on the kept ones are then added. An empty selection gives count 0 and stack 0.
int32_t gt3xss(const int32_t* model, const int32_t* elements, int32_t* count, int32_t* stack, int32_t* error)
{
  Context c("GT3XSS  ");
  *count = *stack = 0;
  // The handle belongs to the caller. It is wrapped only to read its values and released at once,
  // otherwise the destructor would free the caller's stack.
  Pile input(*elements);
  std::vector<int32_t> selection = input.Values();
  input.Release();
  if (selection.empty()) return c.Success(error);
  int32_t first = selection[0], walkOn = 0, start = 0, err = 0;
  ElementType ft;
  if (int32_t e = TypeOf(model, first, ft)) return c.Platform(error, e);
  // The first element alone decides what is walked. For a TTRS it is the set holding it, with the
  // scan starting at that TTRS; for other elements it is the solid from gt3qpe.
  if (IsTtrsType(ft.type)) {
    int32_t set = 0;
    gmares(model, &first, &set, &err);
    if (err) return c.Platform(error, err);
    walkOn = set;
    start = first;
  } else {
    if (gt3qpe(model, &first, &walkOn, &err)) return c.Failure(error, err == 14899 ? TpsLgvInternal : err);
  }
  std::vector<int32_t> result;
  if (walkOn) {
    for (int32_t choice : {1, 3, 4, 20}) {
      std::vector<int32_t> candidates;
      // The scan is given `start` as its cursor and answers what comes next, so the starting TTRS
      // is added by hand. This repeats for each choice; AddUnique keeps it from appearing twice in
      // the result.
      if (start) candidates.push_back(start);
      int32_t cursor = start, next = 0, end = 0;
      for (;;) {
        if (gt3sss(model, &walkOn, &choice, &cursor, &next, &end, &err)) return c.Failure(error, err);
        if (end || !next) break;
        candidates.push_back(next);
        cursor = next;
      }
      for (int32_t cand : candidates) {
        std::vector<int32_t> gathered;
        if (choice == 1) {
          if (int32_t e = Tree(model, cand, 0, gathered)) return c.Failure(error, e);
          gathered.push_back(cand);
        } else {
          // Breadth-first expansion of a composite. Plain elements are gathered, a simple TTRS
          // contributes its components directly, and other TTRS put theirs in the queue. The
          // candidate is marked as visited beforehand, so a cycle back to it is not followed.
          std::vector<int32_t> queue;
          std::set<int32_t> visited{cand};
          if (int32_t e = ComponentList(model, cand, queue)) return c.Failure(error, e);
          for (size_t i = 0; i < queue.size(); ++i) {
            if (queue.size() + gathered.size() > kMaxGathered) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
            int32_t q = queue[i];
            ElementType qt;
            if (int32_t e = TypeOf(model, q, qt)) return c.Platform(error, e);
            if (!IsTtrsType(qt.type)) {
              gathered.push_back(q);
              continue;
            }
            if (!visited.insert(q).second) continue;  // a cyclic composition is expanded once
            std::vector<int32_t> sub;
            if (int32_t e = ComponentList(model, q, sub)) return c.Failure(error, e);
            if (qt.subtype == 1) gathered.insert(gathered.end(), sub.begin(), sub.end());
            else queue.insert(queue.end(), sub.begin(), sub.end());
          }
        }
        // The count is fixed before the loop because faces are appended to `gathered` inside it;
        // only the original entries are checked for type 13. The faces let a selected face match a
        // candidate that holds its type 13 element.
        size_t n = gathered.size();
        for (size_t i = 0; i < n; ++i) {
          ElementType gt;
          if (TypeOf(model, gathered[i], gt) == 0 && gt.type == 13) {
            int32_t faces = 0;
            gsfisk(model, &gathered[i], &faces, &err);
            Pile owned(faces);
            for (int32_t f : owned.Values()) gathered.push_back(f);
          }
        }
        if (gathered.size() < selection.size()) continue;
        bool all = std::all_of(selection.begin(), selection.end(), [&](int32_t s) {
          return std::find(gathered.begin(), gathered.end(), s) != gathered.end();
        });
        if (all) AddUnique(result, cand);
      }
    }
    // The result grows while it is walked, so compositions of compositions are found too.
    // AddUnique makes this end: a TTRS already listed is not appended again.
    for (size_t i = 0; i < result.size(); ++i) {
      Pile one;
      if (int32_t e = one.Push(result[i])) return c.Platform(error, e);
      int32_t zero = 0, n = 0, built = 0, h = one.Handle();
      if (gt3rsp(model, &h, &zero, &n, &built, &err)) return c.Failure(error, err);
      Pile owned(built);
      for (int32_t b : owned.Values()) {
        std::vector<int32_t> comps;
        if (int32_t e = LinksOfKind(model, b, 0, 0, comps)) return c.Platform(error, e);
        // Being among the TTRS built on result[i] is not enough; result[i] must be the first
        // target of the composition's links of kind 0.
        if (!comps.empty() && comps[0] == result[i]) AddUnique(result, b);
      }
    }
  }
  Pile out;
  if (int32_t e = PushAll(out, result)) return c.Platform(error, e);
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

int32_t gt3xtf(const int32_t* model, const int32_t* ttrs, int32_t* count, int32_t* stack, int32_t* error)
{
  Context c("GT3XTF  ");
  *count = *stack = 0;
  std::vector<int32_t> tols;
  if (int32_t e = Tolerances(model, *ttrs, tols)) return c.Platform(error, e);
  Pile out;
  if (int32_t e = PushAll(out, tols)) return c.Platform(error, e);
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// Replaces an element by the face gsfaed finds for it. An element not handled, or one without a
// face, gives 0 and success, so callers go on with the original element.
int32_t gt3xte(const int32_t* model, const int32_t* element, int32_t* face, int32_t* code, int32_t* error)
{
  Context c("GT3XTE  ");
  *face = *code = 0;
  ElementType t;
  if (int32_t e = TypeOf(model, *element, t)) return c.Platform(error, e);
  bool handled = t.type == 24 || t.subtype == 2 || t.subtype == 3 || (t.subtype >= 20 && t.subtype <= 23);
  if (!handled) return c.Success(error);
  int32_t found = 0, err = 0;
  if (gsfaed(model, element, &found, &err)) return c.Platform(error, err);
  if (found) {
    *face = found;
    *code = 12;
  }
  return c.Success(error);
}

// Returns two parallel stacks, datums and their positions. Each push to one must be matched by a
// push to the other, or a datum would be read with the wrong position.
int32_t gt3xtr(const int32_t* model, const int32_t* ttrs, int32_t* count, int32_t* datums, int32_t* ranks,
               int32_t* error)
{
  Context c("GT3XTR  ");
  *count = *datums = *ranks = 0;
  ElementType t;
  if (int32_t e = TypeOf(model, *ttrs, t)) return c.Platform(error, e);
  if (!IsTtrsType(t.type) || !IsTtrsSubtype(t.subtype)) return c.Failure(error, TpsLgvWrongElement);
  Pile rankStack, datumStack;
  if (int32_t e = rankStack.Create()) return c.Platform(error, e);
  int32_t err = 0;
  // For these subtypes gt3rts delivers the finished stack and the positions are simply 1 to n.
  // Subtypes 21 to 23 need the work below, because one reference can contribute two datums.
  if (t.subtype == 1 || t.subtype == 3 || t.subtype == 4 || t.subtype == 20) {
    int32_t family = 1, choice = 10, build = 1, n = 0, stack = 0;
    if (gt3rts(model, ttrs, &family, &choice, &build, &n, &stack, &err)) return c.Failure(error, err);
    Pile owned(stack);
    for (int32_t i = 1; i <= n; ++i)
      if (int32_t e = rankStack.Push(i)) return c.Platform(error, e);
    *count = n;
    *datums = owned.Release();
    *ranks = rankStack.Release();
    return c.Success(error);
  }
  int32_t family = 1, choice = 2, build = 0, n = 0, none = 0;
  if (gt3rts(model, ttrs, &family, &choice, &build, &n, &none, &err)) return c.Failure(error, err);
  Pile noneOwned(none);
  // The call above only counts. Without any result the outputs stay 0 and the references are not
  // read.
  if (n == 0) return c.Success(error);
  int32_t dcount = 0, refs[3] = {}, intermediate = 0;
  if (gt3rrf(model, ttrs, &dcount, refs, &intermediate, &err)) return c.Failure(error, err);
  for (int32_t i = 0; i < std::min(dcount, int32_t(3)); ++i) {
    int32_t d = refs[i];
    std::vector<std::pair<int32_t, int32_t>> contributed;  // (TTRS, position)
    Class k;
    if (int32_t e = Classify(model, d, k)) return c.Failure(error, e);
    if (k.category == 2 && k.rank == 2) {
      std::vector<int32_t> comps;
      if (int32_t e = ComponentList(model, d, comps)) return c.Failure(error, e);
      // True only when the reference and its first two components all have class 3 or 5. Then the
      // components take different positions: for the first reference (i = 0) the first component
      // gets 2 and the second gets 1. Otherwise both get 1.
      bool bump = k.cls == 3 || k.cls == 5;
      for (size_t j = 0; j < comps.size() && j < 2; ++j) {
        Class ck;
        if (int32_t e = Classify(model, comps[j], ck)) return c.Failure(error, e);
        if (ck.cls != 3 && ck.cls != 5) bump = false;
      }
      for (size_t j = 0; j < comps.size() && j < 2; ++j) {
        bool lastOfThem = j + 1 == std::min<size_t>(comps.size(), 2);
        contributed.push_back({comps[j], (bump && !lastOfThem) ? i + 2 : i + 1});
      }
    } else {
      contributed.push_back({d, i + 1});
    }
    for (const auto& [tt, position] : contributed) {
      int32_t f = 1, ch = 1, b = 1, m = 0, st = 0;
      if (gt3rts(model, &tt, &f, &ch, &b, &m, &st, &err)) return c.Failure(error, err);
      Pile owned(st);
      // A TTRS without a datum is passed over, but the others keep their positions, so the numbers
      // can have gaps.
      if (owned.Count() == 0) continue;
      if (int32_t e = datumStack.Push(owned.At(1))) return c.Platform(error, e);
      if (int32_t e = rankStack.Push(position)) return c.Platform(error, e);
    }
  }
  *count = datumStack.Count();
  *datums = datumStack.Release();
  *ranks = rankStack.Release();
  return c.Success(error);
}

// Tolerances for one picked element: the element is exchanged for its face if it has one, gt3xss
// finds the covering TTRS, and their tolerance satellites are joined in that order.
int32_t gt3xx3(const int32_t* model, const int32_t* element, int32_t* count, int32_t* stack, int32_t* error)
{
  Context c("GT3XX3  ");
  *count = *stack = 0;
  int32_t e = *element, err = 0;
  ElementType t;
  if (int32_t x = TypeOf(model, e, t)) return c.Platform(error, x);
  if (t.detail == 0) {
    int32_t face = 0, code = 0;
    if (gt3xte(model, &e, &face, &code, &err)) return c.Failure(error, err);
    if (face) e = face;
  }
  Pile one;
  if (int32_t x = one.Push(e)) return c.Platform(error, x);
  int32_t n = 0, found = 0, h = one.Handle();
  if (gt3xss(model, &h, &n, &found, &err)) return c.Failure(error, err);
  Pile owned(found);
  std::vector<int32_t> tols;
  for (int32_t tt : owned.Values())
    if (int32_t x = Tolerances(model, tt, tols)) return c.Platform(error, x);
  Pile out;
  if (int32_t x = PushAll(out, tols)) return c.Platform(error, x);
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// Full query for a selection, in four stacks: covering TTRS, elements added to the selection,
// reference elements and tolerances. The selection stays with the caller; the results are released
// to the caller only at the end, so an earlier failure frees them and leaves the outputs 0.
int32_t gt3xqe(const int32_t* model, const int32_t* selection, int32_t* ttrsCount, int32_t* ttrs,
               int32_t* extraCount, int32_t* extra, int32_t* egrCount, int32_t* egr, int32_t* tolCount,
               int32_t* tolerances, int32_t* error)
{
  Context c("GT3XQE  ");
  *ttrsCount = *ttrs = *extraCount = *extra = *egrCount = *egr = *tolCount = *tolerances = 0;
  Pile input(*selection);
  std::vector<int32_t> selected = input.Values();
  input.Release();
  // `working` is what gt3xss searches for; `extras` holds only those entries that the caller had
  // not selected, such as a face that replaced a picked element.
  std::vector<int32_t> working, extras;
  int32_t err = 0;
  for (int32_t s : selected) {
    ElementType t;
    if (int32_t e = TypeOf(model, s, t)) return c.Platform(error, e);
    int32_t element = s;
    if (t.detail == 0) {
      int32_t face = 0, code = 0;
      if (gt3xte(model, &s, &face, &code, &err)) return c.Failure(error, err);
      if (face) element = face;
    }
    ElementType et;
    if (int32_t e = TypeOf(model, element, et)) return c.Platform(error, e);
    if (IsTtrsType(et.type)) {
      std::vector<int32_t> simple;
      if (int32_t e = Tree(model, element, et.subtype == 1 ? 21 : 1, simple)) return c.Failure(error, e);
      for (int32_t x : simple) {
        AddUnique(working, x);
        if (std::find(selected.begin(), selected.end(), x) == selected.end()) AddUnique(extras, x);
      }
    } else {
      AddUnique(working, element);
      if (std::find(selected.begin(), selected.end(), element) == selected.end()) AddUnique(extras, element);
    }
  }
  Pile work;
  if (int32_t e = PushAll(work, working)) return c.Platform(error, e);
  int32_t n = 0, found = 0, h = work.Handle();
  // An empty selection leaves the handle 0, and the search is skipped; all four counts are then
  // expected to describe empty stacks.
  if (h && gt3xss(model, &h, &n, &found, &err)) return c.Failure(error, err);
  Pile ttrsOut(found), extraOut, egrOut, tolOut;
  if (int32_t e = PushAll(extraOut, extras)) return c.Platform(error, e);
  for (int32_t tt : ttrsOut.Values()) {
    std::vector<int32_t> tols;
    if (int32_t e = Tolerances(model, tt, tols)) return c.Platform(error, e);
    if (int32_t e = PushAll(tolOut, tols)) return c.Platform(error, e);
    // Reference elements are collected from simple TTRS only, while tolerances come from every
    // covering TTRS. Elements shared by several simple TTRS are pushed once for each.
    if (IsSimpleTtrs(model, tt)) {
      int32_t firstOnly = 0, keep = 0, stack = 0, kind = 0;
      if (gt3weg(model, &tt, &firstOnly, &keep, &stack, &kind, &err)) return c.Failure(error, err);
      Pile owned(stack);
      if (int32_t e = PushAll(egrOut, owned.Values())) return c.Platform(error, e);
    }
  }
  *ttrsCount = ttrsOut.Count();
  *extraCount = extraOut.Count();
  *egrCount = egrOut.Count();
  *tolCount = tolOut.Count();
  *ttrs = ttrsOut.Release();
  *extra = extraOut.Release();
  *egr = egrOut.Release();
  *tolerances = tolOut.Release();
  return c.Success(error);
}

}  // extern "C"
