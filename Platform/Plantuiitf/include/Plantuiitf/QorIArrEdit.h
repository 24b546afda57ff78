#pragma once
// Interfaces the arrangement machinery drives on the objects it edits and moves.
//   QorIArrEdit: the interactive edit of an element by the arrangement edit command: Init(context) first,
//     AddElement, RegisterPanel(the command's panel), UpdateElement when the panel is applied, the moves of
//     its handles (BeginMove, Move, EndMove with the transformation since the start), End when the edit
//     ends. Results: 0.
//   QorIArrSelectMove3D (select-and-move) and QorIArrContextualMenu (contextual menu items) are declared
//     with the machinery that calls them.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "QorApplicationFrame/QorIArrContextualMenu.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorVisualization/QorIArrSelectMove3D.h"

class QorDialog;

#define QorIArrEdit_OPS(X)                                                             \
  X(int, Init, (QorBaseUnknown * iContext), (iContext), )                              \
  X(int, AddElement, (QorBaseUnknown * iContext, QorBaseUnknown * iElement), (iContext, iElement), ) \
  X(int, UpdateElement, (), (), )                                                      \
  X(int, RegisterPanel, (QorDialog * iPanel), (iPanel), )                              \
  X(int, End, (), (), )                                                                \
  X(int, BeginMove, (const QorMathTransformation& iMove), (iMove), )                   \
  X(int, Move, (const QorMathTransformation& iMove), (iMove), )                        \
  X(int, EndMove, (const QorMathTransformation& iMove), (iMove), )
QOR_DECLARE_INTERFACE(QorIArrEdit, QorBaseUnknown, QorIArrEdit_OPS)
#pragma GCC visibility pop
