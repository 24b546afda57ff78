#pragma once
// The stand-in's database (one per process) and its call log.
#include "Kernbase/QorDictionary.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct QorPdmClass {
  int16_t id = 0;
  int32_t kind = 1;
  std::string name;
  std::vector<std::string> attributes;
};

struct QorPdmApplication {
  std::vector<std::string> fileTypes;      // in the order added
  std::map<std::string, int16_t> classOf;  // file type → class id of its stored link
};

// A document the PDM holds: its file, object and class ids, state, children and attributes.
struct QorPdmDocument {
  std::string fileName;
  int32_t objectId = 0;
  int16_t classId = 0;
  int16_t state = 0;
  std::vector<std::string> treeChildren, generalChildren;
  std::map<std::string, std::string> attributes;
};

// One mapping of a title block: a document property and the PDM field that holds it.
struct QorPdmTitleField {
  std::string property, column;
  int32_t lookupClass = 0;
  int16_t maxLength = 256;
  bool atLoad = true, atSave = true;
};

struct QorPdmDatabase {
  std::map<std::string, std::vector<QorPdmTitleField>> titleBlocks; // by document class name
  std::map<std::pair<int16_t, int32_t>, std::string> lookups;        // (class, id) → text
  std::map<std::string, QorPdmDocument> documents; // by FILE_NAME
  int32_t nextObjectId = 1000;
  std::string vault;                               // vault folder ("" : none)
  std::map<std::pair<int, std::string>, int16_t> forced; // (CAD member, FILE_NAME) → forced answer
  std::vector<std::string> selection;                   // the user's selection in the PDM's window (files)
  std::string copies;                                   // where copies from the vault go
  std::vector<std::string> workFolders;                 // folders whose documents may be copied (fixture)
  int32_t defaultProject[2] = {0, 0}, defaultParent[2] = {0, 0};
  std::map<int16_t, QorPdmClass> classes;
  std::map<std::string, QorPdmApplication> applications; // known applications
  std::map<std::string, std::string> config;
  std::map<std::string, int16_t> descriptors; // operation name → id
  bool quitRequested = false;

  void Defaults();
  // Reads fixture text over the defaults; false with the faulty line in `error`.
  bool Load(const std::string& text, std::string& error);
  const QorPdmClass* ClassById(int16_t id) const;
  const QorPdmClass* ClassByName(const std::string& name) const;
  int16_t Descriptor(const std::string& name);
  QorPdmDocument* Document(const std::string& fileName);
  // The object id of a new document: the next one no document has (false when none is left).
  bool NewObjectId(int32_t& id);

  // What changed since the store last committed (written by QorPdmStorePersist after each call that changed
  // something; kept when the write fails, so that the next write carries it). `edits` counts the changes.
  std::set<std::string> dirtyDocuments, dirtyConfig, dirtyApplications;
  bool dirtyMeta = false, dirtyAll = false;
  unsigned long edits = 0;
  void Touch(const QorPdmDocument& d) { dirtyDocuments.insert(d.fileName), ++edits; }
  void TouchConfig(const std::string& path) { dirtyConfig.insert(path), ++edits; }
  void TouchApplication(const std::string& name) { dirtyApplications.insert(name), ++edits; }
  void TouchMeta() { dirtyMeta = true, ++edits; }
  bool Dirty() const
  {
    return dirtyAll || dirtyMeta || !dirtyDocuments.empty() || !dirtyConfig.empty() || !dirtyApplications.empty();
  }
};

QorPdmDatabase& QorPdmDb();
// Where the vault keeps a document's checked-in file: "<vault>/<object id>/<file name>", apart from every other
// document of the same file name ("" without a vault).
std::string QorPdmVaultFile(const QorPdmDatabase& db, const QorPdmDocument& d);
// Entries of the vault are opened without following links (the vault folder itself may be one): an entry that is a
// link, or not a folder or regular file where one is expected, is refused with a line on standard error.
//
// Moves the files of a vault kept by file name only ("<vault>/<file name>") to their documents' places: every such
// file is set aside first, then each document of its name gets a whole copy, and the file set aside is removed once
// all of them have one.
void QorPdmMigrateVault(const QorPdmDatabase& db);
// Writes a document's checked-in file into its place in the vault (whole, renamed into place, mode 0600; its folder
// made with mode 0700): false when it could not be.
bool QorPdmVaultWrite(const QorPdmDatabase& db, const QorPdmDocument& d, const std::string& bytes);
// The vault file a check-out hands out: the document's own, else a regular file a fixture put in the vault by its
// name alone while the document has none of its own. False when an entry on the way is refused, or when there is no
// such file (a path that is not there is never handed out).
bool QorPdmVaultCheckOutFile(const QorPdmDatabase& db, const QorPdmDocument& d, std::string& file);
// Reads the file of a document for the vault or the copies folder: only a regular file (opened without
// blocking, so a FIFO never stalls the server) lying, once its links are resolved, inside a work folder:
// those of the fixture ("workfolder" lines) and of $QOR_PDM_STANDIN_WORK (separated by ':'), else the
// server's current folder. False (and a line on standard error) for any other file.
bool QorPdmReadDocumentFile(const std::string& file, std::string& bytes);
void QorPdmLog(const std::string& line);
// Splits a fixture line into words and quoted texts; false on an unterminated quote.
bool QorPdmTokens(const std::string& line, std::vector<std::string>& out);

// The store on disk (an SQLite database): opened when the database is made, written after each call.
// Path: $QOR_PDM_STANDIN_STORE, else "<PDM home>/standin.sqlite" when the registry names the PDM's home
// folder; none (memory only) otherwise. A fixture replaces the stored content. A new store is made whole
// under a name of its own and renamed into place; an existing one that cannot be read (not a database,
// cut short, damaged, not ours) is left as it is and the open fails: false, the reason kept for
// QorPdmStoreFailure. So is a store whose ids are not 32-bit numbers, two of whose documents have one id, or
// whose next id is one in use. A store locked by another process is waited for $QOR_PDM_STANDIN_LOCK_TIMEOUT_MS
// (5000) per write.
QOR_VISIBLE_FOR_TESTS bool QorPdmStoreOpen(QorPdmDatabase& db, bool fixtureGiven);
// Closes the store (the fuzz target of store files opens one after the other).
QOR_VISIBLE_FOR_TESTS void QorPdmStoreClose();
// Writes what changed in one transaction: true once it committed (or when nothing changed), false with the
// store's reason in `error` (the changes stay to be written with the next call).
bool QorPdmStorePersist(QorPdmDatabase& db, std::string& error);
bool QorPdmStoreWriteAll(QorPdmDatabase& db, std::string& error);
// Why the store could not be opened ("" when it was, or when there is none).
const std::string& QorPdmStoreFailure();
// Lists stored in one text: each item as "<byte length>:<bytes>". False on a malformed text.
QOR_VISIBLE_FOR_TESTS std::string QorPdmEncodeList(const std::vector<std::string>& items);
QOR_VISIBLE_FOR_TESTS bool QorPdmDecodeList(const std::string& text, std::vector<std::string>& items);
