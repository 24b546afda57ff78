#pragma once
// Forwarders of the QorIShmFeature adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmFeature, <class>).
#include "QorIShmFeature.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmFeature)
