// The extrude-face operator of extruded walls.
#include "QorShmExtrudeFaceOperator.h"

#include "QorShmErrors.h"

#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorGeometricOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <cmath>

namespace
{
QorMathPoint PointOf(QorVertex* iVertex) { return iVertex ? iVertex->GetMathPoint() : QorMathPoint(); }

// A planar face's plane (null for another surface).
QorPlane* PlaneOf(QorCell* iCell)
{
  QorFace* f = dynamic_cast<QorFace*>(iCell);
  return f ? dynamic_cast<QorPlane*>(f->GetSurface()) : nullptr;
}
} // namespace

// Stores the inputs and does no geometry. Run calls RunLight itself, which sweeps the edge into a
// thin solid kept in _light, and Run then reduces that solid to a single skin in _result. RunLight
// can also be called alone when the solid is enough.
QorShmExtrudeFaceOperator::QorShmExtrudeFaceOperator(const QorGeoFactory_var& iFactory, const QorEdge_var& iEdge,
                                                     short iOrientation, QorShfExtrudeType iType,
                                                     const QorIPrismLimit_var& iStartLimit,
                                                     const QorIPrismLimit_var& iEndLimit,
                                                     const QorMathDirection& iDirection, double iThickness,
                                                     double iFirstLength, double iSecondLength,
                                                     QorTpkJournalList* iJournal)
    : _journal(iJournal), _factory(iFactory), _direction(iDirection), _orientation(iOrientation),
      _startLimit(iStartLimit), _endLimit(iEndLimit), _type(iType), _firstLength(iFirstLength),
      _secondLength(iSecondLength), _thickness(iThickness), _edge(iEdge)
{
}

// Passes two null limits, which RunLight skips, so the wall's extent comes from the two lengths
// unless SetStartLimit or SetEndLimit is called before the run.
QorShmExtrudeFaceOperator::QorShmExtrudeFaceOperator(const QorGeoFactory_var& iFactory, const QorEdge_var& iEdge,
                                                     short iOrientation, QorShfExtrudeType iType,
                                                     const QorMathDirection& iDirection, double iThickness,
                                                     double iFirstLength, double iSecondLength,
                                                     QorTpkJournalList* iJournal)
    : QorShmExtrudeFaceOperator(iFactory, iEdge, iOrientation, iType, QorIPrismLimit_var(), QorIPrismLimit_var(),
                                iDirection, iThickness, iFirstLength, iSecondLength, iJournal)
{
}

long QorShmExtrudeFaceOperator::SetStartLimit(const QorIPrismLimit_var& iLimit)
{
  _startLimit = iLimit;
  return 0;
}

long QorShmExtrudeFaceOperator::SetEndLimit(const QorIPrismLimit_var& iLimit)
{
  _endLimit = iLimit;
  return 0;
}

// The direction is computed during RunLight, so ask for it after a run. Before that it is still
// whatever the member was initialised with.
long QorShmExtrudeFaceOperator::GetThicknessDirection(QorMathDirection& oDirection) const
{
  oDirection = _thicknessDirection;
  return 0;
}

// Crosses the wall direction with the edge vector. With direction (0,0,1) and an edge from (0,0,0)
// to (10,0,0), orientation 1 gives (0,1,0). Any other orientation swaps the ends and gives
// (0,-1,0).
void QorShmExtrudeFaceOperator::ComputeThicknessDirection()
{
  QorMathPoint a = PointOf(_edge->GetStartVertex()), b = PointOf(_edge->GetEndVertex());
  if (_orientation != 1) std::swap(a, b);
  const QorMathVector n = _direction.Cross(b - a);
  // A closed edge, or one parallel to the wall direction, has no usable normal. The previous
  // thickness direction then stays in place.
  if (n.Norm() <= 0.0) return;
  _thicknessDirection = QorMathDirection(n);
  if (_type == 3) _thicknessDirection = _thicknessDirection.Reversed();
}

