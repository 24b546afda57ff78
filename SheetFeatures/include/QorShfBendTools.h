#pragma once
// Geometric services about bends shared by the bend builds and the corner reliefs: the earlier bends that
// meet a bend, the straight boundary lines of a bend, the removal of corner reliefs from a bend's body.
// Every operation answers an integer; bodies and curves made for a tool's own use are removed before it
// returns.
#pragma GCC visibility push(default)
#include "QorShmItfTypes.h"

#include "Kernbase/QorList.h"

class QorCurve;
class QorTpkJournalList;
class QorBrpScope;
using QorListPtrQorCurve = QorListPtr<QorCurve>;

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
  // Appends the bend to the list; where several bends meet the body, the list is what was considered. 1.
  static int RelimitationBends(const QorISpecObject_var& iBend, QorBody_var& ioBody, QorListValQorISpecObject_var& ioBends,
                               QorTpkJournalList* iJournal);
  // Removes the body of every active relief of the list from the body (the relief itself in the flattened
  // view, its folded dual shape in any other); the body keeps the last successful result. 1.
  static int SubstractCornerRelieves(QorGeoFactory* iFactory, const QorListValQorISpecObject_var& iRelieves,
                                     const QorShmViewKind& iView, QorBody_var& ioBody, QorTpkJournalList* iJournal);
};
#pragma GCC visibility pop
