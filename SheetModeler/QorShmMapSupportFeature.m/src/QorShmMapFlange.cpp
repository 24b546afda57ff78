// Flange unfolding: a swept transformation from the guide and the profile in both states, applied to the
// flange's domain, thickened and fused with the flattened result.
#include "QorShmMapServices.h"
#include "QorShmMapSupport.h"
#include "QorShmTopoTools.h"
#include "QorShmTopologicalTools.h"

#include "QorIFlange.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMapTransfoSwept.h"

#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorSketcherInterfaces/QorSketchObjects.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"
#include "QorTopologicalOperators/QorTransformationOperators.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace QorShmMapSupport;

#define QOR_SHM_FLANGE_FAIL() QOR_SHM_MAP_RAISE("Internal Error")

QorShmMapFlange::~QorShmMapFlange() = default;

int QorShmMapFlange::UnFlatFlange(const QorISpecObject_var&) { return 0; }

int QorShmMapFlange::FlatFlange(QorIContainer_var& iContainer, const QorISpecObject_var& iFlange, QorBody_var iFolded,
                                QorBody_var iUMFoldedIn, QorBody_var iUMFlatIn, QorBody_var iFlatIn, double iThickness1,
                                double iThickness2, QorBody_var& oUMFolded, QorTpkJournalList* iJ1,
                                QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var& oFlat,
                                QorTpkJournalList* iJ3, QorBody_var& oFourth, QorTpkJournalList* iJ4,
                                QorIShmMapListTransfo_var& oListTransfo)
{
  QorIShmMapRequirements_var req(iFlange);
  if (!req || !iFolded || !iFolded->GetGeoFactory()) return 0;
  QorGeoFactory* factory = iFolded->GetGeoFactory();
  QorShmGraph graph;
  int status = req->GetMapGraph(&graph);
  QorShmGraphRoot* root = nullptr;
  QorShmGraphNode* node = nullptr;
  status *= graph.GetRootAndNode(iFlange, root, node);
  unsigned char loopLinked = 0, loopFree = 1;
  if (node) status *= graph.GetNodeState(node, loopLinked, loopFree);
  QorShmGraphRoot* root1 = nullptr;
  graph.GetRoot(1, root1);
  QorShmGraphRootType type = QorShmGraphTree;
  if (root1) root1->GetType(type);
  const bool inTree = node && loopFree && root == root1;
  if (type != QorShmGraphTree) QOR_SHM_MAP_RAISE("Loop in a set of Flange");

  if (!oUMFolded) oUMFolded = factory->CreateBody();
  QorShmMapTools::AddDomains(iContainer, iUMFoldedIn, oUMFolded, QorISpecObject_var(), iJ1);
  QorShmMapTools::AddDomains(iContainer, iFolded, oUMFolded, iFlange, iJ1);
  oUMFolded->Completed(0, "");
  if (inTree) {
    FlatFlangeInTree(iContainer, iFlange, oUMFolded, iUMFlatIn, iFlatIn, factory, &graph, iThickness1, iThickness2,
                     oUMFlat, iJ2, oFlat, iJ3, oFourth, iJ4, oListTransfo, QorISpecObject_var());
  } else {
    if (!oUMFlat) oUMFlat = factory->CreateBody();
    QorShmMapTools::AddDomains(iContainer, iUMFlatIn, oUMFlat, QorISpecObject_var(), iJ2);
    oUMFlat->Completed(0, "");
    if (oFlat) {
      QorShmMapTools::AddDomains(iContainer, iFlatIn, oFlat, QorISpecObject_var(), iJ3);
      oFlat->Completed(0, "");
    }
  }
  return status;
}

int QorShmMapFlange::FlatFlangeInTree(QorIContainer_var& iContainer, const QorISpecObject_var& iFlange,
                                      QorBody_var iUMFolded, QorBody_var iUMFlatIn, QorBody_var iFlatIn,
                                      QorGeoFactory* iFactory, QorShmGraph* iGraph, double iThickness1,
                                      double iThickness2, QorBody_var& oUMFlat, QorTpkJournalList* iJ2,
                                      QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                                      QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo,
                                      QorISpecObject_var iCaller)
{
  return RecursiveUnFlangeing(iContainer, iFlange, iUMFolded, iFactory, iGraph, iThickness1, iThickness2,
                              QorIShmMapRequirements_var(iFlange), iUMFlatIn, oUMFlat, iJ2, iFlatIn, oFlat, iJ3,
                              oFourth, iJ4, oListTransfo, iCaller);
}

