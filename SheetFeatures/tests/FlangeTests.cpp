// Swept flanges on real walls: the profile generator's points and its sketch drawn on the guide edge,
// with the tags that keep the drawn elements' names from one build to the next.
#include "ShfPartGeometry.h"
#include "ShfTestFixture.h"

#include "QorIFlange.h"
#include "QorIWall.h"
#include "QorShfDefs.h"
#include "QorIFlangeSketchGenerator.h"
#include "QorIShmComponent.h"
#include "QorIShmFeature.h"
#include "QorIShmMapListTransfo.h"
#include "QorIShmManageView.h"
#include "QorIShmMapRequirements.h"
#include "QorIShmMember.h"
#include "QorISheetMetalParameters.h"
#include "QorIShmShapeFeatureBody.h"
#include "QorShfFlangeProfile.h"
#include "QorShmTraces.h"

#include "QorGeometricObjects/QorBody.h"
#include "QorGeometricObjects/QorCell.h"
#include "QorGeometricObjects/QorDomain.h"
#include "QorGeometricObjects/QorGeoFactory.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorMechanicalModeler/QorMfCCP.h"
#include "QorMechanicalModeler/QorMfCellMatch.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorMechanicalModeler/QorMfShapeFeature.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorPrtTestSketches.h"
#include "QorSketcherInterfaces/QorSketcher.h"
#include "QorTopologicalOperators/QorBooleanOperators.h"

#include "QorTestSupport.h"

#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
struct ProfileCase {
  const char* name;
  int kind;
  double angle;
  bool drawn, arc;
  double pm[2], p1[2], p2[2];
};

TEST(FlangeProfilePoints, KindsOfProfileWithRadius1AndLength4)
{
  const double s = std::sqrt(0.5);
  const ProfileCase cases[] = {
      {"flange 90", 1, 90, true, true, {s, 1 - s}, {1, 1}, {1, 5}},
      {"flange 180", 1, 180, true, false, {0, 0}, {1, 0}, {5, 0}},
      {"flange 45", 1, 45, true, true, {std::cos(M_PI / 8), 1 - std::sin(M_PI / 8)}, {s, 1 + s}, {s - 4 * s, 1 + s + 4 * s}},
      {"hem", 2, 90, true, true, {1, 1}, {0, 2}, {-4, 2}},
      {"tear drop", 3, 90, true, true, {1, 1}, {-0.4705882, 1.8823529}, {-4, 0}},
      {"user flange", 4, 90, false, false, {0, 0}, {0, 0}, {0, 0}},
      {"unknown kind", 7, 90, false, false, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    QorShfFlangeProfile p;
    ASSERT_EQ(QorShfFlangeProfilePoints(c.kind, 1.0, 4.0, c.angle, p), c.drawn ? 1 : 0);
    if (!c.drawn) continue;
    EXPECT_EQ(p.arc, c.arc);
    EXPECT_NEAR(p.p0[0], 0, 1e-7);
    EXPECT_NEAR(p.p0[1], 0, 1e-7);
    if (c.arc) {
      EXPECT_NEAR(p.pm[0], c.pm[0], 1e-7);
      EXPECT_NEAR(p.pm[1], c.pm[1], 1e-7);
      // Every arc lies on the circle of radius 1 centred at (0, 1).
      for (const double* q : {p.pm, p.p1}) EXPECT_NEAR(std::hypot(q[0], q[1] - 1), 1.0, 1e-9);
    }
    EXPECT_NEAR(p.p1[0], c.p1[0], 1e-7);
    EXPECT_NEAR(p.p1[1], c.p1[1], 1e-7);
    EXPECT_NEAR(p.p2[0], c.p2[0], 1e-7);
    EXPECT_NEAR(p.p2[1], c.p2[1], 1e-7);
    // The leg is 4 long.
    EXPECT_NEAR(std::hypot(p.p2[0] - p.p1[0], p.p2[1] - p.p1[1]), 4.0, 1e-9);
  }
  // The tear drop's turn past the half circle.
  EXPECT_NEAR(2 * std::atan(0.25) / M_PI * 180, 28.0725, 1e-4);
}

class ShfFlangeTest : public ShfPartTest {
protected:
  void SetUp() override
  {
    ShfPartTest::SetUp();
    shePart = MakeShePart();
  }
  QorISpecObject_var Wall(double x0, double y0, double w, double h)
  {
    QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), x0, y0, w, h, 0.0);
    EXPECT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
    QorISpecObject_var wall;
    EXPECT_EQ(factory->CreateWall(part, sketch, wall, 0), 1);
    return wall;
  }
  // The flat pattern after a flange on a 100 long edge: a strip `length` long and t thick.
  void ExpectFlatStrip(const QorISpecObject_var& flange, double length, double t)
  {
    QorBody* flat = Result(flange, QorShmViewFlat);
    ASSERT_TRUE(flat);
    QorMathBox box;
    flat->GetBoundingBox(box);
    EXPECT_NEAR(box.GetDy(), length, 1e-3);
    EXPECT_NEAR(box.GetLow().GetZ(), 0, 1e-3);
    EXPECT_NEAR(box.GetHigh().GetZ(), t, 1e-3);
    EXPECT_NEAR(flat->GetVolume(), 100 * t * length, 0.05);
    ShfPartTest::ExpectPiecesAssembleTo(Result(flange, QorShmViewUnmergedFlat), flat);
  }
  // Removes features from the part, in the order given.
  static void RemoveFeatures(std::initializer_list<QorISpecObject_var> features)
  {
    for (const QorISpecObject_var& f : features)
      QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(f))->Remove();
  }
  // The part's folded solid after a feature.
  static QorBody* Output(const QorISpecObject_var& iFeature) { return Result(iFeature, QorShmViewFolded); }
  // The result of a view after a feature (the flat-pattern component's for the flat views).
  static QorBody* Result(const QorISpecObject_var& iFeature, int iView)
  {
    QorISpecObject_var out = ResultOut(Component(iFeature, iView == QorShmViewFolded ? 0 : 1), iView);
    return out && QorMfGetResultBodies(out).Size() == 1 ? QorMfGetResultBody(out) : nullptr;
  }
  // An edge feature of the body's edge from (x0, y, z) to (x1, y, z).
  QorISpecObject_var EdgeAlongX(QorBody* iBody, double x0, double x1, double y, double z)
  {
    QorListPtrQorCell edges;
    iBody->GetAllCells(edges, 1);
    for (QorCell* e : edges) {
      QorMathBox box;
      e->GetBoundingBox(box);
      if (std::fabs(box.GetLow().GetX() - x0) < 1e-6 && std::fabs(box.GetHigh().GetX() - x1) < 1e-6 &&
          std::fabs(box.GetLow().GetY() - y) < 1e-6 && std::fabs(box.GetHigh().GetY() - y) < 1e-6 &&
          std::fabs(box.GetLow().GetZ() - z) < 1e-6 && std::fabs(box.GetHigh().GetZ() - z) < 1e-6) {
        QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, e, iBody)));
        return access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
      }
    }
    return QorISpecObject_var();
  }
  // A generator of the kind with its flange on the guide edge.
  QorIFlangeSketchGenerator_var Generator(int iKind, const QorISpecObject_var& iGuide, QorISpecObject_var& oFlange)
  {
    return SquareFlange(iKind, iGuide, oFlange);
  }
  static void Build(const QorIFlangeSketchGenerator_var& iGenerator)
  {
    QorISpecObject_var(static_cast<QorBaseUnknown*>(iGenerator))->Build();
  }
  static QorISpecObject_var Profile(const QorIFlangeSketchGenerator_var& iGenerator)
  {
    QorISpecObject_var sketch;
    iGenerator->GetSketchGeneratorProfile(sketch);
    return sketch;
  }
  // The sketch's curves as (type, start, end) in its coordinates, and its tags.
  static std::vector<std::vector<double>> Curves(const QorISpecObject_var& iSketch)
  {
    QorListValQorBaseUnknown_var curves;
    QorISketch_var(static_cast<QorBaseUnknown*>(iSketch))->GetGeometry("QorI2DCurve", curves);
    std::vector<std::vector<double>> r;
    for (int i = 1; i <= curves.Size(); ++i) {
      QorI2DCurve_var c(curves[i]);
      double u0, v0, u1, v1;
      c->GetStartPoint()->GetCoordinates(u0, v0);
      c->GetEndPoint()->GetCoordinates(u1, v1);
      r.push_back({QorI2DCircle_var(curves[i]) ? 1.0 : 0.0, u0, v0, u1, v1});
    }
    return r;
  }
  static int Tag(const QorISpecObject_var& iSketch, const char* iKey)
  {
    QorISpecAttribute_var a = QorShmAttr(iSketch, iKey);
    return a && a->IsValuated() ? a->GetInteger(0) : -1;
  }
  // The report identifiers of the sketch's elements.
  static std::vector<int> Identifiers(const QorISpecObject_var& iSketch, const char* iInterface)
  {
    QorListValQorBaseUnknown_var elements;
    QorISketch_var(static_cast<QorBaseUnknown*>(iSketch))->GetGeometry(iInterface, elements);
    std::vector<int> r;
    for (int i = 1; i <= elements.Size(); ++i) {
      QorRawCollint ids;
      QorI2DGeomReport_var(elements[i])->GetIdentifiers(ids);
      r.push_back(ids.Size() ? ids[1] : 0);
    }
    std::sort(r.begin(), r.end());
    return r;
  }

  // Sets a sheet-metal parameter (mm), its formula off.
  void SetParameter(const char* iName, double iValue)
  {
    QorIRweParm_var parm = Parm(shePart, iName);
    for (auto& relation : parm->ListRelations(QorRweRelationsOutput)) relation->Deactivate();
    QorIParmAsStored_var(static_cast<QorBaseUnknown*>(parm))->SetStoredValue(iValue);
  }
  // A t 1, R 5 part (K-factor 0.5) with a 100 x 60 wall and a flange of the kind on its edge along x at y 0.
  QorIFlange_var FlangeOnWall(int iKind, QorISpecObject_var& oWall, QorISpecObject_var& oFlange)
  {
    SetParameter("Thickness", 1.0);
    SetParameter("BendRadius", 5.0);
    oWall = Wall(0, 0, 100, 60);
    EXPECT_EQ(Update(), "");
    QorISpecObject_var guide = Output(oWall) ? EdgeAlongX(Output(oWall), 0, 100, 0, 1) : QorISpecObject_var();
    if (!guide && Output(oWall)) {
      QorMathBox box;
      Output(oWall)->GetBoundingBox(box);
      ADD_FAILURE() << box.GetLow().GetZ() << " " << box.GetHigh().GetZ() << " " << Stored(shePart, "Thickness");
    }
    EXPECT_TRUE(guide);
    Generator(iKind, guide, oFlange);
    return QorIFlange_var(static_cast<QorBaseUnknown*>(oFlange));
  }
  // The part unfolded (updated).
  void Unfold()
  {
    QorIShmManageView_var view(static_cast<QorBaseUnknown*>(part));
    ASSERT_TRUE(view && view->SwapView());
    ASSERT_EQ(Update(), "");
  }
  // A cut-out of a w x h rectangle at (x, y) in the plane at height z, made in the part's current view (not
  // updated).
  void CutOut(double iX, double iY, double iW, double iH, QorISpecObject_var& oPocket, double iZ = 0.0)
  {
    QorISpecObject_var rect = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), iX, iY, iW, iH, iZ);
    QorISketch_var(static_cast<QorBaseUnknown*>(rect))->CloseEdition(0);
    ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(rect))->Insert(QorISpecObject_var()), S_OK);
    ASSERT_EQ(factory->CreatePocket(part, rect, oPocket, 0), 1);
  }
  // A cut-out's result in a view (its first body).
  static QorBody* CutOutResult(const QorISpecObject_var& iPocket, QorShmViewKind iView)
  {
    QorISpecObject_var out;
    QorIShmShapeFeatureBody_var(static_cast<QorBaseUnknown*>(iPocket))->GetExistingResultOUT(iView, out);
    return out ? QorMfGetResultBody(out) : nullptr;
  }

  QorISpecObject_var shePart;
};

