#pragma once
// Startups made by one step of the modeler: removed again unless the step keeps them, so that a step
// that fails leaves no half-made family behind (a family found later would be taken as complete).
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <vector>

class QorShmStartUpSet {
public:
  QorShmStartUpSet() = default;
  QorShmStartUpSet(const QorShmStartUpSet&) = delete;
  QorShmStartUpSet& operator=(const QorShmStartUpSet&) = delete;
  ~QorShmStartUpSet()
  {
    for (auto it = _made.rbegin(); it != _made.rend(); ++it) QorSpecRemoveStartUp(*it);
  }
  // Creates a startup; it is recorded when the container did not have it.
  QorISpecObject_var Create(const QorUnicodeString& iName, const QorUnicodeString& iType,
                            const QorIContainer_var& iContainer, const QorUnicodeString& iParentType,
                            const QorISpecObject_var& iParent);
  // Records a startup made by a nested step.
  void Add(const QorISpecObject_var& iStartUp) { _made.push_back(iStartUp); }
  void Keep() { _made.clear(); }

private:
  std::vector<QorISpecObject_var> _made;
};
