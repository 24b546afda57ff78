#pragma once
// Per-object registry state, owned by the object.
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorLifetime.h"
#include <utility>
#include <vector>

class QorObjectAnchor {
public:
  typedef QorLifetimeObserver Observer;

  QorBaseUnknown* FindAdapter(const IID& iid) const;
  void LinkAdapter(const IID& iid, QorBaseUnknown* adapter);
  void UnlinkAdapter(QorBaseUnknown* adapter);

  QorBaseUnknown* FindExtension(QorMetaClass* classMeta) const;
  void AddExtension(QorMetaClass* classMeta, QorBaseUnknown* instance);

  void AddObserver(Observer fn, void* data);
  void RemoveObserver(Observer fn, void* data);

  // Called by the object's destructor: observers, then extensions in reverse creation order.
  void ObjectDying(QorBaseUnknown* object);

private:
  std::vector<std::pair<IID, QorBaseUnknown*>> _adapters;
  std::vector<std::pair<QorMetaClass*, QorBaseUnknown*>> _extensions;
  std::vector<std::pair<Observer, void*>> _observers;
};


// The object the next QorBaseUnknown constructed on this thread is bound to (extensions).
void QorSetPendingBinding(QorBaseUnknown* object);
