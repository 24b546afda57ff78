#pragma once
// The JPEG preview written beside a document saved into the PDM: "<storage path>.jpg", 756 x 506.
#pragma GCC visibility push(default)
class QorDocument;
class QorUnicodeString;

// Preview of a loaded document; nothing is written when it has nothing to draw.
void QorCreateDocumentPreview(const QorDocument* document);
// Preview of a document file that is not loaded.
void QorCreateDocumentPreview(const QorUnicodeString& path);
#pragma GCC visibility pop
