// Display of prisms (one prism body per positive contour) and of rectangle contours (four lines).
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorError.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorTrace.h"
#include "QorIRouContour.h"
#include "QorIRouPlaneConnector.h"
#include "QorIRouPrism.h"
#include "QorIRouRectangle.h"
#include "QorProductStructure/QorProductStructure.h"
#include "QorRouPrismRep.h"
#include "QorRouPrismPlanes.h"
#include "QorRouVisExtensions.h"
#include "QorVisualization/Qor3DRep.h"
#include "QorVisualization/QorIVisu.h"

#include <algorithm>
#include <string>

namespace {
// Builds display bodies for prisms and outlines for rectangles. Both BuildRep methods start from
// the bag made by the base view, clear _reps, add children to the bag and note the ones they
// create in _reps. The prism shows the shape its product already has, or else one QorRouPrismRep
// per usable positive contour between two limit planes. The rectangle adds four lines, and its
// SetGraphicAttribut colours what BuildRep noted, so it relies on BuildRep having run. An error is
// flushed and traced, and the bag comes back with what it held so far.
QorTrace traceDisplay1("RoutableDisplay1", "RoutableDisplay1 Trace ", 0, "STDERR", 1024);
QorTrace traceDisplay2("RoutableDisplay2", "RoutableDisplay2 Trace ", 0, "STDERR", 1024);
QorTrace traceDisplay3("RoutableDisplay3", "RoutableDisplay3 Trace ", 0, "STDERR", 1024);

void Keep(std::vector<QorRep*>& ioReps, QorRep* iRep)
{
  if (std::find(ioReps.begin(), ioReps.end(), iRep) == ioReps.end()) ioReps.push_back(iRep);
}
}  // namespace

QOR_IMPLEMENT_CLASS(QorRouPrismVis, QorAsmPart3DView, QorKindDataExtension, "RoutablePrism", "QorRoutable")
QOR_TIE(QorI3DGeoVisu, QorRouPrismVis)
QOR_IMPLEMENT_CLASS(QorRouRectangleVis, QorAsmPart3DView, QorKindDataExtension, "RoutableRectangle", "QorRoutable")
QOR_TIE(QorI3DGeoVisu, QorRouRectangleVis)

QorRouPrismVis::QorRouPrismVis() {}
QorRouPrismVis::~QorRouPrismVis() {}

double QorRouPrismVis::GetThicknessForFlatVisualization() { return 1.0; }

