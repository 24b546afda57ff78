// Geometry benchmark: the bend of an L-bracket and a part with 50 bends in a row, built as the
// sheet-metal bend operator builds a bend on the platform (face-to-face fillet, nulls, cuts, bend solid,
// links, union). Each run is timed; a sampling profiler (SIGPROF, 2 kHz) attributes every sample to the
// kernel (Open CASCADE libraries), to the platform layer (our libraries) or to the driver, by the
// innermost frame that belongs to one of them (system libraries count for their caller).
#include "QorGeometricObjects/QorOcct.h"
#include "QorGeometricObjects/QorTpkAttribute.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorFilletOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"
#include "QorTopologicalOperators/QorThickenOperators.h"
#include "../support/QorBenchSampler.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace QorBench;

// ---------------------------------------------------------------------------------------------------
// The bend, as the bend operator builds it.

class LinkAttr : public QorTpkStreamAttribute {
public:
  // The default tag lets the creator function below make an empty attribute, which UnStream then
  // fills.
  explicit LinkAttr(long tag = 0) : _tag(tag) {}
  QorTpkAttributeDef* GetAttributeDef() const override
  {
    static const QorTpkAttrId id = {"BenchLinkAttr", "QORSHM", &QorTpkStreamAttribute::_UAID, 1};
    static QorTpkAttributeDef* d = LoadAttributeDef(id, []() -> QorTpkStreamAttribute* { return new LinkAttr; });
    // Both statics are set up on the first call, so all links share one definition.
    return d;
  }
  // Writing and reading must stay mirror images: one long, nothing else.
  void Stream(QorTpkStream& s) override { QorMathStream::WriteLong(s, _tag); }
  void UnStream(QorTpkStream& s) override { QorMathStream::ReadLong(s, _tag); }

private:
  long _tag;
};

// Callback that the fillet ribbon uses to close its ends. It lays a plane through p along v1 and
// v2, skins it to the size of the given bounding box and answers the shell, its first face, the
// position of p on the plane and v1 as the direction.
void PlanarEnd(const QorMathPoint& p, const QorMathVector& v1, const QorMathVector& v2, unsigned char, QorBody* sizing,
               QorBody* target, QorShell*& oShell, QorFace*& oFace, QorSurParam& oParam, QorMathVector& oVector)
{
  QorGeoFactory* f = target->GetGeoFactory();
  QorPlane* plane = f->CreatePlane(p, v1, v2);
  QorSkinOperator skin(f, plane, sizing->GetBoundingBox(), target, 0, nullptr);
  skin.Run();
  oShell = skin.GetShell();
  // Without a shell the face is null too, so both outputs agree.
  oFace = oShell ? oShell->GetFace(1) : nullptr;
  // Has to be read before the plane is removed below.
  plane->GetParam(p, oParam);
  oVector = v1;
  f->Remove(plane);
}

// Reduces a journal answer to its faces, each kept once and in the order first met. Bend pairs
// such lists by position, so the order must be kept.
QorListPtrQorCell Faces(const QorListPtrQorGeometry& l)
{
  QorListPtrQorCell r;
  for (QorGeometry* g : l)
    if (g->IsACell() && g->GetDimension() == 2 && !r.Locate(static_cast<QorCell*>(g))) r.Append(static_cast<QorCell*>(g));
  return r;
}

QorListPtrQorCell Cells(QorBody* b, int d)
{
  QorListPtrQorCell l;
  b->GetAllCells(l, d);
  return l;
}

// Builds a skin body with one domain per face, so face i of the list is the only cell of domain i.
// Bend relies on this when it asks a wall for cell 1 of domain 1.
QorBody* SkinOf(QorGeoFactory* f, const QorListPtrQorCell& faces, QorBody* source)
{
  QorBody* b = f->CreateBody();
  for (QorCell* c : faces) {
    QorDomain* d = b->CreateDomain(2, 3, 3);
    // Each face keeps the orientation it has in the source body, so thickening later goes to a
    // side known from the part.
    d->AddCell(c, QorFaceUseInBody(static_cast<QorFace*>(c), source));
    b->AddDomain(d);
  }
  b->Complete();
  return b;
}

