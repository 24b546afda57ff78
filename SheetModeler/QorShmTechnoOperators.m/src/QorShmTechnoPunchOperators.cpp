// Tool bodies of the punches and placement of user punches and dies.
#include "QorShmTechnoPunchOperators.h"

#include "QorShmOperatorSteps.h"
#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathAxis.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <cmath>
#include <vector>

namespace
{
// Angles reach the operators in degrees, while the trigonometric functions and the circle limits
// of Profile::Arc take radians.
constexpr double kDegree = M_PI / 180.0;

// This one value serves as tolerance for lengths, for norms of cross products and for angle
// differences in degrees.
double Resolution(QorGeoFactory* iFactory) { return iFactory->GetResolution(0); }

// A flank angle the profiles can be drawn with.
bool FlankAngleValid(double iAngle) { return std::isfinite(iAngle) && iAngle > 0.0 && iAngle < 180.0; }

// A closed planar profile drawn in the plane (origin, u, v) and made a solid by revolution or prism.
// The curves keep one reference each until the profile is destroyed, so that the journal's construction
// objects can be compared with them.
class Profile {
public:
  // iU and iV must be perpendicular unit vectors: Line and Arc compare plane coordinates with the
  // resolution as if they were lengths in space.
  Profile(QorGeoFactory* iFactory, const QorMathPoint& iOrigin, const QorMathVector& iU, const QorMathVector& iV)
      : _f(iFactory), _o(iOrigin), _u(iU), _v(iV), _res(Resolution(iFactory))
  {
  }
  ~Profile()
  {
    // Each curve is first taken out of the factory, and the reference that Keep added goes last,
    // so the pointer is still good for the Remove call. Pointers returned by Line and Arc end with
    // the profile, so they may be compared with journal objects only while it lives.
    for (QorCurve* c : _curves) {
      _f->Remove(c, 0);
      c->Release();
    }
  }
  QorMathPoint At(double a, double b) const { return _o + a * _u + b * _v; }
  // A line between two plane points; left out when not longer than the resolution unless always.
  QorCurve* Line(double a0, double b0, double a1, double b1, bool iAlways)
  {
    // A piece left out gives a null pointer, which Built later treats as matching no journal item.
    if (!iAlways && std::hypot(a1 - a0, b1 - b0) <= _res) return nullptr;
    return Keep(_f->CreateLine(At(a0, b0), At(a1, b1)));
  }
  // An arc of centre (cu, cv) from angle a0 to a1 (radians in the (u, v) frame); left out when its chord
  // is not longer than the resolution unless always.
  QorCurve* Arc(double cu, double cv, double r, double a0, double a1, bool iAlways)
  {
    // The chord joins the arc's end points. With r = 2 from 0 to pi/2 it is hypot(-2, 2) = 2.83. A
    // full turn has chord 0 and is drawn only with iAlways.
    const double chord = std::hypot(r * (std::cos(a1) - std::cos(a0)), r * (std::sin(a1) - std::sin(a0)));
    if (!iAlways && chord <= _res) return nullptr;
    // Angle 0 points along u and pi/2 along v, so the arc turns the same way as a contour drawn
    // from u towards v.
    QorMathPlane frame(At(cu, cv), QorMathDirection(_u), QorMathDirection(_v));
    return Keep(_f->CreateCircle(frame, r, a0, a1));
  }
  // The wire with forced closure, then its planar shell (journal tidied between the steps). Null when a
  // step gives nothing.
  QorBody_var Shell(QorTpkJournalList* iJournal, QorBody_var& oWire)
  {
    // All orientations are 1, so the curves must have been drawn head to tail, in the order in
    // which they are to be traversed.
    QorRawCollint orientations;
    QorListPtrQorCurve curves;
    for (QorCurve* c : _curves) {
      curves.Append(c);
      orientations.Append(1);
    }
    QorWireOperator wire(_f, curves, orientations, nullptr, 1, iJournal);
    // Closure is forced because Line and Arc may have left out pieces no longer than the
    // resolution, which leaves small gaps between neighbours.
    wire.ForceWireClosure(1);
    if (wire.Run() != 0) return QorBody_var();
    // The wire goes to the caller even if the shell step then fails, so the caller has to drop it
    // in both cases.
    oWire = QorBody_var(wire.GetResult());
    if (iJournal) iJournal->Tass();
    if (!oWire) return QorBody_var();
    QorPlane_var plane(_f->CreatePlane(_o, _u, _v));
    QorShellFromWireOperator* shell = CreateShellFromClosedWire(_f, oWire, plane, iJournal);
    QorBody_var result;
    if (shell->Run() == 0) result = QorBody_var(shell->GetResult());
    delete shell;
    // The plane is only a support for the shell operator, so it is removed after that operator has
    // been deleted.
    _f->Remove(plane, 0);
    if (iJournal) iJournal->Tass();
    return result;
  }
  bool Is(QorGeometry* iObject, QorCurve* iCurve) const { return iCurve && iObject == iCurve; }

private:
  // Takes the profile's own reference, which the destructor gives back. A null curve is passed
  // through and not stored.
  QorCurve* Keep(QorCurve* c)
  {
    if (c) {
      c->AddRef();
      _curves.push_back(c);
    }
    return c;
  }
  QorGeoFactory* _f;
  QorMathPoint _o;
  QorMathVector _u, _v;
  double _res;
  std::vector<QorCurve*> _curves;
};

// Reports the cells of a temporary body deleted and removes the body.
void Drop(QorGeoFactory* iFactory, QorBody_var& ioBody, int iDimension, QorTpkJournalList* iJournal)
{
  // iDimension selects the cells to report: callers pass 2 for the faces of a shell and 1 for the
  // edges of a wire. A null body is accepted, so callers can drop the results of failed steps
  // without testing them.
  if (!ioBody) return;
  // The cells are listed while the body still exists; after the removal it could no longer be
  // asked for them.
  const QorListPtrQorGeometry cells = QorShmOperatorSteps::CellsOf(ioBody, iDimension);
  iFactory->Remove(ioBody, 0);
  // Clearing the caller's handle turns a second Drop on it into a no-op.
  ioBody = QorBody_var();
  if (iJournal && cells.Size()) {
    iJournal->Report(QorTpkDeletion, cells, cells);
    iJournal->Tass();
  }
}

// Creation items of the journal (nested journals entered), in order.
std::vector<QorTpkJournalItem*> Creations(QorTpkJournalList* iJournal)
{
  std::vector<QorTpkJournalItem*> r;
  if (!iJournal) return r;
  // Journal elements are counted from 1. The items of a nested journal take the place of that
  // journal in the result, which keeps the overall order.
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (QorTpkJournalList* l = e->CastToReportList()) {
      const auto sub = Creations(l);
      r.insert(r.end(), sub.begin(), sub.end());
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      // Modifications, deletions and inactive items are passed over, so callers see only creations
      // still in force.
      if (it->GetType() == QorTpkCreation && it->IsActive()) r.push_back(it);
    }
  }
  return r;
}

