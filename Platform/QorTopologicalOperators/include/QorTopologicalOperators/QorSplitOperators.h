#pragma once
// Splits. QorDynCreateSplit: the body cut by a surface or a skin body, type 1 keeping the matter on
// the side the splitting surface's normal points to, type 2 the other side (with a bounded splitting
// skin, only the pieces it separates are judged). Journal: cut faces 23 or 24, faces on the splitting
// surface ([splitting face] -> face), faces of the discarded side 26.
// CreateHybDisconnectShell: every face a wire crosses is cut (24: face -> pieces, largest first), new
// edges along the wire ([wire edge] -> edge); a body of volumes stays one of volumes, a skin a skin.
#pragma GCC visibility push(default)
#include "QorTopologicalOperators/QorTopOperator.h"

class QorDynCreateSplit : public QorTopOperator {
public:
  QorDynCreateSplit(QorGeoFactory* iFactory, QorBody* iBody, int iType, QorTpkJournalList* iJournal = nullptr);
  ~QorDynCreateSplit() override;
  void SetSplittingSurface(QorSurface* iSurface);
  void SetSplittingBody(QorBody* iSkin);
  // A piece is judged on the side of a face it has on the splitting surface. By default the splitting
  // surface is evaluated at the centre of that face's parameter box, which may lie on the face's edge or off
  // it, and is off it where the face lies on a surface of its own (a face of the body on the splitting
  // surface, parameterised otherwise): the piece is then taken to lie against the normal whatever its side
  // (type 2 keeps it, type 1 drops it). 1 judges it at a point inside the face, taken back to the splitting
  // surface.
  void SetJudgingInsideTheFace(int iOn) { _insideTheFace = iOn; }
  int Run() override;

private:
  QorBody* _body;
  int _type;
  int _insideTheFace = 0;
  QorSurface* _surface = nullptr;
  QorBody* _skin = nullptr;
};

class QorHybDisconnect : public QorTopOperator {
public:
  QorHybDisconnect(QorGeoFactory* iFactory, QorBody* iShell, QorBody* iWire, QorTpkJournalList* iJournal);
  ~QorHybDisconnect() override;
  // 0 keeps every piece.
  void SetQueryMode(int iMode) { _mode = iMode; }
  int Run() override;

private:
  QorBody* _shell;
  QorBody* _wire;
  int _mode = 0;
};
QorHybDisconnect* CreateHybDisconnectShell(QorGeoFactory* iFactory, QorBody* iShell, QorBody* iWire,
                                           QorTpkJournalList* iJournal);
#pragma GCC visibility pop
