// Models, stacks, buffers and failure injection of the legacy-model session.
#include "LegacyModel/LgvStore.h"

#include <algorithm>

#include "LegacyModel/QorLgvBinding.h"
#include "QorGeometricObjects/QorGeoFactory.h"

Lgv::ErrorContext gmacer = {};

namespace Lgv {

bool IsKnownType(int32_t type)
{
  switch (type) {
    case 1: case 2: case 4: case 13: case 24: case 28: case 36: case 37: case 40: case 130: case 151: case 244:
    case 1000: case 1001: case 1003: case 1100:
      return true;
    default:
      return false;
  }
}

// Bound objects go before the factory, because the reference geometry they hold was made by it. An
// entry can be null, since Bound() creates the map slot before it fills it.
Model::~Model()
{
  for (auto& [element, object] : bound)
    if (object) object->Release();
  if (geometry) geometry->Release();
}

Element* Model::Find(int32_t number)
{
  auto it = elements.find(number);
  return it == elements.end() ? nullptr : &it->second;
}

const Element* Model::Find(int32_t number) const
{
  auto it = elements.find(number);
  return it == elements.end() ? nullptr : &it->second;
}

Element* Model::AddElement(int32_t type, int32_t subtype, int32_t detail, int32_t number)
{
  // Zero asks for the next number, one above the highest key. With elements 1 and 7 the new one is
  // 8, so gaps are not refilled.
  if (number == 0) number = elements.empty() ? 1 : elements.rbegin()->first + 1;
  if (number <= 0 || elements.count(number)) return nullptr;
  Element& e = elements[number];
  e.number = number;
  e.type = type;
  e.subtype = subtype;
  e.detail = detail;
  return &e;
}

// Returns the link number, or 0 when the source element is absent or the number is negative or
// taken. The target is stored as given, without a lookup.
int32_t Model::AddLink(int32_t from, int32_t kind, int32_t target, int32_t flag, int32_t number)
{
  Element* e = Find(from);
  if (!e) return 0;
  if (number == 0) number = links.empty() ? 1 : links.rbegin()->first + 1;
  if (number <= 0 || links.count(number)) return 0;
  // The link data lives in the model's map, while the source element keeps only the number. Both
  // entries must stay in step.
  links[number] = Link{number, from, kind, target, flag};
  e->links.push_back(number);
  return number;
}

Workspace* Model::FindWorkspace(int32_t id)
{
  for (Workspace& w : workspaces)
    if (w.id == id) return &w;
  return nullptr;
}

Session& Session::Get()
{
  static Session session;
  return session;
}

int32_t Session::NewModel()
{
  auto m = std::make_unique<Model>();
  // The first element takes number 1, so automatic numbering in a new model continues at 2.
  m->AddElement(1000, 1, 0, 1);
  return Adopt(std::move(m));
}

// Takes ownership, assigns a fresh slot and number, and makes the model current. Any slot or
// number the model already carried is overwritten.
int32_t Session::Adopt(std::unique_ptr<Model> m)
{
  m->slot = nextSlot_++;
  m->number = nextNumber_++;
  // The QorIAModel is built from the slot, so the slot has to be assigned first.
  m->object = std::make_unique<QorIAModel>(m->slot);
  m->entities.clear();
  int32_t slot = m->slot;
  models_[slot] = std::move(m);
  current_ = slot;
  declared.clear();
  return slot;
}

void Session::CloseModel(int32_t slot)
{
  models_.erase(slot);
  // No other model is promoted. Current() then looks up slot 0 until MakeCurrent or Adopt sets
  // another.
  if (current_ == slot) current_ = 0;
}

// Stacks, buffers and the slot, model and stack counters are left alone, so LiveStacks and
// LiveBuffers still report what was not freed.
void Session::CloseAll()
{
  models_.clear();
  current_ = 0;
  injections_.clear();
  contexts.clear();
  declared.clear();
  projectTables.reset();
  pendingError = 0;
}

Model* Session::FindModel(int32_t slot)
{
  auto it = models_.find(slot);
  return it == models_.end() ? nullptr : it->second.get();
}

Model* Session::FindModelByNumber(int32_t number)
{
  for (auto& [slot, m] : models_)
    if (m->number == number) return m.get();
  return nullptr;
}

Model* Session::Current()
{
  return FindModel(current_);
}

void Session::MakeCurrent(int32_t slot)
{
  if (FindModel(slot)) current_ = slot;
}

// An unknown slot falls back to the current model, so callers must read the slot from the result
// instead of reusing the one they passed.
Model* Session::Resolve(int32_t slot)
{
  if (Model* m = FindModel(slot)) return m;
  return Current();
}

void Session::InjectFailure(const std::string& routine, int32_t element, int32_t code)
{
  injections_.push_back({routine, element, code});
}

// Each injection fires once, in the order added, and element 0 matches any element. With code 5
// for element 0 and then code 9 for element 7 on one routine, two calls for element 7 return 5 and
// then 9. A result of 0 means nothing matched.
int32_t Session::Injected(const char* routine, int32_t element)
{
  for (auto it = injections_.begin(); it != injections_.end(); ++it) {
    if (it->routine == routine && (it->element == 0 || it->element == element)) {
      // The code is copied out first because erasing invalidates the iterator.
      int32_t code = it->code;
      injections_.erase(it);
      return code;
    }
  }
  return 0;
}

void Session::ClearInjections()
{
  injections_.clear();
}

int32_t Session::LiveStacks() const
{
  return int32_t(stacks_.size());
}

int32_t Session::LiveBuffers() const
{
  return int32_t(buffers_.size());
}

int32_t Session::NewStack(int32_t length)
{
  int32_t h = nextStack_++;
  if (nextStack_ <= 0) nextStack_ = 1;
  stacks_[h].length = length;
  return h;
}

Session::Stack* Session::FindStack(int32_t handle)
{
  auto it = stacks_.find(handle);
  return it == stacks_.end() ? nullptr : &it->second;
}

bool Session::FreeStack(int32_t handle)
{
  return stacks_.erase(handle) != 0;
}

void* Session::NewBuffer(int64_t bytes)
{
  // The upper limit is inclusive: 256 << 20 is 268435456 bytes. Zero and negative sizes also give
  // null.
  if (bytes <= 0 || bytes > (int64_t(256) << 20)) return nullptr;
  auto b = std::make_unique<uint8_t[]>(size_t(bytes));
  // The address is read before ownership moves into the map, where it also serves as the key for
  // FreeBuffer. The bytes start as zero.
  void* p = b.get();
  buffers_[p] = std::move(b);
  return p;
}

bool Session::FreeBuffer(void* buffer)
{
  return buffers_.erase(buffer) != 0;
}

}  // namespace Lgv
