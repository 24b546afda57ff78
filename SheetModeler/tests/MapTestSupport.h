#pragma once
// A part document for the mapping tests: its geometry factory, test features, and solids made by the kernel.
#include "ShmTestFixture.h"
#include "ShmMapTestFeatures.h"

#include "QorIShmMapFactory.h"
#include "QorIShmMapStartUpFactory.h"
#include "QorIShmMapTransfoCyl.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmMapTransfoSwept.h"

#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

class ShmMapTest : public ShmPartTest {
protected:
  void SetUp() override;
  void TearDown() override;
  QorGeoFactory* Factory();
  // An axis-parallel box.
  QorBody* Box(double x0, double y0, double z0, double x1, double y1, double z1);
  // The zone between radii r0 and r1 about the z axis through the origin, from angle 0 to a (radians),
  // heights 0 to h.
  QorBody* Zone(double r0, double r1, double h, double a);
  QorIShmMapFactory_var mapFactory;
};
