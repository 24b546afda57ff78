#pragma once
// Per-user setting repositories.
//
// A repository is the file "<Name>.settings" in $QOR_SETTINGS_DIR, else $XDG_CONFIG_HOME/qor, else
// $HOME/.config/qor. Each setting is a key holding one or more values of one type (int, unsigned int,
// double or text). The file is UTF-8, one setting per line: key TAB type TAB count (TAB value)... with type
// i, u, d or s; text values escape \t \n \r and \\; '#' starts a comment line. A line that cannot be read
// is skipped with a warning on the "QorSettingRepository" trace channel.
//
// ReadSetting answers S_OK and fills `values` when the key holds values of that type and at least `count`
// of them; otherwise E_FAIL and `values` keep what the caller put there (its defaults). WriteSetting
// changes the repository in memory; SaveRepository writes the file (a temporary file renamed over it).
// Every operation is serialised by the repository's lock.
#pragma GCC visibility push(default)
#include "Kernbase/QorBase.h"

class QorUnicodeString;
class QorString;

class QorSettingRepository
{
public:
  // The process's repository of that name, read from its file on the first request; never null. A
  // repository whose file is missing or unreadable starts empty (unreadable: with a warning). A name
  // that is not a plain file name gives a repository that cannot be saved.
  static QorSettingRepository* GetRepository(const char* name);

  // A repository object of its own, read from the file now (GetRepository shares one per name).
  explicit QorSettingRepository(const char* name);
  ~QorSettingRepository();
  QorSettingRepository(const QorSettingRepository&) = delete;
  QorSettingRepository& operator=(const QorSettingRepository&) = delete;

  HRESULT ReadSetting(const char* key, int* values, int count = 1) const;
  HRESULT ReadSetting(const char* key, unsigned int* values, int count = 1) const;
  HRESULT ReadSetting(const char* key, double* values, int count = 1) const;
  HRESULT ReadSetting(const char* key, QorUnicodeString* values, int count = 1) const;
  HRESULT ReadSetting(const char* key, QorString* values, int count = 1) const;

  // Replaces the key's values (E_INVALIDARG for an empty key, a key holding a tab or a line feed, no
  // values or count <= 0).
  HRESULT WriteSetting(const char* key, const int* values, int count = 1);
  HRESULT WriteSetting(const char* key, const unsigned int* values, int count = 1);
  HRESULT WriteSetting(const char* key, const double* values, int count = 1);
  HRESULT WriteSetting(const char* key, const QorUnicodeString* values, int count = 1);
  HRESULT WriteSetting(const char* key, const QorString* values, int count = 1);

  // Removes the key: S_OK, or S_FALSE when it was not there.
  HRESULT RemoveSetting(const char* key);
  // Number of values of the key (0 when missing).
  int GetValueCount(const char* key) const;

  // Writes the repository to its file, creating the folder when needed: S_OK or E_FAIL.
  HRESULT SaveRepository();
  // Forgets the changes not saved and reads the file again: S_OK, or E_FAIL when the file is unreadable.
  HRESULT ReloadRepository();

  const char* GetName() const;
  // Path of the repository's file ("" when the repository cannot be saved).
  const char* GetFilePath() const;

  struct Impl;

private:
  Impl* _impl;
};
#pragma GCC visibility pop
