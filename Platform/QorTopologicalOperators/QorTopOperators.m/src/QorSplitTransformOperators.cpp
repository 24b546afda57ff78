// Splits, shell disconnection and moved bodies.
#include "QorOperatorsInternal.h"
#include "QorTopologicalOperators/QorSplitOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <BOPTools_AlgoTools3D.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <IntTools_Context.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>

QorDynCreateSplit::QorDynCreateSplit(QorGeoFactory* iFactory, QorBody* iBody, int iType, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _body(iBody), _type(iType)
{
  if (_body) _body->AddRef();
}

QorDynCreateSplit::~QorDynCreateSplit()
{
  if (_body) _body->Release();
  if (_surface) _surface->Release();
  if (_skin) _skin->Release();
}

void QorDynCreateSplit::SetSplittingSurface(QorSurface* iSurface)
{
  // The new surface is retained before the old one is released, so setting the same surface twice
  // can't drop its last reference in between.
  if (iSurface) iSurface->AddRef();
  if (_surface) _surface->Release();
  _surface = iSurface;
}

void QorDynCreateSplit::SetSplittingBody(QorBody* iSkin)
{
  if (iSkin) iSkin->AddRef();
  if (_skin) _skin->Release();
  _skin = iSkin;
}

// Cuts the body with the splitting faces, gives each resulting piece a side of 1, -1 or 0, gathers
// the pieces the type asks for and journals them against the inputs. Returns 0 on success; on 1
// the result is null.
int QorDynCreateSplit::Run()
{
  SetResult(nullptr);
  if (!_body || (!_surface && !_skin) || (_type != 1 && _type != 2)) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape body = QorOcct::BodyShape(_body);
    // The splitting faces with the objects they stand for.
    std::vector<std::pair<TopoDS_Shape, QorGeometry*>> tools;
    // A skin takes precedence when both a skin and a surface have been set; each of its faces is
    // paired with its cell, a lone surface with itself.
    if (_skin) {
      TopoDS_Shape s = QorOcct::BodyShape(_skin);
      for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next())
        tools.emplace_back(ex.Current(), QorOps::InputCell(_skin, ex.Current()));
    } else {
      Handle(Geom_Surface) gs = QorOcct::Surface(_surface);
      QorSurLimits l = _surface->GetLimits();
      double u1 = l.GetLowU(), u2 = l.GetHighU(), v1 = l.GetLowV(), v2 = l.GetHighV();
      // Limits this wide would give the splitter a practically infinite face, so the plane is cut
      // to a square around its own origin. With a body diagonal of 100, its centre 10 from the
      // plane and 30 from the plane's origin, size is 201 + 10 + 30 = 241 and both parameters run
      // from -241 to 241.
      if (!Handle(Geom_Plane)::DownCast(gs).IsNull() && (std::abs(u1) > 1e9 || std::abs(u2) > 1e9)) {
        Bnd_Box b;
        BRepBndLib::Add(body, b);
        double size = b.IsVoid() ? 1.0e4 : 2.0 * std::sqrt(b.SquareExtent()) + 1.0;
        // The plane's frame may sit far from the body: cover the body's projection.
        gp_Pln pln = Handle(Geom_Plane)::DownCast(gs)->Pln();
        if (!b.IsVoid()) size += pln.Distance(gp_Pnt(0.5 * (b.CornerMin().XYZ() + b.CornerMax().XYZ()))) +
                                 pln.Location().Distance(gp_Pnt(0.5 * (b.CornerMin().XYZ() + b.CornerMax().XYZ())));
        u1 = v1 = -size;
        u2 = v2 = size;
      }
      TopoDS_Face tf = BRepBuilderAPI_MakeFace(gs, u1, u2, v1, v2, Precision::Confusion()).Face();
      tools.emplace_back(tf, _surface);
    }
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args, tl;
    args.Append(body);
    for (auto& t : tools) tl.Append(t.first);
    sp.SetArguments(args);
    sp.SetTools(tl);
    sp.SetFuzzyValue(QorOps::kFuzzy);
    // The input shapes still belong to live bodies, so the splitter must not alter them while it
    // works.
    sp.SetNonDestructive(Standard_True);
    sp.Build();
    if (!sp.IsDone() || sp.HasErrors()) return 1;
    const BRepTools_History& h = *sp.History();
    TopTools_IndexedMapOfShape toolFaces;
    for (auto& t : tools) TopExp::MapShapes(t.first, TopAbs_FACE, toolFaces);
    // Each piece is judged by a face it has on the splitting surface: the matter lies along that
    // surface's normal (type 1) or against it (type 2); pieces the surface does not touch are kept.
    BRep_Builder B;
    TopoDS_Compound kept;
    B.MakeCompound(kept);
    std::vector<TopoDS_Shape> pieces;
    for (TopExp_Explorer ex(sp.Shape(), TopAbs_SOLID); ex.More(); ex.Next()) pieces.push_back(ex.Current());
    // Without solids the body is a skin, and its faces become the pieces one by one.
    if (pieces.empty())
      for (TopExp_Explorer ex(sp.Shape(), TopAbs_FACE); ex.More(); ex.Next()) pieces.push_back(ex.Current());
    int nkept = 0;
    Handle(IntTools_Context) context;
    if (_insideTheFace) context = new IntTools_Context();
    for (const TopoDS_Shape& piece : pieces) {
      int side = 0;
      if (piece.ShapeType() == TopAbs_SOLID) {
        // The search ends at the first tool face that settles a side, so with a skin of several
        // faces the earliest one in map order decides.
        for (int k = 1; k <= toolFaces.Extent() && !side; ++k) {
          TopoDS_Face tf = TopoDS::Face(toolFaces(k));
          TopTools_IndexedMapOfShape pf;
          TopExp::MapShapes(piece, TopAbs_FACE, pf);
          for (TopTools_ListOfShape::Iterator it(h.Modified(tf)); it.More() && !side; it.Next()) {
            if (!pf.Contains(it.Value())) continue;
            TopoDS_Face on = TopoDS::Face(it.Value());
            double u1, u2, v1, v2;
            BRepTools::UVBounds(on, u1, u2, v1, v2);
            // Geometry is read from the tool face, not from its image, so the normal has the same
            // sense for the pieces on both sides.
            Handle(Geom_Surface) gs = BRep_Tool::Surface(tf);
            gp_Pnt p;
            gp_Vec du, dv;
            // Middle of the image's parameter box, which stays in use when no interior point is
            // asked for or found; PointInFace returns 0 on success.
            double um = 0.5 * (u1 + u2), vm = 0.5 * (v1 + v2);
            gp_Pnt inside;
            gp_Pnt2d uv;
            if (_insideTheFace && BOPTools_AlgoTools3D::PointInFace(on, inside, uv, context) == 0) {
              // The face may lie on a surface of its own (a face of the body on the splitting surface): the
              // point is taken back to the splitting surface's parameters.
              GeomAPI_ProjectPointOnSurf back(inside, BRep_Tool::Surface(tf));
              if (back.NbPoints() > 0) back.LowerDistanceParameters(um, vm);
            }
            gs->D1(um, vm, p, du, dv);
            gp_Vec n = du.Crossed(dv);
            // At a singular point, such as a sphere's pole, the tangents give no normal; the next
            // image is tried instead.
            if (n.Magnitude() < 1e-12) continue;
            n.Normalize();
            double eps = 1e-3;
            // The probe sits 0.001 along the normal from the face. For the plane z = 0 with its
            // normal up, cutting a box from z = -10 to 10, the probe at z = 0.001 is inside the
            // upper piece, giving 1, and outside the lower, giving -1; type 1 keeps the upper and
            // type 2 the lower.
            BRepClass3d_SolidClassifier cl(piece, p.Translated(n * eps), Precision::Confusion());
            side = cl.State() == TopAbs_IN ? 1 : -1;
          }
        }
      } else {
        // Skins: the side of the piece's centre.
        GProp_GProps g;
        BRepGProp::SurfaceProperties(piece, g);
        gp_Pnt c = g.CentreOfMass();
        for (auto& t : tools) {
          Handle(Geom_Surface) gs = BRep_Tool::Surface(TopoDS::Face(t.first));
          GeomAPI_ProjectPointOnSurf pr(c, gs);
          // A centre with no projection on this surface leaves the decision to the next tool face;
          // the first one with a projection decides.
          if (pr.NbPoints() == 0) continue;
          double u, v;
          pr.LowerDistanceParameters(u, v);
          gp_Pnt p;
          gp_Vec du, dv;
          gs->D1(u, v, p, du, dv);
          // The normal isn't normalised because just the sign of the product matters. A value
          // within 1e-9 leaves side at 0, so a piece lying on the surface is kept.
          double s = gp_Vec(p, c).Dot(du.Crossed(dv));
          if (std::abs(s) > 1e-9) side = s > 0 ? 1 : -1;
          break;
        }
      }
      bool keep = side == 0 || (_type == 1 ? side > 0 : side < 0);
      if (keep) {
        B.Add(kept, piece);
        ++nkept;
      }
    }
    TopoDS_Shape result = kept;
    if (nkept == 1) result = TopoDS_Iterator(kept).Value();
    SetResult(QorOps::MakeResult(f, result, GetFreezeMode()));
    if (QorTpkJournalList* j = GetJournal()) {
      QorOps::ReportHistory(j, f, {body}, h, result, false, _edgeReporting != 0);
      TopTools_IndexedMapOfShape in;
      QorOps::MapShapes(result, in);
      for (auto& t : tools) {
        // Images of the splitting faces that survive in the result are reported as created from
        // the surface or skin cell they were paired with.
        for (TopTools_ListOfShape::Iterator it(h.Modified(t.first)); it.More(); it.Next())
          if (it.Value().ShapeType() == TopAbs_FACE && in.Contains(it.Value())) {
            QorCell_var c = QorOcct::Cell(f, it.Value());
            j->ReportCreation(QorOps::List({t.second}), c.Ptr());
          }
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    // The exception may come after SetResult, for instance while journalling, so the result is
    // dropped to match the error code.
    SetResult(nullptr);
    return 1;
  }
}

// ---------------------------------------------------------------------------------------------------

QorHybDisconnect::QorHybDisconnect(QorGeoFactory* iFactory, QorBody* iShell, QorBody* iWire, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _shell(iShell), _wire(iWire)
{
  if (_shell) _shell->AddRef();
  if (_wire) _wire->AddRef();
}

QorHybDisconnect::~QorHybDisconnect()
{
  if (_shell) _shell->Release();
  if (_wire) _wire->Release();
}

// Splits the shell with the wire's edges, rebuilds the result from the split solids or faces, then
// journals the cut faces and the new edges.
int QorHybDisconnect::Run()
{
  SetResult(nullptr);
  if (!_shell || !_wire) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape shell = QorOcct::BodyShape(_shell);
    TopoDS_Shape wire = QorOcct::BodyShape(_wire);
    BRepAlgoAPI_Splitter sp;
    TopTools_ListOfShape args, tools;
    args.Append(shell);
    // Each edge is a tool of its own, which lets the history be asked for it again when the new
    // edges are journalled.
    for (TopExp_Explorer ex(wire, TopAbs_EDGE); ex.More(); ex.Next()) tools.Append(ex.Current());
    sp.SetArguments(args);
    sp.SetTools(tools);
    sp.SetFuzzyValue(QorOps::kFuzzy);
    sp.SetNonDestructive(Standard_True);
    sp.Build();
    if (!sp.IsDone() || sp.HasErrors()) return 1;
    // The wire's own edges left outside the shell are not part of the result: a body of volumes keeps
    // its volumes (their faces cut), a skin its faces.
    BRep_Builder B;
    TopoDS_Shape result;
    if (TopExp_Explorer(shell, TopAbs_SOLID).More()) {
      TopoDS_Compound solids;
      B.MakeCompound(solids);
      int count = 0;
      for (TopExp_Explorer ex(sp.Shape(), TopAbs_SOLID); ex.More(); ex.Next(), ++count) B.Add(solids, ex.Current());
      result = solids;
      if (count == 1) result = TopExp_Explorer(solids, TopAbs_SOLID).Current();
    } else {
      TopoDS_Shell out;
      B.MakeShell(out);
      for (TopExp_Explorer ex(sp.Shape(), TopAbs_FACE); ex.More(); ex.Next()) B.Add(out, ex.Current());
      result = out;
    }
    SetResult(QorOps::MakeResult(f, result, GetFreezeMode()));
    QorTpkJournalList* j = GetJournal();
    if (!j) return 0;
    // The result takes its faces and edges now, so that the pieces the journal names are its own cells
    // even once the journal lets them go.
    QorListPtrQorCell made;
    PeekResult()->GetAllCells(made, 2);
    PeekResult()->GetAllCells(made, 1);
    const BRepTools_History& h = *sp.History();
    TopTools_IndexedMapOfShape in;
    QorOps::MapShapes(result, in);
    for (TopExp_Explorer ex(shell, TopAbs_FACE); ex.More(); ex.Next()) {
      // A face still present in the result wasn't cut and needs no entry.
      if (in.Contains(ex.Current())) continue;
      std::vector<std::pair<double, QorCell_var>> pieces;
      for (TopTools_ListOfShape::Iterator it(h.Modified(ex.Current())); it.More(); it.Next()) {
        if (!in.Contains(it.Value())) continue;
        GProp_GProps g;
        BRepGProp::SurfaceProperties(it.Value(), g);
        pieces.emplace_back(std::abs(g.Mass()), QorOcct::Cell(f, it.Value()));
      }
      if (pieces.empty()) continue;
      // Largest piece first, ties by tag.
      std::stable_sort(pieces.begin(), pieces.end(), [](auto& a, auto& b) {
        if (std::abs(a.first - b.first) > 1e-9) return a.first > b.first;
        return a.second->GetPersistentTag() < b.second->GetPersistentTag();
      });
      QorListPtrQorGeometry news;
      for (auto& p : pieces) news.Append(p.second);
      QorCell_var old = QorOcct::Cell(f, ex.Current());
      // Two or more pieces make a split. A face with one image, such as one whose border merely
      // gained a vertex, is a modification.
      j->Report(pieces.size() > 1 ? QorTpkSplit : QorTpkModification, QorOps::List({old}), news);
    }
    // New edges along the wire.
    for (TopExp_Explorer ex(wire, TopAbs_EDGE); ex.More(); ex.Next()) {
      QorCell* we = QorOps::InputCell(_wire, ex.Current());
      std::vector<TopoDS_Shape> made;
      // An edge may enter the result unchanged, in which case Modified doesn't list it, so the
      // edge itself is looked up first.
      if (in.Contains(ex.Current())) made.push_back(ex.Current());
      for (TopTools_ListOfShape::Iterator it(h.Modified(ex.Current())); it.More(); it.Next())
        if (in.Contains(it.Value())) made.push_back(it.Value());
      for (const TopoDS_Shape& m : made) {
        QorCell_var c = QorOcct::Cell(f, m);
        // If the result's edge is the very cell of the wire, nothing was created from it.
        if (c.Ptr() != we) j->ReportCreation(QorOps::List({we}), c.Ptr());
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}

QorHybDisconnect* CreateHybDisconnectShell(QorGeoFactory* iFactory, QorBody* iShell, QorBody* iWire,
                                           QorTpkJournalList* iJournal)
{
  return new QorHybDisconnect(iFactory, iShell, iWire, iJournal);
}

// ---------------------------------------------------------------------------------------------------

QorDynCreateTransformation::QorDynCreateTransformation(QorGeoFactory* iFactory, QorBody* iBody, QorTpkJournalList* iJournal)
    : QorTopOperator(iFactory, iJournal), _body(iBody)
{
  if (_body) _body->AddRef();
}

// Run sets _consumed but leaves the input in its container; the removal waits until here, so its
// cells can still be read and journalled after the move. Remove comes before Release, while this
// operator's reference still holds the body.
QorDynCreateTransformation::~QorDynCreateTransformation()
{
  // Mode 0 consumes its input.
  if (_body && _consumed && _body->GetContainer()) _body->GetContainer()->Remove(_body, 0);
  if (_body) _body->Release();
}

// Moves the shape once, then rebuilds the body domain by domain from the images of its cells.
int QorDynCreateTransformation::Run()
{
  SetResult(nullptr);
  if (!_body) return 1;
  QorGeoFactory* f = GetFactory();
  try {
    TopoDS_Shape s = QorOcct::BodyShape(_body);
    // The last argument asks for copied geometry, so the moved cells share none with the input.
    BRepBuilderAPI_Transform mover(s, QorOcct::Trsf(_t), Standard_True);
    if (!mover.IsDone()) return 1;
    QorBody* result = f->CreateBody();
    // Same domains, moved cells.
    for (int i = 1; i <= _body->GetNumberOfDomains(); ++i) {
      QorDomain* sd = _body->GetDomain(i);
      int dim, k1, k2;
      sd->GetDefinition(dim, k1, k2);
      QorDomain* td = result->CreateDomain(dim, k1, k2);
      for (int k = 1; k <= sd->GetNumberOfCells(); ++k) {
        short o = 1;
        QorCell* c = sd->GetCell(k, &o);
        QorCell_var m = QorOcct::Cell(f, mover.ModifiedShape(QorOcct::CellShape(c)));
        // A cell without an image is left out of the domain; the value GetCell wrote to o goes
        // over unchanged.
        if (m) td->AddCell(m, o);
      }
      result->AddDomain(td);
    }
    if (GetFreezeMode()) result->Complete();
    SetResult(result);
    _consumed = _mode == 0;
    if (QorTpkJournalList* j = GetJournal()) {
      // Journal order by dimension: faces, edges, vertices, then volumes.
      for (int dim : {2, 1, 0, 3}) {
        QorListPtrQorCell cells;
        _body->GetAllCells(cells, dim);
        for (QorCell* c : cells) {
          QorCell_var m = QorOcct::Cell(f, mover.ModifiedShape(QorOcct::CellShape(c)));
          if (!m) continue;
          // In mode 1 the input stays beside its copy, so the images are creations; in the other
          // modes they are the input's cells modified.
          if (_mode == 1) j->ReportCreation(QorOps::List({c}), m.Ptr());
          else j->Report(QorTpkModification, c, m.Ptr());
        }
      }
    }
    return 0;
  } catch (Standard_Failure&) {
    SetResult(nullptr);
    return 1;
  }
}
