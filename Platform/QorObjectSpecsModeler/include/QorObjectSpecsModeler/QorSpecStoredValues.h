#pragma once
// Services for libraries that keep data of their own in documents (binary attribute values, implementation
// values made from them).
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorUnicodeString.h"

#include <cstddef>
#include <string>
#include <vector>

class QorDocument;

// Adds a check of the binary values of a type: a file holding one the check refuses is refused as damaged
// ("SpmFileDamaged", with the check's reason) before anything of it is loaded. Answers true (for static
// set-up).
bool QorSpecAddBinaryCheck(const char* iType,
                           bool (*iCheck)(const unsigned char* iBytes, std::size_t iCount, std::string& oReason));

// Implementation values made on demand: an object marked gets them from the provider (one for the process)
// the first time they are asked for (GetImplementationValue), unless they were set before.
void QorSpecSetImplementationProvider(void (*iProvide)(QorBaseUnknown* iObject));
void QorSpecSetImplementationOnDemand(QorBaseUnknown* iObject, bool iOnDemand);

// What a library's opened hook did to the document as it opened that the user is to be told (a part built again as
// this version builds it): the message iKey of iCatalog, filled with iParameters, is the document's open warning
// (QorDocument::GetOpenWarning, with the others it has) until it is saved.
void QorSpecSetOpenWarning(QorDocument* iDocument, const char* iKey, const char* iCatalog,
                           const std::vector<QorUnicodeString>& iParameters);
// Called by an opened hook (QorDocumentServices::AddOpenedHook) that built again what the document's file stores in
// a form it cannot read (iWhat names it and the fault): the document opens modified, and its open warning
// (QorDocument::GetOpenWarning, with the others it has) is "SpmFileBuiltAgain", naming each such thing, until it
// is saved.
void QorSpecNoteBuiltAgainWhenOpened(QorDocument* iDocument, const QorUnicodeString& iWhat);
// Whether the document was read from a file of a format version before iMajor.iMinor, whose stored data may mean
// what a former version meant by it; false for a document not read from a file.
bool QorSpecReadFromFormatBefore(const QorDocument* iDocument, int iMajor, int iMinor);
#pragma GCC visibility pop
