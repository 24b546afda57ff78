// Recognition of a part-design solid: the part's thickness measured at the reference face, the generated
// walls, cut-outs and bends kept up to date across updates, the fallback wall, a solid that is no sheet.
#include "ShfTestFixture.h"

#include "QorShfBuild.h"

#include "QorIBend.h"
#include "QorIRecognizeGenerator.h"
#include "QorIShfBreakSamples.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmGenerativeFeature.h"
#include "QorIShmManageView.h"
#include "QorIShmUpdateError.h"
#include "QorIWall.h"
#include "QorShfTools.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathDirection.h"
#include "QorMathematics/QorMathPoint.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"
#include "QorPrtTestSketches.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTestSupport.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
class ShfRecognizeTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
    factoryPrt = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont));
  }
  static void Insert(const QorISpecObject_var& iFeature)
  {
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(iFeature))->Insert(QorISpecObject_var()), S_OK);
  }
  // A pad of the closed profile drawn in the plane y = 0 (u along x, v along z), 20 deep towards -y.
  QorISpecObject_var Pad(const std::function<void(QorISketch*)>& iDraw)
  {
    QorISpecObject_var sketch = DrawSketch(QorMathPoint(0, 0, 0), QorMathDirection(1, 0, 0), QorMathDirection(0, 0, 1), iDraw);
    Insert(sketch);
    last = factoryPrt->CreatePad(sketch, 20, 0);
    Insert(last);
    return last;
  }
  // An L of thickness 2: a plate x in [-40, 0], z in [0, 2], bent up about the axis (0, 4) with inner
  // radius 2, a plate x in [2, 4], z in [4, 44]; y in [-20, 0]. A 10 x 10 hole through the first plate.
  void PaddedL()
  {
    Pad([](QorISketch* s) {
      s->CreateLine(-40, 0, 0, 0);
      s->CreateArc(0, 4, 4, -QorPI / 2, 0);
      s->CreateLine(4, 4, 4, 44);
      s->CreateLine(4, 44, 2, 44);
      s->CreateLine(2, 44, 2, 4);
      s->CreateArc(0, 4, 2, -QorPI / 2, 0);
      s->CreateLine(0, 2, -40, 2);
      s->CreateLine(-40, 2, -40, 0);
    });
    QorISpecObject_var hole = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), -30, -15, 10, 10, 0);
    QorISketch_var(static_cast<QorBaseUnknown*>(hole))->CloseEdition(0);
    Insert(hole);
    last = factoryPrt->CreatePocket(hole, 3, 1);
    Insert(last);
  }
  QorBody* Solid() { return QorMfGetResultBody(MainBody()); }
  QorISpecObject_var MainBody()
  {
    return QorISpecObject_var(static_cast<QorBaseUnknown*>(QorIPrtPart_var(static_cast<QorBaseUnknown*>(part))->GetMainTool()));
  }
  // A permanent reference to the face the test picks on the solid of the last part-design feature.
  QorISpecObject_var FaceReference(const std::function<bool(const QorMathBox&)>& iPick)
  {
    QorBody* solid = QorMfGetResultBody(last);
    EXPECT_TRUE(solid);
    if (!solid) return QorISpecObject_var();
    QorListPtrQorCell faces;
    solid->GetAllCells(faces, 2);
    for (QorCell* face : faces)
      if (iPick(face->GetBoundingBox())) {
        QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, face, solid)));
        return access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
      }
    ADD_FAILURE() << "no such face";
    return QorISpecObject_var();
  }
  // The face z = 0 under the first plate.
  QorISpecObject_var UnderFirstPlate()
  {
    return FaceReference([](const QorMathBox& b) {
      return std::fabs(b.GetHigh().GetZ()) < 1e-9 && std::fabs(b.GetLow().GetZ()) < 1e-9 && b.GetDx() > 30;
    });
  }
  QorISpecObject_var Recognize(const QorISpecObject_var& iFace)
  {
    QorISpecObject_var recognize;
    EXPECT_EQ(factory->CreateRecognize(part, iFace, recognize), 1);
    return recognize;
  }
  static QorIShmGenerativeFeature_var Generator(const QorISpecObject_var& iRecognize)
  {
    return QorIShmGenerativeFeature_var(static_cast<QorBaseUnknown*>(Component(iRecognize, 0)));
  }
  static QorListValQorISpecObject_var Results(const QorISpecObject_var& iRecognize, const char* iInterface)
  {
    QorListValQorISpecObject_var results;
    Generator(iRecognize)->ListResults(iInterface, results);
    return results;
  }
  static double Radius(const QorISpecObject_var& iBend)
  {
    double radius = -1;
    QorIShfBreakSamples_var(static_cast<QorBaseUnknown*>(iBend))->GetBendRadius(radius);
    return radius;
  }

  // An output of the feature: the folded part after it (view 0) or its flattened part (view 1).
  static QorBody* Output(const QorISpecObject_var& iFeature, int iView)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, iView == 0 ? 0 : 1), iView);
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  // The pieces the folded part is put together from after a feature: its store's, else its unmerged folded view.
  static QorBody* Pieces(const QorISpecObject_var& iFeature)
  {
    QorISpecObject_var out = QorShfPiecesOf(ResultOut(Component(iFeature, 1), QorShmViewUnmergedFolded));
    return out ? QorMfGetResultBody(out) : nullptr;
  }
  static std::string GeneratorError(const QorISpecObject_var& iRecognize) { return ErrorOf(Component(iRecognize, 0)); }
  static void Rebuild(const QorISpecObject_var& iRecognize) { Component(iRecognize, 0)->SetUpToDate(0); }
  // The generator's results of each kind.
  struct Counts {
    int walls, bends, pockets, all;
  };
  static Counts Count(const QorISpecObject_var& iRecognize)
  {
    return {Results(iRecognize, "QorIWall").Size(), Results(iRecognize, "QorIBend").Size(),
            Results(iRecognize, "QorIPocket").Size(), Results(iRecognize, "QorIShmMember").Size()};
  }
  static bool SameList(const QorListValQorISpecObject_var& iA, const QorListValQorISpecObject_var& iB)
  {
    if (iA.Size() != iB.Size()) return false;
    for (int i = 1; i <= iA.Size(); ++i)
      if (!iA[i]->IsEqual(iB[i])) return false;
    return true;
  }
  // A pad of the right triangle (0, 0), (40, 0), (0, 30): no face is parallel to its slanted face.
  void Wedge()
  {
    Pad([](QorISketch* s) {
      s->CreateLine(0, 0, 40, 0);
      s->CreateLine(40, 0, 0, 30);
      s->CreateLine(0, 30, 0, 0);
    });
  }
  QorISpecObject_var SlantedFace()
  {
    return FaceReference([](const QorMathBox& b) { return b.GetDx() > 30 && b.GetDz() > 20; });
  }
  QorISpecObject_var FrontCap()
  {
    return FaceReference([](const QorMathBox& b) { return b.GetDy() < 1e-9 && std::fabs(b.GetHigh().GetY()) < 1e-9; });
  }

  QorISpecObject_var shePart, last;
  QorIPrtFactory_var factoryPrt;
};
}  // namespace

