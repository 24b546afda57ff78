// The "TPSPURIFY" debug probe of the tolerancing classes.
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorEnv.h"
#include "QorTPSInterfaces/QorITPSPurify.h"

#include <cstdio>

extern "C" {
// Reports creations and deletions by class name to a probe object while TPSPURIFY is set. This
// switch caches the answer: -1 means not asked yet, 0 off and 1 on. Later changes to the
// environment therefore go unnoticed.
int QorTPSPurifyEnv = -1;
}

void QorTPSPurifyProbe(const char* iClassName, int iCreation)
{
  if (QorTPSPurifyEnv == 0) return;
  if (QorTPSPurifyEnv == -1) QorTPSPurifyEnv = QorGetEnv("TPSPURIFY") ? 1 : 0;
  if (QorTPSPurifyEnv != 1) return;
  void* out = nullptr;
  if (FAILED(QorCreateClassInstance("QorTPSPurifyImpl", IID_QorITPSPurify, &out)) || !out) {
    std::fputs("===========> QorITPSPurify KO KO KO\n", stdout);
    std::fflush(stdout);
    return;
  }
  auto* probe = static_cast<QorITPSPurify*>(static_cast<QorBaseUnknown*>(out));
  // A null class name is recorded as an empty one.
  QorString name(iClassName ? iClassName : "");
  if (iCreation)
    probe->RecordCreation(name);
  else
    probe->RecordDeletion(name);
  probe->Release();
}
