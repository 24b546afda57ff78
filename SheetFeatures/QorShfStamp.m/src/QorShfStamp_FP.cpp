// The flat-pattern build of the stamp: the stamped form is not unfolded; views 2, 3 and 1 get the outline of
// the scar cut into the wall's faces and, for an extruded hole, its developed hole. The pieces the merged
// folded view is put together from take the stamped piece in place of the piece it was made from
// (QorShfStampPieceFor), in the stamp's store of pieces (QorShfPiecesStore).
#include "QorShfBuild.h"
#include "QorShfStampTrace.h"

#include "QorIShmComponent.h"
#include "QorIStamp.h"
#include "QorShmTraces.h"

#include "Kernbase/QorDictionary.h"

class QorShfStamp_FP : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfStamp_FP)
public:
  int Build() override;
};

QOR_IMPLEMENT_CLASS(QorShfStamp_FP, QorMfShapeFeature, QorKindDataExtension, "Stamp_FP", "SheetFeatures")
QOR_TIE(QorISpecObject, QorShfStamp_FP)

int QorShfStamp_FP::Build()
{
  const QorISpecObject_var self(GetImpl());
  QorShfFlatRun run(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(self)));
  QorShfFlatProtected(self, __FILE__, [&](QorShfBuildContext& c) {
    QorIShmComponent_var component(static_cast<QorBaseUnknown*>(self));
    if (!component) QOR_SHF_UPDATE_FAIL("Build of Flat Pattern Stamp : No component.");
    QorISpecObject_var folded, in[3], out[3];
    component->GetDual(folded);
    const QorShmViewKind views[3] = {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat};
    for (int i = 0; i < 3; ++i) {
      component->GetResultIN(views[i], in[i]);
      component->GetResultOUT(views[i], out[i]);
    }
    // The stamped piece. One the folded build could not make leaves the pieces as they are: the stamp carries
    // the error, the others still assemble.
    std::unique_ptr<QorShfStampedPiece> made;
    const QorShfStampedPiece* stamped = nullptr;
    QorISpecObject_var punch;
    try {
      const QorISpecObject_var pieces = QorShfPiecesOf(in[0]);
      stamped = QorShfStampPieceFor(folded, c.container, c.factory, pieces, QorShfPiecesBody(pieces).Ptr(), made);
    } catch (QorMfErrUpdate* error) {
      if (error->IsAKindOf("QorMfErrRelaunchUpdate")) throw;
      error->Flush();
    }
    if (QorIStamp_var stamp{static_cast<QorBaseUnknown*>(folded)}) stamp->GetPunch(punch);
    QorShfFlatViewsPass(
        run, self, in, out, folded,
        [&](QorShfFlatViews& v) {
          QorShfStampInFlatViews(run, c.container, QorShmFather(self), {QorMathTransformation()},
                                 QorShfSingleBody(folded).Ptr(), v, stamped);
        },
        stamped ? punch : QorISpecObject_var());
  });
  return 0;
}
