#pragma once
// The folded and flat-pattern builds of the wall.
#include "QorShfWallLike.h"

// The feature whose result is the part's solid before a wall, for the wall's folded build: the build's own
// folded input, or for a generated wall first in its automatic feature's tool, that feature's folded input;
// E_FAIL when the build belongs to no mechanical feature. oOwnInput, when given: whether the answer is the
// build's own folded input (the wall is not generated).
HRESULT QorShfWallPartBefore(const QorISpecObject_var& iFoldedBuild, QorISpecObject_var& oPrevious,
                             bool* oOwnInput = nullptr);

// Whether a piece of the unmerged folded view (iMark: the feature it is marked with; iPiece null for a solid in
// no view yet) belongs to a solid that no sheet-metal feature made: marked with a feature that is none (a
// negative piece aside), or with the automatic feature that generated the wall (iAutomatic, when given).
bool QorShfForeignPiece(const QorIContainer_var& iContainer, QorDomain* iPiece, const QorISpecObject_var& iMark,
                        const QorISpecObject_var& iAutomatic);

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
};

class QorShfWall_FP : public QorShfWallLikeFlatBuild {
  QOR_DECLARE_CLASS(QorShfWall_FP)

protected:
  void Develop(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, const QorIShmComponent_var& iComponent,
               const QorISpecObject_var& iFolded, const QorISpecObject_var& iWall) override;

private:
  // The unmerged folded view the wall's development starts from: the pieces before it, with the wall's
  // prism cut out of those of a solid no sheet-metal feature made (marked with the automatic feature that
  // generated the wall, or with a feature that is none), as the folded build's union has it; such a solid
  // that is in no unmerged view enters it as one piece. The cuts' journal goes into the view's.
  QorBody_var UnmergedPartBefore(QorShfBuildContext& ioContext, QorShfFlatRun& ioRun, const QorISpecObject_var& iFolded,
                                 const QorISpecObject_var& iWall, const QorBody_var& iPrism, QorShfFlatPiece& ioPiece);
};
