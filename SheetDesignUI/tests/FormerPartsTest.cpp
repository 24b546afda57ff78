// Parts saved by an earlier build of the library (SheetFeatures/tests/data/former: one of each kind, each beside
// the qorhost script that made it), opened by qorhost as a user opens them: edited, the edit undone and redone,
// unfolded and saved, then opened in a new process and folded again. Every figure (volume and box) is the one
// the same steps give on the part made afresh by this build from the same script, its picks renamed where this
// build numbers the cells otherwise.
#include "QorHostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
struct FormerPart {
  const char* name;
  const char* edit;                                        // the edit's lines
  std::vector<std::pair<std::string, std::string>> picks;  // a pick as the earlier build named it, as this one does
  bool flat;                                               // saved flat: folded first
};

void PrintTo(const FormerPart& iPart, std::ostream* oStream) { *oStream << iPart.name; }

const char* const BendRadius8 = "edit PartBody/Bend.1\nset BendPanel _RadiusFrameSpinner 8\nok BendPanel\n";

const FormerPart Parts[] = {
    {"flange-on-bend", BendRadius8, {{"Bend.1/Edge.14", "Bend.1/Edge.10"}}, false},
    {"flat", BendRadius8, {{"Bend.1/Edge.24", "Bend.1/Edge.16"}}, true},
    {"stamp", "edit PartBody/Stamp.1\nset StampPanel _Height_FrameSpinner 5\nok StampPanel\n",
     {{"PartBody/Face.2 ", "PartBody/Face.5 "}}, false},
    {"cut-out", BendRadius8, {{"PartBody/Face.4 ", "PartBody/Face.8 "}}, false},
    // Saved without the thickness its cut-out goes through, its depth the thickness: it goes through the thicker sheet.
    {"through-cut-out", "start ShePart\nset PartPanel _ThicknessFrameSpinner 2\nok PartPanel\n", {}, false},
    {"wall-on-edge",
     "edit PartBody/WallOnEdge.1\nset QorSheCreateWallOnEdgePanel _HeightFrameSpinner 40\n"
     "ok QorSheCreateWallOnEdgePanel\n",
     {{"WallOnEdge.1/Edge.24", "WallOnEdge.1/Edge.16"}}, false},
    {"edited", "edit PartBody/Flange.1\nset FlangePanel LengthFrameSpinner 30\nok FlangePanel\n", {}, false},
    {"bracket", "edit PartBody/Bend.2\nset BendPanel _RadiusFrameSpinner 3\nok BendPanel\n",
     {{"Bend.2/Edge.35", "Bend.2/Edge.46"}}, false},
};

std::string DataFile(const std::string& iName) { return ReadFile(std::string(QOR_FORMER_PARTS "/") + iName); }

// The steps after the part is there: measured, (folded,) edited, undone, redone, unfolded, each measured; saved.
std::string Steps(const FormerPart& iPart)
{
  std::string s = "measure PartBody\nworkbench SheWorkshop\n";
  if (iPart.flat) s += "start Unfold\nmeasure PartBody\n";
  s += iPart.edit;
  s += "measure PartBody\nundo\nmeasure PartBody\nredo\nmeasure PartBody\nstart Unfold\nmeasure PartBody\n"
       "save-as saved.QorPart\n";
  return s;
}
// The saved part opened in a new process, measured as it opens and once unfolded (folded again).
const char* const Reopen = "open saved.QorPart\nmeasure PartBody\nworkbench SheWorkshop\nstart Unfold\nmeasure PartBody\n";

// The script that made the former file as this build plays it: its picks renamed, without its save and measures.
std::string Fresh(const FormerPart& iPart)
{
  std::istringstream in(DataFile(std::string(iPart.name) + ".qor"));
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.rfind("save-as ", 0) == 0 || line.rfind("measure ", 0) == 0) continue;
    for (auto& [was, is] : iPart.picks)
      if (size_t at = line.find(was); at != std::string::npos) line.replace(at, was.size(), is);
    out += line + "\n";
  }
  return out;
}

struct Figures {
  double volume = 0, dx = 0, dy = 0, dz = 0;
};

// The "  PartBody volume V box X Y Z" lines of both runs, in order.
std::vector<Figures> Measured(const std::string& iOut)
{
  std::vector<Figures> r;
  std::istringstream in(iOut);
  std::string line, box;
  while (std::getline(in, line))
    if (line.rfind("  PartBody volume ", 0) == 0) {
      Figures f;
      std::istringstream(line.substr(18)) >> f.volume >> box >> f.dx >> f.dy >> f.dz;
      r.push_back(f);
    }
  return r;
}

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); }

// Both runs in a new folder, the second in a new process; what they printed.
std::string Play(const std::string& iFirst, const char* iFormerFile)
{
  TempDir dir;
  if (iFormerFile) dir.Write(std::string(iFormerFile) + ".QorPart", DataFile(std::string(iFormerFile) + ".QorPart"));
  const HostRun first = RunScript(dir, "steps.qor", iFirst);
  EXPECT_EQ(first.code, 0) << first.out << first.err;
  const HostRun second = RunScript(dir, "reopen.qor", Reopen);
  EXPECT_EQ(second.code, 0) << second.out << second.err;
  const std::string out = first.out + second.out;
  EXPECT_EQ(out.find("update error"), std::string::npos) << out;
  return out;
}

class SheFormerPart : public ::testing::TestWithParam<FormerPart> {};
}  // namespace

TEST_P(SheFormerPart, EditedUndoneRedoneUnfoldedSavedAndReopenedAsTheSamePartMadeAfresh)
{
  const FormerPart& part = GetParam();
  const std::vector<Figures> former =
      Measured(Play("open " + std::string(part.name) + ".QorPart\n" + Steps(part), part.name));
  const std::vector<Figures> fresh = Measured(Play(Fresh(part) + Steps(part), nullptr));
  const char* const steps[] = {"opened", "folded", "edited", "undone", "redone", "unfolded", "reopened", "folded again"};
  std::vector<std::string> names(steps, steps + 8);
  if (!part.flat) names.erase(names.begin() + 1);
  ASSERT_EQ(fresh.size(), names.size());
  ASSERT_EQ(former.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(Same(former[i].volume, fresh[i].volume)) << former[i].volume << " made afresh " << fresh[i].volume;
    EXPECT_TRUE(Same(former[i].dx, fresh[i].dx) && Same(former[i].dy, fresh[i].dy) && Same(former[i].dz, fresh[i].dz))
        << former[i].dx << " " << former[i].dy << " " << former[i].dz << " made afresh " << fresh[i].dx << " "
        << fresh[i].dy << " " << fresh[i].dz;
  }
  // The edit changed the part, and undo gave back the part as it opened.
  const size_t edited = part.flat ? 2 : 1;
  EXPECT_FALSE(Same(fresh[edited].volume, fresh[edited - 1].volume) && Same(fresh[edited].dz, fresh[edited - 1].dz));
  EXPECT_TRUE(Same(former[edited + 1].volume, former[edited - 1].volume));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SheFormerPart, ::testing::ValuesIn(Parts), [](const auto& iInfo) {
  std::string n = iInfo.param.name;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
});
