#pragma once
// The object a representation stands for. The identificator does not hold a reference on the object: the
// visualisation extension of the object clears every identificator naming it when the object goes.
#pragma GCC visibility push(default)
class QorBaseUnknown;

class QorModelIdentificator {
public:
  QorModelIdentificator() : _object(nullptr), _set(false) {}
  explicit QorModelIdentificator(QorBaseUnknown* iObject);

  // The object (its implementation), without a new reference; null for an empty identificator.
  QorBaseUnknown* GiveObject() const { return _object; }
  QorBaseUnknown* GetObject() const { return _object; }
  // 1 once an object (even null) was given.
  int IsSet() const { return _set ? 1 : 0; }
  int IsNull() const { return _object ? 0 : 1; }
  void SetObject(QorBaseUnknown* iObject);
  void Reset() { _object = nullptr; _set = false; }

  bool operator==(const QorModelIdentificator& o) const { return _object == o._object; }
  bool operator!=(const QorModelIdentificator& o) const { return _object != o._object; }

private:
  QorBaseUnknown* _object;
  bool _set;
};
#pragma GCC visibility pop