TEST_F(ShfRecognizeTest, PaddedLBecomesTwoWallsABendAndACutOut)
{
  Parm(shePart, "Thickness")->Valuate(0.001);
  PaddedL();
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(Solid());
  const double solidVolume = Solid()->GetVolume();
  EXPECT_NEAR(solidVolume, (40 * 2 + 40 * 2 + QorPI / 4 * (16 - 4)) * 20 - 10 * 10 * 2, 1e-6);

  QorISpecObject_var recognize = Recognize(UnderFirstPlate());
  ASSERT_TRUE(recognize);
  double measured = -1;
  QorIRecognizeGenerator_var(static_cast<QorBaseUnknown*>(Component(recognize, 0)))->GetComputedThickness(measured);
  EXPECT_NEAR(measured, 2, 1e-9);
  const std::string text = Update();
  EXPECT_EQ(text, "");
  EXPECT_EQ(ErrorOf(Component(recognize, 0)), "");
  EXPECT_NEAR(Parm(shePart, "Thickness")->GetValue(), 0.002, 1e-12);

  QorListValQorISpecObject_var walls = Results(recognize, "QorIWall");
  QorListValQorISpecObject_var bends = Results(recognize, "QorIBend");
  QorListValQorISpecObject_var pockets = Results(recognize, "QorIPocket");
  EXPECT_EQ(walls.Size(), 2);
  ASSERT_EQ(bends.Size(), 1);
  EXPECT_EQ(pockets.Size(), 1);
  for (int i = 1; i <= walls.Size(); ++i) EXPECT_EQ(ErrorOf(walls[i]), "") << i;
  EXPECT_EQ(ErrorOf(bends[1]), "");
  EXPECT_EQ(ErrorOf(pockets[1]), "");
  // The recognised radius: the smaller cylinder's, made 1 % larger so that the bend's fillet overlaps the
  // walls, which end where the recognised bend begins.
  EXPECT_NEAR(Radius(bends[1]), 2.02, 1e-9);
  QorIBend_var bend(static_cast<QorBaseUnknown*>(bends[1]));
  QorISpecObject_var w1, w2;
  bend->GetWall1(w1);
  bend->GetWall2(w2);
  EXPECT_TRUE((w1 == walls[1] && w2 == walls[2]) || (w1 == walls[2] && w2 == walls[1]));

  // Folded: the bend zone is the ring of radii 2.02 and 4.02 whose fillet replaced a sliver of 0.02 of each
  // wall; the part's solid is the recognised one with that ring in it.
  QorBody* zoneBody = QorMfGetResultBody(Component(bends[1], 0));
  ASSERT_TRUE(zoneBody);
  EXPECT_NEAR(zoneBody->GetVolume(), QorPI / 4 * (4.02 * 4.02 - 2.02 * 2.02) * 20, 1e-6);
  QorBody* folded = Output(bends[1], 0);
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded->GetNumberOfDomains(), 1);
  const double foldedVolume = folded->GetVolume();
  EXPECT_NEAR(foldedVolume, solidVolume, 0.5);
  // Flat: the legs of 39.98 and the bend zone (R + K t) pi / 2 with the K-factor of the DIN formula on the
  // bend's radius and the thickness.
  double k = -1;
  bend->GetKFactor(k);
  EXPECT_NEAR(k, std::log10(20 * 2.02 / 2) / 4, 1e-9);
  const double zone = (2.02 + k * 2) * QorPI / 2;
  EXPECT_NEAR(zone, 4.1982, 1e-4);
  QorBody* flat = Output(bends[1], 1);
  ASSERT_TRUE(flat);
  const QorMathBox box = flat->GetBoundingBox();
  EXPECT_NEAR(std::max({box.GetDx(), box.GetDy(), box.GetDz()}), 2 * 39.98 + zone, 1e-3);
  EXPECT_NEAR(flat->GetVolume(), (2 * 39.98 + zone) * 20 * 2 - 200, 1e-2);

  // The features' stores of pieces hold the part's pieces side by side: what the walls leave of the recognised
  // solid, the walls (less what the bend removes), the bend zone. Put together, each feature's are its
  // folded output. The unmerged folded views hold the walls and the bend zone only.
  for (const QorISpecObject_var& feature : {walls[1], walls[2], bends[1]}) {
    SCOPED_TRACE(feature->GetName().ToUtf8());
    QorBody* pieces = Pieces(feature);
    QorBody* chain = Output(feature, 0);
    ASSERT_TRUE(pieces && chain);
    const Assembled assembled = Assemble(pieces);
    EXPECT_NEAR(assembled.volume, chain->GetVolume(), 1e-6 * chain->GetVolume());
    EXPECT_EQ(assembled.solids, chain->GetNumberOfCells(3));
    EXPECT_EQ(assembled.faces, chain->GetNumberOfCells(2));
    EXPECT_EQ(assembled.edges, chain->GetNumberOfCells(1));
  }
  EXPECT_EQ(Pieces(bends[1])->GetNumberOfDomains(), 4);
  EXPECT_EQ(Output(walls[1], QorShmViewUnmergedFolded)->GetNumberOfDomains(), 1);
  EXPECT_EQ(Output(walls[2], QorShmViewUnmergedFolded)->GetNumberOfDomains(), 2);
  EXPECT_EQ(Output(bends[1], QorShmViewUnmergedFolded)->GetNumberOfDomains(), 3);

  // A second update finds the same walls, bend and cut-out through their stored faces and adds nothing.
  const Counts before = Count(recognize);
  const QorListValQorISpecObject_var members = Results(recognize, "QorIShmMember");
  const int containerMembers = MemberCount();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Rebuild(recognize);
    EXPECT_EQ(Update(), "");
    EXPECT_EQ(GeneratorError(recognize), "");
    const Counts after = Count(recognize);
    EXPECT_EQ(after.walls, before.walls);
    EXPECT_EQ(after.bends, before.bends);
    EXPECT_EQ(after.pockets, before.pockets);
    EXPECT_TRUE(SameList(Results(recognize, "QorIShmMember"), members));
    EXPECT_EQ(MemberCount(), containerMembers);
    EXPECT_NEAR(Radius(bends[1]), 2.02, 1e-9);
    ASSERT_TRUE(Output(bends[1], 0));
    EXPECT_NEAR(Output(bends[1], 0)->GetVolume(), foldedVolume, 1e-6);
  }
  // The part's radius changed: the recognised bend keeps its own.
  Parm(shePart, "BendRadius")->Valuate(0.006);
  Rebuild(recognize);
  EXPECT_EQ(Update(), "");
  EXPECT_NEAR(Radius(bends[1]), 2.02, 1e-9);
}

