// Box data of edited arrangement elements and the edge planes of their sides.
#include "Plantpick/QorArrBoundingBoxData.h"
#include "Plantuiitf/QorIArrEdit.h"
#include "Plantutil/QorArrUIServices.h"
#include "QorVisualization/QorIVisu.h"

// Keeps an edited element's box as six extents in a local frame plus the position of that frame,
// and derives corners, edges and side planes from them. A companion class lets a drag move one
// side: it records the box at the start, reapplies the whole drag to that record at each move, and
// asks the box to send its data at the end. Sides run 0 to 3 as low Y, high X, high Y, low X, then
// 4 low Z and 5 high Z, whereas extent arrays run low then high for X, Y and Z, so tables
// translate between the two orders.
QorArrBoundingBoxData::QorArrBoundingBoxData() = default;
QorArrBoundingBoxData::~QorArrBoundingBoxData() = default;

// The extents are reset to zero, so the box is a single point until SetDimension or Restore fills
// them. An object that is not movable leaves the position at identity.
void QorArrBoundingBoxData::InitData(QorBaseUnknown* iProduct)
{
  _object = iProduct;
  _xmin = _xmax = _ymin = _ymax = _zmin = _zmax = 0;
  _axis = QorArrUIServices::GetCurrentAxis();
  _position = QorMathTransformation();
  QorIMovable_var movable(iProduct);
  int context = 0;
  if (movable) movable->GetPosition(_position, _axis, context, 1);
}

QorBaseUnknown* QorArrBoundingBoxData::GetObject() { return _object; }

// Corners 0 to 3 go round the low Z face from (xmin, ymin) through (xmax, ymin), and corner k + 4
// stands above corner k. Corner 6, for example, has 6 % 4 = 2 and so is (xmax, ymax, zmax). The
// results are in the frame the position is given in, not in the box's own.
void QorArrBoundingBoxData::GetCornerPoints(QorMathPoint oCorners[8])
{
  const double x[4] = {_xmin, _xmax, _xmax, _xmin}, y[4] = {_ymin, _ymin, _ymax, _ymax};
  for (int k = 0; k < 8; ++k) oCorners[k] = _position * QorMathPoint(x[k % 4], y[k % 4], k < 4 ? _zmin : _zmax);
}

void QorArrBoundingBoxData::GetEdgePoints(int iEdge, QorMathPoint& oFirst, QorMathPoint& oSecond)
{
  QorMathPoint c[8];
  GetCornerPoints(c);
  // An edge number out of range is answered as edge 0 rather than refused.
  if (iEdge < 0 || iEdge > 11) iEdge = 0;
  if (iEdge < 4) {
    oFirst = c[iEdge];
    // The modulo closes the loop: edge 3 joins corners 3 and 0.
    oSecond = c[(iEdge + 1) % 4];
  } else if (iEdge < 8) {
    oFirst = c[iEdge];
    // The same loop on the high Z face: edge 4 joins corners 4 and 5, and edge 7 gives 4 + 4 % 4,
    // joining corners 7 and 4.
    oSecond = c[4 + (iEdge - 3) % 4];
  } else {
    // The four uprights: edge 9 joins corners 1 and 5.
    oFirst = c[iEdge - 8];
    oSecond = c[iEdge - 4];
  }
}

QorMathPoint QorArrBoundingBoxData::GetEdgeMidpoint(int iEdge)
{
  QorMathPoint a, b;
  GetEdgePoints(iEdge, a, b);
  return QorMathPoint((a.GetX() + b.GetX()) / 2, (a.GetY() + b.GetY()) / 2, (a.GetZ() + b.GetZ()) / 2);
}

// Each plane passes through the centre of its side, with the normal pointing out of the box. A
// side out of range is answered as side 0.
QorMathPlane QorArrBoundingBoxData::GetPlane(int iSide)
{
  const double cx = (_xmin + _xmax) / 2, cy = (_ymin + _ymax) / 2, cz = (_zmin + _zmax) / 2;
  static const double normals[6][3] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
  const double at[6][3] = {{cx, _ymin, cz}, {_xmax, cy, cz}, {cx, _ymax, cz}, {_xmin, cy, cz}, {cx, cy, _zmin}, {cx, cy, _zmax}};
  if (iSide < 0 || iSide > 5) iSide = 0;
  return QorMathPlane(_position * QorMathPoint(at[iSide][0], at[iSide][1], at[iSide][2]),
                      _position * QorMathVector(normals[iSide][0], normals[iSide][1], normals[iSide][2]));
}

QorMathVector QorArrBoundingBoxData::GetOrigin() { return _position.GetVector(); }

