#pragma once
// Platform lists. Every list is ordered and 1-based: positions run from 1 to Size().
//
// QorListVal<T>   holds copies of its elements (a list of handles holds one reference per element).
//                 T needs copy construction, assignment and ==; == of handles compares identity.
// QorListPtr<T>   holds T* and never owns (never deletes) its elements.
// QorRawCollint, QorRawColldouble, QorRawCollPV
//                 growable arrays of int, double and void* with the same positions.
// QorCollecRoot   abstract base of the collections other libraries build themselves.
//
// A position outside 1..Size() given to operator[], RemovePosition or InsertAt (1..Size()+1 there)
// raises the platform's internal error "IndexOutOfRange". Locate, RemoveValue answer 0 when absent.
// Sorting is stable: QuickSort(cmp) keeps the order of elements cmp finds equal. For QorListVal<T> the
// comparison receives pointers to two elements, for QorListPtr<T> the two element pointers; it answers
// <0, 0 or >0. RemoveAll(mode) accepts and ignores its argument.
#pragma GCC visibility push(default)
#include "Kernbase/QorKernbaseRaise.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace QorListDetail
{
[[noreturn]] inline void OutOfRange() { QOR_RAISE_KERNBASE("IndexOutOfRange"); }

// Stable sort with a three-way comparison called as cmp(T*, T*).
template <class T, class Cmp>
void StableSort(std::vector<T>& v, Cmp& cmp)
{
  const std::size_t n = v.size();
  if (n < 2)
    return;
  constexpr std::size_t run = 16;
  // Insertion sort of short runs.
  for (std::size_t lo = 0; lo < n; lo += run)
  {
    std::size_t hi = lo + run < n ? lo + run : n;
    for (std::size_t i = lo + 1; i < hi; ++i)
    {
      if (cmp(&v[i - 1], &v[i]) <= 0)
        continue;
      T tmp = std::move(v[i]);
      std::size_t j = i;
      while (j > lo && cmp(&v[j - 1], &tmp) > 0)
      {
        v[j] = std::move(v[j - 1]);
        --j;
      }
      v[j] = std::move(tmp);
    }
  }
  if (n <= run)
    return;
  // Bottom-up merges; the left element goes first on ties.
  std::vector<T> buf;
  buf.reserve(n);
  for (std::size_t width = run; width < n; width *= 2)
  {
    for (std::size_t lo = 0; lo < n; lo += 2 * width)
    {
      std::size_t mid = lo + width < n ? lo + width : n;
      std::size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      std::size_t a = lo, b = mid;
      while (a < mid && b < hi)
      {
        if (cmp(&v[b], &v[a]) < 0)
          buf.push_back(std::move(v[b++]));
        else
          buf.push_back(std::move(v[a++]));
      }
      while (a < mid)
        buf.push_back(std::move(v[a++]));
      while (b < hi)
        buf.push_back(std::move(v[b++]));
    }
    v.swap(buf);
    buf.clear();
  }
}

// Common part of the value and pointer lists over std::vector<E>, E being the stored element.
template <class E>
class ListCore
{
public:
  using value_type = E;
  using iterator = typename std::vector<E>::iterator;
  using const_iterator = typename std::vector<E>::const_iterator;

  ListCore() = default;
  explicit ListCore(int capacity)
  {
    if (capacity > 0)
      _items.reserve(static_cast<std::size_t>(capacity));
  }
  ListCore(std::initializer_list<E> init) : _items(init) {}

  int Size() const noexcept { return static_cast<int>(_items.size()); }
  void Reserve(int capacity)
  {
    if (capacity > 0)
      _items.reserve(static_cast<std::size_t>(capacity));
  }

  E& operator[](int position)
  {
    if (position < 1 || position > Size()) [[unlikely]]
      OutOfRange();
    return _items[static_cast<std::size_t>(position - 1)];
  }
  const E& operator[](int position) const
  {
    if (position < 1 || position > Size()) [[unlikely]]
      OutOfRange();
    return _items[static_cast<std::size_t>(position - 1)];
  }

  // Removes `count` elements from `position` (the whole range must exist).
  void RemovePosition(int position, int count = 1)
  {
    if (count <= 0)
      return;
    if (position < 1 || position > Size() || count > Size() - position + 1) [[unlikely]]
      OutOfRange();
    auto first = _items.begin() + (position - 1);
    _items.erase(first, first + count);
  }
  void RemoveAll(int mode = 0) noexcept
  {
    (void)mode;
    _items.clear();
  }
  // Exchanges the elements at two positions.
  void Swap(int position1, int position2)
  {
    if (position1 < 1 || position1 > Size() || position2 < 1 || position2 > Size()) [[unlikely]]
      OutOfRange();
    using std::swap;
    swap(_items[static_cast<std::size_t>(position1 - 1)], _items[static_cast<std::size_t>(position2 - 1)]);
  }
  void Reverse()
  {
    using std::swap;
    for (std::size_t i = 0, j = _items.size(); i + 1 < j; ++i, --j)
      swap(_items[i], _items[j - 1]);
  }

  iterator begin() noexcept { return _items.begin(); }
  iterator end() noexcept { return _items.end(); }
  const_iterator begin() const noexcept { return _items.begin(); }
  const_iterator end() const noexcept { return _items.end(); }

protected:
  // Position (1-based) of the first element equal to e at or after start, or 0.
  template <class V>
  int LocateIn(const V& e, int start) const
  {
    if (start < 1)
      start = 1;
    for (std::size_t i = static_cast<std::size_t>(start - 1); i < _items.size(); ++i)
      if (_items[i] == e)
        return static_cast<int>(i + 1);
    return 0;
  }
  void InsertAtIn(int position, E e)
  {
    if (position < 1 || position > Size() + 1) [[unlikely]]
      OutOfRange();
    _items.insert(_items.begin() + (position - 1), std::move(e));
  }
  bool EqualTo(const ListCore& o) const
  {
    if (_items.size() != o._items.size())
      return false;
    for (std::size_t i = 0; i < _items.size(); ++i)
      if (!(_items[i] == o._items[i]))
        return false;
    return true;
  }
  // Keeps the first of equal elements; answers the number removed.
  int RemoveDuplicatesIn()
  {
    std::size_t w = 0;
    for (std::size_t i = 0; i < _items.size(); ++i)
    {
      bool seen = false;
      for (std::size_t k = 0; k < w && !seen; ++k)
        seen = _items[k] == _items[i];
      if (seen)
        continue;
      if (w != i)
        _items[w] = std::move(_items[i]);
      ++w;
    }
    int removed = static_cast<int>(_items.size() - w);
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(w), _items.end());
    return removed;
  }
  // Removes every element equal to one of `other`; answers the number removed.
  int RemoveListIn(const ListCore& other)
  {
    if (&other == this)
    {
      int n = Size();
      _items.clear();
      return n;
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < _items.size(); ++i)
    {
      bool found = false;
      for (std::size_t k = 0; k < other._items.size() && !found; ++k)
        found = _items[i] == other._items[k];
      if (found)
        continue;
      if (w != i)
        _items[w] = std::move(_items[i]);
      ++w;
    }
    int removed = static_cast<int>(_items.size() - w);
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(w), _items.end());
    return removed;
  }
  void AppendListIn(const ListCore& other)
  {
    if (&other == this)
    {
      std::size_t n = _items.size();
      _items.reserve(2 * n);
      for (std::size_t i = 0; i < n; ++i)
        _items.push_back(_items[i]);
      return;
    }
    _items.insert(_items.end(), other._items.begin(), other._items.end());
  }

  std::vector<E> _items;
};
} // namespace QorListDetail

