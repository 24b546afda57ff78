// Offsets of closed bodies, hollow shells and drafts on the kernel's offset and draft algorithms.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorThickOperators.h"

#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorSurface.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Solid.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepAlgo_Image.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <functional>

namespace
{
// Images of one input sub-shape through a chain of steps; each step answers the images of a shape
// (itself when kept).
using Step = std::function<TopTools_ListOfShape(const TopoDS_Shape&)>;

// Items are copied one by one because the list's own Append for a whole list takes the items out
// of its argument, which here would empty the history an algorithm still owns.
void AppendCopy(TopTools_ListOfShape& l, const TopTools_ListOfShape& other)
{
  for (TopTools_ListOfShape::Iterator it(other); it.More(); it.Next()) l.Append(it.Value());
}

// The images of one step are the input of the next, so the steps must stand in the order the
// shapes were built. A shape with no images at a step drops out; with no steps the answer is s
// itself. A face split in two by the first step and mapped one to one by the second ends as two
// images.
TopTools_ListOfShape Chain(const TopoDS_Shape& s, const std::vector<Step>& steps)
{
  TopTools_ListOfShape cur;
  cur.Append(s);
  for (const Step& step : steps) {
    TopTools_ListOfShape next;
    for (TopTools_ListOfShape::Iterator it(cur); it.More(); it.Next()) {
      const TopTools_ListOfShape images = step(it.Value());
      AppendCopy(next, images);
    }
    cur = next;
  }
  return cur;
}

// Journal of a body rebuilt from an input: each input face and edge reported with its images in the
// result (23 for one, 24 for several; 26 when none), and result faces coming from input edges
// created from them (21, no information).
void Report(QorTpkJournalList* j, QorGeoFactory* f, const TopoDS_Shape& in, const TopoDS_Shape& out,
            const std::vector<Step>& modified, const std::vector<Step>& generatedThenModified)
{
  if (!j) return;
  // Membership decides what survived. The steps may answer intermediate shapes that never reached
  // the output, and the map compares without regard to orientation, so a reversed use still
  // counts.
  TopTools_IndexedMapOfShape inResult;
  QorOps::MapShapes(out, inResult);
  QorListPtrQorGeometry deleted;
  std::vector<QorCell_var> hold;
  for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE}) {
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(in, type, m);
    for (int i = 1; i <= m.Extent(); ++i) {
      QorCell_var o = QorOcct::Cell(f, m(i));
      if (!o) continue;
      QorListPtrQorGeometry news;
      TopTools_MapOfShape seen;
      const TopTools_ListOfShape images = Chain(m(i), modified);
      for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next()) {
        const TopoDS_Shape& im = it.Value();
        // Three filters: the image must be of the same kind as its origin, belong to the result
        // and not have been met before. Without the last, two routes to the same face would be
        // journalled as a split instead of a modification.
        if (im.ShapeType() != type || !inResult.Contains(im) || !seen.Add(im)) continue;
        QorCell_var c = QorOcct::Cell(f, im);
        hold.push_back(c);
        news.Append(c);
      }
      if (news.Size() == 0) {
        deleted.Append(o);
        // The handle o ends with this iteration while the deleted list is read only after both
        // loops, so hold keeps the cell until then.
        hold.push_back(o);
      } else {
        j->Report(news.Size() == 1 ? QorTpkModification : QorTpkSplit, QorOps::List({o}), news);
      }
      // Creation is looked up whether or not the edge itself survived: an edge can be listed as
      // deleted and still be the origin of a face.
      if (type != TopAbs_EDGE || generatedThenModified.empty()) continue;
      const TopTools_ListOfShape made = Chain(m(i), generatedThenModified);
      for (TopTools_ListOfShape::Iterator it(made); it.More(); it.Next()) {
        const TopoDS_Shape& g = it.Value();
        if (g.ShapeType() != TopAbs_FACE || !inResult.Contains(g)) continue;
        QorCell_var c = QorOcct::Cell(f, g);
        hold.push_back(c);
        j->Report(QorTpkCreation, QorOps::List({o}), QorOps::List({c}));
      }
    }
  }
  if (deleted.Size()) j->ReportDeletion(deleted);
}

