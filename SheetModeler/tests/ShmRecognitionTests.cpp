// Recognition of walls, pockets and bends in solids of constant thickness; containers and the wall graph.
#include "ShmGeoFixture.h"

#include "QorIShmMapMarks.h"
#include "QorShmRecognition.h"
#include "QorShmTopoTools.h"

#include "QorMathematics/QorMathPlane.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"
#include "QorTopologicalOperators/QorSkinWireOperators.h"
#include "QorTopologicalOperators/QorSweepOperators.h"

#include <cmath>
#include <array>
#include <memory>

namespace
{
// Deletes the objects chained after the first.
void DeleteChain(QorShmRecognizedObject& ioFirst)
{
  // The successor is read before its object is deleted. The first object belongs to the caller,
  // usually on the stack, so it is only unlinked, which leaves it no pointer to freed memory.
  QorShmRecognizedObject* o = ioFirst.next();
  while (o) {
    QorShmRecognizedObject* n = o->next();
    delete o;
    o = n;
  }
  ioFirst.setNext(nullptr);
}
} // namespace

class ShmRecognition : public ShmGeoTest {
protected:
  // An L of thickness 2 across y in [0, 20]: a flat leg z in [0, 2] for x in [-40, 0], a bend about the line
  // (0, y, 12) with radii 10 and iOuter, and an upright leg x in [10, 10 + iOuter - 10] up to z 52.
  QorBody* LPlate(double iOuter)
  {
    // The thickness is ro - ri everywhere, since both legs start from the same two radii. With
    // iOuter 12.3 the flat leg runs from z -0.3 to 2, so the legs become 2.3 thick along with the
    // bend.
    const double ri = 10.0, ro = iOuter, cz = 12.0;
    const QorMathDirection x(1, 0, 0), zd(0, 0, 1);
    std::vector<QorCurve*> curves;
    std::vector<int> orientations;
    const auto line = [&](double x0, double z0, double x1, double z1) {
      curves.push_back(f->CreateLine(QorMathPoint(x0, 0, z0), QorMathPoint(x1, 0, z1)));
      orientations.push_back(1);
    };
    const auto arc = [&](double r, int orientation) {
      curves.push_back(f->CreateCircle(QorMathPlane(QorMathPoint(0, 0, cz), x, zd), r, -M_PI / 2.0, 0.0));
      orientations.push_back(orientation);
    };
    // The curves must follow one another end to end to close the wire. Both arcs are parametrised
    // from -pi/2 to 0, that is from below the centre to its right. The outer one is run that way,
    // from (0, 0) to (12, 12) for radius 12; the inner one takes orientation -1 because the loop
    // comes back from (10, 12) to (0, 2).
    line(-40, cz - ro, 0, cz - ro);
    arc(ro, 1);
    line(ro, cz, ro, 52);
    line(ro, 52, ri, 52);
    line(ri, 52, ri, cz);
    arc(ri, -1);
    line(0, cz - ri, -40, cz - ri);
    line(-40, cz - ri, -40, cz - ro);
    QorWireOperator wire(f, static_cast<int>(curves.size()), curves.data(), orientations.data());
    // These operators return 0 on success, unlike the punch operators, which return 1. EXPECT is
    // used because the ASSERT macros of googletest need a function returning void.
    EXPECT_EQ(wire.Run(), 0);
    QorBody* w = wire.GetResult();
    QorPlane* plane = f->CreatePlane(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0), QorMathVector(0, 0, 1));
    QorShellFromWireOperator* shell = CreateShellFromClosedWire(f, w, plane, nullptr);
    EXPECT_EQ(shell->Run(), 0);
    QorBody* face = shell->GetResult();
    delete shell;
    QorTopCreatePrism prism(f, face, QorMathDirection(0, 1, 0), 0.0, 20.0, nullptr);
    EXPECT_EQ(prism.Run(), 0);
    return prism.GetResult();
  }
};

