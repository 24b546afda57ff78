// The stamping operator: a point stamp pressed into a plate (stamped body, formed sheet, scar, journals),
// its bad inputs, and the user-defined run.
#include "ShmGeoFixture.h"

#include "QorShmTechnoStampingOperator.h"

#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathBox.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <cmath>
#include <set>
#include <string>

namespace
{
int Volumes(QorBody* iBody) { return Cells(iBody, 3).Size(); }

QorMathBox BoxOf(QorBody* iBody)
{
  QorMathBox b;
  iBody->GetBoundingBox(b);
  return b;
}

// Bodies of the factory spanning [iLow, iHigh] along z.
std::vector<QorBody*> Spanning(QorGeoFactory* iFactory, double iLow, double iHigh)
{
  QorListPtrQorBody bodies;
  iFactory->GetBodies(bodies);
  std::vector<QorBody*> found;
  for (QorBody* b : bodies) {
    const QorMathBox box = BoxOf(b);
    if (!box.IsEmpty() && std::abs(box.GetLow().GetZ() - iLow) < 1e-6 && std::abs(box.GetHigh().GetZ() - iHigh) < 1e-6)
      found.push_back(b);
  }
  return found;
}
int BodiesSpanning(QorGeoFactory* iFactory, double iLow, double iHigh)
{
  return static_cast<int>(Spanning(iFactory, iLow, iHigh).size());
}
} // namespace

class ShmStamping : public ShmGeoTest {
protected:
  // A point stamp's tool body under the plate's bottom face at (50, 50, 0), pressing along +z.
  QorBody_var PointStamp(double iAngle, double iRadius, QorListPtrQorCell& oOpened)
  {
    QorShfPunchType type = QorShfPointStamp;
    QorMathPoint p(50, 50, 0);
    QorMathDirection z(0, 0, 1);
    QorShmTechnoPointPunchOperator op(f, type, 2.0, 20.0, 5.0, iAngle, iRadius, p, z, &punchJournal);
    EXPECT_EQ(op.Run(), 1);
    QorListPtrQorFace opened;
    op.GetOpenedFaces(opened);
    for (QorFace* face : opened) oOpened.Append(face);
    return QorBody_var(op.GetResult());
  }
  // The stamp's run; the diagnostic of the update error it throws, empty when it succeeds.
  std::string Stamp(QorBody_var& iPunch, QorBody_var& iPlate, QorListPtrQorCell& iOpened, double iThickness,
                    double iRimRadius, int& oRun)
  {
    Make(iPunch, iPlate, iOpened, iThickness, iRimRadius, &creationJournal);
    return RunStamp(oRun);
  }
  // The operator of a stamp along +z (height 5) into op.
  void Make(QorBody_var& iPunch, QorBody_var& iInput, QorListPtrQorCell& iOpened, double iThickness, double iRimRadius,
            QorTpkJournalList* iCreationJournal)
  {
    QorShfPunchType type = QorShfPointStamp;
    QorISpecObject_var none;
    QorIRelief_var relief;
    QorMathDirection z(0, 0, 1);
    op = std::make_unique<QorShmTechnoStampingOperator>(f, type, iPunch, iInput, none, z, iThickness, 5.0, iOpened,
                                                        &journal, &booleanJournal, iCreationJournal, relief,
                                                        iRimRadius);
  }
  // Runs the operator made; the diagnostic of the update error it throws, empty when it succeeds.
  std::string RunStamp(int& oRun)
  {
    oRun = 0;
    try {
      oRun = op->Run();
    } catch (QorMfErrUpdate* e) {
      const std::string text = e->GetDiagnostic().ToUtf8();
      e->Release();
      return text;
    }
    return std::string();
  }
  QorTpkJournalList punchJournal, journal, booleanJournal, creationJournal;
  std::unique_ptr<QorShmTechnoStampingOperator> op;
};