QorListPtrQorGeometry AsGeo(const QorListPtrQorCell& l)
{
  QorListPtrQorGeometry g;
  for (QorCell* c : l) g.Append(c);
  return g;
}

// One bend between two walls' outer faces of a part: answers the new part (null on failure).
QorBody* Bend(QorGeoFactory* f, QorBody* part, QorCell* outer1, QorCell* outer2, double R, double T, double* oBendVolume)
{
  QorListPtrQorCell o1, o2;
  o1.Append(outer1);
  o2.Append(outer2);
  // The walls become skins of one face each, which share the face itself with the part.
  QorBody* wall1 = SkinOf(f, o1, part);
  QorBody* wall2 = SkinOf(f, o2, part);
  QorTpkJournalList opJ, leftJ, rightJ, boolJ, workJ;
  // Records, for each border edge of a wall, that it comes from the neighbouring face of the part.
  // The step that thickens the walls looks this up to find the surface its side should follow.
  for (auto pr : {std::make_pair(wall1, &leftJ), std::make_pair(wall2, &rightJ)})
    for (QorCell* e : Cells(pr.first, 1)) {
      QorListPtrQorCell around;
      e->GetBoundedCells(part, around);
      QorListPtrQorGeometry from;
      // On a closed solid an edge borders two faces; leaving out the wall's own one gives the
      // neighbour.
      for (QorCell* c : around)
        if (c != pr.first->GetDomain(1)->GetCell(1)) from.Append(c);
      pr.second->ReportCreation(from, e);
    }
  QorBody* work = f->CreateBody();
  {
    QorListPtrQorFace f1, f2;
    f1.Append(static_cast<QorFace*>(outer1));
    f2.Append(static_cast<QorFace*>(outer2));
    // The fillet joins the outer faces, so its radius is the inner radius plus the thickness: 2 +
    // 1 = 3 for the L-bracket.
    QorDynFilletRadius radius(R + T);
    QorListPtrQorDynFilletRadius radii;
    radii.Append(&radius);
    auto* ribbon = new QorDynFaceFaceFilletRibbon(wall1, wall1->GetDomain(1), 1, f1, wall2, wall2->GetDomain(1), 1, f2, radii);
    ribbon->SetQorCreateEndingShell(&PlanarEnd);
    QorTpkJournalList pairJ;
    QorDynCreateFillet fillet(f, &pairJ);
    fillet.Append(ribbon);
    // The operator reports failure by throwing a pointer; the message has to be read before Flush
    // disposes of the error.
    try {
      fillet.Run();
    } catch (QorError* e) {
      std::fprintf(stderr, "fillet: %s\n", e->GetNLSMessage().CastToCharPtr());
      e->Flush();
      return nullptr;
    }
    QorBody* pair = fillet.GetResult();
    // pairJ ends with this block, while the history from wall to fillet is still needed below.
    pairJ.Duplicate(&workJ);
    // Rebuilds the result as a body of its own over the same cells, with their orientations. After
    // that the operator's body can go while work keeps the cells in use.
    for (int d = 1; d <= pair->GetNumberOfDomains(); ++d) {
      QorDomain* src = pair->GetDomain(d);
      QorDomain* dst = work->CreateDomain(2, 3, 3);
      for (int c = 1; c <= src->GetNumberOfCells(); ++c) {
        short o = 1;
        QorCell* cell = src->GetCell(c, &o);
        dst->AddCell(cell, o);
      }
      work->AddDomain(dst);
    }
    f->Remove(pair, 0);
  }
  work->Freeze();
  // Follows a wall's faces through the fillet journal to their last descendants; the request
  // decides which kinds of descent count.
  auto lastFaces = [&](QorBody* wall, int request) {
    QorListPtrQorGeometry l;
    for (QorCell* c : Cells(wall, 2)) workJ.FindLasts(c, l, request);
    return Faces(l);
  };
  QorListPtrQorCell left = lastFaces(wall1, 0), right = lastFaces(wall2, 0);
  QorListPtrQorCell fil1 = lastFaces(wall1, 2), fil2 = lastFaces(wall2, 2);
  // Request 2 also brings the trimmed wall faces, so these are taken out. A fillet face descends
  // from both walls, hence the intersection of what is left.
  fil1.RemoveList(left);
  fil2.RemoveList(right);
  QorListPtrQorCell fillets = QorListPtrQorCell::Intersection(fil1, fil2);
  QorBody* leftBody = SkinOf(f, left, work);
  QorBody* rightBody = SkinOf(f, right, work);
  QorBody* filletBody = SkinOf(f, fillets, work);
  QorListPtrQorCell tanL, tanR;
  QorRawCollint p1, p2;
  // These are the edges where the fillet runs tangent into each wall. They later steer the sides
  // of the bend solid and pair its faces with those of the walls.
  work->GetCommonEdges(left, fillets, tanL, p1, p2);
  work->GetCommonEdges(right, fillets, tanR, p1, p2);
  // Each journal first gets the whole history and then has the foreign faces reported as deleted:
  // leftJ keeps the left wall, rightJ the right one and opJ the fillets. Without this, a search in
  // one journal could end on faces of another operation.
  for (QorTpkJournalList* j : {&leftJ, &opJ, &rightJ}) workJ.Duplicate(j);
  opJ.ReportDeletion(AsGeo(left));
  rightJ.ReportDeletion(AsGeo(left));
  leftJ.ReportDeletion(AsGeo(fillets));
  rightJ.ReportDeletion(AsGeo(fillets));
  leftJ.ReportDeletion(AsGeo(right));
  opJ.ReportDeletion(AsGeo(right));
  // Thickens a trimmed wall skin by T into the solid that is subtracted from the part, and answers
  // null when the operator fails.
  auto null = [&](QorBody* faces, QorBody* wall, QorTpkJournalList& j) -> QorBody* {
    QorThickenOp op(f, faces, T, &j);
    for (QorCell* e : Cells(wall, 1)) {
      QorListPtrQorGeometry firsts;
      j.FindFirsts(e, firsts, 1);
      // An edge with no single origin face is passed over and gets no imposed surface; this is the
      // case for edges that the fillet made.
      if (firsts.Size() != 1 || firsts[1]->GetDimension() != 2) continue;
      QorListPtrQorGeometry lasts;
      j.FindLasts(e, lasts, 1);
      // What became of the border edge takes the surface of the neighbouring part face, so the
      // side of the solid lies on the part's own side.
      for (QorGeometry* g : lasts)
        if (g->GetDimension() == 1) op.SetSurfaceForEdge(static_cast<QorEdge*>(g), static_cast<QorFace*>(firsts[1])->GetSurface());
    }
    if (op.Run()) return nullptr;
    QorBody* r = op.GetResult();
    // The skin faces are marked as gone once the solid exists, so later searches in this journal
    // do not stop at them.
    j.ReportDeletion(AsGeo(Cells(faces, 2)));
    return r;
  };
  QorBody* leftNull = null(leftBody, wall1, leftJ);
  QorBody* rightNull = null(rightBody, wall2, rightJ);
  if (!leftNull || !rightNull) return nullptr;
  QorBody* cur = part;
  // The second cut works on the result of the first, and both write to boolJ, so a face can be
  // followed through the two in one search.
  for (QorBody* n : {leftNull, rightNull}) {
    QorDynCreateBoolean cut(f, QorBooleanSubtraction, cur, n, &boolJ);
    if (cut.Run()) return nullptr;
    QorBody* next = cut.GetResult();
    // The first intermediate body is dropped, but not the incoming part, which belongs to the
    // caller.
    if (cur != part) f->Remove(cur, 1);
    cur = next;
  }
  // Thickened with the opposite sign to the walls, from the outer radius inwards: with R = 2 and T
  // = 1 the bend solid lies between radii 3 and 2.
  QorThickenOp thick(f, filletBody, -T, &opJ);
  QorListPtrQorCell wallSide;
  // For each tangent edge, finds the face the thickened wall made from it and follows that face
  // through the cuts. Its surface is then imposed on the bend's side, so bend and part meet on the
  // same surface when they are united.
  for (auto pr : {std::make_pair(&tanL, &leftJ), std::make_pair(&tanR, &rightJ)})
    for (QorCell* e : *pr.first) {
      QorListPtrQorGeometry images, faces;
      pr.second->FindLasts(e, images, 1);
      for (QorGeometry* g : images) boolJ.FindLasts(g, faces, 1);
      for (QorCell* fc : Faces(faces)) {
        thick.SetSurfaceForEdge(static_cast<QorEdge*>(e), static_cast<QorFace*>(fc)->GetSurface());
        wallSide.Append(fc);
      }
    }
  if (thick.Run()) return nullptr;
  QorBody* bend = thick.GetResult();
  // Measured before the union, after which the bend is no longer a separate solid.
  if (oBendVolume) *oBendVolume = bend->GetVolume();
  opJ.Tass();
  // Journal elements count from 1, and entries that are not report items are passed over. This
  // comes before the searches below, which read the same journal.
  for (int i = 1; i <= opJ.GetNumberOfElements(); ++i)
    if (QorTpkJournalItem* it = opJ.GetElement(i)->CastToReportItem())
      if (it->GetType() == 21 && it->GetAssociatedInfo() && it->GetAssociatedInfo()->GetNumber() != 0) it->ForgetConstructionObjects();
  // Gathered over the tangent edges in the same order as wallSide, which is what makes pairing by
  // position possible.
  QorListPtrQorCell bendSide;
  for (QorListPtrQorCell* tan : {&tanL, &tanR})
    for (QorCell* e : *tan) {
      QorListPtrQorGeometry l;
      opJ.FindLasts(e, l, 1);
      bendSide.Append(Faces(l));
    }
  // Links are set only when both lists have the same length; otherwise position i would not mean
  // the same edge in both. Each bend face receives the persistent tag of the wall face it touches.
  if (bendSide.Size() == wallSide.Size())
    for (int i = 1; i <= bendSide.Size(); ++i) bendSide[i]->PutAttribute(new LinkAttr(long(wallSide[i]->GetPersistentTag())));
  QorDynCreateBoolean uni(f, QorBooleanUnion, cur, bend, &boolJ);
  if (uni.Run()) return nullptr;
  QorBody* whole = uni.GetResult();
  // The incoming part is not in this list because the caller removes it. Here cur is the result of
  // the second cut, not the part.
  for (QorBody* b : {cur, work, leftNull, rightNull, bend, wall1, wall2, leftBody, rightBody, filletBody}) f->Remove(b, 0);
  return whole;
}

