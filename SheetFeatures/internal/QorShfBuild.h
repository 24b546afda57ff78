#pragma once
// The frame every build of the sheet-metal features runs in.
//
// A folded build (late type "<Feature>_FD") derives QorShfFoldedBuild and runs each of its steps through
// Protected(): the step gets the handles of the build feature (report, update error, containers, geometry
// factory), keeps the operator it runs in the build's operator member (Hold), takes the operator's result
// (TakeResult) and stores it through the report (Store). A step that throws leaves nothing of its run:
// the report is closed, the operator and the result it made are deleted, the error is attached to the
// feature that carries errors and thrown on as the update error. An output that never held a result then
// passes its input on, so that the part keeps a solid.
//
// A flat-pattern build ("<Feature>_FP") runs its steps through QorShfFlatRun: the bodies and journals it
// creates go into its discard lists and leave them when they become results; whatever is still listed
// when the run ends is removed from the geometry factory or deleted, whatever the outcome.
//
// Diagnostics are fixed English texts raised with QOR_SHF_UPDATE_FAIL("Build of Wall Folded : ...").
#pragma GCC visibility push(default)
#include "QorIShmUpdateError.h"
#include "QorShmItfTypes.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorTpkJournal.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorTopOperator.h"

#include <cstddef>
#include <functional>
#include <string>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Raises a platform update error whose diagnostic is the text.
[[noreturn]] void QorShfRaiseUpdate(const char* iText, const char* iFile, int iLine);
#define QOR_SHF_UPDATE_FAIL(text) QorShfRaiseUpdate((text), __FILE__, __LINE__)

// True when the environment variable "SH_CHECK_JOURNAL" is defined.
bool QorShfJournalCheckOn();
// When the check is on, checks the journal of an operation against its result and its input bodies
// (body, the checker's input type); answers the number of problems, 0 when the check is off.
int QorShfCheckJournal(QorTpkJournalList* iJournal, QorBody* iResult,
                       std::initializer_list<std::pair<QorBody*, int>> iInputs);

// A merge of sheet faces (top or bottom, as iSheet tells) with other faces keeps the sheet faces only; the
// others are reported deleted on their own. A wall's union names the faces it merges so.
void QorShfKeepSheetFacesOfMerges(QorTpkJournalList* ioJournal, const std::function<bool(QorFace*)>& iSheet);

// The journal of an assembly of a view's pieces (iPieces: the view's output, whose scope names the pieces'
// faces) made to name the assembled faces as the walls' unions name them in the part (see above).
void QorShfAssemblyJournalAsTheUnions(QorTpkJournalList* ioJournal, const QorISpecObject_var& iPieces);

// Whether a piece of a view (a domain of an unmerged view) stands beside the others in the part instead of
// being fused with them: a rolled wall's developed sheet in the flattened views, which the flattened part
// holds as a solid of its own.
bool QorShfPieceStandsApart(const QorIContainer_var& iContainer, QorDomain* iPiece, QorShmViewKind iView);

// Whether a piece of the unmerged folded view is a negative piece: material of another feature's piece (a wall
// at a corner, an earlier bend's zone) that a bend's negative shapes remove from the part, marked with that
// negative shape's feature. The later builds pass over it (it is no wall's piece); the assembly cuts it.
bool QorShfIsNegativePiece(const QorIContainer_var& iContainer, QorDomain* iPiece);

