// Sequences of edits, thickness changes, unfoldings, undos, redos, saves and saves-as on a flanged wall and on
// a bent part, played by qorhost as a user plays them (each part in a process of its own); every file saved
// is then opened by a new qorhost process, which must find in it the part measured when it was saved (volume
// and box).
#include "QorHostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>

namespace {
// A part the sequences start from, and how its edit command is written.
struct PartKind {
  const char* name;
  const char* build;
  const char* edit;  // printf-like: "%s" is the value
  std::vector<const char*> editValues;
};

const PartKind Flanged{"flanged",
                       "start ShePart\nok PartPanel\nsketch xy rect 0,0 100,50\nstart Wall\npick PartBody/Sketch.1\n"
                       "ok WallPanel\nstart NumFlange\npick PartBody/Wall.1/Edge.6\nok FlangePanel\n",
                       "edit PartBody/Flange.1\nset FlangePanel LengthFrameSpinner %s\nok FlangePanel\n",
                       {"20", "15", "30"}};
const PartKind Bent{"bent",
                    "start ShePart\nok PartPanel\nsketch xy rect 0,0 100,60\nstart Wall\npick PartBody/Sketch.1\n"
                    "ok WallPanel\nsketch yz rect 0,0 60,40\nstart Wall\npick PartBody/Sketch.2\nok WallPanel\n"
                    "start Bend\npick PartBody/Wall.1\npick PartBody/Wall.2\nok BendPanel\n",
                    "edit PartBody/Bend.1\nset BendPanel _RadiusFrameSpinner %s\nok BendPanel\n",
                    {"6", "3", "8"}};
const char* const ThicknessValues[] = {"3", "1.5", "2.5"};

// What a sequence does, one letter each: E an edit, T a thickness change, F Unfold (or fold back), U undo,
// R redo, S save (under a new name the first time), A save-as under a new name.
struct Writer {
  const PartKind& part;
  std::string prefix;
  std::ostringstream script;
  std::vector<std::string> files;  // in the order of their first save
  std::string current;             // the file of the document, once saved
  int saves = 0, edits = 0;
  bool flat = false;
  std::vector<char> undoable, redoable;  // the sequence's own steps (E, T, F)

  Writer(const PartKind& p, std::string n) : part(p), prefix(std::move(n)) {}

  void Start()
  {
    script << "open part\nworkbench SheWorkshop\n" << part.build;
    current.clear();
    flat = false;
    undoable.clear();
    redoable.clear();
  }
  void Save(bool iNewName)
  {
    script << "measure PartBody\n";
    if (iNewName || current.empty()) {
      current = prefix + "-" + std::to_string(++saves) + ".QorPart";
      files.push_back(current);
      script << "save-as " << current << "\n";
    } else {
      script << "save\n";
    }
    script << "echo SAVED " << current << "\n";
  }
  void Step(char c)
  {
    if (c == 'E') {
      char text[256];
      std::snprintf(text, sizeof text, part.edit, part.editValues[size_t(edits++) % part.editValues.size()]);
      script << text;
    } else if (c == 'T') {
      script << "start ShePart\nset PartPanel _ThicknessFrameSpinner " << ThicknessValues[edits++ % 3]
             << "\nok PartPanel\n";
    } else {
      script << "start Unfold\n";
      flat = !flat;
    }
    undoable.push_back(c);
    redoable.clear();
  }
  // An undo or redo of the user's history: the sequence's own steps are followed for the view (an undo
  // beyond them undoes the making of the part, which stays folded).
  void Undo()
  {
    script << "undo\n";
    if (!undoable.empty()) {
      if (undoable.back() == 'F') flat = !flat;
      redoable.push_back(undoable.back());
      undoable.pop_back();
    } else {
      redoable.push_back('B');
    }
  }
  void Redo()
  {
    script << "redo\n";
    if (redoable.back() == 'F') flat = !flat;
    if (redoable.back() != 'B') undoable.push_back(redoable.back());
    redoable.pop_back();
  }
  void Play(const std::string& iLetters, char iStep)
  {
    Start();
    for (char c : iLetters) {
      if (c == 'X') Step(iStep);
      else if (c == 'U') Undo();
      else if (c == 'R') Redo();
      else if (c == 'S') Save(false);
      else if (c == 'A') Save(true);
    }
    script << "start FileClose\n";
  }
};

struct Figures {
  double volume = 0, dx = 0, dy = 0, dz = 0;
};

// "  PartBody volume V box X Y Z" lines, each taken for the file of the "echo SAVED" or "echo FILE" after it.
std::map<std::string, Figures> FiguresByFile(const std::string& iOut, const char* iTag)
{
  std::map<std::string, Figures> r;
  std::istringstream in(iOut);
  std::string line;
  Figures last;
  const std::string tag = std::string("> echo ") + iTag + " ";
  while (std::getline(in, line)) {
    if (line.rfind("  PartBody volume ", 0) == 0) {
      std::istringstream ls(line.substr(18));
      std::string box;
      ls >> last.volume >> box >> last.dx >> last.dy >> last.dz;
    } else if (line.rfind(tag, 0) == 0) {
      r[line.substr(tag.size())] = last;
    }
  }
  return r;
}

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a)); }