// Copies what the limit offers into a plain record. With iNarrow, the cells are replaced by the
// one face of the limit body that the wall meets first. A null limit leaves the record at its
// defaults.
void QorShmExtrudeFaceOperator::ComputeLimit(const QorIPrismLimit_var& iLimit, Limit& oLimit, bool iNarrow) const
{
  oLimit = Limit();
  if (!iLimit) return;
  oLimit.type = iLimit->GetType();
  oLimit.propagation = iLimit->GetPropagationType();
  oLimit.hasPlane = SUCCEEDED(iLimit->GetGeometry(oLimit.plane));
  iLimit->GetCells(oLimit.cells);
  oLimit.body = iLimit->GetBody();
  if (!iNarrow || oLimit.cells.Size() == 0 || !oLimit.body) return;

  // The face of the limit body that the edge's point reaches first along the wall direction, on the side of
  // the limit.
  QorVertex* start = _edge->GetStartVertex();
  // D runs from the edge's start point to the nearest point of the limit's first cell. It serves
  // only to tell on which side the limit lies. If the start point touches that cell, D is zero, no
  // face passes the side test below, and the limit keeps its original cells.
  QorDistanceOperator* d = CreateDistanceMin(_factory, start, oLimit.cells[1], 1, 1);
  d->Run();
  const QorMathVector D = d->GetSecondMathPoint() - d->GetFirstMathPoint();
  // The distance operator may have left its two points in the factory. They are construction
  // geometry, so they are removed once D has been read.
  if (d->GetFirstPoint()) _factory->Remove(d->GetFirstPoint(), 0);
  if (d->GetSecondPoint()) _factory->Remove(d->GetSecondPoint(), 0);
  delete d;
  const QorMathPoint P = PointOf(start);
  QorListPtrQorCell faces;
  oLimit.body->GetAllCells(faces, 2);
  QorFace* chosen = nullptr;
  double best = 0.0;
  for (QorCell* c : faces) {
    QorFace* face = static_cast<QorFace*>(c);
    QorProjectionInDirection* proj = CreateProjectionInDirectionPtSur(_factory, P, face->GetSurface(), _direction);
    proj->Run();
    for (int i = 1; i <= proj->GetNumberOfSolutions(); ++i) {
      QorMathPoint S;
      QorSurParam uv;
      double distance = 0.0;
      proj->GetSolution(i, S, uv, distance);
      distance = std::fabs(distance);
      // Only a strictly farther solution is dropped here, so of two faces at equal distance the
      // later one wins. The cheap comparison comes before the point-on-face test.
      if (chosen && distance > best) continue;
      // The projection hits the face's surface, which can extend beyond the face itself, so the
      // hit must also be checked against the face. The dot product keeps the limit's side: with P
      // at the origin and D = (0,0,5), a hit at z = 3 gives 15 and stays, while one at z = -2
      // gives -10 and is dropped.
      if (QorPointOnFacePosition(S, face) != -1 || (S - P).Dot(D) <= 0.0) continue;
      chosen = face;
      best = distance;
    }
    delete proj;
  }
  if (chosen) {
    oLimit.cells.RemoveAll();
    oLimit.cells.Append(chosen);
  }
}

// Marks each creation that has no info yet with 1 for the start limit or 2 for the end limit,
// judged by its first parent. When the created object is a face, the edges of its first loop are
// reported with the same parents and the same mark.
void QorShmExtrudeFaceOperator::ReportLimitFaces(const Limit& iStart, const Limit& iEnd, QorTpkJournalList* iJournal) const
{
  // The candidate origins of each limit: its cells, and the faces of its body for a limit up to cells.
  auto origins = [](const Limit& l) {
    QorListPtrQorCell r = l.cells;
    if (l.type == 4 && l.body) {
      QorListPtrQorCell faces;
      l.body->GetAllCells(faces, 2);
      for (QorCell* c : faces)
        if (!r.Locate(c)) r.Append(c);
    }
    return r;
  };
  const QorListPtrQorCell startCells = origins(iStart), endCells = origins(iEnd);
  // The count is taken before the loop because ReportCreation adds entries to this same journal.
  // The added entries already carry their info and need no visit.
  const int n = iJournal->GetNumberOfElements();
  for (int i = 1; i <= n; ++i) {
    QorTpkJournalItem* item = iJournal->GetElement(i)->CastToReportItem();
    if (!item || item->GetType() != QorTpkCreation || item->GetAssociatedInfo()) continue;
    QorGeometry* origin = item->GetFirstObjs().Size() > 0 ? item->GetFirstObjs()[1] : nullptr;
    int side = 0;
    if (origin && origin->IsACell()) {
      QorCell* c = static_cast<QorCell*>(origin);
      // A cell that belongs to both limits counts as the start limit.
      side = startCells.Locate(c) ? 1 : endCells.Locate(c) ? 2 : 0;
    } else if (origin && (origin == iStart.surface || origin == iEnd.surface)) {
      side = origin == iStart.surface ? 1 : 2;
    }
    // A creation that can be tied to neither limit, including one with no parent, raises an error
    // instead of staying unmarked.
    if (side == 0) QOR_RAISE(new QorShmTopoError(0x50001, QorShmTopoErrDefs::ShmTopoErr1, "QorShmTopoErrorMsg"));
    item->SetAssociatedInfo(new QorTpkJournalInfo(side));
    QorFace* face = dynamic_cast<QorFace*>(item->GetConstructedObject());
    if (!face || face->GetNumberOfLoops() < 1) continue;
    QorLoop* loop = face->GetLoop(1);
    for (int k = 1; k <= loop->GetNumberOfCells(); ++k)
      iJournal->ReportCreation(item->GetFirstObjs(), loop->GetCell(k), new QorTpkJournalInfo(side));
  }
}

