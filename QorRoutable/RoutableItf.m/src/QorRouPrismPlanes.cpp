/*
 * Reads the bottom and top planes of a prism through its plane connectors with an empty axis, and
 * writes the outputs only when both reads succeed, so a failure changes neither.
 */
#include "QorRouPrismPlanes.h"
#include "QorIRouPlaneConnector.h"
#include "QorProductStructure/QorIMovable.h"

HRESULT QorRouGetPrismPlanes(const QorIRouPrism_var& iPrism, QorMathPlane& oBottom, QorMathPlane& oTop)
{
  if (!iPrism) return E_FAIL;
  QorIRouPlaneConnector_var bottomCtr, topCtr;
  iPrism->GetBottomPlaneConnector(bottomCtr);
  iPrism->GetTopPlaneConnector(topCtr);
  QorMathPlane bottom, top;
  if (!bottomCtr || !topCtr || FAILED(bottomCtr->GetPlane(QorIMovable_var(), bottom)) ||
      FAILED(topCtr->GetPlane(QorIMovable_var(), top)))
    return E_FAIL;
  oBottom = bottom;
  oTop = top;
  return S_OK;
}