// The (last) face of a part containing a point.
QorCell* FaceAt(QorBody* part, const QorMathPoint& p)
{
  // When several faces accept the point the last one wins, and null means that none did.
  QorCell* best = nullptr;
  for (QorCell* c : Cells(part, 2))
    if (static_cast<QorFace*>(c)->ClassifyPoint(p) <= 0) best = c;
  return best;
}

// ---------------------------------------------------------------------------------------------------
// Parts.

// The L-bracket: plates 50 and 30 long, 20 wide, 1 thick; bend of inner radius 2.
double LBracket(QorGeoFactory* f, double* oBend)
{
  // The boxes overlap in the 1 by 1 corner, so their union measures 1000 + 600 - 20 = 1580 mm3.
  QorBody* a = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(50, 1, 20)).Shape());
  QorBody* b = QorOcct::MakeBody(f, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(1, 30, 20)).Shape());
  QorDynCreateBoolean u(f, QorBooleanUnion, a, b, nullptr);
  u.Run();
  QorBody* plates = u.GetResult();
  // Both points lie at half the width, well away from the corner, on the outer sides y = 0 and x =
  // 0.
  QorCell* o1 = FaceAt(plates, QorMathPoint(25, 0, 10));
  QorCell* o2 = FaceAt(plates, QorMathPoint(0, 15, 10));
  QorBody* part = Bend(f, plates, o1, o2, 2.0, 1.0, oBend);
  // A negative volume marks a bend that could not be built.
  double v = part ? part->GetVolume() : -1.0;
  for (QorBody* x : {a, b, plates, part}) f->Remove(x);
  return v;
}

