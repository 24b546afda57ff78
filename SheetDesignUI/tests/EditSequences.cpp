// Random sheet-metal parts put through random sequences of edits, undos, redos, reads, unfoldings, saves and
// reopens on qorhost, each state compared with the part built afresh with the same values (volume, box and the
// `cells` listing, folded or flat; a new process reading what the former one saved, its panels showing the values
// saved). A step may fail only as the part built afresh with its values fails, with the same message; a part that
// does not build, a read missing or a state that does not build afresh is a difference. A difference is reduced
// (steps, then features, dropped while a difference of the same kind stays) and printed as the qorhost scripts
// that show it.
//
//   SheEditSequences <qorhost> [--seeds N] [--first S] [--list a,b,...] [--seconds T] [--steps K] [--jobs J]
//                    [--ops a,b,...] [--reduce T] [--min-states M] [--show S]
//
// --seeds: how many seeds from --first (1); --list: those seeds instead; --seconds: no seed is started after
// that time; --steps: the steps of a sequence (10); --jobs: sequences checked at once (2); --ops: operations a
// run leaves out unless named (see Options, "all" for every one); --reduce: the seconds a difference may be
// reduced for; --min-states: the states (and panels read back) all the seeds must compare at least (when the
// time runs out first, half of it in proportion to the seeds checked); --show: print the scripts of one seed and stop. The
// variable QOR_EDIT_SEQUENCES holds more options, taken after the command line's
// (QOR_EDIT_SEQUENCES="--first 1 --seeds 500 --seconds 3600 --min-states 0" ctest -R EditSequences runs longer).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------------------
// Options

struct Options {
  std::string host;
  int first = 1, seeds = 8, seconds = 100, steps = 10, jobs = 2;
  int show = 0;
  int reduce = 600;  // seconds a difference may be reduced for
  // Operations a run may leave out:
  bool readBeforeUndo = false;       // a read (measure, cells) between an edit and its undo
  bool patternOfOne = false;         // a pattern's count set to 1
  bool stampOnStampFloor = false;    // a point stamp on a surface stamp's floor, the surface stamp's height edited
  bool flangeOnWallOnEdge = false;   // a flange on a wall on edge's top edge, the wall's height edited
  bool wallOnEdgeLengths = false;    // a wall on edge's lengths (its set-backs from the edge's ends) edited
  bool panelsAtReopen = false;       // after each reopen, every feature's panel read back against its values
  bool stampsNearEdges = false;      // stamps and cut-outs a few millimetres from a free edge of the sheet
  bool itemsFirst = false;           // stamps, cut-outs and their patterns made before the walls and flanges
  bool unfold = false;               // the part unfolded, its flat pattern read, then folded again (undo)
  int minStates = 0;                 // the states the seeds checked must compare at least
  std::vector<int> list;             // the seeds checked, when given
};