TEST_F(ShmStamping, PointStampOnAPlate)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorListPtrQorCell opened;
  QorBody_var punch = PointStamp(90.0, 1.0, opened);
  ASSERT_EQ(opened.Size(), 1);
  int run = 0;
  ASSERT_EQ(Stamp(punch, plate, opened, 2.0, 1.0, run), "");
  EXPECT_EQ(run, 1);

  // The formed cup: walls of thickness 2 outside the punch, trimmed from 0.4237 t above the pressed face.
  QorBody* formed = op->GetResult();
  ASSERT_TRUE(formed);
  const QorMathBox fb = BoxOf(formed);
  EXPECT_NEAR(fb.GetLow().GetZ(), 0.4237 * 2.0, 1e-6);
  EXPECT_NEAR(fb.GetHigh().GetZ(), 7.0, 1e-6);
  EXPECT_NEAR(fb.GetDx(), 24.0, 1e-6);
  // Offset punch minus punch above z0 (Pappus for the rounded top corners: the punch's fillet of radius 1
  // about (9, 4), its offset of radius 3).
  const double z0 = 0.4237 * 2.0;
  const auto corner = [](double r) { return 2.0 * M_PI * (9.0 + 4.0 * r / (3.0 * M_PI)) * (M_PI * r * r / 4.0); };
  const double offsetPunch = M_PI * 144.0 * (4.0 - z0) + M_PI * 81.0 * 3.0 + corner(3.0);
  const double punchPart = M_PI * 100.0 * (4.0 - z0) + M_PI * 81.0 * 1.0 + corner(1.0);
  const double cup = offsetPunch - punchPart;
  EXPECT_NEAR(formed->GetVolume(), cup, 1e-3 * cup);

  // The scar: the disc the thickened punch covers on the face the punch presses on.
  QorBody_var scar;
  ASSERT_EQ(op->GetScar(scar), 1);
  const QorListPtrQorCell scarFaces = Cells(scar, 2);
  ASSERT_EQ(scarFaces.Size(), 1);
  const QorMathBox sb = BoxOf(scar);
  EXPECT_NEAR(sb.GetLow().GetZ(), 0.0, 1e-9);
  EXPECT_NEAR(sb.GetDx(), 24.0, 1e-6);
  // The creation journal: the scar's edges, then its face from them.
  EXPECT_EQ(Items(&creationJournal).size(), Cells(scar, 1).Size() + 1);

  // The stamped body: one closed solid, the plate with its hole and the raised cup.
  QorBody* stamped = op->GetBooleanResult();
  ASSERT_TRUE(stamped);
  EXPECT_EQ(Volumes(stamped), 1);
  const double plateWithHole = 20000.0 - M_PI * 100.0 * 2.0;
  // The cup's part inside the plate is plate already; the outer rim (the hole's bottom edge) is filleted
  // with r + t = 3: a spandrel of area (1 - pi/4) 9 turned about the axis at its centroid.
  const double inPlate = M_PI * 44.0 * (2.0 - z0);
  const double spandrel = (1.0 - M_PI / 4.0) * 9.0;
  const double spandrelCentroid = 10.0 + 3.0 * (10.0 - 3.0 * M_PI) / (3.0 * (4.0 - M_PI));
  const double rim = 2.0 * M_PI * spandrelCentroid * spandrel;
  EXPECT_NEAR(stamped->GetVolume(), plateWithHole + cup - inPlate - rim, 0.05);
  EXPECT_NEAR(BoxOf(stamped).GetHigh().GetZ(), 7.0, 1e-6);

  // Every face of the stamped body is accounted for by the boolean journal.
  QorTopCheckJournal check(&booleanJournal, stamped);
  check.AddInputBody(plate, 0);
  check.AddInputBody(punch, 0);
  check.AddInputBody(formed, 0);
  EXPECT_EQ(check.Check(), 0);
}

