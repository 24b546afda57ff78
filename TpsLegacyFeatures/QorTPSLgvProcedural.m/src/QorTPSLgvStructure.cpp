// TTRS structure, walks over tolerancing sets and tolerance queries.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

namespace {

// The cycle check makes a walk end but does not bound its size, because a component reached by two
// routes is listed twice. With a doubling at each level, 16 levels hold 65535 entries and 17 hold
// 131071, which is over the limit.
const size_t kMaxWalk = 100000;  // entries of one TTRS tree walk

// An element whose type cannot be read counts as not simple; the error code is dropped.
bool IsSimple(const int32_t* model, int32_t element)
{
  ElementType t;
  return TypeOf(model, element, t) == 0 && IsTtrsType(t.type) && t.subtype == 1;
}

bool IsTtrs(const int32_t* model, int32_t element)
{
  ElementType t;
  return TypeOf(model, element, t) == 0 && IsTtrsType(t.type);
}

int32_t Mark(const int32_t* model, int32_t element, int32_t& mark)
{
  int32_t error = 0;
  gt3rmk(model, &element, &mark, &error);
  return error;
}

// Targets of kind-0 links (components) in link order.
int32_t Components(const int32_t* model, int32_t element, std::vector<int32_t>& out)
{
  return LinksOfKind(model, element, 0, 0, out);
}

// True when the composition under `root` (kind-0 links between TTRS that are not simple) has a cycle.
int32_t HasCycle(const int32_t* model, int32_t root, bool& cyclic)
{
  // Depth-first search with an explicit stack instead of recursion. path holds the elements still
  // open, done those fully explored. With A to B to A, the second A is found in path and is a
  // cycle. With A to B and C, and both to D, D is already in done when C reaches it, so it is
  // neither a cycle nor explored again.
  cyclic = false;
  std::set<int32_t> done, path;
  std::vector<std::pair<int32_t, size_t>> stack;
  std::vector<std::vector<int32_t>> children;
  auto enter = [&](int32_t e) -> int32_t {
    std::vector<int32_t> c;
    // Simple TTRS and other elements get an empty child list and so end their branch.
    if (IsTtrs(model, e) && !IsSimple(model, e))
      if (int32_t err = Components(model, e, c)) return err;
    stack.push_back({e, 0});
    children.push_back(std::move(c));
    path.insert(e);
    return 0;
  };
  if (int32_t err = enter(root)) return err;
  while (!stack.empty()) {
    auto& [e, i] = stack.back();
    if (i < children.back().size()) {
      // The index moves on before enter is called: enter pushes to stack, which can reallocate and
      // leave e and i dangling.
      int32_t child = children.back()[i++];
      if (path.count(child)) {
        cyclic = true;
        return 0;
      }
      if (!done.count(child))
        if (int32_t err = enter(child)) return err;
    } else {
      // e refers into the top of stack, so both sets are updated before the pop.
      path.erase(e);
      done.insert(e);
      stack.pop_back();
      children.pop_back();
    }
  }
  return 0;
}

// Lists the direct components of a TTRS, one level deep. componentKind is 0 for an empty list, 1
// when the listed components are all simple and 2 when at least one is not. A simple TTRS is
// handed to gt3rcs with mode 0, which yields its geometry and leaves componentKind at 0.
int32_t ComponentsOf(const char* name, bool skipMarked, const int32_t* model, const int32_t* ttrs,
                     int32_t* componentKind, int32_t* count, int32_t* stack, int32_t* error)
{
  Context c(name);
  *componentKind = *count = *stack = 0;
  if (int32_t e = Declare()) return c.Platform(error, e);
  ElementType t;
  if (int32_t e = TypeOf(model, *ttrs, t)) return c.Platform(error, e);
  if (!IsTtrsType(t.type)) return c.Failure(error, TpsLgvWrongElement);
  if (t.subtype == 1) {
    int32_t mode = 0, err = 0;
    if (gt3rcs(model, ttrs, &mode, count, stack, &err)) return c.Failure(error, err);
    return c.Success(error);
  }
  if (!IsTtrsSubtype(t.subtype)) return c.Failure(error, TpsLgvWrongElement);
  std::vector<int32_t> targets;
  if (int32_t e = Components(model, *ttrs, targets)) return c.Platform(error, e);
  Pile out;
  bool allSimple = true;
  for (int32_t target : targets) {
    if (skipMarked) {
      int32_t mark = 0;
      if (int32_t e = Mark(model, target, mark)) return c.Platform(error, e);
      // A skipped component has no influence on componentKind either.
      if (mark == 1) continue;
    }
    if (int32_t e = out.Push(target)) return c.Platform(error, e);
    if (!IsSimple(model, target)) allSimple = false;
  }
  *count = out.Count();
  if (*count) *componentKind = allSimple ? 1 : 2;
  *stack = out.Release();
  return c.Success(error);
}

}  // namespace

