// Patterns of stamps: the punch moved to every built instance and stamped into the part (each in its own
// region, or into the body the previous instance left), on real plates; the checks of a pattern feature's
// build.
#include "ShfTestFixture.h"
#include "ShmGeoFixture.h"

#include "QorShfPattern.h"
#include "QorShmTechnoStampingOperator.h"

#include "QorLiteralFeatures/QorKweInterfaces.h"
#include "QorMathematics/QorMathBox.h"
#include "QorMathematics/QorMathCurves.h"
#include "QorMechanicalModeler/QorMecModInterfaces.h"
#include "QorMechanicalModeler/QorPartDesignFeature.h"
#include "QorObjectSpecsModeler/QorSpecErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
QorMathBox BoxOf(QorBody* iBody)
{
  QorMathBox b;
  iBody->GetBoundingBox(b);
  return b;
}
}  // namespace

class ShfStampPattern : public ShmGeoTest {
protected:
  void SetUp() override
  {
    ShmGeoTest::SetUp();
    plate = Box(0, 0, 0, 100, 100, 2);
    // The item: a round stamp of diameter 8 at (40, 50) pressed up into the plate.
    QorShfPunchType type = QorShfPointStamp;
    QorMathPoint p(40, 50, 0);
    QorMathDirection z(0, 0, 1);
    QorShmTechnoPointPunchOperator punchOp(f, type, 2.0, 8.0, 5.0, 90.0, 1.0, p, z, &punchJournal);
    ASSERT_EQ(punchOp.Run(), 1);
    punch = punchOp.GetResult();
    QorListPtrQorFace faces;
    punchOp.GetOpenedFaces(faces);
    for (QorFace* face : faces) opened.Append(face);
    QorISpecObject_var none;
    QorIRelief_var relief;
    QorShmTechnoStampingOperator stamp(f, type, punch, plate, none, z, 2.0, 5.0, opened, &journal, &booleanJournal,
                                       nullptr, relief, 1.0);
    ASSERT_EQ(stamp.Run(), 1);
    item = stamp.GetBooleanResult();
  }
  // A grid of n1 x n2 offsets, instance (i, j) at (i step1, j step2, 0).
  QorShfPattern::StampInputs Inputs(int n1, int n2, double step1, double step2)
  {
    QorShfPattern::StampInputs in;
    in.factory = f;
    in.punch = punch;
    in.input = item;
    in.direction = QorMathDirection(0, 0, 1);
    in.thickness = 2.0;
    in.height = 5.0;
    in.radius1 = 1.0;
    in.opened = opened;
    in.grid = new QorMathGridOfVectors(n1, n2);
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j) in.grid->SetVector(i, j, QorMathVector((i - 1) * step1, (j - 1) * step2, 0));
    return in;
  }
  QorBody_var plate, punch, item;
  QorListPtrQorCell opened;
  QorTpkJournalList punchJournal, journal, booleanJournal;
};

TEST_F(ShfStampPattern, DefaultRectangularGridStampsOneInstanceTwentyAway)
{
  QorShfPattern pattern;
  QorShfPattern::StampInputs in = Inputs(2, 1, 20.0, 20.0);
  QorTpkJournalList procJournal;
  QorBody_var stamped, formed;
  ASSERT_EQ(pattern.StampInstances(in, &procJournal, stamped, formed), 1);
  ASSERT_TRUE(stamped);
  ASSERT_TRUE(formed);
  EXPECT_NE(stamped.Ptr(), item.Ptr());
  EXPECT_GT(procJournal.GetNumberOfItems(), 0);

  // The formed shell is the instance's: the item's stamp moved by 20 along x.
  const QorMathBox itemBox = BoxOf(item), fb = BoxOf(formed);
  EXPECT_NEAR(fb.GetCenter().GetX(), 60.0, 1e-6);
  EXPECT_NEAR(fb.GetCenter().GetY(), 50.0, 1e-6);
  EXPECT_NEAR(fb.GetHigh().GetZ(), itemBox.GetHigh().GetZ(), 1e-6);

  // The body carries both stamps: one solid, the second stamp adding what the first one added.
  const double plateVolume = plate->GetVolume(), once = item->GetVolume();
  EXPECT_EQ(Cells(stamped, 3).Size(), 1);
  EXPECT_NEAR(stamped->GetVolume() - once, once - plateVolume, 0.05);
  EXPECT_EQ(Cells(stamped, 2).Size() - Cells(item, 2).Size(), Cells(item, 2).Size() - Cells(plate, 2).Size());
  EXPECT_EQ(pattern.Cleaning(), 1);
}

