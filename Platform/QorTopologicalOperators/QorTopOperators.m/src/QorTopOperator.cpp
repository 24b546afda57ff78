// Operator framework and shared helpers.
#include "QorOperatorsInternal.h"

#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <unordered_map>

// Keeps the reference-counted state shared by topological operators and supplies the helpers that
// turn kernel output into bodies and journal entries. An operator counts one reference on its
// factory and one on its result, while an ownership flag decides whether a dropped result is also
// removed from its container. For history, argument and result shapes are first indexed by
// MapShapes, then ReportHistory compares the two maps and reports splits, merges, modifications,
// deletions and new section edges. The remaining helpers work on kernel shapes alone or look up
// the cells of a body.
QorTopOperator::QorTopOperator(QorGeoFactory* iFactory, QorTpkJournalList* iJournal) : _factory(iFactory), _journal(iJournal)
{
  if (_factory) _factory->AddRef();
}

// The copy counts its own references but never owns the result, so destroying it cannot pull the
// body out of the container while the source still uses it.
QorTopOperator::QorTopOperator(const QorTopOperator& iOther)
    : _edgeReporting(iOther._edgeReporting), _factory(iOther._factory), _journal(iOther._journal),
      _result(iOther._result), _resultOwned(false), _freeze(iOther._freeze), _config(iOther._config)
{
  if (_factory) _factory->AddRef();
  if (_result) _result->AddRef();
}

QorTopOperator& QorTopOperator::operator=(const QorTopOperator& iOther)
{
  if (this == &iOther) return *this;
  SetResult(nullptr);
  // The new factory is referenced before the old one is released, so the count cannot touch zero
  // when both operators share one factory.
  if (iOther._factory) iOther._factory->AddRef();
  if (_factory) _factory->Release();
  _factory = iOther._factory;
  _journal = iOther._journal;
  _freeze = iOther._freeze;
  _config = iOther._config;
  _edgeReporting = iOther._edgeReporting;
  _result = iOther._result;
  if (_result) _result->AddRef();
  _resultOwned = false;
  return *this;
}

QorTopOperator::~QorTopOperator()
{
  SetResult(nullptr);
  if (_factory) _factory->Release();
}

int QorTopOperator::Run() { return 1; }
void QorTopOperator::SetSoftwareConfiguration(QorSoftwareConfiguration* iConfiguration) { _config = iConfiguration; }
QorSoftwareConfiguration* QorTopOperator::GetSoftwareConfiguration() const { return _config; }
QorSoftwareConfiguration* QorTopOperator::GetConfig() const { return _config; }

// Asking for the result gives up ownership: a later SetResult or the destructor then only releases
// the reference and leaves the body in its container. No reference is added for the caller.
QorBody* QorTopOperator::GetResult()
{
  _resultOwned = false;
  return _result;
}

int QorTopOperator::HasConsistentResult() const { return _result ? 1 : 0; }

void QorTopOperator::SetResult(QorBody* iBody, bool iOwned)
{
  // Setting the same body again changes only the ownership flag; the reference already counted
  // stays as it is.
  if (iBody == _result) {
    if (iBody) _resultOwned = iOwned;
    return;
  }
  QorBody* old = _result;
  bool oldOwned = _resultOwned;
  _result = iBody;
  _resultOwned = iBody != nullptr && iOwned;
  if (_result) _result->AddRef();
  if (old) {
    // Removal comes before Release because the operator's own reference keeps the body usable
    // during the call.
    if (oldOwned && old->GetContainer()) old->GetContainer()->Remove(old, 0);
    old->Release();
  }
}

QorDynOperator::~QorDynOperator() { SetBooleanResult(nullptr); }

// Works like SetResult, except that a non-null body is always owned. Passing the same body again
// takes back the ownership that GetBooleanResult gave up.
void QorDynOperator::SetBooleanResult(QorBody* iBody)
{
  if (iBody == _booleanResult) {
    if (iBody) _booleanOwned = true;
    return;
  }
  QorBody* old = _booleanResult;
  bool oldOwned = _booleanOwned;
  _booleanResult = iBody;
  _booleanOwned = iBody != nullptr;
  if (_booleanResult) _booleanResult->AddRef();
  if (old) {
    if (oldOwned && old->GetContainer()) old->GetContainer()->Remove(old, 0);
    old->Release();
  }
}