TEST_F(ShfFlangeTest, ProfileIsDrawnSquareToTheGuideAtItsMiddleAndKeepsItsTags)
{
  QorISpecObject_var wall = Wall(0, 0, 100, 60);
  ASSERT_EQ(Update(), "");
  QorBody* body = Output(wall);
  ASSERT_TRUE(body);
  QorISpecObject_var guide = EdgeAlongX(body, 0, 100, 0, 2);
  ASSERT_TRUE(guide);
  QorISpecObject_var flange;
  QorIFlangeSketchGenerator_var generator = Generator(1, guide, flange);
  ASSERT_TRUE(generator);
  QorListValQorISpecObject_var guides;
  generator->GetListGuideCurve(guides);
  ASSERT_EQ(guides.Size(), 1);
  QorISpecObject_var support;
  generator->GetSupport(support);
  ASSERT_TRUE(support) << "the generator reaches the flange's input result";

  Build(generator);
  QorISpecObject_var sketch = Profile(generator);
  ASSERT_TRUE(QorISketch_var(static_cast<QorBaseUnknown*>(sketch)));
  EXPECT_EQ(QorISpecObject_var(sketch->GetFather(), QorAdopt), QorISpecObject_var(static_cast<QorBaseUnknown*>(generator)));
  // The plane: at the middle of the guide, its first axis away from the wall (-y), its second away from
  // the wall's face the edge bounds (+z).
  QorMathPoint o;
  QorMathDirection h, v;
  QorISketch_var(static_cast<QorBaseUnknown*>(sketch))->GetAbsoluteAxis(o, h, v);
  EXPECT_NEAR(o.DistanceTo(QorMathPoint(50, 0, 2)), 0, 1e-9);
  EXPECT_NEAR(h.GetY(), -1, 1e-9);
  EXPECT_NEAR(v.GetZ(), 1, 1e-9);
  // A quarter arc from the guide and a leg of 4 along +v.
  auto curves = Curves(sketch);
  ASSERT_EQ(curves.size(), 2u);
  int arcs = 0;
  for (auto& c : curves) {
    if (c[0] == 1.0) {
      ++arcs;
      EXPECT_NEAR(std::min(std::hypot(c[1], c[2]), std::hypot(c[3], c[4])), 0, 1e-9);
    } else {
      EXPECT_NEAR(c[1], 1, 1e-9);
      EXPECT_NEAR(c[2], 5, 1e-9);
      EXPECT_NEAR(c[3], 1, 1e-9);
      EXPECT_NEAR(c[4], 1, 1e-9);
    }
  }
  EXPECT_EQ(arcs, 1);
  std::map<std::string, int> tags;
  for (const char* key : {"Line", "Cercle", "Point1", "Point2"}) {
    tags[key] = Tag(sketch, key);
    EXPECT_GT(tags[key], 0) << key;
  }

  // From 90 to 45: the same sketch, new curves that carry the recorded tags.
  generator->SetSketchGeneratorAngle(45.0);
  Build(generator);
  EXPECT_EQ(Profile(generator), sketch);
  curves = Curves(sketch);
  ASSERT_EQ(curves.size(), 2u);
  for (auto& c : curves)
    if (c[0] == 0.0) {
      EXPECT_NEAR(std::hypot(c[1] - c[3], c[2] - c[4]), 4.0, 1e-9);
    }
  for (auto& [key, tag] : tags) EXPECT_EQ(Tag(sketch, key.c_str()), tag) << key;
  EXPECT_EQ(Identifiers(sketch, "QorI2DCurve"), (std::vector<int>{std::min(tags["Line"], tags["Cercle"]),
                                                                   std::max(tags["Line"], tags["Cercle"])}));

  // At 180 two collinear lines, the bend line under a key of its own; back at 90 the arc takes its tag
  // again and the bend line's tag is not given to the leg.
  generator->SetSketchGeneratorAngle(180.0);
  Build(generator);
  curves = Curves(sketch);
  ASSERT_EQ(curves.size(), 2u);
  for (auto& c : curves) {
    EXPECT_EQ(c[0], 0.0);
    EXPECT_NEAR(c[2], 0, 1e-9);
    EXPECT_NEAR(c[4], 0, 1e-9);
  }
  const int bendLine = Tag(sketch, "BendLine");
  EXPECT_GT(bendLine, 0);
  EXPECT_NE(bendLine, tags["Line"]);
  EXPECT_EQ(Tag(sketch, "Line"), tags["Line"]);
  generator->SetSketchGeneratorAngle(90.0);
  Build(generator);
  for (auto& [key, tag] : tags) EXPECT_EQ(Tag(sketch, key.c_str()), tag) << key;
}

