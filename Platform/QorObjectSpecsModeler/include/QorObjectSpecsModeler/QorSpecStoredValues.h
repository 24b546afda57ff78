#pragma once
// Services for libraries that keep data of their own in documents (binary attribute values, implementation
// values made from them).
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"

#include <cstddef>
#include <string>

// Adds a check of the binary values of a type: a file holding one the check refuses is refused as damaged
// ("SpmFileDamaged", with the check's reason) before anything of it is loaded. Answers true (for static
// set-up).
bool QorSpecAddBinaryCheck(const char* iType,
                           bool (*iCheck)(const unsigned char* iBytes, std::size_t iCount, std::string& oReason));

// Implementation values made on demand: an object marked gets them from the provider (one for the process)
// the first time they are asked for (GetImplementationValue), unless they were set before.
void QorSpecSetImplementationProvider(void (*iProvide)(QorBaseUnknown* iObject));
void QorSpecSetImplementationOnDemand(QorBaseUnknown* iObject, bool iOnDemand);

class QorDocument;
class QorUnicodeString;
// Called by an opened hook (QorDocumentServices::AddOpenedHook) that built again what the document's file stores in
// a form it cannot read (iWhat names it and the fault): the document opens modified, and its open warning
// (QorDocument::GetOpenWarning, when the file needed no repair) is "SpmFileBuiltAgain", naming each such thing,
// until it is saved.
void QorSpecNoteBuiltAgainWhenOpened(QorDocument* iDocument, const QorUnicodeString& iWhat);
#pragma GCC visibility pop