// What a face's naming nodes tell (QorShfTools::analyseFace): whether the element names it, whether a
// sheet-metal feature made it, whether it is a sheet's top or bottom. A face the element does not name is
// answered with every flag 0; an element without naming scope fails.
TEST_F(ShfRecognizeTest, AnalysedFaceTellsItsNamingItsMakerAndItsSide)
{
  PaddedL();
  ASSERT_EQ(Update(), "");
  QorISpecObject_var recognize = Recognize(UnderFirstPlate());
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var walls = Results(recognize, "QorIWall");
  ASSERT_GE(walls.Size(), 1);
  const QorISpecObject_var prismHolder = Component(walls[1], 0);
  QorBody* prism = QorMfGetResultBody(prismHolder);
  QorBody* solid = QorMfGetResultBody(last);
  ASSERT_TRUE(prism && solid);
  // A face of the body whose box passes the test.
  auto face = [](QorBody* iBody, const std::function<bool(QorFace*, const QorMathBox&)>& iPick) -> QorFace* {
    QorListPtrQorCell faces;
    iBody->GetAllCells(faces, 2);
    for (QorCell* f : faces)
      if (iPick(static_cast<QorFace*>(f), f->GetBoundingBox())) return static_cast<QorFace*>(f);
    return nullptr;
  };
  QorFace* sheet = face(prism, [](QorFace* f, const QorMathBox&) { return f->GetArea() > 500; });
  QorFace* edge = face(prism, [](QorFace* f, const QorMathBox&) { return f->GetArea() < 100; });
  QorFace* cap = face(solid, [](QorFace*, const QorMathBox& b) { return b.GetDy() < 1e-9 && std::fabs(b.GetHigh().GetY()) < 1e-9; });
  QorFace* under = face(solid, [](QorFace*, const QorMathBox& b) {
    return std::fabs(b.GetHigh().GetZ()) < 1e-9 && std::fabs(b.GetLow().GetZ()) < 1e-9 && b.GetDx() > 30;
  });
  ASSERT_TRUE(sheet && edge && cap && under);
  struct Case {
    const char* name;
    QorISpecObject_var element;
    QorFace* face;
    HRESULT result;
    unsigned char named, bySheetMetal, topBottom;
  } cases[] = {
      {"a wall's sheet face", prismHolder, sheet, S_OK, 1, 1, 1},
      {"a wall's edge face", prismHolder, edge, S_OK, 1, 1, 0},
      {"the pad's cap", last, cap, S_OK, 1, 0, 1},
      {"the pad's side", last, under, S_OK, 1, 0, 0},
      {"a face the element does not name", last, sheet, S_OK, 0, 0, 0},
      {"no face", prismHolder, nullptr, S_OK, 0, 0, 0},
      {"no naming scope", shePart, sheet, E_FAIL, 0, 0, 0},
      {"no element", QorISpecObject_var(), sheet, E_FAIL, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char named = 7, bySheetMetal = 7, topBottom = 7;
    EXPECT_EQ(QorShfTools::analyseFace(c.face, c.element, named, bySheetMetal, topBottom), c.result);
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(bySheetMetal, c.bySheetMetal);
    EXPECT_EQ(topBottom, c.topBottom);
  }
  // The folded part after each generated wall names no face after the recognised solid: its union dropped the
  // faces no sheet-metal feature made, so every face is named by a sheet-metal feature.
  for (int i = 1; i <= walls.Size(); ++i) {
    SCOPED_TRACE(i);
    const QorISpecObject_var folded = ResultOut(Component(walls[i], 0), QorShmViewFolded);
    QorBody* body = folded ? QorMfGetResultBody(folded) : nullptr;
    ASSERT_TRUE(body);
    QorListPtrQorCell faces;
    body->GetAllCells(faces, 2);
    int foreign = 0;
    for (QorCell* f : faces) {
      unsigned char named = 0, bySheetMetal = 0, topBottom = 0;
      EXPECT_EQ(QorShfTools::analyseFace(static_cast<QorFace*>(f), folded, named, bySheetMetal, topBottom), S_OK);
      if (!named || !bySheetMetal) ++foreign;
    }
    EXPECT_EQ(foreign, 0) << "of " << faces.Size() << " faces";
  }
}

TEST_F(ShfRecognizeTest, HoleFilledRemovesTheCutOutAndItsSketch)
{
  PaddedL();
  ASSERT_EQ(Update(), "");
  const QorISpecObject_var hole = last;
  QorISpecObject_var recognize = Recognize(UnderFirstPlate());
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(Count(recognize).pockets, 1);
  const QorListValQorISpecObject_var walls = Results(recognize, "QorIWall");
  const QorListValQorISpecObject_var bends = Results(recognize, "QorIBend");
  QorISpecObject_var sketch = QorIPrism_var(static_cast<QorBaseUnknown*>(Results(recognize, "QorIPocket")[1]))->GetSketch();
  ASSERT_TRUE(sketch);
  const std::string sketchName = sketch->GetName().ToUtf8();
  ASSERT_FALSE(sketchName.empty());
  ASSERT_TRUE(QorISpecObject_var(cont->FindMemberByName(sketchName.c_str()), QorAdopt));
  sketch = QorISpecObject_var();

  // The part-design pocket leaves the part: the recognised cut-out has no hole left to stand on.
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(hole))->Remove(), S_OK);
  Rebuild(recognize);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(GeneratorError(recognize), "");
  EXPECT_EQ(Count(recognize).pockets, 0);
  EXPECT_FALSE(QorISpecObject_var(cont->FindMemberByName(sketchName.c_str()), QorAdopt));
  // The walls and the bend stand as they were.
  EXPECT_TRUE(SameList(Results(recognize, "QorIWall"), walls));
  EXPECT_TRUE(SameList(Results(recognize, "QorIBend"), bends));
  ASSERT_TRUE(Output(bends[1], 1));
  EXPECT_NEAR(Output(bends[1], 1)->GetVolume(), (2 * 39.98 + (2.02 + std::log10(20.2) / 2) * QorPI / 2) * 40, 1e-2);
}

