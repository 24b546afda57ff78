#pragma once
// Select-and-move.
//   QorIArrSelectMove3D: implemented by objects the user moves in 3D (the interface a workbench lists in
//   its second custom list). Init(owner) before a move (the owner answers QorI3DCustomHandleManager), then
//   BeginMove(d0), Move(di)..., EndMove(dn), End(); each d is the move transformation since the start of
//   the drag. Results: 0 done.
//   QorI3DCustomHandleManager: the driver of a select-and-move; its first operation records a handle
//   manager the moved object made (not held: the object ends its managers in End).
//
// QorVisSelectMove is the platform's select-and-move machinery: it owns the handle managers' list and runs
// the calls above in order, each as one transaction of the dialog engine.
#pragma GCC visibility push(default)
#include "Kernbase/QorTie.h"
#include "QorMathematics/QorMathTransformation.h"

#include <string>
#include <vector>

#define QorIArrSelectMove3D_OPS(X)                                             \
  X(int, Init, (QorBaseUnknown * iOwner), (iOwner), )                          \
  X(int, End, (), (), )                                                        \
  X(int, BeginMove, (const QorMathTransformation& iMove), (iMove), )           \
  X(int, Move, (const QorMathTransformation& iMove), (iMove), )                \
  X(int, EndMove, (const QorMathTransformation& iMove), (iMove), )
QOR_DECLARE_INTERFACE(QorIArrSelectMove3D, QorBaseUnknown, QorIArrSelectMove3D_OPS)

#define QorI3DCustomHandleManager_OPS(X) \
  X(HRESULT, AddHandleManager, (QorBaseUnknown * iManager), (iManager), )
QOR_DECLARE_INTERFACE(QorI3DCustomHandleManager, QorBaseUnknown, QorI3DCustomHandleManager_OPS)

class QorVisSelectMove : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorVisSelectMove)
public:
  QorVisSelectMove();
  ~QorVisSelectMove() override;

  // QorI3DCustomHandleManager: records a handle manager (null refused with E_INVALIDARG).
  HRESULT AddHandleManager(QorBaseUnknown* iManager);
  // Managers recorded since Init (cleared once End has run).
  const std::vector<QorBaseUnknown*>& GetHandleManagers() const { return _managers; }
  // Managers recorded by the last run, counted before End.
  int GetLastHandleManagerCount() const { return _lastCount; }

  // Moves iObject through the transformations d0...dn (at least one): asks it for QorIArrSelectMove3D
  // when iInterfaces lists that interface, then Init(this), BeginMove(d0), Move(d1)...Move(dn-1),
  // EndMove(dn) (EndMove(d0) for a single one), End(). "" when done, else why nothing was moved.
  std::string Run(QorBaseUnknown* iObject, const std::vector<IID>& iInterfaces,
                  const std::vector<QorMathTransformation>& iMoves);

private:
  std::vector<QorBaseUnknown*> _managers;
  int _lastCount = 0;
};
#pragma GCC visibility pop