// Links a journal item to a profile curve by comparing addresses. This is how the base, top and
// crown faces of a tool are recognised.
bool Built(QorTpkJournalItem* iItem, QorCurve* iCurve)
{
  // Without this test nothing would be gained for a curve the profile left out; null means that no
  // item can stem from it.
  if (!iCurve) return false;
  QorListPtrQorGeometry origins;
  iItem->GetConstructionObjects(origins);
  for (QorGeometry* g : origins)
    if (g == iCurve) return true;
  return false;
}

// The faces of the body, for filtering what the journal names.
bool FaceOf(QorBody* iBody, QorGeometry* iObject)
{
  // The journal can name edges, or faces that a later step has replaced. Searching the body's
  // cells of dimension 2 by address rules out both.
  if (!iBody || !iObject) return false;
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  for (QorCell* c : faces)
    if (c == iObject) return true;
  return false;
}

// The casts are unchecked, so the caller must already know the object to be a face, from FaceOf or
// FacesNumbered. A face already listed is not added twice.
void AppendFace(QorListPtrQorFace& ioFaces, QorGeometry* iObject)
{
  QorFace* face = static_cast<QorFace*>(static_cast<QorCell*>(iObject));
  for (QorFace* f : ioFaces)
    if (f == face) return;
  ioFaces.Append(face);
}

// A prism of the profile's shell along the direction between two offsets, the shell and wire then
// dropped. Null when a step gives nothing.
QorBody_var Extrude(QorGeoFactory* iFactory, Profile& ioProfile, const QorMathDirection& iAlong, double iStart, double iEnd,
                    QorTpkJournalList* iJournal)
{
  // With offsets -w/2 and w/2 the prism is centred on the profile's plane, which is how the bridge
  // and the rib call it.
  QorBody_var wire;
  QorBody_var shell = ioProfile.Shell(iJournal, wire);
  QorBody_var result;
  if (shell) {
    QorTopCreatePrism prism(iFactory, shell, iAlong, iStart, iEnd, iJournal);
    if (prism.Run() == 0) result = QorBody_var(prism.GetResult());
    if (iJournal) iJournal->Tass();
  }
  // Shell and wire are dropped on failure too, so only the prism outlives the call.
  Drop(iFactory, shell, 2, iJournal);
  Drop(iFactory, wire, 1, iJournal);
  return result;
}

