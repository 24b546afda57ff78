/*
 * Declares the flatten and unflatten operations as one macro table that serves both the interface
 * and its adapter's forwarders. The rows share a pattern: four input bodies (folded, unmerged
 * folded, unmerged flat, flat), then output bodies, each with a journal list. Bends add two
 * negative shapes and flanges two thicknesses, between inputs and outputs. The flattening
 * operations for walls, rolled walls, bends and flanges also take a container, which the
 * unflattening ones do not. The PFF, NFF and CF rows have neither container nor transformation
 * list, and the NFF rows also lack the fourth body and its journal.
 */
#pragma once
// QorIShmMapServices: flatten and unflatten services per feature kind; each fills output bodies with their
// journals. FlatWall, FlatBend and FlatFlange make no flattened part when oFlat is null on entry (the part is
// then put together from the unmerged flattened pieces when read) and leave it null.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"
#include "Kernbase/QorTie.h"

// Operations in table order; callers address them by position.
#define QorIShmMapServices_LIST(X) \
  X(int, FlatWall, \
    (QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, \
     QorBody_var iFlatIn, QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, \
     QorBody_var& oFourth, QorTpkJournalList* iFourthJournal, QorIShmMapListTransfo_var& oListTransfo), \
    (iContainer, iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, \
     iUMFlatJournal, oFlat, iFlatJournal, oFourth, iFourthJournal, oListTransfo), ) \
  X(int, UnFlatWall, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, \
     QorBody_var& oFourth, QorTpkJournalList* iFourthJournal, QorIShmMapListTransfo_var& oListTransfo), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal, oFourth, iFourthJournal, oListTransfo), ) \
  X(int, FlatRolledWall, \
    (QorIContainer_var& iContainer, const QorBody_var& iFolded, const QorBody_var& iUMFoldedIn, \
     const QorBody_var& iUMFlatIn, const QorBody_var& iFlatIn, QorBody_var& oFirst, QorBody_var& oUMFolded, \
     QorBody_var& oUMFlat, QorBody_var& oFlat, QorTpkJournalList* iFirstJournal, \
     QorTpkJournalList* iUMFoldedJournal, QorTpkJournalList* iUMFlatJournal, QorTpkJournalList* iFlatJournal, \
     QorIShmMapListTransfo_var& oListTransfo), \
    (iContainer, iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oFirst, oUMFolded, oUMFlat, oFlat, iFirstJournal, \
     iUMFoldedJournal, iUMFlatJournal, iFlatJournal, oListTransfo), ) \
  X(int, FlatBend, \
    (QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, \
     QorBody_var iFlatIn, QorBody_var iNegShapeWall1, QorBody_var iNegShapeWall2, QorBody_var& oUMFolded, \
     QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, QorTpkJournalList* iUMFlatJournal, \
     QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, QorBody_var& oFourth, \
     QorTpkJournalList* iFourthJournal, QorIShmMapListTransfo_var& oListTransfo), \
    (iContainer, iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, iNegShapeWall1, iNegShapeWall2, oUMFolded, \
     iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, iFlatJournal, oFourth, iFourthJournal, oListTransfo), ) \
  X(int, UnFlatBend, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var iNegShapeWall1, QorBody_var iNegShapeWall2, QorBody_var& oUMFolded, \
     QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, QorTpkJournalList* iUMFlatJournal, \
     QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, QorBody_var& oFourth, \
     QorTpkJournalList* iFourthJournal, QorIShmMapListTransfo_var& oListTransfo), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, iNegShapeWall1, iNegShapeWall2, oUMFolded, iUMFoldedJournal, \
     oUMFlat, iUMFlatJournal, oFlat, iFlatJournal, oFourth, iFourthJournal, oListTransfo), ) \
  X(int, FlatFlange, \
    (QorIContainer_var& iContainer, QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, \
     QorBody_var iFlatIn, double iThickness1, double iThickness2, QorBody_var& oUMFolded, \
     QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, QorTpkJournalList* iUMFlatJournal, \
     QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, QorBody_var& oFourth, \
     QorTpkJournalList* iFourthJournal, QorIShmMapListTransfo_var& oListTransfo), \
    (iContainer, iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, iThickness1, iThickness2, oUMFolded, \
     iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, iFlatJournal, oFourth, iFourthJournal, oListTransfo), ) \
  X(int, UnFlatFlange, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     double iThickness1, double iThickness2, QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, \
     QorBody_var& oUMFlat, QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, \
     QorTpkJournalList* iFlatJournal, QorBody_var& oFourth, QorTpkJournalList* iFourthJournal, \
     QorIShmMapListTransfo_var& oListTransfo), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, iThickness1, iThickness2, oUMFolded, iUMFoldedJournal, oUMFlat, \
     iUMFlatJournal, oFlat, iFlatJournal, oFourth, iFourthJournal, oListTransfo), ) \
  X(int, FlatPFF, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, \
     QorBody_var& oFourth, QorTpkJournalList* iFourthJournal), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal, oFourth, iFourthJournal), ) \
  X(int, UnFlatPFF, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, \
     QorBody_var& oFourth, QorTpkJournalList* iFourthJournal), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal, oFourth, iFourthJournal), ) \
  X(int, FlatNFF, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal), ) \
  X(int, UnFlatNFF, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal), ) \
  X(int, FlatCF, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, \
     QorBody_var& oFourth, QorTpkJournalList* iFourthJournal), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal, oFourth, iFourthJournal), ) \
  X(int, UnFlatCF, \
    (QorBody_var iFolded, QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, \
     QorBody_var& oUMFolded, QorTpkJournalList* iUMFoldedJournal, QorBody_var& oUMFlat, \
     QorTpkJournalList* iUMFlatJournal, QorBody_var& oFlat, QorTpkJournalList* iFlatJournal, \
     QorBody_var& oFourth, QorTpkJournalList* iFourthJournal), \
    (iFolded, iUMFoldedIn, iUMFlatIn, iFlatIn, oUMFolded, iUMFoldedJournal, oUMFlat, iUMFlatJournal, oFlat, \
     iFlatJournal, oFourth, iFourthJournal), )