TEST_F(ShfFlangeTest, UserAndUnknownKindsDrawNothingAndAMissingGuideIsAnUpdateError)
{
  QorISpecObject_var wall = Wall(0, 0, 100, 60);
  ASSERT_EQ(Update(), "");
  QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, 2);
  ASSERT_TRUE(guide);
  for (int kind : {4, 0, 9}) {
    SCOPED_TRACE(kind);
    QorISpecObject_var flange;
    QorIFlangeSketchGenerator_var generator = Generator(kind, guide, flange);
    Build(generator);
    EXPECT_FALSE(QorISketch_var(static_cast<QorBaseUnknown*>(Profile(generator))));
  }
  // A user profile is kept as set, its curves untouched.
  QorISpecObject_var flange;
  QorIFlangeSketchGenerator_var user = Generator(4, guide, flange);
  QorISpecObject_var mine = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 5, 5, 0.0);
  user->SetSketchGeneratorProfile(mine);
  Build(user);
  EXPECT_EQ(Profile(user), mine);
  EXPECT_EQ(Curves(mine).size(), 4u);

  // Without a guide, the build reports the update error and draws no sketch.
  QorISpecObject_var bare;
  QorIFlangeSketchGenerator_var generator = Generator(1, QorISpecObject_var(), bare);
  std::string diagnostic;
  try {
    Build(generator);
  } catch (QorMfErrUpdate* e) {
    diagnostic = e->GetDiagnostic().ToUtf8();
    e->Flush();
  }
  EXPECT_EQ(diagnostic, "Build of Flange Profile : no guide edge.");
  EXPECT_FALSE(QorISketch_var(static_cast<QorBaseUnknown*>(Profile(generator))));
}

// The folded part after the flange is the wall's and the flange's pieces put together when read: the flange's
// build unites nothing with the part, and reading the part changes nothing of the document.
TEST_F(ShfFlangeTest, FlangeIsTheProfileSweptWithTheThicknessAndPutTogetherWithTheWall)
{
  QorISpecObject_var wall, feature;
  QorIFlange_var flange = FlangeOnWall(1, wall, feature);
  ASSERT_TRUE(flange);
  EXPECT_EQ(flange->CheckGuideCurves(), 0);
  double k = -1;
  EXPECT_EQ(flange->GetSweepDirection(k), 0);  // nothing before the first build
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(flange->CheckProfile(), 0);
  QorBody* sheet = QorMfGetResultBody(Component(feature, QorShmViewFolded));
  ASSERT_TRUE(sheet);
  // A quarter ring of radii 1 and 2 and a 4 x 1 leg, 100 long.
  EXPECT_NEAR(sheet->GetVolume(), 635.62, 0.01);
  const QorISpecObject_var partOut = ResultOut(Component(feature, 0), QorShmViewFolded);
  EXPECT_TRUE(QorMfIsMadeWhenRead(partOut));
  const unsigned long long changes = doc->GetChangeCount();
  QorBody* part = Result(feature, QorShmViewFolded);
  ASSERT_TRUE(part);
  EXPECT_NEAR(part->GetVolume(), 6000 + 635.62, 0.01);
  EXPECT_TRUE(QorMfIsOrderedByIdentity(partOut));
  EXPECT_EQ(doc->GetChangeCount(), changes);
  QorMathDirection sweep;
  EXPECT_EQ(flange->GetSweepDirectionAndKFactor(sweep, k), 1);
  EXPECT_NEAR(k, 0.5, 1e-12);
  QorISpecAttribute_var dir = QorShmAttr(feature, "StrDirSweep");
  ASSERT_TRUE(dir);
  // A longer leg: the flange is built again, the list of reals replaced.
  QorISpecObject_var generator;
  flange->GetProfileSketch(generator);
  ASSERT_TRUE(QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(generator)));
  QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(generator))->SetSketchGeneratorLength(5.0);
  ASSERT_EQ(Update(), "");
  sheet = QorMfGetResultBody(Component(feature, QorShmViewFolded));
  ASSERT_TRUE(sheet);
  EXPECT_NEAR(sheet->GetVolume(), 735.62, 0.01);
  std::unique_ptr<QorListValdouble> values(dir->GetListDouble());
  ASSERT_TRUE(values);
  EXPECT_EQ(values->Size(), 4);
  int side = 0;
  flange->GetOrientThickFlange(side);
  EXPECT_TRUE(side == 1 || side == -1) << side;
}

// A wall's or a flange's piece that cannot be put together with the others (its unmerged folded view holds a
// sheet where its pieces stood): reading the folded part after it finds no solid, and the feature carries its
// kind's union failure.
TEST_F(ShfFlangeTest, PiecesThatCannotBePutTogetherGiveTheUnionFailureOfTheirKind)
{
  struct Case {
    const char* kind;
    const char* text;
  } cases[] = {{"wall", "Build of Wall Folded : Topological Problem In Union."},
               {"flange", "Build of Flange Folded : Topological Problem In Union."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    QorISpecObject_var wall, feature;
    ASSERT_TRUE(FlangeOnWall(1, wall, feature));
    if (std::string(c.kind) == "wall") feature = Wall(0, 60, 100, 40);
    ASSERT_EQ(Update(), "");
    ShfPartGeometry geometry(QorMfGetGeoFactory(static_cast<QorBaseUnknown*>(part)));
    ASSERT_TRUE(PiecesReplacedBy(feature, geometry.Rect(0, 0, 10, 10)));
    EXPECT_EQ(ErrorOf(feature), "");
    EXPECT_EQ(Result(feature, QorShmViewFolded), nullptr);
    EXPECT_EQ(ErrorOf(feature), c.text);
    TearDown();
  }
}

// A flange on a part that no sheet-metal feature made (a pad 1 thick): the part has no pieces, so the flange's
// sheet is united with the part before it, the union its folded view. The flange adds nothing to the pieces:
// its unmerged folded view stays empty (a wall after it takes the whole part as a piece) and its flattened
// views hold nothing, no wall laying the pad flat.
TEST_F(ShfFlangeTest, AFlangeOnAPartWithoutPiecesIsUnitedWithIt)
{
  SetParameter("Thickness", 1.0);
  SetParameter("BendRadius", 5.0);
  QorISpecObject_var sketch = QorPrtTestRectangle(static_cast<QorBaseUnknown*>(cont), 0, 0, 100, 60, 0.0);
  QorISketch_var(static_cast<QorBaseUnknown*>(sketch))->CloseEdition(0);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(sketch))->Insert(QorISpecObject_var()), S_OK);
  QorISpecObject_var pad = QorIPrtFactory_var(static_cast<QorBaseUnknown*>(cont))->CreatePad(sketch, 1, 0);
  ASSERT_TRUE(pad);
  ASSERT_EQ(QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(pad))->Insert(QorISpecObject_var()), S_OK);
  ASSERT_EQ(Update(), "");
  QorBody* solid = QorMfGetResultBody(pad);
  ASSERT_TRUE(solid);
  QorISpecObject_var guide = EdgeAlongX(solid, 0, 100, 0, 1);
  if (!guide) guide = EdgeAlongX(solid, 0, 100, 0, -1);
  ASSERT_TRUE(guide);
  QorISpecObject_var flange;
  Generator(1, guide, flange);
  ASSERT_TRUE(flange);
  EXPECT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(flange), "");
  QorBody* sheet = QorMfGetResultBody(Component(flange, QorShmViewFolded));
  ASSERT_TRUE(sheet);
  QorBody* part = Output(flange);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetNumberOfDomains(), 1);
  EXPECT_NEAR(part->GetVolume(), 6000 + sheet->GetVolume(), 1e-6);
  EXPECT_GT(sheet->GetVolume(), 100.0);
  for (int view : {QorShmViewUnmergedFolded, QorShmViewUnmergedFlat, QorShmViewFlat}) {
    SCOPED_TRACE(view);
    QorBody* body = Result(flange, view);
    EXPECT_TRUE(!body || body->GetNumberOfDomains() == 0);
  }
}