std::string Trimmed(const std::string& s)
{
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool ReadOps(Options& o, const std::string& list)
{
  std::istringstream in(list);
  std::string op;
  while (std::getline(in, op, ',')) {
    op = Trimmed(op);
    const bool all = op == "all";
    bool known = all;
    if (all || op == "read-before-undo") o.readBeforeUndo = known = true;
    if (all || op == "pattern-of-one") o.patternOfOne = known = true;
    if (all || op == "stamp-on-stamp-floor") o.stampOnStampFloor = known = true;
    if (all || op == "flange-on-wall-on-edge") o.flangeOnWallOnEdge = known = true;
    if (all || op == "wall-on-edge-lengths") o.wallOnEdgeLengths = known = true;
    if (all || op == "panels-at-reopen") o.panelsAtReopen = known = true;
    if (all || op == "stamps-near-edges") o.stampsNearEdges = known = true;
    if (all || op == "items-first") o.itemsFirst = known = true;
    if (all || op == "unfold") o.unfold = known = true;
    if (!known && !op.empty()) {
      std::fprintf(stderr, "unknown operation %s (read-before-undo, pattern-of-one, stamp-on-stamp-floor, "
                           "flange-on-wall-on-edge, wall-on-edge-lengths, panels-at-reopen, stamps-near-edges, "
                           "items-first, unfold, all)\n", op.c_str());
      return false;
    }
  }
  return true;
}

bool ReadArguments(Options& o, const std::vector<std::string>& args)
{
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto number = [&](int& out) {
      if (i + 1 >= args.size()) return false;
      char* end = nullptr;
      const long v = std::strtol(args[++i].c_str(), &end, 10);
      if (*end || v < 0 || v > 1000000) return false;
      out = int(v);
      return true;
    };
    bool ok = true;
    // The last of --list and --first or --seeds given chooses the seeds.
    if (a == "--seeds") ok = number(o.seeds), o.list.clear();
    else if (a == "--first") ok = number(o.first), o.list.clear();
    else if (a == "--seconds") ok = number(o.seconds);
    else if (a == "--steps") ok = number(o.steps);
    else if (a == "--jobs") ok = number(o.jobs) && o.jobs > 0;
    else if (a == "--show") ok = number(o.show);
    else if (a == "--reduce") ok = number(o.reduce);
    else if (a == "--min-states") ok = number(o.minStates);
    else if (a == "--list" && i + 1 < args.size()) {
      std::istringstream in(args[++i]);
      o.list.clear();
      for (std::string w; std::getline(in, w, ',');) {
        char* end = nullptr;
        const long v = std::strtol(w.c_str(), &end, 10);
        ok = ok && !w.empty() && !*end && v > 0 && v <= 1000000;
        o.list.push_back(int(v));
      }
    }
    else if (a == "--ops") ok = i + 1 < args.size() && ReadOps(o, args[++i]);
    else if (o.host.empty() && a.rfind("--", 0) != 0) o.host = a;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "bad argument %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// Parts: a base wall and features on it, each with the values a user edits.

struct Value {
  std::string panel, control;
  std::vector<double> choices;
  bool edited = true;  // false: drawn when the feature is made, never edited afterwards
};

enum class Kind { SideBend, Flange, WallOnEdge, PointStamp, ExtrudedHole, CutOut, Pattern, SurfaceStamp,
                  FloorStamp, EdgeFlange };

struct Feature {
  Kind kind;
  int edge = 0;        // the base wall's edge it stands on (Edge.N of Wall.1)
  double x = 0, y = 0;  // where it lies on the base wall
  double size = 0;     // a side wall's height, a cut-out's side
  int of = -1;         // the feature it repeats or stands on (an index in the part's list)
  std::vector<Value> values;
};

struct Part {
  double width = 0, depth = 0;
  std::vector<Feature> features;
};

// The values of a state: the thickness and default bend radius, then each feature's values in order.
using State = std::vector<double>;

const Value Thickness{"PartPanel", "_ThicknessFrameSpinner", {1, 1.2, 1.5, 2, 2.5}};
const Value BendRadius{"PartPanel", "_BendRadiusFrameSpinner", {2, 3, 4, 5}};

// The values of each kind (panel, control, the values drawn).
std::vector<Value> ValuesOf(Kind k, const Options& o)
{
  const std::vector<double> counts = o.patternOfOne ? std::vector<double>{1, 2, 3} : std::vector<double>{2, 3};
  switch (k) {
  case Kind::SideBend: return {{"BendPanel", "_RadiusFrameSpinner", {2, 3, 4, 6}}};
  case Kind::Flange:
  case Kind::EdgeFlange:
    return {{"FlangePanel", "RadiusFrameSpinner", {2, 3, 5}},
            {"FlangePanel", "LengthFrameSpinner", {10, 15, 25}},
            {"FlangePanel", "AngleFrameSpinner", {60, 90, 110}}};
  case Kind::WallOnEdge:
    return {{"QorSheCreateWallOnEdgePanel", "_HeightFrameSpinner", {20, 30, 45}},
            {"QorSheCreateWallOnEdgePanel", "_AngleFrameSpinner", {80, 90, 100}},
            {"QorSheCreateWallOnEdgePanel", "_Length1FrameSpinner", {10, 15, 25}, o.wallOnEdgeLengths},
            {"QorSheCreateWallOnEdgePanel", "_Length2FrameSpinner", {10, 15, 25}, o.wallOnEdgeLengths}};
  case Kind::PointStamp:
    return {{"StampPanel", "_Height_FrameSpinner", {4, 5, 6}}, {"StampPanel", "_Length1_FrameSpinner", {8, 10, 12}}};
  case Kind::FloorStamp:
    return {{"StampPanel", "_Height_FrameSpinner", {4, 5}}, {"StampPanel", "_Length1_FrameSpinner", {8}, false}};
  case Kind::ExtrudedHole:
    return {{"StampPanel", "_Height_FrameSpinner", {4, 5, 6}}, {"StampPanel", "_Length1_FrameSpinner", {10, 12}}};
  case Kind::SurfaceStamp: return {{"StampPanel", "_Height_FrameSpinner", {4, 6}}};
  case Kind::CutOut: return {{"PocketPanel", "_FirstLengthFrameSpinner", {2.5, 3}}};
  case Kind::Pattern:
    return {{"RectPatternPanel", "_Nb1FrameSpinner", counts}, {"RectPatternPanel", "_Step1FrameSpinner", {15, 18, 20}}};
  }
  return {};
}

// A random part: a base wall, a side wall bent to it on x = 0, a flange on x = width, walls on edge on the
// other two edges, and on the wall's face between them up to two rows of stamps or cut-outs, each maybe in a
// pattern; in a random order, the patterns after what they repeat. With stamps-near-edges, a row whose edge has
// no wall may lie 8.5 mm from it, where the largest form drawn (a point stamp of D 12 and H 6 on a sheet 2.5 thick)
// still lies whole on the sheet, and where a fit judged by the punch's box grown by the thickness refused it; with
// items-first, half of the parts have their stamps and cut-outs before every wall and flange.
Part RandomPart(std::mt19937& random, const Options& o)
{
  auto chance = [&](int percent) { return int(random() % 100) < percent; };
  Part p;
  p.width = 110 + 20 * double(random() % 3);
  p.depth = 70 + 10 * double(random() % 3);
  std::vector<Feature> edges, items;
  if (chance(50)) edges.push_back({Kind::SideBend, 0, 0, 0, 30 + 10 * double(random() % 2), -1, {}});
  if (chance(50)) edges.push_back({Kind::Flange, 6, 0, 0, 0, -1, {}});
  for (int edge : {5, 7})
    if (chance(45)) edges.push_back({Kind::WallOnEdge, edge, 0, 0, 0, -1, {}});
  auto walled = [&](int edge) {
    return std::any_of(edges.begin(), edges.end(), [&](const Feature& f) { return f.kind == Kind::WallOnEdge && f.edge == edge; });
  };
  for (double y : {22.0, p.depth - 22}) {
    if (!chance(70)) continue;
    const unsigned pick = random() % (o.stampOnStampFloor ? 4 : 3);
    const double x = 30 + 5 * double(random() % 3);
    if (o.stampsNearEdges && pick != 3 && !walled(y < p.depth / 2 ? 5 : 7) && chance(50))
      y = y < p.depth / 2 ? 8.5 : p.depth - 8.5;
    if (pick == 3) items.push_back({Kind::SurfaceStamp, 0, x, y, 0, -1, {}});
    else items.push_back({pick == 0 ? Kind::PointStamp : pick == 1 ? Kind::ExtrudedHole : Kind::CutOut, 0, x, y, 8, -1, {}});
  }
  // The order: edge features and items shuffled together; what stands on another comes after it.
  std::vector<Feature> order = edges;
  order.insert(order.end(), items.begin(), items.end());
  std::shuffle(order.begin(), order.end(), random);
  if (o.itemsFirst && chance(50))
    std::stable_partition(order.begin(), order.end(), [](const Feature& f) {
      return f.kind != Kind::SideBend && f.kind != Kind::Flange && f.kind != Kind::WallOnEdge;
    });
  for (Feature f : order) {
    f.values = ValuesOf(f.kind, o);
    p.features.push_back(f);
    const int at = int(p.features.size()) - 1;
    if (f.kind == Kind::SurfaceStamp) {
      p.features.push_back({Kind::FloorStamp, 0, f.x + 15, f.y, 0, at, ValuesOf(Kind::FloorStamp, o)});
    } else if ((f.kind == Kind::PointStamp || f.kind == Kind::ExtrudedHole || f.kind == Kind::CutOut) && chance(60)) {
      p.features.push_back({Kind::Pattern, 0, 0, 0, 0, at, ValuesOf(Kind::Pattern, o)});
    } else if (f.kind == Kind::WallOnEdge && o.flangeOnWallOnEdge && chance(60)) {
      p.features.push_back({Kind::EdgeFlange, 0, 0, 0, 0, at, ValuesOf(Kind::EdgeFlange, o)});
    }
  }
  return p;
}

std::string Num(double v)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// The values' places in a state.
struct Slot {
  int feature;  // -1: the part's parameters
  Value value;
};

std::vector<Slot> SlotsOf(const Part& p)
{
  std::vector<Slot> s{{-1, Thickness}, {-1, BendRadius}};
  for (size_t i = 0; i < p.features.size(); ++i)
    for (const Value& v : p.features[i].values) s.push_back({int(i), v});
  return s;
}

State RandomState(const Part& p, std::mt19937& random)
{
  State s;
  for (const Slot& slot : SlotsOf(p)) s.push_back(slot.value.choices[random() % slot.value.choices.size()]);
  return s;
}

// The names the part's features get as they are made, and the script that makes them with a state's values.
struct Builder {
  const Part& part;
  std::vector<std::string> names;  // each feature's path under PartBody
  std::string script;

  Builder(const Part& p, const State& s) : part(p)
  {
    int sketches = 0, walls = 0, bends = 0, flanges = 0, wallsOnEdge = 0, stamps = 0, cutouts = 0, patterns = 0;
    size_t at = 2;
    std::ostringstream out;
    const double t = s[0];
    out << "open part\nworkbench SheWorkshop\nstart ShePart\n"
        << "set PartPanel _ThicknessFrameSpinner " << Num(s[0]) << "\n"
        << "set PartPanel _BendRadiusFrameSpinner " << Num(s[1]) << "\nok PartPanel\n"
        << "sketch xy rect 0,0 " << Num(p.width) << "," << Num(p.depth) << "\nstart Wall\npick PartBody/Sketch."
        << ++sketches << "\nok WallPanel\n";
    ++walls;
    for (const Feature& f : p.features) {
      auto values = [&](const std::string& panel) {
        for (const Value& v : f.values) out << "set " << panel << " " << v.control << " " << Num(s[at++]) << "\n";
        out << "ok " << panel << "\n";
      };
      switch (f.kind) {
      case Kind::SideBend:
        out << "sketch yz rect 0,0 " << Num(p.depth) << "," << Num(f.size) << "\nstart Wall\npick PartBody/Sketch."
            << ++sketches << "\nok WallPanel\nstart Bend\npick PartBody/Wall.1\npick PartBody/Wall." << ++walls << "\n";
        values("BendPanel");
        names.push_back("Bend." + std::to_string(++bends));
        break;
      case Kind::Flange:
        out << "start NumFlange\npick PartBody/Wall.1/Edge." << f.edge << "\n";
        values("FlangePanel");
        ++sketches;
        names.push_back("Flange." + std::to_string(++flanges));
        break;
      case Kind::EdgeFlange:
        // The top outer edge of the wall on edge it stands on.
        out << "start NumFlange\n#resolve top-edge PartBody/" << names[size_t(f.of)] << " "
            << Num(part.features[size_t(f.of)].edge == 5 ? 0 : p.depth) << "," << Num(p.depth / 2) << "\n";
        values("FlangePanel");
        ++sketches;
        names.push_back("Flange." + std::to_string(++flanges));
        break;
      case Kind::WallOnEdge:
        out << "start-class SheetDesignUI QorSheCreateWallOnEdgeCom\npick PartBody/Wall.1/Edge." << f.edge << "\n";
        values("QorSheCreateWallOnEdgePanel");
        ++sketches;
        names.push_back("WallOnEdge." + std::to_string(++wallsOnEdge));
        break;
      case Kind::PointStamp:
      case Kind::ExtrudedHole:
        out << "start " << (f.kind == Kind::PointStamp ? "PointStamp" : "ExtrudedHole") << "\npick PartBody/Wall.1/Face.2 @"
            << Num(f.x) << "," << Num(f.y) << "," << Num(t) << "\n";
        values("StampPanel");
        ++sketches;
        names.push_back("Stamp." + std::to_string(++stamps));
        break;
      case Kind::FloorStamp:
        // On the floor of the surface stamp before it, pressed from the top face down by its height.
        out << "start PointStamp\n#resolve floor PartBody/" << names[size_t(f.of)] << " " << Num(f.x) << ","
            << Num(f.y) << "," << Num(t - s[at - 1]) << "\n";
        values("StampPanel");
        ++sketches;
        names.push_back("Stamp." + std::to_string(++stamps));
        break;
      case Kind::SurfaceStamp:
        out << "sketch PartBody/Wall.1/Face.2 rect " << Num(f.x - 5) << "," << Num(f.y - 10) << " " << Num(f.x + 35) << "," << Num(f.y + 10)
            << "\nstart SurfaceStamp\npick PartBody/Sketch." << ++sketches << "\n";
        values("StampPanel");
        names.push_back("Stamp." + std::to_string(++stamps));
        break;
      case Kind::CutOut:
        out << "sketch xy rect " << Num(f.x - f.size / 2) << "," << Num(f.y - f.size / 2) << " " << Num(f.x + f.size / 2)
            << "," << Num(f.y + f.size / 2) << "\nstart ShePocket\npick PartBody/Sketch." << ++sketches << "\n";
        values("PocketPanel");
        names.push_back("ShePocket." + std::to_string(++cutouts));
        break;
      case Kind::Pattern:
        out << "start SheRectangularPattern\npick PartBody/" << names[size_t(f.of)] << "\n";
        values("RectPatternPanel");
        names.push_back("SheRectPatt." + std::to_string(++patterns));
        break;
      }
    }
    script = out.str();
  }
};

// ---------------------------------------------------------------------------------------------------------
// Sequences

// One step of a sequence: an edit of one value, an undo, a redo, a read, a save and reopen in a new process, an
// unfolding whose flat pattern is read before an undo folds the part again.
struct Step {
  char op;          // 'E', 'U', 'R', 'M', 'S', 'F'
  size_t slot = 0;  // E: the value edited
  double value = 0;
};

struct Sequence {
  Part part;
  State start;
  std::vector<Step> steps;
};

// The states the sequence goes through as the model of a user's history sees them; nullopt where a step
// cannot be played (an undo with nothing to undo), which a reduced sequence is not allowed to hold.
struct Played {
  std::vector<State> after;  // the state after each step
  bool valid = true;
};

Played Play(const Sequence& q)
{
  Played r;
  State now = q.start;
  std::vector<State> undo, redo;
  for (const Step& st : q.steps) {
    switch (st.op) {
    case 'E':
      if (st.slot >= now.size() || now[st.slot] == st.value) r.valid = false;
      else {
        undo.push_back(now);
        redo.clear();
        now[st.slot] = st.value;
      }
      break;
    case 'U':
      if (undo.empty()) r.valid = false;
      else {
        redo.push_back(now);
        now = undo.back();
        undo.pop_back();
      }
      break;
    case 'R':
      if (redo.empty()) r.valid = false;
      else {
        undo.push_back(now);
        now = redo.back();
        redo.pop_back();
      }
      break;
    case 'S':
      undo.clear();
      redo.clear();
      break;
    case 'F': redo.clear(); break;  // the unfolding, undone, is what a redo would do
    default: break;
    }
    r.after.push_back(now);
  }
  return r;
}

Sequence RandomSequence(std::mt19937& random, const Options& o)
{
  Sequence q;
  q.part = RandomPart(random, o);
  q.start = RandomState(q.part, random);
  const std::vector<Slot> slots = SlotsOf(q.part);
  std::vector<Step> steps;
  size_t undoable = 0, redoable = 0;
  State now = q.start;
  for (int i = 0; i < o.steps; ++i) {
    const unsigned pick = random() % 10;
    Step st{'E'};
    if (pick < 2 && undoable) st.op = 'U';
    else if (pick == 2 && redoable) st.op = 'R';
    else if (pick == 3 && i > 0) st.op = 'S';
    else if (pick == 4 && o.unfold) st.op = 'F';
    if (st.op == 'E') {
      // The thickness a third of the time, else any value.
      do st.slot = random() % 3 == 0 ? 0 : size_t(random() % slots.size());
      while (!slots[st.slot].value.edited);
      std::vector<double> other;
      for (double c : slots[st.slot].value.choices)
        if (c != now[st.slot]) other.push_back(c);
      st.value = other[random() % other.size()];
      ++undoable;
      redoable = 0;
    } else if (st.op == 'U') {
      --undoable;
      ++redoable;
    } else if (st.op == 'R') {
      ++undoable;
      --redoable;
    } else if (st.op == 'F') {
      redoable = 0;
    } else {
      undoable = redoable = 0;
    }
    steps.push_back(st);
    q.steps = steps;
    now = Play(q).after.back();
    // With read-before-undo, an edit is often read and undone at once.
    if (o.readBeforeUndo && st.op == 'E' && random() % 3 == 0) {
      steps.push_back({'M'});
      steps.push_back({'U'});
      ++redoable;
      --undoable;
      q.steps = steps;
      now = Play(q).after.back();
    }
  }
  // Reads after half the steps; without read-before-undo, none that an undo of the same process follows.
  q.steps.clear();
  for (size_t i = 0; i < steps.size(); ++i) {
    q.steps.push_back(steps[i]);
    bool undoLater = false;
    for (size_t j = i + 1; j < steps.size() && steps[j].op != 'S'; ++j) undoLater = undoLater || steps[j].op == 'U';
    if (random() % 2 == 0 && (o.readBeforeUndo || !undoLater)) q.steps.push_back({'M'});
  }
  return q;
}

// The scripts of a sequence: one per process (a save and reopen starts the next); each read prints
// "echo STATE <step>" after its measure and cells (a flat pattern's "echo FLAT <step>"), each step is announced by
// "echo STEP <step>"; with panels-at-reopen, each feature's panel is shown after a reopen and closed, then
// "echo PANEL <step> <feature + 1>" (0: the part's parameters).
struct Scripts {
  std::vector<std::string> runs;
  std::vector<size_t> reads;  // the steps read (the last one is read too)
  std::vector<size_t> flats;  // the steps whose flat pattern is read
  std::vector<std::pair<size_t, size_t>> panels;  // the panels read: step, feature + 1
};

// The panel that edits a feature of a kind.
std::string PanelOf(const Feature& f)
{
  return f.values.empty() ? "" : f.values[0].panel;
}

Scripts Write(const Sequence& q, const std::string& iBuild, const Options& o)
{
  Scripts r;
  const Builder b(q.part, q.start);
  const std::vector<Slot> slots = SlotsOf(q.part);
  std::ostringstream out;
  out << iBuild;
  int saves = 0;
  auto read = [&](size_t at) {
    out << "measure PartBody\ncells PartBody\necho STATE " << at << "\n";
    r.reads.push_back(at);
  };
  for (size_t i = 0; i < q.steps.size(); ++i) {
    const Step& st = q.steps[i];
    out << "echo STEP " << i << "\n";
    switch (st.op) {
    case 'E': {
      const Slot& s = slots[st.slot];
      if (s.feature < 0) out << "start ShePart\n";
      else out << "edit PartBody/" << b.names[size_t(s.feature)] << "\n";
      out << "set " << s.value.panel << " " << s.value.control << " " << Num(st.value) << "\nok " << s.value.panel << "\n";
      break;
    }
    case 'U': out << "undo\n"; break;
    case 'R': out << "redo\n"; break;
    case 'M': read(i); break;
    case 'S': {
      const std::string file = "state" + std::to_string(++saves) + ".QorPart";
      out << "save-as " << file << "\nstart FileClose\n";
      r.runs.push_back(out.str());
      out.str("");
      out << "open " << file << "\nworkbench SheWorkshop\n";
      if (o.panelsAtReopen) {
        out << "start ShePart\ncancel PartPanel\necho PANEL " << i << " 0\n";
        r.panels.push_back({i, 0});
        for (size_t f = 0; f < q.part.features.size(); ++f) {
          out << "edit PartBody/" << b.names[f] << "\ncancel " << PanelOf(q.part.features[f]) << "\necho PANEL " << i
              << " " << f + 1 << "\n";
          r.panels.push_back({i, f + 1});
        }
      }
      break;
    }
    case 'F':
      out << "start Unfold\nmeasure PartBody\ncells PartBody\necho FLAT " << i << "\nundo\n";
      r.flats.push_back(i);
      break;
    }
  }
  if (q.steps.back().op != 'M') read(q.steps.size() - 1);
  r.runs.push_back(out.str());
  return r;
}

// ---------------------------------------------------------------------------------------------------------
// Running qorhost and reading what it printed

struct Figures {
  double volume = 0, dx = 0, dy = 0, dz = 0;
  std::vector<std::string> cells;
  bool read = false;
};

struct HostRun {
  int code = -1;
  std::string out;
};

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

HostRun RunHost(const Options& o, const std::string& dir, const std::string& name, const std::string& script)
{
  {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f << script;
  }
  const std::string command =
      "cd '" + dir + "' && '" + o.host + "' '" + name + "' > '" + name + ".out' 2> '" + name + ".err'";
  HostRun r;
  const int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(dir + "/" + name + ".out") + ReadFile(dir + "/" + name + ".err");
  return r;
}

// The figures of each "echo <tag> <n>", from the measure and cells lines before it.
std::map<size_t, Figures> FiguresOf(const std::string& out, const std::string& tag)
{
  std::map<size_t, Figures> r;
  std::istringstream in(out);
  std::string line;
  Figures last;
  bool inCells = false;
  const std::string echo = "> echo " + tag + " ";
  while (std::getline(in, line)) {
    if (line.rfind("  PartBody volume ", 0) == 0) {
      std::istringstream ls(line.substr(18));
      std::string box;
      ls >> last.volume >> box >> last.dx >> last.dy >> last.dz;
      last.read = true;
      last.cells.clear();
    } else if (line == "> cells PartBody") {
      inCells = true;
    } else if (inCells && (line.rfind("  Face.", 0) == 0 || line.rfind("  Edge.", 0) == 0)) {
      last.cells.push_back(line.substr(2));
    } else if (line.rfind(echo, 0) == 0) {
      r[size_t(std::strtoul(line.c_str() + echo.size(), nullptr, 10))] = last;
      last = Figures{};
      inCells = false;
    } else if (line.rfind("> ", 0) == 0) {
      inCells = false;
    }
  }
  return r;
}

// The controls' values of each panel shown before an "echo PANEL <step> <feature>": "ParmFrame <control>" lines,
// each followed by its spinner's "value=".
std::map<std::pair<size_t, size_t>, std::map<std::string, double>> PanelsOf(const std::string& out)
{
  std::map<std::pair<size_t, size_t>, std::map<std::string, double>> r;
  std::map<std::string, double> shown;
  std::string control;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const std::string t = Trimmed(line);
    if (line.rfind("> edit ", 0) == 0 || line.rfind("> start ", 0) == 0) {
      shown.clear();
    } else if (t.rfind("ParmFrame ", 0) == 0) {
      std::istringstream w(t.substr(10));
      w >> control;
    } else if (t.rfind("Spinner ", 0) == 0 && !control.empty()) {
      const auto v = t.find(" value=");
      if (v != std::string::npos) shown[control] = std::strtod(t.c_str() + v + 7, nullptr);
      control.clear();
    } else if (line.rfind("> echo PANEL ", 0) == 0) {
      unsigned long step = 0, feature = 0;
      if (std::sscanf(line.c_str() + 13, "%lu %lu", &step, &feature) == 2) r[{step, feature}] = shown;
      shown.clear();
    }
  }
  return r;
}

bool Near(double a, double b, double absolute, double relative)
{
  return std::fabs(a - b) <= absolute + relative * std::max(std::fabs(a), std::fabs(b));
}

// The picks a script leaves to the part's cells, each found by running the script up to it and listing the cells
// of the path: "#resolve floor <path> x,y,z", the plane face facing up through that point (a stamp's floor);
// "#resolve top-edge <path> y,m", of the straight edges along x, longer than 10 mm (not the end of a flange on
// another edge), standing on the base's edge at y, the highest, the one farther from y = m of the two there (a
// wall on edge's top outer edge).
std::string FailureOf(const std::string& out);

std::optional<std::string> Resolved(const Options& o, const std::string& dir, std::string script,
                                    std::string* why = nullptr)
{
  for (;;) {
    const auto at = script.find("#resolve ");
    if (at == std::string::npos) return script;
    const auto end = script.find('\n', at);
    std::istringstream line(script.substr(at + 9, end - at - 9));
    std::string what, path, arg;
    line >> what >> path >> arg;
    double a[3] = {0, 0, 0};
    std::sscanf(arg.c_str(), "%lf,%lf,%lf", &a[0], &a[1], &a[2]);
    const HostRun run = RunHost(o, dir, "resolve.qor", script.substr(0, at) + "cells " + path + "\n");
    const std::string pick = script.substr(at, end - at);
    if (run.code != 0) {
      if (why) *why = FailureOf(run.out);
      return std::nullopt;
    }
    std::istringstream in(run.out);
    std::string best;
    double bestScore = 0;
    std::vector<std::pair<std::string, std::vector<double>>> edges;  // name, point
    for (std::string l; std::getline(in, l);) {
      char name[32], kind[32];
      double x, y, z, u, v, w;
      if (what == "floor" && std::sscanf(l.c_str(), " %31s %31s area %*f at %lf,%lf,%lf normal %lf,%lf,%lf", name, kind,
                                         &x, &y, &z, &u, &v, &w) == 8 &&
          std::strcmp(kind, "plane") == 0 && w > 0.999 && std::fabs(z - a[2]) < 1e-3) {
        const double score = -std::hypot(x - a[0], y - a[1]);
        if (best.empty() || score > bestScore) best = name, bestScore = score;
      } else if (double length = 0; what == "top-edge" &&
                 std::sscanf(l.c_str(), " %31s line length %lf at %lf,%lf,%lf direction %lf,%lf,%lf", name, &length, &x,
                             &y, &z, &u, &v, &w) == 8 &&
                 std::fabs(std::fabs(u) - 1) < 1e-6 && std::fabs(y - a[0]) < 15 && length > 10) {
        edges.push_back({name, {y, z}});
      }
    }
    if (what == "top-edge" && !edges.empty()) {
      double top = edges[0].second[1];
      for (auto& e : edges) top = std::max(top, e.second[1]);
      for (auto& e : edges)
        if (e.second[1] > top - 3) {
          const double score = std::fabs(e.second[0] - a[1]);
          if (best.empty() || score > bestScore) best = e.first, bestScore = score;
        }
    }
    if (best.empty()) {
      if (why) *why = "no cell of " + path + " fits " + pick + "\n";
      return std::nullopt;
    }
    script.replace(at, end - at, "pick " + path + "/" + best + (what == "floor" ? " @" + arg : ""));
  }
}

// A cells line compared with another within the kernel's noise: its words exactly, its numbers within 2e-3
// mm (1e-5 relative); an edge's direction up to its sense, and not the point a face is shown at (any point inside
// it, which the modeller chooses by how the face was made).
bool SameCell(const std::string& a, const std::string& b)
{
  auto split = [](const std::string& s) {
    std::vector<std::string> w;
    std::string cur;
    for (char c : s) {
      if (c == ' ' || c == ',') {
        if (!cur.empty()) w.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
  };
  auto number = [](const std::string& w, double& v) {
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return end != w.c_str() && *end == 0;
  };
  const auto wa = split(a), wb = split(b);
  if (wa.size() != wb.size()) return false;
  // The point of a face: the three numbers after "at".
  size_t at = wa.size();
  if (a.rfind("Face.", 0) == 0)
    at = size_t(std::find(wa.begin(), wa.end(), "at") - wa.begin());
  for (size_t i = 0; i < wa.size(); ++i) {
    if (i > at && i <= at + 3) continue;
    if (wa[i] != wb[i]) {
      double na = 0, nb = 0;
      if (!number(wa[i], na) || !number(wb[i], nb)) return false;
      if (Near(na, nb, 2e-3, 1e-5)) continue;
      // An edge's direction, the three numbers after "direction", up to its sense.
      size_t d = 0;
      for (size_t k = 1; k <= 3 && k <= i; ++k)
        if (wa[i - k] == "direction") d = i - k;
      if (!d) return false;
      bool opposite = true;
      for (size_t k = d + 1; k <= d + 3 && k < wa.size(); ++k) {
        double x = 0, y = 0;
        opposite = opposite && number(wa[k], x) && number(wb[k], y) && Near(x, -y, 2e-3, 1e-5);
      }
      if (!opposite) return false;
    }
  }
  return true;
}

// What differs between a state and the part built afresh with its values; empty when nothing does.
std::string Difference(const Figures& got, const Figures& fresh)
{
  std::ostringstream d;
  if (!got.read) return "the state was not read\n";
  if (!fresh.read) return "the part built afresh was not read\n";
  if (!(got.volume > 0) || got.cells.empty() || !(fresh.volume > 0) || fresh.cells.empty())
    return "empty: volume " + Num(got.volume) + ", " + std::to_string(got.cells.size()) + " cells; afresh volume " +
           Num(fresh.volume) + ", " + std::to_string(fresh.cells.size()) + " cells\n";
  if (!Near(got.volume, fresh.volume, 1e-4, 1e-8))
    d << "volume " << Num(got.volume) << ", afresh " << Num(fresh.volume) << "\n";
  if (!Near(got.dx, fresh.dx, 1e-4, 0) || !Near(got.dy, fresh.dy, 1e-4, 0) || !Near(got.dz, fresh.dz, 1e-4, 0))
    d << "box " << Num(got.dx) << " " << Num(got.dy) << " " << Num(got.dz) << ", afresh " << Num(fresh.dx) << " "
      << Num(fresh.dy) << " " << Num(fresh.dz) << "\n";
  if (got.cells.size() != fresh.cells.size()) {
    d << got.cells.size() << " cells, afresh " << fresh.cells.size() << "\n";
  } else {
    int shown = 0;
    for (size_t i = 0; i < got.cells.size() && shown < 3; ++i)
      if (!SameCell(got.cells[i], fresh.cells[i])) {
        d << "cells: " << got.cells[i] << "\n   afresh: " << fresh.cells[i] << "\n";
        ++shown;
      }
  }
  return d.str();
}

// The last lines qorhost printed, without the panels' dumps.
std::string Tail(const std::string& s, size_t lines)
{
  std::vector<std::string> all;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("> ", 0) == 0 || line.rfind("FAILED", 0) == 0 || line.rfind("  message ", 0) == 0 ||
        line.rfind("  update error ", 0) == 0 || line.rfind("  refused", 0) == 0 || line.rfind("  PartBody ", 0) == 0 ||
        line.rfind("  undid", 0) == 0 || line.rfind("  redid", 0) == 0)
      all.push_back(line);
  std::string r;
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) r += all[i] + "\n";
  return r;
}

// What stopped a run: the refusals and update errors printed after its last line (not the window that showed
// them, which differs between a feature's creation and its edit), else its other failure lines.
std::string FailureOf(const std::string& out)
{
  std::vector<std::string> errors, other;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("> ", 0) == 0) errors.clear(), other.clear();
    else if (line.rfind("  update error ", 0) == 0 || line.rfind("  refused", 0) == 0) errors.push_back(line);
    else if (line.rfind("FAILED", 0) == 0 || line.rfind("  message ", 0) == 0) other.push_back(line);
  }
  std::string r;
  for (const std::string& l : errors.empty() ? other : errors) r += l + "\n";
  return r.empty() ? "(no message)\n" : r;
}

