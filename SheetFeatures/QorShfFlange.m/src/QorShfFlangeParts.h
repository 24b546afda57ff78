#pragma once
// Small pieces shared by the flange's data and builds.
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"

// A body made for the run (the wire of the guides), removed from its factory when the holder goes.
struct QorShfHeldBody {
  QorGeoFactory* factory = nullptr;
  QorBody_var body;
  QorShfHeldBody() = default;
  QorShfHeldBody(const QorShfHeldBody&) = delete;
  QorShfHeldBody& operator=(const QorShfHeldBody&) = delete;
  ~QorShfHeldBody()
  {
    if (factory && body) factory->Remove(body.Ptr());
  }
};

// The one body of a result; empty when it holds none or several.
inline QorBody_var QorShfSingleBody(const QorISpecObject_var& iResult)
{
  if (!iResult) return QorBody_var();
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iResult);
  return bodies.Size() == 1 ? QorBody_var(dynamic_cast<QorBody*>(bodies[1].Ptr())) : QorBody_var();
}