TEST_F(ShfRecognizeTest, NothingRecognisedGivesOneFallbackWallUnlessAWallComesBefore)
{
  // A block 10 thick read at the part's thickness 2, without a reference face: no wall.
  Pad([](QorISketch* s) {
    s->CreateLine(0, 0, 100, 0);
    s->CreateLine(100, 0, 100, 10);
    s->CreateLine(100, 10, 0, 10);
    s->CreateLine(0, 10, 0, 0);
  });
  ASSERT_EQ(Update(), "");
  QorISpecObject_var recognize = Recognize(QorISpecObject_var());
  Update();
  EXPECT_EQ(GeneratorError(recognize), "");
  EXPECT_NEAR(Parm(shePart, "Thickness")->GetValue(), 0.002, 1e-12);
  const Counts first = Count(recognize);
  EXPECT_EQ(first.all, 1);
  ASSERT_EQ(first.walls, 1);
  QorISpecObject_var fallback = Results(recognize, "QorIWall")[1];
  EXPECT_FALSE(Held(fallback, "RShapeFD"));
  // Again: still one.
  Rebuild(recognize);
  Update();
  EXPECT_EQ(Count(recognize).all, 1);

  // With a wall of the part before it, the recognition makes nothing.
  QorISpecObject_var sketch = ShfRectangleSketch(cont, QorMathPoint(0, 0, 50), QorMathDirection(1, 0, 0),
                                                 QorMathDirection(0, 1, 0), 100, 50);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var wall;
  ASSERT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
  QorISpecObject_var after = Recognize(QorISpecObject_var());
  Update();
  EXPECT_EQ(Count(after).all, 0);
}

