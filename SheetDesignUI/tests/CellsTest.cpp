// The faces and edges listed for a user's picks (qorhost's "cells", QorUISession::Cells) on sheet-metal parts:
// every face and edge of the result under a name that picks it, with a point on it.
#include "SheSessionTest.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"

#include <BRepClass_FaceClassifier.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <cmath>
#include <set>
#include <string>
#include <vector>

class SheCellsTest : public SheSessionTest {
protected:
  // The result solid a path stands for (null when none).
  QorBody* Solid(const std::string& iPath)
  {
    QorPathElement* path = session->PathTo(iPath);
    QorIUISolid_var solid(path ? path->GetLeaf() : nullptr);
    if (path) path->Release();
    QorBody* body = nullptr;
    return solid && SUCCEEDED(solid->GetSolid(body)) ? body : nullptr;
  }
  // The cell a path picks (null when none).
  QorCell* CellAt(const std::string& iPath)
  {
    QorPathElement* path = session->PathTo(iPath);
    QorIBRepAccess_var access(path ? path->GetLeaf() : nullptr);
    if (path) path->Release();
    QorListPtrQorCell cells;
    if (access) access->GetCells(cells);
    return cells.Size() == 1 ? cells[1] : nullptr;
  }
  // Whether the point lies on the cell: inside a face or on its boundary, on an edge's curve (a degenerated
  // edge: at its vertex).
  static bool OnCell(QorCell* iCell, const double* iPoint)
  {
    const gp_Pnt p(iPoint[0], iPoint[1], iPoint[2]);
    const TopoDS_Shape shape = QorOcct::CellShape(iCell);
    if (shape.IsNull()) return false;
    if (shape.ShapeType() == TopAbs_FACE) {
      const TopAbs_State state = BRepClass_FaceClassifier(TopoDS::Face(shape), p, 1e-6).State();
      return state == TopAbs_IN || state == TopAbs_ON;
    }
    const TopoDS_Edge& edge = TopoDS::Edge(shape);
    if (BRep_Tool::Degenerated(edge)) return BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Distance(p) < 1e-6;
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull()) return false;
    GeomAPI_ProjectPointOnCurve projection(p, curve, first, last);
    return projection.NbPoints() > 0 && projection.LowerDistance() < 1e-6;
  }
  // Every face and edge of the result under iPath is listed once, under a name that picks that very cell, its
  // point on it; the list.
  std::vector<QorUICell> ExpectEveryCellListed(const std::string& iPath)
  {
    std::vector<QorUICell> list;
    EXPECT_EQ(session->Cells(iPath, list), "");
    QorBody* body = Solid(iPath);
    EXPECT_TRUE(body);
    if (!body) return list;
    std::set<QorCell*> seen;
    int faces = 0, edges = 0;
    for (const QorUICell& c : list) {
      SCOPED_TRACE(iPath + "/" + c.name);
      (c.name.rfind("Face.", 0) == 0 ? faces : edges)++;
      QorCell* cell = CellAt(iPath + "/" + c.name);
      EXPECT_TRUE(cell);
      if (!cell) continue;
      EXPECT_TRUE(body->Contains(cell));
      EXPECT_TRUE(seen.insert(cell).second);
      EXPECT_TRUE(OnCell(cell, c.point)) << c.point[0] << "," << c.point[1] << "," << c.point[2];
    }
    EXPECT_EQ(faces, body->GetNumberOfCells(2));
    EXPECT_EQ(edges, body->GetNumberOfCells(1));
    return list;
  }
  // A wall on a sketch drawn on a support, the material side inverted when asked.
  void WallOnSketch(const std::string& iSupport, const std::vector<QorUISketchElement>& iElements,
                    bool iInverted = false)
  {
    std::string sketch;
    ASSERT_EQ(session->Sketch(iSupport, iElements, &sketch), "");
    ASSERT_EQ(session->StartHeader("Wall"), "");
    ASSERT_EQ(session->Pick("PartBody/" + sketch), "");
    if (iInverted) {
      ASSERT_EQ(session->Dialog("WallPanel").Push("_InvertPushButton"), "");
    }
    ASSERT_EQ(session->Dialog("WallPanel").OK(), "");
  }
};