QorRep* QorRouPrismVis::BuildRep()
{
  auto* bag = static_cast<Qor3DBagRep*>(QorAsmPart3DView::BuildRep());
  _reps.clear();
  try {
    // A prism product with a shape of its own shows that shape.
    QorIProductInSession_var loaded(GetImpl());
    QorBaseUnknown_var shape = loaded ? loaded->GetGraphicRepresentation() : QorBaseUnknown_var();
    // A shape ends the build even when it yields no representation, so contours are not mixed with
    // it.
    if (shape) {
      QorI3DGeoVisu_var visu(shape.Ptr());
      if (QorRep* rep = visu ? visu->GetRep() : nullptr) bag->AddChild(rep);
      return bag;
    }
    QorIRouPrism_var prism(GetImpl());
    if (!prism) return bag;
    QorListValQorIRouContour_var contours;
    prism->GetPositiveContours(contours);
    if (contours.Size() == 0) return bag;

    // The section plane is z = 0 with u along x and v along y, so a vertex's (u, v) are its x and
    // y, and the extrusion runs along +z.
    const QorMathPlane section(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0));
    const QorMathVector extrusion(0, 0, 1);
    QorMathPlane bottom, top;
    if (FAILED(QorRouGetPrismPlanes(prism, bottom, top))) return bag;
    QorRouPrismVisuMode mode = QorRouPrismVisuSolid;
    prism->GetVisuMode(mode);
    if (mode == QorRouPrismVisuFlat) {
      // A thickness of 1.0 puts the two planes at z = -0.5 and z = 0.5 in place of the prism's own
      // limits.
      const double h = GetThicknessForFlatVisualization() * 0.5;
      bottom.SetOrigin(QorMathPoint(0, 0, -h));
      top.SetOrigin(QorMathPoint(0, 0, h));
    }
    const QorIMovable_var axis(GetImpl());
    for (int c = 1; c <= contours.Size(); ++c) {
      QorListValQorMathPoint vertices;
      // Fewer than three vertices enclose no area, and one unusable contour does not stop the
      // others.
      if (!contours[c] || FAILED(contours[c]->GetVertices(axis, vertices)) || vertices.Size() < 3) continue;
      const int n = vertices.Size();
      std::vector<QorMathPoint> points;
      for (int i = 1; i <= n; ++i) points.push_back(vertices[i]);
      // Neighbouring edges share their ends, so a square has 4 edges of 2 points each but just 4
      // points.
      std::vector<int> perEdge(size_t(n), 2);
      const int edges[1] = {n};
      auto* rep = new QorRouPrismRep(section, 1, edges, n, n, perEdge.data(), points.data(), extrusion, bottom, top,
                                     1, 1);
      // The rep holds pointers into edges, perEdge and points, which end with this pass of the
      // loop, so Create has to run here.
      rep->Create();
      bag->AddChild(rep);
      Keep(_reps, rep);
      QorGraphicAttributeSet& own = rep->GetGraphicAttributeSet();
      if (mode == QorRouPrismVisuFlat) {
        // Clears bits 4 and 5 of the first word; the solid branch sets both, so the trace below
        // shows 0 or 3.
        own.SetFirstWord(own.GetFirstWord() & ~0x30u);
        for (int f = 0; f < rep->GetGeomFaceCount(); ++f) rep->GetGeomFaceAttributes(f)->SetType(QorGraphicAttributeSet::TypeSkin);
      } else {
        own.SetFirstWord(own.GetFirstWord() | 0x30u);
        for (int f = 0; f < rep->GetGeomFaceCount(); ++f) {
          QorGraphicAttributeSet* a = rep->GetGeomFaceAttributes(f);
          a->SetFirstWord(a->GetFirstWord() | 0x80u);
          // A low byte of 255 is replaced and the other bits stay: 0x12ff becomes 0x12b3.
          if ((a->GetSecondWord() & 0xffu) == 255u) a->SetSecondWord((a->GetSecondWord() & ~0xffu) | 0xb3u);
        }
      }
      if (traceDisplay3.IsActive(3))
        traceDisplay3.TraPrint(3, "TypeSurfacic= " + std::to_string((own.GetFirstWord() >> 4) & 3u));
    }
  } catch (QorError* e) {
    e->Flush();
    traceDisplay1.TraPrint(1, "    CANCELLED ERROR IN:  QorRouPrismVis:BuildRep");
  }
  return bag;
}

QorRouRectangleVis::QorRouRectangleVis() {}
QorRouRectangleVis::~QorRouRectangleVis() {}

QorRep* QorRouRectangleVis::BuildRep()
{
  auto* bag = static_cast<Qor3DBagRep*>(QorAsmPart3DView::BuildRep());
  _reps.clear();
  try {
    QorIRouRectangle_var rectangle(GetImpl());
    double x = 0.0, y = 0.0;
    if (!rectangle || FAILED(rectangle->GetDimensions(x, y))) return bag;
    // The first corner is repeated so that line i can run from corner i to i + 1 and the fourth
    // line closes the outline: for 4 by 2, from (0, 2) back to (0, 0).
    const QorMathPointf corners[5] = {{0, 0, 0}, {float(x), 0, 0}, {float(x), float(y), 0}, {0, float(y), 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
      auto* line = new Qor3DLineRep(corners[i], corners[i + 1]);
      bag->AddChild(line);
      Keep(_reps, line);
    }
  } catch (QorError* e) {
    e->Flush();
    traceDisplay1.TraPrint(1, "    CANCELLED ERROR IN:  QorRouRectangleVis:BuildRep");
  }
  return bag;
}

void QorRouRectangleVis::SetGraphicAttribut()
{
  QorAsmPart3DView::SetGraphicAttribut();
  QorIAsmGraphicProperties_var props(GetImpl());
  int r = 0, g = 0, b = 0;
  if (!props || FAILED(props->GetColor(r, g, b))) return;
  for (QorRep* line : _reps) {
    line->SetColorRGBA(r, g, b, 255);
    line->SetColor(255);
    line->SetInheritanceMode(4);
  }
}