// A staircase of n + 1 walls of length L (between virtual sharps), thickness T, width W, bent n times.
double Staircase(QorGeoFactory* f, int n, double L, double T, double W, double R, int* oBends)
{
  // Sheet section: the polyline of one side and its offset, mitred at the corners.
  std::vector<gp_Pnt2d> line;
  // Integer halves make the steps: with L = 30 the points run (0,0), (30,0), (30,30), (60,30) and
  // so on. n + 2 points give n + 1 walls.
  for (int i = 0; i <= n + 1; ++i) line.emplace_back(L * ((i + 1) / 2), L * (i / 2));
  // Material on the left of the run; corners alternate left and right turns.
  std::vector<gp_Pnt2d> off;
  for (std::size_t i = 0; i < line.size(); ++i) {
    gp_Vec2d dPrev, dNext;
    if (i > 0) dPrev = gp_Vec2d(line[i - 1], line[i]).Normalized();
    if (i + 1 < line.size()) dNext = gp_Vec2d(line[i], line[i + 1]).Normalized();
    gp_Vec2d nPrev(-dPrev.Y(), dPrev.X()), nNext(-dNext.Y(), dNext.X());
    // The end points have one neighbour and use its normal alone. At the first corner the normals
    // (0,1) and (-1,0) add up to (-1,1), so with T = 1 the point (30,0) moves to (29,1).
    gp_Vec2d m;
    if (i == 0) m = nNext * T;
    else if (i + 1 == line.size()) m = nPrev * T;
    else m = (nPrev + nNext) * T; // 90-degree corners: the mitre is the sum
    off.push_back(line[i].Translated(m));
  }
  BRepBuilderAPI_MakePolygon poly;
  for (auto& p : line) poly.Add(gp_Pnt(p.X(), p.Y(), 0));
  // The offset side is added backwards, so the outline goes round the section once without
  // crossing itself.
  for (auto it = off.rbegin(); it != off.rend(); ++it) poly.Add(gp_Pnt(it->X(), it->Y(), 0));
  poly.Close();
  TopoDS_Face section = BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face();
  QorBody* part = QorOcct::MakeBody(f, BRepPrimAPI_MakePrism(section, gp_Vec(0, 0, W)).Shape());
  int done = 0;
  for (int k = 1; k <= n; ++k) {
    // Corner k joins segments k-1 and k; the outer faces are on the side away from the turn.
    gp_Pnt2d a = line[k - 1], c = line[k], b = line[k + 1];
    gp_Vec2d d1(a, c), d2(c, b);
    // Material lies to the left of the line, so on a left turn the line itself is the outer side
    // and on a right turn the offset is. Corner 1 turns from (30,0) to (0,30): the cross product
    // is 900, a left turn.
    bool leftTurn = d1.Crossed(d2) > 0;
    const std::vector<gp_Pnt2d>& side = leftTurn ? line : off;
    gp_Pnt2d m1((side[k - 1].XY() + side[k].XY()) / 2), m2((side[k].XY() + side[k + 1].XY()) / 2);
    // Points on the outer faces near the corner (inside what earlier bends left).
    gp_Pnt2d q1 = side[k].Translated(gp_Vec2d(side[k], m1).Normalized() * (L / 2 - R - T - 1.0));
    // With L = 30, R = 2 and T = 1 the points lie 15 - 2 - 1 - 1 = 11 from the corner. That clears
    // the 3 that a bend takes at either end of a wall; L must be large enough to keep this
    // distance positive.
    gp_Pnt2d q2 = side[k].Translated(gp_Vec2d(side[k], m2).Normalized() * (L / 2 - R - T - 1.0));
    QorCell* o1 = FaceAt(part, QorMathPoint(q1.X(), q1.Y(), W / 2));
    QorCell* o2 = FaceAt(part, QorMathPoint(q2.X(), q2.Y(), W / 2));
    // A missing face or a failed bend ends the loop, and the part reached so far is still
    // measured.
    if (!o1 || !o2) break;
    QorBody* next = Bend(f, part, o1, o2, R, T, nullptr);
    if (!next) break;
    // The old part goes only after the new one exists, so a failure leaves a usable part behind.
    f->Remove(part);
    part = next;
    ++done;
  }
  *oBends = done;
  double v = part->GetVolume();
  f->Remove(part);
  return v;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, double ms, const Share& s)
{
  // At least 1, so a run too short for a single sample prints zeros and does not divide by zero.
  double t = double(std::max(1L, s.Total()));
  double kernel = s.s[kKernel] / t, platform = s.s[kPlatform] / t, driver = s.s[kDriver] / t, other = s.s[kUnknown] / t;
  std::printf("%-28s %10.1f ms   kernel %5.1f %%   platform %5.1f %%   driver %5.1f %%   other %4.1f %%   "
              "platform over kernel %5.1f %%   (%ld samples)\n",
              what, ms, 100 * kernel, 100 * platform, 100 * driver, 100 * other, kernel > 0 ? 100 * platform / kernel : 0.0,
              s.Total());
}
} // namespace

