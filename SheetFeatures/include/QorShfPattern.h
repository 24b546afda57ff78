#pragma once
// The folded result of a rectangular or circular pattern whose item is a stamp: every built instance of
// the grid gets its own copy of the stamp's punch, moved to the instance's place, and is stamped into the
// part cut to the instance's region; the regions are then removed from the part in one boolean and the
// stamped regions united with the rest in another; an instance whose piece is the piece of an instance
// stamped before moved takes that one's stamping moved. Where regions overlap or meet a face that is not a
// plane, the instances are stamped into the part one after the other. Where the unmerged folded view holds
// the pieces the instances meet, they are stamped into those pieces instead (StampPieces), which the pattern's
// view 2 holds in place of the originals, and the folded output is made when read. One object serves one
// build; Cleaning deletes what it holds.
#pragma GCC visibility push(default)
#include "QorShmPlatformTypes.h"
#include "QorShmTechnoPunchOperators.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorIRelief.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathTransformation.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QorShmTechnoStampingOperator;
class QorDynCreateTransformation;
class QorMathGridOfVectors;
struct QorShfStampedPieces;
class QorTpkJournalList;

class QorShfPattern {
public:
  QorShfPattern();
  QorShfPattern(const QorShfPattern&) = delete;
  QorShfPattern& operator=(const QorShfPattern&) = delete;
  // Forgets the pointers without deleting them (Cleaning deletes).
  virtual ~QorShfPattern();
  virtual int SetPattern(const QorISpecObject_var& iPattern);
  // 0 when the build has completed; failures leave by an update error attached to the pattern.
  virtual int BuildStampingPattern();
  // Views 2, 3 and 1 of a pattern of stamps: the inputs with the stamp's trace and developed hole at
  // every built instance but the item's own (the stamp's flat build gives the item's). 1 when built, 0
  // when the pattern has no stamp item; failures leave by a platform error.
  virtual int BuildStampingPatternDual();
  // The pattern's site feature, made when the pattern holds none.
  virtual QorISpecObject_var GetSite();
  // Deletes the operators, the grid and the journals held; answers 1.
  virtual int Cleaning();

  // What the instances are stamped with. The grid, when set, is taken over (deleted by Cleaning).
  struct StampInputs {
    QorGeoFactory_var factory;
    QorShfPunchType type = QorShfPointStamp;
    QorBody_var punch, input;
    QorISpecObject_var inputFeature;
    QorMathDirection direction;
    double thickness = 0.0, height = 0.0, radius1 = 0.0;
    QorListPtrQorCell opened;
    QorIRelief_var relief;
    QorMathGridOfVectors* grid = nullptr;
    // The rotation part of instance (i, j) (identity when unset) and whether it is built (all when unset).
    std::function<QorMathTransformation(int, int)> rotation;
    std::function<bool(int, int)> built;
    // The places instead of the grid's, when given.
    std::optional<std::vector<QorMathTransformation>> places;
    // Whether the instances may be stamped each in its region (off: one after the other).
    bool apart = true;
    // When given, the instances' formed shells are handed over here instead of united (oFormed null).
    std::vector<QorBody_var>* shells = nullptr;
  };
  // Stamps every built instance but the item's own position (null offset and no rotation) into the input,
  // the instance journals appended to ioJournal when given. oStamped is the body holding every instance
  // (the input when none was built), oFormed the union of the instances' formed shells (null when none).
  // Answers the number of instances built.
  int StampInstances(StampInputs& iInputs, QorTpkJournalList* ioJournal, QorBody_var& oStamped,
                     QorBody_var& oFormed);
  QorTpkJournalList* GetBooleanJournal() const { return _booleanJournal; }
  // Of the instances the last StampInstances built apart, those copied from another one's stamping.
  int GetCopiedInstances() const { return _copied; }
  // Whether an instance whose region holds the part of another instance's region moved takes that
  // instance's stamping moved instead of being stamped (on by default; off, every instance is stamped).
  static void SetCopyingMovedInstances(bool iCopying);
  static bool IsCopyingMovedInstances();
  // The instances copied so far in this process, by every pattern.
  static long GetCopiedInstancesInProcess();
  // The moves from the item to every built instance of the grid (offset, then the rotation part) but
  // the item's own place (null offset and no rotation), in grid order; oIndices, when given, gets each move's
  // instance (its position along the first and the second direction, from 1).
  static std::vector<QorMathTransformation> InstanceMoves(const QorMathGridOfVectors* iGrid,
                                                          const std::function<QorMathTransformation(int, int)>& iRotation,
                                                          const std::function<bool(int, int)>& iBuilt,
                                                          std::vector<std::pair<int, int>>* oIndices = nullptr);

