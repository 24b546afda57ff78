#pragma once
// Forwarders of the QorIShfFactory adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShfFactory, <class>).
#pragma GCC visibility push(default)
#include "QorIShfFactory.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShfFactory)
#pragma GCC visibility pop
