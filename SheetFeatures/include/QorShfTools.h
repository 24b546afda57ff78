#pragma once
// Shared tools of the sheet-metal feature family: walking back through a part's features, the part's
// sheet-metal parameters, the fold/unfold graph of a part.
#pragma GCC visibility push(default)
#include "QorShmPlatformTypes.h"

class QorShfTools {
public:
  QorShfTools() = default;
  virtual ~QorShfTools();

  // Appends the features answering the interface from the feature (included) back to the start of the
  // part, nearest first; generated features in their automatic feature's order. Returns 1.
  int GetPreviousFeaturesList(const QorISpecObject_var& iFeature, const char* iInterface,
                              QorListValQorISpecObject_var& ioList);

  // The sheet-metal parameters feature of the feature's part; empty when none.
  static QorISpecObject_var GetShePartService(const QorISpecObject_var& iFeature);
};
#pragma GCC visibility pop
