/*
 * Takes the mapping factory from the test's part container and turns kernel shapes into bodies of
 * that container's geometry factory.
 */
#include "MapTestSupport.h"

#include "QorGeometricObjects/QorOcct.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>

void ShmMapTest::SetUp()
{
  ShmPartTest::SetUp();
  ShmMapTestReset();
  mapFactory = QorIShmMapFactory_var(static_cast<QorBaseUnknown*>(cont));
}

void ShmMapTest::TearDown()
{
  // Mirrors SetUp: the reset comes before the base fixture is torn down.
  ShmMapTestReset();
  ShmPartTest::TearDown();
}

QorGeoFactory* ShmMapTest::Factory() { return QorIPrtContainer_var(static_cast<QorBaseUnknown*>(cont))->GetGeometricContainer(); }

QorBody* ShmMapTest::Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
  return QorOcct::MakeBody(Factory(), BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape());
}

QorBody* ShmMapTest::Zone(double r0, double r1, double h, double a)
{
  // The section lies in the plane y = 0, radius along x; the last argument closes the polygon.
  BRepBuilderAPI_MakePolygon p(gp_Pnt(r0, 0, 0), gp_Pnt(r1, 0, 0), gp_Pnt(r1, 0, h), gp_Pnt(r0, 0, h), Standard_True);
  TopoDS_Face face = BRepBuilderAPI_MakeFace(p.Wire(), Standard_True).Face();
  // Turns from +x towards +y, so a = pi/2 ends at x = 0.
  return QorOcct::MakeBody(Factory(), BRepPrimAPI_MakeRevol(face, gp_Ax1(gp::Origin(), gp::DZ()), a).Shape());
}
