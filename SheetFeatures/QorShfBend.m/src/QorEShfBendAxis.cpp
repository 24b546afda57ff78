// The bend's axis as a bounded line, where the bend lies in the folded part or, for the request
// "Unfolded", in the flattened part; and the bend's copy/paste rules: a bend is never copied.
#include "QorShfInternal.h"
#include "QorShfTools.h"

#include "QorEShmCCP.h"
#include "QorIBend.h"
#include "QorISheetMetalParameters.h"
#include "QorIShfPrism.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfo.h"
#include "QorIShmMapTransfoRig.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShmTraces.h"

#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorImplementationAdapter.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorSketcherInterfaces/QorSketcher.h"

// Answers through QorIGenFeatureRequest for the late type "Bend". S_OK does not promise an axis:
// without a body, vertices, a positive extent or, for "Unfolded", a transformation, the list is
// left as it came. Lines are allocated with new and appended, and are not deleted here.
class QorEShfBendAxis : public QorExtensionAdapter {
  QOR_DECLARE_CLASS(QorEShfBendAxis)
public:
  virtual HRESULT GetAdditionalAxis(const QorUnicodeString& iRequest, QorListPtr<QorMathLine>& oAxes);
};

QOR_IMPLEMENT_CLASS(QorEShfBendAxis, QorExtensionAdapter, QorKindCodeExtension, "Bend", "SheetFeatures")
QOR_TIE(QorIGenFeatureRequest, QorEShfBendAxis)

namespace {
const QorUnicodeString& Unfolded()
{
  static const QorUnicodeString name("Unfolded");
  return name;
}

// Gives null when the bend's component 0 is not a geometrical element, which the caller treats as
// having no axis.
QorBody* FoldedBody(const QorISpecObject_var& iBend)
{
  QorIGeometricalElement_var element(static_cast<QorBaseUnknown*>(QorShfComponent(iBend, 0)));
  return element ? element->GetBody() : nullptr;
}

// The transformation that carries the first wall into the flattened part.
QorIShmMapTransfo_var FirstWallTransfo(const QorISpecObject_var& iBend, const QorISpecObject_var& iWall)
{
  // The bend's own map requirements are asked first, and QorShfTools only when they yield nothing.
  // With an empty wall neither is asked, and the empty result makes the caller stop without an
  // axis.
  QorIShmMapTransfo_var transfo;
  QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(iBend));
  QorIShmMapListTransfo_var list;
  if (requirements && iWall) requirements->GetListTransfo(iWall, list);
  if (list) list->GetTransfo(iWall, transfo);
  if (!transfo && iWall) QorShfTools::GetTransfo(iBend, iWall, transfo);
  return transfo;
}
}  // namespace

