#pragma once
// Small pieces shared by the flange's data and builds.
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorShfBuild.h"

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