TEST_F(ShmRecognition, WallOfAPlateAndItsThickness)
{
  QorBody_var plate(Box(0, 0, 0, 100, 50, 2));
  // The thickness seen from the bottom face.
  QorFace* bottom = nullptr;
  for (QorCell* c : Cells(plate, 2)) {
    QorMathBox b;
    c->GetBoundingBox(b);
    // A flat horizontal face has a box without height; the second condition rules out the top face
    // at z 2.
    if (b.GetDz() < 1e-9 && b.GetHigh().GetZ() < 1e-9) bottom = static_cast<QorFace*>(c);
  }
  ASSERT_TRUE(bottom);
  // Without a given thickness the operator needs the tag of a face to measure from. With tag -1
  // and no thickness both the measurement and Run fail, while the later operator does with tag -1
  // because it is given 2.0.
  QorShmFacesRecognizeOperator measure(f, plate, static_cast<int>(bottom->GetPersistentTag()));
  EXPECT_EQ(measure.computeThicknessFromFace(), S_OK);
  EXPECT_NEAR(measure.getComputedThickness(), 2.0, 1e-9);
  QorShmFacesRecognizeOperator untagged(f, plate, -1);
  EXPECT_EQ(untagged.computeThicknessFromFace(), E_FAIL);
  EXPECT_EQ(untagged.Run(), E_FAIL);

  QorShmFacesRecognizeOperator op(f, plate, -1, 2.0);
  ASSERT_EQ(op.Run(), S_OK);
  EXPECT_EQ(op.getPlanarCount(), 6);
  QorShmRecognizedObject wall;
  ASSERT_EQ(op.nextWall(wall), S_OK);
  ASSERT_EQ(wall.getType(), 'w');
  EXPECT_EQ(wall.getTopList().Size(), 1);
  EXPECT_EQ(wall.getBottomList().Size(), 1);
  ASSERT_TRUE(wall.getShape());
  EXPECT_EQ(Cells(wall.getShape(), 2).Size(), 1);
  EXPECT_EQ(wall.next(), nullptr);
  // The side faces have no partner one thickness away: dropped, no second wall.
  QorShmRecognizedObject none;
  // nextWall returns S_OK even when no wall is left, so a caller has to stop on the type and not
  // on the return code. The sides are 100 and 50 apart, not 2, and the call uses up these last
  // four planar faces.
  ASSERT_EQ(op.nextWall(none), S_OK);
  EXPECT_EQ(none.getType(), 'u');
  EXPECT_EQ(op.getPlanarCount(), 0);
}

TEST_F(ShmRecognition, RoundHoleGivesAChainedPocket)
{
  QorBody_var plate(Box(0, 0, 0, 100, 50, 2));
  // A round pin of radius 5 through the plate.
  QorCurve* circle = f->CreateCircle(QorMathPlane(QorMathPoint(45, 25, -1), QorMathDirection(1, 0, 0), QorMathDirection(0, 1, 0)),
                                     5.0, 0.0, 2.0 * M_PI);
  QorCurve* curves[1] = {circle};
  int orientations[1] = {1};
  QorWireOperator wire(f, 1, curves, orientations);
  ASSERT_EQ(wire.Run(), 0);
  QorPlane* plane = f->CreatePlane(QorMathPoint(0, 0, -1), QorMathVector(1, 0, 0), QorMathVector(0, 1, 0));
  QorShellFromWireOperator* disc = CreateShellFromClosedWire(f, wire.GetResult(), plane, nullptr);
  ASSERT_EQ(disc->Run(), 0);
  // The pin runs from z -1 to 3 and so sticks out by 1 on both sides of the plate, which keeps its
  // end faces off the plate's faces in the subtraction. The prism works on the disc's body, which
  // outlives the operator deleted next.
  QorTopCreatePrism prism(f, disc->GetResult(), QorMathDirection(0, 0, 1), 0.0, 4.0, nullptr);
  delete disc;
  ASSERT_EQ(prism.Run(), 0);
  QorBody_var pin(prism.GetResult());
  QorDynCreateBoolean cut(f, QorBooleanSubtraction, plate, pin);
  ASSERT_EQ(cut.Run(), 0);
  QorBody_var holed(cut.GetResult());
  QorShmFacesRecognizeOperator op(f, holed, -1, 2.0);
  ASSERT_EQ(op.Run(), S_OK);
  QorShmRecognizedObject wall;
  ASSERT_EQ(op.nextWall(wall), S_OK);
  ASSERT_EQ(wall.getType(), 'w');
  ASSERT_NE(wall.next(), nullptr);
  EXPECT_EQ(wall.next()->getType(), 'p');
  // The pocket's face spans the hole's diameter, 2 x 5. Lists are indexed from 1.
  EXPECT_NEAR(Cells(wall.next()->getShape(), 2)[1]->GetBoundingBox().GetDx(), 10.0, 1e-6);
  EXPECT_EQ(wall.next()->next(), nullptr);
  DeleteChain(wall);
}

