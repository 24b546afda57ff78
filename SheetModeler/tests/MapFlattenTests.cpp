// Flattening on test features: walls and bends of an L-bracket and of a channel unfolded through the
// features' services, loops, bends out of the tree, and the update errors of a build.
#include "MapTestSupport.h"
#include "QorShmMapNegAuxFeat.h"
#include "QorShmMovedCopy.h"
#include "QorShmMapTools.h"

#include "QorIShmMapServices.h"

#include "QorGeometricObjects/QorCopies.h"
#include "QorGeometricObjects/QorOcct.h"
#include "QorMechanicalModeler/QorMfNaming.h"
#include "QorObjectSpecsModeler/QorSpecServices.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS_Wire.hxx>

#include "QorGeometricObjects/QorSurface.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathConstants.h"
#include "QorMathematics/QorMathLine.h"
#include "QorMathematics/QorMathTransformation.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>

namespace {
constexpr double kT = 2.0, kR = 4.0, kK = 0.400515, kW = 40.0;
const double kL = (kR + kK * kT) * QorPI / 2;  // developed length of a 90 degree bend: 7.5414

// The diagnostic of the update error the call raises, "" when it raises none.
std::string UpdateDiagnostic(const std::function<void()>& iCall)
{
  try {
    iCall();
  } catch (QorMfErrUpdate* error) {
    std::string text = error->GetDiagnostic().ToUtf8();
    error->Flush();
    return text;
  }
  return "";
}

// The four results of one flat-pattern build with their journals.
struct Results {
  explicit Results(QorGeoFactory* f)
      : ufd(f->CreateBody()), ufp(f->CreateBody()), fp(f->CreateBody()), fourth(f->CreateBody())
  {
  }
  QorBody_var ufd, ufp, fp, fourth;
  QorTpkJournalList j1, j2, j3, j4;
};

// The features marking the domains of a body, in order.
std::vector<QorISpecObject_var> Marks(const QorIContainer_var& c, const QorBody_var& b)
{
  std::vector<QorISpecObject_var> marks;
  for (int i = 1; i <= b->GetNumberOfDomains(); ++i) marks.push_back(QorShmMapTools::GetFeature(c, b->GetDomain(i)));
  return marks;
}
}  // namespace

class ShmMapFlattenTest : public ShmMapTest {
protected:
  // A wall's flat-pattern build after the previous build's results.
  int FlatWall(const QorISpecObject_var& iWall, QorBody* iFolded, const Results* iBefore, Results& oAfter)
  {
    QorIShmMapServices_var services(iWall);
    EXPECT_TRUE(services);
    QorIShmMapListTransfo_var list = ShmMapTestDataOf(iWall).list;
    list->RemoveAllTransfos();
    return services->FlatWall(cont, QorBody_var(iFolded), iBefore ? iBefore->ufd : QorBody_var(),
                              iBefore ? iBefore->ufp : QorBody_var(), iBefore ? iBefore->fp : QorBody_var(), oAfter.ufd,
                              &oAfter.j1, oAfter.ufp, &oAfter.j2, oAfter.fp, &oAfter.j3, oAfter.fourth, &oAfter.j4,
                              list);
  }
  int FlatBend(const QorISpecObject_var& iBend, QorBody* iFolded, const Results& iBefore, QorBody* iNeg1,
               QorBody* iNeg2, Results& oAfter)
  {
    QorIShmMapServices_var services(iBend);
    QorIShmMapListTransfo_var list = ShmMapTestDataOf(iBend).list;
    list->RemoveAllTransfos();
    return services->FlatBend(cont, QorBody_var(iFolded), iBefore.ufd, iBefore.ufp, iBefore.fp, QorBody_var(iNeg1),
                              QorBody_var(iNeg2), oAfter.ufd, &oAfter.j1, oAfter.ufp, &oAfter.j2, oAfter.fp, &oAfter.j3,
                              oAfter.fourth, &oAfter.j4, list);
  }
  // A bend about the z axis through the origin, its first wall on the x side (Part of an L-bracket).
  void BendData(const QorISpecObject_var& iBend, const QorISpecObject_var& iWall1, const QorISpecObject_var& iWall2,
                const QorMathAxis& iAxis)
  {
    ShmMapTestData& d = ShmMapTestDataOf(iBend);
    d.wall1 = iWall1;
    d.wall2 = iWall2;
    d.angle = 90.0;
    d.length = kL;
    d.axis = iAxis;
  }
};

