// "model" documents: round trip of a built model and refusal of damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LegacyModel/QorLgvBinding.h"
#include "LgvFixture.h"
#include "QorGeometricObjects/QorCurve.h"
#include "QorGeometricObjects/QorPoint.h"
#include "QorGeometricObjects/QorSurface.h"
#include "QorTestSupport.h"

namespace {

// The session is one process-wide object, so a model left open by one test would still be current
// in the next. Closing everything on both sides gives each test an empty session, even when a
// failed ASSERT ends the one before early. The refusal test depends on this, since it expects no
// current model.
struct ModelFile : ::testing::Test {
  void SetUp() override { Lgv::Session::Get().CloseAll(); }
  void TearDown() override { Lgv::Session::Get().CloseAll(); }
};

// Fills the model with one or more pieces of many kinds of stored data, so that a save has to
// write them all. It hands back the same fixture, which lets the caller chain build() or save().
LgvFixture& Sample(LgvFixture& f)
{
  int32_t set = f.tolSet(f.solid());
  int32_t face = f.face();
  int32_t t = f.ttrs(set, 1, {face});
  f.cls(t, 6, true);
  // The blank, percent sign and dash in the second word are characters the text format uses
  // itself: blanks separate fields, % starts an escape and a lone dash fills an empty field.
  f.item(t, 1201).ints({2, 10}).reals({0.05, 0.0}).words({"FLAT", "a b%-"});
  f.item(t, 1001).ints({0}).words({"A"});
  f.textRecord(f.annotation(t, 1201), {"LINE ONE", "-"});
  f.parameter("UNMSTD", "ANSI Y14.5");
  // 1e-300 would collapse to 0 if written with a fixed number of decimals.
  f.model().Find(face)->point = std::array<double, 3>{0.1, -2.0, 1e-300};
  f.model().Find(face)->path = {{28, face}, {0, 0}};
  f.model().cuts[{face, face}] = {face};
  // The empty second line of the first text must survive as a line of its own; the round trip
  // reads it back as noteTexts[0][1].
  f.note(t, {{"FIRST", ""}, {"SECOND"}});
  // Nine coordinates make three vertices, so the triangle's indices 0, 1 and 2 are all below the
  // vertex count.
  f.face({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  f.window("Top view", 2, {0, 0, 100}, {0, 0, -1}, {0, 1, 0}, 100, 0.6, 1);
  f.geometryType(face, 27);
  // The flag defaults to 1 in a new model, so only a 0 shows that it was really saved and read
  // back.
  f.project(false);
  f.refPoint({0.1, -2.0, 3.5});
  f.refLine({0, 0, 5}, {0, 0, 2});
  // The two directions are not perpendicular, which is allowed as long as they are not parallel.
  f.refPlane({1, 2, 7}, {1, 0, 0}, {1, 1, 0});
  return f;
}

// The geometry object a bound element answers under the name of its kind (null when it does not).
QorBaseUnknown_var Geometry(int32_t element, const char* kind, int32_t slot)
{
  // The bind call returns a new reference; adopting it hands that reference to the handle instead
  // of adding a second one.
  return QorBaseUnknown_var(QorIABindInterface(element, kind, slot), QorAdopt);
}

TEST_F(ModelFile, RoundTripKeepsEverything)
{
  LgvFixture f("a.model");
  Sample(f).build();
  std::string text = Lgv::SaveModelText(f.model());
  std::string error;
  int32_t slot = Lgv::LoadModelText(text, error);
  ASSERT_NE(slot, 0) << error;
  EXPECT_EQ(QorIAModel::GetCurrent()->Slot(), slot);
  const Lgv::Model& loaded = *Lgv::Session::Get().FindModel(slot);
  // Saving the loaded model again and comparing texts covers everything the format writes, without
  // a check per field.
  EXPECT_EQ(Lgv::SaveModelText(loaded), text);
  EXPECT_EQ(loaded.project, 0);
  const Lgv::Element* note = nullptr;
  const Lgv::Element* meshed = nullptr;
  // Sample does not report its element numbers, so the note and the meshed face are found by their
  // content.
  for (const auto& [n, e] : loaded.elements) {
    if (!e.noteTexts.empty()) note = &e;
    if (!e.meshVertices.empty()) meshed = &e;
  }
  ASSERT_TRUE(note && meshed);
  ASSERT_EQ(note->noteTexts.size(), 2u);
  EXPECT_EQ(note->noteTexts[0][1], "");
  EXPECT_EQ(meshed->meshTriangles, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ModelFile, ReferenceGeometryRoundTripsAndIsAnsweredByItsElement)
{
  LgvFixture f;
  int32_t point = f.refPoint({0.1, -2.0, 3.5});
  int32_t line = f.refLine({0, 0, 5}, {0, 0, 2});
  int32_t plane = f.refPlane({1, 2, 7}, {1, 0, 0}, {1, 1, 0});
  TempDir tmp;
  std::string path = tmp.File("reference.model");
  ASSERT_EQ(f.save(path), 0);
  // With the built model gone, the answers below can only come from the file. The numbers in
  // point, line and plane still apply because the file stores element numbers.
  Lgv::Session::Get().CloseAll();
  std::string error;
  int32_t slot = Lgv::LoadModelFile(path, error);
  ASSERT_NE(slot, 0) << error;

  QorPoint_var p(Geometry(point, "QorPoint", slot));
  ASSERT_TRUE(p);
  // The distance must be exactly zero: the coordinates have to come back from the text bit for
  // bit.
  EXPECT_EQ(p->GetMathPoint().DistanceTo(QorMathPoint(0.1, -2.0, 3.5)), 0.0);
  QorLine_var l(Geometry(line, "QorLine", slot));
  ASSERT_TRUE(l);
  EXPECT_NEAR(l->GetOrigin().DistanceTo(QorMathPoint(0, 0, 5)), 0.0, 1e-12);
  // The line was given the direction (0, 0, 2), so a z of 1 shows that the answered direction has
  // unit length.
  EXPECT_NEAR(l->GetDirection().GetZ(), 1.0, 1e-12);
  QorPlane_var pl(Geometry(plane, "QorPlane", slot));
  ASSERT_TRUE(pl);
  EXPECT_NEAR(pl->GetOrigin().DistanceTo(QorMathPoint(1, 2, 7)), 0.0, 1e-12);
  // The cross product of (1, 0, 0) and (1, 1, 0) is (0, 0, 1).
  EXPECT_NEAR(pl->GetNormal().GetZ(), 1.0, 1e-12);
  // This point shares z = 7 with the plane's origin, so it lies in the plane.
  EXPECT_NEAR(pl->GetMathPlane().Distance(QorMathPoint(5, -3, 7)), 0.0, 1e-12);

  // One object per element; an element answers only its own kind, other elements none.
  EXPECT_EQ(Geometry(point, "QorPoint", slot).Ptr(), p.Ptr());
  EXPECT_FALSE(Geometry(point, "QorLine", slot));
  EXPECT_FALSE(Geometry(line, "QorPlane", slot));
  EXPECT_FALSE(Geometry(plane, "QorPoint", slot));
  EXPECT_FALSE(Geometry(1, "QorPoint", slot)) << "the model master has no geometry";

  // A handle kept past the model's close stays usable.
  Lgv::Session::Get().CloseModel(slot);
  // Closing the model releases its bound objects, but p holds its own reference to the point.
  EXPECT_EQ(p->GetMathPoint().GetY(), -2.0);
}

TEST_F(ModelFile, FileSaveAndLoad)
{
  LgvFixture f;
  TempDir tmp;
  auto path = std::filesystem::path(tmp.File("lgv-roundtrip.model"));
  ASSERT_EQ(Sample(f).save(path.string()), 0);
  std::string error;
  int32_t slot = Lgv::LoadModelFile(path.string(), error);
  ASSERT_NE(slot, 0) << error;
  // Loading records the file's path in the model.
  EXPECT_EQ(Lgv::Session::Get().FindModel(slot)->path, path.string());
  EXPECT_EQ(Lgv::LoadModelFile(path.string() + ".none", error), 0);
  std::filesystem::remove(path);
}

TEST_F(ModelFile, DamagedFilesAreRefusedWithTheirLine)
{
  const std::string head = "QORLGV-MODEL 1\nelement 1 1000 1 0 - -\n";
  // Each message is a fragment of the expected error. In the first mesh case, three vertices take
  // nine coordinates, then one triangle uses 0, 1 and 3, and 3 is outside 0 to 2. In the window
  // case, type, eye, sight, up, distance 10 and angle 0.5 use up the numbers, leaving none for the
  // zoom.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "not a model file"},
      {"QORDOC 1\nend\n", "line 1: not a model file"},
      {"QORLGV-MODEL 2\nend\n", "line 1: unknown format version 2"},
      {head, "truncated"},
      {head + "element 2 130 1 0 SING -\nrecord 2 100 5 1 2\nend\n", "line 4: integer count 5 exceeds"},
      {head + "element 2 130 1 0 SING -\nrecord 2 100 2147483647 1\nend\n", "line 4: integer count 2147483647 exceeds"},
      {head + "element 2 130 1 0 - -\nrecord 2 100 0 0 0 1 TOOLONGWORD\nend\n", "line 4: word longer than 8"},
      {head + "element 2 130 1 0 - -\nlink 1 2 0 9 0\nend\n", "line 4: element 9 does not exist"},
      {head + "element 2 777 1 0 - -\nend\n", "line 3: unknown element type 777"},
      {head + "element 2 130 1 0 - -\nelement 2 130 1 0 - -\nend\n", "line 4: element 2 repeated"},
      {head + "record 5 100 0 0 0 0\nend\n", "line 3: element 5 is not defined above"},
      {head + "element 2 130 1 0 - -\nrecord 2 100 1 x 0 0 0\nend\n", "line 4: bad integer 'x'"},
      {head + "element 2 130 1 0 - -\nrecord 2 100 0 0 1 nan 0\nend\n", "line 4: bad real 'nan'"},
      {head + "element 2 130 1 0 - -\nrecord 2 100 0 0 0 0 7\nend\n", "line 4: unexpected data"},
      {head + "end\nelement 2 130 1 0 - -\n", "line 4: data after the end line"},
      {head + "bogus 1\nend\n", "line 3: unknown line 'bogus'"},
      {head + "element 2 130 1 0 %4 -\nend\n", "line 3: bad escape"},
      {"QORLGV-MODEL 1\nend\n", "no model master"},
      {head + "element 2 130 1 0 - -\nelement 3 151 1 0 - -\nsatellite 2 3\nsatellite 2 3\nend\n", "line 6: satellite 3 repeated"},
      {head + "element 2 1003 1 0 - -\nelement 3 130 1 0 - -\nmember 2 3\nmember 2 3\nend\n", "line 6: member 3 repeated"},
      {head + "project 2\nend\n", "line 3: project flag must be 0 or 1"},
      {head + "element 2 24 1 0 - -\nmesh 2 3 0 0 0 1 0 0 0 1 0 1 0 1 3\nend\n", "line 4: vertex index 3 outside"},
      {head + "element 2 24 1 0 - -\nmesh 2 2 0 0 0 1 0 0 1 0 1 -1\nend\n", "line 4: vertex index -1 outside"},
      {head + "element 2 24 1 0 - -\nmesh 2 1 0 0 0 5 0\nend\n", "line 4: triangle count 5 exceeds"},
      {head + "window Front 1 0 0 0 0 1 0 0 0 1 10 0.5\nend\n", "line 3: missing zoom"},
      {head + "udb 1 REQUPLF RTBPLF 1 2.5\nudb 1 REQUPLF RTBPLF 1 3\nend\n", "line 4: user value repeated"},
      {head + "udb 9 REQUPLF RTBPLF 1 2.5\nend\n", "line 3: element 9 is not defined above"},
      {head + "element 2 37 2 0 - -\nnote 2 3 a b\nend\n", "line 4: line count 3 exceeds"},
      {head + "note 4 1 a\nend\n", "line 3: element 4 is not defined above"},
      {head + "element 2 2 1 0 - -\nrefline 2 0 0 0 0 0 0\nend\n", "line 4: a reference line without direction"},
      {head + "element 2 2 3 0 - -\nrefplane 2 0 0 0 1 0 0 -2 0 0\nend\n", "line 4: a reference plane of null or parallel"},
      {head + "element 2 2 3 0 - -\nrefplane 2 0 0 0 1 0 0 0 0 0\nend\n", "line 4: a reference plane of null or parallel"},
      {head + "element 2 2 1 0 - -\nrefpoint 2 1 2 3\nend\n", "line 4: a reference point belongs to an element of type 1"},
      {head + "element 2 1 1 0 - -\nrefline 2 0 0 0 1 0 0\nend\n", "line 4: a reference line or plane belongs to an element of type 2"},
      {head + "element 2 1 1 0 - -\nrefpoint 2 1 2\nend\n", "line 4: missing coordinate"},
      {head + "element 2 1 1 0 - -\nrefpoint 2 1 2 inf\nend\n", "line 4: bad coordinate 'inf'"},
      {head + "element 2 2 1 0 - -\nrefline 2 0 0 0 1 0 0 1\nend\n", "line 4: unexpected data"},
      {head + "element 2 1 1 0 - -\nrefpoint 2 1 2 3\nrefpoint 2 1 2 3\nend\n", "line 5: second reference geometry"},
      {head + "refpoint 2 1 2 3\nend\n", "line 3: element 2 is not defined above"},
  };
  for (const Case& c : cases) {
    // A fresh string per case keeps an earlier message from satisfying a later check.
    std::string error;
    EXPECT_EQ(Lgv::LoadModelText(c.text, error), 0) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error << " / expected " << c.message;
    EXPECT_EQ(QorIAModel::GetCurrent(), nullptr) << "a refused file leaves no model";
  }
}

TEST_F(ModelFile, SeedFilesLoad)
{
  // Subdirectories are not descended into. A missing directory makes the iterator throw, while an
  // empty one passes without loading anything.
  for (const auto& entry : std::filesystem::directory_iterator(LGV_FUZZ_SEEDS)) {
    std::string error;
    EXPECT_NE(Lgv::LoadModelFile(entry.path().string(), error), 0) << error;
  }
}

}  // namespace
