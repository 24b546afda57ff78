#pragma once
// Errors of the modeler. Update errors are thrown by builds and by the update engine; their
// diagnostic is the user-visible text.
#pragma GCC visibility push(default)
#include "Kernbase/QorError.h"
#include "QorObjectSpecsModeler/QorSpecTypes.h"

// Catalogue of the modeler's own messages.
#define QOR_SPM_CATALOG "QorObjectSpecsModeler"

class QorMfErrUpdate : public QorError {
  QOR_DECLARE_ERROR(QorMfErrUpdate)
public:
  QorMfErrUpdate();
  explicit QorMfErrUpdate(const QorListValQorISpecObject_var& iSickFeatures);
  // An error whose text is a message of a catalogue (its parameters set by SetNLSParameters).
  QorMfErrUpdate(const char* iCatalogue, const char* iKey);
  QorMfErrUpdate(const QorMfErrUpdate& other);
  ~QorMfErrUpdate() override;

  void SetDiagnostic(int iLevel, const QorUnicodeString& iText);
  QorUnicodeString GetDiagnostic() const { return _diagnostic; }
  int GetDiagnosticLevel() const { return _level; }
  QorListValQorISpecObject_var GetSickFeatures() const;
  void AddSickFeature(const QorISpecObject_var& iFeature);
  int GetSickFeatureCount() const;
  // The diagnostic when there is one, else the catalogue text.
  QorUnicodeString GetNLSMessage() const override;

private:
  QorUnicodeString _diagnostic;
  int _level = 0;
  QorListValQorBaseUnknown_var* _sick;
};

// A dependency cycle met by the update engine.
class QorMfErrUpdateCycle : public QorMfErrUpdate {
  QOR_DECLARE_ERROR(QorMfErrUpdateCycle)
public:
  QorMfErrUpdateCycle();
  QorMfErrUpdateCycle(const QorMfErrUpdateCycle& other) = default;
  ~QorMfErrUpdateCycle() override;
};

// Thrown by a build to have the whole update run again (at most 8 relaunches per request).
class QorMfErrRelaunchUpdate : public QorMfErrUpdate {
  QOR_DECLARE_ERROR(QorMfErrRelaunchUpdate)
public:
  QorMfErrRelaunchUpdate();
  QorMfErrRelaunchUpdate(const QorMfErrRelaunchUpdate& other) = default;
  ~QorMfErrRelaunchUpdate() override;
};

// Raise an internal error (misuse by a caller) or an input error (refused input, files) of the
// modeler's catalogue with its message parameters.
#define QOR_SPEC_RAISE_INTERNAL(key, ...) \
  QorRaise(new QorInternalError(0, key, QOR_SPM_CATALOG), __FILE__, __LINE__, {__VA_ARGS__})
#define QOR_SPEC_RAISE_INPUT(key, ...) \
  QorRaise(new QorInputError(0, key, QOR_SPM_CATALOG), __FILE__, __LINE__, {__VA_ARGS__})
#pragma GCC visibility pop
