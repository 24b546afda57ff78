// What a user draws in the sketcher, for the driver's "sketch" line: a sketch on a standard plane or on
// a planar face of a result, its elements in sketch coordinates, closed and put after the part's
// current feature.
#include "QorUIDriver/QorUISession.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecInterfaces.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"

#include <cmath>
#include <memory>
#include <set>

namespace {
// The axis system of a standard plane or of the planar face an access stands for.
bool SketchAxes(QorBaseUnknown* iSupport, const std::string& iPlane, QorMathPoint& oOrigin, QorMathDirection& oH,
                QorMathDirection& oV, std::string& oError)
{
  oOrigin = QorMathPoint(0, 0, 0);
  if (iPlane == "xy") {
    oH = QorMathDirection(1, 0, 0);
    oV = QorMathDirection(0, 1, 0);
    return true;
  }
  if (iPlane == "yz") {
    oH = QorMathDirection(0, 1, 0);
    oV = QorMathDirection(0, 0, 1);
    return true;
  }
  if (iPlane == "zx") {
    oH = QorMathDirection(0, 0, 1);
    oV = QorMathDirection(1, 0, 0);
    return true;
  }
  QorIBRepAccess_var access(iSupport);
  QorListPtr<QorCell> cells;
  if (!access || FAILED(access->GetCells(cells)) || cells.Size() != 1 || !cells[1]) {
    oError = iPlane + " is no face";
    return false;
  }
  auto* face = dynamic_cast<QorFace*>(cells[1]);
  short orientation = 1;
  auto* plane = face ? dynamic_cast<QorPlane*>(face->GetSurface(&orientation)) : nullptr;
  if (!plane) {
    oError = iPlane + " is not a planar face";
    return false;
  }
  plane->GetAxis(oOrigin, oH, oV);
  // The sketch's normal is the face's outer normal: its surface's normal turned by the face's orientation
  // in the body of the result it belongs to (1: the surface's normal points out of the matter), else by
  // its orientation on the surface.
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(access->GetGeometricalElement()));
  QorBody* body = element ? element->GetBody() : nullptr;
  const bool reversed = body && body->Contains(face) ? face->GetOrientation(body) < 0 : orientation < 0;
  if (reversed) oV = QorMathDirection(-oV.GetX(), -oV.GetY(), -oV.GetZ());
  return true;
}

// The arc from the first point through the second to the third (counterclockwise from its start angle
// to its end angle in the sketch); false when the points are aligned.
bool ThreePointArc(const double* p, double& oU, double& oV, double& oR, double& oStart, double& oEnd)
{
  const double ax = p[0], ay = p[1], bx = p[2], by = p[3], cx = p[4], cy = p[5];
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (std::fabs(d) < 1e-12) return false;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  oU = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  oV = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  oR = std::hypot(ax - oU, ay - oV);
  const double start = std::atan2(ay - oV, ax - oU), through = std::atan2(by - oV, bx - oU),
               end = std::atan2(cy - oV, cx - oU);
  auto ccw = [](double from, double to) {
    double a = std::fmod(to - from, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
  };
  // Counterclockwise from the start, the middle point comes before the end: the arc runs start -> end.
  if (ccw(start, through) <= ccw(start, end)) {
    oStart = start;
    oEnd = start + ccw(start, end);
  } else {
    oStart = end;
    oEnd = end + ccw(end, start);
  }
  return true;
}
// "Sketch.N", N the first number no sketch of the container is named with.
std::string FreeName(const QorIContainer_var& iContainer)
{
  std::set<std::string> taken;
  std::unique_ptr<QorListValQorBaseUnknown_var> sketches(iContainer->ListMembers("QorISketch"));
  for (int i = 1; sketches && i <= sketches->Size(); ++i)
    if (QorISpecObject_var s{(*sketches)[i].Ptr()}) taken.insert(s->GetName().ToUtf8());
  for (int n = 1;; ++n)
    if (!taken.count("Sketch." + std::to_string(n))) return "Sketch." + std::to_string(n);
}
}  // namespace

