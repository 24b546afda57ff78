#pragma once
// Definition of one sheet-metal feature type (startup): its name and type, and the name and type of
// the startup it derives from (one of the modeler's internal startups, or a platform type for an
// adapted feature). "None" in any of the four names marks an absent definition.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"

struct QorShmObjDef {
  QorUnicodeString startUpName;
  QorUnicodeString startUpType;
  QorUnicodeString parentName;
  QorUnicodeString parentType;

  QorShmObjDef();
  QorShmObjDef(const QorUnicodeString& iName, const QorUnicodeString& iType, const QorUnicodeString& iParentName,
               const QorUnicodeString& iParentType);
  QorShmObjDef(const QorShmObjDef& iOther);
  QorShmObjDef& operator=(const QorShmObjDef& iOther);
  ~QorShmObjDef();

  // 1 when any of the four names is "None".
  int IsAbsent() const;
};
#pragma GCC visibility pop