// The extent along the axis comes from every vertex of the folded result projected on the axis, so an
// oblique axis is sized by the body itself, not by a box around it.
HRESULT QorEShfBendAxis::GetAdditionalAxis(const QorUnicodeString& iRequest, QorListPtr<QorMathLine>& oAxes)
{
  QorISpecObject_var bend(GetImpl());
  QorBody* body = FoldedBody(bend);
  if (!body) return S_OK;
  QorListPtrQorCell vertices;
  // Dimension 0 selects the vertices, which is what permits the cast to QorVertex in the loop
  // below.
  body->GetAllCells(vertices, 0);
  if (vertices.Size() == 0) return S_OK;

  QorIBend_var data(static_cast<QorBaseUnknown*>(bend));
  QorMathAxis axis;
  if (data) data->GetBendAxis(axis);
  const QorMathVector z = axis.GetThirdDirection().GetVector();
  double low = 0, high = 0;
  // The list counts from 1, and the first vertex sets both bounds. With projections 4 and 9 this
  // gives low 4 and length 5; starting from the zeros alone would give low 0 and length 9.
  for (int i = 1; i <= vertices.Size(); ++i) {
    const double g = (static_cast<QorVertex*>(vertices[i])->GetMathPoint() - axis.GetOrigin()).Dot(z);
    if (i == 1 || g < low) low = g;
    if (i == 1 || g > high) high = g;
  }
  const double length = high - low;
  // Moved to the low end of the body, since the axis origin may lie elsewhere along the axis. The
  // line then runs from here over the full length.
  QorMathPoint origin = axis.GetOrigin() + low * z;

  // Any request other than "Unfolded" gets the folded axis. A zero length adds no line, as it
  // would have no extent.
  if (!(iRequest == Unfolded())) {
    if (length > 0) oAxes.Append(new QorMathLine(origin, origin + length * z));
    return S_OK;
  }

  double bendLength = 0;
  QorISpecObject_var wall;
  if (data) {
    data->GetBendLength(bendLength);
    data->GetWall1(wall);
  }
  QorIShmMapTransfo_var transfo = FirstWallTransfo(bend, wall);
  if (!transfo) return S_OK;
  // Starts as the identity: nine values for the axes, then a zero translation. If the
  // transformation has no rigid form, the axis therefore keeps its folded position.
  double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  QorIShmMapTransfoRig_var rigid(static_cast<QorBaseUnknown*>(transfo));
  if (rigid) rigid->GetMatrix(m);
  QorMathAxis placed(origin, axis.GetFirstDirection(), axis.GetSecondDirection(), axis.GetThirdDirection());
  placed = QorMathTransformation(m) * placed;
  // Shifts the start by half the bend length along the second direction, so a bend length of 6
  // moves it by 3. The direction is taken after the transformation, so the shift follows the
  // flattened part.
  QorMathPoint o = placed.GetOrigin() + (bendLength / 2) * placed.GetSecondDirection().GetVector();

  // Onto the reference wall's sketch plane.
  QorISheetMetalParameters_var parameters(static_cast<QorBaseUnknown*>(QorShfTools::GetShePartService(bend)));
  QorISpecObject_var reference, sketchFeature;
  if (parameters) parameters->GetReferenceFeature(reference);
  QorIShfPrism_var prism(static_cast<QorBaseUnknown*>(reference));
  if (prism) prism->GetSketch(sketchFeature);
  QorISketch_var sketch(static_cast<QorBaseUnknown*>(sketchFeature));
  if (sketch) {
    QorMathPoint so;
    QorMathDirection h, v;
    sketch->GetAbsoluteAxis(so, h, v);
    // Only the start point is projected. The direction and length still come from the placed axis,
    // so the line is not shortened by the projection.
    o = QorMathPlane(so, h, v).Projection(o);
  }
  const QorMathVector dz = placed.GetThirdDirection().GetVector();
  if (length > 0) oAxes.Append(new QorMathLine(o, o + length * dz));
  return S_OK;
}

// ---------------------------------------------------------------------------------------------------

class QorEShfBendCCP : public QorEShmCCP {
  QOR_DECLARE_CLASS(QorEShfBendCCP)
public:
  int CanBeCopied() override;
  HRESULT CanBeCopied(const QorListValQorBaseUnknown_var& iObjects, int& oAnswer, QorUnicodeString& oMessage) override;
};

QOR_IMPLEMENT_CLASS(QorEShfBendCCP, QorEShmCCP, QorKindDataExtension, "Bend", "SheetFeatures")
QOR_TIE(QorIMechanicalCCP, QorEShfBendCCP)
QOR_TIE(QorICCPable, QorEShfBendCCP)

int QorEShfBendCCP::CanBeCopied() { return 0; }

// The refusal travels in oAnswer, not in the HRESULT: callers get S_OK with 0 and an empty
// message. The objects passed in are ignored, so the answer is the same for every selection.
HRESULT QorEShfBendCCP::CanBeCopied(const QorListValQorBaseUnknown_var&, int& oAnswer, QorUnicodeString& oMessage)
{
  oMessage = QorUnicodeString();
  oAnswer = 0;
  return S_OK;
}