// D x Z normalised; false when D is parallel to Z.
bool Across(const QorMathDirection& iSecond, const QorMathDirection& iDirection, double iResolution, QorMathDirection& oAcross)
{
  // For unit vectors the norm is the sine of the angle between them. Second (1,0,0) and direction
  // (0,0,1) give (0,-1,0).
  const QorMathVector c = iSecond.Cross(iDirection);
  // Written as a negated comparison so that a norm that is not a number is refused as well.
  // oAcross is then left untouched.
  if (!(c.Norm() > iResolution)) return false;
  oAcross = QorMathDirection(c);
  return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Base.

QorShmTechnoPunchOperator::QorShmTechnoPunchOperator(QorGeoFactory_var& iFactory, QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal)
{
}

QorShmTechnoPunchOperator::~QorShmTechnoPunchOperator() { _opened.RemoveAll(); }

// The base builds nothing and reports failure. In the punch operators 1 means success and 0
// failure, the reverse of the kernel operators they call, whose Run gives 0 on success.
int QorShmTechnoPunchOperator::Run() { return 0; }

// Replaces the caller's list with the faces gathered by the derived class's Run, so it has to be
// called after Run. The return value is 1 even when the list is empty.
int QorShmTechnoPunchOperator::GetOpenedFaces(QorListPtrQorFace& oFaces)
{
  oFaces.RemoveAll();
  oFaces.Append(_opened);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Point stamp and extruded hole.

QorShmTechnoPointPunchOperator::QorShmTechnoPointPunchOperator(QorGeoFactory_var& iFactory, QorShfPunchType& iType,
                                                               double iThickness, double iDiameter, double iHeight,
                                                               double iAngle, double iRadius, QorMathPoint& iPoint,
                                                               QorMathDirection& iDirection, QorTpkJournalList* iJournal)
    : QorShmTechnoPunchOperator(iFactory, iJournal), _type(iType), _thickness(iThickness), _diameter(iDiameter),
      _height(iHeight), _angle(iAngle), _radius(iRadius), _point(iPoint), _direction(iDirection)
{
}

QorShmTechnoPointPunchOperator::~QorShmTechnoPointPunchOperator() = default;

int QorShmTechnoPointPunchOperator::Run()
{
  // Draws half of the tool's section in the plane of a radius and the punch direction, turns it a
  // full circle about the direction, then uses the journal to number the faces and find the opened
  // ones.
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  if (!FlankAngleValid(_angle)) return 0;
  const double t = _thickness, a = _angle * kDegree;
  // A zero or tiny radius is raised so that the rounding arc has a radius the kernel can draw.
  _radius = std::max(_radius, 2.0 * res);
  // The base moves back by half the thickness while the top stays where it was, hence the added
  // height. Continued down to the lower base, each flank moves out by (t/2)/tan(a), so the
  // diameter grows by t/tan(a). With t = 2 and 45 degrees, the base drops by 1, the height gains 1
  // and the diameter 2. Beyond 90 degrees the tangent is negative and the diameter shrinks. The
  // members themselves change, so after Run they no longer hold the constructor's values.
  _height += t / 2.0;
  _point = _point - (t / 2.0) * _direction;
  _diameter += t / std::tan(a);
  // Finds some vector perpendicular to the direction; which one does not matter for a body of
  // revolution. Dividing by a nonzero component makes the dot product vanish: zx + zy - (zx + zy)
  // = 0 in the first case. Direction (0,0,1) gives (1,1,0). If only x is nonzero, (0,1,1) serves.
  const double zx = _direction.GetX(), zy = _direction.GetY(), zz = _direction.GetZ();
  QorMathVector u;
  if (zz != 0.0) u = QorMathVector(1.0, 1.0, -(zx + zy) / zz);
  else if (zy != 0.0) u = QorMathVector(1.0, -(zx + zz) / zy, 1.0);
  else u = QorMathVector(0.0, 1.0, 1.0);
  const QorMathDirection U(u);

  Profile p(f, _point, U.GetVector(), _direction.GetVector());
  const double D2 = _diameter / 2.0, H = _height, R = _radius, cot = std::cos(a) / std::sin(a);
  QorCurve *base = nullptr, *top = nullptr;
  if (_type == QorShfPointStamp) {
    // X is the height where the flank meets the rounding arc, p2u the radius there and cu the arc
    // centre's distance from the axis. With D2 = 20, H = 10, R = 2 and 60 degrees: X = 9, p2u = 20
    // - 9 * 0.577 = 14.80 and cu = 13.07. The arc starts at 30 degrees, at (13.07 + 1.73, 8 + 1) =
    // (14.80, 9), so it continues the flank tangentially.
    const double X = H - R * (1.0 - std::cos(a));
    const double p2u = D2 - X * cot, cu = p2u - R * std::sin(a);
    // Base and top are drawn whatever their length, because their curves are needed later to
    // recognise the faces they sweep.
    base = p.Line(0, 0, D2, 0, true);
    p.Line(D2, 0, p2u, X, false);
    p.Arc(cu, H - R, R, M_PI / 2.0 - a, M_PI / 2.0, false);
    top = p.Line(cu, H, 0, H, true);
    // This piece lies on the axis of revolution; it closes the section but sweeps no face.
    if (H > res) p.Line(0, H, 0, 0, true);
  } else {
    // The extruded hole has a straight flank up to the top and no rounding, so the radius plays no
    // part. With D2 = 20, H = 10 and 45 degrees the top radius is 10.
    const double q2u = D2 - H * cot;
    base = p.Line(0, 0, D2, 0, true);
    p.Line(D2, 0, q2u, H, false);
    top = p.Line(q2u, H, 0, H, true);
    if (H > res) p.Line(0, H, 0, 0, true);
  }
  QorTpkJournalList* j = GetJournal();
  QorBody_var wire;
  QorBody_var shell = p.Shell(j, wire);
  QorBody_var tool;
  if (shell) {
    // The three directions form a right-handed frame, since (U x direction) x U gives the
    // direction back, and the section turns about that third one.
    const QorMathAxis axis(_point, QorMathDirection(U.Cross(_direction)), U, _direction);
    QorTopCreateRevol revol(f, shell, axis, 0.0, 360.0, j);
    if (revol.Run() == 0) tool = QorBody_var(revol.GetResult());
    if (j) j->Tass();
  }
  Drop(f, shell, 2, j);
  _opened.RemoveAll();
  if (tool) {
    for (QorTpkJournalItem* it : Creations(j)) {
      if (Built(it, base)) it->SetAssociatedInfo(new QorTpkJournalInfo(1));
      if (Built(it, top)) it->SetAssociatedInfo(new QorTpkJournalInfo(2));
    }
    // A stamp is open at its base only, while an extruded hole is open at both ends, so its top
    // face is added as well. FaceOf keeps out items that describe edges or faces of the dropped
    // shell.
    for (QorTpkJournalItem* it : Creations(j))
      if ((Built(it, base) || (_type == QorShfExtrudedHole && Built(it, top))) && FaceOf(tool, it->GetConstructedObject()))
        AppendFace(_opened, it->GetConstructedObject());
  }
  Drop(f, wire, 1, j);
  if (!tool) return 0;
  SetResult(tool.Ptr());
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Bridge.

QorShmTechnoBridgePunchOperator::QorShmTechnoBridgePunchOperator(QorGeoFactory_var& iFactory, double iThickness,
                                                                 double iWidth, double iSpan, double iHeight,
                                                                 double iAngle, double iRadius, QorMathPoint& iPoint,
                                                                 QorMathDirection& iDirection, QorMathDirection& iSecond,
                                                                 QorTpkJournalList* iJournal)
    : QorShmTechnoPunchOperator(iFactory, iJournal), _thickness(iThickness), _width(iWidth), _height(iHeight),
      _angle(iAngle), _span(iSpan), _radius(iRadius), _point(iPoint), _direction(iDirection), _second(iSecond)
{
}

QorShmTechnoBridgePunchOperator::~QorShmTechnoBridgePunchOperator() = default;

int QorShmTechnoBridgePunchOperator::Run()
{
  // Draws the whole symmetric section in the plane of the second direction and the punch
  // direction, and extrudes it across that plane by the width.
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  QorMathDirection across;
  // Refused before a member is changed or an object created: without a direction across the
  // section there is nothing to extrude along.
  if (!FlankAngleValid(_angle) || !Across(_second, _direction, res, across)) return 0;
  const double t = _thickness, a = _angle * kDegree;
  _radius = std::max(_radius, 2.0 * res);
  // As in the point punch, the base moves back by t/2 with the top kept in place, and the span
  // grows by t/tan(a) so that the flanks keep their line.
  _height += t / 2.0;
  _point = _point - (t / 2.0) * _direction;
  _span += t / std::tan(a);
  const double H = _height, R = _radius, L2 = _span / 2.0, cot = std::cos(a) / std::sin(a);
  // K2 is half the width where the flanks meet the arcs, at height X, and B is half the width of
  // the flat top. With L2 = 20, H = 10, R = 2 and 60 degrees: X = 9, K2 = 14.80 and B = 13.07.
  const double X = H - R * (1.0 - std::cos(a)), B = L2 - X * cot - R * std::sin(a), K2 = L2 - X * cot;
  Profile p(f, _point, _second.GetVector(), _direction.GetVector());
  // The six pieces run round the section from the left end of the base: base, right flank, right
  // arc, top, left arc, left flank. Shell relies on this order.
  QorCurve* base = p.Line(-L2, 0, L2, 0, true);
  p.Line(L2, 0, K2, X, false);
  p.Arc(B, H - R, R, M_PI / 2.0 - a, M_PI / 2.0, false);
  QorCurve* top = p.Line(B, H, -B, H, true);
  // Mirror image of the first arc, centred at -B. It starts at pi/2, where the top line ends, and
  // turns on by the flank angle.
  p.Arc(-B, H - R, R, M_PI / 2.0, M_PI / 2.0 + a, false);
  p.Line(-K2, X, -L2, 0, false);
  QorTpkJournalList* j = GetJournal();
  QorBody_var tool = Extrude(f, p, across, -_width / 2.0, _width / 2.0, j);
  _opened.RemoveAll();
  if (!tool) return 0;
  // The opened faces are gathered before the numbers are changed. At this point 0 marks the
  // prism's lateral faces and 1 and 2 its two end faces, and the loop below gives 1 and 2 other
  // meanings. A bridge is open at its base and at both ends.
  for (QorTpkJournalItem* it : Creations(j)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (!info || !FaceOf(tool, it->GetConstructedObject())) continue;
    const int n = info->GetNumber();
    if ((n == 0 && Built(it, base)) || n == 1 || n == 2) AppendFace(_opened, it->GetConstructedObject());
  }
  for (QorTpkJournalItem* it : Creations(j)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (!info || !FaceOf(tool, it->GetConstructedObject())) continue;
    const int n = info->GetNumber();
    // New numbering: base 1, top 2, the two ends 3 and 4; flanks and arcs keep 0. The old number
    // is read once into n, so an item just set to 1 is not taken for an end face.
    if (n == 0 && Built(it, base)) it->SetAssociatedInfo(new QorTpkJournalInfo(1));
    else if (n == 0 && Built(it, top)) it->SetAssociatedInfo(new QorTpkJournalInfo(2));
    else if (n == 1) it->SetAssociatedInfo(new QorTpkJournalInfo(3));
    else if (n == 2) it->SetAssociatedInfo(new QorTpkJournalInfo(4));
  }
  SetResult(tool);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Stiffening rib.

QorShmTechnoStiffnessPunchOperator::QorShmTechnoStiffnessPunchOperator(QorGeoFactory_var& iFactory, double iThickness,
                                                                       double iHeight, double iLength, double iAngle,
                                                                       double iRadius, QorMathPoint& iPoint,
                                                                       QorMathDirection& iDirection,
                                                                       QorMathDirection& iSecond,
                                                                       QorTpkJournalList* iJournal)
    : QorShmTechnoPunchOperator(iFactory, iJournal), _thickness(iThickness), _height(iHeight), _length(iLength),
      _angle(iAngle), _radius(iRadius), _point(iPoint), _direction(iDirection), _second(iSecond)
{
}

QorShmTechnoStiffnessPunchOperator::~QorShmTechnoStiffnessPunchOperator() = default;

int QorShmTechnoStiffnessPunchOperator::Run()
{
  // Works like the bridge, but the section has no flat top: one arc, the crown, joins the two
  // flanks.
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  QorMathDirection across;
  if (!FlankAngleValid(_angle) || !Across(_second, _direction, res, across)) return 0;
  const double t = _thickness, a = _angle * kDegree;
  _radius = std::max(_radius, 2.0 * res);
  // The half width E at the base is computed below from the raised height, so the section widens
  // by itself; only the length needs its own correction.
  _height += t / 2.0;
  _point = _point - (t / 2.0) * _direction;
  _length += t / std::tan(a);
  const double H = _height, R = _radius, cot = std::cos(a) / std::sin(a);
  // S is half the width where the flanks meet the crown, at height X, and E half the width at the
  // base. With H = 10, R = 2 and 60 degrees: X = 9, S = 1.73 and E = 1.73 + 5.20 = 6.93.
  const double X = H - R * (1.0 - std::cos(a)), E = R * std::sin(a) + X * cot, S = R * std::sin(a);
  Profile p(f, _point, _second.GetVector(), _direction.GetVector());
  QorCurve* base = p.Line(-E, 0, E, 0, true);
  p.Line(E, 0, S, X, true);
  // The crown is centred on the axis of symmetry and spans twice the flank angle, so it leaves
  // both flanks tangentially and peaks at height H.
  QorCurve* crown = p.Arc(0, H - R, R, M_PI / 2.0 - a, M_PI / 2.0 + a, true);
  p.Line(-S, X, -E, 0, true);
  QorTpkJournalList* j = GetJournal();
  QorBody_var tool = Extrude(f, p, across, -_length / 2.0, _length / 2.0, j);
  _opened.RemoveAll();
  if (!tool) return 0;
  // Only the base is opened; unlike the bridge, the rib's end faces stay closed. This pass needs
  // the prism's own numbers and so comes before the renumbering.
  for (QorTpkJournalItem* it : Creations(j)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (info && info->GetNumber() == 0 && Built(it, base) && FaceOf(tool, it->GetConstructedObject()))
      AppendFace(_opened, it->GetConstructedObject());
  }
  for (QorTpkJournalItem* it : Creations(j)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (!info || !FaceOf(tool, it->GetConstructedObject())) continue;
    // The end faces are tested first and become 0, the same as the flanks. Base and crown, both 0
    // until now, become 1 and 2.
    if (info->GetNumber() != 0) it->SetAssociatedInfo(new QorTpkJournalInfo(0));
    else if (Built(it, base)) it->SetAssociatedInfo(new QorTpkJournalInfo(1));
    else if (Built(it, crown)) it->SetAssociatedInfo(new QorTpkJournalInfo(2));
  }
  SetResult(tool);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Placement of user punches and dies.

int QorShmTechnoPlacement::Coefficients(const QorMathPoint& iPoint, const QorMathDirection& iDirection,
                                        const QorMathDirection& iSecond, double iResolution, double oCoef[12])
{
  // The result holds three axes followed by the point: the second direction, direction x second,
  // then the direction. Direction (0,0,1) and second (1,0,0) give the middle axis (0,1,0), so the
  // axes are those of the identity. iSecond is used as given and must be perpendicular to
  // iDirection for the placement to keep the body's shape.
  const QorMathVector y = iDirection.Cross(iSecond);
  // Parallel directions define no frame. oCoef is not written in that case.
  if (!(y.Norm() > iResolution)) return 0;
  const QorMathDirection Y(y);
  const double c[12] = {iSecond.GetX(),    iSecond.GetY(),    iSecond.GetZ(),    Y.GetX(),      Y.GetY(),
                        Y.GetZ(),          iDirection.GetX(), iDirection.GetY(), iDirection.GetZ(), iPoint.GetX(),
                        iPoint.GetY(),     iPoint.GetZ()};
  for (int i = 0; i < 12; ++i) oCoef[i] = c[i];
  return 1;
}

namespace
{
// The copy of the body moved by the coefficients; the clone's report written first when asked.
QorBody* PlaceCopy(QorGeoFactory* iFactory, QorBody* iBody, const double iCoef[12], QorTpkJournalList* iJournal,
                   bool iReportCopy)
{
  if (!iBody) return nullptr;
  // The move is applied to a clone, so the caller's body stays where it is and can be placed
  // again.
  QorCloneManager clone(iFactory, 1);
  clone.Add(iBody);
  if (clone.Run() != 0) return nullptr;
  QorBody* copy = dynamic_cast<QorBody*>(clone.ReadImage(iBody));
  if (!copy) return nullptr;
  // Written before the move, so that the journal leads from the cells of the original to those of
  // the clone and from there to the placed ones.
  if (iReportCopy && iJournal) clone.WriteReport(iJournal, QorTpkModification, 1);
  // The move gets the journal whether or not the copy is reported. Without the copy's report,
  // nothing written here links the placed cells to the original body.
  QorDynCreateTransformation move(iFactory, copy, iJournal);
  move.SetOption(0);
  QorMathTransformation placement;
  placement.SetCoef(12, iCoef);
  move.SetTransformation(placement);
  if (move.Run() != 0) return nullptr;
  QorBody* placed = move.GetResult();
  if (iReportCopy && iJournal) iJournal->Tass();
  return placed;
}

// The body placed at the point by the two directions (the third one kept); null when the frame is degenerate.
QorBody* PlaceAt(QorGeoFactory* iFactory, QorBody* iBody, const QorMathPoint& iPoint, const QorMathDirection& iFirst,
                 const QorMathDirection& iSecond, QorTpkJournalList* iJournal, bool iReportCopy,
                 QorMathDirection& oThird)
{
  double coef[12];
  if (!QorShmTechnoPlacement::Coefficients(iPoint, iFirst, iSecond, Resolution(iFactory), coef)) return nullptr;
  // Set as soon as the frame is valid, so it changes even if the copy or the move then fails.
  oThird = QorMathDirection(coef[3], coef[4], coef[5]);
  return PlaceCopy(iFactory, iBody, coef, iJournal, iReportCopy);
}
} // namespace

QorShmTechnoUserPunchOperator::QorShmTechnoUserPunchOperator(QorGeoFactory_var& iFactory, double iThickness,
                                                             QorMathPoint& iPoint, QorMathDirection& iDirection,
                                                             QorMathDirection& iSecond, QorBody_var& iBody,
                                                             QorTpkJournalList* iJournal)
    : QorShmTechnoPunchOperator(iFactory, iJournal), _thickness(iThickness), _point(iPoint), _direction(iDirection),
      _second(iSecond), _third(1.0, 0.0, 0.0), _body(iBody)
{
}

QorShmTechnoUserPunchOperator::~QorShmTechnoUserPunchOperator() = default;

int QorShmTechnoUserPunchOperator::Run()
{
  // The copy is reported, so that faces of the placed punch can be traced back to the user's body.
  // No opened faces are gathered here, and GetOpenedFaces gives an empty list.
  QorBody* placed = PlaceAt(GetFactory(), _body, _point, _direction, _second, GetJournal(), true, _third);
  if (!placed) return 0;
  SetResult(placed);
  return 1;
}

QorShmTechnoMatrixOperator::QorShmTechnoMatrixOperator(QorGeoFactory_var& iFactory, double iThickness,
                                                       QorMathPoint& iPoint, QorMathDirection& iDirection,
                                                       QorMathDirection& iSecond, QorBody_var& iBody,
                                                       QorTpkJournalList* iJournal)
    : QorDynOperator(iFactory, iJournal), _thickness(iThickness), _point(iPoint), _direction(iDirection),
      _second(iSecond), _third(1.0, 0.0, 0.0), _body(iBody)
{
}

QorShmTechnoMatrixOperator::~QorShmTechnoMatrixOperator() = default;

int QorShmTechnoMatrixOperator::Run()
{
  // Differs from the user punch in one argument: the copy is not reported in the journal.
  QorBody* placed = PlaceAt(GetFactory(), _body, _point, _direction, _second, GetJournal(), false, _third);
  if (!placed) return 0;
  SetResult(placed);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Sketch-based punches.

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorThickOperators.h"

namespace
{
// The sketch's single result body, copied (first domain) into a new body, and its plane.
bool SketchProfile(QorGeoFactory* iFactory, const QorISpecObject_var& iSketch, QorBody_var& oProfile, QorPlane*& oPlane)
{
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(iSketch));
  if (!sketch) return false;
  const QorListValQorBaseUnknown_var bodies = QorMfGetResultBodies(iSketch);
  // A sketch with no result body or with several is refused, since the choice of a contour would
  // be ambiguous.
  if (bodies.Size() != 1) return false;
  QorBody* body = dynamic_cast<QorBody*>(bodies[1].Ptr());
  oPlane = sketch->GetPlane();
  if (!body || !oPlane || body->GetNumberOfDomains() < 1) return false;
  // Working on a copy lets the operators remove the profile once it is used without touching the
  // sketch's own body. Only the first domain is taken; further ones are ignored.
  oProfile = iFactory->CreateBody();
  if (!QorShmTopoTools::Copy(QorDomain_var(body->GetDomain(1)), oProfile)) return false;
  oProfile->Complete();
  return true;
}

// The faces that creation items with the information number made, followed to their last images in the
// journal that are faces of the body.
QorListPtrQorCell FacesNumbered(QorTpkJournalList* iJournal, QorBody* iBody, int iNumber)
{
  // After a prism, 0 stands for its sides, 1 for the face at the start offset and 2 for the face
  // at the end offset. Draft, fillet and thickening replace faces, so cells must be asked for
  // again after each step and not kept across it.
  QorListPtrQorCell r;
  for (QorTpkJournalItem* it : Creations(iJournal)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (!info || info->GetNumber() != iNumber || !it->GetConstructedObject()) continue;
    QorListPtrQorGeometry lasts;
    iJournal->FindLasts(it->GetConstructedObject(), lasts, QorTpkRequestFollow);
    for (QorGeometry* g : lasts)
      if (FaceOf(iBody, g)) {
        QorCell* c = static_cast<QorCell*>(g);
        bool known = false;
        // Several items can lead to the same last face; it is returned once.
        for (QorCell* k : r) known = known || k == c;
        if (!known) r.Append(c);
      }
  }
  return r;
}

// The current body replaced by the operator's result (the former removed) when the operator ran.
bool Replace(QorGeoFactory* iFactory, QorTopOperator& ioOperator, QorBody_var& ioBody)
{
  // On false, ioBody is unchanged and its cells remain valid. On true the former body is gone, and
  // with it the cell pointers taken from it.
  if (ioOperator.Run() != 0) return false;
  QorBody* r = ioOperator.GetResult();
  QorListPtrQorCell faces;
  if (r) r->GetAllCells(faces, 2);
  // A result without faces counts as a failure even though the operator ran, and is removed so
  // that it does not stay behind in the factory.
  if (faces.Size() == 0) {
    if (r) iFactory->Remove(r, 0);
    return false;
  }
  iFactory->Remove(ioBody, 0);
  ioBody = r;
  return true;
}

// Fillet of the edges with one radius; the body stays as it was when the kernel cannot make it.
void FilletEdges(QorGeoFactory* iFactory, QorBody_var& ioBody, const QorListPtrQorCell& iEdges, double iRadius,
                 QorTpkJournalList* iJournal)
{
  if (iEdges.Size() == 0) return;
  // The fillet writes to a journal of its own, which is merged only on success. A failed attempt
  // thus leaves no entries about faces that are not in the body.
  auto journal = std::make_unique<QorTpkJournalList>();
  try {
    QorDynCreateFillet fillet(iFactory, ioBody, journal.get());
    // The fillet receives the address of this local object, so it has to live until Replace has
    // run the operator.
    QorDynFilletRadius radius(iRadius);
    QorListPtrQorDynFilletRadius radii;
    radii.Append(&radius);
    fillet.Append(new QorDynEdgeFilletRibbon(iEdges, radii, 1, nullptr, 0));
    if (!Replace(iFactory, fillet, ioBody)) return;
    ioBody->Complete();
  } catch (QorError*) {
    // An error thrown by the fillet's Run arrives before Replace swaps the bodies, so the body is
    // still the former one.
    return;
  }
  journal->Tass();
  if (iJournal) {
    // release() hands the private journal over to the caller's one; the unique_ptr must not delete
    // it afterwards.
    iJournal->InsertJournal(journal.release());
    iJournal->Tass();
  }
}

// The edges bounding the faces in the body.
QorListPtrQorCell EdgesOf(const QorListPtrQorCell& iFaces)
{
  // An edge shared by two of the faces is listed once, so no edge is filleted twice.
  QorListPtrQorCell r;
  for (QorCell* face : iFaces) {
    QorListPtrQorCell edges;
    QorShmTopoTools::ExtractCell(QorCell_var(face), edges, 1);
    for (QorCell* e : edges) {
      bool known = false;
      for (QorCell* k : r) known = known || k == e;
      if (!known) r.Append(e);
    }
  }
  return r;
}

// The unit tangent of the edge as a wire traverses it, at the traversal's start (iEnd false) or end.
QorMathVector Tangent(QorEdge* iEdge, short iOrientation, bool iEnd)
{
  short o = 1;
  QorEdgeCurve* c = iEdge->GetCurve(&o);
  const double s0 = iEdge->GetStartParam().GetParam(), s1 = iEdge->GetEndParam().GetParam();
  // A traversal against the edge starts at the edge's end: orientation -1 with iEnd false gives
  // true here, and the point is taken at s1.
  const bool atEdgeEnd = (iOrientation == 1) == iEnd;
  // The tangent is approximated by a chord over one ten-thousandth of the parameter range, taken
  // inwards from the end so that the curve is not evaluated outside the edge.
  const double s = atEdgeEnd ? s1 : s0, d = (s1 - s0) * 1.0e-4;
  const QorMathPoint p = c->EvalPoint(QorCrvParam(s));
  const QorMathPoint q = c->EvalPoint(QorCrvParam(atEdgeEnd ? s - d : s + d));
  QorMathVector t = atEdgeEnd ? p - q : q - p;
  // Up to here the vector follows increasing parameters; a reversed traversal needs the opposite
  // sense.
  if (iOrientation != 1) t = -1.0 * t;
  const double n = t.Norm();
  // If the two points coincide, the zero vector is returned as it is, which avoids a division by
  // zero.
  return n > 0.0 ? (1.0 / n) * t : t;
}
} // namespace

QorShmTechnoSurfacePunchOperator::QorShmTechnoSurfacePunchOperator(QorGeoFactory_var& iFactory, QorShfPunchType& iType,
                                                                   double iThickness, double iWidth, double iHeight,
                                                                   double iAngle, double iRadius,
                                                                   QorISpecObject_var& iSketch,
                                                                   QorMathDirection& iDirection,
                                                                   QorShfPunchLimitsOption& iLimits,
                                                                   QorTpkJournalList* iJournal)
    : QorShmTechnoPunchOperator(iFactory, iJournal), _type(iType), _thickness(iThickness), _width(iWidth),
      _height(iHeight), _angle(iAngle), _radius(iRadius), _sketch(iSketch), _direction(iDirection), _limits(iLimits)
{
}

QorShmTechnoSurfacePunchOperator::~QorShmTechnoSurfacePunchOperator() = default;

int QorShmTechnoSurfacePunchOperator::Run()
{
  // Turns the sketch into a planar face, extrudes it, then drafts the sides, fillets the top and
  // thickens the bottom. These last three are best effort: when one fails, the tool goes on in its
  // former state and Run still returns 1.
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  _radius = std::max(_radius, 2.0 * res);
  if (!FlankAngleValid(_angle)) return 0;
  QorBody_var profile;
  QorPlane* plane = nullptr;
  if (!SketchProfile(f, _sketch, profile, plane) || !plane) return 0;
  const QorMathVector normal = plane->GetNormal().GetVector();
  // The faces are found again through the journal: a private one when the caller gives none.
  QorTpkJournalList local;
  // j is never null from here on. With the local journal the face lookups work as usual, but the
  // entries are lost when Run ends.
  QorTpkJournalList* j = GetJournal() ? GetJournal() : &local;
  QorBody_var region;
  if (_type == QorShfCurveStamp) {
    // The band: the curve offset by W/2 on both sides within the sketch plane.
    QorBody_var skin;
    {
      // The plane is made into a face to serve as the support on which the parallel curves are
      // computed.
      QorSkinOperator op(f, plane, nullptr, 1, nullptr);
      if (op.Run() == 0) skin = op.GetResult();
    }
    QorLaw* law = f->CreateConstantLaw(_width / 2.0);
    QorBody_var sides[2];
    // The first pass offsets with side 1, the second with side -1. Both use the same constant law,
    // so the band is _width across.
    for (int k = 0; k < 2 && skin; ++k) {
      QorParallelOperator* parallel = CreateTopParallel(f, profile, skin, law, k == 0 ? 1 : -1, j);
      if (parallel->Run() == 0) sides[k] = parallel->GetResult();
      delete parallel;
      if (j) j->Tass();
    }
    if (skin) f->Remove(skin, 0);
    f->Remove(law, 0);
    if (sides[0] && sides[1]) {
      QorListPtrQorCurve curves;
      QorRawCollint orientations;
      QorListPtrQorCurve plus, minus;
      QorRawCollint po, mo;
      QorShmTopoTools::GetCurves(sides[0], plus, po);
      QorShmTopoTools::GetCurves(sides[1], minus, mo);
      // Decides whether the two offsets bound a strip that needs closing at its ends or a ring
      // that is closed already.
      const bool closed = QorShmTopoTools::WireBodyIsValid(profile) != 0;
      QorBody_var contour;
      if (!closed) {
        // Open curve: plus side, end closer, minus side backwards, start closer.
        for (int i = 1; i <= plus.Size(); ++i) {
          curves.Append(plus[i]);
          orientations.Append(po[i]);
        }
        // The end point as the contour meets it: a curve with orientation -1 is left at its start
        // limit, so asking for its end gives that one.
        const auto endOf = [](QorCurve* c, int o, bool iEnd) {
          QorCrvLimits l = c->GetLimits();
          return c->EvalPoint((o == 1) == iEnd ? l.GetEnd() : l.GetStart());
        };
        const QorMathPoint p1e = endOf(plus[plus.Size()], po[po.Size()], true);
        const QorMathPoint p2e = endOf(minus[minus.Size()], mo[mo.Size()], true);
        const QorMathPoint p1s = endOf(plus[1], po[1], false), p2s = endOf(minus[1], mo[1], false);
        QorCurve* endCloser = nullptr;
        QorCurve* startCloser = nullptr;
        if (_limits == QorShfStraightEnds) {
          // Both closers follow the contour's direction: from the plus side's end to the minus
          // side's end, and from the minus side's start back to the plus side's start.
          endCloser = f->CreateLine(p1e, p2e);
          startCloser = f->CreateLine(p2s, p1s);
        } else if (_limits == QorShfArcEnds) {
          const QorMathVector n = normal;
          const QorMathVector de = p2e - p1e, ds = p1s - p2s;
          // The arc's third point is the middle of the gap moved sideways by half its length,
          // which gives a half circle. With normal z, p1e = (0,5) and p2e = (0,-5), de is (0,-10),
          // n x de points along +x and me is (5,0), an arc of radius 5.
          const QorMathPoint me = p1e + 0.5 * de + (0.5 * de.Norm()) * QorMathDirection(n.Cross(de)).GetVector();
          const QorMathPoint ms = p2s + 0.5 * ds + (0.5 * ds.Norm()) * QorMathDirection(n.Cross(ds)).GetVector();
          endCloser = f->CreateArc(p1e, me, p2e);
          startCloser = f->CreateArc(p2s, ms, p1s);
        }
        // For a limits option other than straight or arc ends there are no closers, and the gaps
        // are left to the forced closure of the wire.
        if (endCloser) {
          curves.Append(endCloser);
          orientations.Append(1);
        }
        // The minus side was computed in the same sense as the curve. Reversing both the order and
        // the orientations makes the contour one continuous loop.
        for (int i = minus.Size(); i >= 1; --i) {
          curves.Append(minus[i]);
          orientations.Append(-mo[i]);
        }
        if (startCloser) {
          curves.Append(startCloser);
          orientations.Append(1);
        }
        QorWireOperator wire(f, curves, orientations, nullptr, 1, j);
        wire.ForceWireClosure(1);
        if (wire.Run() == 0) contour = wire.GetResult();
      } else {
        // Closed curve: a ring of the two offsets.
        contour = f->CreateBody();
        // Each offset becomes a domain of one body, so the shell is built from two closed wires at
        // once.
        for (QorBody_var& side : sides) QorShmTopoTools::Copy(QorDomain_var(side->GetDomain(1)), contour);
        contour->Complete();
      }
      for (QorCurve* c : plus) c->Release();
      for (QorCurve* c : minus) c->Release();
      if (contour) {
        QorShellFromWireOperator* shell = CreateShellFromClosedWire(f, contour, plane, j);
        if (shell->Run() == 0) region = shell->GetResult();
        delete shell;
        f->Remove(contour, 0);
      }
    }
    // Either side may be null here if its offset failed; Drop passes over it.
    for (QorBody_var& side : sides) Drop(f, side, 1, j);
  } else {
    // For the other types the sketch is itself the closed contour and becomes the face directly.
    QorShellFromWireOperator* shell = CreateShellFromClosedWire(f, profile, plane, j);
    if (shell->Run() == 0) region = shell->GetResult();
    delete shell;
  }
  f->Remove(profile, 0);
  if (j) j->Tass();
  QorBody_var tool;
  {
    // The prism starts in the sketch plane, so its face 1 is the bottom lying on the sketch and
    // its face 2 the top at _height.
    QorTopCreatePrism prism(f, region, _direction, 0.0, _height, j);
    if (prism.Run() == 0) tool = prism.GetResult();
    if (j) j->Tass();
  }
  Drop(f, region, 2, j);
  if (!tool) return 0;
  // Draft of the sides.
  if (90.0 - _angle > res) {
    QorDynCreateDraft draft(f, tool, 0, j);
    // The flank angle is measured from the sketch plane and the draft from the punch direction,
    // hence the complement: 60 degrees gives a draft of 30. The sketch plane is neutral, so the
    // contour drawn there keeps its size. Angles of 90 or more leave the sides as extruded.
    draft.Append(FacesNumbered(j, tool, 0), 90.0 - _angle, _direction, plane);
    Replace(f, draft, tool);
    if (j) j->Tass();
  }
  // Fillet of the top's edges, then the bottom thickened by half the thickness.
  FilletEdges(f, tool, EdgesOf(FacesNumbered(j, tool, 2)), _radius, j);
  const QorListPtrQorCell bottom = FacesNumbered(j, tool, 1);
  // Thickening is done only when the bottom is a single face; otherwise the tool keeps its bottom
  // in the sketch plane.
  if (bottom.Size() == 1) {
    auto journal = std::make_unique<QorTpkJournalList>();
    QorThick thick(f, tool, journal.get());
    // Gives the tool the same extra half thickness below the sheet's reference that the point,
    // bridge and rib punches get by moving their base back.
    thick.Append(static_cast<QorFace*>(bottom[1]), _thickness / 2.0);
    bool grown = Replace(f, thick, tool);
    if (!grown) {
      // The kernel's face offset refused: the bottom face extruded away from the matter and united.
      QorBody_var face(f->CreateBody());
      QorDomain* d = face->CreateDomain(2, 3, 3);
      face->AddDomain(d);
      d->AddCell(bottom[1], 1);
      face->Complete();
      QorBody_var slab;
      {
        // The slab reaches from the bottom face back against the punch direction: with a thickness
        // of 2 it spans offsets -1 to 0 and touches the tool along the whole face.
        QorTopCreatePrism prism(f, face, _direction, -_thickness / 2.0, 0.0, journal.get());
        if (prism.Run() == 0) slab = prism.GetResult();
      }
      f->Remove(face, 0);
      if (slab) {
        QorDynCreateBoolean unite(f, QorBooleanUnion, tool, slab, journal.get());
        // If the union fails too, grown stays false, the tool is unchanged and the private journal
        // is discarded with its entries.
        grown = Replace(f, unite, tool);
        f->Remove(slab, 0);
      }
    }
    if (grown) {
      tool->Complete();
      journal->Tass();
      j->InsertJournal(journal.release());
      j->Tass();
    }
  }
  _opened.RemoveAll();
  // Looked up once more, because the thickening or the union has replaced the body and its bottom
  // face.
  const QorListPtrQorCell opened = FacesNumbered(j, tool, 1);
  if (opened.Size()) AppendFace(_opened, opened[1]);
  SetResult(tool);
  return 1;
}

QorShmTechnoLouverPunchOperator::QorShmTechnoLouverPunchOperator(QorGeoFactory_var& iFactory, double iThickness,
                                                                 double iHeight, double iAngle1, double iAngle2,
                                                                 double iRadius, QorISpecObject_var& iSketch,
                                                                 QorMathDirection& iDirection,
                                                                 QorTpkJournalList* iJournal)
    : QorShmTechnoPunchOperator(iFactory, iJournal), _thickness(iThickness), _height(iHeight), _angle1(iAngle1),
      _angle2(iAngle2), _radius(iRadius), _sketch(iSketch), _direction(iDirection)
{
}

QorShmTechnoLouverPunchOperator::~QorShmTechnoLouverPunchOperator() = default;

// Looks for the first edge that meets both neighbours at a corner while following the wire. The
// return value is 1 in every case, so the caller must test oEdge, which is null if there is no
// such edge.
int QorShmTechnoLouverPunchOperator::GetOpenEdge(const QorBody_var& iBody, QorEdge_var& oEdge)
{
  oEdge = QorEdge_var();
  const double res = Resolution(GetFactory());
  for (int d = 1; d <= iBody->GetNumberOfDomains(); ++d) {
    QorDomain* wire = iBody->GetDomain(d);
    if (!wire || !wire->IsAWire()) continue;
    const int n = wire->GetNumberOfCells();
    std::vector<QorEdge*> edges;
    std::vector<short> orientations;
    for (int i = 1; i <= n; ++i) {
      short o = 1;
      QorEdge* e = dynamic_cast<QorEdge*>(wire->GetCell(i, &o));
      // A wire holding something other than edges ends the whole search, with no edge found.
      if (!e) return 1;
      edges.push_back(e);
      orientations.push_back(o);
    }
    const int m = static_cast<int>(edges.size());
    for (int i = 0; i < m; ++i) {
      // Neighbours wrap round the closed wire: with four edges, edge 0 has 3 before it and 1 after
      // it.
      const int prev = (i + m - 1) % m, next = (i + 1) % m;
      const QorMathVector a = Tangent(edges[prev], orientations[prev], true);
      const QorMathVector b = Tangent(edges[i], orientations[i], false);
      // Unit tangents in line give 1 - 1 = 0, a right angle gives 1. The absolute value makes a
      // turn straight back count as smooth. The test is on the cosine, so a resolution of 0.001
      // would let bends up to about 2.6 degrees pass as smooth.
      if (!(1.0 - std::abs(a.Dot(b)) > res)) continue;
      const QorMathVector c = Tangent(edges[i], orientations[i], true);
      const QorMathVector e = Tangent(edges[next], orientations[next], false);
      if (1.0 - std::abs(c.Dot(e)) > res) {
        oEdge = QorEdge_var(edges[i]);
        return 1;
      }
    }
  }
  return 1;
}

int QorShmTechnoLouverPunchOperator::Run()
{
  // Extrudes the sketch, tilts the top about the side face standing on the open edge, drafts the
  // other sides and fillets the top. The draft and fillet steps may fail without stopping the run;
  // without an open edge or its side face there is no result.
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  _radius = std::max(_radius, 10.0 * res);
  QorBody_var profile;
  QorPlane* plane = nullptr;
  if (!SketchProfile(f, _sketch, profile, plane) || !plane) return 0;
  // Without an open edge there is no face to turn the top about.
  QorEdge_var open;
  // The return value says nothing about success, so the edge itself is tested.
  GetOpenEdge(profile, open);
  if (!open) {
    f->Remove(profile, 0);
    return 0;
  }
  QorTpkJournalList local;
  QorTpkJournalList* j = GetJournal() ? GetJournal() : &local;
  QorBody_var region;
  {
    QorShellFromWireOperator* shell = CreateShellFromClosedWire(f, profile, plane, j);
    if (shell->Run() == 0) region = shell->GetResult();
    delete shell;
  }
  f->Remove(profile, 0);
  if (j) j->Tass();
  if (!region) return 0;
  QorBody_var tool;
  {
    QorTopCreatePrism prism(f, region, _direction, 0.0, _height, j);
    if (prism.Run() == 0) tool = prism.GetResult();
    if (j) j->Tass();
  }
  Drop(f, region, 2, j);
  if (!tool) return 0;
  // The side face on the open edge: the lateral face whose creation names the open edge (or its curve).
  const auto openedFace = [&]() -> QorCell* {
    // The lambda reads tool and j by reference and follows the journal to the latest image, so
    // each call gives the face in the current body. It must be called again after every step that
    // may replace the body.
    for (QorTpkJournalItem* it : Creations(j)) {
      QorListPtrQorGeometry origins;
      it->GetConstructionObjects(origins);
      // Only items made from exactly one object are considered.
      if (origins.Size() != 1) continue;
      if (origins[1] != open.Ptr() && origins[1] != static_cast<QorGeometry*>(open->GetSourceCurve())) continue;
      QorListPtrQorGeometry lasts;
      j->FindLasts(it->GetConstructedObject(), lasts, QorTpkRequestFollow);
      for (QorGeometry* g : lasts)
        if (FaceOf(tool, g)) return static_cast<QorCell*>(g);
    }
    return nullptr;
  };
  QorCell* F = openedFace();
  if (!F) return 0;
  // The top turned about F, along F's outward normal.
  QorFace* face = static_cast<QorFace*>(F);
  // The normal comes from the surface if it is a plane; for any other surface the punch direction
  // stands in for it.
  QorMathVector n = dynamic_cast<QorPlane*>(face->GetSurface()) ? static_cast<QorPlane*>(face->GetSurface())->GetNormal().GetVector()
                                                               : _direction.GetVector();
  short o1 = 1;
  QorShmTopoTools::GetOrientation(QorCell_var(F), tool, o1);
  const short o2 = face->GetOrientationOnSurface();
  // Both orientations are 1 or -1: the face in the body and the face on its surface. If they
  // differ, the product is -1 and the normal is reversed, which makes it point out of the tool.
  const QorMathDirection pulling(double(o1 * o2) * n);
  if (90.0 - _angle1 > res) {
    QorDynCreateDraft draft(f, tool, 0, j);
    // F is the neutral element, so the top keeps its edge on F and slopes from there. An _angle1
    // of 70 degrees tilts it by 20; 90 or more leaves it flat.
    draft.Append(FacesNumbered(j, tool, 2), 90.0 - _angle1, pulling, F);
    Replace(f, draft, tool);
    if (j) j->Tass();
  }
  // The other sides drafted by A2 about the sketch plane.
  F = openedFace();
  if (_angle2 > res) {
    QorListPtrQorCell sides;
    // The opened side is left out, so this draft does not tilt it with the others.
    for (QorCell* c : FacesNumbered(j, tool, 0))
      if (c != F) sides.Append(c);
    QorDynCreateDraft draft(f, tool, 0, j);
    // _angle2 is used directly as the draft, measured from the punch direction, whereas _angle1 is
    // turned into its complement: an _angle2 of 10 drafts by 10 degrees.
    draft.Append(sides, _angle2, _direction, plane);
    Replace(f, draft, tool);
    if (j) j->Tass();
  }
  // The top's edges filleted, those of the opened face excepted.
  F = openedFace();
  QorListPtrQorCell edges;
  QorListPtrQorCell openEdges;
  // Should the face no longer be found, no edges are excepted and all edges of the top are
  // filleted.
  if (F) {
    QorListPtrQorCell fl;
    fl.Append(F);
    openEdges = EdgesOf(fl);
  }
  for (QorCell* e : EdgesOf(FacesNumbered(j, tool, 2))) {
    bool skip = false;
    // Edges are matched by address, which works because both lists are taken from the same current
    // body.
    for (QorCell* k : openEdges) skip = skip || k == e;
    if (!skip) edges.Append(e);
  }
  FilletEdges(f, tool, edges, _radius, j);
  _opened.RemoveAll();
  // The fillet may have replaced the body, so bottom and opened side are looked up again. The
  // bottom comes first in the list, then the side face on the open edge.
  const QorListPtrQorCell bottom = FacesNumbered(j, tool, 1);
  if (bottom.Size()) AppendFace(_opened, bottom[1]);
  if (QorCell* last = openedFace()) AppendFace(_opened, last);
  SetResult(tool);
  return 1;
}
