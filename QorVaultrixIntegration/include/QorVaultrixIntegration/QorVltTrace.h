#pragma once
// The PDM integration's trace channel "QorVlt" (title "Vaultrix Integration"); its lines are written at
// level 4.
#pragma GCC visibility push(default)
#include "Kernbase/QorTrace.h"

class QorUnicodeString;
QorTrace* GetTraceVlt();
// One line "<text>".
void QorVltTrace(const char* text);
// One labelled line: the label (only when the channel is active), then the value.
void QorVltTrace(const char* label, const QorUnicodeString& value);
void QorVltTrace(const char* label, long value);
#pragma GCC visibility pop