class QorUIMechanicalSketching : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorUIMechanicalSketching)
public:
  HRESULT DrawSketch(QorBaseUnknown* iSupport, const std::string& iPlane,
                     const std::vector<QorUISketchElement>& iElements, std::string& oName, std::string& oError)
  {
    QorISpecObject_var part(GetImpl());
    QorIContainer_var container(part ? part->GetFeatContainer() : nullptr, QorAdopt);
    QorISketchFactory_var factory(static_cast<QorBaseUnknown*>(container));
    if (!factory) {
      oError = "the part makes no sketches";
      return E_FAIL;
    }
    QorMathPoint origin;
    QorMathDirection h(1, 0, 0), v(0, 1, 0);
    if (!SketchAxes(iSupport, iPlane, origin, h, v, oError)) return E_FAIL;
    // What no sketcher draws is refused before the sketch is made.
    for (const QorUISketchElement& e : iElements) {
      const std::vector<double>& x = e.values;
      const size_t count = e.kind == "point" ? 2 : e.kind == "circle" ? 3 : e.kind == "arc" ? 6 : 4;
      if ((e.kind != "line" && e.kind != "rect" && count == 4) || x.size() != count) {
        oError = "no element " + e.kind + " of " + std::to_string(x.size()) + " values";
        return E_FAIL;
      }
      double uc, vc, r, a1, a2;
      const bool degenerate = ((e.kind == "line" || e.kind == "rect") && x[0] == x[2] && x[1] == x[3]) ||
                              (e.kind == "rect" && (x[0] == x[2] || x[1] == x[3])) ||
                              (e.kind == "circle" && !(x[2] > 0)) ||
                              (e.kind == "arc" && !ThreePointArc(x.data(), uc, vc, r, a1, a2));
      if (degenerate) {
        oError = "a degenerate " + e.kind;
        return E_FAIL;
      }
    }
    // A sketch drawn on a face lies on it: the face, made a feature of the part, is its support.
    QorISpecObject_var support;
    if (QorIFeaturize_var face{iPlane == "xy" || iPlane == "yz" || iPlane == "zx" ? nullptr : iSupport}) {
      support = face->Featurize(MfPermanentBody);
      if (support) support->Update(QorIDomain_var());
    }
    QorISpecObject_var sketch = factory->CreateSketch(origin, h, v, support);
    QorISketch_var sk(static_cast<QorBaseUnknown*>(sketch));
    if (!sk) {
      oError = "no sketch made";
      return E_FAIL;
    }
    sk->OpenEdition();
    for (const QorUISketchElement& e : iElements) {
      const std::vector<double>& x = e.values;
      int made = 0;
      if (e.kind == "line") {
        made = sk->CreateLine(x[0], x[1], x[2], x[3]);
      } else if (e.kind == "rect") {
        const double u[4] = {x[0], x[2], x[2], x[0]}, w[4] = {x[1], x[1], x[3], x[3]};
        made = 1;
        for (int i = 0; i < 4 && made; ++i) made = sk->CreateLine(u[i], w[i], u[(i + 1) % 4], w[(i + 1) % 4]);
      } else if (e.kind == "circle") {
        made = sk->CreateCircle(x[0], x[1], x[2]);
      } else if (e.kind == "point") {
        made = sk->CreatePoint(x[0], x[1]);
      } else if (e.kind == "arc") {
        double uc = 0, vc = 0, r = 0, a1 = 0, a2 = 0;
        made = ThreePointArc(x.data(), uc, vc, r, a1, a2) ? sk->CreateArc(uc, vc, r, a1, a2) : 0;
      }
      if (!made) {
        oError = "the sketch refused the " + e.kind;
        if (LifeCycleObject_var life{static_cast<QorBaseUnknown*>(sketch)}) life->remove(0);
        return E_FAIL;
      }
    }
    sk->CreateAutoConstraints(0, 255, 1);
    sk->CloseEdition(0);
    QorIPrtProceduralView_var view(static_cast<QorBaseUnknown*>(sketch));
    if (!view || FAILED(view->Insert(QorISpecObject_var()))) {
      oError = "the sketch cannot be put after the current feature";
      return E_FAIL;
    }
    oName = FreeName(container);
    sketch->SetName(QorUnicodeString(oName.c_str()));
    return S_OK;
  }
};
QOR_IMPLEMENT_CLASS(QorUIMechanicalSketching, QorExtensionAdapter, QorKindDataExtension, "MechanicalPart",
                    "QorUIDriverMech")
QOR_TIE(QorIUISketching, QorUIMechanicalSketching)
