#pragma once
// Forwarders of the QorIShmPart adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmPart, <class>).
#pragma GCC visibility push(default)
#include "QorIShmPart.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmPart)
#pragma GCC visibility pop