TEST_F(ShfFlangeTest, FlatFlangeExtendsTheWallByTheDevelopedProfile)
{
  QorISpecObject_var wall, feature;
  QorIFlange_var flange = FlangeOnWall(1, wall, feature);
  ASSERT_TRUE(flange);
  ASSERT_EQ(Update(), "");
  QorIShmMapListTransfo_var list;
  flange->GetListTransfo(list);
  QorIShmMapListTransfo_var again;
  flange->GetListTransfo(again);
  EXPECT_EQ(list, again);
  const int first = TransformationCount(list);
  EXPECT_GT(first, 0);
  QorBody* flat = Result(feature, QorShmViewFlat);
  ASSERT_TRUE(flat);
  QorMathBox box;
  flat->GetBoundingBox(box);
  // The neutral fibre of the quarter bend (radius 1 + 0.5 x 1) and the 4 long leg.
  const double developed = 1.5 * M_PI / 2 + 4;
  EXPECT_NEAR(developed, 6.3562, 1e-4);
  EXPECT_NEAR(box.GetDy(), 60 + developed, 1e-3);
  EXPECT_NEAR(box.GetDx(), 100, 1e-6);
  // The flat flange carries on the wall's slab.
  EXPECT_NEAR(box.GetLow().GetZ(), 0, 1e-3);
  EXPECT_NEAR(box.GetDz(), 1, 1e-3);
  EXPECT_NEAR(flat->GetVolume(), 100 * (60 + developed), 0.05);
  // The unmerged flattened view holds the wall and the flat flange, which together make the flat part.
  ASSERT_TRUE(Result(feature, QorShmViewUnmergedFlat));
  EXPECT_EQ(Result(feature, QorShmViewUnmergedFlat)->GetNumberOfDomains(), 2);
  ExpectPiecesAssembleTo(Result(feature, QorShmViewUnmergedFlat), flat);
  // Built again, the flange holds the transformations of that build only.
  QorISpecObject_var generator;
  flange->GetProfileSketch(generator);
  QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(generator))->SetSketchGeneratorLength(5.0);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(TransformationCount(list), first);
  ASSERT_TRUE(Result(feature, QorShmViewFlat));
  Result(feature, QorShmViewFlat)->GetBoundingBox(box);
  EXPECT_NEAR(box.GetDy(), 60 + developed + 1, 1e-3);
  ExpectPiecesAssembleTo(Result(feature, QorShmViewUnmergedFlat), Result(feature, QorShmViewFlat));
}
// An edge feature of the body's edge between two points (either way round).
QorISpecObject_var EdgeBetween(const QorIContainer_var& iContainer, QorBody* iBody, const QorMathPoint& a,
                               const QorMathPoint& b)
{
  QorListPtrQorCell edges;
  if (iBody) iBody->GetAllCells(edges, 1);
  for (QorCell* e : edges) {
    auto* edge = dynamic_cast<QorEdge*>(e);
    QorPoint* p0 = edge && edge->GetStartVertex() ? edge->GetStartVertex()->GetPoint() : nullptr;
    QorPoint* p1 = edge && edge->GetEndVertex() ? edge->GetEndVertex()->GetPoint() : nullptr;
    if (!p0 || !p1) continue;
    const QorMathPoint s = p0->GetMathPoint(), t = p1->GetMathPoint();
    if ((s.DistanceTo(a) < 1e-6 && t.DistanceTo(b) < 1e-6) || (s.DistanceTo(b) < 1e-6 && t.DistanceTo(a) < 1e-6)) {
      QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(iContainer, e, iBody)));
      return access ? access->Featurize(MfPermanentBody) : QorISpecObject_var();
    }
  }
  return QorISpecObject_var();
}

// The unfolding's questions, asked of the flange and of its components: one piece that moves unless it is the
// part's reference, with the sheet faces its folded solid names and no bend data.
TEST_F(ShfFlangeTest, TheFlangeAndItsComponentsAnswerTheUnfoldingAsOnePiece)
{
  QorISpecObject_var wall, feature;
  ASSERT_TRUE(FlangeOnWall(1, wall, feature));
  ASSERT_EQ(Update(), "");
  QorIShmMapListTransfo_var own;
  QorIFlange_var(static_cast<QorBaseUnknown*>(feature))->GetListTransfo(own);
  ASSERT_TRUE(own);
  for (const QorISpecObject_var& asked : {feature, Component(feature, QorShmViewFolded), Component(feature, 1)}) {
    ASSERT_TRUE(asked);
    SCOPED_TRACE(asked->GetType().ToUtf8());
    QorIShmMapRequirements_var requirements(static_cast<QorBaseUnknown*>(asked));
    ASSERT_TRUE(requirements);
    QorISpecObject_var part;
    EXPECT_EQ(QorIFlange_var(static_cast<QorBaseUnknown*>(asked))->GetShePart(part), 1);
    EXPECT_TRUE(part == shePart);
    QorIShmMapListTransfo_var list;
    EXPECT_EQ(requirements->GetListTransfo(list), 1);
    EXPECT_TRUE(list == own);
    int type = 0;
    EXPECT_EQ(requirements->GetTransfoType(type), 1);
    EXPECT_EQ(type, 2);
    QorListPtrQorFace top, bottom;
    EXPECT_EQ(requirements->GetTopFaces(top), 1);
    EXPECT_EQ(requirements->GetBottomFaces(bottom), 1);
    ExpectNoBendAnswers(asked);
  }
  // Made the part's reference, the flange stays in place.
  QorISheetMetalParameters_var(static_cast<QorBaseUnknown*>(shePart))->SetReferenceFeature(feature);
  int type = 0;
  QorIShmMapRequirements_var(static_cast<QorBaseUnknown*>(Component(feature, 1)))->GetTransfoType(type);
  EXPECT_EQ(type, 1);
}

