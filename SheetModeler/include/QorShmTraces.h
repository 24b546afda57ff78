#pragma once
// The modeler's traces and its easy attribute access.
//
// Tracing is on when "QORKX_SHMTRACES" is set (read once per load). An operation writes "-> " and its
// name on "ShmStack" on entry, "<- " and its name on exit, and " >>> Framework SheetModeler - Exception
// catched in " and its name on "ShmException" when a platform error passes through it; one-line
// operations and notes write "Trace " and their text on "ShmDevlpt".
#pragma GCC visibility push(default)
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "Kernbase/QorTrace.h"

int QorShmActivation();
long QorShmGetLevel();
long QorShmGetNextLevel();
long QorShmGetPrevLevel();
// Writes the label, three blanks and the feature with its chain of fathers ("NULL_var" for none).
void QorShmPrint(QorTrace& iChannel, const QorUnicodeString& iLabel, const QorISpecObject_var& iFeature);

// The channels, made on first use.
QorTrace& QorShmStackChannel();
QorTrace& QorShmDevlptChannel();
QorTrace& QorShmExceptionChannel();
QorTrace& QorShmItgPdfChannel();

// Trace helpers (no text is built while tracing is off).
void QorShmTraceEntry(const char* iName);
void QorShmTraceExit(const char* iName);
void QorShmTraceException(const char* iName);
void QorShmTraceNote(const char* iText);
void QorShmTraceObject(const char* iLabel, const QorISpecObject_var& iFeature);

// Entry line on construction; the exit line only through Done (an operation left by an error writes
// none, so the level stays one higher).
class QorShmTraceFrame {
public:
  explicit QorShmTraceFrame(const char* iName) : _name(iName) { QorShmTraceEntry(iName); }
  void Done() { QorShmTraceExit(_name); }
  const char* Name() const { return _name; }

private:
  const char* _name;
};

// Named attributes of one feature read and written by type; a written attribute that is missing is
// added to the feature (quality 0).
class QorShmEasyObject {
public:
  explicit QorShmEasyObject(const QorISpecObject_var& iFeature);
  virtual ~QorShmEasyObject();
  HRESULT _SetObject_(const QorUnicodeString& iName, const QorISpecObject_var& iValue);
  QorISpecObject_var _GetObject_(const QorUnicodeString& iName);
  HRESULT _SetInteger_(const QorUnicodeString& iName, int iValue);
  int _GetInteger_(const QorUnicodeString& iName);

private:
  QorISpecAttribute_var _GetAttribute_(const QorUnicodeString& iName, int iKind);
  QorISpecObject_var _feature;
};

// 1 when the object offers the interface.
bool QorShmOffers(const QorBaseUnknown* iObject, const IID& iIID);
// An attribute of a feature by name (empty when absent or the feature is null).
QorISpecAttribute_var QorShmAttr(const QorISpecObject_var& iFeature, const QorUnicodeString& iName);
// The feature an attribute holds at position 0 (through its link), empty when none.
QorISpecObject_var QorShmHeld(const QorISpecAttribute_var& iAttribute);
// The father of a feature.
QorISpecObject_var QorShmFather(const QorISpecObject_var& iFeature);
#pragma GCC visibility pop