// The outer rim (the hole's bottom edge, radius 10) is filleted with r + t when that fits along the hole's wall (4
// high under the punch's rounded top), else with t; a radius that would roll over onto the rounded top is refused
// by the fillet, never taken with the material it eats. Each stamped body plus the spandrel of its rim fillet
// (turned about the axis through its centroid) is the same sharp stamped body.
TEST_F(ShmStamping, RimFilletsTooLargeForTheRimFallBackToTheThickness)
{
  const auto rim = [](double iRadius) {
    const double centroid = 10.0 + iRadius * (10.0 - 3.0 * M_PI) / (3.0 * (4.0 - M_PI));
    return 2.0 * M_PI * centroid * (1.0 - M_PI / 4.0) * iRadius * iRadius;
  };
  struct Case {
    double r, rimRadius;
  };
  const Case cases[] = {{0.0, 2.0}, {1.0, 3.0}, {3.0, 2.0}, {32.0, 2.0}};
  double sharp = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
    QorListPtrQorCell opened;
    QorBody_var punch = PointStamp(90.0, 1.0, opened);
    int run = 0;
    ASSERT_EQ(Stamp(punch, plate, opened, 2.0, c.r, run), "");
    EXPECT_EQ(run, 1);
    QorBody* stamped = op->GetBooleanResult();
    ASSERT_TRUE(stamped);
    EXPECT_EQ(stamped->Check(), 0);
    const double unfilleted = stamped->GetVolume() + rim(c.rimRadius);
    if (sharp == 0.0) sharp = unfilleted;
    EXPECT_NEAR(unfilleted, sharp, 1e-3);
  }
}

TEST_F(ShmStamping, BadInputsRaiseTheUpdateError)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorListPtrQorCell opened;
  QorBody_var punch = PointStamp(90.0, 1.0, opened);
  int run = 0;
  // No thickness.
  EXPECT_EQ(Stamp(punch, plate, opened, 0.0, 1.0, run), "Error in the Build of the Folded Shape of Stamp (Thickness).");
  // A punch away from the plate covers nothing.
  QorBody_var far(Box(500, 500, 0, 510, 510, 5));
  QorListPtrQorCell none;
  EXPECT_EQ(Stamp(far, plate, none, 2.0, 1.0, run), "Error in the Build of the Folded Shape of Stamp (Boolean).");
  // An opened face that is not on the punch.
  QorListPtrQorCell foreign = Cells(plate, 2);
  EXPECT_EQ(Stamp(punch, plate, foreign, 2.0, 1.0, run),
            "Error in the Build of the Folded Shape of Stamp (Extract Shell).");
  // An empty body to stamp.
  QorBody_var empty(f->CreateBody());
  EXPECT_EQ(Stamp(punch, empty, opened, 2.0, 1.0, run), "Error in the Build of the Folded Shape of Stamp (Boolean).");
  EXPECT_EQ(run, 0);
}

TEST_F(ShmStamping, OperatorQueries)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorListPtrQorCell opened;
  QorBody_var punch = PointStamp(90.0, 1.0, opened);
  QorShfPunchType type = QorShfPointStamp;
  QorISpecObject_var none;
  QorIRelief_var relief;
  QorMathDirection z(0, 0, 1);
  QorShmTechnoStampingOperator stamp(f, type, punch, plate, none, z, 2.0, 5.0, opened, &journal, &booleanJournal,
                                     nullptr, relief, 1.0);
  QorBody_var scar;
  EXPECT_EQ(stamp.GetScar(scar), 0);
  EXPECT_FALSE(scar);
  // The stamp face is the first plate face across the direction.
  QorFace_var face = stamp.GetStampFace();
  ASSERT_TRUE(face);
  EXPECT_NEAR(std::abs(static_cast<QorPlane*>(face->GetSurface())->GetNormal().GetZ()), 1.0, 1e-12);
  // Bounding prisms: none for no face; one face's prism alone.
  QorBody_var bounding;
  QorGeoFactory_var factory(f);
  EXPECT_EQ(stamp.CreateBoundingBody(factory, QorListPtrQorFace(), QorRawCollint(), z, 2.0, 9.0, bounding, nullptr), 1);
  EXPECT_FALSE(bounding);
  QorBody* square = Rect(0, 0, 10, 10, 0.0);
  QorListPtrQorFace faces;
  faces.Append(static_cast<QorFace*>(Cells(square, 2)[1]));
  QorRawCollint orientations;
  orientations.Append(1);
  ASSERT_EQ(stamp.CreateBoundingBody(factory, faces, orientations, z, 2.0, 9.0, bounding, nullptr), 1);
  ASSERT_TRUE(bounding);
  EXPECT_NEAR(bounding->GetVolume(), 100.0 * (9.0 - 0.8474), 1e-6);
  // Modifications become creations; deletions are dropped.
  QorTpkJournalList source, target;
  QorListPtrQorGeometry a, b;
  a.Append(Cells(square, 2)[1]);
  b.Append(Cells(square, 1)[1]);
  source.Report(QorTpkModification, a, b);
  source.Report(QorTpkDeletion, a, a);
  EXPECT_EQ(stamp.FilterJournal(&source, &target), 1);
  ASSERT_EQ(target.GetNumberOfElements(), 1);
  EXPECT_EQ(target.GetElement(1)->CastToReportItem()->GetType(), QorTpkCreation);
}

