// Traces of the modeler and its easy attribute access.
#include "QorShmTraces.h"
#include "QorShmErrors.h"
#include "Kernbase/QorEnv.h"

#include <cstring>
#include <string>

namespace {
// -1 means the environment has not been read yet; QorShmActivation then stores 0 or 1.
int gActivation = -1;
// Nesting depth shared by the channels: entry traces raise it, exit traces lower it, and the other
// traces print at its current value.
long gLevel = 2;

// Returns one static trace object per channel. A name that matches none of the three comparisons
// gets the ShmDevlpt channel.
QorTrace& Channel(const char* iName)
{
  // Made on first use, destroyed at unload.
  if (!std::strcmp(iName, "ShmStack")) {
    static QorTrace t("ShmStack", "[QorShmUnification] ", 0, "STDERR", 1024);
    return t;
  }
  if (!std::strcmp(iName, "ShmException")) {
    static QorTrace t("ShmException", "[QorShmUnification] ", 0, "STDERR", 1024);
    return t;
  }
  if (!std::strcmp(iName, "ShmItgPdf")) {
    static QorTrace t("ShmItgPdf", "[QorShmUnification] ", 0, "STDERR", 1024);
    return t;
  }
  static QorTrace t("ShmDevlpt", "[QorShmUnification] ", 0, "STDERR", 1024);
  return t;
}
}  // namespace

int QorShmActivation()
{
  // The environment is read on the first call and the answer is kept, so setting the variable
  // later in the session changes nothing.
  if (gActivation == -1) gActivation = QorGetEnv("QORKX_SHMTRACES") ? 1 : 0;
  return gActivation;
}
long QorShmGetLevel() { return gLevel; }
long QorShmGetNextLevel() { return ++gLevel; }
// Returns the level before lowering it, while QorShmGetNextLevel raises it first, so an entry and
// its exit print at the same depth: starting from 2, the entry prints at 3, the exit prints at 3
// and leaves 2. An entry without its exit shifts the traces that follow.
long QorShmGetPrevLevel() { return gLevel--; }

QorTrace& QorShmStackChannel() { return Channel("ShmStack"); }
QorTrace& QorShmDevlptChannel() { return Channel("ShmDevlpt"); }
QorTrace& QorShmExceptionChannel() { return Channel("ShmException"); }
QorTrace& QorShmItgPdfChannel() { return Channel("ShmItgPdf"); }

// Does not test QorShmActivation itself; QorShmTraceObject does so before calling. The name is
// followed by the fathers up to the root: C under B under A prints as C | B | A.
void QorShmPrint(QorTrace& iChannel, const QorUnicodeString& iLabel, const QorISpecObject_var& iFeature)
{
  std::string text;
  if (!iFeature) {
    text = "NULL_var";
  } else {
    text = iFeature->GetName().ToUtf8();
    for (QorISpecObject_var f = QorShmFather(iFeature); f; f = QorShmFather(f)) text += " | " + f->GetName().ToUtf8();
  }
  iChannel.TraPrint(int(QorShmGetLevel()), iLabel.ToUtf8() + "   " + text);
}

void QorShmTraceEntry(const char* iName)
{
  if (QorShmActivation()) QorShmStackChannel().TraPrint(int(QorShmGetNextLevel()), std::string("-> ") + iName);
}
void QorShmTraceExit(const char* iName)
{
  if (QorShmActivation()) QorShmStackChannel().TraPrint(int(QorShmGetPrevLevel()), std::string("<- ") + iName);
}
void QorShmTraceException(const char* iName)
{
  // Uses the current level without changing it, so the line falls at the depth of the innermost
  // entry still open.
  if (QorShmActivation())
    QorShmExceptionChannel().TraPrint(int(QorShmGetLevel()),
                                      std::string(" >>> Framework SheetModeler - Exception catched in ") + iName);
}
void QorShmTraceNote(const char* iText)
{
  if (QorShmActivation()) QorShmDevlptChannel().TraPrint(int(QorShmGetLevel()), std::string("Trace ") + iText);
}
void QorShmTraceObject(const char* iLabel, const QorISpecObject_var& iFeature)
{
  if (QorShmActivation()) QorShmPrint(QorShmDevlptChannel(), QorUnicodeString(iLabel), iFeature);
}

