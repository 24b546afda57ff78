#pragma once
// Selection sets of an editor: current (CSO), highlighted (HSO), preselected (PSO) and temporary
// display objects (ISO). A set holds paths, one copy of equal paths.
//
// The CSO publishes "QorCSOChangeNotification" (the set is the publisher): AddElement with notify != 0
// dispatches once when the set changed, a batch added without notification dispatches once at
// EndAddElements, Empty once when something was removed; Reset empties without dispatch. Every set
// also publishes "QorSelectionSetChanged" (null notification) on each change, for displays that
// follow highlight and preselection.
#pragma GCC visibility push(default)
#include "QorDialogEngine/QorPathElement.h"

#include <string>
#include <vector>

class QorCSO : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorCSO)
public:
  enum Kind { CSO = 0, HSO = 1, PSO = 2, ISO = 3 };
  explicit QorCSO(Kind iKind = CSO);
  ~QorCSO() override;
  Kind GetKind() const { return _kind; }

  // Adds a path (one reference kept); equal paths are kept once. A null path is ignored.
  void AddElement(QorPathElement* iPath, int iNotify = 1);
  // Adds an object: a path element as such, any other object as a one-object path.
  void AddElement(QorBaseUnknown* iObject, int iNotify = 1);
  // Closes a batch: one notification when the set changed since the last one.
  void EndAddElements();
  // Removes the path equal to iPath (or the one-object path of an object); 1 when removed.
  int RemoveElement(QorBaseUnknown* iPathOrObject, int iNotify = 1);
  // A displayed object changed (ISO): counted.
  void UpdateElement(QorBaseUnknown* iObject);
  int GetUpdateCount() const { return _updates; }
  // Empties the set (one notification when it held something).
  void Empty();
  // Empties without notification.
  void Reset();
  int GetSize() const { return int(_paths.size()); }
  // 1-based; no reference added.
  QorPathElement* GetElement(int iPosition) const;
  // 1 when the set holds a path equal to iPath, or a path whose leaf is the object.
  int IsInSet(QorBaseUnknown* iPathOrObject) const;
  // Paths as text, one per line; "empty" when none.
  std::string GetText() const;

private:
  void Changed(int iNotify);
  Kind _kind;
  std::vector<QorPathElement*> _paths;
  int _pending = 0;
  int _updates = 0;
};
#pragma GCC visibility pop