  // A pattern that forms nothing (no instance but the item's own) passes its folded input on: its folded output,
  // holding the input's body, numbers its cells as the input does (by identity when the input was put together
  // from pieces), so that their order does not hang on how the input was put together. In a part of format 2.0
  // (QorMfNumbersCellsAsFormat20) it keeps its own order, as the versions that wrote that format numbered it.
  static void NumberedAsItsInput(const QorISpecObject_var& iPattern);

private:
  // After a failed build, the folded output keeps the solid the part showed (the part before the pattern when
  // it held none).
  void KeepFoldedOnFailure();
  // What the instances of the pattern's stamp are stamped with, into the folded part before the pattern (the
  // grid taken over by the object); oPunch: the punch feature. Raises the folded stamp's update errors.
  void GatherInputs(StampInputs& oInputs, QorISpecObject_var& oPunch);
  // The instances at iPlaces stamped into the pieces of iPieces (the unmerged folded view, iInputs'
  // inputFeature's body) their moved punch meets, one stamped piece per group of pieces the instances join
  // (fused first when several), each taking the copies of moved stampings where it is one piece. The
  // instances' journals go to ioJournal when given, their formed shells united into oFormed. False, with
  // nothing built, when an instance meets no piece.
  bool StampPieces(StampInputs& iInputs, const std::vector<QorMathTransformation>& iPlaces, QorBody* iPieces,
                   QorTpkJournalList* ioJournal, QorShfStampedPieces& oStamped, QorBody_var& oFormed);
  // One instance: the punch moved by iPlace and stamped into iBody, the boolean history added to
  // ioBooleanJournal; the instance's journal (move and operator) handed over in oJournal. oStamped is the
  // stamped body, oShell the formed shell (null when none).
  void StampOne(StampInputs& iInputs, const QorMathTransformation& iPlace, const QorBody_var& iBody,
                QorTpkJournalList* ioBooleanJournal, QorTpkJournalList*& oJournal, QorBody_var& oStamped,
                QorBody_var& oShell);
  // Every instance stamped into the part cut to its own region, then applied at once: the regions removed
  // from the input in one boolean, the stamped regions united with the rest in another. False, with
  // nothing built or kept, when the regions overlap, meet a face that is not a plane, or the assembly does
  // not add up to the pieces (the caller then stamps one instance after another).
  bool StampApart(StampInputs& iInputs, const std::vector<QorMathTransformation>& iPlaces,
                  std::vector<QorTpkJournalList*>& oJournals, QorBody_var& oStamped, std::vector<QorBody_var>& oShells);

  QorISpecObject_var _pattern;
  QorShmTechnoStampingOperator* _stampingOperator;
  QorMathGridOfVectors* _grid;
  QorDynCreateTransformation* _transformationOperator;
  QorTpkJournalList* _booleanJournal;
  QorTpkJournalList* _instanceJournal;
  QorTpkJournalList* _transformationJournal;
  QorTpkJournalList* _operatorJournal;
  QorTpkJournalList* _creationJournal;
  int _copied = 0;
};
#pragma GCC visibility pop