// Instances near the item (their regions meet it: stamped one after another) and instances apart (each
// stamped in its own region, all applied at once; at 40 the top row's regions reach over the plate's edge)
// alike: one solid holding every stamp, each adding the
// volume, faces and edges the item's stamp added, and the instances' formed shells one body.
TEST_F(ShfStampPattern, NearAndApartInstancesEachAddWhatTheItemAdded)
{
  struct Case {
    int n1, n2;
    double step;
  } cases[] = {{2, 1, 20.0}, {2, 2, 32.0}, {2, 2, 40.0}};
  const double plateVolume = plate->GetVolume(), once = item->GetVolume() - plateVolume;
  const int faces = Cells(item, 2).Size() - Cells(plate, 2).Size(), edges = Cells(item, 1).Size() - Cells(plate, 1).Size();
  for (const Case& c : cases) {
    QorShfPattern pattern;
    QorShfPattern::StampInputs in = Inputs(c.n1, c.n2, c.step, c.step);
    QorTpkJournalList procJournal;
    QorBody_var stamped, formed;
    const int n = c.n1 * c.n2 - 1;
    ASSERT_EQ(pattern.StampInstances(in, &procJournal, stamped, formed), n) << c.step;
    ASSERT_TRUE(stamped && formed) << c.step;
    EXPECT_EQ(Cells(stamped, 3).Size(), 1) << c.step;
    EXPECT_NEAR(stamped->GetVolume(), item->GetVolume() + n * once, 0.05 * n) << c.step;
    EXPECT_EQ(Cells(stamped, 2).Size(), Cells(item, 2).Size() + n * faces) << c.step;
    EXPECT_EQ(Cells(stamped, 1).Size(), Cells(item, 1).Size() + n * edges) << c.step;
    EXPECT_EQ(formed->GetNumberOfDomains(), n) << c.step;
    EXPECT_GT(pattern.GetBooleanJournal()->GetNumberOfItems(), 0) << c.step;
    EXPECT_EQ(pattern.Cleaning(), 1);
  }
}

TEST_F(ShfStampPattern, ItemPositionAndSuppressedInstancesBuildNothing)
{
  struct Case {
    int n1;
    bool siteBuilds;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    QorShfPattern pattern;
    QorShfPattern::StampInputs in = Inputs(c.n1, 1, 20.0, 20.0);
    in.built = [&](int, int) { return c.siteBuilds; };
    QorBody_var stamped, formed;
    EXPECT_EQ(pattern.StampInstances(in, nullptr, stamped, formed), 0) << c.n1;
    EXPECT_EQ(stamped.Ptr(), item.Ptr());
    EXPECT_FALSE(formed);
    EXPECT_EQ(pattern.Cleaning(), 1);
  }
}

