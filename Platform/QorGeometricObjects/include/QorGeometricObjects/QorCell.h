#pragma once
// Cells: vertices (dimension 0), edges (1), faces (2) and volumes (3). A cell is shared: a domain or a
// body that takes it never copies it. A cell's bounding domains are ordered: an edge has one domain of
// dimension 0 holding its start (orientation 1) and its end vertex (orientation -1); a face's loops
// (the outer loop first); a volume's shells (the outer shell first).
//
// Orientation rules: an edge used with orientation 1 in a wire or loop is run from its start vertex to
// its end vertex; the loops of a face run counter-clockwise about the surface normal, whatever the
// face's use. The oriented normal of a face in a body is (orientation of the face in its domain) x
// (orientation of the face on its surface) x (surface normal); in a shell that bounds a volume it
// points into the matter, in a skin it is the normal the skin was made with.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeometry.h"
#include "QorMathematics/QorMathPoint.h"

class QorCellData;

class QorCell : public QorGeometry {
  QOR_DECLARE_CLASS(QorCell)
public:
  ~QorCell() override;
  int IsACell() const override { return 1; }
  int IsATypeOf(unsigned int iType) const override;
  int GetDimension() const override = 0;

  // Bounding domains, numbered from 1.
  int GetNumberOfBoundingDomains() const;
  QorDomain* GetBoundingDomain(int iIndex) const;
  void GetBoundingDomains(QorListPtrQorDomain& oDomains) const;

  // Cells of the next dimension that this cell bounds within a body, with its orientation in each
  // (an edge's in the face's loop, a face's in the volume's shell, a vertex's 1 at an edge's start and
  // -1 at its end). Appends; answers the number found. A cell absent from the body bounds nothing there.
  int GetBoundedCells(QorBody* iBody, QorListPtrQorCell& oCells, QorRawCollint* oOrientations = nullptr) const;
  int GetNumberOfBoundedCells(QorBody* iBody) const;
  // The domains (loops, shells) of those cells that use this cell.
  void GetUsingDomains(QorBody* iBody, QorListPtrQorDomain& oDomains) const;

  void GetBoundingBox(QorMathBox& oBox) const override;
  using QorGeometry::GetBoundingBox;
  void GetAllLinks(QorListPtrQorGeometry& oLinks) const override;
  int Check() const override;

  QorCellData* GetCellData() const { return _cd; }

protected:
  explicit QorCell(QorGeoFactory* iFactory);
  QorCellData* _cd;
};
QOR_DECLARE_GEO_HANDLE(QorCell, QorGeometry_var)

class QorVertex : public QorCell {
  QOR_DECLARE_CLASS(QorVertex)
public:
  explicit QorVertex(QorGeoFactory* iFactory) : QorCell(iFactory) {}
  int GetDimension() const override { return 0; }
  // The vertex's point (a point of the factory, made on first request).
  QorPoint* GetPoint() const;
  QorMathPoint GetMathPoint() const;
  // Sets the point of a vertex not yet built.
  int SetPoint(QorPoint* iPoint);
  // The point on an edge curve that the vertex takes as its position on that edge (side 1 start, -1 end).
  int SetPointOnEdge(QorEdge* iEdge, QorPointOnEdgeCurve* iPoint, short iSide);
  // Same object, or closer than the factory's resolution.
  int IsIdentical(const QorVertex* iOther) const;
};
QOR_DECLARE_GEO_HANDLE(QorVertex, QorCell_var)

class QorEdge : public QorCell {
  QOR_DECLARE_CLASS(QorEdge)
public:
  explicit QorEdge(QorGeoFactory* iFactory) : QorCell(iFactory) {}
  int GetDimension() const override { return 1; }
  // Vertex 0 is the start, 1 the end (in the edge's own direction).
  QorVertex* GetVertex(int iIndex) const;
  QorVertex* GetStartVertex() const { return GetVertex(0); }
  QorVertex* GetEndVertex() const { return GetVertex(1); }
  // The edge's geometry and the edge's orientation on it (1: the edge runs along its 3D curve).
  QorEdgeCurve* GetCurve(short* oOrientation = nullptr) const;
  // The parameters of the start and end vertices on the edge curve.
  QorCrvParam GetStartParam() const;
  QorCrvParam GetEndParam() const;
  double GetLength() const;
  // Hand building (an edge made by a body): the start (side 1) or end (side -1) vertex; the curve
  // with the edge's orientation on it. The edge is built when its body is frozen.
  int AddVertex(QorVertex* iVertex, short iSide);
  int SetCurve(QorCurve* iCurve, short iOrientation);
  // 1 when the edge lies in one of the face's loops.
  int IsBoundingFace(const QorFace* iFace) const;
  // The caller's curve this edge was made from, when a wire operator made it (else null).
  QorCurve* GetSourceCurve() const;
  void SetSourceCurve(QorCurve* iCurve);
};
QOR_DECLARE_GEO_HANDLE(QorEdge, QorCell_var)

// A face answers QorIOrientation (through an adapter made on request).
class QorFace : public QorCell {
  QOR_DECLARE_CLASS(QorFace)
public:
  explicit QorFace(QorGeoFactory* iFactory) : QorCell(iFactory) {}
  int GetDimension() const override { return 2; }
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using QorCell::QueryInterface;

  // The support surface and the face's orientation on it (1 or -1).
  QorSurface* GetSurface(short* oOrientation = nullptr) const;
  short GetOrientationOnSurface() const;
  int GetNumberOfLoops() const { return GetNumberOfBoundingDomains(); }
  QorLoop* GetLoop(int iIndex) const;
  // A point inside the face (not on its boundary), with its surface parameter when asked.
  int GetSamplePoint(QorMathPoint& oPoint, QorSurParam* oParam = nullptr) const;
  double GetArea() const;
  // Parameter box of the face on its surface.
  void GetParamBox(QorSurLimits& oBox) const;
  // The face of the other body that shares the edge with this face (null when none).
  QorFace* GetNeighbourFace(QorEdge* iEdge, QorBody* iOther, int iReserved = 0) const;
  // Position of a point: -1 inside, 0 on the boundary (within resolution), 1 outside.
  int ClassifyPoint(const QorMathPoint& iPoint) const;
  // Oriented normal of the face in the body at the projection of a point (its use there).
  int GetOrientedNormal(QorBody* iBody, const QorMathPoint& iPoint, QorMathDirection& oNormal) const;
  // QorIOrientation: -(orientation in the body's domain x orientation on the surface); 1 when unused.
  int GetOrientation(QorBody* iBody) const;
  // Hand building: a face on a surface with the orientation on it; loops are then added.
  int SetSurface(QorSurface* iSurface, short iOrientation);
  QorLoop* CreateLoop();
  int AddLoop(QorLoop* iLoop);
};
QOR_DECLARE_GEO_HANDLE(QorFace, QorCell_var)

class QorVolume : public QorCell {
  QOR_DECLARE_CLASS(QorVolume)
public:
  explicit QorVolume(QorGeoFactory* iFactory) : QorCell(iFactory) {}
  int GetDimension() const override { return 3; }
  int GetNumberOfShells() const { return GetNumberOfBoundingDomains(); }
  QorShell* GetShell(int iIndex) const;
  double GetVolume() const;
};
QOR_DECLARE_GEO_HANDLE(QorVolume, QorCell_var)
#pragma GCC visibility pop
