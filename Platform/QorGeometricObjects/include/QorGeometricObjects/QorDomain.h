#pragma once
// Domains: ordered lists of (cell, orientation) uses, all of one dimension. Body domains are the
// body's wires (1), shells (2) and lumps (3), or vertex groups (0); bounding domains are the edge's
// vertex pair, the loops of a face and the shells of a volume. A domain has a dimension and two kind
// codes; every domain the platform makes has the kinds (3, 3), and its "type" is the first kind.
// A domain created by a body belongs to it once the body adds it.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorGeometry.h"

class QorDomainData;

class QorDomain : public QorGeometry {
  QOR_DECLARE_CLASS(QorDomain)
public:
  QorDomain(QorGeoFactory* iFactory, int iDimension, int iKind1 = 3, int iKind2 = 3);
  ~QorDomain() override;
  int IsADomain() const override { return 1; }
  int IsATypeOf(unsigned int iType) const override;
  int GetDimension() const override;
  void GetKinds(int& oKind1, int& oKind2) const;
  // The first kind code.
  int GetType() const;
  // Defining properties: dimension and the two kind codes.
  void GetDefinition(int& oDimension, int& oKind1, int& oKind2) const;

  virtual int IsAWire() const { return 0; }
  virtual int IsALoop() const { return 0; }
  virtual int IsAShell() const { return 0; }
  virtual int IsALump() const { return 0; }

  int GetNumberOfCells() const;
  // Cell at a position (from 1) with its orientation; null outside 1..count.
  QorCell* GetCell(int iPosition, short* oOrientation = nullptr) const;
  // Adds a use at the end; orientation 2 is stored as 1. 0 when refused (a cell of another dimension,
  // a frozen owner).
  int AddCell(QorCell* iCell, short iOrientation);
  // Inserts a use before a position (1..count+1).
  int InsertCell(int iPosition, QorCell* iCell, short iOrientation);
  // Removes every use of the cell; answers the number removed.
  int RemoveCell(QorCell* iCell);
  int RemovePosition(int iPosition);
  // Position and orientation of the first use of the cell (position 0 when absent).
  int GetCellPosition(const QorCell* iCell, int& oPosition, short& oOrientation) const;
  int Contains(const QorCell* iCell) const;

  void GetBoundingBox(QorMathBox& oBox) const override;
  using QorGeometry::GetBoundingBox;
  void GetAllLinks(QorListPtrQorGeometry& oLinks) const override;

  QorDomainData* GetDomainData() const { return _dd; }

protected:
  QorDomainData* _dd;
};
QOR_DECLARE_GEO_HANDLE(QorDomain, QorGeometry_var)

// A body's wire.
class QorWire : public QorDomain {
  QOR_DECLARE_CLASS(QorWire)
public:
  QorWire(QorGeoFactory* iFactory, int iKind1 = 3, int iKind2 = 3) : QorDomain(iFactory, 1, iKind1, iKind2) {}
  int IsAWire() const override { return 1; }
  // The first and last vertex met along the wire (null when empty).
  int GetEndVertices(QorVertex*& oStart, QorVertex*& oEnd) const;
  // 1 when the wire is connected (each edge starts where the previous one ends) and closed.
  int IsValid() const;
  // 1 when connected (open or closed).
  int IsConnected() const;
  int IsClosed() const;
  // The edges in reverse order with reversed orientations, into a wire of the same factory (made
  // when iTarget is null); answers the target.
  QorWire* Reverse(QorWire* iTarget = nullptr) const;
};
QOR_DECLARE_GEO_HANDLE(QorWire, QorDomain_var)

// A loop of a face.
class QorLoop : public QorDomain {
  QOR_DECLARE_CLASS(QorLoop)
public:
  explicit QorLoop(QorGeoFactory* iFactory) : QorDomain(iFactory, 1) {}
  int IsALoop() const override { return 1; }
  QorFace* GetFace() const;
  // 1 for the face's first (outer) loop.
  int IsOuter() const;
};
QOR_DECLARE_GEO_HANDLE(QorLoop, QorDomain_var)

class QorShell : public QorDomain {
  QOR_DECLARE_CLASS(QorShell)
public:
  QorShell(QorGeoFactory* iFactory, int iKind1 = 3, int iKind2 = 3) : QorDomain(iFactory, 2, iKind1, iKind2) {}
  int IsAShell() const override { return 1; }
  int GetNumberOfFaces() const { return GetNumberOfCells(); }
  QorFace* GetFace(int iIndex, short* oOrientation = nullptr) const;
  // The volume it bounds (null for a body's skin).
  QorVolume* GetVolume() const;
};
QOR_DECLARE_GEO_HANDLE(QorShell, QorDomain_var)

class QorLump : public QorDomain {
  QOR_DECLARE_CLASS(QorLump)
public:
  QorLump(QorGeoFactory* iFactory, int iKind1 = 3, int iKind2 = 3) : QorDomain(iFactory, 3, iKind1, iKind2) {}
  int IsALump() const override { return 1; }
  QorVolume* GetVolume(int iIndex) const;
};
QOR_DECLARE_GEO_HANDLE(QorLump, QorDomain_var)
#pragma GCC visibility pop
