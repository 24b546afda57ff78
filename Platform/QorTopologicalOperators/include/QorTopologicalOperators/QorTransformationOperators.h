#pragma once
// Moved bodies. Mode 0: the body is moved in place (23 per cell; the input is consumed: the operator
// removes it from the factory when deleted). Mode 1: the input stays and the moved cells are reported
// as created from their sources (21 per cell).
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathTransformation.h"
#include "QorTopologicalOperators/QorTopOperator.h"

class QorDynCreateTransformation : public QorTopOperator {
public:
  QorDynCreateTransformation(QorGeoFactory* iFactory, QorBody* iBody, QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateTransformation() override;
  void SetTransformation(const QorMathTransformation& iTransformation) { _t = iTransformation; }
  void SetMode(int iMode) { _mode = iMode; }
  void SetOption(int iOption) { _mode = iOption; }
  int Run() override;

private:
  QorBody* _body;
  QorMathTransformation _t;
  int _mode = 0;
  bool _consumed = false;
};
#pragma GCC visibility pop