// A folder of its own for each check, removed afterwards.
struct Scratch {
  std::string path;
  Scratch()
  {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/she-edit-sequences-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data())) path = name.data();
  }
  ~Scratch()
  {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
};

struct Outcome {
  bool differs = false;  // a state differs from its fresh build, a step fails otherwise than afresh, a read is missing
  std::string kind;      // what differs (a reduced sequence keeps it): failed, volume, box, count, cells, panel, ...
  std::string what;
  int compared = 0;      // the states compared with their fresh builds, folded and flat, and panels read back
  std::string stopped;   // a step that failed as its fresh build fails, with the same message
};

// Plays a sequence and builds each state read afresh. A step may fail only as the part built afresh with the
// values it was to give fails, with the same message; any other failure, a read missing or a state that does not
// build afresh is a difference.
Outcome Check(const Sequence& q, const Options& o)
{
  Outcome r;
  auto differs = [&](const std::string& kind, const std::string& what) {
    r.differs = true;
    r.kind = kind;
    r.what = what;
    return r;
  };
  Scratch dir;
  if (dir.path.empty()) return differs("scratch", "no scratch folder\n");
  std::string why;
  const std::optional<std::string> build = Resolved(o, dir.path, Builder(q.part, q.start).script, &why);
  if (!build) return differs("build", "the part does not build: " + why);
  const Scripts s = Write(q, *build, o);
  const Played played = Play(q);
  std::map<size_t, Figures> got, flat;
  std::map<std::pair<size_t, size_t>, std::map<std::string, double>> panels;
  std::optional<size_t> failedAt;
  std::string failure, failureTail;
  for (size_t i = 0; i < s.runs.size(); ++i) {
    const HostRun run = RunHost(o, dir.path, "run" + std::to_string(i + 1) + ".qor", s.runs[i]);
    for (auto& [at, f] : FiguresOf(run.out, "STATE")) got[at] = f;
    for (auto& [at, f] : FiguresOf(run.out, "FLAT")) flat[at] = f;
    for (auto& [at, v] : PanelsOf(run.out)) panels[at] = v;
    if (run.code != 0) {
      // The step it stopped at: the last one announced.
      const auto step = run.out.rfind("> echo STEP ");
      failureTail = Tail(run.out, 12);
      if (run.code == 1 && step == std::string::npos && i == 0)
        return differs("build", "the part does not build:\n" + failureTail);
      if (run.code != 1 || step == std::string::npos)
        return differs("open", (run.code == 1 ? "the saved part does not open or read back:\n"
                                              : "qorhost exited " + std::to_string(run.code) + ":\n") + failureTail);
      failedAt = std::strtoul(run.out.c_str() + step + 12, nullptr, 10);
      failure = FailureOf(run.out);
      break;
    }
  }
  // Every read before a failed step printed what it read.
  auto before = [&](size_t at) { return !failedAt || at < *failedAt; };
  for (size_t at : s.reads)
    if (before(at) && !got.count(at)) return differs("unread", "the state after step " + std::to_string(at) + " was not read\n");
  for (size_t at : s.flats)
    if (before(at) && !flat.count(at)) return differs("unread", "the flat pattern after step " + std::to_string(at) + " was not read\n");
  for (auto& at : s.panels)
    if (before(at.first) && !panels.count(at))
      return differs("unread", "the panels after step " + std::to_string(at.first) + " were not read\n");
  // The states to build afresh: each one read, folded or flat, and the one a failed step was to give.
  std::vector<State> states;
  std::vector<bool> flatToo;
  std::map<size_t, size_t> stateOf;  // step -> index in states
  auto want = [&](size_t at, bool flatPattern) {
    const State& st = played.after[at];
    const auto same = std::find(states.begin(), states.end(), st);
    const size_t k = size_t(same - states.begin());
    stateOf[at] = k;
    if (same == states.end()) {
      states.push_back(st);
      flatToo.push_back(false);
    }
    if (flatPattern) flatToo[k] = true;
  };
  for (auto& [at, f] : got) want(at, false);
  for (auto& [at, f] : flat) want(at, true);
  if (failedAt && *failedAt < q.steps.size()) want(*failedAt, q.steps[*failedAt].op == 'F');
  // Built in one process, or after a state that does not build, the rest in the next.
  std::map<size_t, Figures> freshFigures, freshFlat;
  std::map<size_t, std::string> freshFailure;  // what stopped a state's fresh build
  auto complete = [&](size_t k) { return freshFigures.count(k) && (!flatToo[k] || freshFlat.count(k)); };
  for (size_t first = 0; first < states.size();) {
    std::string fresh;
    size_t last = first;
    for (; last < states.size(); ++last) {
      const std::optional<std::string> one = Resolved(o, dir.path, Builder(q.part, states[last]).script, &why);
      if (!one) break;
      const std::string n = std::to_string(last);
      fresh += *one + "measure PartBody\ncells PartBody\necho FRESH " + n + "\n";
      if (flatToo[last]) fresh += "start Unfold\nmeasure PartBody\ncells PartBody\necho FRESHFLAT " + n + "\n";
      fresh += "start FileClose\n";
    }
    if (last == first) {
      freshFailure[first++] = why;
      continue;
    }
    const HostRun built = RunHost(o, dir.path, "fresh.qor", fresh);
    for (auto& [i, f] : FiguresOf(built.out, "FRESH")) freshFigures[i] = f;
    for (auto& [i, f] : FiguresOf(built.out, "FRESHFLAT")) freshFlat[i] = f;
    size_t next = first;
    while (next < last && complete(next)) ++next;
    if (next < last) freshFailure[next++] = FailureOf(built.out);
    first = next;
  }
  // The difference reported: a failed step, else the first state read that does not build afresh, else the first
  // whose volume differs, else its box, else its number of cells, else the first one whose cells differ (a
  // difference in the solid is not hidden by one in the names of its cells before it), else a panel.
  int rank = 9;
  auto consider = [&](int k, const std::string& kind, const std::string& text) {
    if (k < rank) rank = k, r.kind = kind, r.what = text;
  };
  auto compare = [&](const std::map<size_t, Figures>& read, const std::map<size_t, Figures>& fresh, const std::string& view) {
    for (auto& [at, f] : read) {
      const size_t k = stateOf[at];
      const std::string head = "after step " + std::to_string(at) + view + ":\n";
      const auto ff = fresh.find(k);
      if (ff == fresh.end()) {
        consider(1, view + "afresh", head + "the state read does not build afresh:\n" + freshFailure[k]);
        continue;
      }
      const std::string d = Difference(f, ff->second);
      if (d.empty()) {
        ++r.compared;
        continue;
      }
      std::istringstream in(d);
      std::string word, second;
      in >> word >> second;
      const std::string kind = word == "volume" || word == "box" ? word : second == "cells," ? "count" : word == "cells:" ? "cells" : "unread";
      consider(kind == "unread" ? 1 : kind == "volume" ? 2 : kind == "box" ? 3 : kind == "count" ? 4 : 5, view + kind, head + d);
    }
  };
  compare(got, freshFigures, "");
  compare(flat, freshFlat, " (flat)");
  const std::vector<Slot> slots = SlotsOf(q.part);
  for (auto& [at, shown] : panels) {
    std::ostringstream d;
    const int feature = int(at.second) - 1;
    for (size_t k = 0; k < slots.size(); ++k) {
      if (slots[k].feature != feature) continue;
      const Value& v = slots[k].value;
      const double want = played.after[at.first][k];
      const auto c = shown.find(v.control);
      const std::string of = v.panel + " " + v.control + " of " +
                             (feature < 0 ? std::string("the part") : Builder(q.part, q.start).names[size_t(feature)]);
      if (c == shown.end()) d << "panel " << of << " not shown, the part's value " << Num(want) << "\n";
      else if (!Near(c->second, want, 1e-6, 1e-9)) d << "panel " << of << " " << Num(c->second) << ", the part's value " << Num(want) << "\n";
    }
    if (d.str().empty()) ++r.compared;
    else consider(6, "panel", "after step " + std::to_string(at.first) + ", reopened:\n" + d.str());
  }
  if (failedAt && *failedAt < q.steps.size()) {
    const size_t k = stateOf[*failedAt];
    const std::string head = "step " + std::to_string(*failedAt) + " failed";
    if (complete(k)) consider(0, "failed", head + ", afresh its values build:\n" + failureTail);
    else if (freshFailure[k] != failure)
      consider(0, "failed", head + " otherwise than afresh:\n" + failureTail + "afresh:\n" + freshFailure[k]);
    else r.stopped = "step " + std::to_string(*failedAt) + " failed as afresh: " + Trimmed(failure);
  }
  if (rank < 9) r.differs = true;
  else if (r.compared == 0) return differs("nothing", "no state was compared\n");
  return r;
}