TEST_F(ShmStamping, UserDefinedRunWithoutDie)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorListPtrQorCell opened;
  QorBody_var punch = PointStamp(90.0, 1.0, opened);
  QorListPtrQorCell noOpened;
  Make(punch, plate, noOpened, 2.0, 0.0, nullptr);
  QorShmTechnoStampingOperator& stamp = *op;
  QorBody_var die;
  QorSurface_var surface;
  QorListPtrQorCell cutting;
  stamp.Set(die, surface, cutting);
  EXPECT_EQ(stamp.GetOrientationOfStampingSurface(), -1);
  ASSERT_EQ(stamp.Run(), 1);
  QorBody* stamped = stamp.GetBooleanResult();
  ASSERT_TRUE(stamped);
  EXPECT_EQ(Volumes(stamped), 1);
  EXPECT_GT(stamped->GetVolume(), 20000.0);
}

// With opened faces the user-defined run splits the punch by the stamping surface (the plate's bottom plane) and
// carries the opened faces through the split; the stamped body's history then tells every face.
TEST_F(ShmStamping, UserDefinedRunSplitsThePunch)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorListPtrQorCell opened;
  QorBody_var punch = PointStamp(90.0, 1.0, opened);
  ASSERT_EQ(opened.Size(), 1);
  Make(punch, plate, opened, 2.0, 1.0, nullptr);
  QorBody_var die;
  QorSurface_var surface(f->CreatePlane(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0), QorMathVector(0, 1, 0)));
  QorListPtrQorCell cutting;
  op->Set(die, surface, cutting);
  EXPECT_EQ(op->GetOrientationOfStampingSurface(), 1);
  int run = 0;
  ASSERT_EQ(RunStamp(run), "");
  EXPECT_EQ(run, 1);
  QorBody* stamped = op->GetBooleanResult();
  ASSERT_TRUE(stamped);
  EXPECT_EQ(Volumes(stamped), 1);
  EXPECT_EQ(stamped->Check(), 0);
  const std::vector<QorBody*> split = Spanning(f, 0.0, 5.0);
  ASSERT_EQ(split.size(), 1u);
  QorTopCheckJournal check(&booleanJournal, stamped);
  check.AddInputBody(plate, 0);
  check.AddInputBody(split[0], 0);
  check.AddInputBody(op->GetResult(), 0);
  EXPECT_EQ(check.Check(), 0);
}

// A square punch pressed up through a plate into a die's pocket: the stamping surface (the plate's bottom
// plane) cuts the punch, the formed sheet is the pocket's room less the punch, trimmed to the footprint.
class ShmStampingDie : public ShmStamping {
protected:
  QorBody* Subtract(QorBody* iFirst, QorBody* iSecond)
  {
    QorDynCreateBoolean op(f, QorBooleanSubtraction, iFirst, iSecond, nullptr);
    EXPECT_EQ(op.Run(), 0);
    return op.GetResult();
  }
  // The user-defined run with the die; the diagnostic of the update error it throws, empty when it succeeds.
  std::string StampWithDie(QorBody_var& iPunch, QorBody_var& iPlate, QorBody_var& iDie, int& oRun)
  {
    QorListPtrQorCell noOpened, cutting;
    Make(iPunch, iPlate, noOpened, 2.0, 0.0, nullptr);
    QorSurface_var surface(f->CreatePlane(QorMathPoint(0, 0, 0), QorMathVector(1, 0, 0), QorMathVector(0, 1, 0)));
    op->Set(iDie, surface, cutting);
    return RunStamp(oRun);
  }
};