// L-bracket: legs 50 and 30 to the virtual sharp, t 2, R 4, 90 degrees. The horizontal leg lies along -y
// at x 4..6, the other along -x at y 4..6; the bend axis is z through the origin.
TEST_F(ShmMapFlattenTest, LBracketUnfoldsToOnePlanarSolid)
{
  QorISpecObject_var w1 = ShmMapTestCreate(cont), bend = ShmMapTestCreate(cont), w2 = ShmMapTestCreate(cont);
  ShmMapTestPartDef().links = {{0, 1}, {1, 2}};
  BendData(bend, w1, w2, QorMathAxis());
  QorBody* leg1 = Box(4, -44, 0, 6, 6, kW);
  QorBody* leg2 = Box(-24, 4, 0, 6, 6, kW);
  QorBody* neg1 = Box(4, 0, 0, 6, 6, kW);  // (R + t) x t x W: 480 mm3 each
  QorBody* neg2 = Box(0, 4, 0, 6, 6, kW);
  QorBody* zone = Zone(kR, kR + kT, kW, QorPI / 2);

  Results r1(Factory()), r2(Factory()), r3(Factory());
  ASSERT_EQ(FlatWall(w1, leg1, nullptr, r1), 1);
  ASSERT_EQ(FlatWall(w2, leg2, &r1, r2), 1);
  EXPECT_EQ(r2.fp->GetNumberOfDomains(), 1);  // only the reference wall is flattened by walls
  ASSERT_EQ(FlatBend(bend, zone, r2, neg1, neg2, r3), 1);

  // The flat pattern: one planar solid 44 + 24 + L long, in the reference wall's thickness band.
  ASSERT_EQ(r3.fp->GetNumberOfDomains(), 1);
  EXPECT_EQ(r3.fp->Check(), 0);
  QorMathBox b = r3.fp->GetBoundingBox();
  EXPECT_NEAR(b.GetDy(), 75.5414, 1e-3);
  EXPECT_NEAR(b.GetDy() - 80.0, -4.4586, 1e-3);  // the bend allowance against the outer legs
  EXPECT_NEAR(b.GetLow().GetX(), 4.0, 1e-7);
  EXPECT_NEAR(b.GetHigh().GetX(), 6.0, 1e-7);
  EXPECT_NEAR(b.GetLow().GetY(), -44.0, 1e-7);
  EXPECT_NEAR(r3.fp->GetVolume(), kT * (68.0 + kL) * kW, 1e-6);
  QorListPtrQorCell faces;
  r3.fp->GetAllCells(faces, 2);
  EXPECT_EQ(faces.Size(), 6);
  for (QorCell* f : faces) EXPECT_TRUE(static_cast<QorFace*>(f)->GetSurface()->IsATypeOf(QorPlaneType));

  // Unmerged results: every feature its own marked domain; the walls trimmed by their negative shapes.
  EXPECT_EQ(Marks(cont, r3.ufd), (std::vector<QorISpecObject_var>{w1, w2, bend}));
  EXPECT_NEAR(r3.ufd->GetVolume(), kT * kW * (44.0 + 24.0) + zone->GetVolume(), 1e-6);
  EXPECT_EQ(Marks(cont, r3.ufp), (std::vector<QorISpecObject_var>{w1, w2, bend}));

  // Stored: the second wall's rigid move T(L.D2).R(270) after the reference, and the bend's cylinder.
  QorIShmMapListTransfo_var list = ShmMapTestDataOf(bend).list;
  QorIShmMapTransfo_var rigid, cyl;
  ASSERT_EQ(list->GetTransfo(w2, rigid), 1);
  ASSERT_EQ(list->GetTransfo(bend, cyl), 1);
  double c[12], e[12];
  QorIShmMapTransfoRig_var(rigid)->GetMatrix(c);
  (QorMathTransformation(QorMathVector(0, kL, 0)) * QorMathTransformation(QorMathLine(QorMathPoint(), QorMathVector(0, 0, 1)), 270.0))
      .GetCoef(e);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(c[i], e[i], 1e-12) << i;
  double angle = 0, length = 0;
  QorIShmMapTransfoCyl_var(cyl)->GetBendAngle(angle);
  QorIShmMapTransfoCyl_var(cyl)->GetBendLength(length);
  EXPECT_NEAR(angle, QorPI / 2, 1e-12);
  EXPECT_NEAR(length, 7.5414, 1e-4);
  EXPECT_EQ(QorShmAttr(QorISpecObject_var(list), "_listTransfo")->Size(), 2);
  // The reference wall's own list holds the identity.
  QorIShmMapTransfo_var identity;
  ASSERT_EQ(ShmMapTestDataOf(w1).list->GetTransfo(w1, identity), 1);
  QorIShmMapTransfoRig_var(identity)->GetMatrix(c);
  EXPECT_TRUE(QorMathTransformation(c).IsIdentity());
}

