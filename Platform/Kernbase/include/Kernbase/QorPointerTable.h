#pragma once
// Sets and maps keyed by non-null pointers, in one open-addressed table each: one allocation, one probe per
// lookup in the usual case, no node per element. For the large tables built and dropped often (a body's
// cells, the names of a result's cells). Elements are never erased one by one.
#pragma GCC visibility push(default)
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace QorPointerTableDetail {
// Slots of a table: Key(slot) is null when the slot is free.
template <class T, class Slot, const T* (*Key)(const Slot&)>
class Table {
public:
  // Room for n elements without growing.
  void reserve(std::size_t n)
  {
    std::size_t want = 16;
    while (want < 2 * n) want *= 2;
    if (want > _slots.size()) Rehash(want);
  }
  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  std::size_t count(const T* p) const { return Locate(p) ? 1 : 0; }

  template <class S>
  class Iter {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Slot;
    using difference_type = std::ptrdiff_t;
    using pointer = S*;
    using reference = S&;
    Iter(S* p, S* e) : _p(p), _e(e) { Skip(); }
    S& operator*() const { return *_p; }
    S* operator->() const { return _p; }
    Iter& operator++()
    {
      ++_p;
      Skip();
      return *this;
    }
    bool operator==(const Iter& o) const { return _p == o._p; }
    bool operator!=(const Iter& o) const { return _p != o._p; }

  private:
    void Skip()
    {
      while (_p != _e && !Key(*_p)) ++_p;
    }
    S *_p, *_e;
  };
  Iter<const Slot> begin() const { return {_slots.data(), _slots.data() + _slots.size()}; }
  Iter<const Slot> end() const { return {_slots.data() + _slots.size(), _slots.data() + _slots.size()}; }

protected:
  // The slot holding p, null when none.
  const Slot* Locate(const T* p) const
  {
    if (!p || _slots.empty()) return nullptr;
    for (std::size_t i = Home(p);; i = (i + 1) & _mask) {
      const T* k = Key(_slots[i]);
      if (k == p) return &_slots[i];
      if (!k) return nullptr;
    }
  }
  // The slot of p, and whether it is new (its key not yet set: the caller sets it); p not null.
  std::pair<Slot*, bool> Place(const T* p)
  {
    if (2 * (_size + 1) > _slots.size()) Rehash(_slots.empty() ? 16 : 2 * _slots.size());
    for (std::size_t i = Home(p);; i = (i + 1) & _mask) {
      const T* k = Key(_slots[i]);
      if (k == p) return {&_slots[i], false};
      if (!k) {
        ++_size;
        return {&_slots[i], true};
      }
    }
  }

private:
  std::size_t Home(const T* p) const
  {
    // Fibonacci hashing of the address (its low bits are alignment).
    const std::uint64_t h = (std::uint64_t(reinterpret_cast<std::uintptr_t>(p)) >> 3) * 0x9E3779B97F4A7C15ull;
    return std::size_t(h >> _shift);
  }
  void Rehash(std::size_t n)
  {
    std::vector<Slot> old(n);
    old.swap(_slots);
    _mask = n - 1;
    _shift = 64;
    for (std::size_t m = n; m > 1; m >>= 1) --_shift;
    _size = 0;
    for (Slot& s : old)
      if (const T* k = Key(s)) *Place(k).first = std::move(s);
  }

  std::vector<Slot> _slots;
  std::size_t _mask = 0, _size = 0;
  unsigned _shift = 64;
};

template <class T>
const T* Itself(const T* const& p) { return p; }
template <class T, class V>
const T* First(const std::pair<const T*, V>& s) { return s.first; }
}  // namespace QorPointerTableDetail

template <class T>
class QorPointerSet : public QorPointerTableDetail::Table<T, const T*, &QorPointerTableDetail::Itself<T>> {
public:
  // False when already held (or null).
  bool insert(const T* p)
  {
    if (!p) return false;
    auto [slot, added] = this->Place(p);
    if (added) *slot = p;
    return added;
  }
};

template <class T, class V>
class QorPointerMap
    : public QorPointerTableDetail::Table<T, std::pair<const T*, V>, &QorPointerTableDetail::First<T, V>> {
public:
  // The value of p, null when none.
  const V* find(const T* p) const
  {
    auto* s = this->Locate(p);
    return s ? &s->second : nullptr;
  }
  // The value of p, made (value-initialised) when none; p not null.
  V& operator[](const T* p)
  {
    auto [slot, added] = this->Place(p);
    if (added) slot->first = p;
    return slot->second;
  }
};
#pragma GCC visibility pop
