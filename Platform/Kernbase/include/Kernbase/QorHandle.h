#pragma once
// Handles: hold nothing or one counted reference to an object through one of its interfaces.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorList.h"

// Tag of the handle constructors that take over the reference their pointer carries (a pointer
// returned with a reference for the caller): QorIContainer_var c(o->GetFeatContainer(), QorAdopt);
struct QorAdoptTag {
  explicit constexpr QorAdoptTag() = default;
};
inline constexpr QorAdoptTag QorAdopt{};

class QorBaseUnknown_var {
public:
  QorBaseUnknown_var() : _p(nullptr) {}
  QorBaseUnknown_var(decltype(nullptr)) : _p(nullptr) {}
  // Holds p with one more reference (no query).
  QorBaseUnknown_var(QorBaseUnknown* p) : _p(p) { if (_p) _p->AddRef(); }
  // Holds p, taking over the reference it carries.
  QorBaseUnknown_var(QorBaseUnknown* p, QorAdoptTag) : _p(p) {}
  QorBaseUnknown_var(const QorBaseUnknown_var& h) : _p(h._p) { if (_p) _p->AddRef(); }
  QorBaseUnknown_var(QorBaseUnknown_var&& h) noexcept : _p(h._p) { h._p = nullptr; }
  ~QorBaseUnknown_var() { if (_p) _p->Release(); }

  QorBaseUnknown_var& operator=(const QorBaseUnknown_var& h) { Reset(h._p, true); return *this; }
  QorBaseUnknown_var& operator=(QorBaseUnknown_var&& h) noexcept
  {
    if (this != &h) { QorBaseUnknown* old = _p; _p = h._p; h._p = nullptr; if (old) old->Release(); }
    return *this;
  }
  QorBaseUnknown_var& operator=(QorBaseUnknown* p) { Reset(p, true); return *this; }

  QorBaseUnknown* operator->() const;
  operator QorBaseUnknown*() const { return _p; }
  explicit operator bool() const { return _p != nullptr; }

  // Replaces the held reference by p queried for iid; empty when p is null or lacks it.
  void CastTo(const IID& iid);
  // Empties the handle.
  void Release() { Reset(nullptr, false); }
  QorBaseUnknown* Ptr() const { return _p; }

protected:
  // Holds p queried for iid (empty when null or not offered), releasing the former reference.
  void CastFrom(QorBaseUnknown* p, const IID& iid);
  void Reset(QorBaseUnknown* p, bool addRef);
  [[noreturn]] static void RaiseNullHandle();

  QorBaseUnknown* _p;
};

// Handles compare the objects behind the interfaces (two empty handles are equal).
bool operator==(const QorBaseUnknown_var& a, const QorBaseUnknown_var& b);
inline bool operator!=(const QorBaseUnknown_var& a, const QorBaseUnknown_var& b) { return !(a == b); }

extern const QorBaseUnknown_var NULL_var;

// Handle class of an interface I whose parent handle is PH.
#define QOR_DECLARE_HANDLE(I, PH)                                                          \
  class I##_var : public PH {                                                              \
  public:                                                                                  \
    I##_var() {}                                                                           \
    I##_var(decltype(nullptr)) {}                                                          \
    I##_var(QorBaseUnknown* p) { CastFrom(p, IID_##I); }                                   \
    I##_var(I* p) { Reset(p, true); }                                                      \
    /* take over the reference p carries (p queried for I when not an I) */                \
    I##_var(I* p, QorAdoptTag) { _p = p; }                                                 \
    I##_var(QorBaseUnknown* p, QorAdoptTag) { CastFrom(p, IID_##I); if (p) p->Release(); } \
    I##_var(const I##_var& h) : PH() { CastFrom(h._p, IID_##I); }                          \
    I##_var(I##_var&& h) noexcept : PH() { _p = h._p; h._p = nullptr; }                    \
    I##_var(const QorBaseUnknown_var& h) { CastFrom(h.Ptr(), IID_##I); }                   \
    I##_var& operator=(const QorBaseUnknown_var& h) { CastFrom(h.Ptr(), IID_##I); return *this; } \
    I##_var& operator=(QorBaseUnknown* p) { CastFrom(p, IID_##I); return *this; }          \
    I##_var& operator=(I* p) { Reset(p, true); return *this; }                             \
    I##_var& operator=(const I##_var& h) { Reset(h._p, true); return *this; }              \
    I##_var& operator=(I##_var&& h) noexcept                                               \
    {                                                                                      \
      if (this != &h) { QorBaseUnknown* old = _p; _p = h._p; h._p = nullptr; if (old) old->Release(); } \
      return *this;                                                                        \
    }                                                                                      \
    I* operator->() const { if (!_p) RaiseNullHandle(); return static_cast<I*>(_p); }      \
    operator I*() const { return static_cast<I*>(_p); }                                    \
    explicit operator bool() const { return _p != nullptr; }                               \
  };

// Handle of an object reached through its class rather than an interface (a tree node, an internal
// object): holds nothing or one reference, without query. QorRef<T>(p) adds a reference;
// QorRef<T>(p, QorAdopt) takes over the one p carries.
template <class T>
class QorRef {
public:
  QorRef() = default;
  QorRef(T* p) : _p(p) { if (_p) _p->AddRef(); }
  QorRef(T* p, QorAdoptTag) : _p(p) {}
  QorRef(const QorRef& o) : _p(o._p) { if (_p) _p->AddRef(); }
  QorRef(QorRef&& o) noexcept : _p(o._p) { o._p = nullptr; }
  ~QorRef() { if (_p) _p->Release(); }
  QorRef& operator=(const QorRef& o) { Reset(o._p); return *this; }
  QorRef& operator=(QorRef&& o) noexcept
  {
    if (this != &o) { T* old = _p; _p = o._p; o._p = nullptr; if (old) old->Release(); }
    return *this;
  }
  QorRef& operator=(T* p) { Reset(p); return *this; }
  // Holds p with one more reference (null empties), releasing the former one.
  void Reset(T* p = nullptr)
  {
    if (p) p->AddRef();
    T* old = _p;
    _p = p;
    if (old) old->Release();
  }
  T* Get() const { return _p; }
  T* operator->() const { return _p; }
  explicit operator bool() const { return _p != nullptr; }
  bool operator==(const QorRef& o) const { return _p == o._p; }

private:
  T* _p = nullptr;
};

// Value list of handles (one reference per element; elements compare by object).
typedef QorListVal<QorBaseUnknown_var> QorListValQorBaseUnknown_var;
#pragma GCC visibility pop
