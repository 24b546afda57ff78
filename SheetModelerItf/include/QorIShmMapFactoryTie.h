#pragma once
// Forwarders of the QorIShmMapFactory adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmMapFactory, <class>).
#pragma GCC visibility push(default)
#include "QorIShmMapFactory.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmMapFactory)
#pragma GCC visibility pop
