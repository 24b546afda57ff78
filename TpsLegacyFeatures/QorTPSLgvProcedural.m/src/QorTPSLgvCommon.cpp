/*
 * Shared groundwork for the legacy tolerancing routines: opening and closing a routine, turning
 * platform codes into its own, and reading records, links and satellites. A routine builds a
 * Context and then leaves through exactly one of Success, Failure or Platform, since each of these
 * closes what the constructor opened. The diagnostic text and parameters go into the global
 * gmacer, which each new Context resets. The reading helpers return the raw platform code, with 0
 * for success, and leave it to the routine to pass that code to Platform. Pile wraps a platform
 * stack of element numbers behind a handle that is 0 while no stack exists.
 */
#include "QorTPSLgvCommon.h"

#include <algorithm>
#include <cstdlib>

#include "LegacyModel/LgvStore.h"

namespace TpsLgv {

namespace {

// The field has a fixed length and no terminator: it is blanked first so that no rest of a longer
// text remains, and a text that is too long is cut.
void SetDiagnostic(const char* text)
{
  std::memset(gmacer.text, ' ', sizeof gmacer.text);
  std::memcpy(gmacer.text, text, std::min(std::strlen(text), sizeof gmacer.text));
}

}  // namespace

Context::Context(const char* name) : name_(name)
{
  giuope(name_.data(), int32_t(name_.size()));
  std::memset(gmacer.name, ' ', sizeof gmacer.name);
  std::memcpy(gmacer.name, name_.data(), std::min(name_.size(), sizeof gmacer.name));
  gmacer.intCount = gmacer.realCount = gmacer.textCount = 0;
  SetDiagnostic("AUCUN");
}

int32_t Context::Success(int32_t* error)
{
  *error = 0;
  int32_t zero = 0;
  giuclo(&zero);
  return 0;
}

// Sets the error, has giufin derive the status, and closes the routine with 1. The returned value
// is only the low bit of that status, the bit callers test. A code of 0 is replaced, so that a
// failure never reports error 0.
int32_t Context::Failure(int32_t* error, int32_t code, const char* diagnostic)
{
  if (code == 0) code = TpsLgvNoCode;
  if (diagnostic) SetDiagnostic(diagnostic);
  *error = code;
  int32_t result = giufin(&code);
  int32_t one = 1;
  giuclo(&one);
  return result & 1;
}

// For codes that come from the platform. Allocation and internal errors bring their own
// diagnostic; the codes that MapCode passes through keep the text already set.
int32_t Context::Platform(int32_t* error, int32_t code)
{
  int32_t mapped = MapCode(code);
  if (mapped == TpsLgvAllocation) return Failure(error, mapped, "IMPOSSIBLE ALLOCATION");
  if (mapped == TpsLgvInternal) return Failure(error, mapped, "TOLERANCING INTERNAL ERROR");
  return Failure(error, mapped);
}

// Replaces the parameters of the message; values after the eighth are dropped.
void Context::Params(std::initializer_list<int32_t> ints)
{
  gmacer.intCount = 0;
  for (int32_t v : ints)
    if (gmacer.intCount < 8) gmacer.ints[gmacer.intCount++] = v;
}

// Lists the same codes that MapCode turns into TpsLgvAllocation; a change to one has to be made in
// the other.
bool IsAllocation(int32_t code)
{
  return code == 36 || code == 198 || code == 200;
}

// Codes 1, 2, 3 and 7 pass unchanged, and 0 becomes TpsLgvNoCode. Anything not listed counts as an
// internal error, so 5 gives TpsLgvInternal.
int32_t MapCode(int32_t code)
{
  switch (code) {
    case 0: return TpsLgvNoCode;
    case 1: case 2: case 3: case 7: return code;
    case 36: case 198: case 200: return TpsLgvAllocation;
    default: return TpsLgvInternal;
  }
}

int32_t Declare()
{
  int32_t error = 0;
  gmuppl("TOLERANC", &error, 8);
  return error;
}

int32_t TypeOf(const int32_t* model, int32_t element, ElementType& t)
{
  int32_t error = 0;
  girtps(model, &element, &t.type, &t.subtype, &t.detail, &error);
  return error;
}

bool IsTtrsType(int32_t type)
{
  return type == 130 || type == 40;
}

bool IsTtrsSubtype(int32_t subtype)
{
  return subtype == 1 || subtype == 3 || subtype == 4 || (subtype >= 20 && subtype <= 23);
}

int32_t ReadRecord(const int32_t* model, int32_t element, int32_t record, Record& r)
{
  r = Record();
  std::memset(r.words, ' ', sizeof r.words);
  // These go in as the capacities of the four arrays, so they must not exceed the sizes declared
  // in Record.
  r.ni = 16, r.ns = 8, r.nr = 8, r.nw = 32;
  int32_t error = 0;
  gmdrdv(model, &element, &record, &r.exists, &r.ni, r.ints, &r.ns, r.singles, &r.nr, r.reals, &r.nw, r.words,
         &error, 8);
  // After an error the record is reset, so callers that ignore the code see an empty record with
  // blank words and not a partial one.
  if (error) r = Record(), std::memset(r.words, ' ', sizeof r.words);
  return error;
}

int32_t RecordExists(const int32_t* model, int32_t element, int32_t record, int32_t& exists)
{
  int32_t ni, ns, nr, nw, error = 0;
  gmdrdl(model, &element, &record, &exists, &ni, &ns, &nr, &nw, &error);
  return error;
}

// Gives up any stack held before, so the old handle is not lost. The entry length of 4 is the size
// of one element number.
int32_t Pile::Create()
{
  Free();
  int32_t length = 4, error = 0;
  gusini(&length, &h_, &error);
  return error;
}

// The stack is created at the first push, so an unused Pile costs nothing.
int32_t Pile::Push(int32_t element)
{
  int32_t error = 0;
  if (!h_ && (error = Create())) return error;
  int32_t count = 0;
  guspus(&h_, &element, &count, &error);
  return error;
}

int32_t Pile::Count() const
{
  if (!h_) return 0;
  int32_t length = 0, count = 0, error = 0;
  gusinf(&h_, &length, &count, &error);
  return count;
}

// Positions count from 1. A missing stack or a failed read gives 0, which cannot be told apart
// from a stored 0.
int32_t Pile::At(int32_t index) const
{
  int32_t value = 0, error = 0;
  if (h_) gusrea(&h_, &index, &value, &error);
  return value;
}

bool Pile::Contains(int32_t element) const
{
  int32_t n = Count();
  for (int32_t i = 1; i <= n; ++i)
    if (At(i) == element) return true;
  return false;
}

std::vector<int32_t> Pile::Values() const
{
  std::vector<int32_t> out;
  int32_t n = Count();
  for (int32_t i = 1; i <= n; ++i) out.push_back(At(i));
  return out;
}

// Setting the handle back to 0 makes a second call do nothing.
void Pile::Free()
{
  if (h_) {
    int32_t error = 0;
    gusend(&h_, &error);
    h_ = 0;
  }
}

// Collects the targets of links whose kind lies between lowest and highest, both included, in
// chain order. After an error the vector may hold the targets found so far.
int32_t LinksOfKind(const int32_t* model, int32_t element, int32_t lowest, int32_t highest, std::vector<int32_t>& targets)
{
  targets.clear();
  // The uwl calls below take no model, so it has to be announced here first.
  giuchg(model);
  int32_t mode = 1, cursor = 0, target = 0, next = 0, end = 0, error = 0;
  for (;;) {
    uwlsca(&mode, &element, &cursor, &target, &next, &end, &error);
    // The end of the chain arrives as an error code. It is the normal way out, so it is passed to
    // guedis and reported as success.
    if (error == LgvNoMoreLinks) {
      int32_t zero = 0;
      guedis(&error, &zero);
      return 0;
    }
    if (error) return error;
    int32_t kind = 0, attr = 5, pos = 0;
    uwlxxx(&mode, &element, &attr, &next, &pos, &kind, &error);
    if (error) return error;
    if (kind >= lowest && kind <= highest) targets.push_back(target);
    cursor = next;
  }
}

// The target is 0 both after an error and when no link of the kind exists; only the return value
// tells them apart.
int32_t FirstLinkTarget(const int32_t* model, int32_t element, int32_t kind, int32_t& target)
{
  std::vector<int32_t> targets;
  target = 0;
  int32_t error = LinksOfKind(model, element, kind, kind, targets);
  if (!error && !targets.empty()) target = targets.front();
  return error;
}

// Follows the chain of satellites from the element, each one serving as the cursor for the next.
// Only positive codes count as errors.
int32_t Satellites(const int32_t* model, int32_t element, std::vector<int32_t>& out)
{
  out.clear();
  int32_t cursor = 0, next = 0, end = 0, error = 0;
  for (;;) {
    tpsg7lsnx(model, &element, &cursor, &next, &end, &error);
    if (error > 0) return error;
    if (end || next == 0) return 0;
    // A satellite met twice means that the chain runs in a circle; without this test the loop
    // would not end.
    if (std::find(out.begin(), out.end(), next) != out.end()) return 0;
    out.push_back(next);
    cursor = next;
  }
}

int32_t ReadEntry(const int32_t* model, int32_t satellite, Entry& e)
{
  char name[80];
  int32_t length = 0, error = 0;
  e = Entry();
  tpsg7lsgt(model, &satellite, &length, name, &e.record, &e.second, &e.owner, &error, int32_t(sizeof name));
  // The length is limited to the buffer, so a negative or oversized value cannot read outside it.
  e.name.assign(name, size_t(std::clamp(length, 0, int32_t(sizeof name))));
  return error;
}

// Finds the first tolerancing satellite of the owner with the given record number. None found is a
// success with satellite 0, so callers must test both.
int32_t SatelliteOfRecord(const int32_t* model, int32_t owner, int32_t record, int32_t& satellite)
{
  satellite = 0;
  std::vector<int32_t> sats;
  if (int32_t e = Satellites(model, owner, sats)) return e;
  for (int32_t s : sats) {
    Entry en;
    ReadEntry(model, s, en);
    if (en.IsTolerancing() && en.record == record) {
      satellite = s;
      break;
    }
  }
  return 0;
}

// The integer division groups records by 200 starting at 401, and the groups are then renumbered
// around the third one. Record 1001 gives u = 3 and family 1, and 1201 gives 2; going down, 801
// gives 6, 601 gives 7 and 401 gives 8.
int32_t FamilyOf(int32_t record)
{
  int32_t u = (record - 401) / 200;
  return u - 2 > 0 ? u - 2 : std::abs(u - 2) + 6;
}

void Blank(char* text, int32_t length)
{
  if (text && length > 0) std::memset(text, ' ', size_t(length));
}

}  // namespace TpsLgv