TEST_F(ShfRecognizeTest, SolidWithNoFaceParallelToTheReferenceIsRefused)
{
  Wedge();
  ASSERT_EQ(Update(), "");
  const double wedge = Solid()->GetVolume();
  EXPECT_NEAR(wedge, 40 * 30 / 2 * 20, 1e-6);
  const std::string refused = "Build of Recognize : The Thickness Cannot Be Measured From The Reference Face.";

  // First recognition: the error stays on the feature, a fallback wall stands, the thickness is untouched.
  QorISpecObject_var slanted = SlantedFace();
  QorISpecObject_var recognize = Recognize(slanted);
  double measured = 7;
  QorIRecognizeGenerator_var(static_cast<QorBaseUnknown*>(Component(recognize, 0)))->GetComputedThickness(measured);
  EXPECT_EQ(measured, 7);
  EXPECT_EQ(Update(), refused);
  EXPECT_EQ(GeneratorError(recognize), refused);
  EXPECT_NEAR(Parm(shePart, "Thickness")->GetValue(), 0.002, 1e-12);
  EXPECT_EQ(Count(recognize).all, 1);

  // Read at a cap, the wedge is a plate 20 thick: one wall.
  QorISpecObject_var generator = Component(recognize, 0);
  QorShmAttr(generator, "ReferenceRFace")->SetSpecObject(FrontCap(), 0, 0, 0);
  Rebuild(recognize);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(GeneratorError(recognize), "");
  EXPECT_NEAR(Parm(shePart, "Thickness")->GetValue(), 0.02, 1e-12);
  const QorListValQorISpecObject_var walls = Results(recognize, "QorIShmMember");
  ASSERT_EQ(walls.Size(), 1);
  EXPECT_TRUE(Held(walls[1], "RShapeFD"));
  const int bodies = BodyCount();

  // Back on the slanted face: refused, the part keeps what it had and no body of the run stays.
  QorShmAttr(generator, "ReferenceRFace")->SetSpecObject(slanted, 0, 0, 0);
  Rebuild(recognize);
  EXPECT_EQ(Update(), refused);
  EXPECT_EQ(GeneratorError(recognize), refused);
  EXPECT_TRUE(SameList(Results(recognize, "QorIShmMember"), walls));
  EXPECT_NEAR(Parm(shePart, "Thickness")->GetValue(), 0.02, 1e-12);
  EXPECT_EQ(BodyCount(), bodies);
  EXPECT_NEAR(Solid()->GetVolume(), wedge, 1e-6);
}

