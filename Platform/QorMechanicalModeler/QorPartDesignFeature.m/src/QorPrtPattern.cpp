// Rectangular and circular patterns.
#include "QorPrtInternal.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <unistd.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

using namespace QorMf;
using namespace prt;

namespace prt {
bool IsCircular(const QorISpecObject_var& f) { return f->IsSubTypeOf("CircPattern"); }
QorISpecObject_var Item(const QorISpecObject_var& f) { return QorMfHeld(QorMfAttr(f, "Item")); }
void GridCounts(const QorISpecObject_var& f, int& n1, int& n2)
{
  if (IsCircular(f)) {
    n1 = Int(f, "RadialNumber", 1);
    n2 = Int(f, "AngularNumber", 1);
  } else {
    n1 = Int(f, "Nb1", 1);
    n2 = Int(f, "Nb2", 1);
  }
}
// The item's plane and anchor point (its profile's).
bool ItemFrame(const QorISpecObject_var& f, QorMathPlane& plane, QorMathPoint& anchor)
{
  QorIPrtProfile_var prof(static_cast<QorBaseUnknown*>(Profile(Item(f))));
  if (!prof || FAILED(prof->GetProfilePlane(plane))) {
    plane = QorMathPlane();
    anchor = QorMathPoint();
    return false;
  }
  anchor = plane.GetOrigin();
  if (QorBody* b = prof->GetProfileBody()) {
    QorMathBox box;
    b->GetBoundingBox(box);
    if (!box.IsEmpty()) anchor = box.GetCenter();
  }
  return true;
}
// Axis of a circular pattern: "Direction" (axis or line), origin "OriginPoint" or the axis's point.
bool CircAxis(const QorISpecObject_var& f, QorMathPoint& org, QorMathVector& ax)
{
  if (!DirectionOf(QorMfHeld(QorMfAttr(f, "Direction")), ax, &org)) return false;
  if (QorISpecObject_var op = QorMfHeld(QorMfAttr(f, "OriginPoint")))
    if (QorIPrtAxis1_var a{static_cast<QorBaseUnknown*>(op)}) a->GetOrigin(org);
  if (Int(f, "AxialSens", 1) < 0) ax = -1.0 * ax;
  return true;
}
// What places the instances, read once from the pattern.
struct Layout {
  explicit Layout(const QorISpecObject_var& f) : circular(IsCircular(f))
  {
    ItemFrame(f, plane, anchor);
    if (circular) {
      axis = CircAxis(f, origin, direction);
      radialStep = Dbl(f, "RadialStep", 0.0);
      const int n = Int(f, "AngularNumber", 1);
      angularStep = Int(f, "CompleteCrown") && n > 0 ? 360.0 / n : Dbl(f, "AngularStep", 0.0);
      rotateInstances = Int(f, "InstanceRotation", 1) != 0;
      return;
    }
    const double a = Dbl(f, "AngleXY", 0.0) * M_PI / 180.0;
    const QorMathVector h = plane.GetFirstDirection().GetVector(), w = plane.GetSecondDirection().GetVector();
    u1 = std::cos(a) * h + std::sin(a) * w;
    u2 = -std::sin(a) * h + std::cos(a) * w;
    QorMathVector d;
    if (DirectionOf(QorMfHeld(QorMfAttr(f, "Line1")), d)) u1 = d * (1.0 / d.Norm());
    if (DirectionOf(QorMfHeld(QorMfAttr(f, "Line2")), d)) u2 = d * (1.0 / d.Norm());
    s1 = Int(f, "Sens1", 1) < 0 ? -1 : 1;
    s2 = Int(f, "Sens2", 1) < 0 ? -1 : 1;
    step1 = Dbl(f, "Step1");
    step2 = Dbl(f, "Step2");
  }
  QorMathVector Offset(int i, int j) const
  {
    if (!circular) return i * step1 * s1 * u1 + j * step2 * s2 * u2;
    if (!axis || i == 0) return QorMathVector(0, 0, 0);
    QorMathVector w = anchor - origin;
    QorMathVector u = direction * (1.0 / direction.Norm());
    QorMathVector radial = w - w.Dot(u) * u;
    if (radial.Norm() < 1e-9) return QorMathVector(0, 0, 0);
    return (i * radialStep / radial.Norm()) * radial;
  }
  // The instance transformation alone: a rotation for circular patterns, identity otherwise.
  HRESULT Rotation(int j, QorMathTransformation& oT) const
  {
    oT = QorMathTransformation();
    if (!circular) return S_OK;
    if (!axis) return E_FAIL;
    oT = QorMathTransformation(QorMathLine(origin, direction), j * angularStep);
    return S_OK;
  }
  // The full placement of instance (i, j) relative to the item (grid positions from the item's).
  QorMathTransformation Placement(int i, int j) const
  {
    QorMathTransformation r;
    Rotation(j, r);
    QorMathVector v = Offset(i, j);
    // Translated to the rotated position of the anchor.
    if (circular && !rotateInstances) return QorMathTransformation(r * (anchor + v) - anchor);
    return r * QorMathTransformation(v);
  }