QorBody* QorDynOperator::GetBooleanResult()
{
  _booleanOwned = false;
  return _booleanResult;
}

// ---------------------------------------------------------------------------------------------------

namespace
{
bool Tracked(TopAbs_ShapeEnum t, bool edges)
{
  return t == TopAbs_FACE || t == TopAbs_SOLID || (edges && t == TopAbs_EDGE);
}
} // namespace

// Cells are gathered first and reported afterwards, since telling a merge from a modification
// needs the origins of every image. The hash maps are only looked up, never walked, so the journal
// order follows the arguments and not the hashing.
void QorOps::ReportHistory(QorTpkJournalList* iJournal, QorGeoFactory* iFactory, const std::vector<TopoDS_Shape>& iArguments,
                           const BRepTools_History& iHistory, const TopoDS_Shape& iResult, bool iSections, bool iEdges)
{
  if (!iJournal || !iFactory) return;
  TopTools_IndexedMapOfShape inResult;
  if (!iResult.IsNull()) MapShapes(iResult, inResult);
  TopTools_IndexedMapOfShape args;
  for (const TopoDS_Shape& a : iArguments)
    if (!a.IsNull()) MapShapes(a, args);

  // Origins and images, in argument order (faces, then edges, then volumes).
  std::vector<std::pair<QorCell_var, std::vector<QorCell_var>>> moved;
  std::unordered_map<const QorCell*, std::vector<QorCell*>> originsOf;
  QorListPtrQorGeometry deleted;
  // Keeps a handle on the deleted cells and generating faces until all reports are made.
  std::vector<QorCell_var> hold;
  const TopAbs_ShapeEnum order[3] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_SOLID};
  for (TopAbs_ShapeEnum type : order) {
    if (!Tracked(type, iEdges)) continue;
    for (int i = 1; i <= args.Extent(); ++i) {
      const TopoDS_Shape& s = args(i);
      // A shape still present in the result is unchanged and gets no entry. The maps compare with
      // IsSame, so a mere change of orientation counts as unchanged.
      if (s.ShapeType() != type || inResult.Contains(s)) continue;
      std::vector<QorCell_var> images;
      for (TopTools_ListOfShape::Iterator it(iHistory.Modified(s)); it.More(); it.Next()) {
        const TopoDS_Shape& m = it.Value();
        // The history can name images that did not reach the final result; a shape left with no
        // others is reported as deleted.
        if (m.ShapeType() != type || !inResult.Contains(m) || m.IsSame(s)) continue;
        QorCell_var c = QorOcct::Cell(iFactory, m);
        bool dup = false;
        for (auto& x : images) dup = dup || x.Ptr() == c.Ptr();
        if (c && !dup) images.push_back(c);
      }
      QorCell_var o = QorOcct::Cell(iFactory, s);
      if (!o) continue;
      if (images.empty()) {
        deleted.Append(o);
        hold.push_back(o);
        continue;
      }
      // Must run before the next statement, which moves the images away.
      for (auto& im : images) originsOf[im.Ptr()].push_back(o.Ptr());
      moved.emplace_back(o, std::move(images));
    }
  }
  std::unordered_map<const QorCell*, bool> merged;
  for (auto& m : moved) {
    const QorCell_var& o = m.first;
    const std::vector<QorCell_var>& images = m.second;
    // Example: F becomes A and B, and G becomes A. F gives a split into A and B, A gives one merge
    // of F and G, and B gives nothing more. G has a single image, but A has two origins, so no
    // modification is reported.
    if (images.size() >= 2) {
      QorListPtrQorGeometry news;
      for (auto& im : images) news.Append(im);
      iJournal->Report(QorTpkSplit, List({o}), news);
    }
    for (auto& im : images) {
      auto& origins = originsOf[im.Ptr()];
      if (origins.size() >= 2) {
        // The merged image is met once per origin; the flag lets only the first meeting report it.
        if (!merged[im.Ptr()]) {
          merged[im.Ptr()] = true;
          QorListPtrQorGeometry olds;
          for (QorCell* c : origins) olds.Append(c);
          iJournal->Report(QorTpkMerge, olds, List({im}));
        }
      } else if (images.size() == 1) {
        iJournal->Report(QorTpkModification, List({o}), List({im}));
      }
    }
  }
  if (deleted.Size()) iJournal->ReportDeletion(deleted);
  if (!iSections || !iEdges) return;
  // Section edges: the argument faces that generated each new edge of the result.
  std::vector<std::pair<QorCell_var, QorListPtrQorGeometry>> sections;
  std::unordered_map<const QorCell*, std::size_t> sectionIndex;
  for (int i = 1; i <= args.Extent(); ++i) {
    const TopoDS_Shape& s = args(i);
    if (s.ShapeType() != TopAbs_FACE) continue;
    const TopTools_ListOfShape& gen = iHistory.Generated(s);
    if (gen.IsEmpty()) continue;
    QorCell_var fc = QorOcct::Cell(iFactory, s);
    for (TopTools_ListOfShape::Iterator it(gen); it.More(); it.Next()) {
      const TopoDS_Shape& g = it.Value();
      // Edges that were already in the arguments are not new, even if the history lists them as
      // generated.
      if (g.ShapeType() != TopAbs_EDGE || !inResult.Contains(g) || args.Contains(g)) continue;
      QorCell_var e = QorOcct::Cell(iFactory, g);
      auto f = sectionIndex.find(e.Ptr());
      if (f == sectionIndex.end()) {
        // The index is the size before the append, hence the position of the new entry.
        sectionIndex[e.Ptr()] = sections.size();
        sections.emplace_back(e, QorListPtrQorGeometry());
        f = sectionIndex.find(e.Ptr());
      }
      QorListPtrQorGeometry& l = sections[f->second].second;
      if (!l.Locate(fc.Ptr())) {
        l.Append(fc);
        hold.push_back(fc);
      }
    }
  }
  // One entry per edge: if F1 and F2 both generate e, its creation is reported once, from both
  // faces.
  for (auto& s : sections) iJournal->ReportCreation(s.second, s.first.Ptr());
}

