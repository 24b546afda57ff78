// Sheet-metal operators benchmark: a strip of 21 walls bent 20 times (a staircase of 90-degree bends), built
// bend after bend by the bend operator (face-to-face fillet, nulls, cuts, bend solid, journals, links,
// union), and the same solids made with plain kernel calls in the same run (each corner: the two nulls cut
// as prisms, the bend added as a revolved sector). Prints both times, the overhead of the operator over the
// plain kernel calls, and the share of the operator's time spent inside the kernel (sampling profiler).
// Also the operator without the part (each corner's zone and nulls alone, the walls read from the unbent
// strip), whose pieces must give the kernel's volume.
#include "QorShmTechnoBendOperator.h"
#include "QorShmTopoTools.h"

#include "QorGeometricObjects/QorOcct.h"
#include "../support/QorBenchSampler.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using namespace QorBench;

struct Strip {
  int bends;
  double L = 30.0, T = 1.0, W = 20.0, R = 2.0;
  std::vector<gp_Pnt2d> line, off; // the section's two sides, mitred at the corners
  explicit Strip(int n) : bends(n)
  {
    for (int i = 0; i <= n + 1; ++i) line.emplace_back(L * ((i + 1) / 2), L * (i / 2));
    for (std::size_t i = 0; i < line.size(); ++i) {
      gp_Vec2d dPrev, dNext;
      if (i > 0) dPrev = gp_Vec2d(line[i - 1], line[i]).Normalized();
      if (i + 1 < line.size()) dNext = gp_Vec2d(line[i], line[i + 1]).Normalized();
      gp_Vec2d nPrev(-dPrev.Y(), dPrev.X()), nNext(-dNext.Y(), dNext.X());
      gp_Vec2d m = i == 0 ? nNext * T : i + 1 == line.size() ? nPrev * T : (nPrev + nNext) * T;
      off.push_back(line[i].Translated(m));
    }
  }
  TopoDS_Shape Solid() const
  {
    BRepBuilderAPI_MakePolygon poly;
    for (auto& p : line) poly.Add(gp_Pnt(p.X(), p.Y(), 0));
    for (auto it = off.rbegin(); it != off.rend(); ++it) poly.Add(gp_Pnt(it->X(), it->Y(), 0));
    poly.Close();
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face(), gp_Vec(0, 0, W)).Shape();
  }
  // Corner k (1 to n): its sharp point on the outer side, and the unit directions along the two walls.
  void Corner(int k, gp_Pnt2d& oSharp, gp_Vec2d& oA, gp_Vec2d& oB) const
  {
    gp_Vec2d d1(line[k - 1], line[k]), d2(line[k], line[k + 1]);
    const std::vector<gp_Pnt2d>& side = d1.Crossed(d2) > 0 ? line : off;
    oSharp = side[k];
    oA = gp_Vec2d(side[k], side[k - 1]).Normalized();
    oB = gp_Vec2d(side[k], side[k + 1]).Normalized();
  }
};

double Volume(const TopoDS_Shape& s)
{
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}

// The face of a part containing a point.
QorCell* FaceAt(QorBody* part, const QorMathPoint& p)
{
  QorListPtrQorCell faces;
  part->GetAllCells(faces, 2);
  QorCell* best = nullptr;
  for (QorCell* c : faces)
    if (static_cast<QorFace*>(c)->ClassifyPoint(p) <= 0) best = c;
  return best;
}

// The outer faces of corner k's two walls in the part, each as a body of its own, their edges recorded in the
// walls' journals; false when one is not found.
bool CornerWalls(QorGeoFactory* f, const Strip& s, int k, const QorBody_var& part, QorBody_var& oWall1,
                 QorBody_var& oWall2, QorTpkJournalList& ioLeft, QorTpkJournalList& ioRight)
{
  gp_Pnt2d S;
  gp_Vec2d a, b;
  s.Corner(k, S, a, b);
  const double d = s.L / 2 - s.R - s.T - 1.0;
  QorCell* o1 = FaceAt(part, QorMathPoint(S.X() + d * a.X(), S.Y() + d * a.Y(), s.W / 2));
  QorCell* o2 = FaceAt(part, QorMathPoint(S.X() + d * b.X(), S.Y() + d * b.Y(), s.W / 2));
  if (!o1 || !o2) return false;
  oWall1 = f->CreateBody();
  oWall2 = f->CreateBody();
  QorShmTopoTools::AddCell(QorCell_var(o1), part, oWall1);
  QorShmTopoTools::AddCell(QorCell_var(o2), part, oWall2);
  oWall1->Complete();
  oWall2->Complete();
  QorShmTopoTools::RecordEdgesFromFaces(oWall1, part, &ioLeft);
  QorShmTopoTools::RecordEdgesFromFaces(oWall2, part, &ioRight);
  return true;
}