namespace {
// One wire body of the pieces (the piece itself when alone; the pieces removed once assembled).
QorBody_var Assemble(QorGeoFactory* iFactory, const QorListPtrQorBody& iPieces, QorTpkJournalList* iJournal)
{
  if (iPieces.Size() == 1) return QorBody_var(iPieces[1]);
  std::unique_ptr<QorWireAssemblyOperator> op(CreateHybWireAssembly(iFactory, iPieces, iJournal));
  QorBody_var wire;
  if (op && op->Run() == 0) wire = op->GetResult();
  if (wire) wire->Complete();
  for (QorBody* piece : iPieces) Remove(iFactory, piece, 0);
  return wire;
}

// The wire-wise start (iEnd false) or end of an edge used with the orientation.
QorMathPoint EdgeEnd(QorEdge* iEdge, short iOrientation, bool iEnd)
{
  const bool start = (iOrientation == -1) == iEnd;
  QorVertex* v = iEdge->GetVertex(start ? 0 : 1);
  return v ? v->GetMathPoint() : QorMathPoint();
}

// The unit tangent of an edge, along the wire, at the wire-wise start (iEnd false) or end of the edge.
QorMathVector EdgeTangent(QorEdge* iEdge, short iOrientation, bool iEnd)
{
  short o = 1;
  QorEdgeCurve* curve = iEdge->GetCurve(&o);
  if (!curve) return QorMathVector(0, 0, 0);
  const bool start = (iOrientation == -1) == iEnd;
  QorMathPoint at;
  QorMathVector derivative;
  curve->Eval(start ? iEdge->GetStartParam() : iEdge->GetEndParam(), at, derivative);
  const double norm = derivative.Norm();
  if (norm <= 0.0) return QorMathVector(0, 0, 0);
  // Along the wire: from its start end towards its other end.
  const QorMathVector chord = EdgeEnd(iEdge, iOrientation, true) - EdgeEnd(iEdge, iOrientation, false);
  return derivative * ((derivative.Dot(chord) < 0.0 ? -1.0 : 1.0) / norm);
}

// The length of a wire body: its edges' lengths summed.
double WireLength(const QorBody_var& iWire)
{
  QorListPtrQorCell edges;
  iWire->GetAllCells(edges, 1);
  double length = 0.0;
  for (QorCell* e : edges)
    if (auto* edge = dynamic_cast<QorEdge*>(e)) length += edge->GetLength();
  return length;
}

QorMathVector Unit(const QorMathVector& iVector)
{
  const double norm = iVector.Norm();
  return norm > 0.0 ? iVector * (1.0 / norm) : iVector;
}

// A bend of the near offset (a circular edge turning less than a half turn) laid in its place with the
// length of its neutral fibre, shorter than the edge: two arcs of radius r turning half the bend each, from
// its ends, joined by a straight along its chord. The straights before and after keep their place,
// so that what lies on them develops to where it is. None when the length is out of reach (not between the
// chord and the edge's own length).
QorBody_var BendInPlace(QorGeoFactory* iFactory, QorEdge* iEdge, short iOrientation, double iLength)
{
  const double resolution = iFactory->GetResolution(0);
  const QorMathPoint p = EdgeEnd(iEdge, iOrientation, false), q = EdgeEnd(iEdge, iOrientation, true);
  const QorMathVector t0 = EdgeTangent(iEdge, iOrientation, false), t1 = EdgeTangent(iEdge, iOrientation, true);
  const double c = (q - p).Norm();
  if (t0.Norm() < 0.5 || t1.Norm() < 0.5 || c <= resolution) return QorBody_var();
  const double angle = std::acos(std::max(-1.0, std::min(1.0, t0.Dot(t1))));
  if (angle < 1e-6 || angle > M_PI - 1e-6) return QorBody_var();
  if (iLength <= c + resolution || iLength >= iEdge->GetLength() - resolution) return QorBody_var();
  // Length = c + r (angle - 2 sin(angle / 2)), the straight c - 2 r sin(angle / 2).
  const double r = (iLength - c) / (angle - 2.0 * std::sin(angle / 2.0));
  const double straight = c - 2.0 * r * std::sin(angle / 2.0);
  const QorMathVector u = (q - p) * (1.0 / c);
  const QorMathVector b0 = Unit(t0 + u), b1 = Unit(u + t1);
  const double half = 2.0 * r * std::sin(angle / 4.0), quarter = 2.0 * r * std::sin(angle / 8.0);
  const QorMathPoint e1 = p + b0 * half, e2 = q - b1 * half;
  const QorMathPoint m1 = p + Unit(t0 + b0) * quarter, m2 = q - Unit(t1 + b1) * quarter;
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  curves.Append(iFactory->CreateArc(p, m1, e1));
  orientations.Append(1);
  if (straight > resolution) {
    curves.Append(iFactory->CreateLine(e1, e2));
    orientations.Append(1);
  }
  curves.Append(iFactory->CreateArc(e2, m2, q));
  orientations.Append(1);
  for (QorCurve* curve : curves)
    if (!curve) return QorBody_var();
  QorWireOperator wire(iFactory, curves, orientations, nullptr, 1, nullptr);
  QorBody_var made = wire.Run() == 0 ? QorBody_var(wire.GetResult()) : QorBody_var();
  if (made) made->Complete();
  return made;
}

// The neutral fibre of a profile whose bends turn both ways, from its offsets at the distances of a bend's
// inner face (iNear, k · t) and of its outer face (iFar, (1 - k) · t) on the side of the thickness (the two
// wires' edges match one for one). An edge that gets shorter going from the near offset to the far one is a
// bend turning towards the thickness (the profile is its outer face); every other edge is the near one's.
// Each such bend is laid in its place on the near offset with the far edge's length; where it cannot be,
// the far edges are taken and the edges laid end to end from the first, each moved onto the end of the one
// before (they keep their lengths and the directions they leave and reach, but what lies beyond such a bend
// then develops off its place). Either way the fibre develops to the straights' lengths and each bend's own
// neutral fibre. The near or the far offset itself when all bends turn the same way; none when the offsets
// do not match.
QorBody_var NeutralFibre(QorGeoFactory* iFactory, const QorBody_var& iNear, const QorBody_var& iFar, double iApart)
{
  QorDomain* inner = iNear->GetDomain(1);
  QorDomain* outer = iFar->GetDomain(1);
  if (!inner || !outer || inner->GetNumberOfCells() != outer->GetNumberOfCells()) return QorBody_var();
  const double resolution = iFactory->GetResolution(0);
  const int count = inner->GetNumberOfCells();
  std::vector<bool> towards(count);
  int turningAway = 0, turningTowards = 0;
  for (int i = 1; i <= count; ++i) {
    auto* a = dynamic_cast<QorEdge*>(inner->GetCell(i));
    auto* b = dynamic_cast<QorEdge*>(outer->GetCell(i));
    if (!a || !b) return QorBody_var();
    const double change = (b->GetLength() - a->GetLength()) * (iApart > 0.0 ? 1.0 : -1.0);
    towards[i - 1] = change < -resolution;
    if (towards[i - 1]) ++turningTowards;
    else if (change > resolution) ++turningAway;
  }
  if (turningTowards == 0) return iNear;
  if (turningAway == 0) return iFar;
  auto single = [&](QorEdge* iEdge, short iOrientation) {
    QorListPtrQorCell cells;
    cells.Append(iEdge);
    QorRawCollint orientations;
    orientations.Append(iOrientation);
    QorBody_var piece;
    if (QorShmTopologicalTools::Creation(iFactory, cells, orientations, piece) && piece) piece->Complete();
    return piece;
  };
  QorListPtrQorBody pieces;
  auto drop = [&]() {
    for (QorBody* piece : pieces) Remove(iFactory, piece, 0);
    pieces.RemoveAll();
  };
  // In place.
  for (int i = 1; i <= count; ++i) {
    short o = 1;
    auto* edge = static_cast<QorEdge*>(inner->GetCell(i, &o));
    QorBody_var piece = towards[i - 1]
                            ? BendInPlace(iFactory, edge, o, static_cast<QorEdge*>(outer->GetCell(i))->GetLength())
                            : single(edge, o);
    if (!piece) break;
    pieces.Append(piece.Ptr());
  }
  if (pieces.Size() == count) {
    double length = 0.0;
    for (QorBody* piece : pieces) length += WireLength(QorBody_var(piece));
    QorBody_var fibre = Assemble(iFactory, pieces, nullptr);
    pieces.RemoveAll();  // removed by the assembly
    // One wire through every piece.
    if (fibre && fibre->GetNumberOfDomains() == 1 && std::fabs(WireLength(fibre) - length) < resolution) return fibre;
    if (fibre) Remove(iFactory, fibre, 0);
  }
  drop();
  // End to end.
  QorMathPoint end;
  for (int i = 1; i <= count; ++i) {
    short o = 1;
    auto* edge = static_cast<QorEdge*>((towards[i - 1] ? outer : inner)->GetCell(i, &o));
    QorBody_var piece = single(edge, o);
    if (!piece) break;
    const QorMathVector move = i == 1 ? QorMathVector(0, 0, 0) : end - EdgeEnd(edge, o, false);
    end = EdgeEnd(edge, o, true) + move;
    if (move.Norm() > 0.0) {
      QorDynCreateTransformation mover(iFactory, piece, nullptr);
      mover.SetTransformation(QorMathTransformation(move));
      mover.SetMode(1);
      QorBody_var moved = mover.Run() == 0 ? QorBody_var(mover.GetResult()) : QorBody_var();
      Remove(iFactory, piece, 0);
      piece = moved;
      if (!piece) break;
      piece->Complete();
    }
    pieces.Append(piece.Ptr());
  }
  if (pieces.Size() != count) {
    drop();
    return QorBody_var();
  }
  return Assemble(iFactory, pieces, nullptr);
}

// The folded image of the flat view's normal at a point of the sheet whose normal there is iNormal: iNormal or
// its opposite, whichever the support's transformation takes along iFlatNormal (iOnFlat a point of the flat
// sheet's face the point goes to). iFlatNormal itself when the transformation does not carry a segment along
// iNormal to one square to the flat sheet.
QorMathDirection FoldedViewNormal(QorGeoFactory* iFactory, const QorIShmMapTransfo_var& iSupport,
                                  const QorMathPoint& iAt, const QorMathVector& iNormal, const QorMathPoint& iOnFlat,
                                  const QorMathDirection& iFlatNormal)
{
  const QorMathVector flatNormal(iFlatNormal.GetX(), iFlatNormal.GetY(), iFlatNormal.GetZ());
  const QorMathVector normal = Unit(iNormal);
  if (!iSupport || normal.Norm() < 0.5) return iFlatNormal;
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  QorCurve* line = iFactory->CreateLine(iAt, iAt + normal);
  if (!line) return iFlatNormal;
  curves.Append(line);
  orientations.Append(1);
  QorWireOperator wire(iFactory, curves, orientations, nullptr, 1, nullptr);
  QorBody_var segment = wire.Run() == 0 ? QorBody_var(wire.GetResult()) : QorBody_var();
  if (!segment) {
    iFactory->Remove(line);
    return iFlatNormal;
  }
  segment->Complete();
  QorBody_var image;
  double along = 0.0;
  if (iSupport->GetResultBody(QorShmViewFolded, segment, image, nullptr, nullptr, nullptr, nullptr, nullptr) && image) {
    QorListPtrQorCell edges;
    image->GetAllCells(edges, 1);
    if (edges.Size() == 1)
      if (auto* edge = dynamic_cast<QorEdge*>(edges[1])) {
        // The image of the segment's foot lies in the flat guide's plane, its other end off it.
        const QorMathPoint p = EdgeEnd(edge, 1, false), q = EdgeEnd(edge, 1, true);
        const double offP = std::fabs((p - iOnFlat).Dot(flatNormal)), offQ = std::fabs((q - iOnFlat).Dot(flatNormal));
        const QorMathVector chord = offP <= offQ ? q - p : p - q;
        if (chord.Norm() > 0.5) along = Unit(chord).Dot(flatNormal);
      }
    Remove(iFactory, image, 0);
  }
  Remove(iFactory, segment, 0);
  iFactory->Remove(line);
  if (std::fabs(along) < 0.99) return iFlatNormal;
  const QorMathVector folded = normal * (along > 0.0 ? 1.0 : -1.0);
  return QorMathDirection(folded.GetX(), folded.GetY(), folded.GetZ());
}

QorBody_var SingleBody(const QorISpecObject_var& iFeature)
{
  QorIGeometricalElement_var element(iFeature);
  if (!element) return QorBody_var();
  QorListValQorBaseUnknown_var bodies = element->GetBodies();
  if (bodies.Size() != 1) return QorBody_var();
  return QorBody_var(bodies[1].Ptr());
}
}  // namespace