TEST_F(ShfRecognizeTest, SavedRecognitionLoadsAndUpdatesToTheSameFeatures)
{
  TempDir dir;
  PaddedL();
  ASSERT_EQ(Update(), "");
  QorISpecObject_var recognize = Recognize(UnderFirstPlate());
  ASSERT_EQ(Update(), "");
  const Counts made = Count(recognize);
  ASSERT_EQ(made.bends, 1);
  const double volume = Output(Results(recognize, "QorIBend")[1], 0)->GetVolume();
  std::vector<std::string> names;
  for (const QorISpecObject_var& m : Results(recognize, "QorIShmMember")) names.push_back(m->GetName().ToUtf8());
  const std::string name = recognize->GetName().ToUtf8();
  const std::string path = dir.File("Recognized.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  recognize = shePart = QorISpecObject_var();
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  recognize = QorISpecObject_var(cont->FindMemberByName(name.c_str()), QorAdopt);
  ASSERT_TRUE(recognize);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const Counts now = Count(recognize);
    EXPECT_EQ(now.walls, made.walls);
    EXPECT_EQ(now.bends, made.bends);
    EXPECT_EQ(now.pockets, made.pockets);
    std::vector<std::string> loaded;
    for (const QorISpecObject_var& m : Results(recognize, "QorIShmMember")) loaded.push_back(m->GetName().ToUtf8());
    EXPECT_EQ(loaded, names);
    ASSERT_EQ(now.bends, 1);
    ASSERT_TRUE(Output(Results(recognize, "QorIBend")[1], 0));
    EXPECT_NEAR(Output(Results(recognize, "QorIBend")[1], 0)->GetVolume(), volume, 1e-6);
    Rebuild(recognize);
    EXPECT_EQ(Update(), "");
    EXPECT_EQ(GeneratorError(recognize), "");
  }
}
