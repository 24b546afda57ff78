// Closed-corner trays bent at tiny radii (0.0001 to 0.01), made on qorhost as a user makes them: a base with a wall
// on each side, those on x = 0 and y = 0 drawn on the planes, those on the far sides on the base's end faces
// (Face.4 and Face.5), each bent to the base in that order. Each view, folded and flat, is one valid solid whose
// export, read back with the kernel, is one solid the kernel's checker accepts and measures as `measure`; or the bend
// that cannot be built carries an update error with its message, and the part has no view to export.
#include "QorHostTestSupport.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
struct Tray {
  const char* name;
  double t, radius, k;  // k < 0: the default K factor
  double relief1, relief2;
  double length, width;  // the base, along x and y
  double heights[4];     // the walls on x = 0, y = 0, x = length, y = width
  const char* failing;   // the bend whose folded view cannot be made, or null
};

const Tray Trays[] = {
    // The two trays users met: no solid at all, and a flat view turned inside out at a corner.
    {"no solid (R 0.0001)", 5.262, 0.0001, 0.42, 15.021, 3.634, 46.84, 87.7, {53.25, 53.5, 46.53, 60.72}, "Bend.3"},
    {"flat inside out (R 0.002)", 1.688, 0.002, -1, 0.97, 3.331, 134.13, 83.78, {56.44, 48.61, 16.77, 21.79}, nullptr},
    // A sweep from 0.0001 to 0.01; the first made a flat view turned inside out, as one tray of a few dozen did.
    {"R 0.0003, flat inside out", 1.289, 0.0003, 0.36, 0.351, 3.226, 106.28, 32.51, {59.2, 58.41, 44.43, 42.7}, nullptr},
    {"R 0.0001", 2.484, 0.0001, 0.33, 4.851, 1.004, 88.95, 51.94, {17.61, 37.83, 16.69, 34.51}, nullptr},
    {"R 0.0003", 1.163, 0.0003, 0.32, 1.481, 2.971, 43.62, 43.39, {43.23, 57.65, 40.97, 32.85}, nullptr},
    {"R 0.001", 5.877, 0.001, 0.31, 15.136, 5.461, 45.87, 37.07, {28.88, 51.73, 23.13, 41.17}, nullptr},
    {"R 0.002", 4.122, 0.002, 0.37, 6.773, 1.245, 36.56, 42.36, {45.62, 34.24, 29.14, 41.35}, nullptr},
    {"R 0.005", 3.157, 0.005, 0.36, 7.524, 6.771, 56.85, 64.47, {38.63, 54.38, 47.83, 27.96}, nullptr},
    {"R 0.01", 5.897, 0.01, 0.32, 7.397, 13.516, 46.72, 59.34, {16.76, 45.07, 49.41, 40.79}, nullptr},
};

std::string Number(double iValue)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", iValue);
  return buf;
}

// The tray's walls and bends; the last bend's OK expects its failure where one is known.
std::string MakeTray(const Tray& iTray)
{
  const std::string t = Number(iTray.t), half = Number(iTray.t / 2), a = Number(iTray.length),
                    b = Number(iTray.width);
  std::string s = "open part\nworkbench SheWorkshop\nstart ShePart\nset PartPanel _ThicknessFrameSpinner " + t +
                  "\nset PartPanel _BendRadiusFrameSpinner " + Number(iTray.radius) + "\n";
  if (iTray.k >= 0) s += "set PartPanel _KFactorFrameSpinner " + Number(iTray.k) + "\n";
  s += "select PartPanel _MainContainer _BendExtremitiesTabPage\nselect PartPanel _ExtremityCombo 1\n"
       "set PartPanel _Length1FrameSpinner " + Number(iTray.relief1) +
       "\nset PartPanel _Length2FrameSpinner " + Number(iTray.relief2) + "\nok PartPanel\n";
  const std::string sketches[5] = {
      "xy rect 0,0 " + a + "," + b,
      "yz rect 0,0 " + b + "," + Number(iTray.heights[0]),
      "zx rect 0," + t + " " + Number(iTray.heights[1]) + "," + a,
      "PartBody/Wall.1/Face.4 rect -" + half + ",-" + Number(iTray.width / 2) + " " +
          Number(iTray.heights[2] - iTray.t / 2) + "," + Number(iTray.width / 2),
      "PartBody/Wall.1/Face.5 rect -" + half + ",-" + Number(iTray.length / 2 - iTray.t) + " " +
          Number(iTray.heights[3] - iTray.t / 2) + "," + Number(iTray.length / 2 + iTray.t)};
  for (int i = 0; i < 5; ++i)
    s += "sketch " + sketches[i] + "\nstart Wall\npick PartBody/Sketch." + std::to_string(i + 1) + "\nok WallPanel\n";
  for (int w = 2; w <= 5; ++w) {
    s += "start Bend\npick PartBody/Wall.1\npick PartBody/Wall." + std::to_string(w) + "\n";
    s += (w == 5 && iTray.failing ? std::string("expect-error ") + iTray.failing + " " : std::string()) + "ok BendPanel\n";
  }
  return s;
}