// Applies the marking of RunLight to a journal supplied by the caller. ComputeLimit does not fill
// the surface of a limit, so here parents are matched through the cells.
long QorShmExtrudeFaceOperator::reportEdgesFromPrismOperator(const QorIPrismLimit_var& iStartLimit,
                                                             const QorIPrismLimit_var& iEndLimit,
                                                             QorTpkJournalList* iJournal)
{
  Limit start, end;
  ComputeLimit(iStartLimit, start, true);
  ComputeLimit(iEndLimit, end, true);
  if (iJournal) ReportLimitFaces(start, end, iJournal);
  return 0;
}

// Works in two sweeps, edge to strip and strip to solid, and leaves the solid in _light. It
// returns 0 whatever happens, so callers must test _light, as Run does.
long QorShmExtrudeFaceOperator::RunLight()
{
  if (_journal) {
    _stripJournal = new QorTpkJournalList;
    _prismJournal = new QorTpkJournalList;
  }
  // The strip: the edge swept across the thickness.
  QorBody_var wire(_factory->CreateBody());
  QorWire* w = wire->CreateWire();
  w->AddCell(_edge, 1);
  wire->AddDomain(w);
  ComputeThicknessDirection();
  // Type 1 centres the thickness on the edge: a thickness of 2 is swept from 1 to -1. The other
  // types sweep from 2 to 0, so the edge lies on one skin. Type 3 uses the same span because its
  // direction is already reversed.
  const double from = _type == 1 ? _thickness / 2.0 : _thickness;
  const double to = _type == 1 ? -_thickness / 2.0 : 0.0;
  QorBody_var strip;
  {
    QorTopCreatePrism prism(_factory, wire, _thicknessDirection, from, to, _stripJournal);
    prism.Run();
    strip = prism.GetResult();
  }
  _factory->Remove(wire, 0);

  // The thin solid: the strip along the wall direction, up to the limits given as geometry.
  Limit start, end;
  {
    // The first length runs along the wall direction and the second against it. Lengths of 50 and
    // 10 give the extents 50 and -10.
    QorTopCreatePrism prism(_factory, strip, _direction, _firstLength, -_secondLength, _prismJournal);
    for (int which = 0; which < 2; ++which) {
      const QorIPrismLimit_var& limit = which == 0 ? _startLimit : _endLimit;
      Limit& l = which == 0 ? start : end;
      if (!limit) continue;
      const int type = limit->GetType();
      // Limits of other types are not passed to the prism, so the lengths set the extent on that
      // side.
      if (type != 3 && type != 4) continue;
      ComputeLimit(limit, l, true);
      // Cells take precedence over a plane. The plane is used only when the limit has no cells.
      if (l.cells.Size() > 0) {
        (void)prism.SetLimitCells(which, l.cells, l.body, l.propagation);
      } else if (l.hasPlane) {
        // The surface is kept in the limit record as well as given to the prism, because
        // ReportLimitFaces recognises faces made by a plane limit by comparing their parent with
        // it.
        l.surface = _factory->CreatePlane(l.plane);
        (void)prism.SetLimit(which, 3, 0, 0.0, l.surface, nullptr, l.propagation);
      }
    }
    prism.Run();
    _light = prism.GetResult();
  }
  if (strip) _factory->Remove(strip, 0);
  if (_prismJournal) {
    _prismJournal->Tass();
    // The limits are marked before the journals are merged into the caller's journal, so the
    // search for unmarked creations sees the prism's entries and not those of the strip or of the
    // caller.
    ReportLimitFaces(start, end, _prismJournal);
    _journal->InsertJournal(_stripJournal);
    _journal->InsertJournal(_prismJournal);
    _stripJournal = _prismJournal = nullptr;
  }
  return 0;
}