Step Images(std::function<const TopTools_ListOfShape&(const TopoDS_Shape&)> modified,
            std::function<bool(const TopoDS_Shape&)> deleted)
{
  // The callables are stored by value, but those passed in capture their algorithm by reference,
  // so the algorithm must outlive the step.
  return [modified, deleted](const TopoDS_Shape& s) {
    TopTools_ListOfShape r;
    const TopTools_ListOfShape& m = modified(s);
    // An empty Modified list has two meanings, unchanged or removed, and only the second callable
    // tells them apart: an unchanged shape is its own image, a removed one has none.
    if (m.IsEmpty()) {
      if (!deleted(s)) r.Append(s);
    } else {
      AppendCopy(r, m);
    }
    return r;
  };
}

// A closed shell made a solid (the offset may answer the shell alone); the faces stay the same.
TopoDS_Shape Solidify(const TopoDS_Shape& s)
{
  if (s.IsNull()) return s;
  TopExp_Explorer solids(s, TopAbs_SOLID);
  if (solids.More()) return s;
  BRepBuilderAPI_MakeSolid make;
  int n = 0;
  // The shells found all go into one solid. With none, s is returned as it came, and the callers'
  // validity test then decides.
  for (TopExp_Explorer ex(s, TopAbs_SHELL); ex.More(); ex.Next(), ++n) make.Add(TopoDS::Shell(ex.Current()));
  if (n == 0) return s;
  TopoDS_Solid solid = make.Solid();
  // A closed shell may bound the outside instead of the inside; orienting it gives the positive
  // volume that ValidSolid asks for.
  BRepLib::OrientClosedSolid(solid);
  return solid;
}

bool ValidSolid(const TopoDS_Shape& s)
{
  if (QorOps::IsEmpty(s)) return false;
  if (!BRepCheck_Analyzer(s).IsValid()) return false;
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p);
  // The volume is signed, so a solid turned inside out passes the topological check but is refused
  // here, as is one whose volume is zero or not finite.
  return std::isfinite(p.Mass()) && p.Mass() > 0.0;
}

// The closed body offset by o (outward positive), faces of the map by their own values.
bool Offset(const TopoDS_Shape& s, double o, const std::vector<std::pair<TopoDS_Face, double>>& faces, GeomAbs_JoinType join,
            BRepOffset_MakeOffset& mo)
{
  // Initialize comes first, then the face values, then the construction, which reads them. With o
  // = 2 and one face paired with 5, that face moves by 5 and the others by 2. The caller keeps mo
  // because its history is needed later for the journal.
  mo.Initialize(s, o, 1.0e-6, BRepOffset_Skin, Standard_False, Standard_False, join);
  for (const auto& p : faces) mo.SetOffsetOnFace(p.first, p.second);
  mo.MakeOffsetShape();
  return mo.IsDone() && ValidSolid(Solidify(mo.Shape()));
}

// The offset's history answers only for the shapes it knows (others raise).
TopTools_ListOfShape SafeList(const std::function<const TopTools_ListOfShape&()>& get)
{
  // A raised failure leaves r empty, so to the caller an unknown shape looks the same as one
  // without images.
  TopTools_ListOfShape r;
  try {
    AppendCopy(r, get());
  } catch (Standard_Failure&) {
  }
  return r;
}

Step CopyStep(BRepBuilderAPI_Copy& c)
{
  // The inner lambda names its reference return type on purpose: a deduced one would be a copy,
  // and the reference handed through std::function would dangle. The step refers to c and must not
  // outlive it.
  return [&c](const TopoDS_Shape& s) { return SafeList([&]() -> const TopTools_ListOfShape& { return c.Modified(s); }); };
}

Step OffsetStep(BRepOffset_MakeOffset& mo)
{
  return [&mo](const TopoDS_Shape& s) {
    TopTools_ListOfShape r = SafeList([&]() -> const TopTools_ListOfShape& { return mo.Modified(s); });
    if (r.IsEmpty() && s.ShapeType() == TopAbs_FACE) {
      // Faces moved by the offset are known through the image of offset faces.
      const BRepAlgo_Image& im = mo.OffsetFacesFromShapes();
      if (im.HasImage(s)) AppendCopy(r, im.Image(s));
    }
    // Falling back to the shape itself does not claim that it survived: the copy step and Report's
    // membership test drop it if it is not part of the output.
    if (r.IsEmpty()) r.Append(s);
    return r;
  };
}

