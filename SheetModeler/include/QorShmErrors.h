#pragma once
// Error classes of the sheet-metal modeler: internal inconsistencies, refused user actions and
// topology an operator cannot handle. Each maps its ids to keys of its message catalogue.
#pragma GCC visibility push(default)
#include "Kernbase/QorError.h"

class QorShmIntErrDefs {
public:
  QorShmIntErrDefs& operator=(const QorShmIntErrDefs&) { return *this; }
  static const char* const ShmIntErr1;
  static const QorUnicodeString strShmErrMsgFile;  // "QorShmErrorMsg"
};

class QorShmInputErrDefs {
public:
  QorShmInputErrDefs& operator=(const QorShmInputErrDefs&) { return *this; }
  static const char* const ShmInputErr1;
  static const char* const ShmInputErr2;
  static const char* const ShmInputErr3;
  static const char* const ShmInputErr4;
  static const char* const ShmInputErr5;
  static const char* const ShmInputErr6;
  static const QorUnicodeString strShmErrMsgFile;  // "QorShmErrorMsg"
};

class QorShmTopoErrDefs {
public:
  QorShmTopoErrDefs& operator=(const QorShmTopoErrDefs&) { return *this; }
  static const char* const ShmTopoErr1;
  static const QorUnicodeString strShmErrMsgFile;  // "QorShmTopoErrorMsg"
};

class QorShmIntError : public QorInternalError {
  QOR_DECLARE_ERROR(QorShmIntError)
public:
  static const QorErrDsc errorTable[];
  static const unsigned int errorTableLength;
  explicit QorShmIntError(unsigned int iId = 0x20001) : QorInternalError(iId) {}
  QorShmIntError(unsigned int iId, const char* iKey, const char* iCatalog) : QorInternalError(iId, iKey, iCatalog) {}
  QorShmIntError(const QorShmIntError&) = default;
};

class QorShmInputError : public QorInputError {
  QOR_DECLARE_ERROR(QorShmInputError)
public:
  static const QorErrDsc errorTable[];
  static const unsigned int errorTableLength;
  explicit QorShmInputError(unsigned int iId = 0x20001) : QorInputError(iId) {}
  QorShmInputError(unsigned int iId, const char* iKey, const char* iCatalog) : QorInputError(iId, iKey, iCatalog) {}
  QorShmInputError(const QorShmInputError&) = default;
};

class QorShmTopoError : public QorInternalError {
  QOR_DECLARE_ERROR(QorShmTopoError)
public:
  static const QorErrDsc errorTable[];
  static const unsigned int errorTableLength;
  explicit QorShmTopoError(unsigned int iId = 0x50001) : QorInternalError(iId) {}
  QorShmTopoError(unsigned int iId, const char* iKey, const char* iCatalog) : QorInternalError(iId, iKey, iCatalog) {}
  QorShmTopoError(const QorShmTopoError&) = default;
};

// Raises QorShmIntError "ShmIntErr1" of "QorShmErrorMsg" at the given location.
[[noreturn]] void QorShmRaiseInternal(const char* iFile, int iLine);
#define QOR_SHM_RAISE() QorShmRaiseInternal(__FILE__, __LINE__)

// Ends an error that reached an entry point answering an HRESULT (the result access the display, the
// measures and the exports ask): traced as caught in iWhere, kept as the update error of the visible
// feature concerned (a component's owner) unless that feature already has one, and released. E_FAIL.
HRESULT QorShmEndError(QorError* iError, QorBaseUnknown* iFeature, const char* iWhere);

// Runs iCall (returning an HRESULT) and ends an error it raises with QorShmEndError.
template <class F>
HRESULT QorShmAnswer(QorBaseUnknown* iFeature, const char* iWhere, F&& iCall)
{
  try {
    return iCall();
  } catch (QorError* e) {
    return QorShmEndError(e, iFeature, iWhere);
  }
}
#pragma GCC visibility pop