TEST_F(ShfFlangeTest, ChecksOfGuidesAndProfileGiveTheirCodes)
{
  SetParameter("Thickness", 1.0);
  QorISpecObject_var wall = Wall(0, 0, 100, 60);
  ASSERT_EQ(Update(), "");
  QorBody* body = Output(wall);
  ASSERT_TRUE(body);
  auto edge = [&](QorMathPoint a, QorMathPoint b) { return EdgeBetween(cont, body, a, b); };
  const QorISpecObject_var front = edge({0, 0, 1}, {100, 0, 1}), back = edge({0, 60, 1}, {100, 60, 1}),
                           side = edge({100, 0, 1}, {100, 60, 1}), across = edge({100, 0, 0}, {100, 0, 1});
  ASSERT_TRUE(front && back && side && across);
  // Profiles in the plane square to the front edge at its middle (u away from the wall, v up).
  auto profile = [&](double u1, double v1, double u2, double v2) {
    return DrawSketch(QorMathPoint(50, 0, 1), QorMathDirection(0, -1, 0), QorMathDirection(0, 0, 1),
                      [&](QorISketch* s) { s->CreateLine(u1, v1, u2, v2); });
  };
  // A sketch edge is no edge of the part's solid.
  QorISpecObject_var loose = profile(0, 0, 5, 0);
  QorListValQorBaseUnknown_var looseBodies = QorMfGetResultBodies(loose);
  QorBody* looseBody = looseBodies.Size() ? dynamic_cast<QorBody*>(looseBodies[1].Ptr()) : nullptr;
  QorListPtrQorCell looseEdges;
  if (looseBody) looseBody->GetAllCells(looseEdges, 1);
  ASSERT_GT(looseEdges.Size(), 0);
  QorIFeaturize_var looseAccess(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, looseEdges[1], looseBody)));
  const QorISpecObject_var notOfThePart = looseAccess ? looseAccess->Featurize(MfPermanentBody) : QorISpecObject_var();
  ASSERT_TRUE(notOfThePart);

  const struct {
    const char* name;
    std::vector<QorISpecObject_var> guides;
    QorISpecObject_var profile;
    int guideCode, profileCode;
  } cases[] = {
      {"valid", {front}, profile(0, 0, 5, 0), 0, 0},
      {"no guide", {}, profile(0, 0, 5, 0), 9, 9},
      {"no guide, no profile", {}, QorISpecObject_var(), 9, 8},
      {"no profile", {front}, QorISpecObject_var(), 0, 8},
      {"guides not of the part", {notOfThePart}, profile(0, 0, 5, 0), 16, 16},
      {"guide across the thickness", {across}, profile(0, 0, 5, 0), 28, 28},
      {"guide across the thickness after a top edge", {front, across}, profile(0, 0, 5, 0), 28, 28},
      {"two chains", {front, back}, profile(0, 0, 5, 0), 11, 0},
      {"corner between guides", {front, side}, profile(0, 0, 5, 0), 10, 0},
      {"profile off the guide", {front}, profile(10, 10, 20, 10), 0, 13},
      {"profile leaving the face", {front}, profile(0, 0, 3, 3), 0, 12},
      {"profile ending on the guide", {front}, profile(5, 0, 0, 0), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QorISpecObject_var feature;
    ASSERT_EQ(factory->CreateFlange(part, c.profile, QorISpecObject_var(), feature), 1);
    QorIFlange_var flange(static_cast<QorBaseUnknown*>(feature));
    for (const QorISpecObject_var& g : c.guides) flange->AddGuideCurve(g);
    EXPECT_EQ(flange->CheckGuideCurves(), c.guideCode);
    EXPECT_EQ(flange->CheckProfile(), c.profileCode);
    QorListValQorISpecObject_var supports;
    EXPECT_EQ(flange->GetGuideEdges(supports), c.guides.empty() ? 0 : 1);
    if (c.guides.empty()) {
      EXPECT_EQ(supports.Size(), 0);
    }
    // Out of the part again, so that the next case follows the wall.
    QorIPrtProceduralView_var(static_cast<QorBaseUnknown*>(feature))->Remove();
  }
}

TEST_F(ShfFlangeTest, GuidesOfTheFlangeItselfAreRefusedAndItsFailuresKeepThePartSolid)
{
  QorISpecObject_var wall, feature;
  QorIFlange_var flange = FlangeOnWall(1, wall, feature);
  ASSERT_TRUE(flange);
  ASSERT_EQ(Update(), "");
  QorListValQorISpecObject_var supports;
  EXPECT_EQ(flange->GetGuideEdges(supports), 1);
  ASSERT_EQ(supports.Size(), 1);
  EXPECT_EQ(supports[1], wall);
  // An edge of the wall may guide a flange, an edge of the flange's own result may not.
  for (const auto& [owner, valid] : {std::pair{Component(wall, 0), 1}, std::pair{Component(feature, 0), 0}}) {
    QorBody* result = QorMfGetResultBody(owner);
    ASSERT_TRUE(result);
    QorListPtrQorCell edges;
    result->GetAllCells(edges, 1);
    ASSERT_GT(edges.Size(), 0);
    QorIBRepAccess_var access = QorBRepDecode(cont, edges[1], result);
    ASSERT_TRUE(access);
    EXPECT_EQ(flange->IsValidGuideElement(access), valid);
  }
  // A profile moved off its guide: the continuity error, the part's solid as it was.
  const double before = Output(feature)->GetVolume();
  QorISpecObject_var off = DrawSketch(QorMathPoint(50, 0, 1), QorMathDirection(0, -1, 0), QorMathDirection(0, 0, 1),
                                      [&](QorISketch* s) { s->CreateLine(10, 10, 20, 10); });
  QorISpecObject_var generator;
  flange->GetProfileSketch(generator);
  QorIFlangeSketchGenerator_var data(static_cast<QorBaseUnknown*>(generator));
  data->SetSketchGeneratorType(4);
  data->SetSketchGeneratorProfile(off);
  const int bodies = BodyCount();
  EXPECT_EQ(Update(), "BuildShape of Flange Folded : continuity problem in point or tangency between the guide and the "
                      "profile.");
  EXPECT_EQ(ErrorOf(feature), "BuildShape of Flange Folded : continuity problem in point or tangency between the guide "
                              "and the profile.");
  ASSERT_TRUE(Output(feature));
  EXPECT_NEAR(Output(feature)->GetVolume(), before, 1e-6);
  EXPECT_LE(BodyCount(), bodies);
}

TEST_F(ShfFlangeTest, NameAncestorsAndCopyFollowTheKind)
{
  QorISpecObject_var wall, hem;
  QorIFlange_var flange = FlangeOnWall(2, wall, hem);
  ASSERT_TRUE(flange);
  QorIAlias_var alias(static_cast<QorBaseUnknown*>(hem));
  ASSERT_TRUE(alias);
  QorUnicodeString expected = hem->GetName();
  expected.ReplaceSubString("Flange", QorShfDefs::GetNLSPublicName("Hem"));
  EXPECT_EQ(alias->GetAlias().ToUtf8(), expected.ToUtf8());
  EXPECT_NE(alias->GetAlias().ToUtf8(), std::string(hem->GetName().ToUtf8()));
  alias->SetAlias("Mine");
  EXPECT_EQ(alias->GetAlias().ToUtf8(), "Mine");

  QorListValQorISpecObject_var guides;
  flange->GetListGuideCurve(guides);
  QorListValQorBaseUnknown_var ancestors = QorIAncestry_var(static_cast<QorBaseUnknown*>(hem))->GetAncestry();
  ASSERT_EQ(ancestors.Size(), 1);
  EXPECT_TRUE(ancestors[1]->IsEqual(static_cast<QorBaseUnknown*>(guides[1])));

  QorIMechanicalCCP_var ccp(static_cast<QorBaseUnknown*>(hem));
  ASSERT_TRUE(ccp);
  EXPECT_EQ(ccp->CanBeCopied(), 1);
  EXPECT_EQ(ccp->CanBeDeleted(QorListValQorISpecObject_var()), 1);
  EXPECT_EQ(QorIMechanicalCCP_var(static_cast<QorBaseUnknown*>(Component(hem, 0)))->CanBeDeleted(QorListValQorISpecObject_var()), 0);
  QorISpecObject_var generator;
  flange->GetProfileSketch(generator);
  QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(generator))->SetSketchGeneratorType(4);
  EXPECT_EQ(ccp->CanBeCopied(), 0);
}