extern "C" {

int32_t gt3rps(const int32_t* model, const int32_t* ttrs, int32_t* componentKind, int32_t* count, int32_t* stack,
               int32_t* error)
{
  return ComponentsOf("GT3RPS  ", true, model, ttrs, componentKind, count, stack, error);
}

int32_t gt3rps1(const int32_t* model, const int32_t* ttrs, int32_t* componentKind, int32_t* count, int32_t* stack,
                int32_t* error)
{
  return ComponentsOf("GT3RPS1 GT3RPS  ", false, model, ttrs, componentKind, count, stack, error);
}

// Walks the whole tree below ttrs; the mode selects what is returned. Take a root T with
// components A and s3, where A is composite with simple components s1 and s2. Mode 21 gives T, A,
// s3, s1, s2; mode 2 gives A; mode 1 gives s3, s1, s2; mode 0 gives the components of s3, s1 and
// s2 in that order.
int32_t gt3rcs(const int32_t* model, const int32_t* ttrs, const int32_t* mode, int32_t* count, int32_t* stack,
               int32_t* error)
{
  Context c("GT3RCS  ");
  *count = *stack = 0;
  int32_t m = *mode;
  if (m != 0 && m != 1 && m != 2 && m != 21) return c.Failure(error, TpsLgvBadMode);
  if (int32_t e = Declare()) return c.Platform(error, e);
  bool cyclic = false;
  // Has to come before the walks: they keep no record of visited elements, so a cycle would make
  // them grow up to kMaxWalk.
  if (int32_t e = HasCycle(model, *ttrs, cyclic)) return c.Platform(error, e);
  if (cyclic) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
  Pile out;
  if (m == 21) {
    std::vector<int32_t> list{*ttrs};
    // list grows while it is read, which makes the walk breadth-first; the index stays valid where
    // an iterator would not.
    for (size_t i = 0; i < list.size(); ++i) {
      if (list.size() > kMaxWalk) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
      if (IsSimple(model, list[i])) continue;
      int32_t kind = 0, n = 0, components = 0, err = 0;
      if (gt3rps(model, &list[i], &kind, &n, &components, &err)) return c.Failure(error, err);
      Pile owned(components);
      for (int32_t v : owned.Values()) list.push_back(v);
    }
    for (int32_t v : list)
      if (int32_t e = out.Push(v)) return c.Platform(error, e);
  } else {
    ElementType t;
    if (int32_t e = TypeOf(model, *ttrs, t)) return c.Platform(error, e);
    if (!IsTtrsType(t.type)) return c.Failure(error, TpsLgvWrongElement);
    std::vector<int32_t> simple, work;
    if (t.subtype == 1) {
      // A simple root is its own source of geometry in mode 0, while modes 1 and 2 return an empty
      // list for it.
      if (m == 0) simple.push_back(*ttrs);
    } else {
      work.push_back(*ttrs);
      for (size_t i = 0; i < work.size(); ++i) {
        if (work.size() + simple.size() > kMaxWalk) return c.Failure(error, TpsLgvInternal, "TOLERANCING INTERNAL ERROR");
        std::vector<int32_t> targets;
        if (int32_t e = Components(model, work[i], targets)) return c.Platform(error, e);
        for (int32_t target : targets) {
          if (!IsTtrs(model, target)) continue;
          int32_t mark = 0;
          if (int32_t e = Mark(model, target, mark)) return c.Platform(error, e);
          // A marked component is dropped together with what lies below it, unless another route
          // leads there.
          if (mark == 1) continue;
          if (IsSimple(model, target)) {
            if (m != 2) simple.push_back(target);
          } else {
            work.push_back(target);
          }
        }
      }
      // The root only started the walk and is not part of its own decomposition.
      work.erase(work.begin());
    }
    std::vector<int32_t> result;
    if (m == 2) {
      result = work;
    } else if (m == 1) {
      result = simple;
    } else {
      for (int32_t s : simple) {
        std::vector<int32_t> geometry;
        if (int32_t e = Components(model, s, geometry)) return c.Platform(error, e);
        result.insert(result.end(), geometry.begin(), geometry.end());
      }
    }
    for (int32_t v : result)
      if (int32_t e = out.Push(v)) return c.Platform(error, e);
  }
  *count = out.Count();
  *stack = out.Release();
  return c.Success(error);
}

// Puts the components of a TTRS in datum order. intermediate is set only when a nested TTRS had to
// be opened to get three datums; in the other cases it stays 0.
int32_t gt3rrf(const int32_t* model, const int32_t* ttrs, int32_t* count, int32_t* datums, int32_t* intermediate,
               int32_t* error)
{
  Context c("GT3RRF  ");
  *count = 0;
  datums[0] = datums[1] = datums[2] = 0;
  *intermediate = 0;
  int32_t cls, category, rank, composition, status, err = 0;
  if (gt3rcl(model, ttrs, &cls, &category, &rank, &composition, &status, &err)) return c.Failure(error, err);
  ElementType t;
  TypeOf(model, *ttrs, t);
  // Category 2 is expressed through its rank, so rank 1 becomes 21 and rank 3 becomes 23. Anything
  // other than these two values is its own single datum.
  int32_t subtype = category == 2 ? 20 + rank : t.subtype;
  if (subtype != 21 && subtype != 23) {
    *count = 1;
    datums[0] = *ttrs;
    return c.Success(error);
  }
  int32_t kind = 0, n = 0, stack = 0;
  if (gt3rps(model, ttrs, &kind, &n, &stack, &err)) return c.Failure(error, err);
  Pile components(stack);
  std::vector<int32_t> comp = components.Values();
  if (kind == 1 || n == 3) {
    *count = std::min(n, int32_t(3));
    for (int32_t i = 0; i < *count; ++i) datums[i] = comp[size_t(i)];
    // Components a, b of a 21 come out as b, a; a third one keeps its place.
    if (subtype == 21 && n >= 2) std::swap(datums[0], datums[1]);
    return c.Success(error);
  }
  if (n < 2) {
    *count = n;
    if (n == 1) datums[0] = comp[0];
    return c.Success(error);
  }
  int32_t c1 = comp[0], c2 = comp[1];
  int32_t cls2, cat2, rank2, comp2, st2;
  if (gt3rcl(model, &c2, &cls2, &cat2, &rank2, &comp2, &st2, &err)) return c.Failure(error, err);
  bool c2IsTtr1 = cat2 == 2 && rank2 == 1;
  // For 23 the nested TTRS may be either component. If it is the first, the two are swapped so
  // that the code below finds it in c2. For 21 only the second component is looked at.
  if (subtype == 23) {
    int32_t cls1, cat1, rank1, comp1, st1;
    if (gt3rcl(model, &c1, &cls1, &cat1, &rank1, &comp1, &st1, &err)) return c.Failure(error, err);
    if (cat1 == 2 && rank1 == 1) {
      std::swap(c1, c2);
      c2IsTtr1 = true;
    }
  }
  if (!c2IsTtr1) {
    *count = 2;
    datums[0] = c2;
    datums[1] = c1;
    return c.Success(error);
  }
  int32_t kind2 = 0, n2 = 0, stack2 = 0;
  if (gt3rps(model, &c2, &kind2, &n2, &stack2, &err)) return c.Failure(error, err);
  Pile inner(stack2);
  *count = 3;
  // The inner pair is reversed and the outer component comes last. For a 23 with components P and
  // S, where P is the nested TTRS of a and b, the swap makes c2 P and c1 S, and the datums are b,
  // a, S with P as intermediate. count is 3 even if P has fewer than two components; the missing
  // places hold 0.
  datums[0] = n2 >= 2 ? inner.At(2) : 0;
  datums[1] = n2 >= 1 ? inner.At(1) : 0;
  datums[2] = c1;
  *intermediate = c2;
  return c.Success(error);
}

}  // extern "C"