// The pieces the merged folded view is put together from, and that the builds after a feature read, where they
// are more than the unmerged folded view holds: a stamp's view holds its input with the trace cut, its stamped
// pieces stand in a store of the feature's own (a result no reader of the views looks at, saved, undone and
// redone with the part). For a feature's output in the unmerged folded view (iUnmergedFolded): the store of the
// feature holding that output when it keeps pieces there, else the output itself, whose side result holds them
// when it keeps one (a flange's, a cut-out's, a pattern of cut-outs': QorShfPiecesBody).
QorISpecObject_var QorShfPiecesOf(const QorISpecObject_var& iUnmergedFolded);
// The body of the pieces QorShfPiecesOf answers (iPieces): the side result of an output that keeps them there,
// else its single body. Empty when it has none.
QorBody_var QorShfPiecesBody(const QorISpecObject_var& iPieces);
// Whether an output in the unmerged folded view (iUnmergedFolded) keeps the pieces apart from the view: in its
// feature's store or in its side result.
bool QorShfKeepsPiecesApart(const QorISpecObject_var& iUnmergedFolded);
// The store of a feature's pieces (iOwner, the feature holding its unmerged folded output): a stamp's flat-pattern
// component itself, whose own result it is (it holds none else); for a pattern, its result "_ShfPieces", made when
// iMake, else empty when absent.
QorISpecObject_var QorShfPiecesStore(const QorISpecObject_var& iOwner, bool iMake);
// The store emptied, when there is one: the feature's pieces are its unmerged folded view.
void QorShfDropPiecesStore(const QorISpecObject_var& iOwner);
// A flat-pattern build's unmerged folded output (iOut, the pieces stored as the build made them) made what the
// view holds: the view before the feature (iIn, its input) with the feature's changes, the negative pieces and
// what is left of a solid no sheet-metal feature made left out, a piece the feature left as it was taken as the
// view before held it (a stamped wall's, its trace cut), one it changed that the view before held otherwise taken
// as that form less what the feature took (QorShfHeldFormTrimmed). The pieces go to the feature's store, named as
// they were; a feature whose store would hold its view keeps none. The store is the feature itself where it keeps
// its store in itself (a wall's, a bend's flat-pattern build), else the output's side result (a flange's
// flat-pattern build, a cut-out, a pattern of cut-outs: iFeature, whose report names the view). Run once every view
// of the build is stored.
// iView, when given, is the view the output holds, made by the build from the view before (a bend's: that view
// with its two walls trimmed and its zone added), its journal from the cells of iIn and of its inputs, which the
// report storing the view names it from besides the pieces and iIn; the pieces then always go to the store.
struct QorShfGivenView {
  QorBody_var body;
  QorTpkJournalList* journal = nullptr;
  std::vector<QorISpecObject_var> inputs;
};
void QorShfKeepPiecesApart(const QorISpecObject_var& iFeature, const QorISpecObject_var& iIn,
                           const QorISpecObject_var& iOut, const QorShfGivenView* iView = nullptr);

// The pieces of an unmerged view (iView 2 or 3) put together as the merged view holds them: those that stand
// apart as solids of their own beside the others' assembly (QorDynCreateAssembly, which runs on copies: the
// pieces stay as they were), the negative pieces cut from that assembly. oGlued tells whether that assembly kept its
// glued fuse. The body answered is the caller's; null when the assembly fails.
QorBody* QorShfAssemblePieces(const QorIContainer_var& iContainer, QorBody* iPieces, QorShmViewKind iView,
                              int* oGlued = nullptr);
// A merged view made from the unmerged view's result (iPieces: its output, view 2 or 3) as QorShfAssemblePieces
// makes it, and named from the pieces' identities as iNamer's build names its results (a folded assembly's
// merges as the walls' unions make them): oScope, one reference, the caller's. Null when it fails.
// The assembly of the latest views made is kept, one per namer and view, and the next assembly of the same
// view fuses again only the pieces that changed (QorDynCreateAssembly::SetKept); those of a document go with its
// geometry (its factory), and none is kept while the factories keep nothing (QorGeoFactory::SetKeeping).
QorBody* QorShfAssembleView(const QorISpecObject_var& iPieces, QorShmViewKind iView, const QorISpecObject_var& iNamer,
                            QorBrpScope*& oScope);
// QorShfAssembleView from a kept assembly of the caller's (a new one: the pieces put together whole), which the
// run updates; oFusedAgain: how many pieces it cut out and fused in, -1 for a whole assembly; oJournal, when
// given, gets a copy of the journal from the pieces' cells to the result's.
QorBody* QorShfAssembleViewFrom(const std::shared_ptr<QorTopAssemblyKept>& ioKept, const QorISpecObject_var& iPieces,
                                QorShmViewKind iView, const QorISpecObject_var& iNamer, QorBrpScope*& oScope,
                                int* oFusedAgain = nullptr, QorTpkJournalList* oJournal = nullptr);
// Forgets the kept assemblies: the next view made is put together whole.
void QorShfForgetKeptAssemblies();
// How many assemblies are kept.
std::size_t QorShfKeptAssemblyCount();

// The single body of a feature's result; empty when it has none or several.
QorBody_var QorShfSingleBody(const QorISpecObject_var& iFeature);

// Raises the update error of a cause the user can act on: its key and text in the catalogue
// "SheetFeaturesMsg", the parameters the text names (the features' names first); the text is the diagnostic.
[[noreturn]] void QorShfRaiseUserError(const char* iKey, std::initializer_list<QorUnicodeString> iParameters,
                                       const char* iFile, int iLine);

// A sketch a feature's build reads, drawn on a face, put on that face as it now stands (QorSketchFollowSupport,
// resolved in iContext's result when given); a face the part does not have fails the build with an error that
// names it (QorMfLostReferenceDiagnostic of iFeature, the feature the user sees).
void QorShfSketchOnItsFace(const QorISpecObject_var& iFeature, const QorISpecObject_var& iSketch,
                           const QorISpecObject_var& iContext = {});
// Raises the error of a feature reading a B-rep reference that names no cell (QorMfIsLostReference).
[[noreturn]] void QorShfRaiseLostReference(const QorISpecObject_var& iFeature, const std::string& iWhat,
                                           const char* iFile, int iLine);