TEST_F(ShfFlangeTest, SavedFlangeLoadsAndUpdatesToTheSameSolidsAndTags)
{
  TempDir dir;
  QorISpecObject_var wall, feature;
  QorIFlange_var flange = FlangeOnWall(1, wall, feature);
  ASSERT_TRUE(flange);
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(Output(feature) && Result(feature, QorShmViewFlat));
  const double folded = Output(feature)->GetVolume(), flat = Result(feature, QorShmViewFlat)->GetVolume();
  EXPECT_NEAR(folded, 6000 + 635.62, 0.01);
  QorIShmMapListTransfo_var list;
  flange->GetListTransfo(list);
  const int transformations = TransformationCount(list);
  QorISpecObject_var generator;
  flange->GetProfileSketch(generator);
  QorISpecObject_var sketch = Profile(QorIFlangeSketchGenerator_var(static_cast<QorBaseUnknown*>(generator)));
  ASSERT_TRUE(sketch);
  std::map<std::string, int> tags;
  for (const char* key : {"Line", "Cercle", "Point1", "Point2"}) tags[key] = Tag(sketch, key);
  const std::string name = feature->GetName().ToUtf8();
  const std::string path = dir.File("Flange.QorPart");
  QorDocumentServices::SaveAs(doc, path.c_str());
  flange = QorIFlange_var();
  list = QorIShmMapListTransfo_var();
  wall = feature = generator = sketch = shePart = QorISpecObject_var();
  QorSession::GetPtrSession()->CloseAll();

  Bind(QorDocumentServices::Open(path.c_str()));
  feature = QorISpecObject_var(cont->FindMemberByName(name.c_str()), QorAdopt);
  ASSERT_TRUE(feature);
  flange = QorIFlange_var(static_cast<QorBaseUnknown*>(feature));
  ASSERT_TRUE(flange);
  flange->GetProfileSketch(generator);
  QorIFlangeSketchGenerator_var data(static_cast<QorBaseUnknown*>(generator));
  ASSERT_TRUE(data);
  int kind = 0;
  data->GetSketchGeneratorType(kind);
  EXPECT_EQ(kind, 1);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Output(feature) && Result(feature, QorShmViewFlat));
    EXPECT_NEAR(Output(feature)->GetVolume(), folded, 1e-6);
    EXPECT_NEAR(Result(feature, QorShmViewFlat)->GetVolume(), flat, 1e-6);
    flange->GetListTransfo(list);
    EXPECT_EQ(TransformationCount(list), transformations);
    sketch = Profile(data);
    ASSERT_TRUE(sketch);
    for (auto& [key, tag] : tags) EXPECT_EQ(Tag(sketch, key.c_str()), tag) << key;
    double k = 0;
    EXPECT_EQ(flange->GetSweepDirection(k), 1);
    EXPECT_NEAR(k, 0.5, 1e-12);
    QorISpecObject_var(static_cast<QorBaseUnknown*>(generator))->SetUpToDate(0);
    Component(feature, 0)->SetUpToDate(0);
    Component(feature, 1)->SetUpToDate(0);
    ASSERT_EQ(Update(), "");
  }
}

TEST_F(ShfFlangeTest, AZeroLengthGuideIsAnUpdateErrorAndLeavesThePartAsItWas)
{
  QorISpecObject_var wall, feature;
  QorIFlange_var flange = FlangeOnWall(1, wall, feature);
  ASSERT_TRUE(flange);
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(Output(feature));
  const double before = Output(feature)->GetVolume();
  // A vertex of the wall as the guide: a guide without length.
  QorBody* body = Output(wall);
  ASSERT_TRUE(body);
  QorListPtrQorCell vertices;
  body->GetAllCells(vertices, 0);
  ASSERT_GT(vertices.Size(), 0);
  QorIFeaturize_var access(static_cast<QorBaseUnknown*>(QorBRepDecode(cont, vertices[1], body)));
  ASSERT_TRUE(access);
  QorISpecObject_var point = access->Featurize(MfPermanentBody);
  ASSERT_TRUE(point);
  point->Update(QorIDomain_var());
  QorListValQorISpecObject_var guides;
  guides.Append(point);
  flange->SetListGuideCurve(guides);
  EXPECT_NE(flange->CheckGuideCurves(), 0);
  QorISpecObject_var generator;
  flange->GetProfileSketch(generator);
  if (generator) generator->SetUpToDate(0);
  Component(feature, 0)->SetUpToDate(0);
  const int bodies = BodyCount();
  EXPECT_NE(Update(), "");
  EXPECT_NE(ErrorOf(feature) + ErrorOf(generator), "");
  ASSERT_TRUE(Output(feature));
  EXPECT_NEAR(Output(feature)->GetVolume(), before, 1e-6);
  EXPECT_LE(BodyCount(), bodies);
}

// A new flange whose folded build succeeds and whose flat-pattern build fails (its wall's transformations gone,
// as in a document changed outside the system): the flange carries the error, and every view after it is the
// part before it, the 100 x 60 x 1 wall, the solid the part showed.
TEST_F(ShfFlangeTest, ANewFlangeWhoseFlatPatternFailsLeavesThePartBeforeIt)
{
  SetParameter("Thickness", 1.0);
  SetParameter("BendRadius", 5.0);
  QorISpecObject_var wall = Wall(0, 0, 100, 60);
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(Output(wall));
  QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, 1);
  ASSERT_TRUE(guide);
  QorIShmMapListTransfo_var transfos;
  QorIWall_var(static_cast<QorBaseUnknown*>(wall))->GetListTransfo(transfos);
  ASSERT_TRUE(transfos);
  transfos->RemoveAllTransfos();
  QorISpecObject_var feature;
  Generator(1, guide, feature);
  ASSERT_TRUE(feature);
  EXPECT_EQ(Update(), "Internal Error");
  EXPECT_EQ(ErrorOf(feature), "Internal Error");
  for (int view : {QorShmViewFolded, QorShmViewFlat, QorShmViewUnmergedFolded, QorShmViewUnmergedFlat}) {
    SCOPED_TRACE(view);
    QorBody* body = Result(feature, view);
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->GetVolume(), 6000, 1e-6);
  }
  // The wall built again gives its transformations back: the flange builds, in both views.
  Component(wall, 0)->SetUpToDate(0);
  Component(wall, 1)->SetUpToDate(0);
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(feature), "");
  ASSERT_TRUE(Output(feature));
  EXPECT_NEAR(Output(feature)->GetVolume(), 6000 + 635.62, 0.01);
  ASSERT_TRUE(Result(feature, QorShmViewFlat));
  EXPECT_NEAR(Result(feature, QorShmViewFlat)->GetVolume(), 100 * (60 + 1.5 * M_PI / 2 + 4), 0.05);
}
// Flanges bent either way and past the square, on the top or the bottom edge of a t 2 wall (R 4, K 0.400515):
// the folded flange is the profile's ring of radii R and R + t over the bend's turn 180 - A and its t-thick leg;
// flat, the wall carries on by the neutral fibre (R + K t) over that turn and the leg.
TEST_F(ShfFlangeTest, FlangesAtEveryAngleOnEitherFaceDevelopTheirNeutralFibre)
{
  SetParameter("Thickness", 2.0);
  SetParameter("BendRadius", 4.0);
  const double t = 2.0, K = Stored(shePart, "KFactor");
  ASSERT_NEAR(K, 0.400515, 1e-6);
  // The leg of a negative angle as long as the flange commands allow (it must not reach the wall). A bend of
  // radius 0.1 before a long leg turned back over the sheet: the profile is back over the guide a twenty-fourth
  // of its length from it, and develops away from the wall all the same.
  const struct {
    double angle, length, radius = 4.0;
  } flanges[] = {{30, 10}, {90, 10}, {120, 10}, {-30, 10}, {-90, 4}, {-120, 1}, {52, 80, 0.1}};
  for (double z : {2.0, 0.0})
    for (const auto& c : flanges) {
      SCOPED_TRACE(testing::Message() << "angle " << c.angle << " radius " << c.radius << " on the edge at z " << z);
      const double R = c.radius;
      QorISpecObject_var wall = Wall(0, 0, 100, 60);
      ASSERT_EQ(Update(), "");
      QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, z), feature;
      ASSERT_TRUE(guide);
      QorIFlangeSketchGenerator_var generator = Generator(1, guide, feature);
      generator->SetSketchGeneratorRadius(R);
      generator->SetSketchGeneratorLength(c.length);
      generator->SetSketchGeneratorAngle(c.angle);
      ASSERT_EQ(Update(), "");
      const double turn = (180 - c.angle) * M_PI / 180;
      QorBody* folded = QorMfGetResultBody(Component(feature, QorShmViewFolded));
      ASSERT_TRUE(folded);
      EXPECT_EQ(folded->Check(), 0);
      EXPECT_NEAR(folded->GetVolume(), 100 * (turn * (R * t + t * t / 2) + c.length * t), 1e-6);
      // The folded flange leaves the face the guide lies on.
      QorMathBox box;
      folded->GetBoundingBox(box);
      EXPECT_NEAR(z > 0 ? box.GetLow().GetZ() : box.GetHigh().GetZ(), z > 0 ? 0 : 2, 1e-6);
      ExpectFlatStrip(feature, 60 + turn * (R + K * t) + c.length, t);
      RemoveFeatures({feature, wall});
    }
}

