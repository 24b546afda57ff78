#pragma once
// Forwarders of the QorIShmMapStartUpFactory adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmMapStartUpFactory, <class>).
#pragma GCC visibility push(default)
#include "QorIShmMapStartUpFactory.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmMapStartUpFactory)
#pragma GCC visibility pop