// Drops steps, then features, while a difference of the same kind stays (for o.reduce seconds at most).
Sequence Reduce(Sequence q, const Options& o, const std::string& kind)
{
  const auto begin = std::chrono::steady_clock::now();
  auto differs = [&](const Sequence& c) {
    if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(o.reduce) || !Play(c).valid) return false;
    const Outcome r = Check(c, o);
    return r.differs && r.kind == kind;
  };
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = q.steps.size(); i-- > 0;) {
      Sequence c = q;
      c.steps.erase(c.steps.begin() + long(i));
      if (c.steps.empty()) continue;
      if (differs(c)) {
        q = c;
        progress = true;
      }
    }
    for (size_t i = q.part.features.size(); i-- > 0;) {
      // A feature goes with what stands on it; the values and edits of both go with them.
      std::set<size_t> gone{i};
      for (size_t j = i + 1; j < q.part.features.size(); ++j)
        if (q.part.features[j].of >= 0 && gone.count(size_t(q.part.features[j].of))) gone.insert(j);
      Sequence c = q;
      std::vector<size_t> slotMap;  // old slot -> new slot (or npos)
      const std::vector<Slot> slots = SlotsOf(q.part);
      c.part.features.clear();
      std::vector<int> featureMap(q.part.features.size(), -1);
      for (size_t j = 0; j < q.part.features.size(); ++j)
        if (!gone.count(j)) {
          featureMap[j] = int(c.part.features.size());
          c.part.features.push_back(q.part.features[j]);
          if (c.part.features.back().of >= 0) c.part.features.back().of = featureMap[size_t(q.part.features[j].of)];
        }
      c.start.clear();
      for (size_t k = 0; k < slots.size(); ++k) {
        const bool keep = slots[k].feature < 0 || !gone.count(size_t(slots[k].feature));
        slotMap.push_back(keep ? c.start.size() : std::string::npos);
        if (keep) c.start.push_back(q.start[k]);
      }
      c.steps.clear();
      for (Step st : q.steps) {
        if (st.op == 'E') {
          if (slotMap[st.slot] == std::string::npos) continue;
          st.slot = slotMap[st.slot];
        }
        c.steps.push_back(st);
      }
      if (c.steps.empty() || !Play(c).valid) continue;
      if (differs(c)) {
        q = c;
        progress = true;
      }
    }
  }
  return q;
}

