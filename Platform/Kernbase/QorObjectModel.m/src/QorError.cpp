/*
 * Implements an error that is allocated on the heap and thrown by pointer. QorRaise sets the
 * message parameters and calls the located Throw, which stores the source position, appends it to
 * the history and passes control to ThrowTyped. Message text is built only when asked for, from
 * the key, the catalogue and the parameters. Assertion failures follow a separate path: they are
 * counted and reported but not thrown.
 */
#include "Kernbase/QorError.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorKernbaseRaise.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorMsgCatalog.h"
#include "Kernbase/QorTrace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

QOR_IMPLEMENT_CLASS_NOCREATE(QorError, QorBaseUnknown, QorKindClass, "QorNull", "Kernbase")
QOR_IMPLEMENT_CLASS_NOCREATE(QorInputError, QorError, QorKindClass, "QorNull", "Kernbase")
QOR_IMPLEMENT_CLASS_NOCREATE(QorInternalError, QorError, QorKindClass, "QorNull", "Kernbase")

static QorError::DisplayHook gDisplayHook = nullptr;

QorError::QorError() : _id(0), _line(0) {}
QorError::QorError(unsigned int id) : _id(id), _line(0) {}
QorError::QorError(unsigned int id, const char* key, const char* catalogue)
    : _id(id), _key(key ? key : ""), _catalogue(catalogue ? catalogue : ""), _line(0)
{
}
QorError::QorError(const QorError& o)
    : QorBaseUnknown(o), _id(o._id), _key(o._key), _catalogue(o._catalogue), _file(o._file), _line(o._line),
      _params(o._params), _history(o._history)
{
}
QorError::~QorError() = default;

unsigned int QorError::GetId() const { return _id; }

// Stores the key it finds, so the table is searched until a match is found and not after that. The
// pointer belongs to this error and must not outlive it. With no matching entry the result is an
// empty string.
const char* QorError::GetMsgId() const
{
  // The id-only form finds its key in the class's table.
  if (_key.empty()) {
    unsigned int n = 0;
    const QorErrDsc* table = nullptr;
    GetErrorTable(&n, &table);
    for (unsigned int i = 0; table && i < n; ++i)
      if (table[i].id == _id && table[i].key) {
        _key = table[i].key;
        break;
      }
  }
  return _key.c_str();
}

const char* QorError::GetMsgCatalog() const { return _catalogue.c_str(); }
const char* QorError::GetSourceName() const { return _file.c_str(); }
int QorError::GetSourceLine() const { return _line; }
const char* QorError::GetSourceContext() const { return _file.c_str(); }
HRESULT QorError::GetReturnCode() const { return E_FAIL; }
int QorError::GetErrorType() const { return 0; }

QorUnicodeString QorError::GetNLSMessage() const
{
  const char* key = GetMsgId();
  QorUnicodeString text = QorMsgCatalog::BuildMessage(_catalogue.c_str(), key, _params.data(), int(_params.size()),
                                                      QorUnicodeString());
  if (!text.IsEmpty()) return text;
  // No catalogue text: the key followed by the parameters.
  QorUnicodeString r(key);
  // Key "BadValue" with parameters "a" and "b" gives "BadValue (a, b)"; without parameters the key
  // stands alone.
  if (!_params.empty()) {
    r += " (";
    for (size_t i = 0; i < _params.size(); ++i) {
      if (i) r += ", ";
      r += _params[i];
    }
    r += ")";
  }
  return r;
}

void QorError::SetDisplayHook(DisplayHook hook) { gDisplayHook = hook; }

// An installed hook replaces the stderr output entirely, so it must do all the reporting itself.
void QorError::Display() const
{
  if (gDisplayHook) {
    gDisplayHook(this);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", IsA(), GetNLSMessage().CastToCharPtr());
}

// Writes one trace line per recorded throw. Id, catalogue and key are those the error has now;
// only file and line differ between entries.
void QorError::PrintHistory() const
{
  QorTrace& t = QorKernbaseTrace("QorErrorHistory");
  for (auto& h : _history) {
    std::string line = std::string(IsA()) + " " + std::to_string(_id) + " " + _catalogue + "." + GetMsgId() +
                       " raised at " + h.first + ":" + std::to_string(h.second);
    t.TraPrint(1, line.c_str());
  }
}

QorError* QorError::Setup(const char* file, int line)
{
  _file = file ? file : "";
  _line = line;
  return this;
}

// Each call adds a history entry, so throwing the same error again through this overload extends
// its trail. The overload without arguments records nothing.
void QorError::Throw(const char* file, int line, int)
{
  Setup(file, line);
  _history.emplace_back(_file, _line);
  Throw();
}

void QorError::Throw()
{
  ThrowTyped();
  throw this;  // a class whose ThrowTyped returns is still thrown, as an error
}

void QorError::ThrowTyped() { throw this; }

// Replaces the earlier parameters instead of adding to them. A null array just clears them.
QorError* QorError::SetNLSParameters(int count, const QorUnicodeString* parameters)
{
  _params.clear();
  for (int i = 0; parameters && i < count; ++i) _params.push_back(parameters[i]);
  return this;
}

QorError* QorError::SetNLSParameters(int count, const char* const* parameters)
{
  _params.clear();
  for (int i = 0; parameters && i < count; ++i) _params.emplace_back(parameters[i]);
  return this;
}

// Returns null if the storage for the copy can't be allocated. The copy has its own parameters and
// history.
QorError* QorError::CloneSelf() const { return new (std::nothrow) QorError(*this); }

// The base class has no table, so GetMsgId skips its search and an error built from an id alone
// has an empty key here. Either output pointer may be null.
void QorError::GetErrorTable(unsigned int* length, const QorErrDsc** table) const
{
  if (length) *length = 0;
  if (table) *table = nullptr;
}

// Valid only for an error created with new. No pointer to it may be used afterwards.
void QorError::Flush() { delete this; }

// ---------------------------------------------------------------------------------------------
void QorRaise(QorError* error, const char* file, int line, std::initializer_list<QorUnicodeString> parameters)
{
  // An empty list leaves parameters already set on the error untouched.
  if (parameters.size()) error->SetNLSParameters(int(parameters.size()), parameters.begin());
  error->Throw(file, line, 0);
}

void QorRaiseKernbaseError(const char* key, const char* file, int line)
{
  // The key is given directly, so id 0 needs no table lookup.
  QorRaise(new QorInternalError(0, key, "QorKernbaseErrorMsg"), file, line);
}

static std::atomic<int> gAssertFailures{0};

// Returns to the caller after reporting, unless QOR_ASSERT_ABORT is set. Both strings must be
// non-null because they are appended to a std::string.
void QorAssertFailed(const char* condition, const char* file, int line)
{
  ++gAssertFailures;
  std::string text = std::string("Assertion failed: ") + condition + " in " + file + " line " + std::to_string(line);
  std::fprintf(stderr, "%s\n", text.c_str());
  QorKernbaseTrace("QorAssert").TraPrint(1, text.c_str());
  // Only the variable's presence counts, so even an empty value aborts.
  if (getenv("QOR_ASSERT_ABORT")) abort();
}

int QorAssertFailureCount() { return gAssertFailures.load(); }