TEST_F(ShmStampingDie, PunchIntoTheDiePocket)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorBody_var punch(Box(40, 40, -3, 60, 60, 5));
  // The die block over the sheet, its pocket (punch plus t all round) open across the moved stamping plane.
  QorBody_var die(Subtract(Box(30, 30, 1, 70, 70, 12), Box(38, 38, 0, 62, 62, 7)));
  int run = 0;
  ASSERT_EQ(StampWithDie(punch, plate, die, run), "");
  EXPECT_EQ(run, 1);
  // The formed sheet: the pocket's room from 0.4237 t above the pressed face, less the punch's part above
  // the stamping plane.
  const double z0 = 0.4237 * 2.0;
  QorBody* formed = op->GetResult();
  ASSERT_TRUE(formed);
  EXPECT_EQ(formed->Check(), 0);
  EXPECT_NEAR(formed->GetVolume(), 576.0 * (7.0 - z0) - 400.0 * (5.0 - z0), 1e-6);
  const QorMathBox fb = BoxOf(formed);
  EXPECT_NEAR(fb.GetLow().GetZ(), z0, 1e-6);
  EXPECT_NEAR(fb.GetHigh().GetZ(), 7.0, 1e-6);
  EXPECT_NEAR(fb.GetDx(), 24.0, 1e-6);
  // The scar: the pocket's opening on the face the punch presses on.
  QorBody_var scar;
  ASSERT_EQ(op->GetScar(scar), 1);
  ASSERT_EQ(Cells(scar, 2).Size(), 1);
  EXPECT_NEAR(BoxOf(scar).GetDx(), 24.0, 1e-6);
  // The stamped body: one valid solid, the plate with the punch's hole and the raised cup.
  QorBody* stamped = op->GetBooleanResult();
  ASSERT_TRUE(stamped);
  EXPECT_EQ(Volumes(stamped), 1);
  EXPECT_EQ(stamped->Check(), 0);
  // Plate less the punch's hole, plus the cup above the plate; the outer rim (the hole's bottom edges) is
  // filleted with r + t = 2: a spandrel of area (1 - pi/4) 4 swept, mitred at the corners, along the square
  // through its centroid.
  const double spandrelOffset = 2.0 * (10.0 - 3.0 * M_PI) / (3.0 * (4.0 - M_PI));
  const double rim = (1.0 - M_PI / 4.0) * 4.0 * 4.0 * (20.0 + 2.0 * spandrelOffset);
  EXPECT_NEAR(stamped->GetVolume(), 20000.0 - 800.0 + (576.0 * 5.0 - 400.0 * 3.0) - rim, 1e-3);
  EXPECT_NEAR(BoxOf(stamped).GetHigh().GetZ(), 7.0, 1e-6);
  // The stamped body's history: its faces come from the plate, the punch split by the stamping surface (the part
  // above it, left in the factory) or the formed sheet.
  const std::vector<QorBody*> split = Spanning(f, 0.0, 5.0);
  ASSERT_EQ(split.size(), 1u);
  EXPECT_NEAR(split[0]->GetVolume(), 400.0 * 5.0, 1e-6);
  QorTopCheckJournal check(&booleanJournal, stamped);
  check.AddInputBody(plate, 0);
  check.AddInputBody(split[0], 0);
  check.AddInputBody(formed, 0);
  EXPECT_EQ(check.Check(), 0);
  // The stamping surface and the opening's skin are reported created from the stamp face.
  QorFace_var stampFace = op->GetStampFace();
  ASSERT_TRUE(stampFace);
  QorSurface* surface = nullptr;
  int fromStampFace = 0;
  for (QorTpkJournalItem* it : Items(&journal)) {
    QorListPtrQorGeometry origins;
    it->GetConstructionObjects(origins);
    if (it->GetType() != QorTpkCreation || origins.Size() != 1 || origins[1] != static_cast<QorFace*>(stampFace)) continue;
    if (!surface) surface = dynamic_cast<QorSurface*>(it->GetConstructedObject());
    ++fromStampFace;
  }
  ASSERT_TRUE(surface);
  EXPECT_NEAR(std::abs(surface->EvalNormal(surface->GetLimits().AtRatio(0.5, 0.5)).GetZ()), 1.0, 1e-12);
  EXPECT_GT(fromStampFace, 1);
}