// A user flange on the top edge of a t 2 wall: a quarter arc of radius 6 and a 10 long leg, bent up (away from
// the sheet: the profile is the bend's inner face) or down (into it: its outer face, the thickness towards the
// arc's centre), its curves drawn from the guide or towards it. Folded, a quarter ring of radii 6 and 8, or 4
// and 6; flat, the neutral fibre lies K t from the inner face of the bend: radius 6 + K t, or 4 + K t.
TEST_F(ShfFlangeTest, AUserFlangeBentIntoTheSheetDevelopsFromItsInnerFace)
{
  SetParameter("Thickness", 2.0);
  SetParameter("BendRadius", 4.0);
  const double t = 2.0, K = Stored(shePart, "KFactor");
  // The arc about (0, centre) in the plane square to the edge (u away from the wall, v up), between the
  // angles a1 and a2, and the leg; each drawn first or second.
  const struct {
    const char* name;
    double centre, a1, a2;
    double leg[4];
    bool legFirst;
    double inner;
  } cases[] = {
      {"up, from the guide", 6, -M_PI / 2, 0, {6, 6, 6, 16}, false, 6},
      {"up, towards the guide", 6, -M_PI / 2, 0, {6, 16, 6, 6}, true, 6},
      {"down, towards the guide", -6, 0, M_PI / 2, {6, -16, 6, -6}, true, 4},
      {"down, the leg drawn away from the arc", -6, 0, M_PI / 2, {6, -6, 6, -16}, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QorISpecObject_var wall = Wall(0, 0, 100, 60);
    ASSERT_EQ(Update(), "");
    QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, 2);
    ASSERT_TRUE(guide);
    QorISpecObject_var profile =
        DrawSketch(QorMathPoint(50, 0, 2), QorMathDirection(0, -1, 0), QorMathDirection(0, 0, 1), [&](QorISketch* s) {
          if (c.legFirst) s->CreateLine(c.leg[0], c.leg[1], c.leg[2], c.leg[3]);
          s->CreateArc(0, c.centre, 6, c.a1, c.a2);
          if (!c.legFirst) s->CreateLine(c.leg[0], c.leg[1], c.leg[2], c.leg[3]);
        });
    QorISpecObject_var feature;
    ASSERT_EQ(factory->CreateFlange(part, profile, guide, feature), 1);
    ASSERT_EQ(Update(), "");
    QorBody* folded = QorMfGetResultBody(Component(feature, QorShmViewFolded));
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->Check(), 0);
    EXPECT_NEAR(folded->GetVolume(), 100 * (M_PI / 2 * (c.inner * t + t * t / 2) + 10 * t), 1e-6);
    QorBody* flat = Result(feature, QorShmViewFlat);
    ASSERT_TRUE(flat);
    QorMathBox box;
    flat->GetBoundingBox(box);
    EXPECT_NEAR(box.GetDy(), 60 + M_PI / 2 * (c.inner + K * t) + 10, 1e-3);
    EXPECT_NEAR(box.GetDz(), 2, 1e-3);
    RemoveFeatures({feature, wall});
  }
}
}  // namespace

// User flanges whose profile bends both ways on the top edge of a wall: a 10 long leg, a quarter arc of radius 6,
// a 5 long leg, a quarter arc turning the other way (radius 6, or 2.5) and a 10 long leg. The thickness lies
// under the first leg; an arc turning away from it has the profile as its inner face (neutral fibre R + K t),
// one turning towards it the profile as its outer face (neutral fibre R - t + K t). Folded, each arc is a
// quarter ring of the thickness; flat, the wall carries on by the legs and each arc's own neutral fibre.
TEST_F(ShfFlangeTest, AUserFlangeBentBothWaysDevelopsEachBendFromItsOwnInnerFace)
{
  const struct {
    const char* name;
    double t, radius, kFactor;  // kFactor < 0: the part's own
    double down;                // +1: the first arc turns up (away from the thickness), -1: down (towards it)
    bool reversed;              // the curves drawn from the far end
    double second;              // the second arc's radius
  } cases[] = {
      {"up then over, t 2 R 4", 2, 4, -1, 1, false, 6},
      {"down then over, t 2 R 4", 2, 4, -1, -1, false, 6},
      {"up then over, drawn from the far end", 2, 4, -1, 1, true, 6},
      {"down then over, K 0.25", 2, 4, 0.25, -1, false, 6},
      {"up then over, K 0", 2, 4, 0, 1, false, 6},
      {"up then over, t 1 R 5", 1, 5, -1, 1, false, 6},
      {"up then over tightly (radius 2.5, the inner face 0.5)", 2, 4, -1, 1, false, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetParameter("Thickness", c.t);
    SetParameter("BendRadius", c.radius);
    if (c.kFactor >= 0) SetParameter("KFactor", c.kFactor);
    const double t = c.t, K = Stored(shePart, "KFactor"), s = c.down, r = c.second;
    if (c.kFactor >= 0) {
      ASSERT_NEAR(K, c.kFactor, 1e-12);
    }
    QorISpecObject_var wall = Wall(0, 0, 100, 60);
    ASSERT_EQ(Update(), "");
    QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, t);
    ASSERT_TRUE(guide);
    // In the plane square to the edge: u away from the wall, v up (s v for the first arc's side).
    QorISpecObject_var profile =
        DrawSketch(QorMathPoint(50, 0, t), QorMathDirection(0, -1, 0), QorMathDirection(0, 0, 1), [&](QorISketch* k) {
          std::vector<std::function<void()>> curves = {
              [&] { k->CreateLine(0, 0, 10, 0); },
              [&] { s > 0 ? k->CreateArc(10, 6, 6, -M_PI / 2, 0) : k->CreateArc(10, -6, 6, 0, M_PI / 2); },
              [&] { k->CreateLine(16, 6 * s, 16, 11 * s); },
              [&] {
                s > 0 ? k->CreateArc(16 + r, 11, r, M_PI / 2, M_PI) : k->CreateArc(16 + r, -11, r, M_PI, 3 * M_PI / 2);
              },
              [&] { k->CreateLine(16 + r, (11 + r) * s, 26 + r, (11 + r) * s); },
          };
          if (c.reversed) std::reverse(curves.begin(), curves.end());
          for (auto& draw : curves) draw();
        });
    QorISpecObject_var feature;
    ASSERT_EQ(factory->CreateFlange(part, profile, guide, feature), 1);
    ASSERT_EQ(Update(), "");
    EXPECT_EQ(QorIFlange_var(static_cast<QorBaseUnknown*>(feature))->CheckProfile(), 0);
    const double quarter = M_PI / 2;
    QorBody* folded = QorMfGetResultBody(Component(feature, QorShmViewFolded));
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->Check(), 0);
    EXPECT_NEAR(folded->GetVolume(),
                100 * (25 * t + quarter * (6 * t + s * t * t / 2) + quarter * (r * t - s * t * t / 2)), 1e-6);
    const double first = s > 0 ? 6 + K * t : 6 - t + K * t, second = s > 0 ? r - t + K * t : r + K * t;
    ExpectFlatStrip(feature, 60 + 25 + quarter * (first + second), t);
    RemoveFeatures({feature, wall});
  }
}

