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
#include <memory>
#include <string>
#include <utility>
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

// Bodies stored together in one table: each kernel shape and geometry once (results of consecutive
// operations share most of their faces, edges and surfaces), each cell's record (tags, attributes) once,
// and per body only its tag, its domains and their attributes. Text labels of a body's cells (a list of
// strings per cell) are stored as sets against a default per cell, so that a set costs what differs from
// the defaults. Layout in docs/document-format.md ("Result bodies").
using QorCellLabels = std::vector<std::pair<QorCell*, std::vector<std::string>>>;
// Labels the caller keeps until the table is written.
using QorCellLabelRefs = std::vector<std::pair<const QorCell*, const std::vector<std::string>*>>;

class QorBodyTableWriter {
public:
  QorBodyTableWriter();
  ~QorBodyTableWriter();
  QorBodyTableWriter(const QorBodyTableWriter&) = delete;
  QorBodyTableWriter& operator=(const QorBodyTableWriter&) = delete;
  // The body's position in the table (a body added again keeps its position); -1 for a null body.
  int AddBody(QorBody* iBody);
  // A set of labels of the body's cells (the body is added); its position among the sets.
  int AddLabels(QorBody* iBody, QorCellLabels iLabels);
  int AddLabels(QorBody* iBody, QorCellLabelRefs iLabels);
  // The table's bytes; false when a body cannot be written.
  bool Write(std::vector<unsigned char>& oBytes);

private:
  struct Impl;
  std::unique_ptr<Impl> _d;
};

class QorBodyTable {
public:
  ~QorBodyTable();
  // The table decoded (kernel shapes included); null, with the reason, when the bytes are not a sound table.
  static std::unique_ptr<QorBodyTable> Read(const void* iBytes, std::size_t iCount, std::string* oReason = nullptr);
  // Everything Read checks but the kernel's reading of the shapes (their bytes are still walked).
  static bool Check(const void* iBytes, std::size_t iCount, std::string* oReason = nullptr);
  // As Check, answering the table's counts of bodies and of label sets.
  static bool Counts(const void* iBytes, std::size_t iCount, int& oBodies, int& oLabelSets);
  int GetBodyCount() const;
  int GetLabelSetCount() const;
  // A new body of the factory made from the table's body at a position (0-based); null when out of range.
  QorBody* MakeBody(QorGeoFactory* iFactory, int iPosition);
  // The labels of a set (0-based) on a body made from the set's body (its vertices, edges and faces);
  // false when out of range.
  bool GetLabels(int iSet, QorBody* iBody, QorCellLabels& oLabels) const;
  // The position of the set's body.
  int GetLabelBody(int iSet) const;

private:
  QorBodyTable();
  struct Impl;
  std::unique_ptr<Impl> _d;
};

// A table's payload inflated (false when the table's header, checksum or deflated bytes are damaged), and
// a payload sealed into a table: for tests and fuzzing, which alter payloads.
bool QorBodyTablePayload(const std::vector<unsigned char>& iTable, std::vector<unsigned char>& oPayload);
std::vector<unsigned char> QorSealBodyTable(const std::vector<unsigned char>& iPayload);

// Writes bodies into a STEP file (AP214, solids, skins and wires as they are). 1 on success, 0 when
// the file cannot be written. The path is used as given (no expansion).
int QorExportStep(const QorListPtrQorBody& iBodies, const char* iPath);
int QorExportStep(QorBody* iBody, const char* iPath);
// Debug writer: the body's shape in the kernel's text format.
int QorDebugWriteBody(QorBody* iBody, const char* iPath);
#pragma GCC visibility pop
