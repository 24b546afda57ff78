#pragma once
#include "Kernbase/QorDictionary.h"
// Writing and reading the document format (documents, catalogue files, copy extracts).
#include "QorSpecInternal.h"
#include "QorSpecStream.h"

#include <functional>

namespace QorSpm {

// Record tags of the body.
enum RecordTag : uint8_t {
  RecDocument = 1,
  RecStrings = 2,
  RecContainer = 3,
  RecObject = 4,
  RecValues = 5,
  RecEarly = 6,
  RecRoots = 7,
  RecPointed = 8,
  RecEnd = 9
};

// What to write.
struct SaveScope {
  QorDocData* doc = nullptr;                    // containers and their indices come from it
  enum Policy { Foreign, Keep, Break } policy = Foreign;
  // Objects written, in order (empty: every member of the document's containers).
  std::vector<Obj*> objects;
  std::vector<Ref<Obj>>* externals = nullptr;   // Keep: objects outside the scope kept by reference
  bool roots = true;
  // Storage names of the documents pointed to (filled while writing).
  std::vector<QorUnicodeString> pointed;
};

// The format version a file's header carries. This version writes kFormatMajor.kFormatMinor and reads
// every version up to it. Major version 1 is the files of the writers before the sheet-metal pieces (their
// header always said 1.0): their known faults are repaired as they are read (LoadTarget::formatMajor). Minor
// version 1 keeps the records of 2.0 and gives some stored data a newer meaning (results' side results, names, a
// cut-out's depth, closed corners), so that the readers of 2.0 refuse it; the libraries read a 2.0 file's data as
// 2.0 meant it (QorSpecReadFromFormatBefore).
struct FormatVersion {
  uint16_t major = 0;
  uint16_t minor = 0;
};
constexpr uint16_t kFormatMajor = 2;
constexpr uint16_t kFormatMinor = 1;
constexpr uint16_t kFormerMajor = 1;

// The body bytes and the number of records.
QOR_VISIBLE_FOR_TESTS std::string WriteBody(SaveScope& scope, uint32_t& records);
// The whole file: header (magic, version, lengths, checksums) then the body. Another version than the one
// written is for tests only.
QOR_VISIBLE_FOR_TESTS std::string FrameFile(const std::string& body, uint32_t records,
                                            FormatVersion version = {kFormatMajor, kFormatMinor});

// Where to read.
struct LoadTarget {
  enum Mode { Document, Paste, Catalogue } mode = Document;
  QorDocData* doc = nullptr;                    // Document: the new document
  QorSpecContainer* destination = nullptr;      // Paste, Catalogue
  std::vector<Ref<Obj>>* externals = nullptr;   // Paste: objects kept by reference
  QorUnicodeString path;                        // for messages
  // Paste: the objects made, in order, each with the (container, tag) it had in the source.
  std::vector<Obj*> created;
  std::vector<std::pair<uint32_t, uint32_t>> sources;
  // Document: unresolved links to other documents met.
  bool unresolved = false;
  // Document: told the storage names of the documents it points to before its objects are read.
  std::function<void(const std::vector<QorUnicodeString>&)> pointedKnown;
  // The major format version of the file read. A document of a former writer (kFormerMajor) that holds the
  // duplicates its undo and redo left is repaired; any other file holding them is refused.
  uint16_t formatMajor = kFormatMajor;
  // Document: the copies dropped by the repair, one entry per copy: attributes ("_MfSig of Bend.2") and
  // objects ("MapTransfoRig.3").
  std::vector<std::string> droppedAttributes, droppedObjects;
};

// Reads a body (records), raising QorInputError for a damaged one.
void ReadBody(const uint8_t* data, size_t size, LoadTarget& target);
// Checks the file framing and answers its format version (a version newer than this one's is refused);
// the body's position and size. `bodyCrc`: the checksum of all that follows the header, when already known
// (BodyCrc).
FormatVersion CheckFrame(const std::string& file, const QorUnicodeString& path, size_t& bodyOffset,
                         size_t& bodySize, const uint32_t* bodyCrc = nullptr);
// Checksum of all that follows a document file's header (0 for a file shorter than a header); safe on any
// thread.
uint32_t BodyCrc(const std::string& file);

// Document files.
// A hidden document (iHidden) is refused where a document of that path is loaded, and loads none of the
// documents it points to. `oRepaired`: the text of the document's open warning when this call read the file
// and repaired it (left as it is otherwise).
QorDocument* LoadDocumentFile(const QorUnicodeString& path, bool iHidden = false,
                              QorUnicodeString* oRepaired = nullptr);
// A copy (iCopy) leaves the documents the document points to as they were.
void SaveDocumentFile(QorDocument* doc, const QorUnicodeString& path, bool iCopy = false);

}  // namespace QorSpm
