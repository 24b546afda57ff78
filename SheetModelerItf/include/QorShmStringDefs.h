#pragma once
// Names of the modeler's internal startups, from which every sheet-metal feature type derives.
#pragma GCC visibility push(default)
#include "Kernbase/QorUnicodeString.h"

class QorShmStringDefs {
public:
  QorShmStringDefs& operator=(const QorShmStringDefs&) { return *this; }

  static const QorUnicodeString strShmRoot;       // "ShmRoot": root of every sheet-metal feature
  static const QorUnicodeString strShmEvolutive;  // "ShmEvolutive": automatic features, derives "ShmRoot"
  static const QorUnicodeString strShmSubRoot;    // "ShmSubRoot": folded and flat-pattern components
  static const QorUnicodeString strShmGenerator;  // "ShmGenerator": component of an automatic feature
};
#pragma GCC visibility pop
