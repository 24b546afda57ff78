#pragma once
// Message and resource catalogues.
//
// A catalogue is a UTF-8 file: "<Name>.msg" for messages, "<Name>.rsc" for resources, found in the first
// folder of QOR_MSG_PATH (colon-separated) that holds it; when QOR_MSG_PATH is unset or lists no folder
// the folder is share/qor/msg beside the platform library's folder (QorMessageFolders). Lines:
//     # comment
//     Key = text of the message        (text trimmed)
//     Key = "  exact text\n"          (quoted: kept exactly; escapes \n \t \" \\)
// A later duplicate of a key is ignored with a warning on the "QorMsgCatalog" trace channel. Message texts
// hold parameters {1}..{9}; a parameter not given leaves its placeholder. Each file is read once per
// process (ReloadCatalogs forgets what was read).
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"
#include "Kernbase/QorUnicodeString.h"

#include <string>

class QorMsgCatalog
{
public:
  QorMsgCatalog();
  ~QorMsgCatalog();
  QorMsgCatalog(const QorMsgCatalog&) = delete;
  QorMsgCatalog& operator=(const QorMsgCatalog&) = delete;

  // Loads the message catalogue `name`: S_OK, or E_FAIL when no file of that name is found.
  HRESULT LoadMsgCatalog(const char* name);
  int IsLoaded() const;
  const char* GetCatalogName() const;

  // The message of `key` with the parameters; the empty string when the key is missing or the catalogue
  // is not loaded.
  QorUnicodeString BuildMessage(const char* key, const QorUnicodeString* params = nullptr, int count = 0) const;
  // 1 when the key is defined (possibly with an empty text).
  int HasKey(const char* key) const;

  // The message of `key` in catalogue `catalogue` with the parameters, or `defaultText` when the
  // catalogue or the key is missing.
  static QorUnicodeString BuildMessage(const char* catalogue, const char* key, const QorUnicodeString* params,
                                       int count, const QorUnicodeString& defaultText);

  // Value of `key` in the resource catalogue "<catalogue>.rsc": S_OK and the value, or E_FAIL with the
  // value untouched when the catalogue or the key is missing.
  static HRESULT GetResourceValue(const char* catalogue, const char* key, QorUnicodeString& value);

  // Replaces {1}..{count} in text by the parameters (at most 9).
  static QorUnicodeString SubstituteParameters(const QorUnicodeString& text, const QorUnicodeString* params,
                                               int count);

  // Forgets every catalogue read so far (files and the search path are read again on next use).
  // Catalogues already loaded by QorMsgCatalog objects stay valid.
  static void ReloadCatalogs();

  struct Data;

private:
  const Data* _data = nullptr; // shared, reference counted
  std::string _name;
};

// Resource catalogue object: the values of one "<Name>.rsc" file.
class QorResourceCatalog
{
public:
  QorResourceCatalog();
  ~QorResourceCatalog();
  QorResourceCatalog(const QorResourceCatalog&) = delete;
  QorResourceCatalog& operator=(const QorResourceCatalog&) = delete;

  // S_OK, or E_FAIL when no file of that name is found.
  HRESULT LoadResourceCatalog(const char* name);
  int IsLoaded() const;
  // S_OK and the value, or E_FAIL with the value untouched.
  HRESULT GetValue(const char* key, QorUnicodeString& value) const;

private:
  const QorMsgCatalog::Data* _data = nullptr;
};
#pragma GCC visibility pop
