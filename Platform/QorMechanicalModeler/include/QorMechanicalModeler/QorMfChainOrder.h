#pragma once
// Results put together from pieces, and the chain of whole-part booleans they stand for.
//
// A result stored out of the chain's order (put together from pieces by one assembly) carries a mark; its
// positional names follow its cells' identities (QorMfPositions.h). The chain's result of the same feature
// can be built on demand in a hidden copy of the document and its cells matched by geometry with the real
// result's: the tests compare both builds this way; no pick is answered through it.
#pragma GCC visibility push(default)
#include "QorMechanicalModeler/QorMecModInterfaces.h"

#include <map>
#include <memory>
#include <vector>

class QorBody;
class QorCell;
class QorDocument;

// Marks the result a holder stores as not in the chain's order (iMarked), or takes the mark off; the
// holder's up-to-date state is kept. Storing a new result on the holder (QorMfSetResultBodies) takes it
// off: whoever stores a result in another order marks it after storing it.
void QorMfMarkOutOfChainOrder(const QorISpecObject_var& iHolder, bool iMarked = true);
// True when an element or its output result solid (the holders of the result it answers) is marked.
bool QorMfIsOutOfChainOrder(const QorISpecObject_var& iElement);

// The cells of two results of one solid matched by geometry. Each face and edge of the chain's result,
// by position, goes to the cell of the real result of the same dimension that holds it: on the same
// surface (curve), of the same kind, the chain cell's inner (middle) point inside it and its boundary
// points on its surface (curve). A chain face may be part of a larger real face (the assembly unified
// what the chain left split); likewise an edge. A chain cell that no real cell holds, or that two would,
// goes to none; a real face holding the chain face's inner point inside it goes before those on whose
// boundary that point lies (within the tolerance). Distances are compared to 10^-6 of the real result's diagonal, widened by the real
// cell's own tolerance.
class QorMfCellMatch {
public:
  QorMfCellMatch(QorBody* iChain, QorBody* iReal);
  ~QorMfCellMatch();
  QorMfCellMatch(const QorMfCellMatch&) = delete;
  QorMfCellMatch& operator=(const QorMfCellMatch&) = delete;
  // Faces (2) or edges (1) of the chain's result.
  int GetCount(int iDimension) const;
  // The real cell of chain position iIndex (from 1) of that dimension; null when none.
  QorCell* RealOf(int iDimension, int iIndex) const;
  // The first chain position whose cell the real cell holds; 0 when none.
  int ChainPositionOf(const QorCell* iReal) const;

private:
  struct Data;
  Data* _d;
};

class QorMfChainOrder {
public:
  // The element whose result holds the cells named under an object, as the caller reads it (a body's
  // result solid, the current result access's element).
  using ElementOf = QorISpecObject_var (*)(const QorISpecObject_var& iObject);
  // The match of the chain's result of iObject with its real result, both the result of the element
  // iElementOf gives (in the hidden copy for the chain). Null when the copy cannot be built, holds no such
  // object, or its result there is not the chain's. The copy is built once per state of the document:
  // kept until the document changes (its change count moves: a value set, an update, an undo or redo) or
  // closes.
  static std::shared_ptr<const QorMfCellMatch> MatchOf(const QorISpecObject_var& iObject, ElementOf iElementOf);
  // The object of the hidden copy standing for iObject: the same names from the part down. Null as above.
  static QorISpecObject_var Counterpart(const QorISpecObject_var& iObject);
  // Copies built since the process started (each a whole build of a document's part).
  static int GetCopiesBuilt();
  // The hidden copy kept for a document, null when none (tests).
  static QorDocument* GetCopy(QorDocument* iDocument);
  // Whether the builds of the document holding an object make every result by the chain of whole-part
  // booleans, as the hidden copy's build does: a build that can store its result to be put together from
  // pieces when read (QorMfStoreResultWhenRead) makes it there as the chain does.
  static bool IsBuiltByTheChain(QorBaseUnknown* iObject);
  // Every build of the process by the chain (iOn), or the hidden copies' only (the default, unless the
  // environment variable QOR_BUILD_BY_CHAIN is set): both ways compared in one run. Answers the former setting.
  static bool SetEveryBuildByTheChain(bool iOn);
};
#pragma GCC visibility pop
