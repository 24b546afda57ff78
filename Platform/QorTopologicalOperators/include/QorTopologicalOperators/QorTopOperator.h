#pragma once
// Operator framework. Life cycle: created on a factory (with a journal or null), Run once (0 on
// success, non-zero on failure with an empty result), results read, deleted. A getter hands its body
// over to the caller; the destructor removes from the factory every result not taken. Bodies read by
// an operator are frozen by it; the bodies it returns are completed (unless a freeze mode 0 asks to
// leave them open). Kernel exceptions never leave an operator: they become a non-zero run code, or a
// QorInternalError ("TopOpeFailure") for the fillets.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"

// Software configuration (accepted and ignored).
class QorSoftwareConfiguration {
public:
  virtual ~QorSoftwareConfiguration() = default;
};

class QorTopOperator {
public:
  QorTopOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal);
  QorTopOperator(const QorTopOperator& iOther);
  QorTopOperator& operator=(const QorTopOperator& iOther);
  virtual ~QorTopOperator();
  virtual int Run();
  virtual void SetSoftwareConfiguration(QorSoftwareConfiguration* iConfiguration);
  virtual QorSoftwareConfiguration* GetSoftwareConfiguration() const;
  virtual QorSoftwareConfiguration* GetConfig() const;
  // The result body, handed over to the caller (null when none).
  virtual QorBody* GetResult();
  // 1 when a result is set.
  virtual int HasConsistentResult() const;

  QorTpkJournalList* GetJournal() const { return _journal; }
  QorGeoFactory* GetFactory() const { return _factory; }
  // 1 (default): the result is completed; 0: left open for more domains.
  void SetFreezeMode(int iMode) { _freeze = iMode; }
  int GetFreezeMode() const { return _freeze; }
  // Edge-reporting option (edges are reported in the journal when 1; the default).
  void SetEdgeReporting(int iOption) { _edgeReporting = iOption; }

protected:
  // The operator owns the result until a getter hands it over (a former untaken result is removed);
  // a result the caller already owns (iOwned false) is never removed.
  void SetResult(QorBody* iBody, bool iOwned = true);
  QorBody* PeekResult() const { return _result; }
  int _edgeReporting = 1;

private:
  QorGeoFactory* _factory; // one reference
  QorTpkJournalList* _journal;
  QorBody* _result = nullptr;
  bool _resultOwned = false;
  int _freeze = 1;
  QorSoftwareConfiguration* _config = nullptr;
};

// An operator with a boolean result and journal (bases of the system's feature operators).
class QorDynOperator : public QorTopOperator {
public:
  using QorTopOperator::QorTopOperator;
  ~QorDynOperator() override;
  void SetBooleanJournal(QorTpkJournalList* iJournal) { _booleanJournal = iJournal; }
  QorTpkJournalList* GetBooleanJournal() const { return _booleanJournal; }
  // The boolean result: owned by the operator until taken (GetBooleanResult hands it over).
  void SetBooleanResult(QorBody* iBody);
  QorBody* GetBooleanResult();

private:
  QorTpkJournalList* _booleanJournal = nullptr;
  QorBody* _booleanResult = nullptr;
  bool _booleanOwned = false;
};
#pragma GCC visibility pop
