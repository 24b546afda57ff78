// 2D representations.
#include "QorVisualization/Qor2DRep.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "Kernbase/QorUnicodeString.h"
#include "QorVisCollector.h"

#include <algorithm>

// Holds the 2D representations and feeds their content to a collector. Each Collect stops if Enter
// refuses the representation and otherwise closes with Leave. Bags and planes push a placement
// around their children and pop it before leaving. Bounds come from the same path: unless a box
// was stored, GetBoundingElement collects into a temporary collector and reads its limits.
QOR_IMPLEMENT_CLASS(Qor2DRep, QorRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS(Qor2DBagRep, Qor2DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor2DPolygonRep, Qor2DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor2DAnnotationTextRep, Qor2DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor2DAnnotationRep, Qor2DRep, QorKindClass, "QorNull", "QorVisualization")
QOR_IMPLEMENT_CLASS_NOCREATE(Qor2DTo3DRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")

void Qor2DBoundingBox::Add(float iX, float iY)
{
  // The first point sets all four limits, since those of an invalid box must not enter the
  // comparisons. They are stored as x minimum, x maximum, y minimum, y maximum.
  if (!IsValid()) {
    _p[0] = _p[1] = iX;
    _p[2] = _p[3] = iY;
    return;
  }
  _p[0] = std::min(_p[0], iX);
  _p[1] = std::max(_p[1], iX);
  _p[2] = std::min(_p[2], iY);
  _p[3] = std::max(_p[3], iY);
}

void Qor2DBoundingBox::Add(const Qor2DBoundingBox& iBox)
{
  // An invalid box adds nothing; its corners would otherwise stretch this one.
  if (!iBox.IsValid()) return;
  Add(iBox._p[0], iBox._p[2]);
  Add(iBox._p[1], iBox._p[3]);
}

Qor2DRep::Qor2DRep() {}
Qor2DRep::~Qor2DRep() {}

Qor2DBoundingBox Qor2DRep::GetBoundingElement() const
{
  // A stored box wins, and the content is then not looked at.
  if (_hasBox) return _box;
  // The content's box, before this representation's own matrix (bags).
  QorVisCollector c;
  // Collecting the bag itself would push its matrix, so its children are collected one by one
  // instead.
  if (const auto* bag = dynamic_cast<const Qor2DBagRep*>(this); bag && bag->HasMatrix()) {
    // This path skips the bag's own Enter, so its hidden state has to be tested here. Children are
    // numbered from 1.
    if (!IsHidden())
      for (int i = 1; i <= GetChildCount(); ++i) c.Add(GetChild(i));
  } else {
    c.Add(this);
  }
  Qor2DBoundingBox box;
  // Content without bounds leaves the box as constructed.
  if (c.hasBounds) {
    box.Add(float(c.bmin[0]), float(c.bmin[1]));
    box.Add(float(c.bmax[0]), float(c.bmax[1]));
  }
  return box;
}

// Bag.
Qor2DBagRep::Qor2DBagRep() {}
Qor2DBagRep::~Qor2DBagRep() {}
int Qor2DBagRep::AddChild(QorRep* iChild) { return AttachChild(iChild); }
int Qor2DBagRep::RemoveChild(QorRep* iChild) { return DetachChild(iChild); }

void Qor2DBagRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  // The push and the pop hang on the same condition, which keeps the placements balanced for
  // whatever is collected next.
  if (_hasMatrix) ioCollector.PushMatrix(_matrix);
  CollectChildren(ioCollector);
  if (_hasMatrix) ioCollector.PopPlacement();
  ioCollector.Leave();
}

// Polygon.
Qor2DPolygonRep::Qor2DPolygonRep(const float* iPoints, int iPointCount, int iMode) : _mode(iMode)
{
  // Two floats per point are copied, so the caller's array is not needed afterwards. A null array
  // or a count below 1 gives an empty polygon.
  if (iPoints && iPointCount > 0) _pts.assign(iPoints, iPoints + 2L * iPointCount);
}
Qor2DPolygonRep::~Qor2DPolygonRep() {}

void Qor2DPolygonRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  std::size_t n = _pts.size() / 2;
  std::vector<double> xyz;
  xyz.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) xyz.insert(xyz.end(), {_pts[2 * i], _pts[2 * i + 1], 0.0});
  // Every triangle of the fan starts at point 0: five points give (0,1,2), (0,2,3) and (0,3,4).
  // Fewer than three points leave only the outline.
  if (_mode == 2 && n >= 3) {
    // Filled: a fan (convex outlines), then the outline.
    for (std::size_t i = 1; i + 1 < n; ++i) ioCollector.Triangle(&xyz[0], &xyz[3 * i], &xyz[3 * i + 3], nullptr, false);
  }
  // Mode 1 is the open line; other modes close the outline.
  ioCollector.Polyline(xyz, _mode != 1, nullptr);
  ioCollector.Leave();
}