TEST_F(ShmStampingDie, ADieWithoutOpeningAcrossTheSheetIsRefused)
{
  QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
  QorBody_var punch(Box(40, 40, -3, 60, 60, 5));
  // A full block: the moved plane leaves it only around it (a face with an inner loop).
  QorBody_var block(Box(30, 30, 1, 70, 70, 12));
  int run = 0;
  EXPECT_EQ(StampWithDie(punch, plate, block, run), "Error dans la recuperation de la face sans loop interne.");
  // Two pockets: two faces without inner loop.
  QorBody_var twoPockets(Subtract(Subtract(Box(10, 30, 1, 90, 70, 12), Box(15, 38, 0, 39, 62, 7)),
                                  Box(61, 38, 0, 85, 62, 7)));
  EXPECT_EQ(StampWithDie(punch, plate, twoPockets, run), "Error dans la recuperation de la face sans loop interne.");
  EXPECT_EQ(run, 0);
}

TEST_F(ShmStamping, FreeEdgesOfFacesAreReportedFromTheirNeighbours)
{
  QorBody_var box(Box(0, 0, 0, 10, 10, 10));
  QorListPtrQorCell top;
  for (QorCell* c : Cells(box, 2)) {
    QorMathBox b;
    c->GetBoundingBox(b);
    if (b.GetLow().GetZ() > 9.0) top.Append(c);
  }
  ASSERT_EQ(top.Size(), 1);
  QorListPtrQorCell noOpened;
  Make(box, box, noOpened, 2.0, 0.0, nullptr);
  QorShmTechnoStampingOperator& stamp = *op;
  // The top face alone: its four edges, each from the top face and the side face across it.
  QorTpkJournalList free;
  stamp.ReportFreeEdges(top, box, &free);
  const auto items = Items(&free);
  ASSERT_EQ(items.size(), 4u);
  for (QorTpkJournalItem* it : items) {
    QorListPtrQorGeometry origins;
    it->GetConstructionObjects(origins);
    ASSERT_EQ(origins.Size(), 2);
    EXPECT_EQ(origins[1], top[1]);
    EXPECT_EQ(dynamic_cast<QorCell*>(it->GetConstructedObject())->GetDimension(), 1);
  }
  // Every face: no edge is free.
  QorListPtrQorCell all = Cells(box, 2);
  QorTpkJournalList none2;
  stamp.ReportFreeEdges(all, box, &none2);
  EXPECT_EQ(none2.GetNumberOfElements(), 0);
  // The creation of a body's faces then edges from the stamp face.
  QorTpkJournalList created;
  stamp.ReportFaceCreation(box, &created);
  EXPECT_EQ(static_cast<int>(Items(&created).size()), Cells(box, 2).Size() + Cells(box, 1).Size());
}


// The bounding prisms over the scar (from 0.4237 t to h + 2 t, or h + 5 t in the user-defined run): the standard
// run drops them once the sheet is trimmed, the user-defined run holds them until the operator ends.
TEST_F(ShmStamping, BoundingBodyLifetime)
{
  const double z0 = 0.4237 * 2.0;
  for (const bool userDefined : {false, true}) {
    SCOPED_TRACE(userDefined ? "user-defined" : "standard");
    QorBody_var plate(Box(0, 0, 0, 100, 100, 2));
    QorBody_var punch(Box(40, 40, -3, 60, 60, 5));
    QorListPtrQorCell noOpened;
    Make(punch, plate, noOpened, 2.0, 0.0, nullptr);
    QorBody_var die;
    QorSurface_var surface;
    QorListPtrQorCell cutting;
    if (userDefined) op->Set(die, surface, cutting);
    int run = 0;
    ASSERT_EQ(RunStamp(run), "");
    const double end = userDefined ? 5.0 + 5.0 * 2.0 : 5.0 + 2.0 * 2.0;
    EXPECT_EQ(BodiesSpanning(f, z0, end), userDefined ? 1 : 0);
    // The untrimmed sheet (the punch offset by t, from -5 to 7) stays only in the user-defined run.
    EXPECT_EQ(BodiesSpanning(f, -5.0, 7.0), userDefined ? 1 : 0);
    op.reset();
    EXPECT_EQ(BodiesSpanning(f, z0, end), 0);
  }
}