// The reference wall stays where it is between the views: its flattened piece is its folded cut, the cells the
// cut kept being the flattened piece's own (shared by both views), the cells the cut made copies on the same
// geometry (the folded view names the cut's own), every copy traced by the flattened journal to its origins.
TEST_F(ShmMapFlattenTest, AWallInPlaceTakesItsFoldedCutForItsFlattenedOne)
{
  QorISpecObject_var w1 = ShmMapTestCreate(cont), bend = ShmMapTestCreate(cont), w2 = ShmMapTestCreate(cont);
  ShmMapTestPartDef().links = {{0, 1}, {1, 2}};
  BendData(bend, w1, w2, QorMathAxis());
  // The first wall's negative shape reaches past the leg's side: the cut splits the leg's faces and makes its
  // new end face.
  QorBody* neg1 = Box(3, 0, -1, 7, 6, kW + 1);
  Results r1(Factory()), r2(Factory()), r3(Factory());
  ASSERT_EQ(FlatWall(w1, Box(4, -44, 0, 6, 6, kW), nullptr, r1), 1);
  ASSERT_EQ(FlatWall(w2, Box(-24, 4, 0, 6, 6, kW), &r1, r2), 1);
  ASSERT_EQ(FlatBend(bend, Zone(kR, kR + kT, kW, QorPI / 2), r2, neg1, Box(0, 4, 0, 6, 6, kW), r3), 1);

  auto piece = [&](const QorBody_var& iView) {
    QorBody_var body = Factory()->CreateBody();
    EXPECT_EQ(Marks(cont, iView).front(), w1);
    QorShmMapTools::AddDomain(iView, 1, body, w1, nullptr);
    body->Complete();
    return body;
  };
  auto cells = [](const QorBody_var& iBody) {
    std::set<QorGeometry*> all;
    for (int d = 0; d <= 3; ++d) {
      QorListPtrQorCell list;
      iBody->GetAllCells(list, d);
      for (QorCell* c : list) all.insert(c);
    }
    return all;
  };
  const QorBody_var foldedIn = piece(r2.ufd), flatIn = piece(r2.ufp), folded = piece(r3.ufd), flat = piece(r3.ufp);
  EXPECT_NEAR(folded->GetVolume(), kT * kW * 44.0, 1e-6);
  EXPECT_NEAR(flat->GetVolume(), folded->GetVolume(), 1e-9);
  EXPECT_EQ(flat->Check(), 0);
  QorShmCellMap inputPairs, pairs;
  ASSERT_TRUE(QorShmMovedCopy::PairCells(foldedIn.Ptr(), flatIn.Ptr(), QorMathTransformation(), 1e-9, inputPairs));
  ASSERT_TRUE(QorShmMovedCopy::PairCells(folded.Ptr(), flat.Ptr(), QorMathTransformation(), 1e-9, pairs));
  const std::set<QorGeometry*> keptFrom = cells(foldedIn), flatOwn = cells(flatIn);
  int kept = 0, made = 0;
  for (const auto& [f, p] : pairs) {
    QorGeometry* fc = const_cast<QorGeometry*>(f);
    if (keptFrom.count(fc)) {
      EXPECT_EQ(p, inputPairs.at(f));
      ++kept;
      continue;
    }
    ++made;
    EXPECT_NE(p, f);
    EXPECT_FALSE(flatOwn.count(p));
    if (f->GetDimension() == 2) {
      EXPECT_EQ(static_cast<QorFace*>(p)->GetSurface(), static_cast<const QorFace*>(f)->GetSurface());
    }
    QorListPtrQorGeometry origins;
    r3.j2.FindFirsts(p, origins, 0);
    EXPECT_GT(origins.Size(), 0) << "dimension " << f->GetDimension();
    for (QorGeometry* o : origins) EXPECT_FALSE(keptFrom.count(o) && !flatOwn.count(o));
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(made, 0);
}

// A channel wall-bend-wall-bend-wall: the first bend's call carries everything beyond it.
TEST_F(ShmMapFlattenTest, ChainUnfoldsFromTheFirstBend)
{
  QorISpecObject_var w1 = ShmMapTestCreate(cont), b1 = ShmMapTestCreate(cont), w2 = ShmMapTestCreate(cont),
                     b2 = ShmMapTestCreate(cont), w3 = ShmMapTestCreate(cont);
  ShmMapTestPartDef().links = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
  BendData(b1, w1, w2, QorMathAxis());
  // The second bend turns the middle wall's far end (x = -20) down again.
  BendData(b2, w2, w3,
           QorMathAxis(QorMathPoint(-20, 0, 0), QorMathDirection(0, 1, 0), QorMathDirection(-1, 0, 0),
                       QorMathDirection(0, 0, 1)));
  Results r1(Factory()), r2(Factory()), r3(Factory()), r4(Factory());
  ASSERT_EQ(FlatWall(w1, Box(4, -44, 0, 6, 0, kW), nullptr, r1), 1);
  ASSERT_EQ(FlatWall(w2, Box(-20, 4, 0, 0, 6, kW), &r1, r2), 1);
  ASSERT_EQ(FlatWall(w3, Box(-26, -30, 0, -24, 0, kW), &r2, r3), 1);
  ASSERT_EQ(FlatBend(b1, Zone(kR, kR + kT, kW, QorPI / 2), r3, nullptr, nullptr, r4), 1);

  QorIShmMapListTransfo_var list = ShmMapTestDataOf(b1).list;
  EXPECT_EQ(QorShmAttr(QorISpecObject_var(list), "_listTransfo")->Size(), 4);
  QorIShmMapTransfo_var t;
  for (const QorISpecObject_var& f : {w2, w3}) {
    ASSERT_EQ(list->GetTransfo(f, t), 1);
    QorShmMapTransfoType type = 0;
    t->GetType(type);
    EXPECT_EQ(type, QorShmTransfoRigid);
  }
  // The second bend's zone enters at its own build: the first call carries the walls, stores both cylinders
  // and develops its own zone.
  EXPECT_EQ(list->GetTransfo(b1, t), 1);
  EXPECT_EQ(list->GetTransfo(b2, t), 1);
  const std::vector<QorISpecObject_var> marks = Marks(cont, r4.ufp);
  EXPECT_EQ(marks, (std::vector<QorISpecObject_var>{w1, w2, b1, w3}));
  // W3 lands beyond W2 and the two bend lengths: y from L + 20 + L to L + 20 + L + 30.
  QorBody_var w3Flat = Factory()->CreateBody();
  QorShmMapTools::GetBody(cont, w3, r4.ufp, w3Flat, 0);
  QorMathBox b = w3Flat->GetBoundingBox();
  EXPECT_NEAR(b.GetLow().GetY(), 2 * kL + 20.0, 1e-6);
  EXPECT_NEAR(b.GetHigh().GetY(), 2 * kL + 50.0, 1e-6);
  EXPECT_NEAR(b.GetLow().GetX(), 4.0, 1e-6);
  EXPECT_NEAR(b.GetHigh().GetX(), 6.0, 1e-6);
}

TEST_F(ShmMapFlattenTest, LoopAndOutOfTreeBends)
{
  QorISpecObject_var w1 = ShmMapTestCreate(cont), bend = ShmMapTestCreate(cont), w2 = ShmMapTestCreate(cont);
  BendData(bend, w1, w2, QorMathAxis());
  Results r1(Factory()), r2(Factory());
  FlatWall(w1, Box(4, -44, 0, 6, 6, kW), nullptr, r1);
  FlatWall(w2, Box(-24, 4, 0, 6, 6, kW), &r1, r2);
  QorBody* zone = Zone(kR, kR + kT, kW, QorPI / 2);

  // A loop anywhere in the first root.
  ShmMapTestPartDef().links = {{0, 1}, {1, 2}, {2, 0}};
  Results loop(Factory());
  EXPECT_EQ(UpdateDiagnostic([&] { FlatBend(bend, zone, r2, nullptr, nullptr, loop); }), "Loop in a set of bend");

  // Out of the tree (the bend in a root of its own): the unmerged folded result is built, the flattened
  // ones are copies of the inputs, nothing is stored.
  ShmMapTestPartDef().links = {};
  Results out(Factory());
  EXPECT_EQ(FlatBend(bend, zone, r2, Box(4, 0, 0, 6, 6, kW), Box(0, 4, 0, 6, 6, kW), out), 1);
  EXPECT_EQ(out.ufd->GetNumberOfDomains(), 3);
  EXPECT_NEAR(out.fp->GetVolume(), r2.fp->GetVolume(), 1e-9);
  EXPECT_EQ(Marks(cont, out.ufp), Marks(cont, r2.ufp));
  EXPECT_EQ(QorShmAttr(QorISpecObject_var(ShmMapTestDataOf(bend).list), "_listTransfo")->Size(), 0);
}

// A fixed wall without stored transformation is an update error of the bend's build (not a crash), and a
// wall that brings no domain makes its build fail.
TEST_F(ShmMapFlattenTest, MissingInputsFailTheBuild)
{
  QorISpecObject_var w1 = ShmMapTestCreate(cont), bend = ShmMapTestCreate(cont), w2 = ShmMapTestCreate(cont);
  ShmMapTestPartDef().links = {{0, 1}, {1, 2}};
  BendData(bend, w1, w2, QorMathAxis());
  Results r1(Factory()), r2(Factory()), r3(Factory()), empty(Factory());
  FlatWall(w1, Box(4, -44, 0, 6, 6, kW), nullptr, r1);
  FlatWall(w2, Box(-24, 4, 0, 6, 6, kW), &r1, r2);
  EXPECT_EQ(FlatWall(w2, Factory()->CreateBody(), &r1, empty), 0);
  ShmMapTestDataOf(w1).list->RemoveAllTransfos();
  EXPECT_EQ(UpdateDiagnostic([&] {
              FlatBend(bend, Zone(kR, kR + kT, kW, QorPI / 2), r2, Box(4, 0, 0, 6, 6, kW), Box(0, 4, 0, 6, 6, kW), r3);
            }),
            "Internal Error");
  // A wall missing from the unmerged folded input: 0, outputs as given.
  Results r4(Factory());
  EXPECT_EQ(FlatBend(bend, Zone(kR, kR + kT, kW, QorPI / 2), r1, nullptr, nullptr, r4), 0);
  EXPECT_EQ(r4.ufd->GetNumberOfDomains(), 0);
}

// Rolled wall of arc radius 20 over 90 degrees, extent 19, t 2: the neutral fibre rho = 19 + K.t develops to
// rho.theta and the flat wall is that strip thickened, as a separate domain of each flattened result.
TEST_F(ShmMapFlattenTest, RolledWallDevelopsItsNeutralFibre)
{
  struct Case {
    double e1, e2, low, high;
  } cases[] = {{-100.0, 0.0, -100.0, 0.0}, {20.0, 5.0, -5.0, 20.0}};
  for (const Case& c : cases) {
    QorISpecObject_var rolled = ShmMapTestCreate(cont);
    ShmMapTestData& d = ShmMapTestDataOf(rolled);
    d.rho = 19.0 + kK * kT;
    d.extent = 19.0;
    d.theta = QorPI / 2;
    d.e1 = c.e1;
    d.e2 = c.e2;
    d.thickness = kT;
    EXPECT_NEAR(d.rho, 19.80103, 1e-9);
    QorIShmMapServices_var services(rolled);
    QorBody_var first, ufd = Factory()->CreateBody(), ufp = Factory()->CreateBody(), fp = Factory()->CreateBody();
    QorTpkJournalList j1, j2, j3, j4;
    ASSERT_EQ(services->FlatRolledWall(cont, QorBody_var(Zone(19, 21, 100, QorPI / 2)), QorBody_var(), QorBody_var(),
                                       QorBody_var(), first, ufd, ufp, fp, &j1, &j2, &j3, &j4, d.list),
              1);
    EXPECT_FALSE(first);
    EXPECT_EQ(j1.GetNumberOfElements(), 0);
    const double width = c.high - c.low;
    ASSERT_EQ(fp->GetNumberOfDomains(), 1);
    EXPECT_EQ(Marks(cont, fp), std::vector<QorISpecObject_var>{rolled});
    EXPECT_EQ(Marks(cont, ufd), std::vector<QorISpecObject_var>{rolled});
    EXPECT_NEAR(fp->GetVolume(), 31.10339 * kT * width, 1e-3 * width / 100.0);
    QorMathBox b = fp->GetBoundingBox();
    EXPECT_NEAR(b.GetDy(), 31.10339, 1e-5);
    EXPECT_NEAR(b.GetLow().GetY(), 0.0, 1e-9);
    EXPECT_NEAR(b.GetLow().GetZ(), c.low, 1e-9);
    EXPECT_NEAR(b.GetHigh().GetZ(), c.high, 1e-9);
    EXPECT_NEAR(b.GetDx(), kT, 1e-9);
    EXPECT_TRUE(std::fabs(b.GetLow().GetX() - 19.0) < 1e-9 || std::fabs(b.GetHigh().GetX() - 19.0) < 1e-9);
    QorIShmMapTransfo_var t;
    ASSERT_EQ(d.list->GetTransfo(rolled, t), 1);
    double angle = 0, length = 0;
    QorIShmMapTransfoCyl_var(t)->GetBendAngle(angle);
    QorIShmMapTransfoCyl_var(t)->GetBendLength(length);
    EXPECT_NEAR(angle, QorPI / 2, 1e-12);
    EXPECT_NEAR(length, 31.10339, 1e-5);
  }
  EXPECT_NEAR(31.10339 * kT * 100.0, 6220.68, 0.01);
  // A thickness the thicken cannot use makes no flat wall: 0, and no flat wall in the results.
  QorISpecObject_var rolled = ShmMapTestCreate(cont);
  ShmMapTestData& d = ShmMapTestDataOf(rolled);
  d.rho = 19.8;
  d.extent = 19.0;
  d.theta = QorPI / 2;
  d.e1 = -100.0;
  d.thickness = 0.0;
  QorBody_var first, ufd = Factory()->CreateBody(), ufp = Factory()->CreateBody(), fp = Factory()->CreateBody();
  QorTpkJournalList j1, j2, j3, j4;
  EXPECT_EQ(QorIShmMapServices_var(rolled)->FlatRolledWall(cont, QorBody_var(Zone(19, 21, 100, QorPI / 2)), QorBody_var(),
                                                          QorBody_var(), QorBody_var(), first, ufd, ufp, fp, &j1, &j2,
                                                          &j3, &j4, d.list),
            0);
  EXPECT_EQ(fp->GetNumberOfDomains(), 0);
}

// Cut-outs on the flattened L-bracket: a tool is cut into its pieces per support, each carried by the
// support's stored transformation and taken from the flattened results.
class ShmMapCutOutTest : public ShmMapFlattenTest {
protected:
  void SetUp() override
  {
    ShmMapFlattenTest::SetUp();
    w1 = ShmMapTestCreate(cont);
    bend = ShmMapTestCreate(cont);
    w2 = ShmMapTestCreate(cont);
    cutOut = ShmMapTestCreate(cont);
    ShmMapTestPartDef().links = {{0, 1}, {1, 2}};
    BendData(bend, w1, w2, QorMathAxis());
    Results r1(Factory()), r2(Factory());
    ASSERT_EQ(FlatWall(w1, Box(4, -44, 0, 6, 6, kW), nullptr, r1), 1);
    ASSERT_EQ(FlatWall(w2, Box(-24, 4, 0, 6, 6, kW), &r1, r2), 1);
    folded.reset(new Results(Factory()));
    ASSERT_EQ(FlatBend(bend, Zone(kR, kR + kT, kW, QorPI / 2), r2, Box(4, 0, 0, 6, 6, kW), Box(0, 4, 0, 6, 6, kW),
                       *folded),
              1);
  }
  // Volume of the domains of a body marked with the feature.
  double VolumeOf(const QorBody_var& iBody, const QorISpecObject_var& iFeature)
  {
    QorBody_var part = Factory()->CreateBody();
    QorShmMapTools::GetBody(cont, iFeature, iBody, part, 0);
    part->Complete();
    return part->GetVolume();
  }
  QorISpecObject_var w1, bend, w2, cutOut;
  std::unique_ptr<Results> folded;
};

TEST_F(ShmMapCutOutTest, ToolThroughTheReferenceWall)
{
  const double flat = folded->fp->GetVolume();
  QorIShmMapRequirements_var req(cutOut);
  QorShmMapNegAuxFeat negative(cont, Factory());
  QorBody_var c, e, g;
  QorTpkJournalList j1, j2, j3;
  // 10 x 10 through the thickness of the reference wall.
  ASSERT_EQ(negative.Flat(req, QorShmViewFolded, QorBody_var(Box(3, -30, 10, 7, -20, 20)), folded->ufd, c, &j1,
                          folded->ufp, e, &j2, folded->fp, g, &j3, nullptr, nullptr),
            1);
  ASSERT_TRUE(c && e && g);
  EXPECT_NEAR(g->GetVolume(), flat - 200.0, 1e-6);
  EXPECT_EQ(g->GetNumberOfDomains(), 1);
  EXPECT_NEAR(VolumeOf(c, w1), VolumeOf(folded->ufd, w1) - 200.0, 1e-6);
  EXPECT_NEAR(VolumeOf(e, w1), VolumeOf(folded->ufp, w1) - 200.0, 1e-6);
  EXPECT_NEAR(VolumeOf(e, w2), VolumeOf(folded->ufp, w2), 1e-9);
  EXPECT_EQ(Marks(cont, e), Marks(cont, folded->ufp));
  EXPECT_GT(j1.GetNumberOfItems(), 0);
}

TEST_F(ShmMapCutOutTest, ToolAcrossWallAndBend)
{
  const double flat = folded->fp->GetVolume();
  QorShmMapNegAuxFeat negative(cont, Factory());
  QorBody_var c, e, g;
  QorTpkJournalList j1, j2, j3;
  // From 5 below the bend's start into the bend zone.
  ASSERT_EQ(negative.Flat(QorIShmMapRequirements_var(cutOut), QorShmViewFolded, QorBody_var(Box(3, -5, 10, 7, 3, 20)),
                          folded->ufd, c, &j1, folded->ufp, e, &j2, folded->fp, g, &j3, nullptr, nullptr),
            1);
  EXPECT_NEAR(VolumeOf(e, w1), VolumeOf(folded->ufp, w1) - 100.0, 1e-6);
  const double bendCut = VolumeOf(folded->ufp, bend) - VolumeOf(e, bend);
  EXPECT_GT(bendCut, 10.0);
  EXPECT_NEAR(g->GetVolume(), flat - 100.0 - bendCut, 1e-5);
  EXPECT_LT(VolumeOf(c, bend), VolumeOf(folded->ufd, bend) - 1.0);
}

TEST_F(ShmMapCutOutTest, ToolMeetingNoSupportChangesNothing)
{
  QorShmMapNegAuxFeat negative(cont, Factory());
  QorBody_var c, e, g;
  QorTpkJournalList j1, j2, j3;
  ASSERT_EQ(negative.Flat(QorIShmMapRequirements_var(cutOut), QorShmViewFolded, QorBody_var(Box(100, 100, 0, 110, 110, 10)),
                          folded->ufd, c, &j1, folded->ufp, e, &j2, folded->fp, g, &j3, nullptr, nullptr),
            1);
  EXPECT_NEAR(g->GetVolume(), folded->fp->GetVolume(), 1e-9);
  EXPECT_NEAR(c->GetVolume(), folded->ufd->GetVolume(), 1e-9);
  EXPECT_NEAR(e->GetVolume(), folded->ufp->GetVolume(), 1e-9);
  EXPECT_EQ(Marks(cont, c), Marks(cont, folded->ufd));
  EXPECT_EQ(j2.GetNumberOfItems(), 0);
  EXPECT_EQ(j3.GetNumberOfItems(), 0);
  EXPECT_GT(j1.GetNumberOfItems(), 0);  // the tool's cells deleted
  // The short form collects nothing either; with the tool through the wall it gives the carried piece.
  QorBody_var pieces;
  QorTpkJournalList j;
  EXPECT_EQ(negative.Flat(QorIShmMapRequirements_var(cutOut), QorShmViewFolded, QorBody_var(Box(100, 100, 0, 110, 110, 10)),
                          pieces, &j, folded->ufd, folded->ufp, nullptr, nullptr),
            1);
  EXPECT_FALSE(pieces);
  EXPECT_EQ(negative.Flat(QorIShmMapRequirements_var(cutOut), QorShmViewFolded, QorBody_var(Box(3, -30, 10, 7, -20, 20)),
                          pieces, &j, folded->ufd, folded->ufp, nullptr, nullptr),
            1);
  ASSERT_TRUE(pieces);
  EXPECT_NEAR(pieces->GetVolume(), 200.0, 1e-6);
}

// A part of one support, the flap (rigid, turned flat by a quarter turn), with a tool through it: with the
// tool known to lie inside the support, the flattened views are the folded cut moved; they hold what the
// booleans give (volumes, boxes, the faces' boxes) and every face of the flattened result comes, in the
// journals, from the same faces of the flattened input and of the tool. The same when the flattened part is
// a copy of the flattened support (a part put together from its pieces when read): its journal then comes
// from the copy's faces.
TEST_F(ShmMapCutOutTest, FlapAloneTakesItsFlatViewsFromTheFoldedCutMoved)
{
  auto alone = [&](const QorBody_var& iBody, bool iMarked) {
    QorBody_var b = Factory()->CreateBody();
    QorShmMapTools::GetBody(cont, w2, iBody, b, iMarked ? 1 : 0);
    b->Complete();
    return b;
  };
  const QorBody_var ufd = alone(folded->ufd, true), ufp = alone(folded->ufp, true), fp = alone(folded->ufp, false);
  QorTransfoManager copier(QorMathTransformation(), Factory());
  copier.Add(fp.Ptr());
  ASSERT_EQ(copier.Run(), 0);
  const QorBody_var fpCopy(dynamic_cast<QorBody*>(copier.ReadImage(fp.Ptr())));
  ASSERT_TRUE(fpCopy);
  fpCopy->Complete();
  QorShmCellMap copyOf;  // each cell of the flattened support and its copy
  ASSERT_TRUE(QorShmMovedCopy::PairCells(fp, fpCopy, QorMathTransformation(), 1e-9, copyOf));
  const QorBody_var tool(Box(-15, 0, 10, -10, 10, 20));
  struct Run {
    QorBody_var c, e, g;
    QorTpkJournalList j1, j2, j3;
    int moved = 0;
  } runs[3];
  for (int i = 0; i < 3; ++i) {
    QorShmMapNegAuxFeat negative(cont, Factory());
    negative.SetToolInside(i > 0);
    Run& r = runs[i];
    const QorIShmMapRequirements_var requirements(cutOut);
    ASSERT_EQ(negative.Flat(requirements, QorShmViewFolded, tool, ufd, r.c, &r.j1, ufp, r.e, &r.j2, i == 2 ? fpCopy : fp,
                            r.g, &r.j3, nullptr, nullptr),
              1);
    ASSERT_TRUE(r.c && r.e && r.g);
    r.moved = negative.GetMovedSupports();
  }
  const Run& cut = runs[0];
  EXPECT_EQ(cut.moved, 0);
  // Each face of the moved result paired with the cut result's face of the same box; both come from the same
  // cells of the flattened input and of the tool, in the unmerged and in the merged flattened journals.
  QorListPtrQorCell inputs, cutFaces;
  ufp->GetAllCells(inputs, 2);
  fpCopy->GetAllCells(inputs, 2);
  tool->GetAllCells(inputs, 2);
  // The faces a face comes from, a copy's face read as the face it copies when iFromCopy.
  auto origins = [&](QorCell* iFace, const QorTpkJournalList& iJournal, bool iFromCopy) {
    QorListPtrQorGeometry firsts;
    iJournal.FindFirsts(iFace, firsts, QorTpkRequestWithCreation);
    std::set<QorGeometry*> known;
    for (QorGeometry* g : firsts)
      for (QorCell* c : inputs) {
        if (g != static_cast<QorGeometry*>(c)) continue;
        QorGeometry* original = g;
        for (const auto& [cell, copy] : copyOf)
          if (copy == g) original = const_cast<QorGeometry*>(cell);
        // Where the flattened part is the copy, its faces stand for the support's, which are not read.
        EXPECT_FALSE(original != g && !iFromCopy);
        EXPECT_FALSE(copyOf.count(g) && iFromCopy);
        known.insert(original);
      }
    return known;
  };
  auto boxOf = [](QorCell* iFace) {
    QorMathBox b;
    iFace->GetBoundingBox(b);
    return b;
  };
  cut.e->GetAllCells(cutFaces, 2);
  for (int i = 1; i < 3; ++i) {
    const Run& moved = runs[i];
    ASSERT_EQ(moved.moved, 1);
    EXPECT_NEAR(moved.c->GetVolume(), ufd->GetVolume() - 100.0, 1e-6);
    for (auto [a, b] : {std::pair{cut.e, moved.e}, std::pair{cut.g, moved.g}}) {
      EXPECT_NEAR(b->GetVolume(), ufp->GetVolume() - 100.0, 1e-6);
      EXPECT_NEAR(a->GetVolume(), b->GetVolume(), 1e-6);
    }
    EXPECT_EQ(Marks(cont, moved.e), Marks(cont, ufp));
    EXPECT_EQ(Marks(cont, moved.c), Marks(cont, ufd));
    QorListPtrQorCell movedFaces;
    moved.e->GetAllCells(movedFaces, 2);
    ASSERT_EQ(cutFaces.Size(), movedFaces.Size());
    for (QorCell* face : movedFaces) {
      const QorMathBox b = boxOf(face);
      QorCell* twin = nullptr;
      for (QorCell* other : cutFaces) {
        const QorMathBox o = boxOf(other);
        if (o.GetLow().DistanceTo(b.GetLow()) < 1e-6 && o.GetHigh().DistanceTo(b.GetHigh()) < 1e-6) twin = other;
      }
      ASSERT_TRUE(twin);
      const std::set<QorGeometry*> from = origins(face, moved.j2, false);
      EXPECT_FALSE(from.empty());
      EXPECT_EQ(from, origins(twin, cut.j2, false));
      EXPECT_EQ(origins(face, moved.j3, i == 2), origins(twin, cut.j3, false));
    }
  }
}

// A support met by the tool without stored transformation: the update error, not a crash.
TEST_F(ShmMapCutOutTest, SupportWithoutTransformationFailsTheBuild)
{
  ShmMapTestDataOf(w1).list->RemoveAllTransfos();
  QorShmMapNegAuxFeat negative(cont, Factory());
  QorBody_var c, e, g;
  QorTpkJournalList j1, j2, j3;
  EXPECT_EQ(UpdateDiagnostic([&] {
              negative.Flat(QorIShmMapRequirements_var(cutOut), QorShmViewFolded, QorBody_var(Box(3, -30, 10, 7, -20, 20)),
                            folded->ufd, c, &j1, folded->ufp, e, &j2, folded->fp, g, &j3, nullptr, nullptr);
            }),
            "Internal Error");
}

// A flange on the 50 mm bottom edge of the reference wall (50 x 20 x 2): its profile (the flange's outer skin)
// in the plane x = 0 leaves the edge outwards along a quarter arc of radius 4, then 16 up. The flange develops
// into the wall's plane beyond the edge and is fused with the flat pattern.
class ShmMapFlangeTest : public ShmMapFlattenTest {
protected:
  void SetUp() override
  {
    ShmMapFlattenTest::SetUp();
    wall = ShmMapTestCreate(cont);
    flange = ShmMapTestCreate(cont);
    ShmMapTestPartDef().links = {{0, 1}};
    // The wall's result, named by its folded component: bottom faces "1", top "2", sides "0".
    QorISpecObject_var wallComponent = ShmMapTestCreateHelper(cont, "MapTestComp", wall);
    pad = Box(0, 0, 0, 50, 20, kT);
    scope = new QorBrpScope;
    const std::string tag = "T" + std::to_string(QorMfGetDiezele(wallComponent.Ptr())) + "|";
    QorListPtrQorCell faces;
    pad->GetAllCells(faces, 2);
    for (QorCell* c : faces) {
      const QorMathBox b = c->GetBoundingBox();
      const bool skin = b.GetDz() < 1e-9;
      scope->Set(c, {tag + (skin ? (b.GetLow().GetZ() < 1e-9 ? "1|" : "2|") : "0|")});
    }
    QorISpecObject_var sheet = ShmMapTestCreateHelper(cont, "MapTestGeom");
    ShmMapTestDataOf(sheet).body = pad;
    ShmMapTestDataOf(sheet).scope = scope;
    QorListValQorBaseUnknown_var held;
    held.Append(QorBaseUnknown_var(pad));
    held.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(scope)));
    sheet->SetImplementationValue(held);
    // The flange's folded input is that result; its guide the bottom edge at y = 20.
    QorISpecObject_var flangeComponent = ShmMapTestCreateHelper(cont, "MapTestComp", flange);
    ShmMapTestDataOf(flangeComponent).result = sheet;
    ShmMapTestData& f = ShmMapTestDataOf(flange);
    f.component = flangeComponent;
    QorISpecObject_var guide = ShmMapTestCreateHelper(cont, "MapTestEdgeRef");
    QorListPtrQorCell edges;
    pad->GetAllCells(edges, 1);
    for (QorCell* e : edges) {
      const QorMathBox b = e->GetBoundingBox();
      if (b.GetDx() > 1.0 && std::fabs(b.GetLow().GetY() - 20.0) < 1e-9 && std::fabs(b.GetLow().GetZ()) < 1e-9)
        ShmMapTestDataOf(guide).cells.push_back(e);
    }
    ASSERT_EQ(ShmMapTestDataOf(guide).cells.size(), 1u);
    f.guides.Append(guide);
    f.sketch = ShmMapTestCreateHelper(cont, "MapTestGeom");
    f.thickness = kT;
    f.sweep = 1.0;  // the reference surface on the far side: the flat flange continues the wall
    f.reference = QorMathDirection(0, 0, 1);
  }
  void TearDown() override
  {
    scope->Release();
    ShmMapFlattenTest::TearDown();
  }
  // The profile in the plane x = 0, moved by dy from the edge.
  void Profile(double dy)
  {
    const double h = 4.0 / std::sqrt(2.0);
    Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(0, 20 + dy, 0), gp_Pnt(0, 20 + dy + h, 4.0 - h), gp_Pnt(0, 24 + dy, 4)).Value();
    TopoDS_Edge a = BRepBuilderAPI_MakeEdge(arc).Edge();
    TopoDS_Edge l = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 24 + dy, 4), gp_Pnt(0, 24 + dy, 20)).Edge();
    ShmMapTestData& s = ShmMapTestDataOf(ShmMapTestDataOf(flange).sketch);
    s.body = QorOcct::MakeBody(Factory(), BRepBuilderAPI_MakeWire(a, l).Wire());
    s.sketchAxis = QorMathAxis(QorMathPoint(0, 20, 0), QorMathDirection(0, 1, 0), QorMathDirection(0, 0, 1),
                               QorMathDirection(1, 0, 0));
  }
  int Flatten(const Results& iWall, Results& oFlange)
  {
    QorIShmMapListTransfo_var list = ShmMapTestDataOf(flange).list;
    list->RemoveAllTransfos();
    return QorIShmMapServices_var(flange)->FlatFlange(cont, QorBody_var(Box(0, 20, 0, 50, 24, 20)), iWall.ufd, iWall.ufp,
                                                      iWall.fp, kT, kT, oFlange.ufd, &oFlange.j1, oFlange.ufp,
                                                      &oFlange.j2, oFlange.fp, &oFlange.j3, oFlange.fourth,
                                                      &oFlange.j4, list);
  }
  QorISpecObject_var wall, flange;
  QorBody* pad = nullptr;
  QorBrpScope* scope = nullptr;
};

