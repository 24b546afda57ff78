#pragma once
// Forwarders of the QorIShmShapeFeatureBody adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmShapeFeatureBody, <class>).
#pragma GCC visibility push(default)
#include "QorIShmShapeFeatureBody.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmShapeFeatureBody)
#pragma GCC visibility pop