// Plays each writer's script in a process of its own, opens every file saved in a new process and compares
// what each holds with what was measured when it was saved.
void SavedFilesReopenAsSaved(const std::vector<Writer*>& iWriters)
{
  TempDir dir;
  std::string second;
  size_t files = 0;
  std::map<std::string, Figures> before;
  for (Writer* w : iWriters) {
    const HostRun saved = RunScript(dir, "save.qor", w->script.str());
    ASSERT_EQ(saved.code, 0) << w->prefix << "\n"
                             << saved.out.substr(saved.out.size() > 6000 ? saved.out.size() - 6000 : 0) << saved.err;
    for (auto& [file, figures] : FiguresByFile(saved.out, "SAVED")) before[file] = figures;
    for (auto& f : w->files) {
      second += "open " + f + "\nmeasure PartBody\necho FILE " + f + "\nstart FileClose\n";
      ++files;
    }
  }
  const HostRun opened = RunScript(dir, "open.qor", second);
  ASSERT_EQ(opened.code, 0) << opened.out.substr(opened.out.size() > 6000 ? opened.out.size() - 6000 : 0)
                            << opened.err;
  const auto after = FiguresByFile(opened.out, "FILE");
  ASSERT_EQ(before.size(), files);
  ASSERT_EQ(after.size(), files);
  for (auto& [file, b] : before) {
    const Figures& a = after.at(file);
    SCOPED_TRACE(file);
    EXPECT_GT(a.volume, 0);
    EXPECT_TRUE(Same(a.volume, b.volume)) << a.volume << " saved " << b.volume;
    EXPECT_TRUE(Same(a.dx, b.dx) && Same(a.dy, b.dy) && Same(a.dz, b.dz))
        << a.dx << " " << a.dy << " " << a.dz << " saved " << b.dx << " " << b.dy << " " << b.dz;
  }
}
}  // namespace

// Every kind of sequence: a step (an edit, a thickness change, Unfold) then saved; undone; undone and
// redone; undone twice (the second undo takes away the part's last feature); saved, undone and saved over
// the file; made twice, undone twice, redone and saved under another name.
TEST(ShmSaveSequences, EachKindOfSequenceSavesAFileThatReopensAsSaved)
{
  const char* const kinds[] = {"XS", "XUS", "XURS", "XUUS", "XSUS", "XXUURA"};
  std::vector<std::unique_ptr<Writer>> writers;
  std::vector<Writer*> all;
  for (const PartKind* part : {&Flanged, &Bent})
    for (char step : {'E', 'T', 'F'})
      for (const char* kind : kinds) {
        writers.push_back(std::make_unique<Writer>(*part, std::string(part->name) + "-" + step + "-" + kind));
        writers.back()->Play(kind, step);
        all.push_back(writers.back().get());
      }
  SavedFilesReopenAsSaved(all);
}

// Random short sequences (fixed seeds): on each part, steps, undos and redos drawn at random, saved under
// the document's name or a new one every one to four actions.
TEST(ShmSaveSequences, RandomSequencesSaveFilesThatReopenAsSaved)
{
  std::vector<std::unique_ptr<Writer>> writers;
  std::vector<Writer*> all;
  for (unsigned seed : {1u, 2u, 3u})
    for (const PartKind* part : {&Flanged, &Bent}) {
      std::mt19937 random(seed);
      writers.push_back(std::make_unique<Writer>(*part, std::string(part->name) + "-r" + std::to_string(seed)));
      Writer& w = *writers.back();
      w.Start();
      for (int sequence = 0; sequence < 40; ++sequence) {
        const int length = 1 + int(random() % 4);
        for (int i = 0; i < length; ++i) {
          const unsigned pick = random() % 6;
          if (pick == 0 && !w.undoable.empty()) w.Undo();
          else if (pick == 1 && !w.redoable.empty()) w.Redo();
          else if (pick == 2 || w.flat) w.Step('F');  // edits are made folded
          else w.Step(pick % 2 ? 'E' : 'T');
        }
        w.Save(random() % 3 == 0);
      }
      w.script << "start FileClose\n";
      all.push_back(&w);
    }
  SavedFilesReopenAsSaved(all);
}
