// Rectangular and circular patterns.
#include "QorPrtInternal.h"

#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

using namespace QorMf;
using namespace prt;

namespace prt {
bool IsCircular(const QorISpecObject_var& f) { return f->IsSubTypeOf("CircPattern"); }
QorISpecObject_var Item(const QorISpecObject_var& f) { return QorMfHeld(QorMfAttr(f, "Item")); }
// The first count goes with index i (radial, or along the first direction) and the second with j
// (angular, or along the second). An unset count is 1; zero or negative values are passed on
// unchanged.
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
    // Both outputs are reset on failure, so a caller that goes on without a plane still has
    // defined values.
    plane = QorMathPlane();
    anchor = QorMathPoint();
    return false;
  }
  // The plane's origin is only the fallback: the centre of the profile's bounding box replaces it
  // when there is a body with a non-empty box.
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
  // DirectionOf fills the direction and a point on the axis; an "OriginPoint" that is itself an
  // axis then replaces that point.
  if (!DirectionOf(QorMfHeld(QorMfAttr(f, "Direction")), ax, &org)) return false;
  if (QorISpecObject_var op = QorMfHeld(QorMfAttr(f, "OriginPoint")))
    if (QorIPrtAxis1_var a{static_cast<QorBaseUnknown*>(op)}) a->GetOrigin(org);
  // Reversing the axis turns the rotations the other way but leaves the radial shift alone, since
  // the projection in Offset is the same for u and -u.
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
      // A complete crown spreads the instances evenly over the turn and ignores "AngularStep": 6
      // instances give 60 degrees, the last one standing at 300, so none falls back on the first.
      angularStep = Int(f, "CompleteCrown") && n > 0 ? 360.0 / n : Dbl(f, "AngularStep", 0.0);
      rotateInstances = Int(f, "InstanceRotation", 1) != 0;
      return;
    }
    // "AngleXY" is in degrees and turns both grid directions within the profile plane: at 90, u1
    // becomes w and u2 becomes -h.
    const double a = Dbl(f, "AngleXY", 0.0) * M_PI / 180.0;
    const QorMathVector h = plane.GetFirstDirection().GetVector(), w = plane.GetSecondDirection().GetVector();
    u1 = std::cos(a) * h + std::sin(a) * w;
    u2 = -std::sin(a) * h + std::cos(a) * w;
    QorMathVector d;
    // A line replaces only its own direction, the other one keeping the angle. It is scaled to
    // unit length so that the step remains a distance.
    if (DirectionOf(QorMfHeld(QorMfAttr(f, "Line1")), d)) u1 = d * (1.0 / d.Norm());
    if (DirectionOf(QorMfHeld(QorMfAttr(f, "Line2")), d)) u2 = d * (1.0 / d.Norm());
    s1 = Int(f, "Sens1", 1) < 0 ? -1 : 1;
    s2 = Int(f, "Sens2", 1) < 0 ? -1 : 1;
    step1 = Dbl(f, "Step1");
    step2 = Dbl(f, "Step2");
  }
  QorMathVector Offset(int i, int j) const
  {
    // With step1 = 10, "Sens1" negative and i = 2, the first term is 20 along the opposite of u1.
    if (!circular) return i * step1 * s1 * u1 + j * step2 * s2 * u2;
    // The first index alone moves an instance radially; j acts through Rotation.
    if (!axis || i == 0) return QorMathVector(0, 0, 0);
    // Removing the part of w along the axis leaves the vector from the axis to the anchor, at
    // right angles to the axis.
    QorMathVector w = anchor - origin;
    QorMathVector u = direction * (1.0 / direction.Norm());
    QorMathVector radial = w - w.Dot(u) * u;
    // An anchor on the axis has no radial direction, and the division below would be by nearly
    // zero.
    if (radial.Norm() < 1e-9) return QorMathVector(0, 0, 0);
    // The radial vector is scaled to the length i * radialStep: for an anchor 50 from the axis, a
    // step of 10 and i = 2, the factor is 0.4 and the anchor ends 70 from it.
    return (i * radialStep / radial.Norm()) * radial;
  }
  // The instance transformation alone: a rotation for circular patterns, identity otherwise.
  HRESULT Rotation(int j, QorMathTransformation& oT) const
  {
    // The identity is set first, so oT is defined even when E_FAIL is returned.
    oT = QorMathTransformation();
    if (!circular) return S_OK;
    if (!axis) return E_FAIL;
    // The angle is in degrees and proportional to j: with a step of 60, j = 2 turns by 120 and j =
    // -1 turns back by 60.
    oT = QorMathTransformation(QorMathLine(origin, direction), j * angularStep);
    return S_OK;
  }
  // The full placement of instance (i, j) relative to the item (grid positions from the item's).
  QorMathTransformation Placement(int i, int j) const
  {
    QorMathTransformation r;
    // The status is not needed here: r is the identity whenever Rotation has nothing to turn
    // about.
    Rotation(j, r);
    QorMathVector v = Offset(i, j);
    // Translated to the rotated position of the anchor.
    if (circular && !rotateInstances) return QorMathTransformation(r * (anchor + v) - anchor);
    // The radial shift is taken at the item's own place and carried round by the rotation. For a
    // rectangular pattern r is the identity and only the shift remains.
    return r * QorMathTransformation(v);
  }

  // The axis flag stays false for rectangular patterns and when CircAxis fails; Offset and
  // Rotation test it before they use origin and direction.
  bool circular, axis = false, rotateInstances = true;
  QorMathPlane plane;
  QorMathPoint anchor, origin;
  QorMathVector direction, u1, u2;
  // The angular step is in degrees, the other steps are lengths, and s1 and s2 are 1 or -1.
  double radialStep = 0.0, angularStep = 0.0, step1 = 0.0, step2 = 0.0, s1 = 1.0, s2 = 1.0;
};

