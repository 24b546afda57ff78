// Procedural routines of the legacy-model store.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LegacyModel/LgvStore.h"

using Lgv::Element;
using Lgv::Model;
using Lgv::Session;

namespace {

// Session state outlives a single call: the current model, stacks, buffers, declared applications
// and pendingError persist here between routines, so what one routine returns can depend on the
// calls made before it.
Session& S()
{
  return Session::Get();
}

// Returns 1, not the code, so a routine can end with `return Fail(error, code)` and give its
// caller a plain failure flag. The code goes to `error`, which may be null, and also to the
// session's pendingError, where it stays until guedis clears it or a later failure overwrites it.
int32_t Fail(int32_t* error, int32_t code)
{
  if (error) *error = code;
  S().pendingError = code;
  return 1;
}

// Leaves pendingError alone, so a success after a failure does not erase the earlier code.
int32_t Ok(int32_t* error)
{
  if (error) *error = 0;
  return 0;
}

// Model and element of a call, or the failure code (1 no model, 2 unknown element, injected code).
int32_t Locate(const char* routine, const int32_t* model, const int32_t* element, Model*& m, Element*& e)
{
  // A null model pointer is passed on as number 1. Routines without a model argument mostly go
  // through CurrentModel instead, while the tcglt* routines rely on this default.
  m = S().Resolve(model ? *model : 1);
  e = nullptr;
  if (!m) return LgvNoModel;
  int32_t number = element ? *element : 0;
  // The injected code is asked for after the model test but before the element lookup, so it takes
  // precedence over LgvUnknownElement. Calls without an element ask for it with number 0.
  if (int32_t code = S().Injected(routine, number)) return code;
  // With a null element pointer the call succeeds and `e` stays null, so such callers may use only
  // `m`.
  if (element) {
    e = m->Find(number);
    if (!e) return LgvUnknownElement;
  }
  return 0;
}

Model* CurrentModel()
{
  return S().Current();
}

// Turns a fixed-length, blank-padded argument into a string. Only trailing blanks and NULs go,
// leading and inner blanks stay: "AB C  " with length 6 gives "AB C". A null pointer or a length
// of zero or less gives an empty string.
std::string FixedText(const char* text, int32_t length)
{
  if (!text || length <= 0) return {};
  std::string s(text, size_t(length));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Writes exactly `length` characters, cut or padded with blanks, and adds no terminating NUL:
// "ABC" into length 5 gives "ABC" and two blanks. Callers also pass "" to blank an output before
// they can fail.
void PutText(char* out, int32_t length, const std::string& s)
{
  if (!out || length <= 0) return;
  size_t n = std::min(size_t(length), s.size());
  std::memcpy(out, s.data(), n);
  std::memset(out + n, ' ', size_t(length) - n);
}

// New 4-byte stack holding `values` (0 when empty).
int32_t StackOf(const std::vector<int32_t>& values)
{
  if (values.empty()) return 0;
  int32_t h = S().NewStack(4);
  Session::Stack* st = S().FindStack(h);
  // The stack holds raw bytes, so the size is four times the number of values: 3 values take 12
  // bytes.
  st->data.resize(values.size() * 4);
  std::memcpy(st->data.data(), values.data(), st->data.size());
  return h;
}

bool IsTtrs(const Element& e)
{
  return e.type == 130 || e.type == 40;
}

// Shared body of giali4, gialcn and giall1, which differ only in the element type. The buffer is
// given back through giares.
template <class T>
int32_t Allocate(const char* routine, const int32_t* count, T** buffer, int32_t* error)
{
  *buffer = nullptr;
  if (int32_t c = S().Injected(routine, 0)) return Fail(error, c);
  // Both factors are widened to 64 bits before multiplying, so a large count cannot wrap:
  // 1073741824 four-byte elements ask for 4294967296 bytes, which does not fit in 32 bits.
  void* p = S().NewBuffer(int64_t(*count) * int64_t(sizeof(T)));
  if (!p) return Fail(error, LgvAllocation);
  *buffer = static_cast<T*>(p);
  return Ok(error);
}

}  // namespace

extern "C" {

// The outputs are zeroed before anything can fail, so a failed call leaves zeros and no values
// from an earlier call. Most routines below follow the same pattern.
int32_t girtps(const int32_t* model, const int32_t* element, int32_t* type, int32_t* subtype, int32_t* detail,
               int32_t* error)
{
  *type = *subtype = *detail = 0;
  Model* m;
  Element* e;
  if (int32_t code = Locate("girtps", model, element, m, e)) return Fail(error, code);
  *type = e->type;
  *subtype = e->subtype;
  *detail = e->detail;
  return Ok(error);
}

// Common start of gmdrdv and gmdrdl. A nonzero result has already been through Fail, so the caller
// returns it as it is. A missing record is no failure: the result is 0 with `r` null, and the
// caller still has to set `error` through Ok.
static int32_t ReadRecord(const char* routine, const int32_t* model, const int32_t* element, const int32_t* record,
                          const Lgv::Record*& r, int32_t* error)
{
  r = nullptr;
  Model* m;
  Element* e;
  if (int32_t code = Locate(routine, model, element, m, e)) return Fail(error, code);
  // Records can be read only after gmuppl has declared at least one application. The element is
  // checked first, so an unknown element is reported even when nothing is declared.
  if (S().declared.empty()) return Fail(error, LgvNotDeclared);
  auto it = e->records.find(*record);
  if (it != e->records.end()) r = &it->second;
  return 0;
}

// The four counts work both ways: on entry they give the capacity of each buffer, on return the
// full size of each part of the record. With 5 integers and a capacity of 3, three are copied,
// intCount becomes 5 and the call fails with LgvBadArgument, so the caller can enlarge the buffer
// and call again.
int32_t gmdrdv(const int32_t* model, const int32_t* element, const int32_t* record, int32_t* exists,
               int32_t* intCount, int32_t* ints, int32_t* singleCount, float* singles, int32_t* realCount,
               double* reals, int32_t* wordCount, char* words, int32_t* error, int32_t wordLength)
{
  // The capacities must be saved before the counts are zeroed below, since both use the same
  // variables. A negative capacity counts as 0.
  int32_t capInts = std::max(0, *intCount), capSingles = std::max(0, *singleCount);
  int32_t capReals = std::max(0, *realCount), capWords = std::max(0, *wordCount);
  *exists = 0;
  *intCount = *singleCount = *realCount = *wordCount = 0;
  const Lgv::Record* r;
  if (int32_t rc = ReadRecord("gmdrdv", model, element, record, r, error)) return rc;
  // An absent record is reported as success with `exists` 0 and all counts 0.
  if (!r) return Ok(error);
  *exists = 1;
  bool shortBuffer = false;
  // Copies what fits but reports the full size. A null target skips the copy only; the capacity
  // test still applies, so null with capacity 0 fails for any part that is not empty.
  auto copy = [&](const auto& from, auto* to, int32_t cap, int32_t* count) {
    *count = int32_t(from.size());
    size_t n = std::min(from.size(), size_t(cap));
    if (to)
      for (size_t i = 0; i < n; ++i) to[i] = from[i];
    if (from.size() > size_t(cap)) shortBuffer = true;
  };
  copy(r->ints, ints, capInts, intCount);
  copy(r->singles, singles, capSingles, singleCount);
  copy(r->reals, reals, capReals, realCount);
  *wordCount = int32_t(r->words.size());
  // Words lie one after another in slots of this width, padded with blanks and not terminated.
  // With width 8 the third word starts at byte 16, and a longer word is cut.
  int32_t wl = wordLength > 0 ? wordLength : 8;
  size_t n = std::min(r->words.size(), size_t(capWords));
  if (words)
    for (size_t i = 0; i < n; ++i) PutText(words + i * size_t(wl), wl, r->words[i]);
  if (r->words.size() > size_t(capWords)) shortBuffer = true;
  // Checked after all four parts are handled, so every count is right even when the first buffer
  // was too small.
  if (shortBuffer) return Fail(error, LgvBadArgument);
  return Ok(error);
}

// Gives the sizes without the data, so a caller can allocate buffers and then pass these counts to
// gmdrdv as capacities.
int32_t gmdrdl(const int32_t* model, const int32_t* element, const int32_t* record, int32_t* exists,
               int32_t* intCount, int32_t* singleCount, int32_t* realCount, int32_t* wordCount, int32_t* error)
{
  *exists = *intCount = *singleCount = *realCount = *wordCount = 0;
  const Lgv::Record* r;
  if (int32_t rc = ReadRecord("gmdrdl", model, element, record, r, error)) return rc;
  if (r) {
    *exists = 1;
    *intCount = int32_t(r->ints.size());
    *singleCount = int32_t(r->singles.size());
    *realCount = int32_t(r->reals.size());
    *wordCount = int32_t(r->words.size());
  }
  return Ok(error);
}

int32_t gmdrnd(const int32_t* model, const int32_t* element, int32_t* count, int32_t* error)
{
  *count = 0;
  Model* m;
  Element* e;
  if (int32_t code = Locate("gmdrnd", model, element, m, e)) return Fail(error, code);
  if (S().declared.empty()) return Fail(error, LgvNotDeclared);
  *count = int32_t(e->records.size());
  return Ok(error);
}

// `count` is the capacity on entry and the total number of records on return. Record numbers come
// in ascending order, the order of the map.
int32_t gmdrds(const int32_t* model, const int32_t* element, int32_t* count, int32_t* records, int32_t* error)
{
  int32_t cap = std::max(0, *count);
  *count = 0;
  Model* m;
  Element* e;
  if (int32_t code = Locate("gmdrds", model, element, m, e)) return Fail(error, code);
  if (S().declared.empty()) return Fail(error, LgvNotDeclared);
  int32_t i = 0;
  for (const auto& [number, r] : e->records) {
    if (i < cap && records) records[i] = number;
    // Counting goes on past the capacity so that the total is complete even when the call then
    // fails with LgvBadArgument.
    ++i;
  }
  *count = i;
  if (i > cap) return Fail(error, LgvBadArgument);
  return Ok(error);
}

// Elements do not store their owner here, so it is found by searching the member lists of all type
// 1003 elements. If several list the element, the one with the lowest number wins. The cost grows
// with the size of the model.
int32_t gmares(const int32_t* model, const int32_t* element, int32_t* owner, int32_t* error)
{
  *owner = 0;
  Model* m;
  Element* e;
  if (int32_t code = Locate("gmares", model, element, m, e)) return Fail(error, code);
  if (!IsTtrs(*e)) return Fail(error, LgvNotOfApplication);
  for (const auto& [number, candidate] : m->elements) {
    if (candidate.type != 1003) continue;
    if (std::find(candidate.members.begin(), candidate.members.end(), e->number) != candidate.members.end()) {
      *owner = number;
      return Ok(error);
    }
  }
  return Fail(error, LgvNoOwner);
}

// Adds the application to the session's declared list, which the gmdr* routines require to be
// non-empty. Declaring a name again succeeds and adds nothing; a blank name is refused.
int32_t gmuppl(const char* application, int32_t* error, int32_t applicationLength)
{
  std::string name = FixedText(application, applicationLength);
  if (int32_t code = S().Injected("gmuppl", 0)) return Fail(error, code);
  if (name.empty()) return Fail(error, LgvBadArgument);
  if (std::find(S().declared.begin(), S().declared.end(), name) == S().declared.end()) S().declared.push_back(name);
  return Ok(error);
}

// Next entry after `cursor` (0: before the first) of `list` walked in `direction`.
static void Step(const std::vector<int32_t>& list, int32_t cursor, int32_t direction, int32_t* next, int32_t* end)
{
  *next = 0;
  *end = 1;
  // The cursor is an entry's value, not its position, so the entries must be distinct for a walk
  // to finish: in {5, 7, 5} the second 5 would lead back to 7.
  if (list.empty()) return;
  std::vector<int32_t> order = list;
  // Reversing a copy lets the same forward search serve both directions. For {5, 7, 9} with
  // direction -1 and cursor 7, the order is {9, 7, 5} and the next entry is 5.
  if (direction < 0) std::reverse(order.begin(), order.end());
  size_t pos = 0;
  if (cursor != 0) {
    auto it = std::find(order.begin(), order.end(), cursor);
    // An unknown cursor ends the walk and is not reported as an error.
    if (it == order.end()) return;
    pos = size_t(it - order.begin()) + 1;
  }
  if (pos < order.size()) {
    *next = order[pos];
    *end = 0;
  }
}

// Walks the members of a type 1003 element one call at a time, the caller passing each `next` back
// as the cursor. Code 0 selects all members that exist in the model; another code keeps only those
// whose subtype equals it.
int32_t gmasel(const int32_t* model, const int32_t* set, const int32_t* code, const int32_t* cursor,
               const int32_t* direction, int32_t* next, int32_t* end, int32_t* error)
{
  *next = 0;
  *end = 1;
  Model* m;
  Element* e;
  if (int32_t c = Locate("gmasel", model, set, m, e)) return Fail(error, c);
  if (e->type != 1003) return Fail(error, LgvWrongType);
  std::vector<int32_t> members;
  for (int32_t member : e->members) {
    const Element* me = m->Find(member);
    if (me && (*code == 0 || me->subtype == *code)) members.push_back(member);
  }
  int32_t from = *cursor;
  // Example: members {4, 6, 8}, of which only 4 and 8 match the code. Cursor 6 is not in the
  // selection, and Step would end the walk there; the search below goes on from 6 in the full list
  // and returns 8.
  if (from != 0 && std::find(members.begin(), members.end(), from) == members.end()) {
    // A cursor the selection leaves out: continue from its place in the whole member list.
    std::vector<int32_t> all = e->members;
    if (*direction < 0) std::reverse(all.begin(), all.end());
    auto it = std::find(all.begin(), all.end(), from);
    // A cursor that is no member at all ends the walk with success.
    if (it == all.end()) return Ok(error);
    for (++it; it != all.end(); ++it) {
      if (std::find(members.begin(), members.end(), *it) != members.end()) {
        *next = *it;
        *end = 0;
        break;
      }
    }
    return Ok(error);
  }
  Step(members, from, *direction, next, end);
  return Ok(error);
}

// Walks the sets of one workspace in stored order, starting from cursor 0. After the last set
// `end` is 1 and the call still succeeds.
int32_t gmasst(const int32_t* model, const int32_t* workspace, const int32_t* mode, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  (void)mode;
  *next = 0;
  *end = 1;
  Model* m;
  Element* e;
  if (int32_t c = Locate("gmasst", model, nullptr, m, e)) return Fail(error, c);
  Lgv::Workspace* w = m->FindWorkspace(*workspace);
  if (!w) return Fail(error, LgvBadArgument);
  Step(w->sets, *cursor, 1, next, end);
  return Ok(error);
}

// Walks the workspaces of a model by id. Unlike the walks built on Step, an unknown cursor fails
// with LgvBadArgument here; running past the last workspace is a success with `end` 1.
int32_t giswsp(const int32_t* model, const int32_t* cursor, int32_t* workspace, int32_t* type, int32_t* end,
               int32_t* error)
{
  *workspace = *type = 0;
  *end = 1;
  Model* m;
  Element* e;
  if (int32_t c = Locate("giswsp", model, nullptr, m, e)) return Fail(error, c);
  size_t i = 0;
  if (*cursor != 0) {
    while (i < m->workspaces.size() && m->workspaces[i].id != *cursor) ++i;
    if (i == m->workspaces.size()) return Fail(error, LgvBadArgument);
    ++i;
  }
  if (i < m->workspaces.size()) {
    *workspace = m->workspaces[i].id;
    *type = m->workspaces[i].type;
    *end = 0;
  }
  return Ok(error);
}

int32_t girele(const int32_t* model, const int32_t* solid, int32_t* first, int32_t* second, int32_t* error)
{
  *first = *second = 0;
  Model* m;
  Element* e;
  if (int32_t c = Locate("girele", model, solid, m, e)) return Fail(error, c);
  *first = e->number;
  *second = e->solid;
  return Ok(error);
}

// Finds the solid an element belongs to. A type 1001 element answers with its own number; another
// element answers with its stored solid, and 0 there means it has none and gives LgvWrongType.
int32_t girsbw(const int32_t* model, const int32_t* element, int32_t* solid, const int32_t*, const int32_t*,
               const int32_t*, const int32_t*, int32_t* error)
{
  *solid = 0;
  Model* m;
  Element* e;
  if (int32_t c = Locate("girsbw", model, element, m, e)) return Fail(error, c);
  if (e->type == 1001) {
    *solid = e->number;
    return Ok(error);
  }
  if (e->solid == 0) return Fail(error, LgvWrongType);
  *solid = e->solid;
  return Ok(error);
}

int32_t gisfws(const int32_t* model, const int32_t* element, int32_t* workspace, int32_t* error)
{
  *workspace = 0;
  Model* m;
  Element* e;
  if (int32_t c = Locate("gisfws", model, element, m, e)) return Fail(error, c);
  // A stored workspace of 0 means the element is in none.
  if (e->workspace == 0) return Fail(error, LgvWrongType);
  *workspace = e->workspace;
  return Ok(error);
}

// Walks the elements whose detail is 1, in ascending number order. The list is rebuilt from the
// whole model on each call, so a full walk costs one pass over the model per step.
int32_t giset1(const int32_t* model, const int32_t* selector, const int32_t* mode, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error)
{
  (void)selector;
  (void)mode;
  Model* m;
  Element* e;
  *next = 0;
  *end = 1;
  if (int32_t c = Locate("giset1", model, nullptr, m, e)) return Fail(error, c);
  std::vector<int32_t> list;
  for (const auto& [number, el] : m->elements)
    if (el.detail == 1) list.push_back(number);
  Step(list, *cursor, 1, next, end);
  return Ok(error);
}

// `count` is the capacity on entry and the full list size on return. If the list is longer, the
// first entries are filled in and the call fails, so a call with capacity 0 yields the size
// together with LgvBadArgument, unless the list is empty.
int32_t girdti(const int32_t* model, const int32_t* element, int32_t* count, int32_t* list, int32_t* error)
{
  int32_t cap = std::max(0, *count);
  *count = 0;
  Model* m;
  Element* e;
  if (int32_t c = Locate("girdti", model, element, m, e)) return Fail(error, c);
  *count = int32_t(e->list.size());
  for (size_t i = 0; i < e->list.size() && i < size_t(cap); ++i)
    if (list) list[i] = e->list[i];
  if (e->list.size() > size_t(cap)) return Fail(error, LgvBadArgument);
  return Ok(error);
}

// The result tells whether some model is current, not whether the switch took place: a null or
// unknown slot leaves the current model as it was and still gives 0 if there is one.
int32_t giuchg(const int32_t* slot)
{
  if (slot && S().FindModel(*slot)) S().MakeCurrent(*slot);
  return S().Current() ? 0 : LgvNoModel;
}

// The reference is the element number itself, so the call amounts to a check that the element
// exists in the current model. uwlxxx accepts such a number as its reference.
int32_t giucnz(const int32_t* element, int32_t* reference, int32_t* error)
{
  *reference = 0;
  Model* m = CurrentModel();
  if (!m) return Fail(error, LgvNoModel);
  if (!m->Find(*element)) return Fail(error, LgvUnknownElement);
  *reference = *element;
  return Ok(error);
}

int32_t giucnv(const int32_t* element, int32_t* type, int32_t* subtype, int32_t* reference, int32_t* error)
{
  *type = *subtype = *reference = 0;
  Model* m = CurrentModel();
  if (!m) return Fail(error, LgvNoModel);
  if (int32_t c = S().Injected("giucnv", *element)) return Fail(error, c);
  const Element* e = m->Find(*element);
  if (!e) return Fail(error, LgvUnknownElement);
  *type = e->type;
  *subtype = e->subtype;
  *reference = e->number;
  return Ok(error);
}

// Walks the links of an element. Running out of links is a failure with LgvNoMoreLinks, and only
// then is `end` 1; other failures leave it 0, so `end` separates a finished walk from a real
// error.
int32_t uwlsca(const int32_t* mode, const int32_t* element, const int32_t* cursor, int32_t* target, int32_t* next,
               int32_t* end, int32_t* error)
{
  (void)mode;
  *target = *next = 0;
  *end = 0;
  Model* m = CurrentModel();
  if (!m) return Fail(error, LgvNoModel);
  if (int32_t c = S().Injected("uwlsca", *element)) return Fail(error, c);
  const Element* e = m->Find(*element);
  if (!e) return Fail(error, LgvUnknownElement);
  size_t pos = 0;
  if (*cursor != 0) {
    auto it = std::find(e->links.begin(), e->links.end(), *cursor);
    // A cursor that is not among the links is treated like the last one and finishes the walk. For
    // links {11, 12}, cursor 0 gives 11, cursor 11 gives 12, and cursor 12 ends.
    pos = it == e->links.end() ? e->links.size() : size_t(it - e->links.begin()) + 1;
  }
  if (pos >= e->links.size()) {
    *end = 1;
    return Fail(error, LgvNoMoreLinks);
  }
  *next = e->links[pos];
  *target = m->links[*next].target;
  return Ok(error);
}

// Reads one value of a link, chosen by `attribute`; numbers other than 2, 3 and 5 fail with
// LgvBadArgument. The reference must exist in the current model, but the link is looked up in the
// model as a whole and is not compared with the reference's own links.
int32_t uwlxxx(const int32_t* mode, const int32_t* reference, const int32_t* attribute, const int32_t* link,
               const int32_t* position, int32_t* value, int32_t* error)
{
  (void)mode;
  (void)position;
  *value = 0;
  Model* m = CurrentModel();
  if (!m) return Fail(error, LgvNoModel);
  if (int32_t c = S().Injected("uwlxxx", *reference)) return Fail(error, c);
  if (!m->Find(*reference)) return Fail(error, LgvUnknownElement);
  auto it = m->links.find(*link);
  if (it == m->links.end()) return Fail(error, LgvBadArgument);
  switch (*attribute) {
    case 2: *value = it->second.flag; break;
    case 3: *value = it->second.target; break;
    case 5: *value = it->second.kind; break;
    default: return Fail(error, LgvBadArgument);
  }
  return Ok(error);
}

// Goes from an entity through its model object and slot to the stored model. The result is null
// for a null entity and for one whose slot no longer holds a model, which callers turn into
// LgvNoModel.
static Model* ModelOf(const QorIAEntity* entity)
{
  if (!entity) return nullptr;
  QorIAModel* mo = entity->IsOfModel();
  return mo ? S().FindModel(mo->Slot()) : nullptr;
}

// Made to be called twice: with a null array it only reports the number of satellites, then with
// an array whose capacity is in `count`. It returns the code itself and does not go through Fail,
// so pendingError stays unchanged.
int32_t mmsexp(QorIAEntity* entity, int32_t* count, QorIAEntity** array)
{
  Model* m = ModelOf(entity);
  if (!m) {
    *count = 0;
    return LgvNoModel;
  }
  const Element* e = m->Find(entity->GetJele());
  if (!e) {
    *count = 0;
    return LgvUnknownElement;
  }
  if (int32_t c = S().Injected("mmsexp", e->number)) {
    *count = 0;
    return c;
  }
  if (!array) {
    *count = int32_t(e->satellites.size());
    return 0;
  }
  int32_t cap = std::max(0, *count);
  int32_t n = 0;
  for (int32_t s : e->satellites) {
    // Satellites beyond the capacity are dropped without an error: 5 satellites and capacity 3
    // give count 3 and result 0.
    if (n >= cap) break;
    // The entities stay owned by the model's cache, so the caller must not delete them. An entry
    // is null if the satellite's number is not found in the model.
    array[n++] = m->object->EntityFromJele(s);
  }
  *count = n;
  return 0;
}

// Describes a satellite by its entry: record, second number, name and owner. On success `name` is
// a malloc'ed, NUL-terminated copy which the caller must free. The owner stays null when the entry
// stores 0 for it.
int32_t mmslec(QorIAEntity* satellite, int32_t* record, int32_t* second, char** name, int32_t* spare1,
               int32_t* spare2, QorIAEntity** owner)
{
  *record = *second = 0;
  if (spare1) *spare1 = 0;
  if (spare2) *spare2 = 0;
  *name = nullptr;
  *owner = nullptr;
  Model* m = ModelOf(satellite);
  if (!m) return LgvNoModel;
  const Element* e = m->Find(satellite->GetJele());
  if (!e) return LgvUnknownElement;
  if (int32_t c = S().Injected("mmslec", e->number)) return c;
  if (!e->entry) return LgvWrongType;
  *record = e->entry->record;
  *second = e->entry->second;
  *name = static_cast<char*>(std::malloc(e->entry->name.size() + 1));
  if (!*name) return LgvAllocation;
  std::memcpy(*name, e->entry->name.c_str(), e->entry->name.size() + 1);
  if (e->entry->owner) *owner = m->object->EntityFromJele(e->entry->owner);
  return 0;
}

// Creates an empty stack whose elements are `length` bytes each, from 1 to 4096. The caller
// releases it with gusend or finpil.
int32_t gusini(const int32_t* length, int32_t* handle, int32_t* error)
{
  *handle = 0;
  if (int32_t c = S().Injected("gusini", 0)) return Fail(error, c);
  if (*length <= 0 || *length > 4096) return Fail(error, LgvElementLength);
  *handle = S().NewStack(*length);
  return Ok(error);
}

int32_t guspus(const int32_t* handle, const void* element, int32_t* count, int32_t* error)
{
  Session::Stack* st = S().FindStack(*handle);
  if (!st) return Fail(error, LgvUnknownStack);
  if (int32_t c = S().Injected("guspus", *handle)) return Fail(error, c);
  const uint8_t* b = static_cast<const uint8_t*>(element);
  // Reads as many bytes as the stack's element length, so `element` must point to at least that
  // many. The count returned includes the new element.
  st->data.insert(st->data.end(), b, b + st->length);
  *count = st->Count();
  return Ok(error);
}

// Indexes start at 1. The byte offset is (index - 1) times the element length: element 3 of a
// stack with 8-byte elements starts at byte 16. `element` needs room for one whole element.
int32_t gusrea(const int32_t* handle, const int32_t* index, void* element, int32_t* error)
{
  Session::Stack* st = S().FindStack(*handle);
  if (!st) return Fail(error, LgvUnknownStack);
  if (*index < 1 || *index > st->Count()) return Fail(error, LgvBadArgument);
  std::memcpy(element, st->data.data() + size_t(*index - 1) * size_t(st->length), size_t(st->length));
  return Ok(error);
}

int32_t gusinf(const int32_t* handle, int32_t* length, int32_t* count, int32_t* error)
{
  *length = *count = 0;
  Session::Stack* st = S().FindStack(*handle);
  if (!st) return Fail(error, LgvUnknownStack);
  *length = st->length;
  *count = st->Count();
  return Ok(error);
}

int32_t gusend(const int32_t* handle, int32_t* error)
{
  if (!S().FreeStack(*handle)) return Fail(error, LgvUnknownStack);
  return Ok(error);
}

// Does the same as gusinf but returns the code in place of the 0 or 1 flag. As it runs through
// gusinf, a failure still sets pendingError.
int32_t infpil(const int32_t* handle, int32_t* length, int32_t* count)
{
  int32_t error = 0;
  gusinf(handle, length, count, &error);
  return error;
}

// Returns gusrea's code directly; a failure sets pendingError there too.
int32_t lecpil(const int32_t* handle, const int32_t* index, void* element)
{
  int32_t error = 0;
  gusrea(handle, index, element, &error);
  return error;
}

// Releases the stack like gusend, but returns the code and leaves pendingError unchanged.
int32_t finpil(const int32_t* handle)
{
  return S().FreeStack(*handle) ? 0 : LgvUnknownStack;
}

int32_t giali4(const int32_t* count, int32_t** buffer, int32_t* error)
{
  return Allocate("giali4", count, buffer, error);
}

int32_t gialcn(const int32_t* count, char** buffer, int32_t* error)
{
  return Allocate("gialcn", count, buffer, error);
}

int32_t giall1(const int32_t* count, uint8_t** buffer, int32_t* error)
{
  return Allocate("giall1", count, buffer, error);
}

int32_t giares(void* buffer)
{
  return S().FreeBuffer(buffer) ? 0 : LgvBadArgument;
}

// Pushes a context name that giuclo takes off again, so the two calls nest like brackets. The name
// is kept at its full given length, trailing blanks included.
int32_t giuope(const char* name, int32_t nameLength)
{
  S().contexts.push_back(std::string(name, size_t(std::max(0, nameLength))));
  return 0;
}

int32_t giuclo(const int32_t* failed)
{
  (void)failed;
  // A close without a matching open does nothing and still returns 0.
  if (!S().contexts.empty()) S().contexts.pop_back();
  return 0;
}

// Forces the lowest bit on for a nonzero code, so the result is odd: 6 becomes 7, 7 stays 7, and 0
// stays 0.
int32_t giufin(const int32_t* code)
{
  return *code != 0 ? (*code | 1) : 0;
}

// Clears the pending error only if it equals the given code; a different pending code is kept.
int32_t guedis(const int32_t* code, const int32_t*)
{
  if (S().pendingError == *code) S().pendingError = 0;
  return 0;
}

// Writes an integer right-aligned in `width` characters and blanks the rest of `text`: 42 in width
// 5 gives three blanks and 42. A negative width counts as 0, and a width above textLength is cut
// to it.
int32_t bcnv(const int32_t* value, const int32_t* format, const int32_t* width, const int32_t* decimals, char* text,
             int32_t textLength)
{
  (void)format;
  (void)decimals;
  int32_t w = std::min(std::max(*width, 0), textLength);
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%*d", int(w), int(*value));
  // snprintf returns the length the number needs even beyond the width, so 12345 in width 3 gives
  // n = 5 and three stars. A minus sign counts as a character.
  if (n > w) {  // does not fit: the width is filled with stars
    std::memset(text, '*', size_t(w));
  } else {
    std::memcpy(text, buf, size_t(w));
  }
  if (textLength > w) std::memset(text + w, ' ', size_t(textLength - w));
  return 0;
}

// Joins fixed-width words into one text. Blanks are removed only at the very end, so padding
// between words stays: "AB" and "CD" in 8-character slots give "AB", six blanks and "CD", with
// length 10.
int32_t crcsup(const char* words, const int32_t* count, char* text, int32_t* length, int32_t wordsLength,
               int32_t textLength)
{
  int32_t wl = wordsLength > 0 ? wordsLength : 8;
  std::string all;
  for (int32_t i = 0; i < *count; ++i) all.append(words + size_t(i) * size_t(wl), size_t(wl));
  while (!all.empty() && (all.back() == ' ' || all.back() == '\0')) all.pop_back();
  // The text is cut before its length is stored, so `length` does not exceed textLength.
  if (int32_t(all.size()) > textLength) all.resize(size_t(textLength));
  PutText(text, textLength, all);
  *length = int32_t(all.size());
  return 0;
}

// Looks up a model parameter by name, with trailing blanks of the name ignored. An unknown name
// fails with LgvBadArgument and leaves `value` blank.
int32_t gyrcpn(const int32_t* model, const char* name, const int32_t*, const int32_t*, char* value,
               int32_t* scratch, int32_t* error, int32_t nameLength, int32_t valueLength)
{
  *scratch = 0;
  PutText(value, valueLength, "");
  Model* m;
  Element* e;
  if (int32_t c = Locate("gyrcpn", model, nullptr, m, e)) return Fail(error, c);
  auto it = m->parameters.find(FixedText(name, nameLength));
  if (it == m->parameters.end()) return Fail(error, LgvBadArgument);
  PutText(value, valueLength, it->second);
  return Ok(error);
}

int32_t tcbcus(char* text, int32_t textLength)
{
  PutText(text, textLength, "");
  return 0;
}

// Returns the code directly. An element without supports gives stack 0 and count 0 with success;
// otherwise the caller must release the stack.
int32_t girkrs(const int32_t* element, const int32_t* mode, int32_t* stack, int32_t* count)
{
  (void)mode;
  *stack = *count = 0;
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  if (int32_t c = S().Injected("girkrs", *element)) return c;
  const Element* e = m->Find(*element);
  if (!e) return LgvUnknownElement;
  *stack = StackOf(e->supports);
  *count = int32_t(e->supports.size());
  return 0;
}

// The key is the pair in the order support, surface, and swapping the two looks up another entry.
// A pair without cuts is a success with stack 0; neither number is checked against the model's
// elements.
int32_t soitbr(const int32_t* support, const int32_t* surface, int32_t* stack)
{
  *stack = 0;
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  if (int32_t c = S().Injected("soitbr", *support)) return c;
  auto it = m->cuts.find({*support, *surface});
  if (it != m->cuts.end()) *stack = StackOf(it->second);
  return 0;
}

// Both handles hold the same surfaces but are separate stacks, so the caller has to release each
// one. Both are 0 for a solid without surfaces.
int32_t solepa(const int32_t* solid, const int32_t* mode, int32_t* stack, int32_t* second, int32_t* count)
{
  (void)mode;
  *stack = *second = *count = 0;
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  if (int32_t c = S().Injected("solepa", *solid)) return c;
  const Element* e = m->Find(*solid);
  if (!e) return LgvUnknownElement;
  *stack = StackOf(e->surfaces);
  *second = StackOf(e->surfaces);
  *count = int32_t(e->surfaces.size());
  return 0;
}

int32_t gsfaed(const int32_t* model, const int32_t* edge, int32_t* face, int32_t* error)
{
  *face = 0;
  Model* m;
  Element* e;
  if (int32_t c = Locate("gsfaed", model, edge, m, e)) return Fail(error, c);
  *face = e->boundedFace;
  return Ok(error);
}

// The stack of faces belongs to the caller; handle 0 with success means the element has none.
int32_t gsfisk(const int32_t* model, const int32_t* element, int32_t* stack, int32_t* error)
{
  *stack = 0;
  Model* m;
  Element* e;
  if (int32_t c = Locate("gsfisk", model, element, m, e)) return Fail(error, c);
  *stack = StackOf(e->faces);
  return Ok(error);
}

int32_t lecnpa(const int32_t* element, int32_t* count)
{
  *count = 0;
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  const Element* e = m->Find(*element);
  if (!e) return LgvUnknownElement;
  *count = int32_t(e->path.size());
  return 0;
}

// Builds a stack of 8-byte entries, type first and then element, to be read with lecpa2. Unlike
// the lists made by StackOf, an empty path still gets a real handle, which must be released.
int32_t lecpth(const int32_t* element, int32_t* path)
{
  *path = 0;
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  if (int32_t c = S().Injected("lecpth", *element)) return c;
  const Element* e = m->Find(*element);
  if (!e) return LgvUnknownElement;
  *path = S().NewStack(8);
  Session::Stack* st = S().FindStack(*path);
  for (const Lgv::PathEntry& p : e->path) {
    // Copying through a two-integer array fixes the order that lectyp and giurec rely on, whatever
    // the layout of PathEntry.
    int32_t entry[2] = {p.type, p.element};
    const uint8_t* b = reinterpret_cast<const uint8_t*>(entry);
    st->data.insert(st->data.end(), b, b + 8);
  }
  return 0;
}

int32_t lecpa2(const int32_t* path, const int32_t* index, int32_t* entry)
{
  entry[0] = entry[1] = 0;
  Session::Stack* st = S().FindStack(*path);
  if (!st) return LgvUnknownStack;
  // The length test turns away stacks that do not hold pairs, such as the 4-byte ones made by
  // StackOf. Indexes start at 1.
  if (st->length != 8 || *index < 1 || *index > st->Count()) return LgvBadArgument;
  std::memcpy(entry, st->data.data() + size_t(*index - 1) * 8, 8);
  return 0;
}

// Takes an entry filled by lecpa2, where position 0 is the type and position 1, read by giurec, is
// the element.
int32_t lectyp(const int32_t* entry, int32_t* type)
{
  *type = entry[0];
  return 0;
}

int32_t giurec(const int32_t* entry, int32_t* element)
{
  *element = entry[1];
  return 0;
}

// Elements without a point fail with LgvBadArgument and leave the coordinates at zero.
int32_t lecpts(const int32_t* element, double* point)
{
  point[0] = point[1] = point[2] = 0.0;
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  const Element* e = m->Find(*element);
  if (!e) return LgvUnknownElement;
  if (!e->point) return LgvBadArgument;
  for (int i = 0; i < 3; ++i) point[i] = (*e->point)[size_t(i)];
  return 0;
}

// The print state is shared by the whole session: lprton sets it to 1 and lprtoff to 0, without
// nesting.
int32_t lauprt(int32_t* state)
{
  *state = S().printState;
  return 0;
}

int32_t lprton()
{
  S().printState = 1;
  return 0;
}

int32_t lprtoff()
{
  S().printState = 0;
  return 0;
}

}  // extern "C"

// Returns the slot itself when it holds a model and 0 otherwise.
int32_t QorIAModel::CheckAdress(int32_t slot)
{
  return S().FindModel(slot) ? slot : 0;
}

// The object stays owned by its model, so callers must not delete the pointer. FromNumber and
// FromSlot hand out the same object.
QorIAModel* QorIAModel::GetCurrent()
{
  Model* m = S().Current();
  return m ? m->object.get() : nullptr;
}

QorIAModel* QorIAModel::FromNumber(int32_t number)
{
  Model* m = S().FindModelByNumber(number);
  return m ? m->object.get() : nullptr;
}

QorIAModel* QorIAModel::FromSlot(int32_t slot)
{
  Model* m = S().FindModel(slot);
  return m ? m->object.get() : nullptr;
}

void QorIAModel::MakeCurrent()
{
  S().MakeCurrent(slot_);
}

int32_t QorIAModel::GetQorIAMnum() const
{
  Model* m = S().FindModel(slot_);
  return m ? m->number : 0;
}

// Entities are created on first use and cached by number, so repeated calls return the same
// pointer while the model keeps it. Positive numbers name elements; negative ones name windows, -1
// being the first. An unknown number gives null.
QorIAEntity* QorIAModel::EntityFromJele(int32_t element)
{
  Model* m = S().FindModel(slot_);
  // Negated in 64 bits because the smallest 32-bit integer has no positive counterpart in 32 bits.
  // With 2 windows, -1 and -2 are accepted and -3 is not.
  bool window = m && element < 0 && int64_t(-int64_t(element)) <= int64_t(m->windows.size());
  if (!m || (!window && !m->Find(element))) return nullptr;
  // The lookup adds an empty cache entry if there is none, so it must come after the check above;
  // otherwise unknown numbers would leave entries behind.
  auto& slot = m->entities[element];
  if (!slot) slot = std::make_unique<QorIAEntity>(slot_, element);
  return slot.get();
}

QorIAModel* QorIAEntity::IsOfModel() const
{
  return QorIAModel::FromSlot(slot_);
}

// Only property 0, the name, is supported. It is cut to 72 characters, and the first call to
// PutText has already blanked the rest of a longer buffer.
int32_t QorIAEntity::GetBasicProperty(int32_t property, char* text, int32_t textLength) const
{
  PutText(text, textLength, "");
  Model* m = S().FindModel(slot_);
  if (m && element_ < 0 && int64_t(-int64_t(element_)) <= int64_t(m->windows.size()) && property == 0) {
    // Window numbers start at -1 and the vector at 0, so -2 leads to index 1.
    PutText(text, std::min(textLength, int32_t(72)), m->windows[size_t(-int64_t(element_) - 1)].name);
    return 0;
  }
  const Element* e = m ? m->Find(element_) : nullptr;
  if (!e || property != 0) return LgvBadArgument;
  PutText(text, std::min(textLength, int32_t(72)), e->name);
  return 0;
}

extern "C" {

// The record handed back is the face number itself, and trouverItyprs looks it up again in the
// current model. If the current model changes in between, the number is searched for in the new
// one.
int32_t recfon(const int32_t* face, int32_t* record)
{
  *record = 0;
  Model* m = CurrentModel();
  if (!m || !m->Find(*face)) return 1;
  *record = *face;
  return 0;
}

int32_t trouverItyprs(const int32_t* record, int32_t* code)
{
  *code = 0;
  Model* m = CurrentModel();
  const Element* e = m ? m->Find(*record) : nullptr;
  if (!e) return 1;
  *code = e->geometryType;
  return 0;
}

// Returns the previous mode so that the caller can put it back later with a second call.
int32_t ResetDraftingPRJ(int32_t mode)
{
  int32_t previous = S().draftingMode;
  S().draftingMode = mode;
  return previous;
}

int32_t GetDraftingPRJ() { return S().draftingMode; }

int32_t jprjmdl()
{
  Model* m = CurrentModel();
  return m ? m->project : 0;
}

// Passes no model, so Locate's default of number 1 applies. Texts and lines are then addressed
// from 1: this call gives the number of texts, tcglts the lines of a text, and tcgltl one line.
int32_t tcgltn(const int32_t* note, int32_t* count, int32_t* error)
{
  *count = 0;
  Model* m = nullptr;
  Element* e = nullptr;
  if (int32_t code = Locate("tcgltn", nullptr, note, m, e)) return Fail(error, code);
  *count = int32_t(e->noteTexts.size());
  return Ok(error);
}

int32_t tcglts(const int32_t* note, const int32_t* text, int32_t* count, int32_t* error)
{
  *count = 0;
  Model* m = nullptr;
  Element* e = nullptr;
  if (int32_t code = Locate("tcglts", nullptr, note, m, e)) return Fail(error, code);
  // The test for values below 1 must come first, since a negative number cast to size_t becomes
  // huge.
  if (*text < 1 || size_t(*text) > e->noteTexts.size()) return Fail(error, LgvBadArgument);
  *count = int32_t(e->noteTexts[size_t(*text) - 1].size());
  return Ok(error);
}

// `length` is the full length of the line even if `value` is shorter: a line of 100 characters
// read into 80 gives length 100 and the first 80 characters.
int32_t tcgltl(const int32_t* note, const int32_t* text, const int32_t* line, int32_t* length, char* value,
               int32_t* error, int32_t lineLength)
{
  *length = 0;
  PutText(value, lineLength, "");
  Model* m = nullptr;
  Element* e = nullptr;
  if (int32_t code = Locate("tcgltl", nullptr, note, m, e)) return Fail(error, code);
  if (*text < 1 || size_t(*text) > e->noteTexts.size()) return Fail(error, LgvBadArgument);
  const std::vector<std::string>& lines = e->noteTexts[size_t(*text) - 1];
  if (*line < 1 || size_t(*line) > lines.size()) return Fail(error, LgvBadArgument);
  const std::string& l = lines[size_t(*line) - 1];
  *length = int32_t(l.size());
  PutText(value, lineLength, l);
  return Ok(error);
}

}  // extern "C"

// The single static object holds no table data of its own; ReadPrjTable asks the session each
// time. Null means the session has no project tables.
QorIAPrjEntity* QorIAPrjEntity::GetCurrent()
{
  static QorIAPrjEntity entity;
  return S().projectTables ? &entity : nullptr;
}

// Follows the 0-for-success convention: 0 if the table is listed, 1 if it is not or if there are
// no project tables.
int32_t QorIAPrjEntity::ReadPrjTable(int32_t table) const
{
  const auto& tables = S().projectTables;
  return tables && std::find(tables->begin(), tables->end(), table) != tables->end() ? 0 : 1;
}

namespace Lgv {

// Numbers come in ascending order, as the element map is ordered by number.
std::vector<int32_t> MasterChildren(const Model& model)
{
  std::vector<int32_t> out;
  for (const auto& [n, e] : model.elements)
    if (e.type == 1001 || e.type == 1003) out.push_back(n);
  return out;
}

}  // namespace Lgv

// Steps through the model's windows, with null as the starting point. The result 1 means either
// that there are no more windows or that `previous` is not a window of this model.
int32_t QorIAModel::ScanWindows(QorIAEntity* previous, QorIAEntity*& next)
{
  next = nullptr;
  Model* m = S().FindModel(slot_);
  if (!m) return 1;
  int64_t index = 0;  // of the window wanted, from 0
  if (previous) {
    if (previous->IsOfModel() != this || previous->GetJele() >= 0) return 1;
    // The window at position p has number -(p + 1), so the negated number of the previous window
    // is already the position of the next: after -1 comes position 1, whose number is -2.
    index = -int64_t(previous->GetJele());
  }
  if (index >= int64_t(m->windows.size())) return 1;
  next = EntityFromJele(int32_t(-(index + 1)));
  return next ? 0 : 1;
}

// The outputs are written only after all checks have passed, so a failed call leaves them as they
// were. The window must come from this same model object.
int32_t QorIAModel::ReadWindow(QorIAEntity* window, int32_t& type, double eye[3], double sight[3], double up[3],
                               double& distance, double& angle, double& zoom)
{
  Model* m = S().FindModel(slot_);
  if (!m || !window || window->IsOfModel() != this || window->GetJele() >= 0) return 1;
  int64_t index = -int64_t(window->GetJele()) - 1;
  if (index >= int64_t(m->windows.size())) return 1;
  const Lgv::Window& w = m->windows[size_t(index)];
  type = w.type;
  for (int i = 0; i < 3; ++i) eye[i] = w.eye[size_t(i)], sight[i] = w.sight[size_t(i)], up[i] = w.up[size_t(i)];
  distance = w.distance;
  angle = w.angle;
  zoom = w.zoom;
  return 0;
}

std::string QorIAModel::GetPathName() const
{
  Model* m = S().FindModel(slot_);
  return m ? m->path : std::string();
}

extern "C" {

// The handle is 1 for any model that can be resolved, and gmbrat accepts no other value.
int32_t gmbrjc(const int32_t* model, const int32_t*, int32_t* handle, int32_t* error)
{
  *handle = 0;
  if (!S().Resolve(*model)) return Fail(error, LgvNoModel);
  *handle = 1;
  return Ok(error);
}

// Reads one user value by element, table, attribute and index, with trailing blanks of both names
// ignored. `value` is not zeroed first, so it keeps its old content on failure. The element
// pointer must not be null, since it is also read for the key.
int32_t gmbrat(const int32_t* model, const int32_t* element, const int32_t*, const int32_t* handle, const char* table,
               const int32_t*, const char* attribute, const int32_t* index, int32_t*, double* value, int32_t* error,
               int32_t tableLength, int32_t attributeLength)
{
  Model* m = nullptr;
  Element* e = nullptr;
  if (int32_t code = Locate("gmbrat", model, element, m, e)) return Fail(error, code);
  if (*handle != 1) return Fail(error, LgvBadArgument);
  auto it = m->userValues.find(
      Lgv::UserKey{*element, FixedText(table, tableLength), FixedText(attribute, attributeLength), *index});
  if (it == m->userValues.end()) return Fail(error, LgvNoUserValue);
  *value = it->second;
  return Ok(error);
}

}  // extern "C"

// ---------------------------------------------------------------------------------------------------
// Raw records.
extern "C" {

// Mode 1 moves the raw record walk back to the start of the current model; other modes change
// nothing.
int32_t igraplus(const int32_t* mode, const int32_t*)
{
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  if (mode && *mode == 1) m->rawAt.reset();
  return 0;
}

// Each call returns 1 with the next record of the current model, by element number and then record
// number, or 0 at the end. `data` points into the stored record itself, so it is valid only while
// that record's integers are not resized, and writing through it changes the model.
int32_t QorLgvNextRawRecord(int32_t* element, int32_t* type, int32_t** data, int32_t* count, int32_t* lead)
{
  Model* m = CurrentModel();
  if (!m) return 0;
  // The position is kept as a pair of numbers, not as iterators, so it still works if the element
  // or record has been removed meanwhile: lower_bound then lands on the next one present.
  auto e = m->rawAt ? m->elements.lower_bound(m->rawAt->first) : m->elements.begin();
  for (; e != m->elements.end(); ++e) {
    auto& records = e->second.records;
    // Only the element last visited continues after its last record; later ones start at their
    // first. With records 1 and 4 in element 3 and record 2 in element 8, the position (3, 4)
    // leads to (8, 2).
    auto r = m->rawAt && e->first == m->rawAt->first ? records.upper_bound(m->rawAt->second) : records.begin();
    if (r == records.end()) continue;
    m->rawAt.emplace(e->first, r->first);
    *element = e->first;
    *type = r->first;
    *data = r->second.ints.data();
    *count = *lead = int32_t(r->second.ints.size());
    return 1;
  }
  // The position stays at the last record, so further calls keep returning 0 until igraplus
  // rewinds or records are added after it.
  return 0;
}

// Overwrites the integers of an existing record in place; its other parts stay as they are. The
// count must match the stored size exactly, so a record can be neither created nor resized here,
// and pointers from QorLgvNextRawRecord remain valid.
int32_t QorLgvWriteRawRecord(const int32_t* element, const int32_t* type, const int32_t* data, const int32_t* count)
{
  Model* m = CurrentModel();
  if (!m) return LgvNoModel;
  Element* e = m->Find(*element);
  if (!e) return LgvUnknownElement;
  auto r = e->records.find(*type);
  if (r == e->records.end() || *count != int32_t(r->second.ints.size()) || (*count > 0 && !data)) return LgvBadArgument;
  std::copy(data, data + *count, r->second.ints.begin());
  return 0;
}

}  // extern "C"
