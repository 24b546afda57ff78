#pragma once
// Forwarders of the QorIFlange adapter. Include after the platform's full headers, before
// QOR_TIE(QorIFlange, <class>).
#pragma GCC visibility push(default)
#include "QorIFlange.h"

QOR_DEFINE_TIE_FORWARDERS(QorIFlange)
#pragma GCC visibility pop