template <class T>
class QorListVal : public QorListDetail::ListCore<T>
{
  static_assert(!std::is_same_v<T, bool>, "use QorListVal<int> for flags");
  using Core = QorListDetail::ListCore<T>;

public:
  using Core::Core;
  QorListVal() = default;

  void Append(const T& e) { this->_items.push_back(e); }
  void Append(T&& e) { this->_items.push_back(std::move(e)); }
  void Append(const QorListVal& list) { this->AppendListIn(list); }
  // Inserts before `position` (1..Size()+1; Size()+1 appends).
  void InsertAt(int position, const T& e) { this->InsertAtIn(position, e); }

  int Locate(const T& e, int start = 1) const { return this->LocateIn(e, start); }
  // Removes the first element equal to e; answers its former position, or 0.
  int RemoveValue(const T& e)
  {
    int pos = this->LocateIn(e, 1);
    if (pos)
      this->_items.erase(this->_items.begin() + (pos - 1));
    return pos;
  }
  int RemoveDuplicates() { return this->RemoveDuplicatesIn(); }
  // Removes every element equal to an element of `list`; answers the number removed.
  int RemoveList(const QorListVal& list) { return this->RemoveListIn(list); }

  void QuickSort(int (*cmp)(T*, T*)) { QorListDetail::StableSort(this->_items, cmp); }
  template <class Cmp>
  void QuickSort(Cmp cmp)
  {
    QorListDetail::StableSort(this->_items, cmp);
  }

  friend bool operator==(const QorListVal& a, const QorListVal& b) { return a.EqualTo(b); }
};

template <class T>
class QorListPtr : public QorListDetail::ListCore<T*>
{
  using Core = QorListDetail::ListCore<T*>;

public:
  using Core::Core;
  QorListPtr() = default;

  void Append(T* e) { this->_items.push_back(e); }
  void Append(const QorListPtr& list) { this->AppendListIn(list); }
  void InsertAt(int position, T* e) { this->InsertAtIn(position, e); }

