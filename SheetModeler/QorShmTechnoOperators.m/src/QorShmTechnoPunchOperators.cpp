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
constexpr double kDegree = M_PI / 180.0;

double Resolution(QorGeoFactory* iFactory) { return iFactory->GetResolution(0); }

// A flank angle the profiles can be drawn with.
bool FlankAngleValid(double iAngle) { return std::isfinite(iAngle) && iAngle > 0.0 && iAngle < 180.0; }

// A closed planar profile drawn in the plane (origin, u, v) and made a solid by revolution or prism.
// The curves keep one reference each until the profile is destroyed, so that the journal's construction
// objects can be compared with them.
class Profile {
public:
  Profile(QorGeoFactory* iFactory, const QorMathPoint& iOrigin, const QorMathVector& iU, const QorMathVector& iV)
      : _f(iFactory), _o(iOrigin), _u(iU), _v(iV), _res(Resolution(iFactory))
  {
  }
  ~Profile()
  {
    for (QorCurve* c : _curves) {
      _f->Remove(c, 0);
      c->Release();
    }
  }
  QorMathPoint At(double a, double b) const { return _o + a * _u + b * _v; }
  // A line between two plane points; left out when not longer than the resolution unless always.
  QorCurve* Line(double a0, double b0, double a1, double b1, bool iAlways)
  {
    if (!iAlways && std::hypot(a1 - a0, b1 - b0) <= _res) return nullptr;
    return Keep(_f->CreateLine(At(a0, b0), At(a1, b1)));
  }
  // An arc of centre (cu, cv) from angle a0 to a1 (radians in the (u, v) frame); left out when its chord
  // is not longer than the resolution unless always.
  QorCurve* Arc(double cu, double cv, double r, double a0, double a1, bool iAlways)
  {
    const double chord = std::hypot(r * (std::cos(a1) - std::cos(a0)), r * (std::sin(a1) - std::sin(a0)));
    if (!iAlways && chord <= _res) return nullptr;
    QorMathPlane frame(At(cu, cv), QorMathDirection(_u), QorMathDirection(_v));
    return Keep(_f->CreateCircle(frame, r, a0, a1));
  }
  // The wire with forced closure, then its planar shell (journal tidied between the steps). Null when a
  // step gives nothing.
  QorBody_var Shell(QorTpkJournalList* iJournal, QorBody_var& oWire)
  {
    QorRawCollint orientations;
    QorListPtrQorCurve curves;
    for (QorCurve* c : _curves) {
      curves.Append(c);
      orientations.Append(1);
    }
    QorWireOperator wire(_f, curves, orientations, nullptr, 1, iJournal);
    wire.ForceWireClosure(1);
    if (wire.Run() != 0) return QorBody_var();
    oWire = QorBody_var(wire.GetResult());
    if (iJournal) iJournal->Tass();
    if (!oWire) return QorBody_var();
    QorPlane_var plane(_f->CreatePlane(_o, _u, _v));
    QorShellFromWireOperator* shell = CreateShellFromClosedWire(_f, oWire, plane, iJournal);
    QorBody_var result;
    if (shell->Run() == 0) result = QorBody_var(shell->GetResult());
    delete shell;
    _f->Remove(plane, 0);
    if (iJournal) iJournal->Tass();
    return result;
  }
  bool Is(QorGeometry* iObject, QorCurve* iCurve) const { return iCurve && iObject == iCurve; }

private:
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
  if (!ioBody) return;
  const QorListPtrQorGeometry cells = QorShmOperatorSteps::CellsOf(ioBody, iDimension);
  iFactory->Remove(ioBody, 0);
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
  for (int i = 1; i <= iJournal->GetNumberOfElements(); ++i) {
    QorTpkJournal* e = iJournal->GetElement(i);
    if (QorTpkJournalList* l = e->CastToReportList()) {
      const auto sub = Creations(l);
      r.insert(r.end(), sub.begin(), sub.end());
    } else if (QorTpkJournalItem* it = e->CastToReportItem()) {
      if (it->GetType() == QorTpkCreation && it->IsActive()) r.push_back(it);
    }
  }
  return r;
}

bool Built(QorTpkJournalItem* iItem, QorCurve* iCurve)
{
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
  if (!iBody || !iObject) return false;
  QorListPtrQorCell faces;
  iBody->GetAllCells(faces, 2);
  for (QorCell* c : faces)
    if (c == iObject) return true;
  return false;
}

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
  QorBody_var wire;
  QorBody_var shell = ioProfile.Shell(iJournal, wire);
  QorBody_var result;
  if (shell) {
    QorTopCreatePrism prism(iFactory, shell, iAlong, iStart, iEnd, iJournal);
    if (prism.Run() == 0) result = QorBody_var(prism.GetResult());
    if (iJournal) iJournal->Tass();
  }
  Drop(iFactory, shell, 2, iJournal);
  Drop(iFactory, wire, 1, iJournal);
  return result;
}

