#pragma once
// Catalogues: named sets of startups opened in a container through its QorICatalogManager.
//
// A library provides a catalogue by registering a builder on the late type named like the catalogue
// (found through its dictionary file, so opening the catalogue loads the library):
//     class QorShmCatalog : public QorBaseUnknown {
//       QOR_DECLARE_CLASS(QorShmCatalog)
//     public:
//       HRESULT BuildCatalog(QorIContainer* iCatalog);  // CreateStartUp(..., iCatalog, ...)
//     };
//     QOR_IMPLEMENT_CLASS(QorShmCatalog, QorBaseUnknown, QorKindCodeExtension, "SheetModeler.feat", "SheetModeler")
//     QOR_TIE(QorICatalogBuilder, QorShmCatalog)
// A catalogue no builder provides is read from a document file of that name in the catalogue folders
// ($QOR_CATALOG_PATH, colon-separated; default share/qor/catalogs beside the libraries).
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

typedef HRESULT (*QorSpecCatalogBuildFunction)(QorIContainer* iCatalog);

// Registers a builder in the process (libraries that are linked, tests).
void QorSpecRegisterCatalog(const char* iName, QorSpecCatalogBuildFunction iBuild);
// Hides a catalogue (opening it answers null) or shows it again.
void QorSpecHideCatalog(const char* iName, int iHidden);
// Folders searched for catalogue files.
QorListValQorUnicodeString QorSpecCatalogFolders();
#pragma GCC visibility pop