// Each call reads the whole layout from the feature again; a loop over instances should keep one
// Layout, as Placements and GetGrid do.
QorMathVector Offset(const QorISpecObject_var& f, int i, int j) { return Layout(f).Offset(i, j); }
// The first index is left unnamed because it only shifts an instance and never turns it.
HRESULT InstanceTransformation(const QorISpecObject_var& f, int, int j, QorMathTransformation& oT)
{
  return Layout(f).Rotation(j, oT);
}

// The placements of the pattern's instances relative to its item, in the order the boolean applies them:
// the item's own place and the suppressed instances left out.
std::vector<QorMathTransformation> Placements(const QorISpecObject_var& self)
{
  int n1 = 1, n2 = 1;
  GridCounts(self, n1, n2);
  QorIPrtSite_var site(static_cast<QorBaseUnknown*>(QorMfHeld(QorMfAttr(self, "Site"))));
  // The item may stand anywhere in the grid; "i" and "j" give its position, counted from 0.
  const int i0 = Int(self, "i", 0), j0 = Int(self, "j", 0);
  const Layout layout(self);
  std::vector<QorMathTransformation> placements;
  // Negative counts are raised to 0 before the cast, which would otherwise turn them into huge
  // sizes.
  placements.reserve(static_cast<size_t>(std::max(n1, 0)) * static_cast<size_t>(std::max(n2, 0)));
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      if (i == i0 && j == j0) continue;
      // Only the state -1 keeps an instance. Without a site object nothing is suppressed.
      if (site && site->GetInstanceState(i, j) != -1) continue;
      // Indices are made relative to the item: in a 3 by 2 grid with the item at (1, 0), position
      // (0, 0) is placed with (-1, 0), and five placements come out when none is suppressed.
      placements.push_back(layout.Placement(i - i0, j - j0));
    }
  return placements;
}

// The item's recorded tool when it set one (not the caller's to remove: oOwn false), else its own tool.
QorBody* PatternTool(const QorISpecObject_var& item, bool& oOwn)
{
  QorIPrtToolShape_var ts(static_cast<QorBaseUnknown*>(item));
  QorIPrtManageFeatBuild_var record(static_cast<QorBaseUnknown*>(item));
  QorBody* recorded = record ? record->GetBodyToPattern() : nullptr;
  // The flag tells the caller whether it must remove the body once the boolean is done; a recorded
  // tool still belongs to the item's record.
  oOwn = !recorded;
  return recorded ? recorded : ts ? ts->MakeToolBody() : nullptr;
}

