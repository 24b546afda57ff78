#pragma once
// The folded and flat-pattern builds of the wall.
#include "QorShfWallLike.h"

class QorShfWall_FD : public QorShfWallLikeBuild {
  QOR_DECLARE_CLASS(QorShfWall_FD)
public:
  QorShfWall_FD();
  ~QorShfWall_FD() override;
  int BuildShape() override;
  // The feature whose result is the part's solid before the wall: the folded input of the build's own
  // component, or of its automatic feature's folded component for a generated wall; E_FAIL when none.
  HRESULT GetPreviousShape(QorISpecObject_var& oPrevious, int& oFlag);

protected:
  Joining HowItJoins() const override;
  void PartBefore(QorISpecObject_var& oShape, QorBody_var& oBody) override;
  // A generated wall's union forgets the faces of the recognised solid no sheet-metal feature made; a merge
  // of top or bottom faces with other faces keeps the top or bottom faces only, the others reported deleted.
  void AfterUnion(QorTpkJournalList* ioJournal, QorBody* iPrevious, const QorISpecObject_var& iPreviousShape) override;
};

class QorShfWall_FP : public QorShfWallLikeFlatBuild {
  QOR_DECLARE_CLASS(QorShfWall_FP)

protected:
  void Develop(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, const QorIShmComponent_var& iComponent,
               const QorISpecObject_var& iFolded, const QorISpecObject_var& iWall) override;
};
