#pragma once
// Forwarders of the QorIShmPart adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmPart, <class>).
#include "QorIShmPart.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmPart)