  int Locate(const T* e, int start = 1) const { return this->LocateIn(e, start); }
  int RemoveValue(const T* e)
  {
    int pos = this->LocateIn(e, 1);
    if (pos)
      this->_items.erase(this->_items.begin() + (pos - 1));
    return pos;
  }
  int RemoveDuplicates() { return this->RemoveDuplicatesIn(); }
  int RemoveList(const QorListPtr& list) { return this->RemoveListIn(list); }
  // Removes the null elements; answers the number removed.
  int RemoveNulls()
  {
    std::size_t w = 0;
    for (std::size_t i = 0; i < this->_items.size(); ++i)
      if (this->_items[i])
        this->_items[w++] = this->_items[i];
    int removed = static_cast<int>(this->_items.size() - w);
    this->_items.resize(w);
    return removed;
  }

  // The comparison receives the two element pointers.
  void QuickSort(int (*cmp)(T*, T*))
  {
    auto adapt = [cmp](T** a, T** b) { return cmp(*a, *b); };
    QorListDetail::StableSort(this->_items, adapt);
  }
  template <class Cmp>
  void QuickSort(Cmp cmp)
  {
    auto adapt = [&cmp](T** a, T** b) { return cmp(*a, *b); };
    QorListDetail::StableSort(this->_items, adapt);
  }

  // The elements of a that are also in b, in a's order (a's repeats kept).
  static QorListPtr Intersection(const QorListPtr& a, const QorListPtr& b)
  {
    QorListPtr result;
    if (a._items.empty() || b._items.empty())
      return result;
    if (b._items.size() <= 16)
    {
      for (T* e : a._items)
        if (b.LocateIn(e, 1))
          result._items.push_back(e);
      return result;
    }
    std::vector<std::uintptr_t> keys;
    keys.reserve(b._items.size());
    for (T* e : b._items)
      keys.push_back(reinterpret_cast<std::uintptr_t>(e));
    auto less = [](std::uintptr_t* x, std::uintptr_t* y) { return *x < *y ? -1 : *x > *y ? 1 : 0; };
    QorListDetail::StableSort(keys, less);
    for (T* e : a._items)
    {
      std::uintptr_t k = reinterpret_cast<std::uintptr_t>(e);
      std::size_t lo = 0, hi = keys.size();
      while (lo < hi)
      {
        std::size_t mid = lo + (hi - lo) / 2;
        if (keys[mid] < k)
          lo = mid + 1;
        else
          hi = mid;
      }
      if (lo < keys.size() && keys[lo] == k)
        result._items.push_back(e);
    }
    return result;
  }

  friend bool operator==(const QorListPtr& a, const QorListPtr& b) { return a.EqualTo(b); }
};

// Growable arrays of plain values (positions from 1, like the lists).
template <class V>
class QorRawCollImpl : public QorListDetail::ListCore<V>
{
  using Core = QorListDetail::ListCore<V>;

public:
  using Core::Core;
  QorRawCollImpl() = default;

  void Append(V v) { this->_items.push_back(v); }
  void InsertAt(int position, V v) { this->InsertAtIn(position, v); }
  int Locate(V v, int start = 1) const { return this->LocateIn(v, start); }
  int RemoveValue(V v)
  {
    int pos = this->LocateIn(v, 1);
    if (pos)
      this->_items.erase(this->_items.begin() + (pos - 1));
    return pos;
  }
  // Contiguous storage of the Size() values (position 1 first), null when empty.
  V* Array() noexcept { return this->_items.empty() ? nullptr : this->_items.data(); }
  const V* Array() const noexcept { return this->_items.empty() ? nullptr : this->_items.data(); }

  friend bool operator==(const QorRawCollImpl& a, const QorRawCollImpl& b) { return a.EqualTo(b); }
};

class QorRawCollint : public QorRawCollImpl<int>
{
public:
  using QorRawCollImpl<int>::QorRawCollImpl;
};

class QorRawColldouble : public QorRawCollImpl<double>
{
public:
  using QorRawCollImpl<double>::QorRawCollImpl;
};

class QorRawCollPV : public QorRawCollImpl<void*>
{
public:
  using QorRawCollImpl<void*>::QorRawCollImpl;
};

// Base of collections that libraries build themselves (for example over a QorRawCollPV).
class QorCollecRoot
{
public:
  virtual ~QorCollecRoot();
  virtual int Size() const = 0;
  // Overrides keep the default argument 0; the mode is not interpreted by the platform.
  virtual void RemoveAll(int mode = 0) = 0;

protected:
  QorCollecRoot() = default;
  QorCollecRoot(const QorCollecRoot&) = default;
  QorCollecRoot& operator=(const QorCollecRoot&) = default;
};

class QorUnicodeString;
class QorString;

// Names of list instantiations, "QorListVal" or "QorListPtr" followed by the element type name.
#define QOR_DECLARE_LISTV(T) using QorListVal##T = ::QorListVal<T>
#define QOR_DECLARE_LISTP(T) using QorListPtr##T = ::QorListPtr<T>

QOR_DECLARE_LISTV(QorUnicodeString);
QOR_DECLARE_LISTV(QorString);
QOR_DECLARE_LISTV(int);
QOR_DECLARE_LISTV(double);
#pragma GCC visibility pop
