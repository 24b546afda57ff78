// The demo bracket as scripts/demo plays it: built folded (walls, bends, flange, stamp and its pattern),
// its flat pattern measured before stamping; measured, exported and drawn folded, then flattened and
// measured, exported and drawn again.
#include "QorHostTestSupport.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
// The volume and box extents of a "  PartBody volume <v> box <dx> <dy> <dz>" line, the n-th one printed.
struct Measure {
  double volume = NAN, dx = NAN, dy = NAN, dz = NAN;
};
Measure Measured(const std::string& iOut, int iNth)
{
  Measure m;
  size_t at = 0;
  for (int i = 0; i <= iNth; ++i) {
    at = iOut.find("\n  PartBody volume ", at ? at + 1 : 0);
    if (at == std::string::npos) return m;
  }
  std::sscanf(iOut.c_str() + at, "\n  PartBody volume %lf box %lf %lf %lf", &m.volume, &m.dx, &m.dy, &m.dz);
  return m;
}
}  // namespace

TEST(Demo, TheBracketFoldsAndFlattensToItsSizeAndItsFilesReadBack)
{
  TempDir dir;
  HostRun r = RunHost(dir, QOR_BRACKET_SCRIPT);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  // Nothing failed on the way: no error was shown.
  EXPECT_EQ(r.out.find("\n  message "), std::string::npos) << r.out;

  // Measured flat before stamping, then folded, then flat.
  const Measure before = Measured(r.out, 0), folded = Measured(r.out, 1), flat = Measured(r.out, 2);
  ASSERT_FALSE(std::isnan(before.volume) || std::isnan(folded.volume) || std::isnan(flat.volume)) << r.out;
  // The flat size: legs to the virtual sharps less 2 (R + t) per bend, plus the bend zones at K 0.5, and
  // the flange's developed bend and leg.
  const double bend = 5.5 * M_PI / 2 - 12;
  EXPECT_NEAR(flat.dx, 100 + 40 + bend + 5.5 * M_PI / 2 + 10, 1e-3);
  EXPECT_NEAR(flat.dy, 60 + 40 + bend, 1e-3);
  EXPECT_NEAR(flat.dx, 155.2788, 1e-3);
  EXPECT_NEAR(flat.dy, 96.6394, 1e-3);
  EXPECT_NEAR(folded.dx, 115, 1e-6);
  EXPECT_NEAR(folded.dy, 60, 1e-6);
  // The stamps change the folded solid, not the flat pattern.
  EXPECT_NEAR(flat.volume, before.volume, 1e-6);
  EXPECT_NEAR(flat.dx, before.dx, 1e-6);
  EXPECT_NEAR(flat.dy, before.dy, 1e-6);
  EXPECT_GT(std::fabs(folded.volume - flat.volume), 1.0);

  // Each STEP file holds its one solid with the volume printed; the images are drawn.
  for (const auto& [file, volume] : {std::pair{"bracket-folded.step", folded.volume}, std::pair{"bracket-flat.step", flat.volume}}) {
    SCOPED_TRACE(file);
    const std::vector<double> solids = StepSolidVolumes(dir.File(file));
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NEAR(solids[0], volume, 1e-6 * volume);
  }
  for (const char* image : {"bracket-folded.png", "bracket-flat.png"}) EXPECT_GT(DrawnPixels(dir.File(image)), 10000) << image;
}