TEST_F(ShmMapFlangeTest, FlangeOnAStraightEdgeFlattensIntoTheWallPlane)
{
  Profile(0.0);
  Results r1(Factory()), r2(Factory());
  ASSERT_EQ(FlatWall(wall, pad, nullptr, r1), 1);
  ASSERT_EQ(Flatten(r1, r2), 1);
  // The reference surface lies k.t inside the drawn profile (k = 1: the flange's inner skin, radius 2), and
  // the flange's thickness continues the wall's band.
  const double developed = (4.0 - kT) * QorPI / 2 + 16.0;
  QorMathBox b = r2.fp->GetBoundingBox();
  ASSERT_EQ(r2.fp->GetNumberOfDomains(), 1);
  EXPECT_NEAR(b.GetLow().GetZ(), 0.0, 1e-6);
  EXPECT_NEAR(b.GetHigh().GetZ(), kT, 1e-6);
  EXPECT_NEAR(b.GetHigh().GetY(), 20.0 + developed, 1e-3);
  EXPECT_NEAR(r2.fp->GetVolume(), 50.0 * (20.0 + developed) * kT, 0.5);
  EXPECT_EQ(Marks(cont, r2.ufp), (std::vector<QorISpecObject_var>{wall, flange}));
  EXPECT_EQ(Marks(cont, r2.ufd), (std::vector<QorISpecObject_var>{wall, flange}));
  QorIShmMapTransfo_var t;
  ASSERT_EQ(ShmMapTestDataOf(flange).list->GetTransfo(flange, t), 1);
  QorShmMapTransfoType type = 0;
  t->GetType(type);
  EXPECT_EQ(type, QorShmTransfoSwept);
}

