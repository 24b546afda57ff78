#pragma once
// What a stamp leaves in the unmerged folded (2), unmerged flattened (3) and flattened (1) views: the
// outline of its scar cut into the wall's faces, and the developed hole of an extruded hole.
#pragma GCC visibility push(default)
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorShfBuild.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMathematics/QorMathTransformation.h"

#include <functional>
#include <memory>
#include <vector>

// The bodies of views 2, 3 and 1 in this order, each with the journal from its view's input. A step
// that changes a body replaces it here; the bodies belong to the run. Beside them, the pieces the merged
// folded view is put together from (QorShfPiecesOf the view 2 input), with their journal: a step that puts
// stamped pieces in sets piecesOwn, and the pieces go to the feature's store.
struct QorShfFlatViews {
  QorBody* body[3] = {nullptr, nullptr, nullptr};
  QorTpkJournalList* journal[3] = {nullptr, nullptr, nullptr};
  QorBody* pieces = nullptr;
  QorTpkJournalList* piecesJournal = nullptr;
  bool piecesOwn = false;
};

// A flat-pattern pass of a feature over views 2, 3 and 1: each view starts from the domains of its input
// result in[i] (marks kept in the unmerged views), the step changes them, and each is stored as the
// output result out[i] through the feature's report, made from its input and, in views 2 and 1, iSource.
// The pieces, when the step put stamped ones in or the input's differ from its view 2, go to the feature's store
// (QorShfPiecesStore), made from the pieces before and iPieceTool (the stamped pieces' journals run from the
// punch's cells); else the feature keeps none.
void QorShfFlatViewsPass(QorShfFlatRun& ioRun, const QorISpecObject_var& iFeature, const QorISpecObject_var iIn[3],
                         const QorISpecObject_var iOut[3], const QorISpecObject_var& iSource,
                         const std::function<void(QorShfFlatViews&)>& iStep,
                         const QorISpecObject_var& iPieceTool = QorISpecObject_var());

// The feature whose result holds the face a sketch lies on (the father of a build component); empty
// when the sketch's support is no face reference.
QorISpecObject_var QorShfFeatureUnderSketch(const QorISpecObject_var& iSketch);
// The wall whose face a sketch lies on (the sketch's support is a face reference of the wall or of one
// of its components); empty otherwise.
QorISpecObject_var QorShfWallUnderSketch(const QorISpecObject_var& iSketch);

// Cuts the outline of the scar (the outer loop of its first face, moved by iMove) into the wall's domains
// of view 2; with the wall's stored transformation, the moved outline into the wall's domains of view 3
// and into the whole of view 1. The faces inside the outline in views 2 and 1 are recorded as made from
// the cells of iFollowed (the formed sheet). Nothing without a scar face. Not iFolded: view 2 left as it is.
void QorShfTraceScar(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, const QorISpecObject_var& iWall,
                     const QorIShmMapTransfo_var& iTransfo, QorBody* iScar, const QorMathTransformation& iMove,
                     QorBody* iFollowed, QorShfFlatViews& ioViews, bool iFolded = true);

// Cuts the developed hole of an extruded hole, a disc of radius iRadius about the stamping axis through
// the thickness, out of the three views through the flattening of negative features. Raises "Build of
// Flat Pattern Stamp : Invalid developed hole." unless the radius exceeds the geometry's resolution.
void QorShfCutDevelopedHole(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorIShmMapRequirements_var& iRequirements, double iRadius, double iThickness,
                            const QorMathPoint& iOrigin, const QorMathDirection& iDirection,
                            QorShfFlatViews& ioViews);

struct QorShfStampedPiece;
class QorShmTechnoStampingOperator;

// The stamping operator of a stamp's folded build (iFoldedBuild) on iInput (iInputResult: the result whose
// scope names its faces), not run, with the punch's values; oPunch: the punch feature. Raises the folded
// stamp's update errors for what is missing (thickness, punch, its body, the stamping direction).
std::unique_ptr<QorShmTechnoStampingOperator> QorShfStampOperator(const QorISpecObject_var& iFoldedBuild,
                                                                  QorGeoFactory* iFactory, QorBody* iInput,
                                                                  const QorISpecObject_var& iInputResult,
                                                                  QorTpkJournalList* iJournal,
                                                                  QorTpkJournalList* iBooleanJournal,
                                                                  QorTpkJournalList* iCreationJournal,
                                                                  QorISpecObject_var* oPunch = nullptr);

// What a stamp brings to views 2, 3 and 1 at each of the places (the stamp's own place moved by each
// transformation): its trace when its punch's sketch lies on a wall's face, and the developed hole of an
// extruded hole. iFollowed is the formed sheet the inside faces come from. With iStamped (one place), the pieces
// take the stamped piece in place of the pieces it was made from, instead of the trace and the hole.
void QorShfStampInFlatViews(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorISpecObject_var& iStamp, const std::vector<QorMathTransformation>& iPlaces,
                            QorBody* iFollowed, QorShfFlatViews& ioViews,
                            const QorShfStampedPiece* iStamped = nullptr);

struct QorShfStampedPiece;
// As above, the pieces taking each of the stamped pieces (a pattern's, one per group of pieces its instances
// met) in place of the pieces it was made from, with the journals of all in order.
void QorShfStampInFlatViews(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer,
                            const QorISpecObject_var& iStamp, const std::vector<QorMathTransformation>& iPlaces,
                            QorBody* iFollowed, QorShfFlatViews& ioViews,
                            const std::vector<const QorShfStampedPiece*>& iStamped);

