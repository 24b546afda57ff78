// "model" documents: a versioned line-oriented text of the store's content (docs/legacy-model-format.md).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "Kernbase/QorFiles.h"
#include "LegacyModel/LgvStore.h"

namespace Lgv {

namespace {

// SaveModelText writes this word first, and Parse refuses a text whose first non-blank line does
// not start with it.
const char* const kMagic = "QORLGV-MODEL";
const int kVersion = 1;
// Limit in bytes for files read by LoadModelFile: 64 << 20 is 67,108,864.
const size_t kMaxFileSize = size_t(64) << 20;

// Turns any text into one token without blanks, so that Line can split on blanks; Line::Text
// undoes it. An empty text becomes "-", because an empty token could not be seen, and a real "-"
// therefore becomes "%2D". For example "a b%" is written as "a%20b%25".
std::string Encode(const std::string& text)
{
  if (text.empty()) return "-";
  if (text == "-") return "%2D";
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  // The byte must be unsigned: as a signed char, a value above 0x7F would be negative and index
  // outside the hex table. The byte 0xC3 gives hex[12] and hex[3], written as "%C3".
  for (unsigned char c : text) {
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Seventeen significant digits are enough to get the same double back on reading. The longest
// result is about 24 characters, so the buffer has room to spare.
std::string Real(double v)
{
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Nine significant digits are enough to get the same float back, and the widening to double is
// exact.
std::string Single(float v)
{
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

// Thrown by Line::Refuse and Parse and caught in LoadModelText, which hands the message to its
// caller.
struct Failure {
  std::string message;
};

// Tokens of one line, read in order; every read checks what is left.
class Line {
 public:
  // The tokens are views into the given text, not copies, so that text must outlive the Line. Runs
  // of blanks and tabs count as one separator: "link  7 3" gives three tokens.
  Line(std::string_view text, int number) : number_(number)
  {
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      size_t j = i;
      while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
      // When only blanks were left, j equals i and no empty token is added.
      if (j > i) tokens_.emplace_back(text.substr(i, j - i));
      i = j;
    }
  }
  bool Empty() const { return tokens_.empty(); }
  size_t Left() const { return tokens_.size() - pos_; }
  // Always throws, so code after a call can rely on the checked condition without a return of its
  // own.
  [[noreturn]] void Refuse(const std::string& why) const
  {
    throw Failure{"line " + std::to_string(number_) + ": " + why};
  }
  // The caller names the field it expects, which makes the message for a short line say what is
  // missing.
  std::string_view Next(const char* what)
  {
    if (pos_ >= tokens_.size()) Refuse(std::string("missing ") + what);
    return tokens_[pos_++];
  }
  int32_t Int(const char* what)
  {
    std::string_view t = Next(what);
    int32_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole token must be a number that fits 32 bits. "12x" stops at x and is refused,
    // 3000000000 is out of range, and "+5" fails because from_chars takes no plus sign.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) Refuse(std::string("bad ") + what + " '" + std::string(t) + "'");
    return v;
  }
  double Double(const char* what)
  {
    // The token is copied because strtod needs a terminated string, which a view into the line
    // does not give.
    std::string t(Next(what));
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    // The finite test refuses "nan" and "inf", and also "1e999", for which strtod returns
    // infinity.
    if (t.empty() || *end != '\0' || !std::isfinite(v)) Refuse(std::string("bad ") + what + " '" + t + "'");
    return v;
  }
  // A count of values that follow, each `width` tokens wide: bounded by the tokens left on the line.
  size_t Count(const char* what, size_t width = 1)
  {
    int32_t n = Int(what);
    // With width 3, a count of 2 needs 6 more tokens. Checking this before any value is read keeps
    // a wrong count from causing a huge reservation or a long loop. The negative test must come
    // first, since the cast would turn -1 into a very large number.
    if (n < 0 || size_t(n) * width > Left()) Refuse(std::string(what) + " " + std::to_string(n) + " exceeds the data of the line");
    return size_t(n);
  }
  // Reverses Encode: a lone "-" is the empty text and "%2D" a real minus. The limit applies to the
  // decoded bytes, so "%C3%A9" counts as 2 and not as 6.
  std::string Text(const char* what, size_t maxLength)
  {
    std::string_view t = Next(what);
    std::string out;
    if (t == "-") return out;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '%') {
        out += t[i];
        continue;
      }
      auto hexval = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
      };
      // Both digits must lie inside the token. For "%2D" the last index is 2 and the size 3, which
      // passes; for "%2" the size is 2 and the text is refused.
      if (i + 2 >= t.size()) Refuse(std::string("bad escape in ") + what);
      int hi = hexval(t[i + 1]), lo = hexval(t[i + 2]);
      if (hi < 0 || lo < 0) Refuse(std::string("bad escape in ") + what);
      out += char(hi * 16 + lo);
      i += 2;
    }
    if (out.size() > maxLength) Refuse(std::string(what) + " longer than " + std::to_string(maxLength) + " characters");
    return out;
  }
  // Called once the fields of a line are read, so a surplus token is an error and is not silently
  // dropped.
  void End() const
  {
    if (pos_ != tokens_.size()) Refuse("unexpected data after the fields");
  }

 private:
  int number_;
  std::vector<std::string_view> tokens_;
  size_t pos_ = 0;
};

// Words are held at exactly 8 characters, padded with blanks. Parse passes in at most 8, so
// nothing is cut there, and SaveModelText removes the padding again.
std::string Word(std::string w)
{
  w.resize(8, ' ');
  return w;
}

// A single-precision drawing coordinate.
float Coordinate(Line& l)
{
  // The range is tested on the double before the cast, because converting a value beyond the
  // largest float, about 3.4028e38, is undefined.
  double v = l.Double("coordinate");
  if (std::fabs(v) > 3.4e38) l.Refuse("coordinate out of range");
  return float(v);
}

// Replaces the old content, so a second line for the same list overrides the first. Count has
// already limited n to the tokens on the line, which bounds the reservation.
void ReadList(Line& l, std::vector<int32_t>& out, const char* what)
{
  size_t n = l.Count(what);
  out.clear();
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(l.Int("element"));
}

// Reads the text in one pass, line by line, into a new model. The first non-blank line must be the
// header and the last one "end". A problem throws Failure, and the unique_ptr then frees the
// half-built model, so callers get a complete model or none.
std::unique_ptr<Model> Parse(const std::string& text)
{
  auto model = std::make_unique<Model>();
  Model& m = *model;
  bool header = false, ended = false;
  // References checked once every element is known.
  struct Ref {
    int line;
    int32_t element;
  };
  std::vector<Ref> refs;
  // Notes a reference that may point to an element defined further down. Zero stands for no
  // element and is not checked.
  auto refer = [&](int line, int32_t e) {
    if (e != 0) refs.push_back({line, e});
  };
  // Stricter than refer: the element must already be defined by an earlier line, because the
  // caller is about to attach data to it or list it.
  auto need = [&](Line& l, int32_t number) -> Element& {
    Element* e = m.Find(number);
    if (!e) l.Refuse("element " + std::to_string(number) + " is not defined above");
    return *e;
  };
  // Appends a defined element to a list that holds each element once.
  auto appendOnce = [&](Line& l, std::vector<int32_t>& list, const char* what) {
    int32_t number = l.Int(what);
    need(l, number);
    if (std::find(list.begin(), list.end(), number) != list.end())
      l.Refuse(std::string(what) + " " + std::to_string(number) + " repeated");
    list.push_back(number);
  };
  // A return inside this function ends the current line only, not the whole parse; the next line
  // is then handed in.
  QorForEachLine(text, [&](std::string_view raw, int number) {
    Line l(raw, number);
    // Blank lines are skipped before any other check, so they are allowed ahead of the header and
    // after the end line.
    if (l.Empty()) return;
    std::string_view key = l.Next("keyword");
    if (ended) l.Refuse("data after the end line");
    if (!header) {
      if (key != kMagic) l.Refuse("not a model file");
      int32_t version = l.Int("version");
      if (version != kVersion) l.Refuse("unknown format version " + std::to_string(version));
      l.End();
      header = true;
      return;
    }
    if (key == "end") {
      l.End();
      ended = true;
    } else if (key == "param") {
      // A repeated name is not refused: the later value replaces the earlier one.
      std::string name = l.Text("parameter name", 64);
      m.parameters[name] = l.Text("parameter value", 256);
    } else if (key == "project") {
      m.project = l.Int("project flag");
      if (m.project != 0 && m.project != 1) l.Refuse("project flag must be 0 or 1");
    } else if (key == "window") {
      Window w;
      w.name = l.Text("window name", 72);
      w.type = l.Int("projection type");
      for (auto* v : {&w.eye, &w.sight, &w.up})
        for (double& c : *v) c = l.Double("coordinate");
      w.distance = l.Double("target distance");
      w.angle = l.Double("view angle");
      w.zoom = l.Double("zoom");
      m.windows.push_back(std::move(w));
    } else if (key == "udb") {
      int32_t element = l.Int("element");
      need(l, element);
      // Both words are read in one declaration, which runs from left to right. As arguments of a
      // single call their order would not be fixed, and the fields could be swapped.
      std::string table = l.Text("table word", 8), attribute = l.Text("attribute word", 8);
      int32_t index = l.Int("index");
      UserKey k{element, table, attribute, index};
      if (m.userValues.count(k)) l.Refuse("user value repeated");
      m.userValues[k] = l.Double("value");
    } else if (key == "workspace") {
      int32_t id = l.Int("workspace");
      if (id <= 0 || m.FindWorkspace(id)) l.Refuse("workspace " + std::to_string(id) + " repeated or invalid");
      m.workspaces.push_back({id, l.Int("workspace type"), {}});
    } else if (key == "element") {
      int32_t n = l.Int("element number");
      int32_t type = l.Int("type"), subtype = l.Int("subtype"), detail = l.Int("detail");
      if (!IsKnownType(type)) l.Refuse("unknown element type " + std::to_string(type));
      // The test works both ways: element 1 with another type is refused, and so is type 1000
      // under another number.
      if ((n == 1) != (type == 1000)) l.Refuse("element 1 is the model master, of type 1000");
      if (n <= 0 || m.Find(n)) l.Refuse("element " + std::to_string(n) + " repeated or invalid");
      Element* e = m.AddElement(type, subtype, detail, n);
      e->appWord = l.Text("application word", 8);
      e->name = l.Text("name", 72);
    } else if (key == "record") {
      Element& e = need(l, l.Int("element"));
      int32_t rn = l.Int("record number");
      if (e.records.count(rn)) l.Refuse("record " + std::to_string(rn) + " repeated");
      Record r;
      // Four groups follow, each a count and then its values: integers, singles, reals and words.
      // In "record 5 1 2 10 20 0 1 0.5 0", element 5 gets record 1 with the integers 10 and 20, no
      // singles, the real 0.5 and no words.
      size_t n = l.Count("integer count");
      for (size_t i = 0; i < n; ++i) r.ints.push_back(l.Int("integer"));
      n = l.Count("single count");
      for (size_t i = 0; i < n; ++i) {
        double v = l.Double("single");
        if (std::fabs(v) > 3.4e38) l.Refuse("single out of range");
        r.singles.push_back(float(v));
      }
      n = l.Count("real count");
      for (size_t i = 0; i < n; ++i) r.reals.push_back(l.Double("real"));
      n = l.Count("word count");
      for (size_t i = 0; i < n; ++i) r.words.push_back(Word(l.Text("word", 8)));
      e.records[rn] = std::move(r);
    } else if (key == "link") {
      int32_t ln = l.Int("link number");
      int32_t from = l.Int("link origin");
      int32_t kind = l.Int("link kind"), target = l.Int("link target"), flag = l.Int("link flag");
      // The origin must be defined above, whereas the target goes through refer and may come later
      // in the text.
      need(l, from);
      if (flag != 0 && flag != 1) l.Refuse("link flag must be 0 or 1");
      if (ln <= 0 || m.links.count(ln)) l.Refuse("link " + std::to_string(ln) + " repeated or invalid");
      m.AddLink(from, kind, target, flag, ln);
      refer(number, target);
    } else if (key == "satellite") {
      Element& owner = need(l, l.Int("element"));
      appendOnce(l, owner.satellites, "satellite");
    } else if (key == "entry") {
      Element& sat = need(l, l.Int("satellite"));
      if (sat.entry) l.Refuse("second entry of a satellite");
      SatelliteEntry en;
      en.record = l.Int("record");
      en.second = l.Int("second integer");
      en.owner = l.Int("owner");
      en.name = l.Text("entry name", 72);
      refer(number, en.owner);
      sat.entry = en;
    } else if (key == "member") {
      Element& set = need(l, l.Int("set"));
      if (set.type != 1003) l.Refuse("members belong to sets (type 1003)");
      appendOnce(l, set.members, "member");
    } else if (key == "wsset") {
      int32_t ws = l.Int("workspace");
      Workspace* w = m.FindWorkspace(ws);
      if (!w) l.Refuse("workspace " + std::to_string(ws) + " is not defined above");
      int32_t set = l.Int("set");
      need(l, set);
      if (std::find(w->sets.begin(), w->sets.end(), set) != w->sets.end())
        l.Refuse("set " + std::to_string(set) + " repeated");
      w->sets.push_back(set);
    } else if (key == "supports" || key == "surfaces" || key == "faces" || key == "list") {
      Element& e = need(l, l.Int("element"));
      // The four keywords share one format, and any key other than the first three tested here can
      // only be "list".
      std::vector<int32_t>& v = key == "supports" ? e.supports : key == "surfaces" ? e.surfaces : key == "faces" ? e.faces : e.list;
      ReadList(l, v, "element count");
      for (int32_t x : v) refer(number, x);
    } else if (key == "path") {
      Element& e = need(l, l.Int("element"));
      // Each entry takes two tokens, a type and an element, hence the width of 2.
      size_t n = l.Count("entry count", 2);
      e.path.clear();
      for (size_t i = 0; i < n; ++i) {
        PathEntry p;
        p.type = l.Int("entry type");
        p.element = l.Int("entry element");
        refer(number, p.element);
        e.path.push_back(p);
      }
    } else if (key == "point") {
      Element& e = need(l, l.Int("element"));
      std::array<double, 3> p{};
      for (double& c : p) c = l.Double("coordinate");
      e.point = p;
    } else if (key == "refpoint" || key == "refline" || key == "refplane") {
      Element& e = need(l, l.Int("element"));
      if (e.reference) l.Refuse("second reference geometry of an element");
      ReferenceGeometry g;
      g.kind = key == "refpoint" ? ReferenceGeometry::Point
               : key == "refline" ? ReferenceGeometry::Line
                                  : ReferenceGeometry::Plane;
      for (double& c : g.origin) c = l.Double("coordinate");
      // The kind decides how many numbers are read: 3 for a point, 6 for a line and 9 for a plane.
      // SaveModelText writes them by the same rule.
      if (g.kind != ReferenceGeometry::Point)
        for (double& c : g.first) c = l.Double("direction");
      if (g.kind == ReferenceGeometry::Plane)
        for (double& c : g.second) c = l.Double("direction");
      // An empty answer means the geometry is accepted; otherwise the answer is the reason shown
      // to the user.
      std::string why = CheckReference(g, e.type);
      if (!why.empty()) l.Refuse(why);
      e.reference = g;
    } else if (key == "edgeface" || key == "solid") {
      Element& e = need(l, l.Int("element"));
      int32_t x = l.Int("element");
      refer(number, x);
      (key == "edgeface" ? e.boundedFace : e.solid) = x;
    } else if (key == "mesh") {
      Element& e = need(l, l.Int("element"));
      // Vertices already present mean an earlier mesh line. This test is reliable because a mesh
      // without vertices is refused below.
      if (!e.meshVertices.empty()) l.Refuse("second mesh of an element");
      size_t nv = l.Count("vertex count", 3);
      for (size_t i = 0; i < nv * 3; ++i) {
        double v = l.Double("coordinate");
        if (std::fabs(v) > 3.4e38) l.Refuse("coordinate out of range");
        e.meshVertices.push_back(float(v));
      }
      size_t nt = l.Count("triangle count", 3);
      for (size_t i = 0; i < nt * 3; ++i) {
        int32_t k = l.Int("vertex index");
        // Indices count vertices from 0, not coordinates: with 3 vertices, 0 to 2 are valid
        // although 9 numbers are stored.
        if (k < 0 || size_t(k) >= nv) l.Refuse("vertex index " + std::to_string(k) + " outside the mesh");
        e.meshTriangles.push_back(k);
      }
      if (nv == 0) l.Refuse("a mesh without vertices");
    } else if (key == "drawline") {
      Element& e = need(l, l.Int("element"));
      // The count is in points, so "drawline 7 2 0 0 10 5" has 2 points and stores 4 numbers.
      size_t n = l.Count("point count", 2);
      if (n < 2) l.Refuse("a drawn line of fewer than two points");
      std::vector<float> points;
      for (size_t i = 0; i < n * 2; ++i) points.push_back(Coordinate(l));
      e.drawnLines.push_back(std::move(points));
    } else if (key == "drawtext") {
      Element& e = need(l, l.Int("element"));
      DrawnText t;
      t.x = Coordinate(l);
      t.y = Coordinate(l);
      t.size = Coordinate(l);
      if (!(t.size > 0)) l.Refuse("a drawn text of no height");
      t.text = l.Text("drawn text", 256);
      e.drawnTexts.push_back(std::move(t));
    } else if (key == "textbox") {
      Element& e = need(l, l.Int("element"));
      std::array<float, 4> box{};
      for (float& v : box) v = Coordinate(l);
      // The box holds two pairs, each a minimum followed by its maximum. Equal values are allowed,
      // so a box may have no extent.
      if (box[0] > box[1] || box[2] > box[3]) l.Refuse("a text box whose minimum lies above its maximum");
      e.textBox = box;
    } else if (key == "geomtype") {
      Element& e = need(l, l.Int("element"));
      e.geometryType = l.Int("geometry type");
    } else if (key == "note") {
      Element& e = need(l, l.Int("element"));
      size_t n = l.Count("line count");
      std::vector<std::string> lines;
      for (size_t i = 0; i < n; ++i) lines.push_back(l.Text("note line", 256));
      // Each note line of an element adds another text, unlike the list keywords, which replace
      // what was there.
      e.noteTexts.push_back(std::move(lines));
    } else if (key == "wsof") {
      Element& e = need(l, l.Int("element"));
      e.workspace = l.Int("workspace");
      if (!m.FindWorkspace(e.workspace)) l.Refuse("workspace " + std::to_string(e.workspace) + " is not defined above");
    } else if (key == "cut") {
      int32_t support = l.Int("support"), surface = l.Int("surface");
      need(l, support);
      need(l, surface);
      // Creates the entry even when the face list is empty, and a second line for the same pair
      // replaces the first list.
      std::vector<int32_t>& v = m.cuts[{support, surface}];
      ReadList(l, v, "face count");
      for (int32_t x : v) refer(number, x);
    } else {
      l.Refuse("unknown line '" + std::string(key) + "'");
    }
    // One check here serves every keyword, so a new branch only has to read its own fields.
    l.End();
  });
  if (!header) throw Failure{"not a model file (empty)"};
  // Without this test, a file cut off between two lines would load as a smaller model.
  if (!ended) throw Failure{"truncated: no end line"};
  if (!m.Find(1)) throw Failure{"no model master (element 1)"};
  // Only now are all elements known, so references to later lines can be judged. The stored line
  // number lets the message point at the line holding the reference.
  for (const Ref& r : refs)
    if (!m.Find(r.element))
      throw Failure{"line " + std::to_string(r.line) + ": element " + std::to_string(r.element) + " does not exist"};
  return model;
}

}  // namespace

// Returns the session slot of the new model, or 0 with the reason in error. The session takes over
// the model only after the whole text has been accepted, so a failed load leaves no model behind.
// On success error is not touched.
int32_t LoadModelText(const std::string& text, std::string& error)
{
  try {
    std::unique_ptr<Model> m = Parse(text);
    return Session::Get().Adopt(std::move(m));
  } catch (const Failure& f) {
    error = f.message;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return 0;
}

int32_t LoadModelFile(const std::string& path, std::string& error)
{
  std::string text;
  // A result other than 0 is an error number, and the text is then not parsed.
  if (int rc = QorReadWholeFile(path, text, kMaxFileSize)) {
    error = path + ": cannot read (errno " + std::to_string(rc) + ")";
    return 0;
  }
  int32_t slot = LoadModelText(text, error);
  if (!slot) {
    error = path + ": " + error;
    return 0;
  }
  // The path is recorded only for models read from a file; those loaded from text alone do not get
  // one here.
  Session::Get().FindModel(slot)->path = path;
  return slot;
}

// Writes the model in the form Parse reads. The order of lines matters: workspaces and elements
// come first, because Parse refuses lines that attach data to something not yet defined. Values
// that are empty or zero are mostly left out, and the reader then keeps those of a new model.
std::string SaveModelText(const Model& m)
{
  std::ostringstream o;
  o << kMagic << ' ' << kVersion << '\n';
  for (const auto& [name, value] : m.parameters) o << "param " << Encode(name) << ' ' << Encode(value) << '\n';
  if (m.project != 1) o << "project " << m.project << '\n';
  for (const Workspace& w : m.workspaces) o << "workspace " << w.id << ' ' << w.type << '\n';
  // All elements are written before any of their data, since satellites and members may name an
  // element with a higher number.
  for (const auto& [n, e] : m.elements)
    o << "element " << n << ' ' << e.type << ' ' << e.subtype << ' ' << e.detail << ' ' << Encode(e.appWord) << ' '
      << Encode(e.name) << '\n';
  // Writes nothing for an empty list; otherwise the element number, the count and the values, as
  // ReadList expects them.
  auto list = [&](const char* key, int32_t n, const std::vector<int32_t>& v) {
    if (v.empty()) return;
    o << key << ' ' << n << ' ' << v.size();
    for (int32_t x : v) o << ' ' << x;
    o << '\n';
  };
  for (const auto& [n, e] : m.elements) {
    for (const auto& [rn, r] : e.records) {
      o << "record " << n << ' ' << rn << ' ' << r.ints.size();
      for (int32_t v : r.ints) o << ' ' << v;
      o << ' ' << r.singles.size();
      for (float v : r.singles) o << ' ' << Single(v);
      o << ' ' << r.reals.size();
      for (double v : r.reals) o << ' ' << Real(v);
      o << ' ' << r.words.size();
      for (const std::string& w : r.words) {
        // Works on a copy and removes the blanks added by Word, so "AB" padded to 8 characters is
        // written as "AB". A word of blanks only becomes empty and is written as "-".
        std::string t = w;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        o << ' ' << Encode(t);
      }
      o << '\n';
    }
  }
  for (const auto& [ln, l] : m.links)
    o << "link " << ln << ' ' << l.from << ' ' << l.kind << ' ' << l.target << ' ' << l.flag << '\n';
  for (const auto& [n, e] : m.elements) {
    for (int32_t s : e.satellites) o << "satellite " << n << ' ' << s << '\n';
    if (e.entry)
      o << "entry " << n << ' ' << e.entry->record << ' ' << e.entry->second << ' ' << e.entry->owner << ' '
        << Encode(e.entry->name) << '\n';
    for (int32_t s : e.members) o << "member " << n << ' ' << s << '\n';
    list("supports", n, e.supports);
    list("surfaces", n, e.surfaces);
    list("faces", n, e.faces);
    list("list", n, e.list);
    if (!e.path.empty()) {
      o << "path " << n << ' ' << e.path.size();
      for (const PathEntry& p : e.path) o << ' ' << p.type << ' ' << p.element;
      o << '\n';
    }
    if (e.point) o << "point " << n << ' ' << Real((*e.point)[0]) << ' ' << Real((*e.point)[1]) << ' ' << Real((*e.point)[2]) << '\n';
    if (e.reference) {
      const ReferenceGeometry& g = *e.reference;
      auto triple = [&](const std::array<double, 3>& v) {
        for (double c : v) o << ' ' << Real(c);
      };
      o << (g.kind == ReferenceGeometry::Point ? "refpoint " : g.kind == ReferenceGeometry::Line ? "refline " : "refplane ")
        << n;
      triple(g.origin);
      if (g.kind != ReferenceGeometry::Point) triple(g.first);
      if (g.kind == ReferenceGeometry::Plane) triple(g.second);
      o << '\n';
    }
    if (e.boundedFace) o << "edgeface " << n << ' ' << e.boundedFace << '\n';
    if (e.solid) o << "solid " << n << ' ' << e.solid << '\n';
    if (e.workspace) o << "wsof " << n << ' ' << e.workspace << '\n';
    if (e.geometryType) o << "geomtype " << n << ' ' << e.geometryType << '\n';
    if (!e.meshVertices.empty()) {
      // The vector holds single coordinates, so 9 numbers are written as a count of 3 vertices.
      // Triangles are counted the same way.
      o << "mesh " << n << ' ' << e.meshVertices.size() / 3;
      for (float v : e.meshVertices) o << ' ' << Single(v);
      o << ' ' << e.meshTriangles.size() / 3;
      for (int32_t k : e.meshTriangles) o << ' ' << k;
      o << '\n';
    }
    for (const std::vector<float>& line : e.drawnLines) {
      o << "drawline " << n << ' ' << line.size() / 2;
      for (float v : line) o << ' ' << Single(v);
      o << '\n';
    }
    for (const DrawnText& t : e.drawnTexts)
      o << "drawtext " << n << ' ' << Single(t.x) << ' ' << Single(t.y) << ' ' << Single(t.size) << ' ' << Encode(t.text)
        << '\n';
    if (e.textBox) {
      o << "textbox " << n;
      for (float v : *e.textBox) o << ' ' << Single(v);
      o << '\n';
    }
    for (const std::vector<std::string>& text : e.noteTexts) {
      o << "note " << n << ' ' << text.size();
      for (const std::string& line : text) o << ' ' << Encode(line);
      o << '\n';
    }
  }
  // Kept apart from the workspace lines above because the sets are elements, which must be defined
  // before these lines are read.
  for (const Workspace& w : m.workspaces)
    for (int32_t s : w.sets) o << "wsset " << w.id << ' ' << s << '\n';
  for (const Window& w : m.windows) {
    o << "window " << Encode(w.name) << ' ' << w.type;
    for (const auto* v : {&w.eye, &w.sight, &w.up})
      for (double c : *v) o << ' ' << Real(c);
    o << ' ' << Real(w.distance) << ' ' << Real(w.angle) << ' ' << Real(w.zoom) << '\n';
  }
  // The parts of the key are written in the order Parse reads them: element, table word, attribute
  // word and index.
  for (const auto& [k, v] : m.userValues)
    o << "udb " << std::get<0>(k) << ' ' << Encode(std::get<1>(k)) << ' ' << Encode(std::get<2>(k)) << ' '
      << std::get<3>(k) << ' ' << Real(v) << '\n';
  // An empty face list is written too, with a count of 0, so the pair itself survives saving and
  // loading.
  for (const auto& [key, faces] : m.cuts) {
    o << "cut " << key.first << ' ' << key.second << ' ' << faces.size();
    for (int32_t f : faces) o << ' ' << f;
    o << '\n';
  }
  // Must stay last: Parse takes a text without it as truncated and refuses data after it.
  o << "end\n";
  return o.str();
}

// The text is built completely in memory before the file is touched, and the result of the write
// is passed on unchanged.
int SaveModelFile(const Model& model, const std::string& path)
{
  return QorWriteFileAtomically(path, SaveModelText(model));
}

}  // namespace Lgv
