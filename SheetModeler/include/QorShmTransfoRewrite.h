#pragma once
// A feature's transformation list rewritten by a flat-pattern build, for the guard's life: the transformations
// the build adds replace the stored ones, and those equal to the stored ones, in the same order, are left as
// they are (nothing is written for them). A build giving the transformations it gave before changes nothing
// its feature's readers see. What the build added last stays when it fails.
#pragma GCC visibility push(default)
#include "QorIShmMapListTransfo.h"

class QorShmTransfoRewrite {
public:
  explicit QorShmTransfoRewrite(const QorIShmMapListTransfo_var& iList);
  ~QorShmTransfoRewrite();
  QorShmTransfoRewrite(const QorShmTransfoRewrite&) = delete;
  QorShmTransfoRewrite& operator=(const QorShmTransfoRewrite&) = delete;

private:
  QorISpecObject_var _list;
};
#pragma GCC visibility pop
