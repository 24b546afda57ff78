#pragma once
// Flattening of a negative auxiliary feature (a cut-out, a corner relief, the removed part of a stamp): the
// folded tool is cut into the pieces lying in each support feature (each feature marking a domain of the
// unmerged folded support), each piece is carried by that feature's stored transformation and taken from
// the flattened results. The simplified tool is kept until the object is destroyed.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "QorShmMovedCopy.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"

#include <memory>
#include <unordered_map>
#include <vector>

class QorIShmMapRequirements_var;
class QorMathTransformation;
class QorTpkJournalList;

class QorShmMapNegAuxFeat {
public:
  QorShmMapNegAuxFeat(const QorIContainer_var& iContainer, QorGeoFactory* iFactory);
  QorShmMapNegAuxFeat(const QorShmMapNegAuxFeat& iOther);
  QorShmMapNegAuxFeat& operator=(const QorShmMapNegAuxFeat& iOther);
  // Removes the kept bodies from the factory.
  virtual ~QorShmMapNegAuxFeat();
  // Long form: A the folded tool; B, D, F the unmerged folded, unmerged flattened and flattened supports;
  // C, E, G their results with the journals J1, J2, J3. The face lists are not used. Raises the update
  // error "Internal Error" when a support met by the tool has no stored transformation.
  virtual int Flat(const QorIShmMapRequirements_var& iRequirements, QorShmViewKind iView, QorBody_var iTool,
                   QorBody_var iUMFolded, QorBody_var& oUMFolded, QorTpkJournalList* iJ1, QorBody_var iUMFlat,
                   QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var iFlat, QorBody_var& oFlat,
                   QorTpkJournalList* iJ3, QorListPtrQorFace* iFaces1, QorListPtrQorFace* iFaces2);
  // Short form: the carried pieces of the tool in the supports of C present in D, fused into ioResult.
  virtual int Flat(const QorIShmMapRequirements_var& iRequirements, QorShmViewKind iView, QorBody_var iTool,
                   QorBody_var& ioResult, QorTpkJournalList* iJournal, QorBody_var iFolded, QorBody_var iFlat,
                   QorListPtrQorFace* iFaces1, QorListPtrQorFace* iFaces2);
  // Whether the tool lies inside the unmerged folded support (what a feature removed from a folded body the
  // unmerged one fills): a part of one support then takes the tool as its piece, without intersecting them.
  void SetToolInside(bool iInside) { _toolInside = iInside; }
  // Whether the tool is a pattern's copies of its item's tool, a domain each, in the order its boolean applied
  // them: a whole part of one rigid support is then cut by them as that boolean cut its input (all the copies
  // but the last at once, in parallel, then the last), which takes that boolean's result when the support is its
  // input made anew (QorDynCreateMultiBoolean).
  void SetToolCopies(bool iCopies) { _toolCopies = iCopies; }
  // The unmerged folded support less every domain of the tool, made beforehand as CutByEachDomain makes it, with
  // its journal: a whole part of one rigid support cut by copies takes it instead of cutting again. Taken when
  // used (GetToolCut is then null); the caller removes one left over.
  void SetToolCut(const QorBody_var& iCut, std::shared_ptr<QorTpkJournalList> iJournal)
  {
    _toolCut = iCut;
    _toolCutJournal = std::move(iJournal);
  }
  const QorBody_var& GetToolCut() const { return _toolCut; }
  // The supports whose flattened views the long form took as their folded cut moved, without cutting them.
  int GetMovedSupports() const { return _movedSupports; }
  // The supports whose piece of the tool could not be carried into the other view (the thickening of the
  // carried skin was refused): their views there are left uncut.
  const std::vector<QorISpecObject_var>& GetUncarriedSupports() const { return _uncarried; }
  // The body less every domain of the tool, each a body of its own, as QorDynCreateMultiBoolean applies them.
  // Null when the cut fails or leaves nothing.
  QorBody_var CutByEachDomain(QorBody* iBody, QorBody* iTool, QorTpkJournalList* iJournal);
  // Each domain's cells fused into one (a single-cell domain kept as it is), into ioResult.
  int Simplify(QorGeoFactory* iFactory, QorBody_var iBody, QorBody_var& ioResult, QorTpkJournalList* iJournal);

private:
  QorBody_var Piece(QorBody* iTool, QorBody* iSupport, QorTpkJournalList* iJournal);
  QorBody_var Carry(const QorIShmMapRequirements_var& iRequirements, QorShmViewKind iView,
                    const QorISpecObject_var& iSupport, QorBody* iPiece, QorBody* iFlatSupport,
                    QorTpkJournalList* iJournal);

  // The flattened views of a whole part of one rigid support: the folded cut moved, with the cut's journal
  // (iPairs: the folded input's cells and their pairs in the unmerged flattened input; iFlatPairs: their pairs
  // in the flattened input when it is a copy of the support, null when it is the support itself). False when
  // the move fails.
  bool MoveCut(const QorISpecObject_var& iSupport, const QorBody_var& iCut, const QorMathTransformation& iMove,
               const QorShmCellMap& iPairs, const QorShmCellMap* iFlatPairs, const QorTpkJournalList& iCutJournal,
               QorBody_var& oUMFolded, QorBody_var& oUMFlat, QorBody_var& ioFlat,
               std::unique_ptr<QorTpkJournalList>& ioSimplified, QorTpkJournalList* iJ2, QorTpkJournalList* iJ3);

  QorIContainer_var _container;
  QorGeoFactory_var _factory;
  QorListPtrQorBody _kept;
  bool _toolInside = false;
  bool _toolCopies = false;
  QorBody_var _toolCut;
  std::shared_ptr<QorTpkJournalList> _toolCutJournal;
  int _movedSupports = 0;
  std::vector<QorISpecObject_var> _uncarried;
};

// Positive auxiliary features need nothing: Flat answers 1.
class QorShmMapPosAuxFeat {
public:
  virtual ~QorShmMapPosAuxFeat();
  virtual int Flat(QorGeoFactory* iFactory, const QorIShmMapRequirements_var& iRequirements, int iSense, QorBody_var,
                   QorTpkJournalList*, QorBody_var, QorTpkJournalList*, QorBody_var, QorTpkJournalList*, QorBody_var,
                   QorTpkJournalList*);
};
#pragma GCC visibility pop
