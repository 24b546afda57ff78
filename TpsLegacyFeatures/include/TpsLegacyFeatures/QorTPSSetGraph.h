#pragma once
// Tree navigation of a tolerancing set (library TpsModelServices): its identificators and the components
// shown under it (datum targets and datum systems left out). Base of the legacy set graph.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorHandle.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorUnicodeString.h"

QOR_DECLARE_LISTV(QorBaseUnknown_var);

class QorTPSSetGraph : public QorBaseUnknown {
public:
  QorTPSSetGraph();
  QorTPSSetGraph(const QorTPSSetGraph& other);
  QorTPSSetGraph& operator=(const QorTPSSetGraph& other);
  ~QorTPSSetGraph() override;
  // New lists, the caller's: the single text "toto"; the set's components but its datum targets and
  // datum systems (empty when the object is no tolerancing set).
  QorListValQorUnicodeString* GetIdentificators();
  QorListValQorBaseUnknown_var* GetChildren();
};
#pragma GCC visibility pop
