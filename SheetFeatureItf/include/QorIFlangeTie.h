#pragma once
// Forwarders of the QorIFlange adapter. Include after the platform's full headers, before
// QOR_TIE(QorIFlange, <class>).
#include "QorIFlange.h"

QOR_DEFINE_TIE_FORWARDERS(QorIFlange)
