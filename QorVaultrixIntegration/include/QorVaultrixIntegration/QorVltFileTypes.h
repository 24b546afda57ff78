#pragma once
// The PDM's eight file types of the application and the rules of links between documents of those types.
#pragma GCC visibility push(default)
#include "QorVaultrixIntegration/QorVltPdmLink.h"

// The file-type names in their order: "Orvex Product", "Orvex Part", "Orvex Model", "Orvex Material",
// "Orvex Analysis", "Orvex Catalog", "Orvex cgr", "Orvex Drawing".
const QorUnicodeString* QorVltFileTypeNames();
constexpr int QorVltFileTypeCount = 8;

// Each answers 0 and sets `out`.
int IsHierarchicalParentType(const QorUnicodeString& type, bool& out);
int IsGeneralLinkParentType(const QorUnicodeString& type, bool& out);
int CanHaveChildrenType(const QorUnicodeString& type, bool& out);
// The general-link children of a general-link parent type, in table order: 0, else E_FAIL (list unchanged).
long GeneralLinkChildTypes(const QorUnicodeString& type, QorListValQorUnicodeString& list);
// The link rules on types: a hierarchical link, a general link, one of the two.
bool IsHierarchicalLinkType(const QorUnicodeString& parent, const QorUnicodeString& child);
bool IsGeneralLinkType(const QorUnicodeString& parent, const QorUnicodeString& child);
bool IsSavableLinkType(const QorUnicodeString& parent, const QorUnicodeString& child);
// The name of the PDM class behind a file type: 0, else E_FAIL.
long GetClassOfFileType(const QorUnicodeString& fileType, QorUnicodeString& className);
#pragma GCC visibility pop
