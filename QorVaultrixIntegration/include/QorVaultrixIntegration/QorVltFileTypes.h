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
// The link rules on documents: the parent's PDM type is read from its document, the child's from its document
// when it is loaded (not null), else `childType` is taken. 0 and `out` set, else the code of the failed reading of a
// document's type (negative; `out` unchanged). A link is savable when it is hierarchical, else when it is general.
long IsHierarchicalLink(const QorDocument* parent, const QorDocument* child, const QorUnicodeString& childType,
                        bool& out);
long IsGeneralLink(const QorDocument* parent, const QorDocument* child, const QorUnicodeString& childType, bool& out);
long IsSavableLink(const QorDocument* parent, const QorDocument* child, const QorUnicodeString& childType, bool& out);
// The name of the PDM class behind a file type: 0, else E_FAIL.
long GetClassOfFileType(const QorUnicodeString& fileType, QorUnicodeString& className);
#pragma GCC visibility pop