// A cut-out through the last leg of a user flange (t 2), 10 along the edge and 4 along the leg, away from the
// middle of the edge where the profile is drawn: cut from the folded flange, and from its flat pattern at the
// place the leg develops to. The profile turns up twice (back over the flange: the leg's thickness above it),
// or up and then over (the leg's thickness below it; the second bend develops from its own inner face).
TEST_F(ShfFlangeTest, ACutOutThroughAUserFlangeIsCutFromItsFlatPatternWhereTheLegDevelops)
{
  SetParameter("Thickness", 2.0);
  SetParameter("BendRadius", 4.0);
  const double t = 2.0, K = Stored(shePart, "KFactor");
  const struct {
    const char* name;
    bool backOver;
    double top;          // the height of the leg's upper face
    double y0, y1;       // the cut-out across the leg, folded
    double flat0, flat1; // and its place flat: from the guide along the developed profile
  } cases[] = {
      {"turning up twice", true, 21, -8, -4, 10 + M_PI * (6 + K * t) + 5 + 2, 10 + M_PI * (6 + K * t) + 5 + 6},
      {"up then over", false, 19, -29, -25, 10 + M_PI / 2 * (6 + K * t) + 5 + M_PI / 2 * (6 - t + K * t) + 3,
       10 + M_PI / 2 * (6 + K * t) + 5 + M_PI / 2 * (6 - t + K * t) + 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QorISpecObject_var wall = Wall(0, 0, 100, 60);
    ASSERT_EQ(Update(), "");
    QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, t);
    ASSERT_TRUE(guide);
    QorISpecObject_var profile =
        DrawSketch(QorMathPoint(50, 0, t), QorMathDirection(0, -1, 0), QorMathDirection(0, 0, 1), [&](QorISketch* k) {
          k->CreateLine(0, 0, 10, 0);
          k->CreateArc(10, 6, 6, -M_PI / 2, 0);
          k->CreateLine(16, 6, 16, 11);
          if (c.backOver) {
            k->CreateArc(10, 11, 6, 0, M_PI / 2);
            k->CreateLine(10, 17, 0, 17);
          } else {
            k->CreateArc(22, 11, 6, M_PI / 2, M_PI);
            k->CreateLine(22, 17, 32, 17);
          }
        });
    QorISpecObject_var feature;
    ASSERT_EQ(factory->CreateFlange(part, profile, guide, feature), 1);
    ASSERT_EQ(Update(), "");
    const double folded = Output(feature)->GetVolume(), flat = Result(feature, QorShmViewFlat)->GetVolume();
    QorISpecObject_var pocket;
    ASSERT_NO_FATAL_FAILURE(CutOut(20, c.y0, 10, c.y1 - c.y0, pocket, c.top));
    ASSERT_EQ(Update(), "");
    auto view = [&](QorShmViewKind iView) { return CutOutResult(pocket, iView); };
    QorBody* cutFolded = view(QorShmViewFolded);
    QorBody* cutFlat = view(QorShmViewFlat);
    ASSERT_TRUE(cutFolded && cutFlat);
    EXPECT_NEAR(cutFolded->GetVolume(), folded - 80, 1e-6);
    EXPECT_NEAR(cutFlat->GetVolume(), flat - 80, 0.05);
    // The sides of the hole, flat.
    QorMathBox hole;
    QorListPtrQorCell faces;
    cutFlat->GetAllCells(faces, 2);
    for (QorCell* f : faces) {
      QorMathBox b;
      f->GetBoundingBox(b);
      if (b.GetLow().GetX() > 19 && b.GetHigh().GetX() < 31) hole.Add(b);
    }
    ASSERT_FALSE(hole.IsEmpty());
    EXPECT_NEAR(hole.GetLow().GetX(), 20, 1e-3);
    EXPECT_NEAR(hole.GetHigh().GetX(), 30, 1e-3);
    EXPECT_NEAR(hole.GetDz(), t, 1e-3);
    EXPECT_NEAR(-hole.GetHigh().GetY(), c.flat0, 1e-3);
    EXPECT_NEAR(-hole.GetLow().GetY(), c.flat1, 1e-3);
    // The flat flange's piece is cut where the flat part is.
    ExpectPiecesAssembleTo(view(QorShmViewUnmergedFlat), cutFlat);
    RemoveFeatures({pocket, feature, wall});
  }
}

// A 10 x 3 cut-out made on the flat pattern across the developed leg of a 90 degree flange (t 1, radius 1, leg 4,
// flat from y -6.356 to 0): the flat part and the flat flange's piece both lose the hole, and so do the folded
// part and the folded flange's piece (the hole carried onto the flange's curved face used to be refused by the
// thickening: the folded part kept no hole, and the build reported success).
TEST_F(ShfFlangeTest, ACutOutMadeOnTheFlatPatternCutsTheFlangesFlatPiece)
{
  QorISpecObject_var wall, feature;
  ASSERT_TRUE(FlangeOnWall(1, wall, feature));
  ASSERT_EQ(Update(), "");
  const double flat = Result(feature, QorShmViewFlat)->GetVolume(), folded = Output(feature)->GetVolume();
  QorISpecObject_var pocket;
  ASSERT_NO_FATAL_FAILURE(Unfold());
  ASSERT_NO_FATAL_FAILURE(CutOut(20, -6, 10, 3, pocket));
  ASSERT_EQ(Update(), "");
  ASSERT_EQ(QorIShmMember_var(static_cast<QorBaseUnknown*>(pocket))->GetDefinitionView(), 1);
  auto result = [&](QorShmViewKind iView) { return CutOutResult(pocket, iView); };
  QorBody* cutFlat = result(QorShmViewFlat);
  ASSERT_TRUE(cutFlat);
  EXPECT_NEAR(cutFlat->GetVolume(), flat - 30, 1e-6);
  ExpectPiecesAssembleTo(result(QorShmViewUnmergedFlat), cutFlat);
  // The hole lies on the leg's straight stretch: folded, it removes as much.
  QorBody* cutFolded = result(QorShmViewFolded);
  ASSERT_TRUE(cutFolded);
  EXPECT_NEAR(cutFolded->GetVolume(), folded - 30, 1e-3);
  ExpectPiecesAssembleTo(result(QorShmViewUnmergedFolded), cutFolded);
}

// The same cut-out across the bend of a flange whose radius (0.3) is below the thickness (1): its hole cannot be
// thickened on the folded bend's face (the offset would reach the bend's axis). The cut-out's build fails with
// the error saying so instead of leaving the folded part uncut; the wall and the flange stay built.
// A bend whose radius (0.3) is below the thickness (1): a cut-out made on the flat pattern across it is carried
// onto the folded bend, its hole thickened through the sheet without folding over the bend's axis.
TEST_F(ShfFlangeTest, ACutOutAcrossABendTighterThanTheThicknessIsCarriedToTheFoldedPart)
{
  SetParameter("Thickness", 1.0);
  SetParameter("BendRadius", 5.0);
  QorISpecObject_var wall = Wall(0, 0, 100, 60), feature;
  ASSERT_EQ(Update(), "");
  QorISpecObject_var guide = EdgeAlongX(Output(wall), 0, 100, 0, 1);
  ASSERT_TRUE(guide);
  Generator(1, guide, feature)->SetSketchGeneratorRadius(0.3);
  ASSERT_EQ(Update(), "");
  const double flat = Result(feature, QorShmViewFlat)->GetVolume(), folded = Output(feature)->GetVolume();
  // The developed bend runs from y 0 to -1.257: its neutral fibre, of radius 0.3 + 0.5 x 1 = 0.8, is a quarter
  // turn. The cut-out, 10 x 0.4 from y -1 to -0.6, takes 0.4 / 0.8 of a radian of the bend's sheet (radii 0.3
  // to 1.3): 0.5 / 2 x (1.3^2 - 0.3^2) x 10 = 4, as much as it takes from the flat pattern.
  QorISpecObject_var pocket;
  ASSERT_NO_FATAL_FAILURE(Unfold());
  ASSERT_NO_FATAL_FAILURE(CutOut(20, -1, 10, 0.4, pocket));
  ASSERT_EQ(Update(), "");
  EXPECT_EQ(ErrorOf(pocket), "");
  ASSERT_TRUE(CutOutResult(pocket, QorShmViewFlat) && CutOutResult(pocket, QorShmViewFolded));
  EXPECT_EQ(CutOutResult(pocket, QorShmViewFolded)->Check(), 0);
  EXPECT_NEAR(CutOutResult(pocket, QorShmViewFlat)->GetVolume(), flat - 4, 1e-6);
  // The bend is a swept surface mapped onto the flat pattern to a few thousandths.
  EXPECT_NEAR(CutOutResult(pocket, QorShmViewFolded)->GetVolume(), folded - 4, 1e-2);
  // Moved onto the leg's straight stretch, the cut-out builds and both views lose its hole.
  RemoveFeatures({pocket});
  ASSERT_EQ(Update(), "");
  ASSERT_NO_FATAL_FAILURE(CutOut(20, -3, 10, 0.4, pocket));
  ASSERT_EQ(Update(), "");
  ASSERT_TRUE(CutOutResult(pocket, QorShmViewFolded));
  EXPECT_NEAR(CutOutResult(pocket, QorShmViewFolded)->GetVolume(), folded - 4, 1e-3);
}