TEST_F(ShfStampPattern, RotatedInstanceAtNullOffsetIsBuiltAndShellsUnite)
{
  // A crown of three about the plate's centre, 90 degrees apart: the rotation alone makes new positions.
  QorShfPattern pattern;
  QorShfPattern::StampInputs in = Inputs(1, 3, 0.0, 0.0);
  in.rotation = [](int, int j) {
    return QorMathTransformation(QorMathLine(QorMathPoint(50, 50, 0), QorMathVector(0, 0, 1)), 90.0 * j);
  };
  QorBody_var stamped, formed;
  ASSERT_EQ(pattern.StampInstances(in, nullptr, stamped, formed), 2);
  ASSERT_TRUE(formed);
  // The united shells of the instances at (50, 40) and (60, 50).
  const QorMathBox fb = BoxOf(formed);
  EXPECT_NEAR(fb.GetLow().GetY(), 40.0 - 6.0, 1e-6);
  EXPECT_NEAR(fb.GetHigh().GetX(), 60.0 + 6.0, 1e-6);
  const double plateVolume = plate->GetVolume(), once = item->GetVolume();
  EXPECT_NEAR(stamped->GetVolume() - once, 2.0 * (once - plateVolume), 0.1);
  EXPECT_EQ(pattern.Cleaning(), 1);
}

namespace {
// Each cell of a stamped body (faces, edges, vertices) as its box to a millionth and the cells of the input
// and of the punch it comes from by the journal (their positions, "+" for other origins), sorted by place.
std::vector<std::string> CellsWithOrigins(QorBody* iBody, const QorTpkJournalList& iJournal,
                                          const std::vector<QorCell*>& iInput, const std::vector<QorCell*>& iPunch)
{
  std::vector<std::string> lines;
  for (int dimension = 0; dimension <= 2; ++dimension)
    for (QorCell* cell : Cells(iBody, dimension)) {
      const QorMathBox box = cell->GetBoundingBox();
      char place[200];
      std::snprintf(place, sizeof place, "%d %.6f %.6f %.6f %.6f %.6f %.6f", dimension, box.GetLow().GetX() + 0.0,
                    box.GetLow().GetY() + 0.0, box.GetLow().GetZ() + 0.0, box.GetHigh().GetX() + 0.0,
                    box.GetHigh().GetY() + 0.0, box.GetHigh().GetZ() + 0.0);
      std::string line = place;
      QorListPtrQorGeometry firsts;
      iJournal.FindFirsts(cell, firsts, QorTpkRequestWithCreation);
      std::vector<std::string> origins;
      for (QorGeometry* g : firsts) {
        const auto input = std::find(iInput.begin(), iInput.end(), g), tool = std::find(iPunch.begin(), iPunch.end(), g);
        origins.push_back(input != iInput.end()  ? "i" + std::to_string(input - iInput.begin())
                          : tool != iPunch.end() ? "p" + std::to_string(tool - iPunch.begin())
                                                 : "+");
      }
      std::sort(origins.begin(), origins.end());
      origins.erase(std::unique(origins.begin(), origins.end()), origins.end());
      for (const std::string& o : origins) line += " " + o;
      lines.push_back(line);
    }
  std::sort(lines.begin(), lines.end());
  return lines;
}
}  // namespace

