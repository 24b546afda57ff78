/*
 * Creates an area under the current product and gives it its first contour, a rectangle or a lines
 * loop. Both ways first make the area from the stored settings, then the contour inside it, and
 * discard the area again if the contour fails. Only a finished pair is announced, area before
 * contour. Positions and planes are passed relative to the current axis, so callers must convert
 * absolute points and store the settings beforehand.
 */
#include "QorLayoutAreaCreation.h"
#include "QorArrAxisFrame.h"
#include "Kernbase/QorError.h"
#include "Plantitf/QorIArrProduct.h"
#include "Plantutil/QorArrData.h"
#include "Plantutil/QorArrErrorHandler.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorIRouLinesLoop.h"
#include "QorIRouProduct.h"
#include "QorIRouRectangle.h"
#include "QorLayoutAreaTrace.h"
#include "QorMathematics/QorMathPlane.h"

#include <cmath>

namespace {
const char* const Catalogue = "QorPlantArrangementUI";

QorMathTransformation Translation(const QorMathPoint& iPoint)
{
  return QorMathTransformation(QorMathVector(iPoint.GetX(), iPoint.GetY(), iPoint.GetZ()));
}
}  // namespace

QorArrAreaCreation::QorArrAreaCreation(int iNewDocument, const QorString& iDocumentFile)
    : _newDocument(iNewDocument), _documentFile(iDocumentFile)
{
}

// Gives the current product's origin relative to the current axis and drops its rotation. Without
// a movable product the default transformation is used.
QorMathPoint QorArrAreaCreation::CurrentTranslation()
{
  QorIMovable_var product(static_cast<QorBaseUnknown*>(QorArrUIServices::GetCurrentProduct()));
  QorMathTransformation t;
  int context = 0;
  if (product) product->GetPosition(t, QorArrUIServices::GetCurrentAxis(), context, 1);
  const QorMathVector v = t.GetVector();
  return QorMathPoint(v.GetX(), v.GetY(), v.GetZ());
}

// Takes the first type listed for the class; the list is counted from 1. An empty answer tells
// FinishContour to leave the contour's type alone.
QorUnicodeString QorArrAreaCreation::GetNomenclatureType(const char* iClassName)
{
  QorListValQorUnicodeString types, names;
  if (QorArrUIServices::GetNomenclatureInfo(1, iClassName, iClassName, types, names) > 0 && types.Size() > 0) return types[1];
  return QorUnicodeString();
}

// Gives a null area after showing an error when the product refuses, whether by an exception or a
// failure code. It is also null, without a message, when there is no arrangement product or axis.
QorILayoutArea_var QorArrAreaCreation::CreateArea(const QorMathPoint& iPosition)
{
  QorIProduct_var current = QorArrUIServices::GetCurrentProduct();
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  QorIArrProduct_var arrangement(static_cast<QorBaseUnknown*>(current));
  QorILayoutArea_var area;
  if (!arrangement || !axis) return area;
  const QorMathPlane base = QorArrAxisFrame(axis).Plane(QorArrUIServices::GetCurrentProductMathPlane());
  const QorMathVector normal = base.GetNormal().GetVector();
  // The top plane is the base moved along its normal by the stored thickness: a base at Z = 0 with
  // an upward normal and a thickness of 3000 gives a top at Z = 3000.
  const QorMathPlane top(base.GetOrigin() + QorArrData::GetAreaThickness() * normal, base.GetFirstDirection(), base.GetSecondDirection());
  HRESULT rc = E_FAIL;
  try {
    rc = arrangement->AddArea(axis, "LayoutArea", Translation(iPosition), base, top, QorArrData::GetLastShowAreaHeight() ? 1 : 0, area,
                              _newDocument, _newDocument ? _documentFile.CastToCharPtr() : nullptr);
  } catch (QorError* e) {
    QorArrErrorHandler::DisplayError(1, e);
    e->Flush();
    return QorILayoutArea_var();
  }
  if (FAILED(rc) || !area) {
    QorLayoutAreaTrace(3).TraPrint(3, "QorArrAreaCreation::CreateArea - ERROR - the product refused the area.");
    QorArrErrorHandler::DisplayErrMsg(1, "AreaCreationError", Catalogue);
    return QorILayoutArea_var();
  }
  QorIArrProduct_var(static_cast<QorBaseUnknown*>(area))->SetType(QorArrData::GetLastAreaType());
  area->SetShowName(QorArrData::GetLastShowAreaName() ? 1 : 0);
  area->SetShowSize(QorArrData::GetLastShowAreaSize() ? 1 : 0);
  if (!_newDocument) QorArrUIServices::SetAutoUserName(QorIProduct_var(static_cast<QorBaseUnknown*>(area)));
  return area;
}

