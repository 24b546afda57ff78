#pragma once
// Working data of an edited arrangement element: a box (extents Xmin, Xmax, Ymin, Ymax, Zmin, Zmax in the box
// frame, millimetres) placed by a position relative to a reference axis. Shown as a visualised object.
//
// Numbering: corners 0-3 are (Xmin,Ymin,Zmin), (Xmax,Ymin,Zmin), (Xmax,Ymax,Zmin), (Xmin,Ymax,Zmin), corners
// 4-7 the same at Zmax; edge k (0-3) joins corners k and (k+1) mod 4, edges 4-7 the same on the Zmax ring,
// edges 8-11 join corner k and k+4. For a flat box edges 1-4 and 4-7 are both its four sides. Sides (the
// extent SetDimension sets): 0 Ymin, 1 Xmax, 2 Ymax, 3 Xmin, 4 Zmin, 5 Zmax; edge e of a ring lies on side
// e mod 4. Points are given in the reference axis's frame.
#pragma GCC visibility push(default)
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorProductStructure/QorIMovable.h"
#include "QorVisualization/QorExtIVisu.h"

class QorDialog;

class QorArrBoundingBoxData : public QorExtIVisu {
  QOR_DECLARE_CLASS(QorArrBoundingBoxData)
public:
  QorArrBoundingBoxData();
  ~QorArrBoundingBoxData() override;

  // Loads the data from a product: the current axis becomes the reference axis, the position the product's
  // position relative to it, the extents 0.
  virtual void InitData(QorBaseUnknown* iProduct);
  virtual QorBaseUnknown* GetObject();
  virtual void GetCornerPoints(QorMathPoint oCorners[8]);
  virtual void GetEdgePoints(int iEdge, QorMathPoint& oFirst, QorMathPoint& oSecond);
  virtual QorMathPoint GetEdgeMidpoint(int iEdge);
  // The plane of a side (0 to 5), through its middle, its normal pointing out of the box.
  virtual QorMathPlane GetPlane(int iSide);
  virtual QorMathVector GetOrigin();
  virtual QorMathPoint GetCenter();
  virtual QorMathPoint GetCentroid();
  virtual QorMathTransformation GetPosition();
  virtual void GetDimension(double oExtents[6]);
  virtual void SetDimension(int iSide, double iValue);
  virtual void SetPosition(const QorMathTransformation& iPosition);
  // Writes the data into its element (the base writes nothing); with iUpdate the element is updated.
  virtual void SendDataToModel(int iUpdate);
  virtual void RegisterPanel(QorDialog* iPanel);
  virtual void RefreshPanel();

  const QorIMovable_var& GetReferenceAxis() const { return _axis; }
  // Puts a position and extents saved earlier back (a drag starting over).
  void Restore(const QorMathTransformation& iPosition, const double iExtents[6]);
  // The side of a box edge of the two rings (0 to 7), -1 for the others.
  static int SideOfEdge(int iEdge) { return iEdge >= 0 && iEdge < 8 ? iEdge % 4 : -1; }

protected:
  QorMathTransformation _position;
  QorIMovable_var _axis;
  QorBaseUnknown* _object = nullptr;  // not held
  double _xmin = 0, _xmax = 0, _ymin = 0, _ymax = 0, _zmin = 0, _zmax = 0;
};

// The edge plane of one side of a box: its QorIArrEdit moves the side by the part of each move along the
// side's outward normal (BeginMove starts a move, Move follows it, EndMove ends it and writes the box into
// its element with an update) and refreshes the registered panel.
class QorArrPlaneData : public QorBaseUnknown {
  QOR_DECLARE_CLASS(QorArrPlaneData)
public:
  QorArrPlaneData(int iSide, QorArrBoundingBoxData* iBox);
  ~QorArrPlaneData() override;
  int Init(QorBaseUnknown* iContext);
  int AddElement(QorBaseUnknown* iContext, QorBaseUnknown* iElement);
  int UpdateElement();
  int RegisterPanel(QorDialog* iPanel);
  int End();
  int BeginMove(const QorMathTransformation& iMove);
  int Move(const QorMathTransformation& iMove);
  int EndMove(const QorMathTransformation& iMove);
  int GetSide() const { return _side; }

private:
  int _side;
  QorArrBoundingBoxData* _box;  // not owned; outlives the plane
  QorDialog* _panel = nullptr;
  QorMathTransformation _startPosition;
  double _start[6] = {0, 0, 0, 0, 0, 0};
};
#pragma GCC visibility pop
