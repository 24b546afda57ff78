/*
 * Turns objects into legacy element numbers and back, and wraps the stacks and fixed-width texts
 * that the legacy routines hand out. Both Bind overloads refuse element 0 and ask Blocked, which
 * looks in one static set of (slot, element) pairs. BuildGuard puts its pair in that set for its
 * own lifetime, so a nested Bind of the same element and slot gives null and never reaches
 * QorIABindInterface.
 */
#include "QorTPSLgvBinding.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "LegacyModel/LgvProcedural.h"

namespace QorTPSLgv {

namespace {

std::set<std::pair<int32_t, int32_t>>& Building()
{
  static std::set<std::pair<int32_t, int32_t>> building;
  return building;
}

// A live slot is kept; any other gives way to the current model's slot, or to 0 when no model is
// current.
int32_t ResolvedSlot(int32_t slot)
{
  if (QorIAModel::CheckAdress(slot)) return slot;
  QorIAModel* current = QorIAModel::GetCurrent();
  return current ? current->Slot() : 0;
}

bool Blocked(int32_t element, int32_t slot)
{
  // A closed model's slot never falls back to the current model.
  if (slot != kCurrentModel && !QorIAModel::CheckAdress(slot)) return true;
  int32_t s = ResolvedSlot(slot);
  return Building().count({s, element}) != 0;
}

}  // namespace

QorImplementationOrvex* Orvex(QorBaseUnknown* iObject)
{
  QorBaseUnknown* impl = iObject ? iObject->GetImpl() : nullptr;
  return dynamic_cast<QorImplementationOrvex*>(impl ? impl : iObject);
}

int32_t ElementOf(QorBaseUnknown* iObject)
{
  QorImplementationOrvex* o = Orvex(iObject);
  return o ? o->GetJele() : 0;
}

int32_t LiveSlot(QorBaseUnknown* iObject)
{
  QorImplementationOrvex* o = Orvex(iObject);
  return o ? QorIAModel::CheckAdress(o->GetSlot()) : 0;
}

QorBaseUnknown* Bind(int32_t iElement, const char* iInterface, int32_t iSlot)
{
  if (iElement == 0 || Blocked(iElement, iSlot)) return nullptr;
  return QorIABindInterface(iElement, iInterface, iSlot);
}

QorBaseUnknown* Bind(int32_t iElement, const IID& iIID, int32_t iSlot)
{
  if (iElement == 0 || Blocked(iElement, iSlot)) return nullptr;
  return QorIABindInterface(iElement, iIID, iSlot);
}

BuildGuard::BuildGuard(int32_t iSlot, int32_t iElement) : _slot(iSlot), _element(iElement)
{
  Building().insert({_slot, _element});
}

BuildGuard::~BuildGuard()
{
  Building().erase({_slot, _element});
}

OwnedStack::~OwnedStack()
{
  if (_handle) {
    int32_t error = 0;
    gusend(&_handle, &error);
  }
}

// Entries are read from index 1. An unset handle or an entry length other than 4 gives an empty
// result, and a failed read keeps the values already collected.
std::vector<int32_t> OwnedStack::Values() const
{
  std::vector<int32_t> out;
  int32_t length = 0, count = 0, error = 0;
  if (!_handle || gusinf(&_handle, &length, &count, &error) || length != 4) return out;
  for (int32_t i = 1; i <= count; ++i) {
    int32_t v = 0;
    if (gusrea(&_handle, &i, &v, &error)) break;
    out.push_back(v);
  }
  return out;
}

std::string Words(const char* iWords, int32_t iCount)
{
  if (!iWords || iCount <= 0) return {};
  // The count is capped at 24 words: 3 words take 24 characters, 30 words take 192. The buffer
  // must hold that many, as no terminator is looked for.
  std::string s(iWords, size_t(std::min(iCount, int32_t(24))) * 8);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

QorUnicodeString Wide(const std::string& iText)
{
  return QorUnicodeString(iText.c_str());
}

// The caller owns the array and must free it with delete[].
wchar_t* NewWideCopy(const std::wstring& iText)
{
  wchar_t* out = new wchar_t[iText.size() + 1];
  std::copy(iText.begin(), iText.end(), out);
  out[iText.size()] = 0;
  return out;
}

QorUnicodeString ElementName(QorBaseUnknown* iObject)
{
  QorImplementationOrvex* o = Orvex(iObject);
  QorIAEntity* entity = o && QorIAModel::CheckAdress(o->GetSlot()) ? o->GetQorIAEntity() : nullptr;
  if (!entity) return QorUnicodeString();
  char text[72];
  if (entity->GetBasicProperty(0, text, 72)) return QorUnicodeString();
  // The property fills 72 characters with no terminator assumed, so the length is given and the
  // blank padding is cut afterwards.
  std::string s(text, 72);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return Wide(s);
}

}  // namespace QorTPSLgv