// Its operations pass platform values by value: the adapter's forwarders are defined by
// "QorIShmMapServicesTie.h" (deferred forwarders, Kernbase/QorTie.h).
#define QorIShmMapServices_OPS(X) QorIShmMapServices_LIST(QOR_DEFERRED_OP_##X)
// Receives one table row as its five fields and puts the interface name in front, so the row for
// FlatNFF becomes QOR_DEFERRED_FWD_DEF(QorIShmMapServices, int, FlatNFF, ...). The parentheses
// around the parameter and argument fields keep their commas from splitting the row, and the empty
// last field stands for no qualifier. In the _OPS macro above, the ## operator pastes the name
// passed as X without expanding it, so X must be a single macro name that has a QOR_DEFERRED_OP_
// counterpart. QorIShmFeature.h and QorIShmMapFactory.h use the same _LIST, _OPS and _FWD trio.
#define QorIShmMapServices_FWD(R, N, P, A, Q) QOR_DEFERRED_FWD_DEF(QorIShmMapServices, R, N, P, A, Q)

// Row order is part of the contract: counting this table's rows from 0, FlatRolledWall is at 2,
// and a row inserted before it would move it to 3 and shift those after it, so callers built
// against the old order would reach the wrong operation. Within a row, the argument field must
// repeat the parameter names in the same order; most are bodies or journals of the same type, so a
// swap would still compile. FlatRolledWall needs extra care: it lists its four output bodies first
// and their journals after them, where the other rows alternate body and journal.
QOR_DECLARE_INTERFACE(QorIShmMapServices, QorBaseUnknown, QorIShmMapServices_OPS)
#pragma GCC visibility pop