TEST_F(ShmRecognition, BendOfAnLPlate)
{
  struct Case {
    double outer;
    bool bend;
  };
  // Recognition runs with thickness 2.0 in both cases: 12 - 10 matches it, 12.3 - 10 does not. The
  // number of walls is checked only in the matching case.
  for (const Case& c : {Case{12.0, true}, Case{12.3, false}}) {
    QorBody_var l(LPlate(c.outer));
    QorShmFacesRecognizeOperator op(f, l, -1, 2.0);
    ASSERT_EQ(op.Run(), S_OK);
    std::vector<std::unique_ptr<QorShmRecognizedObject>> walls;
    QorListPtrQorShmRecognizedObject list;
    for (;;) {
      // Each wall gets its own heap object because the list keeps plain pointers to it; moving the
      // unique_ptr into the vector leaves that address valid. The walls must live until the bends
      // have been read.
      auto w = std::make_unique<QorShmRecognizedObject>();
      ASSERT_EQ(op.nextWall(*w), S_OK);
      if (w->getType() != 'w') break;
      list.Append(w.get());
      walls.push_back(std::move(w));
    }
    // The bend search starts from the walls found before, so nextWall has to be exhausted first.
    ASSERT_EQ(op.initBendRecognition(list), S_OK);
    QorShmRecognizedObject bend;
    ASSERT_EQ(op.nextBend(bend), S_OK);
    if (c.bend) {
      EXPECT_EQ(walls.size(), 2u);
      ASSERT_EQ(bend.getType(), 'b') << c.outer;
      // The reported radius is 10.1, not the inner cylinder's 10, whereas the face in the top list
      // lies on the outer cylinder of radius 12.
      EXPECT_NEAR(bend.getRadius(), 10.1, 1e-9);
      EXPECT_EQ(bend.getWall1(), 1);
      EXPECT_EQ(bend.getWall2(), 2);
      ASSERT_EQ(bend.getTopList().Size(), 1);
      EXPECT_NEAR(static_cast<QorCylinder*>(bend.getTopList()[1]->GetSurface())->GetRadius(), 12.0, 1e-9);
    } else {
      EXPECT_EQ(bend.getType(), 'u') << c.outer;
    }
  }
}

TEST_F(ShmRecognition, ContainersAndWallGraph)
{
  QorBody_var box(Box(0, 0, 0, 1, 1, 1));
  QorFace_var face(static_cast<QorFace*>(Cells(box, 2)[1]));
  QorShmFaceContainer a(face, 1), b(face, 1);
  b.wall1 = 2;
  QorListValQorShmFaceContainer list;
  list.Append(a);
  // Both containers hold the same face and number and differ only in wall1, so that field takes
  // part in the comparison. Locate gives 0 for an absent element and otherwise a position counted
  // from 1.
  EXPECT_EQ(list.Locate(b), 0);
  EXPECT_EQ(list.Locate(a), 1);
  // A copy of the top list is not affected by later changes of the object.
  QorShmRecognizedObject o;
  o.addTop(a);
  const QorListValQorShmFaceContainer copy = o.getTopList();
  o.addTop(b);
  EXPECT_EQ(copy.Size(), 1);

  // The wall graph reaches the mapping's marks through the dictionary (this test does not link the mapping
  // library): walls whose domains nothing marks have no body and touch nothing.
  ASSERT_TRUE(QorShmMapMarks());
  QorBody_var part(f->CreateBody());
  for (QorBody* b : {Box(0, 0, 0, 10, 10, 2), Box(10, 0, 0, 20, 10, 2)})
    QorShmTopoTools::Copy(QorDomain_var(b->GetDomain(1)), part);
  // One null entry per wall is enough for a node each. The two boxes meet in the plane x = 10, yet
  // no arc joins them, since without marks neither wall has a body to compare.
  QorListValQorISpecObject_var walls;
  walls.Append(QorISpecObject_var());
  walls.Append(QorISpecObject_var());
  QorShmBendCreator creator(f, QorIContainer_var(), part);
  EXPECT_EQ(creator.CreateGraph(walls), 0);
  QorListPtrQorShGraphElement nodes, arcs;
  creator.GetGraph()->GetAllNodes(nodes);
  creator.GetGraph()->GetAllArcs(arcs);
  EXPECT_EQ(nodes.Size(), 2);
  EXPECT_EQ(arcs.Size(), 0);
}
