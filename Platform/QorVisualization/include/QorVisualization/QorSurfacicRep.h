#pragma once
// Surfacic representation: an exact representation made of separate faces and edges (picking,
// highlighting) and levels of detail, each a single face drawn in place of the exact faces when the
// display tolerates its sag.
//
// Element numbers (from 0): the faces in the order they were added, then the edges. Levels of detail are
// numbered from 0 in the order they were added. The representation owns the faces, edges and attribute
// sets added to it.
#pragma GCC visibility push(default)
#include "QorVisualization/Qor3DRep.h"

class QorSurfacicRep : public Qor3DRep {
  QOR_DECLARE_CLASS(QorSurfacicRep)
public:
  QorSurfacicRep();
  ~QorSurfacicRep() override;

  // Adds an exact face with its attributes (null: the representation's own); a null face is ignored (its
  // attributes are then deleted).
  void AddGeomFace(Qor3DFaceGP* iFace, QorGraphicAttributeSet* iAttributes);
  void AddGeomEdge(Qor3DEdgeGP* iEdge, QorGraphicAttributeSet* iAttributes = nullptr);
  // Adds a level of detail drawn when the tolerated sag is at least iSag.
  void AddLOD(Qor3DFaceGP* iFace, QorGraphicAttributeSet* iAttributes, float iSag);

  // Sag of the exact representation (recorded).
  void SetGeomSag(float iSag) { _geomSag = iSag; }
  float GetGeomSag() const { return _geomSag; }
  // Edit mode (recorded; 0 once built).
  void SetEditMode(int iMode) { _editMode = iMode; }
  int GetEditMode() const { return _editMode; }

  int GetGeomFaceCount() const { return int(_faces.size()); }
  Qor3DFaceGP* GetGeomFace(int iIndex) const;
  QorGraphicAttributeSet* GetGeomFaceAttributes(int iIndex) const;
  int GetGeomEdgeCount() const { return int(_edges.size()); }
  Qor3DEdgeGP* GetGeomEdge(int iIndex) const;
  QorGraphicAttributeSet* GetGeomEdgeAttributes(int iIndex) const;
  int GetLODCount() const { return int(_lods.size()); }
  Qor3DFaceGP* GetLOD(int iIndex) const;
  QorGraphicAttributeSet* GetLODAttributes(int iIndex) const;
  float GetLODSag(int iIndex) const;

  // The level drawn when the display tolerates iAllowedSag (model length): the coarsest level of detail
  // whose sag does not exceed it, or -1 for the exact representation.
  int SelectLOD(float iAllowedSag) const;

  void Collect(QorVisCollector& ioCollector) const override;

private:
  struct Element {
    Qor3DGP* gp;
    QorGraphicAttributeSet* attr;
    float sag;
  };
  std::vector<Element> _faces, _edges, _lods;
  float _geomSag = 0.0f;
  int _editMode = 1;
};
#pragma GCC visibility pop