// The volume `measure` printed for the n-th time (0 first), -1 when not found.
double Measured(const std::string& iOut, int iNth)
{
  size_t at = 0;
  for (int i = 0; i <= iNth; ++i) {
    at = iOut.find("PartBody volume ", at);
    if (at == std::string::npos) return -1;
    at += 16;
  }
  return std::atof(iOut.c_str() + at);
}

struct ReadBack {
  int solids = 0;
  bool valid = false;
  double volume = 0, area = 0, tolerance = 0;  // the largest tolerance of a vertex or an edge
};

ReadBack Read(const std::string& iPath)
{
  ReadBack r;
  STEPControl_Reader reader;
  if (reader.ReadFile(iPath.c_str()) != IFSelect_RetDone || reader.TransferRoots() < 1) return r;
  const TopoDS_Shape shape = reader.OneShape();
  for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) ++r.solids;
  r.valid = BRepCheck_Analyzer(shape).IsValid();
  GProp_GProps volume, area;
  BRepGProp::VolumeProperties(shape, volume);
  BRepGProp::SurfaceProperties(shape, area);
  r.volume = volume.Mass();
  r.area = area.Mass();
  for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More(); v.Next())
    r.tolerance = std::max(r.tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(v.Current())));
  for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
    r.tolerance = std::max(r.tolerance, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
  return r;
}

// The export measures as `measure`: to 1e-9 of the volume (the file's digits and the integration), and where the
// solid's vertices or edges carry a tolerance, to what it leaves open: each face lies anywhere within that
// tolerance of where its edges put it, so the volume is defined to the tolerance times the solid's area (folded
// trays bent at a radius R carry vertices of tolerance up to 0.73 R where a bend's zone is cut at a corner).
double VolumeTolerance(double iVolume, const ReadBack& iRead)
{
  return std::max(1e-9 * iVolume, iRead.tolerance > 1e-6 ? iRead.tolerance * iRead.area : 0.0);
}
}  // namespace

TEST(ShmTinyRadius, EachViewIsOneValidSolidExportedAsMeasuredOrTheBendCarriesTheFailure)
{
  for (const Tray& tray : Trays) {
    SCOPED_TRACE(tray.name);
    TempDir dir;
    if (tray.failing) {
      const HostRun r = RunScript(dir, "tray.qor",
                                  MakeTray(tray) + "expect-error Bend.4 render tray.png 80 60\n"
                                                   "expect-refused export-step folded.step PartBody\n"
                                                   "expect-refused start Unfold\nexpect-message SheInp26\n");
      EXPECT_EQ(r.code, 0) << r.out << r.err;
      EXPECT_NE(r.out.find(std::string("update error ") + tray.failing +
                           ": Relimit of Folded Bends : Topological Problem."),
                std::string::npos)
          << r.out;
      continue;
    }
    const HostRun r = RunScript(dir, "tray.qor",
                                MakeTray(tray) + "expect-message none\nmeasure PartBody\n"
                                                 "export-step folded.step PartBody\nstart Unfold\nexpect-message none\n"
                                                 "measure PartBody\nexport-step flat.step PartBody\n");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const char* const views[2] = {"folded", "flat"};
    for (int v = 0; v < 2; ++v) {
      SCOPED_TRACE(views[v]);
      const double measured = Measured(r.out, v);
      ASSERT_GT(measured, 0) << r.out;
      const ReadBack read = Read(dir.File(std::string(views[v]) + ".step"));
      EXPECT_EQ(read.solids, 1);
      EXPECT_TRUE(read.valid);
      EXPECT_NEAR(read.volume, measured, VolumeTolerance(measured, read))
          << "tolerance " << read.tolerance << ", area " << read.area;
    }
  }
}