void QorOps::StorePlaneCurves(const TopoDS_Shape& iShape)
{
  for (TopExp_Explorer f(iShape, TopAbs_FACE); f.More(); f.Next()) {
    const TopoDS_Face& face = TopoDS::Face(f.Current());
    for (TopoDS_Iterator w(face); w.More(); w.Next())
      for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
        if (e.Value().ShapeType() == TopAbs_EDGE) BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(e.Value()), face);
  }
}

// Adds a shape before its children, depth first. Add returns the old index for a known shape,
// which is at most the previous extent, so shared sub-shapes are walked once.
void QorOps::MapShapes(const TopoDS_Shape& iShape, TopTools_IndexedMapOfShape& ioMap)
{
  const int before = ioMap.Extent();
  // Met before: its sub-shapes were added then, in this order.
  if (ioMap.Add(iShape) <= before) return;
  for (TopoDS_Iterator it(iShape); it.More(); it.Next()) MapShapes(it.Value(), ioMap);
}

namespace {
// Shape types are numbered from compound down to vertex, so a smaller value means the wanted type
// may still lie deeper. Recursion stops at the wanted type.
void AddHolder(const TopoDS_Shape& iShape, const TopoDS_Shape& iHolder, TopAbs_ShapeEnum iType,
               TopTools_IndexedDataMapOfShapeListOfShape& ioMap)
{
  for (TopoDS_Iterator it(iShape); it.More(); it.Next()) {
    const TopoDS_Shape& s = it.Value();
    if (s.ShapeType() < iType) {
      AddHolder(s, iHolder, iType, ioMap);
      continue;
    }
    if (s.ShapeType() != iType) continue;
    int index = ioMap.FindIndex(s);
    if (index == 0) index = ioMap.Add(s, TopTools_ListOfShape());
    TopTools_ListOfShape& holders = ioMap(index);
    bool held = false;
    // A holder can meet a sub-shape twice, as a cylinder face does its seam edge, yet must be
    // listed once.
    for (TopTools_ListOfShape::Iterator h(holders); h.More() && !held; h.Next()) held = h.Value().IsSame(iHolder);
    if (!held) holders.Append(iHolder);
  }
}
} // namespace

