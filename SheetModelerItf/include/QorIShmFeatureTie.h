#pragma once
// Forwarders of the QorIShmFeature adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmFeature, <class>).
#pragma GCC visibility push(default)
#include "QorIShmFeature.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmFeature)
#pragma GCC visibility pop