// Returns 0 on every path, including those that find no solid, fewer than two skins or no common
// face. Success shows in _result, which is set only when the final intersection has at least one
// face.
long QorShmExtrudeFaceOperator::Run()
{
  RunLight();
  if (!_light) return 0;

  // The two skins: the faces on planes normal to the thickness direction; r the one through the edge.
  QorListPtrQorCell faces;
  _light->GetAllCells(faces, 2);
  QorFace *q = nullptr, *r = nullptr;
  for (QorCell* c : faces) {
    QorPlane* plane = PlaneOf(c);
    if (!plane || !plane->GetNormal().GetVector().IsParallel(_thicknessDirection)) continue;
    (q ? r : q) = static_cast<QorFace*>(c);
    if (r) break;
  }
  if (!q || !r) return 0;
  const QorMathPoint P = PointOf(_edge->GetStartVertex());
  // For these types the edge lies on one of the skins, and r must be that one. With a thickness of
  // 2, if r's plane is 2 away from P the two faces are swapped. For type 1 both skins are 1 away,
  // so neither goes through the edge and the order found is kept.
  if (_type == 2 || _type == 3) {
    QorPlane* rp = PlaneOf(r);
    if (std::fabs((P - rp->GetOrigin()).Dot(rp->GetNormal())) > _factory->GetResolution(0)) std::swap(q, r);
  }
  QorPlane* support = PlaneOf(r);

  // q's outer loop projected on r's plane, made a face.
  if (_journal) {
    _projectionJournal = new QorTpkJournalList;
    _skinJournal = new QorTpkJournalList;
    _combinedJournal = new QorTpkJournalList;
    _intersectionJournal = new QorTpkJournalList;
  }
  // The two lists go together by position, so a curve and its orientation are appended in the same
  // step, and an edge whose projection fails is left out of both.
  QorListPtrQorCurve curves;
  QorRawCollint orientations;
  QorLoop* loop = q->GetLoop(1);
  for (int k = 1; loop && k <= loop->GetNumberOfCells(); ++k) {
    short ol = 1, oc = 1;
    QorEdge* e = dynamic_cast<QorEdge*>(loop->GetCell(k, &ol));
    QorEdgeCurve* curve = e ? e->GetCurve(&oc) : nullptr;
    if (!curve) continue;
    QorProjectionOperator* proj = CreateProjection(_factory, curve, support);
    if (proj->Run() == 0) {
      QorCurve* projected = proj->GetCurve();
      curves.Append(projected);
      // Combines three senses: the edge in the loop, the curve on the edge and the projection
      // against the curve. For example, -1, 1 and a reversed projection give -1 * 1 * -1 = 1.
      orientations.Append(ol * oc * (proj->IsReversed() ? -1 : 1));
      if (_projectionJournal) {
        QorListPtrQorCell around;
        // The projected curve is reported as coming from the faces that share the edge with q,
        // without q itself. This ties the boundary of the final skin to the side faces of the
        // solid.
        e->GetBoundedCells(_light, around);
        QorListPtrQorGeometry from;
        for (QorCell* a : around)
          if (a != q) from.Append(a);
        _projectionJournal->ReportCreation(from, projected);
      }
    }
    delete proj;
  }
  QorBody_var projected;
  {
    QorSkinOperator skin(_factory, curves, nullptr, orientations, 1, _skinJournal);
    skin.Run();
    projected = skin.GetResult();
  }
  // The projection and skin journals are joined first, so the projected face can be followed back
  // to the solid before the intersection is recorded.
  if (_combinedJournal) {
    _combinedJournal->InsertJournal(_projectionJournal);
    _combinedJournal->InsertJournal(_skinJournal);
    _combinedJournal->Tass();
    _projectionJournal = _skinJournal = nullptr;
  }

  // r trimmed to the projected face.
  QorBody_var onR(_factory->CreateBody());
  // The boolean works on bodies, so r is wrapped in a temporary one. Both operands are removed
  // after the intersection.
  QorDomain* d = onR->CreateDomain(2, 3, 3);
  d->AddCell(r, 1);
  onR->AddDomain(d);
  onR->Complete();
  if (projected) {
    QorTopologicalOperator inter(_factory, _intersectionJournal);
    inter.SetEdgeReporting(1);
    QorBody_var common(inter.Inter(onR, projected));
    // An intersection without faces is discarded and _result is left as it was.
    if (common && common->GetNumberOfCells(2) > 0) {
      _result = common;
      if (_intersectionJournal) _intersectionJournal->Tass();
    } else if (common) {
      _factory->Remove(common, 0);
    }
    _factory->Remove(projected, 0);
  }
  _factory->Remove(onR, 0);
  if (_journal) {
    _journal->InsertJournal(_combinedJournal);
    _journal->InsertJournal(_intersectionJournal);
    _combinedJournal = _intersectionJournal = nullptr;
    _journal->Tass();
  }
  return 0;
}
