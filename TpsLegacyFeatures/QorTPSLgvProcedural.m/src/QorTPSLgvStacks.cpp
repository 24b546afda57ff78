// Element stack routines and legacy geometry: faces of a surface, surfaces of a solid, ends of a path.
#include <algorithm>
#include <vector>

#include "QorTPSLgvCommon.h"

using namespace TpsLgv;

extern "C" {

// Copies the elements of source to target one at a time through a single buffer, counting from 1.
// A source of 0 is taken as empty and succeeds. The first failing read or push ends the loop, and
// what was pushed before it is not taken back.
int32_t asgusc(const int32_t* source, const int32_t* target, int32_t* error)
{
  *error = 0;
  if (*source == 0) return 0;
  int32_t length = 0, count = 0;
  if (gusinf(source, &length, &count, error)) return 1;
  // Elements of up to 80 bytes fit the local array; longer ones need a block from giall1, which
  // has to go back through giares.
  uint8_t fixed[80];
  uint8_t* buffer = fixed;
  if (length > 80) {
    if (giall1(&length, &buffer, error)) return 1;
  }
  int32_t pushed = 0;
  for (int32_t i = 1; i <= count && !*error; ++i) {
    if (!gusrea(source, &i, buffer, error)) guspus(target, buffer, &pushed, error);
  }
  if (buffer != fixed) giares(buffer);
  return *error ? 1 : 0;
}

// Linear search on the first four bytes of each element: with entries 5, 9, 9 and element 9 the
// position becomes 2. Finding nothing is a success with position 0, so callers must test the
// position as well as the result.
int32_t asguss(const int32_t* stack, const int32_t* element, int32_t* position, int32_t* error)
{
  Context c("ASGUSS  ");
  *position = 0;
  int32_t length = 0, count = 0;
  if (infpil(stack, &length, &count) != 0) {
    c.Params({*stack});
    return c.Failure(error, LgvUnknownStack, "PILE INEXISTANTE");
  }
  // entry holds 12 bytes and the comparison reads 4, so other lengths are refused before the first
  // read.
  if (length > 12 || length < 4) return c.Failure(error, 14848, "LONGUEUR D ELEMENT <> 4");
  uint8_t entry[12];
  for (int32_t i = 1; i <= count; ++i) {
    if (int32_t e = lecpil(stack, &i, entry)) return c.Platform(error, e);
    int32_t first = 0;
    std::memcpy(&first, entry, 4);
    if (first == *element) {
      *position = i;
      break;
    }
  }
  return c.Success(error);
}

// Pushes element unless asguss already finds it. In that case count keeps the size read by gusinf;
// otherwise guspus receives it.
int32_t asgusp(const int32_t* stack, const int32_t* element, int32_t* count, int32_t* error)
{
  int32_t length = 0;
  *error = 0;
  if (gusinf(stack, &length, count, error)) return 1;
  if (*count != 0) {
    int32_t position = 0;
    if (asguss(stack, element, &position, error)) return 1;
    if (position) return 0;
  }
  return guspus(stack, element, count, error) & 1;
}

int32_t solsurf(const int32_t* solid, int32_t* surface, int32_t* count)
{
  *surface = *count = 0;
  int32_t mode = 1, surfaces = 0, second = 0, error = 0;
  int32_t rc = solepa(solid, &mode, &surfaces, &second, count);
  Pile a(surfaces), b(second);
  if (rc) {
    *count = 0;
    return rc;
  }
  if (a.Count() > 0) *surface = a.At(1);
  (void)error;
  return 0;
}

// Cuts each support from girkrs with the surface from solsurf and joins the resulting faces. The
// result is 0 on failure too, so callers see a failure only as stack and count left at 0; both are
// set at the very end, which keeps partial lists inside.
int32_t facsurf2(const int32_t* element, int32_t* stack, int32_t* count)
{
  *stack = *count = 0;
  int32_t mode = 1, supports = 0, n = 0;
  if (girkrs(element, &mode, &supports, &n)) return 0;
  Pile owned(supports);
  int32_t surface = 0, surfaces = 0;
  if (solsurf(element, &surface, &surfaces)) return 0;
  Pile out;
  if (out.Create()) return 0;
  for (int32_t support : owned.Values()) {
    int32_t faces = 0;
    if (soitbr(&support, &surface, &faces)) return 0;
    Pile cut(faces);
    for (int32_t f : cut.Values())
      if (out.Push(f)) return 0;
  }
  *count = out.Count();
  *stack = out.Release();
  return 0;
}

int32_t girpth(const int32_t* model, const int32_t* element, int32_t* first, int32_t* last, double* pathData,
               int32_t* error)
{
  Context c("GIRPTH  ");
  *first = *last = 0;
  pathData[0] = pathData[1] = pathData[2] = 0.0;
  int32_t printState = 0;
  lauprt(&printState);
  lprton();
  // Printing is switched on for the duration of the routine, so returns go through finish, which
  // switches it off again if it was off at entry.
  auto finish = [&](int32_t code) {
    if (printState == 0) lprtoff();
    return code ? c.Failure(error, code) : c.Success(error);
  };
  giuchg(model);
  int32_t type = 0, subtype = 0, reference = 0, err = 0;
  if (giucnv(element, &type, &subtype, &reference, &err)) return finish(MapCode(err));
  if (type != 36) {
    c.Params({*element, type, subtype});
    return finish(LgvWrongType);
  }
  int32_t n = 0;
  lecnpa(element, &n);
  if (n <= 0) {
    if (lecpts(element, pathData)) return finish(TpsLgvNoCode);
    *first = -1;
    return finish(0);
  }
  int32_t path = 0;
  if (int32_t e = lecpth(element, &path)) return finish(MapCode(e));
  int32_t entry[2] = {0, 0}, index = 1, entryType = 0;
  int32_t code = lecpa2(&path, &index, entry);
  if (!code) {
    lectyp(entry, &entryType);
    if (entryType != 28) *first = -1;
    else giurec(entry, first);
    // entry follows the last element read. The walk goes on over types 28 and 0 and stops after
    // the first other type, at n, or when a read fails, so last comes from the element reached by
    // then.
    while (index < n) {
      int32_t following[2], followingType = 0, at = index + 1;
      if (lecpa2(&path, &at, following)) break;
      lectyp(following, &followingType);
      std::memcpy(entry, following, sizeof entry);
      index = at;
      if (followingType != 28 && followingType != 0) break;
    }
    giurec(entry, last);
  }
  finpil(&path);
  return finish(code ? MapCode(code) : 0);
}

}  // extern "C"