// The strip bent by the bend operator; answers the number of bends made.
int ByOperator(QorGeoFactory* f, const Strip& s, double& oVolume)
{
  QorBody_var part(QorOcct::MakeBody(f, s.Solid()));
  int done = 0;
  for (int k = 1; k <= s.bends; ++k) {
    QorBody_var wall1, wall2;
    QorTpkJournalList opJ, leftJ, rightJ, boolJ;
    if (!CornerWalls(f, s, k, part, wall1, wall2, leftJ, rightJ)) break;
    QorBody_var next;
    {
      QorShmTechnoBendOperator op(f, wall1, wall2, part, QorBody_var(), QorBody_var(), s.R, s.T,
                                  QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
      if (op.Run() != 1) break;
      op.GetBooleanBody(next);
    }
    f->Remove(wall1, 0);
    f->Remove(wall2, 0);
    if (!next) break;
    f->Remove(part, 0);
    part = next;
    ++done;
  }
  oVolume = part->GetVolume();
  f->Remove(part, 0);
  return done;
}

// The strip's bend zones and nulls by the bend operator without the part, each corner's walls taken from
// the unbent strip; answers the number of bends made, and the volume of the strip put together from them
// (each corner's nulls overlap on the corner's T x T square).
int ByOperatorWithoutPart(QorGeoFactory* f, const Strip& s, double& oVolume)
{
  QorBody_var part(QorOcct::MakeBody(f, s.Solid()));
  oVolume = part->GetVolume();
  int done = 0;
  for (int k = 1; k <= s.bends; ++k) {
    QorBody_var wall1, wall2;
    QorTpkJournalList opJ, leftJ, rightJ, boolJ;
    if (!CornerWalls(f, s, k, part, wall1, wall2, leftJ, rightJ)) break;
    QorBody_var zone, left, right;
    {
      QorShmTechnoBendOperator op(f, wall1, wall2, part, QorBody_var(), QorBody_var(), s.R, s.T,
                                  QorListValQorISpecObject_var(), &opJ, &leftJ, &rightJ, &boolJ);
      op.SetWithoutPart(true);
      if (op.Run() != 1) break;
      op.GetShape(zone);
      op.GetLeftNull(left);
      op.GetRightNull(right);
    }
    f->Remove(wall1, 0);
    f->Remove(wall2, 0);
    if (!zone || !left || !right) break;
    oVolume += zone->GetVolume() - left->GetVolume() - right->GetVolume() + s.T * s.T * s.W;
    for (QorBody_var* r : {&zone, &left, &right}) f->Remove(*r, 0);
    ++done;
  }
  f->Remove(part, 0);
  return done;
}

// A boolean of the kernel, with the settings of the platform's booleans when asked (fuzzy value 1e-5 mm,
// arguments left untouched).
template <class Op>
TopoDS_Shape Boolean(const TopoDS_Shape& a, const TopoDS_Shape& b, bool platformSettings)
{
  Op op;
  TopTools_ListOfShape args, tools;
  args.Append(a);
  tools.Append(b);
  op.SetArguments(args);
  op.SetTools(tools);
  if (platformSettings) {
    op.SetFuzzyValue(1.0e-5);
    op.SetNonDestructive(Standard_True);
  }
  op.Build();
  return op.Shape();
}

// The same solids with plain kernel calls.
double ByKernel(const Strip& s, bool platformSettings)
{
  TopoDS_Shape part = s.Solid();
  const gp_Vec up(0, 0, s.W);
  auto prism = [&](const std::vector<gp_Pnt2d>& pts) {
    BRepBuilderAPI_MakePolygon poly;
    for (auto& p : pts) poly.Add(gp_Pnt(p.X(), p.Y(), 0));
    poly.Close();
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face(), up).Shape();
  };
  for (int k = 1; k <= s.bends; ++k) {
    gp_Pnt2d S;
    gp_Vec2d a, b;
    s.Corner(k, S, a, b);
    const double RT = s.R + s.T;
    auto at = [&](double u, double v) { return S.Translated(a * u + b * v); };
    // The nulls: each wall between the sharp and its tangent line, through the thickness.
    TopoDS_Shape null1 = prism({at(0, 0), at(RT, 0), at(RT, s.T), at(0, s.T)});
    TopoDS_Shape null2 = prism({at(0, 0), at(s.T, 0), at(s.T, RT), at(0, RT)});
    part = Boolean<BRepAlgoAPI_Cut>(part, null1, platformSettings);
    part = Boolean<BRepAlgoAPI_Cut>(part, null2, platformSettings);
    // The bend: the section between radii R and R + T about the axis at (R + T, R + T), turned by 90 degrees.
    gp_Pnt2d c = at(RT, RT);
    gp_Pnt2d p0 = at(RT, s.T), p1 = at(RT, 0); // on the first wall's tangent line: radii R and R + T
    BRepBuilderAPI_MakePolygon poly(gp_Pnt(p0.X(), p0.Y(), 0), gp_Pnt(p1.X(), p1.Y(), 0), gp_Pnt(p1.X(), p1.Y(), s.W),
                                    gp_Pnt(p0.X(), p0.Y(), s.W), Standard_True);
    const double sense = a.Crossed(b) > 0 ? -1.0 : 1.0; // turns -b (towards the first tangent line) to -a
    TopoDS_Shape bend = BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face(),
                                              gp_Ax1(gp_Pnt(c.X(), c.Y(), 0), gp_Dir(0, 0, sense)), M_PI / 2)
                            .Shape();
    part = Boolean<BRepAlgoAPI_Fuse>(part, bend, platformSettings);
  }
  return Volume(part);
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
} // namespace

