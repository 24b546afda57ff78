// Rolled-wall flattening: the developed neutral fibre, extruded along the roll axis and thickened, placed at
// the extent radius; one cylindrical transformation stored for the rolled wall.
#include "QorShmMapServices.h"
#include "QorShmMapSupport.h"

#include "QorIExtrude.h"
#include "QorIRolledWall.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"

#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"

#include <algorithm>

using namespace QorShmMapSupport;

QorShmMapRolledWall::~QorShmMapRolledWall() = default;

// Everything is built in the factory that owns iFolded: the folded body is filled first, then a
// single flat wall is made and added to both flat bodies. iJ2 goes with oUMFolded, iJ3 with
// oUMFlat and the construction steps, iJ4 with oFlat; the unnamed body and journal are left alone.
int QorShmMapRolledWall::FlatRolledWall(QorIContainer_var& iContainer, const QorISpecObject_var& iRolledWall,
                                        const QorBody_var& iFolded, const QorBody_var& iUMFoldedIn,
                                        const QorBody_var& iUMFlatIn, const QorBody_var& iFlatIn, QorBody_var&,
                                        QorBody_var& oUMFolded, QorBody_var& oUMFlat, QorBody_var& oFlat,
                                        QorTpkJournalList*, QorTpkJournalList* iJ2, QorTpkJournalList* iJ3,
                                        QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo)
{
  // Both early returns come before an output body or the transformation list is touched.
  if (!iFolded || !iFolded->GetGeoFactory()) return 0;
  QorGeoFactory* factory = iFolded->GetGeoFactory();
  QorIRolledWall_var rolled(iRolledWall);
  QorIExtrude_var extrude(iRolledWall);
  QorIShmMapRequirements_var req(iRolledWall);
  if (!rolled || !extrude || !req) return 0;

  // retrieveInputs
  double rho = 0.0, radius = 0.0, theta = 0.0, e1 = 0.0, e2 = 0.0, t = 0.0;
  QorMathAxis x;
  // rho is the radius on which the arc is developed (length = rho * theta), not the sheet
  // thickness, whatever the getter's name suggests. The sheet thickness t is read from the part's
  // parameters below and stays 0.0 when there are none.
  rolled->GetThickness(rho);
  rolled->GetExtrusionExtent(radius);
  rolled->GetLimitsDistance(theta);
  extrude->GetExtrudeLength1(e1);
  extrude->GetExtrudeLength2(e2);
  // The same axis serves as both axis arguments of the transformation and places the flat wall, so
  // the two agree.
  req->GetAxis(x);
  QorISpecObject_var shePart;
  rolled->GetShePart(shePart);
  QorISheetMetalParameters_var parameters(shePart);
  if (parameters) parameters->GetThickness(t);

  // createTransformation
  int status = oListTransfo ? oListTransfo->AddTransfoCyl(iContainer, iRolledWall, x, x, theta, rho * theta) : 0;

  // constructUFD
  if (!oUMFolded) oUMFolded = factory->CreateBody();
  if (iUMFoldedIn) QorShmMapTools::AddDomains(iContainer, iUMFoldedIn, oUMFolded, QorISpecObject_var(), iJ2);
  QorShmMapTools::AddDomains(iContainer, iFolded, oUMFolded, iRolledWall, iJ2);
  oUMFolded->Completed(0, "");

  // createFlatProflie: the developed fibre from O + R.D1 along D2.
  const double length = rho * theta;
  const QorMathPoint o = x.GetOrigin();
  const QorMathDirection& d1 = x.GetFirstDirection();
  const QorMathDirection& d2 = x.GetSecondDirection();
  QorPlane* plane = factory->CreatePlane(o, QorMathVector(d1.GetX(), d1.GetY(), d1.GetZ()),
                                         QorMathVector(d2.GetX(), d2.GetY(), d2.GetZ()));
  // With rho 10, theta 1.5 and radius 12 the line runs from (12, 0) to (12, 15): radius only
  // shifts it along D1, and its length does not depend on radius.
  QorPLine* line = factory->CreatePLine(plane, QorSurParam(radius, 0.0), QorSurParam(radius, length));
  QorBody* profile = nullptr;
  if (line) {
    if (iJ3) iJ3->ReportCreation(QorListPtrQorGeometry(), line);
      QorWireOperator wire(factory, line, line->GetLimits(), 1, nullptr, 1, iJ3);
    if (wire.Run() == 0) profile = wire.GetResult();
  }

  // thickenTheFlatProfile
  QorBody* flatWall = nullptr;
  if (profile) {
    // The second length counts against the axis, hence its sign change, and min/max keep the
    // limits ascending: e1 = 30, e2 = 10 gives -10 to 30, while e1 = -5, e2 = 20 gives -20 to -5.
    QorTopCreatePrism prism(factory, profile, x.GetThirdDirection(), std::min(e1, -e2), std::max(e1, -e2), iJ3);
    QorBody* strip = prism.Run() == 0 ? prism.GetResult() : nullptr;
    if (strip) {
      QorThickenOp thicken(factory, strip, t, iJ3);
      if (thicken.Run() == 0) flatWall = thicken.GetResult();
      // The strip only supports the thickening, so it is removed whether or not that succeeded.
      Remove(factory, strip, 0);
    }
  }
  // A failed thicken leaves no flat wall: the build raises its error.
  if (!flatWall || flatWall->GetNumberOfDomains() == 0) status = 0;

  // constructUFP and constructFP: the flat wall as a separate domain of each.
  if (!oUMFlat) oUMFlat = factory->CreateBody();
  if (iUMFlatIn) QorShmMapTools::AddDomains(iContainer, iUMFlatIn, oUMFlat, QorISpecObject_var(), iJ3);
  if (flatWall) QorShmMapTools::AddDomains(iContainer, QorBody_var(flatWall), oUMFlat, iRolledWall, iJ3);
  oUMFlat->Completed(0, "");
  // Created when null, whereas QorShmMapWall::FlatWall skips the flattened part if the caller
  // gives no body.
  if (!oFlat) oFlat = factory->CreateBody();
  if (iFlatIn) QorShmMapTools::AddDomains(iContainer, iFlatIn, oFlat, QorISpecObject_var(), iJ4);
  if (flatWall) QorShmMapTools::AddDomains(iContainer, QorBody_var(flatWall), oFlat, iRolledWall, iJ4);
  oFlat->Completed(0, "");
  // A 0 here can come with completed bodies and a transformation already stored.
  return status;
}
