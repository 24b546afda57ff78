// Moves the axis system of the selected area to the centre of its contours; the contours that move with the
// area are put back where they were. An area whose contours enclose nothing has no centre and stays.
#include "Kernbase/QorImplementationAdapter.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantitf/QorILayoutArea.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorApplicationFrame/QorFrmEditor.h"
#include "QorDialogEngine/QorCommand.h"
#include "QorArrCenterAreaAxis.h"
#include "QorIRouContour.h"
#include "QorIRouProduct.h"

#include <cmath>
#include <vector>

// Recentres a layout area on its contours without shifting the contours themselves. The command
// reads the first selected object in its constructor, passes it on if it is a layout area, and
// then asks for its own destruction. The function works in three steps whose order matters: it
// reads the new centre and the positions of the contours that follow the area, moves the area,
// then writes those positions back. For example, an area at x 0 with its centre at 500 carries a
// contour from 200 to 700, and the last step returns it to 200.
void QorArrCenterAreaAxis(const QorILayoutArea_var& iArea)
{
  if (!iArea) return;
  QorIProduct_var areaProduct(static_cast<QorBaseUnknown*>(iArea));
  QorIProduct_var father(areaProduct ? areaProduct->GetFatherProduct() : nullptr, QorAdopt);
  QorIMovable_var f(static_cast<QorBaseUnknown*>(father));
  QorIMovable_var a(static_cast<QorBaseUnknown*>(iArea));
  if (!a) return;
  QorMathPoint centre(0, 0, 0);
  double size = 0;
  if (FAILED(iArea->GetAreaCenterAndSize(f, centre, size))) return;
  // Written as a negated test so that a size of NaN is refused too.
  if (!(size > 0) || !std::isfinite(centre.GetX()) || !std::isfinite(centre.GetY()) || !std::isfinite(centre.GetZ())) return;
  QorMathTransformation p;
  int context = 0;
  if (FAILED(a->GetPosition(p, f, context, 1))) return;
  // p holds the area's present position, read relative to f; only its vector is replaced, so the
  // axis keeps its directions.
  p.SetVector(QorMathVector(centre.GetX(), centre.GetY(), centre.GetZ()));
  QorListValQorIRouContour_var contours;
  iArea->GetPositiveContours(contours);
  QorISpecObject_var feature(static_cast<QorBaseUnknown*>(iArea));
  QorISpecObject_var featureFather(feature ? feature->GetFather() : nullptr, QorAdopt);
  // The frame the contours are kept in: the father of the area's feature, else the area's father product.
  QorIMovable_var r(static_cast<QorBaseUnknown*>(featureFather));
  if (!r) r = f;
  std::vector<std::pair<int, QorMathTransformation>> saved;
  if (r)
    for (int i = 1; i <= contours.Size(); ++i) {
      int flag = 0;
      QorIArrProduct_var contour(static_cast<QorBaseUnknown*>(contours[i]));
      QorIMovable_var m(static_cast<QorBaseUnknown*>(contours[i]));
      if (!contour || !m || FAILED(contour->IsMovedWith(areaProduct, flag)) || !flag) continue;
      QorMathTransformation at;
      int c = 0;
      // The position is read in r before the area moves, since a reading taken afterwards would
      // already include the shift.
      if (SUCCEEDED(m->GetPosition(at, r, c, 1))) saved.emplace_back(i, at);
    }
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(iArea))->SetPosition(f, p);
  for (const auto& [i, at] : saved) QorIRouProduct_var(static_cast<QorBaseUnknown*>(contours[i]))->SetPosition(r, at);
  QorArrUIServices::UpdateObject(iArea, 1);
}

class QorArrCenterAreaAxisCmd : public QorCommand {
  QOR_DECLARE_CLASS(QorArrCenterAreaAxisCmd)
public:
  QorArrCenterAreaAxisCmd() : QorCommand("QorArrCenterAreaAxisCmd", QorCommandModeShared)
  {
    QorFrmEditor* editor = QorFrmEditor::GetCurrentEditor();
    QorCSO* cso = editor ? editor->GetCSO() : nullptr;
    if (cso && cso->GetSize() > 0) {
      QorBaseUnknown_var selected = QorArrUIServices::GetSelectedObj(cso->GetElement(1));
      QorILayoutArea_var area(selected.Ptr());
      if (area) QorArrCenterAreaAxis(area);
    }
    RequestDelayedDestruction();
  }
};
QOR_IMPLEMENT_CLASS(QorArrCenterAreaAxisCmd, QorCommand, QorKindClass, "QorNull", "LayoutArea")
QOR_COMMAND(QorArrCenterAreaAxisCmd)
