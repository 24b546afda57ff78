#pragma once
// Saving documents into the PDM: the document record, one document, a document tree.
#include "Automation/QorDispatchDriver.h"
#include "Kernbase/QorList.h"
#include "Kernbase/QorUnicodeString.h"

#include <cstdint>
#include <vector>

class QorDocument;

// The documents one operation has tried to save (each is saved at most once).
typedef std::vector<const QorDocument*> QorVltSavedList;

// Appends a row describing a document: FILE_NAME, FILE_TYPE, CLASS_NAME (empty when the type has no class).
void FillDocumentRecord(QorDispatchDriver& record, const QorUnicodeString& path, const QorUnicodeString& type);
void EnsureRecordColumn(QorDispatchDriver& record, const char* column, int16_t a, int32_t b);
// Saves one loaded document (main: the document the user asked for) / one known by its path.
int16_t SaveLoadedDocument(const QorDocument* document, QorVltSavedList& saved, bool main, QorDispatchDriver* recordOut);
int16_t SavePathDocument(const QorUnicodeString& path, const QorUnicodeString& type, bool main);
// Saves the documents a document points to, recursively, then has the PDM compare the links.
int16_t SaveDocumentTree(const QorDocument* document, QorVltSavedList& saved);
// Record of a document (its parameters): 0, else the failure code (nothing created).
int16_t DocumentRecord(const QorDocument* document, QorDispatchDriver& record);
bool DocumentCanHaveChildren(const QorDocument* document);
// Writes the product attributes of a product or part document (CN_* columns) into the record's last row;
// other documents, and those without a root product, leave the record as it is.
void QorValuateProductAttributes(QorDispatchDriver& record, const QorDocument* document);
// The attribute record of a PDM object, asking for the record's columns the class has (all when none): 0, else 1.
int16_t LoadAttributes(QorDispatchDriver& session, QorDispatchDriver& record, int32_t objectId, int16_t classId,
                       QorDispatchDriver& attributes);