TEST_F(ShmMapFlangeTest, ProfileOffTheGuideAndLoops)
{
  Results r1(Factory()), r2(Factory()), r3(Factory());
  ASSERT_EQ(FlatWall(wall, pad, nullptr, r1), 1);
  Profile(0.1);
  EXPECT_EQ(UpdateDiagnostic([&] { Flatten(r1, r2); }), "The Profile is not connected with the Guide.");
  Profile(0.0);
  ShmMapTestPartDef().links = {{0, 1}, {1, 0}};
  EXPECT_EQ(UpdateDiagnostic([&] { Flatten(r1, r3); }), "Loop in a set of Flange");
}

// The L-bracket with a flange on the free end of its second leg (the edge x = -24 of its inner face y = 4),
// hung softly on the tree: the bend's unbending flattens it after carrying the leg, beyond the leg's end.
TEST_F(ShmMapFlattenTest, SoftFlangeFlattenedAtTheEndOfTheBendsUnbending)
{
  QorISpecObject_var w1 = ShmMapTestCreate(cont), bend = ShmMapTestCreate(cont), w2 = ShmMapTestCreate(cont),
                     flange = ShmMapTestCreate(cont);
  ShmMapTestPartDef().links = {{0, 1}, {1, 2}};
  ShmMapTestPartDef().softLinks = {{3, {2}}};
  BendData(bend, w1, w2, QorMathAxis());
  // The second leg as the flange's folded input, named by its component: inner face "1", outer "2".
  QorISpecObject_var legComponent = ShmMapTestCreateHelper(cont, "MapTestComp", w2);
  QorBody* leg = Box(-24, 4, 0, 0, 6, kW);
  QorBrpScope* scope = new QorBrpScope;
  const std::string tag = "T" + std::to_string(QorMfGetDiezele(legComponent.Ptr())) + "|";
  QorListPtrQorCell faces, edges;
  leg->GetAllCells(faces, 2);
  for (QorCell* c : faces) {
    const QorMathBox b = c->GetBoundingBox();
    const bool skin = b.GetDy() < 1e-9;
    scope->Set(c, {tag + (skin ? (b.GetLow().GetY() < 4.0 + 1e-9 ? "1|" : "2|") : "0|")});
  }
  QorISpecObject_var sheet = ShmMapTestCreateHelper(cont, "MapTestGeom");
  ShmMapTestDataOf(sheet).body = leg;
  ShmMapTestDataOf(sheet).scope = scope;
  QorListValQorBaseUnknown_var held;
  held.Append(QorBaseUnknown_var(leg));
  held.Append(QorBaseUnknown_var(static_cast<QorBaseUnknown*>(scope)));
  sheet->SetImplementationValue(held);
  QorISpecObject_var flangeComponent = ShmMapTestCreateHelper(cont, "MapTestComp", flange);
  ShmMapTestDataOf(flangeComponent).result = sheet;
  ShmMapTestData& f = ShmMapTestDataOf(flange);
  f.component = flangeComponent;
  QorISpecObject_var guide = ShmMapTestCreateHelper(cont, "MapTestEdgeRef");
  leg->GetAllCells(edges, 1);
  for (QorCell* e : edges) {
    const QorMathBox b = e->GetBoundingBox();
    if (b.GetDz() > 1.0 && std::fabs(b.GetLow().GetX() + 24.0) < 1e-9 && std::fabs(b.GetLow().GetY() - 4.0) < 1e-9)
      ShmMapTestDataOf(guide).cells.push_back(e);
  }
  ASSERT_EQ(ShmMapTestDataOf(guide).cells.size(), 1u);
  f.guides.Append(guide);
  f.thickness = kT;
  f.sweep = 1.0;
  f.reference = QorMathDirection(1, 0, 0);  // the reference wall's normal
  // The profile in the plane z = 0: leaving the edge along -x, a quarter arc of radius 4 turning to +y, 16 on.
  const double h = 4.0 / std::sqrt(2.0);
  Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(gp_Pnt(-24, 4, 0), gp_Pnt(-24 - h, 8 - h, 0), gp_Pnt(-28, 8, 0)).Value();
  TopoDS_Edge a = BRepBuilderAPI_MakeEdge(arc).Edge();
  TopoDS_Edge l = BRepBuilderAPI_MakeEdge(gp_Pnt(-28, 8, 0), gp_Pnt(-28, 24, 0)).Edge();
  f.sketch = ShmMapTestCreateHelper(cont, "MapTestGeom");
  ShmMapTestDataOf(f.sketch).body = QorOcct::MakeBody(Factory(), BRepBuilderAPI_MakeWire(a, l).Wire());
  ShmMapTestDataOf(f.sketch).sketchAxis = QorMathAxis(QorMathPoint(-24, 4, 0), QorMathDirection(-1, 0, 0),
                                                      QorMathDirection(0, 1, 0), QorMathDirection(0, 0, 1));

  Results r1(Factory()), r2(Factory()), r3(Factory());
  ASSERT_EQ(FlatWall(w1, Box(4, -44, 0, 6, 6, kW), nullptr, r1), 1);
  ASSERT_EQ(FlatWall(w2, Box(-24, 4, 0, 6, 6, kW), &r1, r2), 1);
  ASSERT_EQ(FlatBend(bend, Zone(kR, kR + kT, kW, QorPI / 2), r2, Box(4, 0, 0, 6, 6, kW), Box(0, 4, 0, 6, 6, kW), r3), 1);
  EXPECT_EQ(Marks(cont, r3.ufp), (std::vector<QorISpecObject_var>{w1, w2, bend, flange}));
  // One planar solid: the legs, the bend, and the flange developed at its inner skin (pi + 16) beyond the leg.
  const double length = 44.0 + kL + 24.0 + (4.0 - kT) * QorPI / 2 + 16.0;
  ASSERT_EQ(r3.fp->GetNumberOfDomains(), 1);
  QorMathBox b = r3.fp->GetBoundingBox();
  EXPECT_NEAR(b.GetDy(), length, 1e-3);
  EXPECT_NEAR(b.GetLow().GetX(), 4.0, 1e-6);
  EXPECT_NEAR(b.GetHigh().GetX(), 6.0, 1e-6);
  EXPECT_NEAR(r3.fp->GetVolume(), length * kT * kW, 0.5);
  scope->Release();
}