bool QorShmOffers(const QorBaseUnknown* iObject, const IID& iIID)
{
  if (!iObject) return false;
  QorBaseUnknown* answer = nullptr;
  if (FAILED(const_cast<QorBaseUnknown*>(iObject)->QueryInterface(iIID, reinterpret_cast<void**>(&answer))) ||
      !answer)
    return false;
  // A successful QueryInterface has added a reference; without this release each test would keep
  // the object alive.
  answer->Release();
  return true;
}

// Lookup only: a null feature or an absent attribute gives a null handle, and nothing is created.
QorISpecAttribute_var QorShmAttr(const QorISpecObject_var& iFeature, const QorUnicodeString& iName)
{
  if (!iFeature) return QorISpecAttribute_var();
  return QorISpecAttribute_var(iFeature->GetAttribute(iName), QorAdopt);
}

QorISpecObject_var QorShmHeld(const QorISpecAttribute_var& iAttribute)
{
  if (!iAttribute || !iAttribute->IsValuated()) return QorISpecObject_var();
  return QorISpecObject_var(iAttribute->GetSpecObject(0), QorAdopt);
}

QorISpecObject_var QorShmFather(const QorISpecObject_var& iFeature)
{
  if (!iFeature) return QorISpecObject_var();
  return QorISpecObject_var(iFeature->GetFather(), QorAdopt);
}

// ---------------------------------------------------------------------------------------------
QorShmEasyObject::QorShmEasyObject(const QorISpecObject_var& iFeature) : _feature(iFeature)
{
  // The other methods use _feature without testing it and rely on this check.
  if (!_feature) QOR_SHM_RAISE();
}

QorShmEasyObject::~QorShmEasyObject() = default;

// Find or create, for the setters. iKind counts only at creation: an existing attribute is
// returned whatever its kind.
QorISpecAttribute_var QorShmEasyObject::_GetAttribute_(const QorUnicodeString& iName, int iKind)
{
  QorISpecAttribute_var a = QorShmAttr(_feature, iName);
  if (a) return a;
  a = QorISpecAttribute_var(_feature->AddAttribute(iName, iKind, 0), QorAdopt);
  if (!a) QOR_SHM_RAISE();
  QorShmTraceNote(" QorShmEasyObject::_GetAttribute_ - Attribute Creation OK");
  return a;
}

HRESULT QorShmEasyObject::_SetObject_(const QorUnicodeString& iName, const QorISpecObject_var& iValue)
{
  QorShmTraceNote("-> <- QorShmEasyObject::_SetObject_");
  // Called even for a null value, so clearing a missing attribute first creates it and then leaves
  // it unset.
  QorISpecAttribute_var a = _GetAttribute_(iName, 23);
  if (iValue)
    a->SetSpecObject(iValue, 0, 0, 0);
  else
    a->Unset();
  return S_OK;
}

QorISpecObject_var QorShmEasyObject::_GetObject_(const QorUnicodeString& iName)
{
  QorShmTraceNote("-> <- QorShmEasyObject::_GetObject_");
  // The getters go through QorShmAttr, so that reading never adds an attribute.
  QorISpecAttribute_var a = QorShmAttr(_feature, iName);
  if (!a || !a->IsValuated()) return QorISpecObject_var();
  QorShmTraceNote(" QorShmEasyObject::_GetObject_ - Attribute Access OK");
  QorISpecObject_var held = QorISpecObject_var(a->GetSpecObject(0), QorAdopt);
  // A valuated attribute that yields no object is an error here, whereas QorShmHeld returns null
  // for it.
  if (!held) QOR_SHM_RAISE();
  return held;
}

HRESULT QorShmEasyObject::_SetInteger_(const QorUnicodeString& iName, int iValue)
{
  QorShmTraceNote("-> <- QorShmEasyObject::_SetInteger_");
  _GetAttribute_(iName, 28)->SetInteger(iValue, 0);
  return S_OK;
}

int QorShmEasyObject::_GetInteger_(const QorUnicodeString& iName)
{
  QorShmTraceNote("-> <- QorShmEasyObject::_GetInteger_");
  QorISpecAttribute_var a = QorShmAttr(_feature, iName);
  // A result of 0 can mean no attribute, no value or a stored 0; the caller cannot tell them
  // apart.
  if (!a || !a->IsValuated()) return 0;
  QorShmTraceNote(" QorShmEasyObject::_GetInteger_ - Attribute Access OK");
  return a->GetInteger(0);
}