  bool circular, axis = false, rotateInstances = true;
  QorMathPlane plane;
  QorMathPoint anchor, origin;
  QorMathVector direction, u1, u2;
  double radialStep = 0.0, angularStep = 0.0, step1 = 0.0, step2 = 0.0, s1 = 1.0, s2 = 1.0;
};

QorMathVector Offset(const QorISpecObject_var& f, int i, int j) { return Layout(f).Offset(i, j); }
HRESULT InstanceTransformation(const QorISpecObject_var& f, int, int j, QorMathTransformation& oT)
{
  return Layout(f).Rotation(j, oT);
}

// About what one boolean of that many copies of the tool takes: some 16 kB per face, edge and vertex of
// every copy (the kernel's splits, the result and its journal), measured on grids of holes.
double NeededMemory(QorBody* iTool, long long iCopies)
{
  const int cells = iTool->GetNumberOfCells(0) + iTool->GetNumberOfCells(1) + iTool->GetNumberOfCells(2);
  return double(iCopies) * double(cells) * 16384.0;
}

double PhysicalMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? double(pages) * double(size) : 1e300;
}

int PatternShape(const QorISpecObject_var& self)
{
  QorISpecObject_var item = Item(self);
  QorIPrtToolShape_var ts(static_cast<QorBaseUnknown*>(item));
  QorIShapeFeatureProperties_var props(static_cast<QorBaseUnknown*>(item));
  QorIPrtToPattern_var tp(static_cast<QorBaseUnknown*>(item));
  QorIPrtManageFeatBuild_var record(static_cast<QorBaseUnknown*>(item));
  QorBody* recorded = record ? record->GetBodyToPattern() : nullptr;
  if ((!ts && !recorded) || !props || (tp && !tp->IsPatternable())) Fail(self, "Pattern : the item cannot be patterned.");
  bool remove = props->GetPolarity() == QorUnicodeString("Remove");
  QorGeoFactory* fac = QorMfGetGeoFactory(self);
  QorBody* input = BuildInputBody(self);
  if (!input) Fail(self, "Pattern : there is no input body.");
  int n1 = 1, n2 = 1;
  GridCounts(self, n1, n2);
  if (static_cast<long long>(n1) * n2 > QorPrtMaxPatternInstances)
    Fail(self, ("Pattern : more than " + std::to_string(QorPrtMaxPatternInstances) + " instances.").c_str());
  QorIPrtSite_var site(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(self, "Site"))));
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  if (QorISpecObject_var in = BuildInput(self)) inputs.Append(in), keys.Append(MfKeyNone());
  Report report(self, inputs, keys);
  QorTpkJournalList& journal = *report->GetProcJournal();
  // The item's recorded tool when it set one (not ours to remove), else its own tool.
  QorBody* tool = recorded ? recorded : ts->MakeToolBody();
  bool ownTool = !recorded;
  const int i0 = Int(self, "i", 0), j0 = Int(self, "j", 0);
  const long long count = static_cast<long long>(n1) * n2;
  if (count > 1 && NeededMemory(tool, count) > PhysicalMemory()) {
    if (ownTool) fac->Remove(tool);
    Fail(self, ("Pattern : " + std::to_string(count) + " instances need more memory than this computer has.").c_str());
  }
  QorBody* current = input;
  try {
    const Layout layout(self);
    std::vector<QorMathTransformation> placements;
    placements.reserve(static_cast<size_t>(n1) * static_cast<size_t>(n2));
    for (int i = 0; i < n1; ++i)
      for (int j = 0; j < n2; ++j) {
        if (i == i0 && j == j0) continue;
        if (site && site->GetInstanceState(i, j) != -1) continue;
        placements.push_back(layout.Placement(i - i0, j - j0));
      }
    // Every instance in one boolean.
    if (!placements.empty()) {
      QorDynCreatePatternBoolean instances(fac, remove ? QorBooleanSubtraction : QorBooleanUnion, input, tool,
                                           std::move(placements), &journal);
      current = instances.Run() == 0 ? instances.GetResult() : nullptr;
    }
  } catch (const std::bad_alloc&) {
    if (ownTool) fac->Remove(tool);
    Fail(self, ("Pattern : not enough memory for " + std::to_string(count) + " instances.").c_str());
  }
  if (ownTool) fac->Remove(tool);
  if (!current) Fail(self, "Pattern : an instance cannot be applied.");
  // Every instance suppressed: the output is the input itself.
  StoreBuildResult(report, self, current);
  return 1;
}
}  // namespace prt