int main(int argc, char** argv)
{
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 5;
  const int bends = argc > 2 ? std::atoi(argv[2]) : 20;
  StartProfiler("qor_shmoperators_bench");
  QorGeoFactory_var f = new QorGeoFactory;
  f->Release();
  const Strip strip(bends);

  // Warm-up, and the two volumes compared.
  double vOp = 0.0;
  const int made = ByOperator(f, strip, vOp);
  const double vKernel = ByKernel(strip, false);
  ByKernel(strip, true);
  std::printf("%d-bend strip: operator %d bends, %.3f mm3; kernel %.3f mm3; %d bodies left in the factory\n", bends,
              made, vOp, vKernel, f->GetNumberOfBodies());

  double vPieces = 0.0;
  const int pieces = ByOperatorWithoutPart(f, strip, vPieces);
  std::printf("without the part: %d bends, the strip put together from the pieces %.3f mm3; %d bodies left\n", pieces,
              vPieces, f->GetNumberOfBodies());

  Share share;
  share.Begin();
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) ByOperator(f, strip, vOp);
  auto t1 = std::chrono::steady_clock::now();
  share.End();
  for (int i = 0; i < repeats; ++i) ByKernel(strip, false);
  auto t2 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) ByKernel(strip, true);
  auto t3 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) ByOperatorWithoutPart(f, strip, vPieces);
  auto t4 = std::chrono::steady_clock::now();
  const double alone = Ms(t4 - t3) / repeats;
  const double op = Ms(t1 - t0) / repeats, kernel = Ms(t2 - t1) / repeats, fuzzy = Ms(t3 - t2) / repeats;
  std::printf("bend operator                          %9.1f ms per strip  (%6.2f ms per bend)\n", op, op / bends);
  std::printf("plain kernel calls, default booleans   %9.1f ms per strip  (%6.2f ms per bend)  operator %+6.1f %%\n",
              kernel, kernel / bends, kernel > 0 ? 100.0 * (op - kernel) / kernel : 0.0);
  std::printf("plain kernel calls, platform booleans  %9.1f ms per strip  (%6.2f ms per bend)  operator %+6.1f %%\n",
              fuzzy, fuzzy / bends, fuzzy > 0 ? 100.0 * (op - fuzzy) / fuzzy : 0.0);
  std::printf("bend operator without the part           %9.1f ms per strip  (%6.2f ms per bend)\n", alone, alone / bends);
  std::printf("operator's time inside the kernel %5.1f %%, platform layer %5.1f %%, other %5.1f %%  (%ld samples)\n",
              100.0 * share.Fraction(kKernel), 100.0 * share.Fraction(kPlatform),
              100.0 * (share.Fraction(kDriver) + share.Fraction(kUnknown)), share.Total());
  return made == bends && pieces == bends && std::fabs(vOp - vKernel) < 1e-6 * vKernel &&
                 std::fabs(vPieces - vKernel) < 1e-6 * vKernel
             ? 0
             : 1;
}
