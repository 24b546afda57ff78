#pragma once
// Documents, the document session and the document services.
//
// A document ("QorPart", "QorProduct", ... its type is also its late type) holds a root container
// whose members are the document's containers (at most one per type): the specification container
// "QorFeatCont" (every document), the product container "QorProdCont" (products) and any other made
// through QorIFactoryOfContainers. A new document is named "<Type minus Qor><n>.<Type>" ("Part1.QorPart");
// until saved its storage name is that name, afterwards the file's full path. A document opened from or
// saved to a file is named after the file ("Bracket.QorPart"). Documents live in the
// session until closed; the pointers handed out carry no reference.
#pragma GCC visibility push(default)
#include "Kernbase/QorImplementationAdapter.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

struct QorDocData;
class QorInputError;

class QorDocument : public QorImplementationAdapter {
  QOR_DECLARE_CLASS(QorDocument)
public:
  ~QorDocument() override;
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorImplementationAdapter::QueryInterface;

  // Full path of the file, or the session-unique name of a document never saved.
  QorUnicodeString GetStorageName() const;
  // "QorPart", "QorProduct", ...
  QorUnicodeString GetDocumentType() const;
  QorUnicodeString GetName() const;
  // Renames a document never saved (its storage name follows); E_FAIL once it has a file.
  HRESULT SetName(const QorUnicodeString& iName);

  bool IsSaved() const;
  // True when the document changed since it was created, last saved or loaded.
  bool IsModified() const;
  void SetReadOnly(bool iReadOnly);
  bool IsReadOnly() const;
  // Counts the document's changes (values, objects, undo and redo): equal counts, the same document.
  // What the saving and loaded hooks write does not count.
  uint64_t GetChangeCount() const;
  // A hidden document (OpenHidden) is left out of the session's lists; FindDocument still finds it.
  bool IsHidden() const;
  // The reader's warning when it repaired the file as it opened it ("SpmFileRepaired": what a former version's
  // undo and redo wrote twice, what was dropped), what opened hooks built again ("SpmFileBuiltAgain") and an opened
  // hook's (QorSpecSetOpenWarning); when more than one is there, one warning ("SpmFileOpenWarnings") holding their
  // texts in that order. A new error the caller flushes, or null when there is none or the document has been saved
  // (Save, SaveAs) since.
  QorInputError* GetOpenWarning() const;
  // The keys of the warnings GetOpenWarning gives, in order (one, or those "SpmFileOpenWarnings" holds).
  std::vector<std::string> GetOpenWarningKeys() const;

  // Containers (one reference each, null when absent).
  QorIContainer* GetRootContainer();
  QorIContainer* GetSpecContainer();
  QorIContainer* GetContainer(const char* iType);
  // Root objects in order.
  QorListValQorBaseUnknown_var GetRoots();
  // Adds a root object (the first root is the part feature of a part, the root product of a product).
  HRESULT AddRoot(QorBaseUnknown* iObject);
  HRESULT ReplaceRoot(int iPosition, QorBaseUnknown* iObject);

  QorDocData* Data() const { return _d; }

private:
  friend struct QorDocAccess;
  QorDocument(const char* iType);
  QorDocData* _d;
};

class QorDocumentServices {
public:
  // A new empty document of that type in the session with its containers and root objects: those the
  // QorIDocumentRootBuilder extension of the type gives (the mechanical modeler's part feature for
  // "QorPart"), an "ASMPRODUCT" product for "QorProduct"; null for an unknown type. Types: "QorPart",
  // "QorProduct", "QorDrawing", "model", "catalog", "cgr", "QorAnalysis", "QorMaterial".
  static QorDocument* New(const char* iType);
  // Loads a document file (or answers the loaded document of that path). Raises QorInputError with
  // a clear message on a missing, damaged or foreign file, or one of a newer format. A file of a former
  // version that holds what its undo and redo wrote twice opens repaired, modified (GetOpenWarning).
  static QorDocument* Open(const QorUnicodeString& iPath);
  // Writes the document to its file (atomically). Raises QorInputError when the document was never
  // saved, is read-only, or the file cannot be written; the former file is then left intact.
  static void Save(QorDocument* iDocument);
  // Writes the document to a new path, which becomes its storage name.
  static void SaveAs(QorDocument* iDocument, const QorUnicodeString& iPath);
  // Writes the document to a file as Save would, the saving hooks run, and leaves the document as it
  // was: its storage name, name, saved and modified states, and the documents it points to. Raises
  // QorInputError when the file cannot be written.
  static void WriteCopy(QorDocument* iDocument, const QorUnicodeString& iPath);
  // Loads a document file as a hidden document (never the loaded document of that path: raises when one
  // is loaded there). It is closed as any other.
  static QorDocument* OpenHidden(const QorUnicodeString& iPath);
  // Non-raising forms: S_OK, or E_FAIL with the error's message. An open that read and repaired the file
  // answers S_OK with the text of the document's open warning, to be shown to the user (GetOpenWarning).
  static HRESULT Open(const QorUnicodeString& iPath, QorDocument*& oDocument, QorUnicodeString* oMessage);
  static HRESULT Save(QorDocument* iDocument, QorUnicodeString* oMessage);
  static HRESULT SaveAs(QorDocument* iDocument, const QorUnicodeString& iPath, QorUnicodeString* oMessage);
  static HRESULT WriteCopy(QorDocument* iDocument, const QorUnicodeString& iPath, QorUnicodeString* oMessage);
  static HRESULT OpenHidden(const QorUnicodeString& iPath, QorDocument*& oDocument, QorUnicodeString* oMessage);
  // Ends a document: what shows it is told first (closing hooks), then its objects are disposed of
  // (remove(1)) and it leaves the session.
  static HRESULT Close(QorDocument* iDocument);
  // Adds a hook run when a document starts closing (the application frame closes the windows showing it).
  static void AddClosingHook(void (*iHook)(QorDocument* iDocument));
  // Adds a hook run before a document is written (Save, SaveAs): a library writes there into the document
  // what it keeps in memory until then. What a hook writes is not a change: no undo step, no change stamp,
  // the document not marked modified.
  static void AddSavingHook(void (*iHook)(QorDocument* iDocument));
  // Adds a hook run when a document has been read from its file (Open): a library puts back there what it
  // keeps in memory only. What a hook writes is not a change either.
  static void AddLoadedHook(void (*iHook)(QorDocument* iDocument));
  // Adds a hook run once a document read from its file (Open, not OpenHidden) has joined the session, after
  // the loaded hooks: a library brings there what it reads up to what it writes now (a part stored under a
  // former rule built again). What such a hook writes is a change to the model (change stamps move, the
  // update engine sees it), but no user step records it and it does not make the document modified.
  static void AddOpenedHook(void (*iHook)(QorDocument* iDocument));
};

class QorSession {
public:
  // The session (made on first request).
  static QorSession* GetPtrSession();
  // Loaded documents in load or creation order, hidden ones left out.
  int GetDocumentCount() const;
  QorDocument* GetDocument(int iPosition) const;  // 1-based
  QorListPtr<QorDocument> ListDocuments() const;
  // The loaded document of that storage name, or null (a hidden one included).
  QorDocument* FindDocument(const QorUnicodeString& iStorageName) const;
  // Closes every document, hidden ones included.
  void CloseAll();

private:
  QorSession() = default;
};
#pragma GCC visibility pop
