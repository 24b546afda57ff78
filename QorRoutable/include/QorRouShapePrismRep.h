#pragma once
// Extruded display representation: a planar section of one or more contours, extruded along a vector and
// clipped by a start and an end plane, handed to the surfacic representation as an exact representation
// (start cap, end cap, one side face per contour edge, then the cap and extrusion edges) and optional
// levels of detail (one face each, drawn below their sag).
//
// Derived classes give the section of each level (CreateSection) and its cap lists (TriangulateSection).
// Section points are (u, v) on the section plane, listed contour by contour: a contour's first edge gives
// all its points, every further edge its points without its first one, and a closed contour's last edge
// leaves out its last point too (the contour's first). A null extrusion vector makes a flat object: one cap
// block on the section plane, no side faces.
//
// Vertex layout of a level with c blocks (1 flat, 2 extruded): c cap blocks of n vertices (block 0 on the
// start plane), then c side rows of T slots (T = sum of the edges' point counts). Face and edge indices
// are float offsets (3 x vertex index).
//
// Copying is forbidden: the levels' vertex and normal arrays are owned and referenced by the faces.
#pragma GCC visibility push(default)
#include "Kernbase/QorList.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathPlane.h"
#include "QorMathematics/QorMathSingle.h"
#include "QorVisualization/QorSurfacicRep.h"

#include <vector>

class QorRouShapePrismRep : public QorSurfacicRep {
  QOR_DECLARE_CLASS(QorRouShapePrismRep)
public:
  QorRouShapePrismRep(double iOffsetU, double iOffsetV, const QorMathPlane& iSectionPlane,
                      const QorMathVector& iExtrusion, double iReserved, const QorMathPlane& iEndPlane,
                      const QorMathPlane& iStartPlane, unsigned char iCapAtStart, unsigned char iCapAtEnd);
  ~QorRouShapePrismRep() override;
  QorRouShapePrismRep(const QorRouShapePrismRep&) = delete;
  QorRouShapePrismRep& operator=(const QorRouShapePrismRep&) = delete;

  // Builds every level; called once.
  virtual void Create();

  // Number of points discretising an arc of radius iRadius over iAngle radians at the display accuracy
  // times iFactor (both ends included; at least 2).
  static int ComputeDiscretisationAngle(double iRadius, double iAngle, double iFactor);

  // Appends the element numbers of the edges bounding a face of the exact representation (faces from 0:
  // start cap, end cap, side faces; edges numbered after the faces). Nothing for another face.
  void GetEdgeOfFace(int iFace, QorListVal<int>& ioEdges) const;

  // Read-back of what Create built.
  int GetLevelCount() const { return _levels; }
  double GetLODsag(int iLevel) const;
  int IsFlat() const { return _flat; }
  int GetCapAtStart() const { return _capStart; }
  int GetCapAtEnd() const { return _capEnd; }
  int GetExactFaceCount() const { return _exactFaces; }
  int GetSectionEdgeCount() const { return _edgeCount; }
  double GetReservedValue() const { return _reserved; }
  // A level's vertex and normal arrays (floats; empty before Create).
  const std::vector<float>& GetVertexArray(int iLevel) const;
  const std::vector<float>& GetNormalArray(int iLevel) const;

  // A level's section and cap lists, as derived classes give them.
  struct Section {
    int contours = 0;
    std::vector<int> edgesPerContour;
    std::vector<unsigned char> closed;
    int edges = 0;
    int points = 0;
    std::vector<int> pointsPerEdge;
    std::vector<double> uv; // 2 per point
  };
  struct CapLists {
    std::vector<int> triangles; // 3 float offsets per triangle
    std::vector<int> strips, stripLengths;
    std::vector<int> fans, fanLengths;
    int Empty() const { return triangles.empty() && stripLengths.empty() && fanLengths.empty(); }
  };

protected:

  // Fills the level's vertex array from the section (offset already subtracted).
  virtual void ExtrudeVertices(int iLevel, const Section& iSection, int iBlocks, int iSlots);
  // Builds the level's faces, normals and edges and adds them to the representation.
  virtual void CreateFaces(int iLevel, const Section& iSection, int iBlocks, int iSlots);
  // Bounding sphere of level 0.
  virtual void ComputeBoundingSphere(int iFlat, int iPointCount, double& oRadius, QorMathPointf& oCentre);

  // Levels of detail: iCount + 1 levels (2 when iCount <= 0), every sag 0.
  void SetNumberOfLOD(int iCount);
  // Sag of a level 0 < iLevel < level count; otherwise nothing.
  void SetLODsag(int iLevel, double iSag);
  int GetNbLOD() const { return _levels - 1; }

  const QorMathPlane& GetSectionPlane() const { return _sectionPlane; }

private:
  // The section of a level.
  virtual Section CreateSection(int iLevel) = 0;
  // The cap of block 0 as face lists (float offsets into block 0).
  virtual CapLists TriangulateSection(int iLevel, const Section& iSection) = 0;
  // Kind of section whose caps take the opposite normals.
  virtual int ReversesCapNormals() const { return 0; }

  void AddSidePlanarFace(std::vector<float>& ioNormals, const std::vector<float>& iVertices, int iRow0, int iRow1,
                         int iSlot, std::vector<int>& oStrip) const;
  void AddSideNonPlanarFace(std::vector<float>& ioNormals, const std::vector<float>& iVertices, int iRow0,
                            int iRow1, int iFirst, int iCount, int iPrevious, int iNext,
                            std::vector<int>& oStrip) const;
  Qor3DEdgeGP* CreateExtrusionEdge(const Qor3DFaceGP* iFace, int iBlocks, int iPoints, int iSlots, int iSlot) const;

  double _offset[2];
  double _reserved;
  QorMathPlane _sectionPlane;
  QorMathVector _extrusion;
  int _flat;
  QorMathPlane _endPlane, _startPlane;
  int _capStart, _capEnd;
  std::vector<std::vector<float>> _vertices, _normals;
  int _levels = 1;
  std::vector<double> _sags;
  int _exactFaces = 0;
  int _edgeCount = 0;
  // Level 0 contours (for GetEdgeOfFace).
  std::vector<int> _edgesPerContour;
  std::vector<unsigned char> _closed;
};
#pragma GCC visibility pop