int main(int argc, char** argv)
{
  int repeats = argc > 1 ? std::atoi(argv[1]) : 50;
  int bends = argc > 2 ? std::atoi(argv[2]) : 50;
  StartProfiler("qor_geometry_bench");
  QorGeoFactory_var f = new QorGeoFactory;
  f->Release();

  double bendVolume = 0.0, partVolume = 0.0;
  // Built once outside the timer and the sample share, so that costs paid only by the first build
  // do not count.
  partVolume = LBracket(f, &bendVolume); // warm-up
  Share s1;
  s1.Begin();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) partVolume = LBracket(f, &bendVolume);
  auto t1 = std::chrono::steady_clock::now();
  s1.End();
  // Expected values: the bend is a quarter ring, pi / 4 * (9 - 4) * 20 = 78.540. The flat walls
  // add (50 - 3) * 20 + (30 - 3) * 20 = 1480, since the bend takes 3 off each.
  std::printf("L-bracket: bend solid %.3f mm3, part %.3f mm3 (expected 78.540 and 1558.540)\n", bendVolume, partVolume);
  Report("L-bracket (one build)", Ms(t1 - t0) / repeats, s1);

  Share s2;
  int done = 0;
  s2.Begin();
  auto t2 = std::chrono::steady_clock::now();
  double v = Staircase(f, bends, 30.0, 1.0, 20.0, 2.0, &done);
  auto t3 = std::chrono::steady_clock::now();
  s2.End();
  std::printf("%d bends in a row: %d made, part %.3f mm3, %d bodies left in the factory\n", bends, done, v,
              f->GetNumberOfBodies());
  std::string label = std::to_string(bends) + " bends";
  Report((label + " (whole part)").c_str(), Ms(t3 - t2), s2);
  // Divides by the bends really made, and by 1 if there were none.
  Report((label + " (per bend)").c_str(), Ms(t3 - t2) / std::max(done, 1), s2);
  // The exit code reports success only when every requested bend was made.
  return done == bends ? 0 : 1;
}