int PatternShape(const QorISpecObject_var& self)
{
  QorISpecObject_var item = Item(self);
  QorIPrtToolShape_var ts(static_cast<QorBaseUnknown*>(item));
  QorIShapeFeatureProperties_var props(static_cast<QorBaseUnknown*>(item));
  QorIPrtToPattern_var tp(static_cast<QorBaseUnknown*>(item));
  QorIPrtManageFeatBuild_var record(static_cast<QorBaseUnknown*>(item));
  QorBody* recorded = record ? record->GetBodyToPattern() : nullptr;
  // The item must offer a tool, made or recorded, and its feature properties. One without
  // QorIPrtToPattern is not refused for that alone.
  if ((!ts && !recorded) || !props || (tp && !tp->IsPatternable())) Fail(self, "Pattern : the item cannot be patterned.");
  bool remove = props->GetPolarity() == QorUnicodeString("Remove");
  QorGeoFactory* fac = QorMfGetGeoFactory(self);
  QorBody* input = BuildInputBody(self);
  // An input body is needed for adding patterns too, unlike a pad, which can start a body from its
  // own tool.
  if (!input) Fail(self, "Pattern : there is no input body.");
  int n1 = 1, n2 = 1;
  GridCounts(self, n1, n2);
  // Without a tool only the count is checked, so too large a grid is refused before the report is
  // opened and the tool built. The product is taken in long long: 100000 by 100000 would overflow
  // an int.
  QorPrtCheckPatternSize(self, nullptr, static_cast<long long>(n1) * n2);
  QorListValQorISpecObject_var inputs;
  QorListValQorUnicodeString keys;
  if (QorISpecObject_var in = BuildInput(self)) inputs.Append(in), keys.Append(MfKeyNone());
  // From here on, leaving through an exception makes the Report destructor abandon the report if
  // it is still open.
  Report report(self, inputs, keys);
  QorTpkJournalList& journal = *report->GetProcJournal();
  bool ownTool = false;
  QorBody* tool = PatternTool(item, ownTool);
  const long long count = static_cast<long long>(n1) * n2;
  try {
    // The second check has the tool's cells to count and can estimate the memory, before any
    // placement is allocated.
    QorPrtCheckPatternSize(self, tool, count);
  } catch (...) {
    // A tool made for this build has no other owner, so it is removed before the refusal is passed
    // on.
    if (ownTool) fac->Remove(tool);
    throw;
  }
  // Starting from the input makes an empty list of placements a valid result; null then means that
  // the boolean failed.
  QorBody* current = input;
  try {
    std::vector<QorMathTransformation> placements = Placements(self);
    // Every instance in one boolean.
    if (!placements.empty()) {
      // The tool is given once with all its placements. The vector is moved into the operator and
      // must not be read afterwards.
      QorDynCreatePatternBoolean instances(fac, remove ? QorBooleanSubtraction : QorBooleanUnion, input, tool,
                                           std::move(placements), &journal);
      current = instances.Run() == 0 ? instances.GetResult() : nullptr;
    }
  } catch (const std::bad_alloc&) {
    // Fail does not return, so the tool is removed first.
    if (ownTool) fac->Remove(tool);
    Fail(self, ("Pattern : not enough memory for " + std::to_string(count) + " instances.").c_str());
  }
  // The operator works from the tool, so it is removed only after the run, and before the test
  // that may throw.
  if (ownTool) fac->Remove(tool);
  if (!current) Fail(self, "Pattern : an instance cannot be applied.");
  // Every instance suppressed: the output is the input itself.
  StoreBuildResult(report, self, current);
  return 1;
}
}  // namespace prt

// Gives the tool copies of a removing pattern without cutting them from a body, opening a report
// or storing anything. Null means that the pattern does not qualify, for instance because its item
// adds material.
QorBody* QorPrtPatternCopies(const QorISpecObject_var& iPattern)
{
  QorISpecObject_var item = iPattern ? Item(iPattern) : QorISpecObject_var();
  QorGeoFactory* fac = iPattern ? QorMfGetGeoFactory(iPattern) : nullptr;
  if (!item || !fac) return nullptr;
  QorIShapeFeatureProperties_var props(static_cast<QorBaseUnknown*>(item));
  QorIPrtToPattern_var tp(static_cast<QorBaseUnknown*>(item));
  if (!props || props->GetPolarity() != QorUnicodeString("Remove") || (tp && !tp->IsPatternable())) return nullptr;
  bool ownTool = false;
  QorBody* tool = PatternTool(item, ownTool);
  if (!tool) return nullptr;
  QorBody* copies = nullptr;
  try {
    // No input body and no journal are passed, since only MakeCopies is used. Placements leaves
    // out the item's own place, so the copies do not include it.
    QorDynCreatePatternBoolean instances(fac, QorBooleanSubtraction, nullptr, tool, Placements(iPattern));
    copies = instances.MakeCopies();
  } catch (...) {
    if (ownTool) fac->Remove(tool);
    throw;
  }
  if (ownTool) fac->Remove(tool);
  return copies;
}

