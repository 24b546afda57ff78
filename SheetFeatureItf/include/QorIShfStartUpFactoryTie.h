#pragma once
// Forwarders of the QorIShfStartUpFactory adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShfStartUpFactory, <class>).
#pragma GCC visibility push(default)
#include "QorIShfStartUpFactory.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShfStartUpFactory)
#pragma GCC visibility pop