// Whether a shape feature may be patterned: its CanBePatterned; instances never need the whole body.
class QorMfToPatternExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfToPatternExt)
public:
  int IsPatternable()
  {
    QorIShapeFeatureProperties_var p(GetImpl());
    return p && p->CanBePatterned() ? 1 : 0;
  }
  int IsPatternedWithBody() { return 0; }
};
QOR_IMPLEMENT_CLASS(QorMfToPatternExt, QorExtensionAdapter, QorKindCodeExtension, "MechanicalShapeFeature",
                    "QorMechanicalModeler")
QOR_TIE(QorIPrtToPattern, QorMfToPatternExt)

class QorPrtPatternBuild : public QorPrtSpec {
  QOR_DECLARE_CLASS(QorPrtPatternBuild)
public:
  int CanBePatterned() override { return 0; }
  QorISpecObject_var GetItem() { return prt::Item(Self()); }
  HRESULT GetGridCounts(int& n1, int& n2)
  {
    prt::GridCounts(Self(), n1, n2);
    return S_OK;
  }
  QorMathGridOfVectors* GetGrid()
  {
    int n1 = 1, n2 = 1;
    prt::GridCounts(Self(), n1, n2);
    auto* g = new QorMathGridOfVectors(n1, n2);
    const prt::Layout layout(Self());
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j) g->SetVector(i, j, layout.Offset(i - 1, j - 1));
    return g;
  }
  HRESULT GetInstanceTransformation(int i, int j, QorMathTransformation& oT)
  {
    return prt::InstanceTransformation(Self(), i, j, oT);
  }
  // QorIShape.
  HRESULT Init() { return S_OK; }
  double GetDefaultValue(const QorUnicodeString& name, double fallback) { return DefaultValue(name, fallback); }
};
QOR_IMPLEMENT_CLASS(QorPrtPatternBuild, QorPrtSpec, QorKindDataExtension, "RectPattern", "QorMechanicalModeler")
QOR_EXTENSION_OF(QorPrtPatternBuild, "CircPattern")
QOR_TIE(QorISpecObject, QorPrtPatternBuild)
QOR_TIE(QorIShapeFeatureProperties, QorPrtPatternBuild)
QOR_TIE(QorIPrtPattern, QorPrtPatternBuild)
QOR_TIE(QorIShape, QorPrtPatternBuild)