std::string Reproducer(const Sequence& q, const Options& o)
{
  Scratch dir;
  // A pick left unresolved stays as its "#resolve" line.
  const Scripts s = Write(q, Resolved(o, dir.path, Builder(q.part, q.start).script).value_or(Builder(q.part, q.start).script), o);
  const Played played = Play(q);
  std::ostringstream r;
  for (size_t i = 0; i < s.runs.size(); ++i)
    r << "# ---- run " << i + 1 << (s.runs.size() > 1 ? " (a new qorhost process, in the same folder)" : "") << "\n"
      << s.runs[i];
  r << "# ---- the last state read, built afresh\n"
    << Resolved(o, dir.path, Builder(q.part, played.after[s.reads.back()]).script)
           .value_or(Builder(q.part, played.after[s.reads.back()]).script)
    << "measure PartBody\ncells PartBody\n";
  return r.str();
}

}  // namespace

int main(int argc, char** argv)
{
  Options o;
  std::vector<std::string> args;
  if (const char* env = std::getenv("QOR_EDIT_SEQUENCES")) {
    std::istringstream in(env);
    std::string w;
    std::vector<std::string> extra;
    while (in >> w) extra.push_back(w);
    // The command line first, then the variable's options, which win.
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.insert(args.end(), extra.begin(), extra.end());
  } else {
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  }
  if (!ReadArguments(o, args) || o.host.empty()) {
    std::fprintf(stderr, "usage: %s <qorhost> [--seeds N] [--first S] [--list a,b,...] [--seconds T] [--steps K] "
                         "[--jobs J] [--ops a,b,...] [--reduce T] [--min-states M] [--show S]\n", argv[0]);
    return 2;
  }
  auto sequenceOf = [&](int seed) {
    std::mt19937 random(unsigned(seed) * 7919u + 17u);
    return RandomSequence(random, o);
  };
  if (o.show) {
    std::printf("%s", Reproducer(sequenceOf(o.show), o).c_str());
    return 0;
  }
  const auto begin = std::chrono::steady_clock::now();
  std::vector<int> seeds = o.list;
  if (o.list.empty())
    for (int k = 0; k < o.seeds; ++k) seeds.push_back(o.first + k);
  std::atomic<size_t> next{0};
  std::mutex print;
  int checked = 0, differing = 0, stopped = 0, compared = 0;
  std::vector<std::thread> workers;
  for (int j = 0; j < o.jobs; ++j)
    workers.emplace_back([&] {
      for (;;) {
        const size_t at = next++;
        if (at >= seeds.size()) return;
        const int seed = seeds[at];
        if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(o.seconds)) return;
        const Sequence q = sequenceOf(seed);
        const Outcome r = Check(q, o);
        std::string report;
        if (r.differs) {
          const Sequence reduced = Reduce(q, o, r.kind);
          const Outcome again = Check(reduced, o);
          report = "seed " + std::to_string(seed) + ": differs from the part built afresh (" + r.kind + ")\n" + r.what +
                   "reduced, " + again.what + "reproducer:\n" + Reproducer(reduced, o);
        } else if (!r.stopped.empty()) {
          report = "seed " + std::to_string(seed) + ": " + r.stopped;
        }
        std::lock_guard<std::mutex> lock(print);
        ++checked;
        differing += r.differs;
        stopped += !r.stopped.empty();
        compared += r.compared;
        std::printf("seed %d: %s, %d compared\n", seed, r.differs ? "DIFFERS" : "same as afresh", r.compared);
        if (!report.empty()) std::printf("%s\n", report.c_str());
        std::fflush(stdout);
      }
    });
  for (auto& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%d sequences in %.0f s: %d differ, %d stopped at a step that fails afresh too; %d states and panels "
              "compared\n", checked, seconds, differing, stopped, compared);
  // The minimum; when the time ran out before the last seed, half of it in proportion to the seeds checked (the
  // seeds compare more states or fewer than their mean).
  const int least = size_t(checked) == seeds.size() ? o.minStates
                    : int(std::ceil(0.5 * o.minStates * checked / double(seeds.size())));
  if (compared < least) {
    std::printf("too few compared: %d on the %d seeds checked, at least %d expected (%d on all %zu)\n", compared,
                checked, least, o.minStates, seeds.size());
    return 1;
  }
  return differing ? 1 : 0;
}