QorMathPoint QorArrBoundingBoxData::GetCenter()
{
  return _position * QorMathPoint((_xmin + _xmax) / 2, (_ymin + _ymax) / 2, (_zmin + _zmax) / 2);
}

QorMathPoint QorArrBoundingBoxData::GetCentroid() { return GetCenter(); }
QorMathTransformation QorArrBoundingBoxData::GetPosition() { return _position; }

void QorArrBoundingBoxData::GetDimension(double oExtents[6])
{
  const double e[6] = {_xmin, _xmax, _ymin, _ymax, _zmin, _zmax};
  for (int i = 0; i < 6; ++i) oExtents[i] = e[i];
}

// Takes a side number and a coordinate in the box frame, not a length: side 0 writes ymin and side
// 3 writes xmin. Other side numbers are ignored.
void QorArrBoundingBoxData::SetDimension(int iSide, double iValue)
{
  double* extent[6] = {&_ymin, &_xmax, &_ymax, &_xmin, &_zmin, &_zmax};
  if (iSide >= 0 && iSide < 6) *extent[iSide] = iValue;
}

void QorArrBoundingBoxData::SetPosition(const QorMathTransformation& iPosition) { _position = iPosition; }
void QorArrBoundingBoxData::SendDataToModel(int) {}
void QorArrBoundingBoxData::RegisterPanel(QorDialog*) {}
void QorArrBoundingBoxData::RefreshPanel() {}

// Reads the extents in the order GetDimension writes them, so a record taken there can be passed
// back unchanged. The two must change together.
void QorArrBoundingBoxData::Restore(const QorMathTransformation& iPosition, const double iExtents[6])
{
  _position = iPosition;
  _xmin = iExtents[0];
  _xmax = iExtents[1];
  _ymin = iExtents[2];
  _ymax = iExtents[3];
  _zmin = iExtents[4];
  _zmax = iExtents[5];
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrBoundingBoxData, QorExtIVisu, QorKindClass, "QorNull", "Plantpick")

// ---------------------------------------------------------------------------------------------------

QorArrPlaneData::QorArrPlaneData(int iSide, QorArrBoundingBoxData* iBox) : _side(iSide), _box(iBox) {}
QorArrPlaneData::~QorArrPlaneData() = default;
int QorArrPlaneData::Init(QorBaseUnknown*) { return 0; }
int QorArrPlaneData::AddElement(QorBaseUnknown*, QorBaseUnknown*) { return 0; }
int QorArrPlaneData::UpdateElement() { return 0; }

int QorArrPlaneData::RegisterPanel(QorDialog* iPanel)
{
  _panel = iPanel;
  if (_box && iPanel) _box->RegisterPanel(iPanel);
  return 0;
}

int QorArrPlaneData::End() { return 0; }

// The record has to be taken before Move runs, since Move starts by restoring it.
int QorArrPlaneData::BeginMove(const QorMathTransformation& iMove)
{
  if (!_box) return 0;
  _startPosition = _box->GetPosition();
  _box->GetDimension(_start);
  return Move(iMove);
}

// The side follows the part of the move along its normal (a coordinate of the box frame).
int QorArrPlaneData::Move(const QorMathTransformation& iMove)
{
  if (!_box) return 0;
  _box->Restore(_startPosition, _start);
  // The drag is brought into the box frame. With a box turned 90 degrees about Z, a drag of
  // (0,50,0) becomes (50,0,0) and so moves side 1 or 3.
  const QorMathVector along = _startPosition.Inverse() * iMove.GetVector();
  static const int index[6] = {2, 1, 3, 0, 4, 5};         // the extent of each side in GetDimension's order
  const double shift[6] = {along.GetY(), along.GetX(), along.GetY(), along.GetX(), along.GetZ(), along.GetZ()};
  if (_side < 0 || _side > 5) return 0;
  // The shift is the whole drag since BeginMove, added to the recorded extent and not to the
  // current one. For side 2 with ymax recorded as 500, a drag of 40 along Y gives 540, however
  // many moves came before.
  _box->SetDimension(_side, _start[index[_side]] + shift[_side]);
  _box->RefreshPanel();
  return 0;
}

int QorArrPlaneData::EndMove(const QorMathTransformation& iMove)
{
  if (!_box) return 0;
  // The final drag is applied first, so that the data sent afterwards matches where the drag
  // ended.
  Move(iMove);
  _box->SendDataToModel(1);
  return 0;
}
QOR_IMPLEMENT_CLASS_NOCREATE(QorArrPlaneData, QorBaseUnknown, QorKindClass, "QorNull", "Plantpick")
QOR_TIE(QorIArrEdit, QorArrPlaneData)
