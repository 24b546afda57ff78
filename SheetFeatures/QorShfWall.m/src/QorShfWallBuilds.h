#pragma once
// The folded and flat-pattern builds of the wall.
#include "QorShfBuild.h"

class QorShfWall_FD : public QorShfFoldedBuild {
  QOR_DECLARE_CLASS(QorShfWall_FD)
public:
  QorShfWall_FD();
  ~QorShfWall_FD() override;
  int Build() override;
  int BuildShape() override;
  // The feature whose result is the part's solid before the wall: the folded input of the build's own
  // component, or of its automatic feature's folded component for a generated wall; E_FAIL when none.
  HRESULT GetPreviousShape(QorISpecObject_var& oPrevious, int& oFlag);

private:
  void CleanUnionJournal(QorTpkJournalList* ioJournal, QorBody* iPrevious, const QorISpecObject_var& iPreviousShape,
                         bool iGenerated);
};

class QorShfWall_FP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfWall_FP)
public:
  int Build() override;
};
