#pragma once
// Read access to the connectors of products that come from a legacy plant model.
#pragma GCC visibility push(default)
#include "QorRouTypes.h"
#include "Plantrevitf/QorIAECInterfaces.h"

class QorRouLgvAECServices {
public:
  QorRouLgvAECServices& operator=(const QorRouLgvAECServices& other);

  // S_OK when the product's linked document holds a legacy plant root container, else E_FAIL.
  static HRESULT IsLgvAECProduct(const QorIProduct_var& iProduct);
  // Empties the list, then appends the free end connectors of every connectable element of the legacy
  // plant model. S_OK when the model has a root container (even with no connectable), else E_FAIL.
  static HRESULT ListLgvAECConnectors(const QorIProduct_var& iProduct, QorListValQorIAECConnector_var& oConnectors);
  // The connector's location in the frame of iAxis (the product's position relative to the axis applied):
  // the position, the unit alignment (first direction) and the unit up direction (first x second).
  // The result is IsLgvAECProduct's; a connector without a location leaves the output untouched;
  // E_FAIL, output untouched, when the product has no position or the location is unreadable or
  // degenerate.
  static HRESULT GetPosition(const QorIMovable_var& iAxis, const QorIProduct_var& iProduct,
                             const QorIAECConnector_var& iConnector, QorMathPoint& oPosition);
  static HRESULT GetAlign(const QorIMovable_var& iAxis, const QorIProduct_var& iProduct,
                          const QorIAECConnector_var& iConnector, QorMathDirection& oAlign);
  static HRESULT GetUp(const QorIMovable_var& iAxis, const QorIProduct_var& iProduct,
                       const QorIAECConnector_var& iConnector, QorMathDirection& oUp);

private:
  // The connectable's connectors less those lying within 0.0001 (each coordinate) of a connector of a
  // connected connectable: a new list, or null when none remains or the connectable has no connectors.
  static QorListValQorIAECConnector_var* ListFreeEndConnectors(const QorIAECConnectable_var& iConnectable);
};
#pragma GCC visibility pop
