#pragma once
// Storage of bodies in documents, and export for other CAD systems.
//
// A stored body is a byte buffer: a header (magic, version, payload size and CRC-32: a damaged buffer is
// refused before anything is read from it), the body's kernel shape in the kernel's binary format, and
// a side table with the body's domains (dimension, kinds, ordered uses with orientations), the
// persistent tags of the body, its domains, its cells and the geometry objects handed out for them,
// and every persistent attribute with its (domain, class name) and stream bytes. Reading rebuilds the
// body in a factory with the same tags (a tag already used in that factory is replaced by a new one),
// recreates attributes through their definitions and keeps unknown ones as opaque bytes.
//
// Document use (the document modeler stores bodies this way):
//   std::vector<unsigned char> bytes;
//   QorWriteBody(body, bytes);                  // 1 on success
//   QorBody* b = QorReadBody(factory, bytes.data(), bytes.size());   // null on a malformed buffer
// A factory's whole content (its bodies, in order, and its tag counter) is stored the same way with
// QorWriteFactory / QorReadFactory.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeoTypes.h"
#include <cstddef>
#include <string>
#include <vector>

// Appends the body's bytes to oBytes (the body is completed first). 1 on success, 0 on failure.
int QorWriteBody(QorBody* iBody, std::vector<unsigned char>& oBytes);
// A new body of the factory read from a buffer written by QorWriteBody (the factory owns it); null when
// the buffer is not a stored body. Consumed bytes in oUsed when asked.
QorBody* QorReadBody(QorGeoFactory* iFactory, const void* iBytes, std::size_t iCount, std::size_t* oUsed = nullptr);

// Every body of the factory, in order, with the factory's tag counter.
int QorWriteFactory(QorGeoFactory* iFactory, std::vector<unsigned char>& oBytes);
// Reads the bodies into the factory (appended to those it holds); answers the number read, -1 on a
// malformed buffer (the bodies read before the fault stay).
int QorReadFactory(QorGeoFactory* iFactory, const void* iBytes, std::size_t iCount);

// Writes bodies into a STEP file (AP214, solids, skins and wires as they are). 1 on success, 0 when
// the file cannot be written. The path is used as given (no expansion).
int QorExportStep(const QorListPtrQorBody& iBodies, const char* iPath);
int QorExportStep(QorBody* iBody, const char* iPath);
// Debug writer: the body's shape in the kernel's text format.
int QorDebugWriteBody(QorBody* iBody, const char* iPath);
#pragma GCC visibility pop
