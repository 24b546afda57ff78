#pragma once
// Objects and editors of the property-dialog tests.
//   "PropTestTarget": a text value (QorIPropTestValue), graphic and lineic graphic properties; its
//     editors: "QorGraphicPropertiesEditor", "PropTestValueEditor" (a QorEditor over the text, page
//     built from "PropTestValuePage"), "PropTestInfoPage" (a QorIEditProperties page showing the
//     text), "PropTestNoSuchEditor" (no factory).
//   "PropTestPlain": the generic properties alone (graphic page), no graphic properties.
//   "PropTestBare": no properties.
#pragma GCC visibility push(default)
#include "Kernbase/QorString.h"
#include "Kernbase/QorTie.h"

#include <string>
#include <vector>

#define QorIPropTestValue_OPS(X)                                \
  X(QorString, GetText, (), (), )                               \
  X(void, SetText, (const QorString& iText), (iText), )
QOR_DECLARE_INTERFACE(QorIPropTestValue, QorBaseUnknown, QorIPropTestValue_OPS)

// Calls made on the test editors, in order ("<editor> <operation> [detail]").
std::vector<std::string>& PropTestLog();
#pragma GCC visibility pop