// Feeds the second chain of Report, which asks it about edges only, for instance for the faces an
// arc join puts along them.
Step OffsetGenerated(BRepOffset_MakeOffset& mo)
{
  return [&mo](const TopoDS_Shape& s) { return SafeList([&]() -> const TopTools_ListOfShape& { return mo.Generated(s); }); };
}
} // namespace

// ---------------------------------------------------------------------------------------------------

QorThick::QorThick(QorGeoFactory* iFactory, QorBody* iBody, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _body(iBody)
{
  // The body is held until the destructor. A null body is accepted here and makes Run answer 1.
  if (_body) _body->AddRef();
}

QorThick::~QorThick()
{
  for (auto& p : _faces) p.first->Release();
  if (_body) _body->Release();
}

void QorThick::Append(QorFace* iFace, double iOffset)
{
  if (!iFace) return;
  iFace->AddRef();
  // The reference taken above belongs to this entry, so a face appended twice holds two and the
  // destructor releases both.
  _faces.emplace_back(iFace, iOffset);
}

int QorThick::Run()
{
  // The earlier result is dropped first, so the early returns below leave none behind. Run answers
  // 0 with a result and 1 without.
  SetResult(nullptr);
  if (!_body) return 1;
  try {
    const TopoDS_Shape s = QorOcct::BodyShape(_body);
    std::vector<std::pair<TopoDS_Face, double>> faces;
    for (auto& p : _faces) {
      const TopoDS_Shape fs = QorOcct::CellShape(p.first);
      if (fs.IsNull() || fs.ShapeType() != TopAbs_FACE) return 1;
      faces.emplace_back(TopoDS::Face(fs), p.second);
    }
    // Intersection extends neighbouring faces until they meet and keeps corners sharp; arcs, which
    // round the gaps, are tried only when that gives no valid solid. Each try starts with a fresh
    // algorithm.
    for (GeomAbs_JoinType join : {GeomAbs_Intersection, GeomAbs_Arc}) {
      BRepOffset_MakeOffset mo;
      if (!Offset(s, _default, faces, join, mo)) continue;
      // The result is a copy, so the offset's history speaks of shapes that are not in it; the
      // journal therefore needs CopyStep as the last link of both chains.
      BRepBuilderAPI_Copy copy(Solidify(mo.Shape()));
      const TopoDS_Shape r = copy.Shape();
      SetResult(QorOps::MakeResult(GetFactory(), r, GetFreezeMode()));
      // The steps refer to mo and copy, so the journal is written before these leave scope.
      Report(GetJournal(), GetFactory(), s, r, {OffsetStep(mo), CopyStep(copy)}, {OffsetGenerated(mo), CopyStep(copy)});
      return 0;
    }
  } catch (Standard_Failure&) {
  }
  // Also reached after a failure raised once a result was already set, hence the second reset.
  SetResult(nullptr);
  return 1;
}

// ---------------------------------------------------------------------------------------------------

QorDynCreateShell::QorDynCreateShell(QorGeoFactory* iFactory, QorBody* iBody, double iOffset1, double iOffset2,
                                     QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _body(iBody), _o1(iOffset1), _o2(iOffset2)
{
  if (_body) _body->AddRef();
}

QorDynCreateShell::~QorDynCreateShell()
{
  for (QorCell* c : _open) c->Release();
  if (_body) _body->Release();
}

// Each call replaces the earlier set and skips null entries. An empty list brings back the closed
// hollow shell.
void QorDynCreateShell::SetOpenFaces(const QorListPtrQorCell& iFaces)
{
  for (QorCell* c : _open) c->Release();
  _open.clear();
  for (QorCell* c : iFaces)
    if (c) {
      c->AddRef();
      _open.push_back(c);
    }
}

int QorDynCreateShell::Run()
{
  SetResult(nullptr);
  // The two offsets must differ by more than the kernel's confusion distance, or the wall would
  // have no thickness.
  if (!_body || std::abs(_o2 - _o1) <= Precision::Confusion()) return 1;
  try {
    const TopoDS_Shape s = QorOcct::BodyShape(_body);
    // The offsets may come in either order: 3 and -1 give lo = -1 and hi = 3, a wall from 1 inside
    // the body to 3 outside it.
    const double lo = std::min(_o1, _o2), hi = std::max(_o1, _o2);
    for (GeomAbs_JoinType join : {GeomAbs_Intersection, GeomAbs_Arc}) {
      if (!_open.empty()) {
        // Offsets 0 and 2 pass; 1 and 3 do not, nor do -2 and 0, whose lower value is -2.
        if (std::abs(lo) > Precision::Confusion()) return 1; // open shells start on the body
        BRepOffset_MakeOffset mo;
        mo.Initialize(s, hi, 1.0e-6, BRepOffset_Skin, Standard_False, Standard_False, join);
        for (QorCell* c : _open) {
          const TopoDS_Shape fs = QorOcct::CellShape(c);
          if (fs.IsNull() || fs.ShapeType() != TopAbs_FACE) return 1;
          // Marks the face as an opening, to be left out of the wall. This has to come between
          // Initialize and MakeThickSolid.
          mo.AddFace(TopoDS::Face(fs));
        }
        mo.MakeThickSolid();
        if (!mo.IsDone() || !ValidSolid(mo.Shape())) continue;
        BRepBuilderAPI_Copy copy(mo.Shape());
        const TopoDS_Shape r = copy.Shape();
        SetResult(QorOps::MakeResult(GetFactory(), r, GetFreezeMode()));
        // Inner faces are the body's own faces (kept), outer ones their offsets.
        Step both = [&mo](const TopoDS_Shape& x) {
          // The face itself is offered as well as its offset. When both reach the result, Report
          // counts two images and journals a split.
          TopTools_ListOfShape l;
          l.Append(x);
          AppendCopy(l, SafeList([&]() -> const TopTools_ListOfShape& { return mo.Modified(x); }));
          return l;
        };
        Report(GetJournal(), GetFactory(), s, r, {both, CopyStep(copy)}, {OffsetGenerated(mo), CopyStep(copy)});
        return 0;
      }
      BRepOffset_MakeOffset outer, inner;
      if (!Offset(s, hi, {}, join, outer)) continue;
      // With lo at zero the body itself is the inner side. The inner offset is then never built,
      // so the steps below must not ask it for history.
      const bool moved = std::abs(lo) > Precision::Confusion();
      if (moved && !Offset(s, lo, {}, join, inner)) continue;
      const TopoDS_Shape in = moved ? Solidify(inner.Shape()) : s;
      // The wall is what remains of the larger solid once the smaller is taken out; both offsets
      // use the same join.
      BRepAlgoAPI_Cut cut(Solidify(outer.Shape()), in);
      if (!cut.IsDone() || cut.HasErrors() || !ValidSolid(cut.Shape())) continue;
      BRepBuilderAPI_Copy copy(cut.Shape());
      const TopoDS_Shape r = copy.Shape();
      SetResult(QorOps::MakeResult(GetFactory(), r, GetFreezeMode()));
      // One input face can give an outer and an inner side, hence two images and a split in the
      // journal. Unlike OffsetStep, nothing stands in for an offset that knows no image.
      Step sides = [&](const TopoDS_Shape& x) {
        TopTools_ListOfShape l;
        AppendCopy(l, SafeList([&]() -> const TopTools_ListOfShape& { return outer.Modified(x); }));
        if (moved) AppendCopy(l, SafeList([&]() -> const TopTools_ListOfShape& { return inner.Modified(x); }));
        else l.Append(x);
        return l;
      };
      // Faces the cut leaves whole have an empty Modified list, so they need the deletion test to
      // be kept in the chain.
      Step cutStep = Images([&cut](const TopoDS_Shape& x) -> const TopTools_ListOfShape& { return cut.Modified(x); },
                            [&cut](const TopoDS_Shape& x) { return bool(cut.IsDeleted(x)); });
      Report(GetJournal(), GetFactory(), s, r, {sides, cutStep, CopyStep(copy)}, {OffsetGenerated(outer), cutStep, CopyStep(copy)});
      return 0;
    }
  } catch (Standard_Failure&) {
  }
  SetResult(nullptr);
  return 1;
}

// ---------------------------------------------------------------------------------------------------

QorDynCreateDraft::QorDynCreateDraft(QorGeoFactory* iFactory, QorBody* iBody, int, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _body(iBody)
{
  if (_body) _body->AddRef();
}

QorDynCreateDraft::~QorDynCreateDraft()
{
  for (Domain& d : _domains) {
    for (QorCell* c : d.faces) c->Release();
    if (d.neutral) d.neutral->Release();
  }
  if (_body) _body->Release();
}

void QorDynCreateDraft::Append(const QorListPtrQorCell& iFaces, double iAngleDegrees, const QorMathDirection& iPulling,
                               QorGeometry* iNeutral)
{
  // Each call makes a separate domain with its own angle, pulling direction and neutral element. A
  // null neutral is stored as it is, and Run then answers 1.
  Domain d{{}, iAngleDegrees, iPulling, iNeutral};
  for (QorCell* c : iFaces)
    if (c) {
      c->AddRef();
      d.faces.push_back(c);
    }
  if (iNeutral) iNeutral->AddRef();
  _domains.push_back(std::move(d));
}

int QorDynCreateDraft::Run()
{
  SetResult(nullptr);
  if (!_body) return 1;
  try {
    const TopoDS_Shape s = QorOcct::BodyShape(_body);
    // The domains all go into this one draft, which is built once at the end, so a single unusable
    // face or neutral fails the whole operation.
    BRepOffsetAPI_DraftAngle draft(s);
    for (Domain& d : _domains) {
      // The neutral plane: a plane surface, or the plane of a planar face.
      Handle(Geom_Plane) plane;
      // A face is tried first, then a surface. If the neutral is neither, is null or is a surface
      // of another type, plane stays null and the run stops.
      if (auto* face = dynamic_cast<QorCell*>(d.neutral)) {
        const TopoDS_Shape fs = QorOcct::CellShape(face);
        if (fs.IsNull() || fs.ShapeType() != TopAbs_FACE) return 1;
        BRepAdaptor_Surface a(TopoDS::Face(fs));
        if (a.GetType() != GeomAbs_Plane) return 1;
        plane = new Geom_Plane(a.Plane());
      } else if (auto* surface = dynamic_cast<QorSurface*>(d.neutral)) {
        plane = Handle(Geom_Plane)::DownCast(QorOcct::Surface(surface));
      }
      if (plane.IsNull()) return 1;
      const gp_Dir pulling = QorOcct::Dir(d.pulling);
      for (QorCell* c : d.faces) {
        const TopoDS_Shape fs = QorOcct::CellShape(c);
        if (fs.IsNull() || fs.ShapeType() != TopAbs_FACE) return 1;
        // The kernel takes radians: 3 degrees become about 0.0524. The face turns about its
        // intersection with the neutral plane, which stays in place.
        draft.Add(TopoDS::Face(fs), pulling, d.angle * M_PI / 180.0, plane->Pln());
        // Checked after each Add, since a draft with a refused face cannot go on to Build.
        if (!draft.AddDone()) return 1;
      }
    }
    draft.Build();
    if (!draft.IsDone() || !ValidSolid(draft.Shape())) return 1;
    BRepBuilderAPI_Copy copy(draft.Shape());
    const TopoDS_Shape r = copy.Shape();
    SetResult(QorOps::MakeResult(GetFactory(), r, GetFreezeMode()));
    Step step = Images([&draft](const TopoDS_Shape& x) -> const TopTools_ListOfShape& { return draft.Modified(x); },
                       [&draft](const TopoDS_Shape& x) { return bool(draft.IsDeleted(x)); });
    // The empty second chain makes Report skip the search for created faces.
    Report(GetJournal(), GetFactory(), s, r, {step, CopyStep(copy)}, {});
    return 0;
  } catch (Standard_Failure&) {
  }
  SetResult(nullptr);
  return 1;
}