// A flat-pattern build of a deactivated feature: its three views pass their inputs on, as its folded build
// does; answers whether it is deactivated.
bool QorShfFlatPassThroughWhenInactive(QorMfShapeFeature& iBuild);
// A flat-pattern build whose feature adds nothing to the pieces (a flange united with a part that has none): its
// three views pass their inputs on.
void QorShfFlatPassThrough(const QorISpecObject_var& iBuild);

// The end of a successful build: the dimension display of the feature refreshed and the QorModify event
// sent for it.
void QorShfBuildDone(const QorISpecObject_var& iBuildFeature);

// The handles a step of a build works with, taken on the build feature at the start of the step.
struct QorShfBuildContext {
  QorISpecObject_var feature;           // the build feature
  QorIMfProcReport_var report;
  QorIShmUpdateError_var updateError;
  QorIContainer_var container;          // the feature container
  QorIContainer_var scopeContainer;     // given to the scope deletion
  QorGeoFactory* factory = nullptr;     // the part's geometry
  // Opens the report on the inputs (feature, key), e.g. {{sketch, MfKeyExtrudedFrom()}}.
  void OpenReport(std::initializer_list<std::pair<QorISpecObject_var, QorUnicodeString>> iInputs, int iMode);
  QorTpkJournalList* Journal() const;
};

// Base of the folded builds.
class QorShfFoldedBuild : public QorMfShapeFeature {
  QOR_DECLARE_CLASS(QorShfFoldedBuild)
public:
  QorShfFoldedBuild();
  ~QorShfFoldedBuild() override;
  QorShfFoldedBuild(const QorShfFoldedBuild&) = delete;
  QorShfFoldedBuild& operator=(const QorShfFoldedBuild&) = delete;

  // Deletes the held operator (safe when none is held); 1.
  int CleanOperator();
  QorTopOperator* HeldOperator() const { return _operator; }

protected:
  // Runs one step of the build inside the protected block (see the header's comment). iClearError
  // clears the feature's update error first.
  void Protected(const char* iFile, const std::function<void(QorShfBuildContext&)>& iStep, bool iClearError = true);
  // The operator becomes the held one (a held one is deleted first); answers it.
  template <class T> T* Hold(T* iOperator)
  {
    CleanOperator();
    _operator = iOperator;
    return iOperator;
  }
  // Hands over the held operator's result; it is removed from its factory should the step fail before
  // the result is stored.
  QorBody* TakeResult();
  // Stores the body through the report (QorIMfProcReport::StoreProcReport): (1, 0) makes it the build
  // feature's own result; with a target (destination 2) it goes into that result feature, e.g. the
  // folded output of the component (FoldedResultOUT).
  void Store(QorShfBuildContext& ioContext, QorBody* iBody, int iNewShape, int iDestination,
             const QorISpecObject_var& iTarget = QorISpecObject_var());
  // An inactive build passes its folded input on to its folded output; 1 when the build is inactive.
  int PassThroughWhenInactive();
  // The input and output results of the build feature's own component in the folded view.
  QorISpecObject_var FoldedResultIN();
  QorISpecObject_var FoldedResultOUT();

private:
  void Discard(QorShfBuildContext* iContext);
  void KeepSolidOnFailure();

  QorTopOperator* _operator = nullptr;
  QorBody* _taken = nullptr;
};

// The discard lists of a flat-pattern build: what is made for the run and removed at its end unless kept.
class QorShfFlatRun {
public:
  explicit QorShfFlatRun(QorGeoFactory* iFactory) : _factory(iFactory) {}
  ~QorShfFlatRun();
  QorShfFlatRun(const QorShfFlatRun&) = delete;
  QorShfFlatRun& operator=(const QorShfFlatRun&) = delete;

  QorBody* NewBody();
  QorTpkJournalList* NewJournal();
  // A body an operator made joins the list (null passes); answers it.
  QorBody* Adopt(QorBody* iBody);
  // The body, respectively the journal, becomes a result and leaves the discard list.
  void Keep(QorBody* iBody);
  void Keep(QorTpkJournalList* iJournal);
  // Removes and deletes what is still listed.
  void Discard();
  int PendingBodies() const { return int(_bodies.size()); }
  int PendingJournals() const { return int(_journals.size()); }

private:
  QorGeoFactory* _factory;
  std::vector<QorBody*> _bodies;
  std::vector<QorTpkJournalList*> _journals;
};

// Runs a flat-pattern build's steps in the protected block of the flat-pattern builds: on a platform error
// the report is closed and the error attached to the feature that carries errors and thrown on; any
// other object is thrown on unchanged. iClearError clears the feature's update error first.
void QorShfFlatProtected(const QorISpecObject_var& iBuildFeature, const char* iFile,
                         const std::function<void(QorShfBuildContext&)>& iStep, bool iClearError = false);
#pragma GCC visibility pop