namespace {
// A pattern refused for its size: its key and text in the catalogue "QorPrtErrorMsg", the text the diagnostic.
[[noreturn]] void RefuseSize(const QorISpecObject_var& iPattern, const char* iKey,
                             std::initializer_list<std::string> iParameters)
{
  auto* error = new QorMfErrUpdate("QorPrtErrorMsg", iKey);
  std::vector<QorUnicodeString> parameters;
  for (const std::string& p : iParameters) parameters.emplace_back(p.c_str());
  // The parameters are set before the message is read below, so the diagnostic can carry them.
  error->SetNLSParameters(int(parameters.size()), parameters.data());
  error->SetDiagnostic(1, error->QorError::GetNLSMessage());
  if (iPattern) error->AddSickFeature(iPattern);
  error->Throw(__FILE__, __LINE__);
}

// A limit of the process, in bytes, from getrlimit (infinite when none).
double Rlimit(int iResource)
{
  struct rlimit limit {};
  // Infinity stands for "no limit", so the callers can take a plain minimum without special cases.
  if (getrlimit(iResource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return HUGE_VAL;
  return double(limit.rlim_cur);
}

// A number read from a file (a control group's limit), infinite when the file cannot be read or says "max".
double FileLimit(const std::string& iPath)
{
  std::ifstream in(iPath);
  std::string word;
  // Any character other than a digit, as in "max", means no limit.
  if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return HUGE_VAL;
  const double value = std::strtod(word.c_str(), nullptr);
  // Control groups version 1 say "no limit" with a huge page-aligned number.
  return value > 0 && value < 9.2e18 ? value : HUGE_VAL;
}

// The memory limit of the control group the process belongs to (version 2, else version 1).
double CgroupLimit()
{
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  double least = HUGE_VAL;
  while (std::getline(groups, line)) {
    // Each line reads "number:controllers:path", so "0::/a" gives an empty controller list and the
    // path "/a". Only the first two colons separate fields; later ones belong to the path.
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1), path = line.substr(second + 1);
    if (controllers.empty()) {
      // The root file is tried as well because in a container the listed path may not exist under
      // the mounted tree. A missing file counts as infinite and does not affect the minimum.
      least = std::min({least, FileLimit("/sys/fs/cgroup" + path + "/memory.max"), FileLimit("/sys/fs/cgroup/memory.max")});
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      // The commas added around the list make the test match a whole name: "cpu,memory" becomes
      // ",cpu,memory,".
      least = std::min({least, FileLimit("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes"),
                        FileLimit("/sys/fs/cgroup/memory/memory.limit_in_bytes")});
    }
  }
  return least;
}
}  // namespace

double QorPrtUsableMemory(bool* oProcess)
{
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when it cannot tell; the machine then sets no bound.
  const double machine = pages > 0 && size > 0 ? double(pages) * double(size) : HUGE_VAL;
  const double process = std::min({Rlimit(RLIMIT_AS), Rlimit(RLIMIT_DATA), CgroupLimit()});
  // True only when a process limit is below the physical memory; the size check uses it to choose
  // its message.
  if (oProcess) *oProcess = process < machine;
  return std::min(machine, process);
}

void QorPrtCheckPatternSize(const QorISpecObject_var& iPattern, QorBody* iTool, long long iCount)
{
  // A count equal to the maximum is still accepted.
  if (iCount > QorPrtMaxPatternInstances)
    RefuseSize(iPattern, "PrtPatternTooMany", {std::to_string(QorPrtMaxPatternInstances)});
  if (!iTool || iCount <= 1) return;
  // About what one boolean of that many copies of the tool takes: some 16 kB per face, edge and vertex of
  // every copy (the kernel's splits, the result and its journal), measured on grids of holes.
  const int cells = iTool->GetNumberOfCells(0) + iTool->GetNumberOfCells(1) + iTool->GetNumberOfCells(2);
  // A tool with 3 faces, 3 edges and 2 vertices has 8 cells, so 1000 copies are put at 131072000
  // bytes, or 125 MB. The product is taken in double to avoid integer overflow.
  const double needed = double(iCount) * double(cells) * 16384.0;
  bool process = false;
  const double usable = QorPrtUsableMemory(&process);
  if (needed <= usable) return;
  // When the machine itself is the bound the message carries only the count; under a process limit
  // it also gives the needed and usable megabytes, rounded up.
  if (!process) RefuseSize(iPattern, "PrtPatternMemory", {std::to_string(iCount)});
  const auto megabytes = [](double iBytes) { return std::to_string(static_cast<long long>(std::ceil(iBytes / 1048576.0))); };
  RefuseSize(iPattern, "PrtPatternProcessMemory", {std::to_string(iCount), megabytes(needed), megabytes(usable)});
}

// Whether a shape feature may be patterned: its CanBePatterned; instances never need the whole body.
class QorMfToPatternExt : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorMfToPatternExt)
public:
  int IsPatternable()
  {
    QorIShapeFeatureProperties_var p(GetImpl());
    // A feature without shape properties counts as not patternable.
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
  // This is the answer QorMfToPatternExt reads, so a pattern cannot itself be the item of another
  // pattern.
  int CanBePatterned() override { return 0; }
  QorISpecObject_var GetItem() { return prt::Item(Self()); }
  HRESULT GetGridCounts(int& n1, int& n2)
  {
    prt::GridCounts(Self(), n1, n2);
    return S_OK;
  }
  // The grid is indexed from 1 and the offsets from 0, so entry (1, 1) is the zero vector. Offsets
  // are counted from the grid's first position, not from the item's, and hold no rotation. The
  // grid is allocated here and not kept.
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
