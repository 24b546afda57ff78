// Surfacic representation with levels of detail.
#include "QorVisualization/QorSurfacicRep.h"
#include "Kernbase/QorDictionary.h"
#include "Kernbase/QorMetaClass.h"
#include "QorVisCollector.h"

// Holds exact faces, exact edges and simplified faces, each level with its own sag, and owns the
// primitives and attribute sets given to it. Collect draws either one simplified level or the
// exact faces, depending on the sag the collector allows, then the edges if wanted and the
// children.
QOR_IMPLEMENT_CLASS(QorSurfacicRep, Qor3DRep, QorKindClass, "QorNull", "QorVisualization")

QorSurfacicRep::QorSurfacicRep() {}

QorSurfacicRep::~QorSurfacicRep()
{
  // Edges refer to faces: they go first.
  for (auto* list : {&_edges, &_lods, &_faces})
    for (Element& e : *list) {
      delete e.gp;
      delete e.attr;
    }
}

void QorSurfacicRep::AddGeomFace(Qor3DFaceGP* iFace, QorGraphicAttributeSet* iAttributes)
{
  // Ownership of the attributes passes to this call even when the face is null, so they are
  // deleted here instead of leaking.
  if (!iFace) {
    delete iAttributes;
    return;
  }
  _faces.push_back({iFace, iAttributes, 0.0f});
}

void QorSurfacicRep::AddGeomEdge(Qor3DEdgeGP* iEdge, QorGraphicAttributeSet* iAttributes)
{
  if (!iEdge) {
    delete iAttributes;
    return;
  }
  _edges.push_back({iEdge, iAttributes, 0.0f});
}

void QorSurfacicRep::AddLOD(Qor3DFaceGP* iFace, QorGraphicAttributeSet* iAttributes, float iSag)
{
  if (!iFace) {
    delete iAttributes;
    return;
  }
  _lods.push_back({iFace, iAttributes, iSag});
}

Qor3DFaceGP* QorSurfacicRep::GetGeomFace(int i) const
{
  // Indices start at 0 here. The cast holds because AddGeomFace is what fills _faces, with face
  // primitives.
  return (i >= 0 && i < int(_faces.size())) ? static_cast<Qor3DFaceGP*>(_faces[std::size_t(i)].gp) : nullptr;
}
QorGraphicAttributeSet* QorSurfacicRep::GetGeomFaceAttributes(int i) const
{
  return (i >= 0 && i < int(_faces.size())) ? _faces[std::size_t(i)].attr : nullptr;
}
Qor3DEdgeGP* QorSurfacicRep::GetGeomEdge(int i) const
{
  return (i >= 0 && i < int(_edges.size())) ? static_cast<Qor3DEdgeGP*>(_edges[std::size_t(i)].gp) : nullptr;
}
QorGraphicAttributeSet* QorSurfacicRep::GetGeomEdgeAttributes(int i) const
{
  return (i >= 0 && i < int(_edges.size())) ? _edges[std::size_t(i)].attr : nullptr;
}
Qor3DFaceGP* QorSurfacicRep::GetLOD(int i) const
{
  return (i >= 0 && i < int(_lods.size())) ? static_cast<Qor3DFaceGP*>(_lods[std::size_t(i)].gp) : nullptr;
}
QorGraphicAttributeSet* QorSurfacicRep::GetLODAttributes(int i) const
{
  return (i >= 0 && i < int(_lods.size())) ? _lods[std::size_t(i)].attr : nullptr;
}
float QorSurfacicRep::GetLODSag(int i) const
{
  return (i >= 0 && i < int(_lods.size())) ? _lods[std::size_t(i)].sag : 0.0f;
}

// Picks the coarsest level that is still accurate enough, or -1 if none is. With sags 0.1, 0.5 and
// 2, an allowed sag of 1 selects index 1. Levels without a positive sag are skipped, and the first
// of equal ones wins.
int QorSurfacicRep::SelectLOD(float iAllowedSag) const
{
  int best = -1;
  for (int i = 0; i < int(_lods.size()); ++i) {
    float s = _lods[std::size_t(i)].sag;
    if (s > 0.0f && s <= iAllowedSag && (best < 0 || s > _lods[std::size_t(best)].sag)) best = i;
  }
  return best;
}

void QorSurfacicRep::Collect(QorVisCollector& ioCollector) const
{
  if (!ioCollector.Enter(*this)) return;
  // An allowed sag of zero or less asks for the exact faces.
  int lod = ioCollector.allowedSag > 0.0 ? SelectLOD(float(ioCollector.allowedSag)) : -1;
  if (lod >= 0) _lods[std::size_t(lod)].gp->Collect(ioCollector, _lods[std::size_t(lod)].attr);
  else
    for (const Element& f : _faces) f.gp->Collect(ioCollector, f.attr);
  // The exact edges outline every level.
  if (ioCollector.drawEdges)
    for (const Element& e : _edges) e.gp->Collect(ioCollector, e.attr);
  CollectChildren(ioCollector);
  ioCollector.Leave();
}