// The stamp's own piece: the pieces of the unmerged folded view its tool meets, stamped. One piece in
// the usual case (the wall under the punch's sketch); pieces the tool meets together are fused first and
// stamped as one, which keeps the mark of the wall under the sketch (else of the first of them): the
// stamp's form then belongs to one piece, as it does to the one solid of the folded part. Kept by the
// folded build in its factory (QorGeoFactory::SetKept, keyed by the build) for its flat-pattern build.
struct QorShfStampedPiece : QorGeoFactory::Kept {
  ~QorShfStampedPiece() override;  // the piece leaves its factory (the views sharing its cells keep them)
  std::vector<QorCell_var> from;   // the cells of the domains it replaces (their volumes)
  std::vector<QorCell_var> punch;  // the punch's volumes it was stamped with
  QorISpecObject_var mark;
  QorBody_var piece;
  // From the replaced pieces' cells and the punch's to the piece's: the formed sheet's making, then the
  // punch's removal, the union with the sheet and the rim's fillets.
  QorTpkJournalList journal;
};

// What a stamp's folded build makes beside its piece: the formed sheet (the operator's journal, from the
// punch's cells, into the journal open answers once the pieces are found) and the scar (its cells' creation
// in scarJournal). The bodies are the caller's.
struct QorShfStampSheet {
  std::function<QorTpkJournalList*()> open;
  QorTpkJournalList* scarJournal = nullptr;
  QorBody_var formed, scar;
};

// Stamps the pieces of iPieces (the unmerged folded view, iPiecesResult's body) that the stamp's tool meets
// (by box, then by a common with the punch where several might). With ioSheet the formed sheet and the
// scar are handed over, else removed. Null when no piece meets it (a part the view holds no piece of: the
// stamp then presses the whole folded part). Raises the folded stamp's update errors.
std::unique_ptr<QorShfStampedPiece> QorShfStampPiece(const QorISpecObject_var& iFoldedBuild, const QorIContainer_var& iContainer,
                                                     QorGeoFactory* iFactory, const QorISpecObject_var& iPiecesResult,
                                                     QorBody* iPieces, QorShfStampSheet* ioSheet);

// The stamped piece for a flat-pattern build whose view 2 input is iPieces: the one its folded build
// keeps when made from the same cells of iPieces and the same punch, else made again (QorShfStampPiece).
// Null when there is none (see QorShfStampPiece); raises when it cannot be made.
const QorShfStampedPiece* QorShfStampPieceFor(const QorISpecObject_var& iFoldedBuild, const QorIContainer_var& iContainer,
                                              QorGeoFactory* iFactory, const QorISpecObject_var& iPiecesResult,
                                              QorBody* iPieces, std::unique_ptr<QorShfStampedPiece>& oMade);

// The stamped pieces of a pattern of stamps, kept by its folded build for its flat one (keyed by the pattern).
struct QorShfStampedPieces : QorGeoFactory::Kept {
  std::vector<std::unique_ptr<QorShfStampedPiece>> all;
};

// The domains of iPieces (the unmerged folded view) the stamp's punch, moved by iMove, meets: by box, then by
// a common with the moved punch where several might (see QorShfStampPiece). Empty when none does.
std::vector<int> QorShfPiecesUnderStamp(const QorISpecObject_var& iStamp, const QorIContainer_var& iContainer,
                                        QorGeoFactory* iFactory, QorBody* iPieces, const QorMathTransformation& iMove);

// The domains iDomains of iPieces as one body: their cells for one, else fused one after another, each fuse's
// journal inserted in ioBooleanJournal. The body is the caller's; raises when a fuse fails.
QorBody_var QorShfPiecesAsOne(QorGeoFactory* iFactory, QorBody* iPieces, const std::vector<int>& iDomains,
                              QorTpkJournalList* ioBooleanJournal);

// What a piece stamped from the domains iDomains of iPieces with iPunch replaces and keeps: their volumes, the
// punch's, and the mark of iWall when among them, else of the first.
void QorShfStampedFrom(const QorIContainer_var& iContainer, QorBody* iPieces, const std::vector<int>& iDomains,
                       QorBody* iPunch, const QorISpecObject_var& iWall, QorShfStampedPiece& ioStamped);

// The wall the stamp's punch's sketch lies on; empty when none.
QorISpecObject_var QorShfWallUnderStamp(const QorISpecObject_var& iStamp);

// Whether the stamped piece was made from cells all still volumes of iPieces, with iPunch's volumes.
bool QorShfStampedFromThese(const QorShfStampedPiece& iStamped, QorBody* iPieces, QorBody* iPunch);

// Keeps the stamped piece for the flat-pattern build (nothing while keeping is off).
void QorShfKeepStampedPiece(const QorISpecObject_var& iFoldedBuild, QorGeoFactory* iFactory,
                            std::unique_ptr<QorShfStampedPiece> iStamped);

// The stamped piece in place of the domains it was made from (the first one's place), marked with its mark.
QorBody* QorShfWithStampedPiece(QorShfFlatRun& ioRun, const QorIContainer_var& iContainer, QorBody* iPieces,
                                const QorShfStampedPiece& iStamped);
#pragma GCC visibility pop