int QorShmMapFlange::Clean(QorGeoFactory* iFactory, QorEdge* iEdge, QorTpkJournalList* iJournal, QorEdge*& oEdge)
{
  oEdge = nullptr;
  if (!iFactory || !iEdge) return 0;
  short orientation = 2;
  QorEdgeCurve* curve = iEdge->GetCurve(&orientation);
  QorCurve* space = curve && curve->IsATypeOf(QorCurve3DType) ? static_cast<QorCurve*>(curve) : nullptr;
  if (!space) return 0;
  const QorCrvLimits limits(iEdge->GetStartParam().GetParam(), iEdge->GetEndParam().GetParam());
  QorWireOperator wire(iFactory, space,
                       QorCrvLimits(std::min(limits.GetLow(), limits.GetHigh()), std::max(limits.GetLow(), limits.GetHigh())),
                       orientation == -1 ? -1 : 1, nullptr, 1, nullptr);
  QorBody* made = wire.Run() == 0 ? wire.GetResult() : nullptr;
  QorDomain* domain = made ? made->GetDomain(1) : nullptr;
  oEdge = domain ? dynamic_cast<QorEdge*>(domain->GetCell(1)) : nullptr;
  if (oEdge && iJournal) iJournal->Report(QorTpkModification, iEdge, oEdge);
  return oEdge ? 1 : 0;
}

