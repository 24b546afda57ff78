#pragma once
// Bodies: an ordered list of domains (numbered from 1) in a geometry factory.
//
// Life cycle: a body is built (domains created and added), then frozen or completed. Freezing builds
// the body's kernel shape and refuses further domains (IsModifiable answers 0); completion is freezing
// plus a validity fix-up. Both are idempotent. Operators freeze the bodies they read; every body an
// operator returns is completed.
#pragma GCC visibility push(default)
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"

class QorBodyData;

class QorBody : public QorGeometry {
  QOR_DECLARE_CLASS(QorBody)
public:
  explicit QorBody(QorGeoFactory* iFactory);
  ~QorBody() override;
  int IsABody() const override { return 1; }
  int IsATypeOf(unsigned int iType) const override;

  // Domains.
  int GetNumberOfDomains() const;
  QorDomain* GetDomain(int iIndex) const;
  // Adds a domain at the end: 0 when the body is frozen, the domain is already there, or null.
  int AddDomain(QorDomain* iDomain);
  // Takes a domain out (0 when frozen or absent).
  int RemoveDomain(QorDomain* iDomain);
  // A new domain of that dimension and kinds (QorWire, QorShell, QorLump, or a vertex group); the
  // body adds it only when asked (AddDomain).
  QorDomain* CreateDomain(int iDimension, int iKind1, int iKind2);
  // A new shell of kind iKind (both kind codes).
  QorDomain* CreateDomain(int iKind);
  QorWire* CreateWire();
  QorShell* CreateShell();
  // New cells for hand building (not in any domain yet).
  QorVertex* CreateVertex(QorPoint* iPoint = nullptr);
  QorEdge* CreateEdge();
  QorFace* CreateFace();

  // Every cell of a dimension, each once, in the body's order (depth first through the domains and
  // the bounding domains). Appends; answers the number appended.
  int GetAllCells(QorListPtrQorCell& oCells, int iDimension) const;
  int GetNumberOfCells(int iDimension) const;
  // 1 when the body uses the cell.
  int Contains(const QorCell* iCell) const;
  // Highest dimension of its domains (-1 when empty).
  int GetHighestDimension() const;
  QorGeoFactory* GetGeoFactory() const { return GetContainer(); }

  void GetBoundingBox(QorMathBox& oBox) const override;
  using QorGeometry::GetBoundingBox;
  // Volume of its volumes and area of its faces (mm3, mm2).
  double GetVolume() const;
  double GetArea() const;
  // The volume iBefore holds more than this body (negative when it holds less), from the faces of their
  // volumes that one of them lacks: a face both hold, in the same place and orientation, adds the same to
  // both volumes. As cheap as the faces that changed (a boolean's result against its first argument).
  double GetVolumeRemovedFrom(const QorBody* iBefore) const;

  // Life cycle.
  int Freeze();
  int Complete();
  int IsFrozen() const;
  // 0 once frozen.
  int IsModifiable() const override;
  // Prepare for storage / first own operation: completes; answers 1.
  int Completed(unsigned char iMode = 0, const char* iName = "") override;
  // Body check: the number of faulty sub-shapes (0 for a valid body).
  int Check() const override;

  // Edges of the body bounded by at least one face of each list, in the body's edge order; per edge
  // the position (from 1) of its face in each list. Appends; answers the number of edges.
  int GetCommonEdges(const QorListPtrQorCell& iFaces1, const QorListPtrQorCell& iFaces2,
                     QorListPtrQorCell& oEdges, QorRawCollint& oPositions1, QorRawCollint& oPositions2) const;
  // Faces of the body on the same surface as the (first) support face and connected to it through
  // edges, the support face excluded. Appends; answers the number.
  int GetRelatedFaces(const QorListPtrQorCell& iSupport, QorListPtrQorCell& oFaces) const;
  // Orders edges into maximal connected chains in traversal order: the edges in order, and the
  // number of edges of each chain. Answers the number of chains.
  int OrderEdges(const QorListPtrQorCell& iEdges, QorListPtrQorCell& oOrdered, QorRawCollint& oCounts,
                 QorRawCollint* oOrientations = nullptr) const;
  // A duplicator copying a source body into this one (see QorSmartBodyDuplicator).
  QorSmartBodyDuplicator* CreateSmartDuplicator(QorBody* iSource, QorTpkJournalList* iJournal);

  void GetAllLinks(QorListPtrQorGeometry& oLinks) const override;
  QorBodyData* GetBodyData() const { return _bd; }

private:
  QorBodyData* _bd;
};
QOR_DECLARE_GEO_HANDLE(QorBody, QorGeometry_var)
#pragma GCC visibility pop
