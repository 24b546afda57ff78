#pragma once
// Geometry of routable connectors (exported by RoutableModel). Only the reference connector holds an
// element: a point, line or plane of its document's geometry factory, tagged in "TpkTag", its values also
// kept in "_CtrGeometry" so that a loaded document finds them again. Elements are stored in the frame of
// the product owning the connector instance they were set through.
//   GetGeomFactory: the geometry factory of the object's document (made on first use).
//   GetCtrGeometry: the reference connector's element: its defining element, else the element of its tag,
//     else one rebuilt from the kept values; iReattach non-zero makes what was found the defining element
//     again. S_OK with an empty element when it has none; E_FAIL when iConnector is no connector.
//   SetCtrGeometry: stores iElement, mapped from iAxis's frame into the frame of the connector's father
//     (the image replaces the element given, which is removed from the factory), as the reference's
//     element; the instances are synchronised.
//   ResetCtrGeometry: the reference connector forgets its element.
//   TransformGeometry: a new element of the factory, the image of iElement.
#pragma GCC visibility push(default)
#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorProductStructure/QorIMovable.h"

HRESULT GetGeomFactory(QorBaseUnknown* iObject, QorGeoFactory_var& oFactory);
HRESULT GetCtrGeometry(const QorGeoFactory_var& iFactory, QorBaseUnknown* iConnector, QorGeometry_var& oElement,
                       int iReattach);
HRESULT SetCtrGeometry(const QorIMovable_var& iAxis, const QorGeoFactory_var& iFactory, const QorGeometry_var& iElement,
                       QorBaseUnknown* iConnector);
HRESULT ResetCtrGeometry(QorBaseUnknown* iConnector);
HRESULT TransformGeometry(const QorMathTransformation& iTransformation, const QorGeoFactory_var& iFactory,
                          const QorGeometry_var& iElement, QorGeometry_var& oImage);

// Whether a connector may be offered under the interface asked for: 1 for its own kind interface when
// its element is of that kind or it has none yet, else 0.
QOR_EXPORT int QorRouPointConnectorPreCond(QorBaseUnknown* iObject, const IID& iIID);
QOR_EXPORT int QorRouLineConnectorPreCond(QorBaseUnknown* iObject, const IID& iIID);
QOR_EXPORT int QorRouPlaneConnectorPreCond(QorBaseUnknown* iObject, const IID& iIID);
#pragma GCC visibility pop