// D x Z normalised; false when D is parallel to Z.
bool Across(const QorMathDirection& iSecond, const QorMathDirection& iDirection, double iResolution, QorMathDirection& oAcross)
{
  const QorMathVector c = iSecond.Cross(iDirection);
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

int QorShmTechnoPunchOperator::Run() { return 0; }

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
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  if (!FlankAngleValid(_angle)) return 0;
  const double t = _thickness, a = _angle * kDegree;
  _radius = std::max(_radius, 2.0 * res);
  _height += t / 2.0;
  _point = _point - (t / 2.0) * _direction;
  _diameter += t / std::tan(a);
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
    const double X = H - R * (1.0 - std::cos(a));
    const double p2u = D2 - X * cot, cu = p2u - R * std::sin(a);
    base = p.Line(0, 0, D2, 0, true);
    p.Line(D2, 0, p2u, X, false);
    p.Arc(cu, H - R, R, M_PI / 2.0 - a, M_PI / 2.0, false);
    top = p.Line(cu, H, 0, H, true);
    if (H > res) p.Line(0, H, 0, 0, true);
  } else {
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
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  QorMathDirection across;
  if (!FlankAngleValid(_angle) || !Across(_second, _direction, res, across)) return 0;
  const double t = _thickness, a = _angle * kDegree;
  _radius = std::max(_radius, 2.0 * res);
  _height += t / 2.0;
  _point = _point - (t / 2.0) * _direction;
  _span += t / std::tan(a);
  const double H = _height, R = _radius, L2 = _span / 2.0, cot = std::cos(a) / std::sin(a);
  const double X = H - R * (1.0 - std::cos(a)), B = L2 - X * cot - R * std::sin(a), K2 = L2 - X * cot;
  Profile p(f, _point, _second.GetVector(), _direction.GetVector());
  QorCurve* base = p.Line(-L2, 0, L2, 0, true);
  p.Line(L2, 0, K2, X, false);
  p.Arc(B, H - R, R, M_PI / 2.0 - a, M_PI / 2.0, false);
  QorCurve* top = p.Line(B, H, -B, H, true);
  p.Arc(-B, H - R, R, M_PI / 2.0, M_PI / 2.0 + a, false);
  p.Line(-K2, X, -L2, 0, false);
  QorTpkJournalList* j = GetJournal();
  QorBody_var tool = Extrude(f, p, across, -_width / 2.0, _width / 2.0, j);
  _opened.RemoveAll();
  if (!tool) return 0;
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
  QorGeoFactory* f = GetFactory();
  const double res = Resolution(f);
  QorMathDirection across;
  if (!FlankAngleValid(_angle) || !Across(_second, _direction, res, across)) return 0;
  const double t = _thickness, a = _angle * kDegree;
  _radius = std::max(_radius, 2.0 * res);
  _height += t / 2.0;
  _point = _point - (t / 2.0) * _direction;
  _length += t / std::tan(a);
  const double H = _height, R = _radius, cot = std::cos(a) / std::sin(a);
  const double X = H - R * (1.0 - std::cos(a)), E = R * std::sin(a) + X * cot, S = R * std::sin(a);
  Profile p(f, _point, _second.GetVector(), _direction.GetVector());
  QorCurve* base = p.Line(-E, 0, E, 0, true);
  p.Line(E, 0, S, X, true);
  QorCurve* crown = p.Arc(0, H - R, R, M_PI / 2.0 - a, M_PI / 2.0 + a, true);
  p.Line(-S, X, -E, 0, true);
  QorTpkJournalList* j = GetJournal();
  QorBody_var tool = Extrude(f, p, across, -_length / 2.0, _length / 2.0, j);
  _opened.RemoveAll();
  if (!tool) return 0;
  for (QorTpkJournalItem* it : Creations(j)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (info && info->GetNumber() == 0 && Built(it, base) && FaceOf(tool, it->GetConstructedObject()))
      AppendFace(_opened, it->GetConstructedObject());
  }
  for (QorTpkJournalItem* it : Creations(j)) {
    QorTpkJournalInfo* info = it->GetAssociatedInfo();
    if (!info || !FaceOf(tool, it->GetConstructedObject())) continue;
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
  const QorMathVector y = iDirection.Cross(iSecond);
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
  QorCloneManager clone(iFactory, 1);
  clone.Add(iBody);
  if (clone.Run() != 0) return nullptr;
  QorBody* copy = dynamic_cast<QorBody*>(clone.ReadImage(iBody));
  if (!copy) return nullptr;
  if (iReportCopy && iJournal) clone.WriteReport(iJournal, QorTpkModification, 1);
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
  double coef[12];
  if (!QorShmTechnoPlacement::Coefficients(_point, _direction, _second, Resolution(GetFactory()), coef)) return 0;
  _third = QorMathDirection(coef[3], coef[4], coef[5]);
  QorBody* placed = PlaceCopy(GetFactory(), _body, coef, GetJournal(), true);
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
  double coef[12];
  if (!QorShmTechnoPlacement::Coefficients(_point, _direction, _second, Resolution(GetFactory()), coef)) return 0;
  _third = QorMathDirection(coef[3], coef[4], coef[5]);
  QorBody* placed = PlaceCopy(GetFactory(), _body, coef, GetJournal(), false);
  if (!placed) return 0;
  SetResult(placed);
  return 1;
}
