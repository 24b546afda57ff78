#pragma once
// Kernel side of the interference checks: solids prepared once (placed shape, box, boundary, probe point,
// volume, a reusable point classifier) and the relation code of one pair.
#pragma GCC visibility push(default)
#include <BRepClass3d_SolidClassifier.hxx>
#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <memory>
#include <string>
#include <vector>

namespace QorIntKernel
{
struct Solid {
  TopoDS_Shape shape;     // one solid or a compound of solids, every one closed and outward
  TopoDS_Shape boundary;  // the shells of shape
  Bnd_Box box;
  gp_Pnt probe;           // a point of the boundary
  std::vector<TopoDS_Shape> solids;  // the solids of shape
  double volume = -1.;    // computed on first need, with the solids turned outward
  double area = -1.;      // computed on first need
  bool boxed = false;     // an open shape replaced by its bounding box
  std::unique_ptr<BRepClass3d_SolidClassifier> classifier;
  std::vector<Bnd_Box> faceBoxes;  // computed on first need
  // Cells over the box: those no face box grown by the margin reaches are grouped in connected regions,
  // each wholly inside or outside (classified once, on first need). Built on first need.
  struct Cells {
    double margin = -1.;
    double origin[3] = {0., 0., 0.}, size[3] = {1., 1., 1.};
    int count[3] = {0, 0, 0};
    std::vector<int> region;         // per cell: -1 near the boundary, else its region
    std::vector<signed char> state;  // per region: 0 not classified yet, 1 inside, 2 outside
    std::vector<int> first;          // per region: one of its cells
  };
  std::unique_ptr<Cells> cells;

  double Volume();
  double Area();
  // True when no face of the boundary comes within iMargin of the box.
  bool FarFrom(const Bnd_Box& iBox, double iMargin);
  // TopAbs_IN or TopAbs_OUT when the box lies within this solid's box in cells farther than iMargin from
  // every face (so wholly inside, or wholly outside, by more than iMargin); TopAbs_UNKNOWN otherwise.
  TopAbs_State StateAwayFromBoundary(const Bnd_Box& iBox, double iMargin, double iTolerance);
  TopAbs_State Classify(const gp_Pnt& iPoint, double iTolerance);
};

// Prepares the solid of a shape already placed in world coordinates: solids kept, faces and shells sewn and
// closed into solids, what stays open replaced by its bounding box (reversed solids are turned outward
// before their first classification or volume). False
// (oWhy says why) when the shape gives nothing to compare or holds coordinates that are not finite.
bool Prepare(const TopoDS_Shape& iShape, Solid& oSolid, std::string& oWhy);

// Tolerance of a pair: max(0.01, 1e-6 x the diagonal of the union of the boxes).
double Tolerance(const Solid& iA, const Solid& iB);

struct Relation {
  int code = 0;      // 1, -1, 2, -2, 3, or 0 for no result
  gp_Pnt point;      // a point of the contact, overlap or nearest approach
  bool failed = false;
};

// The code of child B against parent A for the inclusion kind (1, or 2 without contact) and the
// clearance. iPrune: pairs whose boxes lie farther apart than max(eps, clearance) end at once with no
// result, and pairs where no face box of A comes that near B's box are decided by classifying one point
// (the boundaries cannot meet); without it every pair goes through the kernel's distance and
// classification.
Relation Relate(Solid& ioA, Solid& ioB, int iKind, double iClearance, bool iPrune);
}  // namespace QorIntKernel
#pragma GCC visibility pop
