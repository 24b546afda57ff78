#pragma once
// The session services of the PDM integration: a document's path and PDM file type, the documents it
// points to, opening and closing documents and their editors, and the refresh of the session after a PDM
// operation changed the state of documents. A document with unsaved edits is never closed by them: its
// editors stay open and the user is told.
#pragma GCC visibility push(default)
#include "QorVaultrixIntegration/QorVltPdmLink.h"

#include <vector>

class QorDocument;
class QorIADocuments;
typedef QorListPtr<QorDocument> QorListPtrQorDocument;

long QorIAServices_GetCurrentDoc(QorDocument*& document, bool& other);
// The document's storage path and its PDM file type (through the file-type mapping): 0, else E_FAIL (the path
// is given even when the type has no mapping).
long QorIAServices_GetDocParam(const QorDocument* document, QorUnicodeString& path, QorUnicodeString& type);
// One entry per document the document points to: the document when loaded (else null), its path, its PDM
// file type; a link the platform cannot find is resolved through the PDM or left out. S_OK or E_FAIL.
long QorIAServices_GetChildren(const QorDocument* document, QorListPtrQorDocument& documents,
                               QorListValQorUnicodeString& paths, QorListValQorUnicodeString& types);
// Closes a document (its editors first); E_FAIL, and nothing closed, for a document with unsaved edits.
long QorIAServices_CloseDoc(QorDocument* document);
// Opens a document and an editor on it; with `alreadyOpen`, makes the open document of that file writable.
long QorIAServices_OpenDoc(QorUnicodeString path, bool alreadyOpen);
// Closes the document (unless `keep`), then closes and reopens the first document pointing to it.
long QorIAServices_HandleClose(QorDocument* document, bool keep);
// The open document of that path (or file name), null when none.
QorDocument* QorGetDocInSessionFromPath(QorUnicodeString path);
// The same through a documents collection kept for the caller: taken from the application when null (the
// caller releases it).
QorDocument* QorGetDocInSessionFromPath(QorUnicodeString path, QorIADocuments*& documents);
// 1 when the frame's PDM connection is up.
int QorVltIsConnected();
// The session's documents and their PDM states.
void DocsInSessionWithTheirState(QorListPtrQorDocument& documents, QorRawCollint& states);
// After a PDM operation: editors of documents whose state changed are closed; editors of documents pointing
// to them are closed and reopened; editors of documents with unsaved edits stay (the user is told).
void UpdateDocsInSession(QorListPtrQorDocument& documents, QorRawCollint& states);

// What PdmLink answers to the session services: the PDM state of a document and the PDM's candidates for a
// link. PdmLink installs them when it loads.
struct QorVltPdmAnswers {
  int (*getObjectState)(const QorDocument* document);
  int (*linkResolution)(QorUnicodeString path, QorUnicodeString type, QorListValQorUnicodeString* candidates,
                        unsigned char mode);
  long (*locatePointed)(QorDocument* pointing, const QorUnicodeString& pointedName, QorUnicodeString& path);
};
void QorVltSetPdmAnswers(const QorVltPdmAnswers& answers);
// The PDM's location of a pointed document (E_FAIL while PdmLink is not loaded).
long QorVltLocatePointed(QorDocument* pointing, const QorUnicodeString& pointedName, QorUnicodeString& path);
#pragma GCC visibility pop
