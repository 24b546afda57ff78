#pragma once
// Forwarders of the QorIShmMapServices adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmMapServices, <class>).
#pragma GCC visibility push(default)
#include "QorIShmMapServices.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmMapServices)
#pragma GCC visibility pop
