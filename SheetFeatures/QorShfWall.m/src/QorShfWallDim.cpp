// The dimensions a wall shows: its own dimension constraints, and those of the sketches of its profile
// shown on the faces the wall swept from the sketch's elements.
#include "QorShfTools.h"

#include "QorIShfPrism.h"
#include "QorIShmFeature.h"

#include "Kernbase/QorDictionary.h"
#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorSketcherInterfaces/QorDimensions.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"

#include <cmath>
#include <string>
#include <vector>

// Chooses the dimension constraints a wall displays and hands their display objects to the
// solution that asks. GetSolution first builds one list, the wall's own constraints ahead of those
// of its profile's sketches, and keeps the count of own ones so that a position in the list tells
// the origin. One loop then drops what cannot be displayed, sets the elements and adds the display
// object, as the solution's flags ask. For sketch constraints OnTheWall swaps each sketch element
// for its trace on the folded wall, using EdgeOf to find the sketch edge.
class QorShfWallDim : public QorDimVisualizationAdapter {
  QOR_DECLARE_CLASS(QorShfWallDim)
public:
  HRESULT GetSolution(QorDimSolution* ioSolution) override;

private:
  // The first face (or edge) the wall swept from the sketch element; the element itself when none.
  QorBaseUnknown_var OnTheWall(const QorBaseUnknown_var& iElement);
};

QOR_IMPLEMENT_CLASS(QorShfWallDim, QorDimVisualizationAdapter, QorKindCodeExtension, "Wall", "SheetFeatures")
QOR_TIE(QorIDimVisualization, QorShfWallDim)

namespace {
// Compares pointers, so a constraint counts as the wall's own only if it is the very same object.
bool Contains(const QorListValQorBaseUnknown_var& iList, QorBaseUnknown* iObject)
{
  for (int i = 1; i <= iList.Size(); ++i)
    if (iList[i].Ptr() == iObject) return true;
  return false;
}

// The edge of the sketch's result made from a 2D element (named after the element's first identifier).
QorCell* EdgeOf(const QorBaseUnknown_var& iElement)
{
  QorI2DWFGeometry_var geometry(iElement.Ptr());
  if (!geometry) return nullptr;
  QorISpecObject_var sketch = geometry->GetSketch();
  QorBody* body = sketch ? QorMfGetResultBody(sketch) : nullptr;
  QorBrpScope* scope = sketch ? QorMfFindScopeOf(static_cast<QorBaseUnknown*>(sketch)) : nullptr;
  if (!body || !scope) return nullptr;
  int id = geometry->GetElementId();
  QorI2DGeomReport_var report(iElement.Ptr());
  QorRawCollint identifiers;
  // The reported identifier takes precedence over the element id, since edges are named after it;
  // the id serves only when the report is absent, fails or is empty.
  if (report && SUCCEEDED(report->GetIdentifiers(identifiers)) && identifiers.Size() > 0) id = identifiers[1];
  // For a sketch numbered 12 and an element whose first identifier is 5, the name sought is
  // "S12:E5".
  const std::string name =
      "S" + std::to_string(QorMfGetDiezele(static_cast<QorBaseUnknown*>(sketch))) + ":E" + std::to_string(id);
  QorListPtrQorCell edges;
  body->GetAllCells(edges, 1);
  for (QorCell* edge : edges)
    for (const std::string& identity : scope->GetIdentities(edge))
      if (identity == name) return edge;
  return nullptr;
}
}  // namespace

QorBaseUnknown_var QorShfWallDim::OnTheWall(const QorBaseUnknown_var& iElement)
{
  if (!iElement) return iElement;
  try {
    QorCell* edge = EdgeOf(iElement);
    QorIShmFeature_var wall(GetImpl());
    QorISpecObject_var folded;
    if (wall) wall->GetComponent(QorShmViewFolded, folded);
    if (!edge || !folded) return iElement;
    // The wall's shape build records its sketch input under this same key, which is what lets a
    // sketch edge be traced to what was swept from it.
    const QorListValQorBaseUnknown_var decoded = QorBRepDecode(folded, MfKeyExtrudedFrom(), edge, folded);
    if (decoded.Size() > 0) return decoded[1];
  } catch (QorError* error) {
    // A failed lookup is not passed on: the dimension falls back to the sketch element.
    error->Flush();
  }
  return iElement;
}