// Types and names the contour, adds it to the area as a positive contour and keeps it in _contour,
// from which Announce later sends its event.
void QorArrAreaCreation::FinishContour(const QorILayoutArea_var& iArea, const QorIRouContour_var& iContour, const char* iClassName)
{
  QorUnicodeString type = GetNomenclatureType(iClassName);
  if (!type.IsEmpty()) QorIArrProduct_var(static_cast<QorBaseUnknown*>(iContour))->SetType(type);
  QorArrUIServices::SetAutoUserName(QorIProduct_var(static_cast<QorBaseUnknown*>(iContour)));
  iArea->AddPositiveContour(iContour);
  _contour = iContour;
}

// Takes the area out of its father again. GetFatherProduct hands over a reference, which the
// handle adopts and so releases.
void QorArrAreaCreation::Discard(const QorILayoutArea_var& iArea)
{
  QorIProduct_var area(static_cast<QorBaseUnknown*>(iArea));
  QorIProduct_var father(area ? area->GetFatherProduct() : nullptr, QorAdopt);
  if (father) father->RemoveProduct(area);
}

// The area's event goes first because the contour's event names the area as its parent.
void QorArrAreaCreation::Announce(const QorILayoutArea_var& iArea)
{
  QorArrUIServices::CreateEventW(iArea, QorArrUIServices::GetCurrentProduct());
  if (_contour) QorArrUIServices::CreateEventW(_contour, iArea);
}

// iOrigin is the rectangle's low corner, not its centre, and is relative to the axis, not to the
// area. A centre at (5000, 3000) with lengths 4000 and 2000 needs the origin (3000, 2000).
QorILayoutArea_var QorArrAreaCreation::CreateRectangleArea(const QorMathPoint& iPosition, const QorMathPoint& iOrigin, double iX,
                                                          double iY)
{
  QorILayoutArea_var area = CreateArea(iPosition);
  if (!area) return area;
  QorIRouRectangle_var rectangle;
  HRESULT rc = QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))
                   ->AddRectangle(QorArrUIServices::GetCurrentAxis(), "RoutableRectangle", Translation(iOrigin), iX, iY, rectangle);
  if (FAILED(rc) || !rectangle) {
    QorLayoutAreaTrace(3).TraPrint(3, "QorArrAreaCreation::CreateRectangleArea - ERROR - cannot create rectangle.");
    QorArrErrorHandler::DisplayErrMsg(1, "RectangleCreationError", Catalogue);
    Discard(area);
    return QorILayoutArea_var();
  }
  FinishContour(area, QorIRouContour_var(static_cast<QorBaseUnknown*>(rectangle)), "RoutableRectangle");
  Announce(area);
  return area;
}

QorILayoutArea_var QorArrAreaCreation::CreateLoopArea(const QorListValQorIRouLineConnector_var& iConnectors)
{
  // The loop's centre is known only once its lines are joined, so the area starts at the current
  // product's origin and may be moved below.
  QorILayoutArea_var area = CreateArea(CurrentTranslation());
  if (!area) return area;
  QorIMovable_var axis = QorArrUIServices::GetCurrentAxis();
  QorIRouLinesLoop_var loop;
  HRESULT rc = QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))
                   ->AddLinesLoop(axis, "RoutableLinesLoop", QorArrAxisFrame(axis).Plane(QorArrUIServices::GetCurrentProductMathPlane()),
                                  iConnectors, loop);
  QorMathPoint centre;
  double size = 0;
  // A loop whose lines do not close has no centre: it is no contour.
  if (FAILED(rc) || !loop || FAILED(loop->GetCenterAndSize(axis, centre, size)) || !(size > 0) || !std::isfinite(size)) {
    QorLayoutAreaTrace(3).TraPrint(3, "QorArrAreaCreation::CreateLoopArea - ERROR - cannot create contour.");
    QorArrErrorHandler::DisplayErrMsg(1, "ContourCreationError", Catalogue);
    Discard(area);
    return QorILayoutArea_var();
  }
  FinishContour(area, QorIRouContour_var(static_cast<QorBaseUnknown*>(loop)), "RoutableLinesLoop");
  // With the axis option off, the area moves to the loop's centre; with it on, the area stays at
  // the product's origin. The loop is positioned after the area, so its own place is set last and
  // ends at the centre in both cases.
  if (QorArrData::GetLastAreaAxisPosition() == 0) QorIRouProduct_var(static_cast<QorBaseUnknown*>(area))->SetPosition(axis, Translation(centre));
  QorIRouProduct_var(static_cast<QorBaseUnknown*>(loop))->SetPosition(axis, Translation(centre));
  Announce(area);
  return area;
}
