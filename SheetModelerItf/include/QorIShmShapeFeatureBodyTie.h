#pragma once
// Forwarders of the QorIShmShapeFeatureBody adapter. Include after the platform's full headers, before
// QOR_TIE(QorIShmShapeFeatureBody, <class>).
#include "QorIShmShapeFeatureBody.h"

QOR_DEFINE_TIE_FORWARDERS(QorIShmShapeFeatureBody)