// The operations without work answer 0 and leave every output as given.
TEST_F(ShmMapFlattenTest, OperationsWithoutWorkAnswerZero)
{
  QorISpecObject_var feature = ShmMapTestCreate(cont);
  QorIShmMapServices_var services(feature);
  QorBody_var in(Box(0, 0, 0, 1, 1, 1)), n;
  Results r(Factory());
  QorIShmMapListTransfo_var list = ShmMapTestDataOf(feature).list;
  const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"UnFlatWall", [&] { return services->UnFlatWall(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4, list); }},
      {"UnFlatBend", [&] { return services->UnFlatBend(in, in, in, in, n, n, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4, list); }},
      {"UnFlatFlange", [&] { return services->UnFlatFlange(in, in, in, in, 1, 1, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4, list); }},
      {"FlatPFF", [&] { return services->FlatPFF(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4); }},
      {"UnFlatPFF", [&] { return services->UnFlatPFF(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4); }},
      {"FlatNFF", [&] { return services->FlatNFF(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3); }},
      {"UnFlatNFF", [&] { return services->UnFlatNFF(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3); }},
      {"FlatCF", [&] { return services->FlatCF(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4); }},
      {"UnFlatCF", [&] { return services->UnFlatCF(in, in, in, in, r.ufd, &r.j1, r.ufp, &r.j2, r.fp, &r.j3, r.fourth, &r.j4); }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_EQ(call(), 0) << name;
    for (QorBody* b : {r.ufd.Ptr(), r.ufp.Ptr(), r.fp.Ptr(), r.fourth.Ptr()}) EXPECT_EQ(b->GetNumberOfDomains(), 0) << name;
    for (QorTpkJournalList* j : {&r.j1, &r.j2, &r.j3, &r.j4}) EXPECT_EQ(j->GetNumberOfElements(), 0) << name;
  }
  EXPECT_EQ(QorShmAttr(QorISpecObject_var(list), "_listTransfo")->Size(), 0);
}
