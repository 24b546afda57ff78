#pragma once
// Shared helpers of the operator sources: kernel shapes of inputs, history translation, results.
#include "QorGeometricObjects/QorOcct.h"
#include "Kernbase/QorDictionary.h"
#include "QorTopologicalOperators/QorTopOperator.h"

#include <BRepTools_History.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <functional>
#include <vector>

class BRepAlgoAPI_Common;
class Bnd_Box;

namespace QorOps
{
// Fuzzy value of booleans and splits that combine independently built bodies.
inline constexpr double kFuzzy = 1.0e-5;

inline double Resolution(QorGeoFactory* f) { return f ? f->GetResolution(0) : 1.0e-3; }

// The lists of one journal item.
inline QorListPtrQorGeometry List(std::initializer_list<QorGeometry*> l)
{
  QorListPtrQorGeometry r;
  for (QorGeometry* g : l)
    if (g) r.Append(g);
  return r;
}

// Reports the history of an operation whose arguments are the given shapes: for each face, edge and
// volume of the arguments absent from the result, its images there (23 one, 24 several, 25 when several
// argument cells end in one), or its deletion (26); for each result edge generated from argument faces,
// a creation from those faces (21) when iSections.
void ReportHistory(QorTpkJournalList* iJournal, QorGeoFactory* iFactory, const std::vector<TopoDS_Shape>& iArguments,
                   const BRepTools_History& iHistory, const TopoDS_Shape& iResult, bool iSections, bool iEdges = true);

// The origin reported for a lateral face swept from an edge: the edge's source curve when a wire
// operator made it from a caller's curve, else the edge.
QorGeometry* SweepOrigin(QorCell* iEdge);

// The cell of a body for one of its sub-shapes (the body's cells are made on first need).
QorCell* InputCell(QorBody* iBody, const TopoDS_Shape& iShape);

// A body of the factory for a kernel result (completed unless the freeze mode is 0).
QorBody* MakeResult(QorGeoFactory* iFactory, const TopoDS_Shape& iShape, int iFreeze);

// True when the shape has no sub-shape.
bool IsEmpty(const TopoDS_Shape& iShape);

// Whether each solid of the shape is sound: its shells closed and oriented alike, none turned inside out
// (QorTopSolidsValid).
bool SolidsSound(const TopoDS_Shape& iShape);

// The shape and its sub-shapes added to a map, in the order the kernel's own walk (TopExp::MapShapes) adds them,
// each shared sub-shape walked once (the kernel's walks one again from every shape holding it: an edge from each
// of its faces, a vertex from each of its edges).
QOR_VISIBLE_FOR_TESTS void MapShapes(const TopoDS_Shape& iShape, TopTools_IndexedMapOfShape& ioMap);

// Each sub-shape of a type (edges, vertices) with the shapes of a bigger type (faces, edges) holding it, each
// once, in the order met: what TopExp::MapShapesAndUniqueAncestors makes, walking each holder's sub-shapes
// without an explorer of its own.
QOR_VISIBLE_FOR_TESTS void MapUniqueAncestors(const TopoDS_Shape& iShape, TopAbs_ShapeEnum iType,
                                              TopAbs_ShapeEnum iHolder,
                                              TopTools_IndexedDataMapOfShapeListOfShape& oMap);

// Stores on the edges of a shape their curves on the planar faces they bound, where missing (what the
// kernel's own preparation of the arguments does, except in its non-destructive mode). Otherwise a boolean
// projects them again at every query, a third of its time on large bodies; the stored curves are the ones it
// would project, and the shape's geometry and tolerances are unchanged.
void StorePlaneCurves(const TopoDS_Shape& iShape);

// The face's normal as the face is oriented, and its point, at the middle of its parameter box.
gp_Vec MidNormal(const TopoDS_Face& iFace, gp_Pnt& oPoint);

// How a cut by copies is made: the kernel's boolean of the copies as they are; the copies that only touch the
// shape at their caps cut with the kernel's glue; the cut through copies made longer past both caps.
enum class CopiesCut { AsTheyAre, Touching, Longer };

// The cut of a shape by copies of a tool moved by each move, all in one kernel boolean (a pattern boolean's
// first stage), unified, its history filled; oCopies: the copies, each a compound. Touching and Longer give the
// result and history of the copies as they are, or null when they do not apply (a tool's solid not a prism
// whose caps lie, on every copy, inside one planar face of the shape each; for Touching, a copy's solid whose
// box meets another face of the shape or another solid's box; for Longer, a result not as such copies give).
QOR_VISIBLE_FOR_TESTS TopoDS_Shape CutByCopies(const TopoDS_Shape& iFirst, const TopoDS_Shape& iTool, const std::vector<gp_Trsf>& iMoves,
                         std::vector<TopoDS_Shape>& oCopies, BRepTools_History& oHistory, CopiesCut iHow);

// The cut of a shape by tools, all in one kernel boolean, unified, its history filled. iTouching: with the
// kernel's glue, or null when a tool's solid does not only touch the shape at its caps (a prism whose caps lie
// inside two planar faces of the shape, its box apart from every other face and every other solid's box).
QOR_VISIBLE_FOR_TESTS TopoDS_Shape CutByTools(const TopoDS_Shape& iFirst, const std::vector<TopoDS_Shape>& iTools,
                                              BRepTools_History& oHistory, bool iTouching);

// A planar face of many edges cut down to a window about a region that tools reach: the run of its outer wire's
// edges that meet the region, closed by a path of straight edges around it, and its inner wires that meet it, on
// the face's own surface. Where the tools reach, the window is the face, so an operation there splits the
// window's few edges instead of all of the face's (the kernel's face builder costs more than linearly in them).
struct FaceWindow {
  TopoDS_Face face, window;            // oriented alike
  std::vector<TopoDS_Shape> path;      // the path's edges, from the run's end to its start
  std::vector<TopoDS_Shape> far;       // the outer wire's edges the path stands for, in the same direction
  std::vector<TopoDS_Shape> farWires;  // the inner wires left out
  TopoDS_Shape first;                  // the outer wire's first edge
};

// The window of a face about a region (a box in space, taken on the face's plane with a margin): false where
// none is made (not a plane, few edges, the edges meeting the region not one run or most of the wire, none of
// them passing through it, no path around it clear of them).
QOR_VISIBLE_FOR_TESTS bool MakeFaceWindow(const TopoDS_Face& iFace, const Bnd_Box& iReach, FaceWindow& oWindow);

// The face's part that a part of its window stands for: the path replaced by the edges it stood for, the
// inner wires left out added, its outer wire starting where the face's did (its first edge, or the first of
// iFirstImages, that edge's images in the part); null where the part does not hold the whole path as the
// window does.
QOR_VISIBLE_FOR_TESTS TopoDS_Face RestoreFromWindow(const FaceWindow& iWindow, const TopoDS_Face& iPart,
                                                   const TopTools_ListOfShape& iFirstImages);

// True when the parts a split made of a window hold an edge made across it (not the window's own edge or a split
// of one): where none is, the kernel rebuilt the window from its own wires, in their order, as it rebuilds the
// face from the face's, which a window's part cannot stand for. iImages: the splits of a window's edge.
QOR_VISIBLE_FOR_TESTS bool WindowCutThrough(const FaceWindow& iWindow, const TopTools_ListOfShape& iParts,
                      const std::function<TopTools_ListOfShape(const TopoDS_Shape&)>& iImages);

// Whether a face (or any shape) holds an edge.
QOR_VISIBLE_FOR_TESTS bool HoldsEdge(const TopoDS_Shape& iFace, const TopoDS_Shape& iEdge);

// Builds the kernel's common of faces with tools as the face operations run it: the fuzzy value, the arguments
// left as they are, the history filled. A windowed common and the faces' own agree only when both run so.
QOR_VISIBLE_FOR_TESTS void BuildFaceCommon(BRepAlgoAPI_Common& ioCommon, const TopoDS_Shape& iFaces,
                                           const TopoDS_Shape& iTools);

// The common of faces with tools where each face of many edges goes through as its window about where the tools
// reach it (a common keeps nothing outside), with the history from the faces to the pieces: the same pieces, in
// the same order and each wire starting at the same edge, as the faces' own common. Null where no window serves:
// none is made, a piece would hold a window's path, no edge crosses a window, or a piece is not one loop met in
// the order the kernel's wire splitter meets it.
QOR_VISIBLE_FOR_TESTS TopoDS_Shape CommonThroughWindows(const std::vector<TopoDS_Face>& iFaces, const TopoDS_Shape& iTools,
                                                        BRepTools_History& oHistory);

// The trace on a plane of a shell swept along the plane's normal from below it to above it (a relief's prism,
// its caps parallel to the plane): its edges on its lower cap moved onto the plane, neighbours sharing their
// vertices, each run the way the kernel's section of the shell by the plane runs it. The section without the
// kernel's intersection of every face. Null where the shell is not such a sweep (a face neither a plane nor a
// cylinder along the normal, no cap on one side of the plane, not one lower cap edge per face).
QOR_VISIBLE_FOR_TESTS TopoDS_Shape SweptTrace(const TopoDS_Shape& iShell, const gp_Pln& iPlane);

// Keeps the solids of a shape oriented outwards (positive volume).
TopoDS_Shape OrientSolids(const TopoDS_Shape& iShape);
} // namespace QorOps
