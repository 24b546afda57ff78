#pragma once
// Errors: objects made with new, raised as pointers with their source location, caught by class
// and released with Flush.
#pragma GCC visibility push(default)
#include "Kernbase/QorBaseUnknown.h"
#include "Kernbase/QorUnicodeString.h"
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

// One entry of a class's error table.
struct QorErrDsc {
  unsigned int id;
  const char* key;
  const char* text1;
  const char* text2;
};

class QorError : public QorBaseUnknown {
public:
  static QorMetaClass* meta_object;
  static QorMetaClass* MetaObject();
  static const CLSID& ClassId();
  static const char* ClassName();
  static QorBaseUnknown* CreateItself();
  QorMetaClass* GetMetaObject() const override;

  QorError();
  explicit QorError(unsigned int id);
  QorError(unsigned int id, const char* key, const char* catalogue);
  QorError(const QorError& other);
  ~QorError() override;

  virtual unsigned int GetId() const;
  virtual const char* GetMsgId() const;
  virtual const char* GetMsgCatalog() const;
  virtual const char* GetSourceName() const;
  virtual int GetSourceLine() const;
  // The catalogue text of (catalogue, key) with the parameters; never empty.
  virtual QorUnicodeString GetNLSMessage() const;
  virtual void Display() const;
  virtual void PrintHistory() const;
  // Records the location and throws this error as its own class; without arguments throws it again
  // unchanged.
  [[noreturn]] void Throw(const char* file, int line, int reserved = 0);
  [[noreturn]] void Throw();
  virtual QorError* SetNLSParameters(int count, const QorUnicodeString* parameters);
  virtual QorError* SetNLSParameters(int count, const char* const* parameters);
  const std::vector<QorUnicodeString>& GetNLSParameters() const { return _params; }
  virtual const char* GetSourceContext() const;
  virtual HRESULT GetReturnCode() const;
  // 1 input error, 2 internal error, 0 other.
  virtual int GetErrorType() const;
  virtual QorError* CloneSelf() const;
  virtual void GetErrorTable(unsigned int* length, const QorErrDsc** table) const;

  // Records the source file and line; returns the error itself.
  QorError* Setup(const char* file, int line);
  QorError* Self() { return this; }
  // Releases the error.
  void Flush();

  // Throws this error with its dynamic class (overridden by QOR_DECLARE_ERROR).
  [[noreturn]] virtual void ThrowTyped();

  // Where Display sends the message (the frame layer installs its own; default: standard error).
  typedef void (*DisplayHook)(const QorError* error);
  static void SetDisplayHook(DisplayHook hook);

protected:
  unsigned int _id;
  mutable std::string _key;
  std::string _catalogue;
  std::string _file;
  int _line;
  std::vector<QorUnicodeString> _params;
  std::vector<std::pair<std::string, int>> _history;
};

// Class information, typed raise and clone of an error class C.
#define QOR_ERROR_MEMBERS(C)                                                            \
  QOR_DECLARE_CLASS(C)                                                                  \
public:                                                                                 \
  [[noreturn]] void ThrowTyped() override { throw this; }                               \
  QorError* CloneSelf() const override { return new (std::nothrow) C(*this); }

class QorInputError : public QorError {
public:
  QOR_ERROR_MEMBERS(QorInputError)

  QorInputError() {}
  explicit QorInputError(unsigned int id) : QorError(id) {}
  QorInputError(unsigned int id, const char* key, const char* catalogue) : QorError(id, key, catalogue) {}
  int GetErrorType() const override { return 1; }
};

class QorInternalError : public QorError {
public:
  QOR_ERROR_MEMBERS(QorInternalError)

  QorInternalError() {}
  explicit QorInternalError(unsigned int id) : QorError(id) {}
  QorInternalError(unsigned int id, const char* key, const char* catalogue) : QorError(id, key, catalogue) {}
  int GetErrorType() const override { return 2; }
};

// Members of an error class C (its constructors are written by the class).
#define QOR_DECLARE_ERROR(C)                                                            \
  QOR_ERROR_MEMBERS(C)                                                                  \
  void GetErrorTable(unsigned int* length, const QorErrDsc** table) const override;     \
                                                                                        \
private:

// Class information of error class C deriving Base, with its error table (an array of QorErrDsc).
#define QOR_IMPLEMENT_ERROR(C, Base, framework, table)                                  \
  QOR_IMPLEMENT_CLASS_NOCREATE(C, Base, QorKindClass, "QorNull", framework)             \
  void C::GetErrorTable(unsigned int* length, const QorErrDsc** t) const                \
  {                                                                                     \
    if (length) *length = sizeof(table) / sizeof(table[0]);                             \
    if (t) *t = table;                                                                  \
  }

// Protected blocks.
#define QOR_TRY try {
#define QOR_CATCH(C, variable) } catch (C * variable) {
#define QOR_CATCH_OTHERS } catch (...) {
#define QOR_END_TRY }
// Raising: error is made with new; it takes the message parameters when any are given, records file
// and line, and is thrown as its own class. The one way platform code raises:
//   QOR_RAISE(new QorInputError(0, "Key", "Catalogue"), path, reason);
[[noreturn]] void QorRaise(QorError* error, const char* file, int line,
                           std::initializer_list<QorUnicodeString> parameters = {});
#define QOR_RAISE(error, ...) QorRaise((error), __FILE__, __LINE__, {__VA_ARGS__})
#define QOR_THROW(error) QOR_RAISE(error)

// Assertions write a line, are counted and, unless QOR_ASSERT_ABORT is set, let the caller go on.
void QorAssertFailed(const char* condition, const char* file, int line);
int QorAssertFailureCount();
#define QOR_ASSERT(cond) ((cond) ? (void)0 : QorAssertFailed(#cond, __FILE__, __LINE__))
#pragma GCC visibility pop