// Two unbent walls 0.5 thick, the second standing on an end of the first: the union's end faces are Ls of two
// 0.5 strips, which no grid of their boxes falls in. Each is listed all the same, with a point inside it, and
// a sketch on the one facing +x makes a wall there.
TEST_F(SheCellsTest, EveryFaceOfThinWallsPutTogetherIsListedWithAPointOnIt)
{
  struct Case {
    const char* name;
    double width, depth;
    std::string support;
    std::vector<double> rect;
    bool inverted;
  } cases[] = {
      {"on the base's far side face", 80, 50, "PartBody/Wall.1/Face.5", {-0.25, -40, 40, 40}, false},
      {"on y = 0 from x = 10", 100, 50, "zx", {0, 10, 40, 100}, false},
      {"below the base's near end, inverted", 100, 50, "PartBody/Wall.1/Face.6", {-0.25, -30, 40, 25}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool first = &c == &cases[0];
    if (!first) {
      ASSERT_TRUE(session->NewDocument("QorPart"));
      part = QorISpecObject_var(session->GetDocument()->GetRoots()[1].Ptr());
    }
    ASSERT_EQ(session->EnterWorkbench("SheWorkshop"), "");
    ASSERT_EQ(session->StartHeader("ShePart"), "");
    ASSERT_EQ(session->Dialog("PartPanel").SetValue("_ThicknessFrameSpinner", 0.5), "");
    ASSERT_EQ(session->Dialog("PartPanel").OK(), "");
    ASSERT_NO_FATAL_FAILURE(WallOnSketch("xy", {{"rect", {0, 0, c.width, c.depth}}}));
    ASSERT_NO_FATAL_FAILURE(WallOnSketch(c.support, {{"rect", c.rect}}, c.inverted));
    const std::vector<QorUICell> list = ExpectEveryCellListed("PartBody/Wall.2");
    ExpectEveryCellListed("PartBody");
    if (!first) continue;
    // The end face at x = 80: 80 x 0.5 of the base and 0.5 x 40.25 of the wall.
    std::string end;
    for (const QorUICell& cell : list)
      if (cell.kind == "plane" && cell.hasDirection && cell.direction[0] > 0.999 && std::abs(cell.size - 45.125) < 1e-6)
        end = cell.name;
    ASSERT_FALSE(end.empty());
    const double before = SheVolume(*session);
    ASSERT_NO_FATAL_FAILURE(WallOnSketch("PartBody/Wall.2/" + end, {{"rect", {0, 0, 10, 10}}}));
    EXPECT_NEAR(SheVolume(*session), before + 10 * 10 * 0.5, 1e-6);
  }
}

// A surface stamp's rounded corners end in poles of their surfaces: degenerated edges, without curve or
// length. The stamped wall's cells are listed all the same, each such edge at its vertex with length 0.
TEST_F(SheCellsTest, TheEdgesOfASurfaceStampAreListedItsPolesAtTheirVertices)
{
  ASSERT_NO_FATAL_FAILURE(FirstWall());
  ASSERT_EQ(session->Sketch("PartBody/Face.2", {{"rect", {20, 10, 50, 30}}}), "");
  ASSERT_EQ(session->StartHeader("SurfaceStamp"), "");
  ASSERT_EQ(session->Pick("PartBody/Sketch.2"), "");
  ASSERT_EQ(session->Dialog("StampPanel").OK(), "");
  ASSERT_EQ(session->Commands(), "none\n");
  const std::vector<QorUICell> list = ExpectEveryCellListed("PartBody");
  int poles = 0;
  for (const QorUICell& c : list) {
    QorCell* cell = CellAt("PartBody/" + c.name);
    const TopoDS_Shape shape = cell ? QorOcct::CellShape(cell) : TopoDS_Shape();
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE || !BRep_Tool::Degenerated(TopoDS::Edge(shape))) continue;
    ++poles;
    EXPECT_EQ(c.kind, "curve");
    EXPECT_EQ(c.size, 0.0);
  }
  EXPECT_GT(poles, 0);
}
