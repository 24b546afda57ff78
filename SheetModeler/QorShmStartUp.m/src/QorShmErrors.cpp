// Error classes of the modeler and their tables.
#include "QorShmErrors.h"
#include "QorShmStringDefs.h"
#include "QorShmTraces.h"

#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"

// Gives three error classes their message keys, catalogue names and code tables, and holds the two
// helpers that start and end an error's path. One helper raises the internal error with the
// caller's file and line. The other is for a catch block: it puts a diagnostic on the feature that
// failed, flushes the error and hands back E_FAIL, so a C++ exception becomes a return code. Each
// code and key in a table must stay in step with the values passed when the error is raised.
const char* const QorShmIntErrDefs::ShmIntErr1 = "ShmIntErr1";
const QorUnicodeString QorShmIntErrDefs::strShmErrMsgFile("QorShmErrorMsg");
const char* const QorShmInputErrDefs::ShmInputErr1 = "ShmInputErr1";
const char* const QorShmInputErrDefs::ShmInputErr2 = "ShmInputErr2";
const char* const QorShmInputErrDefs::ShmInputErr3 = "ShmInputErr3";
const char* const QorShmInputErrDefs::ShmInputErr4 = "ShmInputErr4";
const char* const QorShmInputErrDefs::ShmInputErr5 = "ShmInputErr5";
const char* const QorShmInputErrDefs::ShmInputErr6 = "ShmInputErr6";
const QorUnicodeString QorShmInputErrDefs::strShmErrMsgFile("QorShmErrorMsg");
const char* const QorShmTopoErrDefs::ShmTopoErr1 = "ShmTopoErr1";
const QorUnicodeString QorShmTopoErrDefs::strShmErrMsgFile("QorShmTopoErrorMsg");

const QorErrDsc QorShmIntError::errorTable[] = {{0x20001, "ShmIntErr1", nullptr, nullptr}};
// The lengths are written by hand, so a new table entry needs its length raised too.
const unsigned int QorShmIntError::errorTableLength = 1;
const QorErrDsc QorShmInputError::errorTable[] = {
    {0x20001, "ShmInputErr1", nullptr, nullptr}, {0x20002, "ShmInputErr2", nullptr, nullptr},
    {0x20003, "ShmInputErr3", nullptr, nullptr}, {0x20004, "ShmInputErr4", nullptr, nullptr},
    {0x20005, "ShmInputErr5", nullptr, nullptr}, {0x20006, "ShmInputErr6", nullptr, nullptr}};
const unsigned int QorShmInputError::errorTableLength = 6;
const QorErrDsc QorShmTopoError::errorTable[] = {{0x50001, "ShmTopoErr1", nullptr, nullptr}};
const unsigned int QorShmTopoError::errorTableLength = 1;

QOR_IMPLEMENT_ERROR(QorShmIntError, QorInternalError, "SheetModeler", QorShmIntError::errorTable)
QOR_IMPLEMENT_ERROR(QorShmInputError, QorInputError, "SheetModeler", QorShmInputError::errorTable)
QOR_IMPLEMENT_ERROR(QorShmTopoError, QorInternalError, "SheetModeler", QorShmTopoError::errorTable)

void QorShmRaiseInternal(const char* iFile, int iLine)
{
  // Code, key and catalogue repeat the single entry of QorShmIntError::errorTable and
  // strShmErrMsgFile; change them together.
  QorRaise(new QorShmIntError(0x20001, QorShmIntErrDefs::ShmIntErr1, "QorShmErrorMsg"), iFile, iLine);
}

// Needs a non-null iError, which is flushed on the way out, so the caller must not use it
// afterwards. A null iFeature, or one without QorIUpdateError, gets no diagnostic, and E_FAIL is
// then the only result.
HRESULT QorShmEndError(QorError* iError, QorBaseUnknown* iFeature, const char* iWhere)
{
  QorShmTraceException(iWhere);
  try {
    QorISpecObject_var feature(iFeature);
    // A component is hidden: its owner carries the error.
    if (feature && feature->IsSubTypeOf(QorShmStringDefs::strShmSubRoot))
      if (QorISpecObject_var owner = QorShmFather(feature)) feature = owner;
    QorIUpdateError_var carrier(static_cast<QorBaseUnknown*>(feature));
    // A feature already in error keeps its first diagnostic; later failures in the same feature do
    // not overwrite it.
    if (carrier && !carrier->IsInError()) {
      QorMfErrUpdate update;
      update.AddSickFeature(feature);
      update.SetDiagnostic(1, QorUnicodeString("The sheet-metal data of ") + feature->GetName() +
                                  QorUnicodeString(" is damaged: its result cannot be read (") +
                                  iError->GetNLSMessage() + QorUnicodeString(")."));
      carrier->SetUpdateError(&update);
    }
  } catch (QorError* e) {
    // An error raised while reporting is dropped here, so the original one is still flushed and
    // the caller still gets E_FAIL.
    e->Flush();
  }
  iError->Flush();
  return E_FAIL;
}
