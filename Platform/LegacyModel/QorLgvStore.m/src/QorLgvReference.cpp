// Points, lines and planes of reference elements: the checks of their data and the geometry objects bound
// elements answer for them.
#include "LegacyModel/LgvStore.h"
#include "LegacyModel/QorLgvBinding.h"

#include <cstring>

#include "Kernbase/QorError.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathPlane.h"

namespace {

QorMathPoint Point(const std::array<double, 3>& c) { return QorMathPoint(c[0], c[1], c[2]); }
QorMathDirection Direction(const std::array<double, 3>& c) { return QorMathDirection(c[0], c[1], c[2]); }

// The mathematical plane of a plane's data; raises for a null or parallel direction.
QorMathPlane Plane(const Lgv::ReferenceGeometry& g)
{
  return QorMathPlane(Point(g.origin), Direction(g.first), Direction(g.second));
}

}  // namespace

namespace Lgv {

// An empty result means the data is usable; otherwise the text says why not. Points need type 1,
// lines and planes type 2.
std::string CheckReference(const ReferenceGeometry& g, int32_t type)
{
  if (g.kind == ReferenceGeometry::Point) return type == 1 ? "" : "a reference point belongs to an element of type 1";
  if (g.kind != ReferenceGeometry::Line && g.kind != ReferenceGeometry::Plane) return "unknown reference geometry";
  if (type != 2) return "a reference line or plane belongs to an element of type 2";
  // The objects are built only to see whether their constructors raise, and are then discarded.
  // The raised error is flushed and replaced by a message.
  try {
    if (g.kind == ReferenceGeometry::Line)
      Direction(g.first);
    else
      Plane(g);
  } catch (QorError* e) {
    e->Flush();
    return g.kind == ReferenceGeometry::Line ? "a reference line without direction"
                                             : "a reference plane of null or parallel directions";
  }
  return "";
}

}  // namespace Lgv

QorImplementationOrvex::~QorImplementationOrvex()
{
  if (geometry_) geometry_->Release();
}

// The name must not be null. The geometry is built on the first matching request and cached, so
// later calls no longer consult the model and do not see changes to its reference data. The
// returned pointer is borrowed.
QorBaseUnknown* QorImplementationOrvex::ReferenceGeometry(const char* interfaceName)
{
  static const char* const kNames[] = {nullptr, "QorPoint", "QorLine", "QorPlane"};
  if (!geometry_) {
    Lgv::Model* m = Lgv::Session::Get().FindModel(slot_);
    const Lgv::Element* e = m ? m->Find(element_) : nullptr;
    // Running the check again keeps null or parallel directions from raising in the construction
    // below.
    if (!e || !e->reference || !Lgv::CheckReference(*e->reference, e->type).empty()) return nullptr;
    const Lgv::ReferenceGeometry& g = *e->reference;
    // Compared before anything is built, so asking a line for "QorPlane" creates neither geometry
    // nor factory.
    if (std::strcmp(interfaceName, kNames[g.kind]) != 0) return nullptr;
    // One factory serves all bound elements of the model. It is created on first need and released
    // by ~Model.
    if (!m->geometry) m->geometry = new QorGeoFactory();
    QorGeometry* made = nullptr;
    if (g.kind == Lgv::ReferenceGeometry::Point)
      made = m->geometry->CreateCartesianPoint(Point(g.origin));
    else if (g.kind == Lgv::ReferenceGeometry::Line)
      made = m->geometry->CreateLine(Point(g.origin), Direction(g.first));
    else
      made = m->geometry->CreatePlane(Plane(g));
    if (!made) return nullptr;
    // This reference belongs to the bound object and is the one its destructor drops.
    made->AddRef();
    geometry_ = made;
  }
  // The cached object's class decides the answer, because a later call may ask for another name
  // than the one that built it. A cached line asked for "QorPoint" gives null.
  bool answers = std::strcmp(interfaceName, "QorPoint") == 0   ? dynamic_cast<QorPoint*>(geometry_) != nullptr
                 : std::strcmp(interfaceName, "QorLine") == 0  ? dynamic_cast<QorLine*>(geometry_) != nullptr
                 : std::strcmp(interfaceName, "QorPlane") == 0 ? dynamic_cast<QorPlane*>(geometry_) != nullptr
                                                               : false;
  return answers ? geometry_ : nullptr;
}
