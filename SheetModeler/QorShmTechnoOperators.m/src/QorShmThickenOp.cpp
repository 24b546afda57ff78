// Thickening with a clean journal.
#include "QorShmThickenOp.h"

#include "QorShmOperatorSteps.h"

#include "QorTopologicalOperators/QorThickenOperators.h"


// Thickens a body while recording the operation in a private journal, which is tidied before it
// reaches the caller's journal. The constructors only store the body and offsets; Run() does the
// work and returns the code of the underlying operator unchanged. A caller without a journal still
// gets the result body.
QorShmThickenOp::QorShmThickenOp(QorGeoFactory_var& iFactory, QorBody_var& iBody, QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _body(iBody)
{
}

QorShmThickenOp::QorShmThickenOp(QorGeoFactory_var& iFactory, QorBody_var& iBody, double iOffset,
                                 QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _body(iBody), _offset1(iOffset)
{
}

QorShmThickenOp::QorShmThickenOp(QorGeoFactory_var& iFactory, QorBody_var& iBody, double iOffset1, double iOffset2,
                                 QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _body(iBody), _offset1(iOffset1), _offset2(iOffset2)
{
}

QorShmThickenOp::~QorShmThickenOp()
{
  delete _thicken;
  _thicken = nullptr;
  _body = QorBody_var();
}

int QorShmThickenOp::Run()
{
  QorTpkJournalList* journal = new QorTpkJournalList;
  _thicken = new QorThickenOp(GetFactory(), _body, _offset1, _offset2, journal);
  const int code = _thicken->Run();
  if (QorBody* result = _thicken->GetResult()) {
    result->Complete();
    SetResult(result);
  }
  // The faces of the input body are reported as deleted before Tass(), so that the compaction
  // takes these entries into account.
  const QorListPtrQorGeometry deleted = QorShmOperatorSteps::CellsOf(_body, 2);
  journal->Report(QorTpkDeletion, deleted, deleted, nullptr);
  delete _thicken;
  _thicken = nullptr;
  journal->Tass();
  QorShmOperatorSteps::ForgetOffsetFaceOrigins(journal);
  if (QorTpkJournalList* target = GetJournal()) {
    target->InsertJournal(journal);
    target->Tass();
  } else {
    // With no caller journal to receive the entries, the private one ends here.
    delete journal;
  }
  return code;
}