int QorShmMapFlange::RecursiveUnFlangeing(QorIContainer_var& iContainer, const QorISpecObject_var& iFlange,
                                          QorBody_var iUMFolded, QorGeoFactory* iFactory, QorShmGraph*, double,
                                          double, QorIShmMapRequirements_var, QorBody_var iUMFlatIn,
                                          QorBody_var& oUMFlat, QorTpkJournalList* iJ2, QorBody_var iFlatIn,
                                          QorBody_var& oFlat, QorTpkJournalList* iJ3, QorBody_var& oFourth,
                                          QorTpkJournalList* iJ4, QorIShmMapListTransfo_var& oListTransfo,
                                          QorISpecObject_var iCaller)
{
  // 1. Context.
  const QorISpecObject_var caller = iCaller ? iCaller : iFlange;
  QorIShmMapRequirements_var r(caller);
  QorIShmFeature_var sheetFeature(iFlange);
  QorIFlange_var flange(iFlange);
  if (!r || !sheetFeature || !flange || !oListTransfo) QOR_SHM_FLANGE_FAIL();
  QorISpecObject_var component, resultIn;
  sheetFeature->GetComponent(QorShmViewFolded, component);
  QorIShmComponent_var folded(component);
  if (!folded) QOR_SHM_FLANGE_FAIL();
  folded->GetResultIN(QorShmViewFolded, resultIn);
  const QorBody_var bf = SingleBody(resultIn);
  if (!bf) QOR_SHM_FLANGE_FAIL();
  QorIContainer_var container(iFlange->GetFeatContainer(), QorAdopt);
  double t = 0.0, k = 0.0;
  flange->GetThickness(t);
  flange->GetSweepDirection(k);
  QorListValQorISpecObject_var guides;
  flange->GetListGuideCurve(guides);
  if (guides.Size() == 0) QOR_SHM_FLANGE_FAIL();

  // 2. Guide pieces, each carried by the transformation of the feature it lies on.
  auto jg = std::make_unique<QorTpkJournalList>();
  QorListPtrQorBody formPieces, flatPieces;
  for (const QorISpecObject_var& guide : guides) {
    QorListPtrQorCell edges;
    QorRawCollint orientations;
    if (!QorShmTopologicalTools::GetEdges(guide, resultIn, edges, orientations)) QOR_SHM_FLANGE_FAIL();
    QorRawCollint climbed;
    if (QorShmTopologicalTools::GetOrientation(bf, resultIn, edges, climbed) && climbed.Size() == edges.Size())
      orientations = climbed;
    QorISpecObject_var support;
    for (int i = 1; i <= edges.Size() && !support; i += 2)
      QorShmTopologicalTools::GetSupport(container, QorCell_var(edges[i]), bf, resultIn, support);
    if (!support) QOR_SHM_FLANGE_FAIL();
    QorIShmMapTransfo_var ts;
    r->GetTransfo(support, ts);
    if (!ts) QOR_SHM_FLANGE_FAIL();
    QorShmMapTransfoType type = 0;
    ts->GetType(type);
    if (type == QorShmTransfoCylindric)
      for (int i = 1; i <= edges.Size(); ++i) {
        QorEdge* clean = nullptr;
        if (Clean(iFactory, static_cast<QorEdge*>(edges[i]), jg.get(), clean)) edges[i] = clean;
      }
    QorBody_var pf;
    if (!QorShmTopologicalTools::Creation(iFactory, edges, orientations, pf) || !pf) QOR_SHM_FLANGE_FAIL();
    pf->Complete();
    formPieces.Append(pf.Ptr());
    QorBody_var pp;
    if (!ts->GetResultBody(QorShmViewFolded, pf, pp, iJ4, nullptr, nullptr, nullptr, nullptr) || !pp)
      QOR_SHM_FLANGE_FAIL();
    pp->Complete();
    flatPieces.Append(pp.Ptr());
  }
  // 3. The guides in both states.
  const QorBody_var gf = Assemble(iFactory, formPieces, jg.get());
  const QorBody_var gp = Assemble(iFactory, flatPieces, iJ4);
  if (!gf || !gp) QOR_SHM_FLANGE_FAIL();

  // 4. The profile and the skin of its plane.
  QorISpecObject_var sketch;
  flange->GetSketchProfile(sketch);
  QorBody_var pb = SingleBody(sketch);
  QorI2DAxis_var axis(sketch);
  // A platform sketch gives its absolute axis on request.
  if (QorISketch_var platformSketch{sketch}; !axis && platformSketch) axis = platformSketch->GetAxis();
  if (!pb || !axis) QOR_SHM_FLANGE_FAIL();
  QorMathPoint origin;
  QorMathDirection h, v;
  axis->GetAxis(origin, h, v);
  const QorMathPlane sketchPlane(origin, h, v);
  // The skin, its plane and a reversed profile serve this build only: they leave the factory however it ends (what
  // is made of them keeps what it uses).
  struct Own {
    QorGeoFactory* factory;
    std::vector<QorBaseUnknown_var> objects;
    ~Own()
    {
      for (const QorBaseUnknown_var& o : objects) factory->Remove(o.Ptr());
    }
  } own{iFactory, {}};
  QorPlane* plane = iFactory->CreatePlane(sketchPlane);
  own.objects.emplace_back(plane);
  QorSkinOperator skinOperator(iFactory, plane, nullptr, 1, nullptr);
  QorBody_var skin = skinOperator.Run() == 0 ? QorBody_var(skinOperator.GetResult()) : QorBody_var();
  if (!skin) QOR_SHM_FLANGE_FAIL();
  own.objects.emplace_back(skin.Ptr());

  // 5. The profile touches the guide.
  std::unique_ptr<QorDistanceTopoOperator> distance(CreateDistanceMinTopo(iFactory, gf, pb, 1));
  if (!distance || distance->Run() != 0) QOR_SHM_FLANGE_FAIL();
  if (distance->GetDistance() >= iFactory->GetResolution(0))
    QOR_SHM_MAP_RAISE("The Profile is not connected with the Guide.");
  QorCell* onGuide = distance->GetFirstSupport();
  QorCell* onProfile = distance->GetSecondSupport();
  QorPoint* guidePoint = distance->GetFirstPoint();
  if (!onGuide || !onProfile || !guidePoint) QOR_SHM_FLANGE_FAIL();
  const QorMathPoint contact = guidePoint->GetMathPoint();

  // 6. The guide edge, traced back to the edge of the folded input.
  QorCell* eg = onGuide;
  if (eg->GetDimension() == 0) {
    QorListPtrQorCell bounded;
    eg->GetBoundedCells(gf, bounded);
    eg = bounded.Size() > 0 ? bounded[1] : nullptr;
  }
  // On an edge the contact is a point on its curve; at a vertex the distance gives a plain point.
  if (!eg || (onGuide->GetDimension() == 1 && !dynamic_cast<QorPointOnEdgeCurve*>(guidePoint))) QOR_SHM_FLANGE_FAIL();
  QorListPtrQorGeometry firsts;
  jg->FindFirsts(eg, firsts, 0);
  if (firsts.Size() != 1 || !dynamic_cast<QorEdge*>(firsts[1])) QOR_SHM_FLANGE_FAIL();
  QorEdge* guideEdge = static_cast<QorEdge*>(firsts[1]);
  jg.reset();

  // 7. The profile edge at the contact.
  QorCell* ep = onProfile;
  QorCell* contactVertex = nullptr;
  if (ep->GetDimension() == 0) {
    contactVertex = ep;
    QorListPtrQorCell bounded;
    ep->GetBoundedCells(pb, bounded);
    ep = bounded.Size() > 0 ? bounded[1] : nullptr;
  }
  if (!ep) QOR_SHM_FLANGE_FAIL();

  // 8. The profile runs from the guide.
  QorDomain* first = pb->GetDomain(1);
  if (!first) QOR_SHM_FLANGE_FAIL();
  bool reverse = false;
  if (first->GetNumberOfCells() > 1) reverse = first->GetCell(1) != ep;
  else reverse = contactVertex && static_cast<QorEdge*>(first->GetCell(1))->GetVertex(0) == contactVertex;
  if (reverse) {
    QorBody_var reversed;
    QorShmTopologicalTools::Reverse(iFactory, pb, reversed);
    if (!reversed) QOR_SHM_FLANGE_FAIL();
    own.objects.emplace_back(reversed.Ptr());
    reversed->Complete();
    pb = reversed;
    first = pb->GetDomain(1);
  }

  // 9. The thickness vector from the face of the sheet along the guide edge.
  QorListPtrQorCell around;
  guideEdge->GetBoundedCells(bf, around);
  QorShmTopologicalTools::KeepTopBottom(resultIn, around);
  if (around.Size() != 1) QOR_SHM_FLANGE_FAIL();
  QorFace* fc = static_cast<QorFace*>(around[1]);
  short o = 2;
  QorShmTopologicalTools::GetOrientation(bf, resultIn, QorCell_var(fc), o);
  if (o == 2) QOR_SHM_FLANGE_FAIL();
  QorMathVector n(1, 0, 0);
  QorSurParam param;
  if (fc->GetSurface() && fc->GetSurface()->GetParam(contact, param)) n = fc->GetSurface()->EvalNormal(param);
  const QorMathVector thickDir = n * (o * t * k);

  // 10. The side of the offset.
  short o1 = 1, o2 = 1;
  QorEdge* e1 = static_cast<QorEdge*>(first->GetCell(1, &o1));
  QorEdgeCurve* e1Curve = e1->GetCurve(&o2);
  QorMathPoint at;
  QorMathVector derivative;
  e1Curve->Eval(o1 == 1 ? e1->GetStartParam() : e1->GetEndParam(), at, derivative);
  const QorMathVector tangent = derivative * double(-(o1 * o2));
  const QorMathVector w = QorMathVector(sketchPlane.GetNormal().GetX(), sketchPlane.GetNormal().GetY(),
                                        sketchPlane.GetNormal().GetZ());
  const int side = tangent.Cross(w).Dot(n * double(o)) > 0.0 ? 1 : -1;

  // 11. The profile offset to the reference surface, the neutral fibre k · t from the bends' inner faces. The
  // profile is the inner face of a bend turning away from the thickness (the fibre k · t from it) and the
  // outer face of one turning towards it ((1 - k) · t from it); a profile bent both ways gives each bend the
  // length of its own fibre. A fibre on the profile's far side (k = 1) is the one offset whichever way the
  // bends turn.
  // The flat flange's side is read off the offset, else (a fibre on the profile itself, k = 0) off the outer
  // faces' one.
  auto offsetBy = [&](double iDistance) {
    std::unique_ptr<QorParallelOperator> parallel(
        CreateTopOpParallel(iFactory, pb, skin, iFactory->CreateConstantLaw(iDistance), side, nullptr));
    QorBody_var made = parallel && parallel->Run() == 0 ? QorBody_var(parallel->GetResult()) : QorBody_var();
    if (made) made->Complete();
    return made;
  };
  const double fromInnerFace = t * k, fromOuterFace = t * (1.0 - k), resolution = iFactory->GetResolution(0);
  QorBody_var offset = offsetBy(fromInnerFace), outerOffset;
  if (!offset) QOR_SHM_FLANGE_FAIL();
  if (fromOuterFace > resolution && std::fabs(fromOuterFace - fromInnerFace) > resolution) {
    outerOffset = offsetBy(fromOuterFace);
    QorBody_var fibre = outerOffset ? NeutralFibre(iFactory, offset, outerOffset, fromOuterFace - fromInnerFace)
                                    : QorBody_var();
    if (!fibre) QOR_SHM_FLANGE_FAIL();
    if (fibre.Ptr() != offset.Ptr()) {
      Remove(iFactory, offset, 0);
      if (fibre.Ptr() == outerOffset.Ptr()) outerOffset = QorBody_var();
      offset = fibre;
    }
  }

  // 12. Its flattened image, and the form profile of both.
  QorISpecObject_var support0;
  QorShmTopologicalTools::GetSupport(container, QorCell_var(guideEdge), bf, resultIn, support0);
  QorIShmMapTransfo_var t0;
  if (support0) r->GetTransfo(support0, t0);
  if (!t0) QOR_SHM_FLANGE_FAIL();
  QorBody_var offsetFlat;
  if (!t0->GetResultBody(QorShmViewFolded, offset, offsetFlat, nullptr, nullptr, nullptr, nullptr, nullptr) || !offsetFlat)
    QOR_SHM_FLANGE_FAIL();
  offsetFlat->Complete();
  // Flat, the offset profile leaves the guide into the sheet: from the guide across to it is the side the
  // flat flange is thickened to.
  auto across = [&](const QorBody_var& iFlat) {
    std::unique_ptr<QorDistanceTopoOperator> distance(CreateDistanceMinTopo(iFactory, gp, iFlat, 1));
    if (distance && distance->Run() == 0 && distance->GetFirstPoint() && distance->GetSecondPoint())
      return QorMathVector(distance->GetSecondPoint()->GetMathPoint() - distance->GetFirstPoint()->GetMathPoint());
    return QorMathVector(0, 0, 0);
  };
  QorMathVector intoSheet = across(offsetFlat);
  // A fibre on the profile itself (k = 0) starts on the guide: the outer faces' offset gives the side.
  QorBody_var outerFlat;
  if (intoSheet.Norm() < resolution && outerOffset &&
      t0->GetResultBody(QorShmViewFolded, outerOffset, outerFlat, nullptr, nullptr, nullptr, nullptr, nullptr) &&
      outerFlat) {
    outerFlat->Complete();
    intoSheet = across(outerFlat);
    Remove(iFactory, outerFlat, 0);
  }
  if (outerOffset) Remove(iFactory, outerOffset, 0);
  if (intoSheet.Norm() < resolution) QOR_SHM_FLANGE_FAIL();
  QorBody_var profile = iFactory->CreateBody();
  QorShmTopologicalTools::Append(iFactory, offset, profile);
  QorShmTopologicalTools::Append(iFactory, offsetFlat, profile);
  profile->Complete();
  Remove(iFactory, offset, 0);
  Remove(iFactory, offsetFlat, 0);

  // 13. The swept transformation of the flange. The flat view's normal is the reference wall's direction; the
  // folded one is the sheet's normal at the guide turned so that its support's transformation takes it there
  // (a flange on a wall standing at an angle to the reference wall sees that wall's normal).
  QorMathDirection reference(0, 0, 1);
  flange->GetReferenceDirection(reference);
  QorMathPoint onFlat = contact;
  {
    QorListPtrQorCell flatEdges;
    gp->GetAllCells(flatEdges, 1);
    if (auto* e = flatEdges.Size() > 0 ? dynamic_cast<QorEdge*>(flatEdges[1]) : nullptr) onFlat = EdgeEnd(e, 1, false);
  }
  const QorMathDirection formNormal = FoldedViewNormal(iFactory, t0, contact, n, onFlat, reference);
  oListTransfo->AddTransfoSwept(container, iFlange);
  QorIShmMapTransfo_var stored;
  oListTransfo->GetTransfo(iFlange, stored);
  QorIShmMapTransfoSwept_var swept(stored);
  if (!swept) QOR_SHM_FLANGE_FAIL();
  swept->SetFormGuide(gf);
  swept->SetFlatGuide(gp);
  swept->SetFormProfile(profile);
  swept->SetViewNormal(formNormal, reference);
  swept->SetThickDir(thickDir, t);

  // 14. The flange's domain developed.
  QorBody_var fb = Marked(iContainer, iFactory, iFlange, iUMFolded, 0);
  QorBody_var fourth;
  if (!stored->GetResultBody(QorShmViewFolded, fb, fourth, iJ4, nullptr, nullptr, nullptr, nullptr) || !fourth)
    QOR_SHM_FLANGE_FAIL();
  fourth->Complete();
  Remove(iFactory, fb, 0);

  // 15. Thickened from the guide's face into the sheet: the developed skin lies in the plane of the flat
  // guide (its length is the neutral fibre's), and the flat flange carries on the slab of the sheet it leaves.
  // The side along the skin's oriented normal is read off a trial thickening: it moves the box's centre by
  // half the offset along that normal.
  auto thickened = [&](double iOffset, QorTpkJournalList* iJournal) {
    QorThickenOp op(iFactory, fourth, iOffset, iJournal);
    return op.Run() == 0 ? QorBody_var(op.GetResult()) : QorBody_var();
  };
  double toward = 1.0;
  if (QorBody_var trial = thickened(t, nullptr)) {
    QorMathBox skinBox, trialBox;
    fourth->GetBoundingBox(skinBox);
    trial->GetBoundingBox(trialBox);
    const QorMathVector moved = (trialBox.GetLow() - skinBox.GetLow()) + (trialBox.GetHigh() - skinBox.GetHigh());
    if (moved.Dot(intoSheet) < 0.0) toward = -1.0;
    Remove(iFactory, trial, 0);
  }
  QorBody_var thick = thickened(toward * t, iJ4);
  if (!thick || thick->GetNumberOfDomains() == 0) QOR_SHM_FLANGE_FAIL();
  thick->Complete();
  if (iJ4) {
    QorListPtrQorCell faces;
    fourth->GetAllCells(faces, 2);
    QorListPtrQorGeometry deleted;
    for (QorCell* f : faces) deleted.Append(f);
    iJ4->Report(QorTpkDeletion, deleted, deleted);
  }
  Remove(iFactory, fourth, 0);
  if (oFourth) Remove(iFactory, oFourth, 0);
  oFourth = thick;
  if (iJ4 && iJ3) QorShmTopoTools::CopyTpkJournal(iJ4, iJ3);

  // 16. The unmerged flattened result: the flat flange's solid beside the pieces before it, as the flattened
  // result takes it.
  if (!oUMFlat) oUMFlat = iFactory->CreateBody();
  if (iUMFlatIn && iUMFlatIn.Ptr() != oUMFlat.Ptr())
    QorShmMapTools::AddDomains(iContainer, iUMFlatIn, oUMFlat, QorISpecObject_var(), iJ2);
  QorShmMapTools::AddDomains(iContainer, thick, oUMFlat, iFlange, iJ2);
  // The running result of a bend's unbending stays open for the bend to finish.
  if (iUMFlatIn.Ptr() != oUMFlat.Ptr()) oUMFlat->Complete();
  if (iJ4 && iJ2) QorShmTopoTools::CopyTpkJournal(iJ4, iJ2);

  // 17. Fused with the flattened input, when the flattened part is made (oFlat given: else it is put together
  // from the unmerged flattened pieces when read).
  if (!oFlat) return 1;
  QorBody* fused = iFlatIn && iFlatIn->GetNumberOfDomains() > 0 ? Boolean(iFactory, 1, iFlatIn, thick, iJ3) : nullptr;
  if (!fused) {
    QorBody_var copy = iFactory->CreateBody();
    QorShmMapTools::AddDomains(iContainer, thick, copy, QorISpecObject_var(), nullptr);
    copy->Complete();
    fused = copy.Ptr();
  }
  if (oFlat && oFlat.Ptr() != iFlatIn.Ptr()) Remove(iFactory, oFlat, 0);
  oFlat = fused;
  oFlat->Complete();
  return 1;
}