HRESULT QorShfWallDim::GetSolution(QorDimSolution* ioSolution)
{
  if (!ioSolution) return E_FAIL;
  const QorListValQorBaseUnknown_var own = ListDimConstraints();
  QorListValQorBaseUnknown_var constraints;
  int ownCount = 0;
  if (ioSolution->GetConstraint()) {
    constraints.Append(ioSolution->GetConstraint());
    // A single requested constraint gives a list of one, so the count of own ones is 1 or 0 and
    // the origin test in the loop still holds.
    ownCount = Contains(own, ioSolution->GetConstraint().Ptr()) ? 1 : 0;
  } else {
    constraints = own;
    ownCount = own.Size();
    QorIShfPrism_var prism(GetImpl());
    QorISpecObject_var profileFeature;
    if (prism) prism->GetProfile(profileFeature);
    QorIPrtProfile_var profile(static_cast<QorBaseUnknown*>(profileFeature));
    for (int i = 1; profile && i <= profile->GetElementCount(); ++i) {
      QorISpecObject_var element = profile->GetElement(i);
      if (!QorISketch_var(static_cast<QorBaseUnknown*>(element))) continue;
      QorINewDescendants_var descendants(static_cast<QorBaseUnknown*>(element));
      QorListValQorBaseUnknown_var* listed = descendants ? descendants->ListChildren("QorIDimCst") : nullptr;
      if (listed) constraints.Append(*listed);
      // The list returned by ListChildren is released here once its items are copied; it may be
      // null, which delete accepts.
      delete listed;
    }
  }

  QorDimContext* context = ioSolution->GetContext();
  std::vector<QorMathPlane> supports;
  if (context) context->GetSupports(supports);
  const QorIContainer_var container = context ? context->GetContainer() : QorIContainer_var();
  double direction[3] = {1, 0, 0};
  QorIShfPrism_var prism(GetImpl());
  if (prism) prism->GetDirection(direction);

  for (int j = 1; j <= constraints.Size(); ++j) {
    QorIDimCst_var constraint(constraints[j].Ptr());
    if (!constraint) continue;
    QorDimMath* math = constraint->GetDimMath();
    int type = 0;
    try {
      type = constraint->GetType();
    } catch (QorError* error) {
      error->Flush();
      type = 0;
    }
    if (!math || !QorDimIsDisplayable(type)) continue;
    // With 3 own constraints and 2 from sketches, j from 1 to 3 is the wall's and j of 4 or 5 is a
    // sketch's.
    const bool fromSketch = j > ownCount;
    if (ioSolution->GetFlags() & QorDimSolution::M_ELEMENTS) {
      QorBaseUnknown_var e[3];
      constraint->GetElements(container, e[0], e[1], e[2]);
      if (fromSketch)
        for (QorBaseUnknown_var& element : e) element = OnTheWall(element);
      math->SetElements(constraints[j], e[0], e[1], e[2]);
    }
    if (ioSolution->GetFlags() & QorDimSolution::M_DIMMATH) {
      for (const QorMathPlane& plane : supports) {
        const QorMathDirection n = plane.GetNormal();
        const double dot = n.GetX() * direction[0] + n.GetY() * direction[1] + n.GetZ() * direction[2];
        // An own constraint goes only with planes that hold the wall's direction: for direction
        // (1,0,0), a normal (0,0,1) gives 0 and passes, a normal (1,0,0) gives 1 and does not.
        if (fromSketch || std::fabs(dot) < 1e-9) ioSolution->AddDimMath(math);
      }
    } else {
      ioSolution->AddDimMath(math);
    }
  }
  return S_OK;
}
