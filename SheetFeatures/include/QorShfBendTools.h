#pragma once
// Geometric services about bends shared by the bend builds and the corner reliefs: the earlier bends that
// meet a bend, the straight boundary lines of a bend, the removal of corner reliefs from a bend's body, the
// negative pieces a bend leaves among the pieces and what later features give back to them.
// Every operation answers an integer; bodies and curves made for a tool's own use are removed before it
// returns.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

#include "Kernbase/QorList.h"

class QorCurve;
class QorFace;
class QorTpkJournalList;
class QorBrpScope;
using QorListPtrQorCurve = QorListPtr<QorCurve>;
using QorListPtrQorFace = QorListPtr<QorFace>;

class QorShfBendTools {
public:
  QorShfBendTools() = default;
  virtual ~QorShfBendTools();

  // The earlier bends of the part that share a wall with the bend and whose boundary lines cross the
  // bend's, in the part's order. 1.
  static int AnalyzeBendsIntersection(const QorISpecObject_var& iBend, QorListValQorISpecObject_var& oBends);
  // oGood 1 when the bend's first or second wall is one of the two features. 1.
  static int IsAGoodBend(const QorISpecObject_var& iBend, const QorISpecObject_var& iFirst,
                         const QorISpecObject_var& iSecond, unsigned char& oGood);
  // Appends the bend's straight boundary lines (new lines in the factory, the caller removes them) and the
  // orientations of their edges: in the folded view the straight edges of the folded result that border a
  // top or bottom face, in another view (or with a body) every straight edge of the bend's domains. 1.
  static int GetBKLines(QorGeoFactory* iFactory, const QorISpecObject_var& iBend, const QorShmViewKind& iView,
                        QorListPtrQorCurve& oLines, QorRawCollint& oOrientations, QorBody* iBody);
  // The extension of bend A's outer surface: the fillet of radius R + T between the outer faces of its
  // walls in the part before bend B, over all of both faces; its faces into the list, the fillets' reports
  // into the journal. 1, or 0 with an empty body when no fillet could be made.
  static int CreateSurfaceExt(const QorISpecObject_var& iBendA, const QorISpecObject_var& iBendB, QorBody_var& oBody,
                              QorListPtrQorFace& oFaces, QorTpkJournalList* iJournal);
  // Appends the bend to the list, then cuts the body by the extended outer surfaces of each two consecutive
  // bends of it (the matter inside kept): where bends meet, each keeps its own side. A pair whose surfaces the
  // modeller cannot make or cut with is skipped, the next pair follows; the body keeps the last cut made. The
  // cuts' reports go to the journal (faces made on a surface as modifications of the faces removed). An empty
  // list only gets the bend. 1. The folded part is relimited through its pieces instead (RelimitationPieces,
  // run by the bend's flat-pattern build): the part put together from them is the body this gives.
  static int RelimitationBends(const QorISpecObject_var& iBend, QorBody_var& ioBody, QorListValQorISpecObject_var& ioBends,
                               QorTpkJournalList* iJournal);
  // Appends the bend to the list, then cuts the pieces (the body's domains, each marked with its feature) by the
  // extended outer surfaces of each two consecutive bends of it (the matter inside kept): where bends meet, each
  // keeps its own side. A pair that the modeller cannot cut is skipped. The cuts trim the part as a whole: what a
  // cut takes from a piece that the part, cut so, holds (joined to the rest around the surface's border) stays.
  // Each piece the surfaces meet keeps as many solids as it had. A piece the unmerged flattened view
  // (iFlatPieces) does not hold yet (a wall its bend has not placed) stays whole, as its bend must unfold it:
  // what the cuts take from it becomes a negative piece marked with iNegativeMark, which the part's assembly
  // cuts. The cuts' reports go to the journal. 1.
  static int RelimitationPieces(const QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                                QorBody_var& ioPieces, QorListValQorISpecObject_var& ioBends,
                                QorTpkJournalList* iJournal, const QorBody_var& iFlatPieces = QorBody_var(),
                                const QorISpecObject_var& iNegativeMark = QorISpecObject_var());
  // SubstractCornerRelieves on pieces: each relief taken from every domain of the body it takes material
  // from, the domains keeping their marks. 1.
  static int SubstractCornerRelievesFromPieces(QorGeoFactory* iFactory, const QorIContainer_var& iContainer,
                                               const QorListValQorISpecObject_var& iRelieves,
                                               const QorShmViewKind& iView, QorBody_var& ioPieces,
                                               QorTpkJournalList* iJournal);
  // What the bend's negative shapes (iNegatives, wall 1's then wall 2's) take from the pieces of the unmerged
  // folded view that are neither its walls nor its zone (a wall at a corner, an earlier bend's zone), less its
  // zone (iZone): one negative piece per piece they meet (both shapes' parts in it as one solid), marked with
  // the first meeting negative shape's feature (iMarks), added to the pieces; an earlier negative piece the zone
  // meets gives the zone back its material, and the other domains stay as they were. The unfolding cuts the
  // bend's walls only, as later builds must read the other pieces whole; the part's assembly cuts the negative
  // pieces. Their cells are reported created in the journal, under a label of their own. 1.
  static int AddNegativePieces(const QorIContainer_var& iContainer, const QorISpecObject_var& iBend,
                               const QorBody_var& iZone, const QorBody_var (&iNegatives)[2],
                               const QorISpecObject_var (&iMarks)[2], QorBody_var& ioPieces,
                               QorTpkJournalList* iJournal);
  // The negative pieces of the unmerged folded view (iPieces) that a later feature's piece (iSolid: a wall's
  // prism, a flange's sheet), united with the part cut by the negatives before, gives its material back: each
  // one the solid meets is cut by it, the other domains kept as they are, every domain keeping its mark. What is
  // left of a negative piece cut is reported created in the journal under the negative pieces' label (so that
  // it carries none of the solid's identities), the faces it replaces deleted. The pieces so cut, a new body
  // (the caller's); empty when no negative piece lost any material.
  static QorBody_var GiveBackToNegativePieces(const QorIContainer_var& iContainer, QorBody* iSolid,
                                              const QorBody_var& iPieces, QorTpkJournalList* iJournal);
  // Removes the body of every active relief of the list from the body (the relief itself in the flattened
  // view, its folded dual shape in any other); the body keeps the last successful result. 1.
  static int SubstractCornerRelieves(QorGeoFactory* iFactory, const QorListValQorISpecObject_var& iRelieves,
                                     const QorShmViewKind& iView, QorBody_var& ioBody, QorTpkJournalList* iJournal);
};
#pragma GCC visibility pop