// The map is not cleared, so entries add to those already there. Holders go first, so the second
// pass only fills in shapes without one.
void QorOps::MapUniqueAncestors(const TopoDS_Shape& iShape, TopAbs_ShapeEnum iType, TopAbs_ShapeEnum iHolder,
                                TopTools_IndexedDataMapOfShapeListOfShape& oMap)
{
  for (TopExp_Explorer h(iShape, iHolder); h.More(); h.Next()) AddHolder(h.Current(), h.Current(), iType, oMap);
  // Those no holder holds, with none.
  for (TopExp_Explorer s(iShape, iType, iHolder); s.More(); s.Next())
    if (!oMap.Contains(s.Current())) oMap.Add(s.Current(), TopTools_ListOfShape());
}

// Falls back to the cell itself when it is not an edge or has no source curve, so null gives null.
QorGeometry* QorOps::SweepOrigin(QorCell* iEdge)
{
  if (QorEdge* e = dynamic_cast<QorEdge*>(iEdge))
    if (QorCurve* c = e->GetSourceCurve()) return c;
  return iEdge;
}

// Tries the cheap lookup first and walks the body only on a miss. The result is still null if the
// shape has no cell there.
QorCell* QorOps::InputCell(QorBody* iBody, const TopoDS_Shape& iShape)
{
  if (!iBody) return nullptr;
  QorCell* c = QorOcct::FindCell(iBody->GetContainer(), iShape);
  if (c) return c;
  // Walking the body makes every cell of its shape.
  iBody->GetNumberOfCells(0);
  return QorOcct::FindCell(iBody->GetContainer(), iShape);
}

QorBody* QorOps::MakeResult(QorGeoFactory* iFactory, const TopoDS_Shape& iShape, int iFreeze)
{
  // The kernel leaves the curves of new edges on planes to be projected again at each reading: every later
  // operation, classification and measure of the result would.
  StorePlaneCurves(iShape);
  return QorOcct::MakeBody(iFactory, iShape, iFreeze != 0);
}

// Nested compounds are empty only if every member is. Other non-null shapes count as content, even
// without children.
bool QorOps::IsEmpty(const TopoDS_Shape& iShape)
{
  if (iShape.IsNull()) return true;
  if (iShape.ShapeType() != TopAbs_COMPOUND && iShape.ShapeType() != TopAbs_COMPSOLID) return false;
  for (TopoDS_Iterator it(iShape); it.More(); it.Next())
    if (!IsEmpty(it.Value())) return false;
  return true;
}

// Evaluates at the middle of the parameter bounds: u from 0 to 2 and v from 0 to 4 give (1, 2). On
// a trimmed face that point may fall in a hole. The normal follows the face orientation and is not
// of unit length.
gp_Vec QorOps::MidNormal(const TopoDS_Face& iFace, gp_Pnt& oPoint)
{
  double u1, u2, v1, v2;
  BRepTools::UVBounds(iFace, u1, u2, v1, v2);
  BRepGProp_Face g(iFace);
  gp_Vec n;
  g.Normal(0.5 * (u1 + u2), 0.5 * (v1 + v2), oPoint, n);
  return n;
}

TopoDS_Shape QorOps::OrientSolids(const TopoDS_Shape& iShape)
{
  if (iShape.IsNull()) return iShape;
  if (iShape.ShapeType() == TopAbs_SOLID) {
    TopoDS_Solid s = TopoDS::Solid(iShape);
    GProp_GProps g;
    // The volume is signed by orientation: a cube of side 2 turned inside out measures -8.
    BRepGProp::VolumeProperties(s, g);
    // A fresh solid turned inside out is fixed in place (its shells reversed).
    if (g.Mass() < 0.0) BRepLib::OrientClosedSolid(s);
    return s;
  }
  if (iShape.ShapeType() == TopAbs_COMPOUND) {
    BRep_Builder b;
    TopoDS_Compound c;
    b.MakeCompound(c);
    // The iterator passes the compound's location and orientation on to its members, so the new
    // compound needs neither.
    for (TopoDS_Iterator it(iShape); it.More(); it.Next()) b.Add(c, OrientSolids(it.Value()));
    return c;
  }
  // Other types, compsolids included, come back untouched.
  return iShape;
}
