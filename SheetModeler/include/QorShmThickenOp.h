#pragma once
// Thickening of a skin into a solid with a clean journal: the skin's faces are reported deleted and the
// offset faces lose their construction objects, so that readers do not trace the solid's faces back to the
// skin. A private journal is inserted into the caller's journal at the end of Run.
#pragma GCC visibility push(default)
#include "QorTopologicalOperators/QorTopOperator.h"

class QorThickenOp;

class QorShmThickenOp : public QorDynOperator {
public:
  // Offsets (0, 0), (offset, 0) or (offset 1, offset 2), along each face's oriented normal.
  QorShmThickenOp(QorGeoFactory_var& iFactory, QorBody_var& iBody, QorTpkJournalList* iJournal);
  QorShmThickenOp(QorGeoFactory_var& iFactory, QorBody_var& iBody, double iOffset, QorTpkJournalList* iJournal);
  QorShmThickenOp(QorGeoFactory_var& iFactory, QorBody_var& iBody, double iOffset1, double iOffset2,
                  QorTpkJournalList* iJournal);
  // Copies copy the members one by one (the operators it holds exist only inside Run).
  QorShmThickenOp(const QorShmThickenOp& iOther) = default;
  QorShmThickenOp& operator=(const QorShmThickenOp& iOther) = default;
  ~QorShmThickenOp() override;
  // The run code of the platform thicken operator (0 on success); the journal steps run in any case.
  int Run() override;

private:
  QorBody_var _body;
  double _offset1 = 0.0, _offset2 = 0.0;
  QorThickenOp* _thicken = nullptr;
};
#pragma GCC visibility pop
