// Select-and-move machinery and its interfaces.
#include "QorVisualization/QorIArrSelectMove3D.h"
#include "QorDialogEngine/QorDiaNoEngine.h"

#include <algorithm>

// Drives one select-and-move gesture on an object and returns an empty string, or the reason it
// could not start. Run checks the request, then calls Init, BeginMove, Move, EndMove and End in
// that order, each in its own transaction. The mover receives this object in Init and can register
// handle managers on it through AddHandleManager.
QOR_IMPLEMENT_INTERFACE(QorIArrSelectMove3D, QorBaseUnknown, "{5B0D8C31-7E42-4A36-9C1F-2E6A1D93B7C4}",
                        "QorVisualization")
QOR_IMPLEMENT_INTERFACE(QorI3DCustomHandleManager, QorBaseUnknown, "{A2F4C6E8-1B3D-4F57-8A9C-0D2E4F6A8B1C}",
                        "QorVisualization")

QOR_IMPLEMENT_CLASS_NOCREATE(QorVisSelectMove, QorBaseUnknown, QorKindClass, "QorNull", "QorVisualization")
QOR_TIE(QorI3DCustomHandleManager, QorVisSelectMove)

QorVisSelectMove::QorVisSelectMove() {}
QorVisSelectMove::~QorVisSelectMove() {}

HRESULT QorVisSelectMove::AddHandleManager(QorBaseUnknown* iManager)
{
  if (!iManager) return E_INVALIDARG;
  // A manager given twice is accepted but stored once, so _lastCount counts distinct managers.
  if (std::find(_managers.begin(), _managers.end(), iManager) == _managers.end()) _managers.push_back(iManager);
  return S_OK;
}

std::string QorVisSelectMove::Run(QorBaseUnknown* iObject, const std::vector<IID>& iInterfaces,
                                  const std::vector<QorMathTransformation>& iMoves)
{
  if (!iObject) return "no object to move";
  if (iMoves.empty()) return "no move given";
  if (std::find(iInterfaces.begin(), iInterfaces.end(), IID_QorIArrSelectMove3D) == iInterfaces.end())
    return "the workbench offers no select-and-move";
  QorIArrSelectMove3D_var mover(iObject);
  if (!mover) return "the object cannot be moved";

  // The handle keeps the object alive through the calls, whatever their callbacks do.
  _managers.clear();
  {
    QorDiaTransaction t;
    mover->Init(this);
  }
  {
    QorDiaTransaction t;
    mover->BeginMove(iMoves.front());
  }
  // The first and last moves go to BeginMove and EndMove: four moves leave indices 1 and 2 here,
  // and a single move serves both ends.
  for (size_t i = 1; i + 1 < iMoves.size(); ++i) {
    QorDiaTransaction t;
    mover->Move(iMoves[i]);
  }
  {
    QorDiaTransaction t;
    mover->EndMove(iMoves.back());
  }
  _lastCount = int(_managers.size());
  {
    QorDiaTransaction t;
    mover->End();
  }
  // The object ended its managers in End.
  _managers.clear();
  return "";
}