// Cutting faces of the punch open the sheet through: each face, turned as it bounds the punch, thickened by
// 10 t away from the punch and subtracted from the stamped body; the faces are reported deleted.
TEST_F(ShmStamping, UserDefinedRunCutsAlongCuttingFaces)
{
  QorBody_var punch(Box(40, 40, -3, 60, 60, 5));
  // The stamped volume without a cut.
  const auto stamp = [&](QorListPtrQorCell& iCutting, QorBody_var& oPlate) {
    oPlate = QorBody_var(Box(0, 0, 0, 100, 100, 2));
    QorListPtrQorCell noOpened;
    journal.Clear();
    booleanJournal.Clear();
    Make(punch, oPlate, noOpened, 2.0, 0.0, nullptr);
    QorBody_var die;
    QorSurface_var surface;
    op->Set(die, surface, iCutting);
    int run = 0;
    EXPECT_EQ(RunStamp(run), "");
    EXPECT_EQ(run, 1);
    QorBody* stamped = op->GetBooleanResult();
    return stamped ? stamped->GetVolume() : 0.0;
  };
  QorListPtrQorCell none;
  QorBody_var plate;
  const double whole = stamp(none, plate);
  ASSERT_GT(whole, 19000.0);
  // Each side face (bounding the punch's volume on one side) and the top face (on the other side): outside a
  // side, the plate across the punch's width up to 20 further (800) and the cup's wall above the plate up to the
  // punch's top (2 x 20 x 3 = 120); above the top, the cup's lid (20 x 20 x 2); give or take the rim fillets (at
  // most 72 all round).
  int faces = 0;
  for (QorCell* face : Cells(punch, 2)) {
    QorMathBox fb;
    face->GetBoundingBox(fb);
    const bool top = fb.GetDz() < 1.0 && fb.GetLow().GetZ() > 4.0;
    if (fb.GetDz() < 1.0 && !top) continue; // the bottom face cuts nothing
    ++faces;
    SCOPED_TRACE(top ? "top" : "side");
    const double removed = top ? 800.0 : 920.0;
    QorListPtrQorCell cutting;
    cutting.Append(face);
    std::set<QorBody*> before;
    {
      QorListPtrQorBody bodies;
      f->GetBodies(bodies);
      for (QorBody* b : bodies) before.insert(b);
    }
    const double cut = stamp(cutting, plate);
    QorBody* stamped = op->GetBooleanResult();
    ASSERT_TRUE(stamped);
    EXPECT_EQ(Volumes(stamped), 1);
    EXPECT_EQ(stamped->Check(), 0);
    EXPECT_GT(whole - cut, removed - 75.0);
    EXPECT_LT(whole - cut, removed + 5.0);
    // The cutting face is reported deleted in the operator journal.
    int deleted = 0;
    for (QorTpkJournalItem* it : Items(&journal)) {
      if (it->GetType() != QorTpkDeletion) continue;
      QorListPtrQorGeometry objects = it->GetFirstObjs();
      if (objects.Size() == 1 && objects[1] == face) ++deleted;
    }
    EXPECT_EQ(deleted, 1);
    // The stamped body's history: its faces come from the plate, the punch, the formed sheet or the cutting tool
    // (the face thickened by 20, left in the factory).
    QorTopCheckJournal check(&booleanJournal, stamped);
    check.AddInputBody(plate, 0);
    check.AddInputBody(punch, 0);
    check.AddInputBody(op->GetResult(), 0);
    const double area = top ? 400.0 : 160.0;
    QorListPtrQorBody bodies;
    f->GetBodies(bodies);
    int tools = 0;
    for (QorBody* b : bodies)
      if (!before.count(b) && b != punch.Ptr() && std::abs(b->GetVolume() - 20.0 * area) < 1e-6) {
        check.AddInputBody(b, 0);
        ++tools;
      }
    EXPECT_EQ(tools, 1);
    EXPECT_EQ(check.Check(), 0);
  }
  EXPECT_EQ(faces, 5);
}