// Annotation text.
Qor2DAnnotationTextRep::Qor2DAnnotationTextRep(const float iPosition[2], const QorUnicodeString& iText, int iAnchor,
                                               float iSize, int, const void*, const void*)
    : _pos(iPosition[0], iPosition[1]), _text(iText.CastToCharPtr()), _anchor(iAnchor), _size(iSize)
{
}

// A null text is stored as an empty one.
Qor2DAnnotationTextRep::Qor2DAnnotationTextRep(const QorMathPoint2Df& iPosition, const char* iText, int iAnchor,
                                               float iSize, int, const void*, const void*)
    : _pos(iPosition), _text(iText ? iText : ""), _anchor(iAnchor), _size(iSize)
{
}

Qor2DAnnotationTextRep::~Qor2DAnnotationTextRep() {}

Qor2DBoundingBox Qor2DAnnotationTextRep::GetTextBox() const
{
  double fx, fy;
  QorVisAnchorOffsets(_anchor, fx, fy);
  double w = QorVisTextWidth(_text, _size);
  // Here y points up, so the anchor's share of the height is subtracted: size 10 at y = 100 with
  // fy = 0.5 spans 95 to 105.
  float x0 = float(_pos.x - fx * w), y0 = float(_pos.y - fy * _size);
  return Qor2DBoundingBox(x0, x0 + float(w), y0, y0 + _size);
}

void Qor2DAnnotationTextRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  double p[3] = {_pos.x, _pos.y, 0.0};
  // The height is given in model units, so the text grows and shrinks with the view. A size of
  // zero or less draws nothing.
  if (_size > 0.0f) ioCollector.Text(p, _text, _anchor, 0, _size, nullptr);
  ioCollector.Leave();
}

// Annotation of a legacy element.
namespace
{
// One drawer shared by all annotations; null means that none is called.
QorLegacyAnnotationDrawer gDrawer = nullptr;
}

// A change affects only annotations constructed later, because the drawer is called from the
// constructor.
void Qor2DAnnotationRep::SetLegacyDrawer(QorLegacyAnnotationDrawer iDrawer) { gDrawer = iDrawer; }
QorLegacyAnnotationDrawer Qor2DAnnotationRep::GetLegacyDrawer() { return gDrawer; }

Qor2DAnnotationRep::Qor2DAnnotationRep(const QorModelIdentificator& iIdent, int iElement, int iContext,
                                       const Qor3x3Matrix* iMatrix, int)
    : _block(new Qor2DBagRep), _element(iElement), _context(iContext)
{
  if (iIdent.IsSet()) SetModelIdentificator(iIdent);
  if (iMatrix) _block->SetMatrix(*iMatrix);
  // The block is attached with its matrix before the drawer runs, so the drawer receives an
  // annotation whose block is ready to be filled.
  AttachChild(_block); // owned: the annotation destroys it when it goes
  if (gDrawer) gDrawer(this, iElement, iContext);
}

Qor2DAnnotationRep::~Qor2DAnnotationRep() {}

void Qor2DAnnotationRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  CollectChildren(ioCollector);
  ioCollector.Leave();
}

// 2D in 3D.
Qor2DTo3DRep::Qor2DTo3DRep(const QorMathPointf& iOrigin, const QorMathDirectionf& iFirst, const QorMathDirectionf& iSecond)
    : _o(iOrigin), _d1(iFirst), _d2(iSecond)
{
}

// The plane is set before the child is attached; the outcome of AddChild is not reported to the
// caller.
Qor2DTo3DRep::Qor2DTo3DRep(QorRep* i2DRep, const QorMathPointf& iOrigin, const QorMathDirectionf& iFirst,
                           const QorMathDirectionf& iSecond)
    : _o(iOrigin), _d1(iFirst), _d2(iSecond)
{
  AddChild(i2DRep);
}

Qor2DTo3DRep::~Qor2DTo3DRep() {}
int Qor2DTo3DRep::AddChild(QorRep* i2DRep) { return AttachChild(i2DRep); }
int Qor2DTo3DRep::RemoveChild(QorRep* i2DRep) { return DetachChild(i2DRep); }

void Qor2DTo3DRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  // The children keep their 2D coordinates and are placed in space by the origin and the two
  // directions, until the pop below.
  ioCollector.PushPlane(_o, _d1, _d2);
  CollectChildren(ioCollector);
  ioCollector.PopPlacement();
  ioCollector.Leave();
}