// A 3 x 3 grid about the item: the left column's regions reach over the plate's left edge and the top row's
// over its top edge. An instance whose region holds another's piece moved takes that one's stamping moved
// (the interior pair, the left pair, the top pair); the first of each kind and the corner are stamped.
// Copied or stamped, the stamped body and the formed shells hold the same cells, at the same places, coming
// from the same cells of the input and of the punch.
TEST_F(ShfStampPattern, MovedInstancesTakeTheStampingOfTheirLikeAndGiveWhatStampingGives)
{
  std::vector<QorCell*> input, tool;
  for (int dimension = 0; dimension <= 3; ++dimension) {
    for (QorCell* c : Cells(item, dimension)) input.push_back(c);
    for (QorCell* c : Cells(punch, dimension)) tool.push_back(c);
  }
  struct Build {
    std::vector<std::string> stamped, formed;
    double volume = 0.0;
    int copied = -1;
  } builds[2];
  for (bool copying : {false, true}) {
    QorShfPattern::SetCopyingMovedInstances(copying);
    QorShfPattern pattern;
    QorShfPattern::StampInputs in = Inputs(3, 3, 0.0, 0.0);
    const double dx[3] = {-32.0, 0.0, 32.0}, dy[3] = {-32.0, 0.0, 38.0};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) in.grid->SetVector(i, j, QorMathVector(dx[i - 1], dy[j - 1], 0));
    QorTpkJournalList procJournal;
    QorBody_var stamped, formed;
    ASSERT_EQ(pattern.StampInstances(in, &procJournal, stamped, formed), 8) << copying;
    ASSERT_TRUE(stamped && formed) << copying;
    Build& b = builds[copying];
    b.stamped = CellsWithOrigins(stamped, *pattern.GetBooleanJournal(), input, tool);
    b.formed = CellsWithOrigins(formed, procJournal, input, tool);
    b.volume = stamped->GetVolume();
    b.copied = pattern.GetCopiedInstances();
    EXPECT_EQ(pattern.Cleaning(), 1);
  }
  QorShfPattern::SetCopyingMovedInstances(true);
  EXPECT_EQ(builds[0].copied, 0);
  EXPECT_EQ(builds[1].copied, 4);
  const double plateVolume = plate->GetVolume(), once = item->GetVolume() - plateVolume;
  EXPECT_NEAR(builds[1].volume, item->GetVolume() + 8 * once, 0.4);
  EXPECT_NEAR(builds[1].volume, builds[0].volume, 1e-6);
  EXPECT_EQ(builds[1].stamped, builds[0].stamped);
  EXPECT_EQ(builds[1].formed, builds[0].formed);
  // The origins compared: formed cells come from the punch's cells, stamped ones from the input's.
  auto from = [](const std::vector<std::string>& iLines, const char* iKind) {
    return std::count_if(iLines.begin(), iLines.end(), [&](const std::string& l) { return l.find(iKind) != std::string::npos; });
  };
  EXPECT_GT(from(builds[1].formed, " p"), 8 * 7);
  EXPECT_GT(from(builds[1].stamped, " i"), 8 * 2);
}

using ShfPatternFeatureTest = ShfPartTest;

namespace {
// The text of the update error the build raises, "" when it completes.
std::string BuildText(const QorISpecObject_var& iPattern)
{
  QorShfPattern pattern;
  pattern.SetPattern(iPattern);
  std::string text;
  try {
    pattern.BuildStampingPattern();
  } catch (QorMfErrUpdate* e) {
    text = e->GetDiagnostic().ToUtf8();
    e->Release();
  } catch (QorError* e) {
    text = e->GetMsgId();
    e->Flush();
  }
  pattern.Cleaning();
  return text;
}
}  // namespace

TEST_F(ShfPatternFeatureTest, NoThicknessRaisesBeforeAnyInstance)
{
  QorShfPattern fresh;
  EXPECT_EQ(fresh.Cleaning(), 1);

  QorISpecObject_var shePart = MakeShePart();
  QorISpecObject_var punch, stamp, patternFeature;
  factory->CreatePunch(part, punch);
  factory->CreateStamp(part, punch, stamp);
  ASSERT_EQ(factory->CreateRectangularPattern(part, stamp, patternFeature), 1);
  Parm(shePart, "Thickness")->Valuate(0.0);
  QorShfPattern pattern;
  EXPECT_EQ(pattern.SetPattern(patternFeature), 1);
  EXPECT_TRUE(pattern.GetSite());
  const std::string text = BuildText(patternFeature);
  EXPECT_EQ(text, "Build of Folded Stamp : Thickness <= 0.");
  EXPECT_EQ(pattern.Cleaning(), 1);

  // With a thickness, the stamp's punch is looked at next: a punch never built has no tool body.
  Parm(shePart, "Thickness")->Valuate(0.002);
  QorIPrtPattern_var asPattern(static_cast<QorBaseUnknown*>(patternFeature));
  ASSERT_TRUE(asPattern);
  EXPECT_TRUE(asPattern->GetItem() == stamp);
  EXPECT_EQ(BuildText(patternFeature), "Build Folded of Stamp : Cannot find the associated Punch...");
}
